/*
 * Splits a licence's track text into its fields, sums the drinks logged on that licence over the
 * past hour, works out how many more are allowed and logs the swipe. The queries run on the
 * database set by SetDrinkLogDatabase or, when none is set, on the program's local tables.
 * Connections belong to threads, so a thread that used the log closes its own through
 * CloseDrinkLogConnection before it ends.
 */
#include "cards/drinklimit.h"

#include <algorithm>
#include <atomic>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/localtables.h"

namespace cards {

namespace {
constexpr int NoSeparator = 21;
// Without a '=' the licence takes positions 7 to 20, exactly this many characters before
// NoSeparator.
constexpr int LicenceDigits = 14;

// The field as a number when every character of it is a digit.
std::optional<int> digitsAt(const QByteArray& text, int at, int width) {
    if (at < 0 || at + width > text.size()) return std::nullopt;
    int v = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::atomic<platform::LocalDatabase*> given{nullptr};

platform::LocalDatabase& tables() {
    if (platform::LocalDatabase* db = given.load()) return *db;
    localdb::LocalData* data = localdb::ProgramLocalData();
    if (!data) throw platform::LocalTableError(QStringLiteral("there are no local tables"));
    return data->Database1;
}
} // namespace

void SetDrinkLogDatabase(platform::LocalDatabase* db) { given.store(db); }

// Does not go through tables(), which throws when there are no local tables: a worker also calls
// this after requests that never touched the log.
void CloseDrinkLogConnection() {
    if (platform::LocalDatabase* db = given.load()) {
        db->closeThreadConnection();
        return;
    }
    if (localdb::LocalData* data = localdb::ProgramLocalData()) data->Database1.closeThreadConnection();
}

// Example: ";12345678901234=25081990011599" has '=' at 15. Issuer is "123456", the head
// "78901234", expiry year 25 and month 8, birth 1990-01-15, and the overflow "99" extends the
// licence to "7890123499". Unreadable fields get defaults; a birth year of 0 forms no valid QDate,
// so AddDrinkLogRow later throws.
LicenceTrack ParseLicenceTrack(const QByteArray& cardData) {
    LicenceTrack t;
    const int eq = int(cardData.indexOf('='));
    const int sep = eq >= 0 ? eq : NoSeparator;
    t.Issuer = cardData.mid(1, 6);
    const QByteArray head = sep > 7 ? cardData.mid(7, sep - 7) : QByteArray();
    const QByteArray overflow = cardData.mid(sep + 13);
    // Cut to 14 characters before the digits are picked, so a letter or blank uses up a place and
    // the licence comes out shorter.
    const QByteArray candidates = (head + overflow).left(LicenceDigits);
    for (char c : candidates)
        if (c >= '0' && c <= '9') t.Licence.append(c);
    t.ExpiryYear = digitsAt(cardData, sep + 1, 2).value_or(0);
    t.ExpiryMonth = digitsAt(cardData, sep + 3, 2).value_or(1);
    t.BirthYear = digitsAt(cardData, sep + 5, 4).value_or(0);
    t.BirthMonth = digitsAt(cardData, sep + 9, 2).value_or(1);
    t.BirthDay = digitsAt(cardData, sep + 11, 2).value_or(1);
    return t;
}

uint8_t AllowedDrinks(int hourlyLimit, int defaultLimit, int64_t countLastHour) {
    // With an hourly limit of 4 and a default of 2, a count of 0 allows 2, a count of 3 allows 1
    // and a count of 6 allows 0.
    const int64_t remaining = std::max<int64_t>(0, int64_t(hourlyLimit) - countLastHour);
    const int64_t allowed = defaultLimit < remaining ? defaultLimit : remaining;
    return uint8_t(std::clamp<int64_t>(allowed, 0, 255));
}

int64_t DrinksInLastHour(const QByteArray& licence, const QDateTime& now) {
    platform::LocalDatabase& db = tables();
    QSqlQuery q(db.connection());
    const QString sql = QStringLiteral(
        "select sum(Drinks) as DrinkCount from tblDrinkLog where License = ? and DateTime > ? and DateTime <= ?");
    db.checkFault(sql);
    if (!q.prepare(sql)) throw platform::LocalTableError(q.lastError().text());
    q.addBindValue(QString::fromLatin1(licence));
    // Compared as text, so the bounds must be written by the same timestampText that
    // AddDrinkLogRow stores with. A row exactly one hour old no longer counts.
    q.addBindValue(platform::timestampText(now.addSecs(-3600)));
    q.addBindValue(platform::timestampText(now));
    if (!q.exec()) throw platform::LocalTableError(q.lastError().text());
    int64_t count = 0;
    // A sum over no rows is still one row, holding NULL, which leaves the count at 0.
    while (q.next())
        if (!q.value(0).isNull()) count += int64_t(q.value(0).toDouble());
    return count;
}

void AddDrinkLogRow(const DrinkLogRow& r) {
    if (!r.DOB.isValid() || !r.Expiry.isValid())
        throw platform::LocalTableError(QStringLiteral("the licence holds no valid date"));
    // State and Drinks are literal zeros, so the nine bound values skip those two columns; keep
    // their order in step with the column list.
    tables().exec(QStringLiteral("insert into tblDrinkLog(DateTime, State, RefID, TillID, LocationID, ClerkID, "
                                 "License, DOB, Drinks, Issuer, Expiry) values (?, 0, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                  {platform::timestampText(r.DateTime), r.RefID, r.TillID, r.LocationID, r.ClerkID,
                   QString::fromLatin1(r.License), platform::timestampText(QDateTime(r.DOB, QTime(0, 0))),
                   QString::fromLatin1(r.Issuer), platform::timestampText(QDateTime(r.Expiry, QTime(0, 0)))});
}

} // namespace cards
