// The real dorven program in a real terminal: a detached tmux session of
// 80 x 25 runs the built binary on a fresh working directory prepared as the
// start command prepares it, and the test drives it by keys alone, reading
// the screen back and checking the files the program wrote.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "geo/locator.h"
#include "platform/udpsock.h"
#include "tests/net/wsjtx_packets.h"
#include "tests/support/hamlib_daemon.h"
#include "tests/support/tcp_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/udp_listener.h"

namespace fs = std::filesystem;

namespace {

class DorvenTmux : public ::testing::Test {
protected:
    std::unique_ptr<TmuxSession> session;
    fs::path workdir;

    void SetUp() override
    {
        if (!tmux_installed())
            GTEST_SKIP() << "tmux is not installed";
        session = std::make_unique<TmuxSession>("dorven-e2e");
        workdir = dir.path() / "dorven";
        const std::string prep = std::string("bash -c '. \"") + DORVEN_SOURCE_DIR +
                                 "/scripts/common.sh\" && prepare_workdir \"" + workdir.string() + "\"'";
        ASSERT_EQ(0, std::system(prep.c_str()));
        // Drive A: of the export and import tools stays inside the test.
        fs::create_directories(dir.path() / "floppy");
    }
    std::string tmux(const std::string &args) { return session->tmux(args); }
    void run(const std::string &cmd) { run_command(cmd); }

    // Starts dorven in the working directory; the pane stays after it ends
    // and shows its exit code as "EXIT=n".
    void start_dorven()
    {
        const std::string cmd = "cd '" + workdir.string() + "' && env TERM=tmux-256color LANG=C.UTF-8 DORVEN_A='" +
                                (dir.path() / "floppy").string() + "' '" + DORVEN_BINARY +
                                "'; echo EXIT=\\$?; sleep 120";
        if (!started) {
            run(tmux("-u new-session -d -x 80 -y 25 \"" + cmd + "\""));
            started = true;
        } else {
            run(tmux("respawn-pane -k \"" + cmd + "\""));
        }
    }
    std::string screen() { return session->screen(); }
    bool wait_for(const std::string &text) { return session->wait_for(text); }
    void keys(const std::string &k) { session->keys(k); }
    // A hot letter that opens a line's input dialog, the text typed there and
    // Enter; waits until the text shows in the dialog's line.
    void type_line(const std::string &hot, const std::string &text)
    {
        keys(hot);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys("-l " + text);
        std::string shown = text;
        if (shown.size() > 1 && shown.front() == '\'')
            shown = shown.substr(1, shown.size() - 2);
        step("Enter", shown);
    }
    // Keys that close something: waits until its text has gone (so that an
    // Esc is never read together with the next key as an Alt key).
    void leave(const std::string &k, const std::string &gone)
    {
        keys(k);
        ASSERT_TRUE(wait_gone(gone)) << "after keys [" << k << "] still \"" << gone << "\" on\n" << screen();
    }
    // Waits (about five seconds at most) until the text has left the screen.
    bool wait_gone(const std::string &text)
    {
        for (int i = 0; i < 250 && screen().find(text) != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return screen().find(text) == std::string::npos;
    }
    void step(const std::string &k, const std::string &want)
    {
        keys(k);
        ASSERT_TRUE(wait_for(want)) << "after keys [" << k << "] no \"" << want << "\" on\n" << screen();
    }

    // The one contest directory of the station SM5XYZ.
    fs::path contest_dir()
    {
        for (auto &e : fs::directory_iterator(workdir / "SM5XYZ.LOG"))
            if (e.is_directory() && e.path().extension() == ".LOG")
                return e.path();
        return {};
    }
    static std::string read(const fs::path &p) { return TempWorkDir::get(p.string()); }
    // One row of the screen (from 0).
    std::string screen_row(int row)
    {
        std::string s = screen();
        for (int r = 0; r < row && s.find('\n') != std::string::npos; ++r)
            s.erase(0, s.find('\n') + 1);
        return s.substr(0, s.find('\n'));
    }
    // Waits (about five seconds at most) until the row shows the text.
    bool wait_row(int row, const std::string &text)
    {
        for (int i = 0; i < 250; ++i) {
            if (screen_row(row).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The log time of the clock window (bottom left, "HH:MM:SS") as
    // HHMMSS; empty when it is not on the screen.
    std::string log_clock()
    {
        const std::string s = screen_row(23);
        std::smatch m;
        if (!std::regex_search(s, m, std::regex("([0-9]{2}):([0-9]{2}):([0-9]{2})")))
            return {};
        return m.str(1) + m.str(2) + m.str(3);
    }
    // The clock's UTC date or time in a strftime format.
    static std::string utc_text(const char *format)
    {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        char text[32];
        std::strftime(text, sizeof text, format, &tm);
        return text;
    }
    // The first whole line the test server receives that begins with head
    // (its line end cut off), waiting at most five seconds; the lines before
    // it (presence calls of the network) are passed over.
    static std::string received_line(tcp_test::TestServer &server, const std::string &head)
    {
        std::string got;
        for (int i = 0; i < 250; ++i) {
            const tcp_test::Bytes b = server.take();
            got.append(b.begin(), b.end());
            for (std::size_t at = 0; at < got.size();) {
                const std::size_t end = got.find("\r\n", at);
                if (end == std::string::npos)
                    break;
                if (got.compare(at, head.size(), head) == 0)
                    return got.substr(at, end - at);
                at = end + 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "no line " + head + " in: " + got;
    }
    // The QSO lines of a log file (lines that begin with a digit).
    static int qso_lines(const fs::path &p)
    {
        const std::string text = read(p);
        int n = 0;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            if (text[at] >= '0' && text[at] <= '9')
                ++n;
            if (text.find('\n', at) == std::string::npos)
                break;
        }
        return n;
    }

    TempWorkDir dir;
    bool started = false;
};

} // namespace

// A new operator's first evening: the easy setup on a fresh working
// directory, a new contest from a shipped template into the contest run with
// its menu bar, the call file and search as you type chosen, five QSOs logged
// by keys, every run-time menu opened, the exit dialog with its EDI log; a
// second start reopens the same contest as the last one, finds a station of
// the first evening in the lookup window while its call is typed, logs a
// sixth QSO and a duplicate and is killed; the third start finds every QSO,
// opens the terminal on a DX cluster with the station network reached over
// TCP (a spot, a chat line of the group, a broadcast chat sent), makes a
// sked file with a sked whose alarm comes at once, follows a rig (Hamlib's
// rig daemon) to another band and back and turns the antenna rotator;
// afterwards the export program writes the contest's files again.
TEST_F(DorvenTmux, FirstContestLoggedKilledAndReopened)
{
    start_dorven();
    ASSERT_TRUE(wait_for("Help to do simple configuration ?")) << screen();
    EXPECT_NE(std::string::npos, screen().find("No template file for station setup !"));
    step("y", "Select line by ENTER key.");
    step("Enter", " Station setup ");

    // Call and locator, each on its line, then Esc leaves the dialog.
    type_line("c", "SM5XYZ");
    type_line("l", "JO89AB");
    step("Escape", " My address setup ");
    type_line("n", "'Test Operator'");
    step("Escape", " Open contest ");
    EXPECT_TRUE(fs::exists(workdir / "CONFIG/SM5XYZ.STN"));
    EXPECT_TRUE(fs::exists(workdir / "CONFIG/SM5XYZ.ADR"));
    EXPECT_TRUE(fs::exists(workdir / "INFO/CALLFILE/SM5XYZ.TXT"));
    EXPECT_NE(std::string::npos, screen().find("No previous contest log !"));

    // A new contest from the 1 point/km template, online, the clock as it is.
    step("a", " Select contest ");
    ASSERT_NE(std::string::npos, screen().find("KM144")) << screen();
    step("b", " Type of logging ? ");
    step("n", " Computer time is ");
    step("Enter", "Good Luck !");
    std::string run_bar = screen().substr(0, screen().find('\n'));
    for (const char *entry : {"Dorven", "Qso", "Find", "Loc", "Information", "P-radio", "Help"})
        EXPECT_NE(std::string::npos, run_bar.find(entry)) << run_bar;

    // The station's call file (made by the easy setup) and search as you type
    // on all bands, chosen by keys.
    step("M-i", "Use call file...");
    step("c", " Call file ");
    step("Enter", "Read data from file");
    step("M-f", "Auto Find....");
    step("Enter", "All  band");
    step("b", "Auto Find.................... All  band");
    step("Escape", "Find-All");

    // Five QSOs by keys: call, Space, reports, number and locator, Enter.
    const char *const qsos[] = {"sm5abc 599 599 001 jo89xx", "oh2aa 59 57 002 kp20le", "dl1xyz 599 579 003 jo62qm",
                                "la9zz 599 599 004 jp50aa", "sm7aaa 59 59 005 jo65ab"};
    for (int i = 0; i < 5; ++i) {
        keys(std::string("-l '") + qsos[i] + "'");
        step("Enter", "Saved QSO #" + std::to_string(i + 1));
    }
    for (const char *call : {"SM5ABC", "OH2AA", "DL1XYZ", "LA9ZZ", "SM7AAA"})
        EXPECT_NE(std::string::npos, screen().find(call)) << call << "\n" << screen();
    const fs::path log = contest_dir() / "DORVEN.LOG";
    EXPECT_EQ(5, qso_lines(log));
    EXPECT_NE(std::string::npos, read(log).find(";OH2AA         ;59 ;0002;57 ; 002;"));

    // Every drop-down of the bar, each left with Esc.
    const struct {
        const char *key;
        const char *item;
    } menus[] = {
        {"M-d", "Time setup"},        {"M-q", "Band......."},   {"M-o", "Show Locators."},
        {"M-i", "Use call file..."}, {"M-p", "Terminal Setup"}, {"M-h", "Help overview"},
    };
    for (const auto &m : menus) {
        step(m.key, m.item);
        keys("Escape");
        for (int i = 0; i < 250 && screen().find(m.item) != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(std::string::npos, screen().find(m.item)) << m.key << " stayed open:\n" << screen();
    }

    // The exit dialog: Exit DORVEN writes the whole log and ends.
    step("M-d", "Exit");
    step("x", " Exit/update contest log ");
    step("x", "EXIT=0");
    EXPECT_EQ(5, qso_lines(log));

    // One contest directory with its configuration, the EDI log of its band
    // and the year files of the station.
    int dirs = 0;
    for (auto &e : fs::directory_iterator(workdir / "SM5XYZ.LOG"))
        dirs += e.is_directory() && e.path().extension() == ".LOG";
    EXPECT_EQ(1, dirs);
    const fs::path cdir = contest_dir();
    EXPECT_TRUE(fs::exists(cdir / "DORVEN.CFG"));
    EXPECT_TRUE(fs::exists(cdir / "DORVEN.USE"));
    std::string edi;
    for (auto &e : fs::directory_iterator(cdir))
        if (e.path().extension() == ".EDI")
            edi = read(e.path());
    EXPECT_EQ(0u, edi.find("[REG1TEST;1]\r\n")) << edi;
    EXPECT_NE(std::string::npos, edi.find("PCall=SM5XYZ\r\n")) << edi;
    EXPECT_NE(std::string::npos, edi.find("[QSORecords;5]\r\n")) << edi;
    EXPECT_NE(std::string::npos, edi.find(";OH2AA;")) << edi;
    EXPECT_EQ(5, qso_lines(workdir / ("SM5XYZ.LOG/LOG_" + cdir.filename().string().substr(0, 4) + ".TXT")));
    EXPECT_TRUE(fs::exists(workdir / "INTERNAL/DORVEN.USE"));

    // Started again, the last contest is offered first and opens with Enter,
    // with its QSOs; the next QSO is number 6.
    start_dorven();
    ASSERT_TRUE(wait_for(" Open contest ")) << screen();
    EXPECT_NE(std::string::npos, screen().find("KM144")) << screen();  // the last-contest view
    step("Enter", "Good Luck !");
    EXPECT_NE(std::string::npos, screen().find("SM7AAA")) << screen();
    // The stations of the first evening are in the call file now: typing
    // "la" shows LA9ZZ with its locator and distance, and Alt+1 takes it.
    keys("-l la");
    ASSERT_TRUE(wait_for("A LA9ZZ      JP50AA :")) << screen();
    step("M-1", "LA9ZZ          ");
    EXPECT_NE(std::string::npos, screen().find("JP50AA 144M")) << screen();
    // A QSO half typed after the take, then corrected the way operators do
    // it: F2 three times (to the call, the call cleared, the whole line
    // cleared) and the QSO typed again from the start.
    keys("-l ' 599 5'");
    ASSERT_TRUE(wait_for("LA9ZZ          599 006 5")) << screen();
    keys("F2");
    keys("F2");
    keys("F2");
    ASSERT_TRUE(wait_gone("LA9ZZ          599 006")) << screen();
    keys("-l 'g4abc 599 599 006 io91aa'");
    step("Enter", "Saved QSO #6");
    EXPECT_NE(std::string::npos, read(log).find(";G4ABC         ;599;0006;599; 006;      ;IO91AA;")) << read(log);
    // The same station again is a duplicate: saved, marked and worth nothing.
    keys("-l 'g4abc 599 599 007 io91aa'");
    step("Enter", "G4ABC          599 007 599 007        IO91AA 144M CW   TR  D       0   0");

    // The distance calculator of the Loc menu starts from the own locator.
    step("M-o", "Distance/direction");
    step("d", "Loc1.. JO89AB");
    keys("Escape");
    for (int i = 0; i < 250 && screen().find("Loc1.. JO89AB") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::string::npos, screen().find("Loc1.. JO89AB")) << screen();

    // Killed between two saves: nothing saved is lost.
    std::string pane = run_command(tmux("display -p '#{pane_pid}'"));
    pane = pane.substr(0, pane.find('\n'));
    ASSERT_EQ(0, std::system(("pkill -9 -x -P " + pane + " dorven").c_str()));
    for (int i = 0; i < 500 && std::system(("pgrep -x -P " + pane + " dorven >/dev/null").c_str()) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(7, qso_lines(log));
    EXPECT_NE(std::string::npos, read(log).find(";G4ABC         ;599;0007;599; 007;")) << read(log);
    start_dorven();
    ASSERT_TRUE(wait_for(" Open contest ")) << screen();
    step("Enter", "Good Luck !");
    EXPECT_NE(std::string::npos, screen().find("G4ABC")) << screen();
    EXPECT_NE(std::string::npos, screen().find("SM7AAA")) << screen();

    // The terminal on a DX cluster reached over TCP (a server of the test's
    // own): set up by keys, opened with Ctrl+T, its lines seen, a line typed
    // back, and a spot in the " DX info " window.
    tcp_test::TestServer cluster;
    ASSERT_TRUE(cluster.listen_on());
    const std::string port = std::to_string(cluster.port());
    step("M-p", "Terminal Setup");
    step("s", " Terminal setup ");
    step("t", "E: DX-Cluster/D-Net");
    step("e", "Terminal for......... DX-Cluster/D-Net");
    step("s", " Communication setup ");
    step("p", "F: TCP");
    step("f", "Port....... TCP");
    leave("Escape", " Communication setup ");
    step("c", " TCP connection ");
    step("p", "7300");
    keys("-l " + port);
    step("Enter", "Port.. " + port);
    leave("Escape", " TCP connection ");
    leave("Escape", " Terminal setup ");
    ASSERT_TRUE(cluster.accept_client()) << screen();
    cluster.send_bytes({255, 253, 1});  // telnet: DO echo, refused
    cluster.send_bytes(tcp_test::bytes_of("Welcome to the test cluster\r\nlogin: "));
    step("C-t", "Terminal window [ESC exit]");
    ASSERT_TRUE(wait_for("Welcome to the test cluster")) << screen();
    keys("-l sm5xyz");
    keys("Enter");
    // First the telnet refusal, then the typed line (a presence call of the
    // network may come in between).
    const tcp_test::Bytes first = cluster.receive(3);
    ASSERT_LE(3u, first.size());
    EXPECT_EQ(tcp_test::Bytes({255, 252, 1}), tcp_test::Bytes(first.begin(), first.begin() + 3));
    std::string typed(first.begin() + 3, first.end());
    const auto has_typed_line = [&typed] {
        return typed.rfind("sm5xyz\r\n", 0) == 0 || typed.find("\r\nsm5xyz\r\n") != std::string::npos;
    };
    for (int i = 0; i < 250 && !has_typed_line(); ++i) {
        const tcp_test::Bytes more = cluster.take();
        typed.append(more.begin(), more.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(has_typed_line()) << typed;
    const std::string spot = "DX de OH2AA:     144300.0  SM7AAA       JO65 tnx                     2300Z";
    cluster.send_bytes(tcp_test::bytes_of("Hello SM5XYZ\r\n" + spot + "\r\n"));
    ASSERT_TRUE(wait_for(" DX info ")) << screen();
    EXPECT_NE(std::string::npos, screen().find("Hello SM5XYZ")) << screen();
    EXPECT_NE(std::string::npos, screen().find("144300.0")) << screen();
    leave("Escape", "Terminal window [ESC exit]");
    EXPECT_NE(std::string::npos, read(contest_dir() / "DX_CLUST.TXT").find(spot));

    // The station network on the same link: a chat line of another station
    // of the group shows in the " DNet msg " window and is kept in DNET.TXT;
    // a broadcast chat typed in the chat dialog goes out as a D*MSG line.
    const std::string group_msg = "D*MSG;SM6ABC;" + utc_text("%Y%m%d") + ";" + utc_text("%H%M") +
                                  ";hello from the group;";
    cluster.send_bytes(tcp_test::bytes_of(group_msg + "\r\n"));
    ASSERT_TRUE(wait_for(" DNet msg ")) << screen();
    ASSERT_TRUE(wait_for("hello from the group")) << screen();
    EXPECT_NE(std::string::npos, screen().find("SM6ABC")) << screen();
    EXPECT_NE(std::string::npos, read(contest_dir() / "DNET.TXT").find(group_msg));
    step("M-p", "Dorven net function");
    step("l", "Chat broadcast");
    step("b", "Broadcast Chat");
    EXPECT_NE(std::string::npos, screen().find("hello from the group")) << screen();  // the history
    keys("-l 'good luck all'");
    ASSERT_TRUE(wait_for("good luck all")) << screen();
    keys("Enter");
    const std::string chat = received_line(cluster, "D*MSG;SM5XYZ;");
    EXPECT_TRUE(std::regex_match(chat, std::regex("D\\*MSG;SM5XYZ;[0-9]{8};[0-9]{4};good luck all;"))) << chat;
    // Sent, it leaves the input line and shows in the history only when the
    // link echoes it.
    ASSERT_TRUE(wait_gone("good luck all")) << screen();
    cluster.send_bytes(tcp_test::bytes_of(chat + "\r\n"));
    ASSERT_TRUE(wait_for(" SM5XYZ  : good luck all")) << screen();
    leave("Escape", "Broadcast Chat");

    // A new sked file made in the sked setup, a sked for this minute of the
    // log time on 144 MHz typed in the sked editor: its alarm pops up the
    // " Sked info " window with the sked and puts up the "Sked !" notice,
    // and the sked is in the file.
    step("M-i", "Sked setup");
    step("u", " Sked setup ");
    // The station's sked file made by the easy setup is offered; Ins makes
    // a new one (a copy of it).
    step("f", " Key memory file ");
    ASSERT_NE(std::string::npos, screen().find("SM5XYZ")) << screen();
    keys("IC");
    ASSERT_TRUE(wait_for(" Key memory file ")) << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("-l contest");
    step("Enter", "Sked file..... CONTEST");
    leave("Escape", " Sked setup ");
    step("M-i", "Sked edit");
    step("e", "Time [HHMM/MM]");
    type_line("c", "OK1ABC");
    type_line("f", "144.390");
    // The alarm is checked once a minute as soon as the sked is in the
    // table: the minute of the log time is taken from the clock window where
    // it does not end before that.
    std::string clock = log_clock();
    ASSERT_EQ(6u, clock.size()) << screen();
    for (int i = 0; i < 300 && clock.substr(4) >= "55"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        clock = log_clock();
    }
    ASSERT_LT(clock.substr(4), "55") << screen();
    const std::string hhmm = clock.substr(0, 4);
    keys("t");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("-l " + hhmm);
    step("Enter", "Time [HHMM/MM].. " + std::to_string(std::atoi(hhmm.c_str())) + " ");
    // Esc puts the sked into the table; the editor's list shows it and the
    // alarm pops up over the list at once.
    step("Escape", "Sked [call/fq]");
    EXPECT_NE(std::string::npos, screen().find("A: " + hhmm + "z OK1ABC ")) << screen();
    ASSERT_TRUE(wait_for(" Sked info ")) << screen();
    EXPECT_NE(std::string::npos, screen().find(hhmm + "z OK1ABC           144.390")) << screen();
    EXPECT_NE(std::string::npos, screen().find("Sked !")) << screen();
    // A key in the list takes the pop-up away; the notice stays.
    leave("Escape", "Sked [call/fq]");
    EXPECT_EQ(std::string::npos, screen().find(" Sked info ")) << screen();
    EXPECT_NE(std::string::npos, screen().find("Sked !")) << screen();
    char sked_line[64];
    std::snprintf(sked_line, sizeof sked_line, "%4d;0;OK1ABC        ;   144.390;;\r\n", std::atoi(hhmm.c_str()));
    EXPECT_EQ(sked_line, read(workdir / "INFO/SKEDFILE/CONTEST.TXT"));

    // Rig control (the rig daemon with its dummy rig on a port of its own):
    // switched on by keys with that port, the entry line's band follows the
    // rig set to 432.1 MHz from elsewhere and back to 144.3 MHz; switched
    // off again.
    int logged = 7;  // in the log by now; a QSO more with the rig
    if (hamlib_test::installed("rigctld")) {
        hamlib_test::Daemon rig("rigctld", "f");
        ASSERT_TRUE(rig.start(tcp_test::free_port()));
        const std::string port = std::to_string(rig.port);
        const int entry_row = 21;  // the entry line of the log window
        ASSERT_TRUE(wait_row(entry_row, " 008 ")) << screen();
        step("M-p", "Rig control");
        step("r", " Rig control ");
        step("r", "Rig control.. YES");
        step("p", "4532");
        keys("-l " + port);
        step("Enter", "Port......... " + port);
        leave("Escape", " Rig control ");
        ASSERT_EQ("RPRT 0", hamlib_test::ask(rig.port, "F 432100000"));
        ASSERT_TRUE(wait_row(entry_row, " 432M ")) << screen();
        ASSERT_EQ("RPRT 0", hamlib_test::ask(rig.port, "F 144300000"));
        ASSERT_TRUE(wait_row(entry_row, " 144M ")) << screen();
        // A transverter: the offset of 144M set by keys, the rig on its IF
        // of 28.3 MHz; the QSO saved then is logged on 144.3 MHz.
        step("M-p", "Rig control");
        step("r", " Rig control ");
        step("o", " Offset MHz ");
        keys("Down");
        keys("Enter");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys("-l 116");
        step("Enter", "116");
        leave("Escape", " Offset MHz ");
        leave("Escape", " Rig control ");
        EXPECT_NE(std::string::npos, read(workdir / "INTERNAL/RIGCTL.SET").find("OFFSET_144M=116\r\n"));
        ASSERT_EQ("RPRT 0", hamlib_test::ask(rig.port, "F 28300000"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the rig is read once a second
        keys("-l 'pa9xyz 59 59 008 jo22aa'");
        step("Enter", "Saved QSO #8");
        ++logged;
        EXPECT_NE(std::string::npos, read(log).find(";PA9XYZ        ;59 ;0008;59 ; 008;      ;JO22AA;")) << read(log);
        EXPECT_NE(std::string::npos, read(log).find(";144.300000;")) << read(log);
        step("M-p", "Rig control");
        step("r", " Rig control ");
        step("r", "Rig control.. NO");
        leave("Escape", " Rig control ");
    }

    // The antenna rotator (the rotator daemon with its dummy rotator on a
    // port of its own): switched on by keys with that port, a station typed
    // into the entry line, Alt+A turns the antenna and the heading on the
    // status line changes.
    if (hamlib_test::installed("rotctld")) {
        hamlib_test::Daemon rotor("rotctld", "p");
        ASSERT_TRUE(rotor.start(tcp_test::free_port()));
        const std::string rport = std::to_string(rotor.port);
        step("M-p", "Rotator");
        step("o", " Rotator ");
        step("r", "Rotator....... YES");
        step("p", "4533");
        keys("-l " + rport);
        step("Enter", "Port.......... " + rport);
        leave("Escape", " Rotator ");
        ASSERT_TRUE(wait_for("ANT   0")) << screen();
        keys("-l 'ok1xyz 59 59 007 jn79aa'");
        step("M-a", "Turning antenna to 1");
        int heading = 0;
        for (int i = 0; i < 250 && heading == 0; ++i) {
            const std::string s = screen();
            const std::size_t at = s.rfind("ANT ");
            if (at != std::string::npos)
                heading = std::atoi(s.c_str() + at + 4);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GT(heading, 0) << screen();
        rotor.stop();
        ASSERT_TRUE(wait_for(" NO ROTOR ")) << screen();
    }
    // UDP broadcast: switched on by keys with a UDP socket of the test's own
    // as the destination; a QSO logged by keys arrives as its <contactinfo>.
    {
        UdpListener udp;
        ASSERT_NE(0, udp.port);
        const std::string dest = "127.0.0.1:" + std::to_string(udp.port);
        step("M-p", "UDP broadcast");
        step("u", " UDP broadcast ");
        step("u", "UDP broadcast.. YES");
        step("d", "127.0.0.1:12060");
        keys("-l " + dest);
        step("Enter", "Destinations... " + dest);
        leave("Escape", " UDP broadcast ");
        EXPECT_EQ("ON=1\r\nDEST=" + dest + "\r\n", read(workdir / "INTERNAL/UDPBCAST.SET"));
        keys("F2");  // whatever the entry line holds is cleared first
        keys("F2");
        keys("F2");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys("-l 'dk3xy 599 599 009 jo62aa'");
        step("Enter", "Saved QSO #" + std::to_string(logged + 1));
        ++logged;
        std::string info;
        for (int i = 0; i < 5 && info.find("<contactinfo>") == std::string::npos; ++i)
            info = udp.next(5000).value_or("");
        EXPECT_NE(std::string::npos, info.find("<call>DK3XY</call>")) << info;
        EXPECT_NE(std::string::npos, info.find("<gridsquare>JO62AA</gridsquare>")) << info;
        EXPECT_NE(std::string::npos, info.find("<mycall>SM5XYZ</mycall>")) << info;
        EXPECT_NE(std::string::npos, info.find("<band>144</band>")) << info;
        EXPECT_NE(std::string::npos, info.find("<app>Dorven</app>")) << info;
    }
    // The VHF chat: a chat server of the test's own on 127.0.0.1 takes the
    // login and lists one user; the chat is switched on by keys, Ctrl+K shows
    // the user with its distance, F4 writes a sked with it, Ins takes it into
    // the entry line, the QSO is logged and the user is marked worked (D).
    {
        tcp_test::TestServer chat;
        ASSERT_TRUE(chat.listen_on());
        std::atomic<bool> chat_stop{false};
        std::string chat_got;
        std::thread chat_thread([&] {
            std::string got;
            auto send_text = [&](const std::string &t) { ::send(chat.client(), t.data(), t.size(), MSG_NOSIGNAL); };
            auto line_came = [&](const std::string &start) {
                for (int i = 0; i < 1500 && !chat_stop; ++i) {
                    const tcp_test::Bytes b = chat.take();
                    got.append(b.begin(), b.end());
                    const std::size_t at = got.find(start);
                    if (at != std::string::npos && got.find("\r\n", at) != std::string::npos)
                        return true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return false;
            };
            while (!chat_stop && !chat.pending(100)) {
            }
            if (chat_stop || !chat.accept_client())
                return;
            send_text("Welcome to the chat, please login\r\n");
            if (line_came("LOGINC|")) {
                send_text("LOGSTAT|100|2|3.0|k|c|1|9|JO89AB|x|\r\n");
                if (line_came("SDONE|2|"))
                    send_text("UA0|2|DL7ABC|Kurt|JO62QM|0|\r\nUE|2|1|\r\n"
                              "CH|2|1714824000|DL7ABC|Kurt|0|cq 144.300|0|\r\n");
            }
            while (!chat_stop) {
                const tcp_test::Bytes b = chat.take();
                got.append(b.begin(), b.end());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            chat_got = got;
        });
        // The server ends and is joined however the block is left.
        struct Joined {
            std::atomic<bool> &stop;
            std::thread &thread;
            ~Joined()
            {
                stop = true;
                if (thread.joinable())
                    thread.join();
            }
        } joined{chat_stop, chat_thread};
        const std::string cport = std::to_string(chat.port());
        step("M-p", "KST chat");
        step("k", " KST chat ");
        step("s", "KST chat..... YES");
        type_line("h", "127.0.0.1");
        step("p", "23001");
        keys("-l " + cport);
        step("Enter", "Port......... " + cport);
        keys("w");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys("-l e2eSecret9");
        step("Enter", "Chat window");
        EXPECT_EQ(std::string::npos, screen().find("e2eSecret9"));
        leave("Escape", " KST chat ");
        int16_t km = 0, az = 0;
        get_qrb("JO89AB", "JO62QM", &km, &az, nullptr);
        char user_row[48];
        std::snprintf(user_row, sizeof user_row, "DL7ABC     JO62QM %5d %3d", km, az);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        step("C-k", " KST chat ");
        ASSERT_TRUE(wait_for(user_row)) << screen();
        EXPECT_NE(std::string::npos, screen().find("DL7ABC Kurt: cq 144.300")) << screen();
        // F4 on the user writes a sked into the sked file chosen above.
        keys("F4");
        const std::string sked_of_user = ";0;DL7ABC        ;       144;JO62QM              ;\r\n";
        for (int i = 0; i < 250 && read(workdir / "INFO/SKEDFILE/CONTEST.TXT").find(sked_of_user) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(std::string::npos, read(workdir / "INFO/SKEDFILE/CONTEST.TXT").find(sked_of_user))
            << read(workdir / "INFO/SKEDFILE/CONTEST.TXT");
        // Typed on the input line: a message to the user by its call, then
        // one with a time before its colon, corrected, which goes to all.
        keys("-l 'dl7abc: sked 432.2?'");
        keys("Enter");
        keys("-l '12:30 qrx'");
        keys("BSpace");
        keys("-l v");
        keys("Enter");
        leave("IC", " KST chat ");
        ASSERT_TRUE(wait_for("DL7ABC")) << screen();
        keys("F3");  // the reports from the sent one on
        keys("-l '59 59 011'");
        ++logged;
        step("Enter", "Saved QSO #" + std::to_string(logged));
        EXPECT_NE(std::string::npos, read(log).find(";DL7ABC        ;59 ;")) << read(log);
        step("C-k", " KST chat ");
        ASSERT_TRUE(wait_for(std::string(user_row) + " D")) << screen();
        leave("Escape", " KST chat ");
        chat_stop = true;
        chat_thread.join();
        EXPECT_NE(std::string::npos, chat_got.find("|e2eSecret9|2|")) << chat_got;
        EXPECT_NE(std::string::npos, chat_got.find("MSG|2|0|/CQ DL7ABC sked 432.2?|0|\r\n")) << chat_got;
        EXPECT_NE(std::string::npos, chat_got.find("MSG|2|0|12:30 qrv|0|\r\n")) << chat_got;
        EXPECT_NE(std::string::npos, read(workdir / "INTERNAL/KST.SET").find("PASSWORD=e2eSecret9\r\n"));
        step("M-p", "KST chat");
        step("k", " KST chat ");
        step("s", "KST chat..... NO");
        leave("Escape", " KST chat ");
    }
    // Cabrillo log: switched on by keys in the running contest's set-up
    // ("Edit CFG", "Name of the contest") with the sponsor's contest name
    // typed; the contest end writes it beside the EDI log (checked after it).
    step("M-d", "Edit CFG");
    step("e", " Edit current CFG ");
    step("n", " Contest name setup ");
    keys("c");
    bool cabrillo_yes = false;
    for (int i = 0; i < 250 && !cabrillo_yes; ++i) {
        const std::string s = screen();
        const std::size_t at = s.find("Cabrillo log");
        cabrillo_yes = at != std::string::npos && s.substr(at, s.find('\n', at) - at).find("YES") != std::string::npos;
        if (!cabrillo_yes)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(cabrillo_yes) << screen();
    keys("t");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    keys("-l 'arrl vhf sep'");
    step("Enter", "ARRL-VHF-SEP");
    leave("Escape", " Contest name setup ");
    leave("Escape", " Edit current CFG ");


    // WSJT-X link: switched on by keys with a port of the test's own, a QSO
    // Logged datagram sent from the test on 127.0.0.1 is saved (whatever
    // the entry line holds), its line is in DORVEN.LOG; at the end it is in
    // the band's EDI log and its mode in the ADIF.
    {
        UdpSocket *probe = udpsock_open("127.0.0.1", 0);
        ASSERT_NE(nullptr, probe);
        const uint16_t wport = udpsock_port(probe);
        udpsock_close(probe);
        step("M-p", "WSJT-X link");
        step("w", " WSJT-X link ");
        step("w", "WSJT-X link.. YES");
        step("p", "2237");
        keys("-l " + std::to_string(wport));
        step("Enter", "Port......... " + std::to_string(wport));
        leave("Escape", " WSJT-X link ");
        ASSERT_TRUE(wait_for(" NO WSJT ")) << screen();
        LoggedQso q;
        q.call = "OK2WSJ";
        q.grid = "JN89";
        q.hz = 144174000;
        q.exch_rcvd = "570042 JN89AB";
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        q.hh = utc.tm_hour;
        q.mi = utc.tm_min;
        q.ss = utc.tm_sec;
        Pkt p = qso_logged(q);
        // The date of today, not the encoder's sample date.
        Pkt dated;
        dated.head(5).utc(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, q.hh, q.mi, q.ss);
        dated.b += p.b.substr(dated.b.size());
        UdpSocket *wsjtx = udpsock_open("127.0.0.1", 0);
        ASSERT_NE(nullptr, wsjtx);
        UdpPeer to;
        ASSERT_EQ(1, udpsock_peer("127.0.0.1", wport, &to));
        ASSERT_EQ(0, udpsock_send(wsjtx, to, dated.data(), dated.b.size()));
        udpsock_close(wsjtx);
        ++logged;
        ASSERT_TRUE(wait_for("Saved QSO #" + std::to_string(logged) + " from WSJT-X")) << screen();
        EXPECT_NE(std::string::npos, read(log).find(";OK2WSJ        ;-10;")) << read(log);
        // The shipped band file lists "MGM": the QSO is in it.
        EXPECT_NE(std::string::npos, read(log).find(";57 ; 042;      ;JN89AB;144M;MGM;")) << read(log);
        // A Status of the station WSJT-X works, the call field emptied (F2
        // on the call, then on the line): the lookup window lists its
        // call-file entry as if its call were typed.
        keys("F2");
        keys("F2");
        keys("F2");
        Pkt st = status_packet("LA9ZZ", "JP50AA");
        UdpSocket *status_from = udpsock_open("127.0.0.1", 0);
        ASSERT_NE(nullptr, status_from);
        ASSERT_EQ(0, udpsock_send(status_from, to, st.data(), st.b.size()));
        udpsock_close(status_from);
        ASSERT_TRUE(wait_for("A LA9ZZ      JP50AA :")) << screen();
    }
    // The contest ends while the last QSO is open in edit, its line changed
    // (F7 twice) and a new locator typed: the question comes before anything
    // is written, and "Drop the change" keeps the QSO as it was saved.
    step("Up", "EDIT");
    keys("F7");
    keys("F7");
    keys("-l io91bb");
    ASSERT_TRUE(wait_for("IO91BB")) << screen();
    step("M-d", "Exit");
    step("x", " Exit/update contest log ");
    step("x", "Older QSO #" + std::to_string(logged) + " is being edited");
    step("d", "EXIT=0");
    EXPECT_EQ(logged, qso_lines(log));
    EXPECT_EQ(std::string::npos, read(log).find("IO91BB")) << read(log);
    EXPECT_NE(std::string::npos, read(log).find(";G4ABC         ;599;0007;599; 007;      ;IO91AA;")) << read(log);
    // WSJT-X link: the QSO from WSJT-X in the band's EDI log and with its mode in the ADIF.
    {
        std::string edi_end, adi_end;
        for (auto &e : fs::directory_iterator(contest_dir()))
            if (e.path().extension() == ".EDI")
                edi_end = read(e.path());
        for (auto &e : fs::directory_iterator(workdir / "SM5XYZ.LOG" / "ADI-FILE"))
            adi_end += read(e.path());
        EXPECT_NE(std::string::npos, edi_end.find(";OK2WSJ;")) << edi_end;
        const std::size_t rec = adi_end.find("<CALL:6>OK2WSJ");
        ASSERT_NE(std::string::npos, rec) << adi_end;
        EXPECT_NE(std::string::npos, adi_end.find("<MODE:3>FT8", rec)) << adi_end;
    }

    // Cabrillo log: the contest end wrote it with every QSO of the log (the
    // duplicate as X-QSO); dorven-export --cabrillo writes it again the same.
    {
        fs::path cbr;
        for (auto &e : fs::directory_iterator(contest_dir()))
            if (e.path().extension() == ".CBR")
                cbr = e.path();
        ASSERT_FALSE(cbr.empty());
        const std::string text = read(cbr);
        EXPECT_EQ(0u, text.find("START-OF-LOG: 3.0\r\nCALLSIGN: SM5XYZ\r\nCONTEST: ARRL-VHF-SEP\r\n")) << text;
        EXPECT_NE(std::string::npos, text.find("\r\nGRID-LOCATOR: JO89")) << text;
        EXPECT_NE(std::string::npos, text.find("\r\nCREATED-BY: Dorven\r\n")) << text;
        EXPECT_EQ(text.size() - 13, text.rfind("\r\nEND-OF-LOG:\r\n") + 2) << text;
        int qso = 0, x_qso = 0;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) {
            qso += text.compare(at + 2, 10, "QSO:   144") == 0;
            x_qso += text.compare(at + 2, 12, "X-QSO:   144") == 0;
        }
        EXPECT_EQ(logged, qso + x_qso) << text;
        EXPECT_EQ(1, x_qso) << text;
        EXPECT_NE(std::string::npos, text.find(" OH2AA ")) << text;
        fs::remove(cbr);
        const std::string contest = "SM5XYZ.LOG/" + contest_dir().filename().string();
        const fs::path out = dir.path() / "cabrillo.out", err = dir.path() / "cabrillo.err";
        const std::string cmd = "cd '" + workdir.string() + "' && '" + DORVEN_EXPORT_BINARY + "' --cabrillo '" +
                                contest + "' >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(0, WEXITSTATUS(status)) << read(err);
        EXPECT_NE(std::string::npos, read(out).find("wrote " + contest + "/" + cbr.filename().string() + "\n"))
            << read(out);
        EXPECT_EQ(text, read(cbr));
    }

    // A fourth start, without opening the contest: the start menu's
    // stand-alone terminal on the same cluster, a received line downloaded
    // into DOWNLOAD\SPOTS.TXT (Ctrl+PgDn starts and stops it), then Esc
    // leaves the terminal and the program.
    cluster.drop_client();
    start_dorven();
    ASSERT_TRUE(wait_for(" Open contest ")) << screen();
    step("M-d", "Terminal Setup");
    step("i", "Upload [Ctrl-PgUp], Download [Ctrl-PgDn]");
    ASSERT_TRUE(cluster.accept_client()) << screen();
    step("C-NPage", " Download to file ");
    keys("-l SPOTS");
    step("Enter", "Download to: SPOTS.TXT");
    cluster.send_bytes(tcp_test::bytes_of("Stand-alone line one\r\n"));
    ASSERT_TRUE(wait_for("Stand-alone line one")) << screen();
    leave("C-NPage", "Download to: SPOTS.TXT");
    cluster.send_bytes(tcp_test::bytes_of("After the download\r\n"));
    ASSERT_TRUE(wait_for("After the download")) << screen();
    leave("Escape", "Upload [Ctrl-PgUp], Download [Ctrl-PgDn]");
    ASSERT_TRUE(wait_for(" Open contest ")) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for("EXIT=0")) << screen();
    EXPECT_EQ("Stand-alone line one\r\n", read(workdir / "DOWNLOAD" / "SPOTS.TXT"));

    // The export program on the contest directory writes the files of the
    // contest end again, the EDI log among them (taken away first, so that
    // it is seen made again), and only reads the log.
    const std::string log_before = read(log);
    const std::string contest = "SM5XYZ.LOG/" + contest_dir().filename().string();
    std::string edi_name;
    for (auto &e : fs::directory_iterator(contest_dir()))
        if (e.path().extension() == ".EDI")
            edi_name = e.path().filename().string();
    ASSERT_FALSE(edi_name.empty());
    fs::remove(contest_dir() / edi_name);
    const fs::path out = dir.path() / "export.out", err = dir.path() / "export.err";
    const std::string cmd = "cd '" + workdir.string() + "' && '" + DORVEN_EXPORT_BINARY + "' '" + contest + "' >'" +
                            out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status)) << read(err);
    const std::string wrote = read(out);
    EXPECT_NE(std::string::npos, wrote.find("wrote " + contest + "/" + edi_name + "\n")) << wrote;
    EXPECT_NE(std::string::npos, wrote.find(contest + " 144M: " + std::to_string(logged - 1) + " QSOs, ")) << wrote;
    const std::string edi_again = read(contest_dir() / edi_name);
    EXPECT_EQ(0u, edi_again.find("[REG1TEST;1]\r\n")) << edi_again;
    EXPECT_NE(std::string::npos, edi_again.find("[QSORecords;" + std::to_string(logged) + "]\r\n")) << edi_again;
    EXPECT_NE(std::string::npos, edi_again.find(";G4ABC;")) << edi_again;
    EXPECT_EQ(log_before, read(log));
}
