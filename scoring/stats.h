// The statistics window: the lookup window turned into a statistics display
// for the band of the entry line, in seven views stepped through with the
// hot key (Ctrl-W): this contest's QSOs against the call-file stations by
// distance and direction, the top DX list, the worked squares, the worked
// DXCC countries, the not complete QSOs, the heard stations, and the
// comparison by call district of the SM and OH prefix groups. The
// " Statistic setup " dialog limits which call-file stations take part; its
// settings are kept in INTERNAL\STAT.SET.
#pragma once

#include <string>

#include <array>
#include <cstdint>

constexpr int STAT_VIEWS = 7;
constexpr int STAT_CLASSES = 12;

// The statistic settings (STAT.SET: a 16-byte block of little-endian words:
// back time in months, earliest day number, minimum QSOs, then zeros).
struct StatSettings {
    int16_t backTime = 0;     // months, 0 to 99; 0 = no limit
    int16_t earliestDay = 0;  // day number: today minus 31 x backTime
    int16_t minQso = 0;       // minimum QSOs of a call-file station, 0 to 99
};

// The four counter arrays of a view: call-file stations ("Wrk") and this
// contest's QSOs ("Log") by distance class and by direction sector; view 6
// keeps the SM districts in the distance arrays and the OH districts in the
// direction arrays.
struct StatCounts {
    std::array<int, STAT_CLASSES> wrkDist{}, wrkDir{}, logDist{}, logDir{};
};

// The state of the statistics window.
struct StatState {
    int view = 0;   // 0 to 6
    int band = 0;   // the band shown
    StatSettings set;
};

extern StatState statistics;

// View 0, reads STAT.SET and computes the earliest day number.
void statInit();
// 0 (hot key, menu): shows the statistics in the lookup window, or steps to
// the next view when they are already shown for the entry band; 1: redraws
// them when the lookup window shows them. 1 drawn, 0 nothing drawn.
int statToggel(int redraw);
// The " Statistic setup " dialog; saves the settings and redraws.
int statSetup();

// Distance class of a distance in km (0 to 11) and direction sector of a
// bearing in degrees (0 to 11; 360 is north, sector 0).
int stat_class(int qrb);
int stat_sector(int qte);
// Counts of a view (0: distance and direction, 6: districts) on a band.
StatCounts stat_count(int view, int band);
// A count as the views show it in a column of three characters: up to 999
// as it is, then "1k" to "99k", ".1M" to ".9M", "1M" to "99M", else "***".
std::string stat_count_text(long n);
// STAT.SET: reads it into statistics.set (1), or leaves the settings as they were
// when the file is missing, short or out of range (0); writes it whole (1/0).
int stat_read();
int stat_write();
