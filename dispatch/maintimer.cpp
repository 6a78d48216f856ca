#include "dispatch/maintimer.h"

#include <cmath>
#include <exception>

#include "dispatch/printredirection.h"
#include "dispatch/schedules.h"
#include "links/dialup.h"
#include "links/fsalestats.h"
#include "links/mainlinks.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "services/mainstate.h"
#include "services/registry.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"

namespace dispatch {

namespace {
constexpr int SecondsPerDay = 86400;
constexpr double CurrencyScale = 10000.0;   // a date-time kept as currency

void journalOnce(bool& reported, const QString& text) {
    if (reported) return;
    reported = true;
    tillstore::PostActivityLine(text, platform::JournalOnly);
}
} // namespace

MinuteJobServices& MinuteJobs() {
    static MinuteJobServices jobs;
    return jobs;
}

QDateTime StatusBarResetMoment(int32_t v, const QDate& today) {
    // One unit is a 3600th of a day (24 seconds).
    const qint64 ms = std::llround(double(v - 1) / 3600.0 * SecondsPerDay * 1000.0);
    return QDateTime(today, QTime(0, 0)).addMSecs(ms);
}

MainTimer::MainTimer(int timeAttendanceInterval) : timeAttendanceInterval_(timeAttendanceInterval) {}

void MainTimer::Tick() {
    try {
        if (MinuteJobs().runProgramRPLFile)
            MinuteJobs().runProgramRPLFile();
        else
            journalOnce(rplReported_, QStringLiteral("RPL drop files are not imported: there is no RPL exchange"));
    } catch (const std::exception&) {
        platform::postOrdinary(QStringLiteral("Exception while processing timer1 event"));
    }
    const int minute = platform::clock().now().time().minute();
    if (minute != lastMinute_) {
        lastMinute_ = minute;
        EveryMinute();
    }
}

void MainTimer::resetStatusBarTotals(const QDateTime& now) {
    services::MainWindowState* w = &services::MainState();
    if (w->statusbarResetTime == 0) return;
    const QDateTime moment = StatusBarResetMoment(w->statusbarResetTime, now.date());
    const QDateTime last = platform::fromDateTimeValue(double(w->statusbarLastReset) / CurrencyScale);
    if (!(now > moment && last < moment)) return;
    w->statusbarLastReset = std::llround(platform::toDateTimeValue(now) * CurrencyScale);
    if (links::TSaleStats* stats = links::SaleStats()) {
        stats->Reset();
        links::UpdateSaleStatsPanels();
    }
}

void MainTimer::EveryMinute() {
    ++minuteRuns_;
    MinuteJobServices& jobs = MinuteJobs();
    try {
        const QDateTime now = platform::clock().now();
        ResendRedirectedPrints();
        resetStatusBarTotals(now);
        const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
        if (!settings.sqlMode()) {
            RunPriceLevelSchedules(now);
            RunKeypadSchedules(now);
            // The modem ports' scheduled dial-out, by the schedules' check of a
            // dial-up record's minute.
            links::RunDialOutSchedule(now, IsDialUpDue);
            if (timeAttendanceInterval_ != 0 && minuteRuns_ % uint32_t(timeAttendanceInterval_) == 0 &&
                jobs.startTimeAttendanceReport)
                jobs.startTimeAttendanceReport(now);
        }
        if (settings.ftpExchange()) {
            if (jobs.runFtpSchedule)
                jobs.runFtpSchedule();
            else
                journalOnce(ftpReported_, QStringLiteral("The FTP schedule does not run: there is no FTP exchange"));
        }
        if (settings.salesIntake())
            if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
                tillstore::RemindDSaleExists(stores->tills());
    } catch (const std::exception&) {
        platform::postOrdinary(QStringLiteral("Exception while processing timer2 event"));
    }
}

MainTimer& ProgramMainTimer() {
    static MainTimer timer([] {
        const double v = services::ReadRegFloat(QStringLiteral("M_Interval"), services::regsection::TimeAttendance,
                                             services::HKEY_LOCAL_MACHINE);
        return v > 0 && v < 1e9 ? int(v) : 0;
    }());
    return timer;
}

} // namespace dispatch
