#include "objects/events/eventtill.h"
#include "objects/events/eventvalues.h"

#include "framework/bo/sqlstrings.h"
#include "framework/db/schema.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace objects {

TmgrEventTillClerk* EventTillClerkRef = nullptr;
TmgrFloat* FloatRef = nullptr;

namespace {
// An ID list that cannot be read keeps nothing (as its SQL form refuses the load).
bool listed(const QString& list, qint32 id) {
    if (list.isEmpty())
        return true;
    return IDListNumbers(list).contains(id);
}
bool matchesKey(qint32 want, qint32 have) { return want == 0 || want == have; }

QString description(TBASEObjectDB& db, const char* table, qint32 id) {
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
    return (first + QLatin1Char(' ') + last).trimmed();
}

void keyFields(TSQLStrings& lines, bool location = true) {
    lines.Add(QStringLiteral("EventID"));
    lines.Add(QStringLiteral("TillID"));
    if (location)
        lines.Add(QStringLiteral("LocationID"));
    lines.Add(QStringLiteral("ClerkID"));
}
void keyValues(TSQLStrings& lines, const TEventTillKey& k) {
    lines.AddValue(SqlInt(k.EventID));
    lines.AddValue(SqlInt(k.TillID));
    lines.AddValue(SqlInt(k.LocationID));
    lines.AddValue(SqlInt(k.ClerkID));
}
void readKey(TBASEQuery& q, TEventTillKey& k) {
    k.EventID = q.FieldByName(QStringLiteral("EventID")).AsInteger();
    k.TillID = q.FieldByName(QStringLiteral("TillID")).AsInteger();
    k.LocationID = q.FieldByName(QStringLiteral("LocationID")).AsInteger();
    k.ClerkID = q.FieldByName(QStringLiteral("ClerkID")).AsInteger();
}

template <class Object, class Manager>
void nextInto(TBASEObjectDB& db, TBASEQuery& q) {
    auto* o = static_cast<Manager*>(db.OwnerManager())->Add();
    o->DB->LoadObject(q);
    o->DB->SetLoaded();
}

template <class M>
void useReference(M& m, TBASEObjectManager* ref) {
    m.ReferenceManager = ref;
    m.LoadFromReferenceFlag = ref != nullptr;
}
} // namespace

// ---- till clerks -------------------------------------------------------------

TEventTillClerk::TEventTillClerk() {
    DB = std::make_unique<TEventTillClerkDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = EventTillClerkRef;
    LoadFromReferenceFlag = EventTillClerkRef != nullptr;
}

void TEventTillClerk::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TEventTillClerk*>(source))
        Key = s->Key;
}

void TEventTillClerk::Clear() {
    TBASEObject::Clear();
    Key = {};
}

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
    const QVariant till =
        Key.TillID ? venue::QueryScalar(*DB, QStringLiteral("select LogicalID from tblTill where ID = ?"), {SqlInt(Key.TillID)}) : QVariant();
    const QString when = QLocale::c().toString(platform::clock().now(), QStringLiteral("hh:mm, dd-MM-yyyy"));
    lines << QStringLiteral("Cash Count  (Till ") + QString::number(till.toInt()) + QStringLiteral(")  ") + when;
    lines << QStringLiteral("    -------------------------------");
    return true;
}

bool TEventTillClerk::WriteReceiptSummary(QStringList& lines) const {
    lines << InformationString();
    return true;
}

bool TEventTillClerk::LoadByEventTillLocationClerk() {
    TmgrEventTillClerk list;
    list.LoadFromReferenceFlag = false;
    list.ReferenceManager = nullptr;
    list.DB->DirectorCode = DB->DirectorCode;
    list.Filter = Key;
    list.Load();
    if (list.GetCount() == 0)
        return false;
    Assign(list.GetItem(0));
    DB->SetLoaded();
    return true;
}

void TEventTillClerkDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    keyFields(lines);
}

void TEventTillClerkDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    keyValues(lines, static_cast<TEventTillClerk*>(OwnerObject())->Key);
    RefuseImpossibleValues(lines, TableName());
}

void TEventTillClerkDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    readKey(query, static_cast<TEventTillClerk*>(OwnerObject())->Key);
}

void TEventTillClerkDB::NextObject(TBASEQuery& query) { nextInto<TEventTillClerk, TmgrEventTillClerk>(*this, query); }

void TEventTillClerkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTillClerk*>(OwnerManager());
    if (!m)
        return;
    AddIDListCondition(lines, QStringLiteral("ID"), m->IDList);
    AddIntegerCondition(lines, QStringLiteral("TillID"), m->Filter.TillID);
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->Filter.EventID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->Filter.LocationID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), m->Filter.ClerkID);
}

TmgrEventTillClerk::TmgrEventTillClerk() {
    DB = std::make_unique<TEventTillClerkDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    useReference(*this, EventTillClerkRef);
}

bool TmgrEventTillClerk::Matches(const TEventTillClerk& r) const {
    return listed(IDList, r.ID) && matchesKey(Filter.TillID, r.Key.TillID) && matchesKey(Filter.EventID, r.Key.EventID) &&
           matchesKey(Filter.LocationID, r.Key.LocationID) && matchesKey(Filter.ClerkID, r.Key.ClerkID);
}

void TmgrEventTillClerk::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TEventTillClerk*>(object);
    if (r && Matches(*r))
        Add()->Assign(r);
}

// ---- till clerk media --------------------------------------------------------

TEventTillClerkMedia::TEventTillClerkMedia() {
    DB = std::make_unique<TEventTillClerkMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TEventTillClerkMedia::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TEventTillClerkMedia*>(source)) {
        Key = s->Key;
        MediaID = s->MediaID;
        Qty = s->Qty;
        Amount = s->Amount;
        FirstSale = s->FirstSale;
        LastSale = s->LastSale;
    }
}

void TEventTillClerkMedia::Clear() {
    TBASEObject::Clear();
    Key = {};
    MediaID = Qty = 0;
    Amount = FirstSale = LastSale = 0;
}

void TEventTillClerkMedia::Save() {
    if (Qty == 0)
        SetRemoved();
    TBASEObject::Save();
}

void TEventTillClerkMediaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    keyFields(lines);
    for (const char* c : {"MediaID", "Qty", "Amount", "FirstSale", "LastSale"})
        lines.Add(QLatin1String(c));
}

void TEventTillClerkMediaDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TEventTillClerkMedia*>(OwnerObject());
    lines.Clear();
    keyValues(lines, o->Key);
    lines.AddValue(SqlInt(o->MediaID));
    lines.AddValue(SqlInt(o->Qty));
    lines.AddValue(venue::SqlAmount(o->Amount));
    lines.AddValue(SqlDate(o->FirstSale));
    lines.AddValue(SqlDate(o->LastSale));
    RefuseImpossibleValues(lines, TableName());
}

void TEventTillClerkMediaDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TEventTillClerkMedia*>(OwnerObject());
    readKey(query, o->Key);
    o->MediaID = query.FieldByName(QStringLiteral("MediaID")).AsInteger();
    o->Qty = query.FieldByName(QStringLiteral("Qty")).AsInteger();
    o->Amount = query.FieldByName(QStringLiteral("Amount")).AsFloat();
    o->FirstSale = query.FieldByName(QStringLiteral("FirstSale")).AsDateTime();
    o->LastSale = query.FieldByName(QStringLiteral("LastSale")).AsDateTime();
}

void TEventTillClerkMediaDB::NextObject(TBASEQuery& query) {
    nextInto<TEventTillClerkMedia, TmgrEventTillClerkMedia>(*this, query);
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
    if (f.MediaIDFrom != 0)
        lines.Add(QStringLiteral("  MediaID >= ?"), {SqlInt(f.MediaIDFrom)});
    if (f.MediaIDTo != 0)
        lines.Add(QStringLiteral("  MediaID <= ?"), {SqlInt(f.MediaIDTo)});
    AddIDListCondition(lines, QStringLiteral("MediaID"), f.MediaIDList);
    AddIDListCondition(lines, QStringLiteral("MediaID"), f.MediaIDExceptList, true);
}

TmgrEventTillClerkMedia::TmgrEventTillClerkMedia() {
    DB = std::make_unique<TEventTillClerkMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

void TmgrEventTillClerkMedia::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TEventTillClerkMedia*>(object);
    if (!r)
        return;
    const TfltEventTillClerkMedia& f = Filter;
    const bool keep = listed(f.IDList, r->ID) && matchesKey(f.Key.EventID, r->Key.EventID) && matchesKey(f.Key.TillID, r->Key.TillID) &&
                      matchesKey(f.Key.LocationID, r->Key.LocationID) && matchesKey(f.Key.ClerkID, r->Key.ClerkID) &&
                      matchesKey(f.MediaID, r->MediaID) && (f.MediaIDFrom == 0 || r->MediaID >= f.MediaIDFrom) &&
                      (f.MediaIDTo == 0 || r->MediaID <= f.MediaIDTo) && listed(f.MediaIDList, r->MediaID) &&
                      (f.MediaIDExceptList.isEmpty() || !IDListNumbers(f.MediaIDExceptList).contains(r->MediaID));
    if (keep)
        Add()->Assign(r);
}

TEventTillClerkMedia* TmgrEventTillClerkMedia::ObjectByMedia(qint32 mediaID) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->MediaID == mediaID)
            return GetItem(i);
    return nullptr;
}

double TmgrEventTillClerkMedia::CalculatedTotal() {
    // The media's logical IDs in one read.
    QList<qint32> bookkeeping;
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

TEventTillMedia::TEventTillMedia() {
    DB = std::make_unique<TEventTillMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TEventTillMedia::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TEventTillMedia*>(source)) {
        TillID = s->TillID;
        LocationID = s->LocationID;
        CashMediaID = s->CashMediaID;
        Quantity = s->Quantity;
    }
}

void TEventTillMedia::Clear() {
    TBASEObject::Clear();
    TillID = LocationID = CashMediaID = 0;
    Quantity = 0;
}

void TEventTillMedia::Save() {
    if (Quantity == 0)
        SetRemoved();
    TBASEObject::Save();
}

void TEventTillMediaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "LocationID", "TillID", "CashMediaID", "Quantity"})
        lines.Add(QLatin1String(c));
}

void TEventTillMediaDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TEventTillMedia*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(o->EventID));
    lines.AddValue(SqlInt(o->LocationID));
    lines.AddValue(SqlInt(o->TillID));
    lines.AddValue(SqlInt(o->CashMediaID));
    lines.AddValue(venue::SqlAmount(o->Quantity));
    RefuseImpossibleValues(lines, TableName());
}

void TEventTillMediaDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TEventTillMedia*>(OwnerObject());
    o->LocationID = query.FieldByName(QStringLiteral("LocationID")).AsInteger();
    o->TillID = query.FieldByName(QStringLiteral("TillID")).AsInteger();
    o->CashMediaID = query.FieldByName(QStringLiteral("CashMediaID")).AsInteger();
    o->Quantity = query.FieldByName(QStringLiteral("Quantity")).AsFloat();
}

void TEventTillMediaDB::NextObject(TBASEQuery& query) { nextInto<TEventTillMedia, TmgrEventTillMedia>(*this, query); }

void TEventTillMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventTillMedia*>(OwnerManager());
    if (!m)
        return;
    AddIDListCondition(lines, QStringLiteral("ID"), m->IDList);
    AddIntegerCondition(lines, QStringLiteral("TillID"), m->TillID);
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->EventID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->LocationID);
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->ListEventID);
}

TmgrEventTillMedia::TmgrEventTillMedia() {
    DB = std::make_unique<TEventTillMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TEventTillMedia* TmgrEventTillMedia::Add() {
    auto* o = TBASEObjectManagerOf<TEventTillMedia>::Add();
    o->EventID = ListEventID;
    return o;
}

void TmgrEventTillMedia::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TEventTillMedia*>(object);
    if (r && listed(IDList, r->ID) && matchesKey(TillID, r->TillID) && matchesKey(EventID, r->EventID) &&
        matchesKey(LocationID, r->LocationID)) {
        TEventTillMedia* copy = Add();
        copy->Assign(r);
        copy->EventID = r->EventID;
    }
}

TEventTillMedia* TmgrEventTillMedia::ObjectByCashMedia(qint32 cashMediaID) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->CashMediaID == cashMediaID)
            return GetItem(i);
    return nullptr;
}

// ---- floats ------------------------------------------------------------------

TFloatMedia::TFloatMedia() {
    DB = std::make_unique<TFloatMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TFloatMedia::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TFloatMedia*>(source)) {
        if (!Float)
            Float = s->Float;
        CashMediaID = s->CashMediaID;
        LooseQuantity = s->LooseQuantity;
    }
}

void TFloatMedia::Clear() {
    TBASEObject::Clear();
    Float = nullptr;
    CashMediaID = 0;
    LooseQuantity = 0;
}

void TFloatMediaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventLocationTillFloatID", "CashMediaID", "LooseQuantity"})
        lines.Add(QLatin1String(c));
}

void TFloatMediaDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TFloatMedia*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(o->Float ? o->Float->ID : 0));
    lines.AddValue(SqlInt(o->CashMediaID));
    lines.AddValue(venue::SqlAmount(o->LooseQuantity));
    RefuseImpossibleValues(lines, TableName());
}

void TFloatMediaDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TFloatMedia*>(OwnerObject());
    o->CashMediaID = query.FieldByName(QStringLiteral("CashMediaID")).AsInteger();
    o->LooseQuantity = query.FieldByName(QStringLiteral("LooseQuantity")).AsFloat();
}

void TFloatMediaDB::NextObject(TBASEQuery& query) { nextInto<TFloatMedia, TmgrFloatMedia>(*this, query); }

void TFloatMediaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrFloatMedia*>(OwnerManager());
    if (m && m->Float)
        lines.Add(QStringLiteral("  ( EventLocationTillFloatID = ?)"), {SqlInt(m->Float->ID)});
}

TmgrFloatMedia::TmgrFloatMedia(TFloat* owner) : Float(owner) {
    DB = std::make_unique<TFloatMediaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TFloatMedia* TmgrFloatMedia::Add() {
    auto* o = TBASEObjectManagerOf<TFloatMedia>::Add();
    o->Float = Float;
    return o;
}

void TmgrFloatMedia::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TFloatMedia* TmgrFloatMedia::ObjectByCashMedia(qint32 cashMediaID) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->CashMediaID == cashMediaID)
            return GetItem(i);
    return nullptr;
}

TFloat::TFloat() {
    DB = std::make_unique<TFloatDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = FloatRef;
    LoadFromReferenceFlag = FloatRef != nullptr;
    Create(true);
}

TFloat::~TFloat() = default;

void TFloat::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TFloat*>(source)) {
        EventID = s->EventID;
        TillID = s->TillID;
        LocationID = s->LocationID;
        CashFloat = s->CashFloat;
        Created = s->Created;
    }
}

void TFloat::Clear() {
    TBASEObject::Clear();
    EventID = TillID = LocationID = 0;
}

QString TFloat::DisplayString() const {
    return description(*DB, "tblEvent", EventID) + QStringLiteral(": ") + description(*DB, "tblTill", TillID);
}

QString TFloat::InformationString() const {
    return QStringLiteral("Event:") + description(*DB, "tblEvent", EventID) + QStringLiteral(" Till:") + description(*DB, "tblTill", TillID) +
           QStringLiteral(" Locn:") + description(*DB, "tblLocation", LocationID);
}

void TFloat::CreateSubjects() {
    Media = std::make_unique<TmgrFloatMedia>(this);
    Media->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TFloat::LoadSubjects() {
    if (!Media)
        CreateSubjects();
    Media->Clear();
    if (ID != 0)
        Media->Load();
    SubjectState = sbActivated;
}

void TFloat::DestroySubjects() {
    Media.reset();
    SubjectState = sbUncreated;
}

void TFloat::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TFloat*>(source);
    if (s && s->Media) {
        if (!Media)
            CreateSubjects();
        Media->Assign(s->Media.get());
        for (int i = 0; i < Media->GetCount(); ++i)
            Media->GetItem(i)->Float = this;
    }
    SubjectState = sbActivated;
}

void TFloat::SaveSubjects() {
    if (!Media)
        return;
    for (int i = 0; i < Media->GetCount(); ++i)
        Media->GetItem(i)->Float = this;
    Media->Save();
}

void TFloat::SetSubjectsNew() {
    if (Media) {
        Media->SetAllNew();
        Media->SetNew();
    }
    SubjectState = sbCreated;
}

void TFloat::SetSubjectsRemoved() {
    if (Media) {
        Media->SetAllRemoved();
        Media->SetChanged();
    }
}

void TFloatDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "TillID", "LocationID", "CashFloat", "Created"})
        lines.Add(QLatin1String(c));
}

void TFloatDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TFloat*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(o->EventID));
    lines.AddValue(SqlInt(o->TillID));
    lines.AddValue(SqlInt(o->LocationID));
    lines.AddValue(venue::SqlAmount(o->CashFloat));
    lines.AddValue(SqlDate(o->Created));
    RefuseImpossibleValues(lines, TableName());
}

void TFloatDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TFloat*>(OwnerObject());
    o->EventID = query.FieldByName(QStringLiteral("EventID")).AsInteger();
    o->TillID = query.FieldByName(QStringLiteral("TillID")).AsInteger();
    o->LocationID = query.FieldByName(QStringLiteral("LocationID")).AsInteger();
    o->CashFloat = query.FieldByName(QStringLiteral("CashFloat")).AsFloat();
    o->Created = query.FieldByName(QStringLiteral("Created")).AsDateTime();
}

void TFloatDB::NextObject(TBASEQuery& query) { nextInto<TFloat, TmgrFloat>(*this, query); }

void TFloatDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrFloat*>(OwnerManager());
    if (!m)
        return;
    AddIDListCondition(lines, QStringLiteral("ID"), m->IDList);
    AddIntegerCondition(lines, QStringLiteral("TillID"), m->TillID);
    AddIntegerCondition(lines, QStringLiteral("EventID"), m->EventID);
    AddIntegerCondition(lines, QStringLiteral("LocationID"), m->LocationID);
}

TmgrFloat::TmgrFloat() {
    DB = std::make_unique<TFloatDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    useReference(*this, FloatRef);
}

void TmgrFloat::LoadFromReferenceObject(const TBASEObject* object) {
    auto* r = dynamic_cast<const TFloat*>(object);
    if (r && listed(IDList, r->ID) && matchesKey(TillID, r->TillID) && matchesKey(EventID, r->EventID) &&
        matchesKey(LocationID, r->LocationID))
        Add()->Assign(r);
}

bool EventTillClerkNameExists(qint32 id, const QString& fullName) {
    TEventTillClerk probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("ClerkID"), QStringLiteral("tblClerk"), QStringLiteral("FullName"),
                                        SqlText(fullName), id);
}

void InstallEventTillKinds() {
    using K = TColumnKind;
    auto col = [](const char* n, K k, int w = 0) { return TColumnDecl{QLatin1String(n), k, w}; };
    const std::vector<TColumnDecl> key{col("EventID", K::Integer), col("TillID", K::Integer), col("LocationID", K::Integer),
                                       col("ClerkID", K::Integer)};
    DeclareTable({kEventTillClerkTable, key, {}, {{QStringLiteral("EventID"), QStringLiteral("TillID")}}});
    auto media = key;
    for (const TColumnDecl& c : {col("MediaID", K::Integer), col("Qty", K::Integer), col("Amount", K::Float),
                                 col("FirstSale", K::DateTime), col("LastSale", K::DateTime)})
        media.push_back(c);
    DeclareTable({kEventTillClerkMediaTable, media, {}, {{QStringLiteral("EventID"), QStringLiteral("ClerkID")}}});
    DeclareTable({kEventTillMediaTable,
                  {col("EventID", K::Integer), col("LocationID", K::Integer), col("TillID", K::Integer),
                   col("CashMediaID", K::Integer), col("Quantity", K::Float)},
                  {},
                  {{QStringLiteral("EventID"), QStringLiteral("LocationID")}}});
    DeclareTable({kFloatTable,
                  {col("EventID", K::Integer), col("TillID", K::Integer), col("LocationID", K::Integer),
                   col("CashFloat", K::Float), col("Created", K::DateTime), col("Code", K::Text, 20)},
                  {},
                  {{QStringLiteral("EventID"), QStringLiteral("LocationID")}}});
    DeclareTable({kFloatMediaTable,
                  {col("EventLocationTillFloatID", K::Integer), col("CashMediaID", K::Integer), col("LooseQuantity", K::Float)},
                  {},
                  {{QStringLiteral("EventLocationTillFloatID")}}});
    if (!EventTillClerkRef) {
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

void RemoveEventTillKinds() {
    delete EventTillClerkRef;
    EventTillClerkRef = nullptr;
    delete FloatRef;
    FloatRef = nullptr;
}

} // namespace objects
