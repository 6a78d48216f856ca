/*
 * Turns the 8-byte records of stored sales into the text lines of the sales journal, one
 * JournalMake call per block. Blocks must come in file order, each with its successor when there
 * is one, because item text, levy pairs and skipped sales can run across a block's end; members
 * and the caller's SaleJournalCarry keep that state between calls. Media, event and levy records
 * go to their own methods, and finished lines leave through put, whose failure ends the call with
 * false. Amounts for accounts are also gathered in a list of charges.
 */
#include "sales/salejournal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include "platform/cp1252.h"
#include "platform/decimaltext.h"
#include "sales/linetexts.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"

namespace sales {

using platform::Money;

namespace {

double money(int32_t cents) { return Money::fromCents(cents).toDouble(); }

bool journalSeconds() { return tillstore::SystemSettings().saleTimeSeconds() != 0; }
// The settings block's byte 27: clock events of unknown clerks stay out.
bool clockFilter() { return tillstore::SystemSettings().refuseUnknownClockOnOff() != 0; }

bool isClockEvent(uint16_t code) {
    return code == event::ClockOut || code == event::ClockOutTips || code == event::ClockIn ||
           code == event::ClockOutPlain;
}

// The second field of a "P" line: the 16-bit field at offset 33 of the
// discount type the level names, when there is one.
bool discountLevel(uint16_t value, uint16_t& field) {
    // The last two decimal digits choose the discount type, with 21 to 40 standing for types 1 to
    // 20: a value of 125 gives 25 and so type 5. On false the field is left as it was, and the
    // caller writes the shorter line.
    const int n = value % 100;
    if (n < 21 || n > 40) return false;
    auto* stores = tillstore::RecordStores::instance();
    if (!stores) return false;
    uint8_t* r = tillstore::FindRecordByNumber(uint16_t(n - 20), stores->store(tillstore::StoreKind::DiscountType));
    if (!r) return false;
    const tillstore::DiscountTypeStruct d(platform::ByteView(r, tillstore::DiscountTypeStruct::Size));
    if (d.number() == 0) return false;
    field = d.priceLevel();
    return true;
}

// A journal line of whole numbers, scaled quantities and cents written as
// printf writes them, digit by digit; a value whose text is not plainly its
// digits tells the caller, which leaves the line to FormatLine.
class LineBytes {
public:
    LineBytes& text(const char* t) {
        while (*t) letter(*t++);
        return *this;
    }
    LineBytes& letter(char c) {
        // The small array gathers characters and is emptied into the byte array when full, so a
        // line may be longer than 96 bytes.
        if (n_ == int(sizeof buf_)) flush();
        buf_[n_++] = c;
        return *this;
    }
    // %u, or %<width>u (blank-padded) or %.<width>u (zero-padded); widths
    // up to 12.
    LineBytes& number(uint64_t v, int width = 0, char fill = ' ') {
        char d[32];
        const char* const end = platform::SpellPadded(v, width, fill, d);
        for (const char* c = d; c != end; ++c) letter(*c);
        return *this;
    }
    // %g of the scaled quantity's value where that is plainly its digits
    // (CertainScaled); false, writing nothing, for the others.
    bool scaled(uint16_t value) {
        ScaledParts parts;
        if (!CertainScaled(value, parts)) return false;
        number(uint64_t(parts.whole));
        // The padding keeps leading zeros of the fraction: whole 2, fraction 5 and two digits give
        // 2.05, not 2.5.
        if (parts.fractionDigits > 0) letter('.').number(uint64_t(parts.fraction), parts.fractionDigits, '0');
        return true;
    }
    // %.2f of the amount as a double (units / 10000) where its cents are
    // certain (CertainCents); false, writing nothing, for the others.
    bool cents(Money amount) {
        bool negative = false;
        int64_t c = 0;
        if (!CertainCents(amount, negative, c)) return false;
        if (negative) letter('-');
        // The sign is written apart from the digits, so a negative amount of 105 cents becomes
        // -1.05.
        number(uint64_t(c / 100)).letter('.').number(uint64_t(c % 100), 2, '0');
        return true;
    }
    QByteArray bytes() {
        // Text still in the array must be moved over first, or the end of the line would be lost.
        flush();
        return bytes_;
    }

private:
    void flush() {
        bytes_.append(buf_, n_);
        n_ = 0;
    }
    char buf_[96];
    int n_ = 0;
    QByteArray bytes_;
};

} // namespace

QByteArray FormatLine(const char* format, ...) {
    // A journal line fits the buffer on the stack, so it is formatted once;
    // only a longer one is formatted again at its length.
    char line[256];
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so a second pass needs its own copy, taken
    // beforehand.
    va_copy(again, ap);
    const int n = std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    QByteArray out;
    // vsnprintf returns the length without the closing zero: 255 characters still fit, 256 take
    // the second pass. An empty result or a formatting error gives an empty line.
    if (n > 0 && size_t(n) < sizeof line) {
        out = QByteArray(line, n);
    } else if (n > 0) {
        out = QByteArray(n, '\0');
        std::vsnprintf(out.data(), size_t(n) + 1, format, again);
    }
    va_end(again);
    return out;
}

// Walks from the end, keeps the last four digits and stars the digits before them; other
// characters stay and are not counted. 1234 567890 becomes **** **7890, and a text with four
// digits or fewer is unchanged.
QByteArray MaskCardNumber(const QByteArray& text) {
    QByteArray out = text;
    int keep = 4;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (out[i] < '0' || out[i] > '9') continue;
        if (keep > 0)
            --keep;
        else
            out[i] = '*';
    }
    return out;
}

// The credit setup's card-number PLU (the settings block's long at 2564).
bool IsCardNumberPLU(uint16_t plu) {
    const int32_t card = tillstore::SystemSettings().cardTypeChoice();
    // A setting of 0 means that no PLU is chosen, so PLU 0 never matches.
    return card != 0 && card == int32_t(plu);
}

JournalDayRange JournalDayRange::WholeDayOf(const tillstore::DateRecord& date) {
    JournalDayRange r;
    // Sets the end of the range alone; the start keeps the defaults of JournalDayRange.
    r.endTime = {0, 0, 24};
    r.endDate = date;
    return r;
}

// Closes the line that media() opened as the letter A and the account number: "A, 120" with a
// running total of 12.50 becomes "A, 120, 12.50". Callers check that a line is pending and the
// total is not zero, then write it themselves.
void SaleJournal::CompleteAccountLine(SaleJournalCarry& carry) {
    carry.accountLine += FormatLine(", %.2f\n", carry.runningTotal.toDouble());
    carry.accountLinePending = false;
}

bool SaleJournal::put(int n, const QByteArray& line) {
    // Having no sink counts as a failed write. The number n goes into the activity line and tells
    // which kind of write failed.
    if (sink_ && sink_(line)) return true;
    platform::postJournalOnly(QStringLiteral("FW_Sale, JournalFile write fail %1").arg(n));
    return false;
}

void SaleJournal::charge(uint32_t account, Money amount) {
    if (AccountFileOff()) return;
    // Takes time, date, area, clerk and sale number from the members, so the records that set them
    // must have been read before the charge.
    charges_.push_back({time_, date_, area_, clerk_, uint16_t(saleNumber_), account, amount});
}

bool SaleJournal::timeStampLine(int n, SaleRecord stamp, const JournalDayRange& range, bool& skipped) {
    // Time and date are taken over even when the sale lies outside the range. In that case no line
    // is written, and skipSale_ drops the sale's remaining records until the next header.
    stamp.timeStamp(time_, date_);
    skipped = !tillstore::DateTimeInRange(time_, date_, range.endTime, range.endDate, range.startTime, range.startDate);
    if (skipped) {
        skipSale_ = true;
        return true;
    }
    // "%c, %hu, %lu, %2hu, %2hu, %.2hu, %.2hu, %4hu, %hu" and ", %2hu" of the seconds.
    LineBytes line;
    // Till 3, sale 41 at 9:05 on 7 March 2024 in area 2 gives "H, 3, 41,  9,  5, 07, 03, 2024, 2":
    // hour and minute are padded with a blank, day and month with a zero.
    line.text("H, ").number(tillId_).text(", ").number((unsigned long)saleNumber_).text(", ");
    line.number(time_.hour, 2).text(", ").number(time_.minute, 2).text(", ");
    line.number(date_.day, 2, '0').text(", ").number(date_.month, 2, '0').text(", ");
    line.number(date_.year, 4).text(", ").number(area_);
    if (journalSeconds()) line.text(", ").number(time_.second, 2);
    line.letter('\n');
    return put(n, line.bytes());
}

bool SaleJournal::JournalMake(SaleRecord header, SaleRecord stamp, SaleRecord memberPoints, SaleBlock block,
                              const SaleBlock* next, const JournalDayRange& range, SaleJournalCarry& carry) {
    clerk_ = 0;
    account_ = 0;
    int32_t points = 0;
    bool lineStart = true;

    if (header.code() == salerecord::SaleHeader) {
        // An account line left open by the sale before is finished first, while the running total
        // still belongs to that sale; the reset below would lose it.
        if (carry.accountLinePending && !carry.runningTotal.isZero()) {
            CompleteAccountLine(carry);
            if (!put(1, carry.accountLine)) return false;
        }
        textDue_ = 0;
        cardText_ = false;
        skipSale_ = false;
        saleNumber_ = header.value();
        // The amount packs two numbers, the till in the low 16 bits and the area in the high 16:
        // 0x00020003 is till 3, area 2.
        tillId_ = uint16_t(uint32_t(header.amount()) & 0xFFFF);
        area_ = uint16_t(uint32_t(header.amount()) >> 16);
        carry.member = 0;
        carry.runningTotal = Money();
    }
    if (stamp.code() == salerecord::TimeStamp) {
        bool skipped = false;
        if (!timeStampLine(2, stamp, range, skipped)) return false;
        // The record is a view, so this clears the code in the caller's bytes and a further call
        // with the same stamp writes no second H line.
        stamp.setCode(0);
    }

    // The count byte comes from the stored block and may exceed what a block holds; the limit
    // keeps the loop inside it.
    const int count = std::min<int>(block.recordCountByte(), saleblock::MaxRecords);
    int i = 0;
    // The previous call already used this block's first record as the second half of a levy, so
    // reading starts at the next one.
    if (pairTaken_) {
        pairTaken_ = false;
        i = 1;
    }
    for (; i < count; ++i) {
        const SaleRecord rec = block.record(i);
        const uint16_t code = rec.code();
        if (skipSale_ && code != salerecord::SaleHeader) continue;
        // Text has no record codes of its own, so while text is due a record with a low first
        // field is taken as text. A first field of FirstKind or above is handled as a record even
        // then.
        if (textDue_ > 0 && code < salerecord::FirstKind) {
            // A piece of item text, copied as it stands.
            const int take = std::min<int32_t>(int32_t(salerecord::Size), textDue_);
            // Text short of its field ends at a zero byte: the line keeps what
            // comes before it, so no zero reaches the journal.
            QByteArray piece(reinterpret_cast<const char*>(rec.bytes().data()), take);
            piece.truncate(piece.indexOf('\0') < 0 ? piece.size() : piece.indexOf('\0'));
            // Counts down by the bytes of the field, not by those kept after the cut at a zero: 20
            // bytes of text are taken as 8, 8 and 4.
            textDue_ -= take;
            if (cardText_) {
                // Card text is collected to its end before it is masked; masked piece by piece,
                // each piece would keep four digits of its own.
                card_ += piece;
                if (textDue_ == 0) {
                    cardText_ = false;
                    if (!put(25, MaskCardNumber(card_))) return false;
                    if (!put(26, "\n")) return false;
                }
                continue;
            }
            if (!put(25, piece)) return false;
            if (textDue_ == 0 && !put(26, "\n")) return false;
            continue;
        }
        switch (code) {
        case salerecord::Loyalty:
            // Loyalty lines need a member. Awarded points add up until the balance record writes
            // them together with the balance, and clearing the member then keeps later records
            // from writing another M line.
            if (carry.member == 0) break;
            if (rec.value() == salerecord::LoyaltyPointsAwarded) {
                points += rec.amount();
            } else if (rec.value() == salerecord::LoyaltyBalance) {
                if (!put(9, FormatLine("%c, %li, %li, %li\n", 'M', long(carry.member), long(points),
                                       long(rec.amount()))))
                    return false;
                carry.member = 0;
            }
            break;
        case salerecord::Media:
            lineStart = true;
            if (!media(rec, carry)) return false;
            break;
        case salerecord::Event:
            lineStart = true;
            if (!event(rec)) return false;
            break;
        case salerecord::SaleHeader:
            if (carry.accountLinePending && !carry.runningTotal.isZero()) {
                CompleteAccountLine(carry);
                if (!put(3, carry.accountLine)) return false;
            }
            // A member still set here got no line with points or balance, so the number is written
            // alone before the new sale clears it.
            if (carry.member != 0 && !put(3, FormatLine("%c, %li\n", 'M', long(carry.member)))) return false;
            textDue_ = 0;
            cardText_ = false;
            skipSale_ = false;
            saleNumber_ = rec.value();
            tillId_ = uint16_t(uint32_t(rec.amount()) & 0xFFFF);
            carry.member = 0;
            carry.runningTotal = Money();
            break;
        case salerecord::PriceLevel: {
            lineStart = true;
            uint16_t field = 0;
            const QByteArray line = discountLevel(rec.value(), field)
                                        ? FormatLine("%c, %hu, %hu\n", 'P', uint16_t(rec.value() & 0xFF), field)
                                        : FormatLine("%c, %hu\n", 'P', uint16_t(rec.value() & 0xFF));
            if (!put(6, line)) return false;
            break;
        }
        case salerecord::TimeStamp:
            // A written stamp clears lineStart, and records such as media, events or clerks set it
            // again. A second stamp straight after the first therefore gives no second H line.
            if (lineStart) {
                bool skipped = false;
                if (!timeStampLine(4, rec, range, skipped)) return false;
                if (!skipped) lineStart = false;
            }
            break;
        case salerecord::ClerkMember:
            lineStart = true;
            // One record can carry both a member in the amount and a clerk in the value. Zero
            // means none and leaves the earlier one in force.
            if (rec.amount() != 0) carry.member = rec.amount();
            if (rec.value() != 0) {
                clerk_ = rec.value();
                if (!put(18, FormatLine("%c, %hu\n", 'C', clerk_))) return false;
            }
            break;
        case salerecord::StoredTable:
            lineStart = true;
            if (!put(5, FormatLine("%c, %hu\n", 'D', rec.value()))) return false;
            break;
        case salerecord::ButtonLevy:
            lineStart = true;
            // A levy takes two records. When the first is the last of its block, its partner is
            // read from the next block, and pairTaken_ makes the next call pass over it. With no
            // next block, no line is written.
            if (i + 1 < count) {
                if (!buttonLevy(rec, block.record(i + 1), carry)) return false;
                ++i;
            } else if (next && next->recordCountByte() > 0) {
                if (!buttonLevy(rec, next->record(0), carry)) return false;
                pairTaken_ = true;
            }
            break;
        case salerecord::TextItem:
            lineStart = true;
            if (!put(10, FormatLine("%c, %hu, ", 'S', rec.value()))) return false;
            // The amount is the length of the text in bytes, with a negative one taken as 0. The
            // line stays open until that many bytes have come; without text it is closed at once.
            textDue_ = std::max<int32_t>(rec.amount(), 0);
            cardText_ = IsCardNumberPLU(rec.value());
            card_.clear();
            if (textDue_ == 0 && !put(26, "\n")) return false;
            break;
        case salerecord::MemberPoints:
            if (carry.member != 0) {
                // A value of 1 writes the points as positive, any other value turns their sign.
                const int sign = rec.value() == 1 ? 1 : -1;
                if (!put(8, FormatLine("%c, %li, %.2f\n", 'M', long(carry.member), sign * money(rec.amount()))))
                    return false;
                carry.member = 0;
            }
            break;
        case salerecord::Unused14:
        case salerecord::LoyaltyEntry:
        case 65531:
        case 65532:
        case 65533:
        case 65535:
            lineStart = true;
            break;
        default: {
            // An item: quantity and line total.
            const Money line = tillstore::LineTotal(rec.value(), rec.amount());
            const bool refund = rec.amount() < 0;
            LineBytes text;
            text.text("I, ").number(code).text(refund ? ", -" : ", ");
            // If either number cannot be spelled with certainty, the half-built text is dropped
            // and the whole line is formatted again below, so no partial line reaches the sink.
            if (text.scaled(rec.value()) && text.text(", ").cents(refund ? -line : line)) {
                text.letter('\n');
                if (!put(27, text.bytes())) return false;
            } else {
                const double quantity = tillstore::DecodeScaledNumber(rec.value(), 1);
                if (!put(27, refund ? FormatLine("%c, %hu, -%g, %.2f\n", 'I', code, quantity, (-line).toDouble())
                                    : FormatLine("%c, %hu, %g, %.2f\n", 'I', code, quantity, line.toDouble())))
                    return false;
            }
            // Adds the signed total: a refund of quantity 2 with a line total of -5.00 is written
            // as -2 and 5.00, and the running total falls by 5.00.
            carry.runningTotal += line;
            break;
        }
        }
    }
    // This record comes from outside the block and is used last, so it counts only when nothing in
    // the block has already written and cleared the member.
    if (memberPoints.code() == salerecord::MemberPoints && carry.member != 0) {
        const int sign = memberPoints.value() == 1 ? 1 : -1;
        if (!put(28, FormatLine("%c, %li, %.2f\n", 'M', long(carry.member), sign * money(memberPoints.amount()))))
            return false;
        carry.member = 0;
    }
    return true;
}

bool SaleJournal::media(SaleRecord rec, SaleJournalCarry& carry) {
    const uint16_t m = rec.value();
    const Money amount = Money::fromCents(rec.amount());
    // Reads the media number when it is called, not when it is defined, so a number changed before
    // the call shows in the T line.
    auto tender = [&](int n) {
        LineBytes line;
        if (!line.text("T, ").number(rec.value()).text(", ").cents(amount))
            return put(n, FormatLine("%c, %hu, %.2f\n", 'T', rec.value(), amount.toDouble()));
        line.letter('\n');
        return put(n, line.bytes());
    };
    if (m == media::Discount || (m >= media::CountedTaxFirst && m <= media::CountedTaxLast)) {
        // Discounts and counted taxes lower the running total; the shown taxes below are written
        // but leave it alone.
        carry.runningTotal -= amount;
        return tender(12);
    }
    if (m >= media::ShownTaxFirst && m <= media::ShownTaxLast) return tender(13);
    if (m == media::MemberCredit || m == media::MemberDebit) {
        if (!put(14, FormatLine("%c, %li, %.2f\n", 'A', long(carry.member), amount.toDouble()))) return false;
        // Raises the running total and charges the member's account with this record's own amount,
        // whatever the sale's total is so far.
        carry.runningTotal += amount;
        charge(uint32_t(carry.member), amount);
        return true;
    }
    if (m == media::Rounding) return put(11, FormatLine("%c, %.2f\n", 'R', amount.toDouble()));
    if (m == media::MemberPointsBalance || m == media::AccountBalance) return true;
    if (m == media::Account) {
        account_ = rec.amount();
        carry.accountLine = FormatLine("%c, %li", 'A', long(account_));
        carry.accountLinePending = true;
        // The charge is the running total at this moment, before any later tender is taken off;
        // the open line gets its amount when it is completed. A zero total makes no charge.
        if (!carry.runningTotal.isZero()) charge(uint32_t(account_), carry.runningTotal);
        return true;
    }
    if (m >= media::ForeignFirst && m <= media::ForeignLast) {
        uint16_t rate = 1;
        QString name;
        tillstore::KeypadKeyText(int32_t(m - media::ForeignFirst), tillId_, rate, name);
        const double converted = (amount.toDouble() + 0.005) * tillstore::DecodeScaledNumber(rate, 1);
        if (!put(15, FormatLine(";Foreign Currency, %s, %.2f\n", platform::toCp1252(name).constData(), converted)))
            return false;
        // The daily file keeps the tender as media 1.
        rec.setValue(1);
    } else if (m != media::NotCounted) {
        carry.runningTotal -= amount;
    }
    if (!tender(16)) return false;
    // Comes after the tender has been taken off, so the account line shows what remains: with
    // 20.00 of items and a tender of 5.00, the T line is followed by an account line of 15.00. A
    // tender that brings the total to zero writes no account line here.
    if (carry.accountLinePending && !carry.runningTotal.isZero()) {
        CompleteAccountLine(carry);
        account_ = 0;
        if (!put(17, carry.accountLine)) return false;
    }
    return true;
}

bool SaleJournal::event(SaleRecord rec) {
    const uint16_t code = rec.value();
    // The low half of the amount holds the clerk number for log-on, log-off and clock events; the
    // general L line prints the amount whole.
    const uint16_t low = uint16_t(uint32_t(rec.amount()) & 0xFFFF);
    if (code == 1) return put(21, QByteArray("E\n"));
    if (code == event::LogOff) return put(20, FormatLine("%c, %hu\n", 'F', low));
    if (code == event::LogOn) return put(19, FormatLine("%c, %hu\n", 'N', low));
    const QByteArray line = FormatLine("%c, %hu, %lu\n", 'L', code, (unsigned long)uint32_t(rec.amount()));
    if (!clockFilter()) return put(24, line);
    if (!isClockEvent(code)) return put(23, line);
    // Dropping the event is a success: true lets the journal go on, where false would end the
    // whole call.
    if (!tillstore::ClerkExists(low)) return true;
    return put(22, line);
}

// Combines two records: the first holds the balance and the sequence number, its partner the
// button number and the outcome code. A cancelled or unverified levy writes -1 or -2 and no
// amounts.
bool SaleJournal::buttonLevy(SaleRecord rec, SaleRecord pair, const SaleJournalCarry& carry) {
    const unsigned long button = (unsigned long)uint32_t(pair.amount());
    const uint16_t code = pair.value();
    const double balance = money(rec.amount());
    const uint16_t sequence = rec.value();
    QByteArray line;
    if (code == levy::Cancelled)
        line = FormatLine("%c, %lu, -1\n", 'B', button);
    else if (code == levy::Unverified)
        line = FormatLine("%c, %lu, -2\n", 'B', button);
    else if (code >= levy::ChargeFirst && code <= levy::ChargeLast)
        line = FormatLine("%c, %lu, %hu, %.2f, %.2f, %hu\n", 'B', button, uint16_t(code - levy::ChargeFirst),
                          carry.runningTotal.toDouble(), balance, sequence);
    else if (code >= levy::UpdateFirst && code <= levy::UpdateLast)
        line = FormatLine("%c, %lu, %hu, 0, %.2f, %hu\n", 'B', button, uint16_t(100 + code - levy::UpdateFirst),
                          balance, sequence);
    else
        line = FormatLine("%c, %lu, %hu, 0, %.2f, %hu\n", 'B', button, code, balance, sequence);
    // The third field tells the kinds apart: charges count from 0 at ChargeFirst and carry the
    // running total, updates count from 100, so UpdateFirst + 3 gives 103 with a total of 0. Other
    // codes are written as they are.
    return put(7, line);
}

} // namespace sales
