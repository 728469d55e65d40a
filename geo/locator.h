// Locators, distance and bearing, and angle forms.
//
// A Maidenhead locator is 2, 4 or 6 characters (field, square, subsquare);
// coordinates are degrees, latitude north positive (-90..90), longitude east
// positive (-180..180). Distances are whole kilometres, bearings whole degrees
// clockwise from true north (0..360; 359.5 and above rounds to 360). These
// functions keep no state; every distance on the screen and every point of a
// distance-based score comes from get_qrb.
#pragma once

#include <cstdint>

// Centre of the field, square or subsquare of a locator. A text that fails
// if_locator gives meaningless (but finite) coordinates; the text is never
// read beyond its terminating NUL.
void loc_latlon(const char *loc, double *lat, double *lon);

// Six-character locator of a position into buf (7 bytes: 6 characters and NUL).
// Latitude must be below +90 and longitude below +180.
void latlon_loc(double lat, double lon, char *buf);

// 0 not a locator, 2 a field (JO), 4 a square (JO65), 6 a subsquare (JO65AB).
// Characters after the sixth are not examined.
int if_locator(const char *text);

// Great-circle distance in km (rounded up to the next whole km) from point 1
// to point 2; the bearings 1->2 and 2->1 go to qte and qteBack (either may be
// null). Identical points give 0 km and bearings 0.
std::int32_t newQrb(double lat1, double lon1, double lat2, double lon2,
                    std::int16_t *qte, std::int16_t *qteBack);

// Distance and bearings between two locators (checked by the caller with
// if_locator): qrb in km, qte the beam heading from loc1 to loc2, qteBack the
// heading back (qteBack may be null). Always returns 1.
int get_qrb(const char *loc1, const char *loc2, std::int16_t *qrb,
            std::int16_t *qte, std::int16_t *qteBack);

// Fractional part of x with the sign of x.
double fraction(double x);

namespace geo {
// floor(x + 0.5). Kept in its own namespace because the C library owns ::round.
double round(double x);
}

// Angle forms of the locator calculator: packed D.MMSS (12 deg 30' 15" is
// 12.3015; negative angles have every component negative). Packed values are
// split from their four decimal digits, not from binary fractions: 59.30 is
// 59 deg 30', and an angle rounds to whole seconds with 60" carried.
double c_deg_dms(double deg);          // decimal degrees -> packed D.MMSS
double c_dms_deg(double dms);          // packed D.MMSS -> decimal degrees
// Text form of a packed value: value x 10000 rounded to a whole number, at
// least six digits, zero-filled ("123015", "-050000"). buf holds at least 13
// bytes.
void c_dms_string(double dms, char *buf);
double c_string_dms(const char *text); // text form -> packed D.MMSS
