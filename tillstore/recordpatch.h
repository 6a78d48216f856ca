#pragma once
// In-place changes to a record file that survive a failure or a crash: the
// bytes about to be overwritten (and the file's old length) go first to an
// undo journal beside the file (its name + ".undo", written whole and
// synced); then the new bytes are written and synced and the journal is
// removed. A write that fails rolls the file back at once; a journal left
// by a crash is rolled back before the file is next read or written. So a
// record file always holds either all of a change or none of it.
//
// Only the bytes that differ from the file's are journalled, and written
// with positioned calls: patches that touch are joined into one, and changed
// runs less than a page apart go in one call (the unchanged bytes between
// them written again as the file holds them). The file ends up byte for byte
// as if every patch had been written as given.

#include <vector>
#include <QByteArray>
#include <QString>

namespace tillstore {

struct FilePatch {
    qint64 at = 0;       // file position; at the end of the file appends
    QByteArray bytes;
};

QString UndoJournalPath(const QString& recordFilePath);

// Applies every patch or none (a later patch wins where two overlap). False
// when the file cannot be opened (it must exist) or any step fails; the file
// is then as it was.
bool PatchRecordFile(const QString& path, const std::vector<FilePatch>& patches);

// Rolls back a change a crash left half done. True when there was nothing
// to roll back or the roll-back succeeded (the journal is then gone).
bool RollBackPendingPatch(const QString& path);

} // namespace tillstore
