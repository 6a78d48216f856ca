/*
 * Answers the update code's requests for till data in SQL mode and lists tills for the till
 * manager. The source's methods hand the work to SQL loaders or the SQL update thread and return
 * their result. The till manager's methods each fill a list of their own and copy plain values
 * out, so no till object outlives the call. Both classes are reached through accessors that return
 * one lasting instance.
 */
#include "backoffice/source.h"

#include "backoffice/builders.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "objects/venue/location.h"
#include "objects/venue/till.h"

namespace backoffice {

bool TBackOfficeSource::LoadTillArea(updates::UpdateThread* thread, uint16_t tillId, const tillstore::AreaStruct& out,
                                     const tillstore::TillStruct* till) {
    // A null thread or one of another type gives null here. The area is loaded only by the thread
    // updating that same till: a thread for till 5 asked about till 6 returns false with the area
    // untouched.
    auto* t = dynamic_cast<TThreadSQLTillUpdate*>(thread);
    if (!t || t->TillID() != tillId) return false;
    if (!LoadTillAreaFromSQL(*t, out, till)) return false;
    return true;
}

bool TBackOfficeSource::LoadTillRecord(updates::UpdateThread* thread, uint16_t tillId, const tillstore::TillStruct& out) {
    // Read on the update thread's own director; elsewhere on "GLOBAL".
    return LoadTillRecordFromSQL(thread ? SQLUpdateContext : QStringLiteral("GLOBAL"), tillId, out, true);
}

bool TBackOfficeSource::StartTillUpdateThread(const updates::SQLTillUpdateRequest& request,
                                              updates::TillUpdateThreadSlot& slot) {
    return TThreadSQLTillUpdate::Start(slot, request);
}

namespace {
QString locationName(objects::venue::TTill& till) {
    if (till.Location.ID == 0) return {};
    objects::venue::TLocation* location = till.Location.LocationReference();
    return location ? location->Description : QString();
}
} // namespace

std::optional<std::pair<QString, QString>> TBackOfficeTillManager::TillByLogicalID(int32_t logicalId) {
    objects::venue::TmgrTill tills;
    tills.LoadFromReferenceFlag = false;
    tills.Filter.Clear();
    tills.Filter.LogicalID2 = framework::bo::bfUnfiltered;
    tills.Filter.LogicalIDList = QString::number(logicalId);
    tills.Reload();
    for (const auto& o : tills.GetList()) {
        auto* t = static_cast<objects::venue::TTill*>(o.get());
        // The filter alone is not relied on: the number is compared again and the first match
        // wins. An empty list ends in nullopt.
        if (t->LogicalID == logicalId) return std::make_pair(t->Description, locationName(*t));
    }
    return std::nullopt;
}

std::vector<updates::TillManagerTill> TBackOfficeTillManager::Tills() {
    objects::venue::TmgrTill tills;
    tills.LoadFromReferenceFlag = false;
    tills.IncludeOnlineStatus();
    tills.Filter.Clear();
    // Till 2 is listed here; till 3 stays out.
    tills.Filter.LogicalID2 = framework::bo::bfUnfiltered;
    tills.Reload();
    std::vector<updates::TillManagerTill> out;
    // A failed load returns an empty list, which callers cannot tell from having no tills.
    if (!tills.IsLoaded()) return out;
    for (const auto& o : tills.GetList()) {
        auto* t = static_cast<objects::venue::TTill*>(o.get());
        if (t->ID == 0) continue;
        updates::TillManagerTill row;
        row.logicalId = t->LogicalID;
        // Only the low 16 bits are kept, so 65537 would become 1.
        row.terminalType = uint16_t(t->TerminalType.ID);
        row.listedOnline = t->Online;
        row.name = t->Description;
        row.location = locationName(*t);
        row.version = uint32_t(t->Version);
        row.ramVersion = uint32_t(t->RAMVersion);
        row.ramFile = t->RAMFile;
        out.push_back(std::move(row));
    }
    return out;
}

TBackOfficeTillManager& BackOfficeTillManager() {
    static TBackOfficeTillManager manager;
    return manager;
}

TBackOfficeSource& BackOfficeSource() {
    static TBackOfficeSource source;
    return source;
}

} // namespace backoffice
