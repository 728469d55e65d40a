// The contest log file DORVEN.LOG: reading the journal into the QSO table,
// decoding and formatting lines, appending and rewriting, serial numbers,
// sorting by time, and the common file shared with other stations.
#include "log/logfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "log/commit.h"
#include "lookup/callfile.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "geo/datetime.h"
#include "input/timers.h"
#include "lists/dxcc.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/text.h"

char editdate[9] = {};
char edittime[7] = {};
int CurrentVersion = LOG_VERSION;
int CurrentTimeLength = 0;
ShareFile multiFs{};

namespace {

constexpr int NOTHING_READ = 20000;      // qso_current while no QSO line was read
constexpr int COMMON_LINES_PER_TICK = 99;
constexpr int COMMON_POLL_MS = 1000;
constexpr char SORT_IND_TEXT[] = "Sort QSO in time order";
constexpr char SORT_NEEDED_TEXT[] = "SORT NEEDED";

int ask_renumber_default();

// The module's own state.
struct LogFileModule {
    RenumberQuestionFn renumber_question = ask_renumber_default;
    bool read_only = false;     // the log is only read: nothing is written
    int commonTimer = 0;        // identifier of the common-file poll timer, 0 none
    bool headerNeeded = false;  // the file's last header names an older layout
    bool sortingShown = false;  // "Sort QSO in time order" is on the status line
    bool sortNeededShown = false; // "SORT NEEDED" is on the status line
    std::string stationToken;   // this run's part of the QSO identities it gives
    Indicator sortInd, sortNeededInd;
};
LogFileModule mod;

// --- Screen side: status-line indicators, the message line, questions ---

void show_message(int mode, const char *text)
{
    msg_update(mode, text);
}

int ask_yes_no(const char *const *lines)
{
    return msg_yes_no(lines) == 1 ? 1 : 0;
}

int ask_renumber_default()
{
    static const char *const lines[] = {
        "   Bad QSO number in DORVEN.LOG",
        "----------------------------------",
        " Do you want to recount the log ?",
        " (This doesn't handle qso number)",
        nullptr,
    };
    return ask_yes_no(lines);
}

bool common_in_use()
{
    return multiFs.readName.has_value();
}

// A token for the identities of the QSOs this run saves: five letters and
// digits, random, so that stations started at the same moment differ.
std::string make_station_token()
{
    std::uint64_t seed = static_cast<std::uint64_t>(clock_now_ms());
    try {
        std::random_device rd;
        seed ^= (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    } catch (const std::exception &) {
        // The clock alone.
    }
    std::mt19937_64 gen(seed);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, 35);
    std::string token;
    for (int i = 0; i < 5; ++i)
        token += digits[pick(gen)];
    return token;
}

// The slot of the logged QSO (0 .. qso_count-1) with this identity, looked
// for first at `hint`; -1 when the table has none.
int identity_slot(const std::string &id, int hint)
{
    if (id.empty())
        return -1;
    auto match = [&id](int s) {
        return s >= 0 && s < my.qso_count && s < LOGGEN_SIZE && loggen[s] && loggen[s]->id == id;
    };
    if (match(hint))
        return hint;
    for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE; ++s)
        if (match(s))
            return s;
    return -1;
}

// Gives the QSO in `slot` a new identity: the run's token, the QSO's date
// and time and its call, with ".n" behind it when another QSO has that.
void give_identity(int slot)
{
    QsoRecord &q = *loggen[slot];
    if (mod.stationToken.empty())
        mod.stationToken = make_station_token();
    char date[16] = {}, time[16] = {};
    str_datetime(1, q.when, date);
    str_datetime(3, q.when, time);
    std::string base = mod.stationToken + "." + date + time + ".";
    for (const char *c = q.call; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) || u == '/' || u == '-')
            base += *c;
    }
    base.resize(std::min<std::size_t>(base.size(), QSO_ID_MAX - 4));
    q.id.clear();  // never found as its own twin
    std::string id = base;
    for (int n = 2; identity_slot(id, slot) >= 0 && n < 1000; ++n)
        id = base + "." + std::to_string(n);
    q.id = id;
}

// Copies at most n characters of src into a field of size n+1, then pads it
// with blanks to `pad` characters (pad <= n).
template <std::size_t N> void copy_field(char (&dst)[N], const char *src, std::size_t pad = 0)
{
    copy_text(dst, src ? src : "");
    std::size_t n = std::strlen(dst);
    while (n < pad && n < N - 1)
        dst[n++] = ' ';
    dst[n] = '\0';
}

// strtok-like splitting of one line: consecutive separators count as one.
struct Fields {
    const char *p;
    // The next field up to one of `delims`, or false when none is left.
    bool next(std::string &out, const char *delims)
    {
        while (*p && std::strchr(delims, *p))
            ++p;
        if (!*p)
            return false;
        const char *start = p;
        while (*p && !std::strchr(delims, *p))
            ++p;
        out.assign(start, static_cast<std::size_t>(p - start));
        if (*p)
            ++p;
        return true;
    }
};

// A decimal number at the start of a text, clamped to the 16-bit range.
int16_t to_int16(const std::string &text)
{
    long v = std::strtol(text.c_str(), nullptr, 10);
    v = std::clamp(v, -32768L, 32767L);
    return static_cast<int16_t>(v);
}

std::string header_line()
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "*i%3.3d;%s;%s;%ld;\n", LOG_VERSION, logfile.address_tpl,
                  logfile.station_tpl, static_cast<long>(my.timeOffset));
    return buf;
}

// Reads one whole line (any length) of a local file; the line is cut to
// LOG_LINE_MAX characters and loses its CR LF. False at the end.
bool read_line(FILE *fp, std::string &line)
{
    return read_text_line(fp, line, static_cast<std::size_t>(LOG_LINE_MAX));
}

// True when the file is empty or missing, or its last byte ends a line.
bool ends_with_line_end(const std::string &path)
{
    FILE *fp = fs_fopen(path.c_str(), "rb");
    if (!fp)
        return true;
    bool ok = true;
    if (std::fseek(fp, 0, SEEK_END) == 0 && std::ftell(fp) > 0 && std::fseek(fp, -1, SEEK_END) == 0)
        ok = std::fgetc(fp) == '\n';
    std::fclose(fp);
    return ok;
}

// A QSO line carries at least the fields up to the bearing (field 21, 20 in
// the old layout); a shorter one is the piece of a line whose write failed
// half-way (a full disk) and must never replace a QSO.
bool whole_qso_line(const char *line)
{
    Fields f{line};
    std::string tok;
    int n = 0;
    while (n < 20 && f.next(tok, ";\n"))
        ++n;
    return n >= 20;
}

// Sets the layout version from a header line "*iVVV...".
void take_header(const std::string &line)
{
    std::string digits = line.substr(2, 3);
    CurrentVersion = std::atoi(digits.c_str());
}

void show_sorting(bool on)
{
    if (on != mod.sortingShown)
        sp_set(&mod.sortInd, SORT_IND_TEXT, on);
    mod.sortingShown = on;
}

void show_sort_needed(bool on)
{
    if (on != mod.sortNeededShown)
        sp_set(&mod.sortNeededInd, SORT_NEEDED_TEXT, on);
    mod.sortNeededShown = on;
}

// The operator declined to renumber the log: the run starts empty and its
// end would rewrite DORVEN.LOG, so the QSOs of the file are kept in
// DORVEN.BAK beside it.
void keep_declined_log()
{
    if (mod.read_only)
        return;
    std::string data;
    if (fs_read_file(log_file_path().c_str(), &data, false))
        fs_write_file((std::string(logfile.contest_dir) + "DORVEN.BAK").c_str(), data, false);
}

// How many QSOs DORVEN.LOG yields when read (the slot rules of read_log,
// a first slot other than 0 taken as renumbered); 0 when it cannot be read.
int journal_qso_count(const std::string &path)
{
    FILE *fp = fs_fopen(path.c_str(), "rb");
    if (!fp)
        return 0;
    int version = LOG_VERSION;
    bool any = false;
    int offset = 0, highest = 0;
    std::string line;
    while (read_line(fp, line)) {
        if (line.compare(0, 2, "*i") == 0) {
            version = std::atoi(line.substr(2, 3).c_str());
            continue;
        }
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || version == 0 ||
            !whole_qso_line(line.c_str()))
            continue;
        int slot = to_int16(line);
        if (!any)
            offset = slot;
        any = true;
        slot -= offset;
        if (slot < 0 || slot > highest + 1 || slot >= QSO_SLOTS)
            continue;
        highest = std::max(highest, slot);
    }
    std::fclose(fp);
    return any ? highest + 1 : 0;
}

} // namespace

void log_set_renumber_question(RenumberQuestionFn fn)
{
    mod.renumber_question = fn ? fn : ask_renumber_default;
}

void log_set_read_only(bool on)
{
    mod.read_only = on;
}

std::string log_file_path()
{
    return std::string(logfile.contest_dir) + "DORVEN.LOG";
}

const char *oldBand(const char *name)
{
    static const struct {
        const char *old_name, *new_name;
    } table[] = {
        {"50", "50M"},   {"144", "144M"}, {"432", "432M"}, {"1G2", "1.3G"},
        {"2G3", "2.3G"}, {"5G6", "5.7G"}, {"10G", "10G"},
    };
    for (const auto &e : table)
        if (std::strcmp(name, e.old_name) == 0)
            return e.new_name;
    return "24G";
}

std::unique_ptr<QsoRecord> decode_of_log(const char *line, int *index)
{
    auto rec = std::make_unique<QsoRecord>();
    Fields f{line};
    std::string tok;
    const bool old = CurrentVersion < 100;

    // 1: slot.
    int slot = f.next(tok, ";") ? to_int16(tok) : 0;
    rec->qsoIndex = static_cast<int16_t>(slot);
    if (index)
        *index = slot;

    // 2: date; the old layout has six digits.
    std::string date = f.next(tok, ";") ? tok : "";
    if (old && !date.empty())
        date = (date[0] == '8' || date[0] == '9' ? "19" : "20") + date;
    copy_field(editdate, date.c_str());

    // 3: time, four or six digits.
    copy_field(edittime, f.next(tok, ";") ? tok.c_str() : "");
    CurrentTimeLength = static_cast<int>(std::strlen(edittime));
    rec->when = CurrentTimeLength == 6 ? getsecsfull(editdate, edittime) : getsecs(editdate, edittime);

    // 4 to 7: call, report sent, number sent, report received.
    copy_field(rec->call, f.next(tok, ";") ? tok.c_str() : "", 14);
    copy_field(rec->txRst, f.next(tok, ";") ? tok.c_str() : "");
    rec->txNo = f.next(tok, ";") ? to_int16(tok) : 0;
    copy_field(rec->rxRst, f.next(tok, ";") ? tok.c_str() : "");

    // 8: number received; the old layout has one leading character more.
    std::string rxno = f.next(tok, ";") ? tok : "";
    if (old && !rxno.empty())
        rxno.erase(0, 1);
    copy_field(rec->rxNo, rxno.c_str());

    // 9: message (current layout only), then locator.
    if (!old)
        copy_field(rec->msg, f.next(tok, ";") ? tok.c_str() : "", 6);
    else
        copy_field(rec->msg, "", 6);
    copy_field(rec->loc, f.next(tok, ";") ? tok.c_str() : "", 6);

    // Band, mode and propagation by name.
    std::string band = f.next(tok, ";") ? tok : "";
    if (old)
        band = oldBand(band.c_str());
    rec->band = static_cast<int16_t>(bmp_number(BMP_BAND, trim_text(band).c_str()));
    std::string mode = f.next(tok, ";") ? tok : "";
    rec->mode = static_cast<int16_t>(bmp_number(BMP_MODE, trim_right_text(mode).c_str()));
    std::string prop = f.next(tok, ";") ? trim_right_text(tok) : "";
    rec->prop = static_cast<int16_t>(bmp_number(BMP_PROP, change_prop(prop.c_str())));

    // Own locator: not kept.
    f.next(tok, ";");

    // The four marks.
    char *marks[] = {&rec->qMark, &rec->lMark, &rec->dMark, &rec->mMark};
    for (char *m : marks)
        *m = f.next(tok, ";") && !tok.empty() ? tok[0] : ' ';

    rec->points = f.next(tok, ";") ? to_int16(tok) : 0;
    rec->qrb = f.next(tok, ";") ? to_int16(tok) : 0;
    rec->qte = f.next(tok, ";") ? to_int16(tok) : 0;

    // Remark: a single blank (or nothing) means none; cut to 30 characters.
    if (f.next(tok, ";") && !(tok == " " || tok.empty() || tok[0] == '\n')) {
        char buf[REMARK_LEN + 1];
        copy_field(buf, tok.c_str(), REMARK_LEN);
        rec->remark = buf;
    }

    // Frequency: missing or 0 means unknown. Heading: missing means unknown.
    rec->freq = NO_VALUE;
    if (f.next(tok, ";")) {
        double v = std::atof(tok.c_str());
        rec->freq = v == 0.0 ? NO_VALUE : v;
    }
    rec->qtf = f.next(tok, ";") ? std::atof(tok.c_str()) : NO_VALUE;

    // The rest of the line is kept as it is, minus one trailing ';' and the
    // QSO's identity, its last field when that starts with '#'.
    if (f.next(tok, "\n")) {
        if (!tok.empty() && tok.back() == '\r')
            tok.pop_back();
        if (!tok.empty() && tok.back() == ';')
            tok.pop_back();
        const std::size_t sep = tok.rfind(';');
        const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
        if (tok.size() > start + 1 && tok[start] == QSO_ID_MARK) {
            rec->id = tok.substr(start + 1, QSO_ID_MAX);
            rec->idInLine = true;
            tok.erase(sep == std::string::npos ? 0 : sep);
        }
        if (tok.size() != 1 && !(tok.size() > 0 && tok[0] == ' '))
            rec->tail = tok.substr(0, TAIL_MAX);
    }
    // A line without an identity: one derived from its slot and time.
    if (rec->id.empty())
        rec->id = "=" + std::to_string(slot) + "." + std::to_string(rec->when);
    rec->dxcc = -1;
    return rec;
}

std::string format_of_log(int slot)
{
    if (slot < 0 || slot >= LOGGEN_SIZE || !loggen[slot])
        return {};
    const QsoRecord &q = *loggen[slot];
    char date[16] = {}, time[16] = {};
    str_datetime(1, q.when, date);
    // Four digits follow a log kept in minutes; a time with seconds keeps
    // them, so a rewrite never loses a QSO's seconds.
    bool seconds = CurrentTimeLength == 6 || CurrentTimeLength == 0 || q.when % 60 != 0;
    str_datetime(seconds ? 3 : 2, q.when, time);
    auto name = [](int kind, int idx) {
        const char *t = bmp_text(kind, idx);
        return t ? t : "";
    };
    // A field may never be empty: empty fields would merge with their
    // neighbours when the line is read back.
    const char *rxno = q.rxNo[0] ? q.rxNo : " ";
    // A ';' or line end typed into a remark would split the line: such a
    // character is written as ',' or a blank.
    std::string remark = q.remark.empty() ? " " : q.remark;
    for (char &c : remark)
        if (c == ';')
            c = ',';
        else if (c == '\n' || c == '\r')
            c = ' ';
    // The unknown tail, then the QSO's identity as the last field.
    std::string rest = q.tail;
    if (q.idInLine && !q.id.empty()) {
        if (!rest.empty())
            rest += ';';
        rest += QSO_ID_MARK;
        rest += q.id;
    }
    const char *tail = rest.empty() ? " " : rest.c_str();
    char head[400];
    std::snprintf(head, sizeof head,
                  "%03d;%s;%s;%s;%-3s;%04d;%-3s;%s;%-6s;%-6s;%-3s;%-3s;%-3s;%6s;%c;%c;%c;%c;%04d;%05d;%03d;",
                  q.qsoIndex, date, time, q.call, q.txRst, q.txNo, q.rxRst, rxno, q.msg, q.loc,
                  name(BMP_BAND, q.band), name(BMP_MODE, q.mode), name(BMP_PROP, q.prop),
                  station.locator, q.qMark ? q.qMark : ' ', q.lMark ? q.lMark : ' ',
                  q.dMark ? q.dMark : ' ', q.mMark ? q.mMark : ' ', q.points, q.qrb, q.qte);
    char nums[700];  // room for any double in "%lf"
    std::snprintf(nums, sizeof nums, "%lf;%5.1lf;", q.freq, q.qtf);
    std::string line = head;
    line += remark;
    line += ';';
    line += nums;
    line += tail;
    line += ";\n";
    return line;
}

namespace {

int save_lines(int what, int toCommon);

} // namespace

int save_of_log(int what, int toCommon)
{
    if (mod.read_only)
        return 0;
    // Without memory for the line the QSO is not saved, and that is reported.
    try {
        return save_lines(what, toCommon);
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

namespace {

int save_lines(int what, int toCommon)
{
    const std::string path = log_file_path();
    // Slots whose lines go to the common file.
    std::vector<int> common_slots;
    // The whole rewrite sends only the QSOs whose version the common file
    // lacks (a save whose common write failed, a QSO saved without it): the
    // group has every other line already.
    auto unshared = [&common_slots, toCommon]() {
        if (!toCommon)
            return;
        for (int slot = 0; slot != my.qso_count && slot < LOGGEN_SIZE && loggen[slot]; ++slot)
            if (!loggen[slot]->inCommon)
                common_slots.push_back(slot);
    };

    if (what < 0) {
        if (what < -3)
            return 0;
        // The journal may hold QSOs that the table lacks: with a common file
        // the table fills from that file a few lines a second, and a missing
        // or new common file fills it not at all. Rewriting the log from the
        // table would drop them, so the journal, which holds every saved
        // line, stays as it is.
        if (what == -1 && journal_qso_count(path) > my.qso_count) {
            unshared();
        } else {
            // Whole-file forms: the new log is written beside the old one and
            // replaces it only when complete.
            FsRewrite rw;
            if (!fs_rewrite_open(&rw, path.c_str(), true))
                return 0;
            bool ok = true;
            if (what != -3)
                ok = std::fputs(header_line().c_str(), rw.fp) >= 0;
            if (what == -1) {
                for (int slot = 0; ok && slot != my.qso_count && slot < LOGGEN_SIZE; ++slot) {
                    if (!loggen[slot])
                        break;
                    loggen[slot]->qsoIndex = static_cast<int16_t>(slot);
                    ok = std::fputs(format_of_log(slot).c_str(), rw.fp) >= 0;
                }
            }
            if (!ok) {
                fs_rewrite_abort(&rw);
                return 0;
            }
            if (!fs_rewrite_commit(&rw))
                return 0;
            mod.headerNeeded = false;
            if (what == -1)
                unshared();
        }
    } else {
        if (what >= LOGGEN_SIZE || !loggen[what])
            return 0;
        QsoRecord &q = *loggen[what];
        if (toCommon) {
            // Saved by the operator: a new QSO gets its identity, and a QSO
            // known by a derived one carries that in its line from now on.
            if ((!my.edit_active && what == my.qso_count) || q.id.empty())
                give_identity(what);
            q.idInLine = true;
            q.inCommon = false;
        }
        std::string data;
        if (what == 0 || mod.headerNeeded)
            data = header_line();
        data += format_of_log(what);
        // After a write that failed half-way the file ends inside a line:
        // the new line starts on a line of its own.
        if (!ends_with_line_end(path))
            data.insert(0, "\n");
        // Success only once the line has reached the kernel.
        if (!fs_append(path.c_str(), data, true, true))
            return 0;
        mod.headerNeeded = false;
        if (toCommon)
            common_slots.push_back(what);
    }

    if (common_in_use()) {
        bool failed = false;
        for (int slot : common_slots) {
            const std::string line = format_of_log(slot);
            if (writeFileShare(line.c_str(), static_cast<int>(line.size()), &multiFs) == 0)
                loggen[slot]->inCommon = true;
            else
                failed = true;
        }
        if (failed)
            show_message(2, "Can't write to COMMON FILE !!!");
    }
    return 1;
}

} // namespace

int read_log()
{
    const bool common = common_in_use();
    FILE *fp = nullptr;
    if (!common) {
        fp = fs_fopen(log_file_path().c_str(), "rb");
        if (!fp)
            return 0;
    }

    my.qso_current = NOTHING_READ;
    int qso_lines = 0;
    int offset = 0;
    bool positive_qtf = false;
    std::string line;
    std::vector<char> buf(8 * (LOG_LINE_MAX + 1));

    for (;;) {
        if (common) {
            // The common file is read up to its first empty line.
            int n = readFileShare(buf.data(), static_cast<int>(buf.size()), &multiFs);
            if (n <= 0)
                break;
            line.assign(buf.data(), std::min<std::size_t>(std::strlen(buf.data()), LOG_LINE_MAX));
        } else if (!read_line(fp, line)) {
            break;
        }

        if (line.compare(0, 2, "*i") == 0) {
            take_header(line);
            continue;
        }
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) || CurrentVersion == 0 ||
            !whole_qso_line(line.c_str()))
            continue;

        int slot = 0;
        auto rec = decode_of_log(line.c_str(), &slot);
        if (rec->qtf > 0)
            positive_qtf = true;

        if (qso_lines++ == 0 && slot != 0) {
            if (!mod.renumber_question()) {
                my.qso_current = 0;
                my.qso_count = 0;
                if (fp) {
                    std::fclose(fp);
                    keep_declined_log();
                }
                // The run goes on in the current layout, also after a file
                // whose header named an older one.
                mod.headerNeeded = CurrentVersion != LOG_VERSION;
                CurrentVersion = LOG_VERSION;
                return 0;
            }
            offset = slot;
        }

        slot -= offset;
        if (slot < 0 || slot > my.qso_count + 1 || slot >= QSO_SLOTS)
            continue;

        QsoRecord &q = *rec;
        q.inCommon = common;
        loggen[slot] = std::move(rec);
        my.qso_current = static_cast<int16_t>(slot);
        q.qsoIndex = static_cast<int16_t>(slot);
        if (slot > my.qso_count)
            my.qso_count = static_cast<int16_t>(slot);
        if (q.qMark == ' ')
            add_lookup(3, q.call, q.loc, q.band, editdate);
        q.dxcc = static_cast<int16_t>(dxcc_number(q.call));
    }
    if (fp)
        std::fclose(fp);

    const bool nothing = my.qso_current == NOTHING_READ;
    if (!nothing) {
        // Contests without serial numbers keep the log in time order. The
        // sort runs once the whole journal is read: a later line for a slot
        // must replace the record that the file gave that slot.
        if (contest.qso_number_band == NUMBER_NONE)
            do_sort_of_qso(0, my.qso_count);
        if (!positive_qtf) {
            // Logs written before the heading existed stored 0.
            for (int s = 0; s <= my.qso_count; ++s)
                if (loggen[s] && loggen[s]->qtf == 0.0)
                    loggen[s]->qtf = NO_VALUE;
        }
    }

    // From here on every line is written and received in the current
    // layout; a file that ended under an older header gets a new header
    // before the next appended line.
    mod.headerNeeded = CurrentVersion != LOG_VERSION;
    CurrentVersion = LOG_VERSION;

    my.qso_current = my.qso_count;
    if (nothing) {
        calc_points(1);
    } else {
        log_entry_next();
        calc_points(1);
        LogEvent reloaded;
        event_announce(EV_LOG_RELOADED, reloaded);
        // A renumbered log is written out at once under its new numbers:
        // lines appended later carry the new slots, which the old lines in
        // the file would otherwise contradict when it is read again.
        if (offset != 0)
            save_of_log(-1, 0);
    }
    return 1;
}

namespace {

// Two versions of a QSO with the same typed contents: what the marks and
// points are made from, its texts and its measurements.
bool same_version(const QsoRecord &a, const QsoRecord &b)
{
    const auto same = [](const char *x, const char *y) { return trim_right_text(x) == trim_right_text(y); };
    return a.when == b.when && same(a.call, b.call) && same(a.txRst, b.txRst) && a.txNo == b.txNo &&
           same(a.rxRst, b.rxRst) && trim_text(a.rxNo) == trim_text(b.rxNo) && same(a.msg, b.msg) &&
           same(a.loc, b.loc) && a.band == b.band && a.mode == b.mode && a.prop == b.prop &&
           (a.qMark == 'C') == (b.qMark == 'C') && trim_right_text(a.remark) == trim_right_text(b.remark) &&
           std::fabs(a.freq - b.freq) < 1e-6 && std::fabs(a.qtf - b.qtf) < 0.051 && a.tail == b.tail;
}

} // namespace

void timer_read_log(int)
{
    if (my.edit_active)
        return;
    std::vector<char> buf(8 * (LOG_LINE_MAX + 1));
    for (int n = 0; n < COMMON_LINES_PER_TICK && isReadFileShare(&multiFs); ++n) {
        int len = readFileShare(buf.data(), static_cast<int>(buf.size()), &multiFs);
        if (len <= 0)
            continue;
        if (len > LOG_LINE_MAX)
            buf[LOG_LINE_MAX] = '\0';
        // Only QSO lines: a piece of a damaged line must never replace a QSO.
        if (!std::isdigit(static_cast<unsigned char>(buf[0])) || !whole_qso_line(buf.data()))
            continue;
        int slot = 0;
        auto rec = decode_of_log(buf.data(), &slot);
        if (slot < 0 || slot >= QSO_SLOTS)
            continue;
        QsoRecord &q = *rec;
        q.inCommon = true;
        // The QSO is known by its identity, not by its slot: the stations
        // number their tables each on its own.
        int at = identity_slot(q.id, slot);
        if (at >= 0) {
            // A new version of a QSO of the table. A version of ours that
            // has not reached the common file yet is kept: it goes there
            // at the latest at the end of the run, after this one.
            if (!loggen[at]->inCommon)
                continue;
            // The version the table holds already (this station's own line
            // read back): nothing changes, nothing is committed again.
            if (same_version(*loggen[at], q))
                continue;
            q.qsoIndex = loggen[at]->qsoIndex;
            loggen[at] = std::move(rec);
        } else {
            // A QSO the table does not hold, whatever slot it had at the
            // station that saved it: the entry line moves up.
            if (my.qso_count + 1 >= QSO_SLOTS)
                continue;
            at = my.qso_count;
            auto entry = std::move(loggen[at]);
            my.qso_current = static_cast<int16_t>(my.qso_current + 1);
            my.qso_count = static_cast<int16_t>(my.qso_count + 1);
            if (entry)
                entry->qsoIndex = my.qso_count;
            loggen[my.qso_count] = std::move(entry);
            q.qsoIndex = static_cast<int16_t>(at);
            loggen[at] = std::move(rec);
            setQsoNumber();
        }
        log_commit_queue(at, ORIGIN_COMMON);
    }
    // The burst: one recount, its lines written and announced, one redraw.
    log_commit_burst();
}

namespace {

// Blank texts of the entry record, in the widths of the entry line.
void blank_entry_texts(QsoRecord &e)
{
    copy_field(e.call, "", 14);
    copy_field(e.txRst, "", 3);
    copy_field(e.rxRst, "", 3);
    copy_field(e.rxNo, "", contest.max_qso_number == MAX_QSO_9999 ? 4 : 3);
    copy_field(e.msg, "", 6);
    copy_field(e.loc, "", 6);
}

// The band, mode and propagation of the QSO before the entry record.
void follow_previous(QsoRecord &e, const QsoRecord *prev)
{
    if (!prev)
        return;
    e.band = prev->band;
    e.mode = prev->mode;
    e.prop = prev->prop;
}

} // namespace

void log_entry_number()
{
    setQsoNumber();
    QsoRecord *e = my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE ? loggen[my.qso_current].get() : nullptr;
    if (e && !my.edit_active && contest.max_qso_number == MAX_QSO_999)
        while (e->txNo > 1000)
            e->txNo = static_cast<int16_t>(e->txNo - 1000);
}

int log_entry_next()
{
    const int cur = my.qso_current + 1;
    if (cur >= QSO_SLOTS) {
        // The dead entry line behind a full table.
        my.qso_count = QSO_SLOTS;
        my.qso_current = QSO_SLOTS;
        if (!loggen[QSO_SLOTS])
            loggen[QSO_SLOTS] = std::make_unique<QsoRecord>();
        QsoRecord &e = *loggen[QSO_SLOTS];
        e = QsoRecord{};
        e.qsoIndex = QSO_SLOTS;
        follow_previous(e, loggen[QSO_SLOTS - 1].get());
        e.qMark = e.lMark = e.dMark = e.mMark = ' ';
        e.dxcc = -1;
        e.freq = e.qtf = NO_VALUE;
        blank_entry_texts(e);
        return 0;
    }
    my.qso_current = static_cast<int16_t>(cur);
    my.qso_count = static_cast<int16_t>(cur);
    if (!loggen[cur])
        loggen[cur] = std::make_unique<QsoRecord>();
    QsoRecord &e = *loggen[cur];
    const QsoRecord *prev = loggen[cur - 1].get();
    e.qsoIndex = static_cast<int16_t>(cur);
    e.when = (my.offline && prev) ? prev->when : 0;
    follow_previous(e, prev);
    e.qMark = e.lMark = e.dMark = e.mMark = ' ';
    e.dxcc = -1;
    e.points = e.qrb = e.qte = 0;
    e.remark.clear();
    e.tail.clear();
    log_entry_number();
    e.freq = NO_VALUE;
    e.qtf = NO_VALUE;
    blank_entry_texts(e);
    return 1;
}

void setQsoNumber()
{
    if (my.edit_active)
        return;
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE)
        return;
    QsoRecord *e = loggen[my.qso_current].get();
    if (!e)
        return;
    if (contest.qso_number_band == NUMBER_NONE && contest.qso_number_mode == NUMBER_NONE) {
        e->txNo = 0;
        return;
    }
    int last = 0;
    for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE; ++s) {
        const QsoRecord *r = loggen[s].get();
        if (!r || !qso_counts_for_number(r->qMark))
            continue;
        if (contest.qso_number_band == NUMBER_SEPARATE && r->band != e->band)
            continue;
        if (contest.qso_number_mode == NUMBER_SEPARATE && r->mode != e->mode)
            continue;
        last = r->txNo;
    }
    e->txNo = static_cast<int16_t>(last + 1);
}

void do_sort_of_qso(int show, int last)
{
    if (show)
        show_sorting(true);
    last = std::min(last, LOGGEN_SIZE - 1);
    int end = 0;
    while (end <= last && loggen[end])
        ++end;
    // Stable: QSOs with equal times keep their order.
    std::stable_sort(loggen.begin(), loggen.begin() + end,
                     [](const auto &a, const auto &b) { return a->when < b->when; });
    if (last != my.qso_count && my.qso_count != 0 && my.qso_count < LOGGEN_SIZE &&
        loggen[my.qso_count] && loggen[my.qso_count - 1])
        loggen[my.qso_count]->when = loggen[my.qso_count - 1]->when;
    if (show)
        show_sorting(false);
}

void setSortNeed(int now)
{
    if (contest.qso_number_band != NUMBER_NONE)
        return;
    if (!now) {
        if (!my.sortNeeded) {
            my.sortNeeded = 1;
            show_sort_needed(true);
        }
        return;
    }
    if (!my.sortNeeded)
        return;
    my.sortNeeded = 0;
    do_sort_of_qso(1, my.qso_count - 1);
    calc_points(1);
    LogEvent reordered;
    event_announce(EV_LOG_RELOADED, reordered);
    show_sort_needed(false);
}

int log_file_start_end(int on)
{
    if (!on) {
        log_commit_reset();
        loggen_clear();
        if (mod.commonTimer > 0)
            clearTimer(mod.commonTimer);
        mod.commonTimer = 0;
        closeFileShare(&multiFs);
        return 1;
    }
    CurrentVersion = LOG_VERSION;
    CurrentTimeLength = 0;
    mod.headerNeeded = false;
    mod.stationToken = make_station_token();
    // With a common file the times come from the computer clock.
    if (!my.common_dir.empty())
        my.offline = 0;
    my.qso_current = 0;
    my.qso_count = 0;
    my.edit_active = 0;
    if (!loggen[0])
        loggen[0] = std::make_unique<QsoRecord>();
    QsoRecord &e = *loggen[0];
    int band = bmp_select(BMP_BAND, 1, -1);
    int mode = bmp_select(BMP_MODE, 1, -1);
    int prop = bmp_select(BMP_PROP, 1, -1);
    if (band < 0 || mode < 0 || prop < 0)
        return -1;
    e.when = my.offline ? getsecs(logfile.contest_date, "0000") : 0;
    e.band = static_cast<int16_t>(band);
    e.mode = static_cast<int16_t>(mode);
    e.prop = static_cast<int16_t>(prop);
    e.txNo = 1;
    e.qMark = e.lMark = e.dMark = e.mMark = ' ';
    e.dxcc = -1;
    e.freq = NO_VALUE;
    e.qtf = NO_VALUE;
    e.qsoIndex = 0;
    blank_entry_texts(e);

    if (!my.common_dir.empty()) {
        my.common_file = my.common_dir + "\\" + logfile.contest_date + ".LOG";
        openFileShare(my.common_file.c_str(), my.common_file.c_str(), 0, 0, 0, &multiFs);
        int id = setTimer(COMMON_POLL_MS, timer_read_log);
        mod.commonTimer = id > 0 ? id : 0;
    }
    return 1;
}

void logfile_reset()
{
    loggen_clear();
    editdate[0] = edittime[0] = '\0';
    CurrentVersion = LOG_VERSION;
    CurrentTimeLength = 0;
    multiFs = ShareFile{};
    show_sorting(false);
    show_sort_needed(false);
    mod = LogFileModule{};
}
