/*
 * Wraps SQLite's default VFS in one registered as the new default, so each file SQLite opens is
 * allocated as a FaultyFile header followed by the real file that the default VFS fills in. Every
 * file and VFS call is passed straight through, except writes and main-database opens on files
 * whose path contains the filter text. Writes there fail with SQLITE_READONLY or SQLITE_FULL
 * according to the shared State, and read-write opens become read-only. The State is one
 * mutex-guarded static that the setters may change at any time. install must run before the
 * connections it should affect are opened, and whether a file is faulty is decided once, when it
 * is opened.
 */
#include "FaultyVfs.h"

#include <QByteArray>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {

// An empty filter means no file is faulty; diskSpace -1 means no limit; written counts only bytes
// that passed the checks on faulty files.
struct State
{
    std::mutex mutex;
    QByteArray filter;
    std::int64_t diskSpace = -1;
    bool readOnly = false;
    std::int64_t written = 0;
};

State& state()
{
    static State s;
    return s;
}

// The VFS that was the default when install ran; every call is forwarded to it.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
bool g_installed = false;

// base must stay the first member so the sqlite3_file pointer SQLite passes around can be cast to
// FaultyFile.
struct FaultyFile
{
    sqlite3_file base;
    bool faulty;        // the path matches the filter
    sqlite3_file* real; // follows this struct in the same allocation
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<FaultyFile*>(f)->real;
}

int xClose(sqlite3_file* f)
{
    // A real file whose own open set no methods has nothing to close.
    return realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    // Files outside the filter skip the budget and the read-only check entirely.
    if (reinterpret_cast<FaultyFile*>(f)->faulty) {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (s.readOnly)
            return SQLITE_READONLY;
        if (s.diskSpace >= 0) {
            // With 100 bytes left and 4096 asked for, nothing is written and the budget drops to
            // 0, so every later write fails as well; a write is never half done.
            if (s.diskSpace < amount) {
                s.diskSpace = 0;
                return SQLITE_FULL;
            }
            s.diskSpace -= amount;
        }
        s.written += amount;
    }
    // The real write runs after the lock is released, so slow disk writes do not hold up the
    // setters.
    return realOf(f)->pMethods->xWrite(realOf(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    // No memory-mapped reads: every read goes through xRead.
    (void)f, (void)offset, (void)amount;
    *out = nullptr;
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p)
{
    (void)f, (void)offset, (void)p;
    return SQLITE_OK;
}

// Version 3 is needed for xFetch and xUnfetch, and the xShm methods it carries are what
// write-ahead logging uses.
const sqlite3_io_methods kMethods
    = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
        xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

bool matches(const char* path)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A plain substring test, so the database together with its -wal, -shm and -journal files
    // under the folder all match.
    return path && !s.filter.isEmpty() && std::strstr(path, s.filter.constData());
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* faulty = reinterpret_cast<FaultyFile*>(file);
    // Cleared first: if the open fails, SQLite closes the file only when pMethods is set.
    faulty->base.pMethods = nullptr;
    // The real file lives right after the header, in the szOsFile-sized block SQLite allocated.
    faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
    faulty->faulty = matches(name);
    bool readOnly = false;
    if (faulty->faulty) {
        std::lock_guard lock(state().mutex);
        readOnly = state().readOnly;
    }
    // A user without write permission: the engine's own layer then opens
    // the file read-only and says so through outFlags.
    if (readOnly && (flags & SQLITE_OPEN_READWRITE) && (flags & SQLITE_OPEN_MAIN_DB))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    // The real VFS reports the read-only open through outFlags, so SQLite treats the connection as
    // read-only.
    const int rc = g_real->xOpen(g_real, name, faulty->real, flags, outFlags);
    // Methods are also installed when the real open failed but set its own, so the close SQLite
    // then makes reaches the real xClose.
    if (rc == SQLITE_OK || faulty->real->pMethods)
        faulty->base.pMethods = &kMethods;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}
void vfsDlError(sqlite3_vfs*, int n, char* out)
{
    g_real->xDlError(g_real, n, out);
}
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* sym))(void)
{
    return g_real->xDlSym(g_real, h, sym);
}
void vfsDlClose(sqlite3_vfs*, void* h)
{
    g_real->xDlClose(g_real, h);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out)
{
    return g_real->xRandomness(g_real, n, out);
}
int vfsSleep(sqlite3_vfs*, int micro)
{
    return g_real->xSleep(g_real, micro);
}
int vfsCurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* out)
{
    // The real VFS may leave this hook null; 0 is returned then.
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

} // namespace

namespace FaultyVfs {

void install()
{
    if (g_installed)
        return;
    // A null name returns the current default VFS.
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 2 covers fields up to xCurrentTimeInt64; the later system-call hooks stay zero from
    // the memset.
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each open file: room for the header plus the real file.
    g_vfs.szOsFile = int(sizeof(FaultyFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "faulty";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The second argument makes it the default, so only connections opened after this call use it.
    sqlite3_vfs_register(&g_vfs, 1);
    g_installed = true;
}

void uninstall()
{
    if (!g_installed)
        return;
    sqlite3_vfs_unregister(&g_vfs);
    // Registering g_real again as the default restores the VFS that was in place before install.
    sqlite3_vfs_register(g_real, 1);
    g_installed = false;
}

void setPathFilter(const QString& text)
{
    std::lock_guard lock(state().mutex);
    state().filter = text.toUtf8();
}

void setDiskSpace(std::int64_t bytes)
{
    std::lock_guard lock(state().mutex);
    state().diskSpace = bytes;
}

void setReadOnly(bool on)
{
    std::lock_guard lock(state().mutex);
    state().readOnly = on;
}

// The path filter is left as it is; only the faults and the byte count are cleared.
void reset()
{
    std::lock_guard lock(state().mutex);
    state().diskSpace = -1;
    state().readOnly = false;
    state().written = 0;
}

std::int64_t bytesWritten()
{
    std::lock_guard lock(state().mutex);
    return state().written;
}

} // namespace FaultyVfs
