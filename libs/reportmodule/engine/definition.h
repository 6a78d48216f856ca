#pragma once
// A report definition: the project's own XML format of a report file (the
// ".bkr" files of the report folder). The folder's README describes the
// format; this is its model and its reader.
//
// A definition holds the main report and its numbered subreports. Each
// report has its data (the tables it reads, one SQL query whose result
// columns are named "table.field", the kinds of those fields), its stored
// selection and group selection, its formula fields (name and text), sort
// and group keys, and its sections of laid-out elements. Only the main
// report has a page.

#include <map>
#include <stdexcept>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace reportmodule::engine {

class DefinitionError : public std::runtime_error {
public:
    explicit DefinitionError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }
private:
    QString message_;
};

enum class FieldKind { Auto, Number, Text, DateTime, Boolean };

struct FieldDecl {
    QString name;  // "table.field"
    FieldKind kind = FieldKind::Auto;
};

struct ElementDef {
    enum class Kind { Text, Field, Caption, Line, Subreport, Chart };
    Kind kind = Kind::Text;
    QRectF rect;            // points, from the section's top left
    QString source;         // literal text, or a formula
    double fontSize = 9;
    bool bold = false;
    bool italic = false;
    int align = 0;          // Qt::AlignmentFlag bits (horizontal)
    int decimals = -1;      // numbers: fixed decimals, -1 as the value shows
    double scale = 1;       // numbers are multiplied by it before they show
    QString suppress;       // formula: the element is left out while true
    int subreport = -1;     // Subreport: its index
    // Chart: the value (source) summed per category, one bar set or line
    // per series (none: one), over the report's selected records.
    QString chartKind;      // "bar" or "line"
    QString category;       // formula
    QString series;         // formula, may be empty
    QString title;          // formula, may be empty
};

struct SectionDef {
    enum class Kind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };
    Kind kind = Kind::Detail;
    int group = 0;          // group sections: the group's level, from 1
    double height = 14;
    QString suppress;       // formula: the section is left out while true
    bool newPageAfter = false;
    QList<ElementDef> elements;
};

struct SortDef {
    QString key;            // formula
    bool descending = false;
};

struct PageDef {
    double width = 595, height = 842;  // A4, points
    double margin = 36;
};

struct ReportDef {
    QStringList tables;
    QString query;
    QList<FieldDecl> fields;
    QStringList selection;
    QStringList groupSelection;
    QList<QPair<QString, QString>> formulas;  // in file order
    QList<SortDef> sorts;
    QStringList groups;     // group keys (formulas), outermost first
    QList<SectionDef> sections;
};

struct Definition {
    PageDef page;
    ReportDef main;
    std::map<int, ReportDef> subreports;
};

// Reads the file; throws DefinitionError naming the file and the fault.
Definition loadDefinition(const QString& path);
Definition parseDefinition(const QByteArray& xml, const QString& pathForMessages);

} // namespace reportmodule::engine
