#pragma once
// ZIP archives with WinZip AES members as 7-Zip writes them, built byte for
// byte for the tests: the AE-2 form (the CRC fields hold 0, the member's
// HMAC-SHA1 code authenticates it), version 5.1 needed, general purpose
// flag 1, method 99 and the 0x9901 extra field naming the data's own method
// and the key strength, in the local header and the central directory alike;
// no data descriptor. The data is the salt, the password verifier, the
// AES-CTR encrypted member (counter little-endian from 1; keys by
// PBKDF2-HMAC-SHA1, 1000 rounds) and the first ten bytes of the code.
// Deterministic: the salt comes from the member's name.

#include <cstdint>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>
#include <zlib.h>

namespace testsupport {

struct AesZipMember {
    QString name;
    QByteArray content;
    bool deflated = false;
    int strength = 3;   // 1, 2, 3: AES-128, -192, -256
};

namespace aeszip {

inline void put16(QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline QByteArray rawDeflate(const QByteArray& in) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(in.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// Salt, verifier, encrypted data and code of one member.
inline QByteArray encrypted(const QByteArray& data, const QByteArray& password, int strength, const QString& name) {
    const int keySize = 8 + 8 * strength, saltSize = 4 + 4 * strength;
    const QByteArray salt = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).left(saltSize);
    QByteArray keys(2 * keySize + 2, '\0');
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()), reinterpret_cast<const uchar*>(salt.constData()),
                           saltSize, 1000, int(keys.size()), reinterpret_cast<uchar*>(keys.data()));
    QByteArray cipher = data;
    EVP_CIPHER_CTX* aes = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(aes, strength == 1 ? EVP_aes_128_ecb() : strength == 2 ? EVP_aes_192_ecb() : EVP_aes_256_ecb(),
                       nullptr, reinterpret_cast<const uchar*>(keys.constData()), nullptr);
    EVP_CIPHER_CTX_set_padding(aes, 0);
    uchar counter[16] = {}, stream[16];
    for (qsizetype at = 0; at < cipher.size(); ++at) {
        if (at % 16 == 0) {
            for (uchar& b : counter)
                if (++b != 0) break;
            int n = 0;
            EVP_EncryptUpdate(aes, stream, &n, counter, 16);
        }
        cipher[at] = char(uchar(cipher[at]) ^ stream[at % 16]);
    }
    EVP_CIPHER_CTX_free(aes);
    uchar code[EVP_MAX_MD_SIZE];
    unsigned int codeSize = 0;
    HMAC(EVP_sha1(), keys.constData() + keySize, keySize, reinterpret_cast<const uchar*>(cipher.constData()),
         size_t(cipher.size()), code, &codeSize);
    return salt + keys.right(2) + cipher + QByteArray(reinterpret_cast<const char*>(code), 10);
}

} // namespace aeszip

inline QByteArray SevenZipAesArchive(const QList<AesZipMember>& members, const QString& password) {
    using aeszip::encrypted, aeszip::put16, aeszip::put32, aeszip::rawDeflate;
    QByteArray zip, directory;
    for (const AesZipMember& m : members) {
        const QByteArray name = m.name.toUtf8();
        const QByteArray data = encrypted(m.deflated ? rawDeflate(m.content) : m.content, password.toUtf8(), m.strength, m.name);
        QByteArray extra;
        put16(extra, 0x9901);
        put16(extra, 7);
        put16(extra, 2);   // AE-2
        extra.append("AE");
        extra.append(char(m.strength));
        put16(extra, m.deflated ? 8 : 0);
        const uint32_t offset = uint32_t(zip.size());
        // Fields shared by the local header and the central directory entry.
        QByteArray common;
        put16(common, 51);                // version needed: 5.1, AES
        put16(common, 0x0001);            // encrypted
        put16(common, 99);                // AES
        put16(common, 0x5A00);            // 11:16:00
        put16(common, 0x5A21);            // 2025-01-01
        put32(common, 0);                 // CRC: none in AE-2
        put32(common, uint32_t(data.size()));
        put32(common, uint32_t(m.content.size()));
        put16(common, uint32_t(name.size()));
        put16(common, uint32_t(extra.size()));
        put32(zip, 0x04034b50);
        zip += common + name + extra + data;
        put32(directory, 0x02014b50);
        put16(directory, 0x003F);         // made by 6.3, MS-DOS
        directory += common;
        put16(directory, 0);              // comment
        put16(directory, 0);              // disk
        put16(directory, 0);              // internal attributes
        put32(directory, 0x20);           // archive
        put32(directory, offset);
        directory += name + extra;
    }
    const uint32_t directoryOffset = uint32_t(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, uint32_t(members.size()));
    put16(zip, uint32_t(members.size()));
    put32(zip, uint32_t(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

} // namespace testsupport
