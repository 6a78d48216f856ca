/*
 * Applies the TR, AJ, RD and FF lines of an RPL import to the till's stored settings. Each handler
 * parses its fields through a local copy of the line's cursor and writes only once they have
 * passed, so a malformed line changes nothing. TR updates the live trading date and its file, AJ
 * the audit journal store, and RD and FF the shared system settings. RegisterInterfaceLineKinds
 * binds the letters to these handlers.
 */
#include "setup/rpl/rplinterface.h"

#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/workrecords.h"

namespace setup::rpl {

namespace {
constexpr int MaxJournalId = 10;
constexpr int ExtensionLength = 9;

tillstore::ListStruct& ajlStore() {
    return tillstore::RecordStores::instance()->store(tillstore::StoreKind::AuditJournal);
}
} // namespace

RplResult ImportRPLTradingTimes(RplLine& line) {
    if (!RplServices().tradingDate) return RplResult::Dropped;
    const tillstore::TradingDateStruct live = RplServices().tradingDate();
    tillstore::Record<tillstore::TradingDateStruct> copy;
    copy.bytes().copyIn(0, live.data(), tillstore::TradingDateStruct::Size);
    uint16_t hour = copy.startHour(), minute = copy.startMinute();
    const char* c = line.cursor;
    if (!ReadRPLShort(hour, c, 24) || !ReadRPLShort(minute, c, 60)) return RplResult::Malformed;
    // The reader's limits of 24 and 60 let those two values through, so this test is what keeps
    // them away from the setters.
    if (hour > 23 || minute > 59) return RplResult::Malformed;
    copy.setStartHour(hour);
    copy.setStartMinute(minute);
    // live is a view: writing through its bytes changes the running trading date itself, which is
    // why the edits were made and checked on a copy first.
    live.bytes().copyIn(0, copy.data(), tillstore::TradingDateStruct::Size);
    // A file that cannot be written leaves the times in memory.
    tillstore::SaveTradingDateFile(live);
    return RplResult::Accepted;
}

RplResult ImportRPLAJL(RplLine& line) {
    const char* c = line.cursor;
    int32_t id = 0;
    if (!ReadRPLInteger(id, c, MaxJournalId)) return RplResult::Malformed;
    tillstore::ListStruct& store = ajlStore();
    if (line.mode == ModeDelete) {
        if (id < 0) {
            store.FreeRecords();
        } else if (id > 0) {
            // The key is the ID as a two-byte number, low byte first; IDs up to 10 leave the high
            // byte zero.
            const uint8_t key[2] = {uint8_t(id), 0};
            store.DeleteRecord(key);
        }
        return RplResult::Accepted;
    }
    if (id < 1 || id > MaxJournalId) {
        ReportRPLLine("Invalid ID", line.number);
        return RplResult::Accepted;
    }
    tillstore::Record<tillstore::AJLStruct> record;
    // Starting from the stored record keeps the bytes an AJ line does not carry; only a new
    // journal starts cleared.
    if (uint8_t* stored = store.FindRecord(uint32_t(id)))
        record.bytes().copyIn(0, stored, tillstore::AJLStruct::Size);
    else
        record.Clear();
    record.setNumber(uint16_t(id));
    record.setName(QString());
    QByteArray extension;
    if (!ReadRPLQuotedText(extension, c, ExtensionLength) || extension.isEmpty()) return RplResult::Malformed;
    record.bytes().setRawText(4, 10, extension);
    store.PutRecord(uint32_t(id), record.data(), 0, 0, true);
    return RplResult::Accepted;
}

RplResult ImportRPLRounding(RplLine& line) {
    // The settings always exist, so a delete line has nothing to remove and is accepted without
    // effect.
    if (line.mode == ModeDelete) return RplResult::Accepted;
    const char* c = line.cursor;
    int32_t mode = 0, amount = 0;
    if (!ReadRPLInteger(mode, c, 3) || !ReadRPLInteger(amount, c, 100)) return RplResult::Malformed;
    if (mode < 0 || amount < 0) return RplResult::Malformed;
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    settings.setRoundingMode(uint8_t(mode));
    settings.setRoundingAmount(uint16_t(amount));
    line.run->systemRequest = true;
    return RplResult::Accepted;
}

RplResult ImportRPLFileFormat(RplLine& line) {
    if (line.mode == ModeDelete) return RplResult::Accepted;
    const char* c = line.cursor;
    int32_t format = 0;
    if (!ReadRPLInteger(format, c, 1)) return RplResult::Malformed;
    tillstore::SystemSettings().setYearFirstFileNames(format != 0 ? 1 : 0);
    return RplResult::Accepted;
}

void RegisterInterfaceLineKinds() {
    using F = FullResetOnDelete;
    const uint16_t stock = SectionBit(SectionStock);
    RegisterRPLLineKind("TR", stock, F::WhenAccepted, ImportRPLTradingTimes);
    RegisterRPLLineKind("AJ", stock, F::WhenAccepted, ImportRPLAJL);
    RegisterRPLLineKind("RD", stock, F::WhenAccepted, ImportRPLRounding);
    RegisterRPLLineKind("FF", stock, F::WhenAccepted, ImportRPLFileFormat);
}

} // namespace setup::rpl
