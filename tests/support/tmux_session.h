// A detached tmux server of the test's own (its own socket), in which a
// program runs in a real terminal; the test types keys with send-keys and
// reads the screen back with capture-pane.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

// Runs a shell command and returns what it printed.
inline std::string run_command(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline bool tmux_installed()
{
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

struct TmuxSession {
    std::string sock;

    // A socket name unique to this process and session.
    explicit TmuxSession(const std::string &prefix)
    {
        static int serial = 0;
        sock = prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    }
    ~TmuxSession() { run_command(tmux("kill-server") + " 2>/dev/null"); }
    TmuxSession(const TmuxSession &) = delete;
    TmuxSession &operator=(const TmuxSession &) = delete;

    // The tmux command line on this server with the given arguments.
    std::string tmux(const std::string &args) const { return "tmux -L " + sock + " -f /dev/null " + args; }
    std::string screen() const { return run_command(tmux("capture-pane -p")); }
    // A format value of the pane ("alternate_on", "keypad_flag").
    std::string flag(const std::string &name) const { return run_command(tmux("display -p '#{" + name + "}'")); }
    // Sends tmux key names ("Enter", "Escape", "M-d", "-l text").
    void keys(const std::string &k) const { run_command(tmux("send-keys " + k)); }
    // Polls the screen until the text appears (about 15 seconds at most).
    bool wait_for(const std::string &text) const
    {
        for (int i = 0; i < 750; ++i) {
            if (screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};
