/*
 * Opens a serial device raw with the requested speed and framing, writes single bytes to it, and
 * runs one reader thread per line. The reader polls the device together with the read end of a
 * private stop pipe. Received bytes go to the callback on that thread, and idle_wake follows each
 * batch. serialport_stop_reader writes one byte into the pipe, which ends the loop, then joins the
 * thread and frees the reader.
 */
#include "platform/serialport.h"

#include "platform/keyboard.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Rates not listed map to B0, which serialport_open takes as a refusal.
speed_t speed_code(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B0;
    }
}

} // namespace

int serialport_open(const char *path, int baud, int dataBits, int parity, int stopBits)
{
    speed_t speed = speed_code(baud);
    if (!path || !*path || speed == B0 || dataBits < 5 || dataBits > 8 || parity < 0 || parity > 2 ||
        stopBits < 1 || stopBits > 2)
        return -1;
    // O_NONBLOCK keeps both the open and later writes from waiting. O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
        close(fd);
        return -1;
    }
    cfmakeraw(&t);
    // Software flow control is cleared here and CRTSCTS just below, so the kernel never holds
    // bytes back.
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The index is safe because dataBits was checked to be 5..8, e.g. 7 picks CS7. CLOCAL ignores
    // the modem lines and CREAD enables the receiver.
    t.c_cflag |= sizes[dataBits - 5] | CLOCAL | CREAD;
    if (parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        t.c_cflag |= PARENB;
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    // With both at 0, read returns at once with whatever is buffered, which suits the poll-driven
    // reader.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void serialport_close(int fd)
{
    if (fd >= 0)
        close(fd);
}

int serialport_ready(int fd, int timeout_ms)
{
    pollfd p{fd, POLLOUT, 0};
    // Gives 1 only when poll reports this descriptor writable; a timeout or error gives 0.
    return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLOUT) ? 1 : 0;
}

int serialport_write(int fd, uint8_t byte)
{
    for (;;) {
        ssize_t n = write(fd, &byte, 1);
        if (n == 1)
            return 0;
        // Only EINTR is retried; EAGAIN from a full non-blocking buffer counts as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

struct SerialReader {
    int fd = -1;
    int port = 0;
    void (*on_byte)(int, uint8_t) = nullptr;
    int stop[2] = {-1, -1};
    std::thread thread;
};

namespace {

void reader_run(SerialReader *r)
{
    for (;;) {
        pollfd p[2] = {{r->stop[0], POLLIN, 0}, {r->fd, POLLIN, 0}};
        int n = poll(p, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the stop pipe ends the thread, and it is checked before the data so a stop
        // wins.
        if (p[0].revents)
            return;
        if (p[1].revents & POLLIN) {
            uint8_t buf[256];
            ssize_t got = read(r->fd, buf, sizeof buf);
            for (ssize_t i = 0; i < got; ++i)
                r->on_byte(r->port, buf[i]);
            // The wake happens once per read batch and only when at least one byte was delivered.
            if (got > 0)
                idle_wake();
        } else if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The far end went away: wait only for the stop signal.
            pollfd s{r->stop[0], POLLIN, 0};
            while (poll(&s, 1, -1) < 0 && errno == EINTR) {
            }
            return;
        }
    }
}

} // namespace

SerialReader *serialport_start_reader(int fd, int port, void (*on_byte)(int port, uint8_t byte))
{
    auto *r = new SerialReader;
    r->fd = fd;
    r->port = port;
    r->on_byte = on_byte;
    // The thread polls the read end; close on exec keeps the pipe out of child processes.
    if (pipe2(r->stop, O_CLOEXEC) != 0) {
        delete r;
        return nullptr;
    }
    try {
        r->thread = std::thread(reader_run, r);
    } catch (...) {
        close(r->stop[0]);
        close(r->stop[1]);
        delete r;
        return nullptr;
    }
    return r;
}

void serialport_stop_reader(SerialReader *r)
{
    if (!r)
        return;
    char c = 0;
    // The byte is retried on EINTR so the thread surely sees it and join cannot hang.
    while (write(r->stop[1], &c, 1) < 0 && errno == EINTR) {
    }
    r->thread.join();
    close(r->stop[0]);
    close(r->stop[1]);
    delete r;
}
