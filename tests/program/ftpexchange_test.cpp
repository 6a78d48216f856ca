#include <gtest/gtest.h>
#include <vector>
#include <QDir>
#include <QTemporaryDir>
#include <termios.h>

#include "comms/ftparchive.h"
#include "comms/ftpsites.h"
#include "comms/roomcharge.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "tests/support/pty.h"
#include "tests/program/tillrun.h"
#include "tests/support/ftpserver.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace programtest;
using namespace tillstore;

namespace {

class ProgramFtpExchange : public TillInterfaceRun {
protected:
    void configure(SystemSettingsStruct& block) override {
        block.setFtpExchange(1);
        block.setFtpSiteNumber(12);
    }
    // A permanent site for the loopback server, its password and the
    // archive password in the site settings file.
    void seed() {
        SetBaseName(QStringLiteral("Corvix"));
        auto stores = RecordStores::Create();
        std::vector<uint8_t> b(FTPStruct::Size, 0);
        const FTPStruct site(platform::ByteView(b.data(), b.size()));
        site.setNumber(3);
        site.setStartDay(9);
        site.setEndDay(10);
        site.setHost(ftp.address());
        site.setUser(QStringLiteral("store"));
        site.setExchangeMinutes(60);
        stores->store(StoreKind::FTPSite).AddRecord(b.data(), b.data(), true);
        ASSERT_TRUE(stores->store(StoreKind::FTPSite).SaveFile());
        ASSERT_TRUE(comms::SetFtpSiteSecret(3, {QStringLiteral("secret"), false}));
        ASSERT_TRUE(comms::SetFtpArchivePassword(QStringLiteral("123456")));
    }
    testsupport::FtpServer ftp;
};

} // namespace

// The minute job connects the permanent site and runs the store's exchange:
// the base and store folders are made on the server, and the update head
// office left for this store is fetched, run and removed from the server.
TEST_F(ProgramFtpExchange, TheMinuteScheduleConnectsTheSiteAndRunsTheExchange) {
    seed();
    QTemporaryDir scratch;
    const QString rpl = scratch.filePath("a.rpl");
    {
        QFile f(rpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString why;
    ASSERT_EQ(comms::PackArchive(scratch.filePath("a.zip"), {rpl}, QStringLiteral("123456"), why),
              comms::ArchiveResult::Ok);
    QFile zip(scratch.filePath("a.zip"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    ftp.put("/DevazOdur/Updates/12/20261201/a.zip", zip.readAll());

    start({"CORVIX_TEST_CLOCK=2026-12-14T09:00:58*5"});
    EXPECT_TRUE(journalHas(home->path(), "Processed sales data...")) << stderrText();
    EXPECT_TRUE(testsupport::waitFor([&] { return !ftp.exists("/DevazOdur/Updates/12/20261201"); }));
    stop();
    EXPECT_TRUE(ftp.exists("/DevazOdur/Sales/12"));
    EXPECT_TRUE(ftp.exists("/DevazOdur/Updates/12"));
    EXPECT_FALSE(QFileInfo::exists(home->file("DevazOdur/Updates/12/20261201/a.rpl")));
    EXPECT_FALSE(activityJournal().contains("The FTP schedule does not run"));
}

namespace {

// The room interface on a pseudo-terminal as COM3.
class ProgramRoomInterface : public TillInterfaceRun {
protected:
    void configure(SystemSettingsStruct& block) override {
        block.setMemberLink1On(2);
        block.setRoomInterfacePort(3);
        block.setRoomInterfaceBaudIndex(7);
        block.setRoomInterfaceAmountLimit(500);
    }
    void configureMachine() override {
        platform::SettingsStore::machine().writeString(platform::SerialPort::ComDevicesKey, "COM3", pty.slaveName());
    }
    testsupport::PtyPair pty;
};

} // namespace

// With the room interface as the member mode the link is up from the
// start, and a posting the hotel system never acknowledged before the last
// end is sent again; its ACK takes it off the queue file.
TEST_F(ProgramRoomInterface, LinkIsMadeAtTheStartAndSendsTheKeptPosting) {
    home->write("RoomPostings.dat", "4 7 1012 -250\n");
    start();
    EXPECT_TRUE(journalHas(home->path(), "Room Interface: Created port, 3")) << stderrText();
    const QByteArray posting = pty.readExactly(147);
    EXPECT_EQ(posting, comms::room::PostingFrame(1, 1012, 500, 7, -250));
    pty.write(QByteArray(1, char(comms::room::ACK)));
    EXPECT_TRUE(testsupport::waitFor([&] { return home->read("RoomPostings.dat").trimmed().isEmpty(); }));
    stop();
    EXPECT_FALSE(activityJournal().contains("Room Interface: Exception"));
}

namespace {

// The room interface at the slow rates hotel systems use.
class ProgramRoomInterfaceRate : public ProgramRoomInterface, public ::testing::WithParamInterface<std::pair<int, speed_t>> {
protected:
    void configure(SystemSettingsStruct& block) override {
        ProgramRoomInterface::configure(block);
        block.setRoomInterfaceBaudIndex(uint8_t(GetParam().first));
    }
};

} // namespace

// The program opens the room line at the rate its baud index names and
// talks at it: the kept posting goes out and its ACK is taken.
TEST_P(ProgramRoomInterfaceRate, LinkRunsAtItsConfiguredRate) {
    home->write("RoomPostings.dat", "4 7 1012 -250\n");
    start();
    EXPECT_TRUE(journalHas(home->path(), "Room Interface: Created port, 3")) << stderrText();
    const QByteArray posting = pty.readExactly(147);
    EXPECT_EQ(posting, comms::room::PostingFrame(1, 1012, 500, 7, -250));
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), GetParam().second);
    EXPECT_EQ(cfgetispeed(&t), GetParam().second);
    pty.write(QByteArray(1, char(comms::room::ACK)));
    EXPECT_TRUE(testsupport::waitFor([&] { return home->read("RoomPostings.dat").trimmed().isEmpty(); }));
    stop();
}

INSTANTIATE_TEST_SUITE_P(Rates, ProgramRoomInterfaceRate,
                         ::testing::Values(std::pair<int, speed_t>{0, B1200}, std::pair<int, speed_t>{2, B4800}),
                         [](const auto& info) { return info.param.first == 0 ? "Baud1200" : "Baud4800"; });
