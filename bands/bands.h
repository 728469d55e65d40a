// Band, mode and propagation tables.
//
// Every QSO carries its band, mode and propagation as small indexes into
// three name tables of 19 slots (names of at most 4 characters; the used
// slots are contiguous from slot 0). Beside the band table: each band's
// nominal MHz, its EDI band text and EDI band code. The tables are read from
// the band file (".PMB") at start and with every contest configuration, and
// written into the contest directory; between those moments nobody changes
// them. INTERNAL\BANDINFO.TXT supplies known bands' EDI data and the default
// mode and propagation lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int BMP_SLOTS = 19;
// Table kinds.
constexpr int BMP_BAND = 0;
constexpr int BMP_MODE = 1;
constexpr int BMP_PROP = 2;

// EDI band code letter and EDI band text of each band slot (texts are never
// null: an unused slot or a band without a text points to "").
extern char edi_band_code[BMP_SLOTS];
extern const char *edi_band_text[BMP_SLOTS];

// Reads the band file of a configuration (dir "CONFIG\": CONFIG\<name>.PMB;
// any other dir: <dir>DORVEN.PMB), writing the default file first when it is
// missing or has not exactly six data lines; fills the tables and has the
// contest configuration menus built. Returns 1; broken lists end the program
// through error_exit.
int bmp_init(const char *name, const char *dir);
// True when the band file bmp_init would read for name and dir exists and has
// exactly six data lines, so that bmp_init takes it as it is and writes nothing.
bool bmp_file_ok(const char *name, const char *dir);
// Writes the band file of a configuration from the current tables; 1 done,
// 0 when the file cannot be written.
int bmp_set_file(const char *name, const char *dir);
// Releases every name and EDI text and has the configuration menus released.
void bmp_clear();

// Name of a slot of a table, or null for slot 19 or above or an empty slot.
const char *bmp_text(int kind, int slot);
// Slot whose name equals the given one (cut to 4 characters; bands skip
// leading blanks, modes and propagations end at a blank in place 2 to 4 and
// never match a name that begins with a blank), or -1.
int bmp_number(int kind, const char *name);
// Nominal MHz of a band slot, 0 outside 0..18.
std::int32_t mhz_of_band(int slot);
// Band of a frequency in whole MHz: a band matches within a tenth of its
// nominal MHz. form != 0: the first matching band slot or -1. form 0: flags
// of the first matching band (bit 0 used in log, bit 1 in contest, bit 2 the
// band of the QSO in the entry line), 0 when no band matches.
int band_of_fq(int form, std::int32_t mhz);
// True when a frequency in MHz lies on the band of the slot (its whole MHz
// within a tenth of the band's nominal MHz, as band_of_fq matches).
bool band_has_fq(int slot, double mhz);
// step 1: the next enabled slot after current (wrapping; current itself when
// the search comes back to it); step 0: the operator chooses from a menu of
// the enabled slots. Returns the new slot or -1 (no change).
int bmp_select(int kind, int step, int current);
// Replaces the mode and propagation tables by the MODE= and PROP= lists of
// INTERNAL\BANDINFO.TXT; returns how many of the two lists were applied.
int new_mode_prop();
// Current name of an old propagation name: A -> AUR, AE -> AUE, T -> TR;
// any other name is returned as given.
const char *change_prop(const char *name);

// The band information list of INTERNAL\BANDINFO.TXT (at most 100 bands).
struct BandInfoList {
    std::vector<std::string> name;     // band name (at most 4 characters)
    std::vector<std::string> mhz;      // MHz text
    std::vector<std::string> edi_text; // EDI band text
    std::vector<char> edi_code;        // EDI band code
};
// Loads the band information list and returns it (null when the file holds no
// band line); when it is loaded, releases it and returns null.
const BandInfoList *cbc_read();

// The contest configuration's menu builder: called with 1 after the tables
// are filled (a negative result is fatal) and with 0 by bmp_clear. Null
// (the start value) means there are no configuration menus to build.
extern int (*bmp_conf_setup)(int on);

// Back to the state before the first bmp_init (tests).
void bmp_reset();
