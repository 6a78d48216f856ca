#include "backoffice/recordimages.h"

#include <array>
#include <cmath>
#include <limits>

#include "backoffice/sqlupdatethread.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockmini.h"
#include "objects/venue/exchangerate.h"
#include "objects/venue/keypadparts.h"
#include "objects/venue/rule.h"
#include "objects/venue/tillkinds.h"
#include "platform/cp1252.h"
#include "tillstore/prodrecords.h"
#include "tillstore/devicerecords.h"
#include "tillstore/tenderrecords.h"

namespace backoffice {

namespace {
// Text into a field of `chars` characters and a NUL behind them.
void text(const platform::ByteView& v, size_t at, size_t chars, const QString& s) {
    v.fill(at, chars + 1, 0);
    const QByteArray b = platform::toCp1252(s).left(qsizetype(chars));
    v.copyIn(at, b.constData(), size_t(b.size()));
}
} // namespace

int32_t RoundToHundredths(double value) {
    if (std::isnan(value)) return 0;
    // The decimal value, not its binary neighbour: 0.285 is 0.28499999...
    // in binary, so round through the shortest decimal text of the value.
    // Fifteen digits of a value under 1e9 hold at least six decimals, so the
    // text can only round otherwise than the value itself when the value
    // lies within a millionth of a half; every other value rounds directly.
    const double x = value * 100.0;
    if (std::fabs(x) < 1e9) {
        const double direct = std::round(x);
        if (0.5 - std::fabs(x - direct) > 1e-6) return int32_t(direct);
    }
    const QString digits = QString::number(x, 'g', 15);
    const double scaled = digits.toDouble();
    const double r = std::round(scaled);  // half away from zero
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

void CopyStockMiniToProduct(const objects::TStockMini& stock, const tillstore::ProdStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(60, 0);
    v.setU16(0, uint16_t(stock.PLU));
    text(v, 6, 19, stock.ShortDescription);
    v.setU8(62, stock.Base ? 1 : 0);
    // The row's whole text: the PLU builder sends each barcode of it.
    text(v, 268, 299, stock.Barcode);
    v.setU16(26, uint16_t(stock.CategoryLogicalID));
    for (int n = 1; n <= 10; ++n) {
        int32_t price = 0;
        if (stock.StringPLU)
            price = -100000100;
        else if (stock.Saleable)
            price = std::clamp(RoundToHundredths(stock.Prices[size_t(n - 1)]), -999999, 999999);
        out.setPLV(n, price);
    }
    v.setU16(60, 0);
}

bool CopyCashMediaToProduct(const objects::rows::TCashMedia& media, const tillstore::ProdStruct& out) {
    const qint32 number = media.LogicalID();
    if (!media.Denomination() || number < qint32(FirstPLU) || number > qint32(LastPLU)) return false;
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(number));
    text(v, 6, 19, media.Description());
    v.setU8(62, 0);
    v.fill(268, 300, 0);
    v.setU16(26, 0);
    for (int n = 1; n <= 10; ++n) out.setPLV(n, 100000100);
    return true;
}

QStringList CategoryModifierEntries(const QString& list) {
    QStringList out;
    if (list.isEmpty()) return out;
    for (const QString& e : list.split(QLatin1Char(','))) out << e.left(20);
    return out;
}

int DefaultModifierIndex(const QStringList& entries) {
    int last = 0;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(QLatin1Char('_'))) last = i;
    return last;
}

void CopyStockCategoryToCategory(const objects::TStockCategory& category, const TCategoryNumbers& numbers,
                                 const tillstore::CategoryStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(category.LogicalID));
    text(v, 3, 16, category.Description);
    v.setU16(32, numbers.group);
    v.setU16(28, numbers.firstLink);
    v.setU16(30, numbers.secondLink);
    v.setU8(20, category.Fractional ? 1 : 0);
    v.setU8(21, category.Instruction ? 1 : 0);
    v.setU8(22, category.AutoAdd ? 1 : 0);
    v.setU8(26, category.NonSale ? 1 : 0);
    v.setU16(40, numbers.rule);
    const QStringList entries = CategoryModifierEntries(numbers.modifiers);
    v.setU16(24, uint16_t(entries.size()));
    v.setI32(36, DefaultModifierIndex(entries));
    for (int i = 0; i < entries.size() && v.size() >= tillstore::CategoryStruct::Size + 17 * size_t(i + 1); ++i)
        text(v, tillstore::CategoryStruct::Size + 17 * size_t(i), 16,
             entries[i].startsWith(QLatin1Char('_')) ? entries[i].mid(1) : entries[i]);
}

void CopyGroupToGroup(const objects::TGroup& group, const tillstore::GroupStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(group.LogicalID));
    text(v, 3, 16, group.Description);
}

qint32 ExchangeRateRecordNumber(const objects::venue::TExchangeRate& rate) {
    return rate.LogicalID >= objects::venue::kFirstExchangeRate ? rate.LogicalID - (objects::venue::kFirstExchangeRate - 1)
                                                                : rate.LogicalID;
}

void CopyExchangeRateToRecord(const objects::venue::TExchangeRate& rate, const tillstore::ExchangeRateStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(ExchangeRateRecordNumber(rate)));
    text(v, 4, 16, rate.Description);
    out.setRate(rate.Rate);
}

void CopyUpsizeToRecord(const objects::venue::TUpsize& upsize, const tillstore::UpsizeStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(upsize.LogicalID));
    text(v, 4, 16, upsize.Description);
    v.setU16(36, uint16_t(upsize.Category.LogicalID));
    v.setI32(38, upsize.Offset);
}

void CopyKeypadGraphicToRecord(const objects::venue::TKeypadGraphic& graphic, const tillstore::GraphicStruct& out) {
    const platform::ByteView v = out.bytes();
    v.fill(0, tillstore::GraphicStruct::Size, 0);
    v.setU16(0, uint16_t(graphic.ID));
    const QByteArray path = platform::toCp1252(graphic.GraphicPath).left(260);
    v.copyIn(21, path.constData(), size_t(path.size()));
    v.setU8(281, graphic.KeypadGraphicSize.ID == 2 ? 1 : 0);
}

void CopyRuleToRecord(const objects::venue::TRule& rule, const std::vector<TRuleItemValues>& items,
                      const tillstore::RuleStruct& out) {
    const platform::ByteView v = out.bytes();
    if (rule.LogicalID <= 0 || rule.LogicalID >= 21) {
        v.setU16(0, 0);
        return;
    }
    v.setU16(0, uint16_t(rule.LogicalID));
    text(v, 4, 16, rule.Description);
    const int kind = rule.RuleTypeID == 0 ? 0 : rule.RuleTypeID == 1 ? 1 : rule.RuleTypeID == 50 ? 2 : 0;
    v.setI32(36, kind);
    if (kind > 1) return;
    for (size_t k = 0; k < 4; ++k) {
        int32_t a = 0, b = 0;
        if (k < items.size()) {
            const int32_t quantity = int32_t(std::lround(items[k].quantity));
            a = kind == 0 ? quantity : items[k].categoryNumber;
            b = kind == 0 ? items[k].priceLevelId : quantity;
        }
        v.setI32(tillstore::RuleStruct::Parameters + 8 * k, a);
        v.setI32(tillstore::RuleStruct::Parameters + 8 * k + 4, b);
    }
}

int KeyRecordIndex(int32_t logicalId) { return int(((logicalId % 300) + 300) % 300); }

std::optional<std::array<uint16_t, 8>> KeyValueList(int keyType, const QString& tillDescription) {
    uint32_t maximum = 0, fill = 0;
    switch (keyType) {
    case 60: maximum = 270; fill = 255; break;
    case 82: maximum = 60000; fill = 60000; break;
    case 84: maximum = 300; fill = 300; break;
    case 264: maximum = 65535; fill = 65535; break;
    default: return std::nullopt;
    }
    std::array<uint16_t, 8> values;
    values.fill(uint16_t(fill));
    const std::vector<uint32_t> read = ReadIDList(tillDescription, maximum, 8);
    for (size_t i = 0; i < read.size(); ++i) values[i] = uint16_t(read[i]);
    return values;
}

} // namespace backoffice
