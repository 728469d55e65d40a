// The EDI contest log: header, remarks, QSO records and end line of every
// band file, written whole through a temporary file.
#include "scoring/edi.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/version.h"
#include "geo/datetime.h"
#include "log/checks.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "scoring/comment.h"
#include "scoring/points.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

std::string rtrim(const char *text)
{
    return trim_right_text(text ? text : "");
}

int or_one(int value)
{
    // A multiplier of 0 in the set-up is written as 1 in the C-lines of the header.
    return value ? value : 1;
}

bool band_has_qso(int band)
{
    // Only the first `qso_count` slots are scanned, capped at QSO_SLOTS, and empty slots are
    // skipped.
    for (int s = 0; s < my.qso_count && s < QSO_SLOTS; ++s)
        if (loggen[s] && loggen[s]->band == band)
            return true;
    return false;
}

bool in_edi(char qMark)
{
    // Only QSOs marked ' ', 'B', 'C' or 'D' become QSO records. QSOs with any other mark are left
    // out of the band file.
    return qMark == ' ' || qMark == 'B' || qMark == 'C' || qMark == 'D';
}

// One QSO record line without its newline.
std::string qso_line(const QsoRecord &q, bool numbered)
{
    char date[16];
    str_datetime(1, q.when, date);
    // Only the last six characters of the date are kept; an 8-character date "YYYYMMDD" becomes
    // "YYMMDD".
    std::string line = std::string(date).substr(std::strlen(date) >= 6 ? std::strlen(date) - 6 : 0);
    line += ';';
    line += str_datetime(2, q.when, nullptr);
    line += ';';
    if (q.call[0] == ' ' || q.call[0] == '\0')
        return line + "ERROR;;;;;;;;0;;;;";
    char number[16] = "";
    if (numbered)
        std::snprintf(number, sizeof number, "%4.4d", q.txNo);
    char buf[200];
    // The message is written only when bit 0 of `contest.qso_message` is set. An 'M' mMark, an 'L'
    // lMark and a 'D' dMark each write "N" in their own field, and a 'D' qMark writes "D" in the
    // last field.
    std::snprintf(buf, sizeof buf, "%s;%d;%s;%s;%s;%s;%s;%s;%d;%s;%s;%s;%s", rtrim(q.call).c_str(),
                  edi_mode_code(q.mode), rtrim(q.txRst).c_str(), number, rtrim(q.rxRst).c_str(),
                  numbered ? trim_text(q.rxNo).c_str() : "", (contest.qso_message & 1) ? rtrim(q.msg).c_str() : "",
                  rtrim(q.loc).c_str(), q.points, q.mMark == 'M' ? "N" : "", q.lMark == 'L' ? "N" : "",
                  q.dMark == 'D' ? "N" : "", q.qMark == 'D' ? "D" : "");
    return line + buf;
}

// Writes the whole file of one band; false when it could not be written.
bool write_band(int band, const std::string &path)
{
    const BandScore &bs = point->bands[band];
    const ContestBand &cb = contest.band[band];
    // Everything is written to a temporary file through FsRewrite, which only replaces the target
    // at the commit at the end.
    FsRewrite rw;
    if (!fs_rewrite_open(&rw, path.c_str(), true))
        return false;
    FILE *fp = rw.fp;
    char first[16], last[16];
    str_datetime(1, loggen[0]->when, first);
    // The last slot may be empty, and then the first QSO's time also ends TDate. This needs
    // `qso_count` > 0 and a first QSO, which do_edi_file checks before calling.
    const QsoRecord *last_qso = loggen[my.qso_count - 1] ? loggen[my.qso_count - 1].get() : loggen[0].get();
    str_datetime(1, last_qso->when, last);
    const std::string station_text = ascii7_text(station.band_info[band].text);
    // Field 3 of the station text becomes SAnte. A text without exactly two commas gives an empty
    // antenna.
    const std::string antenna = getStationData(3, station_text.c_str()).value_or("");

    std::fprintf(fp, "[REG1TEST;1]\n");
    std::fprintf(fp, "TName=%-s\n", ascii7_text(contest.contest_name).c_str());
    std::fprintf(fp, "TDate=%s;%s\n", first, last);
    std::fprintf(fp, "PCall=%-s\n", station.call);
    std::fprintf(fp, "PWWLo=%-s\n", station.locator);
    std::fprintf(fp, "PExch=%-s\n", contest.message_text);
    std::fprintf(fp, "PAdr1=%-s\n", ascii7_text(station.qth_address1).c_str());
    std::fprintf(fp, "PAdr2=%-s\n", ascii7_text(station.qth_address2).c_str());
    std::fprintf(fp, "PSect=%-s\n", ascii7_text(contest.contest_section).c_str());
    std::fprintf(fp, "PBand=%-s\n", edi_band_text[band]);
    std::fprintf(fp, "PClub=%-s\n", address.club);
    std::fprintf(fp, "RName=%-s\n", ascii7_text(address.name).c_str());
    std::fprintf(fp, "RCall=%-s\n", address.call);
    std::fprintf(fp, "RAdr1=%-s\n", ascii7_text(address.addr1).c_str());
    std::fprintf(fp, "RAdr2=%-s\n", ascii7_text(address.addr2).c_str());
    std::fprintf(fp, "RPoCo=%-s\n", ascii7_text(address.postal_code).c_str());
    std::fprintf(fp, "RCity=%-s\n", ascii7_text(address.city).c_str());
    std::fprintf(fp, "RCoun=%-s\n", ascii7_text(address.country).c_str());
    std::fprintf(fp, "RPhon=%-s\n", ascii7_text(address.phone).c_str());
    std::fprintf(fp, "RHBBS=%-s\n", ascii7_text(address.bbs).c_str());
    std::fprintf(fp, "MOpe1=%-s\n", ascii7_text(station.operators).c_str());
    std::fprintf(fp, "MOpe2=%-s\n", "");
    std::fprintf(fp, "STXEq=%-s\n", station_text.c_str());
    std::fprintf(fp, "SPowe=%-s\n", edi_power(station_text.c_str()).c_str());
    std::fprintf(fp, "SRXEq=%-s\n", station_text.c_str());
    std::fprintf(fp, "SAnte=%-s\n", antenna.c_str());
    std::fprintf(fp, "SAntH=%d;%d\n", 0, 0);
    std::fprintf(fp, "CQSOs=%d;%d\n", bs.qsoCount, or_one(cb.band_multiplier));
    std::fprintf(fp, "CQSOP=%ld\n", static_cast<long>(bs.qsoPoints));
    std::fprintf(fp, "CWWLs=%d;%d;%d\n", bs.locCount, cb.loc_bonus, or_one(cb.loc_multiplier));
    // Bonuses are the count times the bonus per item, computed in long; for example 12 locators at
    // 100 each give 1200.
    std::fprintf(fp, "CWWLB=%ld\n", static_cast<long>(bs.locCount) * cb.loc_bonus);
    std::fprintf(fp, "CExcs=%d;%d;%d\n", bs.msgCount, cb.msg_bonus, or_one(cb.msg_multiplier));
    std::fprintf(fp, "CExcB=%ld\n", static_cast<long>(bs.msgCount) * cb.msg_bonus);
    std::fprintf(fp, "CDXCs=%d;%d;%d\n", bs.dxccCount, cb.dxcc_bonus, or_one(cb.dxcc_multiplier));
    std::fprintf(fp, "CDXCB=%ld\n", static_cast<long>(bs.dxccCount) * cb.dxcc_bonus);
    std::fprintf(fp, "CToSc=%ld\n", static_cast<long>(bs.score));
    // A band without an ODX QSO gets a blank call and distance 0.
    const int odx = bs.odxQso;
    // `odxQso` is a slot index, checked against the count, QSO_SLOTS and an empty slot before use.
    if (odx >= 0 && odx < my.qso_count && odx < QSO_SLOTS && loggen[odx]) {
        const QsoRecord &q = *loggen[odx];
        std::fprintf(fp, "CODXC=%-s;%-s;%d\n", rtrim(q.call).c_str(), rtrim(q.loc).c_str(), q.qrb);
    } else {
        std::fprintf(fp, "CODXC=%-s;%-s;%d\n", "", "", 0);
    }
    std::fprintf(fp, "[Remarks]\n");
    pr_comment(fp, 1, 1);
    // The announced record count is the band's counting QSOs plus its bad ones.
    std::fprintf(fp, "[QSORecords;%d]\n", bs.qsoCount + bs.badCount);
    const bool numbered = numbered_log();
    for (int s = 0; s < my.qso_count && s < QSO_SLOTS; ++s) {
        const QsoRecord *q = loggen[s].get();
        if (q && q->band == band && in_edi(q->qMark))
            std::fprintf(fp, "%s\n", qso_line(*q, numbered).c_str());
    }
    std::fprintf(fp, "[END;DORVEN %s (Dorven contest logger)]\n", dorven_version);
    // On any stream error the rewrite is aborted instead of committed, and the band is reported as
    // not written.
    if (std::ferror(fp)) {
        fs_rewrite_abort(&rw);
        return false;
    }
    return fs_rewrite_commit(&rw);
}

} // namespace

std::optional<std::string> getStationData(int field, const char *text)
{
    // Only fields 1 to 3 are accepted; anything else, or a null text, gives no value.
    if (!text || field < 1 || field > 3)
        return std::nullopt;
    const std::vector<std::string> fields = split_fields(text, ',');
    if (fields.size() != 3)
        return std::nullopt;
    std::string value = fields[static_cast<std::size_t>(field - 1)];
    // Leading blanks are removed, and a field made only of blanks becomes empty and so gives no
    // value.
    value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
    if (value.empty())
        return std::nullopt;
    return value;
}

std::string edi_power(const char *text)
{
    const std::string field = getStationData(2, text).value_or("");
    std::string power;
    // Characters are copied until 'W' or 'w': "100W" gives "100". "1.5 kW" gives "" because of the
    // blank. A field without 'W' is kept whole when it is all digits and dots.
    for (char c : field) {
        if (c == 'W' || c == 'w')
            break;
        if (c != '.' && (c < '0' || c > '9'))
            return "";
        power += c;
    }
    return power;
}

int edi_mode_code(int mode)
{
    static const struct {
        const char *name;
        int code;
    } codes[] = {{"SSB", 1}, {"CW", 2}, {"AM", 5}, {"FM", 6}, {"RTTY", 7}, {"SSTV", 8}, {"ATV", 9}};
    // The mode table name is trimmed and compared exactly; for example "CW " gives 2. An empty
    // slot gives 0.
    const char *name = bmp_text(BMP_MODE, mode);
    if (!name)
        return 0;
    const std::string plain = trim_text(name);
    for (const auto &c : codes)
        if (plain == c.name)
            return c.code;
    return 0;
}

std::string edi_file_name(int band, int when)
{
    const char *tail = tailOfCall(4, station.call);
    char name[32];
    // A band outside the table gets '-' as its code. The name has no extension; the caller adds
    // ".EDI".
    std::snprintf(name, sizeof name, "%s-%c%c%c", tail ? tail : "", band >= 0 && band < BMP_SLOTS ? edi_band_code[band] : '-',
                  char_datetime(1, when), char_datetime(2, when));
    return name;
}

int do_edi_file()
{
    std::vector<std::string> written;
    // The EDI files of the contest directory that this run did not write go.
    if (my.qso_count <= 0 || !loggen[0]) {
        remove_files_except(logfile.contest_dir, "*.EDI", written);
        return 1;
    }
    // Closing a log without the contest screen: the score is counted here.
    const ReportPoints points;
    if (!points.ok())
        return 0;
    int result = 1;
    for (int band = 0; band < CONF_BANDS && band < BMP_SLOTS; ++band) {
        // A band is skipped when it is not in the contest, has no counted QSOs, or has no QSO slot
        // on it.
        if (!contest.band[band].in_contest || !point->bands[band].qsoCount || !band_has_qso(band))
            continue;
        const std::string name = edi_file_name(band, loggen[0]->when);
        const std::string path = std::string(logfile.contest_dir) + name + ".EDI";
        // The first failed band stops the loop, and the bands after it are not tried.
        if (!write_band(band, path)) {
            const std::string text = "Can't write " + name + ".EDI !";
            msg_update(1, text.c_str());
            result = 0;
            break;
        }
        // Names are collected so that the removal below keeps the files this run wrote.
        written.push_back(name + ".EDI");
    }
    // Files of an earlier run are removed only when every band was written,
    // so a failed write leaves the old log whole.
    if (result)
        remove_files_except(logfile.contest_dir, "*.EDI", written);
    return result;
}
