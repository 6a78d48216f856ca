/*
 * Masks by length alone after trimming: ten characters give six asterisks and the last four, inner
 * blanks counting as characters.
 */
#include "services/cardmask.h"

namespace services {

QString MaskedCardNumber(const QString& number) {
    const QString n = number.trimmed();
    if (n.size() <= 4) return n;
    return QString(n.size() - 4, QLatin1Char('*')) + n.right(4);
}

QString MaskedCardNumber(const QByteArray& number) { return MaskedCardNumber(QString::fromLatin1(number)); }

} // namespace services
