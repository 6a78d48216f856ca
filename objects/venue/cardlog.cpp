#include "objects/venue/cardlog.h"

#include "framework/bo/boservices.h"
#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "services/cardmask.h"

using namespace framework::db;

namespace objects::venue {

TmgrCreditCardFailureLog* CreditCardFailureLogRef = nullptr;
TmgrCreditcardTypeLimit* CreditcardTypeLimitRef = nullptr;
TmgrPrintBuffer* PrintBufferRef = nullptr;

namespace {

void auditForm(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

template <class O, class D>
void companions(O* o) {
    o->DB = std::make_unique<D>(o);
    o->GUI = std::make_unique<TBASEObjectGUI>(o);
    o->GUI->ShowRemovedAsInactive = true;
}

// "  column = <n> " with the spacing the filter lines keep; the number is an integer of
// ours, so it is written as it is.
void numberLine(TSQLStrings& lines, const QString& head, qint32 value) {
    if (value != 0) lines.Add(head + QString::number(value) + QLatin1Char(' '));
}

} // namespace

// ---- card failure log ----------------------------------------------------------

TCreditCardFailureLog::TCreditCardFailureLog() {
    companions<TCreditCardFailureLog, TCreditCardFailureLogDB>(this);
    ReferenceManager = CreditCardFailureLogRef;
    LoadFromReferenceFlag = CreditCardFailureLogRef != nullptr;
}

void TCreditCardFailureLog::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TCreditCardFailureLog*>(source);
    if (!s) return;
    DateTime = s->DateTime;
    RefID = s->RefID;
    Till.Assign(&s->Till);
    Location.Assign(&s->Location);
    Clerk.Assign(&s->Clerk);
    CardNumber = s->CardNumber;
    ExpiryString = s->ExpiryString;
    Authorisation = s->Authorisation;
    SaleTotal = s->SaleTotal;
    Tendered = s->Tendered;
    TaxTotal = s->TaxTotal;
    TipAmount = s->TipAmount;
    PriorAuthAmount = s->PriorAuthAmount;
    TableID = s->TableID;
    ErrorDescription = s->ErrorDescription;
    FirstName = s->FirstName;
    LastName = s->LastName;
    ZipCode = s->ZipCode;
    BillingAddress = s->BillingAddress;
    City = s->City;
    State = s->State;
    PhoneNumber = s->PhoneNumber;
    OwnedPending = s->OwnedPending;
}

void TCreditCardFailureLog::Clear() {
    TBASEObject::Clear();
    DateTime = 0;
    RefID = 0;
    Till.Clear();
    Location.Clear();
    Clerk.Clear();
    for (QString* t : {&CardNumber, &ExpiryString, &ErrorDescription, &FirstName, &LastName, &ZipCode, &BillingAddress,
                       &City, &State, &PhoneNumber})
        t->clear();
    Authorisation = SaleTotal = Tendered = TaxTotal = TipAmount = PriorAuthAmount = TableID = 0;
    OwnedPending = false;
}

void TCreditCardFailureLog::LoadOwned() {
    if (!OwnedPending) return;
    OwnedPending = false;
    if (Till.ID != 0) Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
}

void TCreditCardFailureLogDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"DateTime", "RefID", "TillID", "LocationID", "ClerkID", "CardNumber", "ExpiryString",
                          "Authorisation", "SaleTotal", "Tendered", "TaxTotal", "TipAmount", "PriorAuthAmount", "TableID",
                          "ErrorDescription", "FirstName", "LastName", "ZipCode", "BillingAddress", "City", "State",
                          "PhoneNumber"})
        lines.Add(QLatin1String(c));
}

void TCreditCardFailureLogDB::SetObjectStrings(TSQLStrings& lines) {
    auto* f = static_cast<TCreditCardFailureLog*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlDate(f->DateTime));
    lines.AddValue(SqlInt(f->RefID));
    lines.AddValue(SqlInt(f->Till.ID));
    lines.AddValue(SqlInt(f->Location.ID));
    lines.AddValue(SqlInt(f->Clerk.ID));
    lines.AddValue(SqlText(f->CardNumber));
    lines.AddValue(SqlText(f->ExpiryString));
    for (qint32 v : {f->Authorisation, f->SaleTotal, f->Tendered, f->TaxTotal, f->TipAmount, f->PriorAuthAmount, f->TableID})
        lines.AddValue(SqlInt(v));
    for (const QString* t : {&f->ErrorDescription, &f->FirstName, &f->LastName, &f->ZipCode, &f->BillingAddress, &f->City,
                             &f->State, &f->PhoneNumber})
        lines.AddValue(SqlText(*t));
}

void TCreditCardFailureLogDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* f = static_cast<TCreditCardFailureLog*>(OwnerObject());
    auto field = [&](const char* name) { return FieldByLatin1Name(query, name); };
    f->DateTime = field("DateTime").AsDateTime();
    f->RefID = field("RefID").AsInteger();
    f->Till.ID = field("TillID").AsInteger();
    f->Location.ID = field("LocationID").AsInteger();
    f->Clerk.ID = field("ClerkID").AsInteger();
    f->OwnedPending = true;
    f->CardNumber = field("CardNumber").AsString();
    f->ExpiryString = field("ExpiryString").AsString();
    f->Authorisation = field("Authorisation").AsInteger();
    f->SaleTotal = field("SaleTotal").AsInteger();
    f->Tendered = field("Tendered").AsInteger();
    f->TaxTotal = field("TaxTotal").AsInteger();
    f->TipAmount = field("TipAmount").AsInteger();
    f->PriorAuthAmount = field("PriorAuthAmount").AsInteger();
    f->TableID = field("TableID").AsInteger();
    f->ErrorDescription = field("ErrorDescription").AsString();
    f->FirstName = field("FirstName").AsString();
    f->LastName = field("LastName").AsString();
    f->ZipCode = field("ZipCode").AsString();
    f->BillingAddress = field("BillingAddress").AsString();
    f->City = field("City").AsString();
    f->State = field("State").AsString();
    f->PhoneNumber = field("PhoneNumber").AsString();
    if (!OwnerObject()->OwnerManager) f->LoadOwned();  // a single row, not a list's
}

void TCreditCardFailureLogDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCreditCardFailureLog*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TCreditCardFailureLogDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCreditCardFailureLogDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCreditCardFailureLog*>(OwnerManager());
    if (!m) return;
    const TfltCreditCardFailureLog& f = m->Filter;
    AddDateAfterCondition(lines, QStringLiteral("DateTime"), f.DateFrom);
    if (f.Clerk) lines.Add(QStringLiteral("  ClerkID = ?"), {SqlInt(f.Clerk->ID)});
    if (f.Till) lines.Add(QStringLiteral("  TillID = ?"), {SqlInt(f.Till->ID)});
    // The authorisation is a number: its decimal text is searched.
    AddSubstringCondition(lines, QStringLiteral("cast(Authorisation as varchar(20))"), f.Authorisation);
    AddSubstringCondition(lines, QStringLiteral("CardNumber"), f.CardNumber);
}

TmgrCreditCardFailureLog::TmgrCreditCardFailureLog() {
    companions<TmgrCreditCardFailureLog, TCreditCardFailureLogDB>(this);
    ReferenceManager = CreditCardFailureLogRef;
    LoadFromReferenceFlag = false;  // a failure-log list always reads the table
}

void TmgrCreditCardFailureLog::LoadFromReferenceObject(const TBASEObject* object) {
    auto* o = dynamic_cast<const TCreditCardFailureLog*>(object);
    if (!o) return;
    const TfltCreditCardFailureLog& f = Filter;
    if ((f.DateFrom >= 1.0 && o->DateTime < f.DateFrom) || (f.Till && o->Till.ID != f.Till->ID) ||
        (f.Clerk && o->Clerk.ID != f.Clerk->ID) ||
        (!f.Authorisation.isEmpty() && !QString::number(o->Authorisation).contains(f.Authorisation, Qt::CaseInsensitive)) ||
        (!f.CardNumber.isEmpty() && !o->CardNumber.contains(f.CardNumber, Qt::CaseInsensitive)))
        return;
    Add()->Assign(o);
}

bool AddCreditCardFailureLogObject(platform::TDateTime dateTime, qint32 refID, qint32 tillNumber,
                                   qint32 locationNumber, qint32 clerkNumber, const QString& cardNumber,
                                   const QString& expiry, qint32 authorisation, qint32 saleTotal, qint32 tendered,
                                   qint32 taxTotal, qint32 tipAmount, qint32 priorAuthAmount, qint32 table,
                                   const QString& errorDescription, const QString& firstName,
                                   const QString& lastName, const QString& zipCode, const QString& billingAddress,
                                   const QString& city, const QString& state, const QString& phoneNumber) {
    try {
        auto f = std::make_unique<TCreditCardFailureLog>();
        f->DateTime = dateTime;
        f->RefID = refID;
        f->Till.LogicalID = tillNumber;
        f->Till.MatchByKey = true;
        f->Till.Load();
        const bool tillFound = f->Till.ID != 0;
        if (locationNumber != 0) {
            f->Location.LogicalID = locationNumber;
            f->Location.LoadFromLocationReferenceByLogicalID();
        } else if (tillFound) {
            f->Location.ID = f->Till.Location.ID;
            f->Location.LoadFromLocationReference();
        }
        const bool locationFound = f->Location.ID != 0 && f->Location.LocationReference();
        f->Clerk.LogicalID = clerkNumber;
        f->Clerk.MatchByKey = true;
        f->Clerk.Load();
        f->CardNumber = services::MaskedCardNumber(cardNumber);
        f->ExpiryString = expiry;
        f->Authorisation = authorisation;
        f->SaleTotal = saleTotal;
        f->Tendered = tendered;
        f->TaxTotal = taxTotal;
        f->TipAmount = tipAmount;
        f->PriorAuthAmount = priorAuthAmount;
        f->TableID = table;
        f->ErrorDescription = errorDescription;
        f->FirstName = firstName;
        f->LastName = lastName;
        f->ZipCode = zipCode;
        f->BillingAddress = billingAddress;
        f->City = city;
        f->State = state;
        f->PhoneNumber = phoneNumber;
        if (!tillFound || !locationFound || !f->Clerk.IsLoaded()) {
            LogLine(QStringLiteral("TCreditCardFailureLog"),
                    QStringLiteral("Card failure of till %1 (location %2, clerk %3, card %4) not stored: %5")
                        .arg(tillNumber)
                        .arg(locationNumber)
                        .arg(clerkNumber)
                        .arg(f->CardNumber, !tillFound       ? QStringLiteral("no such till")
                                            : !locationFound ? QStringLiteral("no such location")
                                                             : QStringLiteral("no such clerk")));
            return false;
        }
        f->SetNew();
        f->Save();
        return !f->DB->IsSaveErr() && f->ID != 0;
    } catch (...) {
        return false;
    }
}

bool DeleteCreditCardFailureLogObject(qint32 authorisation, qint32 tillNumber, qint32 refID) {
    try {
        TCreditCardFailureLog probe;
        TSQLStrings lines;
        lines.Add(QStringLiteral("delete from ") + kCreditcardFailureLogTable +
                      QStringLiteral(" where TillID = (select ID from tblTill where LogicalID = ?) and Authorisation = ? "
                                     "and RefID = ?"),
                  {SqlInt(tillNumber), SqlInt(authorisation), SqlInt(refID)});
        auto q = probe.DB->ExecuteSQL(lines);
        return q && q->IsSuccessful();
    } catch (...) {
        return false;
    }
}

// ---- card type limits ----------------------------------------------------------

TCreditcardTypeLimit::TCreditcardTypeLimit() {
    companions<TCreditcardTypeLimit, TCreditcardTypeLimitDB>(this);
    ReferenceManager = CreditcardTypeLimitRef;
    LoadFromReferenceFlag = CreditcardTypeLimitRef != nullptr;
}

void TCreditcardTypeLimit::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TCreditcardTypeLimit*>(source)) {
        Description = s->Description;
        ProtobaseDescription = s->ProtobaseDescription;
        Limit = s->Limit;
        DisplayWarning = s->DisplayWarning;
    }
}

void TCreditcardTypeLimit::Clear() {
    TBASEObject::Clear();
    Description.clear();
    ProtobaseDescription.clear();
    Limit = 0;
    DisplayWarning = false;
}

void TCreditcardTypeLimitDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "ProtobaseDescription", "Limit", "DisplayWarning"}) lines.Add(QLatin1String(c));
}

void TCreditcardTypeLimitDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TCreditcardTypeLimit*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(t->Description));
    lines.AddValue(SqlText(t->ProtobaseDescription));
    // Bound as a number: no locale's decimal separator reaches the server.
    lines.AddValue(SqlFloat(t->Limit));
    lines.AddValue(SqlBool(t->DisplayWarning));
}

void TCreditcardTypeLimitDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* t = static_cast<TCreditcardTypeLimit*>(OwnerObject());
    t->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    t->ProtobaseDescription = query.FieldByName(QStringLiteral("ProtobaseDescription")).AsString();
    t->Limit = query.FieldByName(QStringLiteral("Limit")).AsFloat();
    t->DisplayWarning = query.FieldByName(QStringLiteral("DisplayWarning")).AsBoolean();
}

void TCreditcardTypeLimitDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrCreditcardTypeLimit*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TCreditcardTypeLimitDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TCreditcardTypeLimitDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCreditcardTypeLimit*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrCreditcardTypeLimit::TmgrCreditcardTypeLimit() {
    companions<TmgrCreditcardTypeLimit, TCreditcardTypeLimitDB>(this);
    ReferenceManager = CreditcardTypeLimitRef;
    LoadFromReferenceFlag = CreditcardTypeLimitRef != nullptr;
}

void TmgrCreditcardTypeLimit::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* t = dynamic_cast<const TCreditcardTypeLimit*>(object);
        t && (Filter.IDList.isEmpty() || NumberInList(t->ID, Filter.IDList)))
        Add()->Assign(t);
}

TCreditcardTypeLimit* TmgrCreditcardTypeLimit::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TCreditcardTypeLimit*>(o.get())->ProtobaseDescription == text)
            return static_cast<TCreditcardTypeLimit*>(o.get());
    return nullptr;
}

std::recursive_mutex& CardTypeLimitLock() {
    static std::recursive_mutex m;
    return m;
}

TCreditcardTypeLimit* ObjectByProtobaseDescription(const QString& text) {
    if (!CreditcardTypeLimitRef) return nullptr;
    std::lock_guard<std::recursive_mutex> g(CardTypeLimitLock());
    TmgrCreditcardTypeLimit& ref = *CreditcardTypeLimitRef;
    if (TCreditcardTypeLimit* found = ref.ObjectByDescription(text)) return found;
    TCreditcardTypeLimit* entry = ref.Add();
    entry->Description = text;
    entry->ProtobaseDescription = text;
    entry->SetNew();
    entry->Save();
    if (entry->DB->IsSaveErr() || entry->ID == 0) {
        // Another program stored the type meanwhile (the description is
        // unique): read the list again and take its row.
        ref.Reload();
        if (TCreditcardTypeLimit* found = ref.ObjectByDescription(text)) return found;
        LogLine(QStringLiteral("TCreditcardTypeLimit"), QStringLiteral("Card type %1 could not be stored").arg(text));
        entry = ref.Add();
        entry->Description = text;
        entry->ProtobaseDescription = text;
    }
    return entry;
}

double SignatureLimitByProtobaseDescription(const QString& text) {
    try {
        std::lock_guard<std::recursive_mutex> g(CardTypeLimitLock());
        const TCreditcardTypeLimit* t = ObjectByProtobaseDescription(text);
        return t ? t->Limit : 0;
    } catch (...) {
        return 0;
    }
}

// ---- print buffer ----------------------------------------------------------------

TPrintBuffer::TPrintBuffer() {
    companions<TPrintBuffer, TPrintBufferDB>(this);
    ReferenceManager = PrintBufferRef;
    LoadFromReferenceFlag = PrintBufferRef != nullptr;
}

void TPrintBuffer::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TPrintBuffer*>(source)) {
        DateTime = s->DateTime;
        SourceTillID = s->SourceTillID;
        DestTillID = s->DestTillID;
        PortID = s->PortID;
        PrintString = s->PrintString;
        SaleID = s->SaleID;
    }
}

void TPrintBuffer::Clear() {
    TBASEObject::Clear();
    DateTime = 0;
    SourceTillID = DestTillID = PortID = SaleID = 0;
    PrintString.clear();
}

void TPrintBufferDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"DateTime", "SourceTillID", "DestTillID", "PortID", "PrintString", "SaleID"})
        lines.Add(QLatin1String(c));
}

void TPrintBufferDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TPrintBuffer*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlDate(p->DateTime));
    lines.AddValue(SqlInt(p->SourceTillID));
    lines.AddValue(SqlInt(p->DestTillID));
    lines.AddValue(SqlInt(p->PortID));
    lines.AddValue(SqlText(p->PrintString));
    lines.AddValue(SqlInt(p->SaleID));
}

void TPrintBufferDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* p = static_cast<TPrintBuffer*>(OwnerObject());
    p->DateTime = query.FieldByName(QStringLiteral("DateTime")).AsDateTime();
    p->SourceTillID = query.FieldByName(QStringLiteral("SourceTillID")).AsInteger();
    p->DestTillID = query.FieldByName(QStringLiteral("DestTillID")).AsInteger();
    p->PortID = query.FieldByName(QStringLiteral("PortID")).AsInteger();
    p->PrintString = query.FieldByName(QStringLiteral("PrintString")).AsString();
    p->SaleID = query.FieldByName(QStringLiteral("SaleID")).AsInteger();
}

void TPrintBufferDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrPrintBuffer*>(OwnerManager())->Add()->DB->LoadObject(query);
}
void TPrintBufferDB::GetAuditDeleteSQL(TSQLStrings& lines) { auditForm(*this, lines); }

void TPrintBufferDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrPrintBuffer*>(OwnerManager());
    if (!m) return;
    const TfltPrintBuffer& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    numberLine(lines, QStringLiteral("  SourceTillID = "), f.SourceTillID);
    numberLine(lines, QStringLiteral("  DestTillID =  "), f.DestTillID);
    numberLine(lines, QStringLiteral("  PortID =  "), f.PortID);
    numberLine(lines, QStringLiteral("  SaleID =  "), f.SaleID);
}

TmgrPrintBuffer::TmgrPrintBuffer() {
    companions<TmgrPrintBuffer, TPrintBufferDB>(this);
    ReferenceManager = PrintBufferRef;
    LoadFromReferenceFlag = PrintBufferRef != nullptr;
}

void TmgrPrintBuffer::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TPrintBuffer*>(object);
    const TfltPrintBuffer& f = Filter;
    if (!p || (!f.IDList.isEmpty() && !NumberInList(p->ID, f.IDList)) ||
        (f.SourceTillID != 0 && p->SourceTillID != f.SourceTillID) || (f.DestTillID != 0 && p->DestTillID != f.DestTillID) ||
        (f.PortID != 0 && p->PortID != f.PortID) || (f.SaleID != 0 && p->SaleID != f.SaleID))
        return;
    Add()->Assign(p);
}

// ---- set-up ------------------------------------------------------------------------

void InstallCardLogKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kCreditcardFailureLogTable,
                        {{QStringLiteral("DateTime"), K::DateTime},
                         {QStringLiteral("RefID"), K::Integer},
                         {QStringLiteral("TillID"), K::Integer},
                         {QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("ClerkID"), K::Integer},
                         {QStringLiteral("CardNumber"), K::Text, 40},
                         {QStringLiteral("ExpiryString"), K::Text, 10},
                         {QStringLiteral("Authorisation"), K::Integer},
                         {QStringLiteral("SaleTotal"), K::Integer},
                         {QStringLiteral("Tendered"), K::Integer},
                         {QStringLiteral("TaxTotal"), K::Integer},
                         {QStringLiteral("TipAmount"), K::Integer},
                         {QStringLiteral("PriorAuthAmount"), K::Integer},
                         {QStringLiteral("TableID"), K::Integer},
                         {QStringLiteral("ErrorDescription"), K::Text, 255},
                         {QStringLiteral("FirstName"), K::Text, 50},
                         {QStringLiteral("LastName"), K::Text, 50},
                         {QStringLiteral("ZipCode"), K::Text, 20},
                         {QStringLiteral("BillingAddress"), K::Text, 255},
                         {QStringLiteral("City"), K::Text, 50},
                         {QStringLiteral("State"), K::Text, 50},
                         {QStringLiteral("PhoneNumber"), K::Text, 30},
                         {QStringLiteral("Code"), K::Text, 20}},
                        {},
                        {{QStringLiteral("TillID"), QStringLiteral("Authorisation"), QStringLiteral("RefID")}}});
    DeclareMergedTable({kCreditcardTypeLimitTable,
                        {{QStringLiteral("Description"), K::Text, 100},
                         {QStringLiteral("ProtobaseDescription"), K::Text, 100},
                         {QStringLiteral("Limit"), K::Float},
                         {QStringLiteral("DisplayWarning"), K::Flag},
                         {QStringLiteral("Code"), K::Text, 20}},
                        QStringLiteral("ProtobaseDescription")});
    DeclareMergedTable({kPrintBufferTable,
                        {{QStringLiteral("DateTime"), K::DateTime},
                         {QStringLiteral("SourceTillID"), K::Integer},
                         {QStringLiteral("DestTillID"), K::Integer},
                         {QStringLiteral("PortID"), K::Integer},
                         {QStringLiteral("PrintString"), K::Text, 4000},
                         {QStringLiteral("SaleID"), K::Integer},
                         {QStringLiteral("Code"), K::Text, 20}},
                        {}});
    if (!CreditCardFailureLogRef) {
        CreditCardFailureLogRef = new TmgrCreditCardFailureLog();
        CreditCardFailureLogRef->SetAsReference();
    }
    if (!CreditcardTypeLimitRef) {
        CreditcardTypeLimitRef = new TmgrCreditcardTypeLimit();
        CreditcardTypeLimitRef->SetAsReference();
    }
    if (!PrintBufferRef) {
        PrintBufferRef = new TmgrPrintBuffer();
        PrintBufferRef->SetAsReference();
    }
}

void RemoveCardLogKinds() {
    delete PrintBufferRef;
    PrintBufferRef = nullptr;
    delete CreditcardTypeLimitRef;
    CreditcardTypeLimitRef = nullptr;
    delete CreditCardFailureLogRef;
    CreditCardFailureLogRef = nullptr;
}

} // namespace objects::venue
