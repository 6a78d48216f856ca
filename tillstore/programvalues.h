#pragma once
// Process-wide names that start-up settles and the till side reads: the base
// name of every data file, the title written into record file headers and
// where the settings file lives. Start-up (the shell) sets them once before
// any record store exists; until then they hold the plain program defaults.
// Set from the main thread before the stores are made; read from anywhere.

#include <QString>

namespace tillstore {

// Executable's base name (after the edition step); data files are
// ProgramFolder + BaseName + a fixed extension.
QString BaseName();
void SetBaseName(const QString& name);

// The edition's title followed by " system file ": the first line of every
// record file header.
QString RecordFileTitle();
void SetRecordFileTitle(const QString& title);

// Set by "/localreg": the settings file then lives in the system folder.
bool SettingsInSystemFolder();
void SetSettingsInSystemFolder(bool on);

// The machine-wide folder that stands in for the Windows system folder
// (ends with '/'); empty when none is known, and then the program folder is
// used instead.
QString SystemDirectory();
void SetSystemDirectory(const QString& folder);

} // namespace tillstore
