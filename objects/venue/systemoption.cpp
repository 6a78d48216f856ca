#include "objects/venue/systemoption.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

TmgrSystemOption* SystemOptionRef = nullptr;
TmgrDialogTabState* DialogTabStateRef = nullptr;

namespace {

// Guards the loads of SystemOptionRef made here and the published copy of
// its values: a load takes it alone; a reader takes it shared only to pick
// up a new copy.
std::shared_mutex& optionLock() {
    static std::shared_mutex m;
    return m;
}

// The reference's values as one load left them, sorted by ID, never changed
// once published: a reader keeps its own copy, so a reload frees nothing a
// reader is using. changes is the reference's list count they were taken at
// (Changes(): every clear, load, addition and sort moves it, and no two
// managers share a count), so a copy is known to be the list as it stands.
struct TOptionValues {
    quint64 changes = 0;
    std::vector<qint32> ids;
    std::vector<QString> values;
    QString valueOf(qint32 id) const {
        auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return it != ids.end() && *it == id ? values[size_t(it - ids.begin())] : QString();
    }
};

// The copy published by the last load made here; under optionLock.
std::shared_ptr<const TOptionValues>& publishedValues() {
    static std::shared_ptr<const TOptionValues> values;
    return values;
}

// Odd while a load made here is under way, moved on at its start and its
// end: a read that ran beside one is taken again under the lock.
std::atomic<quint64> optionLoads{0};

// A thread's own copy of the published values. The texts are the thread's
// own, so handing one out counts a reference in memory no other reader
// writes to.
struct TThreadOptions {
    std::shared_ptr<const TOptionValues> values;
};
TThreadOptions& threadOptions() {
    thread_local TThreadOptions t;
    return t;
}

// True when the reference's load would read nothing at this moment: it is
// loaded, and the table state of the connection it reads through (asked
// again on every call, so another connection or a later start is seen)
// neither knows the table dirty nor is due to ask the server. This is the
// load's own decision, taken without changing anything, so readers may
// take it side by side.
bool optionsCurrent() {
    if (SystemOptionRef->State() != msRefLoaded || !SystemOptionRef->DB)
        return false;
    TDatabaseDirector* d = SystemOptionRef->DB->DatabaseDirector();
    if (!d || d->TableTracking != TServerSyncType::syTableState)
        return true;
    return d->TableStateManager().IsKnownCurrent(SystemOptionRef->DB->TableName());
}

// The reference's values as they stand, taken under its list lock. Under
// optionLock alone.
std::shared_ptr<const TOptionValues> takeValues() {
    auto values = std::make_shared<TOptionValues>();
    auto g = SystemOptionRef->LockList();
    values->changes = SystemOptionRef->Changes();
    const auto& list = SystemOptionRef->GetList();
    values->ids.reserve(list.size());
    values->values.reserve(list.size());
    for (const auto& o : list) {
        values->ids.push_back(o->ID);
        values->values.push_back(static_cast<const TSystemOption*>(o.get())->Value);
    }
    // Kept sorted by ID; a list put out of order by hand is sorted here.
    if (!std::is_sorted(values->ids.begin(), values->ids.end())) {
        std::vector<size_t> order(values->ids.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values->ids[a] < values->ids[b]; });
        std::vector<qint32> ids;
        std::vector<QString> texts;
        for (size_t i : order) {
            ids.push_back(values->ids[i]);
            texts.push_back(values->values[i]);
        }
        values->ids = std::move(ids);
        values->values = std::move(texts);
    }
    return values;
}

// The published values, taken again when the list changed since (a load
// here or anywhere else). Under optionLock alone.
const std::shared_ptr<const TOptionValues>& currentValues() {
    auto& published = publishedValues();
    if (!published || published->changes != SystemOptionRef->Changes())
        published = takeValues();
    return published;
}

// Loads the reference as needed and publishes its values. Under optionLock
// alone.
const std::shared_ptr<const TOptionValues>& loadValues() {
    optionLoads.fetch_add(1, std::memory_order_acq_rel);
    SystemOptionRef->Load();
    const auto& values = currentValues();
    optionLoads.fetch_add(1, std::memory_order_acq_rel);
    return values;
}

// Gives the thread its own copy of these values (a deep copy of the texts).
void keepForThread(const std::shared_ptr<const TOptionValues>& values) {
    TThreadOptions& t = threadOptions();
    if (t.values && t.values->changes == values->changes && t.values->ids.size() == values->ids.size())
        return;
    auto own = std::make_shared<TOptionValues>();
    own->changes = values->changes;
    own->ids = values->ids;
    own->values.reserve(values->values.size());
    for (const QString& v : values->values)
        own->values.push_back(QString(v.constData(), v.size()));
    t.values = std::move(own);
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

const TKindDecl<TSystemOption>& TSystemOption::Kind() {
    using O = TSystemOption;
    static const TKindDecl<O> k{kSystemOptionTable,
                                {Column<&O::Value>("Value", 255), Column<&O::Description>("Description", 100)}};
    return k;
}

TSystemOption::TSystemOption() : TKindObject(SystemOptionRef) { GUI->ShowRemovedAsInactive = true; }

TmgrSystemOption::TmgrSystemOption() : TKindManager(SystemOptionRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("SYSTEMOPTION");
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
        // A value changed in place: readers take the list again.
        listChanged();
    }
}

QString SystemOptionValueByID(qint32 id) {
    if (!SystemOptionRef)
        return {};
    // Without a lock: the thread's copy answers when it is the list as it
    // stands and the load would read nothing, both seen with no load made
    // here under way. A set or a dirty report marks the reference (its state
    // is read on every call) and a load moves the list's count, so a write
    // made before this read is never answered from an older copy.
    {
        const TThreadOptions& t = threadOptions();
        const quint64 loads = optionLoads.load(std::memory_order_acquire);
        if (t.values && !(loads & 1) && t.values->changes == SystemOptionRef->Changes() && optionsCurrent()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            if (optionLoads.load(std::memory_order_relaxed) == loads && t.values->changes == SystemOptionRef->Changes())
                return t.values->valueOf(id);
        }
    }
    {
        std::shared_lock<std::shared_mutex> g(optionLock());
        const auto& published = publishedValues();
        if (published && published->changes == SystemOptionRef->Changes() && optionsCurrent()) {
            keepForThread(published);
            return threadOptions().values->valueOf(id);
        }
    }
    std::lock_guard<std::shared_mutex> g(optionLock());
    const auto& values = loadValues();
    keepForThread(values);
    return values->valueOf(id);
}

bool SetSystemOptionValueByID(qint32 id, const QString& value) {
    if (!SystemOptionRef)
        return false;
    TSystemOption option;
    {
        std::lock_guard<std::shared_mutex> g(optionLock());
        loadValues();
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
    loadValues();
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

const TKindDecl<TDialogTabState>& TDialogTabState::Kind() {
    using D = TDialogTabState;
    static const TKindDecl<D> k{kDialogTabStateTable, {Column<&D::Available>("Available"), Column<&D::TabName>("TabName")}};
    return k;
}

TDialogTabState::TDialogTabState() : TKindObject(DialogTabStateRef) { GUI->ShowRemovedAsInactive = true; }

TIDGenerationType TDialogTabStateDB::DBDIDGenType() { return TIDGenerationType::itAutoNumberIdentity; }

TmgrDialogTabState::TmgrDialogTabState() : TKindManager(DialogTabStateRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("DIALOGTABSTATE");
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
    DeclareKindTable<TSystemOption>();
    DeclareTable({kSystemOptionTextTable,
                  {{QStringLiteral("Description"), TColumnKind::Text, 100}, {QStringLiteral("Value"), TColumnKind::Text, 4000}},
                  {}});
    DeclareKindTable<TDialogTabState>();
    if (!SystemOptionRef) {
        SystemOptionRef = new TmgrSystemOption();
        SystemOptionRef->SetAsReference();
        SystemOptionRef->SortedByID = true;
    }
    MakeReference<TmgrDialogTabState>(DialogTabStateRef);
}

void RemoveSystemOptionKinds() {
    {
        std::lock_guard<std::shared_mutex> g(optionLock());
        publishedValues().reset();
    }
    delete SystemOptionRef;
    SystemOptionRef = nullptr;
    delete DialogTabStateRef;
    DialogTabStateRef = nullptr;
}

} // namespace objects
