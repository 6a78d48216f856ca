/*
 * Turns formula text into a tree of nodes and computes values from that tree. A recursive-descent
 * parser keeps one token of look-ahead, and its methods call each other from the loosest operator
 * down to single operands, so the shape of the tree carries the precedence. Field and formula
 * names become slot numbers during parsing, and evaluation hands those numbers to an EvalContext,
 * which supplies the record, other formulas and aggregates. The evaluator walks the tree without
 * changing it, so one compiled Formula can be evaluated for many records. A value of a wrong kind
 * raises FormulaError, while a Null operand usually gives a Null result.
 */
#include "libs/reportmodule/engine/formula.h"

#include <cmath>
#include <optional>
#include "platform/datetime.h"

namespace reportmodule::engine {

// The parser picks one of these for a node and evaluateNode switches on it, so a new operation
// needs a place in both. Without a case there, evaluation falls to the end of the switch and gives
// Null.
enum class Op : unsigned char {
    Const, Field, FormulaRef, Or, And, Not, Eq, Ne, Lt, Gt, Le, Ge, InList, InRange,
    Add, Sub, Mul, Div, Neg, ToNumber, DateTime, Chr, Agg, PageNumber, TotalPages, Caption, ToText, PrintDate
};

// Only the members an operation uses carry meaning: constant for Const, slot for Field and
// FormulaRef, agg for Agg. The order of kids is set by the parser and relied on by evaluateNode:
// InList holds the tested value and then the candidates, InRange holds value, lower bound and
// upper bound, and Agg holds the expression and then the optional group.
struct Node {
    Op op = Op::Const;
    Value constant;
    int slot = -1;
    Aggregate agg = Aggregate::Sum;
    std::vector<NodePtr> kids;
};

// ------------------------------------------------------------------ values

QString Value::display() const {
    switch (kind) {
    case Kind::Null: return QString();
    case Kind::Text: return text;
    case Kind::Boolean: return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Number:
        // Below 1e15 a whole double fits qint64 without loss, so 1234.0 shows as 1234. A fraction
        // takes two decimals, 1234.5 as 1234.50, and so does a whole number from 1e15 up.
        if (std::floor(number) == number && std::fabs(number) < 1e15) return QString::number(qint64(number));
        return QString::number(number, 'f', 2);
    case Kind::DateTime:
        return platform::fromDateTimeValue(number).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return QString();
}

// The first character keeps text apart from numbers: the text 5 gives T5 and the number 5 gives
// #5. Numbers, date-times and Booleans share the # form, so a true Boolean meets the number 1.
// Seventeen significant digits keep two different doubles apart.
QString Value::groupKey() const {
    switch (kind) {
    case Kind::Null: return QStringLiteral("N");
    case Kind::Text: return QLatin1Char('T') + text;
    default: return QLatin1Char('#') + QString::number(number, 'g', 17);
    }
}

// Checks fixed positions, so each part needs its full width: 2024-03-05 is accepted and 2024-3-5
// is not. out is written only on success; on false the caller's value stays as it was.
bool parseIsoDateTime(const QString& t, double& out) {
    const int n = int(t.size());
    if (n < 10 || t[4] != '-' || t[7] != '-') return false;
    auto digits = [&](int from, int count, int& v) {
        v = 0;
        for (int i = from; i < from + count; ++i) {
            if (i >= n || !t[i].isDigit()) return false;
            v = v * 10 + t[i].digitValue();
        }
        return true;
    };
    int y, m, d, h = 0, mi = 0, s = 0, ms = 0;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return false;
    // Exactly ten characters mean a date at midnight. Anything longer must reach the seconds, so
    // 2024-03-05 14:30 is refused. The length test stands before t[13] and t[16] so that neither
    // is read past the end.
    if (n > 10) {
        if ((t[10] != ' ' && t[10] != 'T') || n < 19 || t[13] != ':' || t[16] != ':') return false;
        if (!digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, s)) return false;
        if (n > 19) {
            if (t[19] != '.') return false;
            // At most three fraction digits are read and later ones are ignored. A shorter
            // fraction is padded to milliseconds: for .5 the loop leaves frac at 5 and count at 1,
            // and two multiplications by ten make 500.
            int frac = 0, count = 0;
            for (int i = 20; i < n && count < 3; ++i, ++count) {
                if (!t[i].isDigit()) return false;
                frac = frac * 10 + t[i].digitValue();
            }
            while (count++ < 3) frac *= 10;
            ms = frac;
        }
    }
    double date = 0, time = 0;
    // The digit checks alone would let month 13 or hour 25 through; the encoders decide whether
    // the date and the time exist.
    if (!platform::encodeDate(y, m, d, date) || !platform::encodeTime(h, mi, s, ms, time)) return false;
    out = date + time;
    return true;
}

// ------------------------------------------------------------------ parser

namespace {

// There is no kind for words such as and, in or to. They arrive as Name, and isKeyword tells them
// apart where the grammar expects them.
enum class Tok { End, Number, Text, Field, FormulaRef, Name, LParen, RParen, LBracket, RBracket, Comma,
                 Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge };

// text holds the content without its marks: a quoted text without the quotes, a field name without
// the braces, a formula name without the @. pos is the zero-based offset of the first character,
// to which fail adds one for the message.
struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    int pos = 0;
};

// Keeps references to the text and the scope, so both must outlast it. Between calls tok_ is the
// next unread token and i_ the offset just behind it. Each parse method starts on the first token
// of its part and leaves tok_ on the first one that does not belong to it.
class Parser {
public:
    // Reads the first token at once, so a text with an unreadable start already throws from the
    // constructor.
    Parser(const QString& text, const FormulaScope& scope) : s_(text), scope_(scope) { advance(); }

    // White space alone gives a null root and leaves both flags as the caller set them. The End
    // token is demanded after the expression because parseOr simply stops at a token it cannot
    // use: in 1 2 it returns after the 1, and the 2 is reported here.
    NodePtr parseAll(bool& readsPage, bool& readsRecord) {
        if (tok_.kind == Tok::End) return nullptr;
        NodePtr n = parseOr();
        if (tok_.kind != Tok::End) fail(QStringLiteral("The remaining text does not appear to be part of the formula."));
        readsPage = readsPage_;
        readsRecord = readsRecord_;
        return n;
    }

private:
    [[noreturn]] void fail(const QString& why) const {
        throw FormulaError(why + QStringLiteral(" (at character %1 of: %2)").arg(tok_.pos + 1).arg(s_.trimmed()));
    }

    bool isKeyword(const char* word) const {
        return tok_.kind == Tok::Name && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance() {
        const int n = int(s_.size());
        while (i_ < n && s_[i_].isSpace()) ++i_;
        // The fresh token has kind End and gets its position before anything is read, so a fault
        // raised further down points at the start of the token in hand.
        tok_ = Token();
        tok_.pos = i_;
        if (i_ >= n) return;
        const QChar c = s_[i_];
        if (c.isDigit() || (c == '.' && i_ + 1 < n && s_[i_ + 1].isDigit())) {
            int j = i_;
            while (j < n && (s_[j].isDigit() || s_[j] == '.')) ++j;
            bool ok = false;
            tok_.number = s_.mid(i_, j - i_).toDouble(&ok);
            if (!ok) fail(QStringLiteral("A number is required here."));
            tok_.kind = Tok::Number;
            i_ = j;
            return;
        }
        // Either quote may enclose the text, and the other one is then an ordinary character. For
        // 'it''s' the doubled quote adds one quote to the text and skips two characters, which
        // gives it's.
        if (c == '\'' || c == '"') {
            QString text;
            int j = i_ + 1;
            for (;;) {
                if (j >= n) fail(QStringLiteral("The matching quote for this text is missing."));
                if (s_[j] == c) {
                    if (j + 1 < n && s_[j + 1] == c) { text += c; j += 2; continue; }
                    ++j;
                    break;
                }
                text += s_[j++];
            }
            tok_.kind = Tok::Text;
            tok_.text = text;
            i_ = j;
            return;
        }
        // Everything up to the next closing brace is the name, so a name may hold spaces and
        // points. An @ in front, after trimming, makes it a formula reference: { @Total } gives
        // the name Total.
        if (c == '{') {
            const int close = int(s_.indexOf('}', i_));
            if (close < 0) fail(QStringLiteral("The matching } for this field name is missing."));
            QString name = s_.mid(i_ + 1, close - i_ - 1).trimmed();
            if (name.startsWith('@')) {
                tok_.kind = Tok::FormulaRef;
                name = name.mid(1).trimmed();
            } else {
                tok_.kind = Tok::Field;
            }
            tok_.text = name;
            i_ = close + 1;
            return;
        }
        if (c.isLetter() || c == '_') {
            int j = i_;
            while (j < n && (s_[j].isLetterOrNumber() || s_[j] == '_')) ++j;
            tok_.kind = Tok::Name;
            tok_.text = s_.mid(i_, j - i_);
            i_ = j;
            return;
        }
        // The character is consumed before the switch, so s_[i_] below is the one after it, and
        // <>, <= and >= become single tokens.
        ++i_;
        switch (c.unicode()) {
        case '(': tok_.kind = Tok::LParen; return;
        case ')': tok_.kind = Tok::RParen; return;
        case '[': tok_.kind = Tok::LBracket; return;
        case ']': tok_.kind = Tok::RBracket; return;
        case ',': tok_.kind = Tok::Comma; return;
        case '+': tok_.kind = Tok::Plus; return;
        case '-': tok_.kind = Tok::Minus; return;
        case '*': tok_.kind = Tok::Star; return;
        case '/': tok_.kind = Tok::Slash; return;
        case '=': tok_.kind = Tok::Eq; return;
        case '<':
            if (i_ < n && s_[i_] == '>') { ++i_; tok_.kind = Tok::Ne; return; }
            if (i_ < n && s_[i_] == '=') { ++i_; tok_.kind = Tok::Le; return; }
            tok_.kind = Tok::Lt;
            return;
        case '>':
            if (i_ < n && s_[i_] == '=') { ++i_; tok_.kind = Tok::Ge; return; }
            tok_.kind = Tok::Gt;
            return;
        default:
            --i_;
            fail(QStringLiteral("This character is not part of the formula language: '%1'.").arg(c));
        }
    }

    void expect(Tok kind, const char* what) {
        if (tok_.kind != kind) fail(QStringLiteral("%1 is missing.").arg(QLatin1String(what)));
        advance();
    }

    static NodePtr make(Op op) {
        auto n = std::make_unique<Node>();
        n->op = op;
        return n;
    }
    static NodePtr binary(Op op, NodePtr a, NodePtr b) {
        NodePtr n = make(op);
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }

    // Each round takes what has been read so far as the left operand, so a or b or c becomes (a or
    // b) or c. The operands come from parseAnd, which is why and binds tighter.
    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (isKeyword("or")) {
            advance();
            left = binary(Op::Or, std::move(left), parseAnd());
        }
        return left;
    }
    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (isKeyword("and")) {
            advance();
            left = binary(Op::And, std::move(left), parseNot());
        }
        return left;
    }
    // The operand is a whole comparison, so not {t.x} = 1 negates the result of the comparison.
    // The call to itself also accepts not not x.
    NodePtr parseNot() {
        if (isKeyword("not")) {
            advance();
            NodePtr n = make(Op::Not);
            n->kids.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    // Reads at most one comparison. In 1 < 2 < 3 the second < stays in tok_, where no caller
    // accepts it, and the formula is refused.
    NodePtr parseCompare() {
        NodePtr left = parseSum();
        Op op;
        switch (tok_.kind) {
        case Tok::Eq: op = Op::Eq; break;
        case Tok::Ne: op = Op::Ne; break;
        case Tok::Lt: op = Op::Lt; break;
        case Tok::Gt: op = Op::Gt; break;
        case Tok::Le: op = Op::Le; break;
        case Tok::Ge: op = Op::Ge; break;
        default:
            if (!isKeyword("in")) return left;
            advance();
            if (tok_.kind == Tok::LBracket) {
                advance();
                NodePtr n = make(Op::InList);
                n->kids.push_back(std::move(left));
                if (tok_.kind == Tok::RBracket) fail(QStringLiteral("A value is required here."));
                for (;;) {
                    n->kids.push_back(parseOr());
                    if (tok_.kind == Tok::Comma) { advance(); continue; }
                    expect(Tok::RBracket, "The ]");
                    break;
                }
                return n;
            }
            // The bounds are read as sums, so in x in 1 to 5 and y the word and is left for
            // parseAnd instead of being drawn into the upper bound.
            NodePtr from = parseSum();
            if (!isKeyword("to")) fail(QStringLiteral("'to' or '[' is missing."));
            advance();
            NodePtr n = make(Op::InRange);
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(from));
            n->kids.push_back(parseSum());
            return n;
        }
        advance();
        return binary(op, std::move(left), parseSum());
    }
    // Builds to the left, which subtraction depends on: 10 - 4 - 3 becomes (10 - 4) - 3 and gives
    // 3, not 9.
    NodePtr parseSum() {
        NodePtr left = parseTerm();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
            advance();
            left = binary(op, std::move(left), parseTerm());
        }
        return left;
    }
    NodePtr parseTerm() {
        NodePtr left = parseUnary();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash) {
            const Op op = tok_.kind == Tok::Star ? Op::Mul : Op::Div;
            advance();
            left = binary(op, std::move(left), parseUnary());
        }
        return left;
    }
    // Sits below multiplication, so -2 * 3 is read as (-2) * 3, and a sign may also follow an
    // operator, as in 2 * -3.
    NodePtr parseUnary() {
        if (tok_.kind == Tok::Minus) {
            advance();
            NodePtr n = make(Op::Neg);
            n->kids.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }

    // Expects tok_ on the opening parenthesis, so the caller has already moved past the name. The
    // count is checked after the closing parenthesis, so a missing parenthesis is reported before
    // a wrong count.
    std::vector<NodePtr> arguments(const QString& name, int minCount, int maxCount) {
        std::vector<NodePtr> args;
        expect(Tok::LParen, "The (");
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(parseOr());
                if (tok_.kind == Tok::Comma) { advance(); continue; }
                break;
            }
        }
        expect(Tok::RParen, "The )");
        if (int(args.size()) < minCount || int(args.size()) > maxCount)
            fail(QStringLiteral("%1 takes %2 argument(s).")
                     .arg(name, minCount == maxCount ? QString::number(minCount)
                                                     : QStringLiteral("%1 to %2").arg(minCount).arg(maxCount)));
        return args;
    }

    NodePtr parsePrimary() {
        switch (tok_.kind) {
        case Tok::Number: {
            NodePtr n = make(Op::Const);
            n->constant = Value::ofNumber(tok_.number);
            advance();
            return n;
        }
        case Tok::Text: {
            NodePtr n = make(Op::Const);
            n->constant = Value::ofText(tok_.text);
            advance();
            return n;
        }
        case Tok::Field: {
            // The look-up comes before advance, so that an unknown name is reported at its own
            // position.
            const int slot = scope_.fieldSlot(tok_.text);
            if (slot < 0) fail(QStringLiteral("This field name is not known: {%1}.").arg(tok_.text));
            NodePtr n = make(Op::Field);
            n->slot = slot;
            readsRecord_ = true;
            advance();
            return n;
        }
        case Tok::FormulaRef: {
            const int slot = scope_.formulaSlot(tok_.text);
            if (slot < 0) fail(QStringLiteral("This formula name is not known: {@%1}.").arg(tok_.text));
            NodePtr n = make(Op::FormulaRef);
            n->slot = slot;
            readsRecord_ = true;  // what it reads is known only when it runs
            advance();
            return n;
        }
        case Tok::LParen: {
            advance();
            NodePtr n = parseOr();
            expect(Tok::RParen, "The )");
            return n;
        }
        case Tok::Name: break;
        default: fail(QStringLiteral("A number, text, field or function is required here."));
        }
        // A copy is needed because advance replaces tok_ while is() goes on testing the name
        // afterwards.
        const QString name = tok_.text;
        auto is = [&](const char* w) { return name.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
        if (is("true") || is("false")) {
            NodePtr n = make(Op::Const);
            n->constant = Value::ofBoolean(is("true"));
            advance();
            return n;
        }
        // These words take no parentheses. The flag reaches the layout through Formula::readsPage,
        // which postpones such an element until the page count is known.
        if (is("PageNumber") || is("TotalPageCount")) {
            readsPage_ = true;
            advance();
            return make(is("PageNumber") ? Op::PageNumber : Op::TotalPages);
        }
        if (is("PrintDate")) {
            advance();
            return make(Op::PrintDate);
        }
        advance();
        NodePtr n;
        if (is("ToNumber")) n = make(Op::ToNumber), n->kids = arguments(name, 1, 1);
        else if (is("DateTime")) n = make(Op::DateTime), n->kids = arguments(name, 6, 6);
        else if (is("Chr")) n = make(Op::Chr), n->kids = arguments(name, 1, 1);
        else if (is("Caption")) n = make(Op::Caption), n->kids = arguments(name, 1, 1);
        else if (is("ToText")) n = make(Op::ToText), n->kids = arguments(name, 1, 1);
        else if (is("Sum") || is("Minimum") || is("Maximum")) {
            n = make(Op::Agg);
            n->agg = is("Sum") ? Aggregate::Sum : is("Minimum") ? Aggregate::Minimum : Aggregate::Maximum;
            n->kids = arguments(name, 1, 2);
            // An aggregate depends on the records even when its argument names no field: Sum(1)
            // over three records gives 3.
            readsRecord_ = true;
        } else {
            fail(QStringLiteral("This function is not known: %1.").arg(name));
        }
        return n;
    }

    const QString& s_;
    const FormulaScope& scope_;
    int i_ = 0;
    Token tok_;
    bool readsPage_ = false;
    bool readsRecord_ = false;
};

// ------------------------------------------------------------------ evaluation

[[noreturn]] void typeFault(const char* what) { throw FormulaError(QString::fromLatin1(what)); }

// Gives -1, 0 or 1, or no result when either side is Null, whatever the other side's kind.
// Numbers, date-times and Booleans compare by their number, so a true Boolean equals 1. Two texts
// compare with regard to case. Text with date-time works only if the text parses as an ISO date.
std::optional<int> compareValues(const Value& a, const Value& b) {
    using K = Value::Kind;
    if (a.isNull() || b.isNull()) return std::nullopt;
    auto cmp = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    const bool aNum = a.kind == K::Number || a.kind == K::DateTime || a.kind == K::Boolean;
    const bool bNum = b.kind == K::Number || b.kind == K::DateTime || b.kind == K::Boolean;
    if (aNum && bNum) return cmp(a.number, b.number);
    if (a.kind == K::Text && b.kind == K::Text) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A date-time held as text (a field read without its kind) meets a
    // date-time formula.
    double d = 0;
    if (a.kind == K::Text && b.kind == K::DateTime && parseIsoDateTime(a.text, d)) return cmp(d, b.number);
    if (a.kind == K::DateTime && b.kind == K::Text && parseIsoDateTime(b.text, d)) return cmp(a.number, d);
    typeFault("Values of different kinds cannot be compared.");
}

// A missing comparison result becomes Null, which isTrue does not accept. A selection therefore
// drops a record with an empty field under {t.x} = 1 and under {t.x} <> 1 alike, and a not around
// either changes nothing, since Not hands Null on.
Value boolOrNull(std::optional<int> c, bool (*test)(int)) {
    if (!c) return Value();
    return Value::ofBoolean(test(*c));
}

// Null counts as 0 here. Subtraction, multiplication, division, negation and DateTime test for
// Null before they call it, so the zero takes effect only for Chr and Caption.
double numberArg(const Value& v) {
    if (v.kind == Value::Kind::Number) return v.number;
    if (v.isNull()) return 0;
    typeFault("A number is required here.");
}

} // namespace

// Operands are evaluated by recursion with the same context. The kids are indexed without a check,
// which relies on the parser having enforced the number of operands and arguments.
Value evaluateNode(const Node& n, EvalContext& ctx) {
    using K = Value::Kind;
    switch (n.op) {
    case Op::Const: return n.constant;
    case Op::Field: return ctx.field(n.slot);
    case Op::FormulaRef: return ctx.formula(n.slot);
    // A true left side ends the evaluation, so the right side is not read and cannot raise a
    // fault. When neither side is true, a Null on either one makes the result Null instead of
    // false.
    case Op::Or: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        if (a.isTrue()) return a;
        const Value b = evaluateNode(*n.kids[1], ctx);
        if (b.isTrue()) return b;
        return (a.isNull() || b.isNull()) ? Value() : Value::ofBoolean(false);
    }
    // False wins over Null: Null and false gives false, while Null and true gives Null. Null is
    // tested before the kinds, so Null beside a number gives Null and no fault.
    case Op::And: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        if (a.kind == K::Boolean && !a.isTrue()) return a;
        const Value b = evaluateNode(*n.kids[1], ctx);
        if (b.kind == K::Boolean && !b.isTrue()) return b;
        if (a.isNull() || b.isNull()) return Value();
        if (a.kind != K::Boolean || b.kind != K::Boolean) typeFault("A Boolean is required here.");
        return Value::ofBoolean(true);
    }
    case Op::Not: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        if (a.isNull()) return a;
        if (a.kind != K::Boolean) typeFault("A Boolean is required here.");
        return Value::ofBoolean(!a.isTrue());
    }
    case Op::Eq: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c == 0; });
    case Op::Ne: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c != 0; });
    case Op::Lt: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c < 0; });
    case Op::Gt: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c > 0; });
    case Op::Le: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c <= 0; });
    case Op::Ge: return boolOrNull(compareValues(evaluateNode(*n.kids[0], ctx), evaluateNode(*n.kids[1], ctx)), [](int c) { return c >= 0; });
    case Op::InList: {
        const Value x = evaluateNode(*n.kids[0], ctx);
        if (x.isNull()) return Value();
        // Candidates are evaluated one by one up to the first match. A Null candidate gives no
        // comparison result and is passed over, but one of an unfit kind raises a fault even if a
        // later one would match.
        for (size_t i = 1; i < n.kids.size(); ++i) {
            const auto c = compareValues(x, evaluateNode(*n.kids[i], ctx));
            if (c && *c == 0) return Value::ofBoolean(true);
        }
        return Value::ofBoolean(false);
    }
    // Both bounds belong to the range: for 5 in 1 to 5, lo is 1 and hi is 0, which is true. The
    // bounds are not swapped, so 3 in 5 to 1 gives lo -1 and is false.
    case Op::InRange: {
        const Value x = evaluateNode(*n.kids[0], ctx);
        const auto lo = compareValues(x, evaluateNode(*n.kids[1], ctx));
        const auto hi = compareValues(x, evaluateNode(*n.kids[2], ctx));
        if (!lo || !hi) return Value();
        return Value::ofBoolean(*lo >= 0 && *hi <= 0);
    }
    case Op::Add: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        const Value b = evaluateNode(*n.kids[1], ctx);
        // The text cases come first because Null beside a text adds nothing to it, whereas Null
        // beside a number or date-time makes the whole result Null.
        if (a.kind == K::Text && b.kind == K::Text) return Value::ofText(a.text + b.text);
        if (a.kind == K::Text || b.kind == K::Text) {
            // A missing field joins as empty text.
            if (a.isNull()) return b;
            if (b.isNull()) return a;
            typeFault("A text can be added only to a text.");
        }
        if (a.isNull() || b.isNull()) return Value();
        // The number counts days, so adding 0.5 moves a date-time by twelve hours. Two date-times
        // have no sum and reach the fault below.
        if (a.kind == K::DateTime && b.kind == K::Number) return Value::ofDateTime(a.number + b.number);
        if (a.kind == K::Number && b.kind == K::DateTime) return Value::ofDateTime(a.number + b.number);
        if (a.kind == K::Number && b.kind == K::Number) return Value::ofNumber(a.number + b.number);
        typeFault("A number is required here.");
    }
    case Op::Sub: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        const Value b = evaluateNode(*n.kids[1], ctx);
        if (a.isNull() || b.isNull()) return Value();
        // The difference is a plain number of days, 1.5 for thirty-six hours. Taking a date-time
        // from a number fails in numberArg.
        if (a.kind == K::DateTime && b.kind == K::DateTime) return Value::ofNumber(a.number - b.number);
        if (a.kind == K::DateTime && b.kind == K::Number) return Value::ofDateTime(a.number - b.number);
        return Value::ofNumber(numberArg(a) - numberArg(b));
    }
    case Op::Mul:
    case Op::Div: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        const Value b = evaluateNode(*n.kids[1], ctx);
        if (a.isNull() || b.isNull()) return Value();
        const double x = numberArg(a), y = numberArg(b);
        if (n.op == Op::Mul) return Value::ofNumber(x * y);
        // A share of nothing shows as nothing, not as a fault.
        if (y == 0) return Value();
        return Value::ofNumber(x / y);
    }
    case Op::Neg: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        if (a.isNull()) return a;
        return Value::ofNumber(-numberArg(a));
    }
    case Op::ToNumber: {
        const Value a = evaluateNode(*n.kids[0], ctx);
        switch (a.kind) {
        case K::Null: return a;
        case K::Number: return a;
        case K::Boolean: return Value::ofNumber(a.number);
        case K::Text: {
            bool ok = false;
            const double d = a.text.trimmed().toDouble(&ok);
            if (!ok) typeFault("The string is non-numeric.");
            return Value::ofNumber(d);
        }
        case K::DateTime: typeFault("A number, text or Boolean is required here.");
        }
        return Value();
    }
    case Op::DateTime: {
        int p[6];
        // The six values are year, month, day, hour, minute and second. The first Null ends the
        // loop and makes the result Null. Fractions are rounded, halves away from zero, so 2.5
        // becomes 3.
        for (int i = 0; i < 6; ++i) {
            const Value v = evaluateNode(*n.kids[i], ctx);
            if (v.isNull()) return Value();
            p[i] = int(std::lround(numberArg(v)));
        }
        double date = 0, time = 0;
        if (!platform::encodeDate(p[0], p[1], p[2], date) || !platform::encodeTime(p[3], p[4], p[5], 0, time))
            typeFault("A date-time must be between year 1 and year 9999 and be a real day and time.");
        return Value::ofDateTime(date + time);
    }
    case Op::Chr: {
        const Value v = evaluateNode(*n.kids[0], ctx);
        const long c = std::lround(numberArg(v));
        // The result is a single UTF-16 unit. The range test must precede the cast, which would
        // keep only the low sixteen bits and turn 65601 into 65, the letter A.
        if (c < 0 || c > 0xFFFF) typeFault("The character code is out of range.");
        return Value::ofText(QString(QChar(char16_t(c))));
    }
    // The argument trees are passed on unevaluated, because the context runs them once for each
    // record. ReportRun also uses their addresses as the key of its cache.
    case Op::Agg: return ctx.aggregate(n.agg, *n.kids[0], n.kids.size() > 1 ? n.kids[1].get() : nullptr);
    case Op::PageNumber: return ctx.pageNumber();
    case Op::TotalPages: return ctx.totalPageCount();
    case Op::ToText: {
        const Value v = evaluateNode(*n.kids[0], ctx);
        return v.isNull() ? v : Value::ofText(v.display());
    }
    case Op::PrintDate: return ctx.printDate();
    case Op::Caption: return ctx.caption(int(std::lround(numberArg(evaluateNode(*n.kids[0], ctx)))));
    }
    return Value();
}

// Defaulted here because the header knows Node only by name, and destroying or replacing the tree
// behind root_ needs the complete type.
Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

// The tree holds slots and copies of the constants, so neither text nor scope is needed once this
// returns. The slots have a meaning only for a context that numbers its fields and formulas as
// this scope does.
Formula Formula::compile(const QString& text, const FormulaScope& scope) {
    Formula f;
    Parser p(text, scope);
    f.root_ = p.parseAll(f.readsPage_, f.readsRecord_);
    return f;
}

// A line break is white space to the parser, so a formula may be broken between any two tokens.
// Inside a quoted text it stays part of the text.
Formula Formula::compile(const QStringList& lines, const FormulaScope& scope) {
    return compile(lines.join(QLatin1Char('\n')), scope);
}

Value Formula::evaluate(EvalContext& ctx) const {
    if (!root_) return Value();
    return evaluateNode(*root_, ctx);
}

} // namespace reportmodule::engine
