// The station network: messages built and parsed, the receive path, the
// history files, the timers, the windows and the dialogs.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/datetime.h"
#include "log/checks.h"
#include "lookup/callfile.h"
#include "util/text.h"
#include "tests/net/dnet_fixture.h"

namespace {

// ------------------------------------------------------------ parsing

struct ParseCase {
    // Name printed with a failing case.
    const char *what;
    std::string line;
    // Whether dnet_parse_qso must accept the line (1) or refuse it (0).
    bool valid;
};

// The band and mode tables must be loaded first: several cases are refused only because their band
// or mode is not in them.
TEST(DnetParse, QsoMessagesAreCheckedFieldByField)
{
    TempWorkDir dir;
    config_records_reset();
    sample_contest_bands();  // the bands and modes a contest knows
    const std::string good = net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ");
    // 300 characters as a mode field make the whole line too long to take.
    const std::string long_text(300, 'A');
    // Each case changes one field of a good 15-field message. A QSO tag found only inside a chat
    // text, extra trailing fields, or text after the last separator must all be refused. Trailing
    // blanks and a CR LF, however, are taken.
    const std::vector<ParseCase> cases = {
        {"plain", good, true},
        {"inside a cluster announcement", "To ALL de OH2XYZ: " + good, true},
        {"line end and blanks after it", good + "  \r\n", true},
        {"changed contact", net_qso("OH2XYZ", 'U', "SM6AAA", "JO57XQ"), true},
        {"4-character locator", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57"), true},
        {"14-character calls", net_qso("OH2XYZABCDEFGH", 'N', "SM6AAABCDEFGHI", "JO57XQ"), true},
        {"portable call", net_qso("OH2XYZ/P", 'N', "SM6AAA/M", "JO57XQ"), true},
        {"one field missing", "D*QSO;OH2XYZ;N;7;20240504;1200;SM6AAA;JO57XQ;144M;SSB;1;100;3;1;", false},
        {"one field more", good + "9;", false},
        {"the old 16-field form", good + "0;0;", false},
        {"no final separator", good.substr(0, good.size() - 1), false},
        {"text after the last field", good + "junk", false},
        {"sender of 15 characters", net_qso("OH2XYZABCDEFGHI", 'N', "SM6AAA", "JO57XQ"), false},
        {"call of 15 characters", net_qso("OH2XYZ", 'N', "SM6AAABCDEFGHIJ", "JO57XQ"), false},
        {"sender without a digit", net_qso("OHXYZ", 'N', "SM6AAA", "JO57XQ"), false},
        {"call with a blank", net_qso("OH2XYZ", 'N', "SM 6AAA", "JO57XQ"), false},
        {"call with a control byte", net_qso("OH2XYZ", 'N', "SM6\x01" "AAA", "JO57XQ"), false},
        {"empty call", net_qso("OH2XYZ", 'N', "", "JO57XQ"), false},
        {"locator of 5", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57X"), false},
        {"locator outside the grid", net_qso("OH2XYZ", 'N', "SM6AAA", "ZZ99AA"), false},
        {"locator in lower case", net_qso("OH2XYZ", 'N', "SM6AAA", "jo57xq"), false},
        {"empty locator", net_qso("OH2XYZ", 'N', "SM6AAA", ""), false},
        {"band of 5", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "1440M"), false},
        {"date of 7", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "2024054"), false},
        {"time of 5", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "12000"), false},
        {"time with a letter", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "12a0"), false},
        {"negative points", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", -5), false},
        {"points beyond 32 bits", "D*QSO;OH2XYZ;N;7;20240504;1200;SM6AAA;JO57XQ;144M;SSB;1;2147483648;3;1;2;", false},
        {"qso count beyond 16 bits", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 32768), false},
        {"number not numeric", "D*QSO;OH2XYZ;N;7x;20240504;1200;SM6AAA;JO57XQ;144M;SSB;1;100;3;1;2;", false},
        {"kind other than N or U", net_qso("OH2XYZ", 'X', "SM6AAA", "JO57XQ"), false},
        {"a date that is none", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "99999999"), false},
        {"31 April", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "20240431"), false},
        {"29 February of a leap year", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "20240229"),
         true},
        {"29 February of another year", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "20230229"),
         false},
        {"month 13", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "20241301"), false},
        {"day 0", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1200", "20240500"), false},
        {"time 9999", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "9999"), false},
        {"time 2400", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "2400"), false},
        {"time 1260", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "1260"), false},
        {"time 2359", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "144M", "2359"), true},
        {"band the table does not know", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "XXXX"), false},
        {"another band of the table", net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 100, 1, "432M"), true},
        {"mode the table does not know", "D*QSO;OH2XYZ;N;7;20240504;1200;SM6AAA;JO57XQ;144M;ZZZ;1;100;3;1;2;", false},
        {"another mode of the table", "D*QSO;OH2XYZ;N;7;20240504;1200;SM6AAA;JO57XQ;144M;CW;1;100;3;1;2;", true},
        {"far too long", "D*QSO;OH2XYZ;N;7;20240504;1200;SM6AAA;JO57XQ;144M;" + long_text + ";1;100;3;1;2;", false},
        {"a chat text holding the tag",
         "D*MSG;OH2XYZ;20240504;1200;" + good, false},
    };
    // Each case gets a fresh NetQso, so no field left from an earlier case can affect the result.
    for (const ParseCase &c : cases) {
        NetQso q;
        EXPECT_EQ(c.valid ? 1 : 0, dnet_parse_qso(c.line.c_str(), &q)) << c.what;
    }
    NetQso q;
    // A message inside a cluster announcement parses to the same fields as a bare one, and every
    // numeric field keeps its value.
    ASSERT_EQ(1, dnet_parse_qso(("To ALL de OH2XYZ: " + net_qso("OH2XYZ", 'U', "SM6AAA", "JO57XQ", 4321, 12)).c_str(), &q));
    EXPECT_STREQ("OH2XYZ", q.sender);
    EXPECT_EQ('U', q.kind);
    // The tables are cleared before the band and mode are read back, so the parsed result is
    // expected to hold its own text.
    bmp_clear();
    bmp_reset();
    EXPECT_EQ(7, q.number);
    EXPECT_STREQ("20240504", q.date);
    EXPECT_STREQ("1200", q.time);
    EXPECT_STREQ("SM6AAA", q.call);
    EXPECT_STREQ("JO57XQ", q.loc);
    EXPECT_STREQ("144M", q.band);
    EXPECT_STREQ("SSB", q.mode);
    EXPECT_EQ(12, q.qsoCount);
    EXPECT_EQ(4321, q.points);
    EXPECT_EQ(3, q.locCount);
    EXPECT_EQ(1, q.msgCount);
    EXPECT_EQ(2, q.dxCount);
}

// ------------------------------------------------------------ receive path

struct ReceiveCase {
    // Name printed with a failing case.
    const char *what;
    std::string line;
    // Expected return of dnet_information: 1 taken, 0 dropped.
    int taken;
    const char *heard;  // a station the call list then holds, or null
};

// The network must be started (type 2) first, or every line is refused. Each kind of message is
// tried once well formed and then with one bad part.
TEST_F(DnetTest, ReceivedLinesAreTakenOnlyWhenEveryFieldIsGood)
{
    ASSERT_EQ(2, dnet_init(2));
    const std::vector<ReceiveCase> cases = {
        {"contact", net_qso("OH2AA", 'N', "SM6AAA", "JO57XQ"), 1, "OH2AA"},
        {"broadcast", "D*MSG;OH2AB;20240504;1201;hello all;", 1, "OH2AB"},
        {"addressed", "D*MSG;OH2AC;SM5ABC;20240504;1201;hello you;", 1, "OH2AC"},
        {"alert", "D*ALT;OH2AD;20240504;1201;6m open;", 1, "OH2AD"},
        {"presence", "D*CAL;OH2AE;1714824000;DORVEN-1.21L;", 1, "OH2AE"},
        {"presence inside an announcement", "To ALL de OH2AF <1200Z> : D*CAL;OH2AF;1714824000;DORVEN-1.21L;", 1,
         "OH2AF"},
        {"broadcast without its text", "D*MSG;OH2BA;20240504;1201;", 0, nullptr},
        {"broadcast with a bad date", "D*MSG;OH2BB;2024050;1201;hi;", 0, nullptr},
        {"message from a bad call", "D*MSG;OHBC;20240504;1201;hi;", 0, nullptr},
        {"addressed to a bad call", "D*MSG;OH2BD;S M5;20240504;1201;hi;", 0, nullptr},
        {"alert in the addressed form", "D*ALT;OH2BE;SM5ABC;20240504;1201;hi;", 0, nullptr},
        {"text too long", "D*MSG;OH2BF;20240504;1201;" + std::string(81, 'x') + ";", 0, nullptr},
        {"presence with a text clock", "D*CAL;OH2BG;soon;DORVEN-1.21L;", 0, nullptr},
        {"unknown kind", "D*XYZ;OH2BH;1;", 0, nullptr},
        {"contact tag inside a chat text", "D*MSG;OH2BI;20240504;1201;" + net_qso("OH2BJ", 'N', "SM6AAA", "JO57XQ"), 0,
         nullptr},
        {"no tag", "DX de OH2BK: 144300.0 SM6AAA", 0, nullptr},
    };
    for (const ReceiveCase &c : cases) {
        EXPECT_EQ(c.taken, dnet_information(c.line.c_str(), 1)) << c.what;
        if (c.heard) {
            HeardCall **list = dnet_call_list();
            bool found = false;
            for (int i = 0; list[i]; ++i)
                found = found || std::string(list[i]->call) == c.heard;
            EXPECT_TRUE(found) << c.what;
        }
    }
    // Nothing of the dropped lines reached the call list or the history.
    int heard = 0;
    // Seven entries: the own call added at start plus the six stations whose lines were taken.
    // None of the dropped senders (OH2B…) may appear.
    for (HeardCall **list = dnet_call_list(); list[heard];)
        ++heard;
    EXPECT_EQ(7, heard);  // the own call and six stations
    // Six history lines, one per taken line. The alert in its addressed form was dropped and left
    // no line.
    EXPECT_EQ(6, lines_in(NET_LOG));  // the alert is logged, not its message form
    EXPECT_EQ(std::string::npos, TempWorkDir::get(NET_LOG).find("OH2B"));
    // The chat text holding a contact tag was not taken as a contact.
    EXPECT_EQ(std::string::npos, TempWorkDir::get(NET_UPD).find("OH2BJ"));
    // Each new station got this station's presence call at once.
    EXPECT_EQ(6u, net_sent.size());
}

TEST_F(DnetTest, ChatTextsMayHoldTheContactTagWithoutBecomingContacts)
{
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_EQ(1, dnet_information("D*MSG;OH2XYZ;20240504;1201;fake D*QSO, here;", 1));
    kit_flush();
    EXPECT_TRUE(on_screen("OH2XYZ fake D*QSO, here"));
    EXPECT_EQ("", TempWorkDir::get(NET_UPD));
}

// ESC, BEL, DEL and the line end are removed from the text, while printable bytes such as "%s%n"
// pass literally. The history line gets its own CR LF.
TEST_F(DnetTest, ControlBytesNeverReachTheScreenOrTheFiles)
{
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_EQ(1, dnet_information("D*MSG;OH2XYZ;20240504;1201;he\x1b[2Jl%s%nlo\x07\x7f;\r\n", 1));
    EXPECT_TRUE(on_screen("OH2XYZ he[2Jl%s%nlo"));
    const std::string log = TempWorkDir::get(NET_LOG);
    EXPECT_EQ("D*MSG;OH2XYZ;20240504;1201;he[2Jl%s%nlo;\r\n", log);
}

// ------------------------------------------------------------ sending

TEST_F(DnetTest, SavedContactGoesOutAndIntoTheOwnHistory)
{
    // The send hook only captures while the network runs, and the start must not have sent
    // anything yet.
    ASSERT_EQ(2, dnet_init(2));
    net_sent.clear();
    log_qso("sm6aaa", "jo57xq");
    ASSERT_EQ(1u, net_sent.size());
    const std::string &line = net_sent[0];
    char date[16], time[16];
    // Date and time are taken from the QSO's own stored time, not from the clock.
    str_datetime(1, loggen[0]->when, date);
    str_datetime(2, loggen[0]->when, time);
    // The own line carries the sender SM5ABC, the kind N, the QSO's index, date and time, call,
    // locator, band and mode texts, then the own score fields.
    EXPECT_EQ(std::string("D*QSO;SM5ABC;N;") + std::to_string(loggen[0]->qsoIndex) + ";" + date + ";" + time +
                  ";SM6AAA;JO57XQ;" + bmp_text(BMP_BAND, loggen[0]->band) + ";" + bmp_text(BMP_MODE, loggen[0]->mode) +
                  ";" + points_dnet() + ";",
              line);
    NetQso q;
    ASSERT_EQ(1, dnet_parse_qso(line.c_str(), &q));
    EXPECT_EQ(1, q.qsoCount);
    // Logged to DNET.TXT and stored as a record, the own score updated.
    EXPECT_EQ(line + "\r\n", TempWorkDir::get(NET_LOG));
    // Each stored message takes one 100-byte record: the line, a newline, then blanks up to 100.
    const std::string upd = TempWorkDir::get(NET_UPD);
    ASSERT_EQ(100u, upd.size());
    EXPECT_EQ(line + "\n" + std::string(100 - line.size() - 1, ' '), upd);
    // Slot 0 is the own call; sending a QSO gives it a score.
    EXPECT_TRUE(dnet_call_list()[0]->flags & HEARD_SCORE);
    // The own contact is never shown in " DNet info ".
    EXPECT_FALSE(on_screen("SM6AAA   JO57XQ"));
    // A changed older QSO goes out as 'U'.
    dnet_send_qso(0);
    ASSERT_EQ(2u, net_sent.size());
    EXPECT_EQ(0u, net_sent[1].find("D*QSO;SM5ABC;U;"));
}

// With the network off, a saved QSO sends nothing, an arriving line is refused, and neither file
// gets any data.
TEST_F(DnetTest, NothingIsSentWhileTheNetworkIsOff)
{
    log_qso("sm6aaa", "jo57xq");
    EXPECT_TRUE(net_sent.empty());
    EXPECT_EQ(0, dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ").c_str(), 1));
    EXPECT_EQ("", TempWorkDir::get(NET_LOG));
    EXPECT_EQ("", TempWorkDir::get(NET_UPD));
}

// When the send hook fails, nothing is logged or stored, and "NET FAIL" appears on the screen.
TEST_F(DnetTest, FailedContactSendRecordsNothingAndSaysSo)
{
    ASSERT_EQ(2, dnet_init(2));
    net_send_fails = true;
    log_qso("sm6aaa", "jo57xq");
    EXPECT_EQ("", TempWorkDir::get(NET_LOG));
    EXPECT_EQ("", TempWorkDir::get(NET_UPD));
    EXPECT_TRUE(on_screen("NET FAIL"));
}

TEST_F(DnetTest, ContactsReachTheCallFileOnceWithAddToCallfile)
{
    // A 28-byte settings image in which only the bytes set below are not zero.
    std::string set(28, '\0');
    set[4] = 1;   // all bands
    set[12] = 10; // display time
    set[16] = 1;  // addToCallfile
    TempWorkDir::put("INTERNAL/DNET.SET", set);
    TempWorkDir::put("INFO/CALLFILE/.keep", "");
    lookup_reset();
    copy_text(my.callfile_name, "TEST");
    ASSERT_EQ(1, lookup_start_end(10));
    ASSERT_EQ(2, dnet_init(2));
    // Reads the QSO count of a call in the call lookup; 0 if the call is absent.
    auto count = [](const char *call) {
        for (const CallEntry &e : lookup)
            if (trim_right_text(e.call) == call)
                return static_cast<int>(e.qsoCount);
        return 0;
    };
    // The own contact: one entry with the QSO's date, saved as a new call.
    log_qso("sm6aaa", "jo57xq");
    EXPECT_TRUE(on_screen("(New call)"));
    EXPECT_EQ(1, count("SM6AAA"));
    const std::string file = TempWorkDir::get("INFO/CALLFILE/TEST.TXT");
    EXPECT_NE(std::string::npos, file.find("SM6AAA           JO57XQ   20240504   1   144M"));
    // The call must appear exactly once in the call file: first and last match coincide.
    EXPECT_EQ(file.find("SM6AAA"), file.rfind("SM6AAA"));
    // A contact heard from another station is added once.
    dnet_information(net_qso("OH2XYZ", 'N', "SM7BBB", "JO65AA").c_str(), 1);
    EXPECT_EQ(1, count("SM7BBB"));
    // A restart replays DNET.TXT without counting its contacts again.
    dnet_init(0);
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_EQ(1, count("SM6AAA"));
    EXPECT_EQ(1, count("SM7BBB"));
    dnet_init(0);
    lookup_start_end(0);
    lookup_reset();
}

// Type 5 puts "ANN " before each line. With DXSPIDER.TXT present, its line "ANNOUNCE FULL" is used
// instead; the star line and the line after it are not. Type 4 sends the bare message.
TEST_F(DnetTest, AnnounceCommandStandsBeforeEveryMessageOfADxSpider)
{
    ASSERT_EQ(5, dnet_init(5));
    tick();
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ("ANN D*CAL;SM5ABC;" + std::to_string(clock_now()) + ";DORVEN-1.21L;", net_sent[0]);
    dnet_init(0);
    TempWorkDir::put("INTERNAL/DXSPIDER.TXT", "* the announce command\r\nANNOUNCE FULL\r\nother\r\n");
    net_sent.clear();
    ASSERT_EQ(5, dnet_init(5));
    tick();
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ("ANNOUNCE FULL D*CAL;SM5ABC;" + std::to_string(clock_now()) + ";DORVEN-1.21L;", net_sent[0]);
    dnet_init(0);
    net_sent.clear();
    ASSERT_EQ(4, dnet_init(4));
    tick();
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ(0u, net_sent[0].find("D*CAL;"));
}

// ------------------------------------------------------------ echo test

TEST_F(DnetTest, EchoTestRemembersTheLastEightLinesSent)
{
    // Nine sends fill the remembered eight lines and push the first one out.
    ASSERT_EQ(2, dnet_init(2));
    for (int i = 0; i < 9; ++i) {
        const int slot = 100 + i;
        // Copies of QSO 0 in slots 100 to 108, each with its own call SM6AAA to SM6AAI, so that no
        // two lines sent are equal.
        loggen[slot] = std::make_unique<QsoRecord>(*loggen[0]);
        pad(loggen[slot]->call, ("SM6AA" + std::string(1, static_cast<char>('A' + i))).c_str(), 14);
        pad(loggen[slot]->loc, "JO57XQ", 6);
        dnet_send_qso(slot);
    }
    ASSERT_EQ(9u, net_sent.size());
    EXPECT_EQ(9, lines_in(NET_LOG));
    // The echoes of the last eight are dropped, each once.
    for (int i = 8; i >= 1; --i)
        EXPECT_EQ(1, dnet_information(("To ALL de SM5ABC: " + net_sent[static_cast<std::size_t>(i)]).c_str(), 1));
    EXPECT_EQ(9, lines_in(NET_LOG));
    // The oldest is no longer remembered, and a second echo is a new line.
    EXPECT_EQ(1, dnet_information(net_sent[0].c_str(), 1));
    EXPECT_EQ(10, lines_in(NET_LOG));
    EXPECT_EQ(1, dnet_information(net_sent[8].c_str(), 1));
    EXPECT_EQ(11, lines_in(NET_LOG));
    // Frees the extra slots so that the fixture's teardown sees only its own QSOs.
    for (int i = 0; i < 9; ++i)
        loggen[100 + i].reset();
}

// ------------------------------------------------------------ timers

TEST_F(DnetTest, PresenceCallTenSecondsAfterStartThenEveryFifteenMinutes)
{
    // Ticks are 10.06 s. The first presence call comes on tick 1, at start plus 10. None follows
    // for 89 more ticks. Tick 91, about 915 s after start, sends the next one, within 10 s of 10 +
    // 900.
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_TRUE(net_sent.empty());
    tick();
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ("D*CAL;SM5ABC;1714824010;DORVEN-1.21L;", net_sent[0]);  // 10 s after start
    for (int t = 0; t < 89; ++t)
        tick();
    EXPECT_EQ(1u, net_sent.size());
    tick();
    ASSERT_EQ(2u, net_sent.size());
    EXPECT_EQ("D*CAL;SM5ABC;" + std::to_string(clock_now()) + ";DORVEN-1.21L;", net_sent[1]);
    EXPECT_NEAR(static_cast<double>(clock_now()), 1714824010.0 + 900.0, 10.0);
    // The echo of a presence call is dropped: no line in DNET.TXT.
    EXPECT_EQ(1, dnet_information(net_sent[1].c_str(), 1));
    EXPECT_EQ("", TempWorkDir::get(NET_LOG));
}

// A new station's presence call is answered at once with this station's own call. A repeat only
// refreshes its 210-tick timeout. It is still listed 209 ticks after that refresh and gone within
// three more.
TEST_F(DnetTest, StationDropsOutAfterThirtyFiveSilentMinutes)
{
    ASSERT_EQ(2, dnet_init(2));
    tick();  // the own presence call
    ASSERT_EQ(1, dnet_information("D*CAL;OH2XYZ;1714824000;DORVEN-1.21L;", 1));
    ASSERT_EQ(2u, net_sent.size());  // a new station: this one calls at once
    ASSERT_EQ(1, dnet_information("D*CAL;OH2XYZ;1714824010;DORVEN-1.21L;", 1));
    EXPECT_EQ(2u, net_sent.size());  // a known one: only its timeout refreshed
    auto heard = [] {
        const char **list = dnet_ListCall(1, nullptr);
        return list && list[0] && std::string(list[0]) == "OH2XYZ";
    };
    for (int t = 0; t < 209; ++t)
        tick();
    EXPECT_TRUE(heard());
    for (int t = 0; t < 3; ++t)
        tick();
    EXPECT_FALSE(heard());
}

// ------------------------------------------------------------ replay at start

TEST_F(DnetTest, StartRebuildsFromDnetTxtSilently)
{
    // The broken QSO line is skipped. The later U line replaces the first N line of the same
    // contact, both in the call list score and in DNET_UPD.TXT.
    const std::string history = net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 900, 9) + "\r\n" +
                                "D*MSG;LA1AA;20240504;1130;good luck;\r\n" + "D*ALT;LA1AA;20240504;1131;ES on 6m;\r\n" +
                                "D*CAL;DL1XX;1714820000;DORVEN-1.21L;\r\n" + "D*QSO;broken;\r\n" +
                                net_qso("OH2XYZ", 'U', "SM6AAA", "JO57XR", 950, 9) + "\r\n";
    TempWorkDir::put(NET_LOG, history);
    // A stale DNET_UPD.TXT must not survive the start; it is written anew from the replay.
    TempWorkDir::put(NET_UPD, "stale");
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_TRUE(net_sent.empty());
    // Replay reads DNET.TXT without rewriting it and makes no sound, no status flag and no send.
    EXPECT_EQ(history, TempWorkDir::get(NET_LOG));
    EXPECT_TRUE(sound_recorded().empty());
    EXPECT_FALSE(on_screen("DN-"));
    // The call list with the scores.
    std::vector<std::string> calls;
    for (HeardCall **list = dnet_call_list(); *list; ++list)
        calls.emplace_back((*list)->call);
    // The own call comes first, then stations in the order their lines appear in the history.
    EXPECT_EQ((std::vector<std::string>{"SM5ABC", "OH2XYZ", "LA1AA", "DL1XX"}), calls);
    EXPECT_EQ(950, dnet_call_list()[1]->points);
    // A replayed station starts with the full 210-tick timeout.
    EXPECT_EQ(210, dnet_call_list()[1]->timeout);
    // DNET_UPD.TXT rebuilt: one record, replaced by the 'U' contact.
    const std::string upd = TempWorkDir::get(NET_UPD);
    ASSERT_EQ(100u, upd.size());
    EXPECT_EQ(0u, upd.find(net_qso("OH2XYZ", 'U', "SM6AAA", "JO57XR", 950, 9) + "\n"));
    // The windows are filled but not shown until the cycling key.
    EXPECT_FALSE(on_screen(" DNet info "));
    EXPECT_TRUE(dnet_info_toggle(1));
    // '*' before the call marks a U contact; the N form shows ':'.
    EXPECT_TRUE(on_screen("OH2XYZ*SM6AAA   JO57XR 144M SSB"));
    dnet_info_toggle(0);
    dnet_info_msg_toggle(1);
    EXPECT_TRUE(on_screen("LA1AA  good luck"));
    EXPECT_TRUE(on_screen("LA1AA  ES on 6m"));
    EXPECT_EQ(1, dnet_file_exist());
}

// When no DNET.SET exists, DNET.DEF is copied to it byte for byte. At stop the current state, here
// infoShown at offset 2, is written back, reserved bytes are kept, and DNET_UPD.TXT is deleted.
TEST_F(DnetTest, SettingsComeFromTheDefaultsFileAndAreWrittenBackAtStop)
{
    std::string def(28, '\0');
    def[4] = 0;   // bandFilter "Block all"
    def[12] = 7;  // displayTime
    def[16] = 1;  // addToCallfile
    def[20] = 'R';  // reserved bytes come back unchanged
    TempWorkDir::put("INTERNAL/DNET.DEF", def);
    ASSERT_EQ(2, dnet_init(2));
    EXPECT_EQ(def, TempWorkDir::get("INTERNAL/DNET.SET"));
    // bandFilter 0: nothing is shown, but the contact is stored.
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ").c_str(), 1);
    EXPECT_FALSE(on_screen("SM6AAA"));
    EXPECT_EQ(100u, TempWorkDir::get(NET_UPD).size());
    dnet_info_toggle(1);
    dnet_init(0);
    const std::string set = TempWorkDir::get("INTERNAL/DNET.SET");
    ASSERT_EQ(28u, set.size());
    EXPECT_EQ(1, set[2]);    // infoShown
    EXPECT_EQ(7, set[12]);
    EXPECT_EQ('R', set[20]);
    EXPECT_EQ("", TempWorkDir::get(NET_UPD));  // deleted at stop
}

// Setup is left with Esc. It still restarts the network with the type it was running (4), even
// though my.dnet_on was cleared, and rebuilds the list and records from DNET.TXT.
TEST_F(DnetTest, SetupRestartsTheNetworkWithItsTypeAndRebuildsIt)
{
    ASSERT_EQ(4, dnet_init(4));
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 700, 7).c_str(), 1);
    my.dnet_on = 0;
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_setup());
    EXPECT_EQ(4, my.dnet_on);
    EXPECT_EQ(28u, TempWorkDir::get("INTERNAL/DNET.SET").size());
    // Running again, rebuilt from DNET.TXT.
    ASSERT_NE(nullptr, dnet_call_list());
    ASSERT_NE(nullptr, dnet_call_list()[1]);
    EXPECT_STREQ("OH2XYZ", dnet_call_list()[1]->call);
    EXPECT_EQ(700, dnet_call_list()[1]->points);
    EXPECT_EQ(100u, TempWorkDir::get(NET_UPD).size());
    // Stopped, the dialogs of the network say so.
    dnet_init(0);
    // Once stopped, the call list is null and the chat dialog refuses with a message.
    EXPECT_EQ(nullptr, dnet_call_list());
    EXPECT_EQ(0, dnet_chat_display(1));
    EXPECT_TRUE(on_screen("No station active on DORVEN net !"));
}

// ------------------------------------------------------------ DNET_UPD.TXT

TEST_F(DnetTest, UpdateReplacesOnlyTheSameStationsRecord)
{
    ASSERT_EQ(2, dnet_init(2));
    const std::string a = net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ");
    const std::string b = net_qso("LA1AA", 'N', "SM6AAA", "JO57XQ");
    dnet_information(b.c_str(), 1);
    dnet_information(a.c_str(), 1);
    // Returns record i, cut at its newline, from the 100-byte records.
    auto record = [](int i) {
        const std::string upd = TempWorkDir::get(NET_UPD);
        const std::string r = upd.substr(static_cast<std::size_t>(i) * 100, 100);
        return r.substr(0, r.find('\n'));
    };
    ASSERT_EQ(200u, TempWorkDir::get(NET_UPD).size());
    // LA1AA's change matches both records by date, time and call, the
    // later one (OH2XYZ's) first: only its own record changes.
    const std::string b2 = net_qso("LA1AA", 'U', "SM6AAA", "JO57XR", 200);
    dnet_information(b2.c_str(), 1);
    EXPECT_EQ(b2, record(0));
    EXPECT_EQ(a, record(1));
    // Matched by date, time and locator.
    const std::string a2 = net_qso("OH2XYZ", 'U', "SM6AAB", "JO57XQ", 300);
    dnet_information(a2.c_str(), 1);
    EXPECT_EQ(a2, record(1));
    EXPECT_EQ(b2, record(0));
    // No equal record: nothing written.
    const std::string before = TempWorkDir::get(NET_UPD);
    // No record has this date, time and call or locator, so the file stays byte-equal.
    dnet_information(net_qso("OH2XYZ", 'U', "SM7ZZZ", "JO65AA", 300, 1, "144M", "1300").c_str(), 1);
    EXPECT_EQ(before, TempWorkDir::get(NET_UPD));
    // A message that does not fit a record is not stored, but still logged.
    const std::string big =
        "D*QSO;OH2XYZABCDEFGH;N;12345;20240504;1200;SM6AAABCDEFGHI;JO57XQ;144M;SSB;32000;2000000000;32000;32000;32000;";
    ASSERT_GT(big.size(), 99u);
    EXPECT_EQ(1, dnet_information(big.c_str(), 1));
    EXPECT_EQ(before, TempWorkDir::get(NET_UPD));
    EXPECT_NE(std::string::npos, TempWorkDir::get(NET_LOG).find(big));
}

// ------------------------------------------------------------ windows

TEST_F(DnetTest, InfoWindowShowsNewCallsAndLocatorsInColour)
{
    // The own QSO makes SM6AAA and JO57XQ worked, so the first network contact is neither new call
    // nor new locator.
    ASSERT_EQ(2, dnet_init(2));
    log_qso("sm6aaa", "jo57xq");
    sound_reset();
    // Call and locator worked: not shown.
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ").c_str(), 1);
    EXPECT_FALSE(on_screen(" DNet info "));
    EXPECT_TRUE(sound_recorded().empty());
    // A long new call in a worked square: the call alone in colour, within its 8 columns.
    dnet_information(net_qso("OH2XYZ", 'N', "SM6BBBCDEFGHIJ", "JO57XQ").c_str(), 1);
    // The pop-up row starts at row 13, column 47. The 14-character call is cut to eight cells, at
    // columns 54 to 61. Only those cells carry colour 2, the low four bits of the attribute; the
    // ':' at 53 and the blank at 62 do not.
    EXPECT_EQ("OH2XYZ:SM6BBBCD JO57XQ 144M SSB", cells(13, 47, 31));
    EXPECT_TRUE(on_screen(" DNet info "));
    EXPECT_EQ(2, headless_attr(13, 47 + 7) & 0x0F);
    EXPECT_EQ(2, headless_attr(13, 47 + 14) & 0x0F);
    EXPECT_NE(2, headless_attr(13, 47 + 15) & 0x0F);
    EXPECT_NE(2, headless_attr(13, 47 + 16) & 0x0F);
    EXPECT_NE(2, headless_attr(13, 47 + 6) & 0x0F);
    EXPECT_EQ((std::vector<SoundEvent>{{500, 100}}), sound_recorded());
    EXPECT_TRUE(on_screen("DN-QSO"));
    // A worked call in a new square: the locator's four characters in colour.
    dnet_information(net_qso("OH2XYZ", 'U', "SM6AAA", "JO65AA", 100, 1, "144M", "1201").c_str(), 1);
    // The locator field starts at column 63, and only its four characters "JO65" at 63 to 66 are
    // coloured.
    EXPECT_EQ("OH2XYZ*SM6AAA   JO65AA 144M SSB", cells(13, 47, 31));
    EXPECT_NE(2, headless_attr(13, 47 + 7) & 0x0F);
    EXPECT_EQ(2, headless_attr(13, 47 + 16) & 0x0F);
    EXPECT_EQ(2, headless_attr(13, 47 + 19) & 0x0F);
    EXPECT_NE(2, headless_attr(13, 47 + 20) & 0x0F);
    // The pop-up goes after its display time.
    idle(12000);
    EXPECT_FALSE(on_screen(" DNet info "));
}

TEST_F(DnetTest, MessageWindowColoursTheSenderByKind)
{
    // The sender's cells take colour 3 for a broadcast, 2 for a line addressed here and 4 for an
    // alert. The alert colour covers a six-cell sender field, columns 47 to 52. An alert beeps
    // three times with pauses.
    ASSERT_EQ(2, dnet_init(2));
    dnet_information("D*MSG;OH2XYZ;20240504;1201;all of you;", 1);
    EXPECT_EQ("OH2XYZ all of you", cells(13, 47, 17));
    EXPECT_EQ(3, headless_attr(13, 47) & 0x0F);
    EXPECT_TRUE(on_screen("DN-CHAT"));
    dnet_information("D*MSG;OH2XYZ;SM5ABC;20240504;1202;just you;", 1);
    EXPECT_EQ(2, headless_attr(13, 47) & 0x0F);
    EXPECT_TRUE(on_screen("OH2XYZ"));
    sound_reset();
    dnet_information("D*ALT;LA1AA;20240504;1203;aurora!;", 1);
    EXPECT_EQ("LA1AA  aurora!", cells(13, 47, 14));
    EXPECT_EQ(4, headless_attr(13, 47) & 0x0F);
    EXPECT_EQ(4, headless_attr(13, 47 + 5) & 0x0F);
    EXPECT_NE(4, headless_attr(13, 47 + 6) & 0x0F);
    EXPECT_TRUE(on_screen("DN-ALERT"));
    EXPECT_EQ((std::vector<SoundEvent>{{500, 100}, {0, 100}, {500, 100}, {0, 100}, {500, 100}}), sound_recorded());
    // Addressed to another station, or sent by this one: logged, not shown.
    dnet_information("D*MSG;OH2XYZ;LA1AA;20240504;1204;not for us;", 1);
    dnet_information("D*MSG;SM5ABC;20240504;1205;from us;", 1);
    EXPECT_FALSE(on_screen("not for us"));
    EXPECT_FALSE(on_screen("from us"));
    EXPECT_EQ(5, lines_in(NET_LOG));
}

// Once the network is stopped, its pop-up is removed. The cycling key must not bring back a window
// that is gone.
TEST_F(DnetTest, PopUpOfAClosedNetworkDoesNothing)
{
    ASSERT_EQ(2, dnet_init(2));
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ").c_str(), 1);
    EXPECT_TRUE(on_screen(" DNet info "));
    dnet_init(0);
    EXPECT_FALSE(on_screen(" DNet info "));
    // The cycling key turns to the registered display whose window is gone.
    for (int i = 0; i < 3; ++i) {
        headless_key(0x2C1A, KS_CTRL);
        uint16_t key = 0;
        int shift = 0;
        // The script may end while a key is awaited; that ends the read, not the test.
        try {
            key_press(&key, &shift);
        } catch (const HeadlessScriptEnd &) {
        }
    }
    EXPECT_FALSE(on_screen(" DNet info "));
}

// ------------------------------------------------------------ top list

TEST_F(DnetTest, TopListOrderedByPointsOpensTheStationsContacts)
{
    // With no scores the top list only shows its notice.
    ASSERT_EQ(2, dnet_init(2));
    dnet_top_display();
    EXPECT_TRUE(on_screen("No top list information !"));
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ", 500, 5).c_str(), 1);
    dnet_information(net_qso("LA1AA", 'N', "SM7BBB", "JO65AA", 900, 8).c_str(), 1);
    dnet_information(net_qso("DL1XX", 'N', "SM7CCC", "JO65AB", 700, 6).c_str(), 1);
    std::string menu, search;
    // Queued keys: Down then Enter opens the second entry by points, DL1XX. Esc closes its
    // contacts, and Esc closes the list.
    headless_key(KEY_DOWN);
    headless_key(KEY_ENTER);  // DL1XX: its contacts
    headless_key(KEY_ESC);
    headless_key(KEY_ESC);
    // Read the screen while the menus wait: the script's waits run the idle chain.
    static std::string top_seen, search_seen;
    top_seen.clear();
    search_seen.clear();
    key_s_press(1, [] {
        kit_flush();
        const std::string s = headless_screen();
        if (s.find(" Call     Points QSO Loc Msg DX ") != std::string::npos && top_seen.empty())
            top_seen = s;
        if (s.find(" QSO made by DL1XX ") != std::string::npos && search_seen.empty())
            search_seen = s;
    });
    EXPECT_EQ(1, dnet_top_display());
    // Columns: call, points, QSO count, then locator, message and DX counts from the message's
    // last three fields, 3, 1 and 2.
    const std::size_t la = top_seen.find("LA1AA       900   8   3   1   2");
    const std::size_t dl = top_seen.find("DL1XX       700   6   3   1   2");
    const std::size_t oh = top_seen.find("OH2XYZ      500   5   3   1   2");
    ASSERT_NE(std::string::npos, la) << top_seen;
    ASSERT_NE(std::string::npos, dl);
    ASSERT_NE(std::string::npos, oh);
    EXPECT_LT(la, dl);
    EXPECT_LT(dl, oh);
    EXPECT_NE(std::string::npos, search_seen.find(" 1200 SM7CCC     JO65AB 144M SSB")) << search_seen;
    EXPECT_EQ(std::string::npos, search_seen.find("SM7BBB"));
}

// ------------------------------------------------------------ searches

TEST_F(DnetTest, SearchPickPutsTheWholeCallAndLocatorIntoTheEntryLine)
{
    // Three network contacts: SM6AAA is already worked, a 14-character call, and one with the own
    // call.
    ASSERT_EQ(2, dnet_init(2));
    log_qso("sm6aaa", "jo57xq");
    dnet_information(net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ").c_str(), 1);
    dnet_information(net_qso("OH2XYZ", 'N', "SM7ABCDEFGHIJK", "JO65AA", 100, 2, "144M", "1210").c_str(), 1);
    dnet_information(net_qso("OH2XYZ", 'N', "SM5ABC", "JO99AA", 100, 3, "144M", "1220").c_str(), 1);
    // Calls not worked: SM6AAA is worked, contacts with the own call are left out.
    std::string &seen = screen_at_keys();
    headless_key(KEY_ENTER);
    // The list shows the call cut to ten cells, but picking it puts the whole 14-character call
    // and its locator into the entry line. The contact at 1220 with the own call is not listed.
    EXPECT_EQ(1, dnet_search(2, ""));
    EXPECT_NE(std::string::npos, seen.find(" Calls not worked "));
    EXPECT_NE(std::string::npos, seen.find("OH2XYZ  : 1210 SM7ABCDEFG JO65AA 144M SSB")) << seen;
    EXPECT_EQ(std::string::npos, seen.find(" 1220 "));
    EXPECT_EQ("SM7ABCDEFGHIJK", entry_call());
    EXPECT_EQ("JO65AA", std::string(loggen[my.qso_current]->loc));
    // Nothing found.
    EXPECT_EQ(0, dnet_search(1, "ZZ9"));
    EXPECT_TRUE(on_screen("Didn't find any matching DNET spots!"));
}

TEST_F(DnetTest, HotKeysOpenTheSearches)
{
    // Ctrl+F6 searches contacts made with the call on the entry line, so SM7CCC is not shown. With
    // Shift added, no pattern is used. Without Ctrl the key is returned unchanged.
    ASSERT_EQ(2, dnet_init(2));
    dnet_information(net_qso("OH2XYZ", 'N', "SM7CCC", "JO65AA").c_str(), 1);
    dnet_information(net_qso("OH2XYZ", 'N', "SM7DDD", "JO65AB", 100, 2, "144M", "1201").c_str(), 1);
    keys("sm7ddd");
    std::string &seen = screen_at_keys();
    headless_key(key_fn(6, KS_CTRL), KS_CTRL);
    headless_key(KEY_ESC);
    uint16_t key = 0;
    int shift = 0;
    // key_prio reports key 0 once the network has used the key.
    key_prio(&key, &shift);
    EXPECT_EQ(0, key);
    EXPECT_NE(std::string::npos, seen.find(" QSO made with SM7DDD "));
    EXPECT_EQ(std::string::npos, seen.find(": 1200 SM7CCC"));
    // With Shift: no pattern.
    seen.clear();
    headless_key(key_fn(6, KS_CTRL), KS_CTRL | KS_LSHIFT);
    headless_key(KEY_ESC);
    key_prio(&key, &shift);
    EXPECT_NE(std::string::npos, seen.find(": 1200 SM7CCC"));
    // Without Ctrl the key is not the network's.
    headless_key(key_fn(6, 0), 0);
    key_prio(&key, &shift);
    EXPECT_EQ(key_fn(6, 0), key);
}

// ------------------------------------------------------------ chat dialogs

TEST_F(DnetTest, BroadcastChatSendsCommasForSemicolonsAndStaysOpen)
{
    // Each Enter sends one line and keeps the dialog open until Esc. Semicolons in the text go out
    // as commas, since ';' separates fields.
    ASSERT_EQ(2, dnet_init(2));
    headless_type("hi; all");
    headless_key(KEY_ENTER);
    headless_type("again");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(1));
    EXPECT_EQ(0, headless_keys_left());
    char d[16], t[16];
    const int32_t now = datetime(nullptr);
    str_datetime(1, now, d);
    str_datetime(2, now, t);
    ASSERT_EQ(2u, net_sent.size());
    EXPECT_EQ(std::string("D*MSG;SM5ABC;") + d + ";" + t + ";hi, all;", net_sent[0]);
    EXPECT_EQ(std::string("D*MSG;SM5ABC;") + d + ";" + t + ";again;", net_sent[1]);
    EXPECT_FALSE(on_screen("Broadcast Chat"));
}

TEST_F(DnetTest, AlertDialogClosesAfterOneAlert)
{
    ASSERT_EQ(2, dnet_init(2));
    // Written after start: the dialog reads past alerts from DNET.TXT when it opens.
    TempWorkDir::put(NET_LOG, "D*ALT;LA1AA;20240504;1100;earlier alert;\r\n");
    std::string &seen = screen_at_keys();
    headless_type("es");
    headless_key(KEY_ENTER);
    EXPECT_EQ(1, dnet_chat_display(0));
    EXPECT_EQ(0, headless_keys_left());
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ(0u, net_sent[0].find("D*ALT;SM5ABC;"));
    EXPECT_NE(std::string::npos, seen.find("Alert message"));
    EXPECT_NE(std::string::npos, seen.find(" LA1AA   : earlier alert"));
}

// With no station heard, the dialog only reports that none is active. Afterwards the history shown
// holds only lines between SM5ABC and OH2XYZ. Other chats and broadcasts are left out.
TEST_F(DnetTest, StationChatFindsThePartnerFromTheEntryLine)
{
    ASSERT_EQ(2, dnet_init(2));
    dnet_chat_display(2);
    EXPECT_TRUE(on_screen("No station active on DORVEN net !"));
    TempWorkDir::put(NET_LOG, "D*MSG;OH2XYZ;SM5ABC;20240504;1100;ping;\r\n"
                              "D*MSG;SM5ABC;OH2XYZ;20240504;1101;pong;\r\n"
                              "D*MSG;LA1AA;SM5ABC;20240504;1102;other chat;\r\n"
                              "D*MSG;OH2XYZ;20240504;1103;broadcast;\r\n");
    dnet_information("D*CAL;OH2XYZ;1714824000;DORVEN-1.21L;", 1);
    dnet_information("D*CAL;LA1AA;1714824000;DORVEN-1.21L;", 1);
    net_sent.clear();
    keys("oh2xyz");
    std::string &seen = screen_at_keys();
    headless_type("cq");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(2));
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ(0u, net_sent[0].find("D*MSG;SM5ABC;OH2XYZ;"));
    EXPECT_NE(std::string::npos, seen.find("Chat with OH2XYZ"));
    EXPECT_NE(std::string::npos, seen.find(" OH2XYZ  : ping"));
    EXPECT_NE(std::string::npos, seen.find(" SM5ABC  : pong"));
    EXPECT_EQ(std::string::npos, seen.find("other chat"));
    EXPECT_EQ(std::string::npos, seen.find("broadcast"));
}

TEST_F(DnetTest, StationChatOffersTheListWhenTheEntryLineNamesNoStation)
{
    ASSERT_EQ(2, dnet_init(2));
    dnet_information("D*CAL;OH2XYZ;1714824000;DORVEN-1.21L;", 1);
    dnet_information("D*CAL;LA1AA;1714824000;DORVEN-1.21L;", 1);
    net_sent.clear();
    headless_key(KEY_DOWN);
    // The station menu is alphabetical, so Down reaches OH2XYZ.
    headless_key(KEY_ENTER);  // the second of LA1AA, OH2XYZ
    headless_type("hej");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(3));
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ(0u, net_sent[0].find("D*MSG;SM5ABC;OH2XYZ;"));
    // Esc in the station menu ends the dialog.
    headless_key(KEY_ESC);
    EXPECT_EQ(0, dnet_chat_display(3));
}

// A failed send leaves the text in the input and adds no history. It is also not remembered as
// sent, so the same line arriving later is logged rather than dropped as an echo.
TEST_F(DnetTest, FailedChatSendKeepsTheTextAndRemembersNothing)
{
    ASSERT_EQ(2, dnet_init(2));
    net_send_fails = true;
    std::string &seen = screen_at_keys();
    headless_type("lost words");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(1));
    EXPECT_NE(std::string::npos, seen.find("lost words"));
    EXPECT_NE(std::string::npos, seen.find("NET FAIL"));
    EXPECT_EQ("", TempWorkDir::get(NET_LOG));
    // Nothing was remembered as sent: the same line arriving is handled.
    char d[16], t[16];
    const int32_t now = datetime(nullptr);
    str_datetime(1, now, d);
    str_datetime(2, now, t);
    dnet_information((std::string("D*MSG;SM5ABC;") + d + ";" + t + ";lost words;").c_str(), 1);
    EXPECT_EQ(1, lines_in(NET_LOG));
}

// With no call on the entry line and no talk or chat station, type 5 refuses with a message.
// Otherwise chat-group members head its menu, and type 4 takes the entry line's call.
TEST_F(DnetTest, TalkDialogNeedsACallOrAStationOfTheCluster)
{
    ASSERT_EQ(2, dnet_init(2));
    dnet_chat_display(5);
    EXPECT_TRUE(on_screen("No call or bad call !"));
    dnet_AddCall("DL1TALK", nullptr, HEARD_TALK);
    dnet_AddCall("DL7GRP", nullptr, HEARD_CHAT);
    std::string &seen = screen_at_keys();
    headless_key(KEY_ENTER);  // DL7GRP: chat-group members come first
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(5));
    EXPECT_NE(std::string::npos, seen.find("Chat with DL7GRP"));
    keys("dl1talk");
    headless_key(KEY_ESC);
    EXPECT_EQ(1, dnet_chat_display(4));
    EXPECT_NE(std::string::npos, seen.find("Talk with DL1TALK"));
}

TEST_F(DnetTest, TalkLinesGoIntoTheOpenDialogOfThatPartnerOnly)
{
    ASSERT_EQ(2, dnet_init(2));
    // With no dialog open, a talk line is refused and returns 0.
    EXPECT_EQ(0, dnet_chat_display_file(1, "DL1TALK", "DL1TALK", "no dialog"));
    keys("dl1talk");
    // Static because the key hook is a lambda without captures. While the dialog with DL1TALK is
    // open, only its line is taken (1), with ESC removed. The line for OH2XYZ returns 0.
    static int written;
    written = 0;
    key_s_press(1, [] {
        written += dnet_chat_display_file(1, "DL1TALK", "DL1TALK", "hello\x1b[H");
        written += dnet_chat_display_file(0, "OH2XYZ", "OH2XYZ", "wrong partner");
    });
    headless_key(KEY_ESC);
    std::string &seen = screen_at_keys();
    EXPECT_EQ(1, dnet_chat_display(4));
    EXPECT_EQ(1, written);
    EXPECT_NE(std::string::npos, seen.find(" DL1TALK : hello[H"));
    EXPECT_EQ(std::string::npos, seen.find("wrong partner"));
}

// ------------------------------------------------------------ fuzz

TEST_F(DnetTest, FuzzedNetworkLinesNeverCrashOrReachTheScreenRaw)
{
    std::string set(28, '\0');
    // 2 * 1 + 2 is offset 4, the band filter.
    set[2 * 1 + 2] = 1;  // all bands (bandFilter at offset 4)
    set[12] = 5;
    TempWorkDir::put("INTERNAL/DNET.SET", set);
    ASSERT_EQ(2, dnet_init(2));
    const std::vector<std::string> seeds = {
        net_qso("OH2XYZ", 'N', "SM6AAA", "JO57XQ"),
        net_qso("LA1AA", 'U', "SM7BBB", "JO65AA", 999, 9),
        "D*MSG;OH2XYZ;20240504;1201;hello all;",
        "D*MSG;OH2XYZ;SM5ABC;20240504;1201;just you;",
        "D*ALT;LA1AA;20240504;1203;aurora;",
        "D*CAL;DL1XX;1714824000;DORVEN-1.21L;",
        "To ALL de OH2XYZ: D*MSG;OH2XYZ;20240504;1201;D*QSO;x;",
    };
    // A fixed seed makes the 4000 mutated lines the same on every run.
    std::mt19937 rng(20240504);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Separators, tag letters and digits to make near-valid lines, plus control, DEL and high
    // bytes and "%n" that must never reach the screen raw.
    const char alphabet[] = "D*QSOMGALTC;0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/ \x01\x07\x1b\x7f\x80\xff%n";
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string line = seeds[pick(seeds.size())];
        const int edits = 1 + static_cast<int>(pick(6));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = line.empty() ? 0 : pick(line.size());
            const char c = alphabet[pick(sizeof alphabet - 1)];
            // Five edits: replace a byte, insert one, erase 1 to 4 bytes, cut the line at a point,
            // or insert a run of up to 299 copies of one byte.
            switch (pick(5)) {
            case 0:
                if (!line.empty())
                    line[at] = c;
                break;
            case 1: line.insert(at, 1, c); break;
            case 2:
                if (!line.empty())
                    line.erase(at, 1 + pick(4));
                break;
            case 3: line.resize(at); break;
            default: line.insert(at, std::string(pick(300), c)); break;
            }
        }
        // Every seventh line passes 0 as the second argument instead of 1.
        taken += dnet_information(line.c_str(), round % 7 == 0 ? 0 : 1);
        // A tick every 50 rounds lets presence calls and timeouts run between the lines.
        if (round % 50 == 0)
            tick();
    }
    kit_flush();
    // All 25 screen rows must hold only printable bytes: no control byte and no DEL.
    for (int r = 0; r < 25; ++r) {
        const std::string text = headless_text(r);
        for (unsigned char ch : text)
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << "row " << r;
    }
    // The call list holds only valid calls, and every history line parses again.
    for (HeardCall **list = dnet_call_list(); *list; ++list)
        EXPECT_EQ(0, bad_call((*list)->call)) << (*list)->call;
    // Every history line must end in CR LF. QSO lines must parse again, and every other line must
    // be one of the three other tags.
    const std::string log = TempWorkDir::get(NET_LOG);
    std::size_t pos = 0;
    int lines = 0;
    while (pos < log.size()) {
        const std::size_t end = log.find("\r\n", pos);
        ASSERT_NE(std::string::npos, end);
        const std::string line = log.substr(pos, end - pos);
        pos = end + 2;
        ++lines;
        if (line.rfind("D*QSO;", 0) == 0) {
            NetQso q;
            EXPECT_EQ(1, dnet_parse_qso(line.c_str(), &q)) << line;
        } else {
            EXPECT_TRUE(line.rfind("D*MSG;", 0) == 0 || line.rfind("D*ALT;", 0) == 0 || line.rfind("D*CAL;", 0) == 0)
                << line;
        }
    }
    // Mutations that keep a message whole (an insertion into a text) are
    // still taken; the rest are dropped.
    EXPECT_GT(taken, 100);
    // The bounds show that mutated lines were neither all refused nor all taken.
    EXPECT_LT(taken, 4000);
    EXPECT_GT(lines, 10);
    // Records of DNET_UPD.TXT are whole.
    EXPECT_EQ(0u, TempWorkDir::get(NET_UPD).size() % 100);
}

} // namespace
