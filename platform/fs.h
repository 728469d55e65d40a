// The file layer: every file and directory the program touches goes through
// here. The program names files with DOS path texts ("INTERNAL\DORVEN.SET",
// a contest directory ending in a backslash, "A:D_DIRSET.DAT"); this layer
// turns them into host paths relative to the working directory (the data
// root): backslash becomes slash, each component is matched case-insensitively
// against what exists (an exact match first), new names keep the spelling
// given, and drive A: is $DORVEN_A, else A/ in the working directory.
// Text streams are written with CR LF and read accepting CR LF and LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// DOS attribute bits understood by fs_find. FS_ATTR_DIR lists directories
// only, without it only files are listed; FS_ATTR_HIDDEN adds names that
// begin with '.' (the layer's own temporary files among them).
constexpr unsigned FS_ATTR_HIDDEN = 0x02;
constexpr unsigned FS_ATTR_DIR = 0x10;

// One directory entry found by fs_find.
struct FsEntry {
    std::string name;    // the name as it exists on disk
    bool is_dir = false; // a directory
    long long size = 0;  // bytes
    time_t mtime = 0;    // modification time, calendar seconds
};

// What fs_stat learns of one path.
struct FsStat {
    bool is_dir = false;
    long long size = 0;  // bytes
    time_t mtime = 0;    // modification time, calendar seconds
};

// Host path of a DOS path text; "" and "." give "."; the trailing separator dropped.
std::string fs_host_path(std::string_view dos_path);

// Opens a stream with a C mode text ("rb", "rt", "wt", "at", "r+t", "w+b"...);
// without 'b' the stream is text (LF written as CR LF, CR LF and LF read as LF,
// a Ctrl-Z ends reading only as the file's last byte, one inside the file is
// dropped; ftell/fseek positions are bytes on disk, exact for a stream that
// writes once it is flushed). Directories never open. Null on failure (errno set).
FILE *fs_fopen(const char *dos_path, const char *mode);
// The descriptor under a stream from fs_fopen (text streams included), -1 if unknown.
int fs_fileno(FILE *fp);
// Flushes a stream and forces its data to the disk; true on success.
bool fs_sync(FILE *fp);
// open(2) on the translated path (O_CLOEXEC added); the descriptor or -1.
int fs_open(const char *dos_path, int flags, int perm = 0666);

// Status of a path (directories included); false when it does not exist.
bool fs_stat(const char *dos_path, FsStat *st);
// True when the path exists (file or directory).
bool fs_exists(const char *dos_path);
// True when the path is an existing directory.
bool fs_is_dir(const char *dos_path);
// True when the directory can be listed and its entries reached; false with errno set.
bool fs_dir_readable(const char *dos_path);
// Modification time in calendar seconds; 0 when the path does not exist.
time_t fs_mtime(const char *dos_path);
// Creates one directory; false when it failed (errno EEXIST when it exists).
bool fs_mkdir(const char *dos_path);
// Removes an empty directory; true on success.
bool fs_rmdir(const char *dos_path);
// Removes a file; true on success.
bool fs_remove(const char *dos_path);
// Renames a file or directory, replacing an existing target file; true on success.
bool fs_rename(const char *dos_from, const char *dos_to);

// True when a name matches a DOS pattern ('*' any run, '?' one character,
// "*.*" everything, "NAME.*" also a name without extension), case-insensitively.
bool fs_pattern_match(std::string_view pattern, std::string_view name);
// Entries of the pattern's directory ("CONFIG\*.CNF", "A:*.EDI", "*.*") whose
// names match, by attribute mask (see FS_ATTR_*); "." and ".." never; sorted by name bytes.
std::vector<FsEntry> fs_find(const char *dos_pattern, unsigned attrs);

// A whole-file rewrite in progress: written to a temporary file beside the
// target, which replaces the target only on commit.
struct FsRewrite {
    FILE *fp = nullptr;      // write the new contents here
    int fd = -1;             // the temporary file's descriptor
    std::string temp_path;   // host path of the temporary file
    std::string target_path; // host path of the file being replaced
};
// Starts a rewrite of the file (text: CR LF line ends); false when the temporary file cannot be made.
bool fs_rewrite_open(FsRewrite *rw, const char *dos_path, bool text);
// Flushes, syncs and renames the temporary file over the target; false (and
// the old file untouched, temporary removed) when any step failed.
bool fs_rewrite_commit(FsRewrite *rw);
// Told the host path of every file that a rewrite has just replaced (or
// created) whole, fs_write_file included; null: nobody is told (the default).
using FsCommitFn = void (*)(const std::string &host_path);
void fs_set_commit_observer(FsCommitFn fn);
// Drops a rewrite: the temporary file is removed, the old file stays.
void fs_rewrite_abort(FsRewrite *rw);

// Replaces a whole file atomically with the bytes given (text: LF written as CR LF); true on success.
bool fs_write_file(const char *dos_path, std::string_view data, bool text);
// The same for a file only its owner may read and write (mode 0600), kept
// so when it is replaced: settings that hold a password.
bool fs_write_private(const char *dos_path, std::string_view data, bool text);
// Reads a whole file (text: CR LF and LF both become LF, a Ctrl-Z ends only as the last byte);
// false when it cannot be read, or (text) its read stopped before the file's end.
bool fs_read_file(const char *dos_path, std::string *out, bool text);
// Appends the bytes (text: LF written as CR LF), creating the file when missing;
// true only when all of them reached the kernel (durable: and the disk).
bool fs_append(const char *dos_path, std::string_view data, bool text, bool durable = false);

// LF to CR LF (an existing CR LF stays as it is).
std::string fs_to_crlf(std::string_view text);
// CR LF to LF (a lone CR stays).
std::string fs_from_crlf(std::string_view text);
