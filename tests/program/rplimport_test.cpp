// The running program picks up an RPL file dropped into its folder: it
// imports it within a couple of seconds, deletes it, reports its bad lines,
// changes the side files and the record files on disk, and sends the
// command lines' messages to an online till.
#include <gtest/gtest.h>

#include "tests/program/tillrun.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using namespace programtest;
using namespace tillstore;

namespace {

// The dropped text and the expected journal lines spell these ids out as 12 and 13, so a change
// here must be made there too.
constexpr uint16_t Online = 12, Offline = 13;

class ProgramRplImport : public TillInterfaceRun {
protected:
    // Must run before start(), so that both tills are on disk when the program comes up. It
    // returns void because ASSERT_TRUE can only be used in such a function.
    void seed() {
        auto stores = RecordStores::Create();
        for (uint16_t id : {Online, Offline}) {
            std::vector<uint8_t> t(TillStruct::Size, 0);
            // The setters write through this view into t, so the buffer passed to AddRecord holds
            // the id and the defaults.
            const TillStruct till(platform::ByteView(t.data(), t.size()));
            till.setTillId(id);
            till.SetDefaults();
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    QByteArray file(const QString& name) const { return fileOf(home->file(name)); }
};

} // namespace

TEST_F(ProgramRplImport, DroppedFileIsImportedDeletedAndItsRecordsChangeOnDisk) {
    seed();
    start();
    sim->deviceUp(Online, 1);
    // Without this wait the drop could be handled before till 12 counts as online, and its string
    // would go unsent like the one for till 13, which never comes up.
    ASSERT_TRUE(testsupport::waitFor([&] { return activityJournal().contains(" Device Up, Port "); }));

    home->write("Corvix.rpl",
                "; from head office\r\n"
                "eN, 3, \"Sub Total\"\r\n"
                "EP, 1\r\n"
                " eP, 1\r\n"
                "eTR, 25, 30\r\n"
                "eRD, 5, 50\r\n"
                "eB, 77, \"Hot\", 1, 2.00, 3, 4\r\n"
                "dB, 77\r\n"
                "eV, 12, 1, \"\\1B\\00\\41\"\r\n"
                "eV, 13, 1, \"Off\"\r\n"
                "eKP, 12, 5\r\n"
                "dKP, 12, 5\r\n"
                "eAJ, 2, \"two\"\r\n");
    ASSERT_TRUE(testsupport::waitFor([&] { return !home->exists("Corvix.rpl"); })) << stderrText();
    ASSERT_TRUE(journalHas(home->path(), "Processed RPL file"));
    const QString journal = activityJournal();
    // Matching the line ending after the 3 keeps longer numbers that begin with 3 out of the
    // count.
    EXPECT_EQ(journal.count("Invalid Line Format: #3\n") + journal.count("Invalid Line Format: #3\r"), 1) << qPrintable(journal);
    EXPECT_TRUE(journal.contains("Invalid Line Format: #12")) << qPrintable(journal.right(1500));
    EXPECT_FALSE(journal.contains("Processing RPL file")) << "the progress line is not journalled";

    // The explicit length of 10 takes in the zero byte after the nine letters.
    EXPECT_EQ(file("Corvix.int").mid(48, 10), QByteArray("Sub Total\0", 10));
    const QByteArray trd = file("Corvix.trd");
    ASSERT_EQ(trd.size(), 20);
    // 25 is no hour, so eTR changes the minute alone: 30 is 0x1e at offset 2, and the hour at
    // offset 4 is still 0.
    EXPECT_EQ(trd.mid(2, 4), QByteArray("\x1e\0\0\0", 4)) << "minute 30, the hour as it was";
    const QByteArray cnb = file("Corvix.cnb");
    ASSERT_EQ(cnb.size(), 44);
    EXPECT_EQ(cnb, QByteArray("\x4d\0\0\0", 4) + QByteArray(18, '\0') + QByteArray("\xe7\x03", 2) + QByteArray(20, '\0'));

    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // The escapes \1B\00\41 reach the till as the bytes 1b 00 41 after D and the 1. The
            // lengths are given because a zero byte would otherwise end the literal.
            const QList<QByteArray> m = messagesTo(Online);
            return m.contains(QByteArray("D\x01\x1b\x00\x41", 5)) && m.contains(QByteArray("i\x05\x00", 3));
        }));
    const QByteArray ajl = auditJournal();
    // The audit journal writes a printable byte as itself, so \41 reads A here.
    EXPECT_TRUE(ajl.contains("V, 12, 1, \"\\1B\\00A\"")) << ajl.constData();
    EXPECT_TRUE(ajl.contains("W, String not written to 13, port 1")) << ajl.constData();
    stop();

    // The record files as the program left them.
    auto stores = RecordStores::Create();
    EXPECT_TRUE(fileOf(stores->store(StoreKind::AuditJournal).FilePath()).contains("two"));
    // Till 13 was never up, so what the run left for it is read from the update marks in its
    // stored record.
    const uint8_t* offline = stores->tills().FindRecord(Offline);
    ASSERT_NE(offline, nullptr);
    const TillStruct till(platform::ByteView(const_cast<uint8_t*>(offline), TillStruct::Size));
    EXPECT_EQ(till.update(ukTillPrompts), 1);
    EXPECT_EQ(till.update(ukSystem), 1);
    EXPECT_EQ(till.update(ukPLUs), 1) << "the button delete asked for the full reset";
    const QByteArray sys = file("Corvix.sys");
    ASSERT_EQ(sys.size(), 4152);
    EXPECT_EQ(sys.mid(98, 1), QByteArray(1, '\0'));
    // The 50 of the eRD line is 0x32, stored low byte first.
    EXPECT_EQ(sys.mid(100, 2), QByteArray("\x32\0", 2));
}
