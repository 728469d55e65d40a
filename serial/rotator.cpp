/*
 * Keeps one rotator state for the contest run. rot_init reads the settings, registers rot_idle and
 * rot_hotkey and starts the daemon link. rot_idle sends "p" at most once per ROT_POLL_MS while no
 * reply is outstanding, and position_read turns the two-line reply into a heading that goes to the
 * status line and the new-QSO entry line. Turn requests take a bearing from a locator, the call
 * file or the call's country, and go out as "P <az> 0" only while the link is up. Stopping, a lost
 * link and a settings change all clear the heading through forget_heading.
 */
#include "serial/rotator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "lists/dxcc.h"
#include "model/ports.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "net/wsjtx.h"
#include "platform/clock.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

const char *const kSetupFile = "INTERNAL\\ROTCTL.SET";

// The rotator of a contest run: its settings, the daemon link, whether a
// position read is under way and when the last one was asked, the heading
// last read and its status-line indicator.
struct Rotator {
    RotSetup setup;
    HamLink link;
    bool running = false;  // a contest run has started the rotator
    // True while a "p" reply is outstanding, so a second "p" is never queued behind it.
    bool asking = false;
    // False after a start, so the first poll asks at once instead of waiting ROT_POLL_MS.
    bool asked_once = false;
    int64_t asked_at = 0;  // monotonic ms
    double heading = NO_VALUE;
    char text[16] = {};    // "ANT 123" and the degree sign (code page 437)
    Indicator indicator;
    // Whether the indicator is on the status line: sp_line gets 1 the first time and 2 after that,
    // and 0 is sent only when it is shown.
    bool shown = false;
};
Rotator rot;

void show_heading(bool on)
{
    if (!on) {
        if (rot.shown)
            sp_line(&rot.indicator, 0);
        rot.shown = false;
        return;
    }
    // The heading is below 360 but may round up: 359.6 gives 360, and % 360 shows "ANT   0".
    std::snprintf(rot.text, sizeof rot.text, "ANT %3d\xF8", static_cast<int>(std::lround(rot.heading)) % 360);
    rot.indicator.text = rot.text;
    sp_line(&rot.indicator, rot.shown ? 2 : 1);
    rot.shown = true;
}

// The new-QSO entry line takes the heading as its antenna heading; an
// older QSO being edited, and a QSO being saved, keep theirs.
void take_heading()
{
    // Only the unsaved new QSO (qso_current == qso_count) within the slot range and already
    // allocated takes the heading.
    if (my.edit_active || entry_saving() || my.qso_current != my.qso_count || my.qso_current < 0 ||
        my.qso_current >= QSO_SLOTS || !loggen[my.qso_current])
        return;
    loggen[my.qso_current]->qtf = rot.heading;
}

// The heading is gone (link down or stopped): the status line and the
// entry line no longer show one.
void forget_heading()
{
    // Set before take_heading, so the entry line's qtf becomes NO_VALUE too.
    rot.heading = NO_VALUE;
    show_heading(false);
    take_heading();
}

// An azimuth of a "p" reply: a decimal number within one turn either way;
// false when it is none.
bool azimuth_of(const std::string &text, double *az)
{
    if (text.empty() || text.size() > 32)
        return false;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must parse: "123.4" passes, while "12abc" and "" fail.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < -360.0 || v > 720.0)
        return false;
    *az = v;
    return true;
}

void position_read(HamLink *, int result, const std::vector<std::string> &lines)
{
    // Cleared before any checks, so a failed or odd reply still frees the next poll.
    rot.asking = false;
    double az = 0;
    // A good reply has exactly two lines, azimuth and elevation; only the first is used.
    if (result != 0 || lines.size() != 2 || !azimuth_of(lines[0], &az))
        return;
    // Normalised into 0 up to 360 at one decimal: -10 gives 350, and 359.96 rounds to 360.0, which
    // wraps to 0.0.
    az = std::fmod(az, 360.0);
    if (az < 0)
        az += 360.0;
    az = std::round(az * 10.0) / 10.0;
    if (az >= 360.0)
        az = 0.0;
    rot.heading = az;
    show_heading(true);
    take_heading();
}

void link_start()
{
    rot.link.name = "NO ROTOR";
    rot.link.host = rot.setup.host;
    rot.link.port = rot.setup.port;
    // Any read pending on the old link is forgotten, and the first poll of the new link asks at
    // once.
    rot.asking = false;
    rot.asked_once = false;
    forget_heading();
    hamlink_start(&rot.link);
}

bool connected()
{
    return rot.running && rot.link.on && rot.link.state == HAMLINK_UP;
}

std::string trimmed(const char *text, size_t n)
{
    // strnlen caps the read at the field size, so a field filling its array with no zero is still
    // read safely; null gives an empty string.
    return text ? trim_text(std::string(text, strnlen(text, n))) : std::string();
}

// The locator the call file knows for a call (the one worked last when it
// holds several); empty when none.
std::string call_file_locator(const std::string &call)
{
    const CallEntry *best = nullptr;
    for (const CallEntry &e : lookup) {
        // Only an exact match of the trimmed call counts, and locators that if_locator rates below
        // 4 are skipped.
        if (trimmed(e.call, sizeof e.call) != call)
            continue;
        if (if_locator(trimmed(e.loc, sizeof e.loc).c_str()) < 4)
            continue;
        // Strict > keeps the first of entries with equal lastDate.
        if (!best || e.lastDate > best->lastDate)
            best = &e;
    }
    return best ? trimmed(best->loc, sizeof best->loc) : std::string();
}

void turn_entry_action() { rot_turn_entry(); }
void stop_action()
{
    msg_update(0, rot_stop() == 0 ? "Rotator stopped !" : "Rotator not connected !");
}

SmAction a_turn{turn_entry_action, 1};
SmAction a_stop{stop_action, 1};
SmItem i_turn{SM_ACTION, "Turn [Alt-A]", "Tt", 0, &a_turn};
SmItem i_stop{SM_ACTION, "Stop [Alt-S]", "Ss", 0, &a_stop};
SmItem *const kRotItems[] = {&i_turn, &i_stop, nullptr};

} // namespace

// ------------------------------------------------------- INTERNAL\ROTCTL.SET

int rot_setup_read(RotSetup *setup)
{
    if (!setup)
        return 0;
    *setup = RotSetup{};
    // The defaults are set first, so whatever hamlink_settings_read does not fill keeps them.
    return hamlink_settings_read(kSetupFile, &setup->on, setup->host, &setup->port);
}

int rot_setup_write(const RotSetup *setup)
{
    return setup ? hamlink_settings_write(kSetupFile, setup->on, setup->host, setup->port) : 0;
}

int rot_setup_edit()
{
    RotSetup now;
    rot_setup_read(&now);
    // The menu edits a copy read from the file, not rot.setup; nothing is written or restarted
    // when it reports no change.
    if (!hamlink_settings_menu(" Rotator ", "Rotator", "Rr", &now.on, now.host, &now.port, kRotItems))
        return 0;
    rot_setup_write(&now);
    // Taken into use even when the write fails.
    rot.setup = now;
    // Outside a run only the settings change; in a run the link restarts only when the rotator
    // stays on.
    if (rot.running) {
        hamlink_stop(&rot.link);
        forget_heading();
        if (rot.setup.on)
            link_start();
    }
    return 1;
}

// ------------------------------------------------------------------ the run

int rot_init(int on)
{
    if (!on) {
        if (!rot.running)
            return 0;
        hamlink_stop(&rot.link);
        forget_heading();
        key_s_normal(0, rot_idle);
        key_s_prio(0, rot_hotkey);
        rot.running = false;
        return 0;
    }
    // A second start first ends the earlier run, so the keys and the idle work are not registered
    // twice.
    if (rot.running)
        rot_init(0);
    rot_setup_read(&rot.setup);
    rot.running = true;
    key_s_normal(1, rot_idle);
    key_s_prio(1, rot_hotkey);
    // The keys stay registered with the rotator off, so Alt-A still answers "Rotator not connected
    // !".
    if (!rot.setup.on)
        return 0;
    link_start();
    return 1;
}

void rot_idle()
{
    if (!rot.running || !rot.link.on)
        return;
    if (hamlink_poll(&rot.link) != HAMLINK_UP) {
        rot.asking = false;
        // The check makes the clearing happen once per outage instead of on every idle pass.
        if (rot.heading != NO_VALUE)
            forget_heading();
        return;
    }
    const int64_t now = clock_monotonic_ms();
    // Example: asked at 5000 ms, nothing goes out at 5600 ms, and the next "p" goes at 6000 ms.
    if (rot.asking || (rot.asked_once && now - rot.asked_at < ROT_POLL_MS))
        return;
    // When the send fails, asked_at is left alone and the next idle pass tries again.
    if (hamlink_send(&rot.link, "p", 2, position_read) == 0) {
        rot.asking = hamlink_pending(&rot.link) > 0;
        rot.asked_once = true;
        rot.asked_at = now;
    }
}

int rot_turn(int bearing)
{
    if (!connected() || bearing < 0 || bearing > 360)
        return -1;
    // The elevation is always 0, and no reply lines are awaited.
    return hamlink_send(&rot.link, "P " + std::to_string(bearing) + " 0", 0, nullptr);
}

int rot_stop()
{
    if (!connected())
        return -1;
    return hamlink_send(&rot.link, "S", 0, nullptr);
}

double rot_heading()
{
    return rot.heading;
}

int rot_station_bearing(const char *call, const char *locator)
{
    const std::string own = trimmed(station.locator, sizeof station.locator);
    if (if_locator(own.c_str()) < 4)
        return -1;
    std::string loc = trimmed(locator, 6);
    const std::string c = trimmed(call, sizeof(QsoRecord::call));
    // The given locator counts only when valid and 4 or 6 characters long; otherwise the call
    // file's is used, or none for an empty call.
    if (if_locator(loc.c_str()) < 4 || (loc.size() != 4 && loc.size() != 6))
        loc = c.empty() ? std::string() : call_file_locator(c);
    if (!loc.empty()) {
        int16_t km = 0, qte = 0;
        // Only the bearing (qte) is used; the distance is ignored.
        get_qrb(own.c_str(), loc.c_str(), &km, &qte, nullptr);
        return qte;
    }
    if (c.empty())
        return -1;
    return dxcc_country_bearing(dxcc_number(c.c_str()));
}

int rot_turn_station(const char *call, const char *locator)
{
    if (!connected()) {
        msg_update(0, "Rotator not connected !");
        return -1;
    }
    const int bearing = rot_station_bearing(call, locator);
    if (bearing < 0) {
        msg_update(0, "No locator or country to turn to !");
        return -1;
    }
    if (rot_turn(bearing) != 0) {
        msg_update(0, "Rotator busy !");
        return -1;
    }
    char text[48];
    // %03d pads the bearing, so 5 degrees reads "Turning antenna to 005".
    std::snprintf(text, sizeof text, "Turning antenna to %03d", bearing);
    msg_update(0, text);
    return 0;
}

int rot_turn_entry()
{
    if (!connected()) {
        msg_update(0, "Rotator not connected !");
        return -1;
    }
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return -1;
    const QsoRecord *q = loggen[my.qso_current].get();
    const std::string call = trimmed(q->call, sizeof q->call);
    std::string loc = trimmed(q->loc, sizeof q->loc);
    // An empty entry line: the station the digital-mode program works.
    char dx_call[15] = "", dx_loc[7] = "";
    // Taken only when the call and the locator are both empty.
    if (call.empty() && loc.empty() && wsjtx_status_station(dx_call, dx_loc))
        return rot_turn_station(dx_call, dx_loc);
    // A call typed in part that the lookup window lists alone: that station.
    char sole_call[15] = "", sole_loc[7] = "";
    // Taken when there is no usable locator and the call file knows none for the typed call.
    if (if_locator(loc.c_str()) < 4 && !call.empty() && call_file_locator(call).empty() &&
        lookup_sole_station(sole_call, sole_loc))
        return rot_turn_station(trimmed(sole_call, sizeof sole_call).c_str(), trimmed(sole_loc, sizeof sole_loc).c_str());
    return rot_turn_station(call.c_str(), loc.c_str());
}

int rot_key(uint16_t key, int shift)
{
    // Only Alt without Ctrl counts, so Ctrl-Alt-A is left to others.
    if (!(shift & KS_ALT) || (shift & KS_CTRL))
        return 0;
    if (key == ROT_KEY_TURN)
        return 1;
    if (key == ROT_KEY_STOP)
        return 2;
    return 0;
}

int rot_list_key(uint16_t key, int shift, const char *call, const char *locator)
{
    switch (rot_key(key, shift)) {
    case 1:
        rot_turn_station(call, locator);
        return 1;
    case 2:
        stop_action();
        return 1;
    default:
        return 0;
    }
}

int rot_hotkey(uint16_t key, int shift)
{
    switch (rot_key(key, shift)) {
    case 1:
        rot_turn_entry();
        return 1;
    case 2:
        stop_action();
        return 1;
    default:
        return 0;
    }
}

void rot_reset()
{
    // Does nothing when no run is active; the lines below then stop the link and clear the heading
    // anyway.
    rot_init(0);
    hamlink_stop(&rot.link);
    forget_heading();
    rot.setup = RotSetup{};
    rot.asking = false;
    rot.asked_once = false;
    rot.asked_at = 0;
    rot.indicator = Indicator{};
}
