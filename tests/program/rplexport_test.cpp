// The running program exports its programming when a dropped RPL file asks
// for it: the file lands in the program folder, opened and closed as the
// import reads it, and a path out of the folder writes nothing.
#include <gtest/gtest.h>

#include <QFile>

#include "tests/program/tillrun.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using namespace programtest;
using namespace tillstore;

namespace {

// Adds nothing to the shared fixture; the derived name only gives these tests a suite of their
// own.
class ProgramRplExport : public TillInterfaceRun {};

} // namespace

TEST_F(ProgramRplExport, DroppedExportCommandWritesTheFileIntoTheProgramFolder) {
    {
        // The inner braces destroy the stores before start(), so the program finds a finished till
        // file and nothing else holds it.
        auto stores = RecordStores::Create();
        std::vector<uint8_t> t(TillStruct::Size, 0);
        const TillStruct till(platform::ByteView(t.data(), t.size()));
        till.setTillId(12);
        till.SetDefaults();
        stores->tills().AddRecord(t.data(), t.data(), true);
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    start();
    // The product line gives 2.5 and open, then leaves eight fields blank; the group line stops
    // after the name. What the export writes for the fields left out is checked below.
    home->write("Corvix.rpl", "eG, 3, \"Drinks\"\r\n"
                              "eP, 44, \"Cola\", 2.5, open, , , , , , , , , \"501;502\", \"Drinks\", 1\r\n"
                              "#ExportRPL \"x.rpl\"\r\n"
                              "#ExportRPL \"../y.rpl\"\r\n");
    // The vanished file shows that the program took the drop, the journal line that the run is
    // over. Only after both is x.rpl read.
    ASSERT_TRUE(testsupport::waitFor([&] { return !home->exists("Corvix.rpl"); })) << stderrText();
    ASSERT_TRUE(journalHas(home->path(), "Processed RPL file"));
    const QByteArray x = fileOf(home->file("x.rpl"));
    const QByteArray stars = ';' + QByteArray(77, '*');
    // Matching the start here and the same row of stars at the very end below shows that the
    // export was written whole.
    EXPECT_TRUE(x.startsWith("\r\n" + stars + "\r\n;  Update Type: Interface files\r\n"));
    EXPECT_TRUE(x.contains("\r\neG,     3, \"Drinks\", l20000, l20000, ")) << x.mid(x.indexOf("eG,"), 80).constData();
    // Each of the eight blank fields comes back as 1000000.00, while 2.5 gains a second decimal
    // and open gains quotes.
    EXPECT_TRUE(x.contains("\r\neP,   44, \"Cola\", 2.50, \"open\", 1000000.00, 1000000.00, 1000000.00, 1000000.00, "
                           "1000000.00, 1000000.00, 1000000.00, 1000000.00, \"501;502\", \"Drinks\", 1\r\n"));
    EXPECT_TRUE(x.endsWith(";    Flag a reset report totals update to all tills= #ResetTotals\r\n" + stars + "\r\n"));
    EXPECT_LT(x.indexOf("Update Type: Category"), x.indexOf("Update Type: Product"));
    EXPECT_FALSE(QFile::exists(home->path() + "../y.rpl"));
    EXPECT_TRUE(activityJournal().contains("Export file refused: not a file of the program folder, line 4"));
}

TEST_F(ProgramRplExport, DroppedKeypadAndFamilyLinesComeBackInTheExport) {
    start();
    // The first line makes "Front" an eK keypad, so the eW line after it is refused, while the eW
    // line for "Touch" creates a keypad of its own. The family name carries outer spaces and its
    // item is given twice, to be tidied on the way in.
    home->write("Corvix.rpl", "eK, \"Front\", R1, C4, L1, 3, \"Coke\", \"COKE\", 12, \"\", 0.00\r\n"
                              "eW, \"Front\", R1, C5, L1, 1, \"\", \"X\", 0, \"\", 0.00\r\n"
                              "eW, \"Touch\", R0, C5, L1, 4, \"\", \"Top\", 2, \"\", 0.00\r\n"
                              "eWC, \"Touch\", R0, C5, L1, 12, 1, 5, 2\r\n"
                              "eWK, \"Bar\"\r\neWM, \"Bar\", 1, \"Drinks\", 1, 0\r\neWD, \"Bar\", 7, 1, 20005, 0\r\n"
                              "eSF, 3, \" Soft \"\r\neFI, 3, 44\r\neFI, 3, 44\r\n"
                              "#ExportRPL \"k.rpl\"\r\n");
    ASSERT_TRUE(testsupport::waitFor([&] { return !home->exists("Corvix.rpl"); })) << stderrText();
    ASSERT_TRUE(journalHas(home->path(), "Processed RPL file"));
    EXPECT_TRUE(activityJournal().contains("Invalid Line Format: #2")) << "a touch-screen line on a Dextrel keypad";
    const QByteArray k = fileOf(home->file("k.rpl"));
    // Each entry is a run of adjoining lines, so it checks order as well as content. The blank
    // line straight after the single eFI line proves that the repeated item was stored once, and "
    // Soft " has lost its spaces.
    const QList<QByteArray> expected = {
        "\r\neK, \"Front\", R0, C0, L0, 0\r\neK, \"Front\", R1, C1, L1, 0, \"\", \"\", 0, \"\", 0.00\r\n",
        "\r\neK, \"Front\", R1, C4, L1, 3, \"Coke\", \"COKE\", 12, \"\", 0.00\r\n",
        "\r\neW, \"Touch\", R0, C0, L0, 0\r\neW, \"Touch\", R0, C5, L1, 4, \"\", \"Top\", 2, \"\", 0.00\r\n"
        "eWC, \"Touch\", R0, C5, L1, 12, 1, 5, 2\r\n",
        "\r\neWK, \"Bar\"\r\neWM, \"Bar\", 1, \"Drinks\", 1, 0\r\neWD, \"Bar\", 7, 1, 20005, 0\r\n",
        "\r\neSF,    3, \"Soft\"\r\n\r\neFI,    3,    44\r\n\r\n",
    };
    for (const QByteArray& e : expected) EXPECT_TRUE(k.contains(e)) << e.constData();
    // Keys that were never set are written too, as R1, C1 above shows, so the total does not
    // depend on the one key the drop sets.
    EXPECT_EQ(k.count("\r\neK, \"Front\", R"), 258) << "the fast-clerk line and 257 key lines";
    EXPECT_LT(k.indexOf("Update Type: Keypads"), k.indexOf("Update Type: Till"));
}
