// Volunteer groups at stands: stored with their event, location, group and
// expenses; lists leave out records whose event or location is gone unless
// asked for them; importing locations takes removed records back. Both
// engines.
#include <gtest/gtest.h>

#include "objects/events/eventvolunteergroup.h"
#include "tests/objects/events/eventfixture.h"

using namespace framework::bo;
using namespace objects;

namespace eventtest {
namespace {

// The fixture adds only group(), which saves a volunteer group and hands back the ID that later
// records point to.
class StandVolunteers : public EventTest {
protected:
    qint32 group(const QString& name) {
        venue::TVolunteerGroup g;
        g.Description = name;
        g.Save();
        return g.ID;
    }
};

TEST_P(StandVolunteers, RecordsKeepTheirGroupCountsAndExpensesAndListsFollowTheExistenceSwitches) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    const qint32 grill = location(102, QStringLiteral("Grill"));
    auto match = event(1, QStringLiteral("Match"), esProgress);
    auto fair = event(2, QStringLiteral("Fair"), esProgress);
    const qint32 rotary = group(QStringLiteral("Rotary"));
    venue::TVolunteerGroupExpense petrol;
    petrol.Description = QStringLiteral("Petrol");
    petrol.Save();

    TmgrEventLocationVolunteerGroup list;
    // The filter doubles as a template: Add() below gives the new record the filter's event. It
    // holds a plain pointer, so match has to outlive the list.
    list.Filter.Event = match.get();
    TEventLocationVolunteerGroup* r = list.Add();
    EXPECT_EQ(r->Event, match.get());
    EXPECT_FALSE(r->Expenses); // Clear never makes the subject list
    r->Clear();
    EXPECT_FALSE(r->Expenses);
    // The event is set again after Clear, so the rest of the test does not depend on what Clear
    // leaves in the record.
    r->Event = match.get();
    r->Location.ID = bar;
    r->VolunteerGroup.ID = rotary;
    r->StaffCount = 6;
    r->AdditionalStaff = 2;
    // Expenses is still null up to here, as the two checks above show; this call creates the list,
    // and the next line would dereference null without it.
    r->ActivateSubjects(true, false);
    venue::TEventLocationVolunteerGroupExpense* e = r->Expenses->Add();
    e->VolunteerGroupExpense.ID = petrol.ID;
    // The amount has three decimals on purpose. The column gives back 12.35, so 12.345 has been
    // rounded to two places by the time it is read.
    e->Expense = 12.345;
    r->Expenses->SetChanged();
    // One save stores the record and its expenses: the query below finds the expense row by the ID
    // the record has after this call.
    r->Save();
    ASSERT_GT(r->ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblEventLocationVolunteerGroup where ID = %1").arg(r->ID)), match->ID);
    EXPECT_EQ(Text(QStringLiteral("select Expense from tblEventLocationVolunteerGroupExpense where "
                                  "EventLocationVolunteerGroupID = %1").arg(r->ID)).toDouble(),
              12.35);
    // This record is built without a list, so nothing fills in its event and it must be set by
    // hand. It belongs to the other event, so the filtered load below must not return it.
    TEventLocationVolunteerGroup other;
    other.Event = fair.get();
    other.Location.ID = grill;
    other.VolunteerGroup.ID = rotary;
    other.Save();

    TmgrEventLocationVolunteerGroup read;
    read.Filter.Event = match.get();
    read.Load();
    ASSERT_EQ(read.GetCount(), 1);
    TEventLocationVolunteerGroup* back = read.GetItem(0);
    EXPECT_EQ(back->DisplayString(), QStringLiteral("Rotary"));
    EXPECT_EQ(back->Location.Description, QStringLiteral("Bar"));
    EXPECT_EQ(back->StaffCount, 6);
    back->ActivateSubjects(true, true);
    ASSERT_EQ(back->Expenses->GetCount(), 1);
    EXPECT_EQ(back->Expenses->GetItem(0)->DisplayString(), QStringLiteral("Petrol"));
    // The lookup returns the very object the list holds, not a copy, so the pointers can be
    // compared.
    EXPECT_EQ(read.ObjectByEventLocation(match.get(), &back->Location), back);

    // The fair's row gone: the default list leaves its record out, the
    // switches find it.
    Exec(QStringLiteral("delete from tblEvent where ID = %1").arg(fair->ID));
    // With no event in the filter, records of both events are candidates; only the Bar record of
    // the match still has its event row.
    TmgrEventLocationVolunteerGroup existing;
    existing.Load();
    EXPECT_EQ(existing.GetCount(), 1);
    TmgrEventLocationVolunteerGroup gone;
    gone.Filter.EventExists = bfFilterNo;
    gone.Load();
    ASSERT_EQ(gone.GetCount(), 1);
    EXPECT_EQ(gone.GetItem(0)->Location.ID, grill);
    // The two switches combine: the remaining record has lost its event but its Grill location
    // still exists, so asking for both to be missing leaves nothing.
    gone.Filter.LocationExists = bfFilterNo;
    gone.Reload();
    EXPECT_EQ(gone.GetCount(), 0);
}

TEST_P(StandVolunteers, ImportingLocationsAddsEachOnceAndTakesARemovedRecordBack) {
    location(101, QStringLiteral("Bar"));
    location(102, QStringLiteral("Grill"));
    auto match = event(1, QStringLiteral("Match"), esProgress);
    venue::TmgrLocation locations;
    locations.Load();
    ASSERT_EQ(locations.GetCount(), 2);
    TmgrEventLocationVolunteerGroup list;
    list.Filter.Event = match.get();
    EXPECT_TRUE(list.ImportEventLocations(match.get(), &locations));
    ASSERT_EQ(list.GetCount(), 2);
    list.GetItem(0)->SetRemoved();
    // The second import finds a record for both locations already there. The count stays at 2, and
    // the removed one is revived in its place instead of being added again.
    EXPECT_TRUE(list.ImportEventLocations(match.get(), &locations));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.GetItem(0)->IsRemoved());
    // A null location list is accepted and the call still reports success.
    EXPECT_TRUE(list.ImportEventLocations(match.get(), nullptr));
    list.SortByEventAndLocation();
    EXPECT_EQ(list.GetItem(0)->Location.Description, QStringLiteral("Bar"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StandVolunteers, DB_ENGINES);

} // namespace
} // namespace eventtest
