/*
 * Maps a sale, its lines and its payments to their tables, and works out totals, change and list
 * filters from them. Each of the three types declares its columns in Kind(), and its DB class adds
 * amount checks or conditions to the SQL. A sale owns two lists, made by CreateSubjects and filled
 * by LoadSubjects; Save writes the sale first and then the lists in one transaction, since the
 * rows carry the sale's ID. Linked records such as clerk, till or media are held by ID and loaded
 * through the Get methods, with a mark of the ID last loaded to save repeated queries.
 */
#include "objects/suites/sale.h"

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/bo/rowbatch.h"
#include "framework/db/appservices.h"
#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

namespace {
// A line's amounts keep 8 decimals.
constexpr int kLinePlaces = 8;

// Without an application datasource the plain number is given, with up to 15 significant digits
// and no trailing zeros: 12.50 becomes 12.5.
QString systemMoney(double amount) {
    if (TdsdZavarUviager* d = ApplicationDatasource())
        return d->SystemCurrencyFormatAmount(amount);
    return QString::number(amount, 'g', 15);
}

const TSqlDialect& dialectOf(TBASEObjectDB& db) {
    TDatabaseDirector* d = db.DatabaseDirector();
    // An object with no director still gets a dialect, so its filter and order text can be built.
    return d ? d->Dialect() : DialectOf(TBackend::SQLite);
}

template <class T>
T* owner(TBASEObjectDB* db) {
    // The cast is unchecked: T must be the type that owns this DB object, as TSaleItem owns
    // TSaleItemDB.
    return static_cast<T*>(db->OwnerObject());
}

// A line's or payment's adjusted mark: written as it stands, read as "Y"
// or else "N", cleared to "N".
template <class T>
TKindColumn<T> saleAdjustedColumn() {
    return Custom<T>(
        "Adjusted", TColumnKind::Text, 1, [](const T& o) { return SqlText(o.Adjusted); },
        [](T& o, const TFieldValue& f) {
            const QString adjusted = f.AsString();
            o.Adjusted = adjusted == QLatin1String("Y") ? adjusted : QStringLiteral("N");
        },
        [](T& to, const T& from) { to.Adjusted = from.Adjusted; }, [](T& o) { o.Adjusted = QStringLiteral("N"); });
}

// A held record loaded by its ID on first use and again only when its ID
// changes (loaded: the ID last loaded); a row that is gone keeps its ID.
// Row kinds load through LoadByID, business kinds through Load.
template <class R>
R& loadedOnce(R& r, qint32& loaded) {
    // With ID 7 and mark 0 the row is loaded and the mark becomes 7; the next call finds 7 in both
    // and runs no query. An ID of 0 names no row. Setting the mark to 0 forces a fresh read.
    if (r.ID != 0 && r.ID != loaded) {
        const qint32 id = r.ID;
        if constexpr (requires { r.LoadByID(id); }) {
            if (!r.LoadByID(id))
                r.ID = id;
        } else {
            r.Load();
            if (r.ID == 0)
                r.ID = id;
        }
        // Set even when the row was not found, so a missing row costs one query and not one at
        // each call.
        loaded = id;
    }
    return r;
}

} // namespace

// Tells by a media's logical number whether its payments stay out of the totals. Both ends of a
// range belong to it: 65496 and 65503 are excluded, 65504 is counted.
bool IsMediaExcludedFromTotal(qint32 n) {
    return (n >= 65496 && n <= 65503) || n == 99 || n == 100 || (n >= 50000 && n <= 50257) || (n >= 65024 && n <= 65279);
}

// ---- TSaleItem ------------------------------------------------------------------

// The line's stock is held by its ID (read without a clear, loaded on first
// use and before a write) and written with its PLU; the price and quantity
// are per base unit, the total their product, all written with eight
// decimals, the total never read back. The quantity (its stock, price and
// amount) is assigned and cleared as a whole.
const TKindDecl<TSaleItem>& TSaleItem::Kind() {
    using I = TSaleItem;
    using K = TColumnKind;
    // The StockPLU column reads the held stock as it stands and cannot load it, because its lambda
    // gets a const line. TSaleItemDB::SetObjectStrings therefore loads the stock beforehand.
    static const TKindDecl<I> k{
        kSaleItemTable,
        {Owner<&I::Sale>("SaleID"), detail::lineStockColumn<I>(), Reference<&I::Clerk>("ClerkID", crPlain),
         Column<&I::PriceLevelID>("PriceLevelID"),
         FieldFigure<&I::Quantity, &TStockQuantity::AltPrice, kLinePlaces>("UnitPrice"),
         FieldFigure<&I::Quantity, &TStockQuantity::Amount, kLinePlaces>("UnitQuantity"),
         Worked<&I::CalculatedAltTotalPrice, kLinePlaces>("TotalPrice"),
         Column<&I::StringData>("StringData", 255), Rounded<&I::TaxInclusive, kLinePlaces>("TaxInclusive"),
         Rounded<&I::TaxExclusive, kLinePlaces>("TaxExclusive"), saleAdjustedColumn<I>(),
         detail::writtenOnly<I>("StockPLU", K::Integer, [](const I& i) { return SqlInt(i.Quantity.Stock->PLU); })},
        {{}, {}, {}, {{QStringLiteral("SaleID")}, {QStringLiteral("StockID")}}}};
    return k;
}

TSaleItem::TSaleItem() : TKindObject(nullptr) {}

TSaleItem::~TSaleItem() = default;

TStock& TSaleItem::GetStock() { return loadedOnce(*Quantity.Stock, stockLoaded_); }

rows::TClerk& TSaleItem::GetClerk() { return loadedOnce(Clerk, clerkLoaded_); }

double TSaleItem::CalculatedAmount() {
    // Called for its effect: the conversion from base to selling units needs the stock's unit,
    // which a record holding only an ID lacks.
    GetStock();
    return Quantity.GetAmountAsSellingUnit();
}

// Gives the stock's own price at the line's price level, whereas Quantity.AltPrice is the price
// kept on the line.
double TSaleItem::CalculatedPLUnitPrice() { return GetStock().PriceByPriceLevelID(PriceLevelID); }

QString TSaleItem::CalculatedAmountAsString() { return QString::number(CalculatedAmount(), 'g', 15); }

QString TSaleItem::CalculatedTotalPriceAsString() const { return systemMoney(CalculatedAltTotalPrice()); }

QString TSaleItem::CalculatedUnitPriceAsString() const { return systemMoney(CalculatedAltUnitPrice()); }

// Marks the stored row by a direct update, without saving the line. It answers false for a line
// that has no ID, is not loaded or has unsaved changes.
bool TSaleItem::SetAdjusted() {
    if (ID == 0 || !DB->IsLoaded() || ObjectState == osChanged)
        return false;
    TSQLStrings lines;
    lines.Add(QStringLiteral("update tblSaleItem set Adjusted = ?"), {SqlBool(true)});
    lines.Add(QStringLiteral("where ID = ?"), {SqlInt(ID)});
    auto q = DB->ExecuteSQL(lines);
    return q && q->IsSuccessful();
}

// The load marks travel with the records they describe; without them the copy would query again
// for a stock and clerk it already has.
void TSaleItem::AssignRest(const TSaleItem& s) {
    Quantity.Assign(s.Quantity);
    stockLoaded_ = s.stockLoaded_;
    clerkLoaded_ = s.clerkLoaded_;
}

void TSaleItem::ClearRest() {
    Quantity.Stock->Clear();
    Quantity.Clear();
    Quantity.AltPrice = 0;
    // The marks go back to 0 with the records. Otherwise a line reused with the same stock ID
    // would pass for loaded while its stock is empty.
    stockLoaded_ = clerkLoaded_ = 0;
}

QString TSaleItem::DisplayString() const { return Quantity.Stock->Description; }

void TSaleItemDB::SetObjectStrings(TSQLStrings& lines) {
    TSaleItem* i = owner<TSaleItem>(this);
    // Must come before the base call, which gathers the column values, the stock's PLU among them;
    // an unloaded stock would give the PLU of an empty record.
    i->GetStock();
    TKindDB::SetObjectStrings(lines);
    // The total is checked as well as its factors, since two finite numbers can have a product out
    // of range: 1e200 times 1e200 overflows a double.
    for (double v : {i->Quantity.AltPrice, i->Quantity.Amount, i->CalculatedAltTotalPrice(), i->TaxInclusive, i->TaxExclusive})
        CheckAmount(lines, v, QStringLiteral("A sale line's amount"));
}

void TSaleItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Keeps a line list to the lines of its sale. With another kind of manager, or one without a
    // sale, no condition is added.
    if (auto* m = dynamic_cast<TmgrSaleItem*>(OwnerManager()); m && m->Sale)
        lines.Add(QStringLiteral("  ( SaleID = ? )"), {SqlInt(m->Sale->ID)});
}

// Finds the first line of a stock by comparing IDs alone, so no stock is loaded. The line still
// belongs to the list, and the lock ends on return, so the pointer is good only while the line
// stays there.
TSaleItem* TmgrSaleItem::ObjectByStock(const TBASEObject* stock) const {
    if (!stock)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSaleItem*>(o.get())->Quantity.Stock->ID == stock->ID)
            return static_cast<TSaleItem*>(o.get());
    return nullptr;
}

double TmgrSaleItem::CalculatedTotalPrice() const {
    double sum = 0;
    auto g = LockList();
    // Lines marked removed can still be in the list and are left out: lines of 10 and 4 with the 4
    // removed give 10.
    for (const auto& o : GetList())
        if (!o->IsRemoved())
            sum += static_cast<TSaleItem*>(o.get())->CalculatedAltTotalPrice();
    return sum;
}

// ---- TSaleTransaction -------------------------------------------------------------

// The media is held by its ID (read without a clear, loaded on first use
// and before a write) and written with its number, never read back; the
// amount is written with two decimals.
const TKindDecl<TSaleTransaction>& TSaleTransaction::Kind() {
    using T = TSaleTransaction;
    static const TKindDecl<T> k{
        kSaleTransactionTable,
        {Owner<&T::Sale>("SaleID"), Reference<&T::Media>("MediaID", crPlain), Rounded<&T::Amount, 2>("Amount"),
         saleAdjustedColumn<T>(),
         detail::writtenOnly<T>("MediaLogicalID", TColumnKind::Integer, [](const T& t) { return SqlInt(t.Media.LogicalID); })},
        {{}, {}, {}, {{QStringLiteral("SaleID"), QStringLiteral("MediaID")}, {QStringLiteral("MediaID")}}}};
    return k;
}

TSaleTransaction::TSaleTransaction() : TKindObject(nullptr) {}

venue::TMedia& TSaleTransaction::GetMedia() { return loadedOnce(Media, mediaLoaded_); }

bool TSaleTransaction::IsDisplayedOnReceipt() { return GetMedia().CashType != venue::mcChange; }

// Change is left out as well as the excluded media, so the total is what was handed over.
// GenerateChangeTransaction relies on this when it compares the payments with the items.
bool TSaleTransaction::IsIncludedInTotalAmount() {
    venue::TMedia& m = GetMedia();
    return !IsMediaExcludedFromTotal(m.LogicalID) && m.CashType != venue::mcChange;
}

// Narrower than the total: the media must also have the cash type mcNone. A payment of another
// type can count in CalculatedTotalAmount and still not lower CalculatedTotalPrice.
bool TSaleTransaction::IsIncludedInBAlance() {
    return IsIncludedInTotalAmount() && IsDisplayedOnReceipt() && GetMedia().CashType == venue::mcNone;
}

// Works on the payment's row as TSaleItem::SetAdjusted does on the line's, with the same three
// refusals.
bool TSaleTransaction::SetAdjusted() {
    if (ID == 0 || !DB->IsLoaded() || ObjectState == osChanged)
        return false;
    TSQLStrings lines;
    lines.Add(QStringLiteral("update tblSaleTransaction set Adjusted = ?"), {SqlBool(true)});
    lines.Add(QStringLiteral("where ID = ?"), {SqlInt(ID)});
    auto q = DB->ExecuteSQL(lines);
    return q && q->IsSuccessful();
}

void TSaleTransactionDB::SetObjectStrings(TSQLStrings& lines) {
    TSaleTransaction* t = owner<TSaleTransaction>(this);
    // MediaLogicalID is written from the held media, so the media must be loaded before the base
    // call gathers the values.
    t->GetMedia();
    TKindDB::SetObjectStrings(lines);
    CheckAmount(lines, t->Amount, QStringLiteral("A sale payment's amount"));
}

void TSaleTransactionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Without a sale to go by, the payment list is not narrowed.
    if (auto* m = dynamic_cast<TmgrSaleTransaction*>(OwnerManager()); m && m->Sale)
        lines.Add(QStringLiteral("  ( SaleID = ? )"), {SqlInt(m->Sale->ID)});
}

double TmgrSaleTransaction::CalculatedTotalAmount() const {
    double sum = 0;
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* t = static_cast<TSaleTransaction*>(o.get());
        // The test may load the payment's media, so the first sum over a list can cost a query for
        // each payment; later sums use the records already held.
        if (t->IsIncludedInTotalAmount())
            sum += t->Amount;
    }
    return sum;
}

// Answers the first match in list order, or null. UpdateChangeTransaction finds the change payment
// with it.
TSaleTransaction* TmgrSaleTransaction::ItemByMediaCashType(venue::TMediaCashType type) const {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* t = static_cast<TSaleTransaction*>(o.get());
        if (t->GetMedia().CashType == type)
            return t;
    }
    return nullptr;
}

TSaleTransaction* TmgrSaleTransaction::ItemByLogicalID(qint32 logicalID) const {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* t = static_cast<TSaleTransaction*>(o.get());
        // Compares the number in the loaded media record, not the MediaLogicalID stored with the
        // payment, which is not read back.
        if (t->GetMedia().LogicalID == logicalID)
            return t;
    }
    return nullptr;
}

// ---- TSale --------------------------------------------------------------------------

// The event, location, till, clerk and member are held by their IDs,
// cleared as a row is read and loaded on first use. Notes are kept as one
// text, each ended by the line mark; empty notes are not read back. The
// account column is read as it stands and resolved to a tag on first use
// (GetAccount), and written as AccountColumn gives it. A delete marks the
// row's code.
const TKindDecl<TSale>& TSale::Kind() {
    using S = TSale;
    using K = TColumnKind;
    using C = TColumnDecl;
    // The three account fields form one state: the number as stored, whether it has been resolved,
    // and the tag it resolved to. The AccountID lambdas below read, copy and clear them together.
    static const TKindDecl<S> k{
        kSaleTable,
        {Column<&S::LogicalID>("LogicalID"), Column<&S::SaleNumber>("SaleNumber", 20),
         Column<&S::SaleDate>("SaleDate", 0, crPlain, K::DateTime), Reference<&S::Event>("EventID"),
         Reference<&S::Location>("LocationID"), Reference<&S::Till>("TillID"), Reference<&S::Clerk>("ClerkID"),
         Reference<&S::Member>("MemberID"), Column<&S::TableNumber>("TableNumber"),
         Custom<S>(
             "Notes", K::Text, 0, [](const S& s) { return SqlText(MarkedLines(s.Notes)); },
             [](S& s, const TFieldValue& f) { s.Notes = f.AsString().split(framework::kLineMark, Qt::SkipEmptyParts); },
             [](S& to, const S& from) { to.Notes = from.Notes; }, [](S& s) { s.Notes.clear(); }),
         Custom<S>(
             "AccountID", K::Integer, 0, [](const S& s) { return SqlInt(s.AccountColumn()); },
             [](S& s, const TFieldValue& f) {
                 // Only the number is kept here, so reading a list of sales runs no tag query for
                 // each row.
                 s.accountColumn_ = f.AsInteger();
                 s.accountResolved_ = false;
             },
             [](S& to, const S& from) {
                 to.Account.Assign(&from.Account);
                 to.accountColumn_ = from.accountColumn_;
                 to.accountResolved_ = from.accountResolved_;
             },
             [](S& s) {
                 // A cleared sale counts as resolved, so that AccountColumn writes what a caller
                 // then puts in Account and not an old number.
                 s.Account.Clear();
                 s.accountColumn_ = 0;
                 s.accountResolved_ = true;
             })},
        // Code marks a deleted sale; the reports read CreditCard, which the
        // sale objects never write.
        {{},
         {C{QStringLiteral("Code"), K::Text, 20}, C{QStringLiteral("CreditCard"), K::Text, 20}},
         {},
         {{QStringLiteral("SaleDate")}, {QStringLiteral("TillID")}}},
        {.deletedByCode = true}};
    return k;
}

TSale::TSale() : TKindObject(nullptr) {}

// The lists point back to this sale, so they are let go while the sale is still whole.
TSale::~TSale() { DestroySubjects(); }

rows::TEvent& TSale::GetEvent() { return loadedOnce(Event, eventLoaded_); }

venue::TLocation& TSale::GetLocation() { return loadedOnce(Location, locationLoaded_); }

venue::TTill& TSale::GetTill() { return loadedOnce(Till, tillLoaded_); }

rows::TClerk& TSale::GetClerk() { return loadedOnce(Clerk, clerkLoaded_); }

// Unlike loadedOnce, the mark takes the ID that Load leaves behind, and no earlier ID is put back.
TMemberHolder& TSale::GetMember() {
    if (Member.ID != 0 && Member.ID != memberLoaded_) {
        Member.Load();
        memberLoaded_ = Member.ID;
    }
    return Member;
}

// The stored number can be a tag's ID or its logical number, and the ID is tried first. With 12 in
// the column, the tag with ID 12 is used if there is one; otherwise the account holds only the
// logical number 12. The lookup runs once, until a row is read again.
TTagHolder& TSale::GetAccount() {
    if (!accountResolved_) {
        accountResolved_ = true;
        Account.Clear();
        Account.ID = accountColumn_;
        Account.Load();
        if (!Account.Found) {
            // A number that names no tag row: the tag's logical number.
            Account.Clear();
            Account.LogicalID = accountColumn_;
        }
    }
    return Account;
}

// Before GetAccount has run, the number goes back as it was read, so saving a sale whose account
// was not used neither changes the column nor costs a query. After that the ID is preferred, and
// an unknown number 12 is written as 12 again.
qint32 TSale::AccountColumn() const {
    if (!accountResolved_)
        return accountColumn_;
    return Account.ID != 0 ? Account.ID : Account.LogicalID;
}

void TSale::ensureSubjects() {
    // Loads a stored sale's lists once; lists already made stay as they are.
    if (SubjectState == sbNone || SubjectState == sbUncreated)
        ActivateSubjects(true, false);
    else if (!Items || !Transactions)
        CreateSubjects();
}

// Sums the lines in memory, so changes not yet saved are counted.
double TSale::CalculatedItemsTotalPrice() {
    ensureSubjects();
    return Items ? Items->CalculatedTotalPrice() : 0;
}

QString TSale::CalculatedItemsTotalPriceAsString() { return systemMoney(CalculatedItemsTotalPrice()); }

// Sums the stored rows, so lines not yet saved are left out. A sale without rows gives a null sum,
// read here as 0.
double TSale::CalculatedItemsTotalPriceQuery() {
    const QVariant v = venue::QueryScalar(*DB, QStringLiteral("select SUM(TotalPrice) as Value from tblSaleItem where SaleID = ?"),
                                          {SqlInt(ID)});
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

double TSale::CalculatedTransactionsTotalAmount() {
    ensureSubjects();
    return Transactions ? Transactions->CalculatedTotalAmount() : 0;
}

QString TSale::CalculatedTransactionsTotalAmountAsString() { return systemMoney(CalculatedTransactionsTotalAmount()); }

double TSale::CalculatedTotalPrice() {
    // Comes first because it also makes the payments list, which may not exist before this call.
    double total = CalculatedItemsTotalPrice();
    if (!Transactions)
        return total;
    auto g = Transactions->LockList();
    for (const auto& o : Transactions->GetList()) {
        auto* t = static_cast<TSaleTransaction*>(o.get());
        // Only payments that count in the balance are taken off. Items of 50.00 with an mcNone
        // payment of 20.00 and a payment of 10.00 of another cash type leave 30.00.
        if (t->IsIncludedInBAlance())
            total -= t->Amount;
    }
    return total;
}

// Here coalesce already turns "no rows" into 0, so only an invalid answer is left to test.
double TSale::SumItems() {
    const QVariant v = venue::QueryScalar(
        *DB, QStringLiteral("select coalesce(SUM(TotalPrice),0) as CNT from tblSaleItem where SaleID = ?"), {SqlInt(ID)});
    return v.isValid() ? v.toDouble() : 0;
}

// Sums this sale's stored payments of one media, chosen by the media's ID and not by its logical
// number.
double TSale::SumTransactions(qint32 mediaID) {
    const QVariant v = venue::QueryScalar(
        *DB, QStringLiteral("select coalesce(SUM(Amount),0) as CNT from tblSaleTransaction where MediaID = ? and SaleID = ?"),
        {SqlInt(mediaID), SqlInt(ID)});
    return v.isValid() ? v.toDouble() : 0;
}

void TSale::GenerateChangeTransaction() {
    ensureSubjects();
    // Payments of 50.00 against items of 42.50 give a change payment of 7.50.
    const double difference = CalculatedTransactionsTotalAmount() - CalculatedItemsTotalPrice();
    // Written as a negation so that a NaN ends here too, as do exact payment and underpayment.
    if (!(difference > 0))
        return;
    TSaleTransaction* t = Transactions->Add();
    t->Sale = this;
    if (venue::TMedia* change = venue::MediaChange())
        t->Media.Assign(change);
    t->Amount = difference;
    Transactions->SetChanged();
}

void TSale::UpdateChangeTransaction() {
    ensureSubjects();
    // An existing change payment is corrected in place, so repeated calls do not add a second one.
    // If payments rise from 50.00 to 60.00 for items of 42.50, its amount goes from 7.50 to 17.50.
    TSaleTransaction* t = Transactions->ItemByMediaCashType(venue::mcChange);
    if (!t) {
        GenerateChangeTransaction();
        return;
    }
    // The old change amount plays no part, since the payments total leaves out media of type
    // mcChange.
    t->Amount = CalculatedTransactionsTotalAmount() - CalculatedItemsTotalPrice();
    t->SetChanged();
    Transactions->SetChanged();
}

// Gives a sale without a clerk the one whose logical number is 0. A clerk already set, even by ID
// alone, stays.
void TSale::GenerateValidClerk() {
    if (Clerk.ID != 0)
        return;
    Clerk.Clear();
    Clerk.LoadByLogicalID(0);
    // Saves GetClerk from loading the same row again.
    clerkLoaded_ = Clerk.ID;
}

bool TSale::GenerateLocationFromTill() {
    // The location is looked up from the till, so the till's row must be there first.
    GetTill();
    const bool ok = Location.LoadFromTill(&Till);
    // The record was filled without GetLocation, so its mark is set by hand.
    locationLoaded_ = Location.ID;
    return ok;
}

// Builds the part of the query that finds events running at a location and time. The location is
// put in as SQL text, so it may be a mark or an expression; the three marks after it are filled by
// EventAtTimeValues.
QString TSale::EventAtTimeRows(const QString& location) {
    // An end below 1 (before 31 Dec 1899) is still open.
    return QStringLiteral("from tblEvent E join tblEventLocation EL on EL.EventID = E.ID join tblEventHistory EH "
                          "on EH.EventID = E.ID where EL.LocationID = %1 and EH.StartTime <= ? and (EH.EndTime is null or "
                          "EH.EndTime < ? or EH.EndTime > ?)")
        .arg(location);
}

// The order must match the marks in EventAtTimeRows: start, limit for an open end, end. The start
// is inclusive and the end is not, so a sale at 14:00 belongs to an event that starts then but not
// to one that ended then.
TSqlValues TSale::EventAtTimeValues(double saleDate) { return {SqlDate(saleDate), SqlDate(1.0), SqlDate(saleDate)}; }

bool TSale::GenerateEventFromTime() {
    // The location's mark stands before the time marks in the SQL, so its value goes in first.
    // Location.ID must be set by now, for example by GenerateLocationFromTill.
    TSqlValues values{SqlInt(Location.ID)};
    for (const TSqlValue& v : EventAtTimeValues(SaleDate))
        values.push_back(v);
    // When several events overlap, the order puts the lowest ID first.
    const QVariant id = venue::QueryScalar(
        *DB, QStringLiteral("select E.ID ") + EventAtTimeRows(QStringLiteral("?")) + QStringLiteral(" order by E.ID"), values);
    if (!id.isValid() || id.isNull() || id.toInt() <= 0)
        return false;
    // Loaded into a separate record, so that a failure leaves the sale's event as it was.
    rows::TEvent found;
    if (!found.LoadByID(id.toInt()))
        return false;
    Event.Assign(&found);
    eventLoaded_ = Event.ID;
    return true;
}

// Changes the link without a query. With the mark at 0, GetEvent loads the row even when the same
// ID was loaded before.
void TSale::SetEventID(qint32 id) {
    Event.Clear();
    Event.ID = id;
    eventLoaded_ = 0;
}

// Describes the sale as one line of text. The linked records are loaded if needed, but the lines
// and payments appear only when their lists already exist, because ensureSubjects is not called.
QString TSale::InformationString() {
    QString s = QStringLiteral("Sale:") + SaleNumber + QStringLiteral(" Time:") +
                platform::fromDateTimeValue(SaleDate).date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" Table:") +
                QString::number(TableNumber) + QStringLiteral(" Till:") + GetTill().Description + QStringLiteral(" Locn:") +
                GetLocation().Description + QStringLiteral(" Event:") + GetEvent().Description() + QStringLiteral(" Clerk:") +
                GetClerk().FullName() + QStringLiteral(" Member:") + GetMember().NameLast();
    if (Items) {
        int n = 0;
        auto g = Items->LockList();
        for (const auto& o : Items->GetList()) {
            auto* i = static_cast<TSaleItem*>(o.get());
            s += QStringLiteral(" Item ") + QString::number(++n) + QStringLiteral("=[") + i->GetStock().Code +
                 QStringLiteral("  PL:") + QString::number(i->PriceLevelID) + QLatin1Char(' ') + i->Quantity.AmountAsString() +
                 QStringLiteral(" @ ") + QString::number(i->Quantity.AltPrice, 'g', 15) + QLatin1Char(']');
        }
    }
    if (Transactions) {
        int n = 0;
        auto g = Transactions->LockList();
        for (const auto& o : Transactions->GetList()) {
            auto* t = static_cast<TSaleTransaction*>(o.get());
            s += QStringLiteral(" Txn ") + QString::number(++n) + QStringLiteral("=[") + t->GetMedia().Description +
                 QLatin1Char(' ') + t->AmountAsString() + QLatin1Char(']');
        }
    }
    return s;
}

// DetailedReceipt is no column in Kind, so it is copied by hand. The marks are copied so that the
// new sale need not load the linked records again.
void TSale::AssignRest(const TSale& s) {
    DetailedReceipt = s.DetailedReceipt;
    eventLoaded_ = s.eventLoaded_;
    locationLoaded_ = s.locationLoaded_;
    tillLoaded_ = s.tillLoaded_;
    clerkLoaded_ = s.clerkLoaded_;
    memberLoaded_ = s.memberLoaded_;
}

void TSale::ClearRest() {
    DetailedReceipt = false;
    SaleTableLocked = false;
    eventLoaded_ = locationLoaded_ = tillLoaded_ = clerkLoaded_ = memberLoaded_ = 0;
    // The lists are emptied but kept, so they stay tied to this sale and need not be made again.
    if (Items)
        Items->Clear();
    if (Transactions)
        Transactions->Clear();
}

// Makes only a list that is missing, so calling it again does not disturb the rows held. Each list
// gets the sale that its filter reads and the sale's director code, so that it works through the
// same director.
void TSale::CreateSubjects() {
    if (!Items) {
        Items = std::make_unique<TmgrSaleItem>();
        Items->Sale = this;
        Items->DB->DirectorCode = DB->DirectorCode;
    }
    if (!Transactions) {
        Transactions = std::make_unique<TmgrSaleTransaction>();
        Transactions->Sale = this;
        Transactions->DB->DirectorCode = DB->DirectorCode;
    }
    TBASEObject::CreateSubjects();
}

void TSale::DestroySubjects() {
    Items.reset();
    Transactions.reset();
    TBASEObject::DestroySubjects();
}

void TSale::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TSale*>(source);
    if (!s)
        return;
    // The lists are made if missing and then emptied, so the copy replaces what was there. A list
    // that the source lacks ends up empty here.
    CreateSubjects();
    Items->Clear();
    Transactions->Clear();
    if (s->Items) {
        auto g = s->Items->LockList();
        for (const auto& o : s->Items->GetList()) {
            TSaleItem* i = Items->Add();
            i->Assign(o.get());
            // Set after Assign, so the line belongs to this sale whatever Assign copied from the
            // source line.
            i->Sale = this;
        }
    }
    if (s->Transactions) {
        auto g = s->Transactions->LockList();
        for (const auto& o : s->Transactions->GetList()) {
            TSaleTransaction* t = Transactions->Add();
            t->Assign(o.get());
            t->Sale = this;
        }
    }
    TBASEObject::AssignSubjects(source);
}

void TSale::LoadSubjects() {
    // A sale without an ID has no stored rows, so its lists are made but nothing is read.
    if (ID == 0) {
        CreateSubjects();
        TBASEObject::LoadSubjects();
        return;
    }
    CreateSubjects();
    // CreateSubjects gives the code only to lists it makes. Lists made earlier must follow the
    // sale's present code before they reload.
    Items->DB->DirectorCode = DB->DirectorCode;
    Transactions->DB->DirectorCode = DB->DirectorCode;
    Items->Reload();
    Transactions->Reload();
    TBASEObject::LoadSubjects();
}

// Needs the sale's own ID to be settled, so Save calls it after writing the sale's row. Rows are
// pointed at this sale first, as their SaleID is written from it; AddPayment, for one, does not
// set it.
void TSale::SaveSubjects() {
    if (!Items || !Transactions)
        return;
    {
        auto g = Items->LockList();
        for (const auto& o : Items->GetList())
            static_cast<TSaleItem*>(o.get())->Sale = this;
    }
    {
        auto g = Transactions->LockList();
        for (const auto& o : Transactions->GetList())
            static_cast<TSaleTransaction*>(o.get())->Sale = this;
    }
    Items->Sale = this;
    Transactions->Sale = this;
    // Several new lines (or payments) to an insert: a sale's ten lines cost
    // two statements instead of ten.
    SaveRowsTogether<TSaleItem, TSaleItemDB>(*Items);
    SaveRowsTogether<TSaleTransaction, TSaleTransactionDB>(*Transactions);
}

void TSale::SetSubjectsNew() {
    if (Items)
        Items->SetAllNew();
    if (Transactions)
        Transactions->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TSale::SetSubjectsRemoved() {
    if (Items)
        Items->SetAllRemoved();
    if (Transactions)
        Transactions->SetAllRemoved();
}

// Stores the sale, its lines and its payments together or not at all. After a failure the objects
// are put back so that Save can be called again.
void TSale::Save() {
    if (!DB)
        return;
    // The rows that a failed save must leave new again.
    const bool wasNew = ID == 0;
    // Gathered before the transaction, because saving gives new rows their IDs and they could not
    // be told from stored rows afterwards.
    std::vector<TBASEObject*> newRows;
    auto collect = [&](TBASEObjectManager* m) {
        if (!m)
            return;
        auto g = m->LockList();
        for (const auto& o : m->GetList())
            if (o->ID == 0)
                newRows.push_back(o.get());
    };
    if (subjectsExist()) {
        collect(Items.get());
        collect(Transactions.get());
    }
    const bool ok = venue::InOneTransaction(*DB, [&] {
        // A stored sale already has its ID and needs no lock. With SaleTableLocked set, no lock is
        // taken here.
        if (wasNew && !DB->IsDeleted() && !SaleTableLocked) {
            // The highest ID plus one is taken and used under this lock, so
            // two posting threads never take the same number.
            if (auto* d = venue::QtDirectorOf(*DB)) {
                const QString lock = d->Dialect().LockTable(kSaleTable);
                // An empty text means the dialect has no lock statement, and the save goes on
                // without one. A lock that fails ends the transaction.
                if (!lock.isEmpty()) {
                    auto q = d->Run(lock);
                    if (!q || !q->IsSuccessful())
                        return false;
                }
            }
        }
        // Read before DB->Save, so that the choice below goes by the state the sale had when the
        // save began.
        const bool deleting = DB->IsDeleted();
        DB->Save();
        if (DB->IsSaveErr() || DB->IsLoadErr())
            return false;
        // A deleted sale is only marked: its lines and payments stay stored.
        if (subjectsExist() && !deleting)
            SaveSubjects();
        // A failed row does not show in the sale's own state, so both lists are looked through;
        // one failure undoes the sale as well.
        return !(subjectsExist() && (detail::failedRows(Items.get()) || detail::failedRows(Transactions.get())));
    });
    if (ok)
        return;
    // An ID given during the failed save names no stored row. If it stayed, the next Save would
    // take the sale for a stored one and skip the table lock.
    if (wasNew)
        ID = 0;
    DB->State = psSaveErr;
    // The same holds for the rows that were new, which go back to ID 0. Rows marked deleted keep
    // that mark.
    for (TBASEObject* o : newRows) {
        o->ID = 0;
        if (o->DB && !o->DB->IsDeleted())
            o->DB->SetNew();
    }
    if (Items)
        Items->SetChanged();
    if (Transactions)
        Transactions->SetChanged();
}

// ---- TSaleDB ------------------------------------------------------------------------

void TSaleDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    // A row just read brings IDs only, so the marks from the previous row must not make its linked
    // records pass for loaded.
    if (TSale* s = owner<TSale>(this))
        s->eventLoaded_ = s->locationLoaded_ = s->tillLoaded_ = s->clerkLoaded_ = s->memberLoaded_ = 0;
}

void TSaleDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("ORDER BY ID"));
    // The limit follows the order, so a TopCount of 10 gives the ten lowest IDs among the matching
    // sales. With 0 there is no limit.
    if (auto* m = dynamic_cast<TmgrSale*>(OwnerManager()); m && m->Filter.TopCount > 0)
        lines.Add(dialectOf(*this).Limit(m->Filter.TopCount));
}

namespace {
// Sale numbers: entries of digits in single quotes.
QStringList saleNumbers(const QString& list) {
    // Entries in any other form are dropped without an error: from '101', 102, 'A7' only 101 is
    // kept, as the second has no quotes and the third has a letter.
    QStringList out;
    for (QString e : list.split(QLatin1Char(','))) {
        e = e.trimmed();
        // The size test matters for a lone quote, which would both start and end with a quote.
        if (e.size() < 3 || !e.startsWith(QLatin1Char('\'')) || !e.endsWith(QLatin1Char('\'')))
            continue;
        const QString digits = e.mid(1, e.size() - 2);
        bool all = !digits.isEmpty();
        // Compared with 0 to 9 directly, because QChar::isDigit also accepts digits of other
        // scripts.
        for (QChar c : digits)
            all = all && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (all)
            out << digits;
    }
    return out;
}

// Makes the text match literally anywhere in a column: 50% becomes %50!%%. The statement must
// carry ESCAPE '!', and for that reason a ! in the text is escaped too.
QString escapedLike(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
} // namespace

// Gives the fields the values that GetWhereFilterSQL reads as "not filtered". The objects pointed
// to are let go, not deleted.
void TfltSale::Clear() {
    Event = Till = Clerk = Location = Stock = Media = Account = Department = nullptr;
    LogicalIDList.clear();
    ItemsPresence = 0;
    QuantityFrom = TotalPriceFrom = DateFrom = DateTo = QuantityTo = TotalPriceTo = 0;
    UnitPriceFrom = UnitPriceTo = AmountFrom = AmountTo = 0;
    SaleNumberList.clear();
    TopCount = 0;
    StringDataText.clear();
    IDList.clear();
}

void TSaleDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSale*>(OwnerManager());
    if (!m)
        return;
    // A null object, an empty text or a zero number adds no condition, so a bound of 0 is the same
    // as none. Values are passed beside the text through ? marks.
    const TfltSale& f = m->Filter;
    const TSqlDialect& dialect = dialectOf(*this);
    auto number = [&](double v) {
        // NaN and infinity differ from 0 and so pass the tests below; they are caught here.
        if (!std::isfinite(v))
            lines.Refuse(QStringLiteral("A sale filter value is not a number"));
        return SqlFloat(v);
    };
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    const std::pair<const TBASEObject*, const char*> equals[] = {
        {f.Event, "EventID"}, {f.Till, "TillID"}, {f.Clerk, "ClerkID"}, {f.Location, "LocationID"}};
    for (const auto& [object, column] : equals)
        if (object)
            lines.Add(QStringLiteral("  ( ") + QLatin1String(column) + QStringLiteral(" = ? )"), {SqlInt(object->ID)});
    // Values other than 1 and 2, such as the 0 that Clear sets, leave sales with and without lines
    // in the list.
    if (f.ItemsPresence == 1)
        lines.Add(QStringLiteral("  ( ID IN (select SaleID from tblSaleItem ))"));
    else if (f.ItemsPresence == 2)
        lines.Add(QStringLiteral("  ( ID NOT IN (select SaleID from tblSaleItem ))"));
    // Quantities in selling units: the stored base units over the selling
    // unit's base quantity (1 when it is not set), in real arithmetic.
    const QString sellingQuantity = QStringLiteral(
        "  ( ID IN (select SaleID from tblSaleItem SI left join tblStock S on (S.ID = SI.StockID) where "
        "SI.UnitQuantity * 1.0 / coalesce(nullif(CASE S.SellingUnitType WHEN 'T' THEN S.TransferUnitBaseQty "
        "WHEN 'S' THEN S.StockUnitBaseQty ELSE 1 END, 0), 1) %1 ?))");
    // 24 stored base units of a stock sold by 'S' with a StockUnitBaseQty of 12 count as 2, so a
    // QuantityTo of 2 accepts the line. A line whose stock row is gone is compared in base units.
    if (f.QuantityTo != 0)
        lines.Add(sellingQuantity.arg(QStringLiteral("<=")), {number(f.QuantityTo)});
    if (f.QuantityFrom != 0)
        lines.Add(sellingQuantity.arg(QStringLiteral(">=")), {number(f.QuantityFrom)});
    if (f.DateFrom != 0)
        lines.Add(QStringLiteral("( SaleDate >= ? )"), {SqlDate(f.DateFrom)});
    if (f.DateTo != 0)
        lines.Add(QStringLiteral("( SaleDate <= ? )"), {SqlDate(f.DateTo)});
    if (!f.SaleNumberList.trimmed().isEmpty()) {
        const QStringList numbers = saleNumbers(f.SaleNumberList);
        // A list with no usable number must match nothing; leaving the condition out would list
        // sales that were not asked for.
        if (numbers.isEmpty()) {
            lines.Add(QStringLiteral("  1 = 0"));
        } else {
            QStringList marks;
            TSqlValues values;
            for (const QString& n : numbers) {
                marks << QStringLiteral("?");
                values.push_back(SqlText(n));
            }
            lines.Add(QStringLiteral("( SaleNumber IN ( ") + marks.join(QLatin1Char(',')) + QStringLiteral(" ) )"), values);
        }
    }
    if (f.Stock) {
        // The text search narrows the stock condition: one line must have both the stock and the
        // text.
        if (!f.StringDataText.isEmpty())
            lines.Add(QStringLiteral("  ( ID IN (select SaleID from tblSaleItem where StockID = ? and ") +
                          dialect.LikeNoCase(QStringLiteral("StringData")) + QStringLiteral(" ESCAPE '!' ) )"),
                      {SqlInt(f.Stock->ID), SqlText(escapedLike(f.StringDataText))});
        else
            lines.Add(QStringLiteral("  ( ID IN (select SaleID from tblSaleItem where StockID = ?))"), {SqlInt(f.Stock->ID)});
    }
    if (f.Media)
        lines.Add(QStringLiteral("  ( ID IN (select SaleID from tblSaleTransaction where MediaID = ?))"), {SqlInt(f.Media->ID)});
    if (f.Account)
        lines.Add(QStringLiteral("  ( AccountID = ? )"), {SqlInt(f.Account->ID)});
    auto itemRange = [&](const char* column, const char* op, double v) {
        TSqlValues values{number(v)};
        QString line = QStringLiteral("  ( ID IN (select SaleID from tblSaleItem where ") + QLatin1String(column) +
                       QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
        // With a stock in the filter, the bound must hold on a line of that stock, so another
        // item's price does not bring the sale in.
        if (f.Stock) {
            line += QStringLiteral(" and StockID = ?");
            values.push_back(SqlInt(f.Stock->ID));
        }
        lines.Add(line + QStringLiteral(" ))"), values);
    };
    if (f.TotalPriceTo != 0)
        itemRange("TotalPrice", "<=", f.TotalPriceTo);
    if (f.TotalPriceFrom != 0)
        itemRange("TotalPrice", ">=", f.TotalPriceFrom);
    if (f.UnitPriceFrom != 0)
        itemRange("UnitPrice", ">=", f.UnitPriceFrom);
    if (f.UnitPriceTo != 0)
        itemRange("UnitPrice", "<=", f.UnitPriceTo);
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    auto amountRange = [&](const char* op, double v) {
        TSqlValues values{number(v)};
        QString line = QStringLiteral("  ( ID IN (select SaleID from tblSaleTransaction where Amount ") + QLatin1String(op) +
                       QStringLiteral(" ?");
        // Likewise, with a media in the filter the amount must be that of a payment by that media.
        if (f.Media) {
            line += QStringLiteral(" and MediaID = ?");
            values.push_back(SqlInt(f.Media->ID));
        }
        lines.Add(line + QStringLiteral(" ))"), values);
    };
    if (f.AmountFrom != 0)
        amountRange(">=", f.AmountFrom);
    if (f.AmountTo != 0)
        amountRange("<=", f.AmountTo);
    // A sale has no department column, so the condition goes from the department to its stock
    // families, then to the locations that use them.
    if (f.Department)
        lines.Add(QStringLiteral("  ( LocationID IN (select ID from tblLocation where StockFamilyID in (select ID from "
                                 "tblStockFamily where DepartmentID = ?)))"),
                  {SqlInt(f.Department->ID)});
}

// ---- TmgrSale -----------------------------------------------------------------------

void TmgrSale::LoadFromReferenceObject(const TBASEObject* object) {
    // Objects that are not sales are ignored. The lists are copied when the source has at least
    // one of them; otherwise the copy is left without this step.
    if (auto* s = dynamic_cast<const TSale*>(object)) {
        TSale* copy = Add();
        copy->Assign(s);
        if (s->Items || s->Transactions)
            copy->AssignSubjects(s);
    }
}

TSale* TmgrSale::ObjectByCode(const QString&) {
    Load();
    return nullptr;
}

// Adds a payment for the media with the given logical number. The number and MatchByKey are set
// before LoadFromDB, because they tell it which media to look for.
TSaleTransaction* TmgrSaleTransaction::AddPayment(qint32 mediaLogicalID, double amount) {
    TSaleTransaction* t = Add();
    t->Media.LogicalID = mediaLogicalID;
    t->Media.MatchByKey = true;
    t->Media.LoadFromDB();
    t->Amount = amount;
    t->Adjusted = QStringLiteral("N");
    t->SetChanged();
    return t;
}

bool SaleLogicalIDExists(qint32 id, qint32 logicalID) {
    // An empty sale, made only to reach the sale table through its DB object. The id is passed on
    // so that the sale being checked does not count as a clash with itself.
    TSale probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

// Kind declares no name column for a sale, so no name can be taken and the arguments go unread.
bool SaleNameExists(qint32, const QString&) { return false; }

// The Kind() calls also build the three declarations, if nothing has used them before.
void InstallSaleKinds() {
    DeclareOwnTable(TSale::Kind().Table());
    DeclareOwnTable(TSaleItem::Kind().Table());
    DeclareOwnTable(TSaleTransaction::Kind().Table());
}

} // namespace objects::suites
