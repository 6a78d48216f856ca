#include "modules/location/locationui.h"

#include <QFormLayout>
#include <QLabel>

#include "framework/bo/boservices.h"
#include "framework/common/common.h"
#include "platform/datetime.h"

namespace modules::location {

void ShowError(const QString& text) { ::framework::bo::ShowError(text, 0); }
bool Confirm(const QString& text) { return ::framework::Common().ConfirmDialog(text); }
void Inform(const QString& text) { ::framework::Common().GUI.OkayDialog(text); }

QString Quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void AddRow(QWidget* host, const QString& label, const char* labelName, QWidget* control) {
    auto* form = qobject_cast<QFormLayout*>(host->layout());
    if (!form)
        form = new QFormLayout(host);
    auto* l = new QLabel(label, host);
    l->setObjectName(QLatin1String(labelName));
    l->setBuddy(control);
    form->addRow(l, control);
}

QString ModuleKey(const QString& sub) {
    QString key = QStringLiteral("Software\\Kelvo POS\\Palomir\\LocationModule\\");
    if (!sub.isEmpty())
        key += sub + QLatin1Char('\\');
    return key;
}

QString DisplayDateTime(double value) {
    const QDateTime t = platform::fromDateTimeValue(value);
    return t.toString(QStringLiteral("dd MMM yyyy")) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace modules::location
