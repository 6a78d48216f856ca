// The two small lists of stock data: a category's modifiers (stored rows,
// exchanged as one text) and a stock item's barcodes (one text in the
// item's row).

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "objects/stock/stockbarcode.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockcategorymodifier.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

QStringList codes(TmgrStockBarcode& m) { return m.GetAsStrings(); }

TEST(StockBarcodes, TheTextKeepsTheListsOrderAndItsRemovedLastEntry) {
    TmgrStockBarcode m;
    m.SetAsStrings({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(m.GetAsString(), QStringLiteral("A;B;C"));
    m.GetItem(2)->SetRemoved();
    EXPECT_EQ(m.GetAsString(), QStringLiteral("A;B;"));
    m.GetItem(2)->SetUnRemoved();
    m.GetItem(1)->SetRemoved();
    EXPECT_EQ(m.GetAsString(), QStringLiteral("A;C"));
    // Removed entries stay in the full list and in the look-ups.
    EXPECT_EQ(codes(m), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(m.IndexByObject(m.ObjectByCode(QStringLiteral("C"))), 2);
    EXPECT_EQ(m.ObjectByCode(QStringLiteral("c")), nullptr);
    EXPECT_EQ(m.IndexByObject(nullptr), -1);

    const struct { const char* text; QStringList codes; const char* back; } cases[] = {
        {"A;;B", {"A", "", "B"}, "A;;B"},
        {"", {}, ""},
        {"A;B;", {"A", "B"}, "A;B"},
        {";", {""}, ""},
        {";;", {"", ""}, ";"},
        {"'x';--", {"'x'", "--"}, "'x';--"},
    };
    for (const auto& c : cases) {
        m.SetAsString(QLatin1String(c.text));
        EXPECT_EQ(codes(m), c.codes) << c.text;
        EXPECT_EQ(m.GetAsString(), QLatin1String(c.back)) << c.text;
    }
}

// An item's holder answers from the text as the list made from it does,
// and copies between holders give the same list whether either was made.
TEST(StockBarcodes, TheTextHolderAnswersAsTheListItMakes) {
    TStockBarcode owner, other;
    const char* texts[] = {"", ";", ";;", "A", "A;", "A;;", "A;;B", "A;B;", "'x';--", "5012;5013;"};
    const char* probes[] = {"", "A", "B", "a", "A;", "5013", "501", "--", "'x'"};
    for (const char* t : texts) {
        const QString text = QLatin1String(t);
        TmgrStockBarcode made;
        made.SetAsString(text);
        TStockBarcodeList lazy(&owner);
        lazy.SetAsString(text);
        EXPECT_EQ(lazy.GetAsString(), made.GetAsString()) << t;
        for (const char* p : probes)
            EXPECT_EQ(lazy.HasCode(QLatin1String(p)), made.ObjectByCode(QLatin1String(p)) != nullptr) << t << " " << p;
        EXPECT_FALSE(lazy.IsListMade()) << t;
        // Each way of copying, made or not on either side.
        for (int way = 0; way < 4; ++way) {
            TStockBarcodeList source(&other), target(&owner);
            target.SetAsString(QStringLiteral("old;codes"));
            source.SetAsString(text);
            if (way & 1)
                source.List();
            if (way & 2)
                target.List();
            target.Assign(source);
            EXPECT_EQ(target.GetAsString(), made.GetAsString()) << t << " way " << way;
            EXPECT_EQ(target->GetAsStrings(), made.GetAsStrings()) << t << " way " << way;
            for (int i = 0; i < target->GetCount(); ++i)
                EXPECT_EQ(target->GetItem(i)->Stock, &owner) << t << " way " << way;
        }
    }
    // A removed entry of a made list is left out of the text but still found.
    TStockBarcodeList b(&owner);
    b.SetAsString(QStringLiteral("A;B;C"));
    TmgrStockBarcode* list = &b.List();
    list->GetItem(2)->SetRemoved();
    EXPECT_EQ(b.GetAsString(), QStringLiteral("A;B;"));
    EXPECT_TRUE(b.HasCode(QStringLiteral("C")));
    TStockBarcodeList copy(&other);
    copy.Assign(b);
    EXPECT_EQ(copy.GetAsString(), QStringLiteral("A;B;"));
    // The made list stays the same object through new text and clearing.
    b.SetAsString(QStringLiteral("X;Y"));
    EXPECT_EQ(&b.List(), list);
    EXPECT_EQ(b.GetAsString(), QStringLiteral("X;Y"));
    b.Clear();
    EXPECT_EQ(&b.List(), list);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(b.GetAsString(), QString());
}

// Threads that first use a holder at once all get the one list.
TEST(StockBarcodes, OneListWhenThreadsMakeItAtOnce) {
    TStockBarcode owner;
    for (int round = 0; round < 50; ++round) {
        TStockBarcodeList b(&owner);
        b.SetAsString(QStringLiteral("1;2;3"));
        std::atomic<bool> go{false};
        std::array<TmgrStockBarcode*, 4> seen{};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                seen[i] = &b.List();
            });
        go = true;
        for (auto& t : threads)
            t.join();
        for (TmgrStockBarcode* s : seen)
            EXPECT_EQ(s, seen[0]);
        EXPECT_EQ(seen[0]->GetCount(), 3);
    }
}

class StockListsTest : public StockTest {
protected:
    QStringList stored(qint32 category) {
        QStringList out;
        const qint64 n = Number(QStringLiteral("select count(*) from tblCategoryModifier where CategoryID = %1").arg(category));
        for (qint64 k = 0; k < n; ++k)
            out << Text(QStringLiteral("select Position || ':' || Description || ':' || DefaultMod from tblCategoryModifier "
                                       "where CategoryID = %1 order by Position, ID limit 1 offset %2")
                            .arg(category)
                            .arg(k));
        return out;
    }
};

TEST_P(StockListsTest, ModifiersAreSavedWithTheirCategoryAndTravelAsOneText) {
    TStockCategory c;
    c.LogicalID = 5;
    c.Description = QStringLiteral("Coffee");
    TmgrStockCategoryModifier& mods = c.GetModifiers();
    for (const char* d : {"Small", "Large", "Extra"})
        mods.Add()->Description = QLatin1String(d);
    mods.ResetPositions();
    TStockCategoryModifier probe;
    probe.Description = QStringLiteral("large");
    mods.SetDefaultModifier(&probe);
    c.Save();
    ASSERT_TRUE(c.DB->IsLoaded());
    EXPECT_EQ(stored(c.ID), (QStringList{"1:Small:N", "2:Large:Y", "3:Extra:N"}));

    // Read back by the category and by the data-access text.
    TStockCategory back;
    back.ID = c.ID;
    back.LoadFromReferenceFlag = false;
    back.Load();
    EXPECT_EQ(back.GetModifiers().GetDescriptionList(), QStringLiteral("Small,_Large,Extra"));
    EXPECT_EQ(CategoryModifierDescriptionList(c.ID), QStringLiteral("Small,_Large,Extra"));
    EXPECT_EQ(back.GetModifiers().GetMaximumPosition(), 3);
    EXPECT_EQ(back.GetModifiers().ObjectByCode(QStringLiteral("Extra"))->Position, 3);
    EXPECT_EQ(back.GetModifiers().ObjectByCode(QStringLiteral("extra")), nullptr);
    EXPECT_TRUE(CategoryModifierNameExists(0, c.ID, QStringLiteral("SMALL")));
    const qint32 smallID = back.GetModifiers().ObjectByCode(QStringLiteral("Small"))->ID;
    EXPECT_FALSE(CategoryModifierNameExists(smallID, c.ID, QStringLiteral("Small")));
    EXPECT_FALSE(CategoryModifierNameExists(0, c.ID + 1, QStringLiteral("Small")));

    // Swapping renumbers in the new order; an index outside the list is refused.
    TmgrStockCategoryModifier& list = back.GetModifiers();
    EXPECT_TRUE(list.SwapItems(0, 2));
    EXPECT_EQ(list.GetDescriptionList(), QStringLiteral("Extra,_Large,Small"));
    EXPECT_EQ(list.GetItem(0)->Position, 1);
    EXPECT_EQ(list.GetItem(2)->Position, 3);
    EXPECT_FALSE(list.SwapItems(0, 5));
    EXPECT_FALSE(list.SwapItems(-1, 0));
    list.SetDefaultModifier(nullptr);
    EXPECT_EQ(list.GetDescriptionList(), QStringLiteral("Extra,Large,Small"));
    back.Save();
    EXPECT_EQ(stored(c.ID), (QStringList{"1:Extra:N", "2:Large:N", "3:Small:N"}));

    // A text replaces the list: the old rows go, each piece is a new row as
    // it stands (a "_" stays in the description), empty pieces included.
    list.SetDescriptionList(QStringLiteral("Small,,_Large,'--';"));
    EXPECT_EQ(list.GetDescriptionList(), QStringLiteral("Small,,_Large,'--';"));
    back.Save();
    EXPECT_EQ(stored(c.ID), (QStringList{"0:Small:N", "1::N", "2:_Large:N", "3:'--';:N"}));
    EXPECT_EQ(CategoryModifierDescriptionList(c.ID), QStringLiteral("Small,,_Large,'--';"));
    list.SetDescriptionList(QStringLiteral("One,"));
    back.Save();
    EXPECT_EQ(stored(c.ID), QStringList{"0:One:N"});
    list.SetDescriptionList(QString());
    back.Save();
    EXPECT_EQ(stored(c.ID), QStringList());
    EXPECT_EQ(CategoryModifierDescriptionList(c.ID), QString());
}

TEST_P(StockListsTest, AnItemStoresItsBarcodesAsOneTextAndTheFiltersDifferOnAPart) {
    auto a = storeItem(QStringLiteral("A"), 1);
    a->Barcodes.SetAsString(QStringLiteral("5012;5013"));
    a->SetChanged();
    a->Save();
    EXPECT_EQ(Text(QStringLiteral("select Barcode from tblStock where ID = %1").arg(a->ID)), QStringLiteral("5012;5013"));
    // A text of separators only stores no barcode.
    auto b = storeItem(QStringLiteral("B"), 2);
    b->Barcodes.SetAsString(QStringLiteral(";"));
    b->SetChanged();
    b->Save();
    ASSERT_TRUE(b->DB->IsLoaded());
    EXPECT_EQ(Text(QStringLiteral("select Barcode from tblStock where ID = %1").arg(b->ID)), QString());
    // A row of the older form, each code followed by ";", reads the same.
    Exec(QStringLiteral("update tblStock set Barcode = '7001;7002;' where ID = %1").arg(b->ID));

    for (bool fromDB : {false, true}) {
        auto found = [&](const QString& code) {
            TmgrStock m;
            m.LoadFromReferenceFlag = !fromDB;
            m.Filter.Barcode = code;
            m.Load();
            QStringList out;
            for (const auto& o : m.GetList())
                out << static_cast<TStock*>(o.get())->Code;
            return out;
        };
        StockRef->MarkForReload();
        // A whole barcode, the last of its item's text included, on both paths.
        EXPECT_EQ(found(QStringLiteral("5013")), QStringList{"A"}) << fromDB;
        EXPECT_EQ(found(QStringLiteral("7002")), QStringList{"B"}) << fromDB;
        // A part of one: only the table's text search finds it.
        EXPECT_EQ(found(QStringLiteral("501")), fromDB ? QStringList{"A"} : QStringList()) << fromDB;
        EXPECT_EQ(found(QStringLiteral("%")), QStringList()) << fromDB;
    }
    TStock back;
    back.ID = b->ID;
    back.NamedReferenceFlag = back.LoadFromReferenceFlag = false;
    back.Load();
    EXPECT_EQ(back.Barcodes.GetAsString(), QStringLiteral("7001;7002"));
    EXPECT_EQ(back.Barcodes->GetItem(0)->Stock, &back);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockListsTest, DB_ENGINES);

} // namespace
} // namespace stocktest
