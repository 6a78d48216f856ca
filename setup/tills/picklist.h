#pragma once
// The selection lists of the product dialog ("Selected", "Unselected", the
// recipe lists): a list of entries the dialog owns elsewhere (records,
// recipe lines), shown through a model so that a list of 20,000 PLUs costs
// one pointer per entry and texts are read only for the rows on screen.
// An optional second column shows an editable quantity.
//
// Main thread only.

#include <functional>
#include <vector>
#include <QAbstractTableModel>
#include <QTreeView>

namespace setup::tills {

class PickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Text = std::function<QString(void* entry)>;
    using Quantity = std::function<double(void* entry)>;
    using SetQuantity = std::function<void(void* entry, double value)>;

    PickListModel(QObject* parent, Text text, Quantity quantity = {}, SetQuantity setQuantity = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setEntries(std::vector<void*> entries);
    void append(void* entry);
    void removeEntries(const std::vector<void*>& gone);
    void clear() { setEntries({}); }
    const std::vector<void*>& entries() const { return entries_; }
    void* entryAt(int row) const;
    void setHeadings(const QString& name, const QString& quantity);
    void refresh();

private:
    std::vector<void*> entries_;
    Text text_;
    Quantity quantity_;
    SetQuantity setQuantity_;
    QString nameHeading_, quantityHeading_;
};

class PickList : public QTreeView {
    Q_OBJECT
public:
    PickList(QWidget* parent, const QString& name, PickListModel::Text text, PickListModel::Quantity quantity = {},
             PickListModel::SetQuantity setQuantity = {});
    PickListModel* list() const { return model_; }
    // The selected entries, in list order.
    std::vector<void*> selectedEntries() const;
    int selectedCount() const;
    void selectEntries(const std::vector<void*>& entries);
    void selectAllEntries();
    // Entries by row, for tests and the buttons.
    int count() const { return int(model_->entries().size()); }

signals:
    void entryDoubleClicked(void* entry);
    void selectedCountChanged(int count);

private:
    PickListModel* model_;
};

} // namespace setup::tills
