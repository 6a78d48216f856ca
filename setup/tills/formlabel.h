#pragma once
// The setup forms' captions: labels of plain text on one line.
//
// QLabel measures its text three times for its two size hints (as wide as
// it likes, at the widest and at no width), which for a line that never
// wraps is the same box three times over. A FormLabel measures it once and
// answers both hints with it, as QLabel answers them; a label QLabel
// measures otherwise (rich or selectable text, word wrap, a picture, a
// margin, an indent, a frame, a smallest size) is measured by QLabel.
// It paints as QLabel paints. Main thread only.

#include <QLabel>

class QFormLayout;

namespace setup::tills {

class FormLabel : public QLabel {
public:
    explicit FormLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}
    explicit FormLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* e) override;

private:
    // True when QLabel would measure this label's text as one line.
    bool oneLine() const;
    QSize measured() const;

    mutable QSize size_;
    mutable QString text_;   // the text, alignment and margins size_ was measured for
    mutable Qt::Alignment align_;
    mutable QMargins margins_;
    mutable bool buddy_ = false, valid_ = false;
};

// The row QFormLayout::addRow(text, field) adds, its caption a FormLabel:
// made without a parent, the field its buddy, then added.
FormLabel* AddFormRow(QFormLayout* form, const QString& caption, QWidget* field);

} // namespace setup::tills
