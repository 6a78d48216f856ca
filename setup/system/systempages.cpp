// The pages of "System Setup", in the order the dialog makes them. A page of
// its own file adds its factory here and names the tab it builds into.
#include "setup/system/systempage.h"

namespace setup::system {

std::unique_ptr<SystemPage> MakeSetupTreePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeFrameSavePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeRplPages(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeTaxPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakePriceLevelPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeCoversPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMediaPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMemberTypePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakePromoPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeLanguagePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMessagesPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeLoyaltyPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeClerkTypePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeDiscountTypePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeRulePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeExchangeRatePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeUpsizePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMaxTablePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMaxTenderPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeKitchenModePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeAgeLimitPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeDrawerPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeGraphicPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeAuditJournalPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeDataNamePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeFontPage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeMaintenancePage(TfrmSystem& d);
std::unique_ptr<SystemPage> MakeSeatPage(TfrmSystem& d);

const std::vector<SystemPageEntry>& SystemPages() {
    static const std::vector<SystemPageEntry> pages = {
        {-1, MakeSetupTreePage},
        {-1, MakeRplPages},
        {tabTax, MakeTaxPage},
        {tabPLV, MakePriceLevelPage},
        {tabCovers, MakeCoversPage},
        {tabMedia, MakeMediaPage},
        {tabMT, MakeMemberTypePage},
        {tabPP, MakePromoPage},
        {tabLanguage, MakeLanguagePage},
        {tabUDM, MakeMessagesPage},
        {tabLC, MakeLoyaltyPage},
        {tabCT, MakeClerkTypePage},
        // Beside the price level names, on their tab.
        {tabPLV, MakeDiscountTypePage},
        {tabDiscount, MakeRulePage},
        {tabExRate, MakeExchangeRatePage},
        {tabUpSize, MakeUpsizePage},
        {tabMaxTable, MakeMaxTablePage},
        {tabMaxTender, MakeMaxTenderPage},
        {tabKMCMode, MakeKitchenModePage},
        {tabDrinkAgeLimit, MakeAgeLimitPage},
        {tabDrawer, MakeDrawerPage},
        {tabGraphics, MakeGraphicPage},
        {tabAJL, MakeAuditJournalPage},
        {tabExtraMessages, MakeDataNamePage},
        {tabMaintanence, MakeMaintenancePage},
        {tabSeat, MakeSeatPage},
        {tabTF, MakeFontPage},
        // The frame's own save steps come last among the pages of a step.
        {-1, MakeFrameSavePage},
    };
    return pages;
}

} // namespace setup::system
