// Clerks a till may log on ('a' 3): number, name, the access levels of the
// clerk's type and the clerk's password, 28 bytes each.
#include <mutex>

#include "platform/cp1252.h"
#include "updates/devicetypes.h"
#include "platform/localtables.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tilllookup.h"
#include "updates/senders.h"
#include "updates/backoffice.h"

namespace updates {

namespace {
constexpr uint8_t ClerkSub = 3, FullReloadOffset = 100;
using devicetype::Rovane;
// The number takes 4 bytes, the name 16, the levels 4 and the password 4.
constexpr int ClerkEntrySize = 28;

using ClerkRow = BackOfficeClerk;

int32_t typeLevels(int32_t type) {
    if (type == 0) return 0;
    if (BackOfficeUpdateSource* office = ServingBackOffice()) return office->ClerkTypeLevels(nullptr, type);
    auto* rs = tillstore::RecordStores::instance();
    const uint8_t* rec = rs ? rs->store(tillstore::StoreKind::ClerkType).FindRecord(uint32_t(type)) : nullptr;
    // A record whose first two bytes are both zero counts as empty and gives no levels, like type
    // 0 or a missing record.
    if (!rec || (rec[0] | rec[1]) == 0) return 0;
    return tillstore::ClerkTypeStruct(platform::ByteView(const_cast<uint8_t*>(rec), tillstore::ClerkTypeStruct::Size))
        .userGroups();
}

// Walks the clerks of the source in order until `row` answers false.
void forEachClerk(const std::function<bool(const ClerkRow&)>& row) {
    if (BackOfficeUpdateSource* office = ServingBackOffice()) {
        office->ForEachClerk(nullptr, row);
        return;
    }
    // The lock is held while the row function runs, so messages sent from it go out under the
    // lock. It is recursive, so the same thread may take it again.
    std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
    platform::LocalDatabase* db = tillstore::ClerkDatabase();
    if (!db) return;
    try {
        platform::LocalQuery q(*db);
        q.add(QStringLiteral("select ID, Name, Type, Password from Clerks order by ID"));
        q.Open();
        for (; !q.eof(); q.Next()) {
            ClerkRow c{q.field(0).toUInt(), platform::toCp1252(q.field(1).toString()), q.field(2).toInt(),
                       q.field(3).toUInt()};
            if (!row(c)) break;
        }
        q.Close();
    } catch (const std::exception&) {
        // A table error ends the reading; what was read is sent.
    }
}
} // namespace

bool SendClerkUpdate(const TillStruct& till, const SRMStruct* endpoint, const AreaStruct& area) {
    // The pending tests below work on this copy and not on the till's own record.
    tillstore::Record<TillStruct> copy;
    copy.bytes().copyIn(0, till.data(), TillStruct::Size);
    const bool fullReload = till.update(tillstore::ukPLUReset) != 0;
    // The sub-number becomes 103 just when the reset value is exactly 1 and till resets are
    // allowed. With another non-zero value the clerks are still all sent, but under 3.
    const uint8_t sub = ClerkSub + (till.update(tillstore::ukPLUReset) == 1 && !NoTillResets() ? FullReloadOffset : 0);

    UpdateSeries s(nullptr, tillstore::ukClerks, 0, till.tillId(), endpoint, till.deviceType());
    EntryBatch batch(s, MessageHeader('a', sub), ClerkEntrySize);
    bool failed = false;
    forEachClerk([&](const ClerkRow& c) {
        // Clerks whose type is outside the area's set are passed over without ending the walk. The
        // type is looked up by its low byte.
        if (!area.inSet(AreaStruct::ClerkTypeSet, unsigned(c.type) & 0xFF)) return true;
        if (fullReload || ClerkIsPending(c.number & 0xFFFF, copy)) {
            const int32_t levels = typeLevels(c.type);
            platform::ByteView e = batch.Next();
            e.setU32(0, c.number & 0xFFFF);
            e.copyIn(4, c.name.left(16).leftJustified(16, ' ').constData(), 16);
            e.setI32(20, levels);
            e.setU32(24, c.password);
            if (!batch.Commit()) {
                // The walk returns nothing, so the failure is noted here for the result at the
                // end.
                failed = true;
                return false;
            }
        }
        // Without a full reload the walk stops as soon as no clerk is pending any more, which
        // saves reading the rest of the table.
        return fullReload || AnyClerkPending(copy);
    });
    // Sends the last entries, which did not fill a message.
    if (!batch.Flush()) return false;
    // This type gets a closing message of three bytes after the clerks: 6, 127 and 1.
    if (till.deviceType() == Rovane) {
        UpdateMessage end(6, 127);
        end.v().setU8(2, 1);
        end.setLength(3);
        if (!s.Send(end)) return false;
    }
    // Close stands first so that the series is closed even when an entry failed to go out.
    return s.Close() && !failed;
}

} // namespace updates
