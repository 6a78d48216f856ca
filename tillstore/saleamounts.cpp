/*
 * Converts and formats sale amounts, and applies their effect on member points, account balances
 * and loyalty totals. The member functions share one path: memberRecord looks the customer up and
 * copies the record, the setters change that copy, and storeMember writes it back. Tables, tills
 * and member requests are reached through one shared set of hooks, each tested before it is
 * called, so an unset hook skips its step or falls back to a default. The loyalty functions write
 * into the caller's 8-byte sale entries and running total.
 */
#include "tillstore/saleamounts.h"

#include <cmath>
#include <QLocale>
#include "tillstore/bitsets.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/memberlinks.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

using namespace saleamounts;

namespace {

SaleAmountHooks& hooks() {
    // Built on first use, so code that runs during static initialisation can reach it whatever the
    // order of the source files.
    static SaleAmountHooks h;
    return h;
}
// Listed from the start, so a program that never fills one says so.
[[maybe_unused]] const bool hooksListed = (hooks(), true);

int editionLevel() { return hooks().editionLevel ? hooks().editionLevel() : 0; }

// The customer record of a member number through the member index; its
// record number, 0 when there is none.
uint16_t memberRecord(uint32_t memberId, QByteArray& record) {
    RecordStores* stores = RecordStores::instance();
    if (!stores || memberId == 0) return 0;
    const uint16_t n = stores->memberIndex().Lookup(memberId);
    if (n == 0) return 0;
    // The buffer is replaced before the read, so after a failure its content means nothing;
    // callers go by the returned number.
    record = QByteArray(int(CustomerStruct::Size), '\0');
    if (!stores->customers().GetRecord(n, record.data())) return 0;
    // A record whose first word is 0 counts as an empty place.
    if (platform::ByteView(record).u16(0) == 0) return 0;
    return n;
}

// Takes the stores as present: call it only with a number that memberRecord returned as non-zero.
bool storeMember(uint16_t n, const QByteArray& record) {
    return RecordStores::instance()->customers().PutRecord(n, record.constData(), 0, 0, true);
}

bool memberLinkOn() {
    const SystemSettingsStruct& s = SystemSettings();
    return s.memberLink0On() != 0 || s.memberLink1On() != 0;
}

bool tillSidePoints() { return SystemSettings().tillSideMemberPoints() != 0; }

} // namespace

// Replaces the whole set, so a hook left empty in the argument is unset afterwards.
void SetSaleAmountHooks(SaleAmountHooks h) { hooks() = std::move(h); }
const SaleAmountHooks& SaleAmountHooksInForce() { return hooks(); }

int64_t RoundHalfUp(double value) {
    if (value >= 0) return int64_t(std::floor(value + 0.5));
    // Rounds the magnitude and puts the sign back; floor(value + 0.5) alone would turn -2.5 into
    // -2.
    return -int64_t(std::floor(-value + 0.5));
}

// 12505 has mantissa 2505 and 1 decimal, which gives 250.5. The sign travels apart from the number
// because the scaled form has no room for it.
double DecodeScaledNumber(uint16_t scaled, int sign) {
    const int mantissa = scaled % 10000;
    const int decimals = scaled / 10000;
    double v = mantissa * std::pow(0.1, decimals);
    return sign < 0 ? -v : v;
}

// The sign is flipped, not set, so the caller must give it a value first: -2.5 with sign 1 returns
// 10025 and leaves sign at -1.
uint16_t EncodeScaledNumber(double value, int& sign) {
    if (value < 0) {
        sign = -sign;
        value = -value;
    }
    // The fewest decimals that hold the value exactly, up to three.
    for (int d = 0; d <= 3; ++d) {
        const double scaled = value * std::pow(10.0, d);
        const double whole = std::round(scaled);
        // Further decimals only make the mantissa larger, so the search for an exact form ends
        // here.
        if (whole >= 10000) break;
        // The tolerance accepts fractions that binary floating point holds only nearly.
        if (std::fabs(scaled - whole) < 1e-6) return uint16_t(int(whole) + d * 10000);
    }
    // Otherwise the most decimals that still fit, rounded.
    for (int d = 3; d >= 0; --d) {
        const double whole = std::round(value * std::pow(10.0, d));
        if (whole < 10000) return uint16_t(int(whole) + d * 10000);
    }
    return 9999;
}

platform::Money LineTotal(uint16_t scaledQuantity, int32_t unitPriceCents) {
    const int mantissa = scaledQuantity % 10000;
    const int decimals = scaledQuantity / 10000;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Quantity 10025 (2.5) at 199 cents: 199 * 25 = 4975, divided by 10 is 497.5, rounded to 498.
    // The product is taken in 64 bits because a large price times a four-digit mantissa can pass
    // 32 bits.
    const int64_t cents =
        platform::Money::divide(int64_t(unitPriceCents) * mantissa, scale, platform::Rounding::HalfUp);
    return platform::Money::fromCents(cents);
}

double ScaleByEncodedQuantity(uint16_t scaledQuantity, int32_t amount) {
    return double(LineTotal(scaledQuantity, amount).cents(platform::Rounding::HalfUp));
}

QString FormatFixed(double value, int decimals) {
    // A whole number (most quantities) is its digits and the zeros of the
    // decimals; the formatter writes every other value, and a negative zero.
    if (decimals >= 0 && decimals <= 32 && std::isfinite(value) && value == std::trunc(value) &&
        std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
        QString text = QString::number(int64_t(value));
        if (decimals > 0) {
            text.reserve(text.size() + 1 + decimals);
            text += QLatin1Char('.');
            for (int i = 0; i < decimals; ++i) text += QLatin1Char('0');
        }
        return text;
    }
    return QString::asprintf("%.*f", decimals, value);
}

QString FormatCurrency(platform::Money value) {
    const QLocale l = QLocale::system();
    // Rounding happens while the value is still Money, which leaves the locale's formatter no
    // fraction of a cent to round.
    return l.toCurrencyString(value.roundedToCents(platform::Rounding::HalfUp).toDouble(), l.currencySymbol(), 2);
}

QString FormatCurrency(double value) { return FormatCurrency(platform::Money::fromDouble(value)); }

namespace {
// The innermost live scope of this thread, null outside any.
thread_local SaleCurrencySymbol* saleSymbol = nullptr;
QString askCurrencySymbol() {
    return hooks().currencySymbol ? hooks().currencySymbol() : QLocale::system().currencySymbol();
}
} // namespace

// Scopes form a stack through outer_, so they must end in reverse order on the thread that made
// them, as local variables do.
SaleCurrencySymbol::SaleCurrencySymbol() : outer_(saleSymbol) { saleSymbol = this; }
SaleCurrencySymbol::~SaleCurrencySymbol() { saleSymbol = outer_; }

QString CurrencySymbol() {
    SaleCurrencySymbol* sale = saleSymbol;
    if (!sale) return askCurrencySymbol();
    // A flag of its own, so that an empty symbol also counts as an answer and is not asked for
    // again.
    if (!sale->asked_) {
        sale->symbol_ = askCurrencySymbol();
        sale->asked_ = true;
    }
    return sale->symbol_;
}

void InsertCurrencySymbol(QString& text) {
    const QString symbol = CurrencySymbol();
    if (symbol.isEmpty()) return;
    // Searches from the right, so the symbol lands next to the digits: "   12.50" becomes "
    // $12.50". The text keeps its length, and without enough padding it stays as it is.
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        if (text[i] != QLatin1Char(' ')) continue;
        if (symbol.size() == 1) {
            text[i] = symbol[0];
            return;
        }
        // A longer symbol needs two spaces side by side: "    5.00" with "kr" becomes "  kr5.00".
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char(' ')) {
            text[i] = symbol[0];
            text[i + 1] = symbol[1];
            return;
        }
    }
}

int MapPriceLevel(int level, const uint8_t map[5]) {
    // Level 203 becomes 3 and then takes map[3] if that is non-zero; 105 becomes 5, beyond the
    // map, and is returned as 5.
    level %= 100;
    if (level >= 0 && level <= 4 && map && map[level] != 0) return map[level];
    return level;
}

PriceLevelSet GetActivePriceLevels(uint16_t activeWord) {
    PriceLevelSet s;
    s.count = 0;
    // A new set starts as 1, 2, 3, 4, so it is cleared first; flags 2 and 5 then give count 2 and
    // levels 2, 5, 0, 0.
    s.levels.fill(0);
    for (int level = 1; level <= 10 && s.count < 4; ++level)
        if (TestFlag16(unsigned(level), activeWord)) s.levels[s.count++] = uint8_t(level);
    if (s.count == 0) s = PriceLevelSet{};
    return s;
}

bool PLUItemName(const uint8_t* areaRecord, double& total, uint16_t plu, int32_t amount, QString& text,
                 uint8_t& instruction) {
    const bool modifier = plu > 20000 && plu <= 40000;
    // Modifier 25001 is looked up under the number 5001.
    const uint16_t number = modifier ? uint16_t(plu % 20000) : plu;
    const QString open = modifier ? QStringLiteral("{") : QString(), close = modifier ? QStringLiteral("}") : QString();
    instruction = 0;
    RecordStores* stores = RecordStores::instance();
    const uint8_t* rec = stores ? FindRecordByNumber(number, stores->store(StoreKind::PLU)) : nullptr;
    // Without a record the text is made from the number, such as "{PLU 5001}" for a modifier;
    // total is untouched and instruction stays 0.
    if (!rec) {
        text = open + QStringLiteral("PLU ") + QString::number(number) + close;
        return true;
    }
    const ListStruct& plus = stores->store(StoreKind::PLU);
    ProdStruct p(platform::ByteView(const_cast<uint8_t*>(rec), plus.BaseSize()));
    text = open + p.description() + close;
    const ListStruct& cats = stores->store(StoreKind::Category);
    const uint8_t* crec = p.CategoryID() ? FindRecordByNumber(p.CategoryID(), cats) : nullptr;
    if (crec) {
        platform::ByteView c(const_cast<uint8_t*>(crec), cats.BaseSize());
        if (c.u16(0) != 0 && c.u8(21) != 0) instruction = 1;
        // The size is tested before the category kind is read, so a store with shorter category
        // records adds nothing. Modifiers never add to total.
        if (!modifier && areaRecord && areaRecord[AreaMarkedOffset] != 0 && c.size() >= CategoryKindOffset + 2 &&
            c.u16(CategoryKindOffset) == SummedCategoryKind)
            total += amount;
    }
    return true;
}

// An amount of 0 means the fallback is used. The result has the opposite sign: 250 gives -2.5.
double NegatedHundredths(int32_t fallback, int32_t amount) { return -double(amount ? amount : fallback) * 0.01; }

// The log flag governs the name line only; the balance line goes to the journal either way. The
// text drops the fraction of the points, while the caller's points keep it.
uint8_t LogMemberBalance(uint32_t memberId, double& points, bool log) {
    QByteArray rec;
    const bool found = memberRecord(memberId, rec) != 0;
    CustomerStruct c(found ? platform::ByteView(rec) : platform::ByteView());
    const QString name = found ? c.name() : QStringLiteral("Unknown");
    if (log) PostNameLine(name);
    points = found ? c.pointsBalance() : 0.0;
    // Signed: a member whose points went below zero shows a negative balance.
    PostActivityLine(QString::asprintf("Mem #%lu balance %lld", (unsigned long)memberId, (long long)std::trunc(points)),
                     platform::JournalOnly);
    return found ? c.loyaltyMember() : 0;
}

void LogAccountBalance(uint32_t memberId, int32_t& balance, bool log) {
    QByteArray rec;
    const bool found = memberRecord(memberId, rec) != 0;
    // A customer who holds no account is treated like an unknown one: name "Unknown", balance 0.
    const bool account = found && CustomerStruct(platform::ByteView(rec)).accountHolder() != 0;
    const QString name = account ? CustomerStruct(platform::ByteView(rec)).name() : QStringLiteral("Unknown");
    if (log) PostNameLine(name);
    balance = account ? CustomerStruct(platform::ByteView(rec)).accountBalance() : 0;
    PostActivityLine(QString::asprintf("Acc #%lu balance %li", (unsigned long)memberId, (long)balance),
                     platform::JournalOnly);
}

int UpdateMemberBalance(uint32_t memberId, int32_t fallback, int32_t amount, QByteArray* recordOut) {
    // Zeros are what the caller keeps when the function leaves without a change, so recordOut has
    // its full size in every case.
    if (recordOut) *recordOut = QByteArray(int(CustomerStruct::Size), '\0');
    QByteArray rec;
    const uint16_t n = memberRecord(memberId, rec);
    const double change = NegatedHundredths(fallback, amount);
    if (n == 0) return 1;
    // The struct works on rec's own bytes, so its setters change what storeMember writes below.
    CustomerStruct c{platform::ByteView(rec)};
    if (c.loyaltyMember() == 0 || change == 0) return 1;
    if (recordOut) *recordOut = rec;
    c.setPointsBalance(c.pointsBalance() + change);
    if (editionLevel() == 3 && hooks().setPointsInTable) hooks().setPointsInTable(int32_t(memberId), c.pointsBalance());
    c.setChanged(1);
    // The tills are told when no member link is on, or when they keep points themselves.
    if ((!memberLinkOn() || tillSidePoints()) && hooks().markTillsForMember) hooks().markTillsForMember(memberId);
    if (recordOut) *recordOut = rec;
    return storeMember(n, rec) ? 1 : 0;
}

int AddMemberPoints(uint16_t area, platform::ByteView till, uint32_t memberId, double amount, int kind) {
    QByteArray rec;
    const uint16_t n = memberRecord(memberId, rec);
    if (n == 0) return 1;
    CustomerStruct c{platform::ByteView(rec)};
    // Floor goes downwards for negative amounts too: 12.75 adds 12, -12.25 takes off 13.
    c.setAccountBalance(int32_t(c.accountBalance() + int64_t(std::floor(amount))));
    if (editionLevel() == 3 && hooks().setBalanceInTable) hooks().setBalanceInTable(int32_t(memberId), c.accountBalance());
    c.setChanged(1);
    if (!memberLinkOn()) {
        if (tillSidePoints() && hooks().markTillsForMember) hooks().markTillsForMember(memberId);
    } else {
        RecordStores* stores = RecordStores::instance();
        const uint8_t* arec = stores ? FindRecordByNumber(area, stores->store(StoreKind::Area)) : nullptr;
        const AreaStruct areaRecord(platform::ByteView(const_cast<uint8_t*>(arec), arec ? AreaStruct::Size : 0));
        // Null stands for an area that was not found or has number 0. The test of arec comes first
        // because the view is empty without it.
        const MemberLinkSettings links =
            EffectiveMemberLinks(arec && areaRecord.number() != 0 ? &areaRecord : nullptr, SystemSettings());
        // Kind 0 goes to link 0, the account engine; every other kind to the loyalty engine.
        const bool on = kind == 0 ? links.accountEngineOn : links.loyaltyEngineOn;
        const QString& path = kind == 0 ? links.accountProgram : links.loyaltyProgram;
        const bool second = kind == 0 ? links.accountSendAdjustments : links.loyaltySendAdjustments;
        const uint16_t tillId = till.size() >= 2 ? till.u16(0) : 0;
        // The request code is 4 for the account engine and kind + 4 for the others. Starting a
        // request has no bearing on the result, which reports only whether the record was stored.
        if (on && second && hooks().tillOnline && hooks().tillOnline(tillId) && hooks().startMemberRequest)
            hooks().startMemberRequest(kind + 4, memberId, path, int64_t(std::floor(amount)), till);
    }
    return storeMember(n, rec) ? 1 : 0;
}

void AddMemberRedeemEntry(int index, platform::ByteView entries, int32_t amount, double& total) {
    const size_t at = size_t(index) * 8;
    // Must come before the type is written: a new entry starts at 100 percent, while one that is
    // already a loyalty entry keeps the percent LoyaltyConditionPercent gave it.
    if (entries.i16(at) != LoyaltyEntryType) entries.setU16(at + 2, 100);
    entries.setI16(at, LoyaltyEntryType);
    const uint16_t divisor = SystemSettings().pointsRedemptionDivisor();
    entries.setI32(at + 4, divisor);
    // The divisor is in tenths: 50 gives 5, so an amount of 12 is 2.4, rounded away from zero to
    // 3, and total rises by 300. A divisor of 0 takes a hundredth of the amount instead.
    const double r = divisor * 0.1;
    const double v = r == 0 ? amount * 0.01 : amount / r;
    const double rounded = v > 0 ? std::ceil(v) : std::floor(v);
    total += 100 * rounded;
}

bool LoyaltyConditionActive(platform::ByteView cond, const TimeRecord& time, const DateRecord& date) {
    const uint16_t startDay = cond.u16(514), endDay = cond.u16(516);
    const TimeRecord start = TimeRecord::read(cond.data() + 518), end = TimeRecord::read(cond.data() + 524);
    // Start day 7 means every day. Only hours and minutes are compared, both ends included, so an
    // end of 17:00 still holds at 17:00:59.
    if (startDay == 7) {
        const int t = time.hour * 60 + time.minute;
        return t >= start.hour * 60 + start.minute && t <= end.hour * 60 + end.minute;
    }
    auto weekTime = [](int day, const TimeRecord& t) { return int64_t(day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second; };
    const int64_t now = weekTime(DayOfWeek(date), time);
    const int64_t s = weekTime(startDay, start), e = weekTime(endDay, end);
    // A span within the week leaves out both its end points.
    if (s < e) return now > s && now < e;
    // Here the span runs over the end of the week: from day 5 18:00 to day 1 06:00, day 6 at noon
    // is inside and day 3 at noon is not. Equal start and end cover the whole week.
    return now >= s || now <= e;
}

int LoyaltyConditionPercent(const TimeRecord& time, const DateRecord& date, int index, uint16_t till,
                            platform::ByteView entries, uint16_t plu, int64_t amount, double& total) {
    RecordStores* stores = RecordStores::instance();
    uint16_t category = 0;
    if (stores)
        if (const uint8_t* p = FindRecordByNumber(plu, stores->store(StoreKind::PLU))) category = platform::ByteView(const_cast<uint8_t*>(p), 28).u16(26);
    int percent = 0;
    bool any = false;
    if (stores) {
        const ListStruct& conds = stores->store(StoreKind::LoyaltyCondition);
        int32_t cursor = 0;
        conds.First(cursor);
        while (uint8_t* rec = conds.Next(cursor)) {
            platform::ByteView c(rec, conds.BaseSize());
            if (c.u16(0) == 0) continue;
            // Bit 0 matches every category, and bit 0 of the till set below matches every till.
            const bool cat = c.setBit(4, 0) || c.setBit(4, category);
            const bool tl = c.setBit(259, 0) || c.setBit(259, till & 0xFF);
            if (cat && tl && LoyaltyConditionActive(c, time, date)) {
                // Percents add up: conditions of 10 and 15 give 25.
                percent += c.u16(530);
                any = true;
            }
        }
    }
    // The flag tells "no condition applied" from conditions that sum to 0, which stay at 0 and are
    // recorded in the entry.
    if (!any) percent = 100;
    if (percent != 100) {
        const size_t at = size_t(index) * 8;
        entries.setI16(at, LoyaltyEntryType);
        entries.setU16(at + 2, uint16_t(percent));
    }
    // An amount of 2000 at 25 percent lowers total by 500; without a condition the whole amount
    // comes off.
    total -= percent * 0.01 * amount;
    return percent;
}

} // namespace tillstore
