// The link to the digital-mode programs (see net/wsjtx.h).
#include "net/wsjtx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bands/bands.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "lists/dxcc.h"
#include "log/checks.h"
#include "log/commit.h"
#include "log/logfile.h"
#include "model/adifread.h"
#include "model/config.h"
#include "model/events.h"
#include "model/ports.h"
#include "model/qso.h"
#include "model/settings.h"
#include "net/wsjtxmsg.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/udpsock.h"
#include "serial/hamlink.h"
#include "serial/tcplink.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

// Settings of the link (on/off, host and port) read and written through the serial-link settings
// helpers, so the file holds the same fields as the other network links.
const char *const kSetupFile = "INTERNAL\\WSJTX.SET";
const char *const kJournal = "WSJTX.ADI";
// The largest datagram read (a Logged ADIF of one QSO is well below it).
constexpr size_t PACKET_MAX = 16384;
// QSOs waiting while the operator edits an older QSO or saves one.
constexpr size_t WAITING_MAX = 64;
// Time-offs remembered against resends.
constexpr size_t HEARD_MAX = 256;

// A QSO as the programs report it, from either message.
struct HeardQso {
    // Texts as received, not yet cleaned; log_qso cleans and checks each one before it goes into a
    // QsoRecord.
    std::string call, grid, mode, report_sent, report_rcvd, exchange_sent, exchange_rcvd;
    int64_t time_off = 0;  // UTC seconds
    uint64_t hz = 0;
};

// One QSO already logged, kept so that a resend or a second message for the same QSO is not logged
// twice.
struct Heard {
    std::string call;
    int band;
    int64_t time_off;
};

// The single state of the link, shared by the packet handlers, the idle pass and the public
// functions. The socket exists only while a run is going and the setup is on. `waiting` holds QSOs
// that arrived while the entry could not take them, and `heard` holds the last HEARD_MAX logged
// QSOs.
struct Link {
    WsjtxSetup setup;
    bool running = false;  // a contest run has started the link
    UdpSocket *sock = nullptr;
    int64_t heartbeat_at = -1;  // monotonic ms of the last heartbeat; -1 none
    int shown = -1;             // 0 " NO WSJT " shown, 1 "WSJT" shown, -1 nothing
    Indicator indicator;
    std::deque<HeardQso> waiting;
    std::deque<Heard> heard;
    std::unordered_map<std::string, int> highlights;  // call and band -> state sent
    std::string status_call, status_grid;
    int status_band = -1;
    int logged = 0;
    int dropped = 0;
};
// Lives for the whole program; wsjtx_reset puts it back to its start state.
Link wl;

// ------------------------------------------------------------- texts

// Upper-case printable ASCII of a text from a datagram, without ';' and
// control bytes; false when it had anything else.
bool clean_text(std::string_view in, std::string *out, size_t max)
{
    // The result is rebuilt from scratch, so the caller's old text never leaks into it.
    out->clear();
    bool clean = true;
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        // A refused byte is dropped and the rest is kept. For example "ab;c" gives "ABC" and
        // returns false.
        if (c < 0x20 || c >= 0x7f || c == ';') {
            clean = false;
            continue;
        }
        // Characters past max are cut and also make the result unclean. Trimming comes after the
        // cut, so the trimmed text can be shorter than max.
        if (out->size() < max)
            out->push_back(static_cast<char>(std::toupper(c)));
        else
            clean = false;
    }
    *out = trim_text(*out);
    return clean;
}

// A usable call: 1 to 14 characters, each a letter, a digit or '/'. This matches the 14-character
// call field of a QsoRecord.
bool call_chars(std::string_view call)
{
    // An empty call is refused here, because clean_text accepts an empty text as clean.
    if (call.empty() || call.size() > 14)
        return false;
    for (char c : call)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/')
            return false;
    return true;
}

// A text padded with blanks to width (cut to it).
template <size_t N> void put_field(char (&field)[N], std::string_view text, size_t width)
{
    // The text is cut to width first, then padded, so the field always holds exactly width
    // characters before copy_text. put_field(x, "57", 3) gives "57 ".
    std::string t(text.substr(0, std::min(text.size(), width)));
    t.resize(width, ' ');
    copy_text(field, t);
}

// The words of an exchange ("570123 IO91NP").
std::vector<std::string> words(std::string_view text)
{
    // Only blanks separate words. Runs of blanks, and blanks at either end, produce no empty
    // words.
    std::vector<std::string> w;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t e = i;
        while (e < text.size() && text[e] != ' ')
            ++e;
        if (e > i)
            w.emplace_back(text.substr(i, e - i));
        i = e;
    }
    return w;
}

// The EU VHF contest exchange: a report of two digits, the serial number
// and a locator ("570123 IO91NP"). 1 with its parts.
bool eu_vhf(std::string_view exchange, std::string *report, std::string *number, std::string *loc)
{
    const std::vector<std::string> w = words(exchange);
    // The first word must be 3 to 6 digits: two digits of report and one to four of serial.
    // "570123 IO91NP" gives report "57", number "0123" and locator "IO91NP". Any third word makes
    // it fail.
    if (w.size() != 2 || w[0].size() < 3 || w[0].size() > 6)
        return false;
    for (char c : w[0])
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    *report = w[0].substr(0, 2);
    *number = w[0].substr(2);
    *loc = w[1];
    return true;
}

// ------------------------------------------------------------ journal

std::string adif_field(const char *name, std::string_view data)
{
    // An ADIF field with its length prefix: adif_field("MODE", "FT8") gives "<MODE:3>FT8".
    return "<" + std::string(name) + ":" + std::to_string(data.size()) + ">" + std::string(data);
}

std::string utc_date(int64_t t, bool time)
{
    // The division is rounded down for negative times, so secs is always 0..86399; -1 gives day -1
    // and 86399 seconds.
    const int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    const int64_t secs = t - days * 86400;
    // Civil date of a day count (the inverse of wsjtx_days_from_civil).
    const int64_t z = days + 719468;
    // The day count is split into 400-year eras of 146097 days, with years starting in March. The
    // leap day then falls at the end of each year.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, so mp 10 and 11 are January and February. This is why m is mp+3
    // below 10, and mp-9 from 10 on.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year of a March-based year.
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    char text[24];
    // Time of day as HHMMSS: 3725 seconds gives "010205".
    if (time)
        std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(secs / 3600),
                      static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    else
        std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(y), m, d);
    return text;
}

std::string journal_path()
{
    // The contest directory is used only when it is set and the entry slot at qso_count exists.
    const bool contest_open = logfile.contest_dir[0] != '\0' && my.qso_count >= 0 &&
                              my.qso_count < LOGGEN_SIZE && loggen[my.qso_count];
    return std::string(contest_open ? logfile.contest_dir : "INTERNAL\\") + kJournal;
}

// Appends what the program reported, before anything else is done with it.
void journal(const std::string &record)
{
    // A new journal first gets a header ending in <EOH>, so the file reads as ADIF.
    if (!fs_exists(journal_path().c_str()))
        fs_append(journal_path().c_str(), "WSJT-X QSOs\n<EOH>\n", true);
    // The path is worked out again on each call, so the journal follows a contest opened or closed
    // since the last QSO.
    fs_append(journal_path().c_str(), record + "\n", true, true);
}

std::string journal_record(const WsjtxMessage &m)
{
    std::string r;
    std::string t;
    const auto add = [&](const char *name, std::string_view data) {
        // Each field is cleaned and cut to 64 characters. A field that cleans to nothing is left
        // out of the record.
        clean_text(data, &t, 64);
        if (!t.empty())
            r += adif_field(name, t);
    };
    add("CALL", m.dx_call);
    add("GRIDSQUARE", m.dx_grid);
    add("MODE", m.mode);
    // Dates and times are written only when the message carries them.
    if (m.time_off.valid) {
        r += adif_field("QSO_DATE_OFF", utc_date(m.time_off.utc, false));
        r += adif_field("TIME_OFF", utc_date(m.time_off.utc, true));
    }
    if (m.time_on.valid) {
        r += adif_field("QSO_DATE", utc_date(m.time_on.utc, false));
        r += adif_field("TIME_ON", utc_date(m.time_on.utc, true));
    }
    char mhz[32];
    // FREQ is always written in MHz with six decimals: 144174000 Hz gives "144.174000".
    std::snprintf(mhz, sizeof mhz, "%.6f", static_cast<double>(m.tx_hz) / 1e6);
    r += adif_field("FREQ", mhz);
    add("RST_SENT", m.report_sent);
    add("RST_RCVD", m.report_rcvd);
    add("STX_STRING", m.exchange_sent);
    add("SRX_STRING", m.exchange_rcvd);
    add("STATION_CALLSIGN", m.de_call);
    add("MY_GRIDSQUARE", m.de_grid);
    return r + "<EOR>";
}

// ------------------------------------------------------------ logging

void say(const char *text) { msg_update(0, text); }

bool contest_open()
{
    // A contest counts as open when both the entry index and the current index lie inside loggen
    // and the entry slot holds a record.
    return my.qso_count >= 0 && my.qso_count < LOGGEN_SIZE && my.qso_current >= 0 &&
           my.qso_current < LOGGEN_SIZE && loggen[my.qso_count];
}

// The same QSO heard before: same call and band, time off within a minute.
bool heard_before(const std::string &call, int band, int64_t time_off)
{
    // A linear scan of at most HEARD_MAX entries. WSJTX_SAME_QSO_SECONDS sets how far apart two
    // time-offs may be and still count as the same QSO.
    for (const Heard &h : wl.heard)
        if (h.call == call && h.band == band && std::llabs(h.time_off - time_off) <= WSJTX_SAME_QSO_SECONDS)
            return true;
    return false;
}

void remember(const std::string &call, int band, int64_t time_off)
{
    wl.heard.push_back({call, band, time_off});
    // The oldest QSOs are forgotten first once more than HEARD_MAX are kept.
    while (wl.heard.size() > HEARD_MAX)
        wl.heard.pop_front();
}

// The marks of the rules of a typed QSO: call, locator and (in a
// numbered contest) the received number; 'B' when one fails.
void check_rules(int slot)
{
    // The slot must hold a record, because it is dereferenced without a check.
    QsoRecord &q = *loggen[slot];
    bool bad = bad_call(q.call) != 0;
    if (bad_loc(q.loc))
        bad = true;
    // The number rule writes a good number in its standard form ("0123" -> "123").
    const bool no_number = bad_rxn(slot, q.rxNo) != 0;
    if (no_number) {
        const std::string typed = trim_text(q.rxNo);
        // When the number check reports a failure, the trimmed text is padded again to 4
        // characters if contest.max_qso_number is 1, and to 3 otherwise.
        put_field(q.rxNo, typed, contest.max_qso_number == 1 ? 4 : 3);
    }
    // A failed number gives the 'B' mark only in a numbered log. In other logs only the call and
    // the locator decide the mark.
    if (numbered_log() && no_number)
        bad = true;
    q.qMark = bad ? 'B' : ' ';
}

// Logs a QSO into the open contest; the entry line moves up as it does for
// a QSO from the common file.
void log_qso(const HeardQso &h)
{
    std::string call, grid, mode;
    // A call that is unclean or shaped wrong is counted as dropped and never reaches the log.
    if (!clean_text(h.call, &call, 20) || !call_chars(call)) {
        ++wl.dropped;
        say("WSJT-X QSO refused: bad call !");
        return;
    }
    clean_text(h.mode, &mode, 8);
    // An unclean grid is dropped, but the QSO is still logged without it.
    if (!clean_text(h.grid, &grid, 6))
        grid.clear();
    const double mhz = static_cast<double>(h.hz) / 1e6;
    // The range check keeps the int32 cast defined. The MHz value is cut to whole MHz for the band
    // lookup, so 144.174 is looked up as 144.
    const int band = mhz >= 1 && mhz < 2147483647.0 ? band_of_fq(1, static_cast<int32_t>(mhz)) : -1;
    if (band < 0 || !contest.band[band].used_in_log) {
        char text[80];
        std::snprintf(text, sizeof text, "WSJT-X QSO %s on %.3f MHz: no band of the contest !", call.c_str(), mhz);
        say(text);
        return;
    }
    // Checked before the log-full test. A resend of a QSO that was refused as full is therefore
    // tried again, because it was never remembered.
    if (heard_before(call, band, h.time_off))
        return;  // a resend, or the same QSO in another message
    // One free slot past the entry line is needed, because the entry record moves up by one.
    if (my.qso_count + 1 >= QSO_SLOTS) {
        say("WSJT-X QSO not logged: the log is full !");
        return;
    }
    remember(call, band, h.time_off);
    // at is the entry line's slot. The new QSO takes it, and the entry line moves to at+1.
    const int at = my.qso_count;
    // Called before the move so that entry.txNo holds the serial the entry line would use for this
    // QSO.
    setQsoNumber();  // the number the entry line would give
    const QsoRecord &entry = *loggen[at];
    auto rec = std::make_unique<QsoRecord>();
    QsoRecord &q = *rec;
    q.qsoIndex = static_cast<int16_t>(at);
    q.when = static_cast<int32_t>(h.time_off);
    put_field(q.call, call, 14);
    q.band = static_cast<int16_t>(band);
    // "MGM" where the band file lists it (the default band file, the
    // shipped templates and the MODE= list of INTERNAL\BANDINFO.TXT do);
    // an older band file without it: the other mode "????".
    int mgm = bmp_number(BMP_MODE, "MGM");
    if (mgm < 0)
        mgm = bmp_number(BMP_MODE, "????");
    // When neither mode name is in the band file, the QSO takes the entry line's mode.
    q.mode = static_cast<int16_t>(mgm >= 0 ? mgm : entry.mode);
    q.prop = entry.prop;
    q.dxcc = -1;
    // The exact frequency is kept only when it lies within the band; otherwise the field stays
    // empty.
    q.freq = band_has_fq(band, mhz) ? mhz : NO_VALUE;
    q.qtf = NO_VALUE;
    std::string tx_rst, rx_rst, tx_no, rx_no, loc_rx, unused;
    // In an EU VHF exchange the received locator replaces the grid from the message. The serial
    // sent comes from the sent exchange when that one parses too.
    if (eu_vhf(h.exchange_rcvd, &rx_rst, &rx_no, &loc_rx)) {
        clean_text(loc_rx, &grid, 6);
        std::string sent_loc;
        if (eu_vhf(h.exchange_sent, &tx_rst, &tx_no, &sent_loc))
            q.txNo = static_cast<int16_t>(std::atoi(tx_no.c_str()) % 10000);
        else
            clean_text(h.report_sent, &tx_rst, 3);
    } else {
        clean_text(h.report_sent, &tx_rst, 3);
        clean_text(h.report_rcvd, &rx_rst, 3);
    }
    // When the program gave no serial, a numbered log falls back to the serial of the entry line.
    if (q.txNo == 0 && numbered_log())
        q.txNo = entry.txNo;
    put_field(q.txRst, tx_rst, 3);
    put_field(q.rxRst, rx_rst, 3);
    std::string number;
    clean_text(rx_no, &number, 4);
    // Stored as received, in at most 4 characters. check_rules then rewrites it when needed.
    put_field(q.rxNo, number, 4);  // the number rule gives it its standard form
    put_field(q.msg, "", 6);
    put_field(q.loc, grid, 6);
    if (!mode.empty())
        q.remark = mode;
    // The entry line moves up behind the new QSO, as the operator left it.
    auto moved = std::move(loggen[at]);
    my.qso_count = static_cast<int16_t>(my.qso_count + 1);
    if (my.qso_current == at)
        my.qso_current = my.qso_count;
    moved->qsoIndex = my.qso_count;
    loggen[my.qso_count] = std::move(moved);
    loggen[at] = std::move(rec);
    // Numbers the moved entry line for the next QSO.
    setQsoNumber();
    check_rules(at);
    LogEvent saved;
    // A failed save returns before the counters and the log-change event, so nothing else learns
    // of the QSO.
    if (!log_commit(at, ORIGIN_WSJTX, 0, &saved)) {
        say("WSJT-X QSO is NOT saved !!!");
        return;
    }
    ++wl.logged;
    LogEvent changed;
    changed.origin = ORIGIN_WSJTX;
    event_announce(EV_LOG_CHANGED, changed);
    const QsoRecord &done = *loggen[at];
    const std::string country = dxcc_country_name(2, done.dxcc);
    char text[120];
    // A clean mark adds "New call" when the save reported it. Otherwise the mark character is
    // shown.
    if (done.qMark == ' ')
        std::snprintf(text, sizeof text,
                      saved.new_call ? "Saved QSO #%d from WSJT-X, %s (New call)" : "Saved QSO #%d from WSJT-X, %s",
                      at + 1, country.c_str());
    else
        std::snprintf(text, sizeof text, "Saved QSO #%d from WSJT-X, %s (%c)", at + 1, country.c_str(), done.qMark);
    say(text);
}

// A QSO now, or once the operator has left the older QSO or the save.
void take_qso(const HeardQso &h)
{
    // With no contest open the QSO is not queued. Only the journal keeps it.
    if (!contest_open()) {
        say("WSJT-X QSO not logged: no contest open !");
        return;
    }
    // While the operator edits an older QSO or a save is running, QSOs wait for wsjtx_idle. Once
    // WAITING_MAX are waiting, further ones are not kept.
    if (my.edit_active || entry_saving()) {
        if (wl.waiting.size() < WAITING_MAX)
            wl.waiting.push_back(h);
        return;
    }
    log_qso(h);
}

void qso_logged(const WsjtxMessage &m)
{
    // The journal is written first, so even a refused QSO is kept in it.
    journal(journal_record(m));
    // A log time is 32 bits of seconds: a time beyond them is none.
    if (!m.time_off.valid || m.time_off.utc < 0 || m.time_off.utc > INT32_MAX) {
        ++wl.dropped;
        say("WSJT-X QSO without its time !");
        return;
    }
    HeardQso h;
    // The raw texts are copied as they are; log_qso cleans them.
    h.call = m.dx_call;
    h.grid = m.dx_grid;
    h.mode = m.mode;
    h.report_sent = m.report_sent;
    h.report_rcvd = m.report_rcvd;
    h.exchange_sent = m.exchange_sent;
    h.exchange_rcvd = m.exchange_rcvd;
    h.time_off = m.time_off.utc;
    h.hz = m.tx_hz;
    take_qso(h);
}

// "YYYYMMDD" and "HHMM[SS]" of an ADIF record as UTC seconds; -1 when none.
int64_t adif_time(const std::string &date, const std::string &time)
{
    // Only 8-digit dates and 4- or 6-digit times are taken. With 4 digits the seconds are 0.
    if (date.size() != 8 || (time.size() != 4 && time.size() != 6))
        return -1;
    for (char c : date + time)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
    const int y = std::atoi(date.substr(0, 4).c_str()), mo = std::atoi(date.substr(4, 2).c_str()),
              d = std::atoi(date.substr(6, 2).c_str());
    const int hh = std::atoi(time.substr(0, 2).c_str()), mm = std::atoi(time.substr(2, 2).c_str()),
              ss = time.size() == 6 ? std::atoi(time.substr(4, 2).c_str()) : 0;
    // Years outside 1970..2100 and impossible field values give -1 rather than a wrong time.
    if (y < 1970 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59)
        return -1;
    return wsjtx_days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + hh * 3600 +
           mm * 60 + ss;
}

std::string field_of(const AdifRecord &r, const char *name)
{
    const auto it = r.find(name);
    return it == r.end() ? std::string() : it->second;
}

void logged_adif(const WsjtxMessage &m)
{
    // Its text as the program sent it, cut at a sane size.
    journal(m.adif.substr(0, PACKET_MAX));
    // A Logged ADIF message may hold several records, and each one is handled on its own.
    const std::vector<AdifRecord> records = adif_records(m.adif, 4);
    for (const AdifRecord &r : records) {
        HeardQso h;
        h.call = field_of(r, "CALL");
        h.grid = field_of(r, "GRIDSQUARE");
        // SUBMODE is preferred over MODE, so the specific mode name is logged.
        h.mode = field_of(r, "SUBMODE").empty() ? field_of(r, "MODE") : field_of(r, "SUBMODE");
        h.report_sent = field_of(r, "RST_SENT");
        h.report_rcvd = field_of(r, "RST_RCVD");
        h.exchange_sent = field_of(r, "STX_STRING");
        h.exchange_rcvd = field_of(r, "SRX_STRING");
        // The time-off uses QSO_DATE_OFF when given, else QSO_DATE. A record without a usable
        // time-off falls back to QSO_DATE and TIME_ON.
        int64_t t = adif_time(field_of(r, "QSO_DATE_OFF").empty() ? field_of(r, "QSO_DATE") : field_of(r, "QSO_DATE_OFF"),
                              field_of(r, "TIME_OFF"));
        if (t < 0)
            t = adif_time(field_of(r, "QSO_DATE"), field_of(r, "TIME_ON"));
        const double mhz = std::atof(field_of(r, "FREQ").c_str());
        // Records without a call, with a time outside 32 bits, or with a frequency that is not
        // above 0 and at most 1e6 MHz are counted as dropped. The other records continue.
        if (t < 0 || t > INT32_MAX || h.call.empty() || !std::isfinite(mhz) || mhz <= 0 || mhz > 1e6) {
            ++wl.dropped;
            continue;
        }
        h.time_off = t;
        // Rounded to whole Hz, so 144.174 MHz gives 144174000.
        h.hz = static_cast<uint64_t>(std::llround(mhz * 1e6));
        take_qso(h);
    }
}

// ------------------------------------------------------------ status

// The band of a dial frequency, or the entry line's band.
int band_of_hz(uint64_t hz)
{
    // A dial frequency of 0, or one outside every band, falls back to the entry line's band.
    // decode uses band_of_hz(0) for exactly that.
    const double mhz = static_cast<double>(hz) / 1e6;
    if (mhz >= 1 && mhz < 2147483647.0) {
        const int b = band_of_fq(1, static_cast<int32_t>(mhz));
        if (b >= 0)
            return b;
    }
    const QsoRecord *e = contest_open() ? loggen[my.qso_count].get() : nullptr;
    return e ? e->band : -1;
}

void status(const WsjtxMessage &m)
{
    std::string call, grid;
    // Bad texts are cleared rather than refused, so a status without a DX call still clears the
    // shown station.
    if (!clean_text(m.dx_call, &call, 14) || !call_chars(call))
        call.clear();
    if (!clean_text(m.dx_grid, &grid, 6) || !if_locator(grid.c_str()))
        grid.clear();
    const int band = band_of_hz(m.dial_hz);
    // Repeated statuses with the same call, grid and band do nothing. Status messages are
    // therefore cheap.
    if (call == wl.status_call && grid == wl.status_grid && band == wl.status_band)
        return;
    wl.status_call = call;
    wl.status_grid = grid;
    wl.status_band = band;
    // The lookup and information windows show it while the call field is empty.
    entry_other_station(call.c_str(), grid.c_str(), band);
    // With no call or no open contest, only the other-station display is updated, and no notice is
    // shown.
    if (call.empty() || !contest_open())
        return;
    char padded[15];
    put_field(padded, call, 14);
    std::string text = "WSJT-X: " + call;
    if (!grid.empty()) {
        text += " " + grid;
        // Distance and bearing are added only when both the station's locator and the grid have at
        // least 4 characters.
        if (if_locator(station.locator) >= 4 && if_locator(grid.c_str()) >= 4) {
            int16_t qrb = 0, qte = 0;
            get_qrb(station.locator, grid.c_str(), &qrb, &qte, nullptr);
            text += " " + std::to_string(qrb) + " km " + std::to_string(qte) + "\xF8";
        }
    }
    // A DUP mark is shown when the call is already in the log on that band.
    if (band >= 0 && dup_call(padded, band, my.qso_count))
        text += " DUP";
    say(text.c_str());
}

// ------------------------------------------------------------ highlights

constexpr int HL_NONE = 0;
// State numbers stored in `highlights`. They are compared with the newly computed state, so a call
// is sent again only when its state changes.
constexpr int HL_DUPE = 1;
constexpr int HL_NEWLOC = 2;

WsjtxColour colour(const uint8_t (&rgb)[3]) { return WsjtxColour{true, rgb[0], rgb[1], rgb[2]}; }

// The grid a decoded message gives for its station (the last word, when a locator).
std::string message_grid(std::string_view message)
{
    const std::vector<std::string> w = words(message);
    // "RR73" has the shape of a four-character locator, so it is excluded. A grid is taken only
    // from the message's last word, 4 to 6 characters long.
    if (w.empty() || w.back() == "RR73")
        return {};
    return if_locator(w.back().c_str()) >= 4 && w.back().size() <= 6 ? w.back() : std::string();
}

void decode(const WsjtxMessage &m, const UdpPeer *from)
{
    // The colours are sent back to the peer that sent the decode, so nothing is done without a
    // peer or a socket.
    if (!contest_open() || !from || !wl.sock)
        return;
    std::string calls[4];
    const int n = wsjtx_message_calls(m.message, calls, 4);
    if (n == 0)
        return;
    // The band comes from the last status, or from the entry line when no status has given one.
    const int band = wl.status_band >= 0 ? wl.status_band : band_of_hz(0);
    if (band < 0)
        return;
    const std::string grid = message_grid(m.message);
    for (int i = 0; i < n; ++i) {
        // Not the own call.
        if (trim_right_text(station.call) == calls[i])
            continue;
        char padded[15];
        put_field(padded, calls[i], 14);
        // A dupe wins over a new locator. Only the last call of the message can be marked as a new
        // locator, because the grid belongs to it.
        int state = HL_NONE;
        if (dup_call(padded, band, my.qso_count))
            state = HL_DUPE;
        else if (i == n - 1 && !grid.empty() && !dup_loc(grid.c_str(), band, my.qso_count))
            state = HL_NEWLOC;
        // The key is call and band, for example a call on band 3 gives "CALL@3". The same call can
        // have different states on different bands.
        const std::string key = calls[i] + "@" + std::to_string(band);
        const auto it = wl.highlights.find(key);
        const int sent = it == wl.highlights.end() ? HL_NONE : it->second;
        if (state == sent)
            continue;
        // When the map reaches WSJTX_HIGHLIGHTS_MAX it is emptied at once, so the states of all
        // calls are sent again as they come.
        if (wl.highlights.size() >= WSJTX_HIGHLIGHTS_MAX)
            wl.highlights.clear();
        wl.highlights[key] = state;
        std::string bytes;
        // The no-highlight state sends two empty colours, which clears a colour sent earlier.
        if (state == HL_DUPE)
            bytes = wsjtx_highlight(m.id, calls[i], colour(WSJTX_DUPE_BG), colour(WSJTX_DUPE_FG), false);
        else if (state == HL_NEWLOC)
            bytes = wsjtx_highlight(m.id, calls[i], colour(WSJTX_NEWLOC_BG), colour(WSJTX_NEWLOC_FG), false);
        else
            bytes = wsjtx_highlight(m.id, calls[i], WsjtxColour{}, WsjtxColour{}, false);
        udpsock_send(wl.sock, *from, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
}

// ------------------------------------------------------------ the run

void show(int state)
{
    // The indicator text changes only on a state change. The old text is turned off before the new
    // one is turned on, and -1 leaves both off.
    if (wl.shown == state)
        return;
    if (wl.shown == 1)
        sp_set(&wl.indicator, "WSJT", false);
    else if (wl.shown == 0)
        sp_set(&wl.indicator, "NO WSJT", false);
    wl.shown = state;
    if (state == 1)
        sp_set(&wl.indicator, "WSJT", true);
    else if (state == 0)
        sp_set(&wl.indicator, "NO WSJT", true);
}

void close_link()
{
    // Closing the link also clears the indicator.
    udpsock_close(wl.sock);
    wl.sock = nullptr;
    show(-1);
}

void open_link()
{
    close_link();
    // The heartbeat is forgotten, so the indicator shows "NO WSJT" until the program next sends
    // one.
    wl.heartbeat_at = -1;
    wl.sock = udpsock_open(wl.setup.host, wl.setup.port);
    show(0);
    if (!wl.sock) {
        char text[128];
        std::snprintf(text, sizeof text, "WSJT-X link: can't listen on %s:%u !", wl.setup.host,
                      static_cast<unsigned>(wl.setup.port));
        say(text);
    }
}

} // namespace

// ------------------------------------------------------- INTERNAL\WSJTX.SET

int wsjtx_setup_read(WsjtxSetup *setup)
{
    // The setup is first set to its defaults, so a failed or invalid read leaves defaults rather
    // than partly read values.
    if (!setup)
        return 0;
    *setup = WsjtxSetup{};
    WsjtxSetup read;
    // A file whose host does not pass udpsock_host_valid is treated as unreadable.
    if (!hamlink_settings_read(kSetupFile, &read.on, read.host, &read.port) || !udpsock_host_valid(read.host))
        return 0;
    *setup = read;
    return 1;
}

int wsjtx_setup_write(const WsjtxSetup *setup)
{
    if (!setup || !udpsock_host_valid(setup->host))
        return 0;
    return hamlink_settings_write(kSetupFile, setup->on, setup->host, setup->port);
}

int wsjtx_setup_edit()
{
    WsjtxSetup now;
    wsjtx_setup_read(&now);
    // The menu edits a copy read from the file. Cancelling returns 0 with nothing changed.
    if (!hamlink_settings_menu(" WSJT-X link ", "WSJT-X link", "Ww", &now.on, now.host, &now.port))
        return 0;
    if (!udpsock_host_valid(now.host)) {
        say("WSJT-X link: the host must be a numeric address !");
        return 0;
    }
    wsjtx_setup_write(&now);
    wl.setup = now;
    // A running link is reopened with the new setup at once. When the link is switched off, it
    // just stays closed.
    if (wl.running) {
        close_link();
        if (wl.setup.on)
            open_link();
    }
    return 1;
}

// ------------------------------------------------------------ the run

int wsjtx_init(int on)
{
    // Ending a run undoes everything starting one did. Only the QSOs heard, the counters and the
    // setup are kept.
    if (!on) {
        if (!wl.running)
            return 0;
        close_link();
        key_s_normal(0, wsjtx_idle);
        wl.running = false;
        wl.waiting.clear();
        // The other-station display is cleared only if a status had filled it.
        if (!wl.status_call.empty())
            entry_other_station("", "", -1);
        wl.status_call.clear();
        wl.status_grid.clear();
        wl.status_band = -1;
        return 0;
    }
    // A second start first ends the run in progress, so the idle hook is never registered twice.
    if (wl.running)
        wsjtx_init(0);
    wsjtx_setup_read(&wl.setup);
    wl.running = true;
    wl.highlights.clear();
    wl.status_call.clear();
    wl.status_grid.clear();
    wl.status_band = -1;
    entry_other_station("", "", -1);
    key_s_normal(1, wsjtx_idle);
    // With the link off the run still counts as started, so waiting QSOs are still handled, and
    // the result is 0.
    if (!wl.setup.on)
        return 0;
    open_link();
    return wl.sock ? 1 : 0;
}

void wsjtx_packet(const uint8_t *bytes, size_t size, const UdpPeer *from)
{
    WsjtxMessage m;
    // Datagrams that do not parse are counted as dropped. Other message types are ignored.
    if (wsjtx_read(bytes, size, &m) != WSJTX_OK) {
        ++wl.dropped;
        return;
    }
    switch (m.type) {
    case WSJTX_HEARTBEAT:
        wl.heartbeat_at = clock_monotonic_ms();
        break;
    case WSJTX_STATUS:
        status(m);
        break;
    case WSJTX_DECODE:
        decode(m, from);
        break;
    case WSJTX_QSO_LOGGED:
        qso_logged(m);
        break;
    case WSJTX_LOGGED_ADIF:
        logged_adif(m);
        break;
    default:
        break;
    }
}

void wsjtx_idle()
{
    if (!wl.running)
        return;
    // The queue is swapped out before the loop, because take_qso may put a QSO back into
    // wl.waiting while the loop runs.
    if (!wl.waiting.empty() && !my.edit_active && !entry_saving()) {
        std::deque<HeardQso> due;
        due.swap(wl.waiting);
        for (const HeardQso &h : due)
            take_qso(h);
    }
    if (!wl.sock)
        return;
    // Static, so the 16 KB buffer is not placed on the stack on every pass.
    static uint8_t buffer[PACKET_MAX];
    int n = 0;
    // At most WSJTX_PACKETS_PER_PASS datagrams per pass, so a busy band cannot hold up key
    // handling.
    for (; n < WSJTX_PACKETS_PER_PASS; ++n) {
        UdpPeer from;
        const int got = udpsock_recv(wl.sock, buffer, sizeof buffer, &from);
        if (got <= 0)
            break;
        wsjtx_packet(buffer, static_cast<size_t>(got), &from);
    }
    // A backlog left: the next pass comes at once (keys are read between
    // passes); drained: the socket waits for the loop's own pace, so that a
    // busy band does not wake the loop for every decode.
    if (wl.sock)
        udpsock_wake(wl.sock, n == WSJTX_PACKETS_PER_PASS ? 1 : 0);
    // The indicator shows "WSJT" only while the last heartbeat is younger than WSJTX_HEARTBEAT_MS.
    const bool beating = wl.heartbeat_at >= 0 && clock_monotonic_ms() - wl.heartbeat_at < WSJTX_HEARTBEAT_MS;
    show(beating ? 1 : 0);
}

uint16_t wsjtx_port() { return udpsock_port(wl.sock); }

int wsjtx_status_station(char *call, char *loc)
{
    // 0 when no status has named a station. The buffers must then hold 15 and 7 characters.
    if (wl.status_call.empty())
        return 0;
    if (call)
        std::snprintf(call, 15, "%s", wl.status_call.c_str());
    if (loc)
        std::snprintf(loc, 7, "%s", wl.status_grid.c_str());
    return 1;
}

int wsjtx_logged() { return wl.logged; }
int wsjtx_dropped() { return wl.dropped; }

void wsjtx_reset()
{
    // wsjtx_init(0) does nothing when no run is going, so the link is closed here as well.
    wsjtx_init(0);
    close_link();
    wl.setup = WsjtxSetup{};
    wl.heard.clear();
    wl.waiting.clear();
    wl.highlights.clear();
    wl.status_call.clear();
    wl.status_grid.clear();
    wl.status_band = -1;
    wl.heartbeat_at = -1;
    wl.logged = 0;
    wl.dropped = 0;
}
