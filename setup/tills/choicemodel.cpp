/*
 * Serves list rows to Qt views straight from vectors, so no widget item exists for a row.
 * ChoiceModel keeps pointers to records and reads the name or description out of them whenever a
 * view asks, so those records must stay in place until setChoices replaces the list.
 * CheckListModel owns its texts and marks: a view's edit goes through setData and ends in
 * OnUserCheck, while setEntries and setChecks change marks without calling it.
 */
#include "setup/tills/choicemodel.h"

#include <algorithm>

#include "platform/decimaltext.h"
#include "tillstore/prodrecords.h"

namespace setup::tills {

QString NumberedChoiceText(const QString& name, unsigned number) {
    char16_t digits[platform::DecimalTextMax];
    char16_t* const end = digits + platform::DecimalTextMax;
    // The digits finish at the buffer's end and begin wherever their count puts them, so end -
    // begin is the digit count the text is sized by.
    const char16_t* const begin = platform::SpellDecimal(number, end);
    // The 3 is for the blank and the two braces: "Bar" with 12 takes 3 + 2 + 3 = 8 characters,
    // "Bar {12}". The text starts uninitialized, so the writes below have to fill all of it.
    QString text(name.size() + (end - begin) + 3, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    to = std::copy_n(reinterpret_cast<const char16_t*>(name.constData()), name.size(), to);
    *to++ = u' ';
    *to++ = u'{';
    to = std::copy(begin, static_cast<const char16_t*>(end), to);
    *to = u'}';
    return text;
}

QVariant ChoiceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= choices_.size()) return {};
    const Choice& c = choices_[size_t(index.row())];
    if (role == Qt::UserRole) return c.id;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (!c.record) return c.text;
    auto* p = const_cast<uint8_t*>(c.record);
    if (c.category)
        return QStringLiteral(" C - ") +
               tillstore::CategoryStruct(platform::ByteView(p, tillstore::CategoryStruct::Size)).name();
    return tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size)).description();
}

void ChoiceModel::setChoices(std::vector<Choice> choices) {
    beginResetModel();
    choices_ = std::move(choices);
    endResetModel();
}

int32_t ChoiceModel::idAt(int row) const {
    return row >= 0 && size_t(row) < choices_.size() ? choices_[size_t(row)].id : 0;
}

int ChoiceModel::indexOfId(int32_t id) const {
    // With IDs 5, 0, 7, 0 a search for 7 gives row 2 and a search for 9 gives row 3. A search for
    // 0 stops at row 1, as the match is tested first.
    int none = -1;
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i].id == id) return int(i);
        if (choices_[i].id == 0) none = int(i);
    }
    return none >= 0 ? none : 0;
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= entries_.size()) return {};
    const Entry& e = entries_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return e.text;
    case Qt::UserRole: return e.id;
    case Qt::CheckStateRole: return int(e.checked ? Qt::Checked : Qt::Unchecked);
    default: return {};
    }
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
    // Outside the rows a drop is taken, on a row it is not, so a dragged entry goes between others
    // and not onto one.
    if (!index.isValid() || size_t(index.row()) >= entries_.size()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || size_t(index.row()) >= entries_.size()) return false;
    const bool on = value.toInt() == Qt::Checked;
    Entry& e = entries_[size_t(index.row())];
    // An unchanged mark counts as accepted but sends no signal and no OnUserCheck.
    if (e.checked == on) return true;
    e.checked = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (OnUserCheck) OnUserCheck(index.row());
    return true;
}

void CheckListModel::setEntries(std::vector<Entry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void CheckListModel::insertEntry(int row, Entry entry) {
    // Qt wants the change announced before the vector moves. A row equal to the entry count
    // appends.
    beginInsertRows({}, row, row);
    entries_.insert(entries_.begin() + row, std::move(entry));
    endInsertRows();
}

void CheckListModel::removeEntry(int row) {
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void CheckListModel::setChecks(const std::function<bool(int id)>& on) {
    // Changes in rows 2 and 7 go out as one signal for 2 to 7, the unchanged rows between
    // included; no change sends none.
    int first = -1, last = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const bool now = on(entries_[i].id);
        if (entries_[i].checked == now) continue;
        entries_[i].checked = now;
        if (first < 0) first = int(i);
        last = int(i);
    }
    if (first >= 0) emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

int CheckListModel::rowOfId(int id) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return int(i);
    return -1;
}

} // namespace setup::tills
