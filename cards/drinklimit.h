#pragma once
// The drink limit check: the licence a till swiped (its magnetic track
// text), the drinks sold on it in the last hour, and how many more the
// till's area allows. Each swipe is logged in tblDrinkLog with no drinks;
// the sale adds them later.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QDateTime>

namespace platform {
class LocalDatabase;
}

namespace cards {

struct LicenceTrack {
    QByteArray Issuer;    // 6 characters after the start character
    QByteArray Licence;   // its digits, at most 14 characters' worth
    int ExpiryYear = 0, ExpiryMonth = 1;
    int BirthYear = 0, BirthMonth = 1, BirthDay = 1;
    // Invalid when the track's values form no date. Two-digit expiry years
    // are taken as 2000 to 2099.
    QDate dateOfBirth() const { return QDate(BirthYear, BirthMonth, BirthDay); }
    QDate expiry() const { return QDate(2000 + ExpiryYear, ExpiryMonth, 1); }
};

LicenceTrack ParseLicenceTrack(const QByteArray& cardData);
// min(default limit, hourly limit - count), never below 0.
uint8_t AllowedDrinks(int hourlyLimit, int defaultLimit, int64_t countLastHour);

// The local tables' part (file mode), on the calling thread's own connection.
// The drinks sold on the licence in the hour up to `now`; throws on a
// database error.
int64_t DrinksInLastHour(const QByteArray& licence, const QDateTime& now);
struct DrinkLogRow {
    QDateTime DateTime;
    int RefID = 0;
    int TillID = 0;
    int LocationID = 0;
    int ClerkID = 0;
    QByteArray License, Issuer;
    QDate DOB, Expiry;
};
// Throws on a database error.
void AddDrinkLogRow(const DrinkLogRow& row);
// The database of the drink log: the program's local tables unless one is
// given here (tests). The calling thread's connection is closed by the
// second call.
void SetDrinkLogDatabase(platform::LocalDatabase* db);
void CloseDrinkLogConnection();

} // namespace cards
