#pragma once
// The store's sales staging: the sales above the marker copied from the
// local sale tables into a small SQLite database, "Devazodur.db", packed
// alone into the password archive "Devazodur.zip" in the staging folder
// ("DevazOdur/Sales/" of the program folder). The database is the contract
// between store and head office; its three tables, columns in this order:
//
//   OVtblSaleHeader  ID integer primary key (the local header ID), DateTime
//                    (ISO text "yyyy-MM-dd HH:mm:ss"), SaleID, TillID,
//                    LocationID, PLV, TableID real (a whole number),
//                    ClerkID, MemberID, AccountID, PreviousPoints (not
//                    filled), AwardedPoints, PreviousBalance
//   OVtblSaleItems   ID integer primary key autoincrement, SaleID (the
//                    local header ID, indexed "SaleID"), PLU, Quantity real
//                    (two decimals), LinePrice, ClerkID, PriceLevel,
//                    StringPLU text (40; empty for a null), LoyaltyMultiplier
//   OVtblSaleMedia   ID integer primary key autoincrement, SaleID (indexed
//                    "SaleID"), MediaID, Amount
//
// Items and media go with the headers ID > marker and ID <= the highest
// header copied, so a sale's lines and payments always travel with it. The
// marker ("SystemFTPSalesMarker", machine settings, "System Settings")
// moves to that highest ID only once the archive's upload succeeded.
//
// Main thread: the local tables are read through the caller's connection.

#include <cstdint>
#include <QSqlDatabase>
#include <QString>

namespace comms {

inline const char* const StagingDatabaseName = "Devazodur.db";
inline const char* const SalesArchiveName = "Devazodur.zip";

// Creates or completes the three tables (missing columns added, TableID of
// another type made real, the SaleID indexes made); false on a failure.
bool FtpCreateStagingTables(QSqlDatabase& staging, QString& why);

struct ExtractedSales {
    bool archive = false;      // Devazodur.zip was built
    int32_t highest = 0;       // L: the highest header ID copied (0: none)
    int headers = 0;
    QString error;             // set when the extraction failed
};

// Empties and remakes the staging folder, copies the sales above marker and
// packs them. No archive and no error when there is nothing above marker.
ExtractedSales ExtractSalesToArchive(const QSqlDatabase& local, const QString& stagingFolder, int32_t marker,
                                     const QString& password);

int32_t FtpSalesMarker();
bool SetFtpSalesMarker(int32_t highest);

} // namespace comms
