#include "comms/ftpexchange.h"

#include <utility>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "comms/ftparchive.h"
#include "comms/ftpexchange_p.h"
#include "comms/ftplisting.h"
#include "comms/ftpsites.h"
#include "comms/ftpstaging.h"
#include "dispatch/schedules.h"
#include "links/mainlinks.h"
#include "localdb/programinstall.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "services/modulebinder.h"
#include "services/registry.h"
#include "setup/rpl/rplimport.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"

namespace comms {

namespace {

constexpr int MaxListingLine = 800;

tillstore::FTPStruct siteView(uint8_t* bytes) {
    return tillstore::FTPStruct(platform::ByteView(bytes, bytes ? tillstore::FTPStruct::Size : 0));
}

QString today() { return platform::clock().now().date().toString(QStringLiteral("yyyyMMdd")); }

QString withSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString fileNameOf(const QString& path) { return path.section('/', -1); }

// The refused archives: one line each, the server path and the listing
// stamp separated by a tab.
QByteArray refusedKey(const TFTPDirFile& e) { return (e.Path + '\t' + e.Stamp).toUtf8(); }

QList<QByteArray> refusedArchives() {
    const std::optional<QByteArray> bytes = platform::readWholeFile(FtpRefusedArchivesPath());
    return bytes ? bytes->split('\n') : QList<QByteArray>{};
}

void rememberRefused(const TFTPDirFile& e) {
    constexpr int Kept = 1000;   // the oldest go first
    QList<QByteArray> lines = refusedArchives();
    lines.removeAll(QByteArray());
    const QByteArray key = refusedKey(e);
    if (lines.contains(key)) return;
    lines << key;
    if (lines.size() > Kept) lines = lines.mid(lines.size() - Kept);
    QDir().mkpath(QFileInfo(FtpRefusedArchivesPath()).path());
    if (!platform::replaceFileAtomic(FtpRefusedArchivesPath(), lines.join('\n') + '\n'))
        platform::postActivity(QStringLiteral("FTP: Error the list of refused archives could not be written (") +
                               FtpRefusedArchivesPath() + ')');
}
QString folderOf(const QString& path) { return path.left(path.lastIndexOf('/') + 1); }

// The data-access module's update writer completes on its own thread,
// through a plain function: the one pending continuation is handed to the
// main thread from there.
std::function<void()>& pendingUpdatesDone() {
    static std::function<void()> f;
    return f;
}
void updatesWritten() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            std::function<void()> f = std::move(pendingUpdatesDone());
            pendingUpdatesDone() = nullptr;
            if (f) f();
        },
        Qt::QueuedConnection);
}

QPixmap ftpImage(int index) {
    static const QColor colours[] = {Qt::gray, Qt::darkGreen, QColor(255, 200, 0), QColor(255, 120, 0)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[std::clamp(index, 0, 3)]);
    painter.setPen(Qt::black);
    painter.drawEllipse(2, 2, 12, 12);
    return p;
}

FtpExchangeServices programServices() {
    FtpExchangeServices s;
    s.siteStore = []() -> tillstore::ListStruct* {
        tillstore::RecordStores* stores = tillstore::RecordStores::instance();
        return stores ? &stores->store(tillstore::StoreKind::FTPSite) : nullptr;
    };
    s.runRplFile = [](const QString& path) { setup::rpl::RunRPLFile(path); };
    // The imports start on the data-access worker: the module's lock may be
    // held by a call waiting on the back office.
    s.processUpdates = [](const QString& folder, std::function<void()> done) {
        pendingUpdatesDone() = std::move(done);
        services::CallDataAccess([folder = QDir::toNativeSeparators(folder)] {
            updates::SQLDataAccessCore::ProcessOrvaneUpdates(folder, updatesWritten);
        });
    };
    s.processSales = [](const QString& folder) {
        if (updates::SQLDataAccessCore::LoadFunction("ProcessOrvaneSales", updates::DataAccessLibraryPath(), true))
            services::CallDataAccess([folder = QDir::toNativeSeparators(folder)] {
                updates::SQLDataAccessCore::ProcessOrvaneSales(folder);
            });
        else
            platform::postActivity(
                QStringLiteral("FTP: The sales import is not available: the collected sales wait in ") + folder,
                platform::JournalOnly);
    };
    s.showImage = [](int image) {
        QLabel* picture = links::FtpPicture();
        if (!picture) return;
        picture->clear();
        picture->setPixmap(ftpImage(image));
        picture->setProperty("ftpImage", image);
    };
    s.localDatabase = []() -> QSqlDatabase {
        platform::LocalDatabase* db = localdb::ProgramDatabaseConnection();
        return db ? db->connection() : QSqlDatabase();
    };
    return s;
}

std::unique_ptr<FtpExchange>& programExchange() {
    static std::unique_ptr<FtpExchange> e;
    return e;
}

} // namespace

// ---- the program's exchange

FtpExchange& ProgramFtpExchange() {
    if (!programExchange()) programExchange() = std::make_unique<FtpExchange>(programServices());
    return *programExchange();
}
FtpExchangeServices& ProgramFtpServices() { return ProgramFtpExchange().services(); }
TFtpClient* ProgramFtpClient() { return programExchange() ? programExchange()->client() : nullptr; }
void EndProgramFtpExchange() { programExchange().reset(); }
bool FtpConnect(uint16_t site) { return ProgramFtpExchange().FtpConnect(site); }
void FtpSessionEnd(bool failed) { ProgramFtpExchange().FtpSessionEnd(failed); }
void FtpRunUpdatesNow() { ProgramFtpExchange().FtpRunUpdatesNow(); }
void FtpRunSalesNow() { ProgramFtpExchange().FtpRunSalesNow(); }
bool IsFtpSiteConnected(uint16_t site) { return ProgramFtpExchange().IsFtpSiteConnected(site); }
void FtpSiteSettingsChanged(uint16_t site) {
    if (programExchange()) programExchange()->FtpSiteSettingsChanged(site);
}
void RunFtpSchedule() { ProgramFtpExchange().RunFtpSchedule(); }
bool HeadOfficeMode() { return tillstore::SystemSettings().corporateLink() != 0; }

std::function<int()>& FtpEditionLevel() {
    static std::function<int()> level;
    return level;
}

bool FtpExchangeInEdition() { return HeadOfficeMode() || (FtpEditionLevel() && FtpEditionLevel()() == 3); }

bool IsFtpSiteDue(const uint8_t* record, const QDateTime& now) {
    const tillstore::FTPStruct site(platform::ByteView(const_cast<uint8_t*>(record), tillstore::FTPStruct::Size));
    if (site.startDay() == 9) return true;
    const int weekday = now.date().dayOfWeek() % 7;   // 0 Sunday
    const int32_t start = site.startDay() > 6 ? weekday : site.startDay();
    const int32_t end = site.endDay() > 6 ? weekday : site.endDay();
    return dispatch::WeeklyWindowOpen(start, site.startTime(), end, site.endTime(), now);
}

FtpExchange::FtpExchange(FtpExchangeServices services) : services_(std::move(services)) {}
FtpExchange::~FtpExchange() {
    // A continuation still owed by the update writer must not reach a freed run.
    pendingUpdatesDone() = nullptr;
    delete client_;
}

// ---- lines

void FtpExchange::status(const QString& line) { platform::postActivity(line, platform::Status); }
void FtpExchange::ordinary(const QString& line) { platform::postActivity(line, platform::Ordinary); }
void FtpExchange::error(const QString& line) { platform::postActivity(line, platform::Listed); }
void FtpExchange::journal(const QString& line) { platform::postActivity(line, platform::JournalOnly); }
int FtpExchange::digit() const { return HeadOfficeMode() ? 0 : 1; }

QString FtpExchange::programFolder() const { return withSlash(QDir::cleanPath(platform::programFolder())); }
QString FtpExchange::salesFolder() const { return programFolder() + QStringLiteral("DevazOdur/Sales/"); }
QString FtpExchange::updatesFolder() const { return programFolder() + QStringLiteral("DevazOdur/Updates/"); }
QString FtpExchange::listingFile() const { return programFolder() + QStringLiteral("FTPListing.txt"); }
QString FtpExchange::keptFolder() const { return programFolder() + QStringLiteral("DevazOdur/Kept/"); }

bool FtpExchange::insideProgramFolder(const QString& path) const {
    const QString root = QDir::cleanPath(programFolder());
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(root + '/')) return false;
    // A folder on the way that is a link out of the program folder counts as outside.
    QString existing = clean;
    while (!QFileInfo::exists(existing) && existing.size() > root.size()) existing = QFileInfo(existing).path();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return canonical == canonicalRoot || canonical.startsWith(canonicalRoot + '/');
}

uint8_t* FtpExchange::siteRecord(uint16_t number) const {
    tillstore::ListStruct* store = services_.siteStore ? services_.siteStore() : nullptr;
    if (!store || number == 0) return nullptr;
    return tillstore::FindRecordByNumber(number, *store);
}

// ---- status picture and session end

void FtpExchange::ShowFtpIcon(int image) {
    if (image == 2) {
        toggle_ = !toggle_;
        image = 2 + (toggle_ ? 1 : 0);
    }
    if (services_.showImage) services_.showImage(image);
}

void FtpExchange::FtpSessionEnd(bool failed) {
    if (!client_) return;
    TFtpClient& c = *client_;
    if (uint8_t* bytes = siteRecord(c.UserData)) {
        const tillstore::FTPStruct site = siteView(bytes);
        if (failed) {
            site.setConnectRequest(site.connectRequest() + 1);
        } else if (site.startDay() == 9 && site.connected() != 0) {
            // A finished run on a session that stays open runs what it
            // fetched now, whether the schedule or the operator started it
            // (a closing session runs it at its quit).
            if (c.UserSubMode == ftpmode::Finished && !HeadOfficeMode()) FtpProcessUpdates();
            c.UserSubMode = ftpmode::Idle;
            c.ActionMode = ActionScheduled;
            // Settings changed during the run: the session ends now.
            if (renewSite_ != c.UserData) return;
        }
    }
    status(QString());
    if (c.UserSubMode == ftpmode::Idle || c.UserSubMode == ftpmode::Finished) {
        c.QuitAsync();
    } else {
        c.UserSubMode = ftpmode::Idle;
        c.ActionMode = ActionScheduled;
    }
}

// ---- connecting

bool FtpExchange::FtpConnect(uint16_t number) {
    if (!client_) {
        client_ = new TFtpClient();
        connect(client_, &TFtpClient::SessionConnected, this, [this](int) { FtpSessionConnected(); });
        connect(client_, &TFtpClient::SessionClosed, this, [this](int) { FtpSessionClosed(); });
        connect(client_, &TFtpClient::RequestDone, this, &FtpExchange::FtpRequestDone);
    }
    if (client_->Connected() || client_->Busy() || connecting_) return false;
    uint8_t* bytes = siteRecord(number);
    if (!bytes) return false;
    const tillstore::FTPStruct site = siteView(bytes);
    const FtpSiteSecret secret = FtpSiteSecretOf(number);
    TFtpClient& c = *client_;
    c.HostName = site.host();
    c.Port = QStringLiteral("ftp");
    c.HostDirName.clear();
    c.UserName = site.user();
    c.PassWord = secret.password.isEmpty() ? FtpRecordPassword(site.password()) : secret.password;
    c.UseTls = secret.useTls;
    c.TlsCaFile = services::ReadRegString(QStringLiteral("FtpTlsCaFile"), services::regsection::SystemSettings,
                                          services::HKEY_LOCAL_MACHINE);
    c.UserData = number;
    c.UserSubMode = ftpmode::Idle;
    c.ActionMode = ActionScheduled;
    c.RootDir.clear();
    connecting_ = true;
    if (HeadOfficeMode())
        afterUpdatesWritten([this] { FtpOpenConnection(); });
    else
        FtpOpenConnection();
    return true;
}

void FtpExchange::FtpOpenConnection() {
    client_->OpenAsync();
    status(QStringLiteral("Opening connection, ") + client_->HostName);
}

void FtpExchange::afterUpdatesWritten(std::function<void()> then) {
    waiting_ = true;
    auto done = [this, then = std::move(then)] {
        waiting_ = false;
        then();
    };
    if (services_.processUpdates)
        services_.processUpdates(updatesFolder(), done);
    else
        done();
}

void FtpExchange::FtpSiteSettingsChanged(uint16_t site) {
    // A session still connecting was opened with the old settings too.
    if (!client_ || site == 0 || client_->UserData != site || (!client_->Connected() && !connecting_)) return;
    renewSite_ = site;
    if (client_->UserSubMode != ftpmode::Idle || client_->Busy() || waiting_) return;   // at the run's end
    status(QStringLiteral("Closing connection, ") + client_->HostName);
    client_->QuitAsync();
}

bool FtpExchange::IsFtpSiteConnected(uint16_t site) const {
    return client_ && client_->Connected() && client_->UserData == site;
}

// ---- the schedule

void FtpExchange::RunFtpSchedule() {
    tillstore::ListStruct* store = services_.siteStore ? services_.siteStore() : nullptr;
    if (!store) return;
    const QDateTime now = platform::clock().now();
    int32_t cursor = 0;
    store->First(cursor);
    while (uint8_t* bytes = store->Next(cursor)) {
        const tillstore::FTPStruct site = siteView(bytes);
        if (site.number() == 0) continue;
        if (!IsFtpSiteConnected(site.number())) {
            if (site.connectRequest() == 1 || IsFtpSiteDue(bytes, now)) {
                if (FtpConnect(site.number())) {
                    site.setConnected(1);
                    site.setConnectRequest(site.connectRequest() == 1 ? 2 : 0);
                    return;
                }
                site.setConnectRequest(1);
            }
        } else if (!IsFtpSiteDue(bytes, now)) {
            site.setConnected(0);
            FtpSessionEnd(false);
        } else if (renewSite_ == site.number() && client_->UserSubMode == ftpmode::Idle && !client_->Busy() && !waiting_) {
            FtpSiteSettingsChanged(site.number());
        } else if (client_->UserSubMode == ftpmode::Idle && !client_->Busy() && !waiting_ &&
                   platform::ticksSince(site.lastExchangeTick()) > uint32_t(site.exchangeMinutes()) * 60000u) {
            FtpStartProcess();
        }
    }
}

// ---- the client's events

void FtpExchange::FtpSessionConnected() { ShowFtpIcon(1); }

void FtpExchange::FtpSessionClosed() {
    status(QString());
    client_->UserData = 0;
    client_->RootDir.clear();
    client_->UserList.clear();
    client_->CurrentUpdate = nullptr;
    renewSite_ = 0;
    ShowFtpIcon(0);
    const uint16_t again = std::exchange(reconnectSite_, 0);
    if (again) FtpConnect(again);
}

void FtpExchange::FtpRequestDone(FtpRequest request, int errorCode) {
    TFtpClient& c = *client_;
    bool ok = errorCode == 0;
    const int32_t mode = c.UserSubMode;
    ShowFtpIcon(2);
    switch (request) {
    case FtpRequest::Connect:
        connecting_ = false;
        if (!ok) {
            error(QStringLiteral("FTP:Error \"") + c.ErrorText() + '"');
            FtpSessionEnd(true);
        } else if (mode == ftpmode::Idle) {
            c.PwdAsync();
            status(QStringLiteral("FTP: Getting active directory"));
        }
        return;
    case FtpRequest::Pwd:
        // The root without its final "/", so that "/" + "/DevazOdur" names
        // "/DevazOdur".
        c.RootDir = c.DirResult();
        while (c.RootDir.endsWith('/')) c.RootDir.chop(1);
        if (mode == ftpmode::Idle) FtpChangeDir(QStringLiteral("/DevazOdur"), ftpmode::Idle);
        return;
    case FtpRequest::Cwd:
        if (ok) {
            switch (mode) {
            case ftpmode::Idle: FtpChangeDir(QStringLiteral("/DevazOdur/Sales"), ftpmode::SalesBase); return;
            case ftpmode::SalesBase: FtpChangeDir(QStringLiteral("/DevazOdur/Updates"), ftpmode::UpdatesBase); return;
            case ftpmode::UpdatesBase: FtpBeginProcess(); return;
            case ftpmode::StoreSales: FtpExtractSales(); return;
            case ftpmode::StoreUpdates: FtpListUpdates(); return;
            default: return;
            }
        }
        // What the server or the connection said (a folder that is not
        // there, a certificate, a refused protection) goes to the journal.
        journal(QStringLiteral("FTP: Changing directory (") + c.HostDirName + QStringLiteral(") failed: ") + c.ErrorText());
        if (mode == ftpmode::StoreUpdates) {
            FtpSessionEnd(false);   // a store never makes its updates folder
        } else if (mode == ftpmode::Idle || mode == ftpmode::SalesBase || mode == ftpmode::UpdatesBase ||
                   mode == ftpmode::StoreSales) {
            c.HostFileName = c.HostDirName;
            c.MkdAsync();
            status(QStringLiteral("FTP: Creating directory, ") + c.HostFileName);
        }
        return;
    case FtpRequest::Mkd:
        if (!ok)
            journal(QStringLiteral("FTP: Creating directory (") + c.HostFileName + QStringLiteral(") failed: ") +
                    c.ErrorText());
        if (mode < ftpmode::UniqueSales) {
            if (ok) {
                c.CwdAsync();
            } else {
                error(QStringLiteral("FTP: Unable to create dir ") + c.HostFileName);
                FtpSessionEnd(false);
            }
            return;
        }
        if (!ok) {
            if (mode % 1000 > ftpmode::MaxUniqueTries) {
                error(QStringLiteral("FTP: Unable to create unique dir ") + c.HostFileName);
                FtpSessionEnd(false);
            } else if (c.ErrorText().toLower().contains(QLatin1String("exists"))) {
                if (mode < ftpmode::UniqueUpdates)
                    FtpMakeUniqueSalesDir(mode + 1);
                else
                    FtpMakeUniqueUpdatesDir(mode + 1);
            } else {
                FtpMakeDirPart();
            }
            return;
        }
        c.UserSubMode = mode / 1000 * 1000;
        if (c.UserSubMode == ftpmode::UniqueSales) {
            if (c.HostFileName == FtpSalesFolderName())
                FtpMakeUniqueSalesDir(ftpmode::UniqueSales);
            else
                FtpUploadSalesZip();
        } else if (c.UserSubMode == ftpmode::UniqueUpdates) {
            FtpContinueUpdatesDir();
        }
        return;
    case FtpRequest::Dir:
        if (!ok) {
            // The listing file of the folder before must not be read again.
            QFile::remove(listingFile());
            error(QStringLiteral("FTP: Unable to list (") + c.HostFileName + QStringLiteral(")..."));
        }
        if (!FtpProcessListing() && (mode == ftpmode::Listing || mode == ftpmode::Listing + 1))
            if (!FtpDownloadNext()) FtpUncompressData();
        return;
    case FtpRequest::Get: {
        TFTPDirFile* fetched = nullptr;
        for (auto& e : c.UserList)
            if (e->IsFolder == 0 && e->Path == c.HostFileName) fetched = e.get();
        if (ok && fetched && fetched->ListedSize >= 0) {
            // A server that does not say a file's size can end a transfer
            // early and still report it complete: what came is measured
            // against the listing, and a short file is a failed download.
            const qint64 got = QFileInfo(c.LocalFileName).size();
            if (got < fetched->ListedSize) {
                journal(QStringLiteral("FTP: %1 came short, %2 of %3 bytes; it is fetched again next run")
                            .arg(c.HostFileName)
                            .arg(got)
                            .arg(fetched->ListedSize));
                QFile::remove(c.LocalFileName);
                ok = false;
            }
        }
        if (!ok) {
            // The remote file stays for the next run; its entry is not unpacked.
            if (fetched) fetched->Failed = true;
            error(QStringLiteral("FTP: Unable to fetch (") + c.HostFileName + QStringLiteral(")..."));
        }
        if (!FtpDownloadNext()) FtpUncompressData();
        return;
    }
    case FtpRequest::Dele:
        if (mode == ftpmode::Download || mode == ftpmode::Download + 1) {
            if (!ok) error(QStringLiteral("FTP: Unable to delete (") + c.HostFileName + QStringLiteral(")..."));
            FtpDeleteFetched();
        }
        return;
    case FtpRequest::Rmd:
        if (mode >= ftpmode::RemoveFolder && mode <= ftpmode::RemoveFolder + 2) {
            if (!ok) error(QStringLiteral("FTP: Unable to delete dir (") + c.HostFileName + QStringLiteral(")..."));
            FtpDeleteProcessed();
        }
        return;
    case FtpRequest::Put:
        if (mode == ftpmode::SalesUpload) {
            if (ok) {
                FtpSalesUploaded();
            } else {
                error(QStringLiteral("FTP: Unable to transfer client data (") + c.HostFileName + QStringLiteral(")..."));
                FtpSessionEnd(false);
            }
        } else if (mode == ftpmode::UpdateUpload) {
            if (!ok) {
                error(QStringLiteral("FTP: Unable to transfer client data (") + c.HostFileName + QStringLiteral(")..."));
                for (auto& e : c.UserList)
                    if (e->IsFolder == 0 && e->State == EntryUploading && e->Path == c.LocalFileName) e->Failed = true;
            }
            FtpUploadNextUpdate();
        }
        return;
    case FtpRequest::Quit:
        if (mode == ftpmode::Finished && !HeadOfficeMode()) FtpProcessUpdates();
        // A session ended for its new settings: a site the schedule keeps
        // connected (a closed window or Disconnect leaves none) is
        // connected again once the session has closed.
        if (renewSite_ != 0 && renewSite_ == c.UserData) {
            const uint8_t* bytes = siteRecord(renewSite_);
            if (bytes && siteView(const_cast<uint8_t*>(bytes)).connected() != 0) reconnectSite_ = renewSite_;
        }
        renewSite_ = 0;
        c.UserData = 0;
        c.UserSubMode = ftpmode::Idle;
        c.ActionMode = ActionScheduled;
        c.RootDir.clear();
        ShowFtpIcon(0);
        if (services_.refreshSite) services_.refreshSite();
        return;
    default: return;
    }
}

// ---- the run's start

void FtpExchange::FtpStartProcess() {
    if (HeadOfficeMode())
        afterUpdatesWritten([this] { FtpBeginProcess(); });
    else
        FtpBeginProcess();
}

void FtpExchange::FtpBeginProcess() {
    FtpMarkSiteActivity();
    if (HeadOfficeMode())
        FtpCollectSales();
    else
        FtpSendSales();
}

void FtpExchange::FtpMarkSiteActivity() {
    if (uint8_t* bytes = siteRecord(client_->UserData)) siteView(bytes).setLastExchangeTick(platform::tickCount());
}

void FtpExchange::FtpChangeDir(const QString& folder, int32_t mode) {
    client_->HostDirName = client_->RootDir + folder;
    client_->UserSubMode = mode;
    client_->CwdAsync();
    status(QStringLiteral("FTP: Changing directory (") + client_->HostDirName + QStringLiteral(")..."));
}

void FtpExchange::FtpRunUpdatesNow() {
    if (!client_ || client_->UserSubMode != ftpmode::Idle || !client_->Connected() || waiting_) {
        ordinary(QStringLiteral("FTP: process busy..."));
        return;
    }
    client_->ActionMode = ActionUpdatesByHand;
    if (HeadOfficeMode())
        afterUpdatesWritten([this] { FtpDistributeUpdates(); });
    else
        FtpFetchUpdates();
}

void FtpExchange::FtpRunSalesNow() {
    if (!client_ || client_->UserSubMode != ftpmode::Idle || !client_->Connected() || waiting_) return;
    client_->ActionMode = ActionSalesByHand;
    if (HeadOfficeMode())
        FtpCollectSales();
    else
        FtpSendSales();
}

void FtpExchange::endHandStartedRun() {
    ShowFtpIcon(1);
    client_->UserSubMode = ftpmode::Idle;
    client_->ActionMode = ActionScheduled;
    if (renewSite_ != 0) FtpSiteSettingsChanged(renewSite_);
}

// ---- the store: send sales

QString FtpExchange::FtpSalesFolderName() const {
    return client_->RootDir + QStringLiteral("/DevazOdur/Sales/") +
           QString::number(tillstore::SystemSettings().ftpSiteNumber()) + '/';
}

void FtpExchange::FtpSendSales() {
    TFtpClient& c = *client_;
    status(QStringLiteral("FTP: Initiated FTPClient process..."));
    c.UserSubMode = ftpmode::StoreSales;
    c.HostDirName = c.RootDir + QStringLiteral("/DevazOdur/Sales/") +
                    QString::number(tillstore::SystemSettings().ftpSiteNumber());
    c.CwdAsync();
    status(QStringLiteral("FTP: Changing directory (") + c.HostDirName + ')');
}

void FtpExchange::FtpExtractSales() {
    status(QStringLiteral("FTP: Extracting sales data ..."));
    const std::optional<QString> password = FtpArchivePassword();
    const QSqlDatabase db = services_.localDatabase ? services_.localDatabase() : QSqlDatabase();
    ExtractedSales r;
    if (!password) {
        r.error = QStringLiteral("no archive password is set");
    } else if (!db.isValid() || !db.isOpen()) {
        r.error = QStringLiteral("the local tables are not open");
    } else {
        status(QStringLiteral("FTP: Compressing sales data..."));
        r = ExtractSalesToArchive(db, salesFolder(), FtpSalesMarker(), *password);
    }
    if (!r.error.isEmpty()) {
        // Nothing is uploaded and the marker stays: the next run sends the same sales.
        error(QStringLiteral("FTP: Unable to extract sales data (") + r.error + QStringLiteral(")..."));
        FtpSessionEnd(false);
        return;
    }
    if (r.archive) {
        pendingHighest_ = r.highest;
        FtpMakeUniqueSalesDir(ftpmode::UniqueSales);
        return;
    }
    status(QStringLiteral("FTP: No data to upload..."));
    if (client_->ActionMode != ActionScheduled)
        endHandStartedRun();
    else
        FtpFetchUpdates();
}

void FtpExchange::FtpMakeUniqueSalesDir(int32_t n) {
    TFtpClient& c = *client_;
    c.UserSubMode = n;
    c.HostFileName = FtpSalesFolderName() + today();
    if (n > ftpmode::UniqueSales) c.HostFileName += '_' + QString::number(n % 1000);
    c.MkdAsync();
    status(QStringLiteral("FTP: Creating unique directory (") + c.HostFileName + QStringLiteral(")..."));
}

void FtpExchange::FtpMakeDirPart() {
    TFtpClient& c = *client_;
    QString& p = c.HostFileName;
    if (p.endsWith('/')) p.chop(1);
    while (!p.isEmpty() && !p.endsWith('/')) p.chop(1);
    c.MkdAsync();
    status(QStringLiteral("FTP: Creating part of unique directory (") + p + QStringLiteral(")..."));
}

void FtpExchange::FtpUploadSalesZip() {
    TFtpClient& c = *client_;
    c.HostDirName = c.HostFileName;
    if (!c.HostFileName.endsWith('/')) c.HostFileName += '/';
    c.HostFileName += QString::fromLatin1(SalesArchiveName);
    c.LocalFileName = salesFolder() + QString::fromLatin1(SalesArchiveName);
    c.Binary = true;
    c.UserSubMode = ftpmode::SalesUpload;
    c.PutAsync();
    status(QStringLiteral("FTP: Transfering sales data (") + c.HostFileName + QStringLiteral(")..."));
}

void FtpExchange::FtpSalesUploaded() {
    if (!SetFtpSalesMarker(pendingHighest_))
        error(QStringLiteral("FTP: Unable to store the sales marker ") + QString::number(pendingHighest_));
    if (client_->ActionMode != ActionScheduled)
        endHandStartedRun();
    else
        FtpFetchUpdates();
}

// ---- the store: fetch updates

void FtpExchange::FtpFetchUpdates() {
    TFtpClient& c = *client_;
    c.UserSubMode = ftpmode::StoreUpdates;
    c.HostDirName = c.RootDir + QStringLiteral("/DevazOdur/Updates/") +
                    QString::number(tillstore::SystemSettings().ftpSiteNumber());
    c.CwdAsync();
    status(QStringLiteral("FTP: Changing directory (") + c.HostDirName + ')');
    c.UserList.clear();
    c.CurrentUpdate = nullptr;
}

void FtpExchange::FtpListUpdates() {
    TFtpClient& c = *client_;
    c.HostFileName = c.HostDirName;
    c.LocalFileName = listingFile();
    c.UserSubMode = ftpmode::Listing + 1;
    c.DirAsync();
    status(QStringLiteral("FTP: Scanning for data (") + c.HostFileName + QStringLiteral(")..."));
}

// ---- the work list

bool FtpExchange::FtpProcessListing() {
    TFtpClient& c = *client_;
    status(QStringLiteral("FTP: Processing data (") + c.HostFileName + QStringLiteral(")..."));
    QFile listing(listingFile());
    if (listing.open(QIODevice::ReadOnly)) {
        int lineNumber = 0;
        while (!listing.atEnd()) {
            QByteArray line = listing.readLine(MaxListingLine + 1);
            ++lineNumber;
            if (line.size() >= MaxListingLine && !line.endsWith('\n')) {
                // The rest of an over-long line is skipped with it.
                while (!listing.atEnd() && !listing.readLine(MaxListingLine + 1).endsWith('\n')) {}
                journal(QStringLiteral("FTP: Listing line %1 of %2 is too long and was skipped")
                            .arg(lineNumber)
                            .arg(c.HostFileName));
                continue;
            }
            ListingEntry entry;
            QString why;
            switch (ParseListingLine(line, entry, why)) {
            case ListingLine::Entry: {
                auto e = std::make_unique<TFTPDirFile>();
                e->IsFolder = entry.folder ? 1 : 0;
                e->Path = c.HostFileName + '/' + entry.name;
                e->Stamp = entry.stamp;
                e->ListedSize = entry.size;
                c.UserList.push_back(std::move(e));
                break;
            }
            case ListingLine::Refused:
                journal(QStringLiteral("FTP: Listing line %1 of %2 refused: %3").arg(lineNumber).arg(c.HostFileName, why));
                break;
            case ListingLine::Nothing: break;
            }
        }
    }
    for (auto& e : c.UserList) {
        if (e->IsFolder == 0 || e->State != EntryNew) continue;
        e->State = EntryHandled;
        c.HostFileName = e->Path;
        c.LocalFileName = listingFile();
        c.UserSubMode = ftpmode::Listing + digit();
        c.DirAsync();
        status(QStringLiteral("FTP: Scanning for data (") + c.HostFileName + QStringLiteral(")..."));
        return true;
    }
    return false;
}

QString FtpExchange::FtpRemoteToLocalPath(const QString& remote) const {
    QString p = remote.mid(client_->RootDir.size());
    if (p.startsWith('/')) p = p.mid(1);
    return p;
}

void FtpExchange::FtpShareLocalFolder(const QString& localFolder, const QString& remoteFolder) {
    for (auto& e : client_->UserList)
        if (e->IsFolder == 0 && e->State == EntryNew && folderOf(e->Path) == remoteFolder) e->Target = localFolder;
}

bool FtpExchange::FtpDownloadNext() {
    TFtpClient& c = *client_;
    const QList<QByteArray> refused = refusedArchives();
    for (auto& ep : c.UserList) {
        TFTPDirFile& e = *ep;
        if (e.IsFolder != 0 || e.State != EntryNew) continue;
        e.State = EntryHandled;
        if (refused.contains(refusedKey(e))) {
            e.Failed = true;
            journal(QStringLiteral("FTP: ") + e.Path +
                    QStringLiteral(" could not be unpacked before and has not changed; it is not fetched again"));
            continue;
        }
        c.UserSubMode = ftpmode::Download + digit();
        c.HostDirName = c.HostFileName = e.Path;
        const QString relative = FtpRemoteToLocalPath(e.Path);
        const QString local = programFolder() + relative;
        if (!insideProgramFolder(local)) {
            e.Failed = true;
            journal(QStringLiteral("FTP: ") + e.Path + QStringLiteral(" would be stored outside the program folder and is not fetched"));
            continue;
        }
        if (e.Target.isEmpty()) {
            const QString folder = QFileInfo(local).path();
            QString chosen = folder;
            for (int n = 1; QFileInfo::exists(chosen); ++n) chosen = folder + '_' + QString::number(n);
            e.Target = chosen;
            FtpShareLocalFolder(chosen, folderOf(e.Path));
        }
        QDir().mkpath(e.Target);
        c.LocalFileName = e.Target + '/' + fileNameOf(e.Path);
        c.Binary = true;
        c.GetAsync();
        status(QStringLiteral("FTP: Transfering sales data (") + c.HostFileName + QStringLiteral(")..."));
        return true;
    }
    return false;
}

void FtpExchange::FtpUncompressData() {
    TFtpClient& c = *client_;
    status(QStringLiteral("FTP: Uncompressing sales data..."));
    const std::optional<QString> password = FtpArchivePassword();
    for (auto& ep : c.UserList) {
        TFTPDirFile& e = *ep;
        if (e.IsFolder != 0 || e.State == EntryNew || e.Failed) continue;
        const QString folder = e.Target;
        const QString archive = folder + '/' + fileNameOf(e.Path);
        if (!archive.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            e.State = EntryUploading;   // a plain file is kept as it came
            continue;
        }
        status(QStringLiteral("FTP: Uncompressing sales data (") + archive + QStringLiteral(")..."));
        QString why = QStringLiteral("no archive password is set");
        const ArchiveResult r = password ? UnpackArchive(archive, folder, *password, why) : ArchiveResult::WrongPassword;
        if (r == ArchiveResult::Ok) {
            QFile::remove(archive);
            e.State = EntryUploading;   // unpacked: its remote file may go
            continue;
        }
        // Kept aside, and the remote file stays for the operator to see to;
        // it is not fetched again while it stays as it is.
        e.Failed = true;
        rememberRefused(e);
        QDir().mkpath(keptFolder());
        const QString kept = keptFolder() + platform::clock().now().toString(QStringLiteral("yyyyMMddHHmmss_")) +
                             FtpRemoteToLocalPath(e.Path).replace('/', '_');
        QFile::remove(kept);
        QFile::rename(archive, kept);
        error(QStringLiteral("FTP: Unable to uncompress (") + e.Path + QStringLiteral(") ") + why +
              QStringLiteral(", kept as ") + kept);
    }
    FtpDeleteFetched();
}

void FtpExchange::FtpDeleteFetched() {
    TFtpClient& c = *client_;
    for (auto& ep : c.UserList) {
        TFTPDirFile& e = *ep;
        if (e.IsFolder != 0 || e.State != EntryUploading || e.Failed) continue;
        e.State = EntryDone;
        c.UserSubMode = ftpmode::Download + digit();
        c.HostFileName = e.Path;
        c.DeleAsync();
        status(QStringLiteral("FTP: Deleting ") + c.HostFileName);
        return;
    }
    FtpDeleteProcessed();
}

void FtpExchange::FtpDeleteProcessed() {
    TFtpClient& c = *client_;
    for (auto it = c.UserList.rbegin(); it != c.UserList.rend(); ++it) {
        TFTPDirFile& e = **it;
        if (e.IsFolder == 0 || e.State == EntryNew) continue;
        e.State = EntryNew;
        c.UserSubMode = ftpmode::RemoveFolder + digit();
        c.HostDirName = c.HostFileName = e.Path;
        c.LocalFileName.clear();
        c.RmdAsync();
        status(QStringLiteral("FTP: Deleting directory (") + e.Path + QStringLiteral(")..."));
        return;
    }
    if (digit() != 0 || c.ActionMode != ActionScheduled) {
        ordinary(c.ActionMode != ActionScheduled ? QStringLiteral("Processed update data...")
                                                 : QStringLiteral("Processed sales data..."));
        ShowFtpIcon(1);
        c.UserSubMode = ftpmode::Finished;
        FtpSessionEnd(false);
        return;
    }
    FtpDistributeUpdates();
}

void FtpExchange::FtpListLocalTree(const QString& start) {
    TFtpClient& c = *client_;
    const QString folder = withSlash(start);
    QDir dir(folder);
    if (dir.exists() && insideProgramFolder(folder)) {
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo& f : entries) {
            auto e = std::make_unique<TFTPDirFile>();
            e->IsFolder = f.isDir() ? 1 : 0;
            e->Path = folder + f.fileName();
            c.UserList.push_back(std::move(e));
        }
    }
    for (auto& e : c.UserList) {
        if (e->IsFolder == 0 || e->State != EntryNew) continue;
        e->State = EntryHandled;
        FtpListLocalTree(e->Path);
        return;
    }
}

void FtpExchange::FtpProcessUpdates() {
    TFtpClient& c = *client_;
    c.UserList.clear();
    c.CurrentUpdate = nullptr;
    FtpListLocalTree(updatesFolder());
    // The list is walked from its end: the last listed files run first,
    // and each folder comes after its files.
    for (size_t i = c.UserList.size(); i-- > 0;) {
        TFTPDirFile& e = *c.UserList[i];
        if (e.IsFolder == 0) {
            if (e.State != EntryNew) continue;
            e.State = EntryHandled;
            if (services_.runRplFile) services_.runRplFile(e.Path);
        } else {
            QDir().rmdir(e.Path);   // only when empty
        }
    }
    c.UserList.clear();
    c.UserSubMode = ftpmode::Idle;
    status(QString());
}

// ---- head office: collect the stores' sales

void FtpExchange::FtpCollectSales() {
    TFtpClient& c = *client_;
    status(QStringLiteral("FTP: Initiated FTPHeadOffice process..."));
    QFile::remove(listingFile());
    c.UserList.clear();
    c.CurrentUpdate = nullptr;
    c.HostFileName = c.RootDir + QStringLiteral("/DevazOdur/Sales");
    c.LocalFileName = listingFile();
    c.UserSubMode = ftpmode::Listing;
    c.DirAsync();
    status(QStringLiteral("FTP: Scanning for data (") + c.HostFileName + QStringLiteral(")..."));
}

// ---- head office: distribute the updates

QString FtpExchange::FtpLocalToRemotePath(const QString& localFile) const {
    QString folder = folderOf(localFile).mid(updatesFolder().size());
    if (!folder.startsWith('/')) folder.prepend('/');
    return folder;
}

void FtpExchange::FtpDistributeUpdates() {
    client_->UserList.clear();
    client_->CurrentUpdate = nullptr;
    FtpListLocalTree(updatesFolder());
    FtpPrepareNextUpdate();
}

void FtpExchange::FtpPrepareNextUpdate() {
    TFtpClient& c = *client_;
    const std::optional<QString> password = FtpArchivePassword();
    for (auto& ep : c.UserList) {
        TFTPDirFile& e = *ep;
        if (e.IsFolder != 0 || e.State != EntryNew) continue;
        e.State = EntryHandled;
        if (!e.Path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            const QString stem = e.Path.left(e.Path.size() - QFileInfo(e.Path).suffix().size() -
                                             (QFileInfo(e.Path).suffix().isEmpty() ? 0 : 1));
            QString archive = stem + QStringLiteral(".zip");
            for (int n = 1; QFileInfo::exists(archive); ++n) archive = stem + '_' + QString::number(n) + ".zip";
            QString why = QStringLiteral("no archive password is set");
            if (!password || PackArchive(archive, {e.Path}, *password, why) != ArchiveResult::Ok) {
                e.Failed = true;
                error(QStringLiteral("FTP: Unable to pack update data (") + e.Path + QStringLiteral(") ") + why);
                continue;
            }
            QFile::remove(e.Path);
            e.Path = archive;
        }
        if (e.Target.isEmpty()) {
            e.Base = c.RootDir + QStringLiteral("/DevazOdur/Updates") + FtpLocalToRemotePath(e.Path);
            e.Target = e.Base;
            c.CurrentUpdate = &e;
            FtpMakeUniqueUpdatesDir(ftpmode::UniqueUpdates);
            return;
        }
    }
    FtpUploadNextUpdate();
}

void FtpExchange::FtpMakeUniqueUpdatesDir(int32_t n) {
    TFtpClient& c = *client_;
    c.UserSubMode = n;
    c.HostFileName = c.CurrentUpdate->Base + today();
    if (n > ftpmode::UniqueUpdates) c.HostFileName += '_' + QString::number(n % 1000);
    c.HostFileName += '/';
    c.CurrentUpdate->Target = c.HostFileName;
    c.MkdAsync();
    status(QStringLiteral("FTP: Creating unique directory (") + c.HostFileName + QStringLiteral(")..."));
}

void FtpExchange::FtpContinueUpdatesDir() {
    if (client_->CurrentUpdate->Target != client_->HostFileName)
        FtpMakeUniqueUpdatesDir(ftpmode::UniqueUpdates);
    else
        FtpUpdatesDirReady();
}

void FtpExchange::FtpUpdatesDirReady() {
    TFtpClient& c = *client_;
    TFTPDirFile* current = c.CurrentUpdate;
    current->Target = c.HostFileName;
    const QString folder = folderOf(current->Path);
    for (auto& e : c.UserList)
        if (e.get() != current && e->IsFolder == 0 && e->State == EntryNew && folderOf(e->Path) == folder)
            e->Target = current->Target;
    FtpPrepareNextUpdate();
}

void FtpExchange::FtpUploadNextUpdate() {
    for (auto& e : client_->UserList) {
        if (e->IsFolder != 0 || e->State != EntryHandled || e->Failed) continue;
        e->State = EntryUploading;
        FtpUploadUpdate(*e);
        return;
    }
    FtpUpdatesDistributed();
}

void FtpExchange::FtpUploadUpdate(TFTPDirFile& e) {
    TFtpClient& c = *client_;
    c.HostDirName = e.Target;
    c.HostFileName = e.Target + fileNameOf(e.Path);
    c.LocalFileName = e.Path;
    c.Binary = true;
    c.UserSubMode = ftpmode::UpdateUpload;
    c.PutAsync();
    status(QStringLiteral("FTP: Transfering sales data (") + c.HostFileName + QStringLiteral(")..."));
}

void FtpExchange::FtpUpdatesDistributed() {
    TFtpClient& c = *client_;
    c.UserSubMode = ftpmode::Idle;
    for (auto it = c.UserList.rbegin(); it != c.UserList.rend(); ++it) {
        TFTPDirFile& e = **it;
        if (e.IsFolder == 0) {
            if (e.State == EntryUploading && !e.Failed) {
                e.State = EntryDone;
                QFile::remove(e.Path);
            }
        } else {
            QDir().rmdir(e.Path);
        }
    }
    FtpSessionEnd(false);
    ordinary(QStringLiteral("Processed update data..."));
    ShowFtpIcon(1);
    if (services_.processSales) services_.processSales(salesFolder());
}

} // namespace comms
