/*
 * Works out the shift window of each clerk and gathers that clerk's tenders and clock times.
 * TReportData passes each record to a TClerkObject, created on first use with the report's
 * starting events. Clerk events go in first, then Close fixes the windows, and only then does
 * GetClerkTimes give a meaningful range. Events added after Close change the stored events but not
 * the window.
 */
#include "reports/reportdata.h"

#include <algorithm>
#include <cmath>

#include "platform/bytes.h"

namespace reports {

ClerkEventStruct ClerkEventStruct::Decode(const uint8_t* record) {
    namespace f = tillstore::clerkfile;
    // The view needs a writable pointer, but the record is only read here. The caller must supply
    // at least RecordSize bytes.
    platform::ByteView v(const_cast<uint8_t*>(record), f::RecordSize);
    ClerkEventStruct e;
    e.ClerkID = v.u32(f::ClerkOffset);
    e.Kind = v.u8(f::KindOffset);
    e.Time = TimeRecord::read(record + f::TimeOffset);
    e.Date = DateRecord::read(record + f::DateOffset);
    return e;
}

bool EventLater(const Event& a, const Event& b) {
    // CompareDateTime answers 0 when its first argument is the later one, so this is not a test
    // for equality.
    return tillstore::CompareDateTime(a.time, a.date, b.time, b.date) == 0;
}

bool SameEvent(const Event& a, const Event& b) {
    return tillstore::SameDate(a.date, b.date) && tillstore::SameTime(a.time, b.time);
}

// The result is a day number plus a fraction of a day. Time parts past their range are cut to 23,
// 59 and 59, so hour 24 is encoded as 23.
platform::TDateTime EventValue(const Event& e) {
    platform::TDateTime d = 0, t = 0;
    platform::encodeDate(e.date.year, e.date.month, e.date.day, d);
    platform::encodeTime(std::min<int>(e.time.hour, 23), std::min<int>(e.time.minute, 59),
                         std::min<int>(e.time.second, 59), 0, t);
    return d + t;
}

Event EventFromValue(platform::TDateTime v) {
    int y, mo, d, h, mi, s, ms;
    // Half a millisecond up, so a value just under a whole second reads as it.
    const platform::TDateTime r = v + 0.5 / 86400000.0;
    platform::decodeDate(r, y, mo, d);
    platform::decodeTime(r, h, mi, s, ms);
    Event e;
    e.date = {uint16_t(d), uint16_t(mo), uint16_t(y)};
    e.time = {uint16_t(s), uint16_t(mi), uint16_t(h)};
    return e;
}

Event CurrentEvent() {
    Event e;
    tillstore::GetCurrentDateRecord(e.date);
    tillstore::GetCurrentTimeRecord(e.time);
    return e;
}

// Copies the rules in force at this clocking, so each entry keeps its own rates and limits.
TClockTimeData::TClockTimeData(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r)
    : DateTime(at), Kind(kind), TillID(r.TillID), LocationID(r.LocationID), JobTypeID(r.JobTypeID),
      JobDescription(r.JobDescription), PreviousHoursWorked(r.PreviousHoursWorked), Rate(r.Rate),
      OT_Hours1(r.OT_Hours1), OT_Rate1(r.OT_Rate1), OT_Hours2(r.OT_Hours2), OT_Rate2(r.OT_Rate2),
      M_Hours1(r.M_Hours1), M_Hours2(r.M_Hours2), M_Age1(r.M_Age1), M_Age2(r.M_Age2), M_Start1(r.M_Start1),
      M_Start2(r.M_Start2), M_Finish1(r.M_Finish1), M_Finish2(r.M_Finish2) {}

int CompareClockTimes(const TClockTimeData* a, const TClockTimeData* b) {
    if (!a || !b) return 0;
    if (a->DateTime < b->DateTime) return -1;
    if (a->DateTime > b->DateTime) return 1;
    // At equal times kind 0 sorts before kind 1, so a shift's start comes ahead of its end.
    return int(a->Kind) - int(b->Kind);
}

// ---- TClerkObject

TClerkObject::TClerkObject(bool closed, uint32_t clerk, bool dayStartToday, bool previousShift,
                           const Event& previous, const Event& last)
    : DayStartToday(dayStartToday), PreviousShift(previousShift), ClerkID(clerk), PreviousEvent(previous),
      LastEvent(last) {
    // A clerk first met after the report was closed missed the Close loop, so the window is worked
    // out at once from the starting events.
    if (closed) ComputeWindow(nullptr, nullptr);
}

// Keeps the two latest events in whatever order they come. With both starting at 08:00, an event
// at 12:00 becomes the last, one at 10:00 then becomes the previous, and one at 14:00 leaves 12:00
// and 14:00.
void TClerkObject::AddEvent(const Event& e) {
    if (!EventLater(LastEvent, e)) {
        if (!SameEvent(LastEvent, PreviousEvent)) PreviousEvent = LastEvent;
        LastEvent = e;
    } else if (!EventLater(PreviousEvent, e)) {
        PreviousEvent = e;
    }
}

void TClerkObject::ComputeWindow(DateRecord* endDate, DateRecord* startDate) {
    if (PreviousShift) {
        // Equal events mean there is no second event to end the shift, so the window runs to the
        // end of a day: the event's own date, or the following one when DayStartToday is false.
        if (SameEvent(LastEvent, PreviousEvent)) {
            WindowEnd.date = LastEvent.date;
            // The order is second, minute, hour, so this is 23:59:59.
            WindowEnd.time = {59, 59, 23};
            if (!DayStartToday) tillstore::NextDay(WindowEnd.date);
        } else {
            WindowEnd = LastEvent;
        }
        WindowStart = PreviousEvent;
    } else {
        WindowEnd = CurrentEvent();
        WindowStart = LastEvent;
    }
    // Close passes the same two dates through every clerk, so each can only move them later.
    if (endDate && tillstore::DateIsBefore(*endDate, WindowEnd.date, false)) *endDate = WindowEnd.date;
    if (startDate && tillstore::DateIsBefore(*startDate, WindowStart.date, false)) *startDate = WindowStart.date;
    Closed = true;
}

void TClerkObject::GetWindow(TimeRecord& endTime, DateRecord& endDate, TimeRecord& startTime,
                             DateRecord& startDate) const {
    endTime = WindowEnd.time;
    endDate = WindowEnd.date;
    startTime = WindowStart.time;
    startDate = WindowStart.date;
}

// Returns false and adds nothing when the clerk has no entry for this media; AddMedia then creates
// one.
bool TClerkObject::AccumulateMedia(int32_t media, double amount) {
    for (TMediaData& m : Media) {
        if (m.MediaID != media) continue;
        m.Total += amount;
        ++m.Count;
        return true;
    }
    return false;
}

void TClerkObject::AddMedia(int32_t media, double amount) {
    if (!AccumulateMedia(media, amount)) Media.emplace_back(media, amount);
}

void TClerkObject::AddClockTime(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r) {
    ClockTimes.emplace_back(kind, at, r);
}

void TClerkObject::SortClockTimes() {
    // Stable, so entries equal in time and kind stay in the order they were added.
    std::stable_sort(ClockTimes.begin(), ClockTimes.end(),
                     [](const TClockTimeData& a, const TClockTimeData& b) { return CompareClockTimes(&a, &b) < 0; });
}

// ---- TReportData

TReportData::TReportData(uint32_t number, bool dayStartToday, bool previousShift, const Event& initialPrevious,
                         const Event& initialLast)
    : Number(number), DayStartToday(dayStartToday), PreviousShift(previousShift), initialPrevious_(initialPrevious),
      initialLast_(initialLast) {}

TClerkObject* TReportData::FindClerk(uint32_t clerk) {
    // The sales walk asks for the same clerk record after record.
    if (last_ && last_->ClerkID == clerk) return last_;
    for (auto& c : clerks_)
        if (c->ClerkID == clerk) return last_ = c.get();
    return nullptr;
}

TClerkObject& TReportData::FindOrCreate(uint32_t clerk) {
    if (TClerkObject* c = FindClerk(clerk)) return *c;
    // Passing Closed lets a late clerk get its window in the constructor.
    clerks_.push_back(std::make_unique<TClerkObject>(Closed, clerk, DayStartToday, PreviousShift, initialPrevious_,
                                                     initialLast_));
    return *clerks_.back();
}

void TReportData::AddClerkEvent(const ClerkEventStruct& record) {
    FindOrCreate(record.ClerkID).AddEvent(Event{record.Time, record.Date});
}

void TReportData::Close(DateRecord* endDate, DateRecord* startDate) {
    // Set before the loop, and from then on new clerks are created closed.
    Closed = true;
    for (auto& c : clerks_) c->ComputeWindow(endDate, startDate);
}

void TReportData::GetClerkTimes(uint32_t clerk, TimeRecord& endTime, DateRecord& endDate, TimeRecord& startTime,
                                DateRecord& startDate) {
    // Asking for an unknown clerk adds it to the report, so it also shows up in Clerks().
    FindOrCreate(clerk).GetWindow(endTime, endDate, startTime, startDate);
}

void TReportData::AddMedia(int32_t media, double amount, uint32_t clerk) {
    FindOrCreate(clerk).AddMedia(media, amount);
}

void TReportData::AddClockTime(uint8_t kind, platform::TDateTime at, const ClerkClockRulesStruct& r) {
    FindOrCreate(uint32_t(r.ClerkID)).AddClockTime(kind, at, r);
}

void TReportData::SortClockTimes() {
    for (auto& c : clerks_) c->SortClockTimes();
}

} // namespace reports
