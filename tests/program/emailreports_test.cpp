// The running program in SQL mode hands its e-mail reports to the docket
// module (a stand-in copied into the program folder): closing an event sends
// the reports of the event-close trigger with the event's number, and the
// minute schedule the program runs sends a daily report in its minute with
// event 0, each as the whole e-mail report record, on SQLite and on the
// PostgreSQL server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/bytes.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "reports/docketrecords.h"
#include "reports/emailreportobjects.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

using framework::db::TBackend;
using testsupport::waitFor;

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramEmailReports : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        qputenv("STANDIN_LOG", home.file(QStringLiteral("docket.log")).toLocal8Bit());
        platform::SettingsStore::reset();
        ASSERT_TRUE(QFile::copy(QStringLiteral(TIRROW_STANDIN), home.file(QStringLiteral("libTirrow.so"))));
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("mail"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        // The event objects' own columns, which the event this test closes
        // loads: not only what the tests run before it happened to declare.
        objects::InstallEventObjects();
        objects::rows::InstallEventKinds();
        reports::InstallEmailReportKind();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("mail"), database);
        qunsetenv("STANDIN_LOG");
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // A report row, stored through the program's own back-office
    // connection: trigger S (event close) or D (scheduled), daily at `at`.
    void report(const char* name, char trigger, const QDateTime& at = {}) {
        reports::TEmailReport r;
        r.ReportID = 500;
        r.ReportName = QLatin1String(name);
        r.EmailTo = QStringLiteral("office@venue.test");
        r.EmailSubject = QStringLiteral("Takings");
        r.EmailTrigger = trigger;
        r.ScheduleType = 'D';
        r.ScheduleTime = at.isValid() ? platform::toDateTimeValue(at) : 0.0;
        r.Save();
        ASSERT_FALSE(r.DB->IsSaveErr()) << name;
        ids << r.ID;
    }
    QStringList calls() const {
        QFile f(home.file(QStringLiteral("docket.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The records the stand-in received, in order.
    QList<QByteArray> records() const {
        QFile f(home.file(QStringLiteral("docket.log.rec")));
        QList<QByteArray> out;
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QByteArray all = f.readAll();
        for (qsizetype at = 0; at + reports::TIOEmailReport::Size <= all.size(); at += reports::TIOEmailReport::Size)
            out << all.mid(at, reports::TIOEmailReport::Size);
        return out;
    }
    static int32_t idOf(const QByteArray& record) {
        return platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(record.data())), record.size())
            .i32(reports::TIOEmailReport::ID);
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
    QList<int32_t> ids;  // of the stored reports, in order
};

TEST_P(ProgramEmailReports, AnEventCloseAndTheMinuteScheduleReachTheDocketModule) {
    // The schedule ticks once a minute from its own start: a daily report in
    // this minute and one in the next, so that whenever its next tick comes
    // at least one of them is due in a minute the tick evaluates.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) "
                                             "values (501, 7, 'Derby', 1)"))
                    ->IsSuccessful());
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        report("Close report", 'S');
        report("Daily now", 'D', thisMinute);
        report("Daily next", 'D', thisMinute.addSecs(60));
        ASSERT_EQ(ids.size(), 3);

        objects::TEvent event;
        event.ID = 501;
        event.Load();
        ASSERT_EQ(event.LogicalID, 7);
        event.ProgressState = objects::esComplete;
        event.SetChanged();
        event.Save();
        ASSERT_FALSE(event.DB->IsSaveErr());
    });
    ASSERT_TRUE(waitFor([&] { return calls().contains(QStringLiteral("Tirrow:AutoEmailObject:0:7")); }))
        << calls().join(QLatin1Char('|')).toStdString();
    QList<QByteArray> got = records();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(idOf(got[0]), ids[0]);
    EXPECT_EQ(QByteArray(got[0].constData() + reports::TIOEmailReport::ReportName), QByteArray("Close report"));
    EXPECT_EQ(got[0][reports::TIOEmailReport::EmailTrigger], 'S');

    // The program's own minute timer, at its own pace.
    ASSERT_TRUE(waitFor([&] { return calls().contains(QStringLiteral("Tirrow:AutoEmailObject:0:0")); }, 75000))
        << calls().join(QLatin1Char('|')).toStdString();
    got = records();
    ASSERT_GE(got.size(), 2);
    const int32_t scheduled = idOf(got[1]);
    EXPECT_TRUE(scheduled == ids[1] || scheduled == ids[2]) << scheduled;
    EXPECT_EQ(got[1][reports::TIOEmailReport::EmailTrigger], 'D');
    EXPECT_EQ(got[1][reports::TIOEmailReport::ScheduleType], 'D');
    // The close report is never sent by the schedule.
    for (qsizetype i = 1; i < got.size(); ++i) EXPECT_NE(idOf(got[i]), ids[0]);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramEmailReports, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL");
                         });

} // namespace
