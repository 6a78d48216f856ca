/*
 * Connects report requests, the cash-up dialog and event saves to the code that serves them. The
 * launchers are filled in locally and handed over as one set; each later call turns a request into
 * a StartReport call with its own copy of the till record.
 */
#include "reports/programinstall.h"

#include "objects/events/event.h"
#include "reports/cashup/fCashUp.h"
#include "reports/consolidated.h"
#include "reports/emailreports.h"
#include "reports/reportworker.h"
#include "reports/timeattendance.h"
#include "sales/saledates.h"
#include "services/dialogregistry.h"

namespace reports {

namespace {
// The automatic check comes from the minute job, not from a till.
constexpr uint16_t NoTill = 0xFFFF;
} // namespace

void InstallIntoProgram() {
    sales::ReportLaunchers l;
    l.consolidated = [](const sales::ReportRequest& q) {
        TConsolidatedReportsThread::StartReport(q.requestingClerk, TillRecordCopy(q.tillId), q.time, q.date,
                                                q.optionA, q.optionB, uint8_t(q.kind), uint32_t(q.number));
    };
    l.timeAttendance = [](const sales::ReportRequest& q) {
        // The automatic check has no requesting clerk and no till record, so it passes -1 and an
        // empty optional. Both conditions are needed: a minors' request from a real till takes the
        // other branch.
        if (q.tillId == NoTill && q.kind == AutomaticMinor)
            TTimeAttendanceReportThread::StartReport(-1, std::nullopt, q.time, q.date, AutomaticMinor, 0);
        else
            TTimeAttendanceReportThread::StartReport(q.requestingClerk, TillRecordCopy(q.tillId), q.time, q.date,
                                                     uint8_t(q.kind), uint32_t(q.number));
    };
    sales::InstallReportLaunchers(std::move(l));
    services::RegisterDialog(services::DialogId::CashUp, cashup::OpenCashUpDialog);
    InstallEmailReportSchedule();
    // An event's save fires its e-mail reports through the docket binding.
    objects::EventEmailTrigger() = [](objects::TEventEmailTrigger trigger, qint32 logicalID, qint32 eventTypeID) {
        framework::bo::TBASEObject type;
        type.ID = eventTypeID;
        // The cast relies on both trigger enums using the same numbers. The type object carries
        // just an ID and lives only for this call; event type 0 is passed as null.
        ProcessEmailTrigger(TEmailReportTrigger(trigger), logicalID, eventTypeID != 0 ? &type : nullptr);
    };
}

} // namespace reports
