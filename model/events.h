// Events of the log: a sender announces what happened once; the parts that
// react to it (the call lookup, the network, the windows, later ones) have
// subscribed at start. Receivers run in the order they subscribed, on the
// program's one loop.
#pragma once

// Where a QSO that enters or changes the log comes from.
enum QsoOrigin {
    ORIGIN_ENTRY = 0,   // typed on the entry line (a new QSO or an older one edited)
    ORIGIN_COMMON = 1,  // a line of the common file of the stations sharing a directory
    ORIGIN_WSJTX = 2,   // logged by a digital-mode program (WSJT-X, JTDX, MSHV): this station's own
};

enum EventKind {
    EV_QSO_COMMITTED = 0,  // one QSO was written to the log
    EV_LOG_CHANGED = 1,    // QSOs changed under the entry line (a burst from the common file)
    EV_LOG_RELOADED = 2,   // the table was read or reordered as a whole; the entry line follows the last QSO
    EV_KINDS = 3,
};

// What an event tells. A receiver may answer through the answer fields.
struct LogEvent {
    int slot = -1;               // the QSO (EV_QSO_COMMITTED)
    int origin = ORIGIN_ENTRY;   // QsoOrigin
    bool edited = false;         // the QSO was in the log before: an older QSO changed
    bool new_call = false;       // answer: the QSO's station is new in the call file
};

using EventFn = void (*)(LogEvent &event);

// Adds a receiver (once; a second subscription of the same function is ignored).
void event_subscribe(EventKind kind, EventFn fn);
void event_unsubscribe(EventKind kind, EventFn fn);
// Hands the event to every receiver of its kind.
void event_announce(EventKind kind, LogEvent &event);
// Forgets every receiver (the end of a run, tests).
void events_reset();
