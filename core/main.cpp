// Program entry: hands the command line to the contest program.
#include "core/dorven.h"

int main(int argc, char **argv)
{
    return dorven_main(argc, argv);
}
