/*
 * Brings the venue row kinds into use with one call and takes them down with another.
 * InstallVenueKinds registers the display companions first and then runs one installer for each
 * group of kinds; the order matters, because later groups extend tables that earlier ones declare.
 * RemoveVenueKinds calls the groups' remove functions, largely in reverse. Neither function holds
 * state or returns a result.
 */
#include "objects/venue/clerk.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/loyalty.h"
#include "objects/venue/member.h"
#include "objects/venue/tag.h"
#include "objects/venue/country.h"
#include "objects/venue/currency.h"
#include "objects/venue/daterange.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/glcode.h"
#include "objects/venue/exchangerate.h"
#include "objects/venue/furtherkinds.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/media.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/promoitem.h"
#include "objects/venue/rule.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/terminaltype.h"
#include "objects/venue/till.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuegui.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/workstation.h"

namespace objects {

// A new installer belongs below those whose tables it extends. For a table declared twice through
// DeclareRowTable the columns are joined: the first declaration of a column fixes its kind, and
// only a text width can still grow. A column declared Integer first and Text later stays Integer.
void InstallVenueKinds() {
    // Before any reference manager: each companion finds its declaration when made.
    venue::InstallVenueCompanions();
    InstallSystemOptionKinds();
    InstallWorkstationKind();
    InstallPriceLevelKind();
    InstallDiscountTypeKind();
    // Not the same function as venue::InstallTillKinds below: the namespace tells the two apart,
    // and both calls are needed.
    rows::InstallTillKinds();
    // After the row kinds: these extend tables they declare.
    venue::InstallStockCategoryKind();
    venue::InstallTaxKinds();
    venue::InstallTerminalTypeKinds();
    venue::InstallDateRangeKind();
    venue::InstallKeypadKinds();
    venue::InstallGLCodeKind();
    venue::InstallCurrencyKinds();
    venue::InstallCountryKind();
    venue::InstallRuleKinds();
    venue::InstallPromoItemKinds();
    venue::InstallTillKinds();
    venue::InstallLocationKinds();
    venue::InstallLocationStockKind();
    venue::InstallTillUpdateKind();
    venue::InstallMediaKinds();
    venue::InstallTillMessageKinds();
    venue::InstallExchangeRateKind();
    venue::InstallTagTypeKinds();
    venue::InstallClerkTypeKinds();
    venue::InstallClerkKinds();
    venue::InstallLoyaltyKinds();
    venue::InstallMemberKinds();
    venue::InstallTagKinds();
    venue::InstallClerkClockKinds();
    venue::InstallLocationTypeKinds();
    venue::InstallLocationPricingKinds();
    venue::InstallFurtherVenueKinds();
}

// Groups installed late go before those installed early: members before clerks, locations before
// tills.
void RemoveVenueKinds() {
    venue::RemoveLocationTypeKinds();
    venue::RemoveClerkClockKinds();
    venue::RemoveTagKinds();
    venue::RemoveMemberKinds();
    venue::RemoveLoyaltyKinds();
    venue::RemoveClerkKinds();
    venue::RemoveClerkTypeKinds();
    venue::RemoveTagTypeKinds();
    // The one group outside the reverse order: installed last, yet removed only here, between the
    // tag types and the exchange rates.
    venue::RemoveFurtherVenueKinds();
    venue::RemoveExchangeRateKind();
    venue::RemoveTillMessageKinds();
    venue::RemoveMediaKinds();
    venue::RemoveTillUpdateKind();
    venue::RemoveLocationKinds();
    venue::RemoveTillKinds();
    venue::RemovePromoItemKinds();
    venue::RemoveRuleKinds();
    venue::RemoveCountryKind();
    venue::RemoveCurrencyKinds();
    venue::RemoveGLCodeKind();
    venue::RemoveKeypadKinds();
    venue::RemoveDateRangeKind();
    venue::RemoveTerminalTypeKinds();
    venue::RemoveTaxKinds();
    venue::RemoveStockCategoryKind();
    RemoveDiscountTypeKind();
    RemovePriceLevelKind();
    RemoveWorkstationKind();
    RemoveSystemOptionKinds();
}

} // namespace objects
