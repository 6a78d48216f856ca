#pragma once
// The program's scheduled jobs (clean-up, backup) as entries of a crontab
// file of our own in the settings folder. Each job is two lines: a comment
// "# <name>: <comment>" and a monthly cron line whose command ends in the tag
// "# <name>", so an entry is found, changed and removed again by its name.
// Lines of the file that are no job's are kept as they stand.
//
//     # BEGIN Corvix jobs
//     # CorvixCleanUp-AJL: Utility to remove ajl files
//     0 0 1 * * cd '/site/prog/' && '/site/prog/CXCleanUp' '\Extensions=AJL' '\OlderThan=30' # CorvixCleanUp-AJL
//     # END Corvix jobs
//
// Words of the command are single-quoted for the shell ('\'' inside); a
// percent sign, which cron would turn into a line break, is written \%.
//
// After every change the install step (SchedulerInstallStep, set by the
// program) hands the file to the user's crontab: the block between the two
// marker lines replaces the one the user's crontab held. Tests read the file.
//
// Main thread; nothing here waits on another program.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace setup::system {

struct ScheduledJob {
    QString name;
    QString application;
    QStringList arguments;
    QString workingDirectory;
    QString comment;
    // Monthly on that day at that time.
    int dayOfMonth = 1;
    int hour = 0;
    int minute = 0;

    QString parameters() const { return arguments.join(QLatin1Char(' ')); }
    // "At 00:00 on day 1 of every month".
    QString TriggerText() const;
    // The first run after `now`.
    QDateTime NextRunTime(const QDateTime& now) const;
};

class JobScheduler {
public:
    static constexpr const char* FileName = "corvix.crontab";
    static constexpr const char* BeginMarker = "# BEGIN Corvix jobs";
    static constexpr const char* EndMarker = "# END Corvix jobs";

    // The file in the settings folder.
    static QString DefaultFilePath();

    explicit JobScheduler(QString path = DefaultFilePath());

    // Reads the file again (a missing file holds no jobs). False when it
    // exists but cannot be read.
    bool Read();
    const QString& path() const { return path_; }

    // The first job whose name begins with `name`.
    std::optional<ScheduledJob> Find(const QString& name) const;
    std::vector<ScheduledJob> Jobs() const;
    // Adds the job, or rewrites the entry of that name in its place; the
    // file is replaced whole (atomically) and the install step runs.
    bool Save(const ScheduledJob& job);
    // False when no job has that name or the file cannot be written.
    bool Delete(const QString& name);
    // Starts the job's program now, apart from this process. False when the
    // job or its program is missing.
    bool Run(const QString& name) const;

    // The cron line of a job and back (nullopt for a line that is none).
    static QString CronLine(const ScheduledJob& job);
    static std::optional<ScheduledJob> ParseCronLine(const QString& line);

private:
    bool write();
    int lineOf(const QString& name) const;   // the cron line's index, -1

    QString path_;
    QStringList lines_;
};

// The maintenance page's readings of its jobs.
// Text of a scheduler status or error code; "" for any other code.
QString JobStatusText(uint32_t code);
// The folder holding the program folder (/site/prog/ gives /site).
QString ProgramParentFolder(const QString& programFolder);
// That folder followed by "/Backup".
QString DefaultBackupFolder();
// The backup job of a destination: the program folder copied whole.
ScheduledJob BackupJob(const QString& backupFolder);
// A backup job's destination; without one, or for a job that copies some
// other folder, the default backup folder.
QString JobBackupFolder(const std::optional<ScheduledJob>& job);
// The number after "\OlderThan=" in the parameters; 30 when missing.
int JobOlderThanDays(const ScheduledJob& job);
// "Schedule :", "Status: " and "Next run time: " lines, each ended by CR LF.
QString JobDescription(const ScheduledJob& job, const QDateTime& now);

// Hands the scheduler file to the user's crontab; empty: nothing is handed
// over (the file still holds the jobs).
std::function<void(const QString& path)>& SchedulerInstallStep();
// The install step the program uses: merges the file's block into the
// user's crontab through `crontab -l` and `crontab -`, in a process of its
// own so that nothing waits. CORVIX_CRONTAB names another crontab program.
void InstallIntoUserCrontab(const QString& path);

} // namespace setup::system
