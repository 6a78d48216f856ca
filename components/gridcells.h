#pragma once
// The record grid's column and cell model: the 32 cell kinds, the column
// definition, the row record with its cell values, the option lists of combo
// columns, and the conversions between a cell and its field in the caller's
// record. The grid never owns a record: a row points at the caller's bytes
// and a column names a field there by its byte offset; fields are read and
// written through platform::ByteView, little-endian, text in Windows-1252.
//
// Threading: main thread only, like the grid that uses it. Nothing here
// fails loudly: a field address that is null reads as an empty cell and is
// never written.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace components {

enum MyCell_Type : int {
    wpPassword = 0,
    wpBitmap,
    wpIcon,
    wpLockedCol,
    wpNumString,
    wpString,
    wpDouble,
    wpExDouble,
    wpPrimary,
    wpNumerical,
    wpDoubleCurrency,
    wpDoubleExCurrency,
    wpCurrency,
    wpCheckbox,
    wpCheckboxNum,
    wpCheckboxWORD,
    wpDoubleCombobox,
    wpCurrCombobox,
    wpCombobox,
    wpWordCombobox,
    wpByteCombobox,
    wpDate,
    wpTime,
    wpNone,
    wpInvisible,
    wpDoublePerc,
    wpLong,
    wpByte,
    wpIntCombobox,
    wpStringCurrency,
    wpStringCombobox,
    wpDWORD,
};
constexpr int CellKindCount = 32;

enum TOvcTblAccess { otxDefault, otxNormal, otxReadOnly, otxInvisible };
enum TOvcTblAdjust { otaDefault, otaTopLeft, otaTopCenter, otaTopRight, otaCenterLeft, otaCenter, otaCenterRight,
                     otaBottomLeft, otaBottomCenter, otaBottomRight };

// A row holds one cell entry per column, so a grid has at most this many.
constexpr int MaxGridColumns = 150;
// The editor buffer of a password cell and the text of an amount combo cell.
constexpr int PasswordBufferLength = 100;
constexpr int AmountTextLength = 51;

// The object of every item in a combo cell's drop-down list.
struct TMyData {
    uint32_t ID = 0;
    uint32_t MLU = 0;
    uint32_t PLV = 0;
    QString STR;
};

// One fixed choice of a combo column.
struct ComboData {
    int32_t Value = 0;
    QString Text;
};

// The drop-down list a combo column's cells share. Items are added only
// through AddComboItem, so every item carries a TMyData.
class TWideComboBox {
public:
    struct Item {
        QString text;
        TMyData data;
    };
    bool sorted = false;   // items kept in text order as they are added
    const std::vector<Item>& items() const { return items_; }
    int count() const { return int(items_.size()); }
    void clear() { items_.clear(); }
    int add(const QString& text, const TMyData& data);
    // Width of the opened list: the widest item + 20, or 0 with no text.
    int droppedWidth(const std::function<int(const QString&)>& measure) const;

private:
    std::vector<Item> items_;
};

// Orders two texts as an operator reads them: character by character as
// `fold` gives each (a code without regard to case), and a run of ASCII
// digits by its value ("Level 2" before "Level 10", leading zeros aside).
// Negative, zero or positive as a sorts before, with or after b.
template <class Text, class Fold>
int CompareAsRead(const Text& a, const Text& b, Fold fold) {
    const auto digit = [](auto code) { return code >= '0' && code <= '9'; };
    const qsizetype na = a.size(), nb = b.size();
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        const auto x = fold(a[i]), y = fold(b[j]);
        if (digit(x) && digit(y)) {
            qsizetype ie = i, je = j;
            while (ie < na && digit(fold(a[ie]))) ++ie;
            while (je < nb && digit(fold(b[je]))) ++je;
            qsizetype is = i, js = j;
            while (is + 1 < ie && fold(a[is]) == '0') ++is;
            while (js + 1 < je && fold(b[js]) == '0') ++js;
            // The shorter run once leading zeros go is the smaller value.
            if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (fold(a[is]) != fold(b[js])) return fold(a[is]) < fold(b[js]) ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

// Shown texts in that order, case folded as Unicode folds it.
int CompareShownTexts(const QString& a, const QString& b);

int TCComboFindData(const TWideComboBox& combo, uint32_t value);
int TCComboFindDataDef(const TWideComboBox& combo, uint32_t value);
int32_t TCComboGetDataDef(const TWideComboBox& combo, uint32_t index);
int32_t TCComboGetStringData(const TWideComboBox& combo, const QString& text);
QString TCComboGetDesc(const TWideComboBox& combo, uint32_t index);
void AddComboItem(TWideComboBox& combo, const QString& text, int32_t id, int32_t mlu, int32_t plv);

// Removes every character except digits, the first '-' before the first
// digit and the first '.'.
void StripToNumber(QString& text);
// Hundredths of an amount text: the text stripped to a number as above,
// times 100, cut toward zero ("($1,234.50)" is 123450, "1.2.3" is 123,
// "1.239" is 123). `def` when what is left is no number ("", "-", ".") or
// does not fit 32 bits.
int32_t TextToHundredths(const QString& text, int32_t def);
// The same result with its own failure: false when the text is no amount.
bool ParseHundredths(const QString& text, int32_t& out);
// Hundredths of a plain decimal text (no symbols, no separators).
bool PlainHundredths(const QString& text, int32_t& out);
// An amount in hundredths shown "%lg"-style and in the system currency.
QString FormatHundredthsG(int32_t hundredths);
QString FormatHundredthsCurrency(int32_t hundredths);

inline int FieldOffset(const void* record, const void* field) {
    return int(static_cast<const char*>(field) - static_cast<const char*>(record));
}

class TOvcCustomTable1;

// One column of the grid.
struct TGridData {
    using UpdateCombo = std::function<void(TWideComboBox& sender, uint32_t id, void* adata, int loading)>;
    using UpdateString = std::function<void(TGridData& sender, uint32_t id, uint8_t** itemdata, void* adata, int loading)>;
    using SaveString = std::function<void(TOvcCustomTable1* sender, uint32_t id, const struct GridCell& adata, void* sdata)>;
    using ChangePrimary = std::function<int(uint32_t oldId, uint32_t newId, int& resetV)>;
    using ChangeEdit = std::function<void(TOvcCustomTable1* sender, uint32_t id, void* adata, uint32_t row, uint32_t col)>;
    using ChangeCombo = std::function<void(TOvcCustomTable1* sender, uint32_t id, void* adata, bool& update)>;
    using SetRowAccess = std::function<bool(uint32_t id, void* adata)>;
    // A picture cell's field (wpBitmap, wpIcon) is only a token that its
    // column turns into the picture drawn; a null field draws nothing.
    using CellPicture = std::function<QImage(const uint8_t* field)>;

    QString Heading;
    MyCell_Type Type = wpString;
    TOvcTblAccess Access = otxDefault;
    uint32_t Offset = 0;
    std::unique_ptr<std::vector<ComboData>> Data;
    int Width = 0;
    bool SortDown = true;
    bool PrimaryKey = false;
    bool FlagUpdate = true;
    int32_t StringLength = 17;
    bool Sorting = false;
    int32_t Loading = 1;
    int32_t MinValue = INT32_MIN;
    int32_t MaxValue = INT32_MAX;
    TOvcTblAdjust Justify = otaCenterLeft;
    class QWidget* Filter = nullptr;

    UpdateCombo OnUpdateCombo;
    UpdateString OnUpdateString;
    SaveString OnSaveString;
    ChangePrimary OnChangePrimary;
    ChangeEdit OnChangeEdit;
    ChangeCombo OnChangeCombo;
    SetRowAccess OnSetRowAccess;
    CellPicture OnPicture;

    // Set when the cells are created: the kind as defined (the editor's
    // settings follow it), the access of the cell component, the combo list.
    MyCell_Type DefinedType = wpString;
    TOvcTblAccess CellAccess = otxDefault;
    bool Hidden = false;
    TWideComboBox Combo;
};

bool IsListCombo(MyCell_Type t);      // 32/16/8-bit code combos
bool IsAnyCombo(MyCell_Type t);       // every drop-down kind
bool IsAmountCombo(MyCell_Type t);
bool IsCheckKind(MyCell_Type t);
bool IsTextKind(MyCell_Type t);

// The value a cell holds, in the form its kind needs (unused parts stay
// empty): 32-bit value (numbers, check boxes, dates, times), double, text
// (text cells, the password's Text, an amount combo's text), the password's
// editor buffer, the combo index/value/description, the picture address.
struct GridCell {
    bool present = false;
    int32_t i = 0;
    double d = 0;
    QByteArray text;
    QByteArray buffer;
    int32_t index = -1;
    int32_t value = 0;
    QString desc;
    const uint8_t* ptr = nullptr;
};

// A row as a caller lists it: its key and its record (see
// TOvcCustomTable1::AddTLists). Plain data, so that the rows of a big store
// may be gathered away from the grid (on the worker that copies the store).
struct GridRowEntry {
    uint32_t key;
    void* item;
};

// (Key and Changed side by side: a row takes 40 bytes, and a grid may hold
// tens of thousands.)
struct GridRow {
    uint32_t Key = 0;
    bool Changed = false;
    // One cell per column of the grid; empty until the grid first needs a
    // cell of the row, and a cell is read from the record when first needed
    // (TOvcCustomTable1::Cell).
    std::vector<GridCell> Cells;
    uint8_t* Item = nullptr;
};
static_assert(sizeof(GridRow) <= 40);

// Reads one field into its cell (row creation when `create`, else refresh),
// and writes one cell back into its field. `field` is the field's address.
void ReadCell(TGridData& col, GridCell& cell, uint8_t* field, bool create);
// The `i` ReadCell reads from the field of a whole-number kind (key,
// number, currency, byte, long, date, time, DWORD); 0 for any other kind.
int32_t ReadWholeField(MyCell_Type t, uint8_t* field);
void WriteCell(const TGridData& col, const GridCell& cell, uint8_t* field);
// The field (in its width) of a code combo.
void WriteComboCode(MyCell_Type t, uint8_t* field, int32_t code);

} // namespace components
