#include "components/toolbuttons.h"
#include "components/toolpictures.h"

#include <csignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QToolBar>
#include <QWidgetAction>

#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "platform/settings.h"

namespace components {

int32_t ApplicationType(bool sqlMode, bool corporate) {
    if (!sqlMode) return 0;
    return corporate ? 2 : 1;
}

// ---------------------------------------------------------------------------
// The table

namespace {

bool nonZero(const QVariant& v) { return v.toLongLong() != 0; }

// Runs the statement on the query and hands each row to the reader; the query
// is closed and unprepared whatever happens, and engine errors come out as
// table errors.
template <typename Reader>
void runQuery(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& binds, bool rows, Reader&& read,
              int* affected = nullptr) {
    struct Closer {
        platform::LocalQuery& q;
        // A failure while closing must not escape a destructor that may run
        // during unwinding; the statement's own error is the one reported.
        ~Closer() {
            try {
                q.Close();
                if (q.prepared()) q.UnPrepare();
            } catch (...) {
                // Nothing to report: the statement's own error, if any, was reported.
            }
        }
    } closer{q};
    try {
        q.clear();
        for (const QString& line : lines) q.add(line);
        for (auto it = binds.begin(); it != binds.end(); ++it) q.bind(it.key(), it.value());
        q.Close();
        if (!q.prepared()) q.Prepare();
        if (rows) {
            q.Open();
            for (; !q.eof(); q.Next()) read(q);
        } else {
            q.ExecSQL();
            if (affected) *affected = q.RowsAffected();
        }
    } catch (const std::exception& e) {
        throw ToolButtonTableError(e.what());
    }
}

void noRows(platform::LocalQuery&) {}

// Reads the columns the statement selected; other fields keep their values.
void readRow(const platform::LocalQuery& q, BTS& b, bool allColumns) {
    b.ID = q.field(QStringLiteral("ID")).toInt();
    b.Name = q.field(QStringLiteral("Name")).toString();
    b.IconPath = q.field(QStringLiteral("IconPath")).toString();
    b.Posi = q.field(QStringLiteral("Posi")).toInt();
    if (!allColumns) return;
    b.Path = q.field(QStringLiteral("Path")).toString();
    b.Displayed = nonZero(q.field(QStringLiteral("Displayed")));
    b.CXDefault = nonZero(q.field(QStringLiteral("CXDefault")));
    b.FunctionName = q.field(QStringLiteral("FunctionName")).toString();
    b.SQLDefault = q.field(QStringLiteral("SQLDefault")).toInt();
    b.Type = q.field(QStringLiteral("Type")).toInt();
}

} // namespace

std::vector<BTS> LocalToolButtonTable::displayedRows() {
    std::vector<BTS> rows;
    runQuery(query_,
             {QStringLiteral("select ID, Name, IconPath, Posi from tblToolButtons"), QStringLiteral("where Displayed > 0"),
              QStringLiteral("order by Posi")},
             {}, true, [&](platform::LocalQuery& q) {
                 BTS b;
                 readRow(q, b, false);
                 rows.push_back(std::move(b));
             });
    return rows;
}

std::vector<BTS> LocalToolButtonTable::rowsOfApplicationType(int32_t applicationType) {
    std::vector<BTS> rows;
    runQuery(query_,
             {QStringLiteral("select * from tblToolButtons"), QStringLiteral("where SQLDefault = :type"),
              QStringLiteral("order by Posi")},
             {{QStringLiteral(":type"), applicationType}}, true, [&](platform::LocalQuery& q) {
                 BTS b(applicationType);
                 readRow(q, b, true);
                 rows.push_back(std::move(b));
             });
    return rows;
}

bool LocalToolButtonTable::selectButton(int32_t id, BTS& record) {
    bool found = false;
    runQuery(query_, {QStringLiteral("select * from tblToolButtons"), QStringLiteral("where ID = :id")},
             {{QStringLiteral(":id"), id}}, true, [&](platform::LocalQuery& q) {
                 if (found) return;
                 readRow(q, record, true);
                 found = true;
             });
    return found;
}

void LocalToolButtonTable::saveButton(BTS& b) {
    if (b.Deleted) {
        runQuery(query_, {QStringLiteral("delete from tblToolButtons"), QStringLiteral("where ID = :id")},
                 {{QStringLiteral(":id"), b.ID}}, false, noRows);
        return;
    }
    int updated = 0;
    runQuery(query_,
             {QStringLiteral("update tblToolButtons"),
              QStringLiteral("set Name = :name, Path = :path, Displayed = :displayed, Posi = :posi,"),
              QStringLiteral("IconPath = :icon, FunctionName = :function, Type = :type"), QStringLiteral("where ID = :id")},
             {{QStringLiteral(":name"), b.Name},
              {QStringLiteral(":path"), b.Path},
              {QStringLiteral(":displayed"), b.Displayed ? 1 : 0},
              {QStringLiteral(":posi"), b.Posi},
              {QStringLiteral(":icon"), b.IconPath},
              {QStringLiteral(":function"), b.FunctionName},
              {QStringLiteral(":type"), b.Type},
              {QStringLiteral(":id"), b.ID}},
             false, noRows, &updated);
    if (updated > 0) return;

    int32_t id = 200;
    runQuery(query_, {QStringLiteral("select max(ID) as Largest from tblToolButtons")}, {}, true,
             [&](platform::LocalQuery& q) {
                 const QVariant v = q.field(QStringLiteral("Largest"));
                 if (!v.isNull()) id = std::max<int32_t>(200, v.toInt() + 1);
             });
    runQuery(query_,
             {QStringLiteral("insert into tblToolButtons"),
              QStringLiteral("(ID, Name, Path, Displayed, CXDefault, Posi, IconPath, FunctionName, SQLDefault, Type)"),
              QStringLiteral("values (:id, :name, :path, :displayed, :cxdefault, :posi, :icon, :function, :sqldefault, :type)")},
             {{QStringLiteral(":id"), id},
              {QStringLiteral(":name"), b.Name},
              {QStringLiteral(":path"), b.Path},
              {QStringLiteral(":displayed"), b.Displayed ? 1 : 0},
              {QStringLiteral(":cxdefault"), b.CXDefault ? 1 : 0},
              {QStringLiteral(":posi"), b.Posi},
              {QStringLiteral(":icon"), b.IconPath},
              {QStringLiteral(":function"), b.FunctionName},
              {QStringLiteral(":sqldefault"), b.SQLDefault},
              {QStringLiteral(":type"), b.Type}},
             false, noRows);
    b.ID = id;
}

void LocalToolButtonTable::clearButtons() {
    runQuery(query_, {QStringLiteral("delete from tblToolButtons")}, {}, false, noRows);
}

// ---------------------------------------------------------------------------
// Started programs

StartedPrograms::StartedPrograms(QObject* parent) : QObject(parent) {}

StartedPrograms::~StartedPrograms() { closeAll(); }

TExeData* StartedPrograms::start(const QString& fileName, const QString& programPath, const QStringList& arguments) {
    const QFileInfo info(programPath);
    if (!info.isFile() || !info.isExecutable()) return nullptr;

    auto entry = std::make_unique<TExeData>(fileName);
    auto* process = new QProcess(this);
    process->setProgram(programPath);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    entry->Process = process;
    TExeData* raw = entry.get();
    connect(process, &QProcess::started, this, [raw, process] { raw->ProcessId = process->processId(); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) drop(process);
    });
    entries_.push_back(std::move(entry));
    process->start();
    return raw;
}

void StartedPrograms::drop(QProcess* process) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->Process == process) {
            entries_.erase(it);
            break;
        }
    }
    process->deleteLater();
}

TExeData* StartedPrograms::findRunning(const QString& fileName) const {
    for (const auto& e : entries_)
        if (e->FileName == fileName && e->Process && e->Process->state() != QProcess::NotRunning) return e.get();
    return nullptr;
}

void StartedPrograms::closeAll(int graceMs) {
    QDeadlineTimer deadline(graceMs);
    for (const auto& e : entries_)
        if (e->Process && e->Process->state() != QProcess::NotRunning) e->Process->terminate();
    for (const auto& e : entries_) {
        if (!e->Process || e->Process->state() == QProcess::NotRunning) continue;
        if (!e->Process->waitForFinished(std::max<qint64>(0, deadline.remainingTime()))) {
            e->Process->kill();
            e->Process->waitForFinished(500);
        }
    }
}

// ---------------------------------------------------------------------------
// Buttons

TToolbarButton97::TToolbarButton97(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
}

void TToolbarButton97::enterEvent(QEnterEvent* event) {
    QPalette p = palette();
    p.setColor(QPalette::Button, p.color(QPalette::Inactive, QPalette::Highlight));
    setPalette(p);
    setAutoFillBackground(true);
    QToolButton::enterEvent(event);
}

void TToolbarButton97::leaveEvent(QEvent* event) {
    QPalette p = palette();
    const QWidget* bar = parentWidget();
    p.setColor(QPalette::Button, bar ? bar->palette().color(QPalette::Button) : QPalette().color(QPalette::Button));
    setPalette(p);
    QToolButton::leaveEvent(event);
}

int32_t MapButtonToAccessRight(int32_t id, bool sqlMode) {
    if (sqlMode) return id;
    switch (id) {
    case 101: return 2;
    case 102: return 3;
    case 103: return 4;
    case 104: return 5;
    case 105: return 6;
    case 106: return 7;
    case 107: return 9;
    case 109: return 10;
    default: break;
    }
    if (id >= 100 && id <= 199) return id - 100;
    return 0;
}

QString LocalPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString ApplyToolPathRule(const QString& path) {
    if ((path.size() >= 2 && path.at(1) == QLatin1Char(':')) || path.startsWith(QLatin1Char('/'))) return LocalPath(path);
    return platform::programFolder() + LocalPath(path);
}

QString ToolProgramFileName(const QString& path) {
    qsizetype cut = -1;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) cut = i;
    }
    return path.mid(cut + 1);
}

QStringList ToolProgramArguments(std::optional<int32_t> clerkId, bool corporate) {
    QStringList args;
    if (clerkId) args << QStringLiteral("\\ClerkID=%1").arg(*clerkId);
    args << QStringLiteral("\\Palomir");
    if (corporate) args << QStringLiteral("\\OrvaneCorporate");
    return args;
}

namespace {

QMenu* toolMenuOf(QMenuBar* mainMenu) {
    if (!mainMenu) return nullptr;
    const QList<QAction*> top = mainMenu->actions();
    return top.size() >= 2 ? top.at(1)->menu() : nullptr;
}

int32_t tagOf(const QObject* o) { return o->property("Tag").toInt(); }

QString withoutFirstAmpersand(QString name) {
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp >= 0) name.remove(amp, 1);
    return name;
}

// Ctrl plus the character after the first '&'; lower-case ASCII and the
// characters up to 127 are shifted down by 32 (letters become capitals).
QKeySequence shortcutOf(const QString& name) {
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp + 1 >= name.size()) return {};
    int ch = name.at(amp + 1).unicode();
    if (ch >= 97 && ch <= 127) ch -= 32;
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(ch)));
}

QAction* makeEntry(ToolButtonHost& host, QObject* owner, const QString& name, const QString& hint, bool visible,
                   int32_t id) {
    auto* entry = new QAction(name, owner);
    entry->setToolTip(hint);
    entry->setStatusTip(hint);
    entry->setProperty("Tag", id);
    entry->setVisible(visible);
    entry->setEnabled(visible);
    QObject::connect(entry, &QAction::triggered, entry, [&host, id] { host.toolCommandClicked(id); });
    return entry;
}

} // namespace

void ClearToolButtons(QToolBar* bar) {
    if (!bar) return;
    const QList<QAction*> actions = bar->actions();
    for (QAction* a : actions) {
        bar->removeAction(a);
        if (a->parent() == bar) delete a;
    }
}

void RemoveToolMenuEntries(QMenuBar* mainMenu, QMenu* trayPopupMenu) {
    if (QMenu* menu = toolMenuOf(mainMenu)) {
        for (;;) {
            const QList<QAction*> entries = menu->actions();
            if (entries.isEmpty() || tagOf(entries.first()) <= 0) break;
            menu->removeAction(entries.first());
            delete entries.first();
        }
    }
    if (trayPopupMenu) {
        for (;;) {
            const QList<QAction*> entries = trayPopupMenu->actions();
            // An empty menu, or one without its anchor, stops the removal
            // instead of running past the end.
            if (entries.isEmpty() || entries.first()->objectName() == QLatin1String(kTrayToolAnchor)) break;
            trayPopupMenu->removeAction(entries.first());
            delete entries.first();
        }
    }
}

void AddToolMenuEntries(ToolButtonHost& host, const QString& name, const QString& hint, bool visible, int32_t id,
                        QMenuBar* mainMenu, QMenu* trayPopupMenu) {
    if (QMenu* menu = toolMenuOf(mainMenu)) {
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) continue;
            QAction* entry = makeEntry(host, menu, name, hint, visible, id);
            entry->setShortcut(shortcutOf(name));
            menu->insertAction(a, entry);
            break;
        }
    }
    if (trayPopupMenu) {
        for (QAction* a : trayPopupMenu->actions()) {
            if (a->objectName() != QLatin1String(kTrayToolAnchor)) continue;
            trayPopupMenu->insertAction(a, makeEntry(host, trayPopupMenu, name, hint, visible, id));
            break;
        }
    }
}

void LoadUserToolButtons(ToolButtonHost& host, QMenuBar* mainMenu, QMenu* trayPopupMenu) {
    QToolBar* bar = host.toolButtonBar();
    ClearToolButtons(bar);
    const bool barVisible = bar && !bar->isHidden();
    if (bar) bar->hide();
    RemoveToolMenuEntries(mainMenu, trayPopupMenu);

    const std::vector<BTS> rows = host.toolButtonTable().displayedRows();
    const bool logonRequired = host.clerkLogonRequired();
    const bool sqlMode = host.sqlMode();
    const auto rights = host.clerkAccessRights();
    const bool clerk = host.loggedOnClerkId().has_value();
    const bool trayOff =
        platform::SettingsStore::machine()
            .readInteger(QLatin1String(kSystemSettingsKey), QStringLiteral("SystemTrayUserInterfaceDisabled"))
            .value_or(0) != 0;

    for (const BTS& row : rows) {
        if (logonRequired) {
            if (!clerk || !rights) continue;
            // A right number outside the table restricts nothing: user-added
            // buttons in SQL mode carry IDs of 200 and more.
            const int32_t right = MapButtonToAccessRight(row.ID, sqlMode);
            if (right >= 0 && right < 50 && (*rights)[size_t(right)] == 1) continue;
        }
        if (!bar) break;
        auto* button = new TToolbarButton97(bar);
        button->setObjectName(QStringLiteral("ToolButton%1").arg(row.ID));

        const QString caption = withoutFirstAmpersand(row.Name);
        const QString hint = caption + QStringLiteral("...");
        button->setText(caption);
        button->setToolTip(hint);
        button->setIcon(ToolButtonPicture(row.IconPath));
        // Sized once its caption and picture are known: the caption is fitted
        // to the button.
        host.sizeToolButton(button);

        button->setTag(row.ID);
        const int32_t id = row.ID;
        QObject::connect(button, &QToolButton::clicked, button, [&host, id] { host.toolCommandClicked(id); });
        // Taken before the bar's layout takes the button in and hides it
        // until the next layout pass.
        const bool shown = button->isVisibleTo(bar);
        bar->addWidget(button);

        AddToolMenuEntries(host, row.Name, hint, shown, row.ID, mainMenu, trayOff ? nullptr : trayPopupMenu);
    }
    if (bar) bar->setVisible(barVisible);
}

void ToolButtonClick(ToolButtonHost& host, int32_t id) {
    BTS record(ApplicationType(host.sqlMode(), host.corporateFlag()));
    host.toolButtonTable().selectButton(id, record);
    switch (record.Type) {
    case ToolTypeDLL:
        host.invokeModuleDialog(record.FunctionName, ApplyToolPathRule(record.Path));
        break;
    case ToolTypeEXE:
        LaunchToolProgram(host, ApplyToolPathRule(record.Path));
        break;
    default:
        if (id == 4 || id == 40) host.openDialog(7, 0);
        else if (id == 17 || id == 48) host.openDialog(9, 0);
        break;
    }
}

void LaunchToolProgram(ToolButtonHost& host, const QString& programPath) {
    const QString fileName = ToolProgramFileName(programPath);
    StartedPrograms& programs = host.startedPrograms();
    // A program still running from an earlier click keeps its own command
    // line; a window of another process cannot be raised from here, so the
    // second click only declines to start a second copy.
    if (programs.findRunning(fileName)) return;
    programs.start(fileName, LocalPath(programPath), ToolProgramArguments(host.loggedOnClerkId(), host.corporateFlag()));
}

void RunToolButtonStatement(platform::LocalQuery& q, const QStringList& lines, const QVariantMap& binds, bool rows,
                            const std::function<void(platform::LocalQuery&)>& read, int* affected) {
    runQuery(q, lines, binds, rows, [&](platform::LocalQuery& row) { if (read) read(row); }, affected);
}

} // namespace components
