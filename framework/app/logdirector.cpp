#include "framework/app/logdirector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>
#include <QLocale>

#include "framework/common/commonsystem.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/localipc.h"
#include "platform/programfolder.h"

namespace framework {

namespace {

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// One record waiting for the sender. On the real clock the writer keeps only
// the instant (milliseconds since the epoch, UTC) and the sender turns it
// into local wall time: the conversion looks the system time zone up again
// each time, which cost each writer more than the rest of its record.
struct PendingRecord {
    TDateTime when;
    TDWLogType type;
    QString category;
    QString text;
    QString windowClass;
    qint64 utcMs = 0;
    bool local = false; // when is to be made from utcMs
};

// The one sender thread of the trace records.
class TraceSender {
public:
    ~TraceSender() {
        {
            std::lock_guard lk(mu_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void push(PendingRecord r) {
        {
            std::lock_guard lk(mu_);
            if (stop_) return;
            if (queue_.size() >= size_t(kTraceQueueLimit)) {
                ++dropped_;
                return;
            }
            queue_.push_back(std::move(r));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
            // A sender busy with a batch takes this record with its next one.
            if (!waiting_) return;
        }
        wake_.notify_one();
    }

    bool flush(int timeoutMs) {
        std::unique_lock lk(mu_);
        return idle_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                              [this] { return queue_.empty() && !sending_; });
    }

    uint64_t dropped() const {
        std::lock_guard lk(mu_);
        return dropped_;
    }

private:
    void run() {
        // The thread's own connections to the viewers, closed with it.
        // A viewer busy for a while is waited for, up to this long, before
        // what it has not taken is dropped.
        platform::LocalSender viewers(5000);
        std::unique_lock lk(mu_);
        for (;;) {
            waiting_ = true;
            wake_.wait(lk, [this] { return stop_ || !queue_.empty(); });
            waiting_ = false;
            if (stop_) return;
            // The records that follow within the gathering time go in the
            // same batch, and their writers wake no one: a wake per record
            // costs each writer a switch to this thread.
            wake_.wait_for(lk, kGather, [this] { return stop_; });
            if (stop_) return;
            std::vector<PendingRecord> batch(std::make_move_iterator(queue_.begin()),
                                             std::make_move_iterator(queue_.end()));
            queue_.clear();
            sending_ = true;
            lk.unlock();
            send(viewers, batch);
            lk.lock();
            sending_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    // The batch's records in order over the kept connection to each viewer;
    // when a viewer does not answer, the batch for it is dropped.
    static void send(platform::LocalSender& viewers, const std::vector<PendingRecord>& batch) {
        std::vector<std::pair<QString, QList<QByteArray>>> byClass;
        for (const PendingRecord& p : batch) {
            auto it = std::find_if(byClass.begin(), byClass.end(), [&](const auto& c) { return c.first == p.windowClass; });
            if (it == byClass.end()) it = byClass.insert(byClass.end(), {p.windowClass, {}});
            TDWLogRecord r;
            r.DateTime = p.local ? platform::toDateTimeValue(QDateTime::fromMSecsSinceEpoch(p.utcMs, Qt::LocalTime)) : p.when;
            r.LogType = p.type;
            r.Category = p.category;
            r.Text = p.text;
            QByteArray payload = platform::toCp1252(r.ExportString());
            payload.append('\0');
            if (uint32_t(payload.size()) > platform::kMaxLocalPayload) continue;
            it->second.append(std::move(payload));
        }
        for (const auto& [windowClass, payloads] : byClass)
            viewers.send(windowClass, kTraceMessageKind, payloads);
        viewers.prune();
    }

    static constexpr std::chrono::milliseconds kGather{10};

    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<PendingRecord> queue_;
    std::thread thread_;
    bool stop_ = false;
    bool waiting_ = false;
    bool sending_ = false;
    uint64_t dropped_ = 0;
};

TraceSender& sender() {
    static TraceSender s;
    return s;
}

} // namespace

TDateTime NowValue() { return platform::toDateTimeValue(platform::clock().now()); }

QString StoredDateTimeText(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    platform::decodeDate(dt, y, mo, d);
    platform::decodeTime(dt, h, mi, s, ms);
    return two(d) + QLatin1Char(' ') + QLocale::c().monthName(std::clamp(mo, 1, 12), QLocale::ShortFormat) +
           QLatin1Char(' ') + QString::number(y) + QLatin1Char(' ') + two(h) + QLatin1Char(':') + two(mi) +
           QLatin1Char(':') + two(s);
}

// ---- TLog ------------------------------------------------------------------

void TLog::Write(const QString& text) {
    std::lock_guard lk(mu_);
    lines_.append(text);
}

QStringList TLog::Lines() const {
    std::lock_guard lk(mu_);
    return lines_;
}

// ---- TDWLogRecord ----------------------------------------------------------

void TDWLogRecord::WriteData(TDWLogType type, const QString& category, const QString& text) {
    DateTime = NowValue();
    LogType = type;
    Category = category;
    Text = text;
}

QString TDWLogRecord::DateAsString() const {
    int y, m, d;
    platform::decodeDate(DateTime, y, m, d);
    return two(d) + QLatin1Char('/') + two(m) + QLatin1Char('/') + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
}

QString TDWLogRecord::TimeAsString() const {
    int h, mi, s, ms;
    platform::decodeTime(DateTime, h, mi, s, ms);
    return two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(s);
}

QString TDWLogRecord::LogTypeAsString() const {
    switch (LogType) {
    case ltError: return QStringLiteral("Error");
    case ltWarning: return QStringLiteral("Warning");
    case ltComment: return QStringLiteral("Comment");
    default: return QString();
    }
}

QString TDWLogRecord::ExportString() const {
    return DateAsString() + QLatin1Char('|') + TimeAsString() + QLatin1Char('|') + QString::number(int(LogType)) +
           QLatin1Char('|') + Category + QLatin1Char('|') + Text;
}

void TDWLogRecord::ImportString(const QString& line) {
    QStringList f;
    qsizetype pos = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'), pos);
        if (bar < 0) {
            f.append(line.mid(pos));
            pos = -1;
            break;
        }
        f.append(line.mid(pos, bar - pos));
        pos = bar + 1;
    }
    const QString text = pos >= 0 ? line.mid(pos) : QString();
    while (f.size() < 4) f.append(QString());

    TDateTime date = 0, time = 0;
    const QStringList dmy = f[0].split(QLatin1Char('/'));
    if (dmy.size() == 3) platform::encodeDate(dmy[2].toInt(), dmy[1].toInt(), dmy[0].toInt(), date);
    const QStringList hms = f[1].split(QLatin1Char(':'));
    if (hms.size() >= 2)
        platform::encodeTime(hms[0].toInt(), hms[1].toInt(), hms.size() > 2 ? hms[2].toInt() : 0, 0, time);
    DateTime = date + time;
    bool ok = false;
    const int type = f[2].toInt(&ok);
    LogType = ok ? TDWLogType(uint8_t(type)) : ltUnknown;
    Category = f[3];
    Text = text;
}

void TDWLogRecord::Assign(const TDWLogRecord* other) {
    if (!other) return;
    DateTime = other->DateTime;
    LogType = other->LogType;
    Category = other->Category;
    Text = other->Text;
}

// ---- TDWTraceDirector ------------------------------------------------------

void TDWTraceDirector::SendData(TDWLogType type, const QString& category, const QString& text) {
    // A clock put in place of the system's (a test's) stamps the record itself.
    if (platform::systemClockInUse()) {
        sender().push(PendingRecord{0, type, category, text, WindowClassName, QDateTime::currentMSecsSinceEpoch(), true});
        return;
    }
    sender().push(PendingRecord{platform::toDateTimeValue(platform::clock().now()), type, category, text, WindowClassName});
}

bool TraceFlush(int timeoutMs) { return sender().flush(timeoutMs); }
uint64_t TraceDropped() { return sender().dropped(); }

// ---- TLogDirector ----------------------------------------------------------

TLogDirector::TLogDirector() { Path.SetFilename(QStringLiteral("log.txt")); }

void TLogDirector::WriteText(const QString& category, const QString& text) {
    if (!Active.load(std::memory_order_relaxed)) return;
    const TLogOutputs outputs = Outputs.load(std::memory_order_relaxed);
    if (outputs & OutputBit(lgInternal)) Log.Write(category + QLatin1Char('|') + text);
    if (outputs & OutputBit(lgFile)) {
        static const TCommonSystem sys;
        const QString file = FilePath();
        if (!file.isEmpty()) sys.FileAppendStrings(file, {category + QLatin1Char('|') + text});
    }
    if (outputs & OutputBit(lgTrace)) Trace.WriteComment(category, text);
}

void TLogDirector::WriteTimeStamp(const QString& text) {
    WriteText(QString(), QLatin1Char('[') + TimeStamp() + QStringLiteral("] ") + text);
}

void TLogDirector::StartLog() { WriteText(QString(), QStringLiteral("** Log started : ") + StoredDateTimeText(NowValue())); }

platform::Hook<void()>& HeldLogLinesFlush() {
    static platform::Hook<void()> hook("framework.heldLogLinesFlush");
    return hook;
}

void TLogDirector::EndLog() {
    if (Active.load(std::memory_order_relaxed))
        if (auto& flush = HeldLogLinesFlush()) flush();
    WriteText(QString(), QStringLiteral("** Log ended : ") + StoredDateTimeText(NowValue()));
}

QString TLogDirector::DateStamp() const {
    int y, m, d;
    platform::decodeDate(NowValue(), y, m, d);
    return two(d) + QLatin1Char('/') + two(m) + QLatin1Char('/') + two(y % 100);
}

QString TLogDirector::TimeStamp() const {
    int h, mi, s, ms;
    platform::decodeTime(NowValue(), h, mi, s, ms);
    return two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(s);
}

void TLogDirector::SetFile(const QString& fileName) {
    if (!fileName.isEmpty()) {
        std::lock_guard lk(pathMu_);
        Path.SetFilename(fileName);
    }
    Outputs |= OutputBit(lgFile);
}

QString TLogDirector::FilePath() const {
    std::lock_guard lk(pathMu_);
    const QString p = Path.Path;
    if (p.isEmpty() || p.endsWith(QLatin1Char('/'))) return QString();
    return Path.IsAbsolute() ? p : platform::programPath(p);
}

// ---- TStopwatchDirector ----------------------------------------------------

void TStopwatchDirector::Start(int n) {
    if (!IndexIsValid(n)) return;
    watches_[n - 1].Running = true;
    watches_[n - 1].StartDateTime = NowValue();
}

void TStopwatchDirector::Stop(int n) {
    if (!IndexIsValid(n)) return;
    watches_[n - 1].StopDateTime = NowValue();
    watches_[n - 1].Running = false;
}

int32_t TStopwatchDirector::Msecs(int n) const {
    if (!IndexIsValid(n) || watches_[n - 1].Running) return 0;
    const double ms = std::round((watches_[n - 1].StopDateTime - watches_[n - 1].StartDateTime) * 86400000.0);
    return int32_t(std::fmod(ms, 86400000.0));
}

} // namespace framework
