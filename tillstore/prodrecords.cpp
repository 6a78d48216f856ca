#include "tillstore/prodrecords.h"

#include "platform/translate.h"

namespace tillstore {

using platform::TranslateText;

void ProdStruct::Construct() const {
    setElementCount(0);
    v_.setI32(568, 0);
}

void ProdStruct::Clear() const { Clear(TranslateText(QStringLiteral("PLU"))); }

void ProdStruct::Clear(const QString& description) const {
    setNumber(0);
    setChanged(1);
    v_.setU16(4, 0);
    setDescription(description);
    for (int n = 1; n <= PriceLevels; ++n) setPLV(n, PriceNotSet);
    setCost(0);
    setBarcode(QString());
    setBaseModifier(0);
    setElementCount(0);
    v_.setI32(568, 0);
}

QString FormatModifierName(uint32_t number) {
    return TranslateText(QStringLiteral("Modifier")) + QLatin1Char(' ') + QString::number(number);
}

namespace {
QString categoryWord() {
    static const QString word = TranslateText(QStringLiteral("Category"));
    return word;
}
} // namespace

void CategoryStruct::setFieldDefaults() const {
    setFractional(0);
    setInstruction(0);
    setAutoAdd(1);
    setModifierCount(0);
    setNonSale(0);
    setFirstLink(0);
    setSecondLink(0);
    v_.setU16(40, 0);
}

void CategoryStruct::FormatName() const { setName(numberedName(categoryWord(), number(), true)); }

void CategoryStruct::Clear() const {
    setFieldDefaults();
    setChanged(0);
}

void CategoryStruct::Reset() const {
    setFieldDefaults();
    setNumber(0);
    setChanged(1);
    FormatName();
}

void GroupStruct::InitNew(const std::vector<GroupStruct>& rows) const {
    setChanged(1);
    uint16_t n = 1;
    for (size_t i = 0; i < rows.size();) {
        if (rows[i].number() == n) {
            ++n;
            i = 0;
        } else {
            ++i;
        }
    }
    setNumber(n);
    v_.setU8(20, 0);
    setName(numberedName(TranslateText(QStringLiteral("Group")), n, true));
}

void UpsizeStruct::Clear() const {
    setNumber(0);
    setChanged(0);
    setName(QString());
    setCategory(0);
    setOffset(0);
}

void PLUPromoStruct::Clear() const {
    setNumber(0);
    setChanged(0);
    setName(numberedName(QStringLiteral("PLU Promo"), 0));
    v_.fill(PLUSet, 32, 0);
    setLong60(0);
    setLong64(100);
}

void FamilyStruct::Clear() const {
    setID(0);
    setName(QString());
    setChanged(1);
    v_.setI32(36, 0);
}

void FamilyStruct::LoadFromTable(RowDataset& ds) const {
    try {
        ds.open();
        setID(uint16_t(rowInteger(ds.value(QStringLiteral("ID")))));
        setName(ds.value(QStringLiteral("Name")).toString().left(32));
    } catch (const std::exception&) {
        // A row that cannot be read keeps what was read so far.
    }
}

void FamilyStruct::SaveToTable(RowDataset& ds) const {
    try {
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("ID"), int(ID()));
        ds.setValue(QStringLiteral("Name"), Name());
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

void PLUFamilyStruct::SetState(uint8_t s) {
    if (s != state_) changed = 1;
    state_ = s;
}

void PLUFamilyStruct::Clear() {
    ID = 0;
    FamilyID = 0;
    PLUID = 0;
    SetState(0);
}

void PLUFamilyStruct::LoadFromTable(RowDataset& ds) {
    try {
        ds.open();
        ID = uint16_t(rowInteger(ds.value(QStringLiteral("ID"))));
        FamilyID = uint32_t(rowInteger(ds.value(QStringLiteral("FamilyID"))));
        PLUID = uint32_t(rowInteger(ds.value(QStringLiteral("PLUID"))));
    } catch (const std::exception&) {
    }
}

void PLUFamilyStruct::SaveToTable(RowDataset& ds) const {
    try {
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("FamilyID"), qlonglong(FamilyID));
        ds.setValue(QStringLiteral("PLUID"), qlonglong(PLUID));
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

} // namespace tillstore
