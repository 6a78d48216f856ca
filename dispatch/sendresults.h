#pragma once
// The outcome of every message the server queued for a till, as the links
// report it with the message's three tags (kind, count, database tag): the
// activity lines, the pending-update flags of the till record and the
// back-office update records kept in step with what the till really got.
//
// Main thread (the port objects and the TCP servers raise them there).

#include <cstdint>
#include <QString>

namespace tillstore {
class TillStruct;
}

namespace dispatch {

// "#<kind>-<name>": "#9-Stock" in SQL mode, "#9-Product" in file mode;
// "#<n>-Unknown" for a kind without a name.
QString UpdateKindName(int kind);
// "#<code>-<text>"; code 7 reads by kind; "#<n>-Unknown" past the table.
QString SendErrorName(int code, int kind);
// "<name>(#<till>)", or "Unknown(#<till>)" without a record.
QString FormatTillName(const tillstore::TillStruct* till, uint16_t tillId);
inline QString CountText(int n) { return QString::number(n); }

void TillSendFailed(int portSlot, int count, uint32_t dbTag, int kind, uint16_t tillId, int code);
void TillMessageSent(int portSlot, int count, uint32_t dbTag, int kind, uint16_t tillId, uint32_t linkMs,
                     uint32_t replyMs, uint8_t slot, const QString& address);

} // namespace dispatch
