#pragma once
// Tills (tblTill) and their ports (tblTillPort): what the update engine
// programs a till with, the till's update requests, and the lists TillRef
// and TillPortRef that every thread reads tills through.
//
// A till's update request flags live in memory until the next Save, which
// queues the kinds they ask for (through the queue's procedures) and
// clears them, also when nothing was queued. The database and FTP
// passwords are site data the tills need as they are; they are stored as
// the other texts, and no display or list text shows them.
//
// Owned objects (keypad, price level, terminal type, location stub) are set
// by ID while a row is read and load on demand, so a list load runs no
// second query while its rows are read.
//
// Threads: as bobject.h; TillRef and TillPortRef are shared and locked by
// the framework.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/keypad.h"
#include "objects/venue/locationstub.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/terminaltype.h"

namespace objects::venue {

inline const QString kTillTable = QStringLiteral("tblTill");
inline const QString kTillPortTable = QStringLiteral("tblTillPort");
inline const QString kTillOnlineTable = QStringLiteral("tblTillOnline");

// Update kinds a till's Save queues.
enum TTillUpdateKind : qint32 {
    tuRAMCode = 1,
    tuLocation = 5,
    tuKeypad = 6,
    tuTillRecord = 8,
    tuMembers = 11,
    tuRAMReset = 14,
    tuFlagFullUpdates = 18,
    tuKind19 = 19,
    tuResetPLUs = 21,
    tuSnoop = 23,
    tuPrinterText = 26,
};
inline constexpr qint32 kSnoopPriority = 150;

enum TJournalMode : uint8_t { jmOff, jmOn, jmAuto };
enum TReceiptMode : uint8_t { rmOff, rmOn, rmAuto };
enum TDrawerMode : uint8_t { dmOff, dmOn, dmAuto };
enum TKitchenMode : uint8_t { kmOff, kmOn, kmAuto };
enum TSleepMode : uint8_t { smOff, smOn };

class TTill;
class TTillPort;
class TmgrTillPort;

class TTillPortDB : public framework::bo::TKindDB<TTillPort> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTillPort : public framework::bo::TKindObject<TTillPort, TTillPortDB> {
public:
    static const framework::bo::TKindDecl<TTillPort>& Kind();
    TTillPort();
    ~TTillPort() override;
    TTill* Till = nullptr; // the owning till (not owned)
    // A till of the port's own, which Till then names (a port popped from a
    // batch keeps it after the batch is closed).
    std::shared_ptr<TTill> OwnTill;
    qint32 TillID = 0;
    qint32 ListPosition = 0;
    qint32 PortNumber = 0;
    TPortType PortType;
    qint32 BaudRate = 0;
    qint32 PDS = 0;
    qint32 Delay = 0;
    qint32 Timeout = 0;
    bool CTS = false;
    bool RTS = false;
    std::unique_ptr<TmgrTillPortCategory> Categories;
    TPortType PortType2;
    bool ErrorDetection = false;

    QString DisplayString() const override { return PortType.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Saves the row; a new, changed or removed port of an owning till then
    // queues a till-record update for every till whose ports name that till.
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // The ID written as TillID: the owning till's when it has one.
    qint32 OwnerTillID() const;

protected:
    void ClearRest() override;
};

class TfltTillPort : public framework::bo::TObjectFilter {
public:
    const TTill* Till = nullptr;
    QString PortNumberList;
    QString PortTypeIDList;
    qint32 PortTypeTillLogicalID = 0;
    qint32 PortType2TillLogicalID = 0;
    void Clear();
    // In memory the port's TillID column is compared (the ports of
    // TillPortRef have no owning till).
    bool MatchTill(const TTillPort& port) const;
    static bool MatchNumberText(const QString& list, qint32 n);
};

class TmgrTillPort : public framework::bo::TKindManager<TTillPort, TTillPortDB> {
public:
    TmgrTillPort();
    TfltTillPort Filter;

protected:
    void Added(TTillPort& port) override;
    bool Matches(const TTillPort& port) const override;
};

class TTill;

class TTillDB : public framework::bo::TKindDB<TTill> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  ORDER BY LogicalID")); }
};

class TTill : public framework::bo::TKindObject<TTill, TTillDB> {
public:
    static const framework::bo::TKindDecl<TTill>& Kind();
    TTill();
    ~TTill() override;

    qint32 LogicalID = 0;
    TLocationStub Location;
    QString Description;
    TPriceLevel DefaultPriceLevel;
    TJournalMode JournalMode = jmOff;
    TReceiptMode ReceiptMode = rmOff;
    TDrawerMode DrawerMode = dmOff;
    bool MagStripe = false;
    bool ExclusiveUpdate = false;
    TTerminalType TerminalType;
    qint32 Version = 0;
    qint32 MemoryTotal = 0;
    qint32 MemoryAvailable = 0;
    bool Snoopy = false;
    QString RAMFile;
    qint32 RAMVersion = 0;
    bool Online = false;
    // Update requests for the next Save.
    bool SendToAllTills = false;
    bool SendRAMFileChange = false;
    bool SendRAMUpdate = false;
    bool SendSnoopUpdate = false;
    bool SendResetPLUsUpdate = false;
    bool SendKeypadUpdate = false;
    bool SendTillUpdate = false;
    bool SendFullUpdate = false;
    bool SendRAMResetUpdate = false;
    bool SendKind19Update = false;
    std::unique_ptr<TmgrTillPort> Ports;
    TKitchenMode KitchenMode = kmOff;
    TSleepMode SleepMode = smOff;
    QString DB_IPAddress, DB_Name, DB_UserName, DB_Password;
    QString FTP_Address, FTP_UserName, FTP_Password;
    qint32 DoorDelay = 0;
    QString ForcedPLUs;
    bool OverrideRounding = false;
    qint32 RoundingMode = 0;
    qint32 RoundingAmount = 0;
    // Set on a till a manager with the online status gave (not a column).
    bool IncludeOnline = false;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    // The row and its ports, then the update requests (cleared in any case).
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    int GetJournalModeAsInteger() const { return JournalMode; }
    void SetJournalModeAsInteger(int n);
    int GetReceiptModeAsInteger() const { return ReceiptMode; }
    void SetReceiptModeAsInteger(int n);
    int GetDrawerModeAsInteger() const { return DrawerMode; }
    void SetDrawerModeAsInteger(int n);
    int GetKitchenModeAsInteger() const { return KitchenMode; }
    void SetKitchenModeAsInteger(int n);
    int GetSleepModeAsInteger() const { return SleepMode; }
    void SetSleepModeAsInteger(int n);

    // The till's keypad, loaded at the first call. A till holds only the
    // keypad's ID until its keypad is asked for or set.
    TKeypad& GetKeypad();
    qint32 KeypadID() const { return keypad_ ? keypad_->ID : keypadID_; }
    TPriceLevel& GetDefaultPriceLevel();
    TTerminalType& GetTerminalType();
    void SetKeypad(const TKeypad& k) { keypadObject().Assign(&k); }
    void SetDefaultPriceLevel(const TPriceLevel& p) { DefaultPriceLevel.Assign(&p); }
    void SetTerminalType(const TTerminalType& t) { TerminalType.Assign(&t); }

    // The lowest number from 100 to 1000 no till uses; false, LogicalID
    // unchanged, when every one is taken or the query failed.
    bool GenerateLogicalID();
    bool TillHasSalesInEvent(qint32 eventID);
    bool LogicalIDExistsInIDList(const QString& list) const;
    // Every own port removed, a new copy of each given port appended.
    void ReconcileNewTillPorts(const TmgrTillPort& ports);
    QString GetVersionDisplayString() const;
    void ClearUpdateRequests();

protected:
    void AssignRest(const TTill& source) override;
    void ClearRest() override;

private:
    void queueUpdateRequests();
    // The keypad object, made (not loaded) when the till has none yet.
    TKeypad& keypadObject();
    // Keeps the keypad's ID, in the keypad when there is one.
    void setKeypadID(qint32 id);
    std::unique_ptr<TKeypad> keypad_;
    qint32 keypadID_ = 0;
};

class TfltTill : public framework::bo::TObjectFilter {
public:
    qint32 EventID = 0;       // the event's ID (0: none)
    qint32 LocationID = 0;    // the location's ID (0: none)
    qint32 KeypadID = 0;
    QString LogicalIDList;
    QString DescriptionLike;
    framework::bo::TBooleanFilter LogicalID1 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter LogicalID2 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter LogicalID3 = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter Online = framework::bo::bfUnfiltered;
    qint32 MinimumVersion = 0;
    bool UseMinimumVersion = false;
    qint32 MaximumVersion = 0;
    bool UseMaximumVersion = false;
    QString IDList;
    qint32 TerminalTypeID = 0;
    qint32 KeypadGraphicID = 0;
    qint32 DepartmentID = 0;
    framework::bo::TBooleanFilter SuiteCatering = framework::bo::bfUnfiltered;
    // Resets every field; tills 2 and 3 are then left out.
    void Clear();
};

class TmgrTill : public framework::bo::TKindManager<TTill, TTillDB> {
public:
    TmgrTill();
    TfltTill Filter;
    TTill* ObjectByLogicalID(qint32 logicalID);
    TTill* ObjectByDefaultPriceLevel(const TPriceLevel& level);
    // Selects read the online state (Online) of each till.
    void IncludeOnlineStatus();
    void SortByDescription();

protected:
    void Added(TTill& till) override;
    bool Matches(const TTill& till) const override;
};

extern TmgrTill* TillRef;
extern TmgrTillPort* TillPortRef;

bool TillNameExists(qint32 id, const QString& description);
bool TillLogicalIDExists(qint32 id, qint32 logicalID);
QString TillDescriptionByLogicalID(qint32 logicalID);
qint32 TillIDByLogicalID(qint32 logicalID);
qint32 TillLocationIDByLogicalID(qint32 logicalID);
// The IDs of the tills the numbers name, in the order given; numbers that
// name no till are left out.
QString TillIDListFromLogicalIDList(const QString& list);
// Re-points the ports naming till A at till B and those naming B at A;
// true when a port named B.
bool SwapTillPortType(const TTill& a, const TTill& b);
// One queue row of the kind for every till of TillRef.
void PostTillUpdate(qint32 kind, const QString& idList);

void InstallTillKinds();
void RemoveTillKinds();

} // namespace objects::venue
