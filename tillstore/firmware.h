#pragma once
// Till code (firmware) images: the version a code file carries, and whether
// a till runs the code version its record requires.
//
// An image is scanned for two kinds of text mark:
//  - a version tag: digit "." digit digit, one revision byte, "KELVO";
//    its value is d x 100 + dd and counts from 501 on;
//  - a family marker of 14 bytes, e.g. "BQ-1.02.03-KVZ", whose value is the
//    five digits as one number (10203).

#include <cstdint>
#include <stdexcept>
#include <QByteArray>
#include <QString>

namespace tillstore {

class TillStruct;

// Image kinds: 1 a version tag only, 12 a family marker; 0 asks for no check.
enum FirmwareKind : int { fkNoCheck = 0, fkVersionTag = 1, fkFamilyMarker = 12 };

// The code file could not be opened; callers that must survive it test the
// file's existence first.
class FirmwareFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the whole file and scans it. The outputs are set to 0 first; on
// success version is the tag's value (0 without one) and build the family
// marker's value or, for a kind-1 image, the tag's revision byte. True when
// the image is of the expected kind (and a kind-1 image carries a version).
// family gets the matched marker's family code (0 SR/KVZ, 1 SR/ROM, 2 BQ,
// 3 KM) even when the answer is false. Throws FirmwareFileError when the
// file cannot be opened.
bool ScanFirmwareImage(const QString& path, uint16_t& version, uint16_t& build, int expectedKind, uint16_t& family);
// The scan itself, over an image already in memory.
bool ScanFirmwareBytes(const QByteArray& image, uint16_t& version, uint16_t& build, int expectedKind,
                       uint16_t& family);

// 1 when the till runs another code version (or build) than its record
// requires, else 0. Device types 7 and 9 never differ.
int TillCodeVersionDiffers(const TillStruct& till);

} // namespace tillstore
