#pragma once
// Clerk report data: the clerks of one till report, each with its last two
// clerk-file events, the shift window worked out from them, its tender
// totals and its clock-in and clock-out times; and the clock records both
// report threads carry.
//
// An event is a (TimeRecord, DateRecord) pair ordered by date, then time.
// LastEvent keeps the latest event at or after the period start, and
// PreviousEvent the one before it (the period start while there is only
// one); earlier events are dropped, and the order of arrival does not
// matter. A window is [WindowStart, WindowEnd).
//
// Plain objects without locks: one report builds, uses and frees its own
// set on one thread. Clerks and media are found by a linear scan in
// creation order (a report holds few of either).

#include <cstdint>
#include <memory>
#include <vector>
#include <QString>

#include "platform/datetime.h"
#include "tillstore/clerkclock.h"
#include "tillstore/daterecords.h"

namespace reports {

using tillstore::DateRecord;
using tillstore::TimeRecord;

// One record of a daily clerk file (20 bytes, tillstore::clerkfile layout).
struct ClerkEventStruct {
    uint32_t ClerkID = 0;
    uint8_t Kind = 0;
    TimeRecord Time;
    DateRecord Date;
    static ClerkEventStruct Decode(const uint8_t* record);
};

// A clock record extended by the time-attendance limits.
struct ClerkClockRulesStruct : tillstore::ClerkClockStruct {
    double M_Hours1 = 0, M_Age1 = 0, M_Hours2 = 0, M_Age2 = 0;
    double M_Start1 = 0, M_Start2 = 0, M_Finish1 = 0, M_Finish2 = 0;
};

struct Event {
    TimeRecord time;
    DateRecord date;
};
// a later than b (in date, then time).
bool EventLater(const Event& a, const Event& b);
bool SameEvent(const Event& a, const Event& b);
platform::TDateTime EventValue(const Event& e);
Event EventFromValue(platform::TDateTime v);
Event CurrentEvent();

struct TMediaData {
    int32_t MediaID = 0;
    int32_t Count = 1;
    double Total = 0;  // hundredths
    TMediaData(int32_t media, double amount) : MediaID(media), Total(amount) {}
};

struct TClockTimeData {
    platform::TDateTime DateTime = 0;
    uint8_t Kind = 0;  // 0 clock-in, 1 clock-out
    int32_t TillID = 0, LocationID = 0, JobTypeID = 0;
    QString JobDescription;
    double PreviousHoursWorked = 0, Rate = 0, OT_Hours1 = 0, OT_Rate1 = 0, OT_Hours2 = 0, OT_Rate2 = 0;
    double M_Hours1 = 0, M_Hours2 = 0, M_Age1 = 0, M_Age2 = 0, M_Start1 = 0, M_Start2 = 0, M_Finish1 = 0,
           M_Finish2 = 0;
    TClockTimeData() = default;
    TClockTimeData(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r);
};

// Sort order of clock times: date-time, then a clock-in before a clock-out.
int CompareClockTimes(const TClockTimeData* a, const TClockTimeData* b);

class TClerkObject {
public:
    TClerkObject(bool closed, uint32_t clerk, bool dayStartToday, bool previousShift, const Event& previous,
                 const Event& last);
    void AddEvent(const Event& e);
    // Works the window out now (the current shift ends at this moment);
    // raises the given dates to the window's when they are not later.
    void ComputeWindow(DateRecord* endDate, DateRecord* startDate);
    void GetWindow(TimeRecord& endTime, DateRecord& endDate, TimeRecord& startTime, DateRecord& startDate) const;
    void AddMedia(int32_t media, double amount);
    bool AccumulateMedia(int32_t media, double amount);
    void AddClockTime(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r);
    void SortClockTimes();

    std::vector<TMediaData> Media;
    std::vector<TClockTimeData> ClockTimes;
    bool DayStartToday = false, PreviousShift = false, Closed = false;
    uint32_t ClerkID = 0;
    Event PreviousEvent, LastEvent, WindowEnd, WindowStart;
};

class TReportData {
public:
    TReportData(uint32_t number, bool dayStartToday, bool previousShift, const Event& initialPrevious,
                const Event& initialLast);
    TClerkObject* FindClerk(uint32_t clerk);
    TClerkObject& FindOrCreate(uint32_t clerk);
    void AddClerkEvent(const ClerkEventStruct& record);
    void Close(DateRecord* endDate, DateRecord* startDate);
    void GetClerkTimes(uint32_t clerk, TimeRecord& endTime, DateRecord& endDate, TimeRecord& startTime,
                       DateRecord& startDate);
    void AddMedia(int32_t media, double amount, uint32_t clerk);
    void AddClockTime(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r);
    void AddClockIn(platform::TDateTime at, const ClerkClockRulesStruct& r) { AddClockTime(0, at, r); }
    void AddClockOut(platform::TDateTime at, const ClerkClockRulesStruct& r) { AddClockTime(1, at, r); }
    void SortClockTimes();

    const std::vector<std::unique_ptr<TClerkObject>>& Clerks() const { return clerks_; }
    uint32_t Number = 0;
    bool DayStartToday = false, PreviousShift = false, Closed = false;

private:
    Event initialPrevious_, initialLast_;
    std::vector<std::unique_ptr<TClerkObject>> clerks_;
    TClerkObject* last_ = nullptr;
};

} // namespace reports
