/*
 * Brings each defined local table up to its definition. UpgradeLocalTables compares the mark
 * stored in the file with a freshly computed one and stops there when they agree. Otherwise it
 * runs Upgrader::handle for one definition after another, each in its own transaction. An existing
 * table is altered in place; for a new one the definitions are collected, the table is created and
 * then seeded. The helpers that add or alter columns and indexes turn a LocalTableError into a
 * report and return, so the remaining steps still run, and the count of reports decides whether a
 * new mark is stored.
 */
#include "localdb/localtablemaint.h"

#include <memory>
#include <set>
#include "localdb/localdata.h"
#include "localdb/mirrorsync.h"
#include "localdb/seatrows.h"
#include "localdb/seedsources.h"
#include "localdb/tabledefs.h"
#include "localdb/writers.h"
#include "tillstore/sharedhelpers.h"

namespace localdb {

using platform::FieldDef;
using platform::FieldType;
using platform::IndexDef;
using platform::LocalTable;
using platform::LocalTableError;

namespace {

// Reports made so far: a check that reported a step it could not make
// leaves the database unmarked, so the next start tries that step again.
int reportsMade = 0;

// The helpers report instead of throwing, so this count is how UpgradeLocalTables learns that a
// table went through with a step undone.
void report(const QString& text) {
    ++reportsMade;
    tillstore::PostActivityLine(text, platform::Ordinary);
}

// AddColumnToDB makes no column for a type outside this list, and neither reports nor retries it.
bool isTableType(FieldType t) {
    return t == FieldType::Char || t == FieldType::Integer || t == FieldType::Float || t == FieldType::TimeStamp ||
           t == FieldType::AutoInc;
}

// An empty result means no cast: AlterColumnToDB then copies the column as it stands. The names
// are SQLite's, so the text '12.50' becomes 12 as INTEGER and 12.5 as REAL.
QString castType(FieldType t) {
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("REAL");
    case FieldType::TimeStamp: return QStringLiteral("TEXT");
    default: return QString();
    }
}

} // namespace

// Only a LocalTableError becomes false; any other exception passes through to the caller.
bool DropColumnFromDB(LocalTable& table, const QString& column) {
    try {
        table.loadFieldDefs();
        table.dropColumn(column);
        return true;
    } catch (const LocalTableError&) {
        return false;
    }
}

// suffix is input and result at once. With column Cost, suffix Temp and attempt 0 the names tried
// run from CostTemp, CostTemp0 and CostTemp01 to CostTemp01234, so a caller must build the
// column's name from suffix after the call.
void AddColumnToDB(LocalTable& table, const QString& column, QString& suffix, int attempt, int size, FieldType type) {
    for (;;) {
        try {
            const QString name = column + suffix;
            // A conversion leaves its Temp column behind, so a second conversion of the same
            // column finds the name taken and drops the old one first.
            if (table.findField(name)) DropColumnFromDB(table, name);
            if (!isTableType(type)) return;
            // Only Char has a width; the other types get 0 whatever size was passed.
            table.addColumn(FieldDef{name, type, type == FieldType::Char ? size : 0});
            table.loadFieldDefs();
            return;
        } catch (const LocalTableError& e) {
            if (attempt < 5) {
                suffix += QString::number(attempt);
                ++attempt;
                continue;
            }
            report(QStringLiteral("Exception in AddColumnToDB ") + e.message());
            return;
        }
    }
}

// The index list is read again so that a later findIndex on this table sees the new index.
void AddIndexToDB(LocalTable& table, const QString& indexName, const QString& fields) {
    try {
        table.createIndex(indexName, fields);
        table.indexDefs.clear();
        table.loadIndexDefs();
    } catch (const LocalTableError& e) {
        report(QStringLiteral("Exception in AddIndexToDB ") + e.message());
    }
}

// SQLite cannot change a column's type in place, hence the way through a second column. Cost from
// Char to Integer: CostTemp is added as Integer and filled with cast(Cost as INTEGER), Cost is
// dropped and added as Integer, then filled from CostTemp.
void AlterColumnToDB(LocalTable& table, const QString& column, FieldType type, int size) {
    QString suffix = QStringLiteral("Temp");
    AddColumnToDB(table, column, suffix, 0, size, type);
    const QString t = platform::quoteName(table.tableName());
    // Built only after AddColumnToDB, which may have lengthened suffix.
    const QString col = platform::quoteName(column), temp = platform::quoteName(column + suffix);
    try {
        if (type != FieldType::Char) {
            const QString source = castType(type).isEmpty()
                                       ? col
                                       : QStringLiteral("cast(%1 as %2)").arg(col, castType(type));
            table.database().exec(QStringLiteral("update %1 set %2 = %3").arg(t, temp, source));
        }
        try {
            table.dropColumn(column);
        } catch (const LocalTableError& e) {
            report(QStringLiteral("Exception in AlterColumnToDB drop field ") + e.message());
        }
        // AddColumnToDB drops a column it finds under the wanted name, so the list must show the
        // table as it is after the drop.
        table.loadFieldDefs();
        QString again;
        AddColumnToDB(table, column, again, 0, size, type);
        // No cast this time: the Temp column already holds values converted to the new type.
        if (type != FieldType::Char)
            table.database().exec(QStringLiteral("update %1 set %2 = %3").arg(t, col, temp));
        table.loadFieldDefs();
    } catch (const LocalTableError& e) {
        report(QStringLiteral("Exception in AlterColumnToDB ") + e.message());
    }
}

// pluFamily copies fieldDefs and indexDefs right after this call, so both have to be read again
// from the rebuilt table.
void AlterIDColumnToDB(LocalTable& table, const QString& column) {
    // The engine drops the old key and its index and adds the new column in
    // one rebuild of the table.
    try {
        table.replaceKeyWithAutoInc(column);
        table.loadFieldDefs();
        table.indexDefs.clear();
        table.loadIndexDefs();
    } catch (const LocalTableError& e) {
        report(QStringLiteral("Exception in AlterIDColumnToDB ") + e.message());
    }
}

namespace {

// Keeps nothing between definitions but the two references, which must outlive it. It opens no
// transaction; UpgradeLocalTables holds one around each handle call.
class Upgrader {
public:
    Upgrader(LocalData& data, LocalTableSources& sources) : data_(data), src_(sources) {}

    // Walks the steps in order, in one of two ways. In an existing table a missing column or index
    // is added at once. For a new table the steps only fill fieldDefs and indexDefs, and
    // createTable makes the table from them afterwards; seeding has to wait until then.
    void handle(const TableDefinition& def) {
        LocalTable t(data_.Database1, def.name);
        t.fieldDefs.clear();
        t.indexDefs.clear();
        const bool exists = t.exists();
        if (exists) {
            t.loadFieldDefs();
            t.loadIndexDefs();
        }
        // pluFamily creates and closes this table itself, and def.seeding is not used for it.
        if (def.name == QLatin1String("tblPLUFamily")) {
            pluFamily(t, def, exists);
            return;
        }
        bool instructionAdded = false;
        for (const TableStep& s : def.steps) {
            switch (s.kind) {
            case TableStep::Column: {
                if (!t.findField(s.name)) {
                    if (exists) {
                        QString suffix;
                        AddColumnToDB(t, s.name, suffix, 0, s.size, s.type);
                        if (s.name == QLatin1String("Instruction")) instructionAdded = true;
                    } else {
                        t.fieldDefs << FieldDef{s.name, s.type, s.size};
                    }
                }
                // A column just added or collected already has the wanted type, so this acts on
                // older columns of an existing table. f is null when the column could not be added
                // under its own name.
                if (s.convert) {
                    const FieldDef* f = t.findField(s.name);
                    if (f && f->type != s.type) AlterColumnToDB(t, s.name, s.type, 0);
                }
                break;
            }
            case TableStep::PrimaryIndex:
                // The primary index is the entry without a name, hence the lookup with QString().
                if (!t.findIndex(QString())) {
                    if (exists) {
                        t.addPrimaryIndex(QStringLiteral("ID"));
                        t.indexDefs.clear();
                        t.loadIndexDefs();
                    } else {
                        t.indexDefs << IndexDef{QString(), QStringLiteral("ID"), platform::ixPrimary | platform::ixUnique};
                    }
                }
                break;
            case TableStep::SecondaryIndex:
                if (!t.findIndex(s.name)) {
                    if (exists)
                        AddIndexToDB(t, s.name, s.name);
                    else
                        t.indexDefs << IndexDef{s.name, s.name, platform::ixCaseInsensitive};
                }
                break;
            }
        }
        if (!exists) {
            t.createTable();
            seed(def.seeding);
        } else if (instructionAdded) {
            // The rows of an existing table have no value in the new column, so the categories are
            // written again from the store; copyStore updates the rows already there.
            seed(Seeding::Categories);
        }
        if (def.name == QLatin1String("ExceptionTypes")) {
            t.open();
            t.close();
        }
        t.close();
    }

private:
    // Columns and indexes are added in place as in handle until a copy is made, which happens when
    // an existing table's ID is not AutoInc or its primary index is missing. From then on each
    // step goes only into the definitions, and at the end the table is made anew and takes its
    // rows back from the copy.
    void pluFamily(LocalTable& t, const TableDefinition& def, bool exists) {
        std::unique_ptr<LocalTable> copy;
        auto makeCopy = [&] {
            // Kept in the database beside the table rather than anywhere
            // else: nothing of the local database lives outside its folder.
            copy = std::make_unique<LocalTable>(data_.Database1, QStringLiteral("Temp") + def.name);
            // This has to run before the lists of t are cleared or extended, as the copy needs the
            // columns the rows have now.
            copy->fieldDefs = t.fieldDefs;
            copy->indexDefs = t.indexDefs;
            copy->batchCopyFrom(t);
        };
        const IndexDef primary{QString(), QStringLiteral("ID"), platform::ixPrimary | platform::ixUnique};
        for (const TableStep& s : def.steps) {
            if (s.kind == TableStep::Column && s.name == QLatin1String("ID")) {
                const FieldDef* id = t.findField(s.name);
                if (!id) {
                    if (exists) {
                        QString suffix;
                        AddColumnToDB(t, s.name, suffix, 0, 0, FieldType::AutoInc);
                    } else {
                        t.fieldDefs << FieldDef{s.name, FieldType::AutoInc, 0};
                    }
                } else if (id->type != FieldType::AutoInc) {
                    if (exists) {
                        // The key is changed before the copy is taken, so the copied rows already
                        // have the AutoInc ID.
                        AlterIDColumnToDB(t, s.name);
                        makeCopy();
                        // With the lists empty, each later step misses and enters its column or
                        // index again, so the new table has just what def lists. ID must therefore
                        // come before the other columns in def.steps: any handled earlier would be
                        // cleared away here.
                        t.fieldDefs.clear();
                        t.indexDefs.clear();
                    }
                    t.fieldDefs << FieldDef{s.name, FieldType::AutoInc, 0};
                }
            } else if (s.kind == TableStep::Column) {
                if (!t.findField(s.name)) {
                    if (exists && !copy) {
                        QString suffix;
                        AddColumnToDB(t, s.name, suffix, 0, s.size, s.type);
                    } else {
                        t.fieldDefs << FieldDef{s.name, s.type, s.size};
                    }
                }
            } else if (s.kind == TableStep::PrimaryIndex) {
                if (!t.findIndex(QString())) {
                    // Unlike the ID case, the lists are not cleared: the existing columns stay in
                    // them, and the rebuilt table has those plus the primary index.
                    if (exists && !copy) makeCopy();
                    t.indexDefs << primary;
                }
            } else if (!t.findIndex(s.name)) {
                // With a copy the table is about to be made anew from the
                // definitions, so the index goes into them.
                if (exists && !copy)
                    AddIndexToDB(t, s.name, s.name);
                else
                    t.indexDefs << IndexDef{s.name, s.name, platform::ixCaseInsensitive};
            }
        }
        if (copy || !exists) {
            t.createTable();
            if (copy) {
                t.appendRowsFrom(*copy);
                copy.reset();
            }
        }
        t.close();
    }

    // A table seeded from a store is almost always one just made, so the
    // inserts go first (a row there already is updated instead); one
    // statement of each kind serves the whole store, within the table's
    // transaction.
    void copyStore(SourceStore store, RecordWriter writer) {
        src_.ForEachRecord(store, [&](platform::ByteView r) {
            // The number at offset 0 takes two bytes, so a shorter record cannot be read; number 0
            // is an empty or deleted record.
            if (r.size() >= 2 && r.u16(0) != 0) writer(data_.qryGeneral, r, 0, SaveOrder::InsertFirst);
        });
    }

    // Runs inside the table's transaction, so an exception leaves neither table nor rows, and the
    // next start creates and seeds both.
    void seed(Seeding s) {
        platform::LocalQuery& q = data_.qryGeneral;
        switch (s) {
        case Seeding::None: break;
        case Seeding::ToolButtons: src_.AddDefaultToolButtons(q, src_.KitchenMonitorAvailable()); break;
        case Seeding::SeatConfigItems:
            // item keeps its default SeatConfigItemID, and the call inserts only when no row has
            // that ID.
            for (const char* d : {"Section", "Row", "Seat"}) {
                SeatConfig item;
                item.Description = QString::fromLatin1(d);
                SetSeatConfigItemDescriptionInDB(q, item);
            }
            break;
        case Seeding::Customers: copyStore(SourceStore::Customer, SaveCustomerToDB); break;
        case Seeding::MemberTypes: copyStore(SourceStore::MemberType, SaveMemberTypeToDB); break;
        case Seeding::PLUs: {
            PLURowsToDB rows;
            src_.ForEachRecord(SourceStore::PLU, [&](platform::ByteView r) {
                if (r.size() >= 2 && r.u16(0) != 0) rows.addKept(q, r);
            });
            rows.write(q);
            break;
        }
        case Seeding::Tills: copyStore(SourceStore::Till, SaveTillToDB); break;
        case Seeding::Groups: copyStore(SourceStore::Group, SaveGroupToDB); break;
        case Seeding::Locations: copyStore(SourceStore::Area, SaveLocationToDB); break;
        case Seeding::Categories: copyStore(SourceStore::Category, SaveCategoryToDB); break;
        case Seeding::Media:
            copyStore(SourceStore::Media, SaveMediaToDB);
            // The tax rows follow the store's own media, so where both carry a number in the tax
            // range the tax row is written last.
            taxMedia();
            break;
        case Seeding::PriceLevels: priceLevels(); break;
        }
    }

    void taxMedia() {
        WriteTaxMediaToDB(data_.qryGeneral, [&](uint16_t n) { return src_.FindRecord(SourceStore::Tax, n); });
    }

    void priceLevels() {
        // These names take levels 0 to 11 and discount type n takes 20 + n, so the two sets cannot
        // meet: type 3 is saved as level 23.
        WritePriceLevelNamesToDB(data_.qryGeneral, src_.SettingsBlock(), 0);
        src_.ForEachRecord(SourceStore::DiscountType, [&](platform::ByteView r) {
            // 35 bytes is the end of the last field read, the two bytes at offset 33.
            if (r.size() < 35 || r.u16(0) == 0) return;
            SavePLVToDB(data_.qryGeneral, r.text(4, 21), 0, int(r.u16(0)) + 20, 0, float(r.f64(25)), int(r.u16(33)));
        });
    }

    LocalData& data_;
    LocalTableSources& src_;
};

// The mark of a checked database: a hash of the definitions the start checks
// against and of the engine's own text of every table they define and of
// those tables' indexes, kept in the file's user version. A start that finds
// the mark it would make has nothing to check: any change to a defined
// table's columns or indexes changes its text, a change to the definitions
// changes them, and a file put in the folder brings its own mark. Never 0,
// the value of a file no start has checked.
int32_t checkedMark(platform::LocalDatabase& db, bool analysis) {
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    // Bit 16 is set in numbers and in no 16-bit character, so the number 65 enters as 65601 and
    // cannot pass for the letter A, which enters as 65.
    const auto number = [&h](uint32_t n) { h = (h ^ (n | 0x10000u)) * 1099511628211ULL; };
    const auto add = [&h](const QString& text) {
        for (const QChar c : text) h = (h ^ c.unicode()) * 1099511628211ULL;
        // The closing 0xFFFF keeps neighbouring texts apart: "ab" then "c" gives a different
        // sequence from "a" then "bc".
        h = (h ^ 0xFFFFu) * 1099511628211ULL;
    };
    std::set<QString> defined;
    // The edition decides which definitions take part, so it goes into the mark itself.
    add(analysis ? QStringLiteral("analysis") : QStringLiteral("standard"));
    for (const TableDefinition& def : LocalTableDefinitions()) {
        if (def.analysisEdition && !analysis) continue;
        // SQLite ignores case in table names, so both sides are compared in lower case.
        defined.insert(def.name.toLower());
        add(def.name);
        number(uint32_t(def.seeding));
        for (const TableStep& st : def.steps) {
            number(uint32_t(st.kind));
            add(st.name);
            number(uint32_t(st.type));
            number(uint32_t(st.size));
            number(st.convert ? 1 : 0);
        }
    }
    // The hash depends on the order of the rows; without ORDER BY the same tables could give
    // different marks.
    const QList<QVariantList> rows =
        db.statement(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                    "WHERE type IN ('table', 'index') ORDER BY type, name"))
            .allRows();
    for (const QVariantList& r : rows) {
        // For an index tbl_name is the table it belongs to, for a table its own name, so one test
        // covers both. Tables outside the definitions leave the mark alone.
        if (r.size() < 4 || !defined.count(r[2].toString().toLower())) continue;
        add(r[0].toString());
        add(r[1].toString());
        add(r[3].toString());
    }
    // Folds the upper half into the lower and clears the top bit, so the mark fits the signed
    // 32-bit user version and is not negative.
    const auto mark = int32_t(uint32_t(h ^ (h >> 32)) & 0x7FFFFFFF);
    return mark == 0 ? 1 : mark;
}

// No row counts as 0, which checkedMark does not return, so the tables are then checked.
int32_t storedMark(platform::LocalDatabase& db) {
    QVariantList row;
    return db.statement(QStringLiteral("PRAGMA user_version")).firstRow(row) && !row.isEmpty() ? row[0].toInt() : 0;
}

} // namespace

bool UpgradeLocalTables(LocalData& data, LocalTableSources& sources) {
    // Below or above level 3, definitions marked analysisEdition are neither hashed nor checked.
    const bool analysis = sources.EditionLevel() == 3;
    try {
        if (storedMark(data.Database1) == checkedMark(data.Database1, analysis)) return true;
    } catch (const std::exception&) {
        // Checked table by table below, where a failure is reported.
    }
    // The counter runs for the life of the program, so only the difference tells about this call.
    const int reportsBefore = reportsMade;
    Upgrader up(data, sources);
    for (const TableDefinition& def : LocalTableDefinitions()) {
        if (def.analysisEdition && !analysis) continue;
        try {
            // When handle throws, tx goes without a commit, which undoes this table alone; the
            // tables before it are already committed.
            platform::LocalTransaction tx(data.Database1);
            up.handle(def);
            tx.commit();
        } catch (const std::exception& e) {
            const auto* le = dynamic_cast<const LocalTableError*>(&e);
            report(QStringLiteral("Exception in FormCreate ") + (le ? le->message() : QString::fromLocal8Bit(e.what())));
            return false;
        }
    }
    if (reportsMade != reportsBefore) return true;
    try {
        // Computed again, because the steps above may have changed the tables' text since the
        // first comparison.
        data.Database1.exec(QStringLiteral("PRAGMA user_version = %1").arg(checkedMark(data.Database1, analysis)));
    } catch (const std::exception&) {
        // Unmarked, the next start checks every table again.
    }
    return true;
}

} // namespace localdb
