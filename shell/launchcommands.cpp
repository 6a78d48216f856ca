#include "shell/launchcommands.h"

#include <QMetaObject>

#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/localipc.h"
#include "platform/translate.h"
#include "services/modulebinder.h"
#include "services/registry.h"

namespace shell {

bool IsLaunchCommand(int32_t command) { return (command >= 1 && command <= 7) || command == 9 || command == 10; }

QString InvalidLaunchDialogText(int32_t command, int32_t data) {
    return QStringLiteral("Invalid Launch Dialog Command, ") + QString::number(command) + QStringLiteral(" ,") +
           QString::number(data);
}

namespace {
// A launch frame is 8 bytes; a few short frames of other kinds are still
// read and ignored, anything longer ends its connection.
platform::LocalEndpointLimits launchEndpointLimits() {
    platform::LocalEndpointLimits limits;
    limits.maxPayload = 256;
    return limits;
}
} // namespace

LaunchCommands::LaunchCommands(LaunchCommandHost& host, QObject* parent)
    : QObject(parent), host_(host),
      endpoint_(std::make_unique<platform::LocalEndpoint>(QString::fromLatin1(kMainWindowClass),
                                                          launchEndpointLimits())) {
    connect(endpoint_.get(), &platform::LocalEndpoint::messageReceived, this, &LaunchCommands::onMessage);
}

LaunchCommands::~LaunchCommands() = default;

bool LaunchCommands::listen() { return endpoint_->listen(); }
void LaunchCommands::close() {
    endpoint_->close();
    pending_.clear();
}
bool LaunchCommands::isListening() const { return endpoint_->isListening(); }

void LaunchCommands::onMessage(quint32 kind, const QByteArray& payload) {
    int32_t command = 0, data = 0;
    if (kind != WM_LAUNCH_DIALOG || !DecodeLaunchDialog(payload, command, data)) return;
    if (int(pending_.size()) >= kPendingLaunchLimit) {
        if (dropped_++ == 0)
            platform::postActivity(QStringLiteral("Launch commands arrive faster than they are carried out; "
                                                  "later ones are dropped"));
        return;
    }
    pending_.emplace_back(command, data);
    // Out of the socket's read handler first: a command may run a modal loop.
    if (runScheduled_) return;
    runScheduled_ = true;
    QMetaObject::invokeMethod(this, &LaunchCommands::runPending, Qt::QueuedConnection);
}

void LaunchCommands::runPending() {
    runScheduled_ = false;
    if (pending_.empty()) return;
    // A command with a dialog or box open runs that form's loop. The next
    // command is carried out inside it and finds the modal form active: a
    // setup dialog's command brings that form to the front and opens
    // nothing, quit refuses with its warning. A command that arrives while
    // no modal form stands (or while such a warning is up) waits for the one
    // running to return.
    const bool inside = running_;
    if (inside && (runningInside_ || !host_.modalFormActive())) return;
    const auto [command, data] = pending_.front();
    pending_.pop_front();
    bool& flag = inside ? runningInside_ : running_;
    flag = true;
    LaunchDialogMsg(command, data);
    flag = false;
    if (pending_.empty() && dropped_ > 0) {
        platform::postActivity(QStringLiteral("%1 launch commands were dropped").arg(dropped_));
        dropped_ = 0;
    }
    if (!pending_.empty() && !runScheduled_) {
        runScheduled_ = true;
        QMetaObject::invokeMethod(this, &LaunchCommands::runPending, Qt::QueuedConnection);
    }
}

void LaunchCommands::LaunchDialogMsg(int32_t command, int32_t data) {
    if (host_.sqlMode() || !IsLaunchCommand(command)) {
        platform::postActivity(InvalidLaunchDialogText(command, data), platform::Listed);
        return;
    }
    OpenDialog(command, data);
}

void LaunchCommands::OpenDialog(int32_t command, int32_t data) {
    if (command >= lcKeypads && command <= lcSystem) {
        host_.openSetupDialog(command);
    } else if (command == lcQuit) {
        quit(data);
    } else if (command == lcActivityWindow) {
        host_.setActivityWindowAlone(data != 0);
    }
}

void LaunchCommands::quit(int32_t data) {
    if (!host_.closeModuleDialogs() || host_.modalFormActive()) {
        host_.showWarning(platform::TranslateText(QStringLiteral("Close all dialogs before exiting!")),
                          platform::TranslateText(QStringLiteral("Warning")));
        return;
    }
    if (data == 0 && !host_.confirm(platform::TranslateText(QStringLiteral("Are you sure you wish to Quit?")))) return;
    host_.saveWindowLayout();
    host_.terminateApplication();
}

void LaunchCommands::PostModemReset(int32_t portIndex) {
    QMetaObject::invokeMethod(this, [this, portIndex] { host_.modemReset(portIndex); }, Qt::QueuedConnection);
}

void LaunchCommands::PostMenuChanged() {
    // The menu switch has already happened; the message only lets the event
    // loop run once before anything else looks at the menu.
    QMetaObject::invokeMethod(this, [] {}, Qt::QueuedConnection);
}

void RequestExchangeSales() {
    using Fn = void (*)();
    static bool tried = false;
    static Fn fn = nullptr;
    if (!tried) {
        tried = true;
        fn = reinterpret_cast<Fn>(services::LoadDataAccessFunction("RequestKelvoSQLExchangeSalesProcess"));
    }
    if (fn) fn();
}

bool WriteForceDeviceOnline(bool checked) {
    return services::WriteRegInteger(QStringLiteral("ForceDeviceOnline"), checked ? 1 : 0, services::regsection::SystemSettings,
                           services::HKEY_LOCAL_MACHINE);
}

} // namespace shell
