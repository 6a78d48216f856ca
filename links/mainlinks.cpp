#include "links/mainlinks.h"

#include <cmath>
#include <cstring>
#include <set>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "links/dialup.h"
#include "links/ethernetlinks.h"
#include "links/ethernetservers.h"
#include "links/fcom.h"
#include "links/fsalestats.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "services/kmbridge.h"
#include "services/mainstate.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "services/registry.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace links {

namespace {

using services::HKEY_CURRENT_USER;
using services::HKEY_LOCAL_MACHINE;
namespace regsection = services::regsection;

enum PortType : uint8_t { PortNone = 0, PortLocal = 1, PortRemote = 2, PortRetired = 4, PortRF = 5 };

LinkSettings linkSettings;

// A splitter after a status-bar panel: dragging it makes the panel wider or
// narrower.
class StatusSplitter : public QWidget {
public:
    StatusSplitter(QWidget* panel) : panel_(panel) {
        setFixedWidth(3);
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        pressX_ = e->globalPosition().toPoint().x();
        startWidth_ = panel_ ? panel_->width() : 0;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!panel_ || !(e->buttons() & Qt::LeftButton)) return;
        panel_->setFixedWidth(std::max(0, startWidth_ + e->globalPosition().toPoint().x() - pressX_));
    }

private:
    QPointer<QWidget> panel_;
    int pressX_ = 0;
    int startWidth_ = 0;
};

// What one run of OpenPortsAndServers made, beyond the port slot table.
struct Panels {
    QPointer<QLabel> ftpPicture;
    QPointer<QLabel> tillsOnline;
    QPointer<QLabel> sales;
    QPointer<QLabel> transactions;
    QPointer<QLabel> transactionsPSec;
};
Panels panels;

// The port objects this code made (the table may hold others a test put
// there; those are not freed here).
std::set<TBKelvoNet2*>& madeHere() {
    static std::set<TBKelvoNet2*> s;
    return s;
}

bool started = false;

QString translatedOnce(QString& cache, const char* text) {
    if (cache.isEmpty()) cache = platform::TranslateText(QLatin1String(text));
    return cache;
}
QString comWord, ethernetWord, tillsOnlineWord;

QWidget* windowWidget() {
    services::MainWindowView* view = services::MainState().view;
    return view ? view->widget() : nullptr;
}

services::MainWindowView* statusBarOwner() {
    services::MainWindowView* view = services::MainState().view;
    return view && view->hasStatusBar() ? view : nullptr;
}

QFrame* newPanel(const QString& name, int defaultWidth) {
    auto* panel = new QFrame();
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (!name.isEmpty()) {
        panel->setObjectName(name);
        panel->setFixedWidth(std::max(0, services::ReadRegInteger(name, regsection::StatusBar, HKEY_CURRENT_USER,
                                                               defaultWidth)));
    } else {
        panel->setFixedWidth(defaultWidth);
    }
    return panel;
}

// The label of a status panel fills the panel at a fixed size, set again
// whenever the panel is resized. A new text (the sale figures change at
// every sale) then repaints the label alone: a label free to grow would have
// the whole window laid out again for each one.
class PanelFill : public QObject {
public:
    PanelFill(QFrame* panel, QLabel* label) : QObject(panel), panel_(panel), label_(label) {
        panel->setMinimumHeight(label->minimumSizeHint().height() + 2 * panel->frameWidth());
        panel->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == panel_ && e->type() == QEvent::Resize) place();
        return false;
    }

private:
    void place() {
        if (!label_) return;
        const QRect r = panel_->contentsRect().adjusted(1, 0, -1, 0);
        label_->setFixedSize(r.size().expandedTo(QSize(0, 0)));
        label_->move(r.topLeft());
    }
    QFrame* panel_;
    QPointer<QLabel> label_;
};

// A named panel holding one label that fills it and shows its hint, then
// the splitter that resizes it.
QLabel* addLabelledPanel(services::MainWindowView& ui, const QString& panelName, int defaultWidth, const QString& labelName,
                         const QString& hint, QWidget** panelOut = nullptr) {
    QFrame* panel = newPanel(panelName, defaultWidth);
    auto* label = new QLabel(panel);
    label->setObjectName(labelName);
    label->setToolTip(hint);
    new PanelFill(panel, label);
    ui.addStatusBarControl(panel);
    ui.addStatusBarControl(new StatusSplitter(panel));
    if (panelOut) *panelOut = panel;
    return label;
}

void addSpacer(services::MainWindowView& ui, int width) {
    auto* spacer = new QWidget();
    spacer->setFixedWidth(width);
    ui.addStatusBarControl(spacer);
}

void setBevel(QWidget* panel, bool raised) {
    if (auto* f = qobject_cast<QFrame*>(panel)) f->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
}

int slotOf(TKelvoNet2* sender) { return sender ? sender->Tag : -1; }

// The modem names of the communications setup ("Comm Settings", current
// user): value "n" names the modem of com port n.
QString modemNameFor(int comPort, const QString& current) {
    const QString key = services::RegSectionKey(regsection::CommSettings);
    platform::SettingsStore& user = platform::SettingsStore::user();
    if (!user.keyExists(key)) return current;
    for (const QString& name : user.valueNames(key)) {
        bool ok = false;
        const int number = name.toInt(&ok);
        if ((ok ? number : 0) != comPort) continue;
        return user.readString(key, name).value_or(QString());
    }
    return current;
}

void bindEvents(TBKelvoNet2& port) {
    port.SetOnOnline(PortOnline);
    port.SetOnOffline(PortOffline);
    port.SetOnICMplus(PortICMplus);
    port.SetOnDeviceUp(PortDeviceUp);
    port.SetOnDeviceDown(PortDeviceDown);
    port.OnMessage = PortMessage;
    port.SetOnSendFail(PortSendFail);
    port.OnSendOK = PortSendOK;
    port.OnMsgCountRefresh = PortMsgCountRefresh;
}

void clearEvents(TBKelvoNet2& port) {
    port.SetOnOnline(nullptr);
    port.SetOnOffline(nullptr);
    port.SetOnICMplus(nullptr);
    port.SetOnDeviceUp(nullptr);
    port.SetOnDeviceDown(nullptr);
    port.OnMessage = nullptr;
    port.SetOnSendFail(nullptr);
    port.OnSendOK = nullptr;
    port.OnMsgCountRefresh = nullptr;
}

void freePort(int index) {
    TBKelvoNet2* port = PortSlots().at(index);
    PortSlots().set(index, nullptr);
    if (!port) return;
    if (madeHere().erase(port)) {
        clearEvents(*port);
        delete port;
    }
}

// A port that could not be opened keeps its panel, which says so.
void markUnopened(QWidget* panel, int comPort, const QString& reason) {
    if (!panel) return;
    if (auto* label = panel->findChild<QLabel*>()) {
        label->setText(translatedOnce(comWord, "Com") + QString::number(comPort) + QStringLiteral("-!"));
        label->setToolTip(QStringLiteral("Com %1: %2").arg(comPort).arg(reason));
    }
}

// The online list's news for the main window. A till without a record is
// asked for its information by the device-up handling itself, once.
class MainWindowTillServices : public tillstore::TillOnlineServices {
public:
    // In SQL mode the online list reports each till coming and going to the
    // back office's online-till list through the data-access library.
    // A till coming or going reaches the back office through the
    // data-access worker, in the order the online list saw them.
    void XMLTillOnline(const QString& datapacket) override {
        using Fn = int32_t (*)(const char*);
        if (auto fn = reinterpret_cast<Fn>(services::LoadDataAccessFunction("XMLTillOnline")))
            services::CallDataAccess([fn, packet = platform::toCp1252(datapacket)] { fn(packet.constData()); });
    }
    void ShowTillsOnline() override {
        if (QThread::currentThread() == qApp->thread()) links::ShowTillsOnline();
        else QMetaObject::invokeMethod(qApp, [] { links::ShowTillsOnline(); }, Qt::QueuedConnection);
    }
    // A till gone offline loses its mirror window, and the keypad panel in
    // it; windows are closed on the main thread.
    void LorvetRemove(uint16_t tillId) override {
        const auto remove = [tillId] {
            if (const auto& hook = services::Hooks().lorvetRemove) hook(tillId);
        };
        if (QThread::currentThread() == qApp->thread()) remove();
        else QMetaObject::invokeMethod(qApp, remove, Qt::QueuedConnection);
    }
    // The lists are called while the online list is locked: always later,
    // on the main thread, so a list reading the online list never waits on it.
    void RefreshTillLists() override {
        QMetaObject::invokeMethod(qApp, [] {
            if (const auto& hook = services::Hooks().refreshTillLists) hook();
        }, Qt::QueuedConnection);
    }
    void TillRecordAdded(uint16_t tillId) override {
        QMetaObject::invokeMethod(qApp, [tillId] {
            if (const auto& hook = services::Hooks().tillRecordAdded) hook(tillId);
        }, Qt::QueuedConnection);
    }
};
MainWindowTillServices tillServices;

void makeOnlineLists() {
    if (tillstore::OnlineTills()) {
        tillstore::OnlineTills()->setServices(&tillServices);
        return;
    }
    auto* seen = new tillstore::TActiveTills(tillstore::TActiveTills::SeenList);
    tillstore::TActiveTills::Setup setup;
    setup.seenTills = seen;
    setup.services = &tillServices;
    tillstore::InstallActiveTills(new tillstore::TActiveTills(tillstore::TActiveTills::OnlineList, setup), seen);
}

void bindDataAccessModule() {
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    CallSetReceiptDetailed(settings.detailedReceipts());
    using SaleOutputFn = void (*)(const char* const*, int32_t, double);
    using OutputFn = void (*)(const char* const*, int32_t);
    if (auto set = reinterpret_cast<void (*)(SaleOutputFn)>(services::LoadDataAccessFunction("SetSaleOutputProcedure")))
        set(&HostSaleOutputProcedure);
    if (auto set = reinterpret_cast<void (*)(OutputFn)>(services::LoadDataAccessFunction("SetOutputProcedure")))
        set(&HostOutputProcedure);
    using ExpenseFn = uint8_t (*)(double, const char*, const char*, char*);
    if (auto set = reinterpret_cast<void (*)(ExpenseFn)>(services::LoadDataAccessFunction("SetCreditCardExpenseProcedure")))
        set(&HostCreditCardExpenseProcedure);
    CallInitializeKelvoSQLExchange();
    // The corporate application type is a setting of the SQL-mode module only.
    if (settings.corporateLink() != 0) services::CallDataAccessModuleMode(1);
}

} // namespace

// ---------------------------------------------------------------- settings

const LinkSettings& CommunicationSettings() { return linkSettings; }

void SetEcmLinkSettings(int32_t ecmCount, bool allowNewEcms, bool supportEcms) {
    linkSettings.ecmCount = ecmCount;
    linkSettings.allowNewEcms = allowNewEcms;
    linkSettings.supportEcms = supportEcms;
}

void ReadLinkSettings() {
    const QString& sys = regsection::SystemSettings;
    linkSettings.ecmCount = services::ReadRegInteger(QStringLiteral("SystemECMCount"), sys, HKEY_LOCAL_MACHINE, 10);
    linkSettings.allowNewEcms = services::ReadRegInteger(QStringLiteral("SystemAllowNewECMs"), sys, HKEY_LOCAL_MACHINE, 1) != 0;
    linkSettings.supportEcms = services::ReadRegInteger(QStringLiteral("SystemSupportECMs"), sys, HKEY_LOCAL_MACHINE, 1) != 0;
    linkSettings.statusbarResetTime =
        services::ReadRegInteger(QStringLiteral("SystemStatusbarResetTime"), sys, HKEY_LOCAL_MACHINE, 0);
    services::MainWindowState& window = services::MainState();
    window.statusbarResetTime = linkSettings.statusbarResetTime;
    if (linkSettings.statusbarResetTime == 0) return;
    const services::Currency lastReset =
        services::ReadRegCurrency(QStringLiteral("SystemStatusbarLastReset"), sys, HKEY_LOCAL_MACHINE, 0);
    const double total =
        std::round(services::ReadRegFloat(QStringLiteral("SystemSaleStatsSaleTotal"), sys, HKEY_LOCAL_MACHINE) * 10000.0) /
        10000.0;
    const int32_t sales = services::ReadRegInteger(QStringLiteral("SystemSaleStatsSales"), sys, HKEY_LOCAL_MACHINE, 0);
    window.statusbarLastReset = lastReset;
    if (TSaleStats* stats = SaleStats()) {
        stats->SalesTotal = total;
        stats->Transactions = sales;
    }
}

StartSteps& CommunicationStartSteps() {
    static StartSteps steps;
    return steps;
}
[[maybe_unused]] const bool startStepsListed = (CommunicationStartSteps(), true);

// ---------------------------------------------------------------- start

bool StartCommunications() {
    // The figures are this start's own: what the settings keep of an earlier
    // run is read back below, nothing of a window that ran before it in this
    // process stays (its threads have ended with it).
    FreeStatistics();
    CreateStatistics();
    makeOnlineLists();
    ReadLinkSettings();
    StartSteps& steps = CommunicationStartSteps();
    if (steps.startProcessingThread) steps.startProcessingThread();
    // The banquet and kitchen-monitor messaging modules get their callbacks.
    services::StartMessagingBridges();
    if (tillstore::SystemSettings().sqlMode() != 0) bindDataAccessModule();
    if (services::MainWindowView* view = services::MainState().view)
        view->setLinkCommands(
            [] {
                if (TSaleStats* stats = SaleStats()) stats->Reset();
                UpdateSaleStatsPanels();
            },
            [](bool detailed) { CallSetReceiptDetailed(detailed ? 1 : 0); });
    started = true;
    OpenPortsAndServers();
    if (services::MainWindowView* view = services::MainState().view) view->refresh();
    return true;
}

void OpenPortsAndServers() {
    PortSlotTable& table = PortSlots();
    // 1. The ports of the last run; a serial port raises its offline event
    // while its handlers are still bound.
    for (int i = 0; i < PortSlotTable::Count; ++i) {
        TBKelvoNet2* port = table.at(i);
        if (!port) continue;
        if (port->TapiDevice) {
            port->TapiDevice->CancelCall();
            port->TapiDevice->ClearHandlers();
            delete port->TapiDevice;
            port->TapiDevice = nullptr;
        }
        port->SetOpen(false);
    }
    // 2. The servers and every connection.
    table.SetServersClosing(true);
    Ethernet().Stop();

    // 3, 4. A new status bar.
    services::MainWindowView* ui = statusBarOwner();
    panels = Panels{};
    if (ui) {
        ui->clearStatusBar();
        addSpacer(*ui, 2);
    }

    // 5. One slot per configured port, in the order of the port records. The
    // last entry is kept for the Ethernet slot.
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    int e = 0;
    for (int i = 0; i < tillstore::SystemSettingsStruct::PortSlotCount; ++i) {
        tillstore::CommPortStruct record = settings.portSlot(i + 1);
        const uint8_t type = record.portType();
        if (type != PortLocal && type != PortRemote && type != PortRF) continue;
        const int comPort = i + 1;
        const QString name = QStringLiteral("zpnlCom%1").arg(comPort);
        QWidget* panel = nullptr;
        if (ui)
            addLabelledPanel(*ui, name, 60, QStringLiteral("zlblCom%1").arg(comPort), QStringLiteral("Com %1").arg(comPort),
                             &panel);
        if (e >= PortSlotTable::Count - 1) {
            platform::postActivity(QStringLiteral("Error: Unable to open port#%1").arg(comPort), platform::Ordinary);
            platform::postActivity(QStringLiteral("Port#%1: no slot left beside the Ethernet slot").arg(comPort),
                                   platform::JournalOnly);
            markUnopened(panel, comPort, QStringLiteral("no slot left"));
            continue;
        }
        record.setPortObjectIndex(e);
        TBKelvoNet2* port = table.at(e);
        if (!port) {
            port = new TBKelvoNet2(windowWidget());
            madeHere().insert(port);
            table.set(e, port);
        }
        port->Tag = e;
        port->SetComPort(uint8_t(comPort));
        port->Net->Tag = e;
        port->AutoAnswer = record.autoAnswer();
        port->PortKind = 0;
        port->ModemName = type == PortRemote ? modemNameFor(comPort, port->ModemName) : QString();
        port->StatusPanel = panel;
        ShowPortStatus(e);
        port->SetStatusPollRate(uint16_t(record.statusPollRate()));
        port->SetAckResponseTimeOut(uint16_t(record.ackTimeout()));
        port->SetMessagePollRate(uint16_t(record.messagePollRate()));
        port->SetAttempts(uint16_t(record.messageRetries()));
        port->SetTimeoutFactor(uint8_t(record.timeoutFactor()));
        bindEvents(*port);
        if (type == PortRemote) {
            ++e;
            continue;
        }
        port->SetOpen(true);
        if (!port->GetOpen()) {
            platform::SerialPort* serial = port->GetApdComPort();
            const QString reason = serial ? serial->errorText() : QString();
            platform::postActivity(QStringLiteral("Error: Unable to open port#%1").arg(comPort), platform::Ordinary);
            platform::postActivity(QStringLiteral("Port#%1: %2 %3")
                                       .arg(comPort)
                                       .arg(platform::SerialPort::deviceForComNumber(comPort), reason),
                                   platform::JournalOnly);
            markUnopened(panel, comPort, reason);
            freePort(e);
            continue;
        }
        ++e;
    }
    // 6. Slots the last run filled and this one did not.
    for (int i = e; i < PortSlotTable::Count; ++i) freePort(i);

    // 7. The one slot of every TCP connection.
    auto* ethernet = new TBKelvoNet2(windowWidget());
    ethernet->PortKind = TBKelvoNet2::EthernetKind;
    ethernet->Tag = e;
    madeHere().insert(ethernet);
    table.set(e, ethernet);
    table.SetEthernetPortNumber(e + 1);
    table.SetServersClosing(false);

    // 8-10. The servers, each as its switches allow, each in its own guard.
    Ethernet().Start();

    // 11. The Ethernet panel.
    if (ui) {
        QWidget* panel = nullptr;
        addLabelledPanel(*ui, QStringLiteral("zpnlEthernet"), 90, QStringLiteral("zlblEthernet"),
                         QStringLiteral("Ethernet connections"), &panel);
        ethernet->StatusPanel = panel;
    }
    ShowPortStatus(e);

    if (ui) {
        // 12. The FTP state picture.
        if (settings.ftpExchange() != 0) {
            auto* picture = new QLabel();
            picture->setFrameShape(QFrame::Panel);
            picture->setFrameShadow(QFrame::Sunken);
            picture->setFixedWidth(23);
            picture->setAutoFillBackground(true);
            picture->setBackgroundRole(QPalette::Button);
            picture->setScaledContents(true);
            ui->addStatusBarControl(picture);
            panels.ftpPicture = picture;
            addSpacer(*ui, 3);
        }
        // 13. Tills online and the sales figures, then the filler.
        panels.tillsOnline = addLabelledPanel(*ui, QStringLiteral("zpnlTillsOnline"), 90, QStringLiteral("stxtTillsOnline"),
                                              QStringLiteral("Till(s) online"));
        ShowTillsOnline();
        panels.sales = addLabelledPanel(*ui, QStringLiteral("zpnlSales"), 50, QStringLiteral("stxtSales"),
                                        QStringLiteral("Sales total"));
        panels.transactions = addLabelledPanel(*ui, QStringLiteral("zpnlTransactions"), 50,
                                               QStringLiteral("stxtTransactions"), QStringLiteral("Transaction count"));
        panels.transactionsPSec =
            addLabelledPanel(*ui, QStringLiteral("zpnlTransactionsPSec"), 50, QStringLiteral("stxtTransactionsPSec"),
                             QStringLiteral("Transaction per second"));
        ui->addStatusBarControl(new QWidget(), 1);
    }
    // 14.
    UpdateSaleStatsPanels();
    // 16. The modem ports are prepared; those set to answer wait for calls.
    DialUp(nullptr, false);
}

void CloseServers() {
    PortSlots().SetServersClosing(true);
    Ethernet().Stop();
}

void ClosePorts() {
    for (int i = 0; i < PortSlotTable::Count; ++i) {
        TBKelvoNet2* port = PortSlots().at(i);
        if (!port) continue;
        clearEvents(*port);
        if (port->GetOpen()) port->SetOpen(false);
        freePort(i);
    }
    PortSlots().SetEthernetPortNumber(0);
    // The window saves the figures the statistics hold.
    if (TSaleStats* stats = SaleStats()) {
        services::MainWindowState& window = services::MainState();
        window.saleStatsTotal = double(stats->SalesTotal);
        window.saleStatsSales = stats->Transactions;
    }
    started = false;
}

// ---------------------------------------------------------------- panels

QLabel* FtpPicture() { return panels.ftpPicture.data(); }

namespace {

void paintPortStatus(int slot) {
    translatedOnce(comWord, "Com");
    translatedOnce(ethernetWord, "Ethernet");
    if (!statusBarOwner()) return;
    TBKelvoNet2* port = PortSlots().at(slot);
    if (!port) return;
    QString text;
    if (port->PortKind > 0) {
        EthernetRegistry& connections = EthernetConnections();
        text = ethernetWord + QStringLiteral(" - ") + QString::number(connections.Count()) + QLatin1Char(':') +
               QString::number(connections.QueuedCount());
    } else {
        const int comPort = port->GetComPort();
        if (comPort >= 1 && comPort <= tillstore::SystemSettingsStruct::PortSlotCount &&
            tillstore::SystemSettings().portSlot(comPort).portType() == PortRetired)
            return;
        text = (port->ICMplusSeen ? QStringLiteral("+") : QString()) + comWord + QString::number(comPort) +
               QLatin1Char('-') + QString::number(port->GetMessageCount());
    }
    if (!port->StatusPanel) return;
    if (auto* label = port->StatusPanel->findChild<QLabel*>()) label->setText(text);
}

} // namespace

// The Ethernet panel counts every connection's queues, so painting it at
// each of a burst of connects and disconnects would cost the square of the
// burst on the main thread, and the servers ask for it after every poll that
// sent records: its requests are gathered and the panel painted at most a
// tenth of a second after the first of them, once for all.
constexpr int EthernetPanelPaintMs = 100;

void ShowPortStatus(int slot) {
    static std::set<int> pending;
    static QPointer<QWidget> pendingFor; // a paint for a window gone never runs
    QWidget* owner = windowWidget();
    if (!statusBarOwner() || !owner) return;
    TBKelvoNet2* port = PortSlots().at(slot);
    if (!port || port->PortKind <= 0) {
        paintPortStatus(slot); // a serial port's panel counts its own messages only
        return;
    }
    if (pendingFor != owner) {
        pending.clear();
        pendingFor = owner;
    }
    if (!pending.insert(slot).second) return;
    QTimer::singleShot(EthernetPanelPaintMs, owner, [slot] {
        pending.erase(slot);
        paintPortStatus(slot);
    });
}

void ShowTillsOnline() {
    translatedOnce(tillsOnlineWord, "Till(s) online");
    if (!panels.tillsOnline) return;
    const tillstore::TActiveTills* online = tillstore::OnlineTills();
    panels.tillsOnline->setText(tillsOnlineWord + QLatin1Char('-') + QString::number(online ? online->Count() : 0));
}

void UpdateSaleStatsPanels() {
    TSaleStats* stats = SaleStats();
    if (!stats) return;
    if (panels.sales) panels.sales->setText(tillstore::FormatCurrency(double(stats->SalesTotal)));
    if (panels.transactions) panels.transactions->setText(QString::asprintf("%i", stats->Transactions));
    if (panels.transactionsPSec) panels.transactionsPSec->setText(QString::asprintf("%i", int(stats->GetRate())));
}

// Posted sales show in the figures at most a tenth of a second later: a
// burst of sales paints the panels once, not once for each sale.
constexpr int SaleFiguresPaintMs = 100;

void CountPostedSale(int64_t amountCents) {
    if (TSaleStats* stats = SaleStats()) stats->AddSale(amountCents);
    static bool pending = false;
    static QPointer<QWidget> pendingFor; // a paint for a window gone never runs
    QWidget* owner = windowWidget();
    if (!owner) {
        UpdateSaleStatsPanels();
        return;
    }
    if (pending && pendingFor == owner) return;
    pending = true;
    pendingFor = owner;
    QTimer::singleShot(SaleFiguresPaintMs, owner, [] {
        pending = false;
        UpdateSaleStatsPanels();
    });
}

// ---------------------------------------------------------------- port events

void PortOnline(TKelvoNet2* sender) {
    const int n = slotOf(sender);
    platform::postActivity(QStringLiteral("Port Online %1").arg(n), platform::JournalOnly);
    TBKelvoNet2* port = PortSlots().at(n);
    if (statusBarOwner() && port && port->StatusPanel) setBevel(port->StatusPanel, true);
}

void PortOffline(TKelvoNet2* sender) {
    const int n = slotOf(sender);
    platform::postActivity(QStringLiteral("Port Offline %1").arg(n), platform::JournalOnly);
    // During the main window's destruction only the line is written.
    if (services::MainState().shuttingDown.load() != 0) return;
    TBKelvoNet2* port = PortSlots().at(n);
    if (port) {
        port->ICMplusSeen = 0;
        port->DeQueueAll();
        ShowPortStatus(n);
        if (port->StatusPanel) setBevel(port->StatusPanel, false);
    }
    if (tillstore::TActiveTills* online = tillstore::OnlineTills()) online->RemovePort(int16_t(n));
}

void PortICMplus(TKelvoNet2* sender) {
    const int n = slotOf(sender);
    if (TBKelvoNet2* port = PortSlots().at(n)) {
        port->ICMplusSeen = 1;
        ShowPortStatus(n);
    }
}

void PortDeviceUp(TKelvoNet2* sender, uint16_t deviceId) { TillDeviceUp(slotOf(sender), deviceId, QString(), 0); }

void PortDeviceDown(TKelvoNet2*, uint16_t deviceId) { TillDeviceDown(deviceId); }

void PortMessage(TKelvoNet2* sender, const QByteArray& raw) {
    const int n = slotOf(sender);
    if (raw.size() >= 3) {
        const int length = uint8_t(raw[0]) == 0 ? 256 : uint8_t(raw[0]);
        const uint16_t tillId = uint16_t(uint8_t(raw[1]) | (uint8_t(raw[2]) << 8));
        // A frame shorter than its length byte says is passed as far as it goes.
        const int available = std::min<int>(length, int(raw.size()) - 3);
        if (TillEventSink* sink = tillEventSink())
            sink->TillMessageReceived(n, tillId, tillstore::EthernetSocket{}, available,
                                      reinterpret_cast<const uint8_t*>(raw.constData()) + 3);
    }
    ShowPortStatus(n);
}

void PortSendFail(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceId,
                  int32_t reason) {
    if (TillEventSink* sink = tillEventSink())
        sink->TillSendFailed(slotOf(sender), tag, dbTag, typeTag, deviceId, uint8_t(reason));
}

void PortSendOK(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceId,
                uint32_t lowLag, uint32_t highLag) {
    if (TillEventSink* sink = tillEventSink())
        sink->TillMessageSent(slotOf(sender), tag, dbTag, typeTag, deviceId, lowLag, highLag, 0, QString());
}

void PortMsgCountRefresh(TKelvoNet2* sender) { ShowPortStatus(slotOf(sender)); }

// ---------------------------------------------------------------- data-access module

extern "C" void HostOutputProcedure(const char* const* lines, int32_t count) {
    for (int32_t i = 0; lines && i < count; ++i)
        platform::postActivity(platform::fromCp1252(QByteArray(lines[i] ? lines[i] : "")), platform::Ordinary);
}

extern "C" void HostSaleOutputProcedure(const char* const* lines, int32_t count, double amount) {
    for (int32_t i = 0; lines && i < count; ++i)
        platform::postActivity(platform::fromCp1252(QByteArray(lines[i] ? lines[i] : "")), platform::MainListed);
    CountPostedSale(int64_t(std::trunc(amount * 100.0)));
}

extern "C" uint8_t HostCreditCardExpenseProcedure(double amount, const char* card, const char* card2, char* message) {
    bool passed = false;
    QString text;
    if (const auto& check = CreditCardExpenseCheck())
        text = check(amount, platform::fromCp1252(QByteArray(card ? card : "")),
                     platform::fromCp1252(QByteArray(card2 ? card2 : "")), passed);
    if (message) {
        const QByteArray b = platform::toCp1252(text).left(255);
        message[0] = char(uint8_t(b.size()));
        std::memcpy(message + 1, b.constData(), size_t(b.size()));
    }
    return passed ? 1 : 0;
}

platform::Hook<CreditCardExpenseFn>& CreditCardExpenseCheck() {
    static platform::Hook<CreditCardExpenseFn> hook("links.creditCardExpense");
    return hook;
}

void CallSetReceiptDetailed(uint8_t detailed) {
    static bool tried = false;
    static void (*fn)(uint8_t) = nullptr;
    if (!tried) {
        tried = true;
        fn = reinterpret_cast<void (*)(uint8_t)>(services::LoadDataAccessFunction("SetReceiptDetailed"));
    }
    if (fn) fn(detailed);
}

void CallInitializeKelvoSQLExchange() {
    static bool tried = false;
    static void (*fn)() = nullptr;
    if (!tried) {
        tried = true;
        fn = reinterpret_cast<void (*)()>(services::LoadDataAccessFunction("InitializeKelvoSQLExchange"));
    }
    if (fn) fn();
}

} // namespace links
