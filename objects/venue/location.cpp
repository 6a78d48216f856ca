/*
 * Loads, saves, copies, soft-deletes and queries the rows of tblLocation. LocationRef is the
 * shared list that stubs and the free lookup functions search through firstOf. Link lists are
 * plugged in by RegisterLocationLinkKind and matched to a location's Links by position, so kinds
 * have to be registered before locations are made. Save() writes a location and, when it is a
 * changed master, rewrites its copies in the same transaction; till updates are queued only once
 * that has succeeded. A TfltLocation is applied as SQL by TLocationDB and in memory by
 * TmgrLocation::Matches.
 */
#include "objects/venue/location.h"

#include <cstring>

#include <utility>

#include <QRegularExpression>
#include <QScopeGuard>

#include "framework/app/appmgr.h"
#include "framework/bo/boservices.h"
#include "framework/bo/progress.h"
#include "framework/common/commonmath.h"
#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "platform/translate.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null until InstallLocationKinds and after RemoveLocationKinds; firstOf then finds nothing.
TmgrLocation* LocationRef = nullptr;

namespace {

std::vector<TLocationLinkKind>& linkKinds() {
    // A local static is made at the first call, so a kind can be registered from another module's
    // start-up code whatever order the globals are set up in.
    static std::vector<TLocationLinkKind> kinds;
    return kinds;
}

TLinkLogicalIDList& priceLevelList() {
    // Empty until RegisterPriceLevelLinkList is called; LocationPriceLevelIDListByID tests for
    // that before calling it.
    static TLinkLogicalIDList f;
    return f;
}

// One location save (with its copies) runs in one transaction; the saves
// it makes inside run in it.
thread_local int saveDepth = 0;

struct TCode {
    const char* code;
};
// In these four arrays a code's place is the ordinal of its enum value, so "M" in kClerkModeCodes
// is 2. Inserting or reordering codes changes what stored rows mean.
const char* const kMemberLookupCodes[] = {"E", "V", "H", "S"};
const char* const kDataInputCodes[] = {"H", "A", "M", "C", "N", "F"};
const char* const kClerkModeCodes[] = {"N", "S", "M", "F"};
const char* const kIdleModeCodes[] = {"Y", "N", "A"};

// Exact, case-sensitive search: "C" in kDataInputCodes gives 3, and "c" gives -1. Each setter
// turns -1 into its own fallback.
template <size_t N>
int codeIndex(const char* const (&codes)[N], const QString& code) {
    for (size_t i = 0; i < N; ++i)
        if (code == QLatin1String(codes[i]))
            return int(i);
    return -1;
}

// The reverse of codeIndex; an ordinal outside the array gives a null string instead of reading
// past its end.
template <size_t N>
QString codeOf(const char* const (&codes)[N], int ordinal) {
    return ordinal >= 0 && size_t(ordinal) < N ? QString::fromLatin1(codes[ordinal]) : QString();
}

// Returns the first location that pick accepts, or the last one when last is true. The object
// belongs to LocationRef and the list lock ends on return, so use the pointer at once and do not
// store it.
TLocation* firstOf(const std::function<bool(const TLocation&)>& pick, bool last = false) {
    if (!LocationRef)
        return nullptr;
    // Comes before the lock and the loop, so that even the first lookup of the program finds rows.
    LocationRef->Load();
    auto g = LocationRef->LockList();
    TLocation* found = nullptr;
    for (const auto& o : LocationRef->GetList()) {
        auto* l = static_cast<TLocation*>(o.get());
        if (pick(*l)) {
            found = l;
            if (!last)
                break;
        }
    }
    return found;
}

// A missing, blank or non-numeric option gives 0, which the callers take as no location chosen. "
// 12 " gives 12, "12a" gives 0.
qint32 optionNumber(int option) {
    bool ok = false;
    const qint32 n = SystemOptionValueByID(option).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The text between the tags, found ignoring case; empty when either is missing.
QString between(const QString& text, const QString& open, const QString& close) {
    const qsizetype b = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (b < 0)
        return {};
    const qsizetype start = b + open.size();
    // The closing tag is looked for only behind the opening one. In "<HEADER>Bar</HEADER>" start
    // is 8 and e is 11, so the result is the three characters "Bar".
    const qsizetype e = text.indexOf(close, start, Qt::CaseInsensitive);
    if (e < 0)
        return {};
    return text.mid(start, e - start);
}

// Replaces each ->NAME<- in the given text by what stands between <NAME> and </NAME> in the
// section. "Welcome to ->NAME<-" with "<NAME>Bar 2</NAME>" has a = 11 and b = 17, so the name is
// the 4 characters from 13 and the result is "Welcome to Bar 2".
QString fillMarkers(const QString& given, const QString& section) {
    QString result = given;
    // Positions count in the given text, which stays as it is, while the replacements go into
    // result, whose length changes.
    qsizetype pos = 0;
    for (;;) {
        const qsizetype a = given.indexOf(QStringLiteral("->"), pos);
        if (a < 0)
            break;
        const qsizetype b = given.indexOf(QStringLiteral("<-"), a + 2);
        if (b < 0)
            break;
        const QString name = given.mid(a + 2, b - a - 2);
        // An empty name, like a marker without its end, stops the search; everything from there on
        // stays as typed.
        if (name.isEmpty())
            break;
        // A name the section does not hold gives an empty value, so its marker disappears from the
        // text.
        const QString value = between(section, QLatin1Char('<') + name + QLatin1Char('>'),
                                      QStringLiteral("</") + name + QLatin1Char('>'));
        // The markers are taken from the given text, so a value that holds
        // a marker is never expanded again.
        result.replace(QStringLiteral("->") + name + QStringLiteral("<-"), value);
        pos = b + 2;
    }
    return result;
}

// May be null; both callers test it before they queue anything.
TdsdZavarUviager* queueSource() { return ApplicationDatasource(); }

} // namespace

// A kind registered again under its name takes the old one's place, so the positions of the
// others, which Links depends on, do not move. A location made before a registration has no list
// for the new kind.
void RegisterLocationLinkKind(const TLocationLinkKind& kind) {
    auto& kinds = linkKinds();
    for (auto& k : kinds)
        if (k.name == kind.name) {
            k = kind;
            return;
        }
    kinds.push_back(kind);
}

// Locations that still exist keep their lists, but LinkList no longer finds them, since it goes by
// the registered names.
void ClearLocationLinkKinds() { linkKinds().clear(); }

void RegisterPriceLevelLinkList(TLinkLogicalIDList list) { priceLevelList() = std::move(list); }

// ---- stubs and doubles -------------------------------------------------------

void TLocationStub::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TLocationStub*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
    }
}

void TLocationStub::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
}

void TLocationStub::LoadFromLocation(const TLocation* location) {
    // A lookup that found nothing leaves the stub as it was, so the stored ID survives a missing
    // location.
    if (!location)
        return;
    ID = location->ID;
    LogicalID = location->LogicalID;
    Description = location->Description;
}

void TLocationStub::LoadFromLocationReference() {
    const qint32 id = ID;
    if (id != 0)
        LoadFromLocation(firstOf([id](const TLocation& l) { return l.ID == id; }));
}

void TLocationStub::LoadFromLocationReferenceByLogicalID() { LoadFromLocation(LocationReferenceByLogicalID()); }

// The ID goes first, the number is the fallback. A stub with ID 7 and number 12 still finds the
// location numbered 12 when no location has ID 7.
TLocation* TLocationStub::LocationReference() const {
    const qint32 id = ID;
    if (id != 0)
        if (TLocation* l = firstOf([id](const TLocation& l) { return l.ID == id; }))
            return l;
    return LocationReferenceByLogicalID();
}

TLocation* TLocationStub::LocationReferenceByLogicalID() const {
    const qint32 n = LogicalID;
    // Zero means no number is set; it must not match a location whose own number is still 0.
    if (n == 0)
        return nullptr;
    return firstOf([n](const TLocation& l) { return l.LogicalID == n; });
}

void TLocationStockFamily::Assign(const TBASEObject* source) {
    // Kept from before the base call, which may replace ID. When the source is of another class, a
    // changed ID makes the answer read earlier worthless, so it is dropped and Exists() asks
    // again.
    const qint32 before = ID;
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TLocationStockFamily*>(source)) {
        read_ = s->read_;
        exists_ = s->exists_;
        department_ = s->department_;
    } else if (ID != before) {
        read_ = false;
    }
}

void TLocationStockFamily::Clear() {
    TBASEObject::Clear();
    read_ = exists_ = false;
    department_ = 0;
}

namespace {
// A companion without an object: it gives QueryScalar something to run on without a full stock
// family class.
class TStockFamilyProbe : public TFieldListObjectDB {
public:
    TStockFamilyProbe() : TFieldListObjectDB(nullptr) {}
    QString TableName() const override { return QStringLiteral("tblStockFamily"); }
};
} // namespace

qint32 TLocationStockFamily::DepartmentID() {
    // Called for its side effect: it fills department_ at the first question. The result is 0 both
    // for a missing family and for one without a department.
    Exists();
    return department_;
}

bool TLocationStockFamily::Exists() {
    if (!read_) {
        // Marked before the query, so there is one query per ID, and a family that was not found
        // is not asked for again until Clear() or a new ID.
        read_ = true;
        exists_ = false;
        department_ = 0;
        if (ID != 0) {
            TStockFamilyProbe probe;
            // COALESCE turns an empty department into 0, so a null answer can only mean that no
            // row came back. That keeps "no such family" apart from "family without a department".
            const QVariant v = QueryScalar(probe, QStringLiteral("select COALESCE(DepartmentID, 0) from tblStockFamily where ID = ?"),
                                           {SqlInt(ID)});
            exists_ = v.isValid() && !v.isNull();
            department_ = v.toInt();
        }
    }
    return exists_;
}

// ---- the location ----------------------------------------------------------------

namespace {
// A location stub kept as the ID of the location it finds in LocationRef
// (0 when none); a read clears it to the stored ID.
template <auto M>
TKindColumn<TLocation> stubColumn(const char* name) {
    // The four functions write, read, copy and clear the stub. Writing searches LocationRef, so
    // with no reference installed 0 would be stored; the reference has to exist before a location
    // is saved.
    return Custom<TLocation>(
        name, TColumnKind::Integer, 0,
        [](const TLocation& l) {
            const TLocation* found = (l.*M).LocationReference();
            return SqlInt(found ? found->ID : 0);
        },
        [](TLocation& l, const TFieldValue& f) {
            (l.*M).Clear();
            (l.*M).ID = f.AsInteger();
        },
        [](TLocation& to, const TLocation& from) { (to.*M).Assign(&(from.*M)); }, [](TLocation& l) { (l.*M).Clear(); });
}

// The header's columns (AssignHeader); a copy keeps its own.
bool isHeaderColumn(const char* name) {
    // Names are compared exactly, letter case included. A new column that each copy should keep
    // for itself has to be added here, or AssignBody overwrites it with the master's value.
    for (const char* h : {"LogicalID", "CopiedLogicalID", "Description", "ReportGroupID", "TextParameters", "LastSaleDate"})
        if (std::strcmp(h, name) == 0)
            return true;
    return false;
}
} // namespace

const TKindDecl<TLocation>& TLocation::Kind() {
    using L = TLocation;
    constexpr auto any = kAnyWidth;
    // This one list drives loading, saving, AssignHeader and AssignBody. A column added here
    // therefore also goes from a master to its copies, unless isHeaderColumn names it.
    static const TKindDecl<L> k{
        kLocationTable,
        {Column<&L::LogicalID>("LogicalID"), Column<&L::CopiedLogicalID>("CopiedLogicalID"),
         Column<&L::Description>("Description"), Column<&L::LongDescription>("LongDescription", 255),
         Coded<&L::MemberLookupMode, &L::GetMemberLookupModeAsString, &L::SetMemberLookupModeAsString>("MemberLookupMode", 1),
         Coded<&L::DataInputMode, &L::GetDataInputModeAsString, &L::SetDataInputModeAsString>("DataInputMode", 1),
         Column<&L::DataInputMask>("DataInputMask", 28), OnUseColumn<&L::MasterTill>("MasterTillID"),
         OnUseColumn<&L::MasterWorkstation>("MasterWorkstationID"),
         Column<&L::MasterWorkstationName>("MasterWorkstationName"),
         stubColumn<&L::TransferFromLocation>("TransferFromLocationID"),
         Coded<&L::ClerkMode, &L::GetClerkModeAsString, &L::SetClerkModeAsString>("ClerkMode", 1),
         Coded<&L::IdleMode, &L::GetIdleModeAsString, &L::SetIdleModeAsString>("IdleMode", 1),
         Column<&L::IdleDelay>("IdleDelay"), Column<&L::IdleText>("IdleText", 255),
         Column<&L::Scrollable>("Scrollable"), Column<&L::ScrollRate>("ScrollRate"), Column<&L::CashHigh>("CashHigh"),
         Column<&L::ShowRunningTotal>("ShowRunningTotal"), Column<&L::ItemOverride>("ItemOverride"),
         // A trailer holds up to 512 characters (the till's area record).
         Column<&L::HeaderText>("HeaderText", any), Column<&L::TrailerText>("TrailerText", 512),
         Column<&L::InEscapeSequence>("InEscapeSequence", 255), Column<&L::OutEscapeSequence>("OutEscapeSequence", 255),
         Column<&L::PrintGroupHeader>("PrintGroupHeader"), Column<&L::DataAccount>("DataAccount"),
         Reference<&L::DefaultPriceLevel>("DefaultPriceLevelID"), Reference<&L::StockFamily>("StockFamilyID"),
         Column<&L::HasWorksheet>("HasWorksheet"), Column<&L::Retail>("Retail"), Column<&L::Warehouse>("Warehouse"),
         Column<&L::EnableTip>("EnableTip"), Column<&L::IsDeleted>("IsDeleted"), Column<&L::IsVending>("IsVending"),
         Column<&L::IsPortable>("IsPortable"), stubColumn<&L::TransferFromLocation2>("TransferFromLocationID2"),
         Reference<&L::SeatAssignment>("SeatAssignmentID"), Column<&L::ReportGroupID>("ReportGroupID"),
         Reference<&L::PromoItem>("PromoItemID"), Column<&L::TextParameters>("TextParameters", any),
         Column<&L::LastSaleDate>("LastSaleDate", 0, crPlain, TColumnKind::DateTime),
         Column<&L::CompulsoryPriceLevels>("CompulsoryPriceLevels"), Column<&L::PrintStandsheet>("PrintStandsheet"),
         Column<&L::DrinkMode>("DrinkMode"), OnUseColumn<&L::DrinkRule>("DrinkRuleID"),
         Column<&L::DrinkDailyLimit>("DrinkDailyLimit"), Column<&L::DrinkHourlyLimit>("DrinkHourlyLimit"),
         Column<&L::ForcedPLUs>("ForcedPLUs", 255), Column<&L::OverrideRounding>("OverrideRounding"),
         Column<&L::RoundingMode>("RoundingMode"), Column<&L::RoundingAmount>("RoundingAmount"),
         Reference<&L::EventType>("EventTypeID"), Column<&L::IsSuiteCatering>("IsSuiteCatering"),
         Column<&L::DrinkSaleLimit>("DrinkSaleLimit"), Column<&L::PrintPLU>("PrintPLU")},
        // Marks of the table the location does not read (it knows its
        // transit and external roles from the system options): the location
        // module lists and filters by them.
        {{}, {{QStringLiteral("IsTransit"), TColumnKind::Flag}, {QStringLiteral("IsExternal"), TColumnKind::Flag}}},
        {.deletedFlag = "IsDeleted"}};
    return k;
}

TLocation::TLocation() : TKindObject(LocationRef) {
    GUI->ShowRemovedAsInactive = true;
    // Gives a new object the starting values of ClearRest; a virtual call made here resolves to
    // this class.
    Clear();
}

TLocation::~TLocation() = default;

TLocationLinkList* TLocation::LinkList(const QString& kindName) const {
    const auto& kinds = linkKinds();
    // Kinds and Links run in parallel. Both sizes are tested because kinds may have been
    // registered or cleared since this location made its lists.
    for (size_t i = 0; i < kinds.size() && i < Links.size(); ++i)
        if (kinds[i].name == kindName)
            return Links[i].get();
    return nullptr;
}

// Together with AssignBody this splits the columns in two: each column is copied by exactly one of
// them.
void TLocation::AssignHeader(const TLocation* s) {
    if (!s)
        return;
    for (const auto& c : Kind().ColumnList())
        if (isHeaderColumn(c.name))
            c.copy(*this, *s);
}

void TLocation::AssignBody(const TLocation* s) {
    if (!s)
        return;
    for (const auto& c : Kind().ColumnList())
        if (!isHeaderColumn(c.name))
            c.copy(*this, *s);
    // The three send marks are not columns, so the loop above does not reach them.
    AssignRest(*s);
}

void TLocation::AssignRest(const TLocation& s) {
    SendResetPLUsUpdate = s.SendResetPLUsUpdate;
    SendMemberUpdate = s.SendMemberUpdate;
    SendLocationUpdate = s.SendLocationUpdate;
}

void TLocation::ClearRest() {
    // Starting values for fields where zero or empty text is not the wanted default. A column
    // added with such a default needs its line here.
    DataInputMode = diNone;
    DataInputMask = kDefaultDataInputMask;
    ClerkMode = cmSingle;
    IdleMode = imtAuto;
    IdleDelay = 10;
    ScrollRate = 5;
    CashHigh = 2000000001;
    HeaderText = kDefaultHeaderText;
    TrailerText = kDefaultTrailerText;
    DataAccount = true;
    HasWorksheet = true;
    PrintStandsheet = true;
    SendResetPLUsUpdate = SendMemberUpdate = SendLocationUpdate = false;
    // The lists are emptied but not dropped, so Links keeps its length and stays in step with the
    // registered kinds.
    for (auto& l : Links)
        l->Clear();
}

bool TLocation::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* l = dynamic_cast<const TLocation*>(other);
    // Only the number counts, so a location matches another object with the same number even when
    // their IDs differ.
    return l && l->LogicalID == LogicalID;
}

// These pairs serve the Coded columns of Kind(). A code the arrays do not know never fails a load:
// it reads as cmOff, diNone, imtAuto or mluExists. For the clerk mode that differs from a cleared
// location, which starts at cmSingle.
QString TLocation::GetClerkModeAsString() const { return codeOf(kClerkModeCodes, ClerkMode); }
void TLocation::SetClerkModeAsString(const QString& code) {
    const int i = codeIndex(kClerkModeCodes, code);
    ClerkMode = i < 0 ? cmOff : TClerkMode(i);
}
QString TLocation::GetDataInputModeAsString() const { return codeOf(kDataInputCodes, DataInputMode); }
void TLocation::SetDataInputModeAsString(const QString& code) {
    const int i = codeIndex(kDataInputCodes, code);
    DataInputMode = i < 0 ? diNone : TDataInputMode(i);
}
QString TLocation::GetIdleModeAsString() const { return codeOf(kIdleModeCodes, IdleMode); }
void TLocation::SetIdleModeAsString(const QString& code) {
    const int i = codeIndex(kIdleModeCodes, code);
    IdleMode = i < 0 ? imtAuto : TIdleModeType(i);
}
QString TLocation::GetMemberLookupModeAsString() const { return codeOf(kMemberLookupCodes, MemberLookupMode); }
void TLocation::SetMemberLookupModeAsString(const QString& code) {
    const int i = codeIndex(kMemberLookupCodes, code);
    MemberLookupMode = i < 0 ? mluExists : TMemberLookupMode(i);
}
// The integer setters ignore a number out of range and keep the present mode, unlike the code
// setters, which fall back to a fixed one.
void TLocation::SetClerkModeAsInteger(int n) {
    if (n >= 0 && n <= cmFast)
        ClerkMode = TClerkMode(n);
}
void TLocation::SetDataInputModeAsInteger(int n) {
    if (n >= 0 && n <= diCC)
        DataInputMode = TDataInputMode(n);
}
void TLocation::SetIdleModeAsInteger(int n) {
    if (n >= 0 && n <= imtAuto)
        IdleMode = TIdleModeType(n);
}
void TLocation::SetMemberLookupModeAsInteger(int n) {
    // This setter counts from 1: 1 gives the mode with ordinal 0, while 0 changes nothing.
    if (n >= 1 && n - 1 <= mluSecurity)
        MemberLookupMode = TMemberLookupMode(n - 1);
}

TTill& TLocation::GetMasterTill() { return MasterTill.Get(); }

TWorkstation& TLocation::GetMasterWorkstation() { return MasterWorkstation.Get(); }

TPriceLevel& TLocation::GetDefaultPriceLevel() {
    // Until now the level may hold only its ID. The row is read at the first call that finds it
    // not loaded; an ID of 0 gives the empty level without a read.
    if (!DefaultPriceLevel.DB->IsLoaded() && DefaultPriceLevel.ID != 0)
        LoadPriceLevel(DefaultPriceLevel, DefaultPriceLevel.ID);
    return DefaultPriceLevel;
}

TRule& TLocation::GetDrinkRule() { return DrinkRule.Get(); }

QString TLocation::GetCopiedDescription() const {
    if (CopiedLogicalID == 0)
        return {};
    const qint32 n = CopiedLogicalID;
    // The last match wins. The reference also holds deleted locations, and their numbers may be
    // given out again, so one number can occur more than once.
    const TLocation* master = firstOf([n](const TLocation& l) { return l.LogicalID == n; }, true);
    return master ? master->Description : QString();
}

bool TLocation::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

bool TLocation::LoadFromTill(const TTill* till) {
    if (!till)
        throw framework::Exception(QStringLiteral("undefined till parameter."));
    // A till whose location is not found leaves this object unchanged. The result is true then
    // too, so it does not tell whether anything was copied.
    if (TLocation* l = till->Location.LocationReference())
        Assign(l);
    return true;
}

bool TLocation::IsTransit() const {
    // The role comes from a system option, not from a column of the row. A location not yet saved
    // has ID 0 and so never has it; IsExternal follows the same rule.
    const TLocation* t = TransitLocation();
    return t && t->ID == ID;
}

bool TLocation::IsExternal() const {
    const TLocation* e = ExternalLocation();
    return e && e->ID == ID;
}

namespace {
bool generate(TLocation& l, qint32 low, qint32 high) {
    try {
        const qint32 n = l.DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), low, high, QString());
        // An answer outside the range counts as no free number. On every failure, an exception
        // included, LogicalID keeps its value.
        if (n < low || n > high)
            return false;
        l.LogicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

// Two separate ranges, 1 to 255 and 1001 to 20000. In corporate mode the upper one has a further
// effect: saveWithCopies sees to it that a till with the same number exists.
bool TLocation::GenerateLogicalID() { return generate(*this, 1, 255); }
bool TLocation::GenerateLogicalIDAbove1000() { return generate(*this, 1001, 20000); }

QString TLocation::LocationColumnName() const {
    QString out = QStringLiteral("Location_");
    for (QChar c : Description) {
        if (c == QLatin1Char(' '))
            c = QLatin1Char('_');
        const ushort u = c.unicode();
        // Digits pass, and the range from 'A' to 'z' also takes in the underscore that has just
        // replaced a blank. "Bar 2-A" gives "Location_Bar_2A". Different descriptions can give the
        // same name, as "Bar-1" and "Bar1" do.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'z'))
            out += c;
    }
    return out;
}

void TLocation::CreateSubjects() {
    TBASEObject::CreateSubjects();
    // Emptied first so that a second call does not double the lists. The new ones follow the order
    // of registration, which LinkList and the copying rely on.
    Links.clear();
    for (const auto& k : linkKinds())
        Links.push_back(k.make());
}

void TLocation::DestroySubjects() {
    Links.clear();
    TBASEObject::DestroySubjects();
}

void TLocation::LoadSubjects() {
    for (auto& l : Links)
        l->Load(*this);
    // The row brought only the IDs of these two stubs; here they gain number and description from
    // the reference.
    TransferFromLocation.LoadFromLocationReference();
    TransferFromLocation2.LoadFromLocationReference();
    TBASEObject::LoadSubjects();
}

void TLocation::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TLocation*>(source);
    if (s)
        for (size_t i = 0; i < Links.size() && i < s->Links.size(); ++i)
            Links[i]->Assign(*s->Links[i]);
    TBASEObject::AssignSubjects(source);
}

void TLocation::SaveSubjects() {
    for (auto& l : Links)
        l->Save(*this);
}

void TLocation::SetSubjectsNew() {
    for (auto& l : Links)
        l->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TLocation::SetSubjectsRemoved() {
    for (auto& l : Links)
        l->SetAllRemoved();
}

// Turns this location into a copy of master: body columns first, then the link lists, then, in
// corporate mode, its own texts. The header columns stay, among them CopiedLogicalID, which ties
// the copy to its master.
void TLocation::AssignCopyData(TLocation& master) {
    AssignBody(&master);
    // Links is filled only when the subjects are created, so both sides must be active before the
    // lists are paired; with empty lists the loop would copy nothing.
    master.ActivateSubjects(true, false);
    ActivateSubjects(true, false);
    const bool corporate = CorporateApplication();
    const auto& kinds = linkKinds();
    for (size_t i = 0; i < Links.size() && i < master.Links.size(); ++i) {
        // A kind that is not copied in corporate mode is not merely skipped: the entries the copy
        // already has are marked removed.
        if (corporate && i < kinds.size() && !kinds[i].copiedInCorporateMode) {
            Links[i]->SetAllRemoved();
            continue;
        }
        Links[i]->CopyFrom(*master.Links[i]);
    }
    // AssignBody has just brought the master's texts with their markers. They are filled from this
    // location's own TextParameters, a header column that the copying left alone.
    if (corporate)
        SetHeaderTrailerParameters(master.HeaderText, master.TrailerText, master.IdleText);
    // Marks the copy for writing, so that the Save() that follows stores what was assigned.
    SetChanged();
}

void TLocation::SetHeaderTrailerParameters(const QString& header, const QString& trailer, const QString& idle) {
    // Each text has its own section in TextParameters, so one marker name can stand for different
    // values in the header and in the trailer. A missing section empties the markers of that text.
    const auto section = [this](const char* tag) {
        const QString t = QLatin1String(tag);
        return between(TextParameters, QLatin1Char('<') + t + QLatin1Char('>'), QStringLiteral("</") + t + QLatin1Char('>'));
    };
    HeaderText = fillMarkers(header, section("HEADER"));
    TrailerText = fillMarkers(trailer, section("TRAILER"));
    IdleText = fillMarkers(idle, section("IDLE"));
}

void TLocation::Save_TillUpdate() {
    // The marks are taken over and cleared before anything can return, so every way out leaves
    // them off and a second save does not queue the same update again.
    const bool reset = SendResetPLUsUpdate, members = SendMemberUpdate, location = SendLocationUpdate;
    SendResetPLUsUpdate = SendMemberUpdate = SendLocationUpdate = false;
    if (ID <= 0 || !(reset || members || location))
        return;
    TdsdZavarUviager* ds = queueSource();
    if (!ds)
        return;
    // A PLU reset is queued alone; members and location marks set at the same time are dropped.
    if (reset) {
        ds->StoredProc_sp_tblTillUpdate_AddLocation(ID, tuResetPLUs);
        return;
    }
    if (members)
        ds->StoredProc_sp_tblTillUpdate_AddLocation(ID, tuMembers);
    if (location)
        ds->StoredProc_sp_tblTillUpdate_AddLocation(ID, tuLocation);
}

void TLocation::Save() {
    // Read before anything is written, because saving may reset the state and saveWithCopies still
    // needs to know how the object came in.
    const bool wasChanged = DB->IsChanged();
    const bool wasNewOrChanged = wasChanged || ID == 0;
    // Removing a stored location ends in this branch: the row stays and is only marked as deleted,
    // and its copies are not touched.
    if (IsRemoved() && ID > 0 && DB->IsDeleted()) {
        if (deleteSoftly()) {
            IsDeleted = true;
            DB->State = psLogicallyDeleted;
            DB->SetDirty();
            if (LocationRef)
                LocationRef->MarkForReload();
        } else {
            DB->State = psSaveErr;
        }
        Save_TillUpdate();
        return;
    }
    // A save made within another one, such as that of a copy, joins the running transaction. A
    // failure is passed on through the object's error state, and the outermost save undoes
    // everything.
    if (saveDepth > 0) {
        saveWithCopies(wasNewOrChanged, wasChanged);
        return;
    }
    // Raised before the work starts, so that the saves of the copies take the branch above. The
    // counter is per thread, so saves on other threads are not affected.
    ++saveDepth;
    const qint32 idBefore = ID;
    const bool ok = InOneTransaction(*DB, [&] { return saveWithCopies(wasNewOrChanged, wasChanged); });
    --saveDepth;
    if (!ok) {
        // Nothing of it stands: a new row keeps no key it never got.
        if (idBefore == 0)
            ID = 0;
        // This location's own row may have been written well before a copy failed. The error state
        // is set here so that the caller sees the whole save as failed.
        if (!DB->IsSaveErr())
            DB->State = psSaveErr;
        // The reference may have taken over values from saves that are now undone, so it is read
        // again.
        if (LocationRef)
            LocationRef->MarkForReload();
        // No till is to fetch a change that did not stand.
        SendResetPLUsUpdate = SendMemberUpdate = SendLocationUpdate = false;
        return;
    }
    // Only reached after the transaction has succeeded, so an update is not queued for rows that
    // could still be rolled back.
    Save_TillUpdate();
}

bool TLocation::saveWithCopies(bool wasNewOrChanged, bool wasChanged) {
    const bool corporate = CorporateApplication();
    // The base save is named outright; a plain Save() would come straight back into this function.
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return false;
    // In corporate mode a number above 1000 needs a till with the same number. It is looked up by
    // number in the table, bypassing the reference, and created only when none is found.
    if (corporate && wasNewOrChanged && LogicalID > 1000) {
        TTill site;
        site.LoadFromReferenceFlag = false;
        site.LogicalID = LogicalID;
        site.MatchByKey = true;
        site.Load();
        if (site.ID == 0 || !site.DB->IsLoaded()) {
            site.Clear();
            site.SetNew();
            site.Description = Description;
            site.LogicalID = LogicalID;
            // The ID exists by now even for a new location, because the base save above has
            // written its row.
            site.Location.ID = ID;
            site.Save();
            if (site.DB->IsSaveErr())
                return false;
        }
    }
    // Only a changed master rewrites its copies. A copy carries a CopiedLogicalID and leaves here,
    // which keeps the recursion one level deep.
    if (!wasChanged || CopiedLogicalID != 0)
        return true;
    TmgrLocation copies;
    copies.LoadFromReferenceFlag = false;
    copies.Filter.CopiesOf = this;
    // The default filter leaves out deleted and external locations; both limits are lifted so that
    // each copy follows its master.
    copies.Filter.Deleted = bfUnfiltered;
    copies.Filter.External = bfUnfiltered;
    copies.Load();
    auto g = copies.LockList();
    const int count = int(copies.GetList().size());
    // The program's progress window steps through the copies; from a worker
    // each step is handed to the main thread.
    TddProgress* progress =
        count > 0 && framework::AppMgr ? dynamic_cast<TddProgress*>(framework::AppMgr->ProgressDirector.get()) : nullptr;
    if (progress)
        progress->Post([count](TddProgress& p) { p.Start(count, false, QString()); });
    // A failing copy returns out of the loop, so stopping the window is tied to the scope and not
    // to the end of the loop.
    const auto stop = qScopeGuard([progress] {
        if (progress)
            progress->Post([](TddProgress& p) { p.Stop(); });
    });
    for (const auto& o : copies.GetList()) {
        auto* copy = static_cast<TLocation*>(o.get());
        if (progress)
            progress->Post([](TddProgress& p) {
                p.SetMessage(platform::TranslateText(QStringLiteral("Saving copied location ")), true, QStringLiteral(" ... "));
            });
        copy->AssignCopyData(*this);
        // Comes back through Save() with saveDepth at 1 and so runs in the same transaction. The
        // first copy that fails makes the result false, and the master's change is undone with it.
        copy->Save();
        if (copy->DB->IsSaveErr())
            return false;
        if (progress)
            progress->IncrementLater();
    }
    return true;
}

bool TLocation::deleteSoftly() {
    const qint32 id = ID;
    TQtDatabaseDirector* d = QtDirectorOf(*DB);
    // Without a director no statement can run, so this counts as a failed delete and Save() sets
    // the error state.
    if (!d)
        return false;
    // One statement at a time: the engines run only the first of a joined text.
    return InOneTransaction(*DB, [&] {
        const auto run = [&](const QString& sql) {
            auto q = d->Run(sql, {SqlInt(id)});
            return q && q->IsSuccessful();
        };
        // The && chain stops at the first statement that fails, and the transaction undoes those
        // before it. Each text holds exactly one placeholder, for the ID. Only events in progress
        // state 0 lose the location; links to others, such as the open ones in state 1, remain.
        return run(QStringLiteral("update tblLocation set IsDeleted = 'Y' where ID = ?")) &&
               run(QStringLiteral("delete from tblLocationLocationType where LocationID = ?")) &&
               run(QStringLiteral("delete from tblEventLocation where LocationID = ? and EventID in (select ID from "
                                  "tblEvent where ProgressStateID = 0)")) &&
               run(QStringLiteral("delete from tblEventTypeLocation where LocationID = ?"));
    });
}

// ---- stock and events ------------------------------------------------------------

double TLocationStockCalc::GetQuantityOnHand(qint32 stockID) {
    // Rereads the rows only when the cached ones no longer count as current, so a series of
    // questions about different stock items shares one read.
    RecalculateIfRequired();
    return QOH(stockID);
}

double TLocationStockCalc::GetQuantityOnOrder(qint32 stockID) {
    RecalculateIfRequired();
    return QOO(stockID);
}

void TLocationStockCalc::Recalculations() {
    // Emptied before the test for a location, so without one no old quantities remain.
    QuantityOnHandList.clear();
    QuantityOnOrderList.clear();
    if (!Location)
        return;
    ++Loads;
    TmgrLocationStock rows;
    rows.Filter.LocationID = Location->ID;
    rows.Filter.ByLocation = true;
    rows.Load();
    auto g = rows.LockList();
    for (const auto& o : rows.GetList()) {
        auto* r = static_cast<TLocationStock*>(o.get());
        // Keys are the stock ID as text, so ID 42 is stored under "42"; a lookup has to build its
        // key the same way.
        QuantityOnHandList.insert(QString::number(r->Stock.ID), r->Quantity);
        QuantityOnOrderList.insert(QString::number(r->Stock.ID), r->QuantityOnOrder);
    }
}

void TLocation::CreateStocksCalc() {
    if (StocksCalc)
        return;
    // Made at the first stock question and then kept. It holds a pointer back to this location,
    // which owns it, so it must not be handed on to live longer.
    StocksCalc = std::make_unique<TLocationStockCalc>(this);
    StocksCalc->SetCached(kLocationStockCachePeriodMs);
}

double TLocation::CalculatedStockQuantityOnHand(qint32 stockID) {
    CreateStocksCalc();
    return StocksCalc->GetQuantityOnHand(stockID);
}

double TLocation::CalculatedStockQuantityOnOrder(qint32 stockID) {
    CreateStocksCalc();
    return StocksCalc->GetQuantityOnOrder(stockID);
}

namespace {
// side goes into the SQL text as it is, so it has to be a fixed column name, as both callers pass;
// the two IDs are bound as values.
double pendingTransfers(TLocation& l, qint32 stockID, const char* side) {
    const QVariant v = QueryScalar(*l.DB,
                                   QStringLiteral("select SUM(BaseUnitQty) as cnt from tblStockTransfer ST left outer join "
                                                  "tblStockTransferItem STI on (STI.StockTransferID = ST.ID) where "
                                                  "StockID = ? and TransferState = 'P' and COALESCE(IsDeleted, 'N') = 'N' "
                                                  "and ") + QLatin1String(side) + QStringLiteral(" = ?"),
                                   {SqlInt(stockID), SqlInt(l.ID)});
    // SUM over no rows is null, which counts as 0. Two pending items of 6 and 4 base units give
    // 10.
    return v.isNull() ? 0 : v.toDouble();
}
} // namespace

double TLocation::CalculatedStockQuantityOnOrderPending(qint32 stockID) {
    // Counts what is on its way to this location; the function below counts what is to leave it.
    return pendingTransfers(*this, stockID, "DestLocationID");
}

double TLocation::CalculatedStockQuantityOnOrderSourcePending(qint32 stockID) {
    return pendingTransfers(*this, stockID, "SourceLocationID");
}

QString TLocation::GetLocationTypeDescriptions() {
    const QList<QVariant> names = QueryColumn(
        *DB,
        QStringLiteral("select COALESCE(LT.Description, '') from tblLocationLocationType LLT left outer join "
                       "tblLocationType LT on (LT.ID = LLT.LocationTypeID) where LLT.LocationID = ? order by LLT.ID"),
        {SqlInt(ID)});
    QStringList out;
    // At most five names are shown: with seven types assigned, the five links with the lowest IDs
    // appear. A link whose type row is gone gives an empty name, thanks to COALESCE.
    for (int i = 0; i < names.size() && i < 5; ++i)
        out << names[i].toString();
    return out.join(QStringLiteral(", ")).trimmed();
}

bool TLocation::IsInOpenEvent() {
    return QueryScalar(*DB, QStringLiteral("select count(LocationID) as cnt from tblEventLocation where LocationID = ? and "
                                           "EventID in ( select ID from tblEvent where ProgressStateID = 1)"),
                       {SqlInt(ID)})
               .toLongLong() != 0;
}

bool TLocation::IsInOpenEventExc(qint32 eventID) {
    // Like IsInOpenEvent but leaving out one event, so the location can be tested against all open
    // events except the one at hand.
    return QueryScalar(*DB, QStringLiteral("select count(LocationID) as cnt from tblEventLocation where LocationID = ? and "
                                           "EventID in ( select ID from tblEvent where ProgressStateID = 1 and ID <> ?)"),
                       {SqlInt(ID), SqlInt(eventID)})
               .toLongLong() != 0;
}

bool TLocation::HasSalesInEvent(qint32 eventID) {
    // A location that was not loaded is answered without a query.
    if (!DB->IsLoaded())
        return false;
    return QueryScalar(*DB, QStringLiteral("select count(ID) as cnt from tblSale where LocationID = ? and EventID = ?"),
                       {SqlInt(ID), SqlInt(eventID)})
               .toLongLong() != 0;
}

// The result is an event ID, 0 when none fits. There is no ordering, so with several matches the
// database decides which one comes back.
qint32 TLocation::GetFirstEventLocationIn(qint32 excludedEventID, qint32 progressState, double first, double second) {
    QString sql = QStringLiteral("select EventID from tblEventLocation where LocationID = ? and EventID in ( select ID "
                                 "from tblEvent where ProgressStateID = ?");
    TSqlValues v{SqlInt(ID), SqlInt(progressState)};
    // Values are bound by position, so each piece of text and its value have to be added in the
    // same order.
    if (excludedEventID != 0) {
        sql += QStringLiteral(" and ID <> ?");
        v.push_back(SqlInt(excludedEventID));
    }
    // The times count for state 0 only, and the event has to span them both. With first at 12:00
    // and second at 14:00 an event from 10:00 to 18:00 fits, one from 13:00 to 18:00 does not.
    if (progressState == 0) {
        sql += QStringLiteral(" and TimeStart <= ? and TimeEnd >= ?");
        v.push_back(SqlDate(first));
        v.push_back(SqlDate(second));
    }
    sql += QStringLiteral(")");
    return QueryScalar(*DB, sql, v).toInt();
}

qint32 TLocation::GetEventByTime(double time) {
    // Both ends count as inside the event, and its progress state plays no part. The result is 0
    // when no event covers the time.
    return QueryScalar(*DB, QStringLiteral("select EventID from tblEventLocation where LocationID = ? and EventID in ( "
                                           "select ID from tblEvent where TimeStart <= ? and TimeEnd >= ?)"),
                       {SqlInt(ID), SqlDate(time), SqlDate(time)})
        .toInt();
}

bool TLocation::CalculatedAvailableDuringPeriod(double start, double end) {
    TQtDatabaseDirector* d = QtDirectorOf(*DB);
    if (!d)
        return true;
    auto q = d->Run(QStringLiteral("select TimeStart, TimeEnd from tblEvent where ID in (select EventID from "
                                   "tblEventLocation where LocationID = ?) order by ID"),
                    {SqlInt(ID)});
    // A failed query is answered as available, as is a missing director above; only an overlap
    // that was actually read gives false.
    if (!q || !q->IsSuccessful())
        return true;
    framework::TCommonMath math;
    // Events in every progress state are compared, and the first overlap settles the answer.
    for (; !q->GetEOF(); q->Next())
        if (math.RangeOverlap(q->Field(0).AsDateTime(), q->Field(1).AsDateTime(), start, end, false))
            return false;
    return true;
}

// ---- the companion -------------------------------------------------------------

void TLocationDB::GetWhereSQL(TSQLStrings& lines) {
    if (auto* l = dynamic_cast<TLocation*>(OwnerObject()); l && l->MatchByKey && l->LogicalID != 0) {
        // Deleted rows are left out because their number may have been given to a new location; by
        // number alone the wrong row could come back.
        lines.Add(QStringLiteral("  (LogicalID = ?) and (COALESCE(IsDeleted , 'N') = 'N') "), {SqlInt(l->LogicalID)});
        return;
    }
    TKindDB::GetWhereSQL(lines);
}

namespace {
// Any setting other than yes or no adds no condition, so an unfiltered flag leaves the text
// unchanged.
void flagSwitch(TSQLStrings& lines, TBooleanFilter f, const char* column) {
    if (f == bfFilterYes)
        lines.Add(QStringLiteral("  ( ") + QLatin1String(column) + QStringLiteral(" = 'Y' )"));
    else if (f == bfFilterNo)
        lines.Add(QStringLiteral("  ( ") + QLatin1String(column) + QStringLiteral(" <> 'Y' )"));
}
void idSwitch(TSQLStrings& lines, TBooleanFilter f, qint32 id) {
    // An ID of 0 means the system option names no location. Then no condition is added even for
    // bfFilterYes, and Matches does the same.
    if (id == 0)
        return;
    if (f == bfFilterYes)
        lines.Add(QStringLiteral("  ( ID = ? )"), {SqlInt(id)});
    else if (f == bfFilterNo)
        lines.Add(QStringLiteral("  ( ID <> ? )"), {SqlInt(id)});
}
} // namespace

void TLocationDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrLocation*>(OwnerManager());
    if (!m)
        return;
    const TfltLocation& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    AddSubstringCondition(lines, QStringLiteral("Description"), f.Description);
    // Lists possible masters for the given location: not itself and not a location that is a copy.
    // The NOT EXISTS part does not depend on the row, so it empties the whole list once the given
    // location has copies of its own. Copies thus never form chains.
    if (f.CopyCandidatesFor) {
        const qint32 l = f.CopyCandidatesFor->LogicalID;
        lines.Add(QStringLiteral("  ( LogicalID <> ? )"), {SqlInt(l)});
        lines.Add(QStringLiteral("  ( CopiedLogicalID = 0 )"));
        lines.Add(QStringLiteral("  ( NOT EXISTS ( select LogicalID from tblLocation where CopiedLogicalID = ? ) )"),
                  {SqlInt(l)});
    }
    if (f.CopiesOf)
        lines.Add(QStringLiteral("  ( CopiedLogicalID = ? )"), {SqlInt(f.CopiesOf->LogicalID)});
    idSwitch(lines, f.Transit, TransitLocationID());
    idSwitch(lines, f.External, ExternalLocationID());
    const QString openEvents = QStringLiteral(
        "(select LocationID from tblEventLocation EL LEFT JOIN tblEvent E ON EL.EventID = E.ID where E.ProgressStateID = 1)");
    if (f.InOpenEvent == bfFilterYes)
        lines.Add(QStringLiteral(" ID IN ") + openEvents);
    else if (f.InOpenEvent == bfFilterNo)
        lines.Add(QStringLiteral(" ID NOT IN ") + openEvents);
    if (f.OpenStockTake == bfFilterYes)
        lines.Add(QStringLiteral("  ( ID in ( select LocationID from tblStockTake where StockTakeState <> 'C' ) )"));
    else if (f.OpenStockTake == bfFilterNo)
        lines.Add(QStringLiteral("  ( ID not in ( select LocationID from tblStockTake where StockTakeState <> 'C' ) )"));
    if (f.StockFamilyID != 0)
        lines.Add(QStringLiteral("  ( StockFamilyID = ? )"), {SqlInt(f.StockFamilyID)});
    // The optional part also admits locations whose family is null, 0 or no longer in its table.
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( StockFamilyID in ( select ID from tblStockFamily where (DepartmentID = ? ) )") +
                      (f.IncludeUnassignedStockFamily
                           ? QStringLiteral(" or ( COALESCE(StockFamilyID, 0) not in ( select ID from tblStockFamily) )")
                           : QString()) +
                      QStringLiteral(" )"),
                  {SqlInt(f.DepartmentID)});
    flagSwitch(lines, f.Warehouse, "Warehouse");
    flagSwitch(lines, f.Vending, "IsVending");
    // COALESCE lets an empty mark count as not deleted.
    if (f.Deleted == bfFilterYes)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'Y' ) "));
    else if (f.Deleted == bfFilterNo)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'N' ) "));
    if (f.MasterTillID != 0)
        lines.Add(QStringLiteral(" ( MasterTillID = ?)"), {SqlInt(f.MasterTillID)});
    if (!f.LogicalIDNotInList.isEmpty()) {
        const QList<qint32> numbers = ListNumbers(f.LogicalIDNotInList);
        // A list text without a single number selects nothing, instead of being treated as no
        // filter.
        if (numbers.isEmpty()) {
            lines.Add(QStringLiteral("  1 = 0"));
        } else {
            // The condition is built from the parsed numbers, not from the caller's text, so only
            // digits, signs and commas reach the SQL.
            QStringList parts;
            for (qint32 n : numbers)
                parts << QString::number(n);
            AddIDListCondition(lines, QStringLiteral("LogicalID"), parts.join(QLatin1Char(',')), true);
        }
    }
    flagSwitch(lines, f.SuiteCatering, "IsSuiteCatering");
}

// A cleared filter is not an open one: external and deleted locations stay out until the caller
// lifts those two settings.
void TfltLocation::Clear() {
    IDList.clear();
    CopiesOf = CopyCandidatesFor = nullptr;
    LogicalIDList.clear();
    Description.clear();
    Transit = bfUnfiltered;
    External = bfFilterNo;
    OpenStockTake = bfUnfiltered;
    StockFamilyID = DepartmentID = 0;
    Warehouse = Vending = bfUnfiltered;
    Deleted = bfFilterNo;
    InOpenEvent = bfUnfiltered;
    IncludeUnassignedStockFamily = false;
    MasterTillID = 0;
    LogicalIDNotInList.clear();
    SuiteCatering = bfUnfiltered;
}

// ---- the manager -----------------------------------------------------------------

TmgrLocation::TmgrLocation() : TKindManager(LocationRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrLocation::Matches(const TLocation& location) const {
    // The department is read from the family when first asked.
    auto* l = const_cast<TLocation*>(&location);
    // The in-memory side of GetWhereFilterSQL; a condition changed there usually needs the same
    // change here. The open event, stock take and copy candidate conditions depend on other rows
    // and are judged by the SQL alone.
    const TfltLocation& f = Filter;
    if (!f.IDList.isEmpty() && !NumberInList(l->ID, f.IDList))
        return false;
    if (!f.LogicalIDList.isEmpty() && !l->LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    if (!TObjectFilter::MatchSubstring(f.Description, l->Description))
        return false;
    if (f.CopiesOf && l->CopiedLogicalID != f.CopiesOf->LogicalID)
        return false;
    // With no transit location set in the options the test is skipped, just as idSwitch adds no
    // condition for ID 0.
    if (const qint32 t = TransitLocationID(); t != 0 && !TObjectFilter::MatchBoolean(f.Transit, l->ID == t))
        return false;
    if (const qint32 e = ExternalLocationID(); e != 0 && !TObjectFilter::MatchBoolean(f.External, l->ID == e))
        return false;
    if (f.StockFamilyID != 0 && l->StockFamily.ID != f.StockFamilyID)
        return false;
    if (f.DepartmentID != 0) {
        const qint32 d = l->StockFamilyDepartmentID();
        if (d != f.DepartmentID && !(f.IncludeUnassignedStockFamily && d == 0))
            return false;
    }
    if (!TObjectFilter::MatchBoolean(f.Warehouse, l->Warehouse) || !TObjectFilter::MatchBoolean(f.Vending, l->IsVending) ||
        !TObjectFilter::MatchBoolean(f.Deleted, l->IsDeleted))
        return false;
    // Compares the held ID, so no till object has to be made for the test.
    if (f.MasterTillID != 0 && l->MasterTill.ID() != f.MasterTillID)
        return false;
    if (!f.LogicalIDNotInList.isEmpty() && l->LogicalIDExistsInIDList(f.LogicalIDNotInList))
        return false;
    return TObjectFilter::MatchBoolean(f.SuiteCatering, l->IsSuiteCatering);
}

void TmgrLocation::Save() { TBASEObjectManager::Save(); }

TLocation* TmgrLocation::ObjectByCode(const QString& text) {
    Load();
    auto g = LockList();
    // The description has to be equal in letter case and blanks. The result belongs to this
    // manager's list, and the first match wins.
    for (const auto& o : GetList())
        if (static_cast<TLocation*>(o.get())->Description == text)
            return static_cast<TLocation*>(o.get());
    return nullptr;
}

TLocation* TmgrLocation::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TLocation*>(o.get())->LogicalID == logicalID)
            return static_cast<TLocation*>(o.get());
    return nullptr;
}

namespace {
void removeRole(TmgrLocation& m, const TLocation* role) {
    if (!role)
        return;
    auto g = m.LockList();
    // Compared by ID, because the role object comes from LocationRef while this manager holds
    // objects of its own.
    for (const auto& o : m.GetList())
        if (o->ID == role->ID) {
            // The constructor turned this on for locations; it is switched off before the removal,
            // so that this entry is not shown as inactive.
            o->GUI->ShowRemovedAsInactive = false;
            o->SetRemoved();
        }
}
} // namespace

void TmgrLocation::RemoveTransitLocation() { removeRole(*this, TransitLocation()); }
void TmgrLocation::RemoveExternalLocation() { removeRole(*this, ExternalLocation()); }

void TmgrLocation::AddUniqueLocations(const TmgrLocation* other) {
    if (!other)
        return;
    auto g = other->LockList();
    for (const auto& o : other->GetList()) {
        auto* l = static_cast<TLocation*>(o.get());
        // A location already listed is not added twice; if it was marked removed, the mark is
        // taken back. Of the others only those not deleted are added, as copies that this list
        // owns.
        if (TBASEObject* mine = ObjectByID(l->ID)) {
            if (mine->IsRemoved())
                mine->SetUnRemoved();
        } else if (!l->IsDeleted) {
            Add()->Assign(l);
        }
    }
}

QString TmgrLocation::DescriptionList() const {
    QStringList out;
    auto g = LockList();
    for (const auto& o : GetList())
        out << static_cast<TLocation*>(o.get())->Description;
    return out.join(QStringLiteral(", "));
}

void TmgrLocation::SortByDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        // Both sides are upper-cased, so "bar" and "Bar" sort as equal.
        return static_cast<const TLocation*>(a)->Description.toUpper().compare(
            static_cast<const TLocation*>(b)->Description.toUpper());
    });
}

// ---- unit functions --------------------------------------------------------------

namespace {
bool existsNotDeleted(const QString& column, const TSqlValue& value, qint32 id) {
    TLocation probe;
    TSQLStrings lines;
    // The joining "and" stands in the lines themselves here. The column name goes into the text,
    // so it has to be a fixed name; value and ID are bound.
    lines.Add(QStringLiteral("(") + column + QStringLiteral(" = ?)"), {value});
    // Leaves out the location being edited, which would otherwise clash with itself. For a new
    // location, id 0 excludes nothing.
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    lines.Add(QStringLiteral("and (COALESCE(IsDeleted, 'N') = 'N')"));
    return probe.DB->DataInstancesWhereSQL(lines) > 0;
}
} // namespace

bool LocationNameExists(qint32 id, const QString& name) {
    // Deleted locations do not count, so their name may be used again; the same holds for their
    // number below.
    return existsNotDeleted(QStringLiteral("Description"), SqlText(name), id);
}

bool LocationLogicalIDExists(qint32 id, qint32 logicalID) {
    return existsNotDeleted(QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

TLocation* LocationByWorkstationName(const QString& name) {
    return firstOf([&](const TLocation& l) { return l.MasterWorkstationName == name; }, true);
}

qint32 TransitLocationID() { return optionNumber(kTransitLocationOption); }
qint32 ExternalLocationID() { return optionNumber(kExternalLocationOption); }

TLocation* TransitLocation() {
    const qint32 id = TransitLocationID();
    // Null also when the option names an ID that the reference does not hold, so a set option
    // alone does not guarantee a location.
    return id ? firstOf([id](const TLocation& l) { return l.ID == id; }) : nullptr;
}

TLocation* ExternalLocation() {
    const qint32 id = ExternalLocationID();
    return id ? firstOf([id](const TLocation& l) { return l.ID == id; }) : nullptr;
}

QString LocationDescriptionByID(qint32 id) {
    const TLocation* l = firstOf([id](const TLocation& l) { return l.ID == id; });
    return l ? l->Description : QString();
}

QString LocationDescriptionByLogicalID(qint32 logicalID) {
    const TLocation* l = firstOf([logicalID](const TLocation& l) { return l.LogicalID == logicalID; });
    return l ? l->Description : QString();
}

QString LocationPriceLevelIDListByID(qint32 id) {
    TLocation* l = firstOf([id](const TLocation& l) { return l.ID == id; });
    // Both the location and the registered list function are needed; without either the result is
    // empty.
    if (!l || !priceLevelList())
        return {};
    // The link lists of a reference object may not be loaded yet, and LinkList only returns what
    // is already there.
    l->ActivateSubjects(true, false);
    const TLocationLinkList* list = l->LinkList(kLocationPriceLevelLinks);
    return list ? priceLevelList()(*list) : QString();
}

bool SwapLocationsMasterTills(const TTill& a, const TTill& b) {
    TmgrLocation ofA, ofB;
    ofA.Filter.MasterTillID = a.ID;
    ofB.Filter.MasterTillID = b.ID;
    // Both lists are read before either is changed. If ofB were loaded after the first repoint, it
    // would also find the locations just moved from a to b and send them back.
    ofA.Load();
    ofB.Load();
    const auto repoint = [](TmgrLocation& list, const TTill& to) {
        auto g = list.LockList();
        for (const auto& o : list.GetList()) {
            auto* l = static_cast<TLocation*>(o.get());
            l->MasterTill.Object().Assign(&to);
            l->SetChanged();
            l->Save();
        }
    };
    repoint(ofA, b);
    repoint(ofB, a);
    return true;
}

bool PostLocationSeatAssignmentUpdate(qint32 seatAssignmentID) {
    TdsdZavarUviager* ds = queueSource();
    if (!LocationRef || !ds)
        return false;
    // A reference nothing has loaded yet, or one behind the table, would
    // leave the tills on the old numbering without a word.
    LocationRef->Load();
    std::vector<qint32> ids;
    {
        // The IDs are collected under the lock and queued after it is released, so the list is not
        // held during the database calls.
        auto g = LocationRef->LockList();
        for (const auto& o : LocationRef->GetList())
            if (static_cast<TLocation*>(o.get())->SeatAssignment.ID == seatAssignmentID)
                ids.push_back(o->ID);
    }
    for (qint32 id : ids)
        ds->StoredProc_sp_tblTillUpdate_AddLocation(id, tuLocation);
    return false;
}

void InstallLocationKinds() {
    using K = TColumnKind;
    const auto I = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Integer}; };
    const auto T = [](const char* n, int w = 50) { return TColumnDecl{QLatin1String(n), K::Text, w}; };
    const auto C = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Text, 1}; };
    DeclareKindTable<TLocation>();
    // The columns the delete and the questions name, for a back office made
    // by this set-up alone; their own kinds decide them.
    DeclareBorrowedColumns({QStringLiteral("tblLocationLocationType"), {I("LocationID"), I("LocationTypeID")}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblLocationType"), {T("Description", 255)}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblEventTypeLocation"), {I("EventTypeID"), I("LocationID")}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblEventLocation"), {I("EventID"), I("LocationID")}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblEvent"),
                        {I("ProgressStateID"), {QStringLiteral("TimeStart"), K::DateTime},
                         {QStringLiteral("TimeEnd"), K::DateTime}},
                        {}});
    DeclareBorrowedColumns({QStringLiteral("tblStockFamily"), {T("Description"), I("DepartmentID")}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblStockTake"), {I("LocationID"), C("StockTakeState")}, {}});
    DeclareBorrowedColumns({QStringLiteral("tblSale"), {I("TillID"), I("LocationID"), I("EventID")}, {}});
    // A second call leaves an existing reference alone. The constructor itself runs while
    // LocationRef is still null, so the reference manager does not get itself as its reference.
    if (!LocationRef) {
        LocationRef = new TmgrLocation();
        // The reference also holds external and deleted locations, so a lookup by ID still finds
        // the name of a location that older rows point to.
        LocationRef->Filter.External = bfUnfiltered;
        LocationRef->Filter.Deleted = bfUnfiltered;
        LocationRef->SetAsReference();
    }
}

void RemoveLocationKinds() {
    delete LocationRef;
    // Reset so that later lookups find no reference instead of a deleted one, and so that a new
    // install can make another.
    LocationRef = nullptr;
}

} // namespace objects::venue
