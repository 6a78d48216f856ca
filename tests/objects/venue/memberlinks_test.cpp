#include <cmath>
#include <map>

#include "objects/venue/locationpricing.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/loyalty.h"
#include "objects/venue/member.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class MemberLinksTest : public VenueTest {
protected:
    std::unique_ptr<TLocation> location(qint32 logicalID, const QString& description) {
        auto l = std::make_unique<TLocation>();
        l->LogicalID = logicalID;
        l->Description = description;
        l->Save();
        EXPECT_TRUE(l->DB->IsLoaded());
        return l;
    }
    qint32 memberType(qint32 logicalID) {
        TMemberType t;
        t.LogicalID = logicalID;
        t.Description = QStringLiteral("MT%1").arg(logicalID);
        t.Save();
        return t.ID;
    }
    // A moment: day of the month 4 Jan 2027 is a Monday.
    static double at(int dayOfJan2027, int hour, int minute = 0) {
        return platform::toDateTimeValue(QDateTime(QDate(2027, 1, dayOfJan2027), QTime(hour, minute)));
    }
};

TEST_P(MemberLinksTest, MemberNamesListsAndInterestLinks) {
    TMember m;
    m.NameLast = QStringLiteral("Smith");
    EXPECT_EQ(m.NameFull(), QStringLiteral("Smith"));
    EXPECT_EQ(m.TillName(), QStringLiteral("Smith "));
    m.GUI->SetDisplayStringFull();
    EXPECT_EQ(m.DisplayString(), QStringLiteral("  Smith"));
    m.NameFirst = QStringLiteral("Jo");
    m.NameInitials = QStringLiteral("K");
    EXPECT_EQ(m.NameFull(), QStringLiteral("Jo K Smith"));

    for (int n : {7, 8, 12}) {
        TMember s;
        s.LogicalID = n;
        s.NameLast = QStringLiteral("M%1").arg(n);
        s.Password = QStringLiteral("0042");
        s.Save();
        ASSERT_TRUE(s.DB->IsLoaded());
    }
    EXPECT_EQ(Text(QStringLiteral("select Password from tblMember where LogicalID = 7")), QStringLiteral("0042"))
        << "the shared table keeps the password as entered";
    for (bool fromTable : {false, true}) {
        TmgrMember list;
        list.LoadFromReferenceFlag = !fromTable;
        list.Filter.LogicalIDList = QStringLiteral("7,x,-3,12");
        list.Load();
        QList<qint32> numbers;
        for (int i = 0; i < list.GetCount(); ++i)
            numbers << list.GetItem(i)->LogicalID;
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (QList<qint32>{7, 12})) << fromTable;
    }

    Exec(QStringLiteral("insert into tblInterestGroup (ID, LogicalID, Description) values (1, 1, 'Golf'), (2, 2, 'Wine')"));
    const qint64 eight = Number(QStringLiteral("select ID from tblMember where LogicalID = 8"));
    Exec(QStringLiteral("insert into tblMemberInterestGroup (ID, MemberID, InterestGroupID) values (1, %1, 1)").arg(eight));
    TMember holder;
    holder.LoadFromReferenceFlag = false;
    holder.LogicalID = 8;
    holder.MatchByKey = true;
    holder.Load();
    ASSERT_EQ(holder.ID, eight);
    holder.ActivateSubjects(true, false);
    ASSERT_EQ(holder.InterestGroups->GetCount(), 1);
    EXPECT_EQ(holder.InterestGroups->GetItem(0)->InterestGroup.Description, QStringLiteral("Golf"));
    EXPECT_TRUE(holder.InterestGroups->GetItem(0)->Selected);
    holder.InterestGroups->GetItem(0)->Selected = false;
    auto* wine = holder.InterestGroups->Add();
    wine->InterestGroup.ID = 2;
    wine->Selected = false; // offered, not taken
    holder.InterestGroups->SetChanged();
    holder.SetChanged();
    holder.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblMemberInterestGroup")), 0);

    // A member type's links carry its new ID.
    TLoyaltyCondition condition;
    condition.Description = QStringLiteral("Happy hour");
    condition.Save();
    TMemberType type;
    type.LogicalID = 4;
    type.Description = QStringLiteral("Gold");
    type.ActivateSubjects(true, false);
    type.LoyaltyConditions->Add()->LoyaltyCondition.ID = condition.ID;
    type.LoyaltyConditions->SetChanged();
    type.Save();
    EXPECT_EQ(Number(QStringLiteral("select MemberTypeID from tblMemberTypeLoyaltyCondition")), type.ID);
    TMemberTypeLoyaltyCondition orphan;
    orphan.LoyaltyCondition.ID = condition.ID;
    orphan.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblMemberTypeLoyaltyCondition where MemberTypeID = 0")), 1);
}

TEST_P(MemberLinksTest, LogicalIDListsCompareByValueAndLocationNamesStopAtFive) {
    for (int n : {3, 4, 5}) {
        TLocationType t;
        t.LogicalID = n;
        t.Description = QStringLiteral("Type %1").arg(n);
        t.Save();
    }
    auto bar = location(1, QStringLiteral("Bar"));
    bar->ActivateSubjects(true, false);
    auto* types = LocationLinksOf<TmgrLocationLocationType>(*bar, kLocationLocationTypeLinks);
    ASSERT_NE(types, nullptr);
    types->SetLogicalIDList(QStringLiteral("3,4"));
    bar->SetChanged();
    bar->Save();
    ASSERT_EQ(Number(QStringLiteral("select count(*) from tblLocationLocationType where LocationID = %1").arg(bar->ID)), 2);

    TLocation back;
    back.LoadFromReferenceFlag = false;
    back.ID = bar->ID;
    back.Load();
    back.ActivateSubjects(true, false);
    types = LocationLinksOf<TmgrLocationLocationType>(back, kLocationLocationTypeLinks);
    ASSERT_EQ(types->GetCount(), 2);
    types->SetLogicalIDList(QStringLiteral("03,5,x"));
    back.SetChanged();
    back.Save();
    QList<qint32> linked;
    for (const QVariant& v : objects::venue::QueryColumn(*back.DB,
             QStringLiteral("select T.LogicalID from tblLocationLocationType L join tblLocationType T on T.ID = "
                            "L.LocationTypeID where L.LocationID = ? order by T.LogicalID"),
             {framework::db::SqlInt(bar->ID)}))
        linked << v.toInt();
    EXPECT_EQ(linked, (QList<qint32>{3, 5})) << "03 keeps 3, 4 goes, 5 comes";
    EXPECT_EQ(types->GetLogicalIDList(), QStringLiteral("3,4,5")) << "the removed link stays in the list";

    // Numbers no row has link nothing.
    auto* clerkTypes = LocationLinksOf<TmgrLocationClerkType>(back, kLocationClerkTypeLinks);
    clerkTypes->SetLogicalIDList(QStringLiteral("77"));
    EXPECT_EQ(clerkTypes->GetCount(), 0);

    // Member names of a type.
    TLocationType six;
    six.LogicalID = 9;
    six.Description = QStringLiteral("Kiosks");
    six.ActivateSubjects(true, false);
    const QStringList names{QStringLiteral("K1"), QStringLiteral(" "), QStringLiteral("K3"), QStringLiteral("K4"),
                            QStringLiteral("K5"), QStringLiteral("K6")};
    std::vector<std::unique_ptr<TLocation>> kiosks;
    for (int i = 0; i < names.size(); ++i) {
        kiosks.push_back(location(i == 0 ? 999 : 1000 + i, names[i]));
        six.Locations->Add()->Location.Assign(kiosks.back().get());
    }
    EXPECT_EQ(six.LocationNames(5), QStringLiteral("K1 , K3 , K4 , K5 ...")) << "a blank name uses up one of the five";
    EXPECT_EQ(six.LocationNames(6), QStringLiteral("K1 , K3 , K4 , K5 , K6"));
    {
        // A corporate office marks its template locations (numbers below
        // 1000); the same list elsewhere names them as they stand.
        ScopedApplicationType corporate(framework::atOrvaneCorporate);
        EXPECT_EQ(six.LocationNames(5), QStringLiteral("K1 (template) , K3 , K4 , K5 ..."));
        EXPECT_EQ(six.LocationNames(1), QStringLiteral("K1 (template) ..."));
    }
    EXPECT_EQ(six.LocationNames(1), QStringLiteral("K1 ..."));
    six.Locations->SetChanged();
    six.Save();
    EXPECT_EQ(Text(QStringLiteral("select ItemDescriptions from tblLocationType where ID = %1").arg(six.ID)),
              QStringLiteral("K1 , K3 , K4 , K5 ..."));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationLocationType where LocationTypeID = %1").arg(six.ID)), 6);
    EXPECT_EQ(six.LocationItem(7), nullptr);
    EXPECT_EQ(six.LocationItem(1)->Location.LogicalID, 999);
}

TEST_P(MemberLinksTest, PriceLevelsByActiveIndexAndMemberTypePricesFromTheirList) {
    auto bar = location(2, QStringLiteral("Bar"));
    bar->ActivateSubjects(true, false);
    auto* levels = LocationLinksOf<TmgrLocationPriceLevel>(*bar, objects::venue::kLocationPriceLevelLinks);
    ASSERT_NE(levels, nullptr);
    levels->SetLogicalIDList(QStringLiteral("2,5,7,9"));
    levels->ObjectByLinkedID(5)->Active = false;
    struct Case {
        int n;
        qint32 id;
    };
    for (const Case& c : std::vector<Case>{{1, 2}, {2, 7}, {3, 9}, {4, 1}, {5, 1}, {0, 1}, {-1, 1}, {49, 49}, {50, 50},
                                           {25, 1}})
        EXPECT_EQ(levels->IDByActiveIndex(c.n), c.id) << c.n;
    bar->SetChanged();
    bar->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationPriceLevel where LocationID = %1").arg(bar->ID)), 3)
        << "the inactive link is not written";
    EXPECT_EQ(objects::venue::LocationPriceLevelIDListByID(bar->ID), QStringLiteral("2,7,9"));

    for (int n : {3, 4, 6})
        memberType(n);
    auto* prices = LocationLinksOf<TmgrLocationMemberTypePriceLevel>(*bar, kLocationMemberTypePriceLevelLinks);
    prices->SetLogicalIDList(QStringLiteral("6:1"));
    prices->SetLogicalIDList(QStringLiteral("3:2,4:D,x:5,3:,:2,3:Q"));
    ASSERT_EQ(prices->GetLogicalIDList(), QStringLiteral("6:1,3:0,4:D"));
    EXPECT_TRUE(prices->GetItem(0)->IsRemoved()) << "type 6 is not in the text";
    bar->SetChanged();
    bar->Save();
    TLocation back;
    back.LoadFromReferenceFlag = false;
    back.ID = bar->ID;
    back.Load();
    back.ActivateSubjects(true, false);
    prices = LocationLinksOf<TmgrLocationMemberTypePriceLevel>(back, kLocationMemberTypePriceLevelLinks);
    EXPECT_EQ(prices->GetLogicalIDList(), QStringLiteral("3:0,4:D")) << "the last of the three 3: entries holds";
    prices->SetLogicalIDList(QStringLiteral("3:2,4:D"));
    EXPECT_EQ(prices->GetLogicalIDList(), QStringLiteral("3:2,4:D"));
    EXPECT_EQ(prices->GetItem(1)->PriceLevelType, ptOpenDrawer);

    // A copy of the location gets new rows with the same kinds.
    back.SetChanged();
    back.Save();
    auto copy = location(3, QStringLiteral("Bar copy"));
    copy->ActivateSubjects(true, false);
    copy->AssignCopyData(back);
    copy->SetChanged();
    copy->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationMemberTypePriceLevel where LocationID = %1 and "
                                    "PriceLevelType = 'D'").arg(copy->ID)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationMemberTypePriceLevel where LocationID = %1").arg(bar->ID)), 2);

    TLocationMemberTypePriceLevel code;
    code.SetPriceLevelTypeAsString(QStringLiteral("C"));
    code.SetPriceLevelTypeAsString(QStringLiteral("d"));
    EXPECT_EQ(code.PriceLevelType, ptCurrentPriceLevel);
}

// A changed master carries its links (price levels and their periods, member
// types and their prices, categories, clerk types, tills, keypads) into its
// copies as new rows of their own: the same linked IDs, none of the master's
// row keys, the copy's earlier rows replaced rather than added to. A
// corporate office keeps its copies' location types out of the copy.
TEST_P(MemberLinksTest, AChangedMasterGivesEachCopyNewRowsOfItsLinks) {
    for (const char* sql :
         {"insert into tblPriceLevel (ID, Description) values (2, 'Two'), (7, 'Seven')",
          "insert into tblMemberType (ID, LogicalID, Description) values (13, 3, 'Gold')",
          "insert into tblCategory (ID, Description) values (21, 'Beer')",
          "insert into tblClerkType (ID, Description) values (31, 'Bar staff')",
          "insert into tblTill (ID, LogicalID, Description) values (41, 1, 'Till')",
          "insert into tblLocationType (ID, LogicalID, Description) values (51, 5, 'Bars')",
          "insert into tblKeypad (ID, LogicalID, Description) values (61, 6, 'Pad')"})
        Exec(QString::fromLatin1(sql));
    auto master = location(1, QStringLiteral("Master"));
    std::vector<std::unique_ptr<TLocation>> copies;
    for (int n : {2, 3}) {
        auto c = std::make_unique<TLocation>();
        c->LogicalID = n;
        c->CopiedLogicalID = 1;
        c->Description = QStringLiteral("Copy %1").arg(n);
        c->Save();
        ASSERT_TRUE(c->DB->IsLoaded());
        copies.push_back(std::move(c));
    }
    struct Kind {
        const char* table;
        const char* columns; // after LocationID
        const char* values;  // after the location's ID
        const char* linked;  // the column compared between master and copy
    };
    const Kind kinds[] = {
        {"tblLocationPriceLevel", "PriceLevelID", "2), (%1, 7", "PriceLevelID"},
        {"tblLocationMemberType", "MemberTypeID", "13", "MemberTypeID"},
        {"tblLocationMemberTypePriceLevel", "MemberTypeID, PriceLevelType, PriceLevelID", "13, 'D', 0", "MemberTypeID"},
        {"tblLocationCategory", "CategoryID", "21", "CategoryID"},
        {"tblLocationClerkType", "ClerkTypeID", "31", "ClerkTypeID"},
        {"tblLocationTill", "TillID", "41", "TillID"},
        {"tblLocationKeypad", "KeypadID", "61", "KeypadID"},
    };
    for (const Kind& k : kinds)
        Exec(QStringLiteral("insert into %1 (LocationID, %2) values (%3, %4)")
                 .arg(QLatin1String(k.table), QLatin1String(k.columns), QString::number(master->ID),
                      QString(QLatin1String(k.values)).replace(QStringLiteral("%1"), QString::number(master->ID))));
    Exec(QStringLiteral("insert into tblLocationLocationType (LocationID, LocationTypeID) values (%1, 51)").arg(master->ID));
    // Periods: one active with no start or end time stored, one permanent
    // with both times, and one whose days are outside 0 to 6 (a row another
    // program wrote): like any period save, a copy refuses that one.
    Exec(QStringLiteral("insert into tblLocationPriceLevelPeriod (LocationID, PriceLevelID, StartDayOfWeek, EndDayOfWeek, "
                        "IsActive) values (%1, 7, 5, 1, 'Y'), (%1, 9, -1, -1, 'Y')")
             .arg(master->ID));
    {
        TmgrLocationPriceLevelPeriod own;
        own.LoadFromReferenceFlag = false;
        own.Owner = master.get();
        TLocationPriceLevelPeriod* p = own.Add();
        p->PriceLevel.ID = 2;
        p->StartDayOfWeek = 0;
        p->EndDayOfWeek = 6;
        p->StartTime = 9.5 / 24;
        p->EndTime = 17.25 / 24;
        p->IsPermanent = true;
        own.SetChanged();
        own.SaveWithOwner(master.get());
        ASSERT_FALSE(own.AnySaveFailed());
    }
    const QString periodsOf = QStringLiteral("select count(*) from tblLocationPriceLevelPeriod where LocationID = %1");
    ASSERT_EQ(Number(periodsOf.arg(master->ID)), 3);
    const auto periods = [&](qint32 location) {
        TLocation l;
        l.LoadFromReferenceFlag = false;
        l.ID = location;
        l.Load();
        l.ActivateSubjects(true, false);
        QStringList out;
        auto* list = LocationLinksOf<TmgrLocationPriceLevelPeriod>(l, kLocationPriceLevelPeriodLinks);
        for (int i = 0; list && i < list->GetCount(); ++i) {
            const TLocationPriceLevelPeriod* p = list->GetItem(i);
            if (!p->DaysValid())
                continue;
            out << QStringLiteral("%1 %2-%3 %4-%5 %6%7 %8")
                       .arg(p->PriceLevel.ID)
                       .arg(p->StartDayOfWeek)
                       .arg(p->EndDayOfWeek)
                       .arg(std::lround(p->StartTime * 1440))
                       .arg(std::lround(p->EndTime * 1440))
                       .arg(p->IsPermanent ? QStringLiteral("P") : QStringLiteral("-"))
                       .arg(p->IsActive ? QStringLiteral("A") : QStringLiteral("-"))
                       .arg(p->GetActiveDays());
        }
        out.sort();
        return out;
    };
    const QStringList masterPeriods{QStringLiteral("2 0-6 570-1035 P- 0,1,2,3,4,5,6"), QStringLiteral("7 5-1 0-0 -A 5,6,0,1")};
    ASSERT_EQ(periods(master->ID), masterPeriods);

    // A copy's own earlier link, which the copy drops.
    Exec(QStringLiteral("insert into tblLocationCategory (LocationID, CategoryID) values (%1, 99)").arg(copies[0]->ID));
    Exec(QStringLiteral("insert into tblLocationLocationType (LocationID, LocationTypeID) values (%1, 51)")
             .arg(copies[0]->ID));

    const auto column = [&](const char* table, const char* col, qint32 location) {
        QList<qint64> out;
        for (const QVariant& v : objects::venue::QueryColumn(
                 *master->DB,
                 QStringLiteral("select %2 from %1 where LocationID = ? order by %2").arg(QLatin1String(table), QLatin1String(col)),
                 {framework::db::SqlInt(location)}))
            out << v.toLongLong();
        return out;
    };
    std::map<std::string, QList<qint64>> masterRows;
    for (const Kind& k : kinds)
        masterRows[k.table] = column(k.table, "ID", master->ID);
    const QList<qint64> masterPeriodRows = column("tblLocationPriceLevelPeriod", "ID", master->ID);

    const auto saveMaster = [&] {
        TLocation m;
        m.LoadFromReferenceFlag = false;
        m.ID = master->ID;
        m.Load();
        m.ActivateSubjects(true, false);
        m.SetChanged();
        m.Save();
        EXPECT_FALSE(m.DB->IsSaveErr());
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "corporate, first save" : "again, not corporate");
        if (round == 0) {
            ScopedApplicationType corporate(framework::atOrvaneCorporate);
            saveMaster();
        } else {
            saveMaster();
        }
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.table);
            EXPECT_EQ(column(k.table, "ID", master->ID), masterRows[k.table]) << "the master's rows stay";
            const auto linked = column(k.table, k.linked, master->ID);
            for (const auto& c : copies) {
                EXPECT_EQ(column(k.table, k.linked, c->ID), linked) << c->Description.toStdString();
                for (qint64 id : column(k.table, "ID", c->ID))
                    EXPECT_FALSE(masterRows[k.table].contains(id)) << "a copy's row is its own";
            }
        }
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationMemberTypePriceLevel where LocationID = %1 and "
                                        "PriceLevelType = 'D'").arg(copies[1]->ID)),
                  1);
        EXPECT_EQ(column("tblLocationPriceLevelPeriod", "ID", master->ID), masterPeriodRows);
        for (const auto& c : copies) {
            SCOPED_TRACE(c->Description.toStdString());
            EXPECT_EQ(periods(c->ID), masterPeriods) << "the days, the times of day and both flags";
            EXPECT_EQ(Number(periodsOf.arg(c->ID)), 2) << "no row of days -1 to -1";
            EXPECT_EQ(logLines()
                          .filter(QStringLiteral("Period of price level 9 of location %1 (%2) not saved: days -1 to -1 are not 0 to 6")
                                      .arg(c->Description)
                                      .arg(c->LogicalID))
                          .size(),
                      round + 1)
                << "the copy that lacks the row is named, once for each save";
            EXPECT_EQ(Text(QStringLiteral("select ActiveDays from tblLocationPriceLevelPeriod where LocationID = %1 and "
                                          "PriceLevelID = 7").arg(c->ID)),
                      QStringLiteral("5,6,0,1"));
            for (qint64 id : column("tblLocationPriceLevelPeriod", "ID", c->ID))
                EXPECT_FALSE(masterPeriodRows.contains(id));
        }
        for (const auto& c : copies)
            EXPECT_EQ(column("tblLocationLocationType", "LocationTypeID", c->ID),
                      round == 0 ? QList<qint64>{} : QList<qint64>{51})
                << "location types copy only outside a corporate office";
    }
}

TEST_P(MemberLinksTest, PeriodsAndLoyaltyWindowsNumberTheirDaysEachTheirOwnWay) {
    // 4 Jan 2027 is a Monday: loyalty day 0, period day 1.
    EXPECT_EQ(LoyaltyDayOfWeek(at(4, 12)), 0);
    EXPECT_EQ(PeriodDayOfWeek(at(4, 12)), 1);
    EXPECT_EQ(PeriodDayOfWeek(at(3, 12)), 0) << "Sunday";

    TLoyaltyCondition fresh;
    fresh.Clear();
    EXPECT_TRUE(fresh.Enabled);
    EXPECT_EQ(fresh.StartPeriod, -1);
    EXPECT_EQ(fresh.EndPeriod, -1);
    EXPECT_EQ(fresh.ConditionType, ctCategory);
    EXPECT_EQ(fresh.GetActiveDays(), QStringLiteral("0,1,2,3,4,5,6"));

    struct Days {
        int start, end;
        const char* days;
    };
    for (const Days& d : std::vector<Days>{{4, 0, "4,5,6,0"}, {0, 0, "0"}, {6, 6, "6,0,1,2,3,4,5,6"}, {3, -1, "3,4,5,6"}}) {
        TLoyaltyCondition c;
        c.StartPeriod = d.start;
        c.EndPeriod = d.end;
        EXPECT_EQ(c.GetActiveDays(), QString::fromLatin1(d.days)) << d.start << "-" << d.end;
    }

    TLoyaltyCondition daily;
    daily.StartTime = 9.0 / 24;
    daily.EndTime = 17.0 / 24;
    EXPECT_FALSE(daily.StartValid(at(6, 9)));
    EXPECT_TRUE(daily.StartValid(at(6, 12)) && daily.EndValid(at(6, 12)));
    EXPECT_FALSE(daily.EndValid(at(6, 17)));
    TLoyaltyCondition weekend;
    weekend.StartPeriod = 4;
    weekend.StartTime = 18.0 / 24;
    weekend.EndPeriod = 0;
    weekend.EndTime = 6.0 / 24;
    EXPECT_TRUE(weekend.StartValid(at(9, 12)) && weekend.EndValid(at(9, 12))) << "Saturday noon";
    EXPECT_FALSE(weekend.StartValid(at(8, 17))) << "Friday 17:00";
    EXPECT_FALSE(weekend.EndValid(at(11, 7))) << "Monday 07:00";
    EXPECT_FALSE(weekend.GetActiveDays().contains(QLatin1Char('2'))) << "Wednesday";
    weekend.SetConditionTypeAsChar(QStringLiteral("m"));
    EXPECT_EQ(weekend.ConditionType, ctMedia);
    weekend.SetConditionTypeAsChar(QString());
    EXPECT_EQ(weekend.ConditionType, ctCategory);

    // Days outside -1..6: a save writes nothing, a stored one reads switched off.
    weekend.Description = QStringLiteral("Weekend");
    weekend.EndPeriod = 7;
    weekend.Save();
    EXPECT_TRUE(weekend.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLoyaltyCondition")), 0);
    Exec(QStringLiteral("insert into tblLoyaltyCondition (ID, Description, Enabled, StartPeriod, EndPeriod) values "
                        "(1, 'Bad', 'Y', -2, 7), (2, 'Good', 'Y', 1, 2)"));
    TmgrLoyaltyCondition conditions;
    conditions.LoadFromReferenceFlag = false;
    conditions.Load();
    TLoyaltyCondition* bad = conditions.ObjectByDescription(QStringLiteral("Bad"));
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Enabled);
    EXPECT_EQ(bad->GetActiveDays(), QStringLiteral("0,1,2,3,4,5,6"));
    EXPECT_TRUE(conditions.ObjectByDescription(QStringLiteral("Good"))->Enabled);

    // Periods: Friday 18:00 to Monday 02:00 (0 = Sunday).
    TLocationPriceLevelPeriod p;
    p.StartDayOfWeek = 5;
    p.StartTime = 18.0 / 24;
    p.EndDayOfWeek = 1;
    p.EndTime = 2.0 / 24;
    EXPECT_EQ(p.GetActiveDays(), QStringLiteral("5,6,0,1"));
    struct Moment {
        double when;
        int mark;
    };
    TmgrLocationPriceLevelPeriod periods;
    periods.Add()->Assign(&p);
    for (const Moment& m : std::vector<Moment>{{at(9, 12), 0}, {at(11, 1, 59), 0}, {at(11, 2, 1), 2}, {at(12, 12), 2}}) {
        struct FixedClock : platform::Clock {
            QDateTime t;
            QDateTime now() const override { return t; }
        } fixed;
        fixed.t = platform::fromDateTimeValue(m.when);
        platform::ScopedClock scope(&fixed);
        periods.SetValidRemovePeriods();
        EXPECT_EQ(periods.GetItem(0)->RemoveMark, m.mark) << fixed.t.toString().toStdString();
    }
    EXPECT_FALSE(TmgrLocationPriceLevelPeriod::StartValid(p, at(8, 18))) << "at the start time on the start day";
    EXPECT_TRUE(TmgrLocationPriceLevelPeriod::StartValid(p, at(8, 18, 1)));
    EXPECT_FALSE(TmgrLocationPriceLevelPeriod::EndValid(p, at(11, 2)));
    TLocationPriceLevelPeriod wrong;
    wrong.StartDayOfWeek = 7;
    EXPECT_EQ(wrong.GetActiveDays(), QString());
    wrong.Save();
    EXPECT_TRUE(wrong.DB->IsSaveErr());
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberLinksTest, DB_ENGINES);

} // namespace
} // namespace venuetest
