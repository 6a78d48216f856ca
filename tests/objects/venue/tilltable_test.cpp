#include "objects/venue/tilltable.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class TillTableTest : public VenueTest {
protected:
    qint32 storeTable(qint32 number, qint32 till, qint32 clerk) {
        TTillTable t;
        t.LogicalID = number;
        t.TillLogicalID = till;
        t.ClerkLogicalID = clerk;
        t.Save();
        EXPECT_FALSE(t.DB->IsSaveErr());
        return t.ID;
    }
};

// A new table with three new items: the table row first, the items with
// its new ID; reading it back by number and till gives the same items.
TEST_P(TillTableTest, NewTableWritesItsRowThenItsItemsWithItsNewID) {
    storeTable(1, 1, 1); // so the new table's ID is not 1
    TTillTable t;
    t.LogicalID = 12;
    t.TillLogicalID = 3;
    t.TotalValue = 1750;
    t.ActivateSubjects(true, false);
    for (int i = 0; i < 3; ++i) {
        TTillTableItem* item = t.Items->Add();
        item->PLU = 100 + i;
        item->Quantity = 1;
        item->Price = 500 + i;
        item->SortOrder = 3 - i;
        item->TimeOut = 46000.5;
        item->State = 5 + i;
        item->PacketNumber = 20 + i;
        item->TillLogicalID = 30 + i;
        item->TillPacketNumber = 40 + i;
    }
    t.Items->SetChanged();
    t.Save();
    ASSERT_GT(t.ID, 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem where TableID = %1").arg(t.ID)), 3);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem")), 3);

    TTillTable back;
    back.LoadFromReferenceFlag = false;
    back.LogicalID = 12;
    back.TillLogicalID = 3;
    back.MatchByKey = true;
    back.Load();
    ASSERT_EQ(back.ID, t.ID);
    EXPECT_EQ(back.TotalValue, 1750);
    back.ActivateSubjects(true, true);
    ASSERT_EQ(back.Items->GetCount(), 3);
    back.Items->SortBySortOrder();
    EXPECT_EQ(back.Items->GetItem(0)->PLU, 102);
    EXPECT_EQ(back.Items->GetItem(0)->Table, nullptr); // set by the next save
    EXPECT_NEAR(back.Items->GetItem(0)->TimeOut, 46000.5, 1e-6);
    // Every column comes back, each item's own, and the items count as loaded.
    for (int k = 0; k < 3; ++k) {
        const TTillTableItem* item = back.Items->GetItem(k);
        const int i = 2 - k;
        EXPECT_EQ(item->ID, t.Items->GetItem(i)->ID) << k;
        EXPECT_EQ(item->PLU, 100 + i);
        EXPECT_EQ(item->Quantity, 1);
        EXPECT_EQ(item->Price, 500 + i);
        EXPECT_EQ(item->SortOrder, 3 - i);
        EXPECT_EQ(item->State, 5 + i);
        EXPECT_EQ(item->PacketNumber, 20 + i);
        EXPECT_EQ(item->TillLogicalID, 30 + i);
        EXPECT_EQ(item->TillPacketNumber, 40 + i);
        EXPECT_TRUE(item->DB->IsLoaded()) << k;
    }

    // Removing the table deletes its row and its items.
    back.SetRemoved();
    back.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTableItem")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTable where ID = %1").arg(t.ID)), 0);
}

// By number and till, by number alone, by ID when the number is 0.
TEST_P(TillTableTest, SingleTableIsFoundByNumberAndTillOrNumberOrID) {
    const qint32 a = storeTable(12, 3, 1);
    const qint32 b = storeTable(12, 4, 1);
    struct Case {
        qint32 number, till, id, expected;
    };
    for (const Case& c : {Case{12, 4, 0, b}, Case{12, 3, 0, a}, Case{12, 0, 0, a}, Case{0, 4, b, b}, Case{12, 9, 0, 0}}) {
        TTillTable t;
        t.LoadFromReferenceFlag = false;
        t.LogicalID = c.number;
        t.TillLogicalID = c.till;
        t.ID = c.id;
        t.MatchByKey = true;
        t.Load();
        EXPECT_EQ(t.ID, c.expected) << c.number << "/" << c.till;
    }
    EXPECT_TRUE(TillTableLogicalIDExists(0, 12));
    EXPECT_TRUE(TillTableLogicalIDExists(a, 12));
    EXPECT_FALSE(TillTableLogicalIDExists(0, 13));
}

TEST_P(TillTableTest, FilterTakesListedNumbersAndTheClerkOrTillOrAnyLower) {
    for (int n = 1; n <= 9; ++n)
        storeTable(n, n, 10 - n);
    struct Case {
        const char* list;
        qint32 min, max, clerk, till;
        QList<qint32> numbers;
    };
    for (const Case& c : std::vector<Case>{{"4,x,9", 0, 0, 0, 0, {4, 9}},
                                           {"", 0, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           {"", 3, 5, 0, 0, {3, 4, 5}},
                                           {"", 0, 0, 5, 0, {5, 6, 7, 8, 9}},
                                           {"", 0, 0, 0, 3, {1, 2, 3}},
                                           {"x,-1", 0, 0, 0, 0, {}}}) {
        for (bool fromReference : {false, true}) {
            TmgrTillTable m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.LogicalIDList = QString::fromUtf8(c.list);
            m.Filter.MinimumLogicalID = c.min;
            m.Filter.MaximumLogicalID = c.max;
            m.Filter.ClerkLogicalID = c.clerk;
            m.Filter.TillLogicalID = c.till;
            m.Load();
            m.SortByLogicalID();
            QList<qint32> got;
            for (int i = 0; i < m.GetCount(); ++i)
                got << m.GetItem(i)->LogicalID;
            EXPECT_EQ(got, c.numbers) << c.list << " " << c.min << "-" << c.max << " clerk " << c.clerk << " till "
                                      << c.till << (fromReference ? " reference" : " table");
        }
    }
}

// An update of a row a till dropped meanwhile passes: no box, one log line.
TEST_P(TillTableTest, UpdateOfAVanishedRowPassesWithALogLineAndNoBox) {
    TTillTable t;
    t.LoadFromReferenceFlag = false;
    t.LogicalID = 5;
    t.Save();
    ASSERT_GT(t.ID, 0);
    t.ActivateSubjects(true, false);
    TTillTableItem* item = t.Items->Add();
    item->PLU = 7;
    t.Items->SetChanged();
    t.Save();
    Exec(QStringLiteral("delete from tblTable"));
    Exec(QStringLiteral("delete from tblTableItem"));
    t.TotalValue = 99;
    t.SetChanged();
    item->SetChanged();
    t.Items->SetChanged();
    t.Save();
    EXPECT_FALSE(t.DB->IsSaveErr());
    EXPECT_FALSE(item->DB->IsSaveErr());
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join('|').toStdString();
    EXPECT_EQ(logLines().filter(QStringLiteral("Quiet update changed 0 rows")).size(), 2) << logLines().join('\n').toStdString();

    // An item assigned onto one that has a table keeps that table.
    TTillTable other;
    TTillTableItem mine, theirs;
    mine.Table = &t;
    theirs.Table = &other;
    theirs.PLU = 8;
    mine.Assign(&theirs);
    EXPECT_EQ(mine.Table, &t);
    EXPECT_EQ(mine.PLU, 8);
}

INSTANTIATE_TEST_SUITE_P(Engines, TillTableTest, DB_ENGINES);

} // namespace
} // namespace venuetest
