// The receivers of each event kind, in the order they subscribed.
#include "model/events.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

std::array<std::vector<EventFn>, EV_KINDS> receivers;

bool valid(EventKind kind) { return kind >= 0 && kind < EV_KINDS; }

} // namespace

void event_subscribe(EventKind kind, EventFn fn)
{
    if (!valid(kind) || !fn)
        return;
    auto &list = receivers[kind];
    if (std::find(list.begin(), list.end(), fn) == list.end())
        list.push_back(fn);
}

void event_unsubscribe(EventKind kind, EventFn fn)
{
    if (!valid(kind))
        return;
    auto &list = receivers[kind];
    list.erase(std::remove(list.begin(), list.end(), fn), list.end());
}

void event_announce(EventKind kind, LogEvent &event)
{
    if (!valid(kind))
        return;
    // A copy: a receiver may subscribe or unsubscribe while it runs.
    const std::vector<EventFn> list = receivers[kind];
    for (EventFn fn : list)
        fn(event);
}

void events_reset()
{
    for (auto &list : receivers)
        list.clear();
}
