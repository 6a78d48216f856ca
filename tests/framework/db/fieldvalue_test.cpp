// A column's value read as a number, whatever kind the engine gave it.
#include <cmath>
#include <limits>
#include <string>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include "framework/db/dialect.h"
#include "framework/db/query.h"

using namespace framework::db;

namespace {

// Feeds tables of QVariants through TFieldValue and holds each reading to what QVariant's own
// conversions give. The float readings are also held to written-out numbers. For whole numbers and
// flags the expectation is worked out beside each case, once per dialect and once with no dialect
// at all.
TEST(FieldValue, ReadsEveryKindOfValueAsAFloat) {
    const struct {
        QVariant value;
        // Compared exactly, so the long negative case is cast to double here too: 9007199254740993
        // is 2^53 + 1, which a double can't hold, and both sides must round alike.
        double expected;
    } cases[] = {
        {QVariant(12.5), 12.5},
        {QVariant(-0.125), -0.125},
        {QVariant(qlonglong(20)), 20},
        {QVariant(qlonglong(-9007199254740993LL)), double(-9007199254740993LL)},
        {QVariant(int(-7)), -7},
        {QVariant(qulonglong(9000000000ULL)), 9e9},
        {QVariant(uint(7)), 7},
        {QVariant(QStringLiteral("12.5")), 12.5},
        {QVariant(QStringLiteral(" 3 ")), 3},
        {QVariant(QStringLiteral("x")), 0},
        {QVariant(QString()), 0},
        {QVariant(true), 1},
        {QVariant(), 0},
        {QVariant(QMetaType::fromType<double>()), 0},
        {QVariant(QMetaType::fromType<qlonglong>()), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString() + " " + std::to_string(c.value.typeId()));
        EXPECT_EQ(TFieldValue(c.value, &DialectOf(TBackend::SQLite)).AsFloat(), c.expected);
        // The same as the general conversion gives.
        bool ok = false;
        const double general = c.value.toDouble(&ok);
        EXPECT_EQ(TFieldValue(c.value, nullptr).AsFloat(), ok ? general : 0.0);
    }
    // NaN equals nothing, itself included, so it can't stand in the table above and is checked
    // apart.
    EXPECT_TRUE(std::isnan(TFieldValue(QVariant(std::numeric_limits<double>::quiet_NaN()), nullptr).AsFloat()));
}

// Whole numbers and flags of every kind read as the general reading gives
// them (a text through the engine's reading of texts).
TEST(FieldValue, ReadsEveryKindOfValueAsAWholeNumberAndAFlag) {
    QString escaped(QChar(0xE000));
    escaped += QLatin1Char('Y');
    const QVariant cases[] = {
        QVariant(qlonglong(-9000000000LL)), QVariant(qlonglong(std::numeric_limits<qint64>::min())), QVariant(int(-7)),
        QVariant(int(0)), QVariant(qulonglong(9000000000ULL)), QVariant(qulonglong(std::numeric_limits<quint64>::max())),
        QVariant(uint(7)), QVariant(12.75), QVariant(-2.5), QVariant(QStringLiteral("42")), QVariant(QStringLiteral("4.5")),
        QVariant(QStringLiteral("Y")), QVariant(QStringLiteral("yes")), QVariant(QStringLiteral("N")), QVariant(QStringLiteral("T")),
        QVariant(QStringLiteral("1")), QVariant(QStringLiteral(" Y")), QVariant(QString()), QVariant(QStringLiteral("")),
        QVariant(escaped), QVariant(QString(QChar(0xE000))), QVariant(true), QVariant(), QVariant(QMetaType::fromType<int>()),
        QVariant(QMetaType::fromType<qulonglong>()), QVariant(QMetaType::fromType<QString>()),
    };
    for (const QVariant& v : cases) {
        SCOPED_TRACE(v.toString().toStdString() + " " + std::to_string(v.typeId()));
        // The cast gives the null entry the pointer type of the others; a bare nullptr would leave
        // the list without one common type.
        for (const TSqlDialect* d : {&DialectOf(TBackend::SQLite), &DialectOf(TBackend::PostgreSQL),
                                     static_cast<const TSqlDialect*>(nullptr)}) {
            const TFieldValue f(v, d);
            qint64 general = 0;
            if (!v.isNull()) {
                bool ok = false;
                general = v.toLongLong(&ok);
                // Text such as "4.5" is no whole number to toLongLong, so it goes through double
                // and is cut to 4; "Y" fails both ways and gives 0.
                if (!ok) {
                    const double x = v.toDouble(&ok);
                    general = ok ? qint64(x) : 0;
                }
            }
            EXPECT_EQ(f.AsInt64(), general);
            // The 32-bit reading keeps the low bits and does not clamp: 9000000000 less 2 * 2^32
            // gives 410065408.
            EXPECT_EQ(f.AsInteger(), qint32(general));
            const QString text = f.AsString();
            const QChar c = text.isEmpty() ? QChar() : text[0];
            // Only the first character of the text decides, so "yes" is true and "42" is false.
            // The text is the field's own AsString, so the flag has to agree with the dialect's
            // reading.
            EXPECT_EQ(f.AsBoolean(), c == QLatin1Char('1') || c == QLatin1Char('T') || c == QLatin1Char('Y') ||
                                         c == QLatin1Char('t') || c == QLatin1Char('y'));
        }
    }
}

} // namespace
