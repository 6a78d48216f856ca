#pragma once
// Till record images from back-office objects: each copier turns one
// business object into one zero-filled till record of the record-file
// formats (offsets belong to the format). Texts take at most the field's
// characters and a NUL behind them.

#include <cstdint>
#include <optional>
#include <QString>

#include "platform/bytes.h"

namespace objects {
class TStock;
}
namespace objects::rows {
class TCashMedia;
}
namespace objects::venue {
class TRule;
class TStockCategory;
}
namespace tillstore {
class CategoryStruct;
class ProdStruct;
class RuleStruct;
}

namespace backoffice {

// Hundredths of the value, half away from zero on the decimal value
// (2.125 -> 213, 0.285 -> 29, -2.125 -> -213); values past the 32-bit range
// are held at its ends.
int32_t RoundToHundredths(double value);

// PLU numbers the PLU store keeps.
constexpr uint32_t FirstPLU = 1, LastPLU = 20000;

void CopyStockToProduct(const objects::TStock& stock, const tillstore::ProdStruct& out);
// A cash media as a PLU record: number, description and the ten prices
// 100000100. None when the media is not a denomination or its number is
// outside 1..20000 (the PLU store never takes it).
bool CopyCashMediaToProduct(const objects::rows::TCashMedia& media, const tillstore::ProdStruct& out);
void CopyStockCategoryToCategory(const objects::venue::TStockCategory& category, const tillstore::CategoryStruct& out);
// Rules numbered 21 and up (and 0) give number 0 and nothing else.
void CopyRuleToRecord(objects::venue::TRule& rule, const tillstore::RuleStruct& out);

// A keypad key's record index: its logical ID modulo 300.
int KeyRecordIndex(int32_t logicalId);
// The eight 16-bit values of key types 60, 82, 84 and 264, read from the
// till description as numbers up to the type's maximum (270, 60000, 300,
// 65535); the values not read take the type's fill (255, 60000, 300,
// 65535). None for other key types (their till description is text).
std::optional<std::array<uint16_t, 8>> KeyValueList(int keyType, const QString& tillDescription);

} // namespace backoffice
