// The till setup dialog in the real program: opened by launch command 2 over
// the main window's local endpoint; its OK makes the copies the program's
// live stores.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QApplication>
#include <QImage>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/bytes.h"
#include "platform/localipc.h"
#include "links/ethernetservers.h"
#include "links/wtcpipserver.h"
#include "platform/settings.h"
#include "services/dialogregistry.h"
#include "setup/tills/fTills.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "tests/program/dialoginprogram.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "components/recordgrid.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace {

class TillDialogInProgram : public programtest::DialogInProgram<setup::tills::TfrmTills> {};

} // namespace

TEST_F(TillDialogInProgram, LaunchCommandTwoOpensItAndItsOKMakesTheCopiesLive) {
    const tillstore::ListStruct* before = &tillstore::RecordStores::instance()->tills();
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(2); },
                         [](setup::tills::TfrmTills& d) {
                             EXPECT_EQ(d.windowTitle(), QStringLiteral("Till Setup"));
                             d.cmbOK->click();
                         }));
    EXPECT_NE(&tillstore::RecordStores::instance()->tills(), before) << "the copy became the live store";
}

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// The dialog open in the program while tills come and go behind a simulated
// till interface.
class TillDialogWithTills : public programtest::DialogInProgram<setup::tills::TfrmTills> {
protected:
    void SetUp() override {
        ASSERT_TRUE(endpoints.isValid());
        platform::setLocalEndpointFolder(endpoints.path());
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "EthernetInterfaceAddress", address.toString());
        m.writeInteger(SystemKey, "EthernetInterfacePort", 0);
        for (const char* name : {"ECMServerAddress", "ECMDiscoveryAddress"}) m.writeString(SystemKey, name, address.toString());
        for (const char* name : {"ECMServerPort", "ECMDiscoveryPort"}) m.writeInteger(SystemKey, name, 0);
        m.writeString(SystemKey, "Version", tillstore::ProgramVersionText());
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(
            shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        s.setEthernetTills(1);
        tillstore::SaveSystemSettings(s);
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(3);
        t.SetDefaults();
        t.setName(QStringLiteral("Front Bar"));
        stores->tills().AddRecord(t.data(), t.data(), true);
        tillstore::Record<tillstore::TillStruct> four;
        four.setTillId(4);
        four.SetDefaults();
        four.setName(QStringLiteral("Lounge"));
        four.setDeviceTypeByte(12);  // a kind that takes snapshots
        stores->tills().AddRecord(four.data(), four.data(), true);
        ASSERT_TRUE(stores->tills().SaveFile());
        programtest::startInProcess(window);
        links::TWTCPIPServer* server = links::Ethernet().InterfaceServer();
        ASSERT_TRUE(server && server->listening());
        sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        sim->connectTo(address, server->serverPort());
        ASSERT_TRUE(testsupport::waitFor([&] { return sim->connected(); }));
    }
    void TearDown() override {
        sim.reset();
        DialogInProgram::TearDown();
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    static void selectRow(setup::tills::TfrmTills& d, uint32_t key) {
        for (size_t i = 0; i < d.ggTillList->RowList.size(); ++i)
            if (d.ggTillList->RowList[i]->Key == key) d.ggTillList->MoveActiveCell(int(i) + 1, 1);
    }
    QList<QByteArray> messagesTo(uint16_t id) const {
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == id) out << r.message;
        return out;
    }
    static bool hasRow(setup::tills::TfrmTills& d, uint32_t key) {
        for (components::GridRow* r : d.ggTillList->AllRowList)
            if (r->Key == key) return true;
        return false;
    }

    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<testsupport::InterfaceSimulator> sim;
    QString baseName;
};

} // namespace

// A till first heard from while the dialog is open gets its row at once,
// and the dialog's live records are the ones the online list updates.
TEST_F(TillDialogWithTills, ATillHeardFromWhileTheDialogIsOpenGetsItsRow) {
    ASSERT_TRUE(whenOpen([&] { services::OpenDialog(services::DialogId::Tills, nullptr); },
                         [&](setup::tills::TfrmTills& d) {
                             EXPECT_TRUE(hasRow(d, 3));
                             EXPECT_FALSE(hasRow(d, 9));
                             // The Active cell draws a picture once its till is online.
                             const auto activePicture = [&d](uint32_t key) {
                                 for (size_t i = 0; i < d.ggTillList->RowList.size(); ++i)
                                     if (d.ggTillList->RowList[i]->Key == key)
                                         return d.ggTillList->model()->index(int(i), 0).data(Qt::DecorationRole);
                                 return QVariant();
                             };
                             EXPECT_FALSE(activePicture(3).isValid());
                             sim->deviceUp(3, 1);
                             EXPECT_TRUE(testsupport::waitFor(
                                 [&] {
                                     const QVariant v = activePicture(3);
                                     return v.canConvert<QImage>() && v.value<QImage>() == d.ActiveEthernet;
                                 }))
                                 << "the online list's news reaches the open dialog's Active column";
                             // Any message of an unknown till records it.
                             sim->message(9, 2, QByteArray("\xEE", 1));
                             EXPECT_TRUE(testsupport::waitFor([&] { return hasRow(d, 9); }));
                             EXPECT_NE(d.LiveTill(9), nullptr);
                             tillstore::SRMStruct e9;
                             EXPECT_TRUE(tillstore::OnlineTills()->FindTill(9, e9));
                             tillstore::SRMStruct e;
                             EXPECT_TRUE(tillstore::OnlineTills()->FindTill(3, e));
                             d.cmbCancel->click();
                         }));
}

namespace {

// Runs `ask`, answering the message box it shows once that is up; the box's
// title and text, "" when none came up.
QString answerBoxOf(const std::function<void()>& ask, QMessageBox::StandardButton answer) {
    QString asked;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        asked = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(answer)->click();
    });
    poll.start();
    ask();
    return asked;
}

} // namespace

// Opened by launch command 2 with till 4 online on the simulated interface:
// a snapshot answered No, "&Snoop" twice, a snapshot answered Yes. The
// frames reach the till in that order, and the live record's snoop byte
// follows the requests.
TEST_F(TillDialogWithTills, SnoopAndSnapshotFramesReachTheTillOverTheLink) {
    sim->deviceUp(4, 1);
    ASSERT_TRUE(testsupport::waitFor([] {
        tillstore::SRMStruct e;
        return tillstore::OnlineTills() && tillstore::OnlineTills()->FindTill(4, e);
    }));
    QList<uint8_t> snoop;
    QStringList asked;
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(2); },
                         [&](setup::tills::TfrmTills& d) {
                             selectRow(d, 4);
                             ASSERT_EQ(d.tillOf(d.CurrentTill()).tillId(), 4);
                             ASSERT_TRUE(d.Snapshot1->isVisible()) << "a kind that takes snapshots";
                             uint8_t* live = d.LiveTill(4);
                             ASSERT_NE(live, nullptr);
                             for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
                                 if (answer == QMessageBox::Yes)
                                     for (int i = 0; i < 2; ++i) {
                                         d.mitSnoop->trigger();
                                         snoop << live[19];
                                         EXPECT_EQ(d.mitSnoop->isChecked(), live[19] == 1);
                                     }
                                 asked << answerBoxOf([&] { d.Snapshot1->trigger(); }, answer);
                             }
                             d.cmbCancel->click();
                         }));
    EXPECT_EQ(snoop, QList<uint8_t>({1, 0}));
    const QString warning = QStringLiteral(
        "Warning|Requesting a snapshot will generate heavy network traffic & may adversly affect Kelvonet "
        "performance. It is recommended that this functionality only be utilised when the site is not trading. "
        "\r\n\r\nDo you wish to continue?");
    EXPECT_EQ(asked, QStringList({warning, warning}));
    ASSERT_TRUE(testsupport::waitFor([&] { return messagesTo(4).size() >= 3; }));
    const QList<QByteArray> sent = messagesTo(4);
    EXPECT_EQ(sent[0], QByteArray("\x70\x56\x0A", 3)) << "the snapshot answered No sent nothing";
    EXPECT_EQ(sent[1], QByteArray("\x70\x56\x63", 3));
    EXPECT_EQ(sent[2], QByteArray("\x01\x08\xFF", 3));
}
