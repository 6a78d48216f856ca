#pragma once
// The choices of a combo box that can hold thousands of PLUs: one entry per
// choice (its ID and the record it names), the text read from the record
// only when the row is shown. Qt::UserRole answers the ID. Main thread.

#include <cstdint>
#include <functional>
#include <vector>
#include <QAbstractListModel>

namespace setup::tills {

// A record's choice text as the till dialog's lists offer it, "name
// {number}", spelt into one text of its length: the lists are built from
// every location, category and keypad of the stores.
QString NumberedChoiceText(const QString& name, unsigned number);

class ChoiceModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Choice {
        int32_t id = 0;
        const uint8_t* record = nullptr;   // a category (category = true) or a PLU
        QString text;                       // used when there is no record
        bool category = false;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(choices_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void setChoices(std::vector<Choice> choices);
    int32_t idAt(int row) const;
    // The first row with the ID; else the last row with ID 0; else 0.
    int indexOfId(int32_t id) const;
    const std::vector<Choice>& choices() const { return choices_; }

private:
    std::vector<Choice> choices_;
};

// A check list's entries for a list view, each a text, an ID (Qt::UserRole)
// and a check box: filled in one reset and checked again in one change,
// instead of an item (and the view's notice of it) at a time. Entries have
// the flags of a checkable list-widget item. Main thread.
class CheckListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        QString text;
        int id = 0;
        bool checked = false;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The view's edit of a check box: stores it, then tells OnUserCheck.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setEntries(std::vector<Entry> entries);
    void insertEntry(int row, Entry entry);
    void removeEntry(int row);
    // Each entry checked as `on` answers for its ID.
    void setChecks(const std::function<bool(int id)>& on);
    // The row of the first entry with the ID, or -1.
    int rowOfId(int id) const;
    int idAt(int row) const { return entries_[size_t(row)].id; }
    bool checkedAt(int row) const { return entries_[size_t(row)].checked; }

    // After the view changed an entry's check box (a click or a key).
    std::function<void(int row)> OnUserCheck;

private:
    std::vector<Entry> entries_;
};

} // namespace setup::tills
