/*
 * Finds the version and build in a till code image and compares a till's running code with what
 * its record requires. ScanFirmwareImage reads the file and hands the bytes to ScanFirmwareBytes,
 * which walks them once, looking for tags and markers at every position. Version and build are
 * handed out only on success, while family is written as soon as a marker matches.
 */
#include "tillstore/firmware.h"

#include <cstring>

#include "platform/files.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

namespace {

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

struct Marker {
    const char* family;
    const char* tail;
    uint16_t code;
    bool endsWalk;  // ends the walk at once
};
// SR is listed with two tails, so family and tail must both match before the code is known.
const Marker markers[] = {
    {"SR", "KVZ", 0, false},
    {"BQ", "KVZ", 2, false},
    {"KM", "KVZ", 3, false},
    {"SR", "ROM", 1, true},
};
constexpr qsizetype MarkerSize = 14;
constexpr qsizetype TagSize = 10;

// "FF-a.bc.de-TTT" at p: the value a x 10000 + bc x 100 + de.
bool markerAt(const uint8_t* p, const Marker& m, uint16_t& value) {
    if (std::memcmp(p, m.family, 2) != 0 || p[2] != '-' || p[4] != '.' || p[7] != '.' || p[10] != '-') return false;
    for (int i : {3, 5, 6, 8, 9})
        if (!isDigit(p[i])) return false;
    if (std::memcmp(p + 11, m.tail, 3) != 0) return false;
    // The cast keeps 16 bits, so values up to 65535 (6.55.35) are held as they stand.
    value = uint16_t((p[3] - '0') * 10000 + ((p[5] - '0') * 10 + (p[6] - '0')) * 100 + (p[8] - '0') * 10 + (p[9] - '0'));
    return true;
}

} // namespace

bool ScanFirmwareBytes(const QByteArray& image, uint16_t& version, uint16_t& build, int expectedKind,
                       uint16_t& family) {
    version = build = family = 0;
    if (expectedKind == fkNoCheck) return true;
    const auto* d = reinterpret_cast<const uint8_t*>(image.constData());
    const qsizetype n = image.size();
    uint16_t foundVersion = 0, foundBuild = 0;
    bool versionAccepted = false;
    // Markers are looked for only while no build is known: an accepted tag's
    // revision byte is a build, so a marker behind it is not read.
    int detected = fkVersionTag;
    bool done = false;
    for (qsizetype i = 0; i < n && !done; ++i) {
        // Markers begin with a letter, so testing digits for a tag first passes over none of them.
        if (!versionAccepted && isDigit(d[i])) {
            // The length test must come first: the tag's last byte is d[i + 9].
            if (n - i >= TagSize && d[i + 1] == '.' && isDigit(d[i + 2]) && isDigit(d[i + 3]) &&
                std::memcmp(d + i + 5, "KELVO", 5) == 0) {
                // "5.07" gives 5 x 100 + 0 + 7 = 507; "5.00" gives 500, is passed over, and the
                // walk goes on to later tags.
                const uint16_t value = uint16_t((d[i] - '0') * 100 + (d[i + 2] - '0') * 10 + (d[i + 3] - '0'));
                if (value >= 501) {
                    versionAccepted = true;
                    foundVersion = value;
                    // A build known by now came from a marker, so nothing is left to find.
                    // Otherwise the revision byte becomes the build: 'C' gives 67.
                    if (foundBuild != 0) done = true;
                    else foundBuild = d[i + 4];
                }
            }
        } else if (foundBuild == 0 && n - i >= MarkerSize) {
            for (const Marker& m : markers) {
                uint16_t value;
                if (!markerAt(d + i, m, value)) continue;
                foundBuild = value;
                family = m.code;
                detected = fkFamilyMarker;
                // A KVZ marker met before any tag lets the walk go on to find the version; SR/ROM
                // stops it, so a tag behind that marker is not read.
                done = m.endsWalk || versionAccepted;
                break;
            }
        }
    }
    // detected starts as fkVersionTag, so an image without any mark would match kind 1 if
    // versionAccepted were not tested too. A marker image passes without a tag, with version 0.
    if (detected != expectedKind || (detected != fkFamilyMarker && !versionAccepted)) return false;
    version = foundVersion;
    build = foundBuild;
    return true;
}

bool ScanFirmwareImage(const QString& path, uint16_t& version, uint16_t& build, int expectedKind, uint16_t& family) {
    version = build = family = 0;
    if (expectedKind == fkNoCheck) return true;
    if (path.isEmpty()) return false;
    platform::FileLayer& fl = platform::files();
    platform::FileHandle fh(fl.open(path, O_RDONLY, platform::ShareMode::DenyWrite));
    if (!fh.valid()) throw FirmwareFileError("cannot open code file " + path.toStdString());
    const qint64 size = fl.size(fh.get());
    // A failed size query gives an empty buffer here and the throw below. An empty file is not an
    // error: it is scanned and answers false.
    QByteArray image(qsizetype(std::max<qint64>(size, 0)), '\0');
    if (size < 0 || (size > 0 && !platform::readExact(fh.get(), image.data(), size)))
        throw FirmwareFileError("cannot read code file " + path.toStdString());
    return ScanFirmwareBytes(image, version, build, expectedKind, family);
}

int TillCodeVersionDiffers(const TillStruct& till) {
    const uint8_t type = till.deviceType();
    if (type == 9 || type == 7) return 0;
    const uint16_t required = till.requiredCodeVersion();
    if (required == 0) return 0;
    const uint16_t requiredBuild = till.requiredSubVersion();
    if (till.codeVersion() != required) return 1;
    // The build counts only once the versions agree, and a required build of 0 or 32 switches its
    // comparison off.
    if (requiredBuild == 0 || requiredBuild == 32) return 0;
    // Builds from 10000 on are compared whole, smaller ones by their low byte: 323 (0x143) is
    // compared as 67.
    const uint16_t reported = till.build() >= 10000 ? till.build() : uint16_t(till.build() & 0xFF);
    return reported != requiredBuild ? 1 : 0;
}

} // namespace tillstore
