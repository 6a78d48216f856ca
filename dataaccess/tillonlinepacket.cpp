// The till-online packet read into its holders: no back office.
#include <QStringList>

#include "dataaccess/xmlscan.h"
#include "dataaccess/xmltillonline.h"

namespace dataaccess {

using namespace xml;

bool TXMLTillOnline::ImportXMLToObject() {
    // Cleared before any check, so a refused packet never leaves the holders of an earlier one
    // behind.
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
            // The nearest start of the three kinds wins, which is what keeps the holders in
            // document order across kinds.
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                which = k;
            }
        }
        if (which < 0)
            break;
        const qsizetype end = text.indexOf(QStringLiteral("/>"), best);
        // One unclosed element refuses the whole packet, and the holders already read are dropped
        // with it.
        if (end < 0)
            return Holders.clear(), false;
        const QString element = text.mid(best, end + 2 - best);
        // Each element is cut out of the text, so the next search can begin at the start again and
        // the loop must end. With a start at 0 and "/>" at 30, 32 characters go.
        text.remove(best, element.size());
        if (seen.contains(element))
            continue;
        seen << element;
        TTillOnlineHolder h;
        h.Kind = kinds[which].kind;
        h.Host = FieldValue(QStringLiteral("Host"), element);
        h.TillID = FieldValueAsInt(QStringLiteral("TillID"), element);
        // A host-offline element needs no till. A till element without a positive TillID is set
        // aside in Skipped, and the import still succeeds.
        if (h.Kind != 1 && h.TillID <= 0) {
            Skipped << element;
            continue;
        }
        Holders.push_back(h);
    }
    return true;
}

bool TXMLTillOnline::ContainsHostOff() const {
    // Reads the holders of the last import, so it answers false after a refused one.
    for (const auto& h : Holders)
        if (h.Kind == 1)
            return true;
    return false;
}

} // namespace dataaccess
