// The RPL import run over 1,000 and 20,000 lines (rounding and additional
// journal lines, which change records in memory), paired round by round
// with its raw anchor: the same file read with plain reads and split at its
// newlines, and the twelve store files the run rewrites written whole with
// plain calls (temporary file, fsync, rename). The stores hold a full PLU
// store, as a venue's do. ratio should stay at or under 3 and flat from
// 1,000 to 20,000 lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include "bench/fixtures.h"
#include "platform/files.h"
#include "setup/system/rplimport.h"
#include "setup/system/tilltextfile.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"

namespace {

using bench::Paired;
using tillstore::StoreKind;

constexpr StoreKind Rewritten[] = {
    StoreKind::AuditJournal, StoreKind::Media,    StoreKind::ExchangeRate, StoreKind::Tax,
    StoreKind::MemberType,   StoreKind::DiscountType, StoreKind::ClerkType, StoreKind::PLU,
    StoreKind::Customer,     StoreKind::Category, StoreKind::Group,        StoreKind::Keypad,
};

QByteArray importFile(int lines) {
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += i % 2 ? QByteArray("eRD, 1, ") + QByteArray::number(i % 100) + "\r\n"
                     : QByteArray("eAJ, ") + QByteArray::number(1 + i % 10) + ", \"aj" + QByteArray::number(i % 7) +
                           "\"\r\n";
    return out;
}

// The anchor's read: the whole file in 64 KiB reads, lines counted.
int64_t readLines(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) return -1;
    char buffer[1 << 16];
    int64_t lines = 0;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t i = 0; i < got; ++i) lines += buffer[i] == '\n';
    ::close(fd);
    return lines;
}

void BM_RplImport(benchmark::State& state) {
    testsupport::TempProgramFolder home;
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    tillstore::SystemSettings().SetDefaults();
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::RecordStores& stores = *tillstore::RecordStores::instance();
    bench::FillPlus(stores.store(StoreKind::PLU), bench::PluCount);
    stores.store(StoreKind::PLU).SaveFile();
    tillstore::EnsureLevyFile();
    home.write(tillstore::ButtonUpdateFileName(), {});
    {
        platform::FileHandle text(tillstore::OpenProgramFile(setup::system::TillTextFileName(), O_RDWR | O_CREAT,
                                                             platform::ShareMode::Exclusive));
        setup::system::ExtendTillTextFile(text.get());
    }
    const QByteArray content = importFile(int(state.range(0)));
    const QString path = home.file(QStringLiteral("Corvix.rpl"));
    Paired paired;
    for (auto _ : state) {
        state.PauseTiming();
        home.write(QStringLiteral("Corvix.rpl"), content);
        state.ResumeTiming();
        paired.ours(Paired::seconds([&] { setup::system::RunRPLFile(path); }));
        state.PauseTiming();
        home.write(QStringLiteral("anchor.rpl"), content);
        std::vector<std::pair<QString, QByteArray>> files;
        for (StoreKind k : Rewritten) {
            const QString file = stores.store(k).FilePath();
            files.emplace_back(file, platform::readWholeFile(file).value_or(QByteArray()));
        }
        bool ok = home.exists(QStringLiteral("Corvix.rpl")) == false;
        paired.anchor(Paired::seconds([&] {
            ok = readLines(home.file(QStringLiteral("anchor.rpl"))) == state.range(0) && ok;
            for (const auto& [file, bytes] : files) ok = bench::raw::replaceFile(file, bytes) && ok;
        }));
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the import or its anchor failed");
            break;
        }
    }
    paired.report(state);
    tillstore::RecordStores::install(nullptr);
}

} // namespace

BENCHMARK(BM_RplImport)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
