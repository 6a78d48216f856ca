/*
 * Moves rows between local tables and row data sets with the values bound. Reading hands each
 * callback a QueryRow, which is valid only during that call and turns stamps into day numbers. For
 * saving, a record fills a CollectedRow, which turns them back, and WriteRow binds the list. Table
 * names are joined in as text, because SQL cannot bind a name.
 */
#include "setup/tills/clerkrows.h"

#include "components/workingstores.h"
#include "platform/datetime.h"

namespace setup::tills::clerkrows {

namespace {
bool isStamp(const QString& column) {
    return column.compare(QLatin1String("DOB"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0;
}
} // namespace

QVariant QueryRow::value(const QString& column) const {
    const QVariant v = q_.field(column);
    // An empty cell stays null: the readers take it as no text or number 0,
    // whatever type the driver gives the null (the file positions tell it
    // apart).
    if (v.isNull()) return QVariant();
    if (!isStamp(column)) return v;
    // A stamp may arrive as a date-time or as text. One that cannot be read becomes 0.0, unlike an
    // empty cell, which stays null.
    const QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : platform::timestampFromText(v.toString());
    return dt.isValid() ? QVariant(platform::toDateTimeValue(dt)) : QVariant(0.0);
}

void CollectedRow::setValue(const QString& column, const QVariant& value) {
    if (isStamp(column)) {
        // Converted while collecting, so WriteRow can bind the list as it stands.
        values.append({column, platform::fromDateTimeValue(value.toDouble())});
        return;
    }
    values.append({column, value});
}

void ForEachTableRow(platform::LocalQuery& q, const QString& table,
                     const std::function<void(tillstore::RowDataset&)>& row) {
    components::ForEachBoundRow(q, {QStringLiteral("select * from ") + table, QStringLiteral("order by ID")}, {},
                                [&](platform::LocalQuery& at) {
                                    QueryRow r(at);
                                    row(r);
                                });
}

void DeleteZeroRows(platform::LocalQuery& q, const QString& table) {
    components::ExecBound(q, {QStringLiteral("delete from ") + table, QStringLiteral("where ID = 0")});
}

bool RowExists(platform::LocalQuery& q, const QString& table, int32_t id) {
    bool found = false;
    // The callback runs only for a returned row, so an empty result leaves found false.
    components::ForEachBoundRow(q, {QStringLiteral("select ID from ") + table, QStringLiteral("where ID = :id")},
                                {{QStringLiteral("id"), id}}, [&](platform::LocalQuery&) { found = true; });
    return found;
}

void WriteRow(platform::LocalQuery& q, const QString& table, int32_t id, const QList<localdb::ColumnValue>& values) {
    // No updated row is taken as a missing ID. The insert is given no separate ID, so the values
    // must contain it.
    if (localdb::UpdateRow(q, table, values, QStringLiteral("ID"), id) == 0) localdb::InsertRow(q, table, values);
    localdb::FinishQuery(q);
}

void DeleteRow(platform::LocalQuery& q, const QString& table, int32_t id) {
    components::ExecBound(q, {QStringLiteral("delete from ") + table, QStringLiteral("where ID = :id")},
                          {{QStringLiteral("id"), id}});
}

} // namespace setup::tills::clerkrows
