#include "setup/rpl/rplexport.h"

#include <sys/stat.h>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <QFile>
#include <QSaveFile>

#include "platform/programfolder.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"

namespace setup::rpl {

namespace {

std::array<RplSectionWriter, size_t(RplExportSection::Count)>& writers() {
    static std::array<RplSectionWriter, size_t(RplExportSection::Count)> table;
    return table;
}
RplOverwriteQuestion overwriteQuestion;

const QByteArray AsteriskLine = ';' + QByteArray(77, '*');

void appendImportLines(QByteArray& out) {
    AppendRPLCommentBlock(
        out, "Import Lines",
        {"Update Flag= eU, State (\"OFF\", \"ON\")", "Flag a Force Update to all Tills= eF",
         "Port Message= eV, Till ID, Port #(1= Customer Display, 2-4 = Port 1-3, 7 = Buzzer (the string length "
         "dictates the beep length)), String (upto 762 characters)",
         "Note: Till ID of 0 = All online tills. Port# of 0 = All local receipt printers.",
         "Key Press= eKP, Till ID, Key #", "Shutdown Corvix= eQ",
         "Open dialog= #dialog, \"Dialog Name\" (\"PLU\", \"System\", \"Location\", \"Till\", \"Keypad\", \"Clerks\", "
         "\"Members\")",
         "Export an RPL file= #ExportRPL, \"Filename to Export to\"",
         "Note: The file name is not to contain any path data. i.e the file will always be vcreated in the Corvix "
         "directory.",
         "Flag a reset report totals update to all tills= #ResetTotals"});
    out += "\r\n";
}

bool sectionWanted(RplExportSection s, const RplExportRun& run) {
    const RplSections& f = run.sections;
    switch (s) {
    case RplExportSection::Interface: return f[SectionStock];
    case RplExportSection::Category: return f[SectionCategory];
    case RplExportSection::Product: return f[SectionPLU];
    case RplExportSection::Location: return f[SectionLocation] || run.singleArea != 0;
    case RplExportSection::Clerk: return f[SectionClerk];
    case RplExportSection::Member: return f[SectionMember];
    case RplExportSection::Tax: return f[SectionTax];
    case RplExportSection::Keypads: return f[SectionKeypad] || run.singleKeypad != 0;
    case RplExportSection::Till: return f[SectionTill];
    case RplExportSection::System: return f[SectionSystem];
    case RplExportSection::Count: break;
    }
    return false;
}

bool nextForExport(tillstore::ListStruct& store, uint32_t size, int32_t& cursor, QByteArray& record,
                   bool sectionFlag, uint16_t& single) {
    record.fill('\0', qsizetype(size));
    if (single != 0) {
        const uint16_t n = single;
        single = 0;
        store.GetRecord(n, record.data(), 0, size);
        return true;
    }
    if (!sectionFlag) return false;
    while (store.ReadNext(cursor, record.data(), 0, size)) {
        if (platform::ByteView(reinterpret_cast<uint8_t*>(record.data()), size).u16(0) != 0) return true;
    }
    return false;
}

} // namespace

void RegisterRPLExportSection(RplExportSection section, RplSectionWriter writer) {
    writers()[size_t(section)] = std::move(writer);
}

void AppendRPLLine(QByteArray& out, const QByteArray& text) {
    out += "\r\n";
    out += text;
}

void AppendRPLCommentBlock(QByteArray& out, const char* updateType, std::initializer_list<const char*> reference) {
    AppendRPLLine(out, AsteriskLine);
    AppendRPLLine(out, QByteArray(";  Update Type: ") + updateType);
    AppendRPLLine(out, ";  Format: ");
    for (const char* line : reference) AppendRPLLine(out, QByteArray(";    ") + line);
    AppendRPLLine(out, AsteriskLine);
}

QByteArray QuotedRPLText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    AppendQuotedRPLField(out, reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
    return out;
}

void AppendQuotedRPLField(QByteArray& out, const uint8_t* field, size_t width) {
    static const char hex[] = "0123456789ABCDEF";
    out += '"';
    for (size_t i = 0; i < width && field[i] != 0; ++i) {
        const uint8_t b = field[i];
        if (b < 0x20 || b == 0x7F || b == 255 || b == ',' || b == '"' || b == '\\') {
            const char escaped[3] = {'\\', hex[b >> 4], hex[b & 15]};
            out.append(escaped, 3);
        } else {
            out += char(b);
        }
    }
    out += '"';
}

void AppendRPLFormat(QByteArray& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    if (size_t(n) < sizeof buffer) {
        out.append(buffer, n);
        return;
    }
    QByteArray big(n + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), size_t(n) + 1, format, args);
    va_end(args);
    out.append(big.constData(), n);
}

QByteArray BuildRPLExport(const RplSections& sections, uint16_t singleArea, uint16_t singleKeypad) {
    RegisterExportSections();
    RplExportRun run{sections, singleArea, singleKeypad};
    QByteArray out;
    for (int s = 0; s < int(RplExportSection::Count); ++s) {
        const RplSectionWriter& w = writers()[size_t(s)];
        if (w && sectionWanted(RplExportSection(s), run)) w(out, run);
    }
    appendImportLines(out);
    return out;
}

void SetRPLOverwriteQuestion(RplOverwriteQuestion question) { overwriteQuestion = std::move(question); }

bool ExportRPLFile(const QString& path, const RplSections& sections, uint16_t singleArea, uint16_t singleKeypad,
                   bool overwriteWithoutAsking, RplExportOutcome* outcome) {
    RplExportOutcome ignored;
    RplExportOutcome& did = outcome ? *outcome : ignored;
    if (QFile::exists(path) && !overwriteWithoutAsking) {
        const int answer = overwriteQuestion
                               ? overwriteQuestion(QStringLiteral("File Exists, Do you wish to overwrite"),
                                                   QStringLiteral("Error"))
                               : 1;
        if (answer != 0) {
            did = RplExportOutcome::Kept;
            return true;
        }
    }
    const QByteArray content = BuildRPLExport(sections, singleArea, singleKeypad);
    // Written whole or not at all: a reader never sees half an export.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    did = written ? RplExportOutcome::Written : RplExportOutcome::Failed;
    return written;
}

bool IsBareRPLFileName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1Char(':')) && !fileName.contains(QStringLiteral(".."));
}

QString RPLExportRefusal(const QString& fileName) {
    if (!IsBareRPLFileName(fileName)) return QStringLiteral("it is not a file of the program folder");
    if (!fileName.endsWith(QStringLiteral(".rpl"), Qt::CaseInsensitive) || fileName.size() <= 4)
        return QStringLiteral("only a name ending in .rpl is an RPL export");
    if (fileName.compare(tillstore::BaseName() + QStringLiteral(".rpl"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("it is the name of the RPL drop file");
    // What stands there already is replaced only when an export made it:
    // every export opens with its first comment block.
    const QString path = platform::programPath(fileName);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) return QStringLiteral("a file there that is not an RPL export is never written over");
    QFile existing(path);
    const QByteArray opening = "\r\n" + AsteriskLine;
    if (!existing.open(QIODevice::ReadOnly) || existing.read(opening.size()) != opening)
        return QStringLiteral("a file there that is not an RPL export is never written over");
    return {};
}

bool ExportRPLIntoProgramFolder(const QString& fileName, const RplSections& sections) {
    if (const QString why = RPLExportRefusal(fileName); !why.isEmpty()) {
        tillstore::PostActivityLine(QStringLiteral("RPL export to %1 refused: %2").arg(fileName, why),
                                    platform::Ordinary);
        return false;
    }
    return ExportRPLFile(platform::programPath(fileName), sections, 0, 0, true);
}

bool NextAreaForExport(int32_t& cursor, QByteArray& record, bool sectionFlag, uint16_t& single) {
    tillstore::ListStruct& areas = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area);
    return nextForExport(areas, tillstore::AreaStruct::Size, cursor, record, sectionFlag, single);
}

bool NextKeypadForExport(int32_t& cursor, QByteArray& record, bool sectionFlag, uint16_t& single) {
    tillstore::ListStruct& keypads = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Keypad);
    return nextForExport(keypads, keypads.BaseSize(), cursor, record, sectionFlag, single);
}

void RegisterExportSections() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterInterfaceExportSection();
    RegisterCategoryExportSection();
    RegisterProductExportSection();
    RegisterClerkExportSection();
    RegisterMemberExportSection();
    RegisterTaxExportSection();
    RegisterLocationExportSection();
    RegisterKeypadExportSection();
    RegisterTillExportSection();
    RegisterSystemExportSection();
}

} // namespace setup::rpl
