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

class ProgramRplExport : public TillInterfaceRun {};

} // namespace

TEST_F(ProgramRplExport, DroppedExportCommandWritesTheFileIntoTheProgramFolder) {
    {
        auto stores = RecordStores::Create();
        std::vector<uint8_t> t(TillStruct::Size, 0);
        const TillStruct till(platform::ByteView(t.data(), t.size()));
        till.setTillId(12);
        till.SetDefaults();
        stores->tills().AddRecord(t.data(), t.data(), true);
        ASSERT_TRUE(stores->tills().SaveFile());
    }
    start();
    home->write("Corvix.rpl", "eG, 3, \"Drinks\"\r\n"
                              "eP, 44, \"Cola\", 2.5, open, , , , , , , , , \"501;502\", \"Drinks\", 1\r\n"
                              "#ExportRPL \"x.rpl\"\r\n"
                              "#ExportRPL \"../y.rpl\"\r\n");
    ASSERT_TRUE(testsupport::waitFor([&] { return !home->exists("Corvix.rpl"); }, 5000)) << stderrText();
    ASSERT_TRUE(journalHas(home->path(), "Processed RPL file"));
    const QByteArray x = fileOf(home->file("x.rpl"));
    const QByteArray stars = ';' + QByteArray(77, '*');
    EXPECT_TRUE(x.startsWith("\r\n" + stars + "\r\n;  Update Type: Interface files\r\n"));
    EXPECT_TRUE(x.contains("\r\neG,     3, \"Drinks\", l20000, l20000, ")) << x.mid(x.indexOf("eG,"), 80).constData();
    EXPECT_TRUE(x.contains("\r\neP,   44, \"Cola\", 2.50, \"open\", 1000000.00, 1000000.00, 1000000.00, 1000000.00, "
                           "1000000.00, 1000000.00, 1000000.00, 1000000.00, \"501;502\", \"Drinks\", 1\r\n"));
    EXPECT_TRUE(x.endsWith(";    Flag a reset report totals update to all tills= #ResetTotals\r\n" + stars + "\r\n"));
    EXPECT_LT(x.indexOf("Update Type: Category"), x.indexOf("Update Type: Product"));
    EXPECT_FALSE(QFile::exists(home->path() + "../y.rpl"));
    EXPECT_TRUE(activityJournal().contains("Export file refused: not a file of the program folder, line 4"));
}
