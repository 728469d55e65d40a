// ADIF and HTML export of the contest (see scoring/export.h).
#include "scoring/export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/version.h"
#include "geo/datetime.h"
#include "log/checks.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "scoring/edi.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr const char *kCredit = "Dorven contest logger";
constexpr const char *kAdifVersion = "3.1.4";
// This rule separates pages in the HTML output and ends a page that had no page break.
constexpr const char *kRule = "<HR ALIGN=center Width=100%>";

// A band, mode or propagation name; empty for an unknown (-1) or unused slot.
std::string bmp_name(int kind, int slot)
{
    // The slot range is checked before the table lookup, so -1 or an unused slot gives an empty
    // name instead of a lookup.
    if (slot < 0 || slot >= BMP_SLOTS)
        return "";
    const char *name = bmp_text(kind, slot);
    return name ? name : "";
}

// One ADIF field: <NAME:length>data.
std::string adif_field(const char *name, const std::string &data)
{
    // The length is the byte count of the data: "ABC" gives "<CALL:3>ABC", and empty data gives
    // "<NAME:0>".
    return "<" + std::string(name) + ":" + std::to_string(data.size()) + ">" + data;
}

std::string own_call()
{
    return trim_right_text(station.call);
}

std::string adif_header()
{
    // The header ends with a line holding <EOH>, which adif_body_start looks for when the files
    // are joined into the year file.
    return std::string("Generated with Dorven ") + dorven_version + " - " + kCredit + "\n" +
           adif_field("ADIF_VER", kAdifVersion) + "\n<EOH>\n";
}

// The ADIF record of one QSO.
// The QSO's frequency in MHz for FREQ: the frequency logged with it (rig
// control, spot, beacon) when it lies on the QSO's band, else the band's
// nominal MHz; empty without a band.
std::string adif_mhz(const QsoRecord &q)
{
    if (q.band < 0 || q.band >= BMP_SLOTS)
        return "";
    // The logged frequency is used only when it is positive, below 1e6 and, cut to whole units for
    // band_of_fq, maps back to the QSO's own band.
    if (q.freq > 0 && q.freq < 1e6 && band_of_fq(1, static_cast<std::int32_t>(q.freq)) == q.band) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", q.freq);
        std::string text = buf;
        // Trailing zeros are trimmed, and then a trailing dot: 144.300000 gives "144.3" and
        // 432.000000 gives "432".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
    // The fallback is the band's nominal MHz as a whole number.
    return std::to_string(mhz_of_band(q.band));
}

// The ADIF mode (and submode) of a QSO in the mode "MGM" (or the other
// mode "????" of a band file without it) whose remark
// begins with the digital mode it was made in ("FT8", "Q65", ...); empty
// when the remark names none.
struct DigitalMode {
    const char *name, *mode, *submode;
};
constexpr DigitalMode kDigitalModes[] = {
    {"FT8", "FT8", ""},      {"FT4", "MFSK", "FT4"},   {"Q65", "MFSK", "Q65"},     {"MSK144", "MSK144", ""},
    {"JT65", "JT65", ""},    {"JT9", "JT9", ""},       {"JT4", "JT4", ""},         {"FST4", "MFSK", "FST4"},
    {"FST4W", "MFSK", "FST4W"}, {"WSPR", "WSPR", ""},  {"ISCAT", "ISCAT", ""},     {"JTMS", "JTMS", ""},
    {"FSK441", "FSK441", ""}, {"JS8", "MFSK", "JS8"},
};

const DigitalMode *digital_mode(const QsoRecord &q)
{
    const std::string name = bmp_name(BMP_MODE, q.mode);
    if (name != "MGM" && name != "????")
        return nullptr;
    const std::string remark = trim_text(q.remark);
    // Only the first word of the remark is compared, case-sensitively and whole: "FT8 -12" matches
    // FT8, "FST4W" matches FST4W and not FST4, and "ft8" matches nothing.
    const std::string first = remark.substr(0, remark.find(' '));
    for (const DigitalMode &m : kDigitalModes)
        if (first == m.name)
            return &m;
    return nullptr;
}

std::string adif_record(const QsoRecord &q)
{
    // Marks ' ', 'D' and '-' count as complete. The heard marks '<' and 'H' are written as SWL and
    // carry neither received data nor a sent serial.
    const bool complete = q.qMark == ' ' || q.qMark == 'D' || q.qMark == '-';
    const bool heard = q.qMark == '<' || q.qMark == 'H';
    std::string r;
    char date[16], time[16];
    str_datetime(1, q.when, date);
    str_datetime(2, q.when, time);
    r += adif_field("QSO_DATE", date) + adif_field("TIME_ON", time) + "\n";

    r += adif_field("CALL", ascii7_text(trim_right_text(q.call)));
    if (q.loc[0] != ' ' && q.loc[0] != '\0')
        r += adif_field("GRIDSQUARE", ascii7_text(trim_right_text(q.loc)));
    r += "\n";

    if (q.txRst[0] != ' ' && q.txRst[0] != '\0')
        r += adif_field("RST_SENT", ascii7_text(trim_right_text(q.txRst)));
    if (!heard) {
        // STX is written only in a numbered log and only for a nonzero sent number.
        if (q.txNo != 0 && numbered_log())
            r += adif_field("STX", std::to_string(q.txNo));
        if (q.rxRst[0] != ' ' && q.rxRst[0] != '\0')
            r += adif_field("RST_RCVD", ascii7_text(trim_right_text(q.rxRst)));
        // The stored number is blank-filled (" 007" with "Max 9999").
        if (const std::string srx = trim_text(q.rxNo); !srx.empty() && numbered_log())
            r += adif_field("SRX", ascii7_text(srx));
    }
    // Both QSO_COMPL and QSO_COMPLETE are written, with matching values.
    r += complete ? "<QSO_COMPL:3>YES<QSO_COMPLETE:1>Y" : "<QSO_COMPL:2>NO<QSO_COMPLETE:1>N";
    r += heard ? "<SWL:1>Y" : "<SWL:1>N";
    r += "\n";

    const std::string mhz = adif_mhz(q);
    // FREQ_RX repeats FREQ, and both are empty fields when the band is unknown.
    r += adif_field("FREQ", mhz) + adif_field("FREQ_RX", mhz);
    if (const DigitalMode *dm = digital_mode(q)) {
        r += adif_field("MODE", dm->mode);
        if (*dm->submode)
            r += adif_field("SUBMODE", dm->submode);
    } else {
        r += adif_field("MODE", bmp_name(BMP_MODE, q.mode));
    }
    r += adif_field("PROP_MODE", bmp_name(BMP_PROP, q.prop));
    // The antenna heading logged with the QSO (rotator), when known.
    if (std::isfinite(q.qtf) && q.qtf >= 0 && q.qtf <= 360) {
        char az[16];
        std::snprintf(az, sizeof az, "%.1f", q.qtf);
        std::string text = az;
        if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        r += adif_field("ANT_AZ", text);
    }
    r += "\n";

    // The set operator is used unless it is empty or starts with a blank; in that case the own
    // call is used.
    std::string op = trim_right_text(my.adif_operator);
    if (op.empty() || my.adif_operator[0] == ' ')
        op = own_call();
    const std::string own_loc = ascii7_text(trim_right_text(station.locator));
    std::string comment = trim_right_text(q.remark);
    // A blank remark is replaced by the contest name, so COMMENT always has some text when the
    // contest is named.
    if (trim_text(comment).empty())
        comment = trim_right_text(contest.contest_name);
    r += adif_field("OPERATOR", ascii7_text(op)) + adif_field("OWN_GRIDSQ", own_loc) +
         adif_field("MY_GRIDSQUARE", own_loc) + adif_field("COMMENT", ascii7_text(comment)) + "\n";

    // A RIG line is written only for a configured band with a nonblank station text. "RIG, 100W,
    // ANT" gives RIG with the whole text and TX_PWR "100".
    if (q.band >= 0 && q.band < CONF_BANDS) {
        const char *rig = station.band_info[q.band].text;
        if (rig[0] != '\0' && rig[0] != ' ') {
            r += adif_field("RIG", ascii7_text(rig));
            const std::string power = edi_power(rig);  // only the number, as SPowe
            if (!power.empty())
                r += adif_field("TX_PWR", power);
            r += "\n";
        }
    }
    r += "<EOR>\n";
    return r;
}

std::string adi_dir(const char *log_dir)
{
    // The path is built with backslashes, and `log_dir` must already end with its separator.
    return std::string(log_dir) + "ADI-FILE\\";
}

// Creates a directory given with its trailing backslash when it is missing.
bool make_dir(const std::string &dir)
{
    std::string d = dir;
    // The trailing backslash is dropped before the check. A directory that already exists counts
    // as success.
    if (!d.empty() && d.back() == '\\')
        d.pop_back();
    return fs_is_dir(d.c_str()) || fs_mkdir(d.c_str());
}

// Position just past the header of an ADIF text (after the line holding
// <EOH>); 0 when the text has no header.
std::size_t adif_body_start(const std::string &text)
{
    // An upper-case copy makes the <EOH> search case-insensitive. toupper keeps the length, so the
    // position found also holds in `text`.
    std::string upper = text;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t eoh = upper.find("<EOH>");
    if (eoh == std::string::npos)
        return 0;
    const std::size_t nl = text.find('\n', eoh);
    // If the header line has no newline, the whole text counts as header and the body is empty.
    return nl == std::string::npos ? text.size() : nl + 1;
}

// The web directory: the short station name + ".htm\".
std::string web_dir()
{
    // A trimmed `log_dir_name` is used when set. Otherwise the own call is used, with '/' turned
    // into '-' and cut to 8 characters.
    std::string name = trim_text(station.log_dir_name);
    if (name.empty()) {
        name = own_call();
        for (char &c : name)
            if (c == '/')
                c = '-';
        name = name.substr(0, 8);
    }
    return name + ".htm\\";
}

std::string first_qso_date()
{
    char date[16] = "";
    // With no first QSO the date is empty.
    if (loggen[0])
        str_datetime(1, loggen[0]->when, date);
    return date;
}

// The page end: the program, its version and the credit.
std::string html_tail()
{
    return std::string("<P>DORVEN ver ") + dorven_version + " - " + kCredit + "</P>\n</BODY>\n</HTML>\n";
}

std::string html_head(const std::string &title, const char *robots)
{
    return "<HTML>\n<HEAD>\n<TITLE>" + title + "</TITLE>\n<meta name=\"robots\" content=\"" + robots +
           "\">\n</HEAD>\n<BODY>\n";
}

// The year-log line shown on the page: ";" become blanks, the eleventh ends it.
std::string year_log_line(const std::string &line)
{
    std::string out;
    // "a;b;c" gives "a b c", and everything from the eleventh ';' on is dropped.
    int semis = 0;
    for (char c : line) {
        if (c == ';') {
            if (++semis == 11)
                break;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string html_unescape(const std::string &text)
{
    static const std::pair<const char *, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    // A single left-to-right pass decodes each entity once: "&amp;lt;" gives "&lt;" and not "<".
    for (std::size_t i = 0; i < text.size();) {
        bool done = false;
        for (const auto &[name, c] : entities) {
            const std::size_t n = std::strlen(name);
            if (text.compare(i, n, name) == 0) {
                out += c;
                i += n;
                done = true;
                break;
            }
        }
        if (!done)
            out += text[i++];
    }
    return out;
}

// The contest name in the title of a contest directory's D_COMM page; false
// when the page or its title cannot be read.
bool contest_name_of_page(const std::string &page, std::string *name)
{
    std::string text;
    if (!fs_read_file(page.c_str(), &text, true))
        return false;
    const std::size_t start = text.find("<TITLE>");
    if (start == std::string::npos)
        return false;
    const std::size_t from = start + 7;
    const std::size_t dash = text.find("---", from);
    const std::size_t end = text.find("</TITLE>", from);
    // The title is expected as "NAME --- date --- call", the form convTextToHtml writes. The blank
    // before "---" is dropped, and a title starting with "---" is refused.
    if (dash == std::string::npos || dash == from || (end != std::string::npos && dash > end))
        return false;
    *name = html_unescape(text.substr(from, dash - 1 - from));
    return true;
}

} // namespace

// Every text taken from the log or set-up is passed through here before it goes into a page.
std::string html_escape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

int do_adi_file()
{
    const std::string dir = adi_dir(logfile.log_dir);
    make_dir(dir);
    std::string text = adif_header();
    for (int s = 0; s < my.qso_count && s < QSO_SLOTS; ++s) {
        const QsoRecord *q = loggen[s].get();
        // Slots marked 'T' or 'R' are left out; every other mark is exported.
        if (!q || q->qMark == 'T' || q->qMark == 'R')
            continue;
        text += adif_record(*q);
    }
    // One file per contest is written in the ADI-FILE subdirectory, named after `contest_date`.
    const std::string path = dir + logfile.contest_date + ".ADI";
    return fs_write_file(path.c_str(), text, true) ? 1 : 0;
}

int cat_adi_file(const char *log_dir, const char *contest_date)
{
    if (!log_dir || !contest_date)
        return 0;
    // The year is the first four characters of `contest_date`. The year file itself starts with
    // "ADI_", so it does not match the "year*.ADI" search.
    const std::string year = std::string(contest_date).substr(0, 4);
    const std::string dir = adi_dir(log_dir);
    const std::string year_file = dir + "ADI_" + year + ".ADI";
    std::string text;
    bool any = false;
    for (const FsEntry &e : fs_find((dir + year + "*.ADI").c_str(), 0)) {
        std::string part;
        if (!fs_read_file((dir + e.name).c_str(), &part, true))
            continue;
        // A single header opens the year file, and each part's own header is cut off. A part
        // without <EOH> is added whole.
        if (!any)
            text = adif_header();
        any = true;
        text += part.substr(adif_body_start(part));
        if (!text.empty() && text.back() != '\n')
            text += '\n';
    }
    // When no file of the year is found, the year file is removed and the result is 1.
    if (!any) {
        fs_remove(year_file.c_str());
        return 1;
    }
    return fs_write_file(year_file.c_str(), text, true) ? 1 : 0;
}

int convTextToHtml(int year_log, const char *base, const char *out_dir, const char *in_dir)
{
    std::string input;
    // A missing input text gives 0, while a failed write gives -1, so callers can tell the two
    // apart.
    if (!fs_read_file((std::string(in_dir) + base + ".TXT").c_str(), &input, true))
        return 0;
    const std::string call = html_escape(own_call());
    std::string page;
    if (year_log)
        page = html_head("Year log for " + call, "noindex,nofollow");
    else
        page = html_head(html_escape(trim_right_text(contest.contest_name)) + " --- " +
                             html_escape(first_qso_date()) + " --- " + call,
                         "noindex,nofollow");
    page += "<PRE>\n";
    bool rule_written = false;
    std::size_t pos = 0;
    while (pos < input.size()) {
        std::size_t nl = input.find('\n', pos);
        const bool has_nl = nl != std::string::npos;
        if (!has_nl)
            nl = input.size();
        const std::string line = input.substr(pos, nl - pos);
        pos = nl + 1;
        // Lines starting with '[' never reach the page.
        if (!line.empty() && line[0] == '[')
            continue;
        if (year_log) {
            // In the year log, lines with 'L' as their second character are skipped. A line
            // starting with 'D' is replaced by the column heading, and every other line is shown
            // through year_log_line.
            if (line.size() > 1 && line[1] == 'L')
                continue;
            if (!line.empty() && line[0] == 'D')
                page += "Date     Time Call           Tx  Txno Rx  Rxno Loc    Band Mode Prp\n";
            else
                page += html_escape(year_log_line(line)) + "\n";
        } else if (has_nl && line.find('\f') != std::string::npos) {
            page += std::string("<P></P>") + kRule + "\n<P></P>";
            rule_written = true;
        } else {
            page += html_escape(line) + "\n";
        }
    }
    page += "</PRE>\n";
    if (!rule_written)
        page += std::string(kRule) + "\n";
    page += html_tail();
    const std::string out = std::string(out_dir) + base + ".HTM";
    // The result is 1 when the page was written and -1 when the write failed.
    return fs_write_file(out.c_str(), page, true) ? 1 : -1;
}

int doHtmlIndex(const char *web)
{
    const std::string dir = web;
    // Without any subdirectory no index is written and 0 is returned.
    const std::vector<FsEntry> subdirs = fs_find((dir + "*.*").c_str(), FS_ATTR_DIR);
    if (subdirs.empty())
        return 0;
    const std::string call = html_escape(own_call());
    std::string page = html_head("Contest summary " + call, "index,nofollow");
    page += "Welcome to " + call + " contest log summary";
    if (fs_exists((dir + "adistat\\index.htm").c_str()))
        page += " (<A HREF=\"adistat/index.htm\">statistics</A>).\n";
    else
        page += ".\n";
    std::string last_year;
    for (const FsEntry &e : subdirs) {
        const std::string &name = e.name;
        // Only directories whose name starts with a digit are listed; do_html_file names them
        // after the first QSO date.
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0])))
            continue;
        const std::string year = name.substr(0, 4);
        // A year heading is written whenever the year differs from the previous listed entry's
        // year.
        if (year != last_year) {
            page += kRule;
            page += "<P>Complete logs for year <A HREF=\"LOG_" + html_escape(year) + ".HTM\">" +
                    html_escape(year) + "</A></P>\n";
            last_year = year;
        }
        std::string contest_name;
        // A directory whose D_COMM page cannot be read is skipped, but its year heading may
        // already have been written.
        if (!contest_name_of_page(dir + name + "\\D_COMM.HTM", &contest_name))
            continue;
        // The name is cut to 30 characters so that the padding below is never negative.
        contest_name = contest_name.substr(0, 30);
        // The name is padded to 8 characters so the date substrings stay in range; "20240615"
        // shows as "2024-06-15".
        const std::string d = name + std::string(8 > name.size() ? 8 - name.size() : 0, ' ');
        const std::string link = html_escape(name);
        page += "<PRE>" + d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "\t<A HREF=\"" +
                link + "/D_LOGG.HTM\">" + html_escape(contest_name) + "</A>" +
                std::string(30 - contest_name.size(), ' ') + "\t<A HREF=\"" + link +
                "/D_COMM.HTM\">Comment</A>\t<A HREF=\"" + link + "/D_STAT.HTM\">Statistics</A></PRE>\n";
    }
    page += html_tail();
    return fs_write_file((dir + "index.HTM").c_str(), page, true) ? 1 : -1;
}

int do_html_file(int which)
{
    // With no QSOs nothing is created and 0 is returned.
    if (my.qso_count <= 0 || !loggen[0])
        return 0;
    const std::string web = web_dir();
    if (!make_dir(web))
        return -1;
    // A `which` of 1 only rebuilds the index page of the web directory.
    if (which == 1)
        return doHtmlIndex(web.c_str()) < 0 ? -1 : 1;

    const std::string date = first_qso_date();
    // The contest's pages go into a subdirectory named after the first QSO date, the same name the
    // index lists.
    const std::string pages = web + date + "\\";
    if (!make_dir(pages))
        return -1;
    int result = 1;
    // All three pages are tried even after one fails, and any failure makes the result -1.
    for (const char *base : {"D_COMM", "D_STAT", "D_LOGG"})
        if (convTextToHtml(0, base, pages.c_str(), logfile.contest_dir) < 0)
            result = -1;
    // The year log is read from `log_dir` and written into the web directory as LOG_YYYY.HTM, the
    // page the index links for each year.
    const std::string year_log = "LOG_" + date.substr(0, 4);
    if (convTextToHtml(1, year_log.c_str(), web.c_str(), logfile.log_dir) < 0)
        result = -1;
    return result;
}
