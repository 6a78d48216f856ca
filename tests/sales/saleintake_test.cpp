/*
 * Feeds sale blocks to a till's intake and checks what it leaves behind: the reply in the queue,
 * the bytes of the till's .sls buffer, the sale handed to the store and the activity lines. A
 * block goes in either as a whole message through Intake::send or straight to BufferSalePart,
 * which leaves the replies out. A complete sale waits in the buffer until the next sale or
 * ClearTillSaleBuffer hands it to the store, so most tests need a second step before they look at
 * stores.posted. The buffer is compared as raw bytes: a 5-byte header (block count in four bytes,
 * low byte first, then a complete flag), then 255-byte slots of a two-byte till number and the
 * 253-byte block.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include "platform/clock.h"
#include "tests/sales/salefixture.h"
#include "tillstore/datedfiles.h"
#include "tillstore/tillrecords.h"

using namespace salestest;
using sales::MakeBufferedSaleBlock;

namespace {

// Each int is narrowed to one byte, so values from 0x80 up, such as 0xC8, can be written without a
// cast at the call.
QByteArray bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int v : b) out.append(char(v));
    return out;
}

QByteArray payload(const tillfakes::QueuedMessage& m) { return m.payload; }

TEST(SaleIntake, SingleBlockSaleIsBufferedAndAcknowledgedWithItsRecordCount) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 2)));
    ASSERT_EQ(in.queue.messages.size(), 1u);
    const auto& m = in.queue.messages[0];
    // The acknowledgement is 0x41, the sale number and the record count, both numbers in two bytes
    // with the low byte first: sale 100 is 0x64 0x00 and its two records are 0x02 0x00.
    EXPECT_EQ(m.payload, bytes({0x41, 0x64, 0x00, 0x02, 0x00}));
    EXPECT_EQ(m.kind, 18);
    EXPECT_EQ(m.tag1, 0);
    EXPECT_EQ(m.tag2, 0);
    EXPECT_EQ(m.tillId, 7);
    EXPECT_EQ(m.priority, 1);
    // One block stored and the complete flag set, because part 0 ends a sale. The slot that
    // follows starts with till number 7 and then holds the block unchanged, so the block begins at
    // offset 7.
    EXPECT_EQ(in.buffer().left(5), bytes({1, 0, 0, 0, 1}));
    EXPECT_EQ(in.buffer().mid(5, 2), bytes({7, 0}));
    EXPECT_EQ(in.buffer().mid(7, 253), itemsBlock(100, 0, 2));
    EXPECT_EQ(Intake::tillRecord(7).dSaleCounter(), 1);
    EXPECT_TRUE(in.stores.posted.empty()) << "posted only when the next sale starts";
}

// Parts count up from 1 and the last block carries part 0. The first two blocks are each answered
// with the single byte 0x51; the last is answered with the records of all three, 31 + 31 + 5 = 67,
// which is 0x43.
TEST(SaleIntake, MultiBlockSaleGetsPartRepliesThenTheSumOfItsCounts) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(200, 1, 31)));
    ASSERT_TRUE(in.send(7, itemsBlock(200, 2, 31)));
    ASSERT_TRUE(in.send(7, itemsBlock(200, 0, 5)));
    ASSERT_EQ(in.queue.messages.size(), 3u);
    EXPECT_EQ(payload(in.queue.messages[0]), bytes({0x51}));
    EXPECT_EQ(payload(in.queue.messages[1]), bytes({0x51}));
    EXPECT_EQ(payload(in.queue.messages[2]), bytes({0x41, 0xC8, 0x00, 0x43, 0x00}));
    EXPECT_EQ(in.header(), bytes({3, 0, 0, 0, 1}));
    EXPECT_TRUE(in.stores.posted.empty());
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    // Buffering a complete sale must not create the day's sales file, since nothing has been
    // posted yet.
    EXPECT_FALSE(in.folder.exists(tillstore::FormatDailySalesFileName(today)));
}

TEST(SaleIntake, AMissingBlockIsRefusedWithoutReplyUntilItArrives) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(300, 1, 3)));
    // Taken after block 1, to prove that the refused block 3 changes neither the header nor a
    // slot. The queue is emptied as well, so the two replies counted at the end are those of
    // blocks 2 and 3.
    const QByteArray before = in.buffer();
    in.queue.messages.clear();
    EXPECT_FALSE(in.send(7, itemsBlock(300, 3, 3)));
    EXPECT_TRUE(in.queue.messages.empty());
    EXPECT_EQ(in.buffer(), before);
    EXPECT_TRUE(in.send(7, itemsBlock(300, 2, 3)));
    EXPECT_TRUE(in.send(7, itemsBlock(300, 3, 3)));
    // Three blocks are stored but the flag stays 0: part 3 is one more block in the row, and it
    // takes a part 0 to complete the sale.
    EXPECT_EQ(in.header(), bytes({3, 0, 0, 0, 0}));
    EXPECT_EQ(in.queue.messages.size(), 2u);
}

TEST(SaleIntake, ANewSaleOverAnIncompleteOneCopiesItAside) {
    // The new sale comes once as the first of several blocks and once as a single block. The old
    // sale is set aside the same way in both runs; what differs is the complete flag of the new
    // header.
    for (uint8_t newPart : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(newPart);
        Intake in;
        ASSERT_TRUE(in.send(7, itemsBlock(200, 1, 4)));
        // Taking the journal here drops the lines written so far, so the check below sees what the
        // second message wrote and nothing older.
        in.journal();
        ASSERT_TRUE(in.send(7, itemsBlock(300, newPart, 2)));
        const QByteArray copy = in.folder.read("7_200.cps");
        // The copy is named after the till and the old sale and has the buffer's own layout: the
        // 5-byte header with its flag still 0, then one 255-byte slot.
        ASSERT_EQ(copy.size(), 5 + 255);
        EXPECT_EQ(copy.left(5), bytes({1, 0, 0, 0, 0}));
        EXPECT_EQ(copy.mid(5), MakeBufferedSaleBlock(7, itemsBlock(200, 1, 4)));
        EXPECT_TRUE(in.journal().contains("Incomplete temp sales buffer, Till ID 7, Sale ID 200"));
        EXPECT_EQ(in.header(), newPart ? bytes({1, 0, 0, 0, 0}) : bytes({1, 0, 0, 0, 1}));
        EXPECT_TRUE(in.stores.posted.empty());
    }
}

TEST(SaleIntake, TheNextSalePostsTheCompleteOneAndAFailedPostKeepsIt) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 2)));
    in.stores.answer = false;
    in.queue.messages.clear();
    // Sale 101 can't enter the buffer before sale 100 has left it. While the store refuses sale
    // 100 the call fails and no reply is queued, and the header still describes sale 100.
    EXPECT_FALSE(in.send(7, itemsBlock(101, 0, 1)));
    EXPECT_TRUE(in.queue.messages.empty()) << "no reply while the stored sale is not posted";
    EXPECT_EQ(in.header(), bytes({1, 0, 0, 0, 1}));
    EXPECT_TRUE(in.journal().contains("FW_Sale 7 100 1 1"));
    in.stores.answer = true;
    ASSERT_TRUE(in.send(7, itemsBlock(101, 0, 1)));
    // The recording store notes a sale before it gives its answer, so the refused attempt is entry
    // 0 and the successful one entry 1. Both are sale 100.
    ASSERT_EQ(in.stores.posted.size(), 2u);
    const PostedSale& p = in.stores.posted[1];
    EXPECT_EQ(p.saleNumber, 100);
    EXPECT_EQ(p.blockCount, 1u);
    EXPECT_EQ(p.slotBytes[0], MakeBufferedSaleBlock(7, itemsBlock(100, 0, 2)));
    EXPECT_EQ(in.header(), bytes({1, 0, 0, 0, 1}));
    // The header bytes are the same for sale 100 and sale 101, one complete block each, so the
    // sale number at offset 7 (5 header bytes and 2 of till number) tells which sale is stored.
    EXPECT_EQ(in.buffer().mid(7, 2), bytes({101, 0}));
}

// The eight cases of the buffer, from a stored sale 200 (collecting with two
// blocks, or complete with three) and one incoming block.
TEST(SaleBuffer, EveryCaseLeavesTheHeaderItsRowSays) {
    struct Case {
        const char* name;
        bool complete;
        uint16_t sale;
        uint8_t part;
        bool result;
        QByteArray header;
        size_t posted;
        bool copied;
        // After the till come two groups of sale number, block count and complete flag: the stored
        // sale before the block, then the state after it. For example, "200 2 0 | 200 3 1" is the
        // last block completing sale 200. A collecting sale that was copied aside already shows as
        // "0 0 0" in the first group, while a posted one still shows its numbers.
        const char* line;  // the buffer's journal line
    } cases[] = {
        {"1 new part 1 over collecting", false, 300, 1, true, bytes({1, 0, 0, 0, 0}), 0, true, "7 | 0 0 0 | 300 1 0"},
        {"1 new part 2 over collecting", false, 300, 2, false, bytes({0, 0, 0, 0, 0}), 0, true, "7 | 0 0 0 | 300 0 0"},
        {"2 new part 1 over complete", true, 300, 1, true, bytes({1, 0, 0, 0, 0}), 1, false, "7 | 200 3 1 | 300 1 0"},
        {"3 next block", false, 200, 3, true, bytes({3, 0, 0, 0, 0}), 0, false, "7 | 200 2 0 | 200 3 0"},
        {"3 block sent again", false, 200, 2, true, bytes({2, 0, 0, 0, 0}), 0, false, "7 | 200 2 0 | 200 2 0"},
        {"4 block of complete sale again", true, 200, 1, true, bytes({3, 0, 0, 0, 1}), 0, false, "7 | 200 3 1 | 200 3 1"},
        {"5 last block again", true, 200, 0, true, bytes({3, 0, 0, 0, 1}), 0, false, "7 | 200 3 1 | 200 3 1"},
        {"6 last block", false, 200, 0, true, bytes({3, 0, 0, 0, 1}), 0, false, "7 | 200 2 0 | 200 3 1"},
        {"7 new single block over complete", true, 300, 0, true, bytes({1, 0, 0, 0, 1}), 1, false, "7 | 200 3 1 | 300 1 1"},
        {"8 new single block over collecting", false, 300, 0, true, bytes({1, 0, 0, 0, 1}), 0, true, "7 | 0 0 0 | 300 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Intake in;
        ASSERT_TRUE(sales::BufferSalePart(7, itemsBlock(200, 1, 2), in.till));
        ASSERT_TRUE(sales::BufferSalePart(7, itemsBlock(200, 2, 2), in.till));
        if (c.complete) { ASSERT_TRUE(sales::BufferSalePart(7, itemsBlock(200, 0, 2), in.till)); }
        // The stored blocks have two records and the incoming one has a single record, so a block
        // sent again differs from the one it replaces and the overwrite shows in the bytes.
        const QByteArray incoming = itemsBlock(c.sale, c.part, 1);
        const QByteArray before = in.buffer();
        in.journal();
        EXPECT_EQ(sales::BufferSalePart(7, incoming, in.till), c.result);
        EXPECT_TRUE(in.journal().contains(QStringLiteral("W_SBuffer ") + c.line)) << c.line;
        EXPECT_EQ(in.header(), c.header);
        EXPECT_EQ(in.stores.posted.size(), c.posted);
        EXPECT_EQ(in.folder.exists("7_200.cps"), c.copied);
        // Another sale starts over in slot 0, and part n of sale 200 belongs in slot n - 1. Part 0
        // lands in slot 2 either way: behind the two collected blocks, or over the third block of
        // the complete sale. Slot 2 starts at 5 + 2 * 255 = 515.
        const int slot = c.sale != 200 ? 0 : c.part ? c.part - 1 : (c.complete ? 2 : 2);
        EXPECT_EQ(in.buffer().mid(5 + 255 * slot, 255), MakeBufferedSaleBlock(7, incoming));
        // Byte for byte: only the header and the slot the block went to
        // change, and a stored sale that left the buffer (a new sale came)
        // leaves zeros in the slots after the first.
        QByteArray want = before;
        if (c.sale != 200) want.replace(5 + 255, want.size() - 5 - 255, QByteArray(want.size() - 5 - 255, '\0'));
        want.replace(0, 5, c.header);
        // With two blocks stored the expected buffer is 515 bytes long, so replacing at offset 515
        // appends a third slot and it grows to 770. With three blocks stored the length stays 770.
        want.replace(5 + 255 * slot, 255, MakeBufferedSaleBlock(7, incoming));
        EXPECT_EQ(in.buffer().toHex(), want.toHex());
    }
}

// A stored sale is handed to the store with its slots read already, as the
// buffer holds them (checked against the handle by the recording store);
// a buffer shorter than its count leaves the store to read what there is
// from the handle.
TEST(SaleBuffer, AStoredSaleIsHandedOverWithItsSlotsAsTheBufferHoldsThem) {
    struct Case {
        const char* name;
        int blocks;       // of the stored sale 100
        bool flush;       // posted by a flush, else by sale 101
        int cutTo;        // the buffer cut to this size first, 0 not
        bool slotsGiven;
        // This can be less than blocks, because cutting the file leaves the count in the header as
        // it was. Three blocks cut to 5 + 2 * 255 bytes are still posted with a block count of 3,
        // but two slots can be read.
        int readable;     // slots the store finds at the handle
    } cases[] = {
        {"one block, next sale", 1, false, 0, true, 1},
        {"three blocks, next sale", 3, false, 0, true, 3},
        {"three blocks, flush", 3, true, 0, true, 3},
        {"three blocks cut to two, next sale", 3, false, 5 + 2 * 255, false, 2},
        {"one block cut into its slot, flush", 1, true, 5 + 100, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Intake in;
        // The blocks get different record counts, 1, 2 and then 4 for the last, so slots handed
        // over in the wrong order would not match.
        for (int k = 1; k < c.blocks; ++k) ASSERT_TRUE(in.send(7, itemsBlock(100, uint8_t(k), k)));
        ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 4)));
        // Read before the file is cut, so the slots the store received are compared with the sale
        // as it was first buffered.
        const QByteArray before = in.buffer();
        if (c.cutTo) { ASSERT_TRUE(QFile::resize(in.folder.path() + "/7.sls", c.cutTo)); }
        // A flush reports failure when not even slot 0 can be read whole, as with the file cut to
        // 105 bytes. With at least one whole slot the sale is posted and the flush succeeds.
        if (c.flush) EXPECT_EQ(sales::ClearTillSaleBuffer(7, in.till), c.readable > 0);
        else EXPECT_TRUE(in.send(7, itemsBlock(101, 0, 1)));
        if (c.readable == 0) {
            EXPECT_TRUE(in.stores.posted.empty()) << "slot 0 unreadable: nothing to post";
            continue;
        }
        ASSERT_EQ(in.stores.posted.size(), 1u);
        const PostedSale& p = in.stores.posted[0];
        EXPECT_EQ(p.saleNumber, 100);
        EXPECT_EQ(p.blockCount, uint32_t(c.blocks));
        EXPECT_EQ(p.slotsGiven, c.slotsGiven);
        ASSERT_EQ(p.slotBytes.size(), size_t(c.readable));
        for (int k = 0; k < c.readable; ++k) EXPECT_EQ(p.slotBytes[size_t(k)], before.mid(5 + 255 * k, 255));
    }
}

TEST(SaleBuffer, AFirstBlockAboveOneInAnEmptyBufferIsKeptButCountsForNothing) {
    Intake in;
    // Part 2 can't start a sale, so the call fails and the count stays 0. Part 1 of the same sale
    // is then taken as its first block.
    EXPECT_FALSE(sales::BufferSalePart(7, itemsBlock(400, 2, 1), in.till));
    EXPECT_EQ(in.header(), bytes({0, 0, 0, 0, 0}));
    EXPECT_TRUE(sales::BufferSalePart(7, itemsBlock(400, 1, 1), in.till));
    EXPECT_EQ(in.header(), bytes({1, 0, 0, 0, 0}));
}

// The flush leaves the buffer its length, and zeros where the sale was: a
// stored sale's bytes (card numbers among them) stay only where it went.
TEST(SaleBuffer, FlushPostsACompleteSaleDropsAnIncompleteOneAndZerosItsSlots) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 2)));
    ASSERT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    ASSERT_EQ(in.stores.posted.size(), 1u);
    EXPECT_EQ(in.header(), bytes({0, 0, 0, 0, 0}));
    // The file keeps its 260 bytes, the header and one slot, and each of them is zero.
    EXPECT_EQ(in.buffer(), QByteArray(5 + 255, '\0')) << "never shortened, and nothing of the sale is left";

    ASSERT_TRUE(in.send(7, itemsBlock(101, 1, 2)));
    in.journal();
    ASSERT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    // Still the one sale from the flush above: an incomplete sale is not given to the store but
    // reported as lost, with till, sale number, block count and flag in the journal line.
    EXPECT_EQ(in.stores.posted.size(), 1u);
    EXPECT_TRUE(in.journal().contains("FW_LostSale 7 101 1 0"));
    EXPECT_EQ(in.buffer(), QByteArray(5 + 255, '\0')) << "the lost sale is in its copy only";

    ASSERT_TRUE(in.send(7, itemsBlock(102, 0, 1)));
    in.stores.answer = false;
    // A refused post makes the flush fail before it zeros anything, so the complete sale can be
    // posted later.
    EXPECT_FALSE(sales::ClearTillSaleBuffer(7, in.till));
    EXPECT_EQ(in.header(), bytes({1, 0, 0, 0, 1}));
}

TEST(SaleBuffer, ClearingTellsAnEmptyBufferFromOneTooShortForItsCount) {
    Intake in;
    EXPECT_TRUE(sales::ClearTillSaleBuffer(7, in.till)) << "no buffer: nothing to clear";
    // The count decides, not the flag: a buffer with count 0 is taken as empty even though its
    // flag is 1 and its slot holds other bytes. The flush succeeds without writing to it.
    in.folder.write("7.sls", bytes({0, 0, 0, 0, 1}) + QByteArray(255, 'x'));
    EXPECT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    EXPECT_EQ(in.buffer(), bytes({0, 0, 0, 0, 1}) + QByteArray(255, 'x')) << "count 0 is left untouched";
    // A complete sale of one block needs 255 bytes after the header and finds 200, so the flush
    // fails and nothing is posted.
    in.folder.write("7.sls", bytes({1, 0, 0, 0, 1}) + QByteArray(200, '\0'));
    EXPECT_FALSE(sales::ClearTillSaleBuffer(7, in.till));
    EXPECT_TRUE(in.stores.posted.empty());
    // The count claims 40 blocks and one slot is there, but the sale is incomplete. It is dropped
    // all the same; slot 0 is enough to name sale 55 in the journal line.
    QByteArray forty = bytes({40, 0, 0, 0, 0}) + MakeBufferedSaleBlock(7, itemsBlock(55, 1, 1));
    in.folder.write("7.sls", forty);
    in.journal();
    EXPECT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    EXPECT_TRUE(in.journal().contains("FW_LostSale 7 55 40 0"));
    EXPECT_EQ(in.header(), bytes({0, 0, 0, 0, 0}));
}

TEST(SaleBuffer, AnUnreadableBufferIsKeptAsideNotWrittenOver) {
    Intake in;
    // Three bytes don't make up the 5-byte header. The first message fails without a reply and
    // moves the file aside, which lets the same block succeed in a new buffer when it is sent
    // again.
    in.folder.write("7.sls", bytes({1, 0, 0}));
    EXPECT_FALSE(in.send(7, itemsBlock(100, 0, 1)));
    EXPECT_TRUE(in.queue.messages.empty());
    EXPECT_EQ(in.folder.read("7.sls.unreadable"), bytes({1, 0, 0}));
    EXPECT_TRUE(in.send(7, itemsBlock(100, 0, 1)));
}

TEST(SaleIntake, FileModeTillWithoutAreaIsRefusedWithALine) {
    Intake in;
    in.area = 0;
    // The call returns true although the sale is refused, unlike a missing block or a failed post.
    // What marks the refusal is the absent reply, the absent buffer file and the journal line.
    EXPECT_TRUE(in.send(7, itemsBlock(100, 0, 1)));
    EXPECT_TRUE(in.queue.messages.empty());
    EXPECT_FALSE(in.folder.exists("7.sls"));
    EXPECT_TRUE(in.journal().contains("Sales not downloaded. Location not assigned, Bar 1"));
}

TEST(SaleIntake, SqlModeTakesATillWithoutAreaAndKeepsNoBookkeeping) {
    Intake in;
    tillfakes::ScopedSqlMode sql(true);
    in.area = 0;
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 1)));
    ASSERT_TRUE(in.send(7, itemsBlock(105, 0, 1)));
    EXPECT_EQ(in.stores.posted.size(), 1u);
    // Sale 105 posts sale 100, yet the till's last sale number stays 0, because the sequence
    // bookkeeping is left out in SQL mode.
    EXPECT_EQ(Intake::tillRecord(7).lastSaleId(), 0);
}

TEST(SaleIntake, APartReplyThatCannotBeQueuedFails) {
    Intake in;
    in.queue.answer = false;
    // A queue that refuses the 0x51 reply makes the call fail, whereas the final acknowledgement
    // may be lost without that.
    EXPECT_FALSE(in.send(7, itemsBlock(100, 1, 1)));
    EXPECT_TRUE(in.send(7, itemsBlock(100, 0, 1))) << "a lost acknowledgement is not a failure";
}

// The sale-number sequence check after each posted sale.
TEST(SaleIntake, SaleNumberGapsAreLoggedAndTheSaleStillPosted) {
    // No gap is reported when the last number is 0, when the number repeats, when it is one
    // higher, or when it is 1, which counts as a restart. The number does not wrap to 0: 65535 to
    // 0 is reported as a gap, 65535 to 1 is not.
    struct Case {
        uint16_t last, next;
        bool missing;
    } cases[] = {{0, 17, false},    {17, 17, false}, {17, 18, false}, {17, 1, false},
                 {17, 20, true},    {65535, 0, true}, {65535, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 -> %2").arg(c.last).arg(c.next).toStdString());
        Intake in;
        in.stores.clerk = 9;
        // The returned TillStruct is a view on the record in the till list, so setting a value
        // through this temporary changes the stored till.
        Intake::tillRecord(7).setLastSaleId(c.last);
        in.journal();
        sales::SaleToPost sale;
        sale.tillId = 7;
        sale.saleNumber = c.next;
        sale.till = &in.till;
        ASSERT_TRUE(sales::PostTillSale(sale));
        const QString line = QString("Sale missing, Bar 1, %1 - %2").arg(c.last).arg(c.next);
        EXPECT_EQ(in.journal().contains(line), c.missing);
        tillstore::DateRecord today;
        tillstore::GetCurrentDateRecord(today);
        const QByteArray ser = in.folder.read(tillstore::FormatDatedFileName(today, "ser"));
        // A gap adds one 36-byte record to the day's .ser file; without a gap there is nothing to
        // read.
        EXPECT_EQ(ser.size(), c.missing ? 36 : 0);
        const tillstore::TillStruct t = Intake::tillRecord(7);
        EXPECT_EQ(t.lastSaleId(), c.next);
        // The clerk is the one the store handed back through the sale's clerk pointer, set to 9
        // above.
        EXPECT_EQ(t.lastClerkId(), 9);
        EXPECT_EQ(tillstore::DateRecord::read(t.data() + t.LastSaleDateOffset).year, today.year);
    }
}

TEST(SaleIntake, WithoutAStoreASaleStaysBufferedAndTheJournalSaysWhy) {
    Intake in;
    sales::InstallSaleStores(nullptr);
    // The first sale needs no store, since it is merely buffered. The missing store shows when
    // sale 101 tries to push sale 100 out.
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 1)));
    in.journal();
    EXPECT_FALSE(in.send(7, itemsBlock(101, 0, 1)));
    EXPECT_TRUE(in.journal().contains("Sale not posted, no sale store: Till ID 7, Sale ID 100"));
    EXPECT_EQ(in.buffer().mid(7, 2), bytes({100, 0}));
}

} // namespace

namespace {
// Returns whatever at holds, so a test can move the time on while the clock is installed.
struct FixedClock : platform::Clock {
    QDateTime at;
    QDateTime now() const override { return at; }
};
} // namespace

// An abandoned sale is kept in its dated lost-sale copy, header and slots as
// the buffer held them, before the buffer is emptied; when the copy cannot
// be written the buffer stays as it is.
TEST(SaleBuffer, AnAbandonedSaleIsCopiedToItsDatedLostSaleFileBeforeTheReset) {
    Intake in;
    FixedClock clock;
    clock.at = QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9));
    // The clock is declared before this scope object and so outlives it; the pointer handed over
    // here stays valid until the scope ends.
    platform::ScopedClock fixed(&clock);
    ASSERT_TRUE(in.send(7, itemsBlock(101, 1, 2)));
    ASSERT_TRUE(in.send(7, itemsBlock(101, 2, 3)));
    const QByteArray before = in.buffer();
    in.journal();
    ASSERT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    const QString name = QStringLiteral("7_101_20240301-140509.lost");
    EXPECT_EQ(sales::LostSaleCopyName(7, 101, clock.at), name);
    EXPECT_EQ(in.folder.read(name).toHex(), before.toHex());
    EXPECT_EQ(in.folder.read(name).left(5), bytes({2, 0, 0, 0, 0}));
    const QStringList lines = in.journal();
    EXPECT_TRUE(lines.contains("FW_LostSale 7 101 2 0"));
    EXPECT_TRUE(lines.contains("Lost sale kept as " + name));
    EXPECT_EQ(in.header(), bytes({0, 0, 0, 0, 0}));

    // A folder of that name where the copy would go: nothing is reset.
    ASSERT_TRUE(in.send(7, itemsBlock(102, 1, 1)));
    // One second later gives 140510 in the file name, which has to match the folder made on the
    // next line for the copy to be blocked.
    clock.at = clock.at.addSecs(1);
    ASSERT_TRUE(QDir(in.folder.path()).mkdir(QStringLiteral("7_102_20240301-140510.lost")));
    in.journal();
    EXPECT_FALSE(sales::ClearTillSaleBuffer(7, in.till));
    EXPECT_TRUE(in.journal().contains("Lost sale copy 7_102_20240301-140510.lost not written, buffer kept"));
    EXPECT_EQ(in.header(), bytes({1, 0, 0, 0, 0}));
}
