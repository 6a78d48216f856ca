#pragma once
// The event rows' values checked before they reach the server: a quantity,
// amount or time that is not a number (NaN or infinite), or a time outside
// the years 1 to 9999, refuses the row's statement, so its save fails (the
// error handler shows why) and nothing is written.

#include <cmath>
#include <QString>

#include "framework/bo/kind.h"
#include "framework/bo/sqlstrings.h"

namespace objects {

inline void RefuseImpossibleValues(framework::bo::TSQLStrings& lines, const QString& table) {
    using framework::db::TArgForm;
    // 1 January of year 1 and of year 10000 as day numbers.
    constexpr double kFirstDay = -693593.0, kPastLastDay = 2958466.0;
    for (const framework::db::TSqlValue& v : lines.Values) {
        if (v.form != TArgForm::GeneralFloat && v.form != TArgForm::TwoPlaceFloat && v.form != TArgForm::DateTime)
            continue;
        const double d = v.value.toDouble();
        if (!std::isfinite(d) || (v.form == TArgForm::DateTime && (d < kFirstDay || d >= kPastLastDay))) {
            lines.Refuse(table + QStringLiteral(": a quantity, amount or time that is no number or date"));
            return;
        }
    }
}

// The companion of a declared event row kind whose statements refuse
// impossible values.
template <class T>
class TCheckedKindDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override {
        framework::bo::TKindDB<T>::SetObjectStrings(lines);
        RefuseImpossibleValues(lines, this->TableName());
    }
};

} // namespace objects
