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

framework::db::TQtDatabaseDirector* QtDirectorOf(framework::bo::TBASEObjectDB& db);

// An amount or quantity as it is stored: two decimals, half away from zero
// (the bound two-place value carries the unrounded double).
framework::db::TSqlValue SqlAmount(double v);

// The first column of the first row; an invalid value when there is none
// or the statement failed.
QVariant QueryScalar(framework::bo::TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values = {});
// Every row's first column.
QList<QVariant> QueryColumn(framework::bo::TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values = {});

// Runs the body in one transaction of the director's connection (a
// savepoint of the caller's transaction when one is open); false,
// everything rolled back, when the body throws or answers false.
bool InOneTransaction(framework::bo::TBASEObjectDB& db, const std::function<bool()>& body);

// While one lives on this thread, the next InOneTransaction inside a
// caller's transaction runs its body without a savepoint of its own (those
// its body runs take theirs as before); false when the body throws or
// answers false, its writes left to the caller. For a caller that takes its
// whole transaction back whenever that body fails: the savepoint would take
// back only what the caller's rollback takes back, and on SQLite every page
// the body writes goes first to the savepoint's journal, which beyond
// 64 KiB goes to a temporary file (a sale's header, lines and payments
// write more).
class TCallerRollsBack {
public:
    TCallerRollsBack();
    ~TCallerRollsBack();
    TCallerRollsBack(const TCallerRollsBack&) = delete;
    TCallerRollsBack& operator=(const TCallerRollsBack&) = delete;

private:
    bool before_;
};

} // namespace objects::venue
