#include "objects/venue/systemoption.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "objects/venue/venuekind.h"

using namespace framework::db;

namespace objects {

TmgrSystemOption* SystemOptionRef = nullptr;
TmgrDialogTabState* DialogTabStateRef = nullptr;

namespace {

// Guards the loads of SystemOptionRef against the reads out of it: workers
// and the main thread read options at once, and a reload frees the objects
// a look-up would otherwise hand out. Reads of a current reference share
// it; a load takes it alone.
std::shared_mutex& optionLock() {
    static std::shared_mutex m;
    return m;
}

// True when the reference's load would read nothing at this moment: it is
// loaded, and the table state of the connection it reads through (asked
// again on every call, so another connection or a later start is seen)
// neither knows the table dirty nor is due to ask the server. This is the
// load's own decision, taken without changing anything, so readers may
// take it side by side. Called under optionLock, shared or alone.
bool optionsCurrent() {
    if (SystemOptionRef->State() != msRefLoaded || !SystemOptionRef->DB)
        return false;
    TDatabaseDirector* d = SystemOptionRef->DB->DatabaseDirector();
    if (!d || d->TableTracking != TServerSyncType::syTableState)
        return true;
    TTableStateManager& states = d->TableStateManager();
    const TTableState* s = states.GetTableState(SystemOptionRef->DB->TableName(), false);
    if (!s || s->KnownDirty || !states.Now)
        return false;
    return !(s->LastDirtyCheck + s->DirtyCheckInterval < states.Now());
}

// The value of option id in the reference as it stands, found by bisection
// (the reference is kept sorted by ID). Under optionLock, shared or alone:
// every load of the reference runs through this unit under optionLock
// alone, so while it is held the list stands.
QString storedValue(qint32 id) {
    const auto& list = SystemOptionRef->GetList();
    auto it = std::lower_bound(list.begin(), list.end(), id, [](const auto& o, qint32 v) { return o->ID < v; });
    return it != list.end() && (*it)->ID == id ? static_cast<const TSystemOption*>(it->get())->Value : QString();
}
std::recursive_mutex& tabLock() {
    static std::recursive_mutex m;
    return m;
}

// The text options have no objects; their statements run through a
// companion of that table so the table's state is tracked.
class TSystemOptionTextDB : public TBASEObjectDB {
public:
    TSystemOptionTextDB() : TBASEObjectDB(nullptr) {}
    QString TableName() const override { return kSystemOptionTextTable; }
};

} // namespace

// ---------------------------------------------------------------- options

TSystemOption::TSystemOption() {
    DB = std::make_unique<TSystemOptionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = SystemOptionRef;
    LoadFromReferenceFlag = SystemOptionRef != nullptr;
}

void TSystemOption::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSystemOption*>(source)) {
        Value = s->Value;
        Description = s->Description;
    }
}

void TSystemOption::Clear() {
    TBASEObject::Clear();
    Value.clear();
    Description.clear();
}

void TSystemOptionDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Value"));
    lines.Add(QStringLiteral("Description"));
}

void TSystemOptionDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TSystemOption*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(o->Value));
    lines.AddValue(SqlText(o->Description));
}

void TSystemOptionDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TSystemOption*>(OwnerObject());
    o->Value = query.FieldByName(QStringLiteral("Value")).AsString();
    o->Description = query.FieldByName(QStringLiteral("Description")).AsString();
}

void TSystemOptionDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSystemOption*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrSystemOption::TmgrSystemOption() {
    DB = std::make_unique<TSystemOptionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = SystemOptionRef;
    LoadFromReferenceFlag = SystemOptionRef != nullptr;
    ReferenceName = QStringLiteral("SYSTEMOPTION");
}

void TmgrSystemOption::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* o = dynamic_cast<const TSystemOption*>(object))
        Add()->Assign(o);
}

TSystemOption* TmgrSystemOption::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TSystemOption*>(o.get());
        if (s->Description.trimmed() == code)
            return s;
    }
    return nullptr;
}

QString TmgrSystemOption::GetValueByCode(const QString& code) {
    auto g = LockList();
    TSystemOption* o = ObjectByCode(code);
    return o ? o->Value : QString();
}

void TmgrSystemOption::SetValueByCode(const QString& code, const QString& value) {
    auto g = LockList();
    if (TSystemOption* o = ObjectByCode(code)) {
        o->Value = value;
        o->SetChanged();
    }
}

QString SystemOptionValueByID(qint32 id) {
    if (!SystemOptionRef)
        return {};
    {
        std::shared_lock<std::shared_mutex> g(optionLock());
        if (optionsCurrent())
            return storedValue(id);
    }
    std::lock_guard<std::shared_mutex> g(optionLock());
    SystemOptionRef->Load();
    return storedValue(id);
}

bool SetSystemOptionValueByID(qint32 id, const QString& value) {
    if (!SystemOptionRef)
        return false;
    TSystemOption option;
    {
        std::lock_guard<std::shared_mutex> g(optionLock());
        SystemOptionRef->Load();
        auto l = SystemOptionRef->LockList();
        auto* o = static_cast<TSystemOption*>(SystemOptionRef->ObjectByID(id));
        if (!o)
            return false;
        option.Assign(o);
    }
    option.Value = value;
    option.SetChanged();
    option.DB->SetChanged();
    option.Save();
    // The saved row is read again with the whole table on the next read.
    SystemOptionRef->MarkForReload();
    return !option.DB->IsSaveErr();
}

QString SystemOptionValueByCode(const QString& code) {
    if (!SystemOptionRef)
        return {};
    std::lock_guard<std::shared_mutex> g(optionLock());
    return SystemOptionRef->GetValueByCode(code);
}

bool SystemOptionNameExists(qint32 id, const QString& description) {
    TSystemOption probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool SystemOptionTextNameExists(qint32 id, const QString& description) {
    TSystemOptionTextDB db;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select ID from tblSystemOptionText where "));
    lines.Add(QStringLiteral("Description = ? and ID <> ?"), {SqlText(description), SqlInt(id)});
    auto q = db.ExecuteSQL(lines);
    return q->IsSuccessful() && !q->IsEmpty();
}

QString SystemOptionTextValueByCode(const QString& code) {
    TSystemOptionTextDB db;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select Value as value from tblSystemOptionText where "));
    lines.Add(QStringLiteral("Description = ?"), {SqlText(code)});
    auto q = db.ExecuteSQL(lines);
    if (!q->IsSuccessful() || q->IsEmpty())
        return {};
    return q->FieldByName(QStringLiteral("value")).AsString();
}

bool SetSystemOptionTextValueByCode(const QString& code, const QString& value) {
    TSystemOptionTextDB db;
    TSQLStrings lines;
    if (SystemOptionTextNameExists(0, code)) {
        lines.Add(QStringLiteral("update tblSystemOptionText SET "));
        lines.Add(QStringLiteral("Value = ? where Description = ?"), {SqlText(value), SqlText(code)});
    } else {
        TSQLStrings top;
        top.Add(QStringLiteral("select max(ID) as LastID from tblSystemOptionText"));
        auto q = db.ExecuteSQL(top);
        if (!q->IsSuccessful())
            return false;
        const qint32 id = (q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("LastID")).AsInteger()) + 1;
        lines.Add(QStringLiteral("insert into tblSystemOptionText (ID, Description , Value) "));
        lines.Add(QStringLiteral("VALUES( ? , ? , ?)"), {SqlInt(id), SqlText(code), SqlText(value)});
    }
    return db.ExecuteSQL(lines)->IsSuccessful();
}

// ---------------------------------------------------------------- tab states

TDialogTabState::TDialogTabState() {
    DB = std::make_unique<TDialogTabStateDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DialogTabStateRef;
    LoadFromReferenceFlag = DialogTabStateRef != nullptr;
}

void TDialogTabState::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDialogTabState*>(source)) {
        Available = s->Available;
        TabName = s->TabName;
    }
}

void TDialogTabState::Clear() {
    TBASEObject::Clear();
    Available = true;
    TabName.clear();
}

TIDGenerationType TDialogTabStateDB::DBDIDGenType() { return TIDGenerationType::itAutoNumberIdentity; }

void TDialogTabStateDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Available"));
    lines.Add(QStringLiteral("TabName"));
}

void TDialogTabStateDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TDialogTabState*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlBool(o->Available));
    lines.AddValue(SqlText(o->TabName));
}

void TDialogTabStateDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TDialogTabState*>(OwnerObject());
    o->Available = query.FieldByName(QStringLiteral("Available")).AsBoolean();
    o->TabName = query.FieldByName(QStringLiteral("TabName")).AsString();
}

void TDialogTabStateDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDialogTabState*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrDialogTabState::TmgrDialogTabState() {
    DB = std::make_unique<TDialogTabStateDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DialogTabStateRef;
    LoadFromReferenceFlag = DialogTabStateRef != nullptr;
    ReferenceName = QStringLiteral("DIALOGTABSTATE");
}

void TmgrDialogTabState::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* o = dynamic_cast<const TDialogTabState*>(object))
        Add()->Assign(o);
}

TDialogTabState* TmgrDialogTabState::ObjectByTabName(const QString& tabName) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TDialogTabState*>(o.get());
        if (s->TabName == tabName)
            return s;
    }
    return nullptr;
}

bool TmgrDialogTabState::GetAvailableByTabName(const QString& tabName) {
    auto g = LockList();
    TDialogTabState* o = ObjectByTabName(tabName);
    return o ? o->Available : true;
}

void TmgrDialogTabState::SetAvailableByTabName(const QString& tabName, bool available) {
    auto g = LockList();
    if (TDialogTabState* o = ObjectByTabName(tabName)) {
        o->Available = available;
        o->SetChanged();
        o->DB->SetChanged();
    }
}

bool DialogTabAvailableByTabName(const QString& tabName) {
    if (!DialogTabStateRef)
        return true;
    std::lock_guard<std::recursive_mutex> g(tabLock());
    return DialogTabStateRef->GetAvailableByTabName(tabName);
}

namespace {

// Writes one switch from the row found (or none); the reference is marked
// for reload by the caller.
void writeTab(const TDialogTabState* found, const QString& tabName, bool available) {
    TDialogTabState tab;
    tab.LoadFromReferenceFlag = false;
    if (found) {
        tab.Assign(found);
        tab.SetChanged();
        tab.DB->SetChanged();
    }
    tab.TabName = tabName;
    tab.Available = available;
    tab.Save();
}

} // namespace

bool SetAvailableByTabName(const QString& tabName, bool available) {
    if (!DialogTabStateRef)
        return true;
    std::lock_guard<std::recursive_mutex> g(tabLock());
    writeTab(DialogTabStateRef->ObjectByTabName(tabName), tabName, available);
    DialogTabStateRef->MarkForReload();
    return true;
}

bool DialogTabNameExists(qint32 id, const QString& tabName) {
    TDialogTabState probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("TabName"), SqlText(tabName), id);
}

const QStringList& TDialogTabDisplay::TabNames(int group) {
    static const QStringList names[GroupCount] = {
        {"ddStock", "ddStFam", "ddCateg", "ddGroup", "ddDep", "ddSupplier", "ddUniit", "ddGLCode", "ddTax", "ddDisc",
         "fddPromo", "fddRule", "fddSize"},
        {"ddEvent", "ddEventType", "ddEventTypeLocStk", "ddEventGroup", "ddVolGroup", "ddEvLocVol", "ddSheets", "ddSWK",
         "ddSale"},
        {"ddMgmt", "ddCust", "ddSuite", "ddOrd", "ddInv", "ddReport", "ddPay", "ddSupConfig"},
        {"ddOrders", "ddLocOrd", "ddCateg", "ddComGrp", "ddVenType", "ddClerks", "ddConfig"},
        {"ddPOrder", "ddPDeliv", "ddAuto", "ddTfr", "ddBal", "ddTake", "ddPInv"},
        {"ddLocation", kLocationTypeTab, "fddSeatAss"},
        {"ddMember", "ddMemberType", "ddInterestGroup"},
        {"ddKeypad", "ddGraph", "ddExch"},
    };
    static const QStringList none;
    return group >= 0 && group < GroupCount ? names[group] : none;
}

void TDialogTabDisplay::Load() {
    for (int g = 0; g < GroupCount; ++g) {
        const QStringList& names = TabNames(g);
        for (int i = 0; i < names.size(); ++i)
            items_[g][i] = DialogTabAvailableByTabName(names[i]);
    }
}

void TDialogTabDisplay::Save(int group) {
    if (group < 0 || group >= GroupCount || !DialogTabStateRef)
        return;
    std::lock_guard<std::recursive_mutex> g(tabLock());
    // One read of the table for the whole group: the rows are copied before
    // any is written, and a name that was inserted earlier in this group is
    // remembered so it is not inserted twice.
    const QStringList& names = TabNames(group);
    std::vector<std::unique_ptr<TDialogTabState>> found;
    for (const QString& name : names) {
        std::unique_ptr<TDialogTabState> copy;
        if (TDialogTabState* row = DialogTabStateRef->ObjectByTabName(name)) {
            copy = std::make_unique<TDialogTabState>();
            copy->Assign(row);
        }
        found.push_back(std::move(copy));
    }
    for (int i = 0; i < names.size(); ++i)
        writeTab(found[i].get(), names[i], items_[group][i]);
    DialogTabStateRef->MarkForReload();
}

bool TDialogTabDisplay::GetItem(int group, int n) const {
    if (group < 0 || group >= GroupCount || n < 1 || n > TabNames(group).size())
        return false;
    return items_[group][n - 1];
}

void TDialogTabDisplay::SetItem(int group, int n, bool on) {
    if (group < 0 || group >= GroupCount || n < 1 || n > TabNames(group).size())
        return;
    items_[group][n - 1] = on;
}

void InstallSystemOptionKinds() {
    DeclareTable({kSystemOptionTable,
                  {{QStringLiteral("Value"), TColumnKind::Text, 255}, {QStringLiteral("Description"), TColumnKind::Text, 100}},
                  {}});
    DeclareTable({kSystemOptionTextTable,
                  {{QStringLiteral("Description"), TColumnKind::Text, 100}, {QStringLiteral("Value"), TColumnKind::Text, 4000}},
                  {}});
    DeclareTable({kDialogTabStateTable,
                  {{QStringLiteral("Available"), TColumnKind::Flag}, {QStringLiteral("TabName"), TColumnKind::Text, 50}},
                  {}});
    if (!SystemOptionRef) {
        SystemOptionRef = new TmgrSystemOption();
        SystemOptionRef->SetAsReference();
        SystemOptionRef->SortedByID = true;
    }
    if (!DialogTabStateRef) {
        DialogTabStateRef = new TmgrDialogTabState();
        DialogTabStateRef->SetAsReference();
    }
}

void RemoveSystemOptionKinds() {
    delete SystemOptionRef;
    SystemOptionRef = nullptr;
    delete DialogTabStateRef;
    DialogTabStateRef = nullptr;
}

} // namespace objects
