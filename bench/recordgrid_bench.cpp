// The record grid against a plain item model: 20,000 PLU records loaded into
// the grid (bound at their offsets, one option-list refill, the initial key
// sort) and the view scrolled to the end, beside a QStandardItemModel filled
// with the same texts in a plain QTableView.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int Records = 20000;
// The fields end at byte 21 and the rest stays zero. The offsets 0, 2, 12, 16 and 20 are repeated
// in the grid's column definitions and in the plain model, so a change of layout must be made in
// all three places.
constexpr int RecordSize = 24;   // key, name (10), price, kind, in stock

// Builds the records both benchmarks load. Keys run from 20000 down to 1, so they are unique and
// fit 16 bits; the longest name, "PLU 19999", has 9 characters and fits its 10 bytes.
std::vector<QByteArray> pluRecords() {
    std::vector<QByteArray> out;
    out.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        QByteArray r(RecordSize, '\0');
        platform::ByteView v(r);
        v.setU16(0, uint16_t(Records - i));   // loaded in reverse key order: the sort has work
        v.setRawText(2, 10, QByteArray("PLU ") + QByteArray::number(i));
        // Prices are whole hundredths from 100 to 999: i = 450 gives 550, which the plain model
        // shows as 5.50.
        v.setI32(12, 100 + i % 900);
        v.setI32(16, 1 + i % 2);
        v.setU8(20, uint8_t(i % 2));
        out.push_back(std::move(r));
    }
    return out;
}

// Scrolling alone may only schedule a repaint. Handling the pending events here brings the
// painting of the last rows into the measured time.
void scrollToEnd(QTableView* view) {
    view->scrollToBottom();
    QCoreApplication::processEvents();
}

void BM_RecordGridLoad20000AndScroll(benchmark::State& state) {
    testsupport::TempProgramFolder home;
    // Declared outside the loop so that it outlives every grid: the grid is handed pointers into
    // these buffers. The vector must not be changed while a grid exists.
    std::vector<QByteArray> records = pluRecords();
    for (auto _ : state) {
        components::TOvcCustomTable1 grid;
        grid.setObjectName(QStringLiteral("ggPLUBench"));
        grid.resize(600, 400);
        grid.OnDefineColumns = [](components::TOvcCustomTable1* g) {
            using namespace components;
            g->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0);
            g->AddCellComponent(QStringLiteral("Name"), wpString, 2, 0, {}, {}, {}, {}, {}, true, {}, 10);
            g->AddCellComponent(QStringLiteral("Price"), wpCurrCombobox, 12);
            // The two options carry 1 and 2, the values pluRecords() writes at offset 16.
            g->AddCellComponent(QStringLiteral("Kind"), wpCombobox, 16, 0, [](TWideComboBox& c, uint32_t, void*, int) {
                AddComboItem(c, QStringLiteral("Drink"), 1, 0, 0);
                AddComboItem(c, QStringLiteral("Food"), 2, 0, 0);
            });
            g->AddCellComponent(QStringLiteral("Stock"), wpCheckbox, 20);
        };
        grid.OnLoadData = [&](components::TOvcCustomTable1* g) {
            // Taken by reference because data() must point into the stored record; a copy would be
            // gone after each step of the loop.
            for (QByteArray& r : records) g->AddTList(platform::ByteView(r).u16(0), r.data());
        };
        grid.show();
        // Both handlers are assigned before this call, so that the columns and rows are available
        // when the grid loads.
        grid.Loaded();
        scrollToEnd(grid.view());
        benchmark::DoNotOptimize(grid.RowList.size());
    }
    // Lets the library report records per second, on the same basis as the plain model.
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_RecordGridLoad20000AndScroll)->Unit(benchmark::kMillisecond);

// Does the grid's work with stock Qt classes: the same records, window size and scroll. Model and
// view are built anew in each iteration, so creating and destroying them counts, as it does for
// the grid.
void BM_PlainItemModel20000AndScroll(benchmark::State& state) {
    std::vector<QByteArray> records = pluRecords();
    for (auto _ : state) {
        QStandardItemModel model(0, 5);
        for (QByteArray& r : records) {
            platform::ByteView v(r);
            QList<QStandardItem*> row;
            row << new QStandardItem(QString::number(v.u16(0))) << new QStandardItem(v.text(2, 10))
                << new QStandardItem(QString::number(v.i32(12) / 100.0, 'f', 2))
                << new QStandardItem(v.i32(16) == 1 ? QStringLiteral("Drink") : QStringLiteral("Food"));
            auto* stock = new QStandardItem;
            stock->setCheckState(v.u8(20) ? Qt::Checked : Qt::Unchecked);
            row << stock;
            model.appendRow(row);
        }
        // Sorted before a view is attached, so no view has to follow the reordering.
        model.sort(0);
        QTableView view;
        view.resize(600, 400);
        view.setModel(&model);
        view.show();
        scrollToEnd(&view);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_PlainItemModel20000AndScroll)->Unit(benchmark::kMillisecond);

} // namespace
