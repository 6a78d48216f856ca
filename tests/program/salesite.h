#pragma once
// A site for the sales runs of the real program: a program folder prepared
// once per test program by a first start (local tables, settings block),
// then given tills 7 to 30 in area 1 "Bar", clerk 12 "Sam" (clocked off),
// the sales intake and the Ethernet till interface switched on, and the
// interface server on a loopback address and port of its own. Each test gets
// a fresh copy; a started run is reached through an interface simulator that
// confirms every record the server sends it.

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/bytes.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "sales/salerecords.h"
#include "tests/program/programrun.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/tillrecords.h"

namespace programtest {

constexpr size_t SalesIntakeOffset = 630;
constexpr size_t EthernetTillsOffset = 1873;
constexpr size_t UpdateOptionsOffset = 252;

inline void copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
    }
}

// The prepared folder, made by the first caller.
inline const QString& preparedSite() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    path = dir.path() + '/';
    QTemporaryDir runtime;
    {
        ProgramRun first(programPath(), path, runtime.path());
        if (!first.started() || !journalHas(path, QStringLiteral("Corvix Startup")) || first.terminate() != 0) {
            path.clear();
            return path;
        }
    }
    QByteArray sys = fileOf(path + "Corvix.sys");
    sys[int(SalesIntakeOffset)] = 1;
    sys[int(EthernetTillsOffset)] = 1;
    // The tills' own updates (their daily clock first) are not what these
    // tests read: the update round is off.
    sys[int(UpdateOptionsOffset)] = 0;
    sys[int(UpdateOptionsOffset) + 1] = 0;
    QFile out(path + "Corvix.sys");
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(sys);
    out.close();

    const QString previous = platform::programFolder();
    platform::setProgramFolder(path);
    {
        auto stores = tillstore::RecordStores::Create();
        tillstore::Record<tillstore::AreaStruct> area;
        area.setNumber(1);
        area.setName(QStringLiteral("Bar"));
        stores->store(tillstore::StoreKind::Area).AddRecord(area.data(), area.data(), true);
        for (uint16_t id = 7; id <= 30; ++id) {
            tillstore::Record<tillstore::TillStruct> t;
            t.setTillId(id);
            t.setName(QStringLiteral("Till %1").arg(id));
            t.setDeviceTypeByte(1);
            t.setAreaNumber(1);
            // Clocks already set today: the day's time message is not
            // among the replies these tests read.
            t.setDate(QDate::currentDate());
            stores->tills().AddRecord(t.data(), t.data(), true);
        }
    }
    platform::setProgramFolder(previous);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sale-site");
        db.setDatabaseName(path + "Corvix32DB/CorvixDB.db");
        // Clocked on and off again yesterday.
        const double yesterday = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()) - 1);
        QSqlQuery q(db);
        if (db.open() && q.prepare("insert into Clerks (ID, Name, TALastClockOn, TALastClockOff) values (12, 'Sam', ?, ?)")) {
            q.addBindValue(yesterday + 0.3);
            q.addBindValue(yesterday + 0.7);
            q.exec();
        }
    }
    QSqlDatabase::removeDatabase("sale-site");
    return path;
}

class SaleSite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programFound(programPath()));
        ASSERT_FALSE(preparedSite().isEmpty()) << "the first start did not prepare the site";
        copyFolder(preparedSite(), home.path());
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
        m.writeString(key, QStringLiteral("EthernetInterfaceAddress"), server.toString());
        m.writeInteger(key, QStringLiteral("EthernetInterfacePort"), port);
        platform::SettingsStore::reset();
    }
    void TearDown() override { platform::SettingsStore::reset(); }

    // Starts the program and connects the interface.
    void start() {
        run = std::make_unique<ProgramRun>(programPath(), home.path(), runtime.path());
        ASSERT_TRUE(run->started());
        ASSERT_TRUE(journalHas(home.path(), QStringLiteral("Corvix Startup")));
        connectInterface();
    }
    void connectInterface() {
        sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
        ASSERT_TRUE(connectWhileStarting(*sim, server, port)) << "the till interface server did not open";
        confirmed = 0;
        taken = 0;
    }

    // One sale message of a till; the server's records are confirmed as
    // the interface would.
    void sendSale(uint16_t till, const QByteArray& block) { sim->message(till, 0, QByteArray(1, 'S') + block); }
    // The sale intake's answers ('Q', 'A', and the 34-byte 'D' display
    // answers); the till's updates pass beside them.
    static bool saleAnswer(const testsupport::InterfaceSimulator::Record& r) {
        const QByteArray& m = r.message;
        return r.kind == 9 && ((m.size() == 1 && m[0] == 'Q') || (m.size() == 5 && m[0] == 'A') ||
                               (m.size() == 34 && m[0] == 'D'));
    }
    // Waits for the next answer the server sends that till.
    QByteArray nextReply(uint16_t till, int timeoutMs = testsupport::WaitLimitMs) {
        QByteArray got;
        testsupport::waitFor(
            [&] {
                confirm();
                for (int i = taken; i < sim->records().size(); ++i) {
                    const auto& r = sim->records()[i];
                    if (!saleAnswer(r) || r.tillId != till) continue;
                    got = r.message;
                    taken = i + 1;
                    return true;
                }
                return false;
            },
            timeoutMs);
        return got;
    }
    // The sale answers that till got from the record at `from` on.
    int answersFrom(uint16_t till, int from) const {
        int n = 0;
        for (int i = from; i < sim->records().size(); ++i)
            n += saleAnswer(sim->records()[i]) && sim->records()[i].tillId == till;
        return n;
    }
    void confirm() {
        for (; confirmed < sim->records().size(); ++confirmed) {
            const auto& r = sim->records()[confirmed];
            if (r.kind == 9) sim->sent(r.count, r.dbTag, r.type, uint16_t(r.tillId), 0, 1, 1);
        }
    }
    QByteArray file(const QString& name) const { return fileOf(home.file(name)); }
    QString journal() const { return journalOf(home.path()); }
    // The daily sales files (the tills' buffers are named by till ID).
    QStringList dailyFiles() const {
        QStringList out;
        for (const QString& f : QDir(home.path()).entryList({"*.sls"}, QDir::Files))
            if (f.size() > 9) out << f;
        return out;
    }

    testsupport::TempProgramFolder home;
    QTemporaryDir runtime;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = testsupport::freeTcpPort();
    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<testsupport::InterfaceSimulator> sim;
    int taken = 0;
    int confirmed = 0;
};

// A 253-byte sale block.
inline QByteArray saleBlock(uint16_t sale, uint8_t part, const std::vector<QByteArray>& records, int count = -1) {
    QByteArray b(int(sales::saleblock::Size), '\0');
    const sales::SaleBlock v{platform::ByteView(b)};
    v.setSaleNumber(sale);
    v.setPartNumber(part);
    v.setRecordCount(uint8_t(count < 0 ? int(records.size()) : count));
    for (size_t i = 0; i < records.size() && i < size_t(sales::saleblock::MaxRecords); ++i)
        v.record(int(i)).bytes().copyIn(0, records[i].constData(), 8);
    return b;
}
inline QByteArray saleRecord(uint16_t code, uint16_t value, int32_t amount) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, value);
    v.setI32(4, amount);
    return r;
}
// n items of PLU 1, quantity 1, 100 cents.
inline QByteArray itemSale(uint16_t sale, uint8_t part, int n) {
    return saleBlock(sale, part, std::vector<QByteArray>(size_t(n), saleRecord(1, 1, 100)));
}
// The head of a till's temporary sales buffer: the blocks it holds and
// whether the sale is complete.
inline QByteArray bufferHeader(uint32_t count, uint8_t complete) {
    QByteArray h(5, '\0');
    platform::ByteView v(h);
    v.setU32(0, count);
    v.setU8(4, complete);
    return h;
}

} // namespace programtest
