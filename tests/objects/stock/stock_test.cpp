/*
 * Checks stock items against a real database: what a save writes and queues, what a load makes of
 * odd or partial rows, and which items the filters select. Most tests store an item through the
 * object, change its row with plain SQL where an unusual value is needed, and then read it back
 * through a second object or a direct query. Because such SQL bypasses the objects, those reads
 * switch off loading from the in-memory reference. The same table is also read through the
 * movement rows, which must agree with the objects on columns and codes. Tests that change
 * process-wide state, such as the locale, the application type or the registered procedures, put
 * it back before they end.
 */
#include <QLocale>

#include "framework/app/appmgr.h"
#include "framework/db/procedures.h"
#include "objects/stock/procedures.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/backofficesource.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/stock/stockfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

// Adds nothing to the fixture; the separate name gives these tests a suite of their own to run on
// each engine.
class StockItemTest : public StockTest {};

// The first two procedures run before the insert, so they get the argument 0 and see an empty
// table. The cost reset runs after it, with the new ID and one row present.
TEST_P(StockItemTest, NewSuppliedItemHasRowDefaultsAndRunsItsProceduresAroundTheInsert) {
    TStock s;
    EXPECT_EQ(s.StockType, stSupplied);
    EXPECT_EQ(s.CriticalFactor, 50);
    EXPECT_EQ(s.TransferUnitBaseQty, 1);
    EXPECT_EQ(s.StockUnitBaseQty, 1);
    EXPECT_TRUE(s.SupplierTaxExempt);
    EXPECT_EQ(s.SellingUnitType.GetAsChar(), QStringLiteral("B"));
    EXPECT_EQ(s.DataInputUnitType.GetAsChar(), QStringLiteral("B"));
    // Each call records its argument and whether the row was there yet.
    QStringList calls;
    for (const char* name : {"sp_tblStockRecipe_Delete", "sp_tblStock_ClearLinkChargeable", "sp_tblStock_RecipeCostReset"})
        framework::db::RegisterProcedure(QLatin1String(name), [&calls, name](framework::db::TProcContext& c,
                                                                              const framework::db::TSqlValues& a) {
            calls << QStringLiteral("%1 %2 rows=%3").arg(QLatin1String(name)).arg(a[0].value.toLongLong())
                         .arg(c.Scalar(QStringLiteral("select count(*) from tblStock")).toLongLong());
            return framework::db::TRows{};
        });
    s.Code = QStringLiteral("A1");
    s.Save();
    objects::RegisterStockProcedures();
    ASSERT_TRUE(s.DB->IsLoaded());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("sp_tblStockRecipe_Delete 0 rows=0"),
                                  QStringLiteral("sp_tblStock_ClearLinkChargeable 0 rows=0"),
                                  QStringLiteral("sp_tblStock_RecipeCostReset %1 rows=1").arg(s.ID)}));
    EXPECT_EQ(Text(QStringLiteral("select StockType from tblStock where ID = %1").arg(s.ID)), QStringLiteral("S"));
    EXPECT_EQ(Text(QStringLiteral("select SupplierTaxExempt from tblStock where ID = %1").arg(s.ID)), QStringLiteral("Y"));
}

// Loading and saving treat the odd values differently. The stored unit 'D' becomes base units at
// load, while the transfer quantity stays 0 in the field and only its getter answers 1. The next
// save writes 'B' and 1 into the row.
TEST_P(StockItemTest, DefaultInputUnitAndZeroTransferQuantityAreWrittenBackAsBaseAndOne) {
    auto s = storeItem(QStringLiteral("Q1"), 0);
    Exec(QStringLiteral("update tblStock set DataInputUnitType = 'D', TransferUnitBaseQty = 0, StockUnitBaseQty = NULL, "
                        "Code = NULL, IsDeleted = NULL where ID = %1").arg(s->ID));
    TStock again;
    again.ID = s->ID;
    // The row was changed by plain SQL, so it has to be read from the table; the reference could
    // still hold the values of the save.
    again.NamedReferenceFlag = false;
    again.LoadFromReferenceFlag = false;
    again.Load();
    ASSERT_TRUE(again.DB->IsLoaded());
    EXPECT_EQ(again.DataInputUnitType.Value, suBase);
    EXPECT_EQ(again.TransferUnitBaseQty, 0);
    EXPECT_EQ(again.GetTransferUnitBaseQty(), 1);
    EXPECT_TRUE(again.Code.isEmpty());
    again.SetChanged();
    again.Save();
    EXPECT_EQ(Text(QStringLiteral("select DataInputUnitType from tblStock where ID = %1").arg(s->ID)), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TransferUnitBaseQty from tblStock where ID = %1").arg(s->ID)).toDouble(), 1.0);
}

// Each queued entry ends in a PLU. A changed PLU queues the old number first and the new one after
// it, for each till; a removal queues only the entry for the old number.
TEST_P(StockItemTest, PLUChangeAndRemovalQueueTheirTillUpdates) {
    addTills({1, 2});
    auto s = storeItem(QStringLiteral("P1"), 120);
    // Clears whatever storing the item queued, so that the lists compared below hold only the
    // entries of the change.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    s->PLU = 130;
    s->PLUUpdatePending = true;
    s->SetChanged();
    s->Save();
    for (int till : {1, 2})
        EXPECT_EQ(queued(till), (QStringList{QStringLiteral("1009:120"), QStringLiteral("9:130")}));

    // This item can take 120 because the first one has moved to 130. Its family link is planted to
    // show that the removal deletes the link row, while the item's own row stays and is only
    // marked deleted.
    auto r = storeItem(QStringLiteral("P2"), 120);
    Exec(QStringLiteral("insert into tblStockFamilyStock (ID, StockFamilyID, StockID) values (1, 4, %1)").arg(r->ID));
    Exec(QStringLiteral("delete from tblTillUpdate"));
    r->PLUUpdatePending = true;
    r->SetRemoved();
    r->Save();
    EXPECT_EQ(queued(1), QStringList{QStringLiteral("1009:120")});
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblStock where ID = %1").arg(r->ID)), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockID = %1").arg(r->ID)), 0);
}

// The code that follows AB9 is AC0, which is taken too, so the new item gets AC1. ZZ9 is the
// highest code of all but has no say, because its item carries a system PLU.
TEST_P(StockItemTest, NewCodeSkipsTakenCodesAndGenericItemsAreNamedAfterTheirCategory) {
    storeItem(QStringLiteral("AC0"), 5);
    storeItem(QStringLiteral("AB9"), 7);
    storeItem(QStringLiteral("ZZ9"), 19001); // a system PLU does not count
    TStock n;
    n.GenerateNewCode();
    EXPECT_EQ(n.Code, QStringLiteral("AC1"));

    // The short text has exactly 16 characters. "Spirits (GENERIC)" has 17 and loses its bracket;
    // "Ale (GENERIC)" has 13 and is filled up with three spaces.
    const struct { const char* category; const char* description; const char* shortText; } cases[] = {
        {"Spirits", "Spirits (GENERIC)", "Spirits (GENERIC"},
        {"Ale", "Ale (GENERIC)", "Ale (GENERIC)   "},
    };
    for (const auto& c : cases) {
        auto g = CreateGenericStock(3, QLatin1String(c.category));
        EXPECT_EQ(g->Description, QLatin1String(c.description));
        EXPECT_EQ(g->ShortDescription, QLatin1String(c.shortText));
        EXPECT_TRUE(g->Code.isEmpty());
        // The generic item is stored already marked deleted, which keeps it out of lists loaded
        // with the default filter.
        EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblStock where ID = %1").arg(g->ID)), QStringLiteral("Y"));
        EXPECT_EQ(Text(QStringLiteral("select StockType from tblStock where ID = %1").arg(g->ID)), QStringLiteral("G"));
    }
}

// Position n of the text is price level n. The separator is a comma, so prices must be written
// with a point even where the locale uses a decimal comma, or the text could not be split again.
TEST_P(StockItemTest, PriceListTextIsTenValuesWhateverTheLocaleAndBadEntriesReadAsZero) {
    const QLocale before;
    // The default locale belongs to the whole process. Only EXPECT checks stand between here and
    // its restoring, since an ASSERT could return early and leave the German locale to later
    // tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TStock s;
    EXPECT_EQ(s.GetPriceListAsString(), QStringLiteral("0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
    s.SetPriceByPriceLevelID(1, 2.5);
    s.SetPriceByPriceLevelID(3, 4);
    // A level outside 1 to 10 is ignored without an error, so the text after it shows only levels
    // 1 and 3.
    s.SetPriceByPriceLevelID(11, 9); // no such level here
    EXPECT_EQ(s.GetPriceListAsString(), QStringLiteral("2.50,0.00,4.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
    // Each text replaces the whole list. An entry that is no number reads as 0 without shifting
    // the ones after it, entries past the tenth are dropped, and a short or empty text sets the
    // remaining levels to 0, also after a case that filled all ten.
    const struct { const char* text; const char* list; } cases[] = {
        {"1,2,3", "1.00,2.00,3.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"},
        {"1,x,3.5", "1.00,0.00,3.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00"},
        {"1,2,3,4,5,6,7,8,9,10,11,12", "1.00,2.00,3.00,4.00,5.00,6.00,7.00,8.00,9.00,10.00"},
        {"", "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"},
        {"'; drop table tblStock --", "0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"},
    };
    for (const auto& c : cases) {
        s.SetPriceListAsString(QLatin1String(c.text));
        EXPECT_EQ(s.GetPriceListAsString(), QLatin1String(c.list)) << c.text;
    }
    QLocale::setDefault(before);
    // The same prices go through the table: the first entry lands in PriceLevel01, and a second
    // object read from the row gives the same text.
    s.SetPriceListAsString(QStringLiteral("1.25,0,3"));
    s.Code = QStringLiteral("PR");
    s.Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select PriceLevel01 from tblStock where ID = %1").arg(s.ID)).toDouble(), 1.25);
    TStock back;
    back.ID = s.ID;
    back.NamedReferenceFlag = back.LoadFromReferenceFlag = false;
    back.Load();
    EXPECT_EQ(back.GetPriceListAsString(), s.GetPriceListAsString());
}

// The filters exist twice, as SQL for the database and as a check in memory for the reference, and
// both must choose the same items. The fourth item shares category 4 with the first but is
// removed, so it should appear only when the deleted filter asks for it.
TEST_P(StockItemTest, FiltersSelectTheSameOnBothPathsAndTextStaysBound) {
    auto a = storeItem(QStringLiteral("C4"), 1, 4);
    auto b = storeItem(QStringLiteral("C7"), 2, 7);
    auto c = storeItem(QStringLiteral("C9"), 3, 9);
    auto d = storeItem(QStringLiteral("D4"), 4, 4);
    d->SetRemoved();
    d->Save();
    // Loads the manager and returns the IDs sorted, so the comparisons do not depend on the order
    // in which either path delivers the items.
    auto ids = [](TmgrStock& m) {
        m.Load();
        QList<qint32> out;
        for (const auto& o : m.GetList())
            out << o->ID;
        std::sort(out.begin(), out.end());
        return out;
    };
    // Entries that are not whole numbers are dropped from the category list. "1,abc,7" leaves 1
    // and 7, and no item is in 1. A list with no usable entry selects nothing; it does not fall
    // back to no filter.
    const struct { const char* categories; QList<qint32> expected; } cases[] = {
        {"4,7", {a->ID, b->ID}},
        {"1,abc,7", {b->ID}},
        {"abc", {}},
        {"4) or (1=1", {}},
    };
    for (const auto& k : cases) {
        TmgrStock fromDB;
        fromDB.LoadFromReferenceFlag = false;
        fromDB.Filter.CategoryIDs = QLatin1String(k.categories);
        TmgrStock fromRef;
        fromRef.Filter.CategoryIDs = QLatin1String(k.categories);
        EXPECT_EQ(ids(fromDB), k.expected) << k.categories;
        EXPECT_EQ(ids(fromRef), k.expected) << k.categories;
    }
    // With no filter set, the deleted item is still left out: bfFilterNo and an untouched filter
    // give the same three items.
    TmgrStock cleared;
    cleared.LoadFromReferenceFlag = false;
    EXPECT_EQ(ids(cleared), (QList<qint32>{a->ID, b->ID, c->ID}));
    // A row without a deleted mark counts as not deleted.
    Exec(QStringLiteral("update tblStock set IsDeleted = NULL where ID = %1").arg(c->ID));
    // The third item's mark is NULL by now, so it has to turn up under bfFilterNo and be missing
    // under bfFilterYes. A plain comparison with NULL in SQL would match neither.
    const struct { TBooleanFilter deleted; QList<qint32> expected; } marks[] = {
        {bfFilterNo, {a->ID, b->ID, c->ID}},
        {bfFilterYes, {d->ID}},
        {bfUnfiltered, {a->ID, b->ID, c->ID, d->ID}},
    };
    for (const auto& k : marks) {
        TmgrStock byMark;
        byMark.LoadFromReferenceFlag = false;
        byMark.Filter.DeletedFilter = k.deleted;
        EXPECT_EQ(ids(byMark), k.expected) << int(k.deleted);
    }
    // The text matches anywhere in the description and ignores case, so "ITEM C" finds three items
    // and "m C9" one. The percent sign and the underscore stand for themselves, not for wildcards,
    // and no description here contains either.
    for (const auto& [text, expected] : std::vector<std::pair<QString, QList<qint32>>>{
             {QStringLiteral("item c%' or '1'='1"), {}}, {QStringLiteral("ITEM C"), {a->ID, b->ID, c->ID}},
             {QStringLiteral("m C9"), {c->ID}}, {QStringLiteral("%"), {}}, {QStringLiteral("_"), {}}}) {
        TmgrStock named;
        named.LoadFromReferenceFlag = false;
        named.Filter.Description = text;
        EXPECT_EQ(ids(named), expected) << text.toStdString();
        TmgrStock inMemory;
        inMemory.Filter.Description = text;
        EXPECT_EQ(ids(inMemory), expected) << text.toStdString();
    }
    // Three items are not deleted, so a limit of 2 has to cut the result. Only the size is
    // checked, not which two come back.
    TmgrStock limited;
    limited.LoadFromReferenceFlag = false;
    limited.Filter.QueryLimit = 2;
    EXPECT_EQ(ids(limited).size(), 2);
}

// The option's text is read as an item ID. An empty value finds no item and GenericStock answers
// false; a stored ID loads that item into the object passed in; "12:30" is no number and gives 0.
TEST_P(StockItemTest, GenericItemIsTheStockOfOptionOneHundredSix) {
    auto g = storeItem(QStringLiteral("G1"), 0);
    Exec("insert into tblSystemOption (ID, Value, Description) values (106, '', 'Generic stock')");
    TStock s;
    EXPECT_FALSE(GenericStock(&s));
    ASSERT_TRUE(SetSystemOptionValueByID(106, QString::number(g->ID)));
    EXPECT_EQ(GenericStockID(), g->ID);
    EXPECT_TRUE(GenericStock(&s));
    EXPECT_EQ(s.Code, QStringLiteral("G1"));
    ASSERT_TRUE(SetSystemOptionValueByID(106, QStringLiteral("12:30")));
    EXPECT_EQ(GenericStockID(), 0);
}

// The movement calls' row of an item reads the columns the item wrote: the
// PLU, the type and unit codes, the unit quantities, the unit names and the
// family links.
// A keg saved with its PLU: transfer units of 50, stock units of 6,
// counted in transfer units and sold in stock units.
void saveKeg(TStock& s, const QString& code, const QString& description, qint32 plu) {
    s.Code = code;
    s.Description = description;
    s.PLU = plu;
    // The two unit quantities differ from each other and from 1, so a reader that takes the wrong
    // unit gives a wrong figure: two counted units are 100 base units, and one sold unit is 6.
    s.TransferUnitBaseQty = 50;
    s.StockUnitBaseQty = 6;
    s.DataInputUnitType.Value = suTransfer;
    s.SellingUnitType.Value = suStock;
    s.Save();
}

// The item is written by objects::TStock and read by rows::TStock, two classes over one table with
// their own enumerations. A column or type code changed in one of them has to be changed in the
// other.
TEST_P(StockItemTest, TheMovementRowOfAnItemReadsWhatTheItemWrote) {
    TStock s;
    saveKeg(s, QStringLiteral("K1"), QStringLiteral("Keg lager"), 600);
    ASSERT_TRUE(s.DB->IsLoaded());

    rows::TStock r;
    ASSERT_TRUE(r.LoadByLogicalID(600));
    EXPECT_EQ(r.ID, s.ID);
    EXPECT_EQ(r.LogicalID(), 600);
    EXPECT_EQ(r.StockType(), rows::stSupplied);
    EXPECT_EQ(r.DataInputUnitType(), rows::utTransfer);
    EXPECT_EQ(r.SellingUnitType(), rows::utStockUnit);
    EXPECT_DOUBLE_EQ(r.SellingUnitQuantity(), 6);
    // Counting is in transfer units here, so 2 stands for 2 * 50 base units.
    EXPECT_DOUBLE_EQ(r.BaseQuantityOf(2), 100);
    EXPECT_EQ(r.AsStockUnitDescription(), QStringLiteral("unit")) << "no unit named";
    EXPECT_FALSE(r.LoadByLogicalID(601));

    Exec("insert into tblUnit (ID, Description) values (7, 'Keg of fifty litres')");
    // The transfer quantity stays 50 in the row; only the input unit changes. After the reload a
    // quantity of 2 is therefore 2 base units and no longer 100.
    Exec(QStringLiteral("update tblStock set TransferUnitID = 7, DataInputUnitType = 'D' where ID = %1").arg(s.ID));
    ASSERT_TRUE(r.LoadByID(s.ID));
    EXPECT_EQ(r.DataInputUnitType(), rows::utBase) << "a stored D is base units";
    EXPECT_DOUBLE_EQ(r.BaseQuantityOf(2), 2);
    // The description follows the data input unit, so the transfer unit has to be chosen again, in
    // memory only, before its name is used. The name is cut to ten characters.
    r.SetDataInputUnitType(rows::utTransfer);
    EXPECT_EQ(r.AsStockUnitDescription(), QStringLiteral("Keg of fif"));

    // A recipe, read back through both.
    TStock recipe;
    recipe.Code = QStringLiteral("R1");
    recipe.Description = QStringLiteral("Shandy");
    recipe.PLU = 610;
    recipe.StockType = stRecipe;
    recipe.Save();
    ASSERT_TRUE(r.LoadByLogicalID(610));
    EXPECT_TRUE(r.IsRecipe());

    // The same loaded row answers no before the insert and yes after it, without a reload, so the
    // link is looked up at the time of the call. Family 0 is never matched here.
    EXPECT_FALSE(r.InFamily(3));
    Exec(QStringLiteral("insert into tblStockFamilyStock (StockFamilyID, StockID) values (3, %1)").arg(recipe.ID));
    EXPECT_TRUE(r.InFamily(3));
    EXPECT_FALSE(r.InFamily(0));

    // The totals the item reads are the ones the row holds.
    Exec(QStringLiteral("update tblStock set TotalQuantityOnHand = 12.5 where ID = %1").arg(recipe.ID));
    // The total was set by SQL and not through the object, so the value read here can only come
    // from the row.
    TStock back;
    back.ID = recipe.ID;
    back.NamedReferenceFlag = back.LoadFromReferenceFlag = false;
    back.Load();
    ASSERT_TRUE(back.DB->IsLoaded());
    EXPECT_DOUBLE_EQ(back.TotalQuantityOnHand, 12.5);
}

// A movement line's stock reads a few columns of the row: the row it finds
// and what the line reads of it are the whole row's; any other column is
// refused until it is set, and such a row is never stored.
TEST_P(StockItemTest, AMovementLinesStockReadsWhatTheWholeRowReads) {
    TStock s;
    s.ShortDescription = QStringLiteral("Stout");
    saveKeg(s, QStringLiteral("K2"), QStringLiteral("Keg stout"), 620);
    ASSERT_TRUE(s.DB->IsLoaded());
    // The second round repeats both lookups, so a repeated load must give the same answers as the
    // first one.
    for (int round = 0; round < 2; ++round)
        for (bool byID : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, round %2").arg(byID ? "by ID" : "by PLU").arg(round).toStdString());
            rows::TStock whole, line;
            ASSERT_TRUE(byID ? whole.LoadByID(s.ID) : whole.LoadByLogicalID(620));
            // The partial load must find the same row as the whole one and give the same unit
            // quantities, with fewer columns read.
            ASSERT_TRUE(byID ? line.LoadLineByID(s.ID) : line.LoadLineByLogicalID(620));
            EXPECT_EQ(line.ID, whole.ID);
            EXPECT_DOUBLE_EQ(line.SellingUnitQuantity(), whole.SellingUnitQuantity());
            EXPECT_DOUBLE_EQ(line.BaseQuantityOf(2), whole.BaseQuantityOf(2));
            EXPECT_EQ(line.DataInputUnitType(), whole.DataInputUnitType());
            EXPECT_EQ(line.Text(QStringLiteral("ShortDescription")), QStringLiteral("Stout"));
            // A column that was not read throws instead of answering with an empty text, which
            // could be taken for the stored value. Access by index is refused in the same way as
            // access by name.
            EXPECT_THROW(line.Text(QStringLiteral("Code")), std::logic_error);
            EXPECT_THROW(line.At(line.Spec().IndexOf(QStringLiteral("PLU"))), std::logic_error);
            EXPECT_THROW(line.Store(), std::logic_error) << "a partly read row is never stored";
            rows::TStock copy;
            // Assign carries over which columns were read, so a copy of a partial row refuses the
            // same columns.
            copy.Assign(&line);
            EXPECT_THROW(copy.Text(QStringLiteral("Code")), std::logic_error);
            line.Set(QStringLiteral("Code"), QStringLiteral("set"));
            EXPECT_EQ(line.Text(QStringLiteral("Code")), QStringLiteral("set")) << "a column set is read";
            // A whole load after a partial one reads every column again.
            ASSERT_TRUE(line.LoadByLogicalID(620));
            EXPECT_EQ(line.Text(QStringLiteral("Code")), QStringLiteral("K2"));
            // No row has this ID or PLU, as the test stores a single item. The failed load clears
            // the ID, and Code then reads as empty where a partial row would throw.
            EXPECT_FALSE(byID ? line.LoadLineByID(s.ID + 100) : line.LoadLineByLogicalID(621));
            EXPECT_EQ(line.ID, 0);
            EXPECT_EQ(line.Text(QStringLiteral("Code")), QString()) << "a row not found is empty and whole";
            EXPECT_FALSE(line.LoadLineByID(0));
        }
}

// Items read from results of different column orders, one after another
// and on queries that may take the freed place of the one before, each read
// their own columns: an item's places follow the result it reads.
TEST_P(StockItemTest, ItemsReadEachResultByItsOwnColumnOrder) {
    auto a = storeItem(QStringLiteral("A1"), 701);
    auto b = storeItem(QStringLiteral("B2"), 702);
    // The two rows differ in each column compared later, so a value taken from the wrong row or
    // the wrong place cannot pass unnoticed.
    Exec(QStringLiteral("update tblStock set Barcode = '111;222', PriceLevel01 = 1.5, ReorderLevel = 4 where ID = %1").arg(a->ID));
    Exec(QStringLiteral("update tblStock set Barcode = '333', PriceLevel01 = 2.5, ReorderLevel = 9 where ID = %1").arg(b->ID));
    QStringList columns;
    {
        // Selecting everything yields the column names in the table's own order, so the test needs
        // no list that must follow changes of the table. The block ends the query before the cases
        // run.
        auto q = global()->Run(QStringLiteral("select * from tblStock where ID = %1").arg(a->ID));
        ASSERT_TRUE(q && q->IsSuccessful());
        for (int i = 0; i < q->FieldCount(); ++i)
            columns << q->FieldName(i);
    }
    QStringList reversed(columns.rbegin(), columns.rend());
    // Neighbouring cases change the column order, the item or both. From the second to the third
    // only the order changes; the last two share an order and change only the item, so places that
    // are kept must still fit the next result.
    struct Case {
        const QStringList* columns;
        const objects::TStock* item;
        const char* code;
        qint32 plu;
        const char* barcodes;
        double reorder;
    } cases[] = {
        {&columns, a.get(), "A1", 701, "111;222", 4},
        {&reversed, b.get(), "B2", 702, "333", 9},
        {&columns, b.get(), "B2", 702, "333", 9},
        {&reversed, a.get(), "A1", 701, "111;222", 4},
        {&reversed, b.get(), "B2", 702, "333", 9},
    };
    for (const Case& c : cases) {
        auto q = global()->Run(QStringLiteral("select %1 from tblStock where ID = %2").arg(c.columns->join(QStringLiteral(", "))).arg(c.item->ID));
        ASSERT_TRUE(q && q->IsSuccessful());
        q->First();
        ASSERT_FALSE(q->GetEOF());
        TStock t;
        // The object reads straight from the given result, bypassing its own select. The result
        // has to stand on a row first, which is why First and the end check come before it.
        t.DB->LoadObject(*q);
        const std::string at = std::string(c.code) + (c.columns == &reversed ? " reversed" : " in order");
        EXPECT_EQ(t.ID, c.item->ID) << at;
        EXPECT_EQ(t.Code, QLatin1String(c.code)) << at;
        EXPECT_EQ(t.Description, QStringLiteral("Item ") + QLatin1String(c.code)) << at;
        EXPECT_EQ(t.PLU, c.plu) << at;
        EXPECT_EQ(t.Barcodes.GetAsString(), QLatin1String(c.barcodes)) << at;
        EXPECT_DOUBLE_EQ(t.ReorderLevel, c.reorder) << at;
    }
}

// The item's statements name its columns in the table's order: the totals
// the postings keep in selects only, the average cost only in the first
// write after a select (or after a reset), the ten prices only outside
// corporate sites. Building a write's values works out the current cost.
class TStockProbeDB : public TStockDB {
public:
    using TStockDB::TStockDB;
    // Sets the flag that tells a select from a write just while the names are built, then clears
    // it again, so a later write made through this object does not name the totals.
    QStringList Fields(bool selecting) {
        selecting_ = selecting;
        TSQLStrings lines;
        SetFieldStrings(lines);
        selecting_ = false;
        return lines.Lines;
    }
};

TEST_P(StockItemTest, StatementsNameTheirColumnsForEachSiteAndWrite) {
    // The expected names are written out by hand, so a column added to the item's statements has
    // to be added here too, in its place in the order.
    const QStringList head = {"Code", "ShortDescription", "Description", "PLU", "Barcode", "CategoryID", "StockType",
                              "DefaultSupplierID", "DS_SupplierID", "DS_SupplierCode", "DS_SupplyUnitCost",
                              "DS_SupplyUnitID", "DS_SupplyUnitType", "DS_SupplyUnitBaseQty", "DS_SupplyUnitTransferQty",
                              "DS_OrderUnitQty", "BaseUnitID", "TransferUnitID", "TransferUnitBaseQty", "StockUnitID",
                              "StockUnitBaseQty", "SellingUnitType", "Saleable", "StringPLU", "OpenPrice", "Base",
                              "ChargeableItemID", "ChargeableParentID", "ChargeableRecipeID", "ReorderLevel"};
    const QStringList totals = {"TotalQuantityOnHand", "TotalQuantityOnOrder"};
    const QStringList middle = {"CriticalFactor", "Notes", "SaleableGLCodeID", "SuppliedGLCodeID", "CouponGrossValue",
                                "CouponNetValue", "IsDeleted"};
    QStringList prices;
    for (int i = 1; i <= 10; ++i)
        prices << QStringLiteral("PriceLevel%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList tail = {"SupplierTaxExempt", "DataInputUnitType", "GraphicPath", "ExcludedSuiteServiceCharge"};
    // A select names the average cost whatever the write flag says; a write names it only when the
    // flag is set. The totals depend on selecting alone, and the prices on the kind of site alone.
    const auto expected = [&](bool selecting, bool average, bool corporate) {
        QStringList out = head;
        if (selecting)
            out << totals;
        out << middle;
        if (average || selecting)
            out << QStringLiteral("BaseUnitAverageCost");
        out << QStringLiteral("BaseUnitCurrentCost");
        if (!corporate)
            out << prices;
        return out << tail;
    };
    // The application type is shared by the whole process, so it is kept here and put back after
    // the loops. The checks inside them are all EXPECT, so none can leave before that.
    const framework::TApplicationType site = framework::AppMgr->ApplicationType;
    for (bool corporate : {false, true}) {
        framework::AppMgr->ApplicationType = corporate ? framework::atOrvaneCorporate : site;
        for (bool average : {true, false}) {
            SCOPED_TRACE(testing::Message() << "corporate " << corporate << ", average " << average);
            TStock s;
            // The item's DB pointer takes ownership of the probe. The raw pointer is kept only to
            // call the probe's own members and is valid as long as the item lives.
            auto* db = new TStockProbeDB(&s);
            s.DB.reset(db);
            db->WriteAverageCost = average;
            EXPECT_EQ(db->Fields(true), expected(true, average, corporate));
            EXPECT_EQ(db->Fields(false), expected(false, average, corporate));
            // A value the item could not have worked out itself: building the write's values must
            // replace it, and for this empty item the current cost comes out as 0.
            s.BaseUnitCurrentCost = -1;
            TSQLStrings values;
            db->SetObjectStrings(values);
            // Values are matched to columns by position, so a write with one value more or fewer
            // than its names would be wrong. Only the count is compared here.
            EXPECT_EQ(values.Values.size(), size_t(expected(false, average, corporate).size()));
            EXPECT_EQ(s.BaseUnitCurrentCost, 0);
        }
    }
    framework::AppMgr->ApplicationType = site;
    // A select arms the average cost's write, the next insert spends it.
    TStock s;
    s.KindDB().WriteAverageCost = false;
    TSQLStrings lines;
    // The statements are only built here and never run, so it is building the text that changes
    // the flag. It starts as false to show that the select sets it.
    s.DB->GetSelectSQL(lines);
    EXPECT_TRUE(s.KindDB().WriteAverageCost);
    lines.Clear();
    s.DB->GetCreateSQL(lines);
    EXPECT_FALSE(s.KindDB().WriteAverageCost);
}

// Other kinds' selects load items from results lacking the average cost,
// the totals or the prices: the average cost and the totals stay as they
// were, a price the result lacks reads as 0; any other column missing is
// refused.
TEST_P(StockItemTest, ItemsReadResultsLackingTheirOptionalColumns) {
    auto a = storeItem(QStringLiteral("A1"), 701);
    Exec(QStringLiteral("update tblStock set PriceLevel01 = 1.5, PriceLevel02 = 2.5, BaseUnitAverageCost = 3, "
                        "TotalQuantityOnHand = 4, TotalQuantityOnOrder = 5 where ID = %1")
             .arg(a->ID));
    QStringList all;
    {
        auto q = global()->Run(QStringLiteral("select * from tblStock where ID = %1").arg(a->ID));
        ASSERT_TRUE(q && q->IsSuccessful());
        for (int i = 0; i < q->FieldCount(); ++i)
            all << q->FieldName(i);
    }
    // Lists the table's columns without the given ones. Case is ignored, so the names match
    // however the engine spells them.
    const auto without = [&](const QStringList& left) {
        QStringList out;
        for (const QString& c : all)
            if (!left.contains(c, Qt::CaseInsensitive))
                out << c;
        return out.join(QStringLiteral(", "));
    };
    // An expected -1 means the field kept the value planted before the load, and 0 that a missing
    // price was cleared. In the refused row the figures are not used.
    const struct {
        QStringList lacking;
        bool refused;
        double average, onHand, onOrder, price1, price2;
    } reads[] = {
        {{}, false, 3, 4, 5, 1.5, 2.5},
        {{"BaseUnitAverageCost"}, false, -1, 4, 5, 1.5, 2.5},
        {{"TotalQuantityOnHand", "TotalQuantityOnOrder"}, false, 3, -1, -1, 1.5, 2.5},
        {{"PriceLevel02"}, false, 3, 4, 5, 1.5, 0},
        {{"BaseUnitAverageCost", "TotalQuantityOnHand", "TotalQuantityOnOrder", "PriceLevel01", "PriceLevel02"}, false, -1, -1, -1, 0, 0},
        {{"ReorderLevel"}, true, 0, 0, 0, 0, 0},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.lacking.join(QLatin1Char(' ')).toStdString());
        auto q = global()->Run(QStringLiteral("select %1 from tblStock where ID = %2").arg(without(r.lacking)).arg(a->ID));
        ASSERT_TRUE(q && q->IsSuccessful());
        q->First();
        ASSERT_FALSE(q->GetEOF());
        TStock t;
        // The fields start at -1, which none of the stored values is, so an untouched field can be
        // told from one that was read and from one set to 0.
        t.BaseUnitAverageCost = t.TotalQuantityOnHand = t.TotalQuantityOnOrder = -1;
        t.Prices.fill(-1);
        // ReorderLevel is not among the optional columns, so the load throws instead of leaving a
        // default in the item that a later save could write over the stored value.
        if (r.refused) {
            EXPECT_THROW(t.DB->LoadObject(*q), std::runtime_error);
            continue;
        }
        t.DB->LoadObject(*q);
        EXPECT_EQ(t.Code, QStringLiteral("A1"));
        EXPECT_EQ(t.BaseUnitAverageCost, r.average);
        EXPECT_EQ(t.TotalQuantityOnHand, r.onHand);
        EXPECT_EQ(t.TotalQuantityOnOrder, r.onOrder);
        EXPECT_EQ(t.Price(1), r.price1);
        EXPECT_EQ(t.Price(2), r.price2);
    }
}

// The till updates ask the back-office source for an item's PLU and for the
// default items of a family's categories.
TEST_P(StockItemTest, TheBackOfficeSourceAnswersPLUsOfItemsAndOfAFamilysDefaultItems) {
    // An item without a PLU and an ID that no item has give the same answer, no value, so a caller
    // never gets 0 as a PLU.
    auto& source = venue::VenueBackOfficeSource();
    auto lager = storeItem(QStringLiteral("L1"), 120);
    auto cola = storeItem(QStringLiteral("C1"), 130);
    auto noPlu = storeItem(QStringLiteral("N1"), 0);
    EXPECT_EQ(source.StockNumber(nullptr, lager->ID), std::optional<uint16_t>(120));
    EXPECT_EQ(source.StockNumber(nullptr, noPlu->ID), std::nullopt);
    EXPECT_EQ(source.StockNumber(nullptr, 99999), std::nullopt);

    // Two categories have nothing to offer: 63 has no default item, and the default item of 64 has
    // no PLU. Both are skipped and leave no gap or 0 in the answer.
    Exec(QStringLiteral("insert into tblCategory (ID, Description, DefaultStockID) values "
                        "(61, 'Soft', %1), (62, 'Beer', %2), (63, 'Empty', 0), (64, 'Odd', %3)")
             .arg(cola->ID).arg(lager->ID).arg(noPlu->ID));
    // The family's order: Beer, Empty, Soft, Odd.
    Exec("insert into tblStockFamilyCategory (ID, StockFamilyID, CategoryID) values "
         "(1, 5, 62), (2, 5, 63), (3, 5, 61), (4, 5, 64), (5, 6, 61)");
    // The numbers follow the family's link rows, not the category IDs: 62 gives 120, 63 nothing,
    // 61 gives 130 and 64 nothing. By category ID, 130 would come first.
    EXPECT_EQ(source.FamilyDefaultPLUs(nullptr, 5), (std::vector<uint16_t>{120, 130}));
    EXPECT_EQ(source.FamilyDefaultPLUs(nullptr, 6), (std::vector<uint16_t>{130}));
    // A family without categories and the family ID 0 both give an empty list, not an error.
    EXPECT_TRUE(source.FamilyDefaultPLUs(nullptr, 7).empty());
    EXPECT_TRUE(source.FamilyDefaultPLUs(nullptr, 0).empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StockItemTest, DB_ENGINES);

} // namespace
} // namespace stocktest
