#pragma once
// The report engine's formula language: the values, the parser and the
// evaluator of selection formulas, group selections and formula fields.
//
// Grammar (keywords and function names without regard to case):
//   expr    := and ('or' and)*
//   and     := not ('and' not)*
//   not     := 'not' not | compare
//   compare := sum [ ('=' | '<>' | '<' | '>' | '<=' | '>=') sum
//                  | 'in' '[' expr (',' expr)* ']'
//                  | 'in' sum 'to' sum ]
//   sum     := term (('+' | '-') term)*     numbers add, texts join
//   term    := unary (('*' | '/') unary)*   x / 0 is empty
//   unary   := '-' unary | primary
//   primary := number | 'text' | "text" | {table.field} | {@formula}
//            | true | false | PageNumber | TotalPageCount | PrintDate
//            | name '(' [expr (',' expr)*] ')' | '(' expr ')'
// Functions: ToNumber(x), DateTime(y, m, d, h, n, s), Chr(n), Not(x),
// Sum(x [, group]), Minimum(x [, group]), Maximum(x [, group]). For the layout
// of a definition also: Caption(id) the report-language text of id,
// ToText(x) the text a value shows as, PrintDate the time of the run.
// A quote inside a text is written twice. A formula given as several lines is
// read as one text, the lines joined by line breaks; an empty formula has no
// expression (a selection without one selects every record).
//
// Parsing resolves every field and formula name through a FormulaScope, so an
// unknown name fails when the formula is compiled, not per record.

#include <memory>
#include <stdexcept>
#include <vector>
#include <QString>
#include <QStringList>

namespace reportmodule::engine {

struct Value {
    enum class Kind : unsigned char { Null, Number, Text, DateTime, Boolean };
    Kind kind = Kind::Null;
    double number = 0;  // Number; DateTime as days since 30 December 1899; Boolean 0/1
    QString text;

    static Value ofNumber(double n) { Value v; v.kind = Kind::Number; v.number = n; return v; }
    static Value ofText(QString t) { Value v; v.kind = Kind::Text; v.text = std::move(t); return v; }
    static Value ofDateTime(double d) { Value v; v.kind = Kind::DateTime; v.number = d; return v; }
    static Value ofBoolean(bool b) { Value v; v.kind = Kind::Boolean; v.number = b ? 1 : 0; return v; }

    bool isNull() const { return kind == Kind::Null; }
    // Only a true Boolean is true: a selection that gives anything else
    // drops the record.
    bool isTrue() const { return kind == Kind::Boolean && number != 0; }
    // The text a report shows for the value (numbers without needless
    // decimals, date-times as dd/MM/yyyy HH:mm:ss).
    QString display() const;
    // A key under which equal values meet (grouping, aggregates).
    QString groupKey() const;
};

class FormulaError : public std::runtime_error {
public:
    explicit FormulaError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
private:
    QString message_;
};

enum class Aggregate { Sum, Minimum, Maximum };

struct Node;
using NodePtr = std::unique_ptr<Node>;

// What a formula may name. Slots are the scope's own numbers.
class FormulaScope {
public:
    virtual ~FormulaScope() = default;
    // "table.field" -> slot, -1 when unknown.
    virtual int fieldSlot(const QString& name) const = 0;
    // formula name -> slot, -1 when unknown.
    virtual int formulaSlot(const QString& name) const = 0;
};

// What evaluation reads: one record and its report.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value field(int slot) const = 0;
    virtual Value formula(int slot) = 0;
    // The aggregate of `of` over the records of the current record's group
    // by `group` (over every record when group is null).
    virtual Value aggregate(Aggregate kind, const Node& of, const Node* group) = 0;
    virtual Value pageNumber() const { return Value::ofNumber(1); }
    virtual Value totalPageCount() const { return Value::ofNumber(1); }
    virtual Value caption(int id) const { return Value::ofText(QString::number(id)); }
    virtual Value printDate() const { return Value(); }
};

class Formula {
public:
    Formula();
    ~Formula();
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;

    // Throws FormulaError with the place of the fault.
    static Formula compile(const QStringList& lines, const FormulaScope& scope);
    static Formula compile(const QString& text, const FormulaScope& scope);

    bool empty() const { return !root_; }
    // Null for an empty formula. Throws FormulaError for a value of the
    // wrong kind (a text added to a number, a text that is no number ...).
    Value evaluate(EvalContext& ctx) const;
    const Node* root() const { return root_.get(); }
    // Whether it reads PageNumber or TotalPageCount (laid out per page).
    bool readsPage() const { return readsPage_; }
    // Whether it reads a record field, directly or through a formula field
    // it names (known only for the field part; formula references count).
    bool readsRecord() const { return readsRecord_; }

private:
    NodePtr root_;
    bool readsPage_ = false;
    bool readsRecord_ = false;
};

Value evaluateNode(const Node& n, EvalContext& ctx);

// "yyyy-MM-dd[ HH:mm:ss[.zzz]]" (or with 'T') as days since 30 December
// 1899; false when the text is not such a date.
bool parseIsoDateTime(const QString& text, double& out);

} // namespace reportmodule::engine
