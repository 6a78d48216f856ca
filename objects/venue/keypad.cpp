/*
 * Stores keypads together with their keys, and works out where a key number sits on a terminal's
 * matrix. A TKeypad owns its keys through a TmgrKeypadKey made in CreateSubjects, which points
 * back to it so that the key query is limited to that keypad. Saving writes the keypad and its
 * keys in one transaction, then queues a till update if one is pending. Two queries at the end
 * translate between a till's media numbers and the keys of its keypad.
 */
#include "objects/venue/keypad.h"

#include <cmath>


#include "framework/bo/directors.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallKeypadKinds has run; Save tests for that before using it.
TmgrKeypad* KeypadRef = nullptr;

// ---- key matrices -----------------------------------------------------------

namespace {
// Turns a matrix cell into a position counted from 1. Row and column are written only on a match,
// so a number that is not on the matrix leaves the caller's values alone.
template <int Columns>
void findOn(const int (&matrix)[11][Columns], qint64 n, int& row, int& column) {
    // Without this test, -1 would match the cells that have no key.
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
        // Numbers above 120 belong to level 2 and are looked up 120 lower. On the SR matrix, key
        // 125 becomes 5 on level 2, which is row 2, column 3.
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
        // Only 36 to 215 are spread over further levels, 36 keys to each. Key 40 gives 40 / 36 + 1
        // = level 2 and becomes 4, at row 1, column 9; key 215 becomes 35 on level 6. Numbers from
        // 216 stand in the matrix themselves and stay on level 1.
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

const TKindDecl<TKeypadKey>& TKeypadKey::Kind() {
    using K = TKeypadKey;
    // Built once, on first use. The font colour and the picture need Custom columns: the colour is
    // checked when read, and the picture is stored as a number but held as an object.
    static const TKindDecl<K> k{
        kKeypadKeyTable,
        {Column<&K::LogicalID>("LogicalID"), Owner<&K::Keypad>("KeypadID", ocNone),
         Column<&K::Description>("Description"), Column<&K::TillDescription>("TillDescription"),
         OnUseColumn<&K::KeyType>("KeyTypeID"), Column<&K::DiscountAmount>("DiscountAmount"), Column<&K::Spare>("Spare"),
         Column<&K::Data>("Data"), Column<&K::HasPassword>("HasPassword"), Column<&K::PasswordText>("PasswordText"),
         Column<&K::FontSize>("FontSize"), Column<&K::FontBold>("FontBold"),
         Custom<K>(
             "FontColourID", TColumnKind::Integer, 0, [](const K& key) { return SqlInt(key.GetFontColourAsInteger()); },
             [](K& key, const TFieldValue& f) { key.SetFontColourAsInteger(f.AsInteger()); },
             [](K& to, const K& from) { to.FontColour = from.FontColour; }, [](K& key) { key.FontColour = tcWBLACK; }),
         Column<&K::Security>("Security"),
         Custom<K>(
             "KeypadGraphicID", TColumnKind::Integer, 0, [](const K& key) { return SqlInt(key.KeypadGraphic.ID()); },
             &TKeypadKeyDB::ReadGraphic, [](K& to, const K& from) { to.KeypadGraphic.Assign(from.KeypadGraphic); },
             [](K& key) { key.KeypadGraphic.Clear(); }),
         Column<&K::KeySize>("KeySize")}};
    return k;
}

TKeypadKey::TKeypadKey() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// Code has no column in Kind(), so it has to be cleared by hand.
void TKeypadKey::ClearRest() { Code.clear(); }

bool TKeypadKey::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* k = dynamic_cast<const TKeypadKey*>(other);
    return k && k->LogicalID == LogicalID;
}

void TKeypadKey::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TKeypadKey::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TKeypadKey::SetFontColourAsInteger(int value) {
    // A number outside the known colours, such as one from a damaged row, becomes black instead of
    // an invalid enum value.
    FontColour = value >= tcWAQUA && value <= tcWYELLOW ? TTermColourType(value) : tcWBLACK;
}

void TKeypadKeyDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // NaN and infinity are refused here, before the row is written.
    if (!std::isfinite(static_cast<TKeypadKey*>(OwnerObject())->DiscountAmount))
        lines.Refuse(QStringLiteral("The key's discount amount is not a number."));
}

// The number is set first and kept even if no picture is found for it. The picture itself comes
// from the list loaded once per query, which ListRowAdded hands to the key's DB; 0 means no
// picture and is not looked up.
void TKeypadKeyDB::ReadGraphic(TKeypadKey& key, const TFieldValue& field) {
    const qint32 graphic = field.AsInteger();
    key.KeypadGraphic.SetID(graphic);
    auto& db = static_cast<TKeypadKeyDB&>(*key.DB);
    if (db.graphics_ && graphic != 0)
        if (TBASEObject* g = db.graphics_->ObjectByID(graphic))
            key.KeypadGraphic.Object().Assign(g);
}

// Gives a key read from a list its keypad and a share of the loaded pictures. ReadGraphic looks
// for them in the key's own DB, so this has to happen before the row's columns are read.
void TKeypadKeyDB::ListRowAdded(TKeypadKey& key) {
    key.Keypad = static_cast<TmgrKeypadKey*>(OwnerManager())->Keypad;
    static_cast<TKeypadKeyDB&>(*key.DB).graphics_ = graphics_;
}

void TKeypadKeyDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    // The pictures serve only this load. The shared pointer keeps them alive for any other DB that
    // still holds them.
    graphics_.reset();
}

void TKeypadKeyDB::GetSelectSQL(TSQLStrings& lines) {
    if (KeyTypeRef)
        KeyTypeRef->Load();
    // The pictures once per load (at most a hundred rows), not once per key.
    graphics_ = std::make_shared<TmgrKeypadGraphic>();
    graphics_->Load();
    TKindDB::GetSelectSQL(lines);
}

void TKeypadKeyDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrKeypadKey*>(OwnerManager());
    if (!m)
        return;
    // A list without a keypad gets no KeypadID condition and so is not limited to one keypad.
    if (m->Keypad)
        lines.Add(QStringLiteral("  KeypadID = ?"), {SqlInt(m->Keypad->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrKeypadKey::TmgrKeypadKey() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

bool TmgrKeypadKey::Matches(const TKeypadKey& k) const {
    return Filter.LogicalIDList.isEmpty() || k.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TKeypadKey* TmgrKeypadKey::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TKeypadKey& x) { return x.LogicalID == logicalID; });
}

TKeypadKey* TmgrKeypadKey::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TKeypadKey& x) { return x.Code == code; });
}

// ---- keypads --------------------------------------------------------------------

namespace {
// A referenced object read as the keypad's row names it: cleared, given the
// keypad's director, then its number.
template <auto M, auto Number>
TKindColumn<TKeypad> keypadReference(const char* name) {
    // The order inside the reader matters: Clear comes first so that nothing of the former object
    // remains, and the number comes last so that Clear cannot wipe it. Only the number is read
    // here; the rest of the referenced object is not filled in.
    return Custom<TKeypad>(
        name, TColumnKind::Integer, 0, [](const TKeypad& k) { return SqlInt((k.*M).*Number); },
        [](TKeypad& k, const TFieldValue& f) {
            (k.*M).Clear();
            (k.*M).DB->DirectorCode = k.DB->GetDirectorCode();
            (k.*M).*Number = f.AsInteger();
        },
        [](TKeypad& to, const TKeypad& from) { (to.*M).Assign(&(from.*M)); }, [](TKeypad& k) { (k.*M).Clear(); });
}
} // namespace

const TKindDecl<TKeypad>& TKeypad::Kind() {
    using K = TKeypad;
    static const TKindDecl<K> k{
        kKeypadTable,
        {Column<&K::LogicalID>("LogicalID"), Column<&K::Description>("Description"),
         keypadReference<&K::TerminalType, &TTerminalType::ID>("TermTypeID"),
         // The fast-clerk key is named by its number.
         keypadReference<&K::FastClerkKey, &TKeypadKey::LogicalID>("FastClerkKeyLogicalID"),
         Column<&K::Sticky>("Sticky"), Column<&K::KeypadEntry>("KeypadEntry"), Column<&K::Voids>("Voids"),
         Column<&K::CS>("CS"), Column<&K::DefaultFinaliser>("DefaultFinaliser")}};
    return k;
}

TKeypad::TKeypad() : TKindObject(KeypadRef) { GUI->ShowRemovedAsInactive = true; }

TKeypad::~TKeypad() = default;

void TKeypad::Save() {
    // The keypad row and its keys are written in one transaction: all of
    // them or none, with one commit for the whole keypad.
    const qint32 idBefore = ID;
    // Noted before anything is written, because once a key is inserted it no longer looks new.
    // After a rollback this list is the only record of which keys must become new again.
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
        // The keypad's own state does not tell about its keys, so each is asked as well; one
        // failed key undoes the whole save.
        if (Keys) {
            auto g = Keys->LockList();
            for (const auto& o : Keys->GetList())
                if (o->DB && o->DB->IsSaveErr())
                    return false;
        }
        return true;
    });
    // Puts the objects back in step with the database. If a new keypad has three new keys and the
    // third fails, the keypad and the first two may already carry IDs of rows that were rolled
    // back; with ID 0 and the new state, the next Save inserts them again.
    if (!ok) {
        // Nothing of it stands: new rows keep no key they never got.
        if (idBefore == 0)
            ID = 0;
        for (TBASEObject* k : newKeys) {
            k->ID = 0;
            k->DB->SetNew();
        }
        // The transaction can fail without an error on the keypad, for instance when only a key
        // failed. The error state is set so that callers who check the keypad see the failure.
        if (!DB->IsSaveErr())
            DB->State = psSaveErr;
        // The shared list is read again, as it may have taken over values that were rolled back.
        if (KeypadRef)
            KeypadRef->MarkForReload();
        // A failed save must not send tills a keypad that was never stored.
        TillUpdatePending = false;
        return;
    }
    // Runs after the transaction has succeeded, so a till is never told of a keypad that may still
    // be undone.
    Save_TillUpdate();
}

void TKeypad::Save_TillUpdate() {
    // The request is taken and cleared before the tests, so it is used up even when nothing is
    // queued and cannot reappear with a later save.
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
    // The back pointer limits the key query to this keypad and is handed on to each key loaded.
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
    // A target without a key list gets one first, marked as activated because it is filled right
    // here.
    if (!Keys) {
        CreateSubjects();
        SubjectState = sbActivated;
    }
    Keys->Assign(s->Keys.get());
    // The copies must name this keypad as their owner, not the one they were copied from.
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
        // The guard ends with this block, so the list is not locked by it while the keys are
        // saved.
        auto g = Keys->LockList();
        for (const auto& o : Keys->GetList()) {
            static_cast<TKeypadKey*>(o.get())->Keypad = this;
            if (o->DB && !o->DB->IsLoaded())
                pending = true;
        }
    }
    // A key not yet loaded from the database does not by itself mark the list, so the list is
    // marked changed before it is saved.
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
        // LogicalID is assigned only after the call has returned, so an exception leaves the old
        // number in place.
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 65535, QString());
        LogicalID = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reading a keypad fills in only the terminal type's ID; this loads the rest when it is first
// wanted.
TTerminalType& TKeypad::GetTerminalType() {
    TerminalType.Load();
    return TerminalType;
}

// The keypad's row holds just the LogicalID of its fast-clerk key. This finds that number among
// Keys, which must be filled by then, and copies the whole key. False means no match, no key list,
// or a key that is neither new nor changed.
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

// Replaces the keys with copies of those in source. Old keys are marked removed rather than
// dropped, so that the next Save can delete their rows. The source must not be this keypad's own
// Keys, since that list grows while source is walked.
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
        // Set after Assign, so that the copy belongs to this keypad whatever Assign brought over.
        k->Keypad = this;
    }
    Keys->SetChanged();
}

void TKeypadDB::GetWhereSQL(TSQLStrings& lines) {
    // With MatchByKey set, the row is found by LogicalID instead of the usual condition; a
    // LogicalID of 0 counts as not given.
    if (auto* k = dynamic_cast<TKeypad*>(OwnerObject()); k && k->MatchByKey && k->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(k->LogicalID)});
        return;
    }
    TKindDB::GetWhereSQL(lines);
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
        // The escape character is doubled first; done last, it would also double the marks added
        // for % and _. "10%_A!" becomes "10!%!_A!!".
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        TDatabaseDirector* d = DatabaseDirector();
        // Without a director, the SQLite form of the comparison is used.
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("Description")) +
                      QStringLiteral(" ESCAPE '!' "),
                  {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
    }
}

TmgrKeypad::TmgrKeypad() : TKindManager(KeypadRef) {
    GUI->ShowRemovedAsInactive = true;
    ReferenceName = QStringLiteral("KEYPAD");
}

// Applies the filters of GetWhereFilterSQL to a keypad in memory. The two must agree, so the
// description is compared here too as a part of the text, regardless of case.
bool TmgrKeypad::Matches(const TKeypad& k) const {
    if (!Filter.TermTypeIDList.isEmpty() && !NumberInList(k.TerminalType.ID, Filter.TermTypeIDList))
        return false;
    if (!Filter.LogicalIDList.isEmpty() && !k.LogicalIDExistsInIDList(Filter.LogicalIDList))
        return false;
    return Filter.Description.isEmpty() || k.Description.toLower().contains(Filter.Description.toLower());
}

TKeypad* TmgrKeypad::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TKeypad& x) { return x.LogicalID == logicalID; });
}

// Searches by Description, unlike the key list's ObjectByCode, which wants the exact Code. Outer
// spaces, repeated spaces and case are ignored, so " Main   Bar" finds "main bar". The list keeps
// ownership of the result.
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
    // Serves only to reach the database and is never saved.
    TKeypad probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool KeypadLogicalIDExists(qint32 id, qint32 logicalID) {
    TKeypad probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

// Goes from the till to its keypad and on to a key of type 4 or 25 whose Data is the media number.
// A failed query and an empty result both give 0.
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
    // The media key types answer with their Data. Types 35 and 40 have fixed numbers whatever Data
    // holds, and KeypadKeyLogicalIDFromTillMedia does not search those types, so their numbers do
    // not lead back to them. Other types give 0.
    switch (q->FieldByName(QStringLiteral("KeyTypeID")).AsInteger()) {
    case kMediaKeyType:
    case kMediaKeyType2: return q->FieldByName(QStringLiteral("Data")).AsInteger();
    case 35: return 65533;
    case 40: return 65535;
    default: return 0;
    }
}

void InstallKeypadKinds() {
    DeclareKindTable<TKeypad>();
    DeclareKindTable<TKeypadKey>();
    InstallKeypadPartKinds();
    // Made last, when the tables and the part kinds are in place.
    MakeReference<TmgrKeypad>(KeypadRef);
}

void RemoveKeypadKinds() {
    // The keypad list goes before the part kinds, the reverse of the installation.
    delete KeypadRef;
    KeypadRef = nullptr;
    RemoveKeypadPartKinds();
}

} // namespace objects::venue
