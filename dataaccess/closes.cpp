// Count and adjustment closes of a movement: stand counts, stocktake
// requests, adjustments. Each close is one transaction: every row or none.
#include <cmath>
#include <stdexcept>

#include "dataaccess/module.h"
#include "dataaccess/venueaccess.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stocktake.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/systemoption.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

namespace {
// Writes the lines of the open movement to the back office when it closes: as start or end counts
// on an event's stand sheet, as counts of a stocktake, or as event adjustments. The two stand
// closes share one path: load the event, open a transaction, read the stand sheet, then let
// findStandLine supply the row of each stock line before it is changed and stored. A stock count
// goes to the stand sheet while the location is in an open event, otherwise to the stocktake.
// Receipts are gathered on the way and put out only after Commit; an exception becomes a failure
// result.
const QString kHyphens = QString(40, QLatin1Char('-'));

// Reads a system option as a whole number. Text that is no integer counts as 0: " 10 " gives 10,
// while "12.5" and "abc" give 0. The variance check takes 0 as switched off, so an unreadable
// option silences the check instead of failing the close.
qint32 optionInteger(qint32 id) {
    bool ok = false;
    const qint32 v = objects::SystemOptionValueByID(id).trimmed().toInt(&ok);
    return ok ? v : 0;
}
// The till printer the module's receipts go to.
constexpr int kReceiptPrinter = 1;
} // namespace

// Loads the till anew by its ID alone and queues the text for it. Both failures throw rather than
// return a flag, so a caller cannot pass over them by accident.
void TDataAccessModuleInterface::SendTillReceipt(const TTill& till, const QString& text, bool portSearch) {
    objects::venue::TTill target;
    target.LoadFromReferenceFlag = false;
    target.ID = till.ID;
    target.Load();
    if (!target.DB->IsLoaded())
        throw std::runtime_error("the till of the receipt did not load");
    if (!objects::venue::TillUpdateSendReceipt(target, text, portSearch, false, kReceiptPrinter))
        throw std::runtime_error("the receipt was not queued");
}

// Gives the sheet's row for a stock, making it in the database when the sheet has none. It returns
// true or throws, never false. The pointer put in line is owned by the sheet, and a later call may
// reload the sheet and free every row read before, so a caller must be done with one line before
// asking for the next.
bool TDataAccessModuleInterface::findStandLine(std::vector<std::unique_ptr<TEventLocationStock>>& sheet,
                                               qint32 stockID, TEventLocationStock*& line) {
    for (auto& l : sheet)
        if (l->Int(QStringLiteral("StockID")) == stockID) {
            line = l.get();
            return true;
        }
    // The procedure works on the database and not on the sheet in memory, so the sheet is read
    // again and searched a second time.
    Datasource().StoredProc_sp_tblEventLocationStock_Single(Movement.event.ID, Movement.location.ID, stockID);
    sheet = LoadStandSheet(Movement.event.ID, Movement.location.ID);
    for (auto& l : sheet)
        if (l->Int(QStringLiteral("StockID")) == stockID) {
            line = l.get();
            return true;
        }
    throw std::runtime_error("no stand line could be made for the stock");
}

// Fills the stand sheet of a complete event whose sheet came back empty; an event in another
// state, or a sheet with even one row, is left alone. It must run before findStandLine, which
// would otherwise make the missing rows one stock at a time.
void TDataAccessModuleInterface::prepareClosedEventSheet(std::vector<std::unique_ptr<TEventLocationStock>>& sheet) {
    if (!Movement.event.IsStateComplete() || !sheet.empty())
        return;
    TdsdZavarUviager& ds = Datasource();
    const qint32 e = Movement.event.ID, l = Movement.location.ID;
    ds.StoredProc_sp_tblEventLocationStock_StartQtyPostAutoAll(e);
    ds.StoredProc_sp_tblEventLocationStock_UnitPriceSet(e, l);
    ds.StoredProc_sp_tblEventLocationTillStock_CalcTax(e, l);
    ds.StoredProc_sp_tblEventLocationStock_TillSoldValueTaxExc(e, l);
    ds.StoredProc_sp_tblEventLocationStock_Discount(e, l);
    // Without this read the caller would go on with the empty sheet it passed in.
    sheet = LoadStandSheet(e, l);
}

// Posts each stock line as a start count (isStart) or an end count. In replace mode the quantity
// is set, otherwise it is added to what the row holds: with 10 on the row, lines of 3 and 4 for
// one stock leave 17 when adding and 4 when replacing.
void TDataAccessModuleInterface::closeEventLocationStock(bool isStart) {
    const QString failed = QStringLiteral("MovementCloseEventLocationStock Failed - adjustment save operation failed.");
    try {
        const qint32 threshold = optionInteger(113);
        // Loaded before the transaction opens, so a movement without an event ends with rNoEvent
        // and nothing to undo.
        if (!LoadEventAtLocation(Movement.location.ID, Movement.moveDate, Movement.event)) {
            SetResult(QStringLiteral("MovementCloseEventLocationStock Failed - Could not load Event"), rNoEvent);
            return;
        }
        QStringList variance;
        // The heading is prepared before any line is looked at; hasVariance alone decides further
        // down whether it is sent.
        if (threshold != 0)
            variance << QString() << QStringLiteral("Ending Count Variance Error (%1%)").arg(threshold) << kHyphens
                     << QStringLiteral("Event    : ") + Movement.event.DisplayString()
                     << QStringLiteral("Location : ") + Movement.location.DisplayString()
                     << QStringLiteral("Till     : %1 (%2)").arg(Movement.till.DisplayString()).arg(Movement.till.LogicalID())
                     << QStringLiteral("Clerk    : %1 (%2)").arg(Movement.clerk.DisplayString().trimmed()).arg(Movement.clerk.LogicalID())
                     << kHyphens << QStringLiteral("STOCK             ENTERED        UNITS ") << QString();
        bool hasVariance = false;
        std::vector<QStringList> receipts;
        TDbTransaction tx(*Datasource().Global());
        auto sheet = LoadStandSheet(Movement.event.ID, Movement.location.ID);
        prepareClosedEventSheet(sheet);
        for (auto& line : MovementItems) {
            if (!line->stockLine)
                continue;
            TEventLocationStock* stand = nullptr;
            findStandLine(sheet, line->stock.ID, stand);
            // From here on q is in base units, whatever unit the line was entered in.
            const double q = line->stock.BaseQuantityOf(line->row.Float(QStringLiteral("Quantity")));
            if (isStart) {
                const double before = stand->Float(QStringLiteral("PhysicalStartQty"));
                stand->Set(QStringLiteral("PhysicalStartQty"), Movement.replaceQuantities ? q : before + q);
                // Set even for a count of 0, so a counted zero still differs from a row nobody
                // counted.
                stand->SetFlag(QStringLiteral("PhysicalStartQtyPosted"), true);
            } else {
                if (Movement.replaceQuantities) {
                    // Only a replacing count is compared with the expected quantity, since an
                    // added one is just part of a total. A variance is reported, but the count is
                    // stored all the same.
                    if (threshold != 0) {
                        // With 50 expected and a threshold of 10, a count of 44 is 88 percent, 12
                        // off, and is reported; 45 is exactly 10 off and is not.
                        const double expected = stand->GetEndQtyDynamicAdjusted();
                        // Against an expected 0 any count above 0 is a variance.
                        const bool off = expected != 0 ? std::fabs(q / expected * 100.0 - 100.0) > threshold : q > 0;
                        if (off) {
                            hasVariance = true;
                            // Turns base units back into the unit of entry for the receipt: 24
                            // base units at a factor of 12 print as 2.00.
                            const double entered = q / line->stock.UnitFactor(line->stock.DataInputUnitType());
                            variance << PadRight(line->stock.ShortDescription(), 16) + QLatin1Char(' ') +
                                            PadLeft(QString::number(entered, 'f', 2), 8) + QStringLiteral("  ") +
                                            PadLeft(line->stock.AsStockUnitDescription(), 11);
                        }
                    }
                    stand->Set(QStringLiteral("PhysicalEndQty"), q);
                } else {
                    stand->Set(QStringLiteral("PhysicalEndQty"), stand->Float(QStringLiteral("PhysicalEndQty")) + q);
                }
                stand->SetFlag(QStringLiteral("PhysicalEndQtyPosted"), true);
            }
            // Stored before the next line is looked up, because findStandLine may reload the sheet
            // and drop changes not yet written.
            stand->Store();
            // Receipts only go to an output procedure: without one none is written.
            if (OutputProcedure)
                receipts.push_back(lineReceipt(*line));
        }
        // Queued before Commit on purpose of order: if a receipt cannot be queued, SendTillReceipt
        // throws and the counts are not kept without their warning.
        if (hasVariance) {
            variance << kHyphens << Movement.location.Text(QStringLiteral("TrailerText"));
            SendTillReceipt(Movement.till, variance.join(QLatin1Char('\n')), true);
            SendTillReceipt(Movement.till, QStringLiteral("End Count error. Check receipt"), false);
        }
        tx.Commit();
        for (const QStringList& r : receipts)
            Output(r);
    } catch (const std::exception&) {
        SetResult(failed, rSaveFailed);
    }
}

void TDataAccessModuleInterface::closeStockTakeRequest() {
    try {
        if (IsInOpenEvent(Movement.location.ID)) {
            // closeEventLocationStock walks MovementItems and never documentCounts_, so counted
            // lines read lean must be made whole before it runs. It opens its own transaction and
            // sets its own failure result, hence the return right after it.
            wholeCountedLines();
            closeEventLocationStock(false);
            return;
        }
        // The counts are posted only when the option reads exactly N after trimming. Any other
        // text, an empty one or a small n included, leaves here with no rows written and the
        // result as it was.
        if (objects::SystemOptionValueByID(94).trimmed() != QLatin1String("N"))
            return;
        // A save that the engine refused takes the whole request back.
        const auto stored = [](const framework::bo::TBASEObject& o) {
            if (SaveFailed(o))
                throw std::runtime_error("stock take not stored");
        };
        std::vector<QStringList> receipts;
        TDbTransaction tx(*Datasource().Global());
        // The counts need only the entry's ID: the stocktake is loaded whole
        // only when it is to be made or its entry's lines are.
        objects::TStockTake take;
        objects::TStockTakeLocation lean;
        // A nonzero ID is an entry that already has its items: the short circuit below then skips
        // the load, and lean itself serves as the entry. With 0 the stocktake is loaded or made,
        // and the entry is looked up in it.
        lean.ID = objects::TStockTake::CurrentEntryWithItems(Movement.location.ID);
        lean.ItemsCreated = lean.ID != 0;
        objects::TStockTakeLocation* entry = &lean;
        if (lean.ID == 0 && !take.LoadCurrentStockTakeWithLocation(Movement.location.ID)) {
            take.DateDue = Movement.moveDate;
            take.ActualDate = Movement.moveDate;
            take.DateStarted = Movement.moveDate;
            take.Save();
            stored(take);
            take.GenerateItems();
        }
        // A stocktake found keeps the location entries its search read.
        if (lean.ID == 0)
            entry = take.GetLocations().ObjectByLocation(Movement.location.ID);
        // This return comes before Commit, so a stocktake made just above is not kept either.
        if (!entry) {
            SetResult(QStringLiteral("MovementCloseStockTakeRequest Failed - stock take save operation failed."), rSaveFailed);
            return;
        }
        // lean never gets past this test: it is the entry only when it has an ID, and then its
        // ItemsCreated is true. The entry saved below is therefore one taken from the stocktake,
        // and its stored flag keeps the next count from making the items again.
        if (!entry->ItemsCreated) {
            take.GenerateLocationItems(*entry);
            entry->ItemsCreated = true;
            entry->SetChanged();
            entry->Save();
            stored(*entry);
            entry->DestroySubjects();
        }
        // Each counted line takes its units from the stock row this movement
        // already read; the lines no document counts are not written.
        using TCount = objects::TStockTakeLocation::TCount;
        std::vector<TCount> counts;
        // Unlike a stand count, the quantity is not converted here: the count keeps the number as
        // entered, its unit and the three base quantities, and PostCounts receives them together.
        const auto count = [&counts](qint32 stockID, double counted, qint32 unitType, double transfer, double stock,
                                     double supply) {
            TCount c;
            c.stockID = stockID;
            c.counted = counted;
            c.transferUnitBaseQty = transfer;
            c.stockUnitBaseQty = stock;
            c.supplyUnitBaseQty = supply;
            // None, base, default and selling count in base units.
            switch (unitType) {
            case utTransfer: c.unit = TCount::Transfer; break;
            case utStockUnit: c.unit = TCount::Stock; break;
            case utPurchase: c.unit = TCount::Purchase; break;
            default: c.unit = TCount::Base; break;
            }
            counts.push_back(c);
        };
        for (auto& line : MovementItems) {
            if (!line->stockLine)
                continue;
            count(line->stock.ID, line->row.Float(QStringLiteral("Quantity")), line->stock.DataInputUnitType(),
                  line->stock.Float(QStringLiteral("TransferUnitBaseQty")), line->stock.Float(QStringLiteral("StockUnitBaseQty")),
                  line->stock.Float(QStringLiteral("DS_SupplyUnitBaseQty")));
            // Receipts only go to an output procedure: without one none is written.
            if (OutputProcedure)
                receipts.push_back(lineReceipt(*line));
        }
        // A document's counted lines read lean hold what their counts and
        // receipts read; a movement holds them or whole lines, not both.
        for (const TCountedLine& c : documentCounts_) {
            count(c.stock.id, c.quantity, c.stock.dataInputUnitType, c.stock.transferUnitBaseQty, c.stock.stockUnitBaseQty,
                  c.stock.supplyUnitBaseQty);
            if (OutputProcedure)
                receipts.push_back(stockLineReceipt(c.stock.shortDescription, c.quantity));
        }
        entry->PostCounts(counts);
        tx.Commit();
        for (const QStringList& r : receipts)
            Output(r);
    } catch (const std::exception&) {
        SetResult(QStringLiteral("MovementCloseStockTakeRequest Failed - stock take save operation failed."), rSaveFailed);
    }
}

// Posts each stock line three ways: an adjustment row tied to the stand row, the new total in the
// stand's column for the group, and the movement line with the quantity moved. Group, type and
// event are settled before the transaction opens, so those failures leave nothing to undo.
void TDataAccessModuleInterface::closeAdjustment() {
    try {
        TAdjustmentGroup group;
        TAdjustmentType type;
        // A group made by the adjustment objects names its type as its
        // default and counts by its fixed ID; older rows carry both in
        // columns of their own. Either form posts.
        if (!AdjustmentGroupByMovementTypeID(Movement.type.ID, group) ||
            !AdjustmentTypeByID(AdjustmentGroupTypeID(group), type)) {
            // Posting without a group would lose the adjustment's meaning.
            SetResult(QStringLiteral("MovementCloseAdjustment Failed - no adjustment group for movement type") +
                          RepInt(Movement.type.ID),
                      rInvalidMovementType);
            return;
        }
        if (!LoadEventAtLocation(Movement.location.ID, Movement.moveDate, Movement.event)) {
            SetResult(QStringLiteral("MovementCloseAdjustment Failed - Could not load Event"), rNoEvent);
            return;
        }
        std::vector<QStringList> receipts;
        TDbTransaction tx(*Datasource().Global());
        auto sheet = LoadStandSheet(Movement.event.ID, Movement.location.ID);
        prepareClosedEventSheet(sheet);
        const qint32 groupType = AdjustmentGroupType(group);
        // The null at index 0 lets a group type from 1 to 4 serve as the index directly.
        static const char* columns[] = {nullptr, "AdjustMealsQty", "AdjustSpoilageQty", "AdjustInvInQty", "AdjustInvOutQty"};
        for (auto& line : MovementItems) {
            line->row.ID = 0;
            if (!line->stockLine) {
                line->row.Store();
                continue;
            }
            const double q = line->stock.BaseQuantityOf(line->row.Float(QStringLiteral("Quantity")));
            TEventLocationStock* stand = nullptr;
            findStandLine(sheet, line->stock.ID, stand);
            // A group type outside 1 to 4 has no column: current is then 0, the adjustment row is
            // still stored, and the stand's adjustment columns stay as they are.
            const char* column = groupType >= 1 && groupType <= 4 ? columns[groupType] : nullptr;
            const double current = column ? stand->Float(QLatin1String(column)) : 0.0;
            TEventLocationStockAdjustment adjustment;
            adjustment.Set(QStringLiteral("EventLocationStockID"), stand->ID);
            adjustment.Set(QStringLiteral("AdjustmentTypeID"), type.ID);
            double moved = q;
            // Say the column holds 5 and the line is 8. Replacing records 8 and moves 3, or -3 for
            // agInventoryIn; adding records 13 and moves 8.
            if (Movement.replaceQuantities) {
                adjustment.Set(QStringLiteral("Quantity"), q);
                moved = q - current;
                if (groupType == agInventoryIn)
                    moved = -moved;
            } else {
                // The stand's column and the line are both in base units.
                adjustment.Set(QStringLiteral("Quantity"), current + q);
            }
            if (column)
                stand->Set(QLatin1String(column), adjustment.Float(QStringLiteral("Quantity")));
            adjustment.Store();
            stand->Store();
            // The line's quantity changes meaning here, from the number entered to the base units
            // moved.
            line->row.Set(QStringLiteral("Quantity"), moved);
            line->row.Set(QStringLiteral("EventID"), Movement.event.ID);
            line->row.Store();
            // Receipts only go to an output procedure: without one none is written.
            if (OutputProcedure)
                receipts.push_back(lineReceipt(*line));
        }
        tx.Commit();
        for (const QStringList& r : receipts)
            Output(r);
    } catch (const std::exception&) {
        SetResult(QStringLiteral("MovementCloseAdjustment Failed - adjustment save operation failed."), rSaveFailed);
    }
}

} // namespace dataaccess
