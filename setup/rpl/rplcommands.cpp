#include "setup/rpl/rplcommands.h"

#include "dispatch/auditjournal.h"
#include "links/ethernetlinks.h"
#include "platform/files.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "tillstore/activetills.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/liststruct.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "tillstore/updateflags.h"
#include "updates/textconvert.h"

namespace setup::rpl {

namespace {

constexpr int CommandKind = 18;   // kind tag of the commands' till messages
constexpr int CommandPriority = 1;
constexpr uint32_t MaxPortTill = 99999;
constexpr uint16_t RefusedPort = 5;
constexpr int MaxPortText = 800;
constexpr int JournalTextLimit = 254;
constexpr uint32_t MaxButtonValue = 999999999;
constexpr uint16_t MaxSiteNumber = 65000;

tillstore::ListStruct& tills() { return tillstore::RecordStores::instance()->tills(); }

bool onlineTill(uint16_t tillId, tillstore::SRMStruct& endpoint) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(tillId, endpoint);
}

// The message on every receipt-printer port of the till: its peripheral
// ports 1 to 3 that hold a receipt printer, on line port + 1.
void sendToReceiptPrinters(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint,
                           const QByteArray& message) {
    for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct p = till.port(k);
        if (p.port() >= 1 && p.port() <= 3 && p.deviceKind() == 1)
            tillstore::SendDataToTill(endpoint, p.port() + 1,
                                      reinterpret_cast<const uint8_t*>(message.constData()), int(message.size()));
    }
}

void sendOnPort(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint, uint16_t port,
                const QByteArray& message) {
    if (port == 0)
        sendToReceiptPrinters(till, endpoint, message);
    else
        tillstore::SendDataToTill(endpoint, port, reinterpret_cast<const uint8_t*>(message.constData()),
                                  int(message.size()));
}

const uint8_t* bytesOf(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

RplResult queueCommand(uint32_t tillId, const QByteArray& payload) {
    tillstore::SRMStruct endpoint;
    if (!onlineTill(uint16_t(tillId), endpoint)) return RplResult::Dropped;
    const bool queued = tillstore::QueueTillMessage(CommandKind, 0, 0, uint16_t(tillId), int(payload.size()),
                                                    bytesOf(payload), &endpoint, CommandPriority,
                                                    links::DefaultTillDeviceType());
    return queued ? RplResult::Accepted : RplResult::Dropped;
}

RplResult accepted(RplLine&) { return RplResult::Accepted; }

} // namespace

void SaveSettingsAsAfterRun(const RplRunState& run) {
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const uint16_t inForce = settings.updateOptions();
    settings.setUpdateOptions(run.savedUpdateWord);
    if (RplServices().saveGlobalSettings)
        RplServices().saveGlobalSettings();
    else
        tillstore::SaveSystemSettings(settings);
    settings.setUpdateOptions(inForce);
}

RplResult SetRPLUpdateFlag(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Accepted;
    int16_t found = -1;
    const char* c = line.cursor;
    bool on = true;
    if (!ReadRPLKeyword(found, c, "on", "ON", nullptr)) {
        c = line.cursor;
        if (!ReadRPLKeyword(found, c, "off", "OFF", nullptr)) return RplResult::Dropped;
        on = false;
    }
    line.run->savedUpdateWord = on ? 255 : 0;
    // The ticks of the saved word; the refresh below shows the word in
    // force again, which the run holds at 0 until it ends.
    if (RplServices().checkSelectiveUpdateItems) RplServices().checkSelectiveUpdateItems(line.run->savedUpdateWord);
    SaveSettingsAsAfterRun(*line.run);
    if (RplServices().showUpdateMenuChecks) RplServices().showUpdateMenuChecks();
    return RplResult::Accepted;
}

RplResult FlagForceUpdate(RplLine&) {
    tillstore::SetTerminalsKind18Flag(tills(), 0);
    return RplResult::Accepted;
}

RplResult SendRPLPortMessage(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Accepted;
    const char* c = line.cursor;
    uint32_t tillId = 0xFFFF;
    uint16_t port = 0;
    QByteArray text;
    if (!ReadRPLUnsigned(tillId, c, MaxPortTill) || !ReadRPLShort(port, c, 7) || port == RefusedPort ||
        !ReadRPLQuotedText(text, c, MaxPortText))
        return RplResult::Dropped;
    tillstore::UnescapeHexText(text);
    const QByteArray message = updates::ConvertEscapedNuls(text);

    if (tillId != 0) {
        tillstore::SRMStruct endpoint;
        if (!onlineTill(uint16_t(tillId), endpoint)) {
            dispatch::WriteAJLPortText(uint16_t(tillId), port, nullptr);
            return RplResult::Dropped;
        }
        if (port != 0) {
            QByteArray journalled = message;
            tillstore::EscapeNonPrintable(journalled, JournalTextLimit, 0);
            dispatch::WriteAJLPortText(uint16_t(tillId), port, &journalled);
            tillstore::SendDataToTill(endpoint, port, bytesOf(message), int(message.size()));
            return RplResult::Accepted;
        }
        uint8_t* record = tills().FindRecord(uint16_t(tillId));
        if (record)
            sendToReceiptPrinters(tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size)),
                                  endpoint, message);
        return RplResult::Accepted;
    }
    int32_t cursor;
    tillstore::ListStruct& store = tills();
    store.First(cursor);
    while (uint8_t* record = store.Next(cursor)) {
        const tillstore::TillStruct till(platform::ByteView(record, tillstore::TillStruct::Size));
        if (till.tillId() == 0) break;
        tillstore::SRMStruct endpoint;
        if (onlineTill(till.tillId(), endpoint)) sendOnPort(till, endpoint, port, message);
    }
    return RplResult::Accepted;
}

QByteArray KeyPressPayload(uint16_t key) {
    QByteArray p;
    p.append('i');
    platform::appendU16(p, key);
    return p;
}

QByteArray DMBufferPayload(uint8_t flag) {
    QByteArray p;
    p.append('I');
    p.append(char(flag));
    p.append(char(flag));
    p.append('\0');
    return p;
}

RplResult SendKP(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Malformed;
    const char* c = line.cursor;
    uint32_t tillId = 0;
    uint16_t key = 0;
    if (!ReadRPLUnsigned(tillId, c, 0xFFFFFFFFu) || !ReadRPLShort(key, c, 300)) return RplResult::Dropped;
    return queueCommand(tillId, KeyPressPayload(key));
}

RplResult SetDMBuffer(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Malformed;
    const char* c = line.cursor;
    uint32_t tillId = 0;
    uint16_t flag = 0;
    if (!ReadRPLUnsigned(tillId, c, 0xFFFFFFFFu) || !ReadRPLShort(flag, c, 1)) return RplResult::Dropped;
    return queueCommand(tillId, DMBufferPayload(uint8_t(flag)));
}

RplResult SetButtonUpdate(RplLine& line) {
    const char* c = line.cursor;
    uint32_t key = 0;
    if (!ReadRPLUnsigned(key, c, MaxButtonValue)) return RplResult::Malformed;
    tillstore::Record<tillstore::ButtonUpdateRecord> record;
    platform::ByteView b = record.bytes();
    b.setU32(0, key);
    int kind = tillstore::ButtonKindAny;
    uint16_t third = 0;
    if (line.mode != ModeDelete) {
        QByteArray text;
        if (!ReadRPLQuotedText(text, c, 16)) return RplResult::Malformed;
        b.setRawText(4, 17, text);
        uint16_t k = 0;
        if (!ReadRPLNumber(k, c, 4)) {
            kind = tillstore::ButtonKindExact;
        } else {
            kind = k;
            int32_t amount = 0, second = 0;
            if (!ReadRPLSignedMoney(amount, c)) return RplResult::Malformed;
            const bool secondRead = kind == 0 ? ReadRPLSignedMoney(second, c)
                                              : ReadRPLInteger(second, c, int32_t(MaxButtonValue));
            if (!secondRead || !ReadRPLNumber(third, c, MaxButtonValue)) return RplResult::Malformed;
            b.setI32(24, amount);
            b.setI32(28, second);
            b.setU16(32, third);
        }
    }
    b.setU16(22, uint16_t(kind));

    int& handle = line.run->buttonFile;
    if (kind == tillstore::ButtonKindAny || kind == tillstore::ButtonKindExact)
        tillstore::RemoveButtonUpdates(int32_t(key), kind, third, tills(), &handle, false);
    if (handle < 0) return RplResult::Dropped;
    // Appended behind the last whole record, so a record an interrupted
    // write cut short is overwritten rather than followed.
    platform::FileLayer& f = platform::files();
    const qint64 size = f.size(handle);
    const qint64 at = size < 0 ? -1 : size - size % qint64(tillstore::ButtonUpdateRecord::Size);
    if (at < 0 || !platform::writeExactAt(handle, record.data(), qint64(record.size()), at)) {
        if (at >= 0) f.truncate(handle, at);
        f.close(handle);
        handle = -1;
        return RplResult::Dropped;
    }
    line.run->buttonRequest = true;
    return RplResult::Accepted;
}

RplResult SetSiteNumber(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Malformed;
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    uint16_t site = settings.siteNumber();
    const char* c = line.cursor;
    if (!ReadRPLShort(site, c, MaxSiteNumber)) return RplResult::Dropped;
    if (site == settings.siteNumber()) return RplResult::Dropped;
    settings.setSiteNumber(site);
    SaveSettingsAsAfterRun(*line.run);
    line.run->systemRequest = true;
    return RplResult::Accepted;
}

RplResult RequestQuit(RplLine& line) {
    line.run->quitRequested = true;
    return RplResult::Accepted;
}

void RegisterCommandLineKinds() {
    using F = FullResetOnDelete;
    RegisterRPLLineKind("U", 0, F::Never, SetRPLUpdateFlag);
    RegisterRPLLineKind("F", 0, F::Never, FlagForceUpdate);
    RegisterRPLLineKind("V", 0, F::Never, SendRPLPortMessage);
    RegisterRPLLineKind("KP", 0, F::Never, SendKP);
    RegisterRPLLineKind("DM", 0, F::Never, SetDMBuffer);
    RegisterRPLLineKind("B", 0, F::WhenAccepted, SetButtonUpdate);
    RegisterRPLLineKind("S", 0, F::Never, SetSiteNumber);
    RegisterRPLLineKind("Q", 0, F::Never, RequestQuit);
    for (const char* ignored : {"H", "I", "O"}) RegisterRPLLineKind(ignored, 0, F::Never, accepted);
}

} // namespace setup::rpl
