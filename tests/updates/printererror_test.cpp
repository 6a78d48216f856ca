// The printer-error window: jobs built from their chunks, the printer list
// from the till ports, and the operator's send, save, print and delete.
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "dispatch/families.h"
#include "platform/settings.h"
#include "services/registry.h"
#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/tillrecords.h"
#include "components/treelistwrapper.h"
#include "updates/fPrinterError.h"
#include "updates/updateengine.h"

namespace {

// The online-till list over the test's own till store.
tillstore::TActiveTills::Setup storeSetup() {
    // Only the till store is set, the one shared through RecordStores, so tills added by a test
    // can be found by the online list.
    tillstore::TActiveTills::Setup setup;
    setup.tillStore = &tillstore::RecordStores::instance()->tills();
    return setup;
}

using tillstore::TillStruct;
using updates::TfrmPrinterError;

// A print message payload: type, destination, sub-code, port byte, text.
QByteArray printMessage(uint16_t destination, uint8_t port, const QByteArray& text, char type = 0x7F) {
    // The text starts after a header of five bytes, so a message is five longer than its text:
    // "two" makes 8 and 250 characters make 255. The destination goes low byte first.
    QByteArray m(5, '\0');
    m[0] = type;
    m[1] = char(destination & 0xFF);
    m[2] = char(destination >> 8);
    m[3] = 'D';
    m[4] = char(port);
    return m + text;
}

// The pointer is valid only as long as the array. The tests pass temporaries, which last until the
// call they are used in has returned, so the result must not be stored.
const uint8_t* bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// Answers a message box while the tested call is blocked in it. Such a box runs its own event
// loop, in which the timer still fires, so the object has to exist before the click that opens the
// box and until that click returns.
struct Answer {
    explicit Answer(QMessageBox::StandardButton button) {
        QObject::connect(&timer, &QTimer::timeout, [this, button] {
            // The timer also fires when no box is open or another kind of window is on top; the
            // cast then gives null and the next tick tries again.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // The text is taken before the click, since the click closes the box. A test can so
            // check which question was asked as well as what followed from the answer.
            texts << box->windowTitle() + QStringLiteral(": ") + box->text();
            // The box must offer this button, as button() returns null for one it does not have.
            box->button(button)->click();
        });
        timer.start(10);
    }
    QTimer timer;
    QStringList texts;
};

// Each test starts with two tills in the store, from whose ports the printer list is built, and
// with empty settings, so that a layout or printer saved by one test is not found by the next.
class PrinterErrorTest : public senderfixture::SenderTest {
protected:
    PrinterErrorTest() {
        platform::SettingsStore::reset();
        // Of these four ports the list shows only port 0, a receipt printer of kind 1, and port 1,
        // a journal of kind 9. Port 4 is left out although its kind is 1, and so is port 2 with
        // kind 5.
        addTill(3, "Bar", {{0, 1}, {1, 9}, {4, 1}, {2, 5}});
        addTill(4, "Kitchen", {{0, 9}});
    }
    // Port entries as (port number, device kind).
    void addTill(uint16_t id, const char* name, std::initializer_list<std::pair<int, int>> ports) {
        tillstore::Record<TillStruct> t;
        t.setTillId(id);
        t.SetDefaults();
        t.setName(QString::fromLatin1(name));
        int k = 0;
        // The kinds are cleared first, so that only the ports named by the test can reach the
        // printer list, whatever the defaults hold.
        for (int p = 0; p < TillStruct::PortCount; ++p) t.port(p).setDeviceKind(0);
        // The index k is the place in the record and not the port number: the third entry of Bar
        // holds port 4. The list must not be longer than PortCount.
        for (auto [port, kind] : ports) {
            t.port(k).setPort(port);
            t.port(k++).setDeviceKind(kind);
        }
        store(tillstore::StoreKind::Till).AddRecord(t.data(), t.data(), true);
    }
    // Writes each row as source till, destination, port, text and, in brackets, the flag that is 1
    // for a complete job and 0 for one that still expects a chunk. A zero byte in the text appears
    // as \00.
    static QStringList rows(const TfrmPrinterError& w) {
        QStringList out;
        for (int i = 0; i < w.ggPrintErrors->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = w.ggPrintErrors->topLevelItem(i);
            out << QStringLiteral("%1>%2:%3 %4 [%5]")
                       .arg(r->text(0), r->text(1), r->text(2), QString::fromLatin1(w.RowData(i)), r->text(4));
        }
        return out;
    }
};

TEST_F(PrinterErrorTest, ChunksMakeJobs) {
    TfrmPrinterError w;
    const QByteArray full(250, 'a');
    // A message of 255 bytes is a full chunk and leaves its job open, so the next one for the same
    // printer is added to it. A shorter message ends the job, even with no text at all.
    w.AddPrintMessage(31, bytes(printMessage(32, 1, full)), 255);
    w.AddPrintMessage(31, bytes(printMessage(32, 1, "")), 5);          // ends the open job
    w.AddPrintMessage(31, bytes(printMessage(32, 1, "two")), 8);       // a new job: the last was complete
    w.AddPrintMessage(31, bytes(printMessage(32, 1, full)), 255);      // opens a job
    // The length is given because the text has a zero byte in it, at which a plain string would
    // stop. The full job above it stays open with flag 0: a chunk is compared with the last row
    // only, so "end" starts a row of its own.
    w.AddPrintMessage(31, bytes(printMessage(32, 2, QByteArray("x\0y", 3), 0)), 8);   // another port: a new row
    w.AddPrintMessage(31, bytes(printMessage(32, 1, "end")), 8);       // only the last row continues
    const QByteArray data = QByteArray("\x63\x00print", 7);
    // The pointer is moved past the two leading bytes while the length still counts them: 7 is
    // passed and the five characters of "print" arrive. Such data names no printer, hence 0:0.
    w.AddPrintData(40, bytes(data) + 2, data.size());
    // Without a full header there is no destination, port or text to read, yet the message still
    // gets a row, so the operator sees that something failed.
    w.AddPrintMessage(31, bytes(QByteArray("\x7F\x20", 2)), 2);        // shorter than its header
    EXPECT_EQ(rows(w), (QStringList{
                           QStringLiteral("31>32:1 %1 [1]").arg(QString(250, 'a')),
                           QStringLiteral("31>32:1 two [1]"),
                           QStringLiteral("31>32:1 %1 [0]").arg(QString(250, 'a')),
                           QStringLiteral("31>32:2 x\\00y [1]"),
                           QStringLiteral("31>32:1 end [1]"),
                           QStringLiteral("40>0:0 print [1]"),
                           QStringLiteral("31>0:0  [1]"),
                       }));
}

// Each job's row is 34 high, its text in a read-only fixed-pitch memo with
// its own vertical scroll bar that follows the job as its chunks come.
TEST_F(PrinterErrorTest, AJobsTextShowsInAFixedPitchMemoOnARowOf34) {
    TfrmPrinterError w;
    w.show();
    w.AddPrintMessage(31, bytes(printMessage(32, 1, QByteArray(250, 'a'))), 255);
    w.AddPrintMessage(31, bytes(printMessage(32, 1, "end")), 8);
    w.AddPrintMessage(31, bytes(printMessage(32, 2, "two")), 8);
    // Three messages make two rows, as the second continues the full chunk before it.
    ASSERT_EQ(w.ggPrintErrors->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* row = w.ggPrintErrors->topLevelItem(i);
        EXPECT_EQ(w.ggPrintErrors->visualItemRect(row).height(), 34) << i;
        // The cast gives null if the cell has no widget or one of another class, so the check
        // below covers both.
        auto* memo = qobject_cast<QPlainTextEdit*>(w.ggPrintErrors->itemWidget(row, TfrmPrinterError::Data));
        ASSERT_NE(memo, nullptr) << i;
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The text is held twice, in the cell and in the memo, and a new chunk has to reach both.
        EXPECT_EQ(memo->toPlainText(), row->text(TfrmPrinterError::Data)) << i;
    }
    // The memo of the first row was made for the first chunk; that it also ends with the second
    // shows that it is updated and not just filled once.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(w.ggPrintErrors->itemWidget(w.ggPrintErrors->topLevelItem(0), TfrmPrinterError::Data))
                  ->toPlainText(),
              QString(250, 'a') + QStringLiteral("end"));
}

// The list's widths, order and sort are the operator's: the next window
// opens with them, the flag column still hidden.
TEST_F(PrinterErrorTest, TheListLayoutIsKeptForTheNextWindow) {
    {
        // The block ends the first window's life, so its layout has been saved by the time the
        // settings are read and the second window opens.
        TfrmPrinterError w;
        w.ggPrintErrors->setColumnWidth(TfrmPrinterError::Data, 333);
        // moveSection counts in positions on screen, whereas the column constants are logical
        // numbers, so the column is first looked up by visualIndex.
        w.ggPrintErrors->header()->moveSection(w.ggPrintErrors->header()->visualIndex(TfrmPrinterError::Data), 0);
        w.ggPrintErrors->SortByColumn(TfrmPrinterError::TillID, components::csDown);
    }
    // Each width is stored under the list's name and the column's name, so renaming either would
    // lose the operator's saved widths.
    EXPECT_EQ(platform::SettingsStore::user().readInteger(QStringLiteral("Software\\Kelvo POS\\Corvix\\Grids\\ggPrintError"),
                                                          QStringLiteral("ggPrintErrors_DataWidth")),
              333);
    TfrmPrinterError w;
    EXPECT_EQ(w.ggPrintErrors->columnWidth(TfrmPrinterError::Data), 333);
    EXPECT_EQ(w.ggPrintErrors->header()->visualIndex(TfrmPrinterError::Data), 0);
    EXPECT_EQ(w.ggPrintErrors->sortedColumn(), int(TfrmPrinterError::TillID));
    EXPECT_EQ(w.ggPrintErrors->sortOrder(), components::csDown);
    EXPECT_TRUE(w.ggPrintErrors->isColumnHidden(TfrmPrinterError::LastMsg));
}

TEST_F(PrinterErrorTest, ResentChunkTakesTextFromTheStoredMessage) {
    TfrmPrinterError w;
    const QByteArray stored = printMessage(77, 9, "Order 3\r\n", 0);
    const QByteArray current = printMessage(32, 1, "", 0);
    // Only the text and the length come from the stored message. Destination and port are those of
    // the current one, so the row shows 32:1 and not 77:9.
    w.AddResentPrintMessage(31, bytes(stored), bytes(current), stored.size());
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("31>32:1 Order 3\r\n [1]")});
}

TEST_F(PrinterErrorTest, PrinterListAndRememberedChoice) {
    // A printer is remembered as one number: the till in the low 16 bits, the device kind from bit
    // 16 and the port from bit 24. Kitchen is till 4, kind 9, port 0: 4 + 9 * 65536 = 589828.
    const int32_t kitchen = int32_t(4u | 9u << 16);
    services::WriteRegInteger(QStringLiteral("OtherPrinter"), kitchen, services::regsection::PrinterError,
                              services::HKEY_LOCAL_MACHINE);
    {
        TfrmPrinterError w;
        QStringList items;
        for (int i = 0; i < w.cbxOther->count(); ++i) items << w.cbxOther->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("Bar(0, Receipt)"), QStringLiteral("Bar(1, Journal)"),
                                      QStringLiteral("Kitchen(0, Journal)")}));
        EXPECT_EQ(w.cbxOther->currentText(), QStringLiteral("Kitchen(0, Journal)"));
        // Bar's journal is till 3, kind 9, port 1: 3 + 589824 + 16777216 = 17367043. The same
        // number is saved as the operator's choice below.
        EXPECT_EQ(tillstore::AttachedDataOf(w.cbxOther, 1)->ID, int32_t(3u | 9u << 16 | 1u << 24));
        w.cbxOther->setCurrentIndex(1);
        // Refreshing the list must keep the operator's choice instead of going back to the stored
        // one, which is still Kitchen.
        w.RefreshPrinters();
        EXPECT_EQ(w.cbxOther->currentIndex(), 1);
        w.cmbCancel->click();
        // The instance is cleared when the window closes, although the object itself lives until
        // the end of the block.
        EXPECT_EQ(TfrmPrinterError::Instance(), nullptr);
    }
    // Leaving through the cancel button still keeps the chosen printer: the button closes the
    // window and does not undo the choice.
    EXPECT_EQ(services::ReadRegInteger(QStringLiteral("OtherPrinter"), services::regsection::PrinterError,
                                       services::HKEY_LOCAL_MACHINE, 0),
              int32_t(3u | 9u << 16 | 1u << 24));
    // A printer no longer listed: the first item.
    services::WriteRegInteger(QStringLiteral("OtherPrinter"), 12345, services::regsection::PrinterError,
                              services::HKEY_LOCAL_MACHINE);
    TfrmPrinterError w;
    EXPECT_EQ(w.cbxOther->currentIndex(), 0);
}

TEST_F(PrinterErrorTest, SendSaveAndPrintTheSelectedJobs) {
    tillstore::TActiveTills online(tillstore::TActiveTills::OnlineList,
                                   storeSetup());
    tillstore::TActiveTills* previous = tillstore::OnlineTills();
    tillstore::TActiveTills* seen = tillstore::SeenTills();
    tillstore::InstallActiveTills(&online, seen);
    tillstore::SRMStruct e;
    online.TillOnline(e, 3, 0, false, 0, QString());

    TfrmPrinterError w;
    // The length is 21: five bytes of header and 16 of text, counting the tab and both line ends.
    w.AddPrintMessage(31, bytes(printMessage(32, 1, "Line 1\r\nLine\t2\r\n")), 21);
    w.AddPrintMessage(40, bytes(printMessage(32, 1, "Other")), 10);
    // Only the first job is selected, so nothing of "Other" may be printed, saved or sent.
    w.ggPrintErrors->topLevelItem(0)->setSelected(true);
    // For printing, the tab is dropped and the text is split at its line ends. The last line end
    // leaves an empty line before the closing rule.
    EXPECT_EQ(w.PrintLines(), (QStringList{QString(41, '='), QStringLiteral("Line 1"), QStringLiteral("Line2"),
                                           QString(), QString(41, '=')}));
    ASSERT_TRUE(w.SaveSelected(home.file("saved.txt")));
    QFile saved(home.file("saved.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file keeps the bytes as they came, with the tab that printing drops.
    EXPECT_EQ(saved.readAll(), QByteArray("Line 1\r\nLine\t2\r\n"));

    w.cbxOther->setCurrentIndex(1);   // Bar(1, Journal), till 3 online
    {
        Answer no(QMessageBox::No);
        // The button sends the selected jobs first and asks about deleting them afterwards, so the
        // job has gone out even though the answer is No.
        w.btnUpgrade->click();
        EXPECT_EQ(no.texts, QStringList{QStringLiteral("Warning: Do you wish to delete the selected items")});
    }
    // Only the selected job, to the chosen till's port 1.
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts.front().tillId, 3);
    // Port 1 is sent with sub-code 2.
    EXPECT_EQ(queue.localTexts.front().subCode, 2);
    EXPECT_TRUE(queue.localTexts.front().text.startsWith(QStringLiteral("Line 1")));
    // After No both rows stay, and the first is still selected for the second click.
    EXPECT_EQ(w.ggPrintErrors->topLevelItemCount(), 2);
    {
        Answer yes(QMessageBox::Yes);
        w.btnUpgrade->click();
    }
    // After Yes only the selected row goes; the job from till 40 remains.
    EXPECT_EQ(w.ggPrintErrors->topLevelItemCount(), 1);
    {
        Answer yes(QMessageBox::Yes);
        // With true the selection does not matter: the rest of the list is deleted after a
        // question with its own wording.
        w.DeleteRows(true);
        EXPECT_EQ(yes.texts, QStringList{QStringLiteral("Warning: Do you wish to delete the all items")});
    }
    EXPECT_EQ(w.ggPrintErrors->topLevelItemCount(), 0);
    // With no job left only the opening rule is printed; each job adds its lines and a closing
    // rule.
    EXPECT_EQ(w.PrintLines(), QStringList{QString(41, '=')});
    // The former lists go back before the local one is destroyed, as the global would otherwise
    // point to it.
    tillstore::InstallActiveTills(previous, seen);
}

TEST_F(PrinterErrorTest, TheEngineOpensOneWindowOnDemand) {
    updates::RegisterUpdateEngine();
    dispatch::UpdateEngine* engine = dispatch::Updates();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(TfrmPrinterError::Instance(), nullptr);
    const QByteArray m = printMessage(32, 1, "Lost");
    // The first message opens the window by itself. It is not modal, so the operator can go on
    // working with the rest of the program.
    ASSERT_TRUE(engine->ShowPrinterErrorMessage(31, bytes(m), m.size()));
    TfrmPrinterError* w = TfrmPrinterError::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    // An open window is reused, with its rows: the pointer is the same and the job is still
    // listed.
    ASSERT_TRUE(engine->OpenPrinterErrorWindow());
    EXPECT_EQ(TfrmPrinterError::Instance(), w);
    EXPECT_EQ(rows(*w), QStringList{QStringLiteral("31>32:1 Lost [1]")});
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(TfrmPrinterError::Instance(), nullptr);
    // The engine is registered globally, so it is taken out again for the tests that follow.
    dispatch::RegisterUpdateEngine(nullptr);
}

} // namespace
