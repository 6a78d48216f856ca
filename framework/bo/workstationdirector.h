#pragma once
// TWorkstationDirector: this computer's row of the back office's workstation
// table (tblWorkstation: ComputerName, LanguageID), found by its name or
// added. Computer names match without regard to letter case, as the host
// name resolver treats them: "TILL-PC" and "till-pc" are one machine and
// one row. With the business layer's workstation objects installed (the
// workstation discovery of framework/db/zavaruviager.h) they find or add
// the row; without them the director reads the table itself through
// "GLOBAL". Errors of the business layer are not caught here.
//
// Main thread (the back-office connection's thread).

#include <QString>

namespace framework::bo {

struct TWorkstationRecord {
    qint64 ID = 0;
    QString ComputerName;
    QString LanguageID;
    bool IsNew = true;
};

class TWorkstationDirector {
public:
    TWorkstationRecord Workstation;
    QString GetName() const { return Workstation.ComputerName; }
    void SetName(const QString& name) { Workstation.ComputerName = name; }
    // A new record named after this computer.
    void Discover();
    void GenerateNameWinAPI();
    // Takes the stored row of this name into Workstation, or stores
    // Workstation as a new row; false when neither could be done.
    bool Save();
};

} // namespace framework::bo
