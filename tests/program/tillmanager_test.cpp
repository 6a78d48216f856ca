// The till manager and the printer-error window in the real program, with
// tills behind a simulated till interface: the main window's "Till Manager"
// command opens the manager, whose marks the running update pass sends only
// after Apply; a print job nobody can take opens the printer-error window.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QTabWidget>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <QMenu>
#include "components/treelistwrapper.h"
#include "links/ethernetservers.h"
#include "links/wtcpipserver.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "services/programhooks.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "components/keypalette.h"
#include "updates/fPrinterError.h"
#include "updates/fSRDisp.h"
#include "updates/fUpdate.h"

using testsupport::waitFor;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

tillstore::TillStruct liveTill(uint16_t id) {
    uint8_t* record = nullptr;
    tillstore::FindTillRecord(record, id);
    return record ? tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size))
                  : tillstore::TillStruct();
}

class ProgramTillManager : public ::testing::Test {
protected:
    void SetUp() override {
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "EthernetInterfaceAddress", address.toString());
        m.writeInteger(SystemKey, "EthernetInterfacePort", 0);
        for (const char* name : {"ECMServerAddress", "ECMDiscoveryAddress"}) m.writeString(SystemKey, name, address.toString());
        for (const char* name : {"ECMServerPort", "ECMDiscoveryPort"}) m.writeInteger(SystemKey, name, 0);
        m.writeString(SystemKey, "Version", tillstore::ProgramVersionText());
        tillstore::SetBaseName(
            shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        s.setEthernetTills(1);
        tillstore::SaveSystemSettings(s);
    }
    void TearDown() override {
        sim.reset();
        programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    // The stored tills (no pending updates, clock set today) and one PLU.
    void seed(const std::function<void(tillstore::RecordStores&)>& more = {}) {
        auto stores = tillstore::RecordStores::Create();
        for (uint16_t id : {uint16_t(3), uint16_t(4), uint16_t(5)}) {
            tillstore::Record<tillstore::TillStruct> t;
            t.setTillId(id);
            t.SetDefaults();
            t.setName(QStringLiteral("Till %1").arg(id));
            t.setDeviceTypeByte(1);
            t.setAreaNumber(1);
            t.setDate(QDate::currentDate());
            t.setCodeVersion(600);
            t.setRequiredCodeVersion(id == 5 ? 601 : 600);
            for (int k = 0; k < tillstore::UpdateKindCount; ++k) t.setUpdate(k, 0);
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
        tillstore::Record<tillstore::ProdStruct> p;
        p.Construct();
        p.setNumber(101);
        p.setDescription(QStringLiteral("Lager"));
        stores->store(tillstore::StoreKind::PLU).AddRecord(p.data(), p.data(), true);
        if (more) more(*stores);
        ASSERT_TRUE(stores->tills().SaveFile());
        ASSERT_TRUE(stores->store(tillstore::StoreKind::PLU).SaveFile());
    }
    void start(std::initializer_list<uint16_t> online) {
        programtest::startInProcess(window);
        links::TWTCPIPServer* server = links::Ethernet().InterfaceServer();
        ASSERT_TRUE(server && server->listening());
        sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        sim->connectTo(address, server->serverPort());
        ASSERT_TRUE(waitFor([&] { return sim->connected(); }));
        uint8_t slot = 1;
        for (uint16_t id : online) sim->deviceUp(id, slot++);
        ASSERT_TRUE(waitFor([&] {
            for (uint16_t id : online) {
                tillstore::SRMStruct e;
                if (!tillstore::OnlineTills() || !tillstore::OnlineTills()->FindTill(id, e)) return false;
            }
            return true;
        }));
    }
    QList<QByteArray> messagesTo(uint16_t id) const {
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == id) out << r.message;
        return out;
    }
    bool sentStartingWith(uint16_t id, const QByteArray& head) const {
        for (const QByteArray& m : messagesTo(id))
            if (m.startsWith(head)) return true;
        return false;
    }
    // Opens the manager from the main window's command and runs `drive` on
    // it once it is up; true when it was driven and has closed again.
    bool whileOpen(const std::function<void(updates::TfrmUpdate&)>& drive) {
        bool driven = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            updates::TfrmUpdate* w = updates::TfrmUpdate::Instance();
            if (!w || !w->isVisible() || driven) return;
            poll.stop();
            driven = true;
            drive(*w);
        });
        poll.start();
        QAction* command = shell::MainUi()->item("TillManager1");
        if (!command || !command->isEnabled()) return false;
        command->trigger();
        return waitFor([&] { return driven && !updates::TfrmUpdate::Instance(); }, 60000);
    }
    // The main timer has ticked n times more; its handler (the update pass
    // among its work) has run to its end each time.
    bool mainTimerTicks(int n) {
        int ticks = 0;
        const QMetaObject::Connection c =
            QObject::connect(window->Timer1, &QTimer::timeout, [&] { ++ticks; });
        const bool ticked = waitFor([&] { return ticks >= n; });
        QObject::disconnect(c);
        return ticked;
    }
    static QTreeWidgetItem* rowOf(QTreeWidget* list, uint16_t id, int column) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == QString::number(id)) return list->topLevelItem(i);
        return nullptr;
    }

    // The online cell keeps the state (the picture shows it) as its value.
    static QString onlineOf(const QTreeWidgetItem* row) {
        static const char* const States[] = {"Offline", "Online", "Elsewhere"};
        const int state = row ? row->text(0).toInt() : -1;
        return state >= 0 && state <= 2 ? QString::fromLatin1(States[state]) : QString();
    }
    testsupport::TempProgramFolder home;
    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<testsupport::InterfaceSimulator> sim;
    QString baseName;
};

} // namespace

// PLUs marked for till 3 and a RAM reset for till 4 go out only after
// Apply; the states of the rows follow tills going on and off line.
TEST_F(ProgramTillManager, MarksAreSentByTheUpdatePassAfterApply) {
    seed();
    start({3, 4});
    ASSERT_TRUE(whileOpen([&](updates::TfrmUpdate& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Till manager"));
        ASSERT_EQ(w.ggTill->topLevelItemCount(), 3);
        EXPECT_EQ(onlineOf(rowOf(w.ggTill, 3, 1)), QStringLiteral("Online"));
        EXPECT_EQ(onlineOf(rowOf(w.ggTill, 5, 1)), QStringLiteral("Offline"));
        // Live states while the window is open.
        sim->deviceUp(5, 3);
        EXPECT_TRUE(waitFor([&] { return onlineOf(rowOf(w.ggTill, 5, 1)) == QStringLiteral("Online"); }));
        sim->deviceDown(5);
        EXPECT_TRUE(waitFor([&] { return onlineOf(rowOf(w.ggTill, 5, 1)) == QStringLiteral("Offline"); }));

        w.ggTill->clearSelection();
        rowOf(w.ggTill, 3, 1)->setSelected(true);
        w.UpdateBox(updates::ubStock)->click();
        w.dextrel.list->clearSelection();
        rowOf(w.dextrel.list, 4, 1)->setSelected(true);
        QTimer yes;
        QObject::connect(&yes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        yes.start(10);
        w.dextrel.reset->click();
        yes.stop();
        // Nothing goes out while the marks wait in the window: two ticks of
        // the main timer run the update pass over every till (a round runs
        // from where the last one stopped to the end of the list), and
        // whatever a round queued has reached the interface before the
        // answers to two presence checks.
        ASSERT_TRUE(mainTimerTicks(2));
        ASSERT_TRUE(sim->earlierRecordsArrived(3));
        EXPECT_FALSE(sentStartingWith(3, "N") || sentStartingWith(3, "P"));
        EXPECT_FALSE(sentStartingWith(4, "!"));
        EXPECT_EQ(liveTill(3).update(tillstore::ukPLUs), 0);

        w.cmbApply->click();
        EXPECT_EQ(liveTill(3).update(tillstore::ukPLUs), 1);
        EXPECT_EQ(liveTill(3).pending(tillstore::TillStruct::PendingPLUs, 0), -1);
        EXPECT_EQ(liveTill(4).update(tillstore::ukCodeReset), 1);
        w.cmbCancel->click();
    }));
    ASSERT_TRUE(waitFor([&] { return sentStartingWith(3, "N") || sentStartingWith(3, "P"); }));
    ASSERT_TRUE(waitFor([&] { return sentStartingWith(4, QByteArray("\x21\x00\x00\xA5\xA5", 5)); }));
    EXPECT_FALSE(sentStartingWith(4, "N"));
}

// Till 5 runs another code version than it should: it is listed on "Code
// mismatch", and its mark starts the code upgrade with the reset code.
TEST_F(ProgramTillManager, MismatchUpgradeStartsTheCodeUpgrade) {
    seed();
    start({5});
    ASSERT_TRUE(whileOpen([&](updates::TfrmUpdate& w) {
        ASSERT_EQ(w.ggFirmwareMismatch->topLevelItemCount(), 1);
        QTreeWidgetItem* row = rowOf(w.ggFirmwareMismatch, 5, 2);
        ASSERT_NE(row, nullptr);
        row->setSelected(true);
        QTimer yes;
        QObject::connect(&yes, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        yes.start(10);
        w.btnUpgrade->click();
        yes.stop();
        EXPECT_EQ(row->text(0), QStringLiteral("*"));
        EXPECT_FALSE(sentStartingWith(5, "!"));
        w.cmbOK->click();
    }));
    EXPECT_EQ(liveTill(5).update(tillstore::ukCodeUpgrade) >= 1, true);
    EXPECT_TRUE(waitFor([&] { return sentStartingWith(5, QByteArray("\x21\x00\x00\xA5\xA5", 5)); }));
}

// A job for a printer till that is offline, whose backup is offline too,
// goes back to its till and opens the printer-error window with the job.
TEST_F(ProgramTillManager, AnUndeliverablePrintJobOpensThePrinterErrorWindow) {
    seed([](tillstore::RecordStores& stores) {
        for (uint16_t id : {uint16_t(31), uint16_t(32), uint16_t(33)}) {
            tillstore::Record<tillstore::TillStruct> t;
            t.setTillId(id);
            t.SetDefaults();
            t.setName(QStringLiteral("Printer %1").arg(id));
            const tillstore::TillPortStruct port = t.port(0);
            port.setInUse(1);
            port.setPort(0);
            port.setDeviceKind(1);
            if (id == 32) port.setSecondaryPrinter(int32_t(33u | 1u << 24));
            stores.tills().AddRecord(t.data(), t.data(), true);
        }
    });
    start({31});
    EXPECT_EQ(updates::TfrmPrinterError::Instance(), nullptr);
    QByteArray job(5, '\0');
    platform::ByteView(job).setU16(1, 32);
    job[3] = 'D';
    job[4] = 1;
    sim->message(31, 1, job + "Order 3\r\n");
    ASSERT_TRUE(waitFor([] { return updates::TfrmPrinterError::Instance() != nullptr; }));
    updates::TfrmPrinterError* w = updates::TfrmPrinterError::Instance();
    ASSERT_TRUE(waitFor([&] { return w->ggPrintErrors->topLevelItemCount() == 1; }));
    const QTreeWidgetItem* row = w->ggPrintErrors->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("31"));
    // The message that ended the job names the last printer tried: the
    // backup's till and port byte.
    EXPECT_EQ(row->text(1), QStringLiteral("33"));
    EXPECT_EQ(row->text(2), QStringLiteral("2"));
    EXPECT_EQ(w->RowData(0), QByteArray("Order 3\r\n"));
    EXPECT_FALSE(w->isModal());
    // The printers of the stored tills' ports are offered.
    EXPECT_GE(w->cbxOther->count(), 3);
    w->close();
}

// A reset the running program logged is listed on the cold-boot page,
// which the page index of the last visit opens at once.
TEST_F(ProgramTillManager, TheColdBootPageListsTheLoggedResets) {
    seed();
    platform::SettingsStore::machine().writeInteger(SystemKey, "TillManagerPageIndex", 3);
    start({3});
    const tillstore::TillStruct three = liveTill(3);
    ASSERT_TRUE(three.data());
    ASSERT_TRUE(services::Hooks().insertBootLog(&three, 1));
    ASSERT_TRUE(whileOpen([&](updates::TfrmUpdate& w) {
        EXPECT_EQ(w.pgeManager->currentIndex(), 3);
        EXPECT_EQ(w.dedBootDate->date(), QDate::currentDate());
        w.cbxBootClerk->setCurrentIndex(w.cbxBootClerk->findData(-1));
        w.btnBootLoad->click();
        ASSERT_EQ(w.ggBoot->topLevelItemCount(), 1);
        EXPECT_EQ(w.ggBoot->topLevelItem(0)->text(1), QStringLiteral("Till 3"));
        EXPECT_EQ(w.ggBoot->topLevelItem(0)->text(4), QStringLiteral("Backoffice"));
        w.cmbCancel->click();
    }));
}

// A till on the simulator sends its screen: a header and two chunks of
// 8-bit pixels; the window shows them and each part is acknowledged.
TEST_F(ProgramTillManager, ATillsSnapshotIsShownAndAcknowledged) {
    seed();
    start({3});
    QByteArray header("\x01\x08\xFF", 3);
    header += QByteArray(9, '\0');
    platform::ByteView h(header);
    h.setU16(5, 2);     // chunks
    h.setU16(7, 2);     // height
    h.setU16(9, 300);   // width
    h.setU8(11, 8);
    sim->message(3, 1, header);
    ASSERT_TRUE(waitFor([] { return updates::SnapshotWindows().FindWindow(3) != nullptr; }));
    for (uint16_t n : {uint16_t(1), uint16_t(2)}) {
        QByteArray chunk("\x01\x08\xFF\0\0", 5);
        platform::ByteView(chunk).setU16(3, n);
        chunk += QByteArray(248, char(n == 1 ? 17 : 200));
        sim->message(3, 1, chunk);
    }
    const auto acks = [&] {
        int n = 0;
        for (const QByteArray& m : messagesTo(3)) n += m == QByteArray("\x81\x08", 2) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return acks() == 3; }));
    updates::TfrmSRDisp* w = updates::SnapshotWindows().FindWindow(3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Till 3 snapshot"));
    const QImage shown = w->imgChar->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(300, 2));
    const auto& palette = components::KeyPalette();
    // Chunk 1 is pixels 0 to 247 of row 0; chunk 2 runs on into row 1.
    EXPECT_EQ(shown.pixelColor(0, 0), palette[17]);
    EXPECT_EQ(shown.pixelColor(247, 0), palette[17]);
    EXPECT_EQ(shown.pixelColor(248, 0), palette[200]);
    EXPECT_EQ(shown.pixelColor(299, 0), palette[200]);
    EXPECT_EQ(shown.pixelColor(195, 1), palette[200]);
    EXPECT_NE(shown.pixelColor(196, 1), palette[200]);
    w->close();
}
