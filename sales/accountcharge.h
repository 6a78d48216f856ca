#pragma once
// The account charge file "account.chg" in the program folder: plain text,
// CR LF lines, appended to and never rewritten. Its header line is written
// once, when the file is made; each charge of a sale to an account, and each
// member credit or debit, adds one line of thirteen fields right-aligned in
// sixteen characters, the two names between double quotes.
//
// The sale store appends the lines through its exactly-once outputs (a
// locked file keeps the lines for the next try, it never fails the sale);
// this header holds the format, used by the writer and by every reader.
//
// Main thread (the names come from the area store and the Clerks table).

#include <cstdint>
#include <QByteArray>
#include <QString>
#include "platform/money.h"
#include "tillstore/daterecords.h"

namespace sales {

namespace accountcharge {
inline constexpr char FileName[] = "account.chg";
inline constexpr char Header[] =
    ";Day, Month, Year, Hour, Minute, Second, Location ID, \"Location Name\", ClerkID, \"Clerk Name\", SaleID, "
    "AccountNumber, Amount\r\n";
inline constexpr int FieldWidth = 16;
} // namespace accountcharge

struct AccountCharge {
    tillstore::TimeRecord time;
    tillstore::DateRecord date;
    uint16_t area = 0;
    uint16_t clerk = 0;
    uint16_t saleNumber = 0;
    uint32_t account = 0;  // or the member of a member credit or debit
    platform::Money amount;
};

// The charge line with its CR LF; the area and clerk names are looked up
// (AreaName, ClerkName).
QByteArray AccountChargeLine(const AccountCharge& charge);

// True when the settings block switches the file off (nothing is written).
bool AccountFileOff();

} // namespace sales
