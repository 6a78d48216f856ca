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
#include "objects/venue/till.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kTillPromptTable = QStringLiteral("tblTillPrompt");
inline const QString kTillPriorityMessageActionTable = QStringLiteral("tblTillPriorityMessageAction");
inline const QString kTillPriorityMessageTable = QStringLiteral("tblTillPriorityMessage");
inline const QString kUserDefinedMessageTable = QStringLiteral("tblUserDefinedMessage");
inline const QString kTillMessageQueueTable = QStringLiteral("tblTillMessageQueue");

// ---- prompts

class TTillPrompt : public TBASEObject {
public:
    TTillPrompt();
    qint32 LogicalID = 0;
    QString Description;
    QString Definition;
    QString DefaultDefinition;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TTillPromptDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kTillPromptTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TfltTillPrompt : public TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrTillPrompt : public TBASEObjectManagerOf<TTillPrompt> {
public:
    TmgrTillPrompt();
    TfltTillPrompt Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
    TTillPrompt* ObjectByLogicalID(qint32 logicalID);
};

// ---- priority message actions and messages

class TTillPriorityMessageAction : public TBASEObject {
public:
    TTillPriorityMessageAction();
    QString Description;
    bool NeedTill = false;
    bool NeedPort = false;
    bool NeedExe = false;
    bool NeedStringData = false;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    // "No Action" for action 0.
    QString DisplayString() const override;
    bool ObjectMatch(const TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
};

class TTillPriorityMessageActionDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kTillPriorityMessageActionTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrTillPriorityMessageAction : public TBASEObjectManagerOf<TTillPriorityMessageAction> {
public:
    TmgrTillPriorityMessageAction();
    void LoadFromReferenceObject(const TBASEObject* object) override { Add()->Assign(object); }
};

class TTillPriorityMessage : public TBASEObject {
public:
    TTillPriorityMessage();
    qint32 LogicalID = 0;
    QString Description;
    TTillPriorityMessageAction Action;
    TTill Till;
    qint32 PortNumber = 0;
    QString StringData;
    QString Message;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    // The action and till out of their references (ID 0 loads nothing).
    TTillPriorityMessageAction& GetAction();
    TTill& GetTill();
};

class TTillPriorityMessageDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kTillPriorityMessageTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereSQL(TSQLStrings& lines) override;
};

class TmgrTillPriorityMessage : public TBASEObjectManagerOf<TTillPriorityMessage> {
public:
    TmgrTillPriorityMessage();
    void LoadFromReferenceObject(const TBASEObject* object) override { Add()->Assign(object); }
    TTillPriorityMessage* ObjectByLogicalID(qint32 logicalID);
};

// ---- user-defined messages

class TUserDefinedMessage : public TBASEObject {
public:
    TUserDefinedMessage();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
};

class TUserDefinedMessageDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kUserDefinedMessageTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
};

class TmgrUserDefinedMessage : public TBASEObjectManagerOf<TUserDefinedMessage> {
public:
    TmgrUserDefinedMessage();
    void LoadFromReferenceObject(const TBASEObject* object) override { Add()->Assign(object); }
    TUserDefinedMessage* ObjectByCode(const QString& code);
};

// ---- the message queue

class TTillMessageQueue : public TBASEObject {
public:
    TTillMessageQueue();
    qint32 TillLogicalID = 0;
    QByteArray MessageString;
    qint32 OrderID = 0;
    qint32 ProfileID = 0;
    double MessageDate = 0;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return QString::fromLatin1(MessageString); }
    // The row, then (unless removed) its bytes, in one transaction.
    void Save() override;
};

class TTillMessageQueueDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kTillMessageQueueTable; }
    // The columns of insert and update; selects add MessageString.
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void GetSelectSQL(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void GetOrderSQL(TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by OrderID  ")); }

private:
    bool selecting_ = false;
};

class TfltTillMessageQueue : public TObjectFilter {
public:
    qint32 TillLogicalID = 0;
    qint32 OrderID = 0;
    qint32 ProfileID = 0;
    void Clear() { TillLogicalID = OrderID = ProfileID = 0; }
};

class TmgrTillMessageQueue : public TBASEObjectManagerOf<TTillMessageQueue> {
public:
    TmgrTillMessageQueue();
    TfltTillMessageQueue Filter;
    void LoadFromReferenceObject(const TBASEObject* object) override;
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
