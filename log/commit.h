// The one way a QSO enters or changes the log, whatever its origin: stamped
// (its country), scored, written to DORVEN.LOG (and to the common file when
// this station made it), then announced as EV_QSO_COMMITTED. What reacts to
// a saved QSO (the call lookup, the network, the windows) has subscribed to
// the event; nothing here calls it by name.
#pragma once

#include "model/events.h"

// The QSO moved to another band or mode: the whole log is scored anew.
constexpr int COMMIT_RECOUNT = 1;
// The QSO was saved before (an older QSO edited): told to the receivers.
constexpr int COMMIT_EDIT = 2;

// Commits the QSO in slot. event (may be null) receives what the receivers
// answered. 1 when written; 0 when the line could not be written (nothing
// is announced then).
int log_commit(int slot, int origin, int flags, LogEvent *event = nullptr);

// A burst of QSOs from elsewhere (the common file): each placed QSO is
// queued, and the burst is committed as a whole by log_commit_burst(): one
// recount of the log, each line written and announced, then EV_LOG_CHANGED
// once. Returns the number of QSOs committed.
void log_commit_queue(int slot, int origin);
int log_commit_burst();
// Forgets a queued burst (the end of a log).
void log_commit_reset();
