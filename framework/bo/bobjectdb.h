#pragma once
// The persistence companion: the SQL half of a business object or of an
// object manager. The subclass of a row kind supplies the table, its
// columns, the bound values, the where, filter and order clauses and the
// reading of a row; this class builds the statements from them, runs them
// on the companion's director (found by its director code, "GLOBAL" when
// none is set), tracks the row's persistence state, makes new keys by the
// director's or the kind's ID method and marks the table clean or dirty in
// the director's table-state manager so that cached managers reload.
//
// Every value reaches the server bound; Literal() of a statement's lines is
// the T-SQL form for logs and tests.
//
// Failures: Load never raises (a failure records psLoadErr). Save,
// MakePersistent, Update and the ID and count queries let the director's
// exceptions pass; a failed insert or update (also an update that changed
// no row) leaves psSaveErr, which callers test. A duplicate key on insert
// takes a new key, at most ten times (the fifth forces a new table key).
//
// Threads: used by the thread that uses its owner, on that thread's
// connection of the director.

#include <memory>
#include <QString>
#include <QStringList>

#include "framework/bo/bobject.h"
#include "framework/bo/sqlstrings.h"
#include "framework/db/dbtypes.h"
#include "framework/db/query.h"

namespace framework::db {
class TDatabaseDirector;
}

namespace framework::bo {

using framework::db::TBASEQuery;
using framework::db::TDatabaseDirector;
using framework::db::TIDGenerationType;

class TManagerThread;
class TObjectFilter;
enum TBooleanFilter : uint8_t;

enum TPersistentState : uint8_t {
    psNew = 0, psLoaded = 1, psChanged = 2, psDeleted = 3, psLogicallyDeleted = 4, psLoadErr = 5, psSaveErr = 6
};
enum TManipulaionState : uint8_t { msUnknown = 0, msInsert = 1, msUpdate = 2 };

inline const QString kGlobalDirector = QStringLiteral("GLOBAL");
// Duplicate-key retries of one insert before it fails.
constexpr int kDuplicateKeyAttempts = 10;

class TBASEObjectDB : public TABSTRACTObject {
public:
    explicit TBASEObjectDB(TABSTRACTObject* owner) : Owner(owner) {}

    TABSTRACTObject* Owner;
    TPersistentState State = psNew;
    bool AuditDelete = false;
    bool IncludeID = false;
    qint32 UnusedIDLow = 1;
    qint32 UnusedIDHigh = 999999999;
    TManipulaionState ManipulationState = msUnknown;
    QString DirectorCode;
    // An update that changes no row or several passes (one log line, no box).
    bool QuietUpdate = false;

    // --- what a row kind fills in ------------------------------------
    virtual TIDGenerationType DBDIDGenType();
    virtual void SetFieldStrings(TSQLStrings&) {}
    virtual void SetValidateStrings(TSQLStrings&) {}
    virtual void SetObjectStrings(TSQLStrings&) {}
    virtual void BeforeDelete() {}
    virtual qint32 GenerateNewIDFromStoredProcedure();
    virtual bool GenerateManagerSQL(TSQLStrings& lines);
    virtual void Assign(const TBASEObjectDB* other);
    virtual void LoadObject(TBASEQuery& query);
    virtual void NextObject(TBASEQuery&) {}
    virtual void NextObject2(TBASEQuery& query, TManagerThread* thread, const QString& directorCode);
    // A manager's rows are all read and its query closed: a kind whose rows
    // own objects loaded from other tables loads them here, since no second
    // statement may run on the connection while the rows are read.
    virtual void ObjectsLoaded() {}
    virtual void GetSelectSQL(TSQLStrings&) {}
    virtual void GetCreateSQL(TSQLStrings&) {}
    virtual void GetValidateSQL(TSQLStrings&) {}
    virtual void GetUpdateSQL(TSQLStrings&) {}
    virtual void GetDeleteSQL(TSQLStrings& lines);
    virtual void GetAuditDeleteSQL(TSQLStrings&) {}
    virtual void GetWhereSQL(TSQLStrings& lines);
    virtual void GetWhereFilterSQL(TSQLStrings& lines) { lines.Clear(); }
    virtual void GetOrderSQL(TSQLStrings&) {}
    // The datasource director's director of GetDirectorCode; null when none.
    virtual TDatabaseDirector* DatabaseDirector();
    virtual QString TableName() const { return {}; }

    // --- statement builders ------------------------------------------
    void GetSelectSQLFromFields(TSQLStrings& lines);
    void GetValidateSQLFromFields(TSQLStrings& lines) { SetValidateStrings(lines); }
    void GetCreateSQLFromFields(TSQLStrings& lines);
    // Raises "Query Error : number of fields is not equal to number of values."
    void GetUpdateSQLFromFields(TSQLStrings& lines);
    bool GenerateSQL(TSQLStrings& lines);
    void GenerateManagerCountSQL(TSQLStrings& lines);

    // --- ID and count queries (0, false or nothing without a row) ----
    qint32 GetLastIDCreated();
    qint32 GetFirstUnusedID();
    qint32 GetIntegerFieldUnused(const QString& field, qint32 low, qint32 high, const QString& condition);
    qint32 GetIntegerFieldMax(const QString& field, const TSQLStrings& condition);
    bool GetStringFieldUniqueList(const QString& field, QStringList* list);
    qint32 DataInstancesWhereSQL(const TSQLStrings& condition);
    qint32 DataInstances(const QString& field, const framework::db::TSqlValue& value);
    // Rows changed; -1 when the statement failed.
    int BatchUpdate(const QStringList& columns, const framework::db::TSqlValues& values);
    std::unique_ptr<TBASEQuery> ReportQuery();
    qint32 LoadManagerCount();

    // --- states --------------------------------------------------------
    bool IsSingleObject() const;
    bool IsManagerObject() const;
    TBASEObject* OwnerObject() const;
    TBASEObjectManager* OwnerManager() const;
    bool IsNew() const { return State == psNew; }
    bool IsLoaded() const { return State == psLoaded; }
    bool IsChanged() const { return State == psChanged; }
    bool IsDeleted() const { return State == psDeleted; }
    bool IsLoadErr() const { return State == psLoadErr; }
    bool IsSaveErr() const { return State == psSaveErr; }
    void SetNew() { State = psNew; }
    void SetLoaded() { State = psLoaded; }
    void SetLoadErr() { State = psLoadErr; }
    void SetChanged();
    void SetDeleted();
    qint32 GetSelectID() const { return 0; }
    void SetIncludeIDInCreateSQLExternal(bool on) { IncludeID = on; }

    // --- cache control -------------------------------------------------
    bool IsDirty();
    void SetDirty();
    void ResetDirtyCheck();

    QString GetDirectorCode() const { return DirectorCode.isEmpty() ? kGlobalDirector : DirectorCode; }

    // --- load and save -------------------------------------------------
    // Runs the lines (refused lines run nothing and answer an unsuccessful
    // query); marks the table clean after a select, dirty after any other
    // statement, when the director tracks tables. Raises "Error creating
    // query; …" or "Error executing query; …" when the director raises.
    std::unique_ptr<TBASEQuery> ExecuteSQL(const TSQLStrings& lines);
    // The same run of a select whose rows go to the sink (the query then
    // holds none): the director's read hands them over as they come, or
    // they are handed over from the query once it has run successfully.
    std::unique_ptr<TBASEQuery> ExecuteSQL(const TSQLStrings& lines, const framework::db::TRowSink& sink);
    void Load();
    void Save();
    void MakePersistent();
    void Update();
    void Delete();

    // --- filter conditions for GetWhereFilterSQL ---------------------
    // "  column in ( … ) " (or "not in"), the numbers bound; a list with
    // anything but digits and commas refuses the lines; empty adds nothing.
    void AddIDListCondition(TSQLStrings& where, const QString& column, const QString& list, bool notIn = false);
    // Equal ignoring letter case; empty text adds nothing.
    void AddTextCondition(TSQLStrings& where, const QString& column, const QString& text);
    // The text as a part of the column, ignoring letter case; empty adds nothing.
    void AddSubstringCondition(TSQLStrings& where, const QString& column, const QString& text);
    // 0 adds nothing.
    void AddIntegerCondition(TSQLStrings& where, const QString& column, qint64 value);
    void AddBooleanCondition(TSQLStrings& where, const QString& column, TBooleanFilter filter);
    // Unset dates (below 1.0) add nothing.
    void AddDateAfterCondition(TSQLStrings& where, const QString& column, double date);
    void AddDateBeforeCondition(TSQLStrings& where, const QString& column, double date);

protected:
    // One query without table tracking (the ID and count queries).
    std::unique_ptr<TBASEQuery> runPlain(const TSQLStrings& lines);
    std::unique_ptr<TBASEQuery> runCall(const QString& procedure, const QString& text, const framework::db::TSqlValues& args);
    void track(const TBASEQuery& query);
    qint32 firstInteger(TBASEQuery* query, const QString& column);
    // The dialect that writes the kind's column names (SQLite's without a director).
    const framework::db::TSqlDialect& columnDialect();

private:
    // The director a save keeps for its statements, so the director list is
    // searched once per save instead of once per step.
    friend struct TDirectorHold;
    TDatabaseDirector* heldDirector_ = nullptr;
    int holds_ = 0;

    qint32 newIDByMethod(TIDGenerationType method);
    void readIdentity(TBASEQuery& insert, TIDGenerationType method);
    std::unique_ptr<TBASEQuery> runLines(const TSQLStrings& lines, bool tracking,
                                         const framework::db::TRowSink* sink = nullptr);
};

// The persistence companion of a kind whose select, insert and update are all
// built from its field list (SetFieldStrings and SetObjectStrings).
class TFieldListObjectDB : public TBASEObjectDB {
public:
    using TBASEObjectDB::TBASEObjectDB;
    void GetSelectSQL(TSQLStrings& lines) override { GetSelectSQLFromFields(lines); }
    void GetCreateSQL(TSQLStrings& lines) override { GetCreateSQLFromFields(lines); }
    void GetUpdateSQL(TSQLStrings& lines) override { GetUpdateSQLFromFields(lines); }
};

} // namespace framework::bo
