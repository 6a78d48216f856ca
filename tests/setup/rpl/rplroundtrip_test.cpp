// A whole export read back into empty stores: every section written from one
// set of stores, imported into fresh ones holding only the same tills, gives
// the same records byte for byte.
#include "tests/setup/rpl/rplfixture.h"

#include <algorithm>

#include "setup/rpl/rplexport.h"
#include "tillstore/hashstruct.h"
#include "tillstore/prodrecords.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::StoreKind;

namespace {

// Records of a store sorted by number.
QList<QByteArray> records(StoreKind k) {
    tillstore::ListStruct& s = tillstore::RecordStores::instance()->store(k);
    QList<QByteArray> out;
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* r = s.Next(cursor)) {
        // A record starts with its number in two bytes; slots with number 0 are left out.
        const uint16_t n = platform::ByteView(r, 2).u16(0);
        // Keyed stores are asked for the size of each record, the others have one size for all.
        if (n) out << QByteArray(reinterpret_cast<char*>(r), qsizetype(s.IsKeyed() ? s.RecordSize(n) : s.BaseSize()));
    }
    // Sorting makes the comparison independent of the order in which the import stored the
    // records.
    std::sort(out.begin(), out.end(), [](const QByteArray& a, const QByteArray& b) {
        // The low byte comes first: 2C 01 is 1 * 256 + 44 = 300. The casts keep bytes above 127
        // from turning negative.
        return uint8_t(a[1]) * 256 + uint8_t(a[0]) < uint8_t(b[1]) * 256 + uint8_t(b[0]);
    });
    return out;
}

// The till fields an RPL file carries for an existing till (its update words
// and lists are each run's own).
QList<QByteArray> tillFields() {
    tillstore::ListStruct& s = tillstore::RecordStores::instance()->tills();
    QList<QByteArray> out;
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* r = s.Next(cursor)) {
        const tillstore::TillStruct t(platform::ByteView(r, tillstore::TillStruct::Size));
        // The first till with id 0 ends the list, unlike in records(), which skips such entries
        // and goes on.
        if (t.tillId() == 0) break;
        // The separators keep neighbouring numbers apart: 1 and 12 would otherwise read the same
        // as 11 and 2.
        out << QByteArray::number(t.tillId()) + '|' + t.bytes().rawText(2, 17) + '|' +
                   QByteArray::number(t.areaNumber()) + '|' + QByteArray::number(t.keypadNumber()) + '|' +
                   QByteArray::number(t.receiptMode()) + '|' + QByteArray::number(t.journalMode());
    }
    return out;
}

} // namespace

TEST_F(RplRunTest, AWholeExportReadsBackIntoEmptyStores) {
    // Several lines refer to others by name: products to groups, one with an escaped comma, and
    // tills to areas. Deck has no eR line of its own; the line of till 12 creates it, which gives
    // the two areas checked below.
    runFile("eG, 1, \"Food\"\neG, 2, \"Drink\\2C cold\"\n"
            "eP, 10, \"Burger\", 12.50, 13.00, open, string, , , , , , , \"9300001\", \"Food\", 0\n"
            "eP, 11, \"Cola \\22L\\22\", 3, , , , , , , , , , \"\", \"Drink\\2C cold\", 1\n"
            "eT, 1, \"GST\", \"VAT\", \"GROSS\", 10, 0, 1, \"Food\"\n"
            "dTP, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\neTP, 1, 1, 2, 3\n"
            "eT, 2, \"All\", \"USA\", \"NET\", 2.5, 10, 0, \"all\"\n"
            "eR, 3, \"Bar\", 1, 1, 14, 2\n"
            "eZ, 11, \"Front\", \"Bar\", \"\", 1, 1\neZ, 12, \"Back\", \"Deck\", \"\", 2, 0\n"
            "eDT, 2, \"Staff\", 12.5, 3\neCT, 4, \"Managers\", 7\neMT, 2, \"Gold\"\n"
            "eME, 7, \"Voucher\"\neER, 1, \"USD\", 0.725\n"
            "eN, 3, \"Sub Total\"\neN, 9, \"a\\2Cb\"\n");
    const StoreKind kinds[] = {StoreKind::Category, StoreKind::PLU,       StoreKind::Tax,
                               StoreKind::Area,     StoreKind::DiscountType, StoreKind::ClerkType,
                               StoreKind::MemberType, StoreKind::Media, StoreKind::ExchangeRate};
    QList<QList<QByteArray>> before;
    // The bytes are copied, so the snapshot outlives the freeing of the stores.
    for (StoreKind k : kinds) before << records(k);
    const QList<QByteArray> tillsBefore = tillFields();
    const QByteArray prompts = tillText();
    // Two empty lists would compare equal, so the sizes are checked first.
    ASSERT_EQ(before[1].size(), 2);
    ASSERT_EQ(before[3].size(), 2) << "Bar and Deck";

    // The export has to be built before the stores are freed.
    const QByteArray file = BuildRPLExport(AllRplSections);
    for (int k = 0; k < int(StoreKind::Count); ++k) store(StoreKind(k)).FreeRecords();
    // The index is not one of the StoreKind stores, so the loop above does not reach it.
    tillstore::RecordStores::instance()->memberIndex().Clear();
    // Freeing took the tills too; bare ones with the same ids are added so that the eZ lines find
    // them.
    for (uint16_t id : {11, 12, 13}) tillfakes::addTill(tills(), id);
    // The text file is emptied and filled again by ExtendTillTextFile, which removes the two
    // changed prompts. The handle is exclusive and must be closed before the run, which opens the
    // file itself.
    home.write(setup::rpl::TillTextFileName(), {});
    {
        int handle = tillstore::OpenProgramFile(setup::rpl::TillTextFileName(), O_RDWR,
                                                platform::ShareMode::Exclusive);
        setup::rpl::ExtendTillTextFile(handle);
        platform::files().close(handle);
    }
    // Shows that what is compared afterwards came from the import.
    ASSERT_TRUE(records(StoreKind::PLU).isEmpty());
    runFile(file);
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(records(kinds[i]), before[qsizetype(i)]) << "store " << i;
    EXPECT_EQ(tillFields(), tillsBefore);
    EXPECT_EQ(tillText(), prompts);
}
