/*
 * Formats report text in fixed columns and the regional date and currency forms; PeriodLine and
 * GeneratedLine build whole lines on DayMonth.
 */
#include "reports/reporttext.h"

#include <QDate>
#include <QLocale>

#include "tillstore/saleamounts.h"

namespace reports {

QString Field(const QString& text, int width) {
    // The sign of the width only picks the side: "12" with -5 gets three spaces in front.
    return width >= 0 ? text.leftJustified(width, QLatin1Char(' ')) : text.rightJustified(-width, QLatin1Char(' '));
}

QString DayMonth(const DateRecord& date) {
    return QString::asprintf("%.2u", unsigned(date.day)) +
           QLocale::system().monthName(std::clamp<int>(date.month, 1, 12), QLocale::ShortFormat);
}

// 1250 hundredths are formatted as 12.50 units.
QString Amount(double hundredths) { return tillstore::FormatCurrency(hundredths * 0.01); }

QString CurrencyText(double units, int decimals) {
    const QLocale l = QLocale::system();
    return l.toCurrencyString(units, l.currencySymbol(), decimals);
}

QString PeriodLine(const Event& s, const Event& e) {
    QString t;
    // On a single date the day is printed once, after the end time.
    if (tillstore::SameDate(s.date, e.date))
        t = QString::asprintf("Period: %.2u:%.2u-%.2u:%.2u ", unsigned(s.time.hour), unsigned(s.time.minute),
                              unsigned(e.time.hour), unsigned(e.time.minute)) +
            DayMonth(e.date);
    else
        t = QString::asprintf("Period: %.2u:%.2u ", unsigned(s.time.hour), unsigned(s.time.minute)) +
            DayMonth(s.date) +
            QString::asprintf("-%.2u:%.2u ", unsigned(e.time.hour), unsigned(e.time.minute)) + DayMonth(e.date);
    return t + QStringLiteral("\r\n");
}

QString GeneratedLine(const Event& now) {
    return QString::asprintf("Generated: %.2u:%.2u ", unsigned(now.time.hour), unsigned(now.time.minute)) +
           DayMonth(now.date) + QStringLiteral("\r\n");
}

} // namespace reports
