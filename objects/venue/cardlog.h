#pragma once
// Three back-office kinds of card handling:
// - the card failure log (tblCreditcardFailureLog): one row per failed card
//   transaction with its till, location, clerk, amounts and the card
//   holder's address. The card number is stored only masked (the last four
//   digits, services/cardmask.h): nothing later needs it whole.
// - the card type limits (tblCreditcardTypeLimit): one row per card type as
//   the approval program names it in its answer (ProtobaseDescription,
//   compared case-sensitively and unique), with the amount in currency
//   units below which no signature is asked for.
// - the print buffer (tblPrintBuffer): print texts with their source and
//   destination tills, port and sale.
//
// Every value goes to the server bound (numbers as numbers, dates as dates),
// never written into the statement as text.
//
// Threads: an object belongs to the thread that uses it. The unit functions
// run on the calling thread's connection; ObjectByProtobaseDescription and
// SignatureLimitByProtobaseDescription may be called from any thread (the
// card request workers do) and take one lock from the search to the insert,
// so two threads meeting one new card type make one row.

#include <mutex>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/till.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kCreditcardFailureLogTable = QStringLiteral("tblCreditcardFailureLog");
inline const QString kCreditcardTypeLimitTable = QStringLiteral("tblCreditcardTypeLimit");
inline const QString kPrintBufferTable = QStringLiteral("tblPrintBuffer");

// ---- card failure log ----------------------------------------------------------

class TCreditCardFailureLog;

class TCreditCardFailureLogDB : public framework::bo::TKindDB<TCreditCardFailureLog> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itAutoNumberIdentity; }
    // A single row (not a list's) loads its till, location and clerk once read.
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCreditCardFailureLog : public framework::bo::TKindObject<TCreditCardFailureLog, TCreditCardFailureLogDB> {
public:
    static const framework::bo::TKindDecl<TCreditCardFailureLog>& Kind();
    TCreditCardFailureLog();
    platform::TDateTime DateTime = 0;
    qint32 RefID = 0;
    TTill Till;
    TLocationStub Location;
    TClerkDouble Clerk;
    QString CardNumber;  // masked
    QString ExpiryString;
    qint32 Authorisation = 0;
    qint32 SaleTotal = 0;
    qint32 Tendered = 0;
    qint32 TaxTotal = 0;
    qint32 TipAmount = 0;
    qint32 PriorAuthAmount = 0;
    qint32 TableID = 0;
    QString ErrorDescription, FirstName, LastName, ZipCode, BillingAddress, City, State, PhoneNumber;
    // A list's row names its till, location and clerk by ID only (no second
    // query while the list reads); this loads them, once.
    bool OwnedPending = false;
    void LoadOwned();

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }

protected:
    void AssignRest(const TCreditCardFailureLog& source) override { OwnedPending = source.OwnedPending; }
    void ClearRest() override { OwnedPending = false; }
};

class TfltCreditCardFailureLog : public framework::bo::TObjectFilter {
public:
    platform::TDateTime DateFrom = 0;  // 0: no condition
    const TTill* Till = nullptr;       // not owned; none: no condition
    const TClerkDouble* Clerk = nullptr;
    QString Authorisation;  // a part of the decimal authorisation
    QString CardNumber;     // a part of the (masked) card number
    void Clear() {
        DateFrom = 0;
        Till = nullptr;
        Clerk = nullptr;
        Authorisation.clear();
        CardNumber.clear();
    }
};

class TmgrCreditCardFailureLog : public framework::bo::TKindManager<TCreditCardFailureLog, TCreditCardFailureLogDB> {
public:
    TmgrCreditCardFailureLog();
    TfltCreditCardFailureLog Filter;

protected:
    bool Matches(const TCreditCardFailureLog& log) const override;
};

// ---- card type limits ----------------------------------------------------------

class TCreditcardTypeLimit;

class TCreditcardTypeLimitDB : public framework::bo::TKindDB<TCreditcardTypeLimit> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCreditcardTypeLimit : public framework::bo::TKindObject<TCreditcardTypeLimit, TCreditcardTypeLimitDB> {
public:
    static const framework::bo::TKindDecl<TCreditcardTypeLimit>& Kind();
    TCreditcardTypeLimit();
    QString Description;
    QString ProtobaseDescription;
    double Limit = 0;
    bool DisplayWarning = false;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
};

class TfltCreditcardTypeLimit : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrCreditcardTypeLimit : public framework::bo::TKindManager<TCreditcardTypeLimit, TCreditcardTypeLimitDB> {
public:
    TmgrCreditcardTypeLimit();
    TfltCreditcardTypeLimit Filter;
    // Loads, then the first entry whose ProtobaseDescription is the text
    // exactly (letter case counts); none when there is none.
    TCreditcardTypeLimit* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TCreditcardTypeLimit& limit) const override;
};

// ---- print buffer ----------------------------------------------------------------

class TPrintBuffer;

class TPrintBufferDB : public framework::bo::TKindDB<TPrintBuffer> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TPrintBuffer : public framework::bo::TKindObject<TPrintBuffer, TPrintBufferDB> {
public:
    static const framework::bo::TKindDecl<TPrintBuffer>& Kind();
    TPrintBuffer();
    platform::TDateTime DateTime = 0;
    qint32 SourceTillID = 0;
    qint32 DestTillID = 0;
    qint32 PortID = 0;
    QString PrintString;
    qint32 SaleID = 0;
    QString DisplayString() const override { return PrintString; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
};

class TfltPrintBuffer : public framework::bo::TObjectFilter {
public:
    QString IDList;
    qint32 SourceTillID = 0, DestTillID = 0, PortID = 0, SaleID = 0;  // 0: no condition
    void Clear() {
        IDList.clear();
        SourceTillID = DestTillID = PortID = SaleID = 0;
    }
};

class TmgrPrintBuffer : public framework::bo::TKindManager<TPrintBuffer, TPrintBufferDB> {
public:
    TmgrPrintBuffer();
    TfltPrintBuffer Filter;

protected:
    bool Matches(const TPrintBuffer& buffer) const override;
};

extern TmgrCreditCardFailureLog* CreditCardFailureLogRef;
extern TmgrCreditcardTypeLimit* CreditcardTypeLimitRef;
extern TmgrPrintBuffer* PrintBufferRef;

// The card type limit of the approval program's card type text; a new
// entry without a limit is added (and stored) when there is none, so the
// answer is never null. The entry stays in CreditcardTypeLimitRef: read it
// while holding CardTypeLimitLock(), or use the function below.
TCreditcardTypeLimit* ObjectByProtobaseDescription(const QString& text);
std::recursive_mutex& CardTypeLimitLock();
// That entry's Limit; 0 when the list cannot be read.
double SignatureLimitByProtobaseDescription(const QString& text);

// True when the till, the location (0: the till's own) and the clerk were
// found and the row was inserted; false and nothing written otherwise.
bool AddCreditCardFailureLogObject(platform::TDateTime dateTime, qint32 refID, qint32 tillNumber,
                                   qint32 locationNumber, qint32 clerkNumber, const QString& cardNumber,
                                   const QString& expiry, qint32 authorisation, qint32 saleTotal, qint32 tendered,
                                   qint32 taxTotal, qint32 tipAmount, qint32 priorAuthAmount, qint32 table,
                                   const QString& errorDescription, const QString& firstName,
                                   const QString& lastName, const QString& zipCode, const QString& billingAddress,
                                   const QString& city, const QString& state, const QString& phoneNumber);
// Deletes the rows of that till (by number), authorisation and reference.
bool DeleteCreditCardFailureLogObject(qint32 authorisation, qint32 tillNumber, qint32 refID);

void InstallCardLogKinds();
void RemoveCardLogKinds();

} // namespace objects::venue
