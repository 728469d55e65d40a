// Timers, tick counter and lists on the injected clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "input/timers.h"
#include "platform/clock.h"

namespace {

std::vector<int> fired;
void record(int id) { fired.push_back(id); }

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_test_fake(1715524200);
        timers_reset();
        fired.clear();
    }
    void TearDown() override
    {
        timers_reset();
        clock_reset();
    }
    // Moves the clock so that programTick() reads `tick` (the first reading starts the count).
    static void go_to_tick(uint32_t tick)
    {
        if (programTick() == 0) {
            clock_test_set_ticks(1);
            programTick();
        }
        clock_test_set_ticks(static_cast<int32_t>(tick + 1));
        ASSERT_EQ(tick, programTick());
    }
};

TEST_F(TimersTest, ProgramTickCountsFromFirstReading)
{
    clock_test_set_ticks(50);
    EXPECT_EQ(0u, programTick()); // the first reading adds nothing
    clock_test_set_ticks(60);
    EXPECT_EQ(10u, programTick());
    EXPECT_EQ(10u, programTick());
    clock_test_set_ticks(1000);
    EXPECT_EQ(950u, programTick());
}

TEST_F(TimersTest, ProgramTickAcrossZeroAddsNothing)
{
    clock_test_set_ticks(-5);
    ASSERT_EQ(-5, clock_ticks());
    programTick();
    clock_test_set_ticks(-2);
    ASSERT_EQ(-2, clock_ticks());
    EXPECT_EQ(3u, programTick()); // both negative: the difference counts
    clock_test_set_ticks(4);
    EXPECT_EQ(3u, programTick()); // across zero: nothing
    clock_test_set_ticks(9);
    EXPECT_EQ(8u, programTick());
}

TEST_F(TimersTest, TimersRunOnAcrossTheWrapOfTheCount)
{
    // Drive the 32-bit count close to its wrap: up the positive side, then
    // up the negative side (the jump across zero adds nothing).
    clock_test_set_ticks(1);
    programTick();
    clock_test_set_ticks(2147483647);
    programTick();
    clock_test_set_ticks(-2147483647);
    programTick();
    clock_test_set_ticks(-30);
    uint32_t t = programTick();
    ASSERT_EQ(4294967263u, t); // 33 ticks before the wrap
    int id = setTimer(1000, record); // due 18 ticks later
    clock_test_set_ticks(-12);
    EXPECT_EQ(t + 18, programTick());
    checkTimer();
    EXPECT_TRUE(fired.empty());
    clock_test_set_ticks(10); // across zero: nothing added, the reading starts over
    programTick();
    clock_test_set_ticks(11);
    EXPECT_EQ(t + 19, programTick());
    checkTimer();
    EXPECT_EQ(std::vector<int>{id}, fired);
    clock_test_set_ticks(40); // past the wrap of the count
    EXPECT_EQ(static_cast<uint32_t>(t + 48), programTick());
    EXPECT_LT(programTick(), 100u);
    checkTimer();
    EXPECT_EQ(2u, fired.size()); // due t + 37 (after the wrap), now t + 48
}

TEST_F(TimersTest, PeriodsInTicks)
{
    // Period -> the first tick (after creation at tick 100) at which it fires.
    struct Case {
        unsigned ms;
        uint32_t fires_at;
    } cases[] = {{1000, 119}, {100, 103}, {30, 102}, {20, 101}, {60000, 1193}, {10000, 283}};
    for (const Case &c : cases) {
        timers_reset();
        fired.clear();
        clock_test_fake(0);
        go_to_tick(100);
        int id = setTimer(c.ms, record);
        ASSERT_EQ(1, id);
        go_to_tick(c.fires_at - 1);
        checkTimer();
        EXPECT_TRUE(fired.empty()) << c.ms;
        go_to_tick(c.fires_at);
        checkTimer();
        EXPECT_EQ(std::vector<int>{1}, fired) << c.ms;
    }
}

TEST_F(TimersTest, FiresOncePerCheckAndRearmsFromNow)
{
    go_to_tick(100);
    int id = setTimer(1000, record); // due 118
    go_to_tick(300);                 // far past due: a slow callback or a long wait
    checkTimer();
    checkTimer(); // same tick: nothing happens
    EXPECT_EQ(std::vector<int>{id}, fired);
    go_to_tick(301);
    checkTimer();
    EXPECT_EQ(1u, fired.size()); // re-armed to 318, no catching up
    go_to_tick(319);
    checkTimer();
    EXPECT_EQ(2u, fired.size());
}

void slow_callback(int id)
{
    fired.push_back(id);
    clock_test_advance_ms(2000); // takes two seconds: longer than its period
}

TEST_F(TimersTest, SlowCallbackFiresOncePerCheck)
{
    go_to_tick(100);
    int id = setTimer(1000, slow_callback);
    go_to_tick(119);
    for (int pass = 1; pass <= 4; ++pass) {
        checkTimer();
        EXPECT_EQ(static_cast<size_t>(pass), fired.size()) << pass;
    }
    EXPECT_EQ((std::vector<int>{id, id, id, id}), fired);
}

TEST_F(TimersTest, TimersFireInOrderOfCreation)
{
    go_to_tick(10);
    int a = setTimer(1000, record);
    int b = setTimer(100, record);
    int c = setTimer(1000, record);
    go_to_tick(40);
    checkTimer();
    EXPECT_EQ((std::vector<int>{a, b, c}), fired);
}

TEST_F(TimersTest, IdentifiersWrapAndRunOut)
{
    std::vector<int> ids;
    for (int i = 0; i < 64; ++i)
        ids.push_back(setTimer(1000, record));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(i + 1, ids[i]);
    EXPECT_EQ(-1, setTimer(1000, record)); // the 65th
    EXPECT_EQ(0, clearTimer(10));
    EXPECT_EQ(0, clearTimer(3));
    EXPECT_EQ(3, setTimer(1000, record));  // from 65 wrapping: 1, 2 held, 3 free
    EXPECT_EQ(10, setTimer(1000, record)); // after 3: the next free one
    EXPECT_EQ(-1, setTimer(1000, record));
    // The only free identifier is the last one issued: it is found (tried last).
    EXPECT_EQ(0, clearTimer(10));
    EXPECT_EQ(10, setTimer(1000, record));
}

TEST_F(TimersTest, ClearAndDelete)
{
    int a = setTimer(1000, record);
    EXPECT_EQ(-1, clearTimer(a + 1));
    EXPECT_EQ(-1, clearTimer(0));
    EXPECT_EQ(0, clearTimer(a));
    EXPECT_EQ(-1, clearTimer(a));
    setTimer(1000, record);
    setTimer(100, record);
    EXPECT_EQ(0, deleteTimer());
    go_to_tick(1000);
    checkTimer();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(0, deleteTimer());
}

int self_clearing_id = 0;
int other_id = 0;
void clear_self_and_other(int id)
{
    fired.push_back(id);
    clearTimer(id);
    clearTimer(other_id);
    setTimer(100, record);
}

TEST_F(TimersTest, CallbackMayClearAndCreateTimers)
{
    go_to_tick(10);
    self_clearing_id = setTimer(100, clear_self_and_other);
    other_id = setTimer(100, record);
    go_to_tick(20);
    checkTimer();
    EXPECT_EQ(std::vector<int>{self_clearing_id}, fired); // the other was cleared before its turn
    go_to_tick(30);
    checkTimer();
    EXPECT_EQ(2u, fired.size()); // only the new timer is left
}

TEST(Lists, AddRemoveWalk)
{
    int a = 1, b = 2, c = 3;
    ListNode *head = nullptr;
    EXPECT_EQ(0, addList(&head, &a));
    EXPECT_EQ(0, addList(&head, &b));
    EXPECT_EQ(-1, addList(&head, &a)); // already there: unchanged
    EXPECT_EQ(0, addList(&head, &c));
    std::string walk;
    for (ListNode *n = head; n; n = nextList(n))
        walk += std::to_string(*static_cast<int *>(getList(n)));
    EXPECT_EQ("123", walk);
    EXPECT_EQ(0, removeList(&head, &b));
    EXPECT_EQ(-1, removeList(&head, &b));
    EXPECT_EQ(&a, getList(head));
    EXPECT_EQ(&c, getList(nextList(head)));
    EXPECT_EQ(nullptr, nextList(nextList(head)));
    EXPECT_EQ(0, removeList(&head, &a));
    EXPECT_EQ(&c, getList(head));
    EXPECT_EQ(nullptr, nextList(nullptr));
    EXPECT_EQ(nullptr, getList(nullptr));
    EXPECT_EQ(0, deleteList(&head, 0));
    EXPECT_EQ(nullptr, head);
    EXPECT_EQ(-1, removeList(&head, &a));
}

TEST(Lists, DeleteListFreesElements)
{
    ListNode *head = nullptr;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(0, addList(&head, std::malloc(16)));
    EXPECT_EQ(0, deleteList(&head, 1)); // the leak checker sees anything left
    EXPECT_EQ(nullptr, head);
    EXPECT_EQ(0, deleteList(&head, 1));
}

} // namespace
