// The help and the tool windows the real program's menus open.
#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QUrl>

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include "platform/localtables.h"
#include "shell/fMainLaunch.h"
#include "components/fTableManager.h"
#include "components/fTillTest.h"
#include "dispatch/processor.h"
#include "dispatch/processstruct.h"
#include "components/snooppanel.h"
#include <QFile>
#include "platform/libraries.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "updates/sqldataaccesscore.h"
#include "components/htmlhelp.h"
#include "components/recordgrid.h"
#include "dispatch/portevents.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/serialport.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "platform/activity.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "shell/activityqueue.h"
#include "shell/entry/programinstall.h"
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

class ToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::reset();
        components::ResetHtmlHelpBinding();
        shell::InstallProgram();
        window = shell::StartProgram({QStringLiteral("corvix")});
        ASSERT_NE(shell::MainUi(), nullptr);
    }
    void TearDown() override {
        window.reset();
        shell::EndProgram();
        shell::DestroyActivityQueue();
        platform::setActivitySink(nullptr);
        components::ResetHtmlHelpBinding();
    }
    QAction* item(const char* name) const { return shell::MainUi()->item(QLatin1String(name)); }

    testsupport::TempProgramFolder home;
    RecordingViewer viewer;
    components::ScopedHelpViewer scopedViewer{&viewer};
    std::unique_ptr<shell::TfrmMain> window;
};

} // namespace

TEST_F(ToolWindows, HelpMenuShowsTheProgramsHelpFile) {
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
    testsupport::PtyPair pty;
    testsupport::TillSimulator sim(pty);
    sim.setDevices({7});
    // The till answers each test message as a till does: its ACK, then the
    // reply frame of the message's type with the high bit set.
    sim.onFrame = [&](const testsupport::TillSimulator::HostFrame& f) {
        if (!f.payload.isEmpty() && uint8_t(f.payload[0]) == components::TestMessageType)
            sim.queueFrame(f.deviceId, QByteArray(1, char(0x8A)));
    };
    platform::SerialPort::setComDeviceMap([&](int) { return pty.slaveName(); });
    // The program opens no serial port of its own yet: the test puts one in
    // the first slot, wired to the dispatch as a slot is.
    links::TBKelvoNet2 slot;
    slot.Tag = 0;
    dispatch::AttachPortEvents(slot);
    slot.SetComPort(1);
    slot.SetOpen(true);
    links::PortSlots().set(0, &slot);
    struct Unplug {
        ~Unplug() {
            links::PortSlots().set(0, nullptr);
            platform::SerialPort::setComDeviceMap(nullptr);
        }
    } unplug;

    tillstore::SRMStruct endpoint;
    ASSERT_TRUE(tillstore::OnlineTills()->TillOnline(endpoint, 7, 0, true, 0, QString()));
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, 7);
    ASSERT_NE(rec, nullptr);
    tillstore::TillStruct(platform::ByteView(rec, tillstore::TillStruct::Size)).setCodeVersion(600);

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

    const QList<QByteArray> sent = sim.framePayloadsFor(7);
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
    EXPECT_EQ(progress->maximum(), 0);
    ASSERT_EQ(grid->RowList.size(), 1u);
    EXPECT_EQ(shown(6), QStringLiteral("0"));
    EXPECT_EQ(check(4), int(Qt::Unchecked));
    window->close();
    EXPECT_EQ(components::TfrmTillTest::instance(), nullptr);
}

// The hidden "Table Manager" command opens the window over the program's own
// local database.
TEST_F(ToolWindows, TableManagerShowsTheLocalTablesAndTheirItems) {
    platform::LocalQuery* q = shell::MainServices().generalQuery();
    ASSERT_NE(q, nullptr);
    platform::LocalDatabase& db = q->database();
    db.exec(QStringLiteral("create table Tables (TableID integer primary key, Locked integer, TillID integer)"));
    db.exec(QStringLiteral("create table TableItems (TableID integer, PLU integer, Quantity integer, Price integer)"));
    db.exec(QStringLiteral("insert into Tables values (12, 1, 3)"));
    db.exec(QStringLiteral("insert into TableItems values (12, 240, 2, 450)"));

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
    ASSERT_TRUE(testsupport::waitFor([] { return components::TfrmTableManager::instance() == nullptr; }, 5000))
        << "closing frees the window";
}

// A till's screen messages reach the dispatch: the screen library (a
// stand-in in the program folder) opens a mirror window, the window gets the
// till's keypad panel, and a click on the panel reaches the till on its
// serial line as a key press.
TEST_F(ToolWindows, ATillsMirroredScreenGetsItsKeypadPanel) {
    namespace SQL = updates::SQLDataAccessCore;
    SQL::ResetForTests();
    qputenv("STANDIN_LOG", QFile::encodeName(home.file("calls.log")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM_STANDIN_DIR "/libLorvet.so"), home.file("libLorvet.so")));
    struct Unload {
        ~Unload() {
            platform::unloadLibrary(platform::programFolder() + QStringLiteral("Lorvet.dll"));
            updates::SQLDataAccessCore::ResetForTests();
            qunsetenv("STANDIN_LOG");
        }
    } unload;

    testsupport::PtyPair pty;
    testsupport::TillSimulator sim(pty);
    sim.setDevices({7});
    platform::SerialPort::setComDeviceMap([&](int) { return pty.slaveName(); });
    links::TBKelvoNet2 slot;
    slot.Tag = 0;
    dispatch::AttachPortEvents(slot);
    slot.SetComPort(1);
    slot.SetOpen(true);
    links::PortSlots().set(0, &slot);
    struct Unplug {
        ~Unplug() {
            links::PortSlots().set(0, nullptr);
            platform::SerialPort::setComDeviceMap(nullptr);
        }
    } unplug;

    // Till 7 uses keypad 3, a keypad of layout 3 whose key 20 says "BEER".
    tillstore::Record<tillstore::KeypadStruct> keypad;
    keypad.setNumber(3);
    keypad.setLayoutType(3);
    keypad.key(20).setPrintLabel(QStringLiteral("BEER"));
    ASSERT_TRUE(tillstore::RecordStores::instance()->store(tillstore::StoreKind::Keypad).PutRecord(3, keypad.data()));
    tillstore::SRMStruct endpoint;
    ASSERT_TRUE(tillstore::OnlineTills()->TillOnline(endpoint, 7, 0, true, 0, QString()));
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, 7);
    ASSERT_NE(rec, nullptr);
    const tillstore::TillStruct till(platform::ByteView(rec, tillstore::TillStruct::Size));
    till.setName(QStringLiteral("Bar"));
    till.setKeypadNumber(3);
    till.setByte919(1);   // its screen is open

    // The screen messages in the processor's main-thread step.
    for (const QByteArray& screen : {QByteArray("9SCREEN", 7), QByteArray("9MORE", 5)}) {
        dispatch::Process_Struct msg(7, reinterpret_cast<const uint8_t*>(screen.constData()), int(screen.size()), 0,
                                     0, QString());
        dispatch::ProcessTillMessage(msg);
    }
    components::TSnoopPanel* panel = nullptr;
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
    EXPECT_EQ(panel->family(), components::TSnoopPanel::FamilyB) << "the till's keypad";

    // Family B, row 4 column 4: key 16; row 5 column 3: key 20.
    const components::KeyCell& key = panel->grid()[5][3];
    EXPECT_EQ(key.key, 20);
    panel->imgKeypadMouseDown(Qt::LeftButton, key.left + 5, key.top + 5);
    panel->imgKeypadMouseUp(key.left + 5, key.top + 5);
    ASSERT_TRUE(testsupport::waitFor([&] { return sim.framePayloadsFor(7).contains(QByteArray("i\x14\x00", 3)); },
                                     30000));
}
