// The system setup dialog's maintenance, journal, till data, font and seat
// pages in the real program, opened by launch command 7: the jobs reach the
// scheduler file at once and the program's install step hands it to the
// crontab (a stand-in crontab program here); the records and rows at OK.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "setup/system/fSystem.h"
#include "setup/system/jobscheduler.h"
#include "tests/program/dialoginprogram.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

namespace {

class SystemSetupPagesInProgram : public programtest::DialogInProgram<setup::system::TfrmSystem> {
protected:
    void TearDown() override {
        qunsetenv("CORVIX_CRONTAB");
        DialogInProgram::TearDown();
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(SystemSetupPagesInProgram, JobsJournalsDataNamesFontsAndSeatsReachTheSchedulerAndTheProgramsStores) {
    // A crontab that keeps what it is given in the program folder.
    const QString usertab = home.path() + "/usertab";
    const QString standin = home.path() + "/crontab";
    {
        QFile f(standin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = -l ]; then cat '%1' 2>/dev/null || exit 1; "
                               "else cat > '%1.new' && mv '%1.new' '%1'; fi\n")
                    .arg(usertab)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("CORVIX_CRONTAB", standin.toUtf8());
    // A handheld, so the tree offers the seat page.
    tillstore::Record<tillstore::TillStruct> till;
    till.setTillId(4);
    till.setName(QStringLiteral("Handheld 4"));
    till.setDeviceTypeByte(9);
    tillstore::RecordStores::instance()->tills().AddRecord(till.data(), till.data(), false);

    auto grid = [](setup::system::TfrmSystem& d, const char* name) {
        auto* g = d.findChild<components::TOvcCustomTable1*>(QString::fromLatin1(name));
        EXPECT_NE(g, nullptr) << name;
        return g;
    };
    ASSERT_TRUE(whenOpen([&] { sendLaunchCommand(7); },
                         [&](setup::system::TfrmSystem& d) {
                             d.ShowWarning = [](const QString&, const QString&) {};
                             d.SelectNode(d.FindNode(71));
                             auto* ajl = d.findChild<QCheckBox*>(QStringLiteral("chkManAJL"));
                             ASSERT_NE(ajl, nullptr);
                             ajl->click();
                             d.SelectNode(d.FindNode(63));
                             grid(d, "ggAJLList")->btnAdd->click();
                             d.SelectNode(d.FindNode(59));
                             grid(d, "ggATMList")->btnAdd->click();
                             d.SelectNode(d.FindNode(53));
                             grid(d, "ggTFList")->btnAdd->click();
                             ASSERT_NE(d.FindNode(58), nullptr);
                             d.SelectNode(d.FindNode(58));
                             grid(d, "ggSeat")->btnAdd->click();
                             d.cmbOK->click();
                         }));
    tillstore::RecordStores& stores = *tillstore::RecordStores::instance();
    EXPECT_NE(stores.store(tillstore::StoreKind::AuditJournal).FindRecord(1), nullptr);
    EXPECT_NE(stores.store(tillstore::StoreKind::DataName).FindRecord(1), nullptr);
    EXPECT_NE(stores.store(tillstore::StoreKind::Font).FindRecord(1), nullptr);
    QStringList seats;
    ASSERT_NE(localdb::ProgramLocalData(), nullptr);
    components::ForEachBoundRow(localdb::ProgramLocalData()->qryGeneral, {QStringLiteral("select Description from tblSeat")},
                                {}, [&](platform::LocalQuery& q) { seats << q.field(0).toString(); });
    EXPECT_EQ(seats, QStringList{QStringLiteral("SeatConfiguration")});
    // The job, tagged, in the program's scheduler file, and handed over.
    const QByteArray jobs = readAll(setup::system::JobScheduler::DefaultFilePath());
    EXPECT_TRUE(jobs.contains("# CorvixCleanUp-AJL: Utility to remove ajl files\n")) << jobs.toStdString();
    EXPECT_TRUE(jobs.contains("'\\Extensions=AJL' '\\OlderThan=30' # CorvixCleanUp-AJL\n")) << jobs.toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return readAll(usertab) == jobs; })) << readAll(usertab).toStdString();
}
