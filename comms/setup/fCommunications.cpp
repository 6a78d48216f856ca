/*
 * Runs the Communications dialog: its pages for ports, ECMs, dial-up times and FTP sites, and what
 * OK does with their edits. The constructor builds the pages, and each loads its data the first
 * time it is shown; later visits keep the edits. The dial-up and FTP grids edit working copies of
 * their stores, the ports grid edits the settings block, and the ECM tree edits a list whose State
 * bits mark changed (1) and deleted (2) entries. Buttons such as Dial, Connect, Program and
 * Disconnect act on the running links at once, while cmbOKClick gathers the pending edits, checks
 * them and commits the copies together with the settings. Link and FTP callbacks refresh the open
 * pages, so the destructor has to take them back.
 */
#include "comms/setup/fCommunications.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QIcon>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpSocket>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "comms/setup/commsrules.h"
#include "comms/setup/ecmupgrade.h"
#include "comms/ftpclient.h"
#include "comms/ftpexchange.h"
#include "comms/ftpsites.h"
#include "components/recordgrid.h"
#include "components/treelistwrapper.h"
#include "components/workingstores.h"
#include "links/dialup.h"
#include "links/ecmserver.h"
#include "links/ethernetservers.h"
#include "links/fcom.h"
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "platform/activity.h"
#include "platform/translate.h"
#include "services/registry.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "updates/fUpdate.h"

namespace comms::setup {

using components::TOvcCustomTable1;
using platform::TranslateText;
using tillstore::CommPortStruct;
using tillstore::DialupStruct;
using tillstore::ECMStruct;
using tillstore::FTPStruct;
using tillstore::ListStruct;

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so a caller of Instance() gets
// null and not a stale pointer.
QPointer<TfrmCommunications>& instance() {
    static QPointer<TfrmCommunications> p;
    return p;
}

const QString kSys = services::regsection::SystemSettings;

// Null while the program has no record stores. The callers test for it: a page then stays empty
// and a button does nothing.
ListStruct* liveStore(tillstore::StoreKind kind) {
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    return stores ? &stores->store(kind) : nullptr;
}

// Takes 0 (Sunday) to 6 (Saturday) with no range check. The other day values of the grids, 7, 9
// and 10, have texts of their own and must not be passed here.
QString weekday(int d) {
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return TranslateText(QLatin1String(names[d]));
}

void postTransient(const QString& text) { platform::postActivity(text, platform::Status); }

// 90 gives "01:30". Both parts carry the sign of a negative offset: -90 gives "-1:-30", which
// ggECMEdited reads back as -1 * 60 - 30 = -90.
QString timeOffsetText(int32_t minutes) {
    return QString::asprintf("%02i:%02i", minutes / 60, minutes % 60);
}

} // namespace

// A hook for the edition number. The function starts out empty, and the constructor then counts
// the edition as 0.
std::function<int()>& TfrmCommunications::EditionLevel() {
    static std::function<int()> level;
    return level;
}

// ---------------------------------------------------------------- ECM data

void ECMData::LoadFrom(const uint8_t* record) {
    // The whole record is copied, so the entry keeps the address the ECM had at loading (see
    // recordAddress) even after the operator edits the fields below. State and Online are not set
    // here; the caller sees to them.
    Record = QByteArray(reinterpret_cast<const char*>(record), int(ECMStruct::Size));
    const ECMStruct r(platform::ByteView(reinterpret_cast<uint8_t*>(Record.data()), ECMStruct::Size));
    ID = r.ecmId();
    // The version is stored in hundredths: 210 is shown as 2.10.
    Version = tillstore::FormatFixed(r.firmwareVersion() / 100.0, 2);
    Name = r.name();
    IP = DottedAddress(record + ECMStruct::StaticIP);
    HostIP = DottedAddress(record + ECMStruct::HostIP);
    HostIP2 = DottedAddress(record + ECMStruct::SecondaryHostIP);
    Subnet = DottedAddress(record + ECMStruct::SubnetMask);
    Gateway = DottedAddress(record + ECMStruct::Gateway);
    RAMFile = r.ramFile();
    Password = r.password();
    Allow = r.allowed();
    DHCP = r.dhcp();
    Broadcast = r.broadcastForHost();
    TimeOffset = r.timeOffset();
}

// The first connection with this id that is not already closing; null when there is none or the
// ECM server does not run. A null result therefore also means "offline" to the callers.
links::TTcpECMClient* EcmConnectionById(uint32_t ecmId) {
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    if (!server) return nullptr;
    for (links::TTcpECMClient* c : server->clients())
        if (!c->closing && c->ECMID == ecmId) return c;
    return nullptr;
}

// Compares the address as text, so the argument must have the dotted form that peerAddress()
// gives. Connections that are already closing are passed over, as in EcmConnectionById.
links::TTcpECMClient* EcmConnectionByAddress(const QString& dotted) {
    links::TWEZUZuvuro* server = links::Ethernet().EcmServer();
    if (!server) return nullptr;
    for (links::TTcpECMClient* c : server->clients())
        if (!c->closing && c->peerAddress() == dotted) return c;
    return nullptr;
}

// This machine's address as the ECMs would have it as their host: the address the ECM server is
// bound to, else the first IPv4 address that is not loopback, else loopback. A server bound to the
// wildcard address tells nothing about the machine, hence the fallback. With several network
// adapters the first one listed wins.
QString LocalHostAddress() {
    if (links::TWEZUZuvuro* server = links::Ethernet().EcmServer()) {
        const QHostAddress a = server->serverAddress();
        if (!a.isNull() && a != QHostAddress::AnyIPv4 && a != QHostAddress::Any) return a.toString();
    }
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

namespace {

// The working list's entries that are not deleted, in their order, as the
// tree's objects.
class EcmRows : public components::TreeObjectList {
public:
    // Holds a reference, and at() hands out pointers into the vector. The vector must outlive the
    // rows and must not grow while the tree shows them, since growth would move the entries.
    explicit EcmRows(std::vector<ECMData>& entries) : entries_(entries) {}
    int count() const override {
        // Deleted entries (State bit 2) are not counted, so a row's index in the tree can differ
        // from the entry's index in the list.
        return int(std::count_if(entries_.begin(), entries_.end(), [](const ECMData& e) { return !(e.State & 2); }));
    }
    // The index counts down on visible entries only. With A, B (deleted) and C, at(1) passes A
    // with the index going from 1 to 0, skips B without counting it and returns C. Null when the
    // index is past the last visible entry.
    void* at(int index) const override {
        for (ECMData& e : entries_)
            if (!(e.State & 2) && index-- == 0) return &e;
        return nullptr;
    }

private:
    std::vector<ECMData>& entries_;
};

} // namespace

namespace {
// A connection that was found implies that the server exists, so EcmServer() needs no test of its
// own here or in closeByAddress.
void closeById(uint32_t id) {
    if (links::TTcpECMClient* c = EcmConnectionById(id)) links::Ethernet().EcmServer()->Disconnect(*c);
}
void closeByAddress(const QString& dotted) {
    if (links::TTcpECMClient* c = EcmConnectionByAddress(dotted)) links::Ethernet().EcmServer()->Disconnect(*c);
}
// Read from the record and not from e.IP: the operator may have typed a new address there, while
// the connection still has the old one.
QString recordAddress(const ECMData& e) {
    return DottedAddress(reinterpret_cast<const uint8_t*>(e.Record.constData()) + ECMStruct::StaticIP);
}
} // namespace

// ---------------------------------------------------------------- dialog

TfrmCommunications* TfrmCommunications::Instance() { return instance().data(); }

TfrmCommunications::TfrmCommunications(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmCommunications"));
    setWindowTitle(QStringLiteral("Communications"));
    // Registered early, so that OpenCommunicationsDialog finds this dialog as long as it lives.
    instance() = this;
    settings_ = tillstore::SystemSettings();

    auto* lay = new QVBoxLayout(body());
    pgeComms = new QTabWidget(body());
    pgeComms->setObjectName(QStringLiteral("pgeComms"));
    lay->addWidget(pgeComms);
    buildPorts();
    buildEcms();
    buildModem();
    buildFtp();

    // The FTP page only where the FTP exchange is on for the installation.
    const int edition = EditionLevel() ? EditionLevel()() : 0;
    // The exchange must be switched on, and either the edition is 3 or a corporate link is set.
    const bool ftp = settings_.ftpExchange() != 0 && (edition == 3 || settings_.corporateLink() != 0);
    // The page is hidden, not left out: its widgets exist in every case. A hidden page is not
    // loaded, so ftpLoaded_ stays false and OK leaves the FTP sites alone.
    pgeComms->setTabVisible(pgeComms->indexOf(tabFTP), ftp);
    pgeComms->setCurrentWidget(tabPorts);

    const links::LinkSettings& link = links::CommunicationSettings();
    // These three are what OK compares the controls with; only a switch or number that differs
    // from them is written.
    ecmCount_ = link.ecmCount;
    allowNewEcms_ = link.allowNewEcms;
    supportEcms_ = link.supportEcms;
    numMaxECMs->setValue(ecmCount_);
    chkAllowNewECMs->setChecked(allowNewEcms_);
    chkSupportECMs->setChecked(supportEcms_);

    // A replaceable question: a caller can set another function and so answer without a message
    // box.
    Confirm = [this](const QString& text) {
        return QMessageBox::question(this, TranslateText(QStringLiteral("Warning")), text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // Takes off what was connected from this button's click to the dialog before, so that a click
    // runs cmbOKClick and not the earlier handler as well.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmCommunications::cmbOKClick);
    connect(pgeComms, &QTabWidget::currentChanged, this, &TfrmCommunications::pgeCommsChange);

    // Both callbacks capture this dialog. The destructor replaces the watch with an empty one,
    // without which the links would call into a destroyed object.
    links::EcmWatch watch;
    watch.listChanged = [this] { RefreshECMList(); };
    watch.identified = [this](const uint8_t* record) { UpdateECMStatus(record); };
    links::SetEcmWatch(std::move(watch));

    resize(760, 440);
    // The ports page was made current before currentChanged was connected, so its first load has
    // to be asked for by hand.
    pgeCommsChange(pgeComms->currentIndex());
    Loaded();
}

// The callbacks go first, so nothing refreshes a page while the dialog is being taken apart.
TfrmCommunications::~TfrmCommunications() {
    links::SetEcmWatch({});
    // The same condition under which loadFtp installed the callback; a dialog that never opened
    // the FTP page leaves the hook as it is.
    if (ftpLoaded_ && ftp_) comms::ProgramFtpServices().refreshSite = nullptr;
    if (instance() == this) instance() = nullptr;
    // The rows point into the settings block and the working copies. Members are destroyed before
    // the QWidget base deletes the child grids, so the grids must let go of their rows here.
    for (TOvcCustomTable1* g : {ggPorts, ggModemList, ggFTP})
        if (g) g->ClearList();
}

// An empty Confirm counts as a "no", so without a way to ask nothing is carried out.
bool TfrmCommunications::ask(const QString& text) { return Confirm && Confirm(text); }

// Each load function returns at once when its page was loaded before, so switching between pages
// does not throw away edits. An index of -1 gives a null page, which matches none of them.
void TfrmCommunications::pgeCommsChange(int index) {
    QWidget* page = pgeComms->widget(index);
    if (page == tabPorts) loadPorts();
    else if (page == tabECMs) loadEcms();
    else if (page == tabModem) loadModem();
    else if (page == tabFTP) loadFtp();
}

// ---------------------------------------------------------------- ports page

void TfrmCommunications::buildPorts() {
    tabPorts = new QWidget();
    tabPorts->setObjectName(QStringLiteral("tabPorts"));
    pgeComms->addTab(tabPorts, QStringLiteral("Ports"));
    auto* lay = new QVBoxLayout(tabPorts);
    auto* label = new QLabel(QStringLiteral("&Communication ports"), tabPorts);
    lay->addWidget(label);
    ggPorts = new TOvcCustomTable1(tabPorts);
    ggPorts->setObjectName(QStringLiteral("ggPorts"));
    // Till Setup has a ports grid of the same name: each keeps its own layout.
    ggPorts->StateName = QStringLiteral("ggCommPorts");
    ggPorts->SupressSort = true;
    ggPorts->AddLabel = QStringLiteral("Add");
    ggPorts->DeleteLabel = QStringLiteral("Delete");
    ggPorts->DefaultLabel = QStringLiteral("Default");
    label->setBuddy(ggPorts);
    lay->addWidget(ggPorts, 1);
    btnDefault = new QPushButton(QStringLiteral("Default"), tabPorts);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(btnDefault);
    lay->addLayout(row);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmCommunications::defaultPortRow);

    // The columns are defined from data that OnInitData fetched: modems_ has to be filled before
    // the "Tapi" choices are added.
    ggPorts->OnDefineColumns = [this](TOvcCustomTable1* g) {
        using namespace components;
        g->AddCellComponent(TranslateText(QStringLiteral("Description")), wpString, 44, 100, {}, {}, {}, {}, {}, true, {},
                            17);
        // The last argument runs when the operator picks another type. InternalCommit writes the
        // choice into the record first; otherwise portType() would still return the old type and
        // the old timings would be set again.
        const int type = g->AddCellComponent(
            TranslateText(QStringLiteral("Type")), wpByteCombobox, 1, 65, {}, {}, {},
            [this](TOvcCustomTable1* grid, uint32_t, void* item, bool&) {
                // The new type's timings replace the row's.
                grid->InternalCommit();
                const CommPortStruct port(platform::ByteView(static_cast<uint8_t*>(item), CommPortStruct::Size));
                // Types 2 (Remote) and 5 (RF) share one set of timings; 0 and 1 take the other.
                port.SetTimings(port.portType() == 2 || port.portType() == 5);
                // The timings just set are shown in other columns, so the whole row is drawn
                // again. The row is found by its record pointer, since the callback is not given
                // its index here.
                for (size_t i = 0; i < grid->RowList.size(); ++i)
                    if (grid->RowList[i]->Item == item) grid->Refresh_Row(uint32_t(i));
                portsChanged_ = true;
            });
        g->AddOnToCellComponent(type, 0, TranslateText(QStringLiteral(" <None>")));
        g->AddOnToCellComponent(type, 1, TranslateText(QStringLiteral("Local")));
        g->AddOnToCellComponent(type, 2, TranslateText(QStringLiteral("Remote")));
        g->AddOnToCellComponent(type, 5, TranslateText(QStringLiteral("RF")));
        g->AddCellComponent(TranslateText(QStringLiteral("Status poll rate")), wpNumerical, 76, 85);
        g->AddCellComponent(TranslateText(QStringLiteral("Ack response timeout")), wpNumerical, 80, 115);
        g->AddCellComponent(TranslateText(QStringLiteral("Message poll rate")), wpNumerical, 84, 100);
        g->AddCellComponent(TranslateText(QStringLiteral("Timeout factor(x100ms)")), wpNumerical, 40, 120);
        // The choice values are 1-based positions in modems_, with 0 for none, the same numbering
        // that ReadModemAssignments puts into the slots. With two modems the values are 0, 1 and
        // 2.
        const int tapi = g->AddCellComponent(TranslateText(QStringLiteral("Tapi")), wpCombobox, 72, 70);
        g->AddOnToCellComponent(tapi, 0, TranslateText(QStringLiteral(" <None>")));
        for (int i = 0; i < modems_.size(); ++i) g->AddOnToCellComponent(tapi, uint32_t(i + 1), modems_[i]);
        g->AddCellComponent(QStringLiteral("Msg length"), wpLong, 4, 50, {}, {}, {}, {}, {}, true, {}, 17, false, {},
                            otaCenterLeft, 1, 256);
        g->AddCellComponent(QStringLiteral("Message retries"), wpLong, 64, 50, {}, {}, {}, {}, {}, true, {}, 17, false,
                            {}, otaCenterLeft, 1, 5);
        g->AddCellComponent(QStringLiteral("Auto answer"), wpCheckbox, 0, 50);
    };
    ggPorts->OnInitData = [this](TOvcCustomTable1*) {
        // The modem list first: the "Tapi" column offers its names.
        modems_ = InstalledModems();
        ReadModemAssignments(settings_, modems_);
    };
    ggPorts->OnLoadData = [this](TOvcCustomTable1* g) {
        // The keys are port numbers 1 to 12, not slot indexes, and portSlot is asked by that
        // number. Each row points straight at its slot in settings_, so a committed cell is
        // already in the block that OK writes.
        for (uint32_t key : PortRowKeys(MachineSerialPorts(), settings_))
            g->AddTList(key, settings_.portSlot(int(key)).data());
    };
    // Marks the ports as changed, which makes OK reopen the ports and servers at the end.
    ggPorts->OnFlagUpdate = [this](uint32_t, void*, int) {
        portsChanged_ = true;
        return true;
    };
}

void TfrmCommunications::loadPorts() {
    if (portsLoaded_) return;
    // Set before the loading starts, so that the page is filled once; a second fill would read the
    // modem assignments again over the operator's choices.
    portsLoaded_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ggPorts->Loaded();
    QApplication::restoreOverrideCursor();
}

// Puts the current row's timings back to those of its type. The pending edit is committed first,
// because a type just picked decides which set applies: Remote (2) and RF (5) take one, the other
// types the second.
void TfrmCommunications::defaultPortRow() {
    ggPorts->CommitChanges();
    void* item = ggPorts->GetCurrentItem();
    if (!item) return;
    const CommPortStruct port(platform::ByteView(static_cast<uint8_t*>(item), CommPortStruct::Size));
    port.SetTimings(port.portType() == 2 || port.portType() == 5);
    portsChanged_ = true;
    for (size_t i = 0; i < ggPorts->RowList.size(); ++i)
        if (ggPorts->RowList[i]->Item == item) ggPorts->Refresh_Row(uint32_t(i));
}

// ---------------------------------------------------------------- modem page

void TfrmCommunications::buildModem() {
    tabModem = new QWidget();
    tabModem->setObjectName(QStringLiteral("tabModem"));
    pgeComms->addTab(tabModem, QStringLiteral("Modem dialup times"));
    auto* lay = new QVBoxLayout(tabModem);
    auto* buttons = new QHBoxLayout();
    btnModem = new QPushButton(QStringLiteral("&Dial"), tabModem);
    btnModem->setObjectName(QStringLiteral("btnModem"));
    btnRedialAll = new QPushButton(QStringLiteral("Redial All"), tabModem);
    btnRedialAll->setObjectName(QStringLiteral("btnRedialAll"));
    btnCancelRedial = new QPushButton(QStringLiteral("Cancel Redial"), tabModem);
    btnCancelRedial->setObjectName(QStringLiteral("btnCancelRedial"));
    for (QPushButton* b : {btnModem, btnRedialAll, btnCancelRedial}) buttons->addWidget(b);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    ggModemList = new TOvcCustomTable1(tabModem);
    ggModemList->setObjectName(QStringLiteral("ggModemList"));
    ggModemList->SupressSort = true;
    ggModemList->AddLabel = QStringLiteral("Add");
    ggModemList->DeleteLabel = QStringLiteral("Delete");
    ggModemList->DefaultLabel = QStringLiteral("Default");
    lay->addWidget(ggModemList, 1);

    // Day values are 0 to 6 from Sunday to Saturday and 7 for "Daily".
    ggModemList->OnDefineColumns = [](TOvcCustomTable1* g) {
        using namespace components;
        g->AddCellComponent(TranslateText(QStringLiteral("Name")), wpString, 48, 80, {}, {}, {}, {}, {}, true, {}, 21);
        const int day = g->AddCellComponent(TranslateText(QStringLiteral("Day")), wpCombobox, 4, 75);
        for (int d = 0; d < 7; ++d) g->AddOnToCellComponent(day, uint32_t(d), weekday(d));
        g->AddOnToCellComponent(day, 7, TranslateText(QStringLiteral("Daily")));
        g->AddCellComponent(TranslateText(QStringLiteral("Time")), wpTime, 8, 50);
        g->AddCellComponent(TranslateText(QStringLiteral("Phone #")), wpString, 12, 60, {}, {}, {}, {}, {}, true, {}, 17);
        g->AddCellComponent(TranslateText(QStringLiteral("Error count")), wpNumerical, 44, 70);
        g->AddCellComponent(TranslateText(QStringLiteral("Timeout (sec)")), wpNumerical, 72, 75);
        g->AddCellComponent(TranslateText(QStringLiteral("Offset (mins)")), wpLong, 76, 70);
    };
    // The rows point into the working copy, so edits reach the live store only when OK makes that
    // copy live. Number 0 marks a deleted or blank entry and gets no row.
    ggModemList->OnLoadData = [this](TOvcCustomTable1* g) {
        int32_t cursor = 0;
        dialup_->First(cursor);
        while (uint8_t* r = dialup_->Next(cursor)) {
            const DialupStruct d(platform::ByteView(r, DialupStruct::Size));
            if (d.number() != 0) g->AddTList(d.number(), r);
        }
    };
    // Marks the edited entry itself as changed, besides the value that the grid has put into it.
    ggModemList->OnFlagUpdate = [](uint32_t, void* item, int) {
        DialupStruct(platform::ByteView(static_cast<uint8_t*>(item), DialupStruct::Size)).setChanged(1);
        return true;
    };
    // InitNew works on the working copy, so entries added earlier in the same dialog are taken
    // into account. A number of 0 means that no entry could be made; id and item then stay 0 and
    // null and no row appears.
    ggModemList->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        tillstore::Record<DialupStruct> rec;
        rec.InitNew(*dialup_);
        id = 0;
        item = nullptr;
        if (rec.number() == 0) return;
        dialup_->AddRecord(rec.data(), rec.data(), true);
        // The row needs the record as it lies in the store, not the local one, which ends with
        // this function; so it is looked up again by number.
        item = dialup_->FindRecord(rec.number());
        if (item) id = rec.number();
    };
    // The entry stays in the working copy with number 0, which the loops over it skip. It is not
    // taken out here, so the pointers that the other rows hold are not disturbed.
    ggModemList->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        const DialupStruct d(platform::ByteView(static_cast<uint8_t*>(item), DialupStruct::Size));
        d.setNumber(0);
        d.setChanged(1);
    };
    ggModemList->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) { modemRowChange(); };

    connect(btnModem, &QPushButton::clicked, this, &TfrmCommunications::btnModemClick);
    // Shared by "Redial All" (count 1) and "Cancel Redial" (count 0). It writes the count to each
    // numbered entry of the working copy and clears the port to avoid, so the effect comes with
    // OK. Pending edits are committed first, so that a cell still open cannot later overwrite the
    // new count.
    auto redial = [this](int32_t count) {
        ggModemList->CommitChanges();
        int32_t cursor = 0;
        dialup_->First(cursor);
        while (uint8_t* r = dialup_->Next(cursor)) {
            const DialupStruct d(platform::ByteView(r, DialupStruct::Size));
            if (d.number() == 0) continue;
            d.setErrorCount(count);
            d.setAvoidPort(0);
        }
        // Columns count from 0: Name, Day, Time, Phone #, Error count. Only the last of these
        // shows a value that changed.
        ggModemList->Refresh_Col(4);
    };
    connect(btnRedialAll, &QPushButton::clicked, this, [redial] { redial(1); });
    connect(btnCancelRedial, &QPushButton::clicked, this, [redial] { redial(0); });
}

void TfrmCommunications::loadModem() {
    if (modemLoaded_) return;
    modemLoaded_ = true;
    // No live store means no working copy. The page then stays empty, and OK skips it because
    // dialup_ is null.
    if (ListStruct* live = liveStore(tillstore::StoreKind::Dialup)) dialup_ = components::WorkingCopy(*live);
    if (!dialup_) return;
    ggModemList->Loaded();
    modemRowChange();
}

namespace {
// The open port of kind 0 that is serving this dial-up entry, or null. Entry 0 stands for "no
// entry" and must match nothing, even when a port has 0 as its DialRecord.
links::TBKelvoNet2* portServing(uint32_t entry) {
    for (int i = 0; i < links::PortSlotTable::Count; ++i) {
        links::TBKelvoNet2* p = links::PortSlots().at(i);
        if (p && p->PortKind == 0 && p->GetOpen() && p->DialRecord == entry && entry != 0) return p;
    }
    return nullptr;
}
} // namespace

// The button's caption follows the current row: it offers to hang up only while a port serves that
// entry. With no row the number is 0, and the caption is "Dial". The cast away from const serves
// the view type; the record is only read.
void TfrmCommunications::modemRowChange() {
    const uint8_t* item = static_cast<uint8_t*>(ggModemList->GetCurrentItem());
    const uint32_t number = item ? DialupStruct(platform::ByteView(const_cast<uint8_t*>(item), DialupStruct::Size)).number() : 0;
    components::SetCaption(btnModem, portServing(number) ? QStringLiteral("&HangUp") : QStringLiteral("&Dial"));
}

// Works on the live store and not on the working copy: an entry that was added in this dialog and
// is not saved yet has no live record and is not dialled.
void TfrmCommunications::btnModemClick() {
    const uint8_t* item = static_cast<uint8_t*>(ggModemList->GetCurrentItem());
    if (!item) return;
    const uint32_t number = DialupStruct(platform::ByteView(const_cast<uint8_t*>(item), DialupStruct::Size)).number();
    ListStruct* live = liveStore(tillstore::StoreKind::Dialup);
    uint8_t* record = live ? live->FindRecord(number) : nullptr;
    // Hanging up comes before the test of the live record, so a call can be ended even when its
    // entry is no longer in the store.
    if (links::TBKelvoNet2* port = portServing(number)) {
        port->HangUp();
        components::SetCaption(btnModem, QStringLiteral("&Dial"));
        return;
    }
    if (!record) return;
    const DialupStruct d(platform::ByteView(record, DialupStruct::Size));
    // The error count and the port to avoid are cleared before dialling, so earlier failures do
    // not weigh on a call the operator asked for.
    d.setDialled(1);
    d.setErrorCount(0);
    d.setAvoidPort(0);
    // The caption changes to "HangUp" only if DialUp reports that it is dialling.
    const bool dialling = links::DialUp(record, true);
    components::SetCaption(btnModem, dialling ? QStringLiteral("&HangUp") : QStringLiteral("&Dial"));
}

// ---------------------------------------------------------------- FTP page

void TfrmCommunications::buildFtp() {
    tabFTP = new QWidget();
    tabFTP->setObjectName(QStringLiteral("tabFTP"));
    pgeComms->addTab(tabFTP, QStringLiteral("FTP dialup times"));
    auto* lay = new QVBoxLayout(tabFTP);
    auto* buttons = new QHBoxLayout();
    btnFTPConnect = new QPushButton(QStringLiteral("Connect"), tabFTP);
    btnFTPConnect->setObjectName(QStringLiteral("btnFTPConnect"));
    btnConnectAll = new QPushButton(QStringLiteral("Connect All"), tabFTP);
    btnConnectAll->setObjectName(QStringLiteral("btnConnectAll"));
    btnCancelConnections = new QPushButton(QStringLiteral("Cancel Connections"), tabFTP);
    btnCancelConnections->setObjectName(QStringLiteral("btnCancelConnections"));
    btnUpdates = new QPushButton(QStringLiteral("Updates"), tabFTP);
    btnUpdates->setObjectName(QStringLiteral("btnUpdates"));
    btnSales = new QPushButton(QStringLiteral("Sales"), tabFTP);
    btnSales->setObjectName(QStringLiteral("btnSales"));
    for (QPushButton* b : {btnFTPConnect, btnConnectAll, btnCancelConnections, btnUpdates, btnSales}) buttons->addWidget(b);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    // Shown by ftpRowChange, and only while the current site is connected and permanent.
    btnUpdates->hide();
    btnSales->hide();
    ggFTP = new TOvcCustomTable1(tabFTP);
    ggFTP->setObjectName(QStringLiteral("ggFTP"));
    ggFTP->SupressSort = true;
    ggFTP->AddLabel = QStringLiteral("Add");
    ggFTP->DeleteLabel = QStringLiteral("Delete");
    ggFTP->DefaultLabel = QStringLiteral("Default");
    lay->addWidget(ggFTP, 1);
    auto* secrets = new QHBoxLayout();
    secrets->addWidget(new QLabel(QStringLiteral("Archive password"), tabFTP));
    edtArchivePassword = new QLineEdit(tabFTP);
    edtArchivePassword->setObjectName(QStringLiteral("edtArchivePassword"));
    edtArchivePassword->setEchoMode(QLineEdit::Password);
    edtArchivePassword->setMaxLength(6);
    // The validator admits up to six digits, so a shorter text can stand in the box while typing.
    // Whether the password is complete is tested at OK.
    edtArchivePassword->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edtArchivePassword));
    // Six digits always fit, whatever the message beside it says.
    edtArchivePassword->setMinimumWidth(edtArchivePassword->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    secrets->addWidget(edtArchivePassword);
    lblArchivePassword = new QLabel(tabFTP);
    lblArchivePassword->setObjectName(QStringLiteral("lblArchivePassword"));
    lblArchivePassword->setWordWrap(true);
    secrets->addWidget(lblArchivePassword, 2);
    secrets->addSpacing(24);
    chkFtpTls = new QCheckBox(QStringLiteral("Use TLS (FTPS)"), tabFTP);
    chkFtpTls->setObjectName(QStringLiteral("chkFtpTls"));
    // Stays off until ftpRowChange finds a current row with a site number.
    chkFtpTls->setEnabled(false);
    secrets->addWidget(chkFtpTls);
    secrets->addSpacing(12);
    secrets->addWidget(new QLabel(QStringLiteral("CA file"), tabFTP));
    edtFtpTlsCaFile = new QLineEdit(tabFTP);
    edtFtpTlsCaFile->setObjectName(QStringLiteral("edtFtpTlsCaFile"));
    edtFtpTlsCaFile->setToolTip(
        TranslateText(QStringLiteral("The certificate file (PEM) an FTPS server's certificate must chain to; "
                                     "empty: the system's certificate authorities")));
    edtFtpTlsCaFile->setMinimumWidth(120);
    secrets->addWidget(edtFtpTlsCaFile, 2);
    lblFtpTlsCaFile = new QLabel(tabFTP);
    lblFtpTlsCaFile->setObjectName(QStringLiteral("lblFtpTlsCaFile"));
    lblFtpTlsCaFile->setStyleSheet(QStringLiteral("color: #b00000"));
    secrets->addWidget(lblFtpTlsCaFile);
    lay->addLayout(secrets);
    // A key the password cannot take is refused where it is typed, and said so.
    // The word stays until the box is emptied, so a refused letter among
    // digits typed after it is not forgotten.
    connect(edtArchivePassword, &QLineEdit::inputRejected, this, [this] {
        archiveKeyRefused_ = true;
        archivePasswordWrong(TranslateText(QStringLiteral("The archive password is six digits: only 0 to 9 are taken")));
    });
    // textEdited fires for typing and not for setText. An emptied box shows whether a password is
    // stored and forgets the refused key. After typing 1, 2, a refused letter and 3, the box holds
    // "123" and the message is "3 of 6 digits: only 0 to 9 are taken".
    connect(edtArchivePassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            archiveKeyRefused_ = false;
            lblArchivePassword->setStyleSheet(QString());
            lblArchivePassword->setText(comms::FtpArchivePassword() ? TranslateText(QStringLiteral("set"))
                                                                    : TranslateText(QStringLiteral("not set")));
        } else if (archiveKeyRefused_) {
            archivePasswordWrong(TranslateText(QStringLiteral("%1 of 6 digits: only 0 to 9 are taken")).arg(text.size()));
        } else {
            lblArchivePassword->setStyleSheet(QString());
            lblArchivePassword->setText(TranslateText(QStringLiteral("%1 of 6 digits")).arg(text.size()));
        }
    });
    // The message belongs to the path tested at the last OK, so it goes as soon as the path is
    // edited.
    connect(edtFtpTlsCaFile, &QLineEdit::textEdited, this, [this] { lblFtpTlsCaFile->clear(); });
    // Keeps the choice per site number until OK. A deleted row has number 0 and is not noted.
    // ftpRowChange blocks this signal while it shows a row's choice, so moving between rows does
    // not count as a change.
    connect(chkFtpTls, &QCheckBox::toggled, this, [this](bool on) {
        const uint8_t* item = static_cast<uint8_t*>(ggFTP->GetCurrentItem());
        if (!item) return;
        const uint16_t number = FTPStruct(platform::ByteView(const_cast<uint8_t*>(item), FTPStruct::Size)).number();
        if (number) ftpTls_[number] = on;
    });

    // Start day 9 is "Permanent". Such a site has no times and no end day, so the columns that use
    // this test are locked for it.
    auto permanent = [](void* item) {
        return item && FTPStruct(platform::ByteView(static_cast<uint8_t*>(item), FTPStruct::Size)).startDay() == 9;
    };
    ggFTP->OnDefineColumns = [permanent](TOvcCustomTable1* g) {
        using namespace components;
        auto locked = [permanent](uint32_t, void* item) { return permanent(item); };
        g->AddCellComponent(TranslateText(QStringLiteral("Name")), wpString, 396, 80, {}, {}, {}, {}, {}, true, {}, 21);
        // A change of the start day resets the end day: Tuesday (2) gives end day 2, "Permanent"
        // (9) gives 10, shown as <None>. An end day chosen before is overwritten, so the operator
        // picks the start first. InternalCommit must come first, or startDay() would be the old
        // one.
        const int day = g->AddCellComponent(
            TranslateText(QStringLiteral("Day")), wpCombobox, 4, 75, {}, {}, {},
            [](TOvcCustomTable1* grid, uint32_t, void* item, bool&) {
                grid->InternalCommit();
                const FTPStruct s(platform::ByteView(static_cast<uint8_t*>(item), FTPStruct::Size));
                s.setEndDay(s.startDay() == 9 ? 10 : s.startDay());
                for (size_t i = 0; i < grid->RowList.size(); ++i)
                    if (grid->RowList[i]->Item == item) grid->Refresh_Row(uint32_t(i));
            });
        for (int d = 0; d < 7; ++d) g->AddOnToCellComponent(day, uint32_t(d), weekday(d));
        g->AddOnToCellComponent(day, 7, TranslateText(QStringLiteral("Daily")));
        g->AddOnToCellComponent(day, 9, TranslateText(QStringLiteral("Permanent")));
        g->AddCellComponent(TranslateText(QStringLiteral("Time")), wpTime, 8, 50, {}, {}, {}, {}, {}, true, locked);
        // The choices are filled for each row: a permanent site is offered only 10, the others 0
        // to 6 and 7.
        const int end = g->AddCellComponent(
            TranslateText(QStringLiteral("End Date")), wpCombobox, 12, 75,
            [permanent](components::TWideComboBox& combo, uint32_t, void* item, int) {
                combo.clear();
                if (permanent(item)) {
                    components::AddComboItem(combo, TranslateText(QStringLiteral(" <None>")), 10, 0, 0);
                    return;
                }
                for (int d = 0; d < 7; ++d) components::AddComboItem(combo, weekday(d), d, 0, 0);
                components::AddComboItem(combo, TranslateText(QStringLiteral("Daily")), 7, 0, 0);
            },
            {}, {}, {}, {}, true, locked);
        for (int d = 0; d < 7; ++d) g->AddOnToCellComponent(end, uint32_t(d), weekday(d));
        g->AddOnToCellComponent(end, 7, TranslateText(QStringLiteral("Daily")));
        g->AddOnToCellComponent(end, 10, TranslateText(QStringLiteral(" <None>")));
        g->AddCellComponent(TranslateText(QStringLiteral("Time")), wpTime, 16, 50, {}, {}, {}, {}, {}, true, locked);
        g->AddCellComponent(TranslateText(QStringLiteral("Address")), wpString, 20, 60, {}, {}, {}, {}, {}, true, {}, 17);
        g->AddCellComponent(TranslateText(QStringLiteral("Username")), wpString, 281, 60, {}, {}, {}, {}, {}, true, {}, 17);
        g->AddCellComponent(TranslateText(QStringLiteral("Password")), wpPassword, 332, 60, {}, {}, {}, {}, {}, true, {},
                            17);
        g->AddCellComponent(TranslateText(QStringLiteral("Error count")), wpNumerical, 392, 70);
        g->AddCellComponent(TranslateText(QStringLiteral("polling rate")), wpNumerical, 420, 75);
    };
    // Loading also prepares the secrets: the password a record holds is kept aside in
    // ftpStoredPasswords_ for OK, and the TLS choice is fetched from the store of site secrets, as
    // the record is not where it is kept.
    ggFTP->OnLoadData = [this](TOvcCustomTable1* g) {
        int32_t cursor = 0;
        ftp_->First(cursor);
        while (uint8_t* r = ftp_->Next(cursor)) {
            const FTPStruct s(platform::ByteView(r, FTPStruct::Size));
            if (s.number() == 0) continue;
            // A password is never shown back: the cell starts empty, and a
            // text entered there replaces the site's password at OK.
            ftpStoredPasswords_[s.number()] = s.password();
            // Must follow the copy into ftpStoredPasswords_: an older record can hold the only
            // copy of the password, and blanking it first would lose it. Only the working copy is
            // blanked; the live record keeps its text until OK.
            s.setPassword(QString());
            ftpTls_[s.number()] = comms::FtpSiteSecretOf(s.number()).useTls;
            g->AddTList(s.number(), r);
        }
    };
    ggFTP->OnFlagUpdate = [](uint32_t, void* item, int) {
        FTPStruct(platform::ByteView(static_cast<uint8_t*>(item), FTPStruct::Size)).setChanged(1);
        return true;
    };
    // Works as the dial-up grid's OnAdd does: number 0 adds no row, and the new record is looked
    // up again because the row must point into the working copy.
    ggFTP->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        tillstore::Record<FTPStruct> rec;
        rec.InitNew(*ftp_);
        id = 0;
        item = nullptr;
        if (rec.number() == 0) return;
        ftp_->AddRecord(rec.data(), rec.data(), true);
        item = ftp_->FindRecord(rec.number());
        if (item) id = rec.number();
    };
    // As with the dial-up entries, number 0 marks the site as deleted. OK skips such a record when
    // it gathers passwords, so nothing is written for it.
    ggFTP->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        const FTPStruct s(platform::ByteView(static_cast<uint8_t*>(item), FTPStruct::Size));
        s.setNumber(0);
        s.setChanged(1);
    };
    ggFTP->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) { ftpRowChange(); };

    connect(btnFTPConnect, &QPushButton::clicked, this, &TfrmCommunications::btnFTPConnectClick);
    // "Connect All" sets the request to 1 and "Cancel Connections" to 0 in the working copy. No
    // session starts or ends here, unlike with btnFTPConnect; the requests become live with OK.
    auto connections = [this](int32_t count) {
        ggFTP->CommitChanges();
        int32_t cursor = 0;
        ftp_->First(cursor);
        while (uint8_t* r = ftp_->Next(cursor)) {
            const FTPStruct s(platform::ByteView(r, FTPStruct::Size));
            if (s.number() != 0) s.setConnectRequest(count);
        }
        ggFTP->Refresh_Col(8);
    };
    connect(btnConnectAll, &QPushButton::clicked, this, [connections] { connections(1); });
    connect(btnCancelConnections, &QPushButton::clicked, this, [connections] { connections(0); });
    // The run can change what the client is doing, so the caption and the buttons are worked out
    // again afterwards; the same holds for Sales.
    connect(btnUpdates, &QPushButton::clicked, this, [this] {
        comms::FtpRunUpdatesNow();
        RefreshFTPSite();
    });
    connect(btnSales, &QPushButton::clicked, this, [this] {
        comms::FtpRunSalesNow();
        RefreshFTPSite();
    });
}

void TfrmCommunications::loadFtp() {
    if (ftpLoaded_) return;
    ftpLoaded_ = true;
    // Without a live store there is no copy, and the callback, the archive text and the
    // certificate path below are left untouched.
    if (ListStruct* live = liveStore(tillstore::StoreKind::FTPSite)) ftp_ = components::WorkingCopy(*live);
    if (!ftp_) return;
    // A run that ends while the page is open shows its site again.
    comms::ProgramFtpServices().refreshSite = [this] { RefreshFTPSite(); };
    // Has to run before ftpRowChange, because loading the rows fills ftpTls_, from which the check
    // box is set.
    ggFTP->Loaded();
    lblArchivePassword->setText(comms::FtpArchivePassword() ? TranslateText(QStringLiteral("set"))
                                                            : TranslateText(QStringLiteral("not set")));
    // Remembered as the value in force; OK tests and writes the path only when the box differs
    // from it.
    ftpCaFile_ = services::ReadRegString(QStringLiteral("FtpTlsCaFile"), kSys, services::HKEY_LOCAL_MACHINE);
    edtFtpTlsCaFile->setText(ftpCaFile_);
    ftpRowChange();
}

void TfrmCommunications::archivePasswordWrong(const QString& why) {
    lblArchivePassword->setStyleSheet(QStringLiteral("color: #b00000"));
    lblArchivePassword->setText(why);
}

// Sets the page's controls for the current row. The site number comes from the working copy, but
// the connection state is judged by the live record and the running client, so a site added and
// not yet saved shows "Connect".
void TfrmCommunications::ftpRowChange() {
    const uint8_t* item = static_cast<uint8_t*>(ggFTP->GetCurrentItem());
    const uint16_t number = item ? FTPStruct(platform::ByteView(const_cast<uint8_t*>(item), FTPStruct::Size)).number() : 0;
    ListStruct* live = liveStore(tillstore::StoreKind::FTPSite);
    const uint8_t* site = (live && number) ? live->FindRecord(number) : nullptr;
    {
        // Without the blocker setChecked would fire toggled, and showing a row would be noted as
        // the operator's choice.
        const QSignalBlocker quiet(chkFtpTls);
        chkFtpTls->setEnabled(number != 0);
        // The test of the number comes first, so the map is not asked for site 0.
        chkFtpTls->setChecked(number != 0 && ftpTls_[number]);
    }
    // The program's one FTP client serves the site.
    const comms::TFtpClient* client = comms::ProgramFtpClient();
    // There is one client for all sites, and its UserData holds the number of the site it serves;
    // being connected alone does not mean that it serves this row.
    const bool served = site && client && client->Connected() && client->UserData == number;
    if (served) {
        components::SetCaption(btnFTPConnect, QStringLiteral("Disconnect"));
        // Read from the live record: a change of "Day" that is not saved yet does not show or hide
        // the buttons.
        const bool perm = FTPStruct(platform::ByteView(const_cast<uint8_t*>(site), FTPStruct::Size)).startDay() == 9;
        btnUpdates->setVisible(perm);
        btnSales->setVisible(perm);
    } else {
        components::SetCaption(btnFTPConnect, QStringLiteral("Connect"));
        btnUpdates->hide();
        btnSales->hide();
    }
}

// Can be called at any time; it does nothing until the page has been loaded with a working copy.
void TfrmCommunications::RefreshFTPSite() {
    if (ftpLoaded_ && ftp_) ftpRowChange();
}

// Three cases: the client serves this site, and the session is ended; the client is not connected
// and the site is in the live store, and a connection is started; the client serves another site,
// and nothing happens except that the controls are refreshed. A running session is thus not cut
// off for a different row.
void TfrmCommunications::btnFTPConnectClick() {
    const uint8_t* item = static_cast<uint8_t*>(ggFTP->GetCurrentItem());
    if (!item) return;
    const uint16_t number = FTPStruct(platform::ByteView(const_cast<uint8_t*>(item), FTPStruct::Size)).number();
    ListStruct* live = liveStore(tillstore::StoreKind::FTPSite);
    uint8_t* site = live ? live->FindRecord(number) : nullptr;
    comms::TFtpClient* client = comms::ProgramFtpClient();
    const bool connected = client && client->Connected();
    if (connected && client->UserData == number) {
        // Posted before the session ends, while HostName still belongs to the connection being
        // closed.
        postTransient(QStringLiteral("Closing connection, ") + client->HostName);
        // Serving nobody any more, the session ends.
        client->UserData = 0;
        comms::FtpSessionEnd(false);
    } else if (!connected && site) {
        comms::FtpConnect(number);
    }
    ftpRowChange();
}

// ---------------------------------------------------------------- ECM page

void TfrmCommunications::buildEcms() {
    tabECMs = new QWidget();
    tabECMs->setObjectName(QStringLiteral("tabECMs"));
    pgeComms->addTab(tabECMs, QStringLiteral("ECMs"));
    auto* lay = new QVBoxLayout(tabECMs);
    auto* top = new QGridLayout();
    top->addWidget(new QLabel(QStringLiteral("Maximum ECMs"), tabECMs), 0, 0);
    numMaxECMs = new QSpinBox(tabECMs);
    numMaxECMs->setObjectName(QStringLiteral("numMaxECMs"));
    numMaxECMs->setRange(0, 9999);
    top->addWidget(numMaxECMs, 0, 1);
    chkSupportECMs = new QCheckBox(QStringLiteral("Support ECMs"), tabECMs);
    chkSupportECMs->setObjectName(QStringLiteral("chkSupportECMs"));
    chkAllowNewECMs = new QCheckBox(QStringLiteral("Allow new ECMs"), tabECMs);
    chkAllowNewECMs->setObjectName(QStringLiteral("chkAllowNewECMs"));
    top->addWidget(chkSupportECMs, 0, 2);
    top->addWidget(chkAllowNewECMs, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("RAM file"), tabECMs), 1, 0);
    txtVCodeVers = new QComboBox(tabECMs);
    txtVCodeVers->setObjectName(QStringLiteral("txtVCodeVers"));
    txtVCodeVers->setEditable(true);
    // A path typed by hand does not join the list by itself; entries are added only by btnCodeFile
    // and showCodeVersion.
    txtVCodeVers->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(txtVCodeVers, 1, 1, 1, 3);
    btnCodeFile = new QToolButton(tabECMs);
    btnCodeFile->setObjectName(QStringLiteral("btnCodeFile"));
    btnCodeFile->setText(QStringLiteral("..."));
    top->addWidget(btnCodeFile, 1, 4);
    lay->addLayout(top);

    ggECM = new components::TdxTreeList(tabECMs);
    ggECM->setObjectName(QStringLiteral("ggECM"));
    ggECM->setRootIsDecorated(false);
    // Program, Disconnect, Delete and Code upgrade work on all selected rows, not just on the
    // current one.
    ggECM->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ggECM->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    struct Heading {
        const char* name;
        const char* caption;
        int width;
    };
    // The order must be that of the ec column constants: the position here is the column number
    // with which fillEcmRow and ggECMEdited work, and with which the column classes are chosen
    // below. A new column needs its constant and its row in the same place.
    const Heading headings[ecCount] = {
        {"ggECM_Online", "On", 30},        {"ggECM_ID", "ID", 50},
        {"ggECM_Name", "Name", 110},       {"ggECM_Allow", "Allow", 45},
        {"ggECM_Version", "Version", 80},  {"ggECM_DHCP", "DHCP", 45},
        {"ggECM_StaticIP", "Static IP", 100}, {"ggECM_HostIP", "Host IP", 100},
        {"ggECM_HostIP2", "Secondary host IP", 120}, {"ggECM_Broadcast", "Broadcast for host", 125},
        {"ggECM_Subnet", "Subnet", 100},   {"ggECM_Vedevaz", "Vedevaz", 100},
        {"ggECM_Password", "Password", 80}, {"ggECM_RAMFile", "RAM file", 150},
        {"ggECM_TimeOffset", "Time offset", 70},
    };
    QList<components::TdxTreeList::Column> columns;
    for (const Heading& h : headings) {
        components::TdxTreeList::Column c;
        c.name = QLatin1String(h.name);
        c.caption = TranslateText(QLatin1String(h.caption));
        c.width = h.width;
        // The online state is a picture and the three switches are check
        // boxes (each filtered as true or false).
        if (&h == &headings[ecOnline]) c.cls = components::TreeColumnClass::Image;
        // The address of the loop's element is compared with those of the array, which tells the
        // column's index without a counter; the loop must therefore go by reference.
        if (&h == &headings[ecAllow] || &h == &headings[ecDHCP] || &h == &headings[ecBroadcast])
            c.cls = components::TreeColumnClass::Check;
        columns << c;
    }
    ggECM->setColumns(columns);
    // Its widths, order and sort are the operator's, kept under its name.
    ggECM->KeepLayout(ggECM->objectName());
    ggECM->Images = components::OnlineStatePictures();
    lay->addWidget(ggECM, 1);

    auto* buttons = new QHBoxLayout();
    auto make = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(QLatin1String(text), tabECMs);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
    };
    make(btnProgram, "btnProgram", "Program");
    make(btnDisconnect, "btnDisconnect", "Disconnect");
    make(btnDelete, "btnDelete", "Delete");
    make(btnCodeUpgrade, "btnCodeUpgrade", "Code upgrade");
    make(btnDisconnectSecondary, "btnDisconnectSecondary", "Disconnect secondary connections");
    buttons->addStretch(1);
    lay->addLayout(buttons);

    // itemChanged also fires when the program fills a row, which fillingEcms_ filters out;
    // otherwise each refresh would pass through the editing code. A check box comes on as "1" or
    // "0", so ggECMEdited handles every column as text.
    connect(ggECM, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (fillingEcms_) return;
        const bool box = column == ecAllow || column == ecDHCP || column == ecBroadcast;
        ggECMEdited(entryOf(item), column,
                    box ? QString::number(item->checkState(column) == Qt::Checked ? 1 : 0) : item->text(column));
    });
    connect(ggECM, &QTreeWidget::currentItemChanged, this, [this] { ecmNodeChanged(); });
    // The RAM file box shows a file only if all selected ECMs have the same one. Two rows with
    // different files leave it empty, and so does an empty selection. Emptying it does not touch
    // the entries, as showCodeVersion holds back the change handler.
    connect(ggECM, &QTreeWidget::itemSelectionChanged, this, [this] {
        const std::vector<int> rows = selectedEcms();
        QString common;
        bool same = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString& f = ecms_[size_t(rows[i])].RAMFile;
            if (i == 0) common = f;
            else if (f != common) same = false;
        }
        showCodeVersion(same ? common : QString());
    });
    connect(txtVCodeVers, &QComboBox::editTextChanged, this, &TfrmCommunications::txtVCodeVersChange);
    connect(btnCodeFile, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Select")), codeFileName_,
                                                          QStringLiteral("Sorrel RAM Code Files (*.bin)"));
        if (file.isEmpty()) return;
        // The suffix gives the file the form in which the box and the entries keep it;
        // updates::TextBeforeBrace takes it off again where the bare path is needed.
        const QString text = file + QStringLiteral(" {ROM}");
        if (txtVCodeVers->findText(text) < 0) txtVCodeVers->addItem(text);
        // The signal of this change is not held back, so txtVCodeVersChange writes the chosen file
        // into the selected ECMs.
        txtVCodeVers->setEditText(text);
    });
    connect(btnProgram, &QPushButton::clicked, this, &TfrmCommunications::ecmProgram);
    connect(btnDisconnect, &QPushButton::clicked, this, &TfrmCommunications::ecmDisconnect);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCommunications::ecmDelete);
    connect(btnCodeUpgrade, &QPushButton::clicked, this, &TfrmCommunications::ecmCodeUpgrade);
    connect(btnDisconnectSecondary, &QPushButton::clicked, this, &TfrmCommunications::ecmDisconnectSecondary);
}

void TfrmCommunications::loadEcms() {
    if (ecmsLoaded_) return;
    ecmsLoaded_ = true;
    if (ListStruct* live = liveStore(tillstore::StoreKind::ECM)) {
        int32_t cursor = 0;
        live->First(cursor);
        while (uint8_t* r = live->Next(cursor)) {
            // Id 0 is no ECM: the entries are matched to connections and records by their id.
            if (ECMStruct(platform::ByteView(r, ECMStruct::Size)).ecmId() == 0) continue;
            ECMData e;
            e.LoadFrom(r);
            ecms_.push_back(e);
        }
    }
    // All entries are in the list by now. The tree's nodes keep pointers into ecms_, so nothing
    // may be added once Setup has run. The flag keeps the filling from being taken for edits.
    fillingEcms_ = true;
    ecmWrapper_ = std::make_unique<components::TreeListWrapper>();
    ecmWrapper_->Setup(
        [this](components::TdxTreeListNode* node, components::TdxTreeList*) {
            // A tree item is not editable unless its flags say so; without this the edit triggers
            // would do nothing.
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            fillEcmRow(entryOf(node));
        },
        std::make_unique<EcmRows>(ecms_), ggECM, nullptr, nullptr);
    fillingEcms_ = false;
    // Makes a row current, so that the buttons and the RAM file box have an entry to go by.
    if (ggECM->topLevelItemCount() > 0) ggECM->setCurrentItem(ggECM->topLevelItem(0));
    ecmNodeChanged();
}

// Turns a node into its index in ecms_, by the distance of its data pointer from the start of the
// vector: a pointer to the third entry gives 2. It is -1 for no node, for a child node and for a
// pointer outside the vector. Sorting the tree or hiding deleted entries does not affect the
// result.
int TfrmCommunications::entryOf(const QTreeWidgetItem* node) const {
    if (!node || node->parent()) return -1;
    const auto* data = static_cast<const ECMData*>(static_cast<const components::TdxTreeListNode*>(node)->Data);
    if (!data || ecms_.empty() || data < ecms_.data() || data >= ecms_.data() + ecms_.size()) return -1;
    return int(data - ecms_.data());
}

// Takes an index into ecms_, not a row of the tree. The matching row is searched for, since
// sorting and deleted entries shift the rows; a deleted entry has no row, and the call then does
// nothing.
void TfrmCommunications::fillEcmRow(int entry) {
    if (entry < 0 || size_t(entry) >= ecms_.size()) return;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < ggECM->topLevelItemCount() && !item; ++i)
        if (entryOf(ggECM->topLevelItem(i)) == entry) item = ggECM->topLevelItem(i);
    if (!item) return;
    ECMData& e = ecms_[size_t(entry)];
    // Looked up anew at each fill, so refreshing a row is all it takes to bring its online picture
    // up to date.
    e.Online = EcmConnectionById(e.ID) != nullptr;
    // The earlier value is put back at the end, not simply false: during loadEcms and ecmDelete
    // the caller has set the flag for all rows, and it must stay set after the first of them.
    const bool was = fillingEcms_;
    fillingEcms_ = true;
    ggECM->SetValue(item, ecOnline, e.Online ? 1 : 0);
    item->setText(ecID, QString::number(e.ID));
    item->setText(ecName, e.Name);
    ggECM->SetValue(item, ecAllow, e.Allow != 0 ? 1 : 0);
    item->setText(ecVersion, e.Version);
    ggECM->SetValue(item, ecDHCP, e.DHCP != 0 ? 1 : 0);
    item->setText(ecStaticIP, e.IP);
    item->setText(ecHostIP, e.HostIP);
    item->setText(ecHostIP2, e.HostIP2);
    ggECM->SetValue(item, ecBroadcast, e.Broadcast != 0 ? 1 : 0);
    item->setText(ecSubnet, e.Subnet);
    item->setText(ecGateway, e.Gateway);
    // Shows the length of the password but not its text.
    item->setText(ecPassword, QString(e.Password.size(), QLatin1Char('*')));
    item->setText(ecRAMFile, e.RAMFile);
    item->setText(ecTimeOffset, timeOffsetText(e.TimeOffset));
    fillingEcms_ = was;
}

// Takes one edited cell into the entry. The row is an index into ecms_, so -1 from entryOf ends it
// here. Nothing goes to the store or the ECM; State bit 1 leaves the saving to OK.
void TfrmCommunications::ggECMEdited(int row, int column, const QString& text) {
    if (row < 0 || size_t(row) >= ecms_.size()) return;
    ECMData& e = ecms_[size_t(row)];
    // The entry is marked only if the value really differs, so opening and closing an editor does
    // not cause a save.
    auto setText = [&e](QString& field, const QString& v) {
        if (field == v) return;
        field = v;
        e.State |= 1;
    };
    // A text that is not a number counts as 0, so the field always gets a defined value.
    auto setInt = [&e](int& field, const QString& v) {
        bool ok = false;
        int n = v.trimmed().toInt(&ok);
        if (!ok) n = 0;
        if (field == n) return;
        field = n;
        e.State |= 1;
    };
    switch (column) {
    // Cut to the 16 bytes the name has in the ECM configuration frame.
    case ecName: setText(e.Name, text.left(16)); break;
    case ecAllow: setInt(e.Allow, text); break;
    case ecDHCP: setInt(e.DHCP, text); break;
    case ecBroadcast: setInt(e.Broadcast, text); break;
    case ecStaticIP: setText(e.IP, text); break;
    case ecHostIP: setText(e.HostIP, text); break;
    case ecHostIP2: setText(e.HostIP2, text); break;
    case ecSubnet: setText(e.Subnet, text); break;
    case ecGateway: setText(e.Gateway, text); break;
    // For a password of four characters the cell holds "****"; leaving the editor with that text
    // must not make the asterisks the new password.
    case ecPassword:
        // The column shows the password masked: a typed text replaces it.
        if (text != QString(e.Password.size(), QLatin1Char('*'))) setText(e.Password, text.left(16));
        break;
    case ecRAMFile: setText(e.RAMFile, text.left(255)); break;
    // Hours and minutes around a colon: "01:30" gives 1 * 60 + 30 = 90. A missing or unreadable
    // part is 0, so "2" gives 120. Minutes above 59 are accepted and carried over: "0:75" gives 75
    // and is shown as "01:15".
    case ecTimeOffset: {
        int h = 0, m = 0;
        const QStringList parts = text.split(QLatin1Char(':'));
        h = parts.value(0).trimmed().toInt();
        m = parts.value(1).trimmed().toInt();
        const int32_t minutes = h * 60 + m;
        if (minutes != e.TimeOffset) {
            e.TimeOffset = minutes;
            e.State |= 1;
        }
        break;
    }
    // Online state, id and version cannot be changed here; the refill below puts their old text
    // back.
    default: break;
    }
    // Shows what was really stored: shortened texts, "01:05" for a typed "1:5", and the mask
    // instead of a typed password.
    fillEcmRow(row);
}

// The selection as indexes into ecms_, in ascending order and without nodes that belong to no
// entry. The callers can use each index without testing it again.
std::vector<int> TfrmCommunications::selectedEcms() const {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : ggECM->selectedItems()) rows.push_back(entryOf(item));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || size_t(r) >= ecms_.size(); }),
               rows.end());
    return rows;
}

// The three buttons that need a connection follow the current row, while their actions go over the
// whole selection; an ECM without a connection is therefore met again in those actions. Delete
// stays enabled, as an offline ECM can be deleted too.
void TfrmCommunications::ecmNodeChanged() {
    const int row = entryOf(ggECM->currentItem());
    const bool online = row >= 0 && size_t(row) < ecms_.size() && EcmConnectionById(ecms_[size_t(row)].ID);
    btnProgram->setEnabled(online);
    btnDisconnect->setEnabled(online);
    btnCodeUpgrade->setEnabled(online);
    showCodeVersion(row >= 0 && size_t(row) < ecms_.size() ? ecms_[size_t(row)].RAMFile : QString());
}

// Shows an entry's RAM file without changing it. The flag keeps txtVCodeVersChange from writing
// the shown text into the selected ECMs, which would mark them as changed on a mere click.
void TfrmCommunications::showCodeVersion(const QString& ramFile) {
    settingCodeVersion_ = true;
    const QString path = updates::TextBeforeBrace(ramFile);
    // A file that is not on this machine is shown as an empty box; the entry itself keeps its
    // text.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        const QString text = path + QStringLiteral(" {ROM}");
        if (txtVCodeVers->findText(text) < 0) txtVCodeVers->addItem(text);
        txtVCodeVers->setEditText(text);
        codeFileName_ = path;
    } else {
        txtVCodeVers->setEditText(QString());
        codeFileName_.clear();
    }
    settingCodeVersion_ = false;
}

// Runs at each keystroke in the box and puts the text into every selected ECM, so all of them end
// up with the same file. The suffix stays in RAMFile; only codeFileName_, where the file dialog
// starts, gets the bare path.
void TfrmCommunications::txtVCodeVersChange(const QString& text) {
    if (settingCodeVersion_) return;
    codeFileName_ = updates::TextBeforeBrace(text);
    for (int row : selectedEcms()) {
        ECMData& e = ecms_[size_t(row)];
        e.RAMFile = text.left(255);
        e.State |= 1;
        fillEcmRow(row);
    }
}

// Called by the link's watch, which can fire before the page was ever shown; there are no rows to
// refresh then. Ends with ecmNodeChanged because the current ECM may have come or gone.
void TfrmCommunications::RefreshECMList() {
    if (!ecmsLoaded_) return;
    for (int i = 0; i < ggECM->topLevelItemCount(); ++i) fillEcmRow(entryOf(ggECM->topLevelItem(i)));
    ecmNodeChanged();
}

void TfrmCommunications::UpdateECMStatus(const uint8_t* record) {
    if (!ecmsLoaded_ || !record) return;
    // Entries are matched by id. A record whose id is not in the list adds no row.
    const uint32_t id = ECMStruct(platform::ByteView(const_cast<uint8_t*>(record), ECMStruct::Size)).ecmId();
    for (ECMData& e : ecms_) {
        if (e.ID != id) continue;
        // LoadFrom overwrites Allow with the record's value, so the operator's choice is held here
        // and put back afterwards.
        const int allow = e.Allow;
        const bool marked = e.State != 0;
        e.LoadFrom(record);
        e.Allow = allow;
        e.State = marked ? 1 : 0;
    }
    RefreshECMList();
}

// Sends the selected ECMs the settings as the rows show them, edits not yet saved included. The
// store is not written here. An ECM without a connection is passed over, and the others lose
// theirs after the frame.
void TfrmCommunications::ecmProgram() {
    const std::vector<int> rows = selectedEcms();
    if (rows.empty() || !ask(TranslateText(QStringLiteral("Are you sure you wish to program the selected ECM's ?")))) return;
    for (int row : rows) {
        const ECMData& e = ecms_[size_t(row)];
        EcmSettingsText t;
        t.name = e.Name;
        t.staticIP = e.IP;
        t.subnet = e.Subnet;
        t.gateway = e.Gateway;
        t.hostIP = e.HostIP;
        t.secondaryHostIP = e.HostIP2;
        t.password = e.Password;
        t.dhcp = e.DHCP != 0;
        t.broadcast = e.Broadcast != 0;
        // The connection is found by the address the ECM last reported.
        if (links::TTcpECMClient* c = EcmConnectionByAddress(recordAddress(e)))
            links::Ethernet().EcmServer()->SendAndClose(*c, BuildEcmConfigFrame(t));
    }
    RefreshECMList();
}

void TfrmCommunications::ecmDisconnect() {
    const std::vector<int> rows = selectedEcms();
    if (rows.empty() || !ask(TranslateText(QStringLiteral("Are you sure you wish to disconnect the selected ECM's ?"))))
        return;
    for (int row : rows) closeByAddress(recordAddress(ecms_[size_t(row)]));
    RefreshECMList();
}

void TfrmCommunications::ecmDelete() {
    const std::vector<int> rows = selectedEcms();
    if (rows.empty() || !ask(TranslateText(QStringLiteral("Are you sure you wish to delete the selected ECM's ?")))) return;
    for (int row : rows) {
        closeById(ecms_[size_t(row)].ID);
        // Closed first and then marked: the mark hides the entry from EcmRows, while the record
        // stays in the store until saveEcms deletes it at OK. Cancelling the dialog therefore
        // keeps the ECM.
        ecms_[size_t(row)].State |= 2;
    }
    // The entries stay in the working list (marked) until OK; only the rows go.
    fillingEcms_ = true;
    // Builds the rows again from the entries without the mark. No entry leaves the vector, so the
    // indexes and the pointers into it stay as they were.
    if (ecmWrapper_) ecmWrapper_->Populate();
    fillingEcms_ = false;
    RefreshECMList();
}

void TfrmCommunications::ecmCodeUpgrade() {
    const std::vector<int> rows = selectedEcms();
    if (rows.empty() || !ask(TranslateText(QStringLiteral("Are you sure you wish to load code to the selected ECM's ?"))))
        return;
    for (int row : rows) {
        const ECMData& e = ecms_[size_t(row)];
        const QString address = recordAddress(e);
        // No completion is passed, so the outcome shows as an activity line only. The upload is a
        // TFTP transfer of its own and does not use the ECM's connection, which the next line
        // closes.
        StartEcmCodeUpgrade(address, e.RAMFile);
        closeById(e.ID);
    }
    RefreshECMList();
}

// Goes over the whole list, not the selection. Closed are the ECMs that have this machine as their
// secondary host and another as their first one; an ECM with this machine in both places keeps its
// connection.
void TfrmCommunications::ecmDisconnectSecondary() {
    if (!ask(TranslateText(QStringLiteral("Are you sure you wish to disconnect secondary assigned ECM's ?")))) return;
    const QString local = LocalHostAddress();
    for (const ECMData& e : ecms_) {
        if (e.State & 2) continue;
        if (e.HostIP2 == local && e.HostIP != local) {
            closeById(e.ID);
            RefreshECMList();
        }
    }
}

// Brings the marked entries into the live ECM store; unmarked ones are left alone. It does nothing
// if the page was never loaded, as there can be no edits then.
void TfrmCommunications::saveEcms() {
    if (!ecmsLoaded_) return;
    ListStruct* live = liveStore(tillstore::StoreKind::ECM);
    if (!live) return;
    bool any = false;
    for (const ECMData& e : ecms_) {
        if (e.State == 0) continue;
        any = true;
        // Deletion is tested first: an entry that was edited and then deleted has both bits set
        // and must not be written.
        if (e.State & 2) {
            closeById(e.ID);
            RefreshECMList();
            uint32_t key = e.ID;
            live->DeleteRecord(&key);
            continue;
        }
        uint8_t* r = live->FindRecord(e.ID);
        // The record can have left the store since the page was loaded; the edit is then dropped,
        // not turned into a new record.
        if (!r) continue;
        const ECMStruct rec(platform::ByteView(r, ECMStruct::Size));
        rec.bytes().setU8(4, uint8_t(rec.bytes().u8(4) | 1));
        // Only these four fields go to the store. Edited names, addresses and the DHCP and
        // broadcast switches are not written here; they reach the ECM through ecmProgram.
        rec.setAllowed(uint16_t(e.Allow));
        rec.setRamFile(e.RAMFile.left(255));
        rec.setPassword(e.Password.left(16));
        rec.setTimeOffset(e.TimeOffset);
        // An ECM that is no longer allowed loses its connection at once.
        if (e.Allow == 0) {
            closeById(e.ID);
            RefreshECMList();
        }
    }
    // One save for all entries, and none when nothing was marked.
    if (any) live->SaveFile();
}

// ---------------------------------------------------------------- OK

void TfrmCommunications::cmbOKClick() {
    // 1-3. The ECM server's switches.
    const bool allow = chkAllowNewECMs->isChecked(), support = chkSupportECMs->isChecked();
    const int32_t count = numMaxECMs->value();
    // Each setting is written only if it differs from the value in force, which is then updated,
    // so a second OK does not write it again.
    if (allow != allowNewEcms_) {
        allowNewEcms_ = allow;
        services::WriteRegInteger(QStringLiteral("SystemAllowNewECMs"), allow ? 1 : 0, kSys, services::HKEY_LOCAL_MACHINE);
    }
    if (support != supportEcms_) {
        supportEcms_ = support;
        services::WriteRegInteger(QStringLiteral("SystemSupportECMs"), support ? 1 : 0, kSys, services::HKEY_LOCAL_MACHINE);
        // Switching the ECM support on or off calls for the servers to be reopened, just as a
        // changed port does.
        portsChanged_ = true;
    }
    if (count != ecmCount_) {
        ecmCount_ = count;
        services::WriteRegInteger(QStringLiteral("SystemECMCount"), count, kSys, services::HKEY_LOCAL_MACHINE);
    }
    links::SetEcmLinkSettings(ecmCount_, allowNewEcms_, supportEcms_);

    // 4. The grids' pending edits.
    for (TOvcCustomTable1* g : {ggPorts, ggModemList, ggFTP})
        if (g && !g->RowList.empty()) g->CommitChanges();

    // 6. The ECM changes go straight to the ECM store.
    saveEcms();

    // The FTP sites' passwords and TLS choices go to their one store, never
    // into the site store: a password entered replaces the site's, an empty
    // cell keeps it (one an older record still holds moves to the store).
    std::vector<std::pair<uint16_t, comms::FtpSiteSecret>> secrets;
    // Keeps what the password cells held. The cells are blanked below, so each way out that leaves
    // the dialog open has to put these texts back, or the operator's entries would be gone.
    std::vector<std::pair<uint16_t, QString>> entered;
    // The grids' edits must have been committed by now, since this reads the working copy and not
    // the cells.
    if (ftpLoaded_ && ftp_) {
        int32_t cursor = 0;
        ftp_->First(cursor);
        while (uint8_t* r = ftp_->Next(cursor)) {
            const FTPStruct s(platform::ByteView(r, FTPStruct::Size));
            if (s.number() == 0) continue;
            entered.emplace_back(s.number(), s.password());
            comms::FtpSiteSecret secret = comms::FtpSiteSecretOf(s.number());
            // Compared with the result below, so that only sites with a new password or TLS choice
            // are stored and have their sessions renewed.
            const comms::FtpSiteSecret before = secret;
            if (!s.password().isEmpty())
                secret.password = s.password();
            else if (secret.password.isEmpty())
                secret.password = FtpPasswordFromStore(ftpStoredPasswords_[s.number()]);
            secret.useTls = ftpTls_[s.number()];
            if (secret.password != before.password || secret.useTls != before.useTls)
                secrets.emplace_back(s.number(), secret);
            // Blanked before the commit, so the site store that is saved holds no password.
            s.setPassword(QString());
        }
    }
    // An empty box means "keep the stored archive password", as the password is never filled in;
    // only a text that was typed is tested and stored.
    const QString archivePassword = edtArchivePassword ? edtArchivePassword->text() : QString();
    if (!archivePassword.isEmpty() && !comms::IsValidArchivePassword(archivePassword)) {
        // Nothing is saved: the operator finishes the password or clears it.
        for (const auto& [site, password] : entered)
            if (uint8_t* r = ftp_->FindRecord(site)) FTPStruct(platform::ByteView(r, FTPStruct::Size)).setPassword(password);
        pgeComms->setCurrentWidget(tabFTP);
        archivePasswordWrong(TranslateText(QStringLiteral("The archive password is six digits")));
        edtArchivePassword->setFocus();
        return;
    }
    // A page that was not loaded yields the stored path and so counts as unchanged. An unchanged
    // path is not tested, so a file that has vanished since does not block OK for other edits. An
    // empty path is valid and stands for the system's authorities.
    const QString caFile = (ftpLoaded_ && edtFtpTlsCaFile) ? edtFtpTlsCaFile->text().trimmed() : ftpCaFile_;
    if (caFile != ftpCaFile_ && !caFile.isEmpty() && !QFileInfo(caFile).isReadable()) {
        for (const auto& [site, password] : entered)
            if (uint8_t* r = ftp_->FindRecord(site)) FTPStruct(platform::ByteView(r, FTPStruct::Size)).setPassword(password);
        pgeComms->setCurrentWidget(tabFTP);
        lblFtpTlsCaFile->setText(TranslateText(QStringLiteral("The file cannot be read")));
        edtFtpTlsCaFile->setFocus();
        return;
    }

    // 5, 7, 9. The dial-up and FTP copies made live and saved, and the
    // settings block, in one commit: all or nothing.
    components::DialogCommit commit(nullptr);
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    // Only pages that were loaded have a copy; the stores of the others are not part of the
    // commit.
    if (stores && modemLoaded_ && dialup_) commit.makeLive(stores->slot(tillstore::StoreKind::Dialup), dialup_);
    if (stores && ftpLoaded_ && ftp_) commit.makeLive(stores->slot(tillstore::StoreKind::FTPSite), ftp_);
    commit.writeSettings(settings_);
    // 8. The modem names of the port slots.
    if (portsLoaded_) WriteModemAssignments(settings_, modems_);
    // Runs all that was queued. On failure the operator sees the general text, the details go to
    // the journal and the dialog stays open for another try.
    if (!commit.Run()) {
        platform::postActivity(QLatin1String(components::SaveFailedText));
        platform::postActivity(commit.failure(), platform::JournalOnly);
        // Back to what the grid showed.
        for (const auto& [site, password] : entered)
            if (uint8_t* r = ftp_->FindRecord(site)) FTPStruct(platform::ByteView(r, FTPStruct::Size)).setPassword(password);
        return;
    }
    // Stored after the commit, so a failed save leaves the secrets as they were. One site that
    // fails is reported and does not keep the next from being stored.
    for (const auto& [site, secret] : secrets)
        if (!comms::SetFtpSiteSecret(site, secret))
            platform::postActivity(QStringLiteral("FTP: Error the password of site %1 could not be stored").arg(site));
    if (!archivePassword.isEmpty() && !comms::SetFtpArchivePassword(archivePassword))
        platform::postActivity(QStringLiteral("FTP: Error the archive password could not be stored"));
    // A session opened with what changed is renewed with the new settings.
    const comms::TFtpClient* client = comms::ProgramFtpClient();
    if (caFile != ftpCaFile_) {
        if (!services::WriteRegString(QStringLiteral("FtpTlsCaFile"), caFile, kSys, services::HKEY_LOCAL_MACHINE))
            platform::postActivity(QStringLiteral("FTP: Error the certificate file setting could not be stored"));
        ftpCaFile_ = caFile;
        // The certificate file applies to all sites, so the one the client now serves is told,
        // whichever it is.
        if (client) comms::FtpSiteSettingsChanged(client->UserData);
    }
    // Comes after the secrets and the certificate path were written, as a renewed session has to
    // find the new values.
    for (const auto& [site, secret] : secrets) comms::FtpSiteSettingsChanged(site);
    // 10.
    if (portsChanged_) links::OpenPortsAndServers();
    accept();
}

// One dialog at a time: a second call only brings the open one to the front, so there are never
// two working copies of a store competing at OK.
void OpenCommunicationsDialog(QWidget* owner) {
    if (TfrmCommunications* open = TfrmCommunications::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmCommunications(owner);
    // The dialog deletes itself when closed, so the pointer must not be used after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace comms::setup
