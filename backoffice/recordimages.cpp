#include "backoffice/recordimages.h"

#include <array>
#include <cmath>
#include <limits>

#include "backoffice/sqlupdatethread.h"
#include "objects/stock/stock.h"
#include "objects/venue/rule.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/tillkinds.h"
#include "platform/cp1252.h"
#include "tillstore/prodrecords.h"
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
    const QString digits = QString::number(value * 100.0, 'g', 15);
    const double scaled = digits.toDouble();
    const double r = std::round(scaled);  // half away from zero
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

void CopyStockToProduct(const objects::TStock& stock, const tillstore::ProdStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(60, 0);
    v.setU16(0, uint16_t(stock.PLU));
    text(v, 6, 19, stock.ShortDescription);
    v.setU8(62, stock.Base ? 1 : 0);
    text(v, 268, 299, stock.Barcodes.isEmpty() ? QString() : stock.Barcodes.first());
    v.setU16(26, uint16_t(stock.CategoryID));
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

void CopyStockCategoryToCategory(const objects::venue::TStockCategory& category, const tillstore::CategoryStruct& out) {
    const platform::ByteView v = out.bytes();
    v.setU16(0, uint16_t(category.LogicalID));
    text(v, 3, 16, category.Description);
}

void CopyRuleToRecord(objects::venue::TRule& rule, const tillstore::RuleStruct& out) {
    const platform::ByteView v = out.bytes();
    if (rule.LogicalID <= 0 || rule.LogicalID >= 21) {
        v.setU16(0, 0);
        return;
    }
    v.setU16(0, uint16_t(rule.LogicalID));
    text(v, 4, 16, rule.Description);
    const int kind = rule.RuleTypeID == 0 ? 0 : rule.RuleTypeID == 1 ? 1 : rule.RuleTypeID == 50 ? 2 : 0;
    v.setI32(36, kind);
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
