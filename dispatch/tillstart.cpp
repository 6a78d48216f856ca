/*
 * Brings a till's record up to date when the till reports its start, or creates the record on
 * first contact. HandleTillStart empties the names in the answer and passes on to
 * FindOrAddStartingTill, which takes over versions and device type and, if asked, lets
 * ResetTillFlags raise the updates again. SyncTillUpdateFlags is the lighter step: it sets
 * half-sent updates back to their beginning and raises nothing new, except for device type 10. The
 * returned TillStruct is a view into the till store, or has no data when there is no record.
 */
#include "dispatch/tillstart.h"

#include <vector>

#include "dispatch/families.h"
#include "dispatch/processstruct.h"
#include "platform/translate.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"

namespace dispatch {

using tillstore::TillStruct;

namespace {
constexpr uint8_t SorrelDeviceType = 12;
constexpr int FurtherFlag = 23;   // the flag start-ups may clear

bool sqlMode() { return tillstore::SqlModeActive(); }

TillStruct view(uint8_t* p) { return p ? TillStruct(platform::ByteView(p, TillStruct::Size)) : TillStruct(); }

// Tills 2000 to 2019 reporting device type 5 are of type 6.
bool reportsSixAsFive(uint16_t tillId, uint8_t type) { return tillId >= 2000 && tillId <= 2019 && type == 5; }

struct Reported {
    uint16_t version, first, second, build;
    uint8_t deviceType;
};
Reported reported(const Process_Struct& m) {
    // The values follow the order of the struct, not of the message: the device type at byte 8
    // comes last, after the build read from byte 9.
    return {m.u16(1), m.u16(3), m.u16(5), m.u16(9), m.Data[8]};
}

void takeOverVersions(const TillStruct& till, const Reported& r) {
    till.setCodeVersion(r.version);
    till.setBuild(r.build);
    till.setFirstFurtherVersion(r.first);
    till.setSecondFurtherVersion(r.second);
}

void reportInformation(uint16_t tillId, const Reported& r, uint8_t deviceType) {
    // Version and build travel as one number with the build in the upper half: version 300 and
    // build 2 give 131372.
    Office().TillInformationSet(tillId, {QString::number(uint32_t(r.version) + 65536u * r.build),
                                         QString::number(deviceType), QString::number(r.first),
                                         QString::number(r.second), QString(), QString(), QString()});
}

void clearSorrelKeypad(const TillStruct& till) {
    for (int i = 0; i < TillStruct::GraphicListLength; ++i) {
        till.setGraphicNumber(i, 0);
        till.setGraphicByte(i, 0);
        till.setGraphicChanged(i, 0);
    }
}
} // namespace

void ResetTillFlags(const TillStruct& till) {
    // The button update starts again from its first entry, and a till that
    // restarts reports no key presses until it is asked again.
    till.setButtonUpdatePosition(0);
    till.setSnoop(0);
    if (till.deviceType() == SorrelDeviceType) {
        if (!sqlMode()) clearSorrelKeypad(till);
        till.setGraphicListState(1);
    }
    // Code upgrade and code reset are left out, so a till that merely restarts is not made to load
    // its code again.
    for (int kind = 0; kind <= tillstore::ukSalesReset; ++kind)
        if (kind != tillstore::ukCodeUpgrade && kind != tillstore::ukCodeReset) till.setUpdate(kind, 1);
    platform::postJournalOnly(QStringLiteral("ResetTillFlags - all_f, Till %1").arg(till.tillId()));
    till.setUpdate(tillstore::ukPLUReset, 1);
    for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks}) {
        // Overwrites whatever the lists held: -1 in the first entry and zeros behind it, unlike
        // the all-zero list TillMessageSent leaves after a completed update.
        till.setPending(list, 0, -1);
        for (int i = 1; i < TillStruct::PendingListLength; ++i) till.setPending(list, i, 0);
    }
    // Comes after the loop so that this flag ends at 0 even if the loop has raised it.
    till.setUpdate(FurtherFlag, 0);
}

void SyncTillUpdateFlags(const TillStruct& till) {
    if (!till.data()) return;
    if (till.deviceType() == 10) ResetTillFlags(till);
    // Logs before it writes, so the journal shows the value that was lost: a flag of 4 is logged
    // as count 4 and then becomes 1.
    auto settle = [&](int kind) {
        platform::postJournalOnly(QStringLiteral("Synch Update Flag %1 - Count %2, Till %3")
                                      .arg(kind)
                                      .arg(till.update(kind))
                                      .arg(till.tillId()));
        till.setUpdate(kind, 1);
    };
    // Values above 1 belong to an update that was under way and go back to 1 to be sent from the
    // start; 0 and 1 stay. A waiting code reset is dropped, and a code upgrade keeps its value.
    for (int kind = 0; kind <= tillstore::ukKeypadChange; ++kind) {
        if (kind == tillstore::ukCodeReset)
            till.setUpdate(kind, 0);
        else if (kind != tillstore::ukCodeUpgrade && till.update(kind) > 1)
            settle(kind);
    }
    if (till.update(tillstore::ukPLUs) > 0 && till.update(tillstore::ukPLUReset) > 1) settle(tillstore::ukPLUReset);
}

void SyncTillUpdateFlagsById(uint16_t tillId) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    // An unknown till gives an empty view, on which the call returns at once.
    SyncTillUpdateFlags(view(p));
}

TillStruct HandleTillStart(uint16_t tillId, Process_Struct* start, TillStartInfo& info, bool resetFlags,
                           bool clearFurtherFlag, uint8_t updateByte) {
    // The search fills the area name only when the area is found, so a name left from an earlier
    // till would otherwise remain.
    info.Name.clear();
    info.AreaName.clear();
    return FindOrAddStartingTill(tillId, start, info, resetFlags, clearFurtherFlag, updateByte);
}

TillStruct FindOrAddStartingTill(uint16_t tillId, Process_Struct* start, TillStartInfo& info, bool resetFlags,
                                 bool clearFurtherFlag, uint8_t updateByte) {
    tillstore::ListStruct* tills = tillstore::ProcessTillStore();
    // Till number 0 is refused, since a record with ID 0 marks the end of the tills in use.
    if (!tills || tillId == 0) return {};
    TillStruct till = view(tills->FindRecord(tillId));
    if (till.data()) {
        info.Name = till.name();
        info.AreaNumber = uint16_t(till.areaNumber());
        if (info.AreaNumber != 0)
            if (auto* stores = tillstore::RecordStores::instance())
                if (uint8_t* a = tillstore::FindRecordByNumber(info.AreaNumber, stores->store(tillstore::StoreKind::Area)))
                    info.AreaName = tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)).name();
        // Without a start message this is a plain lookup: the names are filled in and the record
        // stays unchanged.
        if (!start) return till;
        const Reported r = reported(*start);
        if (!sqlMode()) {
            // Must run before takeOverVersions, which overwrites the stored values compared here.
            // A stored 0 means nothing was recorded yet and gives no warning: 300 against a
            // reported 301 warns, 0 against 301 does not.
            const bool differs = (till.codeVersion() != 0 && till.codeVersion() != r.version) ||
                                 (till.build() != 0 && till.build() != r.build);
            const uint8_t t = r.deviceType;
            const bool checked = !(t == 2 || (t >= 7 && t <= 11)) && t < 250;
            if (differs && checked)
                platform::postOrdinary(QStringLiteral("%1: %2 %3!")
                                           .arg(platform::TranslateText(QStringLiteral("Warning")), till.name(),
                                                platform::TranslateText(QStringLiteral("Firmware mismatch"))));
        }
        takeOverVersions(till, r);
        // Till 2005 reporting type 5 keeps its stored type; taking over the 5 would undo the 6 it
        // was given when added.
        if (!reportsSixAsFive(tillId, r.deviceType) && r.deviceType != till.deviceType())
            till.SetDeviceType(r.deviceType);
        if (sqlMode()) reportInformation(tillId, r, till.deviceType());
        if (clearFurtherFlag) till.setUpdate(FurtherFlag, 0);
        if (resetFlags) {
            // Decided with the device type just taken over. Such a till only gets the notice, and
            // its updates are not raised.
            if (till.deviceType() == SorrelDeviceType && r.second > r.first) {
                platform::postOrdinary(QStringLiteral("Sorrel requires code upgrade!, %1").arg(till.name()));
            } else {
                ResetTillFlags(till);
                if (sqlMode()) {
                    Office().SetTillUpdate2(tillId, 29, QString(), updateByte != 0);
                    Office().RequestTillUpdatesNow();
                }
            }
        }
        if (sqlMode())
            Office().TillInformationSet(tillId, {QString(), QString(), QString::number(r.first), QString::number(r.second),
                                                 QStringLiteral("N"), QString(), QString()});
        return till;
    }
    if (!start) return {};
    // Written into the caller's message before it is read, so a till that reports no type is
    // stored as type 1 and the caller sees the 1 as well.
    if (start->Data[8] == 0) start->Data[8] = 1;
    const Reported r = reported(*start);
    std::vector<uint8_t> fresh(TillStruct::Size, 0);
    TillStruct added(platform::ByteView(fresh.data(), fresh.size()));
    added.setTillId(tillId);
    added.SetDefaults();
    // Set after the defaults, as are the versions below, so that the reported values have the last
    // word.
    added.SetDeviceType(reportsSixAsFive(tillId, r.deviceType) ? 6 : r.deviceType);
    info.AreaNumber = uint16_t(added.areaNumber());
    info.Name = added.name();
    takeOverVersions(added, r);
    if (sqlMode()) reportInformation(tillId, r, added.deviceType());
    tills->AddRecord(fresh.data(), fresh.data(), true);
    platform::postJournalOnly(QStringLiteral(">Till #%1 \"%2\" added").arg(tillId).arg(info.Name));
    // Looked up again because added points into the local buffer, which is gone after the return;
    // the caller needs a view into the store.
    return view(tills->FindRecord(tillId));
}

} // namespace dispatch
