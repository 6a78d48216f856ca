#include "shell/logon.h"

#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <string>

#include <QRandomGenerator>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/activity.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "services/registry.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"

namespace shell {

namespace {
BackOfficeClerkLookup& backOffice() {
    static BackOfficeClerkLookup l;
    return l;
}
ClerkTypeRights& typeRights() {
    static ClerkTypeRights r;
    return r;
}

// The master password is a short number, so its digest must be slow to
// guess: scrypt, with its cost kept in the stored text so a later cost still
// reads the digests written before it ("scrypt$N$r$p$<hex>").
constexpr uint64_t kScryptN = 1u << 15;
constexpr uint64_t kScryptR = 8;
constexpr uint64_t kScryptP = 1;

QString scryptDigest(const QByteArray& salt, int64_t password, uint64_t n, uint64_t r, uint64_t p) {
    const QByteArray text = QByteArray::number(qlonglong(password));
    unsigned char key[32];
    // Memory needed is 128 * N * r bytes; allow that plus room.
    const uint64_t maxMem = 128 * n * r + (16u << 20);
    if (EVP_PBE_scrypt(text.constData(), size_t(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                       size_t(salt.size()), n, r, p, maxMem, key, sizeof key) != 1)
        return {};
    return QStringLiteral("scrypt$%1$%2$%3$").arg(n).arg(r).arg(p) +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex());
}

QString digestOf(const QString& salt, int64_t password) {
    return scryptDigest(salt.toLatin1(), password, kScryptN, kScryptR, kScryptP);
}

// Whether a stored digest is that of the password, at the cost it was made with.
bool digestMatches(const QString& stored, const QString& salt, int64_t password) {
    const QStringList f = stored.split(QLatin1Char('$'));
    if (f.size() != 5 || f[0] != QLatin1String("scrypt")) return false;
    bool okN = false, okR = false, okP = false;
    const uint64_t n = f[1].toULongLong(&okN), r = f[2].toULongLong(&okR), p = f[3].toULongLong(&okP);
    // A cost outside what we would ever write is a damaged setting, not a digest to try.
    if (!okN || !okR || !okP || n < 2 || (n & (n - 1)) || n > (1u << 20) || r < 1 || r > 32 || p < 1 || p > 16)
        return false;
    const QString got = scryptDigest(salt.toLatin1(), password, n, r, p);
    const QByteArray a = got.toLatin1(), b = stored.toLatin1();
    return !a.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

AccessRights deniedRights() {
    AccessRights r;
    r.fill(1);
    r[0] = 0;
    return r;
}

void logonMaster(LogonResult& result) {
    result.outcome = LogonOutcome::Master;
    result.hint = platform::TranslateText(QStringLiteral("Logoff")) + QStringLiteral(" Master");
    LogOnMasterRights();
    platform::postActivity(QStringLiteral("Logon Master"), platform::MainListed);
}
} // namespace

TLogonClerk& LogonClerk() {
    static TLogonClerk clerk;
    return clerk;
}

const AccessRights& MasterRights() {
    static const AccessRights rights{};
    return rights;
}

bool LoggedOn() { return LogonClerk().Rights.has_value(); }

void LogOffClerk() {
    TLogonClerk& c = LogonClerk();
    c.Clerk.reset();
    c.Rights.reset();
    c.OwnRights = deniedRights();
}

void LogOnMasterRights() {
    TLogonClerk& c = LogonClerk();
    c.Clerk.reset();
    c.Rights = MasterRights();
}

int32_t MapAccessRight(int32_t right, bool sqlMode) {
    if (!sqlMode) return right;
    static constexpr int32_t map[13] = {0, 1, 6, 7, 5, 9, 12, 11, 8, 4, 17, 20, 21};
    return right >= 1 && right <= 12 ? map[right] : right;
}

std::optional<int64_t> PasswordNumber(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int64_t(n);
}

bool SetMasterPassword(const QString& digits) {
    const QString section = services::regsection::SystemSettings;
    if (digits.isEmpty()) {
        platform::SettingsStore& m = platform::SettingsStore::machine();
        m.removeValue(services::RegSectionKey(section), QLatin1String(kMasterPasswordSalt));
        m.removeValue(services::RegSectionKey(section), QLatin1String(kMasterPasswordDigest));
        return !MasterPasswordAccepted(0) && services::ReadRegString(QLatin1String(kMasterPasswordDigest), section,
                                                           services::HKEY_LOCAL_MACHINE).isEmpty();
    }
    const std::optional<int64_t> n = PasswordNumber(digits);
    if (!n) return false;
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16) +
                         QString::number(QRandomGenerator::system()->generate64(), 16);
    return services::WriteRegString(QLatin1String(kMasterPasswordSalt), salt, section, services::HKEY_LOCAL_MACHINE) &&
           services::WriteRegString(QLatin1String(kMasterPasswordDigest), digestOf(salt, *n), section, services::HKEY_LOCAL_MACHINE);
}

namespace {
// One line from stdin, not echoed when stdin is a terminal; none at its end.
std::optional<QString> readSecretLine(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old {};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= tcflag_t(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        std::fputs("\n", stderr);
    }
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromStdString(line);
}
} // namespace

int SetMasterPasswordFromTerminal() {
    const auto first = readSecretLine("New master password (digits, empty to remove it): ");
    const auto second = first ? readSecretLine("The same again: ") : std::nullopt;
    const auto fail = [](const char* why) {
        std::fprintf(stderr, "%s; the master password is not changed\n", why);
        return 1;
    };
    if (!first || !second) return fail("No password was given");
    if (*first != *second) return fail("The two entries differ");
    if (!first->isEmpty() && !PasswordNumber(*first)) return fail("A master password is a number");
    if (!SetMasterPassword(*first)) return fail("The settings store did not take it");
    std::fputs(first->isEmpty() ? "The master password is removed\n" : "The master password is set\n", stderr);
    return 0;
}

bool MasterPasswordAccepted(std::optional<int64_t> password) {
    if (!password) return false;
    const QString section = services::regsection::SystemSettings;
    const QString digest = services::ReadRegString(QLatin1String(kMasterPasswordDigest), section, services::HKEY_LOCAL_MACHINE);
    if (digest.isEmpty()) return false;
    const QString salt = services::ReadRegString(QLatin1String(kMasterPasswordSalt), section, services::HKEY_LOCAL_MACHINE);
    return digestMatches(digest, salt, *password);
}

void setBackOfficeClerkLookup(BackOfficeClerkLookup lookup) { backOffice() = std::move(lookup); }
void setClerkTypeRights(ClerkTypeRights rights) { typeRights() = std::move(rights); }

std::optional<AccessRights> RightsOfClerkType(int32_t clerkType) {
    if (typeRights()) return typeRights()(clerkType);
    // A clerk type that is not there grants nothing (and says so): a clerk
    // must never get every right because its type was deleted.
    AccessRights r;
    tillstore::ClerkTypeRights(uint16_t(clerkType), r.data());
    return r;
}

bool ClerksTableEmpty(platform::LocalDatabase& db) {
    platform::LocalQuery q(db);
    q.add(QStringLiteral("SELECT COUNT(*) FROM Clerks"));
    q.Open();
    const bool empty = q.eof() || q.field(0).toLongLong() == 0;
    q.Close();
    return empty;
}

LogonResult CheckLogonCredentials(const LogonAttempt& attempt, bool sqlMode, platform::LocalDatabase* db) {
    LogonResult result;
    TLogonClerk& logon = LogonClerk();
    logon.Rights.reset();
    logon.Clerk.reset();
    // A password that is not a number matches no clerk: reading it as 0
    // would log on any clerk whose password is 0.
    const std::optional<int64_t> p = PasswordNumber(attempt.password);
    const QString logoff = platform::TranslateText(QStringLiteral("Logoff")) + QLatin1Char(' ');

    if (p && sqlMode) {
        if (backOffice()) {
            const QString wanted = QString::number(qlonglong(*p));
            for (const BackOfficeClerk& clerk : backOffice()(attempt.byName, attempt.name, attempt.id)) {
                if (clerk.Password != wanted) continue;
                logon.Clerk = clerk;
                AccessRights own = deniedRights();
                for (int32_t area : clerk.AccessAreas)
                    if (area >= 0 && area < 50) own[size_t(area)] = 0;
                logon.OwnRights = own;
                logon.Rights = own;
                result.outcome = LogonOutcome::Clerk;
                result.hint = logoff + clerk.Description;
                return result;
            }
        }
    } else if (p && db) {
        platform::LocalQuery q(*db);
        if (attempt.byName) {
            q.add(QStringLiteral("SELECT ID, Name, Password, Type FROM Clerks WHERE Name = :name ORDER BY ID"));
            q.bind(QStringLiteral(":name"), attempt.name);
        } else {
            q.add(QStringLiteral("SELECT ID, Name, Password, Type FROM Clerks WHERE ID = :id ORDER BY ID"));
            q.bind(QStringLiteral(":id"), attempt.id);
        }
        q.Open();
        for (; !q.eof(); q.Next()) {
            if (q.field(QStringLiteral("Password")).toLongLong() != *p) continue;
            std::optional<AccessRights> rights = RightsOfClerkType(q.field(QStringLiteral("Type")).toInt());
            if (!rights) {
                rights.emplace();
                rights->fill(tillstore::RightDenied);
            }
            logon.Rights = *rights;
            result.outcome = LogonOutcome::Clerk;
            result.hint = logoff + q.field(QStringLiteral("Name")).toString().trimmed();
            q.Close();
            return result;
        }
        q.Close();
    }
    if (MasterPasswordAccepted(p)) logonMaster(result);
    return result;
}

} // namespace shell
