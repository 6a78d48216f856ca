#include <gtest/gtest.h>
#include <cstring>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <zip.h>

#include "comms/ftpstaging.h"
#include "services/registry.h"
#include "tillstore/sharedhelpers.h"
#include "tests/comms/exchangefixture.h"
#include "tests/support/aeszip.h"

using namespace commstest;
using testsupport::waitFor;

namespace {

struct StagedRows {
    QStringList headers, items, media;
};

// The archive on the server, opened with the password, as its three tables.
StagedRows openStaged(const QString& zipPath) {
    StagedRows rows;
    QTemporaryDir out;
    QString why;
    QStringList names;
    EXPECT_EQ(comms::UnpackArchive(zipPath, out.path(), Password, why, &names), comms::ArchiveResult::Ok)
        << why.toStdString();
    EXPECT_EQ(names, QStringList{"Devazodur.db"});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "staged");
        db.setDatabaseName(out.filePath("Devazodur.db"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("select ID, DateTime, SaleID, TillID, TableID, AwardedPoints from OVtblSaleHeader order by ID"));
        while (q.next())
            rows.headers << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(q.value(0).toInt())
                                .arg(q.value(1).toString())
                                .arg(q.value(2).toInt())
                                .arg(q.value(3).toInt())
                                .arg(q.value(4).toDouble())
                                .arg(q.value(5).toInt());
        EXPECT_TRUE(q.exec("select SaleID, Quantity, StringPLU from OVtblSaleItems order by ID"));
        while (q.next())
            rows.items << QStringLiteral("%1 %2 [%3]")
                              .arg(q.value(0).toInt())
                              .arg(QString::number(q.value(1).toDouble(), 'f', 2))
                              .arg(q.value(2).toString());
        EXPECT_TRUE(q.exec("select SaleID, MediaID, Amount from OVtblSaleMedia order by ID"));
        while (q.next()) rows.media << QStringLiteral("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        db.close();
    }
    QSqlDatabase::removeDatabase("staged");
    return rows;
}

// Three new sales above the marker go to head office in the dated folder;
// the updates head office left for this store are fetched, run and removed
// from the server.
TEST_F(Exchange, StoreSendsItsNewSalesAndRunsTheUpdatesItFetches) {
    ASSERT_TRUE(comms::SetFtpSalesMarker(2));
    sale(1);
    sale(2);
    sale(3, 1.5, QStringLiteral("A\"B,C"));
    sale(4, 2);
    sale(5, 0.333);
    server.put("/DevazOdur/Updates/12/20250101/a.zip", archive({{"a.rpl", "PLU line\r\n"}}));

    ASSERT_TRUE(runOnce());
    const QString zip = "/DevazOdur/Sales/12/" + today() + "/Devazodur.zip";
    ASSERT_TRUE(server.exists(zip)) << lines().join('\n').toStdString();
    const StagedRows rows = openStaged(server.local(zip));
    EXPECT_EQ(rows.headers, (QStringList{"3 2025-01-02 10:11:12 1003 7 4 3", "4 2025-01-02 10:11:12 1004 7 4 3",
                                         "5 2025-01-02 10:11:12 1005 7 4 3"}));
    EXPECT_EQ(rows.items, (QStringList{"3 1.50 [A\"B,C]", "4 2.00 []", "5 0.33 []"}));
    EXPECT_EQ(rows.media, (QStringList{"3 1 250", "4 1 250", "5 1 250"}));
    EXPECT_EQ(comms::FtpSalesMarker(), 5);

    // The update: fetched, unpacked, run (and deleted), its remote file and
    // dated folder gone, the store's folder kept.
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250101"));
    EXPECT_TRUE(server.exists("/DevazOdur/Updates/12"));
    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran[0].endsWith("/DevazOdur/Updates/12/20250101/a.rpl")) << ran[0].toStdString();
    EXPECT_TRUE(ran[0].startsWith(home.path()));
    EXPECT_EQ(ranContent[0], QByteArray("PLU line\r\n"));
    EXPECT_FALSE(QFileInfo::exists(home.file("DevazOdur/Updates/12/20250101")));
    const QStringList l = lines();
    ASSERT_TRUE(l.contains("Processed sales data...")) << l.join('\n').toStdString();
    EXPECT_EQ(l.last(), QString()) << "the status line is cleared at the end";
    EXPECT_TRUE(l.contains("FTP: Creating unique directory (/DevazOdur/Sales/12/" + today() + ")..."));

    // A second run the same day takes the next name; with nothing new nothing goes.
    sale(6);
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(openStaged(server.local("/DevazOdur/Sales/12/" + today() + "_1/Devazodur.zip")).headers.size(), 1);
    EXPECT_EQ(comms::FtpSalesMarker(), 6);
    seen.clear();
    ASSERT_TRUE(runOnce());
    EXPECT_TRUE(lines().contains("FTP: No data to upload..."));
    EXPECT_FALSE(server.exists("/DevazOdur/Sales/12/" + today() + "_2"));
}

// The upload fails: the marker stays, so the next run sends the same sales.
TEST_F(Exchange, FailedUploadLeavesTheMarker) {
    stores->store(tillstore::StoreKind::FTPSite).FreeRecords();
    addSite("nostore");
    sale(1);
    sale(2);
    ASSERT_TRUE(runOnce());
    const QStringList l = lines();
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString& s) {
        return s.startsWith("FTP: Unable to transfer client data (/DevazOdur/Sales/12/");
    })) << l.join('\n').toStdString();
    EXPECT_EQ(comms::FtpSalesMarker(), 0);
}

// Head office collects each store's archive into its dated local folder,
// sends every local update file packed in a new dated folder under the
// store's updates folder, and hands the collected sales to the import.
TEST_F(Exchange, HeadOfficeCollectsSalesAndDistributesUpdates) {
    tillstore::SystemSettings().setCorporateLink(1);
    server.put("/DevazOdur/Sales/12/20250101/Devazodur.zip", archive({{"Devazodur.db", "rows of 12"}}));
    server.put("/DevazOdur/Sales/14/20250101_1/Devazodur.zip", archive({{"Devazodur.db", "rows of 14"}}));
    QDir().mkpath(home.file("DevazOdur/Updates/12"));
    home.write("DevazOdur/Updates/12/a.rpl", "update for 12\r\n");
    home.write("DevazOdur/Updates/12/b.rpl", "second\r\n");
    // An archive already packed goes as it is; a file beside it is packed under the next name.
    QDir().mkpath(home.file("DevazOdur/Updates/14"));
    home.write("DevazOdur/Updates/14/a.zip", "packed before");
    home.write("DevazOdur/Updates/14/a.rpl", "for 14\r\n");

    ASSERT_TRUE(runOnce());
    EXPECT_EQ(home.read("DevazOdur/Sales/12/20250101/Devazodur.db"), QByteArray("rows of 12"));
    EXPECT_EQ(home.read("DevazOdur/Sales/14/20250101_1/Devazodur.db"), QByteArray("rows of 14"));
    EXPECT_FALSE(home.exists("DevazOdur/Sales/12/20250101/Devazodur.zip"));
    // Fetched and unpacked, the remote archives and their folders are gone.
    EXPECT_TRUE(server.entries("/DevazOdur/Sales").isEmpty()) << server.entries("/DevazOdur/Sales").join(',').toStdString();

    const QString dated = "/DevazOdur/Updates/12/" + today();
    EXPECT_EQ(server.entries(dated), (QStringList{"a.zip", "b.zip"})) << lines().join('\n').toStdString();
    QTemporaryDir out;
    QString why;
    ASSERT_EQ(comms::UnpackArchive(server.local(dated + "/a.zip"), out.path(), Password, why), comms::ArchiveResult::Ok);
    QFile a(out.filePath("a.rpl"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("update for 12\r\n"));
    EXPECT_FALSE(home.exists("DevazOdur/Updates/12/a.rpl"));
    EXPECT_FALSE(home.exists("DevazOdur/Updates/12/a.zip"));
    EXPECT_EQ(server.entries("/DevazOdur/Updates/14/" + today()), (QStringList{"a.zip", "a_1.zip"}));
    QFile packedBefore(server.local("/DevazOdur/Updates/14/" + today() + "/a.zip"));
    ASSERT_TRUE(packedBefore.open(QIODevice::ReadOnly));
    EXPECT_EQ(packedBefore.readAll(), QByteArray("packed before"));
    EXPECT_TRUE(ran.isEmpty()) << "head office never runs update files";
    EXPECT_EQ(salesHandedOver, QStringList{home.file("DevazOdur/Sales/")});
    EXPECT_FALSE(updatesWritten.isEmpty());
    EXPECT_TRUE(lines().contains("Processed update data..."));

    // The next run the same day makes the folder with "_1".
    QDir().mkpath(home.file("DevazOdur/Updates/12"));
    home.write("DevazOdur/Updates/12/c.rpl", "third\r\n");
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(server.entries(dated + "_1"), QStringList{"c.zip"});
}

// Archives that are damaged, packed with another password or whose members
// climb out of their folder are kept aside with a line; their remote files
// stay, and nothing is written outside the program folder.
TEST_F(Exchange, BadArchivesAreKeptAsideAndStayOnTheServer) {
    ASSERT_TRUE(comms::SetFtpSalesMarker(0));
    server.put("/DevazOdur/Updates/12/20250101/damaged.zip", "PK\x03\x04 this is no archive");
    server.put("/DevazOdur/Updates/12/20250102/other.zip", archive({{"b.rpl", "x"}}, "654321"));
    {
        // A member named to leave its folder.
        QTemporaryDir scratch;
        const QByteArray path = QFile::encodeName(scratch.filePath("evil.zip"));
        int error = 0;
        zip_t* z = zip_open(path.constData(), ZIP_CREATE, &error);
        ASSERT_TRUE(z);
        static const char content[] = "escaped";
        zip_source_t* src = zip_source_buffer(z, content, sizeof content - 1, 0);
        const zip_int64_t i = zip_file_add(z, "../../escaped.rpl", src, 0);
        ASSERT_GE(i, 0);
        zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, Password.toUtf8().constData());
        ASSERT_EQ(zip_close(z), 0);
        QFile f(scratch.filePath("evil.zip"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server.put("/DevazOdur/Updates/12/20250103/evil.zip", f.readAll());
    }
    server.put("/DevazOdur/Updates/12/20250104/good.zip", archive({{"g.rpl", "good"}}));

    ASSERT_TRUE(runOnce());
    EXPECT_TRUE(server.exists("/DevazOdur/Updates/12/20250101/damaged.zip"));
    EXPECT_TRUE(server.exists("/DevazOdur/Updates/12/20250102/other.zip"));
    EXPECT_TRUE(server.exists("/DevazOdur/Updates/12/20250103/evil.zip"));
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250104"));
    ASSERT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran[0].endsWith("g.rpl"));
    EXPECT_EQ(QDir(home.file("DevazOdur/Kept")).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(home.file("escaped.rpl")));
    EXPECT_FALSE(QFileInfo::exists(home.file("DevazOdur/escaped.rpl")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(home.path()).dir().filePath("escaped.rpl")));
    const QStringList l = lines();
    const auto count = std::count_if(l.begin(), l.end(), [](const QString& s) {
        return s.startsWith("FTP: Unable to uncompress (/DevazOdur/Updates/12/2025010");
    });
    EXPECT_EQ(count, 3) << l.join('\n').toStdString();
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.contains("wrong password"); }));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.contains("leaving its folder"); }));
    // The folders that still hold their file could not be removed, and say so.
    EXPECT_TRUE(l.contains("FTP: Unable to delete dir (/DevazOdur/Updates/12/20250101)..."));

    // The next run fetches none of them again while they stay as they are.
    seen.clear();
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(QDir(home.file("DevazOdur/Kept")).entryList(QDir::Files).size(), 3) << "kept once each";
    EXPECT_TRUE(lines().contains("FTP: /DevazOdur/Updates/12/20250102/other.zip could not be unpacked before and has "
                                 "not changed; it is not fetched again"))
        << lines().join('\n').toStdString();
    EXPECT_FALSE(lines().join('\n').contains("Unable to uncompress"));
    // One put right on the server is fetched and run.
    server.put("/DevazOdur/Updates/12/20250102/other.zip", archive({{"b.rpl", "now readable"}}));
    seen.clear();
    ASSERT_TRUE(runOnce());
    ASSERT_EQ(ran.size(), 2);
    EXPECT_TRUE(ran[1].endsWith("b.rpl"));
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250102"));
    // A new archive password gives the others another try.
    ASSERT_TRUE(comms::SetFtpArchivePassword("654321"));
    seen.clear();
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(lines().filter("Unable to uncompress").size(), 2) << lines().join('\n').toStdString();
}

namespace {
// The archive as archivers of the AE-2 form write it: the members' CRC
// fields hold 0, in the local headers and the central directory alike.
QByteArray withoutCrc(QByteArray zip) {
    auto u16 = [&](qsizetype at) { return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8; };
    auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(end, 0);
    qsizetype at = u32(end + 16);
    for (uint32_t n = u16(end + 10); n > 0; --n) {
        EXPECT_EQ(zip.mid(at, 4), QByteArray("PK\x01\x02", 4));
        std::memset(zip.data() + at + 16, 0, 4);
        std::memset(zip.data() + u32(at + 42) + 14, 0, 4);
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return zip;
}

// An archive of the members, each AES-256 with the test's password and
// stored as it is or deflated.
QByteArray packed(const QList<QPair<QString, QByteArray>>& members, bool deflated) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("out.zip"));
    int error = 0;
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(z);
    std::vector<QByteArray> kept;   // the buffers live until zip_close
    kept.reserve(size_t(members.size()));
    for (const auto& [name, content] : members) {
        kept.push_back(content);
        zip_source_t* src = zip_source_buffer(z, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, 0);
        EXPECT_GE(i, 0);
        zip_set_file_compression(z, zip_uint64_t(i), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, Password.toUtf8().constData());
    }
    EXPECT_EQ(zip_close(z), 0);
    QFile f(dir.filePath("out.zip"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}
} // namespace

// Archives of the AE-2 form (no CRC; the members' authentication codes
// stand in for it) unpack as the program's own do; a member altered on the
// way is refused by its code. A stored (not deflated) AE-2 member is read
// as well, though libzip checks the CRC of a stored member whatever it is
// asked.
TEST_F(Exchange, AesArchivesWithoutTheirCrcAreRead) {
    const QByteArray text = QByteArray("sale line\r\n").repeated(5000);
    QTemporaryDir dir;
    {
        const QByteArray zip = withoutCrc(packed({{"a.rpl", text}, {"b.rpl", "b"}}, true));
        QFile f(dir.filePath("ae2.zip"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(zip);
        f.close();
        QString why;
        QStringList names;
        ASSERT_EQ(comms::UnpackArchive(f.fileName(), dir.filePath("out"), Password, why, &names), comms::ArchiveResult::Ok)
            << why.toStdString();
        EXPECT_EQ(names, (QStringList{"a.rpl", "b.rpl"}));
        QFile a(dir.filePath("out/a.rpl"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), text);
        EXPECT_EQ(comms::UnpackArchive(f.fileName(), dir.filePath("wrong"), "654321", why),
                  comms::ArchiveResult::WrongPassword);
        // One byte of the first member's data changed.
        QByteArray altered = zip;
        const qsizetype data = 30 + (uint8_t(zip[26]) | uint8_t(zip[27]) << 8) + (uint8_t(zip[28]) | uint8_t(zip[29]) << 8);
        altered[data + 18 + 40] = char(altered[data + 18 + 40] ^ 0x20);   // past the salt and the check value
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(altered);
        f.close();
        EXPECT_EQ(comms::UnpackArchive(f.fileName(), dir.filePath("altered"), Password, why), comms::ArchiveResult::Damaged);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("altered/a.rpl")));
    }
    {
        QFile f(dir.filePath("stored.zip"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(withoutCrc(packed({{"s.rpl", text}}, false)));
        f.close();
        QString why;
        ASSERT_EQ(comms::UnpackArchive(f.fileName(), dir.filePath("stored"), Password, why), comms::ArchiveResult::Ok)
            << why.toStdString();
        QFile s(dir.filePath("stored/s.rpl"));
        ASSERT_TRUE(s.open(QIODevice::ReadOnly));
        EXPECT_EQ(s.readAll(), text);
    }
    // Through the exchange: fetched, run and removed from the server.
    server.put("/DevazOdur/Updates/12/20250106/ae2.zip", withoutCrc(archive({{"u.rpl", "update"}})));
    ASSERT_TRUE(runOnce());
    ASSERT_EQ(ran.size(), 1);
    EXPECT_EQ(ranContent.value(0), QByteArray("update"));
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250106"));
}

// Archives as 7-Zip writes them with AES (the AE-2 form), made here byte
// for byte: stored and deflated members unpack at each key strength; a
// wrong password, an altered byte of the data or of the code, and sizes
// that disagree are refused, and nothing of a refused archive reaches the
// folder. An update made so is fetched and run by the exchange.
TEST_F(Exchange, SevenZipAesArchivesUnpackStoredOrDeflated) {
    using testsupport::AesZipMember;
    const QByteArray text = QByteArray("PLU line\r\n").repeated(3000);
    const QList<AesZipMember> members{{"stored.rpl", text, false, 3},   {"deflated.rpl", text, true, 3},
                                      {"small.rpl", "x", false, 1},      {"medium.rpl", text.left(17), false, 2},
                                      {"empty.rpl", QByteArray(), false, 3}};
    const QByteArray good = testsupport::SevenZipAesArchive(members, Password);
    // The first member's data starts after its header, name and extra field.
    const qsizetype data = 30 + QByteArray("stored.rpl").size() + 11;
    const qsizetype code = data + 16 + 2 + text.size();
    auto flipped = [&](qsizetype at) {
        QByteArray z = good;
        z[at] = char(z[at] ^ 0x01);
        return z;
    };
    auto sizeSaid = [&](uint32_t size) {   // the first member's size in the central directory
        QByteArray z = good;
        const qsizetype entry = z.indexOf(QByteArray("PK\x01\x02", 4));
        for (int k = 0; k < 4; ++k) z[entry + 24 + k] = char((size >> (8 * k)) & 0xFF);
        return z;
    };
    struct Case {
        const char* name;
        QByteArray zip;
        QString password;
        comms::ArchiveResult result;
    } cases[] = {
        {"as written", good, Password, comms::ArchiveResult::Ok},
        {"a wrong password", good, QStringLiteral("654321"), comms::ArchiveResult::WrongPassword},
        {"a byte of the stored data altered", flipped(data + 18 + 100), Password, comms::ArchiveResult::Damaged},
        {"a byte of the stored data's code altered", flipped(code + 3), Password, comms::ArchiveResult::Damaged},
        {"a size that disagrees with the data", sizeSaid(uint32_t(text.size() - 1)), Password,
         comms::ArchiveResult::Damaged},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".zip"), out = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.zip);
        f.close();
        QString why;
        QStringList names;
        EXPECT_EQ(comms::UnpackArchive(path, out, c.password, why, &names), c.result) << why.toStdString();
        if (c.result != comms::ArchiveResult::Ok) {
            EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
            continue;
        }
        EXPECT_EQ(names, (QStringList{"stored.rpl", "deflated.rpl", "small.rpl", "medium.rpl", "empty.rpl"}));
        for (const AesZipMember& m : members) {
            QFile r(QDir(out).filePath(m.name));
            ASSERT_TRUE(r.open(QIODevice::ReadOnly)) << m.name.toStdString();
            EXPECT_EQ(r.readAll(), m.content) << m.name.toStdString();
        }
    }
    // A stored member larger than what is left of the limit is refused before it is read.
    comms::UnpackLimits limits;
    limits.maxTotalBytes = text.size() - 1;
    QString why;
    QFile f(dir.filePath("limit.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testsupport::SevenZipAesArchive({{"stored.rpl", text, false, 3}}, Password));
    f.close();
    EXPECT_EQ(comms::UnpackArchive(f.fileName(), dir.filePath("limit"), Password, why, nullptr, limits),
              comms::ArchiveResult::Refused);

    server.put("/DevazOdur/Updates/12/20250107/7z.zip",
               testsupport::SevenZipAesArchive({{"u.rpl", "stored update", false, 3}}, Password));
    ASSERT_TRUE(runOnce());
    ASSERT_EQ(ran.size(), 1) << lines().join('\n').toStdString();
    EXPECT_EQ(ranContent.value(0), QByteArray("stored update"));
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250107"));
}

// A store whose updates folder is missing ends the run without an error
// line; an empty one goes straight to "Processed sales data...".
TEST_F(Exchange, MissingOrEmptyUpdatesFolder) {
    ASSERT_TRUE(runOnce());
    QStringList l = lines();
    EXPECT_FALSE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.startsWith("FTP: Unable"); }))
        << l.join('\n').toStdString();
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12"));
    EXPECT_TRUE(server.exists("/DevazOdur/Sales/12"));
    server.mkdir("/DevazOdur/Updates/12");
    seen.clear();
    ASSERT_TRUE(runOnce());
    EXPECT_TRUE(lines().contains("Processed sales data..."));
}

// A permanent site the schedule connected stays connected between runs; a
// sales run started by hand sends the sales and ends without fetching
// updates, and an updates run asked for meanwhile is refused as busy.
TEST_F(Exchange, HandStartedRunsOnAPermanentSite) {
    uint8_t* bytes = tillstore::FindRecordByNumber(Site, stores->store(tillstore::StoreKind::FTPSite));
    ASSERT_TRUE(bytes);
    const tillstore::FTPStruct site(platform::ByteView(bytes, tillstore::FTPStruct::Size));
    site.setStartDay(9);
    site.setConnected(1);
    server.mkdir("/DevazOdur/Updates/12");
    ASSERT_TRUE(exchange->FtpConnect(Site));
    comms::TFtpClient* c = exchange->client();
    ASSERT_TRUE(waitFor([&] { return c->Connected() && c->UserSubMode == 0 && !c->Busy(); }));
    ASSERT_TRUE(waitFor([&] { return lines().contains("Processed sales data..."); }));
    EXPECT_TRUE(c->Connected()) << "the session of a permanent site stays open";

    sale(1);
    seen.clear();
    exchange->FtpRunSalesNow();
    EXPECT_EQ(c->ActionMode, comms::ActionSalesByHand);
    exchange->FtpRunUpdatesNow();
    exchange->FtpRunSalesNow();
    EXPECT_EQ(c->ActionMode, comms::ActionSalesByHand);
    EXPECT_TRUE(lines().contains("FTP: process busy..."));
    ASSERT_TRUE(waitFor([&] { return c->UserSubMode == 0 && !c->Busy(); }));
    EXPECT_EQ(c->ActionMode, comms::ActionScheduled);
    EXPECT_TRUE(server.exists("/DevazOdur/Sales/12/" + today() + "/Devazodur.zip"));
    EXPECT_EQ(comms::FtpSalesMarker(), 1);
    const QStringList l = lines();
    EXPECT_FALSE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.startsWith("FTP: Scanning"); }))
        << l.join('\n').toStdString();
    EXPECT_TRUE(c->Connected());

    // An updates run by hand on the idle session fetches what is there.
    server.put("/DevazOdur/Updates/12/20250105/u.zip", archive({{"u.rpl", "u"}}));
    exchange->FtpRunUpdatesNow();
    ASSERT_TRUE(waitFor([&] { return ran.size() == 1 && c->UserSubMode == 0 && !c->Busy(); }));
    EXPECT_TRUE(lines().contains("Processed update data..."));
    EXPECT_FALSE(server.exists("/DevazOdur/Updates/12/20250105"));
}

// Two sites due at once: the first minute connects the first only; while
// it is served, the second's attempt marks it for the next minute (error
// count 1), and a site whose window has shut is let go.
TEST_F(Exchange, ScheduleConnectsOneSiteAMinute) {
    tillstore::ListStruct& store = stores->store(tillstore::StoreKind::FTPSite);
    std::vector<uint8_t> b(tillstore::FTPStruct::Size, 0);
    std::memcpy(b.data(), tillstore::FindRecordByNumber(Site, store), b.size());
    const tillstore::FTPStruct second(platform::ByteView(b.data(), b.size()));
    second.setNumber(Site + 1);
    store.AddRecord(b.data(), b.data(), true);
    auto siteOf = [&](uint16_t n) {
        return tillstore::FTPStruct(platform::ByteView(tillstore::FindRecordByNumber(n, store), tillstore::FTPStruct::Size));
    };
    server.mkdir("/DevazOdur/Updates/12");
    siteOf(Site).setStartDay(9);
    exchange->RunFtpSchedule();
    EXPECT_EQ(siteOf(Site).connected(), 1);
    EXPECT_EQ(siteOf(Site + 1).connected(), 0);
    comms::TFtpClient* c = exchange->client();
    ASSERT_TRUE(waitFor([&] { return c->Connected() && c->UserSubMode == 0 && !c->Busy(); }));
    exchange->RunFtpSchedule();
    EXPECT_EQ(siteOf(Site + 1).connectRequest(), 1);
    EXPECT_TRUE(exchange->IsFtpSiteConnected(Site));
    // The first site's window shuts: the schedule ends its session.
    siteOf(Site).setStartDay(QDate::currentDate().dayOfWeek() % 7 == 0 ? 1 : 0);
    siteOf(Site).setEndDay(siteOf(Site).startDay());
    siteOf(Site).setStartTime(0);
    siteOf(Site).setEndTime(1);
    exchange->RunFtpSchedule();
    EXPECT_EQ(siteOf(Site).connected(), 0);
    ASSERT_TRUE(waitFor([&] { return !c->Connected() && !c->Busy(); }));
    // The next minute the marked site connects, and its count becomes 2.
    exchange->RunFtpSchedule();
    EXPECT_TRUE(c->UserData == Site + 1 || siteOf(Site + 1).connected() == 1);
    EXPECT_EQ(siteOf(Site + 1).connectRequest(), 2);
}

// A site set to FTPS never logs in over a plain session: the loopback
// server offers no TLS, so the connection is refused, and the failure is
// counted on the site.
TEST_F(Exchange, FtpsSiteRefusesAPlainServer) {
    ASSERT_TRUE(comms::SetFtpSiteSecret(Site, {QString(), true}));
    ASSERT_TRUE(exchange->FtpConnect(Site));
    comms::TFtpClient* c = exchange->client();
    EXPECT_TRUE(c->UseTls);
    EXPECT_EQ(c->PassWord, QStringLiteral("secret"));
    ASSERT_TRUE(waitFor([&] { return c->UserData == 0 && !c->Busy(); }));
    EXPECT_FALSE(c->Connected());
    const QStringList l = lines();
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.startsWith("FTP:Error \""); }))
        << l.join('\n').toStdString();
    EXPECT_EQ(tillstore::FTPStruct(platform::ByteView(tillstore::FindRecordByNumber(
                                                          Site, stores->store(tillstore::StoreKind::FTPSite)),
                                                      tillstore::FTPStruct::Size))
                  .connectRequest(),
              1);
}

// Against an FTPS server on loopback (its certificate made by the test):
// a site set to TLS logs in over the protected control connection once the
// server's certificate is the configured one, and makes the store's
// folders there; the same server with no certificate to trust it by is
// refused before the log-in.
TEST_F(Exchange, FtpsSiteLogsInToATlsServerItsCertificateTrusts) {
    QTemporaryDir keys;
    const QString pem = testsupport::FtpServer::makeCertificate(keys.path());
    ASSERT_FALSE(pem.isEmpty()) << "openssl is needed";
    testsupport::FtpServer tls(pem);
    tillstore::FTPStruct(platform::ByteView(tillstore::FindRecordByNumber(Site, stores->store(tillstore::StoreKind::FTPSite)),
                                            tillstore::FTPStruct::Size))
        .setHost(tls.address());
    ASSERT_TRUE(comms::SetFtpSiteSecret(Site, {QString(), true}));
    auto& machine = platform::SettingsStore::machine();
    const QString key = services::RegSectionKey(services::regsection::SystemSettings);

    // No certificate to trust the server by: refused, nothing made.
    ASSERT_TRUE(exchange->FtpConnect(Site));
    comms::TFtpClient* c = exchange->client();
    ASSERT_TRUE(waitFor([&] { return c->UserData == 0 && !c->Busy(); }));
    EXPECT_FALSE(c->Connected());
    EXPECT_FALSE(tls.exists("/DevazOdur"));
    const QStringList refused = lines();
    EXPECT_TRUE(std::any_of(refused.begin(), refused.end(),
                            [](const QString& s) { return s.startsWith("FTP:Error \"SSL certificate problem"); }))
        << refused.join('\n').toStdString();

    machine.writeString(key, "FtpTlsCaFile", keys.filePath("server.crt"));
    seen.clear();
    ASSERT_TRUE(exchange->FtpConnect(Site));
    ASSERT_TRUE(waitFor([&] { return tls.exists("/DevazOdur/Sales/12"); })) << lines().join('\n').toStdString();
    EXPECT_TRUE(tls.exists("/DevazOdur/Updates"));
    EXPECT_TRUE(lines().contains("FTP: Getting active directory"));
    ASSERT_TRUE(waitFor([&] { return !c->Busy() && c->UserSubMode == 0; }));
    machine.removeValue(key, "FtpTlsCaFile");
}

// Over FTPS with the server's certificate trusted, a whole run: the
// listing, the store's new sales up as the archive and the update down,
// each on a protected data connection (the server refuses any other), the
// archive on the server opening with the password, the update run and
// removed from the server.
TEST_F(Exchange, FtpsSiteSendsItsSalesAndRunsItsUpdatesOverTls) {
    QTemporaryDir keys;
    const QString pem = testsupport::FtpServer::makeCertificate(keys.path());
    ASSERT_FALSE(pem.isEmpty()) << "openssl is needed";
    testsupport::FtpServer tls(pem);
    tillstore::FTPStruct(platform::ByteView(tillstore::FindRecordByNumber(Site, stores->store(tillstore::StoreKind::FTPSite)),
                                            tillstore::FTPStruct::Size))
        .setHost(tls.address());
    ASSERT_TRUE(comms::SetFtpSiteSecret(Site, {QString(), true}));
    auto& machine = platform::SettingsStore::machine();
    const QString key = services::RegSectionKey(services::regsection::SystemSettings);
    machine.writeString(key, "FtpTlsCaFile", keys.filePath("server.crt"));
    sale(1);
    sale(2, 3);
    const QByteArray update = QByteArray("PLU line over TLS\r\n").repeated(4000);
    tls.put("/DevazOdur/Updates/12/20250108/u.zip", archive({{"u.rpl", update}}));

    ASSERT_TRUE(runOnce());
    const QString zip = "/DevazOdur/Sales/12/" + today() + "/Devazodur.zip";
    ASSERT_TRUE(tls.exists(zip)) << lines().join('\n').toStdString();
    const StagedRows rows = openStaged(tls.local(zip));
    EXPECT_EQ(rows.items, (QStringList{"1 1.00 []", "2 3.00 []"}));
    EXPECT_EQ(comms::FtpSalesMarker(), 2);
    ASSERT_EQ(ran.size(), 1) << lines().join('\n').toStdString();
    EXPECT_EQ(ranContent.value(0), update);
    EXPECT_FALSE(tls.exists("/DevazOdur/Updates/12/20250108"));
    EXPECT_TRUE(lines().contains("Processed sales data...")) << lines().join('\n').toStdString();
    machine.removeValue(key, "FtpTlsCaFile");
}

// The FTP schedule runs at head office and in the edition that has the
// exchange, nowhere else.
TEST(FtpSchedule, RunsAtHeadOfficeOrInTheEditionThatHasTheExchange) {
    struct Case {
        int edition;   // 0: no edition level known
        uint8_t headOffice;
        bool runs;
    };
    for (Case c : {Case{3, 0, true}, Case{1, 0, false}, Case{2, 0, false}, Case{0, 0, false}, Case{1, 1, true},
                   Case{0, 1, true}}) {
        SCOPED_TRACE(QStringLiteral("edition %1, head office %2").arg(c.edition).arg(c.headOffice).toStdString());
        comms::FtpEditionLevel() = c.edition ? std::function<int()>([e = c.edition] { return e; }) : nullptr;
        tillstore::SystemSettings().setCorporateLink(c.headOffice);
        EXPECT_EQ(comms::FtpExchangeInEdition(), c.runs);
    }
    comms::FtpEditionLevel() = nullptr;
    tillstore::SystemSettings().setCorporateLink(0);
}

TEST(FtpArchive, UnpackRefusesWhatWouldUnpackBeyondTheLimit) {
    QTemporaryDir dir;
    QFile big(dir.filePath("zeros.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(4 << 20, '\0'));
    big.close();
    QString why;
    ASSERT_EQ(comms::PackArchive(dir.filePath("bomb.zip"), {big.fileName()}, Password, why), comms::ArchiveResult::Ok);
    EXPECT_LT(QFileInfo(dir.filePath("bomb.zip")).size(), 100000);
    comms::UnpackLimits limits;
    limits.maxTotalBytes = 1 << 20;
    EXPECT_EQ(comms::UnpackArchive(dir.filePath("bomb.zip"), dir.filePath("out"), Password, why, nullptr, limits),
              comms::ArchiveResult::Refused);
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(comms::UnpackArchive(dir.filePath("bomb.zip"), dir.filePath("out"), Password, why),
              comms::ArchiveResult::Ok);
}

// A server that answers the greeting and then nothing: the request fails
// once the reply time-out passes, the main thread never waits.
TEST(FtpClient, ServerThatStallsFailsTheRequest) {
    QTcpServer stalling;
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&stalling, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = stalling.nextPendingConnection();
        s->write("220 ready\r\n");
    });
    comms::TFtpClient client;
    client.HostName = QStringLiteral("127.0.0.1:%1").arg(stalling.serverPort());
    client.UserName = "store";
    client.PassWord = "secret";
    client.StallSeconds = 2;
    int error = -1;
    QObject::connect(&client, &comms::TFtpClient::RequestDone, [&](comms::FtpRequest, int e) { error = e; });
    client.OpenAsync();
    // Back at once, not after the stall it is yet to see: the request that
    // only the stall ends has not ended.
    EXPECT_EQ(error, -1);
    ASSERT_TRUE(waitFor([&] { return error != -1; }, testsupport::WaitLimitAfter(client.StallSeconds * 1000)));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(client.Connected());
}

TEST(FtpSites, SecretsAreKeptScrambledInAnOwnerOnlyFile) {
    testsupport::TempProgramFolder home;
    ASSERT_TRUE(comms::SetFtpSiteSecret(4, {QStringLiteral("pa55word"), true}));
    EXPECT_FALSE(comms::SetFtpArchivePassword("12345"));
    EXPECT_FALSE(comms::SetFtpArchivePassword("12345a"));
    ASSERT_TRUE(comms::SetFtpArchivePassword("987654"));
    EXPECT_EQ(comms::FtpSiteSecretOf(4).password, QStringLiteral("pa55word"));
    EXPECT_EQ(comms::FtpRecordPassword(comms::FtpRecordPasswordToStore("pa55word")), QStringLiteral("pa55word"));
    EXPECT_FALSE(comms::FtpRecordPasswordToStore("pa55word").contains("pa55word"));
    EXPECT_TRUE(comms::FtpSiteSecretOf(4).useTls);
    EXPECT_EQ(comms::FtpArchivePassword().value_or(""), QStringLiteral("987654"));
    const QByteArray file = home.read("FtpSites.dat");
    EXPECT_FALSE(file.contains("pa55word"));
    EXPECT_FALSE(file.contains("987654"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(comms::FtpSecretsPath()) & others, QFileDevice::Permissions());
}

} // namespace

namespace {

// Bytes that do not compress, so an archive of them is as long as they are.
QByteArray noise(int size) {
    QByteArray b(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

} // namespace

// A server that cuts the first download of a file short, says it is
// complete and does not answer SIZE: the file is shorter than its listing
// says, so the download failed. It is not unpacked, not refused and stays
// on the server; the next run fetches it whole and runs it.
TEST_F(Exchange, ADownloadShorterThanItsListingIsFetchedAgainNextRun) {
    testsupport::FtpServer cutting(testsupport::FtpServer::Options{QString(), false, 100000});
    tillstore::FTPStruct(platform::ByteView(tillstore::FindRecordByNumber(Site, stores->store(tillstore::StoreKind::FTPSite)),
                                            tillstore::FTPStruct::Size))
        .setHost(cutting.address());
    const QByteArray update = "PLU " + noise(400000).toBase64() + "\r\n";
    const QByteArray zip = archive({{"u.rpl", update}});
    ASSERT_GT(zip.size(), 100000);
    cutting.put("/DevazOdur/Updates/12/20250109/u.zip", zip);

    ASSERT_TRUE(runOnce());
    const QStringList first = lines();
    EXPECT_TRUE(first.contains("FTP: Unable to fetch (/DevazOdur/Updates/12/20250109/u.zip)..."))
        << first.join('\n').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("FTP: /DevazOdur/Updates/12/20250109/u.zip came short, 100000 of %1 bytes; "
                                              "it is fetched again next run")
                                   .arg(zip.size())))
        << first.join('\n').toStdString();
    EXPECT_FALSE(std::any_of(first.begin(), first.end(), [](const QString& s) { return s.startsWith("FTP: Unable to uncompress"); }));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(cutting.exists("/DevazOdur/Updates/12/20250109/u.zip"));
    EXPECT_FALSE(QFileInfo::exists(comms::FtpRefusedArchivesPath()));
    EXPECT_TRUE(QDir(home.file("DevazOdur/Kept")).isEmpty());

    seen.clear();
    ASSERT_TRUE(runOnce());
    ASSERT_EQ(ran.size(), 1) << lines().join('\n').toStdString();
    EXPECT_EQ(ranContent.value(0), update);
    EXPECT_FALSE(cutting.exists("/DevazOdur/Updates/12/20250109"));
}

// A folder the server refuses to make: the journal has what the server
// said for the change of folder and for the make-folder, beside the line
// the run ends with.
TEST_F(Exchange, AFolderTheServerRefusesJournalsTheServersWords) {
    stores->store(tillstore::StoreKind::FTPSite).FreeRecords();
    addSite("readonly");
    ASSERT_TRUE(runOnce());
    const QStringList l = lines();
    auto has = [&l](const QString& start, const char* words) {
        return std::any_of(l.begin(), l.end(), [&](const QString& s) { return s.startsWith(start) && s.contains(words); });
    };
    EXPECT_TRUE(has("FTP: Changing directory (/DevazOdur) failed: 550 ", "No such file or directory"))
        << l.join('\n').toStdString();
    EXPECT_TRUE(has("FTP: Creating directory (/DevazOdur) failed: 550 ", "Not enough privileges"))
        << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("FTP: Unable to create dir /DevazOdur"));
}

// A permanent site the schedule keeps connected, on a server that takes
// plain and protected sessions: TLS chosen while its session is opening
// applies once that run ends, the session opening again protected; TLS
// cleared on the idle session applies at once, the next session plain.
TEST_F(Exchange, ATlsChangeOnAConnectedPermanentSiteAppliesToItsNextSession) {
    QTemporaryDir keys;
    const QString pem = testsupport::FtpServer::makeCertificate(keys.path());
    ASSERT_FALSE(pem.isEmpty()) << "openssl is needed";
    testsupport::FtpServer either(testsupport::FtpServer::Options{pem, true, -1});
    const tillstore::FTPStruct site(platform::ByteView(
        tillstore::FindRecordByNumber(Site, stores->store(tillstore::StoreKind::FTPSite)), tillstore::FTPStruct::Size));
    site.setHost(either.address());
    site.setStartDay(9);
    site.setEndDay(10);
    site.setExchangeMinutes(60);
    either.mkdir("/DevazOdur/Updates/12");
    auto& machine = platform::SettingsStore::machine();
    const QString key = services::RegSectionKey(services::regsection::SystemSettings);
    machine.writeString(key, "FtpTlsCaFile", keys.filePath("server.crt"));

    exchange->RunFtpSchedule();
    comms::TFtpClient* c = exchange->client();
    ASSERT_NE(c, nullptr);
    int sessions = 0;
    QObject::connect(c, &comms::TFtpClient::SessionConnected, [&](int) { ++sessions; });
    ASSERT_TRUE(comms::SetFtpSiteSecret(Site, {QString(), true}));
    exchange->FtpSiteSettingsChanged(Site);
    ASSERT_TRUE(waitFor([&] { return sessions == 2 && c->Connected() && c->UserSubMode == 0 && !c->Busy(); }))
        << lines().join('\n').toStdString();
    EXPECT_EQ(either.protectedSessions(), 1);
    EXPECT_TRUE(c->UseTls);
    const QStringList l = lines();
    EXPECT_EQ(l.count(QStringLiteral("Processed sales data...")), 2)
        << "the first run ended before the session closed, the second ran over TLS";

    ASSERT_TRUE(comms::SetFtpSiteSecret(Site, {QString(), false}));
    exchange->FtpSiteSettingsChanged(Site);
    ASSERT_TRUE(waitFor([&] { return sessions == 3 && c->Connected() && c->UserSubMode == 0 && !c->Busy(); }))
        << lines().join('\n').toStdString();
    EXPECT_FALSE(c->UseTls);
    EXPECT_EQ(either.protectedSessions(), 1);
    EXPECT_EQ(site.connected(), 1);
    // A site no session serves is left alone.
    exchange->FtpSiteSettingsChanged(Site + 1);
    EXPECT_EQ(c->UserData, Site);
    machine.removeValue(key, "FtpTlsCaFile");
}
