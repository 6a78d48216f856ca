#include "tests/support/sqlitepowercut.h"

#include <sqlite3.h>
#include <cassert>
#include <cstring>
#include <string>
#include <QFile>

namespace testsupport {

struct SqlitePowerCut::Impl {
    struct Durable {
        bool exists = false;
        QByteArray bytes;
        int syncs = 0;
        bool database = false;
    };
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    mutable std::mutex mu;
    std::map<std::string, Durable> files;
    bool cut = false;
};

namespace {

SqlitePowerCut::Impl* active = nullptr;

// The wrapper's handle; the default VFS's own handle follows it.
struct CutFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;
};
static_assert(sizeof(CutFile) % 8 == 0, "the wrapped handle follows, aligned");

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }
SqlitePowerCut::Impl* implOf(sqlite3_vfs* vfs) { return static_cast<SqlitePowerCut::Impl*>(vfs->pAppData); }

// The file's whole content, read through its own handle: a handle of our
// own on a database file would drop the connection's locks when closed.
bool readWhole(sqlite3_file* real, QByteArray& out) {
    sqlite3_int64 size = 0;
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return false;
    out = QByteArray(qsizetype(size), '\0');
    return size == 0 || real->pMethods->xRead(real, out.data(), int(size), 0) == SQLITE_OK;
}

int cutClose(sqlite3_file* f) {
    CutFile* c = reinterpret_cast<CutFile*>(f);
    const int rc = c->real->pMethods ? c->real->pMethods->xClose(c->real) : SQLITE_OK;
    delete c->path;
    c->path = nullptr;
    return rc;
}
int cutRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), b, n, at); }
int cutWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, at);
}
int cutTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int cutSync(sqlite3_file* f, int flags) {
    CutFile* c = reinterpret_cast<CutFile*>(f);
    const int rc = c->real->pMethods->xSync(c->real, flags);
    if (rc != SQLITE_OK || !c->path || !active) return rc;
    QByteArray now;
    if (!readWhole(c->real, now)) return rc;
    std::lock_guard lock(active->mu);
    if (active->cut) return rc;
    SqlitePowerCut::Impl::Durable& d = active->files[*c->path];
    d.exists = true;
    d.bytes = now;
    ++d.syncs;
    return rc;
}
int cutFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int cutLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int cutUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int cutCheckReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int cutFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int cutSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int cutDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int cutShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int cutShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void cutShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int cutShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int cutFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), at, n, out);
}
int cutUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); }

const sqlite3_io_methods cutMethods = {
    3,           cutClose,    cutRead,      cutWrite,      cutTruncate, cutSync,    cutFileSize,
    cutLock,     cutUnlock,   cutCheckReserved, cutFileControl, cutSectorSize, cutDevice, cutShmMap,
    cutShmLock,  cutShmBarrier, cutShmUnmap, cutFetch,     cutUnfetch,
};

int cutOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    SqlitePowerCut::Impl* impl = implOf(vfs);
    CutFile* c = reinterpret_cast<CutFile*>(f);
    c->base.pMethods = nullptr;
    c->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(CutFile));
    c->path = nullptr;
    std::memset(c->real, 0, size_t(impl->real->szOsFile));
    std::string path = name ? std::string(name) : std::string();
    const bool existed = name && QFile::exists(QString::fromStdString(path));
    const int rc = impl->real->xOpen(impl->real, name, c->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (c->real->pMethods) c->real->pMethods->xClose(c->real);
        return rc;
    }
    c->base.pMethods = &cutMethods;
    if (!name) return rc;
    c->path = new std::string(path);
    QByteArray before;
    const bool read = existed && readWhole(c->real, before);
    std::lock_guard lock(impl->mu);
    auto [at, fresh] = impl->files.try_emplace(path);
    if (flags & SQLITE_OPEN_MAIN_DB) at->second.database = true;
    if (fresh && read) {
        at->second.exists = true;
        at->second.bytes = before;
    }
    return rc;
}

int cutDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    SqlitePowerCut::Impl* impl = implOf(vfs);
    const int rc = impl->real->xDelete(impl->real, name, syncDir);
    if (rc == SQLITE_OK && name) {
        std::lock_guard lock(impl->mu);
        if (!impl->cut) {
            auto at = impl->files.find(name);
            if (at != impl->files.end()) {
                at->second.exists = false;
                at->second.bytes.clear();
            }
        }
    }
    return rc;
}

int cutAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return implOf(vfs)->real->xAccess(implOf(vfs)->real, name, flags, out);
}
int cutFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return implOf(vfs)->real->xFullPathname(implOf(vfs)->real, name, n, out);
}
void* cutDlOpen(sqlite3_vfs* vfs, const char* name) { return implOf(vfs)->real->xDlOpen(implOf(vfs)->real, name); }
void cutDlError(sqlite3_vfs* vfs, int n, char* out) { implOf(vfs)->real->xDlError(implOf(vfs)->real, n, out); }
void (*cutDlSym(sqlite3_vfs* vfs, void* lib, const char* symbol))(void) {
    return implOf(vfs)->real->xDlSym(implOf(vfs)->real, lib, symbol);
}
void cutDlClose(sqlite3_vfs* vfs, void* lib) { implOf(vfs)->real->xDlClose(implOf(vfs)->real, lib); }
int cutRandomness(sqlite3_vfs* vfs, int n, char* out) { return implOf(vfs)->real->xRandomness(implOf(vfs)->real, n, out); }
int cutSleep(sqlite3_vfs* vfs, int us) { return implOf(vfs)->real->xSleep(implOf(vfs)->real, us); }
int cutCurrentTime(sqlite3_vfs* vfs, double* out) { return implOf(vfs)->real->xCurrentTime(implOf(vfs)->real, out); }
int cutLastError(sqlite3_vfs* vfs, int n, char* out) { return implOf(vfs)->real->xGetLastError(implOf(vfs)->real, n, out); }
int cutCurrentTime64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return implOf(vfs)->real->xCurrentTimeInt64(implOf(vfs)->real, out);
}

} // namespace

SqlitePowerCut::SqlitePowerCut() : impl_(std::make_unique<Impl>()) {
    assert(!active && "one power cut at a time");
    sqlite3_initialize();
    Impl& i = *impl_;
    i.real = sqlite3_vfs_find(nullptr);
    i.vfs.iVersion = 2;
    i.vfs.szOsFile = int(sizeof(CutFile)) + i.real->szOsFile;
    i.vfs.mxPathname = i.real->mxPathname;
    i.vfs.zName = "corvix-powercut";
    i.vfs.pAppData = &i;
    i.vfs.xOpen = cutOpen;
    i.vfs.xDelete = cutDelete;
    i.vfs.xAccess = cutAccess;
    i.vfs.xFullPathname = cutFullPathname;
    i.vfs.xDlOpen = cutDlOpen;
    i.vfs.xDlError = cutDlError;
    i.vfs.xDlSym = cutDlSym;
    i.vfs.xDlClose = cutDlClose;
    i.vfs.xRandomness = cutRandomness;
    i.vfs.xSleep = cutSleep;
    i.vfs.xCurrentTime = cutCurrentTime;
    i.vfs.xGetLastError = cutLastError;
    i.vfs.xCurrentTimeInt64 = cutCurrentTime64;
    active = &i;
    sqlite3_vfs_register(&i.vfs, 1);
}

SqlitePowerCut::~SqlitePowerCut() {
    sqlite3_vfs_unregister(&impl_->vfs);
    active = nullptr;
}

void SqlitePowerCut::cut() {
    std::lock_guard lock(impl_->mu);
    impl_->cut = true;
}

void SqlitePowerCut::restore() {
    std::lock_guard lock(impl_->mu);
    for (const auto& [path, d] : impl_->files) {
        const QString name = QString::fromStdString(path);
        if (d.database) QFile::remove(name + QStringLiteral("-shm"));
        if (!d.exists) {
            QFile::remove(name);
            continue;
        }
        QFile f(name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(d.bytes);
    }
    impl_->cut = false;
}

int SqlitePowerCut::syncs(const QString& path) const {
    std::lock_guard lock(impl_->mu);
    const auto at = impl_->files.find(path.toStdString());
    return at == impl_->files.end() ? 0 : at->second.syncs;
}

} // namespace testsupport
