/*
 * Serves one card request from its block to its reply. ProcessRequest resets the run's state in
 * start, branches on the message ID and closes with endSteps, whether or not a branch threw. Reply
 * records are members: a branch fills one, points last_ at it where the caller is to receive it,
 * and has a Send method transmit it through onMain. Log lines gather in log_ and are posted
 * together at the end. Nothing locks log_ or the records, so the code depends on the worker
 * standing still while a main-thread step runs. Execute wraps this for a worker thread.
 */
#include "cards/ftransthread.h"

#include <mutex>
#include <stdexcept>

#include "cards/cardmasking.h"
#include "cards/cardreplies.h"
#include "cards/drinklimit.h"
#include "cards/dottedtext.h"
#include "backoffice/programinstall.h"
#include "dispatch/localport.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "platform/mainthread.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace cards {

namespace {

QString n(int64_t v) { return QString::number(v); }
QString ticks() { return QString::number(platform::tickCount()); }
} // namespace

// One object for the whole process, built on the first call; C++ makes that first call
// thread-safe.
ApprovalWaits& Waits() {
    static ApprovalWaits waits;
    return waits;
}

std::optional<QString> CardSystemOption(int id) { return backoffice::BackOfficeSystemOption(id); }

// Absent and unreadable options both give 0, so a caller cannot tell them from a stored 0. " 12 "
// gives 12, "12a" gives 0.
int CardSystemOptionNumber(int id) {
    bool ok = false;
    const auto v = CardSystemOption(id);
    const int x = v ? v->trimmed().toInt(&ok) : 0;
    return ok ? x : 0;
}

// block_ is the working copy. memberNumberRule, memberLookUp and storedValueBalance rewrite it,
// while params_.Block stays as it was received.
fTrans_Thread_Call::fTrans_Thread_Call(const Thread_Struct& params) : params_(params), block_(params_.Block) {
    // The endpoint's address is a text of its own, not shared with the caller.
    params_.Endpoint.Socket.Address = QString(params.Endpoint.Socket.Address.constData(),
                                              params.Endpoint.Socket.Address.size());
}

fTrans_Thread_Call::~fTrans_Thread_Call() = default;

void fTrans_Thread_Call::Execute() {
    // A worker whose run flag is already cleared does nothing at all, so it sends no reply and
    // posts no log.
    if (!run_.load()) return;
    ProcessRequest();
    if (late_) {
        // Set before the watch begins, because from here on CardWorkers stops counting this worker
        // against its cap. The request itself has ended by now, so the place can go to another
        // till.
        lingering_.store(true);
        watchLateAnswer();
    }
    // Has to run on this thread, since it closes the calling thread's connection. RunCardRequest
    // calls ProcessRequest directly and so leaves its caller's connection open.
    CloseDrinkLogConnection();
}

void fTrans_Thread_Call::log(const QString& line) {
    // log_ exists only between start and endSteps; a line logged outside that span is dropped.
    if (log_) log_->append(line);
}

// Callers capture locals by reference and read results right afterwards, so fn must have finished,
// or been skipped, by the time this returns. A skipped step leaves the members it would have set
// unchanged.
void fTrans_Thread_Call::onMain(const std::function<void()>& fn) {
    // Without a main loop to hand over to (shutdown), the step is skipped.
    platform::runOnMain(fn);
}

// The result points at a member record and holds until the next run or the end of this object. It
// is null when the request failed or when its answer is not a reply record, as with a balance line
// or a drink maximum.
const QByteArray* fTrans_Thread_Call::ProcessRequest() {
    last_ = nullptr;
    try {
        start();
        // Read only after start, because memberNumberRule may have changed the ID in the block.
        const uint16_t id = block_.messageId();
        switch (id) {
        case msg::SaleData:
        case msg::SaleRefundData:
            // start presets the table form, so the sale branches must clear this before anything
            // can refuse: refuse picks the record type by it.
            tableForm_ = false;
            cardData_ = block_.text(sale::CardData, CardDataWidth);
            alternateRef_ = block_.u16(sale::SaleId);
            saleLines();
            cardLine();
            RunApprovalExchange();
            break;
        // These carry a card number with a separate expiry instead of card data. A completion also
        // brings the authorisation it completes.
        case msg::SaleNumber:
        case msg::SaleRefundNumber:
        case msg::SaleCompletion:
            tableForm_ = false;
            cardData_ = block_.text(sale::CardNumber, CardNumberWidth);
            alternateRef_ = block_.u16(sale::SaleId);
            saleLines();
            expiryLines(sale::Expiry);
            cardLine();
            if (id == msg::SaleCompletion) {
                authText_ = block_.text(sale::Authorisation, CardDataWidth);
                log(QStringLiteral("Auth Number: ") + QString::fromLatin1(authText_));
            }
            RunApprovalExchange();
            break;
        // Table-form messages share one layout, with the reference at table::CardRef; tableForm_
        // stays true from start.
        case msg::TableData:
        case msg::PreAuthData:
            cardData_ = block_.text(table::CardData, CardDataWidth);
            alternateRef_ = block_.u16(table::CardRef);
            tableLines(false);
            cardLine();
            RunApprovalExchange();
            break;
        case msg::TableNumber:
        case msg::PreAuthNumber:
        case msg::TipCompletion:
        case msg::TableAuthorised:
            cardData_ = block_.text(table::CardNumber, CardNumberWidth);
            alternateRef_ = block_.u16(table::CardRef);
            tableLines(false);
            expiryLines(table::Expiry);
            cardLine();
            if (id == msg::TipCompletion || id == msg::TableAuthorised) {
                authText_ = block_.text(table::Authorisation, CardDataWidth);
                log(QStringLiteral("Auth Number: ") + QString::fromLatin1(authText_));
                log(QStringLiteral("Prior Amount: ") + n(block_.i32(table::PriorAmount)));
            }
            RunApprovalExchange();
            break;
        case msg::DrinkLimit:
            cardData_ = block_.text(table::CardData, CardDataWidth);
            // The drink check takes its reference from the table number field, and drinkLimit logs
            // the same field as RefID.
            alternateRef_ = block_.u16(table::Table);
            tableLines(false);
            cardLine();
            drinkLimit();
            break;
        case msg::MemberCard:
        case msg::MemberPreAuth:
            alternateRef_ = block_.u16(table::CardRef);
            tableLines(false);
            log(QStringLiteral("MemberID: ") + n(block_.i32(table::MemberId)));
            memberLookUp();
            break;
        case msg::StoredValueBalance:
            cardData_ = block_.text(table::CardData, CardDataWidth);
            alternateRef_ = block_.u16(table::CardRef);
            tableLines(false);
            cardLine();
            storedValueBalance();
            break;
        case msg::StoredValuePurchase:
        case msg::StoredValuePurchaseB:
            cardData_ = block_.text(table::CardData, CardDataWidth);
            alternateRef_ = block_.u16(table::CardRef);
            tableLines(true);
            cardLine();
            storedValuePurchase();
            break;
        default:
            log(QStringLiteral("Data In: Unknown MessageID ") + QString::number(id, 16).toUpper());
            // No branch has run, so the refusal goes out in table form with reference 0. The log
            // shows the ID in hexadecimal and the till sees it in decimal: 300 is logged as 12C
            // and refused as "Invalid MsgType300".
            refuse(QString::asprintf("Invalid MsgType%u", unsigned(id)).toLatin1(), 32, alternateRef_);
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Exception in CC thread: ") + QString::fromLocal8Bit(e.what()));
        // The caller gets no record after a failure, even if one was filled before the throw. A
        // reply already queued to the till is not called back.
        last_ = nullptr;
    } catch (...) {
        log(QStringLiteral("Exception in CC thread"));
        last_ = nullptr;
    }
    // Outside the try, so a failed request also frees its busy slot and posts its log.
    endSteps();
    return last_;
}

void fTrans_Thread_Call::start() {
    log_ = QStringList{QStringLiteral("In execute of thread")};
    tableForm_ = true;
    cardData_.clear();
    authText_.clear();
    alternateRef_ = 0;
    signatureLimit_ = 0;
    // The part left off the end of a table approval: SendTableApproval sends approved::Size less
    // this many bytes.
    signatureTrim_ = 16;
    retries_ = 0;
    params_.BatchFolder = WithTrailingSeparator(params_.BatchFolder);
    // Must come last: it may fill cardData_, which is cleared above, and its change of message ID
    // has to be in place before the switch.
    memberNumberRule();
}

// In SQL mode, with option 198 set to "Y", a pre-authorisation whose card data is short is taken
// as a member number. The block is rewritten to MemberPreAuth, so the normal switch then leads to
// memberLookUp.
void fTrans_Thread_Call::memberNumberRule() {
    if (!params_.SqlMode || block_.messageId() != msg::PreAuthData) return;
    const auto option = CardSystemOption(198);
    if (!option || option->trimmed() != QLatin1String("Y")) return;
    QByteArray data = block_.text(table::CardData, CardDataWidth);
    auto blankOrControl = [](char c) { return uint8_t(c) <= 0x20; };
    while (!data.isEmpty() && blankOrControl(data.front())) data.remove(0, 1);
    while (!data.isEmpty() && blankOrControl(data.back())) data.chop(1);
    // Measured after trimming: " 0012345 " becomes 7 characters and gives member 12345, while 12
    // or more characters remain card data. Empty data passes too and gives member 0.
    if (data.size() > 11) return;
    QByteArray digits;
    for (char c : data)
        if (c >= '0' && c <= '9') digits.append(c);
    bool ok = false;
    const qlonglong member = digits.toLongLong(&ok);
    cardData_ = digits;
    // Eleven digits always fit a qlonglong but not always the block's 32-bit field, so 3000000000
    // is stored as 0, as is data without digits.
    block_.setI32(table::MemberId, ok && member <= INT32_MAX ? int32_t(member) : 0);
    block_.setU16(0, msg::MemberPreAuth);
}

void fTrans_Thread_Call::endSteps() {
    // Once terminated, the worker leaves the slot as it finds it.
    if (params_.BusySlot && !terminated_.load()) params_.BusySlot->store(0);
    if (log_) {
        log_->append(QStringLiteral("End of CC thread"));
        // PostLog reads log_ on the main thread, so the reset must follow this call and not
        // precede it.
        onMain([this] { PostLog(); });
        log_.reset();
    }
}

void fTrans_Thread_Call::saleLines() {
    log(QStringLiteral("Data In:"));
    log(QStringLiteral("Mode ID: ") + n(block_.messageId()));
    log(QStringLiteral("Clerk ID: ") + n(block_.u16(sale::Clerk)));
    log(QStringLiteral("Sale ID: ") + n(block_.u16(sale::SaleId)));
    log(QStringLiteral("Sale Total: ") + n(block_.i32(sale::Total)));
    log(QStringLiteral("TaxTotal: ") + n(block_.i32(sale::Tax)));
}

// The flag changes only the two labels. A stored value purchase carries its subtotal and alcohol
// subtotal in the same fields that otherwise hold total and tax.
void fTrans_Thread_Call::tableLines(bool storedValue) {
    log(QStringLiteral("Data In:"));
    log(QStringLiteral("Mode ID: ") + n(block_.messageId()));
    log(QStringLiteral("Clerk ID: ") + n(block_.u16(table::Clerk)));
    log(QStringLiteral("Table Num: ") + n(block_.u16(table::Table)));
    log(ticks() + QStringLiteral(" CC Ref ID# ") + n(block_.u16(table::CardRef)));
    log((storedValue ? QStringLiteral("Sale SubTotal: ") : QStringLiteral("Sale Total: ")) +
        n(block_.i32(table::Total)));
    log(QStringLiteral("Tendered: ") + n(block_.i32(table::Tendered)));
    log((storedValue ? QStringLiteral("Alcohol Subtotal: ") : QStringLiteral("TaxTotal: ")) +
        n(block_.i32(table::Tax)));
}

void fTrans_Thread_Call::expiryLines(int at) {
    log(QStringLiteral("Expiry: "));
    const uint8_t* p = block_.data() + at;
    // Writes one line per byte, with an empty line for a zero byte, so the number of lines stays
    // at ExpiryWidth.
    for (int i = 0; i < ExpiryWidth; ++i) log(p[i] ? QString(QChar(p[i])) : QString());
}

void fTrans_Thread_Call::cardLine() { log(QStringLiteral("Card Data: ") + MaskedCardText(cardData_)); }

// The record is kept in a member because the Send method reads it from there. last_ is set outside
// the main-thread step, so ProcessRequest still returns the refusal when that step is skipped.
void fTrans_Thread_Call::refuse(const QByteArray& text, int padTo, uint16_t id) {
    if (tableForm_) {
        refused_ = MakeRefusal(true, id, text, padTo);
        last_ = &refused_;
        onMain([this] { SendTableRefusal(); });
    } else {
        saleRefused_ = MakeRefusal(false, id, text, padTo);
        last_ = &saleRefused_;
        onMain([this] { SendSaleRefusal(); });
    }
}

void fTrans_Thread_Call::memberLookUp() {
    try {
        const int32_t member = block_.i32(table::MemberId);
        // The look-up runs on the main thread. If the step is skipped, cardDetails_ is still empty
        // on a first run and the till is refused below.
        onMain([&] { cardDetails_ = LoyaltyAccessCore::RequestCCDetails(member); });
    } catch (...) {
        // The exchange then ends without a reply: it has no lines for this ID.
        RunApprovalExchange();
        return;
    }
    if (cardDetails_ && cardDetails_->CCNumber.size() > 5) {
        const QByteArray number = StripNonPrintable(cardDetails_->CCNumber.toLatin1());
        // From here the block is turned into an ordinary card number request: number and expiry
        // are filled in from the member's details, the authorisation is emptied and the ID
        // replaced. The exchange then works on it as if the till had sent the number itself.
        block_.setText(table::CardNumber, CardNumberWidth, number);
        cardData_ = number.left(CardNumberWidth);
        log(QStringLiteral("Card Data: ") + MaskedCardText(cardData_));
        block_.setText(table::Expiry, 16, StripNonPrintable(cardDetails_->CCExpiry.toLatin1()));
        block_.setText(table::Authorisation, 1, QByteArray());
        // The old ID is read before it is overwritten: MemberCard becomes TableNumber, and
        // MemberPreAuth becomes PreAuthNumber.
        block_.setU16(0, block_.messageId() == msg::MemberCard ? msg::TableNumber : msg::PreAuthNumber);
        RunApprovalExchange();
        return;
    }
    refuse("No CC support", 32, alternateRef_);
}

void fTrans_Thread_Call::storedValueBalance() {
    try {
        // The Tendered field goes in as the starting value and takes the balance, in cents, on the
        // way out.
        int32_t balance = block_.i32(table::Tendered);
        storedValueError_ = StoredValueCore::GetBalance(cardData_, &balance, uint16_t(CardSystemOptionNumber(204)),
                                                        CardSystemOptionNumber(207));
        block_.setI32(table::Tendered, balance);
    } catch (...) {
        RunApprovalExchange();
        return;
    }
    if (storedValueError_ != 0)
        balanceText_ = StoredValueCore::ErrorText(storedValueError_);
    else
        balanceText_ = QStringLiteral("Balance%1").arg(
            tillstore::FormatCurrency(double(block_.i32(table::Tendered)) / 100.0), 9);
    onMain([this] { SendBalance(); });
}

void fTrans_Thread_Call::storedValuePurchase() {
    // Widened to 64 bits so that the subtraction below cannot overflow.
    const int64_t total = block_.i32(table::Total), alcohol = block_.i32(table::Tax),
                  tendered = block_.i32(table::Tendered);
    // Only the part without alcohol may be paid this way. With a total of 5000 and alcohol of
    // 1200, tendering 3800 passes and 4000 is refused. The check stands before PostAmount, so a
    // refused purchase posts nothing.
    if (total - alcohol < tendered) {
        refuse("Unable to Purchase Alcohol", 32, alternateRef_);
        return;
    }
    try {
        int32_t out = 0;
        storedValueError_ = StoredValueCore::PostAmount(cardData_, int32_t(tendered), 0,
                                                        uint16_t(CardSystemOptionNumber(204)), &out,
                                                        CardSystemOptionNumber(207));
    } catch (const std::exception& e) {
        log(QStringLiteral("Diebold exception: ") + QString::fromLocal8Bit(e.what()));
        RunApprovalExchange();
        return;
    } catch (...) {
        log(QStringLiteral("Diebold exception: "));
        RunApprovalExchange();
        return;
    }
    if (storedValueError_ != 0) {
        refuse(StoredValueCore::ErrorText(storedValueError_).toLatin1(), 32, alternateRef_);
        return;
    }
    // Reached only once the amount is posted without an error. The card number is padded to its 16
    // characters and the two texts after it are all blanks. This approval is sent to the till but
    // not handed to the tips list.
    approved_ = MakeApproved(alternateRef_, ResultNoSignature, BlankPadded(cardData_.left(16), 16),
                             QByteArray(16, ' '), QByteArray(16, ' '));
    signatureTrim_ = 16;
    last_ = &approved_;
    log(QStringLiteral("Sending approval"));
    onMain([this] { SendTableApproval(); });
}

void fTrans_Thread_Call::drinkLimit() {
    if (params_.SqlMode) {
        // The back office keeps the drink log in SQL mode; without it the
        // till gets no answer, as for a till without an area.
        log(QStringLiteral("Drink limit check: no back-office drink log"));
        return;
    }
    try {
        // Read once, so the counted hour ends at exactly the time written to the new row.
        const QDateTime now = platform::clock().now();
        const LicenceTrack t = ParseLicenceTrack(cardData_);
        // A database error here throws before any reply, so the till then gets no drink maximum.
        const int64_t count = DrinksInLastHour(t.Licence, now);
        int locationId = 0;
        std::optional<uint8_t> allowed;
        uint8_t* till = nullptr;
        // till stays null when there is no till store or no such till. No maximum is sent then,
        // but the swipe is still logged, with location 0.
        if (tillstore::ProcessTillStore()) tillstore::FindTillRecord(till, params_.TillNumber);
        if (till) {
            const tillstore::TillStruct record(platform::ByteView(till, tillstore::TillStruct::Size));
            locationId = record.areaNumber();
            if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
                if (uint8_t* a = tillstore::FindRecordByNumber(uint16_t(locationId),
                                                               stores->store(tillstore::StoreKind::Area))) {
                    const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
                    allowed = AllowedDrinks(area.ageHourlyLimit(), area.ageDefaultLimit(), count);
                }
            }
        }
        // Sent before the row is written, so an insert that fails, for instance on an invalid
        // birth date, no longer costs the till its answer.
        if (allowed) {
            drinkMax_ = MakeDrinkMaximum(*allowed);
            onMain([this] { SendDrinkMaximum(); });
        }
        DrinkLogRow row;
        row.DateTime = now;
        row.RefID = block_.u16(table::Table);
        row.TillID = params_.TillNumber;
        row.LocationID = locationId;
        row.ClerkID = block_.u16(table::Clerk);
        row.License = t.Licence;
        row.Issuer = t.Issuer;
        row.DOB = t.dateOfBirth();
        row.Expiry = t.expiry();
        AddDrinkLogRow(row);
    } catch (const std::exception& e) {
        log(QStringLiteral("Drink limit check: ") + QString::fromLocal8Bit(e.what()));
    }
}

// ---- replies, on the main thread

bool fTrans_Thread_Call::send(const QByteArray& record, int length, uint32_t tag) {
    // An empty callback is the normal case for RunCardRequest. The Send methods ignore the result
    // and write their log lines either way, so "Sending Data" in the log does not prove that a
    // message was queued.
    if (!params_.ReplyCallback || params_.Endpoint.Port >= tillstore::SRMStruct::PortSlotCount) return false;
    return params_.ReplyCallback(18, 0, 0, params_.TillNumber, length,
                                 reinterpret_cast<const uint8_t*>(record.constData()), &params_.Endpoint, 2, tag, 0);
}

void fTrans_Thread_Call::routeLine() {
    const tillstore::SRMStruct& e = params_.Endpoint;
    log(QStringLiteral("Sending Data, Port = ID %1, ThreadParams.inPortNum %2, Check_Sale %3, IP %4")
            .arg(e.TillID)
            .arg(e.Port)
            .arg(e.Online)
            .arg(e.Socket.Address));
}

namespace {
QString field(const QByteArray& record, int at, int width) {
    QByteArray f = record.mid(at, width);
    // Fixed-width fields may end early with a zero byte; what follows it is left out of the log.
    const int zero = int(f.indexOf('\0'));
    if (zero >= 0) f.truncate(zero);
    return QString::fromLatin1(f);
}
} // namespace

void fTrans_Thread_Call::SendSaleApproval() {
    send(saleApproved_, saleapproved::Size, params_.ReplyTag);
    log(QStringLiteral("Approved:"));
    routeLine();
    log(QStringLiteral("Type: ") + n(uint8_t(saleApproved_[0])));
    log(QStringLiteral("Sale ID: ") + n(ReplyId(saleApproved_)));
    log(QStringLiteral("Result: ") + n(ReplyResult(saleApproved_)));
    log(QStringLiteral("Expiry: ") + field(saleApproved_, saleapproved::Expiry, 16));
    log(QStringLiteral("Card#: ") + MaskedCardText(saleApproved_.mid(saleapproved::CardNumber, 16)));
    log(QStringLiteral("Auth#: ") + field(saleApproved_, saleapproved::Authorisation, 16));
}

void fTrans_Thread_Call::SendTableApproval() {
    // With signatureTrim_ at 16, the last 16 bytes of the record stay behind.
    send(approved_, approved::Size - signatureTrim_, params_.ReplyTag);
    log(QStringLiteral("Approved:"));
    routeLine();
    log(QStringLiteral("Type: ") + n(uint8_t(approved_[0])));
    log(ticks() + QStringLiteral(", Till#%1 CC Ref ID# %2").arg(params_.TillNumber).arg(ReplyId(approved_)));
    log(QStringLiteral("Result: ") + n(ReplyResult(approved_)));
    log(QStringLiteral("Expiry: ") + field(approved_, approved::Expiry, 16));
    log(QStringLiteral("Card#: ") + MaskedCardText(approved_.mid(approved::CardNumber, 16)));
    log(QStringLiteral("Auth#: ") + field(approved_, approved::Authorisation, 16));
}

void fTrans_Thread_Call::SendSaleRefusal() {
    send(saleRefused_, salerefused::Size, params_.ReplyTag);
    log(QStringLiteral("Not Approved:"));
    routeLine();
    log(QStringLiteral("Type: ") + n(uint8_t(saleRefused_[0])));
    log(QStringLiteral("Sale ID: ") + n(ReplyId(saleRefused_)));
    log(QStringLiteral("Result: ") + n(ReplyResult(saleRefused_)));
    log(QStringLiteral("Error Message: ") + field(saleRefused_, salerefused::Text, salerefused::TextWidth));
}

void fTrans_Thread_Call::SendTableRefusal() {
    send(refused_, refused::Size, params_.ReplyTag);
    log(QStringLiteral("Not Approved:"));
    routeLine();
    log(QStringLiteral("Type: ") + n(uint8_t(refused_[0])));
    log(ticks() + QStringLiteral(", Till#%1 CC Ref ID# %2").arg(params_.TillNumber).arg(ReplyId(refused_)));
    log(QStringLiteral("Result: ") + n(ReplyResult(refused_)));
    log(QStringLiteral("Error Message: ") + field(refused_, refused::Text, refused::TextWidth));
}

void fTrans_Thread_Call::SendDrinkMaximum() {
    // Sent with tag 0, unlike the approvals and refusals, which carry the request's ReplyTag.
    send(drinkMax_, drinkmax::Size, 0);
    log(QStringLiteral("Drink Maximum Resp:"));
    routeLine();
    log(QStringLiteral("MaxDrinks: ") + n(uint8_t(drinkMax_[2])));
}

void fTrans_Thread_Call::SendBalance() {
    // The balance goes out as a text line addressed by the endpoint's till ID, not through send,
    // so the reply callback plays no part. With a till ID of 0 there is nobody to address.
    if (params_.Endpoint.TillID == 0) return;
    dispatch::SendLocalPortLineDirect(params_.Endpoint.TillID, params_.Endpoint, balanceText_, 1, 1);
}

void fTrans_Thread_Call::AddApprovalToList() {
    // Passes block_, including any rewriting done on the way, and not the block as received.
    // RunCardRequest empties the callback unless the request asks for approvals to reach the tips.
    if (params_.ApprovalListCallback) params_.ApprovalListCallback(block_.bytes(), approved_, params_.TillNumber);
}

void fTrans_Thread_Call::PostLog() {
    // Leaves log_ in place; endSteps discards it after this step.
    if (!log_) return;
    for (const QString& line : *log_) tillstore::PostActivityLine(line, platform::JournalOnly);
}

} // namespace cards
