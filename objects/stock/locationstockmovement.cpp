/*
 * Loads, saves and prints stock movements at a location. A movement's row holds only the IDs of
 * its linked objects, which are loaded after the row: by Load for a single movement, by
 * ObjectsLoaded for a list. Fields outside the stored columns travel through AssignRest and
 * ClearRest. Employee sales also record a payment through a stored procedure call, run by the DB
 * companion. InstallLocationStockMovementKind sets up the shared reference manager that new
 * movements and managers are constructed with.
 */
#include "objects/stock/locationstockmovement.h"

#include "framework/common/exceptions.h"
#include "framework/db/procedures.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Null until InstallLocationStockMovementKind has run, and again after the kind is removed.
TmgrLocationStockMovement* LocationStockMovementRef = nullptr;

namespace {
// A linked object of a read row: cleared, given the row's ID and loaded
// from its reference under the movement's director; the ID stays when the
// reference does not hold it.
void loadLinked(TBASEObject& o, qint32 id, const QString& directorCode) {
    // Clear wipes the object's ID as well. The callers pass that same ID in, which works because
    // the parameter is a copy.
    o.Clear();
    o.ID = id;
    // An ID of 0 means the row names no such object, so it stays cleared.
    if (id == 0)
        return;
    o.DB->DirectorCode = directorCode;
    o.Load();
    o.ID = id;
}

// Covers the five links that the row stores; SecondLocation, Member, Media, Event and Suite are
// not loaded here.
void loadLinks(TLocationStockMovement& m, const QString& directorCode) {
    loadLinked(m.Location, m.Location.ID, directorCode);
    loadLinked(m.Stock, m.Stock.ID, directorCode);
    loadLinked(m.Clerk, m.Clerk.ID, directorCode);
    loadLinked(m.Till, m.Till.ID, directorCode);
    loadLinked(m.MovementType, m.MovementType.ID, directorCode);
}

QString nilParameter(const char* name) { return QLatin1String(name) + QStringLiteral(" : nil parameter."); }
} // namespace

// The columns the object stores, the first of the movement table (the
// rows of the movement calls read and write the rest). The linked objects
// are read as their IDs and loaded once the rows are in.
const TKindDecl<TLocationStockMovement>& TLocationStockMovement::Kind() {
    using M = TLocationStockMovement;
    static const TKindDecl<M> k = [] {
        // Only the value sent is limited to two decimals: 1.234 goes out as 1.23 while the object
        // keeps 1.234.
        auto quantity = Column<&M::Quantity>("Quantity");
        // The server gets the two decimals the statement shows.
        quantity.value = [](const M& m) { return SqlFloat2(TwoPlaceFloatText(m.Quantity).toDouble()); };
        return TKindDecl<M>{kLocationStockMovementTable,
                            {Reference<&M::Location>("LocationID"), Reference<&M::Stock>("StockID"),
                             Reference<&M::Clerk>("ClerkID"), Reference<&M::Till>("TillID"),
                             Column<&M::MoveDate>("MoveDate", 0, crPlain, TColumnKind::DateTime),
                             Reference<&M::MovementType>("MoveTypeID"), quantity}};
    }();
    return k;
}

// Clearing at once gives the flags their starting value of true.
TLocationStockMovement::TLocationStockMovement() : TKindObject(LocationStockMovementRef) { Clear(); }

// Copies what the declared columns do not cover. A new field outside Kind must be added both here
// and in ClearRest, or copies lose it and cleared objects keep an old value.
void TLocationStockMovement::AssignRest(const TLocationStockMovement& s) {
    if (&s == this)
        return;
    SecondLocation.Assign(&s.SecondLocation);
    Member.Assign(&s.Member);
    Media.Assign(&s.Media);
    AccountID = s.AccountID;
    EmployeeSaleID = s.EmployeeSaleID;
    SaleNumber = s.SaleNumber;
    Event = s.Event;
    PriceLevelID = s.PriceLevelID;
    Amount = s.Amount;
    IsStockLine = s.IsStockLine;
    QuantityIsTotal = s.QuantityIsTotal;
    ExtraText = s.ExtraText;
    ExtraNumber = s.ExtraNumber;
    Suite.Assign(&s.Suite);
    CustomerID = s.CustomerID;
}

// The two flags go back to true, unlike the numbers and texts.
void TLocationStockMovement::ClearRest() {
    SecondLocation.Clear();
    Member.Clear();
    Media.Clear();
    Event.Clear();
    Suite.Clear();
    CustomerID = 0;
    AccountID = 0;
    EmployeeSaleID = 0;
    SaleNumber = 0;
    PriceLevelID = 0;
    Amount = 0;
    ExtraNumber = 0;
    ExtraText.clear();
    IsStockLine = true;
    QuantityIsTotal = true;
}

void TLocationStockMovement::Load() {
    // Worked out before the base load, so it reflects the flags as they stood when the load was
    // asked for.
    const bool fromDB = !LoadFromReferenceFlag || !ReferenceManager || ReloadMark;
    TBASEObject::Load();
    // A copy out of the reference has its linked objects already.
    if (fromDB && DB->IsLoaded())
        loadLinks(*this, DB->DirectorCode);
}

QString TLocationStockMovement::DisplayString() const {
    return Location.Description + QLatin1Char(',') + Stock.Description;
}

// The arguments are positional: employee sale, media, amount, as the procedure reads them.
TProcedureCall TLocationStockMovement::TransactionCall() const {
    return PlainCall(QStringLiteral("sp_tblEmployeeSaleTransaction_Add"),
                     QStringLiteral("execute sp_tblEmployeeSaleTransaction_Add "),
                     {SqlInt(EmployeeSaleID), SqlInt(Media.ID), SqlFloat(Amount)}, QStringLiteral(","),
                     QStringLiteral(";"));
}

// Does nothing for other movement types. For an employee sale, a failed call reaches the caller as
// an exception from RunCall.
void TLocationStockMovement::SaveTransaction() {
    if (MovementType.ID != kMovementTypeEmployeeSale)
        return;
    static_cast<TLocationStockMovementDB*>(DB.get())->RunCall(TransactionCall());
}

bool TLocationStockMovement::WriteReceiptDetailedHeader(QStringList* lines) {
    if (!lines)
        throw framework::Exception(nilParameter("WriteReceiptDetailedHeader"));
    // Whatever the list held is lost, so the header has to come first.
    lines->clear();
    // The event is mentioned only once it has been loaded.
    const QString event = Event.Loaded ? QStringLiteral("   Event: ") + Event.DisplayText : QString();
    *lines << QStringLiteral("Stock Movement of type : ") + MovementType.Description + QStringLiteral("  ") +
                  platform::fromDateTimeValue(MoveDate).toString(QStringLiteral("hh:mm, dd-MM-yyyy"));
    *lines << QStringLiteral("(Location: ") + Location.DisplayString() + QStringLiteral("   Till: ") +
                  Till.DisplayString() + event + QStringLiteral(")  ");
    return true;
}

// A negated receipt is shown with its sign turned: a Quantity of -3 prints as 3. The description
// is cut or padded to 20 characters; the number is padded to 10 but not cut, so a longer one
// widens the line.
QString TLocationStockMovement::ReceiptLine() const {
    const double shown = MovementType.ID == kMovementTypeNegatedReceipt ? -Quantity : Quantity;
    return QStringLiteral("    ") + Stock.ShortDescription.leftJustified(20, QLatin1Char(' '), true) +
           QLatin1Char(' ') + GeneralFloatText(shown).rightJustified(10, QLatin1Char(' '));
}

// With a header the list is restarted and ends up with four lines: two of header, the movement and
// a blank. Without one the line is appended, so several movements can follow a single header.
bool TLocationStockMovement::WriteReceiptDetailed(QStringList* lines, bool withHeader) {
    if (!lines)
        throw framework::Exception(nilParameter("WriteReceiptDetailed"));
    if (withHeader)
        WriteReceiptDetailedHeader(lines);
    *lines << ReceiptLine();
    if (withHeader)
        *lines << QString();
    return true;
}

// ---- companion ---------------------------------------------------------------

void TLocationStockMovementDB::ObjectsLoaded() {
    // Without an owning manager there is no list to go through; a single movement gets its links
    // in its own Load.
    TBASEObjectManager* manager = OwnerManager();
    if (!manager)
        return;
    // Held until the method returns, so the list stays locked while the links are loaded.
    auto g = manager->LockList();
    for (const auto& o : manager->GetList())
        loadLinks(*static_cast<TLocationStockMovement*>(o.get()), o->DB->DirectorCode);
}

void TLocationStockMovementDB::RunCall(const TProcedureCall& call) {
    // Declared outside the try block so the result can be checked after it. The exception thrown
    // for an unsuccessful query is then not caught and wrapped a second time.
    std::unique_ptr<TBASEQuery> q;
    try {
        q = runCall(call.name, call.text, call.args);
    } catch (const std::exception& e) {
        throw framework::Exception(QStringLiteral("Error executing query; ") + QString::fromUtf8(e.what()));
    }
    if (!q || !q->IsSuccessful())
        throw framework::Exception(QStringLiteral("Error executing query; ") + call.text);
}

TmgrLocationStockMovement::TmgrLocationStockMovement() : TKindManager(LocationStockMovementRef) {}

// Movements are not found by code: the list is loaded and the answer is null whatever the code.
TLocationStockMovement* TmgrLocationStockMovement::ObjectByCode(const QString&) {
    Load();
    return nullptr;
}

bool LocationNameExists(qint32 id, const QString& name) {
    // An empty movement made only for its DB companion, through which the query runs; it is not
    // loaded itself.
    TLocationStockMovement probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("LocationID"), QStringLiteral("tblLocation"),
                                        QStringLiteral("Description"), SqlText(name), id);
}

bool LocationLogicalIDExists(qint32 id, qint32 logicalID) {
    TLocationStockMovement probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("LocationID"), QStringLiteral("tblLocation"),
                                        QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

// The movement types are installed first and removed last. A repeated call keeps the existing
// reference manager.
void InstallLocationStockMovementKind() {
    InstallMovementTypeKinds();
    rows::DeclareRowTable(rows::LocationStockMovementSpec());
    if (!LocationStockMovementRef) {
        LocationStockMovementRef = new TmgrLocationStockMovement();
        // The reference has no other reference behind it, so its own loads must not look for one.
        LocationStockMovementRef->ReferenceManager = nullptr;
        LocationStockMovementRef->LoadFromReferenceFlag = false;
        LocationStockMovementRef->SetAsReference();
    }
}

void RemoveLocationStockMovementKind() {
    delete LocationStockMovementRef;
    // Reset so that a later install creates a new manager.
    LocationStockMovementRef = nullptr;
    RemoveMovementTypeKinds();
}

} // namespace objects
