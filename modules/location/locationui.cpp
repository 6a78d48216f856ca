/*
 * Small helpers for the module's dialogs: boxes, quoting, form rows, settings keys, and two pairs
 * that carry a control's state in a dynamic property. A Keep call copies the value into the
 * property and registers it with the state director; the matching Restore call reads the property
 * back into the control.
 */
#include "modules/location/locationui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/bo/boservices.h"
#include "framework/common/common.h"
#include "modules/framework/statedirectors.h"
#include "platform/datetime.h"

namespace modules::location {

void ShowError(const QString& text) { ::framework::bo::ShowError(text, 0); }
bool Confirm(const QString& text) { return ::framework::Common().ConfirmDialog(text); }
void Inform(const QString& text) { ::framework::Common().GUI.OkayDialog(text); }

QString Quoted(const QString& text) {
    QString t = text;
    // The inner quotes are doubled before the outer ones go on, so O'Neil becomes 'O''Neil'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void AddRow(QWidget* host, const QString& label, const char* labelName, QWidget* control) {
    auto* form = qobject_cast<QFormLayout*>(host->layout());
    // The first row added to a host creates its layout; later rows reuse it.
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

void KeepComboIndex(modules::framework::TOrpheusComponentStateDirector& state, QComboBox* box) {
    box->setProperty("Tag", box->currentIndex());
    state.AddComponent(box, QStringLiteral("Tag"));
}

void RestoreComboIndex(QComboBox* box) {
    bool ok = false;
    const int index = box->property("Tag").toInt(&ok);
    // An unset property fails the conversion, and the -1 recorded for no selection fails the range
    // test; both are skipped.
    if (ok && index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

void KeepEditText(modules::framework::TOrpheusComponentStateDirector& state, QLineEdit* edit) {
    edit->setProperty("Text", edit->text());
    state.AddComponent(edit, QStringLiteral("Text"));
}

void RestoreEditText(QLineEdit* edit) {
    const QVariant text = edit->property("Text");
    // A recorded empty text is still valid and clears the edit; only a missing property leaves it
    // alone.
    if (text.isValid())
        edit->setText(text.toString());
}

} // namespace modules::location
