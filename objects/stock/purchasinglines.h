#pragma once
// What purchase orders and deliveries share about their lines: walking a
// list's lines, a list read and then its rows' links, the document's own
// line list, the figures written for the reports beside each line, a
// line's tax, and the document lists' state filter and order.
//
// Threads: the caller's (an object belongs to the thread that uses it).

#include <QString>

#include "framework/bo/bobject.h"
#include "framework/bo/bobjectdb.h"
#include "framework/bo/kind.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stockunits.h"

namespace objects {
class TPurchaseOrderStates;
}

namespace objects::purchasing {

// Each line of the list (TRow), in list order; with skipRemoved, the
// removed ones passed over. Under the list's lock.
template <class TRow, class TMgr, class F>
void EachLine(const TMgr& m, bool skipRemoved, F f) {
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (!skipRemoved || !o->IsRemoved())
            f(static_cast<TRow*>(o.get()));
}

// The first line that pred takes, null when none.
template <class TRow, class TMgr, class P>
TRow* FirstLine(const TMgr& m, bool skipRemoved, P pred) {
    TRow* found = nullptr;
    EachLine<TRow>(m, skipRemoved, [&](TRow* r) {
        if (!found && pred(*r))
            found = r;
    });
    return found;
}

// What of takes from each line that is not removed, added up.
template <class TRow, class TMgr, class V>
double SumLines(const TMgr& m, V of) {
    double t = 0;
    EachLine<TRow>(m, true, [&](TRow* r) { t += of(*r); });
    return t;
}

// The list's rows read, then each row's links (ResolveLoaded: see
// LoadByID).
template <class TRow, class TMgr>
void LoadResolved(TMgr& m) {
    m.framework::bo::TBASEObjectManager::Load();
    EachLine<TRow>(m, false, [](TRow* r) { r->ResolveLoaded(); });
}

// A document's line list (its Items, a std::unique_ptr to the list), each
// line pointing at the document through its member Doc. The document makes
// the list (CreateSubjects) and marks it new (SetSubjectsNew) its own way;
// these are the rest of its subject overrides.
template <class TDoc, class TRow, auto Doc>
struct TDocumentLines {
    static void Destroy(TDoc& d) {
        d.Items.reset();
        d.SubjectState = framework::bo::sbUncreated;
    }
    // The stored lines of a stored document, through its director.
    static void Load(TDoc& d) {
        if (d.Items && d.ID != 0) {
            d.Items->DB->DirectorCode = d.DB->DirectorCode;
            d.Items->Load();
        }
        d.SubjectState = framework::bo::sbActivated;
    }
    // The source's lines, when it has a list, each then this document's.
    static void Assign(TDoc& d, const framework::bo::TBASEObject* source) {
        auto* s = dynamic_cast<const TDoc*>(source);
        if (s && s->Items) {
            if (!d.Items)
                d.CreateSubjects();
            d.Items->Assign(s->Items.get());
            EachLine<TRow>(*d.Items, false, [&](TRow* i) { i->*Doc = &d; });
        }
        d.SubjectState = framework::bo::sbActivated;
    }
    // Each line this document's and in its unit, then the list saved.
    static void Save(TDoc& d) {
        if (!d.Items)
            return;
        EachLine<TRow>(*d.Items, false, [&](TRow* i) {
            i->*Doc = &d;
            i->UnitType.Assign(&d.UnitType);
        });
        d.Items->Save();
    }
    // The list, its lines read first when the subjects are not active.
    static auto& Get(TDoc& d) {
        d.ActivateSubjects(true, false);
        if (!d.Items)
            d.CreateSubjects();
        return *d.Items;
    }
};

// The tax in a line's price at rate (a fraction) under the supplier's
// terms: taken out of an inclusive price, added to an exclusive one; none
// without terms or for an exempt item.
inline double LineTax(const TStockSupplier* s, double line, double rate) {
    if (!s)
        return 0;
    if (s->TaxType == ttInclusive)
        return Round2(line - Divide(line, 1 + rate));
    if (s->TaxType == ttExclusive)
        return Round2(line * rate);
    return 0;
}
// A line's price with the tax an exclusive supplier adds.
inline double LineTotal(const TStockSupplier* s, double line, double rate) {
    return s && s->TaxType == ttExclusive ? line * (1 + rate) : line;
}

// Figures of a line (a kind with a Quantity, a TStockQuantity, and
// CalculatedTotalPrice) written to ten places for the reports, a value that
// is no number as 0, and never read back: the price per default supply
// unit, a quantity (Q, a TStockQuantity member) in default supply units of
// the line's item, the line's total (which may read and cache the
// supplier's terms).
template <class C>
framework::bo::TKindColumn<C> SupplyUnitPriceColumn(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Float, 0,
        [](const C& o) { return framework::db::SqlFloat(Round10(o.Quantity.AltPrice * o.Quantity.Stock->DS_SupplyUnitBaseQty)); },
        nullptr, [](C&, const C&) {}, [](C&) {});
}
template <auto Q, class C = typename framework::bo::kinddetail::MemberOf<decltype(Q)>::Class>
framework::bo::TKindColumn<C> SupplyUnitQuantityColumn(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Float, 0,
        [](const C& o) { return framework::db::SqlFloat(Round10(Divide((o.*Q).Amount, o.Quantity.Stock->DS_SupplyUnitBaseQty))); },
        nullptr, [](C&, const C&) {}, [](C&) {});
}
template <class C>
framework::bo::TKindColumn<C> LineTotalColumn(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Float, 0,
        [](const C& o) { return framework::db::SqlFloat(Round10(const_cast<C&>(o).CalculatedTotalPrice())); }, nullptr,
        [](C&, const C&) {}, [](C&) {});
}

// The supplier's cost of the item set from a base-unit price and saved;
// false when the item has no terms with that supplier.
bool WriteSupplierCost(qint32 stockID, qint32 supplierID, double baseUnitPrice);

// "  ( column in (?,?) ) " for the states chosen, nothing for none.
void AddStatesCondition(framework::bo::TSQLStrings& lines, const QString& column, const TPurchaseOrderStates& states);
// A document list's order: by its date, newest first, or by ID; at most
// limit rows when limit is above 0.
void AddDocumentOrder(framework::bo::TBASEObjectDB& db, framework::bo::TSQLStrings& lines, const QString& dateColumn,
                      bool byDateDesc, qint32 limit);
// Whether the document of that ID (a probe of its kind) is stored
// completed (its state column "C").
bool StoredCompleted(framework::bo::TBASEObject& probe, const QString& stateColumn, qint32 id);

} // namespace objects::purchasing
