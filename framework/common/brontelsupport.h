#pragma once
// File-drop exchange. Another program writes files named "<device>.<ext>"
// into a drop folder; a reader lists them, claims one by renaming it to
// "~<device>.<ext>" in the same folder (the rename is atomic, so of several
// readers only one wins), opens the claimed file exclusively (flock, through
// platform/files), reads it and deletes it. A writer appends to its own file
// with repeated attempts while another holds it.
// Folders end with '/'. Plain functions, any thread; a handle handed out
// belongs to the caller (platform::FileHandle closes it).

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/files.h"

namespace framework {

// folder + name of every entry matching "*.<extension>" (folders and names
// that begin with '~' included, as the file system lists them); nullopt
// when nothing matches.
std::optional<QStringList> brontelGetFileNames(const QString& folder, const QString& extension);

// Claims and opens a drop file; on success fileName becomes the claimed
// name. A path that already holds '~' is taken as claimed.
bool brontelGrabFile(platform::FileHandle& stream, QString& fileName);

// brontelGrabFile, then the whole file into memory; the file is deleted.
bool brontelGrabFileMemMap(QByteArray& contents, QString& fileName);

// Opens a file for appending (created when missing), up to 11 attempts.
bool brontelWriteFile(platform::FileHandle& stream, const QString& fileName);

// The device number of a drop file ("~17.xml" and "17.xml" give 17); 0
// when the name holds no '.' or its number is not one.
int16_t brontelDeviceIDFromFilename(const QString& fileName);

} // namespace framework
