/*
 * Checks keypads, their keys, menu nodes and pictures: how they are saved together, read back,
 * filtered, and announced to the tills. A keypad owns its key list, which must be activated before
 * use and is stored by the keypad's own save, whereas menu nodes are saved through a separate list
 * that is pointed at the keypad. The stored procedure that queues till updates is replaced by a
 * recorder, so tests can see for which keypad IDs it was called. The later tests cover what
 * happens when a save is refused and how a key holds its type and picture by ID until they are
 * needed.
 */
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/db/procedures.h"
#include "objects/venue/keypad.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

// Covers numbers on the matrix, in the extra block beside it and outside both. A number without a
// place still sets the level but leaves row and column alone; the unknown type 3 leaves all three
// alone.
TEST(KeyPosition, KeysStandOnTheirTerminalTypesMatrices) {
    const struct { int type; qint64 key; int row, column, level; } cases[] = {
        {1, 121, 1, 3, 2},  {1, 0, 1, 4, 1},     {1, 120, 11, 1, 1}, {7, 36, 1, 5, 2},   {7, 216, 8, 1, 1},
        {7, 256, 7, 5, 1},  {7, 215, 6, 10, 6}, {21, 200, 1, 1, 2}, {21, 87, -5, -6, 1}, {7, -1, -5, -6, 1},
        {1, 65536, -5, -6, 2}, {3, 5, -5, -6, -7},
    };
    for (const auto& c : cases) {
        // These starting values cannot be real positions, so finding them again proves that the
        // function did not write to that variable.
        int row = -5, column = -6, level = -7;
        KeyPosition(c.key, c.type, row, column, level);
        EXPECT_EQ(std::tuple(row, column, level), std::tuple(c.row, c.column, c.level)) << c.type << " " << c.key;
    }
}

// One letter is expected: "PP" falls back just as an unknown letter or an empty text does. In the
// other direction a value outside the list gives an empty text.
TEST(KeypadMenuCodes, LettersReadUpperCasedAndAnythingElseFallsBack) {
    EXPECT_EQ(ReturnCharAsKeypadMenuNodeType(QStringLiteral("p")), ntProduct);
    for (const char* t : {"x", "", "PP", "\x92"})
        EXPECT_EQ(ReturnCharAsKeypadMenuNodeType(QString::fromLatin1(t)), ntMenu) << t;
    EXPECT_EQ(ReturnCharAsKeypadMenuLinkType(QStringLiteral("c")), ltCategory);
    EXPECT_EQ(ReturnCharAsKeypadMenuLinkType(QStringLiteral("q")), ltNone);
    EXPECT_EQ(ReturnCharAsKeypadMenuSortType(QStringLiteral("3")), stNone);
    EXPECT_EQ(ReturnKeypadMenuNodeTypeAsChar(9), QString());
    EXPECT_EQ(ReturnKeypadMenuSortTypeAsChar(stDescending), QStringLiteral("2"));
}

// Replaces the till update procedure before each test and offers short ways to store a till and to
// add a key.
class KeypadTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        // The queueing body belongs to the data-access library; here the
        // calls are recorded.
        queued.clear();
        framework::db::RegisterProcedure(QStringLiteral("sp_tblTillUpdate_AddKeypad"),
                                         [](framework::db::TProcContext&, const framework::db::TSqlValues& a) {
                                             // The first argument is the keypad's ID. A call
                                             // without arguments is recorded as -1, so it would
                                             // show up in a comparison instead of passing
                                             // unnoticed.
                                             queued << (a.empty() ? -1 : a[0].value.toLongLong());
                                             return framework::db::TRows{};
                                         });
    }
    // Static, because the registered function captures nothing and may outlive the fixture object
    // of one test. SetUp empties it, since it would otherwise keep the calls of the test before.
    static inline QList<qint64> queued;
    // A till of that number on the keypad of that ID (0: none).
    void storeTill(int logicalID, int keypadID) {
        // The same number serves as the till's ID and as its LogicalID.
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, KeypadID) values (%1, %1, 'Till', %2)")
                 .arg(logicalID)
                 .arg(keypadID));
    }
    // The keypad's key list must have been activated before this is called. The pointer returned
    // is the entry in that list, so later changes to it are part of the keypad's next save.
    TKeypadKey* addKey(TKeypad& k, int number, int keyType, int data) {
        TKeypadKey* key = k.Keys->Add();
        key->LogicalID = number;
        key->Description = QStringLiteral("Key %1").arg(number);
        key->KeyType.SetID(keyType);
        key->Data = data;
        return key;
    }
};

// Follows one keypad from saving to reading, searching and emptying. The texts contain quotes,
// double dashes and characters beyond ASCII, all of which must come back unchanged.
TEST_P(KeypadTest, KeypadWithKeysAndMenuNodesIsSavedAndReadBack) {
    Exec(QStringLiteral("insert into tblKeyType (ID, Description) values (4, 'Media')"));
    TKeypadGraphic picture;
    picture.Description = QStringLiteral("Coffee");
    picture.GraphicPath = QStringLiteral("pics/coffee's.png");
    picture.Save();
    // No number was set on the picture, so the save gave it the lowest free one.
    ASSERT_EQ(picture.LogicalID, 1);

    TKeypad k;
    k.LogicalID = 3;
    k.Description = QStringLiteral("Bar 'main' --");
    k.TerminalType.ID = 7;
    // For now the fast-clerk key is known by number alone; its description is filled in from the
    // key list further down.
    k.FastClerkKey.LogicalID = 12;
    k.Voids = true;
    k.DefaultFinaliser = 2;
    k.ActivateSubjects(true, false);
    TKeypadKey* cash = addKey(k, 12, 4, 1);
    cash->PasswordText = QStringLiteral("O'Neil\x80");
    cash->HasPassword = true;
    cash->SetFontColourAsInteger(13);
    cash->KeypadGraphic.SetID(picture.ID);
    cash->DiscountAmount = 12.345;
    // 99 names no colour, and the key is expected back with tcWBLACK, while the 13 above comes
    // back as tcWRED.
    addKey(k, 200, 0, 0)->SetFontColourAsInteger(99);
    // Texts as the tills' Windows-1252 bytes E9, 92 and 80 read.
    addKey(k, 201, 0, 0)->Description = QString::fromUtf8("Caf\u00e9 \u2019 \u20ac 'x' --");
    k.Save();
    ASSERT_GT(k.ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblKeypadKey where KeypadID = %1").arg(k.ID)), 3);

    TmgrKeypadMenu nodes;
    // The list takes the keypad from here, and saving it writes the keypad's ID into its nodes.
    // The keypad therefore has to be saved first, so that it has an ID.
    nodes.Keypad = &k;
    TKeypadMenu* node = nodes.Add();
    node->NodeIndex = 5;
    node->RootNodeIndex = 1;
    node->SetNodeTypeAsChar(QStringLiteral("K"));
    node->SetSortTypeAsChar(QStringLiteral("2"));
    node->SetLinkTypeAsChar(QStringLiteral("M"));
    node->PasswordText = QStringLiteral("1234");
    node->Description = QStringLiteral("Hot drinks");
    nodes.SetChanged();
    nodes.Save();
    EXPECT_EQ(node->KeypadID, k.ID);
    // A node list without a keypad can still be saved; its node is stored with KeypadID 0.
    TmgrKeypadMenu lost;
    lost.Add()->NodeIndex = 9;
    lost.SetChanged();
    lost.Save();
    EXPECT_EQ(Number(QStringLiteral("select KeypadID from tblKeypadMenu where NodeIndex = 9")), 0);

    TmgrKeypad keypads;
    TKeypad* read = keypads.ObjectByLogicalID(3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Description, k.Description);
    EXPECT_EQ(read->TerminalType.ID, 7);
    EXPECT_EQ(read->FastClerkKey.LogicalID, 12);
    EXPECT_TRUE(read->Voids);
    EXPECT_FALSE(read->Sticky);
    // This search ignores letter case and surplus blanks, unlike the exact name check at the end
    // of the test.
    EXPECT_EQ(keypads.ObjectByCode(QStringLiteral("  bar   'MAIN' -- ")), read);
    read->ActivateSubjects(true, false);
    ASSERT_EQ(read->Keys->GetCount(), 3);
    EXPECT_EQ(read->Keys->ObjectByLogicalID(201)->Description, QString::fromUtf8("Caf\u00e9 \u2019 \u20ac 'x' --"));
    TKeypadKey* key = read->Keys->ObjectByLogicalID(12);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->PasswordText, QStringLiteral("O'Neil\x80"));
    EXPECT_TRUE(key->HasPassword);
    EXPECT_EQ(key->FontColour, tcWRED);
    EXPECT_EQ(key->KeyType.Get().Description, QStringLiteral("Media"));
    EXPECT_EQ(key->KeypadGraphic.Get().GraphicPath, picture.GraphicPath);
    EXPECT_DOUBLE_EQ(key->DiscountAmount, 12.345);
    EXPECT_EQ(read->Keys->ObjectByLogicalID(200)->FontColour, tcWBLACK);
    int row = 0, column = 0, level = 0;
    // On type 7 the expected places fit 36 keys a level in rows of six, starting at column 5. 200
    // = 5 * 36 + 20 gives level 6, and 20 = 3 * 6 + 2 gives row 4 and column 7.
    read->Keys->ObjectByLogicalID(200)->GetKeyPosition(row, column, level, read->TerminalType.ID);
    EXPECT_EQ(std::tuple(row, column, level), std::tuple(4, 7, 6));

    // The fast-clerk key fills from the keys by its number.
    EXPECT_TRUE(read->SetFastClerkKey());
    EXPECT_EQ(read->FastClerkKey.Description, QStringLiteral("Key 12"));
    // No key has number 77, so the call reports failure and leaves the description as it was.
    TKeypad other;
    other.ActivateSubjects(true, false);
    other.FastClerkKey.LogicalID = 77;
    other.FastClerkKey.Description = QStringLiteral("as it was");
    EXPECT_FALSE(other.SetFastClerkKey());
    EXPECT_EQ(other.FastClerkKey.Description, QStringLiteral("as it was"));

    TmgrKeypadMenu children;
    // The filter takes the keypad's number, not its row ID, and combines it with the parent node's
    // index.
    children.Filter.KeypadLogicalID = 3;
    children.Filter.RootNodeIndex = 1;
    children.Load();
    ASSERT_EQ(children.GetCount(), 1);
    TKeypadMenu* back = children.GetItem(0);
    EXPECT_EQ(back->NodeType, ntKey);
    EXPECT_EQ(back->SortType, stDescending);
    EXPECT_EQ(back->LinkType, ltMenu);
    EXPECT_EQ(back->PasswordText, QStringLiteral("1234"));
    // An unknown keypad number must give an empty list, not one without the restriction.
    TmgrKeypadMenu none;
    none.Filter.KeypadLogicalID = 99;
    none.Load();
    EXPECT_EQ(none.GetCount(), 0);

    // Removing the keypad deletes its keys; a new key list replaces the old.
    read->ReconcileNewKeys(TmgrKeypadKey());
    EXPECT_TRUE(read->Keys->IsChanged());
    // The new list is empty, so the old keys are all marked as removed but stay in the list until
    // the save deletes their rows. The keypad itself is kept, as the name and number checks below
    // confirm.
    for (const auto& o : read->Keys->GetList())
        EXPECT_TRUE(o->IsRemoved());
    read->Save();
    EXPECT_EQ(rowCount(kKeypadKeyTable), 0);

    EXPECT_TRUE(KeypadNameExists(0, k.Description));
    EXPECT_FALSE(KeypadNameExists(k.ID, k.Description));
    EXPECT_FALSE(KeypadNameExists(0, QStringLiteral("bar 'main' --")));
    EXPECT_TRUE(KeypadLogicalIDExists(0, 3));
}

TEST_P(KeypadTest, KeyAndMenuNodePasswordsAreStoredAsTypedButNeverLoggedOrShown) {
    // Every statement as the database layer logs it, inserts and updates alike.
    StatementLog log;
    TKeypad k;
    k.LogicalID = 4;
    k.Description = QStringLiteral("Door");
    k.TerminalType.ID = 1;
    k.ActivateSubjects(true, false);
    TKeypadKey* key = addKey(k, 9, 0, 0);
    key->HasPassword = true;
    // The passwords in this test share one fragment, so a single search over the log finds a leak
    // of any of them. The quotes here, and the blank in the node's password, cover values that are
    // awkward to recognise inside a statement.
    key->PasswordText = QStringLiteral("k3y's3cret");
    k.Save();
    ASSERT_GT(key->ID, 0);
    // A second save with another password brings an update into the log as well, since inserts and
    // updates are separate statements.
    key->PasswordText = QStringLiteral("k3y-s3cret-2");
    key->SetChanged();
    // Both the key and the list that holds it are marked, so that the keypad's save reaches the
    // changed key.
    k.Keys->SetChanged();
    k.Save();

    TmgrKeypadMenu nodes;
    nodes.Keypad = &k;
    TKeypadMenu* node = nodes.Add();
    node->NodeIndex = 2;
    node->Description = QStringLiteral("Spirits");
    node->HasPassword = true;
    node->PasswordText = QStringLiteral("n0de s3cret");
    nodes.SetChanged();
    nodes.Save();
    ASSERT_GT(node->ID, 0);
    node->PasswordText = QStringLiteral("n0de-s3cret-2");
    node->SetChanged();
    nodes.SetChanged();
    nodes.Save();

    // The tills need the passwords as typed.
    EXPECT_EQ(Text(QStringLiteral("select PasswordText from tblKeypadKey where ID = %1").arg(key->ID)),
              QStringLiteral("k3y-s3cret-2"));
    EXPECT_EQ(Text(QStringLiteral("select PasswordText from tblKeypadMenu where ID = %1").arg(node->ID)),
              QStringLiteral("n0de-s3cret-2"));

    const QStringList logged = log.Lines();
    const QStringList keyLines = logged.filter(QStringLiteral("tblKeypadKey"), Qt::CaseInsensitive);
    const QStringList nodeLines = logged.filter(QStringLiteral("tblKeypadMenu"), Qt::CaseInsensitive);
    // These four checks prove that the log did capture the inserts and updates; without them the
    // search for passwords would also pass on an empty log.
    EXPECT_FALSE(keyLines.filter(QStringLiteral("insert"), Qt::CaseInsensitive).isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(keyLines.filter(QStringLiteral("update"), Qt::CaseInsensitive).isEmpty());
    EXPECT_FALSE(nodeLines.filter(QStringLiteral("insert"), Qt::CaseInsensitive).isEmpty());
    EXPECT_FALSE(nodeLines.filter(QStringLiteral("update"), Qt::CaseInsensitive).isEmpty());
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
    // The rest of the statement stays readable.
    EXPECT_FALSE(keyLines.filter(QStringLiteral("Key 9")).isEmpty());
    EXPECT_FALSE(nodeLines.filter(QStringLiteral("Spirits")).isEmpty());

    // List and display texts name the key and the node, never the password.
    TmgrKeypad keypads;
    TKeypad* read = keypads.ObjectByLogicalID(4);
    ASSERT_NE(read, nullptr);
    read->ActivateSubjects(true, false);
    TKeypadKey* readKey = read->Keys->ObjectByLogicalID(9);
    ASSERT_NE(readKey, nullptr);
    // The password is complete in the object that was read back, so the display texts below leave
    // it out by choice and not because it was missing.
    EXPECT_EQ(readKey->PasswordText, QStringLiteral("k3y-s3cret-2"));
    for (const QString& shown : {readKey->DisplayString(), key->DisplayString(), node->DisplayString(),
                                 read->DisplayString()})
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret"))) << shown.toStdString();
    EXPECT_EQ(readKey->DisplayString(), QStringLiteral("Key 9"));
    EXPECT_EQ(node->DisplayString(), QStringLiteral("Spirits"));
}

// The mark on the keypad decides whether tills are told, and the save uses it up. The recorded IDs
// show both that a call was made and that it was made after the ID was known.
TEST_P(KeypadTest, PendingTillUpdateIsQueuedForTheKeypadsTillsWithItsNewID) {
    TKeypad k;
    k.LogicalID = 1;
    k.Description = QStringLiteral("Front");
    k.Save();
    ASSERT_GT(k.ID, 0);
    EXPECT_TRUE(queued.isEmpty());

    // A new keypad queues with the ID its insert gave.
    TKeypad fresh;
    fresh.LogicalID = 2;
    fresh.Description = QStringLiteral("Back");
    fresh.TillUpdatePending = true;
    fresh.Save();
    ASSERT_GT(fresh.ID, 0);
    EXPECT_FALSE(fresh.TillUpdatePending);
    // A comparison with the stored ID, not merely a count: a call made before the insert would
    // have recorded 0.
    EXPECT_EQ(queued, QList<qint64>{fresh.ID});

    k.Description = QStringLiteral("Front bar");
    k.TillUpdatePending = true;
    k.SetChanged();
    k.Save();
    EXPECT_FALSE(k.TillUpdatePending);
    EXPECT_EQ(queued, (QList<qint64>{fresh.ID, k.ID}));
    // Saved without the mark: nothing queued.
    k.SetChanged();
    k.Save();
    EXPECT_EQ(queued.size(), 2);

    // A keypad whose save failed keeps ID 0: nothing queued, mark cleared.
    TKeypad bad;
    bad.TillUpdatePending = true;
    bad.ActivateSubjects(true, false);
    bad.Keys->Add()->DiscountAmount = std::numeric_limits<double>::infinity();
    bad.DB->SetDeleted();
    bad.Save();
    // The mark is cleared even when nothing was queued, so whoever saves again has to set it
    // again.
    EXPECT_FALSE(bad.TillUpdatePending);
    EXPECT_EQ(queued.size(), 2);
}

// The till's number leads to its keypad and from there to the key. Keys 10, 12 and 14 all hold 7
// in Data, so the results depend on the key type and not on the data alone.
TEST_P(KeypadTest, MediaLookUpsFollowTheTillsKeypad) {
    TKeypad k;
    k.LogicalID = 1;
    k.ActivateSubjects(true, false);
    addKey(k, 10, 4, 7);
    addKey(k, 11, 25, 8);
    addKey(k, 12, 35, 7);
    addKey(k, 13, 40, 0);
    addKey(k, 14, 12, 7);
    k.Save();
    storeTill(5, k.ID);
    storeTill(6, 0);
    // Looking for media 7 finds key 10, of type 4. Keys 12 and 14 carry the same number but their
    // types do not count as this kind of media key.
    EXPECT_EQ(KeypadKeyLogicalIDFromTillMedia(5, 7), 10);
    EXPECT_EQ(KeypadKeyLogicalIDFromTillMedia(5, 8), 11);
    EXPECT_EQ(KeypadKeyLogicalIDFromTillMedia(6, 7), 0);
    // Types 4 and 25 return the key's data, types 35 and 40 each return a fixed number whatever
    // the data is, and type 12 or a missing key returns 0.
    const struct { int key; int media; } cases[] = {{10, 7}, {11, 8}, {12, 65533}, {13, 65535}, {14, 0}, {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TillMediaLogicalIDFromKeypadKey(5, c.key), c.media) << c.key;
    // Till 6 has no keypad, so even a key number that exists elsewhere gives 0.
    EXPECT_EQ(TillMediaLogicalIDFromKeypadKey(6, 10), 0);
}

// The descriptions come in pairs that differ in the character under test. If % or _ acted as a
// wildcard, "50%" would also find "Bar 50 off" and "k_b" would also find "Snackxbar".
TEST_P(KeypadTest, DescriptionFilterTakesWildcardsAsPlainCharactersIgnoringCase) {
    for (const char* d : {"Bar 50% off", "Bar 50 off", "Snack_bar", "Snackxbar", "LOUNGE"}) {
        TKeypad k;
        k.Description = QString::fromUtf8(d);
        // The two descriptions beginning with "Bar" get terminal type 7 and the others type 1,
        // which is why "bar" finds four keypads but only two with the type filter.
        k.TerminalType.ID = QByteArray(d).startsWith("Bar") ? 7 : 1;
        ASSERT_TRUE(k.GenerateLogicalID());
        k.Save();
    }
    const struct { const char* text; const char* types; int count; } cases[] = {
        {"50%", "", 1}, {"k_b", "", 1}, {"lounge", "", 1}, {"BAR", "", 4}, {"bar", "7", 2}, {"bar", "x,-1", 0}};
    // Each case runs on the reference list and on the table, where text matching is done by
    // different code. The list "x,-1" holds no usable type, so it matches nothing.
    for (const auto& c : cases)
        for (bool fromReference : {true, false}) {
            TmgrKeypad m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.Description = QString::fromUtf8(c.text);
            m.Filter.TermTypeIDList = QString::fromUtf8(c.types);
            m.Load();
            EXPECT_EQ(m.GetCount(), c.count) << c.text << " " << c.types << (fromReference ? " reference" : " table");
        }
}

// The numbers run from 1 to 100. With 1, 2 and 4 taken, the gap at 3 is filled before 5 is
// considered.
TEST_P(KeypadTest, PicturesTakeTheLowestFreeNumberAndFailWhenAllAreUsed) {
    for (int n : {1, 2, 4})
        Exec(QStringLiteral("insert into tblKeypadGraphic (Description, KeypadGraphicSizeID, GraphicPath, LogicalID) "
                            "values ('P%1', 0, '', %1)")
                 .arg(n));
    TKeypadGraphic g;
    g.Description = QStringLiteral("New");
    g.Save();
    EXPECT_EQ(g.LogicalID, 3);
    // Fills the remaining numbers, so the next picture finds none free.
    for (int n = 5; n <= 100; ++n)
        Exec(QStringLiteral("insert into tblKeypadGraphic (Description, KeypadGraphicSizeID, GraphicPath, LogicalID) "
                            "values ('P%1', 0, '', %1)")
                 .arg(n));
    handler().boxes.clear();
    TKeypadGraphic full;
    full.Description = QStringLiteral("One too many");
    full.Save();
    // The refused picture is left with neither number nor ID, no row is added, and the message
    // names it by its description so that the user can tell which one failed.
    EXPECT_EQ(full.LogicalID, 0);
    EXPECT_EQ(full.ID, 0);
    EXPECT_EQ(rowCount(kKeypadGraphicTable), 100);
    EXPECT_TRUE(handler().boxes.join(QLatin1Char('\n')).contains(QStringLiteral("One too many")));
    EXPECT_FALSE(KeypadGraphicNameExists(0, QStringLiteral("One too many")));
}

// A keypad and its keys are stored together or not at all; after a refused
// save the same objects save again as new rows.
TEST_P(KeypadTest, AKeypadWithARefusedKeyStoresNothingAndSavesWholeOnceMended) {
    TKeypad k;
    k.LogicalID = 6;
    k.Description = QStringLiteral("Patio");
    k.TerminalType.ID = 1;
    k.TillUpdatePending = true;
    k.ActivateSubjects(true, false);
    addKey(k, 1, 0, 0);
    // The key that cannot be stored stands between two good ones, so the keypad and the first key
    // have to be undone along with it.
    TKeypadKey* bad = addKey(k, 2, 0, 0);
    bad->DiscountAmount = std::numeric_limits<double>::quiet_NaN();
    addKey(k, 3, 0, 0);
    k.Keys->SetChanged();
    k.Save();
    EXPECT_TRUE(k.DB->IsSaveErr());
    EXPECT_EQ(k.ID, 0);
    EXPECT_FALSE(k.TillUpdatePending);
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_EQ(rowCount(kKeypadTable), 0);
    EXPECT_EQ(rowCount(kKeypadKeyTable), 0);
    // Keys must not keep an ID from the undone save. With one, the next save would take the key
    // for a stored row that does not exist.
    for (const auto& o : k.Keys->GetList())
        EXPECT_EQ(o->ID, 0);

    bad->DiscountAmount = 1.5;
    // Before the second try the keypad is marked as new, the list as changed, and the till update
    // is asked for again, because the refused save cleared that mark.
    k.SetNew();
    k.Keys->SetChanged();
    k.TillUpdatePending = true;
    k.Save();
    ASSERT_FALSE(k.DB->IsSaveErr());
    ASSERT_GT(k.ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblKeypadKey where KeypadID = %1").arg(k.ID)), 3);
    EXPECT_EQ(rowCount(kKeypadTable), 1);
    // A single entry: the refused attempt queued nothing, and the successful one queued the new ID
    // once.
    EXPECT_EQ(queued, QList<qint64>{k.ID});
}

using TBackwardKeyDB = TBackwardColumnsDB<TKeypadKeyDB>;

// A key holds its type and picture by their IDs: a list's load makes no key
// type, and a picture only for a key whose row names one that exists; the
// type is made at first use from the key types, copies copy what the source
// holds, and a save writes the numbers back as loaded. Every column is read
// by its place whatever the result's column order or letter case.
TEST_P(KeypadTest, KeysHoldTheirTypeAndPictureByIDAndMakeThemAtFirstUse) {
    // Types 4 and 6 exist. The rows below also name 77, which does not, to show that an unknown
    // number survives loading and saving.
    Exec(QStringLiteral("insert into tblKeyType (ID, Description) values (4, 'Media')"));
    Exec(QStringLiteral("insert into tblKeyType (ID, Description) values (6, 'PLU')"));
    TKeypadGraphic picture;
    picture.Description = QStringLiteral("Tea");
    picture.GraphicPath = QStringLiteral("pics/tea.png");
    picture.Save();
    ASSERT_GT(picture.ID, 0);
    const char* columns = "ID, LogicalID, KeypadID, Description, TillDescription, KeyTypeID, DiscountAmount, Spare, Data, "
                          "HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, KeypadGraphicID, KeySize";
    struct Row {
        int id, type, graphic;
    };
    // Key 1 names a type and the picture, 2 a type only, 3 neither, 4 a
    // type and a picture that do not exist.
    const Row rows[] = {{1, 4, picture.ID}, {2, 6, 0}, {3, 0, 0}, {4, 77, 999}};
    // The number columns are offset by tens, so key 2 holds 12, 22, 32, 42 and 52 in Spare, Data,
    // FontSize, Security and KeySize. A column read from the wrong place gives a value that fits
    // no other field.
    for (const Row& r : rows)
        Exec(QStringLiteral("insert into tblKeypadKey (%1) values (%2, %3, 5, 'Key %2', 'K%2', %4, 1.25, %5, %6, 'Y', "
                            "'pw%2', %7, 'Y', 13, %8, %9, %10)")
                 .arg(QLatin1String(columns))
                 .arg(r.id)
                 .arg(100 + r.id)
                 .arg(r.type)
                 .arg(10 + r.id)
                 .arg(20 + r.id)
                 .arg(30 + r.id)
                 .arg(40 + r.id)
                 .arg(r.graphic)
                 .arg(50 + r.id));
    // Compares a loaded key with the row it came from. It asks for the IDs of type and picture but
    // not for the objects, because asking for an object would make it and spoil the checks that
    // follow.
    auto check = [&](const TKeypadKey& k, const Row& r, const std::string& where) {
        SCOPED_TRACE(where + ", key " + std::to_string(r.id));
        EXPECT_EQ(k.ID, r.id);
        EXPECT_EQ(k.LogicalID, 100 + r.id);
        EXPECT_EQ(k.Description, QStringLiteral("Key %1").arg(r.id));
        EXPECT_EQ(k.TillDescription, QStringLiteral("K%1").arg(r.id));
        EXPECT_EQ(k.KeyType.ID(), r.type);
        EXPECT_DOUBLE_EQ(k.DiscountAmount, 1.25);
        EXPECT_EQ((std::vector<int>{k.Spare, k.Data, k.FontSize, k.Security, k.KeySize}),
                  (std::vector<int>{10 + r.id, 20 + r.id, 30 + r.id, 40 + r.id, 50 + r.id}));
        EXPECT_TRUE(k.HasPassword);
        EXPECT_TRUE(k.FontBold);
        EXPECT_EQ(k.PasswordText, QStringLiteral("pw%1").arg(r.id));
        EXPECT_EQ(k.FontColour, tcWRED);
        EXPECT_EQ(k.KeypadGraphic.ID(), r.graphic);
        EXPECT_TRUE(k.DB->IsLoaded());
    };

    // The same columns in reverse order; the next text mixes the order and the letter case of the
    // names as well.
    QStringList backward = QString::fromLatin1(columns).split(QStringLiteral(", "));
    std::reverse(backward.begin(), backward.end());
    const QString mixed = QStringLiteral("keysize, KEYPADGRAPHICID, Security, fontcolourid, FontBold, FONTSIZE, "
                                         "passwordtext, HasPassword, data, Spare, discountamount, KeyTypeID, "
                                         "tilldescription, DESCRIPTION, KeypadID, logicalid, id");
    // Lists whose statements name the columns forwards or backwards, loaded
    // one after another (a list's rows after the first are taken for rows of
    // the same result without comparing the names again) and between single
    // loads of other orders, each read their own columns.
    int round = 0;
    // The sequence switches from one column order to the other in both directions and also repeats
    // one, so places remembered from an earlier result would be caught if they were used for a new
    // one.
    for (bool backwardList : {false, true, true, false, true}) {
        SCOPED_TRACE("round " + std::to_string(round++));
        TmgrKeypadKey keys;
        // The list must run its own statement here; the reference list would not go through the
        // loader that is replaced below.
        keys.LoadFromReferenceFlag = false;
        if (backwardList)
            keys.DB = std::make_unique<TBackwardKeyDB>(&keys);
        keys.Load();
        ASSERT_EQ(keys.GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            TKeypadKey* k = keys.ByID(rows[i].id);
            ASSERT_NE(k, nullptr);
            check(*k, rows[i], "list");
            EXPECT_EQ(k->KeyType.IfMade(), nullptr) << "the load makes no key type";
            // Only key 1 names a stored picture. Key 4 names 999, which does not exist, so nothing
            // is made for it although its number is kept.
            EXPECT_EQ(k->KeypadGraphic.IfMade() != nullptr, i == 0) << "only a stored picture named is made";
        }
        EXPECT_EQ(keys.ByID(1)->KeypadGraphic.IfMade()->GraphicPath, picture.GraphicPath);
        EXPECT_TRUE(keys.ByID(1)->KeypadGraphic.IsLoaded());
        // Results of other column orders read by the same loader, in turns
        // with the list.
        for (const QString& order : {backward.join(QStringLiteral(", ")), mixed}) {
            TKeypadKey k;
            TSQLStrings lines;
            lines.Add(QStringLiteral("select ") + order + QStringLiteral(" from tblKeypadKey where ID = 2"));
            auto q = k.DB->ExecuteSQL(lines);
            ASSERT_TRUE(q && q->IsSuccessful() && !q->IsEmpty());
            k.DB->LoadObject(*q);
            check(k, rows[1], order.left(12).toStdString());
        }
    }
    {
        TKeypadKey k;
        TSQLStrings lines;
        // Two columns are far too few for a key. The load has to raise an error, not leave the
        // other fields at their defaults.
        lines.Add(QStringLiteral("select ID, LogicalID from tblKeypadKey"));
        auto q = k.DB->ExecuteSQL(lines);
        ASSERT_TRUE(q && q->IsSuccessful());
        EXPECT_THROW(k.DB->LoadObject(*q), std::exception) << "a result without the columns raises as by name";
    }

    // A newly loaded list, in which no key type has been made yet, so the calls below really are
    // the first use.
    TmgrKeypadKey keys;
    keys.LoadFromReferenceFlag = false;
    keys.Load();
    TKeypadKey* media = keys.ByID(1);
    TKeypadKey* plu = keys.ByID(2);
    TKeypadKey* missing = keys.ByID(4);
    // First use makes the type from the key types.
    EXPECT_EQ(media->KeyType.Get().Description, QStringLiteral("Media"));
    EXPECT_EQ(plu->KeyType.Get().Description, QStringLiteral("PLU"));
    // For a type that is not stored, first use gives an object with the number and an empty
    // description, so the number is not lost.
    EXPECT_EQ(missing->KeyType.Get().ID, 77);
    EXPECT_EQ(missing->KeyType.Get().Description, QString());
    EXPECT_EQ(missing->KeypadGraphic.Get().ID, 999);
    EXPECT_EQ(keys.ByID(3)->KeyType.ID(), 0);

    // Copies take what the source holds.
    TKeypadKey copy;
    // The source has no type object yet, and copying must not be what makes one.
    copy.Assign(keys.ByID(3));
    EXPECT_EQ(copy.KeyType.IfMade(), nullptr);
    // The source's type was made further up, so the copy receives it with its description, and the
    // picture likewise.
    copy.Assign(media);
    ASSERT_NE(copy.KeyType.IfMade(), nullptr);
    EXPECT_EQ(copy.KeyType.IfMade()->Description, QStringLiteral("Media"));
    EXPECT_EQ(copy.KeypadGraphic.IfMade()->GraphicPath, picture.GraphicPath);
    TKeypadKey unread;
    unread.Assign(keys.ByID(3));
    unread.KeyType.SetID(6);
    // The copy still holds the "Media" type from before, while the source knows just the number 6.
    // Keeping the old description beside the new number would be wrong, so it has to end up empty.
    copy.Assign(&unread);
    EXPECT_EQ(copy.KeyType.ID(), 6);
    EXPECT_EQ(copy.KeyType.IfMade()->Description, QString()) << "as the source's unmade type would be";
    EXPECT_EQ(copy.KeypadGraphic.ID(), 0);
    copy.Clear();
    EXPECT_EQ(copy.KeyType.ID(), 0);

    // Saves write the numbers back as loaded, made or not.
    for (TKeypadKey* k : {plu, missing}) {
        k->Description = QStringLiteral("changed %1").arg(k->ID);
        k->SetChanged();
        k->DB->SetChanged();
        k->Save();
        ASSERT_FALSE(k->DB->IsSaveErr());
    }
    EXPECT_EQ(Text(QStringLiteral("select Description from tblKeypadKey where ID = 2")), QStringLiteral("changed 2"));
    // All four rows are compared, including the two that were not saved, so a save that touched
    // another key's row would also be noticed.
    for (const Row& r : rows) {
        EXPECT_EQ(Number(QStringLiteral("select KeyTypeID from tblKeypadKey where ID = %1").arg(r.id)), r.type) << r.id;
        EXPECT_EQ(Number(QStringLiteral("select KeypadGraphicID from tblKeypadKey where ID = %1").arg(r.id)), r.graphic)
            << r.id;
    }
}

// The position and letter-code tests need no database and are plain TESTs, so only the KeypadTest
// cases are repeated for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, KeypadTest, DB_ENGINES);

} // namespace
} // namespace venuetest
