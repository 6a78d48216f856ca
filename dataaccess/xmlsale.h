#pragma once
// The sale datapacket: its reader, which fills a captured sale's holders,
// and its writer. The scanning rules are those of xmlscan.h; the elements
// and attributes are those the tills write:
//
//   <DATAPACKET><PARAMETERS> <NORECEIPT/> <DETAILED/> <PRINTRECEIPT/> </PARAMETERS>
//   <SALEDATA><SALE SaleID=".." TillID=".." LocationID=".." SaleDate=".." ClerkID=".."
//     MemberID=".." TableNumber=".." CreditCard=".." AccountID=".." ItemsTotal=".."
//     ClerkClockOn=".." ClerkClockOff=".." Redemption="..">
//   <SALEITEMDATA><SALEITEM StockID=".." PriceLevelID=".." Price=".." Quantity=".."
//     TaxInclusive=".." TaxExclusive=".." Discount=".." StringData=".."/>...</SALEITEMDATA>
//   <SALETRANSACTIONDATA><SALETRANSACTION MediaID=".." Amount=".." TagID=".." MemberID=".."/>
//   ...</SALETRANSACTIONDATA></SALE></SALEDATA></DATAPACKET>
//
// Money (Price, Tax*, Discount, Amount, ItemsTotal, Redemption) is in
// hundredths; quantities are not shifted. The writer emits the till's
// logical ID and hundredths, so writing then reading gives the same sale.
//
// Threads: one reader per thread (the data-access call's, or the receipt
// worker's).

#include "dataaccess/capturedsale.h"

namespace dataaccess {

// A sale packet as read, before any look-up: what CopyXMLToHolders keeps
// when the packet's till and location are found. Pure: no back office.
struct TSalePacket {
    enum TRead { rdRead, rdCut, rdTooLong } read = rdRead;
    bool noReceipt = false, detailed = false, printReceipt = false;
    bool hasSale = false;
    TSaleHolder sale;
    std::vector<TSaleItemHolder> items;
    std::vector<TSaleTransactionHolder> transactions;
    double tagCharge = 0;
};
TSalePacket ReadSalePacket(const QString& xml);

// The shape of a suite-order packet (xmlsuiteorder.h), read without the back
// office: the sale's attribute text and the text of its item block. rdCut:
// the sale data, the sale element or the item block ends before its end
// marker; rdTooLong: over the bound. hasData / hasSale: the blocks hold
// anything.
struct TSuiteOrderPacket {
    TSalePacket::TRead read = TSalePacket::rdRead;
    bool hasData = false, hasSale = false;
    QString attributes, items;
};
TSuiteOrderPacket ReadSuiteOrderPacket(const QString& xml);

class TXMLSale {
public:
    QString XML;
    TCapturedSale CapturedSale;
    bool ForcedDetailed = false;
    bool NoReceipt = false;
    bool PrintReceipt = false;
    qint32 TillRecordID = 0;     // the till found for the sale, 0 for none
    qint32 LocationRecordID = 0; // its location, 0 for none
    std::function<void(qint32, qint32)> TagHistoryReceipt;
    QString DirectorCode;

    enum TRead { rdRead, rdCut, rdTooLong };
    // Reads the packet into the holders. rdCut: a block or element ends
    // before its end marker; rdTooLong: the packet is over the bound. On
    // either the holders are left empty and nothing may be stored.
    TRead CopyXMLToHolders();
    int ExportHoldersToDatabase(QString& text) { return CapturedSale.SaveToDatabase(text); }
    // Writes the holders of a sale as a datapacket into XML.
    int ImportXMLFromSale(const TCapturedSale& sale);
    static double PriceShift(double amount) { return amount / 100.0; }
};

} // namespace dataaccess
