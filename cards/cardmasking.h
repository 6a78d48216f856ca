#pragma once
// Card numbers as the card code's log lines and journal lines show them:
// through the program's one card-number mask.

#include <QByteArray>
#include <QString>

#include "services/cardmask.h"

namespace cards {

inline QString MaskedCardText(const QByteArray& number) { return services::MaskedCardNumber(number); }

} // namespace cards
