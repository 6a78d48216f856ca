#include "setup/system/jobscheduler.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/activity.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace setup::system {

namespace {

QString quoteWord(const QString& word) {
    QString q = word;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    q.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The words of a command as quoteWord wrote them; nullopt when the text is
// not such a command.
std::optional<QStringList> splitWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text[i + 1] == QLatin1Char('%')) {
            word += QLatin1Char('%');
            inWord = true;
            ++i;
        } else if (quoted) {
            if (c == QLatin1Char('\'')) quoted = false;
            else word += c;
        } else if (c == QLatin1Char('\'')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (c == QLatin1Char(' ')) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words << word;
    return words;
}

QString commentLine(const ScheduledJob& job) {
    return QStringLiteral("# %1: %2").arg(job.name, job.comment);
}

} // namespace

QString ScheduledJob::TriggerText() const {
    return QStringLiteral("At %1:%2 on day %3 of every month")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(dayOfMonth);
}

QDateTime ScheduledJob::NextRunTime(const QDateTime& now) const {
    QDate month(now.date().year(), now.date().month(), 1);
    for (int i = 0; i < 48; ++i, month = month.addMonths(1)) {
        if (dayOfMonth > month.daysInMonth()) continue;   // cron skips such months
        const QDateTime at(QDate(month.year(), month.month(), dayOfMonth), QTime(hour, minute));
        if (at > now) return at;
    }
    return {};
}

QString JobScheduler::DefaultFilePath() {
    return platform::SettingsStore::folder() + QLatin1Char('/') + QLatin1String(FileName);
}

JobScheduler::JobScheduler(QString path) : path_(std::move(path)) {}

bool JobScheduler::Read() {
    lines_.clear();
    if (!QFileInfo::exists(path_)) return true;
    const std::optional<QByteArray> bytes = platform::readWholeFile(path_);
    if (!bytes) return false;
    lines_ = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
    return true;
}

QString JobScheduler::CronLine(const ScheduledJob& job) {
    QStringList words{quoteWord(job.application)};
    for (const QString& a : job.arguments) words << quoteWord(a);
    return QStringLiteral("%1 %2 %3 * * cd %4 && %5 # %6")
        .arg(job.minute)
        .arg(job.hour)
        .arg(job.dayOfMonth)
        .arg(quoteWord(job.workingDirectory), words.join(QLatin1Char(' ')), job.name);
}

std::optional<ScheduledJob> JobScheduler::ParseCronLine(const QString& line) {
    static const QRegularExpression re(QStringLiteral("^(\\d+) (\\d+) (\\d+) \\* \\* cd (.*) && (.*) # (\\S+)$"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<QStringList> dir = splitWords(m.captured(4));
    const std::optional<QStringList> command = splitWords(m.captured(5));
    if (!dir || dir->size() != 1 || !command || command->isEmpty()) return std::nullopt;
    ScheduledJob job;
    job.minute = m.captured(1).toInt();
    job.hour = m.captured(2).toInt();
    job.dayOfMonth = m.captured(3).toInt();
    job.workingDirectory = dir->first();
    job.application = command->first();
    job.arguments = command->mid(1);
    job.name = m.captured(6);
    return job;
}

int JobScheduler::lineOf(const QString& name) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const std::optional<ScheduledJob> job = ParseCronLine(lines_[i]);
        if (job && job->name.startsWith(name)) return i;
    }
    return -1;
}

std::vector<ScheduledJob> JobScheduler::Jobs() const {
    std::vector<ScheduledJob> out;
    for (int i = 0; i < lines_.size(); ++i)
        if (std::optional<ScheduledJob> job = ParseCronLine(lines_[i])) {
            const QString prefix = QStringLiteral("# %1: ").arg(job->name);
            if (i > 0 && lines_[i - 1].startsWith(prefix)) job->comment = lines_[i - 1].mid(prefix.size());
            out.push_back(*job);
        }
    return out;
}

std::optional<ScheduledJob> JobScheduler::Find(const QString& name) const {
    for (const ScheduledJob& job : Jobs())
        if (job.name.startsWith(name)) return job;
    return std::nullopt;
}

bool JobScheduler::Save(const ScheduledJob& job) {
    QStringList before = lines_;
    const int at = lineOf(job.name);
    if (at >= 0) {
        const bool hasComment = at > 0 && lines_[at - 1].startsWith(QStringLiteral("# %1: ").arg(job.name));
        lines_[at] = CronLine(job);
        if (hasComment) lines_[at - 1] = commentLine(job);
        else lines_.insert(at, commentLine(job));
    } else {
        int end = lines_.indexOf(QLatin1String(EndMarker));
        if (lines_.indexOf(QLatin1String(BeginMarker)) < 0 || end < 0) {
            lines_ << QLatin1String(BeginMarker) << QLatin1String(EndMarker);
            end = int(lines_.size()) - 1;
        }
        lines_.insert(end, CronLine(job));
        lines_.insert(end, commentLine(job));
    }
    if (write()) return true;
    lines_ = before;
    return false;
}

bool JobScheduler::Delete(const QString& name) {
    const int at = lineOf(name);
    if (at < 0) return false;
    QStringList before = lines_;
    const std::optional<ScheduledJob> job = ParseCronLine(lines_[at]);
    lines_.removeAt(at);
    if (at > 0 && lines_[at - 1].startsWith(QStringLiteral("# %1: ").arg(job->name))) lines_.removeAt(at - 1);
    if (write()) return true;
    lines_ = before;
    return false;
}

bool JobScheduler::Run(const QString& name) const {
    const std::optional<ScheduledJob> job = Find(name);
    if (!job) return false;
    const QFileInfo program(job->application);
    if (program.isAbsolute() && !program.isExecutable()) return false;
    return QProcess::startDetached(job->application, job->arguments, job->workingDirectory);
}

bool JobScheduler::write() {
    if (!platform::makeOwnerFolder(QFileInfo(path_).absolutePath())) return false;
    QByteArray bytes = lines_.join(QLatin1Char('\n')).toUtf8();
    if (!bytes.isEmpty()) bytes += '\n';
    if (!platform::replaceFileAtomic(path_, bytes)) return false;
    if (SchedulerInstallStep()) SchedulerInstallStep()(path_);
    return true;
}

std::function<void(const QString&)>& SchedulerInstallStep() {
    static std::function<void(const QString&)> step;
    return step;
}

void InstallIntoUserCrontab(const QString& path) {
    QString crontab = qEnvironmentVariable("CORVIX_CRONTAB");
    if (crontab.isEmpty()) crontab = QStringLiteral("crontab");
    if (QStandardPaths::findExecutable(crontab).isEmpty() && !QFileInfo(crontab).isExecutable()) {
        platform::postActivity(
            QStringLiteral("Scheduled jobs not handed to the crontab: the program %1 is missing").arg(crontab));
        return;
    }
    auto q = [](const QString& s) {
        QString t = s;
        t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    };
    // The user's own entries stay; our block is replaced by the file's.
    const QString script =
        QStringLiteral("{ %1 -l 2>/dev/null | sed '/^%2$/,/^%3$/d'; cat %4; } | %1 -")
            .arg(q(crontab), QLatin1String(JobScheduler::BeginMarker), QLatin1String(JobScheduler::EndMarker), q(path));
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}))
        platform::postActivity(QStringLiteral("Scheduled jobs not handed to the crontab: /bin/sh cannot be started"));
}

} // namespace setup::system
