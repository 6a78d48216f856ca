// The receipt record of a back-office sale. A file of its own: the
// library's tests build it with the record layouts, without the batches.
#include <QStringList>

#include "dataaccess/ioconverter.h"
#include "objects/suites/sale.h"

namespace dataaccess {

using namespace io;

void TIOConverter::IOSaleReceiptFromSale(TIOView r, objects::suites::TSale& sale) const {
    bool number = false;
    const qint32 n = sale.SaleNumber.trimmed().toInt(&number);
    r.SetInt(TIOSaleReceipt::SaleID, sale.ID);
    r.SetInt(TIOSaleReceipt::SaleNumber, number ? n : 0);
    r.SetFlag(TIOSaleReceipt::Loaded, sale.DB && sale.DB->IsLoaded());
    if (auto* lines = reinterpret_cast<QStringList*>(r.Handle(TIOSaleReceipt::Lines)))
        sale.WriteReceipt(*lines);
}

} // namespace dataaccess
