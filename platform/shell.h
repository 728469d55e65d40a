// The operator's shell from inside the program: the terminal console is
// handed back, a greeting says how to return, the shell named by $SHELL
// (else /bin/sh) runs without any command text until the operator leaves
// it, and the console is taken back. The caller redraws its windows.
#pragma once

// Runs the shell through the current runner: its exit status (127 when the
// shell program cannot be run), or -1 when no shell was started (no
// terminal console, or no process could be made).
int shell_run();
// Why the shell program of the last shell_run could not be started (an
// errno value: missing, not executable...); 0 when it started or none ran.
int shell_start_error();
// A runner tells here why the shell program could not be started.
void shell_note_start_error(int err);

// The greeting printed on the cleared terminal before the shell starts.
extern const char shell_banner[];

// Replaces the runner (tests observe the call this way; the headless
// console never starts a shell); null puts the real one back.
using ShellRunFn = int (*)();
void shell_set_runner(ShellRunFn fn);
