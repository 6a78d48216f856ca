#pragma once
// The exchange against a real FTP server on loopback: a program folder, a
// site record for the server, the site's password and the archive password
// in their store, a local sales database and the exchange with recording
// stand-ins for the RPL run and the data-access module.

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include "comms/ftparchive.h"
#include "comms/ftpexchange_p.h"
#include "comms/ftpsites.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "tests/support/ftpserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace commstest {

constexpr uint16_t Site = 3;
inline const QString Password = QStringLiteral("123456");

class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SettingsStore::reset();
        stores = tillstore::RecordStores::Create();
        tillstore::SystemSettings().setFtpSiteNumber(12);
        tillstore::SystemSettings().setCorporateLink(0);
        addSite("store");
        ASSERT_TRUE(comms::SetFtpArchivePassword(Password));
        connection = QUuid::createUuid().toString(QUuid::Id128);
        local = QSqlDatabase::addDatabase("QSQLITE", connection);
        local.setDatabaseName(home.file("local.db"));
        ASSERT_TRUE(local.open());
        QSqlQuery q(local);
        ASSERT_TRUE(q.exec("create table tblSaleHeader (ID integer primary key, DateTime text, SaleID integer, "
                           "TillID integer, LocationID integer, PLV integer, TableID real, ClerkID integer, "
                           "MemberID integer, AccountID integer, PreviousPoints real, AwardedPoints real, "
                           "PreviousBalance integer)"));
        ASSERT_TRUE(q.exec("create table tblSaleItems (ID integer primary key, SaleID integer, PLU integer, "
                           "Quantity real, LinePrice integer, ClerkID integer, PriceLevel integer, "
                           "StringPLU varchar(40), LoyaltyMultiplier integer)"));
        ASSERT_TRUE(q.exec("create table tblSaleMedia (ID integer primary key, SaleID integer, MediaID integer, "
                           "Amount integer)"));
        comms::FtpExchangeServices s;
        s.siteStore = [this] { return &stores->store(tillstore::StoreKind::FTPSite); };
        s.runRplFile = [this](const QString& path) {
            QFile f(path);
            ran << path;
            if (f.open(QIODevice::ReadOnly)) ranContent << f.readAll();
            QFile::remove(path);
        };
        s.processUpdates = [this](const QString& folder, std::function<void()> done) {
            updatesWritten << folder;
            done();
        };
        s.processSales = [this](const QString& folder) { salesHandedOver << folder; };
        s.showImage = [this](int image) { images << image; };
        s.localDatabase = [this] { return local; };
        exchange = std::make_unique<comms::FtpExchange>(s);
        platform::takeUnsunkActivity();
    }
    void TearDown() override {
        exchange.reset();
        local.close();
        local = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    void addSite(const QString& user) {
        std::vector<uint8_t> b(tillstore::FTPStruct::Size, 0);
        const tillstore::FTPStruct site(platform::ByteView(b.data(), b.size()));
        site.setNumber(Site);
        site.setStartDay(7);
        site.setEndDay(7);
        site.setEndTime(86399);
        site.setHost(server.address());
        site.setUser(user);
        // The password as the communications dialog keeps it, scrambled.
        site.setPassword(comms::FtpRecordPasswordToStore(QStringLiteral("secret")));
        site.setExchangeMinutes(1);
        stores->store(tillstore::StoreKind::FTPSite).AddRecord(b.data(), b.data(), true);
    }
    void sale(int id, double quantity = 1, const QVariant& stringPlu = QVariant()) {
        QSqlQuery q(local);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tblSaleHeader values (%1, '2025-01-02 10:11:12', %2, 7, 1, 1, "
                                          "4, 9, 0, 0, 0, 3, 0)")
                               .arg(id)
                               .arg(1000 + id)));
        q.prepare("insert into tblSaleItems (SaleID, PLU, Quantity, LinePrice, ClerkID, PriceLevel, StringPLU, "
                  "LoyaltyMultiplier) values (?, 100, ?, 250, 9, 1, ?, 1)");
        q.addBindValue(id);
        q.addBindValue(quantity);
        q.addBindValue(stringPlu);
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into tblSaleMedia (SaleID, MediaID, Amount) values (%1, 1, 250)")
                               .arg(id)));
    }
    // Connects, waits until the run is back at idle, and ends the session
    // when the run left it open (a failed step keeps the session idle).
    bool runOnce(int timeoutMs = testsupport::WaitLimitMs) {
        int connectedBefore = connections;
        if (!exchange->FtpConnect(Site)) return false;
        comms::TFtpClient* c = exchange->client();
        if (!hooked) {
            QObject::connect(c, &comms::TFtpClient::SessionConnected, [this](int) { ++connections; });
            hooked = true;
        }
        const bool done = testsupport::waitFor(
            [&] {
                return (connections > connectedBefore || c->UserData == 0) && c->UserSubMode == 0 && !c->Busy() &&
                       !exchange->waiting();
            },
            timeoutMs);
        if (!done) return false;
        if (c->Connected()) exchange->FtpSessionEnd(false);
        return testsupport::waitFor([&] { return !c->Connected() && !c->Busy(); }, timeoutMs);
    }
    QStringList lines() {
        for (const QString& l : platform::takeUnsunkActivity()) seen << l;
        return seen;
    }
    // An archive of the given files (name, content) with the password.
    QByteArray archive(const QList<QPair<QString, QByteArray>>& files, const QString& password = Password) {
        QTemporaryDir scratch;
        QStringList paths;
        for (const auto& [name, content] : files) {
            QFile f(scratch.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
            paths << f.fileName();
        }
        QString why;
        EXPECT_EQ(comms::PackArchive(scratch.filePath("out.zip"), paths, password, why), comms::ArchiveResult::Ok)
            << why.toStdString();
        QFile z(scratch.filePath("out.zip"));
        EXPECT_TRUE(z.open(QIODevice::ReadOnly));
        return z.readAll();
    }
    static QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

    testsupport::TempProgramFolder home;
    testsupport::FtpServer server;
    std::unique_ptr<tillstore::RecordStores> stores;
    QString connection;
    QSqlDatabase local;
    std::unique_ptr<comms::FtpExchange> exchange;
    QStringList ran, updatesWritten, salesHandedOver, seen;
    QList<QByteArray> ranContent;
    QList<int> images;
    int connections = 0;
    bool hooked = false;
};

} // namespace commstest
