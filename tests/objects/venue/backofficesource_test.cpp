/*
 * Exercises the source through which update senders read system options, discounts and keypads
 * from the database and write keypad keys back. A keypad is first looked up by logical ID, and the
 * value returned is then handed to the calls that save, reset or copy. The first test goes through
 * tables and objects and checks the stored rows, while the second fills a binary keypad image and
 * checks it byte by byte. Both also pass an empty keypad value, which has to be refused.
 */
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

// Adds nothing to its base, but the tests and the engine instantiation at the end are tied
// together by this name.
class BackOfficeSourceTest : public VenueTest {};

TEST_P(BackOfficeSourceTest, UpdateSendersReadOptionsDiscountsAndKeypadsAndWriteKeysBack) {
    TVenueBackOfficeSource& source = VenueBackOfficeSource();
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (5, 'it''s', 'X')"));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (6, '', 'Empty')"));
    // The options were inserted by plain SQL, so the reference list has to be told to read the
    // table again.
    objects::SystemOptionRef->MarkForReload();
    EXPECT_EQ(source.SystemOption(nullptr, 5), std::optional<QString>(QStringLiteral("it's")));
    // An option stored with an empty value gives an empty string, while a number with no row gives
    // nullopt, so a caller can tell the two apart.
    EXPECT_EQ(source.SystemOption(nullptr, 6), std::optional<QString>(QString()));
    EXPECT_EQ(source.SystemOption(nullptr, 7), std::nullopt);

    for (int n : {2, 4}) {
        objects::TDiscountType d;
        d.LogicalID = n;
        d.PriceLevel.ID = 3;
        // Three decimals show that the percentage comes through unrounded.
        d.Percentage = n == 2 ? 12.345 : 10;
        d.Save();
    }
    auto discounts = source.DiscountTypes(nullptr);
    ASSERT_EQ(discounts.size(), 2u);
    // Sorted by number first, so the checks by index do not depend on the order in which the
    // source returns them.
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
    // Password and discount are filled here because the image saved later carries neither, and the
    // save has to wipe them.
    old->HasPassword = true;
    old->PasswordText = QStringLiteral("secret");
    old->DiscountAmount = 2.5;
    k.Save();

    EXPECT_EQ(source.KeypadByLogicalID(nullptr, 9), std::nullopt);
    const auto found = source.KeypadByLogicalID(nullptr, 8);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, k.ID);
    EXPECT_EQ(found->terminalTypeId, 21);

    // Only the key type, data and two texts are set. Saving replaces the key's whole function, so
    // what the image leaves unset ends up off, empty or 0.
    tillstore::Record<tillstore::KeypadKey> image;
    image.setKeyType(4);
    image.setKeyData(3);
    image.setPrintLabel(QStringLiteral("Card's"));
    image.setDisplayPrompt(QStringLiteral("CARD"));
    // A key the keypad lacks is added; one it has takes the image's function.
    EXPECT_TRUE(source.SaveKeypadKey(nullptr, *found, 31, image));
    EXPECT_TRUE(source.SaveKeypadKey(nullptr, *found, 30, image));
    // A new object read from the table shows what was stored; k still holds key 30 as it was
    // before the image was saved.
    TKeypad read;
    read.ID = k.ID;
    read.LoadFromReferenceFlag = false;
    read.Load();
    read.ActivateSubjects(true, false);
    ASSERT_EQ(read.Keys->GetCount(), 2);
    // Key 30 was overwritten and key 31 added, yet both must end up alike. The print label becomes
    // the description and the display prompt the till description.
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

    // A reset zeroes the key type and data but keeps the row and its description, so the table
    // still has two keys.
    source.ResetKeypadKey(nullptr, *found, 30);
    source.ResetKeypadKey(nullptr, *found, 99); // none: nothing added
    EXPECT_EQ(rowCount(kKeypadKeyTable), 2);
    EXPECT_EQ(Number(QStringLiteral("select KeyTypeID from tblKeypadKey where LogicalID = 30")), 0);
    EXPECT_EQ(Number(QStringLiteral("select Data from tblKeypadKey where LogicalID = 30")), 0);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblKeypadKey where LogicalID = 30")), QStringLiteral("Card's"));
    // A default keypad value names no stored keypad, so there is nothing to save the key into.
    EXPECT_FALSE(source.SaveKeypadKey(nullptr, updates::BackOfficeKeypad{}, 30, image));
}

// A menu keypad's nodes land in the image as the till record lays them
// out: the root and each menu in the menu table (24 bytes a slot from 34),
// every other node in the menu key of its node index (147 bytes each from
// 6410), a key node with its key's fields; a menu or node with no place in
// the image, and another keypad's nodes, are left out.
TEST_P(BackOfficeSourceTest, MenuKeypadNodesFillTheMenuTableAndTheMenuKeys) {
    // Menu nodes refer to the keypad by its ID 31, while the source is asked for its logical ID 9.
    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (31, 9, 'Menus', 9)"));
    struct Node {
        int keypad, index, root;
        const char* type;
        int item;
        const char* description;
        const char* sort;
        const char* sticky;
        int link;
        const char* tillText;
        int keyType;
        double discount;
    };
    // The third column says which menu a node sits in, counted from 0: root 4 is the menu in slot
    // 4, which the image records as menu 5. Only the key of type 6 gets password, font and graphic
    // values from the insert below.
    const Node nodes[] = {
        {31, 0, 0, "R", 0, "Main", "1", "Y", 0, "", 0, 0},
        {31, 1, 0, "M", 30005, "Food", "2", "N", 0, "", 0, 0},
        {31, 2, 4, "P", 100, "Lager", "0", "N", 3, "", 0, 0},
        {31, 3, 0, "C", 20005, "Beer", "0", "N", 0, "", 0, 0},
        {31, 300, 4, "K", 50007, "Drawer", "0", "N", 0, "Open", 6, 2.6},
        {31, 5, 0, "K", 50008, "Multi", "0", "N", 0, "1, 2,x", 82, 0},
        {31, 301, 0, "M", 30300, "Too far", "0", "N", 0, "", 0, 0},
        {32, 6, 0, "P", 101, "Other", "0", "N", 0, "", 0, 0},
    };
    // Each arg call fills the lowest place marker left, so the calls have to follow the numbering.
    // Marker 16 occurs twice, and one value sets both HasPassword and FontBold.
    int id = 1;
    for (const Node& n : nodes)
        Exec(QStringLiteral("insert into tblKeypadMenu (ID, KeypadID, NodeIndex, RootNodeIndex, NodeType, ItemLogicalID, "
                            "Description, SortType, Sticky, LinkType, LinkNodeIndex, TillDescription, KeyTypeID, "
                            "DiscountAmount, Spare, Data, HasPassword, PasswordText, FontSize, FontBold, FontColourID, "
                            "Security, MultiValues, KeypadGraphicID, KeySize) values (%1, %2, %3, %4, '%5', %6, '%7', "
                            "'%8', '%9', 'N', %10, '%11', %12, %13, %14, %15, '%16', '%17', %18, '%16', %19, %20, '', "
                            "%21, %22)")
                 .arg(id++).arg(n.keypad).arg(n.index).arg(n.root).arg(QLatin1String(n.type)).arg(n.item)
                 .arg(QLatin1String(n.description), QLatin1String(n.sort), QLatin1String(n.sticky)).arg(n.link)
                 .arg(QLatin1String(n.tillText)).arg(n.keyType).arg(n.discount)
                 .arg(n.keyType == 6 ? 1 : 0).arg(n.keyType == 6 ? 99 : 0)
                 .arg(QLatin1String(n.keyType == 6 ? "Y" : "N"), QLatin1String(n.keyType == 6 ? "pw" : ""))
                 .arg(n.keyType == 6 ? 12 : 0).arg(n.keyType == 6 ? 3 : 0).arg(n.keyType == 6 ? 2 : 0)
                 .arg(n.keyType == 6 ? 4 : 0).arg(n.keyType == 6 ? 2 : 0));

    TVenueBackOfficeSource& source = VenueBackOfficeSource();
    const auto keypad = source.KeypadByLogicalID(nullptr, 9);
    ASSERT_TRUE(keypad.has_value());
    tillstore::Record<tillstore::KeypadStruct> image;
    image.setLayoutType(9);
    image.ClearKeys();
    ASSERT_TRUE(source.CopyKeypadMenus(nullptr, *keypad, image));
    const platform::ByteView b = image.bytes();

    // Slots count from 0, so slot 4 starts at 34 + 24 * 4 = 130.
    const auto slot = [&](int s) { return b.sub(34 + 24 * size_t(s), 24); };
    // The root: number 1, root flag 1, its sticky and sort kind.
    EXPECT_EQ(slot(0).u8(0), 1);
    EXPECT_EQ(slot(0).rawText(1, 17), QByteArray("Main"));
    EXPECT_EQ(slot(0).u8(18), 1);
    EXPECT_EQ(slot(0).u8(19), 1);
    EXPECT_EQ(slot(0).i32(20), 1);
    // Menu 30005 is menu 5, in slot 4.
    EXPECT_EQ(slot(4).u8(0), 5);
    EXPECT_EQ(slot(4).rawText(1, 17), QByteArray("Food"));
    EXPECT_EQ(slot(4).u8(18), 0);
    EXPECT_EQ(slot(4).u8(19), 0);
    EXPECT_EQ(slot(4).i32(20), 2);
    // Walks all 255 slots to catch a menu written to a wrong place as well as a missing one; menu
    // 300 lies beyond the last slot.
    int usedSlots = 0;
    for (int s = 0; s < 255; ++s) usedSlots += slot(s).u8(0) != 0 ? 1 : 0;
    EXPECT_EQ(usedSlots, 2) << "menu 300 has no slot";

    // Node indexes count from 1 here, as the root, node 0, has no menu key. Node 2 starts at 6410
    // + 147 = 6557.
    const auto item = [&](int nodeIndex) { return b.sub(6410 + 147 * size_t(nodeIndex - 1), 147); };
    struct Placed {
        int nodeIndex, menu, item, link;
    };
    // The menu is the node's root index plus 1, so root 0 gives menu 1 and root 4 gives menu 5.
    // Lager alone has a link, to node 3.
    for (const Placed& p : {Placed{1, 1, 30005, 0}, Placed{2, 5, 100, 3}, Placed{3, 1, 20005, 0},
                            Placed{300, 5, 50007, 0}, Placed{5, 1, 50008, 0}}) {
        SCOPED_TRACE(p.nodeIndex);
        EXPECT_EQ(item(p.nodeIndex).u16(0), 0);
        EXPECT_EQ(item(p.nodeIndex).u8(2), p.menu);
        EXPECT_EQ(item(p.nodeIndex).u16(3), p.item);
        EXPECT_EQ(item(p.nodeIndex).u16(5), p.link);
    }
    EXPECT_EQ(item(6).u16(3), 0) << "another keypad's node";
    EXPECT_EQ(item(2).u16(8), 0) << "a product node carries no key";

    const platform::ByteView key = item(300);
    EXPECT_EQ(key.u16(8), 6);
    EXPECT_EQ(key.rawText(10, 41), QByteArray("Drawer"));
    EXPECT_EQ(key.u16(51), 3) << "2.6 rounded";
    EXPECT_EQ(key.u16(53), 4);
    EXPECT_EQ(key.rawText(55, 41), QByteArray("Open"));
    EXPECT_EQ(key.u16(96), 1);
    EXPECT_EQ(key.u16(98), 99);
    EXPECT_EQ(key.u8(100), 1);
    EXPECT_EQ(key.rawText(101, 41), QByteArray("pw"));
    EXPECT_EQ(key.u16(142), 12);
    // Bold takes bit 0 and a value of 2 sits one bit higher: 1 + 4 = 5.
    EXPECT_EQ(key.u8(144), 1 | (2 << 1));
    EXPECT_EQ(key.u8(145), 3);
    EXPECT_EQ(key.u8(146), 2);
    // A multi key's till text as eight numbers, the places not read filled.
    const platform::ByteView multi = item(5);
    EXPECT_EQ(multi.u16(8), 82);
    // The text "1, 2,x" yields 1 and 2; the x is no number, so it becomes 60000 like the five
    // places the text does not reach. The eight words start at byte 55, where another key type
    // keeps its till text.
    const uint16_t words[8] = {1, 2, 60000, 60000, 60000, 60000, 60000, 60000};
    for (int w = 0; w < 8; ++w) EXPECT_EQ(multi.u16(55 + 2 * size_t(w)), words[w]) << w;

    EXPECT_FALSE(source.CopyKeypadMenus(nullptr, updates::BackOfficeKeypad{}, image));
}

INSTANTIATE_TEST_SUITE_P(Engines, BackOfficeSourceTest, DB_ENGINES);

} // namespace
} // namespace venuetest
