#include "serial/rig.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "core/settings.h"
#include "input/keys.h"
#include "log/logwin.h"
#include "log/qso.h"
#include "platform/clock.h"
#include "serial/hamlink.h"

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
};
Rig rig;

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
    if (my.edit_active || log_saving() || my.qso_current != my.qso_count || my.qso_current < 0 ||
        my.qso_current >= QSO_SLOTS || !loggen[my.qso_current])
        return;
    QsoRecord *q = loggen[my.qso_current].get();
    if (hz == rig.applied_hz && q->freq != NO_VALUE)
        return;
    rig.applied_hz = hz;
    q->freq = static_cast<double>(hz) / 1e6;
    const int32_t mhz = static_cast<int32_t>(hz / 1000000);
    const int band = band_of_fq(1, mhz);
    if (band >= 0 && band != q->band && (band_of_fq(0, mhz) & 1))
        log_band_to(band);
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
    hamlink_start(&rig.link);
}

} // namespace

// ------------------------------------------------------- INTERNAL\RIGCTL.SET

int rig_setup_read(RigSetup *setup)
{
    if (!setup)
        return 0;
    *setup = RigSetup{};
    return hamlink_settings_read(kSetupFile, &setup->on, setup->host, &setup->port);
}

int rig_setup_write(const RigSetup *setup)
{
    return setup ? hamlink_settings_write(kSetupFile, setup->on, setup->host, setup->port) : 0;
}

// ----------------------------------------------------------- " Rig control "

int rig_setup_edit()
{
    RigSetup now;
    rig_setup_read(&now);
    if (!hamlink_settings_menu(" Rig control ", "Rig control", "Rr", &now.on, now.host, &now.port))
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
    const double hz = std::round(mhz * 1e6);
    if (hz < 1 || hz > static_cast<double>(HZ_MAX))
        return -1;
    return hamlink_send(&rig.link, "F " + std::to_string(static_cast<int64_t>(hz)), 0, nullptr);
}

int64_t rig_frequency()
{
    return rig.hz;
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
}
