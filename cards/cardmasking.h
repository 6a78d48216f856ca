#pragma once
// Card numbers as the card code's log lines and journal lines show them:
// through the program's one card-number mask (the last four digits).

#include <QByteArray>
#include <QString>

#include "dispatch/tipstakings.h"

namespace cards {

inline QString MaskedCardText(const QByteArray& number) { return dispatch::MaskedCardNumber(number); }

} // namespace cards
