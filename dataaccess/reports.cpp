// Report generators and the other single back-office calls.
#include <QLocale>
#include <QRegularExpression>

#include "dataaccess/module.h"
#include "framework/bo/sqlstrings.h"
#include "framework/common/common.h"
#include "framework/db/dialect.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"
#include "objects/venue/systemoption.h"
#include "dataaccess/venueaccess.h"
#include "platform/datetime.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

namespace {
// Lists of logical IDs: digits and commas only, else nothing.
bool plainList(const QString& list) { return !list.isEmpty() && framework::bo::IsIDList(list); }

template <class T>
QString idsOfLogical(const QString& list) {
    QStringList ids;
    const QList<qint64> wanted = framework::bo::IDListNumbers(list);
    for (auto& row : LoadRows<T>())
        if (wanted.contains(row->LogicalID()))
            ids << QString::number(row->ID);
    return ids.join(QLatin1Char(','));
}

QString currency(double v) { return framework::Common().FloatToCurrencyString(v); }
} // namespace

bool TDataAccessModuleInterface::ReportProvided(const QString& procedure) {
    if (ProcedureProvided(procedure))
        return true;
    // The report tables' layouts are not settled here: the generator says so
    // and runs nothing.
    Log(procedure + QStringLiteral(" not provided: its report table has no layout in this back office"));
    return false;
}

void TDataAccessModuleInterface::ReportEventListCall(const QString& procedure, const QString& events,
                                                     const QString& locations, bool withLocations) {
    if (!plainList(events))
        return;
    const QString eventIDs = idsOfLogical<TEvent>(events);
    if (eventIDs.isEmpty())
        return;
    QString locationIDs = QStringLiteral("0");
    if (withLocations && !locations.isEmpty() && locations != QLatin1String("0") && plainList(locations)) {
        const QString ids = idsOfLogical<TLocation>(locations);
        if (!ids.isEmpty())
            locationIDs = ids;
    }
    TdsdZavarUviager& ds = Datasource();
    if (!ReportProvided(procedure))
        return;
    if (procedure == QLatin1String("sp_tblRepEventLocationStock_Generate")) {
        ds.StoredProc_sp_tblRepEventLocationStock_Generate(eventIDs, locationIDs);
        ds.StoredProc_sp_tblRepEventLocationStock_Taxes();
    } else if (procedure == QLatin1String("sp_tblRepEventLocationTillStockTax_Generate")) {
        ds.StoredProc_sp_tblRepEventLocationTillStockTax_Generate(eventIDs, locationIDs);
    } else if (procedure == QLatin1String("sp_tblRepCreditCardSale_Generate")) {
        ds.StoredProc_sp_tblRepCreditCardSale_Generate(eventIDs, locationIDs);
    } else if (procedure == QLatin1String("sp_tblRepEventLocationTill_Generate")) {
        ds.StoredProc_sp_tblRepEventLocationTill_Generate(eventIDs);
    }
}

void TDataAccessModuleInterface::ReportEventLocationSaleGenerate(int32_t eventID) {
    TEvent e;
    if (e.LoadByLogicalID(eventID) && ReportProvided(QStringLiteral("sp_tblRepEventLocationSale_Generate")))
        Datasource().StoredProc_sp_tblRepEventLocationSale_Generate(e.ID);
}

void TDataAccessModuleInterface::ReportPeriodLocationSaleGenerate(int32_t dateRangeID) {
    TDateTimeRange r;
    if (r.LoadByLogicalID(dateRangeID) && ReportProvided(QStringLiteral("sp_tblRepPeriodLocationSale_Generate")))
        Datasource().StoredProc_sp_tblRepPeriodLocationSale_Generate(r.ID);
}

void TDataAccessModuleInterface::ReportLocationGLCodeGenerate(const QString& eventID) {
    bool ok = false;
    const int logical = eventID.trimmed().toInt(&ok);
    TEvent e;
    if (e.LoadByLogicalID(ok ? logical : 0) && ReportProvided(QStringLiteral("sp_tblRepLocationGLCodePhysicalSales")))
        Datasource().StoredProc_sp_tblRepLocationGLCodePhysicalSales(QString::number(e.ID));
}

void TDataAccessModuleInterface::CalculateEventTaxes(int32_t eventID) {
    TEvent e;
    if (!e.LoadByLogicalID(eventID))
        return;
    Datasource().StoredProc_sp_tblEventLocationTillStock_CalcTax(e.ID, 0);
    Datasource().StoredProc_sp_tblEventLocationStock_TillSoldValueTaxExc(e.ID, 0);
}

bool TDataAccessModuleInterface::ConsolidatedTillReport(int32_t requestedByClerkID, double date, int32_t clerkID,
                                                        int32_t tillID, int32_t reportKind) {
    if (reportKind != 1)
        return false;
    TTill till;
    TClerk requester, clerk;
    if (!till.LoadByLogicalID(tillID))
        return false;
    requester.LoadByLogicalID(requestedByClerkID);
    clerk.LoadByLogicalID(clerkID);
    TEvent event;
    const bool eventFound = LoadEventAtLocation(till.LocationID(), date, event);
    // The clerk's media figures of the event, by media logical ID.
    struct Figure {
        double count = 0, amount = 0;
        bool present = false;
    };
    std::map<qint32, Figure> figures;
    double total = 0;
    if (eventFound && clerk.Exists())
        for (auto& f : LoadRows<TEventTillClerkMedia>({{QStringLiteral("EventID"), SqlInt(event.ID)},
                                                       {QStringLiteral("ClerkID"), SqlInt(clerk.ID)}})) {
            Figure& g = figures[f->Int(QStringLiteral("MediaID"))];
            g.count += f->Float(QStringLiteral("Qty"));
            g.amount += f->Float(QStringLiteral("Amount"));
            g.present = true;
            total += f->Float(QStringLiteral("Amount"));
        }
    auto line = [](double count, const QString& name, double amount) {
        return PadLeft(QString::number(qint64(count)), 5) + QStringLiteral("x ") + PadRight(name.left(16), 16) +
               PadLeft(currency(amount), 14);
    };
    QStringList t;
    t << QStringLiteral("************* Clerk Media *************") << QString();
    t << QStringLiteral("Generated: ") + framework::Common().DateToDisplayString(date);
    t << QStringLiteral("Requested from till: %1(%2)").arg(till.Description()).arg(till.LogicalID());
    t << (requester.Exists() ? QStringLiteral("Requested by: %1(%2)").arg(requester.FullName()).arg(requester.LogicalID())
                             : QStringLiteral("INVALID CLERK ID %1").arg(requestedByClerkID));
    t << (eventFound ? QStringLiteral("Event: ") + event.Description() : QStringLiteral("EVENT NOT FOUND"));
    t << (clerk.Exists() ? QStringLiteral("Clerk: %1(%2)").arg(clerk.FullName()).arg(clerk.LogicalID())
                         : QStringLiteral("INVALID CLERK ID %1").arg(clerkID));
    t << QString() << QStringLiteral("Sales:");
    const double cash = figures[1].amount + figures[9996].amount;
    if (cash != 0)
        t << line(figures[1].count, QStringLiteral("Cash"), cash);
    // The tax media (65488 to 65503) are not sales media: they stay out of
    // the per-media lines; 65503 has its own line below.
    for (auto& m : LoadRows<TMedia>()) {
        const qint32 id = m->LogicalID();
        if (id == 1 || id == 9996 || (id >= 65488 && id <= 65503))
            continue;
        auto it = figures.find(id);
        if (it != figures.end() && it->second.present)
            t << line(it->second.count, m->Description(), it->second.amount);
    }
    t << QStringLiteral("Total                  ") + PadLeft(currency(total), 14);
    TMedia redeemed;
    redeemed.LoadByLogicalID(65503);
    const Figure r = figures[65503];
    t << line(r.count, redeemed.Description(), r.amount);
    t << QStringLiteral("Redeemed               ") + PadLeft(currency(cash - r.amount), 14);
    t << QString() << QString(39, QLatin1Char('*'));
    for (int i = 0; i < 10; ++i)
        t << QString();
    SendTillReceipt(till, t.join(QLatin1Char('\n')), true);
    return true;
}

void TDataAccessModuleInterface::SetDateOption(int32_t option, double date) {
    objects::SetSystemOptionValueByID(option, SqlDateText(date));
}

double TDataAccessModuleInterface::GetDateOption(int32_t option) {
    const QString text = objects::SystemOptionValueByID(option).trimmed();
    const QDateTime dt = QLocale(QLocale::English).toDateTime(text, QStringLiteral("dd MMM yyyy HH:mm:ss"));
    return dt.isValid() ? platform::toDateTimeValue(dt) : 0.0;
}

namespace {
// A statement as the log keeps it: quoted values and long digit runs (card
// numbers) left out.
QString loggedStatement(const QString& sql) {
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression digits(QStringLiteral("\\d{8,}"));
    QString s = sql;
    s.replace(quoted, QStringLiteral("'…'"));
    s.replace(digits, QStringLiteral("#"));
    return s;
}
} // namespace

QString TDataAccessModuleInterface::TableGetValue(const QString& table, const QString& field, const QString& condition) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field)) {
        SetResult(QStringLiteral("TableGetValue Failed - the table and field must be plain names."), rSaveFailed);
        return {};
    }
    QString sql = QStringLiteral("select ") + field + QStringLiteral(" from ") + table;
    if (!condition.trimmed().isEmpty()) {
        // Outside hosts hand a condition of their own; a machine may forbid it.
        if (!ExternalSQLAllowed()) {
            Log(QStringLiteral("TableGetValue refused: outside conditions are switched off"));
            SetResult(QStringLiteral("TableGetValue Failed - outside conditions are switched off."), rSaveFailed);
            return {};
        }
        sql += QStringLiteral(" where ") + condition;
        Log(QStringLiteral("TableGetValue: ") + loggedStatement(sql));
    }
    TQtDatabaseDirector* g = Datasource().Global();
    auto q = g->Run(sql + g->Dialect().Limit(1), {}, true);
    if (!q || !q->IsSuccessful()) {
        SetResult(QStringLiteral("TableGetValue Failed - the look-up was not answered."), rSaveFailed);
        return {};
    }
    if (q->IsEmpty())
        return {};
    q->First();
    return q->Field(0).AsString();
}

bool TDataAccessModuleInterface::ExternalExecSQL(const QString& statement) {
    if (!ExternalSQLAllowed()) {
        Log(QStringLiteral("ExternalExecSQL refused: outside statements are switched off"));
        SetResult(QStringLiteral("ExternalExecSQL Failed - outside statements are switched off."), rSaveFailed);
        return false;
    }
    Log(QStringLiteral("ExternalExecSQL: ") + loggedStatement(statement));
    bool ran = false;
    try {
        auto q = Datasource().Global()->Run(statement);
        ran = q && q->IsSuccessful();
    } catch (const std::exception&) {
        ran = false;
    }
    if (!ran)
        SetResult(statement.trimmed().isEmpty() ? QStringLiteral("ExternalExecSQL Failed - no statement was given.")
                                                : QStringLiteral("ExternalExecSQL Failed - the statement was not run."),
                  rSaveFailed);
    return ran;
}

bool TDataAccessModuleInterface::StockDelete(int32_t stockID) {
    // The stock object's own removal: the row is marked deleted (its sales
    // and movements keep naming it) and its family links go with it.
    objects::TStock s;
    s.LoadFromReferenceFlag = s.NamedReferenceFlag = false;
    s.ID = stockID;
    if (stockID == 0)
        return false;
    s.Load();
    if (!s.DB->IsLoaded())
        return false;
    s.SetRemoved();
    s.Save();
    return !SaveFailed(s);
}

bool TDataAccessModuleInterface::DestroyAllSalesOrdersDeliveriesTransfers() {
    TdsdZavarUviager& ds = Datasource();
    ds.StoredProc_sp_tblSale_Clear();
    ds.StoredProc_sp_tblPurchaseOrder_Clear();
    ds.StoredProc_sp_tblPurchaseDelivery_Clear();
    return ds.StoredProc_sp_tblStockTransfer_Clear();
}

bool TDataAccessModuleInterface::DestroyAllStockOnHandOnOrder() { return Datasource().StoredProc_sp_tblStock_AllQtyClear(); }

} // namespace dataaccess
