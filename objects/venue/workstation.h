#pragma once
// Workstations (tblWorkstation): the computers that run the system, by
// computer name. The back-office connection finds or makes this computer's
// row through FindOrAddWorkstation at start-up.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"

namespace objects {

using namespace framework::bo;

inline const QString kWorkstationTable = QStringLiteral("tblWorkstation");

class TWorkstation : public TBASEObject {
public:
    TWorkstation();
    QString ComputerName;
    QString LanguageID;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return ComputerName; }
    // Exact and case-sensitive.
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
};

class TWorkstationDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kWorkstationTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
};

class TfltWorkstation : public TObjectFilter {
public:
    void Clear() {}
};

class TmgrWorkstation : public TBASEObjectManagerOf<TWorkstation> {
public:
    TmgrWorkstation();
    TfltWorkstation Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Ignoring letter case, outer blanks and the length of inner runs of blanks.
    TWorkstation* ObjectByCode(const QString& name);
};

extern TmgrWorkstation* WorkstationRef;

bool WorkstationNameExists(qint32 id, const QString& computerName);
// 0 when no workstation has the name.
qint32 WorkstationIDByName(const QString& name);

struct TWorkstationIdentity {
    qint32 id = 0;
    QString languageID;
};
// This computer's row by name, inserted when there is none; id 0 when the
// row could neither be found nor written.
TWorkstationIdentity FindOrAddWorkstation(const QString& computerName);

void InstallWorkstationKind();
void RemoveWorkstationKind();

} // namespace objects
