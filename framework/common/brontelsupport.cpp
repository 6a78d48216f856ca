#include "framework/common/brontelsupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace framework {

std::optional<QStringList> brontelGetFileNames(const QString& folder, const QString& extension) {
    QDir dir(folder);
    if (!dir.exists()) return std::nullopt;
    const QStringList names =
        dir.entryList({QStringLiteral("*.") + extension},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (names.isEmpty()) return std::nullopt;
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names) out.append(folder + n);
    return out;
}

bool brontelGrabFile(platform::FileHandle& stream, QString& fileName) {
    stream.reset();
    if (fileName.isEmpty()) return false;
    const QFileInfo fi(fileName);
    if (fi.isDir()) return false;  // a sub-folder that happens to match
    QString claimed = fileName;
    if (!fileName.contains(QLatin1Char('~'))) {
        claimed = fi.path() + QStringLiteral("/~") + fi.fileName();
        // Never over a claimed file still waiting to be read: that reader
        // would then delete this one's data by name.
        const QByteArray from = QFile::encodeName(fileName), to = QFile::encodeName(claimed);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) return false;
    }
    const int fd = platform::files().open(claimed, O_RDONLY, platform::ShareMode::Exclusive);
    if (fd < 0) return false;
    stream.reset(fd);
    fileName = claimed;
    return true;
}

bool brontelGrabFileMemMap(QByteArray& contents, QString& fileName) {
    platform::FileHandle fd;
    if (!brontelGrabFile(fd, fileName)) return false;
    const qint64 size = platform::files().size(fd.get());
    if (size < 0) return false;
    QByteArray data(size, Qt::Uninitialized);
    if (size > 0 && !platform::readExactAt(fd.get(), data.data(), size, 0)) return false;
    fd.reset();
    platform::files().remove(fileName);
    contents = data;
    return true;
}

bool brontelWriteFile(platform::FileHandle& stream, const QString& fileName) {
    stream.reset();
    for (int attempt = 0; attempt < 11; ++attempt) {
        const int fd = platform::files().open(fileName, O_RDWR | O_CREAT, platform::ShareMode::Exclusive);
        if (fd < 0) continue;
        platform::files().seek(fd, 0, SEEK_END);
        stream.reset(fd);
        return true;
    }
    return false;
}

int16_t brontelDeviceIDFromFilename(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return 0;
    QString number = name.left(dot);
    if (number.contains(QLatin1Char('~'))) number.remove(0, 1);
    bool ok = false;
    const int v = number.toInt(&ok);
    if (!ok || v < INT16_MIN || v > INT16_MAX) return 0;
    return int16_t(v);
}

} // namespace framework
