// The Interface files section of the export: TR, AJ, RD and FF lines.
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rpllinekinds.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/workrecords.h"

namespace setup::rpl {

namespace {

// Writes the comment block, then the TR, AJ, RD and FF groups, with the fields in the order the
// import handlers read them. The run parameter is unnamed because this section depends only on
// stored settings.
void writeInterfaceSection(QByteArray& out, RplExportRun&) {
    AppendRPLCommentBlock(out, "Interface files",
                          {"Trading Times= eTR, Hour (0-23), Min (0-59)",
                           "Additional AJLs= <e,d>AJ, ID(1-10), \"Extension\"(upto 10 characters)",
                           "Rounding= eRD, Mode(0 =None, 1 =Up/Down, 2 =Down), Amount(0-100)",
                           "Note: Amount is in cents.", "File Format= eFF, Format(0 =DDMMYYYY, 1 =YYYYMMDD)"});
    // Midnight stands in when no trading-date service is set; otherwise a start of 6:05 is written
    // as "eTR, 06,05".
    uint16_t hour = 0, minute = 0;
    if (RplServices().tradingDate) {
        const tillstore::TradingDateStruct td = RplServices().tradingDate();
        hour = td.startHour();
        minute = td.startMinute();
    }
    AppendRPLLine(out, QString::asprintf("eTR, %02hu,%02hu", hour, minute).toLatin1());
    AppendRPLLine(out, "");
    const tillstore::ListStruct& ajl = tillstore::RecordStores::instance()->store(tillstore::StoreKind::AuditJournal);
    int32_t cursor;
    ajl.First(cursor);
    while (uint8_t* r = ajl.Next(cursor)) {
        // The view lies directly on the store's record, so nothing is copied and nothing may be
        // written through it here.
        const platform::ByteView v(r, ajl.BaseSize());
        // Number 0 marks a record without a journal; the import takes IDs from 1 only.
        if (v.u16(0) == 0) continue;
        // The extension is appended as raw bytes from the same offset and width the AJ import
        // writes, without passing through QString.
        AppendRPLLine(out, QString::asprintf("eAJ,%u, \"", unsigned(v.u16(0))).toLatin1() + v.rawText(4, 10) + '"');
    }
    AppendRPLLine(out, "");
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    AppendRPLLine(out, QString::asprintf("eRD, %i,%i", int(s.roundingMode()), int(s.roundingAmount())).toLatin1());
    AppendRPLLine(out, "");
    AppendRPLLine(out, QString::asprintf("eFF, %i", int(s.yearFirstFileNames())).toLatin1());
    AppendRPLLine(out, "");
}

} // namespace

void RegisterInterfaceExportSection() { RegisterRPLExportSection(RplExportSection::Interface, writeInterfaceSection); }

} // namespace setup::rpl
