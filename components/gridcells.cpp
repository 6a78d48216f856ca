#include "components/gridcells.h"

#include <QLocale>
#include <QRegularExpression>
#include "platform/bytes.h"
#include "platform/cp1252.h"
#include "tillstore/saleamounts.h"

namespace components {

using platform::ByteView;

// ---- combo lists -------------------------------------------------------------

int CompareShownTexts(const QString& a, const QString& b) {
    return CompareAsRead(a, b, [](QChar c) { return c.toCaseFolded().unicode(); });
}

int TWideComboBox::add(const QString& text, const TMyData& data) {
    auto at = items_.end();
    if (sorted)
        at = std::upper_bound(items_.begin(), items_.end(), text,
                              [](const QString& t, const Item& it) { return CompareShownTexts(t, it.text) < 0; });
    const int pos = int(at - items_.begin());
    items_.insert(at, Item{text, data});
    return pos;
}

int TWideComboBox::droppedWidth(const std::function<int(const QString&)>& measure) const {
    int widest = 0;
    for (const Item& it : items_)
        if (!it.text.isEmpty()) widest = std::max(widest, measure(it.text));
    return widest > 0 ? widest + 20 : 0;
}

int TCComboFindData(const TWideComboBox& combo, uint32_t value) {
    for (int i = 0; i < combo.count(); ++i)
        if (combo.items()[size_t(i)].data.ID == value) return i;
    return -1;
}

int TCComboFindDataDef(const TWideComboBox& combo, uint32_t value) {
    const int at = TCComboFindData(combo, value);
    if (at >= 0) return at;
    for (int i = combo.count() - 1; i >= 0; --i)
        if (combo.items()[size_t(i)].data.ID == 0) return i;
    return 0;
}

int32_t TCComboGetDataDef(const TWideComboBox& combo, uint32_t index) {
    return index < uint32_t(combo.count()) ? int32_t(combo.items()[index].data.ID) : 0;
}

int32_t TCComboGetStringData(const TWideComboBox& combo, const QString& text) {
    for (const auto& it : combo.items())
        if (it.text == text) return int32_t(it.data.ID);
    return 0;
}

QString TCComboGetDesc(const TWideComboBox& combo, uint32_t index) {
    return index < uint32_t(combo.count()) ? combo.items()[index].text : QString();
}

void AddComboItem(TWideComboBox& combo, const QString& text, int32_t id, int32_t mlu, int32_t plv) {
    combo.add(text, TMyData{uint32_t(id), uint32_t(mlu), uint32_t(plv), QString()});
}

// ---- amount texts ----------------------------------------------------------------

void StripToNumber(QString& text) {
    QString out;
    bool digitSeen = false, minusTaken = false, pointTaken = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            out += c;
            digitSeen = true;
        } else if (c == QLatin1Char('-') && !digitSeen && !minusTaken) {
            out += c;
            minusTaken = true;
        } else if (c == QLatin1Char('.') && !pointTaken) {
            out += c;
            pointTaken = true;
        }
    }
    text = out;
}

namespace {

// The decimal value x 100, cut toward zero, from the digits themselves: the
// amount is exact however large, where a float product drifts from
// 167,772.16 upwards.
bool hundredthsOf(const QString& number, int32_t& out) {
    QString s = number.trimmed();
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s.remove(0, 1);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? s : s.left(point);
    const QString frac = point < 0 ? QString() : s.mid(point + 1);
    if (whole.isEmpty() && frac.isEmpty()) return false;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > 127) return false;
    qint64 v = 0;
    for (QChar c : whole) {
        v = v * 10 + (c.unicode() - '0');
        if (v > INT32_MAX) return false;
    }
    v = v * 100 + (frac.size() > 0 ? (frac[0].unicode() - '0') * 10 : 0) + (frac.size() > 1 ? frac[1].unicode() - '0' : 0);
    if (v > INT32_MAX) return false;
    out = int32_t(negative ? -v : v);
    return true;
}

} // namespace

bool ParseHundredths(const QString& text, int32_t& out) {
    QString s = text;
    StripToNumber(s);
    return hundredthsOf(s, out);
}

int32_t TextToHundredths(const QString& text, int32_t def) {
    int32_t v = 0;
    return ParseHundredths(text, v) ? v : def;
}

bool PlainHundredths(const QString& text, int32_t& out) {
    static const QRegularExpression plain(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!plain.match(text).hasMatch()) return false;
    return hundredthsOf(text.trimmed(), out);
}

QString FormatHundredthsG(int32_t hundredths) { return QString::asprintf("%lg", hundredths / 100.0); }

QString FormatHundredthsCurrency(int32_t hundredths) { return tillstore::FormatCurrency(hundredths / 100.0); }

// ---- kinds ------------------------------------------------------------------------

bool IsListCombo(MyCell_Type t) {
    return t == wpCombobox || t == wpWordCombobox || t == wpByteCombobox || t == wpIntCombobox;
}
bool IsAmountCombo(MyCell_Type t) { return t == wpDoubleCombobox || t == wpCurrCombobox; }
bool IsAnyCombo(MyCell_Type t) { return IsListCombo(t) || IsAmountCombo(t) || t == wpStringCombobox; }
bool IsCheckKind(MyCell_Type t) { return t == wpCheckbox || t == wpCheckboxNum || t == wpCheckboxWORD; }
bool IsTextKind(MyCell_Type t) { return t == wpNumString || t == wpString || t == wpStringCurrency; }

namespace {

QByteArray readText(const uint8_t* field, int32_t length) {
    if (length <= 1) return {};
    const auto* p = reinterpret_cast<const char*>(field);
    return QByteArray(p, qstrnlen(p, size_t(length - 1)));
}

void writeText(uint8_t* field, int32_t length, const QByteArray& text) {
    if (length <= 0) return;
    ByteView v(field, size_t(length));
    v.setRawText(0, size_t(length - 1), text.left(length - 1));
    v.setU8(size_t(length - 1), 0);
}

int32_t readCode(MyCell_Type t, const uint8_t* field) {
    ByteView v(const_cast<uint8_t*>(field), 4);
    switch (t) {
    case wpWordCombobox: return v.u16(0);
    case wpByteCombobox: return v.u8(0);
    default: return v.i32(0);
    }
}

} // namespace

void WriteComboCode(MyCell_Type t, uint8_t* field, int32_t code) {
    if (!field) return;
    switch (t) {
    case wpWordCombobox: ByteView(field, 2).setU16(0, uint16_t(code)); break;
    case wpByteCombobox: ByteView(field, 1).setU8(0, uint8_t(code)); break;
    default: ByteView(field, 4).setI32(0, code); break;
    }
}

int32_t ReadWholeField(MyCell_Type t, uint8_t* field) {
    switch (t) {
    case wpPrimary:
    case wpNumerical:
    case wpCurrency: return ByteView(field, 2).u16(0);
    case wpByte: return field[0];
    case wpDate:
    case wpTime:
    case wpLong: return ByteView(field, 4).i32(0);
    case wpDWORD: return int32_t(ByteView(field, 4).u32(0));
    default: return 0;
    }
}

void ReadCell(TGridData& col, GridCell& cell, uint8_t* field, bool create) {
    const MyCell_Type t = col.Type;
    if (t == wpLockedCol || t == wpNone) {
        cell = GridCell();
        return;
    }
    cell.present = true;
    if (t == wpBitmap || t == wpIcon) {
        cell.ptr = field;
        return;
    }
    if (!field) {
        if (create) {
            cell = GridCell();
            cell.present = true;
            if (IsListCombo(t) || t == wpStringCombobox) cell.index = -1;
        }
        return;
    }
    ByteView f4(field, 4);
    switch (t) {
    case wpPassword:
        cell.text = readText(field, col.StringLength);
        cell.buffer = cell.text.left(PasswordBufferLength);
        break;
    case wpNumString:
    case wpString:
    case wpStringCurrency: cell.text = readText(field, col.StringLength); break;
    case wpDouble:
    case wpExDouble:
    case wpDoubleCurrency:
    case wpDoubleExCurrency:
    case wpInvisible:
    case wpDoublePerc: cell.d = ByteView(field, 8).f64(0); break;
    case wpPrimary:
    case wpNumerical:
    case wpCurrency:
    case wpByte: cell.i = ReadWholeField(t, field); break;
    case wpCheckbox: cell.i = create ? field[0] : int32_t((uint32_t(cell.i) & ~0xFFu) | field[0]); break;
    case wpCheckboxNum:
        if (create) cell.i = f4.i32(0);
        else cell.i = int32_t((uint32_t(cell.i) & ~0xFFu) | field[0]);
        break;
    case wpCheckboxWORD:
        if (create) cell.i = ByteView(field, 2).u16(0);
        else cell.i = int32_t((uint32_t(cell.i) & ~0xFFu) | field[0]);
        break;
    case wpDoubleCombobox:
    case wpCurrCombobox: {
        const int32_t v = f4.i32(0);
        cell.index = TCComboFindData(col.Combo, uint32_t(v));
        cell.text = platform::toCp1252(t == wpDoubleCombobox ? FormatHundredthsG(v) : FormatHundredthsCurrency(v))
                        .left(AmountTextLength);
        break;
    }
    case wpCombobox:
    case wpWordCombobox:
    case wpByteCombobox:
    case wpIntCombobox:
        cell.index = TCComboFindDataDef(col.Combo, uint32_t(readCode(t, field)));
        cell.value = TCComboGetDataDef(col.Combo, uint32_t(cell.index));
        WriteComboCode(t, field, cell.value);   // an unknown code becomes the default item's
        cell.desc = TCComboGetDesc(col.Combo, uint32_t(cell.index));
        break;
    case wpStringCombobox:
        if (create) cell.desc = platform::fromCp1252(readText(field, col.StringLength));
        cell.value = TCComboGetStringData(col.Combo, cell.desc);
        cell.index = TCComboFindDataDef(col.Combo, uint32_t(cell.value));
        writeText(field, col.StringLength, platform::toCp1252(cell.desc));
        break;
    case wpDate:
    case wpTime:
    case wpLong:
    case wpDWORD: cell.i = ReadWholeField(t, field); break;
    default: break;
    }
}

void WriteCell(const TGridData& col, const GridCell& cell, uint8_t* field) {
    if (!field || !cell.present) return;
    ByteView f4(field, 4);
    switch (col.Type) {
    case wpPassword: writeText(field, col.StringLength, cell.buffer); break;
    case wpNumString:
    case wpString:
    case wpStringCurrency: writeText(field, col.StringLength, cell.text); break;
    case wpDouble:
    case wpExDouble:
    case wpDoubleCurrency:
    case wpDoubleExCurrency:
    case wpInvisible:
    case wpDoublePerc: ByteView(field, 8).setF64(0, cell.d); break;
    case wpPrimary:
    case wpNumerical:
    case wpCurrency: ByteView(field, 2).setU16(0, uint16_t(cell.i)); break;
    case wpCheckbox: field[0] = (cell.i & 0xFF) ? 1 : 0; break;
    case wpCheckboxNum: f4.setI32(0, int8_t(cell.i & 0xFF)); break;
    case wpCheckboxWORD: ByteView(field, 2).setI16(0, int16_t(int8_t(cell.i & 0xFF))); break;
    case wpDoubleCombobox:
    case wpCurrCombobox: {
        int32_t v = 0;
        if (cell.index == -1) {
            const QString s = platform::fromCp1252(cell.text);
            if (col.Type == wpCurrCombobox) v = TextToHundredths(s, 0);
            else if (!PlainHundredths(s, v)) v = 0;
        } else {
            v = TCComboGetDataDef(col.Combo, uint32_t(cell.index));
        }
        f4.setI32(0, v);
        break;
    }
    case wpCombobox:
    case wpWordCombobox:
    case wpByteCombobox:
    case wpIntCombobox:
        if (!col.OnUpdateCombo) WriteComboCode(col.Type, field, TCComboGetDataDef(col.Combo, uint32_t(cell.index)));
        break;
    case wpStringCombobox:
        if (!col.OnUpdateCombo) writeText(field, col.StringLength, platform::toCp1252(cell.desc));
        break;
    case wpDate:
    case wpTime:
    case wpLong:
    case wpDWORD: f4.setI32(0, cell.i); break;
    case wpByte: field[0] = uint8_t(cell.i); break;
    default: break;
    }
}

} // namespace components
