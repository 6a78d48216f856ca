#pragma once
// What an FTP site needs beyond its record (tillstore::FTPStruct): its
// password and whether the session is protected with TLS (FTPS), and the
// archive password that stores and head office share. They live in one
// owner-only file in the program folder, "FtpSites.dat", the passwords
// scrambled; the record's own password field is left empty, so no password
// lies in clear in the site store or reaches a log.
//
// The communications dialog writes the store (SetFtpSiteSecret,
// SetFtpArchivePassword); the FTP exchange reads it. Main thread; every
// write replaces the file whole (atomic replace, mode 0600).

#include <cstdint>
#include <optional>
#include <QString>

namespace comms {

struct FtpSiteSecret {
    QString password;      // when set, used in place of the record's
    bool useTls = false;   // FTPS: the session is refused unless TLS is taken
};

// The password a site record's password field holds: the scrambled form
// descrambled, an older plain text as it stands.
QString FtpRecordPassword(const QString& stored);
QString FtpRecordPasswordToStore(const QString& password);

// The file's path in the program folder.
QString FtpSecretsPath();

// The site's entry; an empty password and no TLS when it has none.
FtpSiteSecret FtpSiteSecretOf(uint16_t site);
// Stores (or, with an empty password and no TLS, drops) the site's entry.
// False when the file cannot be written; a file that exists but cannot be
// read is kept aside first and the journal says so.
bool SetFtpSiteSecret(uint16_t site, const FtpSiteSecret& secret);

// The archive password: exactly six digits. nullopt while none is set.
std::optional<QString> FtpArchivePassword();
// False (nothing stored) unless the text is six digits. A password stored
// gives every archive refused so far another try (FtpRefusedArchivesPath).
bool SetFtpArchivePassword(const QString& sixDigits);

// The exchange's list of fetched archives it could not unpack, by their
// server path and listing stamp: such an archive is not fetched again
// until its listing line changes or a new archive password is set.
QString FtpRefusedArchivesPath();
bool IsValidArchivePassword(const QString& text);

} // namespace comms
