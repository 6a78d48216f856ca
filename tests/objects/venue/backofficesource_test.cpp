#include "objects/venue/backofficesource.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/keypad.h"
#include "objects/venue/systemoption.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class BackOfficeSourceTest : public VenueTest {};

TEST_P(BackOfficeSourceTest, UpdateSendersReadOptionsDiscountsAndKeypadsAndWriteKeysBack) {
    TVenueBackOfficeSource& source = VenueBackOfficeSource();
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (5, 'it''s', 'X')"));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (6, '', 'Empty')"));
    objects::SystemOptionRef->MarkForReload();
    EXPECT_EQ(source.SystemOption(nullptr, 5), std::optional<QString>(QStringLiteral("it's")));
    EXPECT_EQ(source.SystemOption(nullptr, 6), std::optional<QString>(QString()));
    EXPECT_EQ(source.SystemOption(nullptr, 7), std::nullopt);

    for (int n : {2, 4}) {
        objects::TDiscountType d;
        d.LogicalID = n;
        d.PriceLevel.ID = 3;
        d.Percentage = n == 2 ? 12.345 : 10;
        d.Save();
    }
    auto discounts = source.DiscountTypes(nullptr);
    ASSERT_EQ(discounts.size(), 2u);
    std::sort(discounts.begin(), discounts.end(), [](auto& a, auto& b) { return a.number < b.number; });
    EXPECT_EQ(discounts[0].number, 2);
    EXPECT_EQ(discounts[0].priceLevel, 3);
    EXPECT_DOUBLE_EQ(discounts[0].percentage, 12.345);

    TKeypad k;
    k.LogicalID = 8;
    k.Description = QStringLiteral("Bar");
    k.TerminalType.ID = 21;
    k.ActivateSubjects(true, false);
    TKeypadKey* old = k.Keys->Add();
    old->LogicalID = 30;
    old->KeyType.SetID(12);
    old->Data = 9;
    old->HasPassword = true;
    old->PasswordText = QStringLiteral("secret");
    old->DiscountAmount = 2.5;
    k.Save();

    EXPECT_EQ(source.KeypadByLogicalID(nullptr, 9), std::nullopt);
    const auto found = source.KeypadByLogicalID(nullptr, 8);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, k.ID);
    EXPECT_EQ(found->terminalTypeId, 21);

    tillstore::Record<tillstore::KeypadKey> image;
    image.setKeyType(4);
    image.setKeyData(3);
    image.setPrintLabel(QStringLiteral("Card's"));
    image.setDisplayPrompt(QStringLiteral("CARD"));
    // A key the keypad lacks is added; one it has takes the image's function.
    EXPECT_TRUE(source.SaveKeypadKey(nullptr, *found, 31, image));
    EXPECT_TRUE(source.SaveKeypadKey(nullptr, *found, 30, image));
    TKeypad read;
    read.ID = k.ID;
    read.LoadFromReferenceFlag = false;
    read.Load();
    read.ActivateSubjects(true, false);
    ASSERT_EQ(read.Keys->GetCount(), 2);
    for (int n : {30, 31}) {
        TKeypadKey* key = read.Keys->ObjectByLogicalID(n);
        ASSERT_NE(key, nullptr) << n;
        EXPECT_EQ(key->KeyType.ID(), 4);
        EXPECT_EQ(key->Data, 3);
        EXPECT_EQ(key->Description, QStringLiteral("Card's"));
        EXPECT_EQ(key->TillDescription, QStringLiteral("CARD"));
        EXPECT_FALSE(key->HasPassword);
        EXPECT_TRUE(key->PasswordText.isEmpty());
        EXPECT_EQ(key->DiscountAmount, 0);
    }

    source.ResetKeypadKey(nullptr, *found, 30);
    source.ResetKeypadKey(nullptr, *found, 99); // none: nothing added
    EXPECT_EQ(rowCount(kKeypadKeyTable), 2);
    EXPECT_EQ(Number(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 0);
    EXPECT_EQ(Number(QStringLiteral("select Data from tblKeypadKey where LogicalID = 30")), 0);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblKeypadKey where LogicalID = 30")), QStringLiteral("Card's"));
    EXPECT_FALSE(source.SaveKeypadKey(nullptr, updates::BackOfficeKeypad{}, 30, image));
}

INSTANTIATE_TEST_SUITE_P(Engines, BackOfficeSourceTest, DB_ENGINES);

} // namespace
} // namespace venuetest
