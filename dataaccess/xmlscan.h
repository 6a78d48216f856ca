#pragma once
// The datapacket scanner. Tills write their sale, suite-order and
// till-online packets as a small fixed XML vocabulary with values written
// as they are (no character entities), so the packets are taken apart by
// plain substring search, never by an XML parser: markers and attribute
// names match case-sensitively, byte for byte; a value ends at the next
// double quote.
//
// Bounds: a packet longer than kMaxDatapacket is refused before scanning,
// and every helper reports a block or element whose end marker is missing
// (a packet cut short), so a reader refuses the packet rather than storing
// part of it. Numbers are read with "." as the decimal separator whatever
// the locale: the tills write ".".
//
// Threads: plain functions on their arguments.

#include <QString>

namespace dataaccess::xml {

inline constexpr qsizetype kMaxDatapacket = 4 * 1024 * 1024;

struct TScan {
    QString value;
    bool cut = false; // the start marker was found and the end marker was not
};

// The text after the first start marker up to the first end marker after
// it (the whole rest, and cut, when there is none); empty without the start.
TScan BetweenScan(const QString& start, const QString& end, const QString& text);
inline QString Between(const QString& start, const QString& end, const QString& text) {
    return BetweenScan(start, end, text).value;
}

// The value of the first attribute written exactly name="value".
QString FieldValue(const QString& name, const QString& text);
// Decimal integer; empty, invalid or out-of-range text gives 0.
int32_t FieldValueAsInt(const QString& name, const QString& text);
// Decimal number with "."; empty or invalid text gives 0.
double FieldValueAsFloat(const QString& name, const QString& text);
double TextAsFloat(const QString& text);
int32_t TextAsInt(const QString& text);

// The next element's inner text (between start and end); the element is
// removed from the text: every identical copy (ExtractAll, the till-online
// reader's form) or the first only (ExtractFirst, the sale and suite-order
// readers' form). An empty value ends a reader's loop and leaves the text;
// an element without its end marker sets cut and leaves the text.
QString ExtractAll(const QString& start, const QString& end, QString& text, bool& cut);
QString ExtractFirst(const QString& start, const QString& end, QString& text, bool& cut);

// A flag such as "<DETAILED/>" counts when it stands as a whole word in the
// text: a space or the start before it, a space or the end after it.
bool HasFlag(const QString& flag, const QString& text);

} // namespace dataaccess::xml
