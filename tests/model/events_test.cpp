// The event registry: receivers in the order they subscribed, once each,
// answers through the event, and receivers that change the list as they run.
#include <gtest/gtest.h>

#include <string>

#include "model/events.h"

namespace {

std::string heard;

void first(LogEvent &ev) { heard += "first" + std::to_string(ev.slot) + " "; }
void second(LogEvent &ev)
{
    heard += "second ";
    ev.new_call = true;
}
void leaves(LogEvent &)
{
    heard += "leaves ";
    event_unsubscribe(EV_QSO_COMMITTED, leaves);
}

struct Events : ::testing::Test {
    void SetUp() override
    {
        events_reset();
        heard.clear();
    }
    void TearDown() override { events_reset(); }
};

} // namespace

TEST_F(Events, ReceiversRunInOrderOnceEachAndAnswer)
{
    event_subscribe(EV_QSO_COMMITTED, first);
    event_subscribe(EV_QSO_COMMITTED, second);
    event_subscribe(EV_QSO_COMMITTED, first);  // a second subscription is ignored
    event_subscribe(EV_LOG_CHANGED, second);
    LogEvent ev;
    ev.slot = 7;
    event_announce(EV_QSO_COMMITTED, ev);
    EXPECT_EQ("first7 second ", heard);
    EXPECT_TRUE(ev.new_call);

    heard.clear();
    event_unsubscribe(EV_QSO_COMMITTED, first);
    LogEvent again;
    event_announce(EV_QSO_COMMITTED, again);
    EXPECT_EQ("second ", heard);
    // Kinds out of range and null receivers are refused quietly.
    event_subscribe(static_cast<EventKind>(EV_KINDS), first);
    event_subscribe(EV_QSO_COMMITTED, nullptr);
    heard.clear();
    event_announce(static_cast<EventKind>(EV_KINDS), again);
    event_announce(EV_QSO_COMMITTED, again);
    EXPECT_EQ("second ", heard);
}

TEST_F(Events, AReceiverMayLeaveWhileItRuns)
{
    event_subscribe(EV_QSO_COMMITTED, leaves);
    event_subscribe(EV_QSO_COMMITTED, second);
    LogEvent ev;
    event_announce(EV_QSO_COMMITTED, ev);
    event_announce(EV_QSO_COMMITTED, ev);
    EXPECT_EQ("leaves second second ", heard);
}
