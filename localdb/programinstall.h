#pragma once
// The local database's part in the running program: the main window's
// connection and tables, the logon's clerk table, the PLU cost upgrade's
// queries, and the till side's links into the database. The program entry
// calls InstallIntoProgram once, before the program runs; the database
// itself is opened when the main window builds its local tables and closed
// when it is destroyed. Main thread.

#include <functional>

#include <QString>

namespace platform {
class LocalDatabase;
class LocalQuery;
}

namespace localdb {

class LocalData;

// What the program entry hands the local database: the shell's answers it
// needs when the main window builds the local tables.
struct ProgramInputs {
    // The alias folder of the local database (full path).
    std::function<QString()> aliasFolder;
    // The edition level the tables are seeded for.
    std::function<int()> editionLevel;
    // Seeds the default tool buttons into a newly made tool-button table.
    std::function<void(platform::LocalQuery& query, bool kitchenMonitor)> seedToolButtons;
};

void InstallIntoProgram(ProgramInputs inputs);

// The main window's local database while it is open; null otherwise.
LocalData* ProgramLocalData();
// Its connection (the logon's clerk table); null while it is closed.
platform::LocalDatabase* ProgramDatabaseConnection();

} // namespace localdb
