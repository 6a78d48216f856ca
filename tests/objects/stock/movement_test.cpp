// Movement types, adjustment groups and types, and location stock movements
// as business objects on both engines.
#include <functional>

#include <QComboBox>

#include "framework/db/procedures.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/stockkinds.h"
#include "platform/datetime.h"
#include "tests/objects/stock/stockfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

// Reading ignores case and takes an unknown code as none, while writing yields only U, D or N. An
// unknown code is thus not kept: "x" comes back as "N".
TEST(MovementDirection, StoredCodesInAnyCaseAndEverythingElseIsNone) {
    const struct { const char* code; TAdjustmentDirection direction; const char* written; } cases[] = {
        {"u", atUp, "U"}, {"U", atUp, "U"}, {"d", atDown, "D"}, {"N", atNone, "N"}, {"", atNone, "N"}, {"x", atNone, "N"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReturnCharAsAdjustmentDirection(QLatin1String(c.code)), c.direction) << c.code;
        EXPECT_EQ(ReturnAdjustmentDirectionAsChar(c.direction), QLatin1String(c.written)) << c.code;
    }
}

// A group row read by the movement calls: its adjustment type and the
// stand-sheet figure it counts, from the columns either writer fills.
TEST(AdjustmentGroupRow, TypeAndFigureFromTheDefaultTypeAndTheFixedIDs) {
    // The default type wins when it is set: group 9 carries both 803 and 801 and gives 803. Group
    // 4 has no default and falls back to 801, and group 1 has neither and gives 0. The figure
    // follows the fixed ID, or GroupTypeID for a row outside the fixed IDs: 811 with group type 3
    // counts as inventory in, while 9 without one counts as other.
    const struct { qint32 id, defaultType, adjustmentType, groupType, typeID, figure; } cases[] = {
        {2, 802, 0, 0, 802, rows::agSpoilage}, {4, 0, 801, 0, 801, rows::agInventoryOut},
        {811, 0, 801, 3, 801, rows::agInventoryIn}, {9, 803, 801, 0, 803, rows::agOther}, {1, 0, 0, 0, 0, rows::agMeals}};
    for (const auto& c : cases) {
        rows::TAdjustmentGroup g;
        g.ID = c.id;
        g.Set(QStringLiteral("DefaultTypeID"), c.defaultType);
        g.Set(QStringLiteral("AdjustmentTypeID"), c.adjustmentType);
        g.Set(QStringLiteral("GroupTypeID"), c.groupType);
        EXPECT_EQ(rows::AdjustmentGroupTypeID(g), c.typeID) << c.id;
        EXPECT_EQ(rows::AdjustmentGroupType(g), c.figure) << c.id;
    }
}

TEST(MovementLine, ClearedLinesAreStockTotalsAndAssignCopiesEveryField) {
    TLocationStockMovement m;
    // Both flags are set against the values Clear gives them, so the copy and the later reset can
    // each be seen.
    m.IsStockLine = m.QuantityIsTotal = false;
    m.Quantity = 4;
    m.Stock.ShortDescription = QStringLiteral("ALE");
    m.Event = {9, true, QStringLiteral("Final")};
    m.CustomerID = 12;
    m.ExtraText = QStringLiteral("x");
    TLocationStockMovement copy;
    copy.Assign(&m);
    EXPECT_FALSE(copy.IsStockLine);
    EXPECT_EQ(copy.Stock.ShortDescription, QStringLiteral("ALE"));
    EXPECT_EQ(copy.Event.DisplayText, QStringLiteral("Final"));
    EXPECT_EQ(copy.CustomerID, 12);
    EXPECT_EQ(copy.ExtraText, QStringLiteral("x"));
    // The copy was checked first; from here on only the reset of the source matters.
    m.Clear();
    EXPECT_TRUE(m.IsStockLine);
    EXPECT_TRUE(m.QuantityIsTotal);
    EXPECT_EQ(m.Quantity, 0);
    EXPECT_TRUE(m.Stock.ShortDescription.isEmpty());
    EXPECT_FALSE(m.Event.Loaded);
}

// Four blanks, the name in 20, a blank and the quantity in at least ten.
QString itemLine(const char* name, const char* quantity) {
    // Neither call cuts its text: a caller passes a name already shortened to 20 characters, and a
    // quantity longer than ten makes the line wider.
    return QStringLiteral("    ") + QString(QLatin1String(name)).leftJustified(20, QLatin1Char(' ')) + QLatin1Char(' ') +
           QString(QLatin1String(quantity)).rightJustified(10, QLatin1Char(' '));
}

TEST(MovementLine, ItemLineOfTheReceipt) {
    const QString blanks16(16, QLatin1Char(' '));
    // Type 3 turns the sign round, so 2 prints as -2 and -2 as 2; types 1 and 18 print it as it
    // is. A name of 21 characters loses its last one, but a quantity is never cut: 1234567890.5
    // takes twelve places and pushes the line out. These lines are mostly spelled out by hand, so
    // they check the layout without leaning on itemLine.
    const struct { const char* name; double quantity; qint32 type; QString line; } cases[] = {
        {"ABCD", 2, 1, QStringLiteral("    ABCD") + blanks16 + QStringLiteral(" ") + QString(9, QLatin1Char(' ')) + QStringLiteral("2")},
        {"ABCD", 2, 3, QStringLiteral("    ABCD") + blanks16 + QStringLiteral(" ") + QString(8, QLatin1Char(' ')) + QStringLiteral("-2")},
        {"ABCD", -2, 3, QStringLiteral("    ABCD") + blanks16 + QStringLiteral(" ") + QString(9, QLatin1Char(' ')) + QStringLiteral("2")},
        {"Twenty-one characters", 0.5, 18, itemLine("Twenty-one character", "0.5")},
        {"", 1234567890.5, 1, QStringLiteral("    ") + QString(20, QLatin1Char(' ')) + QStringLiteral(" 1234567890.5")},
    };
    for (const auto& c : cases) {
        TLocationStockMovement m;
        m.Stock.ShortDescription = QLatin1String(c.name);
        m.Quantity = c.quantity;
        m.MovementType.ID = c.type;
        // The entry already in the list must stay: the detailed form appends.
        QStringList lines{QStringLiteral("kept")};
        EXPECT_TRUE(m.WriteReceiptDetailed(&lines, false));
        EXPECT_EQ(lines, (QStringList{QStringLiteral("kept"), c.line})) << c.name << " " << c.quantity;
    }
}

TEST(MovementLine, FullReceiptHasHeaderLineAndBlankAndANilListRaises) {
    TLocationStockMovement m;
    m.MovementType.Description = QStringLiteral("SALE");
    m.MoveDate = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
    m.Location.Description = QStringLiteral("Bar");
    m.Till.Description = QStringLiteral("Till 12");
    m.Stock.ShortDescription = QStringLiteral("ALE");
    m.Quantity = 1.5;
    // Unlike the detailed form, the full receipt starts the list anew, so this entry must vanish.
    QStringList lines{QStringLiteral("old")};
    ASSERT_TRUE(m.WriteReceipt(&lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Stock Movement of type : SALE  14:05, 03-03-2026"),
                                  QStringLiteral("(Location: Bar   Till: Till 12)  "),
                                  itemLine("ALE", "1.5"), QString()}));
    // With the event marked as loaded, its text joins the location line; the receipt above,
    // without an event, shows no such part.
    m.Event = {4, true, QStringLiteral("Cup Final")};
    ASSERT_TRUE(m.WriteReceiptHeader(&lines));
    // The list still held the receipt without the event, so finding the new text at index 1 also
    // shows that the header call empties the list first.
    EXPECT_EQ(lines.value(1), QStringLiteral("(Location: Bar   Till: Till 12   Event: Cup Final)  "));
    EXPECT_FALSE(m.WriteReceiptSummary(&lines));

    // The texts are compared in full, and the method they name is not always the one called:
    // WriteReceipt reports itself as WriteReceiptDetailed.
    const struct { const char* message; std::function<void()> call; } nils[] = {
        {"WriteReceiptDetailedHeader : nil parameter.", [&] { m.WriteReceiptHeader(nullptr); }},
        {"WriteReceiptDetailed : nil parameter.", [&] { m.WriteReceipt(nullptr); }},
        {"WriteReceiptDetailed : nil parameter.", [&] { m.WriteReceiptDetailed(nullptr, false); }}};
    for (const auto& n : nils) {
        try {
            n.call();
            // Reached only when the call returns without raising. It records the failure and lets
            // the loop go on to the remaining calls; without it a silent return would pass.
            ADD_FAILURE() << n.message;
        } catch (const framework::Exception& e) {
            EXPECT_EQ(e.Message(), QLatin1String(n.message));
        }
    }
}

// Only builds the call, so it needs no engine. The arguments run in the order employee sale,
// media, amount.
TEST(MovementLine, EmployeeSaleTransactionText) {
    TLocationStockMovement m;
    m.EmployeeSaleID = 0;
    m.Media.ID = 5;
    m.Amount = 12.5;
    EXPECT_EQ(m.TransactionCall().text, QStringLiteral("execute sp_tblEmployeeSaleTransaction_Add 0,5,12.5;"));
    EXPECT_EQ(m.TransactionCall().name, QStringLiteral("sp_tblEmployeeSaleTransaction_Add"));
}

class MovementTest : public StockTest {
protected:
    qint32 type(const QString& description, const char* adjust = "N") {
        // Both values go in through one arg call, so a percent sign inside the description is not
        // taken for a placeholder.
        Exec(QStringLiteral("insert into tblMovementType (Description, Adjust) values ('%1', '%2')").arg(description, QLatin1String(adjust)));
        // The row just inserted is taken to have the highest ID, which holds as long as IDs ascend
        // and nothing else inserts in between.
        return qint32(Number(QStringLiteral("select max(ID) from tblMovementType")));
    }
};

TEST_P(MovementTest, TypesReadTheirDirectionAndWriteItAfterTheDescription) {
    const struct { const char* adjust; TAdjustmentDirection direction; } cases[] = {
        {"u", atUp}, {"D", atDown}, {"", atNone}, {"Q", atNone}, {"N", atNone}};
    // Kept in the order of the cases, so the same index finds the expected direction later.
    std::vector<qint32> ids;
    for (const auto& c : cases)
        ids.push_back(type(QStringLiteral("Kind %1").arg(QLatin1String(c.adjust)), c.adjust));
    for (size_t i = 0; i < std::size(cases); ++i) {
        TMovementType t;
        t.ID = ids[i];
        t.Load();
        EXPECT_EQ(t.Adjust, cases[i].direction) << cases[i].adjust;
        EXPECT_EQ(t.Description, QStringLiteral("Kind %1").arg(QLatin1String(cases[i].adjust)));
    }
    TMovementType fresh;
    fresh.Description = QStringLiteral("Chef's use");
    fresh.Adjust = atDown;
    TSQLStrings values;
    // Collects the column values without storing anything: description first, then direction, with
    // the apostrophe doubled in the literal.
    fresh.DB->SetObjectStrings(values);
    EXPECT_EQ(values.Literal(), (QStringList{QStringLiteral("'Chef''s use'"), QStringLiteral("'D'")}));
    fresh.Save();
    ASSERT_TRUE(fresh.DB->IsLoaded());
    EXPECT_EQ(Text(QStringLiteral("select Adjust from tblMovementType where ID = %1").arg(fresh.ID)), QStringLiteral("D"));
    // The name is compared without regard to case. The ID passed is left out of the search, so a
    // type does not clash with itself, and 0 leaves out none.
    EXPECT_TRUE(MovementTypeNameExists(0, QStringLiteral("CHEF'S USE")));
    EXPECT_FALSE(MovementTypeNameExists(fresh.ID, QStringLiteral("Chef's use")));
}

TEST_P(MovementTest, FixedTypesAreFoundByTheirExactDescription) {
    // Stored first for two reasons: it must not be taken for "SALE", and it is the first entry of
    // the list loaded further down.
    type(QStringLiteral("Sale"));
    EXPECT_EQ(MovementTypeSale(), nullptr) << "\"Sale\" is not \"SALE\"";
    const struct { const char* description; TMovementType* (*lookUp)(); } fixed[] = {
        {"REORDER", MovementTypeReorder}, {"MOVEMENT IN", MovementTypeMovementIn}, {"MOVEMENT OUT", MovementTypeMovementOut},
        {"STOCKTAKE ENTRY", MovementTypeStockTakeEntry}, {"STOCKTAKE GAIN", MovementTypeStockTakeGain},
        {"STOCKTAKE LOSS", MovementTypeStockTakeLoss}, {"DELIVERY", MovementTypeDelivery}, {"SALE", MovementTypeSale}};
    std::vector<qint32> ids;
    for (const auto& f : fixed)
        ids.push_back(type(QLatin1String(f.description)));
    // The lookup of "SALE" above may have filled the shared reference before these eight rows
    // existed, so it has to be read again.
    MovementTypeRef->MarkForReload();
    for (size_t i = 0; i < std::size(fixed); ++i) {
        TMovementType* found = fixed[i].lookUp();
        ASSERT_NE(found, nullptr) << fixed[i].description;
        EXPECT_EQ(found->ID, ids[i]) << fixed[i].description;
        // Compares pointers, not contents: a lookup hands out the object the reference holds, so a
        // change made through it is seen by other users of the reference.
        EXPECT_EQ(found, MovementTypeRef->ByID(ids[i])) << "the reference's own object";
    }
    // Loaded types have no code: an empty code finds the first.
    TmgrMovementType types;
    ASSERT_NE(types.ObjectByCode(QString()), nullptr);
    EXPECT_EQ(types.ObjectByCode(QString())->Description, QStringLiteral("Sale"));
    EXPECT_EQ(types.ObjectByCode(QStringLiteral("S")), nullptr);
    // Codes are given by hand to two entries. Counting from the "Sale" row at 0, index 2 is
    // MOVEMENT IN and index 4 STOCKTAKE ENTRY.
    types.GetItem(2)->Code = QStringLiteral("S");
    types.GetItem(4)->Code = QStringLiteral("S");
    QComboBox box;
    box.addItem(QStringLiteral("first"));
    types.GUI->LoadComboBoxWithCode(&box, QStringLiteral("S"));
    // The entry already in the box stays and the two matches follow it in list order: 1 + 2 = 3.
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), QStringLiteral("MOVEMENT IN"));
    // A box entry leads back to the object in the list, so the list has to outlive the use of the
    // box.
    EXPECT_EQ(ObjectOfEntry(&box, 2), types.GetItem(4));
}

TEST_P(MovementTest, AdjustmentGroupsAndTypesFollowTheirLinks) {
    // The links are set up to clash: Spoilage and Staff share movement type 13, and In and Out
    // have no default type. Row order matters, as the first of two matches is the one expected.
    Exec(QStringLiteral("insert into tblAdjustmentGroup (ID, Description, DefaultTypeID, MovementTypeID) values "
                        "(1, 'Meals', 11, 12), (2, 'Spoilage', 12, 13), (3, 'In', 0, 14), (4, 'Out', 0, 15), "
                        "(5, 'Staff', 13, 13)"));
    // 'Lost' points at group 77, which is not among the groups.
    Exec(QStringLiteral("insert into tblAdjustmentType (ID, Description, AdjustmentGroupID) values "
                        "(11, 'Staff meal', 1), (12, 'Broken', 2), (13, 'Lost', 77)"));
    const struct { TAdjustmentGroup* (*lookUp)(); const char* name; } fixed[] = {
        {AdjustmentGroupMeals, "Meals"}, {AdjustmentGroupSpoilage, "Spoilage"},
        {AdjustmentGroupInventoryIn, "In"}, {AdjustmentGroupInventoryOut, "Out"}};
    for (const auto& f : fixed) {
        ASSERT_NE(f.lookUp(), nullptr) << f.name;
        EXPECT_EQ(f.lookUp()->Description, QLatin1String(f.name));
    }
    // Two groups of movement type 13: the first in the reference.
    ASSERT_NE(AdjustmentGroupByMovementTypeID(13), nullptr);
    // Staff, ID 5, matches as well but comes later.
    EXPECT_EQ(AdjustmentGroupByMovementTypeID(13)->ID, 2);
    EXPECT_EQ(AdjustmentGroupByMovementTypeID(99), nullptr);
    EXPECT_EQ(AdjustmentGroupByMovementTypeID(13)->DefaultTypeID, 12);

    // The search goes from the group to its type; the type found brings its group's fields along,
    // not just the ID.
    TAdjustmentType* broken = AdjustmentTypeByGroupID(2);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->ID, 12);
    EXPECT_EQ(broken->Group.Description, QStringLiteral("Spoilage"));
    // A group that is not there: its ID with empty fields.
    TAdjustmentType lost;
    lost.ID = 13;
    lost.Load();
    EXPECT_EQ(lost.Description, QStringLiteral("Lost"));
    EXPECT_EQ(lost.Group.ID, 77);
    EXPECT_TRUE(lost.Group.Description.isEmpty());
    // Read from the table itself as well as from the reference.
    lost.LoadFromReferenceFlag = false;
    lost.ID = 11;
    // The object still holds type 13. SetNew resets its state so that Load can read again; it
    // comes after the new ID is set and leaves that ID alone, as type 11 is what arrives.
    lost.DB->SetNew();
    lost.Load();
    EXPECT_EQ(lost.Description, QStringLiteral("Staff meal"));
    EXPECT_EQ(lost.Group.Description, QStringLiteral("Meals"));
    EXPECT_EQ(AdjustmentTypeByID(11)->Group.ID, 1);

    TAdjustmentType made;
    made.Description = QStringLiteral("Comp");
    // Copies the group out of the reference into the member; the table then keeps only its ID, 5.
    made.Group.Assign(AdjustmentGroupByID(5));
    made.Save();
    EXPECT_EQ(Number(QStringLiteral("select AdjustmentGroupID from tblAdjustmentType where Description = 'Comp'")), 5);
    EXPECT_TRUE(AdjustmentTypeNameExists(0, QStringLiteral("comp")));
    EXPECT_TRUE(AdjustmentGroupNameExists(0, QStringLiteral("STAFF")));
    // Staff is itself group 5, so leaving that ID out leaves no other group with the name.
    EXPECT_FALSE(AdjustmentGroupNameExists(5, QStringLiteral("Staff")));
}

TEST_P(MovementTest, MovementsStoreSevenColumnsAndReadTheirLinksBack) {
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (7, 7, 'Bar')"));
    // ID and logical number differ on purpose: the movement must store 3, while 12 shows only in
    // the description.
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (3, 12, 'Till 12')"));
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName) values (5, 5, 'Ann Lee')"));
    const qint32 sale = type(QStringLiteral("SALE"), "D");
    auto ale = storeItem(QStringLiteral("ALE"), 100);
    // The short description differs from the code and from the long description, so a receipt line
    // shows which of them it took.
    ale->ShortDescription = QStringLiteral("Ale");
    ale->SetChanged();
    ale->Save();

    // Quantities are rounded to two decimals when written: 0.005 goes up to 0.01, and -0.004
    // becomes 0.00 without a minus sign, so no negative zero reaches the text.
    const struct { double quantity; const char* written; double stored; } cases[] = {
        {2.456, "2.46", 2.46}, {-1.5, "-1.50", -1.5}, {0.005, "0.01", 0.01}, {-0.004, "0.00", 0}};
    for (const auto& c : cases) {
        TLocationStockMovement m;
        m.Location.ID = 7;
        m.Stock.ID = ale->ID;
        m.Clerk.ID = 5;
        m.Till.ID = 3;
        m.MovementType.ID = sale;
        m.MoveDate = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
        m.Quantity = c.quantity;
        TSQLStrings values;
        m.DB->SetObjectStrings(values);
        // The order is fixed: location, stock, clerk, till, date, movement type, quantity. The
        // links are plain IDs, which is why setting only the IDs above is enough.
        EXPECT_EQ(values.Literal(), (QStringList{QStringLiteral("7"), QString::number(ale->ID), QStringLiteral("5"),
                                                 QStringLiteral("3"), QStringLiteral("'03 Mar 2026 14:05:00'"),
                                                 QString::number(sale), QLatin1String(c.written)}));
        m.Save();
        ASSERT_TRUE(m.DB->IsLoaded()) << c.quantity;
        ASSERT_NE(m.ID, 0);
        // Asks the table and not the object, so the rounding is checked where it counts.
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Quantity from tblLocationStockMovement where ID = %1").arg(m.ID)).toDouble(),
                         c.stored);
    }
    // Each save must have added a row of its own and not overwritten an earlier one.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct ID) from tblLocationStockMovement")), qint64(std::size(cases)));

    TmgrLocationStockMovement all;
    all.LoadFromReferenceFlag = false;
    all.Load();
    ASSERT_EQ(all.GetCount(), int(std::size(cases)));
    // Points into the list, so it is valid only while that list lives and is not reloaded.
    const TLocationStockMovement* first = all.GetItem(0);
    EXPECT_EQ(first->DisplayString(), QStringLiteral("Bar,Item ALE"));
    EXPECT_EQ(first->Till.Description, QStringLiteral("Till 12"));
    EXPECT_EQ(first->Clerk.DisplayString(), QStringLiteral("Ann Lee"));
    // The link brings the whole movement type, with its direction, and not just the description.
    EXPECT_EQ(first->MovementType.Adjust, atDown);
    EXPECT_DOUBLE_EQ(first->Quantity, 2.46);
    EXPECT_EQ(platform::fromDateTimeValue(first->MoveDate).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              QStringLiteral("2026-03-03 14:05:00"));
    QStringList receipt;
    all.GetItem(1)->WriteReceipt(&receipt);
    EXPECT_EQ(receipt.value(0), QStringLiteral("Stock Movement of type : SALE  14:05, 03-03-2026"));
    // Item 1 is the movement of -1.5. The line prints the short description "Ale", and the
    // quantity without the closing zero that was written to the table.
    EXPECT_EQ(receipt.value(2), itemLine("Ale", "-1.5"));
    EXPECT_EQ(all.ObjectByCode(QStringLiteral("anything")), nullptr);

    // Links that name no row keep their IDs, with nothing else.
    Exec(QStringLiteral("update tblLocationStockMovement set LocationID = 404, MoveTypeID = 405 where ID = %1").arg(first->ID));
    // A new object, because the list still holds the links as they were before the update.
    TLocationStockMovement orphan;
    orphan.LoadFromReferenceFlag = false;
    orphan.ID = first->ID;
    orphan.Load();
    EXPECT_EQ(orphan.Location.ID, 404);
    EXPECT_TRUE(orphan.Location.Description.isEmpty());
    EXPECT_EQ(orphan.MovementType.ID, 405);
    EXPECT_TRUE(orphan.MovementType.Description.isEmpty());
    // The broken links must not cost the row its good ones: the stock item is still filled.
    EXPECT_EQ(orphan.Stock.ShortDescription, QStringLiteral("Ale"));
}

TEST_P(MovementTest, OnlyAnEmployeeSaleLineCallsTheTransactionProcedure) {
    // Created before the first call, so that it sees the statements of them all.
    venuetest::StatementLog log;
    TLocationStockMovement m;
    m.Media.ID = 5;
    m.Amount = 12.5;
    // Taken before anything is saved, to show at the end that none of the calls added a movement.
    const qint64 rows = Number(QStringLiteral("select count(*) from tblLocationStockMovement"));
    // None of these types may reach the procedure, nor may an unset type, 0.
    for (qint32 other : {0, 1, 3, 17, 19}) {
        m.MovementType.ID = other;
        m.SaveTransaction();
    }
    // The type is still 19 from the last pass, so these two calls must stay silent as well.
    m.SaveSaleItem();
    m.SaveEmployeeSale();
    EXPECT_FALSE(log.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("sp_tblEmployeeSaleTransaction_Add")));
    m.MovementType.ID = kMovementTypeEmployeeSale;
    // The procedure belongs to the back office: only the call is this unit's.
    try {
        // Both outcomes are accepted: with the procedure in place the call returns, and without it
        // the query error is caught and only the start of its message is compared.
        m.SaveTransaction();
    } catch (const framework::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error executing query; "))) << e.Message().toStdString();
    }
    // The statement is logged even when its execution fails, so this check holds in either case.
    // The leading 0 is the employee sale ID, which the test never sets.
    EXPECT_TRUE(log.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("execute sp_tblEmployeeSaleTransaction_Add 0,5,12.5;")))
        << log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockMovement")), rows);
}

// Runs the MovementTest cases once for each engine; the plain tests above touch no database and
// run once.
INSTANTIATE_TEST_SUITE_P(Engines, MovementTest, DB_ENGINES);

} // namespace
} // namespace stocktest
