#include "objects/venue/tillkinds.h"

#include "objects/venue/media.h"
#include "objects/venue/till.h"

namespace objects::rows {

namespace {
using K = TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn D(const char* n) { return {QLatin1String(n), K::DateTime}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }
TRowColumn B(const char* n) { return {QLatin1String(n), K::Blob}; }
} // namespace

namespace {
// A row kind of a table a business kind declares: the columns it reads, as
// that declaration has them.
template <class TKind>
TRowSpec rowsOf(std::initializer_list<const char*> names) {
    TRowSpec spec{TKind::Kind().TableName(), {}};
    for (const auto& c : TKind::Kind().Columns(names))
        spec.columns.push_back({c.name, c.kind, c.width});
    return spec;
}
} // namespace

const TRowSpec& TillSpec() {
    static const TRowSpec s = rowsOf<objects::venue::TTill>({"LogicalID", "Description", "LocationID", "KeypadID",
                                                             "Version", "TerminalTypeID", "MemoryTotal",
                                                             "MemoryAvailable", "Snoopy", "RAMFile", "RAMVersion"});
    return s;
}
const TRowSpec& TerminalTypeSpec() {
    static const TRowSpec s{QStringLiteral("tblTerminalType"), {I("LogicalID"), T("Description")}};
    return s;
}
const TRowSpec& LocationSpec() {
    static const TRowSpec s{QStringLiteral("tblLocation"),
                            {I("LogicalID"), T("Description"), I("TransferFromLocationID"),
                             I("TransferFromLocationID2"), I("StockFamilyID"), T("TrailerText", 255), Y("IsSuiteCatering"),
                             I("SeatAssignmentID")}};
    return s;
}
const TRowSpec& ClerkSpec() {
    static const TRowSpec s{QStringLiteral("tblClerk"),
                            {I("LogicalID"), T("FullName", 100), T("FirstName"), T("LastName"), I("ClerkTypeID"),
                             I("PayLocationID")}};
    return s;
}
const TRowSpec& ClerkMovementSpec() {
    static const TRowSpec s{QStringLiteral("tblClerkMovement"),
                            {I("ClerkID"), I("MoveTypeID"), I("LocationID"), I("TillID"), D("MoveDate")}};
    return s;
}
const TRowSpec& ClerkClockSpec() {
    static const TRowSpec s{QStringLiteral("tblClerkClock"), {I("ClerkID"), I("LocationID"), D("ClockOn"), D("ClockOff")}};
    return s;
}
const TRowSpec& MediaSpec() {
    static const TRowSpec s = rowsOf<objects::venue::TMedia>({"LogicalID", "Description"});
    return s;
}
const TRowSpec& CashMediaSpec() {
    static const TRowSpec s =
        rowsOf<objects::venue::TCashMedia>({"LogicalID", "Description", "Denomination", "MediaID"});
    return s;
}
const TRowSpec& CashroomSpec() {
    static const TRowSpec s{QStringLiteral("tblCashroom"),
                            {I("EventID"), I("TillID"), I("LocationID"), I("ClerkID"), I("CashierID"), D("Created")}};
    return s;
}
const TRowSpec& CashroomMediaSpec() {
    static const TRowSpec s{QStringLiteral("tblCashroomMedia"),
                            {I("CashroomID"), I("CashMediaID"), F("LooseQuantity"), F("RollQuantity")}};
    return s;
}
const TRowSpec& CashroomTillMediaSpec() {
    static const TRowSpec s{QStringLiteral("tblCashroomTillMedia"), {I("CashroomID"), I("CashMediaID"), F("Quantity")}};
    return s;
}
const TRowSpec& KeypadSpec() {
    static const TRowSpec s{QStringLiteral("tblKeypad"), {I("LogicalID"), T("Description")}};
    return s;
}
const TRowSpec& DateTimeRangeSpec() {
    static const TRowSpec s{QStringLiteral("tblDateRange"),
                            {I("LogicalID"), T("Description"), D("StartDate"), D("EndDate")}};
    return s;
}
const TRowSpec& TillUpdateSpec() {
    // IDList holds the decoded printer codes of an update; bytes, so a zero
    // byte survives on both engines.
    static const TRowSpec s{QStringLiteral("tblTillUpdate"),
                            {I("TillID"), I("UpdateTypeID"), T("Data", 0), I("Priority"), Y("Updating"), B("IDList"),
                             D("Created")}};
    return s;
}

const TRowSpec& CapturedSaleSpec() {
    static const TRowSpec s{QStringLiteral("tblCapturedSaleNew"),
                            {I("TillID"), I("SaleNumber"), D("SaleDate"), T("ConvertState", 1)}};
    return s;
}

const TRowSpec& TillOnlineSpec() {
    // The venue stores read a till's row by TillID and WorkstationID; the
    // till-online procedures write TillLogicalID and LastUpdateWorkstationID.
    // Both declarations of the table carry every column, so whichever folder
    // is installed last, the table has them all.
    static const TRowSpec s{QStringLiteral("tblTillOnline"),
                            {I("TillID"), I("WorkstationID"), D("Created"), I("TillLogicalID"),
                             I("LastUpdateWorkstationID"), D("LastUpdate")}};
    return s;
}

// The clerk's name is FullName, as the clerk objects keep it; rows written
// before it carried one are named by their first and last names.
QString TClerk::FullName() const {
    const QString full = Text(QStringLiteral("FullName")).trimmed();
    if (!full.isEmpty())
        return full;
    return (Text(QStringLiteral("FirstName")).trimmed() + QLatin1Char(' ') + Text(QStringLiteral("LastName")).trimmed())
        .trimmed();
}

void InstallTillKinds() {
    for (auto spec : {TillSpec, TerminalTypeSpec, LocationSpec, ClerkSpec, ClerkMovementSpec, ClerkClockSpec, MediaSpec,
                      CashMediaSpec, CashroomSpec, CashroomMediaSpec, CashroomTillMediaSpec, KeypadSpec,
                      DateTimeRangeSpec, TillUpdateSpec, CapturedSaleSpec, TillOnlineSpec})
        DeclareRowTable(spec());
}

} // namespace objects::rows
