#pragma once
// TCommonConvert: the written forms of values on the back-office side.
//
// Two kinds of text, never mixed:
//   - Stored or sent texts: SQL literals (BooleanToSQLString,
//     DateToSQLString, StringsToSQLString), the "<C!R>" line-mark form and
//     FloatToNPlaceStoredString. They are read back on machines set to
//     other locales, so they always use "." and the English month
//     abbreviations ("05 Mar 2024 14:07:09").
//   - Display texts: DateToDisplayString, FloatToNPlaceString,
//     FloatToString, FloatToCurrencyString, FloatToStringFull follow the
//     user's locale (QLocale(): its decimal separator and month names).
//     StringToFloat reads the user's form and, failing that, the stored one.
// Quoting: the text between single quotes with every quote doubled.
// Pure functions of their arguments (and the locale): any thread. Only
// StringToMinutes raises (EConvertError); every other conversion answers
// its stated default on bad input.

#include <cstdint>
#include <QString>
#include <QStringList>

#include "platform/datetime.h"

namespace framework {

using platform::TDateTime;

inline const QString kLineMark = QStringLiteral("<C!R>");

class TCommonConvert {
public:
    // Booleans
    QString BooleanToString(bool b) const;
    QString BooleanToSQLString(bool b) const;
    QString BooleanToQuotedString(bool b) const { return BooleanToSQLString(b); }
    QString BooleanToFullString(bool b) const;
    int BooleanToInteger(bool b) const { return b ? 1 : 0; }
    QString BooleanToBinary(bool b) const;
    bool StringToBoolean(const QString& text) const;
    bool IntegerToBoolean(int64_t n) const { return n > 0; }

    // The quoting rule.
    QString QuotedSQLString(const QString& text) const;

    // Dates, times and numbers
    QString DateToSQLString(TDateTime dt) const;        // 'dd Mmm yyyy hh:nn:ss', English months
    QString DateToDisplayString(TDateTime dt) const;    // dd mmm yyyy, the locale's months
    QString TimeToDisplayString(TDateTime dt) const;    // hh:nn
    QString FloatToNPlaceString(double value, int places) const;        // locale separator
    QString FloatToNPlaceStoredString(double value, int places) const;  // always "."
    QString FloatToString(double value) const { return FloatToNPlaceString(value, 2); }
    QString FloatToCurrencyString(double value) const;
    QString StringForFormatFloat(int places) const;
    QString FloatToStringFull(double value) const;
    double StringToFloat(const QString& text) const;
    double DaysToHours(double days) const { return days * 24.0; }
    double DaysToMinutes(double days) const { return days * 24.0 * 60.0; }
    QString MinutesToDisplayString(int minutes) const;
    double StringToMinutes(const QString& text) const;  // raises EConvertError
    TDateTime StringYYYYMMDDToDateTime(const QString& text) const;
    TDateTime StringHHNNToDateTime(const QString& text) const;

    // String lists and delimited texts
    QString StringsToString(const QStringList& list) const;
    QString StringsToDelimString(const QStringList& list, const QString& delimiter, bool delimiterAfterLast) const;
    QStringList& DelimStringToStrings(const QString& text, const QString& delimiter, QStringList& list) const;
    QStringList& DelimBracketStringToStrings(const QString& text, const QString& delimiter,
                                             const QString& bracket, QStringList& list) const;
    QString StringsToSQLString(const QStringList& list) const;
    QStringList& SQLStringToStrings(const QString& text, QStringList& list) const;

    // Zero-terminated Windows-1252 buffers for the flat exported functions.
    // Buffers made here are released with FreePChar.
    char* StringsToPChar(const QStringList& list) const;
    QStringList PCharToStrings(const char* p) const;
    QString PCharToString(const char* p) const;
    QString PCharToStringMove(char*& p) const;
    char* StringToPChar(const QString& text) const;
    char* StringToPChar(const QString& text, int size) const;
    void StringToPChar(const QString& text, QByteArray& buffer) const;
    static void FreePChar(char* p);

    // Other encodings
    QString IntegerToBinary(int32_t n) const;
    int32_t BinaryToInteger(const QString& text) const;
    QString IntegerToRomanString(int n) const;
    QString AlphaNumericIncrement(const QString& text) const;
    QString StringToSoundexString(const QString& text) const;
};

} // namespace framework
