#include "backoffice/source.h"

#include "backoffice/builders.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"

namespace backoffice {

bool TBackOfficeSource::LoadTillArea(updates::UpdateThread* thread, uint16_t tillId, const tillstore::AreaStruct& out,
                                     const tillstore::TillStruct* till) {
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

TBackOfficeSource& BackOfficeSource() {
    static TBackOfficeSource source;
    return source;
}

} // namespace backoffice
