// Timers, the tick counter and the list module.
#include "input/timers.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/clock.h"

namespace {

constexpr int TIMER_MAX_ID = 64;

// One timer, kept as an element of the timer list (malloc'ed).
struct TimerRecord {
    int16_t id;          // 1 to 64
    unsigned period;     // milliseconds
    uint32_t due;        // fires when the tick count is past this (compared as signed 32-bit distance)
    TimerCallback callback;
};

struct TimersState {
    ListNode *timers = nullptr; // in order of creation
    int last_id = 0;            // last identifier issued
    uint32_t last_check = 0;    // tick count of the last check
    uint32_t ticks = 0;         // accumulated tick count
    int32_t last_raw = 0;       // last reading of the clock's tick count
};
TimersState tm_state;

// Nearest whole number of ticks for a period: 100 ms -> 2, 1000 ms -> 18, 20 ms -> 0.
uint32_t ticks_of(unsigned ms)
{
    return static_cast<uint32_t>(ms * 18.2 / 1000 + 0.5);
}

TimerRecord *find_timer(int id)
{
    for (ListNode *n = tm_state.timers; n; n = n->next) {
        auto *t = static_cast<TimerRecord *>(n->element);
        if (t->id == id)
            return t;
    }
    return nullptr;
}

bool timer_alive(const TimerRecord *rec)
{
    for (ListNode *n = tm_state.timers; n; n = n->next)
        if (n->element == rec)
            return true;
    return false;
}

} // namespace

uint32_t programTick()
{
    int32_t raw = clock_ticks();
    if (raw == tm_state.last_raw)
        return tm_state.ticks;
    if ((raw > 0 && tm_state.last_raw > 0) || (raw < 0 && tm_state.last_raw < 0)) {
        int64_t diff = static_cast<int64_t>(raw) - tm_state.last_raw;
        tm_state.ticks += static_cast<uint32_t>(diff < 0 ? -diff : diff);
    }
    tm_state.last_raw = raw;
    return tm_state.ticks;
}

int setTimer(unsigned ms, TimerCallback callback)
{
    // The search runs over all 64 identifiers from the one after the last
    // issued, so the last issued one is tried last, and only when it is free.
    int id = -1;
    for (int k = 1; k <= TIMER_MAX_ID; ++k) {
        int cand = (tm_state.last_id + k - 1) % TIMER_MAX_ID + 1;
        if (!find_timer(cand)) {
            id = cand;
            break;
        }
    }
    if (id < 0)
        return -1;
    auto *rec = static_cast<TimerRecord *>(std::malloc(sizeof(TimerRecord)));
    if (!rec)
        return -2;
    rec->id = static_cast<int16_t>(id);
    rec->period = ms;
    rec->due = programTick() + ticks_of(rec->period);
    rec->callback = callback;
    if (addList(&tm_state.timers, rec) != 0) {
        std::free(rec);
        return -2;
    }
    tm_state.last_id = id;
    return id;
}

int clearTimer(int id)
{
    TimerRecord *rec = find_timer(id);
    if (!rec)
        return -1;
    removeList(&tm_state.timers, rec);
    std::free(rec);
    return 0;
}

int deleteTimer()
{
    return deleteList(&tm_state.timers, 1);
}

void checkTimer()
{
    uint32_t now = programTick();
    if (now == tm_state.last_check)
        return;
    tm_state.last_check = now;
    // The timers of this pass are taken first: a callback may create or clear timers.
    std::vector<TimerRecord *> pass;
    for (ListNode *n = tm_state.timers; n; n = n->next)
        pass.push_back(static_cast<TimerRecord *>(n->element));
    for (TimerRecord *rec : pass) {
        if (!timer_alive(rec))
            continue;
        if (static_cast<int32_t>(rec->due - now) < 0) {
            if (rec->callback)
                rec->callback(rec->id);
            // Re-armed from now, not from the old due tick: no catching up.
            if (timer_alive(rec))
                rec->due = now + ticks_of(rec->period);
        }
    }
}

int addList(ListNode **head, void *element)
{
    if (!head)
        return -2;
    ListNode **link = head;
    while (*link) {
        if ((*link)->element == element)
            return -1;
        link = &(*link)->next;
    }
    auto *node = new (std::nothrow) ListNode{element, nullptr};
    if (!node)
        return -2;
    *link = node;
    return 0;
}

int removeList(ListNode **head, void *element)
{
    if (!head)
        return -1;
    for (ListNode **link = head; *link; link = &(*link)->next) {
        if ((*link)->element == element) {
            ListNode *gone = *link;
            *link = gone->next;
            delete gone;
            return 0;
        }
    }
    return -1;
}

int deleteList(ListNode **head, int free_elements)
{
    if (!head)
        return 0;
    ListNode *n = *head;
    *head = nullptr;
    while (n) {
        ListNode *next = n->next;
        if (free_elements == 1)
            std::free(n->element);
        delete n;
        n = next;
    }
    return 0;
}

ListNode *nextList(ListNode *node)
{
    return node ? node->next : nullptr;
}

void *getList(ListNode *node)
{
    return node ? node->element : nullptr;
}

void timers_reset()
{
    deleteTimer();
    tm_state = TimersState{};
}
