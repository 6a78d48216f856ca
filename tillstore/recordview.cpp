/*
 * Reads the platform clock and builds default record names.
 */
#include "tillstore/recordview.h"

#include "platform/clock.h"

namespace tillstore {

QDate today() { return platform::clock().now().date(); }
QDateTime nowDateTime() { return platform::clock().now(); }

// The number wraps at 16 bits: 65537 is written as 1.
QString numberedName(const QString& word, unsigned number, bool cut13) {
    return (cut13 ? word.left(13) : word) + QLatin1Char(' ') + QString::number(uint16_t(number));
}

} // namespace tillstore
