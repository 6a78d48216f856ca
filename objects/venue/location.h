#pragma once
// Locations (tblLocation): the selling and stock-holding areas of the
// venue, the settings their tills are programmed with, their copies, the
// filter that selects them (as SQL on a database load and in memory on a
// load from LocationRef, the two agreeing but for the differences named at
// TfltLocation), their stock cache and their questions about events, sales
// and pending transfers.
//
// A location can copy another: its CopiedLogicalID is the master's
// LogicalID. Saving a changed master copies its settings and link lists
// into every copy, the master and all copies in one transaction. The link
// lists (price levels, member types, categories, clerk types, tills,
// location types, keypads …) are kinds of their own that register with
// RegisterLocationLinkKind; a location creates, loads, saves and copies
// every registered list in registration order.
//
// Deleting is soft: IsDeleted 'Y', and the location's location-type links,
// its links to event types and to events not yet started go, all in one
// transaction.
//
// Owned objects (master till, price level, workstation, rule …) are set by
// ID while a row is read and load when asked for, so a list load runs no
// second query while it reads its rows.
//
// Threads: as bobject.h; LocationRef is shared under the framework's
// locking, and the locations it hands out are not to be changed or freed.

#include <functional>
#include <memory>
#include <vector>

#include "framework/app/basebatchcalc.h"
#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/ownedonuse.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/rule.h"
#include "objects/venue/till.h"
#include "objects/venue/workstation.h"

namespace objects::venue {

inline const QString kLocationTable = QStringLiteral("tblLocation");

// System options naming the two locations with a system-wide role.
inline constexpr int kTransitLocationOption = 5;
inline constexpr int kExternalLocationOption = 30;

enum TMemberLookupMode : uint8_t { mluExists, mluValid, mluHost, mluSecurity };
enum TDataInputMode : uint8_t { diHost, diAccount, diMember, diClerk, diNone, diCC };
enum TClerkMode : uint8_t { cmOff, cmSingle, cmMulti, cmFast };
enum TIdleModeType : uint8_t { imtOn, imtOff, imtAuto };

inline const QString kDefaultDataInputMask = QStringLiteral("-XXXXXXXX-------------------");
inline const QString kDefaultHeaderText = QStringLiteral("Enter Printer Header Here");
inline const QString kDefaultTrailerText = QStringLiteral("Enter Printer Trailer Here");

// A row of a kind this folder does not build yet, named by ID (event type,
// seat assignment, promotion item).
class TIDStub : public framework::bo::TBASEObject {
public:
    void Assign(const framework::bo::TBASEObject* source) override { framework::bo::TBASEObject::Assign(source); }
};

// The stock family a location sells from, as far as locations ask it: its
// department (read from tblStockFamily when first asked).
class TLocationStockFamily : public framework::bo::TBASEObject {
public:
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    // 0 when the family has no department or does not exist.
    qint32 DepartmentID();
    bool Exists();

private:
    bool read_ = false;
    bool exists_ = false;
    qint32 department_ = 0;
};

class TLocation;

// One link list of a location, registered by its kind. The list belongs to
// the location that created it.
class TLocationLinkList {
public:
    virtual ~TLocationLinkList() = default;
    virtual void Load(TLocation& owner) = 0;
    // Every row takes the owner, then the list is saved; false when a row
    // failed to save.
    virtual bool Save(TLocation& owner) = 0;
    virtual void Assign(const TLocationLinkList& source) = 0;
    virtual void SetAllNew() = 0;
    virtual void SetAllRemoved() = 0;
    // A copy's list from its master's: its own rows marked removed, each of
    // the master's rows not removed appended as a new row, the list changed.
    virtual void CopyFrom(const TLocationLinkList& master) = 0;
    virtual void Clear() = 0;
};

struct TLocationLinkKind {
    QString name;
    std::function<std::unique_ptr<TLocationLinkList>()> make;
    // False: the kind is not copied to copies in corporate mode (location types).
    bool copiedInCorporateMode = true;
};
// Appends the kind (a second registration of a name replaces the first).
void RegisterLocationLinkKind(const TLocationLinkKind& kind);
void ClearLocationLinkKinds();

class TLocationStockCalc : public framework::TBaseBatchCalc {
public:
    explicit TLocationStockCalc(TLocation* location) : Location(location) { SetAlways(); }
    TLocation* Location;
    // Stock ID in decimal -> quantity.
    QHash<QString, double> QuantityOnHandList;
    QHash<QString, double> QuantityOnOrderList;
    double GetQuantityOnHand(qint32 stockID);
    double GetQuantityOnOrder(qint32 stockID);
    double QOH(qint32 stockID) const { return QuantityOnHandList.value(QString::number(stockID), 0); }
    double QOO(qint32 stockID) const { return QuantityOnOrderList.value(QString::number(stockID), 0); }
    // How many times the rows were read (for the cache's callers and tests).
    int Loads = 0;

protected:
    void Recalculations() override;
};

inline constexpr int kLocationStockCachePeriodMs = 10000;

class TLocationDB : public framework::bo::TKindDB<TLocation> {
public:
    explicit TLocationDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TLocation : public framework::bo::TKindObject<TLocation, TLocationDB> {
public:
    // The first of the delete's statements (for logs) marks IsDeleted; the
    // location's Save runs all four in one transaction.
    static const framework::bo::TKindDecl<TLocation>& Kind();
    TLocation();
    ~TLocation() override;

    qint32 LogicalID = 0;
    qint32 CopiedLogicalID = 0;
    QString Description;
    QString LongDescription;
    TMemberLookupMode MemberLookupMode = mluExists;
    TDataInputMode DataInputMode = diNone;
    QString DataInputMask = kDefaultDataInputMask;
    // Made at first use: ID() reads nothing, GetMasterTill() loads it.
    TOwnedOnUse<TTill> MasterTill;
    TOwnedOnUse<TWorkstation> MasterWorkstation; // made at first use, as MasterTill
    QString MasterWorkstationName;
    TLocationStub TransferFromLocation;
    TClerkMode ClerkMode = cmSingle;
    TIdleModeType IdleMode = imtAuto;
    qint32 IdleDelay = 10;
    QString IdleText;
    bool Scrollable = false;
    qint32 ScrollRate = 5;
    qint32 CashHigh = 2000000001;
    bool ShowRunningTotal = false;
    bool ItemOverride = false;
    QString HeaderText = kDefaultHeaderText;
    QString TrailerText = kDefaultTrailerText;
    QString InEscapeSequence;
    QString OutEscapeSequence;
    bool PrintGroupHeader = false;
    bool DataAccount = true;
    TPriceLevel DefaultPriceLevel;
    TLocationStockFamily StockFamily;
    bool HasWorksheet = true;
    bool Retail = false;
    bool Warehouse = false;
    qint32 EnableTip = 0;
    bool IsDeleted = false;
    bool IsVending = false;
    bool IsPortable = false;
    TLocationStub TransferFromLocation2;
    TIDStub SeatAssignment;
    qint32 ReportGroupID = 0;
    TIDStub PromoItem;
    QString TextParameters;
    double LastSaleDate = 0;
    bool CompulsoryPriceLevels = false;
    bool PrintStandsheet = true;
    qint32 DrinkMode = 0;
    TOwnedOnUse<TRule> DrinkRule; // made at first use, as MasterTill
    qint32 DrinkDailyLimit = 0;
    qint32 DrinkHourlyLimit = 0;
    QString ForcedPLUs;
    bool OverrideRounding = false;
    qint32 RoundingMode = 0;
    qint32 RoundingAmount = 0;
    TIDStub EventType;
    bool IsSuiteCatering = false;
    qint32 DrinkSaleLimit = 0;
    bool PrintPLU = false;

    // Update requests for the next Save.
    bool SendResetPLUsUpdate = false;
    bool SendMemberUpdate = false;
    bool SendLocationUpdate = false;

    std::unique_ptr<TLocationStockCalc> StocksCalc;
    // The registered link lists, in registration order (after CreateSubjects).
    std::vector<std::unique_ptr<TLocationLinkList>> Links;
    TLocationLinkList* LinkList(const QString& kindName) const;

    // The header is the number, copy's number, description, report group,
    // text parameters and last sale date; the body all else.
    void AssignHeader(const TLocation* source);
    void AssignBody(const TLocation* source);
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    QString GetClerkModeAsString() const;
    void SetClerkModeAsString(const QString& code);
    QString GetDataInputModeAsString() const;
    void SetDataInputModeAsString(const QString& code);
    QString GetIdleModeAsString() const;
    void SetIdleModeAsString(const QString& code);
    QString GetMemberLookupModeAsString() const;
    void SetMemberLookupModeAsString(const QString& code);
    int GetClerkModeAsInteger() const { return ClerkMode; }
    void SetClerkModeAsInteger(int n);
    int GetDataInputModeAsInteger() const { return DataInputMode; }
    void SetDataInputModeAsInteger(int n);
    int GetIdleModeAsInteger() const { return IdleMode; }
    void SetIdleModeAsInteger(int n);
    // Counts from 1.
    int GetMemberLookupModeAsInteger() const { return MemberLookupMode + 1; }
    void SetMemberLookupModeAsInteger(int n);

    TTill& GetMasterTill();
    TWorkstation& GetMasterWorkstation();
    TPriceLevel& GetDefaultPriceLevel();
    TRule& GetDrinkRule();
    qint32 StockFamilyDepartmentID() { return StockFamily.DepartmentID(); }

    // The master's Description; empty when not a copy or no master.
    QString GetCopiedDescription() const;
    bool LogicalIDExistsInIDList(const QString& list) const;
    // Resolves the till's location stub; throws framework::Exception
    // "undefined till parameter." for a null till.
    bool LoadFromTill(const TTill* till);
    bool HasStockTake() const { return false; }
    bool IsTransit() const;
    bool IsExternal() const;
    // The lowest free number 1-255 (1001-20000 above 1000); false, the
    // number unchanged, when every one is taken or the query failed.
    bool GenerateLogicalID();
    bool GenerateLogicalIDAbove1000();
    QString LocationColumnName() const;

    // A copy from its master: the master's body and link lists, the copy's
    // own header kept; in corporate mode the copy's text parameters fill
    // the master's markers.
    void AssignCopyData(TLocation& master);
    void SetHeaderTrailerParameters(const QString& header, const QString& trailer, const QString& idle);
    void Save_TillUpdate();

    // ---- stock and event questions
    void CreateStocksCalc();
    void FreeStocksCalc() { StocksCalc.reset(); }
    double CalculatedStockQuantityOnHand(qint32 stockID);
    double CalculatedStockQuantityOnOrder(qint32 stockID);
    double CalculatedStockQuantityOnOrderPending(qint32 stockID);
    double CalculatedStockQuantityOnOrderSourcePending(qint32 stockID);
    QString GetLocationTypeDescriptions();
    bool IsInOpenEvent();
    bool IsInOpenEventExc(qint32 eventID);
    // False without a query unless the location is as loaded.
    bool HasSalesInEvent(qint32 eventID);
    // The first event (ID) the location takes part in that has the state,
    // leaving out one event; with state 0 only events spanning the two
    // dates. 0 when none.
    qint32 GetFirstEventLocationIn(qint32 excludedEventID, qint32 progressState, double first, double second);
    qint32 GetEventByTime(double time);
    // False when an event the location takes part in overlaps the period.
    bool CalculatedAvailableDuringPeriod(double start, double end);

protected:
    void AssignRest(const TLocation& source) override;
    // The defaults a cleared location starts from, and its link lists cleared.
    void ClearRest() override;

private:
    bool saveWithCopies(bool wasNewOrChanged, bool wasChanged);
    bool deleteSoftly();
};

// Three differences between the two forms: CopyCandidatesFor, InOpenEvent
// and OpenStockTake act only on database loads; a NULL flag column fails
// the SQL "<>" test but reads false in memory; with
// IncludeUnassignedStockFamily the SQL keeps locations whose family does
// not exist, memory those whose family has no department.
class TfltLocation : public framework::bo::TObjectFilter {
public:
    TfltLocation() { Clear(); }
    QString IDList;
    const TLocation* CopiesOf = nullptr;
    const TLocation* CopyCandidatesFor = nullptr;
    QString LogicalIDList;
    QString Description;
    framework::bo::TBooleanFilter Transit = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter External = framework::bo::bfFilterNo;
    framework::bo::TBooleanFilter OpenStockTake = framework::bo::bfUnfiltered;
    qint32 StockFamilyID = 0;
    qint32 DepartmentID = 0;
    framework::bo::TBooleanFilter Warehouse = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter Vending = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter Deleted = framework::bo::bfFilterNo;
    framework::bo::TBooleanFilter InOpenEvent = framework::bo::bfUnfiltered;
    bool IncludeUnassignedStockFamily = false;
    qint32 MasterTillID = 0;
    QString LogicalIDNotInList;
    framework::bo::TBooleanFilter SuiteCatering = framework::bo::bfUnfiltered;
    void Clear();
};

class TmgrLocation : public framework::bo::TKindManager<TLocation, TLocationDB> {
public:
    TmgrLocation();
    TfltLocation Filter;
    void Save() override;
    TLocation* ObjectByCode(const QString& text);
    TLocation* ObjectByLogicalID(qint32 logicalID);
    void RemoveTransitLocation();
    void RemoveExternalLocation();
    void AddUniqueLocations(const TmgrLocation* other);
    QString DescriptionList() const;
    void SortByDescription();

protected:
    bool Matches(const TLocation& l) const override;
};

extern TmgrLocation* LocationRef;

bool LocationNameExists(qint32 id, const QString& name);
bool LocationLogicalIDExists(qint32 id, qint32 logicalID);
TLocation* LocationByWorkstationName(const QString& name);
qint32 TransitLocationID();
qint32 ExternalLocationID();
TLocation* TransitLocation();
TLocation* ExternalLocation();
QString LocationDescriptionByID(qint32 id);
QString LocationDescriptionByLogicalID(qint32 logicalID);
// The price levels of the location's price-level links as numbers; empty
// without such a location or without the price-level link kind.
QString LocationPriceLevelIDListByID(qint32 id);
bool SwapLocationsMasterTills(const TTill& a, const TTill& b);
// Kind 5 for the tills of every location of LocationRef on that seat
// assignment, the reference brought up to date first; answers false.
bool PostLocationSeatAssignmentUpdate(qint32 seatAssignmentID);

// The registered name of the price-level link kind (LocationPriceLevelIDListByID).
inline const QString kLocationPriceLevelLinks = QStringLiteral("PriceLevels");
// Its logical-ID list, answered by the kind.
using TLinkLogicalIDList = std::function<QString(const TLocationLinkList&)>;
void RegisterPriceLevelLinkList(TLinkLogicalIDList list);

void InstallLocationKinds();
void RemoveLocationKinds();

} // namespace objects::venue
