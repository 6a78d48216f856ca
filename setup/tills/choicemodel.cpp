#include "setup/tills/choicemodel.h"

#include "tillstore/prodrecords.h"

namespace setup::tills {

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
    int none = -1;
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i].id == id) return int(i);
        if (choices_[i].id == 0) none = int(i);
    }
    return none >= 0 ? none : 0;
}

} // namespace setup::tills
