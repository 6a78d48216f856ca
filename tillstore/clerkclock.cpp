/*
 * Looks up clerks, areas and access rights, records clock-ons and clock-offs, and decides whether
 * a clerk's latest shift calls for tips. Clerk lookups go through readClerk on the database set by
 * SetClerkDatabase; its exceptions are caught here and become "Unknown", false or ClockRejected. A
 * clock event has two separate stores: AppendClerkClockRecord adds to the dated file and
 * RecordClerkClock writes the tables. ClerkShiftNeedsTips reads the dated files back to find the
 * shift, then goes through the daily sales files for that period.
 */
#include "tillstore/clerkclock.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "tillstore/accessrights.h"
#include "tillstore/datedfiles.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/reportdata.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"

namespace tillstore {

namespace {

// Null until SetClerkDatabase is called. Users load the pointer once per operation and work with
// that copy, so a change in between does not switch databases halfway.
std::atomic<platform::LocalDatabase*> clerkDb{nullptr};

// The select of these columns of one Clerks row by ID.
QString clerkSelect(const QStringList& columns) {
    QStringList cols;
    for (const QString& c : columns) cols << platform::quoteName(c);
    return QStringLiteral("select %1 from Clerks where ID = ?1").arg(cols.join(QLatin1String(", ")));
}
const QString& nameSelect() {
    static const QString text = clerkSelect({QStringLiteral("Name")});
    return text;
}

// One row of Clerks by ID through `select` (clerkSelect's); false when
// there is none. Throws on table errors. The statement is compiled once on
// the calling thread's connection and kept with it: every sale journals its
// clerk's name.
bool readClerk(int32_t clerk, const QString& select, QVariantList& out) {
    // A missing database is thrown like a table error, so callers need a single catch for both.
    platform::LocalDatabase* db = clerkDb.load();
    if (!db) throw platform::LocalTableError(QStringLiteral("No local database"));
    platform::LocalStatement& s = db->statement(select);
    s.bind(1, int(clerk));
    return s.firstRow(out);
}

// The time part is dropped; a null or unreadable value gives an invalid QDate.
QDate dateOf(const QVariant& v) {
    if (v.isNull()) return {};
    const QDateTime dt = platform::timestampFromText(v.toString());
    return dt.isValid() ? dt.date() : QDate();
}

} // namespace

// Recursive, so a thread that already holds it may call ClerkName or ClerkExists. Being a local
// static, it is made at first use, whatever the start-up order.
std::recursive_mutex& ClerkTableLock() {
    static std::recursive_mutex m;
    return m;
}

void SetClerkDatabase(platform::LocalDatabase* db) { clerkDb.store(db); }
platform::LocalDatabase* ClerkDatabase() { return clerkDb.load(); }

QString AreaName(uint16_t area) {
    if (RecordStores* stores = RecordStores::instance()) {
        const ListStruct& areas = stores->store(StoreKind::Area);
        if (const uint8_t* rec = FindRecordByNumber(area, areas))
            return platform::ByteView(const_cast<uint8_t*>(rec), areas.BaseSize()).text(3, 17);
    }
    return QStringLiteral("Area %1").arg(area);
}

QString ClerkName(int32_t clerk, QDate* birthDate) {
    // Cleared before anything can return, so an unknown clerk or a table error leaves an invalid
    // date and not the caller's old value.
    if (birthDate) *birthDate = QDate();
    if (clerk == 0) return QStringLiteral("Unknown");
    std::lock_guard<std::recursive_mutex> lock(ClerkTableLock());
    try {
        QVariantList row;
        static const QString select = clerkSelect({QStringLiteral("Name"), QStringLiteral("DOB")});
        if (!readClerk(clerk, select, row)) return QStringLiteral("Unknown");
        if (birthDate) *birthDate = dateOf(row[1]);
        return row[0].toString();
    } catch (const std::exception&) {
        return QStringLiteral("Unknown");
    }
}

// False also covers a table that could not be read, so it does not prove that the clerk is absent.
bool ClerkExists(int32_t clerk) {
    std::lock_guard<std::recursive_mutex> lock(ClerkTableLock());
    try {
        QVariantList row;
        static const QString select = clerkSelect({QStringLiteral("ID")});
        return readClerk(clerk, select, row);
    } catch (const std::exception&) {
        return false;
    }
}

bool LogClerkName(int32_t clerk, bool enabled) {
    if (!enabled) return false;
    bool found = false;
    QString name = QStringLiteral("Unknown");
    {
        std::lock_guard<std::recursive_mutex> lock(ClerkTableLock());
        try {
            QVariantList row;
            if (clerk != 0 && readClerk(clerk, nameSelect(), row)) {
                found = true;
                name = row[0].toString();
            }
        } catch (const std::exception&) {
        }
    }
    // Posted after the lock's block has ended, so the journal call does not run under a lock taken
    // here. A clerk not found is still journalled, as "Unknown".
    PostNameLine(name);
    return found;
}

// The name field takes bytes 40 to 71, hence the minimum of 72. When no name can be read the
// record stays as it was.
void FillClerkName(int32_t clerk, uint8_t* reportRecord, size_t recordSize) {
    if (!reportRecord || recordSize < 72) return;
    try {
        QVariantList row;
        if (clerk == 0 || !readClerk(clerk, nameSelect(), row)) return;
        platform::ByteView(reportRecord, recordSize).setTextZ(40, 32, row[0].toString());
    } catch (const std::exception&) {
    }
}

// Fills all AccessRightCount bytes of `rights` in either case, so the caller needs no defaults.
// Type 0 is not looked up and is denied like a missing record.
bool ClerkTypeRights(uint16_t clerkType, uint8_t* rights) {
    RecordStores* stores = RecordStores::instance();
    const uint8_t* rec = stores && clerkType ? FindRecordByNumber(clerkType, stores->store(StoreKind::ClerkType)) : nullptr;
    if (rec) {
        std::memcpy(rights, rec + ClerkTypeStruct::AccessRights, AccessRightCount);
        return true;
    }
    std::memset(rights, RightDenied, AccessRightCount);
    PostActivityLine(QStringLiteral("Clerk type %1 not found, no access rights given").arg(clerkType),
                     platform::OrdinaryMain);
    return false;
}

QByteArray clerkfile::Encode(uint8_t kind, const TimeRecord& time, const DateRecord& date, int32_t clerk) {
    // Zero-filled first, so bytes that no field covers are written as 0.
    QByteArray r(RecordSize, '\0');
    platform::ByteView v(r);
    v.setI32(ClerkOffset, clerk);
    v.setU8(KindOffset, kind);
    time.write(reinterpret_cast<uint8_t*>(r.data()) + TimeOffset);
    date.write(reinterpret_cast<uint8_t*>(r.data()) + DateOffset);
    return r;
}

QString ClerkClockFileName(const DateRecord& date) { return FormatDatedFileName(date, QStringLiteral("crs")); }

bool AppendClerkClockRecord(uint8_t kind, const TimeRecord& time, const DateRecord& date, int32_t clerk) {
    const QString name = ClerkClockFileName(date);
    int handle = OpenProgramFile(name, O_WRONLY | O_APPEND, platform::ShareMode::DenyWrite);
    // Creation is tried only when the file does not exist. O_TRUNC on a file that merely failed to
    // open, for instance because another user holds it, would wipe the day's records.
    if (handle < 0 && !ProgramFileExists(name))
        handle = OpenProgramFile(name, O_WRONLY | O_APPEND | O_CREAT | O_TRUNC, platform::ShareMode::DenyWrite);
    if (handle < 0) return false;
    const QByteArray rec = clerkfile::Encode(kind, time, date, clerk);
    // WriteExact closes the file itself after a short write.
    const bool ok = WriteExact(handle, rec.constData(), rec.size());
    if (handle >= 0) platform::files().close(handle);
    return ok;
}

// Kind 0 is a clock-on, any other kind a clock-off. The new time is compared with the clerk's last
// ones, then the Clerks row is updated and a clock row inserted in one transaction. The refusals
// all come before the first write.
int RecordClerkClock(uint8_t kind, int32_t jobType, const TimeRecord& time, const DateRecord& date, int32_t clerk,
                     int32_t till, int32_t location) {
    ClerkClockStruct e;
    e.Type = kind;
    e.ClerkID = clerk;
    e.TillID = till;
    e.LocationID = location;
    e.Second = time.second;
    e.Minute = time.minute;
    e.Hour = time.hour;
    e.Day = date.day;
    e.Month = date.month;
    e.Year = date.year;
    e.JobTypeID = jobType;

    std::lock_guard<std::recursive_mutex> lock(ClerkTableLock());
    platform::LocalDatabase* db = clerkDb.load();
    if (!db) return ClockRejected;
    try {
        QVariantList row;
        // The clerk's update and the clock row are kept together: a clock
        // that is not recorded is not taken either.
        platform::LocalTransaction tx(*db);
        static const QString select = clerkSelect({"DefaultJobType", "TALastClockOn", "TALastClockOff"});
        if (!readClerk(clerk, select, row)) return ClockUnknownClerk;
        platform::TDateTime day = 0, tod = 0;
        if (!platform::encodeDate(date.year, date.month, date.day, day) ||
            !platform::encodeTime(time.hour, time.minute, time.second, 0, tod))
            return ClockRejected;
        // Days plus the fraction of a day, so 06:00 adds 0.25; the last clock times are held the
        // same way and can be compared directly.
        const double t = day + tod;
        // A NULL time reads as 0, so a clerk who has never clocked passes the clock-on test below.
        const double lastOn = row[1].toDouble(), lastOff = row[2].toDouble();
        platform::LocalQuery q(*db);
        if (kind == 0) {
            // The default job stands in for a missing one, but a job scheduled for today replaces
            // either. With jobType 0, default 3 and scheduled 8, the clerk is clocked on to 8;
            // without a schedule, to 3.
            if (e.JobTypeID == 0) e.JobTypeID = row[0].toInt();
            q.add("select JobCodeID from JobScheduleData where ClerkID = :c and date(DateTime) = :d order by ID");
            q.bind("c", clerk);
            q.bind("d", today().toString(Qt::ISODate));
            q.Open();
            if (!q.eof() && !q.field(0).isNull()) e.JobTypeID = q.field(0).toInt();
            q.Close();
            // The rate belongs to this clerk in this job; without a matching row e.Rate keeps its
            // initial value.
            if (e.JobTypeID != 0) {
                q.clear();
                q.add("select Rate from JobCodeData where JobCodeID = :j and ClerkID = :c order by ID");
                q.bind("j", e.JobTypeID);
                q.bind("c", clerk);
                q.Open();
                if (!q.eof()) e.Rate = q.field(0).toDouble();
                q.Close();
            }
            // The clerk must be clocked off and time must not run backwards. With last on 10.25
            // and last off 10.5, t = 10.75 is accepted and 10.4 refused; with last on 11.25 and
            // last off 10.5 the clerk is still on, so every t is refused.
            if (!(t >= lastOn && t >= lastOff && lastOff >= lastOn)) return ClockRejected;
            q.clear();
            q.add("update Clerks set ClockOnLocation = :loc, LastClockOnLocation = :loc2, TALastClockOn = :t, "
                  "LastJobCode = :job, TALastRate = :rate where ID = :c");
            q.bind("loc", location);
            q.bind("loc2", location);
            q.bind("t", t);
            q.bind("job", e.JobTypeID);
            q.bind("rate", e.Rate);
            q.bind("c", clerk);
            q.ExecSQL();
        } else {
            // The reverse test: the last clock-off must not be later than the last clock-on, and
            // the new time must not precede that clock-on.
            if (!(t >= lastOn && lastOff <= lastOn)) return ClockRejected;
            q.clear();
            q.add("update Clerks set ClockOnLocation = 0, TALastClockOff = :t where ID = :c");
            q.bind("t", t < lastOff ? lastOff : t);
            q.bind("c", clerk);
            q.ExecSQL();
        }
        q.clear();
        q.add("insert into tblClerkClockData (ClerkID, TillID, LocationID, Type, DateTime, JobTypeID, "
              "PreviousHoursWorked, JobDescription, Rate, OT_Hours1, OT_Rate1, OT_Hours2, OT_Rate2)");
        q.add("values (:c, :till, :loc, :type, :at, :job, 0, '', :rate, 0, 0, 0, 0)");
        q.bind("c", clerk);
        q.bind("till", till);
        q.bind("loc", location);
        q.bind("type", int(kind));
        q.bind("at", QDateTime(QDate(date.year, date.month, date.day), QTime(time.hour, time.minute, time.second)));
        q.bind("job", e.JobTypeID);
        // Rounded to two decimals for the clock row, so 7.456 is stored as 7.46; the Clerks row
        // above receives the unrounded rate.
        q.bind("rate", QString::number(e.Rate, 'f', 2).toDouble());
        if (!q.prepared()) q.Prepare();
        q.ExecSQL();
        q.Close();
        q.UnPrepare();
        tx.commit();
        return ClockDone;
    } catch (const std::exception&) {
        return ClockRejected;
    }
}

namespace {

// Sales file record types the check reads.
constexpr uint16_t MediaLine = 0xFFF0, SaleStart = 0xFFF3, TimeStamp = 0xFFF5, SaleClerk = 0xFFF6, RawBlock = 0xFFF9;

} // namespace

// Answers 1 as soon as one sale of the clerk within the shift qualifies, either by a media line
// that counts or by media exceeding the items; otherwise 0.
int ClerkShiftNeedsTips(int32_t clerk) {
    DateRecord today, yesterday;
    const QDate d = tillstore::today();
    today = DateRecord{uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
    yesterday = today;
    PreviousDay(yesterday);
    // TimeRecord lists seconds first, so {59, 59, 23} is 23:59:59 and the report spans two full
    // days.
    TReportData report(yesterday, TimeRecord{0, 0, 0}, today, TimeRecord{59, 59, 23});
    for (const DateRecord& day : {today, yesterday}) {
        const auto data = platform::readWholeFile(platform::programPath(FormatDatedFileName(day, QStringLiteral("crs"))));
        if (!data) continue;
        // A cut-off record at the end of the file is left out.
        for (qsizetype at = 0; at + clerkfile::RecordSize <= data->size(); at += clerkfile::RecordSize) {
            const uint8_t* rec = reinterpret_cast<const uint8_t*>(data->constData() + at);
            if (platform::ByteView(const_cast<uint8_t*>(rec), clerkfile::RecordSize).i32(0) == clerk)
                report.AddClerkEvent(rec);
        }
    }
    DateRecord first, last;
    report.Close(first, last);
    TimeRecord startT, endT;
    DateRecord startD, endD;
    // Without clock times for the clerk, the whole of yesterday and today counts as the shift.
    if (!report.GetClerkTimes(clerk, startT, startD, endT, endD)) {
        FromQDateTime(ToQDateTime(yesterday, TimeRecord{0, 0, 0}), startD, startT);
        FromQDateTime(ToQDateTime(today, TimeRecord{59, 59, 23}), endD, endT);
    }

    // The sale's state outlives the day loop. A file's last sale is therefore judged at the next
    // start record, which may be in the earlier day's file, or by the final return.
    int32_t saleClerk = 0;
    double total = 0;
    bool accountCharge = false;
    TimeRecord saleTime;
    DateRecord saleDate;
    auto reset = [&] {
        saleClerk = 0;
        total = 0;
        accountCharge = false;
    };
    DateRecord day = last;
    // The cap ends the walk back even if `first` is never reached.
    for (int days = 0; days < 400; ++days) {
        const auto data = platform::readWholeFile(platform::programPath(FormatDailySalesFileName(day)));
        if (data) {
            const qsizetype n = data->size() / 8;
            for (qsizetype i = 0; i < n; ++i) {
                platform::ByteView r(reinterpret_cast<uint8_t*>(const_cast<char*>(data->constData())) + i * 8, 8);
                const uint16_t type = r.u16(0), value = r.u16(2);
                const int32_t amount = r.i32(4);
                if (type == SaleStart) {
                    // A start record closes the sale before it. Items of 1000 against counted
                    // media of 1200 leave -200, which means tips are needed.
                    if (total < 0 && saleClerk == clerk) return 1;
                    reset();
                } else if (type == TimeStamp) {
                    // The date and time fill the whole record, type word included. They must come
                    // before the clerk record, whose range test uses them.
                    DecodeTillDateTime(saleTime, saleDate, r.u32(0), r.u32(4));
                } else if (type == SaleClerk) {
                    // The first clerk record decides whose sale it is; later ones do not change
                    // it.
                    if (saleClerk == 0) saleClerk = value;
                    if (saleClerk != clerk || !DateTimeInRange(saleTime, saleDate, endT, endD, startT, startD)) {
                        // Skips the rest of a sale by another clerk or outside the shift, stopping
                        // one record short so that the loop's own step lands on the next start
                        // record.
                        reset();
                        while (i + 1 < n && platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(data->constData())) + (i + 1) * 8, 8).u16(0) != SaleStart) ++i;
                    }
                } else if (type == MediaLine) {
                    // Media numbers are signed but stored in 16 bits, so 65535 is -1. Numbers -6
                    // and -2 are passed over; -1 marks an account charge, after which the sale's
                    // further media lines no longer count.
                    const int16_t media = int16_t(value);
                    if (media == -6 || media == -2) continue;
                    if (media == -1) {
                        accountCharge = true;
                        continue;
                    }
                    // 65496 to 65503 are media -40 to -33 and are left out altogether. 65488 to
                    // 65495, media -48 to -41, reduce the total but do not settle the answer; any
                    // other media line reaching this point does, if the sale is the clerk's.
                    if (!accountCharge && !(value >= 65496 && value <= 65503)) {
                        if (value != 100) total -= amount;
                        if (saleClerk == clerk && !(value >= 65488 && value <= 65495)) return 1;
                    }
                } else if (type == RawBlock) {
                    // The raw bytes that follow, 8 at a time.
                    qsizetype left = amount;
                    // An amount of 20 skips three records (20, 12, 4). Without the skip, raw bytes
                    // would be taken for record types.
                    while (left > 0 && i + 1 < n) {
                        ++i;
                        left -= 8;
                    }
                } else if (type < 0xFFF0) {
                    // Types below 0xFFF0 are item lines and raise the total, which media lines
                    // then bring down.
                    total += ScaleByEncodedQuantity(value, amount);
                }
            }
        }
        // Tested after the day's file has been read, so the first day is included.
        if (SameDate(day, first) || DateIsBefore(day, first, true)) break;
        PreviousDay(day);
    }
    // The last sale read has no start record after it, so it is judged here.
    return total < 0 && saleClerk == clerk ? 1 : 0;
}

} // namespace tillstore
