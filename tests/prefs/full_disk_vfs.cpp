/*
 * Wraps SQLite's default file system so that chosen writes fail or end the process, while the rest
 * goes through to the real one. After install() makes the wrapper the default, x_open puts a File
 * around each real handle and points SQLite at g_methods, whose functions unwrap the handle and
 * forward the call. set_full and kill_at_write change shared settings that x_write and x_shm_map
 * consult on each call, so they also affect files that are already open.
 */
#include "full_disk_vfs.h"

#include <signal.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace fulldisk {
namespace {

struct File {
    // Must stay the first member: SQLite passes sqlite3_file pointers, and the callbacks cast them
    // straight to File.
    sqlite3_file base;
    sqlite3_file* real;
    char name[512];
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
// Held wherever g_full, g_kill_folder and g_kill_in are read or changed.
std::mutex g_mutex;
std::string g_full;
std::string g_kill_folder;
int g_kill_in = 0;
bool g_failed = false;  // the last error came from the stand-in: the system says ENOSPC

// A plain prefix comparison: "/tmp/t/" matches "/tmp/t/prefs.db" and also "/tmp/t/prefs.db-wal".
// An empty folder matches nothing, which is how set_full("") ends the full disk.
bool under(const std::string& folder, const char* name) {
    return !folder.empty() && name && std::strncmp(name, folder.c_str(), folder.size()) == 0;
}

bool full_for(const File* f) {
    std::lock_guard lock(g_mutex);
    return under(g_full, f->name);
}

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int x_close(sqlite3_file* f) {
    const int rc = real(f)->pMethods->xClose(real(f));
    f->pMethods = nullptr;
    return rc;
}
int x_read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
int x_write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    auto* file = reinterpret_cast<File*>(f);
    {
        std::lock_guard lock(g_mutex);
        // The countdown moves only for matching names, and the signal comes before the data is
        // forwarded. With a count of 2, the first matching write goes on to the checks below and
        // the second dies here. Writes that are then refused as full count too.
        if (g_kill_in > 0 && under(g_kill_folder, file->name) && --g_kill_in == 0) raise(SIGKILL);
    }
    // full_for locks g_mutex itself, so the block above has to release it first; std::mutex is not
    // recursive.
    if (full_for(file)) {
        g_failed = true;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), buf, amt, off);
}
// Still forwarded while the folder is full, since only x_write and a growing x_shm_map refuse.
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int x_device(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // A fresh index is made by writing it out: on a full disk that fails as SQLite's own does.
    if (extend && full_for(reinterpret_cast<File*>(f))) {
        g_failed = true;
        *out = nullptr;
        return SQLITE_IOERR_SHMSIZE;
    }
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int x_shm_unmap(sqlite3_file* f, int del) {
    return real(f)->pMethods->xShmUnmap(real(f), del);
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* out_flags) {
    auto* file = reinterpret_cast<File*>(out);
    // The real handle lives in the same allocation, directly after File; szOsFile in install()
    // reserves the room for it.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->name[0] = '\0';
    // SQLite passes a null name for temporary files; the empty string left here matches no folder.
    if (name) {
        std::strncpy(file->name, name, sizeof file->name - 1);
        file->name[sizeof file->name - 1] = '\0';
    }
    const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so this mirrors
    // whether the real handle needs closing.
    out->pMethods = file->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int x_delete(sqlite3_vfs*, const char* name, int sync) {
    return g_real->xDelete(g_real, name, sync);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
int x_randomness(sqlite3_vfs*, int n, char* out) {
    return g_real->xRandomness(g_real, n, out);
}
int x_sleep(sqlite3_vfs*, int us) {
    return g_real->xSleep(g_real, us);
}
int x_current_time(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int x_last_error(sqlite3_vfs*, int n, char* out) {
    // One-shot: the first query after a refusal reports ENOSPC, and later ones get the real
    // system's error again.
    if (g_failed) {
        g_failed = false;
        return ENOSPC;
    }
    return g_real->xGetLastError(g_real, n, out);
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Has to run before the registration below; afterwards the default would be g_vfs itself
        // and each forwarded call would recurse.
        g_real = sqlite3_vfs_find(nullptr);
        g_methods = {};
        g_methods.iVersion = 2;  // with the shared-memory calls, without memory-mapped reads
        g_methods.xClose = x_close;
        g_methods.xRead = x_read;
        g_methods.xWrite = x_write;
        g_methods.xTruncate = x_truncate;
        g_methods.xSync = x_sync;
        g_methods.xFileSize = x_file_size;
        g_methods.xLock = x_lock;
        g_methods.xUnlock = x_unlock;
        g_methods.xCheckReservedLock = x_check_reserved;
        g_methods.xFileControl = x_file_control;
        g_methods.xSectorSize = x_sector_size;
        g_methods.xDeviceCharacteristics = x_device;
        g_methods.xShmMap = x_shm_map;
        g_methods.xShmLock = x_shm_lock;
        g_methods.xShmBarrier = x_shm_barrier;
        g_methods.xShmUnmap = x_shm_unmap;
        g_vfs = {};
        g_vfs.iVersion = 2;
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = "full_disk";
        g_vfs.xOpen = x_open;
        g_vfs.xDelete = x_delete;
        g_vfs.xAccess = x_access;
        g_vfs.xFullPathname = x_full_pathname;
        g_vfs.xRandomness = x_randomness;
        g_vfs.xSleep = x_sleep;
        g_vfs.xCurrentTime = x_current_time;
        g_vfs.xGetLastError = x_last_error;
        g_vfs.xCurrentTimeInt64 = x_current_time_int64;
        // The 1 makes this the default for connections opened without naming a file system. SQLite
        // keeps the pointer, so g_vfs needs static lifetime.
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

void set_full(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_full = folder;
}

void kill_at_write(const std::string& folder, int n) {
    std::lock_guard lock(g_mutex);
    g_kill_folder = folder;
    // Replaces any countdown still running; zero or less disables it.
    g_kill_in = n;
}

}  // namespace fulldisk
