// Keys while the link is busy: a cluster of the test's own on 127.0.0.1
// that keeps sending spots, and a node that stops reading (a small receive
// buffer it never empties) while it floods option requests. Scripted keys
// arrive after real pauses; each key's delay is measured on the program's
// thread from the end of the wait that let it arrive to its read (the loop
// pass in between). The beeps go to the recording sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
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
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tcp_test;

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
constexpr int KEY_GAP_MS = 40;      // real pause before each scripted key
constexpr int64_t KEY_LIMIT_MS = 20;

int64_t ns_of(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// One key's delay: wall time and the program thread's processor time.
// The program clock moves only in idle waits (and did in beeps that held
// the loop): a pass that waited shows there too.
struct Delay {
    double wall_ms = 0;
    double cpu_ms = 0;
    int64_t program_ms = 0;
};

int64_t g_wait_end_wall = 0;
int64_t g_wait_end_cpu = 0;
int64_t g_wait_end_program = 0;
std::vector<Delay> g_delays;

// The idle waits pass for real (the peer goes on meanwhile), and the fake
// clock moves with them.
void real_pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    clock_test_advance_ms(ms);
    g_wait_end_wall = ns_of(CLOCK_MONOTONIC);
    g_wait_end_cpu = ns_of(CLOCK_THREAD_CPUTIME_ID);
    g_wait_end_program = clock_monotonic_ms();
}

// The press chain: runs right after each key is read.
void key_read()
{
    g_delays.push_back({static_cast<double>(ns_of(CLOCK_MONOTONIC) - g_wait_end_wall) / 1e6,
                        static_cast<double>(ns_of(CLOCK_THREAD_CPUTIME_ID) - g_wait_end_cpu) / 1e6,
                        clock_monotonic_ms() - g_wait_end_program});
}

// A key handled within the limit of its arrival. Robust on a loaded machine:
// the processor time and the program clock of the pass for every key, the
// wall time for the median key, and no key waits anywhere near the seconds
// of a held loop.
void expect_keys_prompt(const std::vector<Delay> &delays, size_t keys)
{
    ASSERT_EQ(keys, delays.size());
    std::vector<double> walls;
    for (size_t i = 0; i < delays.size(); ++i) {
        EXPECT_LT(delays[i].cpu_ms, KEY_LIMIT_MS) << "key " << i;
        EXPECT_LT(delays[i].wall_ms, 250) << "key " << i;
        EXPECT_LT(delays[i].program_ms, KEY_LIMIT_MS) << "key " << i;
        walls.push_back(delays[i].wall_ms);
    }
    std::sort(walls.begin(), walls.end());
    EXPECT_LT(walls[walls.size() / 2], KEY_LIMIT_MS) << "median key";
}

// A sender of the test's own on the accepted connection: repeats `unit`
// until stopped or `limit` bytes went out (never blocking for long).
class Peer {
public:
    Peer(int fd, std::string unit, size_t limit)
        : fd_(fd), unit_(std::move(unit)), limit_(limit), thread_([this] { run(); })
    {
    }
    ~Peer() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    size_t sent() const { return sent_.load(); }

private:
    void run()
    {
        size_t at = 0;
        while (!stop_ && sent_ < limit_) {
            const ssize_t n = ::send(fd_, unit_.data() + at, unit_.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent_ += static_cast<size_t>(n);
                at = (at + static_cast<size_t>(n)) % unit_.size();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                return;
            }
        }
    }
    int fd_;
    std::string unit_;
    size_t limit_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> sent_{0};
    std::thread thread_;
};

void put_term_set(int termType)
{
    std::string b(38, '\0');
    b[0] = static_cast<char>(termType);
    b[2] = static_cast<char>(TERM_PORT_TCP);
    TempWorkDir::put("INTERNAL/TERM.SET", b);
}

class TermLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_screen_start(NOW);
        run_.emplace();
        key_poll_setup(0x2C1A);
        term_reset();
        dx_reset();
        sound_reset();
        my.serial_allowed = 1;
        my.term_port = 3;
        std::strcpy(station.call, "SM5ABC");
        g_delays.clear();
    }
    void TearDown() override
    {
        key_s_press(0, key_read);
        headless_set_clock_hook(nullptr);
        term_init(0);
        dx_reset();
        run_.reset();
        sound_reset();
        headless_screen_stop();
    }
    // The terminal (type) on the TCP link to the server, connected.
    void start(int type, int receive_buffer = 0)
    {
        ASSERT_TRUE(server_.listen_on(0, receive_buffer));
        put_term_set(type);
        TempWorkDir::put("INTERNAL/TERMTCP.SET",
                         "HOST=127.0.0.1\r\nPORT=" + std::to_string(server_.port()) + "\r\n");
        ASSERT_EQ(type, term_init(1));
        ASSERT_TRUE(server_.accept_client());
        ASSERT_TRUE(wait_for([] {
            key_check();
            return tcp_link_poll() == 1;
        }));
    }
    // The terminal window with the text typed key by key (each after a real
    // pause), Enter, then Esc; the delays of every key are kept.
    void type_in_window(const std::string &text, int lines)
    {
        for (int l = 0; l < lines; ++l) {
            for (char c : text)
                headless_keys({{0, 0, KEY_GAP_MS}, {key_code_for_char(static_cast<uint8_t>(c))}});
            headless_keys({{0, 0, KEY_GAP_MS}, {KEY_ENTER}});
        }
        headless_keys({{0, 0, KEY_GAP_MS}, {KEY_ESC}});
        headless_set_clock_hook(real_pause);
        ASSERT_TRUE(key_s_press(1, key_read));
        EXPECT_EQ(1, term_loop(0));
        key_s_press(0, key_read);
        headless_set_clock_hook(nullptr);
        EXPECT_EQ(0, headless_keys_left());
    }

    std::optional<LogContest> run_;
    TestServer server_;
};

TEST_F(TermLive, KeysAreHandledPromptlyWhileAClusterKeepsSendingSpots)
{
    start(3);
    dx_settings().infoBeep = 1;
    const std::string spot = "DX de SP7XYZ:   144300.0  OK1ABC       JO70 tnx QSO                   1234Z KO02\r\n";
    Peer peer(server_.client(), spot, 2'000'000);
    ASSERT_TRUE(wait_for([&] { return peer.sent() > 20 * spot.size(); }));
    const int64_t fake_start = clock_monotonic_ms();
    type_in_window("sh/dx", 2);
    const int64_t fake_ms = clock_monotonic_ms() - fake_start;
    peer.stop();
    expect_keys_prompt(g_delays, 2 * 6 + 1);

    // Spots were shown meanwhile, with at most one beep a second.
    const std::string kept = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DX_CLUST.TXT");
    EXPECT_GT(kept.size(), 10 * spot.size());
    const auto &played = sound_recorded();
    EXPECT_GE(played.size(), 1u);
    EXPECT_LE(static_cast<int64_t>(played.size()), fake_ms / SOUND_BURST_GAP_MS + 1) << fake_ms << " ms";
    // The typed lines reached the cluster between its spots' answers.
    std::string got;
    ASSERT_TRUE(wait_for([&] {
        const Bytes b = server_.take();
        got.append(b.begin(), b.end());
        return got.find("sh/dx\r\nsh/dx\r\n") != std::string::npos;
    })) << got;
}

TEST_F(TermLive, KeysAreHandledPromptlyWhileANodeStopsReadingAndFloodsRequests)
{
    start(1, 4096);
    const std::string request = {char(255), char(253), char(1)};  // IAC DO 1
    Peer peer(server_.client(), request, 5'800'000);
    ASSERT_TRUE(wait_for([&] { return peer.sent() > 300'000; }));
    type_in_window("qrv", 3);
    peer.stop();
    expect_keys_prompt(g_delays, 3 * 4 + 1);
    // The node reads again: a few refusals, then the typed lines.
    std::string got;
    ASSERT_TRUE(wait_for([&] {
        const Bytes b = server_.take();
        got.append(b.begin(), b.end());
        return got.find("qrv\r\nqrv\r\nqrv\r\n") != std::string::npos;
    }));
    EXPECT_LE(got.size(), 3u * 110 + 15) << "refusals answered to a flood";
}

}  // namespace
