// A second process for the key tests: takes two-part keys on "GLOBAL" and
// inserts one row per key, printing how many inserts met a duplicate key.
//   framework_db_keyworker sqlite|postgresql <sqlite file> <table> <count>
#include <cstdio>
#include <QCoreApplication>

#include "framework/db/director.h"
#include "framework/db/tablestate.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

// Connects a director of its own, then takes a key and inserts a row under it, count times over.
// The outcome leaves by two ways: the exit status is 2 for too few arguments and 1 for a failed
// connection or insert, while duplicates appear only in the printed line and still exit with 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const TBackend backend = qstrcmp(argv[1], "postgresql") == 0 ? TBackend::PostgreSQL : TBackend::SQLite;
    const QString file = QString::fromLocal8Bit(argv[2]);
    const QString table = QString::fromLatin1(argv[3]);
    const int count = atoi(argv[4]);
    TADODatabaseDirector d(QStringLiteral("GLOBAL"));
    dbtest::Aim(d, backend, file);
    // An optional fifth argument replaces what follows the first semicolon of the location:
    // "host:1;a" with "b" becomes "host:1;b".
    if (backend == TBackend::PostgreSQL && argc > 5)
        d.Location = d.Location.section(QLatin1Char(';'), 0, 0) + QLatin1Char(';') + QString::fromLatin1(argv[5]);
    d.LockWaitMs = 5000;
    d.TableStateManager().AppKeyLength = 3;
    if (!d.Connect()) {
        std::fprintf(stderr, "%s\n", d.LastError.toLocal8Bit().constData());
        return 1;
    }
    int duplicates = 0, failures = 0;
    const QString insert = QStringLiteral("insert into %1 ( ID, Worker ) values ( ?, ? )").arg(table);
    for (int i = 0; i < count; ++i) {
        const QString key = d.TableStateManager().GenerateTwoPartKeyID(table);
        auto q = d.CreateQuery();
        q->SetText(insert);
        q->Bind(SqlInt(key.trimmed().toLongLong()));
        // The process id marks which process wrote the row.
        q->Bind(SqlInt(QCoreApplication::applicationPid()));
        if (!d.ExecuteQuery(q.get())) {
            // A duplicate is counted apart and the loop goes on with a new key.
            if (q->Status == TQueryState::qsErrorUniqueID)
                ++duplicates;
            else
                ++failures;
        }
    }
    std::printf("duplicates=%d failures=%d\n", duplicates, failures);
    return failures == 0 ? 0 : 1;
}
