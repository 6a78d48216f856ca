// Reading the engines' stored values back: date-time texts in every shape
// the engines give them.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>

#include "framework/db/dialect.h"

using namespace framework::db;

namespace {

// Stored date-time texts read as the date and time written, whatever shape
// the engine gave them; the shapes read field by field agree with the
// general ISO reading, and texts that are not date-times read as numbers or 0.
TEST(Dialect, ReadsStoredDateTimeTexts) {
    const TSqlDialect& d = DialectOf(TBackend::SQLite);
    const auto value = [](int y, int mo, int day, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return platform::toDateTimeValue(QDateTime(QDate(y, mo, day), QTime(h, mi, s, ms)));
    };
    const struct {
        const char* text;
        platform::TDateTime expected;
    } cases[] = {
        {"2026-03-15", value(2026, 3, 15)},
        {"2026-03-15 12:34:56", value(2026, 3, 15, 12, 34, 56)},
        {"2026-03-15T23:59:59", value(2026, 3, 15, 23, 59, 59)},
        {"  2026-03-15 00:00:00 ", value(2026, 3, 15)},
        {"2026-03-15 12:34:56.5", value(2026, 3, 15, 12, 34, 56, 500)},
        {"2026-03-15 12:34:56.05", value(2026, 3, 15, 12, 34, 56, 50)},
        {"2026-03-15 12:34:56.123", value(2026, 3, 15, 12, 34, 56, 123)},
        {"1899-12-30 06:00:00", 0.25},
        {"1899-12-29 06:00:00", -1.25}, // before day 0 the fraction counts away from it
        {"1753-01-01", value(1753, 1, 1)},
        {"2024-02-29 08:00:00", value(2024, 2, 29, 8)},
        {"2026-02-30", 0},           // no such day
        {"2026-03-15 25:00:00", 0},  // no such hour
        {"2026-3-15", 0},
        {"2026-03-15x12:00:00", 0},
        {"45000.5", 45000.5}, // a day number stored as text
        {"", 0},
        {"tomorrow", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant(QString::fromLatin1(c.text))), c.expected) << c.text;
    // Shapes with a zone or more digits still read through the ISO rules.
    EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant(QStringLiteral("2026-03-15T12:00:00Z"))), value(2026, 3, 15, 12));
    EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant(QStringLiteral("2026-03-15 12:00"))), value(2026, 3, 15, 12));
    for (const char* text : {"2026-03-15 12:34:56", "2026-03-15 12:34:56.7", "2000-01-01T00:00:00.001"}) {
        QString iso = QString::fromLatin1(text);
        iso[10] = QLatin1Char('T');
        EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant(QString::fromLatin1(text))),
                         platform::toDateTimeValue(QDateTime::fromString(iso, Qt::ISODateWithMs)))
            << text;
    }
    EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant()), 0);
    EXPECT_DOUBLE_EQ(d.ReadDateTime(QVariant(QDateTime(QDate(2026, 3, 15), QTime(12, 0)))), value(2026, 3, 15, 12));
}

} // namespace
