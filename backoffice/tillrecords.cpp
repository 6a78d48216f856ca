/*
 * Builds till, port and area records at fixed places from back-office rows, along with the bit
 * sets that tell what a location is linked to. A till or location is found by its logical number,
 * and its row then supplies the IDs for the follow-up reads of ports, keypad, categories and
 * links, which are turned back into logical numbers where the record wants those. The director
 * name passed in goes down to each read, so the work stays on the caller's connection. Row specs
 * are built once and shared. A missing row is answered with false, null, 0 or no value, while an
 * error thrown by a read passes on to the caller.
 */
#include "backoffice/tillrecords.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "backoffice/keptposts.h"
#include "framework/db/sqlvalue.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/terminaltype.h"
#include "objects/venue/till.h"
#include "objects/venue/tillkinds.h"
#include "platform/cp1252.h"
#include "tillstore/bitsets.h"

namespace backoffice {

using namespace objects::rows;
using framework::db::SqlInt;
using tillstore::TillStruct;

namespace {
using K = framework::db::TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }

const QString kLogicalID = QStringLiteral("LogicalID");

} // namespace

const TRowSpec& BackOfficeTillSpec() {
    // The till kind's columns the till record is built from; the modes are
    // the ordinals the kind stores in its ...ModeID columns.
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTill>(
        {"LogicalID", "Description", "LocationID", "KeypadID", "Version", "TerminalTypeID", "MemoryTotal",
         "MemoryAvailable", "Snoopy", "RAMFile", "RAMVersion", "DoorDelay", "KitchenModeID", "MagStripe",
         "ReceiptModeID", "JournalModeID", "DrawerModeID"});
    return s;
}

const TRowSpec& TillPortSpec() {
    // The port kind's columns, as it spells them (the engines compare
    // column names without regard to letter case, so a back office made
    // with "Timeout" is read the same).
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTillPort>(
        {"TillID", "ListPosition", "PortNumber", "PortTypeID", "BaudRate", "PDS", "ErrorDetection", "Delay", "TimeOut",
         "CTS", "RTS", "PortType2ID"});
    return s;
}

namespace {
const TRowSpec& TillPortCategorySpec() {
    static const TRowSpec s = DeclaredRowSpec<objects::venue::TTillPortCategory>({"TillPortID", "CategoryID"});
    return s;
}
const TRowSpec& LogicalOnly(const char* table) {
    // Tables whose rows this folder only maps from ID to logical number.
    static std::map<QString, TRowSpec> specs;
    // The map fills on first use, from whichever thread asks first, so look-up and insert have to
    // sit under one lock.
    static std::mutex lock;
    std::lock_guard g(lock);
    auto it = specs.find(QLatin1String(table));
    if (it == specs.end())
        it = specs.emplace(QLatin1String(table), TRowSpec{QLatin1String(table), {I("LogicalID")}}).first;
    // A std::map does not move its elements when others are inserted, so the reference stays valid
    // after the lock is released. That holds as long as no entry is erased or changed once it has
    // been handed out.
    return it->second;
}
} // namespace

const TRowSpec& LocationLinkSpec(int linkKind) {
    // The location's own link tables, by their two numbers.
    const auto linked = [](const objects::venue::TLinkSpec& link) {
        return TRowSpec{link.table, {{link.ownerColumn, TColumnKind::Integer}, {link.linkedColumn, TColumnKind::Integer}}};
    };
    static const TRowSpec category = linked(objects::venue::LocationCategorySpec());
    static const TRowSpec memberType = linked(objects::venue::LocationMemberTypeSpec());
    static const TRowSpec clerkType = linked(objects::venue::LocationClerkTypeSpec());
    // Any number other than the first two kinds falls to the clerk type table.
    // FillLocationLinkSetOf chooses in the same way, so a new link kind needs a branch in both
    // places.
    return linkKind == lkCategory ? category : linkKind == lkMemberType ? memberType : clerkType;
}

const TRowSpec& LocationPriceLevelLinkSpec() {
    static const TRowSpec s{objects::venue::LocationPriceLevelSpec().table,
                            {{objects::venue::LocationPriceLevelSpec().ownerColumn, TColumnKind::Integer},
                             {objects::venue::LocationPriceLevelSpec().linkedColumn, TColumnKind::Integer}}};
    return s;
}

void DeclareBackOfficeRows() {
    // The addresses stay valid because the specs live in function statics or in the LogicalOnly
    // map. Calling the getters here also builds those specs during the set-up.
    for (const TRowSpec* s : {&BackOfficeTillSpec(), &TillPortSpec(), &TillPortCategorySpec(),
                              &LocationLinkSpec(lkCategory), &LocationLinkSpec(lkMemberType),
                              &LocationLinkSpec(lkClerkType), &LocationPriceLevelLinkSpec(), &LogicalOnly("tblClerkType"),
                              &LogicalOnly("tblMemberType")})
        DeclareRowTable(*s);
    DeclareKeptSalePostTable();
}

std::vector<std::unique_ptr<TVenueRow>> LoadRowsOn(const QString& director, const TRowSpec& spec,
                                                   const std::vector<TRowCondition>& conditions) {
    return LoadRowsOf(
        [&] {
            auto r = std::make_unique<TVenueRow>(spec);
            r->DB->DirectorCode = director;
            return r;
        },
        conditions);
}

std::unique_ptr<TVenueRow> LoadRowOn(const QString& director, const TRowSpec& spec,
                                     const std::vector<TRowCondition>& conditions) {
    auto r = std::make_unique<TVenueRow>(spec);
    // The director has to be named before LoadWhere, which does the reading.
    r->DB->DirectorCode = director;
    if (!r->LoadWhere(conditions))
        return nullptr;
    return r;
}

namespace {
// The logical number of the row with that ID in a table; 0 when none.
qint32 logicalOf(const QString& director, const char* table, qint32 id) {
    // ID 0 means the row refers to nothing, so no read is spent on it. The caller sees the same 0
    // as for a row that is missing.
    if (id == 0)
        return 0;
    auto r = LoadRowOn(director, LogicalOnly(table), {{QStringLiteral("ID"), SqlInt(id)}});
    return r ? r->Int(kLogicalID) : 0;
}
// Finds the till by its logical number, the one the till itself uses, not by the row ID. Port rows
// refer to the row ID, which LoadTillRecordFromSQL therefore takes from the row found here.
std::unique_ptr<TVenueRow> tillRow(const QString& director, uint16_t tillId) {
    if (tillId == 0)
        return nullptr;
    return LoadRowOn(director, BackOfficeTillSpec(), {{kLogicalID, SqlInt(tillId)}});
}
} // namespace

// Writes the fields it has a column for and leaves the other bytes of the record as they were.
// Fields without a setter go to a byte offset, which has to agree with the layout of TillStruct.
// Location and keypad cost one read each, since the till row holds their row IDs and the record
// wants logical numbers.
void CopyTillToRecord(const QString& director, const TVenueRow& till, const TillStruct& out) {
    const platform::ByteView v = out.bytes();
    out.setTillId(uint16_t(till.Int(kLogicalID)));
    // At most 16 characters and a NUL at 18, whatever the field's width.
    v.fill(2, 17, 0);
    // The text is converted before it is cut, so the limit counts CP1252 bytes. A name of 20
    // characters fills bytes 2 to 17, and one of 5 fills bytes 2 to 6, with the zeros laid down
    // above ending it.
    v.copyIn(2, platform::toCp1252(till.Text(QStringLiteral("Description"))).left(16).constData(),
             size_t(std::min<qsizetype>(16, platform::toCp1252(till.Text(QStringLiteral("Description"))).size())));
    v.setU8(18, 0);
    out.setSnoop(till.Flag(QStringLiteral("Snoopy")) ? 1 : 0);
    v.setI32(176, till.Int(QStringLiteral("DoorDelay")));
    // One byte less than the 255 cleared below: a name of full length ends at byte 515 and leaves
    // byte 516 as its NUL, just before the version word at 517.
    const QByteArray ram = platform::toCp1252(till.Text(QStringLiteral("RAMFile"))).left(254);
    v.fill(262, 255, 0);
    v.copyIn(262, ram.constData(), size_t(ram.size()));
    // Both versions are 32-bit values whose halves lie far apart in the record: RAMVersion at 517
    // and 5624, Version at 5555 and 5622, low word first. A Version of 0x00030005 is stored as 5
    // at 5555 and 3 at 5622, so a change to one half's place or width must keep the other in step.
    const quint32 ramVersion = quint32(till.Int(QStringLiteral("RAMVersion")));
    v.setU16(517, uint16_t(ramVersion & 0xFFFF));
    v.setU16(1100, uint16_t(till.Int(QStringLiteral("KitchenModeID"))));
    v.setU8(2123, uint8_t(till.Int(QStringLiteral("TerminalTypeID"))));
    v.setI32(2124, logicalOf(director, "tblLocation", till.Int(QStringLiteral("LocationID"))));
    v.setI32(2128, logicalOf(director, "tblKeypad", till.Int(QStringLiteral("KeypadID"))));
    v.setU8(2132, till.Flag(QStringLiteral("MagStripe")) ? 1 : 0);
    v.setI32(2133, till.Int(QStringLiteral("ReceiptModeID")));
    v.setI32(2137, till.Int(QStringLiteral("JournalModeID")));
    const quint32 version = quint32(till.Int(QStringLiteral("Version")));
    v.setU16(5555, uint16_t(version & 0xFFFF));
    v.setU16(5557, uint16_t(quint32(till.Int(QStringLiteral("MemoryTotal"))) & 0xFFFF));
    v.setU16(5559, uint16_t(quint32(till.Int(QStringLiteral("MemoryAvailable"))) & 0xFFFF));
    v.setI32(5601, till.Int(QStringLiteral("DrawerModeID")));
    v.setU16(5622, uint16_t(version >> 16));
    v.setU16(5624, uint16_t(ramVersion >> 16));
}

void CopyTillPortToRecord(const QString& director, const TVenueRow& port, int listPosition, const TillStruct& out) {
    // C++ gives a negative remainder for a negative number, so the count is added and the
    // remainder taken again to stay in range. With ten entries, position 1 gives entry 0, 10 gives
    // 9, 11 gives 0 again and 0 gives 9.
    const int entry = ((listPosition - 1) % TillStruct::PortCount + TillStruct::PortCount) % TillStruct::PortCount;
    const tillstore::TillPortStruct p = out.port(entry);
    const platform::ByteView v = p.bytes();
    v.setI32(2, port.Int(QStringLiteral("PortNumber")));
    v.setI32(6, port.Int(QStringLiteral("PortTypeID")));
    v.setI32(10, port.Int(QStringLiteral("BaudRate")));
    v.setU16(14, uint16_t(port.Int(QStringLiteral("PDS"))));
    v.setU16(16, port.Flag(QStringLiteral("ErrorDetection")) ? 1 : 0);
    v.setU16(18, uint16_t(port.Int(QStringLiteral("Delay"))));
    v.setU16(20, uint16_t(port.Int(QStringLiteral("TimeOut"))));
    v.setU8(22, port.Flag(QStringLiteral("CTS")) ? 1 : 0);
    v.setU8(23, port.Flag(QStringLiteral("RTS")) ? 1 : 0);
    v.fill(24, 32, 0);
    for (const auto& link : LoadRowsOn(director, TillPortCategorySpec(), {{QStringLiteral("TillPortID"), SqlInt(port.ID)}})) {
        const qint32 n = logicalOf(director, "tblCategory", link->Int(QStringLiteral("CategoryID")));
        // The option is numbered by the category's logical number, not by its row ID. Numbers
        // outside 0 to 255 are skipped, as the set has no option for them.
        if (n >= 0 && n < 256)
            p.setOption(unsigned(n), true);
    }
    v.setI32(60, port.Int(QStringLiteral("PortType2ID")));
}

bool LoadTillRecordFromSQL(const QString& director, uint16_t tillId, const TillStruct& out, bool withPorts) {
    auto till = tillRow(director, tillId);
    if (!till)
        return false;
    CopyTillToRecord(director, *till, out);
    // This runs whether or not ports are asked for, so without them the record comes back with
    // cleared entries. With ports, it removes entries that a shorter port list would otherwise
    // leave standing from an earlier fill.
    for (int k = 0; k < TillStruct::PortCount; ++k)
        out.port(k).Clear();
    if (withPorts) {
        const auto ports = LoadRowsOn(director, TillPortSpec(), {{QStringLiteral("TillID"), SqlInt(till->ID)}});
        // List order is the stored position, then the row's ID; each port
        // takes its index + 1 as its position.
        std::vector<const TVenueRow*> ordered;
        for (const auto& p : ports)
            ordered.push_back(p.get());
        // Stored positions may have gaps or repeats, so they serve for sorting and not as entry
        // numbers. Ports stored at 3, 7 and 7 become positions 1, 2 and 3 and land in entries 0, 1
        // and 2. The stable sort keeps ports with equal positions in the order they were loaded.
        std::stable_sort(ordered.begin(), ordered.end(), [](const TVenueRow* a, const TVenueRow* b) {
            return a->Int(QStringLiteral("ListPosition")) < b->Int(QStringLiteral("ListPosition"));
        });
        for (size_t i = 0; i < ordered.size(); ++i)
            CopyTillPortToRecord(director, *ordered[i], int(i) + 1, out);
    }
    return true;
}

bool TillHasPortType30(const QString& director, uint16_t tillId) {
    tillstore::Record<TillStruct> till;
    // The loader does not fill the whole record, so the rest is given its defaults first.
    till.SetDefaults();
    if (!LoadTillRecordFromSQL(director, tillId, till, true))
        return false;
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const uint32_t type = uint32_t(till.port(k).deviceKind());
        // The value matches when it is exactly 30, or when bits 16 to 23 hold 30 whatever the
        // other bits are. So 0x001E0002 matches through its third byte, while 0x0002001E matches
        // neither test.
        if (type == 30 || ((type >> 16) & 0xFF) == 30)
            return true;
    }
    return false;
}

// Gives the location's row ID, not its logical number. A stored 0 counts as no location, so the
// caller gets either an ID it can look up or nothing. The till row is read afresh on each call.
std::optional<int32_t> TillLocationID(const QString& director, uint16_t tillId) {
    auto till = tillRow(director, tillId);
    if (!till || till->Int(QStringLiteral("LocationID")) == 0)
        return std::nullopt;
    return till->Int(QStringLiteral("LocationID"));
}

namespace {
// The numbers of the objects the location's links of one kind name, through
// the location's link list on the director: its rows, then each linked
// object read again from its table there (the shared reference it resolved
// from may not have seen another program's change yet); 0 for a link whose
// object is missing.
template <class TMgr>
std::vector<qint32> linkedNumbers(const QString& director, int32_t locationId) {
    // A bare location that carries just the ID, enough for the link list to find its rows; it is
    // not loaded itself. It is declared before the list because the list points to it and has to
    // be destroyed first.
    objects::venue::TLocation owner;
    owner.ID = locationId;
    TMgr links;
    links.LoadFromReferenceFlag = false;
    links.Owner = &owner;
    links.DB->DirectorCode = director;
    links.LoadFromDB();
    std::vector<qint32> out;
    for (int i = 0; i < links.GetCount(); ++i) {
        auto& linked = links.Item(i)->Linked;
        // The ID is kept aside across the Clear and then put back. The flag and the director are
        // set after the Clear as well, so that they are in force when Load runs.
        const qint32 id = linked.ID;
        linked.Clear();
        linked.ID = id;
        linked.LoadFromReferenceFlag = false;
        linked.DB->DirectorCode = director;
        if (id != 0)
            linked.Load();
        // One number is added for each link row, even when its object could not be loaded, so the
        // result is as long as the link list. The ID is compared once more so that a number is
        // taken from the object asked for and from no other.
        out.push_back(linked.DB->IsLoaded() && linked.ID == id ? linked.LogicalID : 0);
    }
    return out;
}
} // namespace

void FillLocationLinkSetOf(const QString& director, std::optional<int32_t> location, int linkKind, uint8_t* set) {
    // The sense is inverted: a set bit stands for a number the location is not linked to. With
    // links to 3 and 7, bits 3 and 7 end up clear and the rest of 0 to 254 stay set. Filling the
    // set before looking at the location makes the early return below already correct.
    tillstore::InitBitSet256(set, false);
    for (unsigned n = 0; n < 255; ++n)
        tillstore::SetBit(n, set);
    if (!location)
        return;
    using namespace objects::venue;
    const std::vector<qint32> numbers = linkKind == lkCategory     ? linkedNumbers<TmgrLocationCategory>(director, *location)
                                        : linkKind == lkMemberType ? linkedNumbers<TmgrLocationMemberType>(director, *location)
                                                                   : linkedNumbers<TmgrLocationClerkType>(director, *location);
    for (const qint32 n : numbers)
        if (n >= 0 && n < 255)
            tillstore::ClearBit(unsigned(n), set);
}

void FillLocationLinkSet(const QString& director, uint16_t tillId, int linkKind, uint8_t* set) {
    // Each call reads the till row again to find the location. Code that already has the
    // location's ID, such as CopyLocationToArea, calls FillLocationLinkSetOf directly and spares
    // that read.
    FillLocationLinkSetOf(director, TillLocationID(director, tillId), linkKind, set);
}

bool CopyLocationToArea(const QString& director, int32_t locationId, const tillstore::AreaStruct& area) {
    // Cleared before the read, so a failed look-up leaves zeros and not the location the record
    // held before.
    area.bytes().fill(0, tillstore::AreaStruct::Size, 0);
    auto row = LoadRowOn(director, LocationSpec(), {{QStringLiteral("ID"), SqlInt(locationId)}});
    if (!row || row->Int(kLogicalID) == 0)
        return false;
    area.setNumber(uint16_t(row->Int(kLogicalID)));
    area.setName(row->Text(QStringLiteral("Description")).left(16));
    // The tax update sends a suite-catering location blank entries.
    if (row->Flag(QStringLiteral("IsSuiteCatering")))
        area.setFamilyNumber(256);
    // The area update of a seated till sends the ranges of this assignment.
    area.setSeatConfiguration(row->Int(QStringLiteral("SeatAssignmentID")));
    // The three sets are written straight into the record at their offsets. They start out with
    // bits set, so they have to come after the clearing at the top.
    FillLocationLinkSetOf(director, locationId, lkMemberType, area.data() + tillstore::AreaStruct::MemberTypeSet);
    FillLocationLinkSetOf(director, locationId, lkCategory, area.data() + tillstore::AreaStruct::CategorySet);
    FillLocationLinkSetOf(director, locationId, lkClerkType, area.data() + tillstore::AreaStruct::ClerkTypeSet);
    return true;
}

bool LoadAreaRecordByLocationID(const QString& director, uint16_t locationNumber, const tillstore::AreaStruct& area) {
    area.bytes().fill(0, tillstore::AreaStruct::Size, 0);
    if (locationNumber == 0)
        return false;
    auto location = LoadRowOn(director, LocationSpec(), {{kLogicalID, SqlInt(locationNumber)}});
    // The row found by number supplies the row ID, and CopyLocationToArea reads the location again
    // by that ID and clears the record once more. The price levels therefore have to be added
    // after this call, or they would be wiped.
    if (!location || !CopyLocationToArea(director, location->ID, area))
        return false;
    // The price levels linked to the location.
    uint16_t word = 0;
    for (const auto& link : LoadRowsOn(director, LocationPriceLevelLinkSpec(), {{QStringLiteral("LocationID"), SqlInt(location->ID)}})) {
        const qint32 level = link->Int(QStringLiteral("PriceLevelID"));
        // Levels 1 to 15 are taken, which fits the 16-bit word; 0 and anything from 16 up is left
        // out. A location without linked levels gets a word of 0 and still counts as loaded.
        if (level > 0 && level < 16)
            tillstore::SetFlag16(unsigned(level), word);
    }
    area.setActivePriceLevels(word);
    return true;
}

} // namespace backoffice
