#pragma once
// E-mail reports (tblEmailReport on "GLOBAL"): each row names a report of
// the docket launcher module with its recipients, subject, parameters and
// output file, and says when it goes out: when an event closes (S), when
// its cashroom closes (C), when both have closed (B), or on a clock
// schedule (D: daily, weekly or monthly). The system only reads them.
//
// Threads: like every business object, an object and a manager belong to
// one thread at a time; EmailReportRef is shared under its list lock.

#include <cstdint>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace reports {

inline const QString kEmailReportTable = QStringLiteral("tblEmailReport");

class TEmailReport : public framework::bo::TBASEObject {
public:
    TEmailReport();
    int32_t ReportID = 0;  // stored and loaded, never passed on
    QString ReportName;
    int32_t EventTypeLogicalID = 0;
    QString EmailTo, EmailCC, EmailSubject;
    char EmailTrigger = ' ';  // S, C, B or D
    QString ReportParameters, FileName;
    char ScheduleType = ' ';    // D, W or M (trigger D only)
    double ScheduleTime = 0.0;  // days; only the hour and minute count
    int32_t ScheduleWeekDay = 0;   // 1 Monday .. 7 Sunday
    int32_t ScheduleMonthDay = 0;  // 1..31, -1 the month's last day

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return ReportName; }
    // Exact, case-sensitive report name.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TEmailReportDB : public framework::bo::TFieldListObjectDB {
public:
    using framework::bo::TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEmailReportTable; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void NextObject(framework::bo::TBASEQuery& query) override;
    // The soft delete; it serves only with the audit-delete flag on, which
    // this kind leaves off.
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TEmailReportGUI : public framework::bo::TBASEObjectGUI {
public:
    explicit TEmailReportGUI(framework::bo::TABSTRACTObject* owner) : framework::bo::TBASEObjectGUI(owner) { ShowRemovedAsInactive = true; }
};

enum TEmailTriggerCondition : uint8_t { tcNone = 0, tcEqual = 1, tcNotEqual = 2 };

class TfltEmailReport : public framework::bo::TObjectFilter {
public:
    // One condition per trigger code.
    TEmailTriggerCondition TriggerS = tcNone, TriggerC = tcNone, TriggerB = tcNone, TriggerD = tcNone;
    // The event type whose reports are wanted (by its ID); none: every type.
    const framework::bo::TBASEObject* EventType = nullptr;
    // The four conditions off; the event type stays.
    void Clear() { TriggerS = TriggerC = TriggerB = TriggerD = tcNone; }
};

class TmgrEmailReport : public framework::bo::TBASEObjectManagerOf<TEmailReport> {
public:
    TmgrEmailReport();
    TfltEmailReport Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Reads the database itself, not the reference list.
    void ReadFromDatabase() {
        LoadFromReferenceFlag = false;
        NamedReferenceFlag = false;
    }
};

extern TmgrEmailReport* EmailReportRef;

// Declares the table for the set-up step and makes the reference list.
void InstallEmailReportKind();
void RemoveEmailReportKind();

} // namespace reports
