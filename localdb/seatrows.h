#pragma once
// Seat numbering rows: the system setup dialog's seat configurations, their
// items and ranges, saved into tblSeat, tblSeatConfig, tblSeatConfigItems and
// tblSeatConfigRanges. Writers as in writers.h (query first, true or false,
// nothing reported, query left closed and unprepared).

#include <cstdint>
#include <vector>
#include <QString>
#include "platform/localtables.h"

namespace localdb {

// Texts are 40-byte fields with their terminating zero: 39 characters.
constexpr int SeatTextLength = 39;

struct ConfigRanges {
    int32_t ID = 0;
    int32_t SeatConfigID = 0;  // the owning tblSeatConfig row
    uint8_t Changed = 0;
    QString Start;
    QString Finish;
    uint8_t Deleted = 0;
};

struct SeatConfig {
    int32_t ID = 0;                // tblSeatConfig row
    int32_t SeatConfigItemID = 0;  // tblSeatConfigItems row
    int32_t SeatConfigID = 0;      // tblSeat row of the configuration
    uint8_t Changed = 0;
    QString Description;
    uint8_t Enabled = 1;
    int32_t SLength = 2;
    uint8_t Deleted = 0;
    std::vector<ConfigRanges> Ranges;
};

struct Seat {
    int32_t ID = 0;  // 0 for a new configuration; set by SaveSeatToDB
    uint8_t Changed = 0;
    QString Description = QStringLiteral(" ");
    uint8_t Deleted = 0;
    std::vector<SeatConfig> Items;
};

// A new configuration is inserted and given the ID of the row it inserted,
// in one transaction with the insert.
bool SaveSeatToDB(platform::LocalQuery& q, Seat& seat);
bool SaveSeatConfigToDB(platform::LocalQuery& q, const SeatConfig& item);
// Never deletes: updates the item row's description, inserts one when none.
bool SetSeatConfigItemDescriptionInDB(platform::LocalQuery& q, const SeatConfig& item);
bool SaveSeatConfigRangeToDB(platform::LocalQuery& q, const ConfigRanges& range);

} // namespace localdb
