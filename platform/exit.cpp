// Terminal-restore registry: a fixed table so that a signal handler can walk
// it without allocating.
#include "platform/exit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_RESTORES = 16;

struct ExitState {
    ExitRestoreFn fns[MAX_RESTORES] = {};
    volatile sig_atomic_t count = 0;
    bool atexit_done = false;
};
ExitState ex;

void run_at_exit()
{
    exit_run_restores();
}

void on_signal(int sig)
{
    exit_run_restores();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

int exit_register_restore(ExitRestoreFn fn)
{
    if (!fn)
        return 0;
    for (int i = 0; i < ex.count; ++i)
        if (ex.fns[i] == fn)
            return 1;
    if (ex.count >= MAX_RESTORES)
        return 0;
    ex.fns[ex.count] = fn;
    ex.count = ex.count + 1;
    if (!ex.atexit_done) {
        ex.atexit_done = true;
        std::atexit(run_at_exit);
    }
    return 1;
}

void exit_unregister_restore(ExitRestoreFn fn)
{
    for (int i = 0; i < ex.count; ++i) {
        if (ex.fns[i] == fn) {
            for (int j = i + 1; j < ex.count; ++j)
                ex.fns[j - 1] = ex.fns[j];
            ex.count = ex.count - 1;
            ex.fns[ex.count] = nullptr;
            return;
        }
    }
}

void exit_run_restores()
{
    // Each function is taken off the table before it runs, so a restore that
    // fails by a signal never runs twice.
    while (ex.count > 0) {
        int i = ex.count - 1;
        ExitRestoreFn fn = ex.fns[i];
        ex.fns[i] = nullptr;
        ex.count = i;
        if (fn)
            fn();
    }
}

void exit_install_signal_handlers()
{
    const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int sig : sigs)
        std::signal(sig, on_signal);
}

void exit_program(int code)
{
    exit_run_restores();
    std::fflush(nullptr);
    std::exit(code);
}

void exit_reset()
{
    for (auto &fn : ex.fns)
        fn = nullptr;
    ex.count = 0;
}
