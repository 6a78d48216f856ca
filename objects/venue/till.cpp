#include "objects/venue/till.h"

#include <utility>

#include <QScopeGuard>

#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/columnsinorder.h"
#include "objects/venue/location.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/tillversion.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrTill* TillRef = nullptr;
TmgrTillPort* TillPortRef = nullptr;

namespace {
TdsdZavarUviager* queueSource() { return ApplicationDatasource(); }

QString trimmedBlanks(const QString& s) {
    int b = 0, e = int(s.size());
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

template <class E>
void setMode(E& mode, int n, int highest) {
    if (n >= 0 && n <= highest)
        mode = E(n);
}
} // namespace

// ---- ports -----------------------------------------------------------------

TTillPort::TTillPort() {
    DB = std::make_unique<TTillPortDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TTillPort::~TTillPort() = default;

qint32 TTillPort::OwnerTillID() const { return Till && Till->ID != 0 ? Till->ID : TillID; }

void TTillPort::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTillPort*>(source);
    if (!s)
        return;
    TillID = s->TillID;
    ListPosition = s->ListPosition;
    PortNumber = s->PortNumber;
    PortType.Assign(&s->PortType);
    BaudRate = s->BaudRate;
    PDS = s->PDS;
    Delay = s->Delay;
    Timeout = s->Timeout;
    CTS = s->CTS;
    RTS = s->RTS;
    PortType2.Assign(&s->PortType2);
    ErrorDetection = s->ErrorDetection;
}

void TTillPort::Clear() {
    TBASEObject::Clear();
    Till = nullptr;
    TillID = ListPosition = PortNumber = BaudRate = PDS = Delay = Timeout = 0;
    CTS = RTS = ErrorDetection = false;
    PortType.Clear();
    PortType2.Clear();
    if (Categories)
        Categories->Clear();
}

void TTillPort::Save() {
    const bool wasLoaded = DB->IsLoaded();
    TBASEObject::Save();
    if (TillPortRef)
        TillPortRef->MarkForReload();
    if (wasLoaded || !Till || Till->LogicalID <= 0)
        return;
    TmgrTillPort naming;
    naming.ReferenceManager = TillPortRef;
    naming.LoadFromReferenceFlag = TillPortRef != nullptr;
    naming.Filter.PortTypeTillLogicalID = Till->LogicalID;
    naming.Load();
    TdsdZavarUviager* ds = queueSource();
    if (!ds)
        return;
    auto g = naming.LockList();
    for (const auto& o : naming.GetList())
        ds->StoredProc_sp_tblTillUpdate_AddTill(static_cast<TTillPort*>(o.get())->TillID, tuTillRecord, QString());
}

void TTillPort::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Categories = std::make_unique<TmgrTillPortCategory>();
    Categories->TillPort = this;
}

void TTillPort::DestroySubjects() {
    Categories.reset();
    TBASEObject::DestroySubjects();
}

void TTillPort::LoadSubjects() {
    if (Categories) {
        Categories->DB->DirectorCode = DB->DirectorCode;
        Categories->Load();
    }
    TBASEObject::LoadSubjects();
}

void TTillPort::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TTillPort*>(source);
    if (Categories && s && s->Categories)
        Categories->Assign(s->Categories.get());
    TBASEObject::AssignSubjects(source);
}

void TTillPort::SaveSubjects() {
    if (!Categories)
        return;
    Categories->TillPort = this;
    {
        auto g = Categories->LockList();
        for (const auto& o : Categories->GetList())
            static_cast<TTillPortCategory*>(o.get())->TillPort = this;
    }
    Categories->Save();
}

void TTillPort::SetSubjectsNew() {
    if (Categories)
        Categories->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TTillPort::SetSubjectsRemoved() {
    if (Categories)
        Categories->SetAllRemoved();
}

void TTillPortDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"TillID", "ListPosition", "PortNumber", "PortTypeID", "BaudRate", "PDS", "Delay", "TimeOut",
                          "CTS", "RTS", "PortType2ID", "ErrorDetection"})
        lines.Add(QLatin1String(c));
}

void TTillPortDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TTillPort*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(p->OwnerTillID()));
    lines.AddValue(SqlInt(p->ListPosition));
    lines.AddValue(SqlInt(p->PortNumber));
    lines.AddValue(SqlInt(p->PortType.ID));
    lines.AddValue(SqlInt(p->BaudRate));
    lines.AddValue(SqlInt(p->PDS));
    lines.AddValue(SqlInt(p->Delay));
    lines.AddValue(SqlInt(p->Timeout));
    lines.AddValue(SqlBool(p->CTS));
    lines.AddValue(SqlBool(p->RTS));
    lines.AddValue(SqlInt(p->PortType2.ID));
    lines.AddValue(SqlBool(p->ErrorDetection));
}

void TTillPortDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* p = static_cast<TTillPort*>(OwnerObject());
    p->PortType.DB->DirectorCode = DirectorCode;
    p->TillID = q.FieldByName(QStringLiteral("TillID")).AsInteger();
    p->ListPosition = q.FieldByName(QStringLiteral("ListPosition")).AsInteger();
    p->PortNumber = q.FieldByName(QStringLiteral("PortNumber")).AsInteger();
    p->PortType.ID = q.FieldByName(QStringLiteral("PortTypeID")).AsInteger();
    p->BaudRate = q.FieldByName(QStringLiteral("BaudRate")).AsInteger();
    p->PDS = q.FieldByName(QStringLiteral("PDS")).AsInteger();
    p->Delay = q.FieldByName(QStringLiteral("Delay")).AsInteger();
    p->Timeout = q.FieldByName(QStringLiteral("TimeOut")).AsInteger();
    p->CTS = q.FieldByName(QStringLiteral("CTS")).AsBoolean();
    p->RTS = q.FieldByName(QStringLiteral("RTS")).AsBoolean();
    p->PortType2.ID = q.FieldByName(QStringLiteral("PortType2ID")).AsInteger();
    p->ErrorDetection = q.FieldByName(QStringLiteral("ErrorDetection")).AsBoolean();
}

void TTillPortDB::NextObject(TBASEQuery& q) { static_cast<TmgrTillPort*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TTillPortDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TTillPortDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrTillPort*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.Till)
        lines.Add(QStringLiteral("  TillID = ?"), {SqlInt(m->Filter.Till->ID)});
    AddNumberListCondition(*this, lines, QStringLiteral("PortNumber"), m->Filter.PortNumberList);
    AddNumberListCondition(*this, lines, QStringLiteral("PortTypeID"), m->Filter.PortTypeIDList);
}

void TfltTillPort::Clear() {
    Till = nullptr;
    PortNumberList.clear();
    PortTypeIDList.clear();
    PortTypeTillLogicalID = PortType2TillLogicalID = 0;
}

bool TfltTillPort::MatchTill(const TTillPort& port) const {
    return !Till || Till->ID == 0 || port.OwnerTillID() == Till->ID;
}

bool TfltTillPort::MatchNumberText(const QString& list, qint32 n) {
    if (list.trimmed().isEmpty())
        return true;
    return list.split(QLatin1Char(',')).contains(QString::number(n));
}

TmgrTillPort::TmgrTillPort() {
    DB = std::make_unique<TTillPortDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = TillPortRef;
}

TTillPort* TmgrTillPort::Add() {
    TTillPort* p = TBASEObjectManagerOf<TTillPort>::Add();
    p->Till = const_cast<TTill*>(Filter.Till);
    return p;
}

void TmgrTillPort::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TTillPort*>(object);
    if (!p || !Filter.MatchTill(*p) || !TfltTillPort::MatchNumberText(Filter.PortNumberList, p->PortNumber) ||
        !TfltTillPort::MatchNumberText(Filter.PortTypeIDList, p->PortType.ID))
        return;
    if (Filter.PortTypeTillLogicalID != 0 && PortTypeTillNumber(p->PortType.ID) != Filter.PortTypeTillLogicalID)
        return;
    if (Filter.PortType2TillLogicalID != 0 && PortTypeTillNumber(p->PortType2.ID) != Filter.PortType2TillLogicalID)
        return;
    Add()->Assign(p);
}

// ---- tills -------------------------------------------------------------------

TTill::TTill() {
    DB = std::make_unique<TTillDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = TillRef;
    LoadFromReferenceFlag = TillRef != nullptr;
}

TTill::~TTill() = default;

void TTill::SetJournalModeAsInteger(int n) { setMode(JournalMode, n, 2); }
void TTill::SetReceiptModeAsInteger(int n) { setMode(ReceiptMode, n, 2); }
void TTill::SetDrawerModeAsInteger(int n) { setMode(DrawerMode, n, 2); }
void TTill::SetKitchenModeAsInteger(int n) { setMode(KitchenMode, n, 2); }
void TTill::SetSleepModeAsInteger(int n) { setMode(SleepMode, n, 1); }

void TTill::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TTill*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Location.Assign(&s->Location);
    Description = s->Description;
    DefaultPriceLevel.Assign(&s->DefaultPriceLevel);
    if (s->keypad_) {
        keypadObject().Assign(s->keypad_.get());
    } else if (keypad_) {
        // As the source's keypad would be: not loaded, only its ID.
        TKeypad unloaded;
        unloaded.ID = s->keypadID_;
        keypad_->Assign(&unloaded);
    } else {
        keypadID_ = s->keypadID_;
    }
    JournalMode = s->JournalMode;
    ReceiptMode = s->ReceiptMode;
    DrawerMode = s->DrawerMode;
    MagStripe = s->MagStripe;
    ExclusiveUpdate = s->ExclusiveUpdate;
    TerminalType.Assign(&s->TerminalType);
    Version = s->Version;
    MemoryTotal = s->MemoryTotal;
    MemoryAvailable = s->MemoryAvailable;
    Snoopy = s->Snoopy;
    RAMFile = s->RAMFile;
    RAMVersion = s->RAMVersion;
    Online = s->Online;
    SendToAllTills = s->SendToAllTills;
    SendRAMFileChange = s->SendRAMFileChange;
    SendRAMUpdate = s->SendRAMUpdate;
    SendSnoopUpdate = s->SendSnoopUpdate;
    SendResetPLUsUpdate = s->SendResetPLUsUpdate;
    SendKeypadUpdate = s->SendKeypadUpdate;
    SendTillUpdate = s->SendTillUpdate;
    SendFullUpdate = s->SendFullUpdate;
    SendRAMResetUpdate = s->SendRAMResetUpdate;
    SendKind19Update = s->SendKind19Update;
    KitchenMode = s->KitchenMode;
    SleepMode = s->SleepMode;
    DB_IPAddress = s->DB_IPAddress;
    DB_Name = s->DB_Name;
    DB_UserName = s->DB_UserName;
    DB_Password = s->DB_Password;
    FTP_Address = s->FTP_Address;
    FTP_UserName = s->FTP_UserName;
    FTP_Password = s->FTP_Password;
    DoorDelay = s->DoorDelay;
    ForcedPLUs = s->ForcedPLUs;
    OverrideRounding = s->OverrideRounding;
    RoundingMode = s->RoundingMode;
    RoundingAmount = s->RoundingAmount;
    static_cast<TTillDB*>(DB.get())->OnlineStatus = static_cast<const TTillDB*>(s->DB.get())->OnlineStatus;
}

void TTill::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Location.Clear();
    Description.clear();
    DefaultPriceLevel.Clear();
    setKeypadID(0);
    JournalMode = jmOff;
    ReceiptMode = rmOff;
    DrawerMode = dmOff;
    MagStripe = ExclusiveUpdate = Snoopy = Online = false;
    TerminalType.Clear();
    Version = MemoryTotal = MemoryAvailable = RAMVersion = 0;
    RAMFile.clear();
    ClearUpdateRequests();
    if (Ports)
        Ports->Clear();
    KitchenMode = kmOff;
    SleepMode = smOff;
    DB_IPAddress.clear();
    DB_Name.clear();
    DB_UserName.clear();
    DB_Password.clear();
    FTP_Address.clear();
    FTP_UserName.clear();
    FTP_Password.clear();
    DoorDelay = RoundingMode = RoundingAmount = 0;
    ForcedPLUs.clear();
    OverrideRounding = false;
}

void TTill::ClearUpdateRequests() {
    SendToAllTills = SendRAMFileChange = SendRAMUpdate = SendSnoopUpdate = SendResetPLUsUpdate = SendKeypadUpdate =
        SendTillUpdate = SendFullUpdate = SendRAMResetUpdate = SendKind19Update = false;
}

bool TTill::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TTill*>(other);
    return t && t->LogicalID == LogicalID;
}

void TTill::Save() {
    TBASEObject::Save();
    queueUpdateRequests();
    ClearUpdateRequests();
}

void TTill::queueUpdateRequests() {
    if (ID <= 0)
        return;
    TdsdZavarUviager* ds = queueSource();
    if (!ds)
        return;
    const bool all = SendToAllTills;
    if (SendRAMFileChange) {
        if (all)
            ds->ExecuteQuery(QStringLiteral("update tblTill set RAMFile=?"), {SqlText(RAMFile)});
        else
            ds->ExecuteQuery(QStringLiteral("update tblTill set RAMFile=? where ID = ?"), {SqlText(RAMFile), SqlInt(ID)});
        if (TillRef)
            TillRef->MarkForReload();
    }
    const auto toThis = [&](qint32 kind) { ds->StoredProc_sp_tblTillUpdate_AddTill(ID, kind, QString()); };
    const auto toThisOrAll = [&](qint32 kind) {
        if (all)
            ds->StoredProc_sp_tblTillUpdate_Add(kind, QString());
        else
            toThis(kind);
    };
    if (SendRAMUpdate) {
        toThisOrAll(tuRAMCode);
        return;
    }
    if (SendSnoopUpdate)
        ds->StoredProc_sp_tblTillUpdate_AddTill_Priority(ID, tuSnoop, Snoopy ? QStringLiteral("1") : QStringLiteral("0"),
                                                         kSnoopPriority);
    if (SendResetPLUsUpdate)
        toThis(tuResetPLUs);
    if (SendKeypadUpdate)
        toThis(tuKeypad);
    if (SendTillUpdate)
        toThis(tuTillRecord);
    if (SendFullUpdate)
        toThisOrAll(tuFlagFullUpdates);
    if (SendKind19Update)
        toThis(tuKind19);
    if (SendRAMResetUpdate)
        toThisOrAll(tuRAMReset);
}

void TTill::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Ports = std::make_unique<TmgrTillPort>();
    Ports->Filter.Till = this;
}

void TTill::DestroySubjects() {
    Ports.reset();
    TBASEObject::DestroySubjects();
}

void TTill::LoadSubjects() {
    if (Ports) {
        Ports->DB->DirectorCode = DB->DirectorCode;
        Ports->Filter.Till = this;
        Ports->LoadFromReferenceFlag = false;
        if (ID != 0)
            Ports->Reload();
    }
    TBASEObject::LoadSubjects();
}

void TTill::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TTill*>(source);
    if (Ports && s && s->Ports) {
        Ports->Clear();
        auto g = s->Ports->LockList();
        for (const auto& o : s->Ports->GetList()) {
            TTillPort* p = Ports->Add();
            p->Assign(o.get());
            p->Till = this;
        }
    }
    TBASEObject::AssignSubjects(source);
}

void TTill::SaveSubjects() {
    if (!Ports)
        return;
    {
        auto g = Ports->LockList();
        for (const auto& o : Ports->GetList())
            static_cast<TTillPort*>(o.get())->Till = this;
    }
    // Rows added, changed or removed since the load: each row's own state
    // says what its save writes.
    Ports->SetChanged();
    Ports->Save();
}

void TTill::SetSubjectsNew() {
    if (Ports)
        Ports->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TTill::SetSubjectsRemoved() {
    if (Ports)
        Ports->SetAllRemoved();
}

TKeypad& TTill::keypadObject() {
    if (!keypad_) {
        keypad_ = std::make_unique<TKeypad>();
        keypad_->ID = keypadID_;
        keypad_->DB->DirectorCode = DB->DirectorCode;
    }
    return *keypad_;
}

void TTill::setKeypadID(qint32 id) {
    keypadID_ = id;
    if (keypad_) {
        keypad_->Clear();
        keypad_->ID = id;
    }
}

TKeypad& TTill::GetKeypad() {
    TKeypad& k = keypadObject();
    if (!k.DB->IsLoaded() && k.ID != 0)
        k.Load();
    return k;
}

TPriceLevel& TTill::GetDefaultPriceLevel() {
    if (!DefaultPriceLevel.DB->IsLoaded() && DefaultPriceLevel.ID != 0)
        DefaultPriceLevel.Load();
    return DefaultPriceLevel;
}

TTerminalType& TTill::GetTerminalType() {
    if (!TerminalType.DB->IsLoaded() && TerminalType.ID != 0)
        TerminalType.Load();
    return TerminalType;
}

bool TTill::GenerateLogicalID() {
    try {
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 100, 1000, QString());
        // Every number taken answers no number: the till keeps its own.
        if (n < 100 || n > 1000)
            return false;
        LogicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}

bool TTill::TillHasSalesInEvent(qint32 eventID) {
    if (!DB->IsLoaded())
        return false;
    return QueryScalar(*DB, QStringLiteral("select count(ID) as cnt from tblSale where TillID = ? and EventID = ?"),
                       {SqlInt(ID), SqlInt(eventID)})
               .toLongLong() != 0;
}

bool TTill::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TTill::ReconcileNewTillPorts(const TmgrTillPort& ports) {
    ActivateSubjects(true, false);
    Ports->SetAllRemoved();
    auto g = ports.LockList();
    for (const auto& o : ports.GetList()) {
        TTillPort* p = Ports->Add();
        p->ActivateSubjects(true, false);
        p->Assign(o.get());
        p->Till = this;
        p->ID = 0;
        p->SetNew();
    }
    Ports->SetChanged();
}

QString TTill::GetVersionDisplayString() const { return TillVersionDisplayString(Version); }

void TTillDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "LocationID", "Description", "DefaultPriceLevelID", "KeypadID", "JournalModeID",
                          "ReceiptModeID", "DrawerModeID", "MagStripe", "ExclusiveUpdate", "TerminalTypeID", "Version",
                          "MemoryTotal", "MemoryAvailable", "Snoopy", "RAMFile", "RAMVersion", "KitchenModeID",
                          "SleepModeID", "DB_IPAddress", "DB_Name", "DB_UserName", "DB_Password", "FTP_Address",
                          "FTP_UserName", "FTP_Password", "DoorDelay", "ForcedPLUs", "OverrideRounding", "RoundingMode",
                          "RoundingAmount"})
        lines.Add(QLatin1String(c));
    if (OnlineStatus && selecting_)
        lines.Add(QStringLiteral("case ( select count( TillLogicalID ) from tblTillOnline where TillLogicalID = LogicalID ) when 0 then "
                                 "'N' else 'Y' end as Online"));
}

void TTillDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TTill*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(t->LogicalID));
    lines.AddValue(SqlInt(t->Location.ID));
    lines.AddValue(SqlText(trimmedBlanks(t->Description)));
    lines.AddValue(SqlInt(t->DefaultPriceLevel.ID));
    lines.AddValue(SqlInt(t->KeypadID()));
    lines.AddValue(SqlInt(t->JournalMode));
    lines.AddValue(SqlInt(t->ReceiptMode));
    lines.AddValue(SqlInt(t->DrawerMode));
    lines.AddValue(SqlBool(t->MagStripe));
    lines.AddValue(SqlBool(t->ExclusiveUpdate));
    lines.AddValue(SqlInt(t->TerminalType.ID));
    lines.AddValue(SqlInt(t->Version));
    lines.AddValue(SqlInt(t->MemoryTotal));
    lines.AddValue(SqlInt(t->MemoryAvailable));
    lines.AddValue(SqlBool(t->Snoopy));
    lines.AddValue(SqlText(t->RAMFile));
    lines.AddValue(SqlInt(t->RAMVersion));
    lines.AddValue(SqlInt(t->KitchenMode));
    lines.AddValue(SqlInt(t->SleepMode));
    lines.AddValue(SqlText(t->DB_IPAddress));
    lines.AddValue(SqlText(t->DB_Name));
    lines.AddValue(SqlText(t->DB_UserName));
    lines.AddValue(SqlText(t->DB_Password));
    lines.AddValue(SqlText(t->FTP_Address));
    lines.AddValue(SqlText(t->FTP_UserName));
    lines.AddValue(SqlText(t->FTP_Password));
    lines.AddValue(SqlInt(t->DoorDelay));
    lines.AddValue(SqlText(t->ForcedPLUs));
    lines.AddValue(SqlBool(t->OverrideRounding));
    lines.AddValue(SqlInt(t->RoundingMode));
    lines.AddValue(SqlInt(t->RoundingAmount));
}

namespace {
// The same columns of every row, read by place after the first.
thread_local TColumnsInOrder tillColumns;
// Set while a list's load reads its next row (NextObject).
thread_local bool tillListRow = false;
} // namespace

void TTillDB::GetSelectSQL(TSQLStrings& lines) {
    tillColumns.NewStatement();
    selecting_ = true;
    GetSelectSQLFromFields(lines);
    selecting_ = false;
}

void TTillDB::LoadObject(TBASEQuery& q) {
    const bool nextOfList = std::exchange(tillListRow, false);
    auto* t = static_cast<TTill*>(OwnerObject());
    TColumnsInOrder::TRow row(tillColumns, q, nextOfList);
    t->ID = row("ID").AsInteger();
    State = psLoaded;
    t->TerminalType.DB->DirectorCode = DirectorCode;
    if (t->keypad_)
        t->keypad_->DB->DirectorCode = DirectorCode;
    const auto I = [&](const char* c) { return row(c).AsInteger(); };
    const auto S = [&](const char* c) { return row(c).AsString(); };
    const auto B = [&](const char* c) { return row(c).AsBoolean(); };
    t->LogicalID = I("LogicalID");
    t->Location.Clear();
    t->Location.ID = I("LocationID");
    t->Description = trimmedBlanks(S("Description"));
    t->DefaultPriceLevel.Clear();
    t->DefaultPriceLevel.ID = I("DefaultPriceLevelID");
    t->setKeypadID(I("KeypadID"));
    t->SetJournalModeAsInteger(I("JournalModeID"));
    t->SetReceiptModeAsInteger(I("ReceiptModeID"));
    t->SetDrawerModeAsInteger(I("DrawerModeID"));
    t->MagStripe = B("MagStripe");
    t->ExclusiveUpdate = B("ExclusiveUpdate");
    t->TerminalType.Clear();
    t->TerminalType.ID = I("TerminalTypeID");
    t->Version = I("Version");
    t->MemoryTotal = I("MemoryTotal");
    t->MemoryAvailable = I("MemoryAvailable");
    t->Snoopy = B("Snoopy");
    t->RAMFile = S("RAMFile");
    t->RAMVersion = I("RAMVersion");
    t->SetKitchenModeAsInteger(I("KitchenModeID"));
    t->SetSleepModeAsInteger(I("SleepModeID"));
    t->DB_IPAddress = S("DB_IPAddress");
    t->DB_Name = S("DB_Name");
    t->DB_UserName = S("DB_UserName");
    t->DB_Password = S("DB_Password");
    t->FTP_Address = S("FTP_Address");
    t->FTP_UserName = S("FTP_UserName");
    t->FTP_Password = S("FTP_Password");
    t->DoorDelay = I("DoorDelay");
    t->ForcedPLUs = S("ForcedPLUs");
    t->OverrideRounding = B("OverrideRounding");
    t->RoundingMode = I("RoundingMode");
    t->RoundingAmount = I("RoundingAmount");
    if (OnlineStatus && q.HasField(QStringLiteral("Online")))
        t->Online = B("Online");
}

void TTillDB::NextObject(TBASEQuery& q) {
    TBASEObjectDB* db = static_cast<TmgrTill*>(OwnerManager())->Add()->DB.get();
    tillListRow = true;
    const auto reset = qScopeGuard([] { tillListRow = false; });
    db->LoadObject(q);
}

void TTillDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* t = dynamic_cast<TTill*>(OwnerObject()); t && t->MatchByKey && t->LogicalID != 0) {
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
        return;
    }
    TFieldListObjectDB::GetWhereSQL(lines);
}

namespace {
void addSwitch(TSQLStrings& lines, TBooleanFilter f, const QString& yes, const QString& no, const TSqlValues& v = {}) {
    if (f == bfFilterYes)
        lines.Add(yes, v);
    else if (f == bfFilterNo)
        lines.Add(no, v);
}
} // namespace

void TTillDB::GetWhereFilterSQL(TSQLStrings& lines) {
    tillColumns.NewStatement();
    lines.Clear();
    auto* m = dynamic_cast<TmgrTill*>(OwnerManager());
    if (!m)
        return;
    const TfltTill& f = m->Filter;
    if (f.EventID != 0)
        lines.Add(QStringLiteral("  ( LocationID in ( select LocationID from tblEventLocation where EventID = ?) )"),
                  {SqlInt(f.EventID)});
    if (f.LocationID != 0)
        lines.Add(QStringLiteral("  ( LocationID = ?)"), {SqlInt(f.LocationID)});
    if (f.KeypadID != 0)
        lines.Add(QStringLiteral("  ( KeyPadID = ?)"), {SqlInt(f.KeypadID)});
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    AddSubstringCondition(lines, QStringLiteral("Description"), f.DescriptionLike);
    addSwitch(lines, f.LogicalID1, QStringLiteral("  LogicalID = 1"), QStringLiteral("  LogicalID <> 1"));
    addSwitch(lines, f.LogicalID2, QStringLiteral("  LogicalID = 2"), QStringLiteral("  LogicalID <> 2"));
    addSwitch(lines, f.LogicalID3, QStringLiteral("  LogicalID = 3"), QStringLiteral("  LogicalID <> 3"));
    addSwitch(lines, f.Online,
              QStringLiteral(" ( ( select count(TillLogicalID) from tblTillOnline where TillLogicalID = LogicalID) > 0 )"),
              QStringLiteral(" ( ( select count(TillLogicalID) from tblTillOnline where TillLogicalID = LogicalID) = 0 )"));
    if (f.UseMinimumVersion)
        lines.Add(QStringLiteral("  ( Version >= ?)"), {SqlInt(f.MinimumVersion)});
    if (f.UseMaximumVersion)
        lines.Add(QStringLiteral("  ( Version <= ?)"), {SqlInt(f.MaximumVersion)});
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    if (f.TerminalTypeID != 0)
        lines.Add(QStringLiteral("( TerminalTypeID = ? )"), {SqlInt(f.TerminalTypeID)});
    if (f.KeypadGraphicID != 0)
        lines.Add(QStringLiteral("( KeypadID in ( select ID from tblKeypad where ID in (select KeypadID from tblKeypadKey "
                                 "where KeypadGraphicID = ? ) ) )"),
                  {SqlInt(f.KeypadGraphicID)});
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("( LocationID in ( select ID from tblLocation where StockFamilyID in (select ID from "
                                 "tblStockFamily where DepartmentID = ? ) ) )"),
                  {SqlInt(f.DepartmentID)});
    addSwitch(lines, f.SuiteCatering,
              QStringLiteral("( LocationID in ( select ID from tblLocation where COALESCE(IsSuiteCatering,'N') = 'Y' ) )"),
              QStringLiteral("( LocationID in ( select ID from tblLocation where COALESCE(IsSuiteCatering,'N') = 'N' ) )"));
}

void TfltTill::Clear() {
    EventID = LocationID = KeypadID = 0;
    LogicalIDList.clear();
    DescriptionLike.clear();
    LogicalID1 = Online = SuiteCatering = bfUnfiltered;
    MinimumVersion = MaximumVersion = 0;
    UseMinimumVersion = UseMaximumVersion = false;
    IDList.clear();
    TerminalTypeID = KeypadGraphicID = DepartmentID = 0;
    LogicalID2 = bfFilterNo;
    LogicalID3 = bfFilterNo;
}

TmgrTill::TmgrTill() {
    DB = std::make_unique<TTillDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = TillRef;
    LoadFromReferenceFlag = TillRef != nullptr;
}

TTill* TmgrTill::Add() {
    TTill* t = TBASEObjectManagerOf<TTill>::Add();
    static_cast<TTillDB*>(t->DB.get())->OnlineStatus = static_cast<TTillDB*>(DB.get())->OnlineStatus;
    return t;
}

void TmgrTill::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TTill*>(object);
    if (!t)
        return;
    const TfltTill& f = Filter;
    if (f.LocationID != 0 && t->Location.ID != f.LocationID)
        return;
    if (!f.LogicalIDList.isEmpty() && !t->LogicalIDExistsInIDList(f.LogicalIDList))
        return;
    if (!TObjectFilter::MatchSubstring(f.DescriptionLike, t->Description))
        return;
    if (!TObjectFilter::MatchBoolean(f.LogicalID1, t->LogicalID == 1) ||
        !TObjectFilter::MatchBoolean(f.LogicalID2, t->LogicalID == 2) ||
        !TObjectFilter::MatchBoolean(f.LogicalID3, t->LogicalID == 3))
        return;
    if (!f.IDList.isEmpty() && !NumberInList(t->ID, f.IDList))
        return;
    if (f.TerminalTypeID != 0 && t->TerminalType.ID != f.TerminalTypeID)
        return;
    if (f.DepartmentID != 0 && t->Location.ID != 0) {
        TLocation* l = t->Location.LocationReference();
        if (l && l->StockFamilyDepartmentID() != f.DepartmentID)
            return;
    }
    if (f.SuiteCatering != bfUnfiltered) {
        TLocation* l = t->Location.ID != 0 ? t->Location.LocationReference() : nullptr;
        if (!TObjectFilter::MatchBoolean(f.SuiteCatering, l && l->IsSuiteCatering))
            return;
    }
    Add()->Assign(t);
}

TTill* TmgrTill::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TTill*>(o.get())->LogicalID == logicalID)
            return static_cast<TTill*>(o.get());
    return nullptr;
}

TTill* TmgrTill::ObjectByDefaultPriceLevel(const TPriceLevel& level) {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* t = static_cast<TTill*>(o.get());
        if (t->GetDefaultPriceLevel().ID == level.ID)
            return t;
    }
    return nullptr;
}

void TmgrTill::IncludeOnlineStatus() { static_cast<TTillDB*>(DB.get())->OnlineStatus = true; }

void TmgrTill::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        return a->DisplayString().toUpper().compare(b->DisplayString().toUpper(), Qt::CaseInsensitive);
    });
}

// ---- unit functions --------------------------------------------------------------

bool TillNameExists(qint32 id, const QString& description) {
    TTill probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool TillLogicalIDExists(qint32 id, qint32 logicalID) {
    TTill probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

namespace {
const TTill* tillOfNumber(qint32 logicalID) { return TillRef ? TillRef->ObjectByLogicalID(logicalID) : nullptr; }
} // namespace

QString TillDescriptionByLogicalID(qint32 logicalID) {
    const TTill* t = tillOfNumber(logicalID);
    return t ? t->Description : QString();
}

qint32 TillIDByLogicalID(qint32 logicalID) {
    const TTill* t = tillOfNumber(logicalID);
    return t ? t->ID : 0;
}

qint32 TillLocationIDByLogicalID(qint32 logicalID) {
    const TTill* t = tillOfNumber(logicalID);
    return t ? t->Location.ID : 0;
}

QString TillIDListFromLogicalIDList(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const qint32 n = part.trimmed().toInt(&ok);
        if (const qint32 id = ok ? TillIDByLogicalID(n) : 0)
            out << QString::number(id);
    }
    return out.join(QLatin1Char(','));
}

bool SwapTillPortType(const TTill& a, const TTill& b) {
    if (!TillPortRef)
        return false;
    const auto naming = [](qint32 logicalID) {
        auto m = std::make_unique<TmgrTillPort>();
        m->LoadFromReferenceFlag = true;
        m->Filter.PortTypeTillLogicalID = logicalID;
        m->Load();
        return m;
    };
    auto listA = naming(a.LogicalID);
    auto listB = naming(b.LogicalID);
    const auto repoint = [](TmgrTillPort& list, qint32 to) {
        bool any = false;
        auto g = list.LockList();
        for (const auto& o : list.GetList()) {
            auto* p = static_cast<TTillPort*>(o.get());
            p->PortType.ID = WithPortTypeTillNumber(p->PortType.ID, to);
            p->PortType.SetChanged();
            p->SetChanged();
            p->Save();
            any = true;
        }
        return any;
    };
    repoint(*listA, b.LogicalID);
    return repoint(*listB, a.LogicalID);
}

void PostTillUpdate(qint32 kind, const QString& idList) {
    TdsdZavarUviager* ds = queueSource();
    if (!TillRef || !ds)
        return;
    TillRef->Load();
    std::vector<qint32> ids;
    {
        auto g = TillRef->LockList();
        for (const auto& o : TillRef->GetList())
            ids.push_back(o->ID);
    }
    for (qint32 id : ids)
        ds->StoredProc_sp_tblTillUpdate_AddTill(id, kind, idList);
}

void InstallTillKinds() {
    using K = TColumnKind;
    const auto I = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Integer}; };
    const auto T = [](const char* n, int w = 50) { return TColumnDecl{QLatin1String(n), K::Text, w}; };
    const auto Y = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Flag}; };
    DeclareMergedTable({kTillTable,
                        {I("LogicalID"), I("LocationID"), T("Description"), I("DefaultPriceLevelID"), I("KeypadID"),
                         I("JournalModeID"), I("ReceiptModeID"), I("DrawerModeID"), Y("MagStripe"),
                         Y("ExclusiveUpdate"), I("TerminalTypeID"), I("Version"), I("MemoryTotal"),
                         I("MemoryAvailable"), Y("Snoopy"), T("RAMFile", 255), I("RAMVersion"), I("KitchenModeID"),
                         I("SleepModeID"), T("DB_IPAddress"), T("DB_Name"), T("DB_UserName"), T("DB_Password"),
                         T("FTP_Address"), T("FTP_UserName"), T("FTP_Password"), I("DoorDelay"), T("ForcedPLUs", 255),
                         Y("OverrideRounding"), I("RoundingMode"), I("RoundingAmount")},
                        {}});
    DeclareMergedTable({kTillPortTable,
                        {I("TillID"), I("ListPosition"), I("PortNumber"), I("PortTypeID"), I("BaudRate"), I("PDS"),
                         I("Delay"), I("TimeOut"), Y("CTS"), Y("RTS"), I("PortType2ID"), Y("ErrorDetection"),
                         T("Code", 20)},
                        {}});
    if (!TillRef) {
        TillRef = new TmgrTill();
        TillRef->SetAsReference();
    }
    if (!TillPortRef) {
        TillPortRef = new TmgrTillPort();
        TillPortRef->SetAsReference();
    }
}

void RemoveTillKinds() {
    delete TillPortRef;
    TillPortRef = nullptr;
    delete TillRef;
    TillRef = nullptr;
}

} // namespace objects::venue
