// Events: the look-ups of the sale road, the filters, the date texts, the
// e-mail triggers of a save, which loads rebuild the forecast lines, and
// the company details.
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "framework/db/director.h"
#include "objects/events/companydetails.h"
#include "objects/events/eventhistory.h"
#include "objects/venue/cashroom.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/events/eventfixture.h"

using namespace framework::bo;
using namespace objects;

namespace eventtest {
namespace {

class EventObjects : public EventTest {};

constexpr double kMidnight = 46001.0;  // a day's start
constexpr double kOneMinute = 1.0 / 1440;

TEST_P(EventObjects, RowRoundTripsEveryColumnAndNullFlagsReadAsDefaults) {
    auto e = event(12, QStringLiteral("Cup Final"), esProgress);
    e->EventTypeID = 3;
    e->DeliveryLeadTimeDays = 2;
    // The apostrophe checks that a quote in a text survives the trip to the server and back.
    e->PostedBy = QStringLiteral("o'brien");
    e->Budget = 1234.5;
    e->CashroomClosed = true;
    e->WantDisplay = false;
    // A stored event is marked changed before it is saved again; the later tests do the same after
    // each edit.
    e->SetChanged();
    e->Save();
    auto r = reload(e->ID);
    EXPECT_EQ(r->LogicalID, 12);
    EXPECT_EQ(r->EventTypeID, 3);
    EXPECT_EQ(r->GetProgressStateAsString(), QStringLiteral("Open"));
    EXPECT_EQ(r->PostedBy, QStringLiteral("o'brien"));
    EXPECT_DOUBLE_EQ(r->Budget, 1234.5);
    EXPECT_TRUE(r->CashroomClosed);
    EXPECT_FALSE(r->WantDisplay);
    EXPECT_DOUBLE_EQ(r->TimeStart, 46000.5);
    // Written by SQL to get values into the row that the object did not put there: a NULL flag and
    // a state number outside the known ones. WantDisplay was stored as false just before, so
    // reading true shows that NULL falls to the default, and state 7 reads as pending.
    Exec(QStringLiteral("update tblEvent set WantDisplay = NULL, ProgressStateID = 7 where ID = %1").arg(e->ID));
    r = reload(e->ID);
    EXPECT_TRUE(r->WantDisplay);
    EXPECT_TRUE(r->IsStatePending());
    EXPECT_FALSE(r->DB_GetSuiteADOClosed());
    // The setter reports success, and the getter, false a moment ago, then answers true.
    EXPECT_TRUE(r->DB_SetSuiteADOClosed(true));
    EXPECT_TRUE(r->DB_GetSuiteADOClosed());
}

TEST_P(EventObjects, ActiveEventAtALocationIsTheFirstOpenEventWithAStandThere) {
    // Each event rules out one wrong answer. The pending one is stored first at the bar but is not
    // open, and the one at the kiosk is open with a lower logical ID (2 against 3) but has no
    // stand at the bar.
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    auto pending = event(1, QStringLiteral("Pending"), esPending, {bar});
    auto second = event(3, QStringLiteral("Open later"), esProgress, {bar});
    auto elsewhere = event(2, QStringLiteral("Open at kiosk"), esProgress, {kiosk});
    TEvent e;
    ASSERT_TRUE(e.LoadFirstActiveEventAtLocation(bar));
    EXPECT_EQ(e.ID, second->ID);
    ASSERT_TRUE(e.LoadFirstPendingEventAtLocation(bar));
    EXPECT_EQ(e.ID, pending->ID);
    // Location 0 finds nothing and also empties the object: it still held the pending event from
    // the look-up before, and its ID is now 0. A caller must not count on the old event after a
    // failed look-up.
    EXPECT_FALSE(e.LoadFirstActiveEventAtLocation(0));
    EXPECT_EQ(e.ID, 0);
    EXPECT_FALSE(e.LoadFirstActiveEventAtLocation(999));
    // A till has no event of its own. The look-up goes through the till's location, here the
    // kiosk, and so finds the kiosk's event.
    Exec(QStringLiteral("insert into tblTill (ID, Description, LocationID) values (12, 'Till 12', %1)").arg(kiosk));
    ASSERT_TRUE(e.LoadFirstActiveEventAtTill(12));
    EXPECT_EQ(e.ID, elsewhere->ID);
}

// The dated look-up accepts a run starting at the very time; the list's
// in-memory test wants a start before it. A run ending at the time does not
// cover it; an end before day 1 is no end.
TEST_P(EventObjects, DatedLookUpAndTheListTestMeetAtTheRunBoundaries) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto finished = event(1, QStringLiteral("Finished"), esComplete, {bar});
    run(finished->ID, kMidnight, kMidnight + 0.5);
    auto open = event(2, QStringLiteral("Open run"), esProgress, {bar});
    // An end of 0 stores a run that is still open.
    run(open->ID, kMidnight + 1, 0);
    // At the exact start of a run the two look-ups part: the database takes start <= time, the
    // list start < time. So kMidnight gives the finished event from the database and none from the
    // list. At its end, kMidnight + 0.5, both give none.
    struct Case {
        const char* name;
        double time;
        qint32 dated;     // event the database look-up finds (0: none)
        qint32 inMemory;  // event the list finds
    } cases[] = {
        {"start of the finished run", kMidnight, finished->ID, 0},
        {"inside it", kMidnight + 0.25, finished->ID, finished->ID},
        {"its end", kMidnight + 0.5, 0, 0},
        {"before the open run", kMidnight + 0.75, 0, 0},
        {"start of the open run", kMidnight + 1, open->ID, 0},
        {"a year into the open run", kMidnight + 366, open->ID, open->ID},
    };
    TmgrEvent list;
    list.LoadFromReferenceFlag = false;
    list.LoadFromDB();
    for (const Case& c : cases) {
        TEvent e;
        // A failed look-up is turned into 0, so that "none" can stand in the same column as the
        // event IDs.
        EXPECT_EQ(e.LoadFirstDatedEventAtLocation(bar, c.time) ? e.ID : 0, c.dated) << c.name;
        TEvent* found = list.ObjectByLocationAndTime(bar, c.time);
        EXPECT_EQ(found ? found->ID : 0, c.inMemory) << c.name;
    }
    TEvent e;
    // A time that is no number finds nothing and does not reach a match by accident. Location 0
    // finds nothing either, even at a time inside the finished run.
    EXPECT_FALSE(e.LoadFirstDatedEventAtLocation(bar, std::nan("")));
    EXPECT_FALSE(e.LoadFirstDatedEventAtLocation(0, kMidnight + 0.25));
}

// The events of a captured sale: its location by logical ID unless that
// location is deleted (a NULL flag is not) or unknown, else its till's; the
// runs there that cover the sale's time, one without an end included.
TEST_P(EventObjects, ACapturedSaleFindsTheEventsWhoseRunAtItsLocationCoversIt) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    location(103, QStringLiteral("Gone"));
    Exec(QStringLiteral("update tblLocation set IsDeleted = 'Y' where ID = 103"));
    Exec(QStringLiteral("update tblLocation set IsDeleted = NULL where ID = 102"));
    // The till stands at the bar, so each sale that falls back on its till gets the bar's events.
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID) values (12, 12, 'Till 12', %1)").arg(bar));
    auto night = event(1, QStringLiteral("Bar night"), esComplete, {bar});
    run(night->ID, kMidnight, kMidnight + 0.5);
    auto next = event(2, QStringLiteral("Bar next day"), esPending, {bar});
    run(next->ID, kMidnight + 1, kMidnight + 1.5);
    auto fair = event(3, QStringLiteral("Kiosk fair"), esProgress, {kiosk});
    run(fair->ID, kMidnight, 0);
    // The two open runs differ in how they lack an end: this one is forced to NULL, while the one
    // stored next keeps what the save makes of 0. Both have to count as open.
    Exec(QStringLiteral("update tblEventHistory set EndTime = NULL where EventID = %1").arg(fair->ID));
    auto also = event(4, QStringLiteral("Also at the bar"), esProgress, {bar});
    run(also->ID, kMidnight + 0.2, 0);
    // The state of an event plays no part, only its runs: closed, pending and open events are all
    // found. At kMidnight + 0.25 the bar has the night's run (0 to 0.5) and the open one (from
    // 0.2). At + 0.1 the open one has not begun, so the night's is alone. At + 1.5 the second
    // day's run still counts, as its end is included here, unlike in the dated look-up above.
    struct Case {
        const char* name;
        qint32 locationLogicalID;
        double saleDate;
        QList<qint32> events;
    } cases[] = {
        {"the till's location", 0, kMidnight + 0.25, {night->ID, also->ID}},
        {"the sale's location, a NULL deleted flag", 102, kMidnight + 0.25, {fair->ID}},
        {"a run without an end, a year on", 102, kMidnight + 366, {fair->ID}},
        {"a deleted location: the till's", 103, kMidnight + 0.1, {night->ID}},
        {"an unknown location: the till's", 555, kMidnight + 1.2, {next->ID, also->ID}},
        {"the end of a run is still in it", 0, kMidnight + 1.5, {next->ID, also->ID}},
        {"before every run", 0, kMidnight - 0.1, {}},
    };
    // One list serves all cases, so each load has to replace what the case before left in it.
    TmgrEvent list;
    list.LoadFromReferenceFlag = false;
    qint32 saleID = 0;
    for (const Case& c : cases) {
        ++saleID;
        // The values are bound as parameters, the date as a date, so neither engine has to read it
        // from text. The till's logical ID is 12 in each sale; only the location and the time
        // vary.
        ASSERT_TRUE(global()
                        ->Run(QStringLiteral("insert into tblCapturedSaleNew (ID, TillLogicalID, LocationLogicalID, SaleDate) "
                                             "values (?, 12, ?, ?)"),
                              {framework::db::SqlInt(saleID), framework::db::SqlInt(c.locationLogicalID), framework::db::SqlDate(c.saleDate)})
                        ->IsSuccessful());
        EXPECT_EQ(list.LoadCapturedSaleOverlapping(saleID), c.events.size()) << c.name;
        QList<qint32> got;
        for (int i = 0; i < list.GetCount(); ++i) {
            got << list.GetItem(i)->ID;
            EXPECT_TRUE(list.GetItem(i)->DB->IsLoaded()) << c.name;
        }
        // The load promises no order, so the IDs are sorted. The expected lists are written in the
        // order the events were stored and rely on later events having higher IDs.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.events) << c.name;
    }
    EXPECT_EQ(list.LoadCapturedSaleOverlapping(999), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.LoadCapturedSaleOverlapping(0), 0);
}

// Quantities and times that are no number or no date never reach the
// server: the save fails and the row stays as it was.
TEST_P(EventObjects, NoNumberAndImpossibleDatesAreRefusedBeforeTheServer) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    // Each case has a single bad value, so the refusal can be traced to it. Dates count in days,
    // with 46001 on 10 December 2025: 3000000 falls in about the year 10113, and -700000 some 17
    // years before year 1.
    struct Case {
        const char* name;
        double start, budget;
    } cases[] = {
        {"start not a number", std::nan(""), 0},
        {"start past year 9999", 3000000.0, 0},
        {"start before year 1", -700000.0, 0},
        {"budget infinite", 46000.5, HUGE_VAL},
    };
    for (const Case& c : cases) {
        TEvent e;
        e.Description = QLatin1String(c.name);
        e.TimeStart = c.start;
        e.TimeEnd = 46000.9;
        e.Budget = c.budget;
        e.Save();
        EXPECT_TRUE(e.DB->IsSaveErr()) << c.name;
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEvent")), 0);
    // The same rule for an update: the stored row must keep its old end, the 46000.9 that the
    // fixture gave it, and not take NULL or a part of the edit.
    auto stored = event(1, QStringLiteral("Stored"), esProgress, {bar});
    stored->TimeEnd = std::nan("");
    stored->SetChanged();
    stored->Save();
    EXPECT_TRUE(stored->DB->IsSaveErr());
    EXPECT_DOUBLE_EQ(reload(stored->ID)->TimeEnd, 46000.9);
    // A stand-sheet line with a count that is no number.
    TEventLocationStock line;
    // Only the count is no number; the other fields are ordinary, so the failed save is down to
    // the count.
    line.EventID = stored->ID;
    line.LocationID = bar;
    line.StockID = 55;
    line.PhysicalEndQty = std::nan("");
    line.Save();
    EXPECT_TRUE(line.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocationStock")), 0);
    // The refusal is also reported in a message box, so the handler must have collected the text.
    EXPECT_TRUE(handler().boxes.join('\n').contains(QStringLiteral("no number or date"))) << handler().boxes.join('\n').toStdString();
}

// An event's runs: the open one, the first finished one, the one covering
// a time (its end does not); deposits kept per event, amounts as stored.
TEST_P(EventObjects, RunsAnswerTheOpenFinishedAndCoveringRunAndDepositsFilterByEventAndID) {
    auto e = event(1, QStringLiteral("Twice opened"), esProgress);
    run(e->ID, kMidnight, kMidnight + 0.25);
    run(e->ID, kMidnight + 1, kMidnight + 1.25);
    run(e->ID, kMidnight + 2, 0);
    // The runs were saved through other objects after this event had been read, so its subjects
    // are loaded here, before History is used.
    e->ActivateSubjects_SkipReconcile(true);
    TmgrEventHistory& runs = *e->History;
    ASSERT_EQ(runs.GetCount(), 3);
    ASSERT_NE(runs.ObjectByStart(), nullptr);
    // ObjectByStart gives the run that has started and not ended, the third one.
    EXPECT_DOUBLE_EQ(runs.ObjectByStart()->StartTime, kMidnight + 2);
    ASSERT_NE(runs.ObjectByStop(), nullptr);
    // Two runs have ended; ObjectByStop gives the earlier of them.
    EXPECT_DOUBLE_EQ(runs.ObjectByStop()->StartTime, kMidnight);
    EXPECT_EQ(runs.ObjectByTime(kMidnight + 1), nullptr);  // a start at the time is not before it
    ASSERT_NE(runs.ObjectByTime(kMidnight + 1.1), nullptr);
    EXPECT_DOUBLE_EQ(runs.ObjectByTime(kMidnight + 1.1)->StartTime, kMidnight + 1);
    EXPECT_EQ(runs.ObjectByTime(kMidnight + 1.25), nullptr);  // nor is an end at it
    // The open run covers a time 398 days after its start, as it has no end to pass.
    EXPECT_NE(runs.ObjectByTime(kMidnight + 400), nullptr);   // the open run

    auto other = event(2, QStringLiteral("Other"), esPending);
    QList<qint32> ids;
    // Two deposits for the first event and one for the other, so filtering by event gives 2 and no
    // filter gives 3. Only the ID of the deposit's event is set, which is enough to store the
    // link.
    for (auto [eventID, amount] : {std::pair{e->ID, 12.346}, {e->ID, 20.0}, {other->ID, 5.0}}) {
        TDeposit d;
        d.Event.ID = eventID;
        d.Description = QStringLiteral("Deposit");
        d.Deposit = amount;
        d.Created = kMidnight;
        d.Save();
        ASSERT_FALSE(d.DB->IsSaveErr());
        ids << d.ID;
    }
    // Amounts are kept to two decimals: 12.346 is stored as 12.35, while 20 stays as it is.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Deposit from tblEventDeposit where ID = %1").arg(ids[0])).toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Deposit from tblEventDeposit where ID = %1").arg(ids[1])).toDouble(), 20);
    // An empty list and an event ID of 0 each mean "no filter". When both are given, both must
    // hold: the last case asks for the first event's deposits among the other event's one and gets
    // none.
    struct Case {
        const char* name;
        qint32 eventID;
        QString idList;
        qsizetype count;
    } cases[] = {
        {"the event, an empty list", e->ID, QString(), 2},
        {"every event", 0, QString(), 3},
        {"a list with an item that is no number", 0, QStringLiteral("x,%1").arg(ids[2]), 1},
        {"list and event that do not meet", e->ID, QString::number(ids[2]), 0},
    };
    // Both roads, the shared reference and the database, must give the same count for the same
    // filter.
    for (const Case& c : cases)
        for (bool fromDatabase : {false, true}) {
            if (fromDatabase && c.idList.contains(QLatin1Char('x')))
                continue;  // the database clause refuses a list that is not numbers
            TmgrDeposit list;
            list.EventID = c.eventID;
            list.IDList = c.idList;
            list.LoadFromReferenceFlag = !fromDatabase;
            list.Load();
            EXPECT_EQ(list.GetCount(), c.count) << c.name << (fromDatabase ? " (database)" : " (reference)");
        }
}

// A deposit's event is the whole event, read with the deposit however the
// deposit is read; a missing event leaves the number stored.
TEST_P(EventObjects, ADepositReadsItsEventWithItAndNamesItInItsInformationString) {
    auto e = event(12, QStringLiteral("Cup Final"), esProgress);
    auto store = [](qint32 eventID) {
        TDeposit d;
        d.Event.ID = eventID;
        d.Description = QStringLiteral("Hire");
        d.Deposit = 50;
        d.Save();
        EXPECT_FALSE(d.DB->IsSaveErr());
        return d.ID;
    };
    // The second deposit names event 999, which is not stored, and the third names no event.
    const qint32 withEvent = store(e->ID), missing = store(999), none = store(0);
    // A missing event is told from no event by the number alone: 999 is kept, while logical ID and
    // name are empty in both cases.
    struct Case {
        qint32 id;
        qint32 eventID, logicalID;
        const char* information;
    } cases[] = {
        {withEvent, e->ID, 12, "Event:Cup Final"},
        {missing, 999, 0, "Event:"},
        {none, 0, 0, "Event:"},
    };
    enum Way { singleFromDatabase, singleFromReference, listFromDatabase, listFromReference };
    for (Way way : {singleFromDatabase, singleFromReference, listFromDatabase, listFromReference})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "way " << int(way) << ", deposit " << c.id);
            TDeposit single;
            TmgrDeposit list;
            // Points at the object under test, the single deposit or the list's item, so that one
            // set of checks serves all four ways. The item belongs to the list, which lives until
            // the end of the round.
            const TDeposit* d = &single;
            if (way == singleFromDatabase || way == singleFromReference) {
                single.ID = c.id;
                single.LoadFromReferenceFlag = way == singleFromReference;
                single.Load();
            } else {
                list.IDList = QString::number(c.id);
                list.LoadFromReferenceFlag = way == listFromReference;
                list.Load();
                ASSERT_EQ(list.GetCount(), 1);
                d = list.GetItem(0);
            }
            EXPECT_EQ(d->Description, QStringLiteral("Hire"));
            EXPECT_EQ(d->Event.ID, c.eventID);
            EXPECT_EQ(d->Event.LogicalID, c.logicalID);
            // The stored event is open, so the state shows that more than the number and name was
            // read. A logical ID of 0 marks the cases where no event was found, and there the
            // state must not read as open.
            EXPECT_EQ(d->Event.IsStateProgress(), c.logicalID != 0);
            EXPECT_EQ(d->InformationString(), QLatin1String(c.information));
        }

    // Saved again, the deposit of the missing event keeps its number.
    TDeposit again;
    again.ID = missing;
    again.LoadFromReferenceFlag = false;
    again.Load();
    // Only the amount is edited. The save writes the event's number again with it, so if the
    // failed read of event 999 had emptied the number, the row would now lose it.
    again.Deposit = 60;
    again.SetChanged();
    again.Save();
    ASSERT_FALSE(again.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblEventDeposit where ID = %1").arg(missing)), 999);
    // Clear empties the event with the rest.
    again.Clear();
    EXPECT_EQ(again.Event.ID, 0);
    EXPECT_EQ(again.InformationString(), QStringLiteral("Event:"));
}

// With the event objects installed a cash-room drop owns a whole event,
// read through the event reference, whether the drop is read alone or in a
// list; a drop whose event is missing keeps its number.
TEST_P(EventObjects, ACashRoomDropOwnsTheEventKind) {
    auto e = event(12, QStringLiteral("Cup Final"), esProgress);
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto store = [&](qint32 eventID, qint32 number) {
        venue::TCashroom c;
        // Event is held through a pointer, and installing the event objects decides which kind a
        // new drop gets. The cast proves that it is the whole event before anything is stored in
        // it.
        EXPECT_NE(dynamic_cast<TEvent*>(c.Event.get()), nullptr);
        c.Event->ID = eventID;
        c.Location.ID = bar;
        c.DropNumber = number;
        c.Save();
        EXPECT_FALSE(c.DB->IsSaveErr());
        return c.ID;
    };
    const qint32 withEvent = store(e->ID, 1), missing = store(999, 2);
    // Each drop is read alone and through a list. Event 999 is not stored, so its drop must keep
    // the number and show an empty name.
    for (bool inList : {false, true})
        for (auto [id, eventID, logicalID, description] :
             {std::tuple{withEvent, e->ID, 12, "Cup Final"}, std::tuple{missing, 999, 0, ""}}) {
            SCOPED_TRACE(testing::Message() << (inList ? "list" : "alone") << ", drop " << id);
            venue::TCashroom alone;
            venue::TmgrCashroom list;
            venue::TCashroom* c = &alone;
            if (inList) {
                list.LoadFromReferenceFlag = false;
                list.Filter.IDList = QString::number(id);
                list.Load();
                ASSERT_EQ(list.GetCount(), 1);
                c = list.GetItem(0);
                // Reading the list is followed by a call for the objects its item owns; the drop
                // read alone has them after Load.
                c->LoadOwned();
            } else {
                alone.ID = id;
                alone.LoadFromReferenceFlag = false;
                alone.Load();
            }
            auto* owned = dynamic_cast<TEvent*>(c->Event.get());
            ASSERT_NE(owned, nullptr);
            EXPECT_EQ(owned->ID, eventID);
            EXPECT_EQ(owned->LogicalID, logicalID);
            EXPECT_EQ(owned->Description, QLatin1String(description));
            // Only the start of the text is checked. "Till:" directly after the name shows that
            // nothing else came in between, also when the name is empty.
            EXPECT_TRUE(c->InformationString().startsWith(QStringLiteral("Event:%1 Till:").arg(QLatin1String(description))))
                << c->InformationString().toStdString();
        }
}

TEST_P(EventObjects, MidnightOfStartDateFromFailsInMemoryButPassesTheDatabaseClause) {
    // The two events start on the same day, one exactly at midnight and one a quarter of a day
    // later.
    auto e = event(1, QStringLiteral("At midnight"), esPending);
    e->TimeStart = kMidnight;
    e->TimeEnd = kMidnight + 0.5;
    e->SetChanged();
    e->Save();
    auto later = event(2, QStringLiteral("Later"), esPending);
    later->TimeStart = kMidnight + 0.25;
    later->TimeEnd = kMidnight + 0.5;
    later->SetChanged();
    later->Save();
    TmgrEvent fromDB;
    fromDB.LoadFromReferenceFlag = false;
    // 0.3 lies after both starts (0 and 0.25), yet both events are found, so the filter goes back
    // to the start of the day. From the database an event starting at that very midnight is
    // included.
    fromDB.Filter.StartDateFrom = kMidnight + 0.3;  // any time of that day
    fromDB.LoadFromDB();
    EXPECT_EQ(fromDB.GetCount(), 2);
    // The same filter on the reference copy: the start must lie after midnight, so the first event
    // drops out and only the later one is left.
    TmgrEvent inMemory;
    inMemory.Filter.StartDateFrom = kMidnight + 0.3;
    inMemory.Load();
    ASSERT_EQ(inMemory.GetCount(), 1);
    EXPECT_EQ(inMemory.GetItem(0)->ID, later->ID);
}

TEST_P(EventObjects, FiltersParseTheirListsEscapeLikeAndTreatTypeZeroAsTheySay) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    // The names differ by the percent sign. The filter "0% r" fits only "100% Rock" if the sign is
    // taken literally. As a wildcard it would also fit "100 Rock", which has a 0 with " r" further
    // on. The small r shows that case does not matter.
    auto five = event(5, QStringLiteral("100% Rock"), esPending, {bar});
    auto six = event(6, QStringLiteral("100 Rock"), esPending);
    auto seven = event(7, QStringLiteral("Jazz"), esProgress);
    // Gives logical IDs in rising order, so the comparisons do not depend on the order of the
    // load.
    auto ids = [](TmgrEvent& m) {
        QList<qint32> out;
        for (int i = 0; i < m.GetCount(); ++i)
            out << m.GetItem(i)->LogicalID;
        std::sort(out.begin(), out.end());
        return out;
    };
    // Builds a fresh list for each question, so no filter carries over, and lets the caller set
    // the filter before the load reads it.
    auto load = [&](bool fromDB, const std::function<void(TfltEvent&)>& set) {
        auto m = std::make_unique<TmgrEvent>();
        set(m->Filter);
        if (fromDB) {
            m->LoadFromReferenceFlag = false;
            m->LoadFromDB();
        } else {
            m->Load();
        }
        return m;
    };
    for (bool fromDB : {false, true}) {
        SCOPED_TRACE(fromDB ? "database" : "in memory");
        EXPECT_EQ(ids(*load(fromDB, [](TfltEvent& f) { f.LogicalIDList = QStringLiteral("5,7"); })), (QList<qint32>{5, 7}));
        EXPECT_EQ(ids(*load(fromDB, [](TfltEvent& f) { f.Description = QStringLiteral("0% r"); })), (QList<qint32>{5}));
        // Only event 5 was given a stand at the bar.
        EXPECT_EQ(ids(*load(fromDB, [&](TfltEvent& f) { f.LocationIDList = QString::number(bar); })), (QList<qint32>{5}));
        EXPECT_EQ(ids(*load(fromDB, [](TfltEvent& f) { f.StateProgress = bfFilterYes; })), (QList<qint32>{7}));
    }
    // "5,x,7": in memory x is no logical ID; the database load refuses a
    // list that is not digits and commas rather than pass it on.
    EXPECT_EQ(ids(*load(false, [](TfltEvent& f) { f.LogicalIDList = QStringLiteral("5,x,7"); })), (QList<qint32>{5, 7}));
    EXPECT_EQ(ids(*load(true, [](TfltEvent& f) { f.LogicalIDList = QStringLiteral("5) or (1=1"); })), QList<qint32>{});
    // An empty item, a letter and a negative number: none of them may pass for logical ID 6.
    EXPECT_FALSE(six->LogicalIDExistsInIDList(QStringLiteral(",x,-6")));
    // Type 0: any type in memory, type 0 exactly in the database.
    seven->EventTypeID = 4;
    seven->SetChanged();
    seven->Save();
    EXPECT_EQ(ids(*load(false, [](TfltEvent& f) { f.EventTypeSet = true; })), (QList<qint32>{5, 6, 7}));
    EXPECT_EQ(ids(*load(true, [](TfltEvent& f) { f.EventTypeSet = true; })), (QList<qint32>{5, 6}));
    // The first argument is the event to leave out of the search. With 0 the number 5 is taken;
    // with the ID of event 5 itself it is free, so an event can keep its own number.
    EXPECT_TRUE(EventLogicalIDExists(0, 5));
    EXPECT_FALSE(EventLogicalIDExists(five->ID, 5));
    EXPECT_TRUE(EventNameExists(0, QStringLiteral("Jazz")));
}

TEST_P(EventObjects, DateTextsAndPeriodOverlap) {
    TEvent e;
    // A start equal to the end gives a single time. Half a day after midnight is 12:00.
    e.TimeStart = e.TimeEnd = kMidnight + 0.5;
    EXPECT_EQ(e.DatesAsString(), QStringLiteral("Wed 10 Dec 2025 , 12:00"));
    // An end on the same day adds only its time, 0.75 being 18:00. An end on the next day brings
    // in both dates, and the comma goes.
    e.TimeEnd = kMidnight + 0.75;
    EXPECT_EQ(e.DatesAsString(), QStringLiteral("Wed 10 Dec 2025 , 12:00 to 18:00"));
    e.TimeEnd = kMidnight + 1.25;
    EXPECT_EQ(e.DatesAsString(), QStringLiteral("Wed 10 Dec 2025 12:00 to Thu 11 Dec 2025 06:00"));
    // The event ends at kMidnight + 1.25, so it shares the first quarter of this period. A period
    // that begins exactly at that end shares nothing.
    EXPECT_TRUE(e.CalculatedOccurringDuringPeriod(kMidnight + 1, kMidnight + 2));
    EXPECT_FALSE(e.CalculatedOccurringDuringPeriod(kMidnight + 1.25, kMidnight + 2));  // touching
    // An event that was not posted has an empty text, not the date of day 0.
    EXPECT_EQ(e.PostedDateAsString(), QString());
}

// Saving a Closed event whose cash room closed in the same edit fires the
// three triggers once; a second save fires nothing (what was stored is
// what the next save is measured against).
TEST_P(EventObjects, TriggersFireOnceAfterTheSaveThatStoredTheChange) {
    QStringList fired;
    // Each call is kept as "trigger:logical ID:type". The hook is global and refers to the local
    // list; the fixture clears it after the test.
    EventEmailTrigger() = [&](TEventEmailTrigger t, qint32 logical, qint32 type) {
        fired << QStringLiteral("%1:%2:%3").arg(int(t)).arg(logical).arg(type);
    };
    // Storing an open event fires nothing, so the list below holds only the calls of the edit.
    auto e = event(9, QStringLiteral("Gala"), esProgress);
    e->EventTypeID = 4;
    e->ProgressState = esComplete;
    e->CashroomClosed = true;
    e->SetChanged();
    e->Save();
    // Two changes in one save: closing the event gives trigger 0 and closing the cash room gives 1
    // and 2, as the second half of the test shows for each alone.
    EXPECT_EQ(fired, (QStringList{"0:9:4", "1:9:4", "2:9:4"}));
    fired.clear();
    // Marked changed but with the same values. What fires is a difference from the stored row, not
    // the fact of a save.
    e->SetChanged();
    e->Save();
    EXPECT_TRUE(fired.isEmpty()) << fired.join(' ').toStdString();
    // A fresh object has to measure itself against what it has read. If it began from an empty
    // state, the closed event would fire again here.
    auto again = reload(e->ID);
    again->SetChanged();
    again->Save();
    EXPECT_TRUE(fired.isEmpty());
    // Closing the cash room of an event closed earlier: two triggers.
    auto other = event(10, QStringLiteral("Fair"), esComplete);
    EXPECT_EQ(fired, (QStringList{"0:10:0"}));  // stored Closed
    fired.clear();
    other->CashroomClosed = true;
    other->SetChanged();
    other->Save();
    EXPECT_EQ(fired, (QStringList{"1:10:0", "2:10:0"}));
}

TEST_P(EventObjects, BatchStoreOfTheDataAccessCalls) {
    event(1, QStringLiteral("One"), esPending);
    event(2, QStringLiteral("Two"), esPending);
    TEventStakkum store;
    const int all = store.CreateStak();
    // The second store is narrowed by a list and has a handle of its own, so taking from it leaves
    // the first as it was.
    const int set = store.CreateStakSet(QStringLiteral("2"));
    EXPECT_NE(all, set);
    TEvent popped;
    // Taking an event removes it from its store: the one event comes out once, and the next call
    // finds nothing.
    ASSERT_TRUE(store.PopStak(set, &popped));
    EXPECT_EQ(popped.LogicalID, 2);
    EXPECT_FALSE(store.PopStak(set, &popped));
    // A store can be closed with events still in it. Its handle is then gone, so closing it again
    // fails.
    EXPECT_TRUE(store.CloseStack(all));
    EXPECT_FALSE(store.CloseStack(all));
}

// A subject load of an event read from the database rebuilds its forecast
// lines; a load with SkipReconcile, a new event's and the look-ups of the
// sale road never do, even on an object whose subjects a load refreshes.
TEST_P(EventObjects, OnlyAPlainSubjectLoadRebuildsTheForecastLines) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto open = event(5, QStringLiteral("Derby"), esProgress, {bar});
    // The run is open from 46000.5, so the look-ups at 46000.7 below do find the event.
    run(open->ID, 46000.5, 0);
    QList<std::pair<qint32, qint32>> rebuilt;  // event ID, department
    // Stands in for the forecast and only notes who asked and for which department.
    EventStockReconcile() = [&](TEvent& e, qint32 department) { rebuilt.append({e.ID, department}); };
    // A plain activation passes department 0, the call by department passes its own. In the second
    // case the refresh loads the subjects again, so the event is noted twice. The look-ups first
    // create the subjects, because an object without any would have nothing to refresh and the
    // empty result would prove nothing.
    struct Case {
        const char* path;
        std::function<void(TEvent&)> load;
        QList<std::pair<qint32, qint32>> expected;
    } const cases[] = {
        {"plain activation", [](TEvent& e) { e.ActivateSubjects(true, false); }, {{open->ID, 0}}},
        {"activation again, refreshed", [](TEvent& e) { e.ActivateSubjects(true, false), e.ActivateSubjects(true, true); },
         {{open->ID, 0}, {open->ID, 0}}},
        {"by department", [](TEvent& e) { e.ReconcileStockRecordsByDepartment(7); }, {{open->ID, 7}}},
        {"without reconciling", [](TEvent& e) { e.ActivateSubjects_SkipReconcile(true); }, {}},
        {"flag set", [](TEvent& e) { e.SkipReconcile = true, e.ActivateSubjects(true, false); }, {}},
        {"active at the location", [&](TEvent& e) { e.CreateSubjects(), e.LoadFirstActiveEventAtLocation(bar); }, {}},
        {"dated at the location", [&](TEvent& e) { e.CreateSubjects(), e.LoadFirstDatedEventAtLocation(bar, 46000.7); }, {}},
        {"first active", [](TEvent& e) { e.CreateSubjects(), e.LoadFirstActiveEvent(); }, {}},
        {"completing the stands' stock", [](TEvent& e) { e.CompleteEventLocationStocks(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        rebuilt.clear();
        // A fresh object for each case, so that neither loaded subjects nor the flag carry over.
        auto e = reload(open->ID);
        c.load(*e);
        EXPECT_EQ(rebuilt, c.expected);
        // This case sets the flag itself, so it is left out. In the others, including those that
        // skip the rebuild for a while, the flag must be off again, or later loads on the same
        // object would no longer rebuild. The path is made a string because comparing the bare
        // pointers would compare addresses.
        if (std::string(c.path) != "flag set") {
            EXPECT_FALSE(e->SkipReconcile) << "the flag is left as it was found";
        }
        // The look-ups must really have ended on the event; an empty list of rebuilds would also
        // come from a look-up that found nothing.
        EXPECT_EQ(e->ID, open->ID);
    }
    rebuilt.clear();
    TmgrEvent list;
    list.LoadFromReferenceFlag = false;
    EXPECT_NE(list.ObjectByLocationAndTime(bar, 46000.7), nullptr);
    TEvent fresh;
    fresh.ActivateSubjects(true, false);
    EXPECT_TRUE(rebuilt.isEmpty()) << "a list's look-up and an event never stored rebuild nothing";
    // Completing the stands' stock loads them and changes nothing.
    auto completed = reload(open->ID);
    completed->CompleteEventLocationStocks();
    ASSERT_NE(completed->Locations, nullptr);
    EXPECT_EQ(completed->Locations->GetCount(), 1);
    // Had the load marked the stand or the event as changed, a later save would write rows nobody
    // had edited.
    EXPECT_FALSE(completed->Locations->GetItem(0)->IsChanged());
    EXPECT_FALSE(completed->IsChanged());

    // Without forecasting in the program the stands still load.
    EventStockReconcile() = nullptr;
    // With no hook set, activation has nothing to call: the one stand is loaded and Stocks stays
    // null. Code that uses Stocks must expect that.
    auto plain = reload(open->ID);
    plain->ActivateSubjects(true, false);
    EXPECT_EQ(plain->Locations->GetCount(), 1);
    EXPECT_EQ(plain->Stocks, nullptr);
}

// The company details are options 4, 6 to 12, 14, 15, 13, then 16 to 27;
// option 5 is none of them.
TEST_P(EventObjects, CompanyDetailsAreTheirOptionsInTheirOrder) {
    // Each option's value carries its own number, so the text read back shows which option landed
    // in which place. Option 5 is stored too, to show that it is passed over.
    for (qint32 id = 4; id <= 27; ++id)
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, 'v%1', 'Option %1')").arg(id));
    TCompanyDetails details;
    details.Load();
    EXPECT_EQ(details.CompanyName(), QStringLiteral("v4"));
    QStringList read;
    for (const QString& t : details.Texts)
        read << t;
    // The place in Texts is not the option's ID: 4 is at 0, 6 to 12 are at 1 to 7, 14 and 15 at 8
    // and 9, 13 at 10, and 16 to 27 at 11 to 22.
    EXPECT_EQ(read.join(QLatin1Char(',')), QStringLiteral("v4,v6,v7,v8,v9,v10,v11,v12,v14,v15,v13,v16,v17,v18,v19,v20,v21,v22,v23,"
                                                          "v24,v25,v26,v27"));
    details.SetCompanyName(QStringLiteral("Kelvo Park's"));
    // Place 10 is option 13, the one out of numerical order; a save that wrote by plain counting
    // would put this text elsewhere.
    details.Texts[10] = QStringLiteral("thirteen");
    EXPECT_TRUE(details.Save());
    EXPECT_EQ(SystemOptionValueByID(4), QStringLiteral("Kelvo Park's"));
    EXPECT_EQ(SystemOptionValueByID(13), QStringLiteral("thirteen"));
    // Option 5 has no place in the details, so the save must leave its value alone.
    EXPECT_EQ(SystemOptionValueByID(5), QStringLiteral("v5"));
    details.Clear();
    EXPECT_TRUE(details.CompanyName().isEmpty());

    // An option without a row: the others are written, the save says so.
    Exec(QStringLiteral("delete from tblSystemOption where ID = 27"));
    // The row was deleted by SQL behind the shared reference's back, so the reference is told to
    // read again; otherwise the load could still find the old value.
    SystemOptionRef->MarkForReload();
    details.Load();
    // Place 22 is option 27, the deleted one. It reads as empty and does not make the load fail.
    EXPECT_TRUE(details.Texts[22].isEmpty());
    details.SetCompanyName(QStringLiteral("Kelvo"));
    // False does not mean that nothing was stored: the company name below has been written. A
    // caller must not take the failure as a rollback.
    EXPECT_FALSE(details.Save());
    EXPECT_EQ(SystemOptionValueByID(4), QStringLiteral("Kelvo"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EventObjects, DB_ENGINES);

} // namespace
} // namespace eventtest
