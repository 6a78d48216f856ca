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

namespace {
// Records converted from a file without any layout block (read as the
// oldest layout from byte 0) must pass the checks of the current layout:
// whole records to the end, keys within the list, variable parts within the
// file. Bytes that were never a record file fail them; a file that names its
// older layout is trusted to hold what it says.
bool passesLayoutChecks(const ListStruct& list, const QByteArray& records, QString& why) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(records.constData());
    const qint64 size = records.size();
    const uint16_t base = list.BaseSize();
    const bool variable = list.IsKeyed() && list.CountOffset() && uint32_t(list.CountOffset()) + 2 <= base;
    qint64 at = 0;
    uint32_t n = 0;
    while (at < size) {
        if (at + base > size) {
            why = QStringLiteral("the converted records end inside a record");
            return false;
        }
        const uint8_t* rec = bytes + at;
        // A keyed record's number is its slot; a sequential list numbers its
        // records (2-byte keys) from 1 to its capacity; wider keys are ids.
        const uint32_t key = list.KeyValue(rec + list.KeyOffset());
        const bool outside = list.IsKeyed() ? key >= list.Capacity() : list.KeyLength() <= 2 && key > list.Capacity();
        if (outside) {
            why = QStringLiteral("converted record %1 has key %2, beyond the store's %3").arg(n).arg(key).arg(list.Capacity());
            return false;
        }
        at += base;
        if (variable) {
            at += qint64(list.VariableCount(rec)) * list.ElementSize();
            if (at > size) {
                why = QStringLiteral("converted record %1 counts more elements than the file holds").arg(n);
                return false;
            }
        }
        ++n;
    }
    if (!list.IsKeyed() && n > list.Capacity()) {
        why = QStringLiteral("the converted file holds %1 records, beyond the store's %2").arg(n).arg(list.Capacity());
        return false;
    }
    return true;
}
} // namespace

bool ConvertRecordFile(ListStruct& list, const QByteArray& oldLayoutBlock, const QString& backupPath) {
    const recordfile::LayoutInfo old = recordfile::ReadLayout(oldLayoutBlock);
    auto refuse = [&](const QString& why) {
        PostActivityLine(QStringLiteral("Record file %1 (layout %2, build %3) cannot be converted: %4; kept unchanged")
                             .arg(list.FileName())
                             .arg(old.version)
                             .arg(old.build)
                             .arg(why),
                         platform::MainListed);
        return false;
    };
    const auto backup = platform::readWholeFile(backupPath);
    if (!backup) return refuse(QStringLiteral("the backup cannot be read"));
    const CurrentLayout current{list.RecordCode(), list.BaseSize(), list.CountOffset(), list.ElementSize()};
    QString why;
    const auto records = ConvertRecordImages(current, oldLayoutBlock, *backup, &why);
    if (!records) return refuse(why);
    if (!old.magicOk && !passesLayoutChecks(list, *records, why)) return refuse(why);
    if (!platform::replaceFileAtomic(list.FilePath(), list.HeaderBytes() + *records))
        return refuse(QStringLiteral("the converted file cannot be written"));
    return true;
}

} // namespace tillstore
