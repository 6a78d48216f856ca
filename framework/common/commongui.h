#pragma once
// TCommonGUI: cursor, enabling, date picker, combo box, message box, memo
// dialog, colour and window-front helpers over Qt Widgets. Main thread only
// (the colour helpers are pure and may run anywhere). Every box goes through
// prompter(), so tests and a headless server answer the same way (see
// prompter.h). Missing controls are ignored.
//
// A "date-time picker" here is TDateTimePicker: a date-time edit with the
// optional check box that lets an unticked picker stand for no date (0).

#include <cstdint>
#include <functional>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include "platform/datetime.h"

class QComboBox;
class QLineEdit;

namespace framework {

using platform::TDateTime;

class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);
    void setShowCheckbox(bool show);
    bool showCheckbox() const { return showCheckbox_; }
    void setChecked(bool checked) { check_->setChecked(checked); }
    bool checked() const { return check_->isChecked(); }
    QDateTimeEdit* edit() const { return edit_; }
    QCheckBox* checkBox() const { return check_; }
private:
    QCheckBox* check_;
    QDateTimeEdit* edit_;
    bool showCheckbox_ = false;
};

// 32-bit colour: red in the low byte, green, then blue.
using TColor = uint32_t;

class TCommonGUI {
public:
    void CursorHourglass() const;
    void CursorDefault() const;
    void ControlSetCursorHourglass(QWidget* control) const;
    void ControlSetCursorDefault(QWidget* control) const;
    void ControlSetEnabled(QWidget* control, bool enabled, bool useEnabledProperty) const;
    void ControlSetEnabledRecursive(QWidget* control, bool enabled, bool useEnabledProperty) const;
    bool FormComponentSetBooleanProperty(QWidget* form, const QString& componentName,
                                         const QString& propertyName, bool value) const;
    void DateTimePickerSetDate(TDateTimePicker* picker, TDateTime date) const;
    TDateTime DateTimePickerGetDate(const TDateTimePicker* picker) const;
    bool EditValidFloat(const QLineEdit* edit, bool allowEmpty) const;
    bool ConfirmDialog(const QString& text) const;
    bool ConfirmDialogYesNo(const QString& text) const;
    void OkayDialog(const QString& text) const;
    // Modal: waits until the operator closes it. Not modal: returns at once.
    void MemoDialog(const QStringList& lines, bool modal) const;
    // key 8 (backspace) clears the selection and calls onChange (its errors
    // are swallowed); the key is left as it is.
    void OnKeyPressBackspaceClearCombo(QComboBox* combo, char16_t& key,
                                       const std::function<void()>& onChange = {}) const;
    TColor ColourContrast(TColor colour) const;
    TColor ColourInvert(TColor colour) const { return colour ^ 0xFFFFFFu; }
    void ControlLock(QWidget* control, bool lock) const;
    bool JPEGFileToBitmap(const QString& fileName, QImage* bitmap) const;
    bool ForceForegroundWindow(QWidget* window) const;
    bool ComboTextChange(const QComboBox* combo) const;
    bool ComboTextExit(QComboBox* combo, const std::function<void()>& onChange = {}) const;
    bool ComboDropDownWidthToFit(QComboBox*) const { return false; }
    void SetComboBoxByText(QComboBox* combo, const QString& text) const;
};

// Saves and restores the layout of visual components; the grid supplies
// the one implementation.
class TComponentStateDirector {
public:
    virtual ~TComponentStateDirector() = default;
    virtual void InitializeRegistry(const QString& registryKey) = 0;
    virtual void AddComponent(QObject* component, const QString& name) = 0;
    virtual void Save() = 0;
    virtual void Load() = 0;
};

} // namespace framework
