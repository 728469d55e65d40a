// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed entry by entry as each subsystem lands.
#include "core/unbuilt.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "log/logfile.h"
#include "log/qso.h"

int add_lookup(int, const char *, const char *, int, const char *)
{
    return 0;
}

// ==== Log entry window (log/logwin.h) ====

int log_start_end(int how)
{
    if (how == 0) {
        log_file_start_end(0);
        return 1;
    }
    return log_file_start_end(1) < 0 ? -1 : 1;
}
int check_log(int key, int)
{
    return key;
}
int log_hotkey(uint16_t, int)
{
    return 0;
}
void step_input(int) {}
void change_input(int) {}
int edit_logfield(int, int)
{
    return 0;
}
int edit_qso(int)
{
    return 1;
}
void log_disp(int) {}
int next_band(int) { return 1; }
int next_mode(int) { return 1; }
int next_type(int) { return 1; }
int change_complet(int) { return 1; }
int goto_qso() { return 1; }
int copy_qso_info() { return 1; }
int set_qso_date(int32_t *) { return 0; }
void datetime_disp() {}
int add_qso_remark() { return 1; }
void log_new_call_loc(const char *, const char *, int) {}
int do_log_save()
{
    return save_of_log(my.qso_current, 1) == 1 ? 1 : 0;
}
void next_qso()
{
    if (my.edit_active)
        return;
    int cur = my.qso_current + 1;
    if (cur >= QSO_SLOTS)
        return;
    my.qso_current = static_cast<int16_t>(cur);
    my.qso_count = static_cast<int16_t>(cur);
    if (!loggen[cur])
        loggen[cur] = std::make_unique<QsoRecord>();
    QsoRecord &e = *loggen[cur];
    const QsoRecord *prev = loggen[cur - 1].get();
    e.qsoIndex = static_cast<int16_t>(cur);
    if (prev) {
        if (my.offline)
            e.when = prev->when;
        e.band = prev->band;
        e.mode = prev->mode;
        e.prop = prev->prop;
    }
    e.qMark = e.lMark = e.dMark = e.mMark = ' ';
    e.dxcc = -1;
    setQsoNumber();
    if (contest.max_qso_number == MAX_QSO_999)
        while (e.txNo > 1000)
            e.txNo = static_cast<int16_t>(e.txNo - 1000);
    e.freq = NO_VALUE;
    e.qtf = NO_VALUE;
    std::memset(e.call, ' ', 14);
    e.call[14] = '\0';
    std::strcpy(e.txRst, "   ");
    std::strcpy(e.rxRst, "   ");
    std::strcpy(e.rxNo, contest.max_qso_number == MAX_QSO_9999 ? "    " : "   ");
    std::strcpy(e.msg, "      ");
    std::strcpy(e.loc, "      ");
}

void set_qso_time(int) {}
void on_offline(int offline)
{
    my.offline = static_cast<int16_t>(offline);
}
void logend_disp() {}
void log_redraw() {}
void loginfo_disp(int) {}
EditField *log_field(int)
{
    return nullptr;
}
void log_field_key(int, int, int) {}

// ==== Other subsystems ====




int file_qsl(int, int) { return 1; }
int file_year() { return 1; }
int do_testlog() { return 1; }
int do_com_stat_file(int) { return 1; }
int do_edi_file() { return 1; }
int do_adi_file() { return 1; }
int cat_adi_file(const char *, const char *) { return 1; }
int do_html_file(int) { return 1; }
int statToggel(int) { return 1; }
int ed_comment(int) { return 1; }
int lookup_start_end(int) { return 1; }
int find_autocall(int) { return 1; }
int locmap_quarter(int) { return 1; }
int show_qrb(int, const char *, const char *, const char *) { return 1; }
int square_map(const char *) { return 1; }
int loc_search() { return 1; }
int addName() { return 1; }
int bcn_reduction(const char *, int) { return 1; }
int note_add() { return 1; }
int term_init(int how)
{
    return how ? my.term_port : 0; // "started" with the chosen terminal type
}
int sked_init(int) { return 1; }


// --- Locator tools ---
int llc_start() { return 1; }
int ktf_start() { return 1; }

// --- Call file database ---
int select_callfile(const char *) { return 1; }
int sort_lookup(int) { return 1; }
int write_lookup(const char *, int) { return 1; }
int lookup_entries() { return 0; }

// --- Find toggles ---
int find_menu(int, int) { return 0; }

// --- Reference lists ---
int note_disp(int) { return 1; }
int bcn_ans_reduction(const char *, int) { return 1; }

// --- Statistics window ---
int statSetup() { return 1; }

// --- Schedules ---
int sk_setup() { return 1; }
int sked_edit() { return 1; }
int sked_view(int) { return 1; }

// --- Serial terminal ---
int term_setup(int) { return 1; }
int term_loop(int) { return 1; }

// --- DX cluster ---
int dx_setup() { return 1; }
int dxinfo_view(int) { return 1; }
int dx_dx_search(const char *) { return 1; }
int dx_send_dx(const char *, const char *) { return 1; }
int dx_chatSetup() { return 1; }

// --- Station network ---
int dnet_setup() { return 1; }
int dnet_info_toggle(int) { return 1; }
int dnet_chat_display(int) { return 1; }
int dnet_top_display() { return 1; }
int dnet_search(int, const char *) { return 1; }
