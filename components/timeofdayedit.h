#pragma once
// A time-of-day editor showing hours and minutes, which may also be empty.
// Empty is what an edit holds when the operator clears it (Delete, or
// Backspace with the whole text selected) or when it is given a value that
// is no time of day; an empty edit shows "--:--" and has no value, so its
// reader takes the fallback it names. Typing a digit into an empty edit
// starts from 00:00. Main thread only, like every widget.

#include <QDateTimeEdit>
#include <QTime>

namespace components {

class TimeOfDayEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TimeOfDayEdit(QWidget* parent = nullptr);

    bool isEmpty() const;
    void clearTime();
    // The time of day; an invalid time empties the edit.
    void setTimeOfDay(const QTime& time);
    QTime timeOfDay() const;   // invalid when empty
    // The time as a fraction of a day (whole minutes); a value outside
    // 0 to 1 or not finite empties the edit.
    void setDayFraction(double fraction);
    double dayFraction(double fallback) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace components
