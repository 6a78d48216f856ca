#pragma once
// The small stock ledger of the local database: ingredients, quantities on
// hand per location, recipe deduction of sold PLUs and stock transfers.
// Writers as in writers.h (query first, nothing reported, query left closed
// and unprepared). Callers pass qryGeneral, and qryGeneral2 for everything
// done for a transfer.

#include <cstdint>
#include <vector>
#include <QString>
#include "platform/datetime.h"
#include "platform/localtables.h"

namespace localdb {

struct IngredientStruct {
    uint16_t ID = 0;
    QString Name;
    double Cost = 0;
    QString UnitLabel;
    int32_t TransferUnits = 0;
    QString TransferLabel;
    uint8_t Deleted = 0;
};

struct TransferData {
    int32_t Active = 1;  // 0: the transfer is to be deleted
    int32_t ID = 0;      // 0 while it has no row
    QString Notes;       // 255 characters
    platform::TDateTime DateTime = 0;
    int32_t ToLocationID = 0;
    int32_t FromLocationID = 0;
    int32_t ClerkID = 0;
    QString Code;  // 50 characters
    int32_t State = 0;
    uint8_t Stocktake = 0;  // non-zero: a stock count
};

struct TransferItemStruct {
    int32_t Active = 1;  // 0: to be deleted
    int32_t ID = 0;
    int32_t TransferID = 0;
    int32_t IngredientID = 0;  // 0 also means: to be deleted
    int32_t Quantity = 0;
    int32_t Variance = 0;
};

// One stock line of a sale.
struct TQOHUpdateStruct {
    float Quantity = 0;
    int32_t PLU = 0;
    int32_t LocationID = 0;
    QString Multiplier;  // empty means 1
};

bool SaveIngredientToDB(platform::LocalQuery& q, const IngredientStruct& ingredient, int32_t id);
// Adds quantity (negative lowers the stock); the first movement creates the
// row. With the delete flag the row of that location and ingredient goes.
bool AddQOHInDB(platform::LocalQuery& q, int32_t location, int32_t ingredient, int32_t quantity, uint8_t deleteFlag);
// As AddQOHInDB, but the quantity on hand becomes the value (a stock count).
bool SetQOHInDB(platform::LocalQuery& q, int32_t location, int32_t ingredient, int32_t quantity, uint8_t deleteFlag);
// Lowers every recipe ingredient of the PLU at the location by quantity x the
// recipe quantity, cut toward zero; true when at least one row changed.
bool DeductRecipeFromQOH(platform::LocalQuery& q, float quantity, int32_t location, int32_t plu);
// Appends one transfer item per recipe row of the line's PLU.
bool SelectRecipeItemsFromDB(platform::LocalQuery& q, const TQOHUpdateStruct& line, const TransferData& transfer,
                             std::vector<TransferItemStruct>& items);
// The transfer's ID, 0 on failure. Active 0 deletes the transfer with all its
// items, both or neither. A new transfer gets the ID of the row it inserted.
int32_t SaveTransferToDB(platform::LocalQuery& q, const TransferData& transfer);
bool SaveTransferItemToDB(platform::LocalQuery& q, const TransferItemStruct& item);
// The quantity on hand of the ingredient at the location; 0 without a row or
// on an error.
int32_t GetTransferItemQOH(platform::LocalQuery& q, int32_t location, int32_t ingredient);
// Applies one item to the quantities on hand. A stock count records in the
// item the difference from the quantity on hand and sets it at the counted
// (source) location; a transfer adds at the destination and takes off at the
// source (location 0 is outside the venue: nothing there).
bool ApplyTransferItemQOH(platform::LocalQuery& q, const TransferData& transfer, TransferItemStruct& item);
// The code of the newest transfer advanced by one like an odometer ("a9" ->
// "b0", "Z" -> "AA"); "1" when there is none or the table cannot be read.
QString NextTransferCode(platform::LocalQuery& q);
QString IncrementTransferCode(const QString& code);

} // namespace localdb
