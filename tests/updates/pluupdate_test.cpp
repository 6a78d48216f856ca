// The PLU update: names, prices of the active levels and barcodes byte for
// byte, the pending list, the area's categories, and PLU enable requests.
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "tests/updates/senderfixture.h"
#include "tillstore/activetills.h"
#include "tillstore/prodrecords.h"
#include "updates/plusources.h"
#include "updates/processtillupdates.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::word;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

// Pads a name to its field of 16 characters. leftJustified does not cut a longer text, so callers
// pass at most 16.
QByteArray name16(const char* text) { return QByteArray(text).leftJustified(16, ' '); }
// Four bytes, lowest first: 1101 is 0x44D and gives 4D 04 00 00.
QByteArray price(int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}
// One barcode message: the mark, the index of the code within its PLU, the PLU number and the code
// padded to 14 characters.
QByteArray barcode(int sub, int plu, const char* token) {
    return QByteArray("_") + char(sub) + word(plu) + QByteArray(token).leftJustified(14, ' ');
}

// A till of code version 500 in area 1 with two active price levels. The tests change the till,
// the area or the stored PLUs and then look at the messages in the queue.
class PLUUpdateTest : public SenderTest {
protected:
    PLUUpdateTest() {
        till.setTillId(7);
        till.setDeviceTypeByte(1);
        till.setCodeVersion(500);
        // An entry of -1 in the first place leaves the pending list empty, and then all PLUs the
        // area allows are sent.
        till.setPending(tillstore::TillStruct::PendingPLUs, 0, -1);
        area.SetDefaults();
        area.setNumber(1);
        levels.count = 2;
        // Only the first two entries count: levels 1 and 3. The gap lets a test tell a level's
        // number from its position.
        levels.levels = {1, 3, 0, 0};
        DropAllPLUList();
    }
    // The PLU list outlives a single fixture, so it is dropped on both sides of a test; otherwise
    // one test could send PLUs loaded by another.
    ~PLUUpdateTest() override { DropAllPLUList(); }
    void addPLU(uint16_t number, const char* description, uint16_t category = 0, const char* codes = "",
                uint8_t flag = 0) {
        Record<tillstore::ProdStruct> p;
        p.Construct();
        p.setNumber(number);
        p.setDescription(QString::fromLatin1(description));
        p.setCategoryID(category);
        p.setBaseModifier(flag);
        p.setBarcode(QString::fromLatin1(codes));
        // Each price names its PLU and level: 1203 is PLU 12 at level 3, so a swapped level or PLU
        // shows in the bytes.
        for (int n = 1; n <= 10; ++n) p.setPLV(n, number * 100 + n);
        put(tillstore::StoreKind::PLU, p);
    }
    void addCategory(uint16_t number, bool instruction, bool nonSale) {
        Record<tillstore::CategoryStruct> c;
        c.Construct();
        c.setNumber(number);
        c.setInstruction(instruction);
        c.setNonSale(nonSale);
        put(tillstore::StoreKind::Category, c);
        // The area must allow the category, or its PLUs are left out. PLUs of category 0 need no
        // bit.
        area.bytes().setSetBit(tillstore::AreaStruct::CategorySet, number, true);
    }
    Record<tillstore::TillStruct> till;
    Record<tillstore::AreaStruct> area;
    PriceLevelSet levels;
};

} // namespace

TEST_F(PLUUpdateTest, NamesPricesOfTheActiveLevelsAndBarcodesThenJ) {
    addCategory(4, true, false);
    // Semicolons separate the codes, and the dash and the dot are removed. Nothing is sent for the
    // empty code or for the X behind it.
    addPLU(12, "Lager", 4, "12-34;AB.c5;;X");
    addPLU(11, "Cider");
    ASSERT_TRUE(SendPLUUpdate(nullptr, 0, till, area, levels, &endpoint));
    // Sorted by name: Cider (11) before Lager (12). Barcodes go out at once,
    // names and prices when their message is full or the run ends.
    const QList<QByteArray> expected = {
        barcode(0, 11, "0"),
        barcode(0, 12, "1234"),
        barcode(1, 12, "ABc5"),
        QByteArray("N") + word(11) + name16("Cider") + word(12) + name16(" Lager"),
        QByteArray("P\x01", 2) + word(11) + price(1101) + word(12) + price(1201),
        QByteArray("P\x02", 2) + word(11) + price(1103) + word(12) + price(1203),
        QByteArray("J"),
    };
    // The byte after P is the position among the active levels, so the prices of level 3 go out
    // under 2. A PLU without a barcode still sends the code 0, and Lager starts with a space
    // because its category is an instruction.
    EXPECT_EQ(payloads(), expected);
    // The messages of a run are counted from 1, and the closing J carries 0.
    EXPECT_EQ(tag1s(), (QList<int>{1, 2, 3, 4, 5, 6, 0}));
    for (const auto& m : queue.messages) EXPECT_EQ(m.kind, tillstore::ukPLUs);
}

TEST_F(PLUUpdateTest, NameMarkersFollowTheCategoryAndTheCodeVersion) {
    addCategory(4, true, false);
    addCategory(5, false, true);
    addPLU(1, "Instruction long name", 4);
    addPLU(2, "Not for sale", 5);
    struct Case {
        uint16_t version;
        QByteArray first, second;
    };
    // From version 500 a name starts with a marker, a space for an instruction and a bracket for a
    // non-sale item. The marker takes one of the 16 characters, so the long name loses its last
    // letter; 499 gets the plain names.
    for (const Case& c : {Case{499, name16("Instruction long"), name16("Not for sale")},
                          Case{500, name16(" Instruction lon"), name16("]Not for sale")}}) {
        // Without this the second round would read the messages of the first.
        queue.messages.clear();
        till.setCodeVersion(c.version);
        ASSERT_TRUE(SendPLUUpdate(nullptr, 0, till, area, levels, &endpoint));
        // Two barcode messages, one for each PLU, come before the names. In the name message the
        // first name starts at 3, after the N and a number of two bytes; the second starts at 3 +
        // 16 + 2 = 21.
        const QByteArray names = payloads()[2];
        EXPECT_EQ(names.mid(3, 16), c.first) << c.version;
        EXPECT_EQ(names.mid(21, 16), c.second) << c.version;
    }
}

TEST_F(PLUUpdateTest, BarcodeTokensAreCleanedAndCut) {
    // A code with letters is cut to 10 characters and one of digits to 14; separators are dropped
    // before that, and an empty code becomes 0.
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFGHIJKL", "ABCDEFGHIJ"}, {"1234567890123456", "12345678901234"}, {"9--8..7", "987"}, {"", "0"}};
    uint16_t number = 1;
    for (const auto& [text, token] : cases) {
        // PLUs go out sorted by name, so the names A, B, C and D keep them in the order of the
        // cases, and message i belongs to PLU i + 1.
        const QByteArray name(1, char('A' + number - 1));
        addPLU(number++, name.constData(), 0, text);
    }
    ASSERT_TRUE(SendPLUUpdate(nullptr, 0, till, area, levels, &endpoint));
    const QList<QByteArray> p = payloads();
    ASSERT_GE(p.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], barcode(0, i + 1, cases[i].second)) << cases[i].first;
}

TEST_F(PLUUpdateTest, PendingListAndAreaCategoriesChooseThePLUs) {
    addCategory(4, false, false);
    addPLU(1, "A");
    addPLU(2, "B", 4);
    addPLU(3, "C", 9);  // a category the area does not allow
    addPLU(4, "D");
    till.setPending(tillstore::TillStruct::PendingPLUs, 0, 2);
    till.setPending(tillstore::TillStruct::PendingPLUs, 1, 3);
    till.setPending(tillstore::TillStruct::PendingPLUs, 2, 4);
    // A PLU must pass both tests. PLU 1 is allowed but not pending, PLU 3 is pending but its
    // category 9 is not allowed, and PLU 4 has no category to check. That leaves 2 and 4.
    ASSERT_TRUE(SendPLUUpdate(nullptr, 0, till, area, levels, &endpoint));
    QList<int> sent;
    for (const QByteArray& p : payloads())
        if (p[0] == '_') sent << (uint8_t(p[2]) | uint8_t(p[3]) << 8);
    EXPECT_EQ(sent, (QList<int>{2, 4}));
    EXPECT_EQ(till.pending(tillstore::TillStruct::PendingPLUs, 0), 2) << "the caller's list is left as it was";
}

TEST_F(PLUUpdateTest, DispatcherSendsPendingPLUsAndWaitsForTheConfirmation) {
    addPLU(1, "A");
    till.setAreaNumber(1);
    // The dispatcher is given only the till and finds the area through its number, so the area has
    // to be in the store.
    put(tillstore::StoreKind::Area, area);
    till.setUpdate(tillstore::ukPLUs, 1);
    till.setDate(QDate::currentDate());
    TillUpdateDispatcher dispatcher;
    bool changed = false, proceed = false;
    EXPECT_FALSE(dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed));
    EXPECT_TRUE(changed);
    // The state goes from 1, requested, to 2, sent and waiting. The changed flag tells the caller
    // that the till record was altered.
    EXPECT_EQ(till.update(tillstore::ukPLUs), 2);
    ASSERT_FALSE(payloads().isEmpty());
    EXPECT_EQ(payloads().last(), QByteArray("J"));
    queue.messages.clear();
    changed = false;
    dispatcher.ProcessTillUpdates(endpoint, 0, till, changed, proceed);
    EXPECT_TRUE(payloads().isEmpty()) << "a kind waiting for its confirmation is not sent again";
}

TEST_F(PLUUpdateTest, DisablingSendsTheNotSetPriceToTheOnlineTillsOfTheArea) {
    addPLU(5, "Stout");
    till.setAreaNumber(1);
    put(tillstore::StoreKind::Area, area);
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    Record<tillstore::TillStruct> other, elsewhere;
    // Both copies are made after the area number is set, so till 8 shares area 1 with till 7. Till
    // 9 is moved to area 2 and must receive nothing.
    other.bytes().copyIn(0, till.data(), tillstore::TillStruct::Size);
    other.setTillId(8);
    elsewhere.bytes().copyIn(0, till.data(), tillstore::TillStruct::Size);
    elsewhere.setTillId(9);
    elsewhere.setAreaNumber(2);
    for (auto* t : {&till, &other, &elsewhere}) tills.AddRecord(t->data(), t->data(), true);
    tillstore::TActiveTills online(tillstore::TActiveTills::OnlineList, tillstore::TActiveTills::Setup{&tills});
    tillstore::TActiveTills* previousOnline = tillstore::OnlineTills();
    tillstore::TActiveTills* previousSeen = tillstore::SeenTills();
    // The online list is global and here points to a local object, so the former lists are put
    // back before the test ends.
    tillstore::InstallActiveTills(&online, previousSeen);
    tillstore::SRMStruct e;
    for (uint16_t id : {7, 8, 9}) online.TillOnline(e, id, 0, false, 0, QString());

    // EXPECT, not ASSERT: a failure must still reach the next line, or the global would keep
    // pointing to a list that is gone.
    EXPECT_TRUE(SendPLUEnable(false, till, 5));
    tillstore::InstallActiveTills(previousOnline, previousSeen);
    QList<std::pair<int, QByteArray>> prices;
    for (const auto& m : queue.messages)
        if (m.payload[0] == 'P') prices << std::pair<int, QByteArray>{m.tillId, m.payload};
    // The stored area has no active level bit: levels 1 to 4 are sent.
    QList<std::pair<int, QByteArray>> expected;
    // One message for each till and level, till by till. The price 100000000 is the one that
    // stands for not set.
    for (int till : {7, 8})
        for (int k = 1; k <= 4; ++k)
            expected << std::pair<int, QByteArray>{till, QByteArray("P") + char(k) + word(5) + price(100000000)};
    EXPECT_EQ(prices, expected);
    bool told = false;
    // The text goes to till 7, the one that asked for the change.
    for (const auto& m : queue.messages) told |= m.tillId == 7 && m.payload.contains("Stout disabled");
    EXPECT_TRUE(told);
}

// A stored entry's record is read under the PLU-list lock, under which the
// PLU set-up swaps the live store: an update thread that reaches the
// record while a swap is under way reads the store the swap left.
TEST_F(PLUUpdateTest, AStoredRecordIsReadUnderThePLUListLock) {
    addPLU(12, "Lager");
    TSendPLUData entry;
    // The entry carries only the number; the name has to come from the store when GetRecord runs.
    entry.number = 12;
    QString read;
    std::thread worker;
    {
        // The lock is taken before the worker starts, so GetRecord cannot read the record until
        // the block ends, when Stout has replaced Lager.
        std::lock_guard<std::recursive_mutex> swapping(PLUListLock());
        worker = std::thread([&] {
            Record<tillstore::ProdStruct> image;
            // If the record cannot be read the string stays empty, and the comparison at the end
            // fails.
            if (entry.GetRecord(image)) read = image.description();
        });
        addPLU(12, "Stout");
    }
    // Joining stands outside the block because the worker waits for the lock: joining while
    // holding it would never return. It also makes sure the worker has written its result before
    // it is compared.
    worker.join();
    EXPECT_EQ(read.trimmed(), QStringLiteral("Stout"));
}
