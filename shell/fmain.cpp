#include "shell/fMainWiring.h"
#include "shell/fmain.h"

#include <chrono>
#include <map>
#include <optional>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include "components/fTillTest.h"
#include "components/htmlhelp.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "services/backofficestart.h"
#include "shell/editions.h"
#include "shell/fMainLaunch.h"
#include "shell/fMainUi.h"
#include "services/programhooks.h"
#include "services/registry.h"
#include "services/workers.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/updateflags.h"

namespace shell {

namespace {

TfrmMain* mainWindow = nullptr;

const QString SystemSection = services::regsection::SystemSettings;

bool sqlMode() { return tillstore::SystemSettings().sqlMode() != 0; }

template <typename Fn, typename... Args>
void call(const Fn& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

// Flags of a till record the till walk at start-up normalises.
constexpr size_t TillIdOffset = 0;
constexpr size_t ScheduledPriceLevelOffset = 2119; // becomes -1
constexpr size_t ScheduledKeypadOffset = 5628;     // at most 0
constexpr size_t DSaleCounterOffset = 96;          // 1 when set
constexpr size_t TillUpdateWords = 20;    // kinds 0 to 15: at most 1
constexpr size_t TillOnlineByte = 19;

// The timer's guarded work: a step that throws is posted and the next tick
// runs normally.
void runPeriodicWork(int timerIntervalMs) {
    try {
        if (!sqlMode()) call(services::Hooks().processTillUpdateRound, timerIntervalMs);
    } catch (const std::exception&) {
        services::PostActivityLine(QStringLiteral("Exception while processing timer1 event"), platform::Ordinary);
    }
}

} // namespace

const std::bitset<256>& EthernetMessageTypeSet() {
    static const std::bitset<256> set = [] {
        std::bitset<256> s;
        for (int t : {0, 4, 10, 65, 66, 81, 138}) s.set(size_t(t));
        return s;
    }();
    return set;
}

std::recursive_mutex& ClerksLock() { return services::MainState().clerksLock; }

TfrmMain* MainWindow() { return mainWindow; }

bool DisplayPresent() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void SaveGlobalSettings() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    if (s.sqlMode()) call(services::Hooks().reportUpdateState, s.updateOptions() != 0);
    tillstore::SaveSystemSettings(s);
}

TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner), state(services::MainState()) {
    setObjectName(QStringLiteral("frmMain"));
    // A new window starts from the switches' defaults, whatever an earlier
    // window of the process left in the state.
    forceDeviceOnline = salesChecked = detailChecked = false;
    statusbarResetTime = 0;
    statusbarLastReset = 0;
    saleStatsTotal = 0;
    saleStatsSales = 0;
    noTillResets = services::ReadRegInteger(QStringLiteral("SystemNoTillResets"), SystemSection, services::HKEY_LOCAL_MACHINE, 0) != 0;
    noRamUpdates = services::ReadRegInteger(QStringLiteral("SystemNoRAMUpdates"), SystemSection, services::HKEY_LOCAL_MACHINE, 0) != 0;
    trayEnabled = services::ReadRegInteger(QStringLiteral("SystemTrayEnabled"), SystemSection, services::HKEY_LOCAL_MACHINE, 0) != 0;
    timeAttendanceInterval =
        int32_t(services::ReadRegFloat(QStringLiteral("M_Interval"), services::regsection::TimeAttendance, services::HKEY_LOCAL_MACHINE));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::onTimer);

    // Without a display nobody can answer a box: the question is answered No
    // and the warning journalled instead, so no loop waits for a click.
    confirm = [this](const QString& text) {
        if (!DisplayPresent()) {
            services::PostActivityLine(text + QStringLiteral(" - answered No: there is no display to ask on"),
                                       platform::MainListed);
            return false;
        }
        return QMessageBox::question(this, QGuiApplication::applicationDisplayName(), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    warn = [this](const QString& text, const QString& caption) {
        if (!DisplayPresent()) {
            services::PostActivityLine(caption + QStringLiteral(": ") + text, platform::MainListed);
            return;
        }
        QMessageBox::warning(this, caption, text);
    };
    mainWindow = this;
    AttachMainUi(*this);
    launch_ = std::make_unique<MainWindowLaunch>(*this);
    view_ = MakeMainWindowView(*this);
    state.view = view_.get();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
    if (state.view == view_.get()) state.view = nullptr;
    if (mainWindow == this) mainWindow = nullptr;
}

void ApplySQLEditionSettings(TfrmMain* window) {
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const bool s = settings.sqlMode() != 0;
    if (s)
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) stores->SetSqlModeMemoryOnly();
    if (window) {
        window->pluNotesVisible = !s;
        window->tableRestoreVisible = s;
        window->requestUpdatesVisible = s;
    }
    if (!s) return;
    call(services::Hooks().sqlEditionSetup);
    SaveGlobalSettings();
    // The back office's card options read as their defaults until it has
    // given them, as for options it does not give: once the back-office
    // start is done they are read on its worker and copied in (and saved)
    // on the main thread. The tills that came online before the back
    // office was reached are reported to it then too.
    tillstore::ApplyBackOfficeCardSettings(settings, [](int) -> std::optional<QString> { return std::nullopt; });
    services::WhenBackOfficeStarted([] {
        if (tillstore::TActiveTills* online = tillstore::OnlineTills()) online->ReportToBackOffice();
        std::map<int, std::optional<QString>> options;
        tillstore::SystemSettingsStruct scratch;
        tillstore::ApplyBackOfficeCardSettings(scratch, [&options](int option) -> std::optional<QString> {
            const auto& lookup = services::Hooks().systemOption;
            return options[option] = lookup ? lookup(option) : std::nullopt;
        });
        platform::runOnMain([&options] {
            tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
            tillstore::ApplyBackOfficeCardSettings(block, [&options](int option) { return options[option]; });
            tillstore::SaveSystemSettings(block);
        });
    });
    services::StartBackOfficeSteps();
}

void TfrmMain::ApplySQLEditionSettings() { shell::ApplySQLEditionSettings(this); }

void TfrmMain::FormCreate() {
    if (created_) return;
    created_ = true;
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();

    (void)EthernetMessageTypeSet();
    trayHint = tillstore::BaseName() + QStringLiteral(" v") + tillstore::ProgramVersionText();
    call(services::Hooks().setDataAccessLibraryPath, platform::programFolder() + QStringLiteral("Quenby.dll"));
    ApplySQLEditionSettings();

    forceDeviceOnlineVisible = settings.sqlMode() != 0;
    forceDeviceOnline = forceDeviceOnlineVisible &&
                        services::ReadRegInteger(QStringLiteral("ForceDeviceOnline"), SystemSection, services::HKEY_LOCAL_MACHINE, 0) != 0;

    kitchenMonitorAnswered = services::Hooks().kitchenMonitorInit ? services::Hooks().kitchenMonitorInit() : false;

    try {
        call(services::Hooks().buildLocalTables, kitchenMonitorAnswered);
    } catch (const std::exception& e) {
        services::PostActivityLine(QStringLiteral("Exception in FormCreate ") + QString::fromLocal8Bit(e.what()),
                                   platform::Ordinary);
    }

    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    PluCostQueries* costs = services::Hooks().pluCostQueries ? services::Hooks().pluCostQueries() : nullptr;
    UpgradeSettingsOnNewVersion(settings, stores ? &stores->store(tillstore::StoreKind::PLU) : nullptr, costs,
                                StoredDataOfThisStart());
    tillstore::SaveSystemSettings(settings);

    communicationsResult = StartServer();
    launch_->Started();

    splitATW = services::ReadRegInteger(QStringLiteral("SplitATW"), SystemSection, services::HKEY_LOCAL_MACHINE, 0) != 0;
    MainUiCreated(*this);
    Timer1->start();
}

void TfrmMain::WalkTillRecords(tillstore::ListStruct& tills) {
    const uint16_t recordSize = tillstore::SpecOf(tillstore::StoreKind::Till).recordSize;
    tillstore::GroupedWrites group(tills);  // one change of the file for the walk
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* stored = tills.Next(cursor)) {
        QByteArray copy(reinterpret_cast<const char*>(stored), recordSize);
        platform::ByteView rec(copy);
        if (rec.u16(TillIdOffset) == 0) break;
        bool changed = false;
        if (rec.i32(ScheduledPriceLevelOffset) != -1) {
            rec.setI32(ScheduledPriceLevelOffset, -1);
            changed = true;
        }
        if (rec.i32(ScheduledKeypadOffset) > 0) {
            rec.setI32(ScheduledKeypadOffset, 0);
            changed = true;
        }
        if (rec.u32(DSaleCounterOffset) > 1) {
            rec.setU32(DSaleCounterOffset, 1);
            changed = true;
        }
        for (size_t kind = 0; kind < 16; ++kind) {
            const size_t off = TillUpdateWords + 4 * kind;
            if (rec.u32(off) > 1) {
                rec.setU32(off, 1);
                changed = true;
            }
        }
        // Written back at its own place: the walk's cursor is its slot, so
        // no search of the list for its key is needed.
        if (changed) tills.PutRecord(uint32_t(cursor), copy.constData(), 0, 0, true);
    }
}

int TfrmMain::StartServer() {
    call(services::Hooks().clearPortSlots);
    QGuiApplication::setApplicationDisplayName(tillstore::BaseName());
    if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) WalkTillRecords(stores->tills());
    ShowUpdateMenuChecks();
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    salesChecked = settings.salesIntake() != 0;
    detailChecked = settings.detailedReceipts() != 0;
    call(services::Hooks().lorvetCheckVersion);
    call(services::Hooks().lorvetInit);
    components::CreateTillTestData();   // before the links can report a test message
    return services::Hooks().startCommunications ? services::Hooks().startCommunications(3) : 0;
}

void TfrmMain::ShowUpdateMenuChecks() {
    const uint16_t w = tillstore::SystemSettings().updateOptions();
    for (int bit = 1; bit <= 4; ++bit) updateChecks[size_t(bit)] = (w >> bit) & 1;
    updateChecks[0] = updateChecks[1] && updateChecks[2] && updateChecks[3] && updateChecks[4];
    if (TfrmMainUi* ui = MainUi()) ui->ShowUpdateMenuChecks();
}

void TfrmMain::CheckSelectiveUpdateItems(uint16_t word) {
    for (int bit = 1; bit <= 4; ++bit) updateChecks[size_t(bit)] = (word >> bit) & 1;
    if (TfrmMainUi* ui = MainUi()) ui->CheckSelectiveUpdateItems(word);
}

void TfrmMain::OpenDialog(int32_t command, int32_t data) { launch_->launchCommands().OpenDialog(command, data); }

void TfrmMain::onTimer() {
    // Held off while a step runs, so ticks never overlap.
    Timer1->stop();
    SyncSalesMenuCheck(*this);
    runPeriodicWork(Timer1->interval());
    call(services::Hooks().mainTimerTick);
    services::FlushActivityWindowQueue(true);
    // Member changes leave the whole till store to be written here, once.
    tillstore::SaveRequestedTillStore();
    Timer1->start();
}

bool TfrmMain::FormCloseQuery() {
    if (services::Hooks().modifyDialogsOpen && services::Hooks().modifyDialogsOpen()) {
        warn(platform::TranslateText(QStringLiteral("Close all Modify dialods before exiting!")),
             platform::TranslateText(QStringLiteral("Warning")));
        return false;
    }
    if (confirm(platform::TranslateText(QStringLiteral("Are you sure you wish to Quit?")))) return true;
    call(services::Hooks().showLogon);
    return false;
}

void TfrmMain::Exit1Click() {
    if (services::Hooks().modifyDialogsOpen && services::Hooks().modifyDialogsOpen()) {
        warn(platform::TranslateText(QStringLiteral("Close all Modify dialods before exiting!")),
             platform::TranslateText(QStringLiteral("Warning")));
        return;
    }
    if (!confirm(platform::TranslateText(QStringLiteral("Are you sure you wish to Quit?")))) return;
    SaveMainWindowLayout();
    closeAllowed_ = true;
    QCoreApplication::exit(0);
}

void TfrmMain::Exit2Click() {
    SaveMainWindowLayout();
    closeAllowed_ = true;
    QCoreApplication::exit(0);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (closeAllowed_ || FormCloseQuery()) {
        if (!closeAllowed_) SaveMainWindowLayout();
        closeAllowed_ = true;
        event->accept();
        QCoreApplication::exit(0);
    } else {
        event->ignore();
    }
}

void TfrmMain::FormDestroy() {
    if (destroyed_ || !created_) {
        destroyed_ = true;
        return;
    }
    destroyed_ = true;
    services::ProgramHooks& hooks = services::Hooks();

    Timer1->stop();
    launch_->Stopping();
    ShuttingDown = 1;
    // Workers waiting on the main thread are released, so they can be joined.
    platform::beginShutdown();
    call(hooks.closeServers);
    call(hooks.terminateProcessingThread);
    call(hooks.closePorts);
    // No worker may outlive what it uses: each one is joined here, bounded.
    services::StopAllWorkers(std::chrono::milliseconds(WorkerJoinLimitMs));

    MainUiDestroying(*this);
    components::CallHtmlHelp(nullptr, {}, components::HH_CLOSE_ALL, {});
    delete components::TfrmTillTest::instance();
    components::FreeTillTestData();
    services::WriteRegInteger(QStringLiteral("SystemStatusbarResetTime"), statusbarResetTime, SystemSection, services::HKEY_LOCAL_MACHINE);
    if (statusbarResetTime != 0) {
        services::WriteRegCurrency(QStringLiteral("SystemStatusbarLastReset"), statusbarLastReset, SystemSection,
                         services::HKEY_LOCAL_MACHINE);
        services::WriteRegFloat(QStringLiteral("SystemSaleStatsSaleTotal"), saleStatsTotal, SystemSection, services::HKEY_LOCAL_MACHINE);
        services::WriteRegInteger(QStringLiteral("SystemSaleStatsSales"), saleStatsSales, SystemSection, services::HKEY_LOCAL_MACHINE);
    }
    call(hooks.lorvetFinit);

    services::PostActivityLine(
        tillstore::BaseName() + QStringLiteral(" Shutdown"),
        platform::ActivityFlags{
            .transient = false, .replacePrevious = false, .show = services::DetailedLogging.load(), .mainList = false});
    services::FlushActivityWindowQueue(false);
    services::DestroyActivityQueue();

    services::WriteRegInteger(QStringLiteral("SystemNoTillResets"), noTillResets ? 1 : 0, SystemSection, services::HKEY_LOCAL_MACHINE);
    services::WriteRegInteger(QStringLiteral("SystemNoRAMUpdates"), noRamUpdates ? 1 : 0, SystemSection, services::HKEY_LOCAL_MACHINE);

    // The online tills go offline: the back office is told in SQL mode, the
    // till records forget their online mark in file mode.
    if (tillstore::TActiveTills* online = tillstore::OnlineTills()) {
        int index = 0;
        tillstore::SRMStruct entry;
        while (online->GetNext(index, entry)) {
            const uint16_t tillId = entry.TillID;
            if (sqlMode()) {
                call(hooks.reportTillOffline, tillId);
            } else if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) {
                uint8_t* rec = nullptr;
                tillstore::FindTillRecord(rec, tillId, *store);
                if (rec) rec[TillOnlineByte] = 0;
            }
        }
    }
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    tillstore::TActiveTills* seen = tillstore::SeenTills();
    tillstore::InstallActiveTills(nullptr, nullptr);
    delete online;
    delete seen;

    call(hooks.closeLocalDatabase);
    call(hooks.finaliseModuleInterfaces);
}

} // namespace shell
