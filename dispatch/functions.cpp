/*
 * Serves the function requests and sale-buffer notices of a till. ProcessFunctionRequest reads the
 * code at d[1] and the text from d[3], runs one branch for that code and then passes both on to
 * the sales intake; a card text request goes to card approval instead and ends there. The branches
 * work from the till's stored record and send to the till directly, or in SQL mode leave the data
 * work to the back office. Families are looked up at the moment of use, and an update engine that
 * is absent or refuses leaves a journal line, not a false result.
 */
#include "dispatch/functions.h"

#include <cstring>
#include <optional>
#include <vector>

#include "dispatch/auditjournal.h"
#include "dispatch/families.h"
#include "dispatch/localport.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "dispatch/tillstart.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace dispatch {

namespace {
constexpr uint16_t CardTextRequest = 0xF00D;
constexpr int CardTextLimit = 100;
constexpr uint16_t PluNotes = 0xFC34, DisablePlu = 0xFC35, EnablePlu = 0xFC36, EventDayOrderSummary = 0xFC37,
                   SuiteExceptions = 0xFC38, SaleReceipt = 0x4D79;
// Longest piece of notes text in one message, in characters: a body of 600 goes out as 254, 254
// and 92.
constexpr int NotesPiece = 254;
constexpr int AreaNameWidth = 16;
constexpr uint8_t ReceiptPrinter = 1;

bool sqlMode() { return tillstore::SqlModeActive(); }

// Without a store or a record for the till the result is a default TillStruct, which callers
// detect through data(). Callers here that change a field do so on their own copy of the bytes.
tillstore::TillStruct storedTill(uint16_t tillId) {
    uint8_t* p = nullptr;
    if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(p, tillId);
    return p ? tillstore::TillStruct(platform::ByteView(p, tillstore::TillStruct::Size)) : tillstore::TillStruct();
}

tillstore::ListStruct* storeOf(tillstore::StoreKind kind) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(kind) : nullptr;
}

void noEngine(const QString& what, uint16_t tillId) {
    platform::postJournalOnly(QStringLiteral("No update engine handler for %1, Till %2").arg(what).arg(tillId));
}

// The till's receipt printer: one of its own serial ports, else a printer
// port that lives on another till (port type: till ID, device type, port).
bool findPrinter(const tillstore::TillStruct& till, uint16_t& printerTill, int& printerPort) {
    printerTill = till.tillId();
    printerPort = 0;
    // The till's own ports 1 to 3 come first, and the first receipt printer found ends the search.
    for (int k = 0; k < tillstore::TillStruct::PortCount && printerPort == 0; ++k) {
        const tillstore::TillPortStruct p = till.port(k);
        if (p.port() >= 1 && p.port() <= 3 && p.deviceKind() == ReceiptPrinter) printerPort = p.port();
    }
    if (printerPort == 0 || printerTill == 0) {
        for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
            const tillstore::TillPortStruct p = till.port(k);
            // For ports from 4 up the device kind is a packed value: till ID in the low 16 bits,
            // device type in the next 8, port in the top 8. 0x02010005 is a receipt printer (1) on
            // port 2 of till 5.
            const uint32_t packed = uint32_t(p.deviceKind());
            if (p.port() >= 4 && ((packed >> 16) & 0xFF) == ReceiptPrinter) {
                printerPort = int(packed >> 24);
                printerTill = uint16_t(packed & 0xFFFF);
                break;
            }
        }
    }
    // A packed entry that names port 0 or till 0 also counts as no printer.
    return printerPort != 0 && printerTill != 0;
}

// Prints a heading and the PLU's notes on the till's receipt printer. Nothing is printed for a
// till without a record or printer, or when the endpoint has no till ID.
void pluNotes(uint16_t tillId, const QByteArray& text, const tillstore::SRMStruct& ep) {
    const tillstore::TillStruct till = storedTill(tillId);
    if (!till.data() || tillId == 0) return;
    uint16_t printerTill = 0;
    int printerPort = 0;
    if (!findPrinter(till, printerTill, printerPort) || ep.TillID == 0) return;
    // A printer on another till is reached through that till's own route.
    tillstore::SRMStruct route = ep;
    if (printerTill != tillId) {
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online || !online->FindTill(printerTill, route)) {
            platform::postJournalOnly(QStringLiteral("PLU notes of till %1 not printed, printer till %2 not online")
                                          .arg(tillId)
                                          .arg(printerTill));
            return;
        }
    }
    const int n = text.trimmed().toInt();
    QString notes;   // the heading, then the PLU's notes
    tillstore::ListStruct* plus = storeOf(tillstore::StoreKind::PLU);
    uint8_t* plu = plus ? tillstore::FindRecordByNumber(uint16_t(n), *plus) : nullptr;
    if (plu)
        notes = tillstore::ProdStruct(platform::ByteView(plu, tillstore::ProdStruct::Size)).description() +
                QStringLiteral(": \r\n");
    else
        notes = QStringLiteral("PLU # ") + QString::fromLatin1(text) + QStringLiteral(": \r\n");
    QString body = notes;
    // Without a sales intake the heading is still printed, with no notes after it.
    if (SaleIntake* s = Sales()) body += s->PluNotes(uint32_t(n));
    body += QStringLiteral("\r\n");
    // The pieces are sent in order, so the text reads on across them. The port byte is the printer
    // port plus one: port 2 is sent as 3.
    for (int at = 0; at < body.size(); at += NotesPiece)
        SendLocalPortText(nullptr, printerTill, route, body.mid(at, NotesPiece), uint8_t(printerPort + 1), 1, 1);
}

// In SQL mode the change becomes a till update, type 36 to enable and 35 to disable, with a text
// such as "7,345" for till 7 and PLU 345; the engine is asked to look for updates after it is
// added. In file mode the engine sends the change to the till itself.
void pluEnable(uint16_t tillId, bool enable, const QByteArray& text) {
    const int n = text.trimmed().toInt();
    if (sqlMode()) {
        Office().AddTillUpdate(tillId, enable ? 36 : 35, true, QStringLiteral("%1,%2").arg(tillId).arg(n), 1);
        if (UpdateEngine* u = Updates(); !u || !u->RequestUpdates())
            noEngine(QStringLiteral("update requests"), tillId);
        return;
    }
    const tillstore::TillStruct till = storedTill(tillId);
    if (!till.data()) return;
    if (UpdateEngine* u = Updates(); !u || !u->SendPLUEnable(enable, till, uint32_t(n)))
        noEngine(QStringLiteral("PLU enable"), tillId);
}

// The area's name, number and display lines, then its area update. False
// when a message to the till could not be queued.
bool sendArea(uint16_t tillId, const tillstore::AreaStruct& area, const tillstore::SRMStruct& ep) {
    // No area to send is not a queueing failure, so the caller still gets true.
    if (!area.data() || area.number() == 0) return true;
    const QString name = area.name();
    QByteArray named("p\"");
    // The name is cut or padded to exactly 16 characters before conversion, so "Bar" gets 13
    // blanks behind it.
    named += platform::toCp1252(name.leftJustified(AreaNameWidth, ' ', true));
    if (!SendReply(tillId, ep, named, 1)) return false;
    if (!SendReply(tillId, ep, {'p', '[', uint8_t(area.number() & 0xFF)}, 1)) return false;
    SendLocalPortText(nullptr, tillId, ep, name.leftJustified(DisplayLineWidth, ' '), 1, 1, 1);
    SendLocalPortText(nullptr, tillId, ep, QStringLiteral("1234567890123456789012345678901234567890"), 7, 1, 1);
    // An engine that cannot send the area data is journalled, but the result stays true because
    // the name and number replies were queued.
    if (UpdateEngine* u = Updates(); !u || !u->SendAreaUpdate(tillId, area, ep))
        noEngine(QStringLiteral("area updates"), tillId);
    return true;
}

// False when a message to the till could not be queued.
bool areaChange(uint16_t tillId, uint16_t code, const QByteArray& text, const tillstore::SRMStruct& ep) {
    if (!SendReply(tillId, ep, {ReplyQ}, 1)) return false;
    // The low byte of the code is the area number: 0xFE05 asks for area 5. 0xFE00 takes it from
    // the first three characters of the text instead, so "012" gives 12.
    uint16_t number = code & 0xFF;
    if (number == 0) number = uint16_t(text.left(3).trimmed().toInt());
    if (sqlMode()) {
        // The back office answers later; the till is sent its area then, on
        // the link it is on by that time.
        Office().LoadAreaRecordByLocationID(number, [tillId](const QByteArray& record) {
            // The callback captures the till ID alone, by value. It can run after areaChange has
            // returned, when the ep reference may no longer be valid, so the endpoint is looked up
            // afresh.
            tillstore::SRMStruct now;
            tillstore::TActiveTills* online = tillstore::OnlineTills();
            // A record that is too short, or a till that has gone offline meanwhile, ends the
            // request here without a message.
            if (record.size() < qsizetype(tillstore::AreaStruct::Size) || !online || !online->FindTill(tillId, now)) return;
            QByteArray copy = record;
            sendArea(tillId, tillstore::AreaStruct(platform::ByteView(copy)), now);
        });
        return true;
    }
    // An unknown number leaves this area empty, and sendArea then sends nothing beyond the reply
    // already queued.
    tillstore::AreaStruct area;
    if (tillstore::ListStruct* areas = storeOf(tillstore::StoreKind::Area))
        if (uint8_t* a = tillstore::FindRecordByNumber(number, *areas))
            area = tillstore::AreaStruct(platform::ByteView(a, tillstore::AreaStruct::Size));
    return sendArea(tillId, area, ep);
}

bool keypadChange(uint16_t tillId, uint16_t code, const tillstore::SRMStruct& ep) {
    if (!SendReply(tillId, ep, {ReplyQ}, 1)) return false;
    if (sqlMode()) return true;
    const tillstore::TillStruct till = storedTill(tillId);
    if (!till.data() || till.tillId() == 0) return true;
    // The keypad number is set in a copy, so the stored record keeps its own number while the
    // engine sends the requested one. 0xFD03 asks for keypad 3.
    std::vector<uint8_t> copy(till.data(), till.data() + tillstore::TillStruct::Size);
    const tillstore::TillStruct requested(platform::ByteView(copy.data(), copy.size()));
    requested.setKeypadNumber(code & 0xFF);
    if (UpdateEngine* u = Updates(); !u || !u->SendKeypadUpdate(requested, ep))
        noEngine(QStringLiteral("keypad updates"), tillId);
    return true;
}

void eventDayOrder(const Process_Struct& msg, int kind, const tillstore::SRMStruct& ep) {
    if (!sqlMode()) {
        // The event-day orders live in the back office only.
        platform::postJournalOnly(
            QStringLiteral("%1 not printed in file mode, Till %2")
                .arg(kind == 4 ? QStringLiteral("Event-day order summary") : QStringLiteral("Suite exceptions"))
                .arg(msg.TillID));
        return;
    }
    SqlModeHandlers* h = SqlMode();
    if (!h) {
        PostUnhandled(msg, QStringLiteral("event-day order"));
        return;
    }
    EventDayOrderRequestData r;
    r.Kind = kind;
    r.Endpoint = ep;
    // Kind 4 takes its values from the words at d[3] and d[5]; for kind 5 the values A to E stay
    // 0.
    if (kind == 4) {
        r.A = msg.u16(3);
        r.D = msg.u16(5);
    }
    if (!h->EventDayOrderRequest(r))
        platform::postJournalOnly(
            QStringLiteral("Event-day order request %1 not started, Till %2").arg(kind).arg(msg.TillID));
}

void priorityProcessing(uint16_t code, uint16_t tillId, uint16_t area, const QByteArray& text) {
    if (SaleIntake* s = Sales()) s->ProcessPriorityMessage(code, tillId, area, text);
}

void cardTextRequest(const Process_Struct& msg, const tillstore::SRMStruct& ep) {
    CardApproval* cards = Cards();
    if (!cards) {
        PostUnhandled(msg, QStringLiteral("card approval"));
        return;
    }
    CardRequest req;
    req.Endpoint = ep;
    req.TillID = uint16_t(msg.TillID);
    req.TextRequest = true;
    // Text beyond 100 bytes is cut here, and Oversized stays false, so a long text is not refused
    // for its length.
    req.Payload = FunctionArgumentText(msg).left(CardTextLimit);
    try {
        cards->StartCardRequest(req);
    } catch (...) {
        // The request is dropped without an answer, as the till expects of
        // a card request that could not be started.
    }
}
} // namespace

QByteArray FunctionArgumentText(const Process_Struct& msg) {
    // Bytes 0 to 2 are the type and the code, so a message of three bytes or fewer has no argument
    // text.
    if (msg.Length <= 3) return {};
    const char* text = reinterpret_cast<const char*>(msg.Data + 3);
    const int n = msg.Length - 3;
    const void* zero = std::memchr(text, 0, size_t(n));
    // The text needs no terminator: without a zero byte it runs to the end of the message, so a
    // length of 10 gives 7 bytes.
    return QByteArray(text, zero ? int(static_cast<const char*>(zero) - text) : n);
}

bool ProcessFunctionRequest(const Process_Struct& msg, const tillstore::SRMStruct& ep, uint16_t areaNumber) {
    const uint16_t tillId = uint16_t(msg.TillID);
    const uint16_t code = msg.u16(1);
    const QByteArray text = FunctionArgumentText(msg);
    // Returns before priorityProcessing, so the sales intake does not see this code.
    if (code == CardTextRequest) {
        cardTextRequest(msg, ep);
        return true;
    }
    if (code == PluNotes) {
        pluNotes(tillId, text, ep);
    } else if (code == DisablePlu || code == EnablePlu) {
        pluEnable(tillId, code == EnablePlu, text);
    } else if (code >= 0xFE00 && code <= 0xFEFF) {
        // A reply that could not be queued ends the request before the sales intake is told of it;
        // the same holds for the keypad and default branches.
        if (!areaChange(tillId, code, text, ep)) return false;
    } else if (code >= 0xFD00 && code <= 0xFDFF) {
        if (!keypadChange(tillId, code, ep)) return false;
    } else if (code == EventDayOrderSummary || code == SuiteExceptions) {
        eventDayOrder(msg, code == EventDayOrderSummary ? 4 : 5, ep);
    } else if (code == SaleReceipt) {
        if (sqlMode())
            Office().RequestSaleReceipt(tillId, text.trimmed().toInt());
        else
            platform::postJournalOnly(QStringLiteral("Sale receipt %1 not requested in file mode, Till %2")
                                          .arg(text.trimmed().toInt())
                                          .arg(tillId));
    } else {
        // A code with no branch of its own is acknowledged, and its text is written only once that
        // reply is queued.
        if (!SendReply(tillId, ep, {ReplyQ}, 0)) return false;
        WriteAJLFunctionText(tillId, code, text);
    }
    priorityProcessing(code, tillId, areaNumber, text);
    return true;
}

bool HandleSaleBufferState(Process_Struct& msg, const TillStartInfo& info, const tillstore::SRMStruct& ep) {
    const uint16_t tillId = uint16_t(msg.TillID);
    // Taken before the buffer is cleared, so the outcome line carries the tick count from the
    // start of the handling.
    const QString tick = QString::number(platform::tickCount());
    if (msg.Data[1] != 0) {
        platform::postJournalOnly(tick + QStringLiteral(" Still has sale, To ") + QString::number(tillId));
        return true;
    }
    SaleIntake* sales = Sales();
    if (!sales) {
        PostUnhandled(msg, QStringLiteral("sales intake"));
        return true;
    }
    // There are three outcomes: no value when the intake keeps no buffers, false when the buffer
    // was left as it was, true when it is empty. The first writes its own line and then also the
    // failure line, since value_or(false) treats it as a failure.
    const std::optional<bool> cleared =
        sales->ClearTillSaleBuffer(tillId, TillContext{info.Name, info.AreaNumber, info.AreaName, ep});
    if (!cleared)
        platform::postJournalOnly(QStringLiteral("The sales intake keeps no sale buffers, Till %1").arg(tillId));
    if (!cleared.value_or(false)) {
        platform::postJournalOnly(tick + QStringLiteral(" Failed: Clearing sale buffer, Till ") +
                                  QString::number(tillId));
        return true;
    }
    platform::postJournalOnly(tick + QStringLiteral(" Cleared sale buffer, Till ") + QString::number(tillId));
    // The delayed-sale reminder is reset only after a successful clearing; on the earlier returns
    // it stays set. The change is made in a copy, which is then handed to the store through
    // AddRecord.
    const tillstore::TillStruct till = storedTill(tillId);
    if (till.data()) {
        std::vector<uint8_t> copy(till.data(), till.data() + tillstore::TillStruct::Size);
        tillstore::TillStruct(platform::ByteView(copy.data(), copy.size())).setUpdate(tillstore::ukDelayedSaleReminder, 0);
        if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) store->AddRecord(copy.data(), copy.data(), true);
    }
    return true;
}

} // namespace dispatch
