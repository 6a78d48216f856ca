#pragma once
// The one card-number mask of the program: a card number as journals, logs
// and every display show it, by its last four characters only, the rest as
// "*". Surrounding blanks are dropped first; a text of four characters or
// fewer is shown as it is. Any thread.

#include <QByteArray>
#include <QString>

namespace services {

// "************1234" for "4111111111111234".
QString MaskedCardNumber(const QString& number);
QString MaskedCardNumber(const QByteArray& number);
inline QString MaskedCardNumber(const char* number) { return MaskedCardNumber(QByteArray(number)); }

} // namespace services
