#include "setup/tills/fTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>
#include <QTableWidget>
#include <QVBoxLayout>

#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"

namespace setup::tills {

namespace {
QString tr(const char* text) { return platform::TranslateText(QString::fromLatin1(text)); }
}

TransferStruct::TransferStruct() : DateTime(platform::toDateTimeValue(QDateTime::currentDateTime())) {}

localdb::TransferData TransferStruct::Data() const {
    localdb::TransferData d;
    d.Active = Key != 0 || ID == 0 ? 1 : 0;
    d.ID = ID;
    d.Notes = Notes.left(255);
    d.DateTime = DateTime;
    d.ToLocationID = ToLocationID;
    d.FromLocationID = FromLocationID;
    d.ClerkID = ClerkID;
    d.Code = Code.left(50);
    d.State = State;
    d.Stocktake = Stocktake;
    return d;
}

TfrmTransfer::TfrmTransfer(QWidget* owner, localdb::LocalData* data) : components::TfrmDialog(owner), data_(data) {
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("Add/Modify stock movements"));
    auto* lay = new QVBoxLayout(body());
    auto* form = new QFormLayout;
    txtCode = new QLineEdit(body());
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setMaxLength(50);
    cbxFrom = new QComboBox(body());
    cbxFrom->setObjectName(QStringLiteral("cbxFrom"));
    cbxTo = new QComboBox(body());
    cbxTo->setObjectName(QStringLiteral("cbxTo"));
    chkComplete = new QCheckBox(QStringLiteral("Complete"), body());
    chkComplete->setObjectName(QStringLiteral("chkComplete"));
    memNotes = new QPlainTextEdit(body());
    memNotes->setObjectName(QStringLiteral("memNotes"));
    form->addRow(QStringLiteral("Code"), txtCode);
    form->addRow(QStringLiteral("From location"), cbxFrom);
    form->addRow(QStringLiteral("To location"), cbxTo);
    form->addRow(QString(), chkComplete);
    form->addRow(QStringLiteral("Notes"), memNotes);
    lay->addLayout(form);
    ggItems = new QTableWidget(0, 2, body());
    ggItems->setObjectName(QStringLiteral("ggItems"));
    ggItems->setHorizontalHeaderLabels({QStringLiteral("Ingredient"), QStringLiteral("Quantity")});
    ggItems->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(ggItems, 1);
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Store()) done(1);
    });
    resize(460, 420);
    Loaded();
}

void TfrmTransfer::SetTransfer(int32_t location, TransferStruct* transfer, const tillstore::ListStruct* areas) {
    location_ = location;
    transfer_ = transfer;
    for (QComboBox* box : {cbxFrom, cbxTo}) {
        components::FreeListItemObjects(box);
        box->clear();
        tillstore::AddComboBoxItem(box, QStringLiteral(" <External>"), 0);
        if (areas) {
            int32_t cursor;
            areas->First(cursor);
            while (uint8_t* p = areas->Next(cursor)) {
                const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
                if (a.number() != 0) tillstore::AddComboBoxItem(box, a.name(), a.number());
            }
        }
    }
    txtCode->setText(transfer->Code);
    memNotes->setPlainText(transfer->Notes);
    // A new transfer comes into the shown location.
    const int32_t to = transfer->ID == 0 && transfer->ToLocationID == 0 ? location : transfer->ToLocationID;
    cbxTo->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTo, to));
    cbxFrom->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxFrom, transfer->FromLocationID));
    chkComplete->setChecked(transfer->State > 0);

    // Every ingredient, with the quantity the transfer moves of it.
    items_.clear();
    ggItems->setRowCount(0);
    if (!data_) return;
    try {
        std::map<int32_t, localdb::TransferItemStruct> held;
        if (transfer->ID != 0)
            components::ForEachBoundRow(data_->qryGeneral2,
                                        {"select ID, IngredientID, Quantity, Variance from tblTransferItem",
                                         "where TransferID = :id"},
                                        {{"id", transfer->ID}}, [&](platform::LocalQuery& q) {
                                            localdb::TransferItemStruct it;
                                            it.ID = q.field(0).toInt();
                                            it.TransferID = transfer->ID;
                                            it.IngredientID = q.field(1).toInt();
                                            it.Quantity = q.field(2).toInt();
                                            it.Variance = q.field(3).toInt();
                                            held[it.IngredientID] = it;
                                        });
        components::ForEachBoundRow(data_->qryGeneral2, {"select ID, Name from tblIngredients order by Name"}, {},
                                    [&](platform::LocalQuery& q) {
                                        localdb::TransferItemStruct it;
                                        it.IngredientID = q.field(0).toInt();
                                        if (auto f = held.find(it.IngredientID); f != held.end()) it = f->second;
                                        const int row = ggItems->rowCount();
                                        ggItems->insertRow(row);
                                        auto* name = new QTableWidgetItem(q.field(1).toString());
                                        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
                                        ggItems->setItem(row, 0, name);
                                        ggItems->setItem(row, 1, new QTableWidgetItem(QString::number(it.Quantity)));
                                        items_.push_back(it);
                                    });
    } catch (const std::exception& e) {
        services::PostActivityLine(QStringLiteral("Stock movement items not read: ") + QString::fromUtf8(e.what()),
                                   false, false, true, false);
    }
    // A complete transfer has been applied: it is shown, not changed.
    const bool readOnly = transfer->State != 0;
    for (QWidget* w : {static_cast<QWidget*>(txtCode), static_cast<QWidget*>(memNotes), static_cast<QWidget*>(cbxFrom),
                       static_cast<QWidget*>(cbxTo), static_cast<QWidget*>(chkComplete), static_cast<QWidget*>(ggItems)})
        w->setEnabled(!readOnly);
    cmbOK->setEnabled(!readOnly && !components::FormTagIsReadOnly(Tag));
}

void TfrmTransfer::message(const QString& text) {
    if (ShowMessage) ShowMessage(text);
    else QMessageBox::warning(this, windowTitle(), text);
}

bool TfrmTransfer::Store() {
    if (!transfer_ || !data_) return false;
    const QString code = txtCode->text().trimmed().left(50);
    if (code.isEmpty()) {
        message(tr("Please, enter a transfer code"));
        return false;
    }
    platform::LocalQuery& q = data_->qryGeneral2;
    bool taken = false;
    try {
        components::ForEachBoundRow(q, {"select ID from tblTransfer", "where Code = :code and ID <> :id"},
                                    {{"code", code}, {"id", transfer_->ID}},
                                    [&](platform::LocalQuery&) { taken = true; });
    } catch (const std::exception&) {
        message(tr(components::SaveFailedText));
        return false;
    }
    if (taken) {
        message(tr("Transfer code already exists."));
        return false;
    }
    TransferStruct t = *transfer_;
    t.Code = code;
    t.Notes = memNotes->toPlainText().left(255);
    t.ToLocationID = cbxTo->currentIndex() >= 0 ? tillstore::AttachedDataOf(cbxTo, cbxTo->currentIndex())->ID : 0;
    t.FromLocationID =
        cbxFrom->currentIndex() >= 0 ? tillstore::AttachedDataOf(cbxFrom, cbxFrom->currentIndex())->ID : 0;
    t.State = chkComplete->isChecked() ? 1 : 0;

    bool ok = false;
    try {
        platform::LocalTransaction tx(data_->Database1);
        const int32_t id = localdb::SaveTransferToDB(q, t.Data());
        ok = id != 0;
        const localdb::TransferData stored = [&] {
            localdb::TransferData d = t.Data();
            d.ID = id;
            return d;
        }();
        for (size_t i = 0; ok && i < items_.size(); ++i) {
            localdb::TransferItemStruct item = items_[i];
            const QTableWidgetItem* cell = ggItems->item(int(i), 1);
            item.Quantity = cell ? cell->text().trimmed().toInt() : 0;
            item.TransferID = id;
            item.Active = item.Quantity != 0 ? 1 : 0;
            if (item.Active == 0 && item.ID == 0) continue;
            ok = localdb::SaveTransferItemToDB(q, item);
            if (ok && item.Active && t.State > 0) ok = localdb::ApplyTransferItemQOH(q, stored, item);
        }
        if (ok) {
            tx.commit();
            t.ID = id;
            t.Key = uint32_t(id);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        services::PostActivityLine(QStringLiteral("Stock movement not saved"), false, false, true, false);
        message(tr(components::SaveFailedText));
        return false;
    }
    *transfer_ = t;
    return true;
}

} // namespace setup::tills
