/*
 * Checks which sales a load returns for a given filter. The fixture stores three sales whose
 * values differ from field to field; load() lets a callback fill the filter of a fresh manager,
 * loads it and returns the sale numbers found. The case tables compare these with the expected
 * numbers, so a changed value in SetUp can shift the result of several cases. The last test covers
 * a filter value with which the load does not go through.
 */
#include "objects/suites/sale.h"
#include "tests/objects/suites/suitefixture.h"

using namespace framework::bo;
using namespace objects::suites;

namespace suitetest {
namespace {

// Three sales with distinct events, tills, clerks, locations, accounts,
// stock, media, amounts and dates; each filter field alone picks its sale.
class SaleFilterTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop itself before it uses the database.
        if (HasFatalFailure())
            return;
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        addMedia(2, 2, QStringLiteral("Card"), 0);
        Exec(QStringLiteral("insert into tblStockFamily (ID, Description, DepartmentID) values (1, 'Bar', 6)"));
        addLocation(1, QStringLiteral("One"));
        addLocation(2, QStringLiteral("Two"));
        // Ties location 2 to the family of department 6. Only sale 1003 is at that location, which
        // is how the Department case picks it.
        Exec(QStringLiteral("update tblLocation set StockFamilyID = 1 where ID = 2"));
        a_ = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
        b_ = item(QStringLiteral("B"), 102, 3, QStringLiteral("Beer"), QStringLiteral("T"), 6);
        for (int n = 1; n <= 3; ++n) {
            auto s = sale(QString::number(1000 + n), n, n == 3 ? 2 : 1);
            s->LogicalID = n;
            s->Event.ID = 10 + n;
            s->Clerk.ID = 20 + n;
            s->SaleDate = 46000 + n;
            if (n == 2)
                s->Account.ID = 5;
            // The text of sale 1001 holds % and _, both wildcards in an SQL LIKE. "0% OFF_" finds
            // it whatever the case; "5_%" must find nothing, though as a pattern it would match.
            line(*s, n == 2 ? *b_ : *a_, n == 2 ? 12 : n, 1.0 * n, n == 1 ? QStringLiteral("50% off_x") : QString());
            pay(*s, n == 3 ? 2 : 1, 10.0 * n);
            s->Save();
            ASSERT_TRUE(s->DB->IsLoaded());
            // Sales are saved in order, so ids_[0] belongs to 1001 and ids_[2] to 1003.
            ids_.push_back(s->ID);
        }
    }
    // The sale numbers the filter loads, in ID order.
    QStringList load(const std::function<void(TfltSale&)>& set) {
        TmgrSale m;
        set(m.Filter);
        m.Load();
        // A filter that matches no sale still counts as loaded, so an empty list is a real result
        // here.
        EXPECT_TRUE(m.IsLoaded()) << m.DB->State;
        QStringList out;
        for (int i = 0; i < m.GetCount(); ++i)
            out << m.GetItem(i)->SaleNumber;
        return out;
    }
    std::unique_ptr<objects::TStock> a_, b_;
    std::vector<qint32> ids_;
};

TEST_P(SaleFilterTest, EachFieldAloneSelectsItsSales) {
    // These stay in scope until the loop at the end has run: the lambdas capture them by reference
    // and the filters hold their addresses.
    TBASEObject event, till, clerk, location, account, media, department;
    event.ID = 12;
    till.ID = 3;
    clerk.ID = 21;
    location.ID = 2;
    account.ID = 5;
    media.ID = 2;
    department.ID = 6;
    // Bounds are inclusive: UnitPriceTo 2 keeps 1002, priced at exactly 2, and TotalPriceFrom 9
    // keeps 1003 at 3 x 3. DateTo 46001.5 falls between the first two sale dates. In
    // SaleNumberList the unquoted 1003 is dropped beside a quoted 1002; a blank list filters
    // nothing, but one without a usable entry finds nothing.
    const struct {
        const char* name;
        std::function<void(TfltSale&)> set;
        QStringList want;
    } cases[] = {
        {"none", [](TfltSale&) {}, {"1001", "1002", "1003"}},
        {"Event", [&](TfltSale& f) { f.Event = &event; }, {"1002"}},
        {"Till", [&](TfltSale& f) { f.Till = &till; }, {"1003"}},
        {"Clerk", [&](TfltSale& f) { f.Clerk = &clerk; }, {"1001"}},
        {"Location", [&](TfltSale& f) { f.Location = &location; }, {"1003"}},
        {"LogicalIDList", [](TfltSale& f) { f.LogicalIDList = QStringLiteral("3, 1"); }, {"1001", "1003"}},
        {"ItemsPresence", [](TfltSale& f) { f.ItemsPresence = 2; }, {}},
        {"DateFrom", [](TfltSale& f) { f.DateFrom = 46002; }, {"1002", "1003"}},
        {"DateTo", [](TfltSale& f) { f.DateTo = 46001.5; }, {"1001"}},
        {"SaleNumberList", [](TfltSale& f) { f.SaleNumberList = QStringLiteral("'1002',1003,'x'"); }, {"1002"}},
        {"SaleNumberList blank", [](TfltSale& f) { f.SaleNumberList = QStringLiteral("   "); }, {"1001", "1002", "1003"}},
        {"SaleNumberList none", [](TfltSale& f) { f.SaleNumberList = QStringLiteral("x"); }, {}},
        {"Stock", [&](TfltSale& f) { f.Stock = b_.get(); }, {"1002"}},
        {"StringDataText", [&](TfltSale& f) { f.Stock = a_.get(); f.StringDataText = QStringLiteral("0% OFF_"); }, {"1001"}},
        {"StringDataText wildcard", [&](TfltSale& f) { f.Stock = a_.get(); f.StringDataText = QStringLiteral("5_%"); }, {}},
        {"Media", [&](TfltSale& f) { f.Media = &media; }, {"1003"}},
        {"TopCount", [](TfltSale& f) { f.TopCount = 2; }, {"1001", "1002"}},
        {"Account", [&](TfltSale& f) { f.Account = &account; }, {"1002"}},
        {"TotalPriceFrom", [](TfltSale& f) { f.TotalPriceFrom = 9; }, {"1002", "1003"}},
        {"TotalPriceTo", [](TfltSale& f) { f.TotalPriceTo = 1; }, {"1001"}},
        {"TotalPrice with stock", [&](TfltSale& f) { f.TotalPriceFrom = 9; f.Stock = a_.get(); }, {"1003"}},
        {"UnitPriceFrom", [](TfltSale& f) { f.UnitPriceFrom = 2; }, {"1002", "1003"}},
        {"UnitPriceTo", [](TfltSale& f) { f.UnitPriceTo = 2; }, {"1001", "1002"}},
        {"AmountFrom", [](TfltSale& f) { f.AmountFrom = 20; }, {"1002", "1003"}},
        {"AmountTo with media", [&](TfltSale& f) { f.AmountTo = 30; f.Media = &media; }, {"1003"}},
        {"Department", [&](TfltSale& f) { f.Department = &department; }, {"1003"}},
        // 12 base units of a six-unit selling unit are 2 selling units.
        {"QuantityFrom 2", [](TfltSale& f) { f.QuantityFrom = 2; }, {"1002", "1003"}},
        {"QuantityFrom 3", [](TfltSale& f) { f.QuantityFrom = 3; }, {"1003"}},
        {"QuantityTo", [](TfltSale& f) { f.QuantityTo = 2; }, {"1001", "1002"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.set), c.want) << c.name;
}

TEST_P(SaleFilterTest, IdentifierListsKeepOnlyTheirNumbers) {
    const QString first = QString::number(ids_[0]), third = QString::number(ids_[2]);
    QStringList many;
    for (int n = 0; n < 10000; ++n)
        many << QString::number(100000 + n);
    // The one stored ID comes after 10000 that match no sale, so a list cut short would lose it.
    many << third;
    // An entry counts only if all of it is a number: in the third list everything before the comma
    // is dropped, the first ID included. A list left with no number selects nothing, not every
    // sale.
    const struct { QString list; QStringList want; } cases[] = {
        {first + QStringLiteral(",x,") + third, {"1001", "1003"}},
        {QStringLiteral("'; drop table tblSale; --"), {}},
        {first + QStringLiteral(" -- ,") + third, {"1003"}},
        {QStringLiteral("x,,y"), {}},
        {many.join(QLatin1Char(',')), {"1003"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load([&](TfltSale& f) { f.IDList = c.list; }), c.want) << c.list.left(40).toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 3);
}

TEST_P(SaleFilterTest, FilterValueThatIsNoNumberRunsNothing) {
    TmgrSale m;
    // NaN leaves the manager not loaded, unlike a filter that merely matches no sale.
    m.Filter.AmountFrom = std::nan("");
    m.Load();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_FALSE(m.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleFilterTest, DB_ENGINES);

} // namespace
} // namespace suitetest
