/*
 * Joins an editable combo box and a "..." button into one widget and passes their signals on as
 * its own. The combo box's items are the list itself: Remember and LoadEntries replace them whole
 * through setEntries, and SaveEntries reads them back through Entries. The stored value names
 * begin with the object name, so that name must be set before loading or saving.
 */
#include "components/recentedit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/settings.h"

namespace components {

RecentEntriesEdit::RecentEntriesEdit(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    editor_ = new QComboBox(this);
    editor_->setEditable(true);
    // Only Remember fills the list: Return in the edit adds nothing.
    editor_->setInsertPolicy(QComboBox::NoInsert);
    editor_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor_->setMinimumContentsLength(12);
    row->addWidget(editor_, 1);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    row->addWidget(button_);
    setFocusProxy(editor_);
    connect(editor_, &QComboBox::editTextChanged, this, &RecentEntriesEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, &RecentEntriesEdit::buttonClicked);
}

QString RecentEntriesEdit::text() const { return editor_->currentText(); }

void RecentEntriesEdit::setText(const QString& text) {
    // Setting an equal text again would move the edit's cursor and drop its selection.
    if (editor_->currentText() == text) return;
    editor_->setEditText(text);
}

void RecentEntriesEdit::Remember(const QString& text) {
    // The match is exact in case too, so "Abc" and "abc" are two entries. A text already listed
    // keeps its place and does not move to the top.
    if (text.isEmpty() || editor_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
    QStringList entries = Entries();
    entries.prepend(text);
    setEntries(entries);
}

QStringList RecentEntriesEdit::Entries() const {
    QStringList out;
    for (int i = 0; i < editor_->count(); ++i) out << editor_->itemText(i);
    return out;
}

void RecentEntriesEdit::setEntries(const QStringList& entries) {
    // A combo box moves its current item (and so the edit's text) as items
    // come and go: the text is put back unchanged, and nobody hears of it.
    const QString kept = editor_->currentText();
    {
        const QSignalBlocker quiet(editor_);
        editor_->clear();
        // With ten entries held, a new one at the front makes eleven and the last falls off here.
        editor_->addItems(entries.mid(0, MaxEntries));
        editor_->setCurrentIndex(-1);
        editor_->setEditText(kept);
    }
}

QString RecentEntriesEdit::valueName(int index) const {
    return objectName() + QStringLiteral(".Item") + QString::number(index);
}

void RecentEntriesEdit::LoadEntries(const QString& key) {
    if (objectName().isEmpty()) return;
    const platform::SettingsStore& user = platform::SettingsStore::user();
    QStringList entries;
    for (int i = 0; i < MaxEntries; ++i) {
        const auto text = user.readString(key, valueName(i));
        // The values are numbered without gaps, so the first missing number ends the list.
        if (!text) break;
        if (!text->isEmpty() && !entries.contains(*text)) entries << *text;
    }
    setEntries(entries);
}

void RecentEntriesEdit::SaveEntries(const QString& key) const {
    if (objectName().isEmpty()) return;
    // A list that cannot be kept costs the form nothing.
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QStringList entries = Entries();
    for (int i = 0; i < entries.size(); ++i)
        if (!user.writeString(key, valueName(i), entries[i])) return;
    // Entries of a longer list kept before are dropped.
    const QString prefix = objectName() + QStringLiteral(".Item");
    // After three entries are written as .Item0 to .Item2, a leftover .Item3 or higher goes. A
    // name whose ending does not read as a number is left alone.
    for (const QString& name : user.valueNames(key)) {
        if (!name.startsWith(prefix)) continue;
        bool ok = false;
        const int index = name.mid(prefix.size()).toInt(&ok);
        if (ok && index >= int(entries.size())) user.removeValue(key, name);
    }
}

} // namespace components
