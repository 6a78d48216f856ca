// The files a sale touches every time, kept open from sale to sale: the
// kept handles themselves, and what the tills' buffers, the day's sales
// file and the audit journals look like to others between sales.
#include <gtest/gtest.h>

#include <fcntl.h>
#include "localdb/localtablemaint.h"
#include "platform/files.h"
#include "sales/filemodestore.h"
#include "sales/keptfiles.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tillstore/datedfiles.h"

using namespace salestest;
using sales::KeptFiles;

namespace {

// An opener that counts its opens.
struct Opener {
    // The callable holds a pointer to this Opener, so the Opener must outlive any use of it and
    // must not be moved. O_CREAT lets it make a missing file anew, empty.
    QString path;
    int opens = 0;
    std::function<int()> fn() {
        return [this] {
            ++opens;
            return platform::files().open(path, O_RDWR | O_CREAT, platform::ShareMode::Exclusive, 0600);
        };
    }
};

// False means that the file is locked or that it is missing, since the open has no O_CREAT. The
// handle lives only for the call, so the probe itself leaves no lock behind.
bool openableByOthers(const QString& path) {
    platform::FileHandle h(platform::files().open(path, O_RDWR, platform::ShareMode::Exclusive));
    return h.valid();
}

TEST(KeptFiles, AHandleIsLentToOneTakerAtATimeAndReusedWithoutAnOpen) {
    testsupport::TempProgramFolder folder;
    KeptFiles kept(KeptFiles::Lock::Held);
    Opener o{folder.file("a.sls")};
    // Starts at -1 so that the 0 checked below can only have come from take.
    qint64 size = -1;
    const int fd = kept.take(o.path, o.fn(), &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 0);
    // The count of 1 checked further down also shows that this refusal never reached the opener.
    EXPECT_EQ(kept.take(o.path, o.fn()), -1) << "lent: refused as a second exclusive open is";
    ASSERT_TRUE(platform::writeExactAt(fd, "12345", 5, 0));
    kept.give(o.path, true);
    EXPECT_EQ(kept.take(o.path, o.fn(), &size), fd);
    EXPECT_EQ(size, 5) << "the size as the file stands now";
    EXPECT_EQ(o.opens, 1);
    // False reports that the loan failed, so the handle is not kept for reuse.
    kept.give(o.path, false);
    EXPECT_GE(kept.take(o.path, o.fn()), 0);
    EXPECT_EQ(o.opens, 2) << "a failed loan closes the handle; the next opens afresh";
    kept.give(o.path, true);
}

TEST(KeptFiles, AFileRemovedOrReplacedIsOpenedAfreshByItsName) {
    testsupport::TempProgramFolder folder;
    KeptFiles kept(KeptFiles::Lock::Held);
    Opener o{folder.file("a.sls")};
    // Both cases run on the same KeptFiles and Opener, so the second begins with the file and the
    // kept handle that the first left.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"removed", [&] { ASSERT_TRUE(platform::files().remove(o.path)); }},
        {"replaced", [&] { ASSERT_TRUE(platform::replaceFileAtomic(o.path, "new")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(kept.take(o.path, o.fn()), 0);
        kept.give(o.path, true);
        // Read after the first take, because that take opens the file in the first round but
        // reuses the kept handle in the second.
        const int before = o.opens;
        c.change();
        qint64 size = -1;
        const int fd = kept.take(o.path, o.fn(), &size);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(o.opens, before + 1);
        // Writes at the reported size, so a wrong size would show. After the removal the size is 0
        // and the file becomes "x"; after the replacement it is 3 and the file becomes "newx".
        EXPECT_TRUE(platform::writeExactAt(fd, "x", 1, size));
        kept.give(o.path, true);
        // Read back by name: a write through the old handle would have gone to a file that no
        // longer has this name.
        EXPECT_TRUE(folder.read("a.sls").endsWith("x")) << "written under the name";
    }
}

TEST(KeptFiles, AHeldLockStaysBetweenLoansAPerLoanLockOnlyDuringOne) {
    testsupport::TempProgramFolder folder;
    KeptFiles held(KeptFiles::Lock::Held), perLoan(KeptFiles::Lock::PerLoan);
    Opener a{folder.file("a.sls")}, b{folder.file("b.ajl")};
    ASSERT_GE(held.take(a.path, a.fn()), 0);
    ASSERT_GE(perLoan.take(b.path, b.fn()), 0);
    EXPECT_FALSE(openableByOthers(a.path));
    EXPECT_FALSE(openableByOthers(b.path));
    held.give(a.path, true);
    perLoan.give(b.path, true);
    EXPECT_FALSE(openableByOthers(a.path)) << "held from the open to the close";
    EXPECT_TRUE(openableByOthers(b.path)) << "free for other writers between loans";
    {
        // Scoped so that this writer has let go before the next take.
        platform::FileHandle other(platform::files().open(b.path, O_RDWR, platform::ShareMode::Exclusive));
        ASSERT_TRUE(other.valid());
        EXPECT_EQ(perLoan.take(b.path, b.fn()), -1) << "another writer holds it";
    }
    EXPECT_GE(perLoan.take(b.path, b.fn()), 0);
    // Still 1 after the refused take and the one that followed: a lock that cannot be had does not
    // cost the kept handle.
    EXPECT_EQ(b.opens, 1);
    perLoan.give(b.path, true);
    held.dropAll();
    EXPECT_TRUE(openableByOthers(a.path));
}

TEST(KeptFiles, PastTheLimitTheLeastRecentlyUsedHandleIsClosed) {
    testsupport::TempProgramFolder folder;
    KeptFiles kept(KeptFiles::Lock::Held, 2);
    Opener a{folder.file("a")}, b{folder.file("b")}, c{folder.file("c")};
    // The second use of a makes b the oldest, so c pushes out b. Dropping by order of first
    // opening would close a instead.
    for (Opener* o : {&a, &b, &a, &c}) {
        ASSERT_GE(kept.take(o->path, o->fn()), 0);
        kept.give(o->path, true);
    }
    EXPECT_TRUE(kept.holds(a.path));
    EXPECT_FALSE(kept.holds(b.path));
    EXPECT_TRUE(kept.holds(c.path));
    // Shows that the dropped handle was really closed and not just forgotten.
    EXPECT_TRUE(openableByOthers(b.path));
}

TEST(KeptFiles, ATillsBufferRemovedBetweenSalesIsMadeAgainByItsNextBlock) {
    Intake in;
    ASSERT_TRUE(in.send(7, itemsBlock(100, 0, 2)));
    ASSERT_TRUE(platform::files().remove(in.folder.file("7.sls")));
    // Leaves only the second block's message to be counted below.
    in.queue.messages.clear();
    ASSERT_TRUE(in.send(7, itemsBlock(101, 0, 3)));
    EXPECT_EQ(in.header(), QByteArray::fromHex("0100000001"));
    EXPECT_EQ(in.buffer().mid(7, 253), itemsBlock(101, 0, 3));
    ASSERT_EQ(in.queue.messages.size(), 1u);
    // 65 00 is 101 and 03 00 is 3, low byte first: the first and last arguments of the second
    // block.
    EXPECT_EQ(in.queue.messages[0].payload, QByteArray::fromHex("4165000300"));
}

// The real store over a real local database.
struct Store : localdbtest::Db {
    localdbtest::FakeSources src;
    std::unique_ptr<Intake> in;
    // Members are destroyed in reverse order, so the store goes before the Intake and its folder,
    // and the database in the base class goes last.
    std::unique_ptr<sales::FileModeSaleStore> store;
    Store() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        in = std::make_unique<Intake>();
        store = std::make_unique<sales::FileModeSaleStore>([this] { return &db(); }, [] { return 1e9; });
        sales::InstallSaleStores(store.get());
    }
    // Runs before the members are destroyed, so the store is uninstalled before its own
    // destruction.
    ~Store() { sales::InstallSaleStores(nullptr); }
};

// The date stamped here for day 1 is the {1, 3, 2024} from which the test builds its file names;
// the two must agree.
QByteArray stampRecord(int day) {
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), {0, 5, 14}, {uint16_t(day), 3, 2024});
    return r;
}

TEST(KeptFiles, BetweenSalesTheJournalIsFreeForOtherWritersAndTheSalesFileStaysTheStores) {
    Store s;
    const QString journal = s.in->folder.file(tillstore::FormatDatedFileName({1, 3, 2024}, "ajl"));
    const QString daily = s.in->folder.file(tillstore::FormatDailySalesFileName({1, 3, 2024}));
    ASSERT_TRUE(s.in->send(7, block(60, 0, {stampRecord(1), rec(12, 20150, 200)})));
    // A sale is written out when the next one arrives: 61 brings out 60, and 62 later brings out
    // 61. Hence the size taken here covers one sale, and the end of the test finds two headers and
    // twice that size, with 62 not yet among them.
    ASSERT_TRUE(s.in->send(7, block(61, 0, {stampRecord(1), rec(12, 20150, 200)})));
    const qint64 dailySize = s.in->folder.read(tillstore::FormatDailySalesFileName({1, 3, 2024})).size();
    ASSERT_GT(dailySize, 0);
    {
        // Another journal writer between the sales, as the port texts are.
        platform::FileHandle other(platform::files().open(journal, O_RDWR | O_APPEND, platform::ShareMode::Exclusive));
        ASSERT_TRUE(other.valid());
        ASSERT_TRUE(platform::writeExact(other.get(), "X\r\n", 3));
    }
    EXPECT_FALSE(openableByOthers(daily)) << "the day's sales file is the store's alone";
    ASSERT_TRUE(s.in->send(7, block(62, 0, {rec(1, 1, 1)})));
    const QByteArray text = s.in->folder.read(tillstore::FormatDatedFileName({1, 3, 2024}, "ajl"));
    EXPECT_EQ(text.count("H, 7, "), 2) << text.constData();
    // The kept journal handle must write at the end as it stands now. A position remembered from
    // sale 60 would overwrite the X line.
    EXPECT_TRUE(text.contains("X\r\nH, 7, 61,")) << "the next sale's text lands after the other writer's";
    EXPECT_EQ(s.in->folder.read(tillstore::FormatDailySalesFileName({1, 3, 2024})).size(), 2 * dailySize);
    s.store.reset();
    EXPECT_TRUE(openableByOthers(daily)) << "closed with the store";
}

} // namespace
