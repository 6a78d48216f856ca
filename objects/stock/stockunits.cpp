/*
 * Converts stock quantities between an item's units and prices them, keeping amounts in base units
 * throughout. A unit type is first resolved to a concrete unit, then turned into a factor of base
 * units, and the caller multiplies or divides by that factor. The quantity classes take their
 * factors afresh from the item they own each time a conversion runs. Cost calculations also leave
 * a line in a shared, mutex-guarded buffer, which goes to the log director in batches. The unit
 * names, the combo box positions and the selection code depend on one common order and have to
 * change together.
 */
#include "objects/stock/stockunits.h"

#include <mutex>
#include <QComboBox>
#include <QCoreApplication>

#include "framework/app/appmgr.h"
#include "framework/app/logdirector.h"
#include "framework/common/commonsystem.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"

using namespace framework::bo;

namespace objects {

namespace {
const QString kQuantityLogCategory = QStringLiteral("TStockQuantity");

// mu guards both other fields. flushQueued is true from the moment a line asks for a queued flush
// until some flush empties the buffer, so a burst of lines posts one event and not one per line.
struct QuantityLog {
    std::mutex mu;
    QStringList lines;
    bool flushQueued = false;
};
QuantityLog& quantityLog() {
    static QuantityLog log;
    return log;
}

void logQuantityCall(const QString& text) {
    framework::TLogDirector* director = framework::ProgramLog();
    // With no active director the line is dropped here, so the buffer cannot grow while nobody
    // would read it.
    if (!director || !director->Active.load(std::memory_order_relaxed))
        return;
    QuantityLog& log = quantityLog();
    bool full = false, queue = false;
    {
        std::lock_guard<std::mutex> g(log.mu);
        log.lines << text;
        full = log.lines.size() >= kStockQuantityLogBatch;
        if (!full && !log.flushQueued)
            queue = log.flushQueued = true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    // The mutex has been released by now. FlushStockQuantityLog locks the same non-recursive
    // mutex, so calling it inside the block above would deadlock. Without an application there is
    // no event loop to post to, hence the direct call.
    if (full || (queue && !app))
        FlushStockQuantityLog();
    else if (queue)
        QMetaObject::invokeMethod(app, [] { FlushStockQuantityLog(); }, Qt::QueuedConnection);
}

QString money(double amount) {
    // Without an application datasource the text falls back to two plain decimals and no currency
    // format.
    if (framework::db::TdsdZavarUviager* d = framework::db::ApplicationDatasource())
        return d->SystemCurrencyFormatAmount(amount);
    return QString::number(amount, 'f', 2);
}
} // namespace

void FlushStockQuantityLog() {
    QStringList lines;
    {
        QuantityLog& log = quantityLog();
        std::lock_guard<std::mutex> g(log.mu);
        // The swap takes the whole batch in constant time and the slow output runs after the lock
        // is gone, so threads that log costs do not wait for the file. Clearing flushQueued under
        // the same lock lets the next line queue a new flush.
        lines.swap(log.lines);
        log.flushQueued = false;
    }
    framework::TLogDirector* director = framework::ProgramLog();
    // Lines taken from the buffer are discarded if the director went inactive after they were
    // queued.
    if (lines.isEmpty() || !director || !director->Active.load(std::memory_order_relaxed))
        return;
    // The director's outputs, with the file appended to once for the batch.
    const framework::TLogOutputs outputs = director->Outputs.load(std::memory_order_relaxed);
    QStringList formed;
    formed.reserve(lines.size());
    for (const QString& text : lines)
        formed << kQuantityLogCategory + QLatin1Char('|') + text;
    if (outputs & framework::OutputBit(framework::lgInternal))
        for (const QString& line : formed)
            director->Log.Write(line);
    if (outputs & framework::OutputBit(framework::lgFile))
        if (const QString file = director->FilePath(); !file.isEmpty())
            framework::TCommonSystem().FileAppendStrings(file, formed);
    // The trace takes category and text separately, so it gets the raw lines and not the joined
    // "category|text" form.
    if (outputs & framework::OutputBit(framework::lgTrace))
        for (const QString& text : lines)
            director->Trace.WriteComment(kQuantityLogCategory, text);
}

QString ReturnStockUnitTypeAsChar(TEnumStockUnitType value) {
    switch (value) {
        case suBase: return QStringLiteral("B");
        case suTransfer: return QStringLiteral("T");
        case suStock: return QStringLiteral("S");
        case suPurchase: return QStringLiteral("P");
        case suSelling: return QStringLiteral("L");
        // suUnknown has no code of its own: it is written as "D" and reads back as suDefault.
        default: return QStringLiteral("D");
    }
}

TEnumStockUnitType ReturnCharAsStockUnitType(const QString& text) {
    // Case is ignored but blanks are not trimmed, so "t" gives suTransfer while "T " gives
    // suUnknown.
    const QString t = text.toUpper();
    if (t == QLatin1String("T")) return suTransfer;
    if (t == QLatin1String("S")) return suStock;
    if (t == QLatin1String("B")) return suBase;
    if (t == QLatin1String("P")) return suPurchase;
    if (t == QLatin1String("D")) return suDefault;
    if (t == QLatin1String("L")) return suSelling;
    return suUnknown;
}

QString ReturnStockUnitTypeAsString(TEnumStockUnitType value) {
    switch (value) {
        case suBase: return QStringLiteral("BASE");
        case suTransfer: return QStringLiteral("TRANSFER");
        case suStock: return QStringLiteral("RECEIVING");
        case suPurchase: return QStringLiteral("PURCHASE");
        case suSelling: return QStringLiteral("SELLING");
        default: return QStringLiteral("DEFAULT");
    }
}

double Divide(double a, double b) { return b == 0 ? 0 : a / b; }

namespace {
double directQty(const TUnitQuantities& q, TEnumStockUnitType t) {
    switch (t) {
        case suTransfer: return q.transferBaseQty;
        case suStock: return q.stockBaseQty;
        case suPurchase: return q.hasSupplyTerms ? q.supplyBaseQty : 1;
        default: return 1;
    }
}
// One indirection through the data-input or selling type; a second one is
// taken as base units.
TEnumStockUnitType resolve(const TUnitQuantities& q, TEnumStockUnitType t) {
    // Two steps let suDefault pass through suSelling to a concrete unit: dataInput suSelling with
    // selling suTransfer ends at suTransfer. If selling is suDefault instead, the loop comes back
    // to suDefault and the return below gives suBase.
    for (int step = 0; step < 2; ++step) {
        if (t == suDefault) t = q.dataInput;
        else if (t == suSelling) t = q.selling;
        else return t;
    }
    return (t == suDefault || t == suSelling) ? suBase : t;
}
} // namespace

double TUnitQuantities::SellingBaseQty() const {
    if (selling == suTransfer) return transferBaseQty;
    if (selling == suStock) return stockBaseQty;
    return 1;
}

double TUnitQuantities::BaseQtyOf(TEnumStockUnitType type) const {
    const TEnumStockUnitType t = resolve(*this, type);
    if (t == suPurchase)
        return hasSupplyTerms ? supplyBaseQty : 1;
    return directQty(*this, t);
}

double TStockUnitType::AsStockAmount(const TUnitQuantities& q, double baseAmount) const {
    // With transferBaseQty 12, 30 base units are 2.5 transfer units; ValueAsBaseUnits turns 2.5
    // back into 30. A factor of 0 gives 0 here.
    return Divide(baseAmount, q.BaseQtyOf(Value));
}

double TStockUnitType::ValueAsBaseUnits(const TUnitQuantities& q, double value) const {
    return value * q.BaseQtyOf(Value);
}

QStringList TStockUnitType::AsStrings() {
    return {QStringLiteral("BASE"), QStringLiteral("TRANSFER"), QStringLiteral("RECEIVING"),
            QStringLiteral("PURCHASE"), QStringLiteral("SELLING"), QStringLiteral("DEFAULT")};
}

void TStockUnitType::PopulateComboBox(QComboBox* combo) {
    if (!combo) return;
    combo->clear();
    combo->addItems(AsStrings());
}

TEnumStockUnitType TStockUnitType::GetComboBoxSelection(const QComboBox* combo) {
    // Indexes match AsStrings. DEFAULT, at index 5, is left out because it shares the fallback
    // with a null combo box and with no selection (-1).
    static const TEnumStockUnitType byPosition[] = {suBase, suTransfer, suStock, suPurchase, suSelling};
    const int i = combo ? combo->currentIndex() : -1;
    return i >= 0 && i < 5 ? byPosition[i] : suDefault;
}

void TStockUnitType::SetComboBoxSelection(QComboBox* combo) const {
    if (!combo) return;
    switch (Value) {
        case suBase: combo->setCurrentIndex(0); break;
        case suTransfer: combo->setCurrentIndex(1); break;
        case suStock: combo->setCurrentIndex(2); break;
        case suPurchase: combo->setCurrentIndex(3); break;
        case suDefault: combo->setCurrentIndex(5); break;
        case suSelling: combo->setCurrentIndex(4); break;
        // suUnknown has no entry in the list, so the current selection stays as it was.
        default: break;
    }
}

TStockQuantity::TStockQuantity() : Stock(std::make_unique<TStock>()) {}
// Defined here because the header only forward-declares TStock, and unique_ptr needs the complete
// type to delete it.
TStockQuantity::~TStockQuantity() = default;

void TStockQuantity::Assign(const TStockQuantity& source) {
    Stock->Assign(source.Stock.get());
    Amount = source.Amount;
    AltPrice = source.AltPrice;
}

TUnitQuantities TStockQuantity::q() const { return Stock->UnitQuantities(); }

QString TStockQuantity::AmountAsString() const { return QString::number(Amount, 'f', 2) + QLatin1Char(' '); }

double TStockQuantity::CalculatedPrice(int priceLevel) const {
    // Amount is in base units, so the price has to be per base unit too: 24 units at an AltPrice
    // of 0.5 give 12.
    return (priceLevel != 0 ? Stock->Price(priceLevel) : AltPrice) * Amount;
}

double TStockQuantity::CalculatedBaseUnitCost() const {
    logQuantityCall(QStringLiteral("CalculatedBaseUnitCost"));
    return Stock->CalculatedBaseUnitCost() * Amount;
}

double TStockQuantity::CalculatedSellingUnitCost() const {
    logQuantityCall(QStringLiteral("CalculatedCost"));
    return Stock->CalculatedCost() * Amount;
}

QString TStockQuantity::CalculatedBaseUnitCostAsString() const { return money(CalculatedBaseUnitCost()); }
QString TStockQuantity::CalculatedSellingUnitCostAsString() const { return money(CalculatedSellingUnitCost()); }

TStockStubQuantity::TStockStubQuantity() : Stub(std::make_unique<TStockStub>()) {}
TStockStubQuantity::~TStockStubQuantity() = default;

void TStockStubQuantity::Assign(const TStockStubQuantity& source) {
    Stub->Assign(source.Stub.get());
    Amount = source.Amount;
    AltPrice = source.AltPrice;
}

TUnitQuantities TStockStubQuantity::q() const { return Stub->UnitQuantities(); }

} // namespace objects
