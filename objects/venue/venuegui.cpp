// The venue kinds' display companions, one declaration each (companion.h).

#include "objects/venue/venuegui.h"

#include <QComboBox>

#include "framework/bo/companion.h"
#include "objects/venue/cardconfig.h"
#include "objects/venue/cardlog.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/commission.h"
#include "objects/venue/country.h"
#include "objects/venue/currency.h"
#include "objects/venue/daterange.h"
#include "objects/venue/department.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/exchangerate.h"
#include "objects/venue/glcode.h"
#include "objects/venue/keypad.h"
#include "objects/venue/keypadparts.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/loyalty.h"
#include "objects/venue/media.h"
#include "objects/venue/member.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/promoitem.h"
#include "objects/venue/reportlist.h"
#include "objects/venue/rule.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/stockimage.h"
#include "objects/venue/suite.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tagtype.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/terminaltype.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/tip.h"
#include "objects/venue/uniit.h"
#include "objects/venue/volunteergroup.h"
#include "objects/venue/workstation.h"

namespace objects::venue {

using framework::bo::AddComboEntry;
using framework::bo::Cell;
using framework::bo::Col;
using framework::bo::ObjectOfEntry;
using framework::bo::TComboItemsUpdate;
using framework::bo::Companion;
using framework::bo::Member;
using framework::bo::Shown;

namespace {

// Link rows show their Flag through this, so every such list uses the same letters.
QString yesNo(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

// A cell that is always empty (a sub-item the row keeps blank).
template <class T>
framework::bo::TCellText Blank() {
    // The object is ignored, but the result is still a cell. A declaration using it therefore
    // lists one sub-item with empty text, which is not the same as listing none.
    return Cell<T>([](T&) { return QString(); });
}

// The kinds whose list row is the code, then the description, and whose
// code combo matches the code.
template <class T, class TMgr>
void CodeAndDescription(const char* name) {
    // Code serves twice, as the caption and as the key of the code combo. A kind whose description
    // is declared as a Col, or whose code combo matches something else, cannot use this helper and
    // needs its own Companion call.
    Companion<T, TMgr>({.name = name, .caption = Member<&T::Code>(), .subItems = {Member<&T::Description>()},
                        .code = Member<&T::Code>()});
}

} // namespace

// Makes one Companion call for each kind, pairing the object type with its manager type. The
// settings are designated initialisers, which C++ requires in the order the struct declares them,
// so name comes before caption, caption before subItems, and code or description after those; a
// setting left out keeps its default. Member points at a field, Cell computes its text with a
// lambda, and Col names a column as text, so renaming such a column means changing the string here
// too.
void InstallVenueCompanions() {
    // System options and dialog tab settings.
    Companion<TSystemOption, TmgrSystemOption>({.name = "TSystemOptionGUI", .subItems = {Member<&TSystemOption::Description>()},
                                                 .code = Member<&TSystemOption::Description>()});
    // The tab name is both the visible sub-item and what the code combo matches; no caption is
    // given.
    Companion<TDialogTabState, TmgrDialogTabState>({.name = "TDialogTabStateGUI",
                                                     .subItems = {Member<&TDialogTabState::TabName>()},
                                                     .code = Member<&TDialogTabState::TabName>()});

    // Clerk types, access areas and levels, and a clerk type's links.
    CodeAndDescription<TClerkType, TmgrClerkType>("TClerkTypeGUI");
    CodeAndDescription<TAccessArea, TmgrAccessArea>("TAccessAreaGUI");
    CodeAndDescription<TAccessLevel, TmgrAccessLevel>("TAccessLevelGUI");
    // A link row takes its name from the object at the other end, Linked, and its second cell from
    // the link's own Flag. The lambda reads Linked.Description as it stands and loads nothing, so
    // the text is there only once Linked has been filled. The access level, tag type and member
    // interest group links work the same way.
    Companion<TClerkTypeAccessArea, TmgrClerkTypeAccessArea>(
        {.name = "TClerkTypeAccessAreaGUI",
         .caption = Cell<TClerkTypeAccessArea>([](TClerkTypeAccessArea& o) { return o.Linked.Description; }),
         .subItems = {Cell<TClerkTypeAccessArea>([](TClerkTypeAccessArea& o) { return yesNo(o.Flag); })}});
    Companion<TClerkTypeAccessLevel, TmgrClerkTypeAccessLevel>(
        {.name = "TClerkTypeAccessLevelGUI",
         .caption = Cell<TClerkTypeAccessLevel>([](TClerkTypeAccessLevel& o) { return o.Linked.Description; }),
         .subItems = {Cell<TClerkTypeAccessLevel>([](TClerkTypeAccessLevel& o) { return yesNo(o.Flag); })}});
    Companion<TClerkTypeTagType, TmgrClerkTypeTagType>(
        {.name = "TClerkTypeTagTypeGUI",
         .caption = Cell<TClerkTypeTagType>([](TClerkTypeTagType& o) { return o.Linked.Description; }),
         .subItems = {Cell<TClerkTypeTagType>([](TClerkTypeTagType& o) { return yesNo(o.Flag); })}});

    // Tills: the caption is the default price level's description, the
    // price level read when the row is first shown.
    Companion<TTill, TmgrTill>({.name = "TTillGUI", .caption = Cell<TTill>([](TTill& o) {
                                    // A reference, not a copy: loading fills the till's own price
                                    // level, so later showings of the same till find it loaded.
                                    TPriceLevel& level = o.DefaultPriceLevel;
                                    // ID 0 means there is no level to fetch, and the test on DB
                                    // guards the IsLoaded call behind it. For a level with ID 4
                                    // that is not loaded yet, the first showing runs Load and
                                    // returns the description; once IsLoaded is true, later
                                    // showings go straight to the return. Without this test each
                                    // redraw of the list could cost a query per till.
                                    if (level.ID != 0 && level.DB && !level.DB->IsLoaded())
                                        level.Load();
                                    return level.Description;
                                })});
    // Only the name is given, so caption and sub-items are left to the companion's defaults.
    Companion<TTillPort, TmgrTillPort>({.name = "TTillPortGUI"});

    Companion<TLocation, TmgrLocation>({.name = "TLocationGUI", .caption = Member<&TLocation::Description>()});

    // Media and cash media.
    Companion<TMedia, TmgrMedia>({.name = "TMediaGUI", .caption = Member<&TMedia::Code>(),
                                  .subItems = {Col<TMedia>("Description")}, .code = Member<&TMedia::Code>()});
    // Unlike media above, cash media declare no code, so only the description identifies a row
    // here.
    Companion<TCashMedia, TmgrCashMedia>({.name = "TCashMediaGUI", .caption = Col<TCashMedia>("Description")});

    // Keypads and their keys.
    Companion<TKeypad, TmgrKeypad>({.name = "TKeypadGUI", .caption = Member<&TKeypad::Description>()});
    CodeAndDescription<TKeypadKey, TmgrKeypadKey>("TKeypadKeyGUI");

    Companion<TSuite, TmgrSuite>({.name = "TSuiteGUI", .caption = Shown<TSuite>()});
    // No cell is declared, and TTip::DisplayString returns an empty string as well, so a list that
    // wants a tip's details has to add them itself. The object holds the whole card number, which
    // must be masked before it is shown.
    Companion<TTip, TmgrTip>({.name = "TTipGUI"});

    // Workstations and countries.
    Companion<TWorkstation, TmgrWorkstation>({.name = "TWorkstationGUI", .caption = Member<&TWorkstation::ComputerName>(),
                                              .subItems = {Member<&TWorkstation::ComputerName>()},
                                              .code = Member<&TWorkstation::ComputerName>()});
    Companion<TCountry, TmgrCountry>({.name = "TCountryGUI", .caption = Member<&TCountry::Code>(),
                                      .subItems = {Col<TCountry>("Name")}, .code = Member<&TCountry::Code>()});

    // Commission groups and their ranges.
    Companion<TCommissionGroup, TmgrCommissionGroup>(
        {.name = "TCommissionGroupGUI", .caption = Col<TCommissionGroup>("Description")});
    // The range gets one sub-item without text, so code that fills the first sub-item later has a
    // declared place for it.
    Companion<TCommissionGroupRange, TmgrCommissionGroupRange>(
        {.name = "TCommissionGroupRangeGUI", .subItems = {Blank<TCommissionGroupRange>()}});

    // Credit-card configurations and types.
    Companion<TCreditCardConfig, TmgrCreditCardConfig>(
        {.name = "TCreditCardConfigGUI", .subItems = {Col<TCreditCardConfig>("Description")},
         .description = Col<TCreditCardConfig>("Description")});
    Companion<TCreditcardType, TmgrCreditcardType>({.name = "TCreditcardTypeGUI", .caption = Col<TCreditcardType>("Description")});

    // The card failure log adds nothing to its row; card type limits and
    // print buffer rows show their text beside an empty caption.
    Companion<TCreditCardFailureLog, TmgrCreditCardFailureLog>({.name = "TCreditCardFailureLogGUI"});
    Companion<TCreditcardTypeLimit, TmgrCreditcardTypeLimit>(
        {.name = "TCreditcardTypeLimitGUI", .subItems = {Col<TCreditcardTypeLimit>("Description")}});
    Companion<TPrintBuffer, TmgrPrintBuffer>({.name = "TPrintBufferGUI", .subItems = {Col<TPrintBuffer>("PrintString")}});

    // Currencies and their formats.
    Companion<TCurrencyFormat, TmgrCurrencyFormat>({.name = "TCurrencyFormatGUI", .caption = Member<&TCurrencyFormat::Code>(),
                                                    .subItems = {Col<TCurrencyFormat>("Format")},
                                                    .code = Member<&TCurrencyFormat::Code>()});
    // The caption is the currency's code, which the code combo matches too; the name is only shown
    // beside it.
    Companion<TCurrency, TmgrCurrency>({.name = "TCurrencyGUI", .caption = Member<&TCurrency::Code>(),
                                        .subItems = {Col<TCurrency>("Name")}, .code = Member<&TCurrency::Code>()});

    // Departments and their price levels.
    Companion<TDepartment, TmgrDepartment>({.name = "TDepartmentGUI", .subItems = {Member<&TDepartment::Description>()}});
    // The two cells can differ. The caption is the price level's own description, while the
    // sub-item is the name this department gives that level, the same PriceLevelDescription that
    // LoadComboBoxWildcardWithDepartment prefers in its combo.
    Companion<TDepartmentPriceLevel, TmgrDepartmentPriceLevel>(
        {.name = "TDepartmentPriceLevelGUI",
         .caption = Cell<TDepartmentPriceLevel>([](TDepartmentPriceLevel& o) { return o.PriceLevel.Description; }),
         .subItems = {Member<&TDepartmentPriceLevel::PriceLevelDescription>()}});

    // Discount types and GL codes.
    Companion<TDiscountType, TmgrDiscountType>({.name = "TDiscountTypeGUI", .caption = Member<&TDiscountType::LogicalID>(),
                                                .subItems = {Member<&TDiscountType::Description>()}});
    Companion<TGLCode, TmgrGLCode>({.name = "TGLCodeGUI", .subItems = {Col<TGLCode>("Description")}});

    // The description is declared apart from the sub-item although both read the same field;
    // changing one does not change the other.
    Companion<TDateTimeRange, TmgrDateTimeRange>({.name = "TDateTimeRangeGUI",
                                                  .subItems = {Member<&TDateTimeRange::Description>()},
                                                  .description = Member<&TDateTimeRange::Description>()});

    // Member types, interest groups and their links.
    CodeAndDescription<TMemberType, TmgrMemberType>("TMemberTypeGUI");
    CodeAndDescription<TInterestGroup, TmgrInterestGroup>("TInterestGroupGUI");
    // The text is the condition's DisplayString rather than a fixed field, so it follows whatever
    // that kind chooses to display. It stands in the sub-item, and no caption is declared.
    Companion<TMemberTypeLoyaltyCondition, TmgrMemberTypeLoyaltyCondition>(
        {.name = "TMemberTypeLoyaltyConditionGUI",
         .subItems = {Cell<TMemberTypeLoyaltyCondition>(
             [](TMemberTypeLoyaltyCondition& o) { return o.Linked.DisplayString(); })}});
    // Same layout as a clerk type's links: the group's name, then Y or N for the flag.
    Companion<TMemberInterestGroup, TmgrMemberInterestGroup>(
        {.name = "TMemberInterestGroupGUI",
         .caption = Cell<TMemberInterestGroup>([](TMemberInterestGroup& o) { return o.Linked.Description; }),
         .subItems = {Cell<TMemberInterestGroup>([](TMemberInterestGroup& o) { return yesNo(o.Flag); })}});

    // Location types and their locations.
    Companion<TLocationType, TmgrLocationType>({.name = "TLocationTypeGUI", .caption = Member<&TLocationType::Description>()});
    // The location's name goes into the sub-item, unlike the location's own row above, where it is
    // the caption.
    Companion<TLocationTypeLocation, TmgrLocationTypeLocation>(
        {.name = "TLocationTypeLocationGUI",
         .subItems = {Cell<TLocationTypeLocation>([](TLocationTypeLocation& o) { return o.Linked.Description; })}});

    // Price levels: the code combo matches the description.
    Companion<TPriceLevel, TmgrPriceLevel>({.name = "TPriceLevelGUI", .caption = Member<&TPriceLevel::Description>(),
                                            .code = Member<&TPriceLevel::Description>()});

    // Keypad menus, key types and keypad graphics.
    Companion<TKeypadMenu, TmgrKeypadMenu>({.name = "TKeypadMenuGUI", .subItems = {Member<&TKeypadMenu::Description>()}});
    CodeAndDescription<TKeyType, TmgrKeyType>("TKeyTypeGUI");
    Companion<TKeypadGraphicSize, TmgrKeypadGraphicSize>(
        {.name = "TKeypadGraphicSizeGUI", .caption = Member<&TKeypadGraphicSize::Description>()});
    Companion<TKeypadGraphic, TmgrKeypadGraphic>({.name = "TKeypadGraphicGUI", .caption = Shown<TKeypadGraphic>()});

    // Seat assignments and their ranges.
    Companion<TSeatAssignment, TmgrSeatAssignment>({.name = "TSeatAssignmentGUI", .caption = Col<TSeatAssignment>("Description")});
    // One blank sub-item, as for the commission group ranges.
    Companion<TSeatAssignmentRange, TmgrSeatAssignmentRange>(
        {.name = "TSeatAssignmentRangeGUI", .subItems = {Blank<TSeatAssignmentRange>()}});

    // Tag types keep their own combo loaders; their rows, like the statuses', carry only the object.
    Companion<TTagType, TmgrTagType>({.name = "TTagTypeGUI"});
    Companion<TTagStatus, TmgrTagStatus>({.name = "TTagStatusGUI"});

    // Tax levels, styles and a level's categories.
    Companion<TTaxLevel, TmgrTaxLevel>({.name = "TTaxLevelGUI", .caption = Member<&TTaxLevel::Code>(),
                                        .subItems = {Col<TTaxLevel>("Description")}, .code = Member<&TTaxLevel::Code>()});
    Companion<TTaxStyle, TmgrTaxStyle>({.name = "TTaxStyleGUI", .subItems = {Col<TTaxStyle>("Description")}});
    // A category link shows the name of its Category, read from the member object without loading
    // it. The till port, volunteer group and promotion item categories below do the same, so
    // Category must be filled before the row is shown.
    Companion<TTaxLevelCategoryEx, TmgrTaxLevelCategoryEx>(
        {.name = "TTaxLevelCategoryExGUI",
         .caption = Cell<TTaxLevelCategoryEx>([](TTaxLevelCategoryEx& o) { return o.Category.Description; })});

    // Terminal types, port types and a till port's categories.
    Companion<TTerminalType, TmgrTerminalType>({.name = "TTerminalTypeGUI", .caption = Member<&TTerminalType::Code>(),
                                                .subItems = {Col<TTerminalType>("Description")},
                                                .code = Member<&TTerminalType::Code>()});
    Companion<TPortType, TmgrPortType>({.name = "TPortTypeGUI", .caption = Member<&TPortType::Code>(),
                                        .subItems = {Col<TPortType>("Description")}, .code = Member<&TPortType::Code>()});
    // Selected goes through Member directly, so its text is whatever Member makes of the field and
    // not necessarily the Y or N that yesNo gives the flags above.
    Companion<TTillPortCategory, TmgrTillPortCategory>(
        {.name = "TTillPortCategoryGUI",
         .caption = Cell<TTillPortCategory>([](TTillPortCategory& o) { return o.Category.Description; }),
         .subItems = {Member<&TTillPortCategory::Selected>()}});

    CodeAndDescription<TUserDefinedMessage, TmgrUserDefinedMessage>("TUserDefinedMessageGUI");

    // Units and stock images.
    Companion<TUniit, TmgrUniit>({.name = "TUniitGUI", .caption = Member<&TUniit::Description>(),
                                  .subItems = {Member<&TUniit::Symbol>()},
                                  .description = Cell<TUniit>([](TUniit& o) { return o.GetDescription(); })});
    // The image is captioned by the stock item it belongs to, through that item's DisplayString,
    // and not by anything of its own.
    Companion<TStockImage, TmgrStockImage>(
        {.name = "TStockImageGUI", .caption = Cell<TStockImage>([](TStockImage& o) { return o.Stock.DisplayString(); })});

    // Volunteer groups, their categories and expenses.
    Companion<TVolunteerGroup, TmgrVolunteerGroup>({.name = "TVolunteerGroupGUI"});
    Companion<TVolunteerGroupCategory, TmgrVolunteerGroupCategory>(
        {.name = "TVolunteerGroupCategoryGUI",
         .caption = Cell<TVolunteerGroupCategory>([](TVolunteerGroupCategory& o) { return o.Category.Description; })});
    Companion<TVolunteerGroupExpense, TmgrVolunteerGroupExpense>(
        {.name = "TVolunteerGroupExpenseGUI", .subItems = {Col<TVolunteerGroupExpense>("Description")}});
    // Nothing but the name is declared, although the plain volunteer group expense above shows its
    // description.
    Companion<TEventLocationVolunteerGroupExpense, TmgrEventLocationVolunteerGroupExpense>(
        {.name = "TEventLocationVolunteerGroupExpenseGUI"});

    // Rules, rule items, upsizes and extra data.
    Companion<TRule, TmgrRule>({.name = "TRuleGUI", .caption = Member<&TRule::Description>()});
    // The caption is set to an empty text on purpose here, where other kinds simply leave the
    // setting out and get the default.
    Companion<TRuleItem, TmgrRuleItem>({.name = "TRuleItemGUI", .caption = Blank<TRuleItem>()});
    // The caption is the logical number and not the row's ID, with the description beside it.
    // Discount types and exchange rates are laid out the same way.
    Companion<TUpsize, TmgrUpsize>({.name = "TUpsizeGUI", .caption = Member<&TUpsize::LogicalID>(),
                                    .subItems = {Member<&TUpsize::Description>()}});
    Companion<TExtraData, TmgrExtraData>({.name = "TExtraDataGUI", .subItems = {Member<&TExtraData::Description>()}});

    // Promotion items and their categories.
    Companion<TPromoItem, TmgrPromoItem>({.name = "TPromoItemGUI", .caption = Col<TPromoItem>("Description"),
                                          .code = Col<TPromoItem>("Description")});
    // Caption only: the category's name, with no flag or selection cell beside it.
    Companion<TPromoItemCategory, TmgrPromoItemCategory>(
        {.name = "TPromoItemCategoryGUI",
         .caption = Cell<TPromoItemCategory>([](TPromoItemCategory& o) { return o.Category.Description; })});

    Companion<TExchangeRate, TmgrExchangeRate>({.name = "TExchangeRateGUI", .caption = Member<&TExchangeRate::LogicalID>(),
                                                .subItems = {Member<&TExchangeRate::Description>()}});

    // Report lists and their reports.
    Companion<TReportList, TmgrReportList>({.name = "TReportListGUI", .subItems = {Member<&TReportList::Description>()}});
    // The report's description is the caption here, while the list that holds it shows its own
    // description as a sub-item.
    Companion<TReportListReport, TmgrReportListReport>(
        {.name = "TReportListReportGUI", .caption = Member<&TReportListReport::Description>()});

    Companion<TLoyaltyCondition, TmgrLoyaltyCondition>(
        {.name = "TLoyaltyConditionGUI", .caption = Member<&TLoyaltyCondition::Description>()});

    Companion<TLocationStock, TmgrLocationStock>({.name = "TLocationStockGUI"});
}

// ---- the companions' own combo operations ------------------------------------------

namespace {

// Selects the first entry carrying a T of that logical ID; none: the
// selection stays.
template <class T>
void selectByLogicalID(QComboBox* box, qint32 logicalID) {
    // Testing the box in the loop condition makes a null box a call that does nothing, so the
    // public wrappers need no check of their own. The count is read again on each pass.
    for (int i = 0; box && i < box->count(); ++i) {
        // An entry may carry no object, as a wildcard does, or an object of another kind. The cast
        // gives null in both cases and the entry is skipped.
        const auto* o = dynamic_cast<const T*>(ObjectOfEntry(box, i));
        if (o && o->LogicalID == logicalID) {
            // The first match wins. With a wildcard at 0 and logical IDs 3, 7 and 7 after it,
            // asking for 7 selects index 2 and returns before the second 7 is seen.
            box->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

// Searches the entries of the box, not the location manager, so the box has to be filled first.
// The number is the LogicalID, which is separate from the row's ID.
void TLocationGUI::SetComboBoxByLogicalID(QComboBox* box, qint32 logicalID) { selectByLogicalID<TLocation>(box, logicalID); }

// Only entries carrying a TSuite can match; a box filled with locations keeps its selection even
// when a number agrees.
void TSuiteGUI::SetComboBoxByLogicalID(QComboBox* box, qint32 logicalID) { selectByLogicalID<TSuite>(box, logicalID); }

// Refills the box with the wildcard and then every level of the manager, in list order. A level
// the department has its own name for is listed under that name, the others under their
// DisplayString. The old selection is lost and the wildcard ends up selected; the Remember variant
// below wraps this call to restore it.
void TPriceLevelGUI::LoadComboBoxWildcardWithDepartment(objects::TmgrPriceLevel& levels, QComboBox* box,
                                                        const QString& wildcard, TDepartment* department) {
    if (!box)
        return;
    {
        // The inner block exists for its end: the list lock is released and the bracket closed
        // there, before the selection is set. Moving the setCurrentIndex call inside would run it,
        // and whatever reacts to it, with both still held.
        const TComboItemsUpdate bracket(box);
        box->clear();
        // The wildcard goes in first and carries a null object. Index 0 being the wildcard is
        // relied on twice, by the final setCurrentIndex(0) and by the search that starts at 1 in
        // the Remember variant.
        AddComboEntry(box, wildcard, nullptr);
        // Comes before PriceLevels is read on the next line; keep that order, so the names are
        // taken after the department's subjects have been activated.
        if (department)
            department->ActivateSubjects(true, false);
        // Null when there is no department or when it has no price level list. The loop then falls
        // back to DisplayString for each level.
        TmgrDepartmentPriceLevel* names = department ? department->PriceLevels.get() : nullptr;
        // The guard lives to the end of the block and so covers the whole walk over the list.
        auto g = levels.LockList();
        for (const auto& o : levels.GetList()) {
            // The static cast relies on the manager's list holding price levels only; nothing
            // checks it at run time.
            auto* level = static_cast<objects::TPriceLevel*>(o.get());
            // If the department calls level 2 "Members" and has no entry for level 3, the box
            // shows "Members" for the first and level 3's own text for the second. Both entries
            // still carry the level itself, not the department's link, so a reader of the box gets
            // a price level either way.
            const TDepartmentPriceLevel* name = names ? names->ObjectByPriceLevel(*level) : nullptr;
            AddComboEntry(box, name ? name->PriceLevelDescription : level->DisplayString(), level);
        }
    }
    // The box is never empty at this point, as the wildcard was added without any condition.
    box->setCurrentIndex(0);
}

// Same filling as above, but the level selected before is selected again when it is still in the
// list. If it has gone, or the wildcard was selected, the wildcard stays selected.
void TPriceLevelGUI::LoadComboBoxWildcardWithDepartmentRemember(objects::TmgrPriceLevel& levels, QComboBox* box,
                                                                const QString& wildcard, TDepartment* department) {
    if (!box)
        return;
    // Has to be read before the refill, which clears the entries. An empty box has a current index
    // of -1.
    const auto* selected = ObjectOfEntry(box, box->currentIndex());
    // The ID is kept instead of the pointer, so the match still works when the manager now holds
    // another object for the same row. 0 stands for "nothing to restore".
    const qint32 remembered = selected ? selected->ID : 0;
    LoadComboBoxWildcardWithDepartment(levels, box, wildcard, department);
    // Starts past the wildcard, and the test on remembered skips the loop when there is nothing to
    // find. With ID 12 remembered and the levels 5, 12 and 20 loaded after the wildcard, the loop
    // stops at index 2. The department's name for a level may have changed in between; the
    // comparison by ID does not depend on the text.
    for (int i = 1; remembered != 0 && i < box->count(); ++i)
        if (const auto* level = ObjectOfEntry(box, i); level && level->ID == remembered) {
            box->setCurrentIndex(i);
            return;
        }
}

// Lists each status under its Description field and adds no wildcard. It sets no selection either,
// so a caller that needs a certain entry selects it afterwards.
void TTagStatusGUI::LoadComboBox(TmgrTagStatus& statuses, QComboBox* box) {
    if (!box)
        return;
    const TComboItemsUpdate bracket(box);
    // Held until the function returns, so the walk below runs entirely under the list's lock.
    auto g = statuses.LockList();
    for (const auto& o : statuses.GetList())
        AddComboEntry(box, static_cast<TTagStatus*>(o.get())->Description, o.get());
}

// Hands the work to the GUI object of the manager it is given; a manager without one leaves the
// box as it was. The filling is therefore the manager companion's and not the LoadComboBox above,
// so a change to one does not reach the other.
void TTagStatusGUI::LoadComboBoxWildcard(TmgrTagStatus& statuses, QComboBox* box, const QString& wildcard) {
    if (statuses.GUI)
        statuses.GUI->LoadComboBoxWildcard(box, wildcard);
}

} // namespace objects::venue
