// A stand-in for the maker's location-modify library, scripted by the test
// through the environment. Each call appends "<export> <window> <location ID>"
// to OSTRIN_LOG (when set), runs the statements of OSTRIN_SQL (";"-separated)
// on the back office named by OSTRIN_DRIVER ("QSQLITE" or "QPSQL"),
// OSTRIN_DATABASE, OSTRIN_HOST, OSTRIN_PORT, OSTRIN_USER, OSTRIN_PASSWORD,
// and answers OSTRIN_RESULT (the saved location's ID; 0 when unset, as a
// cancelled dialog answers). The plain build lacks the corporate export.
#include <cstdint>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace {
int32_t call(const char* name, uintptr_t window, int32_t locationID) {
    if (const QString log = qEnvironmentVariable("OSTRIN_LOG"); !log.isEmpty()) {
        QFile f(log);
        if (f.open(QIODevice::Append))
            f.write(QStringLiteral("%1 %2 %3\n").arg(QLatin1String(name)).arg(window).arg(locationID).toUtf8());
    }
    const QString sql = qEnvironmentVariable("OSTRIN_SQL");
    if (!sql.isEmpty()) {
        const QString name = QStringLiteral("ostrin.standin");
        {
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                           : QSqlDatabase::addDatabase(qEnvironmentVariable("OSTRIN_DRIVER"), name);
            db.setDatabaseName(qEnvironmentVariable("OSTRIN_DATABASE"));
            db.setHostName(qEnvironmentVariable("OSTRIN_HOST"));
            db.setPort(qEnvironmentVariableIntValue("OSTRIN_PORT"));
            db.setUserName(qEnvironmentVariable("OSTRIN_USER"));
            db.setPassword(qEnvironmentVariable("OSTRIN_PASSWORD"));
            if (!db.open())
                return 0;
            for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                QSqlQuery q(db);
                if (!q.exec(statement))
                    return 0;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return qEnvironmentVariableIntValue("OSTRIN_RESULT");
}
} // namespace

extern "C" __attribute__((visibility("default"))) int32_t LocationInvokeDialogHandle(uintptr_t window, int32_t locationID) {
    return call("LocationInvokeDialogHandle", window, locationID);
}

#ifndef OSTRIN_PLAIN
extern "C" __attribute__((visibility("default"))) int32_t LocationInvokeDialogHandleOVCorporate(uintptr_t window,
                                                                                                int32_t locationID) {
    return call("LocationInvokeDialogHandleOVCorporate", window, locationID);
}
#endif
