#pragma once
// Machine texts of the card code and its neighbours: dates with fixed
// separators whatever the locale, and printable-ASCII filtering.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace cards {

// "dd.MM.yyyy HH:mm:ss" (24-hour clock).
QString FormatDottedDateTime(const QDateTime& dt);
// "dd.MM.yyyy".
QString FormatDottedDate(const QDateTime& dt);
// The text without any byte outside 0x20 to 0x7E.
QByteArray StripNonPrintable(const QByteArray& text);
QString StripNonPrintable(const QString& text);

// Cents as "%.2f" of their absolute value over 100, always with a point.
QByteArray CentsText(int64_t cents);
// The signed form of the same ("-12.34").
QByteArray SignedCentsText(int64_t cents);

} // namespace cards
