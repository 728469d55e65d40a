// Reading a large text file (a call file of 100000 lines with CR LF) line by
// line through the file layer, against the same file read in binary.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/fs.h"

namespace {

struct BenchDir {
    BenchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dorven-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            std::abort();
        path = tmpl;
        std::string body;
        for (int i = 0; i < 100000; ++i)
            body += "SM7ABC;JO77AB;144;20240512;Name Namesson;\r\n";
        file = (path / "CALL.TXT").string();
        FILE *f = std::fopen(file.c_str(), "wb");
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
    std::string file;
};

void read_lines(benchmark::State &state, const char *mode)
{
    BenchDir dir;
    char buf[200];
    for (auto _ : state) {
        FILE *fp = fs_fopen(dir.file.c_str(), mode);
        long n = 0;
        while (std::fgets(buf, sizeof buf, fp))
            ++n;
        std::fclose(fp);
        benchmark::DoNotOptimize(n);
    }
}

void BM_TextLines(benchmark::State &state) { read_lines(state, "rt"); }
void BM_BinaryLines(benchmark::State &state) { read_lines(state, "rb"); }

BENCHMARK(BM_TextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryLines)->Unit(benchmark::kMillisecond);

} // namespace
