// The keypad editor's picture and its opening.
//
// Level switch and resize repaint of the largest layout (the Roziz 445
// keyboard, 10 x 18 cells, a caption on every key) beside painting the same
// number of plain rectangles with QPainter into an image of the same size;
// the target is at most twice the plain painting.
//
// Opening the editor with 99 keypads (a full keypad store) and 1,000 tills
// (memory-only copies of both stores, pending flags cleared, the keypad list,
// the first keypad drawn) beside reading the two record files raw; the
// target is at most twice the raw read.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QPainter>

#include "setup/keypad/keypadeditor.h"
#include "tests/support/tempfolder.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

// Its own namespace: the benches compile in batches.
namespace keypad_bench {

namespace {

using setup::keypad::TKeypadEditor;
using tillstore::KeypadStruct;

struct Site {
    testsupport::TempProgramFolder folder;
    explicit Site(int keypads, int tills, uint8_t layout) {
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::RecordStores& st = *tillstore::RecordStores::instance();
        for (int n = 1; n <= keypads; ++n) {
            tillstore::Record<KeypadStruct> k;
            k.InitNew(nullptr);
            k.setNumber(uint16_t(n));
            k.setName(QStringLiteral("Keypad %1").arg(n));
            k.setLayoutType(layout);
            k.ClearKeys();
            for (int i = 0; i < KeypadStruct::KeyCount; ++i) {
                k.key(i).setKeyType(3);
                k.key(i).setPrintLabel(i % 3 ? QStringLiteral("Lager %1").arg(i) : QStringLiteral("Tea"));
            }
            st.store(tillstore::StoreKind::Keypad).PutRecord(uint32_t(n), k.data());
        }
        for (int t = 1; t <= tills; ++t) {
            tillstore::Record<tillstore::TillStruct> r;
            r.setTillId(uint16_t(t));
            r.setDeviceTypeByte(1);
            r.setKeypadNumber(1 + t % std::max(1, keypads));
            st.tills().AddRecord(r.data(), r.data(), false);
        }
        st.store(tillstore::StoreKind::Keypad).SaveFile();
        st.tills().SaveFile();
    }
    ~Site() { tillstore::RecordStores::install(nullptr); }
};

std::unique_ptr<TKeypadEditor> openEditor() {
    auto e = std::make_unique<TKeypadEditor>();
    setup::keypad::ChoiceSources sources;
    sources.settings = &tillstore::SystemSettings();
    e->Open(sources);
    return e;
}

constexpr uint8_t Largest = 5;   // Roziz 445: 10 x 18

void BM_KeypadLevelSwitchLargestLayout(benchmark::State& state) {
    Site site(1, 1, Largest);
    auto e = openEditor();
    const setup::keypad::CellPos q = e->grid().FindExact(setup::keypad::cellcode::LevelKey);
    for (auto _ : state) {
        e->ClickCell(q);
        benchmark::DoNotOptimize(e->picture().constBits());
    }
    state.counters["cells"] = double(e->grid().rows() * e->grid().columns());
}
BENCHMARK(BM_KeypadLevelSwitchLargestLayout)->Unit(benchmark::kMicrosecond);

void BM_KeypadResizeLargestLayout(benchmark::State& state) {
    Site site(1, 1, Largest);
    auto e = openEditor();
    bool big = false;
    for (auto _ : state) {
        big = !big;
        e->Resize(big ? 630 : 600, big ? 290 : 275);
        benchmark::DoNotOptimize(e->picture().constBits());
    }
}
BENCHMARK(BM_KeypadResizeLargestLayout)->Unit(benchmark::kMicrosecond);

// The anchor: the same number of plain rectangles, filled and outlined.
void BM_PlainRectanglesLargestLayout(benchmark::State& state) {
    QImage image(600, 275, QImage::Format_RGB32);
    const int rows = 10, columns = 18, w = 600 / columns, h = 275 / rows;
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(Qt::black);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QRect cell(c * w, r * h, w - 1, h - 1);
                p.fillRect(cell, QColor(192, 192, 192));
                p.drawRect(cell);
            }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainRectanglesLargestLayout)->Unit(benchmark::kMicrosecond);

void BM_KeypadOpen99KeypadsAnd1000Tills(benchmark::State& state) {
    Site site(99, 1000, 1);
    for (auto _ : state) {
        auto e = openEditor();
        benchmark::DoNotOptimize(e->keypadList().data());
        // Closing is not opening.
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeypadOpen99KeypadsAnd1000Tills)->Unit(benchmark::kMillisecond);

// The anchor: the keypad and till files read whole.
void BM_ReadKeypadAndTillFilesRaw(benchmark::State& state) {
    Site site(99, 1000, 1);
    const QString keypads = tillstore::RecordStores::instance()->store(tillstore::StoreKind::Keypad).FilePath();
    const QString tills = tillstore::RecordStores::instance()->tills().FilePath();
    for (auto _ : state) {
        for (const QString& path : {keypads, tills}) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            benchmark::DoNotOptimize(bytes.constData());
        }
    }
}
BENCHMARK(BM_ReadKeypadAndTillFilesRaw)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace keypad_bench
