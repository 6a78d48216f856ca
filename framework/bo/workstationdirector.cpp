#include "framework/bo/workstationdirector.h"

#include <QSysInfo>

#include "framework/bo/boservices.h"
#include "framework/db/appservices.h"
#include "framework/db/sqlvalue.h"
#include "framework/db/tablestate.h"
#include "framework/db/zavaruviager.h"

namespace framework::bo {

void TWorkstationDirector::Discover() {
    Workstation = TWorkstationRecord{};
    GenerateNameWinAPI();
}

void TWorkstationDirector::GenerateNameWinAPI() { Workstation.ComputerName = QSysInfo::machineHostName(); }

bool TWorkstationDirector::Save() {
    if (auto& discover = framework::db::WorkstationDiscovery()) {
        const framework::db::TWorkstationRow row = discover(Workstation.ComputerName);
        if (row.id <= 0) return false;
        Workstation.ID = row.id;
        Workstation.LanguageID = row.languageID;
        Workstation.IsNew = false;
        return true;
    }
    auto* datasource = dynamic_cast<framework::db::TdsdZavarUviager*>(Datasource());
    framework::db::TQtDatabaseDirector* g = datasource ? datasource->Global() : nullptr;
    if (!g) return false;
    auto q = g->Run(QStringLiteral("select ID, ComputerName, LanguageID from tblWorkstation order by ID"), {});
    if (!q->IsSuccessful()) return false;
    for (q->First(); !q->GetEOF(); q->Next()) {
        const QString name = q->FieldByName(QStringLiteral("ComputerName")).AsString();
        if (name.compare(Workstation.ComputerName, Qt::CaseInsensitive) != 0) continue;
        Workstation.ID = q->FieldByName(QStringLiteral("ID")).AsInt64();
        Workstation.ComputerName = name;
        Workstation.LanguageID = q->FieldByName(QStringLiteral("LanguageID")).AsString();
        Workstation.IsNew = false;
        return true;
    }
    q.reset();
    const qint64 id =
        g->TableStateManager().GenerateTwoPartKeyID(QStringLiteral("tblWorkstation")).trimmed().toLongLong();
    if (id <= 0) return false;
    using framework::db::SqlInt;
    using framework::db::SqlText;
    if (!g->Run(QStringLiteral("insert into tblWorkstation ( ID, ComputerName, LanguageID ) values ( ?, ?, ? )"),
                {SqlInt(id), SqlText(Workstation.ComputerName), SqlText(Workstation.LanguageID)})
             ->IsSuccessful())
        return false;
    Workstation.ID = id;
    Workstation.IsNew = false;
    return true;
}

} // namespace framework::bo
