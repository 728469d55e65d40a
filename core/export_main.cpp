// Entry of the export program: hands the command line to the export.
#include "core/exporttool.h"

int main(int argc, char **argv)
{
    return export_main(argc, argv);
}
