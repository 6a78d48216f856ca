#pragma once
// The barcodes of one stock item: TStockBarcode and its list
// TmgrStockBarcode. Barcodes have no table of their own; the item stores
// the list as one text in its "Barcode" column (GetAsString/SetAsString),
// and the same text travels to the tills and through the data-access API.
//
// Text form: the codes of the live barcodes in list order, each followed
// by ";" unless it is the last entry of the list. A removed entry still
// counts as an entry there, so removing the last barcode leaves a trailing
// ";" (A;B;C with C removed is "A;B;"). Reading splits at every ";": an
// empty piece between two ";" is a barcode with an empty code, a trailing
// ";" adds nothing, and ";" alone is one empty barcode.
//
// Threads: as bobject.h; the list locks itself.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"

namespace objects {

using namespace framework::bo;

class TStockBarcode : public TBASEObject {
public:
    TStockBarcode();
    // The owning stock item (not owned).
    TBASEObject* Stock = nullptr;
    QString Code;
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Code; }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return false; }
};

class TmgrStockBarcode : public TBASEObjectManager {
public:
    TmgrStockBarcode();
    // The owning stock item, set by the item (not owned).
    TBASEObject* Stock = nullptr;

    TStockBarcode* Add();
    TBASEObject* AddObject() override { return Add(); }
    TStockBarcode* GetItem(int i) const { return static_cast<TStockBarcode*>(ObjectByIndex(i)); }
    void LoadFromReferenceObject(const TBASEObject* object) override;

    QString GetAsString() const;
    void SetAsString(const QString& text);
    // Every code, removed ones included; the list stays the manager's.
    const QStringList& GetAsStrings();
    void SetAsStrings(const QStringList& lines);
    // Exact match; null when none.
    TStockBarcode* ObjectByCode(const QString& code) const;
    int IndexByObject(const TStockBarcode* barcode) const;

private:
    std::unique_ptr<QStringList> strings_;
};

} // namespace objects
