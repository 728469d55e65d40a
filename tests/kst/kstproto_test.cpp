// The chat's line protocol: frames taken apart into checked fields, hostile
// lines refused or made safe, and the client's own lines.
#include <gtest/gtest.h>

#include <string>

#include "net/kstproto.h"

namespace {

// One row of the server-frame table: the raw line, and the kind, call, locator and text that
// kst_parse must yield from it, with an empty string meaning the field stays empty.
struct FrameCase {
    const char *line;
    KstKind kind;
    const char *call;
    const char *locator;
    const char *text;
};

TEST(KstParse, FramesOfTheServer)
{
    // The rows show that calls and locators come back upper-cased. A bad call drops the whole
    // frame to KST_NONE, while a bad locator (ZZ99ZZ, JO57XQ99) only leaves the locator empty and
    // keeps the frame. Control bytes in the text come back as '.'.
    const FrameCase cases[] = {
        {"Welcome, please login\r\n", KST_LOGIN_PROMPT, "", "", ""},
        {"LOGSTAT|100|2|3.0|abc|x|1|9|JO65FR|a@b|", KST_LOGSTAT, "", "JO65FR", ""},
        {"LOGSTAT|114|Wrong password!|", KST_LOGSTAT, "", "", "Wrong password!"},
        {"CH|2|1714824000|OZ1ABC|Hans|0|sked 432.210 JO65?|0|", KST_CHAT, "OZ1ABC", "", "sked 432.210 JO65?"},
        {"CR|2|1714824000|dl1xyz|Max|0|pse qrz|SM5ABC|", KST_CHAT_HISTORY, "DL1XYZ", "", "pse qrz"},
        {"CE|2|", KST_HISTORY_END, "", "", ""},
        {"UA0|2|SM6XYZ|Per|jo57xq|0|", KST_USER, "SM6XYZ", "JO57XQ", ""},
        {"UE|2|1|", KST_USERS_END, "", "", ""},
        {"UA5|2|G4ABC|John|IO91|2|", KST_USER_JOINED, "G4ABC", "IO91", ""},
        {"UA2|2|G4ABC|John|IO91|0|", KST_USER_JOINED, "G4ABC", "IO91", ""},
        {"UM3|2|G4ABC|Johnny|IO92AB|0|", KST_USER_CHANGED, "G4ABC", "IO92AB", ""},
        {"US4|2|G4ABC|1|", KST_USER_STATE, "G4ABC", "", ""},
        {"UR6|2|G4ABC|", KST_USER_LEFT, "G4ABC", "", ""},
        {"UR7|2|G4ABC|", KST_USER_LEFT, "G4ABC", "", ""},
        {"LOC|1714824000|G4ABC|IO93|", KST_LOCATOR, "G4ABC", "IO93", ""},
        {"CK|", KST_CHECK, "", "", ""},
        {"DL|2|whatever|", KST_OTHER, "", "", ""},
        // Hostile or damaged lines.
        {"no bars at all", KST_NONE, "", "", ""},
        {"", KST_NONE, "", "", ""},
        {"CH|2|1|OZ1ABC|", KST_NONE, "", "", ""},
        {"CH|2|1|OZ1;rm -rf|x|0|hi|0|", KST_NONE, "", "", ""},
        {"UA0|2|../../etc|x|JO65|0|", KST_NONE, "", "", ""},
        {"UA0|2|SM6XYZ|Per|ZZ99ZZ|0|", KST_USER, "SM6XYZ", "", ""},
        {"UA0|2|SM6XYZ|Per|JO57XQ99|0|", KST_USER, "SM6XYZ", "", ""},
        {"LOGSTAT|-1|x|", KST_NONE, "", "", ""},
        {"CH|2|1|OZ1ABC|H|0|a\x1b[2Jb\x07|0|", KST_CHAT, "OZ1ABC", "", "a.[2Jb."},
    };
    // Each row is checked on all four fields, so a frame that parses to the right kind with a
    // wrong field still fails.
    for (const FrameCase &c : cases) {
        // Labels any failure with the raw line, so the failing row can be found in the table.
        SCOPED_TRACE(c.line);
        const KstFrame f = kst_parse(c.line);
        EXPECT_EQ(c.kind, f.kind);
        EXPECT_EQ(c.call, f.call);
        EXPECT_EQ(c.locator, f.locator);
        EXPECT_EQ(c.text, f.text);
    }
}

TEST(KstParse, FieldsOfMessagesUsersAndLogin)
{
    // The trailing CRLF is accepted; the numeric room and time fields and the name and addressee
    // are checked here.
    KstFrame f = kst_parse("CH|2|1714824000|OZ1ABC|Hans|0|hello|SM5ABC|\r\n");
    EXPECT_EQ(2, f.room);
    EXPECT_EQ(1714824000, f.time);
    EXPECT_EQ("Hans", f.name);
    EXPECT_EQ("SM5ABC", f.to);
    // An addressee field of "0" maps to an empty to, meaning the message is for everyone.
    EXPECT_EQ("", kst_parse("CH|2|1|OZ1ABC|Hans|0|hello|0|").to);  // 0: everyone
    f = kst_parse("US4|2|G4ABC|3|");
    EXPECT_EQ(3, f.state);
    f = kst_parse("LOGSTAT|101|Unknown user|");
    EXPECT_EQ(101, f.code);
    EXPECT_EQ("Unknown user", f.text);
    // A LOGSTAT frame as short as code plus one field still yields its code.
    EXPECT_EQ(100, kst_parse("LOGSTAT|100|2|").code);
}

TEST(KstParse, OverlongLineIsNoFrame)
{
    // A text of KST_LINE_MAX bytes alone pushes the line past the limit, so no frame is made.
    std::string line = "CH|2|1|OZ1ABC|Hans|0|" + std::string(KST_LINE_MAX, 'x') + "|0|";
    EXPECT_EQ(KST_NONE, kst_parse(line).kind);
    // This text is 40 bytes shorter than the limit and parses, yet it is still longer than
    // KST_TEXT_MAX, since the text must come back cut to exactly that size.
    line = "CH|2|1|OZ1ABC|Hans|0|" + std::string(KST_LINE_MAX - 40, 'x') + "|0|";
    const KstFrame f = kst_parse(line);
    EXPECT_EQ(KST_CHAT, f.kind);
    EXPECT_EQ(KST_TEXT_MAX, f.text.size());
}

TEST(KstClean, ControlBytesNeverPassAndLengthIsBounded)
{
    // Both ESC (0x1B) and the C1 byte 0x9B are replaced by '.' and not removed.
    EXPECT_EQ("a.b.c", kst_clean("a\x1b""b\x9b""c", 100));
    EXPECT_EQ("x.y", kst_clean("x\x7fy", 100));
    EXPECT_EQ("abc", kst_clean("  abc  ", 100));
    EXPECT_EQ("ab", kst_clean("abcdef", 2));
    // 0xE5 lies above the C1 range, so it passes unchanged.
    EXPECT_EQ("\xE5ngby", kst_clean("\xE5ngby", 100));  // code page 437 letters stay
    // Every byte value from 0 to 255 is tried, each followed by 'z'. The check is only that no C0,
    // DEL or C1 byte survives, whatever the byte is replaced by.
    for (int b = 0; b < 256; ++b) {
        const std::string s = kst_clean(std::string(1, static_cast<char>(b)) + "z", 10);
        for (unsigned char c : s)
            EXPECT_FALSE(c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) << b;
    }
}

TEST(KstCall, OnlyCallCharacters)
{
    // Lower case is upper-cased and '/' is allowed. Blanks, backslashes, a string of only slashes
    // and a 15-character string all give an empty call.
    EXPECT_EQ("SM5ABC/P", kst_call("sm5abc/p"));
    EXPECT_EQ("", kst_call(""));
    EXPECT_EQ("", kst_call("//"));
    EXPECT_EQ("", kst_call("SM5 ABC"));
    EXPECT_EQ("", kst_call("SM5ABC\\X"));
    EXPECT_EQ("", kst_call("ABCDEFGHIJKLMNO"));
    // A three-character locator is refused, while a lower-case six-character one comes back
    // upper-cased.
    EXPECT_EQ("", kst_locator("JO6"));
    EXPECT_EQ("JO65FR", kst_locator("jo65fr"));
}

TEST(KstLines, ClientLinesAndTheirFields)
{
    EXPECT_EQ("LOGINC|SM5ABC|secret|2|Dorven 1|25|0|1|0|0|\r\n", kst_login_line("SM5ABC", "secret", 2, "Dorven 1"));
    // A '|' or line end typed into a password or text cannot add a field or a line.
    EXPECT_EQ("LOGINC|SM5ABC|abc|2|v|25|0|1|0|0|\r\n", kst_login_line("SM5ABC", "a|b\r\nc", 2, "v"));
    EXPECT_EQ("SDONE|2|\r\n", kst_sdone_line(2));
    EXPECT_EQ("MSG|2|0|hello all|0|\r\n", kst_msg_line(2, "hello all"));
    // A named station becomes a "/CQ CALL " prefix inside the message text, with the call
    // upper-cased.
    EXPECT_EQ("MSG|2|0|/CQ OZ1ABC sked 432?|0|\r\n", kst_msg_line(2, "sked 432?", "oz1abc"));
    // '|' and the line end are removed rather than replaced, so the typed "/SETLOC" stays inside
    // the text of a single MSG line.
    EXPECT_EQ("MSG|2|0|ab/SETLOC x|0|\r\n", kst_msg_line(2, "a|b\n/SETLOC x"));
    // 1000 bytes of text are cut to KST_SEND_MAX.
    EXPECT_EQ(std::string("MSG|2|0|") + std::string(KST_SEND_MAX, 'q') + "|0|\r\n",
              kst_msg_line(2, std::string(1000, 'q')));
    EXPECT_EQ("MSG|2|0|/SETLOC JO89AB|0|\r\n", kst_setloc_line(2, "jo89ab"));
}

TEST(KstLines, TypedAddressee)
{
    std::string call, text;
    // The part before ": " is taken as the addressee and upper-cased, and the rest goes to text.
    // When 0 is returned, text holds the whole typed line.
    EXPECT_EQ(1, kst_split_addressee("oz1abc: sked?", &call, &text));
    EXPECT_EQ("OZ1ABC", call);
    EXPECT_EQ("sked?", text);
    EXPECT_EQ(0, kst_split_addressee("qrv: 12:30", &call, &text));
    EXPECT_EQ("qrv: 12:30", text);
    EXPECT_EQ(0, kst_split_addressee("hello all", &call, &text));
    EXPECT_EQ("hello all", text);
    EXPECT_EQ(0, kst_split_addressee("qrv 12:30 ok", &call, &text));
    // What stands before the colon names a station only in the form of a call.
    const struct {
        const char *typed;
        const char *to;  // empty: a message to all
    } cases[] = {
        {"S50A: qrv?", "S50A"},         {"2e0abc/p: qrv?", "2E0ABC/P"}, {"dl/sm5abc: hi", "DL/SM5ABC"},
        {"9A1A: hi", "9A1A"},           {"sm5abc-2: hi", "SM5ABC-2"},   {"12:30 qrv", ""},
        {"2m: qrv", ""},                {"70cm: qrv", ""},              {"JO65: anyone?", ""},
        {"jo65ab: anyone?", ""},        {"HB9: qrv", ""},               {"/: x", ""},
    };
    for (const auto &c : cases) {
        // The call is reset on each round, so a call left over from the previous row cannot pass
        // as this row's result.
        call = "unchanged";
        const int named = kst_split_addressee(c.typed, &call, &text);
        // The expected return comes from the to column. For example, "S50A: qrv?" must give 1 and
        // the call S50A, while "JO65: anyone?" must give 0 and the whole typed line as text.
        EXPECT_EQ(c.to[0] != '\0' ? 1 : 0, named) << c.typed;
        if (named)
            EXPECT_EQ(c.to, call) << c.typed;
        else
            EXPECT_EQ(c.typed, text) << c.typed;
    }
}

} // namespace
