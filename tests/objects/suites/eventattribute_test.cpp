// Event attributes: names found exactly, the "0"/"" of a missing value,
// weights that must total 100, and values that follow the event type.
#include <QComboBox>

#include "objects/suites/eventattribute.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class EventAttributeTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        if (HasFatalFailure())
            return;
        attendance = attribute(QStringLiteral("Attendance"));
        forecast = attribute(QStringLiteral("Attendance Forecast"));
        weather = attribute(QStringLiteral("Weather"), QStringLiteral("Text"));
    }
    qint32 attribute(const QString& name, const QString& type = QStringLiteral("Number")) {
        TEventAttribute a;
        a.LoadFromReferenceFlag = false;
        a.Description = name;
        a.AttributeType = type;
        a.Save();
        EXPECT_TRUE(a.DB->IsLoaded());
        EventAttributeRef->Clear(); // read afresh at the next look-up
        return a.ID;
    }
    void value(qint32 eventID, qint32 attributeID, const QString& text, int weight) {
        Exec(QStringLiteral("insert into tblEventAttributeValue (EventID, AttributeID, Value, Weight) values (%1, %2, '%3', %4)")
                 .arg(eventID)
                 .arg(attributeID)
                 .arg(text)
                 .arg(weight));
    }
    qint32 attendance = 0, forecast = 0, weather = 0;
};

TEST_P(EventAttributeTest, MissingValuesNamesAndTheAttendance) {
    value(5, attendance, QStringLiteral("0"), 60);
    value(5, forecast, QStringLiteral("1200"), 40);
    TmgrEventAttributeValue values;
    values.Filter.EventID = 5;
    // A name the event lacks: "0" for an event, "" for an event type.
    EXPECT_EQ(values.ValueByAttributeName(QStringLiteral("Weather")), QStringLiteral("0"));
    TmgrEventTypeAttribute type;
    type.EventTypeID = 3;
    EXPECT_EQ(type.ValueByAttributeName(QStringLiteral("Weather")), QString());
    // Names count letter case.
    EXPECT_EQ(values.ObjectByAttributeName(QStringLiteral("attendance")), nullptr);
    ASSERT_NE(values.ObjectByAttributeName(QStringLiteral("Attendance")), nullptr);
    EXPECT_EQ(EventAttributeRef->ObjectByName(QStringLiteral("attendance")), nullptr);
    // Actual attendance 0: the forecast stands in.
    EXPECT_DOUBLE_EQ(EventCalculatedAttendance(5), 1200);
    EXPECT_DOUBLE_EQ(EventCalculatedAttendance(6), 0);

    // No attribute of that name: nothing changes.
    EXPECT_FALSE(values.SetValueByAttributeName(QStringLiteral("Crowd"), QStringLiteral("9")));
    EXPECT_EQ(values.GetCount(), 2);
    // An attribute the event has no value of yet: one is added (false).
    EXPECT_FALSE(values.SetValueByAttributeName(QStringLiteral("Weather"), QStringLiteral("Fine")));
    EXPECT_TRUE(values.SetValueByAttributeName(QStringLiteral("Attendance"), QStringLiteral("1500")));
    values.Save();
    EXPECT_EQ(Text(QStringLiteral("select Value from tblEventAttributeValue where EventID = 5 and AttributeID = %1").arg(weather)),
              QStringLiteral("Fine"));
    EXPECT_DOUBLE_EQ(EventCalculatedAttendance(5), 1500);

    // Two texts alike but for case, one other: two entries.
    value(7, attendance, QStringLiteral("Big"), 0);
    value(7, forecast, QStringLiteral("big"), 0);
    value(7, weather, QStringLiteral("Small"), 0);
    TmgrEventAttributeValue seven;
    seven.Filter.EventID = 7;
    seven.Load();
    QComboBox box;
    seven.LoadComboBoxUnique(&box);
    EXPECT_EQ(box.count(), 2);
}

TEST_P(EventAttributeTest, WeightsTotalExactlyAHundredLeavingOutRemovedOnes) {
    value(5, attendance, QStringLiteral("10"), 60);
    value(5, forecast, QStringLiteral("20"), 40);
    EXPECT_TRUE(EventValidateWeights(5));
    EXPECT_TRUE(EventValidateWeights(99)); // no values at all
    TmgrEventAttributeValue values;
    values.Filter.EventID = 5;
    values.ObjectByAttributeName(QStringLiteral("Attendance Forecast"))->SetRemoved();
    EXPECT_EQ(values.CalculatedTotalWeights(), 60);
    EXPECT_FALSE(EventValidateWeights(values));
    values.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventAttributeValue where EventID = 5")), 1);

    Exec(QStringLiteral("insert into tblEventTypeAttribute (EventTypeID, AttributeID, DefaultValue, DefaultWeight) values "
                        "(3, %1, '500', 70), (3, %2, 'Dry', 30)")
             .arg(attendance)
             .arg(weather));
    EXPECT_TRUE(EventTypeValidateWeights(3));
    EXPECT_FALSE(EventTypeValidateWeights(4)); // nothing adds to 100

    // The event follows its type: the forecast value goes, Weather comes
    // with its default, the attendance value keeps its own text.
    TmgrEventAttributeValue reconciled;
    EventReconcileAttributes(reconciled, 5, 3);
    reconciled.Save();
    EXPECT_EQ(Text(QStringLiteral("select Value from tblEventAttributeValue where EventID = 5 and AttributeID = %1").arg(weather)),
              QStringLiteral("Dry"));
    EXPECT_EQ(Text(QStringLiteral("select Value from tblEventAttributeValue where EventID = 5 and AttributeID = %1").arg(attendance)),
              QStringLiteral("10"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblEventAttributeValue where EventID = 5")), 2);
    EXPECT_FALSE(EventValidateWeights(5)); // 60 + 30
}

INSTANTIATE_TEST_SUITE_P(Engines, EventAttributeTest, DB_ENGINES);

} // namespace
} // namespace suitetest
