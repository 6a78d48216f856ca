#pragma once
// TfrmCommunications, "Communications": the port slots (Ports), the ECMs
// known to the server (ECMs), the modem dial-up entries (Modem dialup
// times) and the FTP sites (FTP dialup times). Each page is loaded the
// first time it is shown; the ports page is shown first.
//
// Edits go to working copies: a copy of the settings block (port slots),
// memory-only copies of the dial-up and FTP site stores, and the ECM working
// list. OK saves in this order: the three ECM switches (registry and the
// link settings in force), the grid edits, the dial-up copy made live and
// saved, the ECM changes and the ECM store saved, the FTP copy made live and
// saved (site passwords and TLS choices in the exchange's owner-only store,
// comms/ftpsites.h, never in the site records), the modem names of the
// port slots, the settings block made live and written, and, when the ports
// or "Support ECMs" changed, every port and server reopened. Cancel drops
// the copies. "Dial", "Hang up", the FTP connection buttons and the ECM
// buttons act at once on the live links.
//
// One dialog at a time (Instance()); it frees itself when it closes. Main
// thread only; the ECM server's events reach it through links::SetEcmWatch
// while it is open.

#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

#include "components/fDialog.h"
#include "components/treelistwrapper.h"
#include "tillstore/systemsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace components {
class TOvcCustomTable1;
}
namespace tillstore {
class ListStruct;
}
namespace links {
class TTcpECMClient;
}

namespace comms::setup {

// One ECM of the ECMs page while the dialog is open.
struct ECMData {
    uint32_t ID = 0;
    QString Version, Name, IP, HostIP, HostIP2, Subnet, Gateway, RAMFile, Password;
    int Allow = 0, DHCP = 0, Broadcast = 0;
    int32_t TimeOffset = 0;
    bool Online = false;
    int State = 0;   // bit 0 changed, bit 1 deleted
    QByteArray Record;   // the record it came from
    void LoadFrom(const uint8_t* record);
};

class TfrmCommunications : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmCommunications(QWidget* owner = nullptr);
    ~TfrmCommunications() override;
    static TfrmCommunications* Instance();

    // Asks Yes/No (caption "Warning"); tests answer it themselves.
    std::function<bool(const QString& text)> Confirm;
    // The main window's edition level (3 shows the FTP page with FTP on).
    static std::function<int()>& EditionLevel();

    QTabWidget* pgeComms = nullptr;
    QWidget *tabPorts = nullptr, *tabECMs = nullptr, *tabModem = nullptr, *tabFTP = nullptr;
    components::TOvcCustomTable1 *ggPorts = nullptr, *ggModemList = nullptr, *ggFTP = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton *btnModem = nullptr, *btnRedialAll = nullptr, *btnCancelRedial = nullptr;
    QPushButton *btnFTPConnect = nullptr, *btnConnectAll = nullptr, *btnCancelConnections = nullptr,
                *btnUpdates = nullptr, *btnSales = nullptr;
    // The archive password stores and head office share (six digits) and
    // the selected site's FTPS choice. A password is entered, never shown:
    // the edit starts empty, and empty leaves the stored one as it is.
    QLineEdit* edtArchivePassword = nullptr;
    QLabel* lblArchivePassword = nullptr;
    QCheckBox* chkFtpTls = nullptr;
    // The certificate file an FTPS server's certificate must chain to (a
    // machine setting, for every site); empty: the system's authorities.
    QLineEdit* edtFtpTlsCaFile = nullptr;
    QLabel* lblFtpTlsCaFile = nullptr;
    QSpinBox* numMaxECMs = nullptr;
    QCheckBox *chkSupportECMs = nullptr, *chkAllowNewECMs = nullptr;
    components::TdxTreeList* ggECM = nullptr;
    QComboBox* txtVCodeVers = nullptr;
    QToolButton* btnCodeFile = nullptr;
    QPushButton *btnProgram = nullptr, *btnDisconnect = nullptr, *btnDelete = nullptr, *btnCodeUpgrade = nullptr,
                *btnDisconnectSecondary = nullptr;

    // The ECM tree's columns.
    enum EcmColumn { ecOnline, ecID, ecName, ecAllow, ecVersion, ecDHCP, ecStaticIP, ecHostIP, ecHostIP2, ecBroadcast,
                     ecSubnet, ecGateway, ecPassword, ecRAMFile, ecTimeOffset, ecCount };

    // The working state, for the pages and for tests.
    tillstore::SystemSettingsStruct& SettingsCopy() { return settings_; }
    const QStringList& TapiDevices() const { return modems_; }
    std::vector<ECMData>& EcmList() { return ecms_; }
    tillstore::ListStruct* DialupCopy() const { return dialup_.get(); }
    tillstore::ListStruct* FtpCopy() const { return ftp_.get(); }

    void pgeCommsChange(int index);
    void RefreshECMList();
    void UpdateECMStatus(const uint8_t* record);
    void RefreshFTPSite();
    void ggECMEdited(int row, int column, const QString& text);
    void cmbOKClick();

private:
    void buildPorts();
    void buildEcms();
    void buildModem();
    void buildFtp();
    void loadPorts();
    void loadEcms();
    void loadModem();
    void loadFtp();
    void defaultPortRow();
    void modemRowChange();
    void btnModemClick();
    void ftpRowChange();
    void btnFTPConnectClick();
    // Rows of the ECM tree name their entry of the working list; "entry"
    // below is its index there.
    void fillEcmRow(int entry);
    int entryOf(const QTreeWidgetItem* node) const;
    void ecmNodeChanged();
    void showCodeVersion(const QString& ramFile);
    void txtVCodeVersChange(const QString& text);
    std::vector<int> selectedEcms() const;
    bool ask(const QString& text);
    void ecmProgram();
    void ecmDisconnect();
    void ecmDelete();
    void ecmCodeUpgrade();
    void ecmDisconnectSecondary();
    void saveEcms();

    tillstore::SystemSettingsStruct settings_;
    QStringList modems_;
    std::unique_ptr<components::TreeListWrapper> ecmWrapper_;
    bool portsLoaded_ = false, ecmsLoaded_ = false, modemLoaded_ = false, ftpLoaded_ = false;
    bool portsChanged_ = false;
    bool allowNewEcms_ = true, supportEcms_ = true;
    int32_t ecmCount_ = 10;
    std::unique_ptr<tillstore::ListStruct> dialup_, ftp_;
    // Per FTP site: the password its record held when the page loaded, and
    // its TLS choice as the page shows it.
    std::map<uint16_t, QString> ftpStoredPasswords_;
    std::map<uint16_t, bool> ftpTls_;
    QString ftpCaFile_;   // the certificate file as the page loaded it
    bool archiveKeyRefused_ = false;
    void archivePasswordWrong(const QString& why);
    std::vector<ECMData> ecms_;
    bool fillingEcms_ = false, settingCodeVersion_ = false;
    QString codeFileName_;
};

// The ECM server's live connections by ECM ID and by peer address.
links::TTcpECMClient* EcmConnectionById(uint32_t ecmId);
links::TTcpECMClient* EcmConnectionByAddress(const QString& dotted);
// This machine's own address as ECMs name their host.
QString LocalHostAddress();

// Opens the dialog as the main window's "Communications" command does.
void OpenCommunicationsDialog(QWidget* owner);

} // namespace comms::setup
