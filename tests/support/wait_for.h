// Bounded waits of the tests on what a reader thread, a socket or the far
// end of a line brings, and the count of the process's threads (to see a
// reader thread come and go).
#pragma once

#include <chrono>
#include <dirent.h>
#include <thread>

// Polls cond until it holds or three seconds have passed.
template <class Cond> inline bool wait_for(Cond cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The threads of this process now.
inline int thread_count()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}
