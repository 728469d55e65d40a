// The reply stream of one of Hamlib's daemons fed to a link of the program:
// the link asks in its idle function, the input answers line by line (a
// round per line: the idle function asks, the line comes, the idle function
// reads it), the fake clock moving on by the poll time between rounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/support/loop_socket.h"
#include "platform/clock.h"

// At most this many lines of an input are answered (the rest is one block).
constexpr int DAEMON_ROUNDS_MAX = 64;

inline void daemon_replies(const uint8_t *data, size_t size, void (*idle)(), int poll_ms)
{
    idle();  // connected
    idle();  // the first question
    size_t at = 0;
    for (int round = 0; at < size && loop_socket; ++round) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        if (end < size)
            ++end;
        if (round == DAEMON_ROUNDS_MAX - 1)
            end = size;
        loop_socket_receive(data + at, end - at, idle);
        at = end;
        idle();  // the reply read
        clock_test_advance_ms(poll_ms);
        idle();  // the next question
    }
}
