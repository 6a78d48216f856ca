/*
 * Builds and takes down the process-wide state that dispatch tests run against, and gives them
 * short ways to reach till records, activity lines and the journal. SetUp installs raw pointers to
 * the till lists and the queue, which the fixture owns, so TearDown withdraws them before the
 * lists are destroyed.
 */
#include "tests/dispatch/fixture.h"

#include "platform/activity.h"
#include "tillstore/datedfiles.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"

namespace dispatchtest {

void DispatchTest::SetUp() {
    folder = std::make_unique<testsupport::TempProgramFolder>();
    tillstore::SystemSettings().SetDefaults();
    tillstore::SystemSettings().setSalesIntake(1);
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    seen = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::SeenList);
    onlineTills = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
    onlineTills->setSeenTills(seen.get());
    tillstore::InstallActiveTills(onlineTills.get(), seen.get());
    tillstore::InstallTillMessageQueue(&queue);
    // Discards activity left over from earlier work, so the first lines() of a test holds only its
    // own.
    platform::takeUnsunkActivity();
}

void DispatchTest::TearDown() {
    tillstore::InstallTillMessageQueue(nullptr);
    tillstore::InstallActiveTills(nullptr, nullptr);
    // The online list was given a raw pointer to the seen list, so it is destroyed first.
    onlineTills.reset();
    seen.reset();
    tillstore::RecordStores::install(nullptr);
    tillstore::SystemSettings().SetDefaults();
    platform::takeUnsunkActivity();
    folder.reset();
}

tillstore::TillStruct DispatchTest::addTill(uint16_t tillId, uint8_t deviceType) {
    std::vector<uint8_t> rec(tillstore::TillStruct::Size, 0);
    tillstore::TillStruct t(platform::ByteView(rec.data(), rec.size()));
    t.setTillId(tillId);
    t.SetDefaults();
    // Set after the defaults, which could otherwise overwrite it.
    t.SetDeviceType(deviceType);
    tillstore::ProcessTillStore()->AddRecord(rec.data(), rec.data(), true);
    // The local buffer ends with this call, so the caller gets a view of the stored record
    // instead.
    return till(tillId);
}

tillstore::TillStruct DispatchTest::till(uint16_t tillId) {
    uint8_t* p = tillstore::ProcessTillStore()->FindRecord(tillId);
    return p ? tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)) : tillstore::TillStruct();
}

tillstore::SRMStruct DispatchTest::online(uint16_t tillId, int16_t port) {
    tillstore::SRMStruct ep;
    onlineTills->TillOnline(ep, tillId, port, false, 0, QString());
    return ep;
}

QStringList DispatchTest::lines() { return platform::takeUnsunkActivity(); }

QByteArray DispatchTest::journal() {
    tillstore::DateRecord date;
    tillstore::GetCurrentDateRecord(date);
    // The name follows the date at the time of the call, so entries written before midnight are
    // not found after it.
    return folder->read(tillstore::FormatDatedFileName(date, QStringLiteral("ajl")));
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

} // namespace dispatchtest
