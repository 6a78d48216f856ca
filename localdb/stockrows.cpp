/*
 * Keeps ingredients, transfers and quantities on hand by running SQL on the caller's query inside
 * Writer, which turns the outcome into true or false. Saves try an update first and insert when it
 * touched no row, so callers need not know whether a row exists. A new transfer has to be saved
 * before its items, because they store its ID. ApplyTransferItemQOH moves the quantities, and for
 * a stock count it has to run before the item is saved, or the variance misses the table.
 */
#include "localdb/stockrows.h"

#include <cmath>
#include "localdb/writers.h"

namespace localdb {

bool SaveIngredientToDB(LocalQuery& q, const IngredientStruct& g, int32_t id) {
    return Writer(q, [&] {
        // The delete goes by the id argument, the save below by the struct's own ID.
        if (g.Deleted) {
            RunStatement(q, {"delete from tblIngredients", "where ID = :id"}, {{"id", id}});
            return true;
        }
        const QList<ColumnValue> values{{"ID", int(g.ID)},
                                        {"Name", g.Name.left(100)},
                                        {"UnitLabel", g.UnitLabel.left(100)},
                                        {"Cost", Fixed(g.Cost, 6)},
                                        {"TransferLabel", g.TransferLabel.left(100)},
                                        {"TransferUnits", g.TransferUnits}};
        if (UpdateRow(q, "tblIngredients", values, "ID", int(g.ID)) == 0) InsertRow(q, "tblIngredients", values);
        return true;
    });
}

// One body for movements and counts, which differ only in the set clause: with 10 on hand and a
// quantity of 3, add gives 13 and set gives 3.
static bool changeQOH(LocalQuery& q, int32_t location, int32_t ingredient, int32_t quantity, uint8_t deleteFlag,
                      bool add) {
    return Writer(q, [&] {
        const QList<ColumnValue> key{{"loc", location}, {"ing", ingredient}};
        if (deleteFlag) {
            RunStatement(q, {"delete from tblQOH", "where LocationID = :loc and IngredientID = :ing"}, key);
            return true;
        }
        QList<ColumnValue> binds = key;
        binds << ColumnValue{"qty", quantity};
        RunStatement(q,
                     {"update tblQOH", add ? "set QOH = QOH + :qty" : "set QOH = :qty",
                      "where LocationID = :loc and IngredientID = :ing"},
                     binds);
        // No row counts as nothing on hand, so the quantity itself is the starting value in both
        // modes: a first movement of -3 creates a row holding -3.
        if (q.RowsAffected() == 0)
            InsertRow(q, "tblQOH", {{"LocationID", location}, {"IngredientID", ingredient}, {"QOH", quantity}});
        return true;
    });
}

bool AddQOHInDB(LocalQuery& q, int32_t location, int32_t ingredient, int32_t quantity, uint8_t deleteFlag) {
    return changeQOH(q, location, ingredient, quantity, deleteFlag, true);
}

bool SetQOHInDB(LocalQuery& q, int32_t location, int32_t ingredient, int32_t quantity, uint8_t deleteFlag) {
    return changeQOH(q, location, ingredient, quantity, deleteFlag, false);
}

// One statement lowers all the recipe's ingredients. The product is cut, not the factors: 1.5 sold
// with a recipe quantity of 3 is 4.5 and takes off 4. The recipe test in the where clause is
// needed too, since for other ingredients the subquery is null and would turn their QOH into null.
bool DeductRecipeFromQOH(LocalQuery& q, float quantity, int32_t location, int32_t plu) {
    // Every sold item runs it: its text and names are made once.
    static const QStringList lines = {
        QStringLiteral("update tblQOH set QOH = QOH - cast((:qty * (select Quantity from tblRecipeItems R where "
                       "R.PLUID = :plu and R.IngredientID = tblQOH.IngredientID)) as Integer)"),
        QStringLiteral("where LocationID = :loc and IngredientID in (select IngredientID from tblRecipeItems where "
                       "PLUID = :plu2)")};
    // The engine numbers the names in the order the text first gives them
    // (:qty 1, :plu 2, :loc 3, :plu2 4): bound by those numbers, no name is
    // looked up per run.
    static const QString text = lines.join(QLatin1Char('\n'));
    return Writer(q, [&] {
        q.ExecCached(text, lines, [&](platform::LocalStatement& s) {
            // These numbers have to follow any reordering of the names in the text. The PLU is
            // bound twice because :plu and :plu2 are separate parameters.
            s.bind(1, Fixed(double(quantity), 6));
            s.bind(2, int(plu));
            s.bind(3, int(location));
            s.bind(4, int(plu));
        });
        // False need not mean an error: a PLU without a recipe, or a location with no row for its
        // ingredients, gives it too.
        return q.RowsAffected() > 0;
    });
}

bool SelectRecipeItemsFromDB(LocalQuery& q, const TQOHUpdateStruct& line, const TransferData& transfer,
                             std::vector<TransferItemStruct>& items) {
    return Writer(q, [&] {
        bool ok = false;
        int multiplier = line.Multiplier.trimmed().toInt(&ok);
        // Text that is no whole number counts as 1, just as empty text does.
        if (!ok) multiplier = 1;
        q.clear();
        q.add("select * from tblRecipeItems where PLUID = :plu order by ID");
        q.bind("plu", line.PLU);
        q.Close();
        if (!q.prepared()) q.Prepare();
        q.Open();
        for (; !q.eof(); q.Next()) {
            TransferItemStruct item;
            item.Active = 1;
            // With ID 0, SaveTransferItemToDB inserts the item as a new row.
            item.ID = 0;
            item.TransferID = transfer.ID;
            item.IngredientID = q.field("IngredientID").toInt();
            // Cut once, after the whole product: 2 x 1.5 x 0.5 is 1.5 and gives 1, where cutting
            // 1.5 x 0.5 first would give 0.
            item.Quantity = int32_t(std::trunc(double(multiplier) * double(line.Quantity) * q.field("Quantity").toDouble()));
            item.Variance = 0;
            items.push_back(item);
        }
        return true;
    });
}

int32_t SaveTransferToDB(LocalQuery& q, const TransferData& t) {
    int32_t result = 0;
    const bool ok = Writer(q, [&] {
        // result is set only after a commit, so the paths that leave early return 0.
        platform::LocalTransaction tx(q.database());
        if (t.Active == 0) {
            RunStatement(q, {"delete from tblTransfer", "where ID = :id"}, {{"id", t.ID}});
            RunStatement(q, {"delete from tblTransferItem", "where TransferID = :id"}, {{"id", t.ID}});
            tx.commit();
            result = t.ID;
            return true;
        }
        // Date-times to whole seconds, as the stored literal would hold them.
        QDateTime when = platform::fromDateTimeValue(t.DateTime);
        // Takes off the millisecond part: 12:30:15.750 becomes 12:30:15.000.
        when = when.addMSecs(-when.time().msec());
        // ID is left out, so a new row gets its number from the auto-increment column.
        const QList<ColumnValue> values{{"DateTime", when},
                                        {"ToLocationID", t.ToLocationID},
                                        {"FromLocationID", t.FromLocationID},
                                        {"Code", t.Code.left(50)},
                                        {"ClerkID", t.ClerkID},
                                        {"State", t.State},
                                        {"Stocktake", int(t.Stocktake)},
                                        {"Notes", t.Notes.left(255)}};
        int32_t id = t.ID;
        if (id == 0) {
            InsertRow(q, "tblTransfer", values);
            // The row this call inserted, whatever else was added since.
            id = int32_t(q.lastInsertId().toLongLong());
        } else if (UpdateRow(q, "tblTransfer", values, "ID", id) == 0) {
            // A transfer whose row has gone comes back under its own number,
            // so the items that carry that number stay its items.
            QList<ColumnValue> again{{"ID", id}};
            again << values;
            InsertRow(q, "tblTransfer", again);
        }
        if (id <= 0) return false;
        tx.commit();
        result = id;
        return true;
    });
    return ok ? result : 0;
}

bool SaveTransferItemToDB(LocalQuery& q, const TransferItemStruct& item) {
    return Writer(q, [&] {
        if (item.Active == 0 || item.IngredientID == 0) {
            // An item to be deleted that has no row needs no statement and still succeeds.
            if (item.ID != 0) RunStatement(q, {"delete from tblTransferItem", "where ID = :id"}, {{"id", item.ID}});
            return true;
        }
        const QList<ColumnValue> values{{"TransferID", item.TransferID},
                                        {"IngredientID", item.IngredientID},
                                        {"Quantity", item.Quantity},
                                        {"Variance", item.Variance}};
        // The insert carries no ID, so the row is given a new number, which the caller does not
        // get back through the const item.
        if (item.ID == 0 || UpdateRow(q, "tblTransferItem", values, "ID", item.ID) == 0)
            InsertRow(q, "tblTransferItem", values);
        return true;
    });
}

int32_t GetTransferItemQOH(LocalQuery& q, int32_t location, int32_t ingredient) {
    int32_t qoh = 0;
    // Writer's result is not used: a failed read leaves qoh at 0, which the caller cannot tell
    // from a missing row.
    Writer(q, [&] {
        q.clear();
        q.add("select QOH from tblQOH where LocationID = :loc and IngredientID = :ing");
        q.bind("loc", location);
        q.bind("ing", ingredient);
        q.Open();
        if (!q.eof()) qoh = q.field(0).toInt();
        return true;
    });
    return qoh;
}

bool ApplyTransferItemQOH(LocalQuery& q, const TransferData& t, TransferItemStruct& item) {
    if (t.Stocktake) {
        // The old quantity has to be read before SetQOHInDB overwrites it, or the variance would
        // be 0. A count of 7 with 10 on hand gives -3.
        item.Variance = item.Quantity - GetTransferItemQOH(q, t.FromLocationID, item.IngredientID);
        return SetQOHInDB(q, t.FromLocationID, item.IngredientID, item.Quantity, 0);
    }
    // When the destination cannot be raised, the source is left as it was.
    if (t.ToLocationID != 0 && !AddQOHInDB(q, t.ToLocationID, item.IngredientID, item.Quantity, 0)) return false;
    if (t.FromLocationID != 0) return AddQOHInDB(q, t.FromLocationID, item.IngredientID, -item.Quantity, 0);
    return true;
}

QString IncrementTransferCode(const QString& code) {
    if (code.isEmpty()) return code;
    QString out = code;
    bool carry = true;
    // Runs leftwards while a carry is pending. Characters other than plain letters and digits are
    // passed over with the carry kept: "A-9" becomes "B-0".
    for (qsizetype i = out.size() - 1; i >= 0 && carry; --i) {
        const QChar c = out[i];
        if ((c >= 'a' && c <= 'y') || (c >= 'A' && c <= 'Y') || (c >= '0' && c <= '8')) {
            out[i] = QChar(c.unicode() + 1);
            carry = false;
        } else if (c == 'z') {
            out[i] = 'a';
        } else if (c == 'Z') {
            out[i] = 'A';
        } else if (c == '9') {
            out[i] = '0';
        }
    }
    // The carry ran off the front, so the code grows by one character of the kind it starts with:
    // "99" is "00" by now and becomes "100", "zz" becomes "aaa".
    if (carry) {
        const QChar first = code[0];
        if (first >= 'a' && first <= 'z') out.prepend('a');
        else if (first >= 'A' && first <= 'Z') out.prepend('A');
        else if (first >= '0' && first <= '9') out.prepend('1');
    }
    // Reached unchanged when the code has no plain letter or digit: "--" becomes "1--", so the
    // result still differs.
    if (out == code) out = QStringLiteral("1") + code;
    return out;
}

QString NextTransferCode(LocalQuery& q) {
    QString code = QStringLiteral("1");
    Writer(q, [&] {
        q.clear();
        q.add("select Code from tblTransfer order by ID desc limit 1");
        q.Open();
        // Newest means the highest ID, not the latest DateTime. An empty code on that row gives an
        // empty result.
        if (!q.eof()) code = IncrementTransferCode(q.field(0).toString());
        return true;
    });
    return code;
}

} // namespace localdb
