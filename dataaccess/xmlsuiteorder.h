#pragma once
// The suite-order datapacket: a catered suite's till sends its order in the
// shape of the sale packet (xmlsale.h), with the order's tag and type among
// the sale's attributes:
//
//   <SALEDATA><SALE SaleID=".." TillID=".." LocationID=".." SaleDate=".."
//     ClerkID=".." MemberID=".." TableNumber=".." CreditCard=".." TagID=".."
//     SuiteOrderType="E">
//   <SALEITEMDATA><SALEITEM StockID=".." PriceLevelID=".." Price=".."
//     Quantity=".." TaxInclusive=".." TaxExclusive=".." Discount=".."/>...
//   </SALEITEMDATA>...</SALE></SALEDATA>
//
// Money is in hundredths; payments in the packet are not read. The reader
// checks the tag (and its customer and event), the till, the clerk and
// every item's PLU; an order that passes every check is saved as a suite
// order, any other is kept as a row of tblCapturedSale whose
// ValidateReason lists every failed check ("Suite Order : " + the reason,
// joined by two spaces), so that it can be put right and posted later.
//
// Threads: one reader per thread, on that thread's back-office connection.

#include <QStringList>

#include "dataaccess/iokinds.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/tag.h"

namespace dataaccess {

class TXMLSuiteOrder {
public:
    QString XML;
    objects::venue::TTag Tag;
    objects::rows::TTill Till;
    objects::suites::TSuiteOrder SuiteOrder;
    QStringList Errors;
    // The captured-sale row's first seven values: sale number, sale date,
    // till, location and clerk (logical IDs), table number, credit card.
    struct TSaleValues {
        qint32 SaleNumber = 0;
        double SaleDate = 0;
        qint32 TillLogicalID = 0, LocationLogicalID = 0, ClerkLogicalID = 0, TableNumber = 0;
        QString CreditCard = QStringLiteral("0");
    } SaleValues;
    // The packed items: "clerk;PLU;price level;quantity;price;tax
    // inclusive;tax exclusive;discount" records joined by "#".
    QString ItemData;

    // Reads the packet into the suite order and runs every check; false
    // (nothing to store) when the packet is over the bound or ends inside a
    // block or an element.
    bool GenerateSuiteOrder();
    // The suite order when no check failed, else the captured-sale row.
    void SaveSuiteOrder();
    void SaveSuiteOrderAsCapturedSale();
    void ClearSuiteOrder();
    void AddError(const QString& message) { Errors << QStringLiteral("Suite Order : ") + message; }
    bool ErrorExists() const { return !Errors.isEmpty(); }
    QString ErrorString() const { return Errors.join(QStringLiteral("  ")); }
    static double PriceShift(double amount) { return amount / 100.0; }

private:
    bool cut_ = false;
    void convertXMLToTag(const QString& attributes);
    void convertXMLToTill(const QString& attributes);
    void convertXMLToSuiteOrderMain(const QString& attributes);
    void convertXMLToSuiteOrderItem(const QString& item);
};

} // namespace dataaccess
