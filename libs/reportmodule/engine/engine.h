#pragma once
// The report engine: the component a report run is driven through. It names
// a report file, takes selection and group-selection formulas and formula
// fields by name (per report: 0 the main report, 1.. its subreports), points
// the tables at a database alias and runs the report into a preview window,
// onto a printer or into a PDF file.
//
// Calls mirror how the report form drives the engine:
//   Clear()                              forget the report and every setting
//   setReportName(path)                  the file; opened on first need
//   Selection().Add(line) / Clear()      of the current report
//   GroupSelection().Add(line) / Clear()
//   Formulas().ByName(name).setFormula(lines)   throws EngineError for a
//                                        name the report file lacks
//   Subreports().Items(n)                makes report n the current one
//   WindowStyle().setTitle(text)
//   Tables().Items(0).setPath(":ALIAS:"), Tables().setPropagate(true)
//   setOutput(...), setWindowState(...), Execute()
// The file is opened lazily, by the first call that needs its contents (a
// formula field, a selection, a subreport): from then on Selection() holds
// the selection stored in the file, so a line added follows those lines.
//
// Every call is written to the trace (trace(); and, when the environment
// names a file in CORVIX_REPORT_TRACE, appended to that file), so a test sees
// exactly what a report run asked of the engine.
//
// Main thread only; one run at a time. Execute() reads the database on the
// calling thread (the reports are a modal dialog's work, as the report form
// runs them); errors of the file, the formulas, the database and the output
// throw EngineError.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "libs/reportmodule/engine/definition.h"

#include <QWidget>

namespace reportmodule::engine {

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
private:
    QString message_;
};

class ReportEngine;
struct Pages;

// A formula held as lines (the selection and group selection of a report).
class FormulaLines {
public:
    void Add(const QString& line);
    void Clear();
    const QStringList& lines() const;
private:
    friend class ReportEngine;
    FormulaLines(ReportEngine& e, bool group) : e_(e), group_(group) {}
    ReportEngine& e_;
    bool group_;
};

class FormulaItem {
public:
    void setFormula(const QStringList& lines);
    QStringList formula() const;
private:
    friend class ReportEngine;
    FormulaItem(ReportEngine& e, QString name) : e_(e), name_(std::move(name)) {}
    ReportEngine& e_;
    QString name_;
};

enum class Output { toWindow, toPrinter, toFile };
enum class WindowState { wsNormal, wsMinimized, wsMaximized };

class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // ---- the calls of a report run
    void Clear();
    void setReportName(const QString& path);
    QString ReportName() const { return reportName_; }
    FormulaLines Selection();
    FormulaLines GroupSelection();

    struct FormulasProxy {
        ReportEngine& e;
        FormulaItem ByName(const QString& name);
    };
    FormulasProxy Formulas() { return {*this}; }

    struct SubreportsProxy {
        ReportEngine& e;
        void Items(int index);
    };
    SubreportsProxy Subreports() { return {*this}; }
    int currentReport() const { return current_; }

    struct WindowStyleProxy {
        ReportEngine& e;
        void setTitle(const QString& title);
        QString Title() const { return e.title_; }
    };
    WindowStyleProxy WindowStyle() { return {*this}; }

    struct TableItem {
        ReportEngine& e;
        int index;
        void setPath(const QString& path);
        QString Path() const;
    };
    struct TablesProxy {
        ReportEngine& e;
        TableItem Items(int index);
        void setPropagate(bool on);
    };
    TablesProxy Tables() { return {*this}; }

    void setOutput(Output output);
    Output output() const { return output_; }
    // Output::toFile writes this PDF file; Output::toPrinter uses this
    // printer (platform/printing.h: empty is the default printer).
    void setOutputFile(const QString& path);
    void setPrinterName(const QString& name);
    void setWindowState(WindowState state);
    void Execute();

    // ---- what the engine needs from its user
    // The database file of an alias (":ALIAS:" paths); by default the local
    // database in the alias folder under the program folder.
    void setAliasResolver(std::function<QString(const QString& alias)> resolver);
    // The text of a caption number (the definitions' Caption()).
    void setCaptionLookup(std::function<QString(int id)> lookup);

    // ---- for tests and the dialog
    const QStringList& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    // The state as the run left it (-1: the current report's).
    QStringList selectionOf(int report) const;
    QStringList groupSelectionOf(int report) const;
    // The formula text set (or stored) for a name; empty when unknown.
    QStringList formulaOf(int report, const QString& name) const;
    // Pages of the last Execute(); the last preview window (null when none
    // or closed).
    int lastPageCount() const { return lastPages_; }
    QWidget* previewWindow() const { return preview_; }
    // Seconds: time the last Execute() spent reading, laying out, painting.
    double lastRunSeconds() const { return lastSeconds_; }
    // The queries the last Execute() ran, with their bound values, so that a
    // caller can time them on their own.
    struct RanQuery {
        QString sql;
        QVariantMap bound;
    };
    const std::vector<RanQuery>& lastQueries() const { return lastQueries_; }

private:
    friend class FormulaLines;
    friend class FormulaItem;
    struct ReportState {
        QStringList selection;
        QStringList groupSelection;
        std::map<QString, QStringList> formulas;  // set through ByName
    };
    void record(const QString& line);
    void ensureOpen();
    ReportState& currentState();
    const ReportDef& currentDef() const;
    const ReportDef* defOf(int report) const;
    void render(const Pages& pages, const QString& title);

    QString reportName_;
    bool open_ = false;
    std::shared_ptr<const Definition> def_;
    std::map<int, ReportState> state_;
    int current_ = 0;
    QString title_;
    QString tablePath_;
    bool propagate_ = false;
    Output output_ = Output::toWindow;
    QString outputFile_;
    QString printerName_;
    WindowState windowState_ = WindowState::wsNormal;
    std::function<QString(const QString&)> aliasResolver_;
    std::function<QString(int)> captionLookup_;
    QStringList trace_;
    QString traceFile_;
    int lastPages_ = 0;
    double lastSeconds_ = 0;
    std::vector<RanQuery> lastQueries_;
    QPointer<QWidget> preview_;
    std::vector<QPointer<QWidget>> previews_;  // every preview made, closed with the engine
};

} // namespace reportmodule::engine
