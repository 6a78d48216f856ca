#pragma once
// The venue rows the data-access calls work through: tills and their
// terminal types, locations, clerks and their log-on and clock records,
// media and cash media, cash counts (with their counted and till media),
// keypads, date ranges and the till update queue. Each is a row kind of
// venuerow.h; the accessors name the columns the calls read and write.

#include <initializer_list>

#include "objects/venue/venuerow.h"

namespace objects::rows {

const TRowSpec& TillSpec();
const TRowSpec& TerminalTypeSpec();
const TRowSpec& LocationSpec();
const TRowSpec& ClerkSpec();
const TRowSpec& ClerkMovementSpec();
const TRowSpec& ClerkClockSpec();
const TRowSpec& MediaSpec();
const TRowSpec& CashMediaSpec();
const TRowSpec& CashroomSpec();
const TRowSpec& CashroomMediaSpec();
const TRowSpec& CashroomTillMediaSpec();
const TRowSpec& KeypadSpec();
const TRowSpec& DateTimeRangeSpec();
const TRowSpec& TillUpdateSpec();
const TRowSpec& CapturedSaleSpec();
const TRowSpec& TillOnlineSpec();

// The captured sales the sale intake stores (every column), and the named
// columns of it, in the order named, for those that read only some.
const TRowSpec& CapturedSaleNewTable();
TRowSpec CapturedSaleNewColumns(std::initializer_list<const char*> names);

inline const QString kTillTable = QStringLiteral("tblTill");
inline const QString kTillUpdateTable = QStringLiteral("tblTillUpdate");

// A row kind with its declaration: TRow<TillSpec> is a till.
template <const TRowSpec& (*S)()>
class TRow : public TVenueRow {
public:
    TRow() : TVenueRow(S()) {}
    bool LoadByLogicalID(qint32 logicalID) { return LoadWhere(QStringLiteral("LogicalID"), framework::db::SqlInt(logicalID)); }
    qint32 LogicalID() const { return Int(QStringLiteral("LogicalID")); }
    QString Description() const { return Text(QStringLiteral("Description")); }
};

class TTill : public TRow<TillSpec> {
public:
    qint32 LocationID() const { return Int(QStringLiteral("LocationID")); }
    // "Description" trimmed (the display text of receipts).
    QString DisplayString() const override { return Description().trimmed(); }
};
using TTerminalType = TRow<TerminalTypeSpec>;
class TLocation : public TRow<LocationSpec> {
public:
    QString DisplayString() const override { return Description().trimmed(); }
};
class TClerk : public TRow<ClerkSpec> {
public:
    QString FullName() const;
    QString DisplayString() const override { return FullName(); }
};
using TClerkMovement = TRow<ClerkMovementSpec>;
using TClerkClock = TRow<ClerkClockSpec>;
using TMedia = TRow<MediaSpec>;
class TCashMedia : public TRow<CashMediaSpec> {
public:
    bool Denomination() const { return Flag(QStringLiteral("Denomination")); }
};
using TCashroom = TRow<CashroomSpec>;
using TCashroomMedia = TRow<CashroomMediaSpec>;
using TCashroomTillMedia = TRow<CashroomTillMediaSpec>;
using TKeypad = TRow<KeypadSpec>;
using TDateTimeRange = TRow<DateTimeRangeSpec>;
// A sale as a till captured it (its header row).
using TCapturedSale = TRow<CapturedSaleSpec>;
// A till online at a workstation.
using TTillOnline = TRow<TillOnlineSpec>;

void InstallTillKinds();

} // namespace objects::rows
