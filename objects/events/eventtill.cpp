/*
 * Maps till clerks, their media, till media and floats to database tables, and loads, filters,
 * totals and saves lists of them. Each row type declares its columns once in a static Kind(),
 * including how a column is assigned and cleared. The till filters are written twice, as where
 * conditions for the database and as a test of rows in memory, so a change to one form needs the
 * same change in the other. A float owns its media list and passes loading, copying, saving and
 * removal on to it. InstallEventTillKinds has to run before the shared reference managers are
 * used.
 */
#include "objects/events/eventtill.h"
#include "objects/events/eventvalues.h"

#include "framework/bo/sqlstrings.h"
#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Both are null until InstallEventTillKinds creates them and again after RemoveEventTillKinds,
// which deletes them. The constructors of the matching objects and managers pass them on as their
// reference.
TmgrEventTillClerk* EventTillClerkRef = nullptr;
TmgrFloat* FloatRef = nullptr;

namespace {
// An ID list that cannot be read keeps nothing (as its SQL form refuses the load).
bool listed(const QString& list, qint32 id) {
    // An empty list sets no condition. A list naming 3 and 7 keeps row 7 and drops row 8.
    if (list.isEmpty())
        return true;
    return IDListNumbers(list).contains(id);
}
// Only the wanted side has a wildcard: want 0 accepts 5, but want 5 does not accept a row whose
// key is 0.
bool matchesKey(qint32 want, qint32 have) { return want == 0 || want == have; }

// What a list of till rows asks for: IDs, then till, event and location
// (0: any); as the where text's conditions in that order, and as the same
// test of a row in memory.
struct TTillPlace {
    // A reference, not a copy, so a TTillPlace must not outlive the string it was made from. The
    // callers build it as a temporary inside the call.
    const QString& ids;
    // The callers fill these by position, and all three have the same type: swapping two compiles
    // without complaint and filters on the wrong column. The order is till, event, location,
    // although many key lists in this code start with the event.
    qint32 till, event, location;
};
// The database form of the filter. A condition added here needs its twin in matchesTillPlace, or a
// list read from the database and one taken from memory would differ.
void addTillPlace(TBASEObjectDB& db, TSQLStrings& lines, const TTillPlace& want) {
    db.AddIDListCondition(lines, QStringLiteral("ID"), want.ids);
    db.AddIntegerCondition(lines, QStringLiteral("TillID"), want.till);
    db.AddIntegerCondition(lines, QStringLiteral("EventID"), want.event);
    db.AddIntegerCondition(lines, QStringLiteral("LocationID"), want.location);
}
// The row's values come in the order ID, till, event, location, as in TTillPlace. All parts have
// to match.
bool matchesTillPlace(const TTillPlace& want, qint32 id, qint32 till, qint32 event, qint32 location) {
    return listed(want.ids, id) && matchesKey(want.till, till) && matchesKey(want.event, event) &&
           matchesKey(want.location, location);
}

QString description(TBASEObjectDB& db, const char* table, qint32 id) {
    // ID 0 means no reference and costs no query. A missing row gives an empty text as well,
    // because an invalid QVariant converts to an empty string.
    if (id == 0)
        return {};
    return venue::QueryScalar(db, QStringLiteral("select Description from %1 where ID = ?").arg(QLatin1String(table)), {SqlInt(id)})
        .toString()
        .trimmed();
}

QString clerkName(TBASEObjectDB& db, qint32 id) {
    if (id == 0)
        return {};
    const QString first =
        venue::QueryScalar(db, QStringLiteral("select FirstName from tblClerk where ID = ?"), {SqlInt(id)}).toString().trimmed();
    const QString last =
        venue::QueryScalar(db, QStringLiteral("select LastName from tblClerk where ID = ?"), {SqlInt(id)}).toString().trimmed();
    // The outer trim removes the joining space when one name is missing: "Ann" with no last name
    // gives "Ann", and a clerk without a row gives an empty text.
    return (first + QLatin1Char(' ') + last).trimmed();
}

// One of the four IDs most rows carry.
template <class C, qint32 TEventTillKey::*F>
TKindColumn<C> keyColumn(const char* name) {
    // The functions are, in order, the value for the database, the reader of a loaded field, the
    // copy for an assign and the reset for a clear. The member pointer is a template argument, so
    // the lambdas need no capture.
    return Custom<C>(
        name, TColumnKind::Integer, 0, [](const C& o) { return SqlInt(o.Key.*F); },
        [](C& o, const TFieldValue& f) { o.Key.*F = f.AsInteger(); }, [](C& to, const C& from) { to.Key.*F = from.Key.*F; },
        [](C& o) { o.Key.*F = 0; });
}
// Works for any row type with a TEventTillKey member called Key, so till clerks and their media
// share these four declarations.
template <class C>
std::vector<TKindColumn<C>> keyColumns() {
    return {keyColumn<C, &TEventTillKey::EventID>("EventID"), keyColumn<C, &TEventTillKey::TillID>("TillID"),
            keyColumn<C, &TEventTillKey::LocationID>("LocationID"), keyColumn<C, &TEventTillKey::ClerkID>("ClerkID")};
}
} // namespace

// ---- till clerks -------------------------------------------------------------

const TKindDecl<TEventTillClerk>& TEventTillClerk::Kind() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The other Kind() functions work the same way.
    static const TKindDecl<TEventTillClerk> k{kEventTillClerkTable,
                                              keyColumns<TEventTillClerk>(),
                                              {{}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("TillID")}}}};
    return k;
}

TEventTillClerk::TEventTillClerk() : TKindObject(EventTillClerkRef) { GUI->ShowRemovedAsInactive = true; }

// Queries the database for both names on each call, so it is costly in a loop over many rows.
// InformationString needs up to five queries, two of them for the clerk's name.
QString TEventTillClerk::DisplayString() const {
    return description(*DB, "tblEvent", Key.EventID) + QStringLiteral(": ") + description(*DB, "tblTill", Key.TillID);
}

QString TEventTillClerk::InformationString() const {
    return QStringLiteral("Event:") + description(*DB, "tblEvent", Key.EventID) + QStringLiteral(" Till:") +
           description(*DB, "tblTill", Key.TillID) + QStringLiteral(" Locn:") + description(*DB, "tblLocation", Key.LocationID) +
           QStringLiteral(" Clerk:") + clerkName(*DB, Key.ClerkID);
}

bool TEventTillClerk::WriteReceiptDetailed(QStringList& lines) const {
    lines.clear();
    // Without a till the value stays invalid and toInt turns it into 0, so the heading reads "Till
    // 0".
    const QVariant till =
        Key.TillID ? venue::QueryScalar(*DB, QStringLiteral("select LogicalID from tblTill where ID = ?"), {SqlInt(Key.TillID)}) : QVariant();
    // The C locale keeps the text the same whatever the user's language. Without an AM/PM mark in
    // the pattern, hh counts 24 hours: five past two in the afternoon prints as 14:05.
    const QString when = QLocale::c().toString(platform::clock().now(), QStringLiteral("hh:mm, dd-MM-yyyy"));
    lines << QStringLiteral("Cash Count  (Till ") + QString::number(till.toInt()) + QStringLiteral(")  ") + when;
    lines << QStringLiteral("    -------------------------------");
    return true;
}

// Appends its line and keeps what is in the list, whereas WriteReceiptDetailed clears the list
// first.
bool TEventTillClerk::WriteReceiptSummary(QStringList& lines) const {
    lines << InformationString();
    return true;
}

// Fills this object from the first stored row that fits its own Key. Key parts that are 0 match
// any value, so a half-filled key may fit several rows and the caller gets just one of them. With
// no match the object is left unchanged.
bool TEventTillClerk::LoadByEventTillLocationClerk() {
    TmgrEventTillClerk list;
    list.LoadFromReferenceFlag = false;
    list.ReferenceManager = nullptr;
    list.DB->DirectorCode = DB->DirectorCode;
    list.Filter = Key;
    list.Load();
    if (list.GetCount() == 0)
        return false;
    // The list is local and goes away with this call, so the row is copied and not kept by
    // pointer. SetLoaded then marks this object as one that came from the database.
    Assign(list.GetItem(0));
    DB->SetLoaded();
    return true;
}

void TEventTillClerkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Without a manager of this type there is no filter to translate, and the where text stays
    // empty. The other GetWhereFilterSQL functions begin with the same test.
    auto* m = dynamic_cast<TmgrEventTillClerk*>(OwnerManager());
    if (!m)
        return;
    addTillPlace(*this, lines, {m->IDList, m->Filter.TillID, m->Filter.EventID, m->Filter.LocationID});
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), m->Filter.ClerkID);
}

TmgrEventTillClerk::TmgrEventTillClerk() : TKindManager(EventTillClerkRef) {}

// The in-memory twin of GetWhereFilterSQL: the shared till test first, then the clerk.
bool TmgrEventTillClerk::Matches(const TEventTillClerk& r) const {
    return matchesTillPlace({IDList, Filter.TillID, Filter.EventID, Filter.LocationID}, r.ID, r.Key.TillID, r.Key.EventID,
                            r.Key.LocationID) &&
           matchesKey(Filter.ClerkID, r.Key.ClerkID);
}

// ---- till clerk media --------------------------------------------------------

const TKindDecl<TEventTillClerkMedia>& TEventTillClerkMedia::Kind() {
    using M = TEventTillClerkMedia;
    static const TKindDecl<M> k{
        kEventTillClerkMediaTable,
        Joined<M>({keyColumns<M>(),
                   {Column<&M::MediaID>("MediaID"), Column<&M::Qty>("Qty"), Column<&M::Amount>("Amount", 0, crHundredths),
                    Column<&M::FirstSale>("FirstSale", 0, crPlain, TColumnKind::DateTime),
                    Column<&M::LastSale>("LastSale", 0, crPlain, TColumnKind::DateTime)}}),
        {{}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("ClerkID")}}}};
    return k;
}

TEventTillClerkMedia::TEventTillClerkMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// A row with quantity 0 is not worth keeping: it is marked as removed and the base Save then deals
// with it as such. Amount is not looked at, so a row with quantity 0 and an amount goes as well.
void TEventTillClerkMedia::Save() {
    if (Qty == 0)
        SetRemoved();
    TBASEObject::Save();
}

void TEventTillClerkMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTillClerkMedia*>(OwnerManager());
    if (!m)
        return;
    const TfltEventTillClerkMedia& f = m->Filter;
    AddIDListCondition(lines, QStringLiteral("ID"), f.IDList);
    AddIntegerCondition(lines, QStringLiteral("EventID"), f.Key.EventID);
    AddIntegerCondition(lines, QStringLiteral("TillID"), f.Key.TillID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), f.Key.LocationID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), f.Key.ClerkID);
    AddIntegerCondition(lines, QStringLiteral("MediaID"), f.MediaID);
    // Each bound applies on its own and includes its value; 0 leaves that side open. From 10 with
    // To 0 selects media 10 and above, and 10 to 20 takes in both 10 and 20.
    if (f.MediaIDFrom != 0)
        lines.Add(QStringLiteral("  MediaID >= ?"), {SqlInt(f.MediaIDFrom)});
    if (f.MediaIDTo != 0)
        lines.Add(QStringLiteral("  MediaID <= ?"), {SqlInt(f.MediaIDTo)});
    AddIDListCondition(lines, QStringLiteral("MediaID"), f.MediaIDList);
    // The last argument turns the list into an exclusion, the counterpart of the negated contains
    // in Matches.
    AddIDListCondition(lines, QStringLiteral("MediaID"), f.MediaIDExceptList, true);
}

TmgrEventTillClerkMedia::TmgrEventTillClerkMedia() : TKindManager(nullptr) {}

bool TmgrEventTillClerkMedia::Matches(const TEventTillClerkMedia& r) const {
    const TfltEventTillClerkMedia& f = Filter;
    // Follows the conditions of GetWhereFilterSQL one by one. An empty except list excludes
    // nothing and is tested first.
    return listed(f.IDList, r.ID) && matchesKey(f.Key.EventID, r.Key.EventID) && matchesKey(f.Key.TillID, r.Key.TillID) &&
           matchesKey(f.Key.LocationID, r.Key.LocationID) && matchesKey(f.Key.ClerkID, r.Key.ClerkID) &&
           matchesKey(f.MediaID, r.MediaID) && (f.MediaIDFrom == 0 || r.MediaID >= f.MediaIDFrom) &&
           (f.MediaIDTo == 0 || r.MediaID <= f.MediaIDTo) && listed(f.MediaIDList, r.MediaID) &&
           (f.MediaIDExceptList.isEmpty() || !IDListNumbers(f.MediaIDExceptList).contains(r.MediaID));
}

// Finds a single row. When a medium may occur in several rows, for instance for different tills,
// CalculationsByMedia is the one that adds them up.
TEventTillClerkMedia* TmgrEventTillClerkMedia::ObjectByMedia(qint32 mediaID) const {
    return FirstWhere([&](const TEventTillClerkMedia& r) { return r.MediaID == mediaID; });
}

// Sums the rows the list holds now and loads none itself, leaving out the bookkeeping media. Rows
// of 20.00 and 5.50 beside a bookkeeping row of 100.00 give 25.50.
double TmgrEventTillClerkMedia::CalculatedTotal() {
    // The media's logical IDs in one read.
    QList<qint32> bookkeeping;
    // The bookkeeping range is defined on LogicalID, but the rows carry the ID of tblMedia. The
    // range, both ends included, is therefore turned into IDs first.
    const auto ids = venue::QueryColumn(*DB, QStringLiteral("select ID from tblMedia where LogicalID >= ? and LogicalID <= ?"),
                                        {SqlInt(kFirstBookkeepingMedia), SqlInt(kLastBookkeepingMedia)});
    for (const QVariant& v : ids)
        bookkeeping << v.toInt();
    double total = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (!bookkeeping.contains(GetItem(i)->MediaID))
            total += GetItem(i)->Amount;
    return total;
}

// The return value tells an absent medium from one that sums to zero: rows of +5 and -5 give 0 and
// true, no row gives 0 and false.
bool TmgrEventTillClerkMedia::CalculationsByMedia(qint32 mediaID, double& quantity, double& amount) const {
    quantity = amount = 0;
    bool any = false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->MediaID == mediaID) {
            quantity += GetItem(i)->Qty;
            amount += GetItem(i)->Amount;
            any = true;
        }
    return any;
}

// ---- till media --------------------------------------------------------------

const TKindDecl<TEventTillMedia>& TEventTillMedia::Kind() {
    using M = TEventTillMedia;
    // EventID has no reader, and its assign and clear do nothing, unlike the other columns. Code
    // that copies a row has to set EventID itself, as LoadFromReferenceObject does.
    static const TKindDecl<M> k{
        kEventTillMediaTable,
        {Custom<M>(
             "EventID", TColumnKind::Integer, 0, [](const M& m) { return SqlInt(m.EventID); }, nullptr, [](M&, const M&) {},
             [](M&) {}),
         Column<&M::LocationID>("LocationID"), Column<&M::TillID>("TillID"), Column<&M::CashMediaID>("CashMediaID"),
         Column<&M::Quantity>("Quantity", 0, crHundredths)},
        {{}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("LocationID")}}}};
    return k;
}

TEventTillMedia::TEventTillMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// Same rule as for till clerk media: quantity 0 turns the save into a removal.
void TEventTillMedia::Save() {
    if (Quantity == 0)
        SetRemoved();
    TBASEObject::Save();
}

void TEventTillMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTillMedia*>(OwnerManager());
    if (!m)
        return;
    addTillPlace(*this, lines, {m->IDList, m->TillID, m->EventID, m->LocationID});
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->ListEventID);
}

TmgrEventTillMedia::TmgrEventTillMedia() : TKindManager(nullptr) {}

void TmgrEventTillMedia::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TEventTillMedia*>(object);
    // A failed cast gives null and is tested first, so objects of another type are passed over.
    if (r && matchesTillPlace({IDList, TillID, EventID, LocationID}, r->ID, r->TillID, r->EventID, r->LocationID)) {
        TEventTillMedia* copy = Add();
        copy->Assign(r);
        // Assign skips EventID, so without this line the copy would lose its event.
        copy->EventID = r->EventID;
    }
}

TEventTillMedia* TmgrEventTillMedia::ObjectByCashMedia(qint32 cashMediaID) const {
    return FirstWhere([&](const TEventTillMedia& r) { return r.CashMediaID == cashMediaID; });
}

// ---- floats ------------------------------------------------------------------

const TKindDecl<TFloatMedia>& TFloatMedia::Kind() {
    using M = TFloatMedia;
    // The owner column is tied to the Float pointer and not to an ID field of its own, which is
    // why TFloat sets that pointer again after an assign and before a save.
    static const TKindDecl<M> k{kFloatMediaTable,
                                {Owner<&M::Float>("EventLocationTillFloatID"), Column<&M::CashMediaID>("CashMediaID"),
                                 Column<&M::LooseQuantity>("LooseQuantity", 0, crHundredths)},
                                {{}, {}, {}, {{QStringLiteral("EventLocationTillFloatID")}}}};
    return k;
}

TFloatMedia::TFloatMedia() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TFloatMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrFloatMedia*>(OwnerManager());
    // The extra test for Float keeps a manager without an owner from dereferencing null; its where
    // text stays empty.
    if (m && m->Float)
        lines.Add(QStringLiteral("  ( EventLocationTillFloatID = ?)"), {SqlInt(m->Float->ID)});
}

// Float is a plain back pointer to the object that owns this manager, and is not deleted here.
TmgrFloatMedia::TmgrFloatMedia(TFloat* owner) : TKindManager(nullptr), Float(owner) {}

TFloatMedia* TmgrFloatMedia::ObjectByCashMedia(qint32 cashMediaID) const {
    return FirstWhere([&](const TFloatMedia& r) { return r.CashMediaID == cashMediaID; });
}

// The float's figures are assigned, but kept by a clear.
const TKindDecl<TFloat>& TFloat::Kind() {
    using F = TFloat;
    // Built in a lambda so that two columns can have their clear replaced before the declaration
    // becomes const.
    static const TKindDecl<F> k = [] {
        auto cash = Column<&F::CashFloat>("CashFloat", 0, crHundredths);
        // An empty function, not a null one: the column still has a clear to call, and it leaves
        // the value alone.
        cash.clear = [](F&) {};
        auto created = Column<&F::Created>("Created", 0, crPlain, TColumnKind::DateTime);
        created.clear = [](F&) {};
        return TKindDecl<F>{kFloatTable,
                            {Column<&F::EventID>("EventID"), Column<&F::TillID>("TillID"),
                             Column<&F::LocationID>("LocationID"), cash, created},
                            {{},
                             {{QStringLiteral("Code"), TColumnKind::Text, 20}},
                             {},
                             {{QStringLiteral("EventID"), QStringLiteral("LocationID")}}}};
    }();
    return k;
}

TFloat::TFloat() : TKindObject(FloatRef) { Create(true); }

TFloat::~TFloat() = default;

QString TFloat::DisplayString() const {
    return description(*DB, "tblEvent", EventID) + QStringLiteral(": ") + description(*DB, "tblTill", TillID);
}

QString TFloat::InformationString() const {
    return QStringLiteral("Event:") + description(*DB, "tblEvent", EventID) + QStringLiteral(" Till:") + description(*DB, "tblTill", TillID) +
           QStringLiteral(" Locn:") + description(*DB, "tblLocation", LocationID);
}

// Replaces any list already there with an empty one. The state sbCreated says that the list exists
// but has not been loaded.
void TFloat::CreateSubjects() {
    Media = std::make_unique<TmgrFloatMedia>(this);
    Media->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TFloat::LoadSubjects() {
    if (!Media)
        CreateSubjects();
    // Cleared first, so that loading again does not list the rows twice. A float with ID 0 has no
    // stored media and ends up with an empty list, yet counts as activated.
    Media->Clear();
    if (ID != 0)
        Media->Load();
    SubjectState = sbActivated;
}

void TFloat::DestroySubjects() {
    Media.reset();
    SubjectState = sbUncreated;
}

// Copies the other float's media into a list of its own, created if need be; the two floats share
// no rows afterwards.
void TFloat::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TFloat*>(source);
    if (s && s->Media) {
        if (!Media)
            CreateSubjects();
        Media->Assign(s->Media.get());
        // The copied rows must belong to this float. A pointer to the source would save them under
        // the wrong float and dangle once the source is gone.
        for (int i = 0; i < Media->GetCount(); ++i)
            Media->GetItem(i)->Float = this;
    }
    SubjectState = sbActivated;
}

void TFloat::SaveSubjects() {
    if (!Media)
        return;
    // Rows added since the load may not have their owner yet, so it is set on all of them before
    // the list is written.
    for (int i = 0; i < Media->GetCount(); ++i)
        Media->GetItem(i)->Float = this;
    Media->Save();
}

// Marks the rows and their manager as new, so that a copied float's media are saved as rows of
// their own.
void TFloat::SetSubjectsNew() {
    if (Media) {
        Media->SetAllNew();
        Media->SetNew();
    }
    SubjectState = sbCreated;
}

// Only marks the rows; the removal takes effect when the list is saved.
void TFloat::SetSubjectsRemoved() {
    if (Media) {
        Media->SetAllRemoved();
        Media->SetChanged();
    }
}

void TFloatDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrFloat*>(OwnerManager());
    if (!m)
        return;
    addTillPlace(*this, lines, {m->IDList, m->TillID, m->EventID, m->LocationID});
}

TmgrFloat::TmgrFloat() : TKindManager(FloatRef) {}

bool TmgrFloat::Matches(const TFloat& r) const {
    return matchesTillPlace({IDList, TillID, EventID, LocationID}, r.ID, r.TillID, r.EventID, r.LocationID);
}

// The probe is never loaded or saved; it is there for its database object. id goes to the lookup
// along with the name, which is bound as a value.
bool EventTillClerkNameExists(qint32 id, const QString& fullName) {
    TEventTillClerk probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("ClerkID"), QStringLiteral("tblClerk"), QStringLiteral("FullName"),
                                        SqlText(fullName), id);
}

// May be called repeatedly: the null tests keep existing reference managers, so pointers to them
// stay good.
void InstallEventTillKinds() {
    DeclareTable(TEventTillClerk::Kind().Table());
    DeclareTable(TEventTillClerkMedia::Kind().Table());
    DeclareTable(TEventTillMedia::Kind().Table());
    DeclareTable(TFloat::Kind().Table());
    DeclareTable(TFloatMedia::Kind().Table());
    if (!EventTillClerkRef) {
        // The constructor runs while the global is still null, so the manager cannot take itself
        // as its reference. The settings below make it load from the database before it is
        // published as the reference for others.
        EventTillClerkRef = new TmgrEventTillClerk();
        EventTillClerkRef->ReferenceManager = nullptr;
        EventTillClerkRef->LoadFromReferenceFlag = false;
        EventTillClerkRef->SetAsReference();
    }
    if (!FloatRef) {
        FloatRef = new TmgrFloat();
        FloatRef->ReferenceManager = nullptr;
        FloatRef->LoadFromReferenceFlag = false;
        FloatRef->SetAsReference();
    }
}

// Resetting the pointers lets a later install create new managers and makes a second removal
// harmless, as deleting null does nothing.
void RemoveEventTillKinds() {
    delete EventTillClerkRef;
    EventTillClerkRef = nullptr;
    delete FloatRef;
    FloatRef = nullptr;
}

} // namespace objects
