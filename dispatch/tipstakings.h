#pragma once
// Tips and takings: card tips reported by the card-request workers, cash
// tips and takings typed on a till ('H' messages), kept in the local tables
// tblTips and tblTakings for the cash-up; and the one display line a till
// shows ('D' 01 + 32 characters).
//
// Main thread only: the card workers hand their tips over to the main thread
// before calling StoreCardTip. Values from a till or a card transaction are
// bound as query parameters. A card tip's row keeps the card number its
// completion sends back (the local tables are owner-only); journal lines
// show it by its last four digits only.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "services/cardmask.h"
#include "tillstore/srmstruct.h"

namespace dispatch {

struct Process_Struct;
struct TillStartInfo;

// The mark of a card tip not yet entered.
constexpr int32_t TipNotEntered = -100000100;

// What the card worker's approval gave: its reference and the card.
struct CardApprovalRecord {
    uint16_t Reference = 0;
    QByteArray CardNumber;      // up to 16 characters
    QByteArray Expiry;          // up to 16 characters
    QByteArray Authorisation;   // 6 characters
};

// The card message payload is the worker's copy of the till's card message
// from its byte 1 (code at 0, clerk at 4, table at 6, amounts at 8, 12 and
// 16, reference text at 52, prior authorised amount at 68).
void StoreCardTip(const QByteArray& payload, const CardApprovalRecord& approval, uint16_t tillId);

// Cents of an amount the till typed (the locale's decimal separator),
// truncated toward zero; false when the text is no number.
bool ParseTillAmount(const QByteArray& text, int32_t& cents);
bool StoreCashTip(uint16_t area, uint16_t tillId, uint32_t clerk, uint32_t reference, const QByteArray& text);
bool StoreTakings(uint16_t area, uint16_t tillId, uint32_t clerk, uint32_t saleId, const QByteArray& text);

// 'D' 01 + the text cut or padded to 32 characters, priority 1; false when
// the till is not online or the message could not be queued.
bool SendTillDisplayLine(uint16_t tillId, const QString& text);

// 'H': answered 'Q', then the tip or takings stored and answered on the
// till's display. False only when the 'Q' could not be queued.
bool HandleTipOrTakings(Process_Struct& msg, const tillstore::SRMStruct& ep, const TillStartInfo& info);

// "************1234" for a card number: the program's one mask.
inline QString MaskedCardNumber(const QByteArray& number) { return services::MaskedCardNumber(number); }

} // namespace dispatch
