#pragma once
// Files named after the trading day: daily sales files, audit journals, the
// activity journal, sale-sequence error files. The name formats follow the
// settings block's year-first byte (500); the journal sets and the readers of
// the 8-byte sale records work on handles of the platform file layer.
//
// Main thread only, except the name formatters, which read the settings
// block and may be called from any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include "tillstore/daterecords.h"

namespace tillstore {

// The settings block's year-first file names switch.
bool YearFirstFileNames();
// True when dates are written month first. In SQL mode from back-office
// system option 129 (anything but "DDMMYY" is month first), in file mode from
// the settings block's day-first byte (0 is month first): both modes give the
// same answer for the same order.
bool MonthFirstDates();
// The look-up of back-office system options by number (installed by the
// back office); empty for an option it does not give. Without one, or with
// option 129 empty, SQL mode reads option 129 as "DDMMYY".
void setSystemOptionLookup(std::function<QString(int id)> lookup);

// The trading day starts at this hour and minute; a time before it belongs to
// the previous day. The trading-date record sets it when it is read.
void SetTradingDayStart(int hour, int minute);
void GetTradingDayStart(int& hour, int& minute);
// Moves the date one day back when the time lies before the trading-day start.
void ApplyTradingDayStart(const TimeRecord& time, DateRecord& date);

// The "/maud" start-up switch: short names for the main audit journal.
void SetShortAuditJournalNames(bool on);
bool ShortAuditJournalNames();

// File names (no folder). The extension has a minimum width of three (a
// shorter one is led by blanks, a longer one kept whole); the tag is cut to
// two.
QString FormatDatedFileName(const DateRecord& date, const QString& extension);
QString FormatDatedFileNameWithRollover(const TimeRecord& time, const DateRecord& date, const QString& extension);
QString FormatShortDatedFileName(const TimeRecord& time, const DateRecord& date, const QString& tag,
                                 const QString& extension);
QString FormatDailySalesFileName(const DateRecord& date);
QString FormatTillSalesFileName(uint16_t number);

// One audit-journal definition (the AJL records): number 1 to 10, the name
// used as the file extension, and a path of which only the folder is used.
struct AuditJournalDefinition {
    uint16_t Number = 0;
    QString Name;
    QString Path;
};
// The source of the definitions in record-number order (installed by the
// record store); without one only the main journal is kept.
void setAuditJournalDefinitions(std::function<std::vector<AuditJournalDefinition>()> source);

// A journal set: entry 0 the day's main journal, entry n the journal of
// definition n; -1 marks a closed entry. Owned by the caller.
using AuditJournalSet = std::array<int, 12>;
inline AuditJournalSet closedAuditJournals() { AuditJournalSet s; s.fill(-1); return s; }

// The files OpenAuditJournalsAt opens, entry by entry (empty: none there).
using AuditJournalPaths = std::array<QString, 12>;
AuditJournalPaths AuditJournalPathsAt(const TimeRecord& time, const DateRecord& date, const QString& tag);

bool OpenAuditJournals(const DateRecord& date, AuditJournalSet& handles);

// The sale path may keep journals open and locked from a sale's commit until
// its lines are written (while the sale's rows reach the disk). Each journal
// so kept is counted from HoldJournal to ReleaseJournal. A writer off the
// main thread waits in WaitForHeldJournals, up to limitMs, until none is
// kept, instead of finding them locked; while it waits JournalsWanted is
// true, and the sale path then writes its lines at once. On the main thread
// (which writes the kept lines itself) it returns at once.
void HoldJournal();
void ReleaseJournal();
bool JournalsWanted();
void WaitForHeldJournals(int limitMs);
bool OpenAuditJournalsAt(const TimeRecord& time, const DateRecord& date, AuditJournalSet& handles,
                         const QString& tag);
// True when every open entry could be positioned (from the start: exactly at
// the offset).
bool SeekAuditJournals(AuditJournalSet& handles, qint64 offset, int whence);
// The text as given (Windows-1252 bytes), written as to a text file: each
// "\n" lands as CR LF.
bool WriteAuditJournals(AuditJournalSet& handles, const QByteArray& text);
void CloseAuditJournals(AuditJournalSet& handles);

// Sale records of the sales files: 8 bytes each, the first word the record
// type; 0xFFF3 starts a sale.
constexpr int kEightByteRecordSize = 8;
constexpr int kEightByteBufferRecords = 10;
constexpr uint16_t kSaleStartRecordType = 0xFFF3;
using EightByteBuffer = std::array<uint8_t, kEightByteRecordSize * kEightByteBufferRecords>;

// Reads up to ten records from the current position; count = whole records
// read. True when at least one whole record was read.
bool ReadEightByteRecords(EightByteBuffer& buffer, int& count, int handle);
// Steps to the next record in the buffer, refilling it when used up; false
// (index and count 0) at the end of the file.
bool NextEightByteRecord(EightByteBuffer& buffer, int& count, int& index, int handle);
// Finds the next sale start from the current position and leaves the file at
// its first byte. Answers the seek result (the record's offset) there, or 0 /
// -1 when a read returned that (end of file / error). A partial record at the
// end counts as the end.
qint64 SeekEightByteRecordType(uint8_t record[kEightByteRecordSize], int handle);

// Sale-sequence errors (the record is SerStruct, workrecords.h).
// Appends the record to the ".ser" file of every day from the first date to
// the second (the first when none is given). A null pointer keeps the
// record's initial value (dates today, times now, the rest 0). A range runs
// at most kMaxSaleSequenceErrorDays days; an impossible date counts as today.
constexpr int kMaxSaleSequenceErrorDays = 366;
void LogSaleSequenceError(uint8_t kind, const uint16_t* tillId, const uint16_t* lastSale,
                          const uint16_t* newSale, const DateRecord* firstDate, const DateRecord* secondDate,
                          const TimeRecord* firstTime, const TimeRecord* secondTime);
// The record LogSaleSequenceError writes (for readers and tests).
QByteArray MakeSaleSequenceErrorRecord(uint8_t kind, const uint16_t* tillId, const uint16_t* lastSale,
                                       const uint16_t* newSale, const DateRecord* firstDate,
                                       const DateRecord* secondDate, const TimeRecord* firstTime,
                                       const TimeRecord* secondTime);

} // namespace tillstore
