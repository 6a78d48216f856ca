// Cash counts and clerk events.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "dataaccess/logtext.h"
#include "dataaccess/module.h"
#include "dataaccess/venueaccess.h"
#include "objects/venue/clerkclock.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace objects::rows;
using namespace framework::db;
namespace venue = objects::venue;

namespace dataaccess {

namespace {
// The count's text: its event, till and location by description, its clerk
// and cashier (the same clerk here) by full name.
QString countInformation(const TCashroom& count, const TClerk& clerk) {
    // The count holds row IDs, so each name is read back by LoadByID and not by the logical number
    // that the till sends.
    TEvent event;
    event.LoadByID(count.Int(QStringLiteral("EventID")));
    TTill till;
    till.LoadByID(count.Int(QStringLiteral("TillID")));
    TLocation location;
    location.LoadByID(count.Int(QStringLiteral("LocationID")));
    return QStringLiteral("Event:") + event.Description() + QStringLiteral(" Till:") + till.Description() +
           QStringLiteral(" Locn:") + location.Description() + QStringLiteral(" Clerk:") + clerk.FullName() +
           QStringLiteral(" Cashier:") + clerk.FullName();
}
} // namespace

// With no clerk set (ID 0), the one with logical ID 0 stands in. The answer is a reference to
// CurrentClerk itself, so a later Clear or load shows through it; callers that need the clerk
// afterwards copy the ID.
TClerk& TDataAccessModuleInterface::ValidatedCurrentClerk() {
    if (CurrentClerk.ID == 0)
        CurrentClerk.LoadByLogicalID(0);
    return CurrentClerk;
}

// Starts a new count in memory and drops one still pending. tillID is the till's logical number;
// the count keeps the row IDs found from it. The count is open only when both the till and an
// event at its location at that time were found.
void TDataAccessModuleInterface::CashCountOpen(int32_t tillID, double time) {
    Log(QStringLiteral("CashCountOpen( TillID:") + QString::number(tillID) + QStringLiteral(" Time:") + LogFixed(time) +
        QStringLiteral(" )"));
    SetResult(QStringLiteral("CashCountOpen OK."), rSuccess);
    CashCount.Clear();
    CashCountMedia.clear();
    CashCountTillMedia.clear();
    CashCountAdded = CashCountOpened = false;
    TTill till;
    const bool tillFound = till.LoadByLogicalID(tillID);
    TLocation location;
    if (tillFound)
        location.LoadByID(till.LocationID());
    CashCount.Set(QStringLiteral("TillID"), till.ID);
    CashCount.Set(QStringLiteral("Created"), time);
    CashCount.Set(QStringLiteral("LocationID"), location.ID);
    TEvent event;
    // The event is looked up only for a location that exists; otherwise event keeps its unloaded
    // ID.
    const bool eventFound = location.Exists() && LoadEventAtLocation(location.ID, time, event);
    CashCount.Set(QStringLiteral("EventID"), event.ID);
    // Till, time and location become current even when the open fails below; clerkMove and
    // clerkClock take their values from them.
    CurrentTill.Assign(&till);
    CurrentTime = time;
    CurrentLocation.Assign(&location);
    // The till is judged first, because without it no location is loaded and the event message
    // would hide the real cause.
    if (!tillFound)
        SetResult(QStringLiteral("CashCountOpen Failed - Invalid Till ID") + RepInt(tillID), rInvalidTill);
    else if (!eventFound)
        SetResult(QStringLiteral("CashCountOpen Failed - No Event found for Till ") + RepInt(tillID), rNoEvent);
    else
        CashCountOpened = true;
}

// Holds one counted media in memory; nothing reaches the database before CashCountClose. Adding
// the same media twice gives two rows, not a sum.
void TDataAccessModuleInterface::CashCountAddMedia(int32_t mediaID, double quantity) {
    Log(QStringLiteral("CashCountAddMedia( MediaID:") + QString::number(mediaID) + QStringLiteral(" Quantity:") +
        LogFixed(quantity) + QStringLiteral(" )"));
    SetResult(QStringLiteral("CashCountAddMedia OK."), rSuccess);
    if (!CashCountOpened) {
        SetResult(QStringLiteral("CashCountAddMedia Failed - No cash count open."), rNothingOpen);
        return;
    }
    TCashMedia media;
    if (!media.LoadByLogicalID(mediaID)) {
        SetResult(QStringLiteral("CashCountAddMedia Failed - Invalid Media ID") + RepInt(mediaID), rInvalidStock);
        return;
    }
    // A denomination is counted in pieces, here all loose with no rolls: quantity 12 gives
    // LooseQuantity 12 and RollQuantity 0. Other media carry one Quantity in the till media rows.
    if (media.Denomination()) {
        auto row = std::make_unique<TCashroomMedia>();
        row->Set(QStringLiteral("CashMediaID"), media.ID);
        row->Set(QStringLiteral("LooseQuantity"), quantity);
        row->Set(QStringLiteral("RollQuantity"), 0.0);
        CashCountMedia.push_back(std::move(row));
    } else {
        auto row = std::make_unique<TCashroomTillMedia>();
        row->Set(QStringLiteral("CashMediaID"), media.ID);
        row->Set(QStringLiteral("Quantity"), quantity);
        CashCountTillMedia.push_back(std::move(row));
    }
    // Set only once a row is held, so a count whose media were all refused still closes as
    // rNothingAdded.
    CashCountAdded = true;
}

// Sets the clerk under whom the open count will be stored; a second call replaces the first. It
// does not count as something added, so a clerk alone is not enough for CashCountClose.
void TDataAccessModuleInterface::CashCountAddClerk(int32_t clerkID) {
    Log(QStringLiteral("CashCountAddClerk( ClerkID:") + QString::number(clerkID) + QStringLiteral(" )"));
    SetResult(QStringLiteral("CashCountAddClerk OK."), rSuccess);
    if (!CashCountOpened) {
        SetResult(QStringLiteral("CashCountAddClerk Failed - no cash count open."), rNothingOpen);
        return;
    }
    CurrentClerk.LoadByLogicalID(clerkID);
}

// Stores the held count with its media rows as one transaction and answers the result ID. The two
// early returns keep the held state, so a host may add media and close again; after an attempt to
// store, the count is gone whatever the outcome.
int32_t TDataAccessModuleInterface::CashCountClose() {
    Log(QStringLiteral("CashCountClose"));
    SetResult(QStringLiteral("CashCountClose OK."), rSuccess);
    if (!CashCountOpened) {
        SetResult(QStringLiteral("CashCountClose Failed - no cashcount open."), rNothingOpen);
        return ResultID();
    }
    if (!CashCountAdded) {
        SetResult(QStringLiteral("CashCountClose Failed - no cashcount added."), rNothingAdded);
        return ResultID();
    }
    try {
        TCashroom count;
        // The row is stamped with the closing time from the platform clock; the time given to
        // CashCountOpen served to find the event.
        count.Set(QStringLiteral("Created"), platform::toDateTimeValue(platform::clock().now()));
        for (const char* c : {"EventID", "TillID", "LocationID"})
            count.Set(QLatin1String(c), CashCount.Get(QLatin1String(c)));
        // The clerk is looked up inside the transaction (which holds the
        // write lock from its start), so on SQLite the look-up takes no read
        // of its own.
        TDbTransaction tx(*Datasource().Global());
        const TClerk& clerk = ValidatedCurrentClerk();
        count.Set(QStringLiteral("ClerkID"), clerk.ID);
        count.Set(QStringLiteral("CashierID"), clerk.ID);
        // The count must be stored before its media, since their CashroomID is the ID it has after
        // this call.
        count.Store();
        for (auto& row : CashCountMedia) {
            TCashroomMedia copy;
            copy.Assign(row.get());
            // Reset after Assign, not before, so that no ID taken over from the held row can
            // remain on the copy.
            copy.ID = 0;
            copy.Set(QStringLiteral("CashroomID"), count.ID);
            copy.Store();
        }
        for (auto& row : CashCountTillMedia) {
            TCashroomTillMedia copy;
            copy.Assign(row.get());
            copy.ID = 0;
            copy.Set(QStringLiteral("CashroomID"), count.ID);
            copy.Store();
        }
        // The text names the count's rows as stored; read in the same
        // transaction, and only for a host that takes output.
        const QString text = OutputProcedure ? countInformation(count, clerk) : QString();
        // Committed before the output, so the host does not hear of a count that is then rolled
        // back.
        tx.Commit();
        if (OutputProcedure)
            Output({QStringLiteral("[CASH COUNT] ") + text});
    } catch (const std::exception&) {
        SetResult(QStringLiteral("CashCountClose Failed - event/till/clerk save operation failed."), rSaveFailed);
    }
    CashCount.Clear();
    CashCountMedia.clear();
    CashCountTillMedia.clear();
    CashCountOpened = CashCountAdded = false;
    return ResultID();
}

// Log-on, log-off and clock records are stored by the call itself, so a host
// that never closes a movement loses none of them.
void TDataAccessModuleInterface::clerkMove(int32_t moveType, const QString& name) {
    Log(name);
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    auto record = std::make_unique<venue::TClerkMovement>();
    // The ID is copied now because a type 2 movement clears CurrentClerk below, before the record
    // is saved.
    record->Clerk.ID = ValidatedCurrentClerk().ID;
    record->SetMoveTypeAsInteger(moveType);
    record->Till.ID = CurrentTill.ID;
    record->Location.ID = CurrentLocation.ID;
    record->MoveDate = CurrentTime;
    bool ok = true;
    // Clerk and till are required, the clerk being reported first; a movement without a location
    // is accepted.
    if (record->Clerk.ID == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Clerk ID") + RepInt(CurrentClerk.LogicalID()), rInvalidClerk);
        ok = false;
    } else if (record->Till.ID == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Till ID") + RepInt(CurrentTill.LogicalID()), rInvalidTill);
        ok = false;
    }
    // Type 2 drops the current clerk even when the movement was refused. It comes after the
    // checks, whose message still reads the clerk's logical ID. The next call then falls back on
    // logical clerk 0.
    if (moveType == 2)
        CurrentClerk.Clear();
    if (ok) {
        ClerkMovements.push_back(std::move(record));
        // Saves at once; a failure in there replaces the OK result set above.
        ClerkHistory_Save();
    }
}

void TDataAccessModuleInterface::clerkClock(bool on, const QString& name) {
    Log(name);
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    auto record = std::make_unique<venue::TClerkClock>();
    record->Clerk.ID = ValidatedCurrentClerk().ID;
    record->Location.ID = CurrentLocation.ID;
    // Exactly one end is filled, and ClerkHistory_Save tells the two kinds apart by it: at time
    // 45000.5 a clock-on holds 45000.5 and 0, a clock-off 0 and 45000.5.
    record->ClockOn = on ? CurrentTime : 0.0;
    record->ClockOff = on ? 0.0 : CurrentTime;
    if (record->Clerk.ID == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Clerk ID") + RepInt(CurrentClerk.LogicalID()), rInvalidClerk);
        return;
    }
    if (record->Location.ID == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Location ID") + RepInt(CurrentLocation.LogicalID()),
                  rInvalidTill);
        return;
    }
    ClerkClocks.push_back(std::move(record));
    ClerkHistory_Save();
}

// Works out the changed clockings in memory first, then stores movements and clockings in two
// separate transactions, so one failing does not undo the other. It returns 0 in every case; a
// failure shows only in the result set by SetResult.
int32_t TDataAccessModuleInterface::ClerkHistory_Save() {
    // Each clerk's clockings, read afresh by clerk; an open one is judged in
    // memory, so an open end stored as 0 rather than NULL is open too.
    std::map<qint32, std::unique_ptr<venue::TmgrClerkClock>> lists;
    // Answers the clerk's first open clocking or null. The list is loaded on the first request and
    // then kept, so a clocking added earlier in this run is found by a later clock-off.
    auto openOf = [&](qint32 clerk) -> venue::TClerkClock* {
        auto& list = lists[clerk];
        if (!list) {
            list = std::make_unique<venue::TmgrClerkClock>();
            list->LoadFromReferenceFlag = false;
            list->Filter.ClerkID = clerk;
            list->Load();
        }
        for (int i = 0; i < list->GetCount(); ++i)
            if (venue::TClerkClock* c = list->GetItem(i); c && c->Clerk.ID == clerk && c->IsActive())
                return c;
        return nullptr;
    };
    // These pointers belong to the managers in lists, which must therefore stay alive until the
    // clockings are saved.
    std::vector<venue::TClerkClock*> changed;
    try {
        for (auto& waiting : ClerkClocks) {
            const qint32 clerk = waiting->Clerk.ID;
            venue::TClerkClock* current = openOf(clerk);
            if (waiting->ClockOn <= 0) {
                // A clock-off without an open clocking is dropped.
                if (current) {
                    current->ClockOff = waiting->ClockOff;
                    current->SetChanged();
                    changed.push_back(current);
                }
            } else if (!current) {
                // A second clock-on is dropped. The location is the clerk
                // type's pay location; without one, where the clerk clocked on.
                venue::TClerkClock* c = lists[clerk]->Add();
                // The clerk must be set before the pay location is loaded, as that location
                // depends on the clerk's type.
                c->Clerk.ID = clerk;
                c->LoadLocationFromClerkTypePay();
                if (c->Location.ID == 0)
                    c->Location.ID = waiting->Location.ID;
                c->ClockOn = waiting->ClockOn;
                c->ClockOff = 0;
                c->SetNew();
                changed.push_back(c);
            }
        }
        // A movement gives its location to an open clocking that has none. This runs after the
        // clock loop, so clockings just started are covered too.
        for (auto& move : ClerkMovements) {
            venue::TClerkClock* current = openOf(move->Clerk.ID);
            if (current && current->Location.ID == 0) {
                current->Location.ID = move->Location.ID;
                current->SetChanged();
                changed.push_back(current);
            }
        }
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk clockings calculations failed."), rSaveFailed);
        // Half-worked changes are not stored; the movements do not depend on them and are still
        // saved below.
        changed.clear();
    }
    // Nothing waiting opens no transaction: a movement's close calls this
    // every time, mostly with nothing to store.
    if (!ClerkMovements.empty()) try {
        TDbTransaction tx(*Datasource().Global());
        for (auto& move : ClerkMovements) {
            move->SetNew();
            move->Save();
            // A failed save that does not throw is turned into an exception here, so Commit is
            // skipped and no movement of the batch is kept.
            if (SaveFailed(*move))
                throw std::runtime_error("clerk movement not stored");
        }
        tx.Commit();
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk movements save operation failed."), rSaveFailed);
    }
    // Emptied whether stored or not, so a failed movement is not tried again by the next call.
    ClerkMovements.clear();
    if (!changed.empty()) try {
        // Saving a clocking also puts the clerk's tag on or off for the
        // event running at its location.
        TDbTransaction tx(*Datasource().Global());
        std::vector<venue::TClerkClock*> saved;
        for (venue::TClerkClock* c : changed) {
            // A clocking can be listed twice, for example when it is clocked on and off in one
            // run, or closed and then given a location. It is saved once, with all its changes.
            if (std::find(saved.begin(), saved.end(), c) != saved.end())
                continue;
            saved.push_back(c);
            c->Save();
            if (SaveFailed(*c))
                throw std::runtime_error("clerk clocking not stored");
        }
        tx.Commit();
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk clockings save operation failed."), rSaveFailed);
    }
    // The waiting records were only requests; what was stored are the clockings held in lists.
    ClerkClocks.clear();
    return 0;
}

} // namespace dataaccess
