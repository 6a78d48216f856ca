// The language and till prompt page, the user-defined messages, the loyalty
// conditions, the keypad graphics' save, and Cancel after edits everywhere.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "components/recordgrid.h"
#include "setup/system/graphicnames.h"
#include <QCheckBox>
#include <QPushButton>
#include "tests/setup/system/systemsite.h"
#include "tillstore/devicerecords.h"
#include "tillstore/prompttexts.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;

namespace {

// Grid rows count from 1 while RowList counts from 0, so a key found at index 3 gives row 4. An
// absent key gives -1, which the prompt test uses to check that key 86 is not listed.
int rowOf(const TOvcCustomTable1* grid, uint32_t key) {
    for (size_t i = 0; i < grid->RowList.size(); ++i)
        if (grid->RowList[i]->Key == key) return int(i) + 1;
    return -1;
}

// The till text file is a run of 16-byte slots counted from 0, so entry 3 is bytes 48 to 63. The
// text ends at the first zero byte, or fills the whole slot when there is none. A slot past the
// end of the file reads as empty.
QByteArray entry(const QByteArray& file, int n) {
    const QByteArray e = file.mid(16 * n, 16);
    const int zero = e.indexOf('\0');
    return zero < 0 ? e : e.left(zero);
}

// Refuses a rename onto a name ending in .int and passes other renames to the real layer, so one
// step of a save can fail while the rest of the file work goes on. The two sync calls report
// success without doing anything.
struct FailingRename : platform::FileLayer {
    bool rename(const QString& from, const QString& to) override {
        if (to.endsWith(QLatin1String(".int"))) return false;
        return platform::FileLayer::rename(from, to);
    }
    bool sync(int) override { return true; }
    bool syncFolder(const QString&) override { return true; }
};

// Puts messages 4 and 5 straight into the table, both with type 2, printer till 1 and port 3. The
// page tests compare against these starting values. One argument fills the ID, the name and the
// text, since arg replaces every %1.
void seedMessages(SystemSite& site) {
    for (int id : {4, 5})
        site.exec(QStringLiteral("insert into ExceptionTypes (ID, Name, Path, Msg, Type, PagerPort, Pager, PrinterTill, "
                                 "PrinterPort) values (%1, 'Message %1', '', 'Text %1', 2, 0, '', 1, 3)")
                      .arg(id));
}

} // namespace

TEST(LanguagePage, PromptEditsReplaceTheTillTextFileAtOKAndFlagEveryTill) {
    SystemSite site;
    const QString tillText = setup::rpl::TillTextFileName();
    const QByteArray before = site.folder.read(tillText);
    {
        // The inner block destroys the dialog before the files are read, so the checks after it
        // see what is left once it has closed.
        Dialog d(site);
        d.show(39);
        auto* grid = d.find<TOvcCustomTable1>("ggPromptList");
        EXPECT_EQ(grid->RowList.size(), 91u) << "92 entries, key 86 left out";
        EXPECT_EQ(rowOf(grid, 86), -1);
        // Prompt edits go into this working copy, which exists while the dialog is open and is
        // gone after OK.
        EXPECT_TRUE(site.folder.exists(QStringLiteral("inter.tmp")));
        // Prompt keys run one above the file's slots: key 4 is slot 3, and key 39 further down is
        // slot 38.
        ASSERT_TRUE(grid->EditCell(rowOf(grid, 4), 1, QStringLiteral("Total!")));
        EXPECT_EQ(entry(site.folder.read(QStringLiteral("inter.tmp")), 3), QByteArray("Total!")) << "written at once";
        EXPECT_EQ(site.folder.read(tillText), before) << "the till text file waits for OK";
        // The default button acts on the active row, so the cell has to be moved first. The move
        // also leaves the edited row 4.
        grid->MoveActiveCell(rowOf(grid, 39), 1);
        grid->btnDefault->click();
        d.ok();
    }
    const QByteArray file = site.folder.read(tillText);
    EXPECT_EQ(entry(file, 3), QByteArray("Total!"));
    // GetDefaultPromptText takes the slot number 38, not the key 39. The comparison is in Latin-1
    // because the file holds one byte per character.
    EXPECT_EQ(entry(file, 38), tillstore::GetDefaultPromptText(38).toLatin1());
    EXPECT_FALSE(site.folder.exists(QStringLiteral("inter.tmp")));
    // One changed prompt concerns the whole site, so kind 0 must be flagged on each till, not just
    // on one.
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(0), 0) << t.tillId();
}

TEST(LanguagePage, AFailedReplaceKeepsTheTillTextFileAndTheWorkingCopy) {
    SystemSite site;
    const QByteArray before = site.folder.read(setup::rpl::TillTextFileName());
    Dialog d(site);
    d.show(39);
    auto* grid = d.find<TOvcCustomTable1>("ggPromptList");
    ASSERT_TRUE(grid->EditCell(rowOf(grid, 4), 1, QStringLiteral("Total!")));
    {
        // The failing layer covers the first OK only. It is gone when the block ends, so the
        // second OK runs against the real rename.
        FailingRename failing;
        platform::ScopedFileLayer scoped(&failing);
        d.ok();
    }
    // A failed save must leave the dialog unaccepted, because the user's edits are still waiting
    // in it.
    EXPECT_NE(d.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(site.folder.read(setup::rpl::TillTextFileName()), before);
    EXPECT_EQ(entry(site.folder.read(QStringLiteral("inter.tmp")), 3), QByteArray("Total!"));
    // Nothing is edited between the two OKs, so the new text can reach the till file only if the
    // edit outlived the failed save.
    d.ok();
    EXPECT_EQ(entry(site.folder.read(setup::rpl::TillTextFileName()), 3), QByteArray("Total!"));
}

TEST(LanguagePage, AStoredLanguageNoLongerListedSelectsTheFirstAndIsKept) {
    SystemSite site;
    // The name is stored before the dialog is built, so the combo box meets a language it has no
    // entry for.
    tillstore::SystemSettings().setLanguageName(QStringLiteral("Klingon"));
    {
        Dialog d(site);
        // Showing the first language is a display fallback. OK must not store it, or opening and
        // confirming the dialog would silently change the setting.
        EXPECT_EQ(d.find<QComboBox>("cboLanguage")->currentIndex(), 0);
        d.ok();
    }
    EXPECT_EQ(tillstore::SystemSettings().languageName(), QStringLiteral("Klingon"));
}

TEST(MessagesPage, DeletedRenumberedAndNewMessagesReachExceptionTypes) {
    SystemSite site;
    seedMessages(site);
    {
        Dialog d(site);
        d.show(41);
        auto* grid = d.find<TOvcCustomTable1>("ggUDMList");
        ASSERT_EQ(grid->RowList.size(), 2u);
        grid->MoveActiveCell(rowOf(grid, 4), 1);
        grid->btnDelete->click();
        // The row is looked up again because deleting message 4 moves the rows below it up by one.
        ASSERT_TRUE(grid->EditCell(rowOf(grid, 5), 0, QStringLiteral("9")));
        grid->btnAdd->click();
        d.ok();
    }
    // Message 4 is deleted, 5 has become 9, and the added message took the free number 1.
    EXPECT_EQ(site.column(QStringLiteral("select ID from ExceptionTypes order by ID")), (QVariantList{1, 9}));
    // The text must travel with the renumbered message: 9 still carries the text seeded for 5.
    EXPECT_EQ(site.column(QStringLiteral("select Msg from ExceptionTypes where ID = 9")).value(0).toString(),
              QStringLiteral("Text 5"));
    EXPECT_EQ(site.column(QStringLiteral("select Name from ExceptionTypes where ID = 1")).value(0).toString(),
              QStringLiteral("Message 1"));
}

TEST(MessagesPage, PanelEditsAreTakenWhenTheRowIsLeftAndTheDoorTillFollowsTheAction) {
    SystemSite site;
    seedMessages(site);
    {
        Dialog d(site);
        d.show(41);
        auto* grid = d.find<TOvcCustomTable1>("ggUDMList");
        grid->MoveActiveCell(rowOf(grid, 4), 1);
        EXPECT_EQ(d.find<QPlainTextEdit>("memUDMMsg")->toPlainText(), QStringLiteral("Text 4"));
        // The port is typed into the side panel, not into a grid cell. Moving to another row is
        // what takes it into message 4.
        d.find<QComboBox>("cbxUDMPrinterPort")->setEditText(QStringLiteral("2"));
        grid->MoveActiveCell(rowOf(grid, 5), 1);
        // This action turns the till choice into a choice of door till, and the list then holds
        // till 3 alone.
        d.find<QRadioButton>("rdgUDMAction6")->setChecked(true);
        auto* door = d.find<QComboBox>("cbxUDMDoorTill");
        ASSERT_EQ(door->count(), 1) << "till 3 is the door opener";
        door->setCurrentIndex(0);
        // Leaves row 5, so that its action and door till are taken before OK is pressed.
        grid->MoveActiveCell(rowOf(grid, 4), 1);
        d.ok();
    }
    // Seeded as 3, so the 2 can only come from the panel edit.
    EXPECT_EQ(site.column(QStringLiteral("select PrinterPort from ExceptionTypes where ID = 4")).value(0).toInt(), 2);
    EXPECT_EQ(site.column(QStringLiteral("select Type from ExceptionTypes where ID = 5")).value(0).toInt(), 6);
    // The door till is kept in the same column as the printer till. It was seeded as 1 and is now
    // the chosen till 3.
    EXPECT_EQ(site.column(QStringLiteral("select PrinterTill from ExceptionTypes where ID = 5")).value(0).toInt(), 3);
}

TEST(MessagesPage, WithoutThePagerOptionSevenActionsAreOffered) {
    SystemSite site;
    Dialog d(site);
    // Counts the buttons by name pattern, since the number of actions depends on the site's
    // options. The anchors keep out buttons whose names merely contain the pattern.
    EXPECT_EQ(d.dlg.findChildren<QRadioButton*>(QRegularExpression(QStringLiteral("^rdgUDMAction\\d+$"))).size(), 7);
}

TEST(LoyaltyPage, ANewConditionHasItsDefaultsAndTypedDatesFollowTheDateOrder) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(42);
        auto* grid = d.find<TOvcCustomTable1>("ggLCList");
        grid->btnAdd->click();
        // The second condition is there to give the test another row to move to. Leaving the first
        // row is what takes its panel edits.
        grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), 2u);
        grid->MoveActiveCell(rowOf(grid, 1), 1);
        EXPECT_FALSE(d.find<QComboBox>("cboEndDay")->isEnabled()) << "daily";
        EXPECT_EQ(d.find<QComboBox>("cboValid")->currentText(), QStringLiteral("Permanent"));
        // Stored as a whole number of hundredths, here 115. In doubles 1.15 * 100 falls just below
        // 115, so cutting it off instead of rounding would store 114.
        d.find<QDoubleSpinBox>("nedPPD")->setValue(1.15);
        auto* valid = d.find<QComboBox>("cboValid");
        // Clears the choice of "Permanent" before typing, so the box holds free text and not a
        // list item.
        valid->setCurrentIndex(-1);
        // 25 can only be a day, so reading the parts in the wrong order could not give the three
        // numbers checked below.
        valid->setEditText(QStringLiteral("25/12/2005"));
        grid->MoveActiveCell(rowOf(grid, 2), 1);
        d.ok();
    }
    uint8_t* p = site.store(StoreKind::LoyaltyCondition).FindRecord(1);
    ASSERT_NE(p, nullptr);
    const platform::ByteView v(p, tillstore::LoyaltyConditionStruct::Size);
    EXPECT_EQ(v.i16(530), 115);
    // Day, month and year are kept as three separate 16-bit numbers.
    EXPECT_EQ(v.u16(532), 25);
    EXPECT_EQ(v.u16(534), 12);
    EXPECT_EQ(v.u16(536), 2005);
    EXPECT_EQ(v.u16(514), 7);
    EXPECT_EQ(v.u16(528), 23) << "ends 23:59";
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(7), 0) << "conditions flag no till";
}

TEST(LoyaltyPage, LocationsAbove255AreNotOfferedAndTheRedemptionDivisorFlagsTheTills) {
    SystemSite site;
    tillstore::Record<tillstore::AreaStruct> far;
    far.Clear();
    // 300 does not fit in one byte, whose largest value is 255, so this location must stay out of
    // the list.
    far.setNumber(300);
    far.setName(QStringLiteral("Annex"));
    // Stored before the dialog opens, so the list is filled with this location already present.
    site.store(StoreKind::Area).PutRecord(300, far.data(), 0, tillstore::AreaStruct::Size);
    {
        Dialog d(site);
        d.show(42);
        auto* areas = d.find<QListWidget>("clbArea");
        EXPECT_EQ(areas->count(), 3) << " <All>, Bar and Lounge";
        auto* divisor = d.find<QSpinBox>("nedRedemption");
        // A spin box moves a value below its minimum up to that minimum, so 0 becomes 1 and cannot
        // be stored as a divisor.
        divisor->setValue(0);
        EXPECT_EQ(divisor->value(), 1) << "0 is refused";
        divisor->setValue(500);
        d.ok();
    }
    EXPECT_EQ(tillstore::SystemSettings().pointsRedemptionDivisor(), 500);
    // Unlike an added condition, which leaves kind 7 at 0 in the test above, a changed divisor
    // concerns every till.
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_NE(t.update(7), 0);
}

TEST(GraphicsSave, AChangedButtonSizeGraphicIsCachedInItsFiveSizesAndForgottenByTheTills) {
    SystemSite site;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(20, 180, 40));
    // The file holds BMP data under a .gif name, so the name alone does not tell its format.
    ASSERT_TRUE(img.save(site.folder.file(QStringLiteral("logo.gif")), "BMP"));
    // Till 1 lists graphics 3 and 5.
    {
        uint8_t* till = site.store(StoreKind::Till).FindRecord(1);
        // The view writes through to the store's own record. Graphic 6 in the third place is the
        // one that should survive the save.
        const tillstore::TillStruct t = tillView(till);
        t.setGraphicNumber(0, 3);
        t.setGraphicNumber(1, 5);
        t.setGraphicNumber(2, 6);
    }
    {
        Dialog d(site);
        // The graphics are changed in the dialog's working copy, as a page would do, and reach the
        // site's store on OK.
        tillstore::ListStruct& graphics = d.dlg.state().copy(StoreKind::Graphic);
        tillstore::Record<tillstore::GraphicStruct> g;
        g.setNumber(3);
        g.setChanged(3);
        g.setName(QStringLiteral("Logo"));
        g.setText(site.folder.file(QStringLiteral("logo.gif")));
        g.setMultiSize(1);
        graphics.PutRecord(3, g.data(), 0, tillstore::GraphicStruct::Size);
        // Graphic 5 was deleted: its slot holds number 0, marked changed.
        tillstore::Record<tillstore::GraphicStruct> gone;
        gone.setChanged(1);
        graphics.PutRecord(5, gone.data(), 0, tillstore::GraphicStruct::Size);
        // No page was used, so nothing has marked the graphics as changed. OK is told by hand that
        // they need saving.
        d.dlg.state().flags.graphics = true;
        d.ok();
    }
    // The sizes combine: H is tall, W is wide, and HW has W's width of 199 with H's height of 139.
    // The 40 by 30 picture is stretched to each exact size, without keeping its proportions.
    for (auto [prefix, w, h] : {std::tuple{"N", 97, 67}, {"M", 97, 43}, {"H", 97, 139}, {"W", 199, 67}, {"HW", 199, 139}}) {
        const QImage copy(site.folder.file(QStringLiteral("Cache/") + prefix + QStringLiteral("logo.gif")), "GIF");
        ASSERT_FALSE(copy.isNull()) << prefix;
        EXPECT_EQ(copy.size(), QSize(w, h)) << prefix;
    }
    const tillstore::TillStruct t = site.tills()[0];
    // The list closes up after forgetting: 3, 5, 6 becomes 6, 0, 0, so the survivor moves from the
    // third place to the first.
    EXPECT_EQ(t.graphicNumber(0), 6) << "3 (new picture) and 5 (deleted) forgotten";
    EXPECT_EQ(t.graphicNumber(1), 0);
    EXPECT_NE(site.tills()[1].update(6), 0) << "till 2 is a touch till";
    // Till 1 had its own list changed and still gets no graphics flag, while the touch till does.
    EXPECT_EQ(site.tills()[0].update(6), 0);
    EXPECT_NE(site.store(StoreKind::Graphic).FindRecord(3), nullptr);
}

TEST(SystemDialog, CancelAfterEditsOnEveryPageLeavesEveryFileAndTableAsItWas) {
    SystemSite site;
    seedMessages(site);
    // Taken after seeding, so the snapshot is the state Cancel has to restore.
    const Files before = site.Snapshot();
    // Gathers the four tables into one list. Each query is ordered by ID, so two readings of
    // unchanged tables compare equal.
    const auto tables = [&] {
        QVariantList rows;
        for (const char* sql : {"select ID, Name, Msg, PrinterPort from ExceptionTypes order by ID",
                                "select ID, Description from tblPLV order by ID", "select ID from tblMedia order by ID",
                                "select ID from tblMemberType order by ID"})
            rows << site.column(QString::fromLatin1(sql));
        return rows;
    };
    const QVariantList tablesBefore = tables();
    {
        Dialog d(site);
        d.click(65);
        d.click(30);
        d.show(34);
        d.find<TOvcCustomTable1>("ggTaxList")->EditCell(1, 2, QStringLiteral("Changed"));
        d.show(33);
        d.find<TOvcCustomTable1>("ggPLVList")->EditCell(1, 1, QStringLiteral("Changed"));
        d.show(37);
        d.find<TOvcCustomTable1>("ggMediaList")->btnAdd->click();
        d.show(38);
        d.find<TOvcCustomTable1>("ggMTList")->btnAdd->click();
        d.show(61);
        d.find<TOvcCustomTable1>("ggPPList")->btnAdd->click();
        d.show(39);
        auto* prompts = d.find<TOvcCustomTable1>("ggPromptList");
        prompts->EditCell(rowOf(prompts, 2), 1, QStringLiteral("Changed"));
        // Ends the cell edit, so that Cancel meets a prompt change that has been taken and not one
        // still being typed.
        prompts->CommitChanges();
        d.show(41);
        d.find<TOvcCustomTable1>("ggUDMList")->btnAdd->click();
        d.show(42);
        d.find<TOvcCustomTable1>("ggLCList")->btnAdd->click();
        d.find<QSpinBox>("nedRedemption")->setValue(77);
        // These pages are shown without an edit, because showing a page must not write anything
        // either.
        d.show(35);
        d.show(36);
        d.show(8);
        d.cancel();
    }
    EXPECT_TRUE(SystemSite::Changed(before, site.Snapshot()).isEmpty())
        << SystemSite::Changed(before, site.Snapshot()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(tables(), tablesBefore);
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 0);
    // Goes through all 24 update kinds, so a page that flags the tills before OK is found
    // whichever kind it uses.
    for (const tillstore::TillStruct& t : site.tills())
        for (int k = 0; k < 24; ++k) EXPECT_EQ(t.update(k), 0) << "till " << t.tillId() << " kind " << k;
}

TEST(GraphicsSave, APictureWhoseFileNameAnotherGraphicUsesIsFound) {
    SystemSite site;
    tillstore::ListStruct& graphics = site.store(StoreKind::Graphic);
    tillstore::Record<tillstore::GraphicStruct> g;
    g.setNumber(2);
    g.setText(QStringLiteral("C:\\Pictures\\Logo.GIF"));
    graphics.PutRecord(2, g.data(), 0, tillstore::GraphicStruct::Size);
    // Only the last part of the path counts, and case does not: a path with backslashes and one
    // with slashes both end in logo.gif. The number passed in is the graphic being edited, which
    // is left out of the search, and 0 means no other graphic uses the name.
    EXPECT_EQ(setup::system::GraphicWithSameFileName(graphics, 3, QStringLiteral("/other/folder/logo.gif")), 2);
    EXPECT_EQ(setup::system::GraphicWithSameFileName(graphics, 2, QStringLiteral("/other/folder/logo.gif")), 0)
        << "its own picture";
    EXPECT_EQ(setup::system::GraphicWithSameFileName(graphics, 3, QStringLiteral("/other/folder/menu.gif")), 0);
}

TEST(SystemDialog, AnImportFromTheDialogKeepsTheTillsItRenamedWhenTheDialogIsConfirmed) {
    SystemSite site;
    site.folder.write(QStringLiteral("tills.rpl"), QByteArray("eZ,2,\"Front bar\",\"Lounge\",\"\",0,0\n"));
    {
        Dialog d(site);
        // Changes a setting first, so the dialog has a till flag of its own to save besides what
        // the import writes.
        d.click(65);
        d.show(6);
        d.find<QComboBox>("txtImFileName")->setEditText(site.folder.file(QStringLiteral("tills.rpl")));
        d.find<QCheckBox>("chkImTill")->setChecked(true);
        d.find<QPushButton>("chkImAction")->click();
        // The import has changed the tills while the dialog is open. OK must not put older till
        // data from the dialog back over them.
        d.ok();
    }
    // The record is looked up after OK, so the checks read the store as the save left it.
    uint8_t* p = site.store(StoreKind::Till).FindRecord(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tillView(p).name(), QStringLiteral("Front bar"));
    EXPECT_EQ(tillView(p).areaNumber(), 2);
    EXPECT_NE(tillView(p).update(7), 0) << "the dialog's own flag stays";
}

TEST(SystemDialog, AReadOnlyClerkBrowsesButCannotSave) {
    SystemSite site;
    // Gives level 2 for area 9 and 0 for any other area, which makes this clerk a reader of the
    // dialog.
    components::SetLogonAccessLookup([](int area) { return std::optional<uint8_t>(area == 9 ? 2 : 0); });
    {
        Dialog d(site);
        EXPECT_FALSE(d.dlg.cmbOK->isEnabled());
        d.click(65);
        // Save is called directly because the disabled button would hide it. It has to refuse by
        // itself.
        EXPECT_FALSE(d.dlg.Save());
        EXPECT_EQ(d.node(58), nullptr) << "no handheld till: no seat assignment";
    }
    // The lookup outlives this test, so it is cleared for the tests that follow. The checks above
    // do not stop the test when they fail, so this line is still reached.
    components::SetLogonAccessLookup({});
    EXPECT_EQ(tillstore::SystemSettings().timeFormat24(), 0);
}
