#pragma once
// The RPL export: the till programming of the record stores written as an
// RPL file that the import reads back. Each section opens with a comment
// block documenting its line formats; the file closes with the "Import
// Lines" block. Every line is a CR LF followed by its text, so the file
// starts with an empty line and ends with the CR LF after the last block.
//
// Sections are written in a fixed order, each only when its flag is on:
// interface files (stock flag), category, product, location (or a single
// location), clerk, member, tax, keypads (or a single keypad), till,
// system. A line kind's file registers the writer of its section; a section
// without a writer writes nothing.
//
// The export only reads the stores. Main thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <QByteArray>
#include <QString>

#include "setup/rpl/rplimport.h"

namespace tillstore {
class ListStruct;
}

namespace setup::rpl {

// The sections in the order the file holds them.
enum class RplExportSection : int {
    Interface, Category, Product, Location, Clerk, Member, Tax, Keypads, Till, System,
    Count
};

// What a section writer sees of the run.
struct RplExportRun {
    RplSections sections = AllRplSections;
    uint16_t singleArea = 0;
    uint16_t singleKeypad = 0;
};
using RplSectionWriter = std::function<void(QByteArray& out, RplExportRun& run)>;
void RegisterRPLExportSection(RplExportSection section, RplSectionWriter writer);

// Appends CR LF and the text.
void AppendRPLLine(QByteArray& out, const QByteArray& text);
inline void AppendRPLLine(QByteArray& out, const char* text) { AppendRPLLine(out, QByteArray(text)); }
// The comment block of a section: the asterisk line, ";  Update Type: "
// and the name, ";  Format: ", each reference line as ";    " and its
// text, the asterisk line.
void AppendRPLCommentBlock(QByteArray& out, const char* updateType, std::initializer_list<const char*> reference);
// A record text in double quotes, escaped so that it reads back whole.
QByteArray QuotedRPLText(const QByteArray& text);
// The same for a record's text field (up to its first zero byte, at most
// `width` bytes), appended to `out` without a copy of its own: the writers
// of the long sections call this once per field.
void AppendQuotedRPLField(QByteArray& out, const uint8_t* field, size_t width);
// printf into the end of `out`.
void AppendRPLFormat(QByteArray& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The whole file as the run writes it (no file touched).
QByteArray BuildRPLExport(const RplSections& sections, uint16_t singleArea = 0, uint16_t singleKeypad = 0);

// The overwrite question when the file exists: 0 yes, 1 no, 2 cancel.
// None installed: the file is left as it is.
using RplOverwriteQuestion = std::function<int(const QString& text, const QString& caption)>;
void SetRPLOverwriteQuestion(RplOverwriteQuestion question);

// What an export did, for the operator to be told.
enum class RplExportOutcome { Written, Kept, Failed };

// Writes the file `path` (a full path). False only when the file was to be
// overwritten and could not be written anew; true otherwise, also when the
// user declined (outcome, when given: Written, Kept or Failed; a file that
// does not exist yet and cannot be made is Failed too).
bool ExportRPLFile(const QString& path, const RplSections& sections, uint16_t singleArea, uint16_t singleKeypad,
                   bool overwriteWithoutAsking, RplExportOutcome* outcome = nullptr);
// The export into a file of the program folder (the '#' command lines and
// the main window's tool): only a bare name ending in ".rpl" that is not the
// drop file's, and a file standing there already is replaced only when it is
// an export (it opens as every export does). Anything else writes nothing,
// answers false and says why in the journal. Overwrites without asking.
bool ExportRPLIntoProgramFolder(const QString& fileName, const RplSections& sections);
// Why the export may not write that file of the program folder; empty when
// it may.
QString RPLExportRefusal(const QString& fileName);
bool IsBareRPLFileName(const QString& fileName);

// The next location or keypad for its section: the single one first (read
// once, then the number becomes 0), then, with the section flag, every
// stored record from the cursor. Empty slots are passed over.
bool NextAreaForExport(int32_t& cursor, QByteArray& record, bool sectionFlag, uint16_t& single);
bool NextKeypadForExport(int32_t& cursor, QByteArray& record, bool sectionFlag, uint16_t& single);

void RegisterExportSections();

} // namespace setup::rpl
