#pragma once
// One report run laid out: the records of each report read, selected,
// sorted, grouped and flowed through their sections onto pages. The pages
// hold ready texts at page positions (points); what reads the page number
// or the page count is evaluated when a page is painted, once the count is
// known. Painting is the same for the preview, the printer and PDF.

#include <functional>
#include <memory>
#include <vector>
#include <QFont>
#include <QRectF>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "libs/reportmodule/engine/definition.h"

class QPainter;

namespace reportmodule::engine {

class Formula;
class ReportRun;

struct DrawItem {
    QRectF rect;
    QString text;
    unsigned short font = 0;
    unsigned short flags = 0;  // Qt alignment and text flags
    bool line = false;
    int late = -1;             // index into Pages::late: evaluated at paint
    int chart = -1;            // index into Pages::charts
};

// A chart's data as the records gave it: per series, the value of each
// category (categories and series in the order the records first name them).
struct ChartData {
    QString kind;              // "bar" or "line"
    QString title;
    QStringList categories;
    QStringList series;
    std::vector<std::vector<double>> values;  // [series][category]
};

struct Pages {
    PageDef page;
    std::vector<std::vector<DrawItem>> pages;
    std::vector<QFont> fonts;
    struct Late {
        const ReportRun* run;
        const Formula* formula;
        const ElementDef* element;
        int row;
    };
    std::vector<Late> late;
    std::vector<ChartData> charts;
    // What late items read: the runs and the definition they were laid out
    // from, kept with the pages (a preview outlives the engine's report).
    std::vector<std::shared_ptr<ReportRun>> runs;
    std::shared_ptr<const Definition> definition;
    int count() const { return int(pages.size()); }
};

// What a run reads of the engine's state, per report (0 main, n subreport).
struct RunInput {
    std::shared_ptr<const Definition> definition;
    std::function<QStringList(int report)> selection;
    std::function<QStringList(int report)> groupSelection;
    std::function<QString(int report, const QString& name)> formula;  // text in force
    std::function<QString(int)> caption;
    QSqlDatabase database;
    // Each query as run, with the values bound to it (optional).
    std::function<void(const QString& sql, const QVariantMap& bound)> queried;
};

// Throws EngineError.
Pages layoutReport(const RunInput& input);

// The font to set on a painter whose coordinates are points, so that its
// size is in points whatever the device's resolution.
QFont deviceFont(const QFont& font, const QPainter& painter);

// Paints a chart into the rectangle (points), with Qt Charts.
void paintChart(QPainter& painter, const QRectF& rect, const ChartData& chart);

// Paints page `index` (0-based) with the painter's coordinates in points.
void paintPage(QPainter& painter, const Pages& pages, int index);

} // namespace reportmodule::engine
