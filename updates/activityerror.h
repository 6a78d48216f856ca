#pragma once
// Two things the till side shares with the module-library binder: the path
// of the data-access library and the one way the binder reports an error.
//
// DataAccessLibraryPath is set on the main thread during start-up (program
// folder + "Quenby.dll") and only read afterwards; until it is set it is
// composed from the program folder as it stands at the first read.
// LogActivityError may be called from any thread.

#include <QString>

namespace updates {

QString DataAccessLibraryPath();
void SetDataAccessLibraryPath(const QString& path);

// A lasting, shown line of the main activity list (and the journal).
void LogActivityError(const QString& text);

} // namespace updates
