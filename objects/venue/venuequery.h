#pragma once
// The venue kinds' questions to tables other than their own (sales, events,
// stock rows) and their multi-statement writes. A question runs on the
// companion's director without touching the companion's table state; a
// write of several statements runs in one transaction, all or none.
//
// Threads: the calling thread's connection of the director.

#include <functional>
#include <QVariant>

#include "framework/bo/bobjectdb.h"

namespace framework::db {
class TQtDatabaseDirector;
}

namespace objects::venue {

using namespace framework::bo;

framework::db::TQtDatabaseDirector* QtDirectorOf(TBASEObjectDB& db);

// An amount or quantity as it is stored: two decimals, half away from zero
// (the bound two-place value carries the unrounded double).
framework::db::TSqlValue SqlAmount(double v);

// The first column of the first row; an invalid value when there is none
// or the statement failed.
QVariant QueryScalar(TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values = {});
// Every row's first column.
QList<QVariant> QueryColumn(TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values = {});

// Runs the body in one transaction of the director's connection (a
// savepoint of the caller's transaction when one is open); false,
// everything rolled back, when the body throws or answers false.
bool InOneTransaction(TBASEObjectDB& db, const std::function<bool()>& body);

} // namespace objects::venue
