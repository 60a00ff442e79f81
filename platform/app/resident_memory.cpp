/*
 * Reads the kernel's page counts for this process and converts the resident one to KiB.
 */
#include "platform/app/resident_memory.h"

#include <unistd.h>
#include <cstdio>

namespace engine {

long long resident_memory_kib() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages_total = 0, pages_resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &pages_total, &pages_resident);
    std::fclose(f);
    const long page = sysconf(_SC_PAGESIZE);
    if (read != 2 || page <= 0) return 0;
    // Counts are in pages, so 2500 resident pages of 4096 bytes give 2500 * 4 = 10000 KiB.
    return pages_resident * (page / 1024);
}

}  // namespace engine
