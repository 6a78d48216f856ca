#pragma once
// The clerk and job records read from and written to their local tables
// through bound statements: a query row seen as the records' row data set,
// and a data set that collects what a record saves so that it goes into an
// update or an insert with every value bound. Time-stamp columns ("DOB",
// "DateTime") travel as the record's day numbers and are stored as the
// table's time stamps. Main thread only.

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

#include "localdb/writers.h"
#include "platform/localtables.h"
#include "tillstore/rowdataset.h"

namespace setup::tills::clerkrows {

// The current row of an open select.
class QueryRow : public tillstore::RowDataset {
public:
    explicit QueryRow(platform::LocalQuery& q) : q_(q) {}
    void open() override {}
    QVariant value(const QString& column) const override;
    void edit() override {}
    void setValue(const QString&, const QVariant&) override {}
    void post() override {}
    void cancel() override {}

private:
    platform::LocalQuery& q_;
};

// The values a record saves, in its order.
class CollectedRow : public tillstore::RowDataset {
public:
    void open() override {}
    QVariant value(const QString&) const override { return {}; }
    void edit() override { values.clear(); }
    void setValue(const QString& column, const QVariant& value) override;
    void post() override {}
    void cancel() override { values.clear(); }
    QList<localdb::ColumnValue> values;
};

// Every row of a table, in ID order, each handed to `row`.
void ForEachTableRow(platform::LocalQuery& q, const QString& table,
                     const std::function<void(tillstore::RowDataset&)>& row);
// Deletes the table's rows whose ID is 0.
void DeleteZeroRows(platform::LocalQuery& q, const QString& table);
// Whether the table holds a row of that ID.
bool RowExists(platform::LocalQuery& q, const QString& table, int32_t id);
// The row `id` gets the saved values (updated, or inserted when there is
// none); throws on any error.
void WriteRow(platform::LocalQuery& q, const QString& table, int32_t id, const QList<localdb::ColumnValue>& values);
void DeleteRow(platform::LocalQuery& q, const QString& table, int32_t id);

} // namespace setup::tills::clerkrows
