#pragma once
// Who is logged on at the server's window, with the access rights in force,
// and the check of a typed clerk and password.
//
// Access-right arrays are 50 bytes, byte n for right n: 0 allowed, 1 denied.
// Main thread only (the module and tool launchers read the state there too).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QString>

namespace platform {
class LocalDatabase;
}

namespace shell {

using AccessRights = std::array<uint8_t, 50>;

// A clerk of the back office as the logon sees it (SQL mode).
struct BackOfficeClerk {
    int32_t ID = 0;
    QString Description;
    QString Password;               // the stored password text
    std::vector<int32_t> AccessAreas;  // the access areas of the clerk's type
};

struct TLogonClerk {
    std::optional<BackOfficeClerk> Clerk;  // SQL-mode clerk; none in file mode and for the master
    std::optional<AccessRights> Rights;    // none: nobody is logged on
    AccessRights OwnRights{};              // what an SQL-mode logon fills
};

TLogonClerk& LogonClerk();
// Every right allowed.
const AccessRights& MasterRights();
bool LoggedOn();
// Nobody logged on; OwnRights back to right 0 allowed, rights 1 to 49 denied.
void LogOffClerk();
// Logged on without a clerk, every right allowed.
void LogOnMasterRights();

// Till-side right numbers 1 to 12 as the back office numbers its access
// areas; outside SQL mode, and for other numbers, unchanged.
int32_t MapAccessRight(int32_t right, bool sqlMode);

// A typed password as a number; none when the text is not a whole number
// (such a password matches nobody).
std::optional<int64_t> PasswordNumber(const QString& text);

// The service password is an installation setting: the machine store keeps
// a salted digest of it under "System Settings" (never the password), and
// with none set the service logon is off.
inline constexpr const char* kMasterPasswordDigest = "MasterPasswordDigest";
inline constexpr const char* kMasterPasswordSalt = "MasterPasswordSalt";
// Stores the digest of a password of digits; false when the text is not a
// number or the store refused. An empty text removes the setting.
bool SetMasterPassword(const QString& digits);

// The program option that sets it: "--set-master-password".
inline constexpr const char* kSetMasterPasswordOption = "--set-master-password";
// Asks for the password twice on the terminal (stdin, not echoed when it is
// a terminal; prompts and answers on stderr) and stores its digest; an
// empty entry removes the setting. Answers the program's exit code: 0 when
// stored, 1 when the entries differ, are no number, or the store refused.
// Runs before and instead of the server.
int SetMasterPasswordFromTerminal();
bool MasterPasswordAccepted(std::optional<int64_t> password);

// Where the logon finds its clerks. The defaults: the local Clerks table and
// the clerk type store in file mode; SQL mode needs the back office's clerk
// look-up installed (none installed: no clerk matches).
using ClerkTypeRights = std::function<std::optional<AccessRights>(int32_t clerkType)>;
using BackOfficeClerkLookup =
    std::function<std::vector<BackOfficeClerk>(bool byName, const QString& name, int32_t id)>;
void setBackOfficeClerkLookup(BackOfficeClerkLookup lookup);
void setClerkTypeRights(ClerkTypeRights rights);  // nullptr: the clerk type store
std::optional<AccessRights> RightsOfClerkType(int32_t clerkType);

struct LogonAttempt {
    bool byName = false;
    QString name;
    int32_t id = 0;
    QString password;
};

enum class LogonOutcome { Clerk, Master, Refused };
struct LogonResult {
    LogonOutcome outcome = LogonOutcome::Refused;
    QString hint;  // the logoff button's hint after a logon ("Logoff <name>")
};

// Checks the attempt and sets LogonClerk (nobody logged on when refused).
// File mode reads the Clerks table of db through a parameterised query.
// Every service logon posts a journalled activity line.
LogonResult CheckLogonCredentials(const LogonAttempt& attempt, bool sqlMode, platform::LocalDatabase* db);

// Whether the local Clerks table has no rows (file mode: nobody must log on).
bool ClerksTableEmpty(platform::LocalDatabase& db);

} // namespace shell
