#pragma once
// A select over the local tables read forward only, straight on the engine:
// no row is copied into variants or kept after it is read. For reads of many
// rows on the main thread (a day of clock records), where the general query
// costs more than the rows themselves.
//
//     platform::LocalRows rows(db, "select ID, Name from T where At >= :from");
//     rows.bind(":from", QDateTime(...));
//     while (rows.next()) use(rows.integer(0), rows.text(1));
//
// Values are bound as the general query stores them (a date-time as its ISO
// text, a bool as 0 or 1, a null text as an empty one); a name the text does
// not give is ignored, one left unbound reads as null. The database's fault
// hook sees the text before the run. Every failure throws LocalTableError
// with the engine's message. The statement is compiled on the calling
// thread's connection and used on that thread only; it holds its read until
// it is destroyed or has read its last row.

#include <cstdint>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include "platform/localtables.h"

namespace platform {

// Compiles the one statement of the text on the handle (flags as
// sqlite3_prepare_v3 takes them); throws LocalTableError with the engine's
// message, or when the text holds no statement or more than one.
sqlite3_stmt* PrepareOneLocalStatement(sqlite3* handle, const QString& text, unsigned flags = 0);

class LocalRows {
public:
    LocalRows(LocalDatabase& db, const QString& text);
    ~LocalRows();
    LocalRows(const LocalRows&) = delete;
    LocalRows& operator=(const LocalRows&) = delete;

    void bind(const QString& name, const QVariant& value);

    // The next row (the first at the first call); false after the last.
    bool next();

    // The current row's column c (from 0), converted as the engine converts.
    bool isNull(int c) const;
    int32_t integer(int c) const;
    double real(int c) const;
    QString text(int c) const;
    // The column's UTF-8 bytes, valid until the next call on this object.
    QByteArrayView utf8(int c) const;

private:
    void check(int rc) const;
    LocalDatabase& db_;
    QString text_;
    sqlite3* handle_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
};

} // namespace platform
