/*
 * Writes clerks' clock entries and tills' boot-log rows to the local database, with input that
 * makes no row turned down by false before anything is written.
 */
#include "localdb/clockrows.h"

#include "localdb/writers.h"
#include "platform/datetime.h"
#include "tillstore/recordview.h"
#include "tillstore/tillrecords.h"

namespace localdb {

bool SaveClerkClockDataToDB(LocalQuery& q, const tillstore::ClerkClockStruct& e, int32_t rowId) {
    return Writer(q, [&] {
        // This comes before the date check, so a deletion needs no valid time. It reports true
        // even when no row has that ID.
        if (e.ClerkID == 0) {
            RunStatement(q, {"delete from tblClerkClockData", "where ID = :id"}, {{"id", rowId}});
            return true;
        }
        // Checked before the first write, so a refused entry leaves the table as it was: 23:59:59
        // passes, 24:00:00 does not.
        if (!platform::isValidDate(e.Year, e.Month, e.Day) || e.Hour > 23 || e.Minute > 59 || e.Second > 59)
            return false;
        const QDateTime when(QDate(e.Year, e.Month, e.Day), QTime(e.Hour, e.Minute, e.Second));
        const QList<ColumnValue> values{{"ClerkID", e.ClerkID},
                                        {"TillID", e.TillID},
                                        {"LocationID", e.LocationID},
                                        {"Type", e.Type},
                                        {"DateTime", when},
                                        {"JobTypeID", e.JobTypeID},
                                        {"PreviousHoursWorked", Fixed(e.PreviousHoursWorked)},
                                        {"JobDescription", e.JobDescription.left(tillstore::ClockJobDescriptionLength)},
                                        {"Rate", Fixed(e.Rate)},
                                        {"OT_Hours1", Fixed(e.OT_Hours1)},
                                        {"OT_Rate1", Fixed(e.OT_Rate1)},
                                        {"OT_Hours2", Fixed(e.OT_Hours2)},
                                        {"OT_Rate2", Fixed(e.OT_Rate2)}};
        // An update that changed no row falls through to the insert. The new row does not take
        // rowId, as values holds no ID column.
        if (UpdateRow(q, "tblClerkClockData", values, "ID", rowId) == 0) InsertRow(q, "tblClerkClockData", values);
        return true;
    });
}

bool InsertBootLogToDB(LocalQuery& q, const tillstore::TillStruct* till, int32_t resetType) {
    // The order matters: tillId() is read only once there is a record behind the till.
    if (!till || !till->data() || till->tillId() == 0) return false;
    return Writer(q, [&] {
        QDateTime now = tillstore::nowDateTime();
        // Whole seconds only: 10:15:30.480 is stored as 10:15:30.000.
        now = now.addMSecs(-now.time().msec());
        InsertRow(q, "tblBootLog",
                  {{"DateTime", now},
                   {"TillID", int(till->tillId())},
                   {"Version", tillstore::FormatTillCodeVersion(*till).trimmed().left(40)},
                   {"LastSaleID", int(till->bytes().u16(bootlog::LastSaleOffset))},
                   {"LastClerkID", int(till->bytes().u16(bootlog::LastClerkOffset))},
                   {"ResetType", resetType}});
        return true;
    });
}

} // namespace localdb
