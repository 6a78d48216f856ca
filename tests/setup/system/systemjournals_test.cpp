// The additional audit journal and additional till data pages, and the
// pager test of the till priority message page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "components/recordgrid.h"
#include "platform/serialport.h"
#include "sales/pager.h"
#include "tillstore/attacheddata.h"
#include "tests/setup/system/systemsite.h"
#include "tests/support/pty.h"
#include "tests/support/waitfor.h"
#include "tillstore/devicerecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::AJLStruct;
using tillstore::DataNameStruct;

namespace {

// Tests pages 63 and 59 by editing grid rows and then checking the store and whether the tills got
// their system update. Page 41 is tested by sending to a pager over a pseudo terminal and by
// listing a till's printer ports. The pager tests replace the global mapping from COM numbers to
// device names before the dialog opens, because the page's port list depends on it. They put it
// back only once the pager is idle.
bool systemFlagged(const SystemSite& site) {
    for (const tillstore::TillStruct& t : site.tills())
        if (t.update(tillstore::ukSystem) == 0) return false;
    return true;
}

// Not the opposite of systemFlagged: when only some tills are flagged, both return false.
bool noneSystemFlagged(const SystemSite& site) {
    for (const tillstore::TillStruct& t : site.tills())
        if (t.update(tillstore::ukSystem) != 0) return false;
    return true;
}

} // namespace

TEST(AuditJournalPage, NewJournalsTakeTheLowestFreeNumberWithTheirExtensionAndFlagNoTill) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(63);
        auto* grid = d.find<TOvcCustomTable1>("ggAJLList");
        for (int i = 0; i < 3; ++i) grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), 3u);
        // Deleting journal 2 and adding again gives number 2.
        grid->MoveActiveCell(rowOfKey(grid, 2), 1);
        // The button deletes the active row, hence the move to journal 2 before it.
        grid->btnDelete->click();
        EXPECT_EQ(rowOfKey(grid, 2), -1);
        grid->btnAdd->click();
        ASSERT_GT(rowOfKey(grid, 2), 0);
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 1), 2, QStringLiteral("/srv/journals")));
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 1), 1, QStringLiteral("ajlx"))) << "3 characters at most";
        // A new ID moves the record to the slot of its number; a number in
        // use is refused.
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 3), 0, QStringLiteral("1")));
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 3), 0, QStringLiteral("9")));
        d.ok();
    }
    ListStruct& store = site.store(StoreKind::AuditJournal);
    auto at = [&](uint16_t n) {
        uint8_t* p = store.FindRecord(n);
        return AJLStruct(platform::ByteView(p, p ? AJLStruct::Size : 0));
    };
    ASSERT_NE(at(1).data(), nullptr);
    EXPECT_EQ(at(1).name(), QStringLiteral("aj1"));
    EXPECT_EQ(at(1).path(), QStringLiteral("/srv/journals"));
    EXPECT_EQ(at(2).name(), QStringLiteral("aj2"));
    EXPECT_EQ(at(2).path(), QString()) << "an empty path: the program folder";
    EXPECT_EQ(store.FindRecord(3), nullptr);
    ASSERT_NE(at(9).data(), nullptr);
    EXPECT_EQ(at(9).number(), 9);
    // The name was made from number 3 when the row was added; changing the number to 9 does not
    // rename the journal.
    EXPECT_EQ(at(9).name(), QStringLiteral("aj3"));
    // Saved to its file.
    ListStruct reread(store);
    // Emptied first, so the two lookups below are answered by the file alone.
    reread.FreeRecords();
    reread.LoadFile();
    EXPECT_NE(reread.FindRecord(9), nullptr);
    EXPECT_EQ(reread.FindRecord(3), nullptr);
    EXPECT_TRUE(noneSystemFlagged(site));
}

TEST(DataNamePage, AnEditedTypeOrDataGivesEveryTillItsSystemUpdateCancelKeepsTheStore) {
    // The same edits run twice, each time on a fresh site, and differ only in closing with OK or
    // with cancel.
    for (bool ok : {true, false}) {
        SystemSite site;
        {
            Dialog d(site);
            d.show(59);
            EXPECT_EQ(d.warnings.size(), 1) << "the warning of the node";
            // Page 59 has to be left before it can be shown anew. The warnings add up, so the
            // second showing brings the count to 2.
            d.show(63);
            d.show(59);
            EXPECT_EQ(d.warnings.size(), 2) << "shown again each time";
            auto* grid = d.find<TOvcCustomTable1>("ggATMList");
            grid->btnAdd->click();
            ASSERT_EQ(rowOfKey(grid, 1), 1);
            ASSERT_TRUE(grid->EditCell(1, 1, QStringLiteral("7")));
            ASSERT_TRUE(grid->EditCell(1, 2, QStringLiteral("1200")));
            if (ok) d.ok();
            else d.cancel();
        }
        uint8_t* p = site.store(StoreKind::DataName).FindRecord(1);
        if (!ok) {
            EXPECT_EQ(p, nullptr);
            EXPECT_TRUE(noneSystemFlagged(site));
            // The record does not exist after cancel, so the field checks below must not run.
            continue;
        }
        ASSERT_NE(p, nullptr);
        const DataNameStruct r(platform::ByteView(p, DataNameStruct::Size));
        // The name was never typed; it came with the new row.
        EXPECT_EQ(r.name(), QStringLiteral("Data name 1"));
        EXPECT_EQ(r.settingNumber(), 7);
        EXPECT_EQ(r.value(), 1200);
        EXPECT_TRUE(systemFlagged(site));
    }
}

namespace {

// Gives COM4 and COM12 a pseudo terminal each and every other number a path that does not exist,
// so only these two can be opened.
struct PagerSite : SystemSite {
    PagerSite() {
        platform::SerialPort::setComDeviceMap([this](int com) {
            if (com == 4) {
                // Runs in whichever thread asks for COM4's device and can hold it there before it
                // has a path. The test arms the hold after the page is shown, so filling the port
                // list is not held up.
                hold.pass();
                return pty4.slaveName();
            }
            if (com == 12) return pty12.slaveName();
            return QStringLiteral("/nonexistent/tty%1").arg(com);
        });
    }
    ~PagerSite() {
        // The pager's worker may still call the mapping, which uses this object's terminals. So
        // the wait comes first, then the mapping is removed, and only then are the members
        // destroyed.
        sales::WaitForPagerIdle(10000);
        platform::SerialPort::setComDeviceMap(nullptr);
    }
    testsupport::PtyPair pty4, pty12;
    testsupport::OpenHold hold;
};

} // namespace

TEST(PagerTest, TheFrameGoesOutOnTheChosenPortWithoutHoldingTheDialog) {
    PagerSite site;
    Dialog d(site);
    d.show(41);
    auto* ports = d.find<QComboBox>("cbxUDMPager");
    // COM12 has no port slot of its own: it is not offered as port 0.
    ASSERT_EQ(ports->count(), 1);
    EXPECT_EQ(ports->itemText(0), QStringLiteral("Port 4"));
    ports->setCurrentIndex(0);
    d.find<QLineEdit>("txtUDMPager")->setText(QStringLiteral("AT"));
    const QString message = QStringLiteral("Hello from the office: the bar closes in ten minutes");
    d.find<QPlainTextEdit>("memUDMMsg")->setPlainText(message);
    // The setup text and the message are each closed by a carriage return, with one more in front:
    // 1 + 2 + 1 + 52 + 1 = 57 bytes here.
    const QByteArray frame = "\rAT\r" + message.toLatin1() + "\r";
    // Armed before the click, as the worker could otherwise pass the open before the test looks.
    site.hold.arm();
    QTest::mouseClick(d.find<QPushButton>("Button2"), Qt::LeftButton);
    // Back from the click while the pager's worker is held at the port's open.
    ASSERT_TRUE(testsupport::waitFor([&] { return site.hold.reached(); })) << "the port was never opened";
    // Had the click opened the port in this thread, it would have been stuck in the hold and could
    // return only after the hold gave up.
    EXPECT_FALSE(site.hold.gaveUp()) << "the dialog waited for the port";
    // Still empty while the worker is held, so the bytes read below were written after the
    // release.
    EXPECT_TRUE(site.pty4.readAvailable().isEmpty());
    site.hold.release();
    const QByteArray got = site.pty4.readExactly(int(frame.size()));
    EXPECT_EQ(got, frame);
    EXPECT_TRUE(d.warnings.isEmpty()) << "the pager test reports nothing";
}

TEST(PagerTest, WithNoPagerPortNothingIsSentAndNothingShown) {
    SystemSite site;
    platform::SerialPort::setComDeviceMap([](int com) { return QStringLiteral("/nonexistent/tty%1").arg(com); });
    {
        Dialog d(site);
        d.show(41);
        auto* ports = d.find<QComboBox>("cbxUDMPager");
        ASSERT_EQ(ports->count(), 1);
        EXPECT_EQ(ports->itemText(0), QStringLiteral("None"));
        QTest::mouseClick(d.find<QPushButton>("Button2"), Qt::LeftButton);
        // Waits before looking at the warnings and before the mapping is removed, so no late pager
        // work can follow either.
        EXPECT_TRUE(sales::WaitForPagerIdle(1000));
        EXPECT_TRUE(d.warnings.isEmpty());
    }
    platform::SerialPort::setComDeviceMap(nullptr);
}

TEST(PrinterPortList, ReceiptAndJournalPortsOneToThreeInPortOrder) {
    SystemSite site;
    {
        uint8_t* p = site.store(StoreKind::Till).FindRecord(1);
        const tillstore::TillStruct t = tillView(p);
        // Two entries must be left out, each for one reason: port 4 has the receipt kind but lies
        // above 3, and port 3 is in range but has kind 5, neither receipt nor journal.
        struct P { int number, kind; } ports[] = {{1, 1}, {2, 9}, {4, 1}, {3, 5}};
        for (int k = 0; k < 4; ++k) {
            t.port(k).setInUse(1);
            t.port(k).setPort(ports[k].number);
            t.port(k).setDeviceKind(ports[k].kind);
        }
        ASSERT_TRUE(site.store(StoreKind::Till).SaveFile());
    }
    Dialog d(site);
    d.show(41);
    auto* till = d.find<QComboBox>("cbxUDMPrinterTill");
    auto* port = d.find<QComboBox>("cbxUDMPrinterPort");
    ASSERT_GE(till->count(), 1);
    till->setCurrentIndex(0);
    // Emitted by hand because setCurrentIndex does not raise activated; Qt keeps that signal for
    // choices made by the user.
    emit till->activated(0);
    ASSERT_EQ(port->count(), 2);
    EXPECT_EQ(port->itemText(0), QStringLiteral("Receipt(1)"));
    // The entry's ID is the port number, so port 1 is found at index 0 and port 2 at index 1.
    EXPECT_EQ(tillstore::ComboBoxFindID(port, 1), 0);
    EXPECT_EQ(port->itemText(1), QStringLiteral("Journal(2)"));
    EXPECT_EQ(tillstore::ComboBoxFindID(port, 2), 1);
    // A till missing from the till copy has none.
    till->setCurrentIndex(-1);
    till->setEditText(QStringLiteral("40"));
    // With index -1 only the typed 40 names the till. The two entries of the till chosen before
    // must be cleared, not left standing.
    emit till->activated(-1);
    EXPECT_EQ(port->count(), 0);
}
