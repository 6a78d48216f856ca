#pragma once
// The back office as the SQL-mode update senders read it, answered by the
// venue objects: system options, discount types, keypads by number and the
// keys a till programs back. The members of kinds not built here answer as
// a source without them does (nothing found).
//
// Called on the SQL update thread; the objects take that thread's own
// connection from the "GLOBAL" director.

#include "updates/backoffice.h"

namespace objects::venue {

class TVenueBackOfficeSource : public updates::BackOfficeUpdateSource {
public:
    bool LoadTillArea(updates::UpdateThread*, uint16_t, const tillstore::AreaStruct&,
                      const tillstore::TillStruct*) override {
        return false;
    }
    std::vector<std::pair<int, QByteArray>> TillPrompts(updates::UpdateThread*) override { return {}; }
    std::optional<QString> SystemOption(updates::UpdateThread* thread, int optionId) override;
    std::optional<uint16_t> StockNumber(updates::UpdateThread*, int) override { return std::nullopt; }
    std::vector<updates::BackOfficeDiscount> DiscountTypes(updates::UpdateThread* thread) override;
    std::vector<updates::SeatConfiguration> SeatAssignment(updates::UpdateThread*, int32_t) override { return {}; }
    std::optional<updates::BackOfficeKeypad> KeypadByLogicalID(updates::UpdateThread* thread, int32_t logicalId) override;
    bool SaveKeypadKey(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad, uint16_t logicalId,
                       const tillstore::KeypadKey& key) override;
    void ResetKeypadKey(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad,
                        uint16_t logicalId) override;
};

// The program's one source (made on first use).
TVenueBackOfficeSource& VenueBackOfficeSource();

} // namespace objects::venue
