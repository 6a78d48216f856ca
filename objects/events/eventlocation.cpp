#include "objects/events/eventlocation.h"
#include "objects/events/eventvalues.h"
#include "objects/events/eventlocationcalc.h"

#include "framework/common/exceptions.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "framework/db/appservices.h"
#include "objects/events/event.h"
#include "objects/events/eventlocationstock.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuequery.h"

using namespace framework::db;

namespace objects {

QString EventLocationStatusToChar(TEventLocationStatus status) {
    switch (status) {
    case elValidated: return QStringLiteral("V");
    case elPosted: return QStringLiteral("P");
    default: return QStringLiteral("O");
    }
}

QString EventLocationStatusToString(TEventLocationStatus status) {
    switch (status) {
    case elValidated: return QStringLiteral("Validated");
    case elPosted: return QStringLiteral("Closed");
    default: return QStringLiteral("Open");
    }
}

TEventLocationStatus CharToEventLocationStatus(const QString& text) {
    if (text == QLatin1String("V"))
        return elValidated;
    if (text == QLatin1String("P"))
        return elPosted;
    return elOpen;
}

QString TEventLocationCalculationType::GetAsChar() const {
    return Value == elcManager ? QStringLiteral("Y") : Value == elcManagerExt ? QStringLiteral("E") : QStringLiteral("N");
}

void TEventLocationCalculationType::SetAsChar(const QString& text) {
    const QString t = text.toUpper();
    Value = t == QLatin1String("Y") ? elcManager : t == QLatin1String("E") ? elcManagerExt : elcNormal;
}

void TEventLocationCalculationType::SetAsInteger(qint64 n) {
    if (n >= 0 && n <= 2)
        Value = TEnumEventLocationCalculationType(n);
}

QStringList TEventLocationCalculationType::AsStrings() {
    return {QStringLiteral("Begin Count"), QStringLiteral("Manager Count"),
            QStringLiteral("Manager Count after pre-event transfers")};
}

// ---- TEventLocation ---------------------------------------------------------

TEventLocation::TEventLocation() {
    DB = std::make_unique<TEventLocationDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

TEventLocation::~TEventLocation() = default;

void TEventLocation::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TEventLocation*>(source);
    if (!s)
        return;
    if (!Event)
        Event = s->Event;
    if (EventID == 0)
        EventID = s->EventID;
    LocationID = s->LocationID;
    CashCount = s->CashCount;
    CreditCount = s->CreditCount;
    ClerkCount = s->ClerkCount;
    CalculationType.Value = s->CalculationType.Value;
    Status = s->Status;
    LoadedStatus = s->LoadedStatus;
    UnitType = s->UnitType;
}

void TEventLocation::Clear() {
    TBASEObject::Clear();
    LocationID = 0;
    CashCount = -1;
    CreditCount = 0;
    ClerkCount = 0;
    CalculationType.Clear();
    Status = LoadedStatus = elOpen;
    ZeroCashCountAccepted = false;
    UnitType.clear();
    InsertExists = ieIgnore;
}

qint32 TEventLocation::GetEventID() const { return Event ? Event->ID : EventID; }

void TEventLocation::CreateSubjects() {
    if (!Stocks)
        Stocks = std::make_unique<TmgrEventLocationStock>();
    Stocks->DB->DirectorCode = DB->DirectorCode;
    Stocks->Filter.EventLocation = this;
    Stocks->Filter.EventID = GetEventID();
    Stocks->Filter.LocationID = LocationID;
    SubjectState = sbCreated;
}

void TEventLocation::LoadSubjects() {
    CreateSubjects();
    ReloadFromDB(*Stocks);
    SubjectState = sbActivated;
}

void TEventLocation::DestroySubjects() {
    Stocks.reset();
    SubjectState = sbUncreated;
}

void TEventLocation::SaveSubjects() {
    if (!Stocks)
        return;
    for (int i = 0; i < Stocks->GetCount(); ++i) {
        Stocks->GetItem(i)->EventLocation = this;
        Stocks->GetItem(i)->EventID = GetEventID();
        Stocks->GetItem(i)->LocationID = LocationID;
    }
    Stocks->Save();
}

void TEventLocation::SetSubjectsNew() {
    if (Stocks)
        Stocks->SetAllNew();
    SubjectState = sbCreated;
}

void TEventLocation::SetSubjectsRemoved() {
    if (Stocks)
        Stocks->SetAllRemoved();
}

void TEventLocation::ActivateSubjectsWithoutLoad() {
    if (!Stocks)
        CreateSubjects();
}

void TEventLocation::Save() {
    // The stored credit count is the tills' credit-card takings as they are now.
    if (!IsRemoved() && GetEventID() != 0 && LocationID != 0)
        CreditCount = CalculateCreditCount(*this);
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return;
    const qint32 event = GetEventID();
    if (Status == elPosted && LoadedStatus != elPosted && event != 0) {
        TdsdZavarUviager* ds = ApplicationDatasource();
        if (!ds || !ds->StoredProc_sp_tblEventLocation_Adjust(event, LocationID))
            throw framework::Exception(QStringLiteral("Error posting event location stock quantities"));
    }
    // The stored status is what the next save is measured against, so a
    // stand posted again after an unposting runs the adjustment again.
    LoadedStatus = Status;
}

bool TEventLocation::UpdateStatusOpen() {
    if (Status == elValidated) {
        Status = elOpen;
        SetChanged();
    }
    return Status == elOpen;
}

bool TEventLocation::UpdateStatusValidated() {
    if (Status == elOpen) {
        Status = elValidated;
        SetChanged();
    }
    return Status == elValidated || Status == elPosted;
}

bool TEventLocation::UpdateStatusPosted() {
    if (Status == elValidated) {
        Status = elPosted;
        SetChanged();
    }
    return Status == elPosted;
}

bool TEventLocation::UpdateStatusUnposted() {
    if (Status == elPosted) {
        Status = elValidated;
        SetChanged();
    }
    return Status == elValidated;
}

bool TEventLocation::ValidateStocks() {
    ActivateSubjectsWithoutLoad();
    const bool ok = Stocks->ValidateAllEndQuantity() && Stocks->ValidateCashCount();
    Status = ok ? elValidated : elOpen;
    return ok;
}

bool TEventLocation::UpdateStatus() {
    if (Status == elPosted)
        return true;
    return ValidateStocks();
}

bool TEventLocation::SaveStatus() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    return ds && ds->Query_tblEventLocation_Status(ID, GetStatusAsChar());
}

bool TEventLocation::ValidateEndingCountsEntered(QString& list) {
    list.clear();
    if (!Stocks)
        return false;
    int count = 0;
    for (int i = 0; i < Stocks->GetCount(); ++i) {
        TEventLocationStock* line = Stocks->GetItem(i);
        if (line->PhysicalEndQtyPosted)
            continue;
        ++count;
        if (count <= 10)
            list += (list.isEmpty() ? QString() : QStringLiteral(",")) + line->StockCode;
        else if (count == 11)
            list += QStringLiteral(",...");
    }
    return list.isEmpty();
}

namespace {
template <class F>
void eachLine(TEventLocation& stand, F f) {
    if (!stand.Stocks)
        return;
    for (int i = 0; i < stand.Stocks->GetCount(); ++i) {
        TEventLocationStock* line = stand.Stocks->GetItem(i);
        if (f(*line))
            line->SetChanged();
    }
    stand.Stocks->SetChanged();
}
} // namespace

void TEventLocation::CopyBeginToEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.PhysicalEndQty = l.OpeningCount();
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyBeginToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        if (l.PhysicalEndQtyPosted)
            return false;
        l.PhysicalEndQty = l.OpeningCount();
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyZeroesToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        if (l.PhysicalEndQtyPosted)
            return false;
        l.PhysicalEndQty = 0;
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyExpectedToBlankEndCounts() {
    eachLine(*this, [](TEventLocationStock& l) {
        if (l.PhysicalEndQtyPosted)
            return false;
        const double expected = l.GetEndQtyDynamicAdjusted();
        l.PhysicalEndQty = expected > 0 ? expected : 0;
        l.PhysicalEndQtyPosted = true;
        return true;
    });
}

void TEventLocation::CopyEndCountsToBlankCloseOut() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.CloseOutQty = l.PhysicalEndQty > 0 ? l.PhysicalEndQty : 0;
        return true;
    });
}

void TEventLocation::CopyZeroesToBlankCloseOut() {
    eachLine(*this, [](TEventLocationStock& l) {
        l.CloseOutQty = 0;
        return true;
    });
}

// ---- TEventLocationDB ---------------------------------------------------------

void TEventLocationDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventID", "LocationID", "CashCount", "CreditCount", "ClerkCount", "ManagerCountBased", "Status",
                          "UnitType"})
        lines.Add(QLatin1String(c));
}

void TEventLocationDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TEventLocation*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(s->GetEventID()));
    lines.AddValue(SqlInt(s->LocationID));
    lines.AddValue(venue::SqlAmount(s->CashCount));
    lines.AddValue(venue::SqlAmount(s->CreditCount));
    lines.AddValue(venue::SqlAmount(s->ClerkCount));
    lines.AddValue(SqlText(s->CalculationType.GetAsChar()));
    lines.AddValue(SqlText(s->GetStatusAsChar()));
    lines.AddValue(SqlText(s->UnitType));
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationDB::GetValidateSQL(TSQLStrings& lines) {
    auto* s = static_cast<TEventLocation*>(OwnerObject());
    lines.Add(QStringLiteral("select ID from tblEventLocation where EventID = ? and LocationID = ?"),
              {SqlInt(s->GetEventID()), SqlInt(s->LocationID)});
}

void TEventLocationDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TEventLocation*>(OwnerObject());
    auto f = [&](const char* c) { return FieldByLatin1Name(query, c); };
    if (!s->Event)
        s->EventID = f("EventID").AsInteger();
    s->LocationID = f("LocationID").AsInteger();
    s->CashCount = f("CashCount").AsFloat();
    s->CreditCount = f("CreditCount").AsFloat();
    s->ClerkCount = f("ClerkCount").AsInteger();
    s->CalculationType.SetAsChar(f("ManagerCountBased").AsString());
    s->SetStatusAsChar(f("Status").AsString());
    s->UnitType = f("UnitType").AsString();
    s->LoadedStatus = s->Status;
}

void TEventLocationDB::NextObject(TBASEQuery& query) {
    auto* s = static_cast<TmgrEventLocation*>(OwnerManager())->Add();
    s->DB->LoadObject(query);
    s->DB->SetLoaded();
}

void TEventLocationDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventLocation*>(OwnerManager()); m && m->Event)
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(m->Event->ID)});
}

void TEventLocationDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update tblEventLocation set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

// ---- TmgrEventLocation ---------------------------------------------------------

TmgrEventLocation::TmgrEventLocation(TEvent* event) : Event(event) {
    DB = std::make_unique<TEventLocationDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TEventLocation* TmgrEventLocation::Add() {
    auto* s = TBASEObjectManagerOf<TEventLocation>::Add();
    s->Event = Event;
    s->EventID = Event ? Event->ID : 0;
    return s;
}

void TmgrEventLocation::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TEventLocation* TmgrEventLocation::ObjectByLocationID(qint32 locationID) const {
    if (locationID == 0)
        return nullptr;
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->LocationID == locationID)
            return GetItem(i);
    return nullptr;
}

bool TmgrEventLocation::LocationIDExistsInIDList(const QString& text) const {
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            continue;
        if (ObjectByLocationID(qint32(n)))
            return true;
    }
    return false;
}

QString TmgrEventLocation::GetLocationLogicalIDList() const {
    QStringList ids;
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i) {
        const QVariant v = venue::QueryScalar(*GetItem(i)->DB, QStringLiteral("select LogicalID from tblLocation where ID = ?"),
                                              {SqlInt(GetItem(i)->LocationID)});
        ids << QString::number(v.toInt());
    }
    return ids.join(QLatin1Char(','));
}

void InstallEventLocationKind() {
    using K = TColumnKind;
    DeclareTable({kEventLocationTable,
                  {{QStringLiteral("EventID"), K::Integer}, {QStringLiteral("LocationID"), K::Integer},
                   {QStringLiteral("CashCount"), K::Float}, {QStringLiteral("CreditCount"), K::Float},
                   {QStringLiteral("ClerkCount"), K::Float}, {QStringLiteral("ManagerCountBased"), K::Text, 1},
                   {QStringLiteral("Status"), K::Text, 1}, {QStringLiteral("UnitType"), K::Text, 1},
                   {QStringLiteral("Code"), K::Text, 20}},
                  {},
                  {{QStringLiteral("LocationID"), QStringLiteral("EventID")}, {QStringLiteral("EventID")}}});
}

} // namespace objects
