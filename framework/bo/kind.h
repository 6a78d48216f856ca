#pragma once
// A business kind declared once: its table and its columns, each column
// naming the member of the object it is kept in. From the declaration come
//
//   - the column list of the select, insert and update (SetFieldStrings) and
//     their bound values (SetObjectStrings), in the declared order;
//   - the read of a row (LoadObject), by the place of each column in the
//     result, found once per result, and the next row of a list (NextObject);
//   - Assign and Clear of the columns;
//   - the table the set-up step makes (Table), and the column lists of the
//     row kinds that read the same table (Columns);
//   - a manager (TKindManager: its companion, Add, the copy out of the
//     reference) and a subject list (TSubjectList) for an owned list.
//
// A kind's own file holds its declaration and then only what is its own:
// filters, validations, its special statements.
//
//   const TKindDecl<TCountry>& TCountry::Kind() {
//       static const TKindDecl<TCountry> k{kCountryTable, {
//           Column<&TCountry::LogicalID>("LogicalID"),
//           Column<&TCountry::Name>("Name", 50, crTrimBlanks),
//           Reference<&TCountry::Currency>("CurrencyID")}};
//       return k;
//   }
//
// Per-column rules: crHundredths (a float written rounded to two places,
// with two decimals), crTrimBlanks (a text written and read without leading and
// trailing blanks), crSecret (a password or card number: shown masked;
// Secrets lists them), crExactlyY (a flag set only by the text "Y"), crKept
// (stored, but Assign and Clear leave the member as it is), crFinite (a float
// that is no number, infinite or NaN, written as 0), crReadOnly (stored and
// selected, but written by another part: never inserted or updated),
// crInsertedOnly (written by the insert, left out of the update: another
// part keeps it), crOptional and crClearedWhenAbsent (a column a result
// may lack: the member is left as it is, or cleared; its place is found
// once a result as the others'). Column groups a setting includes
// (IncludedIf) and columns written while a companion's flag is set
// (WrittenWhile) change the statements' lists, chosen once a statement
// among lists made with the declaration. A computed column
// (Computed) is selected as its expression when the companion asks for it
// and never written.
//
// Threads: the declaration is built once and then only read; the places
// of a result are kept per thread.

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/bobjectdb.h"
#include "framework/bo/memberof.h"
#include "framework/common/commonconvert.h"
#include "framework/db/schema.h"

namespace framework::bo {

using framework::db::TColumnDecl;
using framework::db::TColumnKind;
using framework::db::TFieldValue;
using framework::db::TTableDecl;

enum TColumnRule : uint16_t {
    crPlain = 0,
    crHundredths = 1,
    crTrimBlanks = 2,
    crSecret = 4,
    // A referenced object's row read clears the object before its ID is set.
    crClearOnRead = 8,
    // A referenced object loads through its owner's director.
    crOwnersDirector = 16,
    // A flag read as set only when its text is exactly "Y".
    crExactlyY = 32,
    // A column written and read but kept by Assign and Clear.
    crKept = 64,
    // A float that is no number is written as 0.
    crFinite = 128,
    // A column selected and read but never inserted or updated.
    crReadOnly = 256,
    // A column the insert writes and the update leaves to the part that
    // keeps it.
    crInsertedOnly = 512,
    // A column a result may lack (another kind's select): the member is
    // then left as it is (crOptional) or cleared (crClearedWhenAbsent).
    crOptional = 1024,
    crClearedWhenAbsent = 2048,
};
constexpr TColumnRule operator|(TColumnRule a, TColumnRule b) { return TColumnRule(uint16_t(a) | uint16_t(b)); }

// The width of a text column of any length.
inline constexpr int kAnyWidth = -1;

double RoundHundredths(double v);
// The value, or 0 for one that is no number.
inline double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }
// A list of lines kept as one text, each line ended by the line mark; read
// back, the empty piece after the last mark is dropped.
QString MarkedLines(const QStringList& lines);
QStringList SplitMarkedLines(const QString& text);
// The text without leading and trailing blanks (other white space stays).
QString TrimmedBlanks(const QString& s);

template <class T>
struct TKindColumn {
    const char* name = nullptr;
    TColumnKind kind = TColumnKind::Integer;
    int width = 0;
    TColumnRule rule = crPlain;
    // The select expression of a computed column (null: a stored column).
    const char* expression = nullptr;
    framework::db::TSqlValue (*value)(const T&) = nullptr;
    void (*read)(T&, const TFieldValue&) = nullptr;
    void (*copy)(T&, const T&) = nullptr;
    void (*clear)(T&) = nullptr;
    // A column the insert and update write only when this holds for the
    // object (null: always); selects read it always.
    bool (*writtenIf)(const T&) = nullptr;
    // A column of a group the statements include, and rows read, only while
    // this setting holds, asked once a statement (null: always).
    bool (*includedIf)() = nullptr;
    bool Stored() const { return expression == nullptr; }
    bool Written() const { return Stored() && !(rule & crReadOnly); }
    bool WrittenFor(const T& object) const { return Written() && (!writtenIf || writtenIf(object)); }
    bool Updated() const { return Written() && !(rule & crInsertedOnly); }
};

// Where the declared columns stand in a result (the ID's first), found by
// name as FieldByName finds them: as the result spells the name, then
// regardless of case, the first of a name winning. A list's rows read one
// after another from one result share the places found at its first.
class TKindPlaces {
public:
    void NewStatement() { ++statement_; }
    // The places for this row; -1 for a name the result lacks.
    const std::vector<int>& For(const TBASEQuery& query, bool nextOfList, const std::vector<const char*>& names);
    unsigned Generation() const { return generation_; }

private:
    QStringList names_;
    std::vector<int> places_;
    const std::vector<const char*>* asked_ = nullptr;
    const TBASEQuery* lastQuery_ = nullptr;
    unsigned lastStatement_ = 0;
    unsigned statement_ = 0;
    unsigned generation_ = 0;
};

// The column of that name of the current row (raising as FieldByName does
// when the result lacks it).
TFieldValue FieldNamed(const TBASEQuery& query, const char* name);
// True when the result has a column of that name (as FieldNamed finds it).
bool HasFieldNamed(const TBASEQuery& query, const char* name);
// True when the query's columns are these names. The columns of one result,
// and of one kept statement's results, share their names' storage, so a
// known result is mostly told by that alone.
bool SameColumnNames(const QStringList& names, const TBASEQuery& query);

// What a kind's statements do beyond its columns.
struct TKindOptions {
    // Deleting a row marks it Code = 'DELETED' (the audit delete).
    bool deletedByCode = false;
    // Deleting a row sets this flag column to 'Y' (the audit delete).
    const char* deletedFlag = nullptr;
};

// The audit delete that marks the owner's row Code = 'DELETED'.
void AuditDeleteByCode(TBASEObjectDB& db, TSQLStrings& lines);
// The audit delete that sets the flag column of the owner's row to 'Y'.
void AuditDeleteByFlag(TBASEObjectDB& db, TSQLStrings& lines, const char* flag);

// A declaration with more columns written on request than TKindDecl keeps
// lists for (six) raises std::logic_error.
[[noreturn]] void ThrowTooManyOnRequest(const QString& table);

template <class T>
class TKindDecl {
public:
    TKindDecl(QString table, std::vector<TKindColumn<T>> columns, TTableDecl extra = {}, TKindOptions options = {})
        : table_(std::move(table)), columns_(std::move(columns)), extra_(std::move(extra)), options_(options) {
        names_.push_back("ID");
        for (const auto& c : columns_) {
            names_.push_back(c.name);
            if (c.rule & crInsertedOnly)
                insertedOnly_ = true;
        }
        // The switches: one bit for each column written on request, then
        // one for each setting a group of columns is included by.
        requestBit_.assign(columns_.size(), 0);
        groupBit_.assign(columns_.size(), 0);
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].Written() && columns_[i].writtenIf) {
                requestBit_[i] = 1u << onRequest_.size();
                onRequest_.push_back(i);
            }
        for (size_t i = 0; i < columns_.size(); ++i) {
            const auto shown = columns_[i].includedIf;
            if (!shown)
                continue;
            size_t g = 0;
            while (g < groups_.size() && groups_[g] != shown)
                ++g;
            if (g == groups_.size())
                groups_.push_back(shown);
            groupBit_[i] = 1u << (onRequest_.size() + g);
        }
        if (onRequest_.size() + groups_.size() > kMostSwitches)
            ThrowTooManyOnRequest(table_);
        allRequested_ = (1u << onRequest_.size()) - 1;
        // One column list and one marker list for each choice of the
        // switches, made here, so that every statement making the same
        // choice shares them as the other kinds' statements share theirs.
        const unsigned choices = 1u << (onRequest_.size() + groups_.size());
        for (unsigned choice = 0; choice < choices; ++choice) {
            QStringList names, marks, updated, updateMarks, selected, selectedComputed;
            for (size_t i = 0; i < columns_.size(); ++i) {
                const auto& c = columns_[i];
                if (!in(groupBit_[i], choice))
                    continue;
                if (c.Stored())
                    selected << QLatin1String(c.name);
                selectedComputed << QLatin1String(c.Stored() ? c.name : c.expression);
                if (!c.Written() || !in(requestBit_[i], choice))
                    continue;
                names << QLatin1String(c.name);
                marks << QStringLiteral("?");
                if (c.Updated()) {
                    updated << QLatin1String(c.name);
                    updateMarks << QStringLiteral("?");
                }
            }
            writtenBy_.push_back(std::move(names));
            marksBy_.push_back(std::move(marks));
            updatedBy_.push_back(std::move(updated));
            updateMarksBy_.push_back(std::move(updateMarks));
            selectedBy_.push_back(std::move(selected));
            selectedComputedBy_.push_back(std::move(selectedComputed));
        }
    }
    const QString& TableName() const { return table_; }
    const std::vector<TKindColumn<T>>& ColumnList() const { return columns_; }
    const TKindOptions& Options() const { return options_; }
    // "ID", then every column's name, in the declared order.
    const std::vector<const char*>& Names() const { return names_; }

    // The columns a select reads (with the computed ones when asked), or
    // those an insert or update writes. The lists are the declaration's
    // own, shared by every statement; the settings of the column groups,
    // asked once here, and the object (null for a list's statements: all
    // of them) decide the columns written only on request.
    void FieldStrings(TSQLStrings& lines, bool selecting, bool withComputed, const T* object = nullptr,
                      bool updating = false) const {
        lines.Clear();
        const unsigned groups = groupChoice();
        if (selecting) {
            lines.Lines = withComputed ? selectedComputedBy_[groups] : selectedBy_[groups];
            return;
        }
        const unsigned choice = groups | (object ? requestChoice(*object) : allRequested_);
        lines.Lines = updating && insertedOnly_ ? updatedBy_[choice] : writtenBy_[choice];
    }
    void ObjectStrings(TSQLStrings& lines, const T& object, bool updating = false) const {
        lines.Clear();
        const unsigned choice = groupChoice() | requestChoice(object);
        const bool leaving = updating && insertedOnly_;
        lines.Lines = leaving ? updateMarksBy_[choice] : marksBy_[choice];
        lines.Values.reserve(size_t(lines.Lines.size()));
        for (size_t i = 0; i < columns_.size(); ++i) {
            const auto& c = columns_[i];
            if ((leaving ? c.Updated() : c.Written()) && in(requestBit_[i], choice) && in(groupBit_[i], choice))
                lines.Values.push_back(c.value(object));
        }
    }
    void AssignColumns(T& to, const T& from) const {
        for (const auto& c : columns_)
            c.copy(to, from);
    }
    void ClearColumns(T& object) const {
        for (const auto& c : columns_)
            c.clear(object);
    }
    // Reads the row's ID and columns by the places found; a computed column
    // is read only when asked for and present, a column of a group left out
    // of the statements not at all, and an optional column the result lacks
    // leaves its member as it is (or clears it).
    void ReadRow(T& object, const TBASEQuery& query, TKindPlaces& places, bool nextOfList, bool withComputed) const {
        const std::vector<int>& at = places.For(query, nextOfList, names_);
        const unsigned generation = places.Generation();
        const unsigned groups = groupChoice();
        const auto cell = [&](size_t i) {
            // A read entered again for another result goes on by name.
            if (places.Generation() == generation && at[i] >= 0)
                return query.Field(at[i]);
            return FieldNamed(query, names_[i]);
        };
        object.ID = cell(0).AsInteger();
        for (size_t i = 0; i < columns_.size(); ++i) {
            const auto& c = columns_[i];
            if (!c.read || !in(groupBit_[i], groups))
                continue;
            if (c.rule & (crOptional | crClearedWhenAbsent)) {
                const bool present = places.Generation() == generation ? at[i + 1] >= 0 : HasFieldNamed(query, c.name);
                if (!present) {
                    if (c.rule & crClearedWhenAbsent)
                        c.clear(object);
                    continue;
                }
            }
            if (!c.Stored() && (!withComputed || (places.Generation() == generation && at[i + 1] < 0)))
                continue;
            c.read(object, cell(i + 1));
        }
    }
    // The stored columns as the set-up step declares them, then the extra
    // declaration's columns, with its unique column and indexes.
    TTableDecl Table() const {
        TTableDecl t = extra_;
        t.name = table_;
        t.columns.clear();
        for (const auto& c : columns_)
            if (c.Stored())
                t.columns.push_back({QLatin1String(c.name), c.kind, c.width});
        // Columns of the table the kind does not read (extra's own).
        t.columns.insert(t.columns.end(), extra_.columns.begin(), extra_.columns.end());
        return t;
    }
    // These columns as declared (a row kind reading some of the table):
    // the kind's own, or those only the table has (the extra
    // declaration's); a name declared in neither raises std::logic_error.
    std::vector<TColumnDecl> Columns(std::initializer_list<const char*> names) const;
    // The names of the columns marked secret.
    QStringList Secrets() const {
        QStringList out;
        for (const auto& c : columns_)
            if (c.rule & crSecret)
                out << QLatin1String(c.name);
        return out;
    }

private:
    QString table_;
    std::vector<TKindColumn<T>> columns_;
    TTableDecl extra_;
    TKindOptions options_;
    std::vector<const char*> names_;
    // Some column is inserted only: the update writes fewer.
    bool insertedOnly_ = false;
    // The switches of the statements' lists: bit b < onRequest_.size()
    // writes column onRequest_[b] (its object's writtenIf), the bits after
    // them include the columns of groups_[b - onRequest_.size()]. A
    // column's bit (0: none) is requestBit_ or groupBit_.
    static constexpr size_t kMostSwitches = 6;
    std::vector<size_t> onRequest_;
    std::vector<bool (*)()> groups_;
    std::vector<unsigned> requestBit_, groupBit_;
    unsigned allRequested_ = 0;
    // For each choice of the switches: the written columns' names and a "?"
    // for each, the same for the update; the stored columns' names, alone
    // and with the computed columns' expressions.
    std::vector<QStringList> writtenBy_, marksBy_, updatedBy_, updateMarksBy_, selectedBy_, selectedComputedBy_;
    static bool in(unsigned bit, unsigned choice) { return bit == 0 || (choice & bit) != 0; }
    unsigned requestChoice(const T& object) const {
        unsigned choice = 0;
        for (size_t b = 0; b < onRequest_.size(); ++b)
            if (columns_[onRequest_[b]].writtenIf(object))
                choice |= 1u << b;
        return choice;
    }
    unsigned groupChoice() const {
        unsigned choice = 0;
        for (size_t g = 0; g < groups_.size(); ++g)
            if (groups_[g]())
                choice |= 1u << (onRequest_.size() + g);
        return choice;
    }
};

[[noreturn]] void ThrowUndeclaredColumn(const QString& table, const char* name);

template <class T>
std::vector<TColumnDecl> TKindDecl<T>::Columns(std::initializer_list<const char*> names) const {
    std::vector<TColumnDecl> out;
    for (const char* n : names) {
        const TKindColumn<T>* found = nullptr;
        for (const auto& c : columns_)
            if (QLatin1String(c.name) == QLatin1String(n))
                found = &c;
        if (found) {
            out.push_back({QLatin1String(found->name), found->kind, found->width});
            continue;
        }
        const TColumnDecl* extra = nullptr;
        for (const TColumnDecl& c : extra_.columns)
            if (c.name == QLatin1String(n))
                extra = &c;
        if (!extra)
            ThrowUndeclaredColumn(table_, n);
        out.push_back(*extra);
    }
    return out;
}

// ---- declaring columns -------------------------------------------------------

namespace kinddetail {
using bo::MemberOf;
template <class V>
constexpr TColumnKind KindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return TColumnKind::Flag;
    else if constexpr (std::is_same_v<V, qint64>)
        return TColumnKind::BigInt;
    else if constexpr (std::is_same_v<V, double>)
        return TColumnKind::Float;
    else if constexpr (std::is_same_v<V, QString> || std::is_same_v<V, QStringList>)
        return TColumnKind::Text;
    else if constexpr (std::is_same_v<V, QByteArray>)
        return TColumnKind::Blob;
    else
        return TColumnKind::Integer;
}
} // namespace kinddetail

namespace kinddetail {
// Where a column's value stands in the object: a member, or one cell of an
// array member.
template <auto M>
struct TMemberAt {
    using Class = typename MemberOf<decltype(M)>::Class;
    using Value = typename MemberOf<decltype(M)>::Value;
    template <class O>
    static auto& Of(O& o) {
        return o.*M;
    }
};
template <auto M, size_t I, size_t J>
struct TCellAt {
    using Class = typename MemberOf<decltype(M)>::Class;
    using Value = std::remove_all_extents_t<typename MemberOf<decltype(M)>::Value>;
    template <class O>
    static auto& Of(O& o) {
        return (o.*M)[I][J];
    }
};

template <class At, class C>
TKindColumn<C> ColumnAt(const char* name, int width, TColumnRule rule, std::optional<TColumnKind> kind) {
    using V = typename At::Value;
    TKindColumn<C> c;
    c.name = name;
    c.kind = kind ? *kind : KindOf<V>();
    c.width = width == kAnyWidth ? 0 : width == 0 && c.kind == TColumnKind::Text ? 50 : width;
    c.rule = rule;
    if (rule & crKept) {
        c.copy = [](C&, const C&) {};
        c.clear = [](C&) {};
    } else {
        c.copy = [](C& to, const C& from) { At::Of(to) = At::Of(from); };
        c.clear = [](C& o) { At::Of(o) = V{}; };
    }
    using framework::db::SqlBlob, framework::db::SqlBool, framework::db::SqlDate, framework::db::SqlFloat,
        framework::db::SqlFloat2, framework::db::SqlInt, framework::db::SqlText;
    if constexpr (std::is_same_v<V, bool>) {
        c.value = [](const C& o) { return SqlBool(At::Of(o)); };
        if (rule & crExactlyY)
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsString() == QLatin1String("Y"); };
        else
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsBoolean(); };
    } else if constexpr (std::is_same_v<V, double>) {
        if (c.kind == TColumnKind::DateTime) {
            c.value = [](const C& o) { return SqlDate(At::Of(o)); };
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsDateTime(); };
        } else {
            if ((rule & crHundredths) && (rule & crFinite))
                c.value = [](const C& o) { return SqlFloat2(RoundHundredths(FiniteOrZero(At::Of(o)))); };
            else if (rule & crHundredths)
                c.value = [](const C& o) { return SqlFloat2(RoundHundredths(At::Of(o))); };
            else if (rule & crFinite)
                c.value = [](const C& o) { return SqlFloat(FiniteOrZero(At::Of(o))); };
            else
                c.value = [](const C& o) { return SqlFloat(At::Of(o)); };
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsFloat(); };
        }
    } else if constexpr (std::is_same_v<V, QString>) {
        if (rule & crTrimBlanks) {
            c.value = [](const C& o) { return SqlText(TrimmedBlanks(At::Of(o))); };
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = TrimmedBlanks(f.AsString()); };
        } else {
            c.value = [](const C& o) { return SqlText(At::Of(o)); };
            c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsString(); };
        }
    } else if constexpr (std::is_same_v<V, QStringList>) {
        c.value = [](const C& o) { return SqlText(MarkedLines(At::Of(o))); };
        c.read = [](C& o, const TFieldValue& f) { At::Of(o) = SplitMarkedLines(f.AsString()); };
    } else if constexpr (std::is_same_v<V, QByteArray>) {
        c.value = [](const C& o) { return SqlBlob(At::Of(o)); };
        c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsBytes(); };
    } else if constexpr (std::is_same_v<V, qint64>) {
        c.value = [](const C& o) { return SqlInt(At::Of(o)); };
        c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsInt64(); };
    } else if constexpr (std::is_enum_v<V>) {
        c.value = [](const C& o) { return SqlInt(qint64(At::Of(o))); };
        c.read = [](C& o, const TFieldValue& f) { At::Of(o) = V(f.AsInteger()); };
    } else {
        c.value = [](const C& o) { return SqlInt(At::Of(o)); };
        c.read = [](C& o, const TFieldValue& f) { At::Of(o) = f.AsInteger(); };
    }
    return c;
}

// One element of an array member (std::array or a plain array), and one
// field of one element of an array of structs.
template <class A>
using ElementOf = std::remove_cvref_t<decltype(std::declval<A&>()[0])>;
template <auto M, size_t I>
struct TElementAt {
    using Class = typename MemberOf<decltype(M)>::Class;
    using Value = ElementOf<typename MemberOf<decltype(M)>::Value>;
    template <class O>
    static auto& Of(O& o) {
        return (o.*M)[I];
    }
};
template <auto M, size_t I, auto F>
struct TElementFieldAt {
    using Class = typename MemberOf<decltype(M)>::Class;
    using Value = typename MemberOf<decltype(F)>::Value;
    template <class O>
    static auto& Of(O& o) {
        return (o.*M)[I].*F;
    }
};
template <auto First, auto...>
inline constexpr auto kFirstOf = First;

template <auto M, class C, size_t J, size_t R, size_t... N>
void AddCells(std::vector<TKindColumn<C>>& out, const char* const (&names)[R][J], int width, TColumnRule rule,
              std::index_sequence<N...>) {
    (out.push_back(ColumnAt<TCellAt<M, N / J, N % J>, C>(names[N / J][N % J], width, rule, {})), ...);
}
template <class C, size_t I, auto... M, size_t J>
void AddElementRow(std::vector<TKindColumn<C>>& out, const char* const (&names)[J], int width, TColumnRule rule) {
    size_t j = 0;
    (out.push_back(ColumnAt<TElementAt<M, I>, C>(names[j++], width, rule, {})), ...);
}
template <class C, size_t... I, auto... M, size_t R, size_t J>
void AddElementRows(std::vector<TKindColumn<C>>& out, const char* const (&names)[R][J], int width, TColumnRule rule,
                    std::index_sequence<I...>, std::integral_constant<decltype(M), M>...) {
    (AddElementRow<C, I, M...>(out, names[I], width, rule), ...);
}
template <class C, auto A, size_t I, auto... F, size_t J>
void AddFieldRow(std::vector<TKindColumn<C>>& out, const char* const (&names)[J], int width, TColumnRule rule) {
    size_t j = 0;
    (out.push_back(ColumnAt<TElementFieldAt<A, I, F>, C>(names[j++], width, rule, {})), ...);
}
template <class C, auto A, size_t... I, auto... F, size_t R, size_t J>
void AddFieldRows(std::vector<TKindColumn<C>>& out, const char* const (&names)[R][J], int width, TColumnRule rule,
                  std::index_sequence<I...>, std::integral_constant<decltype(F), F>...) {
    (AddFieldRow<C, A, I, F...>(out, names[I], width, rule), ...);
}
constexpr double PowerOfTen(int n) { return n <= 0 ? 1.0 : 10.0 * PowerOfTen(n - 1); }
} // namespace kinddetail

// A column kept in a plain member: an integer, a 64-bit integer, a float, a
// Boolean ('Y'/'N'), a text (50 wide unless told; kAnyWidth for any length),
// lines (a QStringList, as Lines keeps them) or bytes. A float
// DateTime column is Column<&T::When>("When", 0, crPlain, TColumnKind::DateTime).
// A kind whose member a base class holds names itself: Column<&TBase::X, TKind>.
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Column(const char* name, int width = 0, TColumnRule rule = crPlain, std::optional<TColumnKind> kind = {}) {
    return kinddetail::ColumnAt<kinddetail::TMemberAt<M>, C>(name, width, rule, kind);
}

// One column per cell of a two-dimensional array member, row by row, each
// named by the same cell of names (a table of the kind's own):
//   static const char* const kContactColumns[3][7] = {{"Contact1Name", ...}, ...};
//   ArrayColumns<&T::Contact>(kContactColumns, 100)
template <auto M, size_t R, size_t J, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
std::vector<TKindColumn<C>> ArrayColumns(const char* const (&names)[R][J], int width = 0, TColumnRule rule = crPlain) {
    using A = typename kinddetail::MemberOf<decltype(M)>::Value;
    static_assert(std::rank_v<A> == 2 && std::extent_v<A, 0> == R && std::extent_v<A, 1> == J,
                  "the names are one for each cell of the array");
    std::vector<TKindColumn<C>> out;
    out.reserve(R * J);
    kinddetail::AddCells<M, C>(out, names, width, rule, std::make_index_sequence<R * J>{});
    return out;
}

// A column kept in element I of an array member (std::array or a plain
// array): Element<&T::PriceLevelID, 2>("RestockPriceLevelID").
template <auto M, size_t I, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Element(const char* name, int width = 0, TColumnRule rule = crPlain, std::optional<TColumnKind> kind = {}) {
    return kinddetail::ColumnAt<kinddetail::TElementAt<M, I>, C>(name, width, rule, kind);
}

// Columns row by row out of array members of one length: row r holds
// element r of each member in turn, named by the same cell of names.
//   static const char* const kContacts[2][2] = {{"Name", "Phone"}, {"Name2", "Phone2"}};
//   ElementRows<&T::ContactName, &T::ContactPhone>(kContacts)
template <auto... M, size_t R, size_t J>
auto ElementRows(const char* const (&names)[R][J], int width = 0, TColumnRule rule = crPlain) {
    static_assert(J == sizeof...(M), "a name for each member in each row");
    using C = typename kinddetail::MemberOf<std::remove_const_t<decltype(kinddetail::kFirstOf<M...>)>>::Class;
    std::vector<TKindColumn<C>> out;
    out.reserve(R * J);
    kinddetail::AddElementRows<C>(out, names, width, rule, std::make_index_sequence<R>{},
                                  std::integral_constant<decltype(M), M>{}...);
    return out;
}

// Columns row by row out of an array of structs (A): row r holds the
// fields F of element r in turn, named by the same cell of names.
//   FieldRows<&T::Contacts, &TContact::Name, &TContact::Phone>(kContactColumns)
template <auto A, auto... F, size_t R, size_t J>
auto FieldRows(const char* const (&names)[R][J], int width = 0, TColumnRule rule = crPlain) {
    static_assert(J == sizeof...(F), "a name for each field in each row");
    using C = typename kinddetail::MemberOf<decltype(A)>::Class;
    std::vector<TKindColumn<C>> out;
    out.reserve(R * J);
    kinddetail::AddFieldRows<C, A>(out, names, width, rule, std::make_index_sequence<R>{},
                                   std::integral_constant<decltype(F), F>{}...);
    return out;
}

namespace kinddetail {
// A float written rounded to Places decimals (two as crHundredths writes them).
template <int Places>
framework::db::TSqlValue RoundedValue(double v) {
    if constexpr (Places == 2)
        return framework::db::SqlFloat2(RoundHundredths(v));
    constexpr double scale = PowerOfTen(Places);
    return framework::db::SqlFloat(std::round(v * scale) / scale);
}
template <auto M, auto F>
struct TFieldAt {
    using Class = typename MemberOf<decltype(M)>::Class;
    using Value = typename MemberOf<decltype(F)>::Value;
    template <class O>
    static auto& Of(O& o) {
        return (o.*M).*F;
    }
};
} // namespace kinddetail

// A float written rounded to Places decimals (two decimals written as
// crHundredths writes them), read as it is stored.
template <auto M, int Places, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Rounded(const char* name) {
    static_assert(std::is_same_v<typename kinddetail::MemberOf<decltype(M)>::Value, double>);
    auto c = Column<M, C>(name, 0, Places == 2 ? crHundredths : crPlain);
    c.value = [](const C& o) { return kinddetail::RoundedValue<Places>(o.*M); };
    return c;
}

// A float kept in a field (F) of a member (M), a quantity's amount or
// price: written rounded as Rounded writes it, read as it is stored. The
// kind assigns and clears the member as a whole.
template <auto M, auto F, int Places, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto FieldFigure(const char* name) {
    using At = kinddetail::TFieldAt<M, F>;
    static_assert(std::is_same_v<typename At::Value, double>);
    auto c = kinddetail::ColumnAt<At, C>(name, 0, crPlain, {});
    c.value = [](const C& o) { return kinddetail::RoundedValue<Places>(At::Of(o)); };
    c.copy = [](C&, const C&) {};
    c.clear = [](C&) {};
    return c;
}

namespace kinddetail {
template <class C, class Get>
TKindColumn<C> WorkedColumn(const char* name) {
    TKindColumn<C> c;
    c.name = name;
    c.kind = TColumnKind::Float;
    c.value = [](const C& o) { return Get::Value(o); };
    c.copy = [](C&, const C&) {};
    c.clear = [](C&) {};
    return c;
}
} // namespace kinddetail

// A float worked out from the object, by a const member function of the
// kind (Worked) or of its member M (Converted: a quantity in other units),
// written rounded as Rounded writes it and never read back; Assign and Clear
// leave it to what it is worked out from.
//   Converted<&T::Quantity, &TQuantity::GetAmountAsSellingUnit, 10>("SellUnitQty")
template <auto F, int Places, class C = typename kinddetail::MemberOf<decltype(F)>::Class>
auto Worked(const char* name) {
    struct Get {
        static framework::db::TSqlValue Value(const C& o) { return kinddetail::RoundedValue<Places>((o.*F)()); }
    };
    return kinddetail::WorkedColumn<C, Get>(name);
}
template <auto M, auto F, int Places, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Converted(const char* name) {
    struct Get {
        static framework::db::TSqlValue Value(const C& o) { return kinddetail::RoundedValue<Places>(((o.*M).*F)()); }
    };
    return kinddetail::WorkedColumn<C, Get>(name);
}

// A list of lines (a QStringList member) kept as one text, each line ended
// by the line mark (MarkedLines).
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Lines(const char* name, int width) {
    static_assert(std::is_same_v<typename kinddetail::MemberOf<decltype(M)>::Value, QStringList>);
    return Column<M, C>(name, width);
}

// A list of lines (a QStringList member) kept as one text with the line mark
// between the lines; an empty text reads as no lines.
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto JoinedLines(const char* name, int width) {
    static_assert(std::is_same_v<typename kinddetail::MemberOf<decltype(M)>::Value, QStringList>);
    auto c = Column<M, C>(name, width);
    c.value = [](const C& o) { return framework::db::SqlText((o.*M).join(framework::kLineMark)); };
    c.read = [](C& o, const TFieldValue& f) {
        const QString text = f.AsString();
        o.*M = text.isEmpty() ? QStringList() : text.split(framework::kLineMark);
    };
    return c;
}

// The columns of the parts in turn: plain columns, array columns, plain columns.
template <class C>
std::vector<TKindColumn<C>> Joined(std::initializer_list<std::vector<TKindColumn<C>>> parts) {
    std::vector<TKindColumn<C>> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An enumeration kept as its number; a stored number outside 0..Highest
// leaves the member as it was.
template <auto M, int Highest, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Choice(const char* name) {
    using V = typename kinddetail::MemberOf<decltype(M)>::Value;
    auto c = Column<M, C>(name);
    c.read = [](C& o, const TFieldValue& f) {
        const int n = f.AsInteger();
        if (n >= 0 && n <= Highest)
            o.*M = V(n);
    };
    return c;
}

// A member kept as the code the kind writes (Get) and reads back (Set): a
// mode stored as a letter.
template <auto M, auto Get, auto Set, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Coded(const char* name, int width) {
    auto c = Column<M, C>(name, width, crPlain, TColumnKind::Text);
    c.value = [](const C& o) { return framework::db::SqlText((o.*Get)()); };
    c.read = [](C& o, const TFieldValue& f) { (o.*Set)(f.AsString()); };
    return c;
}

namespace kinddetail {
// A referenced object standing where At says (a member, one element of an
// array member), kept as its ID.
template <class At, class C>
TKindColumn<C> ReferenceAt(const char* name, TColumnRule rule) {
    TKindColumn<C> c;
    c.name = name;
    c.kind = TColumnKind::Integer;
    c.rule = rule;
    c.value = [](const C& o) { return framework::db::SqlInt(At::Of(o).ID); };
    if (rule & crOwnersDirector) {
        if (rule & crClearOnRead)
            c.read = [](C& o, const TFieldValue& f) {
                At::Of(o).DB->DirectorCode = o.DB->DirectorCode;
                At::Of(o).Clear();
                At::Of(o).ID = f.AsInteger();
            };
        else
            c.read = [](C& o, const TFieldValue& f) {
                At::Of(o).DB->DirectorCode = o.DB->DirectorCode;
                At::Of(o).ID = f.AsInteger();
            };
    } else if (rule & crClearOnRead) {
        c.read = [](C& o, const TFieldValue& f) {
            At::Of(o).Clear();
            At::Of(o).ID = f.AsInteger();
        };
    } else {
        c.read = [](C& o, const TFieldValue& f) { At::Of(o).ID = f.AsInteger(); };
    }
    c.copy = [](C& to, const C& from) { At::Of(to).Assign(&At::Of(from)); };
    c.clear = [](C& o) { At::Of(o).Clear(); };
    return c;
}
template <auto M, class C, size_t N, size_t... I>
void AddReferences(std::vector<TKindColumn<C>>& out, const char* const (&names)[N], TColumnRule rule,
                   std::index_sequence<I...>) {
    (out.push_back(ReferenceAt<TElementAt<M, I>, C>(names[I], rule)), ...);
}
} // namespace kinddetail

// A referenced (owned) object kept as its ID: assigned and cleared as a
// whole, written as its ID, read as its ID only (the object loads on demand).
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Reference(const char* name, TColumnRule rule = crClearOnRead) {
    return kinddetail::ReferenceAt<kinddetail::TMemberAt<M>, C>(name, rule);
}

// One reference column per element of an array of referenced objects
// (std::array or a plain array), each as Reference keeps it, named by the
// same place of names:
//   static const char* const kLegNames[3] = {"Leg1ID", "Leg2ID", "Leg3ID"};
//   ElementReferences<&T::Legs>(kLegNames)
template <auto M, size_t N, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
std::vector<TKindColumn<C>> ElementReferences(const char* const (&names)[N], TColumnRule rule = crClearOnRead) {
    using A = std::remove_cvref_t<typename kinddetail::MemberOf<decltype(M)>::Value>;
    static_assert(std::tuple_size_v<std::conditional_t<std::is_array_v<A>, std::array<int, std::extent_v<A>>, A>> == N,
                  "a name for each element of the array");
    std::vector<TKindColumn<C>> out;
    out.reserve(N);
    kinddetail::AddReferences<M, C>(out, names, rule, std::make_index_sequence<N>{});
    return out;
}

// A referenced object copied out of its kind's reference (*Ref, a global
// manager pointer) as the row is read, so that a list's read runs no second
// query: the companion loads the reference before its select. crClearOnRead
// clears the object first; crOwnersDirector gives it the owner's director.
template <auto M, auto* Ref, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
void CopyOutOfReference(C& o, qint32 id) {
    (o.*M).ID = id;
    if (id == 0 || !*Ref)
        return;
    auto g = (*Ref)->LockList();
    if (TBASEObject* found = (*Ref)->ObjectByID(id))
        (o.*M).Assign(found);
}
template <auto M, auto* Ref, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto CopiedReference(const char* name, TColumnRule rule = crClearOnRead) {
    auto c = Reference<M, C>(name, rule);
    const bool clear = rule & crClearOnRead, director = rule & crOwnersDirector;
    if (clear && director)
        c.read = [](C& o, const TFieldValue& f) {
            (o.*M).Clear();
            (o.*M).DB->DirectorCode = o.DB->DirectorCode;
            CopyOutOfReference<M, Ref, C>(o, f.AsInteger());
        };
    else if (clear)
        c.read = [](C& o, const TFieldValue& f) {
            (o.*M).Clear();
            CopyOutOfReference<M, Ref, C>(o, f.AsInteger());
        };
    else
        c.read = [](C& o, const TFieldValue& f) { CopyOutOfReference<M, Ref, C>(o, f.AsInteger()); };
    return c;
}

// The owner of a row (a pointer, not owned) written as its ID, 0 when none;
// a row read leaves it to the list that reads it. ocKeepOwn: an assigned
// row takes the source's owner only when it has none; ocCleared: a clear
// drops it. Kinds whose rows keep their owner through both say ocNone.
enum TOwnerRule : uint8_t { ocNone = 0, ocKeepOwn = 1, ocCleared = 2 };
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Owner(const char* name, uint8_t rule = ocKeepOwn | ocCleared) {
    TKindColumn<C> c;
    c.name = name;
    c.kind = TColumnKind::Integer;
    c.value = [](const C& o) { return framework::db::SqlInt(o.*M ? (o.*M)->ID : 0); };
    c.read = [](C&, const TFieldValue&) {};
    if (rule & ocKeepOwn)
        c.copy = [](C& to, const C& from) {
            if (!(to.*M))
                to.*M = from.*M;
        };
    else
        c.copy = [](C&, const C&) {};
    if (rule & ocCleared)
        c.clear = [](C& o) { o.*M = nullptr; };
    else
        c.clear = [](C&) {};
    return c;
}

// A column selected as an expression ("case ... end as Online") when the
// companion asks for it, read into a Boolean, never written.
template <auto M, class C = typename kinddetail::MemberOf<decltype(M)>::Class>
auto Computed(const char* name, const char* expression) {
    auto c = Column<M, C>(name);
    c.expression = expression;
    return c;
}

// A column whose member the kind reads and writes itself; with no read, a
// column the kind writes and never reads back (a result may lack it).
template <class C>
TKindColumn<C> Custom(const char* name, TColumnKind kind, int width, framework::db::TSqlValue (*value)(const C&),
                      void (*read)(C&, const TFieldValue&), void (*copy)(C&, const C&), void (*clear)(C&)) {
    TKindColumn<C> c;
    c.name = name;
    c.kind = kind;
    c.width = width;
    c.value = value;
    c.read = read;
    c.copy = copy;
    c.clear = clear;
    return c;
}

// The columns of a group, in the statements (select, insert and update) and
// read from rows only while the setting holds; the table keeps them always.
// The setting is asked once a statement (and once a row read), and a kind
// has at most six such settings and columns written on request together.
//   IncludedIf<T>(&PricesInColumns, PriceColumns())
template <class C>
std::vector<TKindColumn<C>> IncludedIf(bool (*setting)(), std::vector<TKindColumn<C>> columns) {
    for (auto& c : columns)
        c.includedIf = setting;
    return columns;
}

// A column the insert and update write only while a flag of the object's
// companion (Flag, a bool member of the kind's companion class) is set;
// selects read it always. The companion keeps the flag.
//   WrittenWhile<&TItemDB::WriteCost>(Column<&TItem::Cost>("Cost"))
template <auto Flag, class C>
TKindColumn<C> WrittenWhile(TKindColumn<C> c) {
    using D = typename kinddetail::MemberOf<decltype(Flag)>::Class;
    c.writtenIf = [](const C& o) { return static_cast<const D&>(*o.DB).*Flag; };
    return c;
}

// ---- the companion, the object and the manager ------------------------------

// The persistence companion of a declared kind T (T::Kind() its
// declaration): a kind with filters or special statements derives from it.
template <class T>
class TKindDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return T::Kind().TableName(); }
    // Selects read the computed columns.
    bool WithComputed = false;
    void SetFieldStrings(TSQLStrings& lines) override {
        T::Kind().FieldStrings(lines, selecting_, WithComputed, static_cast<const T*>(OwnerObject()), updating_);
    }
    void SetObjectStrings(TSQLStrings& lines) override {
        T& object = *static_cast<T*>(OwnerObject());
        BeforeBind(object);
        T::Kind().ObjectStrings(lines, object, updating_);
    }
    void GetUpdateSQL(TSQLStrings& lines) override {
        struct TUpdating {
            bool& flag;
            explicit TUpdating(bool& f) : flag(f) { flag = true; }
            ~TUpdating() { flag = false; }
        } updating(updating_);
        GetUpdateSQLFromFields(lines);
    }
    void GetSelectSQL(TSQLStrings& lines) override {
        Places().NewStatement();
        selecting_ = true;
        GetSelectSQLFromFields(lines);
        selecting_ = false;
    }
    void GetAuditDeleteSQL(TSQLStrings& lines) override {
        if (T::Kind().Options().deletedByCode)
            AuditDeleteByCode(*this, lines);
        else if (T::Kind().Options().deletedFlag)
            AuditDeleteByFlag(*this, lines, T::Kind().Options().deletedFlag);
        else
            lines.Clear();
    }
    void LoadObject(TBASEQuery& query) override {
        const bool nextOfList = std::exchange(ListRow(), false);
        auto* o = static_cast<T*>(OwnerObject());
        if (!o)
            return;
        State = psLoaded;
        T::Kind().ReadRow(*o, query, Places(), nextOfList, WithComputed);
    }
    void NextObject(TBASEQuery& query) override {
        TBASEObject* o = OwnerManager()->AddObject();
        ListRowAdded(static_cast<T&>(*o));
        ListRow() = true;
        struct TReset {
            ~TReset() { ListRow() = false; }
        } reset;
        o->DB->LoadObject(query);
    }
    // The places of the kind's columns in the result read last, per thread.
    static TKindPlaces& Places() {
        thread_local TKindPlaces places;
        return places;
    }

protected:
    // A list's companion readies each row it adds before the row is read
    // (gives it the list's owner, say).
    virtual void ListRowAdded(T&) {}
    // Readies the object before an insert's or update's values are taken
    // from it (works out a figure the row keeps, say).
    virtual void BeforeBind(T&) {}
    bool selecting_ = false;
    // An update's statement is being made.
    bool updating_ = false;

private:
    static bool& ListRow() {
        thread_local bool listRow = false;
        return listRow;
    }
};

// A declared kind's object: its companion (TDB), its display companion, its
// reference, and Assign and Clear of its columns. What is not a column the
// kind assigns and clears in AssignRest and ClearRest. Kinds sharing a base
// of their own (TBase, itself a TBASEObject) keep it.
template <class T, class TDB = TKindDB<T>, class TBase = TBASEObject>
class TKindObject : public TBase {
public:
    explicit TKindObject(TBASEObjectManager* reference) {
        this->DB = std::make_unique<TDB>(this);
        this->GUI = std::make_unique<TBASEObjectGUI>(this, typeid(T));
        this->ReferenceManager = reference;
        this->LoadFromReferenceFlag = reference != nullptr;
    }
    void Assign(const TBASEObject* source) override {
        TBase::Assign(source);
        if (auto* s = dynamic_cast<const T*>(source)) {
            T::Kind().AssignColumns(self(), *s);
            AssignRest(*s);
        }
    }
    void Clear() override {
        TBase::Clear();
        T::Kind().ClearColumns(self());
        ClearRest();
    }
    TDB& KindDB() const { return static_cast<TDB&>(*this->DB); }

protected:
    virtual void AssignRest(const T&) {}
    virtual void ClearRest() {}

private:
    T& self() { return static_cast<T&>(*this); }
};

// A declared kind's manager: its companion (TDB), its display companion,
// its reference, Add (Added sets up each new object) and the copy out of
// the reference of the objects Matches lets through.
template <class T, class TDB = TKindDB<T>>
class TKindManager : public TBASEObjectManagerOf<T> {
public:
    explicit TKindManager(TBASEObjectManager* reference) : TKindManager(reference, reference != nullptr) {}
    TKindManager(TBASEObjectManager* reference, bool loadFromReference) {
        this->DB = std::make_unique<TDB>(this);
        this->GUI = std::make_unique<TBASEObjectGUI>(this, typeid(T));
        this->ReferenceManager = reference;
        this->LoadFromReferenceFlag = loadFromReference;
    }
    T* Add() {
        T* t = TBASEObjectManagerOf<T>::Add();
        Added(*t);
        return t;
    }
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override {
        auto* t = dynamic_cast<const T*>(object);
        if (t && Matches(*t))
            Add()->Assign(t);
    }
    TDB& KindDB() const { return static_cast<TDB&>(*this->DB); }
    // The first object the test holds, without a load; null when none.
    template <class F>
    T* FirstWhere(const F& test) const {
        auto g = this->LockList();
        for (const auto& o : this->GetList())
            if (test(*static_cast<T*>(o.get())))
                return static_cast<T*>(o.get());
        return nullptr;
    }
    // The same after a load.
    template <class F>
    T* LoadedFirstWhere(const F& test) {
        this->Load();
        return FirstWhere(test);
    }

protected:
    virtual void Added(T&) {}
    virtual bool Matches(const T&) const { return true; }
};

// An owned list of subjects (a till's ports), kept by its owner as a
// std::unique_ptr<TMgr>: made with the owner's subjects, loaded through the
// owner's director, assigned row by row, saved after the owner with each
// row's own state, marked new or removed with the owner. The rules point
// the list and each row at the owner.
template <class TMgr, class TOwner>
struct TSubjectList {
    using TRow = std::remove_pointer_t<decltype(std::declval<TMgr&>().Add())>;
    void (*bind)(TMgr& list, TOwner* owner);
    void (*bindRow)(TRow& row, TOwner* owner);

    void Create(std::unique_ptr<TMgr>& list, TOwner* owner) const {
        list = std::make_unique<TMgr>();
        bind(*list, owner);
    }
    void Load(TMgr* list, TOwner* owner) const {
        if (!list)
            return;
        list->DB->DirectorCode = owner->DB->DirectorCode;
        bind(*list, owner);
        list->LoadFromReferenceFlag = false;
        if (owner->ID != 0)
            list->Reload();
    }
    void Assign(TMgr* list, TOwner* owner, const TMgr* source) const {
        if (!list || !source)
            return;
        list->Clear();
        auto g = source->LockList();
        for (const auto& o : source->GetList()) {
            TRow* row = list->Add();
            row->Assign(o.get());
            bindRow(*row, owner);
        }
    }
    void Save(TMgr* list, TOwner* owner) const {
        if (!list)
            return;
        {
            auto g = list->LockList();
            for (const auto& o : list->GetList())
                bindRow(static_cast<TRow&>(*o), owner);
        }
        // Rows added, changed or removed since the load: each row's own
        // state says what its save writes.
        list->SetChanged();
        list->Save();
    }
};

// Declares the table of a kind for the set-up step; columns another kind
// declared for the same table stay, and the missing ones are added. A
// column only borrowed so far (below) takes this declaration's kind and
// width.
void DeclareMergedTable(const TTableDecl& table);
// Names the columns of a table that another kind owns (often one of a
// folder above) and that the caller's statements read or write, so that a
// back office set up without that kind still has them. The owner's
// declaration decides each column, whichever is declared first: a borrowed
// column never widens or changes a declared one, and gives way to the
// owner's when it comes. Main thread, before the set-up step.
void DeclareBorrowedColumns(const TTableDecl& table);
template <class T>
void DeclareKindTable() {
    DeclareMergedTable(T::Kind().Table());
}

} // namespace framework::bo
