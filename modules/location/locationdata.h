#pragma once
// The back-office rows the location module edits and the operations it
// needs of them: locations (sites and templates in the corporate variant),
// location types (report groups) with their member and link rows, seat
// assignments with their ranges, and the few lookups the tabs make (tab
// availability, stock families, departments, open events).
//
// Each kind is a row kind of objects/venue/venuerow.h whose declaration
// joins the columns other kinds declare for the same table. Every load and
// store goes through the "GLOBAL" connection of the application manager and
// throws objects::rows::TRowLoadError when the server fails; the dialogs
// catch it at their commands. Main thread.
//
// Sites and templates: a template has LogicalID 1..1000 and CopiedLogicalID
// 0; a site has LogicalID above 1000 and its template's LogicalID in
// CopiedLogicalID. A location is deleted softly (IsDeleted 'Y').

#include <map>
#include <utility>
#include <QHash>
#include <memory>
#include <vector>
#include <QString>
#include <QStringList>

#include "objects/venue/venuerow.h"

namespace modules::location {

using objects::rows::TRowSpec;
using objects::rows::TVenueRow;

const TRowSpec& LocationSpec();
const TRowSpec& LocationTypeSpec();
const TRowSpec& LocationTypeLocationSpec();
const TRowSpec& LocationLocationTypeSpec();
const TRowSpec& SeatAssignmentSpec();
const TRowSpec& SeatAssignmentRangeSpec();
// What the filters read of departments, stock families and clerk types (the
// family table itself is the stock objects' and declared by them).
const TRowSpec& DepartmentSpec();
const TRowSpec& StockFamilySpec();

// Declares the module's tables for the back office's set-up step.
void DeclareLocationTables();

// The tree and the lists read these columns of every row, so their places
// in the kind's column list are looked up once.
template <const TRowSpec& (*S)()>
class TRowOf : public TVenueRow {
public:
    TRowOf() : TVenueRow(S()) {}
    qint32 LogicalID() const {
        static const int at = S().IndexOf(QStringLiteral("LogicalID"));
        return At(at).toInt();
    }
    QString Description() const {
        static const int at = S().IndexOf(QStringLiteral("Description"));
        return At(at).toString();
    }
    QString DisplayString() const override { return Description().trimmed(); }
};

class TLocation : public TRowOf<LocationSpec> {
public:
    qint32 CopiedLogicalID() const {
        static const int at = LocationSpec().IndexOf(QStringLiteral("CopiedLogicalID"));
        return At(at).toInt();
    }
    bool IsDeleted() const {
        static const int at = LocationSpec().IndexOf(QStringLiteral("IsDeleted"));
        return IsFlagText(At(at).toString());
    }
    bool IsTemplate() const { return LogicalID() <= 1000; }
    qint32 ReportGroupID() const { return Int(QStringLiteral("ReportGroupID")); }
    double LastSaleDate() const {
        static const int at = LocationSpec().IndexOf(QStringLiteral("LastSaleDate"));
        return At(at).toDouble();
    }
};
using LocationList = std::vector<std::unique_ptr<TLocation>>;

class TLocationType : public TRowOf<LocationTypeSpec> {};
using TLocationTypeLocation = TRowOf<LocationTypeLocationSpec>;
using TLocationLocationType = TRowOf<LocationLocationTypeSpec>;

class TSeatAssignmentRange : public TRowOf<SeatAssignmentRangeSpec> {};

enum TSeatAssignmentRangeType { saSeat = 0, saRow = 1, saSection = 2 };
// "S", "R", "C"; empty for any other value.
QString RangeTypeAsChar(int level);

// A seat assignment with its three range lists held in memory; SaveAll
// removes the ranges of a disabled level, then stores the row and its
// ranges, each with its level's letter ("S", "R", "C") as the seat objects
// and the till updates read it. With LocationUpdatePending set it then
// queues a location update for the tills of every location on this
// assignment (the flag is cleared in every case).
class TSeatAssignment : public TRowOf<SeatAssignmentSpec> {
public:
    TSeatAssignment();
    void Clear() override;
    void AssignAll(const TSeatAssignment& other);
    void LoadRanges();
    void SaveAll();
    void DeleteAll();
    std::vector<std::unique_ptr<TSeatAssignmentRange>>& Ranges(int level) { return ranges_[level]; }
    bool Enabled(int level) const;
    int Length(int level) const;
    // The lines of the range check, in the order seat, row, section.
    QStringList CheckRanges() const;
    std::vector<qint32> removedRanges;
    bool LocationUpdatePending = false;

private:
    std::vector<std::unique_ptr<TSeatAssignmentRange>> ranges_[3];
};

// Column names of a level's three fields ("Seat", "Row", "Section").
QString LevelName(int level);

// ---- lookups and operations -------------------------------------------------

LocationList LoadLocations(bool deleted);

// What the sites tree shows of a live location: a plain row read by place,
// not a location (the tree's commands load the location they edit).
struct TSiteRow {
    qint32 ID = 0;
    qint32 LogicalID = 0;
    qint32 CopiedLogicalID = 0;
    QString Description;
    double LastSaleDate = 0;
    QString DisplayString() const { return Description.trimmed(); }
};
// The live locations as tree rows, from one read of the five columns the
// tree shows, and the deleted ones as locations (the recycle bin's commands
// edit them); transit locations in neither; both in ID order.
std::pair<std::vector<TSiteRow>, LocationList> LoadSiteRowsAndRecycleBin();
std::unique_ptr<TLocation> LoadLocation(qint32 id);
std::unique_ptr<TLocation> LoadLocationByLogicalID(qint32 logicalID);
// A new site of the corporate variant gets a till of its own: the site's
// logical ID and description, at the site. True when one was added; a till
// with that logical ID already there is left as it is.
bool AddSiteTill(const TLocation& site);
// The report-group names of every location that has one, by location ID,
// each location's first `most` links in link order joined by ", " (two
// plain reads).
QHash<qint32, QString> ReportGroupTextsOfLocations(int most);
// The lowest LogicalID in [from, to] no location uses; 0 when none is free.
qint32 UnusedLocationLogicalID(qint32 from, qint32 to);
// The lowest LogicalID in [1, 255] no location type uses.
qint32 UnusedLocationTypeLogicalID();
// One above the highest location-type LogicalID.
qint32 NextLocationTypeLogicalID();
bool LocationNameExists(qint32 id, const QString& description);
bool LocationTypeNameExists(qint32 id, const QString& description);
bool SeatAssignmentNameExists(qint32 id, const QString& description);
// True when the location takes part in an event whose progress state is 1.
bool IsInOpenEvent(qint32 locationID);
// The Available flag of tblDialogTabState's row of that name; true without one.
bool TabAvailable(const QString& tabName);
// The integer value of a system option; 0 when empty or not a number.
int SystemOptionInt(int id);
// The department of a clerk type (0 when none).
qint32 ClerkTypeDepartment(qint32 clerkTypeID);

// Soft delete: IsDeleted 'Y', the location's location-type links and member
// rows deleted.
void SoftDeleteLocation(TLocation& location);

// The links of a location, and the member rows of a location type.
std::vector<std::unique_ptr<TLocationLocationType>> LinksOf(qint32 locationID);
std::vector<std::unique_ptr<TLocationTypeLocation>> MembersOf(qint32 locationTypeID);
void DeleteRow(const QString& table, qint32 id);

// A copy of a location takes the original's owned lists as new rows of its
// own: price levels, price-level periods, member types, member-type price
// levels, categories, clerk types and tills, then its location-type links
// (each with its member row). Keypads stay with the original. Throws
// TRowLoadError when a row could not be read or stored.
void CopyOwnedLists(const TLocation& original, const TLocation& copy);

// Up to five location-type descriptions of the location's links, ", ".
QString LocationTypeDescriptions(qint32 locationID);

// Saves a location; a saved location that is not itself a copy hands its
// data to every location copying it (CopiedLogicalID = its LogicalID): the
// copy keeps its own key, logical ID, description, copy mark, deletion mark,
// parameters and sale date, takes every other column and, for a template in
// the corporate variant, its texts with the parameters put in.
void SaveLocation(TLocation& location, bool corporate);

// Stores the member summary of a location type (ItemDescriptions) and saves
// it with its members.
void SaveLocationType(TLocationType& type, bool corporate);

// A new template's system report group: a location type described after the
// template + " (system)", from-location the template, the template its one
// member with DefaultAdded; the template's ReportGroupID points at it.
void CreateSystemReportGroup(TLocation& templ);

// Moves a site to another template (default memberships follow).
void MoveSiteToTemplate(TLocation& site, const TLocation& newTemplate);

// ---- tagged parameter texts -------------------------------------------------

// Text between the first opening tag (case-insensitive) and the first
// closing tag after it; empty when either is missing.
QString BetweenTags(const QString& text, const QString& open, const QString& close);
// The names of "->" name "<-" markers in order; the scan stops at the first
// empty name or when no complete marker is left.
QStringList ParameterNames(const QString& text);
struct TParameterRow {
    QString located; // "Header", "Trailer", "Idle String"
    QString name;
    QString value;
};
QString BuildTextParameters(const std::vector<TParameterRow>& rows);
// Every "->name<-" of the text replaced by the value in the section.
QString ApplyParameters(const QString& text, const QString& section);

// A range text fitted to the length: padded left with "A" when it starts
// with a non-digit, else with "0"; cut to the length; empty for length 0.
QString FitRangeText(const QString& text, int length);

} // namespace modules::location
