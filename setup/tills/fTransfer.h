#pragma once
// TfrmTransfer, "Add/Modify stock movements": one stock movement of a
// location (a transfer to or from another location or outside the site, or
// a stocktake of the location) with its items, each an ingredient and a
// quantity in base units. The caller keeps the movement; the dialog owns its
// items.
//
// OK checks the code (not empty, not another movement's), then stores the
// movement and its items in one transaction; moving a pending movement to
// complete applies every live item to the quantities on hand in the same
// transaction, so the movement is complete exactly when its items are
// applied. A failure rolls everything back, says so and keeps the dialog
// open with the caller's movement untouched. A complete movement opens
// locked: only its date, clerk and code can change.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QString>

#include "components/fDialog.h"
#include "localdb/stockrows.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
}

namespace setup::tills {

// One stock movement as the movements page lists it.
struct TransferStruct {
    uint32_t Key = 0;   // the grid key: 1 for a new movement, then its ID; 0 once deleted
    int32_t ID = 0;
    QString Notes;
    platform::TDateTime DateTime = 0;
    int32_t ToLocationID = 0;    // 0: outside the site
    int32_t FromLocationID = 0;  // 0: outside the site
    int32_t ClerkID = 0;
    QString Code;
    int32_t State = 0;           // 0 pending, 1 complete
    uint8_t Stocktake = 0;       // a stocktake of FromLocationID
    TransferStruct();
    localdb::TransferData Data() const;
};

// One item of the dialog's grid; the grid binds its fields by offset.
struct TransferItemStruct {
    uint32_t Key = 0;  // 1 for a new item, its ID when read; 0 once deleted
    int32_t ID = 0;
    int32_t TransferID = 0;
    int32_t IngredientID = 0;
    uint32_t Quantity = 0;
    int32_t Variance = 0;
    char UnitLabel[51] = {};
    char TransferLabel[51] = {};
    uint32_t TransferUnits = 1;
    double Cost = 0;
    bool changed = false;
    bool live() const { return Key != 0 && IngredientID != 0; }
    localdb::TransferItemStruct Data() const;
};

class TfrmTransfer : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmTransfer(QWidget* owner, localdb::LocalData* data);
    ~TfrmTransfer() override;
    static TfrmTransfer* Instance();

    // The own location, the movement (kept by the caller) and the location
    // store; false for no movement. Loads the form.
    bool SetTransfer(int32_t location, TransferStruct* transfer, const tillstore::ListStruct* areas);
    void LoadTransfer();

    QGroupBox *rgpTransState = nullptr, *rgpTransferType = nullptr;
    QRadioButton *rbPending = nullptr, *rbComplete = nullptr;
    QRadioButton *rbTransferTo = nullptr, *rbTransferFrom = nullptr, *rbStocktake = nullptr;
    QDateEdit* dedTransferDate = nullptr;
    QComboBox *cbxTransferClerk = nullptr, *cbxTransferLocation = nullptr, *cbxUnits = nullptr;
    QLabel* Label38 = nullptr;
    QLineEdit* edtTransCode = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *tabTransItems = nullptr, *tabTransNotes = nullptr;
    components::TOvcCustomTable1* ggTransferItems = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    int TransferType() const;   // 0 to, 1 from, 2 stocktake
    void SetTransferType(int type);
    const std::vector<std::unique_ptr<TransferItemStruct>>& Items() const { return items_; }

    void rgpTransferTypeClick();
    void cbxUnitsChange();
    // OK's checks and writes; false when refused or failed (dialog stays).
    bool Store();

    // The message of a refused or failed OK; a test may answer it.
    std::function<void(const QString& text)> ShowMessage;

private:
    void buildForm();
    void wireGrid();
    void message(const QString& text);
    int32_t unitChoice() const;
    void ingredientChosen(TransferItemStruct& item);

    localdb::LocalData* data_;
    TransferStruct* transfer_ = nullptr;
    int32_t location_ = 0;
    const tillstore::ListStruct* areas_ = nullptr;
    std::vector<std::unique_ptr<TransferItemStruct>> items_;
    QByteArray cellText_;
    double cellNumber_ = 0;
    uint32_t cellWord_ = 0;
};

} // namespace setup::tills
