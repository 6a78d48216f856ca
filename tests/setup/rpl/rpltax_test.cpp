// The tax lines T, TT and TP over the tax store and the levy line L over the
// levy file: fields stored, the tills' tax and levy updates, the export byte
// for byte, a round trip and bad lines.
#include "tests/setup/rpl/rplfixture.h"

#include "setup/rpl/rplexport.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::TaxStruct;

namespace {

// The tests feed lines through runFile, then look at the raw tax records or the levy file, the
// exported text and the update flags of the tills. The helpers read the shared record stores, so
// they see what the import left in memory, not a copy taken earlier.
class RplTaxTest : public RplRunTest {
protected:
    tillstore::ListStruct& taxes() { return tillstore::RecordStores::instance()->taxes(); }
    // Null means the store has no record of this number, which is how the tests see a deleted tax.
    const uint8_t* tax(uint16_t n) { return taxes().FindRecord(n); }
    // The size is the same whether or not a record was found, so the tax must exist before this is
    // called.
    TaxStruct view(uint16_t n) { return TaxStruct(platform::ByteView(const_cast<uint8_t*>(tax(n)), TaxStruct::Size)); }
    // Matches the name field at offset 3 and gives the number at offset 0. The result 0 means not
    // found and must not be taken for a category, because taxesCategory(0) is the bit for all
    // categories.
    uint16_t category(const QByteArray& name) {
        tillstore::ListStruct& cats = store(tillstore::StoreKind::Category);
        int32_t cursor;
        cats.First(cursor);
        while (uint8_t* r = cats.Next(cursor)) {
            const platform::ByteView v(r, tillstore::CategoryStruct::Size);
            if (v.rawText(3, 17) == name) return v.u16(0);
        }
        return 0;
    }
    // Exports the tax section alone. chopped(1) drops the one character that stands before each
    // line feed, so the expected texts can be written with a plain \n.
    std::string exported() {
        RplSections s{};
        s[SectionTax] = true;
        QByteArray out;
        for (const QByteArray& l : BuildRPLExport(s).split('\n'))
            if (l.startsWith("eT") || l.startsWith("dT")) out += l.chopped(1) + '\n';
        return out.toStdString();
    }
    // Joins the records in cursor order, so comparing two results checks their order as well as
    // their fields. An empty store gives an empty array.
    QByteArray taxBytes() {
        QByteArray out;
        int32_t cursor;
        taxes().First(cursor);
        while (uint8_t* r = taxes().Next(cursor)) out += QByteArray(reinterpret_cast<char*>(r), TaxStruct::Size);
        return out;
    }
    QByteArray levyFile() { return home.read(tillstore::LevyFileName()); }
    // Update flags outlast a runFile call. A test that expects 0 after a second import has to
    // clear them first, or it would see those of the first.
    void clearFlags() {
        for (uint16_t id : {11, 12, 13}) {
            till(id).setUpdate(tillstore::ukTax, 0);
            till(id).setUpdate(tillstore::ukLevy, 0);
        }
    }
};

} // namespace

TEST_F(RplTaxTest, OneTaxOnFoodExportsItsFourLinesByteForByte) {
    // The category at the end of the T line comes back as a TT line of its own. The export's TP
    // pair first clears all ten levels and then sets 1, 2 and 3, so reading it back does not
    // depend on what the tax held before.
    runFile("eT, 1, \"GST\", \"VAT\", \"GROSS\", 10, 0, 1, \"Food\"\n"
            "dTP, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\neTP, 1, 1, 2, 3\n");
    EXPECT_EQ(till(11).update(tillstore::ukTax), 1);
    EXPECT_EQ(exported(), "eT, 1, \"GST\", \"VAT\", \"GROSS\", 10.00, 0.00, 1\n"
                          "eTT, 1, \"Food\"\n"
                          "dTP, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
                          "eTP, 1, 1, 2, 3\n");
}

TEST_F(RplTaxTest, TaxLinesStoreTheirFieldsOrAreRefusedWhole) {
    // The fields after stored are compared only for accepted lines, so refused cases leave them at
    // their defaults.
    struct Case {
        QByteArray line;
        bool stored;
        uint16_t type = 0, style = 0, rate = 0;
        int32_t threshold = 0;
        uint16_t display = 0;
        bool all = false;
    };
    // Rate and threshold are kept in hundredths: 12.5 becomes 1250, and -25 becomes 2500 because
    // the sign is dropped. The refused lines sit just outside the rules: 100.01 over a rate limit
    // of 100.00, number 51, the type in lower case, and too few fields.
    const Case cases[] = {
        {"eT, 1, \"GST\", \"VAT\", \"GROSS\", 10.00, 0.00, 1, \"all\"", true, 1, 0, 1000, 0, 1, true},
        {"eT, 1, \"GST\", \"VAT_A\", \"NET\", 12.5, -25, 0", true, 2, 1, 1250, 2500, 0, false},
        {"eT, 1, \"GST\", \"USA\", \"NET\", 100.00, 3, 0", true, 0, 1, 10000, 300, 0, false},
        {"eT, 1, \"Sales\", \"vat\", \"NET\", 5, 0, 0", false},
        {"eT, 1, \"X\", \"USA\", \"NET\", 100.01, 0, 0", false},
        {"eT, 51, \"X\", \"USA\", \"NET\", 1, 0, 0", false},
        {"eT, 1, X", false},
    };
    for (const Case& k : cases) {
        // The store is emptied before each case, so any record found afterwards comes from the
        // line under test. The journal lines are cleared after that, so they hold this case alone.
        runFile("dT, -1\n");
        lines.clear();
        runFile(k.line + '\n');
        SCOPED_TRACE(k.line.constData());
        if (!k.stored) {
            EXPECT_TRUE(taxBytes().isEmpty());
            EXPECT_TRUE(journalled().contains(QStringLiteral("Invalid Line Format: #1")));
            continue;
        }
        ASSERT_NE(tax(1), nullptr);
        const TaxStruct t = view(1);
        EXPECT_EQ(t.type(), k.type);
        EXPECT_EQ(t.style(), k.style);
        EXPECT_EQ(t.rate(), k.rate);
        EXPECT_EQ(t.threshold(), k.threshold);
        EXPECT_EQ(t.displayOnReceipt(), k.display);
        EXPECT_EQ(t.taxesCategory(0), k.all);
        EXPECT_EQ(t.inUse(), 1);
    }
}

TEST_F(RplTaxTest, CategoryAndPriceLevelLinesChangeOnlyTheirBits) {
    // Taking a category from a tax that does not exist still creates both the tax and the
    // category.
    runFile("dTT, 9, \"Food\"\n");
    ASSERT_NE(tax(9), nullptr);
    const uint16_t food = category("Food");
    ASSERT_NE(food, 0) << "the category is made by name";
    EXPECT_EQ(view(9).inUse(), 0) << "an inactive tax with the defaults";
    EXPECT_FALSE(view(9).taxesCategory(food));
    EXPECT_EQ(exported(), "") << "an inactive tax is not exported";

    // Wine is set by the T line and removed again by dTT, while Beer is added later. Of the levels
    // 2, 11 and 4, only 2 and 4 take effect, since levels run from 1 to 10.
    runFile("eT, 2, \"VAT\", \"VAT\", \"NET\", 20, 0, 1, \"Food\", \"Wine\"\neTT, 2, \"Beer\"\ndTT, 2, \"Wine\"\n"
            "dTP, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\neTP, 2, 2, 11, 4\n");
    const TaxStruct t = view(2);
    EXPECT_TRUE(t.taxesCategory(food));
    EXPECT_TRUE(t.taxesCategory(category("Beer")));
    EXPECT_FALSE(t.taxesCategory(category("Wine")));
    for (unsigned level = 1; level <= 10; ++level) EXPECT_EQ(t.taxesPriceLevel(level), level == 2 || level == 4) << level;

    clearFlags();
    // The TP line names no level and Beer is already taxed, so both lines are valid but change
    // nothing.
    runFile("eTP, 2\neTT, 2, \"Beer\"\n");
    EXPECT_EQ(till(11).update(tillstore::ukTax), 0) << "lines that change nothing ask for no tax update";
    runFile("dT, 9\n");
    EXPECT_EQ(tax(9), nullptr);
    EXPECT_EQ(till(11).update(tillstore::ukTax), 1) << "a deleted tax goes to the tills";
}

TEST_F(RplTaxTest, ExportedTaxesReadBackIntoAnEmptyStore) {
    // The names carry an escaped comma and quote, a bare comma inside quotes and a byte above
    // ASCII, which the export must write so that the import reads them back unchanged.
    runFile("eT, 1, \"G\\2CS\\22T\", \"VAT\", \"GROSS\", 10, 0, 1, \"all\"\n"
            "eT, 2, \"Caf\xE9\", \"USA\", \"NET\", 7.25, 100.5, 0, \"Food\", \"Wine, red\\2C dry\"\n"
            "dTP, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\neTP, 2, 1, 10\n"
            "eT, 3, \"Off\", \"VAT_A\", \"NET\", 1, 0, 1\n"
            "eT, 4, \"Four\", \"VAT\", \"NET\", 1, 0, 1\n");
    const QByteArray before = taxBytes();
    // Without this check, two equally incomplete stores would also compare equal.
    ASSERT_EQ(before.size(), 4 * qsizetype(TaxStruct::Size));
    const QByteArray file = QByteArray::fromStdString(exported());
    runFile("dT, -1\n");
    runFile(file);
    EXPECT_EQ(taxBytes(), before);
}

TEST_F(RplTaxTest, LevyLinesWriteTheLevyFileAndAskForTheLevyUpdate) {
    runFile("eL, 0, \"Levy\", \"Food\"\n");
    const uint16_t food = category("Food");
    ASSERT_NE(food, 0);
    // The expected record is built by hand: the name in the first 17 bytes, the category in the
    // set, and 1 in byte 49.
    tillstore::Record<tillstore::LevyStruct> expected;
    expected.Clear();
    expected.bytes().setRawText(0, 17, "Levy");
    expected.setInSet(food, true);
    expected.bytes().setU8(49, 1);
    EXPECT_EQ(levyFile().left(50), expected.toByteArray());
    EXPECT_EQ(till(11).update(tillstore::ukLevy), 1);

    clearFlags();
    runFile("eL, 0, \"Levy\", \"Food\"\n");
    EXPECT_EQ(till(11).update(tillstore::ukLevy), 0) << "an unchanged levy is not written";
    runFile("eL, 1, \"Two\"\ndP, 5\n");
    // Records are 50 bytes long, so levy 1 starts at offset 50. It is written even though the
    // reset replaces its update flag.
    EXPECT_EQ(levyFile().mid(50, 4), QByteArray("Two\0", 4));
    EXPECT_EQ(till(11).update(tillstore::ukLevy), 0) << "a full reset takes the place of the levy update";

    lines.clear();
    runFile("eL, 5, \"Levy\"\n");
    EXPECT_TRUE(journalled().contains(QStringLiteral("Invalid Line Format: #1")));
    runFile("dL, -1\n");
    tillstore::Record<tillstore::LevyStruct> blank;
    blank.Clear();
    // Deleting all levies blanks the five records and keeps the file's length. Levy numbers
    // therefore run from 0 to 4, which is why 5 was refused above.
    EXPECT_EQ(levyFile(), blank.toByteArray().repeated(5));
}
