// Bounded waits of the tests on what a reader thread, a socket or the far
// end of a line brings, a bounded read of a socket or line, and the count of
// the process's threads (to see a reader thread come and go).
#pragma once

#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Reads from fd until n bytes have come or three seconds have passed.
inline std::vector<uint8_t> read_within(int fd, size_t n)
{
    std::vector<uint8_t> got;
    wait_for([&] {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) == 1) {
            uint8_t buf[512];
            ssize_t k = read(fd, buf, sizeof buf);
            for (ssize_t i = 0; i < k; ++i)
                got.push_back(buf[i]);
        }
        return got.size() >= n;
    });
    return got;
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
