/*
 * Lists the families of a stock item and writes back its direct family links, including those that
 * recipes hand down to ingredients. Rows come from the resolved member table and take their
 * families out of StockFamilyRef, which is therefore loaded before the select runs. JoinByRecipe
 * marks a membership as the recipe's, and Save then notes the link it inserts. When a link or a
 * recipe row goes, the TakeBack functions follow the recipe rows again from what the family holds
 * by itself, and delete the noted links they no longer reach.
 */
#include "objects/stock/stockstockfamily.h"

#include <algorithm>
#include <QSet>

#include "framework/db/director.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// A copy of the family out of the reference as it stands: no statement
// runs, so rows being read are not cut short.
void familyFromReference(TStockFamily& family, qint32 id) {
    family.Clear();
    // Set before the look-up, so a family the reference does not hold still leaves its number
    // here; Save and ObjectByFamilyID go by that number.
    family.ID = id;
    if (id == 0 || !StockFamilyRef)
        return;
    // Held until the copy is made, because the found record belongs to the reference's list.
    auto g = StockFamilyRef->LockList();
    if (TBASEObject* found = StockFamilyRef->ObjectByID(id)) {
        family.Assign(found);
        family.DB->SetLoaded();
    }
}

// Reads one integer column to the end before anything else runs.
bool readIDs(TQtDatabaseDirector& d, const QString& sql, const TSqlValues& values, QList<qint32>& out) {
    auto q = d.Run(sql, values);
    if (!q || !q->IsSuccessful())
        return false;
    // Appends and keeps what out already holds, so two reads can fill one list, as they do for the
    // roots below.
    for (; !q->GetEOF(); q->Next())
        out << q->Field(0).AsInteger();
    return true;
}

// The same with "(?, ?, …)" standing for the ids, a bounded number at a time.
bool readIDsIn(TQtDatabaseDirector& d, const QString& sqlBefore, const QList<qint32>& ids, QList<qint32>& out) {
    // Bounds the parameters of one statement: 900 ids run as 400, 400 and 100. An empty list runs
    // nothing and succeeds. As every chunk is its own statement, a distinct in the SQL holds only
    // within its chunk.
    constexpr qsizetype kChunk = 400;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        QStringList marks;
        TSqlValues values;
        for (qint32 id : ids.mid(at, kChunk)) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        if (!readIDs(d, sqlBefore + QStringLiteral(" (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"), values, out))
            return false;
    }
    return true;
}
} // namespace

// A failed statement ends the work at once and leaves the deletes already made to the caller's
// transaction.
bool TakeBackRecipeFamilyLinksOf(TQtDatabaseDirector& d, qint32 familyID) {
    const TSqlValues family{SqlInt(familyID)};
    QList<qint32> given;
    if (!readIDs(d, QStringLiteral("select StockID from ") + kStockFamilyRecipeStockTable +
                        QStringLiteral(" where StockFamilyID = ? order by ID"),
                 family, given))
        return false;
    // Noted links are the only ones that can go, so a family without notes is done after one
    // select.
    if (given.isEmpty())
        return true;
    // What the family holds of its own: direct links no recipe gave, the
    // items of its categories and of its groups' categories.
    QList<qint32> roots;
    // A link that has a note must stay out of the roots, or each recipe-given link would justify
    // itself and none would ever go.
    if (!readIDs(d, QStringLiteral("select L.StockID from tblStockFamilyStock L where L.StockFamilyID = ? and not exists "
                                   "(select 1 from ") + kStockFamilyRecipeStockTable +
                        QStringLiteral(" P where P.StockFamilyID = L.StockFamilyID and P.StockID = L.StockID)"),
                 family, roots) ||
        !readIDs(d, QStringLiteral("select s.ID from tblStock s where COALESCE(s.IsDeleted, 'N') <> 'Y' and ("
                                   " s.CategoryID in (select CategoryID from tblStockFamilyCategory where StockFamilyID = ?)"
                                   " or s.CategoryID in (select c.ID from tblCategory c join tblStockFamilyGroup g"
                                   " on g.GroupID = c.GroupID where g.StockFamilyID = ?))"),
                 {SqlInt(familyID), SqlInt(familyID)}, roots))
        return false;
    // Down the recipe rows; each item is followed once, so stored cycles end.
    QSet<qint32> reached(roots.begin(), roots.end());
    QList<qint32> level(reached.begin(), reached.end());
    // Works level by level. If the family holds recipe 10, which uses recipe 20, which uses item
    // 30, the levels are 10, then 20, then 30, and the next is empty. A noted link of item 40 is
    // not reached and is deleted below. Only parents of type R pass the family on.
    while (!level.isEmpty()) {
        QList<qint32> below;
        if (!readIDsIn(d, QStringLiteral("select r.StockID from tblStockRecipe r join tblStock s on s.ID = r.ParentStockID "
                                         "where s.StockType = 'R' and r.ParentStockID in"),
                       level, below))
            return false;
        level.clear();
        // An ingredient of two recipes comes up twice here; the test against reached lets it into
        // the next level once.
        for (qint32 id : below)
            if (!reached.contains(id)) {
                reached.insert(id);
                level << id;
            }
    }
    for (qint32 id : given) {
        if (reached.contains(id))
            continue;
        const TSqlValues pair{SqlInt(id), SqlInt(familyID)};
        // Link and note go together. A note left behind would make a link that an editor adds
        // later look like the recipe's, since Save does not clear notes when it inserts a link.
        for (const QString& table : {QStringLiteral("tblStockFamilyStock"), kStockFamilyRecipeStockTable}) {
            auto q = d.Run(QStringLiteral("delete from ") + table + QStringLiteral(" where StockID = ? and StockFamilyID = ?"), pair);
            if (!q || !q->IsSuccessful())
                return false;
        }
    }
    return true;
}

bool TakeBackRecipeFamilyLinks(TQtDatabaseDirector& d, const QList<qint32>& stockIDs) {
    QList<qint32> families;
    if (!readIDsIn(d, QStringLiteral("select distinct StockFamilyID from ") + kStockFamilyRecipeStockTable +
                          QStringLiteral(" where StockID in"),
                   stockIDs, families))
        return false;
    // Items in different chunks can bring up the same family again, so duplicates are dropped and
    // each family is worked through once.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    for (qint32 f : families)
        if (!TakeBackRecipeFamilyLinksOf(d, f))
            return false;
    return true;
}

// The family is copied out of the reference as the row is read; the stock
// record is the list's, taken by a copy and dropped by a clear.
const TKindDecl<TStockStockFamily>& TStockStockFamily::Kind() {
    using M = TStockStockFamily;
    static const TKindDecl<M> k = [] {
        auto family = Reference<&M::Family>("FamilyID");
        family.read = [](M& m, const TFieldValue& f) { familyFromReference(m.Family, f.AsInteger()); };
        auto stock = Owner<&M::Stock>("StockID", ocCleared);
        stock.copy = [](M& to, const M& from) { to.Stock = from.Stock; };
        return TKindDecl<M>{kStockFamilyItemTable, {family, stock}, {}, {.deletedByCode = true}};
    }();
    return k;
}

TStockStockFamily::TStockStockFamily() : TKindObject(nullptr) {}

// Compares the record with the stored direct link and writes only the difference. A removed record
// without a link writes nothing, nor does one lacking its stock or family ID.
void TStockStockFamily::Save() {
    const qint32 stockID = Stock ? Stock->ID : 0;
    const qint32 familyID = Family.ID;
    if (stockID == 0 || familyID == 0 || Family.StockAssignedByInheritance(stockID))
        return;
    auto* d = dynamic_cast<TQtDatabaseDirector*>(DB->DatabaseDirector());
    if (!d)
        return;
    const TSqlValues pair{SqlInt(stockID), SqlInt(familyID)};
    bool ok = true;
    // A failure sticks: no later success sets ok back to true, so the record ends in psSaveErr.
    auto run = [&](const QString& sql) {
        auto q = d->Run(sql, pair);
        ok = ok && q && q->IsSuccessful();
    };
    auto look = d->Run(QStringLiteral("select * from tblStockFamilyStock where StockID = ? and StockFamilyID = ?"), pair);
    if (!look || !look->IsSuccessful()) {
        DB->State = psSaveErr;
        return;
    }
    const bool linked = !look->GetEOF();
    // Lets go of the look-up's query before the statements below write to the same table.
    look.reset();
    const QString forget = QStringLiteral("delete from ") + kStockFamilyRecipeStockTable +
                           QStringLiteral(" where StockID = ? and StockFamilyID = ?");
    if (IsRemoved() && linked) {
        run(QStringLiteral("delete from tblStockFamilyStock where StockID = ? and StockFamilyID = ?"));
        run(forget);
        // The items this one passed the family to may now hold it for nothing.
        if (ok)
            ok = TakeBackRecipeFamilyLinksOf(*d, familyID);
    } else if (!IsRemoved() && !linked) {
        // The note is written only along with a link inserted here. When a recipe joins an item
        // that already has its link, neither table is touched, so an item's own link stays its
        // own.
        run(QStringLiteral("insert into tblStockFamilyStock(StockID, StockFamilyID) VALUES(?, ?)"));
        if (ByRecipe)
            run(QStringLiteral("insert into ") + kStockFamilyRecipeStockTable +
                QStringLiteral(" (StockID, StockFamilyID) values (?, ?)"));
    } else if (!IsRemoved() && !ByRecipe && DB->State == psNew) {
        run(forget); // an editor gave the item the family: the link is its own now
    }
    if (!ok)
        DB->State = psSaveErr;
}

void TStockStockFamilyDB::GetSelectSQL(TSQLStrings& lines) {
    // The rows take their families out of the reference, read before the select runs.
    if (StockFamilyRef)
        StockFamilyRef->Load();
    TKindDB::GetSelectSQL(lines);
}

// Without a manager, or with an empty filter, no condition is added.
void TStockStockFamilyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockStockFamily*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Family)
        lines.Add(QStringLiteral("  FamilyID = ?"), {SqlInt(m->Filter.Family->ID)});
    if (m->Filter.Stock)
        lines.Add(QStringLiteral("  StockID = ?"), {SqlInt(m->Filter.Stock->ID)});
}

TmgrStockStockFamily::TmgrStockStockFamily() : TKindManager(nullptr) {}

// Tests the family ID alone and not whether the record is removed; JoinByRecipe checks that for
// itself.
TStockStockFamily* TmgrStockStockFamily::ObjectByFamilyID(qint32 familyID) {
    return LoadedFirstWhere([&](const TStockStockFamily& x) { return x.Family.ID == familyID; });
}

TStockStockFamily* TmgrStockStockFamily::ObjectByFamily(const TBASEObject* family) {
    return family ? ObjectByFamilyID(family->ID) : nullptr;
}

// Changes the list only; the link and its note are written when the membership is saved. The
// return value tells the caller whether the family was new to the item.
bool TmgrStockStockFamily::JoinByRecipe(const TStockFamily& family) {
    TStockStockFamily* m = ObjectByFamilyID(family.ID);
    if (!m) {
        m = Add();
        m->Family.Assign(&family);
    } else if (m->IsRemoved()) {
        m->SetUnRemoved();
    } else {
        return false;
    }
    // Set here for a restored membership too, which did not come through Add on this call.
    m->Stock = Filter.Stock;
    m->ByRecipe = true;
    SetChanged();
    return true;
}

// Reads the states the last saves left in memory and loads nothing, so it means something only
// after the list was saved.
bool TmgrStockStockFamily::Saved() {
    auto g = LockList();
    for (const auto& o : GetList())
        if (o->DB->IsSaveErr())
            return false;
    return true;
}

// Several families may share a department; the first in list order is returned. The list is loaded
// before it is locked for the search.
TStockStockFamily* TmgrStockStockFamily::ObjectByDepartment(const TBASEObject* department) {
    if (!department)
        return nullptr;
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockStockFamily*>(o.get())->Family.DepartmentID == department->ID)
            return static_cast<TStockStockFamily*>(o.get());
    return nullptr;
}

} // namespace objects
