#pragma once
// The text of an insert of several rows in one statement. Any thread.

#include <cstddef>

#include <QString>

namespace platform {

// `head`, then `row` (its markers) `count` times, joined by commas; the
// caller adds what follows.
inline QString RowsText(const QString& head, const QString& row, size_t count) {
    QString text = head;
    text.reserve(head.size() + qsizetype(count) * (row.size() + 2));
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += QStringLiteral(", ");
        text += row;
    }
    return text;
}

} // namespace platform
