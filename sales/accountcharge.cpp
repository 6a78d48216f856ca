#include "sales/accountcharge.h"

#include "platform/cp1252.h"
#include "sales/salejournal.h"
#include "tillstore/clerkclock.h"
#include "tillstore/systemsettings.h"

namespace sales {

QByteArray AccountChargeLine(const AccountCharge& c) {
    const QByteArray area = platform::toCp1252(tillstore::AreaName(c.area));
    const QByteArray clerk = platform::toCp1252(tillstore::ClerkName(c.clerk));
    // Long names are kept whole: the line grows rather than lose a letter.
    return FormatLine("%16u,%16u,%16u,%16u,%16u,%16u,%16lu,\"%16s\",%16lu,\"%16s\",%16u,%16lu,%16.2f\r\n",
                      unsigned(c.date.day), unsigned(c.date.month), unsigned(c.date.year), unsigned(c.time.hour),
                      unsigned(c.time.minute), unsigned(c.time.second), (unsigned long)c.area, area.constData(),
                      (unsigned long)c.clerk, clerk.constData(), unsigned(c.saleNumber), (unsigned long)c.account,
                      c.amount.toDouble());
}

// The settings block's byte 5: the account file is off.
bool AccountFileOff() { return tillstore::SystemSettings().accountInterfaceOff() != 0; }

} // namespace sales
