/*
 * Walks the records of one buffered sale and turns them into activity lines, database statements,
 * stock updates, clock file records and actions to run after the commit. ScanSaleInfo resets the
 * result and runs a Walk, which loads the sale's blocks into memory, settles area and price
 * levels, handles the records in order and ends with finish. Records share running state: a time
 * stamp, clerk or price level record affects the ones after it, so the order of records matters.
 * Sold items make the sale total negative and tenders make the tender total positive, and their
 * sum decides between change and account charge. Tills and reports are reached through the queued
 * actions, which the owner of the result runs later.
 */
#include "sales/salewalk.h"

#include <algorithm>
#include <cmath>
#include <QDateTime>
#include "dispatch/tipstakings.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "sales/linetexts.h"
#include "sales/saledates.h"
#include "sales/saleintake.h"
#include "sales/salejournal.h"
#include "sales/salerecords.h"
#include "sales/tempsalesbuffer.h"
#include "services/kmbridge.h"
#include "tillstore/activetills.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "tillstore/updateflags.h"

namespace sales {

using platform::Money;
using platform::Rounding;
using tillstore::DateRecord;
using tillstore::TimeRecord;

namespace {

// Built at first use and shared by the install functions and the queued actions. An action asks
// for it when it runs, so it sees the services installed at that moment.
SaleWalkServices& services() {
    static SaleWalkServices s;
    return s;
}

constexpr char Separator[] = "    --------------------------";
constexpr int TextBytes = salerecord::TextItemBytes;

QString money(Money m) { return AmountText(m, 9); }
QString money11(Money m) { return AmountText(m, 11); }

// A plain % keeps the sign of a negative amount, so the modulus is added and taken again: -1 gives
// 60000, 60001 gives 0. The result lies in 0 to 60000.
int32_t eventClerk(int32_t amount) {
    const int64_t m = event::ClerkModulus;
    return int32_t(((int64_t(amount) % m) + m) % m);
}

// The eight placeholders are filled by position: item() supplies eight values at once, textItem()
// seven, with the text added by record() when it is complete.
QString itemsSql() {
    return QStringLiteral("insert into tblsaleitems(SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, "
                          "LoyaltyMultiplier, StringPLU)\r\nvalues(?, ?, ?, ?, ?, ?, ?, ?)");
}
QString mediaSql() { return QStringLiteral("insert into tblsalemedia(SaleID, MediaID, Amount)\r\nvalues(?, ?, ?)"); }
// Eleven placeholders, in the order in which finish() lists its values; a change to one list needs
// the same change to the other.
QString headerSql() {
    return QStringLiteral("insert into tblsaleheader(DateTime, SaleID, TillID, LocationID, PLV, ClerkID, MemberID, "
                          "AccountID, AwardedPoints, TableID, PreviousBalance)\r\nvalues(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// Two decimals, as the rows keep quantities and points.
double twoDecimals(double v) { return double(tillstore::RoundHalfUp(v * 100.0)) / 100.0; }

// One pass over one sale. It keeps references to the input and the result, so both must outlive
// it, and its fields start fresh for that sale, which is why ScanSaleInfo makes a new one per
// call.
class Walk {
public:
    Walk(const ScanInput& in, ScanResult& out) : in_(in), r_(out) {}
    bool run();

private:
    // With sale lines switched off the text is dropped here, so callers build lines without
    // testing the setting. The currency symbol goes into a copy.
    void show(const QString& line, bool currency = false) {
        if (!in_.showSaleLines) return;
        QString t = line;
        if (currency) tillstore::InsertCurrencySymbol(t);
        tillstore::PostActivityLine(t, platform::OrdinaryMain);
    }
    void showSubTotal() {
        show(QString::fromLatin1(Separator));
        // Items push the sale total below zero, so the sum is negated to show what is still due:
        // items of 12.50 and a tender of 5.00 give -(-12.50 + 5.00) = 7.50.
        Money sub = -(r_.saleTotal + r_.tenderTotal);
        show(QStringLiteral("    Sub-Total        ") + money(sub), true);
    }
    // Without the record stores there is no media table to look in, and the line is still shown,
    // with "Unknown" as its name.
    QString mediaName(uint16_t number) {
        QString name;
        if (auto* stores = tillstore::RecordStores::instance())
            tillstore::MediaName(name, number, stores->media(), false, stores->taxes());
        else
            name = QStringLiteral("Unknown");
        return name;
    }
    // The file name setting also decides the order of day and month in the line: 3 April goes in
    // as 4, 3 when it is on and as 3, 4 when it is off.
    void saleHeaderLine(uint16_t saleNumber) {
        const bool monthFirst = tillstore::YearFirstFileNames();
        const uint16_t a = monthFirst ? r_.date.month : r_.date.day, b = monthFirst ? r_.date.day : r_.date.month;
        show(SaleHeaderText(saleNumber, in_.tillName, r_.time.hour, r_.time.minute, a, b, r_.date.year));
    }
    // The SaleID place holds a null value and the closing flag is true, as in the item rows. The
    // header and drink log statements carry the sale number themselves and pass false.
    void mediaRow(uint16_t mediaId, int64_t cents) {
        r_.mediaStatements.push_back({mediaSql(), {QVariant(), mediaId, qlonglong(cents)}, true});
    }
    void record(SaleBlock block, int blockIndex, int i);
    void media(SaleRecord rec);
    void item(SaleRecord rec);
    void textItem(SaleRecord rec);
    void eventRecord(SaleRecord rec, SaleBlock block);
    void priceLevel(SaleRecord rec);
    void buttonLevy(SaleRecord rec, SaleRecord pair);
    void clock(SaleRecord rec, bool in, uint16_t code);
    // The action outlives this Walk, so it takes copies of the till number and text; capturing
    // this would leave it with a dangling pointer.
    void answer(const QString& text) {
        const uint16_t till = tillId_;
        r_.afterCommit.add([till, text] { dispatch::SendTillDisplayLine(till, text); });
    }
    void journalLater(const QString& line) {
        r_.afterCommit.add([line] { platform::postJournalOnly(line); });
    }
    // Queues the record in the result and writes nothing here. The file name follows from the date
    // handed in, so a clock-off moved past midnight goes to the next day's file.
    void clockRecord(uint8_t kind, const TimeRecord& t, const DateRecord& d, int32_t clerk) {
        r_.fileAppends.push_back({tillstore::ClerkClockFileName(d), tillstore::clerkfile::Encode(kind, t, d, clerk)});
    }
    // Time and date are copied when the request is made, not when the report is launched, so later
    // changes to r_.time do not reach it.
    ReportRequest report(int32_t number, int kind, uint8_t a, uint8_t b, uint16_t clerk) const {
        ReportRequest q;
        q.requestingClerk = clerk;
        q.time = r_.time;
        q.date = r_.date;
        q.number = number;
        q.tillId = tillId_;
        q.optionA = a;
        q.optionB = b;
        q.kind = kind;
        return q;
    }
    int mappedLevel(int level) const { return tillstore::MapPriceLevel(level, levels_); }
    void finish();

    const ScanInput& in_;
    ScanResult& r_;
    // Callers test in_.tillRecord before they come here, since the view is laid over that pointer.
    // Changes made through it land in the caller's record.
    tillstore::TillStruct till() const {
        return tillstore::TillStruct(platform::ByteView(in_.tillRecord, tillstore::TillStruct::Size));
    }
    uint16_t tillId_ = 0;
    uint16_t area_ = 0;
    // Null for area 0, for an area without a record and without record stores.
    const uint8_t* areaRecord_ = nullptr;
    // The count comes first, then the levels. These defaults stay in use unless run() finds a
    // record for the area.
    uint8_t levels_[5] = {4, 1, 2, 3, 4};
    // Position of the current record in the whole sale, from 0 and across blocks. It is handed to
    // the loyalty functions together with the loyalty entries.
    int entry_ = -1;
    // True at the start and again after a media record, so that the next time stamp prints a new
    // sale header line.
    bool headerPending_ = true;
    // Set by an account record; the next tender to reach the end of media() is then taken as a
    // payment to that account, and clears it.
    bool accountPaymentPending_ = false;
    int priceLevel_ = 0;
    // Level for the next item only; 0 means none, and priceLevel_ applies.
    int oneItemLevel_ = 0;
    // Clerk written to the item rows. It follows the clerk records until one is not zero and then
    // stays, as r_.clerk does.
    uint16_t itemClerk_ = 0;
    float table_ = 0;
    // Text item collection.
    bool collecting_ = false;
    bool cardText_ = false;
    QByteArray text_;
    // A text item's row waits here without its text until both text records are in.
    SaleStatement pendingText_;
    QString pendingTextName_;
    // Button levy pairing.
    bool skipNext_ = false;
    uint16_t lastSaleNumber_ = 0, lastSlotTill_ = 0;
};

// Returns false when a slot cannot be read or the sale has no blocks. Both happen before a record
// is handled, so no clock entry, row or action has been made by then.
bool Walk::run() {
    // The whole sale into memory first: the walk mends this copy only.
    const int fd = in_.bufferHandle;
    const int slotSize = int(bufferedblock::Size);
    // Slots already read are used only when their size fits exactly: two blocks need 510 bytes.
    // Otherwise they are read from the handle with no seek, so it must stand at the sale's first
    // slot.
    if (in_.readSlots && in_.readSlots->size() == qsizetype(in_.blockCount) * slotSize) {
        for (uint32_t k = 0; k < in_.blockCount; ++k) r_.blocks.push_back(in_.readSlots->mid(qsizetype(k) * slotSize, slotSize));
    } else {
        for (uint32_t k = 0; k < in_.blockCount; ++k) {
            QByteArray slot(slotSize, '\0');
            if (!platform::readExact(fd, slot.data(), slot.size())) return false;
            r_.blocks.push_back(slot);
        }
    }
    if (r_.blocks.empty()) return false;
    tillId_ = in_.tillRecord ? till().tillId() : BufferedSaleBlock(platform::ByteView(r_.blocks[0])).tillId();
    area_ = in_.areaNumber ? *in_.areaNumber : 0;

    {
        // The sale type sits in the last record of the last block, and other values leave it
        // unchanged. It is read before the swap below, which in a sale of a single two-record
        // block would move that record to the front.
        const SaleBlock last = BufferedSaleBlock(platform::ByteView(r_.blocks.back())).block();
        if (last.recordCount() > 0) {
            const uint16_t v = last.record(last.recordCount() - 1).value();
            if (v == 65025) r_.saleType = 1;
            else if (v == 65026) r_.saleType = 3;
            else if (v == 65027) r_.saleType = 2;
        }
        // A block's area of 0 means the till's own, so only another number replaces the caller's.
        if (last.areaNumber() != 0) area_ = last.areaNumber();
    }
    // The caller gets the area back through its own pointer, including one taken from the last
    // block.
    if (in_.areaNumber) *in_.areaNumber = area_;
    if (auto* stores = tillstore::RecordStores::instance()) {
        areaRecord_ = tillstore::FindRecordByNumber(area_, stores->store(tillstore::StoreKind::Area));
        if (areaRecord_ && area_ != 0) {
            const tillstore::PriceLevelSet set = tillstore::GetActivePriceLevels(
                platform::ByteView(const_cast<uint8_t*>(areaRecord_), tillstore::AreaStruct::Size).u16(962));
            // The array has room for four levels behind the count, so the set must not hold more
            // than that.
            levels_[0] = set.count;
            std::copy(set.levels.begin(), set.levels.end(), levels_ + 1);
        } else
            areaRecord_ = nullptr;
    }

    const uint32_t blocks = uint32_t(r_.blocks.size());
    for (uint32_t k = 0; k < blocks; ++k) {
        const BufferedSaleBlock slot(platform::ByteView(r_.blocks[k]));
        const SaleBlock block = slot.block();
        lastSaleNumber_ = block.saleNumber();
        lastSlotTill_ = slot.tillId();
        // A time stamp in second place is moved to the front of the copy. Without the swap the
        // test further down would take the current time and print the header line with it, and the
        // first record would be handled before the sale's own time was known.
        if (k == 0 && block.recordCount() >= 2 && block.record(1).code() == salerecord::TimeStamp) {
            uint8_t swap[salerecord::Size];
            block.record(0).bytes().copyOut(0, swap, sizeof swap);
            block.record(0).bytes().copyIn(0, block.record(1).bytes().data(), salerecord::Size);
            block.record(1).bytes().copyIn(0, swap, sizeof swap);
        }
        // The copy is taken after the swap but before the records are walked, so the kitchen
        // receives table codes and amounts as they were before record() and the event handlers
        // change them. Capacity covers the whole sale: two blocks give 62 records.
        if (in_.tillRecord && till().kitchenMode() != 0) {
            const QByteArray copy = r_.blocks[k].mid(int(bufferedblock::BlockOffset));
            const int capacity = int(saleblock::MaxRecords * blocks);
            const bool last = k + 1 == blocks;
            const uint16_t id = slot.tillId();
            r_.afterCommit.add([id, copy, capacity, last] {
                services::KMSendSaleItems(id, reinterpret_cast<const uint8_t*>(copy.constData()), size_t(copy.size()),
                                       capacity, last, 1);
            });
        }
        // With no time stamp at the front, the current time stands in until one turns up, and the
        // header line is printed at once.
        if (k == 0 && (block.recordCount() == 0 || block.record(0).code() != salerecord::TimeStamp)) {
            tillstore::GetCurrentDateRecord(r_.date);
            tillstore::GetCurrentTimeRecord(r_.time);
            if (headerPending_) {
                saleHeaderLine(block.saleNumber());
                headerPending_ = false;
            }
        }
        // Only the low five bits are walked, so a count byte of 33 gives the message and then one
        // record.
        if (block.recordCountByte() > saleblock::MaxRecords)
            tillstore::PostActivityLine(QStringLiteral("To many items %1").arg(block.recordCountByte()),
                                        platform::OrdinaryMain);
        for (int i = 0; i < block.recordCount(); ++i) {
            // Counted before the skip test, so levy pairs and the records that hold item text also
            // use up a position.
            ++entry_;
            if (skipNext_) {
                skipNext_ = false;
                continue;
            }
            record(block, int(k), i);
        }
    }
    finish();
    return true;
}

void Walk::record(SaleBlock block, int blockIndex, int i) {
    const SaleRecord rec = block.record(i);
    // These bytes are text, so they must not be read as a code: two letters could equal a kind.
    // The test therefore comes before the switch. Two records of eight bytes fill the sixteen, and
    // the second may lie in the next block.
    if (collecting_) {
        const int take = std::min<int>(int(salerecord::Size), TextBytes - int(text_.size()));
        text_.append(reinterpret_cast<const char*>(rec.bytes().data()), take);
        if (text_.size() == TextBytes) {
            collecting_ = false;
            // Masking waits for the whole text, because the last four digits are known only then.
            // The row, the stock update and the shown line all use the result.
            const QString text = platform::fromCp1252(cardText_ ? MaskCardNumber(text_) : text_);
            pendingText_.values.push_back(text);
            r_.itemStatements.push_back(pendingText_);
            // The last stock update is still the one textItem() added, as nothing else is handled
            // while text is being collected.
            if (!r_.stockUpdates.empty()) r_.stockUpdates.back().StringPLU = text;
            show(QLatin1String("    ") + NameText16(pendingTextName_) + QLatin1Char(' ') + text);
        }
        return;
    }
    switch (rec.kind()) {
    case RecordKind::Loyalty:
        if (rec.value() == salerecord::LoyaltyBalance)
            show(QString::asprintf("%s %13li", "    Loyalty Balance:", long(rec.amount())));
        else if (rec.value() == salerecord::LoyaltyPointsAwarded)
            show(QString::asprintf("%s %13li", "    Loyalty Points:  ", long(rec.amount())));
        break;
    case RecordKind::Media: media(rec); break;
    case RecordKind::Event: eventRecord(rec, block); break;
    case RecordKind::Table:
    case RecordKind::StoredTable: {
        // A sale posted again after a failed store still reads its table.
        rec.setCode(salerecord::StoredTable);
        r_.tableSeen = true;
        // With the setting on, the table number is in tenths: 123 is table 12.3.
        const bool oneDecimal = tillstore::SystemSettings().view().u8(682) != 0;
        table_ = oneDecimal ? float(rec.value() * 0.1) : float(rec.value());
        show(oneDecimal ? QString::asprintf("%s %.1f", "Table", double(table_))
                        : QString::asprintf("%s %.0f", "Table", double(table_)));
        break;
    }
    case RecordKind::PriceLevel: priceLevel(rec); break;
    case RecordKind::TimeStamp:
        // From here on loyalty conditions, clock entries and reports use this time.
        rec.timeStamp(r_.time, r_.date);
        if (headerPending_) {
            saleHeaderLine(block.saleNumber());
            headerPending_ = false;
        }
        break;
    case RecordKind::ClerkMember:
        // The first member number that is not zero stays for the sale, and likewise the first
        // clerk: clerk records of 0, 5 and 7 leave clerk 5.
        if (rec.amount() != 0 && r_.memberNumber == 0) r_.memberNumber = rec.amount();
        if (r_.clerk == 0) {
            itemClerk_ = rec.value();
            if (rec.value() != 0) r_.clerk = rec.value();
        }
        break;
    case RecordKind::ButtonLevy: {
        // The pair is the next record, in this block or the first of the next.
        const int count = block.recordCount();
        // A levy record says nothing without its pair. If it ends the sale, or the next block is
        // empty, it is passed over and nothing is skipped.
        if (i + 1 < count) {
            buttonLevy(rec, block.record(i + 1));
            skipNext_ = true;
        } else if (size_t(blockIndex + 1) < r_.blocks.size()) {
            const SaleBlock next = BufferedSaleBlock(platform::ByteView(r_.blocks[size_t(blockIndex + 1)])).block();
            if (next.recordCount() > 0) {
                buttonLevy(rec, next.record(0));
                skipNext_ = true;
            }
        }
        break;
    }
    case RecordKind::TextItem: textItem(rec); break;
    case RecordKind::Item: item(rec); break;
    case RecordKind::LoyaltyEntry:
    case RecordKind::Nothing: break;
    }
}

// Sorts a media record by number. Discounts, rounding and counted taxes change the sale total,
// tenders change the tender total, and some numbers carry no money at all. The special cases
// return early; what falls through is a tender.
void Walk::media(SaleRecord rec) {
    headerPending_ = true;
    const uint16_t m = rec.value();
    const Money amount = Money::fromCents(rec.amount());
    // No return here: the amount is also handled as a tender below. Making the member the account,
    // when none is set, leads finish() into its account branch.
    if (m == media::MemberCredit || m == media::MemberDebit) {
        r_.memberCreditDebit += amount;
        if (r_.memberNumber != 0 && r_.accountNumber == 0) r_.accountNumber = r_.memberNumber;
    }
    if (m == media::Rounding || m == media::Discount) {
        show(QLatin1String("    ") + NameText16(mediaName(m)) + QLatin1Char(' ') + money(-amount), true);
        // Same sign as a tender: items of 10.00 make the total -10.00, and a discount of 100 cents
        // brings it to -9.00. The line shows the amount negated, as -1.00.
        r_.saleTotal += amount;
        tillstore::LoyaltyConditionPercent(r_.time, r_.date, entry_, area_, in_.loyaltyEntries, 0, rec.amount(),
                                           r_.pointsBase);
        // Media 0 is stored as 9995, while rounding keeps its own number.
        mediaRow(m == media::Discount ? media::DiscountStored : m, rec.amount());
        return;
    }
    if (m >= media::CountedTaxFirst && m <= media::CountedTaxLast) {
        // The sub-total is shown before the tax is added, so it leaves this tax out.
        showSubTotal();
        show(QLatin1String("    ") + NameText16(mediaName(m)) + QLatin1Char(' ') + money(-amount), true);
        r_.saleTotal += amount;
        tillstore::LoyaltyConditionPercent(r_.time, r_.date, entry_, area_, in_.loyaltyEntries, 0, rec.amount(),
                                           r_.pointsBase);
        mediaRow(m, rec.amount());
        return;
    }
    // These taxes are shown in braces and stored as rows, but stay out of both totals.
    if (m >= media::ShownTaxFirst && m <= media::ShownTaxLast) {
        show(QLatin1String("   {") + NameText16(mediaName(m)) + QLatin1Char(' ') + money(-amount) + '}', true);
        mediaRow(m, rec.amount());
        return;
    }
    if (m == media::MemberPointsBalance || m == media::AccountBalance) return;
    if (m == media::Account) {
        // The amount field is the account number here, not money, so neither a total nor a row may
        // come from it.
        r_.accountNumber = rec.amount();
        accountPaymentPending_ = true;
        return;
    }
    // Redeemed points are noted and the record then goes on as a tender.
    if (m == media::MemberRedeem)
        tillstore::AddMemberRedeemEntry(entry_, in_.loyaltyEntries, rec.amount(), r_.redeemTotal);
    if (accountPaymentPending_) {
        show(QStringLiteral("    Account Payment:"));
        r_.tenderTotal += amount;
        accountPaymentPending_ = false;
    } else {
        showSubTotal();
        // Media 100 gets its line and its row, but does not count towards what was paid.
        if (m != media::NotCounted) r_.tenderTotal += amount;
    }
    show(QLatin1String("    ") + NameText16(mediaName(m)) + QLatin1Char(' ') + money(amount), true);
    mediaRow(m, rec.amount());
}

// The quantity is unsigned in the record and takes its sign from the price, so a negative price
// gives a negative quantity in the stock update and the row.
void Walk::item(SaleRecord rec) {
    const Money line = tillstore::LineTotal(rec.value(), rec.amount());
    r_.saleTotal -= line;
    const double quantity = tillstore::DecodeScaledNumber(rec.value(), rec.amount() < 0 ? -1 : 1);
    QString name;
    uint8_t instruction = 0;
    // The drink count goes in here and in textItem(), and finish() writes it to the drink log when
    // it is not zero.
    tillstore::PLUItemName(areaRecord_, r_.drinkCount, rec.code(), int32_t(tillstore::RoundHalfUp(quantity)), name,
                           instruction);
    // The line total stays 64-bit: a 32-bit till price times a scaled
    // quantity can pass 2^31 cents.
    const int64_t lineCents = line.cents(Rounding::HalfUp);
    const int multiplier = tillstore::LoyaltyConditionPercent(r_.time, r_.date, entry_, area_, in_.loyaltyEntries,
                                                              rec.code(), lineCents, r_.pointsBase);
    r_.stockUpdates.push_back({float(quantity), rec.code(), area_, QString()});
    // A one-item level wins over the sale's level and is cleared straight after, so the following
    // item is back on priceLevel_.
    const int level = mappedLevel(oneItemLevel_ ? oneItemLevel_ : priceLevel_);
    oneItemLevel_ = 0;
    r_.itemStatements.push_back({itemsSql(),
                                 {QVariant(), rec.code(), twoDecimals(quantity), qlonglong(lineCents), itemClerk_, level,
                                  multiplier, QString()},
                                 true});
    const Money unit = Money::fromCents(rec.amount());
    // A single piece fits on one line. An instruction item is indented one space more, and without
    // a price only its name is shown.
    if (rec.value() == 1) {
        if (instruction)
            show(rec.amount() == 0 ? QLatin1String("     ") + NameText16(name)
                                   : QLatin1String("     ") + NameText16(name) + money(unit), true);
        else
            show(QLatin1String("    ") + NameText16(name) + QLatin1Char(' ') + money(unit), true);
    } else {
        show(QLatin1String("    ") + NameText16(name));
        if (!(instruction && rec.amount() == 0))
            show(QLatin1String("    ") + QuantityText(rec.value(), rec.amount() < 0 ? -1 : 1) +
                     QLatin1String(" @") + AmountText(unit, 9, true) + QLatin1Char(' ') + money(line),
                 true);
    }
}

// The code field says "text item", so the PLU is in the value field. The item counts as one piece
// at price 0 with multiplier 100 and does not change the sale total.
void Walk::textItem(SaleRecord rec) {
    uint8_t instruction = 0;
    tillstore::PLUItemName(areaRecord_, r_.drinkCount, rec.value(), 1, pendingTextName_, instruction);
    r_.stockUpdates.push_back({1.0f, rec.value(), area_, QString()});
    const int level = mappedLevel(oneItemLevel_ ? oneItemLevel_ : priceLevel_);
    oneItemLevel_ = 0;
    // One value short of the statement's eight placeholders; the row is queued only after record()
    // has added the text.
    pendingText_ = {itemsSql(), {QVariant(), rec.value(), 1, 0, itemClerk_, level, 100}, true};
    cardText_ = IsCardNumberPLU(rec.value());
    collecting_ = true;
    text_.clear();
}

// The hundreds tell how far a level reaches: 2 sets level 2 for the sale and in the till record,
// 102 sets it for the sale only, and 203 sets level 3 for the next item.
void Walk::priceLevel(SaleRecord rec) {
    const uint16_t v = rec.value();
    // The till's own level: the record in memory only, as the till set it.
    if (v < 100 && in_.tillRecord) till().setScheduledPriceLevel(v & 0xFF);
    if (v >= 200) {
        oneItemLevel_ = v % 100;
    } else {
        priceLevel_ = v % 100;
        // A new sale level also cancels a one-item level that no item has used yet.
        oneItemLevel_ = 0;
    }
}

// Enters a clock-in or clock-out through RecordClerkClock at once and queues the answer to the
// till for after the commit. The seen flags are set whatever the outcome.
void Walk::clock(SaleRecord rec, bool in, uint16_t code) {
    const int32_t clerk = eventClerk(rec.amount());
    // Copied before a refusal sets the record's amount to 0, so the journal and the lines at the
    // end still show the number the till sent.
    const int32_t whole = rec.amount();
    const uint16_t low = uint16_t(whole);
    // The job is part of the code: 65025 is job 1 and 65279 is job 255. A plain clock-in has job
    // 0.
    const uint16_t job = in && code != event::ClockIn ? uint16_t(code - event::JobCodeBase) : 0;
    const int result = tillstore::RecordClerkClock(in ? 0 : 1, job, r_.time, r_.date, clerk, tillId_, area_);
    if (in) {
        r_.clockInSeen = true;
        if (result == tillstore::ClockDone) {
            answer(QStringLiteral("Successful"));
        } else if (result == tillstore::ClockRejected) {
            answer(QStringLiteral("Already clocked in!"));
            journalLater(QStringLiteral("Already clocked in, clerk %1").arg(whole));
            // Goes into the block copy, so whoever reads the blocks after the walk finds 0 for a
            // refused entry. An invalid clerk leaves the amount as it was.
            rec.setAmount(0);
        } else {
            answer(QStringLiteral("Invalid clerk!"));
            journalLater(QStringLiteral("Invalid clerk, clerk %1").arg(whole));
        }
        show(QStringLiteral("  Clock In"));
    } else {
        r_.clockOutSeen = true;
        if (result == tillstore::ClockRejected) {
            answer(QStringLiteral("Not currently clocked in!"));
            journalLater(QStringLiteral("No Clock Out: Not currently clocked in, clerk %1").arg(whole));
            rec.setAmount(0);
        } else if (result != tillstore::ClockDone) {
            answer(QStringLiteral("Invalid clerk!"));
            journalLater(QStringLiteral("No Clock Out: Invalid clerk, clerk %1").arg(whole));
        } else if (code == event::ClockOutPlain) {
            // done, no answer
        } else if (code == event::ClockOutTips && tillstore::ClerkShiftNeedsTips(clerk)) {
            const uint16_t till = tillId_;
            r_.afterCommit.add([till, clerk] {
                tillstore::SendTillInputPrompt(till, 0, uint32_t(clerk), QStringLiteral("Enter Cash Tips?"), 1);
            });
        } else {
            // The clock-off record lies one second after the sale.
            if (++r_.time.second >= 60) {
                r_.time.second = 0;
                if (++r_.time.minute >= 60) {
                    r_.time.minute = 0;
                    if (++r_.time.hour > 23) {
                        r_.time.hour = 0;
                        tillstore::NextDay(r_.date);
                    }
                }
            }
            answer(QStringLiteral("Successful"));
            const TimeRecord t = r_.time;
            const DateRecord d = r_.date;
            clockRecord(0, t, d, clerk);
            // Only two codes get this far: 65486 asks for kind 7, and 65487 without a tips prompt
            // for kind 6.
            const ReportRequest q = report(clerk, code == event::ClockOut ? 7 : 6, 0, 1, uint16_t(clerk));
            r_.afterCommit.add([q] { LaunchConsolidatedReport(q); });
        }
        show(QStringLiteral("  Clock Out"));
    }
    if (in_.showSaleLines) tillstore::LogClerkName(low, true);
    show(QLatin1String("    Clerk Number ") + QString::number(low));
}

// Sorts an event by its code; each group returns, and a code that no group claims ends as a till
// exception. Reports and messages are queued, while clock entries are made during the walk.
void Walk::eventRecord(SaleRecord rec, SaleBlock) {
    const uint16_t code = rec.value();
    const int32_t clerk = eventClerk(rec.amount());
    if (code == event::JournalMode) {
        if (!in_.tillRecord || till().kitchenMode() == 0) return;
        uint8_t* record = in_.tillRecord;
        const uint16_t till = tillId_, area = area_;
        // The action keeps the pointer to the till record, not a copy, so that record must stay
        // valid until the actions have run. The till is looked up at that time too, and nothing is
        // sent if it is no longer found.
        r_.afterCommit.add([record, till, area] {
            tillstore::SRMStruct endpoint;
            tillstore::TActiveTills* online = tillstore::OnlineTills();
            if (!online || !online->FindTill(till, endpoint)) return;
            if (services().sendJournalMode)
                services().sendJournalMode(record, endpoint, area);
            else
                platform::postJournalOnly(
                    QStringLiteral("Journal mode not sent: no update service, till %1").arg(till));
        });
        return;
    }
    if (code == event::ClockIn || (code >= event::ClockInJobFirst && code <= event::ClockInJobLast)) {
        clock(rec, true, code);
        return;
    }
    if (code == event::ClockOut || code == event::ClockOutTips || code == event::ClockOutPlain) {
        clock(rec, false, code);
        return;
    }
    if (code >= event::TimeAttendanceFirst && code <= event::TimeAttendanceLast) {
        // The first two codes share a kind: 65488 and 65489 give 3, 65490 gives 2, 65491 gives 1
        // and 65492 gives 0.
        static constexpr int kinds[5] = {3, 3, 2, 1, 0};
        const ReportRequest q = report(clerk, kinds[code - event::TimeAttendanceFirst], 0, 0, r_.clerk);
        r_.afterCommit.add([q] { LaunchTimeAttendanceReport(q); });
        return;
    }
    if (code >= event::ConsolidatedFirst && code <= event::ConsolidatedLast) {
        static constexpr int kinds[6] = {4, 5, 2, 3, 1, 0};
        // The 24 codes are four option pairs of six kinds. For 65500, n is 7, so the group is 1
        // with options 0 and 1, and the kind is kinds[1], which is 5.
        const int n = code - event::ConsolidatedFirst;
        const int group = n / 6;  // (1,1) (0,1) (1,0) (0,0)
        const uint8_t a = (group == 0 || group == 2) ? 1 : 0;
        const uint8_t b = group < 2 ? 1 : 0;
        const ReportRequest q = report(clerk, kinds[n % 6], a, b, r_.clerk);
        r_.afterCommit.add([q] { LaunchConsolidatedReport(q); });
        return;
    }
    if (code == event::ClockKind2 || code == event::ClockKind1 || code == event::ClockKind0) {
        const uint8_t kind = code == event::ClockKind2 ? 2 : code == event::ClockKind1 ? 1 : 0;
        // Kind 2 is written with clerk 0, whatever the amount says.
        const int32_t who = code == event::ClockKind2 ? 0 : clerk;
        const TimeRecord t = r_.time;
        const DateRecord d = r_.date;
        clockRecord(kind, t, d, who);
        return;
    }
    if (code == event::LogOff || code == event::LogOn) {
        int32_t key = rec.amount();
        tillstore::NextLinkedKeyIndex(key, tillId_);
        // The key index replaces the amount in the block copy, so later readers of the blocks get
        // the index.
        rec.setAmount(key);
        show(code == event::LogOff ? QStringLiteral("    Log Off") : QStringLiteral("    Log On"));
        return;
    }
    if (code >= event::ReservedFirst && code <= event::ReservedLast) return;
    // The clerk is the one known at this point of the sale; a clerk record further on does not
    // change the message.
    const uint16_t till = tillId_, area = area_, saleClerk = r_.clerk;
    const TimeRecord t = r_.time;
    const DateRecord d = r_.date;
    r_.afterCommit.add([code, till, t, d, area, saleClerk] {
        if (services().processPriorityMessage)
            services().processPriorityMessage(code, till, t, d, area, saleClerk, QString());
        else
            platform::postJournalOnly(
                QStringLiteral("Till exception %1 not handled: no exception service, till %2").arg(code).arg(till));
    });
}

// Two records make one levy: the first holds the sequence number and the balance, the second the
// levy code and the button. Whatever the code, the removal of the button's pending updates is
// queued at the end.
void Walk::buttonLevy(SaleRecord rec, SaleRecord pair) {
    const int32_t balanceCents = rec.amount();
    const uint16_t sequence = rec.value();
    const uint16_t code = pair.value();
    const int32_t button = pair.amount();
    int levyKind = 0;
    auto levyLines = [&](const char* first, int levy) {
        show(QString::asprintf("%s %lu", first, (unsigned long)uint32_t(button)));
        show(QLatin1String("    Levy Number:   ") + QString::number(uint16_t(levy)));
        show(QString::asprintf("%s ", "    Levy Balance: ") + money11(Money::fromCents(balanceCents)), true);
    };
    if (code == levy::Cancelled) {
        show(QLatin1String("    Cancelled Button: ") + QString::number((unsigned long)uint32_t(button)));
        // The negative kinds are the codes read as signed 16-bit numbers: 65519 - 65536 = -17, and
        // 65518 gives -18.
        levyKind = -17;
    } else if (code == levy::Unverified) {
        show(QLatin1String("    Unverified Update: ") + QString::number((unsigned long)uint32_t(button)));
        levyKind = -18;
    } else if (code >= levy::ChargeFirst && code <= levy::ChargeLast) {
        // Codes 65504 to 65510 become levies 0 to 6, for example 65504 - 65536 + 32 = 0.
        levyKind = code - 65536 + 32;
        show(QString::fromLatin1(Separator));
        show(QStringLiteral("    Levy Charge:     ") + money(-(r_.saleTotal + r_.tenderTotal)), true);
        show(QString());
        show(QLatin1String("    Button Number: ") + QString::number((unsigned long)uint32_t(button)));
        show(QLatin1String("    Levy Number:   ") + QString::number(uint16_t(levyKind)));
        show(QString::asprintf("%s ", "    Levy Balance: ") + money11(Money::fromCents(balanceCents)), true);
    } else if (code >= levy::UpdateFirst && code <= levy::UpdateLast) {
        // Codes 65511 to 65515 become levies 0 to 4.
        levyKind = code - 65536 + 25;
        levyLines("    Button Update:", levyKind);
    } else {
        levyKind = code;
        levyLines("    Button Update:", levyKind);
    }
    // Runs after the Walk is gone, so it holds plain values and asks for the record stores again.
    r_.afterCommit.add([button, levyKind, sequence] {
        if (auto* stores = tillstore::RecordStores::instance())
            tillstore::RemoveButtonUpdates(button, levyKind, sequence, stores->tills(), nullptr, true);
    });
}

// Closes the sale once all records are in: drink log, change or account charge, balances, and last
// the header row, which needs the results of the steps before it.
void Walk::finish() {
    if (r_.drinkCount != 0) {
        // Adds to the newest log row of this sale number and till, since numbers can come round
        // again. The number and till are bound twice, for the outer condition and for the inner
        // select.
        const QString sql = QStringLiteral(
            "update tblDrinkLog\r\nset Drinks = Drinks + ?\r\nwhere RefID = ? and TillID = ? and id in (select id from "
            "tblDrinkLog where RefID = ? and TillID = ? order by DateTime DESC limit 1)");
        r_.drinkLog = SaleStatement{sql,
                                    {twoDecimals(r_.drinkCount), lastSaleNumber_, lastSlotTill_, lastSaleNumber_,
                                     lastSlotTill_},
                                    false};
    }
    const Money sum = r_.saleTotal + r_.tenderTotal;
    const int64_t sumCents = sum.cents(Rounding::HalfUp);
    if (r_.accountNumber == 0) {
        // Above zero, more was paid than was due: items of 8.00 and cash of 10.00 leave 2.00,
        // shown as change and stored as -200. The change row is written for a sum of zero as well.
        if (sum > Money()) {
            show(QString::fromLatin1(Separator));
            show(QStringLiteral("    Change:          ") + money(sum), true);
        }
        mediaRow(media::SaleChangeStored, -sumCents);
    } else {
        // With an account the open sum goes to it: items of 8.00 without a tender leave -8.00,
        // shown as a charge of 8.00 and stored as 800. The change row is then 0.
        if (!sum.isZero()) {
            show(QString::fromLatin1(Separator));
            show(QStringLiteral("    Account Charge:  ") + money(-sum), true);
            show(QString());
            mediaRow(media::Account, -sumCents);
        }
        mediaRow(media::SaleChangeStored, 0);
        // Called even when no lines are shown, because the header row below stores the balance.
        tillstore::LogAccountBalance(uint32_t(r_.accountNumber), r_.accountBalance, in_.showSaleLines);
        // An account equal to the member number is left out here, as the loyalty line shows that
        // number.
        if (r_.accountNumber != r_.memberNumber)
            show(QLatin1String("    Account Number ") + QString::number((unsigned long)uint32_t(r_.accountNumber)));
    }
    if (r_.memberNumber != 0) {
        show(QString());
        r_.memberCollectsPoints = tillstore::LogMemberBalance(uint32_t(r_.memberNumber), r_.memberPoints, in_.showSaleLines);
        // A member who collects no points gets none, so the sums built up during the walk are
        // cleared before the header is made.
        if (r_.memberCollectsPoints == 0) {
            r_.pointsBase = 0;
            r_.redeemTotal = 0;
        }
        show(QLatin1String("    Loyalty Number ") + QString::number((unsigned long)uint32_t(r_.memberNumber)));
    }
    if (r_.clerk != 0) {
        show(QString());
        if (in_.showSaleLines) tillstore::LogClerkName(r_.clerk, true);
        show(QLatin1String("    Clerk Number ") + QString::number(r_.clerk));
    }

    QDateTime when(QDate(r_.date.year, r_.date.month, r_.date.day),
                   QTime(r_.time.hour, r_.time.minute, r_.time.second, 0));
    // A date that does not exist, such as one of zeros, would give the header no usable time, so
    // the current time is stored instead.
    if (!when.isValid()) when = QDateTime::currentDateTime();
    const double awarded =
        r_.memberNumber != 0 && r_.memberCollectsPoints != 0
            ? twoDecimals(tillstore::NegatedHundredths(int32_t(tillstore::RoundHalfUp(r_.pointsBase)),
                                                       int32_t(tillstore::RoundHalfUp(r_.redeemTotal))))
            : 0.0;
    r_.header = SaleStatement{headerSql(),
                              {platform::timestampText(when), lastSaleNumber_, lastSlotTill_, area_, mappedLevel(priceLevel_), r_.clerk,
                               r_.memberNumber, r_.accountNumber, awarded, double(table_), r_.accountBalance},
                              false};
}

} // namespace

// The list is moved out before the first action runs, so an action may add another without
// disturbing the loop; the new one waits for the next call.
void AfterCommit::run() {
    auto actions = std::move(actions_);
    actions_.clear();
    for (auto& a : actions) a();
}

bool ScanSaleInfo(const ScanInput& input, ScanResult& result) {
    // The walk adds to totals and lists, so it has to start from an empty result, even when the
    // caller uses one again.
    result = ScanResult();
    Walk walk(input, result);
    if (walk.run()) return true;
    // No action of a sale that could not be loaded may reach a till or a report.
    result.afterCommit.drop();
    return false;
}

// Fills in the fields that come from the stored sale and leaves the others, such as the till
// record and the switch for sale lines, at their defaults for the caller to set.
ScanInput ScanInputFor(const SaleToStore& s, platform::ByteView loyaltyEntries) {
    ScanInput in;
    in.bufferHandle = s.sale.bufferHandle;
    in.blockCount = s.sale.blockCount;
    in.tillName = s.sale.till ? s.sale.till->tillName : QString();
    // The pointer is shared with the till, so the area that run() writes back arrives there.
    in.areaNumber = s.sale.till ? s.sale.till->areaNumber : nullptr;
    in.loyaltyEntries = loyaltyEntries;
    return in;
}

// Replaces the whole set, including a journal mode sender installed earlier, so this call has to
// come before InstallJournalModeSender.
void InstallSaleWalkServices(SaleWalkServices s) { services() = std::move(s); }

void InstallJournalModeSender(
    std::function<void(uint8_t* tillRecord, const tillstore::SRMStruct& endpoint, uint16_t area)> send) {
    services().sendJournalMode = std::move(send);
}

} // namespace sales
