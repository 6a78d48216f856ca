#pragma once
// Small helpers the purchasing and stocktake units share: the rounding the
// stored columns keep, the current time, one transaction on this thread's
// "GLOBAL" connection that joins a caller's open transaction instead of
// starting a second one, and one bound statement run on that connection.
//
// Threads: the caller's thread and its own connection.

#include <cmath>
#include <memory>
#include <optional>
#include <QString>

#include "framework/bo/bobjectdb.h"
#include "framework/bo/kind.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"

namespace objects::purchasing {

inline double RoundPlaces(double value, int places) {
    if (!std::isfinite(value))
        return 0;
    const double f = std::pow(10.0, places);
    return std::round(value * f) / f;
}
inline double Round2(double v) { return RoundPlaces(v, 2); }
inline double Round10(double v) { return RoundPlaces(v, 10); }
// A quantity or price from outside: not a number counts as 0.
inline double Finite(double v) { return std::isfinite(v) ? v : 0.0; }
// A cost column of an order or delivery: written as a two-place figure, a
// value that is no number as 0.
template <auto M, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
auto CostColumn(const char* name) {
    auto c = framework::bo::Column<M, C>(name);
    c.value = [](const C& o) { return framework::db::SqlFloat2(Finite(o.*M)); };
    return c;
}

// A state column of an order, delivery or stocktake: the state (a class
// with GetAsChar, SetAsChar and Assign) stored as its letter; a clear
// makes it new.
template <auto M, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
framework::bo::TKindColumn<C> StateColumn(const char* name) {
    using V = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Value;
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Text, 1, [](const C& o) { return framework::db::SqlText((o.*M).GetAsChar()); },
        [](C& o, const framework::db::TFieldValue& f) { (o.*M).SetAsChar(f.AsString()); },
        [](C& to, const C& from) { (to.*M).Assign(from.*M); }, [](C& o) { o.*M = V{}; });
}

// A float column written rounded to Places decimals (a value that is no
// number as 0), read as stored.
template <auto M, int Places, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
auto RoundedColumn(const char* name) {
    auto c = framework::bo::Column<M, C>(name);
    c.value = [](const C& o) { return framework::db::SqlFloat(RoundPlaces(o.*M, Places)); };
    return c;
}

// A figure of a kind's quantity (Q, a TStockQuantity member; F its Amount
// or AltPrice): written rounded to Places decimals (a value that is no
// number as 0), read as stored. The kind assigns and clears the quantity as
// a whole.
template <auto Q, auto F, int Places, class C = typename framework::bo::kinddetail::MemberOf<decltype(Q)>::Class>
framework::bo::TKindColumn<C> QuantityFigure(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Float, 0,
        [](const C& o) { return framework::db::SqlFloat(RoundPlaces((o.*Q).*F, Places)); },
        [](C& o, const framework::db::TFieldValue& f) { (o.*Q).*F = f.AsFloat(); }, [](C&, const C&) {}, [](C&) {});
}

// The unit of an order or delivery line (U, a TStockUnitType) stored as its
// letter; a row read gives its unit to the line's document (D, a pointer to
// it) as well.
template <auto U, auto D, class C = typename framework::bo::kinddetail::MemberOf<decltype(U)>::Class>
framework::bo::TKindColumn<C> LineUnitColumn(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Text, 1, [](const C& o) { return framework::db::SqlText((o.*U).GetAsChar()); },
        [](C& o, const framework::db::TFieldValue& f) {
            (o.*U).SetAsChar(f.AsString());
            if (o.*D)
                (o.*D)->UnitType.SetAsChar(f.AsString());
        },
        [](C& to, const C& from) { (to.*U).Assign(&(from.*U)); }, [](C& o) { (o.*U).Clear(); });
}

double NowValue();
double TodayValue();

// The "GLOBAL" director of this thread's back office; null without one.
framework::db::TQtDatabaseDirector* GlobalDirector();

// A transaction on the "GLOBAL" connection unless one is open already (then
// the work belongs to that one and Commit leaves it to its owner).
class TJoinedTransaction {
public:
    TJoinedTransaction();
    void Commit();

private:
    std::optional<framework::db::TDbTransaction> tx_;
};

// Runs one bound statement through the companion's director; raises on a
// failure of the statement.
std::unique_ptr<framework::db::TBASEQuery> RunBound(framework::bo::TBASEObjectDB& db, const QString& sql,
                                                    const framework::db::TSqlValues& values = {});
// The same run of a select whose rows go to the sink as they are read.
void RunBound(framework::bo::TBASEObjectDB& db, const QString& sql, const framework::db::TSqlValues& values,
              const framework::db::TRowSink& sink);

// Loads a row's linked object by its ID straight from the database. Rows
// read the IDs of their linked objects only: on PostgreSQL a statement run
// while a list's result is still being read would cut that result short, so
// the lists resolve the links once their rows are in (ResolveLoaded).
void LoadByID(framework::bo::TBASEObject& object, qint32 id, const QString& directorCode);
// The same read into an object cleared first (nothing left of the last
// row when this one is gone).
void LoadClearedByID(framework::bo::TBASEObject& object, qint32 id, const QString& directorCode);

// Whether a comma-separated list holds the value (pieces that are no
// number, or are negative, pass over).
bool PieceListHolds(const QString& list, qint32 value);

// The ID of the movement type of that fixed description ("DELIVERY",
// "REORDER" …), made when the back office lacks it.
qint32 MovementTypeIDByDescription(framework::bo::TBASEObjectDB& db, const QString& description);

// One location stock movement row (tblLocationStockMovement), and the stock
// figures that follow it: the location's tblLocationStock quantity and the
// item's TotalQuantityOnHand. A quantity of 0 writes nothing. Raises on a
// failed statement.
struct TMovementPost {
    qint32 locationID = 0, stockID = 0, clerkID = 0, eventID = 0;
    QString movementType;
    double quantity = 0;
    // Only the movement row (orders' REORDER lines move nothing on hand).
    bool figures = true;
    // The movement type's ID when the caller knows it (0: found by its
    // description).
    qint32 movementTypeID = 0;
};
void PostMovement(framework::bo::TBASEObjectDB& db, const TMovementPost& post);

} // namespace objects::purchasing
