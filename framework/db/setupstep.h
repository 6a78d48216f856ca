#pragma once
// The back office's set-up step, the program's stand-in for the outside SQL
// set-up program: writes the connection settings as that program would (the
// password scrambled), builds "GLOBAL" from them and creates or widens the
// declared tables, with the version row.
//
//   corvix --setup-back-office [--backend=SQLite|PostgreSQL] [--server=HOST[:PORT]]
//          [--database=NAME] [--login=NAME] [--file=PATH]
//
// The password is read from the environment variable
// CORVIX_BACKOFFICE_PASSWORD (never from the command line, where other
// users of the machine could read it). Settings not given keep their
// stored value; with none stored the back office is the SQLite file
// "backoffice.sqlite" in the program folder.

#include <QStringList>

namespace framework::db {

inline constexpr const char* kSetupBackOfficeOption = "--setup-back-office";

// Registers this layer's tables and procedure bodies (idempotent).
void InstallBackOfficeLayer();

// Runs the step; answers the process's exit code (0 when the schema is set
// up) and prints one line of outcome.
int SetupBackOfficeFromArguments(const QStringList& arguments);

} // namespace framework::db
