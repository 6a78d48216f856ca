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

// The SQL-mode start's look at the back office the settings name, on a
// connection of its own: when it lacks any declared table or column, or
// holds a text narrower than declared (a back office of an older version),
// it is widened as the set-up step widens it and the activity journal says
// what was added; where that fails (a login that may not alter tables) the
// journal says what is missing and how to mend it. Nothing is said when
// nothing is missing or the back office cannot be reached (the start's own
// connection names that). Waits on the back office: it belongs to the
// start's back-office work, off the main loop, before the data-access
// module serves from the tables.
void WidenBackOfficeAtStart();

} // namespace framework::db
