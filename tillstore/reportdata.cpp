/*
 * Turns a period's clerk clock-on and clock-off records into one shift per clerk. AddClerkEvent
 * gathers the events, Close sorts them and works out the shifts, and GetClerkTimes reads the
 * result, so it finds nobody until Close has run. Close rebuilds the shifts from the events it
 * keeps, so it can run again after more records come in.
 */
#include "tillstore/reportdata.h"

#include <algorithm>
#include "platform/bytes.h"

namespace tillstore {

QDateTime ToQDateTime(const DateRecord& d, const TimeRecord& t) {
    return QDateTime(QDate(d.year, d.month, d.day), QTime(t.hour, t.minute, t.second));
}

void FromQDateTime(const QDateTime& dt, DateRecord& d, TimeRecord& t) {
    d.day = uint16_t(dt.date().day());
    d.month = uint16_t(dt.date().month());
    d.year = uint16_t(dt.date().year());
    t.hour = uint16_t(dt.time().hour());
    t.minute = uint16_t(dt.time().minute());
    t.second = uint16_t(dt.time().second());
}

TReportData::TReportData(const DateRecord& startDate, const TimeRecord& startTime, const DateRecord& endDate,
                         const TimeRecord& endTime, int)
    : periodStart_(ToQDateTime(startDate, startTime)), periodEnd_(ToQDateTime(endDate, endTime)) {}

void TReportData::AddClerkEvent(const uint8_t* record) {
    platform::ByteView r(const_cast<uint8_t*>(record), 20);
    const int32_t clerk = r.i32(0);
    const bool on = r.u8(4) == 0;
    const QDateTime when = ToQDateTime(DateRecord::read(record + 12), TimeRecord::read(record + 6));
    // Both period ends count as inside. A clerk whose records are all dropped here gets no map
    // entry and so no shift.
    if (!when.isValid() || when < periodStart_ || when > periodEnd_) return;
    events_[clerk].push_back({when, on});
}

void TReportData::Close(DateRecord& firstDay, DateRecord& lastDay) {
    shifts_.clear();
    QDateTime first, last;
    for (auto& [clerk, ev] : events_) {
        // Stable, so events of the same second keep the order in which they were added.
        std::stable_sort(ev.begin(), ev.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Shift s{periodStart_, periodEnd_};
        // On 08:00, off 12:00, on 13:00, off 17:00 gives 13:00 to 17:00: the search runs backwards
        // to the 13:00 entry, then forwards from the one after it.
        auto lastOn = std::find_if(ev.rbegin(), ev.rend(), [](const auto& e) { return e.second; });
        if (lastOn != ev.rend()) {
            s.start = lastOn->first;
            auto it = lastOn.base();  // the events after that clock-on
            auto off = std::find_if(it, ev.end(), [](const auto& e) { return !e.second; });
            s.end = off != ev.end() ? off->first : periodEnd_;
        } else if (!ev.empty()) {
            // The last clock-off ends the shift; its start stays the period's start.
            s.end = ev.back().first;
        }
        shifts_[clerk] = s;
        if (!first.isValid() || s.start < first) first = s.start;
        if (!last.isValid() || s.end > last) last = s.end;
    }
    if (!first.isValid()) { first = periodStart_; last = periodEnd_; }
    TimeRecord t;
    FromQDateTime(first, firstDay, t);
    FromQDateTime(last, lastDay, t);
}

bool TReportData::GetClerkTimes(int32_t clerk, TimeRecord& startTime, DateRecord& startDate, TimeRecord& endTime,
                                DateRecord& endDate) const {
    auto it = shifts_.find(clerk);
    if (it == shifts_.end()) return false;
    FromQDateTime(it->second.start, startDate, startTime);
    FromQDateTime(it->second.end, endDate, endTime);
    return true;
}

} // namespace tillstore
