#pragma once
// Texts and messages to and from the tills: till prompts (tblTillPrompt),
// the fixed priority-message actions (tblTillPriorityMessageAction), the
// priority messages a till raises by number (tblTillPriorityMessage),
// user-defined messages (tblUserDefinedMessage) and the till message queue
// (tblTillMessageQueue), binary blocks a till sent that are kept to send
// back.
//
// A queue row's MessageString is bytes (any byte, zero included) written by
// its own bound statement; the row and its bytes are saved in one
// transaction, so a row never stands without the block it was saved with.
// Deleting a row runs no bytes update.
//
// Threads: as bobject.h; the five references are shared.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/till.h"

namespace objects::venue {

inline const QString kTillPromptTable = QStringLiteral("tblTillPrompt");
inline const QString kTillPriorityMessageActionTable = QStringLiteral("tblTillPriorityMessageAction");
inline const QString kTillPriorityMessageTable = QStringLiteral("tblTillPriorityMessage");
inline const QString kUserDefinedMessageTable = QStringLiteral("tblUserDefinedMessage");
inline const QString kTillMessageQueueTable = QStringLiteral("tblTillMessageQueue");

// ---- prompts

class TTillPrompt;

class TTillPromptDB : public framework::bo::TKindDB<TTillPrompt> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillPrompt : public framework::bo::TKindObject<TTillPrompt, TTillPromptDB> {
public:
    static const framework::bo::TKindDecl<TTillPrompt>& Kind();
    TTillPrompt();
    qint32 LogicalID = 0;
    QString Description;
    QString Definition;
    QString DefaultDefinition;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TfltTillPrompt : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrTillPrompt : public framework::bo::TKindManager<TTillPrompt, TTillPromptDB> {
public:
    TmgrTillPrompt();
    TfltTillPrompt Filter;
    TTillPrompt* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TTillPrompt& p) const override;
};

// ---- priority message actions and messages

class TTillPriorityMessageAction : public framework::bo::TKindObject<TTillPriorityMessageAction> {
public:
    static const framework::bo::TKindDecl<TTillPriorityMessageAction>& Kind();
    TTillPriorityMessageAction();
    QString Description;
    bool NeedTill = false;
    bool NeedPort = false;
    bool NeedExe = false;
    bool NeedStringData = false;
    // "No Action" for action 0.
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
};

class TmgrTillPriorityMessageAction : public framework::bo::TKindManager<TTillPriorityMessageAction> {
public:
    TmgrTillPriorityMessageAction();
};

class TTillPriorityMessage;

class TTillPriorityMessageDB : public framework::bo::TKindDB<TTillPriorityMessage> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillPriorityMessage : public framework::bo::TKindObject<TTillPriorityMessage, TTillPriorityMessageDB> {
public:
    static const framework::bo::TKindDecl<TTillPriorityMessage>& Kind();
    TTillPriorityMessage();
    qint32 LogicalID = 0;
    QString Description;
    TTillPriorityMessageAction Action;
    TTill Till;
    qint32 PortNumber = 0;
    QString StringData;
    QString Message;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    // The action and till out of their references (ID 0 loads nothing).
    TTillPriorityMessageAction& GetAction();
    TTill& GetTill();
};

class TmgrTillPriorityMessage : public framework::bo::TKindManager<TTillPriorityMessage, TTillPriorityMessageDB> {
public:
    TmgrTillPriorityMessage();
    TTillPriorityMessage* ObjectByLogicalID(qint32 logicalID);
};

// ---- user-defined messages

class TUserDefinedMessage : public framework::bo::TKindObject<TUserDefinedMessage> {
public:
    static const framework::bo::TKindDecl<TUserDefinedMessage>& Kind();
    TUserDefinedMessage();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);

protected:
    void AssignRest(const TUserDefinedMessage& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrUserDefinedMessage : public framework::bo::TKindManager<TUserDefinedMessage> {
public:
    TmgrUserDefinedMessage();
    TUserDefinedMessage* ObjectByCode(const QString& code);
};

// ---- the message queue

class TTillMessageQueue;

class TTillMessageQueueDB : public framework::bo::TKindDB<TTillMessageQueue> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by OrderID  ")); }
};

class TTillMessageQueue : public framework::bo::TKindObject<TTillMessageQueue, TTillMessageQueueDB> {
public:
    // MessageString is selected with the row and written by Save's own
    // statement.
    static const framework::bo::TKindDecl<TTillMessageQueue>& Kind();
    TTillMessageQueue();
    qint32 TillLogicalID = 0;
    QByteArray MessageString;
    qint32 OrderID = 0;
    qint32 ProfileID = 0;
    double MessageDate = 0;
    QString DisplayString() const override { return QString::fromLatin1(MessageString); }
    // The row, then (unless removed) its bytes, in one transaction.
    void Save() override;
};

class TfltTillMessageQueue : public framework::bo::TObjectFilter {
public:
    qint32 TillLogicalID = 0;
    qint32 OrderID = 0;
    qint32 ProfileID = 0;
    void Clear() { TillLogicalID = OrderID = ProfileID = 0; }
};

class TmgrTillMessageQueue : public framework::bo::TKindManager<TTillMessageQueue, TTillMessageQueueDB> {
public:
    TmgrTillMessageQueue();
    TfltTillMessageQueue Filter;

protected:
    bool Matches(const TTillMessageQueue& m) const override;
};

extern TmgrTillPrompt* TillPromptRef;
extern TmgrTillPriorityMessageAction* TillPriorityMessageActionRef;
extern TmgrTillPriorityMessage* TillPriorityMessageRef;
extern TmgrUserDefinedMessage* UserDefinedMessageRef;
extern TmgrTillMessageQueue* TillMessageQueueRef;

bool TillPriorityMessageDescriptionExists(qint32 id, const QString& description);
bool TillPriorityMessageLogicalIDExists(qint32 id, qint32 logicalID);
bool UserDefinedMessageNameExists(qint32 id, const QString& description);
bool UserDefinedMessageLogicalIDExists(qint32 id, qint32 logicalID);

void InstallTillMessageKinds();
void RemoveTillMessageKinds();

} // namespace objects::venue
