#include "objects/venue/tillkinds.h"

#include <stdexcept>
#include <string>

#include "objects/venue/cashroom.h"
#include "objects/venue/clerk.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/daterange.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/media.h"
#include "objects/venue/terminaltype.h"
#include "objects/venue/till.h"
#include "objects/venue/tillupdate.h"

using namespace framework::bo;

namespace objects::rows {

namespace {
using K = TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn D(const char* n) { return {QLatin1String(n), K::DateTime}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
} // namespace

const TRowSpec& TillSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTill>({"LogicalID", "Description", "LocationID",
                                                                      "KeypadID", "Version", "TerminalTypeID",
                                                                      "MemoryTotal", "MemoryAvailable", "Snoopy",
                                                                      "RAMFile", "RAMVersion"});
    return s;
}
const TRowSpec& TerminalTypeSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTerminalType>({"LogicalID", "Description"});
    return s;
}
const TRowSpec& LocationSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TLocation>(
        {"LogicalID", "Description", "TransferFromLocationID", "TransferFromLocationID2", "StockFamilyID", "TrailerText",
         "IsSuiteCatering", "SeatAssignmentID"});
    return s;
}
const TRowSpec& ClerkSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TClerk>(
        {"LogicalID", "FullName", "FirstName", "LastName", "ClerkTypeID", "PayLocationID"});
    return s;
}
const TRowSpec& ClerkMovementSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TClerkMovement>({"ClerkID", "MoveTypeID", "LocationID", "TillID", "MoveDate"});
    return s;
}
const TRowSpec& ClerkClockSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TClerkClock>({"ClerkID", "LocationID", "ClockOn", "ClockOff"});
    return s;
}
const TRowSpec& MediaSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TMedia>({"LogicalID", "Description"});
    return s;
}
const TRowSpec& CashMediaSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TCashMedia>({"LogicalID", "Description", "Denomination", "MediaID"});
    return s;
}
const TRowSpec& CashroomSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TCashroom>(
        {"EventID", "TillID", "LocationID", "ClerkID", "CashierID", "Created"});
    return s;
}
const TRowSpec& CashroomMediaSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TCashroomMedia>(
        {"CashroomID", "CashMediaID", "LooseQuantity", "RollQuantity"});
    return s;
}
const TRowSpec& CashroomTillMediaSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TCashroomTillMedia>({"CashroomID", "CashMediaID", "Quantity"});
    return s;
}
const TRowSpec& KeypadSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TKeypad>({"LogicalID", "Description"});
    return s;
}
const TRowSpec& DateTimeRangeSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TDateTimeRange>({"LogicalID", "Description", "StartDate", "EndDate"});
    return s;
}
const TRowSpec& TillUpdateSpec() {
    // IDList holds the decoded printer codes of an update; bytes, so a zero
    // byte survives on both engines.
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTillUpdate>(
        {"TillID", "UpdateTypeID", "Data", "Priority", "Updating", "IDList", "Created"});
    return s;
}

const TRowSpec& CapturedSaleNewTable() {
    // TillID is the till's row key (the sale-receipt requests look by it);
    // the other numbers are the logical ones the till sent.
    static const TRowSpec s{QStringLiteral("tblCapturedSaleNew"),
                            {I("TillID"), I("SaleNumber"), D("SaleDate"), T("ConvertState", 1), I("TillLogicalID"),
                             I("LocationLogicalID"), I("ClerkLogicalID"), I("TableNumber"), I("AccountID"),
                             I("MemberID"), F("TagCharge"), T("CreditCard", 20), T("Posted", 1), F("TagBalance"),
                             F("PointsBalance"), F("PointsEarned"), T("Notes", 255), I("Reserved")}};
    return s;
}
TRowSpec CapturedSaleNewColumns(std::initializer_list<const char*> names) {
    const TRowSpec& all = CapturedSaleNewTable();
    TRowSpec s{all.table, {}};
    for (const char* name : names) {
        const int at = all.IndexOf(QLatin1String(name));
        if (at < 0)
            throw std::logic_error(std::string("no column ") + name + " in tblCapturedSaleNew");
        s.columns.push_back(all.columns[size_t(at)]);
    }
    return s;
}
const TRowSpec& CapturedSaleSpec() {
    static const TRowSpec s = CapturedSaleNewColumns({"TillID", "SaleNumber", "SaleDate", "ConvertState"});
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
