#pragma once
// The back-office diagnostics: the log director, the trace to the outside
// trace viewer, the stopwatches and the in-memory line list.
//
// Log lines are "category|text". TLogDirector::Write does nothing unless
// Active is set; then each output in Outputs gets the line:
//   lgInternal  the in-memory list (Entries)
//   lgFile      appended as one CR LF line to the log file; a relative
//               file name ("log.txt", the default) is in the program folder
//   lgTrace     the trace viewer, as a comment record
// Write is safe from any thread (the database workers log their
// statements): the switches are atomic, the list is guarded, a failed file
// write loses the line and reports nothing.
//
// Trace records go to the viewer's local endpoint "TfrmDWTrace"
// (platform/localipc), one message per record: kind kTraceMessageKind, the
// payload the record line in Windows-1252 followed by one zero byte. The
// line (TDWLogRecord::ExportString) is
//     dd/mm/yyyy|hh:nn:ss|<type>|<category>|<text>
// with '/' and ':' whatever the locale (type 1 error, 2 warning, 3
// comment). The caller never waits: SendData queues the record for one
// sender thread, which looks the viewer up again for each batch, so a
// viewer started or closed at any time is picked up; with no viewer the
// records are dropped silently. The queue holds at most kTraceQueueLimit
// records; past that new records are dropped (counted, TraceDropped).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <QString>
#include <QStringList>

#include "framework/common/tpath.h"
#include "platform/datetime.h"
#include "platform/hooks.h"

namespace framework {

using platform::TDateTime;

enum TLogOutput : unsigned { lgInternal = 0, lgFile = 1, lgTrace = 2 };
using TLogOutputs = unsigned;  // bit (1 << TLogOutput)
constexpr TLogOutputs OutputBit(TLogOutput o) { return 1u << o; }

enum TDWLogType : uint8_t { ltUnknown = 0, ltError = 1, ltWarning = 2, ltComment = 3 };

constexpr uint32_t kTraceMessageKind = 0x004A;  // the copy-data message
constexpr int kTraceQueueLimit = 10000;
inline const QString kTraceWindowClass = QStringLiteral("TfrmDWTrace");

class TLog {
public:
    virtual ~TLog() = default;
    virtual void Write(const QString& text);
    QStringList Lines() const;
private:
    mutable std::mutex mu_;
    QStringList lines_;
};

class TDWLogRecord {
public:
    TDateTime DateTime = 0;
    TDWLogType LogType = ltUnknown;
    QString Category;
    QString Text;

    void WriteData(TDWLogType type, const QString& category, const QString& text);
    QString ExportString() const;
    void ImportString(const QString& line);
    QString DateAsString() const;  // dd/mm/yyyy
    QString TimeAsString() const;  // hh:nn:ss
    QString LogTypeAsString() const;
    void Assign(const TDWLogRecord* other);
};

class TDWTraceDirector {
public:
    TDWTraceDirector() : WindowClassName(kTraceWindowClass) {}
    explicit TDWTraceDirector(const QString& windowClassName) : WindowClassName(windowClassName) {}
    QString WindowClassName;

    void WriteError(const QString& category, const QString& text) { SendData(ltError, category, text); }
    void WriteWarning(const QString& category, const QString& text) { SendData(ltWarning, category, text); }
    void WriteComment(const QString& category, const QString& text) { SendData(ltComment, category, text); }
    void SendData(TDWLogType type, const QString& category, const QString& text);
};

// Waits until every record queued so far has been sent or dropped (tests,
// and a program that wants its last lines out before it ends).
bool TraceFlush(int timeoutMs = 5000);
// Records dropped because the queue was full, since the process started.
uint64_t TraceDropped();

// Writers above this layer that hold log lines back to write them in
// batches hand over what they hold when this is called; EndLog calls it
// before the closing line, so nothing held is lost when the log ends.
platform::Hook<void()>& HeldLogLinesFlush();

class TLogDirector {
public:
    TLogDirector();
    virtual ~TLogDirector() = default;

    std::atomic<bool> Active{false};
    std::atomic<TLogOutputs> Outputs{0};
    TLog Log;
    TPath Path;
    TDWTraceDirector Trace;

    virtual void Write(const QString& text) { WriteText(QString(), text); }
    virtual void Write(const QString& category, const QString& text) { WriteText(category, text); }
    virtual void WriteTimeStamp(const QString& text);
    void StartLog();
    void EndLog();
    QString DateStamp() const;  // dd/mm/yy
    QString TimeStamp() const;  // hh:mm:ss
    void SetFile(const QString& fileName);
    void SetInternal() { Outputs |= OutputBit(lgInternal); }
    void SetTrace() { Outputs |= OutputBit(lgTrace); }
    QStringList Entries() const { return Log.Lines(); }
    // The file the lgFile output appends to.
    QString FilePath() const;

private:
    void WriteText(const QString& category, const QString& text);
    mutable std::mutex pathMu_;
};

struct TStopwatch {
    TDateTime StartDateTime = 0;
    TDateTime StopDateTime = 0;
    bool Running = false;
};

// Ten stopwatches numbered 1 to 10; an invalid number is ignored.
class TStopwatchDirector {
public:
    static constexpr int Count = 10;
    void Start(int n);
    void Stop(int n);
    int32_t Msecs(int n) const;
    QString MsecsAsStr(int n) const { return QString::number(Msecs(n)); }
    bool GetRunning(int n) const { return IndexIsValid(n) && watches_[n - 1].Running; }
    TDateTime GetStartDateTime(int n) const { return IndexIsValid(n) ? watches_[n - 1].StartDateTime : 0; }
    TDateTime GetStopDateTime(int n) const { return IndexIsValid(n) ? watches_[n - 1].StopDateTime : 0; }
    void SetRunning(int n, bool v) { if (IndexIsValid(n)) watches_[n - 1].Running = v; }
    void SetStartDateTime(int n, TDateTime v) { if (IndexIsValid(n)) watches_[n - 1].StartDateTime = v; }
    void SetStopDateTime(int n, TDateTime v) { if (IndexIsValid(n)) watches_[n - 1].StopDateTime = v; }
    bool IndexIsValid(int n) const { return n >= 1 && n <= Count; }
private:
    TStopwatch watches_[Count];
};

// The current time as the framework stamps it (the platform clock).
TDateTime NowValue();
// Stored forms of a time stamp: "dd Mmm yyyy hh:nn:ss" with English months.
QString StoredDateTimeText(TDateTime dt);

} // namespace framework
