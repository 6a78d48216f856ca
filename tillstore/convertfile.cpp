#include "tillstore/convertfile.h"

#include "tillstore/liststruct.h"
#include "tillstore/recordfile.h"
#include "tillstore/sharedhelpers.h"

namespace tillstore {

bool ListStruct::ConvertFile(const QByteArray& oldLayoutBlock, const QString& backupPath) {
    return ConvertRecordFile(*this, oldLayoutBlock, backupPath);
}

bool ConvertRecordFile(ListStruct& list, const QByteArray& oldLayoutBlock, const QString& backupPath) {
    // No older layout is carried over yet: the file is kept as it is and the
    // store starts empty rather than reading records of the wrong size.
    const recordfile::LayoutInfo old = recordfile::ReadLayout(oldLayoutBlock);
    PostActivityLine(QStringLiteral("Record file %1 has layout %2 build %3 and cannot be converted, kept unchanged")
                         .arg(list.FileName())
                         .arg(old.version)
                         .arg(old.build),
                     false, false, true, true);
    Q_UNUSED(backupPath);
    return false;
}

} // namespace tillstore
