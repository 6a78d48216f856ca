/*
 * Copies the sale headers above a marker, with their items and payments, into a fresh SQLite file
 * and packs it into a password archive. ExtractSalesToArchive drives the run: it remakes the
 * folder, opens the database when the first header arrives, has FtpCreateStagingTables lay out the
 * tables, then fills them inside one transaction. Headers must be copied first, as the highest ID
 * among them bounds the item and media queries. The marker functions stand apart: the extraction
 * takes the marker as a parameter and hands back the highest ID without storing it.
 */
#include "comms/ftpstaging.h"

#include <cmath>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "comms/ftparchive.h"
#include "services/registry.h"

namespace comms {

namespace {

struct Column {
    const char* name;
    const char* type;
};
struct Table {
    const char* name;
    std::vector<Column> columns;
    bool saleIdIndex;
};

// Used to create a table, to add its missing columns and to rebuild the header table, so the three
// cannot drift apart.
const std::vector<Table>& tables() {
    static const std::vector<Table> t = {
        {"OVtblSaleHeader",
         {{"ID", "integer primary key"}, {"DateTime", "text"}, {"SaleID", "integer"}, {"TillID", "integer"},
          {"LocationID", "integer"}, {"PLV", "integer"}, {"TableID", "real"}, {"ClerkID", "integer"},
          {"MemberID", "integer"}, {"AccountID", "integer"}, {"PreviousPoints", "integer"},
          {"AwardedPoints", "integer"}, {"PreviousBalance", "integer"}},
         false},
        {"OVtblSaleItems",
         {{"ID", "integer primary key autoincrement"}, {"SaleID", "integer"}, {"PLU", "integer"},
          {"Quantity", "real"}, {"LinePrice", "integer"}, {"ClerkID", "integer"}, {"PriceLevel", "integer"},
          {"StringPLU", "varchar(40)"}, {"LoyaltyMultiplier", "integer"}},
         true},
        {"OVtblSaleMedia",
         {{"ID", "integer primary key autoincrement"}, {"SaleID", "integer"}, {"MediaID", "integer"},
          {"Amount", "integer"}},
         true},
    };
    return t;
}

bool exec(QSqlDatabase& db, const QString& sql, QString& why) {
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    why = q.lastError().text();
    return false;
}

qint64 whole(const QVariant& v) { return v.isNull() ? 0 : qint64(std::llround(v.toDouble())); }

} // namespace

// Can be run again on a database that already has the tables, as each step first looks at what
// exists. Stops at the first failing statement, with its error text in why.
bool FtpCreateStagingTables(QSqlDatabase& db, QString& why) {
    for (const Table& t : tables()) {
        const QString name = QString::fromLatin1(t.name);
        const QSqlRecord existing = db.record(name);
        if (existing.isEmpty()) {
            QStringList cols;
            for (const Column& c : t.columns) cols << QStringLiteral("%1 %2").arg(c.name, c.type);
            if (!exec(db, QStringLiteral("create table %1 (%2)").arg(name, cols.join(", ")), why)) return false;
        } else {
            for (const Column& c : t.columns) {
                // QSqlRecord::indexOf ignores case, as SQLite does for column names, so a column
                // that differs only in case is not added twice.
                if (existing.indexOf(QString::fromLatin1(c.name)) >= 0) continue;
                QString type = QString::fromLatin1(c.type);
                // SQLite refuses to add a primary key column with alter table, so a missing ID
                // comes in as a plain integer.
                if (type.contains("primary")) type = QStringLiteral("integer");
                if (!exec(db, QStringLiteral("alter table %1 add column %2 %3").arg(name, c.name, type), why))
                    return false;
            }
            if (name == QLatin1String("OVtblSaleHeader")) {
                QSqlQuery q(db);
                QString declared;
                if (q.exec(QStringLiteral("pragma table_info(OVtblSaleHeader)")))
                    while (q.next())
                        if (q.value(1).toString().compare("TableID", Qt::CaseInsensitive) == 0)
                            declared = q.value(2).toString();
                // A missing TableID was added as real just above, so only a column declared with
                // another type gets past this test.
                if (!declared.isEmpty() && declared.compare("real", Qt::CaseInsensitive) != 0) {
                    // SQLite keeps a column's type: the table is rebuilt with
                    // TableID as a real column, its rows copied across.
                    QStringList cols, names;
                    for (const Column& c : t.columns) {
                        cols << QStringLiteral("%1 %2").arg(c.name, c.type);
                        names << QString::fromLatin1(c.name);
                    }
                    // Both sides of the copy name their columns: those added by alter table sit at
                    // the end of the old table, so copying by position could mix them up.
                    const QString list = names.join(", ");
                    // The rename frees the name for the new table, and the old one is dropped only
                    // after the copy succeeded; || stops at the first failure.
                    if (!exec(db, QStringLiteral("alter table OVtblSaleHeader rename to OVtblSaleHeaderOld"), why) ||
                        !exec(db, QStringLiteral("create table OVtblSaleHeader (%1)").arg(cols.join(", ")), why) ||
                        !exec(db,
                              QStringLiteral("insert into OVtblSaleHeader (%1) select %1 from OVtblSaleHeaderOld")
                                  .arg(list),
                              why) ||
                        !exec(db, QStringLiteral("drop table OVtblSaleHeaderOld"), why))
                        return false;
                }
            }
        }
        // Index names are shared by the whole SQLite database, so the table name is part of it:
        // SaleID_OVtblSaleItems and SaleID_OVtblSaleMedia.
        if (t.saleIdIndex &&
            !exec(db, QStringLiteral("create index if not exists SaleID_%1 on %1 (SaleID collate nocase)").arg(name),
                  why))
            return false;
    }
    return true;
}

// highest and headers may already be filled when a later step fails, so a caller must go by error
// and archive before using them.
ExtractedSales ExtractSalesToArchive(const QSqlDatabase& localConst, const QString& stagingFolder, int32_t marker,
                                     const QString& password) {
    ExtractedSales r;
    QSqlDatabase local = localConst;
    QDir staging(stagingFolder);
    // The folder holds nothing between runs but the last archive: emptied
    // and made again.
    if (staging.exists()) staging.removeRecursively();
    if (!QDir().mkpath(stagingFolder)) {
        r.error = QStringLiteral("cannot make the staging folder");
        return r;
    }
    QFile::setPermissions(stagingFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString dbPath = staging.filePath(QString::fromLatin1(StagingDatabaseName));

    QSqlQuery headers(local);
    headers.setForwardOnly(true);
    headers.prepare(QStringLiteral("select * from tblsaleheader\r\nwhere ID > ? order by ID"));
    headers.addBindValue(marker);
    if (!headers.exec()) {
        r.error = headers.lastError().text();
        return r;
    }
    // Connection names are global to the process, and adding one under a name in use replaces it;
    // the UUID gives this run its own.
    const QString connection = QStringLiteral("TADatabase0_") + QUuid::createUuid().toString(QUuid::Id128);
    // Removes the staging connection on every way out, after its last handle.
    struct Drop {
        QString name;
        ~Drop() {
            if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
        }
    } drop{connection};
    {
        // The inner block ends the lives of db and the queries on it before drop removes the
        // connection, which Qt requires to have no handle left.
        QSqlDatabase db;
        bool opened = false;
        auto fail = [&](const QString& why) {
            r.error = why;
            return r;
        };
        while (headers.next()) {
            // Opened only for the first row, so a run without sales creates no database file.
            if (!opened) {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(dbPath);
                if (!db.open()) return fail(db.lastError().text());
                if (!FtpCreateStagingTables(db, r.error)) return r;
                // One transaction covers the inserts into all three tables; without it SQLite
                // would commit row by row, which is far slower.
                db.transaction();
                opened = true;
            }
            const QSqlRecord h = headers.record();
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral(
                "insert into OVtblSaleHeader (ID, DateTime, SaleID, TillID, LocationID, PLV, TableID, ClerkID, "
                "MemberID, AccountID, AwardedPoints, PreviousBalance)\r\nvalues (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const qint64 id = whole(h.value("ID"));
            const QVariant dt = h.value("DateTime");
            QDateTime when = dt.toDateTime();
            ins.addBindValue(id);
            ins.addBindValue(when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : dt.toString());
            for (const char* c : {"SaleID", "TillID", "LocationID", "PLV"}) ins.addBindValue(whole(h.value(c)));
            ins.addBindValue(double(whole(h.value("TableID"))));
            for (const char* c : {"ClerkID", "MemberID", "AccountID", "AwardedPoints", "PreviousBalance"})
                ins.addBindValue(whole(h.value(c)));
            if (!ins.exec()) return fail(ins.lastError().text());
            // With marker 100 and headers 101, 102 and 105 this ends at 105, and items and media
            // are then read for SaleID 101 to 105.
            r.highest = int32_t(std::max<qint64>(r.highest, id));
            ++r.headers;
        }
        if (!opened) return r;   // nothing to send
        QSqlQuery items(local);
        items.setForwardOnly(true);
        // The upper bound leaves out the lines of a sale stored after the headers were read; its
        // header lies above highest and goes with a later run.
        items.prepare(QStringLiteral("select * from tblsaleitems\r\nwhere SaleID > ? and SaleID <= ? order by ID"));
        items.addBindValue(marker);
        items.addBindValue(r.highest);
        if (!items.exec()) return fail(items.lastError().text());
        while (items.next()) {
            const QSqlRecord it = items.record();
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral(
                "insert into OVtblSaleItems (SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, StringPLU, "
                "LoyaltyMultiplier)\r\nvalues (?, ?, ?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(whole(it.value("SaleID")));
            ins.addBindValue(whole(it.value("PLU")));
            // Rounded to two decimals: 2.346 becomes 234.6, then 235, then 2.35.
            ins.addBindValue(std::round(it.value("Quantity").toDouble() * 100.0) / 100.0);
            for (const char* c : {"LinePrice", "ClerkID", "PriceLevel"}) ins.addBindValue(whole(it.value(c)));
            const QVariant plu = it.value("StringPLU");
            ins.addBindValue(plu.isNull() ? QString(QLatin1String("")) : plu.toString());
            ins.addBindValue(whole(it.value("LoyaltyMultiplier")));
            if (!ins.exec()) return fail(ins.lastError().text());
        }
        QSqlQuery media(local);
        media.setForwardOnly(true);
        media.prepare(QStringLiteral("select * from tblsalemedia\r\nwhere SaleID > ? and SaleID <= ? order by ID"));
        media.addBindValue(marker);
        media.addBindValue(r.highest);
        if (!media.exec()) return fail(media.lastError().text());
        while (media.next()) {
            const QSqlRecord m = media.record();
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("insert into OVtblSaleMedia (SaleID, MediaID, Amount)\r\nvalues (?, ?, ?)"));
            for (const char* c : {"SaleID", "MediaID", "Amount"}) ins.addBindValue(whole(m.value(c)));
            if (!ins.exec()) return fail(ins.lastError().text());
        }
        // Commit and close come before packing, so the archive takes a finished file.
        if (!db.commit()) return fail(db.lastError().text());
        db.close();
    }
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    if (PackArchive(staging.filePath(QString::fromLatin1(SalesArchiveName)), {dbPath}, password, why) !=
        ArchiveResult::Ok) {
        r.error = why;
        QFile::remove(dbPath);
        return r;
    }
    QFile::remove(dbPath);
    r.archive = true;
    return r;
}

int32_t FtpSalesMarker() {
    return services::ReadRegInteger(QStringLiteral("SystemFTPSalesMarker"), services::regsection::SystemSettings,
                                    services::HKEY_LOCAL_MACHINE, 0);
}

// Until this stores the highest ID of a run, the next extraction selects the same sales again.
bool SetFtpSalesMarker(int32_t highest) {
    return services::WriteRegInteger(QStringLiteral("SystemFTPSalesMarker"), highest,
                                     services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
}

} // namespace comms
