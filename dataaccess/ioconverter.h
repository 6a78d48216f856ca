#pragma once
// TIOConverter: business objects into interchange records (From) and back
// (To), for the kinds the data-access calls hand out here. The layouts are
// iorecords.h's; a From writes only the fields its source supplies (a
// caller that needs defined values elsewhere clears the record first); a
// To reads the fields back into the object's columns, a field that names
// another object by logical ID looked up to its row key.
//
// No state: instances may be used from any thread that owns its record
// and object.

#include "dataaccess/capturedsale.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/iorecords.h"

namespace objects {
class TEvent;
class TStockMini;
class TStockCategory;
} // namespace objects
namespace objects::venue {
class TReportList;
class TTaxLevel;
class TSuite;
class TKeypad;
class TMember;
class TTag;
class TSeatAssignment;
class TReportListReport;
class TKeypadKey;
class TKeypadMenu;
class TTillPort;
class TClerkType;
class TTill;
class TLocation;
class TMedia;
} // namespace objects::venue
namespace objects::suites {
class TSale;
class TSuitePantry;
} // namespace objects::suites

namespace dataaccess {

class TIOConverter {
public:
    void IOClerkFromClerk(io::TIOView record, const TClerkRecord& clerk) const;
    void IOClerkToClerk(io::TIOView record, TClerkRecord& clerk) const;
    void IOTillToTill(io::TIOView record, objects::rows::TTill& till) const;
    void IOCashMediaFromCashMedia(io::TIOView record, const objects::rows::TCashMedia& media) const;
    void IOLocationPriceLevelPeriodFromLocationPriceLevelPeriod(io::TIOView record,
                                                                const TLocationPriceLevelPeriod& period) const;
    void IOLocationPriceLevelPeriodToLocationPriceLevelPeriod(io::TIOView record, TLocationPriceLevelPeriod& period) const;
    void IOTaxLevelFromTaxLevel(io::TIOView record, objects::venue::TTaxLevel& level) const;
    // The back-office sale's ID, its number read as a number (0 when it is
    // none) and whether it was loaded; its receipt (TSale::WriteReceipt,
    // detailed or summary as the sale says) goes into the string list the
    // record's handle names (a QStringList of the caller). suitewire.cpp.
    void IOSaleReceiptFromSale(io::TIOView record, objects::suites::TSale& sale) const;
    void IOSuiteStubFromSuite(io::TIOView record, const objects::venue::TSuite& suite) const;
    void IOSuitePantryStubFromSuitePantry(io::TIOView record, const objects::suites::TSuitePantry& pantry) const;
    // storebatches.cpp. A field naming another row by logical ID reads it
    // from that row's table.
    void IOKeypadFromKeypad(io::TIOView record, const objects::venue::TKeypad& keypad) const;
    void IOMemberFromMember(io::TIOView record, const objects::venue::TMember& member) const;
    void IOTagFromTag(io::TIOView record, const objects::venue::TTag& tag) const;
    void IOEventStubFromEvent(io::TIOView record, const objects::TEvent& event) const;
    void IOSeatAssignmentFromSeatAssignment(io::TIOView record, const objects::venue::TSeatAssignment& assignment) const;
    void IOReportListReportFromReportListReport(io::TIOView record,
                                                const objects::venue::TReportListReport& entry) const;
    void IOKeypadKeyFromKeypadKey(io::TIOView record, const objects::venue::TKeypadKey& key) const;
    void IOKeypadMenuFromKeypadMenu(io::TIOView record, const objects::venue::TKeypadMenu& menu) const;
    // The port's till: its owning till, else the till its TillID names (0
    // when there is none); its categories once its lists are loaded.
    void IOTillPortFromTillPort(io::TIOView record, objects::venue::TTillPort& port) const;
    // The mask has bit (access level logical ID - 1) for each of the type's
    // access levels, read with the type.
    void IOClerkTypeFromClerkType(io::TIOView record, objects::venue::TClerkType& type) const;
    void IOTillFromTill(io::TIOView record, objects::venue::TTill& till) const;
    // The location's own settings; the lists, the master till and
    // workstation and the copied description are not filled.
    void IOLocationFromLocation(io::TIOView record, objects::venue::TLocation& location) const;
    void IOMediaStubFromMedia(io::TIOView record, objects::venue::TMedia& media) const;
    void IOTillPortStubFromTillPort(io::TIOView record, const objects::venue::TTillPort& port) const;
    // The light stock record's own barcode column and category logical ID.
    void IOStockExtStubFromStockMini(io::TIOView record, const objects::TStockMini& stock) const;
    // The group's logical ID; the first link's target (a product link: the
    // item's PLU, flag 1; else the category's logical ID); the second
    // link's category logical ID; the modifier list.
    void IOCategoryExtStubFromCategory(io::TIOView record, const objects::TStockCategory& category) const;
    void IOReportListToReportList(io::TIOView record, objects::venue::TReportList& list) const;
    // The list's row key goes to the owning list too, when the entry has one.
    void IOReportListReportToReportListReport(io::TIOView record, objects::venue::TReportListReport& entry) const;
};

using io::PasswordAsNumber;
using io::TaxLevelCategoryField;

} // namespace dataaccess
