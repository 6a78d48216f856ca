// The event kinds' display companions, one declaration each (companion.h).

#include "objects/events/eventgui.h"

#include "framework/bo/companion.h"
#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventtill.h"
#include "objects/events/eventvolunteergroup.h"

namespace objects {

using framework::bo::Cell;
using framework::bo::Companion;
using framework::bo::Member;
using framework::bo::Shown;

void InstallEventCompanions() {
    Companion<TEvent, TmgrEvent>({.name = "TEventGUI", .caption = Member<&TEvent::Description>(),
                                  .code = Member<&TEvent::Code>()});
    Companion<TEventHistory, TmgrEventHistory>({.name = "TEventHistoryGUI"});
    Companion<TDeposit, TmgrDeposit>({.name = "TDepositGUI", .caption = Shown<TDeposit>()});

    // Stands hide once removed; their stock lines stay listed as inactive.
    Companion<TEventLocation, TmgrEventLocation>({.name = "TEventLocationGUI", .removedInactive = false});
    Companion<TEventLocationStock, TmgrEventLocationStock>(
        {.name = "TEventLocationStockGUI", .caption = Member<&TEventLocationStock::StockDescription>()});
    Companion<TEventLocationStockAdjustment, TmgrEventLocationStockAdjustment>(
        {.name = "TEventLocationStockAdjustmentGUI"});

    Companion<TEventTillClerk, TmgrEventTillClerk>({.name = "TEventTillClerkGUI"});
    Companion<TFloat, TmgrFloat>({.name = "TFloatGUI"});
    Companion<TFloatMedia, TmgrFloatMedia>({.name = "TFloatMediaGUI"});

    Companion<TEventLocationVolunteerGroup, TmgrEventLocationVolunteerGroup>(
        {.name = "TEventLocationVolunteerGroupGUI",
         .caption = Cell<TEventLocationVolunteerGroup>(
             [](TEventLocationVolunteerGroup& o) { return o.VolunteerGroup.Description; })});
}

} // namespace objects
