#pragma once
// The rows of the display companions' table (companions_test.cpp): one kind
// each, a manager holding one object filled by the row, and what its list
// row, its inactive rule and its code combo give. Kinds whose headers
// cannot share a unit with the others' give their rows from files of their
// own.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockunits.h"

namespace companiontest {

using framework::bo::TBASEObject;
using framework::bo::TBASEObjectManager;

// What a row makes: the object, and the manager that lists it (or, for a
// kind whose list is no manager, the object alone, which lists itself).
struct TMade {
    std::unique_ptr<TBASEObjectManager> manager;
    std::unique_ptr<TBASEObject> single;
    TBASEObject* object = nullptr;
};

struct TCase {
    const char* companion;
    std::function<TMade()> make;
    QString caption;
    QStringList subItems;
    bool removedInactive = true;
    // The text the code combo finds the object by; empty: the combo adds nothing.
    QString code;
    // Rows stored before the object is made, for a row that reads one.
    QStringList stored = {};
};

template <class TMgr, class T>
TCase Row(const char* companion, void (*fill)(T&), QString caption, QStringList subItems, bool inactive = true,
          QString code = {}) {
    return {companion,
            [fill] {
                TMade made;
                if constexpr (std::is_base_of_v<TBASEObjectManager, TMgr>) {
                    made.manager = std::make_unique<TMgr>();
                    made.object = made.manager->AddObject();
                } else {
                    made.single = std::make_unique<T>();
                    made.object = made.single.get();
                }
                fill(*dynamic_cast<T*>(made.object));
                return made;
            },
            std::move(caption), std::move(subItems), inactive, std::move(code)};
}

// A row whose cells read rows stored first.
inline TCase Reading(TCase c, QStringList stored) {
    c.stored = std::move(stored);
    return c;
}

// A stock item of that description, owned by the quantity.
inline void stockOf(objects::TStockQuantity& q, const char* description) {
    q.Stock = std::make_unique<objects::TStock>();
    q.Stock->Description = QLatin1String(description);
}

// Purchase deliveries (their states' names meet the events').
std::vector<TCase> DeliveryCases();
// Vendor orders and their lines (their states' names meet the suite orders').
std::vector<TCase> VendingCases();

} // namespace companiontest
