#pragma once
// The button update file: the base name of the till data files followed by
// ".cnb", in the program folder; a sequence of 44-byte records, no header.
// Each till's button update position (word 260 of its record) is the
// 0-based number of the next record it is to receive.

#include "tillstore/recordview.h"

namespace tillstore {

class ButtonUpdateRecord : public RecordView {
public:
    static constexpr size_t Size = 44;
    using RecordView::RecordView;
    TS_I32(key, setKey, 0)
    TS_I16(kind, setKind, 22)
    TS_U16(sequence, setSequence, 32)
};

// Kind arguments of the removal filter.
constexpr int ButtonKindAny = 999;       // every record of the key
constexpr int ButtonKindExact = 997;     // the record's kind, no limit
constexpr int ButtonKindAnyMarker = -17; // the key's records of kind 999

QString ButtonUpdateFileName();  // BaseName() + ".cnb"

} // namespace tillstore
