#pragma once
// The dialects' part in an insert of several rows whose keys the engine
// makes (the identity column), apart from dialect.h, which nearly every
// unit includes. Any thread.

#include <cstddef>

#include <QString>

#include "platform/rowstext.h"

namespace framework::db {

class TSqlDialect;

// How the engine tells the keys it gave the rows of one such insert.
struct TInsertRowsKeys {
    enum TAnswer {
        None,        // it cannot: each row goes by an insert of its own
        Rows,        // the insert with `suffix` answers a row per key, in no set order
        Consecutive, // one key above the table's highest for each row in the
                     // order listed; the connection's last insert ID is the last row's
    };
    TAnswer answer = None;
    QString suffix;
};
TInsertRowsKeys InsertRowsKeys(const TSqlDialect& dialect);

// The text of a statement of several rows (the platform layer's, which
// the till side uses too).
using platform::RowsText;

} // namespace framework::db
