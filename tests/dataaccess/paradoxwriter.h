#pragma once
// Paradox tables as an Orvane store writes them, made with pxlib for the
// tests: the three tables of a sale folder, one row per vector.
#include <vector>
#include <QDateTime>
#include <QString>

namespace paradoxtest {

struct TColumn {
    const char* name;
    char type; // pxlib's field type
    int length;
};

// One value of a record: an integer, a float, a text or a timestamp.
struct TValue {
    enum { Int, Float, Text, Stamp } kind;
    long i = 0;
    double f = 0;
    const char* text = "";
    QDateTime stamp;
    TValue(int v) : kind(Int), i(v) {}
    TValue(double v) : kind(Float), f(v) {}
    TValue(const char* v) : kind(Text), text(v) {}
    TValue(const QDateTime& v) : kind(Stamp), stamp(v) {}
};
using TRows = std::vector<std::vector<TValue>>;

// False when pxlib refused the table or a record.
bool WriteTable(const QString& file, const std::vector<TColumn>& columns, const TRows& rows);

const std::vector<TColumn>& HeaderColumns();
const std::vector<TColumn>& ItemColumns();
const std::vector<TColumn>& MediaColumns();

// A sale folder: header rows {ID, DateTime, SaleID, LocationID}, item rows
// {SaleID, PriceLevel, PLU, Quantity, LinePrice}, media rows {SaleID,
// MediaID, Amount}.
struct TSaleFolder {
    TRows headers, items, media;
    bool Write(const QString& folder, bool withItems = true, bool withMedia = true) const;
};

} // namespace paradoxtest
