// DXCC country table over a small fixture and over the real country file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "lists/dxcc.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char *const kDebianCty = "/usr/share/hamradio-files/cty.dat";

// A temporary working directory with INFO\ and INTERNAL\, entered for the test.
class DxccDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = unique_temp_dir("dorven_dxcc");
        fs::create_directories(dir_ / "INFO");
        fs::create_directories(dir_ / "INTERNAL");
        fs::current_path(dir_);
        settings_reset();
        config_records_reset();
        dxcc_reset();
    }
    void TearDown() override
    {
        dxcc_reset();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    void install(const fs::path &source)
    {
        fs::copy_file(source, dir_ / "INFO" / "CTY.DAT", fs::copy_options::overwrite_existing);
    }
    // Sets a file's modification time relative to now.
    void age(const fs::path &p, int seconds)
    {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }
    static std::string read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path old_, dir_;
};

std::string fixture(const char *name)
{
    return std::string(DORVEN_TEST_DATA) + "/lists/" + name;
}

TEST_F(DxccDir, LongerPrefixComesFirstAndWins)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    const std::string index = read(dir_ / "INTERNAL" / "CTY.DAT");
    // Descending byte order: SM0 before SM before S5.
    const auto sm0 = index.find("\nSM0;"), sm = index.find("\nSM;"), s5 = index.find("\nS5;");
    ASSERT_NE(std::string::npos, sm0);
    EXPECT_LT(sm0, sm);
    EXPECT_LT(sm, s5);
    EXPECT_EQ(2, dxcc_check("SM0ABC"));
    EXPECT_EQ(1, dxcc_check("SM7ABC"));
    EXPECT_EQ(3, dxcc_check("S51A"));
    EXPECT_EQ("Isle of Sweden", dxcc_country_name(2, dxcc_number("SM0ABC")));
    EXPECT_EQ("Sweden", dxcc_country_name(2, dxcc_number("SM7ABC")));
}

TEST_F(DxccDir, HeaderLineAndEntryFormat)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    const std::string index = read(dir_ / "INTERNAL" / "CTY.DAT");
    // 12 entries; texts with their NUL: SM 3, 7S 3, 8S 3, =SM0XYZ/AM 11, SM0 4,
    // S5 3, K 2, N 2, W 2, TL 3, NP 3, ZZ 3.
    EXPECT_EQ(0u, index.find("12;42;\r\n")) << index;
    EXPECT_NE(std::string::npos, index.find("\r\nSM;1;0;\r\n")) << index;
    EXPECT_EQ(12, dxcc_entry_count());
}

TEST_F(DxccDir, ExactCallsFollowThePrefixesInTheIndex)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    const std::string index = read(dir_ / "INTERNAL" / "CTY.DAT");
    // 7S, 8S and S5 sort below "=" but still come before the exact call.
    const auto exact = index.find("\r\n=SM0XYZ/AM;1;0;\r\n");
    ASSERT_NE(std::string::npos, exact) << index;
    EXPECT_EQ(index.size(), exact + std::string("\r\n=SM0XYZ/AM;1;0;\r\n").size()) << index;
    EXPECT_LT(index.find("\r\n7S;1;"), exact);
}

TEST_F(DxccDir, DxccNumbersFitTheQsoRecordWithManyExactCalls)
{
    {
        std::ofstream out(dir_ / "INFO" / "CTY.DAT", std::ios::binary);
        // 40,000 exact calls, more than a 16-bit DXCC number can count.
        out << "Exacts:  14:  18:  EU:   58.90:   -15.33:    -1.0:  EX:\n    EX";
        for (int i = 0; i < 40000; ++i)
            out << (i % 8 ? "," : ",\n    ") << "=ZZ" << i;
        out << ";\n";
        // A country whose prefix sorts below "=" in byte order.
        out << "Later:  14:  18:  EU:   58.90:   -15.33:    -1.0:  4X:\n    4X;\n";
        // A country known only by an exact call that sorts after all of them.
        out << "Only Exact:  14:  18:  EU:   58.90:   -15.33:    -1.0:  9A9:\n    =9A9A;\n";
    }
    dxcc_setup(1, "CTY.DAT");
    ASSERT_EQ(40003, dxcc_entry_count());
    const int later = dxcc_number("4X1ABC");
    ASSERT_GE(later, 0);
    EXPECT_LE(later, 32767);
    EXPECT_EQ("Later", dxcc_country_name(2, later));
    const int exacts = dxcc_number("ZZ39999");
    ASSERT_GE(exacts, 0);
    EXPECT_LE(exacts, 32767);
    EXPECT_EQ(exacts, dxcc_number("EX1A"));
    EXPECT_EQ("Exacts", dxcc_country_name(2, exacts));
    // Its first entry lies beyond 32767: unknown rather than another country.
    EXPECT_EQ(3, dxcc_check("9A9A"));
    EXPECT_EQ(-1, dxcc_number("9A9A"));
}

TEST_F(DxccDir, ZoneAndOtherOverridesAreCutOff)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    const std::string index = read(dir_ / "INTERNAL" / "CTY.DAT");
    EXPECT_NE(std::string::npos, index.find("\r\nK;4;")) << index;
    EXPECT_NE(std::string::npos, index.find("\r\nN;4;")) << index;
    EXPECT_NE(std::string::npos, index.find("\r\nW;4;")) << index;
    EXPECT_EQ(4, dxcc_check("W1AW"));
}

TEST_F(DxccDir, CallShorterThanEveryMatchingPrefixIsUnknown)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(-1, dxcc_check("S"));
    EXPECT_EQ(-1, dxcc_check("T"));
    EXPECT_EQ(-1, dxcc_check(""));
    EXPECT_EQ(-1, dxcc_number("QQ1Q"));
    EXPECT_EQ("Unknown DXCC", dxcc_country_name(1, -1));
    EXPECT_EQ("Unknown DXCC", dxcc_find("QQ1Q"));
}

TEST_F(DxccDir, ExactCallBeforePrefixAndTrailingBlanksIgnored)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(1, dxcc_check("SM0XYZ/AM"));
    EXPECT_EQ(1, dxcc_check("SM0XYZ/AM     "));
    EXPECT_EQ(2, dxcc_check("SM0XYZ"));      // not the exact call
    EXPECT_EQ(2, dxcc_check("SM0XYZ/AMX"));  // exact means exact
}

TEST_F(DxccDir, DescriptionOfACountry)
{
    install(fixture("small_cty.dat"));
    std::snprintf(station.locator, sizeof station.locator, "JO99BM");
    dxcc_setup(1, "CTY.DAT");
    // Latitude 60.0, longitude 15 degrees east, one hour east of UTC: JP70MA.
    EXPECT_EQ("Test Land (TL), +1.0h, 182km >289 <107", dxcc_find("TL1ABC"));
    EXPECT_EQ("TL", dxcc_country_name(3, dxcc_number("TL1ABC")));
    // A country at UTC+0 reads +0.0h, not -0.0h.
    EXPECT_NE(std::string::npos, dxcc_find("ZZ1A").find("Null Island (ZZ), +0.0h, ")) << dxcc_find("ZZ1A");
    EXPECT_NE(std::string::npos, dxcc_find("K1ABC").find("United States (K), -5.0h, ")) << dxcc_find("K1ABC");
}

TEST_F(DxccDir, CountryFileWithCrLfLineEnds)
{
    std::string text = read(fixture("small_cty.dat")), crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    {
        std::ofstream out(dir_ / "INFO" / "CTY.DAT", std::ios::binary);
        out << crlf;
    }
    std::snprintf(station.locator, sizeof station.locator, "JO99BM");
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(12, dxcc_entry_count());
    EXPECT_EQ(2, dxcc_check("SM0ABC"));
    EXPECT_EQ(1, dxcc_check("SM0XYZ/AM"));
    EXPECT_EQ("Test Land (TL), +1.0h, 182km >289 <107", dxcc_find("TL1ABC"));
}

TEST_F(DxccDir, HeaderWithoutPrimaryPrefixGivesNoText)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    const int n = dxcc_number("NP1X");
    ASSERT_GE(n, 0);
    EXPECT_EQ("", dxcc_country_name(1, n));
    EXPECT_EQ("", dxcc_country_name(2, n));
}

TEST_F(DxccDir, NothingLoadedWithoutCountryFileOrIndex)
{
    dxcc_setup(1, "CTY.DAT");
    EXPECT_FALSE(fs::exists(dir_ / "INTERNAL" / "CTY.DAT"));
    EXPECT_EQ(-1, dxcc_check("SM5ABC"));
    EXPECT_EQ("Unknown DXCC", dxcc_find("SM5ABC"));
}

TEST_F(DxccDir, ReleasedTableAnswersUnknown)
{
    install(fixture("small_cty.dat"));
    dxcc_setup(1, "CTY.DAT");
    ASSERT_EQ(1, dxcc_check("SM5ABC"));
    dxcc_setup(0, nullptr);
    EXPECT_EQ(-1, dxcc_check("SM5ABC"));
    EXPECT_EQ(0, dxcc_entry_count());
}

TEST_F(DxccDir, BrokenIndexLinesAreSkipped)
{
    install(fixture("small_cty.dat"));
    age(dir_ / "INFO" / "CTY.DAT", 3600);
    {
        std::ofstream out(dir_ / "INTERNAL" / "CTY.DAT", std::ios::binary);
        out << "4;12;\r\nSM;1;0;\r\nbroken\r\nX;notanumber;5;\r\nS5;3;155;\r\n";
    }
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(2, dxcc_entry_count());
    EXPECT_EQ(1, dxcc_check("SM5ABC"));
    EXPECT_EQ(3, dxcc_check("S51A"));
}

TEST_F(DxccDir, HostileFileIsBounded)
{
    {
        std::ofstream out(dir_ / "INFO" / "CTY.DAT", std::ios::binary);
        out << "Big:  14:  18:  EU:   58.90:   -15.33:    -1.0:  BG:\n";
        // More prefixes than the table takes.
        for (int line = 0; line < 5200; ++line) {
            out << "    ";
            for (int i = 0; i < 50; ++i)
                out << "B" << line * 50 + i << ",";
            out << "\n";
        }
        out << "Late:  14:  18:  EU:   58.90:   -15.33:    -1.0:  LT:\n    LT;\n";
    }
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(250000, dxcc_entry_count());
    EXPECT_EQ(1, dxcc_check("B1"));
    EXPECT_EQ(1, dxcc_check("B249999"));
    EXPECT_EQ(-1, dxcc_check("LT1X"));
}

TEST_F(DxccDir, EndlessLineIsCutAndTheNextCountryStillFound)
{
    {
        std::ofstream out(dir_ / "INFO" / "CTY.DAT", std::ios::binary);
        out << "Long:  14:  18:  EU:   58.90:   -15.33:    -1.0:  LG:\n    LG1,";
        // Far beyond any real line: the rest after the bound is ignored and
        // never read as a header of its own.
        for (int i = 0; i < 20000; ++i)
            out << "LG" << i + 2 << ",";
        out << "LGEND;\n";
        out << "After:  14:  18:  EU:   58.90:   -15.33:    -1.0:  AF:\n    AF;\n";
    }
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(1, dxcc_check("LG1A"));
    EXPECT_EQ(1, dxcc_check("LG2"));
    EXPECT_EQ(-1, dxcc_check("LGEND"));
    EXPECT_EQ(2, dxcc_check("AF1A"));
    EXPECT_EQ("After", dxcc_country_name(2, dxcc_number("AF1A")));
    EXPECT_LT(dxcc_entry_count(), 2000);
}

// ---- the real country file of the Debian package ----

class DebianCty : public DxccDir {
protected:
    void SetUp() override
    {
        DxccDir::SetUp();
        if (!fs::exists(kDebianCty))
            GTEST_SKIP() << "hamradio-files is not installed";
        install(kDebianCty);
    }
};

struct CallCase {
    const char *call, *country, *prefix;
};

TEST_F(DebianCty, SpreadOfCallsGivesCountryAndPrimaryPrefix)
{
    dxcc_setup(1, "CTY.DAT");
    const CallCase cases[] = {
        {"SM5ABC", "Sweden", "SM"},
        {"SM5ABC/P", "Sweden", "SM"},
        {"OH2XYZ", "Finland", "OH"},
        {"OH0XYZ", "Aland Islands", "OH0"},
        {"OJ0ABC", "Market Reef", "OJ0"},
        {"DL1ABC", "Fed. Rep. of Germany", "DL"},
        {"G4ABC", "England", "G"},
        {"GM3ABC", "Scotland", "GM"},
        {"F5ABC", "France", "F"},
        {"SV9ABC", "Crete", "SV9"},
        {"EA8ABC", "Canary Islands", "EA8"},
        {"UA3ABC", "European Russia", "UA"},
        {"UA9ABC", "Asiatic Russia", "UA9"},
        {"4X1ABC", "Israel", "4X"},
        {"9A1ABC", "Croatia", "9A"},
        {"3A2ABC", "Monaco", "3A"},
        {"JA1ABC", "Japan", "JA"},
        {"VK2ABC", "Australia", "VK"},
        {"ZL1ABC", "New Zealand", "ZL"},
        {"ZS6ABC", "South Africa", "ZS"},
        {"LU1ABC", "Argentina", "LU"},
        {"PY2ABC", "Brazil", "PY"},
        {"AA2XYZ", "United States of America", "K"},
        {"KH6XYZ", "Hawaii", "KH6"},
        {"KG4XYZ", "Guantanamo Bay", "KG4"},
        {"VP8ABC", "Falkland Islands", "VP8"},
        // Portable forms: the prefix before the slash decides.
        {"OH0/SM5ABC", "Aland Islands", "OH0"},
        {"DL/SM5ABC", "Fed. Rep. of Germany", "DL"},
        {"F/G4ABC", "France", "F"},
        {"SV9/DL1ABC", "Crete", "SV9"},
        // Exact-call entries ("=") win over the prefix of the call.
        {"AA2TT", "Hawaii", "KH6"},
        {"K6HI", "Hawaii", "KH6"},
        {"W1AW/KG4", "Guantanamo Bay", "KG4"},
        {"9M4SDX", "Spratly Islands", "1S"},
        {"9M6/LA7XK", "Spratly Islands", "1S"},  // beyond column 99 of its line
        {"DX0JP", "Spratly Islands", "1S"},
        {"DX1ABC", "Philippines", "DU"},
    };
    for (const CallCase &c : cases) {
        const int n = dxcc_number(c.call);
        ASSERT_GE(n, 0) << c.call;
        EXPECT_EQ(c.country, dxcc_country_name(2, n)) << c.call;
        EXPECT_EQ(c.prefix, dxcc_country_name(3, n)) << c.call;
    }
}

TEST_F(DebianCty, EveryPrefixOfTheFileIsHeld)
{
    dxcc_setup(1, "CTY.DAT");
    // The file holds more than 27,000 prefix tokens, far above the old limit
    // of 5,000; the last country of the file is reached by its prefix.
    EXPECT_GT(dxcc_entry_count(), 27000);
    // Count the header lines of the file: the last country's ordinal is that count.
    std::ifstream in(kDebianCty);
    std::string line;
    int headers = 0;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != ' ')
            ++headers;
    EXPECT_EQ(headers, dxcc_check("ZS8ABC"));
    EXPECT_EQ("Pr. Edward & Marion Is.", dxcc_country_name(2, dxcc_number("ZS8ABC")));
}

TEST_F(DebianCty, EveryTokenOfTheFileFindsItsOwnCountry)
{
    // Read the file independently: count the headers, cut every token of a
    // prefix line at its first override, and note which countries name it.
    std::ifstream in(kDebianCty, std::ios::binary);
    std::map<std::string, std::set<int>> owners;
    std::vector<std::string> names{""};  // country name by ordinal
    std::string line;
    int ordinal = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        if (line[0] != ' ') {
            ++ordinal;
            names.push_back(line.substr(0, line.find(':')));
            continue;
        }
        std::string token;
        for (const char c : line + " ") {
            if (c == ' ' || c == ',' || c == ';' || c == '\r') {
                const std::size_t cut = token.find_first_of("([<{~");
                if (cut != std::string::npos)
                    token.resize(cut);
                if (!token.empty())
                    owners[token].insert(ordinal);
                token.clear();
            } else {
                token += c;
            }
        }
    }
    ASSERT_GT(owners.size(), 27000u);
    dxcc_setup(1, "CTY.DAT");
    int checked = 0;
    for (const auto &[token, countries] : owners) {
        if (countries.size() != 1)
            continue;  // the same call given by two countries
        const bool exact = token[0] == '=';
        const std::string call = exact ? token.substr(1) : token;
        // A prefix written by itself is its own longest match, unless the
        // same text is an exact call of another country.
        if (!exact && owners.count("=" + token))
            continue;
        ASSERT_EQ(*countries.begin(), dxcc_check(call.c_str())) << token;
        ++checked;
    }
    EXPECT_GT(checked, 27000);
    // Every country's header is found again by its DXCC number.
    for (int ord = 1; ord < static_cast<int>(names.size()); ++ord) {
        const int number = dxcc_country_number(ord);
        ASSERT_GE(number, 0) << names[static_cast<std::size_t>(ord)];
        EXPECT_EQ(names[static_cast<std::size_t>(ord)], dxcc_country_name(2, number));
    }
}

TEST_F(DebianCty, IndexIsRebuiltWhenTheCountryFileIsNewerAndReusedOtherwise)
{
    const fs::path cty = dir_ / "INFO" / "CTY.DAT", index = dir_ / "INTERNAL" / "CTY.DAT";
    age(cty, 7200);
    dxcc_setup(1, "CTY.DAT");
    ASSERT_TRUE(fs::exists(index));
    ASSERT_EQ("Sweden", dxcc_country_name(2, dxcc_number("SM5ABC")));

    // An index newer than the country file is reused as it stands: replace it
    // by one that knows only SM and see that it is what gets loaded.
    {
        std::ofstream out(index, std::ios::binary | std::ios::trunc);
        out << "1;3;\r\nSM;999;0;\r\n";
    }
    age(index, 60);
    dxcc_setup(1, "CTY.DAT");
    EXPECT_EQ(1, dxcc_entry_count());
    EXPECT_EQ(999, dxcc_check("SM5ABC"));
    EXPECT_EQ(-1, dxcc_check("DL1ABC"));

    // Touching the country file makes it newer: the index is rebuilt.
    age(cty, 0);
    age(index, 600);
    dxcc_setup(1, "CTY.DAT");
    EXPECT_GT(dxcc_entry_count(), 27000);
    EXPECT_EQ("Fed. Rep. of Germany", dxcc_country_name(2, dxcc_number("DL1ABC")));

    // Deleting the index rebuilds it as well.
    age(cty, 7200);
    fs::remove(index);
    dxcc_setup(1, "CTY.DAT");
    EXPECT_TRUE(fs::exists(index));
    EXPECT_EQ("Sweden", dxcc_country_name(2, dxcc_number("SM5ABC")));
}

TEST_F(DebianCty, DxccNumberIsFirstIndexPositionOfTheCountry)
{
    dxcc_setup(1, "CTY.DAT");
    const int ordinal = dxcc_check("SM5ABC");
    const int number = dxcc_country_number(ordinal);
    ASSERT_GE(number, 0);
    EXPECT_EQ(number, dxcc_number("SM7XYZ"));
    EXPECT_EQ(number, dxcc_number("7S5A"));
    EXPECT_NE(number, dxcc_number("OH2ABC"));
    EXPECT_EQ(-1, dxcc_country_number(100000));
    // Against the index file itself: for every country, the number is the
    // position of the first entry line that carries its ordinal.
    std::istringstream index(read(dir_ / "INTERNAL" / "CTY.DAT"));
    std::string line;
    std::getline(index, line);  // the header line
    std::map<int, int> first;
    for (int pos = 0; std::getline(index, line); ++pos) {
        const std::size_t a = line.find(';');
        first.emplace(std::stoi(line.substr(a + 1)), pos);
    }
    ASSERT_GT(first.size(), 300u);
    EXPECT_EQ(first.at(ordinal), number);
    for (const auto &[ord, pos] : first)
        ASSERT_EQ(pos, dxcc_country_number(ord)) << ord;
}

} // namespace
