#include "tillstore/convertfile.h"

#include "platform/files.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordconversion.h"
#include "tillstore/recordfile.h"
#include "tillstore/sharedhelpers.h"

namespace tillstore {

bool ListStruct::ConvertFile(const QByteArray& oldLayoutBlock, const QString& backupPath) {
    return ConvertRecordFile(*this, oldLayoutBlock, backupPath);
}

bool ConvertRecordFile(ListStruct& list, const QByteArray& oldLayoutBlock, const QString& backupPath) {
    const recordfile::LayoutInfo old = recordfile::ReadLayout(oldLayoutBlock);
    auto refuse = [&](const QString& why) {
        PostActivityLine(QStringLiteral("Record file %1 (layout %2, build %3) cannot be converted: %4; kept unchanged")
                             .arg(list.FileName())
                             .arg(old.version)
                             .arg(old.build)
                             .arg(why),
                         false, false, true, true);
        return false;
    };
    const auto backup = platform::readWholeFile(backupPath);
    if (!backup) return refuse(QStringLiteral("the backup cannot be read"));
    const CurrentLayout current{list.RecordCode(), list.BaseSize(), list.CountOffset(), list.ElementSize()};
    QString why;
    const auto records = ConvertRecordImages(current, oldLayoutBlock, *backup, &why);
    if (!records) return refuse(why);
    if (!platform::replaceFileAtomic(list.FilePath(), list.HeaderBytes() + *records))
        return refuse(QStringLiteral("the converted file cannot be written"));
    return true;
}

} // namespace tillstore
