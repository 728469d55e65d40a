// Locator conversion and test, distance and bearing, angle forms.
#include "geo/locator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Earth radius giving 111.2 km per degree of arc.
constexpr double kKmPerRadian = 6371.290681854754;

// Character i of a text, or NUL once the text has ended, so that a short
// locator is never read past its terminator.
char loc_char(const char *text, int i)
{
    for (int k = 0; k < i; ++k)
        if (text[k] == '\0')
            return '\0';
    return text[i];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Arc cosine that stays defined when rounding pushes the argument just
// outside -1..1 (near-identical or antipodal points, the poles).
double safe_acos(double x)
{
    if (std::isnan(x))
        return 0.0;
    if (x > 1.0)
        x = 1.0;
    if (x < -1.0)
        x = -1.0;
    return std::acos(x);
}

std::int16_t whole_degrees(double deg)
{
    return static_cast<std::int16_t>(std::floor(deg + 0.5));
}

} // namespace

void loc_latlon(const char *loc, double *lat, double *lon)
{
    const char c1 = loc_char(loc, 0), c2 = loc_char(loc, 1), c3 = loc_char(loc, 2);
    double x = (c1 - 'A') * 20.0;
    double y = (c2 - 'A') * 10.0;
    if (is_digit(c3)) {
        const char c4 = loc_char(loc, 3);
        x += (c3 - '0') * 2.0;
        y += (c4 - '0');
        const char c5 = loc_char(loc, 4);
        if (is_upper(c5)) {
            const char c6 = loc_char(loc, 5);
            x += (c5 - 'A') * 2.0 / 24.0;
            y += (c6 - 'A') / 24.0;
            x += 1.0 / 24.0;
            y += 1.0 / 48.0;
        } else {
            x += 1.0;
            y += 0.5;
        }
    } else {
        x += 10.0;
        y += 5.0;
    }
    *lon = x - 180.0;
    *lat = y - 90.0;
}

void latlon_loc(double lat, double lon, char *buf)
{
    const double la = lat + 90.0;
    const double lo = lon + 180.0;
    const int f1 = static_cast<int>(lo / 20.0);
    const int f2 = static_cast<int>(la / 10.0);
    const int s1 = static_cast<int>((lo - 20.0 * f1) / 2.0);
    const int s2 = static_cast<int>(la - 10.0 * f2);
    const int u1 = static_cast<int>((lo - 20.0 * f1 - 2.0 * s1) * 24.0 / 2.0);
    const int u2 = static_cast<int>((la - 10.0 * f2 - s2) * 24.0);
    buf[0] = static_cast<char>('A' + f1);
    buf[1] = static_cast<char>('A' + f2);
    buf[2] = static_cast<char>('0' + s1);
    buf[3] = static_cast<char>('0' + s2);
    buf[4] = static_cast<char>('A' + u1);
    buf[5] = static_cast<char>('A' + u2);
    buf[6] = '\0';
}

int if_locator(const char *text)
{
    for (int i = 0; i < 2; ++i) {
        const char c = text[i];
        if (c < 'A' || c > 'R')
            return 0;
    }
    if (text[2] == ' ' || text[2] == '\0')
        return 2;
    if (!is_digit(text[2]) || !is_digit(text[3]))
        return 0;
    if (text[4] == ' ' || text[4] == '\0')
        return 4;
    for (int i = 4; i < 6; ++i) {
        const char c = text[i];
        if (c < 'A' || c > 'X')
            return 0;
    }
    return 6;
}

std::int32_t newQrb(double lat1, double lon1, double lat2, double lon2,
                    std::int16_t *qte, std::int16_t *qteBack)
{
    std::int16_t a_out = 0, b_out = 0;
    if (lat1 == lat2 && lon1 == lon2) {
        if (qte)
            *qte = 0;
        if (qteBack)
            *qteBack = 0;
        return 0;
    }
    const double rad = 2.0 * kPi / 360.0;
    const double p1 = lat1 * rad, l1 = lon1 * rad;
    const double p2 = lat2 * rad, l2 = lon2 * rad;
    const double d = safe_acos(std::cos(l2 - l1) * std::cos(p2) * std::cos(p1) +
                               std::sin(p1) * std::sin(p2));
    if (lon1 == lon2) {
        if (lat1 > lat2) {
            a_out = 180;
            b_out = 0;
        } else {
            a_out = 0;
            b_out = 180;
        }
    } else {
        const double deg = 360.0 / (2.0 * kPi);
        double a = safe_acos((std::sin(p2) - std::cos(d) * std::sin(p1)) /
                             (std::sin(d) * std::cos(p1))) * deg;
        double b = safe_acos((std::sin(p1) - std::cos(d) * std::sin(p2)) /
                             (std::sin(d) * std::cos(p2))) * deg;
        // The shorter way round decides east or west, so a path across the
        // 180 degree meridian keeps its true side (exactly half way round
        // keeps the sign of the plain difference, as the reverse path does).
        double dlon = std::fmod(lon2 - lon1, 360.0);
        if (dlon > 180.0)
            dlon -= 360.0;
        else if (dlon < -180.0)
            dlon += 360.0;
        if (dlon < 0.0)
            a = 360.0 - a;
        else
            b = 360.0 - b;
        a_out = whole_degrees(a);
        b_out = whole_degrees(b);
    }
    if (qte)
        *qte = a_out;
    if (qteBack)
        *qteBack = b_out;
    return static_cast<std::int32_t>(std::ceil(kKmPerRadian * d));
}

int get_qrb(const char *loc1, const char *loc2, std::int16_t *qrb,
            std::int16_t *qte, std::int16_t *qteBack)
{
    double lat1, lon1, lat2, lon2;
    std::int16_t scratch = 0;
    loc_latlon(loc1, &lat1, &lon1);
    loc_latlon(loc2, &lat2, &lon2);
    const std::int32_t km = newQrb(lat1, lon1, lat2, lon2, qte, qteBack ? qteBack : &scratch);
    if (qrb)
        *qrb = static_cast<std::int16_t>(km & 0xFFFF);
    return 1;
}

double fraction(double x)
{
    return std::fmod(x, 1.0);
}

double geo::round(double x)
{
    return std::floor(x + 0.5);
}

// A packed D.MMSS value carries whole seconds in its four decimals, so the
// angle forms work on whole numbers: binary fractions such as 59.30 (held as
// 59.2999...) would otherwise lose a minute, and a rounded 60 seconds would
// never carry into the minutes.

double c_deg_dms(double deg)
{
    const long long secs = std::llround(std::fabs(deg) * 3600.0);
    const double packed = static_cast<double>(secs / 3600) +
                          static_cast<double>(secs / 60 % 60) / 100.0 +
                          static_cast<double>(secs % 60) / 10000.0;
    return deg < 0.0 ? -packed : packed;
}

double c_dms_deg(double dms)
{
    const long long digits = std::llround(std::fabs(dms) * 10000.0);
    const double deg = static_cast<double>(digits / 10000) +
                       static_cast<double>(digits / 100 % 100) / 60.0 +
                       static_cast<double>(digits % 100) / 3600.0;
    return dms < 0.0 ? -deg : deg;
}

void c_dms_string(double dms, char *buf)
{
    double v = std::round(dms * 10000.0);
    // Out-of-range angles are held at the 32-bit limits rather than overflowing.
    if (!(v >= -2147483648.0))
        v = -2147483648.0;
    if (v > 2147483647.0)
        v = 2147483647.0;
    std::snprintf(buf, 13, "%.6ld", static_cast<long>(v));
}

double c_string_dms(const char *text)
{
    return std::strtod(text, nullptr) / 10000.0;
}
