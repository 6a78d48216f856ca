/*
 * Turns the XML of a report file into a Definition. loadDefinition reads the bytes and passes them
 * to parseDefinition, which checks the top element, reads the page and then runs readReport over
 * the root and again over each numbered subreport below it. readReport fills one ReportDef and
 * calls element for what lies inside a section. The helpers turn attributes into values, and a
 * rejected value leaves through fault as a DefinitionError, so a caller gets a whole Definition or
 * none. The path travels along only to name the file in messages.
 */
#include "libs/reportmodule/engine/definition.h"

#include <QDomDocument>
#include <QFile>

namespace reportmodule::engine {

namespace {

// Never returns, which is what lets fieldKind and sectionKind end on a call to it without a return
// value of their own.
[[noreturn]] void fault(const QString& path, const QString& why) {
    throw DefinitionError(QStringLiteral("Report file %1: %2").arg(path, why));
}

double number(const QDomElement& e, const char* name, double fallback, const QString& path) {
    const QString a = e.attribute(QLatin1String(name));
    if (a.isEmpty()) return fallback;
    bool ok = false;
    const double d = a.toDouble(&ok);
    if (!ok) fault(path, QStringLiteral("<%1> has %2=\"%3\", which is no number").arg(e.tagName(), QLatin1String(name), a));
    return d;
}

// Unlike number(), this never faults: a missing attribute or an unknown word simply counts as
// false.
bool flag(const QDomElement& e, const char* name) {
    const QString a = e.attribute(QLatin1String(name)).toLower();
    return a == QLatin1String("true") || a == QLatin1String("1") || a == QLatin1String("yes");
}

FieldKind fieldKind(const QString& text, const QString& path) {
    const QString t = text.toLower();
    if (t.isEmpty() || t == QLatin1String("auto")) return FieldKind::Auto;
    if (t == QLatin1String("number")) return FieldKind::Number;
    if (t == QLatin1String("text")) return FieldKind::Text;
    if (t == QLatin1String("datetime")) return FieldKind::DateTime;
    if (t == QLatin1String("boolean")) return FieldKind::Boolean;
    fault(path, QStringLiteral("field type \"%1\" is not one of number, text, datetime, boolean").arg(text));
}

// The kind is mandatory: a missing attribute arrives as an empty string, matches no entry and ends
// in the fault. Upper and lower case are treated alike.
SectionDef::Kind sectionKind(const QString& text, const QString& path) {
    static const std::pair<const char*, SectionDef::Kind> kinds[] = {
        {"reportheader", SectionDef::Kind::ReportHeader}, {"pageheader", SectionDef::Kind::PageHeader},
        {"groupheader", SectionDef::Kind::GroupHeader},   {"detail", SectionDef::Kind::Detail},
        {"groupfooter", SectionDef::Kind::GroupFooter},   {"reportfooter", SectionDef::Kind::ReportFooter},
        {"pagefooter", SectionDef::Kind::PageFooter}};
    for (const auto& [name, kind] : kinds)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return kind;
    fault(path, QStringLiteral("section kind \"%1\" is not known").arg(text));
}

// Falls back to left for a missing or unknown word, without a fault.
int alignment(const QString& text) {
    const QString t = text.toLower();
    if (t == QLatin1String("right")) return Qt::AlignRight;
    if (t == QLatin1String("center") || t == QLatin1String("centre")) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

ElementDef element(const QDomElement& e, const QString& path) {
    ElementDef el;
    const QString tag = e.tagName();
    if (tag == QLatin1String("text")) el.kind = ElementDef::Kind::Text;
    else if (tag == QLatin1String("field")) el.kind = ElementDef::Kind::Field;
    else if (tag == QLatin1String("caption")) el.kind = ElementDef::Kind::Caption;
    else if (tag == QLatin1String("line")) el.kind = ElementDef::Kind::Line;
    else if (tag == QLatin1String("subreport")) el.kind = ElementDef::Kind::Subreport;
    else if (tag == QLatin1String("chart")) el.kind = ElementDef::Kind::Chart;
    else fault(path, QStringLiteral("<%1> is not a section element").arg(tag));
    el.rect = QRectF(number(e, "x", 0, path), number(e, "y", 0, path), number(e, "width", 100, path),
                     number(e, "height", 12, path));
    // Kept untrimmed, so blanks around a literal text survive. For a chart this is replaced below
    // by the value attribute.
    el.source = e.text();
    el.fontSize = number(e, "size", 9, path);
    el.bold = flag(e, "bold");
    el.italic = flag(e, "italic");
    el.align = alignment(e.attribute(QStringLiteral("align")));
    el.decimals = int(number(e, "decimals", -1, path));
    el.scale = number(e, "scale", 1, path);
    el.suppress = e.attribute(QStringLiteral("suppress"));
    // A chart takes its formulas from attributes, not from its text. Series and title may stay
    // empty, but without a category or a value there is nothing to sum, so those two are checked
    // here.
    if (el.kind == ElementDef::Kind::Chart) {
        el.chartKind = e.attribute(QStringLiteral("kind"), QStringLiteral("bar")).toLower();
        if (el.chartKind != QLatin1String("bar") && el.chartKind != QLatin1String("line"))
            fault(path, QStringLiteral("chart kind \"%1\" is not one of bar, line").arg(el.chartKind));
        el.category = e.attribute(QStringLiteral("category"));
        el.series = e.attribute(QStringLiteral("series"));
        el.title = e.attribute(QStringLiteral("title"));
        el.source = e.attribute(QStringLiteral("value"));
        if (el.category.isEmpty() || el.source.isEmpty())
            fault(path, QStringLiteral("<chart> needs a category and a value"));
    }
    if (el.kind == ElementDef::Kind::Subreport) {
        // The fallback of -1 makes a missing index fail the same test as a bad one. 0 is refused
        // too, because the engine uses it for the main report.
        el.subreport = int(number(e, "index", -1, path));
        if (el.subreport < 1) fault(path, QStringLiteral("<subreport> needs an index of 1 or more"));
    }
    return el;
}

// Walks the direct children once, in file order. Tables, fields, formulas, sorts, groups and
// sections append to their lists, so their order in the file is the order in the model; a second
// query or a second non-empty selection replaces the first. Serves the main report and the
// subreports alike.
void readReport(const QDomElement& root, ReportDef& r, const QString& path) {
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("tables")) {
            for (QDomElement t = e.firstChildElement(QStringLiteral("table")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("table")))
                r.tables << t.attribute(QStringLiteral("name"));
        } else if (tag == QLatin1String("query")) {
            r.query = e.text();
        } else if (tag == QLatin1String("fields")) {
            for (QDomElement f = e.firstChildElement(QStringLiteral("field")); !f.isNull();
                 f = f.nextSiblingElement(QStringLiteral("field")))
                r.fields << FieldDecl{f.attribute(QStringLiteral("name")), fieldKind(f.attribute(QStringLiteral("type")), path)};
        } else if (tag == QLatin1String("selection")) {
            // The test for empty text matters: splitting an empty string would give a list with
            // one empty line instead of an empty list. Only the outer blanks go, so "\n  a\n  b\n"
            // becomes the lines "a" and "  b".
            if (!e.text().trimmed().isEmpty()) r.selection = e.text().trimmed().split(QLatin1Char('\n'));
        } else if (tag == QLatin1String("groupselection")) {
            if (!e.text().trimmed().isEmpty()) r.groupSelection = e.text().trimmed().split(QLatin1Char('\n'));
        } else if (tag == QLatin1String("formula")) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (name.isEmpty()) fault(path, QStringLiteral("<formula> needs a name"));
            r.formulas << qMakePair(name, e.text().trimmed());
        } else if (tag == QLatin1String("sort")) {
            r.sorts << SortDef{e.attribute(QStringLiteral("by")),
                               e.attribute(QStringLiteral("order")).compare(QLatin1String("descending"), Qt::CaseInsensitive) == 0};
        } else if (tag == QLatin1String("group")) {
            r.groups << e.attribute(QStringLiteral("by"));
        } else if (tag == QLatin1String("section")) {
            SectionDef s;
            s.kind = sectionKind(e.attribute(QStringLiteral("kind")), path);
            s.group = int(number(e, "group", 0, path));
            // A group section without the attribute has level 0 from the fallback above and is
            // stopped here; levels count from 1.
            if ((s.kind == SectionDef::Kind::GroupHeader || s.kind == SectionDef::Kind::GroupFooter) && s.group < 1)
                fault(path, QStringLiteral("a group section needs group=\"1\" or higher"));
            s.height = number(e, "height", 14, path);
            s.suppress = e.attribute(QStringLiteral("suppress"));
            s.newPageAfter = flag(e, "newpageafter");
            for (QDomElement el = e.firstChildElement(); !el.isNull(); el = el.nextSiblingElement())
                s.elements << element(el, path);
            r.sections << s;
        } else if (tag != QLatin1String("page") && tag != QLatin1String("subreport")) {
            // Page and subreport elements are let through because parseDefinition reads them
            // itself. Any other unknown tag stops the load, so a misspelled element does not
            // vanish unnoticed.
            fault(path, QStringLiteral("<%1> is not part of a report").arg(tag));
        }
    }
    // Has to wait until the loop is done, since a group element may follow the sections that use
    // it. With two groups defined, a section of group 3 faults here.
    for (const SectionDef& s : r.sections)
        if (s.group > r.groups.size()) fault(path, QStringLiteral("a section names group %1, which is not defined").arg(s.group));
}

} // namespace

Definition parseDefinition(const QByteArray& xml, const QString& path) {
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(xml, &error, &line, &column))
        fault(path, QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("report")) fault(path, QStringLiteral("the top element is not <report>"));
    Definition d;
    const QDomElement page = root.firstChildElement(QStringLiteral("page"));
    if (!page.isNull()) {
        // Orientation only picks the fallback sizes and never swaps given ones: landscape alone
        // gives 842 by 595, landscape with width="600" gives 600 by 595. Without a page element
        // the defaults of PageDef stand.
        const bool landscape =
            page.attribute(QStringLiteral("orientation")).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
        d.page.width = number(page, "width", landscape ? 842 : 595, path);
        d.page.height = number(page, "height", landscape ? 595 : 842, path);
        d.page.margin = number(page, "margin", 36, path);
    }
    readReport(root, d.main, path);
    for (QDomElement s = root.firstChildElement(QStringLiteral("subreport")); !s.isNull();
         s = s.nextSiblingElement(QStringLiteral("subreport"))) {
        const int index = int(number(s, "index", -1, path));
        if (index < 1) fault(path, QStringLiteral("<subreport> needs an index of 1 or more"));
        // Must come before the subscript below, which creates the entry. The index is cut to a
        // whole number first, so "2.9" collides with "2".
        if (d.subreports.count(index)) fault(path, QStringLiteral("subreport %1 is defined twice").arg(index));
        // Fills the new map entry in place. If readReport throws, the half-filled Definition goes
        // with it.
        readReport(s, d.subreports[index], path);
    }
    return d;
}

// Tells a missing file from one that exists but cannot be opened, so the two get different
// messages.
Definition loadDefinition(const QString& path) {
    QFile f(path);
    if (!f.exists()) throw DefinitionError(QStringLiteral("Report file not found: %1").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw DefinitionError(QStringLiteral("Report file cannot be read: %1 (%2)").arg(path, f.errorString()));
    return parseDefinition(f.readAll(), path);
}

} // namespace reportmodule::engine
