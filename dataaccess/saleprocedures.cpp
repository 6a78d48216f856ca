// The bodies of the back-office procedures the datapackets and captured
// sales run: the online-till list, the captured-sale rows and their
// posting counts, the tag history and the event of a date. Each runs in one
// transaction of the procedure host (inside the caller's, as a savepoint),
// with its values bound; a new row takes the next free ID under the table's
// lock.
#include "dataaccess/module.h"
#include "dataaccess/orvanesales.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include <cmath>

#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace dataaccess {

namespace {
qint64 intArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; }
double floatArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toDouble() : 0.0; }
QString textArg(const TSqlValues& a, size_t i) { return i < a.size() ? a[i].value.toString() : QString(); }
TSqlValue dateArg(const TSqlValues& a, size_t i) { return SqlDate(i < a.size() ? a[i].value.toDouble() : 0.0); }

qint64 newID(TProcContext& c, const QString& table) {
    const QString lock = c.Dialect().LockTable(table);
    if (!lock.isEmpty())
        c.Exec(lock);
    return c.Scalar(QStringLiteral("select COALESCE(max(ID), 0) + 1 from ") + table).toLongLong();
}

double now() { return platform::toDateTimeValue(platform::clock().now()); }

// The posting counts: one row, made on first use.
void count(TProcContext& c, const char* column) {
    const QString sql = QStringLiteral("update tblCapturedSaleState set %1 = %1 + 1, LastUpdate = ? where ID = 1").arg(QLatin1String(column));
    if (c.Exec(sql, {SqlDate(now())}) == 0) {
        c.Exec(QStringLiteral("insert into tblCapturedSaleState (ID, Posted, Failed, LastUpdate) values (1, 0, 0, ?)"), {SqlDate(now())});
        c.Exec(sql, {SqlDate(now())});
    }
}
} // namespace

void RegisterSaleProcedures() {
    // execute sp_tblTillOnline_Add till, time, workstation: one row per till.
    RegisterProcedure(QStringLiteral("sp_tblTillOnline_Add"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblTillOnline where TillLogicalID = ?"), {SqlInt(intArg(a, 0))});
        c.Exec(QStringLiteral("insert into tblTillOnline (ID, TillLogicalID, LastUpdateWorkstationID, LastUpdate) values (?, ?, ?, ?)"),
               {SqlInt(newID(c, QStringLiteral("tblTillOnline"))), SqlInt(intArg(a, 0)), SqlInt(intArg(a, 2)), dateArg(a, 1)});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillOnline_Delete"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblTillOnline where TillLogicalID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblTillOnline_DeleteHost"), [](TProcContext& c, const TSqlValues& a) {
        c.Exec(QStringLiteral("delete from tblTillOnline where LastUpdateWorkstationID = ?"), {SqlInt(intArg(a, 0))});
        return TRows{};
    });

    // Arguments in the statement's order: sale, date, 0, location, till,
    // clerk, table, card, "N", account, tag charge, member, tag balance,
    // points balance, points earned, notes.
    RegisterProcedure(QStringLiteral("sp_tblCapturedSaleNew_Insert"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 id = newID(c, QStringLiteral("tblCapturedSaleNew"));
        const QVariant till = c.Scalar(QStringLiteral("select ID from tblTill where LogicalID = ?"), {SqlInt(intArg(a, 4))});
        c.Exec(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState, TillLogicalID, "
                              "LocationLogicalID, ClerkLogicalID, TableNumber, AccountID, MemberID, TagCharge, CreditCard, "
                              "Posted, TagBalance, PointsBalance, PointsEarned, Notes, Reserved) values "
                              "(?, ?, ?, ?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {SqlInt(id), SqlInt(till.toLongLong()), SqlInt(intArg(a, 0)), dateArg(a, 1), SqlInt(intArg(a, 4)),
                SqlInt(intArg(a, 3)), SqlInt(intArg(a, 5)), SqlInt(intArg(a, 6)), SqlInt(intArg(a, 9)),
                SqlInt(intArg(a, 11)), SqlFloat(floatArg(a, 10)), SqlText(textArg(a, 7)), SqlText(textArg(a, 8)),
                SqlFloat(floatArg(a, 12)), SqlFloat(floatArg(a, 13)), SqlFloat(floatArg(a, 14)), SqlText(textArg(a, 15)),
                SqlInt(intArg(a, 2))});
        return SingleValue(QStringLiteral("ID"), id);
    });
    // sale, clerk, PLU, price level, quantity, price, tax in, tax out, discount, text, points.
    RegisterProcedure(QStringLiteral("sp_tblCapturedSaleNewItem_Insert"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 id = newID(c, QStringLiteral("tblCapturedSaleNewItem"));
        c.Exec(QStringLiteral("insert into tblCapturedSaleNewItem (ID, CapturedSaleID, ClerkID, StockID, PriceLevelID, Quantity, "
                              "Price, TaxInclusive, TaxExclusive, Discount, StringData, Points) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {SqlInt(id), SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1)), SqlInt(intArg(a, 2)), SqlInt(intArg(a, 3)),
                SqlFloat(floatArg(a, 4)), SqlFloat(floatArg(a, 5)), SqlFloat(floatArg(a, 6)), SqlFloat(floatArg(a, 7)),
                SqlFloat(floatArg(a, 8)), SqlText(textArg(a, 9)), SqlFloat(floatArg(a, 10))});
        return SingleValue(QStringLiteral("ID"), id);
    });
    // sale, media, amount, tag, member, points.
    RegisterProcedure(QStringLiteral("sp_tblCapturedSaleNewTransaction_Insert"), [](TProcContext& c, const TSqlValues& a) {
        const qint64 id = newID(c, QStringLiteral("tblCapturedSaleNewTransaction"));
        c.Exec(QStringLiteral("insert into tblCapturedSaleNewTransaction (ID, CapturedSaleID, MediaID, Amount, TagID, MemberID, "
                              "Points) values (?, ?, ?, ?, ?, ?, ?)"),
               {SqlInt(id), SqlInt(intArg(a, 0)), SqlInt(intArg(a, 1)), SqlFloat(floatArg(a, 2)), SqlInt(intArg(a, 3)),
                SqlInt(intArg(a, 4)), SqlFloat(floatArg(a, 5))});
        return SingleValue(QStringLiteral("ID"), id);
    });
    // The counts of captured sales posted and refused.
    RegisterProcedure(QStringLiteral("sp_tblCapturedSale_Next"), [](TProcContext& c, const TSqlValues&) {
        count(c, "Posted");
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("sp_tblCapturedSale_Fail"), [](TProcContext& c, const TSqlValues&) {
        count(c, "Failed");
        return TRows{};
    });
    // tag number, the till's sale number, till number, date, amount. The row
    // names the tag's row and the back office's sale of that till and
    // number (0 when there is none) with its clerk; PointsBefore is the
    // balance before the amount came off (the charge is already taken).
    RegisterProcedure(QStringLiteral("sp_tblTagHistory_Insert"), [](TProcContext& c, const TSqlValues& a) {
        const QVariant tag = c.Scalar(QStringLiteral("select ID from tblTag where LogicalID = ?"), {SqlInt(intArg(a, 0))});
        const QVariant balance =
            c.Scalar(QStringLiteral("select COALESCE(Balance, 0) from tblTag where LogicalID = ?"), {SqlInt(intArg(a, 0))});
        const TSqlValues saleKey{SqlInt(intArg(a, 2)), SqlText(QString::number(intArg(a, 1)))};
        const QString ofSale = QStringLiteral(" from tblSale S join tblTill T on T.ID = S.TillID where T.LogicalID = ? and "
                                              "S.SaleNumber = ? order by S.ID desc");
        const QVariant sale = c.Scalar(QStringLiteral("select S.ID") + ofSale, saleKey);
        const QVariant clerk = c.Scalar(QStringLiteral("select S.ClerkID") + ofSale, saleKey);
        c.Exec(QStringLiteral("insert into tblTagHistory (ID, TagID, SaleID, PointsBefore, Amount, Adjusted, ClerkID, "
                              "MachineName, SaleDate, TillLogicalID) values (?, ?, ?, ?, ?, 'N', ?, '', ?, ?)"),
               {SqlInt(newID(c, QStringLiteral("tblTagHistory"))), SqlInt(tag.toLongLong()), SqlInt(sale.toLongLong()),
                SqlFloat(balance.toDouble() + floatArg(a, 4)), SqlFloat(floatArg(a, 4)), SqlInt(clerk.toLongLong()),
                dateArg(a, 3), SqlInt(intArg(a, 2))});
        return TRows{};
    });
    // The event of a day: one open event from its midnight to the next, made
    // when no event covers the time.
    // The look-up "select dbo.func_EventByDateLocation(date, location)".
    RegisterProcedure(QStringLiteral("Function_func_EventByDateLocation"), [](TProcContext& c, const TSqlValues& a) {
        const double when = floatArg(a, 0);
        const QVariant found = c.Scalar(kEventByDateLocationSql, {a.size() > 1 ? a[1] : SqlInt(0), SqlDate(when), SqlDate(when)});
        TRows rows;
        rows.columns = {QStringLiteral("EventID")};
        rows.rows.push_back({found.isNull() ? QVariant(qint64(0)) : found});
        return rows;
    });
    RegisterProcedure(QStringLiteral("sp_tblEvent_CreateByDate"), [](TProcContext& c, const TSqlValues& a) {
        const double when = floatArg(a, 0);
        const QVariant found = c.Scalar(QStringLiteral("select ID from tblEvent where TimeStart <= ? and TimeEnd > ?"),
                                        {SqlDate(when), SqlDate(when)});
        if (!found.isNull())
            return TRows{};
        const double day = std::floor(when);
        const qint64 id = newID(c, QStringLiteral("tblEvent"));
        const QVariant logical = c.Scalar(QStringLiteral("select COALESCE(max(LogicalID), 0) + 1 from tblEvent"));
        c.Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID, TimeStart, TimeEnd) "
                              "values (?, ?, ?, 1, ?, ?)"),
               {SqlInt(id), SqlInt(logical.toLongLong()),
                SqlText(platform::fromDateTimeValue(day).date().toString(QStringLiteral("dd MMM yyyy"))), SqlDate(day),
                SqlDate(day + 1)});
        // The day's run, so the dated look-ups find it.
        c.Exec(QStringLiteral("insert into tblEventHistory (ID, EventID, StartTime, EndTime) values (?, ?, ?, ?)"),
               {SqlInt(newID(c, QStringLiteral("tblEventHistory"))), SqlInt(id), SqlDate(day), SqlDate(day + 1)});
        return TRows{};
    });
}

} // namespace dataaccess
