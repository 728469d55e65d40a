// Schedules: up to 100 agreed contacts in a sked file of INFO\SKEDFILE\,
// an editor, and an alarm (the " Sked info " window, a notice and beeps)
// when a sked's time comes, in log or local time, or every hour.
#pragma once

#include <cstdint>

// The skeds of the table.
constexpr int SKED_MAX = 100;

// One sked (texts zero-terminated within their size).
struct Sked {
    int16_t time = 0;    // HHMM (1430 is 14:30); below 60 also that minute of every hour
    int16_t local = 0;   // 0 log time ('z'), 1 the computer's local time ('L')
    char call[15] = {};  // call sign, blank-padded to 14 characters
    char freq[11] = {};  // frequency text in MHz, right-aligned in 10 characters
    char info[21] = {};  // free text, blank-padded to 20 characters, or empty
};

// 1 at the start of a contest run, 0 at its end.
int sked_init(int on);
// The " Sked setup " menu.
int sk_setup();
// The sked editor.
int sked_edit();
// Shows (1) or hides (0) the " Sked info " window and records it in
// SKED.SET; above 1 pops it up for that many seconds and registers it with
// the temporary displays (the cycling key brings it back). "No sked file
// loaded !" and 0 while the window does not exist.
int sked_view(int how);
// The sked file changed in the setup menu from old_name to new_name.
int sked_read_file(const char *new_name, const char *old_name);

// Adds a sked in log time to the table of the sked file and writes the file:
// time HHMM, or -1 for the log time now; freq in MHz, info free text (both
// may be empty). 1 added; 0 with "No sked file name !" when no sked file is
// chosen, or "Sked table full (100) !" when the table is full.
int sked_add(const char *call, const char *freq, const char *info, int time = -1);

// The skeds in the table now, and one of them (null outside 0..count-1).
int sked_count();
const Sked *sked_at(int index);
// Destroys the window, takes the alarm check out and empties the table and
// the settings without writing anything (tests).
void sked_reset();
