// The formula language as the report runs use it: what each construct
// gives for one record, and the faults that stop a formula.

#include <gtest/gtest.h>
#include <QHash>

#include "libs/reportmodule/engine/formula.h"

using namespace reportmodule::engine;

namespace {

// One object plays both parts a formula needs: compile asks it to turn names into slots, and
// evaluation hands the slots back for values. A field slot is an index into names, so it means
// something only together with that list.
class TestScope : public FormulaScope, public EvalContext {
public:
    TestScope() {
        double d = 0;
        parseIsoDateTime(QStringLiteral("2004-03-05 07:05:09"), d);
        fields = {{"t.n", Value::ofNumber(5)}, {"t.s", Value::ofText("abc")}, {"t.d", Value::ofDateTime(d)},
                  {"t.null", Value()}};
        // QHash promises no order, so the order is fixed once here. A field added to the hash
        // later has no slot until this list is taken again.
        names = fields.keys();
    }
    // indexOf gives -1 for a name outside the list, and that is how {t.x} comes to be reported as
    // unknown.
    int fieldSlot(const QString& name) const override { return int(names.indexOf(name)); }
    int formulaSlot(const QString& name) const override { return name == QLatin1String("f") ? 0 : -1; }
    Value field(int slot) const override { return fields.value(names[slot]); }
    // Whatever the slot, the body is compiled and evaluated anew on each call and gives 3, so {@f}
    // + 1 comes to 4.
    Value formula(int) override { return Formula::compile(QStringLiteral("ToNumber(3)"), *this).evaluate(*this); }
    // Evaluates the argument through this same object, so for {t.n} Sum gives 5 + 10 = 15, Minimum
    // 5 and Maximum 10. Nothing is compared: the answers suit a numeric argument no greater than
    // 10.
    Value aggregate(Aggregate kind, const Node& of, const Node* group) override {
        // Two records in the group: the field and 10.
        const Value v = evaluateNode(of, *this);
        lastAggregateGrouped = group != nullptr;
        if (kind == Aggregate::Sum) return Value::ofNumber(v.number + 10);
        return kind == Aggregate::Minimum ? v : Value::ofNumber(10);
    }
    QHash<QString, Value> fields;
    QStringList names;
    bool lastAggregateGrouped = false;
};

// Quotes text and spells out null, so a text result cannot pass for a number: the text 5 shows as
// '5', the number as 5.
QString shown(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null: return QStringLiteral("null");
    case Value::Kind::Boolean: return v.isTrue() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Text: return QLatin1Char('\'') + v.text + QLatin1Char('\'');
    default: return v.display();
    }
}

// In the table of values, expected is the whole of what shown returns; in the tables of faults it
// is a part of the message.
struct Case {
    const char* formula;
    const char* expected;
};

TEST(FormulaGrammar, EachConstructGivesItsValue) {
    // A range takes in its ends, so 5 is in 1 to 5, and * goes before -, so 5 - 2 * 2 is 1. Null
    // passes through = and *, yet null or true is true, and division by zero gives null, not a
    // fault. Date-times subtract in days: 07:05:09 after midnight is 25509 / 86400, about 0.295,
    // just over 0.29.
    const Case cases[] = {
        {"ToNumber(864)", "864"},
        {"ToNumber(-1)", "-1"},
        {"ToNumber('12.5')", "12.50"},
        {"1.5", "1.50"},
        {"'a' + \"b\"", "'ab'"},
        {"'it''s'", "'it's'"},
        {"'A' + Chr(13) + 'B'", "'A\rB'"},
        {"'Location - <ALL>' + Chr(13) +'Clerks - x'", "'Location - <ALL>\rClerks - x'"},
        {"{t.n} = 5", "true"},
        {"{t.n} = ToNumber(5)", "true"},
        {"{t.n} < 6 and {t.n} > 4", "true"},
        {"{t.n} < 5 or {t.s} = 'abc'", "true"},
        {"{t.n} in [1,5,7]", "true"},
        {"{t.n} in [1, 2]", "false"},
        {"not ({t.n} in [1, 2, 3])", "true"},
        {"Not({t.n} in [5])", "false"},
        {"{t.n} in 1 to 5", "true"},
        {"{t.n} in 6 to 9", "false"},
        {"{t.d} in DateTime(ToNumber(2004),ToNumber(3),ToNumber(5),ToNumber(7),ToNumber(5),ToNumber(9)) to "
         "DateTime(ToNumber(2004),ToNumber(3),ToNumber(6),ToNumber(0),ToNumber(0),ToNumber(0))",
         "true"},
        {"{t.d} in DateTime(2004,3,5,7,5,10) to DateTime(2004,3,6,0,0,0)", "false"},
        {"DateTime(ToNumber(2004),ToNumber(3),ToNumber(5),ToNumber(7),ToNumber(5),ToNumber(9))", "05/03/2004 07:05:09"},
        {"{@f} + 1", "4"},
        {"{t.null} = 1", "null"},
        {"{t.null} = 1 or true", "true"},
        {"True and not False", "true"},
        {"Sum ({t.n}, {t.s}) > ToNumber(0)", "true"},
        {"Sum ({t.n}, {t.s})", "15"},
        {"Minimum ({t.n})", "5"},
        {"Maximum ({t.n})", "10"},
        {"(({t.n} < 65000 or {t.n} > 65524) and Not({t.n} in [99,100,9995,65529]))", "true"},
        {"", "null"},
        // Arithmetic of the definitions' own formulas: shares and averages.
        {"{t.n} - 2 * 2", "1"},
        {"({t.n} - 2) * 2", "6"},
        {"{t.n} / 2 * 100", "250"},
        {"{t.n} / 0", "null"},
        {"-{t.n} + 1", "-4"},
        {"1 - -1", "2"},
        {"{t.d} - DateTime(2004,3,5,0,0,0) > 0.29", "true"},
        {"{t.null} * 2", "null"},
    };
    TestScope scope;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const Formula f = Formula::compile(QString::fromUtf8(c.formula), scope);
        EXPECT_EQ(shown(f.evaluate(scope)), QString::fromUtf8(c.expected));
    }
}

TEST(FormulaGrammar, LinesJoinIntoOneFormulaAndAnEmptyOneHasNoExpression) {
    TestScope scope;
    // This list has no blank where its lines meet and the next one has; both must read as a single
    // expression.
    EXPECT_TRUE(Formula::compile(QStringList{"{t.n} = 5", "and {t.s} = 'abc'"}, scope).evaluate(scope).isTrue());
    EXPECT_TRUE(Formula::compile(QStringList{"True", " and {t.n} in [5]"}, scope).evaluate(scope).isTrue());
    EXPECT_TRUE(Formula::compile(QStringList{}, scope).empty());
    EXPECT_TRUE(Formula::compile(QStringLiteral("  \n "), scope).empty());
}

// The faults are split by when they appear: the first table must fail in compile, the second must
// compile and fail only once evaluated.
TEST(FormulaGrammar, FaultsNameWhatIsWrong) {
    const Case compileFaults[] = {
        {"{t.x} = 1", "This field name is not known: {t.x}"},
        {"{@SaleAmount} > 0", "This formula name is not known: {@SaleAmount}"},
        {"Foo(1)", "This function is not known: Foo"},
        {"(1 = 1", "The ) is missing"},
        {"{t.n} in [1, 2", "The ] is missing"},
        {"'open", "The matching quote for this text is missing"},
        {"{t.n} = 5 {t.n} = 6", "does not appear to be part of the formula"},
        {"DateTime(1, 2)", "DateTime takes 6 argument(s)"},
        {"{t.n} in 1", "'to' or '[' is missing"},
    };
    TestScope scope;
    for (const Case& c : compileFaults) {
        SCOPED_TRACE(c.formula);
        try {
            Formula::compile(QString::fromUtf8(c.formula), scope);
            ADD_FAILURE() << "compiled";
        } catch (const FormulaError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
    const Case runFaults[] = {
        {"'abc' + 1", "A text can be added only to a text"},
        {"ToNumber('x1')", "The string is non-numeric"},
        {"{t.s} = 5", "cannot be compared"},
        {"{t.n} and true", "A Boolean is required"},
        {"DateTime(2004, 2, 30, 0, 0, 0)", "real day and time"},
        {"{t.s} * 2", "A number is required"},
    };
    for (const Case& c : runFaults) {
        SCOPED_TRACE(c.formula);
        // Compiled outside the try, so a fault raised this early is not caught below and fails the
        // test.
        const Formula f = Formula::compile(QString::fromUtf8(c.formula), scope);
        try {
            f.evaluate(scope);
            ADD_FAILURE() << "evaluated";
        } catch (const FormulaError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
    }
}

TEST(FormulaGrammar, KeywordsAndFunctionsIgnoreCase) {
    TestScope scope;
    // With t.n = 5 this is not false, and 1 = 1, or false: true.
    EXPECT_TRUE(Formula::compile(QStringLiteral("NOT ({t.n} IN [1]) AND tonumber(1) = 1 OR FALSE"), scope)
                    .evaluate(scope)
                    .isTrue());
}

} // namespace
