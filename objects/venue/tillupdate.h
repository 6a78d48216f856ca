#pragma once
// The till update queue (tblTillUpdate) as business objects: a row says one
// till needs one kind of update, with its payload, a priority and whether
// it is being sent. The update handler reads the rows Priority DESC, ID.
//
// The payload (IDList) is bytes behind one accessor: a receipt's decoded
// printer codes may hold any byte 0x00-0xFF, which only a byte column
// (BLOB / bytea) keeps on both engines. Number payloads (ID lists, flags)
// are decimal text and are also written to the Data text column the
// queue's procedures fill; a row read back answers the IDList column when
// it holds bytes, else the Data text.
//
// Receipts: TillUpdateSendReceipt cuts a text into kind-26 rows of at most
// 1023 characters behind the printer's digit, never splitting a backslash
// escape, all rows of one receipt saved in one transaction. The printer
// number is one digit on the till (0-9): any other number queues nothing
// and leaves a line in the log, as does a remote-till port whose till
// number names no till.
//
// Threads: as bobject.h; TillUpdateRef is shared.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/till.h"

namespace objects::venue {

inline const QString kTillUpdateTable = QStringLiteral("tblTillUpdate");
inline constexpr qint32 kReceiptPriority = 150;
inline constexpr int kReceiptChunk = 1023;

class TTillUpdate;

class TTillUpdateDB : public framework::bo::TKindDB<TTillUpdate> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override {
        return framework::db::TIDGenerationType::itAutoNumberIdentity;
    }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    // "ORDER BY Priority DESC, ID", then the TopCount limit.
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillUpdate : public framework::bo::TKindObject<TTillUpdate, TTillUpdateDB> {
public:
    // The payload is written to IDList or Data as TillUpdatePayloadColumns
    // places it; Created is the time of the write.
    static const framework::bo::TKindDecl<TTillUpdate>& Kind();
    TTillUpdate();
    // Read from tblTill (not the reference) when asked for: GetTill.
    TTill Till;
    qint32 UpdateTypeID = 0;
    bool Updating = false;
    QByteArray IDList;
    QString ExtraData;
    QString ExtraData2;
    qint32 Priority = 0;

    TTill& GetTill();
    QString DisplayString() const override { return Till.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    bool TillIDExistsInIDList(const QString& list) const;
    // The till's location's price levels as numbers into ExtraData; both
    // texts unchanged for a till without a location.
    void DetermineExtraData();
    // The payload as text (Latin-1, one character a byte).
    QString IDListText() const { return QString::fromLatin1(IDList); }
};

class TfltTillUpdate : public framework::bo::TObjectFilter {
public:
    QString TillIDList;
    framework::bo::TBooleanFilter Updating = framework::bo::bfUnfiltered;
    qint32 TopCount = 0;
    qint32 MinimumPriority = 0;
    qint32 MaximumPriority = 0;
    void Clear() {
        TillIDList.clear();
        Updating = framework::bo::bfUnfiltered;
        TopCount = MinimumPriority = MaximumPriority = 0;
    }
};

class TmgrTillUpdate : public framework::bo::TKindManager<TTillUpdate, TTillUpdateDB> {
public:
    TmgrTillUpdate();
    TfltTillUpdate Filter;
    TTillUpdate* ObjectByTillAndType(const TTill& till, qint32 kind);
    void SortByPriorityDesc();

protected:
    bool Matches(const TTillUpdate& u) const override;
};

extern TmgrTillUpdate* TillUpdateRef;

// See the header's contract for the receipt rules. True unless the queue
// refused a receipt's rows (nothing of that receipt is then queued).
bool TillUpdateSendReceipt(TTill& till, const QString& text, bool searchPorts, bool stopAtFirst, int printer);
// The receipt's rows for one till and printer, built and not saved (the
// chunks as TillUpdateSendReceipt cuts them); none for an empty text or a
// printer outside 0-9.
std::vector<std::unique_ptr<TTillUpdate>> ReceiptRows(const TTill& till, const QString& text, int printer);
// One row for every till of every suite-catering location.
void TillUpdateSuiteCateringLocations(qint32 kind, qint32 priority, const QString& idList);
// Each "\hh" of two hex digits becomes the character of that code; lines
// end in CR LF.
QString GetPrinterExcapeCharacterText(const QString& text);

// A queued row names its till: true when a row other than ID is queued for
// a till of that description.
bool TillUpdateNameExists(qint32 id, const QString& description);

// Where a saved row keeps its payload: a number payload (decimal digits,
// commas, blanks, minus) as text in Data, any other as bytes in IDList.
struct TTillUpdatePayload {
    QByteArray bytes;
    QString text;
};
TTillUpdatePayload TillUpdatePayloadColumns(const QByteArray& payload);

// The queue's procedures (sp_tblTillUpdate_*), the one body of each in the
// process: the queueing ones keep their text payload in Data and let the
// table number their rows, as a saved TTillUpdate is numbered; a row that
// is not stored fails the call.
void RegisterTillUpdateProcedures();

void InstallTillUpdateKind();
void RemoveTillUpdateKind();

} // namespace objects::venue
