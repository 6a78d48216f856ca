/*
 * Ties the local database, its queries and its four declared tables together and lends them to the
 * till-side helpers. The constructor describes the tables through declare; Connect opens the
 * connection, and EnsureDeclaredTables creates what is missing from those descriptions.
 * InstallTillStoreLinks hands out pointers to this object, so it must stay alive until its
 * destructor takes them back.
 */
#include "localdb/localdata.h"

#include "localdb/writers.h"
#include "platform/programfolder.h"
#include "tillstore/clerkclock.h"
#include "tillstore/saleamounts.h"

namespace localdb {

using platform::FieldType;
using platform::IndexDef;

QString AliasFolder(bool cxdbSwitch) {
    return platform::programFolder() + (cxdbSwitch ? QStringLiteral("CXDB/") : QStringLiteral("Corvix32DB/"));
}

LocalData::LocalData(const QString& aliasFolder)
    : Database1(QString::fromLatin1(DatabaseName), aliasFolder),
      qryGeneral(Database1),
      qryGeneral2(Database1),
      AreaTable(Database1, QStringLiteral("Areas")),
      TillTable(Database1, QStringLiteral("Tills")),
      SalesTable(Database1, QStringLiteral("Sales")),
      ExceptionsTable(Database1, QStringLiteral("Exceptions")) {
    declare();
}

LocalData::~LocalData() {
    if (!linked_) return;
    // Left alone when another database has been set since.
    if (tillstore::ClerkDatabase() == &Database1) tillstore::SetClerkDatabase(nullptr);
    tillstore::SaleAmountHooks h = tillstore::SaleAmountHooksInForce();
    // These two hooks capture this and would call into a destroyed object; editionLevel and the
    // other hooks stay in force.
    h.setPointsInTable = nullptr;
    h.setBalanceInTable = nullptr;
    tillstore::SetSaleAmountHooks(std::move(h));
}

void LocalData::declare() {
    // Shared by the four tables, each of which has an ID column to carry it.
    const IndexDef primary{QString(), QStringLiteral("ID"), platform::ixPrimary | platform::ixUnique};
    AreaTable.fieldDefs = {{"ID", FieldType::Integer, 0}, {"Name", FieldType::Char, 50}};
    TillTable.fieldDefs = AreaTable.fieldDefs;
    SalesTable.fieldDefs = {{"ID", FieldType::AutoInc, 0},     {"AreaID", FieldType::Integer, 0},
                            {"TillID", FieldType::Integer, 0}, {"SaleTotal", FieldType::Currency, 0},
                            {"Transactions", FieldType::Integer, 0}};
    ExceptionsTable.fieldDefs = {{"ID", FieldType::AutoInc, 0},        {"Type", FieldType::Integer, 0},
                                 {"LoggedTime", FieldType::Time, 0},   {"LoggedDate", FieldType::Date, 0},
                                 {"LoggedClerk", FieldType::Integer, 0}, {"LoggedTill", FieldType::Integer, 0},
                                 {"HandledTime", FieldType::Time, 0},  {"HandledDate", FieldType::Date, 0},
                                 {"HandledClerk", FieldType::Integer, 0}, {"Handled", FieldType::Boolean, 0}};
    for (platform::LocalTable* t : {&AreaTable, &TillTable, &SalesTable, &ExceptionsTable}) t->indexDefs = {primary};
}

void LocalData::InstallTillStoreLinks(std::function<int()> editionLevel) {
    // Tells the destructor there is something to take back; an object never linked leaves the
    // hooks alone.
    linked_ = true;
    tillstore::SetClerkDatabase(&Database1);
    // Starts from the hooks in force, so those not set here survive.
    tillstore::SaleAmountHooks h = tillstore::SaleAmountHooksInForce();
    h.editionLevel = std::move(editionLevel);
    h.setPointsInTable = [this](int32_t member, double points) { return SetCustomerPointsInDB(qryGeneral, member, points); };
    h.setBalanceInTable = [this](int32_t member, double balance) { return SetCustomerBalanceInDB(qryGeneral, member, balance); };
    tillstore::SetSaleAmountHooks(std::move(h));
}

void LocalData::Connect() { Database1.connection(); }

void LocalData::EnsureDeclaredTables() {
    for (platform::LocalTable* t : {&AreaTable, &TillTable, &SalesTable, &ExceptionsTable})
        if (!t->exists()) t->createTable();
}

void LocalData::EmptyDeclaredTables() {
    // One commit covers the four tables: an exception on the way skips it. A missing table is
    // passed over, not created.
    platform::LocalTransaction tx(Database1);
    for (platform::LocalTable* t : {&AreaTable, &TillTable, &SalesTable, &ExceptionsTable})
        if (t->exists()) t->emptyTable();
    tx.commit();
}

} // namespace localdb
