#include "localdb/writers.h"

#include <cmath>
#include <QHash>

namespace localdb {

using namespace mirror;

double Fixed(double v, int decimals) { return QString::number(v, 'f', decimals).toDouble(); }

void FinishQuery(LocalQuery& q) {
    try {
        q.Close();
        if (q.prepared()) q.UnPrepare();
    } catch (const std::exception&) {
    }
}

namespace {
void runStatement(LocalQuery& q, const QStringList& lines, const QList<ColumnValue>& binds,
                  const ColumnValue* extra = nullptr) {
    q.clear();
    q.SQL() = lines;
    for (const ColumnValue& b : binds) q.bind(b.column, b.value);
    if (extra) q.bind(extra->column, extra->value);
    q.Close();
    if (!q.prepared()) q.Prepare();
    q.ExecSQL();
}
} // namespace

void RunStatement(LocalQuery& q, const QStringList& lines, const QList<ColumnValue>& binds) {
    runStatement(q, lines, binds);
}

static QString param(const QString& column) { return QLatin1Char(':') + column; }

namespace {

// The text of an update or insert depends only on the table and the columns
// named, so each shape is put together once per thread; a writer called once
// per record then hands the query the same text every time, and the query
// reuses the statement it compiled for it.
enum class Shape { Update, Insert };

QStringList statementText(Shape shape, const QString& table, const QList<ColumnValue>& values,
                          const QString& keyColumn) {
    struct Text {
        Shape shape;
        QString table, keyColumn;
        QStringList columns;
        QStringList lines;
    };
    thread_local QMultiHash<size_t, Text> texts;
    // A plain FNV hash: the general string hash is the dearer part here.
    size_t h = 14695981039346656037ull ^ size_t(shape);
    auto mix = [&h](const QString& name) {
        for (QChar c : name) h = (h ^ c.unicode()) * 1099511628211ull;
        h = (h ^ 0xFFFF) * 1099511628211ull;  // the end of a name
    };
    mix(table);
    mix(keyColumn);
    for (const ColumnValue& v : values) mix(v.column);
    auto same = [&](const Text& t) {
        if (t.shape != shape || t.columns.size() != values.size() || t.table != table || t.keyColumn != keyColumn)
            return false;
        for (qsizetype i = 0; i < values.size(); ++i)
            if (t.columns[i] != values[i].column) return false;
        return true;
    };
    for (auto it = texts.constFind(h); it != texts.constEnd() && it.key() == h; ++it)
        if (same(it.value())) return it.value().lines;
    // Shapes are few; a bound only guards against a caller that makes many.
    if (texts.size() >= 512) texts.clear();
    Text t{shape, table, keyColumn, {}, {}};
    for (const ColumnValue& v : values) t.columns << v.column;
    if (shape == Shape::Update) {
        QStringList sets;
        for (const ColumnValue& v : values)
            sets << platform::quoteName(v.column) + QLatin1String(" = ") + param(v.column);
        t.lines << QStringLiteral("update ") + table << QStringLiteral("set ") + sets.join(QLatin1String(", "))
                << QStringLiteral("where ") + platform::quoteName(keyColumn) + QLatin1String(" = :whereKey");
    } else {
        QStringList cols, params;
        for (const ColumnValue& v : values) {
            cols << platform::quoteName(v.column);
            params << param(v.column);
        }
        t.lines << QStringLiteral("insert into ") + table + QLatin1String(" (") + cols.join(QLatin1String(", ")) +
                       QLatin1Char(')')
                << QStringLiteral("values (") + params.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    const QStringList lines = t.lines;
    texts.insert(h, std::move(t));
    return lines;
}

} // namespace

int UpdateRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values, const QString& keyColumn,
              const QVariant& key) {
    const ColumnValue where{QStringLiteral("whereKey"), key};
    runStatement(q, statementText(Shape::Update, table, values, keyColumn), values, &where);
    return q.RowsAffected();
}

void InsertRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values) {
    q.Close();
    RunStatement(q, statementText(Shape::Insert, table, values, QString()), values);
}

namespace {

bool deleteOrSave(LocalQuery& q, const QString& table, uint16_t number, int32_t id, const QList<ColumnValue>& values) {
    return Writer(q, [&] {
        if (number == 0) {
            RunStatement(q, {QStringLiteral("delete from ") + table, QStringLiteral("where ID = :id")},
                         {{QStringLiteral("id"), id}});
            return true;
        }
        if (UpdateRow(q, table, values, QStringLiteral("ID"), int(number)) == 0) InsertRow(q, table, values);
        return true;
    });
}

QString cut(ByteView v, size_t off, size_t width, int column) { return v.text(off, width).left(column); }

bool clearTable(LocalQuery& q, const QString& table) {
    return Writer(q, [&] {
        RunStatement(q, {QStringLiteral("delete from ") + table});
        return true;
    });
}

} // namespace

bool SavePLUToDB(LocalQuery& q, ByteView p, int32_t id) {
    QList<ColumnValue> v;
    try {
        const uint16_t n = p.u16(PluNumber);
        if (n != 0) {
            static const QStringList levelColumns = [] {
                QStringList names;
                for (int level = 1; level <= 50; ++level) names << QStringLiteral("PLV%1").arg(level);
                return names;
            }();
            v.reserve(55);
            v << ColumnValue{QStringLiteral("ID"), int(n)}
              << ColumnValue{QStringLiteral("Description"), cut(p, PluDescription, PluDescriptionWidth, 40)}
              << ColumnValue{QStringLiteral("CategoryID"), int(p.u16(PluCategory))}
              << ColumnValue{QStringLiteral("Barcode"), cut(p, PluBarcode, PluBarcodeWidth, 300)};
            for (int level = 1; level <= 50; ++level)
                v << ColumnValue{levelColumns[level - 1], p.i32(PluPrices + 4 * size_t(level - 1))};
            v << ColumnValue{QStringLiteral("Cost"), p.i32(PluCost)};
        }
        return deleteOrSave(q, QStringLiteral("tblPLU"), n, id, v);
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveCategoryToDB(LocalQuery& q, ByteView c, int32_t id) {
    try {
        const uint16_t n = c.u16(CategoryNumber);
        return deleteOrSave(q, QStringLiteral("tblCategory"), n, id,
                            {{"ID", int(n)},
                             {"Description", cut(c, CategoryDescription, CategoryDescriptionWidth, 40)},
                             {"GroupID", int(c.u16(CategoryGroup))},
                             {"Instruction", int(c.u8(CategoryInstruction))}});
    } catch (const std::exception&) {
        return false;
    }
}

static bool saveNumberName(LocalQuery& q, const QString& table, const QString& nameColumn, int columnSize,
                           ByteView r, size_t numberOff, size_t nameOff, size_t nameWidth, int32_t id) {
    try {
        const uint16_t n = r.u16(numberOff);
        return deleteOrSave(q, table, n, id, {{"ID", int(n)}, {nameColumn, cut(r, nameOff, nameWidth, columnSize)}});
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveGroupToDB(LocalQuery& q, ByteView g, int32_t id) {
    return saveNumberName(q, "tblGroup", "Description", 40, g, GroupNumber, GroupName, GroupNameWidth, id);
}
bool SaveTillToDB(LocalQuery& q, ByteView t, int32_t id) {
    return saveNumberName(q, "tblTill", "Description", 40, t, TillId, TillName, TillNameWidth, id);
}
bool SaveLocationToDB(LocalQuery& q, ByteView a, int32_t id) {
    return saveNumberName(q, "tblLocation", "Description", 40, a, AreaNumber, AreaName, AreaNameWidth, id);
}
bool SaveMediaToDB(LocalQuery& q, ByteView m, int32_t id) {
    return saveNumberName(q, "tblMedia", "Description", 40, m, MediaNumber, MediaName, MediaNameWidth, id);
}
bool SaveMemberTypeToDB(LocalQuery& q, ByteView m, int32_t id) {
    return saveNumberName(q, "tblMemberType", "Name", 50, m, MemberTypeNumber, MemberTypeName, MemberTypeNameWidth, id);
}

bool SaveCustomerToDB(LocalQuery& q, ByteView c, int32_t id) {
    try {
        const uint16_t n = c.u16(CustomerNumber);
        QList<ColumnValue> v;
        if (n != 0)
            v = {{"ID", int(n)},
                 {"Name", cut(c, CustomerName, CustomerNameWidth, 50)},
                 {"Address", cut(c, CustomerAddress, CustomerAddressWidth, 150)},
                 {"PhoneH", cut(c, CustomerPhoneH, CustomerPhoneWidth, 50)},
                 {"PhoneW", cut(c, CustomerPhoneW, CustomerPhoneWidth, 50)},
                 {"MemberID", c.i32(CustomerMemberNumber)},
                 {"MemberActive", int(c.u8(CustomerMember))},
                 {"Points", Fixed(c.f64(CustomerPoints))},
                 {"MemberType", int(c.u16(CustomerMemberType))},
                 {"AccountActive", int(c.u8(CustomerAccountHolder))},
                 // Cents, kept as cents: the column is read back in cents.
                 {"Limit", Fixed(double(c.i32(CustomerLimit)))},
                 {"Balance", Fixed(double(c.i32(CustomerBalance)))}};
        return deleteOrSave(q, QStringLiteral("tblCustomer"), n, id, v);
    } catch (const std::exception&) {
        return false;
    }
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
        const double pct = Fixed(double(percentage));
        QList<ColumnValue> upd{{"ID", level}, {"Description", text}};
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
        UpdateRow(q, QStringLiteral("tblCustomer"), {{"Points", Fixed(points)}}, QStringLiteral("MemberID"), memberNumber);
        return true;
    });
}

bool SetCustomerBalanceInDB(LocalQuery& q, int32_t memberNumber, double balance) {
    return Writer(q, [&] {
        UpdateRow(q, QStringLiteral("tblCustomer"), {{"Balance", Fixed(balance)}}, QStringLiteral("MemberID"), memberNumber);
        return true;
    });
}

bool ClearPLUsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblPLU")); }
bool ClearCategoriesInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblCategory")); }
bool ClearGroupsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblGroup")); }
bool ClearTillsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblTill")); }
bool ClearLocationsInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblLocation")); }
bool ClearMediaInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblMedia")); }
bool ClearMemberTypesInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblMemberType")); }
bool ClearCustomersInDB(LocalQuery& q) { return clearTable(q, QStringLiteral("tblCustomer")); }

} // namespace localdb
