// Movement posting: open, add lines, close by movement type.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "dataaccess/logtext.h"
#include "dataaccess/module.h"
#include "framework/app/appmgr.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/stocktransfer.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

namespace {
const QString kQuantity = QStringLiteral("Quantity");
// Recipes nest; a recipe that reaches itself is refused at this depth.
constexpr int kRecipeDepth = 16;
double nowValue() { return platform::toDateTimeValue(platform::clock().now()); }
// Whether Log's line reaches an output: the director writes nothing while
// it is inactive or has no output.
bool logWritten() {
    // Relaxed reads are enough: the answer only decides whether a log text gets built, and no
    // other data depends on it.
    const framework::TLogDirector* d = framework::AppMgr ? framework::AppMgr->LogDirector.get() : nullptr;
    return d && d->Active.load(std::memory_order_relaxed) && d->Outputs.load(std::memory_order_relaxed) != 0;
}
} // namespace

// ---- receipts -------------------------------------------------------------

namespace {
// The movement object with what its receipt texts print of the open
// movement: its type, time, location and till. Every line's receipt names
// the movement it belongs to, a media line's as well.
void holdHeader(objects::TLocationStockMovement& m, const TMovementHeader& header) {
    // The object filled here serves only to print; it is a local of the receipt methods and is not
    // saved by them.
    m.MovementType.ID = header.type.ID;
    m.MovementType.Description = header.type.Description();
    m.MoveDate = header.moveDate;
    m.Location.ID = header.location.ID;
    m.Location.Description = header.location.Description();
    m.Till.ID = header.till.ID;
    m.Till.Description = header.till.Description();
}
} // namespace

// The header alone, for notices that belong to no line: MovementAddClerk and MovementAddMember
// append their invalid-ID text to it.
QStringList TDataAccessModuleInterface::receiptHeader() const {
    objects::TLocationStockMovement m;
    holdHeader(m, Movement);
    QStringList l;
    m.WriteReceiptHeader(&l);
    return l;
}

// Chooses between three forms: the notice of a refused line, a stock line with its quantity, and a
// payment line. The description is tested first because a refused line can be of either kind, and
// its stock or media was not found.
QStringList TDataAccessModuleInterface::lineReceipt(const TMovementLine& line) const {
    objects::TLocationStockMovement m;
    holdHeader(m, Movement);
    QStringList l;
    if (!line.description.isEmpty()) {
        // A refused line's notice is no item name: cut to a name's width it
        // would lose the number it reports.
        m.WriteReceiptHeader(&l);
        l << line.description << QString();
        return l;
    }
    if (line.stockLine)
        return stockLineReceipt(line.stock.Text(QStringLiteral("ShortDescription")), line.row.Float(kQuantity));
    // A payment has no stock: its line names the media and its amount.
    m.IsStockLine = false;
    m.Stock.ShortDescription = line.media ? line.media->Description() : QString();
    // For a payment the amount lives in TotalPrice, and the receipt writer is given it in the
    // quantity's place.
    m.Quantity = line.row.Float(QStringLiteral("TotalPrice"));
    m.WriteReceipt(&l);
    return l;
}

// Takes the name and quantity as plain values, so a receipt can be written without a
// TMovementLine; lineReceipt uses it for its stock lines.
QStringList TDataAccessModuleInterface::stockLineReceipt(const QString& shortDescription, double quantity) const {
    objects::TLocationStockMovement m;
    holdHeader(m, Movement);
    QStringList l;
    m.Stock.ShortDescription = shortDescription;
    m.Quantity = quantity;
    m.WriteReceipt(&l);
    return l;
}

// ---- open -----------------------------------------------------------------

void TDataAccessModuleInterface::MovementOpen(int32_t tillID, int32_t movementTypeID, double time) {
    Log(QStringLiteral("MovementOpen( TillID:") + QString::number(tillID) + QStringLiteral(" MovementTypeID:") +
        QString::number(movementTypeID) + QStringLiteral(" Time:") + LogFixed(time) + QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementOpen OK."), rSuccess);
    // Opening drops whatever movement was still open, lines included, without saving it.
    MovementItems.clear();
    Movement.Clear();
    MovementAdded = MovementOpened = false;
    // The till is looked up by its logical ID, while the till's own location and the movement type
    // are looked up by row ID.
    const bool tillFound = Movement.till.LoadByLogicalID(tillID);
    if (tillFound)
        Movement.location.LoadByID(Movement.till.LocationID());
    const bool typeFound = Movement.type.LoadByID(movementTypeID);
    Movement.moveDate = time;
    // The current till, time and location are set before the checks, so they change even when the
    // open is refused.
    CurrentTill.Assign(&Movement.till);
    CurrentTime = time;
    CurrentLocation.Assign(&Movement.location);
    // When both IDs are wrong the till's failure is the one reported. MovementOpened turns true
    // only when both were found, and the add calls and MovementClose refuse to work without it.
    if (!tillFound)
        SetResult(QStringLiteral("MovementOpen Failed - Invalid Till ID") + RepInt(tillID), rInvalidTill);
    else if (!typeFound)
        SetResult(QStringLiteral("MovementOpen Failed - Invalid Movement Type ID ") + RepInt(movementTypeID),
                  rInvalidMovementType);
    else
        MovementOpened = true;
}

// Unlike MovementOpen, the location comes from the caller by its logical ID and not from the till,
// so a till can post for a location other than its own. Account, member, sale number and the
// replace flag go into the header as well.
void TDataAccessModuleInterface::MovementOpen3(int32_t tillID, int32_t movementTypeID, int32_t locationID,
                                               int32_t accountID, int32_t memberID, int32_t saleNumber, double time,
                                               bool replaceQuantities) {
    Log(QStringLiteral("MovementOpen3( TillID:") + QString::number(tillID) + QStringLiteral(" MovementTypeID:") +
        QString::number(movementTypeID) + QStringLiteral(" LocationID:") + QString::number(locationID) +
        QStringLiteral(" AccountID:") + QString::number(accountID) + QStringLiteral(" MemberID:") + QString::number(memberID) +
        QStringLiteral(" SaleNumber:") + QString::number(saleNumber) + QStringLiteral(" Time:") + LogFixed(time) +
        QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementOpen3 OK."), rSuccess);
    MovementItems.clear();
    Movement.Clear();
    MovementAdded = MovementOpened = false;
    // Must come after Movement.Clear(), which sets the flag back to true.
    Movement.replaceQuantities = replaceQuantities;
    const bool tillFound = Movement.till.LoadByLogicalID(tillID);
    const bool locationFound = Movement.location.LoadByLogicalID(locationID);
    const bool typeFound = Movement.type.LoadByID(movementTypeID);
    Movement.moveDate = time;
    Movement.accountID = accountID;
    // The look-up's answer is not tested: an unknown member does not refuse the open.
    Movement.member.LoadByLogicalID(memberID);
    Movement.saleNumber = saleNumber;
    CurrentTill.Assign(&Movement.till);
    CurrentTime = time;
    CurrentLocation.Assign(&Movement.location);
    // Tested in the order till, location, type; only the first fault is reported, and the movement
    // then stays closed.
    if (!tillFound)
        SetResult(QStringLiteral("MovementOpen3 Failed - Invalid Till ID") + RepInt(tillID), rInvalidTill);
    else if (!locationFound)
        SetResult(QStringLiteral("MovementOpen3 Failed - Invalid Location ID") + RepInt(locationID), rInvalidLocation);
    else if (!typeFound)
        SetResult(QStringLiteral("MovementOpen3 Failed - Invalid Movement Type ID ") + RepInt(movementTypeID),
                  rInvalidMovementType);
    else
        MovementOpened = true;
}

// ---- lines ----------------------------------------------------------------

TMovementLine& TDataAccessModuleInterface::appendLine() {
    // The lines are held by pointer, so the returned reference stays good while later calls make
    // the vector grow. It ends when the line is popped or the list is cleared.
    MovementItems.push_back(std::make_unique<TMovementLine>());
    TMovementLine& line = *MovementItems.back();
    line.row.Set(QStringLiteral("LocationID"), Movement.location.ID);
    return line;
}

namespace {
// Where a line's row holds the columns it copies from the header.
struct THeaderPlaces {
    // Column positions within the row, not values. They let copyHeaderInto write nine columns a
    // line without looking each up by name.
    int clerk, till, location, type, date, member, account, sale, stock;
};
const THeaderPlaces& headerPlaces() {
    // Worked out once, on first use. If a column is missing the throw leaves the static unset, so
    // the next call tries again and throws again rather than writing to a wrong place.
    static const THeaderPlaces places = [] {
        const TRowSpec& s = LocationStockMovementSpec();
        const auto at = [&s](const char* column) {
            const int i = s.IndexOf(QLatin1String(column));
            if (i < 0)
                throw std::logic_error(std::string("no movement column ") + column);
            return i;
        };
        // The values are matched to THeaderPlaces by position, so their order here must follow the
        // order of its fields.
        return THeaderPlaces{at("ClerkID"),  at("TillID"),    at("LocationID"), at("MoveTypeID"), at("MoveDate"),
                             at("MemberID"), at("AccountID"), at("SaleNumber"), at("StockID")};
    }();
    return places;
}
} // namespace

// The line's stock must be loaded first, since StockID is taken from it. The header is copied as
// it stands now: a clerk or member added afterwards does not reach this line, and closeNormal
// stores the row without copying the header again.
void TDataAccessModuleInterface::copyHeaderInto(TMovementLine& line) {
    TLocationStockMovement& r = line.row;
    const THeaderPlaces& at = headerPlaces();
    r.SetAt(at.clerk, Movement.clerk.ID);
    r.SetAt(at.till, Movement.till.ID);
    r.SetAt(at.location, Movement.location.ID);
    r.SetAt(at.type, Movement.type.ID);
    r.SetAt(at.date, Movement.moveDate);
    r.SetAt(at.member, Movement.member.ID);
    r.SetAt(at.account, Movement.accountID);
    r.SetAt(at.sale, Movement.saleNumber);
    r.SetAt(at.stock, line.stock.ID);
}

// Expects the refused line to be the last one in MovementItems. MovementAdded is left as it was,
// so lines accepted earlier can still be closed.
void TDataAccessModuleInterface::rejectLine(const QString& name, int32_t stockID) {
    SetResult(name + QStringLiteral(" Failed - Invalid Stock ID") + RepInt(stockID), rInvalidStock);
    TMovementLine& line = *MovementItems.back();
    // The notice is written before the pop, because line refers into the element the pop destroys.
    if (OutputProcedure) {
        line.description = QStringLiteral("** INVALID PLU %1 **").arg(stockID);
        Output(lineReceipt(line));
    }
    MovementItems.pop_back();
}

void TDataAccessModuleInterface::MovementAddStock(int32_t stockID, double quantity) {
    addStockLineCall(stockID, quantity, false);
}

void TDataAccessModuleInterface::MovementAddStockByID(int32_t stockID, double quantity) {
    addStockLineCall(stockID, quantity, true);
}

// Common to both public forms; the log line and the result read MovementAddStock whichever kind of
// ID was given.
void TDataAccessModuleInterface::addStockLineCall(int32_t stockID, double quantity, bool byDatabaseID) {
    Log(QStringLiteral("MovementAddStock( StockID:") + QString::number(stockID) + QStringLiteral(" Quantity:") +
        LogFixed(quantity) + QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementAddStock OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementAddStock Failed - No movement open."), rNothingOpen);
        return;
    }
    addStockLine(stockID, quantity, byDatabaseID);
}

namespace {
// The counts and adjustments take their quantities in the stock's
// data-input unit and turn them into base units at the close; a line of
// theirs keeps the quantity as entered. Every other movement takes the
// till's selling units.
bool countsInDataInputUnits(int32_t movementType) {
    // Type 9 (transfer request) and type 18 are outside this set, so their lines are multiplied
    // into base units when added.
    return movementType == 8 || (movementType >= 10 && movementType <= 15);
}
// Whether MovementClose posts this type's lines by the normal close.
bool closesNormally(int32_t movementType) { return (movementType < 8 || movementType > 15) && movementType != 18; }
} // namespace

// Loads the stock, fills the row and only then decides whether the line stays. The short load
// depends on closesNormally agreeing with the switch in MovementClose: a type given a close of its
// own must be excluded there too, or its close would find a row with columns unread.
void TDataAccessModuleInterface::addStockLine(int32_t stockID, double quantity, bool byDatabaseID) {
    TMovementLine& line = appendLine();
    // A line the normal close posts reads only its stock's units and short
    // description; the other closes read more of the row.
    if (closesNormally(Movement.type.ID))
        byDatabaseID ? line.stock.LoadLineByID(stockID) : line.stock.LoadLineByLogicalID(stockID);
    else if (byDatabaseID)
        line.stock.LoadByID(stockID);
    else
        line.stock.LoadByLogicalID(stockID);
    // An employee sale of a recipe takes the recipe's chargeable item.
    if (Movement.type.ID == 18 && line.stock.Exists() && line.stock.IsRecipe())
        line.stock.LoadByID(line.stock.Int(QStringLiteral("ChargeableItemID")));
    // Comes after the recipe was swapped for its chargeable item, so the row carries that item's
    // StockID. The Exists test further down is also later than the swap and so covers both
    // look-ups, while a refusal still names the ID the caller gave.
    copyHeaderInto(line);
    // With a selling unit of 6 base units, a quantity of 2 is stored as 12 for type 1 and stays 2
    // for type 8.
    line.row.Set(kQuantity, countsInDataInputUnits(Movement.type.ID) ? quantity : quantity * line.stock.SellingUnitQuantity());
    if (!line.stock.Exists())
        rejectLine(QStringLiteral("MovementAddStock"), stockID);
    else
        MovementAdded = true;
}

// Walks the recipe depth first and appends one line for each plain stock it reaches; recipes and
// coupons themselves get no line. Amounts multiply on the way down: 2 of a recipe holding 0.5 of a
// sub-recipe that holds 3 of an item gives 2 x 0.5 x 3 = 3 of that item.
void TDataAccessModuleInterface::expandRecipe(const TStock& stock, double amount, bool chargeable, bool employeeFilter,
                                              int32_t priceLevelID, double totalPrice, int depth) {
    // The outermost call passes 0, so depth 16 is still worked and depth 17 throws. Without the
    // limit a recipe containing itself would recurse until the stack ran out.
    if (depth > kRecipeDepth)
        throw std::runtime_error("a recipe holds itself");
    if (stock.StockType() == stRecipe || stock.StockType() == stCoupon) {
        for (auto& ingredient : LoadRows<TStockRecipe>({{QStringLiteral("ParentStockID"), SqlInt(stock.ID)}})) {
            TStock part;
            // An ingredient whose stock row cannot be loaded is passed over; the call's result
            // stays OK.
            if (!part.LoadByID(ingredient->Int(QStringLiteral("StockID"))))
                continue;
            // Set before the recursion, so the outer recipe's data-input unit type is handed down
            // through nested recipes to the items at the bottom.
            part.SetDataInputUnitType(stock.DataInputUnitType());
            // An item stays chargeable only when each step from the top is its parent's chargeable
            // item or chargeable recipe. Below a sub-recipe that is not linked nothing is
            // chargeable, even an item the sub-recipe itself links.
            const bool linked = part.ID == stock.Int(QStringLiteral("ChargeableItemID")) ||
                                part.ID == stock.Int(QStringLiteral("ChargeableRecipeID"));
            expandRecipe(part, amount * ingredient->Float(QStringLiteral("Amount")), chargeable && linked, employeeFilter,
                         priceLevelID, totalPrice, depth + 1);
        }
        return;
    }
    // For an employee sale (type 18) this leaves only the chargeable items as lines; for other
    // types the filter is off and each item is kept.
    if (employeeFilter && !chargeable)
        return;
    fillStockLine(appendLine(), stock, priceLevelID, totalPrice, amount);
}

// Shared by MovementAddStock2 and addCountedLine, so both log and answer alike. On false the
// failure result is already set and the caller must add nothing.
bool TDataAccessModuleInterface::beginAddStock2(int32_t stockID, int32_t priceLevelID, double totalPrice, double quantity) {
    // A document of many lines calls this once a line: the log text is
    // formatted only when the log would write it.
    if (logWritten()) {
        TLogLine line;
        line << QLatin1StringView("MovementAddStock2( StockID:");
        line.Int(stockID) << QLatin1StringView(" PriceLevelID:");
        line.Int(priceLevelID) << QLatin1StringView(" TotalPrice:");
        line.Fixed(totalPrice) << QLatin1StringView(" Quantity:");
        line.Fixed(quantity) << QLatin1StringView(" )");
        Log(line.Take());
    }
    SetResult(QStringLiteral("MovementAddStock2 OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementAddStock2 Failed - No movement open."), rNothingOpen);
        return false;
    }
    return true;
}

// Assign comes first because copyHeaderInto reads StockID from line.stock. The quantity is stored
// as given; any conversion is the caller's work.
void TDataAccessModuleInterface::fillStockLine(TMovementLine& line, const TStock& stock, int32_t priceLevelID,
                                               double totalPrice, double quantity) {
    line.stock.Assign(&stock);
    copyHeaderInto(line);
    line.row.Set(QStringLiteral("PriceLevelID"), priceLevelID);
    line.row.Set(QStringLiteral("TotalPrice"), totalPrice);
    line.row.Set(kQuantity, quantity);
}

// Sets a counted line aside without a TMovementLine. It makes no test for an unknown stock or a
// recipe: MovementXMLAdd calls it only after finding a plain row for each line of the document.
void TDataAccessModuleInterface::addCountedLine(const TStockCountRow& stock, int32_t priceLevelID, double totalPrice,
                                                double quantity) {
    if (!beginAddStock2(stock.plu, priceLevelID, totalPrice, quantity))
        return;
    documentCounts_.push_back({stock, priceLevelID, totalPrice, quantity});
    // MovementItems may still be empty at this point; the flag is what lets MovementClose go on
    // instead of answering rNothingAdded.
    MovementAdded = true;
}

// Turns the lines set aside by addCountedLine into ordinary ones by reading their stock rows
// whole, in one statement. A PLU counted twice shares the one row read and still gives two lines.
void TDataAccessModuleInterface::wholeCountedLines() {
    if (documentCounts_.empty())
        return;
    TSqlValues plus;
    for (const TCountedLine& c : documentCounts_)
        plus.push_back(framework::db::SqlInt(c.stock.plu));
    std::map<qint32, std::unique_ptr<TStock>> rows;
    for (auto& row : LoadRowsIn<TStock>(QStringLiteral("PLU"), plus))
        rows.try_emplace(row->Int(QStringLiteral("PLU")), std::move(row));
    // The number of lines present beforehand is where the final rotate splits the list. With
    // payments P1 P2 and counts C1 C2 C3 the list becomes P1 P2 C1 C2 C3, and rotating at 2 gives
    // C1 C2 C3 P1 P2.
    const auto others = MovementItems.size();
    for (const TCountedLine& c : documentCounts_) {
        // The lean read found this PLU earlier; if the whole read does not, the throw stops the
        // close rather than dropping a count in silence.
        const auto found = rows.find(c.stock.plu);
        if (found == rows.end())
            throw TRowLoadError(QStringLiteral("a counted stock row is gone"));
        fillStockLine(appendLine(), *found->second, c.priceLevelID, c.totalPrice, c.quantity);
    }
    // Emptied so that a second call returns at once and adds no line twice.
    documentCounts_.clear();
    // A document's stock lines come before its payments.
    std::rotate(MovementItems.begin(), MovementItems.begin() + qsizetype(others), MovementItems.end());
}

// The quantity is handled differently from MovementAddStock: it goes into the line as given, and
// only a plain stock in an employee sale (type 18) is multiplied by the selling unit, so 3 sold in
// units of 2 is stored as 6.
void TDataAccessModuleInterface::MovementAddStock2(int32_t stockID, int32_t priceLevelID, double totalPrice,
                                                   double quantity) {
    if (!beginAddStock2(stockID, priceLevelID, totalPrice, quantity))
        return;
    // The document's row already read is only read here; the line takes the
    // one copy of it it keeps.
    TStock loaded;
    const TStock* work = &loaded;
    // documentStock_ is filled only during MovementXMLAdd. For any other caller, or a PLU the
    // document's read did not return, the row is loaded here.
    if (auto known = documentStock_.find(stockID); known != documentStock_.end())
        work = known->second.get();
    else
        loaded.LoadByLogicalID(stockID);
    // A recipe or coupon is replaced by its ingredients, with the quantity as the starting amount
    // and no selling-unit step. MovementAdded is set even when the expansion appended nothing, so
    // the close then runs with fewer lines than calls made.
    if (work->Exists() && (work->StockType() == stRecipe || work->StockType() == stCoupon)) {
        expandRecipe(*work, quantity, true, Movement.type.ID == 18, priceLevelID, totalPrice, 0);
        MovementAdded = true;
        return;
    }
    // The line is appended and filled before the Exists test because rejectLine prints and removes
    // the last line of the list.
    fillStockLine(appendLine(), *work, priceLevelID, totalPrice,
                  Movement.type.ID == 18 ? quantity * work->SellingUnitQuantity() : quantity);
    if (!work->Exists())
        rejectLine(QStringLiteral("MovementAddStock2"), stockID);
    else
        MovementAdded = true;
}

// An unknown clerk is no failure: the result stays OK and the only sign is the notice, sent when
// an output procedure is registered. Call it before the lines it should apply to, since each stock
// line copies the clerk as it is added.
void TDataAccessModuleInterface::MovementAddClerk(int32_t clerkID) {
    Log(QStringLiteral("MovementAddClerk( ClerkID:") + QString::number(clerkID) + QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementAddClerk OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementAddClerk Failed - no movement open."), rNothingOpen);
        return;
    }
    const bool found = CurrentClerk.LoadByLogicalID(clerkID);
    // CurrentClerk outlives the movement: MovementClose clears Movement but leaves CurrentClerk in
    // place for later clerk calls.
    Movement.clerk.Assign(&CurrentClerk);
    if (!found && OutputProcedure)
        Output(receiptHeader() << QStringLiteral("** INVALID CLERK LOGICAL ID : %1 **").arg(clerkID));
}

void TDataAccessModuleInterface::MovementAddMember(int32_t memberID) {
    Log(QStringLiteral("MovementAddMember( MemberID:") + QString::number(memberID) + QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementAddMember OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementAddMember Failed - no movement open."), rNothingOpen);
        return;
    }
    // Replaces the member MovementOpen3 may have set. As with the clerk, an unknown ID leaves the
    // result OK, and stock lines already added keep the earlier member.
    const bool found = Movement.member.LoadByLogicalID(memberID);
    if (!found && OutputProcedure)
        Output(receiptHeader() << QStringLiteral("** INVALID MEMBER LOGICAL ID : %1 **").arg(memberID));
}

void TDataAccessModuleInterface::MovementAddTransaction(int32_t mediaID, double amount) {
    Log(QStringLiteral("MovementAddTransaction( MediaID:") + QString::number(mediaID) + QStringLiteral(" Amount:") +
        LogFixed(amount) + QStringLiteral(" )"));
    SetResult(QStringLiteral("MovementAddTransaction OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementAddTransaction Failed - No movement open."), rNothingOpen);
        return;
    }
    // A payment line sits in the same list as the stock lines. It does not go through
    // copyHeaderInto; its row gets the location from appendLine and the columns set here.
    TMovementLine& line = appendLine();
    line.stockLine = false;
    line.media = std::make_unique<TMedia>();
    line.media->LoadByLogicalID(mediaID);
    line.row.Set(QStringLiteral("MediaID"), line.media->ID);
    line.row.Set(QStringLiteral("MoveTypeID"), Movement.type.ID);
    line.row.Set(QStringLiteral("TotalPrice"), amount);
    if (!line.media->Exists()) {
        // An unknown media is reported with the stock failure's ID, 1007; only the text tells the
        // two apart.
        SetResult(QStringLiteral("MovementAddTransaction Failed - Invalid Media ID") + RepInt(mediaID), rInvalidStock);
        if (OutputProcedure) {
            line.description = QStringLiteral("** INVALID MEDIAQ %1 **").arg(mediaID);
            Output(lineReceipt(line));
        }
        // Popped only after the notice is written, since the line's own header and description are
        // printed from it.
        MovementItems.pop_back();
        return;
    }
    MovementAdded = true;
}

// ---- close ----------------------------------------------------------------

int32_t TDataAccessModuleInterface::MovementClose() {
    Log(QStringLiteral("MovementClose"));
    SetResult(QStringLiteral("MovementClose OK."), rSuccess);
    if (!MovementOpened) {
        SetResult(QStringLiteral("MovementClose Failed - no movement open."), rNothingOpen);
        return ResultID();
    }
    // Both early returns leave the state alone: a movement opened without lines stays open, and
    // the host can still add to it and close again.
    if (!MovementAdded) {
        SetResult(QStringLiteral("MovementClose Failed - no movement added."), rNothingAdded);
        return ResultID();
    }
    // Type 9 and types 8, 10 to 15 and 18 have closes of their own. closesNormally repeats this
    // choice for addStockLine, so the two have to change together.
    switch (Movement.type.ID) {
    case 8: closeStockTakeRequest(); break;
    case 9: closeStockTransferRequest(); break;
    case 10: closeEventLocationStock(true); break;
    case 11: closeEventLocationStock(false); break;
    case 12:
    case 13:
    case 14:
    case 15:
    case 18: closeAdjustment(); break;
    default: closeNormal(); break;
    }
    // The movement is discarded even when its close set a failure result. The host cannot repeat
    // the close; it has to open the movement and add the lines again.
    MovementOpened = MovementAdded = false;
    MovementItems.clear();
    Movement.Clear();
    // The waiting clerk records are saved after the movement is cleared, whether or not the close
    // succeeded. The answer is read only after this call.
    ClerkHistory_Save();
    return ResultID();
}

void TDataAccessModuleInterface::closeNormal() {
    try {
        // Each line is booked to the event of the location at the movement's
        // time (the open one, else the one whose run covers the time). It is
        // looked up inside the transaction (which holds the write lock from
        // its start), so on SQLite the look-up takes no read of its own.
        TDbTransaction tx(*Datasource().Global());
        // A movement without a location skips the look-up and is booked to event 0, as is one for
        // which no event is found.
        const qint32 eventID =
            Movement.location.ID != 0 && LoadEventAtLocation(Movement.location.ID, Movement.moveDate, Movement.event)
                ? Movement.event.ID
                : 0;
        // Stock and payment lines are stored alike, in the order they were added. The single
        // commit after the loop means a line that throws keeps the whole movement from being
        // committed.
        for (auto& line : MovementItems) {
            line->row.Set(QStringLiteral("EventID"), eventID);
            line->row.Store();
        }
        tx.Commit();
    } catch (const std::exception&) {
        // The exception ends here as result 1010, and the return keeps receipts from being printed
        // for a movement that was not saved.
        SetResult(QStringLiteral("MovementClose Failed - stock movements save operation failed."), rSaveFailed);
        return;
    }
    if (OutputProcedure) {
        // Every line's receipt whole and in order: the writer starts each
        // receipt on a list of its own.
        QStringList all;
        for (auto& line : MovementItems)
            all << lineReceipt(*line) << QString();
        // Handed over in one call after the commit, with an empty line behind each receipt, so the
        // host prints the movement as one text.
        Output(all);
    }
}

namespace {
QString transferDate(double d) { return platform::fromDateTimeValue(d).toString(QStringLiteral("hh:mm, dd-MM-yyyy")); }
} // namespace

// Splits the movement's stock lines over two requested transfers, a and b, and saves those that
// got items. If neither did, nothing is stored and the till gets a notice instead, with the result
// left at OK.
void TDataAccessModuleInterface::closeStockTransferRequest() {
    try {
        // One requested transfer from each of the location's two supply
        // locations; a stock goes to the first when that location's family
        // holds it.
        objects::TStockTransfer a, b;
        TLocation destination, sourceA, sourceB;
        // The goods go to the till's own location, not to Movement.location, which MovementOpen3
        // may have set to another one.
        destination.LoadByID(Movement.till.LocationID());
        const double now = nowValue();
        // Asked for inside the try, so a standard exception from the clerk check also ends as the
        // save-failed result.
        const qint32 clerk = ValidatedCurrentClerk().ID;
        sourceA.LoadByID(destination.Int(QStringLiteral("TransferFromLocationID")));
        sourceB.LoadByID(destination.Int(QStringLiteral("TransferFromLocationID2")));
        // Both requests get the same destination, clerk and time; only the source location set
        // after the loop tells them apart.
        for (objects::TStockTransfer* t : {&a, &b}) {
            t->TransferState = objects::tsRequested;
            t->DestTillID = Movement.till.ID;
            t->DestClerkID = clerk;
            t->DestDate = t->ActualDate = now;
            t->SourceDate = 0;
            t->DestLocationID = destination.ID;
        }
        a.SourceLocationID = sourceA.ID;
        b.SourceLocationID = sourceB.ID;
        const qint32 familyA = sourceA.Int(QStringLiteral("StockFamilyID"));
        for (auto& line : MovementItems) {
            const TStock& s = line->stock;
            const double q = line->row.Float(kQuantity);
            // Payments, unknown stocks, types other than stSupplied and zero quantities are left
            // out, so a movement with accepted lines can still end with nothing to transfer.
            if (!line->stockLine || !s.Exists() || s.StockType() != stSupplied || q == 0)
                continue;
            // Only the first source's family is consulted; b takes every stock that is not in it.
            objects::TStockTransfer& t = s.InFamily(familyA) ? a : b;
            objects::TStockTransferItem* item = t.GetItems().Add();
            item->StockID = s.ID;
            // The line holds base units already; default and selling units
            // are taken as they stand.
            item->Amount = s.BaseQuantityOf(q);
            t.GetItems().SetChanged();
        }
        const bool any = a.HasItems() || b.HasItems();
        // The transaction is opened only when there is something to save, and a and b are
        // committed together.
        if (any) {
            TDbTransaction tx(*Datasource().Global());
            for (objects::TStockTransfer* t : {&a, &b})
                if (t->HasItems())
                    t->Save();
            tx.Commit();
            if (OutputProcedure) {
                QStringList receipt;
                for (objects::TStockTransfer* t : {&a, &b}) {
                    // One list serves both transfers, so it is emptied first or the second receipt
                    // would repeat the first. Output is called for each of them, with an empty
                    // list for a transfer whose ID is still 0.
                    receipt.clear();
                    if (t->ID != 0)
                        t->WriteReceipt(receipt);
                    Output(receipt);
                }
            }
            return;
        }
        // Nothing to transfer: the request is answered with its failed text.
        a.GenerateUniqueTransferNumber();
        TClerk destClerk;
        destClerk.LoadByID(clerk);
        // OutputLines is a member and may still hold an earlier notice, so it is emptied before
        // this one is built.
        OutputLines.clear();
        OutputLines << QStringLiteral("Stock Transfer #") + a.Ref + QStringLiteral("  ") + transferDate(a.DestDate);
        OutputLines << QStringLiteral("  From:") + PadRight(QString::number(sourceA.LogicalID()), 10) +
                           QStringLiteral(" Till:") + PadRight(QStringLiteral("0"), 10) + QStringLiteral(" Clerk:0");
        OutputLines << QStringLiteral("  To  :") + PadRight(QString::number(destination.LogicalID()), 10) +
                           QStringLiteral(" Till:") + PadRight(QString::number(Movement.till.LogicalID()), 10) +
                           QStringLiteral(" Clerk:") + QString::number(destClerk.LogicalID());
        OutputLines << QStringLiteral("  INVALID TRANSFER.");
        Output(OutputLines);
    } catch (const std::exception&) {
        // The failure text names the transfer request and not MovementClose, which lets a host
        // tell this failure from closeNormal's under the same ID.
        SetResult(QStringLiteral("MovementCloseStockTransferRequest Failed - stock transfer save operation failed."),
                  rSaveFailed);
    }
}

} // namespace dataaccess
