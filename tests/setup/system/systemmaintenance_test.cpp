// The maintenance page: clean-up and backup jobs as entries of the
// program's scheduler file, written at once, and the install step that
// hands the file to a crontab (a stand-in crontab program here).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include "platform/programfolder.h"
#include "setup/system/jobscheduler.h"
#include "tests/setup/system/systemsite.h"
#include "tests/support/accessibility.h"
#include "tests/support/waitfor.h"

using namespace systemtest;
using setup::system::JobScheduler;
using setup::system::ScheduledJob;

namespace {

QByteArray schedulerFile() {
    QFile f(JobScheduler::DefaultFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeSchedulerFile(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(JobScheduler::DefaultFilePath()).absolutePath());
    QFile f(JobScheduler::DefaultFilePath());
    // ASSERT_TRUE leaves only this helper on failure, not the calling test. The file is closed,
    // and so flushed, when f goes out of scope, before the caller opens a dialog on it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The folder path ends in a slash, so a program name is appended to it directly.
QByteArray prog() { return platform::programFolder().toUtf8(); }

// A user's own line, and an empty block of ours.
QByteArray seeded() { return "MAILTO=\"\"\n30 2 * * * /usr/bin/true\n# BEGIN Corvix jobs\n# END Corvix jobs\n"; }

// Builds the exact bytes of one job: a comment line, then a cron line for 00:00 on day 1 of each
// month that ends in the job's name as its tag. The closing newline lets the entry be inserted
// straight before the end marker.
QByteArray ajlEntry(int days) {
    return "# CorvixCleanUp-AJL: Utility to remove ajl files\n"
           "0 0 1 * * cd '" + prog() + "' && '" + prog() + "CXCleanUp' '\\Extensions=AJL' '\\OlderThan=" +
           QByteArray::number(days) + "' # CorvixCleanUp-AJL\n";
}

// Records what is handed to the install step instead of passing it to a crontab. The step outlives
// a single test and the recorder captures this object, so the destructor must clear it before the
// object goes.
struct MaintenanceSite : SystemSite {
    MaintenanceSite() {
        setup::system::SchedulerInstallStep() = [this](const QString& path) { installed << path; };
    }
    ~MaintenanceSite() { setup::system::SchedulerInstallStep() = nullptr; }
    QStringList installed;
};

} // namespace

TEST(MaintenancePage, TickingAJLWritesItsTaggedMonthlyEntryAndClearingRemovesItLeavingTheRestOfTheFile) {
    MaintenanceSite site;
    writeSchedulerFile(seeded());
    Dialog d(site);
    d.show(71);
    auto* check = d.find<QCheckBox>("chkManAJL");
    auto* days = d.find<QSpinBox>("numManAJL");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(days->value(), 30);
    EXPECT_FALSE(d.find<QPushButton>("btnManAJLNow")->isEnabled());
    check->click();
    QByteArray expected = seeded();
    // The block is empty, so the new entry goes directly before its end marker. Comparing whole
    // files shows that the user's own lines are untouched.
    expected.insert(expected.indexOf("# END"), ajlEntry(30));
    EXPECT_EQ(schedulerFile(), expected);
    EXPECT_TRUE(d.find<QPushButton>("btnManAJLNow")->isEnabled());
    EXPECT_TRUE(d.find<QLabel>("lblManAJL")->text().startsWith(
        QStringLiteral("Schedule :At 00:00 on day 1 of every month\r\nStatus: The task is ready to run at its next "
                       "scheduled time.\r\nNext run time: ")));
    // A change of the days rewrites the entry at once.
    days->setValue(45);
    expected = seeded();
    expected.insert(expected.indexOf("# END"), ajlEntry(45));
    EXPECT_EQ(schedulerFile(), expected);
    check->click();
    EXPECT_EQ(schedulerFile(), seeded());
    EXPECT_TRUE(d.find<QLabel>("lblManAJL")->text().isEmpty());
    EXPECT_FALSE(d.find<QPushButton>("btnManAJL")->isEnabled());
    EXPECT_FALSE(days->isEnabled()) << "with its job gone";
    // Three hand-overs: the tick, the change to 45 days and the clearing.
    EXPECT_EQ(site.installed.size(), 3) << "each change handed over";
    // OK and Cancel leave the jobs.
    check->click();
    // The entry was written when the box was ticked, so Cancel has nothing to hold back.
    d.cancel();
    EXPECT_TRUE(schedulerFile().contains("# CorvixCleanUp-AJL\n"));
}

// A job's box acts on what it shows however it was changed: ticked and
// cleared through the accessibility interface (no click, no focus).
TEST(MaintenancePage, AJobTickedThroughAccessibilityIsWrittenAndClearedRemoved) {
    MaintenanceSite site;
    writeSchedulerFile(seeded());
    Dialog d(site);
    d.show(71);
    for (const char* name : {"chkManAJL", "chkManBackup"}) {
        SCOPED_TRACE(name);
        auto* box = d.find<QCheckBox>(name);
        ASSERT_FALSE(box->isChecked());
        ASSERT_TRUE(testsupport::toggleByAccessibility(box));
        EXPECT_TRUE(box->isChecked());
    }
    JobScheduler s;
    ASSERT_TRUE(s.Read());
    EXPECT_TRUE(s.Find(QStringLiteral("CorvixCleanUp-AJL")));
    EXPECT_TRUE(s.Find(QStringLiteral("CorvixBackup")));
    QByteArray expected = seeded();
    expected.insert(expected.indexOf("# END"), ajlEntry(30));
    // The clean-up job was ticked first and comes first in the block, with the backup entry after
    // it. Only the part up to the end of the first entry is compared, as the backup line is not
    // spelled out here.
    ASSERT_TRUE(schedulerFile().startsWith(expected.left(expected.indexOf("# END"))));
    for (const char* name : {"chkManAJL", "chkManBackup"})
        ASSERT_TRUE(testsupport::toggleByAccessibility(d.find<QCheckBox>(name)));
    EXPECT_EQ(schedulerFile(), seeded());
    EXPECT_EQ(site.installed.size(), 4) << "each change handed over";
}

TEST(MaintenancePage, JobsFoundAtFirstShowingAreTickedAndAnExistingJobKeepsItsOwnSchedule) {
    MaintenanceSite site;
    const QByteArray backupDest = "/srv/save";
    // The jobs differ from those a fresh tick writes: a clean-up at 03:05 on day 2 without an age
    // argument, and a backup to a folder of its own.
    writeSchedulerFile("# BEGIN Corvix jobs\n"
                       "# CorvixCleanUp-SLS: Utility to remove sls (sales) files\n"
                       "5 3 2 * * cd '" + prog() + "' && '" + prog() + "CXCleanUp' '\\Extensions=SLS' # CorvixCleanUp-SLS\n"
                       "# CorvixBackup: Utility to backup Corvix files\n"
                       "0 16 1 * * cd '" + prog() + "' && 'cp' '-a' '--' '" + prog() + ".' '" + backupDest +
                       "' # CorvixBackup\n"
                       "# END Corvix jobs\n");
    Dialog d(site);
    d.show(71);
    EXPECT_TRUE(d.find<QCheckBox>("chkManSLS")->isChecked());
    EXPECT_EQ(d.find<QSpinBox>("numManSLS")->value(), 30) << "no \\OlderThan= reads as 30";
    EXPECT_TRUE(d.find<QCheckBox>("chkManBackup")->isChecked());
    EXPECT_EQ(d.find<QLineEdit>("edtManBackup")->text(), QString::fromUtf8(backupDest));
    EXPECT_FALSE(d.find<QCheckBox>("chkManATW")->isChecked());
    // Showing the page sets boxes and numbers, and those changes must not be taken for edits that
    // rewrite the file.
    EXPECT_TRUE(site.installed.isEmpty()) << "reading acts on nothing";
    // A change of the days touches the age argument only. Day 2 and 03:05 survive, where a job
    // built afresh would run at 00:00 on day 1.
    d.find<QSpinBox>("numManSLS")->setValue(10);
    JobScheduler s;
    ASSERT_TRUE(s.Read());
    const std::optional<ScheduledJob> sls = s.Find(QStringLiteral("CorvixCleanUp-SLS"));
    ASSERT_TRUE(sls);
    EXPECT_EQ(sls->parameters(), QStringLiteral("\\Extensions=SLS \\OlderThan=10"));
    EXPECT_EQ(sls->dayOfMonth, 2);
    EXPECT_EQ(sls->hour, 3);
    EXPECT_EQ(sls->minute, 5);
    EXPECT_EQ(s.Jobs().size(), 2u) << "rewritten in place, no second entry";
}

TEST(MaintenancePage, TheBackupFolderIsRefusedInsideTheProgramFolderAndAPresentJobTakesANewOne) {
    MaintenanceSite site;
    Dialog d(site);
    QString answer;
    // The lambda holds answer by reference, so each later assignment decides what the next press
    // of the folder button gets.
    d.dlg.ChooseFolder = [&](const QString&) { return answer; };
    d.show(71);
    auto* folder = d.find<QLineEdit>("edtManBackup");
    EXPECT_EQ(folder->text(), setup::system::ProgramParentFolder(platform::programFolder()) + "/Backup");
    d.find<QCheckBox>("chkManBackup")->click();
    JobScheduler s;
    ASSERT_TRUE(s.Read());
    std::optional<ScheduledJob> job = s.Find(QStringLiteral("CorvixBackup"));
    ASSERT_TRUE(job);
    // The trailing "/." makes cp copy the contents of the program folder, hidden files included,
    // rather than the folder itself, and "--" keeps a path that begins with a dash from being read
    // as an option.
    EXPECT_EQ(job->arguments, (QStringList{"-a", "--", platform::programFolder() + ".", folder->text()}));
    EXPECT_EQ(job->hour, 16);
    EXPECT_EQ(setup::system::JobBackupFolder(job), folder->text());
    // The program folder ends in a slash, so this names a subfolder of it. A backup placed there
    // would be copying into its own source.
    answer = platform::programFolder() + "Save";
    d.find<QToolButton>("abnBackup")->click();
    ASSERT_EQ(d.warnings.size(), 1);
    EXPECT_TRUE(d.warnings[0].startsWith("Error: Backup directory can not reside in the Corvix directory."));
    const QString parent = setup::system::ProgramParentFolder(platform::programFolder());
    // The parent contains the program folder but does not lie in it, so it is accepted, and the
    // present job is rewritten without OK.
    answer = parent;
    d.find<QToolButton>("abnBackup")->click();
    EXPECT_EQ(folder->text(), parent);
    ASSERT_TRUE(s.Read());
    EXPECT_EQ(setup::system::JobBackupFolder(s.Find(QStringLiteral("CorvixBackup"))), parent);
}

TEST(MaintenancePage, NowRunsTheCleanUpProgramAndSaysSoWhenItIsMissing) {
    MaintenanceSite site;
    Dialog d(site);
    d.show(71);
    d.find<QCheckBox>("chkManATW")->click();
    d.find<QPushButton>("btnManATWNow")->click();
    ASSERT_EQ(d.warnings.size(), 1);
    EXPECT_TRUE(d.warnings[0].contains("CXCleanUp is missing")) << d.warnings[0].toStdString();
    const QString out = platform::programPath("ran.txt");
    QFile tool(platform::programPath("CXCleanUp"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script writes to a relative name, so ran.txt turns up in the program folder only if the
    // tool was started with that as its working directory.
    tool.write("#!/bin/sh\necho \"$PWD $*\" > ran.txt\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    d.find<QPushButton>("btnManATWNow")->click();
    EXPECT_EQ(d.warnings.size(), 1);
    // The shell creates the file before echo fills it, so existence alone could let the test read
    // an empty file; hence the size check.
    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(out) && QFileInfo(out).size() > 0; }));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString dir = platform::programFolder();
    // $PWD has no trailing slash, while programFolder() does.
    dir.chop(1);
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), dir + " \\Extensions=ATW \\OlderThan=30");
}

TEST(MaintenancePage, ModifyChangesTheScheduleOfThePresentJob) {
    MaintenanceSite site;
    Dialog d(site);
    d.show(71);
    d.find<QCheckBox>("chkManAJL")->click();
    d.find<QPushButton>("btnManAJL")->click();
    // The press returns with the editor still open, which lets the test find it by name among the
    // dialog's children and fill it in.
    auto* editor = d.dlg.findChild<QDialog*>("dlgJobSchedule");
    ASSERT_NE(editor, nullptr);
    editor->findChild<QSpinBox*>("numJobDay")->setValue(15);
    editor->findChild<QTimeEdit*>("txtJobTime")->setTime(QTime(4, 30));
    editor->accept();
    JobScheduler s;
    ASSERT_TRUE(s.Read());
    const std::optional<ScheduledJob> job = s.Find(QStringLiteral("CorvixCleanUp-AJL"));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->dayOfMonth, 15);
    EXPECT_EQ(job->hour, 4);
    EXPECT_EQ(job->minute, 30);
    EXPECT_TRUE(d.find<QLabel>("lblManAJL")->text().startsWith("Schedule :At 04:30 on day 15 of every month"));
}

TEST(ScheduledJobs, FoldersNextRunsAndCommandWordsReadBackAsWritten) {
    EXPECT_EQ(setup::system::ProgramParentFolder("/site/prog/"), "/site");
    EXPECT_EQ(setup::system::ProgramParentFolder("/"), "");
    struct Run {
        int hour;
        QDateTime now, next;
    };
    // The job's day stays at its default, the first. At 09:00 on 5 March that day is past, so the
    // run falls on 1 April; at 09:00 on 1 December a 16:00 job still runs the same day. A run due
    // exactly now counts as past: midnight on 1 December gives 1 January.
    for (Run r : {Run{0, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
                  Run{16, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), QDateTime(QDate(2026, 4, 1), QTime(16, 0))},
                  Run{16, QDateTime(QDate(2026, 12, 1), QTime(9, 0)), QDateTime(QDate(2026, 12, 1), QTime(16, 0))},
                  Run{0, QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2027, 1, 1), QTime(0, 0))}}) {
        ScheduledJob job;
        job.hour = r.hour;
        EXPECT_EQ(job.NextRunTime(r.now), r.next) << r.now.toString().toStdString();
    }
    ScheduledJob odd;
    odd.name = "CorvixBackup";
    odd.application = "/opt/it's here/cp";
    // An apostrophe, a space and a percent sign each mean something to the shell or to cron, so
    // the same words come back only if parsing reverses the quoting done on writing.
    odd.arguments = {"50%", "a b", "\\OlderThan=7"};
    odd.workingDirectory = "/w";
    const QString line = JobScheduler::CronLine(odd);
    EXPECT_TRUE(line.contains("'50\\%'")) << "cron would break the line at a bare %";
    const std::optional<ScheduledJob> back = JobScheduler::ParseCronLine(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->application, odd.application);
    EXPECT_EQ(back->arguments, odd.arguments);
    EXPECT_EQ(back->workingDirectory, odd.workingDirectory);
    EXPECT_EQ(setup::system::JobOlderThanDays(*back), 7);
    EXPECT_FALSE(JobScheduler::ParseCronLine("30 2 * * * /usr/bin/true"));
}

TEST(ScheduledJobs, TheInstallStepReplacesOurBlockInTheUsersCrontabAndKeepsTheirLines) {
    testsupport::TempProgramFolder folder;
    const QString tab = folder.path() + "/usertab";
    const QString standin = folder.path() + "/crontab";
    {
        QFile f(standin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Plays crontab for the test: -l prints the table, and any other call reads a new table
        // from standard input. The move puts it in place in one step, so the polling below does
        // not meet a half-written file.
        f.write(QStringLiteral("#!/bin/sh\nif [ \"$1\" = -l ]; then cat '%1' || exit 1; else cat > '%1.new' && mv "
                               "'%1.new' '%1'; fi\n")
                    .arg(tab)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile t(tab);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("MAILTO=me\n# BEGIN Corvix jobs\nold line\n# END Corvix jobs\n15 1 * * * mine\n");
    }
    qputenv("CORVIX_CRONTAB", standin.toUtf8());
    // Both the program to call and the step must be set before Save, which triggers the hand-over.
    setup::system::SchedulerInstallStep() = setup::system::InstallIntoUserCrontab;
    JobScheduler s(folder.path() + "/jobs.crontab");
    ASSERT_TRUE(s.Read());
    ScheduledJob job;
    job.name = "CorvixCleanUp-AJL";
    job.application = "/p/CXCleanUp";
    job.workingDirectory = "/p/";
    job.comment = "Utility to remove ajl files";
    ASSERT_TRUE(s.Save(job));
    setup::system::SchedulerInstallStep() = nullptr;
    // The old block is cut out from between the user's lines and the new one goes at the end, so
    // the user's two lines close up in their order.
    const QByteArray expected = "MAILTO=me\n15 1 * * * mine\n# BEGIN Corvix jobs\n"
                                "# CorvixCleanUp-AJL: Utility to remove ajl files\n"
                                "0 0 1 * * cd '/p/' && '/p/CXCleanUp' # CorvixCleanUp-AJL\n# END Corvix jobs\n";
    QByteArray got;
    // The table is read until it matches, because the crontab program may finish after Save
    // returns. The result is ignored: the comparison at the end reports the difference if time
    // runs out.
    testsupport::waitFor(
        [&] {
            QFile t(tab);
            got = t.open(QIODevice::ReadOnly) ? t.readAll() : QByteArray();
            return got == expected;
        });
    qunsetenv("CORVIX_CRONTAB");
    EXPECT_EQ(got, expected);
}
