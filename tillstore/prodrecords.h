#pragma once
// Product records: PLUs, categories with their modifier names, groups,
// upsizes, PLU promotions, and the stock family rows of the local tables.

#include <array>
#include <vector>

#include "tillstore/recordview.h"
#include "tillstore/rowdataset.h"

namespace tillstore {

class ListStruct;

class ProdStruct : public RecordView {
public:
    static constexpr size_t Size = 572;  // fixed part; 4-byte elements follow
    static constexpr int16_t Code = 6;
    static constexpr size_t CountOffset = 60, ElementSize = 4;
    static constexpr int PriceLevels = 50;
    static constexpr int32_t PriceNotSet = 100000000;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(description, setDescription, 6, 20)
    TS_U16(CategoryID, setCategoryID, 26)
    TS_U16(elementCount, setElementCount, 60)
    TS_U8(baseModifier, setBaseModifier, 62)
    // Price level n (1 to 50): PLVn.
    int32_t PLV(int n) const { return v_.i32(64 + 4 * size_t(n - 1)); }
    void setPLV(int n, int32_t cents) const { v_.setI32(64 + 4 * size_t(n - 1), cents); }
    TS_I32(Cost, setCost, 264)
    TS_TEXT(Barcode, setBarcode, 268, 300)

    // What making a record does: element count 0, long 568 = 0.
    void Construct() const;
    // Clears the record for a new PLU; its description is the translation
    // of "PLU", or the one given (a caller that clears many records
    // translates it once).
    void Clear() const;
    void Clear(const QString& description) const;
    void InitNew(const ListStruct& store) const;
};

// "Modifier", a blank and the number.
QString FormatModifierName(uint32_t number);

class CategoryStruct : public RecordView {
public:
    static constexpr size_t Size = 44;  // fixed part; 17-byte modifier names follow
    static constexpr int16_t Code = 7;
    static constexpr size_t CountOffset = 24, ElementSize = 17;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(name, setName, 3, 17)
    TS_U8(fractional, setFractional, 20)
    TS_U8(instruction, setInstruction, 21)
    TS_U8(autoAdd, setAutoAdd, 22)
    TS_U16(modifierCount, setModifierCount, 24)
    TS_U8(nonSale, setNonSale, 26)
    TS_U16(firstLink, setFirstLink, 28)
    TS_U16(secondLink, setSecondLink, 30)
    TS_U16(groupNumber, setGroupNumber, 32)
    TS_I32(defaultModifier, setDefaultModifier, 36)
    TS_U16(ruleNumber, setRuleNumber, 40)
    // Modifier i of the variable part (the record must hold it).
    QString modifier(int i) const { return v_.text(Size + ElementSize * size_t(i), ElementSize); }
    void setModifier(int i, const QString& s) const { v_.setTextZ(Size + ElementSize * size_t(i), ElementSize, s); }

    void Construct() const { setModifierCount(0); }
    void Clear() const;
    void Reset() const;
    void InitNew(const ListStruct& store) const;
    void FormatName() const;

private:
    void setFieldDefaults() const;
};

class GroupStruct : public RecordView {
public:
    static constexpr size_t Size = 24;
    static constexpr int16_t Code = 19;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(name, setName, 3, 17)

    // The lowest number from 1 that none of the rows' groups carries.
    void InitNew(const std::vector<GroupStruct>& rows) const;
};

class UpsizeStruct : public RecordView {
public:
    static constexpr size_t Size = 42;
    static constexpr int16_t Code = 58;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 32)
    // The logical ID of its category, and its offset.
    TS_U16(category, setCategory, 36)
    TS_I32(offset, setOffset, 38)

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

class PLUPromoStruct : public RecordView {
public:
    static constexpr size_t Size = 68;
    static constexpr int16_t Code = 51;
    static constexpr size_t PLUSet = 25;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT(name, setName, 4, 21)
    bool inSet(unsigned n) const { return v_.setBit(PLUSet, n); }
    void setInSet(unsigned n, bool on) const { v_.setSetBit(PLUSet, n, on); }
    TS_I32(long60, setLong60, 60)
    TS_I32(long64, setLong64, 64)

    void Clear() const;
    void InitNew(const ListStruct& store) const;
};

// A row of the local table tblStockFamily.
class FamilyStruct : public RecordView {
public:
    static constexpr size_t Size = 40;
    static constexpr int16_t Code = 50;
    using RecordView::RecordView;

    TS_U16(ID, setID, 0)
    TS_U16(changed, setChanged, 2)
    TS_TEXT_FULL(Name, setName, 4, 32)

    void Construct() const { v_.setI32(36, 0); Clear(); }
    void Clear() const;
    void InitNew(const ListStruct& list) const;
    void LoadFromTable(RowDataset& ds) const;
    void SaveToTable(RowDataset& ds) const;
};

// A row of the local table tblPLUFamily.
class PLUFamilyStruct {
public:
    uint16_t ID = 0;
    uint16_t changed = 0;
    uint32_t FamilyID = 0;
    uint32_t PLUID = 0;

    uint8_t state() const { return state_; }
    void SetState(uint8_t s);
    void Clear();
    void LoadFromTable(RowDataset& ds);
    void SaveToTable(RowDataset& ds) const;

private:
    uint8_t state_ = 0;
};

// The families of one PLU, as the product dialog fills and reads them.
struct PLUFamilyHolder {
    std::array<uint32_t, 256> entries{};
};

} // namespace tillstore
