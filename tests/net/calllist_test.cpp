// The call list: entries, flag bits, the 35-minute drop-out, the menu lists.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/config.h"
#include "net/dnet.h"

namespace {

// Each test starts from reset configuration records with SM5ABC as the own call and one use of the
// call list, so dnet_CreateCall(1) must report a use count of 1 here.
struct CallList : ::testing::Test {
    void SetUp() override
    {
        config_records_reset();
        std::strcpy(station.call, "SM5ABC");
        ASSERT_EQ(dnet_CreateCall(1), 1);
    }
    // Releases the menu list built by dnet_ListCall, then drops the fixture's use so that the next
    // test's SetUp again finds a count of 0.
    void TearDown() override
    {
        dnet_ListCall(0, nullptr);
        dnet_CreateCall(0);
    }
};

// Reads the live list in slot order up to the first null slot. The slot bound keeps a full list of
// 50 from being read past its end.
std::vector<std::string> calls()
{
    std::vector<std::string> out;
    HeardCall **list = dnet_call_list();
    for (int i = 0; list && i < CALL_LIST_SLOTS && list[i]; ++i)
        out.emplace_back(list[i]->call);
    return out;
}

std::vector<std::string> texts(const char **list)
{
    std::vector<std::string> out;
    for (int i = 0; list && list[i]; ++i)
        out.emplace_back(list[i]);
    return out;
}

// Builds the score part of a network message; only these five counters are set, because they are
// all the call list copies from it.
NetQso score(int qsos, long points, int loc, int msg, int dx)
{
    NetQso q;
    q.qsoCount = static_cast<int16_t>(qsos);
    q.points = static_cast<int32_t>(points);
    q.locCount = static_cast<int16_t>(loc);
    q.msgCount = static_cast<int16_t>(msg);
    q.dxCount = static_cast<int16_t>(dx);
    return q;
}

const HeardCall *entry(const char *call)
{
    HeardCall **list = dnet_call_list();
    for (int i = 0; list && i < CALL_LIST_SLOTS && list[i]; ++i)
        if (std::strcmp(list[i]->call, call) == 0)
            return list[i];
    return nullptr;
}

// The list lives while its use count is above zero: 1 from SetUp, 2, then 1 again with the entry
// kept. At 0 the list is gone and adding reports 0. A fresh use starts empty.
TEST_F(CallList, UseCountKeepsTheListUntilTheLastRelease)
{
    dnet_AddCall("OH2XYZ", nullptr, HEARD_NET);
    dnet_CreateCall(1);  // a second user
    dnet_CreateCall(0);
    EXPECT_EQ(calls(), std::vector<std::string>{"OH2XYZ"});
    dnet_CreateCall(0);
    EXPECT_EQ(dnet_call_list(), nullptr);
    EXPECT_EQ(dnet_AddCall("OH2XYZ", nullptr, HEARD_NET), 0);
    dnet_CreateCall(1);  // for TearDown
    EXPECT_TRUE(calls().empty());
}

// 14 characters is the longest call taken. Control bytes below the blank and DEL, an empty call,
// and a call already held are all refused or not counted as new. The 14-character call plus 49
// more fill the 50 slots, so a 51st call is refused and not stored.
TEST_F(CallList, AddRefusesLongAndControlCallsAndStopsAtFifty)
{
    EXPECT_EQ(dnet_AddCall("SM5ABCDEFGHIJK", nullptr, HEARD_NET), 1);   // 14
    EXPECT_EQ(dnet_AddCall("SM5ABCDEFGHIJKL", nullptr, HEARD_NET), 0);  // 15
    EXPECT_EQ(dnet_AddCall("SM5\x01X", nullptr, HEARD_NET), 0);
    EXPECT_EQ(dnet_AddCall("SM5\x7FX", nullptr, HEARD_NET), 0);
    EXPECT_EQ(dnet_AddCall("", nullptr, HEARD_NET), 0);
    EXPECT_EQ(dnet_AddCall("SM5ABCDEFGHIJK", nullptr, HEARD_NET), 0);  // known: refreshed, not new
    for (int i = 1; i < CALL_LIST_SLOTS; ++i)
        EXPECT_EQ(dnet_AddCall(("SM" + std::to_string(i) + "A").c_str(), nullptr, HEARD_NET), 1);
    EXPECT_EQ(calls().size(), 50u);
    EXPECT_EQ(dnet_AddCall("OH1FULL", nullptr, HEARD_NET), 0);
    EXPECT_EQ(entry("OH1FULL"), nullptr);
}

// A score is taken only when the net bit comes with it and the QSO count is above zero. Flag bits
// from earlier adds accumulate, and dxCount 300 is held at 255.
TEST_F(CallList, ScoresComeOnlyWithTheNetBitAndCountingQsos)
{
    NetQso none = score(0, 0, 0, 0, 0);
    dnet_AddCall("OH2XYZ", &none, HEARD_NET);
    EXPECT_FALSE(entry("OH2XYZ")->flags & HEARD_SCORE);
    NetQso s = score(12, 3456, 7, 2, 300);
    dnet_AddCall("OH2XYZ", &s, HEARD_TALK);  // not the net bit: no score
    EXPECT_EQ(entry("OH2XYZ")->points, 0);
    dnet_AddCall("OH2XYZ", &s, HEARD_NET);
    const HeardCall *e = entry("OH2XYZ");
    EXPECT_EQ(e->flags, HEARD_NET | HEARD_TALK | HEARD_SCORE);
    EXPECT_EQ(e->qsoCount, 12);
    EXPECT_EQ(e->points, 3456);
    EXPECT_EQ(e->locCount, 7);
    EXPECT_EQ(e->msgCount, 2);
    EXPECT_EQ(e->dxCount, 255);  // one byte: held at its largest value
}

// Deleting clears only the given bits. The entry is freed, returning 0, once no bit is left; -1
// means it stays or is unknown. Freeing shifts the later entries down, so slot 2 becomes null.
TEST_F(CallList, DeleteFreesOnlyWithoutBitsAndClosesTheGap)
{
    dnet_AddCall("AA1A", nullptr, HEARD_NET);
    dnet_AddCall("BB1B", nullptr, HEARD_NET | HEARD_CHAT);
    dnet_AddCall("CC1C", nullptr, HEARD_TALK);
    EXPECT_EQ(dnet_DeleteCall("BB1B", HEARD_NET), -1);  // chat bit remains
    EXPECT_EQ(dnet_IsChat("BB1B"), 1);
    EXPECT_EQ(dnet_IsChat("AA1A"), 0);
    EXPECT_EQ(dnet_IsChat("ZZ9Z"), 0);
    EXPECT_EQ(dnet_DeleteCall("BB1B", HEARD_CHAT), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"AA1A", "CC1C"}));
    EXPECT_EQ(dnet_DeleteCall("BB1B", HEARD_NET), -1);
    EXPECT_EQ(dnet_call_list()[2], nullptr);
}

// Entries last 210 ticks of silence. After 209 all four remain. The 210th tick frees TALK1A and
// strips the net bit from BOTH1A, leaving its chat bit. The refreshed NET1A has 206 left after
// four ticks, 1 after 205 more, and is freed on the next.
TEST_F(CallList, SilenceOf35MinutesDropsNetAndTalkEntriesButNotChatGroups)
{
    dnet_AddCall("NET1A", nullptr, HEARD_NET);
    dnet_AddCall("TALK1A", nullptr, HEARD_TALK);
    dnet_AddCall("GRP1A", nullptr, HEARD_CHAT);
    dnet_AddCall("BOTH1A", nullptr, HEARD_NET | HEARD_CHAT);
    for (int t = 0; t < 209; ++t)
        dnet_TimeoutCall();
    EXPECT_EQ(calls().size(), 4u);
    dnet_AddCall("NET1A", nullptr, HEARD_NET);  // heard again: 35 minutes more
    // Each tick frees at most one entry and stops there, so a few ticks more.
    for (int t = 0; t < 4; ++t)
        dnet_TimeoutCall();
    EXPECT_EQ(calls(), (std::vector<std::string>{"NET1A", "GRP1A", "BOTH1A"}));
    EXPECT_EQ(entry("BOTH1A")->flags, HEARD_CHAT);
    for (int t = 0; t < 205; ++t)
        dnet_TimeoutCall();
    EXPECT_NE(entry("NET1A"), nullptr);
    dnet_TimeoutCall();
    EXPECT_EQ(entry("NET1A"), nullptr);
}

// Type 1 lists scored net stations other than the own call in alphabetical order. Trailing blanks
// of a filter are ignored, while " OH" narrows nothing. Type 2 lists only scored entries, own call
// included, by points from high to low. Types 3 and 4 keep list order, and the "TALK" filter
// matches inside the call.
TEST_F(CallList, MenuListsByTypeSortedAndFiltered)
{
    NetQso a = score(10, 500, 1, 2, 3), b = score(20, 900, 4, 5, 6), own = score(5, 700, 0, 0, 0);
    dnet_AddCall("SM5ABC", &own, HEARD_NET);
    dnet_AddCall("OH2ZZ", &a, HEARD_NET);
    dnet_AddCall("LA1AA", &b, HEARD_NET);
    dnet_AddCall("DL7CHAT", nullptr, HEARD_CHAT);
    dnet_AddCall("DL1TALK", nullptr, HEARD_TALK);
    dnet_AddCall("OH9NOS", nullptr, HEARD_NET);

    EXPECT_EQ(texts(dnet_ListCall(1, nullptr)), (std::vector<std::string>{"LA1AA", "OH2ZZ", "OH9NOS"}));
    EXPECT_EQ(texts(dnet_ListCall(1, "OH  ")), (std::vector<std::string>{"OH2ZZ", "OH9NOS"}));
    EXPECT_EQ(texts(dnet_ListCall(1, " OH")), (std::vector<std::string>{"LA1AA", "OH2ZZ", "OH9NOS"}));
    EXPECT_EQ(texts(dnet_ListCall(2, nullptr)),
              (std::vector<std::string>{"LA1AA       900  20   4   5   6", "SM5ABC      700   5   0   0   0",
                                        "OH2ZZ       500  10   1   2   3"}));
    EXPECT_EQ(texts(dnet_ListCall(3, nullptr)), (std::vector<std::string>{"DL7CHAT", "DL1TALK"}));
    EXPECT_EQ(texts(dnet_ListCall(3, "TALK")), (std::vector<std::string>{"DL1TALK"}));
    EXPECT_EQ(texts(dnet_ListCall(4, nullptr)), (std::vector<std::string>{"DL7CHAT"}));
    EXPECT_EQ(dnet_ListCall(0, nullptr), nullptr);
}

// The menu list holds its own copies of the calls, so its strings stay readable after 210 ticks
// have freed the entry they came from.
TEST_F(CallList, MenuListHoldsCopiesThatOutliveFreedEntries)
{
    dnet_AddCall("OH2XYZ", nullptr, HEARD_NET);
    const char **list = dnet_ListCall(1, nullptr);
    ASSERT_NE(list, nullptr);
    for (int t = 0; t < 210; ++t)
        dnet_TimeoutCall();
    EXPECT_TRUE(calls().empty());
    EXPECT_STREQ(list[0], "OH2XYZ");
}

} // namespace
