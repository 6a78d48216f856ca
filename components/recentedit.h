#pragma once
// RecentEntriesEdit, an edit that remembers recent entries: an editable
// drop-down whose list holds the texts the form remembers in it, newest
// first, at most MaxEntries, with a button beside it for the form's own
// choice (a file dialog, say). Picking an entry from the list puts it in
// the edit as typing would.
//
// The list is kept per user by the form, under a key of its choosing, one
// value a line: "<edit's name>.Item<n>", n from 0 for the newest.
//
// Main thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace components {

class RecentEntriesEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 10;

    explicit RecentEntriesEdit(QWidget* parent = nullptr);

    QString text() const;
    // The edit's text; the list is left as it is.
    void setText(const QString& text);
    void clear() { setText(QString()); }

    // Puts the text at the top of the list when the list does not hold it
    // (the oldest entry goes when the list is full); the edit's text stays.
    // An empty text is not remembered.
    void Remember(const QString& text);
    QStringList Entries() const;

    // The kept list, read under and written to the key; an edit without a
    // name keeps nothing. Entries of a damaged store that are empty or
    // repeated are passed over.
    void LoadEntries(const QString& key);
    void SaveEntries(const QString& key) const;

    QComboBox* editor() const { return editor_; }
    QToolButton* button() const { return button_; }

signals:
    void textChanged(const QString& text);
    void buttonClicked();

private:
    QString valueName(int index) const;
    void setEntries(const QStringList& entries);
    QComboBox* editor_ = nullptr;
    QToolButton* button_ = nullptr;
};

} // namespace components
