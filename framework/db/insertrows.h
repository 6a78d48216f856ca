#pragma once
// The dialects' part in an insert of several rows that answers their keys,
// apart from dialect.h (which nearly every unit includes). Any thread.

#include <QString>

namespace framework::db {

class TSqlDialect;

// Suffix that makes an insert of several rows answer each new row's ID, one
// row each, in no order the engine promises (empty: the engine cannot).
QString ReturningIDs(const TSqlDialect& dialect);

} // namespace framework::db
