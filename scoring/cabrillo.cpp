// The Cabrillo 3.0 contest log: header, QSO lines and end line, written whole
// through a temporary file.
#include "scoring/cabrillo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "bands/bands.h"
#include "geo/datetime.h"
#include "log/checks.h"
#include "log/logfile.h"
#include "model/config.h"
#include "model/settings.h"
#include "platform/fs.h"
#include "scoring/edi.h"
#include "scoring/points.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// A text as it may stand in the file: national letters converted as for the
// EDI log, every other byte outside the printable ASCII characters a blank,
// blanks at both ends removed.
std::string ascii(const char *text)
{
    std::string s = ascii7_text(text ? text : "");
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = ' ';
    return trim_text(s);
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string or_dash(const std::string &s)
{
    return s.empty() ? std::string("-") : s;
}

// The blank-separated words of a text (commas and semicolons separate too).
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    std::string w;
    for (char c : text + " ") {
        if (c == ' ' || c == ',' || c == ';') {
            if (!w.empty())
                out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return out;
}

// The band labels of the format by the nominal MHz of a band.
struct BandLabel {
    int32_t low, high;  // nominal MHz range
    const char *freq;   // the QSO line's freq field
    const char *category;
};
constexpr BandLabel kLabels[] = {
    {50, 54, "50", "6M"},           {69, 72, "70", "4M"},           {144, 148, "144", "2M"},
    {219, 225, "222", "222"},       {420, 450, "432", "432"},       {902, 928, "902", "902"},
    {1240, 1300, "1.2G", "1.2G"},   {2300, 2450, "2.3G", "2.3G"},   {3300, 3500, "3.4G", "3.4G"},
    {5650, 5925, "5.7G", "5.7G"},   {10000, 10500, "10G", "10G"},   {24000, 24250, "24G", "24G"},
    {47000, 47200, "47G", "47G"},   {75500, 81500, "75G", "75G"},   {119980, 123000, "122G", "122G"},
    {134000, 149000, "134G", "134G"}, {241000, 250000, "241G", "241G"},
};
constexpr int32_t kLightMhz = 300000;

const BandLabel *label_of(int band)
{
    const int32_t mhz = mhz_of_band(band);
    for (const BandLabel &l : kLabels)
        if (mhz >= l.low && mhz <= l.high)
            return &l;
    return nullptr;
}

// The Q marks written: a counting QSO, and as X-QSO the ones made but not
// counted (duplicate, bad, not complete). Heard, try and beacon entries
// and QSOs on bands outside the contest are no contacts of the contest.
bool is_written(const QsoRecord &q)
{
    if (q.call[0] == ' ' || q.call[0] == '\0' || q.band < 0 || q.band >= CONF_BANDS ||
        !contest.band[q.band].in_contest)
        return false;
    return q.qMark == ' ' || q.qMark == 'D' || q.qMark == 'B' || q.qMark == 'C';
}

std::string grid(const char *loc)
{
    std::string g = upper(ascii(loc));
    const std::size_t n = static_cast<std::size_t>(cabrillo_grid_length());
    if (g.size() > n)
        g.resize(n);
    return or_dash(g);
}

// CATEGORY-OPERATOR, -STATION, -TRANSMITTER and -POWER as words of the
// contest section name them ("MULTI", "CHECKLOG", "ROVER", "PORTABLE", "QRP",
// "LOW", "HIGH" ...), else from the operators, the own call's suffix and the
// stations' power.
struct Categories {
    std::string op, station, transmitter, power;
};

// The words of the contest section ("SINGLE-OP LOW" gives SINGLE, OP, LOW).
std::vector<std::string> section_words()
{
    std::string text = upper(ascii(contest.contest_section));
    for (char &c : text)
        if (c == '-' || c == '/')
            c = ' ';
    return words(text);
}

bool has_word(const std::vector<std::string> &section, std::initializer_list<const char *> any)
{
    for (const std::string &w : section)
        for (const char *a : any)
            if (w == a)
                return true;
    return false;
}

Categories categories(const std::vector<int> &bands)
{
    const std::vector<std::string> section = section_words();
    const std::string call = upper(ascii(station.call));
    Categories c;
    if (has_word(section, {"CHECK", "CHECKLOG"}))
        c.op = "CHECKLOG";
    else if (has_word(section, {"MULTI", "MO", "MULTIOP", "M"}))
        c.op = "MULTI-OP";
    else if (has_word(section, {"SINGLE", "SO", "SINGLEOP", "S"}))
        c.op = "SINGLE-OP";
    else
        c.op = words(upper(ascii(station.operators))).size() > 1 ? "MULTI-OP" : "SINGLE-OP";

    const std::size_t slash = call.rfind('/');
    const std::string suffix = slash == std::string::npos ? std::string() : call.substr(slash + 1);
    if (has_word(section, {"ROVER"}) || suffix == "R")
        c.station = "ROVER";
    else if (has_word(section, {"PORTABLE"}) || suffix == "P")
        c.station = "PORTABLE";
    else if (has_word(section, {"MOBILE"}) || suffix == "M" || suffix == "MM")
        c.station = "MOBILE";
    else
        c.station = "FIXED";

    if (has_word(section, {"UNLIMITED"}))
        c.transmitter = "UNLIMITED";
    else if (has_word(section, {"LIMITED"}))
        c.transmitter = "LIMITED";
    else if (has_word(section, {"TWO"}))
        c.transmitter = "TWO";
    else
        c.transmitter = "ONE";

    if (has_word(section, {"QRP"})) {
        c.power = "QRP";
    } else if (has_word(section, {"LOW", "LP"})) {
        c.power = "LOW";
    } else if (has_word(section, {"HIGH", "HP"})) {
        c.power = "HIGH";
    } else {
        // The largest power of the bands written; none known: HIGH, the
        // category that never claims less power than was used.
        double most = -1;
        for (int b : bands) {
            const std::string p = edi_power(ascii(station.band_info[b].text).c_str());
            if (!p.empty())
                most = std::max(most, std::atof(p.c_str()));
        }
        c.power = most < 0 ? "HIGH" : most <= 10 ? "QRP" : most <= 100 ? "LOW" : "HIGH";
    }
    return c;
}

std::string category_mode(const std::vector<std::string> &modes)
{
    if (modes.size() != 1)
        return "MIXED";
    if (modes[0] == "PH")
        return "SSB";
    if (modes[0] == "DG")
        return "DIGI";
    return modes[0];
}

// The multiband total when the contest counts bands in it, else the sum of
// the scores of the bands in the contest (each band a contest of its own,
// one log for all of them).
long claimed_score()
{
    if (!point)
        return 0;
    pri_calculation();
    if (point->multiBandCount > 0)
        return static_cast<long>(tot.score);
    long sum = 0;
    for (int b = 0; b < CONF_BANDS; ++b)
        if (contest.band[b].in_contest)
            sum += static_cast<long>(point->bands[b].score);
    return sum;
}

} // namespace

std::string cabrillo_freq(int band, double freq_mhz)
{
    const int32_t mhz = mhz_of_band(band);
    if (mhz <= 0)
        return {};
    if (mhz < 50) {
        const double khz = (freq_mhz != NO_VALUE && freq_mhz > 0 ? freq_mhz : mhz) * 1000.0;
        return std::to_string(static_cast<long>(std::lround(khz)));
    }
    if (const BandLabel *l = label_of(band))
        return l->freq;
    if (mhz >= kLightMhz)
        return "LIGHT";
    if (mhz >= 1000)
        return std::to_string(mhz / 1000) + "G";
    return std::to_string(mhz);
}

std::string cabrillo_category_band(int band)
{
    const int32_t mhz = mhz_of_band(band);
    if (mhz < 50)
        return "ALL";
    if (const BandLabel *l = label_of(band))
        return l->category;
    return cabrillo_freq(band, NO_VALUE);
}

const char *cabrillo_mode(int mode)
{
    const char *name = bmp_text(BMP_MODE, mode);
    const std::string plain = name ? trim_text(name) : std::string();
    if (plain == "CW")
        return "CW";
    if (plain == "SSB" || plain == "AM")
        return "PH";
    if (plain == "FM")
        return "FM";
    return "DG";
}

int cabrillo_grid_length()
{
    return contest.valid_locator == 2 || contest.valid_locator == 4 ? 6 : 4;
}

std::string cabrillo_contest_name()
{
    std::string text = upper(ascii(contest.cabrillo_contest));
    if (text.empty())
        text = upper(ascii(contest.contest_name));
    std::string name;
    for (const std::string &w : words(text))
        name += (name.empty() ? "" : "-") + w;
    return name;
}

std::string cabrillo_qso_line(const QsoRecord &q, bool numbered, bool x)
{
    char date[16];
    str_datetime(1, q.when, date);
    std::string day = date;
    if (day.size() == 8)
        day = day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2);
    const std::string time = str_datetime(2, q.when, nullptr);
    const std::string mycall = or_dash(upper(ascii(station.call)));
    const std::string call = or_dash(upper(ascii(q.call)));
    const int gw = cabrillo_grid_length();
    char buf[200];
    if (numbered) {
        char sent[16];
        std::snprintf(sent, sizeof sent, "%03d", q.txNo);
        std::snprintf(buf, sizeof buf, "%s %5s %-2s %s %s %-13s %-3s %-4s %-*s %-13s %-3s %-4s %-*s", x ? "X-QSO:" : "QSO:",
                      cabrillo_freq(q.band, q.freq).c_str(), cabrillo_mode(q.mode), day.c_str(), time.c_str(),
                      mycall.c_str(), or_dash(ascii(q.txRst)).c_str(), sent, gw, grid(station.locator).c_str(),
                      call.c_str(), or_dash(ascii(q.rxRst)).c_str(), or_dash(ascii(q.rxNo)).c_str(), gw,
                      grid(q.loc).c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%s %5s %-2s %s %s %-13s %-*s %-13s %-*s", x ? "X-QSO:" : "QSO:",
                      cabrillo_freq(q.band, q.freq).c_str(), cabrillo_mode(q.mode), day.c_str(), time.c_str(),
                      mycall.c_str(), gw, grid(station.locator).c_str(), call.c_str(), gw, grid(q.loc).c_str());
    }
    return trim_right_text(buf);
}

std::vector<std::string> cabrillo_lines()
{
    const bool numbered = numbered_log();
    std::vector<std::string> qsos;
    std::vector<int> bands;
    std::vector<std::string> modes;
    for (int s = 0; s < my.qso_count && s < QSO_SLOTS; ++s) {
        const QsoRecord *q = loggen[s].get();
        if (!q || !is_written(*q))
            continue;
        const bool counts = q->qMark == ' ';
        qsos.push_back(cabrillo_qso_line(*q, numbered, !counts));
        if (!counts)
            continue;
        if (std::find(bands.begin(), bands.end(), q->band) == bands.end())
            bands.push_back(q->band);
        const std::string mo = cabrillo_mode(q->mode);
        if (std::find(modes.begin(), modes.end(), mo) == modes.end())
            modes.push_back(mo);
    }
    const Categories cat = categories(bands);
    std::vector<std::string> out;
    auto head = [&out](const char *tag, const std::string &value) { out.push_back(std::string(tag) + ": " + value); };
    auto optional = [&head](const char *tag, const char *text) {
        const std::string value = ascii(text);
        if (!value.empty())
            head(tag, value);
    };
    head("START-OF-LOG", "3.0");
    head("CALLSIGN", upper(ascii(station.call)));
    head("CONTEST", cabrillo_contest_name());
    head("CATEGORY-OPERATOR", cat.op);
    head("CATEGORY-BAND", bands.size() == 1 ? cabrillo_category_band(bands[0]) : std::string("ALL"));
    head("CATEGORY-MODE", category_mode(modes));
    head("CATEGORY-POWER", cat.power);
    head("CATEGORY-STATION", cat.station);
    head("CATEGORY-TRANSMITTER", cat.transmitter);
    std::string own_grid = grid(station.locator);
    head("GRID-LOCATOR", own_grid == "-" ? std::string() : own_grid);
    head("CLAIMED-SCORE", std::to_string(claimed_score()));
    optional("CLUB", address.club);
    std::string ops;
    for (const std::string &w : words(upper(ascii(station.operators))))
        ops += (ops.empty() ? "" : " ") + w;
    head("OPERATORS", ops.empty() ? upper(ascii(station.call)) : ops);
    optional("NAME", address.name);
    optional("ADDRESS", address.addr1);
    optional("ADDRESS", address.addr2);
    optional("ADDRESS-CITY", address.city);
    optional("ADDRESS-POSTALCODE", address.postal_code);
    optional("ADDRESS-COUNTRY", address.country);
    optional("EMAIL", address.email);
    head("CREATED-BY", "Dorven");
    out.insert(out.end(), qsos.begin(), qsos.end());
    out.push_back("END-OF-LOG:");
    return out;
}

std::string cabrillo_file_name(int when)
{
    const char *tail = tailOfCall(4, station.call);
    char name[32];
    std::snprintf(name, sizeof name, "%s-%c%c.CBR", tail ? tail : "", char_datetime(1, when), char_datetime(2, when));
    return name;
}

int do_cabrillo_file()
{
    if (my.qso_count <= 0 || !loggen[0])
        return 1;
    // Closing a log without the contest screen: the score is counted here.
    const ReportPoints points;
    if (!points.ok())
        return 0;
    const std::string name = cabrillo_file_name(loggen[0]->when);
    const std::string path = std::string(logfile.contest_dir) + name;
    std::string text;
    for (const std::string &line : cabrillo_lines())
        text += line + "\n";
    int result = 1;
    if (fs_write_file(path.c_str(), text, true)) {
        // The Cabrillo files of the contest directory other than this one go.
        remove_files_except(logfile.contest_dir, "*.CBR", {name});
    } else {
        const std::string msg = "Can't write " + name + " !";
        msg_update(1, msg.c_str());
        result = 0;
    }
    return result;
}
