/*
 * Keeps stock families together with the groups, categories and single products they are linked
 * to, and works out from those links which products are members. Save writes the family's row and
 * then, only when LinksChanged is set, passes the ID lists to stored procedures registered here;
 * each of them replaces one kind of link and rebuilds tblStockFamilyItem. Items is the view of
 * those members in memory: the import methods change it, but not the ID lists, and Save does not
 * write it. InstallStockFamilyKind declares the tables and registers the procedures, so it has to
 * run before families are stored.
 */
#include "objects/stock/stockfamily.h"

#include "framework/bo/ownedlist.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamilyitem.h"
#include "objects/stock/stockstockfamily.h"
#include "objects/stock/stocktransfer.h"
#include "objects/venue/department.h"

#include "framework/app/appmgr.h"
#include "framework/common/commonconvert.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Null until InstallStockFamilyKind has run. The constructors of TStockFamily and TmgrStockFamily
// pass on the value it has at that moment.
TmgrStockFamily* StockFamilyRef = nullptr;

namespace {
TdsdZavarUviager* datasource() { return ApplicationDatasource(); }

// Cuts one part off the front of text: up to the first comma at or after
// the part length; rest is what follows that comma.
QString cutPart(const QString& text, QString& rest) {
    // Searching for a comma keeps an ID from being cut in two, so a part can be longer than the
    // part length. If that length were 5, "12,345,67" would be searched from index 4, cut at the
    // comma at index 6, and give "12,345" with "67" as the rest. When no comma follows, the whole
    // text is one part.
    const qsizetype comma = text.size() > kFamilyListPartLength ? text.indexOf(QLatin1Char(','), kFamilyListPartLength - 1) : -1;
    if (comma < 0) {
        rest.clear();
        return text;
    }
    rest = text.mid(comma + 1);
    return text.left(comma);
}

// The statement must name its column Val and take the ID as its single parameter. A failed query
// gives an empty text, just as one without rows does.
QString idColumn(TBASEObjectDB& db, const QString& sql, qint32 id) {
    TSQLStrings lines;
    lines.Add(sql, {SqlInt(id)});
    auto q = db.ExecuteSQL(lines);
    QStringList out;
    if (q && q->IsSuccessful())
        for (; !q->GetEOF(); q->Next())
            out << QString::number(q->FieldByName(QStringLiteral("Val")).AsInteger());
    return out.join(QLatin1Char(','));
}

// Turns a comma list into numbers, in the order of their first appearance. Spaces around a number
// are accepted; pieces that are not numbers, negative values and repeats are dropped, so "3,
// 5,x,3" gives 3 and 5. An empty text gives an empty list.
QList<qint64> numbers(const QString& list) {
    QList<qint64> out;
    for (const QString& e : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 v = e.trimmed().toLongLong(&ok);
        if (ok && v >= 0 && !out.contains(v))
            out << v;
    }
    return out;
}

// An argument that was not passed reads as an empty text, which replaceLinks takes as no links.
QString textArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toString() : QString(); }

// The list sent is the full new state, not an addition: old links of this family go first, and an
// empty list leaves none. Table and column names are put into the SQL text and so must come from
// literals in the code; the IDs are bound.
void replaceLinks(TProcContext& c, const QString& table, const QString& column, qint64 family, const QString& list) {
    c.Exec(QStringLiteral("delete from %1 where StockFamilyID = ?").arg(table), {SqlInt(family)});
    for (qint64 v : numbers(list))
        c.Exec(QStringLiteral("insert into %1 (StockFamilyID, %2) values (?, ?)").arg(table, column),
               {SqlInt(family), SqlInt(v)});
}

// The member list from the links: items linked singly, through a category
// or through a group's categories; deleted items left out.
void resolveMembers(TProcContext& c, qint64 family) {
    // The member list is rebuilt from nothing each time, so a product whose last link has gone
    // drops out without a separate search for it.
    c.Exec(QStringLiteral("delete from tblStockFamilyItem where FamilyID = ?"), {SqlInt(family)});
    // A product reached in more than one way, say singly and through its category, is still one
    // member, since a single row of tblStock meets the conditions joined by "or". A product whose
    // IsDeleted is null counts as not deleted.
    const TRows members = c.Select(QStringLiteral(
               "select distinct s.ID from tblStock s "
               "where COALESCE(s.IsDeleted, 'N') <> 'Y' and ("
               " s.ID in (select StockID from tblStockFamilyStock where StockFamilyID = ?)"
               " or s.CategoryID in (select CategoryID from tblStockFamilyCategory where StockFamilyID = ?)"
               " or s.CategoryID in (select c.ID from tblCategory c join tblStockFamilyGroup g on g.GroupID = c.GroupID"
               " where g.StockFamilyID = ?)) order by s.ID"),
           {SqlInt(family), SqlInt(family), SqlInt(family)});
    for (const auto& row : members.rows)
        c.Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (?, ?)"),
               {SqlInt(family), SqlInt(row.value(0).toLongLong())});
}

void registerFamilyProcedures() {
    // Each of the three link procedures takes the family ID first and ends with resolveMembers, so
    // the members match the stored links after every single call and not only after the last one.
    RegisterProcedure(QStringLiteral("sp_tblStockFamilyGroup_Update"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 f = a.empty() ? 0 : a[0].value.toLongLong();
        replaceLinks(c, QStringLiteral("tblStockFamilyGroup"), QStringLiteral("GroupID"), f, textArg(a, 1));
        resolveMembers(c, f);
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockFamilyCategory_Update"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 f = a.empty() ? 0 : a[0].value.toLongLong();
        replaceLinks(c, QStringLiteral("tblStockFamilyCategory"), QStringLiteral("CategoryID"), f, textArg(a, 1));
        resolveMembers(c, f);
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblStockFamilyStock_Update"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 f = a.empty() ? 0 : a[0].value.toLongLong();
        // Puts the parts made by FamilyListParts together again: "12,345" and "67" become
        // "12,345,67". Empty parts are padding and are skipped. The number of arguments is not
        // fixed, and a part may be of any length, which Save uses for long lists.
        QStringList parts;
        for (size_t i = 1; i < a.size(); ++i)
            if (!textArg(a, i).isEmpty())
                parts << textArg(a, i);
        replaceLinks(c, QStringLiteral("tblStockFamilyStock"), QStringLiteral("StockID"), f, parts.join(QLatin1Char(',')));
        // A recipe's note goes with its link; a link sent again keeps it.
        c.Exec(QStringLiteral("delete from ") + kStockFamilyRecipeStockTable +
                   QStringLiteral(" where StockFamilyID = ? and StockID not in "
                                  "(select StockID from tblStockFamilyStock where StockFamilyID = ?)"),
               {SqlInt(f), SqlInt(f)});
        resolveMembers(c, f);
        return TRows{};
    });
    // An implementation that is already provided takes precedence; this one is registered only
    // when there is none.
    if (!ProcedureProvided(QStringLiteral("sp_tblTillUpdate_AddStockFamily")))
        RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddStockFamily"), [](TProcContext& c, const TSqlValues& a) {
            const qint64 f = a.empty() ? 0 : a[0].value.toLongLong();
            // One row is queued per till, with the family's ID as text in Data, so that each till
            // has its own entry to work off. Without tills nothing is queued.
            const TRows tills = c.Select(QStringLiteral("select ID from tblTill order by ID"));
            for (const auto& row : tills.rows)
                c.Exec(QStringLiteral("insert into tblTillUpdate (TillID, UpdateTypeID, Data, Priority, Updating, IDList, Created) "
                                      "values (?, ?, ?, 0, 'N', ?, ?)"),
                       {SqlInt(row.value(0).toLongLong()), SqlInt(kTillUpdateStockFamily), SqlText(QString::number(f)),
                        SqlBlob(QByteArray()), SqlDate(platform::toDateTimeValue(platform::clock().now()))});
            return TRows{};
        });
}
} // namespace

QStringList FamilyListParts(const QString& list, bool* more) {
    QStringList parts;
    QString rest = list;
    // Always returns four parts, filling up with empty ones, because the procedure call in Save
    // reads parts[0] to parts[3] without checking the size.
    for (int i = 0; i < 4; ++i) {
        if (rest.isEmpty()) {
            parts << QString();
            continue;
        }
        QString next;
        parts << cutPart(rest, next);
        rest = next;
    }
    // What is left after the fourth part is not returned; more tells the caller about it. Pass
    // null only when that loss does not matter.
    if (more)
        *more = !rest.isEmpty();
    return parts;
}

namespace {
// Up to five member descriptions as stored before this save.
QString memberDescriptions(const TStockFamily& f) {
    QStringList names;
    // A family without an ID has no stored members yet, so the text stays empty.
    if (f.ID != 0) {
        TSQLStrings q;
        q.Add(QStringLiteral("select S.Description as Val from tblStock S join tblStockFamilyItem SFI on SFI.StockID = S.ID "
                             "where SFI.FamilyID = ? order by SFI.ID"),
              {SqlInt(f.ID)});
        auto r = f.DB->ExecuteSQL(q);
        if (r && r->IsSuccessful())
            for (; !r->GetEOF() && names.size() < 5; r->Next())
                names << r->FieldByName(QStringLiteral("Val")).AsString();
    }
    return names.join(QStringLiteral(", "));
}
} // namespace

// The member descriptions are written, never read. The set-up step's table is
// DeclareStockFamilyTable's.
const TKindDecl<TStockFamily>& TStockFamily::Kind() {
    using F = TStockFamily;
    // The last column has no field behind it: its text is queried whenever the value is written,
    // its read step is null, and assigning or clearing a family does nothing for it.
    static const TKindDecl<F> k{
        kStockFamilyTable,
        {Column<&F::Description>("Description", 100),
         Lines<&F::Comments>("Comments", 2000),
         Column<&F::DepartmentID>("DepartmentID"),
         Custom<F>(
             "ItemDescriptions", TColumnKind::Text, 2000, [](const F& f) { return SqlText(memberDescriptions(f)); },
             nullptr, [](F&, const F&) {}, [](F&) {})}};
    return k;
}

TStockFamily::TStockFamily() : TKindObject(StockFamilyRef) { GUI->ShowRemovedAsInactive = true; }

// Defined here, where the types held by department_ and Items are complete, which deleting them
// requires.
TStockFamily::~TStockFamily() = default;

void TStockFamily::ClearRest() {
    CategoryIDs.clear(); GroupIDs.clear(); StockIDs.clear();
    // A cleared family must not write its now empty ID lists over stored links, so the mark goes
    // with them. The member list is emptied but kept, while the department object is dropped.
    LinksChanged = false;
    department_.reset();
    if (Items)
        Items->Clear();
}

namespace {
// The members, each pointed at its family; the list is never written from
// here, and removing the family marks them removed only.
const TOwnedItems<TmgrStockFamilyItem, TStockFamily> kFamilyMembers{
    [](TStockFamily& f) {
        // The list and its members point back at the family without owning it, so they must not
        // outlive it.
        auto items = std::make_unique<TmgrStockFamilyItem>();
        items->Filter.Family = &f;
        return items;
    },
    [](TStockFamilyItem& i, TStockFamily& f) { i.Family = &f; }};
} // namespace

void TStockFamily::CreateSubjects() { kFamilyMembers.Create(*this, Items); }
void TStockFamily::LoadSubjects() { kFamilyMembers.Load(*this, Items); }
void TStockFamily::DestroySubjects() { kFamilyMembers.Destroy(*this, Items); }
void TStockFamily::AssignSubjects(const TBASEObject* source) {
    // A source of another class is treated like a family whose member list has not been made.
    auto* s = dynamic_cast<const TStockFamily*>(source);
    kFamilyMembers.Assign(*this, Items, s ? s->Items.get() : nullptr);
}
void TStockFamily::SetSubjectsNew() { kFamilyMembers.SetNew(*this, Items.get()); }
void TStockFamily::SetSubjectsRemoved() { kFamilyMembers.SetRemoved(Items.get()); }

TmgrStockFamilyItem& TStockFamily::GetItems() { return kFamilyMembers.Get(*this, Items); }

// Counts from 1, unlike the list: StockItem(1) is entry 0. Zero, a negative number or one past the
// end gives null, which StockStub and StockStubName pass on as null and an empty text. Members
// marked as removed are counted.
TStockFamilyItem* TStockFamily::StockItem(int n) {
    TmgrStockFamilyItem& items = GetItems();
    return n >= 1 && n <= items.GetCount() ? items.GetItem(n - 1) : nullptr;
}

TStock* TStockFamily::StockStub(int n) {
    TStockFamilyItem* item = StockItem(n);
    return item ? &item->GetStub() : nullptr;
}

QString TStockFamily::StockStubName(int n) {
    const TStock* stub = StockStub(n);
    return stub ? stub->Description : QString();
}

QString TStockFamily::StockStubNames(int count) {
    TmgrStockFamilyItem& items = GetItems();
    const int size = items.GetCount();
    QStringList names;
    int p = 0;
    // Each round passes over removed members and uses up one other member, even if its description
    // is empty and adds no name. With A, B (removed), C, D and a count of 2, the rounds take A and
    // C, p stops at D, and the result is "A , C ...".
    for (int round = 0; round < count; ++round) {
        while (p < size && items.GetItem(p)->IsRemoved())
            ++p;
        if (p < size && !items.GetItem(p)->GetStub().Description.isEmpty())
            names << items.GetItem(p)->GetStub().Description;
        // Moves on even at the end of the list, so p can pass size; that is why each access tests
        // p first.
        ++p;
    }
    QString out = names.join(QStringLiteral(" , "));
    if (p < size && !items.GetItem(p)->IsRemoved())
        out += QStringLiteral(" ...");
    return out;
}

bool TStockFamily::HasStockStub(const TBASEObject* stub) { return stub && GetItems().ObjectByStockStub(stub) != nullptr; }

void TStockFamily::StripNonSuppliedItems() {
    TmgrStockFamilyItem& items = GetItems();
    // Marking leaves the entries in place, so the indexes stay valid during the loop; StripRemoved
    // takes them out afterwards, along with members that had been marked before.
    for (int i = 0; i < items.GetCount(); ++i)
        if (!items.GetItem(i)->GetStub().IsSupplied())
            items.GetItem(i)->SetRemoved();
    items.StripRemoved();
}

void TStockFamily::ImportFamily(const TStockFamily* other) {
    if (!other)
        return;
    // The source is const and GetItems is not, so the members are read through a copy. This also
    // means that importing a family into itself does not walk the list it is adding to.
    TStockFamily copy;
    copy.Assign(other);
    // The copy carries the source's ID so that its member list belongs to the same stored family.
    copy.ID = other->ID;
    TmgrStockFamilyItem& theirs = copy.GetItems();
    TmgrStockFamilyItem& mine = GetItems();
    for (int i = 0; i < theirs.GetCount(); ++i) {
        TStockFamilyItem* added = mine.Add();
        added->AssignNew(theirs.GetItem(i));
        // Set after AssignNew, so that the new member points here and not at the copy, which ends
        // with this method.
        added->Family = this;
    }
}

// Keeps only the members that the other family has too: 1, 2, 3 against 2, 3, 4 leaves 2 and 3. A
// null family changes nothing, whereas an empty one removes every member.
void TStockFamily::ImportInclusiveFamily(TStockFamily* other) {
    if (!other)
        return;
    TmgrStockFamilyItem& mine = GetItems();
    for (int i = 0; i < mine.GetCount(); ++i)
        if (!other->HasStockStub(&mine.GetItem(i)->Stub))
            mine.GetItem(i)->SetRemoved();
    mine.StripRemoved();
}

// Adds the products common to all the given families and leaves the members already here alone.
// Families with 1, 2 and 2, 3 and 2, 4 add just product 2; a single family adds all its members.
// The first family's list is fetched through GetItems, but a further family whose Items is null
// counts as having no members, so nothing is added.
void TStockFamily::ImportInclusiveFamilies(TmgrStockFamily* families) {
    if (!families || families->GetCount() == 0)
        return;
    TmgrStockFamilyItem& mine = GetItems();
    TmgrStockFamilyItem& first = families->GetItem(0)->GetItems();
    for (int i = 0; i < first.GetCount(); ++i) {
        const TStockFamilyItem* item = first.GetItem(i);
        bool everywhere = true;
        // The further families' members as the caller loaded them.
        for (int f = 1; f < families->GetCount() && everywhere; ++f) {
            const TStockFamily* other = families->GetItem(f);
            everywhere = other->Items && other->Items->ObjectByStockStub(&item->Stub) != nullptr;
        }
        if (everywhere) {
            TStockFamilyItem* added = mine.Add();
            added->AssignNew(item);
            added->Family = this;
        }
    }
}

// Makes the products of a stock transfer members. Anything that is not a TStockTransfer is
// ignored, and so are removed lines and lines without a product. A product listed twice gives one
// member, because the second line finds the one added by the first.
void TStockFamily::ImportStockTransferItems(TBASEObject* transfer) {
    auto* t = dynamic_cast<TStockTransfer*>(transfer);
    if (!t)
        return;
    TmgrStockTransferItem& theirs = t->GetItems();
    TmgrStockFamilyItem& mine = GetItems();
    for (int i = 0; i < theirs.GetCount(); ++i) {
        const TStockTransferItem* item = theirs.GetItem(i);
        if (item->IsRemoved() || item->StockID == 0)
            continue;
        // Serves only as the search key for ObjectByStockStub, so no more than the ID is filled
        // in.
        TStock probe;
        probe.ID = item->StockID;
        TStockFamilyItem* own = mine.ObjectByStockStub(&probe);
        if (!own) {
            own = mine.Add();
            own->Family = this;
            own->Stub.ID = item->StockID;
            own->GetStub();
            own->SetChanged();
            SetChanged();
        } else if (own->IsRemoved()) {
            // The member is still in the list, so it is taken back rather than added a second
            // time.
            own->SetUnRemoved();
        }
    }
}

// Collects the categories of the members, each one once, into the given list. Categories already
// there are kept, and one marked as removed is taken back. Members without a category add nothing.
void TStockFamily::ExportCategories(TmgrStockCategory* categories) {
    if (!categories)
        return;
    TmgrStockFamilyItem& mine = GetItems();
    for (int i = 0; i < mine.GetCount(); ++i) {
        const qint32 categoryID = mine.GetItem(i)->GetStub().CategoryID;
        if (categoryID == 0)
            continue;
        if (TBASEObject* known = categories->ObjectByID(categoryID)) {
            if (known->IsRemoved())
                known->SetUnRemoved();
            continue;
        }
        // Loaded into a local object first, so that a category that can't be read leaves no blank
        // entry in the list. Assign checks the category's links and can throw ECategoryLinks,
        // which goes on to the caller.
        TStockCategory category;
        category.ID = categoryID;
        category.Load();
        if (category.DB->IsLoaded())
            categories->Add()->Assign(&category);
    }
}

void TStockFamily::AssignRest(const TStockFamily& s) {
    // LinksChanged is copied with the lists, so a copy of an edited family writes its links when
    // it is saved, just as the source would.
    CategoryIDs = s.CategoryIDs; GroupIDs = s.GroupIDs; StockIDs = s.StockIDs; LinksChanged = s.LinksChanged;
    // The department read for the source goes along while it is the one
    // its id names; otherwise the copy reads its own on first use.
    if (s.department_ && s.department_->ID == s.DepartmentID) {
        if (!department_) department_ = std::make_unique<venue::TDepartment>();
        department_->Assign(s.department_.get());
    } else {
        department_.reset();
    }
}

venue::TDepartment& TStockFamily::GetDepartment() {
    if (!department_) department_ = std::make_unique<venue::TDepartment>();
    // The stored object is reused while its ID is still DepartmentID, so changing that field is
    // enough to get the new department on the next call. A department that failed to load is tried
    // again each time. With DepartmentID 0 the result is a cleared department, never null.
    if (department_->ID != DepartmentID || (DepartmentID != 0 && !department_->DB->IsLoaded())) {
        department_->Clear();
        department_->ID = DepartmentID;
        if (DepartmentID != 0) {
            // Reads the department through the same database director as the family.
            department_->DB->DirectorCode = DB->DirectorCode;
            department_->DB->SetNew();
            department_->DB->Load();
        }
    }
    return *department_;
}

void TStockFamily::SetDepartment(const venue::TDepartment& department) {
    if (!department_) department_ = std::make_unique<venue::TDepartment>();
    // Keeps a copy, so the caller's object may go away. The ID is set along with it; otherwise
    // GetDepartment would see a mismatch and load the old department again.
    department_->Assign(&department);
    DepartmentID = department.ID;
}

// Empties the ID lists and marks them as changed, so that the next Save also deletes the family's
// link rows and, through resolveMembers, its members. Without the mark Save would leave those rows
// in place.
void TStockFamily::SetRemoved() {
    TBASEObject::SetRemoved();
    GroupIDs.clear(); CategoryIDs.clear(); StockIDs.clear();
    LinksChanged = true;
}

void TStockFamily::Save() {
    TdsdZavarUviager* ds = datasource();
    // Without a database only the base class's Save runs; LinksChanged stays set, so the links are
    // still due later.
    if (!ds || !ds->Global()) {
        TBASEObject::Save();
        return;
    }
    // The family's row, its links, its members and the queued till updates belong to one
    // transaction. The early return on a save error leaves it without reaching Commit.
    TDbTransaction transaction(*ds->Global());
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return;
    // The link rows carry the family's ID, so they can be written only after the row itself has
    // been saved. An unchanged family skips the costly rebuilding of its members.
    if (LinksChanged) {
        StockFamilyAddTillUpdate_ByStockFamily(ID);
        ds->StoredProc_sp_tblStockFamilyGroup_Update(ID, GroupIDs);
        ds->StoredProc_sp_tblStockFamilyCategory_Update(ID, CategoryIDs);
        bool more = false;
        const QStringList parts = FamilyListParts(StockIDs, &more);
        TProcedureCall call = PlainCall(QStringLiteral("sp_tblStockFamilyStock_Update"),
                                        QStringLiteral("execute sp_tblStockFamilyStock_Update "),
                                        {SqlInt(ID), SqlText(parts[0]), SqlText(parts[1]), SqlText(parts[2]), SqlText(parts[3])},
                                        QStringLiteral(", "), QStringLiteral(" ; "));
        if (more) {
            // The bound fourth part carries everything after the third.
            QString rest = StockIDs;
            // Repeats the first three cuts, so that rest begins where the fourth part does and
            // runs to the end of the list. It then replaces the fourth part in the call; the ID is
            // argument 0, which makes that argument 4. With text for six parts, argument 4 holds
            // the fourth to the sixth together.
            for (int i = 0; i < 3; ++i) {
                QString next;
                cutPart(rest, next);
                rest = next;
            }
            call.args[4] = SqlText(rest);
            // The text was made before argument 4 was replaced, hence the note in it.
            call.text += QStringLiteral(" (more ids followed the fourth part)");
        }
        if (more && framework::AppMgr && framework::AppMgr->LogDirector)
            framework::AppMgr->LogDirector->Write(call.text);
        ds->CallStoredProcedure(call);
        // From here a second Save of the same object writes no links until they are marked as
        // changed again.
        LinksChanged = false;
    }
    transaction.Commit();
}

// This reader and the three after it return what is stored, as a text such as "3,8,12" in the
// order of the link rows, and do not look at GroupIDs, CategoryIDs or StockIDs. Changes that have
// not been saved are therefore not seen.
QString TStockFamily::GetStockFamilyFamilyIDs() {
    return idColumn(
        *DB, QStringLiteral("select FamilyID as Val from tblStockFamilyFamily where StockFamilyID = ? order by ID"),
        ID);
}

QString TStockFamily::GetStockFamilyGroupIDs() {
    return idColumn(*DB, QStringLiteral("select GroupID as Val from tblStockFamilyGroup where StockFamilyID = ? order by ID"), ID);
}
QString TStockFamily::GetStockFamilyCategoryIDs() {
    return idColumn(*DB, QStringLiteral("select CategoryID as Val from tblStockFamilyCategory where StockFamilyID = ? order by ID"), ID);
}
QString TStockFamily::GetStockFamilyStockIDs() {
    return idColumn(*DB, QStringLiteral("select StockID as Val from tblStockFamilyStock where StockFamilyID = ? order by ID"), ID);
}

QList<qint32> TStockFamily::MemberStockIDs() {
    QList<qint32> out;
    // Reads the resolved members, including those that come through a group or category. Skipping
    // empty parts matters for a family without members, whose empty text would otherwise turn into
    // one product with ID 0.
    for (const QString& v : idColumn(*DB, QStringLiteral("select StockID as Val from tblStockFamilyItem where FamilyID = ? order by StockID"), ID)
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << v.toInt();
    return out;
}

// Asks the table, not Items, so members added or removed in memory do not count. Without a
// suitable director, or when the query fails, the answer is false.
bool TStockFamily::StockExistsInItems(qint32 stockID) {
    auto* d = dynamic_cast<TQtDatabaseDirector*>(DB->DatabaseDirector());
    auto q = d ? d->Run(QStringLiteral("select ID from tblStockFamilyItem where StockID = ? and FamilyID = ?"), {SqlInt(stockID), SqlInt(ID)})
               : nullptr;
    return q && q->IsSuccessful() && !q->GetEOF();
}

// True when the product is a stored member but has no link of its own, so that it comes from a
// group or a category. A product linked both singly and through its category gives false. Both
// statements take the product first and the family second.
bool TStockFamily::StockAssignedByInheritance(qint32 stockID) {
    auto* d = dynamic_cast<TQtDatabaseDirector*>(DB->DatabaseDirector());
    auto rowExists = [&](const QString& sql) {
        auto q = d ? d->Run(sql, {SqlInt(stockID), SqlInt(ID)}) : nullptr;
        return q && q->IsSuccessful() && !q->GetEOF();
    };
    return StockExistsInItems(stockID) &&
           !rowExists(QStringLiteral("select ID from tblStockFamilyStock where StockID = ? and StockFamilyID = ?"));
}

// A family that is not in a TmgrStockFamily gets no condition.
void TStockFamilyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockFamily*>(OwnerManager());
    if (!m)
        return;
    AddIntegerCondition(lines, QStringLiteral("DepartmentID"), m->Filter.DepartmentID);
    AddIDListCondition(lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrStockFamily::TmgrStockFamily() : TKindManager(StockFamilyRef) { ReferenceName = QStringLiteral("STOCKFAMILY"); }

// Tests the same two conditions as GetWhereFilterSQL, so that filtering in memory and in SQL
// select the same families; change both together. An empty IDList lets every family through.
bool TmgrStockFamily::Matches(const TStockFamily& f) const {
    return TObjectFilter::MatchInteger(Filter.DepartmentID, f.DepartmentID) &&
           (Filter.IDList.isEmpty() || f.IDExistsInIDList(Filter.IDList));
}

bool StockFamilyNameExists(qint32 id, const QString& name) {
    TStockFamily probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void StockFamilyAddTillUpdate_ByStockFamily(qint32 familyID) {
    // Without a datasource nothing is queued and the caller is not told.
    if (TdsdZavarUviager* ds = datasource())
        ds->StoredProc_sp_tblTillUpdate_AddStockFamily(familyID);
}

namespace {
// Queues a till update for the families linked to either of two IDs. The statement needs two
// parameters and must return StockFamilyID. The families are collected first, so that no update is
// written while the rows are still being read.
void byLinks(const QString& sql, qint32 a, qint32 b) {
    TStockFamily probe;
    TSQLStrings lines;
    lines.Add(sql, {SqlInt(a), SqlInt(b)});
    auto q = probe.DB->ExecuteSQL(lines);
    QList<qint32> families;
    if (q && q->IsSuccessful())
        for (; !q->GetEOF(); q->Next())
            families << q->FieldByName(QStringLiteral("StockFamilyID")).AsInteger();
    for (qint32 f : families)
        StockFamilyAddTillUpdate_ByStockFamily(f);
}
} // namespace

// Takes two groups, so that one call can cover both sides of a move from one group to another.
// With just one group to report, 0 goes in the other place, as the category version does.
void StockFamilyAddTillUpdate_ByGroup(qint32 groupA, qint32 groupB) {
    byLinks(QStringLiteral("select StockFamilyID from tblStockFamilyGroup where GroupID in ( ?, ? ) order by ID"), groupA, groupB);
}

void StockFamilyAddTillUpdate_ByCategory(qint32 categoryA, qint32 categoryB, qint32 groupID) {
    // A family can hold a category through its group without a link to the category itself, so
    // families linked to the group are queued as well.
    StockFamilyAddTillUpdate_ByGroup(0, groupID);
    byLinks(QStringLiteral("select StockFamilyID from tblStockFamilyCategory where CategoryID in ( ?, ? ) order by ID"),
            categoryA, categoryB);
}

void InstallStockFamilyKind() {
    using K = TColumnKind;
    // The tables are declared and the procedures registered on every call, but the reference
    // manager is made only once, so a second call keeps the existing one.
    DeclareStockFamilyTable();
    for (const auto& [table, column] : std::vector<std::pair<const char*, const char*>>{
             {"tblStockFamilyGroup", "GroupID"}, {"tblStockFamilyCategory", "CategoryID"},
             {"tblStockFamilyFamily", "FamilyID"}, {"tblStockFamilyStock", "StockID"},
             {"tblStockFamilyRecipeStock", "StockID"}})
        DeclareTable({QLatin1String(table),
                      {{QStringLiteral("StockFamilyID"), K::Integer, 0}, {QLatin1String(column), K::Integer, 0}}, {}});
    DeclareTable({QStringLiteral("tblStockFamilyItem"),
                  {{QStringLiteral("FamilyID"), K::Integer, 0}, {QStringLiteral("StockID"), K::Integer, 0}}, {}});
    registerFamilyProcedures();
    if (!StockFamilyRef) {
        StockFamilyRef = new TmgrStockFamily();
        StockFamilyRef->ReferenceManager = nullptr;
        // This list is itself the reference that others copy from, so it has to load from the
        // database and not from a reference.
        StockFamilyRef->LoadFromReferenceFlag = false;
        StockFamilyRef->SetAsReference();
    }
}

void RemoveStockFamilyKind() {
    delete StockFamilyRef;
    // Set to null so that families made later do not get a deleted manager and a new installation
    // can make a fresh one.
    StockFamilyRef = nullptr;
}

} // namespace objects
