#pragma once
// The back office's update source of the program in SQL mode: the venue
// objects' answers, the till record and area of the back office, and the
// start of the SQL update thread.

#include "objects/venue/backofficesource.h"
#include "updates/fUpdate.h"

namespace backoffice {

class TBackOfficeSource : public objects::venue::TVenueBackOfficeSource {
public:
    bool LoadTillArea(updates::UpdateThread* thread, uint16_t tillId, const tillstore::AreaStruct& out,
                      const tillstore::TillStruct* till) override;
    bool LoadTillRecord(updates::UpdateThread* thread, uint16_t tillId, const tillstore::TillStruct& out) override;
    bool StartTillUpdateThread(const updates::SQLTillUpdateRequest& request, updates::TillUpdateThreadSlot& slot) override;
};

TBackOfficeSource& BackOfficeSource();

// The till manager's tills in SQL mode, read on the main thread's "GLOBAL".
class TBackOfficeTillManager : public updates::TillManagerBackOffice {
public:
    std::optional<std::pair<QString, QString>> TillByLogicalID(int32_t logicalId) override;
    std::vector<updates::TillManagerTill> Tills() override;
};

TBackOfficeTillManager& BackOfficeTillManager();

} // namespace backoffice
