// The RPL import of product lines as a venue's head office sends them: a
// file of 19,999 P lines (name, ten prices, barcode, category, base
// modifier) run into stores that hold every one of those PLUs with other
// prices ("changed": each record and its tblPLU row is rewritten) and into
// empty stores ("empty": each is made, and its row inserted). The program
// runs as it does at a venue: the analysis edition, whose local tblPLU
// mirrors the PLU store, and the language library bound for its texts.
//
// Paired round by round with a raw import of the same file: plain reads,
// each line split with plain C (quoted texts, amounts), the same 19,999
// records put together in memory, the same tblPLU rows written through the
// engine's C API in one transaction (updated, or inserted when no row
// changed), and the store files the run rewrites written whole (temporary
// file, fsync, rename). ratio should stay at or under 2 in both cases, and
// us_per_line flat from a quarter of the file to the whole.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <QRegularExpression>

#include "bench/fixtures.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "services/languagebinding.h"
#include "services/programhooks.h"
#include "setup/rpl/rplimport.h"
#include "setup/rpl/tilltextfile.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"
#include "tillstore/prodrecords.h"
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
constexpr int Categories = 20;

// PLUs 1 to `lines`, priced by `round` so that each round changes them all.
QByteArray productFile(int lines, int round) {
    QByteArray out;
    out.reserve(lines * 160);
    char line[512];
    for (int n = 1; n <= lines; ++n) {
        const double price = (200 + n % 300 + round) / 100.0;
        out.append(line, std::snprintf(line, sizeof line,
                                       "eP,%5d, \"PLU %d\", %.2f, %.2f, %.2f, 1000000.00, 1000000.00, 1000000.00, "
                                       "1000000.00, 1000000.00, 1000000.00, 1000000.00, \"930000%06d\", \"Cat %d\", "
                                       "%d\r\n",
                                       n, n, price, price + 0.1, price + 0.2, n, n % Categories, n % 2));
    }
    return out;
}

// ---- the raw import ----

// A quoted text at c (blanks before it passed over); c left behind it.
bool quoted(const char*& c, const char* end, const char*& text, int& length) {
    while (c < end && (*c == ' ' || *c == ',')) ++c;
    if (c >= end || *c != '"') return false;
    text = ++c;
    while (c < end && *c != '"') ++c;
    length = int(c - text);
    if (c < end) ++c;
    return true;
}
// An amount in cents, or a whole number.
bool number(const char*& c, const char* end, double& value) {
    while (c < end && (*c == ' ' || *c == ',')) ++c;
    char* after = nullptr;
    value = std::strtod(c, &after);
    if (after == c) return false;
    c = after;
    return true;
}

// The same work with plain calls: the file read, its lines split, the
// records made (from the stored one when there is one), the rows written in
// one transaction, the store files written whole. False when anything failed.
bool rawImport(const QString& path, std::vector<QByteArray>& records, bench::raw::PluRows& rows,
               bench::raw::Sqlite& db, const std::vector<std::pair<QString, QByteArray>>& files) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0) return false;
    QByteArray content;
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, int(got));
    ::close(fd);
    std::map<QByteArray, uint16_t> categories;
    bool ok = db.exec(QStringLiteral("begin"));
    const char* c = content.constData();
    const char* const end = c + content.size();
    while (c < end && ok) {
        const char* eol = static_cast<const char*>(std::memchr(c, '\n', size_t(end - c)));
        const char* lineEnd = eol ? eol : end;
        if (lineEnd - c < 3 || c[0] != 'e' || c[1] != 'P') return false;
        const char* p = c + 3;
        double id = 0, price = 0, base = 0;
        const char *name = nullptr, *barcode = nullptr, *category = nullptr;
        int nameLength = 0, barcodeLength = 0, categoryLength = 0;
        ok = number(p, lineEnd, id) && id > 0 && id < 20000 && quoted(p, lineEnd, name, nameLength);
        QByteArray& r = records[size_t(id)];
        if (r.isEmpty()) {
            r = QByteArray(int(tillstore::ProdStruct::Size), '\0');
            platform::ByteView(r).setU16(0, uint16_t(id));
        }
        const platform::ByteView v(r);
        v.setRawText(6, 20, QByteArray(name, std::min(nameLength, 16)));
        for (int level = 1; ok && level <= 10; ++level) {
            ok = number(p, lineEnd, price);
            v.setI32(64 + 4 * size_t(level - 1), int32_t(price * 100 + (price < 0 ? -0.5 : 0.5)));
        }
        ok = ok && quoted(p, lineEnd, barcode, barcodeLength) && quoted(p, lineEnd, category, categoryLength) &&
             number(p, lineEnd, base);
        v.setRawText(268, 300, QByteArray(barcode, std::min(barcodeLength, 299)));
        const QByteArray cat(category, categoryLength);
        auto [at, made] = categories.emplace(cat, uint16_t(categories.size() + 1));
        v.setU16(26, at->second);
        v.setU8(62, base > 0 ? 1 : 0);
        ok = ok && rows.save(r);
        c = eol ? eol + 1 : end;
    }
    ok = db.exec(QStringLiteral("commit")) && ok;
    for (const auto& [file, bytes] : files) ok = bench::raw::replaceFile(file, bytes) && ok;
    return ok;
}

// A program folder with the side files the import opens, the analysis
// edition's local tables and the language library bound.
class ImportSite {
public:
    ImportSite() {
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::EnsureLevyFile();
        home.write(tillstore::ButtonUpdateFileName(), {});
        platform::FileHandle text(tillstore::OpenProgramFile(setup::rpl::TillTextFileName(), O_RDWR | O_CREAT,
                                                             platform::ShareMode::Exclusive));
        setup::rpl::ExtendTillTextFile(text.get());
        localdb::InstallIntoProgram({[this] { return home.path() + "Corvix32DB/"; }, [] { return 3; }, nullptr});
        services::Hooks().buildLocalTables(false);
        services::InstallLanguageBinding();
    }
    ~ImportSite() {
        if (services::Hooks().closeLocalDatabase) services::Hooks().closeLocalDatabase();
        tillstore::RecordStores::install(nullptr);
    }
    tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }
    platform::LocalDatabase& local() { return localdb::ProgramLocalData()->Database1; }
    QString localPath() { return local().filePath(); }

    testsupport::TempProgramFolder home;
};

// range(0): the lines; range(1): 1 when the stores start empty each round.
void BM_RplProductImport(benchmark::State& state) {
    const int lines = int(state.range(0));
    const bool empty = state.range(1) != 0;
    ImportSite site;
    tillstore::ListStruct& plus = site.stores().store(StoreKind::PLU);
    const QString path = site.home.file(QStringLiteral("Corvix.rpl"));
    const QString anchorPath = site.home.file(QStringLiteral("anchor.rpl"));
    // The anchor's own database: the program's tblPLU as the program made it.
    const QString anchorDb = site.home.file(QStringLiteral("anchor.db"));
    {
        bench::raw::Sqlite raw(anchorDb);
        for (const auto& table : bench::raw::schemaOf(site.localPath()))
            if (!table.empty() && table.front().contains(QRegularExpression(QStringLiteral("TABLE \"?tblPLU\"? *\\("),
                                                                           QRegularExpression::CaseInsensitiveOption)))
                for (const QString& sql : table) raw.exec(sql);
    }
    bench::raw::Sqlite raw(anchorDb);
    bench::raw::PluRows rows(raw);
    std::vector<QByteArray> records(20000);
    // The first round's import fills the stores for the changed case.
    site.home.write(QStringLiteral("Corvix.rpl"), productFile(lines, 0));
    setup::rpl::RunRPLFile(path);
    {
        std::vector<std::pair<QString, QByteArray>> none;
        site.home.write(QStringLiteral("anchor.rpl"), productFile(lines, 0));
        rawImport(anchorPath, records, rows, raw, none);
    }
    Paired paired;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const QByteArray content = productFile(lines, round);
        if (empty) {
            plus.FreeRecords();
            plus.SaveFile();
            site.local().exec(QStringLiteral("delete from tblPLU"));
        }
        site.home.write(QStringLiteral("Corvix.rpl"), content);
        state.ResumeTiming();
        paired.ours(Paired::seconds([&] { setup::rpl::RunRPLFile(path); }));
        state.PauseTiming();
        bool ok = !site.home.exists(QStringLiteral("Corvix.rpl")) && plus.FindRecord(uint32_t(lines)) != nullptr;
        std::vector<std::pair<QString, QByteArray>> files;
        for (StoreKind k : Rewritten) {
            const QString file = site.stores().store(k).FilePath();
            files.emplace_back(file, platform::readWholeFile(file).value_or(QByteArray()));
        }
        if (empty) {
            for (QByteArray& r : records) r.clear();
            raw.exec(QStringLiteral("delete from tblPLU"));
        }
        site.home.write(QStringLiteral("anchor.rpl"), content);
        state.ResumeTiming();
        paired.anchor(Paired::seconds([&] { ok = rawImport(anchorPath, records, rows, raw, files) && ok; }));
        if (!ok) {
            state.SkipWithError("the import or its anchor failed");
            break;
        }
    }
    paired.report(state);
    state.counters["us_per_line"] = paired.oursMedian() * 1e6 / lines;
}

} // namespace

BENCHMARK(BM_RplProductImport)
    ->ArgNames({"lines", "empty"})
    ->Args({5000, 0})
    ->Args({10000, 0})
    ->Args({19999, 0})
    ->Args({5000, 1})
    ->Args({10000, 1})
    ->Args({19999, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
