// The datapacket calls: sales, till online.
#include "dataaccess/module.h"
#include "dataaccess/xmlsale.h"
#include "dataaccess/xmlscan.h"
#include "dataaccess/xmltillonline.h"
#include "framework/db/sqlvalue.h"
#include "framework/db/zavaruviager.h"
#include "platform/cp1252.h"

namespace dataaccess {

// Reads sale and till-online datapackets and either saves them or lays a sale out as receipt lines
// for a callback. Each call fills a local holder object with the packet text, has it parsed, and
// stops before any export or receipt if the packet was not read in full. The saving calls answer
// through SetResult and ResultID, the receipt calls with 1 or 0. The tag history hook has an empty
// body, yet XMLSaleAdd still hands it to the sale as its callback.
void TDataAccessModuleInterface::PerformTagHistoryReceipt(int32_t, int32_t) {}

// Success is set first and stands unless a later step overwrites it. A packet that is too long or
// cut is refused before the export, so no part of it is saved.
int32_t TDataAccessModuleInterface::XMLSaleAdd(const QString& datapacket) {
    SetResult(QStringLiteral("XMLSaleAdd OK."), rSuccess);
    TXMLSale sale;
    sale.XML = datapacket;
    sale.TagHistoryReceipt = [this](qint32 till, qint32 tag) { PerformTagHistoryReceipt(till, tag); };
    sale.ForcedDetailed = ReceiptDetailed;
    switch (sale.CopyXMLToHolders()) {
    case TXMLSale::rdTooLong:
        SetResult(QStringLiteral("XMLSaleAdd Failed - the datapacket is longer than %1 characters.").arg(xml::kMaxDatapacket),
                  rSaveFailed);
        return ResultID();
    case TXMLSale::rdCut:
        SetResult(QStringLiteral("XMLSaleAdd Failed - the datapacket ends inside an element."), rSaveFailed);
        return ResultID();
    case TXMLSale::rdRead: break;
    }
    QString text;
    int result = 0;
    try {
        result = sale.ExportHoldersToDatabase(text);
    } catch (const std::exception& e) {
        // An export that failed is a failure, never a success.
        Log(QStringLiteral("ExportHoldersToDatabase : ") + QString::fromLocal8Bit(e.what()));
        result = sdSale;
    }
    // result is a set of bits and only the first match is told: a sale with both sdSaleNumber and
    // sdItem set reports the zero sale number.
    if (result & sdSaleNumber)
        SetResult(QStringLiteral("XMLSaleAdd Failed - Sale Number is zero."), rSaleNumberZero);
    else if (result & sdSale)
        SetResult(QStringLiteral("XMLSaleAdd Failed - Captured sale could not be saved."), rSaveFailed);
    else if (result & sdItem)
        SetResult(QStringLiteral("XMLSaleAdd Failed - Captured sale item could not be saved."), rSaveFailed);
    else if (result & sdTransaction)
        SetResult(QStringLiteral("XMLSaleAdd Failed - Captured sale transaction could not be saved."), rSaveFailed);
    return ResultID();
}

// Saves nothing and sets no result text of its own. A packet that was read gives 1 even when there
// is no procedure to hand the receipt to.
int32_t TDataAccessModuleInterface::XMLSaleReceipt(const QString& datapacket, TSaleOutputProcedure out) {
    TXMLSale sale;
    sale.XML = datapacket;
    sale.ForcedDetailed = ReceiptDetailed;
    if (sale.CopyXMLToHolders() != TXMLSale::rdRead)
        return 0;
    TSaleReceipt receipt;
    sale.CapturedSale.WriteReceipt(receipt);
    QStringList lines;
    sale.CapturedSale.ReceiptHeader(lines);
    lines << receipt;
    sale.CapturedSale.ReceiptTrailer(lines);
    if (out) {
        // The lines handed out belong to this local array, so the procedure must copy what it
        // wants to keep.
        const TCp1252LineArray text(lines);
        out(text.Lines(), text.Count(), sale.CapturedSale.ReceiptTotal);
    }
    return 1;
}

int32_t TDataAccessModuleInterface::XMLSaleReceiptParts(const QString& datapacket, bool forcedDetailed,
                                                        TSaleReceiptPartsProcedure out, void* context) {
    TXMLSale sale;
    sale.XML = datapacket;
    sale.ForcedDetailed = forcedDetailed;
    if (sale.CopyXMLToHolders() != TXMLSale::rdRead)
        return 0;
    // A worker without a sale procedure only has the packet read.
    if (!out)
        return 1;
    TSaleReceipt receipt;
    sale.CapturedSale.WriteReceipt(receipt);
    QStringList lines;
    sale.CapturedSale.ReceiptHeader(lines);
    // Where the body starts within the lines: after a header of 3 lines ReceiptFirst is 3, the
    // next ReceiptCount lines are the receipt, and the trailer follows.
    const qsizetype first = lines.size();
    lines << receipt;
    sale.CapturedSale.ReceiptTrailer(lines);
    QByteArray header, trailer;
    // A sale without a location record, a failed query or a missing row leaves both texts empty,
    // and the receipt is handed out all the same.
    if (sale.LocationRecordID != 0) {
        auto q = Datasource().Global()->Run(QStringLiteral("select HeaderText, TrailerText from tblLocation where ID = ?"),
                                            {framework::db::SqlInt(sale.LocationRecordID)});
        if (q && q->IsSuccessful() && !q->IsEmpty()) {
            header = platform::toCp1252(q->Field(0).AsString());
            trailer = platform::toCp1252(q->Field(1).AsString());
        }
    }
    const TCp1252LineArray text(lines);
    SaleReceiptParts parts{};
    parts.Size = int32_t(sizeof(SaleReceiptParts));
    parts.NoReceipt = sale.NoReceipt;
    parts.Detailed = sale.CapturedSale.Detailed;
    parts.PrintReceipt = sale.PrintReceipt;
    parts.TillID = sale.TillRecordID != 0 ? sale.CapturedSale.Sale.TillID : 0;
    // These pointers lead into local arrays and hold only until out returns. An empty QByteArray
    // still gives a valid empty string, so neither text is null.
    parts.HeaderText = header.constData();
    parts.TrailerText = trailer.constData();
    parts.Lines = text.Lines();
    parts.LineCount = text.Count();
    parts.ReceiptFirst = int32_t(first);
    parts.ReceiptCount = int32_t(receipt.size());
    parts.Total = sale.CapturedSale.ReceiptTotal;
    out(&parts, context);
    return 1;
}

int32_t TDataAccessModuleInterface::XMLTillOnline(const QString& datapacket) {
    SetResult(QStringLiteral("XMLTillOnline OK."), rSuccess);
    TXMLTillOnline online;
    online.XML = datapacket;
    if (!online.ImportXMLToObject()) {
        SetResult(QStringLiteral("XMLTillOnline Failed - the datapacket is cut short or too long."), rSaveFailed);
        return ResultID();
    }
    // Anything but 0 from the export replaces the success set at the start.
    if (online.ExportObjectToDatabase() != 0)
        SetResult(QStringLiteral("XMLTillOnline Failed - a till could not be listed."), rSaveFailed);
    return ResultID();
}

} // namespace dataaccess
