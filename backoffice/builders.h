#pragma once
// The SQL-mode update builders: one per data update type. Five read the
// back office and build their messages themselves (clerks, tax, price level
// change, table names, printer text); the others prepare what the update
// engine's builders need (the till's record, its area, fresh record caches)
// and call them with the update thread as their context, so every message
// goes through the thread's senders.
//
// Every builder follows the update message protocol: counted data messages
// with the update's kind tag and the row ID as second tag, then the final
// 'J', or with nothing sent the row closed as passed at once. A builder
// answers false when a send was refused or the till's record could not be
// found (the row stays open), true otherwise. A record cache the builder
// sends from that could not be brought up to date raises before anything is
// sent, so the job's handler leaves the row open too.
//
// Runs on the update thread, reading on its director.

#include <cstdint>
#include <QString>

#include "tillstore/tillrecords.h"

namespace backoffice {

class TThreadSQLTillUpdate;

// Clerk message: 'a', 3 (103 for the full list unless "No Till Resets"),
// then 28-byte entries.
constexpr int ClerkEntryBytes = 28;
constexpr int TaxEntryBytes = 55;
constexpr int MaxTaxEntries = 4;  // 1 + 4 x 55 bytes stay within 256
// Table name message: '2', then 18-byte entries (table number, label).
constexpr int TableNameEntryBytes = 18;
constexpr int TableNamesKind = 17;
// A table's label: the suite code, a blank and the customer code, cut to
// 16 characters and padded with blanks; "OLD " first for an order of
// another event than the location's open one.
QString TableNameLabel(const QString& suiteCode, const QString& customerCode, bool currentEvent);

bool SQLSendClerks(TThreadSQLTillUpdate& t, const QString& idList, bool full);
bool SQLSendTax(TThreadSQLTillUpdate& t);
bool SQLSendPriceLevelChange(TThreadSQLTillUpdate& t, const QString& idList);
bool SQLSendTableNames(TThreadSQLTillUpdate& t);
bool SQLSendPrinterText(TThreadSQLTillUpdate& t, const QString& idList);
bool SQLSendTill(TThreadSQLTillUpdate& t);
bool SQLSendLocation(TThreadSQLTillUpdate& t);
bool SQLSendSystem(TThreadSQLTillUpdate& t);
bool SQLSendCategories(TThreadSQLTillUpdate& t);
// Kind 6 sends the till's keypad; kind 16 (a keypad change the back office
// queued after giving the till another keypad) sends it the same way under
// its own kind and announces it on the till's printer.
bool SQLSendKeypad(TThreadSQLTillUpdate& t, int kind);
bool SQLSendPLU(TThreadSQLTillUpdate& t, const QString& idList, bool full);
bool SQLSendPLUPrice(TThreadSQLTillUpdate& t, const QString& idList, bool enable);
bool SQLSendPrompts(TThreadSQLTillUpdate& t);

// The clerk columns the clerk builder reads, declared for the set-up step.
void DeclareBuilderRows();

// The till's area from the back office into the cleared record: number,
// name, the suite-catering mark, the seat assignment ID, the three link
// sets and the active price levels. False (the record cleared) when the
// till or its location is missing.
bool LoadTillAreaFromSQL(TThreadSQLTillUpdate& t, const tillstore::AreaStruct& area,
                         const tillstore::TillStruct* till = nullptr);

// ---- record caches: true when the store is current or was reloaded,
// false when the back-office list did not load (the store then keeps its
// records and stamp, so the next use tries again).
bool RefreshStockCache(TThreadSQLTillUpdate& t);
bool RefreshCashMediaCache(TThreadSQLTillUpdate& t);
bool RefreshCategoryCache(TThreadSQLTillUpdate& t);
bool RefreshRuleCache(TThreadSQLTillUpdate& t);
bool RefreshGroupCache(TThreadSQLTillUpdate& t);
bool RefreshUpsizeCache(TThreadSQLTillUpdate& t);
bool RefreshExchangeRateCache(TThreadSQLTillUpdate& t);
bool RefreshGraphicCache(TThreadSQLTillUpdate& t);

} // namespace backoffice
