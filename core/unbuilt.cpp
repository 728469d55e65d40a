// Placeholders for the operations of subsystems that are not built yet; see
// core/unbuilt.h. Removed entry by entry as each subsystem lands.
#include "core/unbuilt.h"

#include <cstring>
#include <memory>

#include "core/config.h"
#include "core/settings.h"
#include "log/logfile.h"
#include "log/qso.h"

int add_lookup(int, const char *, const char *, int, const char *)
{
    return 0;
}

void calc_points(int) {}

int bad_call(const char *call)
{
    if (!call || std::strlen(call) < 3 || call[0] == ' ' || call[1] == ' ' || call[2] == ' ')
        return 1;
    for (const char *p = call; *p; ++p)
        if (*p >= '0' && *p <= '9')
            return 0;
    return 1;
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

void logend_disp() {}

int edit_qso(int)
{
    return 1;
}

// ==== Contest directory, year and date (core/contest.h) ====

int log_select()
{
    return 0;
}
int log_setup(int)
{
    return 0;
}
int lsm_sel_call()
{
    return 0;
}
int year_selection(const char *)
{
    return 0;
}
int lsm_sel_year()
{
    return 0;
}
const char *year_pattern()
{
    return "";
}
int lsm_sel_date(const char *)
{
    return 0;
}
int save_new_contest()
{
    return 1;
}
int setup_datetime(int)
{
    return 1;
}
int set_datetime(const char *, const char *)
{
    return 1;
}
int select_onoffline()
{
    return 1;
}
int selecttimetype()
{
    return 1;
}
void settimetype()
{
    if (my.utc_offset < -24 || my.utc_offset > 24)
        my.utc_offset = 0;
    my.timeOffset = my.time_type == 0 ? 0 : my.time_type == 1 ? my.utc_offset : my.utc_offset + 1;
}
int contestDayIsBad(time_t)
{
    return 0;
}
void contest_open_reset() {}

// ==== Menu bars and start-menu tools (core/mainmenu.h) ====

void run_menu(int) {}

namespace {
int no_drop_down(int, int)
{
    return 1;
}
} // namespace

MenuBarItem main_startmenu[] = {{"Dorven", "D", no_drop_down, 0}, {"Help", "H", no_drop_down, 0}, {}};
MenuBarItem conf_startmenu[] = {{"Help", "H", no_drop_down, 0}, {}};

int dorven_start_menu(int, int) { return 1; }
int file_menu(int, int) { return 1; }
int qso_menu(int, int) { return 1; }
int loc_menu(int, int) { return 1; }
int info_menu(int, int) { return 1; }
int pr_menu(int, int) { return 1; }
int help_menu(int, int) { return 1; }
void lsm_view_export(int, const char *) {}
int lsm_ves_data(int, const char *, const char *) { return 0; }
int lsm_import() { return 0; }
int lsm_update_year() { return 0; }
int lsm_create_callfile() { return 0; }
int mlog_start(const char *) { return 0; }
void mlog_end() {}
void mlog_year_qsl_update() {}
void view_about() {}
void view_memory() {}
void mainmenu_reset() {}

// ==== Other subsystems ====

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

void on_offline(int offline)
{
    my.offline = static_cast<int16_t>(offline);
}

int file_qsl(int, int) { return 1; }
int file_year() { return 1; }
int points_start_end(int) { return 1; }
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
