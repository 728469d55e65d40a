// Produces the shipped contest templates: make_templates DIR writes
// DIR/CONFIG/*.CNF and *.PMB (copy them into data/CONFIG/).
#include <cstdio>
#include <filesystem>

#include "scripts/conf_templates.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates DIR\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "make_templates: cannot use %s\n", argv[1]);
        return 1;
    }
    if (!shipped::write_templates()) {
        std::fprintf(stderr, "make_templates: a template could not be written\n");
        return 1;
    }
    return 0;
}
