/*
 * Saves seats, seat configurations, their item names and their ranges. Each save updates the row
 * with the given ID and inserts one when the update matched none, so an ID that no row has means a
 * new entry. Where Deleted is looked at, it comes first and removes the row instead.
 */
#include "localdb/seatrows.h"

#include "localdb/writers.h"

namespace localdb {

namespace {
// A table name cannot be a bound parameter, so it is joined into the statement and has to be a
// fixed name; the ID is bound.
void deleteById(LocalQuery& q, const QString& table, int32_t id) {
    RunStatement(q, {QStringLiteral("delete from ") + table, QStringLiteral("where ID = :id")}, {{QStringLiteral("id"), id}});
}
} // namespace

// seat.ID changes only after a committed insert. A seat with ID 0 matches no row, is inserted, say
// as row 12, and leaves with ID 12, so the next save updates that row.
bool SaveSeatToDB(LocalQuery& q, Seat& seat) {
    return Writer(q, [&] {
        if (seat.Deleted) {
            deleteById(q, QStringLiteral("tblSeat"), seat.ID);
            return true;
        }
        const QString text = seat.Description.left(SeatTextLength);
        platform::LocalTransaction t(q.database());
        if (UpdateRow(q, QStringLiteral("tblSeat"), {{"Description", text}}, QStringLiteral("ID"), seat.ID) == 0) {
            InsertRow(q, QStringLiteral("tblSeat"), {{"Description", text}});
            // The row just inserted, not the highest number: another
            // configuration may have been added after it.
            const qint64 id = q.lastInsertId().toLongLong();
            // Leaves before the commit, so the insert is not kept and seat.ID stays as it was.
            if (id <= 0) return false;
            t.commit();
            seat.ID = int32_t(id);
            return true;
        }
        t.commit();
        return true;
    });
}

// SeatConfigID and SeatConfigItemID are written only on insert; a later save changes just Enabled
// and SLength. item is const, so the caller does not get the new row's ID.
bool SaveSeatConfigToDB(LocalQuery& q, const SeatConfig& item) {
    return Writer(q, [&] {
        if (item.Deleted) {
            deleteById(q, QStringLiteral("tblSeatConfig"), item.ID);
            return true;
        }
        if (UpdateRow(q, QStringLiteral("tblSeatConfig"), {{"Enabled", int(item.Enabled)}, {"SLength", item.SLength}},
                      QStringLiteral("ID"), item.ID) == 0)
            InsertRow(q, QStringLiteral("tblSeatConfig"),
                      {{"SeatConfigID", item.SeatConfigID}, {"SeatConfigItemID", item.SeatConfigItemID},
                       {"Enabled", int(item.Enabled)}, {"SLength", item.SLength}});
        return true;
    });
}

// Looks the row up by SeatConfigItemID, not by ID as the other saves do. The insert does not write
// that number: the table gives the row its own ID.
bool SetSeatConfigItemDescriptionInDB(LocalQuery& q, const SeatConfig& item) {
    return Writer(q, [&] {
        const QString text = item.Description.left(SeatTextLength);
        if (UpdateRow(q, QStringLiteral("tblSeatConfigItems"), {{"Description", text}}, QStringLiteral("ID"),
                      item.SeatConfigItemID) == 0)
            InsertRow(q, QStringLiteral("tblSeatConfigItems"), {{"Description", text}});
        return true;
    });
}

bool SaveSeatConfigRangeToDB(LocalQuery& q, const ConfigRanges& range) {
    return Writer(q, [&] {
        if (range.Deleted) {
            deleteById(q, QStringLiteral("tblSeatConfigRanges"), range.ID);
            return true;
        }
        const QString start = range.Start.left(SeatTextLength), finish = range.Finish.left(SeatTextLength);
        // An update leaves SeatConfigID alone, so a range stays with the configuration it was
        // inserted for.
        if (UpdateRow(q, QStringLiteral("tblSeatConfigRanges"), {{"Start", start}, {"Finish", finish}},
                      QStringLiteral("ID"), range.ID) == 0)
            InsertRow(q, QStringLiteral("tblSeatConfigRanges"),
                      {{"SeatConfigID", range.SeatConfigID}, {"Start", start}, {"Finish", finish}});
        return true;
    });
}

} // namespace localdb
