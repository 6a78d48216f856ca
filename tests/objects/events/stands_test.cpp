// Stands and stand sheets: the stored forms, the status moves, the sheet's
// figures and validations, and the posting procedure.
#include <gtest/gtest.h>

#include "tests/objects/events/eventfixture.h"

using namespace framework::bo;
using namespace objects;

namespace eventtest {
namespace {

class Stands : public EventTest {
protected:
    // A stand of a stored event at a new location, its sheet created.
    TEventLocation* stand(std::unique_ptr<TEvent>& e, bool worksheet = true) {
        const qint32 l = location(101, QStringLiteral("Bar"), worksheet);
        e = event(1, QStringLiteral("Match"), esProgress, {l});
        e->ActivateSubjects_SkipReconcile();
        TEventLocation* s = e->Locations->GetItem(0);
        s->ActivateSubjectsWithoutLoad();
        return s;
    }
    TEventLocationStock* line(TEventLocation* s, qint32 stockID, const QString& code = {}) {
        TEventLocationStock* l = s->Stocks->Add();
        l->StockID = stockID;
        l->StockCode = code;
        s->Stocks->SetChanged();
        return l;
    }
};

TEST_P(Stands, ANewStandWritesItsCountsWithTwoDecimalsAndLoadsUnknownCodesAsDefaults) {
    TEventLocation s;
    s.ClerkCount = 7;
    TSQLStrings values;
    s.DB->SetObjectStrings(values);
    const QString text = values.LiteralText();
    EXPECT_TRUE(text.contains(QStringLiteral("-1.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7.00"))) << text.toStdString();
    EXPECT_FALSE(s.ValidateCashCountEntered());
    EXPECT_EQ(CharToEventLocationStatus(QStringLiteral("v")), elOpen);
    EXPECT_EQ(CharToEventLocationStatus(QStringLiteral("V")), elValidated);
    TEventLocationCalculationType t;
    t.SetAsChar(QStringLiteral("y"));
    EXPECT_EQ(t.Value, elcManager);
    t.SetAsInteger(5);
    EXPECT_EQ(t.Value, elcManager);
    std::unique_ptr<TEvent> e;
    TEventLocation* stored = stand(e);
    Exec(QStringLiteral("update tblEventLocation set ManagerCountBased = NULL, Status = '' where ID = %1").arg(stored->ID));
    e->ActivateSubjects_SkipReconcile(true);
    EXPECT_EQ(e->Locations->GetItem(0)->CalculationType.Value, elcNormal);
    EXPECT_EQ(e->Locations->GetItem(0)->Status, elOpen);
    // The counts are stored as their two-decimal columns hold them.
    TEventLocation* again = e->Locations->GetItem(0);
    again->CashCount = 10.006;
    again->SetChanged();
    again->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select CashCount from tblEventLocation where ID = %1").arg(again->ID)).toDouble(), 10.01);
}

TEST_P(Stands, TheOpeningCountAndPreEventTransfersFollowTheCalculationType) {
    TEventLocation s;
    TEventLocationStock l;
    l.EventLocation = &s;
    l.StartQty = 8;
    l.PhysicalStartQty = 10;
    l.PhysicalStartQtyPosted = true;
    l.PreTransferInQty = 5;
    l.TillSoldQty = 4;
    struct Case {
        TEnumEventLocationCalculationType type;
        double available, end;
    } cases[] = {{elcManagerExt, 15, 6}, {elcManager, 15, 11}, {elcNormal, 13, 9}};
    for (const Case& c : cases) {
        s.CalculationType.Value = c.type;
        EXPECT_DOUBLE_EQ(l.GetTotalAvailable(), c.available) << int(c.type);
        EXPECT_DOUBLE_EQ(l.GetEndQtyDynamicAdjusted(), c.end) << int(c.type);
    }
    s.CalculationType.Value = elcManager;
    l.PhysicalStartQtyPosted = false;
    EXPECT_DOUBLE_EQ(l.OpeningCount(), 8);
    // No unit price: physical sales are the till's value.
    l.TillSoldValue = 12;
    l.TillSoldValueTaxExc = 1.5;
    EXPECT_DOUBLE_EQ(l.GetPhysicalSoldValue(), 13.5);
}

TEST_P(Stands, TheSheetStoresItsAdjustedEndAndKeepsOneLinePerStock) {
    std::unique_ptr<TEvent> e;
    TEventLocation* s = stand(e);
    TEventLocationStock* l = line(s, 55);
    l->StartQty = 8;
    l->PreTransferInQty = 5;
    l->TillSoldQty = 4;
    l->DiscountValue = 2;
    s->Save();
    ASSERT_NE(l->ID, 0);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select EndQty from tblEventLocationStock where ID = %1").arg(l->ID)).toDouble(), 9);
    // A second line of the same stock takes the first row.
    TEventLocationStock twin;
    twin.EventID = e->ID;
    twin.LocationID = 101;
    twin.StockID = 55;
    twin.Save();
    EXPECT_EQ(twin.ID, l->ID);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocationStock")), 1);
    // The database keeps two writers from making two lines.
    bool inserted = false;
    try {
        auto q = global()->Run(
            QStringLiteral("insert into tblEventLocationStock (EventID, LocationID, StockID) values (%1, 101, 55)").arg(e->ID));
        inserted = q && q->IsSuccessful();
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(inserted);
    // An update leaves the discount to the procedures that write it.
    Exec(QStringLiteral("update tblEventLocationStock set DiscountValue = 9 where ID = %1").arg(l->ID));
    l->TillSoldQty = 5;
    l->SetChanged();
    l->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select DiscountValue from tblEventLocationStock where ID = %1").arg(l->ID)).toDouble(), 9);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select EndQty from tblEventLocationStock where ID = %1").arg(l->ID)).toDouble(), 8);
}

// A new line of a stock the sheet holds reads that row whole, loaded; it
// has no stock item's columns of its own to read.
TEST_P(Stands, ALineSavedOverAnExistingRowReadsThatRow) {
    std::unique_ptr<TEvent> e;
    TEventLocation* s = stand(e);
    TEventLocationStock* l = line(s, 55);
    l->StartQty = 8;
    l->DiscountValue = 2;
    l->PhysicalEndQtyPosted = true;
    s->Save();
    ASSERT_NE(l->ID, 0);
    TEventLocationStock twin;
    twin.EventID = e->ID;
    twin.LocationID = 101;
    twin.StockID = 55;
    twin.Save();
    EXPECT_EQ(twin.ID, l->ID);
    EXPECT_TRUE(twin.DB->IsLoaded());
    EXPECT_DOUBLE_EQ(twin.StartQty, 8);
    EXPECT_DOUBLE_EQ(twin.DiscountValue, 2);
    EXPECT_TRUE(twin.PhysicalEndQtyPosted);
    EXPECT_TRUE(twin.StockCode.isEmpty());
}

TEST_P(Stands, ValidationListsTenCodesAndIgnoresRemovedLines) {
    std::unique_ptr<TEvent> e;
    TEventLocation* s = stand(e);
    for (int i = 1; i <= 12; ++i)
        line(s, i, QStringLiteral("C%1").arg(i));
    QString list;
    EXPECT_FALSE(s->ValidateEndingCountsEntered(list));
    EXPECT_EQ(list, QStringLiteral("C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,..."));
    s->CopyZeroesToBlankEndCounts();
    EXPECT_TRUE(s->ValidateEndingCountsEntered(list));
    // A removed line with a negative end count never blocks.
    s->Stocks->GetItem(0)->PhysicalEndQty = -3;
    s->Stocks->GetItem(0)->SetRemoved();
    s->CashCount = 0;
    EXPECT_FALSE(s->ValidateStocks());  // a zero count must be accepted first
    s->ZeroCashCountAccepted = true;
    EXPECT_TRUE(s->ValidateStocks());
    EXPECT_EQ(s->Status, elValidated);
    // Tips: PLU 19503.
    s->Stocks->GetItem(1)->StockPLU = kTipPLU;
    s->Stocks->GetItem(1)->TillSoldValue = 4;
    s->Stocks->GetItem(2)->TillSoldValue = 6;
    EXPECT_DOUBLE_EQ(s->Stocks->CalculatedTipSalesValue(), 4);
    EXPECT_DOUBLE_EQ(s->Stocks->CalculatedTillSalesValue(), 10);
}

TEST_P(Stands, StatusMovesOneStepAndPostingRunsTheAdjustmentOncePerPosting) {
    std::unique_ptr<TEvent> e;
    TEventLocation* s = stand(e);
    TEventLocationStock* l = line(s, 55);
    l->PhysicalEndQty = 6;
    l->PhysicalEndQtyPosted = true;
    s->Save();
    EXPECT_FALSE(s->UpdateStatusPosted());  // Open cannot be posted
    EXPECT_TRUE(s->UpdateStatusValidated());
    EXPECT_TRUE(s->UpdateStatusPosted());
    s->Save();
    auto onHand = [&] {
        return Raw(QStringLiteral("select Quantity from tblLocationStock where LocationID = 101 and StockID = 55")).toDouble();
    };
    EXPECT_DOUBLE_EQ(onHand(), 6);
    // Stock moves on at the location; saving the posted stand again runs nothing.
    Exec(QStringLiteral("update tblLocationStock set Quantity = 2"));
    s->SetChanged();
    s->Save();
    EXPECT_DOUBLE_EQ(onHand(), 2);
    // Post, unpost, post leaves what one post leaves.
    EXPECT_TRUE(s->UpdateStatusUnposted());
    s->Save();
    EXPECT_TRUE(s->UpdateStatusPosted());
    s->Save();
    EXPECT_DOUBLE_EQ(onHand(), 6);
    EXPECT_EQ(Text(QStringLiteral("select Status from tblEventLocation where ID = %1").arg(s->ID)), QStringLiteral("P"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Stands, DB_ENGINES);

} // namespace
} // namespace eventtest
