// Hamlib's daemons (rigctld, rotctld) started by the tests on a free local
// port with their dummy device, and plain connections of the test's own to
// them.
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/tcp_test_server.h"

extern char **environ;

namespace hamlib_test {

// Whether the program is on the PATH.
inline bool installed(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// A blocking connection of the test's own to 127.0.0.1:port (waits at most
// three seconds for each reply); -1 when nothing listens.
inline int dial(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// One command to the daemon on a connection of its own: the reply's first
// line, empty when there was none.
inline std::string ask(uint16_t port, const std::string &command)
{
    const int fd = dial(port);
    if (fd < 0)
        return "";
    const std::string line = command + "\n";
    std::string reply;
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n')
            reply += c;
    }
    // The daemon's side is closed before the next connection comes: it
    // may close a descriptor twice when one client leaves while another
    // arrives, which would cut the program's link in a test.
    shutdown(fd, SHUT_WR);
    char rest[64];
    while (read(fd, rest, sizeof rest) > 0) {
    }
    close(fd);
    usleep(20000);
    return reply;
}

// A daemon ("rigctld" or "rotctld") with Hamlib's dummy device (-m 1) on
// 127.0.0.1:port; probe is a read command it answers ("f", "p").
struct Daemon {
    const char *program;
    const char *probe;
    pid_t pid = -1;
    uint16_t port = 0;
    int holder = -1;

    Daemon(const char *program_name, const char *probe_command) : program(program_name), probe(probe_command) {}
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    bool start(uint16_t on_port)
    {
        port = on_port;
        const std::string p = std::to_string(port);
        const char *argv[] = {program, "-m", "1", "-T", "127.0.0.1", "-t", p.c_str(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&pid, program, &fa, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid = -1;
            return false;
        }
        // Up once it answers a command (it may listen a moment before).
        // One connection stays open: the daemon closes and opens its
        // device again whenever its last client leaves, and a link
        // connecting meanwhile may be turned away.
        if (!wait_for([&] { return !ask(port, probe).empty(); }))
            return false;
        holder = dial(port);
        return holder >= 0;
    }
    void stop()
    {
        if (holder >= 0)
            close(holder);
        holder = -1;
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~Daemon() { stop(); }
};

} // namespace hamlib_test
