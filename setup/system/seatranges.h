#pragma once
// The ranges of numbers a seat numbering item accepts: a start and a finish
// of exactly the item's length, digits only (numeric) or letters only
// (alpha).

#include <QString>

namespace setup::system {

enum class SeatRangeKind : int { Numeric = 0, Alpha = 1 };

// Both texts cut to `length` characters (0 or less counts as 2, at most 39),
// every character of the wrong kind replaced by the fill character ('0' or
// 'A') and the fill character put in front up to the length: numeric,
// length 4: "12" gives "0012", "1x3" gives "0103"; alpha, length 3: "B"
// gives "AAB".
void NormalizeSeatRange(QString& start, QString& finish, int length, SeatRangeKind kind);
// Alpha when the text starts with a letter.
SeatRangeKind SeatRangeKindOf(const QString& start);

} // namespace setup::system
