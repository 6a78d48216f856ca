/*
 * Keeps the log of failed card payments, the signature limits by card type and the buffered print
 * text, each mapped to its own table. A failure arrives with the numbers of till, location and
 * clerk; these are resolved to rows, the card number is masked, and the entry is saved only when
 * all three are found. Limits come from a shared list that grows when an unknown type is asked
 * for, with one lock around search and insert. The functions that add or delete a failure or read
 * a limit turn any exception into false or 0. InstallCardLogKinds has to run first, as the shared
 * lists are null before it.
 */
#include "objects/venue/cardlog.h"

#include "framework/bo/boservices.h"
#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/venue/location.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "services/cardmask.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrCreditCardFailureLog* CreditCardFailureLogRef = nullptr;
TmgrCreditcardTypeLimit* CreditcardTypeLimitRef = nullptr;
TmgrPrintBuffer* PrintBufferRef = nullptr;

namespace {

// "  column = <n> " with the spacing the filter lines keep; the number is an integer of
// ours, so it is written as it is.
void numberLine(TSQLStrings& lines, const QString& head, qint32 value) {
    // Zero means "not filtered", so a search for rows holding 0 in the column is not possible this
    // way. A value of 5 with the head "  SourceTillID = " adds "  SourceTillID = 5 ".
    if (value != 0) lines.Add(head + QString::number(value) + QLatin1Char(' '));
}

} // namespace

// ---- card failure log ----------------------------------------------------------

const TKindDecl<TCreditCardFailureLog>& TCreditCardFailureLog::Kind() {
    using F = TCreditCardFailureLog;
    auto clerk = Reference<&F::Clerk>("ClerkID", crPlain);
    // Reading a row takes only the clerk's ID and marks the related objects as still to be loaded;
    // LoadOwned does that work later. Without the mark LoadOwned would return at once.
    clerk.read = [](F& f, const TFieldValue& v) {
        f.Clerk.ID = v.AsInteger();
        f.OwnedPending = true;
    };
    // The static is built from clerk on the first call only, so the reader above has to be in
    // place before this line.
    static const TKindDecl<F> k{
        kCreditcardFailureLogTable,
        {Column<&F::DateTime>("DateTime", 0, crPlain, TColumnKind::DateTime), Column<&F::RefID>("RefID"),
         Reference<&F::Till>("TillID", crPlain), Reference<&F::Location>("LocationID", crPlain), clerk,
         Column<&F::CardNumber>("CardNumber", 40, crSecret), Column<&F::ExpiryString>("ExpiryString", 10),
         Column<&F::Authorisation>("Authorisation"), Column<&F::SaleTotal>("SaleTotal"),
         Column<&F::Tendered>("Tendered"), Column<&F::TaxTotal>("TaxTotal"), Column<&F::TipAmount>("TipAmount"),
         Column<&F::PriorAuthAmount>("PriorAuthAmount"), Column<&F::TableID>("TableID"),
         Column<&F::ErrorDescription>("ErrorDescription", 255), Column<&F::FirstName>("FirstName"),
         Column<&F::LastName>("LastName"), Column<&F::ZipCode>("ZipCode", 20),
         Column<&F::BillingAddress>("BillingAddress", 255), Column<&F::City>("City"), Column<&F::State>("State"),
         Column<&F::PhoneNumber>("PhoneNumber", 30)},
        {{},
         {{QStringLiteral("Code"), TColumnKind::Text, 20}},
         {},
         {{QStringLiteral("TillID"), QStringLiteral("Authorisation"), QStringLiteral("RefID")}}},
        {.deletedByCode = true}};
    return k;
}

TCreditCardFailureLog::TCreditCardFailureLog() : TKindObject(CreditCardFailureLogRef) {}

// Completes till, location and clerk from the IDs the row supplied. It acts once for each row
// read; further calls return at once. The location is taken from the shared locations, while till
// and clerk are loaded on their own.
void TCreditCardFailureLog::LoadOwned() {
    if (!OwnedPending) return;
    // Cleared before the loads, so a load that throws is not tried again by the next call.
    OwnedPending = false;
    if (Till.ID != 0) Till.Load();
    Location.LoadFromLocationReference();
    Clerk.Load();
}

// An object on its own gets its till, location and clerk straight away. One that belongs to a list
// keeps them pending, which spares a long list the extra loads for each row; whoever needs more
// than the IDs there calls LoadOwned first.
void TCreditCardFailureLogDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    if (OwnerObject() && !OwnerObject()->OwnerManager)
        static_cast<TCreditCardFailureLog*>(OwnerObject())->LoadOwned();
}

// These conditions and TmgrCreditCardFailureLog::Matches express the same filter, one for the
// server and one for objects in memory; change them together. Clerk and till are compared by ID,
// not by their logical number.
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

// A failure-log list always reads the table.
TmgrCreditCardFailureLog::TmgrCreditCardFailureLog() : TKindManager(CreditCardFailureLogRef, false) {}

// Any one failed condition rejects the entry, and a filter field that is not set rejects nothing.
// A DateFrom below 1.0 counts as not set. The authorisation is searched as decimal text, as in the
// SQL: a filter of "23" accepts 1234.
bool TmgrCreditCardFailureLog::Matches(const TCreditCardFailureLog& log) const {
    const TCreditCardFailureLog* o = &log;
    const TfltCreditCardFailureLog& f = Filter;
    return !((f.DateFrom >= 1.0 && o->DateTime < f.DateFrom) || (f.Till && o->Till.ID != f.Till->ID) ||
             (f.Clerk && o->Clerk.ID != f.Clerk->ID) ||
             (!f.Authorisation.isEmpty() &&
              !QString::number(o->Authorisation).contains(f.Authorisation, Qt::CaseInsensitive)) ||
             (!f.CardNumber.isEmpty() && !o->CardNumber.contains(f.CardNumber, Qt::CaseInsensitive)));
}

// Till, location and clerk are given by logical number, not by row ID. True means that the row was
// saved and has an ID; false covers an unknown till, location or clerk, a failed save and any
// exception, and only the unknown ones write a log line here.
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
        // Makes Load search by the logical number set above, since the ID is not known yet.
        f->Till.MatchByKey = true;
        f->Till.Load();
        // The ID is still 0 after Load when no till has the number.
        const bool tillFound = f->Till.ID != 0;
        // A location number of 0 means "not given", and the till's own location is used. Any other
        // number is looked up by itself and is not compared with the till's location. With 0 and
        // an unknown till the location stays unset and counts as not found.
        if (locationNumber != 0) {
            f->Location.LogicalID = locationNumber;
            f->Location.LoadFromLocationReferenceByLogicalID();
        } else if (tillFound) {
            f->Location.ID = f->Till.Location.ID;
            f->Location.LoadFromLocationReference();
        }
        // The ID alone is not enough: copied from the till, it can be set although the shared
        // locations have no such entry.
        const bool locationFound = f->Location.ID != 0 && f->Location.LocationReference();
        f->Clerk.LogicalID = clerkNumber;
        f->Clerk.MatchByKey = true;
        f->Clerk.Load();
        // Masked on the way into the object, so that the row and the log line below both carry the
        // masked form and not the number passed in.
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
            // One reason is given, in the order till, location, clerk: an unknown till with
            // location 0 fails both of the first two tests and is logged as "no such till". The
            // last arg call fills %4 and %5 in one pass, so a percent sign in the card text is not
            // taken for a placeholder.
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
        // Marks the entry as new before saving, as it was built here and not read from the table.
        f->SetNew();
        f->Save();
        // The outcome of Save is read from the DB object's error state and from the ID, which has
        // to be set by then.
        return !f->DB->IsSaveErr() && f->ID != 0;
    } catch (...) {
        return false;
    }
}

// The till's logical number is turned into its ID inside the statement. For an unknown till the
// inner select yields null, which equals no TillID, so nothing is deleted. True therefore says
// that the statement ran, not that a row was removed.
bool DeleteCreditCardFailureLogObject(qint32 authorisation, qint32 tillNumber, qint32 refID) {
    try {
        // Serves only to reach the DB object that runs the statement; nothing is loaded into it.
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

const TKindDecl<TCreditcardTypeLimit>& TCreditcardTypeLimit::Kind() {
    using L = TCreditcardTypeLimit;
    // Limit is bound as a number: no locale's decimal separator reaches the server.
    static const TKindDecl<L> k{kCreditcardTypeLimitTable,
                                {Column<&L::Description>("Description", 100),
                                 Column<&L::ProtobaseDescription>("ProtobaseDescription", 100),
                                 Column<&L::Limit>("Limit"), Column<&L::DisplayWarning>("DisplayWarning")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, QStringLiteral("ProtobaseDescription")},
                                {.deletedByCode = true}};
    return k;
}

TCreditcardTypeLimit::TCreditcardTypeLimit() : TKindObject(CreditcardTypeLimitRef) {}

void TCreditcardTypeLimitDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrCreditcardTypeLimit*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrCreditcardTypeLimit::TmgrCreditcardTypeLimit() : TKindManager(CreditcardTypeLimitRef) {}

// The in-memory counterpart of the ID condition in GetWhereFilterSQL; an empty list accepts each
// type.
bool TmgrCreditcardTypeLimit::Matches(const TCreditcardTypeLimit& t) const {
    return Filter.IDList.isEmpty() || NumberInList(t.ID, Filter.IDList);
}

// Despite its name this compares ProtobaseDescription, not Description, and does so exactly, with
// case.
TCreditcardTypeLimit* TmgrCreditcardTypeLimit::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TCreditcardTypeLimit& t) { return t.ProtobaseDescription == text; });
}

// Recursive because SignatureLimitByProtobaseDescription holds it while calling
// ObjectByProtobaseDescription, which locks it again; a plain mutex would block the thread on
// itself. As a function static it is made on first use, and the language makes that first use safe
// between threads.
std::recursive_mutex& CardTypeLimitLock() {
    static std::recursive_mutex m;
    return m;
}

// Searches the shared list and, for an unknown type, adds and stores a new entry, so asking for a
// limit can write to the database. The result is null only when the list is not installed. It
// points into the shared list: hold CardTypeLimitLock for as long as it is used, as another
// thread's call may reload the list.
TCreditcardTypeLimit* ObjectByProtobaseDescription(const QString& text) {
    if (!CreditcardTypeLimitRef) return nullptr;
    std::lock_guard<std::recursive_mutex> g(CardTypeLimitLock());
    TmgrCreditcardTypeLimit& ref = *CreditcardTypeLimitRef;
    if (TCreditcardTypeLimit* found = ref.ObjectByDescription(text)) return found;
    TCreditcardTypeLimit* entry = ref.Add();
    // Both descriptions start with the same text; the second is the one later searches compare.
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
        // Neither stored nor found: the caller still gets an entry, which stays unsaved in the
        // list. The next search for this text finds it there and does not try the insert again.
        entry = ref.Add();
        entry->Description = text;
        entry->ProtobaseDescription = text;
    }
    return entry;
}

// The answer 0 can mean a limit of 0, a list that is not installed or an exception; callers cannot
// tell these apart.
double SignatureLimitByProtobaseDescription(const QString& text) {
    try {
        // Taken here as well as in the look-up, so that the entry cannot be replaced between being
        // found and having its Limit read.
        std::lock_guard<std::recursive_mutex> g(CardTypeLimitLock());
        const TCreditcardTypeLimit* t = ObjectByProtobaseDescription(text);
        return t ? t->Limit : 0;
    } catch (...) {
        return 0;
    }
}

// ---- print buffer ----------------------------------------------------------------

const TKindDecl<TPrintBuffer>& TPrintBuffer::Kind() {
    using P = TPrintBuffer;
    static const TKindDecl<P> k{kPrintBufferTable,
                                {Column<&P::DateTime>("DateTime", 0, crPlain, TColumnKind::DateTime),
                                 Column<&P::SourceTillID>("SourceTillID"), Column<&P::DestTillID>("DestTillID"),
                                 Column<&P::PortID>("PortID"), Column<&P::PrintString>("PrintString", 4000),
                                 Column<&P::SaleID>("SaleID")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}},
                                {.deletedByCode = true}};
    return k;
}

TPrintBuffer::TPrintBuffer() : TKindObject(PrintBufferRef) {}

// Fields left at 0 add no condition, and an empty ID list is treated as no filter in Matches too.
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

TmgrPrintBuffer::TmgrPrintBuffer() : TKindManager(PrintBufferRef) {}

// Set fields must all agree: DestTillID 4 with PortID 0 accepts the buffers for till 4 on any
// port.
bool TmgrPrintBuffer::Matches(const TPrintBuffer& buffer) const {
    const TPrintBuffer* p = &buffer;
    const TfltPrintBuffer& f = Filter;
    return !((!f.IDList.isEmpty() && !NumberInList(p->ID, f.IDList)) ||
             (f.SourceTillID != 0 && p->SourceTillID != f.SourceTillID) ||
             (f.DestTillID != 0 && p->DestTillID != f.DestTillID) || (f.PortID != 0 && p->PortID != f.PortID) ||
             (f.SaleID != 0 && p->SaleID != f.SaleID));
}

// ---- set-up ------------------------------------------------------------------------

void InstallCardLogKinds() {
    DeclareKindTable<TCreditCardFailureLog>();
    DeclareKindTable<TCreditcardTypeLimit>();
    DeclareKindTable<TPrintBuffer>();
    MakeReference<TmgrCreditCardFailureLog>(CreditCardFailureLogRef);
    MakeReference<TmgrCreditcardTypeLimit>(CreditcardTypeLimitRef);
    MakeReference<TmgrPrintBuffer>(PrintBufferRef);
}

// Call this when no thread looks up limits any more, since the lists are deleted without taking
// CardTypeLimitLock. With the pointers back at null, a later limit look-up answers null, and a
// signature limit 0, instead of reaching a deleted list.
void RemoveCardLogKinds() {
    delete PrintBufferRef;
    PrintBufferRef = nullptr;
    delete CreditcardTypeLimitRef;
    CreditcardTypeLimitRef = nullptr;
    delete CreditCardFailureLogRef;
    CreditCardFailureLogRef = nullptr;
}

} // namespace objects::venue
