#include "shell/startup.h"

#include "components/htmlhelp.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "components/htmlhelp.h"
#include "components/toolbuttons.h"
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "setup/rpl/tilltextfile.h"
#include "services/activityqueue.h"
#include "services/backofficestart.h"
#include "shell/editions.h"
#include "shell/fmain.h"
#include "services/onlyonerunning.h"
#include "services/programhooks.h"
#include "services/registry.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/datedfiles.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"
#include "tillstore/prompttexts.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/workrecords.h"

namespace shell {


namespace {

QString aliasFolder;
uint8_t tradingDateBytes[tillstore::TradingDateStruct::Size];
std::unique_ptr<components::StartedPrograms> launchedPrograms;
std::atomic<bool> closeRequested{false};

constexpr int TillTextEntrySize = setup::rpl::TillTextEntrySize;
constexpr int RemoteTillEntry = 66;

// The platform draws no box where nobody can click it away: a headless run
// gets the text on its error output instead.
void showBox(const QString& caption, const QString& text, QMessageBox::Icon icon) {
    if (!DisplayPresent()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

// A hook nobody filled is said at every start on the error output, so a
// part left out of the program is seen, not forgotten.
void reportEmptyHooks() {
    for (const QString& name : platform::EmptyHooks())
        std::fprintf(stderr, "%s%s\n", EmptyHookText, qPrintable(name));
}

void startupExitSteps() {
    if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
        stores->SaveOnExit();
        tillstore::RecordStores::install(nullptr);
    }
    if (launchedPrograms) {
        try {
            launchedPrograms->closeAll();
        } catch (...) {
            // The program is ending: a program that cannot be closed is left to itself.
        }
        launchedPrograms.reset();
    }
    if (services::Hooks().unloadLoadedLibraries) services::Hooks().unloadLoadedLibraries();
}

} // namespace

CommandLineSwitches ParseCommandLine(const QStringList& arguments) {
    CommandLineSwitches s;
    for (const QString& arg : arguments) {
        const QString a = arg.toLower();
        if (a == QLatin1String("/maud")) {
            s.shortAuditJournals = true;
            s.cxdbAlias = true;
        } else if (a == QLatin1String("/novel")) {
            s.cxdbAlias = true;
        } else if (a == QLatin1String("/localreg")) {
            s.settingsInSystemFolder = true;
        }
    }
    return s;
}

QString AliasFolder() { return aliasFolder; }

tillstore::TradingDateStruct TradingDateRecord() {
    return tillstore::TradingDateStruct(platform::ByteView(tradingDateBytes, sizeof tradingDateBytes));
}

components::StartedPrograms* LaunchedPrograms() { return launchedPrograms.get(); }

QString ExecutableBaseName(const QString& executablePath) { return QFileInfo(executablePath).completeBaseName(); }

// The till text file's rules live with the RPL exchange, which writes it too.
void FillTillTextDefaults(int first, int end, int handle) { setup::rpl::FillTillTextDefaults(first, end, handle); }

void ExtendTillTextFile(int handle) { setup::rpl::ExtendTillTextFile(handle); }

QString GetCurrencySymbol() { return platform::fromCp1252(setup::rpl::GetCurrencySymbol()); }

void PrepareTillTextFile() {
    const QString name = tillstore::BaseName() + QStringLiteral(".int");
    int handle = tillstore::OpenProgramFile(name, O_RDWR | O_CREAT, platform::ShareMode::Exclusive);
    if (handle < 0) return;
    ExtendTillTextFile(handle);
    char entry[TillTextEntrySize];
    platform::FileLayer& f = platform::files();
    if (f.seek(handle, qint64(RemoteTillEntry) * TillTextEntrySize) >= 0 &&
        platform::readExact(handle, entry, TillTextEntrySize) && entry[0] == ' ' && entry[1] == '\0') {
        static const char remote[] = "No remote till";  // with its zero, 15 bytes: the last byte stays
        std::memcpy(entry, remote, sizeof remote);
        if (f.seek(handle, qint64(RemoteTillEntry) * TillTextEntrySize) >= 0)
            platform::writeExact(handle, entry, TillTextEntrySize);
    }
    f.close(handle);
}

void PrepareTradingDateFile() {
    // A file that cannot be read or created leaves the cleared record.
    tillstore::LoadTradingDateFile(TradingDateRecord());
}

void PrepareButtonUpdateFile() {
    int handle = tillstore::OpenProgramFile(tillstore::ButtonUpdateFileName(), O_RDWR | O_CREAT,
                                            platform::ShareMode::DenyNone);
    if (handle >= 0) platform::files().close(handle);
}

void RequestProgramClose() {
    closeRequested = true;
    QCoreApplication::exit(0);
}

bool ProgramCloseRequested() { return closeRequested.load(); }

std::unique_ptr<TfrmMain> StartProgram(const QStringList& arguments) {
    // The shutdown of an earlier run in this process left the main-thread
    // calls refused and the port events muted: this run's workers and ports
    // are served again.
    platform::resumeRunning();
    // So is the back office: this run starts it afresh.
    services::ResetBackOfficeStart();
    ShuttingDown = 0;
    services::ProgramHooks& hooks = services::Hooks();
    const QString executableName = ExecutableBaseName(QCoreApplication::applicationFilePath());
    const Edition edition = EditionOf(executableName);
    SetProgramTitle(edition.title);
    tillstore::SetBaseName(edition.baseName);
    tillstore::SetRecordFileTitle(edition.title + QStringLiteral(" system file "));
    if (hooks.setDataAccessLibraryPath)
        hooks.setDataAccessLibraryPath(platform::programFolder() + QStringLiteral("Quenby.dll"));
    components::HelpFileName() = platform::programFolder() + QStringLiteral("CorvixHelp.chm");

    const CommandLineSwitches switches = ParseCommandLine(arguments);
    tillstore::SetShortAuditJournalNames(switches.shortAuditJournals);
    tillstore::SetSettingsInSystemFolder(switches.settingsInSystemFolder);
    aliasFolder = platform::programFolder() +
                  (switches.cxdbAlias ? QStringLiteral("CXDB/") : QStringLiteral("Corvix32DB/"));
    // The local database opens in this folder (its connection reads it
    // through AliasFolder).
    platform::makeOwnerFolder(aliasFolder);

    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    settings.SetDefaults();
    services::DetailedLogging = false;
    PrepareTillTextFile();
    tillstore::LoadSystemSettings(settings);
    ReadLinkVersion(settings);
    PrepareTradingDateFile();
    PrepareButtonUpdateFile();
    tillstore::EnsureLevyFile();

    launchedPrograms = std::make_unique<components::StartedPrograms>();
    if (hooks.createLoadedLibraries) hooks.createLoadedLibraries();

    services::CreateActivityQueue();
    services::PostActivityLine(
        tillstore::BaseName() + QStringLiteral(" Startup, version ") + tillstore::ProgramVersionText(),
        platform::ActivityFlags{
            .transient = false, .replacePrevious = false, .show = services::DetailedLogging.load(), .mainList = false});
    // What was posted before there was a queue (the files and settings
    // read above) is shown and journalled too.
    for (const QString& early : platform::takeUnsunkActivity()) services::PostActivityLine(early, platform::MainListed);

    tillstore::RecordStores::install(tillstore::RecordStores::Create());

    QGuiApplication::setApplicationDisplayName(tillstore::BaseName());
    const bool trayEnabled =
        services::ReadRegInteger(QStringLiteral("SystemTrayEnabled"), services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE, 0) != 0;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvix"));

    auto window = std::make_unique<TfrmMain>();
    window->FormCreate();
    reportEmptyHooks();
    if (!trayEnabled && settings.clerkLogonAtServer() == 0) window->show();
    if (hooks.showLogon) hooks.showLogon();
    return window;
}

void EndProgram() { startupExitSteps(); }

namespace {
// Nothing has started yet: the reason goes to stderr and into the journal
// of the program folder, and to a box when there is a display.
void refuseWithoutInstanceLock(const services::InstanceCheck& instance) {
    const QString text = QStringLiteral("The single-instance lock %1 cannot be created (%2); the program does not "
                                        "start, so that no second copy can run over the same data files and till "
                                        "ports")
                             .arg(instance.lockPath, instance.failure);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    platform::makeOwnerFolder(platform::programFolder());
    services::CreateActivityQueue();
    services::PostActivityLine(text, platform::MainListed);
    services::FlushActivityWindowQueue(false);
    services::DestroyActivityQueue();
    if (DisplayPresent()) showBox(QStringLiteral("Error"), text, QMessageBox::Critical);
}
} // namespace

int RunProgram(QApplication& app) {
    const QString executableName = ExecutableBaseName(QCoreApplication::applicationFilePath());

    // Everything the program creates is its owner's alone.
    ::umask(077);
    const QString folder = platform::programFolder();
    const services::InstanceCheck instance = services::OnlyOneRunning(executableName);
    if (instance.result == services::InstanceCheck::AlreadyRunning) {
        showBox(QStringLiteral("Error"), QString::fromLatin1(AlreadyRunningText), QMessageBox::Warning);
        return 0;
    }
    if (instance.result == services::InstanceCheck::NoLock) {
        refuseWithoutInstanceLock(instance);
        return 1;
    }

    platform::makeOwnerFolder(folder);
    // Only this instance writes here now: what an interrupted replace left
    // behind goes (the file it was meant to replace is still whole).
    QStringList interrupted = platform::removeInterruptedReplaces(platform::programFolder());
    interrupted += platform::removeInterruptedReplaces(platform::SettingsStore::folder());
    for (const QString& name : interrupted)
        platform::postActivity(QStringLiteral("Removed %1, left by an interrupted write").arg(name));

    try {
        std::unique_ptr<TfrmMain> window = StartProgram(app.arguments());
        // A close request taken inside the logon window's loop ended that
        // loop only; it ends the program as well.
        if (!ProgramCloseRequested()) app.exec();
        window.reset();
    } catch (const std::exception& e) {
        showBox(QGuiApplication::applicationDisplayName(), QString::fromLocal8Bit(e.what()), QMessageBox::Critical);
    } catch (...) {
        showBox(QGuiApplication::applicationDisplayName(), QStringLiteral("Unknown exception"), QMessageBox::Critical);
    }
    EndProgram();
    return 0;
}

} // namespace shell
