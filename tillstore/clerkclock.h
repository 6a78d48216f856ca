#pragma once
// Clerk look-ups, clock-on and clock-off records and the shift tips check.
//
// Clerk data lives in the local Clerks table; the clock entries go to the
// local tblClerkClockData and to the day's clerk file (".crs"). The helpers
// that touch the Clerks table hold the clerk-table lock (ClerkTableLock())
// for their whole work, so the time-attendance threads may call them too;
// each uses the database from the calling thread (its own connection).
// FillClerkName takes no lock (the report thread's own data set).

#include <cstdint>
#include <mutex>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include "tillstore/daterecords.h"

namespace platform { class LocalDatabase; class LocalQuery; }

namespace tillstore {

// One clock entry; zero everywhere when made. Type 0 clock-on, any other
// value clock-off. ClerkID 0 marks a deleted entry.
struct ClerkClockStruct {
    int32_t ClerkID = 0;
    int32_t TillID = 0;
    int32_t LocationID = 0;
    int32_t Type = 0;
    uint16_t Second = 0, Minute = 0, Hour = 0, Day = 0, Month = 0, Year = 0;
    int32_t JobTypeID = 0;
    double PreviousHoursWorked = 0;
    QString JobDescription;  // 32-byte field with its zero: 31 characters
    double Rate = 0;
    double OT_Hours1 = 0, OT_Rate1 = 0, OT_Hours2 = 0, OT_Rate2 = 0;
};
constexpr int ClockJobDescriptionLength = 31;

// The process-wide lock over the Clerks data.
std::recursive_mutex& ClerkTableLock();

// The local database these helpers use (the main window's); null until the
// main window sets it, and then the look-ups answer as for a table error.
void SetClerkDatabase(platform::LocalDatabase* db);
platform::LocalDatabase* ClerkDatabase();

// The area's name, or "Area " and the number when no area has it.
QString AreaName(uint16_t area);
// "Unknown" for clerk 0, an unknown clerk or a table error.
QString ClerkName(int32_t clerk, QDate* birthDate = nullptr);
bool ClerkExists(int32_t clerk);
// Posts the clerk's name ("    %-16s"); true when the clerk was found.
bool LogClerkName(int32_t clerk, bool enabled);
// Copies the name into a report record's 32-byte field at offset 40 (the
// last byte always 0). Nothing for a null record or an unknown clerk.
void FillClerkName(int32_t clerk, uint8_t* reportRecord, size_t recordSize);

// The access rights (50 bytes, 0 allowed, 1 denied) of a clerk type from
// the clerk type store. A clerk type that is not there grants nothing: every
// right is denied, an activity line says so, and the answer is false.
bool ClerkTypeRights(uint16_t clerkType, uint8_t* rights);

// The 20-byte clerk file record.
namespace clerkfile {
constexpr int RecordSize = 20;
constexpr int ClerkOffset = 0, KindOffset = 4, TimeOffset = 6, DateOffset = 12;
QByteArray Encode(uint8_t kind, const TimeRecord& time, const DateRecord& date, int32_t clerk);
}
// The day's clerk file (no folder).
QString ClerkClockFileName(const DateRecord& date);
// Appends one record to the day's clerk file (created when missing).
bool AppendClerkClockRecord(uint8_t kind, const TimeRecord& time, const DateRecord& date, int32_t clerk);

enum ClockStatus { ClockDone = 0, ClockRejected = 1, ClockUnknownClerk = 2 };
// Clock-on (kind 0) or clock-off update of the clerk's row and, when
// accepted, one tblClerkClockData row. The row and the clerk's update are
// written together or not at all.
int RecordClerkClock(uint8_t kind, int32_t jobType, const TimeRecord& time, const DateRecord& date, int32_t clerk,
                     int32_t till, int32_t location);

// 1 when the clerk's current shift has a sale of the clerk that calls for
// the tips prompt, else 0.
int ClerkShiftNeedsTips(int32_t clerk);

} // namespace tillstore
