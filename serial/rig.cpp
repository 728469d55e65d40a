#include "serial/rig.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "core/settings.h"
#include "input/keys.h"
#include "log/logwin.h"
#include "log/qso.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "serial/hamlink.h"
#include "serial/tcplink.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/text.h"

namespace {

const char *const kSetupFile = "INTERNAL\\RIGCTL.SET";
constexpr size_t SETUP_FILE_MAX = 1024;  // a longer settings file is not ours
constexpr size_t HOST_MAX = sizeof(RigSetup{}.host) - 1;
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
    std::string data;
    FsStat st;
    if (!fs_stat(kSetupFile, &st) || st.is_dir || st.size > static_cast<long long>(SETUP_FILE_MAX) ||
        !fs_read_file(kSetupFile, &data, true))
        return 0;
    std::string host;
    uint16_t port = 0;
    int on = -1;
    int ons = 0, hosts = 0, ports = 0;
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        if (end == std::string::npos)
            end = data.size();
        std::string_view line(data.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 3) == "ON=") {
            const std::string_view v = line.substr(3);
            on = v == "0" ? 0 : v == "1" ? 1 : -1;
            ++ons;
        } else if (line.substr(0, 5) == "HOST=") {
            host = line.substr(5);
            ++hosts;
        } else if (line.substr(0, 5) == "PORT=") {
            port = tcp_port_value(line.substr(5));
            ++ports;
        }
    }
    // A NUL inside the host would hide what follows it from the check.
    if (ons != 1 || hosts != 1 || ports != 1 || on < 0 || port == 0 || host.find('\0') != std::string::npos ||
        !tcp_host_valid(host.c_str()))
        return 0;  // damaged: the defaults stay
    setup->on = on;
    copy_text(setup->host, host);
    setup->port = port;
    return 1;
}

int rig_setup_write(const RigSetup *setup)
{
    if (!setup || setup->port == 0 || (setup->on != 0 && setup->on != 1) || !tcp_host_valid(setup->host))
        return 0;
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    const std::string text = "ON=" + std::to_string(setup->on) + "\nHOST=" + setup->host +
                             "\nPORT=" + std::to_string(setup->port) + "\n";
    return fs_write_file(kSetupFile, text, true) ? 1 : 0;
}

// ----------------------------------------------------------- " Rig control "

namespace {

int editOn = 0;
char editHost[HOST_MAX + 1];   // the host line of the menu
char validHost[HOST_MAX + 1];  // the host as it was last accepted
int editPort = 0;

const char *const kBadHost[] = {"Host: 1 to 63 letters, digits, '.', '-' or ':'", nullptr};

// A typed host that may not be used is refused: the host stays as it was.
void host_typed(char *text)
{
    const std::string typed = trim_text(text);
    if (tcp_host_valid(typed.c_str())) {
        copy_text(validHost, typed);
        copy_text(editHost, typed);
        return;
    }
    copy_text(editHost, validHost);
    MsgBox box;
    box.title = " Rig control ";
    box.type = MB_OK;
    box.lines = kBadHost;
    msg_box(box);
}

SmText t_host{editHost, host_typed, static_cast<int>(HOST_MAX), ET_TEXT, 0, 0};
SmNumber n_port{SmInt(&editPort), nullptr, 5, 1, 65535};
SmItem i_on{SM_YESNO, "Rig control", "Rr", 0, SmInt(&editOn)};
SmItem i_host{SM_TEXT, "Host", "Hh", 0, &t_host};
SmItem i_port{SM_NUMBER, "Port", "Pp", 0, &n_port};
SmItem *const kRigItems[] = {&i_on, &i_host, &i_port, nullptr};

} // namespace

int rig_setup_edit()
{
    RigSetup now;
    rig_setup_read(&now);
    editOn = now.on;
    copy_text(editHost, now.host);
    copy_text(validHost, editHost);
    editPort = now.port;
    SmMenu menu;
    menu.title = " Rig control ";
    menu.items = kRigItems;
    sm_menu(&menu);
    const int on = editOn ? 1 : 0;
    if (on == now.on && std::strcmp(editHost, now.host) == 0 && editPort == now.port)
        return 0;
    now.on = on;
    copy_text(now.host, editHost);
    now.port = static_cast<uint16_t>(editPort);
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
