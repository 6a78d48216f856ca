#pragma once
// The RPL import run: a text file of till programming applied to the record
// stores, line by line.
//
// A line starting ';', a blank or a newline is skipped; '#' is a command
// ("#dialog", "#ExportRPL", "#ExportFerrowRPL", "#ResetTotals"); 'a', 'e'
// and 'd' start a record line (add, edit, delete) whose letters choose its
// line kind in the dispatch table; anything else is "Invalid Line Format: #"
// followed by the line number. Line kinds register their reader in the
// table (RegisterRPLLineKind); a letter nobody registered answers "Invalid
// Line Format" too.
//
// For the length of a run the update-enable word is 0 and thirteen stores
// (till, PLU, keypad, category, customer, group, media, exchange rate, AJL,
// tax, member type, discount type, clerk type) are memory-only, so no till
// update starts from half-imported data. A run that reaches the end of its
// file raises the till flags its lines asked for, rewrites the store files
// (each one whole, atomically) and the settings file. A run that stops
// midway (the file cannot be read to its end, it was cut short while being
// read, or the program closes) writes no store: the stores are read back
// from their files and the settings block is put back as it was.
//
// "#ExportRPL" and "#ExportFerrowRPL" take one quoted bare file name
// without control characters; any other is named once ("Export file
// refused: ...") and the line does nothing.
//
// Lines are at most 799 characters with their newline; a longer line is
// read as pieces of 799, each a line of its own. A carriage return before a
// newline is dropped; a last line without a newline gets one.
//
// Main thread only. The program-folder drop file is imported in slices from
// the event loop, so the main window stays live; the other entry points run
// the whole file before they return. One run at a time.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

#include "platform/hooks.h"
#include "tillstore/workrecords.h"

namespace tillstore {
class ListStruct;
}

namespace setup::rpl {

class ScopedCurrencySymbol;

// The ten sections, in their fixed order.
enum RplSection : int {
    SectionKeypad, SectionStock, SectionPLU, SectionClerk, SectionMember, SectionTax, SectionCategory,
    SectionLocation, SectionTill, SectionSystem,
    SectionCount
};
using RplSections = std::array<bool, SectionCount>;
constexpr RplSections AllRplSections{true, true, true, true, true, true, true, true, true, true};
// A line kind's gate: the sections that must all be on (0: none).
constexpr uint16_t SectionBit(RplSection s) { return uint16_t(1u << s); }

// Change_Mode of a line.
enum ChangeMode : int { ModeAdd = 0, ModeEdit = 1, ModeDelete = 2 };

// What one run carries for its lines.
struct RplRunState {
    RplSections sections = AllRplSections;
    // The update-enable word put back at the end (an eU line changes it).
    uint16_t savedUpdateWord = 0;
    int requestedDialog = 0;
    bool quitRequested = false;
    uint16_t nextFreeCustomer = 0;
    // The side files, open for the whole run (-1 when closed).
    int levyFile = -1;
    int tillTextFile = -1;
    int buttonFile = -1;
    // Categories deleted during the run (256 bits).
    std::array<uint8_t, 32> deletedCategories{};
    // End-of-run requests.
    bool taxRequest = false, buttonRequest = false, levyRequest = false, systemRequest = false;
    bool fullReset = false;
    int accountBalanceMode = 1, pointsBalanceMode = 1;
    // The tax store the tax lines import into.
    tillstore::ListStruct* taxStore = nullptr;
    // The dialog's import: Q lines do nothing.
    bool dialogImport = false;
    // A new PLU's description ("PLU" translated), once a run: a head-office
    // file makes thousands of PLUs.
    QString newPLUDescription;
    // The run's currency symbol (entry 0 of the till text file); a line
    // that changes entry 0 updates it.
    ScopedCurrencySymbol* currency = nullptr;
    // Till flags of the product, family-item and keypad lines, raised in
    // one pass over the tills when the run ends: a head-office file holds
    // thousands of such lines, and no till update starts during a run, so
    // the tills end with the flags each line would have raised at once.
    struct DeferredTillFlags {
        bool categories = false;
        std::vector<bool> keypads = std::vector<bool>(65536);  // tills using these keypads
        bool anyKeypad = false;
        std::vector<uint16_t> plus;                            // in the order the lines named them
        std::vector<bool> listed = std::vector<bool>(65536);
    } deferred;
};

// One record line as its reader sees it.
struct RplLine {
    int mode = ModeEdit;
    uint16_t number = 0;
    // Behind the line kind's letters.
    const char* cursor = nullptr;
    RplRunState* run = nullptr;
};

enum class RplResult {
    Accepted,   // handled, also when refused with a message of its own
    Malformed,  // the run writes "Invalid Line Format: #" and the number
    Dropped,    // refused without a message
};
using RplLineReader = std::function<RplResult(RplLine& line)>;

// When a 'd' line of the kind sets the full-reset request.
enum class FullResetOnDelete {
    Never,
    WhenAccepted,           // accepted, or its section is off
    WhenAcceptedInSection,  // accepted; never while the section is off
    WhenRejected,           // malformed or dropped while its section is on
};

// Registers the reader of a kind of one or two capital letters; a later
// registration of the same letters replaces the earlier one, an empty
// reader takes the kind out. A two-letter kind is chosen over the
// one-letter kind of its first letter.
void RegisterRPLLineKind(const char* letters, uint16_t sections, FullResetOnDelete fullReset, RplLineReader reader);
bool RPLLineKindRegistered(const char* letters);

// The run's message about a line: the text followed at once by the number
// ("%s%hu"), shown and journalled.
void ReportRPLLine(const char* text, uint16_t line);
constexpr char InvalidLineFormat[] = "Invalid Line Format: #";

// Reads the next line: at most 799 characters with its newline, a carriage
// return before the newline dropped. Keeps count of what it read.
// The file ends for the reader once it has given more than `ceiling`
// bytes (overCeiling()).
class RplFileStream {
public:
    static constexpr int MaxLine = 799;
    explicit RplFileStream(int handle, qint64 ceiling = std::numeric_limits<qint64>::max())
        : fd_(handle), ceiling_(ceiling) {}
    // False at the end of the file or when reading fails (failed()).
    bool ReadRPLLine(QByteArray& line);
    bool failed() const { return failed_; }
    bool overCeiling() const { return overCeiling_; }
    qint64 consumed() const { return consumed_; }

private:
    bool ensure(qsizetype n);
    int fd_;
    qint64 ceiling_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool end_ = false, failed_ = false, overCeiling_ = false;
    qint64 consumed_ = 0, read_ = 0;
};

// The largest RPL file a run takes unless the machine setting
// "RPLFileSizeLimitMB" (System Settings) says otherwise; a larger file, a
// link, a pipe or a folder is refused with a journal line. A run journals at
// most MaxRPLLineMessages messages about its lines, then one line with the
// count of the rest.
constexpr int DefaultRPLFileSizeLimitMB = 512;
constexpr int MaxRPLLineMessages = 300;

// What the run reaches outside the till side; filled by the RPL exchange's
// install, the communications setup's (the credit dialog) and the program
// entry (the main window's own).
struct RplRunServices {
    platform::Hook<void()> showUpdateMenuChecks{"setup.system.showUpdateMenuChecks"};
    // Ticks the Update menu's four selective items from bits 1 to 4 of the
    // given word (the U line's saved word), whatever word is in force.
    platform::Hook<void(uint16_t word)> checkSelectiveUpdateItems{"setup.system.checkSelectiveUpdateItems"};
    // "#ResetTotals": the credit setup dialog, when it is open, drops its
    // card transactions.
    platform::Hook<void()> removeCreditTransactions{"setup.system.removeCreditTransactions"};
    // Writes the settings block to the settings file (in SQL mode telling the
    // back office whether updates are on).
    platform::Hook<void()> saveGlobalSettings{"setup.system.saveGlobalSettings"};
    // Asks the program to end in its orderly way.
    platform::Hook<void()> quitProgram{"setup.system.quitProgram"};
    // The export: bare file name in the program folder, sections, no
    // overwrite question.
    platform::Hook<bool(const QString& fileName, const RplSections& sections)> exportRPLFile{
        "setup.system.exportRPLFile"};
    // The program's trading-date record (the TR line changes it).
    platform::Hook<tillstore::TradingDateStruct()> tradingDate{"setup.system.tradingDate"};
};
RplRunServices& RplServices();

// ---- the entry points
// The timer's step: imports the program folder's drop file (base name +
// ".rpl") once it has stood unchanged for a second, unless a run is under
// way or imports are held. The run goes on in slices from the event loop.
// Only a regular file of one name is taken, never through a link; anything
// else (a hard link among them), or a file past the ceiling, is named in
// the journal once and left where it is. At the run's end only the file it
// read is deleted, or set aside as "<name>.unread" when it could not be
// read whole or was cut short: a file renamed over it meanwhile stays for a
// later tick.
void RunProgramRPLFile();
// The whole file, all sections; deleted afterwards, a Q line ends the
// program. Nothing when it cannot be opened.
void RunRPLFile(const QString& path);
// The setup dialog's import: the sections it ticks, the tax store given;
// the file is kept and Q lines do nothing. False when the file cannot be
// opened (after the message box).
bool ImportRPLFile(tillstore::ListStruct* taxStore, const QString& fileName, const RplSections& sections);
// True while a run is under way.
bool RPLImportRunning();
// The till text file the run under way holds exclusively (-1 when none): an
// export meanwhile reads the prompts through it.
int RPLImportTillTextFile();

// The system setup dialog holds imports while it is open; the drop file
// waits until it closes.
void SetRPLImportsHeld(bool held);
bool RPLImportsHeld();

// The message box of an import that cannot open its file (the dialog's);
// none installed: the line goes to the journal.
using RplMessageBox = std::function<void(const QString& text, const QString& caption)>;
void SetRPLMessageBox(RplMessageBox box);

// How long one slice of the drop-file run may take before the event loop
// gets its turn (tests shorten it to see the slicing).
void SetRPLSliceMilliseconds(int ms);

// The kinds of this folder's lines are in the table from the start; this
// also puts them back after a test replaced one.
void RegisterBuiltInRPLLineKinds();

} // namespace setup::rpl
