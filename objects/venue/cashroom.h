#pragma once
// The cash room: counted drops and floats of a till at a location during an
// event (tblCashroom) with their counted denominated media
// (tblCashroomMedia) and other till media (tblCashroomTillMedia), the drop
// log (tblCashroomLog), and the bank templates a till starts an event type
// with (tblBankTemplate, tblBankTemplateMedia).
//
// A drop saves its media lists after its own row, so new rows take the
// drop's new ID. GenerateDropNumber numbers a drop and writes it in one
// transaction that holds off other writers of tblCashroom, so two drops of
// one event, location and till never share a number.
//
// A drop owns its event as the kind CashroomEventKind makes: the events
// folder, which sits above this one, fills it with its own event kind when
// it is installed; without it a drop holds the light event stand-in of
// venuedoubles.h. Either way the event is a business object whose display
// string is its description. A bank template owns its event type the same
// way, as BankTemplateEventTypeKind makes it: the suite folder's event type
// when that folder is installed, the light stand-in otherwise.
//
// Threads: an object belongs to the thread that uses it.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/media.h"
#include "objects/venue/till.h"
#include "objects/venue/venuedoubles.h"
#include "platform/hooks.h"

namespace objects::venue {

inline const QString kCashroomTable = QStringLiteral("tblCashroom");
inline const QString kCashroomMediaTable = QStringLiteral("tblCashroomMedia");
inline const QString kCashroomTillMediaTable = QStringLiteral("tblCashroomTillMedia");
inline const QString kCashroomLogTable = QStringLiteral("tblCashroomLog");
inline const QString kBankTemplateTable = QStringLiteral("tblBankTemplate");
inline const QString kBankTemplateMediaTable = QStringLiteral("tblBankTemplateMedia");

class TCashroom;
class TBankTemplate;

// Makes the event object a drop owns. Filled and emptied by the install
// steps, before and after other threads make drops; read on any thread.
using TCashroomEventKindFn = std::unique_ptr<framework::bo::TBASEObject>();
platform::Hook<TCashroomEventKindFn>& CashroomEventKind();
// Makes the event type object a bank template owns; filled and read as
// CashroomEventKind.
using TBankTemplateEventTypeKindFn = std::unique_ptr<framework::bo::TBASEObject>();
platform::Hook<TBankTemplateEventTypeKindFn>& BankTemplateEventTypeKind();

// A counted or float media row of a drop or bank template: the owner (not
// owned), the cash media and its quantities (written to hundredths). An
// assigned row keeps its own owner when it has one.
class TCashroomMedia;
class TCashroomTillMedia;
class TBankTemplateMedia;
template <class T, class TOwner>
class TCashMediaRowsDB;

class TCashroomMedia : public framework::bo::TKindObject<TCashroomMedia, TCashMediaRowsDB<TCashroomMedia, TCashroom>> {
public:
    static const framework::bo::TKindDecl<TCashroomMedia>& Kind();
    TCashroomMedia();
    TCashroom* Cashroom = nullptr;
    TCashMedia CashMedia;
    double LooseQuantity = 0;
    double RollQuantity = 0;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TCashroomTillMedia
    : public framework::bo::TKindObject<TCashroomTillMedia, TCashMediaRowsDB<TCashroomTillMedia, TCashroom>> {
public:
    static const framework::bo::TKindDecl<TCashroomTillMedia>& Kind();
    TCashroomTillMedia();
    TCashroom* Cashroom = nullptr;
    TCashMedia CashMedia;
    double Quantity = 0;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TBankTemplateMedia
    : public framework::bo::TKindObject<TBankTemplateMedia, TCashMediaRowsDB<TBankTemplateMedia, TBankTemplate>> {
public:
    static const framework::bo::TKindDecl<TBankTemplateMedia>& Kind();
    TBankTemplateMedia();
    TBankTemplate* BankTemplate = nullptr;
    TCashMedia CashMedia;
    double LooseQuantity = 0;
    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

// A list of a drop's or template's media rows.
template <class T, class TOwner>
class TmgrCashMediaRows : public framework::bo::TKindManager<T, TCashMediaRowsDB<T, TOwner>> {
public:
    TmgrCashMediaRows();
    TOwner* Owner = nullptr; // the rows' owner, the filter of a load (not owned)
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override { this->Add()->Assign(object); }
    // No load; the first row of that cash media's ID.
    T* ObjectByCashMedia(const TCashMedia* media) const;
};

class TmgrCashroomMedia : public TmgrCashMediaRows<TCashroomMedia, TCashroom> {};

class TmgrCashroomTillMedia : public TmgrCashMediaRows<TCashroomTillMedia, TCashroom> {
public:
    // Each source row's quantity onto this list's row of the same media
    // (marked changed), or onto a new row; rows the source lacks stay.
    void AssignOverriding(const TmgrCashroomTillMedia* source);
};

class TmgrBankTemplateMedia : public TmgrCashMediaRows<TBankTemplateMedia, TBankTemplate> {};

// The companion of a drop, a drop log or a bank template: a single row
// (not a list's) loads its owned objects at once (T::LoadOwned).
template <class T>
class TOwnedOnReadDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    void LoadObject(framework::db::TBASEQuery& query) override;
};

class TCashroomDB : public TOwnedOnReadDB<TCashroom> {
public:
    using TOwnedOnReadDB::TOwnedOnReadDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCashroom : public framework::bo::TKindObject<TCashroom, TCashroomDB> {
public:
    static const framework::bo::TKindDecl<TCashroom>& Kind();
    TCashroom();
    ~TCashroom() override;
    // Never null: made by CashroomEventKind, else the stand-in.
    std::unique_ptr<framework::bo::TBASEObject> Event;
    TTill Till;
    TLocationStub Location;
    TClerkDouble Clerk;
    TClerkDouble Cashier;
    double CashDrop = 0;
    double CashFloat = 0;
    platform::TDateTime Created = 0;
    qint32 DropNumber = 0;
    QString DropIssue;
    std::unique_ptr<TmgrCashroomMedia> Media;
    std::unique_ptr<TmgrCashroomTillMedia> TillMedia;

    // A clear clears the owned objects; the drop's own numbers stay.
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    // Rows read into a list name their owned objects by ID only (no second
    // query while the list reads); this loads them, once.
    void LoadOwned();
    bool OwnedPending = false;
    QString InformationString();
    // Without an event or a location nothing happens (false). Otherwise
    // one transaction takes the next number of the drop's event, location
    // and till (1 when none) and saves the drop with it; false, and the
    // drop unchanged, when that fails.
    bool GenerateDropNumber();

protected:
    void AssignRest(const TCashroom& source) override { OwnedPending = source.OwnedPending; }
};

class TfltCashroom : public framework::bo::TObjectFilter {
public:
    QString IDList;
    qint32 TillID = 0, EventID = 0, LocationID = 0, ClerkID = 0, CashierID = 0;
    void Clear() {
        IDList.clear();
        TillID = EventID = LocationID = ClerkID = CashierID = 0;
    }
};

class TmgrCashroom : public framework::bo::TKindManager<TCashroom, TCashroomDB> {
public:
    TmgrCashroom();
    TfltCashroom Filter;
    // No event or location given matches any; no till matches only drops
    // without one.
    TCashroom* ObjectByEventLocationTill(const framework::bo::TBASEObject* event, const framework::bo::TBASEObject* location, const framework::bo::TBASEObject* till,
                                         qint32 dropNumber);
    TCashroom* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }

protected:
    bool Matches(const TCashroom& c) const override;
};

class TCashroomLog;

class TCashroomLogDB : public TOwnedOnReadDB<TCashroomLog> {
public:
    using TOwnedOnReadDB::TOwnedOnReadDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TCashroomLog : public framework::bo::TKindObject<TCashroomLog, TCashroomLogDB> {
public:
    static const framework::bo::TKindDecl<TCashroomLog>& Kind();
    TCashroomLog();
    platform::TDateTime LoggedDate = 0;
    TCashroom Cashroom;
    TClerkDouble Clerk;
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void LoadOwned();
    bool OwnedPending = false;
    QString InformationString();

protected:
    void AssignRest(const TCashroomLog& source) override { OwnedPending = source.OwnedPending; }
};

class TfltCashroomLog : public framework::bo::TObjectFilter {
public:
    QString IDList;
    qint32 CashroomID = 0, ClerkID = 0;
    void Clear() {
        IDList.clear();
        CashroomID = ClerkID = 0;
    }
};

class TmgrCashroomLog : public framework::bo::TKindManager<TCashroomLog, TCashroomLogDB> {
public:
    TmgrCashroomLog();
    TfltCashroomLog Filter;

protected:
    bool Matches(const TCashroomLog& l) const override;
};

class TBankTemplateDB : public TOwnedOnReadDB<TBankTemplate> {
public:
    using TOwnedOnReadDB::TOwnedOnReadDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TBankTemplate : public framework::bo::TKindObject<TBankTemplate, TBankTemplateDB> {
public:
    static const framework::bo::TKindDecl<TBankTemplate>& Kind();
    TBankTemplate();
    ~TBankTemplate() override;
    // Never null: made by BankTemplateEventTypeKind, else the stand-in.
    std::unique_ptr<framework::bo::TBASEObject> EventType;
    TTill Till;
    TLocationStub Location;
    double CashFloat = 0;
    std::unique_ptr<TmgrBankTemplateMedia> Media;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    void LoadOwned();
    bool OwnedPending = false;
    QString InformationString();

protected:
    void AssignRest(const TBankTemplate& source) override { OwnedPending = source.OwnedPending; }
};

class TfltBankTemplate : public framework::bo::TObjectFilter {
public:
    QString IDList;
    qint32 TillID = 0, EventTypeID = 0, LocationID = 0;
    void Clear() {
        IDList.clear();
        TillID = EventTypeID = LocationID = 0;
    }
};

class TmgrBankTemplate : public framework::bo::TKindManager<TBankTemplate, TBankTemplateDB> {
public:
    TmgrBankTemplate();
    TfltBankTemplate Filter;

protected:
    bool Matches(const TBankTemplate& b) const override;
};

extern TmgrCashroom* CashroomRef;
extern TmgrCashroomLog* CashroomLogRef;
extern TmgrBankTemplate* BankTemplateRef;

// tblCashroom keeps no name: always false, and nothing is asked.
bool CashroomNameExists(qint32 id, const QString& name);

void InstallCashroomKinds();
void RemoveCashroomKinds();

} // namespace objects::venue
