// The operator's shell: the terminal suspended, fork and exec of the shell
// program with no arguments, a wait for its end, the terminal resumed.
#include "platform/shell.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/terminal.h"

const char shell_banner[] = "\nWelcome back to DORVEN !\nBack with EXIT <Enter>.\n\n";

namespace {

void write_text(int fd, const char *text)
{
    size_t len = std::strlen(text);
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        len -= static_cast<size_t>(n);
    }
}

// The shell program: $SHELL when it names an absolute path, else /bin/sh.
const char *shell_program()
{
    const char *sh = std::getenv("SHELL");
    if (sh && sh[0] == '/')
        return sh;
    return "/bin/sh";
}

int real_shell()
{
    int in_fd = -1, out_fd = -1;
    if (!terminal_suspend(true, &in_fd, &out_fd))
        return -1;
    write_text(out_fd, shell_banner);

    // While the shell has the terminal, its keys (Ctrl-C, Ctrl-\) are its own.
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    const char *program = shell_program();
    int status = -1;
    // The child tells through this pipe why its exec failed; a started
    // program closes it unread (close on exec).
    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0)
        report[0] = report[1] = -1;
    pid_t pid = fork();
    if (pid == 0) {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGPIPE})
            sigaction(sig, &dfl, nullptr);
        if (in_fd != STDIN_FILENO)
            dup2(in_fd, STDIN_FILENO);
        if (out_fd != STDOUT_FILENO)
            dup2(out_fd, STDOUT_FILENO);
        if (out_fd != STDERR_FILENO)
            dup2(out_fd, STDERR_FILENO);
        char *const argv[] = {const_cast<char *>(program), nullptr};
        execv(program, argv);
        const int err = errno;
        if (report[1] >= 0 && write(report[1], &err, sizeof err) < 0)
            _exit(127);
        _exit(127);
    }
    if (report[1] >= 0)
        close(report[1]);
    if (pid > 0 && report[0] >= 0) {
        int err = 0;
        ssize_t n;
        do
            n = read(report[0], &err, sizeof err);
        while (n < 0 && errno == EINTR);
        if (n == static_cast<ssize_t>(sizeof err) && err != 0)
            shell_note_start_error(err);
    }
    if (report[0] >= 0)
        close(report[0]);
    if (pid > 0) {
        int ws = 0;
        pid_t r;
        do {
            r = waitpid(pid, &ws, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid)
            status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    terminal_resume();
    return status;
}

ShellRunFn runner = real_shell;
int start_error = 0;

} // namespace

int shell_run()
{
    start_error = 0;
    return runner();
}

int shell_start_error()
{
    return start_error;
}

void shell_note_start_error(int err)
{
    start_error = err;
}

void shell_set_runner(ShellRunFn fn)
{
    runner = fn ? fn : real_shell;
}
