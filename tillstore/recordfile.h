#pragma once
// The record file format: a 150-byte header (readable text, a 40-byte
// layout block, 10 reserved bytes) followed by the records of one kind.
// The layout block says which record layout wrote the file; only files of
// the current layout are read directly, any other is converted first.
// Used by the writer and the reader alike.

#include <cstdint>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include "platform/bytes.h"

namespace tillstore::recordfile {

constexpr int HeaderSize = 150;       // records start here
constexpr int HeaderTextSize = 100;   // bytes 0-99
constexpr int LayoutOffset = 100;     // bytes 100-139
constexpr int LayoutSize = 40;
constexpr int ReservedOffset = 140;   // bytes 140-149: copy of the first text bytes
constexpr int ReservedSize = 10;

// Offsets inside the layout block.
constexpr int MagicOffset = 0;        // "721205" and its zero byte
constexpr int MagicSize = 7;
constexpr int LegacyBuildOffset = 19; // byte; non-zero replaces the build at 36
constexpr int ReservedWordOffset = 20;
constexpr int VersionOffset = 22;     // 16-bit
constexpr int BaseSizeOffset = 24;    // 32-bit
constexpr int CountOffsetOffset = 28; // 32-bit
constexpr int ElementSizeOffset = 32; // 32-bit
constexpr int BuildOffset = 36;       // 32-bit

constexpr char Magic[] = "721205";
// The current record layout. These are the layout's own numbers, not the
// program's version (which the header text shows): they change only when a
// record layout changes, and the conversion of older files is keyed on them.
constexpr uint16_t CurrentVersion = 104;
constexpr uint32_t CurrentBuild = 48;

// Fills a 40-byte block with the current layout values; base size, count
// offset and element size are 0 for the caller to store.
void InitListFileLayout(platform::ByteView block);

// The layout block as the reader settles it.
struct LayoutInfo {
    bool magicOk = false;
    uint16_t version = 0;     // 0 when the magic text is missing
    uint32_t build = 0;       // legacy byte when non-zero, else the build field
    uint32_t baseSize = 0;
    uint32_t countOffset = 0;
    uint32_t elementSize = 0;
    bool isCurrent() const { return magicOk && version == CurrentVersion && build == CurrentBuild; }
};
LayoutInfo ReadLayout(const QByteArray& block);

// The whole 150-byte header of a list with the given layout, dated `when`.
// The date is day-month-year when dayFirst, else month-day-year.
QByteArray BuildHeader(uint32_t baseSize, uint32_t countOffset, uint32_t elementSize,
                       const QString& title, const QDateTime& when, bool dayFirst);

} // namespace tillstore::recordfile
