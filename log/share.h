// Shared append-only text files (module TKVMEM): several program instances on
// different computers append whole lines to one file on a shared disk and
// each reads every line, its own included. Writers append with one
// open-write-close per line, retrying; readers never lock and read a file only
// once its size was stable between two polls. Used by the common log file and
// by the serial terminal's exchange-file link.
//
// Lines are either plain text, in which every newline inside a line is stored
// as the byte 0x01, or hex-encoded (two lower-case hex digits per byte).
#pragma once

#include <optional>
#include <string>

#include "platform/fs.h"

// State of one shared file.
struct ShareFile {
    long long readPos = 0;                // byte offset of the next unread line
    long long seenSize = 0;               // size of the read file at the previous poll
    std::optional<std::string> readName;  // path of the file read (DOS path text)
    std::optional<std::string> writeName; // path of the file appended to
    char hexMode = 0;                     // lines are hex-encoded
    short moreData = 0;                   // unread data is known to be waiting
    char carry = 0;                       // hex digit left over from the previous line, 0 none
    FsStat readStat{};                    // status of the read file after the last read
};

// Prepares `share`: clears it, stores the hex mode; with `readName`, and when
// `skipExisting` is set and the file exists, starts reading at its end; with
// `writeName`, creates or truncates it to one empty line when `createWrite`
// is set, otherwise creates it that way only when it does not exist.
// Returns 1.
int openFileShare(const char *readName, const char *writeName, int hex, int skipExisting,
                  int createWrite, ShareFile *share);

// Frees both names.
void closeFileShare(ShareFile *share);

// 1 when a new line may be read: data is known to be waiting, or the read file
// holds unread bytes (it grew, or is larger than the position read up to) and
// its size was the same at the previous poll. A file found
// smaller than at the last read (replaced) is read again from its start.
int isReadFileShare(ShareFile *share);

// Reads the next line (at most size-1 characters) into `buffer` without its
// newline. Plain mode: every 0x01 becomes a newline, the result is the text
// length. Hex mode: the text is decoded two digits per byte (an odd digit at
// the end is carried to the next line) and the result is the byte count.
// 0 when nothing was read.
int readFileShare(char *buffer, int size, ShareFile *share);

// Appends `length` bytes of `text` as one line (encoded as above), with up to
// 5 attempts 150 ms apart. 0 written, -1 no text, no file or no access,
// -2 no memory.
int writeFileShare(const char *text, int length, ShareFile *share);

// Waiting between write attempts; tests replace it so that nothing sleeps.
using ShareWaitFn = void (*)(int milliseconds);
void share_set_wait(ShareWaitFn fn);
