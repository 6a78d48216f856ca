/*
 * Compares each stored schedule entry with the clock and acts only when its window has opened or
 * closed since the last run. The entry's in-force mark is the memory between runs: 0 and open
 * means start, 1 and closed means end, and other combinations change nothing. The run functions
 * set and clear that mark, while the functions for the start of communications only read it and
 * put the marked entries onto the tills again. Tills are reached through forAreaTills, which asks
 * for one save of the till store however many records changed. The window tests take the time as a
 * parameter, so one run judges all its entries by the same moment.
 */
#include "dispatch/schedules.h"

#include <map>

#include "platform/datetime.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace dispatch {

namespace {
constexpr int32_t DefaultLevel = -1;
// Levels 21 to 40 stand for discount types 1 to 20: level 25 is discount type 5.
constexpr int32_t FirstDiscountLevel = 21, LastDiscountLevel = 40, DiscountLevelBase = 20;
constexpr int DaysInWeek = 7;

tillstore::RecordStores* stores() { return tillstore::RecordStores::instance(); }

// Answers a view into the store, or a struct without data when the area is missing, so callers
// test data() before they read a field.
tillstore::AreaStruct findArea(uint16_t number) {
    tillstore::RecordStores* s = stores();
    uint8_t* a = s ? tillstore::FindRecordByNumber(number, s->store(tillstore::StoreKind::Area)) : nullptr;
    return a ? tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size)) : tillstore::AreaStruct();
}

int32_t secondsOfDay(const QDateTime& now) { return now.time().msecsSinceStartOfDay() / 1000; }

// Every till of the area in store order, up to the first with ID 0; answers
// whether any record changed.
template <class Change>
bool forAreaTills(uint16_t area, tillstore::ListStruct& tills, Change change) {
    bool changed = false;
    int32_t cursor = 0;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
        if (t.tillId() == 0) break;
        if (uint16_t(t.areaNumber()) == area && change(t)) changed = true;
    }
    if (changed) tillstore::RequestTillStoreSave(tills);
    return changed;
}

QDateTime midnight(int32_t dayNumber) { return QDateTime(platform::fromGridDay(dayNumber), QTime(0, 0)); }

// The dated keypad window's ends; false when a weekday that no date has
// leaves one of them undefined.
bool datedWindow(const tillstore::KeypadChangeStruct& e, QDateTime& start, QDateTime& end) {
    // Called only when at least one end is dated. A dated end takes its own date and time; an end
    // given as a weekday is looked up from the date of the other end.
    if (e.startDay() == DatedDay) {
        start = midnight(e.startDate()).addSecs(e.startTime());
    } else {
        bool found = false;
        // Goes back from the end date to the nearest matching weekday, the end date itself
        // included. With an end date on a Wednesday (3) and start day 1, k = 2 gives the Monday
        // before. Seven steps cover each weekday once, so a day outside 0 to 6 is never found and
        // the window counts as closed.
        for (int k = 0; k < DaysInWeek && !found; ++k)
            if (DayOfWeek(e.endDate() - k) == e.startDay()) {
                start = midnight(e.endDate() - k);
                found = true;
            }
        if (!found) return false;
    }
    if (e.endDay() == DatedDay) {
        end = midnight(e.endDate()).addSecs(e.endTime());
    } else {
        bool found = false;
        // The mirror image: the first matching weekday on or after the start date.
        for (int k = 0; k < DaysInWeek && !found; ++k)
            if (DayOfWeek(e.startDate() + k) == e.endDay()) {
                end = midnight(e.startDate() + k);
                found = true;
            }
        if (!found) return false;
    }
    return true;
}

// The range is tested before the number is narrowed to 16 bits; otherwise 65537 would find keypad
// 1.
bool keypadExists(int32_t keypad) {
    tillstore::RecordStores* s = stores();
    return s && keypad > 0 && keypad <= 0xFFFF &&
           tillstore::FindRecordByNumber(uint16_t(keypad), s->store(tillstore::StoreKind::Keypad)) != nullptr;
}

// An entry that has gone inactive leaves the store at its next save unless
// it is permanent.
void endEntry(const tillstore::ScheduleChangeStruct& e) {
    e.setInForce(0);
    // Number 0 also makes forEachEntry skip the entry from now on, so it cannot start again before
    // the save drops it.
    if (e.repeat() == 0) {
        e.setNumber(0);
        e.setChanged(0);
    }
}

// Visits the entries with a number other than 0, in store order. The visitor changes the record in
// place and answers true when the file has to be written; the file is then saved once, after the
// last entry. A failed save is only reported, and the changes stay in memory.
template <class Entry, class Visit>
void forEachEntry(tillstore::StoreKind kind, Visit visit) {
    tillstore::RecordStores* s = stores();
    if (!s) return;
    tillstore::ListStruct& store = s->store(kind);
    bool changed = false;
    int32_t cursor = 0;
    store.First(cursor);
    while (uint8_t* p = store.Next(cursor)) {
        const Entry e(platform::ByteView(p, Entry::Size));
        if (e.number() != 0 && visit(e)) changed = true;
    }
    if (changed && !store.SaveFile())
        tillstore::PostActivityLine(QStringLiteral("Unable to save the schedule file %1").arg(store.FileName()),
                                    platform::Ordinary);
}
} // namespace

// Strict order, day first and then time: equal moments are not less in either direction, which
// decides how WeeklyWindowOpen treats its edges.
bool WeekTimeLess(int32_t day1, int32_t time1, int32_t day2, int32_t time2) {
    return day1 < day2 || (day1 == day2 && time1 < time2);
}

// The second modulo brings a negative remainder back into 0 to 6: day -10 gives -4, then 3. The
// 64-bit sum cannot overflow near the top of the 32-bit range.
int DayOfWeek(int32_t dayNumber) { return int(((int64_t(dayNumber) + 6) % 7 + 7) % 7); }

int32_t DayNumber(const QDate& date) { return platform::toGridDay(date); }

bool DayMatches(int32_t day, const QDate& date) { return day == DailyDay || day == DayOfWeek(DayNumber(date)); }

// Seconds are ignored: 3630 and 3659 both fall in minute 60. The answer stays true for that whole
// minute, so a caller that asks more often than once a minute gets it repeatedly.
bool IsDialUpDue(int32_t day, int32_t time, const QDateTime& now) {
    return DayMatches(day, now.date()) && time / 60 == secondsOfDay(now) / 60;
}

bool WeeklyWindowOpen(int32_t startDay, int32_t startTime, int32_t endDay, int32_t endTime, const QDateTime& now) {
    const int32_t day = DayOfWeek(DayNumber(now.date())), time = secondsOfDay(now);
    // Start before end within one week: the moment must lie strictly between them, so the exact
    // start and end seconds are outside.
    if (WeekTimeLess(startDay, startTime, endDay, endTime))
        return WeekTimeLess(startDay, startTime, day, time) && WeekTimeLess(day, time, endDay, endTime);
    // The window runs over the end of the week, so it is closed only strictly between end and
    // start. For Friday 22:00 to Monday 06:00, Wednesday is before the start and after the end,
    // hence closed; Saturday is not before the start, hence open. Here the edges are inside, and
    // equal start and end leave the window open all week.
    return !(WeekTimeLess(day, time, startDay, startTime) && WeekTimeLess(endDay, endTime, day, time));
}

bool AreaHasPriceLevel(uint16_t area, int32_t level) {
    const tillstore::AreaStruct a = findArea(area);
    // An area that cannot be found does not block a level; the answer is no only when a record
    // says so.
    if (!a.data() || a.number() == 0) return true;
    if (level == 49 || level == 50) return true;
    // A discount level is judged by the price level of its discount type: level 25 reads type 5,
    // and if that type uses level 3, bit 3 decides. Without such a record the number itself goes
    // on to the bit test.
    if (level >= FirstDiscountLevel && level <= LastDiscountLevel) {
        tillstore::RecordStores* s = stores();
        uint8_t* d = s ? tillstore::FindRecordByNumber(uint16_t(level - DiscountLevelBase),
                                                       s->store(tillstore::StoreKind::DiscountType))
                       : nullptr;
        if (d) {
            const tillstore::DiscountTypeStruct discount(platform::ByteView(d, tillstore::DiscountTypeStruct::Size));
            if (discount.number() != 0) level = discount.priceLevel();
        }
    }
    // The remainder keeps the sign of the level, so 16 is added to keep the shift within 0 to 15:
    // 18 tests bit 2, -1 tests bit 15.
    const int bit = ((level % 16) + 16) % 16;
    return (a.activePriceLevels() >> bit) & 1;
}

// A level that is not active in the area counts as a closed window, so an entry in force ends at
// the next run once its level is switched off there.
bool IsPriceLevelScheduleOpen(const tillstore::PriceLevelChangeStruct& e, const QDateTime& now) {
    if (!AreaHasPriceLevel(e.areaNumber(), e.priceLevel())) return false;
    return WeeklyWindowOpen(e.startDay(), e.startTime(), e.endDay(), e.endTime(), now);
}

bool IsKeypadScheduleOpen(const tillstore::KeypadChangeStruct& e, const QDateTime& now) {
    // As with price levels, an entry whose keypad has been deleted counts as closed and is ended
    // by the next run.
    if (!keypadExists(e.keypad())) return false;
    if (e.startDay() != DatedDay && e.endDay() != DatedDay)
        return WeeklyWindowOpen(e.startDay(), e.startTime(), e.endDay(), e.endTime(), now);
    QDateTime start, end;
    if (!datedWindow(e, start, end)) return false;
    // Unlike a weekly window that stays within one week, a dated window includes both of its end
    // moments.
    return start <= now && now <= end;
}

// Leaves out untouched when it answers false, so a caller's earlier value survives a missing area.
bool ResolvePriceLevel(int32_t& out, int32_t level, uint16_t area) {
    if (level != DefaultLevel) {
        out = level;
        return true;
    }
    const tillstore::AreaStruct a = findArea(area);
    if (!a.data() || a.number() != area) return false;
    // The stored default is read as a signed byte: 0xFF gives -1, not 255.
    out = int8_t(a.defaultPriceLevel());
    return true;
}

// Answers the layout type a keypad record must have to fit the terminal: types 8 and 253 take
// layout 2, and a type not listed, such as 3, takes layout 1.
int KeypadFamilyOfTerminal(uint8_t type) {
    switch (type) {
    case 2: case 8: case 11: case 13: case 253: return 2;
    case 5: case 6: return 5;
    case 7: case 12: return 7;
    case 9: case 15: case 255: return 9;
    case 10: return 10;
    case 21: case 24: return 21;
    default: return 1;
    }
}

// True means the record was written and the caller has to raise the update flag. Clearing answers
// true even when no keypad was set; a keypad that is missing, has the wrong layout for the
// terminal or is already set answers false, so nothing is sent for it.
bool SetScheduledKeypad(const tillstore::TillStruct& till, int32_t keypad) {
    if (keypad <= 0) {
        till.setScheduledKeypad(0);
        return true;
    }
    tillstore::RecordStores* s = stores();
    uint8_t* k = s && keypad <= 0xFFFF ? tillstore::FindRecordByNumber(uint16_t(keypad), s->store(tillstore::StoreKind::Keypad))
                                       : nullptr;
    if (!k) return false;
    const tillstore::KeypadStruct record(platform::ByteView(k, tillstore::KeypadStruct::HeaderSize));
    if (record.layoutType() != KeypadFamilyOfTerminal(till.deviceType()) || till.scheduledKeypad() == keypad)
        return false;
    till.setScheduledKeypad(keypad);
    return true;
}

// Writes the level as it stands, so the default marker -1 must have been resolved before. Each
// till of the area is flagged, even one that already has this level.
void SetAreaTillsPriceLevel(uint16_t area, int32_t level) {
    tillstore::RecordStores* s = stores();
    if (!s) return;
    forAreaTills(area, s->tills(), [&](const tillstore::TillStruct& t) {
        t.setScheduledPriceLevel(level);
        t.setUpdate(tillstore::ukPriceLevelChange, 1);
        return true;
    });
}

// The result is true even when no till was changed. The default level is resolved for each till,
// and with the area missing the tills keep their level and get no flag.
bool ApplyPriceLevelSchedule(const tillstore::ScheduleChangeStruct& e, int32_t level, tillstore::ListStruct& tills) {
    forAreaTills(e.areaNumber(), tills, [&](const tillstore::TillStruct& t) {
        int32_t current = t.scheduledPriceLevel();
        if (!ResolvePriceLevel(current, level, e.areaNumber())) return false;
        t.setScheduledPriceLevel(current);
        t.setUpdate(tillstore::ukPriceLevelChange, 1);
        return true;
    });
    return true;
}

// Only tills that accept the keypad are flagged, so an area with mixed terminal types sends it
// just to those whose layout fits. Keypad 0 ends the schedule on the area's tills.
bool ApplyKeypadSchedule(const tillstore::ScheduleChangeStruct& e, int32_t keypad, tillstore::ListStruct& tills) {
    forAreaTills(e.areaNumber(), tills, [&](const tillstore::TillStruct& t) {
        if (!SetScheduledKeypad(t, keypad)) return false;
        t.setUpdate(tillstore::ukKeypadChange, 1);
        return true;
    });
    return true;
}

// Works in two passes: the entries are marked and their levels gathered per area, then each area's
// tills are written once. This lets a schedule that starts win over one that ends in the same run:
// with level 2 ending and level 4 starting in area 3, the tills go straight to 4 and not to the
// default in between. When several entries of an area start together, the last in store order
// counts.
void RunPriceLevelSchedules(const QDateTime& now) {
    // Keyed by area number: an area of any number has its own pair.
    struct Pair {
        int32_t start = 0, end = 0;
    };
    std::map<uint16_t, Pair> pairs;
    try {
        forEachEntry<tillstore::PriceLevelChangeStruct>(
            tillstore::StoreKind::PriceLevelChange, [&](const tillstore::PriceLevelChangeStruct& e) {
                const bool open = IsPriceLevelScheduleOpen(e, now);
                if (e.inForce() == 0 && open) {
                    // With the area missing the entry keeps its mark, so the next run tries it
                    // again.
                    if (!ResolvePriceLevel(pairs[e.areaNumber()].start, e.priceLevel(), e.areaNumber())) return false;
                    e.setInForce(1);
                    return true;
                }
                if (e.inForce() == 1 && !open) {
                    if (!ResolvePriceLevel(pairs[e.areaNumber()].end, DefaultLevel, e.areaNumber())) return false;
                    endEntry(e);
                    return true;
                }
                return false;
            });
    } catch (const std::exception& ex) {
        tillstore::PostActivityLine(
            QStringLiteral("Price level schedules stopped part-way: ") + QString::fromUtf8(ex.what()),
            platform::JournalOnly);
    }
    // Also runs after an exception: entries met before it are already marked, and their levels
    // would otherwise never reach the tills.
    for (const auto& [area, pair] : pairs) {
        if (area == 0) continue;
        if (pair.start != 0)
            SetAreaTillsPriceLevel(area, pair.start);
        else if (pair.end != 0)
            SetAreaTillsPriceLevel(area, pair.end);
    }
}

// Writes the tills while it visits the entries, with no gathering per area. An entry is marked in
// force even when none of its tills took the keypad, so it is not tried again each minute.
void RunKeypadSchedules(const QDateTime& now) {
    tillstore::RecordStores* s = stores();
    if (!s) return;
    forEachEntry<tillstore::KeypadChangeStruct>(tillstore::StoreKind::KeypadChange,
                                                [&](const tillstore::KeypadChangeStruct& e) {
                                                    const bool open = IsKeypadScheduleOpen(e, now);
                                                    if (e.inForce() == 0 && open) {
                                                        ApplyKeypadSchedule(e, e.keypad(), s->tills());
                                                        e.setInForce(1);
                                                        return true;
                                                    }
                                                    if (e.inForce() == 1 && !open) {
                                                        ApplyKeypadSchedule(e, 0, s->tills());
                                                        endEntry(e);
                                                        return true;
                                                    }
                                                    return false;
                                                });
}

void ApplyPriceLevelSchedules() {
    tillstore::RecordStores* s = stores();
    if (!s) return;
    forEachEntry<tillstore::PriceLevelChangeStruct>(tillstore::StoreKind::PriceLevelChange,
                                                    [&](const tillstore::PriceLevelChangeStruct& e) {
                                                        if (e.inForce() == 1)
                                                            ApplyPriceLevelSchedule(e, e.priceLevel(), s->tills());
                                                        // The visitor answers false because only tills
                                                        // change here; the schedule file is not rewritten.
                                                        return false;
                                                    });
}

void ApplyKeypadSchedules() {
    tillstore::RecordStores* s = stores();
    if (!s) return;
    forEachEntry<tillstore::KeypadChangeStruct>(tillstore::StoreKind::KeypadChange,
                                                [&](const tillstore::KeypadChangeStruct& e) {
                                                    if (e.inForce() == 1) ApplyKeypadSchedule(e, e.keypad(), s->tills());
                                                    return false;
                                                });
}

} // namespace dispatch
