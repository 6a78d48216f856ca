#pragma once
// The local database's part in the running program: the main window's
// connection and tables, the logon's clerk table, the PLU cost upgrade's
// queries, and the till side's links into the database. The program entry
// calls InstallIntoProgram once, before the program runs; the database
// itself is opened when the main window builds its local tables and closed
// when it is destroyed. Main thread.

namespace localdb {

class LocalData;

void InstallIntoProgram();

// The main window's local database while it is open; null otherwise.
LocalData* ProgramLocalData();

} // namespace localdb
