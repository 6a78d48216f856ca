#pragma once
// A test's dump of stored rows held line for line against the copy kept
// beside the tests. With CORVIX_RENEW_TABLE_DUMP set the kept copy is written
// afresh instead, when the stored values are meant to change, to be looked
// over and committed.
#include <algorithm>
#include <gtest/gtest.h>
#include <QFile>
#include <QStringList>

namespace testsupport {

inline void ExpectKeptDump(const QString& file, const QStringList& now) {
    QFile f(file);
    if (qEnvironmentVariableIsSet("CORVIX_RENEW_TABLE_DUMP")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(file);
        f.write(now.join(QLatin1Char('\n')).toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    const QStringList kept = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::min(kept.size(), now.size()); ++i)
        ASSERT_EQ(now[i], kept[i]) << "first difference at line " << i + 1;
    EXPECT_EQ(now.size(), kept.size());
}

} // namespace testsupport
