// The commit path of the log: the same steps for a QSO typed on the entry
// line and for one that arrives from the stations sharing the directory.
#include "log/commit.h"

#include <algorithm>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "lists/dxcc.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "scoring/points.h"

namespace {

struct Queued {
    int slot;
    int origin;
};
std::vector<Queued> burst;

QsoRecord *slot_record(int slot)
{
    return slot >= 0 && slot < LOGGEN_SIZE ? loggen[slot].get() : nullptr;
}

void stamp(QsoRecord &q) { q.dxcc = static_cast<int16_t>(dxcc_number(q.call)); }

// Written, then announced; the common file only for this station's own QSOs.
int write_and_announce(int slot, int origin, LogEvent *answer, bool edited = false)
{
    if (save_of_log(slot, origin != ORIGIN_COMMON ? 1 : 0) != 1)
        return 0;
    LogEvent ev;
    ev.slot = slot;
    ev.origin = origin;
    ev.edited = edited;
    event_announce(EV_QSO_COMMITTED, ev);
    if (answer)
        *answer = ev;
    return 1;
}

} // namespace

int log_commit(int slot, int origin, int flags, LogEvent *event)
{
    QsoRecord *q = slot_record(slot);
    if (!q)
        return 0;
    stamp(*q);
    // The points of the QSO in the entry line, and of the later QSOs it
    // touches; a QSO elsewhere (or one that moved) rescores the whole log.
    calc_points((flags & COMMIT_RECOUNT) ? 1 : 0, slot);
    return write_and_announce(slot, origin, event, (flags & COMMIT_EDIT) != 0);
}

void log_commit_queue(int slot, int origin)
{
    QsoRecord *q = slot_record(slot);
    if (!q)
        return;
    stamp(*q);
    const auto same = [slot](const Queued &e) { return e.slot == slot; };
    if (std::find_if(burst.begin(), burst.end(), same) == burst.end())
        burst.push_back({slot, origin});
}

int log_commit_burst()
{
    if (burst.empty())
        return 0;
    const std::vector<Queued> done = std::move(burst);
    burst.clear();
    calc_points(1);
    int n = 0;
    for (const Queued &e : done)
        n += write_and_announce(e.slot, e.origin, nullptr);
    LogEvent changed;
    changed.origin = done.front().origin;
    event_announce(EV_LOG_CHANGED, changed);
    return n;
}

void log_commit_reset() { burst.clear(); }
