/*
 * Reads the MemAvailable line of /proc/meminfo, which is in kibibytes, and returns bytes; -1 when
 * the file or the line is missing.
 */
#include "platform/sysmem.h"

#include <cstdio>
#include <cstring>

long long sys_free_memory()
{
    FILE *fp = std::fopen("/proc/meminfo", "r");
    if (!fp)
        return -1;
    char line[128];
    long long kb = -1;
    while (std::fgets(line, sizeof line, fp)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            std::sscanf(line + 13, "%lld", &kb);
            break;
        }
    }
    std::fclose(fp);
    return kb < 0 ? -1 : kb * 1024;
}
