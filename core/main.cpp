// Program entry: hands the command line to the contest program.
#include <cstdio>

#include "core/version.h"

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    std::printf("Dorven %s\n", dorven_version);
    return 0;
}
