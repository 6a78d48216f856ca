// The sale reader's look-ups: the packet's till and its location decide
// whether its items and payments are read into the holders.
#include "dataaccess/xmlsale.h"
#include "dataaccess/venueaccess.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/tillkinds.h"

using namespace objects::rows;

namespace dataaccess {

TXMLSale::TRead TXMLSale::CopyXMLToHolders() {
    CapturedSale.DirectorCode = DirectorCode;
    CapturedSale.TagHistoryReceipt = TagHistoryReceipt;
    TSalePacket p = ReadSalePacket(XML);
    if (p.read == TSalePacket::rdTooLong)
        return rdTooLong;
    if (p.read == TSalePacket::rdCut)
        return rdCut;
    NoReceipt = p.noReceipt;
    PrintReceipt = p.printReceipt;
    CapturedSale.NoReceipt = p.noReceipt;
    CapturedSale.Detailed = ForcedDetailed || p.detailed;
    if (!p.hasSale)
        return rdRead;
    TTill till;
    TLocation location;
    if (p.sale.TillID != 0 && till.LoadByLogicalID(p.sale.TillID) && till.LocationID() != 0)
        location.LoadByID(till.LocationID());
    TillRecordID = till.ID;
    LocationRecordID = location.ID;
    // The posting writes the till's row without looking it up again.
    CapturedSale.KnownTillRowID = p.sale.TillID != 0 ? till.ID : -1;
    // Only a packet read to its end reaches the holders; without a till and
    // its location the sale keeps its attributes and no items or payments.
    CapturedSale.Sale = p.sale;
    CapturedSale.Items.clear();
    CapturedSale.Transactions.clear();
    CapturedSale.TagChargeTotal = 0;
    if (location.Exists()) {
        // A till names an item's price level by its place among the
        // location's active levels (21 to 40 are levels and stay; 41 is the
        // level of discount type 21; 49 and 50 stay).
        // Only the price-level links are read, as the location's own list
        // reads them (by owner, from the database), not its other links.
        objects::venue::TLocation venueLocation;
        objects::venue::TmgrLocationPriceLevel ownLevels;
        objects::venue::TmgrLocationPriceLevel* levels = nullptr;
        bool looked = false;
        for (TSaleItemHolder& i : p.items) {
            if (i.PriceLevelID >= 21 && i.PriceLevelID <= 40)
                continue;
            if (!looked) {
                looked = true;
                venueLocation.ID = location.ID;
                ownLevels.LoadFromReferenceFlag = false;
                ownLevels.Owner = &venueLocation;
                ownLevels.Clear();
                ownLevels.LoadFromDB();
                levels = &ownLevels;
            }
            const qint32 id = levels                                           ? levels->IDByActiveIndex(i.PriceLevelID)
                              : i.PriceLevelID == 49 || i.PriceLevelID == 50 ? i.PriceLevelID
                                                                             : 1;
            if (id != 0)
                i.PriceLevelID = id;
        }
        CapturedSale.Items = std::move(p.items);
        CapturedSale.Transactions = std::move(p.transactions);
        CapturedSale.TagChargeTotal = p.tagCharge;
    }
    CapturedSale.Sale.ItemCount = qint32(CapturedSale.Items.size());
    CapturedSale.Sale.TransactionCount = qint32(CapturedSale.Transactions.size());
    return rdRead;
}

} // namespace dataaccess
