// The record grid as the user sees and handles it: its colours and frames,
// the check glyphs, the heading hint and rows dragged by their handle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPixmap>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include "components/recordgrid.h"
#include "components/recordgridview.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace components;

namespace {

// Key u16 at 0, name (10) at 2, in-stock flag at 12.
struct Item {
    QByteArray bytes = QByteArray(16, '\0');
    Item(uint16_t key, const char* name, bool stock) {
        platform::ByteView v(bytes);
        v.setU16(0, key);
        v.setRawText(2, 10, name);
        v.setU8(12, stock);
    }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.data()); }
};

struct ShownGrid {
    testsupport::TempProgramFolder folder;
    std::vector<Item> items{{10, "Ale", false}, {20, "Cider", true}, {30, "Cola", false}};
    TOvcCustomTable1 grid;
    QStringList flagged;

    explicit ShownGrid(bool dragColumn) {
        platform::SettingsStore::reset();
        grid.setObjectName(QStringLiteral("ggItems"));
        grid.LockedCol = dragColumn;
        grid.SupressSort = true;
        grid.OnDefineColumns = [](TOvcCustomTable1* t) {
            t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
            t->AddCellComponent(QStringLiteral("Name of the item"), wpString, 2, 0, {}, {}, {}, {}, {}, true, {}, 10);
            t->AddCellComponent(QStringLiteral("Stock"), wpCheckbox, 12);
        };
        grid.OnLoadData = [this](TOvcCustomTable1* t) {
            for (Item& i : items) t->AddTList(platform::ByteView(i.bytes).u16(0), i.data());
        };
        grid.OnFlagUpdate = [this](uint32_t id, void*, int) {
            flagged << QString::number(id);
            return true;
        };
        grid.resize(400, 200);
        grid.show();
        grid.Loaded();
        QCoreApplication::processEvents();
    }
    QTableView* view() { return grid.view(); }
    QRect cell(int row, int col) { return view()->visualRect(grid.model()->index(row, col)); }
    QImage picture() { return view()->viewport()->grab().toImage(); }
    QStringList keys() const {
        QStringList k;
        for (const GridRow* r : grid.RowList) k << QString::number(r->Key);
        return k;
    }
};

} // namespace

TEST(RecordGridLook, CellsTakeTheColoursOfTheirState) {
    ShownGrid g(true);
    const QPalette pal = QApplication::palette();
    const GridColours& look = g.grid.Colours();
    EXPECT_EQ(look.activeFocused, pal.color(QPalette::Highlight));
    EXPECT_EQ(look.activeUnfocused, pal.color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(look.locked, pal.color(QPalette::Button));
    EXPECT_EQ(look.background, pal.color(QPalette::Base));
    EXPECT_EQ(look.activeFocusedPen.effect, GridEffect::Both);
    EXPECT_EQ(look.activeFocusedPen.style, Qt::DotLine);
    EXPECT_EQ(look.lockedPen.effect, GridEffect::ThreeD);
    EXPECT_EQ(look.normalPen.effect, GridEffect::None);
    EXPECT_FALSE(g.view()->showGrid());

    g.grid.MoveActiveCell(1, 1);   // row 1, the name column
    const auto inside = [&](int row, int col) {
        g.view()->viewport()->repaint();
        const QImage img = g.picture();
        const QRect r = g.cell(row, col);
        return img.pixelColor(r.left() + 2, r.top() + 2).rgb();
    };
    g.grid.activateWindow();
    g.view()->setFocus();
    ASSERT_TRUE(testsupport::waitFor([&] { return g.view()->hasFocus(); }));
    EXPECT_EQ(inside(0, 1), look.activeFocused.rgb()) << "the active cell, focused";
    g.view()->clearFocus();
    ASSERT_FALSE(g.view()->hasFocus());
    EXPECT_EQ(inside(0, 1), look.activeUnfocused.rgb()) << "the active cell, unfocused";
    EXPECT_EQ(inside(0, 2), look.selected.rgb()) << "the rest of the active row";
    EXPECT_EQ(inside(1, 1), look.background.rgb());
    EXPECT_EQ(inside(1, 0), look.locked.rgb()) << "the drag column";
    const QImage img = g.picture();
    const QRect handle = g.cell(1, 0);
    EXPECT_EQ(img.pixelColor(handle.left(), handle.top() + 5).rgb(), look.lockedPen.secondary.rgb()) << "light left";
    EXPECT_EQ(img.pixelColor(handle.right(), handle.top() + 5).rgb(), look.lockedPen.normal.rgb()) << "shadow right";

    g.grid.SetActiveRowHighlight(false);
    EXPECT_EQ(g.grid.Colours().activeFocused, look.background);
    EXPECT_EQ(g.grid.Colours().activeFocusedPen.effect, GridEffect::None);
    g.grid.SetActiveRowHighlight(true);
    EXPECT_EQ(g.grid.Colours().activeFocused, pal.color(QPalette::Highlight));
}

// Counts the item cells the style is asked to paint.
class CountingStyle : public QProxyStyle {
public:
    mutable int itemCells = 0;
    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
        if (e == CE_ItemViewItem) ++itemCells;
        QProxyStyle::drawControl(e, o, p, w);
    }
};

TEST(RecordGridLook, PlainTextCellsPaintTheSamePixelsAsTheStyle) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    std::vector<Item> items{{10, "Ale", false},
                            {20, "Cider", true},
                            {300, "", false},
                            {4000, "Ginger ale", true},
                            {5000, "Lemonades", false},
                            {6000, "Ale", true}};   // a text shown again, in another row's colours
    CountingStyle style;
    TOvcCustomTable1 grid;
    grid.setObjectName(QStringLiteral("ggLook"));
    grid.LockedCol = true;   // the drag handles: row numbers on the locked colour
    grid.SupressSort = true;
    grid.OnDefineColumns = [](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
        // The same name left, right and centred, wide and narrow (elided, or
        // wrapped by the style), a check cell and a drop-down.
        for (auto [width, justify] :
             {std::pair{90, otaCenterLeft}, {90, otaCenterRight}, {90, otaCenter}, {90, otaTopLeft},
              {90, otaBottomRight}, {34, otaCenterLeft}, {22, otaCenter}, {30, otaCenterRight}, {26, otaTopLeft},
              {12, otaCenterLeft}})
            t->AddCellComponent(QStringLiteral("Name"), wpString, 2, width, {}, {}, {}, {}, {}, true, {}, 10, false,
                                {}, justify);
        t->AddCellComponent(QStringLiteral("Stock"), wpCheckbox, 12);
        // (Choices the row builds: a column of fixed ones would widen to
        // show the long choice whole.)
        t->AddCellComponent(QStringLiteral("Kind"), wpCombobox, 12, 60, [](TWideComboBox& combo, uint32_t, void*, int) {
            AddComboItem(combo, QStringLiteral("Off"), 0, 0, 0);
            AddComboItem(combo, QStringLiteral("On and a long choice"), 1, 0, 0);
        });
    };
    grid.OnLoadData = [&](TOvcCustomTable1* t) {
        for (Item& i : items) t->AddTList(platform::ByteView(i.bytes).u16(0), i.data());
    };
    grid.resize(900, 200);
    grid.show();
    grid.Loaded();
    grid.view()->setStyle(&style);
    grid.MoveActiveCell(2, 1);
    QCoreApplication::processEvents();
    const auto picture = [&](GridTextPaint how) {
        SetGridTextPaint(how);
        style.itemCells = 0;
        const QImage img = grid.view()->viewport()->grab().toImage();
        SetGridTextPaint(GridTextPaint::Quick);
        return img;
    };
    // Cut texts as the view cuts them, in each of its elision modes, in the
    // view's font, a larger one and the first again (texts laid out in one
    // font are not drawn in another).
    const QFont first = grid.view()->font();
    QFont larger = first;
    larger.setPointSizeF(first.pointSizeF() * 1.5);
    for (const QFont& font : {first, larger, first}) {
        for (Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle, Qt::ElideNone}) {
            grid.view()->setFont(font);
            grid.view()->setTextElideMode(mode);
            const QImage quick = picture(GridTextPaint::Quick);
            const int styled = style.itemCells;
            const QImage full = picture(GridTextPaint::Style);
            const int cells = style.itemCells;
            ASSERT_EQ(quick.size(), full.size());
            EXPECT_TRUE(quick == full) << "the quick cells differ from the style's, elision " << int(mode) << ", "
                                       << font.pointSizeF() << " pt";
            // Every cell went through the style in the second picture; in the
            // first only those the style wraps (the narrow "Ginger ale", the
            // long choice) did. The pictures hold the active cell, the rest of
            // its row, the locked column, plain cells and cut ones.
            EXPECT_EQ(cells, int(items.size()) * grid.ColCount());
            EXPECT_GT(styled, 0);
            EXPECT_LT(styled, cells / 4);
        }
    }
    grid.view()->setStyle(nullptr);
}

TEST(RecordGridLook, HeadingsAreLowerCasedAndCutToTheirColumn) {
    ShownGrid g(false);
    QAbstractItemModel* m = g.grid.model();
    const QFontMetrics fm(g.view()->horizontalHeader()->font());
    const auto heading = [&](int col) { return m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };
    // The room a column leaves its heading: its width less a margin of 4 on
    // each side, and the sort arrow's 10 on the sort column.
    const auto fits = [&](const QString& shown, int col, int arrow) {
        return fm.horizontalAdvance(shown) + 8 + arrow <= g.grid.ColWidth(col);
    };
    EXPECT_EQ(heading(0), QString()) << "an ID heading shows empty";
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("ID"));
    const QString full = QStringLiteral("name of the item");
    for (int width : {400, 60, 45, 20, 4, 400}) {
        g.grid.SetColWidth(1, width);
        const QString shown = heading(1);
        if (fm.horizontalAdvance(full) + 8 <= g.grid.ColWidth(1)) {
            EXPECT_EQ(shown, full) << width;
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << width << " " << shown.toStdString();
        const QString kept = shown.chopped(3);
        EXPECT_TRUE(full.startsWith(kept)) << width;
        // The longest start of the heading that fits with its "...".
        if (!kept.isEmpty()) { EXPECT_TRUE(fits(shown, 1, 0)) << width; }
        if (kept.size() + 1 < full.size()) {
            EXPECT_FALSE(fits(full.left(kept.size() + 1) + QStringLiteral("..."), 1, 0)) << width;
        }
    }
    g.grid.SetColWidth(1, fm.horizontalAdvance(full) + 8);
    EXPECT_EQ(heading(1), full) << "the whole heading just fits";
    g.grid.SortColumn = 1;
    EXPECT_TRUE(heading(1).endsWith(QStringLiteral("..."))) << "the sort arrow takes room";
    EXPECT_TRUE(fits(heading(1), 1, 10));
    g.grid.SortColumn = -1;
    EXPECT_EQ(heading(1), full);
    // The header's font changed, the same room cuts the heading for the new
    // font, and again for the old one when it comes back.
    const QFont normal = g.view()->horizontalHeader()->font();
    QFont big = normal;
    if (big.pointSize() > 0) big.setPointSize(big.pointSize() * 3);
    else big.setPixelSize(big.pixelSize() * 3);
    g.view()->horizontalHeader()->setFont(big);
    const QString cut = heading(1);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(QFontMetrics(big).horizontalAdvance(cut) + 8, g.grid.ColWidth(1));
    g.view()->horizontalHeader()->setFont(normal);
    EXPECT_EQ(heading(1), full);
}

// The grid's header keeps each heading's size; every size it gives is the
// one Qt's own header measures for the same heading, also after the font,
// the sort arrow or the heading changes, and for headings with a font or
// picture of the model's own.
TEST(RecordGridLook, HeadingSizesAreThoseQtMeasures) {
    struct Kept : GridHeader {
        using GridHeader::GridHeader;
        using GridHeader::sectionSizeFromContents;
    };
    struct Own : QHeaderView {
        using QHeaderView::QHeaderView;
        using QHeaderView::sectionSizeFromContents;
    };
    QStandardItemModel model(1, 5);
    const QStringList texts{QStringLiteral("name"), QStringLiteral("a much longer heading"), QString(),
                            QStringLiteral("W"), QStringLiteral("qty")};
    for (int i = 0; i < texts.size(); ++i) model.setHeaderData(i, Qt::Horizontal, texts[i]);
    QWidget host;
    Kept kept(Qt::Horizontal, &host);
    Own own(Qt::Horizontal, &host);
    kept.setModel(&model);
    own.setModel(&model);
    const auto same = [&](const char* what) {
        for (int i = 0; i < model.columnCount(); ++i)
            EXPECT_EQ(kept.sectionSizeFromContents(i), own.sectionSizeFromContents(i)) << what << " " << i;
    };
    same("as made");
    same("asked again");
    const QSize before = kept.sectionSizeFromContents(1);
    QFont big = kept.font();
    big.setPointSize(big.pointSize() + 9);
    kept.setFont(big);
    own.setFont(big);
    same("a larger font");
    EXPECT_NE(kept.sectionSizeFromContents(1), before);
    kept.setSortIndicatorShown(true);
    own.setSortIndicatorShown(true);
    same("with the sort arrow");
    model.setHeaderData(3, Qt::Horizontal, QStringLiteral("WWWW WWWW"));
    same("a heading changed");
    QFont odd(QStringLiteral("Monospace"), 30);
    model.setHeaderData(0, Qt::Horizontal, odd, Qt::FontRole);
    QPixmap picture(40, 40);
    picture.fill(Qt::red);
    model.setHeaderData(4, Qt::Horizontal, picture, Qt::DecorationRole);
    same("a heading's own font and picture");
    EXPECT_EQ(kept.sizeHint(), own.sizeHint());
}

// Over the grid's own model the header asks for no size, font or picture of
// the model's; its sizes are still Qt's for each font the header takes, the
// first font again after another, and with the sort arrow.
TEST(RecordGridLook, GridHeadingSizesFollowTheFontAndTheSortArrow) {
    struct Kept : GridHeader {
        using GridHeader::GridHeader;
        using GridHeader::sectionSizeFromContents;
    };
    struct Own : QHeaderView {
        using QHeaderView::QHeaderView;
        using QHeaderView::sectionSizeFromContents;
    };
    ShownGrid g(false);
    QWidget host;
    Kept kept(Qt::Horizontal, &host);
    Own own(Qt::Horizontal, &host);
    kept.setModel(g.grid.model());
    own.setModel(g.grid.model());
    const QFont normal = kept.font();
    QFont big = normal, other = normal;
    big.setPointSize(normal.pointSize() + 9);
    other.setFamily(QStringLiteral("Monospace"));
    const auto same = [&](const char* what) {
        for (int i = 0; i < g.grid.ColCount(); ++i)
            EXPECT_EQ(kept.sectionSizeFromContents(i), own.sectionSizeFromContents(i)) << what << " " << i;
    };
    for (const auto& [font, what] : {std::pair{normal, "as made"}, std::pair{big, "a larger font"},
                                     std::pair{other, "another family"}, std::pair{normal, "the first font again"},
                                     std::pair{big, "the larger font again"}}) {
        kept.setFont(font);
        own.setFont(font);
        same(what);
        kept.setSortIndicatorShown(true);
        own.setSortIndicatorShown(true);
        same(what);
        kept.setSortIndicatorShown(false);
        own.setSortIndicatorShown(false);
    }
    kept.setFont(normal);
    const QSize first = kept.sectionSizeFromContents(1);
    kept.setFont(big);
    EXPECT_NE(kept.sectionSizeFromContents(1), first) << "the larger font's heading is larger";
}

TEST(RecordGridLook, CheckCellsDrawTheirGlyphsAndToggleOnAnyClick) {
    const QImage& glyphs = NewCheckGlyphs();
    EXPECT_EQ(glyphs.size(), QSize(41, 13));
    EXPECT_EQ(glyphs.colorCount(), 16);
    const auto inkInside = [&](int glyph, QRgb ink) {
        const QRect r = NewCheckGlyphRect(glyph).adjusted(2, 2, -2, -2);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (glyphs.pixel(x, y) == ink) return true;
        return false;
    };
    EXPECT_FALSE(inkInside(0, qRgb(0, 0, 0))) << "unchecked";
    EXPECT_TRUE(inkInside(1, qRgb(0, 0, 0))) << "checked";
    EXPECT_TRUE(inkInside(2, qRgb(128, 128, 128))) << "grayed";
    EXPECT_FALSE(inkInside(2, qRgb(0, 0, 0)));

    ShownGrid g(false);
    const QRect stock = g.cell(1, 2);   // Cider, in stock
    const QImage img = g.picture();
    const QRect glyph = NewCheckGlyphRect(1);
    const QPoint at(stock.left() + (stock.width() - 13) / 2, stock.top() + (stock.height() - 13) / 2);
    EXPECT_EQ(img.copy(QRect(at, glyph.size())).convertToFormat(QImage::Format_RGB32),
              glyphs.copy(glyph).convertToFormat(QImage::Format_RGB32));

    // Not on the glyph, and on a cell that is not yet active: it toggles.
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, stock.topLeft() + QPoint(3, 3));
    EXPECT_EQ(g.grid.model()->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, stock.center());
    EXPECT_EQ(g.grid.model()->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::mouseClick(g.view()->viewport(), Qt::RightButton, {}, stock.center());
    EXPECT_EQ(g.grid.model()->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)) << "right button";
}

TEST(RecordGridLook, HeadingHintIsWrappedAtFiftyPixels) {
    const QFontMetrics fm(QToolTip::font());
    const QString wrapped = WrapHintText(QStringLiteral("Name of the item"), fm, HeadHintWidth);
    const QStringList lines = wrapped.split('\n');
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(' '), QStringLiteral("Name of the item")) << "broken at word breaks only";
    for (const QString& l : lines)
        EXPECT_TRUE(fm.horizontalAdvance(l) <= HeadHintWidth || !l.contains(' ')) << l.toStdString();
    EXPECT_EQ(WrapHintText(QStringLiteral("Extraordinarily"), fm, HeadHintWidth), QStringLiteral("Extraordinarily"));

    ShownGrid g(false);
    QHeaderView* header = g.view()->horizontalHeader();
    const QPoint over(header->sectionViewportPosition(1) + 5, header->height() / 2);
    // A move to where the cursor already is (an earlier test, or this one
    // repeated, left it there) is dropped and never wakes the hint: the
    // cursor comes from beside the point.
    QTest::mouseMove(header->viewport(), over + QPoint(3, 0));
    QTest::mouseMove(header->viewport(), over);
    ASSERT_TRUE(testsupport::waitFor([&] { return QToolTip::isVisible(); }, testsupport::WaitLimitAfter(5000)));
    EXPECT_EQ(QToolTip::text(), wrapped);
    QToolTip::hideText();
}

TEST(RecordGridLook, RowsDraggedByTheirHandleChangePlaces) {
    ShownGrid g(true);
    QWidget* vp = g.view()->viewport();
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), vp->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    };
    g.flagged.clear();
    drag(g.cell(0, 0).center(), g.cell(2, 0).center());
    EXPECT_EQ(g.keys(), (QStringList{"30", "20", "10"}));
    EXPECT_EQ(g.flagged, (QStringList{"30"})) << "the row now in the first place is flagged";
    EXPECT_EQ(platform::ByteView(g.items[0].bytes).u16(0), 10) << "no record field changes";

    // Pressed outside the handle, the same movement exchanges nothing.
    drag(g.cell(0, 1).center(), g.cell(2, 1).center());
    EXPECT_EQ(g.keys(), (QStringList{"30", "20", "10"}));
}

// A time or a date column shows its widest value whole, however narrow its
// definition ("00:0..." was cut in a column of 50).
TEST(RecordGridLook, TimesAndDatesShowWhole) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    QByteArray record(16, '\0');
    platform::ByteView(record).setU16(0, 1);
    platform::ByteView(record).setI32(4, 23 * 3600 + 59 * 60 + 59);
    TOvcCustomTable1 grid;
    grid.setObjectName(QStringLiteral("ggTimes"));
    grid.OnDefineColumns = [](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
        t->AddCellComponent(QStringLiteral("T"), wpTime, 4, 30);
        t->AddCellComponent(QStringLiteral("D"), wpDate, 8, 30);
    };
    grid.OnLoadData = [&](TOvcCustomTable1* t) { t->AddTList(1, reinterpret_cast<uint8_t*>(record.data())); };
    grid.resize(400, 200);
    grid.show();
    grid.Loaded();
    const QFontMetrics fm(grid.view()->font());
    for (int col : {1, 2}) {
        const QString shown = grid.model()->index(0, col).data().toString();
        ASSERT_FALSE(shown.isEmpty()) << col;
        EXPECT_LE(fm.horizontalAdvance(shown) + 8, grid.ColWidth(col)) << shown.toStdString();
    }
}

// A drop-down of fixed choices shows its widest choice whole, however narrow
// its definition: in the cell, and in its editor beside the arrow ("Price
// Leve..." was cut in a column of 75).
TEST(RecordGridLook, DropDownsOfFixedChoicesShowTheirWidestChoiceWhole) {
    testsupport::TempProgramFolder folder;
    platform::SettingsStore::reset();
    QByteArray record(16, '\0');
    platform::ByteView(record).setU16(0, 1);
    platform::ByteView(record).setU16(4, 10);
    TOvcCustomTable1 grid;
    grid.setObjectName(QStringLiteral("ggLevels"));
    grid.OnDefineColumns = [](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
        const int level = t->AddCellComponent(QStringLiteral("L"), wpWordCombobox, 4, 40);
        for (uint32_t n = 1; n <= 10; ++n) t->AddOnToCellComponent(level, n, QStringLiteral("Price Level %1").arg(n));
    };
    grid.OnLoadData = [&](TOvcCustomTable1* t) { t->AddTList(1, reinterpret_cast<uint8_t*>(record.data())); };
    grid.resize(400, 200);
    grid.show();
    grid.Loaded();
    const QFontMetrics fm(grid.view()->font());
    const QString shown = grid.model()->index(0, 1).data().toString();
    ASSERT_EQ(shown, QStringLiteral("Price Level 10"));
    EXPECT_LE(fm.horizontalAdvance(shown) + 8, grid.ColWidth(1));
    grid.view()->setCurrentIndex(grid.model()->index(0, 1));
    grid.view()->edit(grid.model()->index(0, 1));
    auto* editor = qobject_cast<QComboBox*>(grid.view()->indexWidget(grid.model()->index(0, 1)));
    ASSERT_TRUE(editor);
    EXPECT_LE(editor->minimumSizeHint().width(), editor->width()) << "the choices cut beside the arrow";
}
