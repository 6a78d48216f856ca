#include <gtest/gtest.h>

#include <cstring>
#include <QDir>
#include <QFile>

#include "dispatch/families.h"
#include "dispatch/functions.h"
#include "dispatch/printredirection.h"
#include "dispatch/processstruct.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/printing.h"
#include "tests/dispatch/fixture.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/tilllookup.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {

// Wall time as it runs, tick count where the test puts it.
class TickClock : public platform::Clock {
public:
    uint32_t ticks() const override { return ticks_; }
    void advance(uint32_t ms) { ticks_ += ms; }

private:
    uint32_t ticks_ = 1000;
};

constexpr uint16_t Source = 21, Printer = 22, Backup = 23;

// 0x00, destination, 'D', port, then text up to `length` bytes in all.
Process_Struct printPart(uint16_t source, uint16_t destination, uint8_t port, int length, char fill = 'x') {
    QByteArray b = bytes({0x00, destination & 0xFF, destination >> 8, 'D', port});
    b += QByteArray(std::max(0, length - 5), fill);
    return Process_Struct(source, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
}

struct Window : UpdateEngine {
    void CloseTillUpdateRecord(uint32_t, int) override {}
    bool StartRAMCodeDownload(uint32_t, const TillStruct&, const SRMStruct&) override { return true; }
    bool TillHasPendingUpdates(const TillStruct&) override { return false; }
    bool OpenPrinterErrorWindow() override {
        ++opened;
        return true;
    }
    bool AddResentPrintMessage(uint16_t till, const uint8_t* stored, const uint8_t* current, int length) override {
        resent.push_back({till, QByteArray(reinterpret_cast<const char*>(stored), length),
                          uint16_t(current[1] | current[2] << 8), current[4]});
        return true;
    }
    bool ShowPrinterErrorMessage(uint16_t till, const uint8_t* message, int length) override {
        errors.push_back(QByteArray(reinterpret_cast<const char*>(message), length));
        return true;
    }
    struct Resent {
        uint16_t till;
        QByteArray part;
        uint16_t destination;
        uint8_t port;
    };
    int opened = 0;
    std::vector<Resent> resent;
    std::vector<QByteArray> errors;
};

class PrintRedirectionTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        RedirectedPrints().Clear();
        RegisterUpdateEngine(&window);
        addTill(Source);
        addTill(Printer);
        addTill(Backup);
    }
    void TearDown() override {
        RegisterUpdateEngine(nullptr);
        RedirectedPrints().Clear();
        DispatchTest::TearDown();
    }
    // An entry in use on the till for port number `port` (messages name it
    // as port + 1), with a printer name and a backup till and port.
    void setPort(uint16_t tillId, int entry, int port, const QString& printerName, uint16_t backupTill = 0,
                 uint8_t backupPort = 0) {
        TillStruct t = till(tillId);
        const TillPortStruct p = t.port(entry);
        p.setInUse(1);
        p.setPort(port);
        p.setPrinterName(printerName);
        p.setSecondaryPrinter(int32_t(uint32_t(backupTill) | uint32_t(backupPort) << 24));
    }
    void handle(Process_Struct msg) { HandleRedirectedPrint(msg, SRMStruct{}); }
    std::vector<dispatchtest::Sent> sentTo(uint16_t tillId) const {
        std::vector<dispatchtest::Sent> out;
        for (const auto& s : queue.sent)
            if (s.tillId == tillId) out.push_back(s);
        return out;
    }
    size_t storedParts(uint16_t source, uint16_t destination, uint8_t port) {
        TillNode* t = RedirectedPrints().FindTillNode(source);
        RemoteTillNode* r = t ? RedirectedPrintStore::FindRemoteTillNode(*t, destination) : nullptr;
        TillPortNode* p = r ? RedirectedPrintStore::FindTillPortNode(*r, port) : nullptr;
        return p ? p->parts.size() : 0;
    }

    Window window;
};

} // namespace

// A job of parts 255, 255 and 100 bytes goes out when the third arrives, as
// three messages in arrival order with the source in d[1..2], tagged as
// ordinary replies on priority 2.
TEST_F(PrintRedirectionTest, MultiPartJobIsSentWhenItsLastPartArrives) {
    online(Printer);
    handle(printPart(Source, Printer, 2, 255, 'a'));
    handle(printPart(Source, Printer, 2, 255, 'b'));
    EXPECT_TRUE(queue.sent.empty());
    EXPECT_EQ(storedParts(Source, Printer, 2), 2u);
    handle(printPart(Source, Printer, 2, 100, 'c'));
    const auto sent = sentTo(Printer);
    ASSERT_EQ(sent.size(), 3u);
    const char fills[] = {'a', 'b', 'c'};
    const int lengths[] = {255, 255, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].bytes, bytes({0x00, Source, 0, 'D', 2}) + QByteArray(lengths[i] - 5, fills[i])) << i;
        EXPECT_EQ(sent[i].kind, LocalDataKind);
        EXPECT_EQ(sent[i].tag1, 0);
        EXPECT_EQ(sent[i].tag2, 0);
        EXPECT_EQ(sent[i].priority, 2);
        EXPECT_EQ(sent[i].deviceType, 1);
    }
    EXPECT_EQ(storedParts(Source, Printer, 2), 0u);
    EXPECT_TRUE(lines().contains("Printer Redirection sent to Destination 22, PortID: 2, Length 100"));
}

// 254 bytes end a job at once; 255 bytes wait; a part of 5 bytes is kept
// with its job but never sent.
TEST_F(PrintRedirectionTest, PartLengthDecidesWhetherTheJobIsComplete) {
    online(Printer);
    handle(printPart(Source, Printer, 1, 255));
    EXPECT_TRUE(queue.sent.empty());
    handle(printPart(Source, Printer, 3, 254));
    ASSERT_EQ(sentTo(Printer).size(), 1u);
    EXPECT_EQ(sentTo(Printer)[0].bytes.size(), 254);
    queue.sent.clear();
    handle(printPart(Source, Printer, 4, 5));
    EXPECT_TRUE(queue.sent.empty());
    EXPECT_EQ(storedParts(Source, Printer, 4), 0u);   // "sent" (nothing to send), list emptied
}

// A job still waiting for its last part waits for the minute job, which
// sends it once the part is more than 10 s old and its destination online,
// keeps it while a send cannot be queued, and tries no backup or return.
TEST_F(PrintRedirectionTest, UnfinishedJobIsSentByTheMinuteJobOnly) {
    TickClock clock;
    platform::ScopedClock installed(&clock);
    setPort(Printer, 0, 1, QString(), Backup, 0);
    online(Backup);
    handle(printPart(Source, Printer, 2, 255));
    ResendRedirectedPrints();
    clock.advance(RedirectedPrintResendMs + 1);
    ResendRedirectedPrints();
    EXPECT_TRUE(queue.sent.empty()) << "the destination is offline, and the minute job tries no backup";
    online(Printer);
    clock.advance(RedirectedPrintResendMs);
    handle(printPart(Source, Printer, 2, 255));   // a new part: the job is fresh again
    clock.advance(RedirectedPrintResendMs);
    ResendRedirectedPrints();
    EXPECT_TRUE(queue.sent.empty()) << "not more than 10 s old";
    queue.refuse = true;
    clock.advance(1);
    ResendRedirectedPrints();
    EXPECT_EQ(storedParts(Source, Printer, 2), 2u);
    queue.refuse = false;
    ResendRedirectedPrints();
    EXPECT_EQ(sentTo(Printer).size(), 2u);
    EXPECT_EQ(storedParts(Source, Printer, 2), 0u);
    EXPECT_EQ(window.opened, 0);
}

// With its printer till offline a job goes to the backup till and port of
// the printer's entry, on the backup's port; when the printer till is back
// the next job goes to it again.
TEST_F(PrintRedirectionTest, OfflinePrinterTillPassesTheJobToItsBackup) {
    setPort(Printer, 3, 1, QString(), Backup, 4);   // port 1 is named 2; backup port 4 is named 5
    online(Backup);
    handle(printPart(Source, Printer, 2, 30, 'q'));
    const auto backup = sentTo(Backup);
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(backup[0].bytes, bytes({0x00, Source, 0, 'D', 5}) + QByteArray(25, 'q'));
    EXPECT_TRUE(lines().contains("Printer Redirection from 22 to Backup till 23"));
    EXPECT_EQ(window.opened, 0);
    online(Printer);
    handle(printPart(Source, Printer, 2, 30));
    EXPECT_EQ(sentTo(Printer).size(), 1u);
    EXPECT_EQ(sentTo(Backup).size(), 1u);
}

// Nobody takes the job: it goes back to the till that sent it and into the
// printer-error window, with the destination and port of the message that
// ended it. Destination 0 is returned at once; a backup till 0 is no backup.
TEST_F(PrintRedirectionTest, JobNobodyTakesIsReturnedToItsSource) {
    online(Source);
    setPort(Printer, 0, 1, QString(), 0, 3);
    handle(printPart(Source, Printer, 2, 255, 'a'));
    handle(printPart(Source, Printer, 2, 40, 'b'));
    const auto back = sentTo(Source);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].bytes, bytes({0x00, Source, 0, 'D', 2}) + QByteArray(250, 'a'));
    EXPECT_EQ(back[1].bytes, bytes({0x00, Source, 0, 'D', 2}) + QByteArray(35, 'b'));
    ASSERT_EQ(window.resent.size(), 2u);
    EXPECT_EQ(window.resent[1].part, back[1].bytes.left(1) + bytes({Printer, 0}) + back[1].bytes.mid(3));
    EXPECT_EQ(window.resent[1].destination, Printer);
    EXPECT_EQ(window.resent[1].port, 2);
    EXPECT_EQ(storedParts(Source, Printer, 2), 0u);

    handle(printPart(Source, 0, 1, 20));
    EXPECT_EQ(sentTo(Source).size(), 3u);
    EXPECT_EQ(window.resent.size(), 3u);
}

// Without a printer-error window the return is journalled, so a job whose
// source is offline is not lost without a trace.
TEST_F(PrintRedirectionTest, ReturnWithoutAWindowIsJournalled) {
    RegisterUpdateEngine(nullptr);
    handle(printPart(Source, 0, 1, 20));
    EXPECT_TRUE(lines().contains("Printer Redirection returned to Till 21 (offline, not delivered), Destination 0, "
                                 "PortID: 1, Length 20: there is no printer-error window"));
}

// "Force Device Online" is a main-window state: without a main window the
// offline destination is not tried, and the job is returned.
TEST_F(PrintRedirectionTest, OfflineDestinationIsNotTriedWithoutForceDeviceOnline) {
    SRMStruct ep;
    seen->SetTill(ep, Printer, 0, false, 0, QString());
    online(Source);
    handle(printPart(Source, Printer, 1, 20));
    EXPECT_TRUE(sentTo(Printer).empty());
    EXPECT_EQ(sentTo(Source).size(), 1u);
}

// Destination 1 is a till 1 when one is online; otherwise the job prints on
// the server printer named in the source till's entry for that port, here
// the PDF printer, one line per line break at the page's margin.
TEST_F(PrintRedirectionTest, DestinationOnePrintsOnTheServer) {
    addTill(1);
    online(1);
    handle(printPart(Source, 1, 1, 20));
    EXPECT_EQ(sentTo(1).size(), 1u);
    onlineTills->TillOffline(1);

    setPort(Source, 2, 1, platform::PdfPrinterName);
    QByteArray first = bytes({0x00, 1, 0, 'D', 2}) + QByteArray("Table 12\r\nSoup");
    QByteArray last = bytes({0x00, 1, 0, 'D', 2}) + QByteArray(" of the day\r\n2 x Bread\r\n");
    first = first.leftJustified(255, ' ');
    handle(Process_Struct(Source, reinterpret_cast<const uint8_t*>(first.constData()), 255, 0, 0, QString()));
    handle(Process_Struct(Source, reinterpret_cast<const uint8_t*>(last.constData()), int(last.size()), 0, 0, QString()));
    EXPECT_EQ(storedParts(Source, 1, 2), 0u);
    EXPECT_EQ(window.opened, 0);
    const QDir prints(platform::pdfPrintFolder());
    ASSERT_TRUE(testsupport::waitFor([&] { return prints.entryList({"*.pdf"}, QDir::Files).size() == 1; }));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            for (const QString& l : platform::takeUnsunkActivity())
                if (l.startsWith("Printer Redirection printed on Corvix PDF")) return true;
            return false;
        }));
    EXPECT_TRUE(prints.entryList({"*.part"}, QDir::Files).isEmpty());
    const QFile::Permissions mode = QFile::permissions(prints.filePath(prints.entryList({"*.pdf"})[0]));
    EXPECT_EQ(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
}

TEST(RedirectedPrintLines, PartsJoinedAndSplitAtLineBreaks) {
    static const char one[] = "\0\0\0D\1One\r\nTw", none[] = "\0\0\0D\1",
                      three[] = "\0\0\0D\1o\nThree\rFour\xe9\r\n";
    const QByteArray texts[] = {QByteArray(one, sizeof one - 1), QByteArray(none, sizeof none - 1),
                                QByteArray(three, sizeof three - 1)};
    std::vector<PrintData> parts(3);
    for (int i = 0; i < 3; ++i) {
        std::memcpy(parts[size_t(i)].message(), texts[i].constData(), size_t(texts[i].size()));
        parts[size_t(i)].length = uint32_t(texts[i].size());
    }
    EXPECT_EQ(RedirectedPrintLines(parts), (QStringList{"One", "Two", "Three", QString::fromUtf8("Four\u00e9")}));
}

// A printer error goes to the backup printer as the type to use, the backup
// port and the text; with no backup online it ends in the window.
TEST_F(PrintRedirectionTest, PrinterErrorGoesToTheBackupPrinter) {
    setPort(Printer, 0, 0, QString(), Backup, 2);
    online(Backup);
    QByteArray b = bytes({0x7F, Printer, 0, 0x44, 1}) + "Receipt";
    Process_Struct msg(Printer, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
    HandlePrinterError(msg, SRMStruct{});
    const auto sent = sentTo(Backup);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, bytes({0x44, 3}) + "Receipt");
    EXPECT_TRUE(lines().contains("Printer Redirection from 22 to Backup till 23"));
    EXPECT_TRUE(window.errors.empty());

    onlineTills->TillOffline(Backup);
    Process_Struct again(Printer, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, 0, QString());
    HandlePrinterError(again, SRMStruct{});
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(sentTo(Backup).size(), 1u);
}

// The store drops what has been idle for a day, and journals an unfinished
// job as it goes; what is younger stays.
TEST_F(PrintRedirectionTest, StoreIsPrunedOfNodesIdleForADay) {
    TickClock clock;
    platform::ScopedClock installed(&clock);
    handle(printPart(Source, Printer, 2, 255));
    clock.advance(RedirectedPrintIdleMs);
    handle(printPart(Backup, Printer, 1, 255));
    lines();
    ResendRedirectedPrints();
    EXPECT_EQ(RedirectedPrints().tills().size(), 2u);
    clock.advance(1);
    ResendRedirectedPrints();
    EXPECT_EQ(RedirectedPrints().FindTillNode(Source), nullptr);
    EXPECT_NE(RedirectedPrints().FindTillNode(Backup), nullptr);
    EXPECT_TRUE(lines().contains("Printer Redirection dropped an unfinished job of Till 21 for Destination 22, "
                                 "PortID: 2, Parts 1"));
}

// The store keeps each level in ID order whatever order the IDs came in.
TEST(RedirectedPrintStore, LevelsAreKeptInIdOrder) {
    RedirectedPrintStore store;
    for (uint32_t id : {40u, 3u, 17u, 3u, 99u}) store.PortNode(id, 100 - id, id % 7);
    std::vector<uint32_t> ids;
    for (const auto& t : store.tills()) ids.push_back(t->ID);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 17, 40, 99}));
    ASSERT_NE(store.FindTillNode(17), nullptr);
    EXPECT_NE(RedirectedPrintStore::FindRemoteTillNode(*store.FindTillNode(17), 83), nullptr);
    EXPECT_EQ(store.FindTillNode(18), nullptr);
}
