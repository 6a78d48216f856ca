#include "dispatch/families.h"

#include "dispatch/processstruct.h"
#include "platform/hooks.h"
#include "tillstore/sharedhelpers.h"

namespace dispatch {

namespace {
// Named slots, so a started program lists the families nobody registered.
platform::ObjectHook<SaleIntake> sales{"dispatch.saleIntake"};
platform::ObjectHook<UpdateEngine> updates{"dispatch.updateEngine"};
platform::ObjectHook<CardApproval> cards{"dispatch.cardApproval"};
platform::ObjectHook<SqlModeHandlers> sqlMode{"dispatch.sqlModeHandlers"};
platform::ObjectHook<BackOffice> office{"dispatch.backOffice"};
platform::ObjectHook<MemberEntryBuilder> memberEntries{"dispatch.memberEntryBuilder"};
platform::ObjectHook<MemberServices> members{"dispatch.memberServices"};
// Shared by all callers of Office while no back office is installed.
BackOffice noOffice;
ScreenMirrorServices screens;
} // namespace

void RegisterSaleIntake(SaleIntake* family) { sales.install(family); }
void RegisterUpdateEngine(UpdateEngine* family) { updates.install(family); }
void RegisterCardApproval(CardApproval* family) { cards.install(family); }
void RegisterSqlModeHandlers(SqlModeHandlers* family) { sqlMode.install(family); }
void RegisterBackOffice(BackOffice* backOffice) { office.install(backOffice); }
void RegisterMemberEntryBuilder(MemberEntryBuilder* builder) { memberEntries.install(builder); }
void RegisterMemberServices(MemberServices* services) { members.install(services); }

ScreenMirrorServices& ScreenMirror() { return screens; }

// These accessors pass on the slot's pointer untested, so callers must check for null before using
// it; Office alone returns a reference.
SaleIntake* Sales() { return sales.get(); }
UpdateEngine* Updates() { return updates.get(); }
CardApproval* Cards() { return cards.get(); }
SqlModeHandlers* SqlMode() { return sqlMode.get(); }
MemberEntryBuilder* MemberEntries() { return memberEntries.get(); }
MemberServices* Members() { return members.get(); }
BackOffice& Office() {
    // The slot is read once into a local, so the pointer tested is the pointer used.
    BackOffice* o = office.get();
    return o ? *o : noOffice;
}

void PostUnexpected(const Process_Struct& msg) {
    // arg fills the lowest marker left, so the calls must follow the text's order: type 12, length
    // 40, till 3 gives "Msg Type 12, Length 40, Till 3".
    tillstore::PostActivityLine(QStringLiteral("Unexpected Msg, Msg Type %1, Length %2, Till %3")
                                    .arg(unsigned(msg.type()))
                                    .arg(msg.Length)
                                    .arg(msg.TillID),
                                platform::Ordinary);
}

// Posts two lines: the general one first, then one for the journal only that names the family
// lacking a handler.
void PostUnhandled(const Process_Struct& msg, const QString& family) {
    PostUnexpected(msg);
    tillstore::PostActivityLine(
        QStringLiteral("No %1 handler for Msg Type %2, Till %3").arg(family).arg(unsigned(msg.type())).arg(msg.TillID),
        platform::JournalOnly);
}

} // namespace dispatch
