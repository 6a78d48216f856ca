#include "objects/suites/suitediscount.h"
#include "framework/bo/reference.h"

using namespace framework::db;

namespace objects::suites {

TmgrSuiteDiscount* SuiteDiscountRef = nullptr;

const TKindDecl<TSuiteDiscount>& TSuiteDiscount::Kind() {
    static const TKindDecl<TSuiteDiscount> k{kSuiteDiscountTable, ChargeColumns<TSuiteDiscount>(), {}, {.deletedByCode = true}};
    return k;
}

TSuiteDiscount::TSuiteDiscount() : TKindObject(SuiteDiscountRef) { GUI->SetDisplayStringShort(); }

TSuiteDiscount::~TSuiteDiscount() { DestroySubjects(); }

void TSuiteDiscount::ClearRest() {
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

void TSuiteDiscountDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* d = static_cast<TSuiteDiscount*>(OwnerObject());
    CheckAmount(lines, d->PercentValue, QStringLiteral("A suite discount's percentage"));
    CheckAmount(lines, d->FixedValue, QStringLiteral("A suite discount's amount"));
}

TmgrSuiteDiscount::TmgrSuiteDiscount() : TKindManager(SuiteDiscountRef) {}

TSuiteDiscount* TmgrSuiteDiscount::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TSuiteDiscount& d) { return d.Description == text; });
}

bool SuiteDiscountNameExists(qint32 id, const QString& name) {
    TSuiteDiscount probe;
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuiteDiscountKind() {
    DeclareOwnTable(TSuiteDiscount::Kind().Table());
    framework::bo::MakeReference<TmgrSuiteDiscount>(SuiteDiscountRef);
}

void RemoveSuiteDiscountKind() {
    delete SuiteDiscountRef;
    SuiteDiscountRef = nullptr;
}

} // namespace objects::suites
