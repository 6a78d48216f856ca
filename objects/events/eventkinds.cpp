#include "objects/events/eventkinds.h"

using namespace framework::db;

namespace objects::rows {

namespace {
using K = TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn D(const char* n) { return {QLatin1String(n), K::DateTime}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }
} // namespace

const TRowSpec& EventSpec() {
    static const TRowSpec s{QStringLiteral("tblEvent"),
                            {I("LogicalID"), T("Description"), T("State", 1), D("StartDate"), D("EndDate")}};
    return s;
}
const TRowSpec& EventLocationSpec() {
    static const TRowSpec s{QStringLiteral("tblEventLocation"),
                            {I("EventID"), I("LocationID"), T("Status", 1), D("OpenDate"), D("CloseDate")}};
    return s;
}
const TRowSpec& EventLocationStockSpec() {
    static const TRowSpec s{QStringLiteral("tblEventLocationStock"),
                            {I("EventID"), I("LocationID"), I("StockID"), F("PhysicalStartQty"),
                             Y("PhysicalStartQtyPosted"), F("AdjustMealsQty"), F("AdjustSpoilageQty"),
                             F("AdjustInvInQty"), F("AdjustInvOutQty"), F("PhysicalEndQty"), Y("PhysicalEndQtyPosted"),
                             F("TransferInQty"), F("TransferOutQty"), F("TillSoldQty")}};
    return s;
}
const TRowSpec& EventLocationStockAdjustmentSpec() {
    static const TRowSpec s{QStringLiteral("tblEventLocationStockAdjustment"),
                            {I("EventLocationStockID"), I("AdjustmentTypeID"), I("StockID"), F("Amount")}};
    return s;
}
const TRowSpec& EventTillClerkMediaSpec() {
    static const TRowSpec s{QStringLiteral("tblEventTillClerkMedia"),
                            {I("EventID"), I("TillID"), I("ClerkID"), I("MediaID"), F("Quantity"), F("Amount")}};
    return s;
}

double TEventLocationStock::GetEndQtyDynamicAdjusted() const {
    auto f = [this](const char* c) { return Float(QLatin1String(c)); };
    return f("PhysicalStartQty") + f("AdjustInvInQty") + f("TransferInQty") - f("AdjustMealsQty") -
           f("AdjustSpoilageQty") - f("AdjustInvOutQty") - f("TransferOutQty") - f("TillSoldQty");
}

bool LoadFirstActiveEventAtLocation(qint32 locationID, TEvent& event) {
    for (auto& stand : LoadRows<TEventLocation>({{QStringLiteral("LocationID"), SqlInt(locationID)}}))
        if (event.LoadByID(stand->Int(QStringLiteral("EventID"))) && event.Text(QStringLiteral("State")) == QLatin1String("O"))
            return true;
    event.Clear();
    return false;
}

bool LoadFirstDatedEventAtLocation(qint32 locationID, double time, TEvent& event) {
    for (auto& stand : LoadRows<TEventLocation>({{QStringLiteral("LocationID"), SqlInt(locationID)}})) {
        const double open = stand->Float(QStringLiteral("OpenDate"));
        const double close = stand->Float(QStringLiteral("CloseDate"));
        if (open > 0 && open <= time && (close <= 0 || time <= close) && event.LoadByID(stand->Int(QStringLiteral("EventID"))))
            return true;
    }
    event.Clear();
    return false;
}

bool LoadEventAtLocation(qint32 locationID, double time, TEvent& event) {
    return LoadFirstActiveEventAtLocation(locationID, event) || LoadFirstDatedEventAtLocation(locationID, time, event);
}

bool IsInOpenEvent(qint32 locationID) {
    TEvent e;
    return LoadFirstActiveEventAtLocation(locationID, e);
}

std::vector<std::unique_ptr<TEventLocationStock>> LoadStandSheet(qint32 eventID, qint32 locationID) {
    return LoadRows<TEventLocationStock>(
        {{QStringLiteral("EventID"), SqlInt(eventID)}, {QStringLiteral("LocationID"), SqlInt(locationID)}});
}

void InstallEventKinds() {
    for (auto spec : {EventSpec, EventLocationSpec, EventLocationStockSpec, EventLocationStockAdjustmentSpec,
                      EventTillClerkMediaSpec})
        DeclareRowTable(spec());
}

} // namespace objects::rows
