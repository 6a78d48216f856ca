#pragma once
// Lines of the day's audit journals ("ajl"): the header line that stamps a
// till's entry, then the entry itself. Each line is formatted into a buffer
// of its own call, so writers on several threads never mix their lines.
//
// Every write opens the day's journals anew (the main journal and one per
// audit-journal definition, through the dated-file layer), appends the lines
// to all of them and closes them again. A write that cannot open the
// journals writes nothing and answers false; the Write... forms try 100
// times before they report "Error: Unable to write to AJL file!".
//
// Any thread.

#include <cstdint>
#include <optional>
#include <QByteArray>

#include "tillstore/daterecords.h"

namespace dispatch {

// "H, <till>, -1, hh, mm, dd, mm, yyyy[, value]" with hour and minute
// space-padded to two places, day and month zero-padded.
QByteArray AJLHeaderLine(uint16_t tillId, const tillstore::TimeRecord& time, const tillstore::DateRecord& date,
                         std::optional<uint32_t> value = std::nullopt);
QByteArray AJLMoneyLine(uint32_t member, int32_t amount);
// The text as given (callers escape it).
QByteArray AJLPortTextLine(uint16_t tillId, uint16_t port, const QByteArray& text);
QByteArray AJLPortTextMissingLine(uint16_t tillId, uint16_t port);
QByteArray AJLKeypadLine(uint16_t tillId, uint32_t value);
// The till's text with every unprintable byte, comma and double quote as a
// hex escape, so the line stays one line of three fields.
QByteArray AJLFunctionLine(uint16_t code, const QByteArray& text);

// Appends the text to every journal of today; false when they cannot be
// opened.
bool WriteAJLText(const QByteArray& text);

bool WriteAJLHeaderAndMoney(uint16_t tillId, uint16_t area, uint32_t member, int32_t amount);
// Text null: the port-text-missing line.
bool TryWriteAJLPortText(uint16_t tillId, uint16_t port, const QByteArray* text);
void WriteAJLPortText(uint16_t tillId, uint16_t port, const QByteArray* text);
bool TryWriteAJLKeypadLine(uint16_t tillId, uint32_t value);
bool TryWriteAJLFunctionText(uint16_t tillId, uint16_t code, const QByteArray& text);
void WriteAJLFunctionText(uint16_t tillId, uint16_t code, const QByteArray& text);

// A till's text for a journal line: every unprintable byte, comma and
// double quote as a hex escape, at most maxLength bytes, so the line stays
// one line of its fields.
QByteArray EscapeAJLText(const QByteArray& text, int maxLength);

// The most negative value has no positive counterpart and stays as it is.
inline int32_t AbsValue(int32_t n) { return n < 0 ? int32_t(0u - uint32_t(n)) : n; }

} // namespace dispatch
