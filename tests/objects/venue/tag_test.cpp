/*
 * Covers tags and their holders, types, statuses and history, together with clerks' clock records
 * and movements. Two fixture helpers save a clerk or a tag, and the tests then compare the objects
 * with the rows read by SQL. Tags inserted by SQL are followed by a reload mark or loaded with
 * LoadFromReferenceFlag off, because the reference may still hold older rows. Two tests deal with
 * type and status objects shared by the tags of a list, one of them with eight threads. The last
 * two read the statement log, to see that secrets stay out of it and that clerks' rows are
 * selected in SQL.
 */
#include <atomic>
#include <limits>
#include <map>
#include <thread>
#include <QStandardItem>

#include "objects/venue/clerkclock.h"
#include "objects/venue/tag.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

class TagTest : public VenueTest {
protected:
    // Clerk type 1 (allowance 15, credit 40) and a clerk of it.
    std::unique_ptr<TClerk> clerk(qint32 logicalID, double balance = 0) {
        // The type row is made by the first call in a test and reused by later ones; 0 means not
        // made yet. gtest builds a new fixture object for each test, so typeID never carries over
        // to the next.
        if (typeID == 0) {
            TClerkType t;
            t.LogicalID = 1;
            t.Description = QStringLiteral("Bar");
            t.Allowance = 15;
            t.CreditLimit = 40;
            t.Save();
            typeID = t.ID;
        }
        auto c = std::make_unique<TClerk>();
        c->LogicalID = logicalID;
        c->FullName = QStringLiteral("Clerk %1").arg(logicalID);
        c->ClerkType.ID = typeID;
        c->Balance = balance;
        c->Save();
        // A failed ASSERT returns without a value, which a function returning a pointer cannot do,
        // so this is an EXPECT and the clerk is returned either way.
        EXPECT_TRUE(c->DB->IsLoaded());
        return c;
    }
    // Saves one tag of the clerk tag type and returns its ID. A 0 for the clerk or the event
    // leaves the tag without one.
    qint32 tag(qint32 logicalID, qint32 clerkID, qint32 eventID, double balance) {
        TTag t;
        t.LogicalID = logicalID;
        t.Clerk.SetID(clerkID);
        t.Event.SetID(eventID);
        t.TagType.SetID(kClerkTagType);
        t.Balance = balance;
        // A save with this off can leave the stored balance as it was, so it is set before the
        // save that has to store one.
        t.WriteBalance = true;
        t.Save();
        EXPECT_TRUE(t.DB->IsLoaded());
        return t.ID;
    }
    double stored(const QString& sql) { return Raw(sql).toDouble(); }
    qint32 typeID = 0;
};

TEST_P(TagTest, ClerkOnKeepsTheFirstTagAndOffCarriesANegativeBalanceToTheClerk) {
    auto c = clerk(12, 5);
    TIDStub event;
    event.ID = 70;
    // Tags 100 to 102 belong to the same clerk and event. Putting the clerk on keeps the first of
    // them and deletes the other two.
    const qint32 first = tag(100, c->ID, 70, 3);
    tag(101, c->ID, 70, 4);
    tag(102, c->ID, 70, 5);
    tag(103, c->ID, 71, 6); // another event's tag stays
    // False does not stand for failure here: the queries below show that the surplus tags are gone
    // and the kept one is updated.
    EXPECT_FALSE(TagClerkOn(*c, &event));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where EventID = 70")), 1);
    EXPECT_EQ(Number(QStringLiteral("select ID from tblTag where EventID = 70")), first);
    // The helper gave the tag no credit limit; the 40 comes from the clerk's type.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select CreditLimit from tblTag where ID = %1").arg(first)), 40);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(first)), 3)
        << "putting a tag on never writes the balance";
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 0);

    // A clerk without a tag for the event gets a new one of the clerk tag type.
    auto other = clerk(13);
    TagClerkOn(*other, &event);
    EXPECT_EQ(Number(QStringLiteral("select TagTypeID from tblTag where ClerkID = %1").arg(other->ID)), kClerkTagType);
    EXPECT_EQ(Number(QStringLiteral("select TagStatusID from tblTag where ClerkID = %1").arg(other->ID)), kNewTagStatus);

    struct Case {
        double balance;
        double clerkAfter;
    };
    // Only a negative tag balance moves to the clerk: 5 and -12.50 give -7.50, while a tag at 0 or
    // 8 leaves the clerk at 5 and the 8 goes with the tag.
    for (const Case& k : std::vector<Case>{{-12.50, 5 - 12.50}, {0, 5}, {8, 5}}) {
        // Each round starts again from a clerk at 5 without tags, so the results do not add up
        // from one case to the next. The reload mark is needed because both statements go round
        // the objects.
        Exec(QStringLiteral("update tblClerk set Balance = 5 where ID = %1").arg(c->ID));
        Exec(QStringLiteral("delete from tblTag where ClerkID = %1").arg(c->ID));
        TagRef->MarkForReload();
        tag(110, c->ID, 70, k.balance);
        EXPECT_FALSE(TagClerkOff(*c, &event));
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = %1 and EventID = 70").arg(c->ID)), 0)
            << k.balance;
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblClerk where ID = %1").arg(c->ID)), k.clerkAfter)
            << k.balance;
    }
    // Nothing to take off: nothing happens.
    EXPECT_FALSE(TagClerkOff(*c, &event));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblClerk where ID = %1").arg(c->ID)), 5);
}

// Tags whose clerk, member, type or status row is missing load, list and
// save without a crash: the stored numbers stay as they were, the holder
// falls back to the tag's own text, and taking such a tag off a holder
// deletes the tag without making the missing holder's row.
TEST_P(TagTest, TagsNamingMissingRowsLoadKeepTheirNumbersAndComeOffWithoutMakingRows) {
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, EventTypeID, ClerkID, "
                        "MemberID, CustomerID, Balance, CreditLimit) values "
                        "(501, 7, 'Lost clerk', 777, 666, 70, 0, 999, 0, 0, -5, 0), "
                        "(502, 8, 'Lost member', 777, 666, 70, 0, 0, 888, 0, 4, 0)"));
    TagRef->MarkForReload();
    TmgrTag all;
    all.Load();
    // The lookups below depend on both rows, so the test stops here if one is missing.
    ASSERT_EQ(all.GetCount(), 2);
    TTag* lostClerk = all.ObjectByLogicalID(7);
    ASSERT_NE(lostClerk, nullptr);
    EXPECT_EQ(lostClerk->Clerk.ID(), 999);
    // ID() answers from the number in the tag's own row, which is why it works while IsLoaded() is
    // false.
    EXPECT_EQ(lostClerk->TagType.ID(), 777);
    EXPECT_EQ(lostClerk->TagStatus.ID(), 666);
    EXPECT_FALSE(lostClerk->Clerk.IsLoaded());
    EXPECT_FALSE(lostClerk->TagType.IsLoaded());
    EXPECT_EQ(lostClerk->DisplayString(), QStringLiteral("7:  Lost clerk")) << "no holder loaded: the tag's own text";
    EXPECT_EQ(all.ObjectByLogicalID(8)->DisplayString(), QStringLiteral("8:  Lost member"));

    // A changed tag writes back the numbers it was stored with.
    lostClerk->Name = QStringLiteral("Renamed");
    lostClerk->SetChanged();
    lostClerk->Save();
    EXPECT_FALSE(lostClerk->DB->IsSaveErr());
    EXPECT_EQ(Text(QStringLiteral("select Name from tblTag where ID = 501")), QStringLiteral("Renamed"));
    // The expected number is chosen by column name: 999, 777 or 666. The name is turned into a
    // std::string because comparing two char pointers would compare addresses.
    for (const char* column : {"ClerkID", "TagTypeID", "TagStatusID"})
        EXPECT_EQ(Number(QStringLiteral("select %1 from tblTag where ID = 501").arg(QLatin1String(column))),
                  std::string(column) == "ClerkID" ? 999 : std::string(column) == "TagTypeID" ? 777 : 666)
            << column;
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = 501")), -5);

    TIDStub event;
    event.ID = 70;
    // An object that carries just the ID is enough for the call to find the clerk's tag; it is
    // never loaded.
    TClerk gone;
    gone.ID = 999;
    EXPECT_FALSE(TagClerkOff(gone, &event));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ID = 501")), 0);
    // The tag stood at -5, a balance that would be carried to an existing clerk. Here there is no
    // row to carry it to, and none is made.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerk")), 0) << "no clerk row made for the balance";
    TMember goneMember;
    goneMember.ID = 888;
    EXPECT_FALSE(TagMemberOff(goneMember, &event));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblMember")), 0) << "no member row made";

    // Putting a tag on a clerk with no row, when neither the clerk tag type
    // nor the new-tag status has a row, still stores one tag for the clerk's
    // number with those numbers.
    EXPECT_FALSE(TagClerkOn(gone, &event));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where EventID = 70")), 1);
    EXPECT_EQ(Number(QStringLiteral("select TagTypeID from tblTag where EventID = 70")), kClerkTagType);
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblTag where EventID = 70")), 999);
    EXPECT_EQ(Number(QStringLiteral("select TagStatusID from tblTag where EventID = 70")), kNewTagStatus);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerk")), 0);
}

// A tag holds its type, status, clerk, member and customer by their IDs: a
// load makes and loads only those its row names, a copy copies what the
// source holds, a save writes the IDs back as loaded, and an object made
// later loads from the ID it was given.
TEST_P(TagTest, OwnedObjectsAreMadeForTheRowsATagNamesAndKeepTheirIDsThroughCopiesAndSaves) {
    auto c = clerk(21);
    // Tag 601 names a clerk and leaves the card columns empty or 0, while 602 names no holder and
    // fills them. Between them they cover a made and an unmade holder and every card column.
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, EventTypeID, ClerkID, "
                        "MemberID, CustomerID, Balance, CreditLimit, CC_Number, CC_Expiry, CC_Limit, CC_TopUp, "
                        "CC_EnableAuto) values "
                        "(601, 21, 'Clerk tag', 4, 1, 0, 0, %1, 0, 0, 3, 0, '', '', 0, 0, 'N'), "
                        "(602, 60001, 'Guest', 3, 2, 71, 9, 0, 0, 0, 7, 12.5, '4111', '12/29', 5, 20, 'Y')")
             .arg(c->ID));
    TagRef->MarkForReload();
    TmgrTag all;
    all.Load();
    ASSERT_EQ(all.GetCount(), 2);
    TTag* held = all.ObjectByLogicalID(21);
    TTag* guest = all.ObjectByLogicalID(60001);
    ASSERT_TRUE(held && guest);
    ASSERT_TRUE(held->Clerk.IsLoaded());
    EXPECT_EQ(held->Clerk.IfMade()->LogicalID, 21);
    // Once the clerk is loaded the tag shows the clerk's text and not its own name.
    EXPECT_EQ(held->DisplayString(), held->Clerk.IfMade()->DisplayString());
    for (const TTag* t : {held, guest}) {
        // IfMade() answers null as long as no object has been made, so it can show that the load
        // made none for an ID of 0.
        EXPECT_EQ(t->Member.IfMade(), nullptr) << t->Name.toStdString();
        EXPECT_EQ(t->Customer.IfMade(), nullptr) << t->Name.toStdString();
        EXPECT_EQ(t->HistoryClerk.IfMade(), nullptr) << t->Name.toStdString();
    }
    EXPECT_EQ(guest->Clerk.IfMade(), nullptr);
    EXPECT_NE(guest->TagType.IfMade(), nullptr) << "the row names a type";
    // A list's load reads every column as a single tag's load does.
    TTag single;
    // Reads the row from the table, so that the list's guest and this tag come from two separate
    // loads and can be held to the same values.
    single.LoadFromReferenceFlag = false;
    single.ID = 602;
    single.Load();
    ASSERT_TRUE(single.DB->IsLoaded());
    for (const TTag* t : {guest, &single}) {
        EXPECT_EQ(t->Name, QStringLiteral("Guest"));
        EXPECT_EQ(t->Event.ID(), 71);
        EXPECT_EQ(t->EventType.ID(), 9);
        EXPECT_DOUBLE_EQ(t->Balance, 7);
        EXPECT_DOUBLE_EQ(t->CreditLimit, 12.5);
        EXPECT_EQ(t->CC_Number, QStringLiteral("4111"));
        EXPECT_EQ(t->CC_Expiry, QStringLiteral("12/29"));
        EXPECT_DOUBLE_EQ(t->CC_Limit, 5);
        EXPECT_DOUBLE_EQ(t->CC_TopUp, 20);
        EXPECT_TRUE(t->CC_EnableAuto);
    }

    // Copies: the made clerk comes along loaded; an unmade one stays unmade,
    // and copied over a made one leaves it holding only the source's ID.
    TTag copy;
    copy.Assign(held);
    ASSERT_TRUE(copy.Clerk.IsLoaded());
    EXPECT_EQ(copy.Clerk.IfMade()->LogicalID, 21);
    EXPECT_EQ(copy.DisplayString(), held->DisplayString());
    // The copy still holds the loaded clerk of the first Assign. A copy that skipped unmade
    // members would leave clerk 21 on a guest's tag, and its display text would be wrong too.
    copy.Assign(guest);
    EXPECT_EQ(copy.Clerk.ID(), 0);
    EXPECT_FALSE(copy.Clerk.IsLoaded());
    EXPECT_EQ(copy.DisplayString(), QStringLiteral("60001:  Guest"));
    // This tag never had a clerk, so after the copy there must be no clerk object at all; for the
    // reused copy above only the ID and the loaded state are checked.
    TTag plainCopy;
    plainCopy.Assign(guest);
    EXPECT_EQ(plainCopy.Clerk.IfMade(), nullptr);
    EXPECT_EQ(plainCopy.TagType.ID(), 3);
    EXPECT_EQ(plainCopy.TagStatus.ID(), 2);

    // Saves write back the IDs as loaded.
    for (TTag* t : {held, guest}) {
        t->Name += QStringLiteral(" (saved)");
        t->SetChanged();
        t->Save();
        ASSERT_FALSE(t->DB->IsSaveErr()) << t->Name.toStdString();
    }
    // The expected numbers are those inserted at the start, since only the names were changed
    // before the saves.
    const struct {
        qint32 id;
        qint32 type, status, clerk;
    } rows[] = {{601, 4, 1, c->ID}, {602, 3, 2, 0}};
    for (const auto& r : rows) {
        const QString at = QStringLiteral(" from tblTag where ID = %1").arg(r.id);
        EXPECT_EQ(Number(QStringLiteral("select TagTypeID") + at), r.type) << r.id;
        EXPECT_EQ(Number(QStringLiteral("select TagStatusID") + at), r.status) << r.id;
        EXPECT_EQ(Number(QStringLiteral("select ClerkID") + at), r.clerk) << r.id;
        EXPECT_EQ(Number(QStringLiteral("select MemberID + CustomerID") + at), 0) << r.id;
    }

    // A clerk given to a tag later loads from its ID at first use; a clear
    // leaves every ID 0.
    guest->Clerk.SetID(c->ID);
    // SetID only notes the number; Get() makes and loads the clerk.
    EXPECT_EQ(guest->Clerk.Get().LogicalID, 21);
    guest->Clear();
    // One sum checks four IDs, as none of them is expected below 0.
    EXPECT_EQ(guest->Clerk.ID() + guest->TagType.ID() + guest->TagStatus.ID() + guest->Member.ID(), 0);
    EXPECT_FALSE(guest->Clerk.IsLoaded());
}

// A list's tags naming one type or status share one object, loaded as a
// single tag's load gives it; a type no row holds keeps its number,
// unloaded. A tag changing its type, a copy changing its own, or a later
// load of a missing type never reaches the other tags, and the display row
// and a save read the same as before.
TEST_P(TagTest, TagsOfAListNamingOneTypeAndStatusShareOneObjectAndAChangeStaysWithItsTag) {
    Exec(QStringLiteral("insert into tblTagType (ID, Description, HasCredit, ResetBalance, ResetAmount, EventTypeID) "
                        "values (3, 'Guest pass', 'Y', 'N', 0, 0), (4, 'Staff pass', 'N', 'Y', 15, 0)"));
    Exec(QStringLiteral("insert into tblTagStatus (ID, Description, IsActive) values (11, 'Issued', 'Y'), "
                        "(12, 'Lost', 'N')"));
    const auto reloadTypes = [] {
        // The casts give both pointers one base type, which the braced list needs to be looped
        // over. A reference that is null is passed by.
        for (framework::bo::TBASEObjectManager* ref : {static_cast<framework::bo::TBASEObjectManager*>(TagTypeRef),
                                                       static_cast<framework::bo::TBASEObjectManager*>(TagStatusRef)})
            if (ref)
                ref->MarkForReload();
    };
    reloadTypes();
    const struct {
        // Tags 701, 702 and 704 share type 3, so sharing can be seen across tags that do not
        // follow each other. Type 99 has no row, and status 0 means that tag 706 names none.
        qint32 id, type, status;
    } rows[] = {{701, 3, 11}, {702, 3, 12}, {703, 4, 11}, {704, 3, 11}, {705, 99, 12}, {706, 99, 0}};
    for (const auto& r : rows)
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, Balance, CreditLimit, "
                            "CC_EnableAuto) values (%1, %1, 'Tag %1', %2, %3, 0, 0, 'N')")
                 .arg(r.id)
                 .arg(r.type)
                 .arg(r.status));
    TmgrTag list;
    // The list reads the table itself, so the sharing checked below comes from its own load.
    list.LoadFromReferenceFlag = false;
    list.Load();
    ASSERT_EQ(list.GetCount(), int(std::size(rows)));
    std::map<qint32, const TTagType*> typeOf;
    std::map<qint32, const TTagStatus*> statusOf;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        TTag* t = list.ObjectByLogicalID(r.id);
        ASSERT_NE(t, nullptr);
        // A tag loaded alone is the yardstick: the shared objects must show the same loaded state,
        // description, credit flag and amount.
        TTag single;
        single.LoadFromReferenceFlag = false;
        single.ID = r.id;
        single.Load();
        ASSERT_TRUE(single.DB->IsLoaded());
        EXPECT_EQ(t->TagType.ID(), r.type);
        EXPECT_EQ(t->TagStatus.ID(), r.status);
        ASSERT_NE(t->TagType.IfMade(), nullptr);
        EXPECT_EQ(t->TagType.IsLoaded(), single.TagType.IsLoaded());
        // For type 99 the tag has an object with the number in it, but one that is not loaded.
        EXPECT_EQ(t->TagType.IsLoaded(), r.type != 99);
        EXPECT_EQ(t->TagType.IfMade()->ID, r.type);
        EXPECT_EQ(t->TagType.IfMade()->Description, single.TagType.IfMade()->Description);
        EXPECT_EQ(t->TagType.IfMade()->HasCredit, single.TagType.IfMade()->HasCredit);
        EXPECT_DOUBLE_EQ(t->TagType.IfMade()->ResetAmount, single.TagType.IfMade()->ResetAmount);
        // emplace leaves an existing entry alone and returns it. The first tag of a type therefore
        // stores the pointer, and each later one is compared with that first pointer.
        EXPECT_EQ(typeOf.emplace(r.type, t->TagType.IfMade()).first->second, t->TagType.IfMade())
            << "one type object for every tag naming it";
        QList<QStandardItem*> row{new QStandardItem};
        // The row goes in with one item and comes back with four; the second holds the status
        // text, which is empty for tag 706.
        t->GUI->CopyToListItem(row);
        ASSERT_EQ(row.size(), 4);
        EXPECT_EQ(row[1]->text(), r.status == 11 ? QStringLiteral("Issued") : r.status == 12 ? QStringLiteral("Lost") : QString());
        // The items were never given to a model, so nobody else deletes them.
        qDeleteAll(row);
        if (r.status == 0) {
            // A status of 0 makes no object, so the checks that follow would have nothing to read.
            EXPECT_EQ(t->TagStatus.IfMade(), nullptr);
            continue;
        }
        ASSERT_NE(t->TagStatus.IfMade(), nullptr);
        EXPECT_TRUE(t->TagStatus.IsLoaded());
        EXPECT_EQ(t->TagStatus.IfMade()->IsActive, r.status == 11);
        EXPECT_EQ(statusOf.emplace(r.status, t->TagStatus.IfMade()).first->second, t->TagStatus.IfMade());
    }
    // Shared within a type but not between types. The pointers kept in the two maps remain usable
    // below because other tags of the list still hold those objects.
    EXPECT_NE(typeOf[3], typeOf[4]);
    EXPECT_NE(statusOf[11], statusOf[12]);

    // A change to one tag's type is its own; its number and save stay.
    TTag* changed = list.ObjectByLogicalID(701);
    // Object() gives an object that may be changed, and it must be this tag's own by then.
    // Changing the shared one would alter tags 702 and 704 as well.
    changed->TagType.Object().Description = QStringLiteral("Changed");
    EXPECT_EQ(changed->TagType.ID(), 3);
    EXPECT_TRUE(changed->TagType.IsLoaded());
    EXPECT_EQ(changed->TagType.Get().Description, QStringLiteral("Changed"));
    for (qint32 other : {702, 704})
        EXPECT_EQ(list.ObjectByLogicalID(other)->TagType.IfMade()->Description, QStringLiteral("Guest pass")) << other;
    changed->Name = QStringLiteral("Saved");
    changed->SetChanged();
    changed->Save();
    ASSERT_FALSE(changed->DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select TagTypeID from tblTag where ID = 701")), 3);
    EXPECT_EQ(Number(QStringLiteral("select TagStatusID from tblTag where ID = 701")), 11);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblTagType where ID = 3")), QStringLiteral("Guest pass"))
        << "a tag's save never writes its type";

    // A copy shares the source's objects until it changes its own.
    TTag copy;
    copy.Assign(list.ObjectByLogicalID(702));
    // The same pointer shows that Assign shared the object; equal descriptions alone could also
    // come from a second copy.
    EXPECT_EQ(copy.TagType.IfMade(), typeOf[3]);
    EXPECT_EQ(copy.TagStatus.IfMade(), statusOf[12]);
    // The change parts the copy from the shared status 12. Tags 702 and 705 both name that status
    // and must still read it as inactive.
    copy.TagStatus.Object().IsActive = true;
    EXPECT_TRUE(copy.TagStatus.Get().IsActive);
    EXPECT_FALSE(list.ObjectByLogicalID(702)->TagStatus.IfMade()->IsActive);
    EXPECT_FALSE(list.ObjectByLogicalID(705)->TagStatus.IfMade()->IsActive);
    // A new ID drops the object held for the old one, so IfMade() is null until Get() loads type
    // 4. The shared object of type 3 is left as it was.
    copy.TagType.SetID(4);
    EXPECT_EQ(copy.TagType.IfMade(), nullptr);
    EXPECT_EQ(copy.TagType.Get().Description, QStringLiteral("Staff pass"));
    EXPECT_EQ(typeOf[3]->Description, QStringLiteral("Guest pass"));

    // A missing type stored later loads into the tag asking for it alone.
    Exec(QStringLiteral("insert into tblTagType (ID, Description, HasCredit, ResetBalance, ResetAmount, EventTypeID) "
                        "values (99, 'Late pass', 'Y', 'N', 0, 0)"));
    // Without the mark the type reference could go on answering from rows loaded before type 99
    // was stored.
    reloadTypes();
    TTag* late = list.ObjectByLogicalID(705);
    // Get() tries the load again because the type was not loaded, and the result goes into an
    // object of this tag's own. Tag 706 keeps the shared, unloaded one, as its unchanged pointer
    // shows.
    EXPECT_EQ(late->TagType.Get().Description, QStringLiteral("Late pass"));
    EXPECT_TRUE(late->TagType.IsLoaded());
    EXPECT_FALSE(list.ObjectByLogicalID(706)->TagType.IsLoaded());
    EXPECT_EQ(list.ObjectByLogicalID(706)->TagType.IfMade(), typeOf[99]);
    EXPECT_EQ(list.ObjectByLogicalID(706)->TagType.ID(), 99);
}

// Threads reading a shared list's tags at once (copies, their types and
// statuses, display rows) while each changes its own copies: every reader
// sees the list's values, every copy its own.
TEST_P(TagTest, ASharedListsTagsAreReadAndCopiedFromSeveralThreadsAtOnce) {
    Exec(QStringLiteral("insert into tblTagType (ID, Description, HasCredit, ResetBalance, ResetAmount, EventTypeID) "
                        "values (3, 'Guest pass', 'Y', 'N', 0, 0)"));
    Exec(QStringLiteral("insert into tblTagStatus (ID, Description, IsActive) values (11, 'Issued', 'Y')"));
    if (TagTypeRef)
        TagTypeRef->MarkForReload();
    if (TagStatusRef)
        TagStatusRef->MarkForReload();
    // All 50 tags name one type and one status, so every thread below works on the same two shared
    // objects.
    for (int i = 1; i <= 50; ++i)
        Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, Balance, CreditLimit, "
                            "CC_EnableAuto) values (%1, %1, 'Tag', 3, 11, 0, 0, 'N')")
                 .arg(i));
    TmgrTag shared;
    shared.LoadFromReferenceFlag = false;
    shared.Load();
    ASSERT_EQ(shared.GetCount(), 50);
    // The list is not changed while they read, so they read without its lock.
    std::vector<const TTag*> tags;
    {
        // The lock is held only while the pointers are gathered and is released at the end of this
        // block. The pointers stay good because the list outlives the threads and is not changed.
        auto g = shared.LockList();
        for (const auto& o : shared.GetList())
            tags.push_back(static_cast<const TTag*>(o.get()));
    }
    // The threads only count what is wrong; the expectation is made once, after they are joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < 8; ++k)
        readers.emplace_back([&, k] {
            // A text of its own for each thread: if a change reached an object of another thread,
            // that thread would read a foreign number. k is captured by value because the loop
            // goes on changing it.
            const QString mine = QStringLiteral("Reader %1").arg(k);
            for (int round = 0; round < 20; ++round) {
                std::vector<std::unique_ptr<TTag>> copies;
                for (const TTag* t : tags) {
                    if (t->TagType.IfMade()->Description != QStringLiteral("Guest pass") || !t->TagStatus.IsLoaded())
                        ++wrong;
                    QList<QStandardItem*> row{new QStandardItem};
                    t->GUI->CopyToListItem(row);
                    if (row.size() != 4 || row[1]->text() != QStringLiteral("Issued"))
                        ++wrong;
                    qDeleteAll(row);
                    // The copies are kept until the end of the round, so each thread has 50 of
                    // them sharing the list's objects at the same time.
                    copies.push_back(std::make_unique<TTag>());
                    copies.back()->LoadFromReferenceFlag = false;
                    copies.back()->Assign(t);
                }
                // All copies are changed before one is checked, so a change that spilled over to
                // another copy or to the list would still be there to be seen.
                for (auto& c : copies)
                    c->TagType.Object().Description = mine;
                for (auto& c : copies)
                    if (c->TagType.Get().Description != mine || c->TagType.ID() != 3 || !c->TagType.IsLoaded() ||
                        c->TagStatus.Get().Description != QStringLiteral("Issued"))
                        ++wrong;
            }
        });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
    // The list's own tags must still show the stored text after 8 threads have changed 50 copies
    // in each of 20 rounds.
    for (const TTag* t : tags)
        EXPECT_EQ(t->TagType.IfMade()->Description, QStringLiteral("Guest pass"));
}

TEST_P(TagTest, BalanceWritesLeaveOneHistoryRowAndOnlyWhenAsked) {
    const qint32 id = tag(60001, 0, 0, 50);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 0) << "an insert has no stored balance";

    TTag t;
    t.LoadFromReferenceFlag = false;
    t.ID = id;
    t.Load();
    ASSERT_DOUBLE_EQ(t.Balance, 50);
    t.Balance = 10;
    t.Name = QStringLiteral("renamed");
    t.SetChanged();
    t.Save(); // WriteBalance off
    // The object says 10, but the row keeps its 50; only the new name was written.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 50);
    EXPECT_EQ(Text(QStringLiteral("select Name from tblTag where ID = %1").arg(id)), QStringLiteral("renamed"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 0);

    t.Balance = 30;
    t.WriteBalance = true;
    t.MachineName = QStringLiteral("BAR-PC");
    // The clerk named here goes into the history row and is not the tag's own clerk, which stays
    // 0.
    t.HistoryClerk.SetID(9);
    t.SetChanged();
    t.Save();
    ASSERT_TRUE(t.DB->IsLoaded());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 30);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 1);
    // The points before come from the stored row and not from the object, which last held 10. The
    // amount is what left the tag: 50 - 30 = 20.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select PointsBefore from tblTagHistory")), 50);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Amount from tblTagHistory")), 20);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblTagHistory")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select ClerkID from tblTagHistory")), 9);
    EXPECT_EQ(Text(QStringLiteral("select MachineName from tblTagHistory")), QStringLiteral("BAR-PC"));

    // The history row and the tag's row stand or fall together: a tag row
    // that cannot be written leaves no history row either.
    TTag failing;
    failing.Assign(&t);
    failing.Balance = 40;
    // A limit that is not a number makes the write of the tag's row fail, so the balance of 40
    // must not appear in either table.
    failing.CreditLimit = std::numeric_limits<double>::quiet_NaN();
    failing.SetChanged();
    failing.Save();
    EXPECT_TRUE(failing.DB->IsSaveErr());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 30);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 1);

    // NoHistory: the balance alone.
    t.Balance = 25;
    t.NoHistory = true;
    t.SetChanged();
    t.Save();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 25);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 1);

    // A sale's charge: the balance write's row names the sale and is no
    // adjustment; a charge that cannot be stored leaves neither row, and the
    // next plain write is an adjustment again.
    t.NoHistory = false;
    TTag::TSaleCharge charge;
    charge.SaleID = 77;
    charge.ClerkID = 3;
    charge.SaleDate = 46082.5;
    charge.TillLogicalID = 4;
    charge.Amount = 7.5;
    ASSERT_TRUE(t.ChargeSale(charge));
    // The charge is taken off the balance: 25 - 7.5 = 17.5.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 17.5);
    // Added to the end of a select. The newest ID is looked up each time a query runs, so the same
    // text follows the history as it grows.
    const QString last = QStringLiteral(" from tblTagHistory where ID = (select max(ID) from tblTagHistory)");
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 2);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select PointsBefore") + last), 25);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Amount") + last), 7.5);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted") + last), QStringLiteral("N"));
    EXPECT_EQ(Number(QStringLiteral("select SaleID") + last), 77);
    EXPECT_EQ(Number(QStringLiteral("select ClerkID") + last), 3);
    EXPECT_EQ(Number(QStringLiteral("select TillLogicalID") + last), 4);
    EXPECT_EQ(Number(QStringLiteral("select count(*)") + last + QStringLiteral(" and SaleDate is not null")), 1);

    failing.Assign(&t);
    failing.CreditLimit = std::numeric_limits<double>::quiet_NaN();
    // The charge is valid; it is the tag's own row that cannot be written. The call answers false,
    // and both the balance and the number of history rows stay.
    EXPECT_FALSE(failing.ChargeSale(charge));
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), 17.5);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTagHistory")), 2);

    t.Balance = 20;
    t.SetChanged();
    t.Save();
    // The sale's number must not stay behind in the object: a plain save after a charge names no
    // sale.
    EXPECT_EQ(Number(QStringLiteral("select SaleID") + last), 0);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted") + last), QStringLiteral("Y"));
    // Adding to a tag gives a negative amount: 17.5 - 20 = -2.5.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Amount") + last), -2.5);

    // A row whose balance was never stored (NULL) starts its history at 0.
    Exec(QStringLiteral("update tblTag set Balance = NULL where ID = %1").arg(id));
    TTag unset;
    unset.LoadFromReferenceFlag = false;
    unset.ID = id;
    unset.Load();
    unset.Balance = 12;
    unset.WriteBalance = true;
    unset.SetChanged();
    unset.Save();
    // The count is 1 only if the newest row matches both conditions: 0 before, and 0 - 12 = -12.
    EXPECT_EQ(Number(QStringLiteral("select count(*)") + last + QStringLiteral(" and PointsBefore = 0 and Amount = -12")), 1);
    charge.Amount = 2;
    // The save above stored 12, so the column has to be emptied again before the same start is
    // tried with a charge.
    Exec(QStringLiteral("update tblTag set Balance = NULL where ID = %1").arg(id));
    TTag charged;
    charged.LoadFromReferenceFlag = false;
    charged.ID = id;
    charged.Load();
    ASSERT_TRUE(charged.ChargeSale(charge));
    EXPECT_EQ(Number(QStringLiteral("select count(*)") + last + QStringLiteral(" and PointsBefore = 0 and Amount = 2")), 1);
    // With nothing stored the charge starts from 0 and leaves 0 - 2 = -2.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select Balance from tblTag where ID = %1").arg(id)), -2);
}

TEST_P(TagTest, ClerkTagNumbersSelectAlikeInMemoryAndTheDatabaseAndHistoryResyncsOneTag) {
    // The two numbers stand on either side of the border: with clerk tag numbers filtered out
    // 60000 goes and 60001 stays.
    tag(60000, 0, 0, 0);
    const qint32 above = tag(60001, 0, 0, 0);
    // The filter is applied to rows in memory in one round and to the table in the other, and both
    // must pick the same tag.
    for (bool fromTable : {false, true}) {
        TmgrTag list;
        list.LoadFromReferenceFlag = !fromTable;
        list.Filter.ClerkTagNumbers = bfFilterNo;
        list.Load();
        ASSERT_EQ(list.GetCount(), 1) << fromTable;
        EXPECT_EQ(list.GetItem(0)->LogicalID, 60001);
    }
    Exec(QStringLiteral("update tblTag set Name = 'Guest' where ID = %1").arg(above));
    TagRef->MarkForReload();
    TmgrTag all;
    all.Load();
    // Sets the display texts of the whole list, which the lookup by display string then searches.
    all.SetAllSpecialDisplayString();
    ASSERT_NE(all.ObjectByDisplayString(QStringLiteral("60001:  Guest")), nullptr);
    EXPECT_EQ(all.ObjectByDisplayString(QStringLiteral("60001:  Guest"))->ID, above);
    TTag generated;
    // Low numbers such as 1 are free, yet the answer follows the highest tag in use, 60001.
    EXPECT_EQ(generated.GenerateLogicalID(), 60002);

    // History of one tag, in ID order, after a known row.
    for (auto [n, amount] : std::vector<std::pair<int, double>>{{1, 5}, {2, 20}, {3, -50}, {4, 30}})
        Exec(QStringLiteral("insert into tblTagHistory (ID, TagID, SaleID, PointsBefore, Amount) values (%1, %2, 0, 0, %3)")
                 .arg(n).arg(above).arg(amount));
    // A row of another tag. The filter on TagID must leave it out of the first list, and it is
    // what makes the second list mixed.
    Exec(QStringLiteral("insert into tblTagHistory (ID, TagID, SaleID, PointsBefore, Amount) values (5, 77, 0, 0, 1)"));
    TmgrTagHistory history;
    history.Filter.TagID = above;
    // Row 1 is the known row and is left out, so rows 2, 3 and 4 are loaded.
    history.Filter.AfterID = 1;
    history.Load();
    ASSERT_EQ(history.GetCount(), 3);
    // Each row's points before are those of the row before it less that row's amount: 100, then
    // 100 - 20 = 80, then 80 + 50 = 130. The amount of row 4 is not used, as no row follows it.
    ASSERT_TRUE(history.ResyncPointsBefore(100));
    for (auto [n, before] : std::vector<std::pair<int, double>>{{2, 100}, {3, 80}, {4, 130}})
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select PointsBefore from tblTagHistory where ID = %1").arg(n)), before) << n;
    TmgrTagHistory mixed;
    // Without a TagID the list holds row 4 of one tag and row 5 of tag 77. The resync refuses it,
    // and row 5 keeps its 0.
    mixed.Filter.AfterID = 3;
    mixed.Load();
    ASSERT_EQ(mixed.GetCount(), 2);
    EXPECT_FALSE(mixed.ResyncPointsBefore(0)) << "rows of two tags have no one chain";
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select PointsBefore from tblTagHistory where ID = 5")), 0);
}

TEST_P(TagTest, TagTypesOfAnEventTypeIncludeEveryEventTypesAndClerkTypesListTheirSelectedTypes) {
    // Event type 0 means every event type. A filter for 8 therefore gives type 3 along with 4 and
    // 7, and leaves out 6, which belongs to 9.
    for (auto [id, eventType] : std::vector<std::pair<int, int>>{{3, 0}, {4, 8}, {6, 9}, {7, 8}})
        Exec(QStringLiteral("insert into tblTagType (ID, Description, HasCredit, ResetBalance, ResetAmount, EventTypeID) "
                            "values (%1, 'T%1', 'Y', 'N', 0, %2)").arg(id).arg(eventType));
    for (bool fromTable : {false, true}) {
        TmgrTagType list;
        list.LoadFromReferenceFlag = !fromTable;
        list.Filter.EventTypeID = 8;
        list.Load();
        QList<qint32> ids;
        for (int i = 0; i < list.GetCount(); ++i)
            ids << list.GetItem(i)->ID;
        // Sorted because the order in the list is not what is being checked.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<qint32>{3, 4, 7})) << fromTable;
    }
    TTagStatus status;
    // A new status starts inactive, and it is Clear() that turns it active, so the two ways of
    // starting from an empty status differ.
    EXPECT_FALSE(status.IsActive);
    status.Clear();
    EXPECT_TRUE(status.IsActive);

    TClerkType type;
    type.LogicalID = 2;
    type.Description = QStringLiteral("Door");
    // The subjects are activated before TagTypes is used, on this type and on the one read back
    // below.
    type.ActivateSubjects(true, false);
    for (auto [id, on] : std::vector<std::pair<int, bool>>{{3, true}, {4, false}, {6, true}}) {
        auto* l = type.TagTypes->Add();
        l->TagType.ID = id;
        l->TagType.Load();
        l->Selected = on;
    }
    EXPECT_EQ(type.TagTypes->ListAsString(), QStringLiteral("3, 6"));
    // The list of links is marked as changed itself, and the type's save then writes it.
    type.TagTypes->SetChanged();
    type.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkTypeTagType where ClerkTypeID = %1").arg(type.ID)), 2)
        << "an unselected new link writes nothing";
    TClerkType back;
    // Reads the stored type and its links, so the text below comes from the two rows and not from
    // the object that saved them.
    back.LoadFromReferenceFlag = false;
    back.ID = type.ID;
    back.Load();
    back.ActivateSubjects(true, false);
    EXPECT_EQ(back.TagTypes->ListAsString(), QStringLiteral("3, 6"));
    EXPECT_EQ(back.TagTypes->ObjectByTagTypeID(6)->TagType.Description, QStringLiteral("T6"));
}

TEST_P(TagTest, ClockRecordsWriteAnOpenEndAsNullAndClockingPutsTheEventsTagOnAndOff) {
    auto c = clerk(14);
    Exec(QStringLiteral("insert into tblEvent (ID, ProgressStateID) values (70, 1)"));
    // The clock record names only a location. This row ties location 5 to event 70, and so
    // clocking on there gives the clerk a tag for that event.
    Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (1, 70, 5)"));
    TClerkClock on;
    on.Clerk.ID = c->ID;
    on.Location.ID = 5;
    on.ClockOn = 46000.25;
    on.Save();
    ASSERT_TRUE(on.DB->IsLoaded());
    // ClockOff was left at 0, which is stored as NULL; the loaded record below turns it back into
    // 0.
    EXPECT_TRUE(Raw(QStringLiteral("select ClockOff from tblClerkClock where ID = %1").arg(on.ID)).isNull());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = %1 and EventID = 70").arg(c->ID)), 1);

    TmgrClerkClock open;
    open.Filter.ClerkID = c->ID;
    open.Filter.OpenOnly = true;
    open.Load();
    ASSERT_EQ(open.GetCount(), 1);
    // The record belongs to the list, so open has to live for as long as read is used.
    TClerkClock* read = open.ObjectByClerkClockedOn(*c);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ClockOff, 0);
    EXPECT_TRUE(read->IsActive());
    EXPECT_EQ(read->DisplayString(), QStringLiteral("Clerk 14"));

    // Giving the open record an end and saving it is the clocking off: the record is no longer
    // active, and the save removes the event's tag.
    read->ClockOff = 46000.75;
    read->SetChanged();
    read->Save();
    EXPECT_FALSE(read->IsActive());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = %1").arg(c->ID)), 0);
    // A record is active only with a start and without an end. An end alone does not make it so,
    // and neither does an empty record.
    TClerkClock offOnly;
    offOnly.ClockOff = 1;
    EXPECT_FALSE(offOnly.IsActive());
    TClerkClock neither;
    EXPECT_FALSE(neither.IsActive());

    // Movements: the move type by number and by its exact name.
    for (auto [text, type] : std::vector<std::pair<const char*, TClerkMovementType>>{
             {"Logon", cmLogon}, {"Logoff", cmLogoff}, {"logon", cmUnknown}, {"", cmUnknown}}) {
        TClerkMovement m;
        // The name must match exactly: "Logon" gives cmLogon, while "logon" and an empty text give
        // cmUnknown.
        m.SetMoveTypeAsString(QString::fromLatin1(text));
        EXPECT_EQ(m.MoveType, type) << text;
    }
    // Row 2 has a move type without a name and row 3 belongs to another clerk, so the clerk's list
    // has two rows, the second of them read as cmUnknown.
    Exec(QStringLiteral("insert into tblClerkMovement (ID, ClerkID, MoveTypeID, LocationID, TillID) values "
                        "(1, %1, 1, 5, 2), (2, %1, 7, 5, 2), (3, 999, 2, 5, 2)").arg(c->ID));
    TmgrClerkMovement moves;
    moves.Filter.ClerkID = c->ID;
    moves.Load();
    ASSERT_EQ(moves.GetCount(), 2);
    EXPECT_EQ(moves.GetItem(0)->GetMoveTypeAsString(), QStringLiteral("Logon"));
    EXPECT_EQ(moves.GetItem(1)->MoveType, cmUnknown) << "a stored 7";

    // The pay row of the clerk's type gives the clock a location; none leaves it.
    TClerkClock clock;
    clock.Clerk.ID = c->ID;
    // A location set beforehand shows the difference between leaving it alone, which keeps 3, and
    // taking one from the pay row, which gives 8.
    clock.Location.ID = 3;
    clock.LoadLocationFromClerkTypePay();
    EXPECT_EQ(clock.Location.ID, 3);
    Exec(QStringLiteral("insert into tblClerkTypePay (ID, ClerkTypeID, LocationID, FlatPay) values (1, %1, 8, 20)").arg(typeID));
    // The pay rows are looked up in the reference, which has not been told of the row just
    // inserted by SQL.
    ClerkTypePayRef->MarkForReload();
    clock.LoadLocationFromClerkTypePay();
    EXPECT_EQ(clock.Location.ID, 8);
}

// Clerk and member passwords and tag card numbers are stored as given (the
// tills and the programs sharing the member table need them) but reach
// neither the logged statements nor the list and display texts.
TEST_P(TagTest, PasswordsAndCardNumbersAreStoredButNeverLoggedOrListed) {
    // The log starts before the first save, so it takes in the inserts as well as the updates.
    StatementLog log;
    TClerk c;
    c.LogicalID = 5;
    c.FullName = QStringLiteral("Ann Lee");
    c.Password = QStringLiteral("90417");
    c.Save();
    ASSERT_GT(c.ID, 0);
    // A changed secret is saved a second time, so that the update statement carries one too.
    c.Password = QStringLiteral("90418");
    c.SetChanged();
    c.Save();
    TMember m;
    m.LogicalID = 7;
    m.NameLast = QStringLiteral("Lee");
    m.Password = QStringLiteral("m3mber'pw");
    m.Save();
    ASSERT_GT(m.ID, 0);
    m.Password = QStringLiteral("m3mber-pw2");
    m.SetChanged();
    m.Save();
    TTag t;
    t.LogicalID = 9;
    t.Name = QStringLiteral("Guest");
    t.CC_Number = QStringLiteral("4111222233334444");
    t.CC_Expiry = QStringLiteral("12/29");
    t.Save();
    ASSERT_GT(t.ID, 0);
    t.CC_Number = QStringLiteral("4111222233335555");
    t.SetChanged();
    t.Save();

    EXPECT_EQ(Text(QStringLiteral("select Password from tblClerk where ID = %1").arg(c.ID)), QStringLiteral("90418"));
    EXPECT_EQ(Text(QStringLiteral("select Password from tblMember where ID = %1").arg(m.ID)), QStringLiteral("m3mber-pw2"));
    EXPECT_EQ(Text(QStringLiteral("select CC_Number from tblTag where ID = %1").arg(t.ID)), QStringLiteral("4111222233335555"));

    const QStringList logged = log.Lines();
    // Each table must have a logged insert and a logged update. Otherwise the search for secrets
    // below would pass simply because the statements were not in the log.
    for (const char* table : {"tblClerk", "tblMember", "tblTag"})
        for (const char* verb : {"insert", "update"})
            EXPECT_FALSE(logged.filter(QLatin1String(table), Qt::CaseInsensitive).filter(QLatin1String(verb), Qt::CaseInsensitive).isEmpty())
                << table << " " << verb << "\n" << logged.join(QLatin1Char('\n')).toStdString();
    // Each piece is common to the first and the changed value: "9041" is found in both 90417 and
    // 90418, so one search covers both saves.
    const QStringList secrets{QStringLiteral("9041"), QStringLiteral("m3mber"), QStringLiteral("41112222")};
    for (const QString& line : logged)
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("Ann Lee")).isEmpty()) << "the rest of the statement stays readable";

    TmgrClerk clerks;
    TmgrMember members;
    TmgrTag tags;
    // Pointers to the common base let one loop check the clerk, the member and the tag.
    TBASEObject* shown[] = {clerks.ObjectByLogicalID(5), members.ObjectByLogicalID(7), tags.ObjectByLogicalID(9)};
    for (TBASEObject* o : shown) {
        ASSERT_NE(o, nullptr);
        QList<QStandardItem*> row{new QStandardItem};
        o->GUI->CopyToListItem(row);
        // Gathers the display string and the text of each cell, so that one search covers both
        // ways in which an object is shown.
        QStringList texts{o->DisplayString()};
        for (QStandardItem* item : row) {
            texts << item->text();
            delete item;
        }
        for (const QString& text : texts)
            for (const QString& secret : secrets)
                EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    }
}

// A clerk's clock records and movements are selected by the clerk in the
// statement itself: the other clerks' rows are never read.
TEST_P(TagTest, AClerksClockRecordsAndMovementsAreSelectedByTheClerk) {
    for (int id = 1; id <= 6; ++id) {
        // Records 1 and 2 belong to clerk 7 and records 3 to 6 to clerks 103 to 106, so two of the
        // six rows in each table match.
        const int clerkID = id <= 2 ? 7 : 100 + id;
        Exec(QStringLiteral("insert into tblClerkClock (ID, ClerkID, LocationID) values (%1, %2, 1)").arg(id).arg(clerkID));
        Exec(QStringLiteral("insert into tblClerkMovement (ID, ClerkID, MoveTypeID, LocationID, TillID) values (%1, %2, 1, 1, 1)")
                 .arg(id)
                 .arg(clerkID));
    }
    // The log starts after the inserts, so that it holds the statements of the two loads.
    StatementLog log;
    TmgrClerkClock clocks;
    clocks.Filter.ClerkID = 7;
    clocks.Load();
    TmgrClerkMovement moves;
    moves.Filter.ClerkID = 7;
    moves.Load();
    EXPECT_EQ(clocks.GetCount(), 2);
    EXPECT_EQ(moves.GetCount(), 2);
    for (const char* table : {"tblClerkClock", "tblClerkMovement"}) {
        const QStringList selects =
            log.Lines().filter(QLatin1String(table), Qt::CaseInsensitive).filter(QStringLiteral("select"), Qt::CaseInsensitive);
        // One select for each table, with the clerk in its condition. The counts of 2 above would
        // also come out if all six rows were read and sorted out in memory.
        ASSERT_EQ(selects.size(), 1) << table << "\n" << log.Lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(selects.first().contains(QStringLiteral("ClerkID = 7"))) << selects.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TagTest, DB_ENGINES);

} // namespace
} // namespace venuetest
