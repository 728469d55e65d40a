// Shared append-only files: two stations on one real file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/share.h"
#include "tests/support/temp_dir.h"

namespace {

// Counts calls of the wait hook set in SetUp; the failing-write test expects 4 of them for one
// failed write.
int waits = 0;
void count_wait(int) { ++waits; }

// Polls like the one-second timer does, at most `polls` times, and returns
// every non-empty line read.
std::vector<std::string> poll_lines(ShareFile &s, int polls = 6)
{
    std::vector<std::string> out;
    char buf[200];
    // One outer pass stands for one timer tick. isReadFileShare can return 0 on a tick while the
    // file is still growing, so reading all lines may take several passes.
    for (int p = 0; p < polls; ++p) {
        while (isReadFileShare(&s)) {
            int n = readFileShare(buf, sizeof buf, &s);
            // A read of 0 bytes is the file's leading empty line, so it is dropped.
            if (n > 0)
                out.emplace_back(buf, static_cast<std::size_t>(n));
        }
    }
    return out;
}

// openFileShare takes the backslash form; the tests check the same file through TempWorkDir with a
// slash.
const char *const PATH = "COMMON\\20240504.LOG";

struct ShareTest : ::testing::Test {
    TempWorkDir dir;
    ShareFile a{}, b{};
    void SetUp() override
    {
        // Makes the COMMON directory exist before an open creates the log in it.
        TempWorkDir::put("COMMON/.keep", "");
        // The hook replaces the real wait between write attempts, so tests do not sleep; the count
        // is reset per test.
        share_set_wait(count_wait);
        waits = 0;
    }
    void TearDown() override
    {
        closeFileShare(&a);
        closeFileShare(&b);
        share_set_wait(nullptr);
    }
};

} // namespace

TEST_F(ShareTest, CreatedFileHoldsOneEmptyLine)
{
    // The arguments are the read path, the write path, a hex flag (1 in the hex test), a
    // skip-existing flag (1 in SkipExistingStartsAtTheEnd) and createWrite, which truncates an
    // existing file to one empty line.
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    EXPECT_EQ("\n", TempWorkDir::get("COMMON/20240504.LOG"));
    // An existing file is not touched without createWrite...
    TempWorkDir::put("COMMON/20240504.LOG", "\nold\n");
    openFileShare(PATH, PATH, 0, 0, 0, &b);
    EXPECT_EQ("\nold\n", TempWorkDir::get("COMMON/20240504.LOG"));
    // ...and truncated with it.
    openFileShare(PATH, PATH, 0, 0, 1, &b);
    EXPECT_EQ("\n", TempWorkDir::get("COMMON/20240504.LOG"));
}

TEST_F(ShareTest, TwoStationsSeeEachOthersLines)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    openFileShare(PATH, PATH, 0, 0, 0, &b);
    ASSERT_EQ(0, writeFileShare("QSO from A", 10, &a));
    ASSERT_EQ(0, writeFileShare("QSO from B", 10, &b));
    std::vector<std::string> both = {"QSO from A", "QSO from B"};
    // Each station also reads back its own line, in file order.
    EXPECT_EQ(both, poll_lines(a));
    EXPECT_EQ(both, poll_lines(b));
    ASSERT_EQ(0, writeFileShare("second from B", 13, &b));
    EXPECT_EQ(std::vector<std::string>{"second from B"}, poll_lines(a));
    EXPECT_EQ(std::vector<std::string>{"second from B"}, poll_lines(b));
    // Lines already read are not delivered again.
    EXPECT_TRUE(poll_lines(a).empty());
}

TEST_F(ShareTest, GrowingFileIsReadOnlyOnceStable)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    openFileShare(PATH, nullptr, 0, 0, 0, &b);
    poll_lines(b);
    writeFileShare("one", 3, &a);
    // Returns 0 while the size differs from the one seen on the previous call. Data is read only
    // after two calls in a row see the same size.
    EXPECT_EQ(0, isReadFileShare(&b)); // size changed since the last poll
    writeFileShare("two", 3, &a);
    EXPECT_EQ(0, isReadFileShare(&b)); // still growing
    EXPECT_EQ(1, isReadFileShare(&b)); // stable now
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), poll_lines(b));
}

TEST_F(ShareTest, ReplacedSmallerFileIsReadFromItsStart)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    writeFileShare("first line that is long", 23, &a);
    writeFileShare("second line that is long", 24, &a);
    // Reading both long lines puts a's read position past the length of the shorter replacement
    // below.
    EXPECT_EQ(2u, poll_lines(a).size());
    TempWorkDir::put("COMMON/20240504.LOG", "\nnew\n");
    EXPECT_EQ(std::vector<std::string>{"new"}, poll_lines(a));
}

TEST_F(ShareTest, SkipExistingStartsAtTheEnd)
{
    TempWorkDir::put("COMMON/20240504.LOG", "\nold one\nold two\n");
    openFileShare(PATH, PATH, 0, 1, 0, &a);
    EXPECT_TRUE(poll_lines(a).empty());
    writeFileShare("fresh", 5, &a);
    EXPECT_EQ(std::vector<std::string>{"fresh"}, poll_lines(a));
}

TEST_F(ShareTest, NewlineTravelsAsByte01)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    ASSERT_EQ(0, writeFileShare("a\nb", 3, &a));
    // The 01 byte keeps the text on one line. The leading newline is the empty line that opening
    // wrote into the new file.
    EXPECT_EQ(std::string("\na\x01" "b\n"), TempWorkDir::get("COMMON/20240504.LOG"));
    char buf[50];
    // b is still zero-initialised and not open, so nothing is read.
    poll_lines(b); // b not open: nothing
    openFileShare(PATH, nullptr, 0, 0, 0, &b);
    ASSERT_EQ(0, isReadFileShare(&b));
    ASSERT_EQ(1, isReadFileShare(&b));
    EXPECT_EQ(0, readFileShare(buf, sizeof buf, &b)); // the leading empty line
    ASSERT_EQ(1, isReadFileShare(&b));
    ASSERT_EQ(3, readFileShare(buf, sizeof buf, &b));
    EXPECT_STREQ("a\nb", buf);
}

TEST_F(ShareTest, HexLinesRoundTripAndCarryAnOddDigit)
{
    openFileShare(PATH, PATH, 1, 0, 0, &a);
    const char bytes[] = {'H', 'i', 0x00, static_cast<char>(0xFF)};
    ASSERT_EQ(0, writeFileShare(bytes, 4, &a));
    EXPECT_EQ("\n486900ff\n", TempWorkDir::get("COMMON/20240504.LOG"));
    // An odd digit at the end of a line joins the next line; a pair that is
    // not hex gives no byte.
    TempWorkDir::put("COMMON/20240504.LOG", "\n486900ff\n486\n9zz41\n");
    openFileShare(PATH, nullptr, 1, 0, 0, &b);
    std::vector<std::string> got = poll_lines(b);
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(std::string(bytes, 4), got[0]);
    EXPECT_EQ("H", got[1]);
    EXPECT_EQ("iA", got[2]);
}

TEST_F(ShareTest, LongLineComesInPieces)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    std::string text(30, 'x');
    writeFileShare(text.c_str(), 30, &a);
    // With 11 bytes of room each read returns at most 10, so the 30 x's arrive in several pieces.
    char buf[11];
    std::string joined;
    for (int p = 0; p < 6; ++p)
        while (isReadFileShare(&a))
            if (int n = readFileShare(buf, sizeof buf, &a); n > 0) {
                EXPECT_LE(n, 10);
                joined.append(buf, static_cast<std::size_t>(n));
            }
    EXPECT_EQ(text, joined);
}

TEST_F(ShareTest, WriteFailsAfterFiveAttempts)
{
    // Opened as writer only, into a directory that does not exist, so each attempt fails.
    openFileShare(nullptr, "NOWHERE\\X.LOG", 0, 0, 0, &a);
    EXPECT_EQ(-1, writeFileShare("x", 1, &a));
    EXPECT_EQ(4, waits);
    // Null data fails as well, and so does writing after close.
    EXPECT_EQ(-1, writeFileShare(nullptr, 0, &a));
    closeFileShare(&a);
    EXPECT_EQ(-1, writeFileShare("x", 1, &a));
}

TEST_F(ShareTest, LineAppendedDuringTheLastReadIsNotLeftBehind)
{
    openFileShare(PATH, PATH, 0, 0, 0, &a);
    openFileShare(PATH, PATH, 0, 0, 0, &b);
    ASSERT_EQ(0, writeFileShare("first", 5, &a));
    EXPECT_EQ(std::vector<std::string>{"first"}, poll_lines(b));
    // The other station appends just after b read its last line and before
    // b took the file's status: that status already holds the new line.
    ASSERT_EQ(0, writeFileShare("second", 6, &a));
    // Stores a status that already includes "second" as b's last seen status. The poll must still
    // deliver the line instead of treating the file as unchanged.
    ASSERT_TRUE(fs_stat(PATH, &b.readStat));
    EXPECT_EQ(std::vector<std::string>{"second"}, poll_lines(b));
}
