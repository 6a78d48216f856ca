/*
 * Keeps named lists of stock items with an amount each, and builds such lists from other families
 * or from a stock transfer. A family makes its member list on demand through GetItems, and the
 * subject methods hand that list to kQuantityMembers, which points each member back at its family.
 * Member descriptions and types come from tblStock by separate selects, after the member rows are
 * in. InstallQuantityFamilyKinds has to run before families are made, because their constructors
 * take the reference list as it stands at that moment.
 */
#include "objects/stock/quantityfamily.h"

#include "framework/bo/sqlstrings.h"
#include "framework/bo/kind.h"
#include "framework/bo/ownedlist.h"
#include "framework/common/common.h"
#include "framework/common/commonconvert.h"
#include "framework/db/schema.h"
#include "objects/stock/stocktransfer.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Made by InstallQuantityFamilyKinds and deleted by RemoveQuantityFamilyKinds; null before and
// after.
TmgrStockQuantityFamily* StockQuantityFamilyRef = nullptr;

// ---- items -------------------------------------------------------------------

// The family is the list's; a clear keeps it.
const TKindDecl<TStockQuantityFamilyItem>& TStockQuantityFamilyItem::Kind() {
    using I = TStockQuantityFamilyItem;
    // FamilyID comes from the Family pointer and has no field of its own, so an item needs its
    // Family before a save. The list's Added sets it.
    static const TKindDecl<I> k{kQuantityFamilyItemTable,
                                {Owner<&I::Family>("FamilyID", ocKeepOwn), Column<&I::StockID>("StockID"),
                                 Column<&I::Amount>("Amount", 0, crHundredths | crFinite)},
                                {{}, {}, {}, {{QStringLiteral("FamilyID")}}}};
    return k;
}

TStockQuantityFamilyItem::TStockQuantityFamilyItem() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// The two texts are not columns of the item table, so the declared columns do not cover them and
// they are copied and cleared by hand.
void TStockQuantityFamilyItem::AssignRest(const TStockQuantityFamilyItem& s) {
    StockDescription = s.StockDescription;
    StockType = s.StockType;
}

void TStockQuantityFamilyItem::ClearRest() {
    StockDescription.clear();
    StockType.clear();
}

// Limits the select to the rows of the list's family. A list without a family adds no condition.
void TStockQuantityFamilyItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockQuantityFamilyItem*>(OwnerManager());
    if (m && m->Family)
        lines.Add(QStringLiteral("  FamilyID = ?"), {SqlInt(m->Family->ID)});
}

TmgrStockQuantityFamilyItem::TmgrStockQuantityFamilyItem(TStockQuantityFamily* family)
    : TKindManager(nullptr), Family(family) {}

void TmgrStockQuantityFamilyItem::Load() {
    TBASEObjectManager::Load();
    // The stock items' texts once the rows are in (a statement run while the
    // rows are read would cut them short on PostgreSQL).
    for (int i = 0; i < GetCount(); ++i) {
        TStockQuantityFamilyItem* item = GetItem(i);
        // No stock item is linked, so there is nothing to look up and the texts stay as they are.
        if (item->StockID == 0)
            continue;
        item->StockDescription =
            venue::QueryScalar(*DB, QStringLiteral("select Description from tblStock where ID = ?"), {SqlInt(item->StockID)})
                .toString()
                .trimmed();
        item->StockType =
            venue::QueryScalar(*DB, QStringLiteral("select StockType from tblStock where ID = ?"), {SqlInt(item->StockID)})
                .toString()
                .trimmed();
    }
}

// Returns the first match in list order, also when it is marked removed; callers that care check
// IsRemoved themselves.
TStockQuantityFamilyItem* TmgrStockQuantityFamilyItem::ObjectByStock(qint32 stockID) {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->StockID == stockID)
            return GetItem(i);
    return nullptr;
}

void TmgrStockQuantityFamilyItem::ImportStockQuantityFamilyItemAmounts(const TmgrStockQuantityFamilyItem& other) {
    for (int i = 0; i < other.GetCount(); ++i) {
        const TStockQuantityFamilyItem* from = other.GetItem(i);
        TStockQuantityFamilyItem* own = ObjectByStock(from->StockID);
        if (!own || own->IsRemoved())
            continue;
        own->Amount = from->Amount;
        // The item and the list each keep a changed state, so both are marked.
        own->SetChanged();
        SetChanged();
    }
}

// ---- families ----------------------------------------------------------------

const TKindDecl<TStockQuantityFamily>& TStockQuantityFamily::Kind() {
    using F = TStockQuantityFamily;
    // Code is declared for the table by name, type and width only; no member of the family stands
    // behind it.
    static const TKindDecl<F> k{kQuantityFamilyTable,
                                {Column<&F::Description>("Description", 100), Lines<&F::Comments>("Comments", 2000),
                                 Column<&F::DepartmentID>("DepartmentID"),
                                 Column<&F::ItemDescriptions>("ItemDescriptions", 2000),
                                 Column<&F::TipAmount>("TipAmount", 0, crHundredths | crFinite)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, {}, {{QStringLiteral("DepartmentID")}}}};
    return k;
}

TStockQuantityFamily::TStockQuantityFamily() : TKindObject(StockQuantityFamilyRef) {
    GUI->ShowRemovedAsInactive = true;
    // No subjects until asked for: a load leaves the members alone.
}

TStockQuantityFamily::~TStockQuantityFamily() = default;

// The list is emptied, not freed, so a reference taken from GetItems stays valid.
void TStockQuantityFamily::ClearRest() {
    if (Items)
        Items->Clear();
}

void TStockQuantityFamily::Save() {
    // Has to come before the base Save, which writes the ItemDescriptions column.
    if (Items && SubjectState == sbActivated)
        ItemDescriptions = StockNames(5);
    TBASEObject::Save();
}

namespace {
// The members, each pointed at its family.
const TOwnedItems<TmgrStockQuantityFamilyItem, TStockQuantityFamily> kQuantityMembers{
    [](TStockQuantityFamily& f) { return std::make_unique<TmgrStockQuantityFamilyItem>(&f); },
    [](TStockQuantityFamilyItem& i, TStockQuantityFamily& f) { i.Family = &f; }};
} // namespace

// The methods that may make or free the list are given the unique_ptr itself; saving and marking
// get the bare pointer, which is null while no members were made.
void TStockQuantityFamily::CreateSubjects() { kQuantityMembers.Create(*this, Items); }
void TStockQuantityFamily::LoadSubjects() { kQuantityMembers.Load(*this, Items); }
void TStockQuantityFamily::DestroySubjects() { kQuantityMembers.Destroy(*this, Items); }
void TStockQuantityFamily::AssignSubjects(const TBASEObject* source) {
    // A source of another class gives null here and is passed on as having no members.
    auto* s = dynamic_cast<const TStockQuantityFamily*>(source);
    kQuantityMembers.Assign(*this, Items, s ? s->Items.get() : nullptr);
}
void TStockQuantityFamily::SaveSubjects() { kQuantityMembers.Save(*this, Items.get()); }
void TStockQuantityFamily::SetSubjectsNew() { kQuantityMembers.SetNew(*this, Items.get()); }
void TStockQuantityFamily::SetSubjectsRemoved() { kQuantityMembers.SetRemoved(Items.get()); }

TmgrStockQuantityFamilyItem& TStockQuantityFamily::GetItems() { return kQuantityMembers.Get(*this, Items); }

// Counts places in the list, so members marked removed take up a number too.
TStockQuantityFamilyItem* TStockQuantityFamily::StockItem(int n) {
    TmgrStockQuantityFamilyItem& items = GetItems();
    return n >= 1 && n <= items.GetCount() ? items.GetItem(n - 1) : nullptr;
}

QString TStockQuantityFamily::StockName(int n) {
    const TStockQuantityFamilyItem* item = StockItem(n);
    return item ? item->StockDescription : QString();
}

// Collects names until count is reached. With seven live members and a count of 5 the loop stops
// at i = 5 after five names, and as member 5 is live the text ends in " ...".
QString TStockQuantityFamily::StockNames(int count) {
    TmgrStockQuantityFamilyItem& items = GetItems();
    QStringList names;
    int i = 0;
    for (; i < items.GetCount() && names.size() < count; ++i) {
        TStockQuantityFamilyItem* item = items.GetItem(i);
        if (item->IsRemoved())
            continue;
        // A member added in memory may have no description yet. The text read is kept on the item,
        // so the next call needs no select.
        if (item->StockDescription.isEmpty() && item->StockID != 0)
            item->StockDescription =
                venue::QueryScalar(*DB, QStringLiteral("select Description from tblStock where ID = ?"), {SqlInt(item->StockID)})
                    .toString()
                    .trimmed();
        names << item->StockDescription;
    }
    QString out = names.join(QStringLiteral(" , "));
    if (i < items.GetCount() && !items.GetItem(i)->IsRemoved())
        out += QStringLiteral(" ...");
    return out;
}

// A member marked removed still counts as held, since ObjectByStock does not look at the mark.
bool TStockQuantityFamily::HasStock(qint32 stockID) { return GetItems().ObjectByStock(stockID) != nullptr; }

// Keeps the members whose stock type is "S" and drops the rest, among them a member without a
// stock item, whose type is empty.
void TStockQuantityFamily::StripNonSuppliedItems() {
    TmgrStockQuantityFamilyItem& items = GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        TStockQuantityFamilyItem* item = items.GetItem(i);
        if (item->StockType.isEmpty() && item->StockID != 0)
            item->StockType =
                venue::QueryScalar(*DB, QStringLiteral("select StockType from tblStock where ID = ?"), {SqlInt(item->StockID)})
                    .toString()
                    .trimmed();
        if (item->StockType != QLatin1String("S"))
            item->SetRemoved();
    }
    // Members are only marked inside the loop and taken out here, so the indexes hold while it
    // runs.
    items.StripRemoved();
}

// Appends a copy of each of the other family's members. Stock already in this family is not looked
// for, so one item can end up listed twice.
void TStockQuantityFamily::ImportFamily(TStockQuantityFamily& other) {
    TmgrStockQuantityFamilyItem& theirs = other.GetItems();
    TmgrStockQuantityFamilyItem& mine = GetItems();
    for (int i = 0; i < theirs.GetCount(); ++i)
        mine.Add()->AssignNew(theirs.GetItem(i));
    mine.SetChanged();
}

// Leaves only the members whose stock the other family holds too; the amounts stay this family's
// own.
void TStockQuantityFamily::ImportInclusiveFamily(TStockQuantityFamily& other) {
    TmgrStockQuantityFamilyItem& mine = GetItems();
    for (int i = 0; i < mine.GetCount(); ++i)
        if (!other.HasStock(mine.GetItem(i)->StockID))
            mine.GetItem(i)->SetRemoved();
    mine.StripRemoved();
}

// Adds the stock that all the given families hold, with the amounts of the first. From {1, 2, 3},
// {2, 3} and {3, 4} only item 3 is added. A null entry after the first counts as holding nothing,
// so then nothing is added; with a single family its whole list is copied.
void TStockQuantityFamily::ImportInclusiveFamilies(std::vector<TStockQuantityFamily*>& families) {
    if (families.empty() || !families.front())
        return;
    TmgrStockQuantityFamilyItem& first = families.front()->GetItems();
    TmgrStockQuantityFamilyItem& mine = GetItems();
    for (int i = 0; i < first.GetCount(); ++i) {
        const TStockQuantityFamilyItem* item = first.GetItem(i);
        bool everywhere = true;
        for (size_t f = 1; f < families.size() && everywhere; ++f)
            everywhere = families[f] && families[f]->HasStock(item->StockID);
        if (everywhere)
            mine.Add()->AssignNew(item);
    }
    mine.SetChanged();
}

// Brings in the transfer's stock without its quantities. Stock already listed keeps its amount,
// and a removed member comes back with the amount it had.
void TStockQuantityFamily::ImportStockTransferItems(TStockTransfer& transfer) {
    TmgrStockTransferItem& theirs = transfer.GetItems();
    TmgrStockQuantityFamilyItem& mine = GetItems();
    for (int i = 0; i < theirs.GetCount(); ++i) {
        const TStockTransferItem* t = theirs.GetItem(i);
        if (t->IsRemoved() || t->StockID == 0)
            continue;
        TStockQuantityFamilyItem* own = mine.ObjectByStock(t->StockID);
        if (!own) {
            own = mine.Add();
            own->StockID = t->StockID;
            // The amount keeps the quantity's default of one unit.
            own->Amount = 1;
            own->StockDescription = t->DisplayString();
            own->SetChanged();
            mine.SetChanged();
            SetChanged();
        } else if (own->IsRemoved()) {
            own->SetUnRemoved();
        }
    }
}

void TStockQuantityFamilyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockQuantityFamily*>(OwnerManager());
    if (!m)
        return;
    AddIntegerCondition(lines, QStringLiteral("DepartmentID"), m->DepartmentID);
    AddIDListCondition(lines, QStringLiteral("ID"), m->IDList);
}

TmgrStockQuantityFamily::TmgrStockQuantityFamily() : TKindManager(StockQuantityFamilyRef) {}

// The in-memory counterpart of GetWhereFilterSQL: a DepartmentID of 0 or an empty IDList sets no
// limit. A filter added to one has to be added to the other.
bool TmgrStockQuantityFamily::Matches(const TStockQuantityFamily& f) const {
    if (DepartmentID != 0 && f.DepartmentID != DepartmentID)
        return false;
    return IDList.isEmpty() || IDListNumbers(IDList).contains(f.ID);
}

// The probe is made only for its DB object. The family with this ID is left out of the search, so
// keeping its own name is no clash.
bool StockQuantityFamilyNameExists(qint32 id, const QString& name) {
    TStockQuantityFamily probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallQuantityFamilyKinds() {
    DeclareTable(TStockQuantityFamily::Kind().Table());
    DeclareTable(TStockQuantityFamilyItem::Kind().Table());
    // A second call declares the tables again but keeps the existing list, to which others may
    // hold pointers.
    if (!StockQuantityFamilyRef) {
        StockQuantityFamilyRef = new TmgrStockQuantityFamily();
        // This list is the cache that others read from, so it has no reference behind it and reads
        // the table itself.
        StockQuantityFamilyRef->ReferenceManager = nullptr;
        StockQuantityFamilyRef->LoadFromReferenceFlag = false;
        StockQuantityFamilyRef->SetAsReference();
    }
}

void RemoveQuantityFamilyKinds() {
    delete StockQuantityFamilyRef;
    // Set back to null so that a later install makes a new list.
    StockQuantityFamilyRef = nullptr;
}

} // namespace objects
