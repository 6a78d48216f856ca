/*
 * Imports and exports the till prompt texts, kept as fixed-size entries of the till text file. An
 * import line changes one entry, or puts defaults back, through the file handle the run already
 * holds, and then flags the terminals. Entry 0 also feeds the run's currency, which is read again
 * from the file after a change that covers it. The export walks the entries by number until the
 * file size is reached.
 */
#include "setup/rpl/rplprompts.h"

#include <limits>

#include "platform/files.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/tilltextfile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/recordstores.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {
constexpr int32_t LastPrompt = 92;
constexpr int32_t LastResettable = 65535;
constexpr int NoDefaultEntry = 85;
// Escaped texts are longer than what they stand for.
constexpr int EscapedTextLength = 64;

// The range is half-open: [0, 1) covers entry 0, [5, 6) does not. Call it after the write, because
// the new currency text is taken from the file itself.
void currencyMayHaveChanged(RplLine& line, int32_t first, int32_t end) {
    if (first <= 0 && end > 0 && line.run->currency)
        line.run->currency->set(ReadTillTextEntry(line.run->tillTextFile, 0));
}
} // namespace

RplResult ImportRPLPrompt(RplLine& line) {
    const char* c = line.cursor;
    const int handle = line.run->tillTextFile;
    int32_t number = std::numeric_limits<int32_t>::min();
    // The preset minimum survives when the reader stores nothing. Without this test a delete line
    // with an empty number would count as negative and reset every default.
    if (!ReadRPLAnyInteger(number, c) || number == std::numeric_limits<int32_t>::min()) return RplResult::Malformed;
    tillstore::ListStruct& tills = tillstore::RecordStores::instance()->tills();
    if (line.mode == ModeDelete) {
        if (number > LastResettable) return RplResult::Malformed;
        const int32_t first = number < 0 ? 0 : number;
        const int32_t end = number < 0 ? TillTextDefaultEntries : number + 1;
        FillTillTextDefaults(first, end, handle);
        currencyMayHaveChanged(line, first, end);
        tillstore::SetTerminalsInterFlag(tills);
        return RplResult::Accepted;
    }
    if (number < 0 || number > LastPrompt) return RplResult::Malformed;
    // A NUL byte never comes out of a quoted text: it marks "no text field".
    QByteArray text(1, '\0');
    if (!ReadRPLQuotedText(text, c, EscapedTextLength)) return RplResult::Malformed;
    if (text == QByteArray(1, '\0')) return RplResult::Accepted;
    // Decoding comes after the length-limited read and before the cut, so the entry size applies
    // to the real characters and no escape is split.
    UnescapeRPLText(text);
    if (!WriteTillTextEntry(handle, number, text.left(TillTextEntrySize))) {
        ReportRPLLine("The till text file could not be written, line ", line.number);
        return RplResult::Accepted;
    }
    currencyMayHaveChanged(line, number, number + 1);
    tillstore::SetTerminalsInterFlag(tills);
    return RplResult::Accepted;
}

QByteArray ExportRPLPromptLines(int handle) {
    platform::FileHandle own;
    // An import under way holds the file exclusively: its lines are read
    // through the import's handle, with what the import changed so far.
    if (handle < 0) handle = RPLImportTillTextFile();
    if (handle < 0) {
        own.reset(tillstore::OpenProgramFile(TillTextFileName(), O_RDWR, platform::ShareMode::Exclusive));
        if (!own.valid()) return {};
        handle = own.get();
    }
    const qint64 size = platform::files().size(handle);
    QByteArray out;
    for (int n = 0; qint64(n) * TillTextEntrySize < size; ++n) {
        if (n == NoDefaultEntry) continue;
        out += QString::asprintf("\r\neN,%5d, \"", n).toLatin1() + EscapeRPLText(ReadTillTextEntry(handle, n)) + '"';
    }
    return out;
}

void RegisterPromptLineKind() {
    RegisterRPLLineKind("N", SectionBit(SectionSystem), FullResetOnDelete::Never, ImportRPLPrompt);
}

} // namespace setup::rpl
