// The event kinds' display companions, one declaration each (companion.h).

#include "objects/events/eventgui.h"

#include <QComboBox>

#include "framework/bo/companion.h"
#include "objects/events/event.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventtill.h"
#include "objects/events/eventvolunteergroup.h"
#include "objects/venue/media.h"

using namespace framework::bo;

namespace objects {

using framework::bo::Cell;
using framework::bo::Companion;
using framework::bo::Member;
using framework::bo::ObjectOfEntry;
using framework::bo::Shown;

// Each call ties one kind and its list manager to a display declaration. A plain member pointer
// serves as caption where the text is a field of the object itself; a Cell function serves where
// it must be looked up or lies inside a nested object.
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
    // A float's media row shows its cash media's description, the cash
    // media read when the row is shown.
    Companion<TFloatMedia, TmgrFloatMedia>({.name = "TFloatMediaGUI", .caption = Cell<TFloatMedia>([](TFloatMedia& o) {
                                                // A row without cash media shows an empty caption
                                                // and costs no read. Any other row runs one load for
                                                // each time its caption is asked for. Both returns
                                                // must have the type QString, since the lambda's
                                                // return type is deduced from them.
                                                if (o.CashMediaID == 0)
                                                    return QString();
                                                venue::TCashMedia media;
                                                media.ID = o.CashMediaID;
                                                media.Load();
                                                return media.Description;
                                            })});

    Companion<TEventLocationVolunteerGroup, TmgrEventLocationVolunteerGroup>(
        {.name = "TEventLocationVolunteerGroupGUI",
         .caption = Cell<TEventLocationVolunteerGroup>(
             [](TEventLocationVolunteerGroup& o) { return o.VolunteerGroup.Description; })});
}

void TEventGUI::SetLogicalIDByComboBox(TEvent& event, QComboBox* box) {
    // The index is -1 when nothing is selected, and the cast gives null for an entry that is no
    // TEvent, so both cases, like a null box, end in 0 below. The event is changed in memory only;
    // saving it is left to the caller.
    const auto* chosen = box ? dynamic_cast<const TEvent*>(ObjectOfEntry(box, box->currentIndex())) : nullptr;
    event.LogicalID = chosen ? chosen->LogicalID : 0;
}

} // namespace objects
