// The record grid, headless: through its model and view, found by name.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include "components/fDialog.h"
#include "components/recordgrid.h"
#include "platform/files.h"
#include "platform/bytes.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "tests/support/hex.h"
#include "tests/support/tempfolder.h"

using namespace components;
using testsupport::hex;

namespace {

constexpr uint32_t At = 8;   // the field under test sits here in every record

// Copies the eight bytes as they lie in memory, since a record holds the number itself and not a
// text of it.
QByteArray f64(double v) {
    QByteArray b(8, 0);
    std::memcpy(b.data(), &v, 8);
    return b;
}
QByteArray i32(int32_t v) {
    QByteArray b;
    platform::appendU32(b, uint32_t(v));
    return b;
}

// The grid works on the record through the raw pointer from data(), so the byte array must keep
// its buffer while a grid is loaded. put() replaces as many bytes as it inserts, which keeps the
// length at 64.
struct Record {
    QByteArray bytes = QByteArray(64, '\0');
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.data()); }
    void put(const QByteArray& field) { bytes.replace(int(At), field.size(), field); }
    QByteArray field(int n) const { return bytes.mid(int(At), n); }
};

// A grid of one column of the given kind over one record.
struct OneColumnGrid {
    testsupport::TempProgramFolder folder;
    TOvcCustomTable1 grid;
    Record rec;
    // Builds the column and the row through the grid's own callbacks, which run at Loaded(). A
    // test therefore fills rec first and calls Loaded() afterwards.
    explicit OneColumnGrid(MyCell_Type kind, int stringLength = 17, int minValue = INT32_MIN,
                           int maxValue = INT32_MAX) {
        platform::SettingsStore::reset();
        grid.setObjectName(QStringLiteral("ggKinds"));
        grid.OnDefineColumns = [=, this](TOvcCustomTable1* g) {
            const int c = g->AddCellComponent(QStringLiteral("Field"), kind, At, 0, {}, {}, {}, {},
                                              [](uint32_t, uint32_t, int&) { return 1; }, true, {}, stringLength,
                                              false, {}, otaCenterLeft, minValue, maxValue);
            // The codes differ from the list positions on purpose: position 0 holds code 1,
            // position 1 code 2 and position 2 code 0. An edit that stored the position in place
            // of the code would show up at once.
            g->AddOnToCellComponent(c, 1, QStringLiteral("One"));
            g->AddOnToCellComponent(c, 2, QStringLiteral("Two"));
            g->AddOnToCellComponent(c, 0, QStringLiteral("None"));
        };
        grid.OnLoadData = [this](TOvcCustomTable1* g) { g->AddTList(1, rec.data()); };
    }
    // Goes through the model as the view does, so asking for the text also makes the grid read the
    // cell if it has not been read yet.
    QString shown() const { return grid.model()->index(0, 0).data(Qt::DisplayRole).toString(); }
};

} // namespace

TEST(RecordGridAmounts, StripAndHundredths) {
    // Stripping keeps the digits, a minus at the front and the first point. Brackets do not make
    // an amount negative, and a minus further in is dropped, so "12-3" becomes 123.
    struct { const char* in; const char* stripped; } strips[] = {
        {"-$1,234.50", "-1234.50"}, {"($1,234.50)", "1234.50"}, {"1.2.3", "1.23"}, {"12-3", "123"}, {"abc", ""}};
    for (auto c : strips) {
        QString s = QString::fromLatin1(c.in);
        StripToNumber(s);
        EXPECT_EQ(s, QString::fromLatin1(c.stripped)) << c.in;
    }
    // The amount is read from what stripping leaves, cut toward zero; only
    // what leaves no number (or none of 32 bits) gives the default.
    struct { const char* in; int32_t hundredths; } amounts[] = {
        {"12.34", 1234}, {"0.53", 53}, {"-$1,234.50", -123450}, {"$ 7", 700}, {"1,234,567.89", 123456789},
        {".5", 50}, {"1.239", 123}, {"-1.239", -123}, {"($1,234.50)", 123450}, {"1.2.3", 123}, {"12-3", 12300},
        {"12abc", 1200}, {"12,5", 12500}, {"5.", 500}, {"21474836.47", INT32_MAX}, {"-21474836.47", -INT32_MAX},
        {"abc", -1}, {"", -1}, {"-", -1}, {".", -1}, {"-.", -1}, {".-5", -1}, {"21474836.48", -1}};
    // The default is -1, which none of the readable amounts gives. The limit is that of 32 bits:
    // 21474836.47 is 2147483647 hundredths and just fits, one hundredth more gives the default.
    for (auto c : amounts) EXPECT_EQ(TextToHundredths(QString::fromLatin1(c.in), -1), c.hundredths) << c.in;
}

TEST(RecordGridCombo, LookUps) {
    TWideComboBox combo;
    AddComboItem(combo, QStringLiteral("A"), 5, 0, 0);
    AddComboItem(combo, QStringLiteral("B"), 7, 0, 0);
    EXPECT_EQ(TCComboFindData(combo, 7), 1);
    EXPECT_EQ(TCComboFindData(combo, 9), -1);
    // The look-up with a default always gives a position that can be used while the list has
    // items: the ID's own, else that of the last item with ID 0, else 0.
    EXPECT_EQ(TCComboFindDataDef(combo, 9), 0) << "no item with ID 0: the first";
    AddComboItem(combo, QStringLiteral("zero"), 0, 0, 0);
    AddComboItem(combo, QStringLiteral("zero again"), 0, 0, 0);
    EXPECT_EQ(TCComboFindDataDef(combo, 9), 3) << "the last item with ID 0";
    EXPECT_EQ(TCComboGetDataDef(combo, 1), 7);
    // This is the -1 of a failed TCComboFindData() passed straight on; a position outside the list
    // gives ID 0.
    EXPECT_EQ(TCComboGetDataDef(combo, uint32_t(-1)), 0);
    EXPECT_EQ(TCComboGetStringData(combo, QStringLiteral("B")), 7);
    // The text has to match in case. The 0 for no match is also a valid ID, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(TCComboGetStringData(combo, QStringLiteral("b")), 0);
    EXPECT_EQ(TCComboGetDesc(combo, 9), QString());
}

TEST(RecordGridCombo, ASortedListOrdersNumbersInItsTextsByValue) {
    TWideComboBox combo;
    // Set before the first item is added, so each item is placed in order as it comes.
    combo.sorted = true;
    for (const char* t : {"Level 10", "level 2", "Level 1", " <None>", "Level 02a", "Happy hour"})
        AddComboItem(combo, QString::fromLatin1(t), 0, 0, 0);
    QStringList order;
    for (const auto& it : combo.items()) order << it.text;
    // "level 2" and "Level 02a" both hold the value 2, so the rest of the text decides and the
    // shorter one comes first; 10 follows as the larger number. A leading space puts " <None>" at
    // the top.
    EXPECT_EQ(order, (QStringList{" <None>", "Happy hour", "Level 1", "level 2", "Level 02a", "Level 10"}));
    EXPECT_EQ(CompareShownTexts(QStringLiteral("A9"), QStringLiteral("a9")), 0);
    EXPECT_LT(CompareShownTexts(QStringLiteral("Till"), QStringLiteral("Till 1")), 0);
}

// Each case follows one field through the grid: the bytes go into the record, the cell shows them,
// an edit goes in through the model, and the commit must leave exactly the expected bytes.
TEST(RecordGridKinds, EveryKindReadsShowsEditsAndCommitsItsField) {
    const QDate day(2026, 12, 15);
    struct Case {
        MyCell_Type kind;
        QByteArray in;
        QString shown;
        QVariant edit;   // invalid: the cell takes no edit
        int role;
        QByteArray out;
        int stringLength = 17;
    };
    // Taken from the formatting function itself, so the expectation follows whatever currency
    // format that function uses.
    const QString pound = FormatHundredthsCurrency(1250);
    // The EE after a narrow field is a marker: it must survive the commit, which proves that no
    // more than the field's own width is written. For wpPrimary, 300 is 0x012C and is stored as 2C
    // 01 with EE untouched. For the combo kinds the edit is a list position: 2 in the word combo
    // picks "None" and stores code 0. Text kinds are filled up with zero bytes to their string
    // length.
    const std::vector<Case> cases = {
        {wpPassword, QByteArray("secret\0", 7), QStringLiteral("******"), QStringLiteral("pw"), Qt::EditRole,
         QByteArray("pw\0\0\0\0\0\0\0", 9), 9},
        {wpBitmap, hex("AA"), QString(), {}, 0, hex("AA")},
        {wpIcon, hex("BB"), QString(), {}, 0, hex("BB")},
        {wpLockedCol, hex("CC"), QStringLiteral("1"), {}, 0, hex("CC")},
        {wpNumString, QByteArray("123"), QStringLiteral("123"), QStringLiteral("12345"), Qt::EditRole,
         QByteArray("12345\0", 6), 6},
        {wpString, QByteArray("abc"), QStringLiteral("abc"), QStringLiteral("wxyz"), Qt::EditRole,
         QByteArray("wxyz\0", 5), 5},
        {wpDouble, f64(12.5), QStringLiteral("12.50"), QStringLiteral("3.25"), Qt::EditRole, f64(3.25)},
        {wpExDouble, f64(1.23456), QStringLiteral("1.2346"), QStringLiteral("2.5"), Qt::EditRole, f64(2.5)},
        {wpPrimary, hex("07 00 EE"), QStringLiteral("7"), QStringLiteral("300"), Qt::EditRole, hex("2C 01 EE")},
        {wpNumerical, hex("01 02 EE"), QStringLiteral("513"), QStringLiteral("65535"), Qt::EditRole, hex("FF FF EE")},
        {wpDoubleCurrency, f64(12.5), QStringLiteral("$12.50"), QStringLiteral("7.75"), Qt::EditRole, f64(7.75)},
        {wpDoubleExCurrency, f64(1.5), QStringLiteral("$1.500000"), QStringLiteral("0.125"), Qt::EditRole, f64(0.125)},
        {wpCurrency, hex("7D 00"), QStringLiteral("$125.00"), QStringLiteral("300"), Qt::EditRole, hex("2C 01")},
        {wpCheckbox, hex("00 EE"), QString(), int(Qt::Checked), Qt::CheckStateRole, hex("01 EE")},
        {wpCheckboxNum, hex("00 00 00 00"), QString(), int(Qt::Checked), Qt::CheckStateRole, hex("01 00 00 00")},
        {wpCheckboxWORD, hex("01 00 EE"), QString(), int(Qt::Unchecked), Qt::CheckStateRole, hex("00 00 EE")},
        {wpDoubleCombobox, i32(1250), QStringLiteral("12.5"), QStringLiteral("7.25"), Qt::EditRole, i32(725)},
        {wpCurrCombobox, i32(1250), pound, QStringLiteral("$1,234.50"), Qt::EditRole, i32(123450)},
        {wpCombobox, i32(2), QStringLiteral("Two"), 0, Qt::EditRole, i32(1)},
        {wpWordCombobox, hex("02 00 EE"), QStringLiteral("Two"), 2, Qt::EditRole, hex("00 00 EE")},
        {wpByteCombobox, hex("01 EE"), QStringLiteral("One"), 1, Qt::EditRole, hex("02 EE")},
        {wpDate, i32(platform::toGridDay(day)), day.toString(QStringLiteral("dd/MM/yyyy")), QDate(2027, 1, 2),
         Qt::EditRole, i32(platform::toGridDay(QDate(2027, 1, 2)))},
        {wpTime, i32(3661), QStringLiteral("01:01:01"), QTime(2, 0), Qt::EditRole, i32(7200)},
        {wpNone, hex("DD"), QString(), {}, 0, hex("DD")},
        {wpInvisible, f64(2.5), QStringLiteral("2.50"), QStringLiteral("1"), Qt::EditRole, f64(1)},
        {wpDoublePerc, f64(-12.5), QStringLiteral("-12.50"), QStringLiteral("50"), Qt::EditRole, f64(50)},
        {wpLong, i32(-5), QStringLiteral("-5"), QStringLiteral("7"), Qt::EditRole, i32(7)},
        {wpByte, hex("C8 EE"), QStringLiteral("200"), QStringLiteral("255"), Qt::EditRole, hex("FF EE")},
        {wpIntCombobox, i32(1), QStringLiteral("One"), 1, Qt::EditRole, i32(2)},
        {wpStringCurrency, QByteArray("$5.00"), QStringLiteral("$5.00"), QStringLiteral("12"), Qt::EditRole,
         platform::toCp1252(FormatHundredthsCurrency(1200)).leftJustified(12, '\0'), 12},
        {wpStringCombobox, QByteArray("Two"), QStringLiteral("Two"), 0, Qt::EditRole, QByteArray("One\0\0\0\0\0", 8), 8},
        {wpDWORD, hex("FF FF FF FF"), QStringLiteral("4294967295"), QStringLiteral("3000000000"), Qt::EditRole,
         hex("00 5E D0 B2")},
    };
    // A kind added to the grid without a case here fails at this line.
    ASSERT_EQ(cases.size(), size_t(CellKindCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind));
        // The range of -10 to 10 is given to every kind, but it does not bind them all: wpPrimary
        // takes 300 and wpDoublePerc takes 50 in the cases above. The edit of wpLong, 7, lies
        // inside it.
        OneColumnGrid g(c.kind, c.stringLength, -10, 10);
        g.rec.put(c.in);
        g.grid.Loaded();
        ASSERT_EQ(g.grid.RowList.size(), 1u);
        if (c.kind != wpNone) {
            EXPECT_EQ(g.shown(), c.shown);
        }
        // A hidden column still reads, edits and commits its cell; only the view leaves it out.
        EXPECT_EQ(g.grid.view()->isColumnHidden(0), c.kind == wpInvisible);
        const QModelIndex cell = g.grid.model()->index(0, 0);
        // Kinds with no edit value are checked by their flags instead, and the commit below must
        // then leave their bytes as they came.
        if (c.edit.isValid()) EXPECT_TRUE(g.grid.model()->setData(cell, c.edit, c.role));
        else EXPECT_FALSE(g.grid.model()->flags(cell) & Qt::ItemIsEditable);
        g.grid.CommitChanges();
        // Compares just the bytes the case names, as hex text so that a failure can be read.
        EXPECT_EQ(g.rec.field(int(c.out.size())).toHex(' '), c.out.toHex(' '));
    }
}

TEST(RecordGridKinds, OutOfRangeAndUnreadableEditsKeepTheCell) {
    // The limits come from different places: 11 breaks the range given to the column, 256 the
    // byte, 70000 the 16 bits of a key, and 150 the percentage, which does not use the column's
    // range. "1.2.3" is refused by wpDoubleCombobox, although wpCurrCombobox strips the same text
    // to 1.23.
    struct { MyCell_Type kind; QByteArray in; QString edit; } cases[] = {
        {wpDoublePerc, f64(1), QStringLiteral("150")},
        {wpLong, i32(3), QStringLiteral("11")},
        {wpByte, hex("05"), QStringLiteral("256")},
        {wpPrimary, hex("07 00"), QStringLiteral("70000")},
        {wpCurrCombobox, i32(500), QStringLiteral("abc")},
        {wpCurrCombobox, i32(500), QStringLiteral("-")},
        {wpDoubleCombobox, i32(500), QStringLiteral("1.2.3")},
        {wpStringCurrency, QByteArray("$5.00"), QStringLiteral("abc")},
        {wpTime, i32(3600), QStringLiteral("25:99")},
        {wpTime, i32(3600), QStringLiteral("")},
        {wpDate, i32(40000), QStringLiteral("2026-02-31")},
        {wpDate, i32(40000), QStringLiteral("tomorrow")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " edit " << c.edit.toStdString());
        OneColumnGrid g(c.kind, 17, -10, 10);
        g.rec.put(c.in);
        // This copy has to be taken before Loaded(). It shares its buffer with the record until
        // the load calls data(), which gives the record a buffer of its own. A copy taken
        // afterwards would share the buffer the grid writes through its raw pointer, and the
        // comparison at the end could never fail.
        const QByteArray before = g.rec.bytes;
        g.grid.Loaded();
        const QString shown = g.shown();
        EXPECT_FALSE(g.grid.model()->setData(g.grid.model()->index(0, 0), c.edit, Qt::EditRole));
        EXPECT_EQ(g.shown(), shown);
        // A refused edit must not mark the row either, or the commit would write it.
        EXPECT_FALSE(g.grid.RowList[0]->Changed);
        g.grid.CommitChanges();
        EXPECT_EQ(g.rec.bytes, before);
    }
}

// A text that does not fit its field is refused whole, with the grid's
// message; the cell and the record keep what they had. One that just fits
// is taken.
TEST(RecordGridKinds, TextsLongerThanTheirFieldAreRefusedWithTheMessage) {
    // The string length of this case is exactly the length of the formatted amount. With one byte
    // kept for the closing zero, the amount is one character too long, although the typed
    // "1234567.89" by itself is shorter.
    const QString pound = FormatHundredthsCurrency(123456789);
    struct {
        MyCell_Type kind;
        int stringLength;
        QByteArray in;
        QString tooLong, fits;
        // One less than the string length, for the closing zero: a field of 5 takes "wxyz" and
        // refuses "wxyz!". The accented case shows that the length is counted in CP1252 bytes,
        // where each letter is one byte: three letters are too many for a field of 3, two fit.
        int room;
    } cases[] = {
        {wpString, 5, QByteArray("abc"), QStringLiteral("wxyz!"), QStringLiteral("wxyz"), 4},
        {wpNumString, 6, QByteArray("123"), QStringLiteral("123456"), QStringLiteral("12345"), 5},
        {wpPassword, 4, QByteArray("pw"), QStringLiteral("four"), QStringLiteral("abc"), 3},
        {wpStringCurrency, int(platform::toCp1252(pound).size()), QByteArray("$5.00"), QStringLiteral("1234567.89"),
         QStringLiteral("5"), int(platform::toCp1252(pound).size()) - 1},
        {wpString, 3, QByteArray("ab"), QString::fromUtf8("\u00e9t\u00e9"), QString::fromUtf8("\u00e9t"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " edit " << c.tooLong.toStdString());
        OneColumnGrid g(c.kind, c.stringLength);
        QStringList said;
        // Collects the message in place of showing it, so the test can compare the text and count
        // how often it was raised.
        g.grid.ShowRefusal = [&](const QString& text) { said << text; };
        g.rec.put(c.in);
        const QByteArray before = g.rec.bytes;
        g.grid.Loaded();
        const QString shown = g.shown();
        const QModelIndex cell = g.grid.model()->index(0, 0);
        EXPECT_FALSE(g.grid.model()->setData(cell, c.tooLong, Qt::EditRole));
        EXPECT_EQ(said, QStringList{QStringLiteral("The entry is too long for this field: at most %1 characters")
                                        .arg(c.room)});
        EXPECT_EQ(g.shown(), shown);
        EXPECT_FALSE(g.grid.RowList[0]->Changed);
        g.grid.CommitChanges();
        EXPECT_EQ(g.rec.bytes, before);

        EXPECT_TRUE(g.grid.model()->setData(cell, c.fits, Qt::EditRole));
        // The count still stands at the one refusal, so a text that fits raises no message.
        EXPECT_EQ(said.size(), 1);
        g.grid.CommitChanges();
        EXPECT_NE(g.rec.bytes, before);
    }
}

// Typed amounts are read as their stripped number, as the look-up of
// hundredths reads them; only a text with no number in it is refused.
TEST(RecordGridKinds, TypedAmountsAreReadFromTheirStrippedNumber) {
    struct { MyCell_Type kind; QByteArray in; QString edit; QByteArray out; } cases[] = {
        {wpCurrCombobox, i32(500), QStringLiteral("($1,234.50)"), i32(123450)},
        {wpCurrCombobox, i32(500), QStringLiteral("12,5"), i32(12500)},
        {wpCurrCombobox, i32(500), QStringLiteral("1.2.3"), i32(123)},
        {wpStringCurrency, QByteArray("$5.00"), QStringLiteral("12abc"),
         platform::toCp1252(FormatHundredthsCurrency(1200)).leftJustified(17, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " edit " << c.edit.toStdString());
        // The 17 is also the width to which the expected text of the wpStringCurrency case is
        // filled with zeros; the two have to be changed together.
        OneColumnGrid g(c.kind, 17);
        g.rec.put(c.in);
        g.grid.Loaded();
        EXPECT_TRUE(g.grid.model()->setData(g.grid.model()->index(0, 0), c.edit, Qt::EditRole));
        g.grid.CommitChanges();
        EXPECT_EQ(g.rec.field(int(c.out.size())).toHex(' '), c.out.toHex(' '));
    }
}

TEST(RecordGridKinds, UnknownComboCodeBecomesTheDefaultItemOnLoad) {
    OneColumnGrid g(wpCombobox);
    // Code 9 is not in the column's list, which holds 1, 2 and 0.
    g.rec.put(i32(9));
    g.grid.Loaded();
    EXPECT_EQ(g.shown(), QStringLiteral("None"));
    EXPECT_EQ(g.rec.field(4), i32(0)) << "the record takes the default item's code at once";
}

namespace {

// A small PLU-like list: key u16 at 0, name (10) at 2, price hundredths at 12,
// kind code at 16, in-stock flag at 20.
struct Plu {
    // Zeroed so that the unused bytes between and after the fields have a known value.
    QByteArray bytes = QByteArray(24, '\0');
    Plu(uint16_t key, const char* name, int32_t price, int32_t kind, bool stock) {
        platform::ByteView v(bytes);
        v.setU16(0, key);
        v.setRawText(2, 10, name);
        v.setI32(12, price);
        v.setI32(16, kind);
        v.setU8(20, stock);
    }
    // Hands out the record's own buffer. The grid keeps this pointer, so a record must not be
    // replaced while a grid lists it.
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.data()); }
};

struct PluGrid {
    testsupport::TempProgramFolder folder;
    std::vector<Plu> plus;
    // Declared after the folder and the records, so it is destroyed before them: the grid stores
    // its layout when it goes and needs the folder for that, and its rows point into the records.
    std::unique_ptr<TOvcCustomTable1> grid;
    QStringList log;
    // Counts how often the Kind column's option list is built, which is what the tests of lazy
    // reading look at.
    int refills = 0;
    QString drink = QStringLiteral("Drink");   // the kind list's first item

    PluGrid() {
        platform::SettingsStore::reset();
        // The keys are out of order on purpose. After the load's sort the first row is key 10,
        // which is plus[1], the second key 20, plus[2], and the third key 30, plus[0]; the tests
        // index the records accordingly.
        plus = {{30, "Cola", 250, 1, true}, {10, "Ale", 480, 2, false}, {20, "Cider", 500, 1, true}};
    }
    // Makes a fresh grid over the same records, under the same object name and so with the same
    // saved layout. Without events the log still receives the column definition and the load,
    // which the grid needs in any case.
    TOvcCustomTable1& make(bool withEvents = true) {
        grid = std::make_unique<TOvcCustomTable1>();
        auto& g = *grid;
        g.setObjectName(QStringLiteral("ggPLUList"));
        g.ConfirmDelete = [](const QString&) { return true; };
        g.OnDefineColumns = [this](TOvcCustomTable1* t) {
            log << QStringLiteral("DefineColumns");
            // The callback has the last word on a new key: 99 is refused, any other is accepted.
            t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0, 0, {}, {}, {}, {},
                                [](uint32_t, uint32_t newId, int&) { return newId == 99 ? 0 : 1; });
            t->AddCellComponent(QStringLiteral("Name"), wpString, 2, 0, {}, {}, {}, {}, {}, true, {}, 10);
            t->AddCellComponent(QStringLiteral("Price"), wpCurrCombobox, 12);
            // Column positions used by the tests follow this order: 0 ID, 1 Name, 2 Price, 3 Kind,
            // 4 Stock.
            t->AddCellComponent(QStringLiteral("Kind"), wpCombobox, 16, 0,
                                [this](TWideComboBox& combo, uint32_t, void*, int) {
                                    ++refills;
                                    // The text is read at each refill, so a test can change drink
                                    // and see which cells were built from the newer list.
                                    AddComboItem(combo, drink, 1, 0, 0);
                                    AddComboItem(combo, QStringLiteral("Food"), 2, 0, 0);
                                });
            // The closing false keeps this column from raising FlagUpdate when it is edited.
            t->AddCellComponent(QStringLiteral("Stock"), wpCheckbox, 20, 0, {}, {}, {}, {}, {}, false);
        };
        g.OnLoadData = [this](TOvcCustomTable1* t) {
            log << QStringLiteral("LoadData");
            // The key is read from the record at each load, so it matches the bytes the key column
            // shows.
            for (Plu& p : plus) t->AddTList(platform::ByteView(p.bytes).u16(0), p.data());
        };
        if (withEvents) {
            g.OnInitData = [this](TOvcCustomTable1*) { log << QStringLiteral("InitData"); };
            g.OnEnable = [this](TOvcCustomTable1*) { log << QStringLiteral("Enable"); };
            g.OnDisable = [this](TOvcCustomTable1*) { log << QStringLiteral("Disable"); };
            g.OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t id, void*) {
                log << QStringLiteral("ActiveRowChange %1").arg(id);
            };
            g.OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t& id, void*&) {
                log << QStringLiteral("LeavingRowChange %1").arg(id);
            };
            g.OnFlagUpdate = [this](uint32_t id, void*, int reset) {
                // The second number tells the kinds of change apart: the tests see 0 for an edited
                // cell and 1 for a changed key or a deleted row.
                log << QStringLiteral("FlagUpdate %1 %2").arg(id).arg(reset);
                return true;
            };
        }
        return g;
    }
    QStringList keysShown() const {
        QStringList k;
        // RowList holds the rows shown, in their present order and after the filters; AllRowList
        // holds every row listed.
        for (const GridRow* r : grid->RowList) k << QString::number(r->Key);
        return k;
    }
};

} // namespace

TEST(RecordGridEvents, LoadEditRowChangeAndCommitInOrder) {
    PluGrid p;
    TOvcCustomTable1& g = p.make();
    g.Loaded();
    // The grid is disabled while the rows are loaded and enabled again before the first row
    // becomes active. The active row is told twice during a load, so a handler must cope with a
    // repeat.
    EXPECT_EQ(p.log, (QStringList{"Enable", "InitData", "DefineColumns", "Disable", "LoadData", "Enable",
                                  "ActiveRowChange 10", "ActiveRowChange 10"}));
    EXPECT_EQ(p.keysShown(), (QStringList{"10", "20", "30"})) << "sorted by the key column";
    // Cells are read when first shown: the option list is filled once for
    // every row's Kind cell, never once per row, and not at all before.
    EXPECT_LE(p.refills, 1);
    // Asks for the Kind cell of every row, which is what makes each of them read its record.
    for (int r = 0; r < g.model()->rowCount(); ++r) g.model()->data(g.model()->index(r, 3), Qt::DisplayRole);
    EXPECT_EQ(p.refills, 1) << "one refill of the option list for the whole load";

    p.log.clear();
    // Model row 0 is key 10, whose record is plus[1]. The edit changes the cell and flags the row;
    // the record waits for the commit.
    EXPECT_TRUE(g.model()->setData(g.model()->index(0, 1), QStringLiteral("Bitter"), Qt::EditRole));
    EXPECT_EQ(p.log, (QStringList{"FlagUpdate 10 0"}));
    EXPECT_EQ(p.plus[1].bytes.mid(2, 3), QByteArray("Ale")) << "nothing written before the commit";

    p.log.clear();
    // MoveActiveCell() counts rows from 1, the model from 0, so row 2 here is key 20.
    g.MoveActiveCell(2, 1);
    EXPECT_EQ(p.log, (QStringList{"LeavingRowChange 10", "ActiveRowChange 20"}));

    p.log.clear();
    g.CommitChanges();
    // A commit raises the leaving event for the active row but no new active row, since the
    // operator has not moved.
    EXPECT_EQ(p.log, (QStringList{"LeavingRowChange 20"}));
    // Key 10 is written although key 20 is active: the commit goes through the changed rows, not
    // just the active one.
    EXPECT_EQ(p.plus[1].bytes.mid(2, 7), QByteArray("Bitter\0", 7));
    g.CommitChanges();   // committing twice writes the same rows again
    EXPECT_EQ(p.plus[1].bytes.mid(2, 7), QByteArray("Bitter\0", 7));
}

// The table holds the grid's model from the load, or from when code asks for
// the table before it, and a current cell the user moves to is the grid's
// active cell, told once.
TEST(RecordGridEvents, TheTableHoldsTheModelAndFollowsTheCurrentCell) {
    for (const bool askedEarly : {false, true}) {
        PluGrid p;
        TOvcCustomTable1& g = p.make();
        // Looked up by name, because asking through view() would itself give the table its model
        // and hide the case of a load without such a call.
        auto* table = g.findChild<QTableView*>(QStringLiteral("table"));
        ASSERT_NE(table, nullptr);
        if (askedEarly) { EXPECT_EQ(g.view()->model(), g.model()) << "asked before the load"; }
        g.Loaded();
        EXPECT_EQ(table->model(), g.model()) << askedEarly;
        EXPECT_EQ(table->currentIndex().row(), -1) << "no current cell after the load, as before";
        p.log.clear();
        // Model row 1 becomes the grid's active row 2. The single pair of events shows that the
        // table's change is not sent back and told a second time.
        table->setCurrentIndex(g.model()->index(1, 1));
        EXPECT_EQ(g.ActiveRow(), 2) << askedEarly;
        EXPECT_EQ(p.log, (QStringList{"LeavingRowChange 10", "ActiveRowChange 20"})) << askedEarly;
    }
}

// Columns of one kind share their cell delegate: an edit typed into the
// editor of either column reaches that column's cell once, and no other.
TEST(RecordGridEvents, TypedEditsOfTwoColumnsOfOneKindEachReachTheirOwnCellOnce) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    QByteArray record(24, '\0');
    platform::ByteView(record).setU16(0, 10);
    platform::ByteView(record).setRawText(2, 10, "Alpha");
    platform::ByteView(record).setRawText(12, 10, "Beta");
    QStringList edits;
    TOvcCustomTable1 g;
    g.setObjectName(QStringLiteral("ggTwoTexts"));
    g.OnDefineColumns = [&](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
        for (const char* name : {"A", "B"}) {
            // The two texts lie next to each other, at 2 and at 12 with 10 bytes each, so a write
            // into the wrong column or past its width would damage the other one.
            t->AddCellComponent(QString::fromLatin1(name), wpString, name[0] == 'A' ? 2 : 12, 80, {}, {}, {}, {}, {},
                                true, {}, 10, false,
                                [&edits, name](TOvcCustomTable1*, uint32_t id, void*, uint32_t, uint32_t) {
                                    edits << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(id);
                                });
        }
    };
    g.OnLoadData = [&](TOvcCustomTable1* t) { t->AddTList(10, record.data()); };
    g.Loaded();
    g.resize(400, 200);
    // The editor is opened in a shown view, since the test types into the real widget and does not
    // go through setData().
    g.show();
    QCoreApplication::processEvents();
    // Edits as an operator does: select the cell, open its editor, type, press Return. A failed
    // ASSERT in here leaves only this lambda, so the checks after the call still run.
    const auto type = [&](int column, const QString& text) {
        const QModelIndex at = g.model()->index(0, column);
        g.view()->setCurrentIndex(at);
        g.view()->edit(at);
        auto* editor = qobject_cast<QLineEdit*>(g.view()->indexWidget(at));
        ASSERT_TRUE(editor) << "column " << column;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Delivers what the key press queued, so the edit has arrived and the editor is done with
        // before the result is checked.
        QCoreApplication::processEvents();
    };
    type(2, QStringLiteral("Bravo"));
    // The second column is edited first. A shared delegate that reported to the first column, or
    // to both, would show "A 10" here.
    EXPECT_EQ(edits, (QStringList{"B 10"}));
    type(1, QStringLiteral("Apple"));
    EXPECT_EQ(edits, (QStringList{"B 10", "A 10"}));
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Apple"));
    EXPECT_EQ(g.model()->data(g.model()->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Bravo"));
    g.CommitChanges();
    EXPECT_EQ(record.mid(2, 6), QByteArray("Apple\0", 6));
    EXPECT_EQ(record.mid(12, 6), QByteArray("Bravo\0", 6));
}

TEST(RecordGridEvents, CheckBoxWithoutFlagUpdateStillMarksTheRowChanged) {
    PluGrid p;
    TOvcCustomTable1& g = p.make();
    g.Loaded();
    p.log.clear();
    EXPECT_TRUE(g.model()->setData(g.model()->index(0, 4), int(Qt::Checked), Qt::CheckStateRole));
    // No event is raised at all, so the row's Changed mark is the only sign of the edit that the
    // commit can go by.
    EXPECT_TRUE(p.log.isEmpty());
    EXPECT_TRUE(g.RowList[0]->Changed);
    g.CommitChanges();
    EXPECT_EQ(p.plus[1].bytes.at(20), '\x01');
}

TEST(RecordGridEvents, PrimaryKeyChangeAskedAndRefused) {
    PluGrid p;
    TOvcCustomTable1& g = p.make();
    g.Loaded();
    const QModelIndex key = g.model()->index(0, 0);
    p.log.clear();
    // Taking the same key again counts as success, but it neither asks the callback nor flags the
    // row.
    EXPECT_TRUE(g.model()->setData(key, QStringLiteral("10"), Qt::EditRole));
    EXPECT_TRUE(p.log.isEmpty()) << "the same key raises nothing";
    EXPECT_FALSE(g.model()->setData(key, QStringLiteral("99"), Qt::EditRole)) << "refused by OnChangePrimary";
    EXPECT_EQ(g.RowList[0]->Key, 10u);
    EXPECT_TRUE(g.model()->setData(key, QStringLiteral("11"), Qt::EditRole));
    // The event already carries the new key, so a handler must not look the row up by the old one.
    EXPECT_EQ(p.log, (QStringList{"FlagUpdate 11 1"}));
    EXPECT_EQ(g.RowList[0]->Key, 11u);
    // A new key goes into the record at once; the other edits in this group of tests reach theirs
    // only with CommitChanges().
    EXPECT_EQ(platform::ByteView(p.plus[1].bytes).u16(0), 11);
}

TEST(RecordGridRows, AddDeleteDefaultAndTheEmptyState) {
    PluGrid p;
    TOvcCustomTable1& g = p.make();
    std::vector<Plu> added;
    // Room reserved up front keeps the added records in place while the grid points at their
    // bytes.
    added.reserve(4);
    int deletes = 0;
    g.OnAdd = [&](TOvcCustomTable1*, uint32_t& id, void*& adata) {
        // Returning without setting the id and the data is how a handler cancels the add.
        if (added.size() == 1) return;   // the second add is cancelled
        added.emplace_back(40, "New", 0, 1, false);
        id = 40;
        adata = added.back().data();
    };
    g.OnDelete = [&](TOvcCustomTable1*, uint32_t, void*) { ++deletes; };
    g.Loaded();
    ASSERT_TRUE(g.findChild<QPushButton*>(QStringLiteral("btnAdd")));
    ASSERT_TRUE(g.findChild<QPushButton*>(QStringLiteral("btnDelete")));
    EXPECT_FALSE(g.findChild<QPushButton*>(QStringLiteral("btnDefault")));

    g.Add();
    // 40 would come last in either case by its value; the grid puts a new row at the end until
    // something sorts again, and makes it the active one.
    EXPECT_EQ(p.keysShown(), (QStringList{"10", "20", "30", "40"})) << "appended, not sorted";
    EXPECT_EQ(g.ActiveRow(), 4);
    p.log.clear();
    // The handler gives no record this time, so the number of rows has to stay at four.
    g.Add();   // cancelled: the active row is flagged instead
    EXPECT_EQ(g.RowList.size(), 4u);

    bool answer = false;
    g.ConfirmDelete = [&](const QString& q) {
        EXPECT_EQ(q, QStringLiteral("Delete this item?"));
        return answer;
    };
    // Delete() asks first and removes the active row, which is still key 40, only on a yes. Until
    // then OnDelete is not called.
    g.Delete();
    EXPECT_EQ(deletes, 0) << "answered No";
    EXPECT_EQ(g.RowList.size(), 4u);
    answer = true;
    p.log.clear();
    g.Delete();
    EXPECT_EQ(deletes, 1);
    // The row is flagged with its key before anything else is told of its removal.
    EXPECT_EQ(p.log.first(), QStringLiteral("FlagUpdate 40 1"));

    p.log.clear();
    while (!g.RowList.empty()) g.DeleteIndexFromList(0);
    // One row went through Delete(), and the three left went through DeleteIndexFromList(), which
    // does not ask but still calls OnDelete for each: 1 + 3 = 4.
    EXPECT_EQ(deletes, 4);
    EXPECT_TRUE(p.log.contains(QStringLiteral("Disable")));
    EXPECT_EQ(p.log.last(), QStringLiteral("ActiveRowChange 0"));
    // An empty grid keeps one blank row below its heading rows, shows no highlight, cannot delete,
    // and tells key 0 as its active row. GetCurrentItem() is null then, so callers have to check
    // it.
    EXPECT_EQ(g.Access, otxInvisible);
    EXPECT_FALSE(g.RowHighlight());
    EXPECT_EQ(g.RowLimit, g.LockedRows + 1);
    EXPECT_FALSE(g.btnDelete->isEnabled());
    EXPECT_EQ(g.GetCurrentItem(), nullptr);
}

// A column's refresh reads again the cells already read, a listed (combo)
// cell against the column's whole list, and leaves the cells not read yet
// to be read from their records when first asked for.
TEST(RecordGridRows, AColumnRefreshReadsAgainTheCellsAlreadyRead) {
    PluGrid p;
    TOvcCustomTable1& g = p.make(false);
    g.Loaded();
    const auto shown = [&](int row, int col) { return g.model()->index(row, col).data(Qt::DisplayRole).toString(); };
    // Looks into the row's cells directly. Asking the model would read the cell and so change what
    // is being tested. The size is checked first, as a row's cells may not have been made yet.
    const auto cellRead = [&](int row, int col) {
        const GridRow& r = *g.RowList[size_t(row)];
        return r.Cells.size() > size_t(col) && r.Cells[size_t(col)].present;
    };
    ASSERT_EQ(p.keysShown(), (QStringList{"10", "20", "30"}));
    // Rows 10 and 30 are read; row 20 is not.
    EXPECT_EQ(shown(0, 1), QStringLiteral("Ale"));
    EXPECT_EQ(shown(2, 1), QStringLiteral("Cola"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("Food"));
    ASSERT_FALSE(cellRead(1, 1));
    // The records change behind the grid.
    platform::ByteView(p.plus[1].bytes).setRawText(2, 10, "Porter");   // key 10
    platform::ByteView(p.plus[2].bytes).setRawText(2, 10, "Perry");    // key 20
    platform::ByteView(p.plus[0].bytes).setRawText(2, 10, "Tonic");    // key 30
    platform::ByteView(p.plus[1].bytes).setI32(16, 1);                 // key 10: Drink
    EXPECT_EQ(shown(0, 1), QStringLiteral("Ale")) << "the cells hold what they read";

    // Both columns were read in rows 10 and, for the name, 30. The refresh has to renew just those
    // and leave the rest for their first use.
    g.Refresh_Col(1);
    g.Refresh_Col(3);
    EXPECT_EQ(shown(0, 1), QStringLiteral("Porter"));
    EXPECT_EQ(shown(2, 1), QStringLiteral("Tonic"));
    EXPECT_FALSE(cellRead(1, 1)) << "a cell never read is not read by the refresh";
    EXPECT_EQ(shown(1, 1), QStringLiteral("Perry")) << "and reads its record when asked";
    EXPECT_EQ(shown(0, 3), QStringLiteral("Drink")) << "the combo cell reads its new code against the list";
    // This Kind cell was never read before the refresh; it reads code 1 from its own record now.
    EXPECT_EQ(shown(1, 3), QStringLiteral("Drink"));
    // A refresh of a column beyond the grid's, or of an empty grid, does nothing.
    g.Refresh_Col(99);
    EXPECT_EQ(shown(0, 1), QStringLiteral("Porter"));
    while (!g.RowList.empty()) g.DeleteIndexFromList(0);
    g.Refresh_Col(1);
    EXPECT_TRUE(g.RowList.empty());
}

// A listed column refreshed before any of its cells is read (as a dialog
// refreshes a column at its open) shows its cells against its list, built
// once for them when the first is read; refreshed after the list's items
// changed, it shows the new items in the cells read before and in those not.
TEST(RecordGridRows, AListedColumnRefreshedShowsItsCellsAgainstItsListAsItIsNow) {
    PluGrid p;
    TOvcCustomTable1& g = p.make(false);
    g.Loaded();
    const auto shown = [&](int row, int col) { return g.model()->index(row, col).data(Qt::DisplayRole).toString(); };
    ASSERT_EQ(p.keysShown(), (QStringList{"10", "20", "30"}));
    g.Refresh_Col(3);
    // Remembers the count after the refresh, so the test does not depend on whether the refresh
    // itself builds the list. Only one more build may follow for the three cells.
    const int builds = p.refills;
    EXPECT_EQ(shown(0, 3), QStringLiteral("Food"));
    EXPECT_EQ(shown(1, 3), QStringLiteral("Drink"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("Drink"));
    EXPECT_EQ(p.refills, builds + 1) << "one list for the cells read after the refresh";
    // Changing the text alone does nothing to cells already read; the list has to be built again
    // through a refresh before it is seen.
    p.drink = QStringLiteral("Soft drink");
    EXPECT_EQ(shown(1, 3), QStringLiteral("Drink")) << "the cells hold what they read";
    g.Refresh_Col(3);
    EXPECT_EQ(shown(1, 3), QStringLiteral("Soft drink"));
    EXPECT_EQ(shown(2, 3), QStringLiteral("Soft drink"));
    EXPECT_EQ(shown(0, 3), QStringLiteral("Food"));
}

TEST(RecordGridRows, RightClickBelowTheRowsWithOnlyDeleteOpensNoMenu) {
    PluGrid p;
    TOvcCustomTable1& g = p.make();
    g.OnDelete = [](TOvcCustomTable1*, uint32_t, void*) {};
    g.Loaded();
    // Three rows are loaded, so row 4 is below the last one. Delete is the only command on offer
    // and has no row to work on there, so there is nothing to open a menu for.
    g.MouseRelease(4, 1, true, true, QPoint(10, 10));
    EXPECT_FALSE(g.GridMenu->isVisible());
    EXPECT_FALSE(g.mnuDelete->isVisible());
}

TEST(RecordGridRows, TooManyColumnsAreRefused) {
    testsupport::TempProgramFolder folder;
    TOvcCustomTable1 g;
    g.setObjectName(QStringLiteral("ggWide"));
    g.OnDefineColumns = [](TOvcCustomTable1* t) {
        for (int i = 0; i < 200; ++i) t->AddCellComponent(QStringLiteral("C%1").arg(i), wpByte, 0);
    };
    g.Loaded();
    EXPECT_TRUE(g.ColumnRefused());
    // The limit counts the empty filler column too: the columns stop at MaxGridColumns and the
    // last of them is still that filler, of kind wpNone.
    EXPECT_EQ(g.ColCount(), MaxGridColumns);
    EXPECT_EQ(g.ColumnList.back()->Type, wpNone);
}

TEST(RecordGridSort, KeyColumnSortsByValueWhetherItsCellsAreReadOrNot) {
    PluGrid p;
    p.plus.push_back({5, "Water", 100, 1, false});
    TOvcCustomTable1& g = p.make(false);
    g.Loaded();
    EXPECT_EQ(p.keysShown(), (QStringList{"5", "10", "20", "30"})) << "ascending by key after the load";
    // The load left the grid sorted by this column, so the first click here already turns the
    // order.
    g.HeadingClick(0);
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "20", "10", "5"})) << "a second click turns the order";
    g.HeadingClick(0);
    EXPECT_EQ(p.keysShown(), (QStringList{"5", "10", "20", "30"}));
    // A key cell already read and renumbered sorts by its new value beside
    // rows whose cells were never read.
    EXPECT_TRUE(g.model()->setData(g.model()->index(0, 0), QStringLiteral("25"), Qt::EditRole));
    // Key 5 has become 25 and moves between 20 and 30. Its cell was read for the edit, while the
    // other rows give their values straight from their records.
    g.HeadingClick(0);
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "25", "20", "10"}));
    g.HeadingClick(0);
    EXPECT_EQ(p.keysShown(), (QStringList{"10", "20", "25", "30"}));
}

// Each whole-number kind sorts by its field read as its cell reads it: a
// key or number by its 16 bits, a byte by its low byte, a long or date
// signed, a DWORD unsigned; a field its column finds elsewhere (or nowhere,
// as zero) by that.
TEST(RecordGridSort, WholeNumberKindsSortByTheirFieldsValue) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    // Key, then one 4-byte field per column at 8, 12, ... (the elsewhere
    // column's field: the 4 bytes at 40, absent for key 3).
    struct Row { uint32_t key; std::array<uint32_t, 6> fields; uint32_t elsewhere; };
    const std::vector<Row> rows = {
        {1, {0x10005u, 0x1FFu, 0xFFFFFFFFu, 7u, 0x80000000u, 3u}, 9},
        {2, {0x00007u, 0x002u, 5u, 0xFFFFFFF0u, 1u, 0xFFFFFFFFu}, 2},
        {3, {0x20001u, 0x103u, 0x80000000u, 2u, 0x7FFFFFFFu, 1u}, 0},
        {4, {0x00003u, 0x0FEu, 0u, 0x70000000u, 2u, 0u}, 5}};
    std::vector<QByteArray> records;
    for (const Row& r : rows) {
        QByteArray b(64, '\0');
        // The six fields lie side by side from 8 to 31, so a column that read too wide or at the
        // wrong place would take in its neighbour's value.
        for (size_t i = 0; i < r.fields.size(); ++i) b.replace(int(8 + 4 * i), 4, i32(int32_t(r.fields[i])));
        b.replace(40, 4, i32(int32_t(r.elsewhere)));
        records.push_back(b);
    }
    // The last two kinds are signed like wpLong, but the sixth column finds its field through a
    // callback, which the sort has to use as well.
    const MyCell_Type kinds[] = {wpNumerical, wpByte, wpLong, wpDWORD, wpDate, wpLong};
    TOvcCustomTable1 g;
    g.setObjectName(QStringLiteral("ggWhole"));
    g.OnDefineColumns = [&](TOvcCustomTable1* t) {
        for (size_t i = 0; i < std::size(kinds); ++i) {
            TGridData::UpdateString elsewhere;
            // The callback moves the field pointer to 40 for the sixth column. For key 3 it sets
            // the pointer to null, and such a field counts as zero.
            if (i == 5)
                elsewhere = [](TGridData&, uint32_t key, uint8_t** field, void* item, int) {
                    *field = key == 3 ? nullptr : static_cast<uint8_t*>(item) + 40;
                };
            t->AddCellComponent(QStringLiteral("C%1").arg(i), kinds[i], uint32_t(8 + 4 * i), 0, {}, elsewhere);
        }
    };
    g.OnLoadData = [&](TOvcCustomTable1* t) {
        for (size_t i = 0; i < records.size(); ++i)
            t->AddTList(rows[i].key, reinterpret_cast<uint8_t*>(records[i].data()));
    };
    g.Loaded();
    const auto keys = [&] {
        QStringList k;
        for (GridRow* r : g.RowList) k << QString::number(r->Key);
        return k;
    };
    // The high bits make a wrong width visible. In the first column 0x20001 counts as 1 and
    // 0x10005 as 5, which gives 3, 4, 1, 2; sorted by all 32 bits the order would be 4, 2, 1, 3.
    // In the same way 0x80000000 is the least value in a signed column, while 0xFFFFFFF0 is the
    // greatest in the DWORD column.
    const QStringList ascending[] = {{"3", "4", "1", "2"},   // 1, 3, 5, 7 (the low 16 bits)
                                     {"2", "3", "4", "1"},   // 2, 3, 254, 255
                                     {"3", "1", "4", "2"},   // INT32_MIN, -1, 0, 5
                                     {"3", "1", "4", "2"},   // 2, 7, 0x70000000, 0xFFFFFFF0
                                     {"1", "2", "4", "3"},   // INT32_MIN, 1, 2, INT32_MAX
                                     {"3", "2", "4", "1"}};  // none (0), 2, 5, 9
    for (int c = 0; c < int(std::size(kinds)); ++c) {
        SCOPED_TRACE(c);
        // A cell already read sorts with the fields never read. (The load
        // sorted by the first column.)
        g.Cell(*g.RowList[1], c);
        // The first column is skipped because the load has sorted by it already, and a click would
        // turn it to descending.
        if (c > 0) g.HeadingClick(c);
        EXPECT_EQ(keys(), ascending[c]);
        g.HeadingClick(c);
        QStringList down = ascending[c];
        // No column holds two equal values, so descending is the exact reverse of ascending.
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(keys(), down);
    }
}

// Rows listed in one go (AddTLists) are the rows AddTList lists one by one:
// the same events at the load, the same sorted order, records and edits,
// and single rows added and deleted after them. A column the caller found
// ascending spares the load's sort the reading of the rows, and only that
// sort: rows listed before or after them, or a grid that already holds
// rows, are sorted by their values again.
TEST(RecordGridRows, RowsListedInOneGoAreTheRowsListedOneByOne) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;   // the PLUs' keys, in the order listed
        int ascending;                // the column vouched for
        bool singleFirst;             // key 5 listed alone before them
        bool singleAfter;             // key 5 listed alone after them
        QStringList shown;            // after the load
    };
    // The last two cases vouch for column 0 although the keys come as 30, 10, 20. That is
    // deliberate: a single row listed before or after them must cancel the promise, and only a
    // real sort gives the order expected.
    const Case cases[] = {
        {"unordered, nothing vouched", {30, 10, 20}, -1, false, false, {"10", "20", "30"}},
        {"ascending, vouched", {10, 20, 30}, 0, false, false, {"10", "20", "30"}},
        {"ascending, not vouched", {10, 20, 30}, -1, false, false, {"10", "20", "30"}},
        {"a row after them", {30, 10, 20}, 0, false, true, {"5", "10", "20", "30"}},
        {"a row before them", {30, 10, 20}, 0, true, false, {"5", "10", "20", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One by one, as the reference.
        PluGrid ref;
        // The same records are listed one by one in a grid of their own, whose events, rows and
        // texts are the measure for the grid filled in one go.
        ref.plus.clear();
        for (uint16_t k : c.keys) ref.plus.push_back({k, "Item", 100 + k, 1, false});
        if (c.singleFirst || c.singleAfter) ref.plus.push_back({5, "Five", 105, 2, true});
        ref.make().Loaded();

        PluGrid p;
        // The copied records share their bytes with the reference until data() is called in the
        // load below, which gives each its own buffer. Edits made further down therefore do not
        // reach the reference grid's records.
        p.plus = ref.plus;
        TOvcCustomTable1& g = p.make();
        g.OnLoadData = [&](TOvcCustomTable1* t) {
            // Logged by hand, because this handler replaces the one from make() and the two logs
            // are compared line by line.
            p.log << QStringLiteral("LoadData");
            std::vector<TOvcCustomTable1::RowEntry> rows;
            // The entry array ends with this handler, so the grid must take its contents over
            // during the call; the records it points to live on in p.
            for (size_t i = 0; i < c.keys.size(); ++i) rows.push_back({c.keys[i], p.plus[i].data()});
            if (c.singleFirst) t->AddTList(5, p.plus.back().data());
            // The last argument names the column by which the caller promises ascending rows, or
            // -1 for no promise.
            t->AddTLists(rows.data(), rows.size(), c.ascending);
            if (c.singleAfter) t->AddTList(5, p.plus.back().data());
        };
        g.Loaded();
        EXPECT_EQ(p.keysShown(), c.shown);
        EXPECT_EQ(p.log, ref.log);
        EXPECT_EQ(g.AllRowList.size(), ref.grid->AllRowList.size());
        for (int r = 0; r < int(g.RowList.size()); ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(g.model()->index(r, col).data(Qt::DisplayRole),
                          ref.grid->model()->index(r, col).data(Qt::DisplayRole))
                    << r << " " << col;
        // Only the load's sort is spared: heading clicks sort by the values.
        g.HeadingClick(0);
        QStringList down = c.shown;
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(p.keysShown(), down);
        g.HeadingClick(0);
        EXPECT_EQ(p.keysShown(), c.shown);
        // An edit reaches its record; a row added and one deleted after them.
        g.MoveActiveCell(1, 1);
        EXPECT_TRUE(g.model()->setData(g.model()->index(0, 1), QStringLiteral("Renamed"), Qt::EditRole));
        g.CommitChanges();
        // Item is the pointer that was listed for the row, so this reads the record itself and not
        // the cell. The name ends at 2 + 10 = 12, which is the length given to the view.
        void* first = g.RowList[0]->Item;
        EXPECT_EQ(platform::ByteView(static_cast<uint8_t*>(first), 12).text(2, 10), QStringLiteral("Renamed"));
        Plu extra{40, "Extra", 400, 1, false};
        uint32_t key = 40;
        void* item = extra.data();
        // The key and the item are passed as variables, as AddItem() takes the row from them. The
        // record is a local of this loop, and ClearList() below lets go of it before it ends.
        g.AddItem(key, item);
        EXPECT_EQ(g.RowList.back()->Item, extra.data());
        // The position counts in the order of listing, not in the order shown, so which key goes
        // differs from case to case. One row added and one removed leave the number as it was.
        g.DeleteTList(0);   // the first row listed
        QList<uint32_t> left;
        for (const GridRow* r : g.AllRowList) left << r->Key;
        EXPECT_EQ(left.size(), c.shown.size());
        std::sort(left.begin(), left.end());
        QStringList sorted;
        for (uint32_t k : left) sorted << QString::number(k);
        // Makes the shown rows from AllRowList again, in the current sort order, which has ended
        // ascending by key after the two heading clicks.
        g.SetRows();
        EXPECT_EQ(p.keysShown(), sorted);
        // Cleared and listed again in one go.
        g.ClearList();
        EXPECT_TRUE(g.RowList.empty());
        std::vector<TOvcCustomTable1::RowEntry> again = {{20, p.plus[0].data()}, {10, p.plus[1].data()}};
        g.AddTLists(again.data(), again.size());
        EXPECT_EQ(g.RowList.size(), 2u);
        // Rows listed after the load keep the order they were listed in, 20 and then 10; nothing
        // sorts them here.
        EXPECT_EQ(g.RowList[1]->Key, 10u);
    }
}

// A text column reads a run of digits by its value, as the drop-downs do:
// "Level 2" before "Level 10", whatever the case of the letters.
TEST(RecordGridSort, ATextColumnOrdersNumbersInItsTextsByValue) {
    PluGrid p;
    p.plus = {{1, "Level 10", 0, 1, false}, {2, "level 2", 0, 1, false}, {3, "Level 1", 0, 1, false},
              {4, "Level 02a", 0, 1, false}, {5, "Open", 0, 1, false}, {6, "Level", 0, 1, false}};
    TOvcCustomTable1& g = p.make(false);
    g.Loaded();
    g.HeadingClick(1);
    // "Level" alone comes first as the start of the others, then the values 1, 2, 2 and 10, and
    // "Open" last. Compared letter by letter, "Level 10" would come before "level 2".
    EXPECT_EQ(p.keysShown(), (QStringList{"6", "3", "2", "4", "1", "5"}));
    g.HeadingClick(1);
    EXPECT_EQ(p.keysShown(), (QStringList{"5", "1", "4", "2", "3", "6"}));
}

TEST(RecordGridSort, HeadingClicksAlternateAndFiltersShowLoadOrder) {
    PluGrid p;
    TOvcCustomTable1& g = p.make(false);
    g.Loaded();
    // The first click on another column sorts it ascending, whatever the direction of the column
    // before; later clicks on it alternate.
    g.HeadingClick(1);
    EXPECT_EQ(p.keysShown(), (QStringList{"10", "20", "30"})) << "Ale, Cider, Cola";
    g.HeadingClick(1);
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "20", "10"}));
    g.HeadingClick(1);
    EXPECT_EQ(p.keysShown(), (QStringList{"10", "20", "30"}));
    g.HeadingClick(g.ColCount() - 1);   // the filler column does not sort
    EXPECT_EQ(g.SortColumn, 1);

    g.ToggleFilters();
    EXPECT_FALSE(g.FilterPanel->isHidden());
    EXPECT_EQ(g.FilterCaption->text(), QStringLiteral("Filters"));
    // The filter controls are named "ggCol" and the column's number, a name that the saved
    // settings also build on.
    auto* name = g.findChild<QLineEdit*>(QStringLiteral("ggCol1"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("c"));
    // Cola and Cider contain a "c", Ale does not. The sort by name is given up while a filter
    // works, so 30 comes before 20 as they were loaded.
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "20"})) << "load order, 'c' anywhere in any case";
    EXPECT_EQ(g.FilterCaption->text(), QStringLiteral("Filters (Active)"));
    name->clear();
    auto* stock = g.findChild<QCheckBox*>(QStringLiteral("ggCol4"));
    ASSERT_TRUE(stock);
    // The third state means that the column is not filtered; checked and unchecked each ask for a
    // value.
    EXPECT_EQ(stock->checkState(), Qt::PartiallyChecked);
    stock->click();   // partially checked -> checked
    EXPECT_EQ(stock->checkState(), Qt::Checked);
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "20"}));
    auto* key = g.findChild<QLineEdit*>(QStringLiteral("ggCol0"));
    stock->setCheckState(Qt::PartiallyChecked);
    key->setText(QStringLiteral("0"));
    // All three keys contain a "0", so the filter is active but hides nothing, and the rows appear
    // in load order.
    EXPECT_EQ(p.keysShown(), (QStringList{"30", "10", "20"}));
    // Closing the panel switches the filtering off, which brings all the rows back and takes
    // "(Active)" from the caption.
    g.ToggleFilters();
    EXPECT_EQ(p.keysShown().size(), 3);
    EXPECT_EQ(g.FilterCaption->text(), QStringLiteral("Filters"));
}

namespace {
// Counts the replacements of the settings files.
class CountingSettingsWrites : public platform::FileLayer {
public:
    // The settings are replaced by renaming a finished file over the old one, so each rename to an
    // .ini name is one write. The call is passed on, and the file really changes.
    bool rename(const QString& from, const QString& to) override {
        if (to.endsWith(QStringLiteral(".ini"))) ++writes;
        return FileLayer::rename(from, to);
    }
    int writes = 0;
};
} // namespace

// Closing a dialog keeps its window state and each grid's active row and
// column widths with one write of the user settings, not one per value.
TEST(RecordGridLayout, ClosingADialogKeepsItsStateAndItsGridsStateInOneWrite) {
    PluGrid p;
    auto* dlg = new TfrmDialog;
    dlg->setObjectName(QStringLiteral("frmProbe"));
    p.make(false);
    // The dialog's body becomes the grid's parent and deletes it, so the unique_ptr has to give it
    // up or it would be deleted twice.
    TOvcCustomTable1* g = p.grid.release();
    g->setParent(dlg->body());
    g->Loaded();
    g->MoveActiveCell(2, 1);
    // Taken down now, as the grid is gone by the time the stored value is compared.
    const uint32_t activeKey = g->RowList[1]->Key;
    g->SetColWidth(1, 77);
    g->SetColWidth(2, 66);
    dlg->Loaded();
    dlg->setGeometry(40, 50, 321, 234);
    CountingSettingsWrites counting;
    {
        // The counting layer is in place only while the dialog is destroyed, so writes made during
        // the set-up are not counted.
        platform::ScopedFileLayer layer(&counting);
        delete dlg;
    }
    EXPECT_EQ(counting.writes, 1);
    platform::SettingsStore::reset();   // read back from the file
    auto& store = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids");
    EXPECT_EQ(store.readInteger(key, QStringLiteral("ggPLUList")), int32_t(activeKey));
    EXPECT_EQ(store.readInteger(key + QStringLiteral("\\ggPLUListColumnWidth"), QStringLiteral("1")), 77);
    EXPECT_EQ(store.readInteger(key + QStringLiteral("\\ggPLUListColumnWidth"), QStringLiteral("2")), 66);
    EXPECT_EQ(store.readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\frmProbe"), QStringLiteral("Width")),
              321);
}

TEST(RecordGridLayout, SavedAndRestoredAcrossTwoGrids) {
    PluGrid p;
    {
        TOvcCustomTable1& g = p.make(false);
        g.Loaded();
        g.MoveActiveCell(2, 1);
        g.SetColWidth(1, 77);
        g.ToggleFilters();
        auto* name = g.findChild<QLineEdit*>(QStringLiteral("ggCol1"));
        name->setText(QStringLiteral("i"));
        // The event is sent by hand because a widget that is not shown has no focus to lose.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(name, &out);
        // The grid stores its layout when it is destroyed, so the settings below can be read only
        // after this.
        p.grid.reset();
    }
    auto& store = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids");
    // The stored 20 is the key of the active row and not its position, so it still finds the row
    // when the order or the filter has changed.
    EXPECT_EQ(store.readInteger(key, QStringLiteral("ggPLUList")), 20);
    EXPECT_EQ(store.readInteger(key + QStringLiteral("\\ggPLUListColumnWidth"), QStringLiteral("1")), 77);
    EXPECT_EQ(store.readString(key + QStringLiteral("\\ggPLUList"), QStringLiteral("ggCol1FilterText")),
              QStringLiteral("i"));
    EXPECT_EQ(store.readInteger(key + QStringLiteral("\\ggPLUList"), QStringLiteral("Filters")), 1);

    TOvcCustomTable1& again = p.make(false);
    again.Loaded();
    EXPECT_FALSE(again.FilterPanel->isHidden());
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("ggCol1"))->text(), QStringLiteral("i"));
    EXPECT_EQ(p.keysShown(), (QStringList{"20"})) << "the saved filter is applied at the load";
    EXPECT_EQ(again.ColWidth(1), 77);
    // ActiveRow() counts from 1 and RowList from 0, hence the step back by one.
    EXPECT_EQ(again.RowList[size_t(again.ActiveRow() - 1)]->Key, 20u);

    p.grid.reset();
    TOvcCustomTable1& reset = p.make(false);
    // Both switches have to be set before Loaded(), which is where the saved row and widths would
    // otherwise be taken up.
    reset.ResetRow = true;
    reset.ResetColWidth = true;
    reset.Loaded();
    EXPECT_EQ(reset.ActiveRow(), 1);
    EXPECT_NE(reset.ColWidth(1), 77);
}

TEST(RecordGridRows, AShownGridIsDestroyedWithoutTouchingItsFreedColumns) {
    PluGrid p;
    TOvcCustomTable1& g = p.make(false);
    g.show();
    g.Loaded();
    g.view()->scrollToBottom();
    QCoreApplication::processEvents();
    p.grid.reset();   // the view's header asked for its headings while its columns were freed
    SUCCEED();
}

// A filter drop-down is filled when it is first used, not at the load: its
// choices are the column's, and a filter text saved from the last time is
// kept through the fill and applied at the load.
TEST(RecordGridLayout, AFilterDropDownFilledLateKeepsItsSavedText) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    auto& store = platform::SettingsStore::user();
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggChoices");
    // Stored before the grid is made, as if an earlier run had left its filter panel open with a
    // text in the Kind filter.
    store.writeInteger(key, QStringLiteral("Filters"), 1);
    store.writeString(key, QStringLiteral("ggCol1FilterCombo"), QStringLiteral("Ci"));
    // Each record is two 16-bit values, the key and the kind: key 1 has kind 2, key 2 kind 3 and
    // key 3 kind 1. Declared before the grid, so they outlive the rows that point at them.
    std::array<std::array<uint8_t, 4>, 3> rows{{{1, 0, 2, 0}, {2, 0, 3, 0}, {3, 0, 1, 0}}};
    TOvcCustomTable1 g;
    g.setObjectName(QStringLiteral("ggChoices"));
    g.OnDefineColumns = [](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
        const int c = t->AddCellComponent(QStringLiteral("Kind"), wpWordCombobox, 2);
        for (auto [value, text] : {std::pair{1, "Ale"}, {2, "Cider"}, {3, "Cola"}})
            t->AddOnToCellComponent(c, uint32_t(value), QString::fromLatin1(text));
    };
    g.OnLoadData = [&rows](TOvcCustomTable1* t) {
        for (auto& r : rows) t->AddTList(r[0], r.data());
    };
    g.Loaded();
    ASSERT_EQ(g.RowList.size(), 1u) << "the saved filter is applied at the load";
    // Key 1 has kind 2, "Cider", the only choice that contains the saved "Ci". The filter works on
    // the text although the drop-down has not been filled yet.
    EXPECT_EQ(g.RowList[0]->Key, 1u);
    // Asking for the control is its first use, which fills the list; neither the saved text nor
    // the rows may change through that.
    auto* combo = qobject_cast<QComboBox*>(g.FilterControl(1));
    ASSERT_TRUE(combo);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    // The column's three choices come in their own order, with a blank one after them.
    EXPECT_EQ(texts, (QStringList{"Ale", "Cider", "Cola", ""}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Ci"));
    EXPECT_EQ(g.RowList.size(), 1u) << "the fill changes no filter";
    combo->setEditText(QStringLiteral("Co"));
    ASSERT_EQ(g.RowList.size(), 1u);
    // "Co" is found only in "Cola", kind 3, which belongs to key 2. Typing a part of a choice
    // filters at once, without picking an item.
    EXPECT_EQ(g.RowList[0]->Key, 2u);
}
