/*
 * Turns sale datapacket text into plain holder structures and back, without any look-up in the
 * back office. Both readers work inward: they refuse text over the bound, cut out an outer block,
 * then search only inside it, and a block that lacks its end marker ends the read. A caller must
 * look at the packet's read state before its contents; CopyXMLToHolders does so and keeps nothing
 * of a packet that was cut. The writer goes the other way and leaves its text in XML, the member
 * CopyXMLToHolders reads from.
 */
#include "dataaccess/xmlsale.h"

#include "dataaccess/xmlscan.h"

#include <QLocale>

namespace dataaccess {

using namespace xml;

namespace {
} // namespace

// Returns the sale's attributes and item block as raw text for the caller to take apart. A packet
// with no sale data or no sale element is not an error: read stays rdRead, and hasData and hasSale
// tell the two cases apart.
TSuiteOrderPacket ReadSuiteOrderPacket(const QString& xml) {
    TSuiteOrderPacket p;
    if (xml.size() > kMaxDatapacket) {
        p.read = TSalePacket::rdTooLong;
        return p;
    }
    const TScan data = BetweenScan(QStringLiteral("<SALEDATA>"), QStringLiteral("</SALEDATA>"), xml);
    if (data.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    p.hasData = !data.value.isEmpty();
    if (!p.hasData)
        return p;
    // The space after SALE matters: without it the marker would also match the start of
    // SALEITEMDATA or SALEITEM.
    const TScan attributes = BetweenScan(QStringLiteral("<SALE "), QStringLiteral(">"), data.value);
    if (attributes.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    p.hasSale = !attributes.value.isEmpty();
    if (!p.hasSale)
        return p;
    // The items are read whole or not at all.
    const TScan items = BetweenScan(QStringLiteral("<SALEITEMDATA>"), QStringLiteral("</SALEITEMDATA>"), data.value);
    if (items.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    // Filled only after the last cut check, so a cut packet hands back both texts empty.
    p.attributes = attributes.value;
    p.items = items.value;
    return p;
}

// Fills a packet from the text alone. Items keep the price level number as sent, and the till and
// location numbers are not checked here.
TSalePacket ReadSalePacket(const QString& xml) {
    TSalePacket p;
    if (xml.size() > kMaxDatapacket) {
        p.read = TSalePacket::rdTooLong;
        return p;
    }
    const TScan parameters = BetweenScan(QStringLiteral("<PARAMETERS>"), QStringLiteral("</PARAMETERS>"), xml);
    const TScan saleData = BetweenScan(QStringLiteral("<SALEDATA>"), QStringLiteral("</SALEDATA>"), xml);
    if (parameters.cut || saleData.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    p.noReceipt = HasFlag(QStringLiteral("<NORECEIPT/>"), parameters.value);
    p.detailed = HasFlag(QStringLiteral("<DETAILED/>"), parameters.value);
    p.printReceipt = HasFlag(QStringLiteral("<PRINTRECEIPT/>"), parameters.value);
    // Still rdRead, but with hasSale false, on which CopyXMLToHolders stops before its till
    // look-up. The three flags above are already set by then.
    if (saleData.value.isEmpty())
        return p;

    const TScan attributes = BetweenScan(QStringLiteral("<SALE "), QStringLiteral(">"), saleData.value);
    if (attributes.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    const QString& a = attributes.value;
    TSaleHolder& sale = p.sale;
    // Set for any sale data that isn't empty, even if the attribute text is empty;
    // ReadSuiteOrderPacket also wants attributes before it sets its own flag.
    p.hasSale = true;
    sale.SaleID = FieldValueAsInt(QStringLiteral("SaleID"), a);
    sale.TillID = FieldValueAsInt(QStringLiteral("TillID"), a);
    sale.LocationID = FieldValueAsInt(QStringLiteral("LocationID"), a);
    sale.SaleDate = FieldValueAsFloat(QStringLiteral("SaleDate"), a);
    sale.ClerkID = FieldValueAsInt(QStringLiteral("ClerkID"), a);
    sale.MemberID = FieldValueAsInt(QStringLiteral("MemberID"), a);
    sale.TableNumber = FieldValueAsInt(QStringLiteral("TableNumber"), a);
    // Keeps the first 20 characters at most.
    sale.CreditCard = FieldValue(QStringLiteral("CreditCard"), a).left(20);
    sale.AccountID = FieldValueAsInt(QStringLiteral("AccountID"), a);
    // Hundredths to whole units: 1250 becomes 12.5.
    sale.ItemsTotal = TXMLSale::PriceShift(FieldValueAsInt(QStringLiteral("ItemsTotal"), a));
    sale.ClerkClockOn = FieldValueAsInt(QStringLiteral("ClerkClockOn"), a);
    sale.ClerkClockOff = FieldValueAsInt(QStringLiteral("ClerkClockOff"), a);
    sale.Redemption = TXMLSale::PriceShift(FieldValueAsInt(QStringLiteral("Redemption"), a));

    const TScan itemBlock = BetweenScan(QStringLiteral("<SALEITEMDATA>"), QStringLiteral("</SALEITEMDATA>"), saleData.value);
    const TScan paymentBlock =
        BetweenScan(QStringLiteral("<SALETRANSACTIONDATA>"), QStringLiteral("</SALETRANSACTIONDATA>"), saleData.value);
    if (itemBlock.cut || paymentBlock.cut) {
        p.read = TSalePacket::rdCut;
        return p;
    }
    // Shared by both loops, so a cut found in either one marks the whole packet.
    bool cut = false;
    QString text = itemBlock.value;
    // ExtractFirst has to take each element out of text as it returns it, since nothing else here
    // shortens text and the loop ends only on an empty result.
    for (QString e; !(e = ExtractFirst(QStringLiteral("<SALEITEM"), QStringLiteral("/>"), text, cut)).isEmpty();) {
        TSaleItemHolder i;
        i.StockID = FieldValueAsInt(QStringLiteral("StockID"), e);
        // As the till wrote it: the look-up step reads it against the
        // location's price levels.
        i.PriceLevelID = FieldValueAsInt(QStringLiteral("PriceLevelID"), e);
        // Read as a float, unlike the sale's totals, so a part of a hundredth survives: 1250.5
        // becomes 12.505.
        i.Price = TXMLSale::PriceShift(FieldValueAsFloat(QStringLiteral("Price"), e));
        i.Quantity = FieldValueAsFloat(QStringLiteral("Quantity"), e);
        i.TaxInclusive = TXMLSale::PriceShift(FieldValueAsFloat(QStringLiteral("TaxInclusive"), e));
        i.TaxExclusive = TXMLSale::PriceShift(FieldValueAsFloat(QStringLiteral("TaxExclusive"), e));
        i.Discount = TXMLSale::PriceShift(FieldValueAsFloat(QStringLiteral("Discount"), e));
        i.StringData = FieldValue(QStringLiteral("StringData"), e);
        p.items.push_back(i);
    }
    text = paymentBlock.value;
    // The test of cut comes first, so payments are not read after a cut among the items.
    for (QString e; !cut && !(e = ExtractFirst(QStringLiteral("<SALETRANSACTION"), QStringLiteral("/>"), text, cut)).isEmpty();) {
        TSaleTransactionHolder t;
        t.MediaID = FieldValueAsInt(QStringLiteral("MediaID"), e);
        t.Amount = TXMLSale::PriceShift(FieldValueAsFloat(QStringLiteral("Amount"), e));
        t.TagID = FieldValueAsInt(QStringLiteral("TagID"), e);
        t.MemberID = FieldValueAsInt(QStringLiteral("MemberID"), e);
        // Counts a payment only when it has a tag and its media is a tag charge. The amount is
        // already shifted: two such payments of 500 and 250 give 7.5.
        if (t.TagID != 0 && IsTagChargeMedia(t.MediaID))
            p.tagCharge += t.Amount;
        p.transactions.push_back(t);
    }
    // Items and payments read before the cut are still in the packet, so the caller must drop
    // them.
    if (cut)
        p.read = TSalePacket::rdCut;
    return p;
}

namespace {
// The leading space lets calls be joined directly after an element name. The value goes in as
// given, so it must not hold a double quote.
QString attr(const char* name, const QString& value) {
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}
// The reverse of PriceShift: 12.5 is written as 1250.
QString hundredths(double amount) { return GeneralFloat(amount * 100.0); }
} // namespace

// Writes from the sale passed in, not from CapturedSale, replaces whatever XML held and always
// returns 0.
int TXMLSale::ImportXMLFromSale(const TCapturedSale& sale) {
    const TSaleHolder& s = sale.Sale;
    QString x = QStringLiteral("<DATAPACKET><SALEDATA><SALE");
    // SaleDate takes the shortest digits that read back as the same double. The default six digits
    // would turn 45000.75 into 45000.8 and shift the time of day.
    x += attr("SaleID", QString::number(s.SaleID)) + attr("TillID", QString::number(s.TillID)) +
         attr("SaleDate", QString::number(s.SaleDate, 'g', QLocale::FloatingPointShortest)) + attr("ClerkID", QString::number(s.ClerkID)) +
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
