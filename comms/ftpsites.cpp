#include "comms/ftpsites.h"

#include <map>
#include <QStringList>

#include "framework/db/registrydirector.h"
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/programfolder.h"

namespace comms {

namespace {

// The file: one line per entry, the scrambled texts in hex.
//   archive <hex>
//   site <number> <tls 0|1> <hex>
struct Secrets {
    std::optional<QString> archive;
    std::map<uint16_t, FtpSiteSecret> sites;
};

QByteArray scrambled(const QString& text) { return framework::db::EncryptBytes(text.toUtf8()).toHex(); }
QString plain(const QByteArray& hex) { return QString::fromUtf8(framework::db::DecryptBytes(QByteArray::fromHex(hex))); }

// nullopt when the file exists but cannot be read or parsed.
std::optional<Secrets> load() {
    Secrets s;
    const QString path = FtpSecretsPath();
    if (!platform::files().exists(path)) return s;
    const std::optional<QByteArray> bytes = platform::readWholeFile(path);
    if (!bytes) return std::nullopt;
    for (const QByteArray& line : bytes->split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 2 && f[0] == "archive") {
            s.archive = plain(f[1]);
        } else if (f.size() >= 3 && f[0] == "site") {
            bool ok = false;
            const uint number = f[1].toUInt(&ok);
            if (!ok || number == 0 || number > 0xFFFF) return std::nullopt;
            s.sites[uint16_t(number)] = {f.size() > 3 ? plain(f[3]) : QString(), f[2] == "1"};
        } else if (!line.trimmed().isEmpty()) {
            return std::nullopt;
        }
    }
    return s;
}

bool save(const Secrets& s) {
    QByteArray out;
    if (s.archive) out += "archive " + scrambled(*s.archive) + "\n";
    for (const auto& [number, secret] : s.sites)
        out += "site " + QByteArray::number(number) + (secret.useTls ? " 1 " : " 0 ") + scrambled(secret.password) + "\n";
    return platform::replaceFileAtomic(FtpSecretsPath(), out);
}

// The file to change: what it holds, or a fresh start after keeping an
// unreadable file aside.
Secrets loadForWrite() {
    if (std::optional<Secrets> s = load()) return *s;
    const std::optional<QByteArray> bytes = platform::readWholeFile(FtpSecretsPath());
    const QString kept = platform::keepCopyAside(FtpSecretsPath(), bytes.value_or(QByteArray()));
    platform::postActivity(QStringLiteral("FTP: The site settings file could not be read and was kept as ") + kept,
                           platform::Listed);
    return {};
}

} // namespace

QString FtpRecordPassword(const QString& stored) {
    if (!stored.startsWith(QLatin1Char('~'))) return stored;
    return platform::fromCp1252(framework::db::DecryptBytes(QByteArray::fromHex(stored.mid(1).toLatin1())));
}

QString FtpRecordPasswordToStore(const QString& password) {
    if (password.isEmpty()) return {};
    return QLatin1Char('~') + QString::fromLatin1(framework::db::EncryptBytes(platform::toCp1252(password)).toHex());
}

QString FtpRefusedArchivesPath() { return platform::programPath(QStringLiteral("FtpRefused.txt")); }

QString FtpSecretsPath() { return platform::programPath(QStringLiteral("FtpSites.dat")); }

FtpSiteSecret FtpSiteSecretOf(uint16_t site) {
    const std::optional<Secrets> s = load();
    if (!s) return {};
    const auto it = s->sites.find(site);
    return it == s->sites.end() ? FtpSiteSecret{} : it->second;
}

bool SetFtpSiteSecret(uint16_t site, const FtpSiteSecret& secret) {
    if (site == 0) return false;
    Secrets s = loadForWrite();
    if (secret.password.isEmpty() && !secret.useTls)
        s.sites.erase(site);
    else
        s.sites[site] = secret;
    return save(s);
}

bool IsValidArchivePassword(const QString& text) {
    if (text.size() != 6) return false;
    for (QChar c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<QString> FtpArchivePassword() {
    const std::optional<Secrets> s = load();
    if (!s || !s->archive || !IsValidArchivePassword(*s->archive)) return std::nullopt;
    return s->archive;
}

bool SetFtpArchivePassword(const QString& sixDigits) {
    if (!IsValidArchivePassword(sixDigits)) return false;
    Secrets s = loadForWrite();
    s.archive = sixDigits;
    if (!save(s)) return false;
    platform::files().remove(FtpRefusedArchivesPath());
    return true;
}

} // namespace comms
