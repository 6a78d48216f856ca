#pragma once
// Texts that operators type for the tills (receipt header and trailer, the
// idle display, printer escape sequences) turned into what the till reads:
// CR LF line ends, NUL bytes where "\00" was written, display lines of 16
// characters in blocks of 32. The insert tokens are translated by
// tillstore::TranslateReceiptTokens.
//
// Texts are byte strings with their length: an encoded "~$" value or a
// "\00" escape puts a NUL byte inside a text, and nothing here ends a text
// at such a byte. Pure functions, any thread.

#include <QByteArray>

#include "tillstore/receipttext.h"

namespace updates {

// The printer text conversion is shared with the till side.
using tillstore::ConvertPrinterText;
// Each "\00" becomes a NUL byte.
QByteArray ConvertEscapedNuls(const QByteArray& source);

constexpr int IdleDisplayWidth = 96;
// The idle text laid out on the till display: positions 0 to 95, two lines
// of 16 characters per block of 32; "~4" and "~5" (date and time, which the
// till widens) shorten the first line of their block by 7 and 5. Answers
// the display bytes that count (at most 96).
QByteArray FormatIdleText(const QByteArray& idleText);

} // namespace updates
