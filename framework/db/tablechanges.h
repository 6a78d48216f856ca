#pragma once
// How many statements that may add, rename or remove a table (a definition,
// or a rollback, which can take back one made in its transaction) this
// process has run through the database layer. The directors keep the tables
// they found until it moves.
//
// Internal to the database layer.

#include <QtGlobal>

namespace framework::db {

quint64 TableListChanges();

} // namespace framework::db
