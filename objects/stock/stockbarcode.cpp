#include "objects/stock/stockbarcode.h"

namespace objects {

TStockBarcode::TStockBarcode() { GUI = std::make_unique<TBASEObjectGUI>(this); }

void TStockBarcode::Clear() {
    TBASEObject::Clear();
    Code.clear();
}

void TStockBarcode::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TStockBarcode*>(source)) {
        if (!Stock)
            Stock = s->Stock;
        Code = s->Code;
    }
}

TmgrStockBarcode::TmgrStockBarcode() { GUI = std::make_unique<TBASEObjectGUI>(this); }

TStockBarcode* TmgrStockBarcode::Add() {
    auto* b = static_cast<TStockBarcode*>(adopt(std::make_unique<TStockBarcode>()));
    b->Stock = Stock;
    return b;
}

void TmgrStockBarcode::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* b = dynamic_cast<const TStockBarcode*>(object))
        Add()->Assign(b);
}

QString TmgrStockBarcode::GetAsString() const {
    auto g = LockList();
    QString out;
    const size_t n = GetList().size();
    for (size_t i = 0; i < n; ++i) {
        const auto* b = static_cast<const TStockBarcode*>(GetList()[i].get());
        if (b->IsRemoved())
            continue;
        out += b->Code;
        if (i + 1 < n)
            out += QLatin1Char(';');
    }
    return out;
}

void TmgrStockBarcode::SetAsString(const QString& text) {
    Clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(QLatin1Char(';'));
        Add()->Code = at < 0 ? rest : rest.left(at);
        rest = at < 0 ? QString() : rest.mid(at + 1);
    }
}

const QStringList& TmgrStockBarcode::GetAsStrings() {
    if (!strings_)
        strings_ = std::make_unique<QStringList>();
    strings_->clear();
    auto g = LockList();
    for (const auto& o : GetList())
        *strings_ << static_cast<const TStockBarcode*>(o.get())->Code;
    return *strings_;
}

void TmgrStockBarcode::SetAsStrings(const QStringList& lines) {
    Clear();
    for (const QString& line : lines)
        Add()->Code = line;
}

TStockBarcode* TmgrStockBarcode::ObjectByCode(const QString& code) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<const TStockBarcode*>(o.get())->Code == code)
            return static_cast<TStockBarcode*>(o.get());
    return nullptr;
}

int TmgrStockBarcode::IndexByObject(const TStockBarcode* barcode) const {
    auto g = LockList();
    for (size_t i = 0; i < GetList().size(); ++i)
        if (GetList()[i].get() == barcode)
            return int(i);
    return -1;
}

} // namespace objects
