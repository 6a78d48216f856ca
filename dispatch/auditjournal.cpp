/*
 * Formats audit-journal lines and appends them to the day's journals. The AJL...Line functions
 * only build bytes; the Try... functions join a header, where the entry has one, to its line and
 * hand both to WriteAJLText as a single text. The Write... forms for port and function texts
 * repeat the matching Try... function through retried.
 */
#include "dispatch/auditjournal.h"

#include <cstdio>

#include "tillstore/datedfiles.h"
#include "tillstore/receipttext.h"
#include "tillstore/sharedhelpers.h"

namespace dispatch {

namespace {
constexpr int WriteAttempts = 100;
constexpr int MaxText = 255;
// How long a write waits for journals the sale path keeps.
constexpr int HeldJournalWaitMs = 2000;

QByteArray format(const char* fmt, auto... args) {
    char line[600];
    const int n = std::snprintf(line, sizeof line, fmt, args...);
    // snprintf returns the length it wanted, not what it stored. For a 700-byte result the clamp
    // gives 599, the last byte of the buffer being the terminator; a negative result gives an
    // empty line.
    return QByteArray(line, n < 0 ? 0 : std::min<int>(n, int(sizeof line) - 1));
}

QByteArray headerNow(uint16_t tillId, std::optional<uint32_t> value = std::nullopt) {
    tillstore::DateRecord date;
    tillstore::TimeRecord time;
    tillstore::GetCurrentDateRecord(date);
    tillstore::GetCurrentTimeRecord(time);
    return AJLHeaderLine(tillId, time, date, value);
}

template <class Try>
void retried(Try attempt, bool mainList) {
    for (int i = 0; i < WriteAttempts; ++i)
        if (attempt()) return;
    tillstore::PostActivityLine(
        QStringLiteral("Error: Unable to write to AJL file!"),
        platform::ActivityFlags{.transient = false, .replacePrevious = !mainList, .show = true, .mainList = mainList});
}
} // namespace

QByteArray AJLHeaderLine(uint16_t tillId, const tillstore::TimeRecord& time, const tillstore::DateRecord& date,
                         std::optional<uint32_t> value) {
    // Hour 9 and minute 5 print as " 9" and " 5", while day 3 and month 4 print as "03" and "04".
    if (value)
        return format("%c, %hu, %i, %2hu, %2hu, %.2hu, %.2hu, %4hu, %u\n", 'H', tillId, -1, time.hour, time.minute,
                      date.day, date.month, date.year, *value);
    return format("%c, %hu, %i, %2hu, %2hu, %.2hu, %.2hu, %4hu\n", 'H', tillId, -1, time.hour, time.minute, date.day,
                  date.month, date.year);
}

QByteArray AJLMoneyLine(uint32_t member, int32_t amount) {
    // The casts match %lu and %li, because long is wider than 32 bits on some platforms.
    return format("%c, %lu, %li\n", 'M', static_cast<unsigned long>(member), static_cast<long>(amount));
}

QByteArray AJLPortTextLine(uint16_t tillId, uint16_t port, const QByteArray& text) {
    // The shortened copy lives until format returns, so the pointer passed to it stays valid.
    return format("%c, %hu, %hu, \"%s\"\n", 'V', tillId, port, text.left(MaxText).constData());
}

QByteArray AJLPortTextMissingLine(uint16_t tillId, uint16_t port) {
    return format("%c, String not written to %hu, port %hu\n", 'W', tillId, port);
}

QByteArray AJLKeypadLine(uint16_t tillId, uint32_t value) {
    return format("%s, %lu, %lu\n", "KP", static_cast<unsigned long>(tillId), static_cast<unsigned long>(value));
}

QByteArray EscapeAJLText(const QByteArray& text, int maxLength) {
    QByteArray escaped = text;
    tillstore::EscapeNonPrintable(escaped, 4 * int(text.size()), 0);
    // A double quote would end the quoted field early, so a"b becomes a\22b. The cut comes last,
    // which makes maxLength count escaped bytes.
    escaped.replace('"', "\\22");
    return escaped.left(maxLength);
}

QByteArray AJLFunctionLine(uint16_t code, const QByteArray& text) {
    return format("%c, %hu, \"%s\"\n", 'K', code, EscapeAJLText(text, 4 * MaxText).constData());
}

bool WriteAJLText(const QByteArray& text) {
    // Journals the sale path keeps for lines it is about to write are waited
    // for (off the main thread), not met locked.
    tillstore::WaitForHeldJournals(HeldJournalWaitMs);
    tillstore::DateRecord date;
    // The date is read after the wait, so a write held up past midnight opens the new day's
    // journals.
    tillstore::GetCurrentDateRecord(date);
    tillstore::AuditJournalSet handles = tillstore::closedAuditJournals();
    if (!tillstore::OpenAuditJournals(date, handles)) return false;
    bool ok = false;
    try {
        // Writing is tried only when the seek to the end worked; otherwise lines could land on top
        // of existing ones.
        ok = tillstore::SeekAuditJournals(handles, 0, SEEK_END) && tillstore::WriteAuditJournals(handles, text);
    } catch (...) {
        // The journals are closed on this path too before the exception goes on, so a failed write
        // leaves no handles open.
        tillstore::CloseAuditJournals(handles);
        throw;
    }
    tillstore::CloseAuditJournals(handles);
    return ok;
}

bool WriteAJLHeaderAndMoney(uint16_t tillId, uint16_t area, uint32_t member, int32_t amount) {
    // The area travels as the header's optional last value, not in the money line.
    return WriteAJLText(headerNow(tillId, area) + AJLMoneyLine(member, amount));
}

bool TryWriteAJLPortText(uint16_t tillId, uint16_t port, const QByteArray* text) {
    return WriteAJLText(headerNow(tillId) +
                        (text ? AJLPortTextLine(tillId, port, *text) : AJLPortTextMissingLine(tillId, port)));
}

void WriteAJLPortText(uint16_t tillId, uint16_t port, const QByteArray* text) {
    // The header is built inside the attempt, so each retry carries the current time.
    retried([&] { return TryWriteAJLPortText(tillId, port, text); }, false);
}

// This entry has no header; the till number stands in the line itself.
bool TryWriteAJLKeypadLine(uint16_t tillId, uint32_t value) { return WriteAJLText(AJLKeypadLine(tillId, value)); }

bool TryWriteAJLFunctionText(uint16_t tillId, uint16_t code, const QByteArray& text) {
    return WriteAJLText(headerNow(tillId) + AJLFunctionLine(code, text));
}

void WriteAJLFunctionText(uint16_t tillId, uint16_t code, const QByteArray& text) {
    retried([&] { return TryWriteAJLFunctionText(tillId, code, text); }, true);
}

} // namespace dispatch
