#include "tillstore/datedfiles.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QDir>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/decimaltext.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/workrecords.h"

namespace tillstore {

namespace {

std::mutex hooksMu;
platform::Hook<QString(int)> optionLookup{"tillstore.systemOptionLookup"};
platform::Hook<std::vector<AuditJournalDefinition>()> journalSource{"tillstore.auditJournalDefinitions"};

std::atomic<int> tradingStart{0};  // hour * 60 + minute
std::atomic<bool> shortJournalNames{false};

// The date part of a dated name, built without a text per number: each
// number in decimal, zero-padded to its width (a wider one kept whole).
struct DateDigits {
    char text[16];
    int size = 0;
    void put(uint16_t v, int width) { size = int(platform::SpellPadded(v, width, '0', text + size) - text); }
};

// The date digits, then the tag, a dot and the extension written with a
// minimum width of three (a shorter one gets leading blanks, a longer one is
// kept whole).
QString datedText(const DateDigits& digits, QStringView tag, const QString& extension) {
    QString name;
    const qsizetype blanks = extension.size() < 3 ? 3 - extension.size() : 0;
    name.reserve(digits.size + tag.size() + 1 + blanks + extension.size());
    name.append(QLatin1StringView(digits.text, digits.size));
    name.append(tag);
    name.append(QLatin1Char('.'));
    for (qsizetype i = 0; i < blanks; ++i) name.append(QLatin1Char(' '));
    name.append(extension);
    return name;
}

QString datedName(uint16_t day, uint16_t month, uint16_t year, const QString& extension) {
    DateDigits digits;
    if (YearFirstFileNames()) {
        digits.put(year, 4);
        digits.put(month, 2);
        digits.put(day, 2);
    } else {
        digits.put(day, 2);
        digits.put(month, 2);
        digits.put(year, 4);
    }
    return datedText(digits, {}, extension);
}

// Opens a journal for appending, others kept out; created when missing.
int openJournal(const QString& path) {
    platform::FileLayer& fl = platform::files();
    int fd = fl.open(path, O_RDWR | O_APPEND, platform::ShareMode::Exclusive);
    if (fd < 0 && !fl.exists(path))
        fd = fl.open(path, O_RDWR | O_APPEND | O_CREAT | O_TRUNC, platform::ShareMode::Exclusive, 0600);
    return fd;
}

QString definitionFolder(const AuditJournalDefinition& d) {
    if (d.Path.isEmpty()) return platform::programFolder();
    // Paths were written with either separator; only the folder part counts.
    QString p = QString(d.Path).replace('\\', '/');
    qsizetype slash = p.lastIndexOf('/');
    QString folder = slash >= 0 ? p.left(slash + 1) : QString();
    if (folder.isEmpty()) return platform::programFolder();
    return folder;
}

void definitionJournalPaths(const DateRecord& date, AuditJournalPaths& paths) {
    std::function<std::vector<AuditJournalDefinition>()> source;
    {
        std::lock_guard lk(hooksMu);
        source = journalSource.function();
    }
    if (!source) return;
    for (const auto& d : source()) {
        if (d.Number == 0 || d.Number >= paths.size()) continue;
        paths[d.Number] = definitionFolder(d) + FormatDatedFileName(date, d.Name);
    }
}

bool openDefinitionJournals(const DateRecord& date, AuditJournalSet& handles) {
    AuditJournalPaths paths;
    definitionJournalPaths(date, paths);
    bool all = true;
    for (size_t n = 1; n < paths.size(); ++n) {
        if (paths[n].isEmpty()) continue;
        if (handles[n] >= 0) platform::files().close(handles[n]);
        handles[n] = openJournal(paths[n]);
        if (handles[n] < 0) all = false;
    }
    return all;
}

QDate toQDate(const DateRecord& d) { return QDate(d.year, d.month, d.day); }

bool validDate(const DateRecord* d) { return d && toQDate(*d).isValid(); }

} // namespace

bool YearFirstFileNames() { return SystemSettings().yearFirstFileNames() != 0; }

bool MonthFirstDates() {
    if (SqlModeActive()) {
        std::function<QString(int)> lookup;
        {
            std::lock_guard lk(hooksMu);
            lookup = optionLookup.function();
        }
        // An option the back office does not give reads as its default.
        const QString order = lookup ? lookup(129) : QString();
        return !order.isEmpty() && order != QLatin1String("DDMMYY");
    }
    return !SystemSettings().DayFirstDates();
}

void setSystemOptionLookup(std::function<QString(int)> lookup) {
    std::lock_guard lk(hooksMu);
    optionLookup = std::move(lookup);
}

void SetTradingDayStart(int hour, int minute) { tradingStart = hour * 60 + minute; }

void GetTradingDayStart(int& hour, int& minute) {
    const int v = tradingStart;
    hour = v / 60;
    minute = v % 60;
}

void ApplyTradingDayStart(const TimeRecord& time, DateRecord& date) {
    int hour, minute;
    GetTradingDayStart(hour, minute);
    if (time.hour < hour || (time.hour == hour && time.minute < minute)) PreviousDay(date);
}

void SetShortAuditJournalNames(bool on) { shortJournalNames = on; }
bool ShortAuditJournalNames() { return shortJournalNames; }

QString FormatDatedFileName(const DateRecord& date, const QString& extension) {
    return datedName(date.day, date.month, date.year, extension);
}

QString FormatDatedFileNameWithRollover(const TimeRecord& time, const DateRecord& date, const QString& extension) {
    DateRecord d = date;
    ApplyTradingDayStart(time, d);
    return FormatDatedFileName(d, extension);
}

QString FormatShortDatedFileName(const TimeRecord& time, const DateRecord& date, const QString& tag,
                                 const QString& extension) {
    DateRecord d = date;
    ApplyTradingDayStart(time, d);
    DateDigits digits;
    if (YearFirstFileNames()) {
        digits.put(uint16_t(d.year % 100), 2);
        digits.put(d.month, 2);
        digits.put(d.day, 2);
    } else {
        digits.put(d.day, 2);
        digits.put(d.month, 2);
        digits.put(uint16_t(d.year % 100), 2);
    }
    return datedText(digits, QStringView(tag).left(2), extension);
}

QString FormatDailySalesFileName(const DateRecord& date) { return FormatDatedFileName(date, QStringLiteral("sls")); }

QString FormatTillSalesFileName(uint16_t number) { return QString::number(number) + QStringLiteral(".sls"); }

void setAuditJournalDefinitions(std::function<std::vector<AuditJournalDefinition>()> source) {
    std::lock_guard lk(hooksMu);
    journalSource = std::move(source);
}

namespace {
struct JournalHolds {
    std::mutex mu;
    std::condition_variable freed;
    int held = 0;
    int waiting = 0;
};
// Never destroyed: the sale path gives its journals back up to the
// program's very end.
JournalHolds& journalHolds() {
    static JournalHolds* h = new JournalHolds;
    return *h;
}
} // namespace

void HoldJournal() {
    JournalHolds& h = journalHolds();
    std::lock_guard lock(h.mu);
    ++h.held;
}

void ReleaseJournal() {
    JournalHolds& h = journalHolds();
    std::lock_guard lock(h.mu);
    if (h.held > 0 && --h.held == 0) h.freed.notify_all();
}

bool JournalsWanted() {
    JournalHolds& h = journalHolds();
    std::lock_guard lock(h.mu);
    return h.waiting > 0;
}

void WaitForHeldJournals(int limitMs) {
    if (platform::isMainThread()) return;
    JournalHolds& h = journalHolds();
    std::unique_lock lock(h.mu);
    if (h.held == 0) return;
    ++h.waiting;
    h.freed.wait_for(lock, std::chrono::milliseconds(limitMs), [&h] { return h.held == 0; });
    --h.waiting;
}

bool OpenAuditJournals(const DateRecord& date, AuditJournalSet& handles) {
    if (handles[0] >= 0) platform::files().close(handles[0]);
    handles[0] = openJournal(platform::programPath(FormatDatedFileName(date, QStringLiteral("ajl"))));
    bool ok = handles[0] >= 0;
    return openDefinitionJournals(date, handles) && ok;
}

AuditJournalPaths AuditJournalPathsAt(const TimeRecord& time, const DateRecord& date, const QString& tag) {
    AuditJournalPaths paths;
    paths[0] = platform::programPath(ShortAuditJournalNames()
                                         ? FormatShortDatedFileName(time, date, tag, QStringLiteral("ajl"))
                                         : FormatDatedFileNameWithRollover(time, date, QStringLiteral("ajl")));
    definitionJournalPaths(date, paths);
    return paths;
}

bool OpenAuditJournalsAt(const TimeRecord& time, const DateRecord& date, AuditJournalSet& handles,
                         const QString& tag) {
    const AuditJournalPaths paths = AuditJournalPathsAt(time, date, tag);
    bool ok = true;
    for (size_t n = 0; n < paths.size(); ++n) {
        if (paths[n].isEmpty()) continue;
        if (handles[n] >= 0) platform::files().close(handles[n]);
        handles[n] = openJournal(paths[n]);
        if (handles[n] < 0) ok = false;
    }
    return ok;
}

bool SeekAuditJournals(AuditJournalSet& handles, qint64 offset, int whence) {
    bool ok = true;
    for (int h : handles) {
        if (h < 0) continue;
        const qint64 at = platform::files().seek(h, offset, whence);
        // Only a seek from the start lands on the offset itself; from the end
        // or the current place any position is a success.
        if (at < 0 || (whence == SEEK_SET && at != offset)) ok = false;
    }
    return ok;
}

bool WriteAuditJournals(AuditJournalSet& handles, const QByteArray& text) {
    // The journals are text files: every line end lands as CR LF.
    QByteArray lines = text;
    lines.replace("\n", "\r\n");
    bool ok = true;
    for (int h : handles)
        if (h >= 0 && !platform::writeExact(h, lines.constData(), lines.size())) ok = false;
    return ok;
}

void CloseAuditJournals(AuditJournalSet& handles) {
    for (int& h : handles) {
        if (h >= 0) platform::files().close(h);
        h = -1;
    }
}

bool ReadEightByteRecords(EightByteBuffer& buffer, int& count, int handle) {
    qint64 got = 0;
    while (got < qint64(buffer.size())) {
        qint64 n = platform::files().read(handle, buffer.data() + got, qint64(buffer.size()) - got);
        if (n <= 0) break;
        got += n;
    }
    count = int(got / kEightByteRecordSize);
    return count > 0;
}

bool NextEightByteRecord(EightByteBuffer& buffer, int& count, int& index, int handle) {
    if (index + 1 < count) {
        ++index;
        return true;
    }
    index = 0;
    if (ReadEightByteRecords(buffer, count, handle)) return true;
    count = 0;
    return false;
}

qint64 SeekEightByteRecordType(uint8_t record[kEightByteRecordSize], int handle) {
    platform::FileLayer& fl = platform::files();
    for (;;) {
        const qint64 at = fl.seek(handle, 0, SEEK_CUR);
        if (at < 0) return -1;
        qint64 n = fl.read(handle, record, kEightByteRecordSize);
        if (n <= 0) return n;
        if (n < kEightByteRecordSize) return 0;
        if (uint16_t(record[0] | (record[1] << 8)) == kSaleStartRecordType) return fl.seek(handle, at, SEEK_SET);
    }
}

QByteArray MakeSaleSequenceErrorRecord(uint8_t kind, const uint16_t* tillId, const uint16_t* lastSale,
                                       const uint16_t* newSale, const DateRecord* firstDate,
                                       const DateRecord* secondDate, const TimeRecord* firstTime,
                                       const TimeRecord* secondTime) {
    // Fields of the record that SerStruct leaves unnamed.
    constexpr size_t kKind = 0, kTillID = 2, kLastSale = 4, kNewSale = 6;
    constexpr size_t kFirstDate = 8, kSecondDate = 14, kFirstTime = 20, kSecondTime = 26;

    Record<SerStruct> rec;
    rec.Init();  // dates today, times now, the rest 0
    platform::ByteView v = rec.bytes();
    v.setU8(kKind, kind);
    if (tillId) v.setU16(kTillID, *tillId);
    if (lastSale) v.setU16(kLastSale, *lastSale);
    if (newSale) v.setU16(kNewSale, *newSale);
    if (validDate(firstDate)) firstDate->write(v.data() + kFirstDate);
    if (validDate(secondDate)) secondDate->write(v.data() + kSecondDate);
    else if (!secondDate) v.copyIn(kSecondDate, v.data() + kFirstDate, 6);
    if (firstTime) firstTime->write(v.data() + kFirstTime);
    if (secondTime) secondTime->write(v.data() + kSecondTime);
    return rec.toByteArray();
}

void LogSaleSequenceError(uint8_t kind, const uint16_t* tillId, const uint16_t* lastSale, const uint16_t* newSale,
                          const DateRecord* firstDate, const DateRecord* secondDate, const TimeRecord* firstTime,
                          const TimeRecord* secondTime) {
    QByteArray rec =
        MakeSaleSequenceErrorRecord(kind, tillId, lastSale, newSale, firstDate, secondDate, firstTime, secondTime);
    const SerStruct ser{platform::ByteView(rec)};
    const QDate first = ser.firstDate();
    const QDate last = ser.secondDate();
    DateRecord day{uint16_t(first.day()), uint16_t(first.month()), uint16_t(first.year())};
    platform::FileLayer& fl = platform::files();
    // A second date before the first writes the first day only.
    for (int n = 0; n < kMaxSaleSequenceErrorDays; ++n) {
        const QString path = platform::programPath(FormatDatedFileName(day, QStringLiteral("ser")));
        int fd = fl.open(path, O_RDWR | O_CREAT, platform::ShareMode::Exclusive, 0600);
        if (fd >= 0) {
            // A short write is cut back off, so the file holds whole records only.
            const qint64 end = fl.seek(fd, 0, SEEK_END);
            if (end >= 0 && !platform::writeExact(fd, rec.constData(), rec.size())) fl.truncate(fd, end);
            fl.close(fd);
        }
        if (!(toQDate(day) < last)) break;
        NextDay(day);
    }
}

} // namespace tillstore
