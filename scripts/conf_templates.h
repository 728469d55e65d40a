// The contest templates shipped in data/CONFIG/ for a fresh working
// directory: their records, and how they are written. Used by the
// make_templates program, which produces the files, and by the tests, which
// rebuild them and compare with the shipped ones.
#pragma once

#include <cstring>
#include <string>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "platform/fs.h"
#include "util/text.h"

namespace shipped {

// Slots of the default band file (50M;144M;432M;1.3G;2.3G;3.4G;5.7G;10G;24G).
inline constexpr int kBand50 = 0;
inline constexpr int kDefaultBands = 9;

// What every shipped contest shares: exact locators, common QSO numbers,
// REG 1 type log, EDI log on, complete-call dupe check, modes SSB, CW and FM,
// and the propagations TR, AUR, AUE, ES, MS, FAI, EME and SAT.
inline void common_rules(const char *name)
{
    config_records_reset();
    copy_text(contest.contest_name, name);
    contest.valid_locator = 2;
    contest.max_qso_number = MAX_QSO_9999;
    contest.qso_number_band = NUMBER_COMMON;
    contest.qso_number_mode = NUMBER_NONE;
    contest.log_type = 1;
    contest.edi_log = 1;
    contest.dup_call_check = 1;
    for (int m : {0, 1, 2})
        contest.mode_used[m] = 1;
    for (int p : {0, 1, 2, 3, 4, 8, 10, 11})
        contest.prop_used[p] = 1;
    copy_text(dxcc_file_name, "CTY.DAT");
}

inline void use_band(int k, int in_contest)
{
    contest.band[k].used_in_log = 1;
    contest.band[k].in_contest = static_cast<int16_t>(in_contest);
}

// One point per km on 144 MHz and up, every band counted in the multiband total.
inline void fill_km144()
{
    common_rules("VHF/UHF 1 point/km");
    for (int k = kBand50 + 1; k < kDefaultBands; ++k)
        use_band(k, 2);
}

// Activity contest: km points times the locator squares, each band on its own,
// separate QSO numbers per band, on Tuesdays.
inline void fill_activity()
{
    common_rules("Activity contest");
    contest.qso_number_band = NUMBER_SEPARATE;
    contestDay = 2;
    for (int k = kBand50 + 1; k < kDefaultBands; ++k) {
        use_band(k, 1);
        contest.band[k].loc_multiplier = 1;
    }
}

// SMOH points on every band of the default band file.
inline void fill_smoh()
{
    common_rules("SMOH contest");
    contest.point_calculation = 2;
    contest.valid_locator = 1;
    for (int k = 0; k < kDefaultBands; ++k)
        use_band(k, 2);
}

struct Template {
    const char *file;   // CONFIG\<file>.CNF and .PMB
    void (*fill)();
};
inline constexpr Template kTemplates[] = {
    {"KM144", fill_km144},
    {"ACTIVITY", fill_activity},
    {"SMOH", fill_smoh},
};

// Writes the shipped templates into CONFIG\ of the working directory, each
// with the default band file; true when all were written.
inline bool write_templates()
{
    fs_mkdir("CONFIG");
    bool ok = true;
    for (const Template &t : kTemplates) {
        fs_remove((std::string("CONFIG\\") + t.file + ".PMB").c_str());
        bmp_init(t.file, "CONFIG\\");
        t.fill();
        ok = conf_template_rw(0, CONF_CONTEST, t.file) == 1 && ok;
    }
    return ok;
}

} // namespace shipped
