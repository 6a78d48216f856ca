/*
 * Promotes a byte to int for QString::number, so 7 gives "7".
 */
#include "sales/saleobjects.h"

namespace sales {

QString ByteToStr(uint8_t value) { return QString::number(value); }

} // namespace sales
