#include "setup/system/graphicnames.h"

#include <QFileInfo>

#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"

namespace setup::system {

uint16_t GraphicWithSameFileName(const tillstore::ListStruct& graphics, uint16_t number, const QString& path) {
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty()) return 0;
    int32_t cursor;
    graphics.First(cursor);
    while (uint8_t* p = graphics.Next(cursor)) {
        const tillstore::GraphicStruct g(platform::ByteView(p, tillstore::GraphicStruct::Size));
        if (g.number() == 0 || g.number() == number) continue;
        const QString other = QFileInfo(g.text().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        if (other.compare(name, Qt::CaseInsensitive) == 0) return g.number();
    }
    return 0;
}

} // namespace setup::system
