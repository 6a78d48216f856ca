#include "objects/stock/stockbarcode.h"

using namespace framework::bo;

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

// ---- TStockBarcodeList ------------------------------------------------------

TStockBarcodeList::~TStockBarcodeList() { delete list_.load(std::memory_order_acquire); }

TmgrStockBarcode& TStockBarcodeList::List() const {
    if (TmgrStockBarcode* made = list_.load(std::memory_order_acquire))
        return *made;
    auto fresh = std::make_unique<TmgrStockBarcode>();
    fresh->Stock = stock_;
    fresh->SetAsString(text_);
    TmgrStockBarcode* expected = nullptr;
    // Another thread may have made it meanwhile: theirs stays.
    if (list_.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *fresh.release();
    return *expected;
}

QString TStockBarcodeList::GetAsString() const {
    if (const TmgrStockBarcode* made = list_.load(std::memory_order_acquire))
        return made->GetAsString();
    // A list read from the text writes each code followed by ";" but the
    // last: the text without one trailing ";".
    return text_.endsWith(QLatin1Char(';')) ? text_.chopped(1) : text_;
}

void TStockBarcodeList::SetAsString(const QString& text) {
    if (TmgrStockBarcode* made = list_.load(std::memory_order_acquire))
        made->SetAsString(text);
    else
        text_ = text;
}

void TStockBarcodeList::Clear() {
    text_.clear();
    if (TmgrStockBarcode* made = list_.load(std::memory_order_acquire))
        made->Clear();
}

bool TStockBarcodeList::HasCode(const QString& code) const {
    if (const TmgrStockBarcode* made = list_.load(std::memory_order_acquire))
        return made->ObjectByCode(code) != nullptr;
    // The codes SetAsString reads: the pieces between ";", a last empty
    // piece (after a trailing ";", or of an empty text) not counted.
    const QStringView text(text_);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(QLatin1Char(';'), from);
        const qsizetype end = at < 0 ? text.size() : at;
        if (text.sliced(from, end - from) == code)
            return true;
        if (at < 0)
            break;
        from = at + 1;
    }
    return false;
}

void TStockBarcodeList::Assign(const TStockBarcodeList& source) {
    if (&source == this)
        return;
    if (const TmgrStockBarcode* theirs = source.list_.load(std::memory_order_acquire)) {
        TmgrStockBarcode& mine = List();
        mine.Assign(theirs);
        for (int i = 0; i < mine.GetCount(); ++i)
            mine.GetItem(i)->Stock = stock_;
        text_.clear();
        return;
    }
    SetAsString(source.text_);
}

} // namespace objects
