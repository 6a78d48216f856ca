#include "reports/emailreports.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QTimer>

#include "framework/app/appmgr.h"
#include "platform/bytes.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "reports/docketmanager.h"
#include "services/workers.h"
#include "tillstore/systemsettings.h"

using namespace framework::bo;

namespace reports {

namespace {
int32_t defaultSend(int32_t event, const TIOEmailReport& record) { return DocketManager().EmailReport(event, record); }

QDateTime minuteOf(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), t.timeSpec());
}

// Loads the manager from the database; a failed read leaves it empty.
void loadQuietly(TmgrEmailReport& m) {
    try {
        m.Load();
    } catch (const std::exception&) {
        m.Clear();
    }
}
} // namespace

TIOEmailReport IOEmailReportFromEmailReport(const TEmailReport& r) {
    using R = TIOEmailReport;
    TIOEmailReport out;
    platform::ByteView v(out.bytes, R::Size);
    v.setI32(R::ID, r.ID);
    SetFixedText(out.bytes + R::ReportName, R::ReportNameWidth, r.ReportName);
    v.setI32(R::EventTypeLogicalID, r.EventTypeLogicalID);
    SetFixedText(out.bytes + R::EmailTo, R::EmailWidth, r.EmailTo);
    SetFixedText(out.bytes + R::EmailCC, R::EmailWidth, r.EmailCC);
    SetFixedText(out.bytes + R::EmailSubject, R::EmailWidth, r.EmailSubject);
    out.bytes[R::EmailTrigger] = uint8_t(r.EmailTrigger);
    SetFixedText(out.bytes + R::ReportParameters, R::LongWidth, r.ReportParameters);
    SetFixedText(out.bytes + R::FileName, R::LongWidth, r.FileName);
    out.bytes[R::ScheduleType] = uint8_t(r.ScheduleType);
    v.setF64(R::ScheduleTime, r.ScheduleTime);
    v.setI32(R::ScheduleWeekDay, r.ScheduleWeekDay);
    v.setI32(R::ScheduleMonthDay, r.ScheduleMonthDay);
    return out;
}

bool EmailReportDue(const TEmailReport& r, const QDateTime& minute) {
    const auto daily = [&] {
        const QTime t = platform::fromDateTimeValue(r.ScheduleTime).time();
        return t.hour() == minute.time().hour() && t.minute() == minute.time().minute();
    };
    const QDate d = minute.date();
    switch (r.ScheduleType) {
    case 'D': return daily();
    case 'W': return d.dayOfWeek() == r.ScheduleWeekDay && daily();
    case 'M': return d.day() == (r.ScheduleMonthDay == -1 ? d.daysInMonth() : r.ScheduleMonthDay) && daily();
    default: return false;
    }
}

void ProcessEmailTrigger(TEmailReportTrigger trigger, int32_t event, const TBASEObject* eventType,
                         const EmailReportSender& send) {
    TmgrEmailReport m;
    m.Filter.EventType = eventType;
    switch (trigger) {
    case etEventClose: m.Filter.TriggerS = tcEqual; break;
    case etCashroomClose: m.Filter.TriggerC = tcEqual; break;
    case etEventCashroomClose: m.Filter.TriggerB = tcEqual; break;
    case etDateRange: break;
    }
    m.ReadFromDatabase();
    loadQuietly(m);
    const EmailReportSender& out = send ? send : EmailReportSender(defaultSend);
    auto g = m.LockList();
    for (const auto& o : m.GetList()) out(event, IOEmailReportFromEmailReport(*static_cast<const TEmailReport*>(o.get())));
}

std::unique_ptr<TmgrEmailReport> LoadScheduledEmailReports() {
    auto m = std::make_unique<TmgrEmailReport>();
    m->ReadFromDatabase();
    m->Filter.TriggerD = tcEqual;
    loadQuietly(*m);
    return m;
}

// A pass reads through the back office: it is one of the program's
// workers while it runs, so the program's end joins it before it frees the
// back office (the schedule itself lives as long as the application).
struct TEmailReportSchedule::Pass {
    std::thread thread;
    std::atomic<bool> done{false};
    int workerId = 0;
    std::mutex mu;
    std::condition_variable ended;
    void end() {
        {
            std::lock_guard lk(mu);
            done = true;
        }
        ended.notify_all();
        services::UnregisterWorker(workerId);
    }
    bool join(std::chrono::milliseconds limit) {
        std::unique_lock lk(mu);
        return ended.wait_for(lk, limit, [this] { return done.load(); });
    }
};

TEmailReportSchedule::TEmailReportSchedule(EmailReportLoader load, EmailReportSender send)
    : load_(load ? std::move(load) : EmailReportLoader(LoadScheduledEmailReports)),
      send_(send ? std::move(send) : EmailReportSender(defaultSend)) {}

TEmailReportSchedule::~TEmailReportSchedule() { Wait(); }

void TEmailReportSchedule::Tick(const QDateTime& now) {
    const QDateTime minute = minuteOf(now);
    if (last_.isValid() && minute <= last_) return;  // this minute is done (or the clock went back)
    QDateTime from = last_.isValid() ? last_.addSecs(60) : minute;
    if (from.secsTo(minute) > qint64(MaxCatchUpMinutes - 1) * 60) from = minute.addSecs(-qint64(MaxCatchUpMinutes - 1) * 60);
    last_ = minute;
    // Finished workers are joined here, so the list stays short.
    for (auto it = passes_.begin(); it != passes_.end();) {
        if ((*it)->thread.joinable() && (*it)->done) {
            (*it)->thread.join();
            it = passes_.erase(it);
        } else {
            ++it;
        }
    }
    auto pass = std::make_shared<Pass>();
    pass->workerId = services::RegisterWorker(services::WorkerEntry{
        QStringLiteral("E-mail reports"), {}, [pass](std::chrono::milliseconds limit) { return pass->join(limit); }});
    pass->thread = std::thread([pass = pass.get(), from, minute, load = load_, send = send_] {
        const std::unique_ptr<TmgrEmailReport> list = load();
        if (list) {
            auto g = list->LockList();
            for (QDateTime m = from; m <= minute; m = m.addSecs(60))
                for (const auto& o : list->GetList()) {
                    const auto* r = static_cast<const TEmailReport*>(o.get());
                    if (EmailReportDue(*r, m)) send(0, IOEmailReportFromEmailReport(*r));
                }
        }
        pass->end();
    });
    passes_ << pass;
}

void TEmailReportSchedule::Wait() {
    for (auto& p : passes_)
        if (p->thread.joinable()) p->thread.join();
    passes_.clear();
}

void InstallEmailReportSchedule() {
    InstallEmailReportKind();
    auto* app = QCoreApplication::instance();
    // One schedule for the application, however often the program is set up in it.
    static bool installed = false;
    if (!app || installed) return;
    installed = true;
    auto* schedule = new TEmailReportSchedule();
    auto* timer = new QTimer(app);
    timer->setInterval(TEmailReportSchedule::TickMs);
    QObject::connect(timer, &QTimer::timeout, app, [schedule] {
        // Once the program's end has begun its workers are joined: a pass
        // started then would read a back office about to go.
        if (platform::shutdownBegun() || tillstore::SystemSettings().sqlMode() == 0 || !framework::AppMgr ||
            !framework::AppMgr->DatasourceDirector)
            return;
        schedule->Tick(QDateTime::currentDateTime());
    });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [schedule, timer] {
        timer->stop();
        delete schedule;  // joins its workers
    });
    timer->start();
}

} // namespace reports
