#include "objects/suites/suitediscount.h"

using namespace framework::db;

namespace objects::suites {

TmgrSuiteDiscount* SuiteDiscountRef = nullptr;

TSuiteDiscount::TSuiteDiscount() {
    DB = std::make_unique<TSuiteDiscountDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->SetDisplayStringShort();
    ReferenceManager = SuiteDiscountRef;
    LoadFromReferenceFlag = SuiteDiscountRef != nullptr;
}

TSuiteDiscount::~TSuiteDiscount() { DestroySubjects(); }

void TSuiteDiscount::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TSuiteDiscount*>(source)) {
        Description = s->Description;
        ChargeType = s->ChargeType;
        PercentValue = s->PercentValue;
        FixedValue = s->FixedValue;
    }
}

void TSuiteDiscount::Clear() {
    TBASEObject::Clear();
    Description.clear();
    ChargeType = ctPercent;
    PercentValue = FixedValue = 0;
    if (ExcludedCategories)
        ExcludedCategories->Clear();
}

void TSuiteDiscount::CreateSubjects() {
    if (!ExcludedCategories) {
        ExcludedCategories = std::make_unique<TmgrSuiteDiscountCategoryEx>();
        ExcludedCategories->DB->DirectorCode = DB->DirectorCode;
    }
    ExcludedCategories->Owner = this;
    TBASEObject::CreateSubjects();
}

void TSuiteDiscount::DestroySubjects() {
    ExcludedCategories.reset();
    TBASEObject::DestroySubjects();
}

void TSuiteDiscount::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TSuiteDiscount*>(source);
    CreateSubjects();
    if (s && s->ExcludedCategories) {
        ExcludedCategories->Assign(s->ExcludedCategories.get());
        auto g = ExcludedCategories->LockList();
        for (const auto& o : ExcludedCategories->GetList())
            static_cast<TCategoryLink*>(o.get())->Owner = this;
    }
    TBASEObject::AssignSubjects(source);
}

void TSuiteDiscount::LoadSubjects() {
    CreateSubjects();
    venue::ReadStockCategories();
    ExcludedCategories->Reload();
    TBASEObject::LoadSubjects();
}

void TSuiteDiscount::SaveSubjects() {
    if (ExcludedCategories) {
        ExcludedCategories->Owner = this;
        ExcludedCategories->SaveForOwner();
    }
}

void TSuiteDiscount::SetSubjectsNew() {
    if (ExcludedCategories)
        ExcludedCategories->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TSuiteDiscount::SetSubjectsRemoved() {
    if (ExcludedCategories)
        ExcludedCategories->SetAllRemoved();
}

void TSuiteDiscountDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "ChargeType", "PercentValue", "FixedValue"})
        lines.Add(QString::fromLatin1(c));
}

void TSuiteDiscountDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    auto* d = static_cast<TSuiteDiscount*>(OwnerObject());
    CheckAmount(lines, d->PercentValue, QStringLiteral("A suite discount's percentage"));
    CheckAmount(lines, d->FixedValue, QStringLiteral("A suite discount's amount"));
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(SqlText(d->GetChargeTypeAsChar()));
    lines.AddValue(SqlPlaces(d->PercentValue, 2));
    lines.AddValue(SqlPlaces(d->FixedValue, 2));
}

void TSuiteDiscountDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TSuiteDiscount*>(OwnerObject());
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    d->SetChargeTypeAsChar(query.FieldByName(QStringLiteral("ChargeType")).AsString());
    d->PercentValue = query.FieldByName(QStringLiteral("PercentValue")).AsFloat();
    d->FixedValue = query.FieldByName(QStringLiteral("FixedValue")).AsFloat();
}

void TSuiteDiscountDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrSuiteDiscount*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrSuiteDiscount::TmgrSuiteDiscount() {
    DB = std::make_unique<TSuiteDiscountDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = SuiteDiscountRef;
    LoadFromReferenceFlag = SuiteDiscountRef != nullptr;
}

void TmgrSuiteDiscount::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TSuiteDiscount* TmgrSuiteDiscount::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TSuiteDiscount*>(o.get())->Description == text)
            return static_cast<TSuiteDiscount*>(o.get());
    return nullptr;
}

bool SuiteDiscountNameExists(qint32 id, const QString& name) {
    TSuiteDiscount probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuiteDiscountKind() {
    using C = TColumnDecl;
    const TColumnKind F = TColumnKind::Float, T = TColumnKind::Text;
    DeclareOwnTable({kSuiteDiscountTable,
                     {C{QStringLiteral("Description"), T, 50}, C{QStringLiteral("ChargeType"), T, 1},
                      C{QStringLiteral("PercentValue"), F}, C{QStringLiteral("FixedValue"), F}},
                     {}, {}});
    if (!SuiteDiscountRef) {
        SuiteDiscountRef = new TmgrSuiteDiscount();
        SuiteDiscountRef->SetAsReference();
    }
}

void RemoveSuiteDiscountKind() {
    delete SuiteDiscountRef;
    SuiteDiscountRef = nullptr;
}

} // namespace objects::suites
