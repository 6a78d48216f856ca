/*
 * Maps tblTag rows to TTag objects, filters and saves them, and records balance writes in
 * tblTagHistory. A single tag is completed by TTag::Load and a list by TTagDB::ObjectsLoaded; both
 * fetch the objects a row names by ID, which DisplayString and the list rows then read without
 * fetching. A save that writes the balance inserts the history row first and updates the tag
 * second, in one transaction. The on and off operations work on a private TmgrTag filtered by
 * holder and event, while lookups by number use the shared TagRef, which lives from
 * InstallTagKinds to RemoveTagKinds.
 */
#include "objects/venue/tag.h"

#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include <QStandardItem>

#include "framework/bo/boservices.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallTagKinds and again after RemoveTagKinds; the lookups by number test for that.
TmgrTag* TagRef = nullptr;

namespace {

// The status IDs the nine switches stand for, in both selections.
constexpr qint32 kStatusOfSwitch[9] = {1, 2, 3, 4, 5, 6, 7, 9, 8};

QString amountText(double v) { return QString::number(v, 'f', 2); }

// A list of the holder's tags for the event, loaded from the table.
std::unique_ptr<TmgrTag> tagsOf(const std::function<void(TfltTag&)>& holder, const TBASEObject* event) {
    auto list = std::make_unique<TmgrTag>();
    holder(list->Filter);
    // With no event the filter field is 0, which sets no condition, so the holder's tags of all
    // events are loaded.
    list->Filter.EventID = event ? event->ID : 0;
    list->Load();
    return list;
}

// Leaves the holder with one tag for the event. The first tag found is reused and any others are
// marked removed; a new one is made only when none was found. With three stored tags, one save
// updates the first and deletes the other two.
template <class THolder>
bool tagOn(const std::function<void(TfltTag&)>& filter, const std::function<void(TTag&)>& setHolder,
           const TBASEObject* event, qint32 tagType, const std::function<double()>& creditLimit,
           const std::function<double()>& balance) {
    auto list = tagsOf(filter, event);
    TTag* kept = nullptr;
    {
        // The lock covers only the walk over the list; the block ends before Add changes the list.
        auto g = list->LockList();
        for (const auto& o : list->GetList()) {
            auto* t = static_cast<TTag*>(o.get());
            if (!kept) {
                kept = t;
                t->SetChanged();
            } else {
                t->SetRemoved();
            }
        }
    }
    if (!kept) {
        kept = list->Add();
        // The callback copies the freshly read holder into the tag, so this template needs to know
        // nothing of clerks, members or customers.
        setHolder(*kept);
        kept->Event.SetID(event ? event->ID : 0);
        kept->TagType.SetID(tagType);
        kept->TagType.Object().Load();
        kept->TagStatus.SetID(kNewTagStatus);
        kept->TagStatus.Object().Load();
    }
    // Set for a reused tag as well, so a limit changed since the tag was issued takes effect. The
    // reused tag's type, status and number are left as they were.
    kept->CreditLimit = creditLimit();
    // In memory only: the stored balance changes through WriteBalance.
    kept->Balance = balance();
    list->SetChanged();
    list->Save();
    return false;
}

} // namespace

// ---- customer double ------------------------------------------------------------

TTagCustomer::TTagCustomer() { DB = std::make_unique<TBASEObjectDB>(this); }

// A source of another type gives only what the base class copies; CreditLimit then keeps its
// present value.
void TTagCustomer::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTagCustomer*>(source))
        CreditLimit = s->CreditLimit;
}

void TTagCustomer::Clear() {
    TBASEObject::Clear();
    CreditLimit = 0;
}

// Fetches the one column tags need instead of a whole customer. ID 0 ends with limit 0 and is not
// marked loaded; a null limit reads as 0.
void TTagCustomer::Load() {
    CreditLimit = 0;
    if (ID == 0)
        return;
    // Made only to lend its DB object to the query.
    TTag probe;
    const QVariant v = QueryScalar(*probe.DB, QStringLiteral("select CreditLimit from tblCustomer where ID = ?"), {SqlInt(ID)});
    CreditLimit = v.toDouble();
    DB->SetLoaded();
}

// ---- the tag ----------------------------------------------------------------------

const TKindDecl<TTag>& TTag::Kind() {
    // Built once, at the first call, and shared by all tags; C++ makes that first initialisation
    // safe between threads.
    static const TKindDecl<TTag> k = [] {
        using T = TTag;
        constexpr auto date = TColumnKind::DateTime;
        auto balance = Column<&T::Balance>("Balance", 0, crHundredths);
        // Asked for the tag being written, so saving a changed name or limit leaves the stored
        // balance alone, even when the Balance in memory is out of date.
        balance.writtenIf = [](const T& t) { return t.WriteBalance; };
        // Code is the audit delete's mark.
        return TKindDecl<T>{kTagTable,
                            {Column<&T::LogicalID>("LogicalID"), Column<&T::Name>("Name"),
                             OnUseColumn<&T::TagType>("TagTypeID"), OnUseColumn<&T::TagStatus>("TagStatusID"),
                             OnUseColumn<&T::Event>("EventID"), OnUseColumn<&T::EventType>("EventTypeID"),
                             OnUseColumn<&T::Clerk>("ClerkID"), OnUseColumn<&T::Member>("MemberID"),
                             OnUseColumn<&T::Customer>("CustomerID"), balance,
                             Column<&T::CreditLimit>("CreditLimit", 0, crHundredths),
                             Column<&T::StartDate>("StartDate", 0, crPlain, date),
                             Column<&T::EndDate>("EndDate", 0, crPlain, date), Column<&T::CC_Number>("CC_Number"),
                             Column<&T::CC_Expiry>("CC_Expiry", 10), Column<&T::CC_Limit>("CC_Limit", 0, crHundredths),
                             Column<&T::CC_TopUp>("CC_TopUp", 0, crHundredths),
                             Column<&T::CC_EnableAuto>("CC_EnableAuto")},
                            {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}, {},
                             {{QStringLiteral("LogicalID")}, {QStringLiteral("ClerkID")}}},
                            {.deletedByCode = true}};
    }();
    return k;
}

TTag::TTag() : TKindObject(TagRef) { GUI = std::make_unique<TTagGUI>(this); }

// Copies the fields that have no column in Kind(). chargedSale_ is left out because it points at a
// charge that is valid only during the source's own save.
void TTag::AssignRest(const TTag& s) {
    WriteBalance = s.WriteBalance;
    MachineName = s.MachineName;
    HistoryClerk.Assign(s.HistoryClerk);
    NoHistory = s.NoHistory;
}

void TTag::ClearRest() {
    WriteBalance = false;
    MachineName.clear();
    HistoryClerk.Clear();
    NoHistory = false;
    SpecialDisplayString = false;
}

// The base load fills in the IDs, so the objects they name can be fetched only after it.
void TTag::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

// Needed after a load because DisplayString shows a clerk or member only if it is already loaded;
// it never fetches one itself.
void TTag::ResolveOwned() {
    // Those naming no row stay unmade.
    if (TagType.ID() != 0)
        TagType.Get();
    if (TagStatus.ID() != 0)
        TagStatus.Get();
    if (Clerk.ID() != 0)
        Clerk.Get();
    if (Member.ID() != 0)
        Member.Get();
    if (Customer.ID() != 0)
        Customer.Get();
}

namespace {
// The objects of a list's tags read so far, by ID; the last one asked first,
// since neighbouring tags mostly name the same.
template <class T>
struct TSharedReads {
    // Points at the wrapper inside the tag that first read the object, not at a copy. The entries
    // hold only while those tags stay in the list, which is why ObjectsLoaded keeps the list
    // locked for its whole walk.
    std::unordered_map<qint32, const TSharedOnUse<T>*> byID;
    const TSharedOnUse<T>* last = nullptr;
};

// The object of this ID read for an earlier tag of the list, shared; else
// read now and kept for the later tags.
template <class T>
void resolveShared(TSharedOnUse<T>& owned, TSharedReads<T>& read) {
    const qint32 id = owned.ID();
    if (id == 0)
        return;
    // For tags with type IDs 3, 3, 5, 3 the first reads type 3, the second takes it from last, the
    // third reads type 5 and the fourth finds 3 in the map: two reads for four tags.
    if (!read.last || read.last->ID() != id) {
        const auto found = read.byID.find(id);
        if (found == read.byID.end()) {
            owned.Get();
            read.byID.emplace(id, &owned);
            read.last = &owned;
            return;
        }
        read.last = found->second;
    }
    owned.Assign(*read.last);
}
} // namespace

// The tags of a list mostly name a few types and statuses: each of those is
// read once for the list and shared by the other tags naming it.
void TTagDB::ObjectsLoaded() {
    // Without an owning manager there is no list to walk; a single tag gets its objects in
    // TTag::Load.
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    TSharedReads<TTagType> types;
    TSharedReads<TTagStatus> statuses;
    auto g = m->LockList();
    for (const auto& o : m->GetList()) {
        TBASEObject* object = o.get();
        // The exact type test spares the slower dynamic_cast for plain tags. A null entry or an
        // object of another class ends as null and is skipped.
        auto* t = object && typeid(*object) == typeid(TTag) ? static_cast<TTag*>(object) : dynamic_cast<TTag*>(object);
        if (!t)
            continue;
        resolveShared(t->TagType, types);
        resolveShared(t->TagStatus, statuses);
        // Clerk, member and customer are held by each tag for itself, so they are fetched tag by
        // tag and not shared.
        if (t->Clerk.ID() != 0)
            t->Clerk.Get();
        if (t->Member.ID() != 0)
            t->Member.Get();
        if (t->Customer.ID() != 0)
            t->Customer.Get();
    }
}

// Prefers the clerk's text, then the member's. A customer's tag, a tag with no loaded holder and a
// tag with SpecialDisplayString on show number and name, as in "60001:  Bar". IfMade is used so
// that showing a tag never builds or loads anything.
QString TTag::DisplayString() const {
    const QString own = QString::number(LogicalID) + QStringLiteral(":  ") + Name;
    if (SpecialDisplayString)
        return own;
    if (Clerk.IsLoaded())
        return Clerk.IfMade()->DisplayString();
    if (Member.IsLoaded())
        return Member.IfMade()->DisplayString();
    return own;
}

void TTag::Save() {
    // A tag that is new or has ID 0 has no stored balance to compare with, and a removed tag is
    // being deleted, so these take the plain save.
    const bool history = WriteBalance && !NoHistory && ID != 0 && !IsRemoved() && !DB->IsNew();
    if (!history) {
        TBASEObject::Save();
        return;
    }
    // The history insert must come before the update because it reads the old balance from tblTag.
    // Going from 50 to 35 it records 50 before and an amount of 15; run after the update it would
    // record 35 and 0.
    const bool ok = InOneTransaction(*DB, [&] {
        if (!UpdateHistory())
            return false;
        TBASEObject::Save();
        return !DB->IsSaveErr();
    });
    // When the history insert or the transaction itself failed, the tag's own save may have
    // reported nothing. The error state is set here so that callers testing IsSaveErr, such as
    // ChargeSale, see the failure.
    if (!ok && !DB->IsSaveErr())
        DB->State = psSaveErr;
}

bool TTag::ChargeSale(const TSaleCharge& charge) {
    // A charge of 12.50 on a balance of 10 leaves -2.50; nothing here stops at zero or at the
    // credit limit.
    Balance -= charge.Amount;
    WriteBalance = true;
    SetChanged();
    // Lent to UpdateHistory for this one save and reset afterwards: the charge belongs to the
    // caller, and a later balance write must be recorded as an adjustment, not as this sale.
    chargedSale_ = &charge;
    Save();
    chargedSale_ = nullptr;
    return !DB->IsSaveErr();
}

bool TTag::UpdateHistory() {
    if (ID == 0)
        return true;
    // An infinite or NaN balance is turned down before any statement runs; Save then gives up the
    // whole transaction.
    if (!std::isfinite(Balance))
        return false;
    // The history row reads the stored balance in the same statement.
    const QVariant next = QueryScalar(*DB, QStringLiteral("select COALESCE(max(ID), 0) + 1 from tblTagHistory"));
    // COALESCE yields 1 even for an empty table, so an invalid result means that the query failed.
    if (!next.isValid())
        return false;
    TSQLStrings lines;
    if (const TSaleCharge* c = chargedSale_) {
        if (!std::isfinite(c->Amount))
            return false;
        lines.Add(QStringLiteral(" insert into tblTagHistory(ID, TagID, SaleID, PointsBefore, Amount, Adjusted, ClerkID, "
                                 "MachineName, SaleDate, TillLogicalID) select"));
        // PointsBefore comes from the stored row, but the amount is the charge itself rather than
        // a difference of balances. The clerk is the sale's, not HistoryClerk.
        lines.Add(QStringLiteral(" ?, ? , ?, COALESCE(Balance, 0), ?, ?, ? , ?, ?, ?"),
                  {SqlInt(next.toLongLong()), SqlInt(ID), SqlInt(c->SaleID), SqlFloat(c->Amount), SqlBool(false),
                   SqlInt(c->ClerkID), SqlText(MachineName), SqlDate(c->SaleDate), SqlInt(c->TillLogicalID)});
    } else {
        // A change outside a sale: SaleID is 0 and the amount is stored minus new, so raising a
        // balance from 20 to 50 records -30.
        lines.Add(QStringLiteral(" insert into tblTagHistory(ID, TagID, SaleID, PointsBefore, Amount, Adjusted, ClerkID, "
                                 "MachineName) select"));
        // A balance never stored reads 0, as the tag loads it.
        lines.Add(QStringLiteral(" ?, ? , 0, COALESCE(Balance, 0), COALESCE(Balance, 0) - ?, ?, ? , ?"),
                  {SqlInt(next.toLongLong()), SqlInt(ID), SqlAmount(Balance), SqlBool(true), SqlInt(HistoryClerk.ID()),
                   SqlText(MachineName)});
    }
    // Selecting from the tag's own row is what supplies COALESCE(Balance, 0) above; the ID
    // condition limits the insert to this tag.
    lines.Add(QStringLiteral(" from tblTag "));
    lines.Add(QStringLiteral(" where id = ?"), {SqlInt(ID)});
    TTagHistory probe;
    auto q = probe.DB->ExecuteSQL(lines);
    return q && q->IsSuccessful();
}

qint32 TTag::GenerateLogicalID() {
    try {
        // Starting above kLastClerkTagNumber keeps generated numbers out of the range that
        // TagDeleteClerkTags empties. An exception from the search is turned into 0, so callers
        // have to test for 0.
        return DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), kLastClerkTagNumber + 1, 999999999, QString());
    } catch (...) {
        return 0;
    }
}

bool TTag::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TTagDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* t = static_cast<TTag*>(OwnerObject());
    // Balance counts only when it will be written; otherwise 0.0 takes its place, so an unusable
    // balance in memory does not block saving the other fields.
    for (double amount : {t->WriteBalance ? t->Balance : 0.0, t->CreditLimit, t->CC_Limit, t->CC_TopUp})
        if (!std::isfinite(amount)) {
            lines.Refuse(QStringLiteral("An amount of the tag is not a number."));
            break;
        }
}

// With MatchByKey on and a number set, the row is found by LogicalID instead of the base class's
// condition. A LogicalID of 0 is no key and falls back to the base.
void TTagDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TTag*>(OwnerObject());
    if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TTagDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTag*>(OwnerManager());
    if (!m)
        return;
    const TfltTag& f = m->Filter;
    // Column names are fixed text from this table and only the values are bound. A new ID field in
    // TfltTag needs a line here and a test in TmgrTag::Matches.
    const std::pair<const char*, qint32> ids[] = {{"EventID", f.EventID},       {"EventTypeID", f.EventTypeID},
                                                  {"ClerkID", f.ClerkID},       {"MemberID", f.MemberID},
                                                  {"CustomerID", f.CustomerID}, {"TagTypeID", f.TagTypeID}};
    for (const auto& [column, value] : ids)
        if (value != 0)
            lines.Add(QStringLiteral("  ( ") + QLatin1String(column) + QStringLiteral(" = ? ) "), {SqlInt(value)});
    QStringList statuses;
    TSqlValues statusValues;
    // The switches at yes are joined by "or" into one condition. With switches 0 and 7 on, the
    // bound statuses are 1 and 9, because kStatusOfSwitch swaps the last two. With none at yes no
    // status condition is added.
    for (int i = 0; i < 9; ++i)
        if (f.StatusSwitches[i] == bfFilterYes) {
            statuses << QStringLiteral("TagStatusID = ?");
            statusValues.push_back(SqlInt(kStatusOfSwitch[i]));
        }
    if (!statuses.isEmpty())
        lines.Add(QStringLiteral("  ( ") + statuses.join(QStringLiteral(" or ")) + QStringLiteral(" )"), statusValues);
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    // The 60000 in both texts repeats kLastClerkTagNumber, which Matches uses; change them
    // together.
    if (f.ClerkTagNumbers == bfFilterYes)
        lines.Add(QStringLiteral("  ( LogicalID <= 60000 )"));
    else if (f.ClerkTagNumbers == bfFilterNo)
        lines.Add(QStringLiteral("  ( LogicalID > 60000 )"));
}

// Expects a row that already holds its first item: that one gets the number and three more are
// appended. When the owner is a manager rather than a tag, the cast gives null and the row stays
// as it was.
void TTagGUI::CopyToListItem(QList<QStandardItem*>& row) {
    auto* t = dynamic_cast<TTag*>(Owner);
    if (!t || row.isEmpty())
        return;
    row.first()->setText(QString::number(t->LogicalID));
    // Read only: the shared list's rows are shown from any tag.
    const TTagStatus* status = t->TagStatus.IfMade();
    row << new QStandardItem(status ? status->DisplayString() : QString()) << new QStandardItem(amountText(t->CreditLimit))
        << new QStandardItem(amountText(t->Balance));
}

// The constructor depends on this, since StatusSwitches has no initial values of its own.
void TfltTag::Clear() {
    EventID = EventTypeID = ClerkID = MemberID = CustomerID = TagTypeID = 0;
    for (auto& s : StatusSwitches)
        s = bfUnfiltered;
    LogicalIDList.clear();
    ClerkTagNumbers = bfUnfiltered;
}

TmgrTag::TmgrTag() : TKindManager(TagRef) { GUI = std::make_unique<TTagGUI>(this); }

// Tests a tag in memory against the filter, where GetWhereFilterSQL states conditions for the
// database. An ID field of 0 or an empty number list sets no condition.
bool TmgrTag::Matches(const TTag& t) const {
    const TfltTag& f = Filter;
    if ((f.EventID && t.Event.ID() != f.EventID) || (f.EventTypeID && t.EventType.ID() != f.EventTypeID) ||
        (f.ClerkID && t.Clerk.ID() != f.ClerkID) || (f.MemberID && t.Member.ID() != f.MemberID) ||
        (f.CustomerID && t.Customer.ID() != f.CustomerID))
        return false;
    if (!f.LogicalIDList.isEmpty() && !t.LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    // The clerk number switch and the nine status switches form one group: if any is set, one
    // match among them is enough. If none is set, the group lets every tag through.
    bool anySet = f.ClerkTagNumbers != bfUnfiltered;
    bool anyMatch = anySet && TObjectFilter::MatchBoolean(f.ClerkTagNumbers, t.LogicalID <= kLastClerkTagNumber);
    for (int i = 0; i < 9; ++i)
        if (f.StatusSwitches[i] != bfUnfiltered) {
            anySet = true;
            anyMatch = anyMatch || TObjectFilter::MatchBoolean(f.StatusSwitches[i], t.TagStatus.ID() == kStatusOfSwitch[i]);
        }
    if (anySet && !anyMatch)
        return false;
    return !f.TagTypeID || t.TagType.ID() == f.TagTypeID;
}

TTag* TmgrTag::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TTag& x) { return x.LogicalID == logicalID; });
}

// Compares the text the tag shows at present, so a clerk's tag is found by the clerk's text unless
// SpecialDisplayString is on. The first match wins, and the tag returned still belongs to the
// list.
TTag* TmgrTag::ObjectByDisplayString(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (o->DisplayString() == text)
            return static_cast<TTag*>(o.get());
    return nullptr;
}

// Reaches only the tags in the list now; a tag made later starts with the switch off.
void TmgrTag::SetAllSpecialDisplayString() {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TTag*>(o.get())->SpecialDisplayString = true;
}

bool TagLogicalIDExists(qint32 id, qint32 logicalID) {
    TTag probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool TagNameExists(qint32 id, const QString& name) {
    TTag probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Name"), SqlText(name), id);
}

QString TagNameByLogicalID(qint32 logicalID) {
    // Without the shared list the answer is the same as for an unknown number: an empty name.
    if (!TagRef)
        return {};
    TTag* t = TagRef->ObjectByLogicalID(logicalID);
    return t ? t->Name : QString();
}

qint32 TagIDByLogicalID(qint32 logicalID) {
    // 0 stands both for no shared list and for no such tag.
    if (!TagRef)
        return 0;
    TTag* t = TagRef->ObjectByLogicalID(logicalID);
    return t ? t->ID : 0;
}

// Reads the clerk again by ID, so the tag gets current details rather than those of the caller's
// object. The credit limit and the starting balance both come from the clerk's type. The type
// reference belongs to fresh, which outlives the tagOn call that uses it.
bool TagClerkOn(const TClerk& clerk, const TBASEObject* event) {
    TClerk fresh;
    fresh.ID = clerk.ID;
    fresh.Load();
    TClerkType& type = fresh.GetClerkType();
    return tagOn<TClerk>([&](TfltTag& f) { f.ClerkID = clerk.ID; }, [&](TTag& t) { t.Clerk.Object().Assign(&fresh); }, event,
                         kClerkTagType, [&] { return type.CreditLimit; }, [&] { return type.Allowance; });
}

// Unlike a clerk's, a member's limit is held by the member itself, and the balance starts at 0.
bool TagMemberOn(const TMember& member, const TBASEObject* event) {
    TMember fresh;
    fresh.ID = member.ID;
    fresh.Load();
    return tagOn<TMember>([&](TfltTag& f) { f.MemberID = member.ID; }, [&](TTag& t) { t.Member.Object().Assign(&fresh); }, event,
                          kMemberTagType, [&] { return fresh.CreditLimit; }, [] { return 0.0; });
}

// The customer may be any object with an ID; TTagCustomer fetches the limit by that ID.
bool TagCustomerOn(const TBASEObject& customer, const TBASEObject* event) {
    TTagCustomer fresh;
    fresh.ID = customer.ID;
    fresh.Load();
    return tagOn<TTagCustomer>([&](TfltTag& f) { f.CustomerID = customer.ID; },
                               [&](TTag& t) { t.Customer.Object().Assign(&fresh); }, event, kCustomerTagType,
                               [&] { return fresh.CreditLimit; }, [] { return 0.0; });
}

namespace {
// Deletes the list's tags; the first tag's holder is handed to carry first.
bool tagsOff(TmgrTag& list, const std::function<void(TTag&)>& carry) {
    // GetItem(0) below needs at least one tag, so a holder without tags ends here with nothing
    // changed.
    if (list.GetCount() == 0)
        return false;
    // Runs before the tags are marked removed, while the first tag still holds its balance and
    // holder.
    carry(*list.GetItem(0));
    list.SetAllRemoved();
    list.SetChanged();
    list.Save();
    return false;
}
} // namespace

bool TagClerkOff(const TClerk& clerk, const TBASEObject* event) {
    auto list = tagsOf([&](TfltTag& f) { f.ClerkID = clerk.ID; }, event);
    return tagsOff(*list, [](TTag& first) {
        // Only a debt is carried over: a first tag at -12.50 takes a clerk's balance from 100 to
        // 87.50. A balance of zero or more leaves the clerk untouched.
        if (first.Balance >= 0)
            return;
        TClerk holder;
        holder.LoadFromReferenceFlag = false;
        holder.ID = first.Clerk.ID();
        holder.Load();
        // If the clerk could not be loaded, saving would write an object that was never filled;
        // the tags are still deleted.
        if (!holder.DB->IsLoaded())
            return;
        holder.Balance += first.Balance;
        holder.SetChanged();
        holder.Save();
    });
}

bool TagMemberOff(const TMember& member, const TBASEObject* event) {
    auto list = tagsOf([&](TfltTag& f) { f.MemberID = member.ID; }, event);
    return tagsOff(*list, [](TTag& first) {
        TMember holder;
        holder.LoadFromReferenceFlag = false;
        holder.ID = first.Member.ID();
        holder.Load();
        if (!holder.DB->IsLoaded())
            return;
        holder.SetChanged();
        holder.Save();
    });
}

// Nothing is carried over to a customer; the tags are only deleted.
bool TagCustomerOff(const TBASEObject& customer, const TBASEObject* event) {
    auto list = tagsOf([&](TfltTag& f) { f.CustomerID = customer.ID; }, event);
    return tagsOff(*list, [](TTag&) {});
}

// Chooses by number alone, so tags numbered up to 60000 go whatever their holder or event, and a
// clerk's tag with a higher number stays.
void TagDeleteClerkTags() {
    TmgrTag list;
    list.Filter.ClerkTagNumbers = bfFilterYes;
    list.Load();
    list.SetAllRemoved();
    list.SetChanged();
    list.Save();
}

// First means the lowest ID: with events 14 and 9 both in progress at the location the answer is
// 9. min() over no rows is null, which also comes out as 0.
qint32 FirstActiveEventAtLocation(TBASEObjectDB& db, qint32 locationID) {
    if (locationID == 0)
        return 0;
    // The same question the event objects ask (progress state 1: in progress).
    const QVariant v = QueryScalar(db,
                                   QStringLiteral("select min(E.ID) from tblEvent E join tblEventLocation EL on "
                                                  "EL.EventID = E.ID where EL.LocationID = ? and E.ProgressStateID = 1"),
                                   {SqlInt(locationID)});
    return v.isValid() ? v.toInt() : 0;
}

void InstallTagKinds() {
    DeclareKindTable<TTag>();
    MakeReference<TmgrTag>(TagRef);
}

// Tags obtained from TagRef belong to it, so pointers to them must not be used after this. Setting
// it to null lets the lookups by number answer as for an unknown tag.
void RemoveTagKinds() {
    delete TagRef;
    TagRef = nullptr;
}

} // namespace objects::venue
