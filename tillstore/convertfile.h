#pragma once
// Conversion of record files written in an older record layout. A list that
// finds an outdated file copies it to its backup name and hands over here;
// the converter reads the backup and writes the current layout under the
// record file's name, replacing the file whole. On false the list restores
// the original file and starts empty.

#include <QByteArray>
#include <QString>

namespace tillstore {

class ListStruct;

// oldLayoutBlock: the 40 layout bytes read from the outdated file;
// backupPath: full path of the copy to read from.
bool ConvertRecordFile(ListStruct& list, const QByteArray& oldLayoutBlock, const QString& backupPath);

} // namespace tillstore
