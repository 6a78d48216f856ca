#pragma once
// The records the kitchen-monitor library receives, packed and little-endian;
// the library reads each list as an array. Reserved bytes are written as 0.

#include <cstddef>
#include <cstdint>

namespace services::kmrecord {

constexpr uint8_t kHeaderEntry = 1;
constexpr uint8_t kDataEntry = 0;

// PLU entry.
namespace plu {
constexpr size_t kKind = 0;         // 1 header, 0 PLU
constexpr size_t kNumber = 2;       // u16; 65535 in the header entry
constexpr size_t kDescription = 4;  // 16 characters
constexpr size_t kDescriptionLength = 16;
constexpr size_t kEnd = 20;          // 0, ends the description
constexpr size_t kGroup = 22;        // u16, group of the PLU's category; 0 without one
constexpr size_t kInstruction = 24;  // 1 when the category's instruction byte is set
constexpr size_t kSize = 26;
} // namespace plu

// Till entry.
namespace till {
constexpr size_t kKind = 0;
constexpr size_t kTillId = 4;  // i32; -1 in the header entry
constexpr size_t kName = 8;
constexpr size_t kNameLength = 16;
constexpr size_t kEnd = 24;
constexpr size_t kDeviceType = 25;
constexpr size_t kSize = 28;
} // namespace till

// Group entry.
namespace group {
constexpr size_t kKind = 0;
constexpr size_t kNumber = 2;  // u16; 65535 in the header entry
constexpr size_t kName = 4;
constexpr size_t kNameLength = 16;
constexpr size_t kEnd = 20;
constexpr size_t kSize = 22;
} // namespace group

// Sale item pair.
namespace pair {
constexpr size_t kQuantity = 0;  // i16
constexpr size_t kPlu = 2;       // u16
constexpr size_t kSize = 4;
} // namespace pair

// The sale block KMSendSaleItems reads (the till's sale message layout).
namespace saleblock {
constexpr size_t kSaleNumber = 0;  // u16
constexpr size_t kItemCount = 2;   // u8
constexpr size_t kItems = 5;
constexpr size_t kItemSize = 8;
constexpr size_t kItemPlu = 0;       // u16
constexpr size_t kItemQuantity = 2;  // i16
constexpr size_t kItemAmount = 4;    // i32
} // namespace saleblock

} // namespace services::kmrecord
