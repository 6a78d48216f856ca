/*
 * Reads a report's records, arranges its sections on pages as draw items, and paints a page from
 * those items. layoutReport prepares one ReportRun for the main report and one for each subreport:
 * query, formulas, selection, sorting and groups, in that order. Flow then walks the ordered
 * records and emits headers, details and footers, breaking pages as the space runs out. Text that
 * reads the page number or page count is kept as a late entry and computed in paintPage, when the
 * number of pages is known. Late entries point into the runs and the definition, so the resulting
 * Pages carries both along.
 */
#include "libs/reportmodule/engine/layout.h"

#include <algorithm>
#include <map>
#include <optional>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/engine/formula.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/localtables.h"

namespace reportmodule::engine {

namespace {

[[noreturn]] void runFault(const QString& what, const QString& why) {
    throw EngineError(QStringLiteral("%1: %2").arg(what, why));
}

// Order of two values for sorting: nulls first, then by value; values of
// different kinds by kind.
int orderOf(const Value& a, const Value& b) {
    // Number and DateTime share one scale and compare by value. Any other mixed pair follows the
    // order of the Kind enumerators, which puts Null before everything else.
    if (a.kind != b.kind) {
        const bool an = a.kind == Value::Kind::Number || a.kind == Value::Kind::DateTime;
        const bool bn = b.kind == Value::Kind::Number || b.kind == Value::Kind::DateTime;
        if (!(an && bn)) return int(a.kind) < int(b.kind) ? -1 : 1;
    }
    if (a.kind == Value::Kind::Null) return 0;
    if (a.kind == Value::Kind::Text) {
        // Case is ignored, so North and NORTH sort as equals and do not start a new group between
        // them.
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

// The declared kind decides how a column value is read; a database null becomes Null whatever the
// kind.
Value convert(const QVariant& v, FieldKind kind) {
    if (v.isNull()) return Value();
    switch (kind) {
    case FieldKind::Number: return Value::ofNumber(v.toDouble());
    case FieldKind::Text: return Value::ofText(v.toString());
    case FieldKind::Boolean: {
        // These texts and the empty one mean false, and any other text means true, so Y, 1 and 2
        // are all true.
        const QString t = v.toString().trimmed().toUpper();
        return Value::ofBoolean(!(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("N") ||
                                  t == QLatin1String("F") || t == QLatin1String("FALSE")));
    }
    // A numeric column is taken as the day count itself. Other values go through their text, and
    // one that is no ISO date becomes Null without a fault.
    case FieldKind::DateTime: {
        double d = 0;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return Value::ofDateTime(v.toDouble());
        if (parseIsoDateTime(v.toString(), d)) return Value::ofDateTime(d);
        return Value();
    }
    // An undeclared column is a number only if the database driver delivers a numeric type. A date
    // then arrives as text, which compareValues can still match against a date-time.
    case FieldKind::Auto:
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Double:
            return Value::ofNumber(v.toDouble());
        default: return Value::ofText(v.toString());
        }
    }
    return Value();
}

} // namespace

// One report (main or subreport) of a run: its records and compiled
// formulas.
class ReportRun : public FormulaScope {
public:
    // The input is read while the run is prepared; only the caption look-up
    // is kept for the pages' later painting.
    ReportRun(const RunInput& in, int index, const ReportDef& def)
        : in_(&in), caption_(in.caption), index_(index), def_(def) {}

    // Keys are stored in lower case, so names match without regard to case. A -1 makes the parser
    // refuse the formula.
    int fieldSlot(const QString& name) const override { return fieldSlots_.value(name.toLower(), -1); }
    int formulaSlot(const QString& name) const override { return formulaSlots_.value(name.toLower(), -1); }

    // Has to finish before the run is evaluated or laid out, because it fills the slots, rows,
    // compiled formulas and record order that the other methods index.
    void prepare();

    const ReportDef& def() const { return def_; }
    const std::vector<int>& records() const { return order_; }
    QString caption(int id) const { return caption_ ? caption_(id) : QString::number(id); }
    double printDate() const { return printDate_; }

    // row is an index into the rows as the query gave them, not a position in records(). A row of
    // -1 stands for no record, and its fields read as Null.
    Value evaluate(const Formula& f, int row, int page = 1, int pages = 1) const;
    Value aggregate(Aggregate kind, const Node& of, const Node* group, int row, int depth) const;
    Value formulaValue(int slot, int row, int page, int pages, int depth) const;
    Value field(int row, int slot) const {
        return row < 0 ? Value() : rows_[size_t(row)][size_t(slot)];
    }

    // s and e are positions in the definition's sections and in their elements. prepare adds one
    // entry for each of them, empty or not, which keeps these indices aligned.
    const Formula& sectionSuppress(int s) const { return sectionSuppress_[size_t(s)]; }
    const Formula& element(int s, int e) const { return elements_[size_t(s)][size_t(e)]; }
    const Formula& elementSuppress(int s, int e) const { return elementSuppress_[size_t(s)][size_t(e)]; }
    struct ChartFormulas {
        Formula category, series, title;
    };
    // at() throws for an element that is not a chart, since only charts have an entry.
    const ChartFormulas& chart(int s, int e) const { return charts_.at({s, e}); }
    const Value& groupKey(int level, int row) const { return groupKeys_[size_t(level)][size_t(row)]; }
    int groupCount() const { return int(def_.groups.size()); }
    QString what() const {
        return index_ == 0 ? QStringLiteral("Report") : QStringLiteral("Subreport %1").arg(index_);
    }

private:
    // Wraps a FormulaError so that the message names the report and the part being compiled.
    Formula compile(const QString& text, const QString& what) const;
    Formula compile(const QStringList& lines, const QString& what) const { return compile(lines.join('\n'), what); }
    void readRecords();

    const RunInput* in_;  // valid while prepare() runs
    std::function<QString(int)> caption_;
    int index_;
    const ReportDef& def_;
    QHash<QString, int> fieldSlots_, formulaSlots_;
    QStringList formulaNames_;
    std::vector<Formula> formulas_;
    // Indexed as [row][slot], with the slots handed out through fieldSlots_.
    std::vector<std::vector<Value>> rows_;
    // Both hold row indices. selected_ has the rows that pass the record selection, and order_
    // those of them that also pass the group selection, in printing order. Aggregates run over
    // selected_, so a group selection can itself be based on a sum.
    std::vector<int> selected_, order_;
    std::vector<std::vector<Value>> groupKeys_;  // [level][row]
    std::vector<Formula> sectionSuppress_;
    std::vector<std::vector<Formula>> elements_, elementSuppress_;
    std::map<std::pair<int, int>, ChartFormulas> charts_;
    struct AggCache {
        bool done = false;
        Value total;
        QHash<QString, Value> byGroup;
    };
    // The key is the address of the argument tree, the address of the group tree or null, and the
    // aggregate kind. Trees live on the heap, so moving a Formula within a vector does not change
    // the key. The cache is mutable because evaluation is const.
    mutable std::map<std::tuple<const Node*, const Node*, int>, AggCache> aggregates_;
    // Taken once when the run is created, so PrintDate gives the same moment throughout this
    // report.
    double printDate_ = platform::toDateTimeValue(platform::clock().now());
};

namespace {

// Ties one record and one page number to a run for a single evaluation. depth grows by one with
// each formula or aggregate entered, which lets formulaValue notice a circle even when it leads
// through an aggregate.
class RowContext : public EvalContext {
public:
    RowContext(const ReportRun& run, int row, int page, int pages, int depth)
        : run_(run), row_(row), page_(page), pages_(pages), depth_(depth) {}
    Value field(int slot) const override { return run_.field(row_, slot); }
    Value formula(int slot) override { return run_.formulaValue(slot, row_, page_, pages_, depth_ + 1); }
    Value aggregate(Aggregate kind, const Node& of, const Node* group) override {
        return run_.aggregate(kind, of, group, row_, depth_ + 1);
    }
    Value pageNumber() const override { return Value::ofNumber(page_); }
    Value totalPageCount() const override { return Value::ofNumber(pages_); }
    Value caption(int id) const override { return Value::ofText(run_.caption(id)); }
    Value printDate() const override { return Value::ofDateTime(run_.printDate()); }
private:
    const ReportRun& run_;
    int row_, page_, pages_, depth_;
};

// The scope of a query parameter: formula fields only, no record.
class NoFieldScope : public FormulaScope {
public:
    explicit NoFieldScope(const FormulaScope& formulas) : f_(formulas) {}
    // With every field unknown, a parameter formula that names one fails when it is compiled,
    // before there is any record to read.
    int fieldSlot(const QString&) const override { return -1; }
    int formulaSlot(const QString& name) const override { return f_.formulaSlot(name); }
private:
    const FormulaScope& f_;
};

} // namespace

Formula ReportRun::compile(const QString& text, const QString& what) const {
    try {
        return Formula::compile(text, *this);
    } catch (const FormulaError& e) {
        runFault(QStringLiteral("%1, %2").arg(this->what(), what), e.message());
    }
}

Value ReportRun::evaluate(const Formula& f, int row, int page, int pages) const {
    RowContext ctx(*this, row, page, pages, 0);
    return f.evaluate(ctx);
}

Value ReportRun::formulaValue(int slot, int row, int page, int pages, int depth) const {
    // Formulas have no other guard against circles. Evaluation starts at depth 0 and the first
    // referenced formula runs at 1, so 64 nested references pass and the next one raises the
    // fault.
    if (depth > 64)
        runFault(what(), QStringLiteral("the formula {@%1} refers to itself").arg(formulaNames_.value(slot)));
    RowContext ctx(*this, row, page, pages, depth);
    try {
        return formulas_[size_t(slot)].evaluate(ctx);
    } catch (const FormulaError& e) {
        runFault(QStringLiteral("%1, formula {@%2}").arg(what(), formulaNames_.value(slot)), e.message());
    }
}

// The first call for a key walks the selected records once and fills either the total or one value
// per group; later calls only look the result up. Summing 10 and 20 for group A and 5 for B leaves
// 30 under TA and 5 under TB, and a row of group A gets 30.
Value ReportRun::aggregate(Aggregate kind, const Node& of, const Node* group, int row, int depth) const {
    // The reference stays valid while nested aggregates add entries, because a std::map does not
    // move its elements.
    AggCache& c = aggregates_[{&of, group, int(kind)}];
    if (!c.done) {
        c.done = true;
        auto add = [kind](Value& acc, const Value& v) {
            // Nulls are left out, so the minimum of Null, 3 and 5 is 3 and not Null.
            if (v.isNull()) return;
            if (kind == Aggregate::Sum) {
                if (v.kind != Value::Kind::Number) throw FormulaError(QStringLiteral("Sum needs a number field."));
                if (acc.isNull()) acc = Value::ofNumber(0);
                acc.number += v.number;
                return;
            }
            // An equal value does not replace the one held, so the first of several equals is
            // kept.
            if (acc.isNull() || (kind == Aggregate::Minimum ? orderOf(v, acc) < 0 : orderOf(v, acc) > 0)) acc = v;
        };
        for (int r : selected_) {
            RowContext ctx(*this, r, 1, 1, depth);
            const Value v = evaluateNode(of, ctx);
            if (group) add(c.byGroup[evaluateNode(*group, ctx).groupKey()], v);
            else add(c.total, v);
        }
    }
    Value result;
    if (!group) {
        result = c.total;
    } else if (row >= 0) {
        // The group expression is evaluated again for the current row to find its entry. Without a
        // row there is no group, and the result stays Null up to the next test.
        RowContext ctx(*this, row, 1, 1, depth);
        result = c.byGroup.value(evaluateNode(*group, ctx).groupKey());
    }
    // A sum over nothing is 0, while a minimum or maximum over nothing stays Null.
    if (result.isNull() && kind == Aggregate::Sum) return Value::ofNumber(0);
    return result;
}

void ReportRun::readRecords() {
    // A report without a query has no records, but its report header and footer are still placed.
    if (def_.query.trimmed().isEmpty()) return;
    QSqlQuery q(in_->database);
    // The rows are read once from first to last, so the driver need not keep earlier ones. This
    // has to be set before the query is executed.
    q.setForwardOnly(true);
    if (!q.prepare(def_.query))
        runFault(what(), QStringLiteral("the query cannot be run: %1").arg(q.lastError().text()));
    // Query parameters named after formula fields (":PLNumber1") take the
    // formula's value, bound: a formula's text never becomes SQL.
    static const QRegularExpression param(QStringLiteral(":([A-Za-z0-9_]+)"));
    NoFieldScope noFields(*this);
    QVariantMap boundByName;
    for (auto it = param.globalMatch(def_.query); it.hasNext();) {
        const QString name = it.next().captured(1);
        const int slot = formulaSlot(name);
        // The pattern also finds colons that are no parameters, such as :30 in the literal
        // '10:30'. A name without a formula is left as it stands.
        if (slot < 0) continue;
        Formula f;
        try {
            // The text is asked from the input by report index and formula name, as prepare does
            // later for the record formulas.
            f = Formula::compile(in_->formula(index_, formulaNames_[slot]), noFields);
        } catch (const FormulaError& e) {
            runFault(QStringLiteral("%1, query parameter :%2").arg(what(), name), e.message());
        }
        // Read before the record formulas exist: formula fields it names are
        // compiled here, without fields, as the parameter itself is.
        class ParamContext : public EvalContext {
        public:
            ParamContext(const ReportRun& run, const NoFieldScope& scope, int depth)
                : run_(run), scope_(scope), depth_(depth) {}
            Value field(int) const override { return Value(); }
            Value formula(int slot) override {
                // The same limit as in formulaValue, needed here because this context does not
                // pass through that method.
                if (depth_ > 64) throw FormulaError(QStringLiteral("A formula refers to itself."));
                const Formula g = Formula::compile(run_.in_->formula(run_.index_, run_.formulaNames_[slot]), scope_);
                ParamContext inner(run_, scope_, depth_ + 1);
                return g.evaluate(inner);
            }
            Value aggregate(Aggregate, const Node&, const Node*) override {
                // The parameters are evaluated before the query runs, so there are no records to
                // aggregate yet.
                throw FormulaError(QStringLiteral("A query parameter cannot sum records."));
            }
        private:
            const ReportRun& run_;
            const NoFieldScope& scope_;
            int depth_;
        };
        Value v;
        try {
            ParamContext ctx(*this, noFields, 0);
            v = f.evaluate(ctx);
        } catch (const FormulaError& e) {
            runFault(QStringLiteral("%1, query parameter :%2").arg(what(), name), e.message());
        }
        // Left unset for Null, which binds as an SQL NULL. A Boolean is bound as 1 or 0 and a
        // date-time as timestamp text.
        QVariant bound;
        switch (v.kind) {
        case Value::Kind::Null: break;
        case Value::Kind::Number:
        case Value::Kind::Boolean: bound = v.number; break;
        case Value::Kind::Text: bound = v.text; break;
        case Value::Kind::DateTime:
            bound = platform::timestampText(platform::fromDateTimeValue(v.number));
            break;
        }
        // The placeholder keeps the spelling of the query, although the formula was found without
        // regard to case.
        q.bindValue(QLatin1Char(':') + name, bound);
        boundByName.insert(QLatin1Char(':') + name, bound);
    }
    if (!q.exec()) runFault(what(), QStringLiteral("the query failed: %1").arg(q.lastError().text()));
    // Called after the query has succeeded and before its rows are read, with the query text and
    // the values bound to it.
    if (in_->queried) in_->queried(def_.query, boundByName);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<FieldKind> kinds(size_t(n), FieldKind::Auto);
    for (int i = 0; i < n; ++i) {
        const QString name = rec.fieldName(i);
        // The slot is the column's position in the result. The column name has to be the name that
        // formulas write between braces.
        fieldSlots_.insert(name.toLower(), i);
        for (const FieldDecl& d : def_.fields)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) kinds[size_t(i)] = d.kind;
    }
    while (q.next()) {
        std::vector<Value> row(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) row[size_t(i)] = convert(q.value(i), kinds[size_t(i)]);
        rows_.push_back(std::move(row));
    }
}

void ReportRun::prepare() {
    // The formula names come first, since readRecords looks up query parameters by them and
    // formulas may refer to ones defined later. A slot is the position in formulaNames_, and the
    // loop that fills formulas_ keeps that order.
    for (const auto& [name, text] : def_.formulas) {
        formulaSlots_.insert(name.toLower(), int(formulaNames_.size()));
        formulaNames_ << name;
    }
    // Has to run before the record formulas are compiled, because the field slots come from the
    // columns of the result.
    readRecords();
    // Fields the definition declares but the query does not give read as
    // empty; a formula that names a field neither knows fails.
    for (const FieldDecl& d : def_.fields) {
        if (fieldSlots_.contains(d.name.toLower())) continue;
        const int slot = int(fieldSlots_.size());
        fieldSlots_.insert(d.name.toLower(), slot);
        for (auto& row : rows_) row.resize(size_t(slot) + 1);
    }
    const int width = int(fieldSlots_.size());
    for (auto& row : rows_) row.resize(size_t(width));

    for (const QString& name : formulaNames_)
        formulas_.push_back(compile(in_->formula(index_, name), QStringLiteral("formula {@%1}").arg(name)));
    const Formula selection = compile(in_->selection(index_), QStringLiteral("record selection"));
    const Formula groupSelection = compile(in_->groupSelection(index_), QStringLiteral("group selection"));
    std::vector<Formula> groups, sorts;
    for (const QString& g : def_.groups) groups.push_back(compile(g, QStringLiteral("group key")));
    for (const SortDef& s : def_.sorts) sorts.push_back(compile(s.key, QStringLiteral("sort key")));
    for (const SectionDef& s : def_.sections) {
        sectionSuppress_.push_back(compile(s.suppress, QStringLiteral("section suppression")));
        elements_.emplace_back();
        elementSuppress_.emplace_back();
        for (const ElementDef& e : s.elements) {
            // For the other kinds source is not compiled: a Text element prints it literally. They
            // get an empty Formula as a placeholder so that the positions still match.
            const bool formula = e.kind == ElementDef::Kind::Field || e.kind == ElementDef::Kind::Caption ||
                                 e.kind == ElementDef::Kind::Chart;
            elements_.back().push_back(formula ? compile(e.source, QStringLiteral("field")) : Formula());
            if (e.kind == ElementDef::Kind::Chart) {
                // Both vectors have just received the current section and element, so size minus
                // one gives their positions. The first element of the second section is stored
                // under {1, 0}.
                ChartFormulas& c = charts_[{int(sectionSuppress_.size()) - 1, int(elements_.back().size()) - 1}];
                c.category = compile(e.category, QStringLiteral("chart category"));
                c.series = compile(e.series, QStringLiteral("chart series"));
                c.title = compile(e.title, QStringLiteral("chart title"));
            }
            elementSuppress_.back().push_back(compile(e.suppress, QStringLiteral("element suppression")));
        }
    }

    try {
        // Record selection: an empty formula selects every record.
        for (int r = 0; r < int(rows_.size()); ++r)
            if (selection.empty() || evaluate(selection, r).isTrue()) selected_.push_back(r);

        // Groups first, outermost first, then the sort keys.
        const size_t keyCount = groups.size() + sorts.size();
        // Indexed by row like rows_; the entries of rows that were not selected stay empty.
        // Computing the keys beforehand spares the comparisons repeated evaluation.
        std::vector<std::vector<Value>> keys(rows_.size());
        for (int r : selected_) {
            auto& k = keys[size_t(r)];
            k.reserve(keyCount);
            for (const Formula& g : groups) k.push_back(evaluate(g, r));
            for (const Formula& s : sorts) k.push_back(evaluate(s, r));
        }
        // Group keys sort ascending; only sort keys can be descending. With two groups, the first
        // sort key has index 2.
        std::vector<bool> descending(keyCount, false);
        for (size_t i = 0; i < sorts.size(); ++i) descending[groups.size() + i] = def_.sorts[int(i)].descending;
        // The sort is stable, so records with equal keys keep the order in which the query gave
        // them. Without any key that order is used unchanged.
        std::vector<int> sorted = selected_;
        if (keyCount)
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
                const auto& ka = keys[size_t(a)];
                const auto& kb = keys[size_t(b)];
                for (size_t i = 0; i < keyCount; ++i) {
                    const int c = orderOf(ka[i], kb[i]);
                    // The first key that differs decides. A descending key reverses the whole
                    // order, so its Nulls come last.
                    if (c) return descending[i] ? c > 0 : c < 0;
                }
                return false;
            });
        groupKeys_.assign(groups.size(), std::vector<Value>(rows_.size()));
        for (int r : sorted)
            for (size_t g = 0; g < groups.size(); ++g) groupKeys_[g][size_t(r)] = keys[size_t(r)][g];
        selected_ = sorted;

        // Group selection: per innermost group (its first record decides),
        // or per record when the report has no groups.
        if (groupSelection.empty()) {
            order_ = sorted;
        } else if (groups.empty()) {
            for (int r : sorted)
                if (evaluate(groupSelection, r).isTrue()) order_.push_back(r);
        } else {
            // The records are sorted by the group keys, so those of one innermost group lie side
            // by side. For the keys A, A, B the first round covers positions 0 and 1, and the
            // second covers position 2.
            const size_t inner = groups.size() - 1;
            size_t i = 0;
            while (i < sorted.size()) {
                size_t j = i + 1;
                auto same = [&](size_t a, size_t b) {
                    // All levels are compared, since the same inner key may occur under two outer
                    // ones: city 1 in North is not city 1 in South.
                    for (size_t g = 0; g <= inner; ++g)
                        if (orderOf(groupKeys_[g][size_t(sorted[a])], groupKeys_[g][size_t(sorted[b])]) != 0) return false;
                    return true;
                };
                while (j < sorted.size() && same(i, j)) ++j;
                if (evaluate(groupSelection, sorted[i]).isTrue())
                    order_.insert(order_.end(), sorted.begin() + long(i), sorted.begin() + long(j));
                i = j;
            }
        }
    } catch (const FormulaError& e) {
        runFault(what(), e.message());
    }
}

namespace {

// Scale applies to numbers only and before rounding: 1234.5 with scale 0.001 and one decimal shows
// as 1.2. Negative decimals leave the choice to Value::display.
QString formatValue(const Value& v, const ElementDef& el) {
    if (v.kind == Value::Kind::Number) {
        const double n = v.number * el.scale;
        if (el.decimals >= 0) return QString::number(n, 'f', el.decimals);
        return Value::ofNumber(n).display();
    }
    QString t = v.display();
    if (t.contains(QLatin1Char('\r'))) {
        // The pairs are replaced first; otherwise each \r\n would become two line breaks.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return t;
}

QString elementText(const ReportRun& run, const ElementDef& el, const Formula& f, int row, int page, int pages) {
    if (el.kind == ElementDef::Kind::Text) return el.source;
    const Value v = run.evaluate(f, row, page, pages);
    // A Caption whose formula gives a number prints the text of that id. Any other result is
    // printed as the value itself.
    if (el.kind == ElementDef::Kind::Caption && v.kind == Value::Kind::Number)
        return run.caption(int(v.number));
    return formatValue(v, el);
}

// Holds the writing position of one layout. y_ is the next free height on the current page, top_
// is where the body starts below the page headers, and bottom_ is where it must end above the
// footers. Subreports share this position with the main report, which is how they push its later
// sections down.
class Flow {
public:
    Flow(Pages& out, std::vector<std::shared_ptr<ReportRun>>& subs, ReportRun& main)
        : out_(out), subs_(subs), main_(main) {
        const PageDef& p = out_.page;
        // Room is reserved for every page footer, suppressed or not, because the body's lower
        // limit is fixed before any record is placed. A page 842 high with margin 36 and footers
        // of 20 ends its body at 786.
        for (int s = 0; s < main_.def().sections.size(); ++s)
            if (main_.def().sections[s].kind == SectionDef::Kind::PageFooter) footerHeight_ += main_.def().sections[s].height;
        bottom_ = p.height - p.margin - footerHeight_;
    }

    void run() {
        // The first page opens before any record is at hand, so fields in its page headers read as
        // Null.
        newPage(-1);
        flow(main_, 0, true);
        // newPage closes the page before it, so only the last page still needs its footers.
        closePage();
    }

private:
    void flow(const ReportRun& run, double x, bool isMain) {
        const auto& rows = run.records();
        const int groups = run.groupCount();
        const int first = rows.empty() ? -1 : rows.front();
        place(run, SectionDef::Kind::ReportHeader, 0, first, x, isMain);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            // The value groups means that no level changes. With region and city as levels, a new
            // city in the same region gives 1, so only the city footer and header are placed.
            int changed = groups;  // the outermost level that changes here
            if (i == 0) {
                changed = 0;
            } else {
                for (int g = 0; g < groups; ++g)
                    if (orderOf(run.groupKey(g, r), run.groupKey(g, rows[i - 1])) != 0) { changed = g; break; }
                // Footers close from the innermost level outwards and belong to the previous
                // record, whose group has ended. Headers then open from the outside inwards for
                // the new record. Sections number their groups from 1, hence g + 1.
                for (int g = groups - 1; g >= changed; --g)
                    place(run, SectionDef::Kind::GroupFooter, g + 1, rows[i - 1], x, isMain);
            }
            for (int g = changed; g < groups; ++g) place(run, SectionDef::Kind::GroupHeader, g + 1, r, x, isMain);
            place(run, SectionDef::Kind::Detail, 0, r, x, isMain);
        }
        const int last = rows.empty() ? -1 : rows.back();
        // The last groups have no following record to close them, so all their footers are placed
        // here.
        if (!rows.empty())
            for (int g = groups - 1; g >= 0; --g) place(run, SectionDef::Kind::GroupFooter, g + 1, last, x, isMain);
        place(run, SectionDef::Kind::ReportFooter, 0, last, x, isMain);
    }

    // Places all sections of one kind and group in the order of the definition. Sections that
    // belong to no group are asked for with group 0.
    void place(const ReportRun& run, SectionDef::Kind kind, int group, int row, double x, bool isMain) {
        const auto& sections = run.def().sections;
        for (int s = 0; s < sections.size(); ++s) {
            const SectionDef& sec = sections[s];
            if (sec.kind != kind || sec.group != group) continue;
            if (!run.sectionSuppress(s).empty() && run.evaluate(run.sectionSuppress(s), row).isTrue()) continue;
            // Only rows of the main report are remembered, because page headers and footers are
            // evaluated against the main run, where a subreport's row index would mean another
            // record.
            if (isMain) lastRow_ = row;
            // With the body ending at 786, a section of 30 at 770 would reach 800 and moves to a
            // new page. The test against top_ lets a section taller than the body print on a fresh
            // page; without it each attempt would first leave an empty page behind.
            if (y_ + sec.height > bottom_ && y_ > top_) newPage(isMain ? row : lastRow_);
            // Read after the possible page break, which changes y_.
            const double top = y_;
            double end = top + sec.height;
            // end goes in as the section's own lower edge and may come back lower down, or on
            // another page, when the section holds subreports.
            emitSection(run, s, row, out_.page.margin + x, top, &end);
            y_ = end;
            if (sec.newPageAfter) newPage(lastRow_);
        }
    }

    // Adds the section's visible elements to the current page with its corner at x and top.
    // Subreports wait for a second pass, because they can start new pages and the section's own
    // elements have to be on the page before that.
    void emitSection(const ReportRun& run, int s, int row, double x, double top, double* end) {
        const SectionDef& sec = run.def().sections[s];
        auto suppressed = [&](int e) {
            return !run.elementSuppress(s, e).empty() && run.evaluate(run.elementSuppress(s, e), row).isTrue();
        };
        for (int e = 0; e < sec.elements.size(); ++e) {
            const ElementDef& el = sec.elements[e];
            if (el.kind == ElementDef::Kind::Subreport || suppressed(e)) continue;
            DrawItem item;
            item.rect = el.rect.translated(x, top);
            if (el.kind == ElementDef::Kind::Line) {
                item.line = true;
            } else if (el.kind == ElementDef::Kind::Chart) {
                item.chart = int(out_.charts.size());
                out_.charts.push_back(chartData(run, el, run.element(s, e), run.chart(s, e), row));
            } else {
                item.font = fontIndex(el);
                item.flags = (unsigned short)(el.align | Qt::AlignVCenter);
                // A box higher than 1.8 times the font size has room for more than one line, so
                // its text wraps from the top. At 10 points a box of 18 stays a single centred
                // line, and one of 24 wraps.
                if (el.rect.height() > el.fontSize * 1.8)
                    item.flags = (unsigned short)(el.align | Qt::AlignTop | Qt::TextWordWrap);
                const Formula& f = run.element(s, e);
                // The number of pages is unknown until the flow ends, so only pointers and the row
                // are stored. The runs are fully prepared by now, and the formulas stay where they
                // are.
                if (f.readsPage()) {
                    item.late = int(out_.late.size());
                    out_.late.push_back({&run, &f, &el, row});
                } else {
                    item.text = elementText(run, el, f, row, 1, 1);
                }
            }
            out_.pages.back().push_back(std::move(item));
        }
        // Subreports flow after the section's own elements, one after the
        // other, from where the first one is placed; they may run on over
        // pages, and the report goes on below the last.
        const size_t pageBefore = out_.pages.size();
        bool any = false;
        for (int e = 0; e < sec.elements.size(); ++e) {
            const ElementDef& el = sec.elements[e];
            if (el.kind != ElementDef::Kind::Subreport || suppressed(e)) continue;
            if (el.subreport >= int(subs_.size()) || !subs_[size_t(el.subreport)])
                runFault(run.what(), QStringLiteral("subreport %1 is placed but not defined").arg(el.subreport));
            // Only the first subreport takes its height from the definition; the next ones start
            // where the one before ended.
            if (!any) y_ = top + el.rect.y();
            any = true;
            // place adds the page margin again, so it is taken off here; otherwise nested
            // subreports would move right by one margin at each level.
            flow(*subs_[size_t(el.subreport)], x - out_.page.margin + el.rect.x(), false);
        }
        // After a page break the old lower edge means nothing, so the position on the new page
        // counts. On the same page the lower of the two wins: with the section ending at 200, a
        // subreport ending at 260 gives 260, and one ending at 180 gives 200.
        if (any) *end = out_.pages.size() != pageBefore ? y_ : std::max(*end, y_);
    }

    // The chart's values summed per series and category over the report's
    // records.
    static ChartData chartData(const ReportRun& run, const ElementDef& el, const Formula& value,
                               const ReportRun::ChartFormulas& f, int row) {
        ChartData d;
        d.kind = el.chartKind;
        if (!f.title.empty()) d.title = elementText(run, el, f.title, row, 1, 1);
        // Values are stored by series and then category, both in order of first appearance. The
        // records (Jan, A, 5), (Feb, A, 3) and (Jan, B, 2) with scale 1 give A the values 5 and 3,
        // and B the values 2 and 0.
        for (int r : run.records()) {
            const QString category = run.evaluate(f.category, r).display();
            const QString series = f.series.empty() ? QString() : run.evaluate(f.series, r).display();
            const Value v = run.evaluate(value, r);
            int c = int(d.categories.indexOf(category));
            if (c < 0) {
                c = int(d.categories.size());
                d.categories << category;
                // Every series must have one value per category, so a new category adds a zero to
                // those already present, and a new series starts with zeros for all known
                // categories.
                for (auto& values : d.values) values.push_back(0);
            }
            int sr = int(d.series.indexOf(series));
            if (sr < 0) {
                sr = int(d.series.size());
                d.series << series;
                d.values.emplace_back(size_t(d.categories.size()), 0.0);
            }
            // A value that is no number adds nothing, but its category and series have already
            // been entered and remain in the chart.
            if (v.kind == Value::Kind::Number) d.values[size_t(sr)][size_t(c)] += v.number * el.scale;
        }
        return d;
    }

    unsigned short fontIndex(const ElementDef& el) {
        // Packs the size in quarter points above two bits for bold and italic: 9.5 points in bold
        // gives 38 * 4 + 2 = 154. Elements with the same key share one font entry.
        const int key = int(el.fontSize * 4) * 4 + (el.bold ? 2 : 0) + (el.italic ? 1 : 0);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        QFont f(QStringLiteral("Liberation Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(el.fontSize);
        f.setBold(el.bold);
        f.setItalic(el.italic);
        out_.fonts.push_back(f);
        const auto index = (unsigned short)(out_.fonts.size() - 1);
        fonts_[key] = index;
        return index;
    }

    void closePage() {
        // The first newPage arrives here before there is any page to close.
        if (out_.pages.empty()) return;
        const auto& sections = main_.def().sections;
        // Footers start at the body's lower limit however far the body was filled. Each one moves
        // y by its height even when suppressed, so the others keep their places.
        double y = out_.page.height - out_.page.margin - footerHeight_;
        for (int s = 0; s < sections.size(); ++s) {
            if (sections[s].kind != SectionDef::Kind::PageFooter) continue;
            double end = y + sections[s].height;
            if (main_.sectionSuppress(s).empty() || !main_.evaluate(main_.sectionSuppress(s), lastRow_).isTrue())
                emitSection(main_, s, lastRow_, out_.page.margin, y, &end);
            y += sections[s].height;
        }
    }

    void newPage(int row) {
        // The footers must be written before the new page is added, since emitSection appends to
        // the last page.
        closePage();
        out_.pages.emplace_back();
        y_ = out_.page.margin;
        const auto& sections = main_.def().sections;
        for (int s = 0; s < sections.size(); ++s) {
            if (sections[s].kind != SectionDef::Kind::PageHeader) continue;
            // A suppressed page header takes up no height, so the body of that page starts higher.
            if (!main_.sectionSuppress(s).empty() && main_.evaluate(main_.sectionSuppress(s), row).isTrue()) continue;
            double end = y_ + sections[s].height;
            emitSection(main_, s, row, out_.page.margin, y_, &end);
            y_ = end;
        }
        top_ = y_;
    }

    Pages& out_;
    std::vector<std::shared_ptr<ReportRun>>& subs_;
    ReportRun& main_;
    double footerHeight_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    double top_ = 0;
    // The last main record placed, used for the page footers and for breaks caused by a subreport;
    // -1 until there is one.
    int lastRow_ = -1;
    std::map<int, unsigned short> fonts_;
};

} // namespace

Pages layoutReport(const RunInput& in) {
    Pages out;
    out.page = in.definition->page;
    out.definition = in.definition;
    auto main = std::make_shared<ReportRun>(in, 0, in.definition->main);
    main->prepare();
    out.runs.push_back(main);
    std::vector<std::shared_ptr<ReportRun>> subs;
    for (const auto& [index, def] : in.definition->subreports) {
        // The vector is indexed by subreport number and may have gaps. A gap stays null, and
        // emitSection reports it if an element refers to it.
        if (int(subs.size()) <= index) subs.resize(size_t(index) + 1);
        auto run = std::make_shared<ReportRun>(in, index, def);
        // Each subreport reads its records once, before the flow. One placed in a detail section
        // therefore repeats the same records for every main record.
        run->prepare();
        subs[size_t(index)] = run;
        out.runs.push_back(run);
    }
    try {
        // Formulas of elements and suppressions are evaluated without a wrapper of their own, so
        // their faults surface here and are turned into an EngineError.
        Flow(out, subs, *main).run();
    } catch (const FormulaError& e) {
        runFault(QStringLiteral("Report"), e.message());
    }
    return out;
}

QFont deviceFont(const QFont& font, const QPainter& painter) {
    // A point size is turned into device pixels at the device's resolution
    // before the painter's own scale applies; the page's coordinates are
    // already points, so the font is given at one point per device pixel.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    if (dpi <= 0 || dpi == 72) return font;
    QFont f = font;
    // At 96 dpi a 10 point font is set to 7.5 points, which the device turns into 7.5 * 96 / 72 =
    // 10 pixels, one for each point of the page.
    f.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
    return f;
}

void paintPage(QPainter& painter, const Pages& pages, int index) {
    if (index < 0 || index >= pages.count()) return;
    // Remembers the font index last set, so runs of items with the same font set it only once; -1
    // forces the next text to set it.
    int font = -1;
    for (const DrawItem& item : pages.pages[size_t(index)]) {
        if (item.chart >= 0) {
            paintChart(painter, item.rect, pages.charts[size_t(item.chart)]);
            // Drawing the chart may leave another font on the painter, so the next text has to set
            // its own again.
            font = -1;
            continue;
        }
        if (item.line) {
            painter.drawLine(item.rect.topLeft(), item.rect.topLeft() + QPointF(item.rect.width(), item.rect.height()));
            continue;
        }
        if (item.font != font) {
            font = item.font;
            painter.setFont(deviceFont(pages.fonts[item.font], painter));
        }
        if (item.late >= 0) {
            // Evaluates the formula with the real page number and count, against the row that was
            // current when the element was placed.
            const Pages::Late& l = pages.late[size_t(item.late)];
            QString text;
            try {
                text = elementText(*l.run, *l.element, *l.formula, l.row, index + 1, pages.count());
            } catch (const std::exception& e) {
                // A fault at this stage is painted in place of the text, marked with #, so the
                // rest of the page still appears.
                text = QStringLiteral("#") + QString::fromUtf8(e.what());
            }
            painter.drawText(item.rect, item.flags, text);
        } else {
            painter.drawText(item.rect, item.flags, item.text);
        }
    }
}

} // namespace reportmodule::engine
