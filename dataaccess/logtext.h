#pragma once
// Numbers in the calls' log lines, written as printf's "%f" writes them (six
// decimals, "." whatever the locale), without a format text parsed at each
// call.

#include <QString>

namespace dataaccess {

inline QString LogFixed(double v) { return QString::number(v, 'f', 6); }

} // namespace dataaccess
