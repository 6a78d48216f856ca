#pragma once
// Libraries the system names as "Name.dll" are the platform's "libName.so":
// first the one in the program folder, then the one beside the executable
// (where the build puts the program's own libraries), then whatever the
// library path (the dynamic linker's search) finds. A library is loaded once, its exports are
// looked up by name, and it stays loaded until it is released on its own
// (unloadLibrary) or by unloadLibraries() at exit, which closes the rest in
// the order they were loaded. Addresses resolved from a library are dangling
// once it is released: whoever releases one makes sure nothing calls them.
//
// A library that cannot be found or loaded, and an export it does not have,
// answer nullptr: callers take their "not installed" path. A failed load is
// not remembered, so a library installed later is found on the next call.
// Safe from any thread.

#include <QString>
#include <QStringList>

namespace platform {

// "Name.dll" (or "Name") -> "libName.so"; the extension is matched without
// regard to case.
QString libraryFileName(const QString& dllName);

// The handle of the loaded library, loading it on first use; nullptr when
// missing.
void* loadLibrary(const QString& dllName);
bool libraryAvailable(const QString& dllName);
// The address of an export; nullptr when the library or the export is missing.
void* resolveExport(const QString& dllName, const char* exportName);

template <typename Fn>
Fn resolveFunction(const QString& dllName, const char* exportName) {
    return reinterpret_cast<Fn>(resolveExport(dllName, exportName));
}

// The file each loaded library came from, in load order.
QStringList loadedLibraryPaths();
// Releases one library now and forgets it, so the next load maps it again.
// True when it was released or was not loaded; false when the platform
// refused to close it (it is forgotten all the same: its handle is spent).
bool unloadLibrary(const QString& dllName);
// Closes every loaded library in load order (program exit, tests).
void unloadLibraries();

} // namespace platform
