#pragma once
// Till record images from back-office objects: each copier turns one
// business object into one zero-filled till record of the record-file
// formats (offsets belong to the format). Texts take at most the field's
// characters and a NUL behind them.

#include <cstdint>
#include <optional>
#include <vector>
#include <QStringList>
#include <QString>

#include "platform/bytes.h"

namespace objects {
class TGroup;
class TStockCategory;
class TStockMini;
}
namespace objects::rows {
class TCashMedia;
}
namespace objects::venue {
class TExchangeRate;
class TKeypadGraphic;
class TRule;
class TUpsize;
}
namespace tillstore {
class CategoryStruct;
class ExchangeRateStruct;
class GraphicStruct;
class GroupStruct;
class ProdStruct;
class RuleStruct;
class UpsizeStruct;
}

namespace backoffice {

// Hundredths of the value, half away from zero on the decimal value
// (2.125 -> 213, 0.285 -> 29, -2.125 -> -213); values past the 32-bit range
// are held at its ends.
int32_t RoundToHundredths(double value);

// PLU numbers the PLU store keeps.
constexpr uint32_t FirstPLU = 1, LastPLU = 20000;

// The item's category goes in as its logical number, the number the
// category store is keyed by and the PLU builders look categories up with.
void CopyStockMiniToProduct(const objects::TStockMini& stock, const tillstore::ProdStruct& out);
// A cash media as a PLU record: number, description and the ten prices
// 100000100. None when the media is not a denomination or its number is
// outside 1..20000 (the PLU store never takes it).
bool CopyCashMediaToProduct(const objects::rows::TCashMedia& media, const tillstore::ProdStruct& out);
// What a category's record holds of other rows, looked up by the caller on
// its own connection: the till numbers of its group, its rule and its two
// links (a linked product by its PLU, a linked category by its logical
// number + 20000; 0 when a link cannot be resolved), and its modifier
// descriptions as one text (CategoryModifierDescriptionList's form).
struct TCategoryNumbers {
    uint16_t group = 0, rule = 0, firstLink = 0, secondLink = 0;
    QString modifiers;
};
// The modifier names (without the default mark) go in the record's
// variable part: the record must hold as many 17-byte names as the list
// has entries.
void CopyStockCategoryToCategory(const objects::TStockCategory& category, const TCategoryNumbers& numbers,
                                 const tillstore::CategoryStruct& out);
// Entries of a modifier list (fields of at most 20 characters) and the
// index of the last one marked default with "_" (0 when none).
QStringList CategoryModifierEntries(const QString& list);
int DefaultModifierIndex(const QStringList& entries);

void CopyGroupToGroup(const objects::TGroup& group, const tillstore::GroupStruct& out);
// The rate's number in the till's exchange-rate store: the number it is shown
// with (50000 gives 1); a rate numbered below the foreign-currency range keeps
// its own number.
qint32 ExchangeRateRecordNumber(const objects::venue::TExchangeRate& rate);
void CopyExchangeRateToRecord(const objects::venue::TExchangeRate& rate, const tillstore::ExchangeRateStruct& out);
// The upsize's category as its logical number (Category.LogicalID).
void CopyUpsizeToRecord(const objects::venue::TUpsize& upsize, const tillstore::UpsizeStruct& out);
// A keypad picture under its ID: its path, and the multi-size flag for
// pictures of graphic size 2.
void CopyKeypadGraphicToRecord(const objects::venue::TKeypadGraphic& graphic, const tillstore::GraphicStruct& out);

// One item of a rule as its record takes it.
struct TRuleItemValues {
    double quantity = 0;
    qint32 categoryNumber = 0, priceLevelId = 0;
};
// Rules numbered 21 and up (and 0) give number 0 and nothing else. Kinds 0
// and 1 carry their first four items as pairs: kind 0 (rounded quantity,
// price level), kind 1 (category number, rounded quantity); missing items
// give (0, 0).
void CopyRuleToRecord(const objects::venue::TRule& rule, const std::vector<TRuleItemValues>& items,
                      const tillstore::RuleStruct& out);
inline void CopyRuleToRecord(const objects::venue::TRule& rule, const tillstore::RuleStruct& out) {
    CopyRuleToRecord(rule, {}, out);
}

// A keypad key's record index: its logical ID modulo 300.
int KeyRecordIndex(int32_t logicalId);
// The eight 16-bit values of key types 60, 82, 84 and 264, read from the
// till description as numbers up to the type's maximum (270, 60000, 300,
// 65535); the values not read take the type's fill (255, 60000, 300,
// 65535). None for other key types (their till description is text).
std::optional<std::array<uint16_t, 8>> KeyValueList(int keyType, const QString& tillDescription);

} // namespace backoffice
