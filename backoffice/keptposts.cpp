/*
 * Records which kept sales have already been posted, one row per key in a single table, so that a
 * later start can ask before it posts again. The caller builds a key with KeptSalePostKey, asks
 * KeptSalePosted, stores the key along with the post and drops it later by key or by age. Nothing
 * is held in memory: each database function runs on the director it is given and reports failure
 * through its result, and none opens or commits a transaction.
 */
#include "backoffice/keptposts.h"

#include <cstring>
#include <QCryptographicHash>

#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/sqlvalue.h"

namespace backoffice {

QString KeptSalePostKey(const QString& fileName, double notedAt, const QByteArray& saleSlots) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QByteArray name = fileName.toUtf8();
    h.addData(name);
    // The zero byte marks where the name ends, so a longer name cannot run into the date bytes and
    // give the same input.
    h.addData(QByteArrayView("\0", 1));
    char date[sizeof notedAt];
    std::memcpy(date, &notedAt, sizeof notedAt);
    // The date goes in as its raw bytes, so a caller must pass the identical double; one rounded
    // or reparsed gives another key.
    h.addData(QByteArrayView(date, sizeof date));
    h.addData(saleSlots);
    return QString::fromLatin1(h.result().toHex());
}

void DeclareKeptSalePostTable() {
    using framework::db::TColumnKind;
    framework::db::DeclareTable({KeptSalePostTable,
                                 {{QStringLiteral("PostKey"), TColumnKind::Text, 40},
                                  {QStringLiteral("Posted"), TColumnKind::DateTime}},
                                 QStringLiteral("PostKey")});
}

std::optional<bool> KeptSalePosted(framework::db::TQtDatabaseDirector& director, const QString& key) {
    auto q = director.Run(QStringLiteral("select ID from tblKeptSalePost where PostKey = ?"), {framework::db::SqlText(key)});
    if (!q || !q->IsSuccessful()) return std::nullopt;
    // An empty result is a real "not posted"; a failed read has already returned nullopt, and the
    // caller must not treat the two alike.
    return !q->IsEmpty();
}

bool StoreKeptSalePost(framework::db::TQtDatabaseDirector& director, const QString& key, double at) {
    auto q = director.Run(QStringLiteral("insert into tblKeptSalePost (PostKey, Posted) values (?, ?)"),
                          {framework::db::SqlText(key), framework::db::SqlDate(at)});
    return q && q->IsSuccessful();
}

bool DropKeptSalePosts(framework::db::TQtDatabaseDirector& director, const QStringList& keys) {
    // A statement of at most 100 keys at a time.
    for (qsizetype at = 0; at < keys.size(); at += 100) {
        // mid() returns what is left for the last part: 250 keys go as 100, 100 and 50.
        const QStringList part = keys.mid(at, 100);
        framework::db::TSqlValues values;
        QStringList marks;
        for (const QString& k : part) {
            values.push_back(framework::db::SqlText(k));
            marks << QStringLiteral("?");
        }
        auto q = director.Run(QStringLiteral("delete from tblKeptSalePost where PostKey in (%1)").arg(marks.join(QLatin1Char(','))),
                              values);
        // Parts deleted before the failure stay deleted unless the caller rolls back.
        if (!q || !q->IsSuccessful()) return false;
    }
    return true;
}

bool DropKeptSalePostsBefore(framework::db::TQtDatabaseDirector& director, double dateTime) {
    auto q = director.Run(QStringLiteral("delete from tblKeptSalePost where Posted < ?"), {framework::db::SqlDate(dateTime)});
    return q && q->IsSuccessful();
}

} // namespace backoffice
