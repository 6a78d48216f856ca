#pragma once
// The till side's file access. Names are relative to the program folder;
// a handle is a file-layer handle and -1 means failure. ReadExact and
// WriteExact close the file themselves on a short transfer and set the
// handle to -1, so a caller that sees false never closes it again.
// Open flags are POSIX flags (O_RDONLY, O_RDWR, O_CREAT, O_TRUNC ...);
// there is no text mode on this platform, every file is binary.

#include <cstdint>
#include <QString>
#include "platform/files.h"

namespace tillstore {

class SystemSettingsStruct;

using platform::ShareMode;

int OpenFileShared(const QString& path, int flags, ShareMode share, int permission = 0600);
int OpenProgramFile(const QString& name, int flags, ShareMode share, int permission = 0600);
// System folder + name; the program folder when no system folder is known.
int OpenSystemDirectoryFile(const QString& name, int flags, ShareMode share, int permission = 0600);
// The settings file (BaseName + ".sys"), in the system folder when the
// settings live there.
int OpenSystemFile(int flags, ShareMode share, int permission = 0600);

bool ReadExact(int& handle, void* buffer, int64_t length);
bool WriteExact(int& handle, const void* data, int64_t length);

// Writes the whole settings block at offset 0 of an open settings file;
// nothing when the handle is -1.
void WriteSystemSettings(const SystemSettingsStruct& settings, int& handle);

// 0 on success, -1 on failure.
int RemoveFilePath(const QString& path);
int DeleteProgramFile(const QString& name);
int RenameProgramFile(const QString& oldName, const QString& newName);
bool ProgramFileExists(const QString& name);

// Copies the whole source (from its start) to the target's current
// position; false when either handle is -1 or a transfer fails (a failed
// write leaves the target closed and its handle -1).
bool CopyHandleContents(int& source, int& target);

} // namespace tillstore
