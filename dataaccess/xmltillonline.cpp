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

bool TXMLTillOnline::ImportXMLToObject() {
    Holders.clear();
    Skipped.clear();
    if (XML.size() > kMaxDatapacket)
        return false;
    const TScan block = BetweenScan(QStringLiteral("<TILLONLINEDATA>"), QStringLiteral("</TILLONLINEDATA>"), XML);
    if (block.cut)
        return false;
    QString text = block.value;
    // Elements in document order; an identical repeat is one element.
    static const struct {
        const char* start;
        int32_t kind;
    } kinds[] = {{"<HOSTOFFLINE", 1}, {"<TILLONLINE", 2}, {"<TILLOFFLINE", 3}};
    QStringList seen;
    for (;;) {
        qsizetype best = -1;
        int which = -1;
        for (int k = 0; k < 3; ++k) {
            // "<TILLONLINE" must not take "<TILLONLINEDATA"; the block has none.
            const qsizetype at = text.indexOf(QLatin1String(kinds[k].start) + QLatin1Char(' '));
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                which = k;
            }
        }
        if (which < 0)
            break;
        const qsizetype end = text.indexOf(QStringLiteral("/>"), best);
        if (end < 0)
            return Holders.clear(), false;
        const QString element = text.mid(best, end + 2 - best);
        text.remove(best, element.size());
        if (seen.contains(element))
            continue;
        seen << element;
        TTillOnlineHolder h;
        h.Kind = kinds[which].kind;
        h.Host = FieldValue(QStringLiteral("Host"), element);
        h.TillID = FieldValueAsInt(QStringLiteral("TillID"), element);
        if (h.Kind != 1 && h.TillID <= 0) {
            Skipped << element;
            continue;
        }
        Holders.push_back(h);
    }
    return true;
}

bool TXMLTillOnline::ContainsHostOff() const {
    for (const auto& h : Holders)
        if (h.Kind == 1)
            return true;
    return false;
}

int TXMLTillOnline::ExportObjectToDatabase() {
    TDataAccessModuleInterface& m = globalinterface();
    for (const QString& s : Skipped)
        m.Log(QStringLiteral("XMLTillOnline : element without a till skipped: ") + s);
    int result = 0;
    TdsdZavarUviager& ds = m.Datasource();
    for (const TTillOnlineHolder& h : Holders) {
        try {
            bool ok = true;
            switch (h.Kind) {
            case 1: ok = ds.StoredProc_sp_tblTillOnline_DeleteHost(objects::WorkstationIDByName(h.Host)); break;
            case 2:
                ok = ds.StoredProc_sp_tblTillOnline_Add(h.TillID, objects::WorkstationIDByName(h.Host),
                                                        platform::toDateTimeValue(platform::clock().now()));
                break;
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
    const QString base = QStringLiteral("select T.ID from tblTill T , tblTillOnline TL where T.LogicalID = TL.TillLogicalID");
    if (workstationID == 0)
        return joinFirstColumn(base + QStringLiteral(" order by TL.ID"), {});
    return joinFirstColumn(base + QStringLiteral(" and TL.LastUpdateWorkstationID = ? order by TL.ID"), {SqlInt(workstationID)});
}

} // namespace dataaccess
