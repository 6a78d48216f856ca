/*
 * Applies the till-online elements held in Holders to tblTillOnline and reads that table back as
 * comma-joined lists. Holders run in vector order, since a later element may undo an earlier one
 * for the same till. Both list functions go through joinFirstColumn and differ only in their SQL.
 */
#include "dataaccess/xmltillonline.h"

#include <QStringList>

#include "dataaccess/module.h"
#include "dataaccess/xmlscan.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/workstation.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace dataaccess {

using namespace xml;

int TXMLTillOnline::ExportObjectToDatabase() {
    TDataAccessModuleInterface& m = globalinterface();
    for (const QString& s : Skipped)
        m.Log(QStringLiteral("XMLTillOnline : element without a till skipped: ") + s);
    int result = 0;
    TdsdZavarUviager& ds = m.Datasource();
    for (const TTillOnlineHolder& h : Holders) {
        // The try sits inside the loop so that one failing holder, whether it answers false or
        // throws, sets the result to 1 and the rest still run.
        try {
            bool ok = true;
            switch (h.Kind) {
            case 1: ok = ds.StoredProc_sp_tblTillOnline_DeleteHost(objects::WorkstationIDByName(h.Host)); break;
            case 2:
                ok = ds.StoredProc_sp_tblTillOnline_Add(h.TillID, objects::WorkstationIDByName(h.Host),
                                                        platform::toDateTimeValue(platform::clock().now()));
                break;
            // Till offline (kind 3) is handled by the default branch, as is any kind other than 1
            // and 2.
            default: ok = ds.StoredProc_sp_tblTillOnline_Delete(h.TillID); break;
            }
            if (!ok)
                result = 1;
        } catch (...) {
            result = 1;
        }
    }
    return result;
}

namespace {
// Zero values are left out, so rows 3, 0, 7 give "3,7". No rows give an empty string, whereas a
// failed query throws, so a caller can tell the two apart.
QString joinFirstColumn(const QString& sql, const TSqlValues& values) {
    auto q = globalinterface().Datasource().Global()->Run(sql, values);
    if (!q || !q->IsSuccessful())
        throw std::runtime_error("the online tills could not be read");
    QStringList out;
    for (q->First(); !q->GetEOF(); q->Next()) {
        const qint64 v = q->Field(0).AsInt64();
        if (v != 0)
            out << QString::number(v);
    }
    return out.join(QLatin1Char(','));
}
} // namespace

QString TillOnline_LoadAllByWorkstation(int32_t workstationID) {
    if (workstationID == 0)
        return joinFirstColumn(QStringLiteral("select TillLogicalID from tblTillOnline order by ID"), {});
    return joinFirstColumn(QStringLiteral("select TillLogicalID from tblTillOnline where LastUpdateWorkstationID = ? order by ID"),
                           {SqlInt(workstationID)});
}

QString TillOnlineID_LoadAllByWorkstation(int32_t workstationID) {
    // The join turns the logical IDs of the online list into tblTill row keys; an online entry
    // with no matching tblTill row drops out.
    const QString base = QStringLiteral("select T.ID from tblTill T , tblTillOnline TL where T.LogicalID = TL.TillLogicalID");
    if (workstationID == 0)
        return joinFirstColumn(base + QStringLiteral(" order by TL.ID"), {});
    return joinFirstColumn(base + QStringLiteral(" and TL.LastUpdateWorkstationID = ? order by TL.ID"), {SqlInt(workstationID)});
}

} // namespace dataaccess
