#include "tillstore/rowdataset.h"

#include <stdexcept>

namespace tillstore {

int64_t rowInteger(const QVariant& v) {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) throw std::runtime_error("column value is not an integer");
    return n;
}

double rowDouble(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw std::runtime_error("column value is not a number");
    return d;
}

} // namespace tillstore
