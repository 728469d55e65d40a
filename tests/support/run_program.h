// Runs the built dorven program in the current directory, inside a
// pseudo-terminal of 80 x 25 where the operator's Esc is typed again and
// again until the program has ended (one Esc leaves each waiting start-menu
// question), for at most 20 seconds; or without a terminal.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

struct ProgramRun {
    int status;       // what the shell around the run returned
    int code;         // the program's exit code
    std::string err;  // what it wrote on standard error
};

inline ProgramRun run_program(const std::string &args, bool tty)
{
    std::string prog = std::string("'") + DORVEN_BINARY + "' " + args;
    std::string cmd;
    if (tty)
        cmd = "i=0; while [ ! -e code.txt ] && [ $i -lt 200 ]; do printf '\\033'; sleep 0.1; i=$((i+1)); done"
              " | TERM=xterm script -qec \"stty cols 80 rows 25; " + prog +
              " 2>err.txt; echo \\$? >code.txt\" /dev/null >out.txt";
    else
        cmd = prog + " </dev/null >out.txt 2>err.txt; echo $? >code.txt";
    ProgramRun r{std::system(cmd.c_str()), 0, ""};
    r.code = std::stoi("0" + TempWorkDir::get("code.txt"));
    r.err = TempWorkDir::get("err.txt");
    for (const char *f : {"code.txt", "out.txt", "err.txt"})
        std::filesystem::remove(f);
    return r;
}
