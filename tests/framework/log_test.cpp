// Log director, trace records to the viewer's endpoint, the error handler's
// boxes, stopwatches and paths.
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/app/errorhandler.h"
#include "framework/app/logdirector.h"
#include "framework/common/prompter.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/localipc.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace framework;
using testsupport::waitFor;

namespace {

// A trace viewer on a private endpoint folder: every record it is sent.
class TraceViewer {
public:
    TraceViewer() : endpoint_(kTraceWindowClass) {
        // The folder must be set before listen, so that the endpoint opens in the temporary
        // folder, and the signal is connected first so that no early record is missed.
        platform::setLocalEndpointFolder(dir_.path());
        QObject::connect(&endpoint_, &platform::LocalEndpoint::messageReceived,
                         [this](quint32 kind, const QByteArray& payload) {
                             kinds.append(kind);
                             payloads.append(payload);
                         });
        EXPECT_TRUE(endpoint_.listen());
    }
    ~TraceViewer() {
        endpoint_.close();
        // The folder setting is global, so it must not go on naming a directory that is removed
        // along with this object.
        platform::setLocalEndpointFolder(QString());
    }
    // The record lines received, once `n` have arrived.
    QStringList lines(int n) {
        // Flushing pushes out what the sending side still holds; the wait then runs until the slot
        // above has stored enough payloads. More than n may have come, and all of them are
        // returned.
        EXPECT_TRUE(TraceFlush());
        EXPECT_TRUE(waitFor([&] { return payloads.size() >= n; }));
        QStringList out;
        // The last byte is the closing zero, which is cut off before the Windows-1252 text is
        // decoded.
        for (const QByteArray& p : payloads) out << platform::fromCp1252(p.left(p.size() - 1));
        return out;
    }
    QList<quint32> kinds;
    QList<QByteArray> payloads;
private:
    // Declared before the endpoint, so the directory is made first and removed last.
    QTemporaryDir dir_;
    platform::LocalEndpoint endpoint_;
};

// Stands in for real message boxes: it notes what would be shown and answers each question with
// the preset value, ignoring the button set.
struct RecordingPrompter : Prompter {
    struct Shown { BoxKind kind; QString text; int seconds; };
    QList<Shown> shown;
    QStringList asked;
    bool answer = true;
    void show(BoxKind kind, const QString& text, int seconds) override { shown.append({kind, text, seconds}); }
    bool confirm(const QString& text, ConfirmButtons) override {
        asked.append(text);
        return answer;
    }
};

} // namespace

TEST(LogDirector, SwitchedOffItWritesNowhere) {
    testsupport::TempProgramFolder folder;
    TraceViewer viewer;
    TLogDirector log;
    // All three outputs are chosen but Active is left at its default, so that switch alone must
    // hold the line back.
    log.SetInternal();
    log.SetTrace();
    log.SetFile("");
    log.Write("DB", "select 1");
    EXPECT_TRUE(TraceFlush());
    EXPECT_TRUE(log.Entries().isEmpty());
    EXPECT_FALSE(folder.exists("log.txt"));
    EXPECT_TRUE(viewer.payloads.isEmpty());
}

TEST(LogDirector, LinesReachEachOutputSwitchedOn) {
    testsupport::TempProgramFolder folder;
    TraceViewer viewer;
    TLogDirector log;
    log.Active = true;
    log.SetInternal();
    log.SetFile("");
    log.SetTrace();
    log.Write("x");
    log.Write("DB", QString::fromUtf8("insert 'é'"));
    // Category and text are joined by a bar, and a line without a category keeps the bar:
    // Write("x") gives "|x".
    EXPECT_EQ(log.Entries(), (QStringList{"|x", QString::fromUtf8("DB|insert 'é'")}));
    // The default file name lands in the program folder, as Windows-1252.
    EXPECT_EQ(folder.read("log.txt"), QByteArray("|x\r\nDB|insert '\xe9'\r\n"));
    const QStringList lines = viewer.lines(2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(viewer.kinds[0], kTraceMessageKind);
    EXPECT_TRUE(viewer.payloads[0].endsWith('\0'));
    // The parts are date, time, a number, category and text. The empty category of the first line
    // leaves two bars side by side before the x.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}\\|\\d\\d:\\d\\d:\\d\\d\\|3\\|\\|x$").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("|3|DB|insert 'é'")));
}

// A viewer whose thread is busy for a while loses nothing of what was
// written meanwhile, and gets it in order.
TEST(LogDirector, RecordsWrittenWhileTheViewerIsBusyAllArriveInOrder) {
    TraceViewer viewer;
    TLogDirector log;
    log.Active = true;
    log.SetTrace();
    for (int i = 0; i < 300; ++i) {
        log.Write("DB", QStringLiteral("line %1").arg(i));
        // The viewer lives on this thread, and sleeping does not run its event loop. With 300
        // pauses of 2 ms it takes nothing for at least 600 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The viewer takes them only now, from its event loop.
    ASSERT_TRUE(waitFor([&] { return viewer.payloads.size() >= 300; })) << viewer.payloads.size();
    const QStringList lines = viewer.lines(300);
    ASSERT_EQ(lines.size(), 300) << TraceDropped();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(lines[i].endsWith(QStringLiteral("|3|DB|line %1").arg(i))) << lines[i].toStdString();
}

TEST(LogDirector, WithoutAViewerRecordsAreDroppedAndNobodyWaits) {
    QTemporaryDir empty;
    // A fresh folder holds no endpoint, so a viewer that happens to run on this machine cannot
    // receive these records.
    platform::setLocalEndpointFolder(empty.path());
    TLogDirector log;
    log.Active = true;
    log.SetTrace();
    for (int i = 0; i < 1000; ++i) log.Write("DB", "line");
    EXPECT_TRUE(TraceFlush());
    platform::setLocalEndpointFolder(QString());
}

// A record carries the local wall time it was written at: the real clock's
// in the process's time zone (here five hours east of UTC, so a stamp taken
// as UTC would be off by hours), or the time of a clock put in its place.
TEST(LogDirector, RecordsCarryTheLocalTimeTheyWereWrittenAt) {
    struct FixedClock : platform::Clock {
        QDateTime now() const override { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)); }
    };
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // POSIX zone strings count hours west of UTC as positive, so minus five means five hours east,
    // an offset of 18000 seconds.
    qputenv("TZ", "XST-5");
    ::tzset();
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed clock" : "real clock");
        TraceViewer viewer;
        TLogDirector log;
        log.Active = true;
        log.SetTrace();
        FixedClock clock;
        // Declared after the clock it points to, so it is destroyed first and the fixed clock is
        // out of use before it goes away. It stays empty in the real-clock pass.
        std::optional<platform::ScopedClock> scoped;
        if (fixed)
            scoped.emplace(&clock);
        const QDateTime before = platform::clock().now();
        log.Write("DB", "stamped");
        const QDateTime after = platform::clock().now();
        // Only the real-clock pass tests the zone; in the fixed pass the offset is compared with
        // itself.
        EXPECT_EQ(before.offsetFromUtc(), fixed ? before.offsetFromUtc() : 5 * 3600);
        const QStringList lines = viewer.lines(1);
        ASSERT_EQ(lines.size(), 1);
        // Sections 0 and 1 are taken with the bar between them, for example "06/05/2031|07:08:09",
        // which is why the format has a bar too.
        const QDateTime stamped =
            QDateTime::fromString(lines[0].section(QLatin1Char('|'), 0, 1), QStringLiteral("dd/MM/yyyy|hh:mm:ss"));
        ASSERT_TRUE(stamped.isValid()) << lines[0].toStdString();
        // The record shows whole seconds.
        EXPECT_GE(stamped, before.addMSecs(-before.time().msec())) << lines[0].toStdString();
        // The upper bound needs no trimming, because cutting off the milliseconds can only make
        // the stamp earlier.
        EXPECT_LE(stamped, after) << lines[0].toStdString();
    }
    // qgetenv gives an empty array for an unset variable as well as an empty one, so the flag
    // decides between restoring and removing.
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    ::tzset();
}

TEST(TraceRecord, ImportOfExportGivesTheRecordBack) {
    TDWLogRecord a;
    // The text has a bar of its own, so the import may split only at the bars in front of the text
    // and must keep the rest whole.
    a.WriteData(ltWarning, "Cat", QString::fromUtf8("text | with bar ÿ"));
    TDWLogRecord b;
    b.ImportString(a.ExportString());
    EXPECT_EQ(b.LogType, ltWarning);
    EXPECT_EQ(b.Category, "Cat");
    EXPECT_EQ(b.Text, a.Text);
    // DateTime counts in days, so 1/86400 allows the one second that is lost when the export
    // writes whole seconds.
    EXPECT_NEAR(b.DateTime, a.DateTime, 1.0 / 86400.0);
    EXPECT_EQ(b.LogTypeAsString(), "Warning");
    TDWLogRecord c;
    // With too few parts the import gives an unknown type and an empty text instead of failing.
    c.ImportString("only");
    EXPECT_EQ(c.LogType, ltUnknown);
    EXPECT_EQ(c.Text, "");
    c.Assign(nullptr);
}

TEST(ErrorHandler, TimedBoxSaysSoAndTheTraceGetsTheTextAlone) {
    TraceViewer viewer;
    RecordingPrompter boxes;
    ScopedPrompter scope(&boxes);
    TErrorHandler handler;
    handler.Show("t", 5);
    // A call with 0 seconds takes this default, so the next box gets 3. With both at 0 the box has
    // no time limit and its text stays as given.
    handler.DefaultDelay = 3;
    handler.ShowInformation("i", 0);
    handler.DefaultDelay = 0;
    handler.Show("u", 0);
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(boxes.shown[0].text, "t\r\rThis message will disappear in 5 seconds.");
    EXPECT_EQ(boxes.shown[0].seconds, 5);
    EXPECT_EQ(boxes.shown[1].kind, BoxKind::Information);
    EXPECT_EQ(boxes.shown[1].seconds, 3);
    EXPECT_EQ(boxes.shown[2].text, "u");
    EXPECT_EQ(boxes.shown[2].seconds, 0);
    EXPECT_EQ(handler.Errors(), (QStringList{"t", "i", "u"}));
    const QStringList lines = viewer.lines(3);
    ASSERT_GE(lines.size(), 1);
    // The trace record ends in the bare "t", without the sentence about disappearing that the box
    // adds.
    EXPECT_TRUE(lines[0].endsWith("|1||t")) << lines[0].toStdString();
    boxes.answer = false;
    EXPECT_FALSE(handler.ShowAndConfirm("Continue?"));
    EXPECT_EQ(boxes.asked, QStringList{"Continue?"});
}

TEST(ErrorHandler, ProgramBoxReturnsAtOnceAndClosesItselfAfterItsSeconds) {
    TErrorHandler handler;
    QElapsedTimer t;
    t.start();
    handler.Show("t", 5);
    // Back while its box is up: the call did not wait for it to close.
    QPointer<QMessageBox> box;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "ErrorHandlerBox" && w->isVisible()) box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "t\n\nThis message will disappear in 5 seconds.");
    // Up for its five seconds counted from before the call, then gone.
    qint64 closedAt = -1;
    QObject::connect(box, &QObject::destroyed, [&] { closedAt = t.elapsed(); });
    EXPECT_TRUE(waitFor([&] { return box.isNull(); }, testsupport::WaitLimitAfter(5000)));
    // The clock started before Show; the limit lies half a second under five to leave room for a
    // timer that fires a little early.
    EXPECT_GE(closedAt, 4500);
}

TEST(Stopwatches, ElapsedOnlyWhenStopped) {
    TStopwatchDirector w;
    w.Start(1);
    // A running watch reads 0; it has to be stopped before a time comes out.
    EXPECT_EQ(w.Msecs(1), 0);
    w.SetRunning(1, false);
    w.SetStartDateTime(1, 1000.0);
    // Times are in days, so 1.5/86400 is one and a half seconds, or 1500 ms.
    w.SetStopDateTime(1, 1000.0 + 1.5 / 86400.0);
    EXPECT_EQ(w.Msecs(1), 1500);
    w.SetStopDateTime(1, 1002.0 + 1.5 / 86400.0);  // whole days dropped
    EXPECT_EQ(w.Msecs(1), 1500);
    // The numbers 0 and 11 give 0 rather than an error.
    EXPECT_EQ(w.Msecs(0), 0);
    EXPECT_EQ(w.Msecs(11), 0);
}

TEST(Paths, FoldersFilesAndRelativePaths) {
    struct Case { QString path; QString dir; QString file; };
    // A path with no slash counts as a directory: "log.txt" gets a slash appended and leaves the
    // file name empty.
    const Case cases[] = {
        {"/Data/", "/Data/", ""},
        {"/Data/log.txt", "/Data/", "log.txt"},
        {"log.txt", "log.txt/", ""},
    };
    for (const Case& c : cases) {
        TPath p;
        p.SetPath(c.path);
        EXPECT_EQ(p.Directory, c.dir) << c.path.toStdString();
        EXPECT_EQ(p.Filename, c.file) << c.path.toStdString();
    }
    TPath p;
    p.SetPath("/A/B/f.txt");
    // From /A/C the way leads up one level to /A and down into B, giving "./../B/f.txt", and Path
    // itself is rewritten.
    p.SetRelative("/A/C");
    EXPECT_EQ(p.Path, "./../B/f.txt");
    EXPECT_TRUE(p.IsRelative());
}
