#pragma once
// Tag types (tblTagType), tag statuses (tblTagStatus) and tag history
// (tblTagHistory). Types 3, 4 and 6 are the member, clerk and customer tag
// types; new tags take status 1. A history row's Amount is how much the
// balance went down and PointsBefore the balance before it (tag.h writes
// the rows of balance writes).
//
// The history list loads from the table by its filter (rows after AfterID,
// of one tag), in ID order; ResyncPointsBefore works on such a list of one
// tag's rows and refuses a list that holds several tags' rows.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/location.h"

class QComboBox;

namespace objects::venue {

inline const QString kTagTypeTable = QStringLiteral("tblTagType");
inline const QString kTagStatusTable = QStringLiteral("tblTagStatus");
inline const QString kTagHistoryTable = QStringLiteral("tblTagHistory");

inline constexpr qint32 kMemberTagType = 3;
inline constexpr qint32 kClerkTagType = 4;
inline constexpr qint32 kCustomerTagType = 6;
inline constexpr qint32 kNewTagStatus = 1;

class TTagType;

class TTagTypeDB : public framework::bo::TKindDB<TTagType> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTagType : public framework::bo::TKindObject<TTagType, TTagTypeDB> {
public:
    static const framework::bo::TKindDecl<TTagType>& Kind();
    TTagType();
    QString Description;
    // A freshly made type reads false until Clear.
    bool HasCredit = false;
    bool ResetBalance = false;
    double ResetAmount = 0;
    // 0: every event type.
    TIDStub EventType;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void ClearRest() override { HasCredit = true; }
};

class TTagTypeGUI : public framework::bo::TBASEObjectGUI {
public:
    using TBASEObjectGUI::TBASEObjectGUI;
    // Every type of the manager under its description (no clear, no load).
    void LoadComboBox(QComboBox* box);
    // The types of the manager but the clerk tag type; item 0 selected.
    static void LoadClerkFilteredComboBox(const framework::bo::TBASEObjectManager& manager, QComboBox* box);
};

class TfltTagType : public framework::bo::TObjectFilter {
public:
    QString IDList;
    // Types of this event type and of event type 0; 0 for no condition.
    qint32 EventTypeID = 0;
    void Clear() {
        IDList.clear();
        EventTypeID = 0;
    }
};

class TmgrTagType : public framework::bo::TKindManager<TTagType, TTagTypeDB> {
public:
    TmgrTagType();
    TfltTagType Filter;

protected:
    bool Matches(const TTagType& type) const override;
};

class TTagStatus;
class TTagHistory;

class TTagStatusDB : public framework::bo::TKindDB<TTagStatus> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTagStatus : public framework::bo::TKindObject<TTagStatus, TTagStatusDB> {
public:
    static const framework::bo::TKindDecl<TTagStatus>& Kind();
    TTagStatus();
    QString Description;
    // A freshly made status reads false until Clear.
    bool IsActive = false;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void ClearRest() override { IsActive = true; }
};

class TfltTagStatus : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrTagStatus : public framework::bo::TKindManager<TTagStatus, TTagStatusDB> {
public:
    TmgrTagStatus();
    TfltTagStatus Filter;

protected:
    bool Matches(const TTagStatus& status) const override;
};

class TTagHistoryDB : public framework::bo::TKindDB<TTagHistory> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TTagHistory : public framework::bo::TKindObject<TTagHistory, TTagHistoryDB> {
public:
    static const framework::bo::TKindDecl<TTagHistory>& Kind();
    TTagHistory();
    // The tag and the sale by ID (0 for an adjustment).
    qint32 TagID = 0;
    TIDStub Sale;
    double PointsBefore = 0;
    double Amount = 0;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TfltTagHistory : public framework::bo::TObjectFilter {
public:
    qint32 AfterID = 0;
    // Rows of this tag; 0 for every tag.
    qint32 TagID = 0;
    void Clear() { AfterID = TagID = 0; }
};

class TmgrTagHistory : public framework::bo::TKindManager<TTagHistory, TTagHistoryDB> {
public:
    TmgrTagHistory();
    TfltTagHistory Filter;
    // From the list's rows in list order: each PointsBefore is the running
    // balance, which then goes down by the row's Amount; the rows saved.
    // False, nothing changed, when the list holds rows of several tags.
    bool ResyncPointsBefore(double start);
};

extern TmgrTagType* TagTypeRef;
extern TmgrTagStatus* TagStatusRef;

bool TagTypeNameExists(qint32 id, const QString& description);
bool TagStatusNameExists(qint32 id, const QString& description);

void InstallTagTypeKinds();
void RemoveTagTypeKinds();

} // namespace objects::venue
