#pragma once
// Record writers of the local tables: free functions that take the query to
// run on and a record (a byte view at the record's stored layout) or a few
// values, and answer true or false. They report nothing: any database error
// ends the writer with false, and statements already run stay done. They
// open no transaction, so each statement takes effect within whatever
// transaction the caller holds. The query is left closed and unprepared with
// the SQL text of the last statement.
//
// Delete-or-save: a record whose number (first field) is 0 stands for a
// deleted one and deletes the row of the ID argument; otherwise the row of the
// record's number is updated, and inserted when the update changed no row.
// A table being filled afresh (first start-up) asks for the insert first:
// the update then runs only for a number the table holds already, so the
// rows come out the same either way.
//
// Every value is bound (numbers, texts, date-times); texts are cut to their
// column's size. Statements are compiled once per connection (see
// platform::LocalStatement) and their values bound by position. Main thread
// only, like the query objects passed in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "platform/bytes.h"
#include "platform/localtables.h"

namespace localdb {

using platform::ByteView;
using platform::LocalQuery;

// Record fields the mirror tables take, at their stored offsets.
namespace mirror {
constexpr size_t PluNumber = 0, PluDescription = 6, PluDescriptionWidth = 20, PluCategory = 26, PluPrices = 64,
                 PluCost = 264, PluBarcode = 268, PluBarcodeWidth = 300;
constexpr size_t CategoryNumber = 0, CategoryDescription = 3, CategoryDescriptionWidth = 17, CategoryInstruction = 21,
                 CategoryGroup = 32;
constexpr size_t GroupNumber = 0, GroupName = 3, GroupNameWidth = 17;
constexpr size_t TillId = 0, TillName = 2, TillNameWidth = 17;
constexpr size_t AreaNumber = 0, AreaName = 3, AreaNameWidth = 17;
constexpr size_t MediaNumber = 0, MediaName = 2, MediaNameWidth = 18;
constexpr size_t MemberTypeNumber = 0, MemberTypeName = 4, MemberTypeNameWidth = 21;
constexpr size_t CustomerNumber = 0, CustomerName = 6, CustomerNameWidth = 17, CustomerAddress = 23,
                 CustomerAddressWidth = 101, CustomerPhoneH = 124, CustomerPhoneW = 145, CustomerPhoneWidth = 21,
                 CustomerMember = 166, CustomerMemberNumber = 172, CustomerMemberType = 184,
                 CustomerAccountHolder = 186, CustomerLimit = 196, CustomerBalance = 200, CustomerPoints = 288;
} // namespace mirror

// Which statement a save runs first.
enum class SaveOrder { UpdateFirst, InsertFirst };

bool SavePLUToDB(LocalQuery& q, ByteView prod, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);

// A whole PLU store written into tblPLU: the rows come out as
// SavePLUToDB(q, r, 0, SaveOrder::InsertFirst) for each record added, in
// turn, makes them (a number given twice keeps the later record's values),
// and go in one statement that reads them all. A record too short for its
// fields is written (and fails) on its own as it is added. When the
// statement fails, each row is tried on its own, as its writer would.
class PLURowsToDB {
public:
    void add(LocalQuery& q, ByteView prod);
    // As add(), for a record whose bytes stay as they are until write()
    // has ended: they are read where they are, not copied.
    void addKept(LocalQuery& q, ByteView prod);
    // Writes the rows added; answers false when any failed.
    bool write(LocalQuery& q);

private:
    // The bytes of a record the row is made of: every field lies within
    // the barcode's end.
    static constexpr size_t RowBytes = mirror::PluBarcode + mirror::PluBarcodeWidth;
    size_t rows() const { return records_.size(); }
    const uint8_t* record(size_t row) const { return records_[row]; }
    // The records added, in turn; those add() copied are kept in `copies_`.
    std::vector<const uint8_t*> records_;
    std::vector<std::unique_ptr<uint8_t[]>> copies_;
    class Feed;
};
bool SaveCategoryToDB(LocalQuery& q, ByteView category, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveGroupToDB(LocalQuery& q, ByteView group, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveTillToDB(LocalQuery& q, ByteView till, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveLocationToDB(LocalQuery& q, ByteView area, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveMediaToDB(LocalQuery& q, ByteView media, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveMemberTypeToDB(LocalQuery& q, ByteView memberType, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
bool SaveCustomerToDB(LocalQuery& q, ByteView customer, int32_t id, SaveOrder order = SaveOrder::UpdateFirst);
// Level 0 deletes the row deleteId. A negative alias leaves the stored alias
// as it is on update; an insert then stores 0.
bool SavePLVToDB(LocalQuery& q, const QString& description, int32_t alias, int32_t level, int32_t deleteId,
                 float percentage, int32_t priceLevel);
// Change the rows of one member (by member number); never insert. True also
// when no row carries the number.
bool SetCustomerPointsInDB(LocalQuery& q, int32_t memberNumber, double points);
bool SetCustomerBalanceInDB(LocalQuery& q, int32_t memberNumber, double balance);

bool ClearPLUsInDB(LocalQuery& q);
bool ClearCategoriesInDB(LocalQuery& q);
bool ClearGroupsInDB(LocalQuery& q);
bool ClearTillsInDB(LocalQuery& q);
bool ClearLocationsInDB(LocalQuery& q);
bool ClearMediaInDB(LocalQuery& q);
bool ClearMemberTypesInDB(LocalQuery& q);
bool ClearCustomersInDB(LocalQuery& q);

// ---- the shared execution step, for the other writers of this folder

// A column and its value for a statement.
struct ColumnValue {
    QString column;
    QVariant value;
};
// A double as the two-decimal literal would store it (six for ingredient cost).
double Fixed(double v, int decimals = 2);

// The update and the insert of a fixed set of columns of one table, their
// texts put together once; the values go by position, in the columns' order.
class RowStatements {
public:
    // An empty key column: the insert only.
    RowStatements(const QString& table, const QStringList& columns, const QString& keyColumn = QStringLiteral("ID"));
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    const QString& keyColumn() const { return keyColumn_; }
    qsizetype size() const { return columns_.size(); }
    // update <table> set <column> = ?1, ... where <keyColumn> = ?<size + 1>
    const QStringList& updateLines() const { return updateLines_; }
    const QString& updateText() const { return updateText_; }
    // insert into <table> (<columns>) values (?1, ...)
    const QStringList& insertLines() const { return insertLines_; }
    const QString& insertText() const { return insertText_; }

private:
    QString table_, keyColumn_;
    QStringList columns_, updateLines_, insertLines_;
    QString updateText_, insertText_;
};

// The execution step of every writer: the statement of the text compiled on
// the calling thread's connection (once), the values bound, run for the
// query, whose SQL text is then the statement's lines. Binds are by name
// (":id"); a name the text does not give is left alone and a parameter given
// no value runs as null. Throws on any error.
void RunStatement(LocalQuery& q, const QStringList& lines, const QList<ColumnValue>& binds = {});
// Ends a writer: the query closed and unprepared.
void FinishQuery(LocalQuery& q);
// update <table> set ... where <keyColumn> = key; answers rows changed.
// `values` holds one value per column of `row`.
int UpdateRow(LocalQuery& q, const RowStatements& row, const QVariantList& values, const QVariant& key);
// Answers false (and stores nothing) when conflicts are answered and the
// row's key is taken already.
bool InsertRow(LocalQuery& q, const RowStatements& row, const QVariantList& values,
               platform::LocalStatement::KeyConflict onConflict = platform::LocalStatement::KeyConflict::Fail);
// The same for columns named at the call (their shape is kept per thread).
int UpdateRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values, const QString& keyColumn,
              const QVariant& key);
void InsertRow(LocalQuery& q, const QString& table, const QList<ColumnValue>& values);
// Runs body; any exception gives false. The query is always finished.
template <class F>
bool Writer(LocalQuery& q, F&& body) {
    bool ok = false;
    try {
        ok = body();
    } catch (const std::exception&) {
        ok = false;
    }
    FinishQuery(q);
    return ok;
}

} // namespace localdb
