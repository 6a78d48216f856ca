// Family membership seen from a stock item: reading the resolved members
// and keeping the item's direct links in line when memberships are saved.

#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockstockfamily.h"
#include "objects/venue/department.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

// Families are stored through their own objects and the link table is read by SQL, so what an
// item's save wrote is checked apart from what the objects hold in memory.
class MembershipTest : public StockTest {
protected:
    // Stores a family whose members come from two comma-separated ID lists, its categories and its
    // direct stock items. LinksChanged goes with the lists here and wherever a test changes them
    // later. The reference list is marked for reload, so that look-ups after this call can see the
    // new family.
    std::unique_ptr<TStockFamily> family(const QString& name, qint32 department, const QString& categories,
                                         const QString& stock = QString()) {
        auto f = std::make_unique<TStockFamily>();
        f->Description = name;
        f->DepartmentID = department;
        f->CategoryIDs = categories;
        f->StockIDs = stock;
        f->LinksChanged = true;
        f->Save();
        EXPECT_TRUE(f->DB->IsLoaded()) << name.toStdString();
        StockFamilyRef->MarkForReload();
        return f;
    }
    // Counts rows of the direct link table, so a membership that comes through a category adds
    // nothing here.
    qint64 links(qint32 stockID) {
        return Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockID = %1").arg(stockID));
    }
    // Keeps the order of the list, so comparisons with the result also check how the memberships
    // are sorted.
    static QStringList names(TmgrStockStockFamily& m) {
        QStringList out;
        for (const auto& o : m.GetList())
            out << o->DisplayString();
        return out;
    }
};

TEST_P(MembershipTest, SavingMembershipsWritesOnlyTheDirectLinks) {
    TStockCategory beer;
    beer.LogicalID = 1;
    beer.Description = QStringLiteral("Beer");
    beer.Save();
    auto ale = storeItem(QStringLiteral("ALE"), 1, beer.ID);
    auto cola = storeItem(QStringLiteral("COLA"), 2);
    auto tea = storeItem(QStringLiteral("TEA"), 3);
    auto bar = family(QStringLiteral("Bar"), 4, QString::number(beer.ID));
    auto kiosk = family(QStringLiteral("Kiosk"), 6, QString(), QString::number(tea->ID));

    // A member through its category: removing the membership writes nothing.
    EXPECT_EQ(names(ale->CreateFamilies()), QStringList{"Bar"});
    // SetRemoved marks the entry in the list; it is the save of the item that acts on it.
    ale->Families->GetItem(0)->SetRemoved();
    ale->SetChanged();
    ale->Save();
    EXPECT_EQ(links(ale->ID), 0);
    // The family still resolves ale as a member, because the item's category has not changed.
    EXPECT_EQ(bar->MemberStockIDs(), QList<qint32>{ale->ID});

    // A new membership inserts one direct link, once.
    EXPECT_EQ(cola->CreateFamilies().GetCount(), 0);
    // The new entry gets its family by copy, and the list itself is marked changed before the item
    // is saved.
    TStockStockFamily* joined = cola->Families->Add();
    joined->Family.Assign(bar.get());
    cola->Families->SetChanged();
    // The second pass saves the item again with the same membership in its list. It must find the
    // link already there, or the count would become 2.
    for (int i = 0; i < 2; ++i) {
        cola->SetChanged();
        cola->Save();
        EXPECT_EQ(links(cola->ID), 1) << i;
    }
    EXPECT_EQ(Number(QStringLiteral("select StockFamilyID from tblStockFamilyStock where StockID = %1").arg(cola->ID)), bar->ID);

    // Removing a direct membership deletes exactly that link.
    EXPECT_EQ(names(tea->CreateFamilies()), QStringList{"Kiosk"});
    tea->Families->GetItem(0)->SetRemoved();
    tea->SetChanged();
    tea->Save();
    EXPECT_EQ(links(tea->ID), 0);
    // Cola's link belongs to another item and family, and tea's removal leaves it alone.
    EXPECT_EQ(links(cola->ID), 1);
}

TEST_P(MembershipTest, ListsNarrowByFamilyAndStockAndFindADepartmentsFamily) {
    auto ale = storeItem(QStringLiteral("ALE"), 1);
    auto tea = storeItem(QStringLiteral("TEA"), 2);
    // Both items go into both families, which makes four pairs. Narrowing by the family or the
    // item alone would leave two, so a count of 1 shows that both criteria apply.
    const QString both = QStringLiteral("%1,%2").arg(ale->ID).arg(tea->ID);
    auto bar = family(QStringLiteral("Bar"), 4, QString(), both);
    auto kiosk = family(QStringLiteral("Kiosk"), 6, QString(), both);

    TmgrStockStockFamily pair;
    pair.Filter.Family = kiosk.get();
    pair.Filter.Stock = tea.get();
    pair.Load();
    ASSERT_EQ(pair.GetCount(), 1);
    EXPECT_EQ(pair.GetItem(0)->Family.Description, QStringLiteral("Kiosk"));
    // The entry holds the very object given to the filter, not a second one with the same ID.
    EXPECT_EQ(pair.GetItem(0)->Stock, tea.get());

    TmgrStockStockFamily& ofTea = tea->CreateFamilies();
    EXPECT_EQ(names(ofTea), (QStringList{"Bar", "Kiosk"}));
    // Departments with nothing but an ID set are enough for the look-up, which matches the
    // family's DepartmentID.
    venue::TDepartment six, five;
    six.ID = 6;
    five.ID = 5;
    ASSERT_NE(ofTea.ObjectByDepartment(&six), nullptr);
    EXPECT_EQ(ofTea.ObjectByDepartment(&six)->Family.ID, kiosk->ID);
    EXPECT_EQ(ofTea.ObjectByDepartment(&five), nullptr);
    EXPECT_EQ(ofTea.ObjectByFamily(bar.get())->Family.DepartmentID, 4);
    // The entries show the family's name as their text, yet a look-up by code does not find them
    // by it.
    EXPECT_EQ(ofTea.ObjectByCode(QStringLiteral("Bar")), nullptr);

    // A copy of the item carries its memberships, pointed at the copy.
    TStock copy;
    copy.Assign(tea.get());
    ASSERT_TRUE(copy.Families);
    EXPECT_EQ(copy.Families->GetCount(), 2);
    // If the entries still pointed at tea, changes made through the copy's memberships would
    // concern the wrong item.
    EXPECT_EQ(copy.Families->GetItem(1)->Stock, &copy);
}

TEST_P(MembershipTest, StockListsNarrowByOneOrTwoFamiliesOnBothPaths) {
    TStockCategory beer;
    beer.LogicalID = 1;
    beer.Description = QStringLiteral("Beer");
    beer.Save();
    auto ale = storeItem(QStringLiteral("ALE"), 1, beer.ID);
    auto cola = storeItem(QStringLiteral("COLA"), 2);
    auto tea = storeItem(QStringLiteral("TEA"), 3);
    auto water = storeItem(QStringLiteral("WATER"), 4);
    // Bar gets ALE through the category and TEA directly, Kiosk gets COLA and TEA directly, and
    // WATER is in neither. TEA is therefore the one item in both families.
    auto bar = family(QStringLiteral("Bar"), 4, QString::number(beer.ID), QString::number(tea->ID));
    auto kiosk = family(QStringLiteral("Kiosk"), 6, QString(), QStringLiteral("%1,%2").arg(cola->ID).arg(tea->ID));

    // A null family sets no condition. Bar and Kiosk together give TEA, or ALE, COLA and TEA when
    // either will do; with neither set, the list is not narrowed.
    const struct {
        TStockFamily* first;
        TStockFamily* second;
        bool anyOf;
        QStringList codes;
    } cases[] = {
        {bar.get(), nullptr, false, {"ALE", "TEA"}},
        {nullptr, kiosk.get(), false, {"COLA", "TEA"}},
        {bar.get(), kiosk.get(), false, {"TEA"}},
        {bar.get(), kiosk.get(), true, {"ALE", "COLA", "TEA"}},
        // One family set with the alternative on: that family alone.
        {nullptr, kiosk.get(), true, {"COLA", "TEA"}},
        {nullptr, nullptr, true, {"ALE", "COLA", "TEA", "WATER"}},
    };
    // The reference list may have been read before these items were stored, and half of the runs
    // below filter that list.
    StockRef->MarkForReload();
    for (bool fromDB : {false, true})
        for (const auto& c : cases) {
            TmgrStock m;
            // With the flag off the manager reads from the database, with it on from the reference
            // list; both have to give the same items.
            m.LoadFromReferenceFlag = !fromDB;
            m.Filter.Family = c.first;
            m.Filter.Family2 = c.second;
            m.Filter.FamiliesAnyOf = c.anyOf;
            m.Load();
            QStringList codes;
            for (const auto& o : m.GetList())
                codes << static_cast<TStock*>(o.get())->Code;
            // Sorted, since the cases are about which items come back and not in what order.
            codes.sort();
            EXPECT_EQ(codes, c.codes) << fromDB << " " << c.anyOf << " " << codes.join(',').toStdString();
        }

    // A list loaded again sees the members as they are then.
    for (bool fromDB : {false, true}) {
        TmgrStock m;
        m.LoadFromReferenceFlag = !fromDB;
        // The filter keeps a pointer to the family object, the same one that is edited and saved
        // below.
        m.Filter.Family = kiosk.get();
        m.Load();
        EXPECT_EQ(m.GetCount(), 2) << fromDB;
        kiosk->StockIDs = QString::number(water->ID);
        kiosk->LinksChanged = true;
        kiosk->Save();
        // Same manager and same filter: the members found by the first load must not be reused, or
        // COLA and TEA would come back.
        m.Reload();
        ASSERT_EQ(m.GetCount(), 1) << fromDB;
        EXPECT_EQ(m.GetItem(0)->Code, QStringLiteral("WATER")) << fromDB;
        // Puts the two members back, since the second pass of the loop again expects to start with
        // 2.
        kiosk->StockIDs = QStringLiteral("%1,%2").arg(cola->ID).arg(tea->ID);
        kiosk->LinksChanged = true;
        kiosk->Save();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MembershipTest, DB_ENGINES);

} // namespace
} // namespace stocktest
