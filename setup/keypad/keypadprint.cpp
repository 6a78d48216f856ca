/*
 * Finds the sheet cell of a key in a fixed table picked by layout type and builds the two-level
 * workbook from those cells. WriteKeypadWorkbook first gathers the captions of both levels into
 * row-by-row grids, then takes off the borders where a table has no keys, and writes the cells
 * last, because a cell's format depends on its caption length and its four borders together. The
 * table, its width, the key counts and the level offset come from separate functions that must
 * agree for a layout type. libxlsxwriter owns the sheets and formats until the workbook is closed.
 */
#include "setup/keypad/keypadprint.h"

#include <map>
#include <vector>
#include <xlsxwriter.h>

namespace setup::keypad {

namespace {

// The tables below read like the sheet, top row first, and hold key indexes counted from 0. Both
// levels share a table: a Level 2 key is found by taking the level offset off its index.
constexpr int X = -1;   // a cell without a key

// Layout types 1, 7, 10, 12 and every type without a table of its own.
constexpr int OtherTable[11][11] = {
    {3, 2, 1, 0, 35, 34, 33, 32, 64, 72, 80},
    {7, 6, 5, 4, 39, 38, 37, 36, 65, 73, 81},
    {11, 10, 9, 8, 43, 42, 41, 40, 66, 74, 82},
    {15, 14, 13, 12, 47, 46, 45, 44, 67, 75, 83},
    {19, 18, 17, 16, 51, 50, 49, 48, 68, 76, 84},
    {23, 22, 21, 20, 55, 54, 53, 52, 69, 77, 85},
    {27, 26, 25, 24, 59, 58, 57, 56, 70, 78, 86},
    {31, 30, 29, 28, 63, 62, 61, 60, 71, 79, 87},
    {117, 118, 119, 95, 94, 93, 92, 91, 90, 89, 88},
    {114, 115, 116, 103, 102, 101, 100, 99, 98, 97, 96},
    {120, 112, 113, 111, 110, 109, 108, 107, 106, 105, 104},
};

constexpr int ConcessionTable[11][7] = {
    {80, 81, 82, 83, 84, 85, 86},       {88, 89, 90, 91, 92, 93, 94},       {96, 97, 98, 99, 100, 101, 102},
    {104, 105, 106, 107, 108, 109, 110}, {112, 113, 114, 115, 116, 117, 118}, {120, 121, 122, 123, 124, 125, 126},
    {35, 39, 43, 47, 51, 55, 59},       {0, 4, 8, 12, 16, 20, 24},          {1, 5, 9, 13, 17, 21, 25},
    {2, 6, 10, 14, 18, 22, 26},         {3, 7, 11, 15, 19, 23, 27},
};

constexpr int Table445[11][18] = {
    {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
    {X, X, X, X, X, X, X, X, X, X, X, 72, 64, 32, 33, 34, X, X},
    {X, X, X, X, X, X, X, X, X, X, X, 73, 65, 36, 37, 38, X, X},
    {X, X, X, X, X, X, X, X, X, X, X, 39, 4, 5, 6, 7, X, X},
    {X, X, X, X, X, X, X, X, X, X, X, 35, 0, 1, 2, 3, X, X},
    {126, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81},
    {127, 119, 111, 103, 95, 87, 79, 71, 62, 61, 60, 63, 28, 29, 30, 31, 88, 89},
    {125, 117, 109, 101, 93, 85, 77, 69, 54, 53, 52, 55, 20, 21, 22, 23, 96, 97},
    {124, 116, 108, 100, 92, 84, 76, 68, 50, 49, 48, 51, 16, 17, 18, 19, 104, 105},
    {123, 115, 107, 99, 91, 83, 75, 67, 46, 45, 44, 47, 12, 13, 14, 15, 112, 113},
    {122, 114, 106, 98, 90, 82, 74, 66, 42, 41, 40, 43, 8, 9, 10, 11, 120, 121},
};

// For layout type 3. Key 3 is in no row, so neither it nor key 131 (131 - 128 = 3) gets a cell.
// The X at the bottom left is the cell of the keypad name and keeps its borders.
constexpr int Table645[11][17] = {
    {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
    {X, X, X, X, X, X, X, X, X, X, 42, 43, 8, 9, 10, 11, X},
    {X, X, X, X, X, X, X, X, X, X, 74, 66, 40, 41, 44, 45, 46},
    {X, X, X, X, X, X, X, X, X, X, 82, 98, 90, 107, 99, 91, 75},
    {X, X, X, X, X, X, X, X, X, X, 122, 114, 106, 123, 115, 83, 67},
    {X, 19, 18, 17, 16, 51, 124, 116, 108, 100, 92, 84, 76, 68, 48, 49, 50},
    {23, 22, 21, 20, 55, 125, 117, 109, 101, 93, 85, 77, 69, 52, 53, 54, 47},
    {27, 26, 25, 24, 59, 126, 118, 110, 102, 94, 86, 78, 70, 56, 57, 58, 12},
    {31, 30, 29, 28, 63, 127, 119, 111, 103, 95, 87, 79, 71, 60, 61, 62, 13},
    {7, 6, 5, 4, 39, 121, 113, 105, 97, 89, 81, 73, 65, 36, 37, 38, 14},
    {X, 2, 1, 0, 35, 120, 112, 104, 96, 88, 80, 72, 64, 32, 33, 34, 15},
};

enum class Table { Other, Concession, K445, K645 };

// The types named here must be the ones largeKeyboard accepts. Otherwise a table is searched with
// the wrong offset: with 120 in place of 128, key 128 would be looked up as 8 and not as 0.
Table tableOf(uint8_t t) {
    switch (t) {
    case 3: return Table::K645;
    case 5: case 6: return Table::K445;
    case 21: case 24: return Table::Concession;
    default: return Table::Other;
    }
}

// Does no range check: r must be below 11 and c below PrintColumns of the same layout, since the
// tables differ in width from 7 to 18 columns.
int cellValue(Table t, int r, int c) {
    switch (t) {
    case Table::Other: return OtherTable[r][c];
    case Table::Concession: return ConcessionTable[r][c];
    case Table::K445: return Table445[r][c];
    case Table::K645: return Table645[r][c];
    }
    return X;
}

bool largeKeyboard(uint8_t t) { return t == 3 || t == 5 || t == 6 || t == 21 || t == 24; }

} // namespace

int PrintedKeyCount(uint8_t t) {
    if (largeKeyboard(t)) return 256;
    // FirstSheetKeyCount gives the same 36, so these layouts have all their keys on Level 1 and
    // Level 2 shows only the name and the grid.
    if (t == 7 || t == 12) return 36;
    if (t == 10) return 12;
    return 240;
}

int FirstSheetKeyCount(uint8_t t) {
    if (largeKeyboard(t)) return 128;
    if (t == 7 || t == 12) return 36;
    if (t == 10) return 6;
    return 120;
}

// Not the same as FirstSheetKeyCount: for types 7, 10 and 12 that count is smaller, while the
// offset stays 120 because they share the table of the 120-key layouts.
int PrintLevelOffset(uint8_t t) { return largeKeyboard(t) ? 128 : 120; }

int PrintColumns(uint8_t t) {
    switch (tableOf(t)) {
    case Table::Other: return 11;
    case Table::Concession: return 7;
    case Table::K445: return 18;
    case Table::K645: return 17;
    }
    return 11;
}

std::optional<SheetCell> FindKeyCell(int k, uint8_t t) {
    // The table has 122 at the bottom left, where the keypad name goes, so the key gets no cell.
    // Key 3 is in that corner for types 21 and 24.
    if ((t == 5 || t == 6) && k == 122) return std::nullopt;
    if ((t == 21 || t == 24) && k == 3) return std::nullopt;
    // Key 240 would give 240 - 120 = 120, which is the bottom left cell and belongs to the name.
    if (!largeKeyboard(t) && k >= 240) return std::nullopt;
    if (k < 0) return std::nullopt;
    const Table table = tableOf(t);
    const int offset = PrintLevelOffset(t), columns = PrintColumns(t);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < columns; ++c) {
            const int v = cellValue(table, r, c);
            // Without this skip key 127 would be taken for an empty cell on a layout with offset
            // 128, because 127 - 128 is -1, the value of X.
            if (v == X) continue;
            // The first match in row order wins. On layout 1 key 120 matches the 0 in the top row
            // (120 - 120) and gets row 1, column 4, before the scan reaches the 120 at the bottom
            // left.
            if (v == k || v == k - offset) return SheetCell{r + 1, c + 1};
        }
    return std::nullopt;
}

QString PrintCaption(const tillstore::KeypadKey& key, const std::function<QString(const QString&)>& tr) {
    auto t = [&](const char* s) { return tr ? tr(QString::fromLatin1(s)) : QString::fromLatin1(s); };
    switch (key.keyType()) {
    case 16: return t("Next item");
    case 17: return t("Previous item");
    case 251: return t("Previous page");
    case 252: return t("Next page");
    default: return key.printLabel();
    }
}

namespace {

// The borders of the key area as shared edges, so taking a range's edge off
// takes it off both cells that meet there.
struct Edges {
    int rows, columns;
    // One row more of h and one column more of v than there are cells, for the closing edges: 11
    // rows by 18 columns need 12 * 18 = 216 and 11 * 19 = 209.
    std::vector<bool> h, v;   // h: above cell (r, c), r in 0..rows; v: left of (r, c), c in 0..columns
    Edges(int r, int c) : rows(r), columns(c), h(size_t((r + 1) * c), true), v(size_t(r * (c + 1)), true) {}
    std::vector<bool>::reference above(int r, int c) { return h[size_t(r * columns + c)]; }
    std::vector<bool>::reference left(int r, int c) { return v[size_t(r * (columns + 1) + c)]; }
    // Range rows r0..r1, columns c0..c1 (0-based, inclusive); which: 7 left
    // edge, 8 top, 9 bottom, 10 right, 11 inside vertical, 12 inside horizontal.
    void off(int r0, int c0, int r1, int c1, std::initializer_list<int> which) {
        // Edges are only ever cleared here, so ranges may overlap and come in any order. For a
        // single cell 11 and 12 do nothing, as it has no inside edges.
        for (int w : which)
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    if (w == 7 && c == c0) left(r, c) = false;
                    if (w == 10 && c == c1) left(r, c + 1) = false;
                    if (w == 11 && c > c0) left(r, c) = false;
                    if (w == 8 && r == r0) above(r, c) = false;
                    if (w == 9 && r == r1) above(r + 1, c) = false;
                    if (w == 12 && r > r0) above(r, c) = false;
                }
    }
};

struct CellLook {
    bool top, bottom, left, right, big, name;
    bool operator<(const CellLook& o) const {
        // This is the key order of the format cache. A field left out of the comparison would make
        // two different looks share one format.
        return std::tie(top, bottom, left, right, big, name) < std::tie(o.top, o.bottom, o.left, o.right, o.big, o.name);
    }
};

class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const CellLook& l) {
        // Cells that look alike share one format, so the workbook gets one per distinct look and
        // not one per cell. The cached pointers belong to the workbook and end with it.
        auto it = cache_.find(l);
        if (it != cache_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        format_set_align(f, LXW_ALIGN_CENTER);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(f);
        if (l.top) format_set_top(f, LXW_BORDER_THIN);
        if (l.bottom) format_set_bottom(f, LXW_BORDER_THIN);
        if (l.left) format_set_left(f, LXW_BORDER_THIN);
        if (l.right) format_set_right(f, LXW_BORDER_THIN);
        if (l.name) {
            format_set_font_name(f, "Arial");
            format_set_font_size(f, 12);
            format_set_bold(f);
            format_set_font_color(f, LXW_COLOR_WHITE);
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, LXW_COLOR_BLACK);
        } else if (l.big) {
            format_set_font_size(f, 22);
            format_set_bold(f);
        }
        cache_[l] = f;
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<CellLook, lxw_format*> cache_;
};

struct Sheet {
    lxw_worksheet* ws = nullptr;
    std::vector<QString> text;   // rows x columns
    std::vector<bool> big;
};

void formatSheet(lxw_worksheet* ws, uint8_t t) {
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 1);
    const int columns = PrintColumns(t);
    const bool edgeToEdge = t == 3 || t == 5 || t == 6;
    lxw_header_footer_options header{}, footer{};
    if (edgeToEdge) {
        worksheet_set_margins(ws, 0, 0, 0, 0);
        // A header or footer margin must be above 0: the least Excel keeps.
        header.margin = footer.margin = 0.001;
        worksheet_set_paper(ws, t == 3 ? 5 : 9);
    } else {
        worksheet_set_margins(ws, 0.2, 0.2, 0.17, 0.18);
        // The header and footer margins equal the top and bottom page margins set above.
        header.margin = 0.17;
        footer.margin = 0.18;
    }
    worksheet_set_header_opt(ws, "", &header);
    worksheet_set_footer_opt(ws, "", &footer);
    worksheet_set_column(ws, 0, lxw_col_t(columns - 1), 12.57, nullptr);
    for (int r = 0; r < 11; ++r) {
        double height = 53;
        if (r == 0 && t == 3) height = 200;
        if (r == 0 && (t == 5 || t == 6)) height = 161.75;
        worksheet_set_row(ws, lxw_row_t(r), height, nullptr);
    }
}

} // namespace

bool WriteKeypadWorkbook(const tillstore::KeypadStruct& keypad, const QString& path,
                         const std::function<QString(const QString&)>& tr, QString* error) {
    const uint8_t t = keypad.layoutType();
    const int columns = PrintColumns(t);
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    Sheet sheets[2];
    sheets[0].ws = workbook_add_worksheet(wb, "Level 1");
    sheets[1].ws = workbook_add_worksheet(wb, "Level 2");
    for (Sheet& s : sheets) {
        s.text.assign(size_t(11 * columns), QString());
        s.big.assign(size_t(11 * columns), false);
        formatSheet(s.ws, t);
    }
    const int first = FirstSheetKeyCount(t);
    for (int k = 0; k < PrintedKeyCount(t) && k < tillstore::KeypadStruct::KeyCount; ++k) {
        const std::optional<SheetCell> cell = FindKeyCell(k, t);
        if (!cell) continue;
        // The index alone picks the sheet, and the cell is the same on both levels: on layout 1,
        // keys 0 and 120 both go to row 1, column 4, one on each sheet.
        Sheet& s = sheets[k < first ? 0 : 1];
        const QString caption = PrintCaption(keypad.key(k), tr);
        const size_t at = size_t((cell->row - 1) * columns + cell->column - 1);
        s.text[at] = caption;
        s.big[at] = caption.size() < 3;
    }
    Edges edges(11, columns);
    if (t == 3) {
        // The bottom and right edges (9 and 10) are left on because keys lie beyond them. In the
        // top row the right edge still goes, since the third range takes off the left edge of
        // column 11, which is the same line.
        edges.off(0, 0, 4, 9, {7, 8, 11, 12});
        edges.off(5, 0, 5, 0, {7, 8, 11, 12});
        edges.off(0, 10, 0, 16, {7, 10, 8, 11, 12});
        edges.off(1, 16, 1, 16, {10, 8, 11, 12});
    } else if (t == 5 || t == 6) {
        edges.off(0, 0, 4, 10, {7, 8, 11, 12});
        edges.off(0, 11, 0, 17, {7, 10, 8, 11, 12});
        edges.off(1, 16, 4, 17, {10, 8, 11, 12});
    }
    Formats formats(wb);
    const QString name = keypad.name();
    for (Sheet& s : sheets) {
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < columns; ++c) {
                const size_t at = size_t(r * columns + c);
                const bool nameCell = r == 10 && c == 0;
                const CellLook look{bool(edges.above(r, c)), bool(edges.above(r + 1, c)), bool(edges.left(r, c)),
                                    bool(edges.left(r, c + 1)), bool(s.big[at]), nameCell};
                lxw_format* f = formats.get(look);
                // The name replaces a caption stored for this cell, such as that of key 250 on
                // layout 5 (250 - 128 = 122).
                const QString text = nameCell ? name : s.text[at];
                // A cell without text is still written, since its borders are part of its format.
                if (text.isEmpty()) worksheet_write_blank(s.ws, lxw_row_t(r), lxw_col_t(c), f);
                else worksheet_write_string(s.ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), f);
            }
    }
    // The file is put together and written here, so a path that cannot be written shows up in this
    // result. The call also frees the workbook, whether or not it succeeds.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLatin1(lxw_strerror(rc)));
        return false;
    }
    return true;
}

} // namespace setup::keypad
