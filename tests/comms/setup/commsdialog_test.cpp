// The communications dialog in this process over real record stores and
// settings: the ports grid's rows, defaults and saved settings, the modem
// and FTP copies, and the ECM working list.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "comms/setup/commsrules.h"
#include "components/treelistwrapper.h"
#include "comms/setup/fCommunications.h"
#include "comms/ftpclient.h"
#include "comms/ftpexchange.h"
#include "comms/ftpexchange_p.h"
#include "comms/ftpsites.h"
#include "services/registry.h"
#include "tests/comms/setup/commssite.h"
#include "tests/support/ftpserver.h"
#include "tests/support/waitfor.h"

using namespace comms::setup;
using namespace commstest;
using tillstore::CommPortStruct;

namespace {

// Column positions in the ports grid, counted from 0 in the order the grid shows them. They are
// passed as plain numbers to editCell and cellText, so a column inserted in the grid has to be
// inserted here at the same place.
enum PortColumn { pcDescription, pcType, pcStatusPoll, pcAck, pcMessagePoll, pcTimeoutFactor, pcTapi, pcLength,
                  pcRetries, pcAutoAnswer };
// Choice positions of the "Type" column: " <None>", "Local", "Remote", "RF".
constexpr int TypeLocal = 1, TypeRemote = 2, TypeRF = 3;

// The values of a port slot that follow from its type. The defaulted comparison lets one EXPECT_EQ
// cover all six.
struct Timings {
    int32_t statusPoll, ack, messagePoll, factor, length, retries;
    bool operator==(const Timings&) const = default;
};
// The order has to match the fields of Timings. All six are integers, so two swapped values would
// still compile and only show up as a failed comparison.
Timings timingsOf(const CommPortStruct& p) {
    return {p.statusPollRate(), p.ackTimeout(), p.messagePollRate(), p.timeoutFactor(), p.maxMessageLength(),
            p.messageRetries()};
}
// Expected for the types Remote and RF alike.
constexpr Timings Remote{5000, 200, 300, 10, 100, 3};
// Expected for the type Local.
constexpr Timings Direct{1000, 150, 100, 1, 256, 2};

// One opening of the dialog. Tests put it in a block of its own where its destruction matters,
// such as when a layout is saved or when a second opening has to start from the stored data.
struct Dialog {
    // Questions are recorded and answered here in place of a message box that would block the
    // test. The answer is read when the question comes, so a test can change it between two
    // clicks. The lambda holds this object's address, so a Dialog must stay where it was built.
    Dialog() : dlg(nullptr) { dlg.Confirm = [this](const QString& q) { questions << q; return answer; }; }
    // Reads the dialog's working copy, not the live settings. The two differ from the first edit
    // until OK.
    CommPortStruct slot(int port) { return dlg.SettingsCopy().portSlot(port); }
    // Goes through the button, so the checks made at OK run too. The dialog may refuse and stay
    // open; tests that expect this look at result().
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    void show(QWidget* page) { dlg.pgeComms->setCurrentWidget(page); }
    TfrmCommunications dlg;
    QStringList questions;
    bool answer = true;
};

} // namespace

TEST(PortsPage, ShowsThePresentPortsAndTheConfiguredSlotsWithTheirModems) {
    CommsSite site;
    site.serialPorts({"COM1", "COM2", "COM14"});
    site.modems({"Modem A", "Modem B"});
    // Slot 6 has a type but no serial port behind it, and slot 12 below gets a modem name but no
    // type. The two show which of these is enough for a row.
    tillstore::SystemSettings().portSlot(6).setPortType(2);
    platform::SettingsStore::user().writeString(CommSettingsKey(), "6", "Modem B");
    platform::SettingsStore::user().writeString(CommSettingsKey(), "12", "Modem A");
    Dialog d;
    EXPECT_EQ(d.dlg.pgeComms->currentWidget(), d.dlg.tabPorts);
    // Ports 1 and 2 are there because they are present, 6 because its slot has a type. COM14 is
    // present but gets no row, and neither does 12, which has only a modem.
    EXPECT_EQ(rowKeys(d.dlg.ggPorts), (std::vector<uint32_t>{1, 2, 6}));
    EXPECT_EQ(cellText(d.dlg.ggPorts, rowOfKey(d.dlg.ggPorts, 6), pcTapi), "Modem B");
    EXPECT_EQ(cellText(d.dlg.ggPorts, rowOfKey(d.dlg.ggPorts, 6), pcType), "Remote");
    // Port 12's modem is read back into its slot even without a row.
    EXPECT_EQ(d.slot(12).tapiDevice(), 1);
}

TEST(PortsPage, DefaultAndAChangeOfTypeGiveTheTimingsOfTheNewType) {
    CommsSite site;
    site.serialPorts({"COM1", "COM2", "COM3"});
    Dialog d;
    components::TOvcCustomTable1* g = d.dlg.ggPorts;
    struct Case {
        uint32_t port;
        int typeChoice;
        Timings expected;
    };
    // Each type gets a port of its own, so every case starts from a slot that no earlier case has
    // changed.
    for (Case c : {Case{1, TypeRemote, Remote}, Case{2, TypeRF, Remote}, Case{3, TypeLocal, Direct}}) {
        const int row = rowOfKey(g, c.port);
        g->MoveActiveCell(row, pcType);
        ASSERT_TRUE(editCell(g, row, pcType, c.typeChoice)) << c.port;
        // The change of type fills in the timings by itself; "Default" has not been pressed yet.
        // For port 1 the poll rate is now 5000, for port 3 it is 1000.
        EXPECT_EQ(timingsOf(d.slot(int(c.port))), c.expected) << "type change, port " << c.port;
        // Edited timings, then "Default": the type's timings again.
        g->MoveActiveCell(row, pcStatusPoll);
        // 1234 is the poll rate of neither set, so the comparison after "Default" can only succeed
        // if the button really put the value back.
        ASSERT_TRUE(editCell(g, row, pcStatusPoll, 1234));
        QTest::mouseClick(d.dlg.btnDefault, Qt::LeftButton);
        EXPECT_EQ(timingsOf(d.slot(int(c.port))), c.expected) << "default, port " << c.port;
        // The slot alone is not enough: the grid has to show the restored value too.
        EXPECT_EQ(cellText(g, row, pcStatusPoll), QString::number(c.expected.statusPoll));
    }
}

// Till Setup's ports grid has the same name: the layout it saved is not
// this grid's, and this grid's own layout comes back as it left it.
TEST(PortsPage, ThePortsGridKeepsItsOwnLayoutApartFromTillSetups) {
    CommsSite site;
    site.serialPorts({"COM1"});
    auto& user = platform::SettingsStore::user();
    const QString grids = QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\");
    // A width of 9 is planted for 13 columns under the key Till Setup's grid uses. If this grid
    // read that key, its column 1 would come up 9 wide.
    for (int c = 0; c < 13; ++c) user.writeInteger(grids + QStringLiteral("ggPortsColumnWidth"), QString::number(c), 9);
    int defined = 0;
    {
        // The block ends the dialog's life before the checks below, since the layout has to be
        // stored by the time it is gone.
        Dialog d;
        components::TOvcCustomTable1* g = d.dlg.ggPorts;
        defined = g->ColWidth(1);
        EXPECT_NE(defined, 9) << "Till Setup's widths were taken";
        // The new width is taken relative to the defined one, so it differs from the default
        // whatever that is, and the second opening cannot match by chance.
        g->SetColWidth(1, defined + 17);
    }
    // Saving must leave the other grid's key alone as well: 9 is still there after this grid
    // stored its own width.
    EXPECT_EQ(user.readInteger(grids + QStringLiteral("ggPortsColumnWidth"), QStringLiteral("1")), 9);
    Dialog again;
    EXPECT_EQ(again.dlg.ggPorts->ColWidth(1), defined + 17);
}

TEST(PortsPage, MessageLengthAndRetriesTakeOnlyTheirRanges) {
    CommsSite site;
    site.serialPorts({"COM1"});
    Dialog d;
    components::TOvcCustomTable1* g = d.dlg.ggPorts;
    // Both ends of each range with the value just outside: lengths 1 to 256 and retries 1 to 5 are
    // taken, while 0, 257 and 6 are refused.
    const struct {
        int column, value;
        bool taken;
    } cases[] = {{pcLength, 0, false}, {pcLength, 1, true}, {pcLength, 256, true}, {pcLength, 257, false},
                 {pcRetries, 0, false}, {pcRetries, 1, true}, {pcRetries, 5, true}, {pcRetries, 6, false}};
    for (const auto& c : cases) {
        g->MoveActiveCell(1, c.column);
        // editCell answers whether the grid accepted the value, so a refused entry is an expected
        // result here and not a failure of the helper.
        EXPECT_EQ(editCell(g, 1, c.column, c.value), c.taken) << c.column << " " << c.value;
    }
}

TEST(PortsPage, OkWritesTheSlotsTheModemNamesAndTheSettingsFileAndCancelWritesNothing) {
    CommsSite site;
    site.serialPorts({"COM1", "COM2"});
    site.modems({"Modem A", "Modem B"});
    {
        Dialog d;
        components::TOvcCustomTable1* g = d.dlg.ggPorts;
        g->MoveActiveCell(2, pcType);
        ASSERT_TRUE(editCell(g, 2, pcType, TypeLocal));
        // The edit above reached only the dialog's copy. After Cancel both the settings in memory
        // and the settings file must still have type 0 for port 2.
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(tillstore::SystemSettings().portSlot(2).portType(), 0);
    EXPECT_EQ(site.settingsFile().portSlot(2).portType(), 0);
    {
        Dialog d;
        components::TOvcCustomTable1* g = d.dlg.ggPorts;
        g->MoveActiveCell(1, pcType);
        ASSERT_TRUE(editCell(g, 1, pcType, TypeRemote));
        g->MoveActiveCell(1, pcTapi);
        // The modem is chosen by its place in the list, where the first modem has number 1; 2 is
        // therefore "Modem B", the name expected in the user's settings below.
        ASSERT_TRUE(editCell(g, 1, pcTapi, 2));
        g->MoveActiveCell(1, pcDescription);
        ASSERT_TRUE(editCell(g, 1, pcDescription, "Bar modem"));
        g->MoveActiveCell(2, pcType);
        ASSERT_TRUE(editCell(g, 2, pcType, TypeLocal));
        g->MoveActiveCell(2, pcAutoAnswer);
        ASSERT_TRUE(editCell(g, 2, pcAutoAnswer, 1));
        d.ok();
    }
    // OK has to bring the settings in memory and the file to the same state, so the same checks
    // run over a copy of each.
    for (tillstore::SystemSettingsStruct s : {tillstore::SystemSettings(), site.settingsFile()}) {
        EXPECT_EQ(s.portSlot(1).portType(), 2);
        EXPECT_EQ(s.portSlot(1).name(), "Bar modem");
        // No timing was typed in for either port. These values come from the type edits alone and
        // have to survive the save.
        EXPECT_EQ(timingsOf(s.portSlot(1)), Remote);
        EXPECT_EQ(s.portSlot(2).portType(), 1);
        EXPECT_EQ(s.portSlot(2).autoAnswer(), 1);
        EXPECT_EQ(timingsOf(s.portSlot(2)), Direct);
    }
    EXPECT_EQ(platform::SettingsStore::user().readString(CommSettingsKey(), "1").value_or(""), "Modem B");
    // Port 2 is local and has no modem, so no value at all is stored for it, not even an empty
    // one.
    EXPECT_FALSE(platform::SettingsStore::user().readString(CommSettingsKey(), "2"));
}

TEST(EcmSwitches, OkStoresOnlyTheChangedOnesAndRewritesTheSettingsFile) {
    CommsSite site;
    const QString sys = services::regsection::SystemSettings;
    Dialog d;
    d.show(d.dlg.tabECMs);
    d.dlg.numMaxECMs->setValue(25);
    // Toggled and not set to a fixed state, so that it counts as a change whatever the switch was
    // on opening.
    d.dlg.chkAllowNewECMs->setChecked(!d.dlg.chkAllowNewECMs->isChecked());
    const bool allow = d.dlg.chkAllowNewECMs->isChecked();
    // With the file gone, finding it again after OK proves that it was written and not merely left
    // over.
    QFile::remove(tillstore::SystemSettingsPath());
    d.ok();
    EXPECT_EQ(services::ReadRegInteger("SystemECMCount", sys, services::HKEY_LOCAL_MACHINE, -1), 25);
    EXPECT_EQ(services::ReadRegInteger("SystemAllowNewECMs", sys, services::HKEY_LOCAL_MACHINE, -1), allow ? 1 : 0);
    // -1 is the fallback given to the read, so getting it back means the value does not exist: the
    // untouched switch was not stored.
    EXPECT_EQ(services::ReadRegInteger("SystemSupportECMs", sys, services::HKEY_LOCAL_MACHINE, -1), -1);
    EXPECT_TRUE(QFile::exists(tillstore::SystemSettingsPath()));
}

namespace {
// Adds an allowed ECM without a time offset and returns the address of the record inside the
// store, not of the local one. Tests wrap that address in an ECMStruct and change the stored
// record through it, which has to happen before the dialog is opened and loads its list.
uint8_t* addEcm(CommsSite& site, uint32_t id, const QString& name) {
    tillstore::Record<tillstore::ECMStruct> r;
    r.SetDefaults();
    r.setEcmId(id);
    r.setName(name);
    r.setAllowed(1);
    r.setTimeOffset(0);
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::ECM);
    store.AddRecord(r.data(), r.data(), true);
    return store.FindRecord(id);
}
} // namespace

TEST(EcmPage, ATypedTimeOffsetIsStoredInMinutesAndShownAsHoursAndMinutes) {
    CommsSite site;
    addEcm(site, 7, "BAR1");
    Dialog d;
    d.show(d.dlg.tabECMs);
    ASSERT_EQ(d.dlg.ggECM->topLevelItemCount(), 1);
    QTreeWidgetItem* row = d.dlg.ggECM->topLevelItem(0);
    // Setting the item's text stands for typing in the cell. The dialog reads 2:30 as 2 * 60 + 30
    // = 150 minutes, keeps that in its entry and rewrites the cell with two-digit hours.
    row->setText(TfrmCommunications::ecTimeOffset, "2:30");
    EXPECT_EQ(d.dlg.EcmList()[0].TimeOffset, 150);
    EXPECT_EQ(row->text(TfrmCommunications::ecTimeOffset), "02:30");
    // Bit 1 of State marks an entry as changed.
    EXPECT_EQ(d.dlg.EcmList()[0].State, 1);
    row->setCheckState(TfrmCommunications::ecAllow, Qt::Unchecked);
    d.ok();
    // The record is looked up again after OK, so the check reads what the store holds now and not
    // an address from before the save.
    const tillstore::ECMStruct saved(platform::ByteView(
        site.stores().store(tillstore::StoreKind::ECM).FindRecord(7), tillstore::ECMStruct::Size));
    EXPECT_EQ(saved.timeOffset(), 150);
    EXPECT_EQ(saved.allowed(), 0);
    EXPECT_EQ(saved.bytes().u8(4) & 1, 1);
}

TEST(EcmPage, ADeletionGoesOnlyWithOk) {
    CommsSite site;
    addEcm(site, 7, "BAR1");
    addEcm(site, 8, "BAR2");
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::ECM);
    {
        Dialog d;
        d.show(d.dlg.tabECMs);
        d.dlg.ggECM->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(d.dlg.btnDelete, Qt::LeftButton);
        // The row leaves the list at once, although the store still has the record, as the check
        // after Cancel shows.
        EXPECT_EQ(d.dlg.ggECM->topLevelItemCount(), 1);
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_NE(store.FindRecord(7), nullptr);
    {
        Dialog d;
        d.show(d.dlg.tabECMs);
        d.dlg.ggECM->topLevelItem(0)->setSelected(true);
        // A refused question has to leave both rows. It must leave the selection too, because the
        // second press below deletes the same row without selecting it again.
        d.answer = false;
        QTest::mouseClick(d.dlg.btnDelete, Qt::LeftButton);
        EXPECT_EQ(d.dlg.ggECM->topLevelItemCount(), 2);
        d.answer = true;
        QTest::mouseClick(d.dlg.btnDelete, Qt::LeftButton);
        EXPECT_EQ(d.questions.last(), "Are you sure you wish to delete the selected ECM's ?");
        // Row 0 is now ECM 8: the remaining rows move up, so a row number is no lasting key to an
        // ECM.
        EXPECT_EQ(d.dlg.ggECM->topLevelItem(0)->text(TfrmCommunications::ecID), "8");
        d.ok();
    }
    EXPECT_EQ(store.FindRecord(7), nullptr);
    EXPECT_NE(store.FindRecord(8), nullptr);
}

TEST(EcmPage, TwoSelectedEcmsWithDifferentCodeFilesLeaveTheCodeVersionEmpty) {
    CommsSite site;
    site.folder.write("a.bin", "A");
    site.folder.write("b.bin", "B");
    // The code file is written straight into the stored record, ahead of the dialog, which takes
    // its entries from the store when it opens.
    tillstore::ECMStruct(platform::ByteView(addEcm(site, 7, "BAR1"), tillstore::ECMStruct::Size))
        .setRamFile(site.folder.file("a.bin") + " {ROM}");
    tillstore::ECMStruct(platform::ByteView(addEcm(site, 8, "BAR2"), tillstore::ECMStruct::Size))
        .setRamFile(site.folder.file("b.bin") + " {ROM}");
    Dialog d;
    d.show(d.dlg.tabECMs);
    d.dlg.ggECM->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(d.dlg.txtVCodeVers->currentText(), site.folder.file("a.bin") + " {ROM}");
    // This adds to the selection and does not replace it. The field shows a code file only as long
    // as all selected ECMs share it.
    d.dlg.ggECM->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(d.dlg.txtVCodeVers->currentText(), "");
    // A code file typed while both are selected goes to both.
    d.dlg.txtVCodeVers->setEditText(site.folder.file("b.bin") + " {ROM}");
    EXPECT_EQ(d.dlg.EcmList()[0].RAMFile, site.folder.file("b.bin") + " {ROM}");
    // ECM 8 had b.bin from the start, yet its entry is marked as changed: typing in the field
    // marks each selected entry without comparing old and new.
    EXPECT_EQ(d.dlg.EcmList()[1].State & 1, 1);
}

TEST(ModemPage, RedialAllAndAnAddedEntryReachTheStoreOnlyWithOk) {
    CommsSite site;
    tillstore::ListStruct& live = site.stores().store(tillstore::StoreKind::Dialup);
    tillstore::Record<tillstore::DialupStruct> e;
    e.SetDefaults();
    e.setNumber(1);
    e.setName("Bar");
    live.AddRecord(e.data(), e.data(), true);
    {
        Dialog d;
        d.show(d.dlg.tabModem);
        EXPECT_EQ(rowKeys(d.dlg.ggModemList), (std::vector<uint32_t>{1}));
        EXPECT_EQ(d.dlg.btnModem->text(), "&Dial");
        // Raises the error count of the dialog's copy of the entry. Cancel drops that copy, so the
        // stored count below is still 0.
        QTest::mouseClick(d.dlg.btnRedialAll, Qt::LeftButton);
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    // The store is fetched again and not read through the reference taken earlier, so the check
    // sees whichever list is in place after the dialog.
    EXPECT_EQ(tillstore::DialupStruct(platform::ByteView(site.stores().store(tillstore::StoreKind::Dialup).FindRecord(1),
                                                         tillstore::DialupStruct::Size))
                  .errorCount(),
              0);
    {
        Dialog d;
        d.show(d.dlg.tabModem);
        QTest::mouseClick(d.dlg.btnRedialAll, Qt::LeftButton);
        // The new entry gets the next free number, 2, which is how it is found in the store after
        // OK.
        d.dlg.ggModemList->Add();
        EXPECT_EQ(rowKeys(d.dlg.ggModemList).size(), 2u);
        d.ok();
    }
    tillstore::ListStruct& now = site.stores().store(tillstore::StoreKind::Dialup);
    // The count is 1 and not 2: the press in the cancelled dialog left nothing behind.
    EXPECT_EQ(tillstore::DialupStruct(platform::ByteView(now.FindRecord(1), tillstore::DialupStruct::Size)).errorCount(), 1);
    EXPECT_NE(now.FindRecord(2), nullptr);
    EXPECT_TRUE(QFile::exists(now.FilePath()));
}

TEST(FtpPage, IsShownOnlyWithTheFtpExchangeOnForTheInstallation) {
    CommsSite site;
    // The edition level comes from a replaceable static function. Level 3 with the exchange off
    // hides the page, level 3 with it on shows it, and level 1 hides it even with the exchange on.
    TfrmCommunications::EditionLevel() = [] { return 3; };
    {
        Dialog d;
        EXPECT_FALSE(d.dlg.pgeComms->isTabVisible(d.dlg.pgeComms->indexOf(d.dlg.tabFTP)));
    }
    tillstore::SystemSettings().setFtpExchange(1);
    {
        // A new dialog for each combination, as the page's visibility is settled when the dialog
        // is built.
        Dialog d;
        EXPECT_TRUE(d.dlg.pgeComms->isTabVisible(d.dlg.pgeComms->indexOf(d.dlg.tabFTP)));
    }
    TfrmCommunications::EditionLevel() = [] { return 1; };
    {
        Dialog d;
        EXPECT_FALSE(d.dlg.pgeComms->isTabVisible(d.dlg.pgeComms->indexOf(d.dlg.tabFTP)));
    }
    // The function is static and outlives this test, so it is taken out again; otherwise later
    // dialogs would still be given level 1.
    TfrmCommunications::EditionLevel() = nullptr;
}

TEST(FtpPage, APermanentSiteHasNoEndDayAndItsPasswordIsStoredScrambled) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    // Column positions of the sites grid, counted from 0. The tests below use the same positions
    // as bare numbers: 1 for the day, 3 for the end day, 5 for the address.
    enum { fcName, fcDay, fcTime, fcEndDay, fcEndTime, fcAddress, fcUser, fcPassword };
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        d.dlg.ggFTP->Add();
        ASSERT_EQ(d.dlg.ggFTP->RowList.size(), 1u);
        components::TOvcCustomTable1* g = d.dlg.ggFTP;
        g->MoveActiveCell(1, fcDay);
        // Choice positions and stored days are not the same for this entry: position 8 is stored
        // as start day 9, whereas "Monday" at position 1 is stored as 1. An end day of 10 means
        // none.
        ASSERT_TRUE(editCell(g, 1, fcDay, 8));   // "Permanent"
        // A view on the row's own data, so site1 also sees the later edits without being read
        // again.
        tillstore::FTPStruct site1(platform::ByteView(g->RowList[0]->Item, tillstore::FTPStruct::Size));
        EXPECT_EQ(site1.startDay(), 9);
        EXPECT_EQ(site1.endDay(), 10);
        // The access is kept on the column and describes the active cell, so the cell has to be
        // made active before it can be asked for.
        auto locked = [g](int col) {
            g->MoveActiveCell(1, col);
            return g->ColumnList[size_t(col)]->CellAccess == components::otxReadOnly;
        };
        EXPECT_TRUE(locked(fcEndDay));
        EXPECT_TRUE(locked(fcTime));
        EXPECT_TRUE(locked(fcEndTime));
        g->MoveActiveCell(1, fcDay);
        ASSERT_TRUE(editCell(g, 1, fcDay, 1));   // "Monday"
        // The end day does not stay at "none" when the site stops being permanent: it takes the
        // new start day, and the cell can be edited again.
        EXPECT_EQ(site1.endDay(), 1);
        EXPECT_FALSE(locked(fcEndDay));
        g->MoveActiveCell(1, fcPassword);
        ASSERT_TRUE(editCell(g, 1, fcPassword, "topsecret"));
        d.ok();
    }
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::FTPSite);
    const tillstore::FTPStruct saved(platform::ByteView(store.FindRecord(1), tillstore::FTPStruct::Size));
    // The grid's copy had end day 1 a moment ago and the start day is still 1, so what OK stores
    // can differ from what the row held.
    EXPECT_EQ(saved.endDay(), 10) << "saved without an end day";
    EXPECT_EQ(saved.startDay(), 1);
    EXPECT_EQ(saved.password(), "") << "the site store holds no password";
    // The password has moved to a separate store, looked up by site number. The new site was
    // numbered 1.
    EXPECT_EQ(comms::FtpSiteSecretOf(1).password, "topsecret");
    // Neither the site list nor the file of secrets may contain the password as readable text, and
    // both must be closed to group and others.
    for (const QString& path : {store.FilePath(), comms::FtpSecretsPath()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_FALSE(file.readAll().contains("topsecret")) << path.toStdString();
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    }
    // The next opening never shows the password back; OK with the cell
    // left empty keeps it.
    {
        Dialog again;
        again.show(again.dlg.tabFTP);
        EXPECT_EQ(tillstore::FTPStruct(platform::ByteView(again.dlg.ggFTP->RowList[0]->Item, tillstore::FTPStruct::Size))
                      .password(),
                  "");
        // An empty password cell means "unchanged" here, not "remove the password".
        again.ok();
    }
    EXPECT_EQ(comms::FtpSiteSecretOf(1).password, "topsecret");
}

// A site set back to permanent after OK keeps no end day in the saved store.
TEST(FtpPage, PermanentIsSavedWithNoEndDay) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        d.dlg.ggFTP->Add();
        components::TOvcCustomTable1* g = d.dlg.ggFTP;
        g->MoveActiveCell(1, 1);
        ASSERT_TRUE(editCell(g, 1, 1, 8));   // "Permanent"
        g->MoveActiveCell(1, 5);
        ASSERT_TRUE(editCell(g, 1, 5, "127.0.0.1"));
        d.ok();
    }
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::FTPSite);
    ASSERT_TRUE(store.FindRecord(1));
    const tillstore::FTPStruct saved(platform::ByteView(store.FindRecord(1), tillstore::FTPStruct::Size));
    EXPECT_EQ(saved.startDay(), 9);
    EXPECT_EQ(saved.endDay(), 10);
    Dialog again;
    again.show(again.dlg.tabFTP);
    // The stored 10 is turned back into the choice text, whose leading blank belongs to it.
    EXPECT_EQ(cellText(again.dlg.ggFTP, 1, 3), " <None>");
}


// "Permanent" chosen with the keyboard on the day cell (P, Return) ends the
// site's days as a choice by the mouse does: end day 10, " <None>" shown.
TEST(FtpPage, PermanentChosenByKeysLeavesNoEndDay) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        // Unlike most tests here this one shows the window, because the key presses depend on real
        // keyboard focus.
        d.dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dlg));
        d.dlg.ggFTP->Add();
        components::TOvcCustomTable1* g = d.dlg.ggFTP;
        QTableView* view = g->view();
        view->setFocus();
        // The model counts rows from 0, the grid's own calls from 1: index(0, 1) is the cell that
        // cellText(g, 1, 1) reads.
        view->setCurrentIndex(g->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_P);
        // The letter moves the focus from the table to the cell's editor, so Return goes to
        // whichever widget has the focus now. It must end the edit without pressing a default
        // button, hence the check that the dialog is still open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d.dlg.isVisible());
        EXPECT_EQ(cellText(g, 1, 1), "Permanent");
        EXPECT_EQ(cellText(g, 1, 3), " <None>");
        g->MoveActiveCell(1, 5);
        ASSERT_TRUE(editCell(g, 1, 5, "127.0.0.1"));
        d.ok();
    }
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::FTPSite);
    ASSERT_TRUE(store.FindRecord(1));
    const tillstore::FTPStruct saved(platform::ByteView(store.FindRecord(1), tillstore::FTPStruct::Size));
    EXPECT_EQ(saved.startDay(), 9);
    EXPECT_EQ(saved.endDay(), 10);
}

namespace {
// The program's FTP exchange against a real FTP server (head office's
// folders there, empty); the data-access module's update writer is done at
// once. The exchange and its client go when the test ends.
struct ProgramExchange {
    ProgramExchange() {
        server.mkdir("/DevazOdur/Sales");
        server.mkdir("/DevazOdur/Updates");
        comms::FtpExchangeServices& s = comms::ProgramFtpServices();
        // done has to be called, since the exchange waits for it before it goes on. Calling it at
        // once keeps the run free of database work.
        s.processUpdates = [](const QString&, std::function<void()> done) { done(); };
        s.processSales = [](const QString&) {};
        s.showImage = nullptr;
    }
    // The destructor body runs before the members are destroyed, so the exchange and its client
    // end while the server still exists.
    ~ProgramExchange() { comms::EndProgramFtpExchange(); }
    static comms::TFtpClient* client() { return comms::ProgramFtpClient(); }
    // No run under way: the session open and idle, or closed.
    static bool settled() {
        // There is no client until the first connection is made, so a null client counts as not
        // settled and waitFor goes on waiting.
        const comms::TFtpClient* c = client();
        return c && c->UserSubMode == 0 && !c->Busy() && !comms::ProgramFtpExchange().waiting();
    }
    testsupport::FtpServer server;
};

// Stores a site record. The password has to be given in its stored form already, not as plain
// text. Without a host the site has only a number and a day, which is enough for tests that do not
// connect.
void addSite(CommsSite& site, uint16_t number, int32_t day, const QString& storedPassword = {},
             const QString& host = {}) {
    tillstore::Record<tillstore::FTPStruct> r;
    r.SetDefaults();
    r.setNumber(number);
    r.setStartDay(day);
    r.setPassword(storedPassword);
    if (!host.isEmpty()) {
        r.setHost(host);
        r.setUser(QStringLiteral("store"));
        r.setEndDay(7);
        // The last second of the day: 24 * 3600 - 1 = 86399. Together with end day 7 this keeps
        // the site's period open until the end of the week.
        r.setEndTime(86399);
        // A permanent site the schedule connected keeps its session open.
        r.setConnected(day == 9 ? 1 : 0);
    }
    site.stores().store(tillstore::StoreKind::FTPSite).AddRecord(r.data(), r.data(), true);
}
} // namespace

TEST(FtpPage, ConnectActsOnTheSelectedSiteOnlyWhileTheClientIsFreeOrServesIt) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    ProgramExchange ex;
    const QString secret = comms::FtpRecordPasswordToStore(QStringLiteral("secret"));
    // Site 3 is permanent and site 4 starts on day 1. That difference decides whether the session
    // stays open after the run, which both halves of the test rely on.
    addSite(site, 3, 9, secret, ex.server.address());
    addSite(site, 4, 1, secret, ex.server.address());
    Dialog d;
    d.show(d.dlg.tabFTP);
    components::TOvcCustomTable1* g = d.dlg.ggFTP;
    // The client is free: the page connects site 3, and once its run is
    // over the session stays open serving it.
    g->MoveActiveCell(rowOfKey(g, 3), 0);
    EXPECT_EQ(d.dlg.btnFTPConnect->text(), "Connect");
    QTest::mouseClick(d.dlg.btnFTPConnect, Qt::LeftButton);
    ASSERT_TRUE(ex.client());
    // Idle alone is not enough, as a closed session is idle too. Site 3's run is over when the
    // client has nothing to do and is still connected.
    ASSERT_TRUE(testsupport::waitFor([&] { return ex.settled() && ex.client()->Connected(); }));
    EXPECT_EQ(ex.client()->UserData, 3);
    g->MoveActiveCell(rowOfKey(g, 4), 0);
    // The button speaks for the selected site and not for the client: with site 4 selected it
    // offers "Connect" although a session is open. Pressing it then changes nothing, as the next
    // checks show.
    EXPECT_EQ(d.dlg.btnFTPConnect->text(), "Connect");
    EXPECT_TRUE(d.dlg.btnUpdates->isHidden());
    QTest::mouseClick(d.dlg.btnFTPConnect, Qt::LeftButton);
    EXPECT_EQ(ex.client()->UserData, 3) << "the client serves site 3";
    EXPECT_TRUE(ex.settled());
    g->MoveActiveCell(rowOfKey(g, 3), 0);
    EXPECT_EQ(d.dlg.btnFTPConnect->text(), "Disconnect");
    EXPECT_FALSE(d.dlg.btnUpdates->isHidden());
    EXPECT_FALSE(d.dlg.btnSales->isHidden());
    // Disconnect ends site 3's session.
    platform::takeUnsunkActivity();
    QTest::mouseClick(d.dlg.btnFTPConnect, Qt::LeftButton);
    // The activity gathered so far was taken and dropped just before the click, so this line can
    // only come from the disconnect.
    EXPECT_TRUE(platform::takeUnsunkActivity().contains("Closing connection, " + ex.server.address()));
    EXPECT_EQ(d.dlg.btnFTPConnect->text(), "Connect");
    // The button's text changes at once, but the session closes in the background. Pressing
    // "Connect" for site 4 before the client is free would have no effect.
    ASSERT_TRUE(testsupport::waitFor([&] { return !ex.client()->Connected() && !ex.client()->Busy(); }));
    // Free again: site 4 is connected.
    g->MoveActiveCell(rowOfKey(g, 4), 0);
    QTest::mouseClick(d.dlg.btnFTPConnect, Qt::LeftButton);
    EXPECT_EQ(ex.client()->UserData, 4);
    // Settled is also true while a session is open and idle, so the closed connection is asked for
    // separately.
    ASSERT_TRUE(testsupport::waitFor([&] { return ex.settled() && !ex.client()->Connected(); }))
        << "site 4's run ends its session";
}

TEST(FtpPage, ConnectAllChangesOnlyTheCopyUntilOk) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    addSite(site, 3, 9);
    // Reads the stored record anew on each call, so it shows the state after Cancel and after OK
    // without holding an address across them.
    auto errorCount = [&] {
        return tillstore::FTPStruct(platform::ByteView(site.stores().store(tillstore::StoreKind::FTPSite).FindRecord(3),
                                                       tillstore::FTPStruct::Size))
            .connectRequest();
    };
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        QTest::mouseClick(d.dlg.btnConnectAll, Qt::LeftButton);
        // The request shows in the grid's column 8 straight away, while the stored record is still
        // at 0.
        EXPECT_EQ(cellText(d.dlg.ggFTP, 1, 8), "1");
        QTest::mouseClick(d.dlg.cmbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(errorCount(), 0);
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        QTest::mouseClick(d.dlg.btnConnectAll, Qt::LeftButton);
        d.ok();
    }
    // 1 and not 2: the request made in the cancelled dialog was dropped with its copy.
    EXPECT_EQ(errorCount(), 1);
}

TEST(FtpPage, APasswordAnOlderRecordHoldsMovesToTheStore) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    // Two ways a password can be on hand: site 3 has it scrambled inside the record, site 4
    // already has it in the separate store. Opening and saving must lose neither.
    addSite(site, 3, 1, FtpPasswordToStore("kept-in-record"));
    addSite(site, 4, 1);
    ASSERT_TRUE(comms::SetFtpSiteSecret(4, {QStringLiteral("from-store"), false}));
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        components::TOvcCustomTable1* g = d.dlg.ggFTP;
        auto password = [g](uint32_t key) {
            // rowOfKey counts grid rows from 1 and RowList from 0, hence the subtraction: the site
            // in row 1 is RowList[0].
            return tillstore::FTPStruct(platform::ByteView(g->RowList[size_t(rowOfKey(g, key) - 1)]->Item,
                                                           tillstore::FTPStruct::Size))
                .password();
        };
        // The copy in the grid is emptied on loading, before any OK, so a record's old password
        // does not reach the page.
        EXPECT_EQ(password(3), "");
        EXPECT_EQ(password(4), "");
        d.ok();
    }
    EXPECT_EQ(comms::FtpSiteSecretOf(3).password, "kept-in-record");
    EXPECT_EQ(comms::FtpSiteSecretOf(4).password, "from-store");
    tillstore::ListStruct& store = site.stores().store(tillstore::StoreKind::FTPSite);
    for (uint16_t n : {3, 4})
        EXPECT_EQ(tillstore::FTPStruct(platform::ByteView(store.FindRecord(n), tillstore::FTPStruct::Size)).password(), "")
            << n;
}

// The archive password and a site's TLS choice are set on the page: six
// digits or nothing is saved, and neither is ever shown back.
TEST(FtpPage, ArchivePasswordAndTlsChoiceGoToTheSiteSettingsStore) {
    CommsSite site;
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    addSite(site, 3, 9);
    addSite(site, 4, 1);
    // Site 4 gets a password of its own, to show that saving site 3's TLS choice leaves another
    // site's entry as it was.
    ASSERT_TRUE(comms::SetFtpSiteSecret(4, {QStringLiteral("four"), false}));
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        EXPECT_EQ(d.dlg.lblArchivePassword->text(), "not set");
        EXPECT_EQ(d.dlg.edtArchivePassword->echoMode(), QLineEdit::Password);
        components::TOvcCustomTable1* g = d.dlg.ggFTP;
        g->MoveActiveCell(rowOfKey(g, 3), 0);
        EXPECT_TRUE(d.dlg.chkFtpTls->isEnabled());
        EXPECT_FALSE(d.dlg.chkFtpTls->isChecked());
        // The box acts on the site of the active row, and moving to another row reloads it from
        // that site. The choice is held in the dialog until OK.
        QTest::mouseClick(d.dlg.chkFtpTls, Qt::LeftButton);
        g->MoveActiveCell(rowOfKey(g, 4), 0);
        EXPECT_FALSE(d.dlg.chkFtpTls->isChecked()) << "each site its own";
        g->MoveActiveCell(rowOfKey(g, 3), 0);
        EXPECT_TRUE(d.dlg.chkFtpTls->isChecked());
        // The letter is dropped and the digits around it are kept, which leaves 12345, one short
        // of the six needed.
        QTest::keyClicks(d.dlg.edtArchivePassword, "12a345");
        EXPECT_EQ(d.dlg.edtArchivePassword->text(), "12345") << "digits only";
        d.ok();
        EXPECT_NE(d.dlg.result(), QDialog::Accepted) << "five digits are refused";
        EXPECT_EQ(d.dlg.lblArchivePassword->text(), "The archive password is six digits");
        EXPECT_FALSE(comms::FtpArchivePassword());
        // The length is checked before anything is written, so the TLS choice made in the same
        // dialog is held back too.
        EXPECT_FALSE(comms::FtpSiteSecretOf(3).useTls) << "nothing saved";
        // The refused dialog kept its input, so one more digit completes 123456 and the next OK
        // goes through.
        QTest::keyClicks(d.dlg.edtArchivePassword, "6");
        d.ok();
    }
    EXPECT_EQ(comms::FtpArchivePassword().value_or(QString()), "123456");
    EXPECT_TRUE(comms::FtpSiteSecretOf(3).useTls);
    EXPECT_EQ(comms::FtpSiteSecretOf(4).password, "four");
    EXPECT_FALSE(comms::FtpSiteSecretOf(4).useTls);
    QFile file(comms::FtpSecretsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("123456"));
    Dialog again;
    again.show(again.dlg.tabFTP);
    // Only the fact that a password exists is shown; the field itself opens empty.
    EXPECT_EQ(again.dlg.lblArchivePassword->text(), "set");
    EXPECT_EQ(again.dlg.edtArchivePassword->text(), "");
    again.dlg.ggFTP->MoveActiveCell(rowOfKey(again.dlg.ggFTP, 3), 0);
    EXPECT_TRUE(again.dlg.chkFtpTls->isChecked());
}

namespace {
// The FTP page of head office with one permanent site, 3.
void headOfficeWithPermanentSite(CommsSite& site) {
    tillstore::SystemSettings().setFtpExchange(1);
    tillstore::SystemSettings().setCorporateLink(1);
    addSite(site, 3, 9);
}
} // namespace

// A key the archive password cannot take is refused where it is typed and
// the page says why at once; what was typed is counted as it grows.
TEST(FtpPage, ALetterInTheArchivePasswordIsRefusedWithAWordWhereItIsTyped) {
    CommsSite site;
    headOfficeWithPermanentSite(site);
    Dialog d;
    d.show(d.dlg.tabFTP);
    QTest::keyClicks(d.dlg.edtArchivePassword, "1");
    EXPECT_EQ(d.dlg.lblArchivePassword->text(), "1 of 6 digits");
    QTest::keyClicks(d.dlg.edtArchivePassword, "A");
    EXPECT_EQ(d.dlg.edtArchivePassword->text(), "1");
    EXPECT_EQ(d.dlg.lblArchivePassword->text(), "The archive password is six digits: only 0 to 9 are taken");
    // The entry is now 199. The count goes on, and the hint about the refused letter stays beside
    // it.
    QTest::keyClicks(d.dlg.edtArchivePassword, "99");
    EXPECT_EQ(d.dlg.lblArchivePassword->text(), "3 of 6 digits: only 0 to 9 are taken");
    d.ok();
    EXPECT_NE(d.dlg.result(), QDialog::Accepted);
    EXPECT_EQ(d.dlg.lblArchivePassword->text(), "The archive password is six digits");
    // The dialog is not on screen in this test, so isVisible() would be false in any case.
    // isVisibleTo tells whether the label would appear if the dialog were shown.
    EXPECT_TRUE(d.dlg.lblArchivePassword->isVisibleTo(&d.dlg));
}

// The FTPS certificate file is set beside "Use TLS": shown as the machine
// setting holds it, a file that cannot be read is refused at OK with a
// word beside the field, a readable one is stored.
TEST(FtpPage, TheCertificateFileIsSetBesideUseTls) {
    CommsSite site;
    headOfficeWithPermanentSite(site);
    QTemporaryDir keys;
    QFile pem(keys.filePath("ca.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    // One header line and no certificate data: the page only asks whether the file can be read,
    // not whether its content is usable.
    pem.write("-----BEGIN CERTIFICATE-----\n");
    pem.close();
    const QString key = services::RegSectionKey(services::regsection::SystemSettings);
    platform::SettingsStore::machine().writeString(key, "FtpTlsCaFile", "/etc/old.pem");
    {
        Dialog d;
        d.show(d.dlg.tabFTP);
        EXPECT_EQ(d.dlg.edtFtpTlsCaFile->text(), "/etc/old.pem");
        // Emptied first because keyClicks types into the text already there and would otherwise
        // extend the old path.
        d.dlg.edtFtpTlsCaFile->clear();
        QTest::keyClicks(d.dlg.edtFtpTlsCaFile, keys.filePath("missing.pem"));
        d.ok();
        EXPECT_NE(d.dlg.result(), QDialog::Accepted);
        EXPECT_EQ(d.dlg.lblFtpTlsCaFile->text(), "The file cannot be read");
        // A refused path must leave the earlier setting in force.
        EXPECT_EQ(platform::SettingsStore::machine().readString(key, "FtpTlsCaFile").value_or(""), "/etc/old.pem");
        d.dlg.edtFtpTlsCaFile->clear();
        QTest::keyClicks(d.dlg.edtFtpTlsCaFile, pem.fileName());
        // Typing a new path takes the complaint away at once, without waiting for the next OK.
        EXPECT_EQ(d.dlg.lblFtpTlsCaFile->text(), "");
        d.ok();
        EXPECT_EQ(d.dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(platform::SettingsStore::machine().readString(key, "FtpTlsCaFile").value_or(""), pem.fileName());
    // The path lies in a temporary folder that goes with this test, so the machine setting is
    // removed again.
    platform::SettingsStore::machine().removeValue(key, "FtpTlsCaFile");
}

// The ECM list is a filterable tree list: its "Filter" item shows the filter
// bar, a typed name filters the rows (and is kept for the user), and the
// online state is a picture, not text.
TEST(EcmPage, TheEcmListFiltersAndShowsTheOnlineStateAsAPicture) {
    CommsSite site;
    addEcm(site, 7, "BAR1");
    addEcm(site, 8, "LOUNGE");
    Dialog d;
    d.show(d.dlg.tabECMs);
    components::TdxTreeList* tree = d.dlg.ggECM;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(tree->topLevelItem(i)->icon(TfrmCommunications::ecOnline).isNull());
        EXPECT_EQ(tree->topLevelItem(i)->text(TfrmCommunications::ecOnline), "0") << "offline, kept for the filter";
    }
    ASSERT_NE(tree->PopupMenu, nullptr);
    QAction* filter = nullptr;
    // The item is found by part of its caption, so a shortcut mark or dots around the word do not
    // matter.
    for (QAction* a : tree->PopupMenu->actions())
        if (a->text().contains("Filter")) filter = a;
    ASSERT_NE(filter, nullptr);
    filter->trigger();
    // The field belongs to the filter bar, which sits beside the tree under the same parent, so
    // the search starts at the parent.
    auto* name = tree->parentWidget()->findChild<QLineEdit*>("ggColggECM_Name");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisibleTo(d.dlg.tabECMs));
    // Finds LOUNGE: the filter ignores upper and lower case and accepts a part of the name.
    name->setText("lou");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(TfrmCommunications::ecID), "8");
    // An edit of the filtered row reaches its own entry.
    tree->topLevelItem(0)->setText(TfrmCommunications::ecName, "LOUNGE2");
    // The row shown at position 0 belongs to entry 1 of the working list. An edit that went by the
    // row's position would have renamed BAR1.
    EXPECT_EQ(d.dlg.EcmList()[1].Name, "LOUNGE2");
    EXPECT_EQ(d.dlg.EcmList()[0].Name, "BAR1");
    // Selected and deleted, the filtered row's own entry goes.
    tree->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(d.dlg.btnDelete, Qt::LeftButton);
    // Bit 2 of State marks an entry for deletion. The entry stays in the working list until OK,
    // and as the rename above has set bit 1 too, only the one bit is tested.
    EXPECT_EQ(d.dlg.EcmList()[1].State & 2, 2);
    EXPECT_EQ(d.dlg.EcmList()[0].State & 2, 0);
    name->clearFocus();
    name->setText("");
    // Clearing the filter brings back ECM 7 alone; an entry marked for deletion must not reappear
    // when the rows are built again.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(TfrmCommunications::ecID), "7");
}

// The ECM list's widths, column order and sort are the operator's: kept
// under the list's name for the next opening of the dialog.
TEST(EcmPage, TheColumnLayoutIsKeptForTheNextOpening) {
    CommsSite site;
    addEcm(site, 7, "BAR1");
    addEcm(site, 8, "LOUNGE");
    {
        Dialog d;
        d.show(d.dlg.tabECMs);
        components::TdxTreeList* tree = d.dlg.ggECM;
        tree->setColumnWidth(TfrmCommunications::ecName, 171);
        tree->header()->moveSection(tree->header()->visualIndex(TfrmCommunications::ecName), 0);
        // Descending by ID, the reverse of the order in which the ECMs were added, so ECM 8 on top
        // at the next opening shows that the sort was restored.
        tree->SortByColumn(TfrmCommunications::ecID, components::csDown);
    }
    // Each width is stored under the column's own name and not its position, so it stays with the
    // column when the order changes.
    EXPECT_EQ(platform::SettingsStore::user().readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggECM"),
                                                          QStringLiteral("ggECM_NameWidth")),
              171);
    Dialog d;
    d.show(d.dlg.tabECMs);
    components::TdxTreeList* tree = d.dlg.ggECM;
    EXPECT_EQ(tree->columnWidth(TfrmCommunications::ecName), 171);
    EXPECT_EQ(tree->header()->visualIndex(TfrmCommunications::ecName), 0);
    EXPECT_EQ(tree->sortedColumn(), TfrmCommunications::ecID);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(TfrmCommunications::ecID), "8");
}

// Allow, DHCP and broadcast are check boxes: each shows its record's
// switch, a click changes the entry (and marks it), and none opens a text
// editor. OK keeps Allow in the record; DHCP and broadcast reach the ECM
// only through "Program".
TEST(EcmPage, TheThreeSwitchesAreCheckBoxes) {
    CommsSite site;
    uint8_t* record = addEcm(site, 7, "BAR1");
    tillstore::ECMStruct ecm(platform::ByteView(record, tillstore::ECMStruct::Size));
    // Written into the stored record before the dialog opens. One switch is on and one off, so a
    // box that ignored its record would be noticed.
    ecm.setDhcp(1);
    ecm.setBroadcastForHost(0);
    Dialog d;
    d.show(d.dlg.tabECMs);
    ASSERT_EQ(d.dlg.ggECM->topLevelItemCount(), 1);
    QTreeWidgetItem* row = d.dlg.ggECM->topLevelItem(0);
    const struct {
        int column;
        Qt::CheckState shown;
    } boxes[] = {{TfrmCommunications::ecAllow, Qt::Checked},
                 {TfrmCommunications::ecDHCP, Qt::Checked},
                 {TfrmCommunications::ecBroadcast, Qt::Unchecked}};
    for (const auto& b : boxes) {
        EXPECT_EQ(row->checkState(b.column), b.shown) << b.column;
        EXPECT_EQ(d.dlg.ggECM->columns()[b.column].cls, components::TreeColumnClass::Check) << b.column;
        // A null editor means that the cell can be changed only by its box.
        EXPECT_EQ(d.dlg.ggECM->itemDelegateForColumn(b.column)->createEditor(
                      d.dlg.ggECM->viewport(), QStyleOptionViewItem(), d.dlg.ggECM->model()->index(0, b.column)),
                  nullptr);
    }
    // Filling the boxes while loading must not count as an edit, or OK would save entries that
    // nobody touched.
    EXPECT_EQ(d.dlg.EcmList()[0].State, 0);
    row->setCheckState(TfrmCommunications::ecDHCP, Qt::Unchecked);
    row->setCheckState(TfrmCommunications::ecBroadcast, Qt::Checked);
    row->setCheckState(TfrmCommunications::ecAllow, Qt::Unchecked);
    EXPECT_EQ(d.dlg.EcmList()[0].DHCP, 0);
    EXPECT_EQ(d.dlg.EcmList()[0].Broadcast, 1);
    EXPECT_EQ(d.dlg.EcmList()[0].State, 1);
    EXPECT_EQ(row->checkState(TfrmCommunications::ecBroadcast), Qt::Checked);
    d.ok();
    const tillstore::ECMStruct saved(platform::ByteView(
        site.stores().store(tillstore::StoreKind::ECM).FindRecord(7), tillstore::ECMStruct::Size));
    EXPECT_EQ(saved.allowed(), 0);
    // The entry had DHCP off and broadcast on, but OK wrote only Allow, so the record still has
    // the values set at the start of the test.
    EXPECT_EQ(saved.dhcp(), 1);
    EXPECT_EQ(saved.broadcastForHost(), 0);
}
