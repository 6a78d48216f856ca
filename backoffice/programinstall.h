#pragma once
// The back office's SQL-mode parts in the program: its update source (the
// till records and areas of the back office and the SQL update thread), the
// row kinds it reads, and at the SQL-mode start the program's own
// back-office connection, which the update thread's director and the
// e-mail report schedule use, and the saleable stock items the system
// setup's table covers list offers.

#include <optional>
#include <QString>

namespace backoffice {

void InstallIntoProgram();

// The program's own application manager and back-office connection (its
// "GLOBAL" director): the manager made on the main thread, the connection
// started (its login, version check and workstation) on the calling
// worker. False, with the back office's reason in `why`, when the back
// office cannot be reached: the manager is kept, and a later call tries
// the connection again.
bool OpenProgramBackOffice(QString* why = nullptr);

// A back-office system option's value in SQL mode; nothing in file mode, or
// when the back office has no such option or holds it empty (the reader
// takes its default then). Any thread.
std::optional<QString> BackOfficeSystemOption(int option);

} // namespace backoffice
