// Leaving the program with the terminal as it was found. The screen backend
// (and anything else that changes the terminal) registers a restore function;
// the fatal error exit, the signal handlers and a normal exit run them all.
#pragma once

// A function that puts the terminal back (leave full screen, show the cursor...).
using ExitRestoreFn = void (*)();

// Registers a restore function (once; a second registration is ignored); 1 done, 0 table full.
int exit_register_restore(ExitRestoreFn fn);
// Forgets a restore function (when its backend shut down by itself).
void exit_unregister_restore(ExitRestoreFn fn);
// Runs every registered function once, the last registered first, and forgets them.
void exit_run_restores();
// Makes SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals run the restores
// before the program ends by that signal.
void exit_install_signal_handlers();
// Runs the restores and ends the program with the exit code.
[[noreturn]] void exit_program(int code);
// Tests: forgets every registered function without running it.
void exit_reset();
