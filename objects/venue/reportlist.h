#pragma once
// Report lists (tblReportList): a named, numbered tree of report entries
// (tblReportListReport, the list's subject list). Each entry has its node
// number, the number of the node it hangs under, a text and a value. The
// data-access API adds, deletes and serves them in batches (the report-list
// stores of venuestores.h); a list loads by its number when MatchByKey is
// on. Removing a list removes its entries with it.
//
// Threads: an object belongs to the thread that uses it.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"

namespace objects::venue {

inline const QString kReportListTable = QStringLiteral("tblReportList");
inline const QString kReportListReportTable = QStringLiteral("tblReportListReport");

class TReportList;

class TReportListReport;

class TReportListReportDB : public framework::bo::TKindDB<TReportListReport> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TReportListReport : public framework::bo::TKindObject<TReportListReport, TReportListReportDB> {
public:
    static const framework::bo::TKindDecl<TReportListReport>& Kind();
    TReportListReport() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }
    // The owning list, not owned; set by the list's save. An assigned entry
    // keeps its own list when it has one.
    TReportList* ReportList = nullptr;
    QString Description;
    qint32 Data = 0;
    qint32 ReportListID = 0; // the owner's ID as read from the row
    qint32 NodeIndex = 0;
    qint32 ParentNodeIndex = 0;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TReportListReport& source) override {
        if (!ReportList)
            ReportList = source.ReportList;
    }
    void ClearRest() override { ReportList = nullptr; }
};

class TfltReportListReport : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrReportListReport : public framework::bo::TKindManager<TReportListReport, TReportListReportDB> {
public:
    TmgrReportListReport() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }
    TfltReportListReport Filter;
    const TReportList* ReportList = nullptr; // the list whose entries load; none loads every list's
    // No load first; exact, case-sensitive.
    TReportListReport* ObjectByDescription(const QString& text) const;

protected:
    bool Matches(const TReportListReport& entry) const override;
};

class TReportListDB : public framework::bo::TKindDB<TReportList> {
public:
    using TKindDB::TKindDB;
    // By number when MatchByKey is on and the list has one.
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TReportList : public framework::bo::TKindObject<TReportList, TReportListDB> {
public:
    static const framework::bo::TKindDecl<TReportList>& Kind();
    TReportList();
    ~TReportList() override;
    qint32 LogicalID = 0;
    QString Description;
    std::unique_ptr<TmgrReportListReport> Reports;

    QString DisplayString() const override { return Description; }
    // By ID (two new lists match).
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    // The entry list as a whole is new; each entry keeps its state and ID.
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

class TfltReportList : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrReportList : public framework::bo::TKindManager<TReportList, TReportListDB> {
public:
    TmgrReportList();
    TfltReportList Filter;

protected:
    bool Matches(const TReportList& list) const override;
};

extern TmgrReportList* ReportListRef;

bool ReportListNameExists(qint32 id, const QString& name);

void InstallReportListKinds();
void RemoveReportListKinds();

} // namespace objects::venue
