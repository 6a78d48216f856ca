// The card steps of a posted suite table's last packet: the outstanding
// amount of a customer who pays by pre-authorised card is pre-authorised on
// the card the till table holds, and every card block of the table is put
// into its standard layout at the table's end, where the till looks for it.
//
// A card block is a run of till-table entries: the card-number text group,
// the expiry text group, then optionally the authorisation text group, a
// tip entry and the card's media entry. The blocks stay in the table (the
// till's protocol carries them); no card number reaches a log line, and the
// failure receipt shows only the card's last four digits.

#include <vector>

#include "backoffice/edointernal.h"
#include "backoffice/edothread.h"
#include "dispatch/families.h"
#include "objects/venue/keypad.h"
#include "objects/venue/suite.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tilltable.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "services/cardmask.h"
#include "tillstore/systemsettings.h"

namespace backoffice {

using namespace objects::suites;
using objects::venue::TTillTable;
using objects::venue::TTillTableItem;

namespace {

// A header carries this value in its quantity field. The two entries after it hold 16 characters
// as raw bytes laid over PLU, quantity and price, so their fields must not be read as numbers.
constexpr int TextHeader = 0xFFF4;
constexpr int MediaPLU = 0xFFF0;
constexpr uint16_t PreAuthorisationRequest = 61448;
constexpr uint16_t TableOfServer = 60000;
// Both approval results are negative, so the two reply bytes have to be joined as a signed 16-bit
// number before the comparison: bytes 46 FF (hex) give -186.
constexpr int16_t ApprovedWithSignature = -186, ApprovedWithoutSignature = -3258;
// Offsets of the card reply (table form).
constexpr int ReplyResult = 3, ReplyCardNumber = 5, ReplyExpiry = 21, ReplyAuthorisation = 37, ReplyText = 6;

// The card PLUs of the credit setup.
struct CardPLUs {
    int number, auth, expiry, tips;
    CardPLUs() {
        const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        number = s.cardTypeChoice();
        auth = s.cardAuthorisationChoice();
        expiry = s.cardExpiryChoice();
        tips = s.cardTipsChoice();
    }
};

// The PLU tells which text follows, and the quantity tells a header from an ordinary line of the
// same PLU; both must match.
bool isHeader(const TTillTableItem* i, int plu) { return i->PLU == plu && i->Quantity == TextHeader; }
// Tests the PLU alone, so the tax lines that addOrderToTable writes under this PLU pass too.
// Callers therefore also look at the entries in front of it.
bool isMedia(const TTillTableItem* i) { return i->PLU == MediaPLU; }
// Joins the two halves of a text group. Zero fillers drop out but blank ones stay: "0427" padded
// with blanks comes back with 16 characters, padded with zero bytes with 4.
QString textOf(const TTillTableItem* a, const TTillTableItem* b) {
    return edo::entryText(a->PLU, a->Quantity, a->Price) + edo::entryText(b->PLU, b->Quantity, b->Price);
}

// The entries not removed, in table order.
std::vector<TTillTableItem*> liveEntries(TTillTable& table) {
    // The list is a snapshot: entries removed or appended later do not shift its indexes, so
    // callers can reach neighbours by offset while they change the table.
    std::vector<TTillTableItem*> v;
    for (int i = 0; i < table.Items->GetCount(); ++i)
        if (!table.Items->GetItem(i)->IsRemoved()) v.push_back(table.Items->GetItem(i));
    return v;
}

// Letters and digits of a reply field.
QString lettersAndDigits(const QByteArray& field) {
    QString s;
    for (char c : field)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) s.append(QLatin1Char(c));
    return s;
}


void putU16(QByteArray& b, int at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Goes through uint32_t so that a negative amount is written in two's complement, low byte first.
// addOrderToTable's requests carry a negative tax.
void putI32(QByteArray& b, int at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = char((uint32_t(v) >> (8 * k)) & 0xFF);
}

// One card block taken out of a till table.
struct TCCData {
    QString CardNumber, Expiry, Authorisation;
    int Kind = 0; // 0 number and expiry, 1 with authorisation, 2 with authorisation and tip
    int32_t Tip = 0, Payment = 0;
};

} // namespace

// Finds the last card block of the table, asks for approval of what is still due and, when
// approved, posts the payment and replaces the block. False means nothing due, no card found, no
// answer or a refusal. Neither order nor table is saved here.
bool TEDOADOThread::preAuthorise(TSuiteOrder& order, TTillTable& table, bool finalising) {
    bool okOption = false;
    const double margin = objects::SystemOptionValueByID(202).trimmed().toDouble(&okOption);
    double amount = order.CalculatedTotalBalance();
    // The option is a percentage put on the whole balance before earlier payments are deducted:
    // balance 200, option 10 and 50 already posted give 220 - 50 = 170. Text that is no number
    // adds nothing.
    if (okOption && margin != 0) amount = amount * (1 + margin / 100.0);
    amount -= order.CalculatedNonAdjustedTransactionsTotalAmount();
    amount = std::round(amount * 100.0) / 100.0;
    if (!(amount > 0)) return false;

    const CardPLUs plu;
    // When finalising, the list stays empty, so no card is found and the method ends before a
    // request goes out.
    std::vector<TTillTableItem*> v = finalising ? std::vector<TTillTableItem*>() : liveEntries(table);
    int pending = -1;
    bool tipMark = false, found = false;
    QString cardNumber, expiry, authorisation;
    int32_t previous = 0;
    std::vector<TTillTableItem*> runs;
    // Walks from the end, so a payment is met before the card details in front of it. In a block
    // at 0 to 9 (number 0-2, expiry 3-5, authorisation 6-8, media 9), index 9 sets pending and
    // index 3 finds the card. The bound keeps i - 3 inside the list.
    for (int i = int(v.size()) - 1; i >= 3 && !found; --i) {
        if (isMedia(v[size_t(i)]) && isHeader(v[size_t(i - 3)], plu.auth)) {
            pending = i;
            tipMark = false;
        } else if (isMedia(v[size_t(i)]) && v[size_t(i - 1)]->PLU == plu.tips) {
            tipMark = true;
        } else if (isHeader(v[size_t(i)], plu.expiry) && isHeader(v[size_t(i - 3)], plu.number) &&
                   i + 2 < int(v.size())) {
            found = true;
            cardNumber = textOf(v[size_t(i - 2)], v[size_t(i - 1)]);
            expiry = textOf(v[size_t(i + 1)], v[size_t(i + 2)]);
            // The card details stay in the table when a tipped payment, and no authorised one
            // without a tip, was met behind them; their number and expiry still serve the request.
            const bool removeCard = pending >= 0 || !tipMark;
            if (pending >= 0) {
                authorisation = textOf(v[size_t(pending - 2)], v[size_t(pending - 1)]);
                previous = v[size_t(pending)]->Price;
                for (int k = pending - 3; k <= pending; ++k) runs.push_back(v[size_t(k)]);
            }
            if (removeCard)
                for (int k = i - 3; k <= i + 2; ++k) runs.push_back(v[size_t(k)]);
        }
    }
    if (!found) return false;

    const dispatch::EventDayOrderRequestData& d = request_.Data;
    bool ok = false;
    int tillNumber = d.Endpoint.TillID;
    int32_t transaction = int32_t(platform::tickCount() % 100000);
    // An earlier authorisation carries the till and transaction to repeat: "ABCDEF0001200345"
    // gives till 12 and transaction 345. A till of 0 or a part that is no number keeps the
    // default, while a transaction of 0 is taken.
    if (authorisation.size() >= 15) {
        const int t = authorisation.mid(6, 5).trimmed().toInt(&ok);
        if (ok && t != 0) tillNumber = t;
        const int n = authorisation.mid(11, 5).trimmed().toInt(&ok);
        if (ok) transaction = n;
    }
    const int32_t amountCents = edo::cents(amount);
    const QByteArray card = cardNumber.trimmed().toLatin1().left(16);
    // The tax goes as the order's tax, a positive amount.
    const std::optional<QByteArray> reply =
        cardRequest(uint16_t(tillNumber), uint16_t(transaction), order.CaptainClerk.LogicalID, amountCents,
                    taxExclusiveCents_ + taxInclusiveCents_, card, expiry.toLatin1().left(4), false);
    if (!reply) return false;
    TSuiteOrderTransaction approved;
    // The reply is read into a separate transaction first, so a refusal posts no payment to the
    // order.
    if (approvedInto(approved, *reply, amount)) {
        TSuiteOrderTransaction* t = order.PostOrderTransaction(ptCreditCard, amount);
        t->Assign(&approved);
        // Set after Assign, so the line points to this order whatever the copy brought along.
        t->Order = &order;
        t->SetChanged();
        order.Transactions->SetChanged();
        order.SetChanged();
        // The old entries go only after the approval; until then they were merely collected, and a
        // refusal leaves the block as it stood.
        for (TTillTableItem* e : runs) e->SetRemoved();
        if (!t->PaymentCCNumber.trimmed().isEmpty()) edo::appendText(table, plu.number, t->PaymentCCNumber, ' ');
        if (!t->ExpiryStr.trimmed().isEmpty()) edo::appendText(table, plu.expiry, t->ExpiryStr, ' ');
        if (!t->Authorisation.trimmed().isEmpty()) edo::appendText(table, plu.auth, t->Authorisation, '\0');
        // The old media entry is gone, so the new one carries both amounts: 5000 approved before
        // and 3000 now give 8000.
        edo::appendLine(table, MediaPLU, objects::venue::KeypadKeyLogicalIDFromTillMedia(d.Endpoint.TillID, 3),
                        previous + amountCents);
        return true;
    }
    // A refusal has its text from byte 6 on, over the bytes where an approval has the card number,
    // so it is read only once approvedInto has answered false. A reply too short for it gives an
    // empty reason.
    QByteArray text = reply->mid(ReplyText);
    const int end = text.indexOf('\0');
    if (end >= 0) text.truncate(end);
    const QString reason = QString::fromLatin1(text).trimmed();
    receiptText_ = QStringLiteral("\r\n****************************************\r\nCreditcard pre-authorisation FAILED!\r\nCard# ") +
                   services::MaskedCardNumber(card);
    order.Comments.append(reason);
    order.SetChanged();
    const QString shown = reason + QStringLiteral("\r\n") + order.Suite.Description + QLatin1Char('/') + order.Customer.Name;
    receiptText_ += QStringLiteral("\r\nError: ") + shown + QStringLiteral("\r\n****************************************\r\n\r\n");
    ShowTillText(shown);
    return false;
}

std::optional<QByteArray> TEDOADOThread::cardRequest(uint16_t tillNumber, uint16_t transaction, qint32 clerk,
                                                     int32_t amountCents, int32_t taxCents, const QByteArray& card,
                                                     const QByteArray& expiry, bool approvalToTips) {
    dispatch::CardApproval* cards = dispatch::Cards();
    if (!cards) return std::nullopt;
    // Starts as 40 zero bytes, and the replacements below swap equal lengths, so the fields keep
    // their places: a 15-digit card fills bytes 20 to 34 and leaves byte 35 zero.
    QByteArray payload(40, '\0');
    putU16(payload, 0, PreAuthorisationRequest);
    putU16(payload, 2, transaction);
    putU16(payload, 4, uint16_t(clerk));
    putU16(payload, 6, TableOfServer);
    putI32(payload, 8, amountCents);
    putI32(payload, 12, amountCents);
    putI32(payload, 16, taxCents);
    payload.replace(20, std::min<int>(16, int(card.size())), card.left(16));
    payload.replace(36, std::min<int>(4, int(expiry.size())), expiry.left(4));
    dispatch::CardRequest r;
    r.TillID = tillNumber;
    r.Reference = TakeTillPacketSequence();
    r.Payload = payload;
    r.ApprovalToTips = approvalToTips;
    return cards->RunCardRequest(r);
}

// Leaves the transaction untouched unless the result is one of the two approvals. The amount is
// the one the caller asked for; it is not read from the reply.
bool TEDOADOThread::approvedInto(TSuiteOrderTransaction& t, const QByteArray& reply, double amount) {
    if (reply.size() < ReplyResult + 2) return false;
    const int16_t result = int16_t(uint8_t(reply[ReplyResult]) | (uint8_t(reply[ReplyResult + 1]) << 8));
    if (result != ApprovedWithSignature && result != ApprovedWithoutSignature) return false;
    // Pads a short reply to 53 bytes, the end of the authorisation field, so each slice below has
    // its full length.
    const QByteArray r = reply.leftJustified(ReplyAuthorisation + 16, '\0');
    t.PaymentType = ptCreditCard;
    t.PriorAuthed = true;
    // Pre-authorised but not adjusted is the state in which TransferCreditToADOs may later lower
    // the amount.
    t.Adjusted = false;
    t.TipAmount = 0;
    t.Amount = amount;
    t.PaymentCCNumber = lettersAndDigits(r.mid(ReplyCardNumber, 16));
    QByteArray expiryField = r.mid(ReplyExpiry, 16);
    const int zero = expiryField.indexOf('\0');
    if (zero >= 0) expiryField.truncate(zero);
    t.ExpiryStr = QString::fromLatin1(expiryField).leftJustified(16, QLatin1Char(' '), true);
    t.Authorisation = lettersAndDigits(r.mid(ReplyAuthorisation, 16));
    // Month and year are the first four characters: "0427" becomes 1 April 2027.
    t.PaymentCCExpiry = edo::expiryDateOf(QString::fromLatin1(r.mid(ReplyExpiry, 4)));
    return true;
}

void TEDOADOThread::preAuthoriseCard(TSuiteOrder& order, TSuiteOrderTransaction& t, double outstanding,
                                     int32_t taxCents) {
    ShowTillText(QStringLiteral("Pre-authorising ADO CC..."));
    const QDate expiry = platform::fromDateTimeValue(t.PaymentCCExpiry).date();
    // The text is rebuilt from the stored date, month first: a date in April 2027 gives "0427".
    t.ExpiryStr = QString::asprintf("%02i%02i", expiry.month(), expiry.year() % 100);
    t.SetChanged();
    const std::optional<QByteArray> reply =
        cardRequest(request_.Data.Endpoint.TillID, uint16_t(platform::tickCount() % 100000), order.CaptainClerk.LogicalID,
                    edo::cents(outstanding), taxCents, t.PaymentCCNumber.trimmed().toLatin1().left(16),
                    t.ExpiryStr.toLatin1(), true);
    // A refusal, or no answer, leaves the card unsettled.
    if (!reply || !approvedInto(t, *reply, outstanding)) return;
    t.SetChanged();
    order.Transactions->SetChanged();
    order.SetChanged();
    // Saved at once, so keeping the approval does not depend on the later common save of order and
    // table in createOrdersAndTables.
    order.Save();
}

// Collects card blocks from the end of the table, marks their entries removed and appends them
// again as unbroken runs. A block that already is an unbroken run with its payment stays where it
// is, so running this again does not move it.
void TEDOADOThread::regroupCardDetails(TTillTable& table) {
    const CardPLUs plu;
    std::vector<TTillTableItem*> v = liveEntries(table);
    std::vector<TCCData> blocks;
    int pending = -1, kind = 0;
    for (int i = int(v.size()) - 1; i >= 3; --i) {
        // The snapshot still holds entries this pass has removed; they must not be taken for part
        // of a second block.
        if (v[size_t(i)]->IsRemoved()) continue;
        if (isMedia(v[size_t(i)]) && isHeader(v[size_t(i - 3)], plu.auth)) {
            pending = i;
            kind = 1;
        } else if (isMedia(v[size_t(i)]) && v[size_t(i - 1)]->PLU == plu.tips && i >= 4 &&
                   isHeader(v[size_t(i - 4)], plu.auth)) {
            pending = i;
            kind = 2;
        } else if (isHeader(v[size_t(i)], plu.expiry) && isHeader(v[size_t(i - 3)], plu.number) &&
                   i + 2 < int(v.size())) {
            // Tests for an unbroken run: the media stands 6 behind the expiry header, or 7 with a
            // tip. A sale line in between moves it to 7 without a tip, and the block is rebuilt.
            if (pending >= 0 && pending == i + (kind == 1 ? 6 : 7)) {
                pending = -1;
                continue;
            }
            TCCData c;
            if (pending >= 0) {
                c.Kind = kind;
                const int header = pending - (kind == 1 ? 3 : 4);
                c.Authorisation = textOf(v[size_t(header + 1)], v[size_t(header + 2)]);
                c.Payment = v[size_t(pending)]->Price;
                if (kind == 2) c.Tip = v[size_t(pending - 1)]->Price;
                for (int k = header; k <= pending; ++k) v[size_t(k)]->SetRemoved();
                // Cleared so that the next card further up does not take over this payment.
                pending = -1;
            }
            c.CardNumber = textOf(v[size_t(i - 2)], v[size_t(i - 1)]);
            c.Expiry = textOf(v[size_t(i + 1)], v[size_t(i + 2)]);
            for (int k = i - 3; k <= i + 2; ++k) v[size_t(k)]->SetRemoved();
            blocks.push_back(c);
        }
    }
    const qint32 cardKey = objects::venue::KeypadKeyLogicalIDFromTillMedia(request_.Data.Endpoint.TillID, 3);
    // The blocks were collected last first, so going backwards restores their order in the table.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (!it->CardNumber.trimmed().isEmpty()) edo::appendText(table, plu.number, it->CardNumber, '\0');
        if (!it->Expiry.trimmed().isEmpty()) edo::appendText(table, plu.expiry, it->Expiry, ' ');
        if (!it->Authorisation.trimmed().isEmpty()) edo::appendText(table, plu.auth, it->Authorisation, '\0');
        // The tip goes right in front of the media, the place where the search above expects it.
        if (it->Kind == 2) edo::appendLine(table, plu.tips, 1, it->Tip);
        if (it->Kind != 0) edo::appendLine(table, MediaPLU, cardKey, it->Payment);
    }
}

} // namespace backoffice
