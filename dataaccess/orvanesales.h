#pragma once
// The Orvane sales import: an import folder holds a folder per store and in
// it a folder per delivery (the sale folders); each sale folder holds the
// three Paradox tables OVtblSaleHeader, OVtblSaleItems and OVtblSaleMedia.
// Every sale header with its items and payments becomes a back-office sale
// (objects/suites/sale.h) of the location and till whose LogicalID is the
// Orvane location + 1000.
//
// A sale folder is copied into the temporary folder (machine setting
// OrvaneTemporaryFolder under the data-access key, by default PQ_Temp in
// the program folder), which is emptied of the previous folder's files
// first, so a table missing from one delivery is never read from another.
// The folder's sales are saved in one transaction; only a folder whose
// sales are all stored is deleted and has its receipts handed to the sale
// output procedure. A folder with a missing, cut-short or unreadable table,
// or a sale that does not build or save, is kept for the next import and
// logged; the other folders import.
//
// Threads: each import runs on a thread of its own with its own director
// (ORVANESALES) and objects; imports run one after another, since they
// share the temporary folder. The sale output procedure is called on the
// import's thread.

#include <cstdint>
#include <QString>

#include "dataaccess/quenby.h"

namespace dataaccess {

inline const QString kOrvaneSalesDirector = QStringLiteral("ORVANESALES");
inline const QString kOrvaneTemporaryFolderValue = QStringLiteral("OrvaneTemporaryFolder");

// The event of a location at a time: the latest started of the location's
// events whose span holds the time (bound: location, time, time).
inline const QString kEventByDateLocationSql =
    QStringLiteral("select E.ID from tblEvent E join tblEventLocation EL on EL.EventID = E.ID "
                   "where EL.LocationID = ? and E.TimeStart <= ? and E.TimeEnd > ? "
                   "order by E.TimeStart desc, E.ID desc");

struct TOrvaneImportCounts {
    int saleFolders = 0; // sale folders found
    int imported = 0;    // stored and deleted
    int kept = 0;        // left for the next import
    int sales = 0;       // sales stored
};

// The temporary folder an import copies a sale folder into.
QString OrvaneTemporaryFolder();

// Imports the folder on the calling thread (the import thread's body).
TOrvaneImportCounts ImportOrvaneSales(const QString& importFolder, TSaleOutputProcedure out);

// Starts an import of the folder on a thread of its own.
void StartOrvaneSalesImport(const QString& importFolder, TSaleOutputProcedure out);
// The imports started and not yet ended.
int32_t OrvaneSalesImportsRunning();
// Asks every started import to stop before its next sale folder and waits
// until they have ended (the library's end).
void WaitForOrvaneSalesImports();

} // namespace dataaccess
