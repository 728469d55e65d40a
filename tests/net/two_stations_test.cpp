// Two stations of one contest group on the station network, linked by the
// terminal's exchange files ("DORVEN Net" on the FILE port): station A runs
// in this process, station B in a forked child with a working directory of
// its own (the modules keep their state in globals, one station each).
//
// The terminal reads INTERNAL\term.in and creates INTERNAL\term.out anew at
// its start (a new file renamed into place), so only the file it reads can
// be a link: each station's term.in links to the other station's term.out.
//
// The stations play a fixed exchange, each waiting for the other's line
// before its next step, so that every arrival is seen on its own in the
// pop-up window it opens. Each wait is bounded by real time; the child
// reports the checks that failed in its exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "net/dnet.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "scoring/points.h"
#include "serial/term.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/contest_run.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using Clock = std::chrono::steady_clock;

// 4 May 2024 12:00:00 UTC.
constexpr time_t NOW = 1714824000;
constexpr const char *CALL_A = "SM5ABC";
constexpr const char *CALL_B = "SM7XYZ";
constexpr const char *CALLFILE_PATH = "INFO/CALLFILE/TEST.TXT";

// The checks of one station, one bit each (the child's exit status).
enum Check : int {
    START = 1,      // the terminal started with the network
    HEARD = 2,      // the other station is in the call list
    SAVE = 4,       // the own QSOs were saved as new calls, counted once in the call file
    INFO = 8,       // the other station's QSOs in " DNet info "
    CALLFILE = 16,  // the calls worked by the other station in the call file
    CHAT = 32,      // the other station's broadcast in " DNet msg "
    ALERT = 64,     // the other station's alert in " DNet msg "
    TOP = 128,      // the top list: A above B by points
};
constexpr int EVERY_CHECK = 255;

std::string failed_checks(int mask)
{
    static const char *const names[] = {"start", "heard", "save", "info", "callfile", "chat", "alert", "top list"};
    std::string out;
    for (int i = 0; i < 8; ++i)
        if (mask & (1 << i))
            out += std::string(out.empty() ? "" : ", ") + names[i];
    return out;
}

// ------------------------------------------------------------ one station

// The terminal settings: "DORVEN Net" on the FILE port (stored as 2).
void put_term_set()
{
    std::string b(38, '\0');
    b[0] = 2;
    b[2] = 2;
    TempWorkDir::put("INTERNAL/TERM.SET", b);
}

// The network settings: every band shown, 10 s pop-ups, heard calls added to the call file.
void put_dnet_set()
{
    std::string b(28, '\0');
    const int16_t words[] = {0, 0, 1, 0, 0, 0, 10, 0, 1};
    for (std::size_t i = 0; i < std::size(words); ++i)
        b[i * 2] = static_cast<char>(words[i]);
    TempWorkDir::put("INTERNAL/DNET.SET", b);
}

// Opens the sample contest headless as the given station, the call file
// open without window, and starts the terminal. 1 when the network runs.
int station_open(const char *call)
{
    headless_screen_start(NOW);
    clock_test_set_ticks(1);
    programTick();
    edit_reset();
    lookup_reset();
    term_reset();
    sound_reset();
    sample_contest_fresh();
    TempWorkDir::put("INFO/CALLFILE/.keep", "");
    put_term_set();
    put_dnet_set();
    std::snprintf(station.call, sizeof station.call, "%s", call);
    my.data_dir = "INTERNAL\\";
    my.serial_allowed = 1;
    my.term_port = 1;
    copy_text(my.callfile_name, "TEST");
    contest.dup_call_check = 1;
    setup_win_msg(1);
    if (points_start_end(1) != 1 || log_start_end(1) != 1 || lookup_start_end(10) != 1)
        return 0;
    run_listeners(true);
    read_log();
    check_log(0, 0);
    key_poll_setup(0x2C1A);
    return term_init(1) == 2 && dnet_call_list() ? 1 : 0;
}

void station_close()
{
    term_init(0);
    run_listeners(false);
    lookup_start_end(0);
    lookup_reset();
    term_reset();
    sample_contest_run_end();
}

std::string screen()
{
    kit_flush();
    return headless_screen();
}
bool on_screen(const std::string &text) { return screen().find(text) != std::string::npos; }
std::string cells(int row, int col, int n)
{
    kit_flush();
    return scr(row, col, n);
}

// Runs the station's timers (the exchange-file poll and the network's tick)
// on its own fake clock, a little over a second per step, until cond holds
// or the real deadline has passed.
bool run_until(Clock::time_point deadline, const std::function<bool()> &cond)
{
    while (!cond()) {
        if (Clock::now() > deadline)
            return false;
        clock_test_advance_ms(1100);
        key_check();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const HeardCall *heard(const char *call)
{
    HeardCall **list = dnet_call_list();
    for (int i = 0; list && i < CALL_LIST_SLOTS && list[i]; ++i)
        if (std::strcmp(list[i]->call, call) == 0)
            return list[i];
    return nullptr;
}

// A call file entry: its QSO count, or -1 when the call is not in the table
// or not written to the call file.
int callfile_count(const char *call)
{
    const std::string padded = std::string(call) + std::string(14 - std::strlen(call), ' ');
    if (TempWorkDir::get(CALLFILE_PATH).find(padded) == std::string::npos)
        return -1;
    for (const CallEntry &e : lookup)
        if (std::string(e.call) == padded)
            return e.qsoCount;
    return -1;
}

// Saves a QSO on 144M through the entry line, as the operator does; 1 when
// it was saved as a new call.
int save_qso(const std::string &call, const std::string &loc)
{
    loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, "144M"));
    for (char c : call + " 599 599 001 " + loc)
        check_log(key_code_for_char(static_cast<uint8_t>(c)), 0);
    return do_log_save() == 1 && on_screen("(New call)") ? 1 : 0;
}

// A broadcast chat or an alert typed into the chat dialog.
void send_chat(int type, const std::string &text)
{
    headless_type(text);
    headless_key(KEY_ENTER);
    if (type != 0)
        headless_key(KEY_ESC);  // the alert dialog closes by itself
    dnet_chat_display(type);
}

// A message from the other station at the bottom row of " DNet msg " in the colour of its kind.
bool message_shown(const std::string &sender, const std::string &text, int colour)
{
    const std::string expected = sender + " " + text;
    return on_screen(" DNet msg ") && cells(13, 47, static_cast<int>(expected.size())) == expected &&
           (headless_attr(13, 47) & 0x0F) == colour;
}

// The top list as the menu shows it: A's line above B's, with the scores of the call list.
std::string g_top_screen;
void capture_top()
{
    if (g_top_screen.empty())
        g_top_screen = screen();
}
bool top_list_in_order()
{
    const HeardCall *a = heard(CALL_A);
    const HeardCall *b = heard(CALL_B);
    if (!a || !b || !(a->flags & HEARD_SCORE) || !(b->flags & HEARD_SCORE) || a->points <= b->points)
        return false;
    char line_a[40], line_b[40];
    std::snprintf(line_a, sizeof line_a, "%-8.8s %6ld %3d", a->call, static_cast<long>(a->points), a->qsoCount);
    std::snprintf(line_b, sizeof line_b, "%-8.8s %6ld %3d", b->call, static_cast<long>(b->points), b->qsoCount);
    g_top_screen.clear();
    key_s_press(1, capture_top);
    headless_key(KEY_ESC);
    const int shown = dnet_top_display();
    key_s_press(0, capture_top);
    const std::size_t at_a = g_top_screen.find(line_a);
    const std::size_t at_b = g_top_screen.find(line_b);
    return shown == 1 && g_top_screen.find(" Call     Points QSO Loc Msg DX ") != std::string::npos &&
           at_a != std::string::npos && at_b != std::string::npos && at_a < at_b;
}

// Station A: starts the exchange, logs two far QSOs.
int station_a(Clock::time_point deadline)
{
    int failed = EVERY_CHECK;
    if (!station_open(CALL_A))
        return failed;
    failed &= ~START;
    if (run_until(deadline, [] { return heard(CALL_B) != nullptr; }))
        failed &= ~HEARD;
    const int new_first = save_qso("SM6AAA", "JO57XQ");
    const int new_second = save_qso("OH2BBB", "KP20LE");
    if (new_first && new_second && callfile_count("SM6AAA") == 1 && callfile_count("OH2BBB") == 1)
        failed &= ~SAVE;
    if (run_until(deadline, [] { return on_screen("SM7XYZ:LA1AAA   JO59AA 144M CW "); }) &&
        (headless_attr(13, 47 + 7) & 0x0F) == 2)
        failed &= ~INFO;
    send_chat(1, "hello B");
    if (run_until(deadline, [] { return message_shown(CALL_B, "hello A", 3); }))
        failed &= ~CHAT;
    send_chat(0, "aurora A");
    if (run_until(deadline, [] { return message_shown(CALL_B, "aurora B", 4); }) && on_screen("DN-ALERT"))
        failed &= ~ALERT;
    if (callfile_count("LA1AAA") == 1)
        failed &= ~CALLFILE;
    if (top_list_in_order())
        failed &= ~TOP;
    station_close();
    return failed;
}

// Station B: answers each step of A, logs one QSO.
int station_b(Clock::time_point deadline)
{
    int failed = EVERY_CHECK;
    if (!station_open(CALL_B))
        return failed;
    failed &= ~START;
    if (run_until(deadline, [] {
            const std::string s = screen();
            return s.find("SM5ABC:SM6AAA   JO57XQ 144M CW ") != std::string::npos &&
                   s.find("SM5ABC:OH2BBB   KP20LE 144M CW ") != std::string::npos;
        }) && on_screen("DN-QSO"))
        failed &= ~INFO;
    if (heard(CALL_A))
        failed &= ~HEARD;
    if (callfile_count("SM6AAA") == 1 && callfile_count("OH2BBB") == 1)
        failed &= ~CALLFILE;
    if (save_qso("LA1AAA", "JO59AA") && callfile_count("LA1AAA") == 1)
        failed &= ~SAVE;
    if (run_until(deadline, [] { return message_shown(CALL_A, "hello B", 3); }) && on_screen("DN-CHAT"))
        failed &= ~CHAT;
    send_chat(1, "hello A");
    if (run_until(deadline, [] { return message_shown(CALL_A, "aurora A", 4); }) && on_screen("DN-ALERT"))
        failed &= ~ALERT;
    // The terminal restarts (as after its setup) while A waits for the
    // alert: the new exchange file is shorter than the old one, and A reads
    // it from its start.
    term_init(0);
    if (term_init(1) != 2)
        failed |= START;
    send_chat(0, "aurora B");
    if (top_list_in_order())
        failed &= ~TOP;
    station_close();
    return failed;
}

// Makes dir/INTERNAL with term.in linked to the other station's term.out.
void make_station_dir(const std::string &dir, const std::string &other)
{
    std::filesystem::create_directories(dir + "/INTERNAL");
    std::filesystem::create_symlink("../../" + other + "/INTERNAL/term.out", dir + "/INTERNAL/term.in");
}

TEST(TwoStations, ContactsChatAlertsAndScoresCrossTheExchangeFilesBothWays)
{
    TempWorkDir root;
    make_station_dir("A", "B");
    make_station_dir("B", "A");
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(7);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = EVERY_CHECK;
        try {
            if (chdir("B") == 0)
                failed = station_b(deadline);
        } catch (...) {
        }
        _exit(failed);
    }
    int failed_a = EVERY_CHECK;
    try {
        if (chdir("A") == 0)
            failed_a = station_a(deadline);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "station A: " << e.what();
    }
    // The child gets until a little after its deadline, then is ended.
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() < deadline + std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "station B overran its time and was ended";
    }
    EXPECT_EQ(0, failed_a) << "station A failed: " << failed_checks(failed_a);
    ASSERT_TRUE(WIFEXITED(status)) << "station B ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(0, WEXITSTATUS(status)) << "station B failed: " << failed_checks(WEXITSTATUS(status));
}

} // namespace
