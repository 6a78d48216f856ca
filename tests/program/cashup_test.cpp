// The cash-up dialog in the real program started in this process, opened by
// the main window's "Cash Up" command: card tips committed through the card
// workers and the stand-in approval program, and a sale re-printed to the
// receipt printer of a till on the simulated till interface.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "components/recordgrid.h"
#include "links/ethernetservers.h"
#include "links/wtcpipserver.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "reports/cashup/fCashUp.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

using reports::cashup::TfrmCashUp;
using testsupport::waitFor;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
// The tests' SQL spells this number out as 3, so a change here needs the same change in the
// inserted rows.
constexpr uint16_t Till = 3;

// Runs the program inside the test process. SetUp() writes settings and records, start() brings
// the program up and connects a simulated interface to it, whileOpen() works the dialog, and
// TearDown() undoes what is process-wide. Each test calls start() itself, after setting the
// environment it needs.
class ProgramCashUp : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before SetBaseName() below replaces it, because TearDown() puts this value back for
        // later tests in the same process.
        baseName = tillstore::BaseName();
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "EthernetInterfaceAddress", address.toString());
        // Port 0 lets the system pick a free port, so start() must ask the server which one it
        // got.
        m.writeInteger(SystemKey, "EthernetInterfacePort", 0);
        for (const char* name : {"ECMServerAddress", "ECMDiscoveryAddress"}) m.writeString(SystemKey, name, address.toString());
        for (const char* name : {"ECMServerPort", "ECMDiscoveryPort"}) m.writeInteger(SystemKey, name, 0);
        m.writeString(SystemKey, "Version", tillstore::ProgramVersionText());
        tillstore::SetBaseName(
            shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        QDir().mkpath(home.file("pb"));
        program = home.file("pb/approval");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/approval"), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A reference to the shared settings, so the setters change them in place for the whole
        // process and TearDown() has to set the defaults again.
        tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        s.SetDefaults();
        s.setEthernetTills(1);
        s.setCardSoftwareChoice(0);
        s.setCardRequestFile(program);
        s.setCardItemText("Bar");
        tillstore::SaveSystemSettings(s);
        seed();
    }
    void TearDown() override {
        // The simulator goes first, so its connection is gone before the program that serves it is
        // ended.
        sim.reset();
        programtest::endInProcess(window);
        // Environment variables belong to the process; one left set would reach the approval
        // programs of the next test.
        for (const char* name : {"STANDIN_ANSWER", "STANDIN_SLEEP_MS", "STANDIN_CAPTURE", "STANDIN_HOLD"}) qunsetenv(name);
        tillstore::SystemSettings().SetDefaults();
        tillstore::SetBaseName(baseName);
    }
    // Till 3 with a receipt printer on its port 1, in location 1.
    void seed() {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::TillStruct> t;
        t.setTillId(Till);
        t.SetDefaults();
        t.setName(QStringLiteral("Bar till"));
        t.setDeviceTypeByte(1);
        t.setAreaNumber(1);
        t.setDate(QDate::currentDate());
        for (int k = 0; k < tillstore::UpdateKindCount; ++k) t.setUpdate(k, 0);
        for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) t.port(k).setPort(0);
        // Index 0 carries port number 1. The reprint test sees it in the message as byte 2, the
        // number plus one.
        t.port(0).setPort(1);
        t.port(0).setDeviceKind(1);
        t.port(0).setOption(0, true);  // every item
        stores->tills().AddRecord(t.data(), t.data(), true);
        tillstore::Record<tillstore::ProdStruct> p;
        p.Construct();
        p.Clear();
        // The same number stands in the PLU column of the reprint test's sale item, which is how
        // "Lager" gets into its text.
        p.setNumber(101);
        p.setDescription(QStringLiteral("Lager"));
        stores->store(tillstore::StoreKind::PLU).PutRecord(101, p.data(), 0, tillstore::ProdStruct::Size);
        tillstore::Record<tillstore::AreaStruct> a;
        a.setNumber(1);
        a.setName(QStringLiteral("Bar"));
        a.setReceiptTrailer(trailer);
        stores->store(tillstore::StoreKind::Area).PutRecord(1, a.data(), 0, tillstore::AreaStruct::Size);
        for (auto k : {tillstore::StoreKind::Till, tillstore::StoreKind::PLU, tillstore::StoreKind::Area})
            ASSERT_TRUE(stores->store(k).SaveFile());
    }
    // The order matters: the server must listen before the simulator can connect, and the
    // connection must stand before the till is reported up. The last wait ends when the program
    // itself lists the till as online, so a test can print to it straight away.
    void start() {
        programtest::startInProcess(window);
        links::TWTCPIPServer* server = links::Ethernet().InterfaceServer();
        ASSERT_TRUE(server && server->listening());
        sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        sim->connectTo(address, server->serverPort());
        ASSERT_TRUE(waitFor([&] { return sim->connected(); }));
        sim->deviceUp(Till, 1);
        ASSERT_TRUE(waitFor([&] {
            tillstore::SRMStruct e;
            return tillstore::OnlineTills() && tillstore::OnlineTills()->FindTill(Till, e);
        }));
    }
    // Works on the running program's own database, so start() must come first. The values fill the
    // question marks in order.
    void exec(const QString& sql, const QVariantList& values = {}) {
        ASSERT_TRUE(localdb::ProgramLocalData());
        localdb::ProgramLocalData()->Database1.exec(sql, values);
    }
    // Gives the first column of each row as text, in the query's order; no rows give an empty
    // list.
    QStringList rows(const QString& sql) {
        platform::LocalQuery q(localdb::ProgramLocalData()->Database1);
        q.add(sql);
        q.Open();
        QStringList out;
        for (; !q.eof(); q.Next()) out << q.field(0).toString();
        q.Close();
        return out;
    }
    // Opens the cash-up from the main window's command and runs `drive` on
    // it once it is up; true when it was driven and has closed again.
    bool whileOpen(const std::function<void(TfrmCashUp&)>& drive) {
        bool driven = false;
        // The poll is started before the command is triggered, so the drive gets its turn even if
        // trigger() returns only once the dialog has closed.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmCashUp* d = TfrmCashUp::Instance();
            if (!d || !d->isVisible() || driven) return;
            // Stopped and marked before the drive runs: the drive may wait and handle events
            // itself, and another tick would then start it a second time.
            poll.stop();
            driven = true;
            drive(*d);
        });
        poll.start();
        QAction* command = shell::MainUi()->item("CashUp1");
        if (!command || !command->isEnabled()) return false;
        command->trigger();
        return waitFor([&] { return driven && !TfrmCashUp::Instance(); }, 60000);
    }
    // Picks the kind 9 records for one till whose message starts with 'D', in the order the
    // simulator holds them. The result is a copy, so waiting for more means calling it again.
    QList<testsupport::InterfaceSimulator::Record> messagesTo(uint16_t id) const {
        QList<testsupport::InterfaceSimulator::Record> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == id && r.message.startsWith('D')) out << r;
        return out;
    }

    // Declared first and therefore destroyed last, after the window and the simulator.
    testsupport::TempProgramFolder home;
    QHostAddress address = testsupport::nextLoopbackAddress();
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<testsupport::InterfaceSimulator> sim;
    QString baseName, program;
    QString trailer = QStringLiteral("THANK YOU");
};

} // namespace

TEST_F(ProgramCashUp, CommitCCTipsCompletesSixTipsFiveAtATimeThroughTheApprovalProgram) {
    home.write("answer.txt", "1003,0\r\n6,123456\r\n");
    qputenv("STANDIN_ANSWER", home.file("answer.txt").toLocal8Bit());
    // Each approval is held until five run at once.
    qputenv("STANDIN_HOLD", home.file("release").toLocal8Bit());
    start();
    // Each tip gets its own amount, 100 for the first up to 600 for the sixth, so the last check
    // would show amounts lost or swapped between rows.
    for (int ref = 1; ref <= 6; ++ref)
        exec("insert into tblTips (DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, ExpiryString, "
             "Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, TipType, TableID) "
             "values (?, 0, ?, 3, 1, 0, '4111111111111111', '1226', ?, 5000, 5000, 500, ?, 0, 0, 4)",
             {QDateTime::currentDateTime().addDays(-1), ref, 100000 + ref, 100 * ref});
    int mostBusy = 0;
    bool emptied = false;
    ASSERT_TRUE(whileOpen([&](TfrmCashUp& d) {
        EXPECT_EQ(d.ggTips->RowList.size(), 6u);
        // Answers yes in place of a question to the user; it must be set before the click that
        // commits the tips.
        d.Confirm = [](const QString&) { return true; };
        d.Button3->click();
        emptied = waitFor(
            [&] {
                // Counted anew at each poll, with a non-zero slot taken as busy. At five the
                // release file is written, once; the held approvals can then finish and free a
                // slot for the sixth tip. Writing it earlier could let some finish before five
                // were running, and the highest count might stay below 5.
                int busy = 0;
                for (const auto& s : d.Slots()->slot) busy += s.load() != 0;
                mostBusy = std::max(mostBusy, busy);
                if (busy == 5 && !home.exists("release")) home.write("release", "");
                return d.ggTips->RowList.empty();
            },
            30000);
        // Clicked even when the wait ran out, so the dialog closes and the failure shows up in the
        // checks below.
        d.cmbOK->click();
    }));
    EXPECT_TRUE(emptied) << "every approved tip left the page";
    EXPECT_EQ(mostBusy, 5) << "five requests at most, the sixth waited for a slot";
    EXPECT_EQ(rows("select State from tblTips order by ID"), QStringList(6, "1"));
    EXPECT_EQ(rows("select TipAmount from tblTips order by ID"),
              (QStringList{"100", "200", "300", "400", "500", "600"}));
}

TEST_F(ProgramCashUp, ReprintOfALongReceiptGoesToTheTillPrinterInTwoPieces) {
    start();
    const QDateTime at = QDateTime::currentDateTime();
    exec("insert into tblSaleHeader (DateTime, SaleID, TillID, LocationID, ClerkID) values (?, 7, 3, 1, 0)", {at});
    // PLU 101 at 450 is the product seeded as "Lager".
    exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (1, 101, 1, 450, 1, '')");
    ASSERT_TRUE(whileOpen([&](TfrmCashUp& d) {
        d.pgeCashUp->setCurrentWidget(d.tabSales);
        d.Button1->click();
        ASSERT_EQ(d.ggSaleHeader->RowList.size(), 1u);
        ASSERT_TRUE(d.btnPrint->isEnabled());
        // The trailer brings the whole text to 300 characters: the heading,
        // the empty location header's line end, the item line, the trailer's.
        const QDateTime now = platform::clock().now();
        // The printed date and time vary in length with the locale, so their size is measured and
        // the trailer makes up the difference.
        const int generated = int((QLocale().toString(now.date(), QLocale::ShortFormat) + ' ' +
                                   QLocale().toString(now.time(), QLocale::LongFormat))
                                      .size());
        // The fixed parts add up to 171; 6 + 8 + 2 and 4 + 8 + 2 are the "From: Bar till" and "To:
        // Bar till" lines with their line ends. With a date and time of 20 characters the heading
        // is 191, and the trailer becomes 300 - 191 - 2 - 34 - 2 = 71 stars.
        const int heading = 42 + 42 + 2 + 6 + 8 + 2 + 4 + 8 + 2 + 11 + generated + 2 + 42;
        const int item = 32 + 2;
        tillstore::RecordStores* st = tillstore::RecordStores::instance();
        // A view onto the record held in the running program's store, so setting the trailer
        // changes what the next print reads, without saving the file.
        const tillstore::AreaStruct area(
            platform::ByteView(st->store(tillstore::StoreKind::Area).FindRecord(1), tillstore::AreaStruct::Size));
        area.setReceiptTrailer(QString(300 - heading - 2 - item - 2, QLatin1Char('*')));
        d.btnPrint->click();
        d.cmbOK->click();
    }));
    ASSERT_TRUE(waitFor([&] { return messagesTo(Till).size() >= 2; }));
    const auto sent = messagesTo(Till);
    ASSERT_EQ(sent.size(), 2);
    // Each message has two leading bytes before its text: 254 characters fill the first piece and
    // the remaining 46 of the 300 go into the second.
    EXPECT_EQ(sent[0].message.size(), 2 + 254);
    EXPECT_EQ(sent[1].message.size(), 2 + 46);
    for (const auto& r : sent) {
        EXPECT_EQ(r.message.left(2), QByteArray("D\x02", 2)) << "port 1 + 1";
        EXPECT_EQ(r.priority, 1);
    }
    // The leading bytes are dropped and the pieces joined, so the checks below hold wherever the
    // cut falls.
    const QByteArray text = sent[0].message.mid(2) + sent[1].message.mid(2);
    EXPECT_TRUE(text.startsWith(QByteArray(40, '-') + "\r\nSOFTWARE REPRINT")) << text.toStdString();
    EXPECT_TRUE(text.contains("From: Bar till\r\nTo: Bar till\r\n"));
    EXPECT_TRUE(text.contains("Lager"));
}
