/*
 * Collects the settings of a report run and carries it out. The small proxy objects hold a
 * reference to the engine and write into its state, so they must not outlive it. Calls that need
 * the file's contents go through ensureOpen, which loads the definition and gives the main report
 * and each subreport a ReportState of its own; current_ says which of them the proxies change.
 * Execute resolves the database file, has layoutReport build the pages over a connection made for
 * this run, and sends them to the file, printer or preview. Settings and steps are recorded in the
 * trace as they happen.
 */
#include "libs/reportmodule/engine/engine.h"

#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include "libs/reportmodule/engine/layout.h"
#include "libs/reportmodule/engine/preview.h"
#include "platform/printing.h"
#include "platform/programfolder.h"

namespace reportmodule::engine {

namespace {
// Joins with a backslash and the letter n, not a line break, so a formula of several lines stays
// one entry in the trace.
QString quoted(const QStringList& lines) { return lines.join(QStringLiteral("\\n")); }

const char* outputName(Output o) {
    switch (o) {
    case Output::toWindow: return "toWindow";
    case Output::toPrinter: return "toPrinter";
    case Output::toFile: return "toFile";
    }
    return "";
}

const char* stateName(WindowState s) {
    switch (s) {
    case WindowState::wsNormal: return "wsNormal";
    case WindowState::wsMinimized: return "wsMinimized";
    case WindowState::wsMaximized: return "wsMaximized";
    }
    return "";
}

// Numbers the database connections. It is shared by all engines because Qt keeps connection names
// per process, and reusing a live name would replace that connection.
int connectionCounter = 0;
} // namespace

// ------------------------------------------------------------------ proxies

void FormulaLines::Add(const QString& line) {
    // Opening comes first because it resets state_ and fills it from the file; a line stored
    // earlier would be lost. It also puts the "Open" entry ahead of this one in the trace.
    e_.ensureOpen();
    e_.record(QStringLiteral("%1.Formula.Add(%2)").arg(group_ ? "GroupSelection" : "Selection", line));
    auto& st = e_.currentState();
    (group_ ? st.groupSelection : st.selection) << line;
}

void FormulaLines::Clear() {
    e_.ensureOpen();
    e_.record(QStringLiteral("%1.Formula.Clear").arg(group_ ? "GroupSelection" : "Selection"));
    auto& st = e_.currentState();
    (group_ ? st.groupSelection : st.selection).clear();
}

const QStringList& FormulaLines::lines() const {
    e_.ensureOpen();
    auto& st = e_.currentState();
    return group_ ? st.groupSelection : st.selection;
}

// Does not open the file itself: an item comes from ByName, which has done so. The lines go to the
// report that is current now, so set them before switching to another subreport.
void FormulaItem::setFormula(const QStringList& lines) {
    e_.record(QStringLiteral("Formulas.ByName(%1).Formula := %2").arg(name_, quoted(lines)));
    e_.currentState().formulas[name_] = lines;
}

QStringList FormulaItem::formula() const { return e_.formulaOf(-1, name_); }

// The item carries the spelling of the report file, not the caller's. If the file has "Total",
// ByName("TOTAL") yields "Total", so differently cased calls share one entry in the formulas map.
// A failed lookup is traced before the throw.
FormulaItem ReportEngine::FormulasProxy::ByName(const QString& name) {
    e.ensureOpen();
    const ReportDef& def = e.currentDef();
    for (const auto& [n, text] : def.formulas)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return FormulaItem(e, n);
    e.record(QStringLiteral("Formulas.ByName(%1): not found").arg(name));
    throw EngineError(QStringLiteral("Error finding formula name: %1").arg(name));
}

void ReportEngine::SubreportsProxy::Items(int index) {
    e.ensureOpen();
    e.record(QStringLiteral("Subreports.Items(%1)").arg(index));
    // Checked before current_ changes, so a bad index leaves the current report as it was. Index 0
    // leads back to the main report.
    if (!e.defOf(index)) throw EngineError(QStringLiteral("Subreport index out of range: %1").arg(index));
    e.current_ = index;
}

void ReportEngine::WindowStyleProxy::setTitle(const QString& title) {
    e.record(QStringLiteral("WindowStyle.Title := %1").arg(title));
    e.title_ = title;
}

ReportEngine::TableItem ReportEngine::TablesProxy::Items(int index) {
    e.ensureOpen();
    // Index 0 passes even when the report lists no tables, so the location can still be set. With
    // three tables, 0 to 2 pass and 3 throws.
    if (index < 0 || (index > 0 && index >= e.currentDef().tables.size()))
        throw EngineError(QStringLiteral("Table index out of range: %1").arg(index));
    return TableItem{e, index};
}

void ReportEngine::TableItem::setPath(const QString& path) {
    e.record(QStringLiteral("Tables.Items(%1).Path := %2").arg(index).arg(path));
    // One database holds every table: the location of one is the
    // location of all.
    e.tablePath_ = path;
}

QString ReportEngine::TableItem::Path() const { return e.tablePath_; }

void ReportEngine::TablesProxy::setPropagate(bool on) {
    e.record(QStringLiteral("Tables.Propagate := %1").arg(on ? "True" : "False"));
    e.propagate_ = on;
}

// ------------------------------------------------------------------ engine

ReportEngine::ReportEngine() {
    traceFile_ = QString::fromLocal8Bit(qgetenv("CORVIX_REPORT_TRACE"));
    aliasResolver_ = [](const QString& alias) {
        return platform::programFolder() + alias + QStringLiteral("/CorvixDB.db");
    };
}

ReportEngine::~ReportEngine() {
    // A preview that has already been destroyed, by its parent for instance, leaves a null
    // QPointer here, which prevents a second delete.
    for (const QPointer<QWidget>& w : previews_)
        if (w) delete w.data();
}

// The trace file is opened and closed for each line, so what was recorded is on file even if the
// run ends abruptly. A file that cannot be opened is skipped without an error; the list in memory
// still gets the line.
void ReportEngine::record(const QString& line) {
    trace_ << line;
    if (traceFile_.isEmpty()) return;
    QFile f(traceFile_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        QTextStream(&f) << line << '\n';
    }
}

void ReportEngine::Clear() {
    record(QStringLiteral("Clear"));
    reportName_.clear();
    open_ = false;
    def_.reset();
    state_.clear();
    current_ = 0;
    title_.clear();
    tablePath_.clear();
    propagate_ = false;
    output_ = Output::toWindow;
    windowState_ = WindowState::wsNormal;
}

// Drops all that came from the former file, including added selection lines and set formulas, even
// when the path is the same. Title, table path and output settings stay.
void ReportEngine::setReportName(const QString& path) {
    record(QStringLiteral("ReportName := %1").arg(path));
    reportName_ = path;
    open_ = false;
    def_.reset();
    state_.clear();
    current_ = 0;
}

// Does its work once per report name. If loading throws, open_ is still false and the next call
// tries again. The file's error is rethrown as EngineError, so callers have one type to catch.
void ReportEngine::ensureOpen() {
    if (open_) return;
    if (reportName_.isEmpty()) throw EngineError(QStringLiteral("No report name has been given."));
    record(QStringLiteral("Open %1").arg(reportName_));
    try {
        def_ = std::make_shared<const Definition>(loadDefinition(reportName_));
    } catch (const DefinitionError& e) {
        throw EngineError(e.message());
    }
    open_ = true;
    state_.clear();
    // The stored selections are copied because the run may change them while the definition stays
    // const. The formulas start empty: that map holds only what is set through ByName.
    state_[0] = ReportState{def_->main.selection, def_->main.groupSelection, {}};
    for (const auto& [index, sub] : def_->subreports) state_[index] = ReportState{sub.selection, sub.groupSelection, {}};
}

const ReportDef* ReportEngine::defOf(int report) const {
    if (!def_) return nullptr;
    if (report == 0) return &def_->main;
    auto it = def_->subreports.find(report);
    return it == def_->subreports.end() ? nullptr : &it->second;
}

ReportEngine::ReportState& ReportEngine::currentState() { return state_[current_]; }
// Dereferences without a test, so ensureOpen must have run. current_ itself is valid because it is
// either 0 or an index that Items has checked.
const ReportDef& ReportEngine::currentDef() const { return *defOf(current_); }

FormulaLines ReportEngine::Selection() { return FormulaLines(*this, false); }
FormulaLines ReportEngine::GroupSelection() { return FormulaLines(*this, true); }

// Does not open the file: before that, or for an unknown report, the result is an empty list.
QStringList ReportEngine::selectionOf(int report) const {
    auto it = state_.find(report < 0 ? current_ : report);
    return it == state_.end() ? QStringList() : it->second.selection;
}

QStringList ReportEngine::groupSelectionOf(int report) const {
    auto it = state_.find(report < 0 ? current_ : report);
    return it == state_.end() ? QStringList() : it->second.groupSelection;
}

// Lines set for the run win over the text stored in the file, even when they are empty, so setting
// an empty list blanks a formula instead of bringing the stored one back. Stored text comes back
// as a single entry, line breaks included.
QStringList ReportEngine::formulaOf(int report, const QString& name) const {
    const int r = report < 0 ? current_ : report;
    auto it = state_.find(r);
    if (it != state_.end()) {
        for (const auto& [n, lines] : it->second.formulas)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return lines;
    }
    if (const ReportDef* def = defOf(r))
        for (const auto& [n, text] : def->formulas)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return text.isEmpty() ? QStringList() : QStringList{text};
    return {};
}

void ReportEngine::setOutput(Output output) {
    record(QStringLiteral("Output := %1").arg(QLatin1String(outputName(output))));
    output_ = output;
}

void ReportEngine::setOutputFile(const QString& path) {
    record(QStringLiteral("OutputFile := %1").arg(path));
    outputFile_ = path;
}

void ReportEngine::setPrinterName(const QString& name) {
    record(QStringLiteral("PrinterName := %1").arg(name));
    printerName_ = name;
}

void ReportEngine::setWindowState(WindowState state) {
    record(QStringLiteral("WindowState := %1").arg(QLatin1String(stateName(state))));
    windowState_ = state;
}

void ReportEngine::setAliasResolver(std::function<QString(const QString&)> resolver) {
    aliasResolver_ = std::move(resolver);
}

void ReportEngine::setCaptionLookup(std::function<QString(int)> lookup) { captionLookup_ = std::move(lookup); }

void ReportEngine::Execute() {
    record(QStringLiteral("Execute"));
    QElapsedTimer clock;
    clock.start();
    ensureOpen();
    QString file = tablePath_;
    // A path between colons is an alias: ":DATA:" has 6 characters, mid(1, 4) gives "DATA", and
    // the resolver turns that into a file. Anything else, "::" included, is used as a plain path.
    if (file.size() > 2 && file.startsWith(':') && file.endsWith(':')) file = aliasResolver_(file.mid(1, file.size() - 2));
    if (file.isEmpty()) throw EngineError(QStringLiteral("The report's tables have no location."));
    if (!QFile::exists(file)) throw EngineError(QStringLiteral("The report's database cannot be found: %1").arg(file));

    std::shared_ptr<Pages> pages;
    const QString connection = QStringLiteral("BrekkonEngine%1").arg(++connectionCounter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        try {
            if (!db.open())
                throw EngineError(QStringLiteral("The report's database cannot be opened: %1 (%2)")
                                      .arg(file, db.lastError().text()));
            RunInput in;
            in.definition = def_;
            in.selection = [this](int r) { return selectionOf(r); };
            in.groupSelection = [this](int r) { return groupSelectionOf(r); };
            in.formula = [this](int r, const QString& name) { return formulaOf(r, name).join('\n'); };
            // Without a lookup the caption number itself is shown, so caption 12 prints as "12".
            in.caption = captionLookup_ ? captionLookup_ : [](int id) { return QString::number(id); };
            in.database = db;
            // Emptied just before the layout fills it again, so the list holds the queries of one
            // run only.
            lastQueries_.clear();
            in.queried = [this](const QString& sql, const QVariantMap& bound) { lastQueries_.push_back({sql, bound}); };
            pages = std::make_shared<Pages>(layoutReport(in));
        } catch (...) {
            // removeDatabase expects that no handle to the connection is left. The copy in
            // RunInput is gone once the try block has unwound; this one is still in scope and must
            // be reset by hand.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        db.close();
    }
    // Stands outside the block on purpose: db has to be destroyed before its connection is
    // removed.
    QSqlDatabase::removeDatabase(connection);
    lastPages_ = pages->count();
    record(QStringLiteral("Execute: %1 page(s)").arg(lastPages_));
    // Does no painting for a window; the preview below is given the pages instead.
    render(*pages, title_);
    if (output_ == Output::toWindow) {
        auto* w = new PreviewWindow(pages, title_, QApplication::activeWindow());
        preview_ = w;
        // Previews destroyed since the last run have become null pointers; they are dropped here
        // so the list does not grow with each run.
        previews_.erase(std::remove(previews_.begin(), previews_.end(), nullptr), previews_.end());
        previews_.emplace_back(w);
        switch (windowState_) {
        case WindowState::wsMaximized: w->showMaximized(); break;
        case WindowState::wsMinimized: w->showMinimized(); break;
        case WindowState::wsNormal: w->show(); break;
        }
    }
    // Reached only when the run succeeds; after an error the time of the earlier run remains.
    lastSeconds_ = double(clock.nsecsElapsed()) / 1e9;
}

// Page sizes are in points, and ExactMatch keeps an odd size from being rounded to a near standard
// one.
void ReportEngine::render(const Pages& pages, const QString& title) {
    const QPageSize size(QSizeF(pages.page.width, pages.page.height), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    if (output_ == Output::toFile) {
        if (outputFile_.isEmpty()) throw EngineError(QStringLiteral("No output file has been given."));
        QSaveFile out(outputFile_);
        if (!out.open(QIODevice::WriteOnly))
            throw EngineError(QStringLiteral("The output file cannot be written: %1 (%2)").arg(outputFile_, out.errorString()));
        {
            QPdfWriter writer(&out);
            // At 72 dots per inch one painter unit is one point, so paintPage needs no scaling
            // here.
            writer.setResolution(72);
            writer.setPageSize(size);
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("Corvix"));
            QPainter p(&writer);
            for (int i = 0; i < pages.count(); ++i) {
                // The writer starts out on a first page, so a new one is begun only between pages.
                // Calling this for page 0 would put a blank sheet in front.
                if (i) writer.newPage();
                paintPage(p, pages, i);
            }
        }
        // The block above must have closed: the painter goes first, then the writer, which
        // completes the PDF. Only then does commit put the file in place; after an earlier failure
        // an existing file keeps its contents.
        if (!out.commit())
            throw EngineError(QStringLiteral("The output file cannot be written: %1 (%2)").arg(outputFile_, out.errorString()));
        QFile::setPermissions(outputFile_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    if (output_ == Output::toPrinter) {
        platform::ServerPrinter sp(printerName_);
        QPrinter& printer = sp.printer();
        printer.setPageSize(size);
        // Puts the origin at the corner of the paper instead of the printable area, matching the
        // full-page coordinates of the PDF.
        printer.setFullPage(true);
        printer.setDocName(title);
        QPainter p;
        bool painted = p.begin(&printer);
        if (painted) {
            // Turns points into printer dots: at 600 dots per inch the factor is 600 / 72, about
            // 8.33, and a width of 595 points covers about 4958 dots. Set once, it holds for all
            // pages.
            const double scale = printer.resolution() / 72.0;
            p.scale(scale, scale);
            for (int i = 0; i < pages.count(); ++i) {
                if (i) printer.newPage();
                paintPage(p, pages, i);
            }
            p.end();
        }
        QString error;
        // Called even when painting could not begin, with painted telling which it was, so both
        // cases end in the same error message.
        if (!sp.finish(painted, &error))
            throw EngineError(QStringLiteral("The report could not be printed on %1: %2").arg(sp.printerName(), error));
    }
}

} // namespace reportmodule::engine
