// The station record `my` and the last-contest record `logfile`, and their
// byte layouts in DORVEN.SET and DORVEN.USE.
#include "model/settings.h"

#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/fs.h"
#include "util/lebytes.h"
#include "util/text.h"

MyRecord my{};
LogfileRecord logfile{};

void settings_reset()
{
    // Assigning value-initialised records zeroes every array and number and empties every string.
    my = MyRecord{};
    logfile = LogfileRecord{};
}

namespace {

using Writer = LeWriter;
using Reader = LeReader;

} // namespace

// The last persisted field's offset plus its 20 bytes must equal the block size, so a field that
// is moved or resized without updating the table fails to compile.
static_assert(my_offset::reserved79 + 20 == MY_PERSIST_SIZE, "persisted block of my is 99 bytes");
static_assert(SET_FILE_SIZE == MY_PERSIST_SIZE + 2, "DORVEN.SET is the version word and the block");
static_assert(sizeof(MyRecord::callfile_name) == 9 && sizeof(MyRecord::sked_file) == 9 &&
                  sizeof(MyRecord::adif_operator) == 9,
              "persisted text sizes");
static_assert(sizeof(LogfileRecord::log_dir) == 44 && sizeof(LogfileRecord::contest_dir) == 44,
              "logfile path sizes");
// Five 8-byte blocks (40 bytes) and then two 43-byte blocks make up the file size.
static_assert(40 + 43 + 43 == USE_FILE_SIZE, "DORVEN.USE is 126 bytes");

// The persisted fields of `my` in the order and at the offsets of DORVEN.SET;
// one list serves both directions (io is a Writer or a Reader).
template <class IO, class Rec> void my_persist_fields(IO &io, Rec &rec)
{
    namespace o = my_offset;
    // Each call names its offset, so the Writer and the Reader place a field at the same bytes
    // whichever direction runs.
    io.bytes(o::callfile_name, rec.callfile_name, 9);
    io.bytes(o::sked_file, rec.sked_file, 9);
    io.i16(o::auto_find, rec.auto_find);
    io.i16(o::mark_worked, rec.mark_worked);
    io.i16(o::mark_active, rec.mark_active);
    io.i16(o::qsl_file_type, rec.qsl_file_type);
    io.i16(o::offline, rec.offline);
    io.i16(o::time_type, rec.time_type);
    io.i32(o::utc_offset, rec.utc_offset);
    io.bytes(o::reserved34, rec.reserved34, 6);
    io.i16(o::reserved40, rec.reserved40);
    io.i16(o::term_port, rec.term_port);
    io.i16(o::dx_cluster, rec.dx_cluster);
    io.i16(o::dnet_on, rec.dnet_on);
    io.bytes(o::adif_operator, rec.adif_operator, 9);
    io.i16(o::reserved57, rec.reserved57);
    io.bytes(o::reserved59, rec.reserved59, 6);
    io.i16(o::beacon_range, rec.beacon_range);
    io.i16(o::reserved67, rec.reserved67);
    io.i16(o::prev_disp_time, rec.prev_disp_time);
    io.i16(o::prev_disp_select, rec.prev_disp_select);
    io.i16(o::reserved73, rec.reserved73);
    io.i16(o::aurora_mode, rec.aurora_mode);
    io.i16(o::scatter_mode, rec.scatter_mode);
    io.bytes(o::reserved79, rec.reserved79, 20);
}

std::array<uint8_t, MY_PERSIST_SIZE> my_persist_to_bytes(const MyRecord &rec)
{
    std::array<uint8_t, MY_PERSIST_SIZE> out{};
    Writer w{out.data()};
    my_persist_fields(w, rec);
    return out;
}

void my_persist_from_bytes(MyRecord &rec, const uint8_t *bytes, std::size_t len)
{
    // The length is clamped to 99, so bytes beyond the block in a longer file are never read.
    Reader r{bytes, len < MY_PERSIST_SIZE ? len : MY_PERSIST_SIZE};
    my_persist_fields(r, rec);
    // A 9-byte text read from the file need not hold a zero, so each one is terminated before use.
    terminate_field(rec.callfile_name);
    terminate_field(rec.sked_file);
    terminate_field(rec.adif_operator);
}

std::array<uint8_t, USE_FILE_SIZE> logfile_to_bytes(const LogfileRecord &rec)
{
    std::array<uint8_t, USE_FILE_SIZE> out{};
    Writer w{out.data()};
    // Only size minus one bytes of each field are written (8 of 9, 43 of 44). station_tpl goes at
    // 8 and address_tpl at 16, not in the struct's order.
    w.bytes(0, rec.contest_tpl, 8);
    w.bytes(8, rec.station_tpl, 8);
    w.bytes(16, rec.address_tpl, 8);
    w.bytes(24, rec.log_name, 8);
    w.bytes(32, rec.contest_date, 8);
    w.bytes(40, rec.log_dir, 43);
    w.bytes(83, rec.contest_dir, 43);
    return out;
}

void logfile_from_bytes(LogfileRecord &rec, const uint8_t *bytes, std::size_t len)
{
    Reader r{bytes, len < USE_FILE_SIZE ? len : USE_FILE_SIZE};
    // A block holds the field without its terminator when the text fills it;
    // the byte after the block is cleared so the text always ends there.
    auto field = [&](std::size_t off, char *dst, std::size_t n) {
        // A field that starts at or past the end of a short file keeps its old value.
        if (off >= r.len)
            return;
        // A field cut off by the end takes what is there: with len 100, log_dir gets all 43 bytes
        // and contest_dir only 17 (100 - 83).
        std::size_t got = r.len - off < n ? r.len - off : n;
        std::memcpy(dst, bytes + off, got);
        dst[got] = '\0';
    };
    field(0, rec.contest_tpl, 8);
    field(8, rec.station_tpl, 8);
    field(16, rec.address_tpl, 8);
    field(24, rec.log_name, 8);
    field(32, rec.contest_date, 8);
    field(40, rec.log_dir, 43);
    field(83, rec.contest_dir, 43);
}

namespace {

// First run: the computer clock is the system's local time; its standard
// offset and daylight-saving state come from the system time zone.
void time_type_from_system()
{
    time_t now = clock_now();
    long diff = clock_utc_offset(now);
    // Rounds the zone offset, taken in seconds, to the nearest hour, away from zero at the half:
    // 19800 gives (19800 + 1800) / 3600 = 6, and -12600 gives -4.
    int hours = static_cast<int>((diff >= 0 ? diff + 1800 : diff - 1800) / 3600);
    // During daylight saving the reported offset includes the extra hour, which is removed here:
    // 7200 gives hours 2, utc_offset 1 and time_type 2.
    if (clock_localtime(now).tm_isdst > 0) {
        my.time_type = 2;
        my.utc_offset = hours - 1;
    } else {
        // Type 0 applies only when the standard offset rounds to zero; any other zone is type 1.
        my.time_type = hours == 0 ? 0 : 1;
        my.utc_offset = hours;
    }
}

// A contest directory's copy was read: the names follow the directory asked
// for, so that a moved or renamed contest directory still reads correctly.
void derive_from_contest_dir(const std::string &dir)
{
    copy_text(logfile.contest_dir, dir);
    std::size_t slash = dir.find('\\');
    std::string first = dir.substr(0, slash);
    copy_text(logfile.log_dir, first + "\\");
    std::string rest = slash == std::string::npos ? std::string() : dir.substr(slash + 1);
    copy_text(logfile.contest_date, rest.substr(0, rest.find('.')));
    copy_text(logfile.log_name, first.substr(0, first.find('.')));
}

} // namespace

int set_dorven(int read, const char *path)
{
    if (read) {
        std::string data;
        // Only a file that does not exist at all counts as the first run; a file that is present
        // but unreadable leaves my untouched.
        if (!fs_read_file(path, &data, false)) {
            if (!fs_exists(path))
                time_type_from_system();
            return 0;
        }
        // The first two bytes, the version word, are skipped unread. A file of two bytes or fewer
        // still answers 1, with my unchanged.
        if (data.size() > 2)
            my_persist_from_bytes(my, reinterpret_cast<const uint8_t *>(data.data()) + 2, data.size() - 2);
        return 1;
    }
    auto block = my_persist_to_bytes(my);
    std::string data;
    // The version word is written little-endian: low byte first, then high.
    data.push_back(static_cast<char>(SET_VERSION & 0xff));
    data.push_back(static_cast<char>(SET_VERSION >> 8));
    data.append(reinterpret_cast<const char *>(block.data()), block.size());
    return fs_write_file(path, data, false) ? 1 : 0;
}

int rw_logsetting_file(int selector)
{
    // Refused before the division, where a negative selector would give negative tens and units.
    if (selector < 0)
        return 0;
    // Example: 11 gives tens 1 (the contest directory's copy) and action 1 (read); 22 gives tens 2
    // and action 2 (delete the backup).
    const int tens = selector / 10;
    const int action = selector % 10;
    std::string path;
    if (tens == 0)
        path = "INTERNAL\\DORVEN.USE";
    else if (tens == 1)
        path = std::string(logfile.contest_dir) + "DORVEN.USE";
    else
        path = "INTERNAL\\DORVEN.UBU";

    switch (action) {
    case 0: {
        auto bytes = logfile_to_bytes(logfile);
        return fs_write_file(path.c_str(), std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), false) ? 1 : 0;
    }
    case 1: {
        // Kept before the read, because the read overwrites contest_dir with whatever the copy
        // holds.
        const std::string asked = logfile.contest_dir;
        std::string data;
        if (!fs_read_file(path.c_str(), &data, false))
            return 0;
        logfile_from_bytes(logfile, reinterpret_cast<const uint8_t *>(data.data()), data.size());
        // Inside the read case the units are always 1, so only selector 11 passes this test.
        if (selector >= 11 && selector <= 19)
            derive_from_contest_dir(asked);
        return 1;
    }
    case 2:
        // The removal's result is not looked at, so delete answers 1 even when no file was there.
        fs_remove(path.c_str());
        return 1;
    // Units 3 to 9 do nothing and answer 0.
    default:
        return 0;
    }
}
