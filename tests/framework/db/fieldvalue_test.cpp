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

TEST(FieldValue, ReadsEveryKindOfValueAsAFloat) {
    const struct {
        QVariant value;
        double expected;
    } cases[] = {
        {QVariant(12.5), 12.5},
        {QVariant(-0.125), -0.125},
        {QVariant(qlonglong(20)), 20},
        {QVariant(qlonglong(-9007199254740993LL)), double(-9007199254740993LL)},
        {QVariant(int(-7)), -7},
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
    EXPECT_TRUE(std::isnan(TFieldValue(QVariant(std::numeric_limits<double>::quiet_NaN()), nullptr).AsFloat()));
}

} // namespace
