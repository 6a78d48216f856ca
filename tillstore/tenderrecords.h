#pragma once
// Tender and pricing records: media, taxes, exchange rates, levies (and the
// levy file), discount types, discount rules and loyalty conditions.

#include "tillstore/recordview.h"

namespace tillstore {

class ListStruct;

class MediaStruct : public RecordView {
public:
    static constexpr size_t Size = 32;
    static constexpr int16_t Code = 2;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_TEXT(name, setName, 2, 18)
    // 1 = "_" before the name, 2 = "*" before it.
    TS_U16(printPrefixMode, setPrintPrefixMode, 20)
    // 1 = "%" as the 16th character of the receipt text, 2 = "#".
    TS_U16(printMarkerMode, setPrintMarkerMode, 22)
    // The number's class code, kept by older files' conversion.
    TS_U8(numberClass, setNumberClass, 28)

    void InitNew(const ListStruct& store) const;
    void FormatName() const;
    void ResetName() const;
};

class TaxStruct : public RecordView {
public:
    static constexpr size_t Size = 76;
    static constexpr int16_t Code = 17;
    static constexpr size_t CategorySet = 33, PriceLevelBits = 70;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_U16(type, setType, 4)    // 0 "USA", 2 "VAT_A", other "VAT"
    TS_U16(style, setStyle, 6)  // non-zero "NET", 0 "GROSS"
    TS_U16(rate, setRate, 8)    // hundredths of a percent
    TS_I32(threshold, setThreshold, 12)
    TS_TEXT(name, setName, 16, 17)
    bool taxesCategory(unsigned n) const { return v_.setBit(CategorySet, n); }
    void setTaxesCategory(unsigned n, bool on) const { v_.setSetBit(CategorySet, n, on); }
    TS_U16(inUse, setInUse, 66)
    TS_U16(displayOnReceipt, setDisplayOnReceipt, 68)
    // Price level n taxed: bit n of the 48-bit field at 70 (LSB first).
    bool taxesPriceLevel(unsigned n) const { return (v_.u8(PriceLevelBits + n / 8) >> (n % 8)) & 1; }

    void Clear() const;
};

// "USA" (0), "VAT_A" (2), "VAT" (any other); "NET" (non-zero), "GROSS" (0).
QString TaxTypeName(uint16_t type);
QString TaxStyleName(uint16_t style);

class ExchangeRateStruct : public RecordView {
public:
    static constexpr size_t Size = 32;
    static constexpr int16_t Code = 52;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 17)
    TS_F64(rate, setRate, 24)

    void SetDefaults() const;
    void InitNew(const ListStruct& store) const;
};

class LevyStruct : public RecordView {
public:
    static constexpr size_t Size = 50;
    static constexpr int Count = 5;  // records in the levy file
    static constexpr size_t Set = 17;
    using RecordView::RecordView;

    TS_TEXT(name, setName, 0, 17)
    bool inSet(unsigned n) const { return v_.setBit(Set, n); }
    void setInSet(unsigned n, bool on) const { v_.setSetBit(Set, n, on); }

    void Clear() const;
};

// Start-up: when the levy file (base name + ".lvy") is missing, writes five
// cleared levy records; an existing file is neither read nor changed.
// False when a missing file could not be created.
bool EnsureLevyFile();
QString LevyFileName();

class DiscountTypeStruct : public RecordView {
public:
    static constexpr size_t Size = 35;
    static constexpr int16_t Code = 36;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 21)
    TS_F64(percentage, setPercentage, 25)
    TS_U16(priceLevel, setPriceLevel, 33)

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

// The parameter block of a rule: four pairs of longs (types 0 and 1) or a
// table of 24 words (other types).
void ClearRuleTable(platform::ByteView table);  // 48 bytes
void ClearRulePair(platform::ByteView pair);    // 8 bytes

class RuleStruct : public RecordView {
public:
    static constexpr size_t Size = 88;
    static constexpr int16_t Code = 37;
    static constexpr size_t Parameters = 40;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 32)
    TS_I32(ruleType, setRuleType, 36)
    int32_t pairValue(int pair, int i) const { return v_.i32(Parameters + 8 * size_t(pair) + 4 * size_t(i)); }
    int16_t tableWord(int i) const { return v_.i16(Parameters + 2 * size_t(i)); }

    void Clear() const;
    void ResetParameters() const;
    void InitNew(const ListStruct& store) const;
};

class LoyaltyConditionStruct : public RecordView {
public:
    static constexpr size_t Size = 555;
    static constexpr int16_t Code = 33;
    static constexpr size_t FirstSet = 4, SecondSet = 259;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 538, 17)

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

} // namespace tillstore
