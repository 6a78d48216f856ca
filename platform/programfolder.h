#pragma once
// The program folder: the folder of the executable unless CORVIX_HOME names
// another. Every data file, record file, journal and the local database live
// there. The path returned always ends with '/'.

#include <QString>

namespace platform {

QString programFolder();
// Sets the folder explicitly (start-up after reading the environment, tests).
void setProgramFolder(const QString& folder);
// Resolves CORVIX_HOME or the executable's folder; does not change the setting.
QString defaultProgramFolder();
// programFolder() + name
QString programPath(const QString& name);

} // namespace platform
