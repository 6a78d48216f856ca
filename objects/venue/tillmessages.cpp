#include "objects/venue/tillmessages.h"

#include "framework/db/director.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTillPrompt* TillPromptRef = nullptr;
TmgrTillPriorityMessageAction* TillPriorityMessageActionRef = nullptr;
TmgrTillPriorityMessage* TillPriorityMessageRef = nullptr;
TmgrUserDefinedMessage* UserDefinedMessageRef = nullptr;
TmgrTillMessageQueue* TillMessageQueueRef = nullptr;

namespace {
template <class O>
void shownInactive(O& o) {
    o.GUI->ShowRemovedAsInactive = true;
}
} // namespace

// ---- prompts ------------------------------------------------------------------------

const TKindDecl<TTillPrompt>& TTillPrompt::Kind() {
    using R = TTillPrompt;
    static const TKindDecl<R> k{kTillPromptTable,
                                {Column<&R::LogicalID>("LogicalID"), Column<&R::Description>("Description"),
                                 Column<&R::Definition>("Definition", 255),
                                 Column<&R::DefaultDefinition>("DefaultDefinition", 255)}};
    return k;
}

TTillPrompt::TTillPrompt() : TKindObject(TillPromptRef) { shownInactive(*this); }

bool TTillPrompt::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* p = dynamic_cast<const TTillPrompt*>(other);
    return p && p->LogicalID == LogicalID;
}

bool TTillPrompt::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TTillPromptDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrTillPrompt*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrTillPrompt::TmgrTillPrompt() : TKindManager(TillPromptRef) { shownInactive(*this); }

bool TmgrTillPrompt::Matches(const TTillPrompt& p) const {
    return Filter.LogicalIDList.isEmpty() || p.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TTillPrompt* TmgrTillPrompt::ObjectByLogicalID(qint32 n) {
    return LoadedFirstWhere([n](const TTillPrompt& p) { return p.LogicalID == n; });
}

// ---- actions ------------------------------------------------------------------------

const TKindDecl<TTillPriorityMessageAction>& TTillPriorityMessageAction::Kind() {
    using R = TTillPriorityMessageAction;
    static const TKindDecl<R> k{kTillPriorityMessageActionTable,
                                {Column<&R::Description>("Description"), Column<&R::NeedTill>("NeedTill"),
                                 Column<&R::NeedPort>("NeedPort"), Column<&R::NeedExe>("NeedExe"),
                                 Column<&R::NeedStringData>("NeedStringData")}};
    return k;
}

TTillPriorityMessageAction::TTillPriorityMessageAction() : TKindObject(TillPriorityMessageActionRef) {
    shownInactive(*this);
}

QString TTillPriorityMessageAction::DisplayString() const {
    return ID == 0 ? QStringLiteral("No Action") : Description;
}

TmgrTillPriorityMessageAction::TmgrTillPriorityMessageAction() : TKindManager(TillPriorityMessageActionRef) {
    shownInactive(*this);
}

// ---- priority messages -------------------------------------------------------------

const TKindDecl<TTillPriorityMessage>& TTillPriorityMessage::Kind() {
    using R = TTillPriorityMessage;
    static const TKindDecl<R> k{kTillPriorityMessageTable,
                                {Column<&R::LogicalID>("LogicalID"), Column<&R::Description>("Description"),
                                 Reference<&R::Action>("TillPriorityMessageActionID"), Reference<&R::Till>("TillID"),
                                 Column<&R::PortNumber>("PortNumber"), Column<&R::StringData>("StringData", 255),
                                 Column<&R::Message>("Message", 255)}};
    return k;
}

TTillPriorityMessage::TTillPriorityMessage() : TKindObject(TillPriorityMessageRef) { shownInactive(*this); }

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

void TTillPriorityMessageDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* m = dynamic_cast<TTillPriorityMessage*>(OwnerObject()); m && m->MatchByKey && m->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
        return;
    }
    TKindDB::GetWhereSQL(lines);
}

TmgrTillPriorityMessage::TmgrTillPriorityMessage() : TKindManager(TillPriorityMessageRef) { shownInactive(*this); }

TTillPriorityMessage* TmgrTillPriorityMessage::ObjectByLogicalID(qint32 n) {
    return LoadedFirstWhere([n](const TTillPriorityMessage& m) { return m.LogicalID == n; });
}

// ---- user-defined messages ---------------------------------------------------------

const TKindDecl<TUserDefinedMessage>& TUserDefinedMessage::Kind() {
    using R = TUserDefinedMessage;
    static const TKindDecl<R> k{kUserDefinedMessageTable,
                                {Column<&R::LogicalID>("LogicalID"), Column<&R::Description>("Description", 255)}};
    return k;
}

TUserDefinedMessage::TUserDefinedMessage() : TKindObject(UserDefinedMessageRef) { shownInactive(*this); }

bool TUserDefinedMessage::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* m = dynamic_cast<const TUserDefinedMessage*>(other);
    return m && m->Code == Code;
}

void TUserDefinedMessage::SetLogicalIDAsString(const QString& text) {
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    LogicalID = ok ? n : 0;
}

TmgrUserDefinedMessage::TmgrUserDefinedMessage() : TKindManager(UserDefinedMessageRef) { shownInactive(*this); }

TUserDefinedMessage* TmgrUserDefinedMessage::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TUserDefinedMessage& m) { return m.Code == code; });
}

// ---- the message queue -------------------------------------------------------------

const TKindDecl<TTillMessageQueue>& TTillMessageQueue::Kind() {
    using R = TTillMessageQueue;
    static const TKindDecl<R> k{kTillMessageQueueTable,
                                {Column<&R::TillLogicalID>("TillLogicalID"),
                                 Column<&R::MessageString>("MessageString", 0, crReadOnly),
                                 Column<&R::OrderID>("OrderID"), Column<&R::ProfileID>("ProfileID"),
                                 Column<&R::MessageDate>("MessageDate", 0, crPlain, TColumnKind::DateTime)},
                                {{}, {}, {}, {{QStringLiteral("TillLogicalID"), QStringLiteral("ProfileID")}}}};
    return k;
}

TTillMessageQueue::TTillMessageQueue() : TKindObject(TillMessageQueueRef) { shownInactive(*this); }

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

TmgrTillMessageQueue::TmgrTillMessageQueue() : TKindManager(TillMessageQueueRef) { shownInactive(*this); }

bool TmgrTillMessageQueue::Matches(const TTillMessageQueue& m) const {
    return TObjectFilter::MatchInteger(Filter.TillLogicalID, m.TillLogicalID) &&
           TObjectFilter::MatchInteger(Filter.OrderID, m.OrderID) &&
           TObjectFilter::MatchInteger(Filter.ProfileID, m.ProfileID);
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
    MakeReference<M>(ref);
}
template <class M>
void freeRef(M*& ref) {
    delete ref;
    ref = nullptr;
}
} // namespace

void InstallTillMessageKinds() {
    DeclareKindTable<TTillPrompt>();
    DeclareKindTable<TTillPriorityMessageAction>();
    DeclareKindTable<TTillPriorityMessage>();
    DeclareKindTable<TUserDefinedMessage>();
    DeclareKindTable<TTillMessageQueue>();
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
