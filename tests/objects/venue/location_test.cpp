/*
 * Runs locations through their whole life against a real database, once per engine in DB_ENGINES:
 * storing, copying from a master, filtering, stock questions and deletion. The marker and mode
 * tests at the top need no tables and run once, without the fixture. The others store locations
 * through the fixture, add neighbouring rows by plain SQL and then compare objects with tables.
 * Reference lists and registered link kinds outlive a single object, so rows written behind a
 * reference list's back are followed by a reload mark, and link kinds are cleared after each test.
 */
#include <algorithm>
#include <set>
#include <QProgressBar>

#include "framework/app/appmgr.h"
#include "framework/bo/progress.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/till.h"
#include "objects/venue/tillupdate.h"
#include "platform/clock.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

TEST(LocationText, MarkersTakeTheCopysSectionValuesAndNeverLoop) {
    TLocation copy;
    copy.TextParameters = QStringLiteral("<header><x>Hello</x><w>->x<-</w></HEADER><TRAILER><y>T</y></TRAILER><IDLE></IDLE>");
    copy.SetHeaderTrailerParameters(QStringLiteral("A ->x<- B ->z<- ->x<- ->w<-"), QStringLiteral("->x<-|->y<-"),
                                    QStringLiteral("->-<-"));
    // Section names match whatever their case, as <header> closed by </HEADER> shows. The unknown
    // z becomes nothing, which leaves two blanks after B. The value of w is itself a marker and is
    // put in as it stands: scanning inserted text again could loop for ever on a value that names
    // itself.
    EXPECT_EQ(copy.HeaderText, QStringLiteral("A Hello B  Hello ->x<-"));
    EXPECT_EQ(copy.TrailerText, QStringLiteral("|T")); // trailer markers look only in <TRAILER>
    EXPECT_EQ(copy.IdleText, QStringLiteral(""));

    const struct { const char* parameters; const char* text; const char* result; } cases[] = {
        {"<HEADER><x>v</x>", "->x<-", ""},         // unclosed section: empty
        {"<HEADER><x>v</x></HEADER>", "-><- ->x<-", "-><- ->x<-"}, // empty name stops the scan
        {"<HEADER><x>v</x></HEADER>", "->x", "->x"},
        {"<HEADER><x>v</HEADER>", "a->x<-b", "ab"}, // unclosed value
    };
    // An unclosed section or value yields empty text for its marker, but a marker without its end,
    // or with an empty name, is left in the text together with all that follows it.
    for (const auto& c : cases) {
        TLocation l;
        l.TextParameters = QString::fromLatin1(c.parameters);
        l.SetHeaderTrailerParameters(QString::fromLatin1(c.text), QString(), QString());
        EXPECT_EQ(l.HeaderText, QString::fromLatin1(c.result)) << c.parameters << " " << c.text;
    }
}

TEST(LocationText, ModesColumnNameAndNumbers) {
    TLocation l;
    l.Description = QStringLiteral("#");
    // Characters that cannot be used are dropped, so "#" leaves only the prefix. Blanks become
    // underscores and square brackets stay: "Bar 2 [east]!" loses just its exclamation mark.
    EXPECT_EQ(l.LocationColumnName(), QStringLiteral("Location_"));
    l.Description = QStringLiteral("Bar 2 [east]!");
    EXPECT_EQ(l.LocationColumnName(), QStringLiteral("Location_Bar_2_[east]"));
    // An unknown letter is no error for any of the three modes; each falls back to a fixed value,
    // here "N", imtAuto and diNone.
    l.SetClerkModeAsString(QStringLiteral("Q"));
    EXPECT_EQ(l.GetClerkModeAsString(), QStringLiteral("N"));
    l.SetIdleModeAsString(QStringLiteral("Q"));
    EXPECT_EQ(l.IdleMode, imtAuto);
    l.SetDataInputModeAsString(QStringLiteral("Q"));
    EXPECT_EQ(l.DataInputMode, diNone);
    // A new location's lookup mode reads as 1. The numbers are not simply the enum's names in a
    // row for the caller to guess, so both 0 and 4 are pinned to their modes.
    EXPECT_EQ(l.GetMemberLookupModeAsInteger(), 1);
    l.SetMemberLookupModeAsInteger(0);
    EXPECT_EQ(l.MemberLookupMode, mluExists);
    l.SetMemberLookupModeAsInteger(4);
    EXPECT_EQ(l.MemberLookupMode, mluSecurity);
    EXPECT_THROW(l.LoadFromTill(nullptr), framework::Exception);
}

// A link kind as the link units register theirs: keypad IDs in
// tblLocationKeypad.
class KeypadLinks : public TLocationLinkList {
public:
    // The id is 0 until the row is stored. Together with the two flags it decides what Save does:
    // removed with an id means delete, new and not removed means insert, anything else is left
    // alone.
    struct Link {
        qint32 id = 0, keypad = 0;
        bool removed = false, isNew = true;
    };
    std::vector<Link> rows;
    // Replaces whatever the list held, including links not yet saved. Rows read here are marked as
    // not new, so that a following Save does not insert them a second time. If the query gives no
    // result the list ends up empty.
    void Load(TLocation& owner) override {
        rows.clear();
        auto q = framework::db::ApplicationDatasource()->Global()->Run(
            QStringLiteral("select ID, KeypadID from tblLocationKeypad where LocationID = ? order by ID"),
            {framework::db::SqlInt(owner.ID)});
        for (; q && !q->GetEOF(); q->Next())
            rows.push_back({q->Field(0).AsInteger(), q->Field(1).AsInteger(), false, false});
    }
    bool Save(TLocation& owner) override {
        auto* ds = framework::db::ApplicationDatasource();
        for (auto& r : rows) {
            // A link added and removed again before any save has id 0 and matches neither branch,
            // so it costs no statement.
            if (r.removed && r.id)
                ds->ExecuteQuery(QStringLiteral("delete from tblLocationKeypad where ID = ?"), {framework::db::SqlInt(r.id)});
            else if (!r.removed && r.isNew)
                ds->ExecuteQuery(QStringLiteral("insert into tblLocationKeypad (LocationID, KeypadID) values (?, ?)"),
                                 {framework::db::SqlInt(owner.ID), framework::db::SqlInt(r.keypad)});
        }
        // Reading again gives the inserted rows their IDs and drops the deleted ones. Without it a
        // second Save would insert the same links once more, since they would still be marked new.
        Load(owner);
        return true;
    }
    // Takes the rows with their IDs and flags unchanged, so the result still refers to the
    // source's stored rows. The cast is unchecked: the argument has to be a KeypadLinks as well.
    void Assign(const TLocationLinkList& s) override { rows = static_cast<const KeypadLinks&>(s).rows; }
    // Keeps the old IDs, but Save looks at the flag and inserts each row that is not removed under
    // the owner it is given.
    void SetAllNew() override {
        for (auto& r : rows)
            r.isNew = true;
    }
    void SetAllRemoved() override {
        for (auto& r : rows)
            r.removed = true;
    }
    // Makes the list equal to the master's at the next Save: present links are marked removed
    // rather than erased, because Save needs their IDs to delete the rows. A copy with stored link
    // 40 and a master with 40 and 41 give one delete and two inserts. Links the master has itself
    // removed are not taken over.
    void CopyFrom(const TLocationLinkList& m) override {
        SetAllRemoved();
        for (const auto& r : static_cast<const KeypadLinks&>(m).rows)
            if (!r.removed)
                rows.push_back({0, r.keypad, false, true});
    }
    void Clear() override { rows.clear(); }
};

class LocationTest : public VenueTest {
protected:
    void SetUp() override {
        framework::db::DeclareTable({QStringLiteral("tblLocationKeypad"),
                                     {{QStringLiteral("LocationID"), framework::db::TColumnKind::Integer},
                                      {QStringLiteral("KeypadID"), framework::db::TColumnKind::Integer}},
                                     {}});
        VenueTest::SetUp();
        // The factory makes a separate list for each location that asks, so a master and its
        // copies do not share rows.
        RegisterLocationLinkKind({QStringLiteral("Keypads"), [] { return std::make_unique<KeypadLinks>(); }, true});
    }
    void TearDown() override {
        // Registration is global and not tied to the fixture object; left in place, the kind would
        // still be there when the next test registers it again.
        ClearLocationLinkKinds();
        VenueTest::TearDown();
    }
    // The callback runs before the first Save, so its values are part of the initial insert and no
    // second save is needed. A failed save is reported by EXPECT, as ASSERT cannot be used in a
    // function that returns a value, and the location is returned all the same.
    std::unique_ptr<TLocation> store(int logicalID, const QString& description,
                                     const std::function<void(TLocation&)>& set = {}) {
        auto l = std::make_unique<TLocation>();
        l->LogicalID = logicalID;
        l->Description = description;
        if (set)
            set(*l);
        l->Save();
        EXPECT_TRUE(l->DB->IsLoaded()) << description.toStdString();
        return l;
    }
    void option(int id, qint64 value) {
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, '%2', 'x')").arg(id).arg(value));
        // The row went in by plain SQL, which the reference list knows nothing of; without the
        // mark an option list read earlier would go on answering without it.
        objects::SystemOptionRef->MarkForReload();
    }
    // Pairs of till and update type in the order of their row IDs, so a comparison also covers the
    // order in which they were queued.
    std::vector<std::pair<qint32, qint32>> queued() {
        std::vector<std::pair<qint32, qint32>> out;
        auto q = framework::db::ApplicationDatasource()->Global()->Run(
            QStringLiteral("select TillID, UpdateTypeID from tblTillUpdate order by ID"));
        for (; q && !q->GetEOF(); q->Next())
            out.emplace_back(q->Field(0).AsInteger(), q->Field(1).AsInteger());
        return out;
    }
};

TEST_P(LocationTest, RowReadsBackWithItsDefaultsAndAMissingTransferLocationIsWrittenZero) {
    auto l = store(3, QStringLiteral("Kiosk 'north'"), [](TLocation& l) {
        // No location 999 exists, and the save writes 0 instead of a reference that leads nowhere.
        l.TransferFromLocation.ID = 999;
        l.SetClerkModeAsString(QStringLiteral("M"));
        l.LastSaleDate = 46000.5;
    });
    EXPECT_EQ(Number(QStringLiteral("select TransferFromLocationID from tblLocation where LogicalID = 3")), 0);
    EXPECT_EQ(Text(QStringLiteral("select ClerkMode from tblLocation where LogicalID = 3")), QStringLiteral("M"));
    TLocation back;
    // Forces the read to go to the table. The new object has no ID, so MatchByKey makes LogicalID
    // the key that finds the row.
    back.LoadFromReferenceFlag = false;
    back.LogicalID = 3;
    back.MatchByKey = true;
    back.Load();
    EXPECT_EQ(back.ID, l->ID);
    EXPECT_EQ(back.Description, QStringLiteral("Kiosk 'north'"));
    EXPECT_EQ(back.DataInputMask, kDefaultDataInputMask);
    EXPECT_EQ(back.HeaderText, kDefaultHeaderText);
    EXPECT_EQ(back.CashHigh, 2000000001);
    EXPECT_TRUE(back.DataAccount && back.HasWorksheet && back.PrintStandsheet);
    EXPECT_EQ(back.ClerkMode, cmMulti);
    EXPECT_DOUBLE_EQ(back.LastSaleDate, 46000.5);
    EXPECT_TRUE(LocationNameExists(0, QStringLiteral("Kiosk 'north'")));
    EXPECT_FALSE(LocationNameExists(l->ID, QStringLiteral("Kiosk 'north'")));
}

TEST_P(LocationTest, UpdateFlagsQueueForTheLocationsOwnTillsOnly) {
    // A location that was not stored has no tills: nothing is queued, yet the flags are cleared,
    // so they cannot fire at a later save.
    TLocation fresh;
    fresh.SendResetPLUsUpdate = fresh.SendMemberUpdate = fresh.SendLocationUpdate = true;
    fresh.Save_TillUpdate();
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(fresh.SendResetPLUsUpdate || fresh.SendMemberUpdate || fresh.SendLocationUpdate);

    auto a = store(1, QStringLiteral("A"));
    auto b = store(2, QStringLiteral("B"));
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, LocationID) values (11, 11, %1)").arg(a->ID));
    // Till 12 belongs to the other location and must not turn up in either result.
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, LocationID) values (12, 12, %1)").arg(b->ID));
    a->SendResetPLUsUpdate = a->SendLocationUpdate = true;
    a->SetChanged();
    a->Save();
    // A PLU reset takes the place of the location update, so one row is queued although two flags
    // were set. The member update below does not, and there both rows appear.
    EXPECT_EQ(queued(), (std::vector<std::pair<qint32, qint32>>{{11, tuResetPLUs}}));
    Exec(QStringLiteral("delete from tblTillUpdate"));
    a->SendMemberUpdate = a->SendLocationUpdate = true;
    a->SetChanged();
    a->Save();
    EXPECT_EQ(queued(), (std::vector<std::pair<qint32, qint32>>{{11, tuMembers}, {11, tuLocation}}));
}

// A seat assignment saved with LocationUpdatePending queues a location
// update for the tills of every location on it, as the locations are
// stored: a location put on the assignment after the reference list was
// read is not missed. Without the flag the save queues nothing.
TEST_P(LocationTest, ASeatAssignmentSavedWithItsUpdatePendingQueuesTheTillsOfItsLocations) {
    TSeatAssignment seats;
    seats.Description = QStringLiteral("Stand");
    seats.Save();
    ASSERT_GT(seats.ID, 0);
    EXPECT_EQ(LocationDescriptionByID(1), QString()); // the list is read while it has no locations
    const auto on = [&](TLocation& l) { l.SeatAssignment.ID = seats.ID; };
    auto a = store(1, QStringLiteral("A"), on);
    auto b = store(2, QStringLiteral("B"), on);
    auto c = store(3, QStringLiteral("C"));
    // Tills 11 and 14 stand at A and 12 at B, both on the assignment. Till 13 stands at C, which
    // is not on it, and must stay out of the queue.
    for (const auto& [till, location] : std::vector<std::pair<int, qint32>>{{11, a->ID}, {12, b->ID}, {13, c->ID}, {14, a->ID}})
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, LocationID) values (%1, %1, %2)").arg(till).arg(location));

    seats.SetChanged();
    seats.Save();
    EXPECT_TRUE(queued().empty());

    seats.LocationUpdatePending = true;
    seats.SetChanged();
    seats.Save();
    // The save uses the flag up; left set, each later save would queue the same updates again.
    EXPECT_FALSE(seats.LocationUpdatePending);
    auto rows = queued();
    // The order in which the locations are visited is not part of the expectation.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<qint32, qint32>>{{11, tuLocation}, {12, tuLocation}, {14, tuLocation}}));
}

TEST_P(LocationTest, ChangedMasterCarriesItsBodyAndLinksIntoEveryCopy) {
    auto master = store(1, QStringLiteral("Master"));
    auto c1 = store(2, QStringLiteral("Copy one"), [](TLocation& l) {
        // A copy names its master by LogicalID, not by row ID.
        l.CopiedLogicalID = 1;
        l.TextParameters = QStringLiteral("<HEADER><n>One</n></HEADER>");
    });
    auto c2 = store(3, QStringLiteral("Copy two"), [](TLocation& l) {
        l.CopiedLogicalID = 1;
        l.TextParameters = QStringLiteral("<HEADER><n>Two</n></HEADER>");
    });
    master->ActivateSubjects(true, false);
    // The cast holds because the factory registered under this name in SetUp makes KeypadLinks.
    auto* links = static_cast<KeypadLinks*>(master->LinkList(QStringLiteral("Keypads")));
    ASSERT_NE(links, nullptr);
    // The members left out keep their defaults, so each link is new and not removed, with id 0,
    // and the master's save inserts it.
    links->rows.push_back({0, 40});
    links->rows.push_back({0, 41});
    master->HeaderText = QStringLiteral("Welcome to ->n<-");
    master->IdleDelay = 33;
    master->SetChanged();
    auto* progress = new framework::bo::TddProgress();
    // The director takes ownership. The plain pointer stays usable for the checks below only as
    // long as nobody puts another progress object in its place.
    framework::AppMgr->ProgressDirector.reset(progress);
    progress->Activate();
    {
        // The copies are saved under the corporate application type; the block ends the scope, so
        // the checks afterwards run under the type that was set before.
        ScopedApplicationType corporate(framework::atOrvaneCorporate);
        master->Save();
    }
    // The progress window stepped once for each copy, then went away.
    EXPECT_EQ(progress->Form->pgbProgress->maximum(), 2);
    EXPECT_EQ(progress->Form->pgbProgress->value(), 2);
    // The counter stands one ahead of the bar: after two copies the bar shows 2 and the counter 3.
    EXPECT_EQ(progress->Counter, 3);
    EXPECT_EQ(progress->MessageText, QStringLiteral("Saving copied location "));
    EXPECT_EQ(progress->MessageSuffix, QStringLiteral(" ... "));
    EXPECT_FALSE(progress->Showing);
    EXPECT_FALSE(progress->Form->isVisible());
    for (auto* copy : {c1.get(), c2.get()}) {
        TLocation back;
        back.LoadFromReferenceFlag = false;
        back.ID = copy->ID;
        back.Load();
        // Number, description and text parameters remain the copy's own, while the idle delay and
        // the links come from the master.
        EXPECT_EQ(back.LogicalID, copy->LogicalID);
        EXPECT_EQ(back.Description, copy->Description);
        EXPECT_EQ(back.TextParameters, copy->TextParameters);
        EXPECT_EQ(back.IdleDelay, 33);
        // The master's text reaches the copy with its markers resolved from the copy's parameters:
        // "->n<-" becomes One in the first and Two in the second. Resolving it with the master's
        // values would give both the same text.
        EXPECT_EQ(back.HeaderText, copy == c1.get() ? QStringLiteral("Welcome to One") : QStringLiteral("Welcome to Two"));
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationKeypad where LocationID = %1").arg(copy->ID)), 2);
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationKeypad where LocationID = %1").arg(master->ID)), 2);

    // A new master touches no copy.
    auto other = store(4, QStringLiteral("New master"), [](TLocation& l) { l.IdleDelay = 77; });
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocation where IdleDelay = 77")), 1);
    EXPECT_EQ(progress->Counter, 3) << "no copies, no progress";
}

// A location list whose select names the columns backwards, in lower case.
using TBackwardLocationDB = TBackwardColumnsDB<TLocationDB>;

// A list's load takes each row after the first for a row of the same result
// without comparing its column names again. Lists whose statements name the
// columns in other orders, loaded one after another (their results taking
// one another's place) and around a single load, each read their own
// columns.
TEST_P(LocationTest, ListsOfStatementsInOtherColumnOrdersEachReadTheirOwnColumns) {
    // Each row has its own value in each checked column apart from the flag, so a value read from
    // a wrong column or row shows. For i = 2 that is number 12, delay 22, till 32 and the only
    // warehouse.
    for (int i = 1; i <= 3; ++i)
        store(10 + i, QStringLiteral("Bar %1").arg(i), [i](TLocation& l) {
            l.IdleDelay = 20 + i;
            l.HeaderText = QStringLiteral("Header %1").arg(i);
            l.MasterTill.SetID(30 + i);
            l.Warehouse = i == 2;
        });
    int round = 0;
    // The sequence contains all four successions: forward after backward, backward after forward,
    // and each after itself. Column positions kept from an earlier result would fail in at least
    // one of them.
    for (bool backward : {false, true, true, false, true, false, false, true}) {
        SCOPED_TRACE(std::string(backward ? "backward " : "forward ") + std::to_string(round));
        TmgrLocation list;
        list.LoadFromReferenceFlag = false;
        if (backward)
            list.DB = std::make_unique<TBackwardLocationDB>(&list);
        list.Load();
        ASSERT_EQ(list.GetCount(), 3);
        for (int k = 0; k < 3; ++k) {
            const TLocation& l = *list.GetItem(k);
            // The row's index is worked out from its number, so the test does not rely on the
            // order of the list.
            const int i = l.LogicalID - 10;
            ASSERT_TRUE(i >= 1 && i <= 3) << l.LogicalID;
            EXPECT_EQ(l.Description, QStringLiteral("Bar %1").arg(i));
            EXPECT_EQ(l.IdleDelay, 20 + i);
            EXPECT_EQ(l.HeaderText, QStringLiteral("Header %1").arg(i));
            EXPECT_EQ(l.MasterTill.ID(), 30 + i);
            EXPECT_EQ(l.Warehouse, i == 2);
            EXPECT_TRUE(l.DB->IsLoaded());
        }
        // Holds once, after the fourth pass, so that the single load falls between two list loads
        // and four more passes follow it.
        if (++round != 4)
            continue;
        // A single load of a result lacking columns in between.
        auto q = framework::db::ApplicationDatasource()->Global()->Run(
            QStringLiteral("select IdleDelay, ID, LogicalID, Description from tblLocation where LogicalID = 12"));
        ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
        TLocation one;
        // A result without all the columns is refused with an exception instead of leaving the
        // missing fields at some default.
        EXPECT_THROW(one.DB->LoadObject(*q), std::runtime_error);
    }
}

// A location holds its master till, master workstation and drink rule by
// their IDs and makes each at first use: a list makes none of them, the
// master till is loaded when asked for, and copies and saves carry the IDs
// as loaded.
TEST_P(LocationTest, MasterTillWorkstationAndDrinkRuleAreMadeWhenAskedAndTheirIDsSurvive) {
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (31, 7, 'Master bar till')"));
    auto stored = store(12, QStringLiteral("Bar"), [](TLocation& l) {
        l.MasterTill.SetID(31);
        // This test stores no workstation 41 and no drink rule 51. Their IDs are still written as
        // given, unlike a transfer location that does not exist.
        l.MasterWorkstation.SetID(41);
        l.DrinkRule.SetID(51);
    });
    EXPECT_EQ(Number(QStringLiteral("select MasterTillID from tblLocation where LogicalID = 12")), 31);
    EXPECT_EQ(Number(QStringLiteral("select MasterWorkstationID from tblLocation where LogicalID = 12")), 41);
    EXPECT_EQ(Number(QStringLiteral("select DrinkRuleID from tblLocation where LogicalID = 12")), 51);

    TmgrLocation list;
    list.LoadFromReferenceFlag = false;
    list.Load();
    ASSERT_EQ(list.GetCount(), 1);
    TLocation& l = *list.GetItem(0);
    EXPECT_EQ(l.MasterTill.ID(), 31);
    EXPECT_EQ(l.MasterWorkstation.ID(), 41);
    EXPECT_EQ(l.DrinkRule.ID(), 51);
    // IfMade only looks. Asking through GetMasterTill here would make the till and so defeat the
    // check.
    EXPECT_EQ(l.MasterTill.IfMade(), nullptr);
    EXPECT_EQ(l.MasterWorkstation.IfMade(), nullptr);
    EXPECT_EQ(l.DrinkRule.IfMade(), nullptr);

    // A copy taken before the till is made holds the IDs only.
    TLocation before;
    before.Assign(&l);
    EXPECT_EQ(before.MasterTill.IfMade(), nullptr);
    EXPECT_EQ(before.MasterTill.ID(), 31);
    EXPECT_EQ(before.DrinkRule.ID(), 51);

    TTill& master = l.GetMasterTill();
    EXPECT_EQ(master.ID, 31);
    EXPECT_EQ(master.LogicalID, 7);
    EXPECT_EQ(master.Description, QStringLiteral("Master bar till"));
    // The second call returns the same object, so references taken earlier remain valid and the
    // till is not made twice.
    EXPECT_EQ(&l.GetMasterTill(), &master);
    // A copy taken after carries the loaded till.
    TLocation after;
    after.Assign(&l);
    ASSERT_NE(after.MasterTill.IfMade(), nullptr);
    EXPECT_EQ(after.MasterTill.IfMade()->Description, QStringLiteral("Master bar till"));
    // Copying an unmade till over a made one leaves the ID, unloaded.
    after.Assign(&before);
    EXPECT_EQ(after.MasterTill.ID(), 31);
    EXPECT_FALSE(after.MasterTill.IsLoaded());
    // The till emptied by the copy is loaded again on demand from the ID that was left, which
    // brings back number 7.
    EXPECT_EQ(after.GetMasterTill().LogicalID, 7);

    // A save writes the IDs back as loaded; a changed till ID is saved.
    l.IdleDelay = 44;
    l.MasterWorkstation.SetID(42);
    l.SetChanged();
    l.Save();
    EXPECT_EQ(Number(QStringLiteral("select IdleDelay from tblLocation where LogicalID = 12")), 44);
    EXPECT_EQ(Number(QStringLiteral("select MasterTillID from tblLocation where LogicalID = 12")), 31);
    EXPECT_EQ(Number(QStringLiteral("select MasterWorkstationID from tblLocation where LogicalID = 12")), 42);
    EXPECT_EQ(Number(QStringLiteral("select DrinkRuleID from tblLocation where LogicalID = 12")), 51);

    // A clear resets them, the made till in place.
    l.Clear();
    // The reference taken from GetMasterTill is still used after the clear. That works only
    // because the till is reset and not destroyed.
    EXPECT_EQ(l.MasterTill.ID(), 0);
    EXPECT_EQ(master.ID, 0);
    EXPECT_TRUE(master.Description.isEmpty());
    EXPECT_EQ(l.MasterWorkstation.ID(), 0);
    EXPECT_EQ(l.DrinkRule.ID(), 0);
}

TEST_P(LocationTest, SaveInsideACallersTransactionStandsOrFallsWithIt) {
    {
        // Leaving the block without Commit rolls back. The save inside has succeeded and given the
        // object an ID, but it must not have committed on its own account.
        framework::db::TDbTransaction outer(*framework::db::ApplicationDatasource()->Global());
        auto l = store(6, QStringLiteral("Rolled back"));
        EXPECT_GT(l->ID, 0);
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocation")), 0);
    {
        framework::db::TDbTransaction outer(*framework::db::ApplicationDatasource()->Global());
        // Number 6 can be used again, since the first row went with its transaction.
        store(6, QStringLiteral("Kept"));
        outer.Commit();
    }
    EXPECT_EQ(Text(QStringLiteral("select Description from tblLocation")), QStringLiteral("Kept"));
}

TEST_P(LocationTest, DeleteMarksTheRowAndDropsItsLinksInOneTransaction) {
    auto l = store(5, QStringLiteral("Gone"));
    // The two events differ in their progress state, 0 and 1. Deleting the location drops its link
    // to the first and keeps the link to the second.
    Exec(QStringLiteral("insert into tblEvent (ID, ProgressStateID) values (1, 0)"));
    Exec(QStringLiteral("insert into tblEvent (ID, ProgressStateID) values (2, 1)"));
    for (int e : {1, 2})
        Exec(QStringLiteral("insert into tblEventLocation (EventID, LocationID) values (%1, %2)").arg(e).arg(l->ID));
    Exec(QStringLiteral("insert into tblLocationLocationType (LocationID, LocationTypeID) values (%1, 3)").arg(l->ID));
    Exec(QStringLiteral("insert into tblEventTypeLocation (EventTypeID, LocationID) values (4, %1)").arg(l->ID));

    // A statement that fails leaves everything as it was.
    Exec(QStringLiteral("alter table tblEventTypeLocation rename to tblEventTypeLocationAside"));
    l->SetRemoved();
    l->Save();
    EXPECT_TRUE(l->DB->IsSaveErr());
    // The flag may be NULL in a row that was not deleted, so NULL is read as N.
    EXPECT_EQ(Text(QStringLiteral("select COALESCE(IsDeleted, 'N') from tblLocation where ID = %1").arg(l->ID)), QStringLiteral("N"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationLocationType")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocation")), 2);
    Exec(QStringLiteral("alter table tblEventTypeLocationAside rename to tblEventTypeLocation"));

    // The second attempt starts from a newly read object, so no state of the failed save takes
    // part in it.
    TLocation again;
    again.LoadFromReferenceFlag = false;
    again.ID = l->ID;
    again.Load();
    again.SetRemoved();
    again.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblLocation where ID = %1").arg(l->ID)), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationLocationType")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTypeLocation")), 0);
    // The remaining link is the one to event 2, whose state is 1.
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblEventLocation")), 2);
}

TEST_P(LocationTest, GeneratedNumberIsFreeOrTheSaveKeepsItsOwn) {
    auto l = store(1, QStringLiteral("One"));
    TLocation n;
    EXPECT_TRUE(n.GenerateLogicalID());
    EXPECT_EQ(n.LogicalID, 2);
    // The recursion fills 2 to 255 with row IDs 5002 to 5255. With the stored location 1 the whole
    // range up to 255 is then taken.
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID) with recursive n(i) as (select 2 union all select i + 1 "
                        "from n where i < 255) select i + 5000, i from n"));
    // A recognisable number set beforehand shows that a failed search leaves LogicalID alone.
    // Since 256 is free and still not chosen, the search does not go past 255.
    n.LogicalID = 9999;
    EXPECT_FALSE(n.GenerateLogicalID());
    EXPECT_EQ(n.LogicalID, 9999);
    EXPECT_TRUE(n.GenerateLogicalIDAbove1000());
    EXPECT_EQ(n.LogicalID, 1001);
}

// Both forms of the filter on one seeded back office.
TEST_P(LocationTest, FilterFormsAgreeButForTheirThreeNamedDifferences) {
    // Family 3 exists but has department 0, and location 7 below names family 99, which does not
    // exist. These are two different ways of having no department, and the two filter forms treat
    // them differently.
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description, DepartmentID) values (1, 'F1', 10)"));
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description, DepartmentID) values (2, 'F2', 20)"));
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description, DepartmentID) values (3, 'F3', 0)"));
    auto l1 = store(1, QStringLiteral("Main Bar"), [](TLocation& l) { l.StockFamily.ID = 1; });
    auto l2 = store(2, QStringLiteral("Transit"));
    auto l3 = store(3, QStringLiteral("External"));
    auto l4 = store(4, QStringLiteral("Old bar"), [](TLocation& l) { l.IsDeleted = true; });
    auto l5 = store(5, QStringLiteral("Store"), [](TLocation& l) {
        l.Warehouse = l.IsVending = true;
        l.StockFamily.ID = 2;
    });
    auto l6 = store(6, QStringLiteral("Suite copy"), [](TLocation& l) {
        l.CopiedLogicalID = 1;
        l.IsSuiteCatering = true;
        l.MasterTill.SetID(77);
    });
    auto l7 = store(7, QStringLiteral("Lost family"), [](TLocation& l) { l.StockFamily.ID = 99; });
    auto l8 = store(8, QStringLiteral("No department"), [](TLocation& l) { l.StockFamily.ID = 3; });
    // Transit and external are not properties of the location row: a system option holds the ID of
    // the location that plays each part.
    option(kTransitLocationOption, l2->ID);
    option(kExternalLocationOption, l3->ID);
    Exec(QStringLiteral("insert into tblEvent (ID, ProgressStateID) values (1, 1)"));
    Exec(QStringLiteral("insert into tblEventLocation (EventID, LocationID) values (1, %1)").arg(l5->ID));
    Exec(QStringLiteral("insert into tblStockTake (LocationID, StockTakeState) values (%1, 'O')").arg(l7->ID));
    // A row another program wrote with NULL flags.
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (900, 9, 'Null flags')"));
    // Row 900 and the event and stock take rows were written by plain SQL, so the reference list
    // has to be read afresh before the in-memory passes.
    LocationRef->MarkForReload();

    using Set = std::set<qint32>;
    // The sets hold LogicalIDs, although IDList filters by row ID. By default the external
    // location 3 and the deleted 4 are left out, while the transit location 2 is included.
    const struct {
        const char* name;
        std::function<void(TfltLocation&)> set;
        Set sql;
        // In memory the copy candidate, open event and open stock take filters have no effect and
        // give the default set. NULL flags count as No there, so row 9 appears, whereas SQL leaves
        // it out.
        Set memory; // the same as sql unless it is one of the differences
    } cases[] = {
        {"default", [](TfltLocation&) {}, {1, 2, 5, 6, 7, 8, 9}, {}},
        {"IDList", [&](TfltLocation& f) { f.IDList = QStringLiteral("%1,x,-3").arg(l5->ID); }, {5}, {}},
        {"IDList of no number", [](TfltLocation& f) { f.IDList = QStringLiteral("x,-3"); }, {}, {}},
        {"LogicalIDList", [](TfltLocation& f) { f.LogicalIDList = QStringLiteral("1, 7 ,99"); }, {1, 7}, {}},
        {"Description", [](TfltLocation& f) { f.Description = QStringLiteral("BAR"); }, {1}, {}},
        {"CopiesOf", [&](TfltLocation& f) { f.CopiesOf = l1.get(); }, {6}, {}},
        {"Transit yes", [](TfltLocation& f) { f.Transit = bfFilterYes; }, {2}, {}},
        {"Transit no", [](TfltLocation& f) { f.Transit = bfFilterNo; }, {1, 5, 6, 7, 8, 9}, {}},
        {"External yes", [](TfltLocation& f) { f.External = bfFilterYes; }, {3}, {}},
        {"External any", [](TfltLocation& f) { f.External = bfUnfiltered; }, {1, 2, 3, 5, 6, 7, 8, 9}, {}},
        {"StockFamily", [](TfltLocation& f) { f.StockFamilyID = 2; }, {5}, {}},
        {"Department", [](TfltLocation& f) { f.DepartmentID = 10; }, {1}, {}},
        {"Warehouse yes", [](TfltLocation& f) { f.Warehouse = bfFilterYes; }, {5}, {}},
        {"Vending yes", [](TfltLocation& f) { f.Vending = bfFilterYes; }, {5}, {}},
        {"Deleted yes", [](TfltLocation& f) { f.Deleted = bfFilterYes; }, {4}, {}},
        {"Deleted any", [](TfltLocation& f) { f.Deleted = bfUnfiltered; }, {1, 2, 4, 5, 6, 7, 8, 9}, {}},
        {"MasterTill", [](TfltLocation& f) { f.MasterTillID = 77; }, {6}, {}},
        {"LogicalIDNotInList", [](TfltLocation& f) { f.LogicalIDNotInList = QStringLiteral("1,2,x,9"); }, {5, 6, 7, 8}, {}},
        {"SuiteCatering no", [](TfltLocation& f) { f.SuiteCatering = bfFilterNo; }, {1, 2, 5, 7, 8}, {1, 2, 5, 7, 8, 9}},
        // The three differences.
        {"CopyCandidatesFor", [&](TfltLocation& f) { f.CopyCandidatesFor = l5.get(); }, {1, 2, 7, 8}, {1, 2, 5, 6, 7, 8, 9}},
        {"InOpenEvent yes", [](TfltLocation& f) { f.InOpenEvent = bfFilterYes; }, {5}, {1, 2, 5, 6, 7, 8, 9}},
        {"OpenStockTake yes", [](TfltLocation& f) { f.OpenStockTake = bfFilterYes; }, {7}, {1, 2, 5, 6, 7, 8, 9}},
        {"Warehouse no (NULL)", [](TfltLocation& f) { f.Warehouse = bfFilterNo; }, {1, 2, 6, 7, 8}, {1, 2, 6, 7, 8, 9}},
        {"Department with unassigned",
         [](TfltLocation& f) {
             // Locations 2, 6 and 9 have no family and 7 has an unknown one; both forms count
             // these as unassigned. Only the in-memory form also counts 8, whose family exists
             // with department 0.
             f.DepartmentID = 10;
             f.IncludeUnassignedStockFamily = true;
         },
         {1, 2, 6, 7, 9}, {1, 2, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        for (bool fromReference : {false, true}) {
            TmgrLocation m;
            m.LoadFromReferenceFlag = fromReference;
            c.set(m.Filter);
            m.Load();
            Set got;
            // The guard is held while the list is walked, so the objects cannot be exchanged
            // underneath the loop.
            auto g = m.LockList();
            for (const auto& o : m.GetList())
                got.insert(static_cast<TLocation*>(o.get())->LogicalID);
            // An empty memory set stands for "same as sql". A case whose in-memory result is empty
            // while its SQL result is not could therefore not be written in this table.
            const Set& want = fromReference && !c.memory.empty() ? c.memory : c.sql;
            EXPECT_EQ(got, want) << c.name << (fromReference ? " in memory" : " from the database");
        }
    }
}

// Time stands still until a test moves it, and both readings come from the same instant. The tick
// count keeps only the low 32 bits of the milliseconds, so it is good for differences and not as a
// date.
class SteppedClock : public platform::Clock {
public:
    QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    QDateTime now() const override { return at; }
    uint32_t ticks() const override { return uint32_t(at.toMSecsSinceEpoch()); }
};

TEST_P(LocationTest, StockQuestionsReadTheRowsAtMostEveryTenSeconds) {
    SteppedClock clock;
    // Declared after the clock, and so destroyed before it: the scope ends while the clock it
    // points to still exists.
    platform::ScopedClock scoped(&clock);
    auto l = store(1, QStringLiteral("Bar"));
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (%1, 5, 12.5, 3)")
             .arg(l->ID));
    EXPECT_DOUBLE_EQ(l->CalculatedStockQuantityOnHand(5), 12.5);
    Exec(QStringLiteral("update tblLocationStock set Quantity = 20"));
    clock.at = clock.at.addMSecs(9000);
    // Nine seconds after the first read both quantities come from the rows already held. On hand
    // still says 12.5 although the table has 20, and the load count stays at 1.
    EXPECT_DOUBLE_EQ(l->CalculatedStockQuantityOnOrder(5), 3);
    EXPECT_DOUBLE_EQ(l->CalculatedStockQuantityOnHand(5), 12.5);
    EXPECT_EQ(l->StocksCalc->Loads, 1);
    // Makes 10.5 seconds since the first read, past the limit, so the next question reads the
    // table again and finds 20.
    clock.at = clock.at.addMSecs(1500);
    EXPECT_DOUBLE_EQ(l->CalculatedStockQuantityOnHand(5), 20);
    EXPECT_EQ(l->StocksCalc->Loads, 2);
    // An item without a row counts as 0 and is no error.
    EXPECT_DOUBLE_EQ(l->CalculatedStockQuantityOnHand(6), 0);

    // One row by its location and stock item.
    TLocationStock one;
    one.Location.ID = l->ID;
    one.Stock.ID = 5;
    one.MatchByKey = true;
    one.Load();
    EXPECT_TRUE(one.DB->IsLoaded());
    EXPECT_DOUBLE_EQ(one.QuantityOnOrder, 3);

    TmgrLocationStock rows;
    // A list that has not been loaded adds up to 0.
    EXPECT_DOUBLE_EQ(rows.CalculatedQuantityOnHand(), 0);
    rows.Filter.LocationID = l->ID;
    rows.Filter.Warehouse = bfFilterNo;
    rows.Load();
    EXPECT_DOUBLE_EQ(rows.CalculatedQuantityOnHand(), 20);
    // The bar is no warehouse, so turning the filter round has to empty the list. Reload is needed
    // because the rows already held were chosen by the old filter.
    rows.Filter.Warehouse = bfFilterYes;
    rows.Reload();
    EXPECT_EQ(rows.GetCount(), 0);
}

TEST_P(LocationTest, StockRowReadByLocationAndItemIsUpdatedAndDeletedAlone) {
    auto bar = store(1, QStringLiteral("Bar"));
    auto cellar = store(2, QStringLiteral("Cellar"));
    // Each neighbour shares one key with the row under test: the second its location, the third
    // its item. An update or delete that named only one of the two keys would hit a neighbour.
    const struct { qint32 location, stock; double quantity; } rows[] = {
        {bar->ID, 5, 1}, {bar->ID, 6, 2}, {cellar->ID, 5, 3}};
    for (const auto& r : rows)
        Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity) values (%1, %2, %3)")
                 .arg(r.location)
                 .arg(r.stock)
                 .arg(r.quantity));
    const QString condition = QStringLiteral("LocationID = %1 and StockID = 5").arg(bar->ID);

    // Created before the load, so that the select checked at the end is among the recorded
    // statements.
    StatementLog log;
    TLocationStock one;
    one.Location.ID = bar->ID;
    one.Stock.ID = 5;
    one.MatchByKey = true;
    one.Load();
    ASSERT_TRUE(one.DB->IsLoaded());
    EXPECT_DOUBLE_EQ(one.Quantity, 1);

    one.Quantity = 9;
    one.SetChanged();
    one.Save();
    ASSERT_FALSE(one.DB->IsSaveErr());
    const QString quantities = QStringLiteral("select Quantity from tblLocationStock where LocationID = %1 and StockID = %2");
    EXPECT_DOUBLE_EQ(Raw(quantities.arg(bar->ID).arg(5)).toDouble(), 9);
    EXPECT_DOUBLE_EQ(Raw(quantities.arg(bar->ID).arg(6)).toDouble(), 2);
    EXPECT_DOUBLE_EQ(Raw(quantities.arg(cellar->ID).arg(5)).toDouble(), 3);

    one.SetRemoved();
    one.Save();
    ASSERT_FALSE(one.DB->IsSaveErr());
    // Two rows left, and none for the bar's item 5, means that the delete took that row alone.
    EXPECT_EQ(rowCount(QStringLiteral("tblLocationStock")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStock where LocationID = %1 and StockID = 5").arg(bar->ID)), 0);

    // The read named the row by both keys, a blank between the location
    // number and "and".
    const QStringList reads =
        log.Lines().filter(QStringLiteral("tblLocationStock"), Qt::CaseInsensitive).filter(QStringLiteral("select"), Qt::CaseInsensitive);
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_TRUE(reads.join(QLatin1Char('\n')).contains(condition)) << reads.join(QLatin1Char('\n')).toStdString();
}

TEST_P(LocationTest, SalesInEventAskedOnlyOfALocationAsLoaded) {
    auto l = store(1, QStringLiteral("Bar"));
    Exec(QStringLiteral("insert into tblSale (TillID, LocationID, EventID) values (1, %1, 8)").arg(l->ID));
    TLocation loaded;
    loaded.LoadFromReferenceFlag = false;
    loaded.ID = l->ID;
    loaded.Load();
    EXPECT_TRUE(loaded.HasSalesInEvent(8));
    EXPECT_FALSE(loaded.HasSalesInEvent(9));
    loaded.Description = QStringLiteral("Changed");
    loaded.SetChanged();
    // The sale is still in the table, but a location with unsaved changes answers false without
    // regard to it. False therefore does not prove that there are no sales; callers have to ask
    // before they change the object.
    EXPECT_FALSE(loaded.HasSalesInEvent(8));
    EXPECT_TRUE(loaded.CalculatedAvailableDuringPeriod(1, 2));
}

INSTANTIATE_TEST_SUITE_P(Engines, LocationTest, DB_ENGINES);

} // namespace
} // namespace venuetest
