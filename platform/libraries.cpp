/*
 * Loads shared libraries by their Windows-style names and keeps each handle in a list guarded by a
 * mutex, so repeated requests get the same handle. Looking up an export or asking whether a
 * library is available loads it as a side effect. Unloading takes entries off the list first and
 * closes them after the lock is released.
 */
#include "platform/libraries.h"

#include <dlfcn.h>
#include <mutex>
#include <vector>
#include <QFile>
#include <QFileInfo>

#include "platform/programfolder.h"

namespace platform {

namespace {

struct Loaded {
    QString key;   // file name, the identity of a library
    QString path;  // where it was found
    void* handle;
};

std::mutex mu;
std::vector<Loaded> loaded;

void* openFile(const QString& path, QString& foundAt) {
    void* h = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    foundAt = path;
    return h;
}

} // namespace

QString libraryFileName(const QString& dllName) {
    // The folder and a .dll ending in either case are dropped, the rest keeps its case:
    // bin/Foo.DLL becomes libFoo.so.
    QString base = QFileInfo(dllName).fileName();
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) base.chop(4);
    return QStringLiteral("lib") + base + QStringLiteral(".so");
}

void* loadLibrary(const QString& dllName) {
    const QString file = libraryFileName(dllName);
    // An empty name, or just ".dll", comes out as lib.so and is refused.
    if (file == QLatin1String("lib.so")) return nullptr;
    // Held from the search to the push_back, so two threads asking for one library get a single
    // entry.
    std::lock_guard lk(mu);
    for (const auto& l : loaded)
        if (l.key == file) return l.handle;

    QString foundAt;
    void* h = nullptr;
    const QString local = programPath(file);
    if (QFileInfo::exists(local)) h = openFile(local, foundAt);
    // The libraries the build puts beside the program's executable.
    const QString beside = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
                           QLatin1Char('/') + file;
    if (!h && QFileInfo::exists(beside)) h = openFile(beside, foundAt);
    // A bare file name makes the dynamic linker search the library path.
    if (!h) h = openFile(file, foundAt);
    if (!h) return nullptr;
    // When the linker's search found the library, foundAt is the bare file name, so
    // loadedLibraryPaths can list an entry without a folder.
    loaded.push_back(Loaded{file, foundAt, h});
    return h;
}

bool libraryAvailable(const QString& dllName) { return loadLibrary(dllName) != nullptr; }

void* resolveExport(const QString& dllName, const char* exportName) {
    void* h = loadLibrary(dllName);
    if (!h || !exportName) return nullptr;
    return ::dlsym(h, exportName);
}

QStringList loadedLibraryPaths() {
    std::lock_guard lk(mu);
    QStringList out;
    for (const auto& l : loaded) out << l.path;
    return out;
}

// A library that is not in the list counts as success. Pointers obtained from resolveExport must
// not be used after this.
bool unloadLibrary(const QString& dllName) {
    const QString file = libraryFileName(dllName);
    void* handle = nullptr;
    {
        std::lock_guard lk(mu);
        for (auto it = loaded.begin(); it != loaded.end(); ++it) {
            if (it->key != file) continue;
            handle = it->handle;
            loaded.erase(it);
            break;
        }
    }
    // Closed outside the lock: a library's own unload code may load another.
    return !handle || ::dlclose(handle) == 0;
}

void unloadLibraries() {
    std::vector<Loaded> closing;
    {
        std::lock_guard lk(mu);
        // The swap leaves an empty list behind, so a library loaded while these are closing is
        // entered there and stays loaded.
        closing.swap(loaded);
    }
    for (const auto& l : closing) ::dlclose(l.handle);
}

} // namespace platform
