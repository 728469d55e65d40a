/*
 * Sends the log's contacts and the radio's state as XML datagrams over UDP to one or more
 * host:port destinations kept in INTERNAL\UDPBCAST.SET. bcast_init starts a run: it reads the
 * setup into the shared record bc, opens one sender per parsed destination and hands bcast_idle to
 * key_s_normal. bcast_qso turns a logged or edited QSO into contactinfo, contactreplace or
 * contactdelete. bcast_idle sends RadioInfo when frequency or mode change or a repeat interval has
 * passed. Every datagram goes through bcast_xml and send_all, which count what cannot be sent.
 * bcast_setup_edit shows a two-item menu, writes a changed setup and reopens the senders of a
 * running run.
 */
#include "net/bcast.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bands/bands.h"
#include "input/keys.h"
#include "lists/dxcc.h"
#include "model/config.h"
#include "model/qso.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/udpsend.h"
#include "platform/udpsock.h"
#include "serial/hamlink.h"
#include "serial/rig.h"
#include "serial/rotator.h"
#include "serial/tcplink.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/text.h"

namespace {

const char *const kSetupFile = "INTERNAL\\UDPBCAST.SET";
const char *const kApp = "Dorven";

// The unique_ptr deleter: clearing senders, or dropping one, closes its UDP sender through
// udpsend_close.
struct SenderClose {
    void operator()(UdpSender *s) const { udpsend_close(s); }
};
using Sender = std::unique_ptr<UdpSender, SenderClose>;

// The broadcasts of a contest run: the settings, a sender per destination,
// the count of datagrams dropped and what the last RadioInfo told.
struct Bcast {
    BcastSetup setup;
    std::vector<Sender> senders;
    bool running = false;
    // Counts datagrams not delivered: one per empty datagram, and one per destination whose send
    // reported an error.
    uint64_t dropped = 0;
    std::string host_name;
    // The last RadioInfo sent (time, frequency in tens, mode); bcast_idle compares against these
    // to hold back repeats.
    bool radio_sent = false;
    int64_t radio_at = 0;  // monotonic ms
    int64_t radio_freq = -1;
    std::string radio_mode;
};
Bcast bc;

std::string own_call() { return trim_text(station.call); }

std::string operator_call()
{
    const std::string op = trim_right_text(my.adif_operator);
    // An ADIF operator that is empty or starts with a blank falls back to the station's own call.
    return op.empty() || my.adif_operator[0] == ' ' ? own_call() : op;
}

std::string station_name()
{
    // Looked up on first use and kept in bc until bcast_reset empties it.
    if (bc.host_name.empty())
        bc.host_name = udpsend_host_name();
    return bc.host_name;
}

std::string table_name(int kind, int slot)
{
    // A slot outside the table, or one with no text, gives an empty name.
    const char *name = slot >= 0 && slot < BMP_SLOTS ? bmp_text(kind, slot) : nullptr;
    return name ? trim_text(name) : std::string();
}

// "YYYY-MM-DD HH:MM:SS" of a log time (UTC).
std::string timestamp(int32_t when)
{
    char text[32];
    // The six parts from part_datetime are printed in the order the format gives them.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", part_datetime(0, when), part_datetime(1, when),
                  part_datetime(2, when), part_datetime(3, when), part_datetime(4, when), part_datetime(5, when));
    return text;
}

// The QSO's frequency in 10 Hz: its own when it lies on its band, else the band's nominal one.
std::string tens_of_hz(const QsoRecord &q)
{
    double mhz = 0;
    // Example: freq 144.3 on its band gives llround(144.3 * 1e5) = "14430000". An unknown or
    // off-band freq takes the band's nominal MHz, and band -1 gives "0".
    if (q.freq != NO_VALUE && std::isfinite(q.freq) && q.freq > 0 && band_has_fq(q.band, q.freq))
        mhz = q.freq;
    else if (q.band >= 0)
        mhz = mhz_of_band(q.band);
    return std::to_string(std::llround(mhz * 1e5));
}

// A number as typed ("007" -> 7); 0 when the text holds none.
std::string number_of(std::string_view text)
{
    // Examples: " 007 " gives "7", "12A" gives "0", and any value over 99999999 gives "0" before
    // it can overflow.
    const std::string t = trim_text(text);
    long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return "0";
        v = v * 10 + (c - '0');
        if (v > 99999999)
            return "0";
    }
    return std::to_string(v);
}

void send_all(const std::string &datagram)
{
    // An empty datagram is what bcast_xml returns for one that is too large; it counts once, not
    // once per destination.
    if (datagram.empty()) {
        ++bc.dropped;
        return;
    }
    for (const Sender &s : bc.senders)
        if (udpsend_send(s.get(), datagram.data(), datagram.size()) != 0)
            ++bc.dropped;
}

// True only inside a run, with the setup on and at least one sender open.
bool sending() { return bc.running && bc.setup.on && !bc.senders.empty(); }

BcastFields contact_fields(const QsoRecord &q)
{
    // The name the DXCC list gives an unknown country is sent as an empty countryprefix.
    const std::string country = q.dxcc >= 0 ? dxcc_country_name(3, q.dxcc) : std::string();
    const std::string freq = tens_of_hz(q);
    return {
        {"app", kApp},
        {"contestname", trim_text(contest.contest_name)},
        {"timestamp", timestamp(q.when)},
        {"mycall", own_call()},
        {"band", bcast_band(q.band)},
        {"rxfreq", freq},
        {"txfreq", freq},
        {"operator", operator_call()},
        {"mode", table_name(BMP_MODE, q.mode)},
        {"call", trim_text(q.call)},
        {"countryprefix", country == "Unknown DXCC" ? std::string() : country},
        {"snt", trim_text(q.txRst)},
        {"sntnr", std::to_string(q.txNo)},
        {"rcv", trim_text(q.rxRst)},
        {"rcvnr", number_of(q.rxNo)},
        {"gridsquare", trim_text(q.loc)},
        {"exchange1", trim_text(q.msg)},
        {"comment", trim_text(q.remark)},
        {"points", std::to_string(q.points)},
        {"ismultiplier1", q.lMark == 'L' ? "1" : "0"},
        {"radionr", "1"},
        {"IsOriginal", "True"},
        {"NetBiosName", station_name()},
        {"StationName", station_name()},
        {"ID", q.id},
    };
}

void open_senders()
{
    // Old senders are closed first, so a setup that is off, or a list that does not parse, leaves
    // none and sending() turns false.
    bc.senders.clear();
    std::vector<BcastDest> dests;
    if (!bc.setup.on || !bcast_dest_parse(bc.setup.dest, &dests))
        return;
    // A destination that fails to open is skipped; the others still receive.
    for (const BcastDest &d : dests)
        if (UdpSender *s = udpsend_open(d.host.c_str(), d.port))
            bc.senders.emplace_back(s);
    // Forgetting the last RadioInfo makes the next bcast_idle send one at once to the new senders.
    bc.radio_sent = false;
    bc.radio_freq = -1;
    bc.radio_mode.clear();
}

} // namespace

// ----------------------------------------------------------- the datagrams

std::string bcast_xml(const char *root, const BcastFields &fields)
{
    const std::string r = root ? root : "";
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<" + r + ">\r\n";
    for (const auto &[name, value] : fields) {
        std::string clean;
        // Control characters below 0x20 and DEL are dropped before cp437_to_utf8; the five XML
        // special characters are then escaped.
        for (char c : value)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                clean += c;
        x += "\t<" + name + ">";
        for (char c : cp437_to_utf8(clean)) {
            switch (c) {
            case '&': x += "&amp;"; break;
            case '<': x += "&lt;"; break;
            case '>': x += "&gt;"; break;
            case '"': x += "&quot;"; break;
            case '\'': x += "&apos;"; break;
            default: x += c;
            }
        }
        x += "</" + name + ">\r\n";
        // Checked after each field, so an oversized datagram stops early; send_all counts the
        // empty answer as dropped.
        if (x.size() > BCAST_DATAGRAM_MAX)
            return "";
    }
    x += "</" + r + ">\r\n";
    return x.size() > BCAST_DATAGRAM_MAX ? std::string() : x;
}

std::string bcast_band(int band)
{
    if (band < 0 || band >= BMP_SLOTS)
        return "";
    const int32_t mhz = mhz_of_band(band);
    if (mhz <= 0)
        return "";
    struct Span {
        int32_t from, to;
        const char *label;
    };
    // Nominal MHz inside a span take its label: 145 gives "144" and 435 gives "432". Outside the
    // spans, 10368 gives "10G" (10368 / 1000) and 28 gives "28".
    static constexpr Span kSpans[] = {
        {50, 54, "50"},       {69, 71, "70"},       {144, 148, "144"},     {219, 225, "222"},
        {420, 450, "432"},    {902, 928, "902"},    {1240, 1300, "1240"},  {2300, 2450, "2300"},
        {3300, 3500, "3400"}, {5650, 5925, "5600"},
    };
    for (const Span &s : kSpans)
        if (mhz >= s.from && mhz <= s.to)
            return s.label;
    if (mhz >= 10000)
        return std::to_string(mhz / 1000) + "G";
    return std::to_string(mhz);
}

// ------------------------------------------------------ INTERNAL\UDPBCAST.SET

bool bcast_dest_parse(std::string_view text, std::vector<BcastDest> *out)
{
    // Empty or overlong text is refused; on any failure out keeps what it held.
    if (!out || text.empty() || text.size() > BCAST_DEST_MAX)
        return false;
    std::vector<BcastDest> dests;
    size_t start = 0;
    // Using <= lets a trailing comma produce an empty last item, which fails the colon check and
    // refuses the whole list.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string item = trim_text(text.substr(start, comma - start));
        start = comma + 1;
        std::string host, port;
        // Bracketed form: "[::1]:9000" gives host "::1" and port "9000". Without brackets exactly
        // one colon is allowed, so a bare IPv6 address is refused.
        if (!item.empty() && item[0] == '[') {
            const size_t close = item.find("]:");
            if (close == std::string::npos)
                return false;
            host = item.substr(1, close - 1);
            port = item.substr(close + 2);
        } else {
            const size_t colon = item.find(':');
            if (colon == std::string::npos || item.find(':', colon + 1) != std::string::npos)
                return false;
            host = item.substr(0, colon);
            port = item.substr(colon + 1);
        }
        const uint16_t p = tcp_port_value(port);
        // A port value of 0 from tcp_port_value counts as unusable, as does a zero byte inside the
        // host.
        if (host.empty() || host.find('\0') != std::string::npos || !udpsock_host_valid(host.c_str()) || p == 0)
            return false;
        dests.push_back({host, p});
    }
    *out = std::move(dests);
    return true;
}

int bcast_setup_read(BcastSetup *setup)
{
    if (!setup)
        return 0;
    *setup = BcastSetup{};
    std::vector<std::string> v;
    if (!tcp_settings_values(kSetupFile, {"ON", "DEST"}, &v))
        return 0;
    // A negative value from tcp_on_value means ON was unreadable.
    const int on = tcp_on_value(v[0]);
    const std::string &dest = v[1];
    std::vector<BcastDest> parsed;
    if (on < 0 || !bcast_dest_parse(dest, &parsed))
        return 0;  // damaged: the defaults stay
    setup->on = on;
    copy_text(setup->dest, trim_text(dest));
    return 1;
}

int bcast_setup_write(const BcastSetup *setup)
{
    std::vector<BcastDest> parsed;
    // on must be exactly 0 or 1, and dest is read only up to its array size in case it lacks a
    // terminator.
    if (!setup || (setup->on != 0 && setup->on != 1) ||
        !bcast_dest_parse(std::string_view(setup->dest, strnlen(setup->dest, sizeof setup->dest)), &parsed))
        return 0;
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    // Written as two lines, for example ON=1 and DEST=localhost:9000.
    const std::string text = "ON=" + std::to_string(setup->on) + "\nDEST=" + trim_text(setup->dest) + "\n";
    return fs_write_file(kSetupFile, text, true) ? 1 : 0;
}

// ---------------------------------------------------------- " UDP broadcast "

namespace {

const char *const kTitle = " UDP broadcast ";
int editOn = 0;
char editDest[BCAST_DEST_MAX + 1];
// Holds the last list that parsed; a refused typed list is replaced by it.
char validDest[BCAST_DEST_MAX + 1];
const char *const kBadDest[] = {"Destinations: host:port, more separated by ','",
                                "(an IPv4 address, localhost or [IPv6])", nullptr};

// A typed list that may not be used is refused: the list stays as it was.
void dest_typed(char *text)
{
    std::vector<BcastDest> parsed;
    const std::string typed = trim_text(text);
    if (bcast_dest_parse(typed, &parsed)) {
        copy_text(validDest, typed);
        copy_text(editDest, typed);
        return;
    }
    copy_text(editDest, validDest);
    MsgBox box;
    box.title = kTitle;
    box.type = MB_OK;
    box.lines = kBadDest;
    msg_box(box);
}

SmText t_dest{editDest, dest_typed, BCAST_DEST_MAX, ET_TEXT, 0, 0};
SmItem i_on{SM_YESNO, "UDP broadcast", "Uu", 0, SmInt(&editOn)};
SmItem i_dest{SM_TEXT, "Destinations", "Dd", 0, &t_dest};

} // namespace

int bcast_setup_edit()
{
    BcastSetup now;
    // A failed read leaves the defaults in now, so the menu opens on them.
    bcast_setup_read(&now);
    editOn = now.on;
    copy_text(editDest, now.dest);
    copy_text(validDest, now.dest);
    SmItem *items[] = {&i_on, &i_dest, nullptr};
    SmMenu menu;
    menu.title = kTitle;
    menu.items = items;
    sm_menu(&menu);
    const int on = editOn ? 1 : 0;
    // When nothing changed, nothing is written and the answer is 0.
    if (on == now.on && std::strcmp(editDest, now.dest) == 0)
        return 0;
    now.on = on;
    copy_text(now.dest, editDest);
    bcast_setup_write(&now);
    bc.setup = now;
    // A running broadcast switches to the new destinations at once.
    if (bc.running)
        open_senders();
    return 1;
}

// ------------------------------------------------------------------ the run

int bcast_init(int on)
{
    if (!on) {
        // Stopping when no run is active does nothing.
        if (!bc.running)
            return 0;
        bc.senders.clear();
        // bcast_idle is handed back to key_s_normal with 0, the opposite of the 1 given at start.
        key_s_normal(0, bcast_idle);
        bc.running = false;
        return 0;
    }
    if (bc.running)
        bcast_init(0);
    bcast_setup_read(&bc.setup);
    bc.running = true;
    key_s_normal(1, bcast_idle);
    open_senders();
    // Answers 1 only when the setup is on and at least one sender opened.
    return sending() ? 1 : 0;
}

void bcast_qso(int slot, bool edited)
{
    if (!sending() || slot < 0 || slot >= LOGGEN_SIZE || !loggen[slot])
        return;
    const QsoRecord &q = *loggen[slot];
    // Only valid QSOs are sent. An edited QSO whose mark is no longer a space is withdrawn with
    // contactdelete, and a new non-valid QSO sends nothing.
    if (q.qMark == ' ') {
        send_all(bcast_xml(edited ? "contactreplace" : "contactinfo", contact_fields(q)));
    } else if (edited) {
        send_all(bcast_xml("contactdelete", {
                                                {"app", kApp},
                                                {"timestamp", timestamp(q.when)},
                                                {"call", trim_text(q.call)},
                                                {"band", bcast_band(q.band)},
                                                {"contestname", trim_text(contest.contest_name)},
                                                {"StationName", station_name()},
                                                {"ID", q.id},
                                            }));
    }
}

void bcast_idle()
{
    const int rig_state = rig_link_state();
    if (!sending() || rig_state == HAMLINK_OFF)
        return;
    // The new-QSO entry line's frequency (the rig's plus the band's
    // transverter offset) when it has one, else the rig's own.
    const QsoRecord *e = my.qso_count >= 0 && my.qso_count < LOGGEN_SIZE ? loggen[my.qso_count].get() : nullptr;
    // The rig's value is divided by 10 and rounded; the entry line's freq in MHz replaces it, e.g.
    // 144.3 gives 14430000.
    int64_t tens = std::llround(static_cast<double>(rig_frequency()) / 10.0);
    if (e && e->freq != NO_VALUE && std::isfinite(e->freq) && e->freq > 0)
        tens = std::llround(e->freq * 1e5);
    const std::string mode = e ? table_name(BMP_MODE, e->mode) : std::string();
    const int64_t now = clock_monotonic_ms();
    // Held back while frequency and mode are unchanged and less than BCAST_RADIO_MS has passed
    // since the last RadioInfo.
    if (bc.radio_sent && tens == bc.radio_freq && mode == bc.radio_mode && now - bc.radio_at < BCAST_RADIO_MS)
        return;
    bc.radio_sent = true;
    bc.radio_at = now;
    bc.radio_freq = tens;
    bc.radio_mode = mode;
    BcastFields f = {
        {"app", kApp},
        {"StationName", station_name()},
        {"RadioNr", "1"},
        {"Freq", std::to_string(tens)},
        {"TXFreq", std::to_string(tens)},
        {"Mode", mode},
        {"mycall", own_call()},
        {"IsRunning", "False"},
        {"FocusEntry", "0"},
    };
    const double heading = rot_heading();
    if (heading != NO_VALUE && std::isfinite(heading))
        f.emplace_back("Antenna", std::to_string(std::lround(heading) % 360));
    // IsConnected is True only in the HAMLINK_UP state; every other state that is not off sends
    // False.
    f.emplace_back("IsConnected", rig_state == HAMLINK_UP ? "True" : "False");
    send_all(bcast_xml("RadioInfo", f));
}

uint64_t bcast_dropped()
{
    return bc.dropped;
}

void bcast_reset()
{
    // Stopping first closes the senders and releases bcast_idle while bc still says running.
    // Resetting bc first would make bcast_init(0) return early.
    bcast_init(0);
    bc = Bcast{};
}
