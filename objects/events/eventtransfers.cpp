// Event start and stop on transfers and tags, and a transfer's events found
// from its locations (eventtransfers.h).
#include "objects/events/eventtransfers.h"

#include "framework/bo/boservices.h"
#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/stock/stocktransfer.h"
#include "objects/venue/tag.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
const QString kLog = QStringLiteral("TEvent");

// Time as the fractional day number that the transfer date fields hold.
double now() { return platform::toDateTimeValue(platform::clock().now()); }

// The event at the location and whether the transfer comes before it;
// false when there is neither an open nor a pending one.
bool eventAt(qint32 locationID, qint32& eventID, bool& precede) {
    // Location 0 means the transfer has no location at this end. It counts as "no event" without a
    // lookup, so reconcileEnd clears the event ID.
    if (locationID == 0)
        return false;
    // An open event wins: a pending one is looked for only when no open one is at the location.
    // With event 12 open and event 15 pending at one location, the result is 12 with precede
    // false; without 12 it is 15 with precede true. Both outputs stay untouched when the result is
    // false.
    TEvent probe;
    if (probe.LoadFirstActiveEventAtLocation(locationID)) {
        eventID = probe.ID;
        precede = false;
        return true;
    }
    TEvent pending;
    if (pending.LoadFirstPendingEventAtLocation(locationID)) {
        eventID = pending.ID;
        precede = true;
        return true;
    }
    return false;
}

// ForceCompletionOfTransferPrecedingEvent decides whether there is anything to do; when it returns
// false the transfer is neither saved nor logged. toWarehouse changes only the wording of the log
// line.
void closeTransfer(TEvent& event, TStockTransfer& transfer, bool toWarehouse) {
    if (!transfer.ForceCompletionOfTransferPrecedingEvent(event.ID))
        return;
    transfer.DoNotSaveTransferStockInFamily();
    transfer.GetItems().SetChanged();
    // The save posts the completion: the location movements (and with
    // them the location stock figures) and the stand sheets' pre-event
    // figures. The pre-transfer writes would add the same quantities a
    // second time, so they are not run after it.
    transfer.Save();
    LogLine(kLog, QStringLiteral("transfer completed = ") + transfer.Ref + (toWarehouse ? QStringLiteral(" (warehouse)") : QString()));
}
} // namespace

namespace {
// One end of a transfer: the event at its location (none: 0) and whether
// the transfer precedes it.
void reconcileEnd(qint32 locationID, qint32& eventID, bool& eventPrecede) {
    qint32 id = 0;
    // The lookup works on local copies, so the caller's flag is overwritten only when an event was
    // found.
    bool precede = eventPrecede;
    if (eventAt(locationID, id, precede)) {
        eventID = id;
        eventPrecede = precede;
    } else {
        eventID = 0;
    }
}
} // namespace

void ReconcileDestEvent(TStockTransfer& t) { reconcileEnd(t.DestLocationID, t.DestEventID, t.DestEventPrecede); }

void ReconcileSourceEvent(TStockTransfer& t) { reconcileEnd(t.SourceLocationID, t.SourceEventID, t.SourceEventPrecede); }

QStringList EventLocationsWithoutSales(TEvent& event) {
    QStringList out;
    // Locations is used below without a null test, so the event's subjects have to be active
    // before the loop.
    event.ActivateSubjects_SkipReconcile();
    for (int i = 0; i < event.Locations->GetCount(); ++i) {
        TEventLocation* stand = event.Locations->GetItem(i);
        if (stand->IsRemoved() || stand->LocationID == 0)
            continue;
        // The count is bound to both location and event, as a location serves many events. A stand
        // with 40 sales in event 11 and none in event 12 is listed when 12 is closed.
        const QVariant sales = venue::QueryScalar(*event.DB, QStringLiteral("select count(ID) from tblSale where LocationID = ? and EventID = ?"),
                                                  {SqlInt(stand->LocationID), SqlInt(event.ID)});
        // A count that cannot be read is no proof of sales: the stand is listed.
        if (sales.isValid() && sales.toLongLong() > 0)
            continue;
        const QVariant name =
            venue::QueryScalar(*event.DB, QStringLiteral("select Description from tblLocation where ID = ?"), {SqlInt(stand->LocationID)});
        // When no description can be read, the location's ID stands in, so the stand still appears
        // in the list, for example as "37".
        out << (name.isValid() ? name.toString().trimmed() : QString::number(stand->LocationID));
    }
    return out;
}

QStringList NoSalesConfirmationLines() {
    return {QStringLiteral("Before the event is closed, please note that there are no sales registered for the following locations. "),
            QStringLiteral("If these locations are not Kelvo based, please ensure that the end of day is completed for the appropriate "
                           "system. If they are Kelvo based, ensure the tills are connected to the relavent network & that there are no "
                           "failed sales."),
            QString(), QStringLiteral("Do you want to continue closing this event?")};
}

// Completes the pending and in-transit transfers bound for this event in two passes, first those
// to stands and then those to warehouses, and afterwards calls the table update procedure for
// tblStockTransfer. A failure in any of these steps is shown and leaves as an exception, so a
// caller that gets a normal return knows all three were gone through.
void TEvent::PerformEventStart_WriteCompletedTransfers() {
    if (ID == 0)
        return;
    LogLine(kLog, QStringLiteral("WriteCompletedTransfers BEGIN "));
    ActivateSubjects_SkipReconcile();
    LogLine(kLog, QStringLiteral("locations = ") + QString::number(Locations->GetCount()));
    // Shared by both passes, which differ only in the warehouse filter. The filter has to be
    // complete before Load, since it decides which transfers are fetched.
    auto load = [&](TmgrStockTransfer& list, TBooleanFilter warehouse) {
        list.DB->DirectorCode = DB->DirectorCode;
        list.Filter.DestEventID = ID;
        list.Filter.TransferStates.AddPending();
        list.Filter.TransferStates.AddTransit();
        list.Filter.DestLocationWarehouse = warehouse;
        list.Load();
    };
    try {
        TmgrStockTransfer toStands;
        load(toStands, bfFilterNo);
        // The transfers are loaded once and matched to the stands by destination. With stands at
        // locations 3 and 5 and transfers to 3, 5 and 9, the first two are closed and the one to 9
        // stays as it is.
        for (int s = 0; s < Locations->GetCount(); ++s) {
            const TEventLocation* stand = Locations->GetItem(s);
            LogLine(kLog, QStringLiteral("transfers to close = ") + QString::number(toStands.GetCount()));
            for (int i = 0; i < toStands.GetCount(); ++i) {
                TStockTransfer* t = toStands.GetItem(i);
                // The list is not reloaded between stands, so a transfer completed for an earlier
                // stand is still in it. The state test keeps it from being closed again when two
                // stand rows share a location.
                if (!t->IsRemoved() && t->TransferState != tsComplete && t->DestLocationID == stand->LocationID)
                    closeTransfer(*this, *t, false);
            }
        }
        // A warehouse need not be one of the event's stands, so this pass compares no locations:
        // every transfer the filter returns and that is not removed goes to closeTransfer.
        TmgrStockTransfer toWarehouses;
        load(toWarehouses, bfFilterYes);
        LogLine(kLog, QStringLiteral("transfers to close = ") + QString::number(toWarehouses.GetCount()));
        for (int i = 0; i < toWarehouses.GetCount(); ++i)
            if (!toWarehouses.GetItem(i)->IsRemoved())
                closeTransfer(*this, *toWarehouses.GetItem(i), true);
    } catch (const std::exception& e) {
        // The log gets the exception's own text, the user only the general message. The rethrow
        // passes the same exception on, so the procedure call below is not reached.
        LogLine(kLog, QStringLiteral("Error completing pre-event transfers: ") + QString::fromLocal8Bit(e.what()));
        ShowError(QStringLiteral("Error completing pre-event transfers"));
        throw;
    }
    // Runs after both passes, when the transfers have been saved, and also when there were none to
    // close. A missing datasource is handled like a failed call.
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds || !ds->CallStoredProcedureObjectTableUpdate(QStringLiteral("tblStockTransfer"))) {
        ShowError(QStringLiteral("Error completing pre-event transfers"));
        throw framework::Exception(QStringLiteral("Error completing pre-event transfers"));
    }
    LogLine(kLog, QStringLiteral("WriteCompletedTransfers END "));
}

void TEvent::PerformEventStart_WriteTagStartBalance() {
    if (ID == 0)
        return;
    // The tag types of this event's type and those of no type that reset.
    const auto types = venue::QueryColumn(
        *DB, QStringLiteral("select ID from tblTagType where ResetBalance = 'Y' and ( COALESCE(EventTypeID, 0) = 0 or EventTypeID = ? ) order by ID"),
        {SqlInt(EventTypeID)});
    for (const QVariant& typeID : types) {
        // A type without a reset amount reads as 0, so its tags are emptied and not skipped.
        const double amount =
            venue::QueryScalar(*DB, QStringLiteral("select COALESCE(ResetAmount, 0) from tblTagType where ID = ?"), {SqlInt(typeID.toInt())})
                .toDouble();
        venue::TmgrTag tags;
        // Set before Load so that the list reads its own tags by the filter below and does not
        // draw on a shared reference list.
        tags.LoadFromReferenceFlag = false;
        tags.ReferenceManager = nullptr;
        tags.DB->DirectorCode = DB->DirectorCode;
        tags.Filter.TagTypeID = typeID.toInt();
        tags.Load();
        for (int i = 0; i < tags.GetCount(); ++i) {
            venue::TTag* tag = tags.GetItem(i);
            if (tag->IsRemoved())
                continue;
            // The balance write leaves its history row (tag.h).
            tag->Balance = amount;
            tag->WriteBalance = true;
            tag->NoHistory = false;
            tag->SetChanged();
            tag->Save();
            // The outcome of a save is read from the tag's DB object, so it is tested after each
            // one. The first failure ends the run, and the tags and types after it are not
            // reached.
            if (tag->DB->IsSaveErr())
                throw framework::Exception(QStringLiteral("Error initializing tag balances"));
        }
    }
}

// Sends what is left at each stand back to the location that supplies it, as one completed
// transfer per stand, and returns how many were saved. With four stands, one of them without a
// supplying location and one whose close-out quantities are all 0, the result is 2.
int TEvent::PerformEventStop_EndEventTransfers() {
    ActivateSubjects_SkipReconcile();
    int written = 0;
    for (int s = 0; s < Locations->GetCount(); ++s) {
        TEventLocation* stand = Locations->GetItem(s);
        if (stand->IsRemoved() || stand->LocationID == 0)
            continue;
        // A null column and a location row that is not found both end as 0, and the stand is
        // passed over: there is nowhere to send its stock.
        const qint32 supply =
            venue::QueryScalar(*DB, QStringLiteral("select COALESCE(TransferFromLocationID, 0) from tblLocation where ID = ?"),
                               {SqlInt(stand->LocationID)})
                .toInt();
        if (supply == 0)
            continue;
        TStockTransfer transfer;
        transfer.DB->DirectorCode = DB->DirectorCode;
        transfer.DestEventInternal = true;
        transfer.SourceLocationID = stand->LocationID;
        transfer.DestLocationID = supply;
        // One clock reading serves all three dates, so they are exactly equal within a transfer.
        transfer.SourceDate = transfer.DestDate = transfer.ActualDate = now();
        // Stocks has to be created before it can be filled, and the loop below uses it without a
        // null test.
        stand->CreateSubjects();
        stand->LoadSubjects();
        for (int i = 0; i < stand->Stocks->GetCount(); ++i) {
            const TEventLocationStock* line = stand->Stocks->GetItem(i);
            // Lines closed out at 0 have nothing to return and lines without a stock ID name no
            // item; leaving them out is what lets HasItems below recognise a stand with nothing to
            // send.
            if (line->IsRemoved() || line->CloseOutQty == 0 || line->StockID == 0)
                continue;
            TStockTransferItem* item = transfer.GetItems().Add();
            item->StockID = line->StockID;
            item->Amount = line->CloseOutQty;
            // Only the first character of the stand's unit type is passed on, so "Case" becomes
            // "C". With an empty unit type the item keeps its own default.
            if (!stand->UnitType.isEmpty())
                item->VirtualUnitType = stand->UnitType.left(1);
        }
        // Tested before a transfer number is generated, so a stand with nothing to return uses up
        // no number.
        if (!transfer.HasItems())
            continue;
        // The transfer is complete from its first save and is never stored as pending or in
        // transit.
        transfer.TransferState = tsComplete;
        transfer.GenerateUniqueTransferNumber();
        transfer.GetItems().SetChanged();
        transfer.SetChanged();
        transfer.Save();
        ++written;
    }
    return written;
}

} // namespace objects
