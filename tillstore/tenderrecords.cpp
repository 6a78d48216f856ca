/*
 * Puts tender and pricing records into their default state and creates the levy file when there is
 * none. The record classes are views, so their const methods write straight through to the bytes
 * they were built on. Clear and its relatives set only the fields they name; any other byte keeps
 * what the buffer held. EnsureLevyFile applies the same Clear to a zeroed image in memory before
 * writing it out whole.
 */
#include "tillstore/tenderrecords.h"

#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/translate.h"
#include "tillstore/programvalues.h"

namespace tillstore {

using platform::TranslateText;

void MediaStruct::FormatName() const { setName(numberedName(TranslateText(QStringLiteral("Media")), number())); }

void MediaStruct::ResetName() const {
    FormatName();
    setPrintPrefixMode(0);
    setPrintMarkerMode(0);
}

void TaxStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    setType(1);
    setStyle(1);
    setRate(0);
    setThreshold(0);
    setName(QString());
    v_.fill(CategorySet, 32, 0);
    // Must follow the fill, which wipes all 32 bytes of the set; category 0 is the one left on.
    setTaxesCategory(0, true);
    setInUse(0);
    setDisplayOnReceipt(1);
    // Six bytes of ones make taxesPriceLevel true for levels 0 to 47.
    v_.fill(PriceLevelBits, 6, 0xFF);
}

QString TaxTypeName(uint16_t type) {
    return type == 0 ? QStringLiteral("USA") : type == 2 ? QStringLiteral("VAT_A") : QStringLiteral("VAT");
}

QString TaxStyleName(uint16_t style) { return style ? QStringLiteral("NET") : QStringLiteral("GROSS"); }

void ExchangeRateStruct::SetDefaults() const {
    setChanged(0);
    setRate(1.0);
}

void LevyStruct::Clear() const {
    setName(QString());
    v_.fill(Set, 32, 0);
    v_.setU8(49, 0);
}

QString LevyFileName() { return BaseName() + QStringLiteral(".lvy"); }

bool EnsureLevyFile() {
    const QString path = platform::programPath(LevyFileName());
    if (platform::files().exists(path)) return true;
    QByteArray image(LevyStruct::Size * LevyStruct::Count, 0);
    // Each view covers its own 50 bytes of the 250-byte image; record 2 starts at byte 100.
    for (int i = 0; i < LevyStruct::Count; ++i)
        LevyStruct(platform::ByteView(reinterpret_cast<uint8_t*>(image.data()) + LevyStruct::Size * size_t(i),
                                      LevyStruct::Size))
            .Clear();
    return platform::replaceFileAtomic(path, image);
}

void DiscountTypeStruct::Clear() const {
    setNumber(0);
    setChanged(0);
    setName(QString());
    setPercentage(0);
    setPriceLevel(1);
}

void ClearRuleTable(platform::ByteView table) {
    for (size_t i = 0; i < 24; ++i) table.setI16(2 * i, 0);
    // Byte 6 is word 3, which the loop has just zeroed, so this has to come last.
    table.setI16(6, -1000);
}

void ClearRulePair(platform::ByteView pair) {
    pair.setI32(0, 0);
    pair.setI32(4, 0);
}

void RuleStruct::Clear() const {
    setNumber(0);
    setRuleType(0);
    setName(QString());
    for (size_t p = 0; p < 4; ++p) ClearRulePair(v_.sub(Parameters + 8 * p, 8));
}

// Set the rule type first, as it picks the layout: below 2, four pairs in bytes 40 to 71;
// otherwise 24 words in bytes 40 to 87.
void RuleStruct::ResetParameters() const {
    if (ruleType() < 2) {
        for (size_t p = 0; p < 4; ++p) ClearRulePair(v_.sub(Parameters + 8 * p, 8));
    } else {
        ClearRuleTable(v_.sub(Parameters, 48));
    }
}

void LoyaltyConditionStruct::Clear() const {
    setNumber(0);
    setChanged(1);
    for (size_t set : {FirstSet, SecondSet}) {
        v_.fill(set, 32, 0);
        // The fill clears bit 0 too, so it is switched on afterwards in both sets.
        v_.setSetBit(set, 0, true);
    }
    v_.setU16(514, 7);
    v_.setU16(516, 7);
    for (size_t off : {518, 520, 522}) v_.setU16(off, 0);
    v_.setU16(524, 59);
    v_.setU16(526, 59);
    v_.setU16(528, 23);
    v_.setU16(530, 100);
    v_.setI16(532, -1);
    setName(QString());
}

} // namespace tillstore
