// The cash-up dialog driven through its grids and buttons over a real local
// database and record stores: tips, takings, the sales look-up and the
// re-print text, and Commit CC Tips against a recording request starter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "cards/cardrequest.h"
#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "reports/cashup/fCashUp.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillrecords.h"

using reports::cashup::NoTipAmount;
using reports::cashup::TfrmCashUp;
using reports::cashup::TipsStruct;

namespace {

// The tests date their rows from this fixed day and reach its neighbours with addDays, so no
// result depends on the date of the run.
const QDate Day(2026, 3, 4);

struct Sent {
    uint16_t till;
    QByteArray bytes;
    int priority, deviceType;
};

// Keeps each message the dialog queues and sends nothing. It answers true every time, so the
// dialog counts each message as accepted.
class Recorder : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int, int, int, uint16_t tillId, int length, const uint8_t* data, const tillstore::SRMStruct*,
                          int priority, int deviceType) override {
        // The QByteArray constructor copies length bytes, so the text can still be read after the
        // caller's buffer is gone.
        sent.push_back({tillId, QByteArray(reinterpret_cast<const char*>(data), length), priority, deviceType});
        return true;
    }
    std::vector<Sent> sent;
};

// The surroundings of one test: a temporary folder, the record stores, the online list, the
// message queue and the local database. Much of this is installed process-wide, so only one site
// may exist at a time, and it must outlive any dialog opened on it.
struct CashUpSite {
    testsupport::TempProgramFolder folder;
    std::unique_ptr<localdb::LocalData> data;
    std::unique_ptr<tillstore::TActiveTills> online;
    Recorder queue;

    // The order matters. The folder member exists before this body runs, the record stores are
    // installed before they are filled, and the tables are made from those stores, so the
    // products, area and tills have to be in place before UpgradeLocalTables.
    CashUpSite() {
        platform::SettingsStore::reset();
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::RecordStores& st = *tillstore::RecordStores::instance();
        for (uint16_t n : {3, 7}) {
            tillstore::Record<tillstore::ProdStruct> r;
            r.Construct();
            r.Clear();
            r.setNumber(n);
            r.setDescription(QStringLiteral("Beer %1").arg(n));
            // The two products get different categories, 5 for PLU 3 and 6 for PLU 7, so that a
            // printer limited to category 5 prints one and leaves out the other.
            r.setCategoryID(n == 3 ? 5 : 6);
            st.store(tillstore::StoreKind::PLU).PutRecord(n, r.data(), 0, tillstore::ProdStruct::Size);
        }
        tillstore::Record<tillstore::AreaStruct> a;
        a.setNumber(1);
        a.setName(QStringLiteral("Bar"));
        a.setReceiptHeader(QStringLiteral("THE BAR"));
        a.setReceiptTrailer(QStringLiteral("THANK YOU"));
        st.store(tillstore::StoreKind::Area).PutRecord(1, a.data(), 0, tillstore::AreaStruct::Size);
        for (uint16_t id : {1, 2}) {
            tillstore::Record<tillstore::TillStruct> t;
            t.setTillId(id);
            t.setName(QStringLiteral("Till %1").arg(id));
            // The two tills have different device types, 1 and 9, so the re-print test can tell
            // whether a message carries the type of the till it goes to.
            t.setDeviceTypeByte(uint8_t(id == 1 ? 1 : 9));
            t.setAreaNumber(1);
            // The next card reference of the till. The commit test counts from it: five requests
            // take 40 to 44 and leave 45.
            t.setCardReference(40);
            st.tills().AddRecord(t.data(), t.data(), false);
        }
        // No till is online at first. A test that prints has to report its tills with TillOnline.
        online = std::make_unique<tillstore::TActiveTills>(tillstore::TActiveTills::OnlineList);
        tillstore::InstallActiveTills(online.get(), nullptr);
        tillstore::InstallTillMessageQueue(&queue);
        data = std::make_unique<localdb::LocalData>(localdb::AliasFolder(false));
        data->Connect();
        localdb::StoreSources sources;
        sources.SetEditionLevel(3);
        sources.UseRecordStores(st);
        sources.SetSettingsBlock(tillstore::SystemSettings().view());
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, sources));
        // Only clerks 4 and 6 are left, whatever the upgrade put in the table, so the first name
        // after <None> in a clerk list is Ann with ID 4.
        exec("delete from Clerks");
        exec("insert into Clerks (ID, Name) values (4, 'Ann')");
        exec("insert into Clerks (ID, Name) values (6, 'Bob')");
        platform::takeUnsunkActivity();
    }
    // Takes back what was installed process-wide before the members go. The queue and the online
    // list belong to this object, so pointers left installed would dangle, and a starter or probe
    // left behind would act in the next test.
    ~CashUpSite() {
        reports::cashup::SetCardRequestStarter({});
        TfrmCashUp::DeleteModeProbe() = [] { return false; };
        tillstore::InstallTillMessageQueue(nullptr);
        tillstore::InstallActiveTills(nullptr, nullptr);
        // The database is closed here, while the record stores are still installed, and not later
        // with the other members.
        data.reset();
        tillstore::RecordStores::install(nullptr);
    }
    // The result is a view of the record inside the store and not a copy: a test that sets a port
    // through it changes what the dialog reads afterwards. The constructor adds tills 1 and 2
    // only.
    tillstore::TillStruct till(uint16_t id) {
        return tillstore::TillStruct(platform::ByteView(tillstore::RecordStores::instance()->tills().FindRecord(id),
                                                        tillstore::TillStruct::Size));
    }
    void exec(const QString& sql, const QVariantList& values = {}) { data->Database1.exec(sql, values); }
    // Gives each row as one string, its first columns fields joined by a bar, so three fields read
    // as "1|1|29". A null field becomes an empty text. The count has to be passed to match the
    // select list, since it defaults to 1.
    QStringList rows(const QString& sql, int columns = 1) {
        platform::LocalQuery q(data->Database1);
        q.add(sql);
        q.Open();
        QStringList out;
        for (; !q.eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < columns; ++i) cols << q.field(i).toString();
            out << cols.join('|');
        }
        q.Close();
        return out;
    }
    // A card tip as the card transaction stores it: open, no amount yet.
    void cardTip(int ref, const QDateTime& at, int amount = NoTipAmount) {
        // State 0 with TipType 0 makes an open card tip. The three placeholders take the time, the
        // reference and the tip amount in that order, and the fixed values, such as clerk 4, table
        // 12, sale 5000 and tax 500, are what the commit test looks for in the request.
        exec("insert into tblTips (DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, ExpiryString, "
             "Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, TipType, TableID) "
             "values (?, 0, ?, 1, 0, 4, '4111111111111111', '1226', 123456, 5000, 5000, 500, ?, 0, 0, 12)",
             {at, ref, amount});
    }
};

// The open dialog with the steps an operator takes in it. It holds a plain pointer to the site's
// database, so it must be declared after the site, and several tests close it in an inner block
// before they read the tables.
struct Dialog {
    explicit Dialog(CashUpSite& site, QDate day = Day) : dlg(nullptr, site.data.get()) {
        // Questions are answered yes at once, so no test waits for an operator. A test that needs
        // another answer replaces this afterwards.
        dlg.Confirm = [](const QString&) { return true; };
        dlg.show();
        dlg.dedLoadedDate->setDate(day);
    }
    // Grid rows count from 1 while RowList counts from 0, so the record at RowList[0] is row 1.
    // The result 0 therefore means that no row has this key.
    int rowOf(components::TOvcCustomTable1* g, int32_t id) {
        for (size_t i = 0; i < g->RowList.size(); ++i)
            if (g->RowList[i]->Key == uint32_t(id)) return int(i) + 1;
        return 0;
    }
    // MoveActiveCell takes the grid row, counted from 1, and the model takes its own, counted from
    // 0, hence row - 1. Columns are the same in both. Returns whether the model accepted the
    // value.
    bool edit(components::TOvcCustomTable1* g, int row, int col, const QVariant& v) {
        g->MoveActiveCell(row, col);
        return g->model()->setData(g->model()->index(row - 1, col), v, Qt::EditRole);
    }
    // Whether the operator can edit the cell once it is the active one.
    bool editable(components::TOvcCustomTable1* g, int row, int col) {
        // This leaves the active cell on the cell it asked about, so a later step that depends on
        // the active cell has to set it again.
        g->MoveActiveCell(row, col);
        return g->model()->flags(g->model()->index(row - 1, col)).testFlag(Qt::ItemIsEditable);
    }
    QString cell(components::TOvcCustomTable1* g, int row, int col) {
        return g->model()->data(g->model()->index(row - 1, col), Qt::DisplayRole).toString();
    }
    void ok() { QTest::mouseClick(dlg.cmbOK, Qt::LeftButton); }
    TfrmCashUp dlg;
};

// Columns of the tips grid, counted from 0. The takings grid has its own order, with the location
// in column 1 and the amount in column 2.
constexpr int TipCol = 6, ClerkCol = 1;

} // namespace

TEST(CashUpTips, AddOnAChosenDayStoresAnEmptyCashTipAtMidnight) {
    CashUpSite site;
    Dialog d(site);
    d.dlg.ggTips->Add();
    // The row is read before OK is pressed, so Add itself must have stored it. The two empty
    // places in the expected text are the card number and the expiry.
    EXPECT_EQ(site.rows("select State, TipType, RefID, TillID, LocationID, ClerkID, CardNumber, ExpiryString, "
                        "Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, TableID from tblTips",
                        15),
              QStringList{"1|1|0|0|0|0|||0|0|0|0|0|0|0"});
    platform::LocalQuery q(site.data->Database1);
    q.add("select DateTime from tblTips");
    q.Open();
    EXPECT_EQ(q.field(0).toDateTime(), QDateTime(Day, QTime(0, 0)));
    q.Close();
    // The new tip comes in with the reload, as a cash tip of that day.
    ASSERT_EQ(d.dlg.ggTips->RowList.size(), 1u);
    EXPECT_EQ(d.cell(d.dlg.ggTips, 1, 0), QStringLiteral("Cash"));
}

TEST(CashUpTips, TipTextsBecomeHundredthsOrNoAmount) {
    // Typed amounts are times one hundred: 12.5 becomes 1250. A text that is no number gives
    // NoTipAmount and an empty cell. 0.29 is there for the rounding: 0.29 * 100 is slightly below
    // 29 in a double, so cutting off the fraction would store 28.
    struct Case {
        const char* typed;
        int32_t stored;
        const char* shown;
    } cases[] = {{"12.5", 1250, "$12.50"}, {"abc", NoTipAmount, ""}, {"$0.29", 29, "$0.29"}, {"-3", -300, "$-3.00"}};
    for (const Case& k : cases) {
        CashUpSite site;
        site.exec("insert into tblTips (DateTime, State, TipType, TipAmount, ClerkID) values (?, 1, 1, 0, 0)",
                  {QDateTime(Day, QTime(10, 0))});
        {
            Dialog d(site);
            ASSERT_EQ(d.dlg.ggTips->RowList.size(), 1u);
            EXPECT_TRUE(d.edit(d.dlg.ggTips, 1, TipCol, QString::fromLatin1(k.typed))) << k.typed;
            // A cash tip's clerk is the operator's to set.
            EXPECT_TRUE(d.edit(d.dlg.ggTips, 1, ClerkCol, 1)) << "the first clerk after <None>";
            // The cell is read only after the commit and the refresh, so its text comes from the
            // stored amount and not from what was typed: 12.5 comes back as $12.50.
            d.dlg.ggTips->CommitChanges();
            d.dlg.ggTips->Refresh_All();
            EXPECT_EQ(d.cell(d.dlg.ggTips, 1, TipCol), QString::fromLatin1(k.shown)) << k.typed;
            d.ok();
        }
        EXPECT_EQ(site.rows("select TipAmount, ClerkID from tblTips", 2),
                  QStringList{QStringLiteral("%1|4").arg(k.stored)})
            << k.typed;
    }
}

// The rows get IDs 1 to 4 in the order of the inserts. The cash tips sit on both sides of
// midnight: 23:59:59 belongs to the day, 00:00 to the next one. So the day lists 1 and 2, the next
// day 1 and 3, and the committed card tip 4 appears on neither.
TEST(CashUpTips, OpenCardTipsShowOnEveryDayCashTipsOnlyOnTheirOwn) {
    CashUpSite site;
    site.cardTip(1, QDateTime(Day.addDays(-9), QTime(20, 0)));
    site.exec("insert into tblTips (DateTime, State, TipType, TipAmount) values (?, 1, 1, 100)",
              {QDateTime(Day, QTime(23, 59, 59))});
    site.exec("insert into tblTips (DateTime, State, TipType, TipAmount) values (?, 1, 1, 200)",
              {QDateTime(Day.addDays(1), QTime(0, 0))});
    // A committed card tip is no longer listed.
    site.exec("insert into tblTips (DateTime, State, TipType, TipAmount) values (?, 1, 0, 300)",
              {QDateTime(Day, QTime(9, 0))});
    Dialog d(site);
    std::vector<int32_t> ids;
    for (const auto& t : d.dlg.Tips()) ids.push_back(t->ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    // A card tip's clerk is read-only.
    EXPECT_FALSE(d.editable(d.dlg.ggTips, d.rowOf(d.dlg.ggTips, 1), ClerkCol));
    EXPECT_TRUE(d.editable(d.dlg.ggTips, d.rowOf(d.dlg.ggTips, 2), ClerkCol));
    d.dlg.dedLoadedDate->setDate(Day.addDays(1));
    ids.clear();
    for (const auto& t : d.dlg.Tips()) ids.push_back(t->ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
}

TEST(CashUpTips, DeleteWorksOnlyWithTheShiftKeyHeldAtOpening) {
    for (bool shift : {false, true}) {
        CashUpSite site;
        site.exec("insert into tblTips (DateTime, State, TipType, TipAmount) values (?, 1, 1, 100)",
                  {QDateTime(Day, QTime(9, 0))});
        // This has to be set before the dialog is built, because the mode is taken when the dialog
        // opens.
        TfrmCashUp::DeleteModeProbe() = [shift] { return shift; };
        {
            Dialog d(site);
            // The question is answered yes in both rounds, so the mode alone decides whether the
            // row survives.
            d.dlg.ggTips->ConfirmDelete = [](const QString&) { return true; };
            d.dlg.ggTips->MoveActiveCell(1, 1);
            d.dlg.ggTips->Delete();
            d.ok();
        }
        EXPECT_EQ(site.rows("select count(*) from tblTips"), QStringList{shift ? "0" : "1"}) << shift;
    }
}

TEST(CashUpTips, CommitSendsOpenCardTipsFiveAtATimeEachOnce) {
    CashUpSite site;
    // In a new table the row IDs run along with the references, so tip 1 has ID 1 and reference 1.
    // The checks below use the ID to find grid rows and the reference to recognise requests.
    for (int ref = 1; ref <= 6; ++ref) site.cardTip(ref, QDateTime(Day, QTime(12, 0)), 100 * ref);
    site.cardTip(7, QDateTime(Day, QTime(12, 0)));  // no amount: never sent
    site.exec("insert into tblTips (DateTime, State, TipType, TipAmount) values (?, 1, 1, 900)",
              {QDateTime(Day, QTime(9, 0))});      // a cash tip: never sent
    std::vector<cards::Thread_Struct> started;
    // The starter only records the request and reports success. No request ends by itself, so its
    // slot stays busy until the test stores 0 in it.
    reports::cashup::SetCardRequestStarter([&](const cards::Thread_Struct& r) {
        started.push_back(r);
        return true;
    });
    // A weak pointer watches the slots without keeping them alive, so it shows when their last
    // real owner is gone.
    std::weak_ptr<reports::cashup::CardSlots> heldSlots;
    {
        Dialog d(site);
        heldSlots = d.dlg.Slots();
        QTest::mouseClick(d.dlg.Button3, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([&] { return started.size() == 5; }));
        // The sixth waits for a slot: two more steps of the walk found none.
        QTimer* step = nullptr;
        // The timer of the walk is recognised by its settings: single shot, precise and 100 ms. If
        // the dialog changes one of these, this search has to change with it.
        for (QTimer* timer : d.dlg.findChildren<QTimer*>())
            if (timer->isSingleShot() && timer->timerType() == Qt::PreciseTimer && timer->interval() == 100) step = timer;
        ASSERT_NE(step, nullptr);
        int steps = 0;
        const QMetaObject::Connection counting = QObject::connect(step, &QTimer::timeout, [&] { ++steps; });
        // Waiting for two more timeouts shows that the walk ran again with all five slots busy.
        // Checking the count at once would pass even if the sixth request were merely late.
        ASSERT_TRUE(testsupport::waitFor([&] { return steps >= 2; }));
        // The counter is a local that is destroyed before the dialog, so the timer must not keep a
        // connection that writes to it.
        QObject::disconnect(counting);
        EXPECT_EQ(started.size(), 5u);
        EXPECT_TRUE(d.dlg.Committing());
        // A sent tip's amount is no longer the operator's to change.
        EXPECT_FALSE(d.editable(d.dlg.ggTips, d.rowOf(d.dlg.ggTips, 1), TipCol));
        EXPECT_TRUE(d.editable(d.dlg.ggTips, d.rowOf(d.dlg.ggTips, 7), TipCol)) << "the tip without an amount";

        // A reference into the vector, which may move its contents when the sixth request is
        // added. It must not be used after that.
        const cards::Thread_Struct& first = started[0];
        EXPECT_EQ(first.Block.messageId(), cards::msg::TipCompletion);
        EXPECT_EQ(first.TillNumber, 1);
        EXPECT_EQ(first.CardRefNumber, 40u);
        EXPECT_EQ(first.Block.u16(cards::table::CardRef), 1);
        EXPECT_EQ(first.Block.u16(cards::table::Clerk), 4);
        EXPECT_EQ(first.Block.u16(cards::table::Table), 12);
        EXPECT_EQ(first.Block.i32(cards::table::Total), 0);
        // The tip itself, 100 for reference 1, goes out as the tendered amount, while the 5000 of
        // the sale goes out as the prior amount.
        EXPECT_EQ(first.Block.i32(cards::table::Tendered), 100);
        EXPECT_EQ(first.Block.i32(cards::table::Tax), 500);
        EXPECT_EQ(first.Block.i32(cards::table::PriorAmount), 5000);
        EXPECT_EQ(first.Block.text(cards::table::CardNumber, 16), QByteArray("4111111111111111"));
        EXPECT_EQ(first.Block.text(cards::table::Authorisation, 16), QByteArray("1234560000100001"));
        EXPECT_EQ(site.till(1).cardReference(), 45u) << "each request took the till's next reference";

        // The first request ends and is approved: its tip leaves the grid and
        // the sixth goes out.
        first.BusySlot->store(0);
        first.ApprovalListCallback(first.Block.bytes(), QByteArray(69, '\0'), 1);
        EXPECT_EQ(d.rowOf(d.dlg.ggTips, 1), 0);
        ASSERT_TRUE(testsupport::waitFor([&] { return started.size() == 6; }));
        ASSERT_TRUE(testsupport::waitFor([&] { return !d.dlg.Committing(); }));
        std::vector<int> refs;
        for (const auto& r : started) refs.push_back(r.Block.u16(cards::table::CardRef));
        EXPECT_EQ(refs, (std::vector<int>{1, 2, 3, 4, 5, 6}));

        // Pressed again, nothing is sent twice.
        for (auto& r : started) r.BusySlot->store(0);
        QTest::mouseClick(d.dlg.Button3, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitFor([&] { return !d.dlg.Committing(); }));
        EXPECT_EQ(started.size(), 6u);
        d.ok();
    }
    // The requests still hold the slots they write into when they end.
    EXPECT_FALSE(heldSlots.expired());
    // The last request ends after its dialog is gone. Its slot and its callback must still be
    // usable then, and clearing the vector must release the slots.
    started.back().BusySlot->store(0);
    started.back().ApprovalListCallback(started.back().Block.bytes(), QByteArray(69, '\0'), 1);
    started.clear();
    EXPECT_TRUE(heldSlots.expired());
}

TEST(CashUpTips, AnsweringNoSendsNothingButTheEditsAreSaved) {
    CashUpSite site;
    site.cardTip(1, QDateTime(Day, QTime(12, 0)));
    int starts = 0;
    reports::cashup::SetCardRequestStarter([&](const cards::Thread_Struct&) { return ++starts, true; });
    Dialog d(site);
    d.dlg.Confirm = [](const QString& q) {
        EXPECT_EQ(q, QStringLiteral("Are you sure you want to commit all entered CC tips?"));
        return false;
    };
    ASSERT_TRUE(d.edit(d.dlg.ggTips, 1, TipCol, QStringLiteral("2.5")));
    QTest::mouseClick(d.dlg.Button3, Qt::LeftButton);
    EXPECT_EQ(starts, 0);
    // The dialog is still open and OK was not pressed, so the button must have saved the 2.5 as
    // 250 before it asked or after the answer.
    EXPECT_EQ(site.rows("select TipAmount from tblTips"), QStringList{"250"});
}

TEST(CashUpTakings, AmountsAreHundredthsAndTheDayBoundsHold) {
    CashUpSite site;
    // The last second of the day, which must be listed. The next row, at midnight, belongs to the
    // following day and must not be.
    site.exec("insert into tblTakings (DateTime, TillID, LocationID, ClerkID, Takings, SaleID) values (?, 2, 1, 6, 29, 0)",
              {QDateTime(Day, QTime(23, 59, 59))});
    site.exec("insert into tblTakings (DateTime, TillID, LocationID, ClerkID, Takings, SaleID) values (?, 2, 1, 6, 5, 0)",
              {QDateTime(Day.addDays(1), QTime(0, 0))});
    {
        Dialog d(site);
        d.dlg.pgeCashUp->setCurrentWidget(d.dlg.TabSheet2);
        d.dlg.dedTakingsDate->setDate(Day);
        ASSERT_EQ(d.dlg.Takings().size(), 1u);
        // The dialog holds takings as an amount and the table holds hundredths, so 29 is read as
        // 0.29 and has to become 29 again when it is saved.
        EXPECT_DOUBLE_EQ(d.dlg.Takings()[0]->Takings, 0.29);
        d.dlg.ggTakings->Add();
        ASSERT_EQ(d.dlg.Takings().size(), 2u);
        // Add stores the new row at once with zeros. It gets ID 3, after the two rows inserted
        // above.
        EXPECT_EQ(site.rows("select TillID, LocationID, ClerkID, Takings, SaleID from tblTakings where ID = 3", 5),
                  QStringList{"0|0|0|0|0"});
        ASSERT_TRUE(d.edit(d.dlg.ggTakings, d.rowOf(d.dlg.ggTakings, 3), 2, QStringLiteral("12.5")));
        ASSERT_TRUE(d.edit(d.dlg.ggTakings, d.rowOf(d.dlg.ggTakings, 3), 1, 1));
        // The untouched 29 is saved again as 29.
        d.dlg.ggTakings->FlagActiveUpdate(0, true);
        d.ok();
    }
    EXPECT_EQ(site.rows("select ID, LocationID, Takings from tblTakings order by ID", 3),
              (QStringList{"1|1|29", "2|1|5", "3|1|1250"}));
}

TEST(CashUpSales, FiltersFindTheDaysSalesAndSeatTextsMatchAsTyped) {
    CashUpSite site;
    // The row's own ID is given by the table and counts 1, 2, 3, while SaleID is the number the
    // operator looks for. Two sales share number 12 on different tills.
    auto sale = [&](int saleId, int till, int clerk, const QTime& at) {
        site.exec("insert into tblSaleHeader (DateTime, SaleID, TillID, LocationID, ClerkID) values (?, ?, ?, 1, ?)",
                  {QDateTime(Day, at), saleId, till, clerk});
    };
    sale(12, 1, 4, QTime(10, 0));   // ID 1
    sale(12, 2, 0, QTime(11, 0));   // ID 2
    sale(13, 1, 6, QTime(12, 0));   // ID 3
    // SaleID in the item table refers to the ID of the header row and not to the sale number: 1
    // here is the first sale, whose number is 12.
    site.exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (1, 7, 1, 0, 1, 'Seat 4')");
    site.exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (3, 7, 1, 0, 1, 'it''s')");
    site.exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (2, 20003, 1, 250, 1, '')");
    Dialog d(site);
    d.dlg.pgeCashUp->setCurrentWidget(d.dlg.tabSales);
    d.dlg.dedSaleDate->setDate(Day);
    d.dlg.cbxSaleSeatPLU->setCurrentIndex(d.dlg.cbxSaleSeatPLU->findText(QStringLiteral("Beer 7")));
    // Till 0, clerk -1, sale "0" and an empty seat leave that filter out, but clerk 0 is a real
    // choice and finds the sale stored without a clerk. The seat text matches inside the stored
    // text, so 4 finds "Seat 4", and a quote or a percent sign counts as an ordinary character.
    struct Case {
        int till, clerk;
        const char *sale, *seat;
        std::vector<uint32_t> found;
    } cases[] = {
        {0, -1, "0", "", {1, 2, 3}},
        {0, 0, "0", "", {2}},
        {0, -1, "12", "", {1, 2}},
        {1, -1, "12", "", {1}},
        {0, -1, "0", "4", {1}},
        {0, -1, "0", "'", {3}},
        {0, -1, "0", "%", {}},
    };
    for (const Case& k : cases) {
        // The lists are set by ID through this look-up, because the position of an entry need not
        // equal its ID.
        d.dlg.cbxSaleTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxSaleTill, k.till));
        d.dlg.cbxSaleClerk->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxSaleClerk, k.clerk));
        d.dlg.numSaleID->setText(QString::fromLatin1(k.sale));
        d.dlg.edtSeat->setText(QString::fromLatin1(k.seat));
        QTest::mouseClick(d.dlg.Button1, Qt::LeftButton);
        std::vector<uint32_t> keys;
        for (auto* r : d.dlg.ggSaleHeader->RowList) keys.push_back(r->Key);
        EXPECT_EQ(keys, k.found) << k.till << " " << k.clerk << " " << k.sale << " '" << k.seat << "'";
        EXPECT_EQ(d.dlg.btnPrint->isEnabled(), !k.found.empty());
    }
    // A modifier of PLU 3.
    d.dlg.edtSeat->clear();
    // The last case left the till at 0 and the sale number at "0", so clerk 0 narrows the result
    // to sale 2 and the item grid shows its single line.
    d.dlg.cbxSaleClerk->setCurrentIndex(tillstore::ComboBoxIndexOfID(d.dlg.cbxSaleClerk, 0));
    QTest::mouseClick(d.dlg.Button1, Qt::LeftButton);
    ASSERT_EQ(d.dlg.ggSaleItems->RowList.size(), 1u);
    const auto* item = reinterpret_cast<const reports::cashup::SaleItemStruct*>(d.dlg.ggSaleItems->RowList[0]->Item);
    // The line was stored with PLU 20003. The dialog splits it into product 3 and modifier 1 and
    // shows the name of product 3.
    EXPECT_EQ(item->PLU, 3);
    EXPECT_EQ(item->modifier, 1);
    EXPECT_EQ(d.cell(d.dlg.ggSaleItems, 1, 0), QStringLiteral("Beer 3"));
}

namespace {

// Till 1 prints receipts of every item on its port 1 and routes its journal
// to port 1 of till 2, which prints only category 5 there.
void printers(CashUpSite& site) {
    // These are views of the stored records, so each setter below changes the till the dialog will
    // read.
    const tillstore::TillStruct t1 = site.till(1);
    t1.port(0).setPort(1);
    t1.port(0).setDeviceKind(1);
    t1.port(0).setOption(0, true);  // every item
    t1.port(1).setPort(4);
    // The number holds 2 in its low 16 bits, 9 in the next eight and 1 above them. The 9 is also
    // the device kind given to the port of till 2 below.
    t1.port(1).setDeviceKind(int32_t(2u | (9u << 16) | (1u << 24)));
    t1.port(1).setOption(5, true);
    const tillstore::TillStruct t2 = site.till(2);
    t2.port(0).setPort(1);
    t2.port(0).setDeviceKind(9);
    tillstore::SRMStruct ep;
    // Both tills have to be online, because a printer whose till is not online gets nothing.
    site.online->TillOnline(ep, 1, 0, false, 0, QStringLiteral("127.0.0.2"));
    site.online->TillOnline(ep, 2, 1, false, 0, QStringLiteral("127.0.0.3"));
}

// Builds a receipt line as the print has it: seven blanks, the name padded to 16 characters and
// the amount set to the right in 9, so 32 characters before the line end.
QString line(const QString& name, double amount) {
    return QString::asprintf("%7s%-16s%9s\r\n", "", name.toLatin1().constData(),
                             tillstore::FormatCurrency(amount).toLatin1().constData());
}

} // namespace

TEST(CashUpReprint, ReceiptAndRoutedJournalTextsOfTheSale) {
    CashUpSite site;
    printers(site);
    site.exec("insert into tblSaleHeader (DateTime, SaleID, TillID, LocationID, ClerkID) values (?, 12, 1, 1, 4)",
              {QDateTime(Day, QTime(10, 0))});
    site.exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (1, 3, 1, 250, 1, '')");
    // LinePrice is the price of the whole line: two of PLU 7 at 250 print as 2.50 and not 5.00,
    // and the subtotal is 2.50 + 2.50 = 5.00.
    site.exec("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, PriceLevel, StringPLU) values (1, 7, 2, 250, 1, '')");
    site.exec("insert into tblSaleMedia (SaleID, MediaID, Amount) values (1, 1, 500)");
    Dialog d(site);
    d.dlg.pgeCashUp->setCurrentWidget(d.dlg.tabSales);
    d.dlg.dedSaleDate->setDate(Day);
    QTest::mouseClick(d.dlg.Button1, Qt::LeftButton);
    ASSERT_EQ(d.dlg.ggSaleItems->RowList.size(), 2u);
    ASSERT_TRUE(d.dlg.btnPrint->isEnabled());
    QTest::mouseClick(d.dlg.btnPrint, Qt::LeftButton);

    // A text may arrive in several messages, so the parts are joined per till in the order they
    // were queued, each without its two leading bytes.
    std::map<uint16_t, QString> text;
    for (const Sent& s : site.queue.sent) {
        ASSERT_EQ(s.bytes.left(2), QByteArray("D\x02", 2)) << "port 1 + 1";
        EXPECT_EQ(s.priority, 1);
        EXPECT_EQ(s.deviceType, int(site.till(s.till).deviceType()));
        text[s.till] += QString::fromLatin1(s.bytes.mid(2));
    }
    ASSERT_EQ(text.size(), 2u);
    const QString receipt = text[1];
    // The title has 16 characters and 24 blanks fill it up to the 40 of the dashed line. The
    // comparison stops at "Generated: " because the text after it changes with each run.
    EXPECT_TRUE(receipt.startsWith(QString(40, '-') + "\r\nSOFTWARE REPRINT" + QString(24, ' ') +
                                   "\r\n\r\nFrom: Till 1\r\nTo: Till 1\r\nGenerated: "));
    EXPECT_TRUE(receipt.contains("THE BAR\r\n")) << "the location header of a receipt printer";
    const QString body = line("Beer 3", 2.5) + line("Beer 7", 2.5) + "\r\n" + line("Subtotal", 5.0);
    EXPECT_TRUE(receipt.contains(body)) << receipt.toStdString();
    // Then the media line with its amount, and the location's trailer.
    EXPECT_TRUE(receipt.endsWith(QString::asprintf("%9s\r\nTHANK YOU\r\n",
                                                   tillstore::FormatCurrency(5.0).toLatin1().constData())))
        << receipt.toStdString();

    const QString journal = text[2];
    EXPECT_TRUE(journal.contains("From: Till 1\r\nTo: Till 2\r\n"));
    EXPECT_TRUE(journal.contains("  1 Beer 3\r\n")) << journal.toStdString();
    EXPECT_FALSE(journal.contains("Beer 7")) << "category 6 is not printed there";
    EXPECT_FALSE(journal.contains("Subtotal"));
    EXPECT_FALSE(journal.contains("THE BAR"));
    EXPECT_EQ(d.dlg.lblPrintResult->text(), "Sent to 2 of 2 printers");
}

// Re-Print says why nothing was printed: a till with no printer port, or
// one whose printers' till is not online.
TEST(CashUpReprint, ASaleThatCannotBePrintedSaysWhy) {
    struct Case {
        bool printerPort, online;
        const char* said;
    };
    // Each case leaves out one condition only, so the message can be traced to it: first the
    // printer port is missing, then the online till.
    for (const Case& c : {Case{false, true, "Not printed: till 1 has no receipt or journal printer port"},
                          Case{true, false, "Not printed: the till of the printer is not online"}}) {
        SCOPED_TRACE(c.said);
        CashUpSite site;
        if (c.printerPort) {
            site.till(1).port(0).setPort(1);
            site.till(1).port(0).setDeviceKind(1);
        }
        tillstore::SRMStruct ep;
        if (c.online) site.online->TillOnline(ep, 1, 0, false, 0, QStringLiteral("127.0.0.2"));
        site.exec("insert into tblSaleHeader (DateTime, SaleID, TillID, LocationID, ClerkID) values (?, 12, 1, 1, 4)",
                  {QDateTime(Day, QTime(10, 0))});
        Dialog d(site);
        d.dlg.pgeCashUp->setCurrentWidget(d.dlg.tabSales);
        d.dlg.dedSaleDate->setDate(Day);
        QTest::mouseClick(d.dlg.Button1, Qt::LeftButton);
        // The button depends only on a sale having been found. Whether it can be printed is
        // decided when the button is pressed.
        ASSERT_TRUE(d.dlg.btnPrint->isEnabled());
        QTest::mouseClick(d.dlg.btnPrint, Qt::LeftButton);
        EXPECT_TRUE(site.queue.sent.empty());
        EXPECT_EQ(d.dlg.lblPrintResult->text(), QLatin1String(c.said));
    }
}

TEST(CashUpTakings, ChangingTheDaySavesThePreviousDaysEdits) {
    CashUpSite site;
    site.exec("insert into tblTakings (DateTime, TillID, LocationID, ClerkID, Takings, SaleID) values (?, 0, 0, 0, 100, 0)",
              {QDateTime(Day, QTime(9, 0))});
    Dialog d(site);
    d.dlg.pgeCashUp->setCurrentWidget(d.dlg.TabSheet2);
    d.dlg.dedTakingsDate->setDate(Day);
    // The edit is left in the grid without a commit or OK, so the change of date alone has to save
    // it.
    ASSERT_TRUE(d.edit(d.dlg.ggTakings, 1, 2, QStringLiteral("0.29")));
    d.dlg.dedTakingsDate->setDate(Day.addDays(1));
    EXPECT_TRUE(d.dlg.Takings().empty());
    EXPECT_EQ(site.rows("select Takings from tblTakings"), QStringList{"29"});
    // The close box keeps nothing typed since.
    d.dlg.dedTakingsDate->setDate(Day);
    ASSERT_TRUE(d.edit(d.dlg.ggTakings, 1, 2, QStringLiteral("7")));
    // Closing the window is not the same as OK: the 7 typed above is dropped and the table keeps
    // 29.
    d.dlg.close();
    EXPECT_EQ(site.rows("select Takings from tblTakings"), QStringList{"29"});
}

TEST(CashUpSales, TheSeatPLUChoiceIsKeptForTheNextOpening) {
    CashUpSite site;
    {
        Dialog d(site);
        d.dlg.pgeCashUp->setCurrentWidget(d.dlg.tabSales);
        d.dlg.cbxSaleSeatPLU->setCurrentIndex(d.dlg.cbxSaleSeatPLU->findText(QStringLiteral("Beer 7")));
        d.ok();
    }
    // The second dialog opens on the same site after the first was ended with OK and destroyed, so
    // the choice can only come from what was saved.
    Dialog d(site);
    d.dlg.pgeCashUp->setCurrentWidget(d.dlg.tabSales);
    EXPECT_EQ(d.dlg.cbxSaleSeatPLU->currentText(), QStringLiteral("Beer 7"));
}
