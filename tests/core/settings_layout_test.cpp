// Byte layouts of the persisted part of `my` and of the last-contest record.
#include <gtest/gtest.h>

#include <cstring>

#include "model/settings.h"

// Checks that the persisted settings record and the last-contest record keep fixed byte offsets
// and survive a write and a read-back. Multi-byte numbers are stored low byte first. A block
// shorter than the layout fills only the fields it covers.
TEST(SettingsLayout, PersistedFieldsLandAtTheirOffsets)
{
    MyRecord rec{};
    std::strcpy(rec.callfile_name, "SM5ABC");
    std::strcpy(rec.sked_file, "SKEDS");
    rec.auto_find = 1;
    rec.offline = 0x0102;
    rec.utc_offset = -2;
    rec.term_port = 3;
    std::strcpy(rec.adif_operator, "SM5XYZ");
    rec.beacon_range = 500;
    rec.scatter_mode = 2;
    rec.reserved79[19] = 0xAA;
    auto b = my_persist_to_bytes(rec);
    EXPECT_EQ(0, std::memcmp(b.data() + 0, "SM5ABC\0", 7));
    EXPECT_EQ(0, std::memcmp(b.data() + 9, "SKEDS\0", 6));
    EXPECT_EQ(1, b[18]);
    // 0x0102 is stored low byte first: 0x02 at offset 26, then 0x01 at 27.
    EXPECT_EQ(0x02, b[26]);
    EXPECT_EQ(0x01, b[27]);
    // -2 is two's complement: 0xFE at 30, and the sign fill reaches 33, so the field spans four
    // bytes.
    EXPECT_EQ(0xFE, b[30]);
    EXPECT_EQ(0xFF, b[33]);
    EXPECT_EQ(3, b[42]);
    EXPECT_EQ(0, std::memcmp(b.data() + 48, "SM5XYZ\0", 7));
    // 500 is 0x01F4, so 0xF4 goes to 65 and 0x01 to 66.
    EXPECT_EQ(500 & 0xff, b[65]);
    EXPECT_EQ(500 >> 8, b[66]);
    EXPECT_EQ(2, b[77]);
    // reserved79[19] lands at 98, so the array starts at offset 79.
    EXPECT_EQ(0xAA, b[98]);

    MyRecord back{};
    my_persist_from_bytes(back, b.data(), b.size());
    EXPECT_STREQ("SM5ABC", back.callfile_name);
    EXPECT_EQ(0x0102, back.offline);
    EXPECT_EQ(-2, back.utc_offset);
    EXPECT_EQ(500, back.beacon_range);
    EXPECT_EQ(0xAA, back.reserved79[19]);
    // Reading back and writing again must give the identical bytes, reserved ones included.
    EXPECT_EQ(b, my_persist_to_bytes(back));
}

TEST(SettingsLayout, ShortBlockLeavesLaterFieldsAlone)
{
    MyRecord rec{};
    rec.term_port = 7;
    // Twenty bytes end before term_port at offset 42, so its 7 must survive.
    uint8_t bytes[20] = {'A', 'B', 0};
    my_persist_from_bytes(rec, bytes, sizeof bytes);
    EXPECT_STREQ("AB", rec.callfile_name);
    EXPECT_EQ(7, rec.term_port);
}

TEST(SettingsLayout, FullLengthTemplateNameStoredWithoutTerminator)
{
    LogfileRecord rec{};
    std::strcpy(rec.contest_tpl, "ABCDEFGH");
    std::strcpy(rec.station_tpl, "STN");
    std::strcpy(rec.address_tpl, "ADR");
    std::strcpy(rec.log_name, "SM5ABC");
    std::strcpy(rec.contest_date, "20240504");
    std::strcpy(rec.log_dir, "SM5ABC.LOG\\");
    std::strcpy(rec.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
    auto b = logfile_to_bytes(rec);
    // An eight-letter name fills its whole field, so "STN" follows at offset 8 with no terminator
    // in between.
    EXPECT_EQ(0, std::memcmp(b.data(), "ABCDEFGHSTN", 11));
    EXPECT_EQ(0, std::memcmp(b.data() + 16, "ADR", 3));
    EXPECT_EQ(0, std::memcmp(b.data() + 32, "20240504SM5ABC.LOG\\", 19));
    EXPECT_EQ(0, std::memcmp(b.data() + 83, "SM5ABC.LOG\\20240504.LOG\\", 24));
    LogfileRecord back{};
    logfile_from_bytes(back, b.data(), b.size());
    // Reading back terminates the full-length name.
    EXPECT_STREQ("ABCDEFGH", back.contest_tpl);
    EXPECT_STREQ("STN", back.station_tpl);
    EXPECT_STREQ("20240504", back.contest_date);
    EXPECT_STREQ("SM5ABC.LOG\\20240504.LOG\\", back.contest_dir);
}
