#pragma once
// The current row of a local table as the record row loaders and savers see
// it. The local database layer implements it over its tables; every step
// throws std::exception (std::runtime_error) when it fails, so a loader can
// stop where it is and a saver can cancel its edit.

#include <QString>
#include <QVariant>

namespace tillstore {

class RowDataset {
public:
    virtual ~RowDataset() = default;
    virtual void open() = 0;
    // The column's value on the current row; a null QVariant for a null
    // column; throws when the column does not exist or no row is current.
    virtual QVariant value(const QString& column) const = 0;
    virtual void edit() = 0;
    virtual void setValue(const QString& column, const QVariant& value) = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
};

// Conversions that throw like the dataset does when a value is not a number;
// a null column (whatever type its driver gives it) reads as 0.
int64_t rowInteger(const QVariant& v);
double rowDouble(const QVariant& v);

} // namespace tillstore
