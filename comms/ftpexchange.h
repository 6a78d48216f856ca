#pragma once
// The head-office exchange over FTP: the run of the program's one FTP
// client, for a store (send sales, fetch updates) and for head office
// (collect the stores' sales, distribute their updates), the work-list
// steps, the session end, the status picture and the once-a-minute
// schedule.
//
// A run is a chain of asynchronous requests; every completion reaches
// FtpRequestDone, which picks the next step from the request, its outcome
// and the sub-mode (UserSubMode):
//   0 idle / into "/DevazOdur", 1 into ".../Sales", 2 into ".../Updates",
//   5 into the store's sales folder, 6 into its updates folder,
//   1000+n the store's dated sales folder (n names taken), 2000 sales upload,
//   3000+d download, 4000+d remote folder removal, 5000+n head office's
//   dated updates folder, 6000 update upload, 7000+d listing,
//   9000 finished, the fetched updates run at the session's end;
//   d is 1 for a store and 0 for head office.
//
// Main thread only: the client's events, the schedule and the dialog's
// buttons all run there. The data-access module's completions (update files
// written) arrive on its thread and are handed to the main thread before the
// run goes on.
//
// Local paths: every name the server gives is checked ("." and "..",
// separators, control characters and names of 255 characters or more are
// refused with a journal line) and every local path is kept inside the
// program folder.

#include <cstdint>
#include <functional>
#include <QSqlDatabase>
#include <QString>

#include "comms/ftpclient.h"

namespace tillstore {
class ListStruct;
}

namespace comms {

// Sub-modes.
namespace ftpmode {
constexpr int32_t Idle = 0, SalesBase = 1, UpdatesBase = 2, StoreSales = 5, StoreUpdates = 6;
constexpr int32_t UniqueSales = 1000, SalesUpload = 2000, Download = 3000, RemoveFolder = 4000;
constexpr int32_t UniqueUpdates = 5000, UpdateUpload = 6000, Listing = 7000, Finished = 9000;
constexpr int MaxUniqueTries = 990;
} // namespace ftpmode

// ActionMode.
constexpr int ActionScheduled = 0, ActionUpdatesByHand = 1, ActionSalesByHand = 2;

// What the exchange reaches outside itself; each has the program's own
// default, which a test may replace.
struct FtpExchangeServices {
    // The FTP site store (null: no sites).
    std::function<tillstore::ListStruct*()> siteStore;
    // Runs one fetched RPL file (imports and deletes it).
    std::function<void(const QString& path)> runRplFile;
    // The data-access module's update writer and sales import; the writer's
    // completion may come from any thread.
    std::function<void(const QString& folder, std::function<void()> done)> processUpdates;
    std::function<void(const QString& folder)> processSales;
    // The status picture (0 idle, 1 connected, 2 and 3 busy).
    std::function<void(int image)> showImage;
    // The communications dialog, when open, shows its FTP site again.
    std::function<void()> refreshSite;
    // The main window's connection to the local tables (invalid: none).
    std::function<QSqlDatabase()> localDatabase;
};

class FtpExchange;
// The program's exchange (made on first use with the program's services).
FtpExchange& ProgramFtpExchange();
// Replaces the services of the program's exchange (tests; the dialog sets
// refreshSite while it is open).
FtpExchangeServices& ProgramFtpServices();
// The program's client; null until the first connection made it.
TFtpClient* ProgramFtpClient();
// Ends the session and the client's worker (program shutdown).
void EndProgramFtpExchange();

// ---- what the communications dialog and the schedule call
// Connects the client to the site (head office first has the update files
// written); false when the client is connected already or the site is
// unknown.
bool FtpConnect(uint16_t site);
void FtpSessionEnd(bool failed);
void FtpRunUpdatesNow();
void FtpRunSalesNow();
bool IsFtpSiteConnected(uint16_t site);
// The site's password, TLS choice or the certificate file changed (the
// communications dialog's OK): a session serving the site was opened with
// the old ones, so it is ended, at once when no run is active, else when
// its run ends, and a site the schedule keeps connected is connected again
// with the new ones. Nothing happens for a site no session serves.
void FtpSiteSettingsChanged(uint16_t site);
// The minute job.
void RunFtpSchedule();
// The program's edition level (comms/setup fills it when installed; empty
// reads as no edition). The FTP exchange belongs to head office and to the
// edition that has it, level 3.
std::function<int()>& FtpEditionLevel();
bool FtpExchangeInEdition();
// The site's connection window holds now.
bool IsFtpSiteDue(const uint8_t* siteRecord, const class QDateTime& now);
// The installation is the exchange's head office.
bool HeadOfficeMode();

} // namespace comms
