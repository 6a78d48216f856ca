// Program entry of the site server.
#include <csignal>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>

#include "framework/db/setupstep.h"
#include "objects/venue/programinstall.h"
#include "platform/gatheredlog.h"
#include "platform/libraries.h"
#include "platform/localzone.h"
#include "platform/mainthread.h"
#include "platform/painting.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "shell/entry/programinstall.h"
#include "shell/logon.h"
#include "shell/startup.h"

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

void unblockCloseRequests() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    platform::settleLocalTimeZone();
    // A commit's log pages go to the local database's log in one write.
    platform::InstallGatheredLogWrites();
    chooseDisplay();
    takeCloseRequests();
    QApplication app(argc, argv);
    platform::settleRasterFills();
    platform::setProgramFolder(platform::defaultProgramFolder());
    platform::SettingsStore::reset();
    if (app.arguments().contains(QLatin1String(shell::kSetMasterPasswordOption)))
        return shell::SetMasterPasswordFromTerminal();
    if (app.arguments().contains(QLatin1String(framework::db::kSetupBackOfficeOption))) {
        // The set-up step creates the tables the business units declare:
        // every unit the running program reads the back office through
        // (the program itself declares them as it installs each unit).
        shell::DeclareBackOfficeTables();
        // The step writes this computer's workstation row as the start does.
        objects::InstallWorkstationDiscovery();
        return framework::db::SetupBackOfficeFromArguments(app.arguments());
    }
    shell::InstallProgram();

    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &c, 1);
        shell::RequestProgramClose();
    });
    unblockCloseRequests();

    const int rc = shell::RunProgram(app);
    platform::beginShutdown();
    platform::unloadLibraries();
    return rc;
}
