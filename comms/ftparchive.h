#pragma once
// The exchange's ZIP archives, through libzip: packed with the shared
// archive password (AES-256), members by their plain file names, and
// unpacked flat into a folder, without the members' folder parts.
//
// Unpacking is checked before anything reaches the folder: every member is
// read whole into a temporary folder beside it (the checksums verified, the
// sizes counted as read, not as the archive claims), and only an archive
// that unpacks whole is moved in. An AES member that stores no CRC (AE-2,
// as other archivers write it), deflated or stored, is checked by its
// authentication code alone, as the format has it; a stored one is checked
// whole before any of it is decrypted. An archive is refused whole when it is
// damaged, the password is wrong, a member's name climbs out of its folder
// ("..", an absolute path) or is not a safe file name, or it unpacks to more
// than the limits below (a zip bomb). Any thread; no state.

#include <cstdint>
#include <QString>
#include <QStringList>

namespace comms {

struct UnpackLimits {
    int64_t maxTotalBytes = int64_t(512) << 20;
    int maxMembers = 10000;
};

enum class ArchiveResult { Ok, CannotWrite, Damaged, WrongPassword, Refused };

// Packs the files (full paths) into zipPath, each under its file name.
ArchiveResult PackArchive(const QString& zipPath, const QStringList& files, const QString& password, QString& why);

// Unpacks into folder (made when missing); the files it wrote in names.
ArchiveResult UnpackArchive(const QString& zipPath, const QString& folder, const QString& password, QString& why,
                            QStringList* names = nullptr, const UnpackLimits& limits = {});

} // namespace comms
