#pragma once
// Rows of a program's local database, read from a test once the program
// has ended (or between its writes): every value as text.

#include <gtest/gtest.h>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QList<QStringList> DatabaseRows(const QString& dbFile, const QString& sql) {
    const QString name = QStringLiteral("database-rows");
    QList<QStringList> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(dbFile);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i).toString();
            out << r;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace testsupport
