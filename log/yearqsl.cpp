// The year log and the QSL files; see log/yearqsl.h.
#include "log/yearqsl.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "model/qso.h"
#include "platform/fs.h"

namespace {

const char *const YEAR_HEADER =
    "DATE;TIME;CALL;TX;TXNO;RX;RXNO;LOC;BND;MOD;PRP;Stat;MYCALL;MYLOC;TxQ;RxQ;QRB;QTE;REM;\n";

// Band, mode or propagation name of a table slot; an unknown slot (-1) or an
// empty slot gives an empty text.
const char *name_of(int kind, int slot)
{
    if (slot < 0)
        return "";
    const char *name = bmp_text(kind, slot);
    return name ? name : "";
}

// True when the contest gives serial numbers (by band or by mode): the year
// log then carries TXNO and RXNO.
bool contest_numbered()
{
    return contest.qso_number_band != NUMBER_NONE || contest.qso_number_mode != NUMBER_NONE;
}

// The year of slot 0 ("YYYY"); empty when the log holds no QSO.
std::string log_year()
{
    if (my.qso_count < 1 || !loggen[0])
        return {};
    char date[16];
    str_datetime(1, loggen[0]->when, date);
    return std::string(date, 4);
}

// The lines of a text file, each ending in '\n' (one is added to a last line
// without it). A missing file gives no lines; false when the file exists but
// cannot be read, so that it is never replaced by a new, shorter file.
bool read_lines(const std::string &name, std::vector<std::string> *lines)
{
    lines->clear();
    if (!fs_exists(name.c_str()))
        return true;
    std::string text;
    if (!fs_read_file(name.c_str(), &text, true))
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines->push_back(text.substr(start) + "\n");
            break;
        }
        lines->push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return true;
}

// Bounded byte comparison of two lines over their first n characters.
int compare_prefix(const std::string &a, const std::string &b, size_t n)
{
    return std::strncmp(a.c_str(), b.c_str(), n);
}

// Year log line of a QSO: fields DATE to QTE, the remark, then ";\n".
std::string year_line(const QsoRecord &q)
{
    char date[16], time[16];
    str_datetime(1, q.when, date);
    str_datetime(2, q.when, time);
    const char *band = name_of(BMP_BAND, q.band);
    const char *mode = name_of(BMP_MODE, q.mode);
    const char *prop = name_of(BMP_PROP, q.prop);
    char line[256];
    if (contest_numbered())
        std::snprintf(line, sizeof line, "%s;%s;%10s;%-3s;%04d;%-3s;%-4s;%6s;%4s;%-4s;%-3s;%c;%s;%s;-;-;%05d;%03d;",
                      date, time, q.call, q.txRst, q.txNo, q.rxRst, q.rxNo, q.loc, band, mode, prop,
                      q.qMark ? q.qMark : ' ', station.call, station.locator, q.qrb, q.qte);
    else
        std::snprintf(line, sizeof line, "%s;%s;%10s;%-3s;    ;%-3s;    ;%6s;%4s;%-4s;%-3s;%c;%s;%s;-;-;%05d;%03d;",
                      date, time, q.call, q.txRst, q.rxRst, q.loc, band, mode, prop,
                      q.qMark ? q.qMark : ' ', station.call, station.locator, q.qrb, q.qte);
    std::string out = line;
    out += q.remark;
    out += ";\n";
    return out;
}

// QSL line of a QSO: call, date YYMMDD, time, band, mode and report sent in
// fixed columns.
std::string qsl_line(const QsoRecord &q)
{
    char date[16], time[16];
    str_datetime(1, q.when, date);
    str_datetime(2, q.when, time);
    char line[128];
    std::snprintf(line, sizeof line, "%-15.15s %-6.6s %-4.4s %4.4s %-4.4s %-3.3s \n", q.call, date + 2, time,
                  name_of(BMP_BAND, q.band), name_of(BMP_MODE, q.mode), q.txRst);
    return line;
}

// Columns of a QSL line: call 0-14, date, time and band 16-31.
constexpr size_t QSL_CALL_LEN = 15;
constexpr size_t QSL_WHEN_AT = 16;
constexpr size_t QSL_WHEN_LEN = 16;
constexpr size_t QSL_MIN_LEN = QSL_WHEN_AT + QSL_WHEN_LEN;

// Order of two QSL lines: by date, time and band, then by call. Two lines are
// equal only when all of these match; a line too short to hold them never
// equals another and sorts by what it holds (before an equal beginning).
int compare_qsl(const std::string &held, const std::string &made)
{
    if (held.size() < QSL_MIN_LEN || made.size() < QSL_MIN_LEN) {
        int c = held.compare(0, QSL_MIN_LEN, made, 0, QSL_MIN_LEN);
        return c != 0 ? c : (held.size() < made.size() ? -1 : 1);
    }
    int c = held.compare(QSL_WHEN_AT, QSL_WHEN_LEN, made, QSL_WHEN_AT, QSL_WHEN_LEN);
    if (c != 0)
        return c;
    return held.compare(0, QSL_CALL_LEN, made, 0, QSL_CALL_LEN);
}

// One merge of the QSO table into the lines of an old file. With year_log,
// old lines that do not begin with a digit are copied where they stand and
// the key is DATE, TIME and the call's beginning; otherwise every line is a
// QSO line with the QSL key.
std::string merge(const std::vector<std::string> &old, bool year_log)
{
    std::string out;
    size_t next = 0;       // next old line to read
    bool held = false;     // old line old[next - 1] is held
    size_t key_len = 0;    // year log key, fixed from the first line made
    auto compare = [&](const std::string &h, const std::string &l) {
        return year_log ? compare_prefix(h, l, key_len) : compare_qsl(h, l);
    };
    for (int i = 0; i < my.qso_count; ++i) {
        if (!loggen[i])
            break;
        std::string line = year_log ? year_line(*loggen[i]) : qsl_line(*loggen[i]);
        if (year_log && key_len == 0) {
            size_t semi = 0;
            for (int n = 0; n < 3 && semi != std::string::npos; ++n)
                semi = line.find(';', n == 0 ? 0 : semi + 1);
            key_len = semi == std::string::npos ? line.size() : semi - 1;
        }
        for (;;) {
            while (!held && next < old.size()) {
                const std::string &o = old[next++];
                if (year_log && !std::isdigit(static_cast<unsigned char>(o[0])))
                    out += o;
                else
                    held = true;
            }
            if (!held) {
                out += line;
                break;
            }
            int c = compare(old[next - 1], line);
            if (c < 0) {
                out += old[next - 1];
                held = false;
                continue;
            }
            out += line;
            if (c == 0)
                held = false;
            break;
        }
    }
    if (held)
        out += old[next - 1];
    for (; next < old.size(); ++next)
        out += old[next];
    return out;
}

// Reads the list, merges the QSO table into it and replaces it whole through
// a temporary file; the ".BAK" file of the base name is deleted. A missing
// list starts from first_text. 1 done, 0 when the list could not be read or
// written (the old list is left whole).
int rewrite_list(const std::string &base, const char *ext, const char *first_text, bool year_log)
{
    std::string name = base + ext;
    std::vector<std::string> old;
    if (!read_lines(name, &old))
        return 0;
    if (old.empty() && first_text && !fs_exists(name.c_str()))
        old.emplace_back(first_text);
    std::string text = merge(old, year_log);
    if (!fs_write_file(name.c_str(), text, true))
        return 0;
    fs_remove((base + ".BAK").c_str());
    return 1;
}

} // namespace

int file_year()
{
    std::string year = log_year();
    if (year.empty())
        return 0;
    return rewrite_list(std::string(logfile.log_dir) + "LOG_" + year, ".TXT", YEAR_HEADER, true);
}

int file_qsl(int which, int /*type*/)
{
    std::string base;
    if (which == 1) {
        std::string year = log_year();
        if (year.empty())
            return 0;
        base = std::string(logfile.log_dir) + "QSL_" + year;
    } else {
        base = std::string(logfile.contest_dir) + "QSL";
    }
    return rewrite_list(base, ".UQF", nullptr, false);
}
