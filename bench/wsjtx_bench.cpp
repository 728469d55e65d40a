// The WSJT-X link under a busy band: a sender of the bench's own on
// 127.0.0.1 sends 1,000 decode datagrams a second (a new call in most of
// them, so that highlights go back). Measured: the program thread's CPU
// share while the loop's idle wait runs as the program's does (a quarter
// second, or until a watched descriptor has input), and the delay of a
// typed key that finds a quarter second of datagrams waiting (one bounded
// idle pass that reads them, then the key's handling and its screen bytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <poll.h>
#include <thread>
#include <vector>

#include "input/keys.h"
#include "log/logwin.h"
#include "net/wsjtx.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "platform/udpsock.h"
#include "tests/net/wsjtx_packets.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/temp_dir.h"
#include "ui/window.h"

namespace {

constexpr time_t NOW = 1714824000;
constexpr int PACKETS_PER_SECOND = 1000;
constexpr int KEYS = 100;
constexpr int KEY_GAP_MS = 250;
constexpr int IDLE_WAIT_MS = 250;  // the key wait's idle pass when nothing happens
constexpr int CPU_SECONDS = 3;

double thread_cpu_s()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double wall_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The sender: decodes of a band at the given rate until stopped.
struct Sender {
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread thread;
    explicit Sender(uint16_t port)
    {
        thread = std::thread([this, port] {
            UdpSocket *s = udpsock_open("127.0.0.1", 0);
            UdpPeer to;
            if (!s || !udpsock_peer("127.0.0.1", port, &to))
                return;
            std::vector<std::string> packets;
            for (int n = 0; n < 2000; ++n) {
                char message[64];
                std::snprintf(message, sizeof message, "CQ TEST %c%c%d%c%c%c %c%c%d%d", 'A' + n % 20, 'A' + n / 20 % 26,
                              n % 10, 'A' + n % 26, 'B' + n / 26 % 24, 'C' + n / 7 % 23, 'I' + n % 8, 'M' + n / 8 % 6,
                              n % 10, n / 10 % 10);
                packets.push_back(decode_packet(message).b);
            }
            const auto start = std::chrono::steady_clock::now();
            for (long n = 0; !stop; ++n) {
                const std::string &p = packets[static_cast<size_t>(n) % packets.size()];
                udpsock_send(s, to, reinterpret_cast<const uint8_t *>(p.data()), p.size());
                ++sent;
                std::this_thread::sleep_until(start + std::chrono::microseconds((n + 1) * 1000000 / PACKETS_PER_SECOND));
            }
            udpsock_close(s);
        });
    }
    ~Sender()
    {
        stop = true;
        thread.join();
    }
};

void BM_WsjtxThousandDecodesASecond(benchmark::State &state)
{
    double cpu_percent = 0, p95 = 0, worst = 0, median = 0;
    long sent = 0;
    int dropped = 0;
    for (auto _ : state) {
        headless_screen_start(NOW);
        {
            LogContest run;
            UdpSocket *probe = udpsock_open("127.0.0.1", 0);
            const uint16_t port = udpsock_port(probe);
            udpsock_close(probe);
            TempWorkDir::put("INTERNAL/WSJTX.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=" + std::to_string(port) + "\r\n");
            if (wsjtx_init(1) != 1) {
                state.SkipWithError("the link could not listen");
                return;
            }
            Sender sender(port);
            // The CPU share: the loop wakes for each datagram (as the idle
            // wait does for the watched socket) and reads what came.
            const double c0 = thread_cpu_s(), w0 = wall_s();
            while (wall_s() - w0 < CPU_SECONDS) {
                int fds[8];
                const int n = idle_watched_fds(fds, 8);
                pollfd p[8];
                for (int i = 0; i < n; ++i)
                    p[i] = pollfd{fds[i], POLLIN, 0};
                poll(p, static_cast<nfds_t>(n), IDLE_WAIT_MS);
                key_check();
                wsjtx_idle();
            }
            cpu_percent = 100.0 * (thread_cpu_s() - c0) / (wall_s() - w0);
            // The key delay: a key after 50 ms of datagrams.
            std::vector<double> delays;
            for (int k = 0; k < KEYS; ++k) {
                std::this_thread::sleep_for(std::chrono::milliseconds(KEY_GAP_MS));
                const double t0 = wall_s();
                wsjtx_idle();
                check_log(k % 2 ? KEY_BACKSPACE : key_code_for_char('a'), 0);
                kit_flush();
                delays.push_back((wall_s() - t0) * 1000.0);
            }
            std::sort(delays.begin(), delays.end());
            median = delays[delays.size() / 2];
            p95 = delays[delays.size() * 95 / 100];
            worst = delays.back();
            sent = sender.sent.load();
            dropped = wsjtx_dropped();
        }
        wsjtx_reset();
        headless_screen_stop();
    }
    state.counters["cpu_percent"] = cpu_percent;
    state.counters["key_delay_p95_ms"] = p95;
    state.counters["key_delay_median_ms"] = median;
    state.counters["key_delay_max_ms"] = worst;
    state.counters["packets"] = static_cast<double>(sent);
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_WsjtxThousandDecodesASecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
