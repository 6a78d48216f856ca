#pragma once
// TfrmTillFlags, "Till flags": the pending-update words of the till selected
// in the till setup dialog, shown and edited as 16-bit numbers with their
// names. OK writes straight into the till's record in the live till store
// (only the low 16 bits of each changed word); the setup dialog's copy is
// not touched, so the change stays whether that dialog is later confirmed
// or cancelled. Without an open setup dialog, an active till row or a live
// record the grid stays empty and OK changes nothing. Main thread only.

#include <memory>
#include <QStringList>

#include "components/fDialog.h"
#include "tillstore/tillrecords.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace components {
class TOvcCustomTable1;
}

namespace setup::tills {

class TfrmTillFlags : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmTillFlags(QWidget* owner = nullptr);
    ~TfrmTillFlags() override;
    static TfrmTillFlags* Instance();

    // The name row key k shows (name k - 1; empty outside the list).
    QString GetFlagName(uint32_t key) const;
    // The rows' keys: 1 to 15, 22, 24.
    static const std::vector<uint32_t>& RowKeys();

    components::TOvcCustomTable1* ggFlagsList = nullptr;
    QGroupBox* grpRAMState = nullptr;
    QLabel *lblTillID = nullptr, *lblStage = nullptr;
    QCheckBox* chkRAMEnabled = nullptr;

private:
    void cmbOKClick();
    QStringList names_;
    tillstore::Record<tillstore::TillStruct> copy_;
    uint8_t* live_ = nullptr;
    QByteArray nameBuffer_;
};

} // namespace setup::tills
