#pragma once
// The till-online datapacket and the back-office list of online tills
// (tblTillOnline: one row per online till, with the workstation serving
// it). The till side sends, inside <TILLONLINEDATA>...</TILLONLINEDATA>:
//   <HOSTOFFLINE Host="name"/>            every till of that workstation goes
//   <TILLONLINE TillID="n" Host="name"/>  the till is online there
//   <TILLOFFLINE TillID="n"/>             the till is offline
// (a space may stand before "/>"). Elements apply in the order they stand
// in the packet, so an offline then an online leaves the till online; an
// identical repeat applies once. A TILLONLINE or TILLOFFLINE without a till
// (TillID missing or 0) names no till: it is skipped and logged.

#include <vector>
#include <QString>

namespace dataaccess {

struct TTillOnlineHolder {
    int32_t Kind = 0; // 1 host offline, 2 till online, 3 till offline
    QString Host;
    int32_t TillID = 0;
};

class TXMLTillOnline {
public:
    QString XML;
    std::vector<TTillOnlineHolder> Holders;
    // Skipped elements, for the log.
    QStringList Skipped;

    // False when the packet is over the bound or cut short: nothing applies.
    bool ImportXMLToObject();
    // 0 when every holder applied, 1 when one failed (the others still apply).
    int ExportObjectToDatabase();
    bool ContainsHostOff() const;
};

// The online tills' logical IDs (TillOnline_LoadAllByWorkstation) or row
// keys (TillOnlineID_...), joined by ","; every workstation's for 0.
QString TillOnline_LoadAllByWorkstation(int32_t workstationID);
inline QString TillOnline_LoadAll() { return TillOnline_LoadAllByWorkstation(0); }
QString TillOnlineID_LoadAllByWorkstation(int32_t workstationID);

} // namespace dataaccess
