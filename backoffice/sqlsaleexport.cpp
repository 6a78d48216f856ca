#include "backoffice/sqlsaleexport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include "backoffice/keptposts.h"
#include "backoffice/salebindings.h"
#include "backoffice/salepostings.h"
#include "backoffice/salesubmission.h"
#include "dispatch/families.h"
#include "objects/venue/location.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/till.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/decimaltext.h"
#include "platform/files.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "sales/exceptions.h"
#include "sales/saleintake.h"
#include "sales/salejournal.h"
#include "sales/salerecords.h"
#include "services/backofficestart.h"
#include "services/cardmask.h"
#include "tillstore/activetills.h"
#include "tillstore/datedfiles.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "updates/senders.h"

namespace backoffice {

namespace {

using sales::BufferedSaleBlock;
using sales::SaleBlock;
using sales::SaleRecord;
namespace rec = sales::salerecord;

constexpr uint16_t StockOrderRecord = 65022;
constexpr uint16_t StockHeaderRecord = 65023;
constexpr uint16_t RoundingItem = 19496, DiscountItem = 19497;
constexpr uint16_t TipsIn = 65503, TipsOut = 65523;
constexpr uint16_t PaymentMediaMarkFirst = 65496, PaymentMediaMarkLast = 65503;
constexpr int32_t StaffMemberLimit = 60000;

void shown(const QString& text) { tillstore::PostActivityLine(text, platform::OrdinaryMain); }

// Kind and overwrite flag of the last record's Value.
std::pair<int, uint8_t> kindOfMarker(uint16_t v) {
    switch (v) {
    case 65025: return {8, 1};
    case 65026: return {15, 1};
    case 65027: return {14, 1};
    case 65028: return {10, 1};
    case 65029: return {11, 1};
    case 65030: return {13, 1};
    case 65032: return {9, 1};
    case 65033: return {50, 1};
    case 65034: return {12, 1};
    case 65035: return {8, 0};
    case 65036: return {15, 0};
    case 65037: return {14, 0};
    case 65038: return {10, 0};
    case 65039: return {11, 0};
    case 65040: return {13, 0};
    case 65041: return {12, 0};
    case 9994: return {20, 0};
    case 9993: return {22, 0};
    default: return {0, 1};
    }
}

bool movementKind(int k) { return (k >= 8 && k <= 15) || k == 18 || k == 21; }
bool stockElementKind(int k) { return movementKind(k) || k == 22; }
// The kinds whose post leaves nothing to be found by but a kept sale's key.
bool keyedKind(int k) { return k == 8 || k == 10 || k == 11 || k == 22; }
bool clerkKind(int k) { return k == 0 || (k >= 8 && k <= 15) || k == 18 || (k >= 20 && k <= 22); }

QString el(const char* name, const QString& v) {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), v);
}
// A priced stock line of the document, appended where it goes: a stocktake
// sends a line a counted item, so its elements are not made as texts of
// their own first. The prices and quantities have two decimals and "."
// whatever the locale, as tillstore::FormatFixed writes them.
//
// The line's characters are written into a buffer on the stack and go to
// the document together. Whole numbers are written digit by digit, as
// QString::number writes them; an amount whose fourfold is whole (whole
// numbers, halves and quarters, as prices in cents and most quantities are)
// has an exact two-decimal text, written the same way; any other amount is
// QString::number's own text.
class StockLineText {
public:
    explicit StockLineText(QString& out) : out_(out) {}
    ~StockLineText() { flush(); }
    StockLineText(const StockLineText&) = delete;
    StockLineText& operator=(const StockLineText&) = delete;
    void text(QLatin1String t) {
        for (char c : t) buf_[n_++] = char16_t(uint8_t(c));
    }
    void whole(int64_t v) {
        char16_t digits[platform::DecimalTextMax];
        char16_t* const end = digits + platform::DecimalTextMax;
        for (const char16_t* c = platform::SpellDecimal(v, end); c != end; ++c) buf_[n_++] = *c;
    }
    void fixed2(double v) {
        const double quarters = v * 4;
        if (v != 0 && std::fabs(quarters) < 9007199254740992.0 && quarters == std::trunc(quarters)) {
            const int64_t q = int64_t(quarters);
            const uint64_t m = q < 0 ? uint64_t(-q) : uint64_t(q);
            if (q < 0) buf_[n_++] = u'-';
            whole(int64_t(m / 4));
            static constexpr char16_t kParts[4][4] = {u".00", u".25", u".50", u".75"};
            for (int i = 0; i < 3; ++i) buf_[n_++] = kParts[m % 4][i];
            return;
        }
        flush();
        out_ += QString::number(v, 'f', 2);
    }

private:
    void flush() {
        out_.append(reinterpret_cast<const QChar*>(buf_), qsizetype(n_));
        n_ = 0;
    }
    QString& out_;
    // A line's six tags (90 characters), three whole numbers of at most 20
    // and two amounts written here of at most 20.
    char16_t buf_[192];
    size_t n_ = 0;
};
void appendStockLine(QString& out, int64_t plu, int64_t level, double total, double quantity, int64_t clerk) {
    StockLineText t(out);
    t.text(QLatin1String("<STOCK><PLU>"));
    t.whole(plu);
    t.text(QLatin1String("</PLU><PLID>"));
    t.whole(level);
    t.text(QLatin1String("</PLID><TOTPRICE>"));
    t.fixed2(total);
    t.text(QLatin1String("</TOTPRICE><QTY>"));
    t.fixed2(quantity);
    t.text(QLatin1String("</QTY><CLERKID>"));
    t.whole(clerk);
    t.text(QLatin1String("</CLERKID></STOCK>"));
}
QString num(int64_t v) { return QString::number(v); }
// The general real form: up to 15 significant digits, "." always.
QString general(double v) { return QString::number(v, 'g', 15); }

QByteArray printable(const QByteArray& text) {
    QByteArray out;
    for (char c : text)
        if (uint8_t(c) >= 0x20 && uint8_t(c) != 0x7F) out += c;
    return out;
}

struct SaleLine {
    int32_t Number = 0;
    int32_t Media = 0;
    int64_t Amount = 0;  // cents
    int32_t PriceLevel = 0;
    double Quantity = 0;
    QByteArray Text;
};

// The cash counts and transfers of the back office that kept sales of one
// run were found to be, each taken for one sale only.
struct TakenRows {
    std::set<int64_t> counts, transfers;
};

// One export's state: what one walk over the sale collects.
class ExportRun {
public:
    // keepAside false: a sale the back office refuses is not kept in the
    // unposted-sale file again (it is being posted from there).
    ExportRun(SaleLibraries& libs, const SqlSaleExportServices& services, const sales::SaleToStore& sale,
              bool keepAside = true)
        : libs_(libs), services_(services), sale_(sale), keepAside_(keepAside) {}
    bool run();
    // Whether the run kept the sale aside (or would have) instead of posting it.
    bool kept() const { return kept_; }
    // Whether the run found its kept sale in the back office already and
    // left it (keepAside false only).
    bool held() const { return held_; }
    // The date and time an unstamped sale is posted with, in place of now;
    // `inDoubt`: an earlier start may have posted it with that date already.
    void postAt(double dateTime, bool inDoubt) {
        givenDateTime_ = dateTime;
        inDoubt_ = inDoubt;
    }
    // For a kept cash count or transfer request in doubt: what the back
    // office stored before `until` (this start) and the counts and
    // transfers earlier sales of the run were found to be, to which the
    // run adds its own.
    void countsUntil(double until, TakenRows* taken) {
        countsUntil_ = until;
        taken_ = taken;
    }
    // The kept sale's key of this try (keptposts.h): stored with a post of
    // a keyed kind, looked for when the try is in doubt.
    void keptAs(const QString& key) { keptKey_ = key; }

private:
    bool readSale();
    void dateTime();
    bool walk();
    bool walkRecord(const SaleBlock& block, int index);
    bool itemRecord(SaleRecord r);
    bool textPart(SaleRecord r);
    bool textComplete();
    void mediaRecord(SaleRecord r);
    void clerkMember(SaleRecord r, bool& stop, bool& answer);
    void event(SaleRecord r);
    int32_t priceLevel() const { return overrideLevel_ != 0 ? overrideLevel_ : currentLevel_; }
    void stockHeader(SaleRecord r, uint16_t saleNumber);
    QString saleHeader() const;
    bool sendMovement();
    bool submitOrdinarySale();
    void memberAdjustments();
    bool eventDayOrder();
    void writeDailyCopy();
    void keepUnposted(const QString& why);
    // Whether a kept sale other than an ordinary one is in the back office
    // already, by what its post leaves there: the rows of a movement that
    // stores them, a transfer request's transfers, a cash count's count, an
    // event-day order's order.
    std::optional<bool> heldAlready();
    // After a library call answered false: a sale the back office refused
    // is kept in the dated unposted-sale file and answered true, since
    // trying it again takes it no better and the till's later sales wait
    // behind it in its buffer; false (kept buffered, tried again) when the
    // back office was not reached.
    bool refused(const QString& why);
    // The till record lives on the main thread: read and changed only in
    // a step there.
    tillstore::TillStruct till() const {
        return tillstore::TillStruct(platform::ByteView(tillRecord_, tillstore::TillStruct::Size));
    }
    // Runs a step that reaches the main thread's state (services_.onMain);
    // throws when the program closes first.
    void onMain(const std::function<void()>& step) const {
        if (!services_.onMain) {
            step();
            return;
        }
        if (!services_.onMain(step)) throw std::runtime_error("the program is closing");
    }

    SaleLibraries& libs_;
    const SqlSaleExportServices& services_;
    const sales::SaleToStore& sale_;
    const bool keepAside_;
    bool kept_ = false, held_ = false;
    bool stamped_ = false, inDoubt_ = false;
    std::optional<double> givenDateTime_;
    double countsUntil_ = 0;
    TakenRows* taken_ = nullptr;
    QString keptKey_;
    bool dry_ = false;  // heldAlready's walk

    std::vector<QByteArray> slots_;
    uint16_t tillId_ = 0, saleNumber_ = 0;
    uint16_t area_ = 0;
    tillstore::DateRecord date_;
    tillstore::TimeRecord time_;
    double dateTime_ = 0;
    int kind_ = 0;
    uint8_t overwrite_ = 1;
    uint8_t* tillRecord_ = nullptr;
    uint16_t recordTillId_ = 0;  // the till record's own number
    int32_t tipsChoice_ = 0;     // the card tips item of the settings

    uint16_t clerk_ = 0, clockOn_ = 0, clockOff_ = 0, table_ = 0;
    int32_t member_ = 0, account_ = 0, order_ = 0, valueA_ = 0, valueB_ = 0;
    int32_t currentLevel_ = 0, overrideLevel_ = 0;
    int64_t balance_ = 0, accountTotal_ = 0, paymentsAfterAccount_ = 0, memberTotal_ = 0, redeemed_ = 0;

    int textToTake_ = 0;
    QByteArray text_;
    uint16_t textPlu_ = 0;
    bool cardText_ = false;
    QByteArray card_;
    bool stockLines_ = false;

    QString header_ = QStringLiteral("<HEADER>");
    QString clerkElement_ = ClerkElement(0), memberElement_ = MemberElement(0);
    QString stockItems_ = QStringLiteral("<STOCKITEMS>"), mediaItems_ = QStringLiteral("<MEDIAITEMS>");

    std::vector<SaleLine> items_, adjustments_, taxes_, tenders_;
    std::optional<SaleLine> deferredAccount_;
    QByteArray dailyCopy_;
};

bool ExportRun::readSale() {
    const qsizetype slotSize = qsizetype(sales::bufferedblock::Size);
    if (const QByteArray* given = sale_.sale.readSlots) {
        if (sale_.sale.blockCount == 0 || given->size() != qsizetype(sale_.sale.blockCount) * slotSize) return false;
        for (uint32_t k = 0; k < sale_.sale.blockCount; ++k) slots_.push_back(given->mid(qsizetype(k) * slotSize, slotSize));
        return true;
    }
    const int fd = sale_.sale.bufferHandle;
    const qint64 start = platform::files().seek(fd, 0, SEEK_CUR);
    if (start < 0 || sale_.sale.blockCount == 0) return false;
    for (uint32_t k = 0; k < sale_.sale.blockCount; ++k) {
        QByteArray slot(int(sales::bufferedblock::Size), '\0');
        if (!platform::readExactAt(fd, slot.data(), slot.size(), start + qint64(k) * slot.size())) return false;
        slots_.push_back(slot);
    }
    return true;
}

void ExportRun::dateTime() {
    const SaleBlock first = BufferedSaleBlock(platform::ByteView(slots_.front())).block();
    auto stampOf = [&](int i) -> std::optional<SaleRecord> {
        if (first.record(i).code() == rec::TimeStamp) return first.record(i);
        return std::nullopt;
    };
    std::optional<SaleRecord> stamp = stampOf(1);
    if (!stamp) stamp = stampOf(0);
    stamped_ = stamp.has_value();
    if (stamp) {
        const platform::ByteView b = stamp->bytes();
        tillstore::DecodeTillDateTime(time_, date_, b.u32(0), b.u32(4));
    } else if (givenDateTime_) {
        const QDateTime at = platform::fromDateTimeValue(*givenDateTime_);
        date_.day = uint16_t(at.date().day());
        date_.month = uint16_t(at.date().month());
        date_.year = uint16_t(at.date().year());
        time_.hour = uint16_t(at.time().hour());
        time_.minute = uint16_t(at.time().minute());
        time_.second = uint16_t(at.time().second());
    } else {
        tillstore::GetCurrentDateRecord(date_);
        tillstore::GetCurrentTimeRecord(time_);
    }
    const QDate d(date_.year, date_.month, date_.day);
    const QTime t(time_.hour % 24, time_.minute % 60, time_.second % 60);
    if (!d.isValid()) {
        shown(QString::asprintf("Unable to convert date time, till:%u, sale id:%u", unsigned(tillId_),
                                unsigned(first.saleNumber())));
        tillstore::GetCurrentDateRecord(date_);
        tillstore::GetCurrentTimeRecord(time_);
        dateTime_ = platform::toDateTimeValue(platform::clock().now());
        return;
    }
    dateTime_ = platform::toDateTimeValue(QDateTime(d, t));
}

bool ExportRun::run() {
    if (!readSale()) return false;
    const BufferedSaleBlock firstSlot{platform::ByteView(slots_.front())};
    tillId_ = firstSlot.tillId();
    dateTime();
    const SaleBlock last = BufferedSaleBlock(platform::ByteView(slots_.back())).block();
    if (last.recordCount() != 0 && last.recordCount() <= sales::saleblock::MaxRecords)
        std::tie(kind_, overwrite_) = kindOfMarker(last.record(last.recordCount() - 1).value());
    // Area 0 is the till's own area: the till's location in the back office.
    area_ = last.areaNumber();
    if (area_ == 0) onMain([&] { area_ = services_.tillLocation(tillId_); });
    saleNumber_ = last.saleNumber();
    if (sale_.sale.till && sale_.sale.till->areaNumber && area_ != 0) *sale_.sale.till->areaNumber = area_;

    // The daily-file copy opens with the sale header.
    QByteArray header(int(rec::Size), '\0');
    const SaleRecord h{platform::ByteView(header)};
    h.setCode(rec::SaleHeader);
    h.setValue(saleNumber_);
    h.setAmount(int32_t(uint32_t(tillId_) | (uint32_t(area_) << 16)));
    dailyCopy_ = header;

    onMain([&] {
        tillstore::FindTillRecord(tillRecord_, tillId_);
        if (!tillRecord_) return;
        if (till().tillId() == 0 || till().scheduledPriceLevel() == 0) {
            till().setScheduledPriceLevel(1);
            till().setTillId(tillId_);
        }
        currentLevel_ = till().scheduledPriceLevel();
        recordTillId_ = till().tillId();
        tipsChoice_ = tillstore::SystemSettings().cardTipsChoice();
    });
    if (!tillRecord_) {
        platform::postJournalOnly(QString::asprintf("Unable to load till structure, (till# %u)", unsigned(tillId_)));
        return false;
    }

    // A staff member's sale is a stock adjustment: known before the walk, so
    // its till events run once and no cash count is opened for it.
    bool stockLines = false;
    {
        for (QByteArray& slot : slots_) {
            const SaleBlock b = BufferedSaleBlock(platform::ByteView(slot)).block();
            for (int i = 0; i < std::min(b.recordCount(), sales::saleblock::MaxRecords) && !stockLines; ++i) {
                const SaleRecord r = b.record(i);
                if (r.code() == StockHeaderRecord) stockLines = true;
                else if (r.code() == rec::ClerkMember && r.amount() != 0 && r.amount() < StaffMemberLimit && kind_ != 18)
                    kind_ = 18;
            }
            if (b.recordCount() > sales::saleblock::MaxRecords) break;
        }
    }
    // A kept ordinary sale the back office holds already was posted by an
    // earlier start that stopped before its file was rewritten: its till
    // events, daily copy and member adjustments went with it, and it is not
    // posted again. A stamped sale has the date it was stored with; an
    // unstamped one that may have been posted the date that start gave it.
    if (!keepAside_ && kind_ == 0 && !stockLines && (stamped_ || inDoubt_)) {
        const std::optional<bool> held = libs_.HoldsCapturedSale(tillId_, saleNumber_, dateTime_);
        if (!held) return false;
        if (*held) {
            held_ = true;
            return true;
        }
    } else if (!keepAside_ && !dry_ && (stamped_ || inDoubt_)) {
        const std::optional<bool> held = heldAlready();
        if (!held) return false;
        if (*held) {
            held_ = true;
            return true;
        }
    }
    if (kind_ >= 8 && kind_ <= 18 && movementKind(kind_)) header_ = saleHeader();
    if (kind_ == 50 && !libs_.CashCountOpen(recordTillId_, dateTime_))
        return refused(QStringLiteral("the cash count was refused"));
    bool answer = false;
    bool stop = false;
    for (QByteArray& slot : slots_) {
        const SaleBlock b = BufferedSaleBlock(platform::ByteView(slot)).block();
        if (b.recordCountByte() > sales::saleblock::MaxRecords) {
            shown(QString::asprintf("To many items %hu", uint16_t(b.recordCountByte())));
            // No try takes such a block: kept, it stops the till's later
            // sales no longer.
            keepUnposted(QStringLiteral("a block holds more than 31 records"));
            return true;
        }
        for (int i = 0; i < b.recordCount() && !stop; ++i) {
            const SaleRecord r = b.record(i);
            if (stockLines_) {
                const platform::ByteView v = r.bytes();
                const int32_t stockId = v.i32(0), quantity = v.i32(4);
                stockItems_ += el("STOCK", el("STOCKID", num(stockId)) +
                                               el("QTY", tillstore::FormatFixed(double(quantity), 2)) +
                                               el("CLERKID", num(clerk_)));
                continue;
            }
            switch (r.code()) {
            case rec::TimeStamp: break;
            case StockOrderRecord:
                if (r.value() == 0) order_ = r.amount();
                break;
            case StockHeaderRecord: stockHeader(r, b.saleNumber()); break;
            case rec::PriceLevel: {
                const uint16_t v = r.value();
                if (v >= 200) overrideLevel_ = v % 100;
                else if (v >= 100) currentLevel_ = v % 100;
                else {
                    onMain([&] { till().setScheduledPriceLevel(v); });
                    currentLevel_ = v;
                }
                break;
            }
            case rec::Table:
                table_ = r.value();
                r.setCode(rec::StoredTable);
                break;
            case rec::ClerkMember: clerkMember(r, stop, answer); break;
            case rec::Event: event(r); break;
            case rec::TextItem:
                text_.clear();
                textToTake_ = rec::TextItemBytes;
                textPlu_ = r.value();
                cardText_ = sales::IsCardNumberPLU(textPlu_);
                if (cardText_) card_.clear();
                break;
            case rec::Media: mediaRecord(r); break;
            case 65522:
            case 65528:
            case 65530:
            case 65531:
            case 65532:
            case 65533:
            case 65534:
            case 65535: break;
            default:
                if (!itemRecord(r)) return refused(QStringLiteral("the back office refused a counted media"));
                break;
            }
        }
        if (stop) return answer;
        dailyCopy_ += QByteArray(reinterpret_cast<const char*>(b.bytes().data()) + sales::saleblock::RecordsOffset, b.recordCount() * int(rec::Size));
    }
    if (kind_ == 0) {
        if (!submitOrdinarySale()) return false;
        return true;
    }
    if (movementKind(kind_)) return sendMovement();
    if (kind_ == 20 || kind_ == 22) return eventDayOrder();
    if (kind_ == 50) {
        if (!libs_.CashCountClose()) {
            keepUnposted(QStringLiteral("the cash count was not closed"));
            return true;
        }
        writeDailyCopy();
        return true;
    }
    return true;
}

namespace {
// The libraries of a walk that reaches no back office: what a kept sale
// would post, learnt without posting it. No cash count closes, so the walk
// writes no daily-file copy.
class DryLibraries final : public SaleLibraries {
public:
    bool MovementXMLAdd(const QByteArray&) override { return true; }
    bool SubmitKLSSale(const KelvoSaleRecord&) override { return false; }
    int32_t SubmitSQLSale(const KelvoSaleRecord&, int32_t) override { return 1; }
    bool CashCountOpen(int32_t, double) override { return true; }
    bool CashCountAddMedia(int32_t media, double quantity) override {
        media_.push_back({media, quantity});
        return true;
    }
    bool CashCountAddClerk(int32_t) override { return true; }
    bool CashCountClose() override { return false; }
    void ConsolidatedTillReport(int32_t, double, int32_t, int32_t, int32_t) override {}
    std::vector<CountedMedia> media_;
};
constexpr double SecondOfDay = 1.0 / 86400;
} // namespace

std::optional<bool> ExportRun::heldAlready() {
    // The walk learns the kind a stock handheld's header gives, a cash
    // count's media and an order's suite; it reaches no till either.
    DryLibraries dry;
    SqlSaleExportServices quiet = services_;
    std::optional<EventDayOrderHandOver> order;
    quiet.findOnlineTill = [](uint16_t, tillstore::SRMStruct&) { return true; };
    quiet.priorityMessage = [](uint16_t, uint16_t, const tillstore::TimeRecord&, const tillstore::DateRecord&) {};
    quiet.sendJournalMode = [](uint8_t*, const tillstore::SRMStruct&) {};
    quiet.eventDayOrder = [&order](const EventDayOrderHandOver& o) {
        order = o;
        return true;
    };
    ExportRun walk(dry, quiet, sale_, false);
    walk.dry_ = true;
    if (givenDateTime_) walk.postAt(*givenDateTime_, false);
    walk.run();
    switch (walk.kind_) {
    // The closes that store movement rows: an order's, and the adjustments'.
    case 12:
    case 13:
    case 14:
    case 15:
    case 18:
    case 21: return libs_.HoldsStockMovement(tillId_, walk.kind_, walk.saleNumber_, walk.dateTime_);
    case 50: {
        // Stamped with its close: looked for from the noted try on.
        if (!inDoubt_ || !givenDateTime_ || !taken_) return false;
        const std::optional<int64_t> id =
            libs_.HeldCashCount(tillId_, dry.media_, *givenDateTime_ - SecondOfDay, countsUntil_, taken_->counts);
        if (!id) return std::nullopt;
        if (*id == 0) return false;
        taken_->counts.insert(*id);
        return true;
    }
    case 9: {
        // Each transfer bears the time of the request's close, as a count does.
        if (!inDoubt_ || !givenDateTime_ || !taken_) return false;
        const std::optional<std::vector<int64_t>> ids =
            libs_.HeldTransferRequest(tillId_, *givenDateTime_ - SecondOfDay, countsUntil_, taken_->transfers);
        if (!ids) return std::nullopt;
        taken_->transfers.insert(ids->begin(), ids->end());
        return !ids->empty();
    }
    case 20:
        if (!order) return false;
        return libs_.HoldsEventDayOrder(order->valueA, order->dateTime);
    // Stored with its key: only a noted try can have been posted.
    case 8:
    case 10:
    case 11:
    case 22:
        if (!inDoubt_ || keptKey_.isEmpty()) return false;
        return libs_.HoldsKeptSalePost(keptKey_);
    default: return false;
    }
}

QString ExportRun::saleHeader() const {
    return QStringLiteral("<HEADER>") + el("TYPE", num(kind_)) + el("SALENUMBER", num(saleNumber_)) +
           el("TILLID", num(tillId_)) + el("LOCATIONID", num(area_)) + el("DATETIME", general(dateTime_)) +
           el("OVERWRITE", num(overwrite_));
}

void ExportRun::stockHeader(SaleRecord r, uint16_t saleNumber) {
    stockLines_ = true;
    const uint32_t a = uint32_t(r.amount());
    const uint16_t first = uint16_t(a & 0xFFFF), second = uint16_t(a >> 16);
    const QString common = el("SALENUMBER", num(saleNumber)) + el("TILLID", num(tillId_));
    const QString tail = el("DATETIME", general(dateTime_)) + el("OVERWRITE", num(overwrite_));
    const QString input = el("DATAINPUTTYPE", QStringLiteral("B"));
    switch (r.value()) {
    case 0:
        kind_ = 8;
        header_ = QStringLiteral("<HEADER>") + el("TYPE", num(kind_)) + input + common + el("LOCATIONID", num(second)) + tail;
        break;
    case 1:
        kind_ = 9;
        header_ = QStringLiteral("<HEADER>") + el("TYPE", num(kind_)) + input + common + el("LOCATIONID", num(first)) +
                  el("FROMLOCATIONID", num(second)) + tail;
        break;
    case 2:
        kind_ = 21;
        header_ = QStringLiteral("<HEADER>") + el("TYPE", num(kind_)) + input + el("ORDERID", num(order_)) + common +
                  el("LOCATIONID", num(second)) + tail;
        break;
    default: break;
    }
}

void ExportRun::clerkMember(SaleRecord r, bool& stop, bool& answer) {
    if (r.amount() != 0) {
        member_ = r.amount();
        if (kind_ == 18) memberElement_ = MemberElement(uint16_t(member_ & 0xFFFF));
    }
    if (r.value() == 0) return;
    if (clerkKind(kind_)) {
        clerk_ = r.value();
        clerkElement_ = ClerkElement(clerk_);
    } else if (kind_ == 50 && !libs_.CashCountAddClerk(r.value())) {
        stop = true;
        answer = refused(QStringLiteral("the cash count's clerk was refused"));
    }
}

void ExportRun::event(SaleRecord r) {
    namespace ev = sales::event;
    const uint16_t code = r.value();
    const uint16_t clerk = uint16_t(uint32_t(r.amount()) % uint32_t(ev::ClerkModulus));
    switch (code) {
    case 1:
    case ev::LogOff:
    case ev::LogOn: return;
    case ev::JournalMode:
        onMain([&] {
            int kitchen = 0, journal = 0;
            if (!services_.tillModes || !services_.tillModes(tillId_, kitchen, journal)) kitchen = journal = 0;
            till().setKitchenMode(uint16_t(kitchen));
            till().setJournalMode(journal);
            tillstore::SRMStruct endpoint;
            if (kitchen != 0 && services_.findOnlineTill(tillId_, endpoint) && services_.sendJournalMode)
                services_.sendJournalMode(tillRecord_, endpoint);
        });
        return;
    case ev::ClockIn:
        if (clerk_ == 0) clerk_ = clerk;
        clockOn_ = clerk;
        return;
    case ev::ClockOut:
    case ev::ClockOutTips:
    case ev::ClockOutPlain:
        if (clerk_ == 0) clerk_ = clerk;
        clockOff_ = clerk;
        return;
    case 65509:
    case 65510:
        libs_.ConsolidatedTillReport(clerk_, dateTime_, clerk, tillId_, code == 65509 ? 1 : 2);
        return;
    default:
        if (services_.priorityMessage) onMain([&] { services_.priorityMessage(code, recordTillId_, time_, date_); });
        return;
    }
}

bool ExportRun::itemRecord(SaleRecord r) {
    if (textToTake_ > 0) return textPart(r);
    const double lineTotal = tillstore::ScaleByEncodedQuantity(r.value(), r.amount());
    const double quantity = tillstore::DecodeScaledNumber(r.value(), r.amount() < 0 ? -1 : 1);
    balance_ = int64_t(std::trunc(double(balance_) + lineTotal));
    const int p = r.code() % 20000;
    if (p >= 18000 && p < 18500) valueB_ = 18500 - p;
    if (p >= 18500 && p < 19000) valueA_ = 19000 - p;
    if (quantity == 0.0) return true;
    const int64_t cents = int64_t(std::trunc(lineTotal));
    if (kind_ == 0) {
        if (tipsChoice_ != 0 && tipsChoice_ == int32_t(r.code())) {
            tenders_.push_back({TipsIn, 0, cents, 0, 0, {}});
            tenders_.push_back({TipsOut, 0, -cents, 0, 0, {}});
        } else {
            items_.push_back({int32_t(r.code()), 0, cents, priceLevel(), quantity, {}});
        }
    } else if (stockElementKind(kind_)) {
        appendStockLine(stockItems_, r.code(), priceLevel(), lineTotal, quantity, clerk_);
    } else if (kind_ == 50) {
        if (!libs_.CashCountAddMedia(r.code(), quantity)) return false;
    }
    return true;
}

bool ExportRun::textPart(SaleRecord r) {
    const int take = std::min(8, textToTake_);
    const platform::ByteView b = r.bytes();
    // Each part ends at its first zero byte.
    for (int i = 0; i < take; ++i) {
        const char c = char(b.u8(size_t(i)));
        if (c == 0) break;
        text_ += c;
        if (cardText_ && c >= '0' && c <= '9') card_ += c;
    }
    textToTake_ -= take;
    if (textToTake_ > 0) return true;
    const bool ok = textComplete();
    cardText_ = false;
    return ok;
}

bool ExportRun::textComplete() {
    if (kind_ == 0) {
        // The card item's text is the card number: only its last four go on.
        const QByteArray text = cardText_ ? services::MaskedCardNumber(text_).toLatin1() : text_;
        items_.push_back({textPlu_, 0, 0, priceLevel(), 1.0, text});
    } else if (stockElementKind(kind_)) {
        stockItems_ += el("STOCK", el("PLU", num(textPlu_)) + el("PLID", num(priceLevel())) + el("TOTPRICE", num(0)) +
                                       el("QTY", general(ParseTillAmount(text_))) + el("CLERKID", num(clerk_)));
    } else if (kind_ == 50) {
        libs_.CashCountAddMedia(textPlu_, ParseTillAmount(text_));
    }
    return true;
}

void ExportRun::mediaRecord(SaleRecord r) {
    namespace md = sales::media;
    const uint16_t media = r.value();
    const int64_t amount = r.amount();
    if (kind_ == 18) {
        if (media == md::MemberCredit || media == md::MemberDebit) balance_ -= amount;
        if (media == md::Rounding || media == md::Discount || media == md::MemberCredit || media == md::MemberDebit ||
            media == md::MemberPointsBalance || media == md::AccountBalance)
            return;
        mediaItems_ += el("MEDIA", el("LOGID", num(media)) + el("AMOUNT", num(media == md::Account ? balance_ : amount)));
        return;
    }
    if (kind_ != 0) return;
    switch (media) {
    case md::Rounding:
    case md::Discount:
        balance_ -= amount;
        adjustments_.push_back({media == md::Rounding ? RoundingItem : DiscountItem, media, amount, priceLevel(), 0, {}});
        return;
    case md::MemberCredit:
    case md::MemberDebit:
        tenders_.push_back({media, 0, amount, 0, 0, {}});
        balance_ -= amount;
        account_ = member_;
        memberTotal_ += amount;
        return;
    case md::MemberPointsBalance:
    case md::AccountBalance: return;
    case md::Account:
        account_ = int32_t(amount);
        if (balance_ == 0) deferredAccount_ = SaleLine{md::Account, 0, 0, 0, 0, {}};
        else tenders_.push_back({md::Account, 0, balance_, 0, 0, {}});
        accountTotal_ += balance_;
        balance_ = 0;
        return;
    default: {
        const bool shownTax = media >= PaymentMediaMarkFirst && media <= PaymentMediaMarkLast;
        if (account_ != 0 && !shownTax) paymentsAfterAccount_ += amount;
        if (media >= md::CountedTaxFirst && media <= md::ShownTaxLast) taxes_.push_back({media, 0, amount, 0, 0, {}});
        else tenders_.push_back({media, 0, amount, 0, 0, {}});
        if (media == md::MemberRedeem) redeemed_ += amount;
        if (!shownTax) balance_ -= amount;
        return;
    }
    }
}

bool ExportRun::sendMovement() {
    // The document is put together in one text of its size: joined a piece
    // at a time, each join copied the whole text so far (a stocktake's lines
    // are most of it).
    const QLatin1String open("<MOVEMENT>"), headerEnd("</HEADER>"), stockEnd("</STOCKITEMS>"),
        end("</MEDIAITEMS></MOVEMENT>");
    QString doc;
    doc.reserve(open.size() + header_.size() + clerkElement_.size() + memberElement_.size() + headerEnd.size() +
                stockItems_.size() + stockEnd.size() + mediaItems_.size() + end.size());
    doc.append(open).append(header_).append(clerkElement_).append(memberElement_).append(headerEnd);
    doc.append(stockItems_).append(stockEnd).append(mediaItems_).append(end);
    const bool posted = !keptKey_.isEmpty() && keyedKind(kind_) ? libs_.KeptMovementXMLAdd(doc.toLatin1(), keptKey_)
                                                                 : libs_.MovementXMLAdd(doc.toLatin1());
    return posted || refused(QStringLiteral("the back office refused its movement"));
}

bool ExportRun::refused(const QString& why) {
    if (!libs_.Refused()) return false;
    keepUnposted(why);
    return true;
}

bool ExportRun::submitOrdinarySale() {
    if (valueA_ != 0 && valueB_ != 0 && table_ != 0) return true;
    if (deferredAccount_) {
        accountTotal_ -= paymentsAfterAccount_;
        deferredAccount_->Amount = -paymentsAfterAccount_;
        tenders_.push_back(*deferredAccount_);
    }
    const QByteArray card = services::MaskedCardNumber(printable(card_)).toLatin1();
    std::vector<QByteArray> texts;  // the record's texts live here
    texts.reserve(items_.size() + adjustments_.size() + 2 * tenders_.size() + 2 * adjustments_.size() + 1);
    auto keep = [&texts](const QByteArray& t) {
        texts.push_back(printable(t));
        return texts.back().constData();
    };
    std::vector<KLSSaleItemRecord> items;
    for (const SaleLine& l : items_)
        items.push_back({uint32_t(l.Number), l.Quantity, l.Amount, keep(l.Text), 0, uint32_t(l.PriceLevel), 0});
    std::vector<KLSTaxLineRecord> taxes;
    for (const SaleLine& l : taxes_) taxes.push_back({uint32_t(l.Number), l.Amount});
    std::vector<KLSTenderRecord> tenders;
    for (const SaleLine& l : tenders_) tenders.push_back({uint32_t(l.Number), l.Amount, keep(l.Text), 0, 0});

    KelvoSaleRecord s{};
    s.Size = sizeof(KelvoSaleRecord);
    s.ID = saleNumber_;
    s.LoyaltyID = uint32_t(account_ != 0 ? account_ : member_);
    s.TerminalID = tillId_;
    s.RevenueCenterID = area_;
    s.Day = date_.day;
    s.Month = date_.month;
    s.Year = date_.year;
    s.Hour = time_.hour;
    s.Minute = time_.minute;
    s.Second = time_.second;
    s.ClerkID = clerk_;
    s.TableNumber = table_;
    s.MemberID = uint32_t(member_);
    s.ClerkClockOnID = clockOn_;
    s.ClerkClockOffID = clockOff_;
    s.CreditCard = card.constData();
    s.Redemption = redeemed_;
    auto point = [&s, &items, &taxes, &tenders] {
        s.SaleItems = items.data();
        s.SaleItemCount = int32_t(items.size());
        s.TaxItems = taxes.data();
        s.TaxItemCount = int32_t(taxes.size());
        s.Tenders = tenders.data();
        s.TenderCount = int32_t(tenders.size());
    };
    // The back office's options are read where the export runs (they are
    // read on any thread): on the worker, a back office that stops
    // answering holds no till's answer on the main thread.
    const QString option191 = services_.systemOption ? services_.systemOption(191) : QString();
    if (option191 == QStringLiteral("D")) {
        const size_t ownTenders = tenders.size();
        for (const SaleLine& l : adjustments_) tenders.push_back({uint32_t(l.Media), l.Amount, keep(l.Text), 0, 0});
        point();
        // The exchange runs on the submission worker: the till's answer
        // waits for no network.
        if (!SqlSaleSubmittedOrUnderway(tillId_, saleNumber_, date_)) {
            bool ok = false;
            const int32_t value = services_.systemOption ? services_.systemOption(186).toInt(&ok) : 0;
            onMain([&] { QueueSqlSaleSubmission(libs_, s, ok ? value : 0, tillId_, saleNumber_, date_); });
        }
        s.LCSSaleSent = 1;
        tenders.resize(ownTenders);
    }
    for (const SaleLine& l : adjustments_)
        items.push_back({uint32_t(l.Number), 1.0, -l.Amount, keep(l.Text), 0, uint32_t(l.PriceLevel), 0});
    point();
    if (!libs_.SubmitKLSSale(s)) return refused(QStringLiteral("the back office refused it"));

    // Balance adjustments to the member node, for an online till.
    onMain([&] { memberAdjustments(); });
    writeDailyCopy();
    return true;
}

void ExportRun::memberAdjustments() {
    tillstore::SRMStruct endpoint;
    if (services_.findOnlineTill(tillId_, endpoint)) {
        const tillstore::SystemSettingsStruct& sys = tillstore::SystemSettings();
        QByteArray tillBytes(int(tillstore::TillStruct::Size), '\0');
        tillstore::TillStruct(platform::ByteView(tillBytes)).setTillId(tillId_);
        const auto& start = tillstore::SaleAmountHooksInForce().startMemberRequest;
        auto request = [&](int32_t number, int64_t amount, const QString& program) {
            if (start) start(4, uint32_t(number), program, amount, platform::ByteView(tillBytes));
        };
        if (accountTotal_ != 0 && sys.memberData() && sys.memberLink0On() && sys.memberLink0SendAdjustments())
            request(account_, -accountTotal_, sys.memberLink0Path());
        else if (accountTotal_ == 0 && memberTotal_ != 0 && sys.memberData() && sys.memberLink1On() &&
                 sys.memberLink1SendAdjustments())
            request(account_, -memberTotal_, sys.memberLink1Path());
    }
}

bool ExportRun::eventDayOrder() {
    EventDayOrderHandOver o;
    o.requestKind = kind_ == 20 ? 0 : 3;
    if (kind_ == 20) {
        bool online = false;
        onMain([&] { online = services_.findOnlineTill(tillId_, o.endpoint); });
        if (!online) {
            platform::postJournalOnly(
                QStringLiteral("Unable to send EDO to till, till not online (Till#%1)").arg(tillId_));
            keepUnposted(QStringLiteral("its till is not online"));
            return true;
        }
    } else {
        o.endpoint.TillID = tillId_;
    }
    o.valueA = valueA_;
    o.valueB = valueB_;
    o.area = area_;
    o.clerk = clerk_;
    o.dateTime = dateTime_;
    o.tableRecord = QByteArray(264, '\0');
    platform::ByteView(o.tableRecord).setU16(8, 2);
    if (keyedKind(kind_)) o.keptKey = keptKey_;
    bool handed = false;
    if (services_.eventDayOrder) onMain([&] { handed = services_.eventDayOrder(o); });
    if (!handed) {
        keepUnposted(QStringLiteral("the event-day order service did not take it"));
        return true;
    }
    return true;
}

void ExportRun::writeDailyCopy() {
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    const QString name = tillstore::FormatDailySalesFileName(today);
    const int fd = platform::files().open(platform::programPath(name), O_WRONLY | O_CREAT | O_APPEND,
                                          platform::ShareMode::DenyWrite);
    bool ok = fd >= 0;
    if (ok) {
        ok = platform::writeExact(fd, dailyCopy_.constData(), dailyCopy_.size());
        platform::files().close(fd);
    }
    // The back office has the sale: it leaves the buffer all the same.
    if (!ok)
        shown(QStringLiteral("Daily sales file %1 not written: Till ID %2, Sale ID %3").arg(name).arg(tillId_).arg(saleNumber_));
}

void ExportRun::keepUnposted(const QString& why) {
    kept_ = true;
    if (!keepAside_) return;
    const QString name = QStringLiteral("Unposted%1.sls")
                             .arg(QDate(date_.year, date_.month, date_.day).isValid()
                                      ? QString::asprintf("%04u%02u%02u", date_.year, date_.month, date_.day)
                                      : QStringLiteral("00000000"));
    QByteArray bytes;
    for (const QByteArray& s : slots_) bytes += s;
    const int fd = platform::files().open(platform::programPath(name), O_WRONLY | O_CREAT | O_APPEND,
                                          platform::ShareMode::DenyWrite);
    bool ok = fd >= 0;
    if (ok) {
        ok = platform::writeExact(fd, bytes.constData(), bytes.size());
        platform::files().close(fd);
    }
    shown(QStringLiteral("Sale not posted, %1: Till ID %2, Sale ID %3 %4 %5")
              .arg(why)
              .arg(tillId_)
              .arg(saleNumber_)
              .arg(ok ? QStringLiteral("kept in") : QStringLiteral("could not be kept in"), name));
}

} // namespace

SqlSaleExport::SqlSaleExport(SaleLibraries& libraries, SqlSaleExportServices services)
    : libraries_(libraries), services_(std::move(services)) {
    Started();
    if (!services_.findOnlineTill)
        services_.findOnlineTill = [](uint16_t tillId, tillstore::SRMStruct& endpoint) {
            tillstore::TActiveTills* online = tillstore::OnlineTills();
            return online && online->FindTill(tillId, endpoint);
        };
    if (!services_.priorityMessage)
        services_.priorityMessage = [](uint16_t code, uint16_t tillId, const tillstore::TimeRecord& time,
                                       const tillstore::DateRecord& date) {
            sales::ExceptionRequest r;
            r.Number = code;
            r.Till = tillId;
            r.Time = time;
            r.Date = date;
            sales::ProcessPriorityMessage(r);
        };
    if (!services_.sendJournalMode)
        services_.sendJournalMode = [](uint8_t* tillRecord, const tillstore::SRMStruct& endpoint) {
            const tillstore::TillStruct t(platform::ByteView(tillRecord, tillstore::TillStruct::Size));
            int counter = 1;
            updates::SendJournalMode(tillstore::LocalDataKind, nullptr, &counter, t, &endpoint, 0, nullptr);
        };
    if (!services_.tillModes)
        services_.tillModes = [](uint16_t tillId, int& kitchen, int& journal) {
            if (!objects::venue::TillRef) return false;
            const objects::venue::TTill* t = objects::venue::TillRef->ObjectByLogicalID(tillId);
            if (!t) return false;
            kitchen = t->GetKitchenModeAsInteger();
            journal = t->GetJournalModeAsInteger();
            return true;
        };
    if (!services_.eventDayOrder)
        services_.eventDayOrder = [](const EventDayOrderHandOver& o) {
            dispatch::SqlModeHandlers* h = dispatch::SqlMode();
            if (!h) return false;
            dispatch::EventDayOrderRequestData r;
            r.Kind = o.requestKind;
            r.A = o.valueA;
            r.B = o.valueB;
            r.C = o.area;
            r.D = o.clerk;
            r.DateTime = o.dateTime;
            r.Endpoint = o.endpoint;
            // The record's data follows its 4-byte till ID: the tables the
            // order makes belong to the till number in its bytes 4-5.
            r.TableMessage = o.tableRecord.mid(4);
            r.KeptKey = o.keptKey;
            return h->EventDayOrderRequest(r);
        };
    if (!services_.tillLocation)
        services_.tillLocation = [](uint16_t tillId) -> uint16_t {
            if (!objects::venue::TillRef) return 0;
            objects::venue::TTill* t = objects::venue::TillRef->ObjectByLogicalID(tillId);
            if (!t || t->Location.ID == 0) return 0;
            const objects::venue::TLocation* l = t->Location.LocationReference();
            return l && l->LogicalID > 0 && l->LogicalID <= 0xFFFF ? uint16_t(l->LogicalID) : 0;
        };
    if (!services_.systemOption) services_.systemOption = [](int option) { return objects::SystemOptionValueByID(option); };
}

void SqlSaleExport::Started() { startedAt_ = platform::toDateTimeValue(platform::clock().now()); }

bool SqlSaleExport::ExportSQLSale(const sales::SaleToStore& sale) {
    ExportRun run(libraries_, services_, sale);
    const bool answer = run.run();
    lastKept_ = run.kept();
    return answer;
}

namespace {
// One sale of an unposted-sale file handed to the back office: the date it
// was posted with and its slots. The notes file holds them one after
// another, each as its length (u32), the date (f64) and the slots.
struct KeptAttempt {
    double dateTime = 0;
    QByteArray blocks;
};

std::vector<KeptAttempt> readKeptAttempts(const QString& path) {
    std::vector<KeptAttempt> out;
    const std::optional<QByteArray> bytes = platform::readWholeFile(path);
    if (!bytes) return out;
    const platform::ByteView v(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes->constData())), size_t(bytes->size()));
    for (qsizetype at = 0; at + 12 <= bytes->size();) {
        const uint32_t length = v.u32(size_t(at));
        if (qsizetype(length) > bytes->size() - at - 12) break;  // a note cut short by a stop
        KeptAttempt a;
        std::memcpy(&a.dateTime, bytes->constData() + at + 4, sizeof a.dateTime);
        a.blocks = bytes->mid(at + 12, qsizetype(length));
        out.push_back(std::move(a));
        at += 12 + qsizetype(length);
    }
    return out;
}

// Appended as it stands (no disk sync): what it guards against is a stop
// of the program, whose written data the system keeps.
bool appendKeptAttempt(const QString& path, double dateTime, const QByteArray& blocks) {
    QByteArray note(12, '\0');
    platform::ByteView(reinterpret_cast<uint8_t*>(note.data()), 12).setU32(0, uint32_t(blocks.size()));
    std::memcpy(note.data() + 4, &dateTime, sizeof dateTime);
    note += blocks;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(note) == note.size();
}

std::function<bool()>& keptSaleStopHook() {
    static std::function<bool()> hook;
    return hook;
}
} // namespace

void SetKeptSaleStopHook(std::function<bool()> hook) { keptSaleStopHook() = std::move(hook); }

int SqlSaleExport::PostKeptSales() {
    const qsizetype slotSize = qsizetype(sales::bufferedblock::Size);
    QStringList files = QDir(platform::programFolder())
                            .entryList({QStringLiteral("Unposted*.sls")}, QDir::Files, QDir::Name);
    int posted = 0;
    bool reached = true;
    TakenRows taken;
    for (const QString& name : files) {
        if (!reached) break;
        const QString path = platform::programPath(name);
        const std::optional<QByteArray> bytes = platform::readWholeFile(path);
        if (!bytes || bytes->isEmpty()) continue;
        // The sales of this file handed to the back office since the file
        // was last rewritten, each with the date it was posted with: a start
        // stopped before the rewrite left them in the file, and the next
        // asks the back office for them by that date before posting.
        const QString attemptsPath = path + QStringLiteral(".posting");
        const std::vector<KeptAttempt> attempts = readKeptAttempts(attemptsPath);
        // The keys the file's tries may have stored, dropped with its note.
        QStringList keys;
        for (const KeptAttempt& a : attempts) keys << KeptSalePostKey(name, a.dateTime, a.blocks);
        if (bytes->size() % slotSize != 0) {
            shown(QStringLiteral("Unposted sales not read: %1 is not whole").arg(name));
            continue;
        }
        QByteArray left;
        bool changed = false;
        qsizetype start = 0;
        for (qsizetype at = 0; at < bytes->size(); at += slotSize) {
            QByteArray slotBytes = bytes->mid(at, slotSize);
            const BufferedSaleBlock slot{platform::ByteView(slotBytes)};
            // A sale's slots end with its last block (part 0).
            if (slot.block().partNumber() != 0 && at + slotSize < bytes->size()) continue;
            const QByteArray saleSlots = bytes->mid(start, at + slotSize - start);
            start = at + slotSize;
            if (!reached) {
                left += saleSlots;
                continue;
            }
            QByteArray firstBytes = saleSlots.left(slotSize);
            const BufferedSaleBlock first{platform::ByteView(firstBytes)};
            sales::SaleToStore sale;
            uint16_t clerk = 0;
            sale.clerk = &clerk;
            sale.sale.tillId = first.tillId();
            sale.sale.saleNumber = slot.block().saleNumber();
            sale.sale.blockCount = uint32_t(saleSlots.size() / slotSize);
            sale.sale.readSlots = &saleSlots;
            ExportRun run(libraries_, services_, sale, false);
            run.countsUntil(startedAt_, &taken);
            const KeptAttempt* earlier = nullptr;
            for (const KeptAttempt& a : attempts)
                if (a.blocks == saleSlots) earlier = &a;
            const double postedAt = earlier ? earlier->dateTime : platform::toDateTimeValue(platform::clock().now());
            run.postAt(postedAt, earlier != nullptr);
            const QString key = KeptSalePostKey(name, postedAt, saleSlots);
            run.keptAs(key);
            if (!earlier) keys << key;
            if (!earlier && !appendKeptAttempt(attemptsPath, postedAt, saleSlots)) {
                // Without the note a stop after the post could post it twice.
                left += saleSlots;
                reached = false;
                continue;
            }
            const bool answer = run.run();
            if (answer && run.held()) {
                changed = true;
                platform::postJournalOnly(
                    QStringLiteral("Sale already in the back office, not posted again from %1: Till ID %2, Sale ID %3")
                        .arg(name)
                        .arg(sale.sale.tillId)
                        .arg(sale.sale.saleNumber));
            } else if (answer && !run.kept()) {
                ++posted;
                changed = true;
                shown(QStringLiteral("Sale posted from %1: Till ID %2, Sale ID %3")
                          .arg(name)
                          .arg(sale.sale.tillId)
                          .arg(sale.sale.saleNumber));
                if (keptSaleStopHook() && keptSaleStopHook()()) return posted;
            } else {
                // Refused again it stays; the back office not reached, the
                // rest waits for the next time it answers.
                left += saleSlots;
                if (!answer) reached = false;
            }
        }
        // The note goes after the keys: a stop between the two leaves a
        // note none of whose tries is in the file any more.
        const auto forget = [&] {
            if (!keys.isEmpty()) libraries_.DropKeptSalePosts(keys);
            platform::files().remove(attemptsPath);
        };
        if (!changed) {
            // Nothing left the file: what it still holds was not taken.
            if (reached) forget();
            continue;
        }
        const bool written = left.isEmpty() ? platform::files().remove(path) : platform::replaceFileAtomic(path, left);
        if (!written) shown(QStringLiteral("Unposted sales file %1 not rewritten after its sales were posted").arg(name));
        // A sale not reached keeps its note: it may have been stored all the same.
        else if (reached) forget();
    }
    if (reached && !files.isEmpty())
        libraries_.DropKeptSalePostsBefore(platform::toDateTimeValue(platform::clock().now()) - KeptSalePostDays);
    return posted;
}


namespace {
// Whether this start has tried the sales kept aside already.
std::atomic<bool> keptSalesTried{false};

SqlSaleExportServices postingServices() {
    SqlSaleExportServices s;
    s.onMain = [](const std::function<void()>& step) { return platform::runOnMain(step); };
    return s;
}

// File mode stays with the store installed before; SQL mode is the export's:
// on the posting worker for a caller that can wait, where it is otherwise.
class ProgramStores final : public sales::SaleStores {
public:
    explicit ProgramStores(sales::SaleStores* fileMode)
        : fileMode_(fileMode), direct_(ProgramSaleLibraries()), worker_(ProgramSaleLibraries(), postingServices()),
          postings_([this](const sales::SaleToStore& sale) { return post(worker_, sale); }) {}
    bool StoreFileModeSale(const sales::SaleToStore& sale) override {
        return fileMode_ && fileMode_->StoreFileModeSale(sale);
    }
    bool ExportSqlModeSale(const sales::SaleToStore& sale) override {
        // A program that closes posts nothing more: the sale waits in its
        // buffer for the next start.
        if (platform::shutdownBegun()) return false;
        if (sale.sale.whenDone && sale.sale.held && postings_.Hand(sale.sale)) {
            *sale.sale.held = true;
            return true;
        }
        // Before the back-office start is done a sale that cannot wait for
        // it stays in its buffer, as in any outage.
        if (!services::BackOfficeStarted()) return false;
        return post(direct_, sale);
    }
    void started() {
        direct_.Started();
        worker_.Started();
    }

private:
    // The first sale the back office takes in a start brings the sales kept
    // aside before it (once each start: a sale refused again stays for the
    // next).
    static bool post(SqlSaleExport& e, const sales::SaleToStore& sale) {
        const bool answer = e.ExportSQLSale(sale);
        if (answer && !e.LastSaleKept() && !keptSalesTried.exchange(true)) e.PostKeptSales();
        return answer;
    }

    sales::SaleStores* fileMode_;
    SqlSaleExport direct_, worker_;
    SalePostings postings_;
};
} // namespace

void InstallSqlSaleExport() {
    // The accepted sales are read again from the folder this start runs in.
    ForgetSubmittedSales();
    keptSalesTried = false;
    static ProgramStores stores(sales::InstalledSaleStores());
    stores.started();
    sales::InstallSaleStores(&stores);
}

} // namespace backoffice
