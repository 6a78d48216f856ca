#include <gtest/gtest.h>
#include <vector>
#include <QDir>
#include <QProcess>

#include "platform/bytes.h"
#include "platform/printing.h"
#include "tests/program/tillrun.h"
#include "tests/support/hex.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using namespace programtest;
using namespace tillstore;
using testsupport::hex;

namespace {

constexpr uint16_t Source = 31, Printer = 32, Backup = 33;

// Print text from the source till: 0x00, the destination, 'D', the port.
QByteArray printJob(uint16_t destination, uint8_t port, const QByteArray& text) {
    QByteArray m(5, '\0');
    platform::ByteView v(m);
    v.setU16(1, destination);
    v.setU8(3, 'D');
    v.setU8(4, port);
    return m + text;
}

// What the till gets of a job: the source in place of the destination.
QByteArray delivered(uint8_t port, const QByteArray& text) { return printJob(Source, port, text); }

QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(20000)) return QStringLiteral("<pdftotext did not run: %1>").arg(p.errorString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ProgramPrintRedirection : public TillInterfaceRun {
protected:
    // Each till's first port entry is its port number 0, which messages name
    // as port 1. The printer till's has its backup on the backup till's port
    // number 1 (named 2); the source till's prints on the server's PDF
    // printer.
    void seed() {
        auto stores = RecordStores::Create();
        for (uint16_t id : {Source, Printer, Backup}) {
            std::vector<uint8_t> t(TillStruct::Size, 0);
            const TillStruct till(platform::ByteView(t.data(), t.size()));
            till.setTillId(id);
            till.SetDefaults();
            const TillPortStruct port = till.port(0);
            port.setInUse(1);
            port.setPort(0);
            if (id == Printer) port.setSecondaryPrinter(int32_t(uint32_t(Backup) | 1u << 24));
            if (id == Source) port.setPrinterName(platform::PdfPrinterName);
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    // The print messages a till got (type 0x00).
    QList<QByteArray> printsTo(uint16_t tillId) const {
        QList<QByteArray> out;
        for (const QByteArray& m : messagesTo(tillId))
            if (!m.isEmpty() && m[0] == '\0') out.append(m);
        return out;
    }
    bool waitForPrints(uint16_t tillId, int n) const {
        return testsupport::waitFor([&] { return printsTo(tillId).size() >= n; });
    }
};

} // namespace

// While the printer till is offline its jobs go to the backup till's port;
// once it is back they go to it; when neither takes a job it goes back to
// the till that sent it; and a job for the server lands in the PDF printer.
TEST_F(ProgramPrintRedirection, JobsGoToTheBackupThePrinterTheSourceAndTheServer) {
    seed();
    start();
    sim->deviceUp(Source, 1);
    sim->deviceUp(Backup, 3);

    sim->message(Source, 1, printJob(Printer, 1, "Order 1\r\n"));
    ASSERT_TRUE(waitForPrints(Backup, 1)) << stderrText();
    EXPECT_EQ(printsTo(Backup), QList<QByteArray>{delivered(2, "Order 1\r\n")});
    EXPECT_TRUE(journalHas(home->path(), "Printer Redirection from 32 to Backup till 33"));

    sim->deviceUp(Printer, 2);
    sim->message(Source, 1, printJob(Printer, 1, "Order 2\r\n"));
    ASSERT_TRUE(waitForPrints(Printer, 1)) << stderrText();
    EXPECT_EQ(printsTo(Printer), QList<QByteArray>{delivered(1, "Order 2\r\n")});
    EXPECT_TRUE(journalHas(home->path(), "Printer Redirection sent to Destination 32, PortID: 1, Length 14"));

    sim->deviceDown(Printer);
    sim->deviceDown(Backup);
    sim->message(Source, 1, printJob(Printer, 1, "Order 3\r\n"));
    ASSERT_TRUE(waitForPrints(Source, 1)) << stderrText();
    EXPECT_EQ(printsTo(Source), QList<QByteArray>{delivered(1, "Order 3\r\n")});
    EXPECT_EQ(printsTo(Backup).size(), 1);
    EXPECT_EQ(printsTo(Printer).size(), 1);

    sim->message(Source, 1, printJob(1, 1, "Server copy\r\nSecond line\r\n"));
    const QDir prints(home->path() + "Prints");
    ASSERT_TRUE(testsupport::waitFor([&] { return prints.entryList({"*.pdf"}, QDir::Files).size() == 1; }))
        << activityJournal().toStdString();
    ASSERT_TRUE(journalHas(home->path(), "Printer Redirection printed on Corvix PDF"));
    const QString text = pdfText(prints.filePath(prints.entryList({"*.pdf"}, QDir::Files).first()));
    EXPECT_TRUE(text.contains("Server copy")) << text.toStdString();
    EXPECT_TRUE(text.contains("Second line")) << text.toStdString();
    EXPECT_LT(text.indexOf("Server copy"), text.indexOf("Second line"));
    stop();
}

// A job whose last part never came waits; the minute job sends it to its
// destination once that till is up and the part is more than 10 s old. A
// whole job another till sends the printer once it is up goes at once and
// comes first: the printer's coming up did not send the part.
TEST_F(ProgramPrintRedirection, UnfinishedJobIsSentByTheMinuteJob) {
    seed();
    start({"CORVIX_TEST_CLOCK=2026-12-14T10:00:00*30"});
    sim->deviceUp(Source, 1);
    sim->deviceUp(Backup, 3);
    QByteArray part = printJob(Printer, 1, QByteArray(250, 'z'));
    ASSERT_EQ(part.size(), 255);
    sim->message(Source, 1, part);
    sim->deviceUp(Printer, 2);
    sim->message(Backup, 1, printJob(Printer, 1, "Whole job\r\n"));
    ASSERT_TRUE(waitForPrints(Printer, 1)) << stderrText();
    EXPECT_EQ(printsTo(Printer).first(), printJob(Backup, 1, "Whole job\r\n"));
    ASSERT_TRUE(waitForPrints(Printer, 2)) << stderrText();
    EXPECT_EQ(printsTo(Printer), (QList<QByteArray>{printJob(Backup, 1, "Whole job\r\n"), delivered(1, QByteArray(250, 'z'))}));
    stop();
}
