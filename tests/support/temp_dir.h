// A fresh temporary directory made the working directory for one test; the
// old working directory comes back and the tree is removed at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// A new, empty directory of its own under the system's temporary directory
// (prefix + a unique suffix): tests running side by side, in one program or
// in several, never share one. The caller removes it.
inline std::filesystem::path unique_temp_dir(const std::string &prefix)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    return tmpl;
}

class TempWorkDir {
public:
    TempWorkDir()
    {
        old_ = std::filesystem::current_path();
        path_ = unique_temp_dir("dorven-test");
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // Writes a file (bytes exactly as given), creating its directories.
    static void put(const std::string &rel, const std::string &bytes)
    {
        std::filesystem::path p(rel);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The bytes of a file; empty when it is missing.
    static std::string get(const std::string &rel)
    {
        std::ifstream in(rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};
