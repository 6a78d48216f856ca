#include "reports/emailreportobjects.h"

#include "framework/db/schema.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace reports {

TmgrEmailReport* EmailReportRef = nullptr;

namespace {
const char* const kColumns[] = {"ReportID",         "ReportName", "EventTypeLogicalID", "EmailTo",
                                "EmailCC",          "EmailSubject", "EmailTrigger",     "ReportParameters",
                                "FileName",         "ScheduleType", "ScheduleTime",     "ScheduleWeekDay",
                                "ScheduleMonthDay"};

char firstCharacter(const QString& text) { return text.isEmpty() ? ' ' : text.at(0).toLatin1(); }

void addTriggerCondition(TSQLStrings& lines, TEmailTriggerCondition condition, const char* code) {
    if (condition == tcEqual)
        lines.Add(QStringLiteral("  EmailTrigger = ?"), {SqlText(QLatin1String(code))});
    else if (condition == tcNotEqual)
        lines.Add(QStringLiteral("  EmailTrigger <> ?"), {SqlText(QLatin1String(code))});
}
} // namespace

TEmailReport::TEmailReport() {
    DB = std::make_unique<TEmailReportDB>(this);
    GUI = std::make_unique<TEmailReportGUI>(this);
    Clear();
    ReferenceManager = EmailReportRef;
    LoadFromReferenceFlag = EmailReportRef != nullptr;
}

void TEmailReport::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TEmailReport*>(source);
    if (!s) return;
    ReportID = s->ReportID;
    ReportName = s->ReportName;
    EventTypeLogicalID = s->EventTypeLogicalID;
    EmailTo = s->EmailTo;
    EmailCC = s->EmailCC;
    EmailSubject = s->EmailSubject;
    EmailTrigger = s->EmailTrigger;
    ReportParameters = s->ReportParameters;
    FileName = s->FileName;
    ScheduleType = s->ScheduleType;
    ScheduleTime = s->ScheduleTime;
    ScheduleWeekDay = s->ScheduleWeekDay;
    ScheduleMonthDay = s->ScheduleMonthDay;
}

void TEmailReport::Clear() {
    TBASEObject::Clear();
    ReportID = 0;
    ReportName.clear();
    EventTypeLogicalID = 0;
    EmailTo.clear();
    EmailCC.clear();
    EmailSubject.clear();
    EmailTrigger = ' ';
    ReportParameters.clear();
    FileName.clear();
    ScheduleType = ' ';
    ScheduleTime = 0.0;
    ScheduleWeekDay = 0;
    ScheduleMonthDay = 0;
}

bool TEmailReport::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* r = dynamic_cast<const TEmailReport*>(other);
    return r && r->ReportName == ReportName;
}

void TEmailReportDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : kColumns) lines.Add(QLatin1String(c));
}

void TEmailReportDB::SetObjectStrings(TSQLStrings& lines) {
    auto* r = static_cast<TEmailReport*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(r->ReportID));
    lines.AddValue(SqlText(r->ReportName));
    lines.AddValue(SqlInt(r->EventTypeLogicalID));
    lines.AddValue(SqlText(r->EmailTo));
    lines.AddValue(SqlText(r->EmailCC));
    lines.AddValue(SqlText(r->EmailSubject));
    lines.AddValue(SqlText(QString(QLatin1Char(r->EmailTrigger))));
    lines.AddValue(SqlText(r->ReportParameters));
    lines.AddValue(SqlText(r->FileName));
    lines.AddValue(SqlText(QString(QLatin1Char(r->ScheduleType))));
    lines.AddValue(SqlDate(r->ScheduleTime));
    lines.AddValue(SqlInt(r->ScheduleWeekDay));
    lines.AddValue(SqlInt(r->ScheduleMonthDay));
}

void TEmailReportDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* r = static_cast<TEmailReport*>(OwnerObject());
    auto f = [&](const char* name) { return query.FieldByName(QLatin1String(name)); };
    r->ReportID = f("ReportID").AsInteger();
    r->ReportName = f("ReportName").AsString();
    r->EventTypeLogicalID = f("EventTypeLogicalID").AsInteger();
    r->EmailTo = f("EmailTo").AsString();
    r->EmailCC = f("EmailCC").AsString();
    r->EmailSubject = f("EmailSubject").AsString();
    r->EmailTrigger = firstCharacter(f("EmailTrigger").AsString());
    r->ReportParameters = f("ReportParameters").AsString();
    r->FileName = f("FileName").AsString();
    r->ScheduleType = firstCharacter(f("ScheduleType").AsString());
    r->ScheduleTime = f("ScheduleTime").AsDateTime();
    r->ScheduleWeekDay = f("ScheduleWeekDay").AsInteger();
    r->ScheduleMonthDay = f("ScheduleMonthDay").AsInteger();
}

void TEmailReportDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrEmailReport*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TEmailReportDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

void TEmailReportDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = static_cast<TmgrEmailReport*>(OwnerManager());
    if (!m) return;
    const TfltEmailReport& f = m->Filter;
    addTriggerCondition(lines, f.TriggerS, "S");
    addTriggerCondition(lines, f.TriggerC, "C");
    addTriggerCondition(lines, f.TriggerB, "B");
    addTriggerCondition(lines, f.TriggerD, "D");
    if (f.EventType) lines.Add(QStringLiteral("  EventTypeLogicalID = ?"), {SqlInt(f.EventType->ID)});
}

TmgrEmailReport::TmgrEmailReport() {
    DB = std::make_unique<TEmailReportDB>(this);
    GUI = std::make_unique<TEmailReportGUI>(this);
    Filter.Clear();
    ReferenceManager = EmailReportRef;
    LoadFromReferenceFlag = EmailReportRef != nullptr;
    ReferenceName = QStringLiteral("EMAILREPORT");
}

void TmgrEmailReport::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* r = dynamic_cast<const TEmailReport*>(object)) Add()->Assign(r);
}

void InstallEmailReportKind() {
    using K = TColumnKind;
    DeclareTable({kEmailReportTable,
                  {{QStringLiteral("ReportID"), K::Integer, 0},
                   {QStringLiteral("ReportName"), K::Text, 255},
                   {QStringLiteral("EventTypeLogicalID"), K::Integer, 0},
                   {QStringLiteral("EmailTo"), K::Text, 511},
                   {QStringLiteral("EmailCC"), K::Text, 511},
                   {QStringLiteral("EmailSubject"), K::Text, 511},
                   {QStringLiteral("EmailTrigger"), K::Text, 1},
                   {QStringLiteral("ReportParameters"), K::Text, 1023},
                   {QStringLiteral("FileName"), K::Text, 1023},
                   {QStringLiteral("ScheduleType"), K::Text, 1},
                   {QStringLiteral("ScheduleTime"), K::DateTime, 0},
                   {QStringLiteral("ScheduleWeekDay"), K::Integer, 0},
                   {QStringLiteral("ScheduleMonthDay"), K::Integer, 0},
                   {QStringLiteral("Code"), K::Text, 20}},
                  {}});
    MakeReference<TmgrEmailReport>(EmailReportRef);
}

void RemoveEmailReportKind() {
    delete EmailReportRef;
    EmailReportRef = nullptr;
}

} // namespace reports
