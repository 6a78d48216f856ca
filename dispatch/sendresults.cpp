/*
 * Takes what the links report about each queued message and brings the activity lines, the till
 * record's update flags and the back-office update records into line with it. TillMessageSent
 * handles progress and completion, TillSendFailed the errors; both first count till-test messages
 * and then drop kinds that are no updates. They share the till record, changed in place in the
 * store: a flag at 1 is an update waiting to be sent, so a completion leaves it standing, while a
 * failure on a line that is no modem sets a higher value back to 1. Update records exist only in
 * SQL mode, and closeUpdateRecord does nothing in file mode.
 */
#include "dispatch/sendresults.h"

#include <QApplication>

#include "components/fTillTest.h"
#include "dispatch/families.h"
#include "links/ethernetlinks.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace dispatch {

using tillstore::TillStruct;

namespace {
using components::TillTestKind;
constexpr int OrdinaryKindLimit = 18;   // kind tags from here on are no updates

// The kind tag comes from the link as sent back by the till's interface: one
// below 0 (a tag above 2^31 as it arrives) is no update either, and must
// not index the till record's update flags.
bool updateKind(int kind) { return kind >= 0 && kind < OrdinaryKindLimit; }
constexpr int CodeUpgradeStart = 10000;
constexpr uint8_t SorrelDeviceType = 12;
constexpr int ModemPortType = 2;

bool sqlMode() { return tillstore::SqlModeActive(); }

// The stored record of the till (a view into the store), or an empty view.
TillStruct storedTill(uint16_t tillId) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    return p ? TillStruct(platform::ByteView(p, TillStruct::Size)) : TillStruct();
}

// Fills ep only as far as the list of online tills knows the till; on false it must not be used.
bool onlineEndpoint(uint16_t tillId, tillstore::SRMStruct& ep) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(tillId, ep);
}

// The callers pass flag 1 after a completion and after errors that end the update, and 0 after
// codes 1, 4 and 6, where the till was not reached or did not answer.
void closeUpdateRecord(uint32_t dbTag, int flag) {
    if (!sqlMode()) return;
    if (UpdateEngine* u = Updates())
        u->CloseTillUpdateRecord(dbTag, flag);
    else
        platform::postJournalOnly(QStringLiteral("No update engine to close update record %1").arg(dbTag));
}

QString completionText(int kind) {
    // Indexed by kind, so the order of the texts must follow the kind numbers.
    static const char* const texts[] = {
        "Prompt update to", "Code upgrade to", "Tax update to",     "Button update to", "Levy update to",
        "Location update to", "Keypad update to", "System update to", "Till update to", "PLU update to",
        "Category update to", "Member update to", "Clerk update to"};
    // Has to come before the table, which would answer with the PLU wording in SQL mode too.
    if (kind == tillstore::ukPLUs && sqlMode()) return QStringLiteral("Stock update to");
    if (kind >= 0 && kind <= tillstore::ukClerks) return QString::fromLatin1(texts[kind]);
    if (kind == tillstore::ukKeypadChange) return QStringLiteral("Keypad change to");
    if (kind == tillstore::uk17) return QStringLiteral("Table name update to");
    return {};
}

// Everything that is not PLUs or members falls to the clerks' list, so callers must check the kind
// first, as TillMessageSent does.
size_t pendingListOf(int kind) {
    switch (kind) {
    case tillstore::ukPLUs: return TillStruct::PendingPLUs;
    case tillstore::ukMembers: return TillStruct::PendingMembers;
    default: return TillStruct::PendingClerks;
    }
}

QString pendingListName(int kind) {
    switch (kind) {
    case tillstore::ukPLUs: return QStringLiteral("PLU");
    case tillstore::ukMembers: return QStringLiteral("Member");
    default: return QStringLiteral("Clerk");
    }
}
} // namespace

QString UpdateKindName(int kind) {
    const QString name = tillstore::UpdateKindName(kind, sqlMode());
    return QStringLiteral("#%1-%2").arg(kind).arg(name.isEmpty() ? QStringLiteral("Unknown") : name);
}

QString SendErrorName(int code, int kind) {
    static const char* const texts[] = {"ICM to Till communication fault",
                                        "Till not online",
                                        "Invalid id",
                                        "Corrupt Message received by till",
                                        "Message not received by till",
                                        "Corrupt data",
                                        "Till Timeout:Storing message"};
    QString text;
    // The bounds match the seven texts; codes outside them never index the table.
    if (code >= 0 && code <= 6)
        text = QString::fromLatin1(texts[code]);
    else if (code == 7)
        text = kind == 1                  ? QStringLiteral("Sale(s) active in till")
               : kind == 9                ? QStringLiteral("Memory full/Invalid price level")
               : kind >= 10 && kind <= 12 ? QStringLiteral("Memory full")
                                          : QStringLiteral("Message not supported/Invalid data");
    else if (code == 8)
        text = QStringLiteral("Message stuck");
    else
        text = QStringLiteral("Unknown");
    return QStringLiteral("#%1-%2").arg(code).arg(text);
}

QString FormatTillName(const TillStruct* till, uint16_t tillId) {
    // A view without data is treated like a null pointer, so a till missing from the store still
    // gets a readable name.
    if (till && till->data()) return QStringLiteral("%1(#%2)").arg(till->name()).arg(till->tillId());
    return QStringLiteral("Unknown(#%1)").arg(tillId);
}

void TillSendFailed(int portSlot, int count, uint32_t dbTag, int kind, uint16_t tillId, int code) {
    // Counted before the update filter, so that a test message reaches the test data whatever the
    // filter decides about its kind.
    if (kind == TillTestKind)
        if (components::TTestData* tests = components::TillTestData()) tests->AddError(tillId);
    if (!updateKind(kind)) return;

    TillStruct till = storedTill(tillId);
    // Stays null for an unknown till: the error line is still posted, with "Unknown" as the name,
    // and the function then ends because there are no flags to correct.
    const TillStruct* rec = till.data() ? &till : nullptr;
    platform::postOrdinary(QStringLiteral("Error ") + SendErrorName(code, kind) + QStringLiteral(", Till:") +
                           FormatTillName(rec, tillId) + QStringLiteral(" Type:") + UpdateKindName(kind) +
                           QStringLiteral(" Count:") + CountText(count));
    if (!rec) return;
    QApplication::beep();

    tillstore::SRMStruct ep;
    // A failed code upgrade is given up, not repeated: its queued messages are taken off the
    // till's port and its flag is cleared. Code 5 skips this block and leaves the flag as it is.
    if (kind == tillstore::ukCodeUpgrade && code != 5) {
        const bool online = onlineEndpoint(tillId, ep);
        if (online)
            if (links::TBKelvoNet2* port = links::PortSlots().at(ep.Port)) port->DeviceDeQueue(tillId, &ep);
        platform::postOrdinary(QStringLiteral("ERROR: No Code upgrade to ") + FormatTillName(rec, tillId));
        if (sqlMode()) {
            closeUpdateRecord(dbTag, 1);
            if (online) links::SendGetInformation(ep.TillID, ep, till.deviceType());
            if (tillstore::UpdateOptionsWord() != 0) Office().RequestTillUpdatesNow();
        }
        // With code 7 the till has refused the upgrade, for an upgrade because of active sales, so
        // no code reset is raised for it.
        if (code != 7) till.setUpdate(tillstore::ukCodeReset, 1);
        till.setUpdate(tillstore::ukCodeUpgrade, 0);
    }
    // Puts the graphic list back to the empty state ResetTillFlags gives it in file mode, so
    // nothing from the failed keypad update is taken as present in the till.
    if (till.deviceType() == SorrelDeviceType && kind == tillstore::ukKeypad) {
        for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
            till.setGraphicNumber(i, 0);
            till.setGraphicByte(i, 0);
            till.setGraphicChanged(i, 0);
        }
        till.setGraphicListState(1);
    }
    // A till that is not online keeps its flags, so the update still waits in its record.
    if (code == 1) {
        closeUpdateRecord(dbTag, 0);
    } else if (code == 4 || code == 6) {
        // The com port (1 to 11) a serial slot uses; 0 for none or Ethernet.
        const links::TBKelvoNet2* port = links::PortSlots().at(portSlot);
        const int comPort = port && port->PortKind == 0 ? int(port->GetComPort()) : 0;
        // The range test comes first and guards the settings lookup, which is made only for ports
        // 1 to 11.
        const bool modem =
            comPort >= 1 && comPort <= 11 && tillstore::SystemSettings().portSlot(comPort).portType() == ModemPortType;
        // On a modem line the queued messages, the flag and the update record are left alone after
        // a lost message or a timeout.
        if (!modem) {
            closeUpdateRecord(dbTag, 0);
            tillstore::SRMStruct route;
            const bool online = onlineEndpoint(tillId, route);
            // Removes what is still queued for this till under the same kind tag, since the update
            // starts over. The route is passed only when the till is online.
            if (links::TBKelvoNet2* slot = links::PortSlots().at(portSlot))
                slot->DeviceTagDeQueue(tillId, uint8_t(kind), online ? &route : nullptr);
            // A value of 3, for example, goes back to 1 so the update is sent again; 0 and 1 stay
            // as they are.
            if (till.update(kind) > 1) till.setUpdate(kind, 1);
        }
    } else if (sqlMode()) {
        closeUpdateRecord(dbTag, 1);
        if (kind != tillstore::ukCodeUpgrade)
            platform::postOrdinary(QStringLiteral("ERROR: No Update type: ") + UpdateKindName(kind) +
                                   QStringLiteral(", to ") + FormatTillName(rec, tillId));
    }
}

// The count tells the cases apart: 0 is the end of an update, another number is progress, 10000 on
// a code upgrade starts the download, and on a price-level change the count is the level itself.
void TillMessageSent(int portSlot, int count, uint32_t dbTag, int kind, uint16_t tillId, uint32_t linkMs,
                     uint32_t replyMs, uint8_t slot, const QString& address) {
    if (kind == TillTestKind)
        if (components::TTestData* tests = components::TillTestData()) tests->AddSent(tillId, replyMs);
    TillStruct till = storedTill(tillId);
    if (!till.data() || !updateKind(kind)) return;
    const QString name = FormatTillName(&till, tillId);

    // Only the preparation has been sent here, so the function returns before the update record is
    // closed and the flag cleared. If the till has gone offline meanwhile, no download starts.
    if (kind == tillstore::ukCodeUpgrade && count == CodeUpgradeStart) {
        tillstore::SRMStruct ep;
        if (!onlineEndpoint(tillId, ep)) return;
        UpdateEngine* u = Updates();
        if (!u)
            platform::postJournalOnly(QStringLiteral("No update engine for the code upgrade of ") + name);
        else if (!u->StartRAMCodeDownload(dbTag, till, ep))
            platform::postJournalOnly(QStringLiteral("The code download to %1 could not be started").arg(name));
        return;
    }
    // Price-level changes are let through because their count is no progress: the message is
    // already complete.
    if (count != 0 && kind != tillstore::ukPriceLevelChange) {
        tillstore::PostActivityLine(QStringLiteral("Sent.. ") + name + QStringLiteral(", Type:") +
                                        UpdateKindName(kind) + QStringLiteral(" Count:") + CountText(count),
                                    platform::Status);
        return;
    }

    closeUpdateRecord(dbTag, 1);
    bool changed = false;
    // The update record is closed by now, but the flags of the two resets are not touched here.
    if (kind == tillstore::ukCodeReset || kind == tillstore::ukSalesReset) return;
    if (kind == tillstore::ukPriceLevelChange) {
        // Level 3 posts "PLC(plv 3) to" and the till name; count 0 posts no line but still clears
        // the flag below.
        if (count != 0)
            platform::postOrdinary(QStringLiteral("%1%2) to %3").arg(QStringLiteral("PLC(plv ")).arg(count).arg(name));
    } else {
        platform::postOrdinary(QStringLiteral("%1 %2").arg(completionText(kind), name));
    }
    if (kind == tillstore::ukPLUs || kind == tillstore::ukMembers || kind == tillstore::ukClerks) {
        // A flag at 1 was raised again while this update was on its way. Its list is kept, or the
        // new entries would be lost; with a flag of 2 the list is emptied.
        if (till.update(kind) != 1) {
            const size_t list = pendingListOf(kind);
            for (int i = 0; i < TillStruct::PendingListLength; ++i) till.setPending(list, i, 0);
            changed = true;
        }
        if (till.update(tillstore::ukPLUReset) != 1) {
            platform::postJournalOnly(
                QStringLiteral("Reset all_f flag in %1, Till %2").arg(pendingListName(kind)).arg(tillId));
            till.setUpdate(tillstore::ukPLUReset, 0);
            changed = true;
        }
    }
    // The same rule for the kind's own flag. It comes after the list test, which reads this flag
    // and would otherwise see the cleared value.
    if (till.update(kind) != 1) {
        till.setUpdate(kind, 0);
        changed = true;
    }
    // In file mode the till is asked for its information once its last waiting update is done. The
    // flag must be cleared before this, or the finished update would still count as pending.
    if (!sqlMode() && kind != tillstore::ukCodeUpgrade) {
        UpdateEngine* u = Updates();
        tillstore::SRMStruct ep;
        if (u && !u->TillHasPendingUpdates(till) && onlineEndpoint(tillId, ep))
            links::SendGetInformation(ep.TillID, ep, till.deviceType());
    }
    if (changed)
        if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) store->AddRecord(till.data(), till.data(), true);
    if (UpdateEngine* u = Updates()) u->RefreshUpdateColumn();
}

} // namespace dispatch
