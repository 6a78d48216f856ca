/*
 * Declares the link tables of locations, keeps link lists in step with comma-separated logical
 * IDs, and implements location types with the locations they hold. A type's Locations list exists
 * only between CreateSubjects and DestroySubjects, and loading, assigning, saving and removing the
 * type are passed on to it. The manager applies its filter in two forms, as SQL conditions and as
 * a check on an object in memory. InstallLocationTypeKinds declares the tables and creates the
 * shared LocationTypeRef, which RemoveLocationTypeKinds deletes.
 */
#include "objects/venue/locationtype.h"

#include "framework/bo/boservices.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null outside the span between InstallLocationTypeKinds and RemoveLocationTypeKinds; a location
// type or manager built then passes null to its base class.
TmgrLocationType* LocationTypeRef = nullptr;

// The same table as in LocationLocationTypeSpec, seen from the other end: here the location type
// owns the links, there the location does. The two must keep the same table and column names.
const TLinkSpec& LocationTypeLocationSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationLocationType"), QStringLiteral("LocationTypeID"),
                             QStringLiteral("LocationID"), QStringLiteral("DefaultAdded"), false};
    return s;
}
const TLinkSpec& LocationCategorySpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationCategory"), QStringLiteral("LocationID"), QStringLiteral("CategoryID")};
    return s;
}
const TLinkSpec& LocationClerkTypeSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationClerkType"), QStringLiteral("LocationID"),
                             QStringLiteral("ClerkTypeID")};
    return s;
}
const TLinkSpec& LocationTillSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationTill"), QStringLiteral("LocationID"), QStringLiteral("TillID")};
    return s;
}
const TLinkSpec& LocationLocationTypeSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationLocationType"), QStringLiteral("LocationID"),
                             QStringLiteral("LocationTypeID"), QStringLiteral("DefaultAdded"), false};
    return s;
}
const TLinkSpec& LocationKeypadSpec() {
    static const TLinkSpec s{QStringLiteral("tblLocationKeypad"), QStringLiteral("LocationID"), QStringLiteral("KeypadID"),
                             {}, false, QStringLiteral("KeypadID")};
    return s;
}

// ---- logical-ID lists ---------------------------------------------------------

template <class TLink>
QString TLogicalIDLinks<TLink>::GetLogicalIDList() const {
    return this->Joined([](const TLink& l) { return l.Linked.LogicalID; }, false, QStringLiteral(","));
}

// Links whose number is not listed are marked removed, then listed numbers without a link are
// added. With links 1 and 2 and the text "2,3", link 1 is marked, 2 stays and 3 is added. If the
// text holds no numbers, every link is marked.
template <class TLink>
void TLogicalIDLinks<TLink>::SetLogicalIDList(const QString& list) {
    const QList<qint32> numbers = ListNumbers(list);
    {
        // The lock ends with this block, before AddStubByLogicalID takes it again and adds to the
        // list.
        auto g = this->LockList();
        for (const auto& o : this->GetList()) {
            auto* l = static_cast<TLink*>(o.get());
            if (!numbers.contains(l->Linked.LogicalID))
                l->SetRemoved();
        }
    }
    // 0 is no usable key: the key lookup of a location type, for one, needs a LogicalID other than
    // 0.
    for (qint32 n : numbers)
        if (n != 0)
            AddStubByLogicalID(n);
    this->SetChanged();
}

template <class TLink>
void TLogicalIDLinks<TLink>::AddStubByLogicalID(qint32 logicalID) {
    {
        // A number already in the list is left alone, so asking for 3 twice gives one link.
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (static_cast<TLink*>(o.get())->Linked.LogicalID == logicalID)
                return;
    }
    TLink* l = this->Add();
    l->Linked.LogicalID = logicalID;
    // The stub has a number but no ID yet, so this must be set before Load for the row to be
    // looked up by LogicalID.
    l->Linked.MatchByKey = true;
    l->Linked.Load();
    // An ID still 0 after Load is the sign that no row was found.
    if (l->Linked.ID == 0) {
        // A number no row has links nothing.
        LogLine(QStringLiteral("Location links"),
                QStringLiteral("%1 %2 does not exist: not linked").arg(TLink::LinkSpec().linkedColumn).arg(logicalID));
        // The link joined the list before its number was checked, so it has to come out again.
        this->RemoveObject(l);
        return;
    }
    if (TLink::LinkSpec().flagInMemory)
        l->Flag = true;
    this->SetChanged();
}

// The template's member bodies are in this source file, so a link class used elsewhere needs its
// instantiation here, or the program does not link.
template class TLogicalIDLinks<TLocationCategory>;
template class TLogicalIDLinks<TLocationClerkType>;
template class TLogicalIDLinks<TLocationLocationType>;
template class TLogicalIDLinks<TLocationKeypad>;

QString TmgrLocationTypeLocation::GetLocationLogicalIDList() const {
    return Joined([](const TLocationTypeLocation& l) { return l.Linked.LogicalID; }, false, QStringLiteral(","));
}

// ---- location types ---------------------------------------------------------------

const TKindDecl<TLocationType>& TLocationType::Kind() {
    using T = TLocationType;
    static const TKindDecl<T> k{kLocationTypeTable,
                                {Column<&T::LogicalID>("LogicalID"), Column<&T::Description>("Description", 255),
                                 Reference<&T::StockFamily>("StockFamilyID"),
                                 Reference<&T::TransferFromLocation>("TransferFromLocationID"),
                                 Column<&T::ItemDescriptions>("ItemDescriptions", kAnyWidth)},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

// Locations is not built here. Code that needs it calls ActivateSubjects first, as LocationItem
// and LocationNames do.
TLocationType::TLocationType() : TKindObject(LocationTypeRef) {
    GUI->ShowRemovedAsInactive = true;
    SubjectState = sbUncreated;
}

TLocationType::~TLocationType() = default;

QString TLocationType::DisplayString() const {
    return GUI && GUI->IsDisplayStringBoth() ? QStringLiteral("* ") + Description : Description;
}

// Any key other than "ID" compares logical IDs, whatever the key says; two types with LogicalID 0
// therefore match. Null or an object of another class does not.
bool TLocationType::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* t = dynamic_cast<const TLocationType*>(other);
    return t && t->LogicalID == LogicalID;
}

void TLocationType::Save() {
    // ItemDescriptions is a stored column, so it is refreshed from the first five locations before
    // the base class saves the row. Without a Locations list the text stays as it was.
    if (Locations)
        ItemDescriptions = LocationNames(5);
    TBASEObject::Save();
}

// Has to run before the other subject methods, which use Locations without a null check. The owner
// is set at once, as the links are loaded and saved on its behalf.
void TLocationType::CreateSubjects() {
    Locations = std::make_unique<TmgrLocationTypeLocation>();
    Locations->Owner = this;
    TBASEObject::CreateSubjects();
}

void TLocationType::DestroySubjects() {
    Locations.reset();
    TBASEObject::DestroySubjects();
}

void TLocationType::LoadSubjects() {
    // Clearing first drops links that were added in memory but not saved, so the list shows what
    // the table holds.
    Locations->Clear();
    Locations->LoadFromDB();
    TBASEObject::LoadSubjects();
}

void TLocationType::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TLocationType*>(source);
    // A source whose own list was never created leaves this type's locations unchanged.
    if (s && s->Locations)
        Locations->Assign(s->Locations.get());
    TBASEObject::AssignSubjects(source);
}

void TLocationType::SaveSubjects() { Locations->SaveWithOwner(this); }

void TLocationType::SetSubjectsNew() {
    Locations->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TLocationType::SetSubjectsRemoved() { Locations->SetAllRemoved(); }

void TLocationType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TLocationType::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

// Counts from 1: n = 1 gives the first link, and 0 or a number past the end gives null. Links
// marked removed are counted too.
TLocationTypeLocation* TLocationType::LocationItem(int n) {
    ActivateSubjects(true, false);
    if (n < 1 || n > Locations->GetCount())
        return nullptr;
    return Locations->Item(n - 1);
}

// Lists up to count names joined by " , ", passing over removed links, and ends in " ..." when
// more remain. For A, B (removed), C and D with count 2 the result is "A , C ...".
QString TLocationType::LocationNames(int count) {
    ActivateSubjects(true, false);
    const bool corporate = CorporateApplication();
    QString result;
    int pos = 0;
    const int total = Locations->GetCount();
    for (int i = 0; i < count; ++i) {
        while (pos < total && Locations->Item(pos)->IsRemoved())
            ++pos;
        if (pos >= total)
            continue;
        TLocation& l = Locations->Item(pos)->Linked;
        ++pos;
        QString name = l.DisplayString();
        // A blank name is left out but still uses one of the count places.
        if (name.trimmed().isEmpty())
            continue;
        // Only the corporate application marks templates: location 999 gets the suffix, 1000 does
        // not.
        if (corporate && l.LogicalID < 1000)
            name += QStringLiteral(" (template)");
        if (!result.isEmpty())
            result += QStringLiteral(" , ");
        result += name;
    }
    // Removed links at the end are skipped first, so that the dots appear only when a link not
    // marked removed is left.
    while (pos < total && Locations->Item(pos)->IsRemoved())
        ++pos;
    if (pos < total)
        result += QStringLiteral(" ...");
    return result;
}

// Picks an unused number from 1-255 if upTo255 is set, whatever above1000 says, else from
// 1001-20000 or 1-1000. On false LogicalID keeps its old value.
bool TLocationType::GenerateLogicalID(bool above1000, bool upTo255) {
    const qint32 low = upTo255 ? 1 : above1000 ? 1001 : 1;
    const qint32 high = upTo255 ? 255 : above1000 ? 20000 : 1000;
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), low, high, QString());
        // A number outside the range counts as none found, just as an exception from the query
        // does.
        if (n < low || n > high)
            return false;
        LogicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}

void TLocationTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TLocationType*>(OwnerObject());
    // This is the lookup AddStubByLogicalID relies on for location types. With LogicalID 0 the
    // base class's condition is used instead.
    if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TLocationTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLocationType*>(OwnerManager());
    if (!m)
        return;
    const TfltLocationType& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    if (!f.Description.isEmpty())
        AddSubstringCondition(lines, QStringLiteral("Description"), f.Description);
    if (f.StockFamilyID)
        lines.Add(QStringLiteral("  ( StockFamilyID = ? )"), {SqlInt(f.StockFamilyID)});
    if (!f.LogicalIDNotInList.isEmpty()) {
        // The list is joined again from the parsed numbers, so other text in the filter does not
        // reach the condition.
        QStringList parts;
        for (qint32 n : ListNumbers(f.LogicalIDNotInList))
            parts << QString::number(n);
        if (parts.isEmpty())
            lines.Add(QStringLiteral("  1 = 0"));
        else
            AddIDListCondition(lines, QStringLiteral("LogicalID"), parts.join(QLatin1Char(',')), true);
    }
    if (f.LocationID)
        lines.Add(QStringLiteral(" ID in ( select LocationTypeID from tblLocationLocationType where LocationID = ? )"),
                  {SqlInt(f.LocationID)});
}

TmgrLocationType::TmgrLocationType() : TKindManager(LocationTypeRef) { GUI->ShowRemovedAsInactive = true; }

// Checks an object in memory against the same filter fields as GetWhereFilterSQL; a new filter
// field has to be added in both places.
bool TmgrLocationType::Matches(const TLocationType& type) const {
    const TLocationType* t = &type;
    const TfltLocationType& f = Filter;
    if (!f.LogicalIDList.isEmpty() && !t->LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    if (!TObjectFilter::MatchSubstring(f.Description, t->Description))
        return false;
    if (f.StockFamilyID && t->StockFamily.ID != f.StockFamilyID)
        return false;
    if (!f.LogicalIDNotInList.isEmpty() && t->LogicalIDExistsInIDList(f.LogicalIDNotInList))
        return false;
    // Reads the links from the database instead of the type's own list, so unsaved changes to its
    // locations do not count. It costs a read per type, and comes after the checks that need none.
    if (f.LocationID) {
        TmgrLocationTypeLocation members;
        members.Owner = const_cast<TLocationType*>(t);
        members.LoadFromDB();
        if (!members.ObjectByLinkedID(f.LocationID))
            return false;
    }
    return true;
}

// The comparison is exact, case included; when several types share a description the first one is
// returned.
TLocationType* TmgrLocationType::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TLocationType& t) { return t.Description == text; });
}

TLocationType* TmgrLocationType::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TLocationType& t) { return t.LogicalID == logicalID; });
}

// A type is empty when it has no links or only links marked removed.
void TmgrLocationType::StripEmptyTypes() {
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* t = static_cast<TLocationType*>(o.get());
            // Locations may not exist yet, and the lines below use it without a check.
            t->ActivateSubjects(true, false);
            bool any = false;
            auto lg = t->Locations->LockList();
            for (const auto& l : t->Locations->GetList())
                any = any || !l->IsRemoved();
            if (!any)
                t->SetRemoved();
        }
    }
    // The loop only marks the types, since taking them out there would change the list being
    // walked; they are stripped once the lock is released.
    StripRemoved();
}

bool LocationTypeNameExists(qint32 id, const QString& name) {
    // Never loaded or saved: it is there only to lend its DB object to the query.
    TLocationType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool LocationTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TLocationType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallLocationTypeKinds() {
    using K = TColumnKind;
    DeclareKindTable<TLocationType>();
    // Each link table gets its two ID columns, a flag column if the spec names one, and an index
    // on the owner column.
    for (auto spec : {LocationCategorySpec, LocationClerkTypeSpec, LocationTillSpec, LocationLocationTypeSpec,
                      LocationKeypadSpec}) {
        const TLinkSpec& s = spec();
        std::vector<framework::db::TColumnDecl> columns{{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}};
        if (!s.flagColumn.isEmpty())
            columns.push_back({s.flagColumn, K::Flag});
        DeclareMergedTable({s.table, columns, {}, {{s.ownerColumn}}});
    }
    // Adds only an index to a table whose columns the loop has already declared, so that links are
    // also found quickly from the location type's side.
    DeclareMergedTable({LocationTypeLocationSpec().table, {}, {}, {{QStringLiteral("LocationTypeID")}}});
    MakeReference<TmgrLocationType>(LocationTypeRef);
    RegisterLocationLinks<TmgrLocationCategory>(kLocationCategoryLinks);
    RegisterLocationLinks<TmgrLocationClerkType>(kLocationClerkTypeLinks);
    RegisterLocationLinks<TmgrLocationTill>(kLocationTillLinks);
    RegisterLocationLinks<TmgrLocationLocationType>(kLocationLocationTypeLinks, false);
    RegisterLocationLinks<TmgrLocationKeypad>(kLocationKeypadLinks);
}

// Takes back only the shared list; the declared tables and registered links stay. Setting the
// pointer to null keeps later code from using the deleted list and makes a second call harmless.
void RemoveLocationTypeKinds() {
    delete LocationTypeRef;
    LocationTypeRef = nullptr;
}

} // namespace objects::venue
