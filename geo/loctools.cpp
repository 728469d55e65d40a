// Locator tools: the locator / latitude-longitude converter and the distance
// and direction calculator of the Loc menu.
#include "geo/loctools.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/config.h"
#include "geo/locator.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/text.h"

namespace {

// Both menus open below the Loc drop-down; their edit fields below the menu.
constexpr int MENU_ROW = 10;
constexpr int MENU_COL = 24;

constexpr long LAT_LIMIT = 900000;   // 90 degrees in the packed text form
constexpr long LON_LIMIT = 1800000;  // 180 degrees
constexpr int LAT_WIDTH = 7;         // "-895959"
constexpr int LON_WIDTH = 8;         // "-1795959"

// The converter: the locator and the two angle texts (packed DDMMSS).
struct Converter {
    bool started = false;
    char loc[7] = "";
    char lat[LON_WIDTH + 1] = "";
    char lon[LON_WIDTH + 1] = "";
    char text[3][24] = {};
    MenuItem items[4] = {};
};

// The calculator: the two locators.
struct Calculator {
    bool started = false;
    char loc1[7] = "";
    char loc2[7] = "";
    char text[5][24] = {};
    MenuItem items[6] = {};
};

Converter llc;
Calculator ktf;

// The field, square or subsquare of a locator text, else empty: an own
// locator that fails the locator rule gives no coordinates, and whatever
// follows a field or square is not shown as part of it.
void take_locator(char (&to)[7], const char *from)
{
    copy_text(to, std::string(from, static_cast<std::size_t>(if_locator(from))));
}

// The angle texts of the locator's centre (empty without a locator).
void llc_angles_from_locator()
{
    llc.lat[0] = llc.lon[0] = '\0';
    if (!if_locator(llc.loc))
        return;
    double lat = 0, lon = 0;
    loc_latlon(llc.loc, &lat, &lon);
    char buf[13];
    c_dms_string(c_deg_dms(lat), buf);
    copy_text(llc.lat, buf);
    c_dms_string(c_deg_dms(lon), buf);
    copy_text(llc.lon, buf);
}

// The degrees of an angle text. A typed angle is whole seconds, and many of
// them lie exactly on a subsquare border (2.5' of latitude, 5' of longitude),
// which belongs to the subsquare north or east of it; in binary such a border
// value can fall a hair short of it, so the angle is moved a billionth of a
// degree (a few millionths of a second, far less than the one second between
// typed angles) to the north or east before the locator is taken.
double typed_angle(const char *text)
{
    return c_dms_deg(c_string_dms(text)) + 1e-9;
}

// The locator of the two angle texts (empty while one of them is empty).
void llc_locator_from_angles()
{
    llc.loc[0] = '\0';
    if (!llc.lat[0] || !llc.lon[0])
        return;
    latlon_loc(typed_angle(llc.lat), typed_angle(llc.lon), llc.loc);
}

int full_locator(char *text)
{
    return std::strlen(text) == 6 && if_locator(text) == 6;
}

// Edits a locator in the field "Loc (JO99BM)"; only a full six-character
// locator is taken. 1 when changed.
int edit_locator(char (&loc)[7], int menu_lines)
{
    char text[7];
    copy_text(text, loc);
    EditField f;
    f.width = 6;
    f.type = ET_UPPER;
    f.flags = EF_REPLACE;
    f.text = text;
    if (par_loop("Loc (JO99BM)", MENU_ROW + menu_lines + 2, MENU_COL + 4, full_locator, &f) != 1)
        return 0;
    copy_text(loc, text);
    return 1;
}

int lat_ok(char *text) { return llc_angle_ok(text, LAT_LIMIT); }
int lon_ok(char *text) { return llc_angle_ok(text, LON_LIMIT); }

// Edits one angle text; 1 when a new angle was taken.
int edit_angle(char *var, int width, const char *title, int (*check)(char *))
{
    char text[LON_WIDTH + 1];
    std::snprintf(text, sizeof text, "%s", var);
    EditField f;
    f.width = width;
    f.type = ET_SIGNED;
    f.flags = EF_REPLACE;
    f.text = text;
    if (par_loop(title, MENU_ROW + 3 + 2, MENU_COL + 4, check, &f) != 1)
        return 0;
    const std::string typed = trim_text(text);
    std::snprintf(var, LON_WIDTH + 1, "%s", typed.c_str());
    return 1;
}

} // namespace

int llc_angle_ok(const char *text, long limit)
{
    const std::string t = trim_text(text ? text : "");
    const std::size_t digits_from = !t.empty() && t[0] == '-' ? 1 : 0;
    const std::size_t digits = t.size() - digits_from;
    // At least one digit and nothing but digits after the sign; more digits
    // than the field holds cannot be an angle.
    if (digits == 0 || digits > LON_WIDTH ||
        t.find_first_not_of("0123456789", digits_from) != std::string::npos)
        return 0;
    const long n = std::strtol(t.c_str(), nullptr, 10);
    // +90 degrees and +180 degrees lie outside the last row and column of
    // locators; -90 and -180 are their first.
    if (n < -limit || n >= limit)
        return 0;
    const long a = std::labs(n);
    return a % 100 < 60 && a / 100 % 100 < 60;
}

int llc_start()
{
    if (!llc.started) {
        llc.started = true;
        take_locator(llc.loc, station.locator);
        llc_angles_from_locator();
    }
    for (int i = 0; i < 3; ++i)
        llc.items[i].text = llc.text[i];
    llc.items[3].text = nullptr;
    for (;;) {
        std::snprintf(llc.text[0], sizeof llc.text[0], "Locator. %6.6s", llc.loc);
        std::snprintf(llc.text[1], sizeof llc.text[1], "Lat..... %8.8s", llc.lat);
        std::snprintf(llc.text[2], sizeof llc.text[2], "Long.... %8.8s", llc.lon);
        const int c = open_menu(MENU_ROW, MENU_COL, 0, 0, nullptr, llc.items, 0);
        if (c <= 0)
            break;
        if (c == 1) {
            if (edit_locator(llc.loc, 3))
                llc_angles_from_locator();
        } else if (c == 2 || c == 3) {
            const bool is_lat = c == 2;
            if (edit_angle(is_lat ? llc.lat : llc.lon, is_lat ? LAT_WIDTH : LON_WIDTH,
                           is_lat ? "Lat (DDMMSS)" : "Long (DDDMMSS)", is_lat ? lat_ok : lon_ok))
                llc_locator_from_angles();
        }
    }
    return 1;
}

int ktf_start()
{
    if (!ktf.started) {
        ktf.started = true;
        take_locator(ktf.loc1, station.locator);
        copy_text(ktf.loc2, "JO99BM");
    }
    for (int i = 0; i < 5; ++i)
        ktf.items[i].text = ktf.text[i];
    ktf.items[5].text = nullptr;
    for (;;) {
        std::snprintf(ktf.text[0], sizeof ktf.text[0], "Loc1.. %6.6s", ktf.loc1);
        std::snprintf(ktf.text[1], sizeof ktf.text[1], "Loc2.. %6.6s", ktf.loc2);
        // Distance and bearings only between two locators: an unreadable
        // own locator shows blanks rather than made-up numbers.
        if (if_locator(ktf.loc1) && if_locator(ktf.loc2)) {
            std::int16_t km = 0, qte = 0, back = 0;
            get_qrb(ktf.loc1, ktf.loc2, &km, &qte, &back);
            std::snprintf(ktf.text[2], sizeof ktf.text[2], "Km....  %5d", km);
            std::snprintf(ktf.text[3], sizeof ktf.text[3], "1->2..    %3d", qte);
            std::snprintf(ktf.text[4], sizeof ktf.text[4], "2->1..    %3d", back);
        } else {
            std::snprintf(ktf.text[2], sizeof ktf.text[2], "Km....  %5s", "");
            std::snprintf(ktf.text[3], sizeof ktf.text[3], "1->2..    %3s", "");
            std::snprintf(ktf.text[4], sizeof ktf.text[4], "2->1..    %3s", "");
        }
        const int c = open_menu(MENU_ROW, MENU_COL, 0, 0, nullptr, ktf.items, 0);
        if (c <= 0)
            break;
        if (c == 1)
            edit_locator(ktf.loc1, 5);
        else if (c == 2)
            edit_locator(ktf.loc2, 5);
    }
    return 1;
}

void loctools_reset()
{
    llc = Converter{};
    ktf = Calculator{};
}
