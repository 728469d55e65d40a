// What follows a committed QSO: the station goes into the call lookup, a
// QSO of this station goes to the station network, and the log window shows
// a log that changed under the entry line. And the ports' functions.
#include "core/listen.h"

#include "core/mainmenu.h"
#include "geo/datetime.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "model/events.h"
#include "model/ports.h"
#include "net/bcast.h"
#include "net/dnet.h"
#include "net/kst.h"

namespace {

const QsoRecord *committed(const LogEvent &ev)
{
    return ev.slot >= 0 && ev.slot < LOGGEN_SIZE ? loggen[ev.slot].get() : nullptr;
}

// A QSO this station made (typed, or logged by a digital-mode program) goes
// to the others on the network; one that came from them (the common file)
// they have already.
void to_network(LogEvent &ev)
{
    const QsoRecord *q = committed(ev);
    if (q && q->qMark == ' ' && ev.origin != ORIGIN_COMMON)
        dnet_send_qso(ev.slot);
}

// A QSO of this station goes out as a UDP broadcast; one made by another
// station of the group is that station's to tell.
void to_broadcast(LogEvent &ev)
{
    if (ev.origin != ORIGIN_COMMON)
        bcast_qso(ev.slot, ev.edited);
}

// A counting QSO's station, dated by the QSO's own time.
void to_call_lookup(LogEvent &ev)
{
    const QsoRecord *q = committed(ev);
    if (!q || q->qMark != ' ')
        return;
    char date[16] = "";
    str_datetime(1, q->when, date);
    ev.new_call = add_lookup(LK_QSO, q->call, q->loc, q->band, date) == 1;
}

// The log window follows a log that changed while a QSO is being typed.
void to_log_window(LogEvent &) { edit_qso(EDIT_QSO_END_KEEP); }

// A log read or reordered as a whole: the window shows its end and the new
// entry line.
void log_window_to_end(LogEvent &) { logend_disp(); }

// The receivers of the log's events, in the order they run.
struct Receiver {
    EventKind kind;
    EventFn fn;
};
constexpr Receiver kReceivers[] = {
    {EV_QSO_COMMITTED, to_network},     {EV_QSO_COMMITTED, to_call_lookup},    {EV_QSO_COMMITTED, to_broadcast},
    {EV_LOG_CHANGED, to_log_window},    {EV_LOG_RELOADED, log_window_to_end}, {EV_QSO_COMMITTED, kst_qso_committed},
    {EV_LOG_RELOADED, kst_log_reloaded},
};

} // namespace

void run_listeners(bool on)
{
    for (const Receiver &r : kReceivers) {
        if (on)
            event_subscribe(r.kind, r.fn);
        else
            event_unsubscribe(r.kind, r.fn);
    }
}

void wire_ports()
{
    entry_port.new_call_loc = log_new_call_loc;
    entry_port.band_to = log_band_to;
    entry_port.saving = log_saving;
    entry_port.other_station = log_other_station;
    terminal_port.send_file = [] { lsm_view_export(2, " Send file "); };
    lookup_port.window = lookup_view;
    lookup_port.print = lookup_window_print;
    lookup_port.ready = lookup_view_ready;
    lookup_port.search = do_lookup;
    lookup_port.sole_station = lookup_sole_listed;
}
