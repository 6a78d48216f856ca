#pragma once
// SQL line lists: one statement (or one clause of it) as lines of text with
// "?" markers, and the values bound to those markers in order. The server
// sees the lines with the values bound; Literal() writes the values into
// the lines in their T-SQL form for logs, messages and golden tests.
//
//   TWhereSQLStrings::Format  conditions A, B become "WHERE ", "  A",
//                             "  AND B"; an empty list stays empty.
//   TSelectSQLStrings::Format a "," after every line but the last.
//
// A list may be refused (Refuse): an outside value could not be placed in
// it safely, for example an ID list holding anything but digits and commas.
// A refused statement is never run. Plain values, one owner, one thread.

#include <QString>
#include <QStringList>

#include "framework/db/sqlvalue.h"

namespace framework::bo {

using framework::db::TSqlValue;
using framework::db::TSqlValues;

class TSQLStrings {
public:
    virtual ~TSQLStrings() = default;

    QStringList Lines;
    TSqlValues Values;

    // A line and the values of its "?" markers.
    void Add(const QString& line, const TSqlValues& values = {});
    // The line "?" bound to one value (a value list entry).
    void AddValue(const TSqlValue& value) {
        Lines << QStringLiteral("?");
        Values.push_back(value);
    }
    void Insert(int index, const QString& line) { Lines.insert(index, line); }
    // Appends another list's lines and values (and its refusal).
    void Append(const TSQLStrings& other);
    void Clear();
    int Count() const { return int(Lines.size()); }
    bool IsEmpty() const { return Lines.isEmpty(); }

    void Refuse(const QString& reason);
    bool IsRefused() const { return !refusal_.isEmpty(); }
    const QString& Refusal() const { return refusal_; }

    // The lines joined with line breaks, as sent.
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
    // The lines with each value written in.
    QStringList Literal() const;
    QString LiteralText() const { return Literal().join(QLatin1Char('\n')); }

    virtual void Format() {}

private:
    QString refusal_;
};

class TWhereSQLStrings : public TSQLStrings {
public:
    void Format() override;
};

class TSelectSQLStrings : public TSQLStrings {
public:
    void Format() override;
};

// An identifier list: decimal integers separated by commas, no blanks, at
// least one number, each within 64 bits. Empty entries ("1,,2") are allowed
// and skipped.
bool IsIDList(const QString& list);
// The numbers of a valid list (nothing for an invalid one).
QList<qint64> IDListNumbers(const QString& list);

} // namespace framework::bo
