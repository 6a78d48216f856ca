#include "objects/suites/customerinvoice.h"

#include "framework/common/commonconvert.h"
#include "framework/db/dialect.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/suiteorderhelpers.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;
using namespace objects::suites::detail;

namespace objects::suites {

TmgrCustomerInvoice* CustomerInvoiceRef = nullptr;

QString InvoiceStateToChar(int s) { return s == isIssued ? QStringLiteral("I") : s == isComplete ? QStringLiteral("C") : QStringLiteral("O"); }
QString InvoiceStateToString(int s) {
    return s == isIssued ? QStringLiteral("Issued") : s == isComplete ? QStringLiteral("Complete") : QStringLiteral("Open");
}
TCustomerInvoiceState CharToInvoiceState(const QString& c) {
    return c == QLatin1String("I") ? isIssued : c == QLatin1String("C") ? isComplete : isOpen;
}

// The customer, suite and event are plain IDs; the state is stored as its
// letter; the comments are lines joined by the line mark.
const TKindDecl<TCustomerInvoice>& TCustomerInvoice::Kind() {
    using I = TCustomerInvoice;
    static const TKindDecl<I> k{
        kCustomerInvoiceTable,
        {Column<&I::CustomerID>("CustomerID"), Column<&I::SuiteID>("SuiteID"), Column<&I::EventID>("EventID"),
         Column<&I::InvoiceNumber>("InvoiceNumber"),
         Coded<&I::InvoiceState, &I::GetInvoiceStateAsChar, &I::SetInvoiceStateAsChar>("InvoiceState", 1),
         Column<&I::DateCreated>("DateCreated", 0, crPlain, TColumnKind::DateTime),
         Column<&I::DateDue>("DateDue", 0, crPlain, TColumnKind::DateTime), JoinedLines<&I::Comments>("Comments", 4000)},
        {{},
         {{QStringLiteral("Code"), TColumnKind::Text, 20}},
         {},
         {{QStringLiteral("InvoiceNumber")}, {QStringLiteral("DateCreated")}, {QStringLiteral("CustomerID")}}},
        {.deletedByCode = true}};
    return k;
}

TCustomerInvoice::TCustomerInvoice() : TKindObject(CustomerInvoiceRef) {}

TCustomerInvoice::~TCustomerInvoice() { DestroySubjects(); }

void TCustomerInvoice::GenerateUniqueInvoiceNumber() {
    QString n = CustomerInvoiceLastInvoiceNumber();
    if (n.isEmpty())
        n = QStringLiteral("0");
    framework::TCommonConvert convert;
    n = convert.AlphaNumericIncrement(n);
    while (CustomerInvoiceNumberExists(0, n))
        n = convert.AlphaNumericIncrement(n);
    InvoiceNumber = n;
    numberProposed_ = true;
}

void TCustomerInvoice::Save() {
    if (ID != 0 || !numberProposed_) {
        TBASEObject::Save();
        return;
    }
    const QString proposed = InvoiceNumber;
    QString error;
    const auto body = [&] {
        try {
            // Every taker of a number waits here for the others' transactions.
            if (TQtDatabaseDirector* d = venue::QtDirectorOf(*DB)) {
                const QString lock = d->Dialect().LockTable(kCustomerInvoiceTable);
                if (!lock.isEmpty())
                    run(*DB, lock);
            }
            if (CustomerInvoiceNumberExists(0, InvoiceNumber))
                GenerateUniqueInvoiceNumber();
            TBASEObject::Save();
            return !DB->IsSaveErr() && ID != 0;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    };
    const auto restore = [&] {
        ID = 0;
        InvoiceNumber = proposed;
        DB->State = psNew;
    };
    if (InWriteTransaction(*DB, body, restore, error)) {
        numberProposed_ = false;
        return;
    }
    restore();
    if (!error.isEmpty())
        throw framework::Exception(error);
}

double TCustomerInvoice::CalculatedTotalBalance() {
    ActivateSubjects(true, false);
    const double b = round2(SuiteOrders->CalculatedTotalBalance());
    return b == 0.01 || b == -0.01 ? 0 : b;
}

double TCustomerInvoice::CalculatedTotalPriceMinusTip() {
    ActivateSubjects(true, false);
    double sum = 0;
    for (TSuiteOrder* o : SuiteOrders->All())
        if (!o->IsRemoved())
            sum += o->CalculatedTotalPriceMinusTip();
    return sum;
}

double TCustomerInvoice::CalculatedCredits() {
    ActivateSubjects(true, false);
    double sum = 0;
    for (TSuiteOrder* o : SuiteOrders->All())
        if (!o->IsRemoved())
            sum += o->CalculatedCredits();
    return sum;
}

double TCustomerInvoice::PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                                 const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                                 bool keepRemainder, qint32 excludedID) {
    ActivateSubjects(true, false);
    const double rest = SuiteOrders->PostDynamicTransactions(setDetails, type, cardType, cardName, cardNumber, cardExpiry, amount,
                                                             replace, keepRemainder, excludedID);
    SetChanged();
    return rest;
}

bool TCustomerInvoice::GetCreditOrders(TmgrSuiteOrder& out) {
    if (!SuiteOrders)
        return false;
    for (TSuiteOrder* o : SuiteOrders->All())
        if (o->CalculatedTotalBalance() < 0) {
            TSuiteOrder* copy = out.Add();
            copy->Assign(o);
            copy->AssignSubjects(o);
        }
    return false;
}

qint32 TCustomerInvoice::GetSaleID() const {
    qint64 sum = 0;
    for (QChar c : InvoiceNumber)
        sum += c.unicode();
    return qint32(sum % 65535);
}

void TCustomerInvoice::ClearRest() {
    if (SuiteOrders)
        SuiteOrders->Clear();
}

void TCustomerInvoice::CreateSubjects() {
    if (!SuiteOrders) {
        SuiteOrders = std::make_unique<TmgrSuiteOrder>();
        SuiteOrders->LoadFromReferenceFlag = false;
    }
    SuiteOrders->DB->DirectorCode = DB->DirectorCode;
    SuiteOrders->Filter.CustomerInvoice = this;
    TBASEObject::CreateSubjects();
}

void TCustomerInvoice::DestroySubjects() {
    SuiteOrders.reset();
    TBASEObject::DestroySubjects();
}

void TCustomerInvoice::LoadSubjects() {
    if (!SuiteOrders)
        CreateSubjects();
    if (ID != 0) {
        SuiteOrders->Reload();
        for (TSuiteOrder* o : SuiteOrders->All())
            o->ActivateSubjects(true, false);
    }
    TBASEObject::LoadSubjects();
}

void TCustomerInvoice::SaveSubjects() {
    if (!SuiteOrders)
        return;
    for (TSuiteOrder* o : SuiteOrders->All()) {
        o->CustomerInvoiceID = ID;
        o->SetChanged();
    }
    SuiteOrders->Save();
}

void TCustomerInvoiceDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrCustomerInvoice*>(OwnerManager());
    if (!m)
        return;
    const auto& f = m->Filter;
    AddIntegerCondition(lines, QStringLiteral("EventID"), f.EventID);
    AddIntegerCondition(lines, QStringLiteral("CustomerID"), f.CustomerID);
    AddIntegerCondition(lines, QStringLiteral("SuiteID"), f.SuiteID);
    AddSubstringCondition(lines, QStringLiteral("InvoiceNumber"), f.InvoiceNumberText);
    if (f.DateFrom > 1)
        lines.Add(QStringLiteral("  ( DateCreated >= ? ) "), {SqlDate(std::floor(f.DateFrom))});
    if (f.DateTo > 1)
        lines.Add(QStringLiteral("  ( DateCreated < ? ) "), {SqlDate(std::floor(f.DateTo) + 1)});
    // The database joins the state conditions by OR.
    QStringList parts;
    TSqlValues values;
    const std::pair<TBooleanFilter, const char*> states[] = {{f.StateOpen, "O"}, {f.StateIssued, "I"}, {f.StateComplete, "C"}};
    for (const auto& [filter, code] : states)
        if (filter == bfFilterYes || filter == bfFilterNo) {
            parts << (filter == bfFilterYes ? QStringLiteral("( InvoiceState = ? )") : QStringLiteral("( InvoiceState <> ? )"));
            values.push_back(SqlText(QString::fromLatin1(code)));
        }
    if (!parts.isEmpty())
        lines.Add(QStringLiteral("( ") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(" )"), values);
}

void TfltCustomerInvoice::Clear() {
    CustomerID = SuiteID = EventID = 0;
    InvoiceNumberText.clear();
    DateFrom = DateTo = 0;
    StateOpen = StateIssued = StateComplete = bfUnfiltered;
    StatesAnyOf = false;
}

bool TfltCustomerInvoice::Match(const TCustomerInvoice& i) const {
    if (!MatchInteger(CustomerID, i.CustomerID) || !MatchInteger(EventID, i.EventID) || !MatchInteger(SuiteID, i.SuiteID))
        return false;
    if (!InvoiceNumberText.isEmpty() && !i.InvoiceNumber.contains(InvoiceNumberText, Qt::CaseInsensitive))
        return false;
    if (DateFrom >= 1 && i.DateCreated < std::floor(DateFrom))
        return false;
    if (DateTo >= 1 && i.DateCreated >= std::floor(DateTo) + 1)
        return false;
    const std::pair<TBooleanFilter, bool> states[] = {
        {StateOpen, i.InvoiceState == isOpen}, {StateIssued, i.InvoiceState == isIssued}, {StateComplete, i.InvoiceState == isComplete}};
    if (!StatesAnyOf) {
        for (const auto& [filter, in] : states)
            if (!MatchBoolean(filter, in))
                return false;
        return true;
    }
    bool anySet = false;
    for (const auto& [filter, in] : states)
        if (filter != bfUnfiltered) {
            anySet = true;
            if (MatchBoolean(filter, in))
                return true;
        }
    return !anySet;
}

TmgrCustomerInvoice::TmgrCustomerInvoice() : TKindManager(CustomerInvoiceRef) {}

double TmgrCustomerInvoice::PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                                    const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                                    bool keepRemainder, qint32 excludedID) {
    double rest = amount;
    for (TCustomerInvoice* i : rowsOf<TCustomerInvoice>(this)) {
        rest = i->PostDynamicTransactions(setDetails, type, cardType, cardName, cardNumber, cardExpiry, rest, replace, true, excludedID);
        SetChanged();
    }
    return keepRemainder ? rest : 0;
}

double TmgrCustomerInvoice::PostCredits() {
    double moved = 0;
    for (TCustomerInvoice* invoice : rowsOf<TCustomerInvoice>(this)) {
        invoice->ActivateSubjects(true, false);
        TmgrSuiteOrder credits;
        credits.LoadFromReferenceFlag = false;
        invoice->GetCreditOrders(credits);
        for (TSuiteOrder* c : credits.All()) {
            c->ActivateSubjects(true, false);
            const double credit = -c->CalculatedTotalBalance();
            const double rest = PostDynamicTransactions(true, ptCredit, {}, {}, {}, 0, credit, true, true, c->ID);
            const double placed = credit - rest;
            if (placed > 0)
                if (TSuiteOrder* own = invoice->SuiteOrders->ByID(c->ID)) {
                    own->PostDynamicTransaction(true, ptCredit, {}, {}, {}, 0, -placed, true, false, 0);
                    moved += placed;
                }
        }
    }
    return moved;
}

bool TmgrCustomerInvoice::HasCredits() {
    for (TCustomerInvoice* i : rowsOf<TCustomerInvoice>(this)) {
        i->ActivateSubjects(true, false);
        if (i->SuiteOrders->HasCredits())
            return true;
    }
    return false;
}

bool CustomerInvoiceNumberExists(qint32 id, const QString& number) {
    TCustomerInvoice probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("InvoiceNumber"), SqlText(number), id);
}

QString CustomerInvoiceLastInvoiceNumber() {
    TCustomerInvoice probe;
    const QVariant v = venue::QueryScalar(*probe.DB, QStringLiteral("select InvoiceNumber from tblCustomerInvoice where ID in ("
                                                                    "select max(ID) from tblCustomerInvoice where DateCreated in ("
                                                                    "select max(DateCreated) from tblCustomerInvoice ) )"));
    return v.isValid() ? v.toString() : QString();
}

void InstallCustomerInvoiceKind() {
    DeclareOwnTable(TCustomerInvoice::Kind().Table());
    MakeReference<TmgrCustomerInvoice>(CustomerInvoiceRef);
}

void RemoveCustomerInvoiceKind() {
    delete CustomerInvoiceRef;
    CustomerInvoiceRef = nullptr;
}

} // namespace objects::suites

#include "objects/suites/customerinstall.h"
#include "objects/suites/customersuite.h"
#include "objects/venue/venuekind.h"

namespace objects::suites {

void InstallCustomerAndOrderKinds() {
    InstallCustomerKinds();
    InstallCustomerSuiteKinds();
    InstallSuiteOrderKinds();
    InstallCustomerInvoiceKind();
}

void RemoveCustomerAndOrderKinds() {
    RemoveCustomerInvoiceKind();
    RemoveSuiteOrderKinds();
    RemoveCustomerKinds();
}

} // namespace objects::suites
