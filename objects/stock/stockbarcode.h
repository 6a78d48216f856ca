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
// An item holds its barcodes as TStockBarcodeList: the text as read, made
// into the list of objects only when something asks for the list.
//
// Threads: as bobject.h; the list locks itself.

#include <atomic>
#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"

namespace objects {

class TStockBarcode : public framework::bo::TBASEObject {
public:
    TStockBarcode();
    // The owning stock item (not owned).
    framework::bo::TBASEObject* Stock = nullptr;
    QString Code;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Code; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
};

class TmgrStockBarcode : public framework::bo::TBASEObjectManager {
public:
    TmgrStockBarcode();
    // The owning stock item, set by the item (not owned).
    framework::bo::TBASEObject* Stock = nullptr;

    TStockBarcode* Add();
    framework::bo::TBASEObject* AddObject() override { return Add(); }
    TStockBarcode* GetItem(int i) const { return static_cast<TStockBarcode*>(ObjectByIndex(i)); }
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;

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

// The barcodes of one stock item: the text form until the list is first
// used (operator->, List()), the list from then on. The text form, a whole
// code's look-up and copies between items need no list: a list made from
// the text answers them the same. Once made, the list stays for the life of
// the holder (Clear and SetAsString clear or refill it), so a reference to
// it stays good. Making it is safe from several threads at once; changing
// the barcodes is not (as for any other field of an item).
class TStockBarcodeList {
public:
    // The item the barcodes' Stock names (not owned).
    explicit TStockBarcodeList(framework::bo::TBASEObject* stock) : stock_(stock) {}
    ~TStockBarcodeList();
    TStockBarcodeList(const TStockBarcodeList&) = delete;
    TStockBarcodeList& operator=(const TStockBarcodeList&) = delete;

    TmgrStockBarcode* operator->() const { return &List(); }
    TmgrStockBarcode& operator*() const { return List(); }
    TmgrStockBarcode& List() const;
    bool IsListMade() const { return list_.load(std::memory_order_acquire) != nullptr; }

    // As TmgrStockBarcode's, made or not.
    QString GetAsString() const;
    void SetAsString(const QString& text);
    void Clear();
    // True when a barcode's code is exactly this one (removed ones included).
    bool HasCode(const QString& code) const;
    // The source's barcodes, each naming this holder's item.
    void Assign(const TStockBarcodeList& source);

private:
    framework::bo::TBASEObject* stock_;
    // The text while no list is made.
    QString text_;
    mutable std::atomic<TmgrStockBarcode*> list_{nullptr};
};

} // namespace objects
