/*
 * Reads a suite-order packet into two forms at once: the SuiteOrder object, and the plain
 * SaleValues and ItemData of a captured-sale row. Failed checks collect in Errors instead of
 * stopping the program flow by exception, and that list alone decides which of the two forms is
 * stored. XMLSuiteOrderAdd drives it: GenerateSuiteOrder must run first, and SaveSuiteOrder
 * follows only when it answered true.
 */
#include "dataaccess/xmlsuiteorder.h"

#include "dataaccess/module.h"
#include "dataaccess/venueaccess.h"
#include "dataaccess/xmlsale.h"
#include "dataaccess/xmlscan.h"
#include "framework/common/commonconvert.h"
#include "framework/db/zavaruviager.h"
#include "objects/suites/customersuite.h"

using namespace framework::db;

namespace dataaccess {

namespace venue = objects::venue;
namespace suites = objects::suites;

namespace {
// Numbers in the packed item text: integers in decimal, the others in the
// shortest form that reads back, with "." whatever the locale.
QString number(double v) { return QString::number(v, 'g', 15); }
} // namespace

// Errors is left alone here; GenerateSuiteOrder empties it separately. The reset SaleValues matter
// when a packet has no sale data: the captured row is then written from these defaults, with zeros
// and card "0".
void TXMLSuiteOrder::ClearSuiteOrder() {
    SuiteOrder.Clear();
    SuiteOrder.SetNew();
    SuiteOrder.CreateSubjects();
    if (SuiteOrder.Items)
        SuiteOrder.Items->Clear();
    if (SuiteOrder.Transactions)
        SuiteOrder.Transactions->Clear();
    SaleValues = TSaleValues();
    ItemData.clear();
}

// There are three outcomes: false means nothing may be stored, true without errors means a suite
// order, and true with errors means a captured sale. A missing SALE block is therefore an error
// with true, while a packet that could not be read whole is false.
bool TXMLSuiteOrder::GenerateSuiteOrder() {
    ClearSuiteOrder();
    Errors.clear();
    cut_ = false;
    const TSuiteOrderPacket packet = ReadSuiteOrderPacket(XML);
    if (packet.read != TSalePacket::rdRead)
        return false;
    if (!packet.hasData) {
        AddError(QStringLiteral("<SALEDATA> ... </SALEDATA> content missing."));
        return true;
    }
    if (!packet.hasSale) {
        AddError(QStringLiteral("<SALE ... > content missing."));
        return true;
    }
    // The tag and the till come first because the main step takes the customer and event from Tag
    // and falls back on Till for the event.
    convertXMLToTag(packet.attributes);
    convertXMLToTill(packet.attributes);
    convertXMLToSuiteOrderMain(packet.attributes);
    if (ErrorExists())
        return true;
    QString rest = packet.items;
    for (;;) {
        bool cut = false;
        // Each pass removes the element it returns from rest, which is what moves the loop on.
        // ExtractFirst is needed because two identical items are two order lines; ExtractAll would
        // remove both copies and convert just one.
        const QString item = xml::ExtractFirst(QStringLiteral("<SALEITEM"), QStringLiteral("/>"), rest, cut);
        // Items converted before the cut one are already in SuiteOrder, but false keeps the caller
        // from saving them.
        if (cut)
            return false;
        if (item.isEmpty())
            break;
        convertXMLToSuiteOrderItem(item);
    }
    return true;
}

void TXMLSuiteOrder::convertXMLToTag(const QString& a) {
    Tag.Clear();
    Tag.SetNew();
    const qint32 number = xml::FieldValueAsInt(QStringLiteral("TagID"), a);
    bool loaded = false;
    // A missing or unreadable TagID reads as 0 and is refused without a lookup. Any other number
    // is the tag's logical ID and has to be translated to its row ID before loading.
    if (number != 0)
        loaded = LoadVenueByID(Tag, venue::TagIDByLogicalID(number));
    if (!loaded)
        AddError(QStringLiteral("Invalid Tag"));
}

void TXMLSuiteOrder::convertXMLToTill(const QString& a) {
    Till.Clear();
    const qint32 number = xml::FieldValueAsInt(QStringLiteral("TillID"), a);
    // The zero test stands first so that a missing TillID never reaches the database.
    if (number == 0 || !Till.LoadByLogicalID(number))
        AddError(QStringLiteral("Invalid Till"));
}

// Fills the order's head and the captured-sale values from the same attributes. Failed lookups are
// noted but do not return early, so SaleValues is complete whichever check fails.
void TXMLSuiteOrder::convertXMLToSuiteOrderMain(const QString& a) {
    const qint32 saleID = xml::FieldValueAsInt(QStringLiteral("SaleID"), a);
    const qint32 locationID = xml::FieldValueAsInt(QStringLiteral("LocationID"), a);
    const double saleDate = xml::FieldValueAsFloat(QStringLiteral("SaleDate"), a);
    const qint32 clerkID = xml::FieldValueAsInt(QStringLiteral("ClerkID"), a);
    const qint32 table = xml::FieldValueAsInt(QStringLiteral("TableNumber"), a);
    const QString card = xml::FieldValue(QStringLiteral("CreditCard"), a);
    suites::TSuiteOrder& o = SuiteOrder;
    o.OrderNumber = QString::number(saleID);
    o.OrderType = suites::ReturnCharAsSuiteOrderTypeDefEDO(xml::FieldValue(QStringLiteral("SuiteOrderType"), a));
    o.RequestType = suites::rtNone;
    const bool tagLoaded = Tag.DB && Tag.DB->IsLoaded();
    bool customerLoaded = false;
    const qint32 customerID = Tag.Customer.ID();
    if (tagLoaded && customerID != 0)
        customerLoaded = LoadVenueByID(o.Customer, customerID);
    // The order takes the customer's first suite; a customer without suites leaves Suite as it was
    // and raises no error here.
    if (customerLoaded) {
        o.CustomerTaxStatus = o.Customer.TaxStatus;
        o.Customer.ActivateSubjects(true, true);
        if (o.Customer.Suites && o.Customer.Suites->GetCount() > 0)
            o.Suite.Assign(&o.Customer.Suites->GetItem(0)->Suite);
    }
    bool eventLoaded = false;
    if (tagLoaded && Tag.Event.ID() != 0)
        eventLoaded = LoadVenueByID(o.Event, Tag.Event.ID());
    // The tag's own event wins. Only when it has none, or it does not load, is the event looked up
    // by till and sale date, and that needs a till that was found.
    if (!eventLoaded && Till.ID != 0)
        eventLoaded = o.Event.LoadFirstDatedEventAtTill(Till.ID, saleDate);
    const bool clerkLoaded = LoadVenueByLogicalID(o.Clerk, clerkID);
    o.DateCreated = saleDate;
    o.OrderState = suites::TEnumSuiteOrderState(0);
    o.CustomerInvoiceID = 0;
    o.ServiceChargeAmount = o.ServiceTip = o.SuiteDiscountAmount = 0;
    o.ActiveTaxLevel.fill(true);
    o.SummaryPrinted = false;
    o.TableNumber = table;
    // Customer and event are reported only for a tag that loaded. With a bad tag "Invalid Tag" is
    // already in the list, and these would be mere consequences of it.
    if (tagLoaded && !customerLoaded)
        AddError(QStringLiteral("Invalid Tag Customer"));
    if (tagLoaded && !eventLoaded)
        AddError(QStringLiteral("Unable to determine Event for Till (LogicalID=") + QString::number(Till.LogicalID()) +
                 QStringLiteral(") and Time (") + framework::TCommonConvert().DateToDisplayString(saleDate) +
                 QStringLiteral(")"));
    if (!clerkLoaded)
        AddError(QStringLiteral("Invalid Clerk (LogicalID=") + QString::number(clerkID) + QStringLiteral(")"));
    SaleValues.SaleNumber = saleID;
    SaleValues.SaleDate = saleDate;
    SaleValues.TillLogicalID = Till.LogicalID();
    SaleValues.LocationLogicalID = locationID;
    SaleValues.ClerkLogicalID = clerkID;
    SaleValues.TableNumber = table;
    SaleValues.CreditCard = card;
}

// Adds one order line and one packed record for the same item. Money is shifted from hundredths,
// so Price="1250" becomes 12.5; Quantity is taken as written.
void TXMLSuiteOrder::convertXMLToSuiteOrderItem(const QString& item) {
    const qint32 plu = xml::FieldValueAsInt(QStringLiteral("StockID"), item);
    const qint32 level = xml::FieldValueAsInt(QStringLiteral("PriceLevelID"), item);
    const double price = PriceShift(xml::FieldValueAsFloat(QStringLiteral("Price"), item));
    const double quantity = xml::FieldValueAsFloat(QStringLiteral("Quantity"), item);
    const double inclusive = PriceShift(xml::FieldValueAsFloat(QStringLiteral("TaxInclusive"), item));
    const double exclusive = PriceShift(xml::FieldValueAsFloat(QStringLiteral("TaxExclusive"), item));
    const double discount = PriceShift(xml::FieldValueAsFloat(QStringLiteral("Discount"), item));
    suites::TSuiteOrderItem* line = SuiteOrder.Items->Add();
    // The line points back at this reader's own SuiteOrder member, so it must not be used after
    // the reader is gone.
    line->Order = &SuiteOrder;
    objects::TStock& stock = line->Stock();
    stock.Clear();
    // Fresh from the table, by the till's number.
    stock.LoadFromReferenceFlag = stock.NamedReferenceFlag = false;
    // Matching by key is switched on for this one load and off again below, whether or not the
    // load ran.
    stock.MatchByKey = true;
    stock.PLU = plu;
    bool loaded = false;
    if (plu != 0) {
        stock.Load();
        loaded = stock.DB && stock.DB->IsLoaded();
    }
    stock.MatchByKey = false;
    line->VirtualUnitType.Value = objects::TEnumStockUnitType(1);
    line->SetVirtualUnitAmount(quantity);
    line->SetVirtualUnitPrice(price);
    line->TaxInclusive = inclusive;
    line->TaxExclusive = exclusive;
    line->DiscountAmount = discount;
    line->SetChanged();
    // An unknown PLU, or PLU 0, does not drop the item: its line and packed record are still made,
    // so the captured row keeps what the till sent.
    if (!loaded)
        AddError(QStringLiteral("Invalid Stock (PLU=") + QString::number(plu) + QStringLiteral(")"));
    // The separator goes before every record but the first, so the text never starts or ends with
    // "#".
    if (!ItemData.isEmpty())
        ItemData += QLatin1Char('#');
    // Field order is the stored format. Clerk 4, PLU 120, level 1, quantity 2, price 1250, tax
    // inclusive 2500, exclusive 2273 and no discount give "4;120;1;2;12.5;25;22.73;0".
    ItemData += QStringList{QString::number(SuiteOrder.Clerk.LogicalID), QString::number(plu), QString::number(level),
                            number(quantity), number(price), number(inclusive), number(exclusive), number(discount)}
                    .join(QLatin1Char(';'));
}

void TXMLSuiteOrder::SaveSuiteOrder() {
    if (ErrorExists()) {
        SaveSuiteOrderAsCapturedSale();
        return;
    }
    SuiteOrder.Save();
    // The outcome is read from the order after Save, and a failure becomes an exception so that it
    // cannot pass for a stored order.
    if (SaveFailed(SuiteOrder))
        throw framework::Exception(QStringLiteral("the suite order could not be saved"));
}

void TXMLSuiteOrder::SaveSuiteOrderAsCapturedSale() {
    const TSaleValues& v = SaleValues;
    // Every value bound; the payments of the packet are not kept.
    if (!globalinterface().Datasource().ExecuteQuery(
            QStringLiteral("insert into tblCapturedSale ( SaleNumber, SaleDate, TillLogicalID, LocationLogicalID, "
                           "ClerkLogicalID, TableNumber, CreditCard, ItemData, TransactionData, ValidateReason) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {SqlInt(v.SaleNumber), SqlDate(v.SaleDate), SqlInt(v.TillLogicalID), SqlInt(v.LocationLogicalID),
             SqlInt(v.ClerkLogicalID), SqlInt(v.TableNumber), SqlText(v.CreditCard.left(20)), SqlText(ItemData),
             SqlText(QString()), SqlText(ErrorString())}))
        throw framework::Exception(QStringLiteral("the suite order could not be kept as a captured sale"));
}

int32_t TDataAccessModuleInterface::XMLSuiteOrderAdd(const QString& datapacket) {
    SetResult(QStringLiteral("XMLSuiteOrderAdd OK."), rSuccess);
    TXMLSuiteOrder order;
    order.XML = datapacket;
    // On false the function leaves before SaveSuiteOrder, so neither a suite order nor a captured
    // sale is written.
    if (!order.GenerateSuiteOrder()) {
        SetResult(QStringLiteral("XMLSuiteOrderAdd Failed - the datapacket is cut short or too long."), rSaveFailed);
        return ResultID();
    }
    order.SaveSuiteOrder();
    // A kept order answers the reasons it was kept, with the reader's own
    // result number.
    if (order.ErrorExists())
        SetResult(order.ErrorString(), 1001);
    return ResultID();
}

} // namespace dataaccess
