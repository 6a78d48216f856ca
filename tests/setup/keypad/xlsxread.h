/*
 * Unzips a workbook and turns its XML parts into plain values that tests can compare. All the work
 * happens in the XlsxBook constructor: it loads the shared strings and the style tables, then
 * parses each sheet that the workbook part names. Cells refer to strings and styles by index, and
 * these are resolved during parsing, so a finished cell carries its own text, font, fill and
 * borders. Afterwards the zip file is closed and the sheets are simply looked up by name. Check ok
 * first, since it is false when no sheet was found.
 */
#pragma once
// Reads back what a workbook file holds, as a spreadsheet program would:
// the sheets by name, each cell's text and the font and fill of its style.
// Only what the printed keypad layout writes (shared and inline strings,
// cell styles with fonts, fills and borders) is understood.

#include <map>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <zip.h>

namespace keypadtest {

struct XlsxFont {
    QString name;
    double size = 0;
    bool bold = false;
    QString colour;   // ARGB, empty for the default
};

// Holds the resolved style and not an index, so a cell can be compared without the book's style
// tables.
struct XlsxCell {
    QString text;
    XlsxFont font;
    QString fill;     // the pattern's foreground ARGB, empty for none
    bool top = false, bottom = false, left = false, right = false;
};

struct XlsxSheet {
    std::map<QString, XlsxCell> cells;   // by reference, "D1"
    bool landscape = false;
    // Stays -1 when the sheet has no pageSetup element, which keeps that case apart from a fit of
    // 1 page.
    int fitWidth = -1, fitHeight = -1;
    int paper = 0;
    std::map<int, double> rowHeights;    // row from 1
    std::vector<std::pair<int, double>> columnWidths;   // (last column from 1, width)
    // Gives a copy, or nothing when the file has no such cell. A cell that is present without text
    // is still returned, so borders of empty cells can be checked.
    std::optional<XlsxCell> cell(const QString& ref) const {
        auto it = cells.find(ref);
        if (it == cells.end()) return std::nullopt;
        return it->second;
    }
    // A missing cell and one without text give the same empty string; use cell() to tell them
    // apart.
    QString text(const QString& ref) const {
        auto c = cell(ref);
        return c ? c->text : QString();
    }
};

class XlsxBook {
public:
    // A file that cannot be opened leaves ok false and the sheets empty; sheets.at() would then
    // throw.
    explicit XlsxBook(const QString& path) {
        int err = 0;
        zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
        if (!z) return;
        // Gives the unpacked bytes of one part, or an empty array when the part is not in the zip.
        // The parsers collect nothing from an empty array, so a workbook without shared strings
        // needs no special case.
        auto read = [&](const char* name) {
            QByteArray out;
            zip_file_t* f = zip_fopen(z, name, 0);
            if (!f) return out;
            // The part is read in pieces of up to 8192 bytes. zip_fread returns 0 at the end and
            // -1 on failure, and both end the loop.
            char buf[8192];
            zip_int64_t n;
            while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, int(n));
            zip_fclose(f);
            return out;
        };
        // Strings and styles must come before the sheets, because readSheet looks up their indexes
        // at once. In the other order, shared strings would throw and styles would be lost.
        readStrings(read("xl/sharedStrings.xml"));
        readStyles(read("xl/styles.xml"));
        // Sheets in workbook order; the writer names their parts sheet1, sheet2 ...
        QXmlStreamReader wb(read("xl/workbook.xml"));
        int index = 0;
        while (!wb.atEnd()) {
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet")) {
                const QString name = wb.attributes().value(QStringLiteral("name")).toString();
                order.push_back(name);
                sheets[name] = readSheet(read(QStringLiteral("xl/worksheets/sheet%1.xml").arg(++index).toLatin1().constData()));
            }
        }
        zip_close(z);
        ok = !order.empty();
    }
    bool ok = false;
    // Sheet names in workbook order; the map below sorts by name and cannot tell which sheet comes
    // first.
    std::vector<QString> order;
    std::map<QString, XlsxSheet> sheets;

private:
    // One cell format: positions in the font, fill and border tables.
    struct Xf {
        int font = 0, fill = 0, border = 0;
    };
    struct Border {
        bool top = false, bottom = false, left = false, right = false;
    };
    // In this table and the four below, an entry's position is the index the file uses for it, so
    // entries must be added in file order and none skipped.
    std::vector<QString> strings_;
    std::vector<XlsxFont> fonts_;
    std::vector<QString> fills_;
    std::vector<Border> borders_;
    std::vector<Xf> xfs_;

    // Each si element makes one entry, even an empty one, so that later indexes stay right. Text
    // split into several t runs is joined: "Be" and "er" in one si become "Beer".
    void readStrings(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        QString current;
        bool in = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si")) {
                in = true;
                current.clear();
            } else if (r.isStartElement() && r.name() == QLatin1String("t") && in) {
                current += r.readElementText();
            } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                strings_.push_back(current);
                in = false;
            }
        }
    }
    // The same element names occur in several parts of the style file, so section remembers which
    // table is being read. An xf counts only inside cellXfs, the table a cell's style index points
    // into; those in cellStyleXfs are passed over, or every index would shift.
    void readStyles(const QByteArray& xml) {
        QXmlStreamReader r(xml);
        enum { None, Fonts, Fills, Borders, CellXfs } section = None;
        QString borderSide;
        while (!r.atEnd()) {
            r.readNext();
            const auto n = r.name();
            if (r.isStartElement()) {
                const auto a = r.attributes();
                // A table's start tag sets the section before its children arrive, and each font,
                // fill or border is added before its own child elements. That order is what makes
                // the back() calls valid.
                if (n == QLatin1String("fonts")) section = Fonts;
                else if (n == QLatin1String("fills")) section = Fills;
                else if (n == QLatin1String("borders")) section = Borders;
                else if (n == QLatin1String("cellXfs")) section = CellXfs;
                else if (n == QLatin1String("cellStyleXfs") || n == QLatin1String("cellStyles")) section = None;
                else if (section == Fonts && n == QLatin1String("font")) fonts_.push_back({});
                else if (section == Fonts && n == QLatin1String("sz")) fonts_.back().size = a.value(QStringLiteral("val")).toDouble();
                else if (section == Fonts && n == QLatin1String("b")) fonts_.back().bold = true;
                else if (section == Fonts && n == QLatin1String("name")) fonts_.back().name = a.value(QStringLiteral("val")).toString();
                else if (section == Fonts && n == QLatin1String("color")) fonts_.back().colour = a.value(QStringLiteral("rgb")).toString();
                else if (section == Fills && n == QLatin1String("fill")) fills_.push_back({});
                else if (section == Fills && n == QLatin1String("fgColor")) fills_.back() = a.value(QStringLiteral("rgb")).toString();
                else if (section == Borders && n == QLatin1String("border")) borders_.push_back({});
                else if (section == Borders && (n == QLatin1String("left") || n == QLatin1String("right") ||
                                                n == QLatin1String("top") || n == QLatin1String("bottom"))) {
                    // A side element may be present without a line: <left/> means no border, while
                    // <left style="thin"/> means one.
                    const bool on = a.hasAttribute(QStringLiteral("style"));
                    Border& b = borders_.back();
                    if (n == QLatin1String("left")) b.left = on;
                    if (n == QLatin1String("right")) b.right = on;
                    if (n == QLatin1String("top")) b.top = on;
                    if (n == QLatin1String("bottom")) b.bottom = on;
                } else if (section == CellXfs && n == QLatin1String("xf")) {
                    // A missing attribute converts to 0, which picks the first entry of that
                    // table.
                    xfs_.push_back({a.value(QStringLiteral("fontId")).toInt(), a.value(QStringLiteral("fillId")).toInt(),
                                    a.value(QStringLiteral("borderId")).toInt()});
                }
            }
        }
    }
    // ref and type are kept from a cell's start tag until its v or t child arrives, which tells
    // that child where its text belongs.
    XlsxSheet readSheet(const QByteArray& xml) {
        XlsxSheet s;
        QXmlStreamReader r(xml);
        QString ref, type;
        int style = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement()) continue;
            const auto n = r.name();
            const auto a = r.attributes();
            if (n == QLatin1String("c")) {
                ref = a.value(QStringLiteral("r")).toString();
                type = a.value(QStringLiteral("t")).toString();
                style = a.value(QStringLiteral("s")).toInt();
                XlsxCell c;
                // An index outside its table leaves the defaults in place. A negative one turns
                // into a huge size_t and fails the same comparison.
                if (style >= 0 && size_t(style) < xfs_.size()) {
                    const Xf& x = xfs_[size_t(style)];
                    if (size_t(x.font) < fonts_.size()) c.font = fonts_[size_t(x.font)];
                    if (size_t(x.fill) < fills_.size()) c.fill = fills_[size_t(x.fill)];
                    if (size_t(x.border) < borders_.size()) {
                        const Border& b = borders_[size_t(x.border)];
                        c.top = b.top, c.bottom = b.bottom, c.left = b.left, c.right = b.right;
                    }
                }
                // Stored before any text is seen, so a cell that has only a style gets an entry
                // too.
                s.cells[ref] = c;
            } else if (n == QLatin1String("v")) {
                const QString v = r.readElementText();
                // For type "s" the value is a position in the shared strings: 3 means the fourth
                // entry, and at() throws when there is none. Other values are kept as they are
                // written.
                s.cells[ref].text = type == QLatin1String("s") ? strings_.at(size_t(v.toInt())) : v;
            } else if (n == QLatin1String("t")) {
                s.cells[ref].text = r.readElementText();
            } else if (n == QLatin1String("pageSetup")) {
                s.landscape = a.value(QStringLiteral("orientation")) == QLatin1String("landscape");
                // An absent attribute means 1 page, the default of the file format.
                s.fitWidth = a.hasAttribute(QStringLiteral("fitToWidth")) ? a.value(QStringLiteral("fitToWidth")).toInt() : 1;
                s.fitHeight = a.hasAttribute(QStringLiteral("fitToHeight")) ? a.value(QStringLiteral("fitToHeight")).toInt() : 1;
                s.paper = a.value(QStringLiteral("paperSize")).toInt();
            } else if (n == QLatin1String("row") && a.hasAttribute(QStringLiteral("ht"))) {
                // Only rows with a height of their own get an entry, so rowHeights.at() throws for
                // the others.
                s.rowHeights[a.value(QStringLiteral("r")).toInt()] = a.value(QStringLiteral("ht")).toDouble();
            } else if (n == QLatin1String("col")) {
                // One col element can cover a range of columns; its last column is the one kept.
                s.columnWidths.push_back({a.value(QStringLiteral("max")).toInt(), a.value(QStringLiteral("width")).toDouble()});
            }
        }
        return s;
    }
};

} // namespace keypadtest
