#include "dispatch/processor.h"
#include "services/programhooks.h"

#include <cstring>
#include <optional>
#include <vector>

#include "dispatch/auditjournal.h"
#include "dispatch/families.h"
#include "dispatch/functions.h"
#include "dispatch/incoming.h"
#include "dispatch/messagetypes.h"
#include "dispatch/replies.h"
#include "dispatch/sendresults.h"
#include "dispatch/tillstart.h"
#include "dispatch/tipstakings.h"
#include "platform/clock.h"
#include "platform/mainthread.h"
#include "services/kmbridge.h"
#include "tillstore/activetills.h"
#include "tillstore/firmware.h"
#include "tillstore/liststruct.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"

namespace dispatch {

using tillstore::SRMStruct;
using tillstore::TillStruct;

namespace {
constexpr int MaxTableDestination = 255;
constexpr int MessageEntrySize = 8;

void mainList(const QString& text) { tillstore::PostActivityLine(text, platform::MainListed); }

bool sqlMode() { return tillstore::SqlModeActive(); }

TillStruct storedTill(uint16_t tillId) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    return p ? TillStruct(platform::ByteView(p, TillStruct::Size)) : TillStruct();
}

void writeRow(const TillStruct& till) {
    if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) store->AddRecord(till.data(), till.data(), true);
}

// Start and version messages carry the build at 9-10; a short one has none.
void zeroShortBuild(Process_Struct& msg) {
    if (msg.Length < 11) msg.setU16(9, 0);
}

QString versionOf(uint16_t version, uint16_t build) { return tillstore::FormatCodeVersion(version, build); }

bool forwardTillMessage(Process_Struct& msg, const SRMStruct& ep) {
    const uint16_t destination = msg.u16(1);
    const uint16_t sender = uint16_t(msg.TillID);
    msg.setU16(1, sender);
    const QByteArray bytes(reinterpret_cast<const char*>(msg.Data), msg.Length);
    SRMStruct to;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    if (online && online->FindTill(destination, to)) {
        SendReply(destination, to, bytes, 2);
        platform::postJournalOnly(QStringLiteral("Sent Msg to Destination %1").arg(destination));
    } else {
        mainList(QStringLiteral("Bounce Msg, till not online # %1, Send back to %2").arg(destination).arg(sender));
        SendReply(sender, ep, bytes, 2);
    }
    return true;
}

void tableOrRedirect(Process_Struct& msg, const SRMStruct& ep) {
    const uint8_t code = msg.Data[3];
    if (code == 'D') {
        HandleRedirectedPrint(msg, ep);
        return;
    }
    if (msg.u16(1) > MaxTableDestination) {
        platform::postJournalOnly(
            QStringLiteral("Redirect Table Msg# %1, From %2, To %3").arg(code).arg(msg.TillID).arg(msg.u16(1)));
        forwardTillMessage(msg, ep);
        return;
    }
    if (!sqlMode()) return;
    switch (code) {
    case 'n': case '5': case '=': case '>': case 'o': case 'q':
        if (SqlModeHandlers* h = SqlMode())
            h->TableMessage(code, msg, ep);
        else
            PostUnhandled(msg, QStringLiteral("restaurant table"));
        break;
    default:
        break;
    }
}

void messageProfile(const Process_Struct& msg) {
    if (!sqlMode()) return;
    const TillStruct till = storedTill(uint16_t(msg.TillID));
    if (!till.data()) return;
    if (SqlModeHandlers* h = SqlMode())
        h->MessageProfile(msg, till);
    else
        PostUnhandled(msg, QStringLiteral("message profile"));
}

// The boot log row is written through the main window's general query, so
// it is written on the main thread (where the processor runs); a caller on
// another thread hands over a copy of the record and does not wait. A row
// that cannot be written is lost and processing goes on.
//
// Its reset type says where the reset came from, as the till manager reads
// it: 0 a reset made at the till (the cold boot with reset), 1 one the back
// office asked for (the cold boot with record reload, which answers the
// pending code-reset update).
enum BootLogReset : uint8_t { ResetAtTill = 0, ResetFromBackOffice = 1 };

void writeBootLogRow(const TillStruct& till, BootLogReset resetType) {
    if (!till.data()) return;
    QByteArray copy(reinterpret_cast<const char*>(till.data()), int(TillStruct::Size));
    platform::postToMain([copy, resetType]() mutable {
        const TillStruct row{platform::ByteView(copy)};
        services::InsertBootLogRow(&row, resetType);
    });
}

void coldBootWithReset(Process_Struct& msg, uint16_t tillId) {
    TillStartInfo info;
    const TillStruct till = HandleTillStart(tillId, &msg, info, true, true, 1);
    if (till.data()) writeRow(till);
    SyncTillUpdateFlagsById(tillId);
    if (till.data()) {
        // The row keeps the last sale the till made before it booted.
        writeBootLogRow(till, ResetAtTill);
        till.setLastSaleNumber(0);
        platform::postOrdinary(QStringLiteral("%1 %2 (v%3)")
                                   .arg(QStringLiteral("cold boot"), info.Name, versionOf(msg.u16(1), msg.u16(9))));
    } else {
        platform::postOrdinary(QStringLiteral("%1 %2").arg(QStringLiteral("cold boot"), info.Name));
    }
}

// The boot of a till that reloads its record, once the back office has
// answered (reloaded: its copy of the record given, when it has the till).
// A stored record takes the bytes the reload changed in the copy it was
// given; what the record got meanwhile stays.
void reloadedBoot(Process_Struct& msg, uint16_t tillId, const QByteArray& given,
                  const std::optional<QByteArray>& reloaded) {
    TillStruct till = storedTill(tillId);
    std::vector<uint8_t> scratch(TillStruct::Size, 0);
    const bool complete = reloaded && reloaded->size() >= qsizetype(TillStruct::Size) && given.size() >= reloaded->size();
    if (till.data()) {
        if (complete)
            for (size_t i = 0; i < TillStruct::Size; ++i)
                if (reloaded->at(qsizetype(i)) != given.at(qsizetype(i))) till.data()[i] = uint8_t(reloaded->at(qsizetype(i)));
        // The row carries the reported version and the last sale made before
        // the boot, which the reload clears.
        {
            QByteArray before(reinterpret_cast<const char*>(till.data()), int(TillStruct::Size));
            const TillStruct row{platform::ByteView(before)};
            row.setCodeVersion(msg.u16(1));
            row.setBuild(msg.u16(9));
            writeBootLogRow(row, ResetFromBackOffice);
        }
        till.setUpdate(tillstore::ukCodeReset, 0);
        till.setLastSaleNumber(0);
        writeRow(till);
        till.setCodeVersion(msg.u16(1));
        till.setBuild(msg.u16(9));
    } else {
        if (complete) std::memcpy(scratch.data(), reloaded->constData(), TillStruct::Size);
        const TillStruct s(platform::ByteView(scratch.data(), scratch.size()));
        s.setCodeVersion(msg.u16(1));
        s.setBuild(msg.u16(9));
    }
    const TillStruct shown = till.data() ? till : TillStruct(platform::ByteView(scratch.data(), scratch.size()));
    platform::postOrdinary(QStringLiteral("%1 %2 (v%3)")
                               .arg(QStringLiteral("cold boot"))
                               .arg(tillId)
                               .arg(tillstore::FormatTillCodeVersion(shown)));
    TillStartInfo info;
    if (till.data() && tillstore::TillCodeVersionDiffers(till)) {
        platform::postOrdinary(QStringLiteral("ERROR: No Code upgrade to ") + FormatTillName(&till, tillId));
        HandleTillStart(tillId, &msg, info, true, true, 0);
    } else {
        HandleTillStart(tillId, &msg, info, true, true, 1);
    }
    SyncTillUpdateFlagsById(tillId);
}

void coldBootWithReload(Process_Struct& msg, uint16_t tillId) {
    if (!sqlMode()) {
        reloadedBoot(msg, tillId, {}, std::nullopt);
        return;
    }
    // In SQL mode the record is reloaded from the back office first; the
    // boot goes on when it has answered.
    const TillStruct till = storedTill(tillId);
    const QByteArray given = till.data() ? QByteArray(reinterpret_cast<const char*>(till.data()), int(TillStruct::Size))
                                         : QByteArray(int(TillStruct::Size), '\0');
    Office().LoadTillRecordFromSQL(tillId, given, [msg, tillId, given](std::optional<QByteArray> reloaded) mutable {
        reloadedBoot(msg, tillId, given, reloaded);
    });
}

void moduleAnnouncement(const Process_Struct& msg) {
    if (msg.TillID != 0) {
        PostUnexpected(msg);
        return;
    }
    if (msg.Data[3] == 0) {
        SRMStruct module;
        module.TillID = 0;
        module.Port = int16_t(msg.Port);
        module.Online = 1;
        module.Socket.Address = msg.Address;
        module.Socket.Slot = msg.Slot;
        SendReply(0, module, {0x0A, 0x01}, 0);
    }
    const QString version = tillstore::FormatFixed(msg.u16(1) * 0.01, 2);
    platform::postOrdinary(
        (msg.Address.isEmpty() ? QStringLiteral("online, ICM Kelvonet v") : QStringLiteral("online, ECM Kelvonet v")) +
        version);
}

bool saleRecord(Process_Struct& msg, const TillStartInfo& info, const SRMStruct& ep) {
    const TillStruct till = storedTill(uint16_t(msg.TillID));
    if (till.data() && till.tillId() != 0) till.setUpdate(tillstore::ukDelayedSaleReminder, 1);
    if (tillstore::SystemSettings().salesIntake() == 0) {
        platform::postJournalOnly(QStringLiteral("Sale not taken while sales intake is off, Till %1 Sale ID %2")
                                      .arg(msg.TillID)
                                      .arg(msg.u16(1)));
        return true;
    }
    SaleIntake* sales = Sales();
    if (!sales) {
        PostUnhandled(msg, QStringLiteral("sales intake"));
        return true;
    }
    try {
        TillContext ctx{info.Name, info.AreaNumber, info.AreaName, ep};
        return sales->HandleTillSaleMessage(msg, ctx, 0);
    } catch (...) {
        platform::postJournalOnly(QStringLiteral("Exception in Store Sales ") + QString::number(platform::tickCount()));
        return true;
    }
}

void screenData(const Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    const TillStruct till = storedTill(tillId);
    // The snoop byte is set while the till is asked for its screen.
    if (!sqlMode() && till.data() && till.tillId() != 0 && till.snoop() == 0) {
        if (ScreenMirror().remove) ScreenMirror().remove(tillId);
        return;
    }
    ScreenMirrorServices& screens = ScreenMirror();
    if (!screens.display || !screens.display(tillId, msg.Data + 1, msg.Length > 0 ? msg.Length - 1 : 0)) return;
    // A new mirror window: it gets the till's keypad panel.
    if (screens.openKeypadPanel)
        screens.openKeypadPanel(tillId, sqlMode() || !till.data() ? QString::number(tillId) : till.name(),
                                till.data() ? till.deviceType() : uint8_t(0));
}

bool keypadChange(const Process_Struct& msg, const SRMStruct& ep) {
    const uint16_t tillId = uint16_t(msg.TillID);
    if (!SendReply(tillId, ep, {ReplyQ}, 0)) return false;
    return TryWriteAJLKeypadLine(tillId, msg.Data[1]);
}

void kitchenItems(Process_Struct& msg) {
    const int n = (int(msg.Length) - 8) / 8;   // truncates toward zero
    msg.setU16(3, uint16_t(n));
    services::KMSendSaleItems(int32_t(msg.TillID), msg.Data + 1, size_t(msg.Length > 0 ? msg.Length - 1 : 0),
                           uint8_t(n), true, 0);
}
} // namespace

bool ProcessTillMessage(Process_Struct& msg) {
    const uint16_t tillId = uint16_t(msg.TillID);
    SRMStruct ep;
    if (tillstore::TActiveTills* online = tillstore::OnlineTills())
        online->TillOnline(ep, tillId, int16_t(msg.Port), true, msg.Slot, msg.Address);

    switch (msg.type()) {
    case tmTillToTill:
        tableOrRedirect(msg, ep);
        return true;
    case tmBanquet:
        services::BanquetPassMessage(int32_t(msg.TillID), msg.Data, msg.Length);
        return true;
    case tmKitchenMonitor:
    case tmKitchenMonitorAlt:
        services::KMPassMessage(int32_t(msg.TillID), msg.Data, msg.Length);
        return true;
    case tmMessageProfile:
        messageProfile(msg);
        return true;
    case tmTillInformation: {
        zeroShortBuild(msg);
        TillStartInfo info;
        HandleTillStart(tillId, &msg, info, false, false, 1);
        return true;
    }
    case tmPowerUp: {
        zeroShortBuild(msg);
        TillStartInfo info;
        if (!HandleTillStart(tillId, &msg, info, false, true, 1).data()) return true;
        SyncTillUpdateFlagsById(tillId);
        platform::postOrdinary(QStringLiteral("%1 %2 (v%3)")
                                   .arg(QStringLiteral("power up"), info.Name, versionOf(msg.u16(1), msg.u16(9))));
        return true;
    }
    case tmColdBootWithReset:
        zeroShortBuild(msg);
        coldBootWithReset(msg, tillId);
        return true;
    case tmPrinterError:
        HandlePrinterError(msg, ep);
        return true;
    case tmColdBoot:
        ColdBootNotice(msg);
        return true;
    case tmColdBootWithReload:
        zeroShortBuild(msg);
        coldBootWithReload(msg, tillId);
        return true;
    default:
        break;
    }

    TillStartInfo info;
    HandleTillStart(tillId, nullptr, info, false, true, 1);
    switch (msg.type()) {
    case tmSaleRecord:
        return saleRecord(msg, info, ep);
    case tmScreenData:
        screenData(msg);
        return true;
    case tmKeypadChange:
        return keypadChange(msg, ep);
    case tmFunctionRequest:
        return ProcessFunctionRequest(msg, ep, info.AreaNumber);
    case tmTipOrTakings:
        return HandleTipOrTakings(msg, ep, info);
    case tmRecord90:
        platform::postOrdinary(QStringLiteral("Rec 90 %1").arg(tillId));
        return true;
    case tmSaleBufferState:
        return HandleSaleBufferState(msg, info, ep);
    case tmAccepted:
        return true;
    case tmKitchenSaleItems:
        kitchenItems(msg);
        return true;
    case tmModuleOnline:
        moduleAnnouncement(msg);
        return true;
    default:
        PostUnexpected(msg);
        return true;
    }
}

} // namespace dispatch
