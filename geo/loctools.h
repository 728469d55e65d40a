// Locator tools of the Loc menu: the converter between a locator and its
// latitude/longitude in packed degrees-minutes-seconds, and the distance and
// direction calculator between two locators. Both are menus whose lines show
// the current values; choosing a line edits its value.
//
// Both keep their values from one use to the next: the converter's locator
// and the calculator's first locator start as the own locator the first
// time, the calculator's second locator as JO99BM.
#pragma once

// The converter "Locator." / "Lat....." / "Long....": runs until Esc; 1.
int llc_start();

// The calculator "Loc1.." / "Loc2.." with the km and both bearings: runs
// until Esc; 1.
int ktf_start();

// 1 when a latitude (limit 900000) or longitude (limit 1800000) text in the
// packed DDMMSS form is accepted: an optional "-" and digits, within -limit up
// to but not including +limit, minutes and seconds each below 60.
int llc_angle_ok(const char *text, long limit);

// Forgets the values kept between uses (tests).
void loctools_reset();
