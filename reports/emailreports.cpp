#include "reports/emailreports.h"

#include <thread>

#include "platform/bytes.h"
#include "platform/datetime.h"
#include "reports/docketmanager.h"

namespace reports {

namespace {
int32_t defaultSend(int32_t event, const TIOEmailReport& record) { return DocketManager().EmailReport(event, record); }

QDateTime minuteOf(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), t.timeSpec());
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
    v.setF64(R::ScheduleTime, r.ScheduleTime.isValid() ? platform::toDateTimeValue(r.ScheduleTime) : 0.0);
    v.setI32(R::ScheduleWeekDay, r.ScheduleWeekDay);
    v.setI32(R::ScheduleMonthDay, r.ScheduleMonthDay);
    return out;
}

bool EmailReportDue(const TEmailReport& r, const QDateTime& minute) {
    const auto daily = [&] {
        const QTime t = r.ScheduleTime.time();
        return r.ScheduleTime.isValid() && t.hour() == minute.time().hour() && t.minute() == minute.time().minute();
    };
    const QDate d = minute.date();
    switch (r.ScheduleType) {
    case 'D': return daily();
    case 'W': return d.dayOfWeek() == r.ScheduleWeekDay && daily();
    case 'M': return d.day() == (r.ScheduleMonthDay == -1 ? d.daysInMonth() : r.ScheduleMonthDay) && daily();
    default: return false;
    }
}

void ProcessEmailTrigger(TEmailReportTrigger trigger, int32_t event, int32_t eventType,
                         const EmailReportSource& source, const EmailReportSender& send) {
    static const char codes[] = {'S', 'C', 'B', 0};
    QList<TEmailReport> list;
    try {
        list = source(codes[trigger], eventType);
    } catch (...) {
        return;  // a failed read sends nothing
    }
    const EmailReportSender& out = send ? send : EmailReportSender(defaultSend);
    for (const TEmailReport& r : list) out(event, IOEmailReportFromEmailReport(r));
}

struct TEmailReportSchedule::Pass {
    std::thread thread;
};

TEmailReportSchedule::TEmailReportSchedule(EmailReportSource source, EmailReportSender send)
    : source_(std::move(source)), send_(send ? std::move(send) : EmailReportSender(defaultSend)) {}

TEmailReportSchedule::~TEmailReportSchedule() { Wait(); }

void TEmailReportSchedule::Tick(const QDateTime& now) {
    const QDateTime minute = minuteOf(now);
    QDateTime from = last_.isValid() ? last_.addSecs(60) : minute;
    if (from.secsTo(minute) > qint64(MaxCatchUpMinutes - 1) * 60) from = minute.addSecs(-qint64(MaxCatchUpMinutes - 1) * 60);
    if (last_.isValid() && minute <= last_) return;  // this minute is done (or the clock went back)
    last_ = minute;
    QList<TEmailReport> list;
    try {
        list = source_('D', 0);
    } catch (...) {
        return;
    }
    if (list.isEmpty()) return;
    auto pass = std::make_shared<Pass>();
    pass->thread = std::thread([list, from, minute, send = send_] {
        for (QDateTime m = from; m <= minute; m = m.addSecs(60))
            for (const TEmailReport& r : list)
                if (EmailReportDue(r, m)) send(0, IOEmailReportFromEmailReport(r));
    });
    passes_ << pass;
}

void TEmailReportSchedule::Wait() {
    for (auto& p : passes_)
        if (p->thread.joinable()) p->thread.join();
    passes_.clear();
}

} // namespace reports
