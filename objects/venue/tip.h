#pragma once
// Tips added to card payments at the tills (tblTips): the till, location
// and clerk, the card details, the amounts in hundredths and a state. A tip
// starts pending and may be validated; VerifyDownloaded reconciles it with
// the back-office sale that carries its tip line. The card number is kept
// whole (the tip's completion sends it back); whatever shows it masks it
// (services/cardmask.h). Saving a tip queues no till update.
//
// AddTipObject, UpdateTipObject and DeleteTipObject are what the card tip
// callback of the dispatch reaches in SQL mode (VenueTipOffice below).
//
// Threads: an object belongs to the thread that uses it; the unit
// functions run on the calling thread's connection.

#include "dispatch/families.h"
#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/till.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kTipTable = QStringLiteral("tblTips");

enum TTipType : uint8_t { ttCreditCard = 0, ttCash = 1 };
enum TTipState : uint8_t { tsPending = 0, tsValidated = 1 };

TTipType IntegerAsTipType(int value);
TTipState IntegerAsTipState(int value);
QString TipTypeAsString(TTipType type);

class TTip;

class TTipDB : public framework::bo::TKindDB<TTip> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itAutoNumberIdentity; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTip : public framework::bo::TKindObject<TTip, TTipDB> {
public:
    static const framework::bo::TKindDecl<TTip>& Kind();
    TTip();
    platform::TDateTime DateTime = 0;
    TTipState State = tsPending;
    qint32 RefID = 0;
    TTill Till;
    TLocationStub Location;
    TClerkDouble Clerk;
    QString CardNumber;
    QString ExpiryString;
    qint32 Authorisation = 0;
    qint32 SaleTotal = 0;
    qint32 Tendered = 0;
    qint32 TaxTotal = 0;
    qint32 TipAmount = 0;
    qint32 PriorAuthAmount = 0;
    TTipType TipType = ttCreditCard;
    qint32 TableID = 0;
    bool TipEntered = false;
    bool Downloaded = false;
    bool MediaMatch = false;
    qint32 SaleID = 0;
    bool Handled = false;
    bool OwnedPending = false;

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }

    // A row read into a list names its till, location and clerk by ID
    // only (no second query while the list reads); this loads them, once.
    void LoadOwned();
    // The till's number and RefID, each left-padded with "0" to five.
    QString TipLineKey();
    // Finds the sale with the tip line; true (and saved) when there is one.
    bool VerifyDownloaded();
    qint32 GetSaleNumber() const;

protected:
    void AssignRest(const TTip& source) override { OwnedPending = source.OwnedPending; }
    void ClearRest() override { OwnedPending = false; }
};

class TfltTip : public framework::bo::TObjectFilter {
public:
    platform::TDateTime DateFrom = 0;
    bool PendingOnly = false;
    qint32 TillID = 0;
    qint32 ClerkID = 0;
    qint32 LocationID = 0;
    QString AuthorisationLike;
    QString CardNumberLike;
    bool Unreconciled = false;
    void Clear() {
        DateFrom = 0;
        PendingOnly = Unreconciled = false;
        TillID = ClerkID = LocationID = 0;
        AuthorisationLike.clear();
        CardNumberLike.clear();
    }
};

class TmgrTip : public framework::bo::TKindManager<TTip, TTipDB> {
public:
    TmgrTip();
    TfltTip Filter;

protected:
    // The same selection as the table's filter.
    bool Matches(const TTip& tip) const override;
};

extern TmgrTip* TipRef;

// True when the till, the location (0: the till's own) and the clerk were
// all found and the tip was inserted; false and nothing written otherwise.
bool AddTipObject(platform::TDateTime dateTime, int stateCode, qint32 refID, qint32 tillNumber, qint32 locationNumber,
                  qint32 clerkNumber, const char* cardNumber, const char* expiry, qint32 authorisation,
                  qint32 saleTotal, qint32 tendered, qint32 taxTotal, qint32 tipAmount, qint32 priorAuthAmount,
                  int tipTypeCode, qint32 table);
bool UpdateTipObject(qint32 tillNumber, qint32 refID, int state);
bool DeleteTipObject(qint32 authorisation, qint32 tillNumber, qint32 refID);

// The dispatch's back-office calls for tips, answered by the functions
// above (the other calls keep their defaults). Installed by the program.
class VenueTipOffice : public dispatch::BackOffice {
public:
    void AddTipObject(const dispatch::TipRow& tip) override;
    void UpdateTipObject(uint16_t tillId, uint32_t reference, int state) override;
};
VenueTipOffice& TipOffice();

void InstallTipKind();
void RemoveTipKind();

} // namespace objects::venue
