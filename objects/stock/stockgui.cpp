// The stock and purchasing kinds' display companions, one declaration each
// (companion.h).

#include "objects/stock/stockgui.h"

#include "framework/bo/companion.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/movementtype.h"
#include "objects/stock/purchasedelivery.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/quantityfamily.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockbarcode.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockcategorymodifier.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockfamilyitem.h"
#include "objects/stock/stockingredient.h"
#include "objects/stock/stockpricelevel.h"
#include "objects/stock/stockstockfamily.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stocktake.h"
#include "objects/stock/stocktransfer.h"
#include "objects/stock/supplier.h"
#include "objects/stock/transferworklist.h"

using namespace framework::bo;

namespace objects {

using framework::bo::Cell;
using framework::bo::Companion;
using framework::bo::Member;

namespace {

// Gives a quantity's stock description, or an empty string when the quantity has no stock. The
// stocktake and purchase order lines below take their captions from it, so a line without a stock
// shows a blank caption.
QString stockDescription(const TStockQuantity& q) { return q.Stock ? q.Stock->Description : QString(); }

} // namespace

// Each statement ties one object type and its manager type to one declaration; whatever a
// declaration leaves out keeps its default. The named fields must stay in the order the
// declaration type lists them (name, caption, subItems, removedInactive, code), or the code does
// not compile. The lambdas capture nothing and work only on the object passed in, so they stay
// valid after this function returns.
void InstallStockCompanions() {
    // Code is given twice on purpose: as the caption it is the text shown, as the code it is the
    // value an item is matched by. Changing one does not change the other.
    Companion<TStock, TmgrStock>({.name = "TStockGUI", .caption = Member<&TStock::Code>(),
                                  .subItems = {Member<&TStock::Description>()}, .code = Member<&TStock::Code>()});

    // Groups and stock categories match their combos on the description.
    Companion<TGroup, TmgrGroup>({.name = "TGroupGUI", .subItems = {Member<&TGroup::Description>()},
                                  .description = Member<&TGroup::Description>()});
    // A category passes its description in the code slot, while a group passes it as description
    // and has no caption.
    Companion<TStockCategory, TmgrStockCategory>({.name = "TStockCategoryGUI",
                                                  .caption = Member<&TStockCategory::Description>(),
                                                  .code = Member<&TStockCategory::Description>()});
    // Only the name is given, so a barcode row has no text of its own declared here.
    Companion<TStockBarcode, TmgrStockBarcode>({.name = "TStockBarcodeGUI"});

    // Movement types by their code; the movements themselves add nothing.
    Companion<TMovementType, TmgrMovementType>({.name = "TMovementTypeGUI", .caption = Member<&TMovementType::Code>(),
                                                .subItems = {Col<TMovementType>("Description")}, .removedInactive = false,
                                                .code = Member<&TMovementType::Code>()});
    // Besides the name, only the removed-row setting differs from the defaults.
    Companion<TLocationStockMovement, TmgrLocationStockMovement>({.name = "TLocationStockMovementGUI", .removedInactive = false});

    // An item's category modifiers, price levels and ingredients.
    Companion<TStockCategoryModifier, TmgrStockCategoryModifier>(
        {.name = "TStockCategoryModifierGUI", .subItems = {Col<TStockCategoryModifier>("Description")}, .removedInactive = false});
    // The level's name sits in the nested PriceLevel object, which a single member pointer cannot
    // reach, hence the function cell. The price is always written with two decimals and a point,
    // whatever the locale: 2.5 shows as "2.50".
    Companion<TStockPriceLevel, TmgrStockPriceLevel>(
        {.name = "TStockPriceLevelGUI",
         .caption = Cell<TStockPriceLevel>([](TStockPriceLevel& o) { return o.PriceLevel.Description; }),
         .subItems = {Cell<TStockPriceLevel>([](TStockPriceLevel& o) { return QString::number(o.Price, 'f', 2); })}});
    // An ingredient's item, marked when it shows inactive, then its amount,
    // the amount with the base unit and the base-unit cost of the amount.
    Companion<TStockIngredient, TmgrStockIngredient>(
        {.name = "TStockIngredientGUI",
         .caption = Cell<TStockIngredient>([](TStockIngredient& o) {
             // This is a copy, so adding the mark below leaves the stock's own description
             // unchanged.
             const QString d = o.Quantity.Stock->Description;
             // The mark follows the ingredient's own display state, not that of the stock it
             // names. An ingredient without a GUI object shows the plain description; an inactive
             // "Lemon" shows as "Lemon (DEL)".
             return o.GUI && o.GUI->IsInactive() ? d + QStringLiteral(" (DEL)") : d;
         }),
         .subItems = {Cell<TStockIngredient>([](TStockIngredient& o) { return QString::number(o.Quantity.Amount, 'f', 2); }),
                      Cell<TStockIngredient>([](TStockIngredient& o) { return o.Quantity.AmountAsString(); }),
                      Cell<TStockIngredient>([](TStockIngredient& o) {
                          // The cost is worked out each time the cell is asked for its text, and
                          // rounding touches only that text: a cost of 0.004 shows as "0.00".
                          return QString::number(o.Quantity.CalculatedBaseUnitCost(), 'f', 2);
                      })},
         .removedInactive = false});

    // Adjustment groups and types: no caption, the description beside it;
    // a removed one is hidden.
    Companion<TAdjustmentGroup, TmgrAdjustmentGroup>(
        {.name = "TAdjustmentGroupGUI", .subItems = {Col<TAdjustmentGroup>("Description")}, .removedInactive = false});
    // Col names its column by text where Member takes a pointer to a field, so renaming a field
    // means checking these strings by hand.
    Companion<TAdjustmentType, TmgrAdjustmentType>(
        {.name = "TAdjustmentTypeGUI", .subItems = {Col<TAdjustmentType>("Description")}, .removedInactive = false});

    // Stocktakes, their locations and counted items.
    Companion<TStockTake, TmgrStockTake>({.name = "TStockTakeGUI"});
    // The caption reads the nested Location as it stands; nothing is loaded here.
    Companion<TStockTakeLocation, TmgrStockTakeLocation>(
        {.name = "TStockTakeLocationGUI",
         .caption = Cell<TStockTakeLocation>([](TStockTakeLocation& o) { return o.Location.Description; })});
    // A counted item is named by the stock in its quantity, which may be unset; the helper then
    // gives an empty caption.
    Companion<TStockTakeLocationItem, TmgrStockTakeLocationItem>(
        {.name = "TStockTakeLocationItemGUI",
         .caption = Cell<TStockTakeLocationItem>([](TStockTakeLocationItem& o) { return stockDescription(o.Quantity); })});

    // Suppliers and an item's supplier terms (the supplier read when first shown).
    Companion<TSupplier, TmgrSupplier>({.name = "TSupplierGUI", .caption = Member<&TSupplier::Code>(),
                                        .subItems = {Member<&TSupplier::Description>()},
                                        .code = Member<&TSupplier::Code>()});
    // Supplier is reached through its getter rather than a field, because the getter is what
    // brings in the supplier's data.
    Companion<TStockSupplier, TmgrStockSupplier>(
        {.name = "TStockSupplierGUI",
         .caption = Cell<TStockSupplier>([](TStockSupplier& o) { return o.GetSupplier().Description; })});

    // Purchase orders, their lines, and deliveries.
    Companion<TPurchaseOrder, TmgrPurchaseOrder>({.name = "TPurchaseOrderGUI", .caption = Member<&TPurchaseOrder::Ref>()});
    // Uses the same helper as the stocktake items, so both kinds of line name their stock alike.
    Companion<TPurchaseOrderItem, TmgrPurchaseOrderItem>(
        {.name = "TPurchaseOrderItemGUI",
         .caption = Cell<TPurchaseOrderItem>([](TPurchaseOrderItem& o) { return stockDescription(o.Quantity); })});
    // A delivery is captioned by OrderNumber and an order by Ref: two separate fields, so the two
    // lists need not show the same text.
    Companion<TPurchaseDelivery, TmgrPurchaseDelivery>(
        {.name = "TPurchaseDeliveryGUI", .caption = Member<&TPurchaseDelivery::OrderNumber>()});

    // Transfers, their lines and the transfer work list.
    Companion<TStockTransfer, TmgrStockTransfer>({.name = "TStockTransferGUI"});
    Companion<TStockTransferItem, TmgrStockTransferItem>({.name = "TStockTransferItemGUI"});
    Companion<TTempTransferItem, TmgrTempTransferItem>({.name = "TTempTransferItemGUI"});
    // Captioned by the nested location's description, as a stocktake location is.
    Companion<TTempTransferItemLocation, TmgrTempTransferItemLocation>(
        {.name = "TTempTransferItemLocationGUI",
         .caption = Cell<TTempTransferItemLocation>([](TTempTransferItemLocation& o) { return o.Location.Description; })});

    // Stock families, quantity families and an item's family memberships.
    Companion<TStockFamily, TmgrStockFamily>({.name = "TStockFamilyGUI", .caption = Member<&TStockFamily::Description>()});
    // GetStub matters here: a member read alone has only its stock's ID until the first call. With
    // ID 7 and nothing read yet, the first call loads stock 7 and remembers 7, and later calls
    // return the stub without another read. Members loaded as a list already have their stubs, so
    // showing them costs no further statement.
    Companion<TStockFamilyItem, TmgrStockFamilyItem>(
        {.name = "TStockFamilyItemGUI",
         .subItems = {Cell<TStockFamilyItem>([](TStockFamilyItem& o) { return o.GetStub().Description; })}});
    Companion<TStockQuantityFamily, TmgrStockQuantityFamily>(
        {.name = "TStockQuantityFamilyGUI", .caption = Member<&TStockQuantityFamily::Description>()});
    // The text comes from the item's own StockDescription, so no stub is fetched as it is for a
    // stock family's member.
    Companion<TStockQuantityFamilyItem, TmgrStockQuantityFamilyItem>(
        {.name = "TStockQuantityFamilyItemGUI", .subItems = {Member<&TStockQuantityFamilyItem::StockDescription>()}});
    Companion<TStockStockFamily, TmgrStockStockFamily>({.name = "TStockStockFamilyGUI"});
}

} // namespace objects
