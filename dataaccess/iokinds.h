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

using namespace objects::rows;

const TRowSpec& ClerkRecordSpec();
const TRowSpec& ClerkTypeSpec();
const TRowSpec& TagSpec();
const TRowSpec& TagHistorySpec();
const TRowSpec& MemberSpec();
const TRowSpec& CapturedSaleNewSpec();
const TRowSpec& CapturedSaleItemSpec();
const TRowSpec& CapturedSaleTransactionSpec();
const TRowSpec& CapturedSaleFallbackSpec();
const TRowSpec& CapturedSaleStateSpec();
const TRowSpec& TillOnlineListSpec();
const TRowSpec& LocationPriceLevelPeriodSpec();
// The access levels of a clerk type.
const TRowSpec& ClerkTypeAccessSpec();
// A location with its default price level.
const TRowSpec& LocationRecordSpec();

// A clerk with the columns its record carries.
class TClerkRecord : public TRow<ClerkRecordSpec> {
public:
    QString FullName() const;
};
using TClerkType = TRow<ClerkTypeSpec>;
using TTag = TRow<TagSpec>;
using TMember = TRow<MemberSpec>;
using TCapturedSaleRow = TRow<CapturedSaleNewSpec>;
using TLocationPriceLevelPeriod = TRow<LocationPriceLevelPeriodSpec>;
using TLocationRecord = TRow<LocationRecordSpec>;

// Declares the tables above for the set-up step.
void InstallDataAccessKinds();

} // namespace dataaccess
