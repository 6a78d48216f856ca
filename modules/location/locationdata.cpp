/*
 * Reads and writes the location module's rows: locations, report groups (location types), the
 * links between them, seat assignments and their ranges. The row specs name the tables and
 * columns, row objects load and store through them, and direct SQL goes through run(), which turns
 * a failed statement into a TRowLoadError. A location's membership of a group is held twice, in
 * tblLocationLocationType and tblLocationTypeLocation, so the code that adds or removes one row
 * does the same in the other. Saving a template also rewrites the sites copied from it, filling
 * the placeholders in their texts from their own parameters.
 */
#include "modules/location/locationdata.h"

#include <algorithm>
#include <set>

#include "framework/common/commonconvert.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stockfamily.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/department.h"
#include "objects/venue/location.h"
#include "objects/venue/locationpricing.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tillkinds.h"

using namespace ::framework::db;
using objects::rows::TRowColumn;
using objects::rows::TRowCondition;
using objects::rows::TRowLoadError;

namespace modules::location {

namespace {
using K = TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn I(const QString& n) { return {n, K::Integer}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }
TRowColumn Y(const QString& n) { return {n, K::Flag}; }

// The connection is looked up on every call and not kept, so a missing one shows as an exception
// at the statement that needs it.
TQtDatabaseDirector& db() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (!ds || !ds->Global())
        throw TRowLoadError(QStringLiteral("no back-office connection"));
    return *ds->Global();
}

// The returned query is never null and has succeeded, so callers read its fields without a check.
// The exception text carries the SQL and the director's last error, which ends up in front of the
// user or the log of whoever catches it.
std::unique_ptr<TBASEQuery> run(const QString& sql, const TSqlValues& values = {}) {
    auto q = db().Run(sql, values);
    if (!q || !q->IsSuccessful())
        throw TRowLoadError(QStringLiteral("statement failed: ") + sql + QStringLiteral(" ") + db().LastError);
    return q;
}

// First field of the first row, or 0 when no row came back; meant for counts and other single
// values.
qint64 number(const QString& sql, const TSqlValues& values = {}) {
    auto q = run(sql, values);
    return q->IsEmpty() ? 0 : q->Field(0).AsInt64();
}

// Reads every row of the table without a filter, so the number of a location marked deleted still
// counts as used and is not handed out again.
std::set<qint32> usedLogicalIDs(const QString& table) {
    std::set<qint32> used;
    auto q = run(QStringLiteral("select LogicalID from %1").arg(table));
    for (q->First(); !q->GetEOF(); q->Next())
        used.insert(qint32(q->Field(0).AsInt64()));
    return used;
}

// The row's own ID is left out, so saving a record under its unchanged name is no clash. The extra
// text goes into the statement as it stands and must be fixed SQL; the name and ID are bound as
// values.
bool nameExists(const QString& table, qint32 id, const QString& description, const QString& extra = {}) {
    return number(QStringLiteral("select count(*) from %1 where Description = ? and ID <> ?%2").arg(table, extra),
                  {SqlText(description), SqlInt(id)}) > 0;
}
} // namespace

// Built on first use and kept for the life of the process. The column list also drives
// SaveLocation: a column added here is copied from a template to its copies unless ownColumn names
// it too.
const TRowSpec& LocationSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TLocation>(
        {"LogicalID", "Description", "TransferFromLocationID", "TransferFromLocationID2", "StockFamilyID", "TrailerText",
         "CopiedLogicalID", "LongDescription", "HeaderText", "IdleText", "TextParameters", "LastSaleDate", "IsDeleted",
         "ReportGroupID", "HasWorksheet", "Retail", "Warehouse", "IsTransit", "IsExternal", "DefaultPriceLevelID",
         "MasterTillID", "MasterWorkstationID"});
    return s;
}
const TRowSpec& LocationTypeSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TLocationType>(
        {"LogicalID", "Description", "StockFamilyID", "TransferFromLocationID", "ItemDescriptions"});
    return s;
}
// The group's side of a membership: which locations belong to a type. LocationLocationTypeSpec is
// the same pair seen from the location, and DefaultAdded marks a link that came from a template.
const TRowSpec& LocationTypeLocationSpec() {
    static const TRowSpec s{QStringLiteral("tblLocationTypeLocation"),
                            {I("LocationTypeID"), I("LocationID"), Y("DefaultAdded")}};
    return s;
}
const TRowSpec& LocationLocationTypeSpec() {
    // The location's own link table.
    static const TRowSpec s = [] {
        // Table and column names come from the venue objects' link spec, so both layers address
        // one table. The code below sets LocationID, LocationTypeID and DefaultAdded by name, so
        // the spec has to supply those columns.
        const objects::venue::TLinkSpec& link = objects::venue::LocationLocationTypeSpec();
        return TRowSpec{link.table, {I(link.ownerColumn), I(link.linkedColumn), Y(link.flagColumn)}};
    }();
    return s;
}
const TRowSpec& SeatAssignmentSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TSeatAssignment>(
        {"Description", "SeatEnabled", "RowEnabled", "SectionEnabled", "SeatLength", "RowLength", "SectionLength",
         "SeatDescription", "RowDescription", "SectionDescription"});
    return s;
}
const TRowSpec& SeatAssignmentRangeSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TSeatAssignmentRange>(
        {"SeatAssignmentID", "RangeType", "RangeStartQty", "RangeEndQty"});
    return s;
}

const TRowSpec& DepartmentSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TDepartment>({"Description"});
    return s;
}
const TRowSpec& StockFamilySpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::TStockFamily>({"Description", "DepartmentID"});
    return s;
}
namespace {
// Only the one column that ClerkTypeDepartment reads is declared.
const TRowSpec& ClerkTypeSpec() {
    static const TRowSpec s = objects::rows::DeclaredRowSpec<objects::venue::TClerkType>({"DepartmentID"});
    return s;
}
} // namespace

// Gives 0 for an ID of zero or below, which is not looked up at all, and for a clerk type that is
// not found.
qint32 ClerkTypeDepartment(qint32 clerkTypeID) {
    TVenueRow t(ClerkTypeSpec());
    return clerkTypeID > 0 && t.LoadByID(clerkTypeID) ? t.Int(QStringLiteral("DepartmentID")) : 0;
}

void DeclareLocationTables() {
    for (const TRowSpec* s : {&LocationSpec(), &LocationTypeSpec(), &LocationTypeLocationSpec(),
                              &LocationLocationTypeSpec(), &SeatAssignmentSpec(), &SeatAssignmentRangeSpec(),
                              &DepartmentSpec(), &ClerkTypeSpec()})
        objects::rows::DeclareRowTable(*s);
    // The family table is the stock objects'; the department filters read
    // its DepartmentID.
    objects::DeclareStockFamilyTable();
}

// The letter stored in a range row's RangeType and used to load the ranges back. Section is C
// because S already means Seat; changing a letter would orphan the stored ranges. An unknown level
// gives an empty string.
QString RangeTypeAsChar(int level) {
    switch (level) {
    case saSeat: return QStringLiteral("S");
    case saRow: return QStringLiteral("R");
    case saSection: return QStringLiteral("C");
    }
    return {};
}

// These words are also the stems of column names: level saRow gives RowEnabled, RowLength and
// RowDescription. Rewording one for display would break the column access in this class.
QString LevelName(int level) {
    switch (level) {
    case saSeat: return QStringLiteral("Seat");
    case saRow: return QStringLiteral("Row");
    default: return QStringLiteral("Section");
    }
}

// ---- seat assignments -------------------------------------------------------

TSeatAssignment::TSeatAssignment() { Clear(); }

// The base class clears first, since the defaults set afterwards would otherwise be wiped. A
// cleared assignment has all three levels enabled, length 0 and the level names as descriptions.
void TSeatAssignment::Clear() {
    TVenueRow::Clear();
    for (int l = 0; l < 3; ++l) {
        SetFlag(LevelName(l) + QStringLiteral("Enabled"), true);
        Set(LevelName(l) + QStringLiteral("Length"), 0);
        Set(LevelName(l) + QStringLiteral("Description"), LevelName(l));
        ranges_[l].clear();
    }
    Set(QStringLiteral("Description"), QString());
    removedRanges.clear();
    LocationUpdatePending = false;
}

// A deep copy: the ranges are owned through unique pointers, so new objects are made and edits to
// the copy leave the other's ranges alone. Pending work is carried over as well, that is the
// removed range IDs and the location update flag.
void TSeatAssignment::AssignAll(const TSeatAssignment& other) {
    Assign(&other);
    for (int l = 0; l < 3; ++l) {
        ranges_[l].clear();
        for (const auto& r : other.ranges_[l]) {
            auto copy = std::make_unique<TSeatAssignmentRange>();
            copy->Assign(r.get());
            // Carries the range's state along with its columns, so one marked as removed in the
            // source is still deleted by the copy's SaveAll.
            copy->ObjectState = r->ObjectState;
            ranges_[l].push_back(std::move(copy));
        }
    }
    removedRanges = other.removedRanges;
    LocationUpdatePending = other.LocationUpdatePending;
}

bool TSeatAssignment::Enabled(int level) const { return Flag(LevelName(level) + QStringLiteral("Enabled")); }
int TSeatAssignment::Length(int level) const { return Int(LevelName(level) + QStringLiteral("Length")); }

// Replaces the ranges in memory with the stored ones, one read per level. An assignment with ID 0
// has no rows yet and simply ends up empty. Removals not yet saved are forgotten.
void TSeatAssignment::LoadRanges() {
    for (int l = 0; l < 3; ++l) {
        ranges_[l].clear();
        if (ID == 0)
            continue;
        for (auto& r : objects::rows::LoadRows<TSeatAssignmentRange>(
                 {{QStringLiteral("SeatAssignmentID"), SqlInt(ID)}, {QStringLiteral("RangeType"), SqlText(RangeTypeAsChar(l))}}))
            ranges_[l].push_back(std::move(r));
    }
    removedRanges.clear();
}

void TSeatAssignment::SaveAll() {
    // Cleared in every case, as the seat objects' own save clears it.
    const bool queueLocations = LocationUpdatePending;
    LocationUpdatePending = false;
    // The assignment goes first because its ranges refer to it by ID, which a new one has only
    // after this call.
    Store();
    for (qint32 id : removedRanges)
        DeleteRow(SeatAssignmentRangeSpec().table, id);
    removedRanges.clear();
    for (int l = 0; l < 3; ++l) {
        auto& list = ranges_[l];
        for (auto it = list.begin(); it != list.end();) {
            // A range that is kept is stored, any other is dropped from the list. Only one with an
            // ID has a row to delete; a range added and removed before a save has ID 0 and just
            // disappears.
            TSeatAssignmentRange& r = **it;
            // Ranges of a disabled level go with the save.
            if (r.IsRemoved() || !Enabled(l)) {
                if (r.ID)
                    DeleteRow(SeatAssignmentRangeSpec().table, r.ID);
                it = list.erase(it);
                continue;
            }
            // Set at each save, so ranges entered while the assignment was still unsaved pick up
            // the ID it has just received.
            r.Set(QStringLiteral("SeatAssignmentID"), ID);
            r.Set(QStringLiteral("RangeType"), RangeTypeAsChar(l));
            r.Store();
            ++it;
        }
    }
    // The tills of the locations numbered by it get the new ranges with a
    // location update.
    if (queueLocations)
        objects::venue::PostLocationSeatAssignmentUpdate(ID);
}

// The ranges go before the assignment they point to. An assignment never stored has nothing to
// delete.
void TSeatAssignment::DeleteAll() {
    if (ID == 0)
        return;
    run(QStringLiteral("delete from tblSeatAssignmentRange where SeatAssignmentID = ?"), {SqlInt(ID)});
    DeleteRow(SeatAssignmentSpec().table, ID);
}

// Returns one line for each level with a range that is too long, and an empty list when all pass.
// A range's size is found by incrementing its start until it equals its end, so it works for
// letters as well as digits. Ranges marked as removed are not checked.
QStringList TSeatAssignment::CheckRanges() const {
    ::framework::TCommonConvert convert;
    // Indexed by level, so the order must stay seat, row, section.
    static const char* const texts[] = {"Seat range must be with 100 characters ",
                                        "Row range must be with 100 characters ",
                                        "Section range must be with 100 characters "};
    QStringList lines;
    for (int l = 0; l < 3; ++l) {
        QString bad;
        for (const auto& r : ranges_[l]) {
            if (r->IsRemoved())
                continue;
            const QString start = r->Text(QStringLiteral("RangeStartQty"));
            const QString end = r->Text(QStringLiteral("RangeEndQty"));
            QString step = start;
            int steps = 0;
            // The limit also ends the loop for an end that the increments do not reach, such as
            // one lying before the start.
            while (step != end && steps <= 100) {
                step = convert.AlphaNumericIncrement(step);
                ++steps;
            }
            // Equal start and end take 0 steps and pass; an end exactly 100 increments away stops
            // at steps 100 and also passes. One increment further makes steps 101 and the range is
            // reported. With several such ranges in a level, the line shows the last.
            if (steps > 100)
                bad = QLatin1Char('(') + start + QLatin1Char(' ') + end + QLatin1Char(')');
        }
        if (!bad.isEmpty())
            lines << QLatin1String(texts[l]) + bad;
    }
    return lines;
}

// ---- lookups ----------------------------------------------------------------

LocationList LoadLocations(bool deleted) {
    // Transit locations are left out whether the live or the deleted ones are asked for.
    LocationList out;
    for (auto& l : objects::rows::LoadRows<TLocation>())
        if (l->IsDeleted() == deleted && !l->Flag(QStringLiteral("IsTransit")))
            out.push_back(std::move(l));
    return out;
}

// Returns the live sites as light rows and the deleted ones as full location objects, both in ID
// order. One pass over the table fills the first list and collects the deleted IDs; the full rows
// are then read only for those.
std::pair<std::vector<TSiteRow>, LocationList> LoadSiteRowsAndRecycleBin() {
    std::pair<std::vector<TSiteRow>, LocationList> out;
    std::set<qint32> deleted;
    // A flag stored as the plain 'N' comes back as null, which the driver
    // hands over without making a text; any other spelling comes back as
    // stored and is judged as a row's flag is.
    auto q = run(QStringLiteral("select ID, LogicalID, Description, CopiedLogicalID, LastSaleDate, "
                                "nullif(IsDeleted, 'N'), nullif(IsTransit, 'N') from tblLocation order by ID"));
    // Transit is tested first, so a transit location that is also deleted appears in neither list.
    // Field numbers follow the select: 5 is IsDeleted and 6 is IsTransit.
    for (q->First(); !q->GetEOF(); q->Next()) {
        if (TVenueRow::IsFlagText(q->Field(6).AsString()))
            continue;
        const qint32 id = q->Field(0).AsInteger();
        if (TVenueRow::IsFlagText(q->Field(5).AsString())) {
            deleted.insert(id);
            continue;
        }
        // A site with no sale date gets 0.0. The row takes CopiedLogicalID before Description, the
        // reverse of the select, hence field 3 before field 2.
        const TFieldValue sale = q->Field(4);
        out.first.push_back({id, q->Field(1).AsInteger(), q->Field(3).AsInteger(), q->Field(2).AsString(),
                             sale.IsNull() ? 0.0 : sale.AsDateTime()});
    }
    if (deleted.empty())
        return out;
    // The bin's rows are few: those stored 'Y' in one read, any other
    // spelling of the flag by its ID.
    for (auto& l : objects::rows::LoadRows<TLocation>({{QStringLiteral("IsDeleted"), SqlText(QStringLiteral("Y"))}}))
        if (deleted.erase(l->ID))
            out.second.push_back(std::move(l));
    // What is left has a deleted flag stored in another spelling; a row gone since the first read
    // gives null and is skipped.
    for (qint32 id : deleted)
        if (auto l = LoadLocation(id))
            out.second.push_back(std::move(l));
    // The two reads append separately, so the ID order has to be restored.
    std::sort(out.second.begin(), out.second.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    return out;
}

// Creates the till that goes with a site and returns whether it did. The site must be stored and
// numbered above 1000: 1000 itself gets none, 1001 does. An existing till with the same number is
// left alone, so a second call adds nothing and returns false.
bool AddSiteTill(const TLocation& site) {
    if (site.ID == 0 || site.LogicalID() <= 1000)
        return false;
    if (number(QStringLiteral("select count(*) from tblTill where LogicalID = ?"), {SqlInt(site.LogicalID())}) > 0)
        return false;
    objects::rows::TTill till;
    till.Set(QStringLiteral("LogicalID"), site.LogicalID());
    // The till's description column is narrower than a site's.
    till.Set(QStringLiteral("Description"), site.DisplayString().left(50));
    till.Set(QStringLiteral("LocationID"), site.ID);
    till.Store();
    return true;
}

// Builds the group names of all locations with two reads instead of several per location. Names
// follow link ID order, joined by commas, with at most the given number for a location. A location
// without a known group has no entry.
QHash<qint32, QString> ReportGroupTextsOfLocations(int most) {
    QHash<qint32, QString> typeNames;
    auto types = run(QStringLiteral("select ID, Description from tblLocationType"));
    for (types->First(); !types->GetEOF(); types->Next())
        typeNames.insert(types->Field(0).AsInteger(), types->Field(1).AsString());
    QHash<qint32, QString> groups;
    if (most <= 0)
        return groups;
    // How many names past its first a location's text holds: only the
    // locations with more than one link are counted.
    QHash<qint32, int> more;
    const QString separator = QStringLiteral(", ");
    auto links = run(QStringLiteral("select LocationID, LocationTypeID from tblLocationLocationType order by ID"));
    for (links->First(); !links->GetEOF(); links->Next()) {
        const qint32 location = links->Field(0).AsInteger();
        // A link to a type that does not exist is passed over before counting, so it takes none of
        // the places.
        auto name = typeNames.constFind(links->Field(1).AsInteger());
        if (name == typeNames.cend())
            continue;
        auto text = groups.find(location);
        if (text == groups.end()) {
            groups.insert(location, *name);
            continue;
        }
        // Starts at 0 for the second name. With a limit of 3, the second name finds 1 and the
        // third finds 2, so both are added; the fourth finds 3 and is dropped.
        int& n = more[location];
        if (1 + n >= most)
            continue;
        ++n;
        *text += separator;
        *text += *name;
    }
    return groups;
}

// Null for an ID of zero or below and for one not found, so callers must test the result. Deleted
// locations are returned too.
std::unique_ptr<TLocation> LoadLocation(qint32 id) {
    auto l = std::make_unique<TLocation>();
    if (id <= 0 || !l->LoadByID(id))
        return nullptr;
    return l;
}

std::unique_ptr<TLocation> LoadLocationByLogicalID(qint32 logicalID) {
    auto l = std::make_unique<TLocation>();
    if (!l->LoadWhere(QStringLiteral("LogicalID"), SqlInt(logicalID)))
        return nullptr;
    return l;
}

// The lowest free number from from to to, both included, or 0 when all are taken. With 1 and 3
// used in 1 to 5 it gives 2. Nothing is reserved; the number counts as used once a row holding it
// is stored.
qint32 UnusedLocationLogicalID(qint32 from, qint32 to) {
    const std::set<qint32> used = usedLogicalIDs(LocationSpec().table);
    for (qint32 n = from; n <= to; ++n)
        if (!used.count(n))
            return n;
    return 0;
}

// Fills gaps within 1 to 255 and returns 0 when there is none.
qint32 UnusedLocationTypeLogicalID() {
    const std::set<qint32> used = usedLogicalIDs(LocationTypeSpec().table);
    for (qint32 n = 1; n <= 255; ++n)
        if (!used.count(n))
            return n;
    return 0;
}

// One above the highest number, without filling gaps: with 1, 2 and 7 in use this gives 8, where
// UnusedLocationTypeLogicalID gives 3.
qint32 NextLocationTypeLogicalID() {
    return qint32(number(QStringLiteral("select max(LogicalID) from tblLocationType"))) + 1;
}

// A deleted location's name may be used again. The null test is needed because in SQL a null flag
// compared with 'Y' is not true, which would hide live rows that have no flag.
bool LocationNameExists(qint32 id, const QString& description) {
    return nameExists(QStringLiteral("tblLocation"), id, description,
                      QStringLiteral(" and (IsDeleted is null or IsDeleted <> 'Y')"));
}
bool LocationTypeNameExists(qint32 id, const QString& description) {
    return nameExists(QStringLiteral("tblLocationType"), id, description);
}
bool SeatAssignmentNameExists(qint32 id, const QString& description) {
    return nameExists(QStringLiteral("tblSeatAssignment"), id, description);
}

// True when at least one event with ProgressStateID 1 uses the location.
bool IsInOpenEvent(qint32 locationID) {
    return number(QStringLiteral("select count(*) from tblEventLocation l, tblEvent e "
                                 "where l.EventID = e.ID and l.LocationID = ? and e.ProgressStateID = 1"),
                  {SqlInt(locationID)}) > 0;
}

bool TabAvailable(const QString& tabName) { return objects::DialogTabAvailableByTabName(tabName); }

// An option that is empty or not a whole number reads as 0, so callers cannot tell that from a
// stored 0.
int SystemOptionInt(int id) {
    bool ok = false;
    const int v = objects::SystemOptionValueByID(id).trimmed().toInt(&ok);
    return ok ? v : 0;
}

std::vector<std::unique_ptr<TLocationLocationType>> LinksOf(qint32 locationID) {
    return objects::rows::LoadRows<TLocationLocationType>({{QStringLiteral("LocationID"), SqlInt(locationID)}});
}
std::vector<std::unique_ptr<TLocationTypeLocation>> MembersOf(qint32 locationTypeID) {
    return objects::rows::LoadRows<TLocationTypeLocation>({{QStringLiteral("LocationTypeID"), SqlInt(locationTypeID)}});
}

// The table name becomes part of the statement, so pass only names from the specs.
void DeleteRow(const QString& table, qint32 id) { run(QStringLiteral("delete from %1 where ID = ?").arg(table), {SqlInt(id)}); }

// The row stays and is only flagged, which lets it appear in the recycle bin. Its group
// memberships are really deleted, from both link tables, so they are not there to return with it.
void SoftDeleteLocation(TLocation& location) {
    location.SetFlag(QStringLiteral("IsDeleted"), true);
    location.Store();
    run(QStringLiteral("delete from tblLocationLocationType where LocationID = ?"), {SqlInt(location.ID)});
    run(QStringLiteral("delete from tblLocationTypeLocation where LocationID = ?"), {SqlInt(location.ID)});
}

// Gives a copied location the original's link lists and report groups. Both must already be
// stored, since rows are written under the copy's ID; an unsaved location or the same one twice is
// ignored.
void CopyOwnedLists(const TLocation& original, const TLocation& copy) {
    if (original.ID <= 0 || copy.ID <= 0 || original.ID == copy.ID)
        return;
    // The venue objects' location holds the link lists.
    auto listsOf = [](qint32 id) {
        auto l = std::make_unique<objects::venue::TLocation>();
        l->LoadFromReferenceFlag = false;
        l->ID = id;
        l->Load();
        // Stops here because a location that failed to load would look like one with empty lists.
        if (!l->DB->IsLoaded())
            throw TRowLoadError(QStringLiteral("location %1 could not be read for its lists").arg(id));
        l->ActivateSubjects(true, false);
        return l;
    };
    const auto from = listsOf(original.ID);
    const auto to = listsOf(copy.ID);
    for (const QString& kind : {objects::venue::kLocationPriceLevelLinks, objects::venue::kLocationPriceLevelPeriodLinks,
                                objects::venue::kLocationMemberTypeLinks,
                                objects::venue::kLocationMemberTypePriceLevelLinks,
                                objects::venue::kLocationCategoryLinks, objects::venue::kLocationClerkTypeLinks,
                                objects::venue::kLocationTillLinks}) {
        objects::venue::TLocationLinkList* source = from->LinkList(kind);
        objects::venue::TLocationLinkList* target = to->LinkList(kind);
        // A kind that either side does not hold is skipped, while a list that cannot be saved ends
        // the whole copy with an exception.
        if (!source || !target)
            continue;
        target->CopyFrom(*source);
        if (!target->Save(*to))
            throw TRowLoadError(QStringLiteral("the copy's ") + kind + QStringLiteral(" could not be stored"));
    }
    for (const auto& link : LinksOf(original.ID)) {
        TLocationLocationType c;
        c.Assign(link.get());
        // The assigned link is made a new row, so that storing it does not touch the original's.
        c.ID = 0;
        c.Set(QStringLiteral("LocationID"), copy.ID);
        c.Store();
        // The matching row on the group's side, with the same default mark, keeps the two link
        // tables in step.
        TLocationTypeLocation m;
        m.Set(QStringLiteral("LocationTypeID"), link->Int(QStringLiteral("LocationTypeID")));
        m.Set(QStringLiteral("LocationID"), copy.ID);
        m.SetFlag(QStringLiteral("DefaultAdded"), link->Flag(QStringLiteral("DefaultAdded")));
        m.Store();
    }
}

// Names at most five groups. A link whose type cannot be loaded is skipped and does not count
// towards the five.
QString LocationTypeDescriptions(qint32 locationID) {
    QStringList names;
    for (const auto& link : LinksOf(locationID)) {
        if (names.size() == 5)
            break;
        TLocationType t;
        if (t.LoadByID(link->Int(QStringLiteral("LocationTypeID"))))
            names << t.Description();
    }
    return names.join(QStringLiteral(", "));
}

// ---- saving -----------------------------------------------------------------

namespace {
// Columns a copy keeps of its own.
bool ownColumn(const QString& c) {
    // TextParameters must stay in this list: SaveLocation fills the placeholders in the template's
    // texts from the copy's own values. HeaderText, TrailerText and IdleText are not in it, so a
    // copy's texts are replaced at each save of its template.
    static const QStringList own = {QStringLiteral("LogicalID"),      QStringLiteral("Description"),
                                    QStringLiteral("CopiedLogicalID"), QStringLiteral("IsDeleted"),
                                    QStringLiteral("TextParameters"), QStringLiteral("LastSaleDate"),
                                    QStringLiteral("ReportGroupID"),  QStringLiteral("LongDescription")};
    return own.contains(c, Qt::CaseInsensitive);
}

// The copy's links follow the master's: links the master has are added
// (marked default), default links the master no longer has are removed.
void reconcileLinks(const TLocation& master, TLocation& copy) {
    const auto masterLinks = LinksOf(master.ID);
    auto copyLinks = LinksOf(copy.ID);
    std::set<qint32> wanted;
    for (const auto& l : masterLinks)
        wanted.insert(l->Int(QStringLiteral("LocationTypeID")));
    std::set<qint32> have;
    for (const auto& l : copyLinks) {
        const qint32 type = l->Int(QStringLiteral("LocationTypeID"));
        // Only links marked as default are taken away. One added to the copy by hand stays, and
        // since it counts as present, it is not added again as a default.
        if (l->Flag(QStringLiteral("DefaultAdded")) && !wanted.count(type)) {
            DeleteRow(LocationLocationTypeSpec().table, l->ID);
            run(QStringLiteral("delete from tblLocationTypeLocation where LocationTypeID = ? and LocationID = ? and DefaultAdded = 'Y'"),
                {SqlInt(type), SqlInt(copy.ID)});
            continue;
        }
        have.insert(type);
    }
    for (qint32 type : wanted) {
        if (have.count(type))
            continue;
        TLocationLocationType link;
        link.Set(QStringLiteral("LocationID"), copy.ID);
        link.Set(QStringLiteral("LocationTypeID"), type);
        link.SetFlag(QStringLiteral("DefaultAdded"), true);
        link.Store();
        // The group's side may already list the copy, so it is checked on its own to avoid a
        // second row.
        if (number(QStringLiteral("select count(*) from tblLocationTypeLocation where LocationTypeID = ? and LocationID = ?"),
                   {SqlInt(type), SqlInt(copy.ID)}) == 0) {
            TLocationTypeLocation member;
            member.Set(QStringLiteral("LocationTypeID"), type);
            member.Set(QStringLiteral("LocationID"), copy.ID);
            member.SetFlag(QStringLiteral("DefaultAdded"), true);
            member.Store();
        }
    }
}
} // namespace

// Stores a location and, if it is not itself a copy, brings its copies up to date. The changes go
// one level down only, because a location with a CopiedLogicalID returns after its own store.
void SaveLocation(TLocation& location, bool corporate) {
    location.Store();
    if (location.CopiedLogicalID() != 0)
        return;
    for (auto& copy : objects::rows::LoadRows<TLocation>(
             {{QStringLiteral("CopiedLogicalID"), SqlInt(location.LogicalID())}})) {
        if (copy->ID == location.ID)
            continue;
        for (const TRowColumn& c : LocationSpec().columns)
            if (!ownColumn(c.name))
                copy->Set(c.name, location.Get(c.name));
        // Runs after the column copy, which has just put the raw template texts into the copy.
        // With "Welcome to ->CITY<-" in the template and "<CITY>Rome</CITY>" in the copy's header
        // section, the copy's header becomes "Welcome to Rome". Without corporate, the texts stay
        // as copied and the links are left alone.
        if (corporate) {
            const QString params = copy->Text(QStringLiteral("TextParameters"));
            copy->Set(QStringLiteral("HeaderText"),
                      ApplyParameters(location.Text(QStringLiteral("HeaderText")),
                                      BetweenTags(params, QStringLiteral("<HEADER>"), QStringLiteral("</HEADER>"))));
            copy->Set(QStringLiteral("TrailerText"),
                      ApplyParameters(location.Text(QStringLiteral("TrailerText")),
                                      BetweenTags(params, QStringLiteral("<TRAILER>"), QStringLiteral("</TRAILER>"))));
            copy->Set(QStringLiteral("IdleText"),
                      ApplyParameters(location.Text(QStringLiteral("IdleText")),
                                      BetweenTags(params, QStringLiteral("<IDLE>"), QStringLiteral("</IDLE>"))));
            reconcileLinks(location, *copy);
        }
        copy->Store();
    }
}

// Rebuilds the member summary in ItemDescriptions from the stored members, then stores the type.
// Member rows must therefore be written before this call to show up in the text.
void SaveLocationType(TLocationType& type, bool corporate) {
    QStringList names;
    const auto members = MembersOf(type.ID);
    int shown = 0;
    bool more = false;
    for (const auto& m : members) {
        auto l = LoadLocation(m->Int(QStringLiteral("LocationID")));
        if (!l)
            continue;
        // The mark for more is set only when a sixth member that can be loaded turns up, so
        // exactly five show no dots.
        if (shown == 5) {
            more = true;
            break;
        }
        QString n = l->DisplayString();
        // Numbers below 1000 are marked as templates: 999 gets the suffix, 1000 does not.
        if (corporate && l->LogicalID() < 1000)
            n += QStringLiteral(" (template)");
        names << n;
        ++shown;
    }
    QString summary = names.join(QStringLiteral(" , "));
    if (more)
        summary += QStringLiteral(" ...");
    type.Set(QStringLiteral("ItemDescriptions"), summary.left(255));
    type.Store();
}

// Makes a report group for a template, with the template as its first member, and records the
// group in the template's ReportGroupID.
void CreateSystemReportGroup(TLocation& templ) {
    TLocationType group;
    group.Set(QStringLiteral("LogicalID"), UnusedLocationTypeLogicalID());
    group.Set(QStringLiteral("Description"), (templ.Description() + QStringLiteral(" (system)")).left(64));
    group.Set(QStringLiteral("TransferFromLocationID"), templ.ID);
    // Stored before the links, which need the group's ID.
    group.Store();
    TLocationTypeLocation member;
    member.Set(QStringLiteral("LocationTypeID"), group.ID);
    member.Set(QStringLiteral("LocationID"), templ.ID);
    member.SetFlag(QStringLiteral("DefaultAdded"), true);
    member.Store();
    TLocationLocationType link;
    link.Set(QStringLiteral("LocationID"), templ.ID);
    link.Set(QStringLiteral("LocationTypeID"), group.ID);
    link.SetFlag(QStringLiteral("DefaultAdded"), true);
    link.Store();
    // Saved a second time now that the member row exists, so that the summary names the template.
    SaveLocationType(group, true);
    templ.Set(QStringLiteral("ReportGroupID"), group.ID);
    templ.Store();
}

// Swaps the memberships a site got from its old template for those of the new one. The old links
// go first, so a group both templates share is removed and added again. Links not marked as
// default were not the template's and stay.
void MoveSiteToTemplate(TLocation& site, const TLocation& newTemplate) {
    // Found through the site's CopiedLogicalID, which is why that column is overwritten only at
    // the end. If no such template exists, nothing is removed.
    if (auto old = LoadLocationByLogicalID(site.CopiedLogicalID())) {
        for (const auto& link : LinksOf(old->ID)) {
            const qint32 type = link->Int(QStringLiteral("LocationTypeID"));
            run(QStringLiteral("delete from tblLocationTypeLocation where LocationTypeID = ? and LocationID = ? and DefaultAdded = 'Y'"),
                {SqlInt(type), SqlInt(site.ID)});
            run(QStringLiteral("delete from tblLocationLocationType where LocationTypeID = ? and LocationID = ? and DefaultAdded = 'Y'"),
                {SqlInt(type), SqlInt(site.ID)});
        }
    }
    for (const auto& link : LinksOf(newTemplate.ID)) {
        const qint32 type = link->Int(QStringLiteral("LocationTypeID"));
        // Still listed at this point means a membership that was not a default one, so no second
        // pair of rows is made.
        if (number(QStringLiteral("select count(*) from tblLocationTypeLocation where LocationTypeID = ? and LocationID = ?"),
                   {SqlInt(type), SqlInt(site.ID)}) > 0)
            continue;
        TLocationTypeLocation member;
        member.Set(QStringLiteral("LocationTypeID"), type);
        member.Set(QStringLiteral("LocationID"), site.ID);
        member.SetFlag(QStringLiteral("DefaultAdded"), true);
        member.Store();
        TLocationLocationType back;
        back.Set(QStringLiteral("LocationID"), site.ID);
        back.Set(QStringLiteral("LocationTypeID"), type);
        back.SetFlag(QStringLiteral("DefaultAdded"), true);
        back.Store();
    }
    site.Set(QStringLiteral("CopiedLogicalID"), newTemplate.LogicalID());
    site.Store();
}

// ---- parameters -------------------------------------------------------------

QString BetweenTags(const QString& text, const QString& open, const QString& close) {
    const qsizetype a = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (a < 0)
        return {};
    const qsizetype from = a + open.size();
    const qsizetype b = text.indexOf(close, from, Qt::CaseInsensitive);
    if (b < 0)
        return {};
    return text.mid(from, b - from);
}

// Collects the names written as ->NAME<- in order, repeats included: "->A<- and ->B<-" gives A and
// B. The scan ends at an unclosed marker or an empty name, so placeholders after that are not
// found.
QStringList ParameterNames(const QString& text) {
    QStringList names;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype a = text.indexOf(QStringLiteral("->"), pos);
        if (a < 0)
            break;
        // Searching from a + 2 starts behind the two characters of the opening marker.
        const qsizetype b = text.indexOf(QStringLiteral("<-"), a + 2);
        if (b < 0)
            break;
        const QString name = text.mid(a + 2, b - a - 2);
        if (name.isEmpty())
            break;
        names << name;
        pos = b + 2;
    }
    return names;
}

// Writes the form that SaveLocation reads back with BetweenTags. All three sections are written
// even when empty. A row located in neither Header nor Trailer lands in the idle section.
QString BuildTextParameters(const std::vector<TParameterRow>& rows) {
    QString header, trailer, idle;
    for (const TParameterRow& r : rows) {
        const QString element = QLatin1Char('<') + r.name + QLatin1Char('>') + r.value + QStringLiteral("</") + r.name +
                                QLatin1Char('>');
        if (r.located == QLatin1String("Header"))
            header += element;
        else if (r.located == QLatin1String("Trailer"))
            trailer += element;
        else
            idle += element;
    }
    return QStringLiteral("<HEADER>") + header + QStringLiteral("</HEADER><TRAILER>") + trailer +
           QStringLiteral("</TRAILER><IDLE>") + idle + QStringLiteral("</IDLE>");
}

// Replaces every placeholder with its element from the section. One that has no element there
// becomes empty text, so the marker does not show. Names are taken from the original text, and a
// repeated one is already replaced in full the first time.
QString ApplyParameters(const QString& text, const QString& section) {
    QString out = text;
    for (const QString& name : ParameterNames(text))
        out.replace(QStringLiteral("->") + name + QStringLiteral("<-"),
                    BetweenTags(section, QLatin1Char('<') + name + QLatin1Char('>'), QStringLiteral("</") + name + QLatin1Char('>')));
    return out;
}

// Brings a range value to exactly the level's length, keeping the left part when it is too long:
// with length 3, "12345" becomes "123". A length of zero or below gives an empty string.
QString FitRangeText(const QString& text, int length) {
    if (length <= 0)
        return {};
    if (text.size() > length)
        return text.left(length);
    if (text.size() < length) {
        // The first character picks the filler, added on the left: with length 3, "7" becomes
        // "007" and "B" becomes "AAB". An empty text counts as a number and becomes "000".
        const bool alpha = !text.isEmpty() && !(text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'));
        return text.rightJustified(length, alpha ? QLatin1Char('A') : QLatin1Char('0'));
    }
    return text;
}

} // namespace modules::location
