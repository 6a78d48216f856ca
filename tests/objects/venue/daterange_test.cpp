/*
 * Stores date ranges, general codes and currencies, and checks how they are found, filtered and
 * formatted, on each database engine. The tests share a pattern: save objects, read them back
 * through a manager list, then ask the free functions whether a name or number is taken. Filters
 * are run both on the reference list and on the table, because the two must give the same rows.
 * Quotes and double dashes in the texts show that values reach the database as data and not as
 * part of a statement.
 */
#include "objects/venue/daterange.h"
#include "objects/venue/tillkinds.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

class DateRangeTest : public VenueTest {};

// Ranges 3 and 8 are the only rows throughout, so the counts below can be read directly: 2 means
// no restriction and 0 means nothing matched.
TEST_P(DateRangeTest, RangesAreStoredFoundByNumberAndByExactDescription) {
    for (int n : {3, 8}) {
        TDateTimeRange r;
        r.LogicalID = n;
        r.Description = QStringLiteral("Week's end %1 --").arg(n);
        r.StartDate = 46000.25 + n;
        r.EndDate = 46002.75 + n;
        r.Save();
        ASSERT_FALSE(r.DB->IsSaveErr());
    }
    TmgrDateTimeRange all;
    TDateTimeRange* eight = all.ObjectByLogicalID(8);
    ASSERT_NE(eight, nullptr);
    // For number 8 the start is 46000.25 + 8 = 46008.25. The comparison allows a tiny difference
    // because the value has been through the engine's own date storage.
    EXPECT_NEAR(eight->StartDate, 46008.25, 1e-6);
    EXPECT_NEAR(eight->EndDate, 46010.75, 1e-6);
    EXPECT_EQ(all.ObjectByDescription(QStringLiteral("Week's end 3 --"))->LogicalID, 3);
    // Neither another letter case nor a trailing blank is forgiven when searching by description.
    EXPECT_EQ(all.ObjectByDescription(QStringLiteral("week's end 3 --")), nullptr);
    EXPECT_EQ(all.ObjectByDescription(QStringLiteral("Week's end 3 -- ")), nullptr);

    // By number with ID 0: the reference range's ID and fields, or nothing.
    TDateTimeRange byNumber;
    byNumber.LogicalID = 8;
    byNumber.MatchByKey = true;
    byNumber.Load();
    EXPECT_EQ(byNumber.ID, eight->ID);
    EXPECT_EQ(byNumber.Description, eight->Description);
    // The data-access library's period report reads the same row.
    objects::rows::TDateTimeRange row;
    ASSERT_TRUE(row.LoadByLogicalID(8));
    EXPECT_EQ(row.Description(), eight->Description);
    // An unknown number leaves the object without an ID, which is how a caller can tell that
    // nothing was found.
    TDateTimeRange missing;
    missing.LogicalID = 9;
    missing.MatchByKey = true;
    missing.Load();
    EXPECT_EQ(missing.ID, 0);

    // Entries that are not usable IDs are skipped: "8,x" means 8. An empty text sets no filter,
    // but a text with nothing usable in it, such as ",,", matches nothing instead of everything.
    // 2147483648 is one more than a qint32 can hold and is skipped too.
    for (const auto& [list, count] : std::vector<std::pair<const char*, int>>{
             {"8,x", 1}, {"", 2}, {",,", 0}, {"-1,2147483648", 0}, {"3, 8", 2}}) {
        TmgrDateTimeRange m;
        m.Filter.LogicalIDList = QString::fromUtf8(list);
        m.Load();
        EXPECT_EQ(m.GetCount(), count) << list;
        TmgrDateTimeRange table;
        table.LoadFromReferenceFlag = false;
        table.Filter.LogicalIDList = QString::fromUtf8(list);
        table.Load();
        EXPECT_EQ(table.GetCount(), count) << list << " table";
    }

    TDateTimeRange fresh;
    ASSERT_TRUE(fresh.GenerateLogicalID());
    // The generated number is at least 1 and avoids both stored ones; its exact value is left
    // open.
    EXPECT_GE(fresh.LogicalID, 1);
    EXPECT_NE(fresh.LogicalID, 3);
    EXPECT_NE(fresh.LogicalID, 8);
    EXPECT_TRUE(DateTimeRangeLogicalIDExists(0, 8));
    // Passing the range's own ID leaves its row out, so saving a range under its present number is
    // no clash.
    EXPECT_FALSE(DateTimeRangeLogicalIDExists(eight->ID, 8));
    EXPECT_TRUE(DateTimeRangeNameExists(0, QStringLiteral("Week's end 8 --")));

    // Number 1 is not used by a stored range, so it is the start date that is not a number that
    // keeps this one out of the table.
    TDateTimeRange bad;
    bad.LogicalID = 1;
    bad.StartDate = std::numeric_limits<double>::quiet_NaN();
    bad.Save();
    EXPECT_NE(bad.DB->State, psLoaded);
    EXPECT_EQ(rowCount(kDateRangeTable), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, DateRangeTest, DB_ENGINES);

} // namespace
} // namespace venuetest

#include "objects/venue/glcode.h"

namespace venuetest {
namespace {

class GLCodeTest : public VenueTest {};

TEST_P(GLCodeTest, CodesAreFoundExactlyAndFilteredByLenientIDLists) {
    QList<qint32> ids;
    // The second code contains quotes, so storing and finding it also tests quoting.
    for (const char* c : {"4000-BAR", "4100 'food'"}) {
        TGLCode g;
        g.Code = QString::fromUtf8(c);
        g.Description = QStringLiteral("Sales ") + g.Code;
        g.NoCoupons = true;
        g.Save();
        ASSERT_GT(g.ID, 0);
        ids << g.ID;
    }
    TmgrGLCode all;
    TGLCode* bar = all.ObjectByCode(QStringLiteral("4000-BAR"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->NoCoupons);
    EXPECT_FALSE(bar->SubContractor);
    // Codes are compared with their letter case, like the descriptions of date ranges.
    EXPECT_EQ(all.ObjectByCode(QStringLiteral("4000-bar")), nullptr);
    EXPECT_NE(all.ObjectByCode(QStringLiteral("4100 'food'")), nullptr);
    EXPECT_TRUE(GLCodeNameExists(0, QStringLiteral("4000-BAR")));
    EXPECT_FALSE(GLCodeNameExists(bar->ID, QStringLiteral("4000-BAR")));
    for (bool fromReference : {true, false}) {
        TmgrGLCode m;
        m.LoadFromReferenceFlag = fromReference;
        // Only the first entry is a usable ID; "x" and -1 are skipped, on the reference list and
        // on the table alike.
        m.Filter.IDList = QString::number(ids[1]) + QStringLiteral(",x,-1");
        m.Load();
        ASSERT_EQ(m.GetCount(), 1) << fromReference;
        EXPECT_EQ(m.GetItem(0)->ID, ids[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GLCodeTest, DB_ENGINES);

} // namespace
} // namespace venuetest

#include "framework/db/appservices.h"
#include "objects/venue/country.h"
#include "objects/venue/currency.h"
#include "objects/venue/systemoption.h"

namespace venuetest {
namespace {

class CurrencyTest : public VenueTest {};

// The # in a format marks where the symbol goes. A blank beside it comes out as two blanks, as in
// "5.00  GBP", and without one the symbol touches the number, as in "2$".
TEST_P(CurrencyTest, AmountsTakeTheSymbolOnTheSideTheirFormatSays) {
    TCurrency fresh;
    EXPECT_EQ(fresh.DecimalPlaces, 2);
    // Passing -1 for the places means the currency's own DecimalPlaces, here the default of 2; 0
    // or more overrides it.
    EXPECT_EQ(fresh.FormatAmount(-1, 5), QStringLiteral("5.00")); // no format: the bare number

    TCurrencyFormat after;
    after.Format = QStringLiteral("1.1 #");
    after.Save();
    ASSERT_GT(after.ID, 0);
    TCurrency c;
    c.LogicalID = 1;
    c.Name = QStringLiteral("Pound 'sterling'");
    c.Symbol = QStringLiteral("GBP");
    // Just the format's ID is set before saving; the list read below has to fill in the format
    // text from it.
    c.CurrencyFormat.ID = after.ID;
    c.Save();
    ASSERT_GT(c.ID, 0);
    TmgrCurrency all;
    all.Load();
    ASSERT_EQ(all.GetCount(), 1);
    const TCurrency* read = all.GetItem(0);
    EXPECT_EQ(read->CurrencyFormat.Format, QStringLiteral("1.1 #"));
    EXPECT_EQ(read->FormatAmount(-1, 5), QStringLiteral("5.00  GBP"));
    EXPECT_EQ(read->FormatAmount(0, 5), QStringLiteral("5  GBP"));
    // The display form leaves the symbol out and takes the places given, so 1234.5 with three
    // places becomes 1234.500.
    EXPECT_EQ(read->DisplayAmount(3, 1234.5), QStringLiteral("1234.500"));
    // A value that is not a number gives an empty text, without the symbol.
    EXPECT_EQ(read->FormatAmount(2, std::numeric_limits<double>::quiet_NaN()), QString());

    TCurrency before;
    before.Symbol = QStringLiteral("$");
    before.CurrencyFormat.Format = QStringLiteral("#1.1");
    // The sign stays with the digits, so a leading symbol stands before the minus.
    EXPECT_EQ(before.FormatAmount(-1, -2.5), QStringLiteral("$-2.50"));
    before.CurrencyFormat.Format = QStringLiteral("# 1.1");
    EXPECT_EQ(before.FormatAmount(-1, 2), QStringLiteral("$  2.00"));
    before.CurrencyFormat.Format = QStringLiteral("1.1#");
    // Negative places on the currency itself count as none, so 2 is written without decimals.
    before.DecimalPlaces = -3;
    EXPECT_EQ(before.FormatAmount(-1, 2), QStringLiteral("2$"));

    EXPECT_TRUE(CurrencyNameExists(0, c.Name));
    EXPECT_FALSE(CurrencyNameExists(c.ID, c.Name));
    EXPECT_TRUE(CurrencyLogicalIDExists(0, 1));
    EXPECT_TRUE(CurrencyFormatNameExists(0, QStringLiteral("1.1 #")));
    EXPECT_FALSE(CurrencyFormatNameExists(after.ID, QStringLiteral("1.1 #")));
}

// The back office's amounts take the currency of the country system option
// 1 names; an option that names no country leaves plain numbers.
TEST_P(CurrencyTest, TheSystemCountrysCurrencyFormatsTheBackOfficesAmounts) {
    TCurrencyFormat after;
    after.Format = QStringLiteral("1.1 #");
    after.Save();
    TCurrency pound;
    pound.Name = QStringLiteral("Pound");
    pound.Symbol = QStringLiteral("GBP");
    pound.CurrencyFormat.ID = after.ID;
    pound.Save();
    TCountry uk;
    uk.LogicalID = 44;
    uk.Name = QStringLiteral("United Kingdom");
    uk.Currency.ID = pound.ID;
    uk.Save();
    ASSERT_GT(uk.ID, 0);
    // The option holds the country's row ID, not its number 44. From there the path leads to the
    // country, its currency and that currency's format.
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (1, '%1', 'Country')").arg(uk.ID));
    framework::db::TdsdZavarUviager* site = framework::db::ApplicationDatasource();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->SystemCurrencyDescription(), QStringLiteral("Pound"));
    EXPECT_EQ(site->SystemCurrencyFormatAmount(5), QStringLiteral("5.00  GBP"));
    EXPECT_EQ(site->SystemCurrencyDisplayAmountPlaces(1234.5, 3), QStringLiteral("1234.500"));
    // One value is no number and the other names no stored country. Both give an empty description
    // and the bare amount, 5.5 and not 5.50. The change must also take effect at once, although
    // the option was read before.
    for (const char* other : {"x", "999"}) {
        ASSERT_TRUE(objects::SetSystemOptionValueByID(1, QLatin1String(other)));
        EXPECT_EQ(site->SystemCurrencyDescription(), QString()) << other;
        EXPECT_EQ(site->SystemCurrencyFormatAmount(5.5), QStringLiteral("5.5")) << other;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CurrencyTest, DB_ENGINES);

} // namespace
} // namespace venuetest
