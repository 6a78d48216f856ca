// The registry of declared display companions (companion.h) and the
// companion operations that follow a declaration.

#include "framework/bo/companion.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <QComboBox>
#include <QStandardItem>

#include "framework/bo/bmanager.h"

Q_DECLARE_METATYPE(framework::bo::TBASEObject*)

namespace framework::bo {

namespace {

struct TRegistry {
    std::shared_mutex mu;
    std::deque<TCompanionDecl> decls;
    std::unordered_map<std::type_index, const TCompanionDecl*> byType;
};

TRegistry& registry() {
    static TRegistry r;
    return r;
}

} // namespace

void RegisterCompanion(const TCompanionDecl& decl, std::initializer_list<std::type_index> types) {
    TRegistry& r = registry();
    std::unique_lock g(r.mu);
    // A folder installed again declares the same names: the first stands.
    for (const TCompanionDecl& d : r.decls)
        if (QLatin1String(d.name) == QLatin1String(decl.name)) {
            for (const std::type_index& t : types)
                r.byType.emplace(t, &d);
            return;
        }
    const TCompanionDecl* kept = &r.decls.emplace_back(decl);
    for (const std::type_index& t : types)
        r.byType.emplace(t, kept);
}

const TCompanionDecl* FindCompanion(const std::type_info& type) {
    TRegistry& r = registry();
    std::shared_lock g(r.mu);
    const auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TCompanionDecl*> RegisteredCompanions() {
    TRegistry& r = registry();
    std::shared_lock g(r.mu);
    std::vector<const TCompanionDecl*> out;
    for (const TCompanionDecl& d : r.decls)
        out.push_back(&d);
    return out;
}

QString ShownValue(const framework::db::TSqlValue& v) {
    using framework::db::TArgForm;
    switch (v.form) {
    case TArgForm::Integer:
    case TArgForm::IntegerText: return QString::number(v.value.toLongLong());
    case TArgForm::GeneralFloat:
    case TArgForm::TwoPlaceFloat: return TwoDecimals(v.value.toDouble());
    case TArgForm::DateTime: return framework::db::SqlDateText(v.value.toDouble());
    case TArgForm::Flag:
    case TArgForm::Boolean: return v.value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    case TArgForm::Text:
    case TArgForm::Constant: return v.value.toString();
    case TArgForm::Blob:
    case TArgForm::Null: return {};
    }
    return {};
}

QString TwoDecimals(double v) { return framework::db::TwoPlaceFloatText(v); }

void ThrowUndeclaredCompanionColumn(const QString& table, const char* name) {
    throw std::logic_error(QStringLiteral("%1 declares no column %2 to show").arg(table, QLatin1String(name)).toStdString());
}

// ---- the companion's side -------------------------------------------------------

TBASEObjectGUI::TBASEObjectGUI(TABSTRACTObject* owner) : Owner(owner) {
    // Made inside the owner's constructor, the owner's type is the kind's.
    if (owner)
        UseDeclared(FindCompanion(typeid(*owner)));
}

TBASEObjectGUI::TBASEObjectGUI(TABSTRACTObject* owner, const std::type_info& kind) : Owner(owner) {
    UseDeclared(FindCompanion(kind));
}

void TBASEObjectGUI::UseDeclared(const TCompanionDecl* decl) {
    declared_ = decl;
    if (!decl)
        return;
    ShowRemovedAsInactive = decl->removedInactive;
    if (decl->displayMode)
        DisplayMode = *decl->displayMode;
}

const TCompanionDecl* TBASEObjectGUI::Declared() const {
    if (!declared_ && Owner)
        declared_ = FindCompanion(typeid(*Owner));
    return declared_;
}

void TBASEObjectGUI::CopyToListItem(QList<QStandardItem*>& row) {
    const TCompanionDecl* d = Declared();
    auto* object = dynamic_cast<TBASEObject*>(Owner);
    if (!d || !object || row.isEmpty())
        return;
    if (d->caption)
        row.first()->setText((*d->caption)(*object));
    for (const TCellText& cell : d->subItems) {
        auto* item = new QStandardItem(cell(*object));
        item->setEditable(false);
        row << item;
    }
}

namespace {

// Appends the owner's objects whose field equals the text, under their
// display strings, within one update of the combo's items; the combo is not
// cleared and the manager is not loaded.
void addMatching(QComboBox* box, TABSTRACTObject* owner, const TCellText& field, const QString& text) {
    const TComboItemsUpdate bracket(box);
    const auto add = [&](TBASEObject* o) {
        if (field(*o) == text)
            AddComboEntry(box, o->DisplayString(), o);
    };
    if (auto* manager = dynamic_cast<TBASEObjectManager*>(owner)) {
        auto lock = manager->LockList();
        for (const auto& o : manager->GetList())
            add(o.get());
    } else if (auto* object = dynamic_cast<TBASEObject*>(owner)) {
        add(object);
    }
}

} // namespace

void AddComboEntry(QComboBox* box, const QString& text, TBASEObject* object) {
    if (box)
        box->addItem(text, object ? QVariant::fromValue(object) : QVariant());
}

TComboItemsUpdate::TComboItemsUpdate(QComboBox* box)
    : box_(box), updates_(box && box->updatesEnabled()), blocked_(box && box->blockSignals(true)) {
    if (box_)
        box_->setUpdatesEnabled(false);
}

TComboItemsUpdate::~TComboItemsUpdate() {
    if (!box_)
        return;
    box_->setUpdatesEnabled(updates_);
    box_->blockSignals(blocked_);
}

void TBASEObjectGUI::LoadComboBoxWithCode(QComboBox* box, const QString& code) {
    const TCompanionDecl* d = Declared();
    if (box && d && d->code)
        addMatching(box, Owner, *d->code, code);
}

void TBASEObjectGUI::LoadComboBoxWithDescription(QComboBox* box, const QString& text) {
    const TCompanionDecl* d = Declared();
    if (box && d && d->description)
        addMatching(box, Owner, *d->description, text);
}

} // namespace framework::bo
