/*
 * Holds a stock category's modifiers as an ordered list that can be renumbered, reordered, given
 * defaults and turned into or rebuilt from one comma-joined text. The owning category ties the
 * parts together: the list hands its Category pointer to each modifier it adds, and the same
 * pointer limits the SQL to that category's rows. Edits work on the list in memory and mark it as
 * changed; the table follows when the list is saved. Methods that walk the list hold its lock, and
 * the editing ones let it go before they mark the list or call another method that locks.
 */
#include "objects/stock/stockcategorymodifier.h"

#include <algorithm>
#include <QComboBox>
#include <QStandardItem>

#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stockcategory.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

const TKindDecl<TStockCategoryModifier>& TStockCategoryModifier::Kind() {
    using C = TStockCategoryModifier;
    // The clear step does nothing, so a cleared modifier still knows its category and can still
    // write CategoryID.
    auto category = Owner<&C::Category>("CategoryID");
    category.clear = [](C&) {};
    static const TKindDecl<C> k{kCategoryModifierTable,
                                {category, Column<&C::Description>("Description"), Column<&C::Position>("Position"),
                                 Column<&C::DefaultMod>("DefaultMod")}};
    return k;
}

TStockCategoryModifier::TStockCategoryModifier() : TKindObject(nullptr) {}

void TStockCategoryModifierDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // A modifier outside a list, or in a list without a category, adds no condition here.
    auto* m = dynamic_cast<TmgrStockCategoryModifier*>(OwnerManager());
    if (m && m->Category)
        lines.Add(QStringLiteral("  CategoryID = ?"), {SqlInt(m->Category->ID)});
}

void TStockCategoryModifierDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("ORDER BY"));
    // ID settles equal positions the same way on both engines.
    lines.Add(QStringLiteral("  Position, ID"));
}

TmgrStockCategoryModifier::TmgrStockCategoryModifier() : TKindManager(nullptr) {}

TStockCategoryModifier* TmgrStockCategoryModifier::ObjectByCode(const QString& text) {
    // The comparison respects letter case: "large" does not find "Large".
    return LoadedFirstWhere([&](const TStockCategoryModifier& x) { return x.Description == text; });
}

// Compares addresses, not contents, so a copy of a modifier is not found and gives -1.
int TmgrStockCategoryModifier::IndexByObject(const TStockCategoryModifier* modifier) const {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        if (GetList()[i].get() == modifier)
            return int(i);
    return -1;
}

void TmgrStockCategoryModifier::ResetPositions() {
    {
        // The inner block ends the lock before SetChanged marks the list. Entries marked as
        // removed are counted too, so they use up a number.
        auto g = LockList();
        qint32 n = 0;
        for (const auto& o : GetList()) {
            auto* m = static_cast<TStockCategoryModifier*>(o.get());
            m->Position = ++n;
            m->SetChanged();
        }
    }
    SetChanged();
}

bool TmgrStockCategoryModifier::SwapItems(int index1, int index2) {
    {
        auto g = LockList();
        const int n = int(list_.size());
        if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
            return false;
        // Swapping 0 and 2 in A, B, C gives C, B, A, and ResetPositions then stores 1, 2, 3 in
        // that new order. Without the renumbering the old positions would bring back the old order
        // at the next load.
        std::swap(list_[size_t(index1)], list_[size_t(index2)]);
    }
    ResetPositions();
    return true;
}

qint32 TmgrStockCategoryModifier::GetMaximumPosition() const {
    auto g = LockList();
    // Starting from 0 makes an empty list answer 0, so the result plus one is a usable next
    // position in either case.
    qint32 most = 0;
    for (const auto& o : GetList())
        most = std::max(most, static_cast<TStockCategoryModifier*>(o.get())->Position);
    return most;
}

void TmgrStockCategoryModifier::SetDefaultModifier(const TStockCategoryModifier* modifier) {
    const QString chosen = modifier ? modifier->Description : QString();
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* m = static_cast<TStockCategoryModifier*>(o.get());
            // The test for null is needed besides the text: with no modifier the chosen text is
            // empty and would match a modifier without a description.
            m->DefaultMod = modifier && m->Description.compare(chosen, Qt::CaseInsensitive) == 0;
            m->SetChanged();
        }
    }
    SetChanged();
}

void TmgrStockCategoryModifier::SortByPosition() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        const qint32 pa = static_cast<const TStockCategoryModifier*>(a)->Position;
        const qint32 pb = static_cast<const TStockCategoryModifier*>(b)->Position;
        // Compared rather than subtracted, since a difference of two far-apart positions could
        // overflow.
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    });
}

QString TmgrStockCategoryModifier::GetDescriptionList() const {
    auto g = LockList();
    QStringList parts;
    for (const auto& o : GetList()) {
        auto* m = static_cast<const TStockCategoryModifier*>(o.get());
        if (m->IsRemoved())
            continue; // gone from the tills once the list is saved
        // "Small" and a default "Large" give "Small,_Large".
        parts << (m->DefaultMod ? QStringLiteral("_") : QString()) + m->Description;
    }
    return parts.join(QLatin1Char(','));
}

void TmgrStockCategoryModifier::SetDescriptionList(const QString& text) {
    // The old modifiers are only marked here, so that saving can delete their rows; the new ones
    // are added beside them.
    SetAllRemoved();
    QStringList pieces = text.split(QLatin1Char(','));
    // "A,B," gives A at 0 and B at 1. Only the last piece is dropped, so "A,,B" keeps a modifier
    // with an empty description at position 1.
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast(); // a trailing comma (or an empty text) adds nothing
    qint32 position = 0;
    for (const QString& piece : pieces) {
        TStockCategoryModifier* m = Add();
        m->Description = piece;
        m->Position = position++;
    }
    SetChanged();
}

void TmgrStockCategoryModifier::LoadComboBoxWithCode(QComboBox* box, const QString& text) const {
    if (!box)
        return;
    box->setUpdatesEnabled(false);
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TStockCategoryModifier*>(o.get())->Description == text)
                o->GUI->AddToComboBox(box);
    }
    box->setUpdatesEnabled(true);
}

bool CategoryModifierNameExists(qint32 id, qint32 categoryID, const QString& name) {
    TdsdZavarUviager* ds = ApplicationDatasource();
    // Without a database the name counts as free.
    if (!ds || !ds->Global())
        return false;
    TStockCategoryModifier probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(") + ds->Global()->Dialect().EqualsNoCase(QStringLiteral("Description")) +
                  QStringLiteral(")"),
              {SqlText(name)});
    where.Add(QStringLiteral("and (CategoryID = ?)"), {SqlInt(categoryID)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

} // namespace objects
