/*
 * Opens, transfers, renames and deletes files for the till side through the platform file layer.
 * The openers turn a name into a full path and pass it on to OpenFileShared, which makes the open
 * call. The transfer functions take the handle by reference: a failed transfer closes it and hands
 * -1 back to the caller, and later transfers turn that handle away at once.
 */
#include "tillstore/filehelpers.h"

#include "platform/programfolder.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"

namespace tillstore {

using platform::files;

int OpenFileShared(const QString& path, int flags, ShareMode share, int permission) {
    if (path.isEmpty()) return -1;
    return files().open(path, flags, share, permission);
}

int OpenProgramFile(const QString& name, int flags, ShareMode share, int permission) {
    if (name.isEmpty()) return -1;
    return OpenFileShared(platform::programPath(name), flags, share, permission);
}

int OpenSystemDirectoryFile(const QString& name, int flags, ShareMode share, int permission) {
    const QString folder = SystemDirectory();
    // Without a system folder, folder + name would be a bare relative name, so the program folder
    // supplies the path.
    if (folder.isEmpty()) return OpenProgramFile(name, flags, share, permission);
    return OpenFileShared(folder + name, flags, share, permission);
}

int OpenSystemFile(int flags, ShareMode share, int permission) {
    const QString name = BaseName() + QStringLiteral(".sys");
    return SettingsInSystemFolder() ? OpenSystemDirectoryFile(name, flags, share, permission)
                                    : OpenProgramFile(name, flags, share, permission);
}

bool ReadExact(int& handle, void* buffer, int64_t length) {
    if (handle < 0) return false;
    if (platform::readExact(handle, buffer, length)) return true;
    files().close(handle);
    handle = -1;
    return false;
}

bool WriteExact(int& handle, const void* data, int64_t length) {
    if (handle < 0) return false;
    if (platform::writeExact(handle, data, length)) return true;
    files().close(handle);
    handle = -1;
    return false;
}

void WriteSystemSettings(const SystemSettingsStruct& settings, int& handle) {
    if (handle < 0) return;
    // Earlier reads may have moved the position. A failed seek leaves the handle open; a failed
    // write is seen only by the handle turning -1.
    if (files().seek(handle, 0, SEEK_SET) != 0) return;
    WriteExact(handle, settings.data(), SystemSettingsStruct::Size);
}

int RemoveFilePath(const QString& path) { return files().remove(path) ? 0 : -1; }

int DeleteProgramFile(const QString& name) { return RemoveFilePath(platform::programPath(name)); }

int RenameProgramFile(const QString& oldName, const QString& newName) {
    return files().rename(platform::programPath(oldName), platform::programPath(newName)) ? 0 : -1;
}

bool ProgramFileExists(const QString& name) { return files().exists(platform::programPath(name)); }

bool CopyHandleContents(int& source, int& target) {
    if (source < 0 || target < 0) return false;
    if (files().seek(source, 0, SEEK_SET) != 0) return false;
    char buffer[10000];
    for (;;) {
        // A read may return less than the buffer holds, so n bytes are written, not 10000; only a
        // read of 0 ends the copy.
        const qint64 n = files().read(source, buffer, sizeof buffer);
        if (n == 0) return true;
        // A read error leaves both handles open, unlike a failed write.
        if (n < 0) return false;
        if (!WriteExact(target, buffer, n)) return false;
    }
}

} // namespace tillstore
