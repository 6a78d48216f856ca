#pragma once
// The main window's data components: the local database, the two general
// queries and the four declared tables other parts of the program write or
// empty. Created with the main window on the main thread and used from it;
// a worker that needs the database uses Database1 from its own thread, which
// gives it a connection of its own.

#include <functional>
#include <QString>
#include "platform/localtables.h"

namespace localdb {

constexpr char DatabaseName[] = "CorvixDB";
constexpr char AliasName[] = "Corvix32DB";

// The alias folder under the program folder: "Corvix32DB/", or "CXDB/" when
// the program was started with "/maud" or "/novel".
QString AliasFolder(bool cxdbSwitch);

class LocalData {
public:
    explicit LocalData(const QString& aliasFolder);
    // Takes back what InstallTillStoreLinks handed out.
    ~LocalData();
    LocalData(const LocalData&) = delete;
    LocalData& operator=(const LocalData&) = delete;

    platform::LocalDatabase Database1;
    platform::LocalQuery qryGeneral;
    platform::LocalQuery qryGeneral2;
    platform::LocalTable AreaTable;        // "Areas"
    platform::LocalTable TillTable;        // "Tills"
    platform::LocalTable SalesTable;       // "Sales"
    platform::LocalTable ExceptionsTable;  // "Exceptions"

    // Opens the main thread's connection. Throws LocalTableError.
    void Connect();
    // Creates any of the four declared tables that is missing from their
    // declared definitions; existing ones are used as found.
    void EnsureDeclaredTables();
    // "#ResetTotals": empties the four tables, keeping them and their
    // definitions.
    void EmptyDeclaredTables();

    // Points the till-side helpers at this database: the clerk look-ups and
    // clocking, and the member changes the sale helpers mirror into
    // tblCustomer (through qryGeneral) at the analysis edition.
    void InstallTillStoreLinks(std::function<int()> editionLevel);

private:
    void declare();
    bool linked_ = false;
};

} // namespace localdb
