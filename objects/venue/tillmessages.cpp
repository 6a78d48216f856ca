#include "objects/venue/tillmessages.h"

#include "framework/db/director.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrTillPrompt* TillPromptRef = nullptr;
TmgrTillPriorityMessageAction* TillPriorityMessageActionRef = nullptr;
TmgrTillPriorityMessage* TillPriorityMessageRef = nullptr;
TmgrUserDefinedMessage* UserDefinedMessageRef = nullptr;
TmgrTillMessageQueue* TillMessageQueueRef = nullptr;

namespace {
template <class O, class M>
void cached(O& o, M* ref) {
    o.GUI->ShowRemovedAsInactive = true;
    o.ReferenceManager = ref;
    o.LoadFromReferenceFlag = ref != nullptr;
}

template <class T, class P>
T* firstIn(TBASEObjectManager& m, P pick) {
    m.Load();
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (pick(*static_cast<T*>(o.get())))
            return static_cast<T*>(o.get());
    return nullptr;
}

void columns(TSQLStrings& lines, std::initializer_list<const char*> names) {
    lines.Clear();
    for (const char* c : names)
        lines.Add(QLatin1String(c));
}
} // namespace

// ---- prompts ------------------------------------------------------------------------

TTillPrompt::TTillPrompt() {
    DB = std::make_unique<TTillPromptDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPromptRef);
}

void TTillPrompt::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTillPrompt*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        Definition = s->Definition;
        DefaultDefinition = s->DefaultDefinition;
    }
}

void TTillPrompt::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    Definition.clear();
    DefaultDefinition.clear();
}

bool TTillPrompt::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* p = dynamic_cast<const TTillPrompt*>(other);
    return p && p->LogicalID == LogicalID;
}

bool TTillPrompt::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TTillPromptDB::SetFieldStrings(TSQLStrings& lines) {
    columns(lines, {"LogicalID", "Description", "Definition", "DefaultDefinition"});
}

void TTillPromptDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TTillPrompt*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(p->LogicalID));
    lines.AddValue(SqlText(p->Description));
    lines.AddValue(SqlText(p->Definition));
    lines.AddValue(SqlText(p->DefaultDefinition));
}

void TTillPromptDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* p = static_cast<TTillPrompt*>(OwnerObject());
    p->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    p->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    p->Definition = q.FieldByName(QStringLiteral("Definition")).AsString();
    p->DefaultDefinition = q.FieldByName(QStringLiteral("DefaultDefinition")).AsString();
}

void TTillPromptDB::NextObject(TBASEQuery& q) { static_cast<TmgrTillPrompt*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TTillPromptDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTillPrompt*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrTillPrompt::TmgrTillPrompt() {
    DB = std::make_unique<TTillPromptDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPromptRef);
}

void TmgrTillPrompt::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TTillPrompt*>(object);
    if (p && (Filter.LogicalIDList.isEmpty() || p->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        Add()->Assign(p);
}

TTillPrompt* TmgrTillPrompt::ObjectByLogicalID(qint32 n) {
    return firstIn<TTillPrompt>(*this, [n](const TTillPrompt& p) { return p.LogicalID == n; });
}

// ---- actions ------------------------------------------------------------------------

TTillPriorityMessageAction::TTillPriorityMessageAction() {
    DB = std::make_unique<TTillPriorityMessageActionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPriorityMessageActionRef);
}

void TTillPriorityMessageAction::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTillPriorityMessageAction*>(source)) {
        Description = s->Description;
        NeedTill = s->NeedTill;
        NeedPort = s->NeedPort;
        NeedExe = s->NeedExe;
        NeedStringData = s->NeedStringData;
    }
}

void TTillPriorityMessageAction::Clear() {
    TBASEObject::Clear();
    Description.clear();
    NeedTill = NeedPort = NeedExe = NeedStringData = false;
}

QString TTillPriorityMessageAction::DisplayString() const {
    return ID == 0 ? QStringLiteral("No Action") : Description;
}

void TTillPriorityMessageActionDB::SetFieldStrings(TSQLStrings& lines) {
    columns(lines, {"Description", "NeedTill", "NeedPort", "NeedExe", "NeedStringData"});
}

void TTillPriorityMessageActionDB::SetObjectStrings(TSQLStrings& lines) {
    auto* a = static_cast<TTillPriorityMessageAction*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(a->Description));
    lines.AddValue(SqlBool(a->NeedTill));
    lines.AddValue(SqlBool(a->NeedPort));
    lines.AddValue(SqlBool(a->NeedExe));
    lines.AddValue(SqlBool(a->NeedStringData));
}

void TTillPriorityMessageActionDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* a = static_cast<TTillPriorityMessageAction*>(OwnerObject());
    a->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    a->NeedTill = q.FieldByName(QStringLiteral("NeedTill")).AsBoolean();
    a->NeedPort = q.FieldByName(QStringLiteral("NeedPort")).AsBoolean();
    a->NeedExe = q.FieldByName(QStringLiteral("NeedExe")).AsBoolean();
    a->NeedStringData = q.FieldByName(QStringLiteral("NeedStringData")).AsBoolean();
}

void TTillPriorityMessageActionDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrTillPriorityMessageAction*>(OwnerManager())->Add()->DB->LoadObject(q);
}

TmgrTillPriorityMessageAction::TmgrTillPriorityMessageAction() {
    DB = std::make_unique<TTillPriorityMessageActionDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPriorityMessageActionRef);
}

// ---- priority messages -------------------------------------------------------------

TTillPriorityMessage::TTillPriorityMessage() {
    DB = std::make_unique<TTillPriorityMessageDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPriorityMessageRef);
}

void TTillPriorityMessage::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTillPriorityMessage*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        Action.Assign(&s->Action);
        Till.Assign(&s->Till);
        PortNumber = s->PortNumber;
        StringData = s->StringData;
        Message = s->Message;
    }
}

void TTillPriorityMessage::Clear() {
    TBASEObject::Clear();
    LogicalID = PortNumber = 0;
    Description.clear();
    Action.Clear();
    Till.Clear();
    StringData.clear();
    Message.clear();
}

bool TTillPriorityMessage::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* m = dynamic_cast<const TTillPriorityMessage*>(other);
    return m && m->LogicalID == LogicalID;
}

TTillPriorityMessageAction& TTillPriorityMessage::GetAction() {
    if (!Action.DB->IsLoaded() && Action.ID != 0)
        Action.Load();
    return Action;
}

TTill& TTillPriorityMessage::GetTill() {
    if (!Till.DB->IsLoaded() && Till.ID != 0)
        Till.Load();
    return Till;
}

void TTillPriorityMessageDB::SetFieldStrings(TSQLStrings& lines) {
    columns(lines, {"LogicalID", "Description", "TillPriorityMessageActionID", "TillID", "PortNumber", "StringData",
                    "Message"});
}

void TTillPriorityMessageDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TTillPriorityMessage*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->LogicalID));
    lines.AddValue(SqlText(m->Description));
    lines.AddValue(SqlInt(m->Action.ID));
    lines.AddValue(SqlInt(m->Till.ID));
    lines.AddValue(SqlInt(m->PortNumber));
    lines.AddValue(SqlText(m->StringData));
    lines.AddValue(SqlText(m->Message));
}

void TTillPriorityMessageDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TTillPriorityMessage*>(OwnerObject());
    m->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    m->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    m->PortNumber = q.FieldByName(QStringLiteral("PortNumber")).AsInteger();
    m->StringData = q.FieldByName(QStringLiteral("StringData")).AsString();
    m->Message = q.FieldByName(QStringLiteral("Message")).AsString();
    m->Action.Clear();
    m->Action.ID = q.FieldByName(QStringLiteral("TillPriorityMessageActionID")).AsInteger();
    m->Till.Clear();
    m->Till.ID = q.FieldByName(QStringLiteral("TillID")).AsInteger();
}

void TTillPriorityMessageDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrTillPriorityMessage*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TTillPriorityMessageDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* m = dynamic_cast<TTillPriorityMessage*>(OwnerObject()); m && m->MatchByKey && m->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

TmgrTillPriorityMessage::TmgrTillPriorityMessage() {
    DB = std::make_unique<TTillPriorityMessageDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillPriorityMessageRef);
}

TTillPriorityMessage* TmgrTillPriorityMessage::ObjectByLogicalID(qint32 n) {
    return firstIn<TTillPriorityMessage>(*this, [n](const TTillPriorityMessage& m) { return m.LogicalID == n; });
}

// ---- user-defined messages ---------------------------------------------------------

TUserDefinedMessage::TUserDefinedMessage() {
    DB = std::make_unique<TUserDefinedMessageDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, UserDefinedMessageRef);
}

void TUserDefinedMessage::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TUserDefinedMessage*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Description = s->Description;
    }
}

void TUserDefinedMessage::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
}

bool TUserDefinedMessage::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* m = dynamic_cast<const TUserDefinedMessage*>(other);
    return m && m->Code == Code;
}

void TUserDefinedMessage::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

void TUserDefinedMessageDB::SetFieldStrings(TSQLStrings& lines) { columns(lines, {"LogicalID", "Description"}); }

void TUserDefinedMessageDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TUserDefinedMessage*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->LogicalID));
    lines.AddValue(SqlText(m->Description));
}

void TUserDefinedMessageDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TUserDefinedMessage*>(OwnerObject());
    m->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    m->Description = q.FieldByName(QStringLiteral("Description")).AsString();
}

void TUserDefinedMessageDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrUserDefinedMessage*>(OwnerManager())->Add()->DB->LoadObject(q);
}

TmgrUserDefinedMessage::TmgrUserDefinedMessage() {
    DB = std::make_unique<TUserDefinedMessageDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, UserDefinedMessageRef);
}

TUserDefinedMessage* TmgrUserDefinedMessage::ObjectByCode(const QString& code) {
    return firstIn<TUserDefinedMessage>(*this, [&](const TUserDefinedMessage& m) { return m.Code == code; });
}

// ---- the message queue -------------------------------------------------------------

TTillMessageQueue::TTillMessageQueue() {
    DB = std::make_unique<TTillMessageQueueDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillMessageQueueRef);
}

void TTillMessageQueue::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TTillMessageQueue*>(source)) {
        TillLogicalID = s->TillLogicalID;
        MessageString = s->MessageString;
        OrderID = s->OrderID;
        ProfileID = s->ProfileID;
        MessageDate = s->MessageDate;
    }
}

void TTillMessageQueue::Clear() {
    TBASEObject::Clear();
    TillLogicalID = OrderID = ProfileID = 0;
    MessageString.clear();
    MessageDate = 0;
}

void TTillMessageQueue::Save() {
    const bool removed = IsRemoved();
    const qint32 idBefore = ID;
    const bool ok = InOneTransaction(*DB, [&] {
        TBASEObject::Save();
        if (DB->IsSaveErr())
            return false;
        if (removed)
            return true;
        TQtDatabaseDirector* d = QtDirectorOf(*DB);
        auto q = d ? d->Run(QStringLiteral("UPDATE ") + DB->TableName() + QStringLiteral(" set MessageString = ? where ID = ?"),
                            {SqlBlob(MessageString), SqlInt(ID)})
                   : nullptr;
        return q && q->IsSuccessful();
    });
    if (!ok) {
        if (idBefore == 0)
            ID = 0;
        DB->State = psSaveErr;
        if (TillMessageQueueRef)
            TillMessageQueueRef->MarkForReload();
    }
}

void TTillMessageQueueDB::SetFieldStrings(TSQLStrings& lines) {
    if (selecting_)
        columns(lines, {"TillLogicalID", "MessageString", "OrderID", "ProfileID", "MessageDate"});
    else
        columns(lines, {"TillLogicalID", "OrderID", "ProfileID", "MessageDate"});
}

void TTillMessageQueueDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TTillMessageQueue*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->TillLogicalID));
    lines.AddValue(SqlInt(m->OrderID));
    lines.AddValue(SqlInt(m->ProfileID));
    lines.AddValue(SqlDate(m->MessageDate));
}

void TTillMessageQueueDB::GetSelectSQL(TSQLStrings& lines) {
    selecting_ = true;
    GetSelectSQLFromFields(lines);
    selecting_ = false;
}

void TTillMessageQueueDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TTillMessageQueue*>(OwnerObject());
    m->TillLogicalID = q.FieldByName(QStringLiteral("TillLogicalID")).AsInteger();
    m->MessageString = q.FieldByName(QStringLiteral("MessageString")).AsBytes();
    m->OrderID = q.FieldByName(QStringLiteral("OrderID")).AsInteger();
    m->ProfileID = q.FieldByName(QStringLiteral("ProfileID")).AsInteger();
    m->MessageDate = q.FieldByName(QStringLiteral("MessageDate")).AsDateTime();
}

void TTillMessageQueueDB::NextObject(TBASEQuery& q) {
    static_cast<TmgrTillMessageQueue*>(OwnerManager())->Add()->DB->LoadObject(q);
}

void TTillMessageQueueDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTillMessageQueue*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.TillLogicalID != 0)
        lines.Add(QStringLiteral("  TillLogicalID = ?"), {SqlInt(m->Filter.TillLogicalID)});
    if (m->Filter.OrderID != 0)
        lines.Add(QStringLiteral("  OrderID = ?"), {SqlInt(m->Filter.OrderID)});
    if (m->Filter.ProfileID != 0)
        lines.Add(QStringLiteral("  ProfileID = ?"), {SqlInt(m->Filter.ProfileID)});
}

TmgrTillMessageQueue::TmgrTillMessageQueue() {
    DB = std::make_unique<TTillMessageQueueDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    cached(*this, TillMessageQueueRef);
}

void TmgrTillMessageQueue::LoadFromReferenceObject(const TBASEObject* object) {
    auto* m = dynamic_cast<const TTillMessageQueue*>(object);
    if (!m || !TObjectFilter::MatchInteger(Filter.TillLogicalID, m->TillLogicalID) ||
        !TObjectFilter::MatchInteger(Filter.OrderID, m->OrderID) ||
        !TObjectFilter::MatchInteger(Filter.ProfileID, m->ProfileID))
        return;
    Add()->Assign(m);
}

// ---- unit functions ----------------------------------------------------------------

bool TillPriorityMessageDescriptionExists(qint32 id, const QString& description) {
    TTillPriorityMessage probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool TillPriorityMessageLogicalIDExists(qint32 id, qint32 logicalID) {
    TTillPriorityMessage probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool UserDefinedMessageNameExists(qint32 id, const QString& description) {
    TUserDefinedMessage probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool UserDefinedMessageLogicalIDExists(qint32 id, qint32 logicalID) {
    TUserDefinedMessage probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

namespace {
template <class M>
void makeRef(M*& ref) {
    if (!ref) {
        ref = new M();
        ref->SetAsReference();
    }
}
template <class M>
void freeRef(M*& ref) {
    delete ref;
    ref = nullptr;
}
} // namespace

void InstallTillMessageKinds() {
    using K = TColumnKind;
    const auto I = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Integer}; };
    const auto T = [](const char* n, int w = 50) { return TColumnDecl{QLatin1String(n), K::Text, w}; };
    const auto Y = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Flag}; };
    DeclareMergedTable({kTillPromptTable, {I("LogicalID"), T("Description"), T("Definition", 255), T("DefaultDefinition", 255)}, {}});
    DeclareMergedTable({kTillPriorityMessageActionTable,
                        {T("Description"), Y("NeedTill"), Y("NeedPort"), Y("NeedExe"), Y("NeedStringData")},
                        {}});
    DeclareMergedTable({kTillPriorityMessageTable,
                        {I("LogicalID"), T("Description"), I("TillPriorityMessageActionID"), I("TillID"),
                         I("PortNumber"), T("StringData", 255), T("Message", 255)},
                        {}});
    DeclareMergedTable({kUserDefinedMessageTable, {I("LogicalID"), T("Description", 255)}, {}});
    DeclareMergedTable({kTillMessageQueueTable,
                        {I("TillLogicalID"), {QStringLiteral("MessageString"), K::Blob}, I("OrderID"), I("ProfileID"),
                         {QStringLiteral("MessageDate"), K::DateTime}},
                        {},
                        {{QStringLiteral("TillLogicalID"), QStringLiteral("ProfileID")}}});
    makeRef(TillPromptRef);
    makeRef(TillPriorityMessageActionRef);
    makeRef(TillPriorityMessageRef);
    makeRef(UserDefinedMessageRef);
    makeRef(TillMessageQueueRef);
}

void RemoveTillMessageKinds() {
    freeRef(TillMessageQueueRef);
    freeRef(UserDefinedMessageRef);
    freeRef(TillPriorityMessageRef);
    freeRef(TillPriorityMessageActionRef);
    freeRef(TillPromptRef);
}

} // namespace objects::venue
