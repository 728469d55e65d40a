// The checks of the entry line: the field left, the save with its
// questions, and the mode and propagation that a report switches to.
#include "log/entrycheck.h"

#include <cstdio>
#include <cstring>

#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/checks.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/window.h"

namespace {

// Callers must first check that the slot under my.qso_current holds a record; log_check and
// log_save do so before calling it.
QsoRecord &entry() { return *loggen[my.qso_current]; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The typed time of the entry line, or the entry QSO's own time when the
// log window shows no time field.
const char *typed_time(char *own)
{
    // The field's own text wins; with no time field, a QSO whose time is 0 shows four blanks,
    // otherwise its time is formatted into own, which must have room for it.
    EditField *f = log_field(LF_TIME);
    if (f && f->text)
        return f->text;
    if (entry().when == 0)
        return std::strcpy(own, "    ");
    return str_datetime(2, entry().when, own);
}

// Shows a save-time problem with "[OK=Enter]" and the field red, and waits
// for a key: true when Enter accepted it; any other key goes to the field.
bool accept_problem(const char *text, int field)
{
    char line[64];
    std::snprintf(line, sizeof line, "%-15s[OK=Enter]", text);
    msg_update(1, line);
    display_red(log_field(field));
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    display_red(nullptr);
    // Either key code counts as acceptance; any other key is handed to the field, so that
    // keystroke still edits it.
    if (key == KEY_ENTER || key == 0xE00D)
        return true;
    log_field_key(field, key, shift);
    return false;
}

void apply_mode(int mode_slot)
{
    // Nothing happens when automatic mode switching is off or the table has no slot for the wanted
    // mode (negative).
    if (!mode_cw_ssb[0] || mode_slot < 0)
        return;
    entry().mode = static_cast<int16_t>(mode_slot);
    log_disp(LOG_COL_MODE);
}

void apply_prop(int prop_slot)
{
    if (!type_a_t[0] || prop_slot < 0)
        return;
    entry().prop = static_cast<int16_t>(prop_slot);
    log_disp(LOG_COL_PROP);
}

// The mode chosen for aurora or rain scatter: 0 CW, 1 SSB, 2 no change.
void follow_mode(int setting)
{
    // Any other setting, such as 2, leaves the mode as it is.
    if (setting == 0)
        apply_mode(mode_cw_ssb[1]);
    else if (setting == 1)
        apply_mode(mode_cw_ssb[2]);
}

void to_tropo_from_aur_rs()
{
    // Only a QSO on AUR or RS goes back to TR; the p >= 0 test keeps a negative propagation from
    // matching a table entry of -1.
    int p = entry().prop;
    if (p >= 0 && (p == type_a_t[2] || p == type_a_t[3]))
        apply_prop(type_a_t[1]);
}

} // namespace

int log_check(int field)
{
    if (!loggen[my.qso_current])
        return 0;
    QsoRecord &q = entry();
    char buf[32];
    int result = 0;
    switch (field) {
    case LF_TIME: {
        if (bad_time(my.qso_current, typed_time(buf))) {
            msg_update(1, "Check QSO time !");
            display_red(log_field(LF_TIME));
            return 1;
        }
        // After a good check the field's first four characters are rewritten from the QSO's parsed
        // time, so a short entry such as two minute digits shows in its full form.
        EditField *f = log_field(LF_TIME);
        if (f && f->text && f->width >= 4) {
            std::memcpy(f->text, str_datetime(2, q.when, nullptr), 4);
            display_text(f);
        }
        log_disp(LOG_COL_TIME);
        log_disp(LOG_DISP_INFO);
        return 0;
    }
    case LF_CALL: {
        // The duplicate test comes before the call test, and its QSO number is returned as it is.
        int dup = dup_call(q.call, q.band, my.qso_current);
        if (dup) {
            std::snprintf(buf, sizeof buf, "Dup with qso #%d !", dup);
            msg_update(0, buf);
            return dup;
        }
        if (bad_call(q.call)) {
            msg_update(0, "Bad call !");
            return 1;
        }
        return 0;
    }
    case LF_TXRST:
        result = bad_rst(my.qso_current, 0, q.txRst);
        if (result)
            msg_update(0, "Bad tx rst !");
        // bad_rst may just have set the Q mark; for heard, try and beacon QSOs the sent report
        // alone drives the switching.
        if (is_heard_try_beacon(q.qMark))
            switch_mode(q.txRst);
        return result;
    case LF_RXRST:
        result = bad_rst(my.qso_current, 1, q.rxRst);
        if (result) {
            msg_update(0, "Bad rx rst !");
        } else if (my.edit_active == 0) {
            set_qso_time(0);
            result = -1;
        }
        switch_mode(is_heard_try_beacon(q.qMark) ? q.txRst : q.rxRst);
        return result;
    case LF_RXNO:
        if (bad_rxn(my.qso_current, q.rxNo)) {
            msg_update(0, "Bad number !");
            return 1;
        }
        return 0;
    case LF_LOC:
        if (bad_loc(q.loc)) {
            msg_update(0, "Bad locator !");
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int log_save()
{
    change_input(LF_CALL);
    if (!loggen[my.qso_current])
        return 0;
    QsoRecord &q = entry();
    int errors = 0;
    // QSOs marked 'C' skip every check. The mark is cleared and rebuilt from the sent report
    // first, because the checks below depend on it.
    if (q.qMark != 'C') {
        q.qMark = ' ';
        bad_rst(my.qso_current, 0, q.txRst);

        // Offline, a bad time cannot be accepted: the key goes to the time field and the save
        // stops.
        if (my.offline) {
            char buf[16];
            if (bad_time(my.qso_current, typed_time(buf))) {
                msg_update(1, "Check QSO time !");
                display_red(log_field(LF_TIME));
                uint16_t key = 0;
                int shift = 0;
                key_press(&key, &shift);
                display_red(nullptr);
                log_field_key(LF_TIME, key, shift);
                return 0;
            }
        }
        if (bad_call(q.call)) {
            if (!accept_problem("Bad call !", LF_CALL))
                return 0;
            ++errors;
        }
        if (bad_rst(my.qso_current, 1, q.rxRst)) {
            if (!accept_problem("Bad rx rst !", LF_RXRST))
                return 0;
            ++errors;
        }
        // Try QSOs skip the sent report; heard, try and beacon QSOs skip the locator and number,
        // and the number is checked only in numbered logs.
        if (q.qMark != 'T' && bad_rst(my.qso_current, 0, q.txRst)) {
            if (!accept_problem("Bad tx rst !", LF_TXRST))
                return 0;
            ++errors;
        }
        if (!is_heard_try_beacon(q.qMark) && bad_loc(q.loc)) {
            if (!accept_problem("Bad locator !", LF_LOC))
                return 0;
            ++errors;
        }
        if (!is_heard_try_beacon(q.qMark) && numbered_log() && bad_rxn(my.qso_current, q.rxNo)) {
            if (!accept_problem("Bad number !", LF_RXNO))
                return 0;
            ++errors;
        }
    }
    // Each accepted problem counts, and any of them marks the QSO 'B' unless it is '-' or heard,
    // try or beacon.
    if (errors && q.qMark != '-' && !is_heard_try_beacon(q.qMark))
        q.qMark = 'B';

    // Pending common-file lines are taken in before this save; an edit level above 1 drops back to
    // 1 afterwards.
    timer_read_log(0);
    int saved = do_log_save();
    if (my.edit_active > 1)
        my.edit_active = 1;
    return saved ? 1 : 0;
}

void switch_mode(const char *report)
{
    if (!report)
        return;
    // field_char gives a blank past the text's end, so a short report reads as blanks in its later
    // places.
    char c0 = field_char(report, 0), c1 = field_char(report, 1), c2 = field_char(report, 2);
    // Reports that begin with 'R' (RO and the R reports) leave mode and
    // propagation as they are.
    if (c0 == ' ' || c0 == 'R')
        return;
    // A two-character report such as "59" moves a CW QSO to SSB and returns AUR or RS to tropo.
    if (c1 != ' ' && c2 == ' ') {
        if (qso_on_cw(my.qso_current))
            apply_mode(mode_cw_ssb[2]);
        to_tropo_from_aur_rs();
        return;
    }
    // A third character 'A' (e.g. "59A") picks AUR and 'S' picks RS, each with its own mode
    // setting.
    if (c2 == 'A') {
        apply_prop(type_a_t[2]);
        follow_mode(my.aurora_mode);
        return;
    }
    if (c2 == 'S') {
        apply_prop(type_a_t[3]);
        follow_mode(my.scatter_mode);
        return;
    }
    // Three digits such as "599" move a non-CW QSO to CW; any other report changes nothing.
    if (!is_digit(c0) || !is_digit(c1) || !is_digit(c2))
        return;
    if (!qso_on_cw(my.qso_current))
        apply_mode(mode_cw_ssb[1]);
    to_tropo_from_aur_rs();
}
