// The chat link against a chat server of the test's own on 127.0.0.1 in a
// contest run of the sample contest (SM5ABC in JO99AA): the login in order,
// a refused login, messages in the window and in KST.TXT, users with their
// distance and worked marks, the keys on a user and on a message, the
// users offered to the call lookup, the filters' limits, the beep, the
// reconnect, hostile lines, and the password kept out of every file but
// KST.SET.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "bands/bands.h"
#include "core/listen.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "log/commit.h"
#include "log/logwin.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "lists/dxcc.h"
#include "model/config.h"
#include "model/qso.h"
#include "model/settings.h"
#include "net/dxclust.h"
#include "net/kst.h"
#include "net/kstproto.h"
#include "net/sked.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "serial/rotator.h"
#include "tests/serial/hamlib_run.h"
#include "tests/support/hamlib_daemon.h"
#include "tests/support/headless_screen.h"
#include "tests/support/log_contest.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"
#include "util/text.h"

namespace {

using namespace tcp_test;

constexpr time_t NOW = 1714824000;  // 4 May 2024 12:00 UTC
const char *const PASSWORD = "Zq7secretPW";

std::string screen()
{
    kit_flush();
    return headless_screen();
}

bool on_status(const std::string &text)
{
    kit_flush();
    return headless_line(24).find(text) != std::string::npos;
}

std::string file_text(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct KstRun : ::testing::Test {
    std::optional<LogContest> run;
    TestServer server;
    std::string pending;  // bytes from the program not yet taken as lines

    void SetUp() override
    {
        headless_screen_start(NOW);
        run.emplace();
        run_listeners(true);
        std::strcpy(station.call, "SM5ABC");
        entry().band = static_cast<int16_t>(band_of_fq(1, 144));
        ASSERT_TRUE(server.listen_on());
        KstSetup s;
        s.on = 1;
        std::strcpy(s.host, "127.0.0.1");
        s.port = server.port();
        s.room = 2;
        std::strcpy(s.password, PASSWORD);
        ASSERT_EQ(1, kst_setup_write(&s));
        ASSERT_EQ(1, kst_init(1));
    }
    void TearDown() override
    {
        headless_set_clock_hook(nullptr);
        kst_reset();
        sked_reset();
        my.sked_file[0] = '\0';
        rot_reset();
        run_listeners(false);
        my.edit_active = 0;
        dx_reset();
        lookup_reset();
        dxcc_reset();
        run.reset();
        headless_screen_stop();
    }
    // The next line the program sent (without CR LF), the program's idle
    // passes running meanwhile; "<none>" when none came within 3 seconds.
    std::string next_line()
    {
        std::string line = "<none>";
        wait_for([&] {
            EXPECT_EQ(0, key_check());
            const Bytes b = server.take();
            pending.append(b.begin(), b.end());
            const size_t lf = pending.find("\r\n");
            if (lf == std::string::npos)
                return false;
            line = pending.substr(0, lf);
            pending.erase(0, lf + 2);
            return true;
        });
        return line;
    }
    void send(const std::string &text) { server.send_bytes(bytes_of(text)); }
    // Sends lines and runs the idle passes until the program has read them.
    template <class Cond> void send_until(const std::string &text, Cond cond)
    {
        send(text);
        ASSERT_TRUE(pump(cond)) << text.substr(0, 200);
    }
    void accept_and_greet()
    {
        ASSERT_TRUE(pump([&] { return server.pending(0); }));
        ASSERT_TRUE(server.accept_client());
        send("Welcome to the chat server. Please login\r\n");
    }
    void login()
    {
        accept_and_greet();
        const std::string loginc = next_line();
        ASSERT_EQ(0u, loginc.rfind(std::string("LOGINC|SM5ABC|") + PASSWORD + "|2|Dorven ", 0)) << loginc;
        ASSERT_EQ(loginc.size() - 12, loginc.rfind("|25|0|1|0|0|")) << loginc;
        send("LOGSTAT|100|2|3.0|key|cfg|1|9|JO65FR|a@b.c|\r\n");
        ASSERT_EQ("SDONE|2|", next_line());
        ASSERT_EQ("MSG|2|0|/SETLOC JO99AA|0|", next_line());
        ASSERT_EQ(KST_UP, kst_state());
    }
    // The users, as the window lists them: "CALL km".
    static std::string users()
    {
        std::string out;
        for (const KstUser *u : kst_user_view())
            out += u->call + " " + std::to_string(u->km) + (u->state & 1 ? " away" : "") + ";";
        return out;
    }
    static const KstUser *user(const std::string &call)
    {
        for (const KstUser *u : kst_user_view())
            if (u->call == call)
                return u;
        return nullptr;
    }
    // Runs the chat window with the keys scripted; every screen of its waits
    // is collected in g_shown.
    static void window_with(const std::function<void()> &script)
    {
        g_shown.clear();
        headless_set_clock_hook(remember_screen);
        headless_wait(10);
        script();
        headless_wait(10);
        headless_key(KEY_ESC);
        EXPECT_EQ(1, kst_window());
        headless_set_clock_hook(nullptr);
        EXPECT_EQ(0, headless_keys_left());
    }
};

TEST_F(KstRun, LoginGoesOutInOrderAndTheSettingsFileIsOwnersOnly)
{
    login();
    EXPECT_FALSE(on_status(" NO KST "));
    struct stat st{};
    ASSERT_EQ(0, ::stat("INTERNAL/KST.SET", &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // The link check is answered with an empty line.
    send("CK|\r\n");
    EXPECT_EQ("", next_line());
}

TEST_F(KstRun, RefusedLoginIsShownOnceAndNotTriedAgain)
{
    accept_and_greet();
    ASSERT_EQ(0u, next_line().rfind("LOGINC|SM5ABC|", 0));
    send("LOGSTAT|114|Wrong password!|\r\n");
    ASSERT_TRUE(pump([] { return kst_state() == KST_REFUSED; }));
    kit_flush();
    EXPECT_NE(std::string::npos, headless_line(23).find("KST login refused (114): Wrong password!")) << screen();
    EXPECT_TRUE(on_status(" NO KST "));
    server.drop_client();
    for (int i = 0; i < 5; ++i) {
        clock_test_advance_ms(KST_RETRY_MS);
        idle_passes();
    }
    EXPECT_FALSE(server.pending(100));  // never connected again
    EXPECT_EQ(KST_REFUSED, kst_state());
}

TEST_F(KstRun, ReconnectsThirtySecondsAfterTheServerDropsTheLink)
{
    login();
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUE|2|1|\r\n", [] { return lookup_seen().size() == 1; });
    server.drop_client();
    ASSERT_TRUE(pump([] { return kst_state() == KST_DOWN; }));
    EXPECT_TRUE(on_status(" NO KST "));
    // Nobody is seen on the chat while the link is down.
    EXPECT_TRUE(kst_user_view().empty());
    EXPECT_TRUE(lookup_seen().empty());
    clock_test_advance_ms(KST_RETRY_MS - 1000);
    idle_passes();
    EXPECT_FALSE(server.pending(50));
    clock_test_advance_ms(1000);
    pending.clear();
    login();
    EXPECT_FALSE(on_status(" NO KST "));
}

TEST_F(KstRun, HistoryAndLiveMessagesInTheWindowAndInTheJournal)
{
    login();
    const std::string history = "CR|2|1714820400|DL1XYZ|Max|0|qrv 432 all day|0|\r\n"
                                "CR|2|1714820460|OZ1ABC|Hans|0|sked at 1300?|SM5ABC|\r\n"
                                "CE|2|\r\n";
    send_until(history, [] { return kst_messages().size() == 2; });
    send_until("CH|2|1714824000|G4ABC|John|0|SM5ABC pse 432.210|SM5ABC|\r\n"
               "CH|2|1714824060|SM6XYZ|Per|0|cq 2m|0|\r\n",
               [] { return kst_messages().size() == 4; });
    window_with([] {});
    EXPECT_NE(std::string::npos, g_shown.find("11:00 DL1XYZ Max: qrv 432 all day")) << screen();
    EXPECT_NE(std::string::npos, g_shown.find("12:00 G4ABC John>SM5ABC: SM5ABC pse 432.210")) << g_shown;

    // The journal holds every message once; a reconnect's history is not
    // taken twice, and the next run reads it back silently.
    const std::string text = file_text("SM5ABC.LOG/20240504.LOG/KST.TXT");
    EXPECT_NE(std::string::npos, text.find("1714824000|G4ABC|John|SM5ABC|SM5ABC pse 432.210\r\n")) << text;
    server.drop_client();
    ASSERT_TRUE(pump([] { return kst_state() == KST_DOWN; }));
    clock_test_advance_ms(KST_RETRY_MS);
    pending.clear();
    login();
    send(history);
    send_until("CH|2|1714824120|SM6XYZ|Per|0|again|0|\r\n", [] { return kst_messages().size() == 5; });
    kst_init(0);
    const size_t lines_before = std::count(text.begin(), text.end(), '\n');
    const std::string after = file_text("SM5ABC.LOG/20240504.LOG/KST.TXT");
    EXPECT_EQ(lines_before + 1, static_cast<size_t>(std::count(after.begin(), after.end(), '\n')));
    kst_init(1);
    ASSERT_EQ(5u, kst_messages().size());
    EXPECT_EQ("again", kst_messages().back().text);
    EXPECT_EQ(after, file_text("SM5ABC.LOG/20240504.LOG/KST.TXT"));  // replay writes nothing
}

TEST_F(KstRun, MessageToTheOwnCallStandsOut)
{
    login();
    send_until("CH|2|1714824000|G4ABC|John|0|pse 432.210|SM5ABC|\r\n"
               "CH|2|1714824060|SM6XYZ|Per|0|cq 2m|0|\r\n",
               [] { return kst_messages().size() == 2; });
    uint8_t to_me = 0, to_all = 0;
    headless_wait(10);
    headless_key(KEY_ESC);
    // The attributes are read in the wait, while the window is shown.
    static uint8_t *a = nullptr, *b = nullptr;
    a = &to_me;
    b = &to_all;
    headless_set_clock_hook([](int) {
        kit_flush();
        for (int r = 0; r < 25; ++r) {
            const std::string line = headless_line(r);
            if (line.find("G4ABC John>SM5ABC") != std::string::npos)
                *a = headless_attr(r, 2);
            if (line.find("SM6XYZ Per: cq 2m") != std::string::npos)
                *b = headless_attr(r, 2);
        }
    });
    kst_window();
    headless_set_clock_hook(nullptr);
    ASSERT_NE(0, to_me);
    ASSERT_NE(0, to_all);
    EXPECT_NE(to_me, to_all);
}

TEST_F(KstRun, UsersJoinChangeAndLeaveWithDistanceAndTheWorkedMarkFollowsTheSave)
{
    login();
    send_until("UA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|DL1XYZ|Max||0|\r\nUE|2|3|\r\n",
               [] { return kst_user_view().size() == 3; });
    int16_t km = 0, qte = 0;
    get_qrb("JO99AA", "JO65FR", &km, &qte, nullptr);
    const int oz_km = km;
    get_qrb("JO99AA", "JO57XQ", &km, &qte, nullptr);
    ASSERT_GT(oz_km, km);
    EXPECT_EQ("SM6XYZ " + std::to_string(km) + ";OZ1ABC " + std::to_string(oz_km) + ";DL1XYZ -1;", users());
    kst_set_view(1, 0);
    EXPECT_EQ(0u, users().rfind("DL1XYZ -1;OZ1ABC", 0)) << users();
    kst_set_view(0, 0);

    send_until("UA5|2|G4ABC|John|IO91WM|0|\r\n", [] { return user("G4ABC") != nullptr; });
    send_until("UM3|2|G4ABC|John|JO89AA|0|\r\n", [] { return user("G4ABC")->locator == "JO89AA"; });
    send_until("LOC|1714824000|DL1XYZ|JO62QM|\r\n", [] { return user("DL1XYZ")->km > 0; });
    send_until("US4|2|G4ABC|1|\r\n", [] { return user("G4ABC")->state == 1; });
    send_until("UR6|2|SM6XYZ|\r\n", [] { return user("SM6XYZ") == nullptr; });
    EXPECT_EQ('N', kst_worked_mark(*user("G4ABC")));

    // The user list on screen: call, locator, distance, bearing, marks.
    window_with([] {});
    get_qrb("JO99AA", "JO89AA", &km, &qte, nullptr);
    char row[64];
    std::snprintf(row, sizeof row, "G4ABC      JO89AA %5d %3d NA", km, qte);
    EXPECT_NE(std::string::npos, g_shown.find(row)) << g_shown.substr(g_shown.size() - 2100);

    // A saved QSO with it marks it worked at once.
    entry_keys("g4abc 59 59 001 jo89aa");
    ASSERT_EQ(1, do_log_save());
    EXPECT_EQ('D', kst_worked_mark(*user("G4ABC")));
    // On another band it is not worked.
    entry().band = static_cast<int16_t>(band_of_fq(1, 432));
    EXPECT_EQ('N', kst_worked_mark(*user("G4ABC")));
    entry().band = static_cast<int16_t>(band_of_fq(1, 144));
    kst_set_view(0, 1);
    EXPECT_EQ(nullptr, user("G4ABC"));  // the filter "not worked" leaves it out
    kst_set_view(0, 3);
    EXPECT_NE(nullptr, user("OZ1ABC"));
}

TEST_F(KstRun, WorkedMarkComparesCallsAsTheDupeCheckAndFollowsAnEditedQso)
{
    contest.dup_call_check = 2;  // "Without suffix"
    login();
    send_until("UA0|2|G4ABC|John|IO91WM|0|\r\nUA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUE|2|2|\r\n",
               [] { return kst_user_view().size() == 2; });
    entry_keys("g4abc/p 59 59 001 io91wm");
    ASSERT_EQ(1, do_log_save());
    EXPECT_EQ('D', kst_worked_mark(*user("G4ABC")));
    EXPECT_NE('D', kst_worked_mark(*user("SM6XYZ")));
    // The older QSO edited to another call: the mark moves with it.
    const int slot = my.qso_count - 1;
    std::snprintf(loggen[slot]->call, sizeof loggen[slot]->call, "%-14.14s", "SM6XYZ");
    ASSERT_EQ(1, log_commit(slot, ORIGIN_ENTRY, COMMIT_EDIT));
    EXPECT_NE('D', kst_worked_mark(*user("G4ABC")));
    EXPECT_EQ('D', kst_worked_mark(*user("SM6XYZ")));
}

TEST_F(KstRun, KeysOnAUserTakeItIntoTheEntryLineAndStartAMessage)
{
    login();
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUE|2|2|\r\n",
               [] { return kst_user_view().size() == 2; });
    // Down to the second user (OZ1ABC, farther), Tab starts a message to it.
    window_with([] {
        headless_key(KEY_DOWN);
        headless_key(KEY_TAB);
        headless_type("sked 432.210?");
        headless_key(KEY_ENTER);
    });
    EXPECT_EQ("MSG|2|0|/CQ OZ1ABC sked 432.210?|0|", next_line());
    // A typed "CALL: text" goes to that station, any other line to all.
    window_with([] {
        headless_type("oz1abc: rrr");
        headless_key(KEY_ENTER);
        headless_type("qrv: 2m|70cm");
        headless_key(KEY_ENTER);
    });
    EXPECT_EQ("MSG|2|0|/CQ OZ1ABC rrr|0|", next_line());
    EXPECT_EQ("MSG|2|0|qrv: 2m70cm|0|", next_line());
    // The selection stays where it was; Home goes to the first user (the
    // nearest), Ins takes it into the entry line and leaves the window.
    headless_key(KEY_HOME);
    headless_key(KEY_INS);
    EXPECT_EQ(1, kst_window());
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ("SM6XYZ", trim_text(std::string(entry().call, 14)));
    EXPECT_EQ("JO57XQ", std::string(entry().loc, 6));
    // The reports typed after it, the QSO is saved with the user's locator.
    entry_keys(" 59 59 011");
    ASSERT_EQ(1, do_log_save());
    EXPECT_EQ('D', kst_worked_mark(*user("SM6XYZ")));
}

TEST_F(KstRun, HostileLinesReachNeitherTheScreenNorMemoryUnbounded)
{
    login();
    std::string burst;
    burst += "no bar in this line \x1b[2J\r\n";
    burst += "CH|2|1714824000|OZ1ABC|Hans|0|" + std::string(3000, 'x') + "|0|\r\n";  // overlong: dropped
    burst += "CH|2|1714824000|OZ1ABC|H\x1b]0;t\x07|0|a\x1b[31mred\x9b" "1m|0|\r\n";
    burst += "UA0|2|BAD;CALL|x|JO65FR|0|\r\nUA0|2|OZ9ZZ|x|ZZ99ZZ|0|\r\nXX|1|2|\r\n";
    burst += "CH|2|1|OZ1ABC|x|0|" + std::string(5000, 'y');  // no line end yet
    send_until(burst, [] { return kst_messages().size() == 1 && user("OZ9ZZ") != nullptr; });
    EXPECT_EQ("a.[31mred.1m", kst_messages().back().text);
    EXPECT_EQ("H.]0;t.", kst_messages().back().name);
    EXPECT_EQ("", user("OZ9ZZ")->locator);
    // The overlong line ends; the next line is read.
    send_until("zzz\r\nCH|2|1714824060|OZ1ABC|Hans|0|after|0|\r\n",
               [] { return kst_messages().size() == 2; });
    // 10,000 users: the list keeps its cap, the link still answers.
    std::string users_burst;
    for (int i = 0; i < 10000; ++i)
        users_burst += "UA0|2|U" + std::to_string(i) + "AA|n|JO65FR|0|\r\n";
    send(users_burst);
    send("CK|\r\n");
    EXPECT_EQ("", next_line());
    EXPECT_EQ(static_cast<size_t>(KST_USERS_MAX), kst_user_view().size());
    window_with([] {});
    for (unsigned char c : g_shown)
        ASSERT_NE(0x1B, c);
    EXPECT_NE(std::string::npos, g_shown.find("a.[31mred.1m"));
}

TEST_F(KstRun, PasswordIsTypedAsStarsAndKeptOnlyInTheSettingsFile)
{
    login();
    send_until("CH|2|1714824000|G4ABC|John|0|hello|0|\r\n", [] { return kst_messages().size() == 1; });
    // The menu: the password line, a new password typed, Esc leaves.
    g_shown.clear();
    headless_set_clock_hook(remember_screen);
    headless_wait(10);
    headless_type("w");
    headless_wait(10);
    headless_type("NewPw42x");
    headless_wait(10);
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_setup_edit());
    headless_set_clock_hook(nullptr);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_NE(std::string::npos, g_shown.find("********")) << g_shown.substr(0, 4000);
    KstSetup s;
    ASSERT_EQ(1, kst_setup_read(&s));
    EXPECT_STREQ("NewPw42x", s.password);
    // The link logs in again with the new password.
    pending.clear();
    accept_and_greet();
    EXPECT_NE(std::string::npos, next_line().find("|NewPw42x|"));
    struct stat st{};
    ASSERT_EQ(0, ::stat("INTERNAL/KST.SET", &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    kst_init(0);
    // Neither password is in any other file of the run, nor on any screen.
    for (const auto &e : std::filesystem::recursive_directory_iterator(".")) {
        if (!e.is_regular_file() || e.path().filename() == "KST.SET")
            continue;
        const std::string text = file_text(e.path());
        EXPECT_EQ(std::string::npos, text.find(PASSWORD)) << e.path();
        EXPECT_EQ(std::string::npos, text.find("NewPw42x")) << e.path();
    }
    EXPECT_EQ(std::string::npos, g_shown.find("NewPw42x"));
    EXPECT_EQ(std::string::npos, g_shown.find(PASSWORD));
}

TEST_F(KstRun, AltATurnsTheAntennaToTheHighlightedUserOrMessageSender)
{
    if (!hamlib_test::installed("rotctld"))
        GTEST_SKIP() << "rotctld is not installed";
    hamlib_test::Daemon rotor("rotctld", "p");
    ASSERT_TRUE(rotor.start(free_port()));
    TempWorkDir::put("INTERNAL/ROTCTL.SET", link_settings_text(1, "127.0.0.1", rotor.port));
    ASSERT_EQ(1, rot_init(1));
    ASSERT_TRUE(pump([] { return rot_heading() != NO_VALUE; }));
    login();
    send_until("UA0|2|UA3ABC|Ivan|KO85|0|\r\n", [] { return user("UA3ABC") != nullptr; });
    const int bearing = user("UA3ABC")->bearing;
    ASSERT_GT(bearing, 20);
    std::string shown;
    static std::string *msg = nullptr;
    msg = &shown;
    headless_set_clock_hook([](int) {
        kit_flush();
        *msg += headless_line(23);
    });
    headless_wait(10);
    headless_key(key_alt('a'), KS_ALT);
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_window());
    headless_set_clock_hook(nullptr);
    char turning[48];
    std::snprintf(turning, sizeof turning, "Turning antenna to %03d", bearing);
    EXPECT_NE(std::string::npos, shown.find(turning)) << shown;
    // The dummy rotator moves toward the target.
    EXPECT_TRUE(wait_for([&] { return std::atof(hamlib_test::ask(rotor.port, "p").c_str()) > 1.0; }));
    // On a selected message: the antenna turns to its sender's locator.
    send_until("UA5|2|G4ABC|John|IO91WM|0|\r\nCH|2|1714824000|G4ABC|John|0|qrv|0|\r\n",
               [] { return user("G4ABC") != nullptr && !kst_messages().empty(); });
    const int g4_bearing = user("G4ABC")->bearing;
    ASSERT_NE(bearing, g4_bearing);
    shown.clear();
    headless_set_clock_hook([](int) {
        kit_flush();
        *msg += headless_line(23);
    });
    headless_wait(10);
    headless_key(key_fn(6, 0));
    headless_key(key_alt('a'), KS_ALT);
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_window());
    headless_set_clock_hook(nullptr);
    std::snprintf(turning, sizeof turning, "Turning antenna to %03d", g4_bearing);
    EXPECT_NE(std::string::npos, shown.find(turning)) << shown;
    rot_reset();
    rotor.stop();
}

TEST_F(KstRun, CtrlKOpensTheWindowFromTheRunLoop)
{
    login();
    headless_set_clock_hook(remember_screen);
    g_shown.clear();
    headless_key(KST_KEY_WINDOW, KS_CTRL);
    headless_wait(10);
    headless_key(KEY_ESC);
    uint16_t k = 0;
    int s = 0;
    key_prio(&k, &s);
    headless_set_clock_hook(nullptr);
    EXPECT_EQ(0, k);
    EXPECT_NE(std::string::npos, g_shown.find(" KST chat ")) << g_shown.substr(0, 2000);
}


// The window's keys scripted, run to its end (Esc after the script).
void window_keys(const std::function<void()> &script)
{
    headless_wait(10);
    script();
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_window());
    EXPECT_EQ(0, headless_keys_left());
}

std::string sked_text(const Sked &s) { return std::to_string(s.time) + ";" + s.call + ";" + s.freq + ";" + s.info; }

// A message to the own call beeps once when the network's "Beep on MSG" is
// on; others, the history and a setting of off do not.
TEST_F(KstRun, MessageToTheOwnCallBeepsAsTheNetworkSettingSays)
{
    login();
    struct Case {
        int beepMsg;
        std::string line;
        std::vector<SoundEvent> played;
    };
    const std::vector<SoundEvent> beeped = {{500, 100}};
    const Case cases[] = {
        {1, "CH|2|1714824000|G4ABC|John|0|pse 432.210|SM5ABC|", beeped},
        {0, "CH|2|1714824010|G4ABC|John|0|pse 432.220|SM5ABC|", {}},
        {1, "CH|2|1714824020|G4ABC|John|0|to someone else|OZ1ABC|", {}},
        {1, "CH|2|1714824030|G4ABC|John|0|to all|0|", {}},
        {1, "CR|2|1714824040|G4ABC|John|0|old one to me|SM5ABC|", {}},
    };
    for (const Case &c : cases) {
        std::string set(28, '\0');
        set[8] = static_cast<char>(c.beepMsg);
        TempWorkDir::put("INTERNAL/DNET.SET", set);
        sound_reset();
        clock_test_advance_ms(SOUND_BURST_GAP_MS);
        const size_t before = kst_messages().size();
        send_until(c.line + "\r\n", [&] { return kst_messages().size() == before + 1; });
        EXPECT_EQ(c.played, sound_recorded()) << c.line;
    }
    sound_reset();
}

TEST_F(KstRun, F4WritesASkedWithTheTimeNowTheEntryBandCallAndLocator)
{
    login();
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUE|2|2|\r\n",
               [] { return kst_user_view().size() == 2; });
    // Without a sked file nothing is written.
    window_with([] { headless_key(key_fn(4, 0)); });
    EXPECT_NE(std::string::npos, g_shown.find("No sked file name !")) << screen();
    EXPECT_EQ(0, sked_count());

    std::strcpy(my.sked_file, "SKEDS");
    entry().band = static_cast<int16_t>(band_of_fq(1, 432));
    window_with([] {
        headless_key(KEY_DOWN);  // OZ1ABC, the farther one
        headless_key(key_fn(4, 0));
    });
    ASSERT_EQ(1, sked_count());
    EXPECT_EQ("1200;OZ1ABC        ;       432;JO65FR              ", sked_text(*sked_at(0)));
    EXPECT_EQ("1200;0;OZ1ABC        ;       432;JO65FR              ;\r\n", file_text("INFO/SKEDFILE/SKEDS.TXT"));
    EXPECT_NE(std::string::npos, g_shown.find("Sked OZ1ABC 432 written")) << screen();
}

// F6 selects the messages: Up goes to older ones; Tab, F4 and Ins take the
// selected message's sender, its locator from the user list.
TEST_F(KstRun, KeysOnASelectedMessageTakeItsSender)
{
    login();
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUE|2|2|\r\n"
               "CH|2|1714824000|OZ1ABC|Hans|0|first|0|\r\n"
               "CH|2|1714824060|SM6XYZ|Per|0|second|0|\r\n"
               "CH|2|1714824120|G4ABC|John|0|third|0|\r\n",
               [] { return kst_messages().size() == 3; });
    // The newest is selected first; one up is SM6XYZ's message.
    window_keys([] {
        headless_key(key_fn(6, 0));
        headless_key(KEY_UP);
        headless_key(KEY_TAB);
        headless_type("hi");
        headless_key(KEY_ENTER);
    });
    EXPECT_EQ("MSG|2|0|/CQ SM6XYZ hi|0|", next_line());
    // Home: the oldest, OZ1ABC's; the sked has its locator from the user list.
    std::strcpy(my.sked_file, "SKEDS");
    window_keys([] {
        headless_key(key_fn(6, 0));
        headless_key(KEY_HOME);
        headless_key(key_fn(4, 0));
    });
    ASSERT_EQ(1, sked_count());
    EXPECT_EQ("OZ1ABC", trim_text(sked_at(0)->call));
    EXPECT_EQ("JO65FR", trim_text(sked_at(0)->info));
    // The newest message's sender is not in the user list: the call alone.
    headless_key(key_fn(6, 0));
    headless_key(KEY_INS);
    EXPECT_EQ(1, kst_window());
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ("G4ABC", trim_text(std::string(entry().call, 14)));
    EXPECT_EQ("", trim_text(std::string(entry().loc, 6)));
    // F6 twice: back on the users; Ins takes the nearest user with its locator.
    headless_key(key_fn(6, 0));
    headless_key(key_fn(6, 0));
    headless_key(KEY_HOME);
    headless_key(KEY_INS);
    EXPECT_EQ(1, kst_window());
    EXPECT_EQ("SM6XYZ", trim_text(std::string(entry().call, 14)));
    EXPECT_EQ("JO57XQ", std::string(entry().loc, 6));
}

// The selected message is shown selected, and stays selected while newer
// messages arrive.
TEST_F(KstRun, SelectedMessageStandsOutAndStaysWhileNewOnesArrive)
{
    login();
    send_until("CH|2|1714824000|OZ1ABC|Hans|0|first|0|\r\nCH|2|1714824060|SM6XYZ|Per|0|second|0|\r\n",
               [] { return kst_messages().size() == 2; });
    static uint8_t first_attr = 0;
    static int polls = 0;
    first_attr = 0;
    polls = 0;
    headless_set_clock_hook([](int) {
        // Between the keys a new message comes in.
        if (++polls == 2)
            kst_take_line("CH|2|1714824120|G4ABC|John|0|third|0|");
        kit_flush();
        for (int r = 0; r < 25; ++r)
            if (headless_line(r).find("OZ1ABC Hans: first") != std::string::npos)
                first_attr = headless_attr(r, 2);
    });
    headless_wait(10);
    headless_key(key_fn(6, 0));
    headless_wait(10);
    headless_key(KEY_UP);
    headless_wait(10);
    headless_key(KEY_TAB);
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_window());
    headless_set_clock_hook(nullptr);
    EXPECT_EQ(0x1F, first_attr);
    EXPECT_EQ(0u, kst_messages().back().text.rfind("third", 0));
    // Tab started a message to the first one's sender, not to the newer.
    window_keys([] { headless_type("x"); headless_key(KEY_ENTER); });
    EXPECT_EQ("MSG|2|0|/CQ OZ1ABC x|0|", next_line());
}

// The users with a locator are listed by the lookup's search while a call
// is typed, taken by their letter, and never enter the call lookup table.
TEST_F(KstRun, UsersWithALocatorAreOfferedToTheCallLookup)
{
    login();
    ASSERT_EQ(1, lookup_window(1));
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|OZ1ABD|Jens||0|\r\nUE|2|2|\r\n",
               [] { return lookup_seen().size() == 1; });
    int16_t km = 0, qte = 0, back = 0;
    get_qrb("JO99AA", "JO65FR", &km, &qte, &back);
    entry_keys("oz1ab");
    do_lookup(1);
    kit_flush();
    char row[64];
    std::snprintf(row, sizeof row, "A OZ1ABC     JO65FR : %5d km, ->%3d, <-%3d", km, qte, back);
    EXPECT_NE(std::string::npos, screen().find(row)) << screen();
    EXPECT_EQ(std::string::npos, screen().find("OZ1ABD")) << screen();  // no locator: not offered
    EXPECT_EQ(0, lookup_entries());
    // Shift+A takes it.
    ASSERT_EQ(1, cl_get_call_loc('A'));
    EXPECT_EQ("OZ1ABC", trim_text(std::string(entry().call, 14)));
    EXPECT_EQ("JO65FR", std::string(entry().loc, 6));
    EXPECT_EQ(0, lookup_entries());
    // A user who left is no longer offered, and no longer taken.
    send_until("UR6|2|OZ1ABC|\r\n", [] { return lookup_seen().empty(); });
    EXPECT_EQ(0, cl_get_call_loc('A'));
    // The link stopped: the list is gone.
    send_until("UA5|2|SM6XYZ|Per|JO57XQ|0|\r\n", [] { return lookup_seen().size() == 1; });
    kst_init(0);
    EXPECT_TRUE(lookup_seen().empty());
}

// ANGLE= and KM= hold the limits of the filters; a damaged one gives its
// default.
TEST(KstSettings, FilterLimitsAreReadWithDefaultsForDamagedValues)
{
    TempWorkDir dir;
    struct Case {
        std::string lines;
        int angle, km;
    };
    const Case cases[] = {
        {"ANGLE=45\r\nKM=300\r\n", 45, 300},
        {"", 30, 1000},
        {"ANGLE=0\r\nKM=0\r\n", 30, 1000},
        {"ANGLE=181\r\nKM=20001\r\n", 30, 1000},
        {"ANGLE=180\r\nKM=20000\r\n", 180, 20000},
        {"ANGLE=-5\r\nKM=1e3\r\n", 30, 1000},
        {"ANGLE=\r\nKM=99999999\r\n", 30, 1000},
        {"ANGLE=1\r\nKM=1\r\n", 1, 1},
    };
    for (const Case &c : cases) {
        TempWorkDir::put("INTERNAL/KST.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=23001\r\nCALL=\r\nROOM=2\r\nPASSWORD=x\r\n" + c.lines);
        KstSetup s;
        ASSERT_EQ(1, kst_setup_read(&s)) << c.lines;
        EXPECT_EQ(c.angle, s.angle) << c.lines;
        EXPECT_EQ(c.km, s.km) << c.lines;
        EXPECT_STREQ("x", s.password) << c.lines;
    }
    KstSetup s;
    s.angle = 60;
    s.km = 750;
    ASSERT_EQ(1, kst_setup_write(&s));
    KstSetup back;
    ASSERT_EQ(1, kst_setup_read(&back));
    EXPECT_EQ(60, back.angle);
    EXPECT_EQ(750, back.km);
    s.km = 0;
    EXPECT_EQ(0, kst_setup_write(&s));
}

// The two lines of the menu set the limits; the range filter follows.
TEST_F(KstRun, MenuSetsTheFilterLimitsAndTheRangeFilterUsesThem)
{
    login();
    send_until("UA0|2|OZ1ABC|Hans|JO65FR|0|\r\nUA0|2|SM6XYZ|Per|JO57XQ|0|\r\nUE|2|2|\r\n",
               [] { return kst_user_view().size() == 2; });
    const int near = user("SM6XYZ")->km, far = user("OZ1ABC")->km;
    ASSERT_LT(near, far);
    kst_set_view(0, 3);
    EXPECT_EQ(far <= 1000 ? 2u : 1u, kst_user_view().size());
    const std::string limit = std::to_string((near + far) / 2);
    g_shown.clear();
    headless_set_clock_hook(remember_screen);
    headless_wait(10);
    headless_type("r");
    headless_wait(10);
    headless_type(limit);
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_type("a");
    headless_wait(10);
    headless_type("45");
    headless_key(KEY_ENTER);
    headless_wait(10);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, kst_setup_edit());
    headless_set_clock_hook(nullptr);
    EXPECT_EQ(0, headless_keys_left());
    const std::string set = file_text("INTERNAL/KST.SET");
    EXPECT_NE(std::string::npos, set.find("\r\nANGLE=45\r\nKM=" + limit + "\r\n")) << set;
    // The limits alone keep the link up.
    EXPECT_EQ(KST_UP, kst_state());
    EXPECT_EQ("SM6XYZ " + std::to_string(near) + ";", users());
}

} // namespace
