// A pseudo-terminal of 80 x 25 with the terminal console open on its slave
// side, for tests and benchmarks of what the program sends to a terminal.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal.h"

struct PtyConsole {
    int master = -1, slave = -1;
    bool ok = false;

    explicit PtyConsole(const char *term)
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0)
            return;
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(slave, TIOCSWINSZ, &ws);
        fcntl(master, F_SETFL, O_NONBLOCK);
        ok = terminal_open_on(slave, slave, term) == 1;
    }
    ~PtyConsole()
    {
        terminal_close();
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
    }
    PtyConsole(const PtyConsole &) = delete;
    PtyConsole &operator=(const PtyConsole &) = delete;

    // What the program wrote to the terminal since the last call.
    std::string drain()
    {
        std::string out;
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        return out;
    }
    // Types the text as the operator would.
    void type(const char *s) { (void)!write(master, s, std::char_traits<char>::length(s)); }
};
