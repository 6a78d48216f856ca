/*
 * Runs bound SQL for purchasing and stocktakes and posts stock movements with the totals that
 * follow them. Both RunBound forms raise when a statement fails, so code after a call can use the
 * result unchecked. PostMovement runs several statements and opens no transaction itself; a caller
 * that needs them to stand or fall together holds a TJoinedTransaction around the call and ends
 * with Commit.
 */
#include "objects/stock/purchasingsql.h"

#include <cmath>

#include "framework/common/raise.h"
#include "platform/clock.h"
#include "platform/datetime.h"

namespace objects::purchasing {

using namespace framework::bo;
using namespace framework::db;

double NowValue() { return platform::toDateTimeValue(platform::clock().now()); }
double TodayValue() { return std::floor(NowValue()); }

TQtDatabaseDirector* GlobalDirector() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    return ds ? ds->Global() : nullptr;
}

TJoinedTransaction::TJoinedTransaction() {
    // tx_ stays empty without a director as well as inside an open transaction; Commit then does
    // nothing.
    if (TQtDatabaseDirector* d = GlobalDirector(); d && !InTransaction(*d))
        tx_.emplace(*d);
}

void TJoinedTransaction::Commit() {
    if (tx_)
        tx_->Commit();
}

std::unique_ptr<TBASEQuery> RunBound(framework::bo::TBASEObjectDB& db, const QString& sql, const TSqlValues& values) {
    framework::bo::TSQLStrings lines;
    lines.Add(sql, values);
    auto q = db.ExecuteSQL(lines);
    if (!q || !q->IsSuccessful())
        framework::RaiseException(QStringLiteral("Error executing query; ") + lines.LiteralText(), QStringLiteral("RunBound"));
    return q;
}

void RunBound(framework::bo::TBASEObjectDB& db, const QString& sql, const TSqlValues& values, const TRowSink& sink) {
    framework::bo::TSQLStrings lines;
    lines.Add(sql, values);
    // Rows reach the sink during this call, so it may have taken some before a failure raises
    // below.
    auto q = db.ExecuteSQL(lines, sink);
    if (!q || !q->IsSuccessful())
        framework::RaiseException(QStringLiteral("Error executing query; ") + lines.LiteralText(), QStringLiteral("RunBound"));
}

void LoadByID(framework::bo::TBASEObject& object, qint32 id, const QString& directorCode) {
    // Set before the early return, so an object without a DB, or an ID of 0, still ends up with
    // the ID asked for.
    object.ID = id;
    if (id == 0 || !object.DB)
        return;
    // With the flag off the Load below goes to the table and not to the cached reference list.
    object.LoadFromReferenceFlag = false;
    object.DB->DirectorCode = directorCode;
    object.DB->SetNew();
    object.DB->Load();
    object.ID = id; // a row that is gone keeps the link's ID
}

void LoadClearedByID(framework::bo::TBASEObject& object, qint32 id, const QString& directorCode) {
    object.Clear();
    LoadByID(object, id, directorCode);
}

bool PieceListHolds(const QString& list, qint32 value) {
    for (const QString& piece : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = piece.trimmed().toLongLong(&ok);
        // "3, x,-5,12" holds 3 and 12 only. Parsing in 64 bits keeps a piece too large for qint32
        // from wrapping round to a match.
        if (ok && n >= 0 && n == value)
            return true;
    }
    return false;
}

qint32 MovementTypeIDByDescription(framework::bo::TBASEObjectDB& db, const QString& description) {
    // Ordered by ID, so the lowest one wins if a description is there twice.
    auto q = RunBound(db, QStringLiteral("select ID from tblMovementType where Description = ? order by ID"), {SqlText(description)});
    if (!q->GetEOF())
        return q->FieldByName(QStringLiteral("ID")).AsInteger();
    RunBound(db, QStringLiteral("insert into tblMovementType (Description) values (?)"), {SqlText(description)});
    auto again = RunBound(db, QStringLiteral("select ID from tblMovementType where Description = ? order by ID"), {SqlText(description)});
    return again->GetEOF() ? 0 : again->FieldByName(QStringLiteral("ID")).AsInteger();
}

void PostMovement(framework::bo::TBASEObjectDB& db, const TMovementPost& p) {
    // Negative quantities pass and take stock down; infinities and NaN would spoil the running
    // totals.
    if (p.quantity == 0 || !std::isfinite(p.quantity))
        return;
    const qint32 type = p.movementTypeID != 0 ? p.movementTypeID : MovementTypeIDByDescription(db, p.movementType);
    RunBound(db,
             QStringLiteral("insert into tblLocationStockMovement (LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, "
                            "Quantity, MediaID, PriceLevelID, TotalPrice, MemberID, AccountID, SaleNumber, EventID) "
                            "values (?, ?, ?, 0, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?)"),
             {SqlInt(p.locationID), SqlInt(p.stockID), SqlInt(p.clerkID), SqlDate(NowValue()), SqlInt(type),
              SqlFloat(p.quantity), SqlInt(p.eventID)});
    if (!p.figures)
        return;
    // COALESCE matters here: NULL plus a quantity would stay NULL.
    auto q = RunBound(db, QStringLiteral("update tblLocationStock set Quantity = COALESCE(Quantity, 0) + ? "
                                         "where LocationID = ? and StockID = ?"),
                      {SqlFloat(p.quantity), SqlInt(p.locationID), SqlInt(p.stockID)});
    // No row touched means the location has no figure for this item yet, so one starts at the
    // posted quantity.
    if (q->GetRowsAffected() == 0)
        RunBound(db, QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (?, ?, ?, 0)"),
                 {SqlInt(p.locationID), SqlInt(p.stockID), SqlFloat(p.quantity)});
    RunBound(db, QStringLiteral("update tblStock set TotalQuantityOnHand = COALESCE(TotalQuantityOnHand, 0) + ? where ID = ?"),
             {SqlFloat(p.quantity), SqlInt(p.stockID)});
}

} // namespace objects::purchasing
