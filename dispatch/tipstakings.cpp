/*
 * Stores card tips, cash tips and takings and answers the till that sent them. A card tip takes
 * two steps: an authorisation adds a row whose tip amount is still open, and a later adjustment
 * finds that row again by authorisation code, till and reference and makes it final. In SQL mode
 * both steps go to the Office() object, otherwise to the local tables. Cash tips and takings
 * arrive through HandleTipOrTakings, which acknowledges the message, stores the amount and then
 * writes to the till's display. Each local statement passes through run(), which turns a database
 * exception into a journal line and false.
 */
#include "dispatch/tipstakings.h"

#include <climits>
#include <cmath>
#include <QLocale>
#include <QVariantList>

#include "dispatch/families.h"
#include "dispatch/localport.h"
#include "dispatch/processstruct.h"
#include "dispatch/replies.h"
#include "dispatch/tillstart.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/money.h"
#include "tillstore/activetills.h"
#include "tillstore/clerkclock.h"
#include "tillstore/daterecords.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tilltexts.h"

namespace dispatch {

namespace {
constexpr uint16_t AuthorisationCodes[] = {0xF007, 0xF008};
constexpr uint16_t TipAdjustment = 0xF009;
// The typed text fills bytes 3 to 34, at most 32 characters, and the clerk number follows directly
// at byte 35.
constexpr int AmountTextAt = 3, AmountTextEnd = 35, ClerkAt = 35;
constexpr int CashTip = 0, Takings = 1;
constexpr int StateAuthorised = 0, StateFinal = 1;
constexpr int TipTypeCard = 0, TipTypeCash = 1;

// Null when there is no local data. It is looked up afresh for each statement, so no pointer is
// kept here.
platform::LocalDatabase* tables() {
    localdb::LocalData* data = localdb::ProgramLocalData();
    return data ? &data->Database1 : nullptr;
}

QDateTime now() { return platform::clock().now(); }

// Runs one statement; a failure is journalled with what it was for.
bool run(const QString& sql, const QVariantList& values, const QString& what) {
    platform::LocalDatabase* db = tables();
    if (!db) {
        platform::postJournalOnly(what + QStringLiteral(" not stored: there are no local tables"));
        return false;
    }
    try {
        db->exec(sql, values);
        return true;
    } catch (const std::exception& e) {
        platform::postJournalOnly(what + QStringLiteral(" not stored: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// A number the card worker's text holds; a text that is none reads 0 and
// says so, so the tip itself is never lost.
int64_t codeNumber(const QByteArray& text, const QString& what, uint16_t tillId) {
    bool ok = false;
    // Blanks around the number are accepted; an empty text counts as no number and takes the
    // journal path.
    const int64_t n = text.trimmed().toLongLong(&ok);
    if (ok) return n;
    platform::postJournalOnly(QStringLiteral("Card tip of till %1: %2 \"%3\" is not a number, kept as 0")
                                  .arg(tillId)
                                  .arg(what, QString::fromLatin1(text)));
    return 0;
}

// Shared by card and cash tips. The sixteen values are bound by position, so both value lists must
// keep exactly this column order.
const QString InsertTip = QStringLiteral(
    "insert into tblTips (DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, ExpiryString, "
    "Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, TipType, TableID) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
} // namespace


void StoreCardTip(const QByteArray& payload, const CardApprovalRecord& approval, uint16_t tillId) {
    QByteArray p = payload;
    // The last field read is the four bytes at 68, which end at 72. A shorter payload is filled
    // with zeros so that the fixed offsets stay inside the buffer; amounts that were not sent then
    // read as 0.
    if (p.size() < 72) p.append(QByteArray(72 - p.size(), '\0'));
    const platform::ByteView v(p);
    const uint16_t code = v.u16(0);
    const uint16_t clerk = v.u16(4), table = v.u16(6);
    // The amount at 12 has two meanings: an authorisation stores it as Tendered, a local
    // adjustment as TipAmount. The one at 68 is used only by the local adjustment.
    const int32_t sale = v.i32(8), second = v.i32(12), tax = v.i32(16), prior = v.i32(68);
    // Sixteen characters in three parts of 6, 5 and 5: "1234560000700042" holds authorisation code
    // 123456, till 7 and reference 42.
    const QByteArray reference = p.mid(52, 16);
    // The row keeps the number the tip's completion sends back; only the
    // journal line shows it masked.
    const QString card = QString::fromLatin1(approval.CardNumber).trimmed();
    const bool authorisation = code == AuthorisationCodes[0] || code == AuthorisationCodes[1];
    if (tillstore::SqlModeActive()) {
        if (code == TipAdjustment) {
            Office().UpdateTipObject(uint16_t(codeNumber(reference.mid(6, 5), QStringLiteral("till"), tillId)),
                                     uint32_t(codeNumber(reference.mid(11, 5), QStringLiteral("reference"), tillId)),
                                     StateFinal);
            return;
        }
        TipRow row;
        row.State = authorisation ? StateAuthorised : StateFinal;
        row.RefID = approval.Reference;
        row.TillID = tillId;
        row.ClerkID = clerk;
        row.CardNumber = card;
        row.Expiry = QString::fromLatin1(approval.Expiry);
        row.Authorisation = int32_t(codeNumber(approval.Authorisation, QStringLiteral("authorisation code"), tillId));
        row.SaleTotal = sale;
        row.Tendered = second;
        row.TaxTotal = tax;
        row.TableID = table;
        Office().AddTipObject(row);
        return;
    }
    const QString what = QStringLiteral("Card tip of till %1, card %2").arg(tillId).arg(services::MaskedCardNumber(card));
    if (authorisation) {
        // TipNotEntered stands in the tip amount until the adjustment overwrites it; location and
        // prior amount start at 0.
        run(InsertTip,
            {now(), StateAuthorised, approval.Reference, tillId, 0, clerk, card, QString::fromLatin1(approval.Expiry),
             qlonglong(codeNumber(approval.Authorisation, QStringLiteral("authorisation code"), tillId)), sale, second,
             tax, TipNotEntered, 0, TipTypeCard, table},
            what);
        return;
    }
    // Locally, a code that is neither an authorisation nor an adjustment stores nothing.
    if (code != TipAdjustment) return;
    // Same order as the where clause below: authorisation code, till, reference. The till comes
    // from the reference text, not from tillId, which only labels the journal lines here.
    const QVariantList match{qlonglong(codeNumber(reference.mid(0, 6), QStringLiteral("authorisation code"), tillId)),
                             qlonglong(codeNumber(reference.mid(6, 5), QStringLiteral("till"), tillId)),
                             qlonglong(codeNumber(reference.mid(11, 5), QStringLiteral("reference"), tillId))};
    run(QStringLiteral("update tblTips set State = ?, ClerkID = ?, SaleTotal = ?, TipAmount = ?, TaxTotal = ?, "
                       "PriorAuthAmount = ? where Authorisation = ? and TillID = ? and RefID = ?"),
        QVariantList{StateFinal, clerk, sale, second, tax, prior} + match, what);
}

bool ParseTillAmount(const QByteArray& text, int32_t& cents) {
    bool ok = false;
    const QString t = QString::fromLatin1(text).trimmed();
    // The default locale is tried first and the C locale only when that fails. Where the comma is
    // the decimal sign, "12,50" gives 1250 cents at the first attempt.
    double amount = QLocale().toDouble(t, &ok);
    if (!ok) amount = QLocale::c().toDouble(t, &ok);
    // Texts such as "inf" or "nan" can pass as numbers but have no value in cents.
    if (!ok || !std::isfinite(amount)) return false;
    const int64_t c = platform::Money::fromDouble(amount).cents(platform::Rounding::TowardZero);
    // The result must fit 32 bits, so amounts above 21474836.47 are refused instead of wrapping;
    // cents is left untouched on each false return.
    if (c < INT32_MIN || c > INT32_MAX) return false;
    cents = int32_t(c);
    return true;
}

// The row is final at once, as no adjustment follows a cash tip; the card fields stay empty and
// the sale amounts 0. False means either an unreadable amount or a failed insert.
bool StoreCashTip(uint16_t area, uint16_t tillId, uint32_t clerk, uint32_t reference, const QByteArray& text) {
    int32_t cents = 0;
    if (!ParseTillAmount(text, cents)) return false;
    return run(InsertTip,
               {now(), StateFinal, reference, tillId, area, clerk, QString(), QString(), 0, 0, 0, 0, cents, 0,
                TipTypeCash, 0},
               QStringLiteral("Cash tip of till %1").arg(tillId));
}

// An unreadable amount returns before the table is touched; otherwise the result is that of the
// insert.
bool StoreTakings(uint16_t area, uint16_t tillId, uint32_t clerk, uint32_t saleId, const QByteArray& text) {
    int32_t cents = 0;
    if (!ParseTillAmount(text, cents)) return false;
    return run(QStringLiteral("insert into tblTakings (DateTime, TillID, LocationID, ClerkID, Takings, SaleID) "
                              "values (?, ?, ?, ?, ?, ?)"),
               {now(), tillId, area, clerk, cents, saleId}, QStringLiteral("Takings of till %1").arg(tillId));
}

bool SendTillDisplayLine(uint16_t tillId, const QString& text) {
    tillstore::SRMStruct ep;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    if (!online || !online->FindTill(tillId, ep)) return false;
    QByteArray line("D\x01", 2);
    // Padding overwrites what an earlier, longer text left on the line, so an empty text blanks
    // the display.
    line += platform::toCp1252(text.leftJustified(DisplayLineWidth, ' ', true));
    return SendReply(tillId, ep, line, 1);
}

bool HandleTipOrTakings(Process_Struct& msg, const tillstore::SRMStruct& ep, const TillStartInfo& info) {
    const uint16_t tillId = uint16_t(msg.TillID);
    // The acknowledgement comes first: when it cannot be queued, nothing is stored.
    if (!SendReply(tillId, ep, {ReplyQ}, 0)) return false;
    const uint16_t kind = msg.u16(1);
    const char* text = reinterpret_cast<const char*>(msg.Data + AmountTextAt);
    // The amount ends at the first NUL or after 32 bytes, so a field without a NUL does not run on
    // into the clerk number.
    const QByteArray amount(text, int(qstrnlen(text, AmountTextEnd - AmountTextAt)));
    const uint32_t clerk = platform::ByteView(msg.Data, sizeof msg.Data).u32(ClerkAt);
    if (kind == CashTip) {
        if (!StoreCashTip(info.AreaNumber, tillId, clerk, 0, amount))
            SendTillDisplayLine(tillId, QStringLiteral("Invalid Cash Tip Entered. Action aborted!"));
        else
            tillstore::SendTillInputPrompt(tillId, 1, clerk, QStringLiteral("Enter Takings?"), 1);
    } else if (kind == Takings) {
        if (!StoreTakings(info.AreaNumber, tillId, clerk, 0, amount)) {
            SendTillDisplayLine(tillId, QStringLiteral("Invalid Takings Entered. Action aborted!"));
            // True although nothing was stored: the result speaks only of the 'Q'.
            return true;
        }
        // Date and time are taken once, so the clock record and the report carry the same moment.
        tillstore::DateRecord date;
        tillstore::TimeRecord time;
        tillstore::GetCurrentDateRecord(date);
        tillstore::GetCurrentTimeRecord(time);
        SendTillDisplayLine(tillId, QStringLiteral("Successful"));
        // The clock record uses the low 16 bits of the clerk number: 65541 (0x10005) becomes 5. A
        // failure here or at the report is only journalled; the takings stay stored.
        if (!tillstore::AppendClerkClockRecord(0, time, date, int32_t(clerk & 0xFFFF)))
            platform::postJournalOnly(
                QStringLiteral("Clerk clock record of clerk %1 not written, Till %2").arg(clerk & 0xFFFF).arg(tillId));
        SendTillDisplayLine(tillId, QString());
        SaleIntake* sales = Sales();
        if (!sales || !sales->StartConsolidatedReport(uint16_t(clerk), time, date, tillId, 0, 1, 6))
            platform::postJournalOnly(
                QStringLiteral("No consolidated report for clerk %1, Till %2: the report cannot be started")
                    .arg(clerk & 0xFFFF)
                    .arg(tillId));
    }
    return true;
}

} // namespace dispatch
