// Event start and stop: the checks, the procedure calls in their order,
// the one transaction of each, and what stays untouched.
#include <gtest/gtest.h>

#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "objects/events/eventinstall.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/events/eventfixture.h"

using namespace objects;
using namespace framework::db;

namespace eventtest {
namespace {

// Each case starts with a fresh fixture, so `calls` is empty at its start. Procedure bodies are
// looked up by name in a registry that outlives the fixture, which is why a replaced body has to
// be undone in TearDown.
class StartStop : public EventTest {
protected:
    // The bodies that record() installs hold a pointer to this fixture. They have to be replaced
    // before the fixture is destroyed, or a later test calling one would write to a dead `calls`.
    void TearDown() override {
        // Put back the bodies a test replaced.
        RegisterFrameworkProcedures();
        RegisterEventProcedures(true);
        EventTest::TearDown();
    }
    // Replaces the procedure's body by one that records the call (and
    // fails when told to).
    void record(const char* name, bool fail = false) {
        // The lambda keeps the `name` pointer, not a copy of the text, so callers must pass
        // strings that outlive the registration, such as literals.
        RegisterProcedure(QLatin1String(name), [this, name, fail](TProcContext&, const TSqlValues& a) -> TRows {
            QStringList args;
            for (const auto& v : a)
                args << v.value.toString();
            // The call is noted before the failure is thrown, so a refused procedure still appears
            // in the list. Arguments 4 and 0 are noted as "name(4,0)".
            calls << QLatin1String(name) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
            if (fail)
                throw std::runtime_error("refused");
            // No rows come back and none of the real body's work is done, so a test that records a
            // procedure cannot also check that procedure's effect on the tables.
            return {};
        });
    }
    // Stores the system option (its row made first).
    void option(qint32 id, const QString& value) {
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, '', 'Option %1')").arg(id));
        // The value is read back exactly as given because the tests depend on its case: "y" and
        // "Y" must stay different. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(SetSystemOptionValueByID(id, value));
        ASSERT_EQ(SystemOptionValueByID(id), value);
    }
    // Holds the recorded procedures only, in call order. It is not cleared between two starts in
    // the same test, so compare it before starting again.
    QStringList calls;
};

TEST_P(StartStop, StartIsRefusedWithoutStandsAndNamesTheOpenEventAtALocation) {
    auto lonely = event(1, QStringLiteral("Lonely"), esPending);
    QString message;
    EXPECT_FALSE(lonely->ValidateEventStart(message));
    EXPECT_EQ(message, QStringLiteral("No locations found for this event."));
    const qint32 bar = location(101, QStringLiteral("Bar"));
    // Derby is stored directly as in progress, without a start, and shares Bar with the pending
    // Final. That shared location is the whole conflict.
    auto running = event(2, QStringLiteral("Derby"), esProgress, {bar});
    auto next = event(3, QStringLiteral("Final"), esPending, {bar});
    EXPECT_FALSE(next->ValidateEventStart(message));
    EXPECT_EQ(message, QStringLiteral("Conflict with Event:Derby in progress at Location:Bar"));
    // `running` and `next` are separate objects, so the new state has to be saved before the check
    // made through `next` can take account of it.
    running->ProgressState = esComplete;
    running->SetChanged();
    running->Save();
    // Cleared first so that the empty message below proves a passing check writes no text, rather
    // than showing the conflict left from the call before.
    message.clear();
    EXPECT_TRUE(next->ValidateEventStart(message));
    EXPECT_TRUE(message.isEmpty());
}

TEST_P(StartStop, StartRunsItsStepsInOrderAndOpensOneRun) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(4, QStringLiteral("Match"), esPending, {bar});
    // Five names are replaced but six calls are expected, since sp_tblTableStates_Update runs once
    // for each of two tables. The comparison is on the whole list, so an added, missing or
    // reordered call among these fails the test.
    for (const char* p : {"sp_tblEventLocationTillStock_StoreTax", "sp_tblEventLocationStock_StartQtyPostAutoAll",
                          "sp_tblEventLocationStock_UnitPriceSet", "sp_tblTableStates_Update", "sp_tblEventTillOnline_Generate"})
        record(p);
    // Lower case on purpose: only an exact "Y" turns the order step on.
    option(109, QStringLiteral("y"));
    int ordersCompleted = 0;
    // The count is at least 1 after the increment, so the hook reports success. An unwanted call
    // therefore shows up in the counter and not as a failed start.
    EventAdvanceOrdersComplete() = [&](const TEvent&) { return ++ordersCompleted > 0; };
    QStringList progress;
    ASSERT_TRUE(e->PerformEventStart([&](const QString& m) { progress << m; }));
    const QString id = QString::number(e->ID);
    EXPECT_EQ(calls, (QStringList{"sp_tblEventLocationTillStock_StoreTax(" + id + ")",
                                  "sp_tblEventLocationStock_StartQtyPostAutoAll(" + id + ")",
                                  "sp_tblEventLocationStock_UnitPriceSet(" + id + ",0)",
                                  "sp_tblTableStates_Update(tblEventLocationStock)", "sp_tblTableStates_Update(tblStockTransfer)",
                                  "sp_tblEventTillOnline_Generate(" + id + ")"}));
    // value() gives an empty string for an index outside the list, so a start that reports no
    // progress fails these two checks instead of crashing.
    EXPECT_EQ(progress.value(0), QStringLiteral("Performing Event Start..."));
    EXPECT_EQ(progress.value(progress.size() - 1), QStringLiteral("Populating Event Tills online..."));
    // The stored state is 0 while pending, 1 in progress and 2 after the stop; the other tests
    // here check the same numbers.
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID from tblEvent where ID = %1").arg(e->ID)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory where EventID = %1").arg(e->ID)), 1);
    // Option 109 other than "Y" leaves the suite orders alone.
    EXPECT_EQ(Text(QStringLiteral("select COALESCE(SuiteADOClosed, 'N') from tblEvent where ID = %1").arg(e->ID)), QStringLiteral("N"));
    EXPECT_EQ(ordersCompleted, 0);
    // Started again with its run open: still one run.
    auto again = reload(e->ID);
    // The reloaded event is already in progress, and starting it is still accepted. What must not
    // happen is a second history row.
    ASSERT_TRUE(again->PerformEventStart());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory where EventID = %1").arg(e->ID)), 1);
}

// The first start writes the event's own tax rules from the tax levels as
// they stand: one row per level, price level and category (0 for none),
// each switch as the level applies to that pair, the rate and the style.
// The stop, a start again and rules written beforehand stay as they are.
TEST_P(StartStop, TheFirstStartFixesTheEventsTaxRulesFromTheTaxLevels) {
    // The styles differ so that each sets other switches: style 1 gives included 0 and alternative
    // 0, style 2 gives 1 and 0, and style 3 gives 1 and 1.
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values "
                        "(1, 'Added', 'N'), (2, 'Included', 'Y'), (3, 'Included on the price', 'Y')"));
    // Level 3 is inactive but still gets its rules, with the tax switch at 0. It is also the only
    // gross level, so its middle group reads 111.
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, Active, IsGross) values "
                        "(1, 1, 'GST', 2, 10, 'Y', 'N'), (2, 2, 'Levy', 1, 5, 'Y', 'N'), (3, 3, 'Old', 3, 7, 'N', 'Y')"));
    Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (4, 'Happy hour')"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (9, 9, 'Beer')"));
    // An exclusion does not drop the rule, it clears one switch: level 2 at price level 4 reads
    // 101. The category exclusion below does the same for level 1 in category 9, which reads 110.
    Exec(QStringLiteral("insert into tblTaxLevelPriceLevelEx (ID, TaxLevelID, PriceLevelID) values (1, 2, 4)"));
    Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 1, 9)"));
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(4, QStringLiteral("Match"), esPending, {bar});
    ASSERT_TRUE(e->PerformEventStart());
    // A rule as "rate|included alternative gross|tax price-level category
    // active"; empty when there is none.
    const auto rule = [&](int level, int priceLevel, int category) {
        // The leading space lets each select list be put straight in front of this text. The four
        // keys and the zero discount type together are meant to pick a single row.
        const QString where = QStringLiteral(" from tblEventTaxPriceLevel where EventID = %1 and TaxLevelID = %2 and "
                                             "PriceLevelID = %3 and CategoryID = %4 and DiscountTypeID = 0")
                                  .arg(e->ID)
                                  .arg(level)
                                  .arg(priceLevel)
                                  .arg(category);
        // A missing row gives an empty string, which keeps "no rule" apart from a rule whose
        // switches are all 0.
        if (Number(QStringLiteral("select count(*)") + where) == 0)
            return QString();
        // Three 0/1 columns are packed into one number and padded to three digits, so 0, 1, 1
        // becomes 11 and then "011". Without the padding the leading zeros would be lost.
        const auto digits = [&](const char* sum) {
            return QStringLiteral("%1").arg(Number(QLatin1String(sum) + where), 3, 10, QLatin1Char('0'));
        };
        return QString::number(Raw(QStringLiteral("select Percentage") + where).toDouble()) + QLatin1Char('|') +
               digits("select IsIncluded * 100 + IsAlternative * 10 + IsGross") + QLatin1Char('|') +
               digits("select IsTaxActive * 100 + IsPriceLevelActive * 10 + IsCategoryActive");
    };
    // The last two cases ask for a tax level and a price level that were not inserted, and expect
    // no rule. Level 2 at (4, 0) against (0, 9) shows that its exclusion touches price level 4
    // only.
    const struct {
        int level, priceLevel, category;
        const char* rule;
    } cases[] = {
        {1, 0, 0, "10|100|111"}, {1, 4, 9, "10|100|110"}, {2, 4, 0, "5|000|101"}, {2, 0, 9, "5|000|111"},
        {3, 0, 0, "7|111|011"},  {4, 0, 0, ""},           {1, 5, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule(c.level, c.priceLevel, c.category).toStdString(), c.rule)
            << c.level << " " << c.priceLevel << " " << c.category;
    const QString count = QStringLiteral("select count(*) from tblEventTaxPriceLevel where EventID = %1").arg(e->ID);
    // Three levels, price levels 0 and 4, and categories 0 and 9 make 12 rows.
    EXPECT_EQ(Number(count), 3 * 2 * 2);

    // A rate changed while the event runs stays out of its rules.
    Exec(QStringLiteral("update tblTaxLevel set Rate = 20 where ID = 1"));
    // Only the tax step of the stop runs here, so the event stays in progress when it is reloaded
    // and started again. The rule must still show 10, not the new rate of 20.
    e->PerformEventStop_WriteTax();
    ASSERT_TRUE(reload(e->ID)->PerformEventStart());
    EXPECT_EQ(Number(count), 3 * 2 * 2);
    EXPECT_EQ(rule(1, 0, 0).toStdString(), "10|100|111");

    // Rules another program wrote before the start are the event's.
    auto other = event(5, QStringLiteral("Cup"), esPending, {location(102, QStringLiteral("Kiosk"))});
    // One rule is enough to count as the event's own set. The start neither adds the remaining
    // combinations nor replaces the row, so the count stays 1.
    Exec(QStringLiteral("insert into tblEventTaxPriceLevel (EventID, TaxLevelID, PriceLevelID, CategoryID, DiscountTypeID, "
                        "Percentage, IsIncluded, IsAlternative, IsGross, IsTaxActive, IsPriceLevelActive, IsCategoryActive) "
                        "values (%1, 1, 0, 0, 0, 12.5, 0, 0, 0, 1, 1, 1)")
             .arg(other->ID));
    ASSERT_TRUE(other->PerformEventStart());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTaxPriceLevel where EventID = %1").arg(other->ID)), 1);
}

// Option 109 exactly "Y": the start marks the event's advance-day orders
// closed and completes them; orders that cannot be saved fail the start,
// which then writes nothing.
TEST_P(StartStop, WithOption109TheStartCompletesTheAdvanceDayOrdersInItsTransaction) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(6, QStringLiteral("Suites day"), esPending, {bar});
    option(109, QStringLiteral("Y"));
    // The hook reads this flag by reference, so changing it later makes the same hook succeed on
    // the second try.
    bool refuse = true;
    QList<qint32> asked;
    EventAdvanceOrdersComplete() = [&](const TEvent& ev) {
        asked << ev.ID;
        return !refuse;
    };
    EXPECT_FALSE(e->PerformEventStart());
    // The object in memory has to fall back to pending as well as the row, because the same object
    // is started again below.
    EXPECT_TRUE(e->IsStatePending());
    // COALESCE reads a column that was never set as 'N', so both NULL and 'N' mean not closed.
    EXPECT_EQ(Text(QStringLiteral("select COALESCE(SuiteADOClosed, 'N') from tblEvent where ID = %1").arg(e->ID)), QStringLiteral("N"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory")), 0);
    EXPECT_TRUE(handler().boxes.join('\n').contains(QStringLiteral("Error completing event ADOs")));
    refuse = false;
    ASSERT_TRUE(e->PerformEventStart());
    // The hook is asked once per try, for the refused start and for the one that succeeds.
    EXPECT_EQ(asked, (QList<qint32>{e->ID, e->ID}));
    EXPECT_EQ(Text(QStringLiteral("select COALESCE(SuiteADOClosed, 'N') from tblEvent where ID = %1").arg(e->ID)), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID from tblEvent where ID = %1").arg(e->ID)), 1);
    // The hook refers to local variables of this test, so it is taken out before they go out of
    // scope.
    EventAdvanceOrdersComplete() = nullptr;
}

TEST_P(StartStop, AFailedStartWritesNothingAndLeavesTheEventPending) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    // This quantity gives the start an opening count to write, so the rollback has something to
    // undo.
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity) values (%1, 55, 12)").arg(bar));
    auto e = event(5, QStringLiteral("Match"), esPending, {bar});
    // The tills' step is the last of the recorded procedures in the start's order. Failing there
    // means the earlier steps have already run and must all be undone.
    record("sp_tblEventTillOnline_Generate", true);
    EXPECT_FALSE(e->PerformEventStart());
    EXPECT_TRUE(e->IsStatePending());
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID from tblEvent where ID = %1").arg(e->ID)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocationStock")), 0);  // no opening counts
    EXPECT_TRUE(handler().boxes.join('\n').contains(QStringLiteral("Error writing event till online")));
    // The next try, with the tills' step back, goes through.
    RegisterEventProcedures(true);
    ASSERT_TRUE(e->PerformEventStart()) << handler().boxes.join('\n').toStdString() << logLines().join('\n').toStdString();
    // The opening count is the location's quantity of 12. It also shows that the empty stock table
    // after the failed try came from the rollback, not from a step with nothing to write.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select StartQty from tblEventLocationStock where StockID = 55")).toDouble(), 12);
}

TEST_P(StartStop, StopNamesTheFirstOpenWorksheetAndPendingVendingOrders) {
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"));
    auto e = event(6, QStringLiteral("Match"), esProgress, {bar, kiosk});
    // The test makes this table itself, with just the columns it fills in below.
    Exec(QStringLiteral("create table tblVendorEventOrder (ID integer primary key, EventID integer, OrderState varchar(1))"));
    Exec(QStringLiteral("insert into tblVendorEventOrder (ID, EventID, OrderState) values (1, %1, 'P')").arg(e->ID));
    QString message;
    EXPECT_FALSE(e->ValidateEventStop(message));
    // Both reasons arrive in one message, separated by a carriage return. Kiosk is set up like Bar
    // but is not named, as the list stops at the first stand.
    EXPECT_EQ(message, QStringLiteral("Worksheets must be validated for locations: Bar\rOpen vending orders must be "
                                      "finalized before closing event."));
    EXPECT_FALSE(e->PerformEventStop());  // Open worksheet stands cannot be posted
    EXPECT_TRUE(e->IsStateProgress());
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID from tblEvent where ID = %1").arg(e->ID)), 1);
}

TEST_P(StartStop, StopPostsTheStandsEndsTheRunAndKeepsTagsWhileAnotherEventIsOpen) {
    // Bar has a worksheet and Kiosk has none, so the stop has to post stands by two different
    // routes.
    const qint32 bar = location(101, QStringLiteral("Bar")), kiosk = location(102, QStringLiteral("Kiosk"), false);
    auto e = event(7, QStringLiteral("Match"), esPending, {bar, kiosk});
    ASSERT_TRUE(e->PerformEventStart());
    auto other = event(8, QStringLiteral("Elsewhere"), esProgress);
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name) values (1, 42, 'Clerk tag')"));
    e->ActivateSubjects_SkipReconcile(true);
    TEventLocation* barStand = e->Locations->ObjectByLocationID(bar);
    // An open worksheet stand would make the stop fail, so Bar is validated and saved first. Kiosk
    // is left as it is.
    ASSERT_TRUE(barStand->UpdateStatusValidated());
    barStand->Save();
    QString message;
    {
        // Neither stand sold anything: the operator is asked and goes on.
        Answering yes(true);
        // Declared after `yes`, so it is destroyed first and the prompter it points to is still
        // alive at that moment.
        framework::ScopedPrompter scoped(&yes);
        EXPECT_TRUE(e->ValidateEventStop(message)) << message.toStdString();
        // Two stands without sales still lead to a single question.
        EXPECT_EQ(yes.asked.size(), 1);
    }
    ASSERT_TRUE(e->PerformEventStop());
    EXPECT_EQ(Number(QStringLiteral("select ProgressStateID from tblEvent where ID = %1").arg(e->ID)), 2);
    EXPECT_FALSE(Text(QStringLiteral("select PostedBy from tblEvent where ID = %1").arg(e->ID)).isEmpty());
    // A NULL end time fails the comparison, so only a run that has really been ended is counted.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventHistory where EventID = %1 and EndTime > '1900-01-01'").arg(e->ID)),
              1);
    // Both stands posted: the worksheet one from validated, the other straight.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventLocation where EventID = %1 and Status = 'P'").arg(e->ID)), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventTillOnline where EventID = %1").arg(e->ID)), 0);
    // The last open event's stop takes the clerk tags.
    ASSERT_TRUE(other->PerformEventStop());
    // `other` has no stands, which does not prevent its stop. With no event left open, the tag
    // that survived the first stop is now removed.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag")), 0);
}

// Clerks clocked on at a stand of the open event get their tag for it
// again; a clerk who clocked off does not.
TEST_P(StartStop, WritingTheTagsSavesTheClocksOfClerksStillOn) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto e = event(9, QStringLiteral("Open"), esProgress, {bar});
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, ClerkTypeID) values (31, 31, 0), (32, 32, 0)"));
    // Row one takes two parameters and row two takes three, bound in order. The literal NULL is
    // what marks clerk 31 as still clocked on.
    ASSERT_TRUE(global()
                    ->Run(QStringLiteral("insert into tblClerkClock (ID, ClerkID, LocationID, ClockOn, ClockOff) values "
                                         "(1, 31, ?, ?, NULL), (2, 32, ?, ?, ?)"),
                          {SqlInt(bar), SqlDate(46000.5), SqlInt(bar), SqlDate(46000.5), SqlDate(46000.6)})
                    ->IsSuccessful());
    // The result is the number of tags written, here one for clerk 31. A repeat returns 1 again
    // without adding a row, so it does not count new rows only.
    EXPECT_EQ(e->PerformEventStart_WriteTags(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = 31 and EventID = %1").arg(e->ID)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = 32")), 0);
    // Again: the clerk keeps one tag.
    EXPECT_EQ(e->PerformEventStart_WriteTags(), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTag where ClerkID = 31")), 1);
}

TEST_P(StartStop, AvailabilityAnswersWhatItsSearchFound) {
    const qint32 bar = location(101, QStringLiteral("Bar"));
    auto a = event(1, QStringLiteral("A"), esPending, {bar});
    auto b = event(2, QStringLiteral("B"), esPending, {bar});
    qint32 eventID = 0, locationID = 0;
    // The fixture gives both events overlapping periods, so sharing Bar is a clash. The two IDs
    // passed in receive the other event and the location.
    EXPECT_FALSE(b->ValidateLocationsAvail(eventID, locationID));
    EXPECT_EQ(eventID, a->ID);
    EXPECT_EQ(locationID, bar);
    // A now begins at the very moment B ends, so a shared boundary is allowed. The end is moved
    // too, to keep A's period from ending before it starts.
    a->TimeStart = b->TimeEnd;  // touching periods do not overlap
    a->TimeEnd = b->TimeEnd + 1;
    a->SetChanged();
    a->Save();
    EXPECT_TRUE(b->ValidateLocationsAvail(eventID, locationID));
    EXPECT_TRUE(b->ValidateLocationsUnique());
}

// Runs each test above once for every engine in DB_ENGINES, so SQL and expected values written
// here have to hold on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, StartStop, DB_ENGINES);

} // namespace
} // namespace eventtest
