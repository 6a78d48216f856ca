#pragma once
// The back office as the SQL-mode update senders read it, answered by the
// venue objects: system options, discount types, keypads by number, the
// keys a till programs back and the till prompts; and the look-ups the
// back-office loaders copy till and area records from: a till by number
// with its ports, a till's location, a location by ID. The members of kinds
// not built here answer as a source without them does (nothing found).
//
// Called on the SQL update thread; the objects take that thread's own
// connection from the "GLOBAL" director.

#include <functional>
#include <memory>

#include "objects/venue/location.h"
#include "objects/venue/till.h"
#include "updates/backoffice.h"

namespace objects::venue {

// The stock answers of the source: the stock objects sit above this folder
// and fill them from their install step; unset, nothing is found.
struct TStockAnswers {
    std::function<std::optional<uint16_t>(int stockId)> stockNumber;
    std::function<std::vector<uint16_t>(int32_t familyId)> familyDefaultPLUs;
};
void SetStockAnswers(TStockAnswers answers);

class TVenueBackOfficeSource : public updates::BackOfficeUpdateSource {
public:
    bool LoadTillArea(updates::UpdateThread*, uint16_t, const tillstore::AreaStruct&,
                      const tillstore::TillStruct*) override {
        return false;
    }
    // Number and Definition (one byte a character) of every prompt, in
    // number order.
    std::vector<std::pair<int, QByteArray>> TillPrompts(updates::UpdateThread* thread) override;
    std::optional<QString> SystemOption(updates::UpdateThread* thread, int optionId) override;
    std::optional<uint16_t> StockNumber(updates::UpdateThread*, int stockId) override;
    std::vector<uint16_t> FamilyDefaultPLUs(updates::UpdateThread*, int32_t familyId) override;
    std::vector<updates::BackOfficeDiscount> DiscountTypes(updates::UpdateThread* thread) override;
    // Sections (code 1), rows (2) and seats (3) of the seat assignment, each
    // when its level is on and has ranges; nothing when it cannot be loaded.
    std::vector<updates::SeatConfiguration> SeatAssignment(updates::UpdateThread* thread, int32_t seatAssignmentId) override;
    std::optional<updates::BackOfficeKeypad> KeypadByLogicalID(updates::UpdateThread* thread, int32_t logicalId) override;
    void CopyKeypadFields(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad,
                          const tillstore::KeypadStruct& out) override;
    void CopyKeypadKeys(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad,
                        const tillstore::KeypadStruct& out) override;
    // Layout 9 and 15: the keypad's menu nodes (tblKeypadMenu) into the
    // image's menu table and menu keys; false when they do not load.
    bool CopyKeypadMenus(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad,
                         const tillstore::KeypadStruct& out) override;
    bool SaveKeypadKey(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad, uint16_t logicalId,
                       const tillstore::KeypadKey& key) override;
    void ResetKeypadKey(updates::UpdateThread* thread, const updates::BackOfficeKeypad& keypad,
                        uint16_t logicalId) override;

    // ---- look-ups for the back-office loaders (their own copies, read from
    // the tables, never the shared references)
    // The till of that number with its ports in list order; null when none.
    std::unique_ptr<TTill> TillByLogicalID(int32_t logicalId);
    // The till of that ID with its ports; null when none.
    std::unique_ptr<TTill> TillByID(int32_t id);
    std::unique_ptr<TLocation> LocationByID(int32_t id);
    // The location the till names; null when the till or its location is missing.
    std::unique_ptr<TLocation> LocationOfTill(int32_t tillLogicalId);
};

// The program's one source (made on first use).
TVenueBackOfficeSource& VenueBackOfficeSource();

} // namespace objects::venue
