// Schedules: up to 100 agreed contacts in a sked file of INFO\SKEDFILE\,
// an editor, and an alarm (the " Sked info " window, a notice and beeps)
// when a sked's time comes, in log or local time, or every hour.
#pragma once

// 1 at the start of a contest run, 0 at its end.
int sked_init(int on);
// The " Sked setup " menu.
int sk_setup();
// The sked editor.
int sked_edit();
// Shows (1), hides (0) or registers (above 1) the " Sked info " window.
int sked_view(int how);
// The sked file changed in the setup menu from old_name to new_name.
int sked_read_file(const char *new_name, const char *old_name);
