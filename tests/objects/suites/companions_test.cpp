// The display companions of the business kinds: each kind's list row
// (caption, sub-items, the object as the row's data), whether a removed
// object stays listed as inactive or is hidden, and the code combos.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>

#include "framework/bo/bmanager.h"
#include "framework/bo/companion.h"
#include "objects/events/event.h"
#include "objects/events/eventgui.h"
#include "objects/events/eventhistory.h"
#include "objects/events/eventlocation.h"
#include "objects/events/eventlocationstock.h"
#include "objects/events/eventtill.h"
#include "objects/events/eventvolunteergroup.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/movementtype.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/quantityfamily.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockcategorymodifier.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"
#include "objects/stock/stockingredient.h"
#include "objects/stock/stockpricelevel.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stocktake.h"
#include "objects/stock/supplier.h"
#include "objects/stock/transferworklist.h"
#include "objects/suites/customer.h"
#include "objects/suites/eventattribute.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/multitransfer.h"
#include "objects/suites/sale.h"
#include "objects/suites/suitediscount.h"
#include "objects/suites/suitegui.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/volunteertype.h"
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
#include "objects/venue/venuegui.h"
#include "objects/venue/volunteergroup.h"
#include "objects/venue/workstation.h"
#include "tests/objects/suites/companioncases.h"
#include "tests/objects/suites/suitefixture.h"

namespace {

using namespace objects;
using namespace objects::venue;
using framework::bo::ObjectOfEntry;
using framework::bo::ObjectOfItem;
using framework::bo::TBASEObject;
using framework::bo::TBASEObjectManager;
using companiontest::Reading;
using companiontest::Row;
using companiontest::stockOf;
using companiontest::TCase;

// Checks what the display companions show for the business kinds, first by a table that holds one
// kind a row and then by tests for the list rows and combos that need several objects or a special
// selection. Cases() gives the table as data, and an object is made when a test calls the row's
// make. The first test takes each row through listing, the code combo and removal; the second
// compares the table's names with the registered companions, so a new kind that shows columns
// needs a row here. Database rows go in through Exec before the objects that read them are made or
// loaded.
std::vector<TCase> Cases() {
    // The caption is the first cell and the sub-items are the cells after it, so a kind that
    // leaves its first column blank has "" and then its texts: "", {"Opt"} is expected as "|Opt"
    // and "", {""} as "|". The last two arguments may be left out: a removed object then stays
    // listed as inactive, and the code combo adds nothing.
    std::vector<TCase> cases = {
        Row<TmgrSystemOption, TSystemOption>("TSystemOptionGUI", [](auto& o) { o.Description = "Opt"; }, "", {"Opt"}, true, "Opt"),
        Row<TmgrDialogTabState, TDialogTabState>("TDialogTabStateGUI", [](auto& o) { o.TabName = "Tab"; }, "", {"Tab"}, true, "Tab"),
        Row<TmgrClerkType, TClerkType>("TClerkTypeGUI", [](auto& o) { o.Code = "CT"; o.Description = "Bar"; }, "CT", {"Bar"}, true, "CT"),
        Row<TmgrAccessArea, TAccessArea>("TAccessAreaGUI", [](auto& o) { o.Code = "AA"; o.Description = "Area"; }, "AA", {"Area"}, true, "AA"),
        Row<TmgrAccessLevel, TAccessLevel>("TAccessLevelGUI", [](auto& o) { o.Code = "AL"; o.Description = "Level"; }, "AL", {"Level"}, true, "AL"),
        Row<TmgrClerkTypeAccessArea, TClerkTypeAccessArea>("TClerkTypeAccessAreaGUI", [](auto& o) { o.Linked.Description = "Area"; o.Flag = true; }, "Area", {"Y"}),
        Row<TmgrClerkTypeAccessLevel, TClerkTypeAccessLevel>("TClerkTypeAccessLevelGUI", [](auto& o) { o.Linked.Description = "Level"; }, "Level", {"N"}),
        Row<TmgrClerkTypeTagType, TClerkTypeTagType>("TClerkTypeTagTypeGUI", [](auto& o) { o.Linked.Description = "Wrist"; o.Flag = true; }, "Wrist", {"Y"}),
        Row<TmgrTillPort, TTillPort>("TTillPortGUI", [](auto& o) { o.PortNumber = 2; }, "", {}),
        Row<TmgrLocation, TLocation>("TLocationGUI", [](auto& o) { o.Description = "Bar 1"; }, "Bar 1", {}),
        Row<TmgrMedia, TMedia>("TMediaGUI", [](auto& o) { o.Code = "CA"; o.Description = "Cash"; }, "CA", {"Cash"}, true, "CA"),
        Row<TmgrCashMedia, TCashMedia>("TCashMediaGUI", [](auto& o) { o.Description = "$5"; }, "$5", {}),
        Row<TmgrKeypad, TKeypad>("TKeypadGUI", [](auto& o) { o.Description = "Main"; }, "Main", {}),
        Row<TmgrKeypadKey, TKeypadKey>("TKeypadKeyGUI", [](auto& o) { o.Code = "K1"; o.Description = "Beer"; }, "K1", {"Beer"}, true, "K1"),
        Row<TmgrSuite, TSuite>("TSuiteGUI", [](auto& o) { o.Code = "S4"; o.Description = "Suite 4"; }, "S4", {}),
        Row<TmgrTip, TTip>("TTipGUI", [](auto& o) { o.TipAmount = 5; }, "", {}),
        Row<TmgrWorkstation, TWorkstation>("TWorkstationGUI", [](auto& o) { o.ComputerName = "POS1"; }, "POS1", {"POS1"}, true, "POS1"),
        Row<TmgrCountry, TCountry>("TCountryGUI", [](auto& o) { o.Code = "AU"; o.Name = "Australia"; }, "AU", {"Australia"}, true, "AU"),
        Row<TmgrCommissionGroup, TCommissionGroup>("TCommissionGroupGUI", [](auto& o) { o.Description = "Sellers"; }, "Sellers", {}),
        Row<TmgrCommissionGroupRange, TCommissionGroupRange>("TCommissionGroupRangeGUI", [](auto& o) { o.CommissionRate = 3; }, "", {""}),
        Row<TmgrCreditCardConfig, TCreditCardConfig>("TCreditCardConfigGUI", [](auto& o) { o.Description = "Visa"; }, "", {"Visa"}),
        Row<TmgrCreditcardType, TCreditcardType>("TCreditcardTypeGUI", [](auto& o) { o.Description = "Amex"; }, "Amex", {}),
        Row<TmgrCurrencyFormat, TCurrencyFormat>("TCurrencyFormatGUI", [](auto& o) { o.Code = "F"; o.Format = "0.00"; }, "F", {"0.00"}, true, "F"),
        Row<TmgrCurrency, TCurrency>("TCurrencyGUI", [](auto& o) { o.Code = "AUD"; o.Name = "Dollar"; }, "AUD", {"Dollar"}, true, "AUD"),
        Row<TmgrDepartment, TDepartment>("TDepartmentGUI", [](auto& o) { o.Description = "Food"; }, "", {"Food"}),
        Row<TmgrDepartmentPriceLevel, TDepartmentPriceLevel>("TDepartmentPriceLevelGUI", [](auto& o) { o.PriceLevel.Description = "Happy"; o.PriceLevelDescription = "Hour"; }, "Happy", {"Hour"}),
        Row<TmgrDiscountType, TDiscountType>("TDiscountTypeGUI", [](auto& o) { o.LogicalID = 12; o.Description = "Staff"; }, "12", {"Staff"}),
        Row<TmgrGLCode, TGLCode>("TGLCodeGUI", [](auto& o) { o.Description = "Sales"; }, "", {"Sales"}),
        Row<TmgrDateTimeRange, TDateTimeRange>("TDateTimeRangeGUI", [](auto& o) { o.Description = "Lunch"; }, "", {"Lunch"}),
        Row<TmgrMemberType, TMemberType>("TMemberTypeGUI", [](auto& o) { o.Code = "G"; o.Description = "Gold"; }, "G", {"Gold"}, true, "G"),
        Row<TmgrInterestGroup, TInterestGroup>("TInterestGroupGUI", [](auto& o) { o.Code = "GF"; o.Description = "Golf"; }, "GF", {"Golf"}, true, "GF"),
        Row<TmgrMemberInterestGroup, TMemberInterestGroup>("TMemberInterestGroupGUI", [](auto& o) { o.Linked.Description = "Golf"; o.Flag = true; }, "Golf", {"Y"}),
        Row<TmgrLocationType, TLocationType>("TLocationTypeGUI", [](auto& o) { o.Description = "Bars"; }, "Bars", {}),
        Row<TmgrLocationTypeLocation, TLocationTypeLocation>("TLocationTypeLocationGUI", [](auto& o) { o.Linked.Description = "Bar 2"; }, "", {"Bar 2"}),
        Row<TmgrPriceLevel, TPriceLevel>("TPriceLevelGUI", [](auto& o) { o.Description = "Normal"; }, "Normal", {}, true, "Normal"),
        Row<TmgrKeypadMenu, TKeypadMenu>("TKeypadMenuGUI", [](auto& o) { o.Description = "Drinks"; }, "", {"Drinks"}),
        Row<TmgrKeyType, TKeyType>("TKeyTypeGUI", [](auto& o) { o.Code = "PLU"; o.Description = "Item"; }, "PLU", {"Item"}, true, "PLU"),
        Row<TmgrKeypadGraphicSize, TKeypadGraphicSize>("TKeypadGraphicSizeGUI", [](auto& o) { o.Description = "Large"; }, "Large", {}),
        Row<TmgrSeatAssignment, TSeatAssignment>("TSeatAssignmentGUI", [](auto& o) { o.Description = "Stand"; }, "Stand", {}),
        Row<TmgrSeatAssignmentRange, TSeatAssignmentRange>("TSeatAssignmentRangeGUI", [](auto& o) { o.RangeStartQty = "A"; }, "", {""}),
        Row<TmgrTaxLevel, TTaxLevel>("TTaxLevelGUI", [](auto& o) { o.Code = "GST"; o.Description = "Goods"; }, "GST", {"Goods"}, true, "GST"),
        Row<TmgrTaxStyle, TTaxStyle>("TTaxStyleGUI", [](auto& o) { o.Description = "Incl"; }, "", {"Incl"}),
        Row<TmgrTaxLevelCategoryEx, TTaxLevelCategoryEx>("TTaxLevelCategoryExGUI", [](auto& o) { o.Category.Description = "Wine"; }, "Wine", {}),
        Row<TmgrTerminalType, TTerminalType>("TTerminalTypeGUI", [](auto& o) { o.Code = "T"; o.Description = "Till"; }, "T", {"Till"}, true, "T"),
        Row<TmgrPortType, TPortType>("TPortTypeGUI", [](auto& o) { o.Code = "P"; o.Description = "Printer"; }, "P", {"Printer"}, true, "P"),
        Row<TmgrTillPortCategory, TTillPortCategory>("TTillPortCategoryGUI", [](auto& o) { o.Category.Description = "Beer"; o.Selected = true; }, "Beer", {"Y"}),
        Row<TmgrUserDefinedMessage, TUserDefinedMessage>("TUserDefinedMessageGUI", [](auto& o) { o.Code = "M"; o.Description = "Hello"; }, "M", {"Hello"}, true, "M"),
        Row<TmgrUniit, TUniit>("TUniitGUI", [](auto& o) { o.Description = "Litre"; o.Symbol = "L"; }, "Litre", {"L"}),
        Row<TmgrVolunteerGroupCategory, TVolunteerGroupCategory>("TVolunteerGroupCategoryGUI", [](auto& o) { o.Category.Description = "Pies"; }, "Pies", {}),
        Row<TmgrVolunteerGroupExpense, TVolunteerGroupExpense>("TVolunteerGroupExpenseGUI", [](auto& o) { o.Description = "Bus"; }, "", {"Bus"}),
        Row<TmgrRule, TRule>("TRuleGUI", [](auto& o) { o.Description = "Two for one"; }, "Two for one", {}),
        Row<TmgrRuleItem, TRuleItem>("TRuleItemGUI", [](auto& o) { o.Quantity = 2; }, "", {}),
        Row<TmgrUpsize, TUpsize>("TUpsizeGUI", [](auto& o) { o.LogicalID = 3; o.Description = "Large"; }, "3", {"Large"}),
        Row<TmgrExtraData, TExtraData>("TExtraDataGUI", [](auto& o) { o.Description = "Room"; }, "", {"Room"}),
        Row<TmgrPromoItem, TPromoItem>("TPromoItemGUI", [](auto& o) { o.Description = "Combo"; }, "Combo", {}, true, "Combo"),
        Row<TmgrPromoItemCategory, TPromoItemCategory>("TPromoItemCategoryGUI", [](auto& o) { o.Category.Description = "Hot"; }, "Hot", {}),
        Row<TmgrExchangeRate, TExchangeRate>("TExchangeRateGUI", [](auto& o) { o.LogicalID = 2; o.Description = "USD"; }, "2", {"USD"}),
        Row<TmgrReportList, TReportList>("TReportListGUI", [](auto& o) { o.Description = "Daily"; }, "", {"Daily"}),
        Row<TmgrReportListReport, TReportListReport>("TReportListReportGUI", [](auto& o) { o.Description = "Sales"; }, "Sales", {}),
        Row<TmgrLoyaltyCondition, TLoyaltyCondition>("TLoyaltyConditionGUI", [](auto& o) { o.Description = "Weekend"; }, "Weekend", {}),
        Row<TmgrStock, TStock>("TStockGUI", [](auto& o) { o.Code = "B1"; o.Description = "Lager"; }, "B1", {"Lager"}, true, "B1"),
        Row<TmgrGroup, TGroup>("TGroupGUI", [](auto& o) { o.Description = "Drinks"; }, "", {"Drinks"}),
        Row<objects::TmgrStockCategory, objects::TStockCategory>("TStockCategoryGUI", [](auto& o) { o.Description = "Wine"; }, "Wine", {}, true, "Wine"),
        Row<TmgrStockTakeLocation, TStockTakeLocation>("TStockTakeLocationGUI", [](auto& o) { o.Location.Description = "Store"; }, "Store", {}),
        Row<TmgrSupplier, TSupplier>("TSupplierGUI", [](auto& o) { o.Code = "S1"; o.Description = "Brewer"; }, "S1", {"Brewer"}, true, "S1"),
        Row<TmgrPurchaseOrder, TPurchaseOrder>("TPurchaseOrderGUI", [](auto& o) { o.Ref = "PO-7"; }, "PO-7", {}),
        Row<TmgrTempTransferItemLocation, TTempTransferItemLocation>("TTempTransferItemLocationGUI", [](auto& o) { o.Location.Description = "Bar 3"; }, "Bar 3", {}),
        Row<TmgrStockFamily, TStockFamily>("TStockFamilyGUI", [](auto& o) { o.Description = "Beers"; }, "Beers", {}),
        Row<TmgrStockQuantityFamily, TStockQuantityFamily>("TStockQuantityFamilyGUI", [](auto& o) { o.Description = "Packs"; }, "Packs", {}),
        Row<TmgrStockQuantityFamilyItem, TStockQuantityFamilyItem>("TStockQuantityFamilyItemGUI", [](auto& o) { o.StockDescription = "Lager"; }, "", {"Lager"}),
        Row<TmgrEvent, TEvent>("TEventGUI", [](auto& o) { o.Description = "Final"; o.Code = "F"; }, "Final", {}, true, "F"),
        Row<TmgrDeposit, TDeposit>("TDepositGUI", [](auto& o) { o.Description = "Float"; }, "Float", {}),
        Row<TmgrEventLocation, TEventLocation>("TEventLocationGUI", [](auto& o) { o.LocationID = 4; }, "", {}, false),
        Row<TmgrEventLocationStock, TEventLocationStock>("TEventLocationStockGUI", [](auto& o) { o.StockDescription = "Pie"; }, "Pie", {}),
        Row<TmgrEventLocationVolunteerGroup, TEventLocationVolunteerGroup>("TEventLocationVolunteerGroupGUI", [](auto& o) { o.VolunteerGroup.Description = "Scouts"; }, "Scouts", {}),
        Row<suites::TmgrEventType, suites::TEventType>("TEventTypeGUI", [](auto& o) { o.Code = "FB"; o.Description = "Football"; }, "FB", {"Football"}, true, "FB"),
        Row<suites::TmgrEventTypeStock, suites::TEventTypeStock>("TEventTypeStockGUI", [](auto& o) { o.StockDescription = "Pie"; }, "Pie", {}),
        Row<suites::TmgrEventTypeLocation, suites::TEventTypeLocation>("TEventTypeLocationGUI", [](auto& o) { o.LocationDescription = "Gate"; }, "Gate", {}),
        Row<suites::TmgrEventAttribute, suites::TEventAttribute>("TEventAttributeGUI", [](auto& o) { o.AttributeType = "Weather"; o.Description = "Rain"; }, "Weather", {"Rain"}),
        Row<suites::TmgrEventTypeAttribute, suites::TEventTypeAttribute>("TEventTypeAttributeGUI", [](auto& o) { o.DefaultValue = "Sun"; }, "", {"Sun"}, true, "Sun"),
        Row<suites::TmgrEventAttributeValue, suites::TEventAttributeValue>("TEventAttributeValueGUI", [](auto& o) { o.Value = "Dry"; }, "", {}, true, "Dry"),
        Row<suites::TmgrVolunteerType, suites::TVolunteerType>("TVolunteerTypeGUI", [](auto& o) { o.Code = "SC"; o.Description = "Scouts"; }, "SC", {"Scouts"}, true, "SC"),
        Row<suites::TmgrSuiteOrder, suites::TSuiteOrder>("TSuiteOrderGUI", [](auto& o) { o.OrderNumber = "SO12"; }, "SO12", {}),
        Row<suites::TmgrSale, suites::TSale>("TSaleGUI", [](auto& o) { o.SaleNumber = "S-100"; }, "S-100", {}),
        Row<suites::TmgrCustomer, suites::TCustomer>("TCustomerGUI", [](auto& o) { o.Name = "Acme"; }, "Acme", {}),
        Row<suites::TmgrSuiteDiscount, suites::TSuiteDiscount>("TSuiteDiscountGUI", [](auto& o) { o.Description = "VIP"; }, "VIP", {}),
        Row<TmgrMovementType, TMovementType>("TMovementTypeGUI", [](auto& o) { o.Code = "S"; o.Description = "Sale"; }, "S", {"Sale"}, false, "S"),
        Row<TmgrLocationStockMovement, TLocationStockMovement>("TLocationStockMovementGUI", [](auto&) {}, "", {}, false),
        Row<TmgrStockCategoryModifier, TStockCategoryModifier>("TStockCategoryModifierGUI", [](auto& o) { o.Description = "No ice"; }, "", {"No ice"}, false),
        Row<TmgrStockPriceLevel, TStockPriceLevel>("TStockPriceLevelGUI", [](auto& o) { o.PriceLevel.Description = "Happy"; o.Price = 4.5; }, "Happy", {"4.50"}),
        Row<TmgrStockIngredient, TStockIngredient>("TStockIngredientGUI", [](auto& o) { stockOf(o.Quantity, "Lime"); o.Quantity.Amount = 2; }, "Lime", {"2.00", "2.00 ", "0.00"}, false),
        Row<TmgrAdjustmentGroup, TAdjustmentGroup>("TAdjustmentGroupGUI", [](auto& o) { o.Description = "Meals"; }, "", {"Meals"}, false),
        Row<TmgrAdjustmentType, TAdjustmentType>("TAdjustmentTypeGUI", [](auto& o) { o.Description = "Breakage"; }, "", {"Breakage"}, false),
        Row<TmgrCreditCardFailureLog, TCreditCardFailureLog>("TCreditCardFailureLogGUI", [](auto& o) { o.CardNumber = "4111"; o.ErrorDescription = "Declined"; }, "", {}),
        Row<TmgrCreditcardTypeLimit, TCreditcardTypeLimit>("TCreditcardTypeLimitGUI", [](auto& o) { o.Description = "Visa"; o.ProtobaseDescription = "VISA"; }, "", {"Visa"}),
        Row<TmgrPrintBuffer, TPrintBuffer>("TPrintBufferGUI", [](auto& o) { o.PrintString = "Receipt 12"; }, "", {"Receipt 12"}),
        Reading(Row<TmgrTill, TTill>("TTillGUI", [](auto& o) { o.Description = "Till 1"; o.DefaultPriceLevel.ID = 3; }, "Happy hour", {}),
                {"insert into tblPriceLevel (ID, Description) values (3, 'Happy hour')"}),
        Row<TmgrStockTakeLocationItem, TStockTakeLocationItem>("TStockTakeLocationItemGUI", [](auto& o) { stockOf(o.Quantity, "Stout"); }, "Stout", {}),
        Reading(Row<TmgrStockSupplier, TStockSupplier>("TStockSupplierGUI", [](auto& o) { o.Supplier.ID = 41; }, "Hop Farm", {}),
                {"insert into tblSupplier (ID, Code, Description) values (41, 'HF', 'Hop Farm')"}),
        Row<TmgrPurchaseOrderItem, TPurchaseOrderItem>("TPurchaseOrderItemGUI", [](auto& o) { stockOf(o.Quantity, "Cider"); }, "Cider", {}),
        Row<suites::TmgrStockMultiTransferLocation, suites::TStockMultiTransferLocation>("TStockMultiTransferLocationGUI", [](auto& o) { o.LocationDescription = "Kiosk"; }, "Kiosk", {}),
        Row<TmgrStockImage, TStockImage>("TStockImageGUI", [](auto& o) { o.Stock.SetText("Description", "Lager"); }, "Lager", {}),
        Row<TmgrMemberTypeLoyaltyCondition, TMemberTypeLoyaltyCondition>("TMemberTypeLoyaltyConditionGUI", [](auto& o) { o.Linked.Description = "Weekend"; }, "", {"Weekend"}),
        Row<TmgrKeypadGraphic, TKeypadGraphic>("TKeypadGraphicGUI", [](auto& o) { o.Description = "Beer tap"; }, "Beer tap", {}),
        Row<suites::TmgrEventTypeLocationStock, suites::TEventTypeLocationStock>("TEventTypeLocationStockGUI", [](auto& o) { o.StockDescription = "Chips"; }, "Chips", {}),
        Row<suites::TmgrEventStock, suites::TEventStock>("TEventStockGUI", [](auto& o) { o.StockDescription = "Pretzel"; }, "Pretzel", {}),
        Reading(Row<TmgrFloatMedia, TFloatMedia>("TFloatMediaGUI", [](auto& o) { o.CashMediaID = 6; }, "$20 note", {}),
                {"insert into tblCashMedia (ID, LogicalID, Description, Denomination) values (6, 19006, '$20 note', 'Y')"}),
        Reading(Row<TmgrStockFamilyItem, TStockFamilyItem>("TStockFamilyItemGUI", [](auto& o) { o.Stub.ID = 52; }, "", {"Porter"}),
                {"insert into tblStock (ID, Code, Description) values (52, 'P2', 'Porter')"}),
    };
    // Both entries are plain functions, called here one after the other. The vector that more()
    // returns lives until the inner loop ends, so its rows can be moved out of it instead of
    // copied.
    for (auto more : {companiontest::DeliveryCases, companiontest::VendingCases})
        for (TCase& c : more())
            cases.push_back(std::move(c));
    return cases;
}

// Every test below runs on this fixture, with the event companions installed on top of what
// SuiteTest sets up.
class CompanionsTest : public suitetest::SuiteTest {
protected:
    void SetUp() override {
        // The base's set-up has to come first, as the install after it makes tables and procedures
        // and so needs a database to make them in.
        SuiteTest::SetUp();
        // The event objects' own install also makes their tables and procedures.
        objects::InstallEventCompanions();
    }
};

// Reads one row of the view as texts, from left to right. A cell that has no item is left out,
// while a cell with an empty text gives an empty string, so an expected QStringList{""} means that
// the cell is there and blank.
QStringList rowTexts(QTreeView& view, int row) {
    auto* m = qobject_cast<QStandardItemModel*>(view.model());
    QStringList out;
    // The model is tested in the loop's condition, so a view with no model, or with one of another
    // class, gives an empty list.
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (QStandardItem* i = m->item(row, c))
            out << i->text();
    return out;
}

// Takes each row through the same steps: make the object, list it, find it by its code, remove it
// and list it again. A row that cannot go on records a failure and is left with continue, so the
// rows after it are still checked.
TEST_P(CompanionsTest, EachKindListsCaptionSubItemsAndObjectAndKeepsItsRemovedRule) {
    for (const TCase& c : Cases()) {
        // All kinds share the expectations below, so the companion's name is added to each failure
        // message to tell which row it came from.
        SCOPED_TRACE(c.companion);
        // Some captions are looked up by ID in a table, so those rows must be stored before the
        // object is made and listed. The whole table runs within one test, on one database, so the
        // IDs that rows store in the same table must differ.
        for (const QString& row : c.stored)
            Exec(row);
        // The result owns the manager or the single object, and the pointer and the lister below
        // merely refer into it. It is declared ahead of the view and the combo, so it is destroyed
        // after them.
        const companiontest::TMade made = c.make();
        TBASEObject* object = made.object;
        // A list that is no manager (or has no companion) lists the object alone.
        framework::bo::TBASEObjectGUI& lister = made.manager && made.manager->GUI ? *made.manager->GUI : *object->GUI;
        // Declared() gives a null pointer for a companion with no declaration, and the name is
        // read through it next, so such a row ends here.
        if (!object->GUI->Declared()) {
            ADD_FAILURE() << "no declaration";
            continue;
        }
        // Ties the row's name to the companion the object really has. The coverage test below
        // compares names alone, so a row that carried another kind's name would otherwise count as
        // covering that kind.
        EXPECT_STREQ(object->GUI->Declared()->name, c.companion);
        QTreeView view;
        lister.LoadListview(&view);
        // The checks that follow read row 0 and expect it to be the only one, so any other count
        // ends the row.
        if (view.model()->rowCount() != 1) {
            ADD_FAILURE() << "rows: " << view.model()->rowCount();
            continue;
        }
        // Joining the cells compares their texts and their number at once and gives a readable
        // message on failure. For TClerkType both sides are "CT|Bar"; an extra blank cell would
        // make the left side "CT|Bar|".
        EXPECT_EQ(rowTexts(view, 0).join('|').toStdString(), (QStringList{c.caption} + c.subItems).join('|').toStdString());
        // The item in the first column must lead back to the very object that was made, not to a
        // copy or to another object with the same texts.
        EXPECT_EQ(ObjectOfItem(qobject_cast<QStandardItemModel*>(view.model())->item(0, 0)), object);

        QComboBox box;
        // A row without a code looks up a text that no row uses as its code, and must then find
        // the combo still empty.
        lister.LoadComboBoxWithCode(&box, c.code.isEmpty() ? QStringLiteral("no such code") : c.code);
        if (c.code.isEmpty()) {
            EXPECT_EQ(box.count(), 0);
        } else if (box.count() != 1) {
            // Entry 0 is read in the other branch, so a wrong count is reported here instead of
            // reading an entry that may not be there.
            ADD_FAILURE() << "code combo entries: " << box.count();
        } else {
            EXPECT_EQ(ObjectOfEntry(&box, 0), object);
            // The code is what the object is found by, but the entry shows the object's display
            // string, which need not be the code.
            EXPECT_EQ(box.itemText(0), object->DisplayString());
            // The longer text starts with the right code, as "CTx" starts with "CT", so a
            // comparison of the beginning alone would add a second entry. The count stays at 1
            // because the first entry is kept and no new one comes.
            lister.LoadComboBoxWithCode(&box, c.code + QStringLiteral("x"));
            EXPECT_EQ(box.count(), 1) << "another code adds nothing, and the combo is not cleared";
        }

        // From here on the object is removed, and the row's rule decides whether it is still
        // listed. The checks on the live object therefore have to come before this.
        object->SetRemoved();
        EXPECT_EQ(object->GUI->IsInactive(), c.removedInactive);
        lister.LoadListview(&view);
        // The same view is loaded a second time, so a count of 1 also shows that loading replaces
        // the earlier rows; adding to them would give 2. A kind whose rule is false drops out of
        // the list and leaves 0.
        EXPECT_EQ(view.model()->rowCount(), c.removedInactive ? 1 : 0);
    }
}

// Guards the table against falling behind the kinds: each registered companion that shows
// something must have a row under its declared name.
TEST_P(CompanionsTest, TheTableCoversEveryDeclaredCompanionThatShowsColumns) {
    // Only the names are taken from the rows. No row's make is called and nothing is stored, so
    // this test needs none of the objects.
    QStringList tabled;
    for (const TCase& c : Cases())
        tabled << QLatin1String(c.companion);
    for (const auto* d : framework::bo::RegisteredCompanions()) {
        // One of the four is enough to need a row: a caption, at least one sub-item, a code or a
        // description. A companion that declares none of them is passed over.
        const bool columns = d->caption || !d->subItems.empty() || d->code || d->description;
        // The name must match in full and in letter case. A missing one is recorded without ending
        // the loop, so a single run names all the kinds that lack a row.
        if (columns && !tabled.contains(QLatin1String(d->name)))
            ADD_FAILURE() << d->name << " shows columns the table does not check";
    }
}

// The till's list row shows the description of its default price level and not the till's own.
TEST_P(CompanionsTest, ATillShowsItsDefaultPriceLevelsDescriptionReadWhenFirstShown) {
    Exec("insert into tblPriceLevel (ID, Description) values (3, 'Happy hour')");
    TmgrTill tills;
    TTill* till = tills.Add();
    till->Description = "Till 1";
    // Only the ID is set on the till's price level, so the text "Happy hour" has to come from the
    // row stored above.
    till->DefaultPriceLevel.ID = 3;
    QTreeView view;
    tills.GUI->LoadListview(&view);
    // Row 0 is read below, so the test stops here unless there is exactly one row.
    ASSERT_EQ(view.model()->rowCount(), 1);
    // The whole row is compared, so this also rules out a further cell with the till's own
    // description, "Till 1".
    EXPECT_EQ(rowTexts(view, 0), QStringList{"Happy hour"});
    EXPECT_EQ(ObjectOfItem(qobject_cast<QStandardItemModel*>(view.model())->item(0, 0)), till);
}

// The two ranges differ in nothing but the case of one letter, so a search that ignored case would
// find both.
TEST_P(CompanionsTest, DescriptionCombosMatchTheDescriptionExactly) {
    TmgrDateTimeRange ranges;
    ranges.Add()->Description = "Lunch";
    ranges.Add()->Description = "lunch";
    QComboBox box;
    ranges.GUI->LoadComboBoxWithDescription(&box, "Lunch");
    ASSERT_EQ(box.count(), 1);
    // The one entry must carry the first range, "Lunch", and not the second, "lunch".
    EXPECT_EQ(ObjectOfEntry(&box, 0), ranges.GetList()[0].get());
    // A kind with no description combo adds nothing.
    TmgrCountry countries;
    // The country's name equals the text looked up, so a match on the name would show as a second
    // entry. The combo still holds the range's entry from above: a count of 1 means that nothing
    // was added and nothing cleared.
    countries.Add()->Name = "Lunch";
    countries.GUI->LoadComboBoxWithDescription(&box, "Lunch");
    EXPECT_EQ(box.count(), 1);
}

// The object's own flag wins over its kind's rule. The table expects a removed location to stay
// listed as inactive, yet with the flag off the same kind of object gives no row.
TEST_P(CompanionsTest, ARemovedObjectTheScreenHidesStaysHiddenWhateverItsKindDeclares) {
    TmgrLocation locations;
    TLocation* l = locations.Add();
    l->Description = "Transit";
    // With this flag left alone, the removed location would still be listed and the count below
    // would be 1.
    l->GUI->ShowRemovedAsInactive = false;
    l->SetRemoved();
    QTreeView view;
    locations.GUI->LoadListview(&view);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

// The entries' texts, "|" between them.
std::string entries(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    // A std::string lets a failed comparison print the entries as text. A combo with no entries
    // gives an empty string.
    return out.join('|').toStdString();
}

// Covers the combos that choose by a field of the object they carry: suites and locations by
// logical ID, events in the other direction, from the selection to an object's field, and cards by
// number. Where no entry matches, the selection must stay where it was.
TEST_P(CompanionsTest, SuiteEventAndCardCombosSelectByTheirOwnField) {
    // Suites by logical ID: the first entry of it; none of it leaves the selection.
    TmgrSuite suites;
    // Logical ID 7 is given twice so that the choice of the first can be seen: the entries 0, 1
    // and 2 have the logical IDs 4, 7 and 7.
    for (int n : {4, 7, 7}) {
        TSuite* s = suites.Add();
        // The count already includes the suite just added, so the codes run S1, S2, S3.
        s->Code = QStringLiteral("S%1").arg(suites.GetCount());
        s->LogicalID = n;
    }
    QComboBox box;
    suites.GUI->LoadComboBox(&box);
    // An entry that carries no object must be passed over by the search, and it makes the count
    // four.
    box.addItem(QStringLiteral("no object"));
    ASSERT_EQ(box.count(), 4);
    // Starting from entry 0 makes the move visible: 7 must select entry 1, the first of the two
    // suites that have it.
    box.setCurrentIndex(0);
    TSuiteGUI::SetComboBoxByLogicalID(&box, 7);
    EXPECT_EQ(box.currentIndex(), 1);
    // No suite has 0 or 5. The 0 also checks that the entry without an object is not taken for one
    // with logical ID 0. Both leave entry 1 selected.
    for (qint32 none : {0, 5}) {
        TSuiteGUI::SetComboBoxByLogicalID(&box, none);
        EXPECT_EQ(box.currentIndex(), 1) << none;
    }

    // Locations the same way, an entry of another kind passed over.
    TmgrLocation locations;
    for (int n : {3, 9}) {
        TLocation* l = locations.Add();
        l->Description = QStringLiteral("Bar %1").arg(n);
        l->LogicalID = n;
    }
    QComboBox locationBox;
    // The suites fill the combo first and the locations are added behind them: entries 0 to 2 are
    // suites with logical IDs 4, 7 and 7, entries 3 and 4 are locations with 3 and 9.
    suites.GUI->LoadComboBox(&locationBox);
    locations.GUI->AddToComboBox(&locationBox);
    ASSERT_EQ(locationBox.count(), 5);
    locationBox.setCurrentIndex(0);
    TLocationGUI::SetComboBoxByLogicalID(&locationBox, 9);
    EXPECT_EQ(locationBox.currentIndex(), 4);
    // Logical ID 4 belongs to the suite at entry 0, so a search that did not look at the kind
    // would move the selection there from entry 4.
    TLocationGUI::SetComboBoxByLogicalID(&locationBox, 4);
    EXPECT_EQ(locationBox.currentIndex(), 4) << "a suite of logical ID 4 is no location";
    // The same for 7, which the suites at entries 1 and 2 have and no location has.
    TLocationGUI::SetComboBoxByLogicalID(&locationBox, 7);
    EXPECT_EQ(locationBox.currentIndex(), 4);

    // An event's logical ID from the selected event; 0 for nothing or an entry of no event.
    TmgrEvent events;
    TEvent* finalEvent = events.Add();
    finalEvent->Description = QStringLiteral("Final");
    finalEvent->LogicalID = 12;
    QComboBox eventBox;
    events.GUI->LoadComboBox(&eventBox);
    eventBox.addItem(QStringLiteral("no object"));
    // The event that receives the logical ID. It is not in the combo, so what it ends up with
    // comes from the selected entry alone.
    TEvent chosen;
    struct EventCase {
        int index;
        qint32 logicalID;
    } eventCases[] = {{0, 12}, {1, 0}, {-1, 0}};
    // Entry 0 is the event with logical ID 12, entry 1 carries no object, and -1 means that
    // nothing is selected.
    for (const EventCase& c : eventCases) {
        // A value that no case expects is set each time, so a result of 0 shows that the field was
        // written and not merely left alone.
        chosen.LogicalID = 99;
        eventBox.setCurrentIndex(c.index);
        TEventGUI::SetLogicalIDByComboBox(chosen, &eventBox);
        EXPECT_EQ(chosen.LogicalID, c.logicalID) << c.index;
    }
    // A null combo counts as no selection, so the 99 set here must become 0 as well.
    chosen.LogicalID = 99;
    TEventGUI::SetLogicalIDByComboBox(chosen, nullptr);
    EXPECT_EQ(chosen.LogicalID, 0);

    // Cards by exact number; an empty number is the card's own.
    suites::TmgrCustomerCreditCard cards;
    // The second number is the first with a space at its end, so the two are told apart only if
    // the numbers are compared without trimming.
    for (const char* number : {"4111", "4111 ", "5500"}) {
        suites::TCustomerCreditCard* c = cards.Add();
        c->CardName = QLatin1String(number);
        c->CardNumber = QLatin1String(number);
    }
    QComboBox cardBox;
    cards.GUI->LoadComboBox(&cardBox);
    ASSERT_EQ(cardBox.count(), 3);
    // This card is not in the list, but its number equals that of entry 2. An empty number can
    // therefore select that entry only by way of this card's own number.
    suites::TCustomerCreditCard own;
    own.CardNumber = QStringLiteral("5500");
    // The cases run in order on one combo and each starts from the selection the last one left.
    // "4111 " selects 1 and "4111" selects 0; "" stands for the card's own 5500 and selects 2.
    // "41" is just the beginning of a number and "5500 " has a space too many, so neither matches
    // and 2 stays selected.
    struct CardCase {
        const char* number;
        int selected;
    } cardCases[] = {{"4111 ", 1}, {"4111", 0}, {"", 2}, {"41", 2}, {"5500 ", 2}};
    // Nothing is selected at the start, so the first case has to make a selection of its own.
    cardBox.setCurrentIndex(-1);
    for (const CardCase& c : cardCases) {
        suites::TCustomerCreditCardGUI::SetComboBoxByCardNumber(own, &cardBox, QLatin1String(c.number));
        EXPECT_EQ(cardBox.currentIndex(), c.selected) << '"' << c.number << '"';
    }
}

// A department may give a price level a name of its own. The combo shows that name where there is
// one and the level's own description elsewhere, while its entries go on carrying the price
// levels.
TEST_P(CompanionsTest, PriceLevelsListUnderTheirDepartmentsNamesAfterTheWildcard) {
    // arg() replaces both places of %1, so the second pass stores ID 2 with the description 'Level
    // 2'.
    for (int n = 1; n <= 3; ++n)
        Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (%1, 'Level %1')").arg(n));
    Exec("insert into tblDepartment (ID, Description) values (1, 'Bar')");
    // The department names level 2 alone, so levels 1 and 3 show the fallback to their own
    // descriptions.
    Exec("insert into tblDepartmentPriceLevel (ID, DepartmentID, PriceLevelID, PriceLevelDescription) values "
         "(1, 1, 2, 'Happy hour')");
    // The levels were inserted by plain SQL, which the shared reference list takes no part in, so
    // it is marked to be read again before the levels are loaded.
    PriceLevelRef->MarkForReload();
    TmgrPriceLevel levels;
    levels.Load();
    ASSERT_EQ(levels.GetCount(), 3);
    TDepartment bar;
    bar.ID = 1;
    bar.Load();
    // If the department were not loaded, the names checked below would be wrong for a reason that
    // has nothing to do with the combo, so the test stops here.
    ASSERT_TRUE(bar.DB->IsLoaded());

    QComboBox box;
    // An entry from before must be gone after the load, as the wildcard form clears the combo
    // first.
    box.addItem(QStringLiteral("stale"));
    TPriceLevelGUI::LoadComboBoxWildcardWithDepartment(levels, &box, QStringLiteral("<All>"), nullptr);
    EXPECT_EQ(entries(box), "<All>|Level 1|Level 2|Level 3");
    EXPECT_EQ(box.currentIndex(), 0);
    // The wildcard has no object behind it, so the entries are one ahead of the list: entry 2
    // carries the level at index 1.
    EXPECT_EQ(ObjectOfEntry(&box, 0), nullptr);
    EXPECT_EQ(ObjectOfEntry(&box, 2), levels.GetItem(1));
    // With the department, only the text of entry 2 changes, from "Level 2" to "Happy hour". It
    // still carries the same price level.
    TPriceLevelGUI::LoadComboBoxWildcardWithDepartment(levels, &box, QStringLiteral("<All>"), &bar);
    EXPECT_EQ(entries(box), "<All>|Level 1|Happy hour|Level 3");
    EXPECT_EQ(ObjectOfEntry(&box, 2), levels.GetItem(1));

    // The remembered level stays selected; the wildcard, or a level no
    // longer listed, leaves the wildcard.
    box.setCurrentIndex(3);
    // Entry 3 is Level 3 both before and after, and the new wildcard text shows that the combo was
    // filled afresh and the selection put back.
    TPriceLevelGUI::LoadComboBoxWildcardWithDepartmentRemember(levels, &box, QStringLiteral("<Any>"), nullptr);
    EXPECT_EQ(entries(box), "<Any>|Level 1|Level 2|Level 3");
    EXPECT_EQ(box.currentIndex(), 3);
    box.setCurrentIndex(0);
    TPriceLevelGUI::LoadComboBoxWildcardWithDepartmentRemember(levels, &box, QStringLiteral("<Any>"), &bar);
    EXPECT_EQ(box.currentIndex(), 0);
    TmgrPriceLevel fewer;
    // Holds a copy of level 1 and nothing else, so the level selected next, Level 3, is missing
    // from the new list and the selection has to fall back to the wildcard at entry 0.
    fewer.Add()->Assign(levels.GetItem(0));
    box.setCurrentIndex(3);
    TPriceLevelGUI::LoadComboBoxWildcardWithDepartmentRemember(fewer, &box, QStringLiteral("<Any>"), &bar);
    EXPECT_EQ(entries(box), "<Any>|Level 1");
    EXPECT_EQ(box.currentIndex(), 0);
}

// Checks for each of these combos whether it keeps or clears what it held, which objects it leaves
// out, and that each new entry carries the right object.
TEST_P(CompanionsTest, TagStatusAttributeAndValueCombosAddTheirOwnEntries) {
    // Tag statuses: every status under its description, the combo kept; the
    // wildcard form clears it and lists the visible ones.
    TmgrTagStatus statuses;
    for (const char* d : {"Active", "Lost", "Stolen"})
        statuses.Add()->Description = QLatin1String(d);
    // Hides "Stolen", the third status. The plain combo lists it all the same, and the wildcard
    // form leaves it out.
    statuses.GetItem(2)->GUI->SetHidden();
    QComboBox box;
    box.addItem(QStringLiteral("kept"));
    TTagStatusGUI::LoadComboBox(statuses, &box);
    EXPECT_EQ(entries(box), "kept|Active|Lost|Stolen");
    // The entry kept from before moves the statuses along by one, so entry 2 is the status at
    // index 1.
    EXPECT_EQ(ObjectOfEntry(&box, 2), statuses.GetItem(1));
    TTagStatusGUI::LoadComboBoxWildcard(statuses, &box, QStringLiteral("<All>"));
    EXPECT_EQ(entries(box), "<All>|Active|Lost");
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(ObjectOfEntry(&box, 1), statuses.GetItem(0));

    // Tag types carry their objects too.
    TmgrTagType types;
    types.Add()->Description = QStringLiteral("Wrist");
    QComboBox typeBox;
    // The manager's companion is cast to TTagTypeGUI to call LoadComboBox through that type. A
    // static_cast makes no check at run time, so this holds only while the manager of tag types
    // has a companion of that type.
    static_cast<TTagTypeGUI&>(*types.GUI).LoadComboBox(&typeBox);
    ASSERT_EQ(typeBox.count(), 1);
    EXPECT_EQ(ObjectOfEntry(&typeBox, 0), types.GetItem(0));

    // Attributes of one type, in list order, after what the combo held.
    suites::TmgrEventAttribute attributes;
    attributes.LoadFromReferenceFlag = false;
    // The last row has the type "n" in lower case, so it shows that the type is matched in its
    // exact letter case: a search for "N" takes the first and third rows and leaves out "Other".
    const std::pair<const char*, const char*> rows[] = {{"N", "Attendance"}, {"T", "Weather"}, {"N", "Forecast"}, {"n", "Other"}};
    for (const auto& [type, description] : rows) {
        suites::TEventAttribute* a = attributes.Add();
        a->AttributeType = QLatin1String(type);
        a->Description = QLatin1String(description);
    }
    QComboBox attributeBox;
    attributeBox.addItem(QStringLiteral("kept"));
    suites::TEventAttributeGUI::LoadComboBoxWithAttributeType(attributes, &attributeBox, QStringLiteral("N"));
    EXPECT_EQ(entries(attributeBox), "kept|Attendance|Forecast");
    // "kept" is entry 0, Attendance entry 1 and Forecast entry 2, and Forecast is the third
    // attribute in the list, at index 2. The two indexes agree here by chance, because Weather is
    // skipped and "kept" is counted.
    EXPECT_EQ(ObjectOfEntry(&attributeBox, 2), attributes.GetItem(2));

    // Values: each text once, letter case ignored, the first value of it carried.
    suites::TmgrEventAttributeValue values;
    // Traced through the combo, which already holds "SNOW": Dry and Wet are added, "dry" and the
    // second Wet repeat them, and Snow repeats the entry that was there before. What the combo
    // held thus counts as a text already listed.
    for (const char* v : {"Dry", "Wet", "dry", "Wet", "Snow"})
        values.Add()->Value = QLatin1String(v);
    QComboBox valueBox;
    valueBox.addItem(QStringLiteral("SNOW"));
    suites::TEventAttributeValueGUI::LoadComboBoxUnique(values, &valueBox);
    EXPECT_EQ(entries(valueBox), "SNOW|Dry|Wet");
    // Of the values that share a text, the first in the list is carried: "Dry" at index 0 and not
    // "dry" at 2, and the Wet at index 1 and not the one at 3.
    EXPECT_EQ(ObjectOfEntry(&valueBox, 1), values.GetItem(0));
    EXPECT_EQ(ObjectOfEntry(&valueBox, 2), values.GetItem(1));
}

// Covers the three cases of the looked-up caption: an ID that is stored, the ID 0 and an ID with
// no row behind it.
TEST_P(CompanionsTest, AFloatsMediaRowShowsItsCashMediasDescription) {
    Exec("insert into tblCashMedia (ID, LogicalID, Description, Denomination) values (6, 19006, '$20 note', 'Y')");
    TmgrFloatMedia media;
    media.Add()->CashMediaID = 6;
    media.Add()->CashMediaID = 0;
    media.Add()->CashMediaID = 77;
    QTreeView view;
    media.GUI->LoadListview(&view);
    // All three are listed, as a float media without a description to show still has its row.
    ASSERT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(rowTexts(view, 0), QStringList{"$20 note"});
    // The expected list holds one empty text, so the cell must be there and blank; a row without
    // an item would give an empty list and fail.
    EXPECT_EQ(rowTexts(view, 1), QStringList{""});
    EXPECT_EQ(rowTexts(view, 2), QStringList{""}) << "a cash media not stored shows nothing";
    EXPECT_EQ(ObjectOfItem(qobject_cast<QStandardItemModel*>(view.model())->item(0, 0)), media.GetItem(0));
    // Removal comes after the list checks, and the float media must then count as inactive, as its
    // row in the table also expects.
    media.GetItem(0)->SetRemoved();
    EXPECT_TRUE(media.GetItem(0)->GUI->IsInactive());
}

// Runs each TEST_P above once for every value that DB_ENGINES gives.
INSTANTIATE_TEST_SUITE_P(Engines, CompanionsTest, DB_ENGINES);

} // namespace
