// The RPL export of a full store (19,999 PLUs, 1,000 tills, 99 keypads of
// 300 keys), paired round by round with its raw anchor: the same number of
// lines formatted with one snprintf each straight from the record bytes and
// written with plain calls (temporary file, rename), as the export writes
// its file. ratio should stay at or under 3.
//
// The round trip (export, then the file imported into emptied stores) runs
// on a quarter, a half and the whole of that store; us_per_line should stay
// flat from one to the next (linear in the lines).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "bench/fixtures.h"
#include "platform/programfolder.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplimport.h"
#include "setup/rpl/tilltextfile.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

namespace {

using bench::Paired;
using tillstore::KeypadStruct;
using tillstore::StoreKind;

constexpr uint16_t Tills = 1000;
// fill() repeats this count as the literal 99 when it spreads the tills over the keypads, so a
// change here has to be made there too.
constexpr uint16_t Keypads = 99;

// A program folder with the side files the import opens and stores holding
// `share` quarters of the full store.
class ExportFolder {
public:
    // A share of 4 gives the full store. The stores have to be installed before fill() runs, as it
    // reaches them through the program-wide instance.
    explicit ExportFolder(int share) {
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettings().SetDefaults();
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        tillstore::EnsureLevyFile();
        home.write(tillstore::ButtonUpdateFileName(), {});
        platform::FileHandle text(tillstore::OpenProgramFile(setup::rpl::TillTextFileName(), O_RDWR | O_CREAT,
                                                             platform::ShareMode::Exclusive));
        setup::rpl::ExtendTillTextFile(text.get());
        // Multiplying before dividing keeps the rounding loss under one record: half of the
        // keypads is 99 * 2 / 4 = 49, a quarter is 24.
        plus = uint16_t(bench::PluCount * share / 4);
        tills = uint16_t(Tills * share / 4);
        keypads = uint16_t(Keypads * share / 4);
        fill();
    }
    // The stores are one program-wide instance, so two of these folders cannot be alive at once.
    // This body runs before the member home is destroyed, so the stores are uninstalled while the
    // temporary folder still exists.
    ~ExportFolder() { tillstore::RecordStores::install(nullptr); }

    tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }
    // Makes the same records at each call, from the counts the constructor set. The round trip
    // calls it again before each round, because its timed part empties the PLU and keypad stores.
    void fill() {
        bench::FillPlus(stores().store(StoreKind::PLU), plus);
        tillstore::ListStruct& t = stores().tills();
        t.FreeRecords();
        tillstore::Record<tillstore::TillStruct> till;
        for (uint16_t id = 1; id <= tills; ++id) {
            till.setTillId(id);
            till.setName(QStringLiteral("Till %1").arg(id));
            till.setDeviceTypeByte(1);
            // Gives 1 to 99: till 98 gets keypad 99, and till 99 starts again at keypad 1.
            till.setKeypadNumber(1 + id % 99);
            // Tills are put at one below their ID, from 0 on, while the keypads further down are
            // put at their own number.
            t.PutRecord(id - 1u, till.data());
        }
        tillstore::ListStruct& k = stores().store(StoreKind::Keypad);
        k.FreeRecords();
        tillstore::Record<KeypadStruct> pad;
        for (uint16_t n = 1; n <= keypads; ++n) {
            pad.setNumber(n);
            pad.setLayoutType(1);
            pad.bytes().setRawText(3, 20, QByteArray("Keypad ") + QByteArray::number(n));
            // One pad record serves for every keypad, so the keys of the one before are cleared
            // first.
            pad.ClearKeys();
            for (int key = 0; key < 255; ++key) {
                const tillstore::KeypadKey kk = pad.key(key);
                kk.setKeyType(1);
                // The modulo keeps the number within 1 to 19999 for any share: keypad 67, key 0
                // gives 20100 % 19999 = 101, so 102.
                kk.setKeyData(uint16_t(1 + (n * 300 + key) % 19999));
                kk.bytes().setRawText(3, 41, QByteArray("PLU ") + QByteArray::number(key));
            }
            k.PutRecord(n, pad.data());
        }
    }

    testsupport::TempProgramFolder home;
    uint16_t plus = 0, tills = 0, keypads = 0;
};

// The anchor's lines: one snprintf per line, from the record bytes, in the
// shapes of the export's PLU, key and till lines.
QByteArray rawLines(tillstore::RecordStores& stores, qsizetype lines) {
    QByteArray out;
    out.reserve(8 << 20);
    char line[1024];
    // snprintf returns the length the whole text would have had. A line cut off by the buffer is
    // therefore appended as the 1,023 characters really written, and a negative result (an error)
    // appends nothing.
    const auto add = [&](int n) {
        if (n > 0) out.append(line, std::min<int>(n, int(sizeof line) - 1));
    };
    // Counts the lines made from records, so that the last loop can fill up to the export's own
    // count. The full store gives 19,999 + 99 * 258 + 1,000 = 46,541 of them; if the count asked
    // for is lower, nothing is added and nothing cut.
    qsizetype written = 0;
    int32_t cursor;
    const tillstore::ListStruct& plus = stores.store(StoreKind::PLU);
    plus.First(cursor);
    while (uint8_t* r = plus.Next(cursor)) {
        const platform::ByteView v(r, 572);
        double p[10];
        // Ten 32-bit amounts in cents from byte 64 on: a stored 1250 prints as 12.50.
        for (int i = 0; i < 10; ++i) p[i] = v.i32(64 + 4 * size_t(i)) / 100.0;
        // The precisions bound the reads as well as the output: a text without a closing zero is
        // read for 16 or 300 bytes at most, and the one at byte 268 ends at 568, inside the
        // 572-byte view.
        add(std::snprintf(line, sizeof line,
                          "\r\neP,%5hu, \"%.16s\", %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, \"%.300s\", "
                          "\"%.16s\", %i",
                          v.u16(0), reinterpret_cast<const char*>(r + 6), p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                          p[7], p[8], p[9], reinterpret_cast<const char*>(r + 268), "", int(v.u8(62))));
        ++written;
    }
    const tillstore::ListStruct& keypads = stores.store(StoreKind::Keypad);
    // The three walks share one cursor, so each has to begin with First().
    keypads.First(cursor);
    while (uint8_t* r = keypads.Next(cursor)) {
        for (int k = 0; k < 258; ++k) {
            // The wrap keeps the read inside the 255 keys fill() sets, 140 bytes each from byte
            // 34: k = 255, 256 and 257 read keys 0, 1 and 2 again.
            const uint8_t* key = r + 34 + 140 * size_t(k % 255);
            const platform::ByteView kv(const_cast<uint8_t*>(key), 140);
            // R moves fastest, then C, then L, with eleven values each for R and C: k = 130 prints
            // R10, C1, L2.
            add(std::snprintf(line, sizeof line, "\r\neK, \"%.16s\", R%i, C%i, L%i, %i, \"%.16s\", \"%.16s\", %hu, \"%.17s\", %.2f",
                              reinterpret_cast<const char*>(r + 3), 1 + k % 11, 1 + k / 11 % 11, 1 + k / 121,
                              int(kv.u16(1)), reinterpret_cast<const char*>(key + 48),
                              reinterpret_cast<const char*>(key + 3), kv.u16(91), "", kv.u16(44) * 0.01));
            ++written;
        }
    }
    const tillstore::ListStruct& tills = stores.tills();
    tills.First(cursor);
    while (uint8_t* r = tills.Next(cursor)) {
        const platform::ByteView tv(r, tillstore::TillStruct::Size);
        // An ID of 0 ends the walk, not just this record; fill() numbers its tills from 1 without
        // gaps.
        if (tv.u16(0) == 0) break;
        add(std::snprintf(line, sizeof line, "\r\neZ, %hu, \"%.16s\", \"%.16s\", \"%.16s\", %i, %i, %i", tv.u16(0),
                          reinterpret_cast<const char*>(r + 2), "Location", "Keypad", 0, 0, int(tv.u8(2123))));
        ++written;
    }
    // The rest of the export's lines (comment blocks, the other sections).
    for (; written < lines; ++written) add(std::snprintf(line, sizeof line, "\r\n;    %s", "comment"));
    return out;
}

// The temporary file lies beside the target, so the rename stays within one folder and replaces
// the target in one step. After a failure the target keeps its former content; a temporary file
// left behind is truncated by the next call.
bool writeRenamed(const QString& path, const QByteArray& data) {
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".raw.tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    // close() stands before ok so that the descriptor is released after a failed write too.
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(tmp.constData(), QFile::encodeName(path).constData()) == 0;
}

// The export has to run first in each round: the anchor is told how many lines to make by counting
// those in the file just exported.
void BM_RplExport(benchmark::State& state) {
    ExportFolder folder(4);
    const QString path = folder.home.file(QStringLiteral("x.rpl"));
    const QString anchorPath = folder.home.file(QStringLiteral("anchor.rpl"));
    Paired paired;
    qsizetype lines = 0;
    for (auto _ : state) {
        bool ok = true;
        paired.ours(Paired::seconds([&] {
            ok = setup::rpl::ExportRPLFile(path, setup::rpl::AllRplSections, 0, 0, true);
        }));
        state.PauseTiming();
        lines = folder.home.read(QStringLiteral("x.rpl")).count("\r\n");
        state.ResumeTiming();
        // With ok last, the anchor runs in any case and its success cannot hide a failed export.
        paired.anchor(Paired::seconds([&] { ok = writeRenamed(anchorPath, rawLines(folder.stores(), lines)) && ok; }));
        if (!ok) {
            state.SkipWithError("the export or its anchor failed");
            break;
        }
    }
    paired.report(state);
    state.counters["lines"] = double(lines);
}

void BM_RplExportImportRoundTrip(benchmark::State& state) {
    ExportFolder folder(int(state.range(0)));
    const QString drop = folder.home.file(QStringLiteral("Corvix.rpl"));
    Paired paired;
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.fill();
        state.ResumeTiming();
        bool ok = true;
        const double s = Paired::seconds([&] {
            // The export is complete in memory before the stores it reads are emptied below.
            const QByteArray file = setup::rpl::BuildRPLExport(setup::rpl::AllRplSections);
            lines = file.count("\r\n");
            // Into emptied stores; the tills stay, as till lines change only stored tills.
            folder.stores().store(StoreKind::PLU).FreeRecords();
            folder.stores().store(StoreKind::Keypad).FreeRecords();
            folder.stores().store(StoreKind::Category).FreeRecords();
            folder.home.write(QStringLiteral("Corvix.rpl"), file);
            setup::rpl::RunRPLFile(drop);
        });
        paired.ours(s);
        // There is no raw counterpart here, so the same time is entered for both sides;
        // paired.report() is not called and no ratio is given.
        paired.anchor(s);
        // Finding the highest PLU again, 4,999 for a quarter, shows that the import refilled the
        // store emptied above.
        ok = ok && folder.stores().store(StoreKind::PLU).FindRecord(folder.plus) != nullptr;
        if (!ok) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
    state.counters["lines"] = double(lines);
    // Seconds to microseconds, shared over the last round's lines: 0.5 s for 50,000 lines is 10.
    // The lower bound of 1 avoids a division by zero when no line was exported.
    state.counters["us_per_line"] = paired.oursMedian() * 1e6 / double(std::max<qsizetype>(lines, 1));
    state.counters["ours_ms"] = paired.oursMedian() * 1e3;
}

} // namespace

BENCHMARK(BM_RplExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The arguments are the quarters handed to ExportFolder, and each median is taken from three
// rounds.
BENCHMARK(BM_RplExportImportRoundTrip)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
