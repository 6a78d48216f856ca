#pragma once
// Business objects: every back-office row the system works with lives in
// memory as a descendant of TBASEObject. The object holds the row's key
// (ID), knows whether it is new, changed or removed, and hands SQL to its
// persistence companion (TBASEObjectDB, bobjectdb.h) and display state to
// its GUI companion (TBASEObjectGUI below). It loads from the database, or
// copies itself out of a shared cache: a reference manager (bmanager.h),
// the named references of its director (references.h), or a dynamic cache.
//
// The contract a business unit fills in for a row kind Xxx (the sample kind
// of tests/framework/bo/samplekind.h is a complete example):
//   TXxx : TBASEObject     constructor creates its TXxxDB and TXxxGUI with
//                          itself as owner and, when it is cached, points
//                          ReferenceManager at the unit's global reference
//                          with LoadFromReferenceFlag set; overrides Assign
//                          (base first, then its own fields), Clear (base),
//                          DisplayString, ObjectMatch; with child lists the
//                          subject operations as well (and releases them in
//                          its own destructor).
//   TXxxDB : TBASEObjectDB TableName, SetFieldStrings (columns without ID, in
//                          the table's order), SetObjectStrings (one bound
//                          value per column), LoadObject (base, then each
//                          column by name), GetSelectSQL/GetCreateSQL/
//                          GetUpdateSQL through the ...FromFields builders,
//                          GetWhereFilterSQL from the manager's filter.
//   TmgrXxx : TBASEObjectManagerOf<TXxx>, with its filter TfltXxx.
//
// Threads: an object belongs to the thread that uses it and is not locked;
// the managers lock their own lists.

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QStandardItem;
class QTreeView;

namespace framework::bo {

class TBASEObjectDB;
class TBASEObjectManager;

// Root of every framework object: keeps the live-object count and, in
// debug runs, the set of live objects.
class TABSTRACTObject {
public:
    TABSTRACTObject();
    virtual ~TABSTRACTObject();
    TABSTRACTObject(const TABSTRACTObject&) = delete;
    TABSTRACTObject& operator=(const TABSTRACTObject&) = delete;
};

// Live framework objects (approximate under concurrent creation is allowed;
// this one is exact).
int32_t ObjectCount_TABSTRACTObject();
// True when the program's first argument is "DEBUG" (any letter case).
bool IsDebug();
void SetIsDebug(bool on);
// The live objects while IsDebug is on.
int CreatedObjectCount();

enum TObjectState : uint8_t { osNew = 0, osChanged = 1, osRemoved = 2 };
enum TInsertExists : uint8_t { ieIgnore = 0, ieUpdate = 1 };
enum TSubjectState : uint8_t { sbNone = 0, sbUncreated = 1, sbCreated = 2, sbActivated = 3, sbActivatedLock = 4 };

enum TGraphicState : uint8_t {
    gsShow = 0, gsShowSel = 1, gsShowDel = 2, gsShowLockSel = 3, gsHide = 4, gsActive = 5, gsInactive = 6, gsHidden = 7
};
enum TListViewMode : uint8_t {
    lmStandard = 0, lmShort = 1, lmMedium = 2, lmLong = 3, lmSelect = 4,
    lmMiscView1 = 5, lmMiscView2, lmMiscView3, lmMiscView4, lmMiscView5, lmMiscView6, lmMiscView7, lmMiscView8,
    lmMiscView9, lmMiscView10, lmMiscView11, lmMiscView12, lmMiscView13, lmMiscView14, lmMiscView15, lmMiscView16
};
enum TDisplayStringType : uint8_t { dsUnknown = 0, dsShort = 1, dsFull = 2, dsBoth = 3 };

// The display half of an object or manager: its visibility and modes, and
// the operations that put objects into widgets and read the chosen one back
// (guicompanion.cpp). A list view is a QTreeView over a QStandardItemModel
// (one is made when the view has none), one row per object; a combo box is
// a QComboBox and a list box a QListWidget. Every row or entry carries its
// object (ObjectOfItem, ObjectOfEntry), and selections are matched by the
// object's ID. The owner is the TBASEObject or TBASEObjectManager served;
// a manager's objects are walked under its list lock. Main thread.
// A kind's declared companion (companion.h), when it has one, gives the
// caption, the sub-items, the combo matches and the inactive rule.
struct TCompanionDecl;

class TBASEObjectGUI : public TABSTRACTObject {
public:
    // Made in the owner's constructor: the owner's kind is the constructor's.
    explicit TBASEObjectGUI(TABSTRACTObject* owner);
    // Made for an owner of that kind.
    TBASEObjectGUI(TABSTRACTObject* owner, const std::type_info& kind);
    TABSTRACTObject* Owner;
    TGraphicState Visibility = gsShow;
    bool ShowRemovedAsInactive = false;
    TListViewMode ListViewMode = lmStandard;
    TDisplayStringType DisplayMode = dsFull;
    // IDs in decimal, one per entry.
    QStringList RememberedSelection;

    // Fills a new row; the row's first item already carries the owner.
    // The declared companion sets the caption and the sub-items; a kind's
    // own companion class sets them itself, by list-view mode.
    virtual void CopyToListItem(QList<QStandardItem*>& row);
    // Appends the owner's objects whose declared code (or description)
    // equals the text, under their display strings, within one update of the
    // combo's items; the combo is not cleared and the manager is not loaded.
    // A kind without that field adds nothing.
    virtual void LoadComboBoxWithCode(QComboBox* box, const QString& code);
    virtual void LoadComboBoxWithDescription(QComboBox* box, const QString& text);
    // The owner's declaration; null when its kind declares none.
    const TCompanionDecl* Declared() const;
    virtual void Assign(const TBASEObjectGUI* other);
    virtual void UpdateListviewColumns(QTreeView* view) {}
    virtual void CopyToListview(QTreeView* view);
    virtual bool IsVisible() const { return Visibility != gsHide && Visibility != gsHidden; }

    // List views.
    void AppendToListview(QTreeView* view);
    void CopySingleToListview(QTreeView* view);
    void LoadListview(QTreeView* view);
    void ReloadListview(QTreeView* view);
    void ListviewSelectedStore(QTreeView* view);
    void ListviewSelectedRecall(QTreeView* view);
    void SetListviewSelectedByID(QTreeView* view);
    void SetIDByListviewSelected(QTreeView* view);
    void LoadFromListviewSelected(QTreeView* view);
    void AssignFromListviewSelected(QTreeView* view);

    // Combo boxes and list boxes.
    void AddToComboBox(QComboBox* box);
    void AddToListBox(QListWidget* box);
    void LoadComboBox(QComboBox* box);
    void LoadListBox(QListWidget* box);
    void LoadComboBoxRemember(QComboBox* box);
    void LoadComboBoxWildcard(QComboBox* box, const QString& text);
    void LoadComboBoxWildcardRemember(QComboBox* box, const QString& text);
    // ID 0 stands for the owner's own ID; the selection stays when no entry has it.
    void SetComboBoxByID(QComboBox* box, qint32 id);
    void SetComboBoxByIDStrict(QComboBox* box, qint32 id);
    void SetComboBoxLastItem(QComboBox* box);
    qint32 GetIDFromComboBox(QComboBox* box) const;
    void SetIDByComboBox(QComboBox* box);
    void LoadFromComboBox(QComboBox* box);
    void AssignFromComboBox(QComboBox* box);
    bool IsDataTypeFromComboBox(QComboBox* box) const;
    void ComboBoxSelectedStore(QComboBox* box);
    void ComboBoxSelectedRecall(QComboBox* box);

    bool IsDisplayStringShort() const { return DisplayMode == dsShort; }
    bool IsDisplayStringFull() const { return DisplayMode == dsFull; }
    bool IsDisplayStringBoth() const { return DisplayMode == dsBoth; }
    void SetDisplayStringShort() { DisplayMode = dsShort; }
    void SetDisplayStringFull() { DisplayMode = dsFull; }
    void SetDisplayStringBoth() { DisplayMode = dsBoth; }
    bool IsInactive() const { return Visibility == gsInactive; }
    void SetActive() { Visibility = gsActive; }
    void SetInactive() { Visibility = gsInactive; }
    void SetHidden() { Visibility = gsHidden; }

private:
    void UseDeclared(const TCompanionDecl* decl);
    mutable const TCompanionDecl* declared_ = nullptr;
};

class TBASEObject;
// The object a list-view item, a combo entry or a list-box entry carries.
TBASEObject* ObjectOfItem(const QStandardItem* item);
TBASEObject* ObjectOfEntry(const QComboBox* box, int index);
TBASEObject* ObjectOfEntry(const QListWidget* box, int index);

class TBASEObject : public TABSTRACTObject {
public:
    TBASEObject();
    ~TBASEObject() override;

    qint32 ID = 0;
    TBASEObjectManager* OwnerManager = nullptr;
    TObjectState ObjectState = osNew;
    TInsertExists InsertExists = ieIgnore;
    std::unique_ptr<TBASEObjectDB> DB;
    std::unique_ptr<TBASEObjectGUI> GUI;
    TBASEObjectManager* ReferenceManager = nullptr;
    bool LoadFromReferenceFlag = false;
    TBASEObjectManager* DynReferenceManager = nullptr;
    bool DynReferenceFlag = false;
    bool NamedReferenceFlag = false;
    QString ReferenceName;
    TSubjectState SubjectState = sbNone;
    bool ReloadMark = false;
    bool MatchByKey = false;
    bool ReferenceSorted = false;

    // Subject state sbUncreated, then CreateSubjects when asked.
    void Create(bool createSubjects);

    virtual void LoadSubjects() { SubjectState = sbActivated; }
    virtual void CreateSubjects() { SubjectState = sbCreated; }
    virtual void DestroySubjects() { SubjectState = sbUncreated; }
    virtual void Assign(const TBASEObject* source);
    virtual void AssignSubjects(const TBASEObject*) { SubjectState = sbActivated; }
    virtual void Load();
    virtual void Save();
    virtual void SaveSubjects() {}
    virtual void Clear();
    virtual QString DisplayString() const { return {}; }
    virtual void SetRemoved();
    virtual void SetSubjectsNew() { SubjectState = sbCreated; }
    virtual void SetSubjectsRemoved() {}
    virtual bool ObjectMatch(const TBASEObject* other, const QString& key) const;

    void AssignNew(const TBASEObject* source);
    void ActivateSubjects(bool create, bool refresh);
    void LoadFromDB();
    void LoadFromReference();
    void LoadFromDynReference();
    void LoadFromRuvodReference();
    void AddToDynReference();
    void RemoveFromDynReference();
    void MarkForReload() { ReloadMark = true; }
    void Reload();
    void SetNew();
    void SetChanged();
    void SetUnRemoved();
    bool IsNew() const { return ObjectState == osNew; }
    bool IsChanged() const { return ObjectState == osChanged; }
    bool IsRemoved() const { return ObjectState == osRemoved; }
    QString IDAsString() const { return QString::number(ID); }
    bool IDExistsInIDList(const QString& list) const;

protected:
    bool subjectsExist() const { return SubjectState == sbCreated || SubjectState == sbActivated; }
};

} // namespace framework::bo
