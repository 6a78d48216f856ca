// The stock movement dialog driven through its radio groups, grid and OK
// over real local tables: what completing a transfer or a stocktake does to
// the quantities on hand, and that a failure leaves nothing half done.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "setup/tills/fTransfer.h"
#include "tests/setup/tills/productsite.h"
#include "tillstore/attacheddata.h"

using namespace tillstest;
using setup::tills::TfrmTransfer;
using setup::tills::TransferStruct;

namespace {

// Collects the dialog's messages in a list, where a test can count and compare them. The dialog
// works on the caller's TransferStruct and a successful Store writes the new ID and state back to
// it, so the struct must outlive the dialog.
struct Movement {
    Movement(ProductSite& site, TransferStruct& t) : dlg(nullptr, site.data.get()) {
        dlg.ShowMessage = [this](const QString& m) { messages << m; };
        EXPECT_TRUE(dlg.SetTransfer(1, &t, &site.stores().store(tillstore::StoreKind::Area)));
        dlg.show();
    }
    // Adds an item of the ingredient (its index in the choices) and quantity.
    void item(int ingredient, const QString& quantity, int quantityColumn = 1) {
        // Rows are counted from 1 here, so after Add the size of the list is the new row's number.
        // Column 0 takes the ingredient, column 1 the quantity in base units and column 2 the
        // quantity in transfer units. A failed ASSERT ends only this helper, and the test goes on.
        components::TOvcCustomTable1* g = dlg.ggTransferItems;
        g->Add();
        const int row = int(g->RowList.size());
        g->MoveActiveCell(row, 0);
        ASSERT_TRUE(editCell(g, row, 0, ingredient));
        g->MoveActiveCell(row, quantityColumn);
        ASSERT_TRUE(editCell(g, row, quantityColumn, quantity));
        g->CommitChanges();
    }
    void location(int32_t id) {
        // Locations are picked by ID, since a position in the list is not the ID. ID 0 stands for
        // outside.
        dlg.cbxTransferLocation->setCurrentIndex(tillstore::ComboBoxIndexOfID(dlg.cbxTransferLocation, id));
    }
    TfrmTransfer dlg;
    QStringList messages;
};

TransferStruct fresh(const char* code) {
    TransferStruct t;
    t.Key = 1;
    t.Code = QString::fromLatin1(code);
    return t;
}

} // namespace

// Location 1 gives 5 to the outside. It has no quantity row yet, which counts as 0, so the result
// is -5. No row appears for location 0, because outside keeps no stock.
TEST(StockTransfer, CompletingATransferToOutsideTakesTheQuantityOffTheOwnLocation) {
    ProductSite site;
    TransferStruct t = fresh("T1");
    {
        Movement m(site, t);
        m.dlg.SetTransferType(0);
        m.location(0);
        m.item(1, QStringLiteral("5"));
        m.dlg.rbComplete->setChecked(true);
        EXPECT_TRUE(m.dlg.Store()) << m.messages.join(';').toStdString();
    }
    EXPECT_EQ(site.rows("select LocationID, IngredientID, QOH from tblQOH", 3), QStringList{"1|1|-5"});
    EXPECT_EQ(site.rows("select State, FromLocationID, ToLocationID, Stocktake, Code from tblTransfer", 5),
              QStringList{"1|1|0|0|T1"});
    EXPECT_EQ(site.rows("select IngredientID, Quantity from tblTransferItem", 2), QStringList{"1|5"});
    EXPECT_NE(t.ID, 0);
    EXPECT_EQ(t.State, 1);
}

// Type 1 turns the direction round: the chosen location is the source, so location 1 goes from
// nothing to 3 and the outside again gets no row.
TEST(StockTransfer, ATransferFromOutsideOnlyAddsToTheOwnLocation) {
    ProductSite site;
    TransferStruct t = fresh("T2");
    {
        Movement m(site, t);
        m.dlg.SetTransferType(1);
        m.location(0);
        m.item(2, QStringLiteral("3"));
        m.dlg.rbComplete->setChecked(true);
        ASSERT_TRUE(m.dlg.Store());
    }
    EXPECT_EQ(site.rows("select LocationID, IngredientID, QOH from tblQOH", 3), QStringList{"1|2|3"});
}

// A stocktake replaces the quantity with the count and stores count minus previous quantity as the
// variance: 7 - 3 = 4 and 7 - 9 = -2. Without a row the previous quantity is 0, so the variance is
// 7.
TEST(StockTransfer, AStocktakeSetsTheCountAndRecordsTheVariance) {
    struct Case {
        int before;  // -1: no row
        const char* qoh;
        int variance;
    } cases[] = {{3, "7", 4}, {-1, "7", 7}, {9, "7", -2}};
    for (const Case& k : cases) {
        ProductSite site;
        // Only a case with a starting quantity inserts a row, so the -1 case covers the path where
        // the row has to be created.
        if (k.before >= 0)
            site.exec(QStringLiteral("insert into tblQOH (LocationID, IngredientID, QOH) values (1, 1, %1)").arg(k.before));
        TransferStruct t = fresh("S1");
        {
            Movement m(site, t);
            m.dlg.SetTransferType(2);
            m.item(1, QStringLiteral("7"));
            m.dlg.rbComplete->setChecked(true);
            ASSERT_TRUE(m.dlg.Store());
        }
        EXPECT_EQ(site.rows("select QOH from tblQOH where LocationID = 1 and IngredientID = 1"), QStringList{k.qoh});
        EXPECT_EQ(site.rows("select Quantity, Variance from tblTransferItem", 2),
                  QStringList{QStringLiteral("7|%1").arg(k.variance)})
            << k.before;
        EXPECT_EQ(site.rows("select Stocktake from tblTransfer"), QStringList{"1"});
    }
}

// One transfer unit of ingredient 1 is 3 base units, so 1.5 entered in column 2 makes 4.5 and is
// held as the whole number 4, both in the item and in the table.
TEST(StockTransfer, TransferUnitsAreStoredAsBaseUnits) {
    ProductSite site;
    site.exec("update tblIngredients set TransferUnits = 3 where ID = 1");
    TransferStruct t = fresh("U1");
    {
        Movement m(site, t);
        m.dlg.cbxUnits->setCurrentIndex(tillstore::ComboBoxIndexOfID(m.dlg.cbxUnits, 1));
        m.item(1, QStringLiteral("1.5"), 2);
        ASSERT_EQ(m.dlg.Items().size(), 1u);
        EXPECT_EQ(m.dlg.Items()[0]->Quantity, 4u);
        ASSERT_TRUE(m.dlg.Store());
    }
    EXPECT_EQ(site.rows("select Quantity from tblTransferItem"), QStringList{"4"});
    EXPECT_TRUE(site.rows("select QOH from tblQOH").isEmpty()) << "a pending movement changes no stock";
}

TEST(StockTransfer, CodesAreCheckedBeforeAnythingIsStored) {
    ProductSite site;
    site.exec("insert into tblTransfer (DateTime, ToLocationID, FromLocationID, ClerkID, State, Code, Notes, Stocktake) "
              "values ('2001-01-01T00:00:00', 2, 1, 0, 0, 'TAKEN', '', 0)");
    for (auto [code, message] : {std::pair<const char*, const char*>{"", "Please, enter a transfer code"},
                                 {"TAKEN", "Transfer code already exists."}}) {
        TransferStruct t = fresh("X");
        Movement m(site, t);
        // Replaces the code X that the struct brought in, so the check must read the edit box and
        // not the struct.
        m.dlg.edtTransCode->setText(QString::fromLatin1(code));
        EXPECT_FALSE(m.dlg.Store());
        EXPECT_EQ(m.messages, QStringList{QString::fromLatin1(message)});
    }
    // Only the row inserted at the start is there, so neither refused code left a movement behind.
    EXPECT_EQ(site.rows("select count(*) from tblTransfer"), QStringList{"1"});
    // A code of blanks is a code.
    TransferStruct t = fresh(" ");
    Movement m(site, t);
    EXPECT_TRUE(m.dlg.Store());
}

// Completing a movement writes the movement, its items and the stock together. When the stock part
// fails, no row of the others may remain, and the struct must keep ID 0 and the pending state so
// that it does not claim a stored movement.
TEST(StockTransfer, AFailedApplicationLeavesTheMovementPendingAndNothingWritten) {
    ProductSite site;
    TransferStruct t = fresh("F1");
    Movement m(site, t);
    m.dlg.SetTransferType(0);
    m.location(2);
    m.item(1, QStringLiteral("5"));
    m.dlg.rbComplete->setChecked(true);
    // Dropped only after the dialog is filled in, so the failure falls inside Store and not while
    // the dialog loads.
    site.exec("drop table tblQOH");
    EXPECT_FALSE(m.dlg.Store());
    EXPECT_EQ(m.messages.size(), 1);
    EXPECT_EQ(site.rows("select count(*) from tblTransfer"), QStringList{"0"});
    EXPECT_EQ(site.rows("select count(*) from tblTransferItem"), QStringList{"0"});
    EXPECT_EQ(t.ID, 0);
    EXPECT_EQ(t.State, 0);
}

// The second dialog opens on the struct that the first one completed, so it finds the stored ID
// and state 1. Its Store must update the existing row, here with a new code, without moving the
// stock a second time.
TEST(StockTransfer, ACompleteMovementOpensLockedAndIsNeverAppliedAgain) {
    ProductSite site;
    TransferStruct t = fresh("C1");
    {
        Movement m(site, t);
        m.location(2);
        m.item(1, QStringLiteral("5"));
        m.dlg.rbComplete->setChecked(true);
        ASSERT_TRUE(m.dlg.Store());
    }
    ASSERT_EQ(site.rows("select LocationID, QOH from tblQOH order by LocationID", 2), (QStringList{"1|-5", "2|5"}));
    Movement again(site, t);
    EXPECT_FALSE(again.dlg.rgpTransState->isEnabled());
    EXPECT_FALSE(again.dlg.rgpTransferType->isEnabled());
    EXPECT_TRUE(again.dlg.edtTransCode->isEnabled());
    ASSERT_EQ(again.dlg.Items().size(), 1u);
    again.dlg.edtTransCode->setText(QStringLiteral("C2"));
    ASSERT_TRUE(again.dlg.Store());
    // Applying the movement again would give -10 and 10 here.
    EXPECT_EQ(site.rows("select LocationID, QOH from tblQOH order by LocationID", 2), (QStringList{"1|-5", "2|5"}));
    EXPECT_EQ(site.rows("select Code from tblTransfer"), QStringList{"C2"});
}
