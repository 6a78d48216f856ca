#include "comms/ftparchive.h"

#include <zip.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "comms/ftplisting.h"

namespace comms {

ArchiveResult PackArchive(const QString& zipPath, const QStringList& files, const QString& password, QString& why) {
    const QString temporary = zipPath + QStringLiteral(".new");
    QFile::remove(temporary);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        why = QStringLiteral("cannot create the archive");
        return ArchiveResult::CannotWrite;
    }
    const QByteArray pw = password.toUtf8();
    for (const QString& file : files) {
        zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        const zip_int64_t index = src ? zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, pw.constData()) < 0) {
            if (src && index < 0) zip_source_free(src);
            why = QStringLiteral("cannot add ") + QFileInfo(file).fileName();
            zip_discard(z);
            QFile::remove(temporary);
            return ArchiveResult::CannotWrite;
        }
    }
    if (zip_close(z) < 0) {
        why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(temporary);
        return ArchiveResult::CannotWrite;
    }
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(zipPath);
    if (!QFile::rename(temporary, zipPath)) {
        why = QStringLiteral("cannot rename the archive");
        return ArchiveResult::CannotWrite;
    }
    return ArchiveResult::Ok;
}

namespace {

// The member's name without folders, or empty when it must be refused.
QString memberName(const QString& full, QString& why) {
    QString n = full;
    n.replace('\\', '/');
    if (n.startsWith('/') || (n.size() > 1 && n[1] == ':')) {
        why = QStringLiteral("member with an absolute path: ") + full;
        return {};
    }
    for (const QString& part : n.split('/', Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) {
            why = QStringLiteral("member leaving its folder: ") + full;
            return {};
        }
    if (n.endsWith('/')) return QStringLiteral("/");   // a folder entry: nothing to write
    const QString base = n.section('/', -1);
    if (!IsSafeRemoteName(base, &why)) {
        why = QStringLiteral("member name refused (%1): ").arg(why) + full;
        return {};
    }
    return base;
}

} // namespace

ArchiveResult UnpackArchive(const QString& zipPath, const QString& folder, const QString& password, QString& why,
                            QStringList* names, const UnpackLimits& limits) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        why = QStringLiteral("not a readable archive");
        return ArchiveResult::Damaged;
    }
    QDir().mkpath(folder);
    const QString scratch = QDir(folder).filePath(QStringLiteral(".unpack"));
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray pw = password.toUtf8();
    ArchiveResult result = ArchiveResult::Ok;
    QStringList written;
    int64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count > limits.maxMembers) {
        why = QStringLiteral("too many members");
        result = ArchiveResult::Refused;
    }
    for (zip_int64_t i = 0; result == ArchiveResult::Ok && i < count; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = memberName(QString::fromUtf8(raw ? raw : ""), why);
        if (name.isEmpty()) {
            result = ArchiveResult::Refused;
            break;
        }
        if (name == QLatin1String("/")) continue;
        zip_file_t* f = zip_fopen_index_encrypted(z, zip_uint64_t(i), 0, pw.constData());
        if (!f) {
            const int ze = zip_error_code_zip(zip_get_error(z));
            why = ze == ZIP_ER_WRONGPASSWD || ze == ZIP_ER_NOPASSWD ? QStringLiteral("wrong password")
                                                                    : QString::fromUtf8(zip_strerror(z));
            result = ze == ZIP_ER_WRONGPASSWD || ze == ZIP_ER_NOPASSWD ? ArchiveResult::WrongPassword
                                                                       : ArchiveResult::Damaged;
            break;
        }
        QFile out(QDir(scratch).filePath(name));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(f);
            why = QStringLiteral("cannot write ") + name;
            result = ArchiveResult::CannotWrite;
            break;
        }
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                const int ze = zip_error_code_zip(zip_file_get_error(f));
                why = ze == ZIP_ER_WRONGPASSWD ? QStringLiteral("wrong password")
                                               : QStringLiteral("damaged member ") + name;
                result = ze == ZIP_ER_WRONGPASSWD ? ArchiveResult::WrongPassword : ArchiveResult::Damaged;
                break;
            }
            if (n == 0) break;
            total += n;
            if (total > limits.maxTotalBytes) {
                why = QStringLiteral("unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
                result = ArchiveResult::Refused;
                break;
            }
            if (out.write(buffer, n) != n) {
                why = QStringLiteral("cannot write ") + name;
                result = ArchiveResult::CannotWrite;
                break;
            }
        }
        if (zip_fclose(f) != 0 && result == ArchiveResult::Ok) {
            why = QStringLiteral("damaged member ") + name;
            result = ArchiveResult::Damaged;
        }
        out.close();
        if (!written.contains(name)) written << name;
    }
    zip_discard(z);
    if (result == ArchiveResult::Ok) {
        for (const QString& name : written) {
            const QString target = QDir(folder).filePath(name);
            QFile::remove(target);
            if (!QFile::rename(QDir(scratch).filePath(name), target)) {
                why = QStringLiteral("cannot move ") + name;
                result = ArchiveResult::CannotWrite;
                break;
            }
        }
    }
    QDir(scratch).removeRecursively();
    if (result == ArchiveResult::Ok && names) *names = written;
    return result;
}

} // namespace comms
