// Cash counts and clerk events.
#include <algorithm>

#include "dataaccess/module.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace dataaccess {

TClerk& TDataAccessModuleInterface::ValidatedCurrentClerk() {
    if (CurrentClerk.ID == 0)
        CurrentClerk.LoadByLogicalID(0);
    return CurrentClerk;
}

void TDataAccessModuleInterface::CashCountOpen(int32_t tillID, double time) {
    Log(QString::asprintf("CashCountOpen( TillID:%d Time:%f )", tillID, time));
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
    const bool eventFound = location.Exists() && LoadEventAtLocation(location.ID, time, event);
    CashCount.Set(QStringLiteral("EventID"), event.ID);
    CurrentTill.Assign(&till);
    CurrentTime = time;
    CurrentLocation.Assign(&location);
    if (!tillFound)
        SetResult(QStringLiteral("CashCountOpen Failed - Invalid Till ID") + RepInt(tillID), rInvalidTill);
    else if (!eventFound)
        SetResult(QStringLiteral("CashCountOpen Failed - No Event found for Till ") + RepInt(tillID), rNoEvent);
    else
        CashCountOpened = true;
}

void TDataAccessModuleInterface::CashCountAddMedia(int32_t mediaID, double quantity) {
    Log(QString::asprintf("CashCountAddMedia( MediaID:%d Quantity:%f )", mediaID, quantity));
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
    CashCountAdded = true;
}

void TDataAccessModuleInterface::CashCountAddClerk(int32_t clerkID) {
    Log(QString::asprintf("CashCountAddClerk( ClerkID:%d )", clerkID));
    SetResult(QStringLiteral("CashCountAddClerk OK."), rSuccess);
    if (!CashCountOpened) {
        SetResult(QStringLiteral("CashCountAddClerk Failed - no cash count open."), rNothingOpen);
        return;
    }
    CurrentClerk.LoadByLogicalID(clerkID);
}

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
        count.Set(QStringLiteral("Created"), platform::toDateTimeValue(platform::clock().now()));
        for (const char* c : {"EventID", "TillID", "LocationID"})
            count.Set(QLatin1String(c), CashCount.Get(QLatin1String(c)));
        const qint32 clerk = ValidatedCurrentClerk().ID;
        count.Set(QStringLiteral("ClerkID"), clerk);
        count.Set(QStringLiteral("CashierID"), clerk);
        TDbTransaction tx(*Datasource().Global());
        count.Store();
        for (auto& row : CashCountMedia) {
            TCashroomMedia copy;
            copy.Assign(row.get());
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
        tx.Commit();
        Output({QStringLiteral("[CASH COUNT] ") + CashroomInformationString(count)});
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
    auto record = std::make_unique<TClerkMovement>();
    record->Set(QStringLiteral("ClerkID"), ValidatedCurrentClerk().ID);
    record->Set(QStringLiteral("MoveTypeID"), moveType);
    record->Set(QStringLiteral("TillID"), CurrentTill.ID);
    record->Set(QStringLiteral("LocationID"), CurrentLocation.ID);
    record->Set(QStringLiteral("MoveDate"), CurrentTime);
    bool ok = true;
    if (record->Int(QStringLiteral("ClerkID")) == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Clerk ID") + RepInt(CurrentClerk.LogicalID()), rInvalidClerk);
        ok = false;
    } else if (record->Int(QStringLiteral("TillID")) == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Till ID") + RepInt(CurrentTill.LogicalID()), rInvalidTill);
        ok = false;
    }
    if (moveType == 2)
        CurrentClerk.Clear();
    if (ok) {
        ClerkMovements.push_back(std::move(record));
        ClerkHistory_Save();
    }
}

void TDataAccessModuleInterface::clerkClock(bool on, const QString& name) {
    Log(name);
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    auto record = std::make_unique<TClerkClock>();
    record->Set(QStringLiteral("ClerkID"), ValidatedCurrentClerk().ID);
    record->Set(QStringLiteral("LocationID"), CurrentLocation.ID);
    record->Set(QStringLiteral("ClockOn"), on ? CurrentTime : 0.0);
    record->Set(QStringLiteral("ClockOff"), on ? 0.0 : CurrentTime);
    if (record->Int(QStringLiteral("ClerkID")) == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Clerk ID") + RepInt(CurrentClerk.LogicalID()), rInvalidClerk);
        return;
    }
    if (record->Int(QStringLiteral("LocationID")) == 0) {
        SetResult(name + QStringLiteral(" Failed - Invalid Location ID") + RepInt(CurrentLocation.LogicalID()),
                  rInvalidTill);
        return;
    }
    ClerkClocks.push_back(std::move(record));
    ClerkHistory_Save();
}

namespace {
TClerkClock* openClockingOf(std::vector<std::unique_ptr<TClerkClock>>& list, qint32 clerkID) {
    for (auto& c : list)
        if (c->Int(QStringLiteral("ClerkID")) == clerkID && c->Float(QStringLiteral("ClockOn")) > 0 &&
            c->Float(QStringLiteral("ClockOff")) <= 0)
            return c.get();
    return nullptr;
}
} // namespace

int32_t TDataAccessModuleInterface::ClerkHistory_Save() {
    // The open clockings of the clerks of the waiting records.
    std::vector<std::unique_ptr<TClerkClock>> open;
    std::vector<qint32> loaded;
    auto openOf = [&](qint32 clerk) {
        if (std::find(loaded.begin(), loaded.end(), clerk) == loaded.end()) {
            loaded.push_back(clerk);
            for (auto& c : LoadRows<TClerkClock>({{QStringLiteral("ClerkID"), SqlInt(clerk)}}))
                if (c->Float(QStringLiteral("ClockOn")) > 0 && c->Float(QStringLiteral("ClockOff")) <= 0)
                    open.push_back(std::move(c));
        }
        return openClockingOf(open, clerk);
    };
    std::vector<TClerkClock*> changed;
    try {
        for (auto& waiting : ClerkClocks) {
            const qint32 clerk = waiting->Int(QStringLiteral("ClerkID"));
            TClerkClock* current = openOf(clerk);
            if (waiting->Float(QStringLiteral("ClockOn")) <= 0) {
                // A clock-off without an open clocking is dropped.
                if (current) {
                    current->Set(QStringLiteral("ClockOff"), waiting->Float(QStringLiteral("ClockOff")));
                    changed.push_back(current);
                }
            } else if (!current) {
                // A second clock-on is dropped.
                auto c = std::make_unique<TClerkClock>();
                TClerk clerkRow;
                clerkRow.LoadByID(clerk);
                c->Set(QStringLiteral("ClerkID"), clerk);
                c->Set(QStringLiteral("LocationID"), clerkRow.Int(QStringLiteral("PayLocationID")));
                c->Set(QStringLiteral("ClockOn"), waiting->Float(QStringLiteral("ClockOn")));
                changed.push_back(c.get());
                open.push_back(std::move(c));
            }
        }
        for (auto& move : ClerkMovements) {
            TClerkClock* current = openOf(move->Int(QStringLiteral("ClerkID")));
            if (current && current->Int(QStringLiteral("LocationID")) == 0) {
                current->Set(QStringLiteral("LocationID"), move->Int(QStringLiteral("LocationID")));
                changed.push_back(current);
            }
        }
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk clockings calculations failed."), rSaveFailed);
        changed.clear();
    }
    try {
        TDbTransaction tx(*Datasource().Global());
        for (auto& move : ClerkMovements)
            move->Store();
        tx.Commit();
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk movements save operation failed."), rSaveFailed);
    }
    ClerkMovements.clear();
    try {
        TDbTransaction tx(*Datasource().Global());
        for (TClerkClock* c : changed)
            c->Store();
        tx.Commit();
    } catch (const std::exception&) {
        SetResult(QStringLiteral("Operation Failed - clerk clockings save operation failed."), rSaveFailed);
    }
    ClerkClocks.clear();
    return 0;
}

} // namespace dataaccess
