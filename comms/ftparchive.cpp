#include "comms/ftparchive.h"

#include <zip.h>
#include <zlib.h>
#include <optional>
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

bool isAes(zip_uint16_t method) {
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

// A deflated AES member whose archive stores no CRC (the AE-2 form, which
// other archivers write: the member's authentication code stands in for
// it). libzip reads it as it is stored, decrypted and its code verified,
// and the member is inflated here, so the CRC of 0 is never checked against
// the data. (libzip checks the CRC of a stored member whatever it is asked;
// a stored AE-2 member is refused as damaged.)
bool storedWithoutCrc(zip_t* z, zip_uint64_t index, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return false;
    const zip_uint64_t need = ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_COMP_METHOD | ZIP_STAT_SIZE;
    return (st.valid & need) == need && isAes(st.encryption_method) && st.crc == 0 && st.size > 0 &&
           st.comp_method == ZIP_CM_DEFLATE;
}

// Reads a deflated member opened as stored (ZIP_FL_COMPRESSED) and hands
// it out inflated; the same results as the plain read below.
class StoredMemberReader {
public:
    explicit StoredMemberReader(zip_file_t* f) : f_(f) { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
    ~StoredMemberReader() {
        if (ok_) inflateEnd(&z_);
    }
    bool supported() const { return ok_; }
    // Up to `room` bytes into out: the count, 0 at the member's end, -1 on
    // a read fault (zip_file_get_error says which), -2 on damaged data.
    zip_int64_t read(char* out, zip_uint64_t room) {
        if (ended_) return drain();
        z_.next_out = reinterpret_cast<Bytef*>(out);
        z_.avail_out = uInt(room);
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0) {
                if (eof_) break;
                const zip_int64_t n = zip_fread(f_, in_, sizeof in_);
                if (n < 0) return -1;
                if (n == 0) {
                    eof_ = true;
                    continue;
                }
                z_.next_in = reinterpret_cast<Bytef*>(in_);
                z_.avail_in = uInt(n);
            }
            const int r = inflate(&z_, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (r != Z_OK) return -2;
        }
        const auto produced = zip_int64_t(room - z_.avail_out);
        if (produced > 0) return produced;
        return ended_ ? drain() : -2;   // no end of the stream: cut short
    }

private:
    // The rest of the stored data is read, so that its code is verified.
    zip_int64_t drain() {
        for (zip_int64_t n; !eof_ && (n = zip_fread(f_, in_, sizeof in_)) != 0;)
            if (n < 0) return -1;
        eof_ = true;
        return 0;
    }

    zip_file_t* f_;
    z_stream z_{};
    char in_[16384];
    bool ok_ = false, eof_ = false, ended_ = false;
};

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
        zip_stat_t st;
        const bool withoutCrc = storedWithoutCrc(z, zip_uint64_t(i), st);
        zip_file_t* f =
            zip_fopen_index_encrypted(z, zip_uint64_t(i), withoutCrc ? ZIP_FL_COMPRESSED : 0, pw.constData());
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
        std::optional<StoredMemberReader> stored;
        if (withoutCrc) {
            stored.emplace(f);
            if (!stored->supported()) {
                zip_fclose(f);
                why = QStringLiteral("member %1 cannot be inflated").arg(name);
                result = ArchiveResult::Damaged;
                break;
            }
        }
        char buffer[65536];
        zip_uint64_t unpacked = 0;
        for (;;) {
            const zip_int64_t n = stored ? stored->read(buffer, sizeof buffer) : zip_fread(f, buffer, sizeof buffer);
            if (n == -2 || (n == 0 && stored && unpacked != st.size)) {
                why = QStringLiteral("damaged member ") + name;
                result = ArchiveResult::Damaged;
                break;
            }
            if (n < 0) {
                const int ze = zip_error_code_zip(zip_file_get_error(f));
                why = ze == ZIP_ER_WRONGPASSWD ? QStringLiteral("wrong password")
                                               : QStringLiteral("damaged member ") + name;
                result = ze == ZIP_ER_WRONGPASSWD ? ArchiveResult::WrongPassword : ArchiveResult::Damaged;
                break;
            }
            if (n == 0) break;
            total += n;
            unpacked += zip_uint64_t(n);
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
