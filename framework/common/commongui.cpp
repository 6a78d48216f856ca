#include "framework/common/commongui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

#include "framework/common/prompter.h"
#include "framework/common/strcon.h"

namespace framework {

TDateTimePicker::TDateTimePicker(QWidget* parent)
    : QWidget(parent), check_(new QCheckBox(this)), edit_(new QDateTimeEdit(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(check_);
    row->addWidget(edit_, 1);
    check_->setVisible(false);
}

void TDateTimePicker::setShowCheckbox(bool show) {
    showCheckbox_ = show;
    check_->setVisible(show);
}

void TCommonGUI::CursorHourglass() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void TCommonGUI::CursorDefault() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TCommonGUI::ControlSetCursorHourglass(QWidget* control) const {
    if (control) control->setCursor(Qt::WaitCursor);
}

void TCommonGUI::ControlSetCursorDefault(QWidget* control) const {
    if (control) control->unsetCursor();
}

void TCommonGUI::ControlSetEnabled(QWidget* control, bool enabled, bool useEnabledProperty) const {
    if (!control) return;
    // The edit colour when enabled, the button face when not.
    auto paint = [control, enabled] {
        QPalette p = control->palette();
        const QPalette base = QApplication::palette();
        p.setColor(QPalette::Base, enabled ? base.color(QPalette::Base) : base.color(QPalette::Button));
        control->setPalette(p);
    };
    const QByteArray cls = control->metaObject()->className();
    if (cls == "QLineEdit") {
        paint();
        if (useEnabledProperty) control->setEnabled(enabled);
        else static_cast<QLineEdit*>(control)->setReadOnly(!enabled);
        return;
    }
    if (cls == "QComboBox" || cls == "QPlainTextEdit" || cls == "QTextEdit" || cls == "QListWidget" ||
        cls == "QTreeWidget" || cls == "QListView" || cls == "QTreeView" || cls == "framework::TDateTimePicker" ||
        cls == "QDateTimeEdit" || cls == "QDateEdit")
        paint();
    control->setEnabled(enabled);
}

void TCommonGUI::ControlSetEnabledRecursive(QWidget* control, bool enabled, bool useEnabledProperty) const {
    if (!control) return;
    ControlSetEnabled(control, enabled, useEnabledProperty);
    for (QWidget* child : control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ControlSetEnabledRecursive(child, enabled, useEnabledProperty);
}

bool TCommonGUI::FormComponentSetBooleanProperty(QWidget* form, const QString& componentName,
                                                 const QString& propertyName, bool value) const {
    if (!form) return false;
    QObject* component = form->findChild<QObject*>(componentName);
    if (!component) return false;
    const QMetaObject* mo = component->metaObject();
    const int index = mo->indexOfProperty(propertyName.toLatin1().constData());
    if (index < 0) return false;
    const QMetaProperty prop = mo->property(index);
    if (prop.metaType().id() == QMetaType::Bool) return prop.write(component, value);
    if (prop.isEnumType()) return prop.write(component, int(value));
    return false;
}

void TCommonGUI::DateTimePickerSetDate(TDateTimePicker* picker, TDateTime date) const {
    if (!picker) return;
    if (date > 1) {
        picker->edit()->setDateTime(platform::fromDateTimeValue(date));
        picker->setChecked(true);
    } else {
        picker->edit()->setDateTime(QDateTime::currentDateTime());
        picker->setShowCheckbox(true);
        picker->setChecked(false);
    }
}

TDateTime TCommonGUI::DateTimePickerGetDate(const TDateTimePicker* picker) const {
    if (!picker) return 0;
    const TDateTime d = platform::toDateTimeValue(picker->edit()->dateTime());
    if ((!picker->showCheckbox() || picker->checked()) && d > 1) return d;
    return 0;
}

bool TCommonGUI::EditValidFloat(const QLineEdit* edit, bool allowEmpty) const {
    if (!edit) return false;
    static const QRegularExpression plain(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    const QString t = edit->text();
    if (plain.match(t).hasMatch()) return true;
    return allowEmpty && t.isEmpty();
}

bool TCommonGUI::ConfirmDialog(const QString& text) const { return prompter().confirm(text, ConfirmButtons::OkCancel); }
bool TCommonGUI::ConfirmDialogYesNo(const QString& text) const { return prompter().confirm(text, ConfirmButtons::YesNo); }
void TCommonGUI::OkayDialog(const QString& text) const { prompter().show(BoxKind::Information, text, 0); }

void TCommonGUI::MemoDialog(const QStringList& lines, bool modal) const {
    if (Headless()) prompter().show(BoxKind::Plain, lines.join(QStringLiteral("\r\n")), 0);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto* form = new QDialog;
    form->setObjectName(QStringLiteral("frmMessage"));
    form->setWindowTitle(QStringLiteral("Message"));
    form->setGeometry(100, 100, 300, 300);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* pnlMessage = new QFrame(form);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    auto* inner = new QVBoxLayout(pnlMessage);
    inner->setContentsMargins(4, 4, 4, 4);
    auto* memo = new QPlainTextEdit(pnlMessage);
    memo->setObjectName(QStringLiteral("memMessage"));
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    inner->addWidget(memo);
    auto* pnlOkay = new QFrame(form);
    pnlOkay->setObjectName(QStringLiteral("pnlMessageOkay"));
    pnlOkay->setFixedHeight(30);
    pnlOkay->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(pnlOkay);
    row->setContentsMargins(0, 4, 20, 5);
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Ok"), pnlOkay);
    ok->setObjectName(QStringLiteral("btnMessage"));
    ok->setFixedSize(65, 21);
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    row->addWidget(ok);
    column->addWidget(pnlMessage, 1);
    column->addWidget(pnlOkay);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        form->exec();
    } else {
        form->show();
    }
}

void TCommonGUI::OnKeyPressBackspaceClearCombo(QComboBox* combo, char16_t& key,
                                               const std::function<void()>& onChange) const {
    if (!combo || key != 8) return;
    combo->setCurrentIndex(-1);
    if (onChange) {
        try {
            onChange();
        } catch (...) {
            // The handler's failure is the handler's: clearing the box stands.
        }
    }
}

TColor TCommonGUI::ColourContrast(TColor colour) const {
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = colour >> 16;
    const uint32_t r = red < 160 ? 255 : 0;
    const uint32_t g = green < 192 ? 255 : 0;
    const uint32_t b = blue < 160 ? 255 : 0;
    return r + g * 256 + b * 65536;
}

void TCommonGUI::ControlLock(QWidget* control, bool lock) const {
    if (!control) return;
    control->setUpdatesEnabled(!lock);
    if (!lock) control->repaint();
}

bool TCommonGUI::JPEGFileToBitmap(const QString& fileName, QImage* bitmap) const {
    if (!bitmap) return false;
    QImage picture;
    if (!picture.load(fileName, "JPEG")) return false;
    *bitmap = picture;
    return true;
}

bool TCommonGUI::ForceForegroundWindow(QWidget* window) const {
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    if (window->isActiveWindow()) return true;
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}

bool TCommonGUI::ComboTextChange(const QComboBox* combo) const {
    if (!combo) return false;
    const QString text = combo->currentText();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TCommonGUI::ComboTextExit(QComboBox* combo, const std::function<void()>& onChange) const {
    if (!combo) return false;
    const QString text = combo->currentText();
    const int found = combo->findText(text, Qt::MatchExactly);
    if (found < 0) {
        if (combo->isEditable()) combo->setEditText(QString());
        combo->setCurrentIndex(-1);
        return false;
    }
    if (found != combo->currentIndex()) {
        combo->setCurrentIndex(found);
        if (onChange) onChange();
        return true;
    }
    return false;
}

void TCommonGUI::SetComboBoxByText(QComboBox* combo, const QString& text) const {
    if (!combo) return;
    static const TStringCollection str;
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i)
        if (str.IsSame(combo->itemText(i), text, QChar(' '))) {
            combo->setCurrentIndex(i);
            break;
        }
    if (combo->isEditable()) combo->setEditText(text);
}

} // namespace framework
