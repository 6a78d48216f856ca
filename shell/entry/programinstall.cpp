#include "shell/entry/programinstall.h"

#include <cstdio>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "platform/activity.h"
#include "platform/clock.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "components/fDialog.h"
#include "backoffice/builders.h"
#include "backoffice/memberrequest.h"
#include "backoffice/programinstall.h"
#include "backoffice/tillrecords.h"
#include "backoffice/tillrequests.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/programinstall.h"
#include "modules/framework/programinstall.h"
#include "modules/location/programinstall.h"
#include "cards/programinstall.h"
#include "cards/ftransthread.h"
#include "objects/venue/cardlog.h"
#include "cards/storedvalue.h"
#include "comms/programinstall.h"
#include "comms/setup/programinstall.h"
#include "comms/ftpexchange.h"
#include "comms/setup/ftpsitelink.h"
#include "components/fTillTest.h"
#include "components/snooppanel.h"
#include "dispatch/families.h"
#include "framework/app/programinstall.h"
#include "framework/bo/programinstall.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stockprogram.h"
#include "reports/emailreportobjects.h"
#include "reports/emailreports.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suiteorder.h"
#include "comms/setup/fCredit.h"
#include "comms/setup/fCreditCardCheck.h"
#include "platform/mainthread.h"
#include "objects/venue/programinstall.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/venuekind.h"
#include "dispatch/incoming.h"
#include "dispatch/maintimer.h"
#include "dispatch/processqueue.h"
#include "dispatch/programinstall.h"
#include "dispatch/schedules.h"
#include "tillstore/tilllookup.h"
#include "dispatch/sendresults.h"
#include "dispatch/tillstart.h"
#include "links/dialup.h"
#include "links/ethernetlinks.h"
#include "links/fcom.h"
#include "links/fsalestats.h"
#include "links/mainlinks.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "links/programinstall.h"
#include "localdb/programinstall.h"
#include "reports/programinstall.h"
#include "reports/timeattendance.h"
#include "framework/common/tpsmtp.h"
#include "sales/programinstall.h"
#include "sales/saledates.h"
#include "shell/fMainUi.h"
#include "shell/fMinorAlert.h"
#include "services/mainstate.h"
#include "shell/toolbuttontable.h"
#include "shell/fMainWiring.h"
#include "shell/editions.h"
#include "shell/fmain.h"
#include "services/kmbridge.h"
#include "services/languagebinding.h"
#include "shell/modulelaunch.h"
#include "services/programhooks.h"
#include "services/dialogregistry.h"
#include "setup/tills/programinstall.h"
#include "setup/keypad/programinstall.h"
#include "shell/logon.h"
#include "setup/system/programinstall.h"
#include "setup/rpl/rplimport.h"
#include "shell/startup.h"
#include "tillstore/activetills.h"
#include "tillstore/programinstall.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"
#include "updates/keypadrecord.h"
#include "updates/programinstall.h"
#include "updates/senders.h"
#include "updates/sqldataaccesscore.h"
#include "updates/tillarea.h"
#include "updates/updateframe.h"

namespace shell {

namespace {
// The shell's own hooks, filled with what the shell itself does.
void installShell() {
    // The one state of the main window's switches, owned by the program and
    // shown by its window; the folders below read it.
    static services::MainWindowState state;
    static services::ScopedMainState installed(state);
    services::ProgramHooks& h = services::Hooks();
    h.kitchenMonitorInit = [] { return services::KMInit(nullptr); };
    h.modifyDialogsOpen = [] { return !ModuleLauncher::CloseModuleDialogs(); };
    h.showLogon = [] {
        if (TfrmMainUi* ui = MainUi()) ui->ShowLogon();
    };
    // The setup dialogs open read-only for a clerk whose type may only read their area.
    components::SetLogonAccessLookup([](int area) -> std::optional<uint8_t> {
        const TLogonClerk& clerk = LogonClerk();
        const int32_t right = MapAccessRight(area, tillstore::SystemSettings().sqlMode() != 0);
        if (!clerk.Rights || right < 0 || right >= int32_t(clerk.Rights->size())) return std::nullopt;
        return (*clerk.Rights)[size_t(right)];
    });
}

// The till side's hooks that the till store and the shell serve.
void installTillSide() {
    tillstore::InstallIntoProgram();
    tillstore::SaleAmountHooks h = tillstore::SaleAmountHooksInForce();
    h.markTillsForMember = [](uint32_t member) {
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
            tillstore::SetTerminalsMemberFlag(stores->tills(), member);
    };
    h.tillOnline = [](uint16_t tillId) {
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        return online && online->FindTill(tillId, endpoint);
    };
    h.currencySymbol = GetCurrencySymbol;
    tillstore::SetSaleAmountHooks(std::move(h));
}

// The links raise their till events into the dispatch, and the dispatch
// drops and asks through the links' port slots.
class DispatchTillEvents final : public links::TillEventSink {
public:
    void TillMessageReceived(int port, uint16_t tillId, const tillstore::EthernetSocket& socket, int length,
                             const uint8_t* message) override {
        dispatch::TillMessageReceived(port, tillId, message, length, uint8_t(socket.Slot), socket.Address);
    }
    void TillSendFailed(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                        uint8_t failCode) override {
        dispatch::TillSendFailed(port, int(count), dbTag, int(type), tillId, failCode);
    }
    void TillMessageSent(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint32_t linkTime,
                         uint32_t replyTime, uint8_t slotByte, const QString& address) override {
        dispatch::TillMessageSent(port, int(count), dbTag, int(type), tillId, linkTime, replyTime, slotByte, address);
    }
    void SyncTillUpdateFlags(uint8_t* tillRecord) override {
        if (tillRecord)
            dispatch::SyncTillUpdateFlags(
                tillstore::TillStruct(platform::ByteView(tillRecord, tillstore::TillStruct::Size)));
    }
};

void installLinksIntoDispatch() {
    static DispatchTillEvents events;
    links::InstallTillEventSink(&events);
    dispatch::LinkServices& l = dispatch::Links();
    l.deviceDeQueue = [](int slot, uint16_t tillId, const tillstore::SRMStruct* endpoint) {
        if (links::TBKelvoNet2* port = links::PortSlots().at(slot)) port->DeviceDeQueue(tillId, endpoint);
    };
    l.deviceTagDeQueue = [](int slot, uint16_t tillId, uint8_t kind, const tillstore::SRMStruct* endpoint) {
        if (links::TBKelvoNet2* port = links::PortSlots().at(slot)) port->DeviceTagDeQueue(tillId, kind, endpoint);
    };
    l.comPortOfSlot = [](int slot) {
        links::TBKelvoNet2* port = links::PortSlots().at(slot);
        return port && port->PortKind == 0 ? int(port->GetComPort()) : 0;
    };
    l.sendGetInformation = [](const tillstore::SRMStruct& endpoint, uint8_t deviceType) {
        links::SendGetInformation(endpoint.TillID, endpoint, deviceType);
    };
    l.countTraffic = [](uint16_t tillId, bool sale) {
        if (links::TTraffic* traffic = links::Traffic()) traffic->Count(tillId, sale);
    };
    links::StartSteps& start = links::CommunicationStartSteps();
    start.startProcessingThread = [] {
        // The schedules in force are applied before the tills are served,
        // in either mode.
        dispatch::ApplyPriceLevelSchedules();
        dispatch::ApplyKeypadSchedules();
        dispatch::StartProcessingThread();
    };
    start.startMessagingModules = [] { services::StartMessagingBridges(); };
}
// A full reset of an online till drops what is queued for it on its port
// first (the port's status panel follows), in either mode.
void installTillResetIntoLinks() {
    tillstore::setTillResetHook([](uint16_t tillId) {
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (!online || !online->FindTill(tillId, endpoint)) return;
        if (links::TBKelvoNet2* port = links::PortSlots().at(endpoint.Port)) port->DeviceDeQueue(tillId, &endpoint);
    });
}

// The card requests read the back office's system options (SQL mode).
void installBackOfficeOptionsIntoCards() { cards::SetCardOptionLookup(backoffice::BackOfficeSystemOption); }

// The member worker of SQL mode asks the loyalty library in loyalty mode 3.
void installLoyaltyLibraryIntoBackOffice() {
    backoffice::MemberLoyaltyLibrary& l = backoffice::LoyaltyLibrary();
    l.requestLoyaltyRecord = [](uint32_t card) -> std::optional<backoffice::LoyaltyCard> {
        const std::optional<cards::LoyaltyRecord> r = cards::LoyaltyAccessCore::RequestLoyaltyRecord(int32_t(card));
        if (!r) return std::nullopt;
        return backoffice::LoyaltyCard{r->ID, r->Name, r->DollarBalance, r->DollarLimit, r->ConversionRatio,
                                       r->PointsBalance};
    };
    l.errorMessage = [] { return cards::LoyaltyAccessCore::GetErrorMessage().value_or(QString()); };
    // The approval run's signature limit comes from the card type limits.
    cards::CardTypeSignatureLimit() = [](const QString& type) {
        return objects::venue::SignatureLimitByProtobaseDescription(type);
    };
}

// The member entries a till asks for through its member ports are built by
// the update engine's entry builders.
class UpdateEngineMemberEntries final : public dispatch::MemberEntryBuilder {
public:
    int MaxRecordsPerMessage(int headerLength, int entrySize, const tillstore::SRMStruct& endpoint) override {
        return updates::MaxRecordsPerMessage(uint16_t(headerLength), uint16_t(entrySize), &endpoint);
    }
    void AddMemberEntry(QByteArray& entries, const uint8_t* customer, const tillstore::TillStruct& till) override {
        append(entries, [&](uint8_t* buffer, int& count) {
            updates::AddMemberEntry(buffer, member(customer), count, till);
        });
    }
    void AddMemberEntryWithPriceLevel(QByteArray& entries, const uint8_t* customer,
                                      const tillstore::TillStruct& till) override {
        tillstore::Record<tillstore::AreaStruct> area;
        updates::PriceLevelSet levels;
        updates::GetTillAreaAndPriceLevels(till, area, levels);
        append(entries, [&](uint8_t* buffer, int& count) {
            updates::AddMemberEntryWithPriceLevel(buffer, member(customer), false, count, till, levels, area, true);
        });
    }

private:
    static tillstore::CustomerStruct member(const uint8_t* customer) {
        return tillstore::CustomerStruct(
            platform::ByteView(const_cast<uint8_t*>(customer), tillstore::CustomerStruct::Size));
    }
    // The builders write behind a 2-byte header.
    template <class Build>
    static void append(QByteArray& entries, Build build) {
        uint8_t buffer[2 + updates::MemberEntrySize] = {};
        int count = 0;
        build(buffer, count);
        if (count > 0) entries.append(reinterpret_cast<const char*>(buffer + 2), updates::MemberEntrySize);
    }
};

// CORVIX_TEST_CLOCK="yyyy-MM-ddTHH:mm:ss[*rate]" starts the program's wall
// clock at that local time, running rate times as fast as the real one
// (once). For tests of the time-of-day jobs; the tick count stays real.
class TestClock final : public platform::Clock {
public:
    TestClock(const QDateTime& start, double rate) : start_(start), rate_(rate) { real_.start(); }
    QDateTime now() const override { return start_.addMSecs(qint64(double(real_.elapsed()) * rate_)); }

private:
    QDateTime start_;
    double rate_;
    QElapsedTimer real_;
};

void installTestClock() {
    const QString setting = QString::fromLocal8Bit(qgetenv("CORVIX_TEST_CLOCK"));
    if (setting.isEmpty()) return;
    const QStringList parts = setting.split('*');
    const QDateTime start = QDateTime::fromString(parts[0], Qt::ISODate);
    bool ok = true;
    const double rate = parts.size() > 1 ? parts[1].toDouble(&ok) : 1.0;
    if (!start.isValid() || !ok || rate <= 0 || rate > 3600) {
        std::fprintf(stderr, "CORVIX_TEST_CLOCK ignored: \"%s\"\n", qPrintable(setting));
        return;
    }
    static TestClock clock(start, rate);
    static platform::ScopedClock installed(&clock);
}

void installUpdatesIntoDispatch() {
    static UpdateEngineMemberEntries memberEntries;
    dispatch::RegisterMemberEntryBuilder(&memberEntries);
}

// The update senders see what line each of the links' port slots holds and
// drop a till's queued messages through its port. Slot reads are atomic, so
// a sender's worker may ask too.
class LinkPortSlots final : public updates::PortSlotDirectory {
public:
    updates::PortSlotLine Line(int slot) const override {
        const links::TBKelvoNet2* port = links::PortSlots().at(slot);
        if (!port) return {};
        const bool ethernet = port->PortKind == links::TBKelvoNet2::EthernetKind;
        return {true, ethernet, ethernet ? 0 : int(port->GetComPort())};
    }
    void DeviceDeQueue(uint16_t tillId, const tillstore::SRMStruct& endpoint) const override {
        if (links::TBKelvoNet2* port = links::PortSlots().at(endpoint.Port)) port->DeviceDeQueue(tillId, &endpoint);
    }
    void DeviceTagDeQueue(uint16_t tillId, int kind, const tillstore::SRMStruct& endpoint) const override {
        if (links::TBKelvoNet2* port = links::PortSlots().at(endpoint.Port))
            port->DeviceTagDeQueue(tillId, uint8_t(kind), &endpoint);
    }
};

void installLinksIntoUpdates() {
    static const LinkPortSlots portSlots;
    updates::InstallPortSlotDirectory(&portSlots);
}

// The periodic time-attendance report of the minute jobs: no till asks for
// it and none is answered.
void installMinuteJobs() {
    dispatch::MinuteJobs().startTimeAttendanceReport = [](const QDateTime& now) {
        sales::ReportRequest r;
        r.tillId = 0xFFFF;
        r.kind = 4;
        r.date = {uint16_t(now.date().day()), uint16_t(now.date().month()), uint16_t(now.date().year())};
        r.time.hour = uint16_t(now.time().hour());
        r.time.minute = uint16_t(now.time().minute());
        r.time.second = uint16_t(now.time().second());
        sales::LaunchTimeAttendanceReport(r);
    };
}

// The scheduled dial-out of the modem ports, with the schedules' own check
// of a dial-up record's minute.
void installDialOut() {
    dispatch::MinuteJobs().runDialOutSchedule = [](const QDateTime& now) {
        links::RunDialOutSchedule(now, dispatch::IsDialUpDue);
    };
}

// The till test window reaches the port objects the same way.
void installTillTestLinks() {
    static const LinkPortSlots portSlots;
    components::TillTestLinkServices& t = components::TillTestLinks();
    t.portOfSlot = [](int slot) -> std::optional<components::TillTestPort> {
        const updates::PortSlotLine line = portSlots.Line(slot);
        if (!line.present) return std::nullopt;
        return components::TillTestPort{line.ethernet, line.comPort};
    };
    t.dropQueued = [](int, uint16_t tillId, uint8_t kind, const tillstore::SRMStruct& endpoint) {
        portSlots.DeviceTagDeQueue(tillId, kind, endpoint);
    };
}
// The pictures of the keypad panel's tool buttons: record, rewind, fast
// forward, play, stop.
QList<QIcon> snoopButtonImages() {
    QPixmap record(16, 16);
    record.fill(Qt::transparent);
    {
        QPainter p(&record);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 10, 10);
    }
    QStyle* style = QApplication::style();
    return {QIcon(record), style->standardIcon(QStyle::SP_MediaSeekBackward),
            style->standardIcon(QStyle::SP_MediaSeekForward), style->standardIcon(QStyle::SP_MediaPlay),
            style->standardIcon(QStyle::SP_MediaStop)};
}

// The screen library's mirror windows, and the keypad panel each new one
// gets, owned by the main window.
void installScreenMirror() {
    namespace SQL = updates::SQLDataAccessCore;
    dispatch::ScreenMirrorServices& m = dispatch::ScreenMirror();
    m.display = [](uint16_t tillId, const uint8_t* data, int length) {
        return SQL::LorvetDisplay(tillId, uint16_t(length), data) != 0;
    };
    m.remove = [](uint16_t tillId) { SQL::LorvetRemove(tillId); };
    services::Hooks().lorvetRemove = [](uint16_t tillId) { SQL::LorvetRemove(tillId); };
    m.openKeypadPanel = [](uint16_t tillId, const QString& caption, uint8_t deviceType) {
        TfrmMain* window = MainWindow();
        if (!window) return;
        auto* panel = new components::TSnoopPanel(snoopButtonImages(), window, deviceType);
        SQL::LorvetForm(tillId, caption, panel);
        panel->SetTill(tillId);
    };
    // The till's keypad as the update engine chooses it for the till, read
    // on the main thread with no update thread.
    components::SnoopPanels().tillKeypad = [](const tillstore::TillStruct& till, const tillstore::KeypadStruct& out) {
        return updates::GetTillKeypadRecord(nullptr, till, out);
    };
}
// The RPL import reaches the main window's Update menu, its settings save,
// the orderly end of the program and the trading-date record.
// The communications dialog's FTP page drives the program's one FTP client
// through the exchange of comms/.
void installFtpSiteLink() {
    comms::setup::FtpSiteLink& link = comms::setup::FtpSite();
    link.connected = [] {
        const comms::TFtpClient* c = comms::ProgramFtpClient();
        return c && c->Connected();
    };
    link.servedSite = [] {
        const comms::TFtpClient* c = comms::ProgramFtpClient();
        return c ? c->UserData : uint16_t(0);
    };
    link.hostName = [] {
        const comms::TFtpClient* c = comms::ProgramFtpClient();
        return c ? c->HostName : QString();
    };
    link.endSession = [] {
        if (comms::TFtpClient* c = comms::ProgramFtpClient()) c->UserData = 0;
        comms::FtpSessionEnd(false);
    };
    link.connect = [](uint8_t* site) {
        return site && comms::FtpConnect(tillstore::FTPStruct(platform::ByteView(site, tillstore::FTPStruct::Size)).number());
    };
    link.runUpdatesNow = [] { comms::FtpRunUpdatesNow(); };
    link.runSalesNow = [] { comms::FtpRunSalesNow(); };
}

void installRplExchange() {
    setup::system::InstallIntoProgram();
    // The table covers list of SQL mode: every saleable item with a PLU,
    // whatever its stock type.
    setup::system::SaleableStockItems() = [] { return objects::SaleableStockPLUs(false); };
    setup::system::RplRunServices& r = setup::system::RplServices();
    r.showUpdateMenuChecks = [] {
        if (TfrmMain* window = MainWindow()) window->ShowUpdateMenuChecks();
    };
    r.checkSelectiveUpdateItems = [](uint16_t word) {
        if (TfrmMain* window = MainWindow()) window->CheckSelectiveUpdateItems(word);
    };
    r.removeCreditTransactions = [] {
        if (comms::setup::TfrmCredit* credit = comms::setup::TfrmCredit::Instance()) credit->RemoveAllTransactions();
    };
    r.saveGlobalSettings = [] { SaveGlobalSettings(); };
    r.quitProgram = [] { RequestProgramClose(); };
    r.tradingDate = [] { return TradingDateRecord(); };
}

// The minor alert goes out through the one mail sender, on the report's
// worker. The server setting may name a port after a colon ("host:587").
bool sendMinorAlertMail(const reports::MinorAlertMail& mail) {
    framework::TPSMTP m;
    m.MailServer = mail.server;
    const qsizetype colon = mail.server.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const int port = colon > 0 ? mail.server.mid(colon + 1).toInt(&numeric) : 0;
    if (numeric && port > 0 && port < 65536) {
        m.MailServer = mail.server.left(colon);
        m.Port = port;
    }
    m.MessageFrom = mail.from;
    m.MessageTo = mail.to;
    m.MessageSubject = mail.subject;
    m.SetMessageText(mail.text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n\\r|\\n|\\r"))));
    const services::SmtpResult r = m.SendMail();
    if (!r.sent) platform::postActivity(QStringLiteral("Minor alert mail not sent: ") + r.serverText);
    return r.sent;
}
// In SQL mode the locations live in the back office: the Locations command
// opens the location module (libCorvix.so) through the module launcher, for
// the main window and the logged-on clerk; in file mode the set-up dialog.
class LocationModuleHost : public ModuleLaunchHost {
public:
    uintptr_t mainWindowHandle() const override {
        TfrmMain* w = MainWindow();
        return w ? uintptr_t(w->internalWinId()) : 0;
    }
    int32_t logonClerkId() const override {
        if (!LoggedOn())
            return 0;
        const TLogonClerk& clerk = LogonClerk();
        return clerk.Clerk ? clerk.Clerk->ID : 0;
    }
};

void openLocations(QWidget* owner) {
    if (tillstore::SystemSettings().sqlMode() == 0) {
        setup::tills::OpenLocationDialog(owner);
        return;
    }
    static LocationModuleHost host;
    ModuleLauncher launcher(host);
    launcher.InvokeModuleDialog(QStringLiteral("DialogInvokeHandleClerk"), QStringLiteral("Corvix.dll"));
}

} // namespace

void DeclareBackOfficeTables() {
    // The units in the order InstallProgram installs them, so the columns
    // each declares join the others' for the same tables as they do there.
    objects::InstallVenueKinds();
    objects::InstallStockIntoProgram();
    objects::InstallEventsIntoProgram();
    objects::suites::InstallSuitesIntoProgram();
    reports::InstallEmailReportKind();
    objects::rows::InstallTillKinds();
    objects::rows::InstallStockKinds();
    objects::rows::InstallEventKinds();
    dataaccess::InstallDataAccessKinds();
    backoffice::DeclareBackOfficeRows();
    backoffice::DeclareBuilderRows();
}

void InstallProgram() {
    installTestClock();
    // Texts are translated through the language library from the first one on.
    services::InstallLanguageBinding();
    framework::InstallIntoProgram();
    framework::bo::InstallIntoProgram();
    objects::InstallIntoProgram();
    objects::InstallStockIntoProgram();
    objects::InstallEventsIntoProgram();
    // An event's save fires its e-mail reports through the docket binding.
    objects::EventEmailTrigger() = [](objects::TEventEmailTrigger trigger, qint32 logicalID, qint32 eventTypeID) {
        framework::bo::TBASEObject type;
        type.ID = eventTypeID;
        reports::ProcessEmailTrigger(reports::TEmailReportTrigger(trigger), logicalID, eventTypeID != 0 ? &type : nullptr);
    };
    objects::suites::InstallSuitesIntoProgram();
    // A suite order's card payment is approved through the card verification
    // dialog, shown on the main thread whichever thread asks.
    objects::suites::SetSuiteCardCheck([](const objects::suites::TCardCheckRequest& r) {
        objects::suites::TCardCheckResult out;
        platform::runOnMain([&] {
            comms::setup::TddCreditCardCheck check;
            const auto number = uint16_t(r.number.toUInt());
            check.Initialize(number, number, r.terminalID.toUInt(), uint32_t(r.reference), uint32_t(r.clerkLogicalID),
                             int32_t(r.firstCents), int32_t(r.secondCents), 0, r.cardNumber, r.expiryMMYY, r.authorisation);
            out.approved = check.Direct() == 1;
            out.result1 = check.Message;
            out.result2 = check.ExpiryText;
            out.result3 = check.AuthText;
        });
        return out;
    });
    installShell();
    installTillSide();
    localdb::InstallIntoProgram({
        [] { return AliasFolder(); },
        [] { return EditionLevel(); },
        [](platform::LocalQuery& query, bool kitchenMonitor) { AddDefaultToolButtons(query, kitchenMonitor); },
    });
    SetLogonDatabase(localdb::ProgramDatabaseConnection);
    dispatch::InstallIntoProgram();
    sales::InstallIntoProgram();
    cards::InstallIntoProgram();
    reports::InstallIntoProgram();
    reports::MinorAlerts().showMinorError = [](const QString& text) { ShowMinorError(text); };
    reports::MinorAlerts().sendMail = sendMinorAlertMail;
    links::InstallIntoProgram();
    installLinksIntoDispatch();
    installTillResetIntoLinks();
    installTillTestLinks();
    installScreenMirror();
    updates::InstallIntoProgram();
    ::modules::framework::InstallIntoProgram();
    // The location module starts before the data-access module does.
    ::modules::location::InstallIntoProgram();
    dataaccess::InstallIntoProgram();
    backoffice::InstallIntoProgram();
    backoffice::InstallTillRequestsIntoProgram();
    installLoyaltyLibraryIntoBackOffice();
    installBackOfficeOptionsIntoCards();
    installUpdatesIntoDispatch();
    installLinksIntoUpdates();
    installMinuteJobs();
    installDialOut();
    setup::tills::InstallIntoProgram();
    services::RegisterDialog(services::DialogId::Locations, openLocations);
    setup::keypad::InstallIntoProgram();
    comms::setup::InstallIntoProgram([] { return EditionLevel(); });
    comms::InstallIntoProgram();
    installFtpSiteLink();
    installRplExchange();
}

} // namespace shell
