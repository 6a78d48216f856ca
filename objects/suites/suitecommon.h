#pragma once
// What the suite-catering and sale kinds share: amounts bound with the
// number of decimals their column keeps, the refusal of amounts that are no
// number, the case-insensitive "another row has this name" count, lenient
// number lists and the light holders of rows other folders own (a sale's
// member and account tag).
//
// Threads: as bobject.h.

#include <cmath>
#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/bobjectdb.h"
#include "framework/db/schema.h"

namespace objects::suites {

using framework::db::TSqlValue;

// Half away from zero to `places` decimals, bound as that number.
TSqlValue SqlPlaces(double v, int places);
// Refuses the lines when the value is NaN or infinite, so nothing that is
// no amount reaches the server; answers whether it was finite.
bool CheckAmount(framework::bo::TSQLStrings& lines, double v, const QString& what);
// The value with exactly `places` decimals ("0" without a point for 0).
QString FloatToNPlaceString(double v, int places);
// "$" and two decimals.
QString FloatToCurrencyString(double v);

// True when a row other than `id` (every row for 0) holds the name in the
// column, ignoring letter case as the back office's collation does.
bool NameExistsElsewhere(framework::bo::TBASEObjectDB& db, const QString& column, const QString& name, qint32 id);

// Declares a table of these kinds: its columns in their order first, then
// any column another kind declared for the same table; indexes of both.
void DeclareOwnTable(const framework::db::TTableDecl& table);

// The soft-delete statement the suite kinds offer (used only when the
// companion's audit-delete switch is on, which none of them sets).
void SoftDeleteLines(framework::bo::TBASEObjectDB& db, framework::bo::TSQLStrings& lines);

// Calls f with each row of the list (none without a list), under the
// list's lock.
template <class T, class F>
void EachRow(const framework::bo::TBASEObjectManager* list, F&& f) {
    if (!list)
        return;
    auto g = list->LockList();
    for (const auto& o : list->GetList())
        f(static_cast<T*>(o.get()));
}

// A record held by its ID, loaded the first time it is asked for under
// that ID (`loaded` keeps which), through the director given, if any; the
// ID stays when the row is gone.
template <class T>
T& LoadedOnce(T& held, qint32& loaded, const QString* directorCode = nullptr) {
    if (held.ID != 0 && held.ID != loaded) {
        const qint32 id = held.ID;
        if (directorCode)
            held.DB->DirectorCode = *directorCode;
        held.Load();
        if (held.ID == 0)
            held.ID = id;
        loaded = id;
    }
    return held;
}

// A light holder of a row another folder keeps (tblTag, tblMember): its
// ID, logical number and one text column, read by ID. Loaded() is true
// when the row was found.
class TRowHolder : public framework::bo::TBASEObject {
public:
    TRowHolder(const QString& table, const QString& textColumn, bool hasLogicalID);
    qint32 LogicalID = 0;
    QString Text;
    bool Found = false;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Load() override;
    QString DisplayString() const override { return Text; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    const QString Table, TextColumn;
    const bool HasLogicalID;
};

// The sale's account tag (tblTag: LogicalID, Name).
class TTagHolder : public TRowHolder {
public:
    TTagHolder() : TRowHolder(QStringLiteral("tblTag"), QStringLiteral("Name"), true) {}
    const QString& Name() const { return Text; }
};
// The sale's member (tblMember: NameLast).
class TMemberHolder : public TRowHolder {
public:
    TMemberHolder() : TRowHolder(QStringLiteral("tblMember"), QStringLiteral("NameLast"), false) {}
    const QString& NameLast() const { return Text; }
};

} // namespace objects::suites
