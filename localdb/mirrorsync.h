#pragma once
// Keeping the mirror tables in step with the record stores: the full
// rewrites and changed-record passes the dialogs, imports and upgrades run.
// Each walks its list in slot order and calls one writer per record; a
// failed write is not reported (the row stays until the record is written
// again). Callers run these only at the analysis edition.

#include <cstdint>
#include <functional>
#include <QByteArray>
#include "localdb/writers.h"

namespace tillstore { class ListStruct; }

namespace localdb {

// Media numbers kept for the tax rows.
constexpr uint16_t TaxMediaFirst = 65488, TaxMediaLast = 65503;
// The media number of tax n: 65487 + n for type 0, 65495 + n otherwise.
uint16_t TaxMediaNumber(uint16_t taxNumber, uint16_t taxType);

using RecordWriter = bool (*)(LocalQuery&, ByteView, int32_t, SaveOrder);
using TaxLookup = std::function<QByteArray(uint16_t taxNumber)>;

// The tax media rows of taxes 1 to 4 that exist.
void WriteTaxMediaToDB(LocalQuery& q, const TaxLookup& findTax);
void WriteTaxMediaToDB(LocalQuery& q, const tillstore::ListStruct& taxes);
// Names of levels 1 to 10, then 0 (which deletes nothing but row 0), then 11.
void WritePriceLevelNamesToDB(LocalQuery& q, ByteView settings, int32_t alias);
// Discount type n as level 20 + n; onlyChanged: those whose changed word is set.
void WriteDiscountTypesToDB(LocalQuery& q, const tillstore::ListStruct& discountTypes, bool onlyChanged);

// Every record whose changed field is set, with its slot position as ID, so
// a deleted record (number 0) removes the row of its former number.
void WriteChangedRecordsToDB(LocalQuery& q, const tillstore::ListStruct& list, RecordWriter writer);
// Every record with a non-zero number, with ID argument 0.
void WriteAllRecordsToDB(LocalQuery& q, const tillstore::ListStruct& list, RecordWriter writer);
// Emptied, then every group written with its number as ID.
void RewriteGroupsInDB(LocalQuery& q, const tillstore::ListStruct& groups);
// Emptied, then every till with a non-zero ID.
void RewriteTillsInDB(LocalQuery& q, const tillstore::ListStruct& tills);
// Emptied, then every media record outside the tax range, then the tax rows.
void RewriteMediaInDB(LocalQuery& q, const tillstore::ListStruct& media, const tillstore::ListStruct& taxes);

} // namespace localdb
