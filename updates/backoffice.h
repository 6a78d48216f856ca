#pragma once
// What the SQL-mode halves of the update senders copy from the back office:
// the till's location as an area record, the till prompts, system options,
// stock item numbers, discount types and seat assignments. The business
// objects fill it when they are built; until then (and in file mode) no
// source is installed and the SQL-mode branches find nothing.
//
// Called on the SQL update thread with that thread (or none on the main
// thread); an implementation reads under the thread's own database context.
//
// The three allowed sets of a location are copied with file mode's meaning:
// a set bit allows the member type, category or clerk type there.

#include <cstdint>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>

namespace tillstore {
class AreaStruct;
class TillStruct;
}

namespace updates {

class UpdateThread;

struct SeatConfiguration {
    uint8_t code = 0;
    QByteArray description;
    int width = 0;
    std::vector<std::pair<QByteArray, QByteArray>> ranges;
};

struct BackOfficeDiscount {
    int number = 0;  // 1 to 20 are sent
    int priceLevel = 0;
    double percentage = 0;
};

class BackOfficeUpdateSource {
public:
    virtual ~BackOfficeUpdateSource() = default;
    // The till's location copied into a cleared area record; false when the
    // till or its location is missing. With a till record its device type
    // becomes the terminal type's low byte.
    virtual bool LoadTillArea(UpdateThread* thread, uint16_t tillId, const tillstore::AreaStruct& out,
                              const tillstore::TillStruct* till) = 0;
    // The till prompts in list order: number and text.
    virtual std::vector<std::pair<int, QByteArray>> TillPrompts(UpdateThread* thread) = 0;
    // The option's value text; none when there is no such option.
    virtual std::optional<QString> SystemOption(UpdateThread* thread, int optionId) = 0;
    // The logical number of the stock item with that ID; none when it does
    // not load.
    virtual std::optional<uint16_t> StockNumber(UpdateThread* thread, int stockId) = 0;
    virtual std::vector<BackOfficeDiscount> DiscountTypes(UpdateThread* thread) = 0;
    // The enabled configurations of the seat assignment, in the order
    // sections, rows, seats; none when it does not load.
    virtual std::vector<SeatConfiguration> SeatAssignment(UpdateThread* thread, int32_t seatAssignmentId) = 0;
};

void InstallBackOfficeUpdateSource(BackOfficeUpdateSource* source);
BackOfficeUpdateSource* BackOfficeSource();

} // namespace updates
