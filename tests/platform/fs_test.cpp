// The file layer against real temporary directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test works in its own directory held by dir, and the relative paths in the tests point into
// it. DORVEN_A is cleared on both sides of each test, so drive A falls back to the work directory.
class FsTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("DORVEN_A"); }
    void TearDown() override { unsetenv("DORVEN_A"); }
    TempWorkDir dir;
};

// Each existing path component is matched without regard to case and replaced by its spelling on
// disk. Components that don't exist keep the spelling given, a trailing backslash is dropped, an
// empty path gives ".", and any drive but A is removed.
TEST_F(FsTest, HostPathMatchesComponentsIgnoringCase)
{
    TempWorkDir::put("internal/Dorven.Set", "x");
    TempWorkDir::put("Config/ABC.CNF", "x");
    std::filesystem::create_directories("2024/0512");
    struct Case {
        const char *dos;
        const char *host;
    } cases[] = {
        {"INTERNAL\\DORVEN.SET", "internal/Dorven.Set"},
        {"internal\\dorven.set", "internal/Dorven.Set"},
        {"CONFIG\\abc.cnf", "Config/ABC.CNF"},
        {"CONFIG\\", "Config"},
        {"CONFIG\\NEW.CNF", "Config/NEW.CNF"},           // new names keep their spelling
        {"NEWDIR\\Sub\\File.TXT", "NEWDIR/Sub/File.TXT"}, // nothing exists below a new directory
        {"2024\\0512\\", "2024/0512"},
        {"2024/0512\\DORVEN.LOG", "2024/0512/DORVEN.LOG"},
        {"", "."},
        {".\\INTERNAL", "./internal"},
        {"C:INTERNAL\\DORVEN.SET", "internal/Dorven.Set"}, // other drives are the data root
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.host, fs_host_path(c.dos)) << c.dos;
}

// With no exact match, byte order decides. 'O' (0x4F) sorts before 'o' (0x6F), so LOG.TXT comes
// before Log.Txt, and Log.Txt before log.txt.
TEST_F(FsTest, ExactSpellingWinsOverOtherCase)
{
    TempWorkDir::put("log.txt", "lower");
    TempWorkDir::put("LOG.TXT", "upper");
    TempWorkDir::put("Log.Txt", "mixed");
    EXPECT_EQ("LOG.TXT", fs_host_path("LOG.TXT"));
    EXPECT_EQ("Log.Txt", fs_host_path("Log.Txt"));
    // No exact match: the first in byte order.
    EXPECT_EQ("LOG.TXT", fs_host_path("lOg.tXt"));
}

// With DORVEN_A unset, A: maps to a directory "A" even before it exists. Once "a" exists it is
// matched without regard to case. With DORVEN_A set, names are resolved inside that directory, and
// "A:" alone gives the directory itself.
TEST_F(FsTest, DriveAIsEnvironmentDirectoryElseAInWorkDir)
{
    EXPECT_EQ("A/D_DIRSET.DAT", fs_host_path("A:D_DIRSET.DAT"));
    std::filesystem::create_directories("a");
    EXPECT_EQ("a/D_DIRSET.DAT", fs_host_path("a:\\D_DIRSET.DAT"));
    std::string floppy = (dir.path() / "floppy").string();
    std::filesystem::create_directories(floppy);
    TempWorkDir::put("floppy/d_dirset.dat", "x");
    setenv("DORVEN_A", floppy.c_str(), 1);
    EXPECT_EQ(floppy + "/d_dirset.dat", fs_host_path("A:D_DIRSET.DAT"));
    EXPECT_EQ(floppy, fs_host_path("A:"));
}

// In text mode a lone LF is written as CR LF, but an existing CR LF is not doubled. Reading turns
// CR LF into LF, keeps a lone CR inside the line and drops the closing Ctrl-Z. fs_read_file
// converts only when its third argument is true.
TEST_F(FsTest, TextStreamsWriteCrLfAndReadBothLineEnds)
{
    FILE *fp = fs_fopen("OUT.TXT", "wt");
    ASSERT_NE(nullptr, fp);
    std::fputs("one\ntwo\r\n\nthree", fp);
    std::fclose(fp);
    EXPECT_EQ("one\r\ntwo\r\n\r\nthree", TempWorkDir::get("OUT.TXT"));

    TempWorkDir::put("mixed.txt", "a\r\nb\nc\rd\r\n\x1A");
    fp = fs_fopen("MIXED.TXT", "r");
    ASSERT_NE(nullptr, fp);
    char line[32];
    std::string got;
    while (std::fgets(line, sizeof line, fp))
        got += std::string("[") + line + "]";
    std::fclose(fp);
    EXPECT_EQ("[a\n][b\n][c\rd\n]", got);

    std::string all;
    ASSERT_TRUE(fs_read_file("mixed.txt", &all, true));
    EXPECT_EQ("a\nb\nc\rd\n", all);
    ASSERT_TRUE(fs_read_file("mixed.txt", &all, false));
    EXPECT_EQ("a\r\nb\nc\rd\r\n\x1A", all);
}

TEST_F(FsTest, CtrlZEndsTheTextOnlyAsTheLastByte)
{
    // Files joined byte for byte carry each part's closing Ctrl-Z inside them;
    // the text goes on behind it (the byte itself dropped).
    struct Case {
        std::string bytes, text;
    } const cases[] = {
        {"one\r\n\x1A\r\ntwo\r\n", "one\n\ntwo\n"},
        {"one\r\n\x1Atwo\r\n\x1A", "one\ntwo\n"},
        {"one\x1A\x1A\r\ntwo", "one\ntwo"},
        {"one\r\n\x1A\x1A", "one\n"},
        {"\x1A", ""},
        {std::string(4095, 'x') + "\x1A" + "tail", std::string(4095, 'x') + "tail"}, // at a block's edge
        {std::string(4095, 'x') + "\x1A", std::string(4095, 'x')},
    };
    // Each case is read both whole by fs_read_file and line by line through the stream, and the
    // two must give the same text.
    for (const Case &c : cases) {
        TempWorkDir::put("JOINED.TXT", c.bytes);
        std::string all;
        ASSERT_TRUE(fs_read_file("JOINED.TXT", &all, true));
        EXPECT_EQ(c.text, all) << c.text.substr(0, 20);
        FILE *fp = fs_fopen("JOINED.TXT", "rt");
        ASSERT_NE(nullptr, fp);
        std::string got;
        char line[64];
        while (std::fgets(line, sizeof line, fp))
            got += line;
        std::fclose(fp);
        EXPECT_EQ(c.text, got) << c.text.substr(0, 20);
    }
}

TEST_F(FsTest, CrLfSplitAcrossReadBlocks)
{
    // A CR at the end of one raw block and its LF at the start of the next.
    std::string body;
    // Lines alternate between 4 and 3 bytes, so the CRs fall at shifting offsets. Over about 9 KB,
    // some CR lands on the last byte of a read block. The body has no lone CR, so no CR may be
    // left after reading.
    for (int i = 0; i < 3000; ++i)
        body += (i % 7 == 0) ? "xy\r\n" : "z\r\n";
    TempWorkDir::put("big.txt", body);
    std::string got;
    ASSERT_TRUE(fs_read_file("BIG.TXT", &got, true));
    EXPECT_EQ(fs_from_crlf(body), got);
    EXPECT_EQ(std::string::npos, got.find('\r'));
}

// The second open names the file in lower case, yet it reaches the same LOG.TXT and appends to it.
// Binary mode writes the LF unchanged.
TEST_F(FsTest, AppendModeAndBinaryMode)
{
    FILE *fp = fs_fopen("LOG.TXT", "at");
    ASSERT_NE(nullptr, fp);
    std::fputs("1\n", fp);
    std::fclose(fp);
    fp = fs_fopen("log.txt", "at");
    ASSERT_NE(nullptr, fp);
    std::fputs("2\n", fp);
    EXPECT_TRUE(fs_sync(fp));
    EXPECT_GE(fs_fileno(fp), 0);
    std::fclose(fp);
    EXPECT_EQ("1\r\n2\r\n", TempWorkDir::get("LOG.TXT"));

    fp = fs_fopen("BIN.DAT", "wb");
    ASSERT_NE(nullptr, fp);
    std::fputs("a\nb", fp);
    std::fclose(fp);
    EXPECT_EQ("a\nb", TempWorkDir::get("BIN.DAT"));
}

// Opening does not create missing directories, rejects an unknown mode and refuses to open a
// directory. A missing file sets errno to ENOENT.
TEST_F(FsTest, OpenFailures)
{
    errno = 0;
    EXPECT_EQ(nullptr, fs_fopen("MISSING.TXT", "rt"));
    EXPECT_EQ(ENOENT, errno);
    std::filesystem::create_directories("INFO");
    EXPECT_EQ(nullptr, fs_fopen("info", "rb")); // a directory is not a file
    EXPECT_EQ(nullptr, fs_fopen("X.TXT", "q"));
    EXPECT_EQ(nullptr, fs_fopen("NODIR\\X.TXT", "wt"));
}

// Case-different names resolve to the existing directory, so the second mkdir fails with EEXIST.
// The text append turns "q1\n" into the 4 bytes "q1\r\n". A missing file has mtime 0, and rmdir
// fails while the directory still holds a file.
TEST_F(FsTest, StatMkdirRenameRemove)
{
    EXPECT_TRUE(fs_mkdir("Contest\\"));
    EXPECT_FALSE(fs_mkdir("CONTEST"));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_TRUE(fs_is_dir("contest"));
    EXPECT_TRUE(fs_append("CONTEST\\DORVEN.LOG", "q1\n", true));
    FsStat st;
    ASSERT_TRUE(fs_stat("contest\\dorven.log", &st));
    EXPECT_FALSE(st.is_dir);
    EXPECT_EQ(4, st.size);
    EXPECT_NE(0, fs_mtime("CONTEST\\DORVEN.LOG"));
    EXPECT_EQ(0, fs_mtime("CONTEST\\NONE.LOG"));
    EXPECT_TRUE(fs_rename("contest\\dorven.log", "CONTEST\\DORVEN.BAK"));
    EXPECT_TRUE(fs_exists("Contest/dorven.bak"));
    EXPECT_FALSE(fs_exists("CONTEST\\DORVEN.LOG"));
    EXPECT_FALSE(fs_rmdir("CONTEST"));
    EXPECT_TRUE(fs_remove("CONTEST\\DORVEN.BAK"));
    EXPECT_FALSE(fs_remove("CONTEST\\DORVEN.BAK"));
    EXPECT_TRUE(fs_rmdir("contest\\"));
    EXPECT_FALSE(fs_exists("Contest"));
}

// Matching ignores case. As in DOS, "*.*" and "NAME.*" also match names with no dot, and each '?'
// must match exactly one character.
TEST(FsPattern, DosPatterns)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    } cases[] = {
        {"*.CNF", "TEST.CNF", true},
        {"*.CNF", "test.cnf", true},
        {"*.CNF", "TEST.CNFX", false},
        {"*.CNF", "CNF", false},
        {"LOG_*.TXT", "LOG_2024.TXT", true},
        {"LOG_*.TXT", "log_.txt", true},
        {"LOG_*.TXT", "LOGX2024.TXT", false},
        {"2024*.LOG", "20240512.LOG", true},
        {"2024*.LOG", "2023.LOG", false},
        {"*.*", "NOEXT", true},
        {"*.*", "A.B.C", true},
        {"*", "ANY.THING", true},
        {"CTY_??.DAT", "CTY_SM.DAT", true},
        {"CTY_??.DAT", "CTY_S.DAT", false},
        {"DORVEN.*", "DORVEN", true},
        {"DORVEN.*", "DORVEN.SET", true},
        {"DORVEN.*", "DORVENX", false},
        {"D_*.TXT", "D_LOGG.TXT", true},
        {"*A*B", "xxAyyB", true},
        {"*A*B", "xxAyyBz", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.match, fs_pattern_match(c.pattern, c.name)) << c.pattern << " " << c.name;
}

// With no attributes only visible regular files are listed. FS_ATTR_DIR lists only directories,
// and FS_ATTR_HIDDEN adds dot-named entries. Results come in byte order with their spelling on
// disk, so ".hidden.cnf" sorts before "A.CNF". A missing directory gives an empty list.
TEST_F(FsTest, FindByPatternAndAttributes)
{
    TempWorkDir::put("config/b.cnf", "");
    TempWorkDir::put("config/A.CNF", "12345");
    TempWorkDir::put("config/C.STN", "");
    TempWorkDir::put("config/.hidden.cnf", "");
    std::filesystem::create_directories("config/SUB.CNF");
    std::filesystem::create_directories("20240512");
    std::filesystem::create_directories("20231001");
    TempWorkDir::put("20240101.LOG", "");

    auto names = [](const std::vector<FsEntry> &v) {
        std::string s;
        for (auto &e : v)
            s += e.name + (e.is_dir ? "/ " : " ");
        return s;
    };
    EXPECT_EQ("A.CNF b.cnf ", names(fs_find("CONFIG\\*.CNF", 0)));
    EXPECT_EQ("SUB.CNF/ ", names(fs_find("CONFIG\\*.CNF", FS_ATTR_DIR)));
    EXPECT_EQ(".hidden.cnf A.CNF b.cnf ", names(fs_find("Config\\*.cnf", FS_ATTR_HIDDEN)));
    EXPECT_EQ("A.CNF C.STN b.cnf ", names(fs_find("CONFIG\\*.*", 0)));
    EXPECT_EQ("20231001/ 20240512/ ", names(fs_find("20*", FS_ATTR_DIR)));
    EXPECT_EQ("20240101.LOG ", names(fs_find("2024*.*", 0)));
    EXPECT_EQ("", names(fs_find("NOWHERE\\*.*", 0)));
    auto a = fs_find("CONFIG\\A.CNF", 0);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ(5, a[0].size);
}

TEST_F(FsTest, FindOnDriveA)
{
    TempWorkDir::put("A/X.EDI", "");
    TempWorkDir::put("A/y.edi", "");
    TempWorkDir::put("A/z.txt", "");
    EXPECT_EQ(2u, fs_find("A:*.EDI", 0).size());
    EXPECT_EQ(2u, fs_find("A:\\*.edi", 0).size());
}

// The rewrite keeps the old file's permission bits and converts LF to CR LF in text mode. Counting
// with FS_ATTR_HIDDEN shows that no dot-named temporary file is left behind. Binary mode keeps the
// NUL and the LF.
TEST_F(FsTest, RewriteReplacesWholeFile)
{
    TempWorkDir::put("INTERNAL/DORVEN.SET", "old contents");
    chmod("INTERNAL/DORVEN.SET", 0640);
    ASSERT_TRUE(fs_write_file("internal\\dorven.set", "new\n", true));
    EXPECT_EQ("new\r\n", TempWorkDir::get("INTERNAL/DORVEN.SET"));
    struct stat st;
    ASSERT_EQ(0, stat("INTERNAL/DORVEN.SET", &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
    // No temporary file is left behind.
    EXPECT_EQ(1u, fs_find("INTERNAL\\*.*", FS_ATTR_HIDDEN).size());
    ASSERT_TRUE(fs_write_file("INTERNAL\\NEW.BIN", std::string("a\nb\0c", 5), false));
    EXPECT_EQ(std::string("a\nb\0c", 5), TempWorkDir::get("INTERNAL/NEW.BIN"));
}

// The rewrite writes into a dot-named temporary file, so the target file keeps its old contents
// until commit. A listing without FS_ATTR_HIDDEN does not see the temporary file, and abort
// deletes it.
TEST_F(FsTest, RewriteInterruptedBeforeRenameLeavesOldFile)
{
    TempWorkDir::put("DORVEN.LOG", "QSO 1\r\nQSO 2\r\n");
    FsRewrite rw;
    ASSERT_TRUE(fs_rewrite_open(&rw, "dorven.log", true));
    std::fputs("QSO 1\nQSO 2\nQSO 3 half", rw.fp);
    std::fflush(rw.fp);
    // The program dies here: the temporary file is written, not renamed.
    EXPECT_EQ("QSO 1\r\nQSO 2\r\n", TempWorkDir::get("DORVEN.LOG"));
    EXPECT_EQ("QSO 1\r\nQSO 2\r\nQSO 3 half", TempWorkDir::get(rw.temp_path));
    // Listings of the operator's files do not see the temporary file.
    EXPECT_EQ(1u, fs_find("*.*", 0).size());
    fs_rewrite_abort(&rw);
    EXPECT_EQ("QSO 1\r\nQSO 2\r\n", TempWorkDir::get("DORVEN.LOG"));
    EXPECT_EQ(1u, fs_find("*.*", FS_ATTR_HIDDEN).size());
}

// A commit after a failed open returns false.
TEST_F(FsTest, RewriteFailsWhereNoDirectory)
{
    FsRewrite rw;
    EXPECT_FALSE(fs_rewrite_open(&rw, "NODIR\\X.SET", false));
    EXPECT_FALSE(fs_write_file("NODIR\\X.SET", "x", false));
    EXPECT_FALSE(fs_rewrite_commit(&rw));
}

// Text appends convert LF to CR LF and binary ones don't. A missing directory is not created.
TEST_F(FsTest, AppendCreatesAndAdds)
{
    EXPECT_TRUE(fs_append("DORVEN.LOG", "a\n", true, true));
    EXPECT_TRUE(fs_append("dorven.log", "b\n", true));
    EXPECT_TRUE(fs_append("DORVEN.LOG", "c\n", false));
    EXPECT_EQ("a\r\nb\r\nc\n", TempWorkDir::get("DORVEN.LOG"));
    EXPECT_FALSE(fs_append("NODIR\\DORVEN.LOG", "a\n", true));
}

// fs_to_crlf leaves an existing CR LF alone, and fs_from_crlf converts only a CR that is followed
// by an LF, so a trailing lone CR stays.
TEST(FsText, CrLfConversions)
{
    EXPECT_EQ("a\r\nb\r\n", fs_to_crlf("a\nb\r\n"));
    EXPECT_EQ("\r\n\r\n", fs_to_crlf("\n\n"));
    EXPECT_EQ("a\nb\n\r", fs_from_crlf("a\r\nb\n\r"));
}

} // namespace

namespace {

// A reader that remembers where it stopped (the shared-file poll does this)
// must get file positions in bytes on disk from ftell, CR LF counted as two.
TEST_F(FsTest, TextPositionsAreBytesOnDisk)
{
    // Disk offsets: "ab\r\n" ends at 4, "cd\r\n" at 8, the empty "\r\n" at 10, "efg\n" at 14 and
    // "h\rx\r\n" at 19. Each offset is one byte past the returned text for every CR LF.
    const std::string body = "ab\r\ncd\r\n\r\nefg\nh\rx\r\n";
    TempWorkDir::put("share.txt", body);
    FILE *fp = fs_fopen("SHARE.TXT", "rt");
    ASSERT_NE(nullptr, fp);
    struct Step {
        const char *line;
        long pos_after;
    } steps[] = {{"ab\n", 4}, {"cd\n", 8}, {"\n", 10}, {"efg\n", 14}, {"h\rx\n", 19}};
    char buf[16];
    for (const Step &s : steps) {
        ASSERT_NE(nullptr, std::fgets(buf, sizeof buf, fp));
        EXPECT_STREQ(s.line, buf);
        EXPECT_EQ(s.pos_after, std::ftell(fp)) << s.line;
    }
    EXPECT_EQ(nullptr, std::fgets(buf, sizeof buf, fp));
    // Seek to a remembered position and go on from there, again and again.
    for (const Step &s : steps) {
        ASSERT_EQ(0, std::fseek(fp, 4, SEEK_SET));
        ASSERT_NE(nullptr, std::fgets(buf, sizeof buf, fp));
        EXPECT_STREQ("cd\n", buf);
        EXPECT_EQ(8, std::ftell(fp)) << s.line;
        ASSERT_EQ(0, std::fseek(fp, s.pos_after, SEEK_SET));
        EXPECT_EQ(s.pos_after, std::ftell(fp));
    }
    // Pieces of a long line: positions stay exact inside the line too.
    ASSERT_EQ(0, std::fseek(fp, 10, SEEK_SET));
    // A buffer of 3 reads two characters, so ftell moves from 10 to 12 inside the line.
    ASSERT_NE(nullptr, std::fgets(buf, 3, fp));
    EXPECT_STREQ("ef", buf);
    EXPECT_EQ(12, std::ftell(fp));
    EXPECT_EQ('g', std::fgetc(fp));
    EXPECT_EQ(13, std::ftell(fp));
    ASSERT_EQ(0, std::fseek(fp, 0, SEEK_END));
    EXPECT_EQ(static_cast<long>(body.size()), std::ftell(fp));
    std::fclose(fp);
}

// After a flush, ftell counts the written CR LFs: "ab\ncd\n" is 8 bytes on disk. In r+t mode,
// "XY\n" written at offset 4 becomes the 4 bytes "XY\r\n" and replaces "cd\r\n" exactly.
TEST_F(FsTest, TextWritePositionsAfterFlush)
{
    FILE *fp = fs_fopen("OUT.TXT", "wt");
    ASSERT_NE(nullptr, fp);
    std::fputs("ab\ncd\n", fp);
    std::fflush(fp);
    EXPECT_EQ(8, std::ftell(fp));
    std::fputs("e\n", fp);
    std::fclose(fp);
    fp = fs_fopen("OUT.TXT", "r+t");
    ASSERT_NE(nullptr, fp);
    char buf[8];
    ASSERT_NE(nullptr, std::fgets(buf, sizeof buf, fp));
    EXPECT_EQ(4, std::ftell(fp));
    ASSERT_EQ(0, std::fseek(fp, 4, SEEK_SET));
    std::fputs("XY\n", fp);
    std::fclose(fp);
    EXPECT_EQ("ab\r\nXY\r\ne\r\n", TempWorkDir::get("OUT.TXT"));
}

} // namespace

namespace {

using FsDeathTest = FsTest;

// The program dies in the middle of a rewrite: the old file is whole, the
// half-written new one sits in a hidden temporary file beside it.
TEST_F(FsDeathTest, CrashDuringRewriteKeepsOldFile)
{
    // The child ends with _exit, so exit handlers don't run and no cleanup removes the temporary
    // file. The parent then finds two entries. The temporary file's '.' (0x2E) sorts before the
    // uppercase name, so it comes first.
    TempWorkDir::put("INTERNAL/DORVEN.SET", "old settings");
    EXPECT_EXIT(
        {
            FsRewrite rw;
            if (!fs_rewrite_open(&rw, "INTERNAL\\DORVEN.SET", false))
                _exit(1);
            std::fputs("new sett", rw.fp);
            std::fflush(rw.fp);
            _exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ("old settings", TempWorkDir::get("INTERNAL/DORVEN.SET"));
    auto hidden = fs_find("INTERNAL\\*.*", FS_ATTR_HIDDEN);
    ASSERT_EQ(2u, hidden.size());
    EXPECT_EQ('.', hidden[0].name[0]);
    EXPECT_EQ("new sett", TempWorkDir::get("INTERNAL/" + hidden[0].name));
    // The next rewrite is not disturbed by the leftover.
    EXPECT_TRUE(fs_write_file("INTERNAL\\DORVEN.SET", "newer", false));
    EXPECT_EQ("newer", TempWorkDir::get("INTERNAL/DORVEN.SET"));
}

// The commit fails, but the directory stays untouched and the temporary file is removed. With
// FS_ATTR_HIDDEN | FS_ATTR_DIR only TARGET is left, and with FS_ATTR_HIDDEN alone no file is left.
TEST_F(FsTest, RewriteThatCannotRenameKeepsOldAndCleansUp)
{
    std::filesystem::create_directories("TARGET/INSIDE");
    FsRewrite rw;
    ASSERT_TRUE(fs_rewrite_open(&rw, "TARGET", false));
    std::fputs("x", rw.fp);
    EXPECT_FALSE(fs_rewrite_commit(&rw)); // a directory with contents cannot be replaced
    EXPECT_TRUE(std::filesystem::is_directory("TARGET/INSIDE"));
    EXPECT_EQ(1u, fs_find("*.*", FS_ATTR_HIDDEN | FS_ATTR_DIR).size());
    EXPECT_EQ(0u, fs_find("*.*", FS_ATTR_HIDDEN).size());
}

} // namespace

namespace {

// Random texts of CR, LF, CR LF and letters, read in random pieces: the text
// read is the file with CR LF turned into LF, and ftell after every piece is
// the byte on disk just behind it; seeking back to any of those places reads
// on exactly as before.
TEST_F(FsTest, TextReadingMatchesDiskPositionsOnRandomFiles)
{
    // A fixed linear congruential sequence makes every run produce the same files, so a failure
    // repeats. The first 20 rounds use files of 1 to 60 bytes and later rounds use up to 9000
    // bytes, so reads cross block edges.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 40; ++round) {
        std::string raw;
        size_t len = 1 + next(round < 20 ? 60 : 9000);
        static const char alphabet[] = {'\r', '\n', 'a', 'b', ' '};
        while (raw.size() < len) {
            if (next(4) == 0)
                raw += "\r\n";
            else
                raw += alphabet[next(5)];
        }
        // Where each read character ends on disk.
        std::string text;
        std::vector<long> end_of;
        // The CR of a CR LF pair is skipped, so the LF's end offset covers both bytes. A lone CR,
        // including one as the last byte, stays in the expected text.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                continue;
            text += raw[i];
            end_of.push_back(static_cast<long>(i + 1));
        }
        TempWorkDir::put("R.TXT", raw);
        FILE *fp = fs_fopen("R.TXT", "rt");
        ASSERT_NE(nullptr, fp);
        std::string got;
        std::vector<std::pair<long, size_t>> marks; // (ftell, characters read so far)
        char buf[64];
        for (;;) {
            // Buffer sizes from 2 to 21 read 1 to 20 characters at a time and often split lines,
            // so ftell is checked inside lines as well.
            int size = 2 + static_cast<int>(next(20));
            if (!std::fgets(buf, size, fp))
                break;
            got += buf;
            long pos = std::ftell(fp);
            ASSERT_EQ(end_of[got.size() - 1], pos) << "round " << round;
            marks.emplace_back(pos, got.size());
        }
        ASSERT_EQ(text, got) << "round " << round;
        // Up to five remembered positions are picked at random. Reading on from each must give the
        // expected text from that character count to the end.
        for (int k = 0; k < 5 && !marks.empty(); ++k) {
            auto [pos, count] = marks[next(static_cast<unsigned>(marks.size()))];
            ASSERT_EQ(0, std::fseek(fp, pos, SEEK_SET));
            std::string rest;
            int c;
            while ((c = std::fgetc(fp)) != EOF)
                rest += static_cast<char>(c);
            EXPECT_EQ(text.substr(count), rest) << "round " << round << " from " << pos;
        }
        std::fclose(fp);
    }
}

} // namespace

namespace {
std::vector<std::string> committed;
void note_commit(const std::string &host_path) { committed.push_back(host_path); }
} // namespace

// The observer is given the resolved host path, so "internal\b.txt" is reported as
// "INTERNAL/B.TXT". Aborts, appends and failed writes are not reported, and after the observer is
// cleared nothing more is recorded.
TEST_F(FsTest, CommitObserverHearsOfEveryWholeFileWrittenOnly)
{
    committed.clear();
    fs_set_commit_observer(note_commit);
    TempWorkDir::put("INTERNAL/B.TXT", "old");
    ASSERT_TRUE(fs_write_file("INTERNAL\\A.TXT", "a\n", true));
    ASSERT_TRUE(fs_write_file("internal\\b.txt", "b\n", true));
    FsRewrite rw;
    ASSERT_TRUE(fs_rewrite_open(&rw, "INTERNAL\\C.TXT", true));
    fs_rewrite_abort(&rw);                                     // dropped: nothing replaced
    ASSERT_TRUE(fs_append("INTERNAL\\D.TXT", "d\n", true));    // appended: not a whole file
    EXPECT_FALSE(fs_write_file("NODIR\\E.TXT", "e\n", true));  // failed: nothing replaced
    fs_set_commit_observer(nullptr);
    ASSERT_TRUE(fs_write_file("INTERNAL\\F.TXT", "f\n", true));
    EXPECT_EQ((std::vector<std::string>{"INTERNAL/A.TXT", "INTERNAL/B.TXT"}), committed);
}
