#include "dataaccess/xmlsale.h"

#include "dataaccess/xmlscan.h"
#include "objects/venue/tillkinds.h"

using namespace objects::rows;

namespace dataaccess {

using namespace xml;

namespace {
// Price levels 21 to 40 are levels; 49 and 50 stay; other numbers are the
// location's active price levels by position, which this back office does
// not list per location, so they fall back to the first level.
qint32 priceLevelOf(qint32 read) {
    if ((read >= 21 && read <= 40) || read == 49 || read == 50)
        return read;
    return 1;
}
} // namespace

TXMLSale::TRead TXMLSale::CopyXMLToHolders() {
    CapturedSale.DirectorCode = DirectorCode;
    CapturedSale.TagHistoryReceipt = TagHistoryReceipt;
    if (XML.size() > kMaxDatapacket)
        return rdTooLong;
    const TScan parameters = BetweenScan(QStringLiteral("<PARAMETERS>"), QStringLiteral("</PARAMETERS>"), XML);
    const TScan saleData = BetweenScan(QStringLiteral("<SALEDATA>"), QStringLiteral("</SALEDATA>"), XML);
    if (parameters.cut || saleData.cut)
        return rdCut;
    NoReceipt = HasFlag(QStringLiteral("<NORECEIPT/>"), parameters.value);
    CapturedSale.NoReceipt = NoReceipt;
    CapturedSale.Detailed = ForcedDetailed || HasFlag(QStringLiteral("<DETAILED/>"), parameters.value);
    PrintReceipt = HasFlag(QStringLiteral("<PRINTRECEIPT/>"), parameters.value);
    if (saleData.value.isEmpty())
        return rdRead;

    const TScan attributes = BetweenScan(QStringLiteral("<SALE "), QStringLiteral(">"), saleData.value);
    if (attributes.cut)
        return rdCut;
    const QString& a = attributes.value;
    TSaleHolder sale;
    sale.SaleID = FieldValueAsInt(QStringLiteral("SaleID"), a);
    sale.TillID = FieldValueAsInt(QStringLiteral("TillID"), a);
    sale.LocationID = FieldValueAsInt(QStringLiteral("LocationID"), a);
    sale.SaleDate = FieldValueAsFloat(QStringLiteral("SaleDate"), a);
    sale.ClerkID = FieldValueAsInt(QStringLiteral("ClerkID"), a);
    sale.MemberID = FieldValueAsInt(QStringLiteral("MemberID"), a);
    sale.TableNumber = FieldValueAsInt(QStringLiteral("TableNumber"), a);
    sale.CreditCard = FieldValue(QStringLiteral("CreditCard"), a).left(20);
    sale.AccountID = FieldValueAsInt(QStringLiteral("AccountID"), a);
    sale.ItemsTotal = PriceShift(FieldValueAsInt(QStringLiteral("ItemsTotal"), a));
    sale.ClerkClockOn = FieldValueAsInt(QStringLiteral("ClerkClockOn"), a);
    sale.ClerkClockOff = FieldValueAsInt(QStringLiteral("ClerkClockOff"), a);
    sale.Redemption = PriceShift(FieldValueAsInt(QStringLiteral("Redemption"), a));

    TTill till;
    TLocation location;
    if (sale.TillID != 0 && till.LoadByLogicalID(sale.TillID) && till.LocationID() != 0)
        location.LoadByID(till.LocationID());
    TillRecordID = till.ID;
    LocationRecordID = location.ID;

    std::vector<TSaleItemHolder> items;
    std::vector<TSaleTransactionHolder> transactions;
    double tagCharge = 0;
    if (location.Exists()) {
        const TScan itemBlock = BetweenScan(QStringLiteral("<SALEITEMDATA>"), QStringLiteral("</SALEITEMDATA>"), saleData.value);
        const TScan paymentBlock =
            BetweenScan(QStringLiteral("<SALETRANSACTIONDATA>"), QStringLiteral("</SALETRANSACTIONDATA>"), saleData.value);
        if (itemBlock.cut || paymentBlock.cut)
            return rdCut;
        bool cut = false;
        QString text = itemBlock.value;
        for (QString e; !(e = ExtractFirst(QStringLiteral("<SALEITEM"), QStringLiteral("/>"), text, cut)).isEmpty();) {
            TSaleItemHolder i;
            i.StockID = FieldValueAsInt(QStringLiteral("StockID"), e);
            i.PriceLevelID = priceLevelOf(FieldValueAsInt(QStringLiteral("PriceLevelID"), e));
            i.Price = PriceShift(FieldValueAsFloat(QStringLiteral("Price"), e));
            i.Quantity = FieldValueAsFloat(QStringLiteral("Quantity"), e);
            i.TaxInclusive = PriceShift(FieldValueAsFloat(QStringLiteral("TaxInclusive"), e));
            i.TaxExclusive = PriceShift(FieldValueAsFloat(QStringLiteral("TaxExclusive"), e));
            i.Discount = PriceShift(FieldValueAsFloat(QStringLiteral("Discount"), e));
            i.StringData = FieldValue(QStringLiteral("StringData"), e);
            items.push_back(i);
        }
        text = paymentBlock.value;
        for (QString e; !cut && !(e = ExtractFirst(QStringLiteral("<SALETRANSACTION"), QStringLiteral("/>"), text, cut)).isEmpty();) {
            TSaleTransactionHolder t;
            t.MediaID = FieldValueAsInt(QStringLiteral("MediaID"), e);
            t.Amount = PriceShift(FieldValueAsFloat(QStringLiteral("Amount"), e));
            t.TagID = FieldValueAsInt(QStringLiteral("TagID"), e);
            t.MemberID = FieldValueAsInt(QStringLiteral("MemberID"), e);
            if (t.TagID != 0 && IsTagChargeMedia(t.MediaID))
                tagCharge += t.Amount;
            transactions.push_back(t);
        }
        if (cut)
            return rdCut;
    }
    // Only a packet read to its end reaches the holders.
    CapturedSale.Sale = sale;
    CapturedSale.Items = std::move(items);
    CapturedSale.Transactions = std::move(transactions);
    CapturedSale.Sale.ItemCount = qint32(CapturedSale.Items.size());
    CapturedSale.Sale.TransactionCount = qint32(CapturedSale.Transactions.size());
    CapturedSale.TagChargeTotal = tagCharge;
    return rdRead;
}

namespace {
QString attr(const char* name, const QString& value) {
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}
QString hundredths(double amount) { return GeneralFloat(amount * 100.0); }
} // namespace

int TXMLSale::ImportXMLFromSale(const TCapturedSale& sale) {
    const TSaleHolder& s = sale.Sale;
    QString x = QStringLiteral("<DATAPACKET><SALEDATA><SALE");
    x += attr("SaleID", QString::number(s.SaleID)) + attr("TillID", QString::number(s.TillID)) +
         attr("SaleDate", GeneralFloat(s.SaleDate)) + attr("ClerkID", QString::number(s.ClerkID)) +
         attr("MemberID", QString::number(s.MemberID)) + attr("TableNumber", QString::number(s.TableNumber)) +
         QLatin1Char('>');
    x += QStringLiteral("<SALEITEMDATA>");
    for (const TSaleItemHolder& i : sale.Items)
        x += QStringLiteral("<SALEITEM") + attr("StockID", QString::number(i.StockID)) +
             attr("PriceLevelID", QString::number(i.PriceLevelID)) + attr("Price", hundredths(i.Price)) +
             attr("Quantity", GeneralFloat(i.Quantity)) + attr("StringData", QString()) + QStringLiteral("/>");
    x += QStringLiteral("</SALEITEMDATA><SALETRANSACTIONDATA>");
    for (const TSaleTransactionHolder& t : sale.Transactions)
        x += QStringLiteral("<SALETRANSACTION") + attr("MediaID", QString::number(t.MediaID)) +
             attr("Amount", hundredths(t.Amount)) + attr("TagID", QStringLiteral("NA")) +
             attr("MemberID", QStringLiteral("NA")) + QStringLiteral("/>");
    x += QStringLiteral("</SALETRANSACTIONDATA><SALEFOREIGNTRANSACTIONDATA></SALEFOREIGNTRANSACTIONDATA>"
                        "</SALE></SALEDATA></DATAPACKET>");
    XML = x;
    return 0;
}

} // namespace dataaccess
