/*
 * Builds Paradox tables on disk from rows held in memory. A sale folder passes each of its row
 * lists to one writer together with a fixed column list, and the writer creates the file through
 * pxlib and inserts the rows in order. The column list gives the type pxlib is told, while the
 * value's own kind decides which union member is filled, so rows must follow the columns in order
 * and kind. Failures are reported as false.
 */
#include "tests/dataaccess/paradoxwriter.h"

#include <cstring>
// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}
#include <QDir>
#include <QFile>

namespace paradoxtest {

bool WriteTable(const QString& file, const std::vector<TColumn>& columns, const TRows& rows) {
    PX_boot();
    pxdoc_t* p = PX_new();
    if (!p)
        return false;
    auto* fields = static_cast<pxfield_t*>(p->malloc(p, columns.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(p, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = 0;
    }
    // Starts without the file, so no records of an earlier table stay in it; the result is ignored
    // because the file need not exist.
    QFile::remove(file);
    if (PX_create_file(p, fields, int(columns.size()), QFile::encodeName(file).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(p);
        return false;
    }
    bool ok = true;
    for (const std::vector<TValue>& row : rows) {
        auto** values = static_cast<pxval_t**>(p->malloc(p, row.size() * sizeof(pxval_t*), "values"));
        for (size_t i = 0; i < row.size(); ++i) {
            const TValue& v = row[i];
            if (v.kind == TValue::Stamp) {
                const QDate d = v.stamp.date();
                const QTime t = v.stamp.time();
                values[i] = PX_make_timestamp(p, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
                continue;
            }
            values[i] = static_cast<pxval_t*>(p->malloc(p, sizeof(pxval_t), "value"));
            values[i]->isnull = 0;
            values[i]->type = columns[i].type;
            // A pxfNumber column needs 2.0 rather than 2: a plain 2 has kind Int and fills lval,
            // not dval.
            if (v.kind == TValue::Int)
                values[i]->value.lval = v.i;
            else if (v.kind == TValue::Float)
                values[i]->value.dval = v.f;
            else {
                values[i]->value.str.val = PX_strdup(p, v.text);
                values[i]->value.str.len = int(std::strlen(v.text));
            }
        }
        // After a refused record the remaining rows are still built but not inserted, and the
        // table is closed as usual.
        ok = ok && PX_insert_record(p, values) >= 0;
    }
    PX_close(p);
    PX_delete(p);
    return ok;
}

const std::vector<TColumn>& HeaderColumns() {
    // SaleID is text here and a long in the item and media tables: a header row gives "17" where
    // an item row gives 17.
    static const std::vector<TColumn> c = {
        {"ID", pxfLong, 4}, {"DateTime", pxfTimestamp, 8}, {"SaleID", pxfAlpha, 20}, {"LocationID", pxfLong, 4}};
    return c;
}
const std::vector<TColumn>& ItemColumns() {
    static const std::vector<TColumn> c = {{"SaleID", pxfLong, 4},
                                           {"PriceLevel", pxfLong, 4},
                                           {"PLU", pxfLong, 4},
                                           {"Quantity", pxfNumber, 8},
                                           {"LinePrice", pxfNumber, 8}};
    return c;
}
const std::vector<TColumn>& MediaColumns() {
    static const std::vector<TColumn> c = {{"SaleID", pxfLong, 4}, {"MediaID", pxfLong, 4}, {"Amount", pxfNumber, 8}};
    return c;
}

bool TSaleFolder::Write(const QString& folder, bool withItems, bool withMedia) const {
    if (!QDir().mkpath(folder))
        return false;
    bool ok = WriteTable(folder + "/OVtblSaleHeader.db", HeaderColumns(), headers);
    // The call stands before "&& ok" so that a failed table does not keep the later ones from
    // being written.
    if (withItems)
        ok = WriteTable(folder + "/OVtblSaleItems.db", ItemColumns(), items) && ok;
    if (withMedia)
        ok = WriteTable(folder + "/OVtblSaleMedia.db", MediaColumns(), media) && ok;
    return ok;
}

} // namespace paradoxtest
