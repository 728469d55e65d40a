// The program's fatal end (util/files.h error_exit, exit code 99) caught
// inside a fuzz target: where a damaged file is specified to end the
// program, that end is the reader's answer, not a fault of it.
#pragma once

#include "platform/exit.h"

struct FuzzFatalExit {};

inline void fuzz_fatal_throw() { throw FuzzFatalExit{}; }

// Runs fn; true when it ended the program through the fatal error exit.
template <typename Fn> bool fuzz_fatal_caught(Fn fn)
{
    exit_reset();
    exit_register_restore(fuzz_fatal_throw);
    bool caught = false;
    try {
        fn();
    } catch (const FuzzFatalExit &) {
        caught = true;
    }
    exit_reset();
    return caught;
}
