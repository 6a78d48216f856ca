#pragma once
// What the SQL-mode halves of the update senders copy from the back office:
// the till's location as an area record, the till prompts, system options,
// stock item numbers, discount types, seat assignments, clerks and keypads,
// the rows it queues and closes, and the start of the SQL update thread that
// carries out one back-office till update. The business objects fill it when
// they are built.
//
// The senders never ask the mode: ServingBackOffice() is the source while the
// program runs in SQL mode (one that finds nothing when none is installed)
// and null in file mode, where they read the till's stores.
//
// Called on the SQL update thread with that thread (or none on the main
// thread); an implementation reads under the thread's own database context.
//
// The three allowed sets of a location are copied with file mode's meaning:
// a set bit allows the member type, category or clerk type there.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>

namespace tillstore {
class AreaStruct;
class KeypadKey;
class KeypadStruct;
class TillStruct;
}

namespace updates {

class UpdateThread;
class TillUpdateThreadSlot;
struct SQLTillUpdateRequest;

struct SeatConfiguration {
    uint8_t code = 0;
    QByteArray description;
    int width = 0;
    std::vector<std::pair<QByteArray, QByteArray>> ranges;
};

// A clerk as the clerk senders know it: number, name (code page text), the
// clerk type's number and the password.
struct BackOfficeClerk {
    uint32_t number = 0;
    QByteArray name;
    int32_t type = 0;
    uint32_t password = 0;
};

struct BackOfficeDiscount {
    int number = 0;  // 1 to 20 are sent
    int priceLevel = 0;
    double percentage = 0;
};

// A back-office keypad as the keypad senders know it: the object's ID (its
// menus and keys belong to it), its LogicalID (the keypad number) and the
// ID of its terminal type.
struct BackOfficeKeypad {
    int32_t id = 0;
    int32_t logicalId = 0;
    int32_t terminalTypeId = 0;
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

    // ---- keypads (a source without keypads finds none)
    // The till record of the back office; false when the till is missing.
    virtual bool LoadTillRecord(UpdateThread*, uint16_t /*tillId*/, const tillstore::TillStruct& /*out*/) {
        return false;
    }
    virtual std::optional<BackOfficeKeypad> KeypadByLogicalID(UpdateThread*, int32_t /*logicalId*/) {
        return std::nullopt;
    }
    // The keypad's own fields (number, name, the option bytes) into the image.
    virtual void CopyKeypadFields(UpdateThread*, const BackOfficeKeypad&, const tillstore::KeypadStruct&) {}
    // Loads the keypad's keys and copies each into the image's key of its
    // LogicalID.
    virtual void CopyKeypadKeys(UpdateThread*, const BackOfficeKeypad&, const tillstore::KeypadStruct&) {}
    // The keypad's menus and menu keys into the image; false when they do
    // not load.
    virtual bool CopyKeypadMenus(UpdateThread*, const BackOfficeKeypad&, const tillstore::KeypadStruct&) {
        return false;
    }
    // The keypad's key of that LogicalID (added when missing) takes the key
    // type, Data, both texts of the image, DiscountAmount and Spare 0 and
    // no password; it is saved and the keypad's table marked dirty.
    virtual bool SaveKeypadKey(UpdateThread*, const BackOfficeKeypad&, uint16_t /*logicalId*/,
                               const tillstore::KeypadKey&) {
        return false;
    }
    // The keypad's key of that LogicalID, when there is one, loses its
    // function (key type, DiscountAmount, Spare and Data 0, no password)
    // and is saved; the keypad's table is marked dirty.
    virtual void ResetKeypadKey(UpdateThread*, const BackOfficeKeypad&, uint16_t /*logicalId*/) {}
    // The PLU numbers of the default stock items of the family's stock
    // categories, in the family's category order; items without an ID or
    // a PLU number are left out.
    virtual std::vector<uint16_t> FamilyDefaultPLUs(UpdateThread*, int32_t /*familyId*/) { return {}; }

    // ---- clerks, rows of the update queue (through the data-access module
    // unless a source has its own)
    // Every clerk with a number, in the module's order, until `row` answers
    // false.
    virtual void ForEachClerk(UpdateThread* thread, const std::function<bool(const BackOfficeClerk&)>& row);
    // The user groups of the clerk type with that number; 0 when it has none
    // or there is no such type.
    virtual int32_t ClerkTypeLevels(UpdateThread* thread, int32_t type);
    // Queues an update row of that kind for the till.
    virtual void QueueTillUpdate(uint16_t tillId, int kind, const QString& idList);
    // Closes the update row with the module's flag (as UpdateClose takes it).
    virtual void CloseUpdate(int32_t updateRecordId, uint8_t flag);

    // Creates and starts the SQL update thread for one back-office update
    // (updates/sqltillupdate.h), which releases the slot when it ends; false
    // when no thread was started.
    virtual bool StartTillUpdateThread(const SQLTillUpdateRequest& /*request*/, TillUpdateThreadSlot& /*slot*/) {
        return false;
    }
};

void InstallBackOfficeUpdateSource(BackOfficeUpdateSource* source);
// The installed source, whatever the mode.
BackOfficeUpdateSource* BackOfficeSource();
// The back office the senders take their data from: in SQL mode the
// installed source, or one that finds nothing (and queues and closes rows
// through the data-access module) when none is installed; null in file mode.
BackOfficeUpdateSource* ServingBackOffice();

} // namespace updates
