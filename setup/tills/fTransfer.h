#pragma once
// TfrmTransfer, "Add/Modify stock movements": one stock transfer of a
// location with its items. OK checks the code, then, in one transaction,
// stores the transfer (which so gets its ID) and its items in the local
// tables and, for a complete transfer, applies the items to the quantities
// on hand. A complete transfer is shown read-only.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>
#include <QString>

#include "components/fDialog.h"
#include "localdb/stockrows.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
}

namespace setup::tills {

// One stock transfer as the movements page lists it.
struct TransferStruct {
    uint32_t Key = 0;   // the grid key: the ID; 0 once deleted
    int32_t ID = 0;
    QString Notes;
    platform::TDateTime DateTime = 0;
    int32_t ToLocationID = 0;
    int32_t FromLocationID = 0;
    int32_t ClerkID = 0;
    QString Code;
    int32_t State = 0;
    uint8_t Stocktake = 0;
    TransferStruct();
    localdb::TransferData Data() const;
};

class TfrmTransfer : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmTransfer(QWidget* owner, localdb::LocalData* data);

    // The location the page shows, the transfer to edit (kept by the caller)
    // and the dialog's area copy for the location choices.
    void SetTransfer(int32_t location, TransferStruct* transfer, const tillstore::ListStruct* areas);

    QLineEdit* txtCode = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QComboBox *cbxFrom = nullptr, *cbxTo = nullptr;
    QCheckBox* chkComplete = nullptr;
    // One row per ingredient: name, quantity (0: not moved).
    QTableWidget* ggItems = nullptr;

    // The message of a refused OK; a test may answer it.
    std::function<void(const QString& text)> ShowMessage;
    // OK's checks and writes; false when refused or failed (dialog stays).
    bool Store();

private:
    void message(const QString& text);
    localdb::LocalData* data_;
    TransferStruct* transfer_ = nullptr;
    int32_t location_ = 0;
    std::vector<localdb::TransferItemStruct> items_;
};

} // namespace setup::tills
