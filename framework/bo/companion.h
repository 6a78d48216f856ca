#pragma once
// A kind's display companion declared once: the caption and the sub-items a
// list row shows, whether a removed object stays listed as inactive (or is
// hidden), the display mode it starts in, and the fields LoadComboBoxWithCode
// and LoadComboBoxWithDescription match. A folder declares its kinds'
// companions in one file of its own and registers them before it makes its
// reference managers:
//
//   Companion<TCountry, TmgrCountry>({.name = "TCountryGUI",
//       .caption = Member<&TCountry::Code>(), .subItems = {Col<TCountry>("Name")},
//       .code = Member<&TCountry::Code>()});
//
// Every TBASEObjectGUI finds its owner's declaration when it is made (by the
// owner's type, or the type its maker names) and again, by the owner's full
// type, when first used; its CopyToListItem, LoadComboBoxWithCode and
// LoadComboBoxWithDescription follow it, and its show-removed-as-inactive
// switch starts as the declaration says. A kind's own companion class
// (overriding CopyToListItem) keeps what it overrides.
//
// A cell of a declared kind names its column (Col: the column's value as a
// list shows it, from the kind's declaration); other kinds name the member
// (Member) or say how the text is found (Cell), which is also where a kind's
// own cases sit (a referenced object's description loaded on demand).
//
// Threads: the registrations run on the main thread before any object is
// made; the declarations are then only read.

#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <QString>

class QComboBox;

#include "framework/bo/bobject.h"
#include "framework/bo/memberof.h"
#include "framework/db/sqlvalue.h"

namespace framework::bo {

// The text of one cell for an object (empty for an object of another kind).
using TCellText = std::function<QString(TBASEObject&)>;

struct TCompanionDecl {
    // The companion's name ("TCountryGUI").
    const char* name = "";
    // None: the caption stays empty.
    std::optional<TCellText> caption = {};
    std::vector<TCellText> subItems = {};
    // A removed object stays listed as inactive; false: it is hidden.
    bool removedInactive = true;
    // The display mode the companion starts in (none: full).
    std::optional<TDisplayStringType> displayMode = {};
    // The field LoadComboBoxWithCode matches exactly; none: it adds nothing.
    std::optional<TCellText> code = {};
    // The field LoadComboBoxWithDescription matches exactly; none: it adds nothing.
    std::optional<TCellText> description = {};
};

// Registers a declaration for the kind T and the managers of its objects.
void RegisterCompanion(const TCompanionDecl& decl, std::initializer_list<std::type_index> types);
template <class T, class... TManagers>
void Companion(const TCompanionDecl& decl) {
    RegisterCompanion(decl, {std::type_index(typeid(T)), std::type_index(typeid(TManagers))...});
}
// The declaration registered for that type; null when none.
const TCompanionDecl* FindCompanion(const std::type_info& type);
// Every declaration registered, once each, in the order of registration.
std::vector<const TCompanionDecl*> RegisteredCompanions();

// A value as a list shows it: an integer in decimal, a Boolean as "Y" or
// "N", a float with two decimals, a date as the system writes it.
QString ShownValue(const framework::db::TSqlValue& value);
// A float with two decimals.
QString TwoDecimals(double v);

template <class T, class F>
TCellText Cell(F f) {
    return [f](TBASEObject& o) -> QString {
        auto* t = dynamic_cast<T*>(&o);
        return t ? QString(f(*t)) : QString();
    };
}

namespace companiondetail {
using bo::MemberOf;
template <class V>
QString Shown(const V& v) {
    if constexpr (std::is_same_v<V, QString>)
        return v;
    else if constexpr (std::is_same_v<V, bool>)
        return v ? QStringLiteral("Y") : QStringLiteral("N");
    else if constexpr (std::is_floating_point_v<V>)
        return TwoDecimals(v);
    else if constexpr (std::is_enum_v<V>)
        return QString::number(qint64(v));
    else
        return QString::number(v);
}
} // namespace companiondetail

// A member of the object as a list shows it.
template <auto M>
TCellText Member() {
    using C = typename companiondetail::MemberOf<decltype(M)>::Class;
    return Cell<C>([](C& o) { return companiondetail::Shown(o.*M); });
}

// The object's display string.
template <class T>
TCellText Shown() {
    return Cell<T>([](T& o) { return o.DisplayString(); });
}

// Appends an entry of that text carrying the object (or none), as the
// companions' combo operations add them (ObjectOfEntry finds the object).
void AddComboEntry(QComboBox* box, const QString& text, TBASEObject* object);

// The combo's items changed as one update: no signal and no repaint until
// the bracket ends. Main thread.
class TComboItemsUpdate {
public:
    explicit TComboItemsUpdate(QComboBox* box);
    ~TComboItemsUpdate();
    TComboItemsUpdate(const TComboItemsUpdate&) = delete;
    TComboItemsUpdate& operator=(const TComboItemsUpdate&) = delete;

private:
    QComboBox* box_;
    bool updates_, blocked_;
};

[[noreturn]] void ThrowUndeclaredCompanionColumn(const QString& table, const char* name);

// A column of the kind's declaration (T::Kind()), its value as a list shows
// it. A name the declaration lacks raises std::logic_error when declared.
template <class T>
TCellText Col(const char* name) {
    const auto& columns = T::Kind().ColumnList();
    for (size_t i = 0; i < columns.size(); ++i)
        if (QLatin1String(columns[i].name) == QLatin1String(name) && columns[i].Stored()) {
            auto value = columns[i].value;
            return Cell<T>([value](T& o) { return ShownValue(value(o)); });
        }
    ThrowUndeclaredCompanionColumn(T::Kind().TableName(), name);
}

} // namespace framework::bo
