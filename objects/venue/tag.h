#pragma once
// Tags (tblTag): numbered tokens with a spending balance that the venue
// issues to a clerk, a member or a customer, as a rule for one event. Clerk
// tags are numbered up to 60000; generated numbers start at 60001.
//
// Balance: a tag's insert or update writes Balance only with WriteBalance
// on. A stored tag's balance write (NoHistory off) leaves one tblTagHistory
// row with PointsBefore the stored balance and Amount the stored minus the
// new balance, Adjusted 'Y'; the history row and the tag's update are one
// transaction, so neither stands without the other. A sale's charge
// (ChargeSale) is such a write whose history row names the sale instead:
// its row, date and till, the sale's clerk, the amount charged, Adjusted 'N'.
//
// Card details (CC_Number) stay in the row for the top-up; they never reach
// a log, a shown statement or a list text.
//
// The on and off operations put a tag on a holder for an event and take it
// off (clock-on and clock-off, event stop); they answer false always, as
// their callers expect.
//
// Owned objects (type, status, clerk, member, customer, history clerk) are
// held by their IDs and made at first use (ownedonuse.h); a load makes and
// loads those its row names (ResolveOwned), so a tag naming none builds none.
// The type and status are shared (TSharedOnUse): a list's tags naming one
// type hold one loaded object, and a copy shares the source's; a tag that
// changes its own (Object()) gets a copy first. The event and event type
// are held by their IDs alone.
//
// Threads: as bobject.h; TagRef shared under the framework's locking. A
// loaded tag's type and status are read without writing the tag
// (IfMade(), Get()), so TagRef's tags may be read from any thread.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/clerk.h"
#include "objects/venue/member.h"
#include "objects/venue/ownedonuse.h"
#include "objects/venue/tagtype.h"

namespace objects::venue {

inline const QString kTagTable = QStringLiteral("tblTag");
inline constexpr qint32 kLastClerkTagNumber = 60000;

// A customer as tags ask it: its credit limit (tblCustomer, read on load).
class TTagCustomer : public framework::bo::TBASEObject {
public:
    TTagCustomer();
    double CreditLimit = 0;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Load() override;
};

class TTag;

class TTagDB : public framework::bo::TKindDB<TTag> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    // Refuses an amount that is not a number.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTag : public framework::bo::TKindObject<TTag, TTagDB> {
public:
    // Balance is written only with WriteBalance on.
    static const framework::bo::TKindDecl<TTag>& Kind();
    TTag();
    qint32 LogicalID = 0;
    QString Name;
    TSharedOnUse<TTagType> TagType;
    TSharedOnUse<TTagStatus> TagStatus;
    TOwnedOnUse<TIDStub> Event;
    TOwnedOnUse<TIDStub> EventType;
    TOwnedOnUse<TClerk> Clerk;
    TOwnedOnUse<TMember> Member;
    TOwnedOnUse<TTagCustomer> Customer;
    double Balance = 0;
    double CreditLimit = 0;
    double StartDate = 0;
    double EndDate = 0;
    bool WriteBalance = false;
    QString MachineName;
    TOwnedOnUse<TClerk> HistoryClerk;
    bool NoHistory = false;
    QString CC_Number;
    QString CC_Expiry;
    double CC_Limit = 0;
    double CC_TopUp = 0;
    bool CC_EnableAuto = false;
    bool SpecialDisplayString = false;

    void Save() override;
    void Load() override;
    // The type, status, clerk, member and customer the row named.
    void ResolveOwned();
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    // An unused number of 60001-999999999; 0 when none could be had.
    qint32 GenerateLogicalID();
    bool LogicalIDExistsInIDList(const QString& list) const;
    // The sale a balance write charges (its history row names it).
    struct TSaleCharge {
        qint32 SaleID = 0; // tblSale row
        qint32 ClerkID = 0;
        double SaleDate = 0;
        qint32 TillLogicalID = 0;
        double Amount = 0;
    };
    // Lowers the balance by the charge's amount and saves the tag with its
    // history row (none with NoHistory on); false when the save failed.
    // The tag should be freshly loaded: the write stores the balance it holds.
    bool ChargeSale(const TSaleCharge& charge);
    // The history row of a balance write (the stored row's balance before
    // it); nothing for a tag with no stored row. False when it failed.
    bool UpdateHistory();

protected:
    void AssignRest(const TTag& source) override;
    void ClearRest() override;

private:
    // The charge of ChargeSale's save; null otherwise.
    const TSaleCharge* chargedSale_ = nullptr;
};

class TTagGUI : public framework::bo::TBASEObjectGUI {
public:
    explicit TTagGUI(framework::bo::TABSTRACTObject* owner) : framework::bo::TBASEObjectGUI(owner) { ShowRemovedAsInactive = true; }
    // Number, status, credit limit, balance: never the card details.
    void CopyToListItem(QList<QStandardItem*>& row) override;
};

class TfltTag : public framework::bo::TObjectFilter {
public:
    TfltTag() { Clear(); }
    // Each 0 for no condition.
    qint32 EventID = 0;
    qint32 EventTypeID = 0;
    qint32 ClerkID = 0;
    qint32 MemberID = 0;
    qint32 CustomerID = 0;
    qint32 TagTypeID = 0;
    framework::bo::TBooleanFilter StatusSwitches[9];
    QString LogicalIDList;
    framework::bo::TBooleanFilter ClerkTagNumbers = framework::bo::bfUnfiltered;
    void Clear();
};

class TmgrTag : public framework::bo::TKindManager<TTag, TTagDB> {
public:
    TmgrTag();
    TfltTag Filter;
    TTag* ObjectByLogicalID(qint32 logicalID);
    TTag* ObjectByDisplayString(const QString& text);
    void SetAllSpecialDisplayString();

protected:
    bool Matches(const TTag& t) const override;
};

extern TmgrTag* TagRef;

bool TagLogicalIDExists(qint32 id, qint32 logicalID);
// By Name (the tag has no Description column).
bool TagNameExists(qint32 id, const QString& name);
QString TagNameByLogicalID(qint32 logicalID);
qint32 TagIDByLogicalID(qint32 logicalID);

// Event: null or ID 0 for no event restriction.
bool TagClerkOn(const TClerk& clerk, const framework::bo::TBASEObject* event);
bool TagClerkOff(const TClerk& clerk, const framework::bo::TBASEObject* event);
bool TagMemberOn(const TMember& member, const framework::bo::TBASEObject* event);
bool TagMemberOff(const TMember& member, const framework::bo::TBASEObject* event);
bool TagCustomerOn(const framework::bo::TBASEObject& customer, const framework::bo::TBASEObject* event);
bool TagCustomerOff(const framework::bo::TBASEObject& customer, const framework::bo::TBASEObject* event);
void TagDeleteClerkTags();

// The first event in progress that includes the location; 0 when none.
qint32 FirstActiveEventAtLocation(framework::bo::TBASEObjectDB& db, qint32 locationID);

void InstallTagKinds();
void RemoveTagKinds();

} // namespace objects::venue
