#pragma once
// Conversion of record files written in an older record layout. A layout
// is named by its layout version and build, (V, B); a layout is before
// (v, b) when V < v, or V == v and B < b. The old record size comes from
// the file's layout block or, for the oldest layouts and for keypads, from
// the size table of each kind; each kind then has its upgrade rules.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>

namespace tillstore {

class ListStruct;

struct LayoutId {
    uint16_t version = 0;
    uint32_t build = 0;
    bool before(uint16_t v, uint32_t b) const { return version < v || (version == v && build < b); }
};

// The current layout of the store the records go to.
struct CurrentLayout {
    int16_t code = 0;
    uint32_t baseSize = 0;
    uint16_t countOffset = 0;   // 0: no variable part
    uint16_t elementSize = 1;
};

struct ConversionPlan {
    LayoutId layout;
    bool magicOk = false;       // false: the records start at byte 0
    uint32_t oldRecordSize = 0;
    uint32_t oldElementSize = 1;
    bool convert = false;       // apply the kind's upgrade rules
    bool dropRecords = false;   // the old records are not carried over
};

// What the old file's 40-byte layout block says about reading it, or
// nothing when the file cannot be converted without guessing (why says so).
std::optional<ConversionPlan> PlanConversion(const CurrentLayout& current, const QByteArray& oldLayoutBlock,
                                             QString* why = nullptr);

// The record area (everything after the 150-byte header) of the converted
// file, from the whole old file; nothing when it cannot be converted.
std::optional<QByteArray> ConvertRecordImages(const CurrentLayout& current, const QByteArray& oldLayoutBlock,
                                              const QByteArray& oldFile, QString* why = nullptr);

} // namespace tillstore
