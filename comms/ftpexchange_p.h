#pragma once
// The exchange's run: one object on the main thread around the program's
// FTP client (see comms/ftpexchange.h for the contract). Its step functions
// keep the names the run's documentation gives them.

#include <QObject>

#include "comms/ftpexchange.h"

namespace tillstore {
class FTPStruct;
}

namespace comms {

class FtpExchange : public QObject {
    Q_OBJECT
public:
    explicit FtpExchange(FtpExchangeServices services);
    ~FtpExchange() override;
    FtpExchangeServices& services() { return services_; }
    TFtpClient* client() const { return client_; }

    bool FtpConnect(uint16_t site);
    void FtpSessionEnd(bool failed);
    void FtpRunUpdatesNow();
    void FtpRunSalesNow();
    void RunFtpSchedule();
    void FtpStartProcess();
    void ShowFtpIcon(int image);
    bool IsFtpSiteConnected(uint16_t site) const;
    void FtpSiteSettingsChanged(uint16_t site);
    // Waiting for the data-access module's update writer.
    bool waiting() const { return waiting_; }

    // The program folder's exchange paths.
    QString programFolder() const;
    QString salesFolder() const;     // ".../DevazOdur/Sales/"
    QString updatesFolder() const;   // ".../DevazOdur/Updates/"
    QString listingFile() const;
    QString keptFolder() const;      // archives that could not be unpacked

private:
    void FtpSessionConnected();
    void FtpSessionClosed();
    void FtpRequestDone(FtpRequest request, int error);
    void FtpOpenConnection();
    void afterUpdatesWritten(std::function<void()> then);

    void FtpBeginProcess();
    void FtpMarkSiteActivity();
    void FtpChangeDir(const QString& folder, int32_t mode);
    void FtpSendSales();
    QString FtpSalesFolderName() const;
    void FtpExtractSales();
    void FtpMakeUniqueSalesDir(int32_t n);
    void FtpMakeDirPart();
    void FtpUploadSalesZip();
    void FtpSalesUploaded();
    void FtpFetchUpdates();
    void FtpListUpdates();
    void endHandStartedRun();

    bool FtpProcessListing();
    bool FtpDownloadNext();
    void FtpUncompressData();
    void FtpDeleteFetched();
    void FtpDeleteProcessed();
    void FtpListLocalTree(const QString& folder);
    void FtpProcessUpdates();
    QString FtpRemoteToLocalPath(const QString& remote) const;
    void FtpShareLocalFolder(const QString& localFolder, const QString& remotePath);

    void FtpCollectSales();
    void FtpDistributeUpdates();
    void FtpPrepareNextUpdate();
    void FtpMakeUniqueUpdatesDir(int32_t n);
    void FtpContinueUpdatesDir();
    void FtpUpdatesDirReady();
    void FtpUploadNextUpdate();
    void FtpUploadUpdate(TFTPDirFile& entry);
    void FtpUpdatesDistributed();
    QString FtpLocalToRemotePath(const QString& localFile) const;

    uint8_t* siteRecord(uint16_t number) const;
    bool insideProgramFolder(const QString& path) const;
    void status(const QString& line);
    void ordinary(const QString& line);
    void error(const QString& line);
    void journal(const QString& line);
    int digit() const;

    FtpExchangeServices services_;
    TFtpClient* client_ = nullptr;
    int32_t pendingHighest_ = 0;
    bool toggle_ = false;
    bool waiting_ = false;
    bool connecting_ = false;
    // A session whose site's settings changed: it ends once idle, and a
    // site the schedule keeps connected is connected again at once.
    uint16_t renewSite_ = 0;
    uint16_t reconnectSite_ = 0;
};

} // namespace comms
