// The help and the tool windows the real program's menus open.
#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QPointer>
#include <QUrl>

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include "platform/localtables.h"
#include "shell/fMainLaunch.h"
#include "components/fTableManager.h"
#include "components/fTillTest.h"
#include "components/snooppanel.h"
#include <QFile>
#include <QFileInfo>
#include "platform/libraries.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "updates/sqldataaccesscore.h"
#include "components/htmlhelp.h"
#include "components/recordgrid.h"
#include "links/fcom.h"
#include "links/jkelvonet2.h"
#include "links/portslots.h"
#include "platform/serialport.h"
#include "tests/program/inprocess.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "platform/activity.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "shell/entry/programinstall.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/startup.h"
#include "tests/support/tempfolder.h"

namespace {

struct RecordingViewer : components::HelpViewer {
    QList<QUrl> opened;
    QString viewerPath() override { return QStringLiteral("/bin/sh"); }
    bool open(const QUrl& file) override {
        opened << file;
        return true;
    }
};

// The screen library's stand-in in the program folder, its calls logged to
// calls.log there; the library is bound afresh from now on and unloaded at
// the end.
struct ScreenLibraryStandIn {
    explicit ScreenLibraryStandIn(const testsupport::TempProgramFolder& home) {
        updates::SQLDataAccessCore::ResetForTests();
        qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
        copied = QFile::copy(QStringLiteral(PROGRAM_STANDIN_DIR "/libLorvet.so"), home.file("libLorvet.so"));
        EXPECT_TRUE(copied);
    }
    ~ScreenLibraryStandIn() {
        platform::unloadLibrary(platform::programFolder() + QStringLiteral("Lorvet.dll"));
        updates::SQLDataAccessCore::ResetForTests();
        qunsetenv("STANDIN_LOG");
    }
    bool copied = false;
};

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// The real program with COM1 a direct line on a pseudo-terminal, a
// communication module on its other end with no till behind it until a
// test puts one there.
class ToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        components::ResetHtmlHelpBinding();
        platform::SettingsStore::machine().writeString(QLatin1String(platform::SerialPort::ComDevicesKey), "COM1",
                                                       line.slaveName());
        // Not a first start of this version: the port records stay as written.
        platform::SettingsStore::machine().writeString(SystemKey, "Version", tillstore::ProgramVersionText());
        // The settings block the start-up reads is named after the program.
        tillstore::SetBaseName(
            shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
        settings.SetDefaults();
        settings.portSlot(1).setPortType(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(settings));
        startProgram();
    }
    void startProgram() {
        programtest::startInProcess(window);
    }
    void endProgram() {
        programtest::endInProcess(window);
    }
    void TearDown() override {
        endProgram();
        components::ResetHtmlHelpBinding();
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    QAction* item(const char* name) const { return shell::MainUi()->item(QLatin1String(name)); }

    // The module lists the till and the till tells the program what it is:
    // the program's port sees it up and the program makes its record.
    // The record, or null when it did not come.
    uint8_t* tillOnTheLine(uint16_t tillId) {
        sim.setDevices({tillId});
        sim.queueFrame(tillId, testsupport::TillSimulator::infoPayload(600, 0, 0, 0, 1));
        uint8_t* record = nullptr;
        tillstore::SRMStruct endpoint;
        testsupport::waitFor(
            [&] {
                tillstore::FindTillRecord(record, tillId);
                links::TBKelvoNet2* port = links::PortSlots().at(0);
                return record && tillstore::OnlineTills()->FindTill(tillId, endpoint) && port && port->Net &&
                       port->Net->DeviceIsOn(tillId);
            },
            30000);
        return record;
    }
    static tillstore::TillStruct tillOf(uint8_t* record) {
        return tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size));
    }

    testsupport::TempProgramFolder home;
    testsupport::PtyPair line;
    testsupport::TillSimulator sim{line};
    RecordingViewer viewer;
    components::ScopedHelpViewer scopedViewer{&viewer};
    std::unique_ptr<shell::TfrmMain> window;
    QString baseName;
};

} // namespace

TEST_F(ToolWindows, HelpMenuShowsTheProgramsHelpFile) {
    // Without its file the help says which is missing.
    platform::takeUnsunkActivity();
    item("Contents1")->trigger();
    EXPECT_TRUE(viewer.opened.isEmpty());
    services::FlushActivityWindowQueue(false);
    const QByteArray journal = home.read(QFileInfo(services::ActivityJournalPath()).fileName());
    EXPECT_TRUE(journal.contains("Help cannot be shown: the help file " + QFile::encodeName(platform::programFolder()) +
                                 "CorvixHelp.chm is missing"))
        << journal.data();
    {
        QFile help(home.file("CorvixHelp.chm"));
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(item("Contents1")->isEnabled());
    item("Contents1")->trigger();
    item("SearchforHelpOn1")->trigger();
    const QUrl file = QUrl::fromLocalFile(platform::programFolder() + QStringLiteral("CorvixHelp.chm"));
    EXPECT_EQ(viewer.opened, (QList<QUrl>{file, file}));
}

// A run against a till on a serial line: the window opened by its menu
// command queues 25 test messages of 10 to 250 bytes, the till answers each,
// and the grid shows the till passed with its 25 answers.
TEST_F(ToolWindows, TillTestRunsItsSequenceAgainstATillOnTheLine) {
    // The till answers each test message as a till does: its ACK, then the
    // reply frame of the message's type with the high bit set.
    sim.onFrame = [&](const testsupport::TillSimulator::HostFrame& f) {
        if (!f.payload.isEmpty() && uint8_t(f.payload[0]) == components::TestMessageType)
            sim.queueFrame(f.deviceId, QByteArray(1, char(0x8A)));
    };
    uint8_t* record = tillOnTheLine(7);
    ASSERT_NE(record, nullptr);
    tillOf(record).setCodeVersion(600);

    item("TillTest1")->trigger();
    components::TfrmTillTest* window = components::TfrmTillTest::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TfrmTillTest"));
    item("TillTest1")->trigger();
    EXPECT_EQ(components::TfrmTillTest::instance(), window) << "one window at a time";
    auto* ports = window->findChild<QListWidget*>(QStringLiteral("clbPorts"));
    ASSERT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->item(0)->text(), QStringLiteral("Com 1"));
    EXPECT_EQ(ports->item(0)->checkState(), Qt::Checked);

    window->findChild<QPushButton*>(QStringLiteral("cmbCancel"))->click();
    auto* progress = window->findChild<QProgressBar*>(QStringLiteral("pbTest"));
    EXPECT_EQ(progress->maximum(), 25);
    ASSERT_TRUE(testsupport::waitFor([&] { return progress->value() == 25; }, 60000))
        << progress->value() << " of " << progress->maximum();

    QList<QByteArray> sent;
    for (const QByteArray& p : sim.framePayloadsFor(7))
        if (!p.isEmpty() && uint8_t(p[0]) == components::TestMessageType) sent << p;
    ASSERT_EQ(sent.size(), 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(sent[i].size(), 10 + 10 * i);
        EXPECT_EQ(uint8_t(sent[i][0]), components::TestMessageType);
    }
    auto* grid = window->findChild<components::TOvcCustomTable1*>(QStringLiteral("ggTillTest"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->RowList.size(), 1u);
    const auto shown = [&](int col) { return grid->model()->index(0, col).data(Qt::DisplayRole).toString(); };
    const auto check = [&](int col) { return grid->model()->index(0, col).data(Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(shown(0), QStringLiteral("7"));
    EXPECT_EQ(shown(3), QStringLiteral("1")) << "the slot's com port";
    EXPECT_EQ(check(4), int(Qt::Checked)) << "passed";
    EXPECT_EQ(shown(6), QStringLiteral("25"));
    EXPECT_EQ(components::TillTestData()->find(7)->answered(), 25);
    EXPECT_EQ(components::TillTestData()->find(7)->failed(), 0);

    // Cancel Test empties the counts but keeps the till's row.
    window->findChild<QPushButton*>(QStringLiteral("cmbCancelTest"))->click();
    EXPECT_EQ(progress->value(), 0);
    EXPECT_GT(progress->maximum(), progress->minimum()) << "an empty bar, not a busy one";
    ASSERT_EQ(grid->RowList.size(), 1u);
    EXPECT_EQ(shown(6), QStringLiteral("0"));
    EXPECT_EQ(check(4), int(Qt::Unchecked));
    window->close();
    EXPECT_EQ(components::TfrmTillTest::instance(), nullptr);
}

// The hidden "Table Manager" command opens the window over the program's own
// local database, whose tables the start-up made.
TEST_F(ToolWindows, TableManagerShowsTheLocalTablesAndTheirItems) {
    platform::LocalQuery* q = shell::MainServices().generalQuery();
    ASSERT_NE(q, nullptr);
    platform::LocalDatabase& db = q->database();
    ASSERT_TRUE(db.tableExists(QStringLiteral("Tables")));
    ASSERT_TRUE(db.tableExists(QStringLiteral("TableItems")));
    EXPECT_EQ(db.exec(QStringLiteral("insert into Tables (TableID, Locked, TillID) values (12, 1, 3)")), 1);
    EXPECT_EQ(db.exec(QStringLiteral("insert into TableItems (TableID, PLU, Quantity, Price) values (12, 240, 2, 450)")),
              1);

    item("TableManager1")->trigger();
    components::TfrmTableManager* window = components::TfrmTableManager::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TfrmTableManager"));
    EXPECT_TRUE(window->isVisible());
    auto* tables = window->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    auto* items = window->findChild<QTableWidget*>(QStringLiteral("DBGrid2"));
    ASSERT_EQ(tables->rowCount(), 1);
    EXPECT_EQ(tables->item(0, 0)->text(), QStringLiteral("12"));
    EXPECT_EQ(tables->item(0, 2)->text(), QStringLiteral("3"));
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(items->item(0, 0)->text(), QStringLiteral("240"));
    EXPECT_EQ(items->item(0, 2)->text(), QStringLiteral("450"));
    window->findChild<QPushButton*>(QStringLiteral("cmbOK"))->click();
    ASSERT_TRUE(testsupport::waitFor([] { return components::TfrmTableManager::instance() == nullptr; }))
        << "closing frees the window";
}

// A till's screen messages come over its serial line: the screen library (a
// stand-in in the program folder) opens a mirror window, the window gets the
// keypad panel of the keypad the update engine chooses for the till, a click
// on the panel reaches the till as a key press, and the till going offline
// closes the window with its panel.
TEST_F(ToolWindows, ATillsMirroredScreenGetsItsKeypadPanelUntilTheTillGoesOffline) {
    ScreenLibraryStandIn screens(home);

    uint8_t* record = tillOnTheLine(7);
    ASSERT_NE(record, nullptr);
    // Till 7 uses keypad 4 (layout 7) and is to change to keypad 3, a keypad
    // of layout 3 whose key 20 says "BEER": the pending change is the one shown.
    tillstore::ListStruct& keypads = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Keypad);
    tillstore::Record<tillstore::KeypadStruct> keypad;
    keypad.setNumber(4);
    keypad.setLayoutType(7);
    ASSERT_TRUE(keypads.PutRecord(4, keypad.data()));
    keypad.setNumber(3);
    keypad.setLayoutType(3);
    keypad.key(20).setPrintLabel(QStringLiteral("BEER"));
    ASSERT_TRUE(keypads.PutRecord(3, keypad.data()));
    const tillstore::TillStruct till = tillOf(record);
    till.setName(QStringLiteral("Bar"));
    till.setKeypadNumber(4);
    till.setScheduledKeypad(3);
    till.setSnoop(1); // its screen is asked for

    sim.queueFrame(7, QByteArray("9SCREEN", 7));
    sim.queueFrame(7, QByteArray("9MORE", 5));
    QPointer<components::TSnoopPanel> panel;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            panel = window->findChild<components::TSnoopPanel*>(QStringLiteral("TSnoopPanel"));
            return panel && home.read("calls.log").contains("display(7,4)");
        },
        30000))
        << home.read("calls.log").data();
    EXPECT_EQ(window->findChildren<components::TSnoopPanel*>().size(), 1) << "one panel per new window";
    const QByteArray calls = home.read("calls.log");
    EXPECT_TRUE(calls.contains("Lorvet:display(7,6)\nLorvet:form(7,Bar,panel)\nLorvet:display(7,4)")) << calls.data();
    EXPECT_EQ(panel->tillId(), 7);
    EXPECT_EQ(panel->family(), components::TSnoopPanel::FamilyB) << "the till's pending keypad";

    // Family B, row 4 column 4: key 16; row 5 column 3: key 20.
    const components::KeyCell& key = panel->grid()[5][3];
    EXPECT_EQ(key.key, 20);
    panel->imgKeypadMouseDown(Qt::LeftButton, key.left + 5, key.top + 5);
    panel->imgKeypadMouseUp(key.left + 5, key.top + 5);
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return sim.framePayloadsFor(7).contains(QByteArray("i\x14\x00", 3)); }, 30000));

    // The module stops listing the till (another stays behind it): the till
    // goes offline, and its window and panel close.
    sim.setDevices({8});
    ASSERT_TRUE(testsupport::waitFor([&] { return panel.isNull(); }, 60000)) << home.read("calls.log").data();
    EXPECT_TRUE(home.read("calls.log").endsWith("Lorvet:remove(7)\n")) << home.read("calls.log").data();
    tillstore::SRMStruct gone;
    EXPECT_FALSE(tillstore::OnlineTills()->FindTill(7, gone));
}

// The program started again in the same process, after an orderly end,
// serves its tills as the first start did: the till's messages reach the
// processor on the main thread both times.
TEST_F(ToolWindows, ASecondStartInOneProcessProcessesTheTillsMessagesToo) {
    ScreenLibraryStandIn screens(home);
    ASSERT_TRUE(screens.copied);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            endProgram();
            startProgram();
            ASSERT_TRUE(home.read("calls.log").contains("Lorvet:finit\n")) << home.read("calls.log").data();
        }
        uint8_t* record = tillOnTheLine(7);
        ASSERT_NE(record, nullptr);
        tillOf(record).setSnoop(1); // its screen is asked for
        const QByteArray screen = "9RUN" + QByteArray::number(run);
        sim.queueFrame(7, screen);
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                return home.read("calls.log").count("display(7,4)") == run &&
                       window->findChild<components::TSnoopPanel*>(QStringLiteral("TSnoopPanel"));
            },
            30000))
            << home.read("calls.log").data();
    }
}
