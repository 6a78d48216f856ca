#include "dataaccess/iokinds.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "framework/db/schema.h"
#include "objects/venue/clerk.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/location.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/member.h"
#include "objects/venue/tag.h"
#include "objects/venue/tagtype.h"
#include "objects/venue/tillkinds.h"

using namespace objects::rows;

namespace dataaccess {

namespace {
using K = framework::db::TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn I(const QString& n) { return {n, K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn D(const char* n) { return {QLatin1String(n), K::DateTime}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }

// The named columns of another declaration of the table, in the order named.
template <class Columns>
TRowSpec picked(const QString& table, const Columns& columns, std::initializer_list<const char*> names) {
    TRowSpec spec{table, {}};
    for (const char* name : names) {
        const auto at = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.name == QLatin1String(name); });
        if (at == columns.end())
            throw std::logic_error(("no column " + QLatin1String(name) + " in " + table).toStdString());
        spec.columns.push_back({at->name, at->kind, at->width});
    }
    return spec;
}
} // namespace

const TRowSpec& ClerkRecordSpec() {
    // The clerk's name is the venue's FullName column.
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TClerk>(
        {"LogicalID", "FullName", "ClerkTypeID", "PayLocationID", "Password", "Address", "PhoneHome", "PhoneOther"});
    return s;
}
const TRowSpec& ClerkTypeSpec() {
    static const TRowSpec s =
        DeclaredRowSpec<objects::venue::TClerkType>({"LogicalID", "Description", "Allowance", "CreditLimit"});
    return s;
}
const TRowSpec& TagSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTag>(
        {"LogicalID", "Name", "TagTypeID", "TagStatusID", "EventID", "ClerkID", "MemberID", "Balance", "CreditLimit",
         "StartDate", "EndDate", "CC_EnableAuto", "CC_Limit", "CC_TopUp", "CC_Number", "CC_Expiry"});
    return s;
}
const TRowSpec& TagHistorySpec() {
    // Beside the venue's columns (TagID, SaleID, PointsBefore, Amount ...):
    // when and at which till a sale moved the balance.
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTagHistory>({"SaleDate", "TillLogicalID"});
    return s;
}
const TRowSpec& MemberSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TMember>(
        {"LogicalID", "NameFirst", "NameLast", "MemberTypeID", "PointsObtained"});
    return s;
}
const TRowSpec& CapturedSaleNewSpec() { return objects::rows::CapturedSaleNewTable(); }
const TRowSpec& CapturedSaleItemSpec() {
    static const TRowSpec s{QStringLiteral("tblCapturedSaleNewItem"),
                            {I("CapturedSaleID"), I("ClerkID"), I("StockID"), I("PriceLevelID"), F("Quantity"),
                             F("Price"), F("TaxInclusive"), F("TaxExclusive"), F("Discount"), T("StringData", 255),
                             F("Points")}};
    return s;
}
const TRowSpec& CapturedSaleTransactionSpec() {
    static const TRowSpec s{QStringLiteral("tblCapturedSaleNewTransaction"),
                            {I("CapturedSaleID"), I("MediaID"), F("Amount"), I("TagID"), I("MemberID"), F("Points")}};
    return s;
}
const TRowSpec& CapturedSaleFallbackSpec() {
    static const TRowSpec s{QStringLiteral("tblCapturedSale"),
                            {I("SaleNumber"), D("SaleDate"), I("TillLogicalID"), I("LocationLogicalID"),
                             I("ClerkLogicalID"), I("TableNumber"), T("CreditCard", 20), T("ItemData", 0),
                             T("TransactionData", 0), T("ValidateReason", 0)}};
    return s;
}
const TRowSpec& CapturedSaleStateSpec() {
    static const TRowSpec s{QStringLiteral("tblCapturedSaleState"), {I("Posted"), I("Failed"), D("LastUpdate")}};
    return s;
}
const TRowSpec& TillOnlineListSpec() {
    // The venue row kind's columns, in the order the till-online list reads them.
    static const TRowSpec s = picked(objects::rows::TillOnlineSpec().table, objects::rows::TillOnlineSpec().columns,
                                     {"TillLogicalID", "LastUpdateWorkstationID", "LastUpdate", "TillID", "WorkstationID",
                                      "Created"});
    return s;
}
const TRowSpec& LocationPriceLevelPeriodSpec() {
    static const TRowSpec s = [] {
        const framework::db::TTableDecl& t = objects::venue::LocationPriceLevelPeriodTable();
        return picked(t.name, t.columns,
                      {"LocationID", "PriceLevelID", "StartDayOfWeek", "EndDayOfWeek", "StartTime", "EndTime",
                       "IsPermanent", "IsActive"});
    }();
    return s;
}

const TRowSpec& ClerkTypeAccessSpec() {
    // The clerk type's own link table.
    static const TRowSpec s = [] {
        const objects::venue::TLinkSpec& link = objects::venue::ClerkTypeAccessLevelSpec();
        return TRowSpec{link.table, {I(link.ownerColumn), I(link.linkedColumn)}};
    }();
    return s;
}

const TRowSpec& LocationRecordSpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TLocation>(
        {"LogicalID", "Description", "TransferFromLocationID", "TransferFromLocationID2", "StockFamilyID", "TrailerText",
         "DefaultPriceLevelID"});
    return s;
}

// A customer's own state at an event (the closed mark of its suite's
// event-day orders).
const TRowSpec& EventCustomerSpec() {
    static const TRowSpec s{QStringLiteral("tblEventCustomer"), {I("EventID"), I("CustomerID"), Y("SuiteEDOClosed")}};
    return s;
}

QString TClerkRecord::FullName() const { return Text(QStringLiteral("FullName")).trimmed(); }

void InstallDataAccessKinds() {
    for (auto spec : {ClerkRecordSpec, ClerkTypeSpec, TagSpec, TagHistorySpec, MemberSpec, CapturedSaleNewSpec,
                      CapturedSaleItemSpec, CapturedSaleTransactionSpec, CapturedSaleFallbackSpec,
                      CapturedSaleStateSpec, TillOnlineListSpec, LocationPriceLevelPeriodSpec, ClerkTypeAccessSpec, LocationRecordSpec,
                      EventCustomerSpec})
        DeclareRowTable(spec());
    // A captured sale is looked for by its till, number and date before it
    // is stored (a sale sent again is answered as stored): by the index, not
    // a walk of every captured sale. The row kinds' later declarations of
    // the table keep it.
    const QStringList sent{QStringLiteral("TillLogicalID"), QStringLiteral("SaleNumber"), QStringLiteral("SaleDate")};
    if (std::optional<framework::db::TTableDecl> t = framework::db::DeclaredTable(CapturedSaleNewSpec().table)) {
        if (std::find(t->indexes.begin(), t->indexes.end(), sent) == t->indexes.end()) {
            t->indexes.push_back(sent);
            framework::db::DeclareTable(*t);
        }
    }
}

} // namespace dataaccess
