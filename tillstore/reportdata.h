#pragma once
// Report data of one report period, as far as the clerk shift check needs
// it: clerk file records go in, each clerk's shift start and end come out.
// The time-attendance reports build on the same object.
//
// A clerk's shift is the last clock-on of the period up to the first
// clock-off after it (the period's end while the clerk is still on); a clerk
// with clock-offs only is taken to have been on since the period's start.

#include <cstdint>
#include <map>
#include <vector>
#include <QDateTime>
#include "tillstore/daterecords.h"

namespace tillstore {

class TReportData {
public:
    TReportData(const DateRecord& startDate, const TimeRecord& startTime, const DateRecord& endDate,
                const TimeRecord& endTime, int options = 0);
    // One 20-byte clerk file record (kind 0 clock-on, others clock-off).
    void AddClerkEvent(const uint8_t* record);
    // Works out every clerk's shift; the first and last days they cover (the
    // period's own when no clerk has events).
    void Close(DateRecord& firstDay, DateRecord& lastDay);
    // False for a clerk without events.
    bool GetClerkTimes(int32_t clerk, TimeRecord& startTime, DateRecord& startDate, TimeRecord& endTime,
                       DateRecord& endDate) const;

private:
    struct Shift { QDateTime start, end; };
    QDateTime periodStart_, periodEnd_;
    std::map<int32_t, std::vector<std::pair<QDateTime, bool>>> events_;  // time, clock-on
    std::map<int32_t, Shift> shifts_;
};

QDateTime ToQDateTime(const DateRecord& d, const TimeRecord& t);
void FromQDateTime(const QDateTime& dt, DateRecord& d, TimeRecord& t);

} // namespace tillstore
