#pragma once
// The back-office rows the interchange records, the datapackets and the
// captured sales read and write beyond those of the venue, stock and event
// kinds: the clerk's and clerk type's record columns, tags and their
// history, members, the captured-sale tables (the sale, its items and
// payments, the suite-order fall-back rows and the posting counts) and the
// till-online list. Each table's columns join those other kinds declare.
//
// Compiled into the library and into the program's install step, so the
// back office the program's set-up step makes holds them too.

#include "objects/venue/tillkinds.h"

namespace dataaccess {

const objects::rows::TRowSpec& ClerkRecordSpec();
const objects::rows::TRowSpec& ClerkTypeSpec();
const objects::rows::TRowSpec& TagSpec();
const objects::rows::TRowSpec& TagHistorySpec();
const objects::rows::TRowSpec& MemberSpec();
const objects::rows::TRowSpec& CapturedSaleNewSpec();
const objects::rows::TRowSpec& CapturedSaleItemSpec();
const objects::rows::TRowSpec& CapturedSaleTransactionSpec();
const objects::rows::TRowSpec& CapturedSaleFallbackSpec();
const objects::rows::TRowSpec& CapturedSaleStateSpec();
const objects::rows::TRowSpec& TillOnlineListSpec();
const objects::rows::TRowSpec& LocationPriceLevelPeriodSpec();
// The access levels of a clerk type.
const objects::rows::TRowSpec& ClerkTypeAccessSpec();
// A location with its default price level.
const objects::rows::TRowSpec& LocationRecordSpec();

// A clerk with the columns its record carries.
class TClerkRecord : public objects::rows::TRow<ClerkRecordSpec> {
public:
    QString FullName() const;
};
using TClerkType = objects::rows::TRow<ClerkTypeSpec>;
using TTag = objects::rows::TRow<TagSpec>;
using TMember = objects::rows::TRow<MemberSpec>;
using TCapturedSaleRow = objects::rows::TRow<CapturedSaleNewSpec>;
using TLocationPriceLevelPeriod = objects::rows::TRow<LocationPriceLevelPeriodSpec>;
using TLocationRecord = objects::rows::TRow<LocationRecordSpec>;

// Declares the tables above for the set-up step.
void InstallDataAccessKinds();

} // namespace dataaccess
