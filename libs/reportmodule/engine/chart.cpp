// Charts of the report pages, drawn with Qt Charts: a chart is made for each
// painting, laid into a scene of the element's size and rendered through the
// page's painter, so the preview, the printer and PDF get the same drawing.

#include <algorithm>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include "libs/reportmodule/engine/layout.h"

namespace reportmodule::engine {

void paintChart(QPainter& painter, const QRectF& rect, const ChartData& data) {
    if (rect.width() < 1 || rect.height() < 1) return;
    QGraphicsScene scene;
    auto* chart = new QChart;  // the scene owns it
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setTitle(data.title);
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPointSizeF(7);
    chart->setTitleFont(small);
    chart->legend()->setFont(small);
    chart->legend()->setVisible(data.series.size() > 1 || (data.series.size() == 1 && !data.series.first().isEmpty()));
    chart->legend()->setAlignment(Qt::AlignBottom);

    double top = 0;
    for (const auto& values : data.values)
        for (double v : values) top = std::max(top, v);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(data.categories.isEmpty() ? QStringList{QString()} : data.categories);
    axisX->setLabelsFont(small);
    auto* axisY = new QValueAxis;
    axisY->setRange(0, top > 0 ? top * 1.1 : 1);
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    axisY->setLabelsFont(small);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    if (data.kind == QLatin1String("line")) {
        for (size_t s = 0; s < data.values.size(); ++s) {
            auto* line = new QLineSeries;
            line->setName(data.series.value(int(s)));
            for (size_t c = 0; c < data.values[s].size(); ++c) line->append(double(c), data.values[s][c]);
            chart->addSeries(line);
            // A category axis places point n at category n.
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    } else {
        auto* bars = new QBarSeries;
        for (size_t s = 0; s < data.values.size(); ++s) {
            auto* set = new QBarSet(data.series.value(int(s)));
            for (double v : data.values[s]) *set << v;
            bars->append(set);
        }
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    }

    // Laid out at four times the size, then drawn into the rectangle, so
    // the chart's fonts and margins keep their proportions on the page.
    const QRectF layoutRect(0, 0, rect.width() * 4, rect.height() * 4);
    chart->setFont(small);
    QFont big = small;
    big.setPointSizeF(small.pointSizeF() * 4);
    chart->setTitleFont(big);
    chart->legend()->setFont(big);
    axisX->setLabelsFont(big);
    axisY->setLabelsFont(big);
    chart->setGeometry(layoutRect);
    scene.setSceneRect(layoutRect);
    painter.save();
    scene.render(&painter, rect, layoutRect);
    painter.restore();
}

} // namespace reportmodule::engine
