#include "tillstore/rowdataset.h"

#include <stdexcept>

namespace tillstore {

int64_t rowInteger(const QVariant& v) {
    // An empty column reads as 0, as a number field with no value does.
    if (v.isNull()) return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) throw std::runtime_error("column value is not an integer");
    return n;
}

double rowDouble(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw std::runtime_error("column value is not a number");
    return d;
}

} // namespace tillstore
