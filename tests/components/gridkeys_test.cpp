// The record grid under an operator's hands: a cell typed into and left by
// Enter, Tab or a click on another row keeps what was typed; a drop-down
// cell opens on a click and is used with the mouse; Enter in a grid never
// reaches the dialog's default button. Shown offscreen, driven by key and
// mouse events.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include "components/fDialog.h"
#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

using namespace components;

namespace gridhands {

// A product-like record: key, name (10), price (hundredths), kind code.
struct Item {
    // The 80 zero bytes cover the last field, Kind at 64 to 67. The key is written into bytes 0
    // and 1, so each other field starts out as zero or empty text.
    QByteArray bytes = QByteArray(80, '\0');
    explicit Item(uint16_t key) { platform::ByteView(bytes).setU16(0, key); }
    // Gives the raw address inside bytes, which the grid's rows then work on. It holds only while
    // the buffer stays where it is: resizing bytes, or writing to it while a copy of the Item
    // shares it, would move the data.
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes.data()); }
};
// Byte offsets into Item: the name fills 2 to 11, so the price begins at 12.
constexpr int NameAt = 2, PriceAt = 12, KindAt = 64;
// Column numbers follow the order of the AddCellComponent calls in GridDialog, with ID as column
// 0. Reordering those calls means changing these too.
constexpr int NameCol = 1, PriceCol = 2, KindCol = 3;

// A dialog with OK as its default button holding a grid of two rows.
struct GridDialog {
    // Members are destroyed in reverse order, so the dialog and the grid it owns go before the
    // items whose bytes the rows point to, and the folder goes last.
    testsupport::TempProgramFolder folder;
    std::vector<Item> items{Item(1), Item(2)};
    QDialog dialog;
    QPushButton* ok = nullptr;
    TOvcCustomTable1* grid = nullptr;
    QStringList errors;

    GridDialog() {
        platform::SettingsStore::reset();
        auto* lay = new QVBoxLayout(&dialog);
        grid = new TOvcCustomTable1(&dialog);
        grid->setObjectName(QStringLiteral("ggItems"));
        grid->ShowRefusal = [this](const QString& why) { errors << why; };
        grid->OnDefineColumns = [](TOvcCustomTable1* t) {
            t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0, 40);
            t->AddCellComponent(QStringLiteral("Name"), wpString, NameAt, 90, {}, {}, {}, {}, {}, true, {}, 10);
            // The returned column number ties the two named amounts to this column. A zeroed
            // record matches "Disabled", while a typed 2.50 is 250 hundredths and matches neither
            // name.
            const int price = t->AddCellComponent(QStringLiteral("Price"), wpCurrCombobox, PriceAt, 90);
            t->AddOnToCellComponent(price, 0, QStringLiteral("Disabled"));
            t->AddOnToCellComponent(price, 1, QStringLiteral("Open"));
            t->AddCellComponent(QStringLiteral("Kind"), wpCombobox, KindAt, 90,
                                [](TWideComboBox& combo, uint32_t, void*, int) {
                                    AddComboItem(combo, QStringLiteral("Drink"), 1, 0, 0);
                                    AddComboItem(combo, QStringLiteral("Food"), 2, 0, 0);
                                    AddComboItem(combo, QStringLiteral("Other"), 3, 0, 0);
                                });
        };
        grid->OnLoadData = [this](TOvcCustomTable1* t) {
            // Hands over pointers into items, so the vector must not grow or shrink while the grid
            // has its rows.
            for (Item& i : items) t->AddTList(platform::ByteView(i.bytes).u16(0), i.data());
        };
        grid->Loaded();
        lay->addWidget(grid);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        // A press of OK hides the dialog, which is why the tests read a visible dialog as proof
        // that no Enter got through.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        lay->addWidget(ok);
        dialog.resize(480, 240);
        dialog.show();
        dialog.activateWindow();
        // Without an active window QApplication::focusWidget() is null, and open() and leave()
        // both depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QAbstractItemView* view() const { return grid->view(); }
    QModelIndex at(int row, int col) const { return grid->model()->index(row, col); }
    QString shown(int row, int col) const { return at(row, col).data(Qt::DisplayRole).toString(); }
    QPoint centre(int row, int col) const { return view()->visualRect(at(row, col)).center(); }
    // Clicks a cell the way the mouse does: press and release on the view.
    void click(int row, int col) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, centre(row, col)); }
    // Makes the cell current and opens its editor with F2, as the keyboard does.
    QWidget* open(int row, int col) {
        view()->setFocus();
        view()->setCurrentIndex(at(row, col));
        QTest::keyClick(view(), Qt::Key_F2);
        // The editor is recognised by having taken the focus from the view.
        return QApplication::focusWidget();
    }
};

enum class Leave { Enter, Tab, ClickOtherRow };
const char* nameOf(Leave l) {
    switch (l) {
    case Leave::Enter: return "Enter";
    case Leave::Tab: return "Tab";
    case Leave::ClickOtherRow: return "click on another row";
    }
    return "";
}

void leave(GridDialog& d, Leave how) {
    // Keys go to whatever holds the focus now, as they would for a user, not to a widget the
    // caller names.
    QWidget* focus = QApplication::focusWidget();
    switch (how) {
    case Leave::Enter: QTest::keyClick(focus, Qt::Key_Return); break;
    case Leave::Tab: QTest::keyClick(focus, Qt::Key_Tab); break;
    case Leave::ClickOtherRow: d.click(1, NameCol); break;
    }
    // Runs what the key or click has queued, such as closing the editor, before the caller looks
    // at the cell.
    QCoreApplication::processEvents();
}

TEST(GridKeys, EnterTabAndAClickCommitATypedCellAlike) {
    struct Case {
        int col;
        QString typed;
        QString shown;
        int fieldAt;
        QByteArray stored;
    };
    // Stored bytes are given with their length because they contain zeros: "Cola" is checked with
    // its terminator, and 2.50 is 250, or 0xFA, as four bytes with the lowest first.
    const std::vector<Case> cases = {
        {NameCol, QStringLiteral("Cola"), QStringLiteral("Cola"), NameAt, QByteArray("Cola\0", 5)},
        {PriceCol, QStringLiteral("2.50"), QStringLiteral("2.50"), PriceAt, QByteArray("\xFA\0\0\0", 4)},
    };
    for (const Leave how : {Leave::Enter, Leave::Tab, Leave::ClickOtherRow}) {
        for (const Case& c : cases) {
            // A new dialog for each of the six combinations, so no edit carries over into the
            // next.
            GridDialog d;
            QWidget* editor = d.open(0, c.col);
            ASSERT_TRUE(editor) << nameOf(how);
            // Selects the old content so that the typed text replaces it instead of joining it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, c.typed);
            leave(d, how);
            EXPECT_TRUE(d.dialog.isVisible()) << nameOf(how) << " closed the dialog";
            // The displayed text is checked before CommitChanges and the record's bytes after it,
            // so a failure tells which of the two steps lost the entry.
            EXPECT_EQ(d.shown(0, c.col), c.shown) << nameOf(how) << " " << c.typed.toStdString();
            d.grid->CommitChanges();
            EXPECT_EQ(d.items[0].bytes.mid(c.fieldAt, int(c.stored.size())), c.stored)
                << nameOf(how) << " " << c.typed.toStdString();
            EXPECT_TRUE(d.errors.isEmpty());
        }
    }
}

TEST(GridKeys, ADropDownCellOpensOnAClickAndTakesAChoiceByTheMouse) {
    GridDialog d;
    // Installing null is only a way to learn the current handler, which is put back once the mouse
    // work is done.
    QtMessageHandler before = qInstallMessageHandler(nullptr);
    // Static because a message handler is a plain function pointer, so the lambda cannot capture.
    // It outlives one run of the test and is therefore cleared first.
    static QStringList warnings;
    warnings.clear();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        // Part of the warning Qt gives when a view is asked to commit or close an editor it no
        // longer knows, for instance one closed twice.
        if (m.contains(QStringLiteral("does not belong to this view"))) warnings << m;
    });
    d.click(0, KindCol);
    // The cast gives null both when no editor is open and when it is not a combo box.
    auto* box = qobject_cast<QComboBox*>(d.view()->indexWidget(d.at(0, KindCol)));
    ASSERT_TRUE(box) << "no drop-down opened on the click";
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); })) << "its list did not open";
    // Index 1 is the second choice added, Food, whose value 2 is expected in the record below. The
    // rectangle is in the coordinates of the list's own viewport, not the grid's.
    const QRect food = box->view()->visualRect(box->view()->model()->index(1, 0));
    QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, food.center());
    QCoreApplication::processEvents();
    qInstallMessageHandler(before);
    EXPECT_EQ(d.shown(0, KindCol), QStringLiteral("Food"));
    d.grid->CommitChanges();
    EXPECT_EQ(platform::ByteView(d.items[0].bytes).u32(KindAt), 2u);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(d.dialog.isVisible());
}

TEST(GridKeys, EnterInAGridNeverPressesTheDialogsDefaultButton) {
    GridDialog d;
    // Counts clicks directly, so a press of OK is noticed independently of the dialog's state.
    QSignalSpy pressed(d.ok, &QPushButton::clicked);
    d.view()->setFocus();
    d.view()->setCurrentIndex(d.at(0, KindCol));
    for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(d.view(), k);
    // An editor opened, chosen with Down and left with Enter.
    QWidget* editor = d.open(0, KindCol);
    ASSERT_TRUE(editor);
    // The record's kind is 0, which is none of the choices; one step down is expected to arrive at
    // Food, the second.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The focus is looked up again because the first Return may have moved it, and this one must
    // not reach OK from there either.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_TRUE(d.dialog.isVisible());
    // Shows that Enter kept the choice, not merely that it was swallowed.
    EXPECT_EQ(d.shown(0, KindCol), QStringLiteral("Food"));
}

} // namespace gridhands
