#pragma once
// A value bound to a statement, with the written form it takes in the T-SQL
// text that logs and messages show. The server never sees that text for a
// bound statement: the dialect binds the value itself.
//
// Written forms, whatever the locale: integers in decimal; general floats
// with up to 15 significant digits and "."; two-place floats with exactly two
// decimals; date-times as 'dd mmm yyyy hh:nn:ss' with English month names;
// texts single-quoted with quotes doubled; flags 0/1; Booleans 'Y'/'N'.

#include <vector>
#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/datetime.h"

namespace framework::db {

class TSqlDialect;

enum class TArgForm { Integer, GeneralFloat, TwoPlaceFloat, DateTime, Text, Flag, Boolean, Constant, IntegerText, Blob, Null };

struct TSqlValue {
    TArgForm form = TArgForm::Null;
    QVariant value;
};
using TSqlValues = std::vector<TSqlValue>;

inline TSqlValue SqlInt(qint64 v) { return {TArgForm::Integer, QVariant::fromValue(v)}; }
inline TSqlValue SqlFloat(double v) { return {TArgForm::GeneralFloat, v}; }
inline TSqlValue SqlFloat2(double v) { return {TArgForm::TwoPlaceFloat, v}; }
inline TSqlValue SqlDate(platform::TDateTime v) { return {TArgForm::DateTime, v}; }
inline TSqlValue SqlText(const QString& v) { return {TArgForm::Text, v}; }
inline TSqlValue SqlFlag(bool v) { return {TArgForm::Flag, v}; }
inline TSqlValue SqlBool(bool v) { return {TArgForm::Boolean, v}; }
// Written as it stands (a constant of the statement's own, never outside text).
inline TSqlValue SqlConst(const QString& v) { return {TArgForm::Constant, v}; }
// An integer written as a text literal of its digits.
inline TSqlValue SqlIntText(qint64 v) { return {TArgForm::IntegerText, QVariant::fromValue(v)}; }
inline TSqlValue SqlBlob(const QByteArray& v) { return {TArgForm::Blob, v}; }
inline TSqlValue SqlNull() { return {TArgForm::Null, {}}; }

// The T-SQL written form of one value.
QString RenderValue(const TSqlValue& v);
QString QuotedText(const QString& s);
QString GeneralFloatText(double v);
QString TwoPlaceFloatText(double v);
QString SqlDateText(platform::TDateTime v); // without quotes: dd mmm yyyy hh:nn:ss

// The value as the dialect binds it.
QVariant BindValue(const TSqlDialect& dialect, const TSqlValue& v);

// The statement with each "?" outside quotes replaced by its value's written form.
QString RenderStatement(const QString& sql, const TSqlValues& values);

// The text with the values of the password and the card-number columns
// replaced by asterisks, for logs, boxes and error files.
QString MaskSecrets(const QString& text);

} // namespace framework::db
