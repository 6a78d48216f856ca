/*
 * Checks price levels, discount types and workstations against a real database, once per engine in
 * DB_ENGINES. Price level rows are inserted by plain SQL, while discount types and workstations go
 * through their own objects and functions. The results are then read back through managers, lookup
 * functions and raw selects, so that what the objects report is compared with what the tables
 * hold.
 */
#include "framework/app/appmgr.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/workstation.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects;

namespace venuetest {
namespace {

class LevelsTest : public VenueTest {
protected:
    void storeLevels(std::initializer_list<int> ids) {
        for (int id : ids)
            Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (%1, 'Level %1')").arg(id));
    }
    // Sorted, so that a comparison does not depend on the order in which the manager hands out its
    // rows.
    QList<qint32> managerIDs(TBASEObjectManager& m) {
        m.Load();
        QList<qint32> ids;
        for (const auto& o : m.GetList())
            ids << o->ID;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_P(LevelsTest, PriceLevelRangesFollowTheApplicationType) {
    storeLevels({1, 2, 10, 11, 48, 49, 50});
    // The stored IDs sit on both sides of each limit: 10 and 11 for the first two types, 48 and 49
    // for the corporate one. Level 50 appears for no type.
    const struct { framework::TApplicationType type; QList<qint32> ids; } cases[] = {
        {framework::atNone, {1, 2, 10}},
        {framework::atPalomir, {1, 2, 10}},
        {framework::atOrvaneCorporate, {1, 2, 10, 11, 48}},
    };
    for (const auto& c : cases) {
        framework::AppMgr->ApplicationType = c.type;
        // A reference list read under the previous application type would hold that type's range,
        // so it is marked stale before each pass.
        PriceLevelRef->MarkForReload();
        TmgrPriceLevel levels;
        EXPECT_EQ(managerIDs(levels), c.ids) << int(c.type);
    }
    TmgrPriceLevel levels;
    EXPECT_NE(levels.ObjectByCode(QStringLiteral("Level 2")), nullptr);
    EXPECT_EQ(levels.ObjectByCode(QStringLiteral("level 2")), nullptr);
}

TEST_P(LevelsTest, DiscountTypesStoreFullPrecisionAndFilterByLenientLists) {
    storeLevels({3});
    for (int n : {1, 2, 4}) {
        TDiscountType d;
        d.LogicalID = n;
        d.Description = QStringLiteral("Staff's %1").arg(n);
        d.PriceLevel.ID = 3;
        // Three decimals on number 2 show up rounding to two places on the way into the table or
        // back.
        d.Percentage = n == 2 ? 12.345 : 10;
        d.Save();
        ASSERT_FALSE(d.DB->IsSaveErr());
    }
    EXPECT_DOUBLE_EQ(Raw("select Percentage from tblDiscountType where LogicalID = 2").toDouble(), 12.345);

    TmgrDiscountType all;
    all.Load();
    ASSERT_EQ(all.GetCount(), 3);
    TDiscountType* two = all.ObjectByLogicalID(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->PriceLevel.Description, QStringLiteral("Level 3"));
    EXPECT_DOUBLE_EQ(two->Percentage, 12.345);

    // Entries that are no positive 32-bit number are skipped and blanks around a number are
    // ignored. A list such as ",," or "-1,abc", with text but no usable number, matches nothing
    // rather than everything; 2147483648 is one above the largest qint32.
    const struct { const char* list; QList<qint32> numbers; } cases[] = {
        {"2,x,4", {2, 4}}, {"", {1, 2, 4}}, {",,", {}}, {"-0", {}}, {"2147483648", {}}, {"-1,abc", {}}, {" 1 ,4", {1, 4}}};
    for (const auto& c : cases) {
        // In memory from the reference and straight from the table.
        for (bool fromReference : {true, false}) {
            TmgrDiscountType m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.LogicalIDList = QString::fromUtf8(c.list);
            m.Load();
            QList<qint32> got;
            for (const auto& o : m.GetList())
                got << static_cast<TDiscountType*>(o.get())->LogicalID;
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.numbers) << c.list << (fromReference ? " reference" : " table");
        }
    }

    TDiscountType d;
    d.SetLogicalIDAsString(QStringLiteral("7a"));
    EXPECT_EQ(d.LogicalID, 0);
    d.SetLogicalIDAsString(QStringLiteral("7"));
    EXPECT_EQ(d.LogicalID, 7);
    // The first argument is the ID of the row to leave out: 0 leaves out none, while a discount
    // type's own ID keeps it from clashing with itself.
    EXPECT_TRUE(DiscountTypeLogicalIDExists(0, 4));
    EXPECT_FALSE(DiscountTypeLogicalIDExists(all.ObjectByLogicalID(4)->ID, 4));
    EXPECT_TRUE(DiscountTypeNameExists(0, QStringLiteral("Staff's 1")));
}

TEST_P(LevelsTest, DiscountPercentageThatIsNoNumberIsRefusedBeforeAnyStatement) {
    TDiscountType d;
    d.LogicalID = 1;
    d.Percentage = std::numeric_limits<double>::quiet_NaN();
    d.Save();
    EXPECT_NE(d.DB->State, psLoaded);
    EXPECT_EQ(rowCount(kDiscountTypeTable), 0);
}

TEST_P(LevelsTest, WorkstationsAreFoundByNameIgnoringCaseAndBlanks) {
    const TWorkstationIdentity made = FindOrAddWorkstation(QStringLiteral("TILLSERVER"));
    ASSERT_GT(made.id, 0);
    EXPECT_EQ(rowCount(kWorkstationTable), 1);
    for (const char* name : {"tillserver", " TillServer ", "TILLSERVER"})
        EXPECT_EQ(WorkstationIDByName(QString::fromUtf8(name)), made.id) << name;
    // Only blanks around a name are ignored; one inside it makes another name, and an unknown name
    // gives 0.
    EXPECT_EQ(WorkstationIDByName(QStringLiteral("TILL SERVER")), 0);
    // A second start finds the same row.
    EXPECT_EQ(FindOrAddWorkstation(QStringLiteral("tillserver")).id, made.id);
    EXPECT_EQ(rowCount(kWorkstationTable), 1);
    EXPECT_TRUE(WorkstationNameExists(0, QStringLiteral("TILLSERVER")));
    EXPECT_FALSE(WorkstationNameExists(made.id, QStringLiteral("TILLSERVER")));
}

INSTANTIATE_TEST_SUITE_P(Engines, LevelsTest, DB_ENGINES);

} // namespace
} // namespace venuetest
