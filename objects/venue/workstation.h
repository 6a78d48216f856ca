#pragma once
// Workstations (tblWorkstation): the computers that run the system, by
// computer name. The back-office connection finds or makes this computer's
// row through FindOrAddWorkstation at start-up.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"

namespace objects {

inline const QString kWorkstationTable = QStringLiteral("tblWorkstation");

class TWorkstation;
using TWorkstationDB = framework::bo::TKindDB<TWorkstation>;

// The table is declared with the connection's own tables.
class TWorkstation : public framework::bo::TKindObject<TWorkstation> {
public:
    static const framework::bo::TKindDecl<TWorkstation>& Kind();
    TWorkstation();
    QString ComputerName;
    QString LanguageID;
    QString DisplayString() const override { return ComputerName; }
    // Exact and case-sensitive.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TfltWorkstation : public framework::bo::TObjectFilter {
public:
    void Clear() {}
};

class TmgrWorkstation : public framework::bo::TKindManager<TWorkstation> {
public:
    TmgrWorkstation();
    TfltWorkstation Filter;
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
