// File and text helpers. Every path goes through the file layer, which maps
// the DOS path texts onto the disk.
#include "util/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/exit.h"
#include "platform/fs.h"

namespace {

// The line reader's and the text writer's open files, kept from call to call.
struct FilesState {
    // Each field is null while no file is open. Opening a new file closes the previous one first.
    FILE *reader = nullptr;
    FILE *writer = nullptr;
};
FilesState files;

// The parts are joined with no separator, so dir must end in a backslash. For example "DATA\\" +
// "A" + ".TXT" gives "DATA\\A.TXT".
std::string path_of(const char *name, const char *dir, const char *ext)
{
    std::string p;
    if (dir)
        p += dir;
    if (name)
        p += name;
    if (ext)
        p += ext;
    return p;
}

// The directory part of a path or pattern: up to its last backslash (or
// slash), else a drive "A:", else nothing.
std::string dir_part(const std::string &path)
{
    // Examples: "INFO\\*.BAK" gives "INFO\\", "A:*.*" gives "A:", and "*.BAK" gives "".
    size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos)
        return path.substr(0, cut + 1);
    if (path.size() >= 2 && path[1] == ':')
        return path.substr(0, 2);
    return "";
}

// A character that would end the text when its top bit is cleared (0x80)
// becomes '?', so a converted text never loses its tail.
char top_bit_cleared(unsigned char c)
{
    // For example 0xC1 becomes 'A', while 0x80 would give 0 and becomes '?' instead.
    char low = static_cast<char>(c & 0x7F);
    return low ? low : '?';
}

void close_reader()
{
    if (files.reader)
        std::fclose(files.reader);
    // Nulled after closing, so a repeated close or a later read finds no file rather than a closed
    // stream.
    files.reader = nullptr;
}

void close_writer()
{
    if (files.writer)
        std::fclose(files.writer);
    files.writer = nullptr;
}

} // namespace

char *set_filename(char *buf, const char *name, const char *dir, const char *ext)
{
    if (!buf) {
        // The 3 extra bytes cover at least the terminating zero.
        size_t len = 3;
        if (dir)
            len += std::strlen(dir);
        if (name)
            len += std::strlen(name);
        if (ext)
            len += std::strlen(ext);
        buf = static_cast<char *>(std::malloc(len));
        if (!buf)
            return nullptr;
    }
    // Copied part by part so that a part may lie inside buf's own old text.
    std::string p = path_of(name, dir, ext);
    // The terminator is copied too. A caller's buf must hold all three parts plus one byte.
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return buf;
}

int openfile(FILE **fp, const char *mode, const char *name, const char *dir, const char *ext)
{
    FILE *f = fs_fopen(path_of(name, dir, ext).c_str(), mode);
    // With a null fp this only tests whether the file opens; the stream is closed again.
    if (fp)
        *fp = f;
    else if (f)
        std::fclose(f);
    return f ? 1 : 0;
}

int file_exist(const char *name, const char *dir, const char *ext)
{
    FILE *f = fs_fopen(path_of(name, dir, ext).c_str(), "rb");
    if (!f)
        return 0;
    std::fclose(f);
    return 1;
}

time_t time_on_file(const char *name, const char *dir, const char *ext)
{
    std::string p = path_of(name, dir, ext);
    FILE *f = fs_fopen(p.c_str(), "rb");
    // A file that cannot be opened returns 0 without asking for its time.
    if (!f)
        return 0;
    std::fclose(f);
    return fs_mtime(p.c_str());
}

int file_read(const char *name, char *buf, int size)
{
    if (name) {
        close_reader();
        files.reader = fs_fopen(name, "rt");
    }
    if (!files.reader)
        return 0;
    // A size below 2 is treated like the end of the file. The buffer is emptied and the reader
    // closed. A line longer than size - 1 comes back in pieces over several calls.
    if (!buf || size < 2 || !std::fgets(buf, size, files.reader)) {
        if (buf && size > 0)
            buf[0] = '\0';
        close_reader();
        return 0;
    }
    return 1;
}

int file_write(const char *name, const char *text, int create)
{
    if (!text) {
        close_writer();
        return 0;
    }
    if (name) {
        close_writer();
        // Only create 1 empties the file; every other value appends.
        files.writer = fs_fopen(name, create == 1 ? "wt" : "at");
    }
    if (!files.writer)
        return 0;
    // Flushed at once: what was written survives a crash of the program.
    if (std::fputs(text, files.writer) < 0 || std::fflush(files.writer) != 0)
        return 0;
    return 1;
}

int fileCopy(const char *src, const char *dst, const char *srcdir, const char *dstdir)
{
    FILE *in = fs_fopen(path_of(src, srcdir, nullptr).c_str(), "rb");
    if (!in)
        return -1;
    FsRewrite out;
    // Output goes through a rewrite. The target changes only at commit, and an abort on any
    // failure leaves it as it was.
    if (!fs_rewrite_open(&out, path_of(dst, dstdir, nullptr).c_str(), false)) {
        std::fclose(in);
        return -2;
    }
    char *block = static_cast<char *>(std::malloc(FILE_COPY_BLOCK));
    if (!block) {
        fs_rewrite_abort(&out);
        std::fclose(in);
        return -3;
    }
    bool ok = true;
    size_t n;
    // Blocks are copied until fread returns 0. The ferror test below tells a read error from the
    // end of the file.
    while ((n = std::fread(block, 1, FILE_COPY_BLOCK, in)) > 0) {
        if (std::fwrite(block, 1, n, out.fp) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in))
        ok = false;
    std::free(block);
    std::fclose(in);
    if (!ok) {
        fs_rewrite_abort(&out);
        return -2;
    }
    return fs_rewrite_commit(&out) ? 0 : -2;
}

int file_lst(char ***table, const char *pattern, int attrs, int order, int whole)
{
    if (!table)
        return 0;
    if (!pattern) {
        if (*table) {
            for (int i = 0; (*table)[i]; ++i)
                std::free((*table)[i]);
            std::free(*table);
        }
        *table = nullptr;
        return 0;
    }
    if (!*table) {
        *table = static_cast<char **>(std::calloc(FILE_LST_MAX + 1, sizeof(char *)));
        if (!*table)
            return 0;
    }
    char **t = *table;
    // New names are appended after those already in the table, so repeated calls gather several
    // patterns.
    int count = 0;
    while (t[count])
        ++count;
    if (count >= FILE_LST_MAX)
        return 0;
    // Only the names added by this call are sorted; earlier ones keep their order.
    int first_new = count;
    for (const FsEntry &e : fs_find(pattern, static_cast<unsigned>(attrs))) {
        if (count >= FILE_LST_MAX)
            break;
        std::string name = e.name;
        if (!whole) {
            // With whole 0, for example "README.TXT" is kept as "README".
            size_t dot = name.find('.');
            if (dot != std::string::npos)
                name.resize(dot);
        }
        char *copy = static_cast<char *>(std::malloc(name.size() + 1));
        if (!copy)
            break;
        std::memcpy(copy, name.c_str(), name.size() + 1);
        t[count++] = copy;
    }
    t[count] = nullptr;
    sort_arrayp(t + first_new, order);
    return count;
}

int file_no_lst(const char *pattern, int attrs)
{
    if (!pattern)
        return 0;
    return static_cast<int>(fs_find(pattern, static_cast<unsigned>(attrs)).size());
}

int remove_file(const char *pattern, const char *dir, const char *ext)
{
    char **table = nullptr;
    std::string full = path_of(pattern, dir, ext);
    // The files are deleted where they were found: in dir, or in the
    // directory that the pattern itself names ("INFO\\*.BAK" with no dir).
    std::string where = dir_part(full);
    // The found names carry no directory, so each is prefixed with where before deletion.
    int n = file_lst(&table, full.c_str(), FA_NORMAL, 1, 1);
    int deleted = 0;
    for (int i = 0; i < n; ++i) {
        std::string p = where + table[i];
        if (fs_remove(p.c_str()))
            ++deleted;
    }
    // A null pattern frees the names and the table.
    file_lst(&table, nullptr, 0, 0, 0);
    return deleted;
}

int remove_files_except(const char *dir, const char *pattern, const std::vector<std::string> &keep)
{
    const std::string d = dir ? dir : "";
    int deleted = 0;
    // Mask 0 lists files only. Each name is checked against keep without regard to case.
    for (const FsEntry &e : fs_find((d + (pattern ? pattern : "")).c_str(), 0)) {
        const bool kept = std::any_of(keep.begin(), keep.end(), [&e](const std::string &k) {
            return strcasecmp(k.c_str(), e.name.c_str()) == 0;
        });
        if (!kept && fs_remove((d + e.name).c_str()))
            ++deleted;
    }
    return deleted;
}

int file_rmdir(const char *dir)
{
    if (!dir || !*dir)
        return -1;
    std::string d = dir;
    // A backslash is added when missing. For example "TMP" is used as "TMP\\" for the files and as
    // "TMP" for fs_rmdir.
    if (d.back() != '\\' && d.back() != '/')
        d += '\\';
    remove_file("*.*", d.c_str(), nullptr);
    // Hidden files too (a temporary file left by an interrupted rewrite among
    // them): the directory is going away as a whole.
    for (const FsEntry &e : fs_find((d + "*.*").c_str(), FS_ATTR_HIDDEN))
        fs_remove((d + e.name).c_str());
    d.pop_back();
    return fs_rmdir(d.c_str()) ? 0 : -1;
}

void sort_arrayp(char **table, int ascending)
{
    if (!table)
        return;
    // Counts entries up to the null end, which is not moved.
    size_t n = 0;
    while (table[n])
        ++n;
    // strcmp compares as unsigned bytes: byte-wise text order.
    if (ascending)
        std::sort(table, table + n, [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    else
        std::sort(table, table + n, [](const char *a, const char *b) { return std::strcmp(a, b) > 0; });
}

char *strip_string(char *text)
{
    if (!text)
        return text;
    size_t len = std::strlen(text);
    // Stops at length 1, so "   " becomes " ".
    while (len > 1 && text[len - 1] == ' ')
        text[--len] = '\0';
    return text;
}

char *add_string(char *text, int n)
{
    if (!text)
        return text;
    size_t len = std::strlen(text);
    // The caller's buffer must hold n + 1 bytes. For example "AB" with n 4 becomes "AB  ".
    while (static_cast<int>(len) < n)
        text[len++] = ' ';
    text[len] = '\0';
    return text;
}

int isprint_sw(int c)
{
    // Masking makes a sign-extended char work. For example -124 becomes 0x84.
    c &= 0xFF;
    if (c >= 32 && c <= 126)
        return 1;
    switch (c) {
    case 0x84: case 0x86: case 0x8E: case 0x8F: case 0x94: case 0x99:
        return 1;
    default:
        return 0;
    }
}

char *to_ascii7(char *text)
{
    if (!text)
        return text;
    for (char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126)
            continue;
        switch (c) {
        // Each letter is mapped from both its code-page-437 and its Windows code.
        case 0x84: case 0x86: case 0xE4: case 0xE5: *p = 'a'; break;
        case 0x8E: case 0x8F: case 0xC4: case 0xC5: *p = 'A'; break;
        case 0x94: case 0xF6: *p = 'o'; break;
        case 0x99: case 0xD6: *p = 'O'; break;
        default: *p = top_bit_cleared(c); break;
        }
    }
    return text;
}

std::string ascii7_text(std::string_view text)
{
    // to_ascii7 never makes a zero byte, so the length stays.
    std::string s(text.substr(0, text.find('\0')));
    to_ascii7(s.data());
    return s;
}

char *to_ascii7sm(char *text)
{
    if (!text)
        return text;
    for (char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126)
            continue;
        switch (c) {
        case 0x84: *p = '{'; break;
        case 0x86: *p = '}'; break;
        case 0x8E: *p = '['; break;
        case 0x8F: *p = ']'; break;
        case 0x94: *p = '|'; break;
        case 0x99: *p = '\\'; break;
        default: *p = top_bit_cleared(c); break;
        }
    }
    return text;
}

int to_doswin_char(int dir, int c)
{
    // The two tables are parallel: entry i of one pairs with entry i of the other. For example
    // 0x84 pairs with 0xE4.
    static const unsigned char dos[] = {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99};
    static const unsigned char win[] = {0xE4, 0xE5, 0xC4, 0xC5, 0xF6, 0xD6};
    int b = c & 0xFF;
    for (int i = 0; i < 6; ++i) {
        if (dir == 1 && b == dos[i])
            return win[i];
        if (dir == 0 && b == win[i])
            return dos[i];
    }
    // Returned as passed when nothing matches, without masking.
    return c;
}

char *to_doswin(int dir, char *text)
{
    if (!text)
        return text;
    for (char *p = text; *p; ++p)
        *p = static_cast<char>(to_doswin_char(dir, static_cast<unsigned char>(*p)));
    return text;
}

void error_exit(const char *message, const char *module, int line)
{
    // The screen is restored before printing, so the message lands on a normal screen.
    exit_run_restores();
    std::fprintf(stderr, "Error %s in %s at %d\n", message ? message : "", module ? module : "", line);
    exit_program(99);
}

void files_reset()
{
    close_reader();
    close_writer();
}
