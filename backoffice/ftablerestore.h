#pragma once
// "Table Restore" (SQL mode): lists the message profiles a till stored in
// the till message queue (tblTillMessageQueue) and sends chosen profiles
// again, to the till that sent them or to another online till.
//
// The profile work is the plain functions below (tests drive them without a
// form); TfrmTableRestore binds them to its controls. Main thread only: the
// queue rows are read on the main thread's back-office connection and the
// messages are queued with tillstore::QueueTillMessage.

#include <memory>
#include <vector>
#include <QString>

#include "components/fDialog.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace components {
class TdxTreeList;
class TreeListWrapper;
}

namespace backoffice {

struct RestoreData {
    int32_t TillID = 0;
    int32_t ProfileID = 0;
    int32_t ItemCount = 0;
    double Time = 0;
};

// The profiles of a till (0: every till) whose first message is stored,
// profile 0 meaning every profile; each with the entries of all its rows.
std::vector<RestoreData> LoadRestoreProfiles(int32_t till, int32_t profile);

enum class RestoreResult { Nothing, Sent, DestinationOffline, QueueRefused };
// Queues the profile's rows in order to the destination till (0: the
// profile's own till) when it is online. A row the queue refuses ends the
// profile there (the rows after it are not sent).
RestoreResult RestoreTableProfile(int32_t till, int32_t profile, int32_t destination);

class TfrmTableRestore : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmTableRestore(QWidget* owner = nullptr);
    ~TfrmTableRestore() override;
    // The open dialog, null when none is.
    static TfrmTableRestore* Instance();

    QComboBox* cbxTill = nullptr;
    QSpinBox* numProfile = nullptr;
    QPushButton* btnBootLoad = nullptr;
    components::TdxTreeList* ggRestore = nullptr;
    QComboBox* cbxSendToTill = nullptr;
    QPushButton* btnRestore = nullptr;

    void btnBootLoadClick();
    void btnRestoreClick();
    // The rows shown, in their order on screen.
    const RestoreData* rowAt(int index) const;

private:
    void LoadProfiles();
    std::vector<std::unique_ptr<RestoreData>>* restoreList_ = nullptr;
    std::unique_ptr<components::TreeListWrapper> wrapper_;
};

inline const QString RestoreWarning = QStringLiteral(
    "WARNING: restoring table information to the selected tills may cause unforseen problems. If restoring table "
    "information to any till other than the original ensure that the tills have the same keypad. DO NOT select this "
    "option if you are not confident to use this feature.");

// Registers the dialog's opener ("Table Restore"); the main window shows the
// menu entry in SQL mode only.
void RegisterTableRestoreDialog();

} // namespace backoffice
