#pragma once
// Category modifiers (tblCategoryModifier): the ordered texts, sizes or
// preparations, that the tills offer for every item of a stock category,
// one of which may be the default. TStockCategoryModifier with its
// companions and the list TmgrStockCategoryModifier, which the category
// holds as its subject list (TStockCategory::Modifiers).
//
// There is no reference manager and no soft delete: a list loads from the
// table, and a removed modifier's row is deleted when the list is saved.
// The category id is written from the owning category, never read back.
//
// Text form (the data-access API and the till updates): the descriptions in
// list order joined by ",", a default one preceded by "_". Reading that
// text (SetDescriptionList) replaces the list: every piece becomes a new
// modifier at positions 0, 1, 2 … with the piece as its description as it
// stands ("_Large" stays "_Large", not a default).
//
// Threads: as bobject.h; the list locks itself.

#include <QString>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"

class QComboBox;

namespace objects {

class TStockCategory;

class TStockCategoryModifier;

class TStockCategoryModifierDB : public framework::bo::TKindDB<TStockCategoryModifier> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockCategoryModifier : public framework::bo::TKindObject<TStockCategoryModifier, TStockCategoryModifierDB> {
public:
    static const framework::bo::TKindDecl<TStockCategoryModifier>& Kind();
    TStockCategoryModifier();
    // The owning category (not owned); its ID is written as CategoryID.
    // Clear keeps it.
    TStockCategory* Category = nullptr;
    QString Description;
    qint32 Position = 0;
    bool DefaultMod = false;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TmgrStockCategoryModifier : public framework::bo::TKindManager<TStockCategoryModifier, TStockCategoryModifierDB> {
public:
    TmgrStockCategoryModifier();
    // The owning category (not owned), set by the category and given to
    // every modifier added.
    TStockCategory* Category = nullptr;

    // Exact description; loads the list first.
    TStockCategoryModifier* ObjectByCode(const QString& text);
    int IndexByObject(const TStockCategoryModifier* modifier) const;
    // Positions 1, 2, 3 … in list order; every modifier and the list changed.
    void ResetPositions();
    // Exchanges two entries, then ResetPositions; false for an index
    // outside the list.
    bool SwapItems(int index1, int index2);
    qint32 GetMaximumPosition() const;
    // Every modifier described as the given one (ignoring letter case)
    // becomes a default, every other one not; null clears every default.
    void SetDefaultModifier(const TStockCategoryModifier* modifier);
    void SortByPosition();
    // Removed modifiers are left out.
    QString GetDescriptionList() const;
    void SetDescriptionList(const QString& text);
    // Appends the modifiers described exactly as the text.
    void LoadComboBoxWithCode(QComboBox* box, const QString& text) const;

protected:
    void Added(TStockCategoryModifier& modifier) override { modifier.Category = Category; }
};

// Another modifier of the same category (ID other than id) has the name.
bool CategoryModifierNameExists(qint32 id, qint32 categoryID, const QString& name);

} // namespace objects
