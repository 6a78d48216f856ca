/*
 * Works the toolbar configuration dialog through its widgets and checks what reaches the button
 * table held by ToolHost. A test adds rows to the host, opens the dialog on them, uses the
 * controls and presses OK, then asks the host for the saved columns and positions. Until OK the
 * edits live in the dialog's records, which recordAt reads by list line. Rows and the host's mode
 * are set before open, because the list is filled as the dialog opens. The last test checks the
 * path helper without a dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "components/fToolbarConfig.h"
#include "components/toolbuttons.h"
#include "tests/components/toolhost.h"

using namespace components;
using componentstest::ToolHost;

namespace {

// open() does not create directories, hence the mkpath. A failed ASSERT returns from this helper
// alone; the calling test runs on with the failure recorded.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class ToolbarConfig : public ::testing::Test {
protected:
    ToolHost host;
    // The pointer turns null by itself when the dialog is destroyed, so a test can tell a deleted
    // dialog from a hidden one.
    QPointer<TfrmToolbarConfig> dlg;

    // Runs before the members are destroyed, so the dialog goes while the host it was given still
    // exists. Deleting null does nothing, which covers a dialog already gone.
    void TearDown() override { delete dlg.data(); }

    void open() {
        dlg = new TfrmToolbarConfig(host);
        dlg->show();
        // A widget gets keyboard focus only in the active window, and the tests that type into a
        // field depend on that focus.
        QApplication::setActiveWindow(dlg);
    }
    template <typename T>
    T* child(const char* name) {
        // A wrong name or type is reported with the name and null is returned. ASSERT_NE would not
        // compile here, because it can only be used in functions returning void.
        T* w = dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* list() { return child<QListWidget>("clbButtons"); }
    QStringList lines() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    // Chooses a file in the open file dialog of that name.
    void choose(const char* dialogName, const QString& file) {
        auto* d = child<QFileDialog>(dialogName);
        ASSERT_TRUE(d->isVisible());
        d->selectFile(file);
        // QFileDialog declares its accept() protected while QDialog's is public, hence the cast.
        // The call is virtual and still runs the file dialog's version, which takes up the
        // selected file.
        static_cast<QDialog*>(d)->accept();
    }
    void ok() {
        click("btnOK");
        // Both ways of closing count: the dialog may have been deleted, which nulls the pointer,
        // or just hidden.
        EXPECT_TRUE(dlg.isNull() || !dlg->isVisible());
    }
};

TEST_F(ToolbarConfig, ShowsTheApplicationTypesRowsAndTheirControls) {
    // The values are ID, name, displayed, position, application type and kind; path, function name
    // and icon path may follow.
    host.addRow({101, QStringLiteral("&Keypads"), 1, 0, 0, 0});
    // 108 and 110 are displayed and of application type 0, yet the list must leave them out. 109
    // has displayed 0 and is still listed, with its box unticked.
    host.addRow({108, QStringLiteral("Reports"), 1, 1, 0, 0});
    host.addRow({110, QStringLiteral("Setup"), 1, 2, 0, 0});
    host.addRow({109, QStringLiteral("Exit"), 0, 3, 0, 0});
    host.addRow({5, QStringLiteral("Locations"), 1, 0, 1, 1});
    open();

    EXPECT_EQ(dlg->windowTitle(), "Toolbar Configuration");
    EXPECT_EQ(lines(), (QStringList{"Keypads", "Exit"}));
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(child<QLineEdit>("edtButtonCaption")->text(), "Keypads");
    EXPECT_EQ(dlg->shownType(), 0);
    EXPECT_FALSE(child<QGroupBox>("chkType")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("pnlFilename")->isHidden());
    EXPECT_TRUE(child<QGroupBox>("pnlFunction")->isHidden());
    EXPECT_FALSE(child<QGroupBox>("pnlIcon")->isHidden());
    EXPECT_TRUE(child<QLineEdit>("edtExePath")->isReadOnly());
    EXPECT_TRUE(child<QPushButton>("btnOK")->isDefault());
    EXPECT_EQ(child<QPushButton>("btnAdd")->text(), "Add");
    EXPECT_EQ(child<QFileDialog>("dlgAppExe")->windowTitle(), "Select a DLL or an EXE program.");
    EXPECT_EQ(child<QFileDialog>("pdgIcon")->windowTitle(), "Select image for button.");

    // Only rows of the SQL type in SQL mode.
    delete dlg.data();
    // The first dialog is gone before the mode changes. The single row left to list has kind 1,
    // which shows both the file name and the function panel; kind 0 above hid both.
    host.sql = true;
    open();
    EXPECT_EQ(lines(), QStringList{"Locations"});
    EXPECT_EQ(dlg->shownType(), 1);
    EXPECT_FALSE(child<QGroupBox>("pnlFilename")->isHidden());
    EXPECT_FALSE(child<QGroupBox>("pnlFunction")->isHidden());
}

TEST_F(ToolbarConfig, MoveButtonsFollowTheSelection) {
    struct Case {
        int rows;
        int selected;
        bool up, down;
    } cases[] = {{0, -1, false, false}, {1, 0, false, false}, {3, 0, false, true}, {3, 2, true, false},
                 {3, 1, true, true}};
    for (const Case& c : cases) {
        ToolHost h;
        for (int i = 0; i < c.rows; ++i) h.addRow({101 + i, QStringLiteral("B%1").arg(i), 1, i});
        // Every case has its own host, declared before the dialog so that it is destroyed after
        // it. The dialog is not shown, as isEnabled does not depend on visibility.
        TfrmToolbarConfig d(h);
        auto* l = d.findChild<QListWidget*>(QStringLiteral("clbButtons"));
        if (c.selected >= 0) l->setCurrentRow(c.selected);
        EXPECT_EQ(d.findChild<QToolButton*>(QStringLiteral("spbButtonUp"))->isEnabled(), c.up) << c.rows << c.selected;
        EXPECT_EQ(d.findChild<QToolButton*>(QStringLiteral("spbButtonDown"))->isEnabled(), c.down)
            << c.rows << c.selected;
        EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("btnDelete"))->isEnabled(), c.rows > 0);
    }
}

// Saving numbers the listed rows from 0 in their order, so positions 3, 7 and 20 become 0, 1 and
// 2. The row of application type 1 is not in the list and keeps its 9.
TEST_F(ToolbarConfig, GapsAreRenumberedAndAmpersandsDroppedOnSave) {
    host.addRow({101, QStringLiteral("&Keypads"), 1, 3});
    host.addRow({102, QStringLiteral("Tills"), 1, 7});
    host.addRow({103, QStringLiteral("Locations"), 1, 20});
    host.addRow({5, QStringLiteral("Other type"), 1, 9, 1, 1});
    open();
    ok();
    EXPECT_EQ(host.rowsOf(0), (std::vector<std::pair<int, int>>{{101, 0}, {102, 1}, {103, 2}}));
    EXPECT_EQ(host.column(101, "Name").toString(), "Keypads");
    EXPECT_EQ(host.rowsOf(1), (std::vector<std::pair<int, int>>{{5, 9}}));
    // OK rebuilt the bar from the saved rows (every displayed row, whatever
    // its type: the default sets are shown and hidden by their writers).
    EXPECT_EQ(host.barCaptions(), (QStringList{"Keypads", "Tills", "Locations", "Other type"}));
}

TEST_F(ToolbarConfig, UnchangedRowsAreNotWrittenAndCancelDropsEdits) {
    host.addRow({101, QStringLiteral("&Keypads"), 1, 0});
    host.addRow({102, QStringLiteral("Tills"), 1, 1});
    open();
    // Moving the selection fills the controls without changing any record.
    list()->setCurrentRow(1);
    list()->setCurrentRow(0);
    // The list shows "Keypads" for the stored "&Keypads". That difference must not mark the
    // record, or opening the dialog would count as an edit.
    for (const auto& r : dlg->records()) EXPECT_FALSE(r->Changed) << r->ID;

    auto* caption = child<QLineEdit>("edtButtonCaption");
    caption->setFocus();
    caption->selectAll();
    // Typed keys make a QLineEdit emit textEdited, as a user's input does; setText would emit
    // textChanged alone.
    QTest::keyClicks(caption, QStringLiteral("Pads"));
    EXPECT_EQ(list()->item(0)->text(), "Pads");
    EXPECT_TRUE(dlg->recordAt(0)->Changed);
    click("btnCancel");
    // The ampersand is still there, so Cancel wrote neither the typed caption nor the stripped
    // one.
    EXPECT_EQ(host.column(101, "Name").toString(), "&Keypads");
}

TEST_F(ToolbarConfig, EditsReachTheTableOnOk) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.addRow({23, QStringLiteral("KM"), 1, 1, 0, 1, QStringLiteral("Fenlow"), QStringLiteral("DialogInvokeHandleClerk")});
    open();
    list()->item(0)->setCheckState(Qt::Unchecked);
    list()->setCurrentRow(1);
    auto* function = child<QLineEdit>("edtFunction");
    function->setFocus();
    function->selectAll();
    QTest::keyClicks(function, QStringLiteral("DialogInvoke"));
    ok();
    EXPECT_EQ(host.column(101, "Displayed").toInt(), 0);
    EXPECT_EQ(host.column(23, "FunctionName").toString(), "DialogInvoke");
    EXPECT_EQ(host.column(23, "Path").toString(), "Fenlow");
}

TEST_F(ToolbarConfig, DefaultButtonLosesItsPath) {
    host.addRow({107, QStringLiteral("System"), 1, 0, 0, 0, QStringLiteral("stale.exe"), QStringLiteral("DialogInvoke")});
    open();
    // The path and function are dropped while the dialog loads, not at OK: the record is already
    // marked before a control is touched. OK then writes the two empty strings.
    EXPECT_TRUE(dlg->recordAt(0)->Changed);
    ok();
    EXPECT_EQ(host.column(107, "Path").toString(), "");
    EXPECT_EQ(host.column(107, "FunctionName").toString(), "");
}

TEST_F(ToolbarConfig, BrowsingSetsKindAndRelativePath) {
    host.addRow({201, QStringLiteral("Tool"), 1, 0, 0, 2, QStringLiteral("old.exe")});
    const QString inside = host.folder.path() + "Modules/Stock.dll";
    const QString upper = host.folder.path() + "Tools/CASH.EXE";
    touch(inside);
    touch(upper);
    open();

    click("btnBrowse");
    choose("dlgAppExe", inside);
    // The row began as kind 2. Choosing a .dll turns it into kind 1, which also brings up the
    // function panel.
    EXPECT_EQ(dlg->shownType(), 1);
    // The path is kept relative to the program folder, so the part up to and including the
    // folder's last slash is cut off.
    EXPECT_EQ(child<QLineEdit>("edtExePath")->text(), "Modules/Stock.dll");
    EXPECT_EQ(dlg->recordAt(0)->Type, 1);
    EXPECT_FALSE(child<QGroupBox>("pnlFunction")->isHidden());

    // An extension in capitals leaves the kind as it was.
    click("btnBrowse");
    choose("dlgAppExe", upper);
    EXPECT_EQ(dlg->shownType(), 1);
    EXPECT_EQ(dlg->recordAt(0)->Path, "Tools/CASH.EXE");

    // A cancelled dialog changes nothing.
    click("btnBrowse");
    child<QFileDialog>("dlgAppExe")->reject();
    EXPECT_EQ(dlg->recordAt(0)->Path, "Tools/CASH.EXE");
    ok();
    EXPECT_EQ(host.column(201, "Type").toInt(), 1);
    EXPECT_EQ(host.column(201, "Path").toString(), "Tools/CASH.EXE");
}

TEST_F(ToolbarConfig, ProgramOutsideTheFolderAndPictureKeepFullPaths) {
    QTemporaryDir outside;
    const QString program = outside.path() + "/cash.exe";
    const QString picture = outside.path() + "/cash.bmp";
    touch(program);
    // This must be a real image, because the button's icon is checked for not being null. The
    // program is never started here, so the one byte written by touch will do.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(picture, "BMP"));
    host.addRow({201, QStringLiteral("Tool"), 1, 0, 0, 2});
    open();
    click("btnBrowse");
    choose("dlgAppExe", program);
    click("spbIcon");
    choose("pdgIcon", picture);
    EXPECT_FALSE(child<QToolButton>("spbIcon")->icon().isNull());
    ok();
    // Neither file lies under the program folder, so there is no prefix to cut and the chosen
    // paths are stored whole.
    EXPECT_EQ(host.column(201, "Path").toString(), program);
    EXPECT_EQ(host.column(201, "IconPath").toString(), picture);
}

TEST_F(ToolbarConfig, PictureThatNoLongerExistsShowsNothingAndIsKept) {
    host.addRow({201, QStringLiteral("Tool"), 1, 0, 0, 2, {}, {}, QStringLiteral("\\Bitmaps\\Gone.bmp")});
    open();
    EXPECT_TRUE(child<QToolButton>("spbIcon")->icon().isNull());
    EXPECT_EQ(dlg->recordAt(0)->IconPath, "\\Bitmaps\\Gone.bmp");
    // A picture that cannot be loaded leaves the icon empty, but the stored text stays and the
    // record is not marked, so looking at the dialog does not lose the path.
    EXPECT_FALSE(dlg->recordAt(0)->Changed);
}

TEST_F(ToolbarConfig, AddThenDeleteLeavesTheTableUnchanged) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.addRow({102, QStringLiteral("Tills"), 1, 1});
    open();
    click("btnAdd");
    EXPECT_TRUE(child<QFileDialog>("dlgAppExe")->isVisible());
    // Add appends the record before the file dialog is answered. Cancelling that dialog therefore
    // leaves a line with the default caption, which has to be removed with Delete.
    child<QFileDialog>("dlgAppExe")->reject();
    EXPECT_EQ(lines(), (QStringList{"Keypads", "Tills", "Button"}));
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(dlg->recordAt(2)->Posi, 2);
    click("btnDelete");
    EXPECT_EQ(list()->currentRow(), 1);
    ok();
    EXPECT_EQ(host.rowCount(), 2);
    EXPECT_EQ(host.rowsOf(0), (std::vector<std::pair<int, int>>{{101, 0}, {102, 1}}));
}

TEST_F(ToolbarConfig, AddedButtonGetsANewIdAndDeletedRowsGo) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.addRow({102, QStringLiteral("Tills"), 1, 1});
    host.addRow({103, QStringLiteral("Locations"), 1, 2});
    const QString program = host.folder.path() + "cash.exe";
    touch(program);
    open();
    list()->setCurrentRow(0);
    click("btnDelete");
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(lines(), (QStringList{"Tills", "Locations"}));
    click("btnAdd");
    choose("dlgAppExe", program);
    ok();
    // An invalid value here means that no row with this ID is left.
    EXPECT_FALSE(host.column(101, "ID").isValid());
    // The remaining rows close up to 0 and 1 and the new one follows at 2. Its ID is 200, not the
    // 104 that would follow the highest ID in the table.
    EXPECT_EQ(host.rowsOf(0), (std::vector<std::pair<int, int>>{{102, 0}, {103, 1}, {200, 2}}));
    EXPECT_EQ(host.column(200, "Path").toString(), "cash.exe");
    EXPECT_EQ(host.column(200, "Type").toInt(), 2);
    EXPECT_EQ(host.column(200, "Name").toString(), "Button");
    // The function name comes from the defaults of a new record; nothing was typed into that
    // field.
    EXPECT_EQ(host.column(200, "FunctionName").toString(), "DialogInvokeHandleClerk");
}

TEST_F(ToolbarConfig, UpDownAndDragExchangeTwoButtons) {
    // i != 1 leaves B1 as the one unticked button, so its tick can be followed through the moves.
    // It must travel with the caption and end as Displayed 0 for ID 102.
    for (int i = 0; i < 4; ++i) host.addRow({101 + i, QStringLiteral("B%1").arg(i), i != 1, i});
    open();
    list()->setCurrentRow(1);
    click("spbButtonUp");
    EXPECT_EQ(lines(), (QStringList{"B1", "B0", "B2", "B3"}));
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    // Positions belong to the lines, not to the buttons: after an exchange the record on line n
    // has position n again.
    EXPECT_EQ(dlg->recordAt(0)->Posi, 0);
    EXPECT_EQ(dlg->recordAt(1)->Posi, 1);

    list()->setCurrentRow(2);
    click("spbButtonDown");
    EXPECT_EQ(lines(), (QStringList{"B1", "B0", "B3", "B2"}));

    // Dragging line 0 onto line 3 exchanges just those two.
    QWidget* vp = list()->viewport();
    const QPoint from = list()->visualItemRect(list()->item(0)).center();
    const QPoint to = list()->visualItemRect(list()->item(3)).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // In a move event the button argument is NoButton, and the held left button is given in the
    // buttons argument. Without it the move would not look like a drag.
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    // From B1, B0, B3, B2 an exchange of the ends gives B2, B0, B3, B1. Taking B1 out and
    // inserting it at the end would give B0, B3, B2, B1.
    EXPECT_EQ(lines(), (QStringList{"B2", "B0", "B3", "B1"}));

    // A drop on the line where the drag began does nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QMouseEvent wiggle(QEvent::MouseMove, from + QPoint(6, 0), vp->mapToGlobal(from + QPoint(6, 0)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &wiggle);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(6, 0));
    EXPECT_EQ(lines(), (QStringList{"B2", "B0", "B3", "B1"}));

    ok();
    // The final lines B2, B0, B3, B1 have the IDs 103, 101, 104 and 102, saved with positions 0 to
    // 3.
    EXPECT_EQ(host.rowsOf(0), (std::vector<std::pair<int, int>>{{103, 0}, {101, 1}, {104, 2}, {102, 3}}));
    EXPECT_EQ(host.column(102, "Displayed").toInt(), 0);
}

TEST_F(ToolbarConfig, ResetRewritesTheDefaultsWithoutRebuilding) {
    host.addRow({101, QStringLiteral("Keypads"), 1, 0});
    host.addRow({205, QStringLiteral("Mine"), 1, 1, 1, 2});
    host.addRow({206, QStringLiteral("Corporate"), 1, 1, 2, 2});
    host.kmPresent = true;
    open();
    click("btnReset");
    // One entry, equal to kmPresent above: the defaults were asked for once and with that flag.
    EXPECT_EQ(host.defaultsAdded, std::vector<bool>{true});
    EXPECT_EQ(host.rowCount(), 1);
    // No load ran earlier in this test, so an empty bar shows that Reset did not rebuild it,
    // whereas OK does.
    EXPECT_TRUE(host.barCaptions().isEmpty());
    EXPECT_TRUE(dlg.isNull() || !dlg->isVisible());
}

TEST_F(ToolbarConfig, SaveErrorKeepsTheDialogOpen) {
    host.addRow({101, QStringLiteral("&Keypads"), 1, 0});
    open();
    list()->item(0)->setCheckState(Qt::Unchecked);
    // The hook returns the error text for statements that begin with "update", in lower case, and
    // an empty string to let the others through.
    host.db.setFaultHook([](const QString& sql) {
        return sql.startsWith(QLatin1String("update")) ? QStringLiteral("database is locked") : QString();
    });
    // ok() is not used here, since it expects the dialog to close.
    click("btnOK");
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(host.column(101, "Displayed").toInt(), 1);
    host.db.setFaultHook(nullptr);
    // The edit must have outlived the failed save, so a second OK on the same dialog can write it.
    // The name loses its ampersand in the same save.
    ok();
    EXPECT_EQ(host.column(101, "Name").toString(), "Keypads");
    EXPECT_EQ(host.column(101, "Displayed").toInt(), 0);
}

TEST(ToolbarConfigPaths, MakeProgramRelative) {
    testsupport::TempProgramFolder folder;
    EXPECT_EQ(TfrmToolbarConfig::MakeProgramRelative(folder.path() + "Tools/a.exe"), "Tools/a.exe");
    QString upperFolder = folder.path();
    // The changed case must still match the program folder. This relies on the temporary folder's
    // path containing "corvix-test"; without it replace would change nothing and the check would
    // repeat the one above.
    upperFolder.replace(QStringLiteral("corvix-test"), QStringLiteral("CORVIX-TEST"));
    EXPECT_EQ(TfrmToolbarConfig::MakeProgramRelative(upperFolder + "a.exe"), "a.exe");
    EXPECT_EQ(TfrmToolbarConfig::MakeProgramRelative(QStringLiteral("/opt/a.exe")), "/opt/a.exe");
}
