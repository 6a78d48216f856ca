#pragma once
// A fresh program folder for the language module, found by the module
// through CORVIX_HOME as the program's own folder, and a reader of its
// tables on a connection of the test's own.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

namespace languagetest {

class LanguageFolder {
public:
    LanguageFolder() : dir_(QDir::tempPath() + "/corvix-language-XXXXXX") {
        saved_ = qgetenv("CORVIX_HOME");
        qputenv("CORVIX_HOME", QFile::encodeName(dir_.path()));
    }
    ~LanguageFolder() {
        if (saved_.isNull())
            qunsetenv("CORVIX_HOME");
        else
            qputenv("CORVIX_HOME", saved_);
    }
    QString path() const { return dir_.path() + '/'; }
    QString databaseFile() const { return path() + "Language Database/LanguageDatabase.db"; }

    // Rows of a statement, each as its columns joined by '|'.
    QStringList rows(const QString& sql) const {
        QStringList out;
        run(sql, [&](QSqlQuery& q) {
            while (q.next()) {
                QStringList cols;
                for (int i = 0; i < q.record().count(); ++i) cols << q.value(i).toString();
                out << cols.join('|');
            }
        });
        return out;
    }
    void exec(const QString& sql) const {
        run(sql, [](QSqlQuery&) {});
    }

private:
    template <class F>
    void run(const QString& sql, F&& f) const {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(databaseFile());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " in " << sql.toStdString();
            f(q);
        }
        QSqlDatabase::removeDatabase(name);
    }
    QTemporaryDir dir_;
    QByteArray saved_;
};

} // namespace languagetest
