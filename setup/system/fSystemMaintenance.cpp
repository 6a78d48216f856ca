// "Maintenance": three clean-up jobs (old AJL, ATW and SLS files) and the
// backup of the program folder, kept as entries of the program's scheduler
// file (jobscheduler.h). The page reads the jobs on its first showing; every
// change the operator makes is written at once, not at OK, and OK or Cancel
// leave the jobs as they are.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/programfolder.h"
#include "setup/system/fSystem.h"
#include "setup/system/jobscheduler.h"
#include "setup/system/systemcontrols.h"

namespace setup::system {

// Texts of the scheduler's status and error codes ("" for any other code).
QString JobStatusText(uint32_t code) {
    // Scanned from the top by the loop below, so the order of the entries does not matter as long
    // as a code stands here once. The codes are unsigned because those from 0x80041309 up would
    // not fit a signed 32-bit value.
    static const std::pair<uint32_t, const char*> texts[] = {
        {0x00041300, "The task is ready to run at its next scheduled time."},
        {0x00041301, "The task is currently running."},
        {0x00041302, "The task will not run at the scheduled times because it has been disabled."},
        {0x00041303, "The task has not yet run."},
        {0x00041304, "There are no more runs scheduled for this task."},
        {0x00041305, "One or more of the properties that are needed to run this task on a schedule have not been set."},
        {0x00041306, "The last run of the task was terminated by the user."},
        {0x00041307, "Either the task has no triggers or the existing triggers are disabled or not set."},
        {0x00041308, "Event triggers dont have set run times."},
        {0x80041309, "Trigger not found."},
        {0x8004130A, "One or more of the properties that are needed to run this task have not been set."},
        {0x8004130B, "There is no running instance of the task to terminate."},
        {0x8004130C, "The Task Scheduler Service is not installed on this computer."},
        {0x8004130D, "The task object could not be opened."},
        {0x8004130E, "The object is either an invalid task object or is not a task object."},
        {0x8004130F, "No account information could be found in the Task Scheduler security database for the task "
                     "indicated."},
        {0x80041310, "Unable to establish existence of the account specified."},
        {0x80041311, "Corruption was detected in the Task Scheduler security database; the database has been reset."},
        {0x80041312, "Task Scheduler security services are available only on Windows NT."},
        {0x80041313, "The task object version is either unsupported or invalid."},
        {0x80041314, "The task has been configured with an unsupported combination of account settings and run time "
                     "options."},
        {0x80041315, "The Task Scheduler Service is not running."},
        {0x8007000E, "Not enough memory is available."},
        {0x80070057, "The arguments are not valid."},
    };
    for (const auto& [c, text] : texts)
        if (c == code) return QString::fromLatin1(text);
    return {};
}

// The folder holding the program folder: /site/prog/ gives /site, a program
// folder at the root gives "".
QString ProgramParentFolder(const QString& programFolder) {
    // Worked through for /site/prog/: the trailing slash goes first, giving /site/prog, otherwise
    // the last slash found would be the one at the end and the folder would count as its own
    // parent. The last slash is then at 5, and the five characters before it are /site.
    QString f = programFolder;
    while (f.endsWith(QLatin1Char('/'))) f.chop(1);
    const int cut = f.lastIndexOf(QLatin1Char('/'));
    // For /prog the slash is at 0 and the result is empty; a name with no slash at all gives -1
    // and is empty too. The loop that follows removes doubled slashes, so /site//prog also ends as
    // /site.
    f = cut >= 0 ? f.left(cut) : QString();
    while (f.endsWith(QLatin1Char('/'))) f.chop(1);
    return f;
}

// With the program in /site/prog/ this gives /site/Backup, beside the program folder and not in
// it, as browseBackup() demands. For a program folder at the root the empty parent gives /Backup.
QString DefaultBackupFolder() { return ProgramParentFolder(platform::programFolder()) + QStringLiteral("/Backup"); }

// The backup job copies the program folder with every subfolder into the
// backup folder.
ScheduledJob BackupJob(const QString& backupFolder) {
    // For /site/prog/ and /site/Backup the command is cp -a -- /site/prog/. /site/Backup. The dot
    // makes cp copy the contents of the folder, hidden files included, and not put a prog folder
    // into an existing destination; it relies on programFolder() ending in a slash. The -- keeps a
    // folder name that begins with a dash from being read as an option.
    ScheduledJob job;
    job.name = QStringLiteral("CorvixBackup");
    job.application = QStringLiteral("cp");
    job.arguments = {QStringLiteral("-a"), QStringLiteral("--"), platform::programFolder() + QLatin1Char('.'),
                     backupFolder};
    job.workingDirectory = platform::programFolder();
    job.comment = QStringLiteral("Utility to backup Corvix files");
    // The hour for a job made for the first time. When the job is already in the file, store()
    // replaces it with the saved one. The day of the month and the minute are left at what
    // ScheduledJob starts with.
    job.hour = 16;
    return job;
}

// The destination of a backup job; the default folder when the job does not
// copy this program folder (or there is none).
QString JobBackupFolder(const std::optional<ScheduledJob>& job) {
    if (job) {
        // The source argument is the landmark and the destination is whatever follows it, so this
        // must stay in step with the order of arguments in BackupJob(). The comparison is with the
        // whole argument: a job written for a program folder elsewhere is not recognised. The size
        // test covers a job whose source is its last argument.
        const int at = job->arguments.indexOf(platform::programFolder() + QLatin1Char('.'));
        if (at >= 0 && at + 1 < job->arguments.size()) return job->arguments[at + 1];
    }
    return DefaultBackupFolder();
}

// The days after "\OlderThan=" in the job's parameters; 30 when missing or
// not a whole number.
int JobOlderThanDays(const ScheduledJob& job) {
    // The key holds a single backslash and must match what cleanUpChanged() writes. From
    // \OlderThan=45 followed by a space and more text, the part after the key is cut at the first
    // space and 45 is converted. Nothing after the equals sign fails the conversion and gives 30,
    // the same number the page starts with.
    const QString key = QStringLiteral("\\OlderThan=");
    const QString p = job.parameters();
    const int at = p.indexOf(key);
    if (at < 0) return 30;
    bool ok = false;
    const int days = p.mid(at + key.size()).section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? days : 30;
}

// Builds the text shown under a job. The status line is the fixed text for 0x00041300 and is not
// taken from the job, so it says nothing about how the last run went. The next run is worked out
// from the time passed in, and its line is left out when NextRunTime() finds none.
QString JobDescription(const ScheduledJob& job, const QDateTime& now) {
    QString text = QStringLiteral("Schedule :") + job.TriggerText() + QStringLiteral("\r\n");
    text += QStringLiteral("Status: ") + JobStatusText(0x00041300) + QStringLiteral("\r\n");
    const QDateTime next = job.NextRunTime(now);
    if (next.isValid()) {
        const QLocale l;
        text += QStringLiteral("Next run time: ") + l.toString(next.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                l.toString(next.time(), QLocale::LongFormat) + QStringLiteral("\r\n");
    }
    return text;
}

namespace {

// One clean-up job as the page offers it. The suffix serves three ends: it is part of the control
// names, of the \Extensions argument and, through name(), of the key under which the job is found
// in the scheduler file. Changing a suffix would leave a job saved under the old name unnoticed by
// the page.
struct CleanUpRow {
    const char* suffix;      // AJL, ATW, SLS
    const char* caption;
    const char* comment;
    int hour;
    QString name() const { return QStringLiteral("CorvixCleanUp-") + QLatin1String(suffix); }
};
// The position in this table is the row number used throughout the page, so entry 1 belongs to
// rows_[1]. The loops, rows_ and the tests for r < 3 all count on three entries, and number 3 is
// taken by the backup. The hour counts for a new job, since store() keeps the schedule of an
// existing one.
constexpr CleanUpRow CleanUpRows[] = {
    {"AJL", "AJL Files", "Utility to remove ajl files", 0},
    {"ATW", "ATW Files", "Utility to remove atw files", 16},
    {"SLS", "SLS Files", "Utility to remove sls (sales) files", 16},
};

// The page holds no pending edits: a control's signal leads straight to store() or remove(), which
// write the file and then bring label and buttons into line. Two guards protect this. Until
// scheduler_ is set the handlers have nothing to write to, and while loading_ is set the changes
// come from the page itself.
class MaintenancePage : public SystemPage {
public:
    explicit MaintenancePage(TfrmSystem& d) : d_(d) {}

    std::vector<uint16_t> Kinds() const override { return {71}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        auto* removal = new QGroupBox(QStringLiteral("File removal"), tab);
        auto* grid = new QGridLayout(removal);
        for (int r = 0; r < 3; ++r) {
            const CleanUpRow& def = CleanUpRows[r];
            Row& row = rows_[r];
            const QString s = QLatin1String(def.suffix);
            row.check = new QCheckBox(QString::fromLatin1(def.caption), removal);
            row.check->setObjectName(QStringLiteral("chkMan") + s);
            row.days = new QSpinBox(removal);
            row.days->setObjectName(QStringLiteral("numMan") + s);
            row.days->setRange(0, 99999);
            // Set before valueChanged is connected, so the starting value triggers nothing. A
            // job's number outside the range is pulled to the nearer end when Show() puts it in.
            row.days->setValue(30);
            row.modify = new QPushButton(QStringLiteral("Modify"), removal);
            row.modify->setObjectName(QStringLiteral("btnMan") + s);
            row.now = new QPushButton(QStringLiteral("Now"), removal);
            row.now->setObjectName(QStringLiteral("btnMan") + s + QStringLiteral("Now"));
            row.label = new QLabel(removal);
            row.label->setObjectName(QStringLiteral("lblMan") + s);
            row.label->setWordWrap(true);
            grid->addWidget(row.check, r * 2, 0);
            grid->addWidget(new QLabel(QStringLiteral("Files older than"), removal), r * 2, 1);
            grid->addWidget(row.days, r * 2, 2);
            grid->addWidget(new QLabel(QStringLiteral("day(s)"), removal), r * 2, 3);
            grid->addWidget(row.modify, r * 2, 4);
            grid->addWidget(row.now, r * 2, 5);
            grid->addWidget(row.label, r * 2 + 1, 0, 1, 6);
            QObject::connect(row.check, &QCheckBox::toggled, row.check, [this, r] { cleanUpChanged(r); });
            // A spin box reports while the operator is still typing, so entering 45 gives a call
            // for 4 and another for 45, and with the box ticked the job is written twice. The last
            // write holds the full number.
            QObject::connect(row.days, &QSpinBox::valueChanged, row.days, [this, r] {
                if (!loading_) cleanUpChanged(r);
            });
            QObject::connect(row.modify, &QPushButton::clicked, row.modify, [this, r] { modify(r); });
            QObject::connect(row.now, &QPushButton::clicked, row.now, [this, r] { runNow(r); });
        }
        lay->addWidget(removal);
        auto* backup = new QGroupBox(QStringLiteral("System backup"), tab);
        auto* bgrid = new QGridLayout(backup);
        chkManBackup = new QCheckBox(QStringLiteral("Backup"), backup);
        chkManBackup->setObjectName(QStringLiteral("chkManBackup"));
        btnManBackup = new QPushButton(QStringLiteral("Modify"), backup);
        btnManBackup->setObjectName(QStringLiteral("btnManBackup"));
        btnManBackupNow = new QPushButton(QStringLiteral("Now"), backup);
        btnManBackupNow->setObjectName(QStringLiteral("btnManBackupNow"));
        lblManBackup = new QLabel(backup);
        lblManBackup->setObjectName(QStringLiteral("lblManBackup"));
        lblManBackup->setWordWrap(true);
        edtManBackup = new QLineEdit(backup);
        edtManBackup->setObjectName(QStringLiteral("edtManBackup"));
        // Read-only, so that a folder picked by the operator has to come through browseBackup()
        // and its test against the program folder.
        edtManBackup->setReadOnly(true);
        abnBackup = new QToolButton(backup);
        abnBackup->setObjectName(QStringLiteral("abnBackup"));
        abnBackup->setText(QStringLiteral("..."));
        bgrid->addWidget(chkManBackup, 0, 0);
        bgrid->addWidget(btnManBackup, 0, 1);
        bgrid->addWidget(btnManBackupNow, 0, 2);
        bgrid->addWidget(lblManBackup, 1, 0, 1, 3);
        bgrid->addWidget(new QLabel(QStringLiteral("Backup Folder"), backup), 2, 0);
        bgrid->addWidget(edtManBackup, 2, 1);
        bgrid->addWidget(abnBackup, 2, 2);
        lay->addWidget(backup);
        lay->addStretch();
        QObject::connect(chkManBackup, &QCheckBox::toggled, chkManBackup, [this] { backupChanged(); });
        // The backup shares modify() and runNow() with the clean-up rows under row number 3.
        QObject::connect(btnManBackup, &QPushButton::clicked, btnManBackup, [this] { modify(3); });
        QObject::connect(btnManBackupNow, &QPushButton::clicked, btnManBackupNow, [this] { runNow(3); });
        QObject::connect(abnBackup, &QToolButton::clicked, abnBackup, [this] { browseBackup(); });
    }

    // The jobs are read on the first showing that finds the file readable.
    void Show(const ListItem&) override {
        // Later showings keep the jobs as the page holds them. After a failed read scheduler_ is
        // still empty, so the next showing tries again and warns again if it fails.
        if (scheduler_) return;
        // Held in a local until the read has succeeded, because the handlers take a filled
        // scheduler_ to mean that the jobs are loaded.
        auto scheduler = std::make_unique<JobScheduler>();
        if (!scheduler->Read()) {
            d_.Warn(QStringLiteral("The scheduler file %1 cannot be read.").arg(scheduler->path()), Tr("Error"));
            return;
        }
        scheduler_ = std::move(scheduler);
        // With scheduler_ now set, loading_ is all that stops the handlers. Without it,
        // setChecked() and setValue() below would send their signals and the page would write jobs
        // back to the file while still reading them.
        loading_ = true;
        // The default goes in first and is replaced below when a backup job exists, so that
        // ticking Backup for the first time has a folder to use.
        edtManBackup->setText(DefaultBackupFolder());
        for (int r = 0; r < 3; ++r) {
            const std::optional<ScheduledJob> job = scheduler_->Find(CleanUpRows[r].name());
            Row& row = rows_[r];
            row.check->setChecked(bool(job));
            // Without a job the label stays empty and the number stays at 30, ready for the job
            // that ticking the box would create.
            if (job) {
                row.label->setText(JobDescription(*job, QDateTime::currentDateTime()));
                row.days->setValue(JobOlderThanDays(*job));
            }
            enableRow(r, bool(job));
        }
        const std::optional<ScheduledJob> backup = scheduler_->Find(QStringLiteral("CorvixBackup"));
        chkManBackup->setChecked(bool(backup));
        if (backup) {
            lblManBackup->setText(JobDescription(*backup, QDateTime::currentDateTime()));
            edtManBackup->setText(JobBackupFolder(backup));
        }
        enableRow(3, bool(backup));
        loading_ = false;
    }

    void Close() override {
        // Rejecting discards the day and time in the editor, since the job is written on accepted
        // alone.
        if (editor_) editor_->reject();
    }

    QCheckBox* chkManBackup = nullptr;
    QPushButton *btnManBackup = nullptr, *btnManBackupNow = nullptr;
    QLabel* lblManBackup = nullptr;
    QLineEdit* edtManBackup = nullptr;
    QToolButton* abnBackup = nullptr;

private:
    // The widgets belong to their Qt parent, the group box; these are plain pointers, null until
    // Build() has run.
    struct Row {
        QCheckBox* check = nullptr;
        QSpinBox* days = nullptr;
        QPushButton *modify = nullptr, *now = nullptr;
        QLabel* label = nullptr;
    };

    // Row 3 is the backup.
    QString nameOf(int r) const { return r < 3 ? CleanUpRows[r].name() : QStringLiteral("CorvixBackup"); }
    QLabel* labelOf(int r) const { return r < 3 ? rows_[r].label : lblManBackup; }

    // Modify and Now work on a job in the file, so they follow its presence. The tick box stays
    // usable because it is what creates the job, and the number of days is switched separately in
    // store() and remove().
    void enableRow(int r, bool present) {
        if (r < 3) {
            rows_[r].modify->setEnabled(present);
            rows_[r].now->setEnabled(present);
        } else {
            btnManBackup->setEnabled(present);
            btnManBackupNow->setEnabled(present);
        }
    }

    void describe(int r, const ScheduledJob& job) {
        labelOf(r)->setText(JobDescription(job, QDateTime::currentDateTime()));
    }

    // Writes the job; a job already there keeps its own schedule.
    bool store(int r, ScheduledJob job) {
        // The callers build the job anew from the controls, with the starting schedule in it. If
        // the operator had moved the AJL job to day 5 at 03:30 and now changes the days to 60, the
        // new job arrives with hour 0 and gets 5, 3 and 30 back here. Unticking deletes the job,
        // so ticking again starts from the table's hour.
        if (const std::optional<ScheduledJob> old = scheduler_->Find(job.name)) {
            job.dayOfMonth = old->dayOfMonth;
            job.hour = old->hour;
            job.minute = old->minute;
        }
        // Label and buttons are touched after a successful write, so a failed one leaves them
        // describing what was there before.
        if (!scheduler_->Save(job)) {
            d_.Warn(QStringLiteral("Could not create the job ") + job.name + QStringLiteral(" Error Code :") +
                        QStringLiteral("the scheduler file %1 cannot be written").arg(scheduler_->path()),
                    Tr("Error"));
            return false;
        }
        describe(r, job);
        enableRow(r, true);
        if (r < 3) rows_[r].days->setEnabled(true);
        return true;
    }

    void remove(int r) {
        // As in store(), the page changes after the file has: when the delete fails, the label and
        // buttons go on describing the job.
        if (!scheduler_->Delete(nameOf(r))) return;
        labelOf(r)->clear();
        enableRow(r, false);
        // The number is locked but not reset, so ticking the box again writes a job with the same
        // number of days.
        if (r < 3) rows_[r].days->setEnabled(false);
    }

    void cleanUpChanged(int r) {
        // Both the tick box and the number of days arrive here. What happens depends on the state
        // of the box and not on which of the two changed.
        if (!scheduler_ || loading_) return;
        const CleanUpRow& def = CleanUpRows[r];
        if (!rows_[r].check->isChecked()) {
            remove(r);
            return;
        }
        // The job is put together in full from the table and the controls, not patched. For row 1
        // with 14 days the arguments are \Extensions=ATW and \OlderThan=14; JobOlderThanDays()
        // reads the second one back.
        ScheduledJob job;
        job.name = def.name();
        job.application = platform::programPath(QStringLiteral("CXCleanUp"));
        job.arguments = {QStringLiteral("\\Extensions=") + QLatin1String(def.suffix),
                         QStringLiteral("\\OlderThan=") + QString::number(rows_[r].days->value())};
        job.workingDirectory = platform::programFolder();
        job.comment = QString::fromLatin1(def.comment);
        job.hour = def.hour;
        store(r, job);
    }

    void backupChanged() {
        if (!scheduler_ || loading_) return;
        if (!chkManBackup->isChecked()) {
            remove(3);
            return;
        }
        store(3, BackupJob(edtManBackup->text()));
    }

    void runNow(int r) {
        if (!scheduler_) return;
        // Looked up afresh, so what runs is the job as last saved, including changes made through
        // modify().
        const std::optional<ScheduledJob> job = scheduler_->Find(nameOf(r));
        if (!job) return;
        if (!scheduler_->Run(job->name)) {
            d_.Warn(QStringLiteral("The job %1 cannot run: its program %2 is missing.").arg(job->name, job->application),
                    Tr("Error"));
            return;
        }
        // The time has moved on since the label was written, so the next run is worked out again.
        describe(r, *job);
    }

    // The job's schedule (day of the month and time) in an editor of its
    // own; OK writes it at once.
    void modify(int r) {
        // One editor at a time, for all four jobs together. editor_ is set until the dialog object
        // is destroyed, which also keeps Close() from calling into a deleted dialog.
        if (!scheduler_ || editor_) return;
        const std::optional<ScheduledJob> job = scheduler_->Find(nameOf(r));
        if (!job) {
            d_.Warn(QStringLiteral("Unable to edit task ") + nameOf(r), Tr("Error"));
            return;
        }
        editor_ = new QDialog(&d_);
        editor_->setObjectName(QStringLiteral("dlgJobSchedule"));
        editor_->setWindowTitle(job->name);
        editor_->setAttribute(Qt::WA_DeleteOnClose);
        auto* form = new QFormLayout(editor_);
        auto* day = new QSpinBox(editor_);
        day->setObjectName(QStringLiteral("numJobDay"));
        day->setRange(1, 31);
        day->setValue(job->dayOfMonth);
        auto* time = new QTimeEdit(QTime(job->hour, job->minute), editor_);
        time->setObjectName(QStringLiteral("txtJobTime"));
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        form->addRow(QStringLiteral("Day of the month"), day);
        form->addRow(QStringLiteral("Start time"), time);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, editor_);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, editor_, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, editor_, &QDialog::reject);
        // The editor is opened without waiting, so modify() has returned by the time OK is pressed
        // and its local job is gone. The handler therefore carries its own copy. Starting from
        // that copy keeps the program, arguments and comment, and the three schedule values alone
        // change.
        const ScheduledJob original = *job;
        QObject::connect(editor_, &QDialog::accepted, editor_, [this, r, original, day, time] {
            ScheduledJob changed = original;
            changed.dayOfMonth = day->value();
            changed.hour = time->time().hour();
            changed.minute = time->time().minute();
            // Saved directly and not through store(), which would put the old day and time back
            // over the ones just chosen.
            if (!scheduler_->Save(changed)) {
                d_.Warn(QStringLiteral("Unable to edit task ") + original.name, Tr("Error"));
                return;
            }
            describe(r, changed);
            // The controls are set again from the saved job. Setting the number can raise
            // valueChanged, and loading_ keeps that from writing the job a second time.
            loading_ = true;
            if (r < 3) rows_[r].days->setValue(JobOlderThanDays(changed));
            else edtManBackup->setText(JobBackupFolder(changed));
            loading_ = false;
        });
        // The dialog deletes itself when closed; this clears the pointer afterwards, so that the
        // next Modify can open a new one.
        QObject::connect(editor_, &QObject::destroyed, &d_, [this] { editor_ = nullptr; });
        editor_->open();
    }

    void browseBackup() {
        const QString start = edtManBackup->text();
        // ChooseFolder, when it is set, takes the place of the file dialog. In the dialog the
        // present folder serves both as the title and as the place to start. An empty answer means
        // that the operator cancelled.
        const QString chosen = d_.ChooseFolder ? d_.ChooseFolder(start)
                                               : QFileDialog::getExistingDirectory(&d_, start, start);
        if (chosen.isEmpty()) return;
        // Both paths are brought to the same form first, without a trailing slash or dot parts, so
        // /site/prog/../prog/bak is recognised as /site/prog/bak. The slash added to the prefix
        // limits the match to real subfolders: /site/prog/bak is refused while /site/prog2 is
        // accepted. The comparison is of text, so links are not followed.
        const QString folder = QDir::cleanPath(chosen);
        const QString program = QDir::cleanPath(platform::programFolder());
        if (folder == program || folder.startsWith(program + QLatin1Char('/'))) {
            d_.Warn(Tr("Backup directory can not reside in the Corvix directory. It is recommended that this "
                       "functionality only be utilised when the site is not trading. \r\n\r\nDo you wish to "
                       "continue?"),
                    Tr("Error"));
            return;
        }
        if (folder == start) return;
        // With Backup unticked the folder waits in this field and is not written anywhere;
        // backupChanged() reads it from here when the box is ticked.
        edtManBackup->setText(folder);
        // A backup job there takes the new destination at once.
        if (scheduler_ && chkManBackup->isChecked()) store(3, BackupJob(folder));
    }

    TfrmSystem& d_;
    // Empty until Show() has read the file once without error; the handlers that use it test for
    // that first.
    std::unique_ptr<JobScheduler> scheduler_;
    Row rows_[3];
    QDialog* editor_ = nullptr;
    // Set while the page fills its own controls, so that their signals are not taken for the
    // operator's changes.
    bool loading_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeMaintenancePage(TfrmSystem& d) { return std::make_unique<MaintenancePage>(d); }

} // namespace setup::system
