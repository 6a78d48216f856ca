// The system setup dialog opened and confirmed on full stores (a full PLU
// store, 500 tills): each round creates the dialog, shows the tax page,
// ticks "24 hour" and runs the save, which writes the till file, the tax
// file, the settings file and the trading-date file. Its raw anchor is the
// physical work of that save: the same four files replaced with plain
// POSIX calls (temporary file, fsync, rename, folder fsync). Counters give
// the medians and their ratio (target: 2 or less).
#include <benchmark/benchmark.h>
#include <QPushButton>
#include <QTreeWidget>

#include "bench/fixtures.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "setup/system/fSystem.h"
#include "tillstore/liststruct.h"
#include "tillstore/systemsettings.h"
#include "tillstore/workrecords.h"

namespace {

using bench::Paired;
using tillstore::StoreKind;

void BM_SystemDialogOpenAndOK(benchmark::State& state) {
    bench::StoreFolder& folder = bench::StoreFolder::shared();
    folder.plus(bench::PluCount);
    folder.tills(500);
    tillstore::SystemSettings().SetDefaults();
    Paired paired;
    for (auto _ : state) {
        bool ok = false;
        paired.ours(Paired::seconds([&] {
            setup::system::TfrmSystem d(nullptr, &folder.stores(), nullptr);
            d.ShowWarning = [](const QString&, const QString&) {};
            d.SelectNode(d.FindNode(34));
            d.ClickNode(d.FindNode(tillstore::SystemSettings().timeFormat24() ? 66 : 65));
            ok = d.Save();
        }));
        if (!ok) state.SkipWithError("the save failed");
        const QByteArray tills = platform::readWholeFile(folder.stores().tills().FilePath()).value_or(QByteArray());
        const QByteArray taxes =
            platform::readWholeFile(folder.stores().store(StoreKind::Tax).FilePath()).value_or(QByteArray());
        const QByteArray settings(reinterpret_cast<const char*>(tillstore::SystemSettings().data()),
                                  tillstore::SystemSettingsStruct::Size);
        const QByteArray trading(tillstore::TradingDateStruct::Size, '\0');
        paired.anchor(Paired::seconds([&] {
            ok = bench::raw::replaceFile(folder.path() + QStringLiteral("anchor.trm"), tills) &&
                 bench::raw::replaceFile(folder.path() + QStringLiteral("anchor.tax"), taxes) &&
                 bench::raw::replaceFile(folder.path() + QStringLiteral("anchor.sys"), settings) &&
                 bench::raw::replaceFile(folder.path() + QStringLiteral("anchor.trd"), trading);
        }));
        if (!ok) state.SkipWithError("the anchor failed");
    }
    paired.report(state);
}
BENCHMARK(BM_SystemDialogOpenAndOK)->Unit(benchmark::kMillisecond)->Iterations(10);

// The opening alone (copies of the settings, the trading date and the
// tills; the tree; the pages' controls), for where the time goes.
void BM_SystemDialogOpenOnly(benchmark::State& state) {
    bench::StoreFolder& folder = bench::StoreFolder::shared();
    folder.tills(500);
    for (auto _ : state) {
        setup::system::TfrmSystem d(nullptr, &folder.stores(), nullptr);
        benchmark::DoNotOptimize(&d);
    }
}
BENCHMARK(BM_SystemDialogOpenOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
