/*
 * Packs files into an AES-256 encrypted zip archive and unpacks such archives under limits on
 * member count and total size. Both directions work on a temporary place first, a ".new" file or a
 * ".unpack" folder, and move the result to its final name once the whole has succeeded. Unpacking
 * sends each member along one of three paths: libzip's plain read, libzip's raw read with
 * inflation done here, or a reader of its own for stored members without a CRC. The choice rests
 * on what libzip reports and on a separate scan of the central directory. Failures come back as a
 * result code with a text in why.
 */
#include "comms/ftparchive.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zip.h>
#include <zlib.h>
#include <map>
#include <memory>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "comms/ftplisting.h"

namespace comms {

// Members are named by file name without folders, and a later file of the same name replaces the
// earlier one in the archive. A failure before the final rename step leaves an existing archive at
// zipPath untouched.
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
        // The source only names the file; its bytes are read when the archive is closed, so the
        // files must stay in place until then.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        const zip_int64_t index = src ? zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, pw.constData()) < 0) {
            // A source that was added belongs to the archive and is freed with it. One whose
            // adding failed is still ours to free.
            if (src && index < 0) zip_source_free(src);
            why = QStringLiteral("cannot add ") + QFileInfo(file).fileName();
            zip_discard(z);
            QFile::remove(temporary);
            return ArchiveResult::CannotWrite;
        }
    }
    // Reading, compressing and encrypting happen here, so an unreadable input file can also
    // surface at this point. After a failed close the handle is still open and has to be
    // discarded.
    if (zip_close(z) < 0) {
        why = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(temporary);
        return ArchiveResult::CannotWrite;
    }
    // Set before the rename, so the archive appears under its final name with these permissions
    // already in place.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not replace an existing file, so the old archive has to go first.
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
    // Both separators are brought to one form, so the checks below judge "..\x" and "../x" alike.
    n.replace('\\', '/');
    if (n.startsWith('/') || (n.size() > 1 && n[1] == ':')) {
        why = QStringLiteral("member with an absolute path: ") + full;
        return {};
    }
    // Whole path parts are compared: "a/../b" is refused, while "a..b" passes this check.
    for (const QString& part : n.split('/', Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) {
            why = QStringLiteral("member leaving its folder: ") + full;
            return {};
        }
    // A base name holds no slash, so this answer cannot be confused with a file. UnpackArchive
    // skips the entry on it, whereas an empty answer refuses the archive.
    if (n.endsWith('/')) return QStringLiteral("/");   // a folder entry: nothing to write
    // Folders are dropped: "day1/sales.txt" becomes "sales.txt". Members that differ only in
    // folder therefore land on the same file, the later over the earlier.
    const QString base = n.section('/', -1);
    if (!IsSafeRemoteName(base, &why)) {
        // The reason given by IsSafeRemoteName is read into the new text before why is overwritten
        // with it.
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
// the data. (libzip checks the CRC of a stored member whatever it is asked:
// a stored AE-2 member is read by readStoredAe2 below.)
bool storedWithoutCrc(zip_t* z, zip_uint64_t index, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return false;
    const zip_uint64_t need = ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_COMP_METHOD | ZIP_STAT_SIZE;
    // Fields of the stat record count only when their valid bit is set. An empty member has a true
    // CRC of 0, so the size test leaves it to the plain read.
    return (st.valid & need) == need && isAes(st.encryption_method) && st.crc == 0 && st.size > 0 &&
           st.comp_method == ZIP_CM_DEFLATE;
}

// A stored AES member whose archive stores no CRC, as libzip sees it.
bool storedAe2(zip_t* z, zip_uint64_t index, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return false;
    const zip_uint64_t need = ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_COMP_METHOD;
    // Unlike the test above this one accepts an empty member, because readStoredAe2 checks its
    // authentication code as well.
    return (st.valid & need) == need && isAes(st.encryption_method) && st.crc == 0 && st.comp_method == ZIP_CM_STORE;
}

// Reads a deflated member opened as stored (ZIP_FL_COMPRESSED) and hands
// it out inflated; the same results as the plain read below.
class StoredMemberReader {
public:
    // Negative window bits select raw deflate data without a zlib header, the form in which zip
    // members are kept.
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
                    // The flag is remembered because the loop comes round once more and must not
                    // read past the end again.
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
        // Data produced in the call that reaches the end is handed out first. The draining, and a
        // fault it may find, then comes with the next call, so the caller must read until 0 or a
        // negative count.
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

    // Borrowed: UnpackArchive opens and closes it, and the destructor here touches only the
    // inflate state.
    zip_file_t* f_;
    z_stream z_{};
    char in_[16384];
    bool ok_ = false, eof_ = false, ended_ = false;
};

// ---- stored AE-2 members
//
// An AES member of the AE-2 form stores a CRC of 0 (its authentication code
// stands in for it). libzip checks the CRC of a stored member whatever it
// is asked, so a stored AE-2 member is read here: its bytes are found
// through the central directory, its password verifier and authentication
// code are checked over the whole of its data, and only then is it
// decrypted (AES in counter mode, the counter little-endian from 1; keys by
// PBKDF2-HMAC-SHA1, 1000 rounds, over the member's salt).

constexpr uint16_t AesExtraId = 0x9901;
constexpr uint16_t AesMethod = 99;
constexpr int AesCodeSize = 10, AesVerifierSize = 2;

// Zip fields are little-endian and unaligned, so they are put together byte by byte: 34 12 reads
// as 0x1234 on any machine.
uint32_t le16(const uchar* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uchar* p) { return le16(p) | le16(p + 2) << 16; }

// What the central directory says of one AE-2 member.
struct Ae2Member {
    int64_t headerOffset = 0;   // its local header
    int64_t storedSize = 0;     // salt, verifier, data and code
    int64_t size = 0;           // the plain data
    int strength = 0;           // 1, 2, 3: AES-128, -192, -256
    uint16_t method = 0;        // the data's own method
};

// The members of the AE-2 form, by their index (the central directory's
// order, as libzip numbers them). An archive whose directory cannot be read
// here gives none: libzip reads it, or refuses it, as before.
std::map<zip_uint64_t, Ae2Member> ae2Members(QFile& file) {
    std::map<zip_uint64_t, Ae2Member> out;
    const qint64 length = file.size();
    // The end record is 22 bytes plus a comment of at most 65535, so it starts within the last
    // 65557 bytes of the file.
    const qint64 tail = std::min<qint64>(length, 22 + 65535);
    if (!file.seek(length - tail)) return out;
    const QByteArray end = file.read(tail);
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || end.size() - eocd < 22) return out;
    const auto* e = reinterpret_cast<const uchar*>(end.constData()) + eocd;
    const uint32_t entries = le16(e + 10), dirSize = le32(e + 12), dirOffset = le32(e + 16);
    // The sum is made in 64 bits, as two 32-bit fields could wrap and pass the comparison.
    if (qint64(dirOffset) + dirSize > length || !file.seek(dirOffset)) return out;
    const QByteArray dir = file.read(dirSize);
    const auto* d = reinterpret_cast<const uchar*>(dir.constData());
    qsizetype at = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // An entry that does not parse drops the members found so far too, so the result is never
        // a partial map.
        if (dir.size() - at < 46 || le32(d + at) != 0x02014b50) return {};
        const uchar* c = d + at;
        const uint32_t nameLength = le16(c + 28), extraLength = le16(c + 30), commentLength = le16(c + 32);
        // The name, extra and comment lengths come from the archive, so the whole entry is checked
        // to lie in the buffer before the extra fields are walked.
        if (dir.size() - at < 46 + qsizetype(nameLength + extraLength + commentLength)) return {};
        const uchar* extra = c + 46 + nameLength;
        // Each extra field has a 4-byte head, id and size, followed by its data. The walk stops at
        // a field that would run past the end.
        for (uint32_t x = 0; x + 4 <= extraLength;) {
            const uint32_t id = le16(extra + x), size = le16(extra + x + 2);
            if (x + 4 + size > extraLength) break;
            // The member's header carries 99 as its method, and the real one sits in this field:
            // version at 4, "AE" at 6, strength at 8, method at 9. Version 2 is the form without a
            // CRC.
            if (id == AesExtraId && size >= 7 && le16(c + 10) == AesMethod && le16(extra + x + 4) == 2 &&
                extra[x + 6] == 'A' && extra[x + 7] == 'E') {
                Ae2Member m;
                m.headerOffset = le32(c + 42);
                m.storedSize = le32(c + 20);
                m.size = le32(c + 24);
                m.strength = extra[x + 8];
                m.method = uint16_t(le16(extra + x + 9));
                out[i] = m;
            }
            x += 4 + size;
        }
        at += 46 + qsizetype(nameLength + extraLength + commentLength);
    }
    return out;
}

// One deleter with an overload for each OpenSSL type, so the handles are freed on each early
// return.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
    void operator()(EVP_MAC* m) const { EVP_MAC_free(m); }
};

// Reads the stored member m into out, at most room bytes; why says what
// went wrong.
ArchiveResult readStoredAe2(QFile& file, const Ae2Member& m, const QByteArray& password, QFile& out, int64_t room,
                            int64_t& written, const QString& name, QString& why) {
    written = 0;
    const auto damaged = [&] {
        why = QStringLiteral("damaged member ") + name;
        return ArchiveResult::Damaged;
    };
    if (m.strength < 1 || m.strength > 3) return damaged();
    // Strength 1 gives a 16-byte key and an 8-byte salt, strength 3 gives 32 and 16.
    const int keySize = 8 + 8 * m.strength, saltSize = 4 + 4 * m.strength;
    // Counter mode adds no padding, so the sizes must match exactly: 1000 plain bytes at strength
    // 3 are stored as 16 + 2 + 1000 + 10 = 1028.
    if (m.size != m.storedSize - saltSize - AesVerifierSize - AesCodeSize || m.size < 0) return damaged();
    // The declared size can be relied on here because it was just tied to the stored size, so too
    // large a member is refused before anything is read.
    if (m.size > room) {
        why = QStringLiteral("unpacks to more than the limit");
        return ArchiveResult::Refused;
    }
    uchar local[30];
    if (!file.seek(m.headerOffset) || file.read(reinterpret_cast<char*>(local), 30) != 30 ||
        le32(local) != 0x04034b50 || le16(local + 8) != AesMethod)
        return damaged();
    // The local header has its own name and extra lengths, which may differ from the central
    // directory's, so the data start is reckoned from these.
    const int64_t start = m.headerOffset + 30 + le16(local + 26) + le16(local + 28);
    if (start + m.storedSize > file.size() || !file.seek(start)) return damaged();
    const QByteArray salt = file.read(saltSize), verifier = file.read(AesVerifierSize);
    if (salt.size() != saltSize || verifier.size() != AesVerifierSize) return damaged();

    // The derived bytes are the cipher key, the authentication key and the verifier in that order:
    // for AES-256 they start at 0, 32 and 64 of 66 bytes.
    QByteArray keys(2 * keySize + AesVerifierSize, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const uchar*>(salt.constData()), saltSize, 1000, int(keys.size()),
                               reinterpret_cast<uchar*>(keys.data())) != 1)
        return damaged();
    // Two bytes are a quick check that one wrong password in 65536 passes by chance; such a one
    // fails at the authentication code and is reported as damage.
    if (CRYPTO_memcmp(keys.constData() + 2 * keySize, verifier.constData(), AesVerifierSize) != 0) {
        why = QStringLiteral("wrong password");
        return ArchiveResult::WrongPassword;
    }

    // The authentication code over the encrypted data, before any of it is used.
    std::unique_ptr<EVP_MAC, CipherFree> hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    std::unique_ptr<EVP_MAC_CTX, CipherFree> mac(hmac ? EVP_MAC_CTX_new(hmac.get()) : nullptr);
    char digestName[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    if (!mac || EVP_MAC_init(mac.get(), reinterpret_cast<const uchar*>(keys.constData() + keySize), size_t(keySize),
                             params) != 1)
        return damaged();
    const int64_t dataStart = start + saltSize + AesVerifierSize;
    char buffer[65536];
    // This first pass reads exactly the encrypted data, which leaves the file standing at the
    // stored code read below.
    for (int64_t left = m.size; left > 0;) {
        const qint64 n = file.read(buffer, std::min<int64_t>(left, sizeof buffer));
        if (n <= 0) return damaged();
        EVP_MAC_update(mac.get(), reinterpret_cast<const uchar*>(buffer), size_t(n));
        left -= n;
    }
    uchar code[EVP_MAX_MD_SIZE];
    size_t codeSize = 0;
    const QByteArray stored = file.read(AesCodeSize);
    // HMAC-SHA1 yields 20 bytes, of which the archive keeps the first 10.
    if (EVP_MAC_final(mac.get(), code, &codeSize, sizeof code) != 1 || codeSize < size_t(AesCodeSize) ||
        stored.size() != AesCodeSize || CRYPTO_memcmp(code, stored.constData(), AesCodeSize) != 0)
        return damaged();

    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> aes(EVP_CIPHER_CTX_new());
    // ECB serves as the bare block function that encrypts the counter. OpenSSL's own counter mode
    // counts big-endian, which would give a different key stream from the second block on.
    const EVP_CIPHER* kind = m.strength == 1 ? EVP_aes_128_ecb() : m.strength == 2 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    if (!aes || EVP_EncryptInit_ex(aes.get(), kind, nullptr, reinterpret_cast<const uchar*>(keys.constData()), nullptr) != 1)
        return damaged();
    EVP_CIPHER_CTX_set_padding(aes.get(), 0);
    if (!file.seek(dataStart)) return damaged();
    uchar counter[16] = {}, stream[16];
    // Starting at 16 marks the key stream as used up, so the first byte makes a block. The
    // position carries over between buffers, as a read may end inside a block.
    int used = 16;
    for (int64_t left = m.size; left > 0;) {
        const qint64 n = file.read(buffer, std::min<int64_t>(left, sizeof buffer));
        if (n <= 0) return damaged();
        for (qint64 k = 0; k < n; ++k) {
            if (used == 16) {
                // Adds one with carry from the lowest byte: the first block uses 1, and after 255
                // the first byte turns 0 and the second 1, which is 256.
                for (uchar& b : counter)
                    if (++b != 0) break;
                int produced = 0;
                if (EVP_EncryptUpdate(aes.get(), stream, &produced, counter, 16) != 1 || produced != 16) return damaged();
                used = 0;
            }
            buffer[k] = char(uchar(buffer[k]) ^ stream[used++]);
        }
        if (out.write(buffer, n) != n) {
            why = QStringLiteral("cannot write ") + name;
            return ArchiveResult::CannotWrite;
        }
        written += n;
        left -= n;
    }
    return ArchiveResult::Ok;
}

} // namespace

// Members are unpacked into the scratch folder and moved over once all have succeeded, so a
// damaged archive or wrong password replaces no file in folder. If a move fails, the files moved
// before it stay. The names list is filled on success alone.
ArchiveResult UnpackArchive(const QString& zipPath, const QString& folder, const QString& password, QString& why,
                            QStringList* names, const UnpackLimits& limits) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) {
        why = QStringLiteral("not a readable archive");
        return ArchiveResult::Damaged;
    }
    QDir().mkpath(folder);
    // Lying inside the target folder, the scratch folder is normally on the same file system, so
    // the moves are plain renames. Leftovers of an interrupted run are cleared first.
    const QString scratch = QDir(folder).filePath(QStringLiteral(".unpack"));
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray pw = password.toUtf8();
    ArchiveResult result = ArchiveResult::Ok;
    QStringList written;
    int64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    // A second handle on the same archive, for the members read without libzip. If it does not
    // open, the map is empty and libzip handles all members.
    QFile archive(zipPath);
    const std::map<zip_uint64_t, Ae2Member> ae2 =
        archive.open(QIODevice::ReadOnly) ? ae2Members(archive) : std::map<zip_uint64_t, Ae2Member>{};
    // Folder entries count towards this limit as well.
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
        // The directory scan and libzip must agree on the form before the own reader is used.
        if (const auto m = ae2.find(zip_uint64_t(i));
            m != ae2.end() && m->second.method == ZIP_CM_STORE && storedAe2(z, zip_uint64_t(i), st)) {
            QFile out(QDir(scratch).filePath(name));
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                why = QStringLiteral("cannot write ") + name;
                result = ArchiveResult::CannotWrite;
                break;
            }
            int64_t n = 0;
            // The room is what earlier members left over: with a limit of 100 bytes and 60
            // unpacked, this member may have 40.
            result = readStoredAe2(archive, m->second, pw, out, limits.maxTotalBytes - total, n, name, why);
            // The helper knows just the remaining room, so its text is replaced by one that names
            // the whole limit.
            if (result == ArchiveResult::Refused)
                why = QStringLiteral("unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
            total += n;
            out.close();
            if (!written.contains(name)) written << name;
            continue;
        }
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
            // No CRC is compared on this path, so the unpacked length is held against the declared
            // one. The size in st is known to be valid there, since storedWithoutCrc required it.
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
            // Counts the bytes really produced, across all members and before writing, so a false
            // declared size cannot get past the limit.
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
        // A close error counts only when nothing failed before, so the first failure keeps its
        // result and text.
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
            // Removed first because the rename will not replace an existing file.
            QFile::remove(target);
            if (!QFile::rename(QDir(scratch).filePath(name), target)) {
                why = QStringLiteral("cannot move ") + name;
                result = ArchiveResult::CannotWrite;
                break;
            }
        }
    }
    // Runs after success and failure alike and takes half-written members with it.
    QDir(scratch).removeRecursively();
    if (result == ArchiveResult::Ok && names) *names = written;
    return result;
}

} // namespace comms
