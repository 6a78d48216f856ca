/*
 * Fills small fixed records in place and keeps the trading-date record in step with its file.
 * Loading clears the record, lays the file's bytes over it and hands the start hour and minute to
 * SetTradingDayStart; a missing or short file ends in SaveTradingDateFile, which sets the same
 * start before it writes. The other functions put starting values at fixed offsets into memory the
 * caller owns.
 */
#include "tillstore/workrecords.h"

#include "platform/files.h"
#include "platform/programfolder.h"
#include "tillstore/datedfiles.h"
#include "tillstore/programvalues.h"
#include "tillstore/sharedhelpers.h"

namespace tillstore {

void TradingDateStruct::Clear() const {
    setStartHour(0);
    setStartMinute(0);
    setFirstWeekDay(0);
    setYearStart(QDate(today().year(), 1, 1));
}

QString TradingDateFileName() { return BaseName() + QStringLiteral(".trd"); }

bool SaveTradingDateFile(const TradingDateStruct& record) {
    // Set before the write, so the new day start holds in the running program even when the file
    // cannot be replaced.
    SetTradingDayStart(record.startHour(), record.startMinute());
    return platform::replaceFileAtomic(platform::programPath(TradingDateFileName()),
                                       QByteArray(reinterpret_cast<const char*>(record.data()), TradingDateStruct::Size));
}

bool LoadTradingDateFile(const TradingDateStruct& record) {
    record.Clear();
    const QString path = platform::programPath(TradingDateFileName());
    if (!platform::files().exists(path)) return SaveTradingDateFile(record);
    const auto content = platform::readWholeFile(path);
    if (!content) {
        SetTradingDayStart(record.startHour(), record.startMinute());
        return false;
    }
    // A longer file counts as whole: its first 20 bytes are used. An empty one gives n = 0 and is
    // rewritten from the cleared record.
    const auto n = std::min<qsizetype>(content->size(), TradingDateStruct::Size);
    record.bytes().copyIn(0, content->constData(), size_t(n));
    SetTradingDayStart(record.startHour(), record.startMinute());
    if (n == TradingDateStruct::Size) return true;
    // The record goes back at offset 0: a short file becomes whole, what it
    // held kept as its start and the cleared record after it.
    PostActivityLine(QStringLiteral("Trading-date file %1 held %2 of its %3 bytes; the rest are the cleared record's")
                         .arg(TradingDateFileName())
                         .arg(n)
                         .arg(TradingDateStruct::Size),
                     platform::MainListed);
    return SaveTradingDateFile(record);
}

void SerStruct::Init() const {
    for (size_t off : {2, 4, 6, 32, 34}) v_.setU16(off, 0);
    // One reading of the clock feeds both dates and both times, so the two stamps start equal.
    const QDateTime now = nowDateTime();
    for (size_t off : {8, 14}) setDateWords(v_, off, now.date());
    for (size_t off : {20, 26}) {
        v_.setU16(off, uint16_t(now.time().second()));
        v_.setU16(off + 2, uint16_t(now.time().minute()));
        v_.setU16(off + 4, uint16_t(now.time().hour()));
    }
}

// Bytes between the fields set here, such as 2 to 25, keep their old content.
void ClearSaleWorkBlock(platform::ByteView block) {
    block.setU16(0, 0);
    block.setU16(26, 1);
    block.setU8(32, 1);
    block.setU8(33, 0);
    block.setU8(34, 0);
    block.setI32(36, 0);
}

platform::ByteView InitSaleWorkBlock(platform::ByteView block) {
    ClearSaleWorkBlock(block);
    return block;
}

void ClearSaleWorkIndex(platform::ByteView index) {
    index.setI16(0, -1);
    index.setI32(4, 0);
    index.setI32(8, 0);
    index.setI32(12, 0);
}

platform::ByteView InitSaleWorkIndex(platform::ByteView index) {
    ClearSaleWorkIndex(index);
    return index;
}

} // namespace tillstore
