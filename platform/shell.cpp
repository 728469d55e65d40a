// The operator's shell: the terminal suspended, fork and exec of the shell
// program with no arguments, a wait for its end, the terminal resumed.
#include "platform/shell.h"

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
        _exit(127);
    }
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

} // namespace

int shell_run()
{
    return runner();
}

void shell_set_runner(ShellRunFn fn)
{
    runner = fn ? fn : real_shell;
}
