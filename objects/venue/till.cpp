#include "objects/venue/till.h"

#include <utility>


#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/location.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/tillversion.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrTill* TillRef = nullptr;
TmgrTillPort* TillPortRef = nullptr;

namespace {
TdsdZavarUviager* queueSource() { return ApplicationDatasource(); }

template <class E>
void setMode(E& mode, int n, int highest) {
    if (n >= 0 && n <= highest)
        mode = E(n);
}
} // namespace

// ---- ports -----------------------------------------------------------------

const TKindDecl<TTillPort>& TTillPort::Kind() {
    using P = TTillPort;
    static const TKindDecl<P> k{
        kTillPortTable,
        {Custom<P>(
             "TillID", TColumnKind::Integer, 0, [](const P& p) { return SqlInt(p.OwnerTillID()); },
             [](P& p, const TFieldValue& f) { p.TillID = f.AsInteger(); }, [](P& p, const P& s) { p.TillID = s.TillID; },
             [](P& p) { p.TillID = 0; }),
         Column<&P::ListPosition>("ListPosition"), Column<&P::PortNumber>("PortNumber"),
         Reference<&P::PortType>("PortTypeID", crOwnersDirector), Column<&P::BaudRate>("BaudRate"),
         Column<&P::PDS>("PDS"), Column<&P::Delay>("Delay"), Column<&P::Timeout>("TimeOut"), Column<&P::CTS>("CTS"),
         Column<&P::RTS>("RTS"), Reference<&P::PortType2>("PortType2ID", crPlain),
         Column<&P::ErrorDetection>("ErrorDetection")},
        // Code is written only by the audit delete.
        {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}},
        {.deletedByCode = true}};
    return k;
}

TTillPort::TTillPort() : TKindObject(nullptr) {}

TTillPort::~TTillPort() = default;

qint32 TTillPort::OwnerTillID() const { return Till && Till->ID != 0 ? Till->ID : TillID; }

void TTillPort::ClearRest() {
    Till = nullptr;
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

TmgrTillPort::TmgrTillPort() : TKindManager(TillPortRef, false) {}

void TmgrTillPort::Added(TTillPort& port) { port.Till = const_cast<TTill*>(Filter.Till); }

bool TmgrTillPort::Matches(const TTillPort& port) const {
    const TTillPort* p = &port;
    if (!Filter.MatchTill(*p) || !TfltTillPort::MatchNumberText(Filter.PortNumberList, p->PortNumber) ||
        !TfltTillPort::MatchNumberText(Filter.PortTypeIDList, p->PortType.ID))
        return false;
    if (Filter.PortTypeTillLogicalID != 0 && PortTypeTillNumber(p->PortType.ID) != Filter.PortTypeTillLogicalID)
        return false;
    if (Filter.PortType2TillLogicalID != 0 && PortTypeTillNumber(p->PortType2.ID) != Filter.PortType2TillLogicalID)
        return false;
    return true;
}

// ---- tills -------------------------------------------------------------------

const TKindDecl<TTill>& TTill::Kind() {
    using T = TTill;
    static const TKindDecl<T> k{
        kTillTable,
        {Column<&T::LogicalID>("LogicalID"), Reference<&T::Location>("LocationID"),
         Column<&T::Description>("Description", 50, crTrimBlanks), Reference<&T::DefaultPriceLevel>("DefaultPriceLevelID"),
         // A till holds only its keypad's ID until the keypad is asked for.
         Custom<T>(
             "KeypadID", TColumnKind::Integer, 0, [](const T& t) { return SqlInt(t.KeypadID()); },
             [](T& t, const TFieldValue& f) {
                 if (t.keypad_)
                     t.keypad_->DB->DirectorCode = t.DB->DirectorCode;
                 t.setKeypadID(f.AsInteger());
             },
             [](T& t, const T& s) {
                 if (s.keypad_) {
                     t.keypadObject().Assign(s.keypad_.get());
                 } else if (t.keypad_) {
                     // As the source's keypad would be: not loaded, only its ID.
                     TKeypad unloaded;
                     unloaded.ID = s.keypadID_;
                     t.keypad_->Assign(&unloaded);
                 } else {
                     t.keypadID_ = s.keypadID_;
                 }
             },
             [](T& t) { t.setKeypadID(0); }),
         Choice<&T::JournalMode, 2>("JournalModeID"), Choice<&T::ReceiptMode, 2>("ReceiptModeID"),
         Choice<&T::DrawerMode, 2>("DrawerModeID"), Column<&T::MagStripe>("MagStripe"),
         Column<&T::ExclusiveUpdate>("ExclusiveUpdate"),
         Reference<&T::TerminalType>("TerminalTypeID", crClearOnRead | crOwnersDirector),
         Column<&T::Version>("Version"), Column<&T::MemoryTotal>("MemoryTotal"),
         Column<&T::MemoryAvailable>("MemoryAvailable"), Column<&T::Snoopy>("Snoopy"), Column<&T::RAMFile>("RAMFile", 255),
         Column<&T::RAMVersion>("RAMVersion"), Choice<&T::KitchenMode, 2>("KitchenModeID"),
         Choice<&T::SleepMode, 1>("SleepModeID"), Column<&T::DB_IPAddress>("DB_IPAddress"),
         Column<&T::DB_Name>("DB_Name"), Column<&T::DB_UserName>("DB_UserName"),
         Column<&T::DB_Password>("DB_Password", 50, crSecret), Column<&T::FTP_Address>("FTP_Address"),
         Column<&T::FTP_UserName>("FTP_UserName"), Column<&T::FTP_Password>("FTP_Password", 50, crSecret),
         Column<&T::DoorDelay>("DoorDelay"), Column<&T::ForcedPLUs>("ForcedPLUs", 255),
         Column<&T::OverrideRounding>("OverrideRounding"), Column<&T::RoundingMode>("RoundingMode"),
         Column<&T::RoundingAmount>("RoundingAmount"),
         Computed<&T::Online>("Online", "case ( select count( TillLogicalID ) from tblTillOnline where TillLogicalID = "
                                        "LogicalID ) when 0 then 'N' else 'Y' end as Online")}};
    return k;
}

namespace {
const TSubjectList<TmgrTillPort, TTill> tillPorts{[](TmgrTillPort& list, TTill* till) { list.Filter.Till = till; },
                                                  [](TTillPort& port, TTill* till) { port.Till = till; }};
} // namespace

TTill::TTill() : TKindObject(TillRef) {}

TTill::~TTill() = default;

void TTill::SetJournalModeAsInteger(int n) { setMode(JournalMode, n, 2); }
void TTill::SetReceiptModeAsInteger(int n) { setMode(ReceiptMode, n, 2); }
void TTill::SetDrawerModeAsInteger(int n) { setMode(DrawerMode, n, 2); }
void TTill::SetKitchenModeAsInteger(int n) { setMode(KitchenMode, n, 2); }
void TTill::SetSleepModeAsInteger(int n) { setMode(SleepMode, n, 1); }

void TTill::AssignRest(const TTill& s) {
    SendToAllTills = s.SendToAllTills;
    SendRAMFileChange = s.SendRAMFileChange;
    SendRAMUpdate = s.SendRAMUpdate;
    SendSnoopUpdate = s.SendSnoopUpdate;
    SendResetPLUsUpdate = s.SendResetPLUsUpdate;
    SendKeypadUpdate = s.SendKeypadUpdate;
    SendTillUpdate = s.SendTillUpdate;
    SendFullUpdate = s.SendFullUpdate;
    SendRAMResetUpdate = s.SendRAMResetUpdate;
    SendKind19Update = s.SendKind19Update;
    KindDB().WithComputed = s.KindDB().WithComputed;
}

void TTill::ClearRest() {
    ClearUpdateRequests();
    if (Ports)
        Ports->Clear();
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
    tillPorts.Create(Ports, this);
}

void TTill::DestroySubjects() {
    Ports.reset();
    TBASEObject::DestroySubjects();
}

void TTill::LoadSubjects() {
    tillPorts.Load(Ports.get(), this);
    TBASEObject::LoadSubjects();
}

void TTill::AssignSubjects(const TBASEObject* source) {
    if (auto* s = dynamic_cast<const TTill*>(source))
        tillPorts.Assign(Ports.get(), this, s->Ports.get());
    TBASEObject::AssignSubjects(source);
}

void TTill::SaveSubjects() { tillPorts.Save(Ports.get(), this); }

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
    Places().NewStatement();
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

TmgrTill::TmgrTill() : TKindManager(TillRef) {}

void TmgrTill::Added(TTill& till) { till.KindDB().WithComputed = KindDB().WithComputed; }

bool TmgrTill::Matches(const TTill& till) const {
    const TTill* t = &till;
    const TfltTill& f = Filter;
    if (f.LocationID != 0 && t->Location.ID != f.LocationID)
        return false;
    if (!f.LogicalIDList.isEmpty() && !t->LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    if (!TObjectFilter::MatchSubstring(f.DescriptionLike, t->Description))
        return false;
    if (!TObjectFilter::MatchBoolean(f.LogicalID1, t->LogicalID == 1) ||
        !TObjectFilter::MatchBoolean(f.LogicalID2, t->LogicalID == 2) ||
        !TObjectFilter::MatchBoolean(f.LogicalID3, t->LogicalID == 3))
        return false;
    if (!f.IDList.isEmpty() && !NumberInList(t->ID, f.IDList))
        return false;
    if (f.TerminalTypeID != 0 && t->TerminalType.ID != f.TerminalTypeID)
        return false;
    if (f.DepartmentID != 0 && t->Location.ID != 0) {
        TLocation* l = t->Location.LocationReference();
        if (l && l->StockFamilyDepartmentID() != f.DepartmentID)
            return false;
    }
    if (f.SuiteCatering != bfUnfiltered) {
        TLocation* l = t->Location.ID != 0 ? t->Location.LocationReference() : nullptr;
        if (!TObjectFilter::MatchBoolean(f.SuiteCatering, l && l->IsSuiteCatering))
            return false;
    }
    return true;
}

TTill* TmgrTill::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TTill& x) { return x.LogicalID == logicalID; });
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

void TmgrTill::IncludeOnlineStatus() { KindDB().WithComputed = true; }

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
    DeclareKindTable<TTill>();
    DeclareKindTable<TTillPort>();
    MakeReference<TmgrTill>(TillRef);
    MakeReference<TmgrTillPort>(TillPortRef);
}

void RemoveTillKinds() {
    delete TillPortRef;
    TillPortRef = nullptr;
    delete TillRef;
    TillRef = nullptr;
}

} // namespace objects::venue
