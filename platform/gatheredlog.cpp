/*
 * Registers a SQLite file layer that collects consecutive writes to a write-ahead log in memory
 * and passes them down in larger pieces. Opening a file decides its path: a log gets the wrapping
 * methods and a buffer, anything else is opened directly by the layer beneath. Writes that
 * continue one another are appended, and operations that depend on the file's contents or length
 * first send down what is held. An error from such a delayed write is therefore reported by the
 * call that set it off, which may be a later read, sync or close.
 */
#include "platform/gatheredlog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sqlite3.h>

namespace platform {

namespace {

// The engine's log: a 32-byte header, then frames of a 24-byte header and a
// page each. A frame header whose bytes 4 to 7 are not zero (the database's
// size after the commit) belongs to a commit's last frame.
constexpr int FrameHeaderSize = 24;
// Writes gathered beyond this go to the file at once; the engine's own
// layer takes less than 128 KB in one write.
constexpr size_t MostGathered = 120 * 1024;

// The vfs given to the engine sits in the same allocation as the data behind it, and pAppData
// leads back from one to the other. The string backs zName, so it has to live as long as the
// registration.
struct Layer {
    sqlite3_vfs vfs{};
    sqlite3_vfs* under = nullptr;
    std::string name;
};

sqlite3_vfs* underOf(sqlite3_vfs* vfs) { return static_cast<Layer*>(vfs->pAppData)->under; }

// A log file: the engine's own file placed after it in the same memory,
// and the writes gathered since the last that went to it.
struct LogFile {
    // This must stay the first member: the engine passes sqlite3_file pointers, and logOf casts
    // them straight to LogFile.
    sqlite3_file base;
    sqlite3_file* under;
    char* bytes;
    // length counts the bytes waiting and capacity the bytes allocated. While length is 0, the
    // value of at has no meaning.
    size_t length, capacity;
    sqlite3_int64 at;        // where bytes[0] goes
    sqlite3_int64 lastPage;  // where the commit's last page goes; -1 none
};

// Rounds up to a multiple of 16 so that the file placed behind the record is aligned: a record of
// 56 bytes gives (56 + 15) & ~15 = 64.
constexpr int underOffset() { return int((sizeof(LogFile) + 15) & ~size_t(15)); }

LogFile* logOf(sqlite3_file* file) { return reinterpret_cast<LogFile*>(file); }
const sqlite3_io_methods* methodsOf(LogFile* f) { return f->under->pMethods; }

// Sends the waiting bytes down in one write. length is cleared before the call, so a write that
// fails is reported once and not repeated by the next operation. The buffer is kept for reuse.
int hand(LogFile* f) {
    f->lastPage = -1;
    if (f->length == 0) return SQLITE_OK;
    const int n = int(f->length);
    f->length = 0;
    return methodsOf(f)->xWrite(f->under, f->bytes, n, f->at);
}

// The buffer is freed and the lower file closed even when the last write fails; that write's error
// then takes precedence over the result of the close.
int logClose(sqlite3_file* file) {
    LogFile* f = logOf(file);
    const int rc = hand(f);
    std::free(f->bytes);
    f->bytes = nullptr;
    f->capacity = 0;
    const int closed = methodsOf(f)->xClose(f->under);
    return rc != SQLITE_OK ? rc : closed;
}

int logRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    LogFile* f = logOf(file);
    // The range asked for may still be in memory, so it has to reach the file before the read.
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    return methodsOf(f)->xRead(f->under, data, amount, offset);
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    LogFile* f = logOf(file);
    const size_t n = size_t(amount);
    // Bytes already held go down first when the new write does not continue them or would push the
    // total past the limit. With at = 32 and 24 bytes held, only a write at 56 continues the run.
    // A single write above the limit is still accepted into an empty buffer.
    if (f->length > 0 && (offset != f->at + sqlite3_int64(f->length) || f->length + n > MostGathered))
        if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    if (f->length + n > f->capacity) {
        // At least doubling keeps reallocations rare over many small appends: with 4096 bytes full
        // and 24 more to come, max(4120, 8192) asks for 8192.
        const size_t want = std::max(f->length + n, f->capacity * 2);
        char* grown = static_cast<char*>(std::realloc(f->bytes, want));
        // A failed realloc leaves the old block valid. Its contents go down first and the new data
        // follows directly, so the order of the writes is kept and lack of memory is not an error.
        if (!grown) {
            if (const int rc = hand(f); rc != SQLITE_OK) return rc;
            return methodsOf(f)->xWrite(f->under, data, amount, offset);
        }
        f->bytes = grown;
        f->capacity = want;
    }
    if (f->length == 0) f->at = offset;
    std::memcpy(f->bytes + f->length, data, n);
    f->length += n;
    // A frame header is recognised by its length alone. One written at 32 with any of bytes 4 to 7
    // set puts the mark at 32 + 24 = 56, where its page belongs.
    if (amount == FrameHeaderSize) {
        const auto* h = static_cast<const unsigned char*>(data);
        if (h[4] | h[5] | h[6] | h[7]) f->lastPage = offset + FrameHeaderSize;
        return SQLITE_OK;
    }
    // With the mark at 56, the page written at 56 sends the run down, so a header held from 32
    // leaves in the same write as its page. Other pages stay in the buffer.
    return offset == f->lastPage ? hand(f) : SQLITE_OK;
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size) {
    LogFile* f = logOf(file);
    // Held bytes written after the cut could lengthen the file again, so they go down before it.
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    return methodsOf(f)->xTruncate(f->under, size);
}

int logSync(sqlite3_file* file, int flags) {
    LogFile* f = logOf(file);
    // A sync covers only what the file has received, so the held bytes have to be written first.
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    return methodsOf(f)->xSync(f->under, flags);
}

int logFileSize(sqlite3_file* file, sqlite3_int64* size) {
    LogFile* f = logOf(file);
    // The lower file does not know about bytes still in memory, and its size would come out too
    // small without this write.
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    return methodsOf(f)->xFileSize(f->under, size);
}

int logLock(sqlite3_file* file, int level) { return methodsOf(logOf(file))->xLock(logOf(file)->under, level); }
int logUnlock(sqlite3_file* file, int level) { return methodsOf(logOf(file))->xUnlock(logOf(file)->under, level); }
int logCheckReservedLock(sqlite3_file* file, int* out) {
    return methodsOf(logOf(file))->xCheckReservedLock(logOf(file)->under, out);
}

int logFileControl(sqlite3_file* file, int op, void* arg) {
    LogFile* f = logOf(file);
    // What a control code touches depends on op, so the held bytes go down before any of them is
    // passed on.
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    return methodsOf(f)->xFileControl(f->under, op, arg);
}

int logSectorSize(sqlite3_file* file) { return methodsOf(logOf(file))->xSectorSize(logOf(file)->under); }
int logDeviceCharacteristics(sqlite3_file* file) {
    return methodsOf(logOf(file))->xDeviceCharacteristics(logOf(file)->under);
}

// A log has no shared memory and no mapping of its own; these only pass on.
int logShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    LogFile* f = logOf(file);
    // Method tables have the shared memory entries only from version 2 on; an older one gets an
    // error instead of a call through a field it lacks.
    return methodsOf(f)->iVersion >= 2 ? methodsOf(f)->xShmMap(f->under, region, size, extend, out) : SQLITE_IOERR;
}
int logShmLock(sqlite3_file* file, int offset, int n, int flags) {
    LogFile* f = logOf(file);
    return methodsOf(f)->iVersion >= 2 ? methodsOf(f)->xShmLock(f->under, offset, n, flags) : SQLITE_IOERR;
}
void logShmBarrier(sqlite3_file* file) {
    LogFile* f = logOf(file);
    if (methodsOf(f)->iVersion >= 2) methodsOf(f)->xShmBarrier(f->under);
}
int logShmUnmap(sqlite3_file* file, int deleteFlag) {
    LogFile* f = logOf(file);
    return methodsOf(f)->iVersion >= 2 ? methodsOf(f)->xShmUnmap(f->under, deleteFlag) : SQLITE_OK;
}
int logFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    LogFile* f = logOf(file);
    *out = nullptr;
    if (const int rc = hand(f); rc != SQLITE_OK) return rc;
    // Without mapping support below, out stays null with SQLITE_OK, which tells the engine to use
    // ordinary reads.
    return methodsOf(f)->iVersion >= 3 ? methodsOf(f)->xFetch(f->under, offset, amount, out) : SQLITE_OK;
}
int logUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p) {
    LogFile* f = logOf(file);
    return methodsOf(f)->iVersion >= 3 ? methodsOf(f)->xUnfetch(f->under, offset, p) : SQLITE_OK;
}

// Version 3 is declared whatever the lower file offers, which is why the shared memory and mapping
// functions check the lower version themselves.
const sqlite3_io_methods logMethods = {
    3, logClose, logRead, logWrite, logTruncate, logSync, logFileSize, logLock, logUnlock, logCheckReservedLock,
    logFileControl, logSectorSize, logDeviceCharacteristics, logShmMap, logShmLock, logShmBarrier, logShmUnmap,
    logFetch, logUnfetch,
};

int layerOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* under = underOf(vfs);
    // Every file but a log is the engine's own, in the same memory.
    if ((flags & SQLITE_OPEN_WAL) == 0) return under->xOpen(under, name, file, flags, outFlags);
    LogFile* f = logOf(file);
    std::memset(f, 0, sizeof(LogFile));
    f->lastPage = -1;
    // The engine allocates szOsFile bytes for each file, enough for both parts, so the lower file
    // needs no allocation of its own.
    f->under = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + underOffset());
    // Cleared before the open, so that a null afterwards shows the lower layer set no methods.
    f->under->pMethods = nullptr;
    const int rc = under->xOpen(under, name, f->under, flags, outFlags);
    // A file the engine's layer left without methods is not closed again.
    f->base.pMethods = f->under->pMethods ? &logMethods : nullptr;
    return rc;
}

// This and the following calls pass the lower vfs as first argument, not this one, because the
// lower layer may look for its own data there.
int layerDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return underOf(vfs)->xDelete(underOf(vfs), name, syncDir);
}
int layerAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return underOf(vfs)->xAccess(underOf(vfs), name, flags, out);
}
int layerFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return underOf(vfs)->xFullPathname(underOf(vfs), name, n, out);
}
void* layerDlOpen(sqlite3_vfs* vfs, const char* name) { return underOf(vfs)->xDlOpen(underOf(vfs), name); }
void layerDlError(sqlite3_vfs* vfs, int n, char* out) { underOf(vfs)->xDlError(underOf(vfs), n, out); }
void (*layerDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return underOf(vfs)->xDlSym(underOf(vfs), handle, symbol);
}
void layerDlClose(sqlite3_vfs* vfs, void* handle) { underOf(vfs)->xDlClose(underOf(vfs), handle); }
int layerRandomness(sqlite3_vfs* vfs, int n, char* out) { return underOf(vfs)->xRandomness(underOf(vfs), n, out); }
int layerSleep(sqlite3_vfs* vfs, int us) { return underOf(vfs)->xSleep(underOf(vfs), us); }
int layerCurrentTime(sqlite3_vfs* vfs, double* out) { return underOf(vfs)->xCurrentTime(underOf(vfs), out); }
int layerGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    // Tested at the call because registration fills this entry in without looking at the lower
    // layer.
    return underOf(vfs)->xGetLastError ? underOf(vfs)->xGetLastError(underOf(vfs), n, out) : 0;
}
int layerCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return underOf(vfs)->xCurrentTimeInt64(underOf(vfs), out);
}
int layerSetSystemCall(sqlite3_vfs* vfs, const char* name, sqlite3_syscall_ptr call) {
    return underOf(vfs)->xSetSystemCall(underOf(vfs), name, call);
}
sqlite3_syscall_ptr layerGetSystemCall(sqlite3_vfs* vfs, const char* name) {
    return underOf(vfs)->xGetSystemCall(underOf(vfs), name);
}
const char* layerNextSystemCall(sqlite3_vfs* vfs, const char* name) {
    return underOf(vfs)->xNextSystemCall(underOf(vfs), name);
}

} // namespace

sqlite3_vfs* RegisterGatheredLogVfs(const char* name, sqlite3_vfs* under, bool makeDefault) {
    if (!name || !under || under->iVersion < 1) return nullptr;
    // Registered layers stay for the life of the process.
    auto* layer = new Layer;
    layer->under = under;
    layer->name = name;
    sqlite3_vfs& v = layer->vfs;
    // Capped at 3, the highest version whose entries are filled in below. A lower version is taken
    // over, so the engine does not expect entries the lower layer lacks.
    v.iVersion = std::min(under->iVersion, 3);
    // Room for the log record, its padding and the lower layer's own file. Files other than logs
    // use the same memory from its start.
    v.szOsFile = underOffset() + under->szOsFile;
    v.mxPathname = under->mxPathname;
    v.zName = layer->name.c_str();
    v.pAppData = layer;
    v.xOpen = layerOpen;
    v.xDelete = layerDelete;
    v.xAccess = layerAccess;
    v.xFullPathname = layerFullPathname;
    // Entries the lower layer leaves null stay null here, so the engine sees the same abilities as
    // without this layer.
    v.xDlOpen = under->xDlOpen ? layerDlOpen : nullptr;
    v.xDlError = under->xDlError ? layerDlError : nullptr;
    v.xDlSym = under->xDlSym ? layerDlSym : nullptr;
    v.xDlClose = under->xDlClose ? layerDlClose : nullptr;
    v.xRandomness = layerRandomness;
    v.xSleep = layerSleep;
    v.xCurrentTime = layerCurrentTime;
    v.xGetLastError = layerGetLastError;
    if (v.iVersion >= 2) v.xCurrentTimeInt64 = under->xCurrentTimeInt64 ? layerCurrentTimeInt64 : nullptr;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = under->xSetSystemCall ? layerSetSystemCall : nullptr;
        v.xGetSystemCall = under->xGetSystemCall ? layerGetSystemCall : nullptr;
        v.xNextSystemCall = under->xNextSystemCall ? layerNextSystemCall : nullptr;
    }
    // The engine keeps the pointer, not a copy, so the layer may be deleted only when registration
    // failed.
    if (sqlite3_vfs_register(&v, makeDefault ? 1 : 0) != SQLITE_OK) {
        delete layer;
        return nullptr;
    }
    return &v;
}

void InstallGatheredLogWrites() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine has to be initialised before its mutexes and layers are used. If that fails,
        // nothing is installed, and since the once flag is spent, later calls do not try again.
        if (sqlite3_initialize() != SQLITE_OK) return;
        // One layer for the process's one engine: a layer over the layer
        // would see whole commits, never a frame's header, and hold them.
        static const char* const name = "corvix-gathered-log";
        sqlite3_mutex* m = sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_APP1);
        sqlite3_mutex_enter(m);
        // The search and the registration happen under the engine's own mutex, so two copies of
        // this code sharing one engine cannot both find the name missing. The default layer of
        // that moment becomes the one beneath.
        if (!sqlite3_vfs_find(name)) RegisterGatheredLogVfs(name, sqlite3_vfs_find(nullptr), true);
        sqlite3_mutex_leave(m);
    });
}

} // namespace platform
