// The printed keypad layout: the cell of each key by layout, and the
// workbook read back from its file: two sheets, the captions where the
// cell tables put them, the keypad name in A11, the fonts, borders and page
// setup.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "setup/keypad/keypadprint.h"
#include "tests/setup/keypad/xlsxread.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"

using namespace setup::keypad;
using keypadtest::XlsxBook;
using tillstore::KeypadStruct;

namespace {

// Column and row both count from 1, so column 4 in row 1 gives "D1". Only one letter is made,
// which holds for columns 1 to 26.
QString ref(const SheetCell& c) { return QString(QChar('A' + c.column - 1)) + QString::number(c.row); }

// Each key is labelled with its own index, so a caption read back from a cell tells which key
// landed there. The labels are set after ClearKeys so that clearing cannot touch them.
tillstore::Record<KeypadStruct> keypad(uint8_t layout, const char* name) {
    tillstore::Record<KeypadStruct> k;
    k.InitNew(nullptr);
    k.setNumber(3);
    k.setName(QString::fromLatin1(name));
    k.setLayoutType(layout);
    k.ClearKeys();
    for (int i = 0; i < KeypadStruct::KeyCount; ++i) k.key(i).setPrintLabel(QStringLiteral("Key %1").arg(i));
    return k;
}

// A failed write is reported here but does not end the test, so callers check the book's ok before
// they look at its sheets. Calls with the same folder share one path; a book read earlier keeps
// its contents, since it holds copies and not the file.
XlsxBook written(const KeypadStruct& k, QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("layout.xlsx"));
    QString error;
    EXPECT_TRUE(WriteKeypadWorkbook(k, path, nullptr, &error)) << error.toStdString();
    return XlsxBook(path);
}

} // namespace

TEST(PrintedLayout, KeysLandInTheCellsOfTheirLayoutsTable) {
    struct Case {
        uint8_t layout;
        int key;
        const char* cell;   // null: not printed
    };
    // Keys on different levels can share a cell: in layout 1 keys 0 and 120 both give D1, and keys
    // 119 and 239 both give C9. In layout 3 the partners are 128 apart, as with 127 and 255 in F9.
    const Case cases[] = {
        {1, 0, "D1"},    {1, 120, "D1"},  {1, 35, "E1"},   {1, 119, "C9"},  {1, 239, "C9"},  {1, 240, nullptr},
        {1, 104, "K11"}, {5, 128, "M5"},  {5, 0, "M5"},    {5, 122, nullptr}, {6, 250, "A11"}, {5, 121, "R11"},
        {3, 0, "D11"},   {3, 15, "Q11"},  {3, 128, "D11"}, {3, 127, "F9"},  {21, 80, "A1"},  {21, 3, nullptr},
        {21, 131, "A11"}, {7, 35, "E1"},  {10, 11, "A3"},
        // 255 has a cell like any key: its level-1 partner's, not the first empty cell.
        {3, 255, "F9"},  {5, 255, "A7"},
    };
    for (const Case& c : cases) {
        const auto cell = FindKeyCell(c.key, c.layout);
        if (!c.cell) {
            EXPECT_FALSE(cell) << "layout " << int(c.layout) << " key " << c.key;
            continue;
        }
        ASSERT_TRUE(cell) << "layout " << int(c.layout) << " key " << c.key;
        EXPECT_EQ(ref(*cell), QString::fromLatin1(c.cell)) << "layout " << int(c.layout) << " key " << c.key;
    }
    // Two sheets of 120 keys make 240, so 239 is the last key of layout 1 with a cell and 240 in
    // the table above has none.
    EXPECT_EQ(PrintedKeyCount(1), 240);
    EXPECT_EQ(FirstSheetKeyCount(1), 120);
    EXPECT_EQ(PrintedKeyCount(7), 36);
    EXPECT_EQ(FirstSheetKeyCount(10), 6);
    EXPECT_EQ(PrintedKeyCount(3), 256);
}

TEST(PrintedLayout, AnElevenByElevenKeypadWritesBothLevelsWithTheNameAndTheShortCaptionsLarge) {
    QTemporaryDir dir;
    auto k = keypad(1, "Front bar");
    k.key(0).setPrintLabel(QStringLiteral("Beer"));
    k.key(120).setPrintLabel(QStringLiteral("Wine"));
    k.key(35).setPrintLabel(QStringLiteral("OK"));
    // Both key types print a caption of their own: neither "whatever" nor the helper's "Key 1" may
    // show up in B1 or C1, which are checked below.
    k.key(2).setKeyType(252);
    k.key(2).setPrintLabel(QStringLiteral("whatever"));
    k.key(1).setKeyType(16);
    const XlsxBook book = written(k, dir);
    ASSERT_TRUE(book.ok);
    ASSERT_EQ(book.order, (std::vector<QString>{"Level 1", "Level 2"}));
    const auto& l1 = book.sheets.at(QStringLiteral("Level 1"));
    const auto& l2 = book.sheets.at(QStringLiteral("Level 2"));
    EXPECT_EQ(l1.text(QStringLiteral("D1")), QStringLiteral("Beer"));
    EXPECT_EQ(l2.text(QStringLiteral("D1")), QStringLiteral("Wine"));
    EXPECT_EQ(l1.text(QStringLiteral("B1")), QStringLiteral("Next page"));
    EXPECT_EQ(l1.text(QStringLiteral("C1")), QStringLiteral("Next item"));
    EXPECT_EQ(l1.text(QStringLiteral("F2")), QStringLiteral("Key 38"));
    const auto ok = l1.cell(QStringLiteral("E1"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text, QStringLiteral("OK"));
    // The two-letter "OK" is set large and bold while the four-letter "Beer" is not, so the limit
    // for a short caption lies between those lengths.
    EXPECT_EQ(ok->font.size, 22);
    EXPECT_TRUE(ok->font.bold);
    const auto beer = l1.cell(QStringLiteral("D1"));
    EXPECT_FALSE(beer->font.bold);
    EXPECT_NE(beer->font.size, 22);
    // The name cell and the page setup have to be the same on both levels, so one loop checks the
    // two sheets.
    for (const auto* s : {&l1, &l2}) {
        const auto name = s->cell(QStringLiteral("A11"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text, QStringLiteral("Front bar"));
        EXPECT_EQ(name->font.name, QStringLiteral("Arial"));
        EXPECT_EQ(name->font.size, 12);
        EXPECT_TRUE(name->font.bold);
        // Colours are ARGB with the alpha first: opaque white text on an opaque black fill.
        EXPECT_EQ(name->font.colour, QStringLiteral("FFFFFFFF"));
        EXPECT_EQ(name->fill, QStringLiteral("FF000000"));
        EXPECT_TRUE(s->landscape);
        EXPECT_EQ(s->fitWidth, 1);
        EXPECT_EQ(s->fitHeight, 1);
        EXPECT_EQ(s->rowHeights.at(1), 53);
        EXPECT_EQ(s->rowHeights.at(11), 53);
        // Key area A1:K11 bordered all round, nothing beyond it.
        EXPECT_TRUE(s->cell(QStringLiteral("K11"))->right);
        // F6 lies in the middle of the key area, so its top and left lines show that the inside
        // grid is drawn and not just the outline.
        EXPECT_TRUE(s->cell(QStringLiteral("F6"))->top && s->cell(QStringLiteral("F6"))->left);
        // The cell must be missing from the file, not merely empty: an empty cell that carries a
        // style would still be found.
        EXPECT_FALSE(s->cell(QStringLiteral("L1")));
    }
}

TEST(PrintedLayout, TheLargeKeyboardsLoseTheirBordersWhereTheyHaveNoKeysAndTakeTheirPaper) {
    QTemporaryDir dir;
    const XlsxBook book = written(keypad(5, "Big"), dir);
    ASSERT_TRUE(book.ok);
    const auto& l2 = book.sheets.at(QStringLiteral("Level 2"));
    EXPECT_EQ(l2.text(QStringLiteral("M5")), QStringLiteral("Key 128"));
    EXPECT_EQ(l2.text(QStringLiteral("A11")), QStringLiteral("Big")) << "key 250 gives way to the name";
    EXPECT_EQ(l2.paper, 9);
    EXPECT_EQ(l2.rowHeights.at(1), 161.75);
    // A1:K5 has no keys: no inside lines, but its bottom edge stays.
    const auto c3 = l2.cell(QStringLiteral("C3"));
    // A cell without borders must still be present in the file, because the next line dereferences
    // it.
    ASSERT_TRUE(c3);
    EXPECT_FALSE(c3->top || c3->left || c3->right || c3->bottom);
    // C5 is in the bottom row of the keyless block and K3 in its rightmost column, so each keeps
    // just the line that faces outwards.
    EXPECT_TRUE(l2.cell(QStringLiteral("C5"))->bottom);
    EXPECT_TRUE(l2.cell(QStringLiteral("K3"))->right) << "the edge against the keys L2:L5 stays";
    const XlsxBook wide = written(keypad(3, "Wide"), dir);
    EXPECT_EQ(wide.sheets.at(QStringLiteral("Level 1")).paper, 5);
    EXPECT_EQ(wide.sheets.at(QStringLiteral("Level 1")).rowHeights.at(1), 200);
    // Key 255 is the level 2 partner of key 127, which has the same cell F9 on level 1.
    EXPECT_EQ(wide.sheets.at(QStringLiteral("Level 2")).text(QStringLiteral("F9")), QStringLiteral("Key 255"));
    // A missing cell and a cell without text both read as an empty string, so either one passes.
    EXPECT_EQ(wide.sheets.at(QStringLiteral("Level 2")).text(QStringLiteral("A1")), QString());
}

TEST(PrintedLayout, AFolderThatCannotBeWrittenIsReportedNotClaimed) {
    QString error;
    // The folder does not exist, so the file cannot be created. The caller must get both the false
    // result and a text to show.
    EXPECT_FALSE(WriteKeypadWorkbook(keypad(1, "X"), QStringLiteral("/nonexistent-folder/x.xlsx"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}
