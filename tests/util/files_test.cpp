// File and text helpers against real temporary directories.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/time.h>
#include <vector>

#include "platform/exit.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

// Fixture for the file helpers: each test works in its own temporary working directory, and
// TearDown calls files_reset so that state the helpers keep between calls (file_read and
// file_write continue on a null name) does not reach the next test.
class FilesTest : public ::testing::Test {
protected:
    void TearDown() override { files_reset(); }
    TempWorkDir dir;
};

// Joins a null-terminated string table with a blank after each entry, so {"A", "B", null} gives "A
// B "; a null table gives "".
std::string table_text(char **t)
{
    std::string s;
    for (int i = 0; t && t[i]; ++i)
        s += std::string(t[i]) + " ";
    return s;
}

// set_filename puts dir before name and ext after it and skips null parts, so "DORVEN",
// "INTERNAL\\", ".SET" gives "INTERNAL\\DORVEN.SET"; each case is checked with a caller's buffer
// and with a null buffer.
TEST(SetFilename, BuildsDirNameExt)
{
    struct Case {
        const char *name, *dir, *ext, *want;
    } cases[] = {
        {"DORVEN", "INTERNAL\\", ".SET", "INTERNAL\\DORVEN.SET"},
        {"DORVEN.SET", nullptr, nullptr, "DORVEN.SET"},
        {"TEST", "CONFIG\\", nullptr, "CONFIG\\TEST"},
        {"D_LOGG", nullptr, ".TXT", "D_LOGG.TXT"},
        {nullptr, "2024\\", nullptr, "2024\\"},
    };
    for (const Case &c : cases) {
        char buf[64];
        EXPECT_EQ(buf, set_filename(buf, c.name, c.dir, c.ext));
        EXPECT_STREQ(c.want, buf);
        // With a null buffer the result is allocated and belongs to the caller, hence the
        // std::free below.
        char *p = set_filename(nullptr, c.name, c.dir, c.ext);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(c.want, p);
        std::free(p);
    }
}

// Only trailing blanks go: a text of blanks only keeps one ("   " gives " "), and a newline before
// the blanks stays ("x\n " gives "x\n").
TEST(TextHelpers, StripString)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"A  ", "A"}, {"   ", " "}, {"", ""}, {" ", " "}, {"AB CD ", "AB CD"}, {"x\n ", "x\n"}, {"abc", "abc"},
    };
    for (const Case &c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(c.out, strip_string(buf)) << '"' << c.in << '"';
    }
}

// add_string pads with blanks up to n characters; a text already n or longer is left as it is, and
// n of 0 changes nothing.
TEST(TextHelpers, AddString)
{
    struct Case {
        const char *in;
        int n;
        const char *out;
    } cases[] = {{"AB", 4, "AB  "}, {"ABCDE", 4, "ABCDE"}, {"", 3, "   "}, {"ABCD", 4, "ABCD"}, {"A", 0, "A"}};
    for (const Case &c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(c.out, add_string(buf, c.n));
    }
}

// Printable means ASCII 32 to 126 plus exactly the six single-byte codes used for the Swedish
// letters in the next test; every other byte gives 0.
TEST(TextHelpers, IsprintSw)
{
    for (int c = 0; c < 256; ++c) {
        bool want = (c >= 32 && c <= 126) || c == 0x84 || c == 0x86 || c == 0x8E || c == 0x8F || c == 0x94 || c == 0x99;
        EXPECT_EQ(want ? 1 : 0, isprint_sw(c)) << c;
    }
    // 0x99 passed as a plain char is negative where char is signed, and must still count as that
    // byte.
    EXPECT_EQ(1, isprint_sw(static_cast<char>(0x99))); // a signed char works too
}

// For each of the six letters: to_ascii7 gives the bare letter, to_ascii7sm the bracket character,
// and to_doswin_char converts DOS to Windows with mode 1 and back with mode 0.
TEST(TextHelpers, SwedishLetterConversions)
{
    struct Case {
        unsigned char in;
        char ascii7, ascii7sm;
        unsigned char win;
    } cases[] = {
        {0x84, 'a', '{', 0xE4}, {0x86, 'a', '}', 0xE5}, {0x8E, 'A', '[', 0xC4},
        {0x8F, 'A', ']', 0xC5}, {0x94, 'o', '|', 0xF6}, {0x99, 'O', '\\', 0xD6},
    };
    for (const Case &c : cases) {
        char a[2] = {static_cast<char>(c.in), 0}, b[2] = {static_cast<char>(c.in), 0};
        EXPECT_EQ(c.ascii7, to_ascii7(a)[0]);
        EXPECT_EQ(c.ascii7sm, to_ascii7sm(b)[0]);
        EXPECT_EQ(c.win, to_doswin_char(1, c.in));
        EXPECT_EQ(c.in, to_doswin_char(0, c.win));
        char w[2] = {static_cast<char>(c.win), 0};
        EXPECT_EQ(c.ascii7, to_ascii7(w)[0]); // Windows codes of the same letters
    }
    // Bytes that are not among the six letters in the direction asked pass through unchanged,
    // including a Windows code given to the DOS-to-Windows direction.
    EXPECT_EQ(0x41, to_doswin_char(1, 0x41));
    EXPECT_EQ(0x84, to_doswin_char(0, 0x84));
    EXPECT_EQ(0xE4, to_doswin_char(1, 0xE4));

    // Other bytes from 0x80 up lose their top bit (0xB3 becomes 0x33), while the control bytes
    // 0x01 and 0x7F stay.
    char s[] = "\x99STERSUND \x84 \x01\x7F\xB3";
    to_ascii7(s);
    EXPECT_STREQ("OSTERSUND a \x01\x7F\x33", s);
    char t[] = "\x99STERSUND \x84\xB3";
    to_ascii7sm(t);
    EXPECT_STREQ("\\STERSUND {\x33", t);
    // 0x80 with its top bit cleared would end the text: it becomes '?' and
    // the rest of the text stays.
    char v[] = "Fran\x80ois \x84";
    EXPECT_STREQ("Fran?ois a", to_ascii7(v));
    char w[] = "Fran\x80ois \x84";
    EXPECT_STREQ("Fran?ois {", to_ascii7sm(w));
    char u[] = "G\x94teborg \x8F";
    // to_doswin converts in place, so the second call turns the first call's result back into the
    // original text.
    EXPECT_STREQ("G\xF6teborg \xC5", to_doswin(1, u));
    EXPECT_STREQ("G\x94teborg \x8F", to_doswin(0, u));
}

// fp starts as a non-null dummy so that the check after the failing call shows openfile set it to
// null; names and directories match regardless of case, since the file was written as
// INFO/cty.dat.
TEST_F(FilesTest, OpenfileExistAndTime)
{
    TempWorkDir::put("INFO/cty.dat", "x");
    FILE *fp = reinterpret_cast<FILE *>(1);
    EXPECT_EQ(0, openfile(&fp, "rt", "MISSING", "INFO\\", ".DAT"));
    EXPECT_EQ(nullptr, fp);
    EXPECT_EQ(1, openfile(&fp, "rt", "CTY", "INFO\\", ".DAT"));
    ASSERT_NE(nullptr, fp);
    std::fclose(fp);
    EXPECT_EQ(1, file_exist("CTY.DAT", "info\\", nullptr));
    // The lookup is by the whole name: "CTY" without its extension does not find cty.dat.
    EXPECT_EQ(0, file_exist("CTY", "INFO\\", nullptr));
    EXPECT_EQ(0, file_exist("INFO", nullptr, nullptr)); // a directory does not open
    EXPECT_EQ(0, time_on_file("NONE", nullptr, nullptr));
    EXPECT_NE(0, time_on_file("CTY", "INFO\\", ".DAT"));
}

// Files stamped with the last minute of one month and of the first day of the next must still
// order correctly across the month boundary.
TEST_F(FilesTest, TimeOnFileOrdersDates)
{
    TempWorkDir::put("JAN.TXT", "");
    TempWorkDir::put("FEB.TXT", "");
    // Sets both access and modification time; tm_year counts from 1900, and tm_isdst of -1 lets
    // mktime choose daylight saving time.
    auto set_time = [](const char *p, int mon, int day) {
        struct tm t{};
        t.tm_year = 124;
        t.tm_mon = mon;
        t.tm_mday = day;
        t.tm_hour = 23;
        t.tm_min = 59;
        t.tm_isdst = -1;
        struct timeval tv[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
        utimes(p, tv);
    };
    set_time("JAN.TXT", 0, 31);
    set_time("FEB.TXT", 1, 1);
    EXPECT_LT(time_on_file("JAN", nullptr, ".TXT"), time_on_file("FEB", nullptr, ".TXT"));
}

// file_read returns one line per call with CR LF turned into "\n"; a name opens that file, and a
// null name continues the open one.
TEST_F(FilesTest, LineReaderKeepsLineEnds)
{
    TempWorkDir::put("a.txt", "one\r\ntwo\nthree");
    TempWorkDir::put("b.txt", "B1\r\n");
    char buf[8];
    ASSERT_EQ(1, file_read("A.TXT", buf, sizeof buf));
    EXPECT_STREQ("one\n", buf);
    ASSERT_EQ(1, file_read(nullptr, buf, sizeof buf));
    EXPECT_STREQ("two\n", buf);
    // A new name closes the old file and starts the new one.
    ASSERT_EQ(1, file_read("B.TXT", buf, sizeof buf));
    EXPECT_STREQ("B1\n", buf);
    EXPECT_EQ(0, file_read(nullptr, buf, sizeof buf));
    // After the end the file is closed, so further reads with a null name keep returning 0.
    EXPECT_EQ(0, file_read(nullptr, buf, sizeof buf)); // closed at its end
    // Long lines come in pieces of size - 1.
    ASSERT_EQ(1, file_read("A.TXT", buf, 3));
    EXPECT_STREQ("on", buf);
    ASSERT_EQ(1, file_read(nullptr, buf, 3));
    EXPECT_STREQ("e\n", buf);
    EXPECT_EQ(0, file_read("NONE.TXT", buf, sizeof buf));
}

// file_write creates or empties the file when its last argument is 1 and appends when it is 0; a
// null name writes to the open file, a null text closes it and returns 0, and "\n" is stored as
// "\r\n".
TEST_F(FilesTest, TextWriterCreatesAppendsCloses)
{
    EXPECT_EQ(0, file_write(nullptr, "nothing open", 0));
    EXPECT_EQ(1, file_write("OUT.TXT", "line 1\n", 1));
    EXPECT_EQ(1, file_write(nullptr, "line 2", 0));
    EXPECT_EQ(1, file_write(nullptr, "\n", 0));
    // Written through at once: the file holds it before the close.
    EXPECT_EQ("line 1\r\nline 2\r\n", TempWorkDir::get("OUT.TXT"));
    EXPECT_EQ(0, file_write(nullptr, nullptr, 0));
    EXPECT_EQ(0, file_write(nullptr, "after close", 0));
    // The lower-case name reaches the same OUT.TXT, whose content below shows the appended line.
    EXPECT_EQ(1, file_write("out.txt", "line 3\n", 0));
    EXPECT_EQ(0, file_write(nullptr, nullptr, 0));
    EXPECT_EQ("line 1\r\nline 2\r\nline 3\r\n", TempWorkDir::get("OUT.TXT"));
    EXPECT_EQ(1, file_write("OUT.TXT", "fresh\n", 1));
    file_write(nullptr, nullptr, 0);
    EXPECT_EQ("fresh\r\n", TempWorkDir::get("OUT.TXT"));
    // A directory that does not exist gives 0.
    EXPECT_EQ(0, file_write("NODIR\\OUT.TXT", "x", 1));
}

// 3000 bytes cycling through every byte value, zeros and line ends included, so the copy must be
// byte for byte; results are 0 when copied, -1 when the source does not open and -2 when the
// target cannot be made.
TEST_F(FilesTest, FileCopyResults)
{
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += static_cast<char>(i * 7);
    TempWorkDir::put("INTERNAL/DORVEN.USE", big);
    std::filesystem::create_directories("BACKUP");
    EXPECT_EQ(0, fileCopy("DORVEN.USE", "DORVEN.UBU", "INTERNAL\\", "backup\\"));
    EXPECT_EQ(big, TempWorkDir::get("BACKUP/DORVEN.UBU"));
    EXPECT_EQ(0, fileCopy("INTERNAL\\DORVEN.USE", "COPY.USE", nullptr, nullptr));
    EXPECT_EQ(big, TempWorkDir::get("COPY.USE"));
    EXPECT_EQ(-1, fileCopy("NONE.USE", "X.USE", "INTERNAL\\", nullptr));
    EXPECT_EQ(-2, fileCopy("DORVEN.USE", "X.USE", "INTERNAL\\", "NODIR\\"));
    TempWorkDir::put("EMPTY", "");
    // Even an empty source produces the target file.
    EXPECT_EQ(0, fileCopy("EMPTY", "EMPTY2", nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists("EMPTY2"));
}

// file_lst appends matching names to a null-terminated table and returns its total size; a null
// pattern frees the table and sets it to null.
TEST_F(FilesTest, FileLstCutsSortsAndAppends)
{
    for (const char *n : {"config/TEST.CNF", "config/ALPHA.CNF", "config/mid.cnf", "config/Z.STN", "config/A.STN"})
        TempWorkDir::put(n, "");
    char **table = nullptr;
    // These flags give names without extensions in ascending byte order, so upper-case names come
    // before "mid", which keeps its case from the disk.
    EXPECT_EQ(3, file_lst(&table, "CONFIG\\*.CNF", FA_NORMAL, 1, 0));
    EXPECT_EQ("ALPHA TEST mid ", table_text(table));
    // A second call adds behind and sorts only its own names (descending here).
    EXPECT_EQ(5, file_lst(&table, "CONFIG\\*.STN", FA_NORMAL, 0, 1));
    EXPECT_EQ("ALPHA TEST mid Z.STN A.STN ", table_text(table));
    EXPECT_EQ(nullptr, table[5]);
    EXPECT_EQ(0, file_lst(&table, nullptr, 0, 0, 0));
    EXPECT_EQ(nullptr, table);
    // No match still allocates a table that holds only its null end.
    EXPECT_EQ(0, file_lst(&table, "CONFIG\\*.XYZ", FA_NORMAL, 1, 1));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(nullptr, table[0]);
    file_lst(&table, nullptr, 0, 0, 0);
}

// FA_DIREC lists only directories, so 20240101.TXT is left out; the last flag 1 gives descending
// order.
TEST_F(FilesTest, FileLstDirectoriesAndCount)
{
    std::filesystem::create_directories("SM7XYZ/20240512");
    std::filesystem::create_directories("SM7XYZ/20240406");
    TempWorkDir::put("SM7XYZ/20240101.TXT", "");
    char **table = nullptr;
    EXPECT_EQ(2, file_lst(&table, "SM7XYZ\\2024*", FA_DIREC, 0, 1));
    EXPECT_EQ("20240512 20240406 ", table_text(table));
    file_lst(&table, nullptr, 0, 0, 0);
    // file_no_lst counts entries of the given kind without building a table; a missing directory
    // counts 0.
    EXPECT_EQ(2, file_no_lst("sm7xyz\\*.*", FA_DIREC));
    EXPECT_EQ(1, file_no_lst("sm7xyz\\*.*", FA_NORMAL));
    EXPECT_EQ(0, file_no_lst("NOWHERE\\*.*", FA_NORMAL));
}

// The table holds at most 5120 names plus its null end, so 5125 files give 5120 entries.
TEST_F(FilesTest, FileLstStopsAt5120Names)
{
    std::filesystem::create_directories("MANY");
    for (int i = 0; i < 5125; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "MANY/F%05d.TXT", i);
        std::FILE *f = std::fopen(name, "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    TempWorkDir::put("ONE.TXT", "");
    char **table = nullptr;
    EXPECT_EQ(5120, file_lst(&table, "MANY\\*.TXT", FA_NORMAL, 1, 1));
    EXPECT_EQ(nullptr, table[5120]);
    // A call on a full table adds nothing and returns 0.
    EXPECT_EQ(0, file_lst(&table, "ONE.TXT", FA_NORMAL, 1, 1)); // already full
    EXPECT_EQ(nullptr, table[5120]);
    file_lst(&table, nullptr, 0, 0, 0);
    // Partly full: filled up to the limit and no further.
    TempWorkDir::put("ONE.TXT", "");
    // After one name is already in the table, only 5119 more fit, and the first entry keeps its
    // place because sorting covers only the names a call adds.
    EXPECT_EQ(1, file_lst(&table, "ONE.TXT", FA_NORMAL, 1, 1));
    EXPECT_EQ(5120, file_lst(&table, "MANY\\*.TXT", FA_NORMAL, 1, 1));
    EXPECT_STREQ("ONE.TXT", table[0]);
    file_lst(&table, nullptr, 0, 0, 0);
}

// sort_arrayp compares unsigned bytes, so 0x84 sorts after 'b'; 1 sorts ascending, 0 descending,
// and an empty table is left as it is.
TEST(SortArrayp, ByteOrderBothWays)
{
    char a[] = "b", b[] = "B", c[] = "\x84", d[] = "a", e[] = "ab";
    char *t[] = {a, b, c, d, e, nullptr};
    sort_arrayp(t, 1);
    EXPECT_EQ("B a ab b \x84 ", table_text(t));
    sort_arrayp(t, 0);
    EXPECT_EQ("\x84 b ab a B ", table_text(t));
    char *empty[] = {nullptr};
    sort_arrayp(empty, 1);
    EXPECT_EQ(nullptr, empty[0]);
}

// remove_file matches names regardless of case and whatever their length, returns how many files
// it deleted, and leaves alone directories whose names match.
TEST_F(FilesTest, RemoveFileByPattern)
{
    for (const char *n : {"C/A.TXT", "C/b.txt", "C/KEEP.LOG", "C/LONGER_NAME_THAN_SIXTEEN.TXT"})
        TempWorkDir::put(n, "");
    std::filesystem::create_directories("C/D.TXT");
    EXPECT_EQ(3, remove_file("*", "C\\", ".TXT"));
    EXPECT_TRUE(std::filesystem::exists("C/KEEP.LOG"));
    EXPECT_TRUE(std::filesystem::exists("C/D.TXT")); // directories are not files
    EXPECT_EQ(0, remove_file("*", "C\\", ".TXT"));
    EXPECT_EQ(1, remove_file("keep.log", "c\\", nullptr));
}

// A directory in the pattern is used as given and is not searched below: INFO\\*.BAK leaves
// INFO/SUB/X.BAK in place.
TEST_F(FilesTest, RemoveFileDeletesWhereThePatternPoints)
{
    // The same names in the working directory and in INFO\: a pattern that
    // names its own directory deletes there and nowhere else.
    for (const char *n : {"OLD.BAK", "KEEP.TXT", "INFO/OLD.BAK", "INFO/SUB/X.BAK", "A/D.BAK"})
        TempWorkDir::put(n, "x");
    EXPECT_EQ(1, remove_file("INFO\\*.BAK", nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists("INFO/OLD.BAK"));
    EXPECT_TRUE(std::filesystem::exists("OLD.BAK"));
    EXPECT_EQ(1, remove_file("SUB\\*", "info\\", ".BAK"));
    EXPECT_FALSE(std::filesystem::exists("INFO/SUB/X.BAK"));
    // A drive-letter prefix such as A: is taken as the directory A.
    EXPECT_EQ(1, remove_file("A:*.BAK", nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists("A/D.BAK"));
    EXPECT_TRUE(std::filesystem::exists("OLD.BAK"));
    EXPECT_EQ(1, remove_file("*", nullptr, ".BAK"));
    EXPECT_FALSE(std::filesystem::exists("OLD.BAK"));
    EXPECT_TRUE(std::filesystem::exists("KEEP.TXT"));
}

// file_rmdir deletes every file in the directory and then the directory itself and returns 0; when
// a subdirectory remains it returns -1 and the directory stays, and a missing directory also gives
// -1.
TEST_F(FilesTest, FileRmdir)
{
    TempWorkDir::put("SM7XYZ/20240512/DORVEN.LOG", "x");
    TempWorkDir::put("SM7XYZ/20240512/DORVEN.CFG", "x");
    EXPECT_EQ(0, file_rmdir("sm7xyz\\20240512\\"));
    EXPECT_FALSE(std::filesystem::exists("SM7XYZ/20240512"));
    // A directory holding a subdirectory loses its files but stays: -1.
    TempWorkDir::put("SM7XYZ/20240406/DORVEN.LOG", "x");
    std::filesystem::create_directories("SM7XYZ/20240406/SUB");
    EXPECT_EQ(-1, file_rmdir("SM7XYZ\\20240406\\"));
    EXPECT_FALSE(std::filesystem::exists("SM7XYZ/20240406/DORVEN.LOG"));
    EXPECT_TRUE(std::filesystem::exists("SM7XYZ/20240406/SUB"));
    EXPECT_EQ(-1, file_rmdir("NONE\\"));
}

// Writes a marker to stderr so the death test can see that the restore ran before the error
// message.
void screen_restore() { std::fputs("[screen restored]", stderr); }

// The registration happens inside the child process of EXPECT_EXIT, so the restore function does
// not stay registered for other tests.
TEST(ErrorExit, RestoresTheScreenBeforeTheMessage)
{
    EXPECT_EXIT(
        {
            exit_register_restore(screen_restore);
            error_exit("Menu line buffer", "MENU", 7);
        },
        ::testing::ExitedWithCode(99), "^\\[screen restored\\]Error Menu line buffer in MENU at 7\n$");
}

// The message reads "Error <text> in <module> at <number>" with a newline, and the exit code is
// 99.
TEST(ErrorExit, PrintsAndExits99)
{
    EXPECT_EXIT(error_exit("Init band info", "D_BMPSEL", 123), ::testing::ExitedWithCode(99),
                "^Error Init band info in D_BMPSEL at 123\n$");
}

} // namespace

namespace {

// Hidden dot-files in the directory are deleted too, otherwise the directory could not be removed.
TEST_F(FilesTest, FileRmdirTakesHiddenLeftoversToo)
{
    TempWorkDir::put("C/DORVEN.LOG", "x");
    TempWorkDir::put("C/.DORVEN.LOG.a1b2c3", "half");
    EXPECT_EQ(0, file_rmdir("C\\"));
    EXPECT_FALSE(std::filesystem::exists("C"));
}

} // namespace
