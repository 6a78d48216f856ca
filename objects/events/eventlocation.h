#pragma once
// Stands: one location taking part in one event (tblEventLocation), with
// its counts, how its opening count is taken, its stand-sheet status and
// its stand sheet (eventlocationstock.h) as subject list.
//
// Status moves Open → Validated → Posted and back one step at a time
// (UpdateStatus…); the save that first stores Posted runs the stand's
// stock adjustment procedure once, and every later posting after an
// unposting runs it again: the procedure recomputes the stand's figures
// from the sheet, so post, unpost, post leaves what one post leaves.
//
// Threads: as bobject.h.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

namespace objects {

inline const QString kEventLocationTable = QStringLiteral("tblEventLocation");

class TEvent;
class TmgrEventLocationStock;

enum TEventLocationStatus : quint8 { elOpen = 0, elValidated = 1, elPosted = 2 };
QString EventLocationStatusToChar(TEventLocationStatus status);
QString EventLocationStatusToString(TEventLocationStatus status);
// "O", "V", "P" exactly; anything else is Open.
TEventLocationStatus CharToEventLocationStatus(const QString& text);

enum TEnumEventLocationCalculationType : quint8 { elcNormal = 0, elcManager = 1, elcManagerExt = 2 };

class TEventLocationCalculationType {
public:
    TEnumEventLocationCalculationType Value = elcNormal;
    TEnumEventLocationCalculationType DefaultValue = elcNormal;
    void Clear() { Value = DefaultValue; }
    QString GetAsChar() const;
    // Upper-cased first: "y" is Manager.
    void SetAsChar(const QString& text);
    qint32 GetAsInteger() const { return qint32(Value); }
    // Outside 0..2 leaves the value.
    void SetAsInteger(qint64 n);
    static QStringList AsStrings();
};

class TEventLocation;

class TEventLocationDB : public framework::bo::TKindDB<TEventLocation> {
public:
    using TKindDB::TKindDB;
    // Refuses values the engines cannot store.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetValidateSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TEventLocation : public framework::bo::TKindObject<TEventLocation, TEventLocationDB> {
public:
    static const framework::bo::TKindDecl<TEventLocation>& Kind();
    TEventLocation();
    ~TEventLocation() override;

    TEvent* Event = nullptr;
    qint32 EventID = 0;
    qint32 LocationID = 0;
    double CashCount = -1, CreditCount = 0;
    qint32 ClerkCount = 0;
    TEventLocationCalculationType CalculationType;
    TEventLocationStatus Status = elOpen, LoadedStatus = elOpen;
    QString UnitType;
    bool ZeroCashCountAccepted = false;
    std::unique_ptr<TmgrEventLocationStock> Stocks;

    QString DisplayString() const override { return {}; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    void Save() override;

    qint32 GetEventID() const;
    QString GetStatusAsChar() const { return EventLocationStatusToChar(Status); }
    QString GetStatusAsString() const { return EventLocationStatusToString(Status); }
    void SetStatusAsChar(const QString& text) { Status = CharToEventLocationStatus(text); }
    bool IsStatusValidated() const { return Status == elValidated; }
    bool IsStatusPosted() const { return Status == elPosted; }
    bool UpdateStatusOpen();
    bool UpdateStatusValidated();
    bool UpdateStatusPosted();
    bool UpdateStatusUnposted();
    bool ValidateStocks();
    // Called by the event for every stand that is not removed; a stand's
    // stock lines need no completing step, so it does nothing.
    void CompleteStocks() {}
    bool UpdateStatus();
    bool SaveStatus();
    bool ValidateCashCountEntered() const { return CashCount != -1; }
    // The codes of the first ten lines without a posted end count, joined by
    // ","; "..." once after the tenth.
    bool ValidateEndingCountsEntered(QString& list);
    void ActivateSubjectsWithoutLoad();
    void CopyBeginToEndCounts();
    void CopyBeginToBlankEndCounts();
    void CopyZeroesToBlankEndCounts();
    void CopyExpectedToBlankEndCounts();
    void CopyEndCountsToBlankCloseOut();
    void CopyZeroesToBlankCloseOut();

protected:
    // A cleared stand has no cash count (-1), keeps its event and accepts
    // no zero cash count.
    void ClearRest() override;
};

class TmgrEventLocation : public framework::bo::TKindManager<TEventLocation, TEventLocationDB> {
public:
    explicit TmgrEventLocation(TEvent* event = nullptr);
    TEvent* Event;
    TEventLocation* ObjectByLocationID(qint32 locationID) const;
    bool LocationIDExistsInIDList(const QString& text) const;
    QString GetLocationLogicalIDList() const;

protected:
    void Added(TEventLocation& stand) override;
};

void InstallEventLocationKind();

} // namespace objects
