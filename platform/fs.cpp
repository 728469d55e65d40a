// The file layer: DOS path texts to host paths, text streams with CR LF,
// directory listing by DOS pattern, atomic rewrites and flushed appends.
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The descriptors under the text streams this layer opened (fileno() cannot see them).
struct FsState {
    std::unordered_map<FILE *, int> text_fds;
    FsCommitFn commit_observer = nullptr;  // told of every file replaced whole
};
FsState fs_state;

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

std::string join(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The name in the directory that equals `name` ignoring case, the first in
// byte order when there are several; empty when there is none.
std::string find_nocase(const std::string &dir, const std::string &name)
{
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return "";
    std::string best;
    while (dirent *e = readdir(d)) {
        if (same_nocase(e->d_name, name) && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    closedir(d);
    return best;
}

// Splits a DOS or host path into its components (both separators accepted).
std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

int retry_write(int fd, const char *data, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

// A text stream over a descriptor: LF out as CR LF, CR LF in as LF, a Ctrl-Z
// as the file's last byte ends the text (one inside the file, as files joined
// byte for byte carry it, is dropped and the text goes on). Positions (ftell, fseek) are bytes on disk, as on DOS, so a
// reader can remember where it stopped: a CR LF pair is handed to stdio as a
// read of its own, stdio's own position bookkeeping (which would count
// translated bytes) is switched off on every transfer, and streams that read
// are unbuffered in stdio, so ftell and fseek always come to text_seek.
struct TextCookie {
    int fd = -1;
    FILE *fp = nullptr;
    char raw[4096];           // read-ahead from the file
    size_t rpos = 0, rend = 0; // undelivered bytes are raw[rpos, rend)
    bool last_out_cr = false; // write: the last byte written was a CR
};

void forget_stdio_offset(TextCookie *tc)
{
    if (tc->fp)
        tc->fp->_offset = -1; // glibc's "position unknown": ftell then seeks SEEK_CUR
}

// Reads more raw bytes behind the undelivered ones; the number read, 0 at the end, -1 on error.
ssize_t refill(TextCookie *tc)
{
    if (tc->rpos > 0) {
        std::memmove(tc->raw, tc->raw + tc->rpos, tc->rend - tc->rpos);
        tc->rend -= tc->rpos;
        tc->rpos = 0;
    }
    if (tc->rend == sizeof tc->raw)
        return 0;
    ssize_t n;
    do
        n = ::read(tc->fd, tc->raw + tc->rend, sizeof tc->raw - tc->rend);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        tc->rend += static_cast<size_t>(n);
    return n;
}

ssize_t text_read(void *c, char *buf, size_t size)
{
    auto *tc = static_cast<TextCookie *>(c);
    forget_stdio_offset(tc);
    if (size == 0)
        return 0;
    if (tc->rpos == tc->rend) {
        ssize_t r = refill(tc);
        if (r <= 0)
            return r;
    }
    while (tc->raw[tc->rpos] == 0x1A) {
        if (tc->rpos + 1 == tc->rend && refill(tc) < 0)
            return -1;
        if (tc->rpos + 1 == tc->rend)
            return 0; // the last byte: the end of the text (left unread)
        ++tc->rpos;
    }
    if (tc->raw[tc->rpos] == '\r') {
        if (tc->rpos + 1 == tc->rend && refill(tc) < 0)
            return -1;
        if (tc->rpos + 1 < tc->rend && tc->raw[tc->rpos + 1] == '\n') {
            buf[0] = '\n';
            tc->rpos += 2;
            return 1;
        }
    }
    // A run of bytes up to the next CR or Ctrl-Z (a lone CR is an ordinary byte).
    size_t n = 0;
    do
        buf[n++] = tc->raw[tc->rpos++];
    while (n < size && tc->rpos < tc->rend && tc->raw[tc->rpos] != '\r' && tc->raw[tc->rpos] != 0x1A);
    return static_cast<ssize_t>(n);
}

ssize_t text_write(void *c, const char *buf, size_t size)
{
    auto *tc = static_cast<TextCookie *>(c);
    forget_stdio_offset(tc);
    std::string out;
    out.reserve(size + size / 8 + 2);
    for (size_t i = 0; i < size; ++i) {
        char ch = buf[i];
        if (ch == '\n' && !tc->last_out_cr)
            out += '\r';
        out += ch;
        tc->last_out_cr = (ch == '\r');
    }
    // A failed write returns 0, never a negative count: stdio takes a
    // cookie's return as a byte count and would read past the buffer.
    if (retry_write(tc->fd, out.data(), out.size()) < 0)
        return 0;
    return static_cast<ssize_t>(size);
}

int text_seek(void *c, off64_t *pos, int whence)
{
    auto *tc = static_cast<TextCookie *>(c);
    off_t here = ::lseek(tc->fd, 0, SEEK_CUR);
    if (here < 0)
        return -1;
    off_t logical = here - static_cast<off_t>(tc->rend - tc->rpos);
    if (whence == SEEK_CUR && *pos == 0) { // where are we: nothing moves
        *pos = logical;
        return 0;
    }
    off_t target = static_cast<off_t>(*pos);
    if (whence == SEEK_CUR) {
        target += logical;
        whence = SEEK_SET;
    }
    off_t r = ::lseek(tc->fd, target, whence);
    if (r < 0)
        return -1;
    *pos = r;
    tc->rpos = tc->rend = 0;
    tc->last_out_cr = false;
    return 0;
}

int text_close(void *c)
{
    auto *tc = static_cast<TextCookie *>(c);
    fs_state.text_fds.erase(tc->fp);
    int r = ::close(tc->fd);
    delete tc;
    return r;
}

// A C mode text as open(2) flags; false when it is not a mode.
bool mode_flags(const char *mode, int *flags, bool *text, std::string *cmode)
{
    if (!mode || !*mode)
        return false;
    bool plus = std::strchr(mode, '+') != nullptr;
    *text = std::strchr(mode, 'b') == nullptr;
    switch (mode[0]) {
    case 'r': *flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return false;
    }
    *cmode = std::string(1, mode[0]) + (plus ? "+" : "");
    return true;
}

// A stream over an open descriptor; the descriptor is closed on failure.
FILE *stream_on(int fd, bool text, const std::string &cmode)
{
    if (!text) {
        FILE *fp = fdopen(fd, (cmode + "b").c_str());
        if (!fp)
            ::close(fd);
        return fp;
    }
    auto *tc = new TextCookie;
    tc->fd = fd;
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    FILE *fp = fopencookie(tc, cmode.c_str(), io);
    if (!fp) {
        ::close(fd);
        delete tc;
        return nullptr;
    }
    tc->fp = fp;
    fs_state.text_fds[fp] = fd;
    // A stream that reads gets no stdio buffer: the stream reads ahead in
    // its own, and stdio's seeks (which would skip translated bytes within a
    // block) and position counts then always come back to text_seek.
    if (cmode != "w" && cmode != "a")
        std::setvbuf(fp, nullptr, _IONBF, 0);
    return fp;
}

bool fsync_dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

} // namespace

std::string fs_host_path(std::string_view dos_path)
{
    std::string cur;              // the host path built so far
    std::vector<std::string> parts;
    std::string_view rest = dos_path;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        bool floppy = rest[0] == 'A' || rest[0] == 'a';
        rest.remove_prefix(2);
        if (floppy) {
            const char *a = std::getenv("DORVEN_A");
            if (a && *a)
                cur = a;
            else
                parts.push_back("A");
        }
        // Other drives name the working directory: the data root.
    } else if (!rest.empty() && rest[0] == '/') {
        cur = "/";
    }
    for (auto &p : split_path(rest))
        parts.push_back(p);

    bool exists = true; // the directory built so far exists, so it can be searched
    for (auto &comp : parts) {
        std::string name = comp;
        if (exists && comp != "." && comp != "..") {
            struct stat st;
            std::string exact = join(cur, comp);
            if (::lstat(exact.c_str(), &st) != 0) {
                std::string found = find_nocase(cur, comp);
                if (found.empty())
                    exists = false;
                else
                    name = found;
            }
        }
        cur = join(cur, name);
    }
    if (cur.empty())
        return ".";
    if (cur.size() > 1 && cur.back() == '/')
        cur.pop_back();
    return cur;
}

FILE *fs_fopen(const char *dos_path, const char *mode)
{
    int flags;
    bool text;
    std::string cmode;
    if (!dos_path || !mode_flags(mode, &flags, &text, &cmode)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host = fs_host_path(dos_path);
    int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return nullptr;
    }
    return stream_on(fd, text, cmode);
}

int fs_fileno(FILE *fp)
{
    if (!fp)
        return -1;
    auto it = fs_state.text_fds.find(fp);
    if (it != fs_state.text_fds.end())
        return it->second;
    return ::fileno(fp);
}

bool fs_sync(FILE *fp)
{
    if (!fp || std::fflush(fp) != 0)
        return false;
    int fd = fs_fileno(fp);
    return fd >= 0 && ::fsync(fd) == 0;
}

int fs_open(const char *dos_path, int flags, int perm)
{
    if (!dos_path)
        return -1;
    return ::open(fs_host_path(dos_path).c_str(), flags | O_CLOEXEC, perm);
}

bool fs_stat(const char *dos_path, FsStat *out)
{
    if (!dos_path)
        return false;
    struct stat st;
    if (::stat(fs_host_path(dos_path).c_str(), &st) != 0)
        return false;
    if (out) {
        out->is_dir = S_ISDIR(st.st_mode);
        out->size = st.st_size;
        out->mtime = st.st_mtime;
    }
    return true;
}

bool fs_exists(const char *dos_path)
{
    return fs_stat(dos_path, nullptr);
}

bool fs_is_dir(const char *dos_path)
{
    FsStat st;
    return fs_stat(dos_path, &st) && st.is_dir;
}

bool fs_dir_readable(const char *dos_path)
{
    if (!dos_path) {
        errno = EINVAL;
        return false;
    }
    const std::string p = fs_host_path(dos_path);
    DIR *d = ::opendir(p.c_str());
    if (!d)
        return false;
    ::closedir(d);
    return ::access(p.c_str(), X_OK) == 0;
}

time_t fs_mtime(const char *dos_path)
{
    FsStat st;
    return fs_stat(dos_path, &st) ? st.mtime : 0;
}

bool fs_mkdir(const char *dos_path)
{
    return dos_path && ::mkdir(fs_host_path(dos_path).c_str(), 0777) == 0;
}

bool fs_rmdir(const char *dos_path)
{
    return dos_path && ::rmdir(fs_host_path(dos_path).c_str()) == 0;
}

bool fs_remove(const char *dos_path)
{
    return dos_path && ::unlink(fs_host_path(dos_path).c_str()) == 0;
}

bool fs_rename(const char *dos_from, const char *dos_to)
{
    if (!dos_from || !dos_to)
        return false;
    return ::rename(fs_host_path(dos_from).c_str(), fs_host_path(dos_to).c_str()) == 0;
}

bool fs_pattern_match(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // "NAME.*" also matches NAME without an extension, as on DOS.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos &&
        fs_pattern_match(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // Glob with backtracking over the last '*'.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<FsEntry> fs_find(const char *dos_pattern, unsigned attrs)
{
    std::vector<FsEntry> found;
    if (!dos_pattern)
        return found;
    std::string_view pat = dos_pattern;
    size_t cut = pat.find_last_of("\\/");
    std::string dir;
    std::string_view name_pat;
    if (cut != std::string_view::npos) {
        dir = fs_host_path(pat.substr(0, cut + 1));
        name_pat = pat.substr(cut + 1);
    } else if (pat.size() >= 2 && pat[1] == ':') {
        dir = fs_host_path(pat.substr(0, 2));
        name_pat = pat.substr(2);
    } else {
        dir = ".";
        name_pat = pat;
    }
    if (name_pat.empty())
        name_pat = "*.*";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return found;
    while (dirent *e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name[0] == '.' && !(attrs & FS_ATTR_HIDDEN))
            continue;
        if (!fs_pattern_match(name_pat, name))
            continue;
        struct stat st;
        if (::stat(join(dir, e->d_name).c_str(), &st) != 0)
            continue;
        bool is_dir = S_ISDIR(st.st_mode);
        if (is_dir != ((attrs & FS_ATTR_DIR) != 0))
            continue;
        found.push_back(FsEntry{std::string(name), is_dir, static_cast<long long>(st.st_size), st.st_mtime});
    }
    closedir(d);
    std::sort(found.begin(), found.end(), [](const FsEntry &a, const FsEntry &b) { return a.name < b.name; });
    return found;
}

bool fs_rewrite_open(FsRewrite *rw, const char *dos_path, bool text)
{
    if (!rw || !dos_path)
        return false;
    *rw = FsRewrite{};
    rw->target_path = fs_host_path(dos_path);
    size_t slash = rw->target_path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : rw->target_path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? rw->target_path : rw->target_path.substr(slash + 1);
    std::string tmpl = dir + "." + base + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    rw->temp_path = buf.data();
    // The new file gets the old one's permissions, else the usual ones.
    struct stat st;
    mode_t perm;
    if (::stat(rw->target_path.c_str(), &st) == 0) {
        perm = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        perm = 0666 & ~mask;
    }
    (void)::fchmod(fd, perm);
    rw->fd = fd;
    rw->fp = stream_on(fd, text, "w");
    if (!rw->fp) {
        ::unlink(rw->temp_path.c_str());
        *rw = FsRewrite{};
        return false;
    }
    return true;
}

bool fs_rewrite_commit(FsRewrite *rw)
{
    if (!rw || !rw->fp)
        return false;
    bool ok = std::fflush(rw->fp) == 0 && ::fsync(rw->fd) == 0;
    ok = (std::fclose(rw->fp) == 0) && ok;
    rw->fp = nullptr;
    rw->fd = -1;
    if (ok)
        ok = ::rename(rw->temp_path.c_str(), rw->target_path.c_str()) == 0;
    if (!ok) {
        ::unlink(rw->temp_path.c_str());
        *rw = FsRewrite{};
        return false;
    }
    fsync_dir_of(rw->target_path);
    const std::string target = rw->target_path;
    *rw = FsRewrite{};
    if (fs_state.commit_observer)
        fs_state.commit_observer(target);
    return true;
}

void fs_set_commit_observer(FsCommitFn fn)
{
    fs_state.commit_observer = fn;
}

void fs_rewrite_abort(FsRewrite *rw)
{
    if (!rw)
        return;
    if (rw->fp)
        std::fclose(rw->fp);
    if (!rw->temp_path.empty())
        ::unlink(rw->temp_path.c_str());
    *rw = FsRewrite{};
}

bool fs_write_file(const char *dos_path, std::string_view data, bool text)
{
    FsRewrite rw;
    if (!fs_rewrite_open(&rw, dos_path, text))
        return false;
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), rw.fp) != data.size()) {
        fs_rewrite_abort(&rw);
        return false;
    }
    return fs_rewrite_commit(&rw);
}

bool fs_write_private(const char *dos_path, std::string_view data, bool text)
{
    FsRewrite rw;
    if (!fs_rewrite_open(&rw, dos_path, text))
        return false;
    if (::fchmod(rw.fd, 0600) != 0 ||
        (!data.empty() && std::fwrite(data.data(), 1, data.size(), rw.fp) != data.size())) {
        fs_rewrite_abort(&rw);
        return false;
    }
    return fs_rewrite_commit(&rw);
}

bool fs_read_file(const char *dos_path, std::string *out, bool text)
{
    FILE *fp = fs_fopen(dos_path, text ? "rt" : "rb");
    if (!fp)
        return false;
    std::string data;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        data.append(buf, n);
    bool ok = !std::ferror(fp);
    if (ok && text) {
        // The text must have reached the file's real end (at most the closing
        // Ctrl-Z left unread): a text cut short never passes for the whole file.
        struct stat st{};
        long at = std::ftell(fp);
        ok = at >= 0 && ::fstat(fs_fileno(fp), &st) == 0 && at >= st.st_size - 1;
    }
    std::fclose(fp);
    if (ok && out)
        *out = std::move(data);
    return ok;
}

bool fs_append(const char *dos_path, std::string_view data, bool text, bool durable)
{
    if (!dos_path)
        return false;
    int fd = fs_open(dos_path, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0)
        return false;
    std::string bytes = text ? fs_to_crlf(data) : std::string(data);
    bool ok = retry_write(fd, bytes.data(), bytes.size()) == 0;
    if (ok && durable)
        ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

std::string fs_to_crlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

std::string fs_from_crlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}
