#pragma once
// TCommon: the utility object the whole back-office side reaches through
// Common(). It owns, in this order, Str (TCommonString), Sys
// (TCommonSystem), GUI (TCommonGUI), Convert (TCommonConvert) and Math
// (TCommonMath), forwards a set of their operations, and adds the
// exception-raising convention, inline-ifs, a special time parser, the day
// of the week, a real comparison and a hidden process that is waited for.
//
// Common() is made on first use (the program makes it at start) and lives
// until the process ends; the application manager owns a second, private
// TCommon that behaves the same. Shared by all threads without a lock: no
// operation keeps state except RandomString (the process-wide generator);
// the GUI forwards belong to the main thread. ExecuteAndWait blocks the
// calling thread until the program ends: never call it on the main thread.

#include <cstdint>
#include <QString>
#include <QStringList>

#include "framework/common/commonconvert.h"
#include "framework/common/commongui.h"
#include "framework/common/commonmath.h"
#include "framework/common/commonsystem.h"
#include "framework/common/raise.h"
#include "framework/common/strcon.h"

namespace framework {

class TCommonString : public TStringCollection {
public:
    QString StringAlignLeft(const QString& text, uint16_t width) const;
    QString StringAlignRight(const QString& text, uint16_t width) const;
    bool IsSubString(const QString& part, const QString& text) const { return text.contains(part); }
    bool IsSubStringIC(const QString& part, const QString& text) const;
    // Returns the count-th token and removes it, the tokens before it and
    // their delimiters from the text.
    QString GetToken(QString& text, const QString& delimiters, uint8_t count) const;
    int PosNth(const QString& part, const QString& text, int n) const;
    bool ValidateEmail(const QString& text) const;
    QString SetMaxLength(const QString& text, int n) const { return text.size() > n ? text.left(std::max(n, 0)) : text; }
    QString RandomString(int n) const;
    // The bytes a text of hexadecimal digits spells (each byte one
    // Windows-1252 character); empty when any digit is not one.
    QString StrToHex(const QString& text) const;
    int64_t HexToInt(const QString& text) const;
};

class TCommon {
public:
    TCommonString Str;
    TCommonSystem Sys;
    TCommonGUI GUI;
    TCommonConvert Convert;
    TCommonMath Math;

    [[noreturn]] void RaiseException(const QString& message, const QString& functionName,
                                     const QString& className = QString()) const {
        framework::RaiseException(message, functionName, className);
    }
    int iifInteger(bool flag, int a, int b) const { return flag ? a : b; }
    QString iifString(bool flag, const QString& a, const QString& b) const { return flag ? a : b; }
    double iifReal(bool flag, double a, double b) const { return flag ? a : b; }
    int StringOccurances(const QStringList& list, const QString& text) const { return int(list.count(text)); }
    // Sunday 1 .. Friday 6, Saturday 0.
    int DayOfWeek() const;
    // "093000a": hh nn ss and an a/p mark; 0 for anything else.
    TDateTime TimeFromStringSpecial(const QString& text) const;
    int CompareValueReal(double a, double b) const { return a < b ? -1 : (a > b ? 1 : 0); }
    // Starts a program without a window and waits until it ends; false when
    // it could not be started. Parameters are split as a shell would split
    // them and passed without one (no shell ever sees them).
    bool ExecuteAndWait(const QString& fileName, const QString& parameters, bool relativeToProgram) const;

    // Forwards
    void CursorDefault() const { GUI.CursorDefault(); }
    void CursorHourglass() const { GUI.CursorHourglass(); }
    void ComponentCursorDefault(QWidget* c) const { GUI.ControlSetCursorDefault(c); }
    void ComponentCursorHourglass(QWidget* c) const { GUI.ControlSetCursorHourglass(c); }
    void ComboEnable(QWidget* combo, bool enabled) const { GUI.ControlSetEnabled(combo, enabled, true); }
    void EditEnable(QWidget* edit, bool enabled) const { GUI.ControlSetEnabled(edit, enabled, true); }
    TDateTime GetDateTimePickerDate(const TDateTimePicker* p) const { return GUI.DateTimePickerGetDate(p); }
    void SetDateTimePickerDate(TDateTimePicker* p, TDateTime d) const { GUI.DateTimePickerSetDate(p, d); }
    bool SetFormComponentBooleanProperty(QWidget* form, const QString& component, const QString& property,
                                         bool value) const {
        return GUI.FormComponentSetBooleanProperty(form, component, property, value);
    }
    bool ConfirmDialog(const QString& text) const { return GUI.ConfirmDialog(text); }
    void OnKeyPressBackspaceClearCombo(QComboBox* combo, char16_t& key) const { GUI.OnKeyPressBackspaceClearCombo(combo, key); }
    double FloatInverse(double x) const { return Math.FloatInverse(x); }
    QString BooleanToQuotedString(bool b) const { return Convert.BooleanToQuotedString(b); }
    QString BooleanToSQLString(bool b) const { return Convert.BooleanToSQLString(b); }
    QString BooleanToString(bool b) const { return Convert.BooleanToString(b); }
    int BooleanToInteger(bool b) const { return Convert.BooleanToInteger(b); }
    QString DateToDisplayString(TDateTime d) const { return Convert.DateToDisplayString(d); }
    QString DateToSQLString(TDateTime d) const { return Convert.DateToSQLString(d); }
    QString TimeToDisplayString(TDateTime d) const { return Convert.TimeToDisplayString(d); }
    double DaysToHours(double d) const { return Convert.DaysToHours(d); }
    double DaysToMinutes(double d) const { return Convert.DaysToMinutes(d); }
    QString MinutesToDisplayString(int m) const { return Convert.MinutesToDisplayString(m); }
    QString FloatToCurrencyString(double v) const { return Convert.FloatToCurrencyString(v); }
    QString FloatToNPlaceString(double v, int places) const { return Convert.FloatToNPlaceString(v, places); }
    QString FloatToString(double v) const { return Convert.FloatToString(v); }
    double StringToFloat(const QString& t) const { return Convert.StringToFloat(t); }
    QString StringsToDelimString(const QStringList& l, const QString& d, bool after) const {
        return Convert.StringsToDelimString(l, d, after);
    }
    QString StringsToSQLString(const QStringList& l) const { return Convert.StringsToSQLString(l); }
    QString StringsToString(const QStringList& l) const { return Convert.StringsToString(l); }
    bool IsSubString(const QString& part, const QString& text) const { return Str.IsSubString(part, text); }
    QString StringAlignLeft(const QString& t, uint16_t w) const { return Str.StringAlignLeft(t, w); }
    QString StringAlignRight(const QString& t, uint16_t w) const { return Str.StringAlignRight(t, w); }
    QString GetWindowsDefaultPrinterName() const { return Sys.WindowsDefaultPrinterName(); }
    QString GetWindowsUserName() const { return Sys.WindowsUserName(); }
    bool Shell(QWidget* form, const QString& file, const QString& params, const QString& folder) const {
        return Sys.Shell(form, file, params, folder);
    }
};

// The program-wide utility object.
TCommon& Common();

} // namespace framework
