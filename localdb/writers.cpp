/*
 * Turns records and loose values into rows of the local tables, running each save, delete or clear
 * inside Writer, which answers false on a database error and finishes the query. A record's number
 * is read first and picks the path in saveRecord: zero deletes by the ID argument, other numbers
 * go through an update and insert pair in the order asked for. RowStatements holds the SQL texts
 * of a column set, and values are bound by position, so a column list and the code that fills it
 * must keep the same order. Whole PLU stores take another road: PLURowsToDB collects records and
 * its Feed hands them to one upsert statement, with row-by-row saves as the fallback. Statics and
 * a per-thread cache keep the built texts between calls.
 */
#include "localdb/writers.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>
#include "platform/cp1252.h"

namespace localdb {

using namespace mirror;

// Rounds through text, so the result is the double nearest to the printed decimal: 1.239 at two
// decimals prints as "1.24" and comes back as 1.24.
double Fixed(double v, int decimals) {
    // A value with no more binary fraction digits than `decimals` has no more
    // decimal ones either: its literal holds it exactly and reads back as the
    // value itself, so no literal is made (a sale's whole and half quantities,
    // three to a sale). Zero keeps the literal's path for its sign.
    if (v != 0 && decimals >= 0 && decimals <= 30 && std::fabs(v) < 0x1p40) {
        // Multiplying by 2^decimals leaves a whole number just when the value has at most that
        // many binary fraction digits. With two decimals 2.5 scales to 10 and is returned as it
        // is, while 0.1 scales to 0.4 and goes through the literal.
        const double scaled = std::ldexp(v, decimals);
        if (scaled == std::trunc(scaled)) return v;
    }
    return QString::number(v, 'f', decimals).toDouble();
}

// Exceptions end here because Writer calls this after its own try block: a failing close must not
// replace the answer the body gave. If Close throws, UnPrepare is skipped. The query's SQL text is
// not touched.
void FinishQuery(LocalQuery& q) {
    try {
        q.Close();
        if (q.prepared()) q.UnPrepare();
    } catch (const std::exception&) {
    }
}

using platform::LocalStatement;

// The statement is fetched and bound before the query is cleared, so an exception from either step
// leaves the query's own SQL text as it was. The lines are joined with newlines to form the text
// the statement is looked up by.
void RunStatement(LocalQuery& q, const QStringList& lines, const QList<ColumnValue>& binds) {
    LocalStatement& s = q.database().statement(lines.join(QLatin1Char('\n')));
    for (const ColumnValue& b : binds) s.bind(b.column, b.value);
    q.clear();
    q.SQL() = lines;
    q.ExecStatement(s);
}

// Builds both texts from one pass over the columns, so ?n means the nth column in the update and
// in the insert alike. For the columns ID and Description the update sets them from ?1 and ?2 and
// compares the key with ?3. Column names are quoted, while the table name goes in as given.
RowStatements::RowStatements(const QString& table, const QStringList& columns, const QString& keyColumn)
    : table_(table), keyColumn_(keyColumn), columns_(columns) {
    QStringList sets, names, marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString mark = QLatin1Char('?') + QString::number(i + 1);
        sets << platform::quoteName(columns[i]) + QLatin1String(" = ") + mark;
        names << platform::quoteName(columns[i]);
        marks << mark;
    }
    // Without a key column the update texts stay empty; UpdateRow tests for that and throws before
    // running anything.
    if (!keyColumn.isEmpty()) {
        updateLines_ << QStringLiteral("update ") + table << QStringLiteral("set ") + sets.join(QLatin1String(", "))
                     << QStringLiteral("where ") + platform::quoteName(keyColumn) + QLatin1String(" = ?") +
                            QString::number(columns.size() + 1);
        updateText_ = updateLines_.join(QLatin1Char('\n'));
    }
    insertLines_ << QStringLiteral("insert into ") + table + QLatin1String(" (") + names.join(QLatin1String(", ")) +
                        QLatin1Char(')')
                 << QStringLiteral("values (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    insertText_ = insertLines_.join(QLatin1Char('\n'));
}

namespace {

// Shared by update and insert: a null `key` means an insert, which has no parameter after its
// columns. Positions start at 1, so value i goes to i + 1 and the key follows the last value. The
// result is handed on raw: rows changed for an update, negative for a key conflict that was
// answered.
int runRow(LocalQuery& q, const QStringList& lines, const QString& text, const QVariantList& values,
           const QVariant* key, LocalStatement::KeyConflict onConflict) {
    LocalStatement& s = q.database().statement(text);
    for (qsizetype i = 0; i < values.size(); ++i) s.bind(int(i + 1), values[i]);
    if (key) s.bind(int(values.size() + 1), *key);
    q.clear();
    q.SQL() = lines;
    return q.ExecStatement(s, onConflict);
}

// Runs before any binding because the key's position is worked out from the number of values. With
// one value for a two-column update, the key would land on ?2, the second column, and ?3 would get
// nothing.
void checkShape(const RowStatements& row, const QVariantList& values) {
    if (values.size() != row.size())
        throw platform::LocalTableError(QStringLiteral("%1 values for the %2 columns of %3")
                                            .arg(values.size())
                                            .arg(row.size())
                                            .arg(row.table()));
}

// The statements of columns named at the call depend only on the table, the
// key column and the columns, so each shape is put together once per thread.
const RowStatements& shapeOf(const QString& table, const QList<ColumnValue>& values, const QString& keyColumn) {
    // A multimap, since two different shapes may share a hash; `same` then compares table, key
    // column and column names in full. The RowStatements sit behind pointers and do not move when
    // the map grows, but the clear at 512 entries destroys them, so a returned reference must not
    // be held across another call.
    thread_local std::unordered_multimap<size_t, std::unique_ptr<RowStatements>> shapes;
    // A plain FNV hash: the general string hash is the dearer part here.
    size_t h = 14695981039346656037ull;
    auto mix = [&h](const QString& name) {
        for (QChar c : name) h = (h ^ c.unicode()) * 1099511628211ull;
        // The end mark keeps the name boundaries in the hash: the columns "ab", "c" and "a", "bc"
        // would otherwise mix the same characters in the same order.
        h = (h ^ 0xFFFF) * 1099511628211ull;  // the end of a name
    };
    mix(table);
    mix(keyColumn);
    for (const ColumnValue& v : values) mix(v.column);
    // Column order counts: the same names in another order make another shape, because the values
    // are bound by position.
    auto same = [&](const RowStatements& r) {
        if (r.size() != values.size() || r.table() != table || r.keyColumn() != keyColumn) return false;
        for (qsizetype i = 0; i < values.size(); ++i)
            if (r.columns()[i] != values[i].column) return false;
        return true;
    };
    for (auto [it, end] = shapes.equal_range(h); it != end; ++it)
        if (same(*it->second)) return *it->second;
    // Shapes are few; a bound only guards against a caller that makes many.
    if (shapes.size() >= 512) shapes.clear();
    QStringList columns;
    for (const ColumnValue& v : values) columns << v.column;
    return *shapes.emplace(h, std::make_unique<RowStatements>(table, columns, keyColumn))->second;
}

QVariantList valuesOf(const QList<ColumnValue>& values) {
    QVariantList out;
    out.reserve(values.size());
    for (const ColumnValue& v : values) out << v.value;
    return out;
}

} // namespace

// The key is a parameter of its own, apart from `values`. When the key column is also among the
// columns, its new value is bound there as well, and the two may differ.
int UpdateRow(LocalQuery& q, const RowStatements& row, const QVariantList& values, const QVariant& key) {
    checkShape(row, values);
    if (row.keyColumn().isEmpty()) throw platform::LocalTableError(QStringLiteral("No key column to update by"));
    return runRow(q, row.updateLines(), row.updateText(), values, &key, LocalStatement::KeyConflict::Fail);
}

bool InsertRow(LocalQuery& q, const RowStatements& row, const QVariantList& values,
               LocalStatement::KeyConflict onConflict) {
    checkShape(row, values);
    // An insert that ran gives zero or more; a negative result is the answered conflict, which can
    // come up only when the caller passed KeyConflict::Answer.
    return runRow(q, row.insertLines(), row.insertText(), values, nullptr, onConflict) >= 0;
}

int UpdateRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values, const QString& keyColumn,
              const QVariant& key) {
    // The shape and the values are both taken from the one list in its order, which is what lines
    // up each value with its column.
    return UpdateRow(q, shapeOf(table, values, keyColumn), valuesOf(values), key);
}

void InsertRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values) {
    // The empty key column gives an insert-only shape, cached apart from an update shape of the
    // same columns. The conflict mode is left at Fail, so a taken key throws instead of being
    // answered.
    InsertRow(q, shapeOf(table, values, QString()), valuesOf(values));
}

namespace {

// Binds one row's values onto a statement by position, in the columns'
// order, straight from the record: no value is boxed on the way.
class RowBinder {
public:
    explicit RowBinder(LocalStatement& s) : s_(s) {}
    RowBinder& operator<<(int v) {
        s_.bind(next_++, v);
        return *this;
    }
    RowBinder& operator<<(double v) {
        s_.bind(next_++, v);
        return *this;
    }
    RowBinder& operator<<(const QString& v) {
        s_.bind(next_++, v);
        return *this;
    }
    // Texts already UTF-8 go to the engine as they are.
    struct Utf8 {
        const QByteArray& text;
    };
    RowBinder& operator<<(Utf8 v) {
        s_.bindUtf8(next_++, v.text);
        return *this;
    }
    // The position counter starts at 1, so one less is the number of values bound so far;
    // runRecord compares it with the column count.
    int count() const { return next_ - 1; }

private:
    LocalStatement& s_;
    int next_ = 1;
};

// Runs the update or the insert of `row` with the values `fill` binds from
// the record (and the number as the key of the update). A record too short
// for its fields throws before anything runs, and leaves nothing bound.
template <class F>
int runRecord(LocalQuery& q, const RowStatements& row, bool update, uint16_t number, F& fill,
              LocalStatement::KeyConflict onConflict) {
    // The values are bound in a callback, so `fill` reads the record while the statement is being
    // prepared for its run. The count is checked before the key is bound at size + 1: a fill that
    // is one value short or long would otherwise shift what the positions mean.
    return q.ExecCached(
        update ? row.updateText() : row.insertText(), update ? row.updateLines() : row.insertLines(),
        [&](LocalStatement& s) {
            RowBinder b(s);
            fill(b);
            if (b.count() != row.size())
                throw platform::LocalTableError(QStringLiteral("%1 values for the %2 columns of %3")
                                                    .arg(b.count())
                                                    .arg(row.size())
                                                    .arg(row.table()));
            if (update) s.bind(int(row.size() + 1), int(number));
        },
        onConflict);
}

// Delete-or-save of one record; `fill` binds the record's values and is
// called once for each statement that runs.
template <class F>
bool saveRecord(LocalQuery& q, const RowStatements& row, uint16_t number, int32_t id, SaveOrder order, F&& fill) {
    using KC = LocalStatement::KeyConflict;
    return Writer(q, [&] {
        if (number == 0) {
            // The count of deleted rows is not looked at, so deleting an ID that has no row also
            // answers true.
            RunStatement(q, {QStringLiteral("delete from ") + row.table(), QStringLiteral("where ID = :id")},
                         {{QStringLiteral("id"), id}});
            return true;
        }
        // KeyConflict::Answer turns a taken number into a negative result instead of an exception,
        // and the update then follows. For number 7 already in the table that is insert, conflict,
        // update; for a new 7 the insert alone. In the other order an update of zero rows leads to
        // the insert, where a conflict is an error.
        if (order == SaveOrder::InsertFirst) {
            if (runRecord(q, row, false, number, fill, KC::Answer) < 0) runRecord(q, row, true, number, fill, KC::Fail);
        } else if (runRecord(q, row, true, number, fill, KC::Fail) == 0) {
            runRecord(q, row, false, number, fill, KC::Fail);
        }
        return true;
    });
}

// `width` is the field's size in the record and `column` the size of the table's column; the
// smaller of the two limits the text.
QString cut(ByteView v, size_t off, size_t width, int column) { return v.text(off, width).left(column); }

// The same text as UTF-8: each byte of the record is one character.
QByteArray cutUtf8(ByteView v, size_t off, size_t width, size_t column) {
    const ByteView field = v.sub(off, width);  // throws when the record is too short
    // The limit counts characters of the record, not bytes of UTF-8, so the result may be longer
    // than `column` bytes. A field filled to its full width has no zero byte, and this bound then
    // ends the scan.
    const size_t most = std::min(width, column);
    size_t len = 0;
    while (len < most && field.data()[len] != 0) ++len;
    return platform::cp1252ToUtf8(reinterpret_cast<const char*>(field.data()), qsizetype(len));
}

bool clearTable(LocalQuery& q, const QString& table) {
    return Writer(q, [&] {
        RunStatement(q, {QStringLiteral("delete from ") + table});
        return true;
    });
}

// Four leading columns, fifty price levels and the cost make 55. SavePLUToDB, Feed::next and
// Feed::bind give their values in this order, and Feed::Width repeats the count, so a column added
// here has to be added in all of them.
const RowStatements& pluRow() {
    static const RowStatements row = [] {
        QStringList names{QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("CategoryID"),
                          QStringLiteral("Barcode")};
        for (int level = 1; level <= 50; ++level) names << QStringLiteral("PLV%1").arg(level);
        names << QStringLiteral("Cost");
        return RowStatements(QStringLiteral("tblPLU"), names);
    }();
    return row;
}

} // namespace

bool SavePLUToDB(LocalQuery& q, ByteView p, int32_t id, SaveOrder order) {
    uint16_t n = 0;
    // The number is read outside Writer, since it decides between delete and save. A view too
    // short for it returns before the query is used at all; a record that ends later throws inside
    // the fill and Writer turns that into false.
    try {
        n = p.u16(PluNumber);
    } catch (const std::exception&) {
        return false;
    }
    return saveRecord(q, pluRow(), n, id, order, [&](RowBinder& v) {
        const QByteArray description = cutUtf8(p, PluDescription, PluDescriptionWidth, 40);
        const QByteArray barcode = cutUtf8(p, PluBarcode, PluBarcodeWidth, 300);
        v << int(n) << RowBinder::Utf8{description} << int(p.u16(PluCategory)) << RowBinder::Utf8{barcode};
        // Prices are 4 bytes apart from offset 64: level 1 is at 64, level 50 at 260, and the cost
        // follows at 264.
        for (int level = 1; level <= 50; ++level) v << p.i32(PluPrices + 4 * size_t(level - 1));
        v << p.i32(PluCost);
    });
}

void PLURowsToDB::add(LocalQuery& q, ByteView p) {
    // Every field lies within the barcode's end.
    if (p.size() < RowBytes) {
        SavePLUToDB(q, p, 0, SaveOrder::InsertFirst);
        return;
    }
    // The record's fields are read as the statement takes each row: a
    // copy of it is all adding costs.
    copies_.emplace_back(new uint8_t[RowBytes]);
    // RowBytes is 268 + 300 = 568, so the copy fills the whole new block, and anything after the
    // barcode is left out. Each copy has a heap block of its own, so the pointers in `records_`
    // stay valid when `copies_` grows.
    std::memcpy(copies_.back().get(), p.data(), RowBytes);
    records_.push_back(copies_.back().get());
}

void PLURowsToDB::addKept(LocalQuery& q, ByteView p) {
    if (p.size() < RowBytes) {
        SavePLUToDB(q, p, 0, SaveOrder::InsertFirst);
        return;
    }
    // Just the pointer is stored. Copied and kept records share this one list, so rows are written
    // in the order they were added, whichever way they came.
    records_.push_back(p.data());
}

namespace {

// The fed statement: every row added, an existing number updated.
const QStringList& pluFeedLines() {
    static const QStringList lines = [] {
        const QStringList& columns = pluRow().columns();
        QStringList from, sets;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            from << QStringLiteral("c%1").arg(c);
            // ID is the conflict target and is already equal, so the update starts with the second
            // column. When a number appears twice, the later row meets the one just inserted and
            // overwrites its columns.
            if (c > 0) sets << columns[c] + QLatin1String(" = excluded.") + columns[c];
        }
        // The "where true" is there for the parser: in SQLite an upsert after a select without a
        // where clause is ambiguous, as the "on" could begin a join condition.
        return QStringList{pluRow().insertLines().value(0),
                           QStringLiteral("select ") + from.join(QLatin1String(", ")) +
                               QLatin1String(" from row_feed where true"),
                           QStringLiteral("on conflict (ID) do update set ") + sets.join(QLatin1String(", "))};
    }();
    return lines;
}

} // namespace

// The rows added, in tblPLU's column order, read from the records kept.
class PLURowsToDB::Feed : public platform::LocalRowFeed {
public:
    // Sets the kind of each cell once: numbers everywhere except the two texts at 1 and 3. next()
    // then replaces just the values, so the kinds must match the column order.
    explicit Feed(const PLURowsToDB& rows) : rows_(rows) {
        using Cell = platform::LocalFeedCell;
        for (Cell& c : cells_) c = Cell::number(0);
        cells_[1] = cells_[3] = Cell::utf8(nullptr, 0);
        // Both texts of a row converted fit without the buffer moving.
        converted_.reserve(3 * (PluDescriptionWidth + PluBarcodeWidth));
    }
    // Gives one row per call in the same cell array, so a row's cells hold until the next call.
    // `row_` starts at the largest size_t and the first increment wraps it to 0; after the last
    // record the answer is null, and the feed does not start over.
    const platform::LocalFeedCell* next() override {
        if (++row_ >= rows_.rows()) return nullptr;
        const uint8_t* r = rows_.record(row_);
        converted_.clear();
        cells_[0].integer = u16(r + PluNumber);
        text(cells_[1], r + PluDescription, std::min<size_t>(PluDescriptionWidth, 40));
        cells_[2].integer = u16(r + PluCategory);
        text(cells_[3], r + PluBarcode, std::min<size_t>(PluBarcodeWidth, 300));
        // Levels count from 0 here, so the prices fill cells 4 to 53 and the cost takes 54.
        for (size_t level = 0; level < 50; ++level) cells_[4 + level].integer = i32(r + PluPrices + 4 * level);
        cells_[54].integer = i32(r + PluCost);
        return cells_;
    }
    int width() const override { return Width; }
    // Binds row `r` as SavePLUToDB binds its record.
    void bind(size_t r, RowBinder& v) const {
        const uint8_t* p = rows_.record(r);
        const QByteArray description = utf8(p + PluDescription, std::min<size_t>(PluDescriptionWidth, 40));
        const QByteArray barcode = utf8(p + PluBarcode, std::min<size_t>(PluBarcodeWidth, 300));
        v << int(u16(p + PluNumber)) << RowBinder::Utf8{description} << int(u16(p + PluCategory))
          << RowBinder::Utf8{barcode};
        for (size_t level = 0; level < 50; ++level) v << i32(p + PluPrices + 4 * level);
        v << i32(p + PluCost);
    }

private:
    // Low byte first: the bytes 0x34, 0x12 give 0x1234, which is 4660.
    static int32_t u16(const uint8_t* at) { return int32_t(at[0] | (at[1] << 8)); }
    static int32_t i32(const uint8_t* at) {
        // Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more would
        // not fit a signed int shifted by 24. Four 0xFF bytes come out as -1.
        return int32_t(uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24));
    }
    // A text field up to its first zero byte, at most `most` bytes.
    static size_t length(const uint8_t* from, size_t most, bool& ascii) {
        size_t len = 0;
        // Collects the bits of every byte passed, so one comparison at the end tells whether any
        // byte was 0x80 or above. An empty text counts as ASCII.
        uint8_t high = 0;
        while (len < most && from[len] != 0) high |= from[len++];
        ascii = high < 0x80;
        return len;
    }
    static QByteArray utf8(const uint8_t* from, size_t most) {
        bool ascii = false;
        const size_t len = length(from, most, ascii);
        return platform::cp1252ToUtf8(reinterpret_cast<const char*>(from), qsizetype(len));
    }
    // Plain ASCII, nearly every text, is given as it stands in the record.
    void text(platform::LocalFeedCell& cell, const uint8_t* from, size_t most) {
        bool ascii = false;
        const size_t len = length(from, most, ascii);
        const char* t = reinterpret_cast<const char*>(from);
        if (ascii) {
            cell.text = t;
            cell.textSize = int(len);
            return;
        }
        // The start is remembered as an offset because both texts of a row may share the buffer:
        // the barcode then begins where the description ended.
        const size_t at = converted_.size();
        platform::appendCp1252AsUtf8(converted_, t, len);
        cell.text = converted_.data() + at;
        cell.textSize = int(converted_.size() - at);
    }
    // tblPLU's columns: the number, description, category, barcode, the 50
    // prices and the cost.
    static constexpr int Width = 55;
    const PLURowsToDB& rows_;
    size_t row_ = size_t(-1);
    std::string converted_;
    platform::LocalFeedCell cells_[Width];
};

// Tries one statement for all rows first. If that fails, every row is saved on its own, so one bad
// row does not keep the others out. With nothing added it answers true and leaves the query alone.
bool PLURowsToDB::write(LocalQuery& q) {
    const size_t count = rows();
    if (count == 0) return true;
    static const QString text = pluFeedLines().join(QLatin1Char('\n'));
    Feed feed(*this);
    const bool fed = Writer(q, [&] {
        q.clear();
        q.SQL() = pluFeedLines();
        q.database().runFed(text, feed);
        return true;
    });
    if (fed) return true;
    bool ok = true;
    for (size_t r = 0; r < count; ++r) {
        auto fill = [&](RowBinder& v) { feed.bind(r, v); };
        const uint8_t* p = record(r);
        // The save stands before `&& ok` on purpose: the other way round, the first failure would
        // short-circuit the rest and the remaining rows would not be tried. Insert first also
        // copes with numbers already in the table, since those are then updated.
        ok = saveRecord(q, pluRow(), uint16_t(p[PluNumber] | (p[PluNumber + 1] << 8)), 0, SaveOrder::InsertFirst, fill) && ok;
    }
    return ok;
}

// The record's number, or false when the view is too short for one.
static bool numberOf(ByteView r, size_t at, uint16_t& n) {
    try {
        n = r.u16(at);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveCategoryToDB(LocalQuery& q, ByteView c, int32_t id, SaveOrder order) {
    static const RowStatements row(QStringLiteral("tblCategory"),
                                   {QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("GroupID"),
                                    QStringLiteral("Instruction")});
    uint16_t n = 0;
    if (!numberOf(c, CategoryNumber, n)) return false;
    // The values follow the column list, not the record: the group at offset 32 is bound before
    // the instruction at offset 21.
    return saveRecord(q, row, n, id, order, [&](RowBinder& v) {
        v << int(n) << cut(c, CategoryDescription, CategoryDescriptionWidth, 40) << int(c.u16(CategoryGroup))
          << int(c.u8(CategoryInstruction));
    });
}

namespace {

// The tables of a number and a name, their records' layouts and the size of
// the name column; in the order of NumberName.
enum class NumberName { Group, Till, Location, Media, MemberType };
struct NumberNameTable {
    const char* table;
    const char* nameColumn;
    int columnSize;
    size_t numberAt, nameAt, nameWidth;
};
constexpr NumberNameTable numberNameTables[] = {
    {"tblGroup", "Description", 40, GroupNumber, GroupName, GroupNameWidth},
    {"tblTill", "Description", 40, TillId, TillName, TillNameWidth},
    {"tblLocation", "Description", 40, AreaNumber, AreaName, AreaNameWidth},
    {"tblMedia", "Description", 40, MediaNumber, MediaName, MediaNameWidth},
    {"tblMemberType", "Name", 50, MemberTypeNumber, MemberTypeName, MemberTypeNameWidth},
};

bool saveNumberName(LocalQuery& q, NumberName which, ByteView r, int32_t id, SaveOrder order) {
    // Built once from the layout table, one entry per line, so the same index finds the layout and
    // the statements.
    static const std::vector<RowStatements> rows = [] {
        std::vector<RowStatements> out;
        for (const NumberNameTable& t : numberNameTables)
            out.emplace_back(QString::fromLatin1(t.table), QStringList{QStringLiteral("ID"), QString::fromLatin1(t.nameColumn)});
        return out;
    }();
    const NumberNameTable& t = numberNameTables[int(which)];
    uint16_t n = 0;
    if (!numberOf(r, t.numberAt, n)) return false;
    return saveRecord(q, rows[size_t(which)], n, id, order,
                      [&](RowBinder& v) { v << int(n) << cut(r, t.nameAt, t.nameWidth, t.columnSize); });
}

} // namespace

bool SaveGroupToDB(LocalQuery& q, ByteView g, int32_t id, SaveOrder order) {
    return saveNumberName(q, NumberName::Group, g, id, order);
}
bool SaveTillToDB(LocalQuery& q, ByteView t, int32_t id, SaveOrder order) {
    return saveNumberName(q, NumberName::Till, t, id, order);
}
bool SaveLocationToDB(LocalQuery& q, ByteView a, int32_t id, SaveOrder order) {
    return saveNumberName(q, NumberName::Location, a, id, order);
}
bool SaveMediaToDB(LocalQuery& q, ByteView m, int32_t id, SaveOrder order) {
    return saveNumberName(q, NumberName::Media, m, id, order);
}
bool SaveMemberTypeToDB(LocalQuery& q, ByteView m, int32_t id, SaveOrder order) {
    return saveNumberName(q, NumberName::MemberType, m, id, order);
}

bool SaveCustomerToDB(LocalQuery& q, ByteView c, int32_t id, SaveOrder order) {
    static const RowStatements row(
        QStringLiteral("tblCustomer"),
        {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("PhoneH"),
         QStringLiteral("PhoneW"), QStringLiteral("MemberID"), QStringLiteral("MemberActive"), QStringLiteral("Points"),
         QStringLiteral("MemberType"), QStringLiteral("AccountActive"), QStringLiteral("Limit"),
         QStringLiteral("Balance")});
    uint16_t n = 0;
    if (!numberOf(c, CustomerNumber, n)) return false;
    // Twelve values in the order of the twelve columns above. Points is a double in the record and
    // is rounded to two decimals here; the limit and balance are whole cents, so 1250 is bound as
    // 1250.0 and not as 12.50.
    return saveRecord(q, row, n, id, order, [&](RowBinder& v) {
        v << int(n) << cut(c, CustomerName, CustomerNameWidth, 50) << cut(c, CustomerAddress, CustomerAddressWidth, 150)
          << cut(c, CustomerPhoneH, CustomerPhoneWidth, 50) << cut(c, CustomerPhoneW, CustomerPhoneWidth, 50)
          << c.i32(CustomerMemberNumber) << int(c.u8(CustomerMember)) << Fixed(c.f64(CustomerPoints))
          << int(c.u16(CustomerMemberType)) << int(c.u8(CustomerAccountHolder))
          // Cents, kept as cents: the column is read back in cents.
          << Fixed(double(c.i32(CustomerLimit))) << Fixed(double(c.i32(CustomerBalance)));
    });
}

bool SavePLVToDB(LocalQuery& q, const QString& description, int32_t alias, int32_t level, int32_t deleteId,
                 float percentage, int32_t priceLevel) {
    return Writer(q, [&] {
        if (level == 0) {
            RunStatement(q, {QStringLiteral("delete from tblPLV"), QStringLiteral("where ID = :id")},
                         {{QStringLiteral("id"), deleteId}});
            return true;
        }
        const QString text = description.left(40);
        // Widening a float shows its binary error, and Fixed removes it: 12.35f becomes about
        // 12.35000038 as a double and is stored as 12.35.
        const double pct = Fixed(double(percentage));
        QList<ColumnValue> upd{{"ID", level}, {"Description", text}};
        // Leaving the column out of the list is what preserves the stored alias. The two lists are
        // different shapes, so each gets an update statement of its own in the cache. Zero is a
        // real value here and overwrites the alias.
        if (alias >= 0) upd << ColumnValue{"Alias", alias};
        upd << ColumnValue{"Percentage", pct} << ColumnValue{"PLV", priceLevel};
        if (UpdateRow(q, QStringLiteral("tblPLV"), upd, QStringLiteral("ID"), level) == 0)
            InsertRow(q, QStringLiteral("tblPLV"),
                      {{"ID", level}, {"Description", text}, {"Alias", alias > 0 ? alias : 0}, {"Percentage", pct},
                       {"PLV", priceLevel}});
        return true;
    });
}

bool SetCustomerPointsInDB(LocalQuery& q, int32_t memberNumber, double points) {
    return Writer(q, [&] {
        // The row is found by MemberID, not by the table's ID, and the count of changed rows is
        // dropped, so an unknown member is no failure.
        UpdateRow(q, QStringLiteral("tblCustomer"), {{"Points", Fixed(points)}}, QStringLiteral("MemberID"), memberNumber);
        return true;
    });
}

bool SetCustomerBalanceInDB(LocalQuery& q, int32_t memberNumber, double balance) {
    return Writer(q, [&] {
        // The amount is rounded but not scaled. SaveCustomerToDB stores this column in cents, so a
        // caller has to pass the balance in the same unit.
        UpdateRow(q, QStringLiteral("tblCustomer"), {{"Balance", Fixed(balance)}}, QStringLiteral("MemberID"), memberNumber);
        return true;
    });
}

// Each of these empties one whole table with a delete that has no condition; a table that is empty
// already also answers true.
bool ClearPLUsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblPLU")); }
bool ClearCategoriesInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblCategory")); }
bool ClearGroupsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblGroup")); }
bool ClearTillsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblTill")); }
bool ClearLocationsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblLocation")); }
bool ClearMediaInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblMedia")); }
bool ClearMemberTypesInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblMemberType")); }
bool ClearCustomersInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblCustomer")); }

} // namespace localdb
