// Key delay while a DX cluster of the bench's own on 127.0.0.1 sends 20
// spots a second, with the DX beep on: the terminal window of a contest
// run gets a key every 50 ms (real pauses), and each key's delay is taken
// from the end of the wait that let it arrive to its read -- the loop pass
// in between, with whatever spots it handled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "model/config.h"
#include "input/keys.h"
#include "net/dxclust.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "serial/tcplink.h"
#include "serial/term.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr time_t NOW = 1714824000;
// 60 keys 50 ms apart take about three seconds, during which the cluster sends about 60 spots.
constexpr int KEYS = 60;
constexpr int KEY_GAP_MS = 50;
constexpr int SPOTS_PER_SECOND = 20;

int64_t wall_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// These are globals because the clock hook and the key hook are bare functions. g_wait_end is the
// end of the last real pause, where the next key's delay starts.
int64_t g_wait_end = 0;
std::vector<double> g_delays;

// The clock hook of the headless keys: a pause really sleeps, and the program's test clock moves
// on by the same time, so spots arrive in real time while the program's timers see the pause.
void real_pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    clock_test_advance_ms(ms);
    g_wait_end = wall_ns();
}

// The delay of the key just read, in milliseconds, counted from the end of the pause before it.
void key_read() { g_delays.push_back(static_cast<double>(wall_ns() - g_wait_end) / 1e6); }

// A listening socket on 127.0.0.1: its port, or 0.
uint16_t listen_local(int *fd)
{
    *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free port, which getsockname reads back. Any failure returns
    // 0, and *fd may then still hold an open descriptor.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (*fd < 0 || bind(*fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(*fd, 1) != 0 ||
        getsockname(*fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

void BM_KeyDelayWhileClusterSendsSpots(benchmark::State &state)
{
    double p95 = 0, median = 0, worst = 0;
    size_t spots = 0, beeps = 0;
    for (auto _ : state) {
        headless_screen_start(NOW);
        sound_reset();
        int listen_fd = -1;
        const uint16_t port = listen_local(&listen_fd);
        if (port == 0) {
            state.SkipWithError("no local socket");
            return;
        }
        {
            LogContest run;
            key_poll_setup(0x2C1A);
            term_reset();
            dx_reset();
            my.serial_allowed = 1;
            my.term_port = 3;
            std::strcpy(station.call, "SM5ABC");
            // A zero-filled settings record, with only the port kind and the link type set.
            std::string set(38, '\0');
            set[0] = 3;  // DX cluster
            set[2] = static_cast<char>(TERM_PORT_TCP);
            TempWorkDir::put("INTERNAL/TERM.SET", set);
            // The terminal's TCP link is pointed at the bench's own listening port.
            TempWorkDir::put("INTERNAL/TERMTCP.SET", "HOST=127.0.0.1\r\nPORT=" + std::to_string(port) + "\r\n");
            term_init(1);
            dx_settings().infoBeep = 1;
            pollfd p{listen_fd, POLLIN, 0};
            // Waits up to 3 s for the program to connect. Without a connection client stays -1,
            // and the sender thread ends at once.
            const int client = poll(&p, 1, 3000) == 1 ? accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
            // Waits up to about 3 s, in 1 ms steps, until the link reports 1; key_check runs in
            // each step.
            for (int i = 0; i < 3000 && tcp_link_poll() != 1; ++i) {
                key_check();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::atomic<bool> stop{false};
            std::atomic<size_t> sent{0};
            std::thread cluster([&] {
                // Sends one spot every 50 ms (1000 / 20), with the frequency and the call changing
                // with n; a failed send ends the thread. MSG_NOSIGNAL keeps a closed link from
                // raising SIGPIPE.
                for (int n = 0; !stop && client >= 0; ++n) {
                    char spot[96];
                    std::snprintf(spot, sizeof spot,
                                  "DX de SP7XYZ:   144%03d.0  OK%dABC       JO70 tnx QSO                   1234Z KO02\r\n",
                                  n % 1000, n % 10);
                    if (::send(client, spot, std::strlen(spot), MSG_NOSIGNAL) <= 0)
                        return;
                    ++sent;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1000 / SPOTS_PER_SECOND));
                }
            });
            g_delays.clear();
            // Each key is preceded by a 50 ms pause entry, and the queue ends with Esc.
            for (int k = 0; k < KEYS; ++k)
                headless_keys({{0, 0, KEY_GAP_MS}, {key_code_for_char('a')}});
            headless_keys({{0, 0, KEY_GAP_MS}, {KEY_ESC}});
            headless_set_clock_hook(real_pause);
            key_s_press(1, key_read);
            term_loop(0);
            key_s_press(0, key_read);
            headless_set_clock_hook(nullptr);
            // The sender stops only after term_loop returns, so spots keep arriving during every
            // key.
            stop = true;
            cluster.join();
            spots += sent.load();
            beeps += sound_recorded().size();
            // The program's link is closed before the bench closes its own end.
            term_init(0);
            dx_reset();
            if (client >= 0)
                close(client);
        }
        close(listen_fd);
        sound_reset();
        headless_screen_stop();
        std::vector<double> d = g_delays;
        std::sort(d.begin(), d.end());
        if (!d.empty()) {
            // Index picks on the sorted delays: for 61 delays the median is d[30], the 95th
            // percentile is d[57] (61 * 95 / 100) and the worst is d[60]. The counters hold the
            // values of the last iteration.
            median = d[d.size() / 2];
            p95 = d[d.size() * 95 / 100];
            worst = d.back();
        }
    }
    state.counters["key_delay_p95_ms"] = p95;
    state.counters["key_delay_median_ms"] = median;
    state.counters["key_delay_max_ms"] = worst;
    state.counters["spots"] = static_cast<double>(spots);
    state.counters["beeps"] = static_cast<double>(beeps);
}
BENCHMARK(BM_KeyDelayWhileClusterSendsSpots)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
