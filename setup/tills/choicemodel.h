#pragma once
// The choices of a combo box that can hold thousands of PLUs: one entry per
// choice (its ID and the record it names), the text read from the record
// only when the row is shown. Qt::UserRole answers the ID. Main thread.

#include <cstdint>
#include <vector>
#include <QAbstractListModel>

namespace setup::tills {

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

} // namespace setup::tills
