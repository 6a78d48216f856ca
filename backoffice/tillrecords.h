#pragma once
// Till records from the back office: the one way SQL-mode code fills a
// till record (TillStruct) from the till's tblTill row and its tblTillPort
// rows, the till's area (location) record, the location link sets and the
// port-type check of the area builder.
//
// Every loader names the director it reads on (the calling thread's own,
// "PQ_SQLUpdateLoop" on the update thread): nothing program-wide is renamed
// for the duration of a call, so two threads never meet in one list or one
// connection.
//
// Rows are read through row kinds declared here (their columns join the
// ones other kinds declare for the same tables).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <QString>

#include "objects/venue/venuerow.h"
#include "tillstore/tillrecords.h"

namespace backoffice {

using objects::rows::TVenueRow;

// The columns this folder reads, declared for the set-up step.
const objects::rows::TRowSpec& BackOfficeTillSpec();
const objects::rows::TRowSpec& TillPortSpec();
const objects::rows::TRowSpec& LocationLinkSpec(int linkKind);
// The location's price levels (tblLocationPriceLevel), by their two numbers.
const objects::rows::TRowSpec& LocationPriceLevelLinkSpec();
void DeclareBackOfficeRows();

// The row the row kind describes, loaded on the director; none when there is none.
// Throws TRowLoadError when the server failed.
std::unique_ptr<TVenueRow> LoadRowOn(const QString& director, const objects::rows::TRowSpec& spec,
                                     const std::vector<objects::rows::TRowCondition>& conditions);
std::vector<std::unique_ptr<TVenueRow>> LoadRowsOn(const QString& director, const objects::rows::TRowSpec& spec,
                                                   const std::vector<objects::rows::TRowCondition>& conditions);

// False when the back office has no till with that logical ID (the record
// keeps what it had). With ports the ten port entries are cleared and
// filled from the till's ports in list order.
bool LoadTillRecordFromSQL(const QString& director, uint16_t tillId, const tillstore::TillStruct& out,
                           bool withPorts);
// The till row's fields into the record (the location and keypad looked up
// on the director for their logical IDs).
void CopyTillToRecord(const QString& director, const TVenueRow& till, const tillstore::TillStruct& out);
// The port into entry (position - 1) mod 10 of the record.
void CopyTillPortToRecord(const QString& director, const TVenueRow& port, int listPosition,
                          const tillstore::TillStruct& out);
bool TillHasPortType30(const QString& director, uint16_t tillId);

// Link kinds of a location's allowed sets.
enum : int { lkCategory = 9, lkMemberType = 11, lkClerkType = 12 };
// Bits 0..254 set, then the bit of each object of the kind linked to the
// till's location cleared; an unknown till or one without a location keeps
// bits 0..254. `set` holds 32 bytes.
void FillLocationLinkSet(const QString& director, uint16_t tillId, int linkKind, uint8_t* set);
// The same for the location of that row ID (none: bits 0..254).
void FillLocationLinkSetOf(const QString& director, std::optional<int32_t> location, int linkKind, uint8_t* set);

// The location of that row ID into the record, cleared first: number, name,
// the suite-catering mark, the seat assignment ID and the three link sets.
// False when there is no such location or it has no number.
bool CopyLocationToArea(const QString& director, int32_t locationId, const tillstore::AreaStruct& area);
// The location of that number as the area record, with the price levels
// linked to it active. False (the record cleared) when there is none.
bool LoadAreaRecordByLocationID(const QString& director, uint16_t locationNumber, const tillstore::AreaStruct& area);

// The till's location ID; none when the till or its location is missing.
std::optional<int32_t> TillLocationID(const QString& director, uint16_t tillId);

} // namespace backoffice
