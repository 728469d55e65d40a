// Shared append-only text files: the common log file and the terminal's
// exchange files. Every access reopens the file, so stations on other
// computers see each other's lines without locks.
#include "log/share.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/clock.h"

namespace {

struct ShareModule {
    ShareWaitFn wait = clock_sleep_ms;
};
ShareModule mod;

constexpr int WRITE_ATTEMPTS = 5;
constexpr int WRITE_RETRY_MS = 150;

// Creates or truncates the file to one empty line.
void createShareFile(const std::string &name)
{
    fs_write_file(name.c_str(), "\n", false);
}

// Creates the file with one empty line only when it does not exist.
void ensureShareFile(const std::string &name)
{
    if (!fs_exists(name.c_str()))
        createShareFile(name);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void share_set_wait(ShareWaitFn fn)
{
    mod.wait = fn ? fn : clock_sleep_ms;
}

int openFileShare(const char *readName, const char *writeName, int hex, int skipExisting,
                  int createWrite, ShareFile *share)
{
    *share = ShareFile{};
    share->hexMode = hex ? 1 : 0;
    if (readName) {
        share->readName = readName;
        FsStat st;
        if (skipExisting && fs_stat(readName, &st) && !st.is_dir)
            share->readPos = st.size;
    }
    if (writeName) {
        share->writeName = writeName;
        if (createWrite)
            createShareFile(*share->writeName);
        else
            ensureShareFile(*share->writeName);
    }
    return 1;
}

void closeFileShare(ShareFile *share)
{
    share->readName.reset();
    share->writeName.reset();
}

int isReadFileShare(ShareFile *share)
{
    if (share->moreData)
        return 1;
    if (!share->readName)
        return 0;
    FsStat st;
    if (!fs_stat(share->readName->c_str(), &st))
        return 0;
    if (st.size != share->seenSize) {
        // Still growing (or just changed): read it once it is stable.
        share->seenSize = st.size;
        return 0;
    }
    if (st.size < share->readStat.size && share->readStat.size != 0) {
        // The file was replaced by a smaller one: read it from its start.
        share->readStat = st;
        share->readPos = 0;
        share->moreData = 1;
        return 0;
    }
    // Unread bytes: the file grew since the last read, or a line was
    // appended between the last read and the status taken after it (that
    // status already counts the line, which would otherwise wait for the
    // next line anyone writes).
    if (st.size > share->readStat.size || st.size > share->readPos)
        return 1;
    return 0;
}

int readFileShare(char *buffer, int size, ShareFile *share)
{
    if (size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!share->readName)
        return 0;
    FILE *fp = fs_fopen(share->readName->c_str(), "rb");
    if (!fp)
        return 0;
    int len = 0;
    long long file_size = 0;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        file_size = std::ftell(fp);
    if (share->readPos < file_size && std::fseek(fp, static_cast<long>(share->readPos), SEEK_SET) == 0) {
        // One line, at most size-1 characters (a longer line is returned in
        // pieces by the following reads).
        int c = 0;
        while (len < size - 1 && (c = std::fgetc(fp)) != EOF) {
            buffer[len++] = static_cast<char>(c);
            if (c == '\n')
                break;
        }
        buffer[len] = '\0';
        share->readPos = std::ftell(fp);
        if (len > 0 && buffer[len - 1] == '\n') {
            buffer[--len] = '\0';
            if (len > 0 && buffer[len - 1] == '\r')
                buffer[--len] = '\0';
        }
        share->moreData = share->readPos < file_size ? 1 : 0;
    }
    std::fclose(fp);
    FsStat st;
    if (fs_stat(share->readName->c_str(), &st))
        share->readStat = st;
    if (len == 0)
        return 0;

    if (share->hexMode) {
        int out = 0;
        int i = 0;
        char first = share->carry;
        share->carry = 0;
        for (; i < len; ++i) {
            if (!first) {
                first = buffer[i];
                continue;
            }
            int hi = hex_value(first), lo = hex_value(buffer[i]);
            if (hi >= 0 && lo >= 0)
                buffer[out++] = static_cast<char>(hi * 16 + lo);
            first = 0;
        }
        share->carry = first;
        buffer[out] = '\0';
        return out;
    }
    for (int i = 0; i < len; ++i)
        if (buffer[i] == 0x01)
            buffer[i] = '\n';
    return len;
}

int writeFileShare(const char *text, int length, ShareFile *share)
{
    if (!text)
        return -1;
    if (!share->writeName)
        return -1;
    std::string encoded;
    try {
        if (share->hexMode) {
            static const char digits[] = "0123456789abcdef";
            encoded.reserve(static_cast<std::size_t>(length) * 2 + 1);
            for (int i = 0; i < length; ++i) {
                auto b = static_cast<unsigned char>(text[i]);
                encoded.push_back(digits[b >> 4]);
                encoded.push_back(digits[b & 0x0f]);
            }
        } else {
            encoded.assign(text, static_cast<std::size_t>(length));
            for (auto &c : encoded)
                if (c == '\n')
                    c = 0x01;
        }
        encoded.push_back('\n');
    } catch (const std::bad_alloc &) {
        return -2;
    }
    for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
        if (attempt > 0)
            mod.wait(WRITE_RETRY_MS);
        if (fs_append(share->writeName->c_str(), encoded, false))
            return 0;
    }
    return -1;
}
