#include "components/timeofdayedit.h"

#include <cmath>
#include <QKeyEvent>
#include <QLineEdit>

namespace components {

// The edit holds its time one second past the minute it shows, so that the
// very first moment of the day, below every time it can hold, is the empty
// value, shown as the special text.
namespace {
const QTime Empty(0, 0, 0);
QTime held(int hour, int minute) { return QTime(hour, minute, 1); }
} // namespace

TimeOfDayEdit::TimeOfDayEdit(QWidget* parent) : QDateTimeEdit(parent) {
    setDisplayFormat(QStringLiteral("HH:mm"));
    setTimeRange(Empty, held(23, 59));
    setSpecialValueText(QStringLiteral("--:--"));
    setTime(held(0, 0));
}

bool TimeOfDayEdit::isEmpty() const { return time() <= Empty; }

void TimeOfDayEdit::clearTime() { setTime(Empty); }

void TimeOfDayEdit::setTimeOfDay(const QTime& t) {
    if (!t.isValid()) return clearTime();
    setTime(held(t.hour(), t.minute()));
}

QTime TimeOfDayEdit::timeOfDay() const { return isEmpty() ? QTime() : QTime(time().hour(), time().minute()); }

void TimeOfDayEdit::setDayFraction(double fraction) {
    if (!std::isfinite(fraction) || fraction < 0 || fraction >= 1) return clearTime();
    const int minutes = std::min(int(std::lround(fraction * 24 * 60)), 24 * 60 - 1);
    setTimeOfDay(QTime(minutes / 60, minutes % 60));
}

double TimeOfDayEdit::dayFraction(double fallback) const {
    if (isEmpty()) return fallback;
    const QTime t = timeOfDay();
    return (t.hour() * 60 + t.minute()) * 60 / 86400.0;
}

void TimeOfDayEdit::keyPressEvent(QKeyEvent* e) {
    const bool wholeSelected = lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text();
    if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && wholeSelected)) {
        clearTime();
        e->accept();
        return;
    }
    if (isEmpty() && !e->text().isEmpty() && e->text().at(0).isDigit()) {
        setTime(held(0, 0));
        setCurrentSection(QDateTimeEdit::HourSection);
        setSelectedSection(QDateTimeEdit::HourSection);
    }
    QDateTimeEdit::keyPressEvent(e);
}

} // namespace components
