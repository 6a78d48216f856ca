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

using namespace framework::db;

namespace objects::venue {

TmgrClerk* ClerkRef = nullptr;

namespace {

// Till update kinds of clerk saves.
constexpr qint64 kClerkUpdate = 12;
constexpr qint64 kClerkWithdraw = 1012;

QStringList splitLines(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(framework::kLineMark);
}

// The clerk types that have the area.
QString typesWithArea() {
    return QStringLiteral("select ClerkTypeID from tblClerkTypeAccessArea where AccessAreaID = ?");
}

} // namespace

std::optional<qint64> PasswordNumber(const QString& stored) {
    const QString t = stored.trimmed();
    if (t.isEmpty() || t.size() > 11)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

TClerk::TClerk() {
    DB = std::make_unique<TClerkDB>(this);
    GUI = std::make_unique<TClerkGUI>(this);
    ReferenceManager = ClerkRef;
    LoadFromReferenceFlag = ClerkRef != nullptr;
}

void TClerk::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TClerk*>(source)) {
        LogicalID = s->LogicalID;
        FullName = s->FullName;
        ClerkType.Assign(&const_cast<TClerk*>(s)->GetClerkType());
        Password = s->Password;
        Address = s->Address;
        PhoneHome = s->PhoneHome;
        PhoneOther = s->PhoneOther;
        Balance = s->Balance;
        CreditLimit = s->CreditLimit;
        Notes = s->Notes;
        IsDeleted = s->IsDeleted;
        LoadedLogicalID = s->LoadedLogicalID;
        SendTillUpdate = s->SendTillUpdate;
    }
}

void TClerk::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    FullName.clear();
    ClerkType.Clear();
    Password.clear();
    Address.clear();
    PhoneHome.clear();
    PhoneOther.clear();
    Balance = CreditLimit = 0;
    Notes.clear();
    IsDeleted = false;
    LoadedLogicalID = 0;
    SendTillUpdate = false;
}

bool TClerk::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* c = dynamic_cast<const TClerk*>(other);
    return c && c->LogicalID == LogicalID;
}

TClerkType& TClerk::GetClerkType() {
    if (!ClerkType.DB->IsLoaded() && ClerkType.ID != 0)
        ClerkType.Load();
    return ClerkType;
}

void TClerk::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TClerk::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TClerk::Save() {
    const bool removed = IsRemoved();
    if (removed)
        IsDeleted = true;
    TBASEObject::Save();
    // A save the server refused tells the tills nothing.
    if (!DB->IsSaveErr() && (removed || SendTillUpdate)) {
        SendTillUpdate = false;
        if (TdsdZavarUviager* ds = ApplicationDatasource()) {
            if (removed || LoadedLogicalID != LogicalID)
                ds->StoredProc_sp_tblTillUpdate_Add(kClerkWithdraw, QString::number(LoadedLogicalID));
            if (!removed)
                ds->StoredProc_sp_tblTillUpdate_Add(kClerkUpdate, QString::number(LogicalID));
        }
    }
    if (!DB->IsSaveErr())
        LoadedLogicalID = LogicalID;
}

void TClerkDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "FullName", "ClerkTypeID", "Password", "Address", "PhoneHome", "PhoneOther",
                          "Balance", "CreditLimit", "Notes", "IsDeleted"})
        lines.Add(QLatin1String(c));
}

void TClerkDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TClerk*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->FullName));
    lines.AddValue(SqlInt(c->GetClerkType().ID));
    lines.AddValue(SqlText(c->Password));
    lines.AddValue(SqlText(c->Address.join(framework::kLineMark)));
    lines.AddValue(SqlText(c->PhoneHome));
    lines.AddValue(SqlText(c->PhoneOther));
    lines.AddValue(SqlAmount(c->Balance));
    lines.AddValue(SqlAmount(c->CreditLimit));
    lines.AddValue(SqlText(c->Notes.join(framework::kLineMark)));
    lines.AddValue(SqlBool(c->IsDeleted));
}

void TClerkDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* c = static_cast<TClerk*>(OwnerObject());
    c->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    c->FullName = q.FieldByName(QStringLiteral("FullName")).AsString();
    c->ClerkType.Clear();
    c->ClerkType.ID = q.FieldByName(QStringLiteral("ClerkTypeID")).AsInteger();
    c->Password = q.FieldByName(QStringLiteral("Password")).AsString();
    c->Address = splitLines(q.FieldByName(QStringLiteral("Address")).AsString());
    c->PhoneHome = q.FieldByName(QStringLiteral("PhoneHome")).AsString();
    c->PhoneOther = q.FieldByName(QStringLiteral("PhoneOther")).AsString();
    c->Balance = q.FieldByName(QStringLiteral("Balance")).AsFloat();
    c->CreditLimit = q.FieldByName(QStringLiteral("CreditLimit")).AsFloat();
    c->Notes = splitLines(q.FieldByName(QStringLiteral("Notes")).AsString());
    c->IsDeleted = q.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
    c->LoadedLogicalID = c->LogicalID;
}

void TClerkDB::NextObject(TBASEQuery& q) { static_cast<TmgrClerk*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TClerkDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y'"));
    lines.Add(QStringLiteral(" WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TClerkDB::GetWhereSQL(TSQLStrings& lines) {
    auto* c = dynamic_cast<TClerk*>(OwnerObject());
    if (c && c->MatchByKey && c->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(c->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TClerkDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerk*>(OwnerManager());
    if (m) {
        const TfltClerk& f = m->Filter;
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
            text.replace(QLatin1Char('!'), QStringLiteral("!!"))
                .replace(QLatin1Char('%'), QStringLiteral("!%"))
                .replace(QLatin1Char('_'), QStringLiteral("!_"));
            TDatabaseDirector* d = DatabaseDirector();
            const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
            lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("FullName")) + QStringLiteral(" ESCAPE '!' "),
                      {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
        }
        if (!f.FullName.isEmpty())
            lines.Add(QStringLiteral("  FullName = ?"), {SqlText(f.FullName)});
        const std::pair<TBooleanFilter, qint32> areas[] = {
            {f.AccessArea1, 1}, {f.AccessArea2, 2}, {f.AccessArea3, 3}, {f.AccessArea18, 18}, {f.AccessArea14, 14}};
        for (const auto& [sw, area] : areas) {
            if (sw == bfFilterYes)
                lines.Add(QStringLiteral("  ClerkTypeID in ( ") + typesWithArea() + QStringLiteral(" )"), {SqlInt(area)});
            else if (sw == bfFilterNo)
                lines.Add(QStringLiteral("  ClerkTypeID not in ( ") + typesWithArea() + QStringLiteral(" )"),
                          {SqlInt(area)});
        }
        if (f.Department)
            lines.Add(QStringLiteral(" ( ClerkTypeID in ( select ID from tblClerkType where  ( DepartmentID = 0 ) or "
                                     "( DepartmentID = ? ) ) ) "),
                      {SqlInt(f.Department->ID)});
        if (f.Location)
            lines.Add(QStringLiteral(" ClerkTypeID not in ( select ClerkTypeID from tblLocationClerkType where "
                                     "LocationID = ?) "),
                      {SqlInt(f.Location->ID)});
    }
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

TmgrClerk::TmgrClerk() {
    DB = std::make_unique<TClerkDB>(this);
    GUI = std::make_unique<TClerkGUI>(this);
    ReferenceManager = ClerkRef;
    LoadFromReferenceFlag = ClerkRef != nullptr;
    ReferenceName = QStringLiteral("CLERK");
}

void TmgrClerk::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TClerk*>(object);
    if (!c)
        return;
    const TfltClerk& f = Filter;
    if (!f.IDList.isEmpty() && c->IDExistsInIDList(f.IDList) == f.ExcludeIDList)
        return;
    if (!f.LogicalIDList.isEmpty() && !c->LogicalIDExistsInIDList(f.LogicalIDList))
        return;
    if (!f.FullNameLike.isEmpty() && !c->FullName.contains(f.FullNameLike, Qt::CaseInsensitive))
        return;
    if (!f.FullName.isEmpty() && c->FullName != f.FullName)
        return;
    const std::pair<TBooleanFilter, qint32> areas[] = {
        {f.AccessArea1, 1}, {f.AccessArea2, 2}, {f.AccessArea3, 3}, {f.AccessArea18, 18}, {f.AccessArea14, 14}};
    const bool anyArea = std::any_of(std::begin(areas), std::end(areas), [](const auto& a) { return a.first != bfUnfiltered; });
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
            if (has != (sw == bfFilterYes))
                return;
        }
    }
    if (f.Department && type.Department.ID != 0 && type.Department.ID != f.Department->ID)
        return;
    if (f.Location) {
        TClerk probe;
        const QList<QVariant> linked = QueryColumn(
            *probe.DB, QStringLiteral("select ClerkTypeID from tblLocationClerkType where LocationID = ?"), {SqlInt(f.Location->ID)});
        for (const QVariant& v : linked)
            if (v.toInt() == c->ClerkType.ID)
                return;
    }
    Add()->Assign(c);
}

TClerk* TmgrClerk::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TClerk*>(o.get())->LogicalID == logicalID)
            return static_cast<TClerk*>(o.get());
    return nullptr;
}

TClerk* TmgrClerk::ObjectByFullName(const QString& name) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TClerk*>(o.get())->FullName == name)
            return static_cast<TClerk*>(o.get());
    return nullptr;
}

bool ClerkNameExists(qint32 id, const QString& fullName) {
    TClerk probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("FullName"), SqlText(fullName), id);
}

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
    TClerk probe;
    probe.DB->DirectorCode = clerk.DB->DirectorCode;
    const QVariant n = QueryScalar(*probe.DB,
                                   QStringLiteral("select count(*) from tblClerkTypeAccessArea where ( AccessAreaID = ? ) "
                                                  "and ClerkTypeID in ( select ClerkTypeID from tblClerk where ID = ? "
                                                  "and ClerkTypeID <> 0 )"),
                                   {SqlInt(accessAreaID), SqlInt(clerk.ID)});
    return n.isValid() && n.toLongLong() > 0;
}

bool ClerkHasRights(const QString& areaName, qint32 accessAreaID, const TClerk& clerk, QWidget* owner) {
    TClerk copy;
    copy.Assign(&clerk);
    bool result = CheckAccess(copy, accessAreaID);
    if (result || areaName.isEmpty())
        return result;
    ShowError(QStringLiteral("You do not have access rights to ") + areaName);
    {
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
    using K = TColumnKind;
    DeclareMergedTable({kClerkTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("FullName"), K::Text, 100},
                         {QStringLiteral("ClerkTypeID"), K::Integer},
                         {QStringLiteral("Password"), K::Text, 50},
                         {QStringLiteral("Address"), K::Text, 0},
                         {QStringLiteral("PhoneHome"), K::Text, 50},
                         {QStringLiteral("PhoneOther"), K::Text, 50},
                         {QStringLiteral("Balance"), K::Float},
                         {QStringLiteral("CreditLimit"), K::Float},
                         {QStringLiteral("Notes"), K::Text, 0},
                         {QStringLiteral("IsDeleted"), K::Flag}},
                        {},
                        {{QStringLiteral("LogicalID")}}});
    if (!ClerkRef) {
        ClerkRef = new TmgrClerk();
        ClerkRef->SetAsReference();
    }
}

void RemoveClerkKinds() {
    delete ClerkRef;
    ClerkRef = nullptr;
}

} // namespace objects::venue
