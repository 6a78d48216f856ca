#pragma once
// The sale journal: one text line per sale record, each starting with a
// record-type letter and its fields separated by ", " (H time stamp, I item,
// S text item, T tender, R rounding, A account, M member, C clerk, P price
// level, D table, B button levy, E/F/N/L events, ";Foreign Currency").
// The file-mode store calls JournalMake once per block of a sale, in block
// order, on the blocks as the walk mended them, and writes the text to the
// day's audit journals with the sale. Account charges met on the way are
// collected for the account charge file (accountcharge.h).
//
// A SaleJournal lives for one sale. Each line goes to the sink whole or not
// at all; a sink that refuses a line stops the call with false after a
// journal line that names the write ("FW_Sale, JournalFile write fail n").
// Lines written before a failure stay written.
//
// Card numbers: the text of the card-number PLU is journalled with every
// digit but the last four masked.
//
// Main thread, inside SaleLock().

#include <cstdint>
#include <functional>
#include <vector>
#include <QByteArray>
#include "platform/money.h"
#include "sales/accountcharge.h"
#include "sales/salerecords.h"
#include "tillstore/daterecords.h"

namespace sales {

// C printf formatting into single-byte text (arguments of %s are bytes).
QByteArray FormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every digit but the last four becomes '*'; other bytes are kept.
QByteArray MaskCardNumber(const QByteArray& text);
// True when the PLU is the one whose text item carries a card number.
bool IsCardNumberPLU(uint16_t plu);

// A sale whose time stamp lies outside [start, end) is left out.
struct JournalDayRange {
    tillstore::TimeRecord endTime;
    tillstore::DateRecord endDate;
    tillstore::TimeRecord startTime;
    tillstore::DateRecord startDate;
    // 24:00 on the date, from 00:00:00 on a date of zeros: no sale is left out.
    static JournalDayRange WholeDayOf(const tillstore::DateRecord& date);
};

// What the store keeps for the whole sale between the calls.
struct SaleJournalCarry {
    bool accountLinePending = false;
    QByteArray accountLine;  // "A, <account>" until completed
    int32_t member = 0;
    platform::Money runningTotal;
};

class SaleJournal {
public:
    using Sink = std::function<bool(const QByteArray& line)>;
    explicit SaleJournal(Sink sink) : sink_(std::move(sink)) {}

    // header: used when its code is the sale header (first block); stamp:
    // used when its code is a time stamp, then its code is set to 0;
    // memberPoints: used when its code is the member points record. block:
    // its records (the count byte, at most 31 walked); a foreign currency
    // tender is changed to media 1 in it. next: the sale's next block, for
    // a button levy record that ends this one (null for the last block).
    bool JournalMake(SaleRecord header, SaleRecord stamp, SaleRecord memberPoints, SaleBlock block,
                     const SaleBlock* next, const JournalDayRange& range, SaleJournalCarry& carry);

    // Completes the pending account line with the running total.
    static void CompleteAccountLine(SaleJournalCarry& carry);

    // The account charges met so far (none while the account file is off).
    const std::vector<AccountCharge>& charges() const { return charges_; }

private:
    bool put(int n, const QByteArray& line);
    bool timeStampLine(int n, SaleRecord stamp, const JournalDayRange& range, bool& skipped);
    bool media(SaleRecord rec, SaleJournalCarry& carry);
    bool event(SaleRecord rec);
    bool buttonLevy(SaleRecord rec, SaleRecord pair, const SaleJournalCarry& carry);
    void charge(uint32_t account, platform::Money amount);

    Sink sink_;
    std::vector<AccountCharge> charges_;
    // The current sale.
    uint16_t tillId_ = 0, area_ = 0;
    uint32_t saleNumber_ = 0;
    tillstore::TimeRecord time_;
    tillstore::DateRecord date_;
    // Item text still to copy, and the masked card text being collected.
    int32_t textDue_ = 0;
    bool cardText_ = false;
    QByteArray card_;
    // Set when a time stamp fell outside the day: the rest of the sale is
    // left out.
    bool skipSale_ = false;
    // The first record of the next block was taken as a button levy's pair.
    bool pairTaken_ = false;
    // The call's clerk and account.
    uint16_t clerk_ = 0;
    int32_t account_ = 0;
};

} // namespace sales
