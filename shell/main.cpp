// Program entry of the site server.
#include <csignal>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>

#include "localdb/localdata.h"
#include "localdb/localtablemaint.h"
#include "localdb/seedsources.h"
#include "localdb/writers.h"
#include "platform/libraries.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "shell/fMainLaunch.h"
#include "shell/fMainWiring.h"
#include "shell/kmbridge.h"
#include "shell/modulebinder.h"
#include "shell/modulelaunch.h"
#include "shell/programhooks.h"
#include "shell/startup.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Without a display the main window runs on the offscreen platform, so the
// server behaves the same on a headless machine.
void chooseDisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// SIGTERM and SIGINT are the platform's close request: they reach the event
// loop through a socket pair and end it in order. A starter may hand them to
// us blocked; once the handlers are in place they are unblocked, so a close
// request that came early is taken, not lost.
void takeCloseRequests() {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// The local database as the main window uses it: the connection, the
// general query and the seeding of newly made tables from the record stores.
struct LocalDatabase final : shell::PluCostQueries {
    explicit LocalDatabase(const QString& aliasFolder) : data(aliasFolder) {}

    void exec(const QString& sql) override {
        data.qryGeneral.Close();
        data.qryGeneral.clear();
        data.qryGeneral.add(sql);
        data.qryGeneral.ExecSQL();
    }
    void forEachIdCost(const QString& sql, const std::function<void(int32_t, int32_t)>& row) override {
        auto& q = data.qryGeneral;
        q.Close();
        q.clear();
        q.add(sql);
        q.Open();
        while (!q.eof()) {
            row(q.field(QStringLiteral("ID")).toInt(), q.field(QStringLiteral("Cost")).toInt());
            q.Next();
        }
        q.Close();
    }
    void savePlu(const uint8_t* record, int32_t id) override {
        const uint16_t size = tillstore::SpecOf(tillstore::StoreKind::PLU).recordSize;
        QByteArray copy(reinterpret_cast<const char*>(record), size);
        localdb::SavePLUToDB(data.qryGeneral2, platform::ByteView(copy), id);
    }

    localdb::LocalData data;
};
std::unique_ptr<LocalDatabase> localDatabase;

// What the program's start-up and main window reach in the layers above the
// shell. Parts that are not in this program yet stay empty and are skipped.
void installProgramHooks() {
    namespace SQL = updates::SQLDataAccessCore;
    shell::ProgramHooks& h = shell::Hooks();
    // Every library the shell binds goes through the one binder.
    shell::SetModuleBinder(shell::ModuleBinder{
        [](const char* exportName, const QString& library, bool quiet) {
            return SQL::LoadFunction(exportName, library, quiet);
        },
        SQL::LoadedLibraries,
        SQL::LoadDataAccessFunction,
    });
    SQL::SetLibraryReleaser(platform::unloadLibrary);
    h.kitchenMonitorInit = [] { return shell::KMInit(nullptr); };
    h.modifyDialogsOpen = [] { return !shell::ModuleLauncher::CloseModuleDialogs(); };
    h.setDataAccessLibraryPath = updates::SetDataAccessLibraryPath;
    h.createLoadedLibraries = SQL::CreateLoadedLibraries;
    h.unloadLoadedLibraries = SQL::UnloadLoadedLibraries;
    h.sqlEditionSetup = [] {
        SQL::LoadDLL(updates::DataAccessLibraryPath());
        SQL::SetUpdateInformation2();
    };
    h.reportUpdateState = [](bool anyBit) { SQL::UpdateState(anyBit ? 1 : 0, 0); };
    h.lorvetCheckVersion = SQL::LorvetCheckVersion;
    h.lorvetInit = SQL::LorvetInit;
    h.lorvetFinit = SQL::LorvetFinit;
    h.reportTillOffline = [](uint16_t tillId) {
        SQL::TillInformation info;
        info.screenSnoop = QStringLiteral("N");
        SQL::TillInformationSet(tillId, info);
    };
    h.buildLocalTables = [](bool kitchenMonitor) {
        localDatabase = std::make_unique<LocalDatabase>(shell::AliasFolder());
        localDatabase->data.Connect();
        localdb::StoreSources sources;
        sources.SetEditionLevel(shell::EditionLevel());
        if (auto* stores = tillstore::RecordStores::instance()) sources.UseRecordStores(*stores);
        sources.SetSettingsBlock(tillstore::SystemSettings().view());
        sources.SetKitchenMonitor([kitchenMonitor] { return kitchenMonitor; });
        localdb::UpgradeLocalTables(localDatabase->data, sources);
    };
    h.pluCostQueries = []() -> shell::PluCostQueries* { return localDatabase.get(); };
    h.closeLocalDatabase = [] { localDatabase.reset(); };
    shell::SetLogonDatabase(
        []() -> platform::LocalDatabase* { return localDatabase ? &localDatabase->data.Database1 : nullptr; });
    shell::MainWindowServices& services = shell::MainServices();
    services.generalQuery = []() -> platform::LocalQuery* {
        return localDatabase ? &localDatabase->data.qryGeneral : nullptr;
    };
    services.openFerrow = SQL::OpenFerrow;
}

void unblockCloseRequests() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    chooseDisplay();
    takeCloseRequests();
    QApplication app(argc, argv);
    platform::setProgramFolder(platform::defaultProgramFolder());
    platform::SettingsStore::reset();
    installProgramHooks();

    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::exit(0);
    });
    unblockCloseRequests();

    const int rc = shell::RunProgram(app);
    platform::beginShutdown();
    platform::unloadLibraries();
    return rc;
}
