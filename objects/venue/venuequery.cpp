/*
 * Runs questions and grouped writes on the database director behind a companion. The two query
 * functions return the first column of a result, and InOneTransaction picks one of three ways to
 * run a body, depending on whether a transaction is open and whether a TCallerRollsBack lives on
 * the thread. Without a Qt director they give an empty result or false.
 */
#include "objects/venue/venuequery.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TQtDatabaseDirector* QtDirectorOf(TBASEObjectDB& db) { return dynamic_cast<TQtDatabaseDirector*>(db.DatabaseDirector()); }

// 0.125 becomes 12.5, rounds to 13 and is bound as 0.13; -0.125 gives -0.13.
TSqlValue SqlAmount(double v) { return SqlFloat2(std::round(v * 100.0) / 100.0); }

QVariant QueryScalar(TBASEObjectDB& db, const QString& sql, const TSqlValues& values) {
    TQtDatabaseDirector* d = QtDirectorOf(db);
    if (!d)
        return {};
    auto q = d->Run(sql, values);
    if (!q || !q->IsSuccessful() || q->GetEOF() || q->FieldCount() == 0)
        return {};
    return q->Field(0).Value();
}

QList<QVariant> QueryColumn(TBASEObjectDB& db, const QString& sql, const TSqlValues& values) {
    QList<QVariant> out;
    TQtDatabaseDirector* d = QtDirectorOf(db);
    if (!d)
        return out;
    auto q = d->Run(sql, values);
    // A failed statement gives the same empty list as a result without rows, so callers cannot
    // tell them apart.
    if (!q || !q->IsSuccessful() || q->FieldCount() == 0)
        return out;
    for (; !q->GetEOF(); q->Next())
        out << q->Field(0).Value();
    return out;
}

namespace {
thread_local bool callerRollsBack = false;
} // namespace

// Keeps the earlier flag so that nested guards unwind correctly: when an inner one ends, the outer
// one still holds.
TCallerRollsBack::TCallerRollsBack() : before_(callerRollsBack) { callerRollsBack = true; }
TCallerRollsBack::~TCallerRollsBack() { callerRollsBack = before_; }

bool InOneTransaction(TBASEObjectDB& db, const std::function<bool()>& body) {
    TQtDatabaseDirector* d = QtDirectorOf(db);
    if (!d)
        return false;
    try {
        // The guard counts only inside an open transaction; otherwise there is no caller's
        // rollback to rely on.
        if (callerRollsBack && InTransaction(*d)) {
            // The caller's rollback takes back what the body wrote; the
            // body's own InOneTransaction calls take their savepoints.
            callerRollsBack = false;
            bool done = false;
            try {
                done = body();
            } catch (...) {
                done = false;
            }
            // Set again even after a throw, so a further call under the same guard also goes
            // without a savepoint.
            callerRollsBack = true;
            return done;
        }
        if (InTransaction(*d)) {
            // Inside a caller's transaction: a savepoint of it.
            static thread_local int depth = 0;
            // The depth keeps nested names apart: the outer call uses number 1, a call from its
            // body number 2.
            const QString name = QStringLiteral("corvix_venue_%1").arg(++depth);
            const auto run = [&](const QString& sql) {
                auto q = d->Run(sql);
                return q && q->IsSuccessful();
            };
            bool ok = run(QStringLiteral("SAVEPOINT ") + name);
            bool done = false;
            try {
                // If the savepoint could not be set, the body does not run at all.
                done = ok && body();
            } catch (...) {
                done = false;
            }
            if (ok)
                run(done ? QStringLiteral("RELEASE SAVEPOINT ") + name : QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            --depth;
            return done;
        }
        TDbTransaction t(*d);
        // Returning before Commit leaves the rollback to the transaction object's destructor.
        if (!body())
            return false;
        t.Commit();
        return true;
    } catch (const std::exception& e) {
        LogLine(QStringLiteral("Database"), QStringLiteral("Rolled back: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace objects::venue
