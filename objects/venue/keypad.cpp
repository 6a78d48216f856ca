#include "objects/venue/keypad.h"

#include <cmath>
#include <utility>

#include <QScopeGuard>

#include "framework/bo/directors.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/columnsinorder.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrKeypad* KeypadRef = nullptr;

// ---- key matrices -----------------------------------------------------------

namespace {
template <int Columns>
void findOn(const int (&matrix)[11][Columns], qint64 n, int& row, int& column) {
    if (n < 0)
        return;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < Columns; ++c)
            if (matrix[r][c] == n) {
                row = r + 1;
                column = c + 1;
            }
}
} // namespace

void KeyPosition(qint64 n, int terminalTypeID, int& row, int& column, int& level) {
    switch (terminalTypeID) {
    case kSRTerminalType:
    case kFKTerminalType:
        level = n <= 120 ? 1 : 2;
        if (n > 120)
            n -= 120;
        if (terminalTypeID == kSRTerminalType)
            findOn(map_sr_keys, n, row, column);
        else
            findOn(map_fk_keys, n, row, column);
        return;
    case kDMTerminalType:
        level = 1;
        if (n >= 36 && n <= 215) {
            level = int(n / 36) + 1;
            n -= (level - 1) * 36;
        }
        findOn(map_dm_keys, n, row, column);
        return;
    default:
        return;
    }
}

// ---- keys ---------------------------------------------------------------------

TKeypadKey::TKeypadKey() {
    DB = std::make_unique<TKeypadKeyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TKeypadKey::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TKeypadKey*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Code = s->Code;
    Description = s->Description;
    TillDescription = s->TillDescription;
    KeyType.Assign(s->KeyType);
    DiscountAmount = s->DiscountAmount;
    Spare = s->Spare;
    Data = s->Data;
    HasPassword = s->HasPassword;
    PasswordText = s->PasswordText;
    FontSize = s->FontSize;
    FontBold = s->FontBold;
    FontColour = s->FontColour;
    Security = s->Security;
    KeypadGraphic.Assign(s->KeypadGraphic);
    KeySize = s->KeySize;
}

void TKeypadKey::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
    TillDescription.clear();
    KeyType.Clear();
    DiscountAmount = 0;
    Spare = Data = FontSize = Security = KeySize = 0;
    HasPassword = FontBold = false;
    PasswordText.clear();
    FontColour = tcWBLACK;
    KeypadGraphic.Clear();
}

bool TKeypadKey::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* k = dynamic_cast<const TKeypadKey*>(other);
    return k && k->LogicalID == LogicalID;
}

void TKeypadKey::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TKeypadKey::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TKeypadKey::SetFontColourAsInteger(int value) {
    FontColour = value >= tcWAQUA && value <= tcWYELLOW ? TTermColourType(value) : tcWBLACK;
}

void TKeypadKeyDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "KeypadID", "Description", "TillDescription", "KeyTypeID", "DiscountAmount",
                          "Spare", "Data", "HasPassword", "PasswordText", "FontSize", "FontBold", "FontColourID",
                          "Security", "KeypadGraphicID", "KeySize"})
        lines.Add(QLatin1String(c));
}

void TKeypadKeyDB::SetObjectStrings(TSQLStrings& lines) {
    auto* k = static_cast<TKeypadKey*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(k->LogicalID));
    lines.AddValue(SqlInt(k->Keypad ? k->Keypad->ID : 0));
    lines.AddValue(SqlText(k->Description));
    lines.AddValue(SqlText(k->TillDescription));
    lines.AddValue(SqlInt(k->KeyType.ID()));
    if (!std::isfinite(k->DiscountAmount))
        lines.Refuse(QStringLiteral("The key's discount amount is not a number."));
    lines.AddValue(SqlFloat(k->DiscountAmount));
    lines.AddValue(SqlInt(k->Spare));
    lines.AddValue(SqlInt(k->Data));
    lines.AddValue(SqlBool(k->HasPassword));
    lines.AddValue(SqlText(k->PasswordText));
    lines.AddValue(SqlInt(k->FontSize));
    lines.AddValue(SqlBool(k->FontBold));
    lines.AddValue(SqlInt(k->GetFontColourAsInteger()));
    lines.AddValue(SqlInt(k->Security));
    lines.AddValue(SqlInt(k->KeypadGraphic.ID()));
    lines.AddValue(SqlInt(k->KeySize));
}

namespace {
// The columns by their places in the result, found once for the rows of a
// result (a list's load reads thousands of keys).
thread_local TColumnsInOrder keyColumns;
// Set while a list's load reads its next key (NextObject).
thread_local bool keyListRow = false;
} // namespace

void TKeypadKeyDB::LoadObject(TBASEQuery& query) {
    const bool nextOfList = std::exchange(keyListRow, false);
    auto* k = static_cast<TKeypadKey*>(OwnerObject());
    TColumnsInOrder::TRow f(keyColumns, query, nextOfList);
    k->ID = f("ID").AsInteger();
    SetLoaded();
    k->LogicalID = f("LogicalID").AsInteger();
    k->Description = f("Description").AsString();
    k->TillDescription = f("TillDescription").AsString();
    k->KeyType.SetID(f("KeyTypeID").AsInteger());
    k->DiscountAmount = f("DiscountAmount").AsFloat();
    k->Spare = f("Spare").AsInteger();
    k->Data = f("Data").AsInteger();
    k->HasPassword = f("HasPassword").AsBoolean();
    k->PasswordText = f("PasswordText").AsString();
    k->FontSize = f("FontSize").AsInteger();
    k->FontBold = f("FontBold").AsBoolean();
    k->SetFontColourAsInteger(f("FontColourID").AsInteger());
    k->Security = f("Security").AsInteger();
    const qint32 graphic = f("KeypadGraphicID").AsInteger();
    k->KeypadGraphic.SetID(graphic);
    if (graphics_ && graphic != 0)
        if (TBASEObject* g = graphics_->ObjectByID(graphic))
            k->KeypadGraphic.Object().Assign(g);
    k->KeySize = f("KeySize").AsInteger();
}

void TKeypadKeyDB::NextObject(TBASEQuery& query) {
    auto* m = static_cast<TmgrKeypadKey*>(OwnerManager());
    TKeypadKey* k = m->Add();
    k->Keypad = m->Keypad;
    static_cast<TKeypadKeyDB*>(k->DB.get())->graphics_ = graphics_;
    keyListRow = true;
    const auto reset = qScopeGuard([] { keyListRow = false; });
    k->DB->LoadObject(query);
    static_cast<TKeypadKeyDB*>(k->DB.get())->graphics_.reset();
}

void TKeypadKeyDB::GetSelectSQL(TSQLStrings& lines) {
    keyColumns.NewStatement();
    if (KeyTypeRef)
        KeyTypeRef->Load();
    // The pictures once per load (at most a hundred rows), not once per key.
    graphics_ = std::make_shared<TmgrKeypadGraphic>();
    graphics_->Load();
    GetSelectSQLFromFields(lines);
}

void TKeypadKeyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    keyColumns.NewStatement();
    lines.Clear();
    auto* m = dynamic_cast<TmgrKeypadKey*>(OwnerManager());
    if (!m)
        return;
    if (m->Keypad)
        lines.Add(QStringLiteral("  KeypadID = ?"), {SqlInt(m->Keypad->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrKeypadKey::TmgrKeypadKey() {
    DB = std::make_unique<TKeypadKeyDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TmgrKeypadKey::LoadFromReferenceObject(const TBASEObject* object) {
    auto* k = dynamic_cast<const TKeypadKey*>(object);
    if (!k || (!Filter.LogicalIDList.isEmpty() && !k->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        return;
    Add()->Assign(k);
}

TKeypadKey* TmgrKeypadKey::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TKeypadKey*>(o.get())->LogicalID == logicalID)
            return static_cast<TKeypadKey*>(o.get());
    return nullptr;
}

TKeypadKey* TmgrKeypadKey::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TKeypadKey*>(o.get())->Code == code)
            return static_cast<TKeypadKey*>(o.get());
    return nullptr;
}

// ---- keypads --------------------------------------------------------------------

TKeypad::TKeypad() {
    DB = std::make_unique<TKeypadDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = KeypadRef;
    LoadFromReferenceFlag = KeypadRef != nullptr;
}

TKeypad::~TKeypad() = default;

void TKeypad::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TKeypad*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Description = s->Description;
    TerminalType.Assign(&s->TerminalType);
    FastClerkKey.Assign(&s->FastClerkKey);
    Sticky = s->Sticky;
    KeypadEntry = s->KeypadEntry;
    Voids = s->Voids;
    CS = s->CS;
    TillUpdatePending = s->TillUpdatePending;
    DefaultFinaliser = s->DefaultFinaliser;
}

void TKeypad::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    TerminalType.Clear();
    FastClerkKey.Clear();
    Sticky = KeypadEntry = Voids = CS = TillUpdatePending = false;
    DefaultFinaliser = 0;
}

void TKeypad::Save() {
    // The keypad row and its keys are written in one transaction: all of
    // them or none, with one commit for the whole keypad.
    const qint32 idBefore = ID;
    std::vector<TBASEObject*> newKeys;
    if (Keys) {
        auto g = Keys->LockList();
        for (const auto& o : Keys->GetList())
            if (o->DB && !o->DB->IsLoaded() && !o->IsRemoved())
                newKeys.push_back(o.get());
    }
    const bool ok = InOneTransaction(*DB, [&] {
        TBASEObject::Save();
        if (DB->IsSaveErr())
            return false;
        if (Keys) {
            auto g = Keys->LockList();
            for (const auto& o : Keys->GetList())
                if (o->DB && o->DB->IsSaveErr())
                    return false;
        }
        return true;
    });
    if (!ok) {
        // Nothing of it stands: new rows keep no key they never got.
        if (idBefore == 0)
            ID = 0;
        for (TBASEObject* k : newKeys) {
            k->ID = 0;
            k->DB->SetNew();
        }
        if (!DB->IsSaveErr())
            DB->State = psSaveErr;
        if (KeypadRef)
            KeypadRef->MarkForReload();
        TillUpdatePending = false;
        return;
    }
    Save_TillUpdate();
}

void TKeypad::Save_TillUpdate() {
    const bool pending = TillUpdatePending;
    TillUpdatePending = false;
    if (!pending || ID <= 0 || IsRemoved())
        return;
    if (TdsdZavarUviager* d = ApplicationDatasource())
        d->StoredProc_sp_tblTillUpdate_AddKeypad(ID);
}

bool TKeypad::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* k = dynamic_cast<const TKeypad*>(other);
    return k && k->LogicalID == LogicalID;
}

void TKeypad::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Keys = std::make_unique<TmgrKeypadKey>();
    Keys->Keypad = this;
}

void TKeypad::DestroySubjects() {
    Keys.reset();
    TBASEObject::DestroySubjects();
}

void TKeypad::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (Keys)
        Keys->Load();
}

void TKeypad::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TKeypad*>(source);
    if (!s || !s->Keys)
        return;
    if (!Keys) {
        CreateSubjects();
        SubjectState = sbActivated;
    }
    Keys->Assign(s->Keys.get());
    auto g = Keys->LockList();
    for (const auto& o : Keys->GetList())
        static_cast<TKeypadKey*>(o.get())->Keypad = this;
}

void TKeypad::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Keys)
        return;
    bool pending = false;
    {
        auto g = Keys->LockList();
        for (const auto& o : Keys->GetList()) {
            static_cast<TKeypadKey*>(o.get())->Keypad = this;
            if (o->DB && !o->DB->IsLoaded())
                pending = true;
        }
    }
    if (pending)
        Keys->SetChanged();
    Keys->Save();
}

void TKeypad::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Keys)
        Keys->SetAllNew();
}

void TKeypad::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Keys)
        Keys->SetAllRemoved();
}

void TKeypad::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TKeypad::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

bool TKeypad::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 65535, QString());
        LogicalID = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TTerminalType& TKeypad::GetTerminalType() {
    TerminalType.Load();
    return TerminalType;
}

bool TKeypad::SetFastClerkKey() {
    if (!Keys || !(FastClerkKey.IsNew() || FastClerkKey.IsChanged()))
        return false;
    auto g = Keys->LockList();
    for (const auto& o : Keys->GetList())
        if (static_cast<TKeypadKey*>(o.get())->LogicalID == FastClerkKey.LogicalID) {
            FastClerkKey.Assign(o.get());
            return true;
        }
    return false;
}

void TKeypad::ReconcileNewKeys(const TmgrKeypadKey& source) {
    ActivateSubjects(true, false);
    {
        auto g = Keys->LockList();
        for (const auto& o : Keys->GetList())
            if (!o->IsRemoved())
                o->SetRemoved();
    }
    auto g = source.LockList();
    for (const auto& o : source.GetList()) {
        TKeypadKey* k = Keys->Add();
        k->Assign(o.get());
        k->Keypad = this;
    }
    Keys->SetChanged();
}

void TKeypadDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "TermTypeID", "FastClerkKeyLogicalID", "Sticky", "KeypadEntry",
                          "Voids", "CS", "DefaultFinaliser"})
        lines.Add(QLatin1String(c));
}

void TKeypadDB::SetObjectStrings(TSQLStrings& lines) {
    auto* k = static_cast<TKeypad*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(k->LogicalID));
    lines.AddValue(SqlText(k->Description));
    lines.AddValue(SqlInt(k->TerminalType.ID));
    lines.AddValue(SqlInt(k->FastClerkKey.LogicalID));
    lines.AddValue(SqlBool(k->Sticky));
    lines.AddValue(SqlBool(k->KeypadEntry));
    lines.AddValue(SqlBool(k->Voids));
    lines.AddValue(SqlBool(k->CS));
    lines.AddValue(SqlInt(k->DefaultFinaliser));
}

void TKeypadDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* k = static_cast<TKeypad*>(OwnerObject());
    auto f = [&](const char* c) { return FieldByLatin1Name(query, c); };
    k->LogicalID = f("LogicalID").AsInteger();
    k->Description = f("Description").AsString();
    k->TerminalType.Clear();
    k->TerminalType.DB->DirectorCode = GetDirectorCode();
    k->TerminalType.ID = f("TermTypeID").AsInteger();
    k->FastClerkKey.Clear();
    k->FastClerkKey.DB->DirectorCode = GetDirectorCode();
    k->FastClerkKey.LogicalID = f("FastClerkKeyLogicalID").AsInteger();
    k->Sticky = f("Sticky").AsBoolean();
    k->KeypadEntry = f("KeypadEntry").AsBoolean();
    k->Voids = f("Voids").AsBoolean();
    k->CS = f("CS").AsBoolean();
    k->DefaultFinaliser = f("DefaultFinaliser").AsInteger();
}

void TKeypadDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrKeypad*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TKeypadDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* k = dynamic_cast<TKeypad*>(OwnerObject()); k && k->MatchByKey && k->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(k->LogicalID)});
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

void TKeypadDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrKeypad*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
    AddNumberListCondition(*this, lines, QStringLiteral("TermTypeID"), m->Filter.TermTypeIDList);
    if (!m->Filter.Description.isEmpty()) {
        // The text as typed: % and _ are plain characters here as in memory.
        QString text = m->Filter.Description;
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        TDatabaseDirector* d = DatabaseDirector();
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("Description")) +
                      QStringLiteral(" ESCAPE '!' "),
                  {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
    }
}

TmgrKeypad::TmgrKeypad() {
    DB = std::make_unique<TKeypadDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = KeypadRef;
    LoadFromReferenceFlag = KeypadRef != nullptr;
    ReferenceName = QStringLiteral("KEYPAD");
}

void TmgrKeypad::LoadFromReferenceObject(const TBASEObject* object) {
    auto* k = dynamic_cast<const TKeypad*>(object);
    if (!k)
        return;
    if (!Filter.TermTypeIDList.isEmpty() && !NumberInList(k->TerminalType.ID, Filter.TermTypeIDList))
        return;
    if (!Filter.LogicalIDList.isEmpty() && !k->LogicalIDExistsInIDList(Filter.LogicalIDList))
        return;
    if (!Filter.Description.isEmpty() && !k->Description.toLower().contains(Filter.Description.toLower()))
        return;
    Add()->Assign(k);
}

TKeypad* TmgrKeypad::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TKeypad*>(o.get())->LogicalID == logicalID)
            return static_cast<TKeypad*>(o.get());
    return nullptr;
}

TKeypad* TmgrKeypad::ObjectByCode(const QString& code) {
    Load();
    const QString wanted = code.simplified();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TKeypad*>(o.get())->Description.simplified().compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<TKeypad*>(o.get());
    return nullptr;
}

bool KeypadNameExists(qint32 id, const QString& name) {
    TKeypad probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool KeypadLogicalIDExists(qint32 id, qint32 logicalID) {
    TKeypad probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

qint32 KeypadKeyLogicalIDFromTillMedia(qint32 till, qint32 media) {
    TKeypadKey probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select KK.LogicalID as LogicalID"));
    lines.Add(QStringLiteral("from tblKeypadKey KK"));
    lines.Add(QStringLiteral("join tblKeypad K on (K.ID = KK.KeypadID)"));
    lines.Add(QStringLiteral("join tblTill T on (K.ID = T.KeypadID)"));
    lines.Add(QStringLiteral("where KeyTypeID in (4,25) "));
    lines.Add(QStringLiteral("and T.LogicalID = ?"), {SqlInt(till)});
    lines.Add(QStringLiteral("and Data = ?"), {SqlInt(media)});
    auto q = probe.DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->IsEmpty())
        return 0;
    return q->FieldByName(QStringLiteral("LogicalID")).AsInteger();
}

qint32 TillMediaLogicalIDFromKeypadKey(qint32 till, qint32 key) {
    TKeypadKey probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select Data as Data, KeyTypeID"));
    lines.Add(QStringLiteral("from tblKeypadKey KK"));
    lines.Add(QStringLiteral("join tblKeypad K on (K.ID = KK.KeypadID)"));
    lines.Add(QStringLiteral("join tblTill T on (K.ID = T.KeypadID)"));
    lines.Add(QStringLiteral("where T.LogicalID = ?"), {SqlInt(till)});
    lines.Add(QStringLiteral("and KK.LogicalID = ?"), {SqlInt(key)});
    auto q = probe.DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->IsEmpty())
        return 0;
    switch (q->FieldByName(QStringLiteral("KeyTypeID")).AsInteger()) {
    case kMediaKeyType:
    case kMediaKeyType2: return q->FieldByName(QStringLiteral("Data")).AsInteger();
    case 35: return 65533;
    case 40: return 65535;
    default: return 0;
    }
}

void InstallKeypadKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kKeypadTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("TermTypeID"), K::Integer},
                         {QStringLiteral("FastClerkKeyLogicalID"), K::Integer},
                         {QStringLiteral("Sticky"), K::Flag},
                         {QStringLiteral("KeypadEntry"), K::Flag},
                         {QStringLiteral("Voids"), K::Flag},
                         {QStringLiteral("CS"), K::Flag},
                         {QStringLiteral("DefaultFinaliser"), K::Integer}},
                        {}});
    TTableDecl keys{kKeypadKeyTable, {}, {}};
    auto I = [&](const char* n) { keys.columns.push_back({QLatin1String(n), K::Integer, 0}); };
    auto T = [&](const char* n) { keys.columns.push_back({QLatin1String(n), K::Text, 50}); };
    auto Y = [&](const char* n) { keys.columns.push_back({QLatin1String(n), K::Flag, 0}); };
    I("LogicalID"), I("KeypadID"), T("Description"), T("TillDescription"), I("KeyTypeID");
    keys.columns.push_back({QStringLiteral("DiscountAmount"), K::Float, 0});
    I("Spare"), I("Data"), Y("HasPassword"), T("PasswordText"), I("FontSize"), Y("FontBold"), I("FontColourID");
    I("Security"), I("KeypadGraphicID"), I("KeySize");
    DeclareMergedTable(keys);
    InstallKeypadPartKinds();
    if (!KeypadRef) {
        KeypadRef = new TmgrKeypad();
        KeypadRef->SetAsReference();
    }
}

void RemoveKeypadKinds() {
    delete KeypadRef;
    KeypadRef = nullptr;
    RemoveKeypadPartKinds();
}

} // namespace objects::venue
