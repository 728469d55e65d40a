// The sample contest as a run has it, for the targets of the links, in an
// emptied working directory: started and ended around each input, so that
// no input sees what another one left. A run that does not start aborts:
// the target would test nothing.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_dir.h"
#include "tests/support/contest_run.h"

inline void contest_run_start()
{
    fuzz_dir();
    fuzz_clear_dir();  // the log and journals of the last input go
    if (!sample_contest_run(FUZZ_NOW))
        std::abort();
}

inline void contest_run_stop() { sample_contest_run_end(); }

// The input's lines (split at LF, a CR before it dropped), as the terminal
// hands the received lines on.
inline std::vector<std::string> input_lines(const uint8_t *data, size_t size)
{
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}
