/*
 * Stores, filters and looks up clerks, tells the tills about changed numbers and answers whether a
 * clerk may enter an access area. TClerk::Kind maps the fields to columns, and LoadObject and Save
 * keep LoadedLogicalID equal to the number last known in the table, which lets Save withdraw an
 * old number. A filter exists twice, as SQL in GetWhereFilterSQL and in memory in Matches, so a
 * change to one needs the same change in the other. The access check goes to the database by clerk
 * ID and does not use the type held in memory. InstallClerkKinds creates the shared ClerkRef list
 * that ClerkDescriptionByLogicalID searches.
 */
#include "objects/venue/clerk.h"

#include <QStandardItem>

#include "framework/bo/boservices.h"
#include "framework/common/commonconvert.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/fLogon.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrClerk* ClerkRef = nullptr;

namespace {

// Till update kinds of clerk saves.
constexpr qint64 kClerkUpdate = 12;
constexpr qint64 kClerkWithdraw = 1012;

// The clerk types that have the area.
QString typesWithArea() {
    // Holds one placeholder, so the caller binds one area number each time it puts this text into
    // a condition.
    return QStringLiteral("select ClerkTypeID from tblClerkTypeAccessArea where AccessAreaID = ?");
}

} // namespace

// The characters are tested by hand because toLongLong alone would also take a sign. " 0042 "
// gives 42, while "-5" and "4 2" give none. Eleven digits, at most 99999999999, overflow 32 bits
// but fit in the 64-bit result, so the conversion cannot fail after these tests.
std::optional<qint64> PasswordNumber(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.isEmpty() || t.size() > 11)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

const TKindDecl<TClerk>& TClerk::Kind() {
    // Built once, on the first call, and shared by all clerks after that.
    static const TKindDecl<TClerk> k = [] {
        using C = TClerk;
        // The type is loaded from its reference before it is written or copied.
        auto type = Reference<&C::ClerkType>("ClerkTypeID");
        // Writing goes through GetClerkType, which may load the type and so change the clerk; that
        // is why the const is cast away here and in the copy below. Saving or copying a clerk can
        // therefore cost a query.
        type.value = [](const C& c) { return SqlInt(const_cast<C&>(c).GetClerkType().ID); };
        type.copy = [](C& to, const C& from) { to.ClerkType.Assign(&const_cast<C&>(from).GetClerkType()); };
        return TKindDecl<C>{kClerkTable,
                            {Column<&C::LogicalID>("LogicalID"), Column<&C::FullName>("FullName", 100), type,
                             Column<&C::Password>("Password", 50, crSecret),
                             JoinedLines<&C::Address>("Address", kAnyWidth),
                             Column<&C::PhoneHome>("PhoneHome"), Column<&C::PhoneOther>("PhoneOther"),
                             Column<&C::Balance>("Balance", 0, crHundredths),
                             Column<&C::CreditLimit>("CreditLimit", 0, crHundredths),
                             JoinedLines<&C::Notes>("Notes", kAnyWidth), Column<&C::IsDeleted>("IsDeleted")},
                            // Columns of the table the clerk does not read: the first and last
                            // names of rows written before they carried a FullName (100 wide,
                            // as the clerk stand-ins have the set-up step make them), and the
                            // pay location the data-access calls read.
                            {{},
                             {{QStringLiteral("FirstName"), TColumnKind::Text, 100},
                              {QStringLiteral("LastName"), TColumnKind::Text, 100},
                              {QStringLiteral("PayLocationID"), TColumnKind::Integer}},
                             {},
                             {{QStringLiteral("LogicalID")}}}};
    }();
    return k;
}

TClerk::TClerk() : TKindObject(ClerkRef) { GUI = std::make_unique<TClerkGUI>(this); }

// Two clerks match by till number, not by row ID, and the key is ignored. A null or an object of
// another class does not match.
bool TClerk::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TClerk*>(other);
    return c && c->LogicalID == LogicalID;
}

TClerkType& TClerk::GetClerkType() {
    // Loads at most once: a type already loaded is returned as it is, and ID 0 means no type, so
    // nothing is asked and the empty type is returned.
    if (!ClerkType.DB->IsLoaded() && ClerkType.ID != 0)
        ClerkType.Load();
    return ClerkType;
}

void TClerk::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TClerk::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TClerk::Save() {
    // Read before the base save and kept, so the steps after it work with the state the clerk had
    // on entry.
    const bool removed = IsRemoved();
    if (removed)
        IsDeleted = true;
    TBASEObject::Save();
    // A save the server refused tells the tills nothing.
    if (!DB->IsSaveErr() && (removed || SendTillUpdate)) {
        // The request counts for one save; a later save queues nothing unless the flag is set
        // again or the clerk is removed. After a refused save this is not reached, so the request
        // stays for the next try.
        SendTillUpdate = false;
        if (TdsdZavarUviager* ds = ApplicationDatasource()) {
            // With 40 loaded and 41 saved, the tills get a withdrawal of "40" and then an update
            // with "41". An unchanged number gets the update alone, and a removed clerk the
            // withdrawal alone. The withdrawal uses the loaded number because that is the one the
            // tills know.
            if (removed || LoadedLogicalID != LogicalID)
                ds->StoredProc_sp_tblTillUpdate_Add(kClerkWithdraw, QString::number(LoadedLogicalID));
            if (!removed)
                ds->StoredProc_sp_tblTillUpdate_Add(kClerkUpdate, QString::number(LogicalID));
        }
    }
    // Has to follow the till updates, which compare the old number with the new one. After a
    // refused save the old number stays, so a retry still withdraws it.
    if (!DB->IsSaveErr())
        LoadedLogicalID = LogicalID;
}

void TClerkDB::LoadObject(TBASEQuery& q) {
    // The base call fills LogicalID from the row, so it must run before the number is copied.
    TKindDB::LoadObject(q);
    if (auto* c = static_cast<TClerk*>(OwnerObject()))
        c->LoadedLogicalID = c->LogicalID;
}

// Removal is an update that marks the row, so other rows that refer to the clerk's ID still find
// it. Without an owner object the ID bound is 0.
void TClerkDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y'"));
    lines.Add(QStringLiteral(" WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TClerkDB::GetWhereSQL(TSQLStrings& lines) {
    auto* c = dynamic_cast<TClerk*>(OwnerObject());
    // A clerk can be found by till number instead of row ID when MatchByKey is set. Number 0
    // counts as not given and falls back to the usual condition.
    if (c && c->MatchByKey && c->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(c->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

void TClerkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerk*>(OwnerManager());
    if (m) {
        const TfltClerk& f = m->Filter;
        // Only the numbers parsed from the list reach the SQL text, since they are joined into it
        // and not bound. A list that holds text but no number matches no clerk, or leaves nobody
        // out when it is an exclude list.
        if (!f.IDList.isEmpty()) {
            QStringList parts;
            for (qint32 n : ListNumbers(f.IDList))
                parts << QString::number(n);
            if (!parts.isEmpty())
                AddIDListCondition(lines, QStringLiteral("ID"), parts.join(QLatin1Char(',')), f.ExcludeIDList);
            else if (!f.ExcludeIDList)
                lines.Add(QStringLiteral("  1 = 0"));
        }
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), f.LogicalIDList);
        if (!f.FullNameLike.isEmpty()) {
            // Containment as the in-memory form tests it: the text's own "%"
            // and "_" are plain characters, and case is ignored on every engine.
            QString text = f.FullNameLike;
            // The escape sign itself must be doubled first; done last, it would double the signs
            // just added for "%" and "_". The text "5%_a!" becomes "5!%!_a!!".
            text.replace(QLatin1Char('!'), QStringLiteral("!!"))
                .replace(QLatin1Char('%'), QStringLiteral("!%"))
                .replace(QLatin1Char('_'), QStringLiteral("!_"));
            // Without a director the SQLite dialect is used, so the condition can still be built.
            TDatabaseDirector* d = DatabaseDirector();
            const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
            lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("FullName")) + QStringLiteral(" ESCAPE '!' "),
                      {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
        }
        if (!f.FullName.isEmpty())
            lines.Add(QStringLiteral("  FullName = ?"), {SqlText(f.FullName)});
        // Each switch is paired with the area number it tests. Matches holds the same pairs, so a
        // new switch belongs in both places and in Clear.
        const std::pair<TBooleanFilter, qint32> areas[] = {
            {f.AccessArea1, 1}, {f.AccessArea2, 2}, {f.AccessArea3, 3}, {f.AccessArea18, 18}, {f.AccessArea14, 14}};
        for (const auto& [sw, area] : areas) {
            if (sw == bfFilterYes)
                lines.Add(QStringLiteral("  ClerkTypeID in ( ") + typesWithArea() + QStringLiteral(" )"), {SqlInt(area)});
            else if (sw == bfFilterNo)
                lines.Add(QStringLiteral("  ClerkTypeID not in ( ") + typesWithArea() + QStringLiteral(" )"),
                          {SqlInt(area)});
        }
        // A type with department 0 belongs to no department and passes for whichever one is asked:
        // with department 4 wanted, types of department 0 and 4 pass and those of 5 do not.
        if (f.Department)
            lines.Add(QStringLiteral(" ( ClerkTypeID in ( select ID from tblClerkType where  ( DepartmentID = 0 ) or "
                                     "( DepartmentID = ? ) ) ) "),
                      {SqlInt(f.Department->ID)});
        if (f.Location)
            lines.Add(QStringLiteral(" ClerkTypeID not in ( select ClerkTypeID from tblLocationClerkType where "
                                     "LocationID = ?) "),
                      {SqlInt(f.Location->ID)});
    }
    // Stands outside the manager test, so deleted clerks are left out even when no filter applies.
    // COALESCE is needed because a NULL compared with 'Y' is not true, which would drop those
    // rows.
    lines.Add(QStringLiteral("  COALESCE(IsDeleted, 'N') <> 'Y'"));
}

void TClerkGUI::CopyToListItem(QList<QStandardItem*>& row) {
    if (auto* c = dynamic_cast<TClerk*>(Owner); c && !row.isEmpty())
        row.first()->setText(c->FullName);
}

void TfltClerk::Clear() {
    IDList.clear();
    ExcludeIDList = false;
    LogicalIDList.clear();
    FullNameLike.clear();
    FullName.clear();
    AccessArea1 = AccessArea2 = AccessArea3 = AccessArea18 = AccessArea14 = bfUnfiltered;
    Department = nullptr;
    Location = nullptr;
}

TmgrClerk::TmgrClerk() : TKindManager(ClerkRef) {
    GUI = std::make_unique<TClerkGUI>(this);
    ReferenceName = QStringLiteral("CLERK");
}

// The tests on the clerk's own fields come first, and the type load and the location query run
// only for clerks that pass them.
bool TmgrClerk::Matches(const TClerk& clerk) const {
    const TClerk* c = &clerk;
    const TfltClerk& f = Filter;
    // Rejects when being listed equals excluding. With the list "3,5", clerk 3 passes normally and
    // is rejected by an exclude list, and clerk 4 the other way round.
    if (!f.IDList.isEmpty() && c->IDExistsInIDList(f.IDList) == f.ExcludeIDList)
        return false;
    if (!f.LogicalIDList.isEmpty() && !c->LogicalIDExistsInIDList(f.LogicalIDList))
        return false;
    if (!f.FullNameLike.isEmpty() && !c->FullName.contains(f.FullNameLike, Qt::CaseInsensitive))
        return false;
    if (!f.FullName.isEmpty() && c->FullName != f.FullName)
        return false;
    const std::pair<TBooleanFilter, qint32> areas[] = {
        {f.AccessArea1, 1}, {f.AccessArea2, 2}, {f.AccessArea3, 3}, {f.AccessArea18, 18}, {f.AccessArea14, 14}};
    const bool anyArea = std::any_of(std::begin(areas), std::end(areas), [](const auto& a) { return a.first != bfUnfiltered; });
    // A local type is loaded in place of the clerk's own, so testing a clerk does not change it.
    // One load serves both the area and the department tests.
    TClerkType type;
    if (anyArea || f.Department) {
        type.ID = c->ClerkType.ID;
        if (type.ID != 0)
            type.Load();
    }
    if (anyArea) {
        type.ActivateSubjects(true, false);
        for (const auto& [sw, area] : areas) {
            if (sw == bfUnfiltered)
                continue;
            const bool has = type.AccessAreas->ObjectByAccessAreaID(area) != nullptr;
            // Having the area must agree with the switch: a clerk with the area fails "no", and
            // one without it fails "yes".
            if (has != (sw == bfFilterYes))
                return false;
        }
    }
    if (f.Department && type.Department.ID != 0 && type.Department.ID != f.Department->ID)
        return false;
    // Asks the database once for each clerk that gets this far, so a location filter over a long
    // list costs many queries. The probe clerk only lends its database companion.
    if (f.Location) {
        TClerk probe;
        const QList<QVariant> linked = QueryColumn(
            *probe.DB, QStringLiteral("select ClerkTypeID from tblLocationClerkType where LocationID = ?"), {SqlInt(f.Location->ID)});
        for (const QVariant& v : linked)
            if (v.toInt() == c->ClerkType.ID)
                return false;
    }
    return true;
}

// Gives null when no clerk has the number, so callers must test the result.
TClerk* TmgrClerk::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TClerk& c) { return c.LogicalID == logicalID; });
}

TClerk* TmgrClerk::ObjectByFullName(const QString& name) {
    return LoadedFirstWhere([&](const TClerk& c) { return c.FullName == name; });
}

bool ClerkNameExists(qint32 id, const QString& fullName) {
    TClerk probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("FullName"), SqlText(fullName), id);
}

// The clerk's own row is left out by ID, so saving with an unchanged number is no clash. A deleted
// clerk's number is free to be used again.
bool ClerkLogicalIDExists(qint32 id, qint32 logicalID) {
    TClerk probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("(LogicalID = ?)"), {SqlInt(logicalID)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    lines.Add(QStringLiteral("and (COALESCE(IsDeleted, 'N') <> 'Y')"));
    return probe.DB->DataInstancesWhereSQL(lines) > 0;
}

QString ClerkDescriptionByLogicalID(qint32 logicalID) {
    if (!ClerkRef)
        return {};
    TClerk* c = ClerkRef->ObjectByLogicalID(logicalID);
    return c ? c->FullName : QString();
}

bool CheckAccess(const TClerk& clerk, qint32 accessAreaID) {
    if (clerk.ID == 0)
        return true;
    // The probe takes the clerk's director code so that the question goes to the same database the
    // clerk belongs to.
    TClerk probe;
    probe.DB->DirectorCode = clerk.DB->DirectorCode;
    const QVariant n = QueryScalar(*probe.DB,
                                   QStringLiteral("select count(*) from tblClerkTypeAccessArea where ( AccessAreaID = ? ) "
                                                  "and ClerkTypeID in ( select ClerkTypeID from tblClerk where ID = ? "
                                                  "and ClerkTypeID <> 0 )"),
                                   {SqlInt(accessAreaID), SqlInt(clerk.ID)});
    // A query that yields no value counts as no access.
    return n.isValid() && n.toLongLong() > 0;
}

bool ClerkHasRights(const QString& areaName, qint32 accessAreaID, const TClerk& clerk, QWidget* owner) {
    TClerk copy;
    copy.Assign(&clerk);
    bool result = CheckAccess(copy, accessAreaID);
    // An empty area name makes this a silent check: the caller gets the answer with no message and
    // no dialog.
    if (result || areaName.isEmpty())
        return result;
    ShowError(QStringLiteral("You do not have access rights to ") + areaName);
    {
        // The block ends the dialog's life before the second message is shown. Closing it without
        // logging on leaves the result false, so that message follows.
        TfrmLogon logon(owner);
        logon.InitializeShutDownCaption(QStringLiteral("Close"));
        logon.exec();
        if (logon.LoggedOn)
            result = CheckAccess(*logon.Clerk, accessAreaID);
    }
    if (!result)
        ShowError(QStringLiteral("You have not been provided access to ") + areaName);
    return result;
}

void InstallClerkKinds() {
    DeclareKindTable<TClerk>();
    MakeReference<TmgrClerk>(ClerkRef);
}

void RemoveClerkKinds() {
    // The pointer is cleared after the delete, so a later description lookup finds no list and
    // returns an empty text, and a second removal does nothing.
    delete ClerkRef;
    ClerkRef = nullptr;
}

} // namespace objects::venue
