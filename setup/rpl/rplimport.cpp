/*
 * Imports an RPL file into the record stores, one run at a time, held in current. ImportRun::open
 * checks the file and sets the stores to memory only, step reads lines through RplFileStream and
 * hands them to the reader registered for their letters, and end either saves the stores or takes
 * the changes back. The drop file is worked off in time slices from the event loop; the other
 * entries run to the end before they return. The calls must come in the order open, step until it
 * answers true, end; a run whose open failed is just destroyed.
 */
#include "setup/rpl/rplimport.h"

#include <sys/stat.h>
#include <algorithm>
#include <map>
#include <optional>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "links/fsalestats.h"
#include "links/mainlinks.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/localtables.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "services/locallogmoves.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "setup/rpl/tilltextfile.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::StoreKind;

// What dispatch needs to know about a line kind, stored under its one or two capital letters.
struct KindEntry {
    // A set of SectionBit values. All the sections named must be switched on for the line to be
    // read; with 0 it is read whatever the sections are.
    uint16_t sections = 0;
    FullResetOnDelete fullReset = FullResetOnDelete::Never;
    RplLineReader reader;
};

// The table is built at the first call, so a registration made while other statics are still being
// set up finds it ready.
std::map<QByteArray, KindEntry>& kindTable() {
    static std::map<QByteArray, KindEntry> table;
    return table;
}

void ensureBuiltIns() {
    static bool done = false;
    if (done) return;
    // Set before the call, because RegisterRPLLineKind comes back through this function: a
    // built-in kind registered that way would otherwise recurse without end.
    done = true;
    RegisterBuiltInRPLLineKinds();
}

// The stores a run holds in memory; all but the till store are rewritten
// at its end.
constexpr StoreKind HeldStores[] = {
    StoreKind::Till,       StoreKind::PLU,        StoreKind::Keypad,       StoreKind::Category,
    StoreKind::Customer,   StoreKind::Group,      StoreKind::Media,        StoreKind::ExchangeRate,
    StoreKind::AuditJournal, StoreKind::Tax,      StoreKind::MemberType,   StoreKind::DiscountType,
    StoreKind::ClerkType,
};
// complete saves these stores and abandon reloads them. A kind that is in HeldStores but not here
// would have its changes neither written nor taken back; the till store is the one exception, with
// its own deferred save in complete.
constexpr StoreKind RewrittenStores[] = {
    StoreKind::AuditJournal, StoreKind::Media,   StoreKind::ExchangeRate, StoreKind::Tax,
    StoreKind::MemberType,   StoreKind::DiscountType, StoreKind::ClerkType, StoreKind::PLU,
    StoreKind::Customer,     StoreKind::Category, StoreKind::Group,        StoreKind::Keypad,
};

// Looked at by RunProgramRPLFile alone; RunRPLFile and ImportRPLFile run even while imports are
// held.
bool importsHeld = false;
// The time budget of one step of a sliced run. A value below 0 makes runSlice read the whole file
// in one go.
int sliceMs = 20;
// Used for the dialog's 'Unable to open' message; while it is empty the text goes to the journal.
RplMessageBox messageBox;

// The largest file a run takes, in megabytes: a machine setting, so that a
// site whose head office sends more can raise it.
qint64 fileSizeCeiling() {
    const std::optional<int32_t> mb = platform::SettingsStore::machine().readInteger(
        QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings"), QStringLiteral("RPLFileSizeLimitMB"));
    // A missing, zero or negative setting gives the default. The multiplication is done in 64
    // bits, since 2048 MB is already 2147483648 bytes and too much for an int.
    return qint64(mb && *mb > 0 ? *mb : DefaultRPLFileSizeLimitMB) * 1024 * 1024;
}

QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

void showUpdateMenu() {
    if (RplServices().showUpdateMenuChecks) RplServices().showUpdateMenuChecks();
}

QString dropFilePath() { return platform::programPath(tillstore::BaseName() + QStringLiteral(".rpl")); }

// Export commands name a bare file of the program folder.
bool bareFileName(const QByteArray& name) {
    // Two points in a row are refused anywhere in the name, so 'a..b' is no bare name either.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && !name.contains(':') &&
           !name.contains("..");
}

// One transaction over the program's local tables, when it has them.
class SliceRows {
public:
    SliceRows() {
        if (localdb::LocalData* data = localdb::ProgramLocalData()) {
            try {
                tx_.emplace(data->Database1);
            } catch (const platform::LocalTableError& e) {
                // The run goes on without a transaction: tx_ stays empty and commit then does
                // nothing.
                platform::postOrdinary(
                    QStringLiteral("RPL import: the local tables take each row on its own (%1)").arg(e.message()));
            }
        }
    }
    // A failed commit is journalled and does not stop the run, so the record stores can hold
    // changes whose local rows are missing.
    void commit() {
        if (!tx_) return;
        try {
            tx_->commit();
        } catch (const platform::LocalTableError& e) {
            platform::postOrdinary(
                QStringLiteral("RPL import: local-table rows of lines up to here were not stored (%1)")
                    .arg(e.message()));
        }
        // Emptied after a failure too, so a second call has nothing left to commit.
        tx_.reset();
    }

private:
    std::optional<platform::LocalTransaction> tx_;
};

// One import from opening to clean-up. step and end need a successful open, which sets stream_ and
// stores_. After it the stores stay memory only and the update word stays 0 until end is called,
// so a run must not be dropped halfway.
class ImportRun {
public:
    // DropFile and File are opened exclusively and removed after a complete run; a Dialog file is
    // opened for reading and stays. A refusal is journalled by open for File and Dialog, and by
    // RunProgramRPLFile for DropFile.
    enum class Entry { DropFile, File, Dialog };
    // None leads to complete, each other value to abandon, which words its message by it.
    enum class Stop { None, Unreadable, CutShort, TooLarge, Closing };

    // A null taxStore is allowed: open puts the tax store of the record stores in its place.
    ImportRun(const QString& path, Entry entry, const RplSections& sections, tillstore::ListStruct* taxStore)
        : path_(path), entry_(entry) {
        state_.sections = sections;
        state_.taxStore = taxStore;
        state_.dialogImport = entry == Entry::Dialog;
    }
    // Covers a run that is dropped without end. After complete or abandon the handles are already
    // -1 and nothing is closed twice.
    ~ImportRun() { closeSideFiles(); }

    // False when the file or a side file could not be opened: nothing changed.
    bool open() {
        // Only a regular file is read: a pipe or a device would hold the
        // main thread in its read for good. Opening never blocks (a pipe
        // without a writer), and the files the program meets by itself are
        // never taken through a link.
        const int nofollow = entry_ == Entry::Dialog ? 0 : O_NOFOLLOW;
        const int fd = entry_ == Entry::Dialog
                           ? tillstore::OpenFileShared(path_, O_RDONLY | O_NONBLOCK, platform::ShareMode::DenyWrite)
                           : tillstore::OpenFileShared(path_, O_RDWR | O_NONBLOCK | nofollow,
                                                       platform::ShareMode::Exclusive);
        if (fd < 0) {
            cannotOpen();
            return false;
        }
        // file_ owns the descriptor, and stream_ reads from the same one. That is why the endings
        // let go of stream_ first.
        file_.reset(fd);
        struct stat st {};
        // The checks look at the open descriptor, not at the path, so they hold for the very file
        // that is read even if the name has changed hands since.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            refusal_ = Refusal::NotRegular;
        } else if (entry_ != Entry::Dialog && st.st_nlink > 1) {
            // Another name of the same file may lie outside the program
            // folder: the file is not the program folder's to take and delete.
            refusal_ = Refusal::Linked;
            refusedSize_ = qint64(st.st_nlink);
        } else if (st.st_size > ceiling_) {
            refusal_ = Refusal::TooLarge;
            refusedSize_ = st.st_size;
        }
        if (refusal_ != Refusal::None) {
            file_.reset();
            // The drop file is met again at each tick, so its refusal is left to
            // RunProgramRPLFile, which tells it once.
            if (entry_ != Entry::DropFile) {
                platform::postOrdinary(refusalText(path_, refusal_, refusedSize_, ceiling_));
                cannotOpen();
            }
            return false;
        }
        // Kept for pathHoldsFileRead, which decides whether the path may be removed or renamed at
        // the end.
        device_ = st.st_dev;
        inode_ = st.st_ino;
        // step compares this with the bytes consumed to notice a file that was cut short.
        sizeAtOpen_ = platform::files().size(fd);
        stream_ = std::make_unique<RplFileStream>(fd, ceiling_);

        tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
        // Copied before the update word is set to 0, so that abandon brings the old word back with
        // the rest.
        settingsBefore_ = settings;
        state_.savedUpdateWord = settings.updateOptions();
        settings.setUpdateOptions(0);
        showUpdateMenu();

        // The side files come before any store is touched; when one is missing, the update word is
        // all there is to put back.
        if (!openSideFiles()) {
            settings.setUpdateOptions(state_.savedUpdateWord);
            showUpdateMenu();
            sideFilesMissing_ = true;
            return false;
        }
        stores_ = tillstore::RecordStores::instance();
        if (!stores_) {
            closeSideFiles();
            settings.setUpdateOptions(state_.savedUpdateWord);
            showUpdateMenu();
            return false;
        }
        if (!state_.taxStore) state_.taxStore = &stores_->taxes();

        state_.deletedCategories.fill(0);
        // Fills the member index for FindMemberRecord and yields the first free customer number,
        // from which new members are numbered.
        rebuildMemberIndex(&state_.nextFreeCustomer);
        for (StoreKind k : HeldStores) {
            tillstore::ListStruct& s = stores_->store(k);
            // The modes are stored in the order of HeldStores; restoreStoreModes pairs them again
            // by position.
            modes_.push_back(s.IsMemoryOnly());
            s.SetMemoryOnly(true);
        }
        // Entry 0 of the till text file is the symbol, so the side files must be open by now.
        // state_.currency points into symbol_ and is valid just as long as it.
        symbol_.emplace(ReadTillTextEntry(state_.tillTextFile, 0));
        state_.currency = &*symbol_;
        tillstore::PostActivityLine(QStringLiteral("Processing RPL file"), platform::Status);
        return true;
    }

    // Tells the callers that the file itself was fine and may be tried again, as opposed to a
    // refusal.
    bool sideFilesMissing() const { return sideFilesMissing_; }
    enum class Refusal { None, NotRegular, Linked, TooLarge };
    Refusal refusal() const { return refusal_; }

    // size: the file's bytes (TooLarge) or its names (Linked).
    static QString refusalText(const QString& path, Refusal why, qint64 size, qint64 ceiling) {
        const QString name = QFileInfo(path).fileName();
        if (why == Refusal::Linked)
            return QStringLiteral("RPL file %1 is not imported: it is a hard link, one of %2 names of the same file")
                .arg(name, QString::number(size));
        if (why == Refusal::TooLarge)
            return QStringLiteral("RPL file %1 is not imported: it holds %2 bytes, more than the %3 MB an import takes")
                .arg(name, QString::number(size), megabytes(ceiling));
        return QStringLiteral("RPL file %1 is not imported: it is not a regular file").arg(name);
    }

    // A line message of the run: journalled up to a limit, the rest counted.
    bool countLineMessage() {
        // Once the limit is reached the messages are just counted; reportLinesLeftOut names the
        // number at the end of the run.
        if (lineMessages_ < MaxRPLLineMessages) {
            ++lineMessages_;
            return true;
        }
        ++linesLeftOut_;
        return false;
    }

    int tillTextFile() const { return state_.tillTextFile; }

    // Runs lines until the file ends or the budget is spent (a budget below
    // 0 runs to the end). True when the lines are done.
    bool step(qint64 budgetMs) {
        QElapsedTimer clock;
        clock.start();
        QByteArray line;
        line.reserve(1000);
        // The local-table rows the lines write (the analysis edition's
        // mirrors, families, members) are committed together at the end
        // of the step, not one transaction a row: a step runs on the main
        // thread without a break, so nothing else writes between.
        SliceRows rows;
        for (int n = 0;; ++n) {
            // The clock is asked at n = 31, 63, 95 and so on, so a step handles at least 31 lines
            // before it can pause, however small the budget. The test comes before the read, so no
            // line is lost between two steps.
            if (budgetMs >= 0 && (n & 31) == 31 && clock.elapsed() >= budgetMs) {
                tillstore::PostActivityLine(QStringLiteral("Processing %1").arg(lineNumber_), platform::Status);
                rows.commit();
                return false;
            }
            // False means no more lines, for whatever reason; the tests behind the loop find out
            // which.
            if (!stream_->ReadRPLLine(line)) break;
            ++lineNumber_;
            processLine(line);
        }
        // The last rows are committed before it is known whether the file was read whole, and
        // abandon does not take them back.
        rows.commit();
        // A normal end leaves stop_ at None. consumed counts the dropped carriage returns too, so
        // it can be compared with the size in bytes; a file that grew below the ceiling has more
        // and passes.
        if (stream_->overCeiling())
            stop_ = Stop::TooLarge;
        else if (stream_->failed())
            stop_ = Stop::Unreadable;
        else if (sizeAtOpen_ > 0 && stream_->consumed() < sizeAtOpen_)
            stop_ = Stop::CutShort;
        return true;
    }

    // After step answered true, or to stop a run midway.
    void end(Stop stop = Stop::None) {
        // A reason given by the caller replaces the one step found; None leaves that in place.
        if (stop != Stop::None) stop_ = stop;
        if (stop_ == Stop::None)
            complete();
        else
            abandon();
        // Let go after the ending, whose work on the local tables may still add to the log.
        logMoves_.reset();
    }

    // A run in slices leaves the moves of the local tables' log to a worker
    // (locallogmoves.h): its commits, and the sales' between them, then pay
    // none of them on the main thread.
    void moveLogOffThread() {
        if (localdb::LocalData* data = localdb::ProgramLocalData())
            logMoves_ = std::make_unique<services::LocalLogMoves>(data->Database1);
    }
    // The next slice, once the move the last one made due is done.
    void afterSlice(std::function<void()> next) {
        // Without a mover the next slice is queued on the event loop, so that waiting events get
        // their turn in between.
        if (logMoves_)
            logMoves_->whenSettled(std::move(next));
        else
            QTimer::singleShot(0, qApp, std::move(next));
    }

private:
    void cannotOpen() {
        if (entry_ != Entry::Dialog) return;
        const QString text = platform::TranslateText(QStringLiteral("Unable to open RPL file"));
        if (messageBox)
            messageBox(text, QStringLiteral("Error"));
        else
            platform::postOrdinary(text);
    }

    void reportLinesLeftOut() {
        if (linesLeftOut_ == 0) return;
        platform::postOrdinary(QStringLiteral("RPL file %1: %2 more line messages were not journalled")
                                   .arg(QFileInfo(path_).fileName())
                                   .arg(linesLeftOut_));
        linesLeftOut_ = 0;
    }

    bool openSideFiles() {
        const auto openSide = [](const QString& name) {
            return tillstore::OpenProgramFile(name, O_RDWR, platform::ShareMode::Exclusive);
        };
        state_.levyFile = openSide(tillstore::LevyFileName());
        // Each file is tried only when the one before it opened, so a valid buttonFile means that
        // all three are open.
        state_.tillTextFile = state_.levyFile < 0 ? -1 : openSide(TillTextFileName());
        state_.buttonFile = state_.tillTextFile < 0 ? -1 : openSide(tillstore::ButtonUpdateFileName());
        if (state_.buttonFile >= 0) return true;
        closeSideFiles();
        return false;
    }
    void closeSideFiles() {
        for (int* h : {&state_.levyFile, &state_.tillTextFile, &state_.buttonFile}) {
            // The handle becomes -1 after closing, which makes a further call harmless.
            if (*h >= 0) platform::files().close(*h);
            *h = -1;
        }
        // The pointer in state_ leads into symbol_ and is cleared along with it.
        symbol_.reset();
        state_.currency = nullptr;
    }

    // Called at the start of a run and again in both endings, because the customer records the
    // index points to have changed by then. A null firstFree is for callers that hand out no
    // numbers.
    void rebuildMemberIndex(uint16_t* firstFree) {
        tillstore::HashStruct& index = stores_->memberIndex();
        index.Clear();
        uint16_t free = 0;
        tillstore::BuildMemberHash(&index, free, &stores_->customers());
        if (firstFree) *firstFree = free;
    }

    void processLine(const QByteArray& line) {
        // ReadRPLLine answers true with at least one byte in the line, so the first character
        // exists.
        switch (line[0]) {
        case ';':
        case '\n':
        case ' ':
            return;
        case '#':
            command(line);
            return;
        case 'a':
            dispatch(line, ModeAdd);
            return;
        case 'e':
            dispatch(line, ModeEdit);
            return;
        case 'd':
            dispatch(line, ModeDelete);
            return;
        default:
            ReportRPLLine(InvalidLineFormat, lineNumber_);
        }
    }

    void dispatch(const QByteArray& text, int mode) {
        ensureBuiltIns();
        // The line is NUL-terminated, so letters[0] and letters[1] can be read even for a line of
        // a single character: the capital test fails on the NUL.
        const char* letters = text.constData() + 1;
        const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (!capital(letters[0])) {
            ReportRPLLine(InvalidLineFormat, lineNumber_);
            return;
        }
        const auto& table = kindTable();
        auto it = table.end();
        int used = 0;
        // Two letters are tried before one: 'aXY' looks for XY first and then for X, and in the
        // second case the Y is left to the reader. A one-letter kind is therefore hidden by a
        // two-letter kind that starts with it.
        if (capital(letters[1])) {
            it = table.find(QByteArray(letters, 2));
            used = 2;
        }
        if (it == table.end()) {
            it = table.find(QByteArray(letters, 1));
            used = 1;
        }
        if (it == table.end()) {
            ReportRPLLine(InvalidLineFormat, lineNumber_);
            return;
        }
        const KindEntry& kind = it->second;
        bool sectionOn = true;
        for (int s = 0; s < SectionCount; ++s)
            if ((kind.sections & SectionBit(RplSection(s))) && !state_.sections[size_t(s)]) sectionOn = false;
        const bool deleting = mode == ModeDelete;
        if (!sectionOn) {
            // With WhenAccepted a delete line asks for the full reset even when its section is off
            // and the line is not read. This is what sets it apart from WhenAcceptedInSection.
            if (deleting && kind.fullReset == FullResetOnDelete::WhenAccepted) state_.fullReset = true;
            return;
        }
        RplLine line;
        line.mode = mode;
        line.number = lineNumber_;
        // Behind the kind letters; the reader takes the fields from here on.
        line.cursor = letters + used;
        line.run = &state_;
        const RplResult result = kind.reader(line);
        if (result == RplResult::Malformed) ReportRPLLine(InvalidLineFormat, lineNumber_);
        if (!deleting) return;
        switch (kind.fullReset) {
        case FullResetOnDelete::WhenAccepted:
        case FullResetOnDelete::WhenAcceptedInSection:
            if (result == RplResult::Accepted) state_.fullReset = true;
            break;
        case FullResetOnDelete::WhenRejected:
            // A malformed line counts as rejected too.
            if (result != RplResult::Accepted) state_.fullReset = true;
            break;
        case FullResetOnDelete::Never:
            break;
        }
    }

    // The field of a command word is read from just behind the word.
    std::optional<QByteArray> commandField(const QByteArray& line, qsizetype at, int wordLength) {
        const char* c = line.constData() + at + wordLength;
        QByteArray field;
        // At most 16 bytes of the name are kept. A missing field leaves field empty, so it ends as
        // no name just like an explicit empty text.
        if (!ReadRPLQuotedText(field, c, 16) || field.isEmpty()) return std::nullopt;
        return field;
    }

    void command(const QByteArray& line) {
        static const char* const words[] = {"#dialog", "#ExportRPL", "#ExportFerrowRPL", "#ResetTotals"};
        for (int w = 0; w < 4; ++w) {
            // The word may stand anywhere in the line, and the first one in the order of the table
            // wins; the rest of the line is then ignored. A '#' line without a known word does
            // nothing and is not reported.
            const qsizetype at = line.indexOf(words[w]);
            if (at < 0) continue;
            const int length = int(qstrlen(words[w]));
            switch (w) {
            case 0:
                // The first known name decides. An unknown one gives 0, so a later command can
                // still set it.
                if (state_.requestedDialog == 0)
                    if (auto name = commandField(line, at, length)) state_.requestedDialog = dialogNumber(*name);
                break;
            case 1:
            case 2:
                exportCommand(line, at, length, w == 2);
                break;
            case 3:
                resetTotals();
                break;
            }
            return;
        }
    }

    static int dialogNumber(const QByteArray& name) {
        static const std::pair<const char*, int> names[] = {{"PLUs", 1},  {"System", 3}, {"Location", 4}, {"Till", 5},
                                                            {"Keypad", 6}, {"Clerks", 7}, {"Members", 8}};
        // The comparison is exact and case sensitive.
        for (const auto& [n, v] : names)
            if (name == n) return v;
        return 0;
    }

    // An export command's name is one quoted bare file name without a
    // control character; any other is named once and the line does nothing.
    void exportCommand(const QByteArray& line, qsizetype at, int wordLength, bool ferrow) {
        const qsizetype open = line.indexOf('"', at + wordLength);
        const qsizetype close = open < 0 ? -1 : line.indexOf('"', open + 1);
        // Without an opening quote both positions are -1 and the view is the whole line, from 0
        // with its full size; the test below then skips it. With an opening quote but no closing
        // one it reaches to the end of the line.
        const QByteArrayView quoted =
            QByteArrayView(line).sliced(open + 1, (close < 0 ? line.size() : close) - open - 1);
        // Tested on the raw line, because commandField cuts the name at 16 bytes and would hide
        // what stands behind. The newline is let through as it ends the line when the closing
        // quote is missing.
        if (open >= 0 && std::any_of(quoted.begin(), quoted.end(), [](char c) {
                return (uint8_t(c) < 0x20 && c != '\n') || uint8_t(c) == 0x7f;
            })) {
            ReportRPLLine("Export file refused: its name holds a control character, line ", lineNumber_);
            return;
        }
        const std::optional<QByteArray> name = commandField(line, at, wordLength);
        if (!name) {
            ReportRPLLine("Export file refused: no file name in quotes, line ", lineNumber_);
            return;
        }
        if (!bareFileName(*name)) {
            ReportRPLLine("Export file refused: not a file of the program folder, line ", lineNumber_);
            return;
        }
        exportFile(*name, ferrow);
    }

    void exportFile(const QByteArray& name, bool ferrow) {
        RplSections sections = AllRplSections;
        // This form of the export leaves out the keypad and stock sections.
        if (ferrow) sections[SectionKeypad] = sections[SectionStock] = false;
        if (!RplServices().exportRPLFile) {
            ReportRPLLine("RPL export is not available, line ", lineNumber_);
            return;
        }
        RplServices().exportRPLFile(QString::fromLatin1(name), sections);
    }

    void resetTotals() {
        // All of this happens as soon as the line is read, and abandon has no step that undoes it.
        tillstore::SetTerminalsResetSalesFlag(stores_->tills());
        if (links::TSaleStats* stats = links::SaleStats()) {
            stats->Reset();
            links::UpdateSaleStatsPanels();
        }
        if (RplServices().removeCreditTransactions) RplServices().removeCreditTransactions();
        if (localdb::LocalData* data = localdb::ProgramLocalData()) data->EmptyDeclaredTables();
    }

    void raiseRequestedFlags() {
        tillstore::ListStruct& tills = stores_->tills();
        // ResetPLUFlags stands in for the button and levy requests; the tax and system flags are
        // raised on their own either way.
        if (state_.fullReset) {
            tillstore::ResetPLUFlags(tills);
        } else {
            if (state_.buttonRequest) tillstore::SetTerminalsButtonFlag(tills);
            if (state_.levyRequest) tillstore::SetTerminalsLevyFlag(tills);
        }
        if (state_.taxRequest) tillstore::SetTerminalsTaxFlag(tills);
        if (state_.systemRequest) tillstore::SetTerminals_SystemFlag2(tills);
    }

    void restoreStoreModes() {
        for (size_t i = 0; i < std::size(HeldStores); ++i) {
            stores_->store(HeldStores[i]).SetMemoryOnly(modes_[i]);
            // Done once the media store is back in its own mode, no longer in the one the run gave
            // it.
            if (HeldStores[i] == StoreKind::Media) tillstore::AddDefaultMedia(stores_->media());
        }
    }

    void complete() {
        // The tills' flags are raised while the till store is still memory only; its one save is
        // asked for further down.
        RaiseDeferredTillFlags(state_, stores_->tills());
        raiseRequestedFlags();
        reportLinesLeftOut();
        platform::postOrdinary(QStringLiteral("Processed RPL file"));
        uint8_t changed = 0;
        // Products lose the categories deleted in the run. This must come before the stores are
        // saved, or the product file would still name them.
        tillstore::RemoveCatFromProducts(stores_->store(StoreKind::PLU), state_.deletedCategories.data(), changed);
        // Each store needs its own mode back before the saves, and the till store's mode decides
        // below whether it is saved at all.
        restoreStoreModes();
        closeSideFiles();
        for (StoreKind k : RewrittenStores) {
            tillstore::ListStruct& s = stores_->store(k);
            // A failed write is journalled and the remaining stores are still saved.
            if (!s.SaveFile())
                platform::postOrdinary(
                    QStringLiteral("RPL import: the record file %1 could not be written; it is left as it was")
                        .arg(s.FileName()));
        }
        // The tills' flags are in memory: the deferred whole write takes them
        // to the file at the next timer tick.
        if (!stores_->tills().IsMemoryOnly()) tillstore::RequestTillStoreSave(stores_->tills());
        rebuildMemberIndex(nullptr);

        // The word from before the run goes back in before SaveSystemSettings, so the 0 that
        // applied during the run is not what gets saved.
        tillstore::SystemSettings().setUpdateOptions(state_.savedUpdateWord);
        showUpdateMenu();
        stream_.reset();
        // The file read is removed, not a newer one put in its place
        // meanwhile: that one is imported at a later tick.
        if (entry_ != Entry::Dialog && pathHoldsFileRead()) tillstore::RemoveFilePath(path_);
        // Closed after pathHoldsFileRead and the removal, since that check relies on the file
        // being open.
        file_.reset();
        tillstore::SaveSystemSettings(tillstore::SystemSettings());
        // Last of all, when files and settings are written. An import from the dialog does not
        // quit the program.
        if (entry_ != Entry::Dialog && state_.quitRequested && RplServices().quitProgram) RplServices().quitProgram();
    }

    // Whether the path still names the file the run opened. Asked while
    // the run holds it open, so its inode cannot be another file's.
    bool pathHoldsFileRead() const {
        struct stat st {};
        // lstat does not follow links, so a symbolic link put in the file's place counts as
        // another file.
        return ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && st.st_dev == device_ &&
               st.st_ino == inode_;
    }

    void abandon() {
        reportLinesLeftOut();
        // Deferred till flags are raised here as well, but the flags requested through state_ are
        // not.
        RaiseDeferredTillFlags(state_, stores_->tills());
        closeSideFiles();
        restoreStoreModes();
        const bool fileMode = !tillstore::SqlModeActive();
        for (StoreKind k : RewrittenStores) {
            tillstore::ListStruct& s = stores_->store(k);
            // Loading the file again drops the run's changes. The modes must have been restored by
            // now, or every store would still be memory only and be passed over. In SQL mode
            // nothing is loaded.
            if (fileMode && !s.IsMemoryOnly()) s.LoadFile();
        }
        // The media store may just have been loaded again, so the defaults added by
        // restoreStoreModes have to be added once more.
        tillstore::AddDefaultMedia(stores_->media());
        rebuildMemberIndex(nullptr);
        // Puts back every setting, the update word included, so lines that changed settings leave
        // no trace in them.
        tillstore::SystemSettings() = settingsBefore_;
        showUpdateMenu();
        stream_.reset();
        // A file that cannot be read whole is kept aside, so that the timer
        // does not meet it again; a newer file in its place stays for the
        // next tick.
        const QString aside = path_ + QStringLiteral(".unread");
        // A file that grew too large keeps its name, and so does one stopped by the program's
        // closing, which is to be read again.
        const bool setAside = stop_ == Stop::Unreadable || stop_ == Stop::CutShort;
        const bool kept = setAside && entry_ != Entry::Dialog && pathHoldsFileRead() &&
                          platform::files().rename(path_, aside);
        const QString keptAs = kept ? QStringLiteral("; it is kept as %1").arg(QFileInfo(aside).fileName()) : QString();
        // The rename above came first, because its check needs the file still open.
        file_.reset();
        const QString name = QFileInfo(path_).fileName();
        switch (stop_) {
        case Stop::Unreadable:
            platform::postOrdinary(
                QStringLiteral("RPL file %1 could not be read past line %2: none of its record changes were kept%3")
                    .arg(name)
                    .arg(lineNumber_)
                    .arg(keptAs));
            break;
        case Stop::TooLarge:
            platform::postOrdinary(
                QStringLiteral("RPL file %1 grew past the %2 MB an import takes while it was read (line %3): "
                               "none of its record changes were kept")
                    .arg(name, megabytes(ceiling_))
                    .arg(lineNumber_));
            break;
        case Stop::CutShort:
            platform::postOrdinary(
                QStringLiteral("RPL file %1 was cut short while it was read (line %2): none of its record "
                               "changes were kept%3")
                    .arg(name)
                    .arg(lineNumber_)
                    .arg(keptAs));
            break;
        case Stop::Closing:
            platform::postOrdinary(
                QStringLiteral("RPL file %1 stopped at line %2 as the program closes: none of its record "
                               "changes were kept; it is read again at the next start")
                    .arg(name)
                    .arg(lineNumber_));
            break;
        case Stop::None:
            break;
        }
    }

    QString path_;
    Entry entry_;
    // The state the line readers work on: dispatch passes its address in each RplLine, and they
    // leave their requests in it for the end of the run.
    RplRunState state_;
    tillstore::SystemSettingsStruct settingsBefore_;
    platform::FileHandle file_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    qint64 sizeAtOpen_ = 0;
    std::unique_ptr<RplFileStream> stream_;
    tillstore::RecordStores* stores_ = nullptr;
    // One entry per HeldStores element, filled in open.
    std::vector<bool> modes_;
    std::optional<ScopedCurrencySymbol> symbol_;
    uint16_t lineNumber_ = 0;
    Stop stop_ = Stop::None;
    bool sideFilesMissing_ = false;
    // Read once when the run is made, so a setting changed meanwhile does not move the limit for
    // the stream.
    qint64 ceiling_ = fileSizeCeiling();
    Refusal refusal_ = Refusal::None;
    qint64 refusedSize_ = 0;
    int lineMessages_ = 0;
    qint64 linesLeftOut_ = 0;
    std::unique_ptr<services::LocalLogMoves> logMoves_;
};

// Set while a run is open or waits between slices. It keeps a second import out, and ReportRPLLine
// and RPLImportTillTextFile find the run through it.
std::unique_ptr<ImportRun> current;
// The drop file the journal was told about, so a file that waits is told
// once.
QString waitingReported;
// The drop-file entry the journal was told was refused (a pipe, a link, a
// folder, a file past the ceiling): told once, not at every tick.
QString refusedReported;

void finishCurrent(ImportRun::Stop stop = ImportRun::Stop::None) {
    // Taken out of current before end, because end may quit the program: stopOnClose then finds no
    // run and does not end this one a second time.
    std::unique_ptr<ImportRun> run = std::move(current);
    run->end(stop);
}

void runSlice() {
    // A queued slice can still arrive after stopOnClose has ended the run.
    if (!current) return;
    if (!current->step(sliceMs)) {
        current->afterSlice(runSlice);
        return;
    }
    finishCurrent();
}

// Connects once for the life of the program. A sliced run can be open when the program closes;
// ending it here gives the stores back their modes and leaves the file for the next start.
void stopOnClose() {
    static bool connected = false;
    if (connected || !qApp) return;
    connected = true;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        if (current) finishCurrent(ImportRun::Stop::Closing);
    });
}

// One whole run before returning.
bool runWhole(const QString& path, ImportRun::Entry entry, const RplSections& sections,
              tillstore::ListStruct* taxStore) {
    if (current) {
        platform::postOrdinary(QStringLiteral("RPL file %1 is not imported now: another import is under way")
                                   .arg(QFileInfo(path).fileName()));
        return false;
    }
    current = std::make_unique<ImportRun>(path, entry, sections, taxStore);
    if (!current->open()) {
        // Asked before the run is destroyed. The answer is true when just the side files were
        // missing, and false for a file that was refused or could not be opened.
        const bool opened = current->sideFilesMissing();
        current.reset();
        return opened;
    }
    // A budget below 0 reads to the end of the file, so one call is enough.
    current->step(-1);
    finishCurrent();
    return true;
}

} // namespace

void RegisterRPLLineKind(const char* letters, uint16_t sections, FullResetOnDelete fullReset, RplLineReader reader) {
    // The built-in kinds go in first; registered later they would overwrite the caller's entry for
    // the same letters.
    ensureBuiltIns();
    if (!reader)
        kindTable().erase(QByteArray(letters));
    else
        kindTable()[QByteArray(letters)] = KindEntry{sections, fullReset, std::move(reader)};
}

bool RPLLineKindRegistered(const char* letters) {
    ensureBuiltIns();
    return kindTable().count(QByteArray(letters)) != 0;
}

void RegisterBuiltInRPLLineKinds() {
    RegisterCommandLineKinds();
    RegisterInterfaceLineKinds();
    RegisterPromptLineKind();
    RegisterCategoryLineKinds();
    RegisterProductLineKind();
    RegisterClerkLineKind();
    RegisterMemberLineKinds();
    RegisterTaxLineKinds();
    RegisterLocationLineKinds();
    RegisterTillLineKind();
    RegisterSystemLineKinds();
    RegisterKeypadLineKinds();
    RegisterFamilyLineKinds();
}

// Can be called without a run as well; the limit on messages then does not apply.
void ReportRPLLine(const char* text, uint16_t line) {
    // A file of junk gives a bounded journal: the run counts what it leaves out.
    if (current && !current->countLineMessage()) return;
    platform::postOrdinary(QString::fromLatin1(text) + QString::number(line));
}

int RPLImportTillTextFile() { return current ? current->tillTextFile() : -1; }

// Makes at least n unread bytes available from at_ on, and answers false when the file ends before
// that. It may shift and reallocate buffer_, so pointers into it and copies of at_ do not outlast
// a call.
bool RplFileStream::ensure(qsizetype n) {
    while (buffer_.size() - at_ < n && !end_) {
        if (at_ > 0) {
            buffer_.remove(0, at_);
            at_ = 0;
        }
        const qsizetype had = buffer_.size();
        constexpr qsizetype Chunk = 1 << 16;
        // Grown by a whole chunk for the read and cut back to what arrived; on the end of the
        // file, a failure or the ceiling it returns to its former size.
        buffer_.resize(had + Chunk);
        const qint64 got = platform::files().read(fd_, buffer_.data() + had, Chunk);
        if (got <= 0) {
            buffer_.resize(had);
            end_ = true;
            failed_ = got < 0;
        } else if ((read_ += got) > ceiling_) {
            // A file that grows while it is read ends the run at the ceiling.
            buffer_.resize(had);
            // The chunk that crossed the ceiling is dropped whole. Bytes buffered earlier are
            // still handed out as lines, and step reports the overrun after them.
            end_ = overCeiling_ = true;
        } else {
            buffer_.resize(had + qsizetype(got));
        }
    }
    return buffer_.size() - at_ >= n;
}

// Gives the next line with its newline, at most MaxLine bytes. The rest of a longer line comes
// back as the next line.
bool RplFileStream::ReadRPLLine(QByteArray& line) {
    line.clear();
    while (line.size() < MaxLine) {
        if (!ensure(1)) break;
        // The bytes up to the next carriage return or newline go in at once,
        // as far as the line has room and the buffer holds them.
        const char* const from = buffer_.constData() + at_;
        const qsizetype span = std::min(buffer_.size() - at_, qsizetype(MaxLine) - line.size());
        qsizetype plain = 0;
        while (plain < span && from[plain] != '\n' && from[plain] != '\r') ++plain;
        line.append(from, plain);
        at_ += plain;
        consumed_ += plain;
        // The line is full or the buffer is used up; the loop condition and ensure decide which.
        if (plain == span) continue;
        const char c = buffer_[at_];
        // For 'ab\r\n' the carriage return is dropped here and the next round appends the newline.
        // A lone carriage return is kept as text and the line goes on. ensure(2) is needed because
        // the newline may lie in the next chunk.
        if (c == '\r' && ensure(2) && buffer_[at_ + 1] == '\n') {
            ++at_;
            ++consumed_;
            continue;
        }
        line.append(c);
        ++at_;
        ++consumed_;
        if (c == '\n') return true;
    }
    if (line.isEmpty()) return false;
    // The last line of a file may lack its newline; it reads like the others.
    if (line.size() < MaxLine && !ensure(1) && !failed_) line.append('\n');
    return true;
}

// The hooks the rest of the program fills in. They start empty, so each use tests its hook first.
RplRunServices& RplServices() {
    static RplRunServices services;
    return services;
}

void RunProgramRPLFile() {
    if (current || importsHeld) return;
    const QString path = dropFilePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // The name is gone, so a later file of that name is reported afresh.
        waitingReported.clear();
        refusedReported.clear();
        return;
    }
    // A refused entry is named once; the same name made anew is looked at
    // afresh.
    const auto refuse = [&](ImportRun::Refusal why, qint64 ceiling) {
        const bool linked = why == ImportRun::Refusal::Linked;
        // Identifies the refused entry. Size and time count for a file that is too large, the
        // number of names for a linked one; a change in any of them makes a new message.
        const QString seen = QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(qulonglong(st.st_ino))
                                 .arg(uint(st.st_mode))
                                 .arg(why == ImportRun::Refusal::TooLarge ? qint64(st.st_size) : 0)
                                 .arg(why == ImportRun::Refusal::TooLarge ? qint64(st.st_mtim.tv_sec) : 0)
                                 .arg(linked ? qint64(st.st_nlink) : 0);
        if (refusedReported == seen) return;
        refusedReported = seen;
        platform::postOrdinary(
            ImportRun::refusalText(path, why, linked ? qint64(st.st_nlink) : qint64(st.st_size), ceiling));
    };
    if (!S_ISREG(st.st_mode)) {
        refuse(ImportRun::Refusal::NotRegular, 0);
        return;
    }
    // A first look without opening the file; open makes the same checks again on the descriptor.
    if (st.st_nlink > 1) {
        refuse(ImportRun::Refusal::Linked, 0);
        return;
    }
    const qint64 ceiling = fileSizeCeiling();
    if (st.st_size > ceiling) {
        refuse(ImportRun::Refusal::TooLarge, ceiling);
        return;
    }
    // A file still being written is left for a later tick: it is taken once
    // it has stood unchanged for a second.
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    // The sum above is in milliseconds: 5 s and 250000000 ns make 5250. A time stamp in the future
    // gives a negative age, so that file waits as well.
    if (QDateTime::currentMSecsSinceEpoch() - modified < 1000) return;
    current = std::make_unique<ImportRun>(path, ImportRun::Entry::DropFile, AllRplSections, nullptr);
    if (!current->open()) {
        if (current->refusal() != ImportRun::Refusal::None) {
            // Changed between the look and the open: named as the open found it.
            refuse(current->refusal(), ceiling);
        } else if (current->sideFilesMissing() && waitingReported != path) {
            // Remembered by path, so the message comes once until the file disappears or an import
            // starts.
            waitingReported = path;
            platform::postOrdinary(QStringLiteral("RPL file %1 waits: its side files (%2, %3, %4) cannot be opened")
                                       .arg(QFileInfo(path).fileName(), tillstore::LevyFileName(), TillTextFileName(),
                                            tillstore::ButtonUpdateFileName()));
        }
        current.reset();
        return;
    }
    waitingReported.clear();
    refusedReported.clear();
    stopOnClose();
    // Without an application object there is no event loop to bring the next slice, so the file is
    // read in one go.
    if (!qApp) {
        current->step(-1);
        finishCurrent();
        return;
    }
    current->moveLogOffThread();
    // The first slice runs inside this call; a short file may be finished before it returns.
    runSlice();
}

void RunRPLFile(const QString& path) { runWhole(path, ImportRun::Entry::File, AllRplSections, nullptr); }

bool ImportRPLFile(tillstore::ListStruct* taxStore, const QString& fileName, const RplSections& sections) {
    // The one entry with a choice of sections and a tax store of the caller's, which must stay
    // alive until the call returns.
    return runWhole(fileName, ImportRun::Entry::Dialog, sections, taxStore);
}

// True between the slices of a drop-file run too, but already false while the run is being ended.
bool RPLImportRunning() { return current != nullptr; }

void SetRPLImportsHeld(bool held) { importsHeld = held; }
bool RPLImportsHeld() { return importsHeld; }

void SetRPLMessageBox(RplMessageBox box) { messageBox = std::move(box); }

void SetRPLSliceMilliseconds(int ms) { sliceMs = ms; }

} // namespace setup::rpl
