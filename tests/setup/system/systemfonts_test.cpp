// The till font editor: dots drawn on the enlarged cell, the character
// shifted by dragging or rendered from an installed font, and the eleven row
// bytes saved exactly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSpinBox>

#include "components/recordgrid.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/devicerecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::FontStruct;

namespace {

// Drives the font page, number 53, with mouse events on the enlarged cell and reads the result
// back from the painted picture and from the stored bytes. putFont fills the store before the
// dialog opens; selectKey then picks the row that the clicks, drags and font choices apply to.
// Leaving a row writes its picture into the dialog's copy of the record, and OK brings the copy
// into the store, where fontIn reads it. Cancel leaves the store as it was.
struct FontDialog : Dialog {
    explicit FontDialog(SystemSite& site) : Dialog(site) {
        show(53);
        grid = find<TOvcCustomTable1>("ggTFList");
        image = find<QWidget>("imgChar");
        x = find<QSpinBox>("numFontX");
        y = find<QSpinBox>("numFontY");
        ascii = find<QSpinBox>("numFontAscii");
        font = find<QComboBox>("cbxFont");
    }
    // Gives the centre of a cell in a 6 by 11 grid, using whole pixels. For a picture 60 wide and
    // 110 high, column 2, row 5 is (25, 55).
    QPoint at(int col, int row) const {
        const int w = image->width() / 6, h = image->height() / 11;
        return QPoint(col * w + w / 2, row * h + h / 2);
    }
    void mouse(QEvent::Type type, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF p = at(col, row);
        // Follows Qt's rule for mouse events: a move names no changed button but still reports the
        // held one, and a release reports none held. Without the held button a move would not look
        // like a drag.
        QMouseEvent e(type, p, image->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(image, &e);
    }
    void click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, col, row, button);
        mouse(QEvent::MouseButtonRelease, col, row, button);
    }
    void drag(int fromCol, int fromRow, int toCol, int toRow) {
        mouse(QEvent::MouseButtonPress, fromCol, fromRow);
        mouse(QEvent::MouseMove, toCol, toRow);
        mouse(QEvent::MouseButtonRelease, toCol, toRow);
    }
    // The cell picture as the control shows it, one bit per dot.
    std::vector<std::vector<bool>> dots() const {
        // Samples the centre of each cell, away from its edges, and counts grey below 128 as dark.
        // The positions from at() are widget coordinates, so this relies on a grab with one pixel
        // per widget pixel.
        const QImage shown = image->grab().toImage();
        std::vector<std::vector<bool>> out(11, std::vector<bool>(6));
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 6; ++c) out[r][c] = qGray(shown.pixel(at(c, r))) < 128;
        return out;
    }
    void selectKey(uint32_t key) {
        // Rows are looked up by key because their order need not follow the numbers. RowList
        // starts at 0 and grid rows at 1, hence the plus one. An unknown key leaves the active row
        // unchanged.
        for (size_t i = 0; i < grid->RowList.size(); ++i)
            if (grid->RowList[i]->Key == key) grid->MoveActiveCell(int(i) + 1, 1);
    }
    TOvcCustomTable1* grid;
    QWidget* image;
    QSpinBox *x, *y, *ascii;
    QComboBox* font;
};

// The result is a view into the store's own memory, not a copy. For a missing record its data() is
// null, so test that before reading a field.
FontStruct fontIn(SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::Font).FindRecord(n);
    return FontStruct(platform::ByteView(p, p ? FontStruct::Size : 0));
}

// All eleven rows get the same byte. The low six bits are the columns, so 0x3F fills the cell and
// 0x00 leaves it blank.
void putFont(SystemSite& site, uint16_t n, uint8_t rows, int code) {
    tillstore::Record<FontStruct> r;
    r.InitNew(site.store(StoreKind::Font));
    r.setNumber(n);
    r.setChanged(0);
    r.setCharacterCode(code);
    for (int i = 0; i < 11; ++i) r.setDotRow(i, rows);
    site.store(StoreKind::Font).PutRecord(n, r.data(), 0, FontStruct::Size);
    ASSERT_TRUE(site.store(StoreKind::Font).SaveFile());
}

} // namespace

TEST(FontPage, DotClicksSaveTheElevenRowBytesExactlyAndGiveTheTillsTheirSystemUpdate) {
    SystemSite site;
    {
        FontDialog d(site);
        d.grid->btnAdd->click();
        ASSERT_EQ(d.grid->RowList.size(), 1u);
        d.selectKey(1);
        // Column 0, row 0 is bit 0x20 of the first row; a second click clears it.
        d.click(0, 0);
        d.click(0, 0);
        // Draws a diagonal that wraps after six rows: row 0 is 0x20, row 5 is 0x01, row 6 is 0x20
        // again and row 10 is 0x02. The extra click on column 5 makes row 10 0x03.
        for (int r = 0; r < 11; ++r) d.click(r % 6, r);
        d.click(5, 10);
        d.click(0, 0);
        // The diagonal has set this dot, so if the right button toggled too, row 3 would be saved
        // as 0x00 instead of 0x04.
        d.click(3, 3, Qt::RightButton);   // does nothing
        d.ascii->setValue(65);
        d.ok();
    }
    const FontStruct f = fontIn(site, 1);
    ASSERT_NE(f.data(), nullptr);
    EXPECT_EQ(f.name(), QStringLiteral("Font 1"));
    EXPECT_EQ(f.characterCode(), 65);
    const QByteArray rows(reinterpret_cast<const char*>(f.data()) + FontStruct::DotRows, 11);
    // The length is given because the first byte is zero and would otherwise end the string.
    EXPECT_EQ(rows, QByteArray("\x00\x10\x08\x04\x02\x01\x20\x10\x08\x04\x03", 11))
        << "row 0 toggled four times; row 10 holds the diagonal's column 4 and column 5";
    // The file holds the same bytes.
    ListStruct reread(site.store(StoreKind::Font));
    // The copied records are dropped first, so whatever is found afterwards was read from the
    // file.
    reread.FreeRecords();
    reread.LoadFile();
    uint8_t* p = reread.FindRecord(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p) + FontStruct::DotRows, 11), rows);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(tillstore::ukSystem), 0);
}

TEST(FontPage, AFullCellShowsDarkAndIsSavedUnchangedCancelKeepsTheStore) {
    SystemSite site;
    putFont(site, 1, 0x3F, 66);
    putFont(site, 2, 0x00, 67);
    {
        FontDialog d(site);
        d.selectKey(1);
        EXPECT_EQ(d.ascii->value(), 66);
        for (const auto& row : d.dots())
            for (bool dot : row) EXPECT_TRUE(dot);
        // Leaving row 1 and coming back runs its saving without an edit, which must neither alter
        // the bytes nor flag a till.
        d.selectKey(2);
        d.selectKey(1);
        d.ok();
    }
    for (int i = 0; i < 11; ++i) EXPECT_EQ(fontIn(site, 1).dotRow(i), 0x3F);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(tillstore::ukSystem), 0) << "nothing changed";
    {
        FontDialog d(site);
        d.selectKey(2);
        // Would set 0x08 in row 2 if it were saved.
        d.click(2, 2);
        d.cancel();
    }
    EXPECT_EQ(fontIn(site, 2).dotRow(2), 0);
}

TEST(FontPage, DraggingShiftsTheWindowWithinTheOffsetLimitsAndTheRecordKeepsItsDotsUntilSaved) {
    SystemSite site;
    putFont(site, 1, 0x00, 65);
    // Font 2 is there so that the test can leave row 1 later.
    putFont(site, 2, 0x00, 66);
    uint8_t* p = site.store(StoreKind::Font).FindRecord(1);
    // The setter writes through the view straight into the store's record, so SaveFile needs no
    // PutRecord before it.
    FontStruct(platform::ByteView(p, FontStruct::Size)).setDotRow(5, 0x08);   // column 2
    ASSERT_TRUE(site.store(StoreKind::Font).SaveFile());
    FontDialog d(site);
    d.selectKey(1);
    EXPECT_TRUE(d.dots()[5][2]);
    // The pointer one cell to the right: the window one dot to the left, so
    // the character shows one dot further right.
    d.drag(2, 5, 3, 5);
    EXPECT_EQ(d.x->value(), -1);
    EXPECT_EQ(d.y->value(), 0);
    EXPECT_TRUE(d.dots()[5][3]);
    EXPECT_FALSE(d.dots()[5][2]);
    // This views the record inside the dialog's copy, so the checks after the row change see the
    // saved bytes without another lookup.
    const FontStruct copy(platform::ByteView(d.dlg.state().copy(StoreKind::Font).FindRecord(1), FontStruct::Size));
    EXPECT_EQ(copy.dotRow(5), 0x08) << "kept until saved";
    // However far the pointer goes, the offsets stay within their limits.
    d.drag(0, 0, 5, 10);
    // The first drag takes the offsets from (-1, 0) to (-6, -10). The second would reach (-11,
    // -20) and is held at (-6, -11), one full cell width and height.
    d.drag(0, 0, 5, 10);
    EXPECT_EQ(d.x->value(), -6);
    EXPECT_EQ(d.y->value(), -11);
    // Five columns and ten rows back: -6 + 5 and -11 + 10 both give -1.
    d.drag(5, 10, 0, 0);
    EXPECT_EQ(d.x->value(), -1);
    EXPECT_EQ(d.y->value(), -1);
    // Leaving the row saves the shifted window: the dot one row lower and
    // one column to the right.
    d.selectKey(2);
    EXPECT_EQ(copy.dotRow(5), 0);
    // The dot moves from row 5, column 2 (0x08) to row 6, column 3 (0x04).
    EXPECT_EQ(copy.dotRow(6), 0x04);
}

TEST(FontPage, AFontRendersTheCharacterAtItsPlaceAnOffsetShiftsItAndSelectingARowClearsTheFont) {
    SystemSite site;
    putFont(site, 1, 0x00, 65);
    putFont(site, 2, 0x3F, 66);
    FontDialog d(site);
    d.selectKey(1);
    ASSERT_GT(d.font->count(), 0) << "no font installed";
    int chosen = 0;
    for (int i = 0; i < d.font->count(); ++i)
        if (d.font->itemText(i).startsWith("DejaVu Sans")) chosen = i;
    d.font->setCurrentIndex(chosen);
    const auto a = d.dots();
    int dark = 0;
    for (const auto& row : a)
        for (bool dot : row) dark += dot;
    // Asks only for more than five dark dots, since the exact shape depends on the font and its
    // rendering.
    EXPECT_GT(dark, 5) << "the letter A drawn in the cell";
    // The window moves two dots to the right, so column c now shows what column c + 2 showed.
    // Columns 4 and 5 are not compared, because their dots come from outside the old picture.
    d.x->setValue(2);
    const auto shifted = d.dots();
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(shifted[r][c], a[r][c + 2]) << r << "," << c;
    // Another row: the stored dots, not a rendering.
    d.selectKey(2);
    EXPECT_EQ(d.font->currentIndex(), -1);
    EXPECT_EQ(d.x->value(), 0);
    for (const auto& row : d.dots())
        for (bool dot : row) EXPECT_TRUE(dot);
}
