/*
 * Reads, filters and looks up suites, both from tblSuite and from the shared manager SuiteRef. A
 * manager's Filter has two readers: GetWhereFilterSQL turns it into conditions for a select, and
 * LoadFromReferenceObject tests the same fields on suites already in memory. Rows read from the
 * database pass through NextObject2, which adds one suite to the owning manager for each.
 * InstallSuiteKind has to run before the lookups through SuiteRef can find anything.
 */
#include "objects/venue/suite.h"

#include "framework/bo/managerthread.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

// Null before InstallSuiteKind and after RemoveSuiteKind; SuiteCodeByID and SuiteCodeByLogicalID
// answer with an empty text then.
TmgrSuite* SuiteRef = nullptr;

namespace {
const QString kCustomerSuiteTable = QStringLiteral("tblCustomerSuite");

// The customer's suite links name the suite (one count of tblCustomerSuite).
class TCustomerSuiteProbe : public TFieldListObjectDB {
public:
    TCustomerSuiteProbe() : TFieldListObjectDB(nullptr) {}
    QString TableName() const override { return kCustomerSuiteTable; }
};

// Asks the database on each call, since a suite object holds nothing about its customers. One link
// row is enough.
bool CustomerHoldsSuite(qint32 customer, qint32 suite) {
    TCustomerSuiteProbe probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(CustomerID = ?)"), {SqlInt(customer)});
    where.Add(QStringLiteral("and (SuiteID = ?)"), {SqlInt(suite)});
    return probe.DataInstancesWhereSQL(where) > 0;
}
} // namespace

const TKindDecl<TSuite>& TSuite::Kind() {
    using S = TSuite;
    // Built on the first call and shared by all suites. It ties the members to their tblSuite
    // columns, so a renamed column has to be changed here and in the SQL texts below.
    static const TKindDecl<S> k{
        kSuiteTable,
        {Column<&S::LogicalID>("LogicalID"), Column<&S::Code>("Code"), Column<&S::Description>("Description", 100),
         Column<&S::SuiteTypeDescription>("SuiteTypeDescription", 100),
         Reference<&S::SuiteFamily>("SuiteFamilyID", crPlain),
         Reference<&S::TransferFromLocation>("TransferFromLocationID", crPlain),
         Reference<&S::StockFamily>("StockFamilyID", crPlain), Reference<&S::CaptainClerk>("CaptainClerkID", crPlain),
         Column<&S::CustomerOwnedStock>("CustomerOwnedStock")}};
    return k;
}

TSuite::TSuite() : TKindObject(SuiteRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

QString TSuite::DisplayString() const {
    return GUI && GUI->IsDisplayStringBoth() ? QStringLiteral("* ") + Code : Code;
}

bool TSuite::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* s = dynamic_cast<const TSuite*>(other);
    return s && s->LogicalID == LogicalID;
}

bool TSuite::GenerateLogicalID() {
    try {
        // The number stays in a local until it has passed the range test, so a failure or an
        // exception leaves the old LogicalID in place.
        const qint32 n = DB->GetIntegerFieldUnused(QStringLiteral("LogicalID"), 1, 255, QString());
        if (n < 1 || n > 255)
            return false;
        LogicalID = n;
        return true;
    } catch (...) {
        return false;
    }
}

QString TSuite::SuiteColumnName() const {
    QString code = Code;
    // Blanks have to be replaced before the filter below, which would drop them. The new
    // underscores survive it because their code, 95, lies within 65 to 122. "Box 12-A" becomes
    // "Box_12-A", loses the hyphen and gives "Suite_Box_12A". Codes that differ only in dropped
    // characters give the same name.
    code.replace(QLatin1Char(' '), QLatin1Char('_'));
    QString kept;
    for (QChar c : code) {
        const ushort u = c.unicode();
        if ((u >= 48 && u <= 57) || (u >= 65 && u <= 122))
            kept += c;
    }
    return QStringLiteral("Suite_") + kept;
}

TClerkDouble& TSuite::GetCaptainClerk() {
    if (!CaptainClerk.DB->IsLoaded())
        CaptainClerk.Load();
    return CaptainClerk;
}

TSuiteFamilyDouble& TSuite::GetSuiteFamily() {
    if (!SuiteFamily.DB->IsLoaded())
        SuiteFamily.Load();
    return SuiteFamily;
}

TStockFamilyDouble& TSuite::GetStockFamily() {
    if (!StockFamily.DB->IsLoaded())
        StockFamily.Load();
    return StockFamily;
}

// Goes past Save with a direct update, so other edits pending on the suite are not written. The
// value is the ID held in CaptainClerk, which needs no loaded clerk.
void TSuite::DB_SaveCaptainClerkOnly() {
    if (!DB->IsLoaded())
        return;
    TSQLStrings lines;
    lines.Add(QStringLiteral("update tblSuite set CaptainClerkID = ? where ID = ?"), {SqlInt(CaptainClerk.ID), SqlInt(ID)});
    DB->ExecuteSQL(lines);
}

bool TSuite::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TSuiteDB::NextObject2(TBASEQuery& query, TManagerThread* thread, const QString& directorCode) {
    // The director code is set before LoadObject. The cast below is unchecked: the owner must be a
    // TmgrSuite.
    DirectorCode = directorCode;
    TSuite* s = static_cast<TmgrSuite*>(OwnerManager())->Add();
    s->DB->LoadObject(query);
    if (thread)
        thread->PerformUpdateProcedure(s);
}

void TSuiteDB::GetWhereSQL(TSQLStrings& lines) {
    // With MatchByKey set the row is found by its suite number. Number 0 counts as not set and
    // falls back to the inherited condition.
    if (auto* s = dynamic_cast<TSuite*>(OwnerObject()); s && s->MatchByKey && s->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(s->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

// An ID of 0 in the filter means no restriction. A condition added or changed here needs its twin
// in LoadFromReferenceObject, or a manager would hold different suites depending on where it loads
// from.
void TSuiteDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuite*>(OwnerManager());
    if (!m)
        return;
    const TfltSuite& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
    AddSubstringCondition(lines, QStringLiteral("Description"), f.DescriptionLike);
    if (f.SuiteFamilyID != 0)
        lines.Add(QStringLiteral("  ( SuiteFamilyID = ? )"), {SqlInt(f.SuiteFamilyID)});
    if (f.StockFamilyID != 0)
        lines.Add(QStringLiteral("  ( StockFamilyID = ? )"), {SqlInt(f.StockFamilyID)});
    if (f.CustomerID != 0)
        lines.Add(QStringLiteral("  ( ID in ( select SuiteID from tblCustomerSuite where CustomerID = ? ) ) "),
                  {SqlInt(f.CustomerID)});
    if (f.CaptainClerkID != 0)
        lines.Add(QStringLiteral("  ( CaptainClerkID = ? )"), {SqlInt(f.CaptainClerkID)});
}

TmgrSuite::TmgrSuite() : TKindManager(SuiteRef) { GUI->ShowRemovedAsInactive = true; }

void TmgrSuite::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSuite*>(object);
    if (!s)
        return;
    const TfltSuite& f = Filter;
    if (!f.LogicalIDList.isEmpty() && !s->LogicalIDExistsInIDList(f.LogicalIDList))
        return;
    if (!f.DescriptionLike.isEmpty() && !s->Description.contains(f.DescriptionLike, Qt::CaseInsensitive))
        return;
    // The owned objects' IDs are known without loading them, so these comparisons cost no query.
    if (f.SuiteFamilyID != 0 && s->SuiteFamily.ID != f.SuiteFamilyID)
        return;
    if (f.StockFamilyID != 0 && s->StockFamily.ID != f.StockFamilyID)
        return;
    // This test runs one count query for every suite that passed the tests above, so it is worth
    // keeping behind them.
    if (f.CustomerID != 0 && !CustomerHoldsSuite(f.CustomerID, s->ID))
        return;
    if (f.CaptainClerkID != 0 && s->CaptainClerk.ID != f.CaptainClerkID)
        return;
    Add()->Assign(s);
    if (TManagerThread* thread = LoaderThread())
        thread->PerformUpdateProcedure(const_cast<TSuite*>(s));
}

TSuite* TmgrSuite::ObjectByCode(const QString& text) {
    return LoadedFirstWhere([&](const TSuite& s) { return s.Code == text; });
}

TSuite* TmgrSuite::ObjectByLogicalID(qint32 number) {
    return LoadedFirstWhere([&](const TSuite& s) { return s.LogicalID == number; });
}

QString TmgrSuite::CodeList() const {
    QStringList parts;
    auto g = LockList();
    for (const auto& o : GetList())
        parts << static_cast<TSuite*>(o.get())->Code;
    return parts.join(QStringLiteral(", "));
}

QString TmgrSuite::DescriptionList() const {
    QStringList parts;
    auto g = LockList();
    for (const auto& o : GetList())
        parts << static_cast<TSuite*>(o.get())->Description;
    return parts.join(QStringLiteral(", "));
}

// Merges by ID. With 1 and a removed 2 here and 2 and 3 in the other, the result is 1, 2 restored
// and a copy of 3. A suite already present keeps its own field values.
void TmgrSuite::AddUniqueSuites(const TmgrSuite* other) {
    if (!other)
        return;
    auto g = other->LockList();
    for (const auto& o : other->GetList()) {
        auto* s = static_cast<TSuite*>(o.get());
        if (TSuite* mine = ByID(s->ID)) {
            if (mine->IsRemoved())
                mine->SetUnRemoved();
            continue;
        }
        Add()->Assign(s);
    }
}

// Copies the suites that the other manager lacks or holds as removed. With 1, 2 and 3 here and 2
// and a removed 3 there, the target gains 1 and 3. The target is not emptied first, and true comes
// back even when nothing was copied. It must not be this manager, whose list is being walked.
bool TmgrSuite::ExportExclusiveSuites(const TmgrSuite* other, TmgrSuite* target) const {
    if (!other || !target)
        return false;
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TSuite*>(o.get());
        TSuite* theirs = other->ByID(s->ID);
        if (!theirs || theirs->IsRemoved())
            target->Add()->Assign(s);
    }
    return true;
}

bool SuiteLogicalIDExists(qint32 id, qint32 number) {
    TSuite probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(number), id);
}

bool SuiteNameExists(qint32 id, const QString& name) {
    TSuite probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Code"), SqlText(name), id);
}

QString SuiteCodeByID(qint32 id) {
    if (!SuiteRef)
        return {};
    SuiteRef->Load();
    // Held until the code has been copied into the result, so the caller gets a text of its own
    // and no pointer into the list.
    auto g = SuiteRef->LockList();
    TSuite* s = SuiteRef->ByID(id);
    return s ? s->Code : QString();
}

QString SuiteCodeByLogicalID(qint32 number) {
    if (!SuiteRef)
        return {};
    TSuite* s = SuiteRef->ObjectByLogicalID(number);
    return s ? s->Code : QString();
}

bool LoadUniqueSuiteTypeDescriptions(QStringList* list) {
    TSuite probe;
    return probe.DB->GetStringFieldUniqueList(QStringLiteral("SuiteTypeDescription"), list);
}

void InstallSuiteKind() {
    DeclareVenueDoubleTables();
    DeclareKindTable<TSuite>();
    MakeReference<TmgrSuite>(SuiteRef);
}

void RemoveSuiteKind() {
    delete SuiteRef;
    // Set back to null so that the null tests in the lookups hold and a later install starts
    // afresh.
    SuiteRef = nullptr;
}

} // namespace objects::venue
