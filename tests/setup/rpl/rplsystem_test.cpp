// The System section's record and setting lines: discount types, clerk
// types, member types, media, exchange rates, price level names and the
// redemption divisor; the export byte for byte, a round trip and bad lines.
#include "tests/setup/rpl/rplfixture.h"

#include <algorithm>

#include "localdb/tabledefs.h"
#include "platform/localtables.h"
#include "sales/plunotes.h"
#include "setup/rpl/rplexport.h"
#include "tillstore/clerkclock.h"
#include "tillstore/medianumbers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::StoreKind;

namespace {

// Lines go in through runFile, and the results are read in three ways: as export text, as sorted
// record bytes and as update words of the tills. The stores and flags carry over between runs of
// one test, so clearFlags is called before a check that a run flags nothing.
class RplSystemTest : public RplRunTest {
protected:
    std::string exported(std::initializer_list<const char*> prefixes) {
        RplSections s{};
        s[SectionSystem] = true;
        QByteArray out;
        // The lines keep the order of the export, whatever the order of the prefixes. The comma
        // added to a prefix makes it match a whole line tag and not the start of a longer one.
        for (const QByteArray& l : BuildRPLExport(s).split('\n'))
            for (const char* p : prefixes)
                if (l.startsWith(QByteArray(p) + ',')) out += l.chopped(1) + '\n';
        return out.toStdString();
    }
    // The records of a store by number, each as its bytes.
    QList<QByteArray> records(StoreKind k) {
        // Slots with number 0 are left out, and sorting by number makes two stores comparable even
        // when they were filled in a different order.
        tillstore::ListStruct& s = store(k);
        QList<QByteArray> out;
        int32_t cursor;
        s.First(cursor);
        while (uint8_t* r = s.Next(cursor))
            if (platform::ByteView(r, 2).u16(0)) out << QByteArray(reinterpret_cast<char*>(r), s.BaseSize());
        std::sort(out.begin(), out.end(), [](const QByteArray& a, const QByteArray& b) {
            // ByteView wants writable bytes, hence the casts; the comparison itself just reads the
            // number at the start of each record.
            return platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(a.data())), 2).u16(0) <
                   platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(b.data())), 2).u16(0);
        });
        return out;
    }
    QByteArray priceLevelName(int level) {
        return platform::ByteView(tillstore::SystemSettings().PriceLevelName(level), 21).rawText(0, 17);
    }
    void clearFlags() {
        // Resets the update words this class checks, so that a 1 seen later belongs to the next
        // run.
        for (uint16_t id : {11, 12, 13})
            for (int k : {tillstore::ukSystem, tillstore::ukClerks, tillstore::ukKeypad}) till(id).setUpdate(k, 0);
    }
};

const QByteArray SystemLines = "eDT, 3, \"Staff\", 20.125, 2\n"
                               "eDT, 4, \"\", 5, 11\n"
                               "eCT, 5, \"Bar\\2C staff\", 4294967295\n"
                               "eMT, 7, \"Gold\"\n"
                               "eME, 7, \"Voucher\", \"Normal\"\n"
                               "eME, 8, \"Caf\xE9 card\"\n"
                               "eER, 2, \"USD\", 0.6543\n"
                               "eER, 3, \"EUR\"\n";

} // namespace

TEST_F(RplSystemTest, RecordLinesStoreTheirRecordsAndExportByteForByte) {
    runFile(SystemLines);
    EXPECT_EQ(till(11).update(tillstore::ukSystem), 1) << "a new discount type goes to the tills";
    EXPECT_EQ(till(11).update(tillstore::ukKeypad), 1) << "an exchange rate goes with the keypads";
    // Media 1 to 4 come from the store as the fixture leaves it, not from these lines. Medium 8
    // was given without its last field and is exported with "Normal".
    EXPECT_EQ(exported({"eDT", "eCT", "eMT", "eME", "eER"}),
              "eDT, 3, \"Staff\", 20.125, 2\n"
              "eDT, 4, \"\", 5.000, 1\n"
              "eCT,    5, \"Bar\\2C staff\", 4294967295\n"
              "eMT,    7, \"Gold\"\n"
              "eME, 1, \"Cash\", \"Normal\"\neME, 2, \"Cheque\", \"Normal\"\neME, 3, \"VISA\", \"Normal\"\n"
              "eME, 4, \"Mastercard\", \"Normal\"\n"
              "eME, 7, \"Voucher\", \"Normal\"\n"
              "eME, 8, \"Caf\xE9 card\", \"Normal\"\n"
              "eER,    2, \"USD\", 0.654\n"
              "eER,    3, \"EUR\", 1.000\n");
    const uint8_t* media = nullptr;
    int32_t cursor;
    store(StoreKind::Media).First(cursor);
    while (uint8_t* r = store(StoreKind::Media).Next(cursor))
        if (platform::ByteView(r, 2).u16(0) == 7) media = r;
    ASSERT_NE(media, nullptr);
    // A new medium must have zero in these two words of its record.
    EXPECT_EQ(platform::ByteView(const_cast<uint8_t*>(media), 32).u16(20), 0);
    EXPECT_EQ(platform::ByteView(const_cast<uint8_t*>(media), 32).u16(22), 0);

    clearFlags();
    // The altered values are read again too, so 0.6543 must count as equal to the rate already
    // stored, or the keypad word would be set.
    runFile(SystemLines);
    EXPECT_EQ(till(11).update(tillstore::ukSystem), 0) << "the same lines again change nothing";
    EXPECT_EQ(till(11).update(tillstore::ukKeypad), 0);
}

TEST_F(RplSystemTest, ExportedSystemRecordsReadBackIntoEmptyStores) {
    // The media are deleted first because the same deletion comes before the import below; the
    // snapshot and the imported store then start out alike.
    runFile("dME, -1\n" + SystemLines);
    const StoreKind kinds[] = {StoreKind::DiscountType, StoreKind::ClerkType, StoreKind::MemberType,
                               StoreKind::Media, StoreKind::ExchangeRate};
    QList<QList<QByteArray>> before;
    for (StoreKind k : kinds) before << records(k);
    RplSections s{};
    s[SectionSystem] = true;
    s[SectionMember] = true;
    const QByteArray file = BuildRPLExport(s);
    // -1 deletes the whole list. Without this the import would meet its own records and prove
    // little.
    runFile("dDT, -1\ndCT, -1\ndMT, -1\ndME, -1\ndER, -1\n");
    EXPECT_TRUE(records(StoreKind::DiscountType).isEmpty());
    runFile(file);
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(records(kinds[i]), before[qsizetype(i)]) << i;
}

TEST_F(RplSystemTest, BadRecordLinesNameTheirLine) {
    struct Case {
        QByteArray line;
        QString message;
    };
    // Out-of-range ids and format errors give different messages: level 12 is an invalid ID, but
    // level -1 is an invalid line. An empty name is refused for clerk types and media, though a
    // discount type takes one, as in SystemLines.
    const Case cases[] = {
        {"eDT, 21, \"X\"", QStringLiteral("Invalid ID1")},
        {"eCT, 101, \"Bar\"", QStringLiteral("Invalid ID1")},
        {"eCT, 0, \"Bar\"", QStringLiteral("Invalid ID1")},
        {"eMT, 0, \"Gold\"", QStringLiteral("Invalid ID1")},
        {"eER, 17, \"X\"", QStringLiteral("Invalid ID1")},
        {"ePL, 12, \"X\"", QStringLiteral("Invalid ID1")},
        {"eME, 9995, \"Disc\"", QStringLiteral("Unable to modify system media, line#1")},
        {"eME, 65100, \"X\"", QStringLiteral("Unable to modify system media, line#1")},
        {"dME, 99", QStringLiteral("Unable to modify system media, line#1")},
        {"eCT, 5, \"\"", QStringLiteral("Invalid Line Format: #1")},
        {"eMT, 5, Gold", QStringLiteral("Invalid Line Format: #1")},
        {"eME, 7, \"\"", QStringLiteral("Invalid Line Format: #1")},
        {"ePL, -1, \"X\"", QStringLiteral("Invalid Line Format: #1")},
        {"eLR, 0", QStringLiteral("Invalid Redemption Divisor: #1")},
    };
    for (const Case& k : cases) {
        // Many cases expect the same text, so messages of earlier ones must not be left to match.
        lines.clear();
        runFile(k.line + '\n');
        EXPECT_TRUE(journalled().contains(k.message)) << k.line.constData() << journalled().join('\n').toStdString();
    }
    // The media store is not in this list, since it holds entries before any line is read.
    for (StoreKind kind : {StoreKind::DiscountType, StoreKind::ClerkType, StoreKind::MemberType, StoreKind::ExchangeRate})
        EXPECT_TRUE(records(kind).isEmpty());
}

TEST_F(RplSystemTest, PriceLevelNamesAndTheRedemptionDivisor) {
    // 0 and 11 are the ends of the range; 12 is refused as an invalid ID in the test above.
    runFile("ePL, 3, \"Happy Hour\"\nePL, 0, \"Free\"\nePL, 11, \"Market\"\n");
    EXPECT_EQ(priceLevelName(3), QByteArray("Happy Hour"));
    EXPECT_EQ(priceLevelName(0), QByteArray("Free"));
    EXPECT_EQ(priceLevelName(11), QByteArray("Market"));
    EXPECT_EQ(till(11).update(tillstore::ukSystem), 1) << "a renamed level goes to the tills";
    const std::string pl = exported({"ePL"});
    // Cuts the text after the line of level 3. Levels 1 and 2 were never renamed and are exported
    // under their standard names.
    EXPECT_EQ(pl.substr(0, pl.find('\n', pl.find("ePL, 3")) + 1),
              "ePL, 0, \"Free\"\nePL, 1, \"Price Level 1\"\nePL, 2, \"Price Level 2\"\nePL, 3, \"Happy Hour\"\n");
    // Deleting a level restores its standard name. For level 11 that is "Open", not "Price Level
    // 11".
    runFile("dPL, 3\n");
    EXPECT_EQ(priceLevelName(3), QByteArray("Price Level 3"));
    runFile("dPL, -1\n");
    EXPECT_EQ(priceLevelName(11), QByteArray("Open"));

    // The d form of this line sets the value just as the e form does; it deletes nothing.
    runFile("dLR, 10\n");
    EXPECT_EQ(tillstore::SystemSettings().pointsRedemptionDivisor(), 10);
    // Both 300 and 0 are refused, so the 10 stays.
    runFile("eLR, 300\neLR, 0\n");
    EXPECT_EQ(tillstore::SystemSettings().pointsRedemptionDivisor(), 10);
    EXPECT_EQ(exported({"eLR"}), "eLR, 10\n");
    runFile("eLG, 1, \"a\", \"b\"\ndLG, 1\n");
    EXPECT_EQ(tillstore::SystemSettings().pointsRedemptionDivisor(), 10) << "language lines change nothing";
}

TEST_F(RplSystemTest, AChangedClerkTypeFlagsItsClerks) {
    platform::LocalDatabase db(QStringLiteral("clerks"), home.path());
    platform::LocalTable t(db, QStringLiteral("Clerks"));
    // The columns come from the program's own table definition, so the inserts below meet the same
    // fields the program works with.
    t.fieldDefs = localdb::NewTableFields(*localdb::FindTableDefinition(QStringLiteral("Clerks")));
    t.createTable();
    tillstore::SetClerkDatabase(&db);
    // Clerks 4 and 0 have type 5 and clerk 6 has type 2. A change to type 5 must list 4 alone: 6
    // has another type, and 0 is no valid number.
    db.exec(QStringLiteral("insert into Clerks (ID, Name, Type) values (?, ?, ?)"), {4, QStringLiteral("A"), 5});
    db.exec(QStringLiteral("insert into Clerks (ID, Name, Type) values (?, ?, ?)"), {6, QStringLiteral("B"), 2});
    db.exec(QStringLiteral("insert into Clerks (ID, Name, Type) values (?, ?, ?)"), {0, QStringLiteral("Z"), 5});
    runFile("eCT, 5, \"Bar\", 3\n");
    EXPECT_EQ(till(11).update(tillstore::ukClerks), 1);
    EXPECT_EQ(till(11).pending(tillstore::TillStruct::PendingClerks, 0), 4);
    EXPECT_EQ(till(11).pending(tillstore::TillStruct::PendingClerks, 1), 0) << "only the clerks of that type";
    // The delete finds no row because the run has already removed the one numbered 0.
    EXPECT_EQ(db.exec(QStringLiteral("delete from Clerks where ID = 0")), 0) << "rows numbered 0 are removed";
    clearFlags();
    // Without the last field the stored value 3 is kept, so the type is unchanged and its clerks
    // are not flagged.
    runFile("eCT, 5, \"Bar\"\n");
    EXPECT_EQ(till(11).update(tillstore::ukClerks), 0) << "the stored user groups stay; nothing changed";
    // The database is a local object, so the program must let go of it before the test ends.
    tillstore::SetClerkDatabase(nullptr);
}

TEST_F(RplSystemTest, PluNotesTravelThroughTheNotesLibraryWhenThereIsOne) {
    // The bindings outlive a test; resetting them makes the next use look for the library again.
    sales::ResetPluNotesBindings();
    runFile("ePN, 15, \"Line1\\0ALine2\"\n");
    EXPECT_EQ(exported({"ePN"}), "") << "without the library no notes are written";
    EXPECT_TRUE(journalled().filter(QStringLiteral("Invalid Line Format")).isEmpty()) << "and PN lines are ignored";

    // The search above found nothing, and the library appears just now, so the bindings are reset
    // before it is copied in.
    sales::ResetPluNotesBindings();
    ASSERT_TRUE(QFile::copy(QStringLiteral(PENNOCK_STANDIN), home.file("libPennock.so")));
    // These two notes come from the library itself: no line has written them. Note 15 from the
    // first run is absent because that line was ignored.
    EXPECT_EQ(exported({"ePN"}), "ePN, 12, \"Serve chilled\"\nePN, 40, \"No ice\"\n");
    lines.clear();
    // With the library there, the PN lines still give no format error, not even for number 0.
    runFile("ePN, 15, \"Line1\\0ALine2\"\ndPN, 15\nePN, 0, \"X\"\n");
    EXPECT_TRUE(journalled().filter(QStringLiteral("Invalid Line Format")).isEmpty());
    // Later tests must not go on using a library from this test's folder.
    sales::ResetPluNotesBindings();
}
