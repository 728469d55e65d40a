#include "serial/rig.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/settings.h"
#include "input/keys.h"
#include "model/ports.h"
#include "model/qso.h"
#include "platform/clock.h"
#include "serial/hamlink.h"
#include "serial/tcplink.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/text.h"

namespace {

const char *const kSetupFile = "INTERNAL\\RIGCTL.SET";
constexpr int64_t HZ_MAX = 300000000000LL;  // 300 GHz

// Rig control of a contest run: its settings, the daemon link, whether a
// frequency read is under way and when the last one was asked, and the
// frequencies read from the rig and last put into the entry line.
struct Rig {
    RigSetup setup;
    HamLink link;
    bool running = false;  // a contest run has started rig control
    bool asking = false;
    bool asked_once = false;
    int64_t asked_at = 0;  // monotonic ms
    int64_t hz = 0;
    int64_t applied_hz = 0;
    int applied_band = -1;
};
Rig rig;

constexpr const char *kOffsetKey = "OFFSET_";

// The name of a band slot as the settings know it ("144M"); empty when the slot has none.
std::string band_key(int band)
{
    const char *name = bmp_text(BMP_BAND, band);
    return name ? trim_text(name) : std::string();
}

// A band name that may stand in a settings key: 1 to 4 letters, digits or '.'.
bool band_key_valid(std::string_view key)
{
    if (key.empty() || key.size() > 4)
        return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
            return false;
    return true;
}

// An offset text in MHz ("116", "-0.5", blanks around allowed); 0 when it is none.
double offset_of(std::string_view text)
{
    const std::string t = trim_text(text);
    if (t.empty() || t.size() > 20)
        return 0;
    char *end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v) || std::fabs(v) > RIG_OFFSET_MAX)
        return 0;
    return v;
}

// An offset as written: at most six decimals, no trailing zeros.
std::string offset_text(double mhz)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", mhz);
    std::string t = text;
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    return t == "-0" ? "0" : t;
}

// Sets a band's offset (0 takes it away).
void set_offset(RigSetup *setup, const std::string &band, double mhz)
{
    for (auto it = setup->offsets.begin(); it != setup->offsets.end(); ++it) {
        if (it->band == band) {
            if (mhz == 0)
                setup->offsets.erase(it);
            else
                it->mhz = mhz;
            return;
        }
    }
    if (mhz != 0)
        setup->offsets.push_back({band, mhz});
}

// The Hz of an "f" reply: digits, with a fraction some daemons print;
// 0 when it is none or out of range.
int64_t hz_of(std::string_view text)
{
    int64_t v = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > HZ_MAX)
            return 0;
    }
    if (i == 0)
        return 0;
    if (i < text.size()) {
        if (text[i] != '.')
            return 0;
        for (++i; i < text.size(); ++i)
            if (text[i] < '0' || text[i] > '9')
                return 0;
    }
    return v;
}

// The new-QSO entry line takes the rig's frequency (when it is new to it)
// and follows with its band.
void take_frequency(int64_t hz)
{
    // Never while a QSO is being saved: its checks may wait for the operator.
    if (my.edit_active || entry_saving() || my.qso_current != my.qso_count || my.qso_current < 0 ||
        my.qso_current >= QSO_SLOTS || !loggen[my.qso_current])
        return;
    QsoRecord *q = loggen[my.qso_current].get();
    if (hz == rig.applied_hz && q->band == rig.applied_band && q->freq != NO_VALUE)
        return;
    rig.applied_hz = hz;
    const double dial = static_cast<double>(hz) / 1e6;
    double fq = dial + rig_offset_mhz(&rig.setup, q->band);
    if (fq >= 0 && fq < 2147483647.0) {
        const int32_t mhz = static_cast<int32_t>(fq);
        const int band = band_of_fq(1, mhz);
        if (band >= 0 && band != q->band && (band_of_fq(0, mhz) & 1)) {
            entry_band_to(band);
            fq = dial + rig_offset_mhz(&rig.setup, q->band);
        }
    }
    rig.applied_band = q->band;
    // Off the entry line's band (a transverter's IF without its offset, the
    // rig on a band the contest does not log) it is no frequency of the QSO.
    q->freq = band_has_fq(q->band, fq) ? fq : NO_VALUE;
}

void frequency_read(HamLink *, int result, const std::vector<std::string> &lines)
{
    rig.asking = false;
    if (result != 0 || lines.size() != 1)
        return;
    const int64_t hz = hz_of(lines[0]);
    if (hz <= 0)
        return;
    rig.hz = hz;
    take_frequency(hz);
}

void link_start()
{
    rig.link.name = "NO RIG";
    rig.link.host = rig.setup.host;
    rig.link.port = rig.setup.port;
    rig.asking = false;
    rig.asked_once = false;
    rig.hz = 0;
    rig.applied_hz = 0;
    rig.applied_band = -1;
    hamlink_start(&rig.link);
}

} // namespace

// ------------------------------------------------------- INTERNAL\RIGCTL.SET

int rig_setup_read(RigSetup *setup)
{
    if (!setup)
        return 0;
    *setup = RigSetup{};
    const int r = hamlink_settings_read(kSetupFile, &setup->on, setup->host, &setup->port);
    // The offsets stand on lines of their own: a damaged one is 0, the rest stay.
    std::vector<std::string> lines;
    if (tcp_settings_lines(kSetupFile, &lines)) {
        for (const std::string &line : lines) {
            const size_t eq = line.find('=');
            if (line.compare(0, 7, kOffsetKey) != 0 || eq == std::string::npos)
                continue;
            const std::string band = line.substr(7, eq - 7);
            if (band_key_valid(band))
                set_offset(setup, band, offset_of(std::string_view(line).substr(eq + 1)));
        }
    }
    return r;
}

int rig_setup_write(const RigSetup *setup)
{
    if (!setup)
        return 0;
    std::string more;
    for (const RigOffset &o : setup->offsets)
        if (band_key_valid(o.band) && o.mhz != 0 && std::isfinite(o.mhz) && std::fabs(o.mhz) <= RIG_OFFSET_MAX)
            more += kOffsetKey + o.band + "=" + offset_text(o.mhz) + "\n";
    return hamlink_settings_write(kSetupFile, setup->on, setup->host, setup->port, more);
}

double rig_offset_mhz(const RigSetup *setup, int band)
{
    if (!setup || setup->offsets.empty())
        return 0;
    const std::string key = band_key(band);
    for (const RigOffset &o : setup->offsets)
        if (o.band == key)
            return o.mhz;
    return 0;
}

// ----------------------------------------------------------- " Rig control "

namespace {

// The " Offset MHz " menu: one line per band of the band table, its offset as text.
struct OffsetMenu {
    std::array<std::string, BMP_SLOTS> bands;
    char text[BMP_SLOTS][12] = {};
    std::array<SmText, BMP_SLOTS> fields{};
    std::array<SmItem, BMP_SLOTS> items{};
    std::array<SmItem *, BMP_SLOTS + 1> list{};
    SmMenu menu;
    SmItem line{SM_SUBMENU, "Offset MHz", "Oo", 0, &menu};
    SmItem *extra[2] = {&line, nullptr};
};
OffsetMenu offset_menu;

// A typed offset as it stays: a number, or 0 for anything else.
void offset_entered(char *text)
{
    std::snprintf(text, sizeof offset_menu.text[0], "%s", offset_text(offset_of(text)).c_str());
}

// Fills the menu from the setup; the number of bands (0: no band table, no menu).
int offset_menu_fill(const RigSetup &setup)
{
    OffsetMenu &m = offset_menu;
    int n = 0;
    for (int b = 0; b < BMP_SLOTS; ++b) {
        const std::string key = band_key(b);
        if (key.empty() || !band_key_valid(key))
            continue;
        m.bands[n] = key;
        std::snprintf(m.text[n], sizeof m.text[n], "%s", offset_text(rig_offset_mhz(&setup, b)).c_str());
        m.fields[n] = SmText{m.text[n], offset_entered, 11, ET_TEXT, 0, 0};
        m.items[n] = SmItem{SM_TEXT, m.bands[n].c_str(), "", 0, &m.fields[n]};
        m.list[n] = &m.items[n];
        ++n;
    }
    m.list[n] = nullptr;
    m.menu = SmMenu{};
    m.menu.title = " Offset MHz ";
    m.menu.items = m.list.data();
    return n;
}

} // namespace

int rig_setup_edit()
{
    RigSetup now;
    rig_setup_read(&now);
    const int bands = offset_menu_fill(now);
    bool changed = hamlink_settings_menu(" Rig control ", "Rig control", "Rr", &now.on, now.host, &now.port,
                                         bands > 0 ? offset_menu.extra : nullptr) != 0;
    for (int n = 0; n < bands; ++n) {
        const double mhz = offset_of(offset_menu.text[n]);
        double before = 0;
        for (const RigOffset &o : now.offsets)
            if (o.band == offset_menu.bands[n])
                before = o.mhz;
        if (mhz != before) {
            set_offset(&now, offset_menu.bands[n], mhz);
            changed = true;
        }
    }
    if (!changed)
        return 0;
    rig_setup_write(&now);
    rig.setup = now;
    if (rig.running) {
        hamlink_stop(&rig.link);
        if (rig.setup.on)
            link_start();
    }
    return 1;
}

// ------------------------------------------------------------------ the run

int rig_init(int on)
{
    if (!on) {
        if (!rig.running)
            return 0;
        hamlink_stop(&rig.link);
        key_s_normal(0, rig_idle);
        rig.running = false;
        return 0;
    }
    if (rig.running)
        rig_init(0);
    rig_setup_read(&rig.setup);
    rig.running = true;
    key_s_normal(1, rig_idle);
    if (!rig.setup.on)
        return 0;
    link_start();
    return 1;
}

void rig_idle()
{
    if (!rig.running || !rig.link.on)
        return;
    if (hamlink_poll(&rig.link) != HAMLINK_UP) {
        rig.asking = false;
        return;
    }
    const int64_t now = clock_monotonic_ms();
    if (rig.asking || (rig.asked_once && now - rig.asked_at < RIG_POLL_MS))
        return;
    if (hamlink_send(&rig.link, "f", 1, frequency_read) == 0) {
        rig.asking = hamlink_pending(&rig.link) > 0;
        rig.asked_once = true;
        rig.asked_at = now;
    }
}

int rig_tune(double mhz)
{
    if (!rig.running || !rig.link.on || !std::isfinite(mhz) || mhz <= 0)
        return -1;
    // The rig is tuned to the frequency less the offset of its band.
    if (mhz < 2147483647.0)
        mhz -= rig_offset_mhz(&rig.setup, band_of_fq(1, static_cast<int32_t>(mhz)));
    const double hz = std::round(mhz * 1e6);
    if (hz < 1 || hz > static_cast<double>(HZ_MAX))
        return -1;
    return hamlink_send(&rig.link, "F " + std::to_string(static_cast<int64_t>(hz)), 0, nullptr);
}

int64_t rig_frequency()
{
    return rig.hz;
}

int rig_link_state()
{
    return rig.running && rig.link.on ? rig.link.state : HAMLINK_OFF;
}

void rig_reset()
{
    rig_init(0);
    hamlink_stop(&rig.link);
    rig.setup = RigSetup{};
    rig.asking = false;
    rig.asked_once = false;
    rig.asked_at = 0;
    rig.hz = 0;
    rig.applied_hz = 0;
    rig.applied_band = -1;
}
