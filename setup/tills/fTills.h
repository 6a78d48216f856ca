#pragma once
// TfrmTills, "Till Setup": the grid of every till of the till store with the
// selected till's details, its code-upgrade controls, its peripheral ports
// (ports grid and category print list, fTillPorts.cpp) and the till flags
// dialog behind "&Flags".
//
// The dialog edits working copies of the till and area stores; every edit
// sets pending-update words in the till copy (TillWorkingSet: the copies,
// the edits' update kinds, the Update letter and OK's commit; the form binds
// its widgets to it). OK empties and rewrites the
// local till table in one transaction, merges what the live tills gained
// meanwhile and makes both copies live with their files, all or nothing;
// Cancel drops the copies. Snoop and snapshot requests and the till flags
// dialog act on the live tills at once.
//
// While the dialog is open the online-till list and the main window reach
// it through Instance(): RefreshActiveColumn, RefreshUpdateColumn and
// ggTillListAdd. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include "components/fDialog.h"
#include "components/gridcells.h"
#include "components/ondemand.h"
#include "setup/tills/tillworkingset.h"
#include "tillstore/tillrecords.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSpinBox;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

class CheckListModel;
using tillstore::ListStruct;

// The keypad layout a keypad of a till of that device kind must have.
uint8_t KeypadFamilyOfTerminal(uint8_t deviceKind);

// A port reference: till ID (bits 0-15), device class (16-23), port ID (24-31).
constexpr uint32_t PortReference(uint16_t till, uint8_t deviceClass, uint8_t portId) {
    return uint32_t(till) | (uint32_t(deviceClass) << 16) | (uint32_t(portId) << 24);
}
constexpr bool IsPortReference(uint32_t type) { return type >= 0x10000; }

// The pictures of the till setup's Active column, shared by the product
// dialog's default-modifier mark: 0 a till online on a serial or modem
// port (also the mark), 1 a till online on Ethernet.
const QImage& ActivePicture(int index);

// The main window's way in (launch command 2, menu and tool button): brings
// an open modal window or the open dialog to the front, else shows a new
// dialog modally.
void OpenTillDialog(QWidget* owner);

class TfrmTills : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmTills(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmTills() override;

    static TfrmTills* Instance();
    // The local port count of the device kind of the till last shown, kept
    // for the whole run (3 before any till was shown).
    static int& LocalPortCount();

    // ---- calls from the rest of the program while the dialog is open
    void RefreshActiveColumn();
    void RefreshUpdateColumn();
    void ggTillListAdd(const uint8_t* liveRecord);

    // ---- controls
    components::TOvcCustomTable1 *ggTillList = nullptr, *ggPorts = nullptr;
    // The till list's and the ports grid's context menus, made when first
    // shown or reached.
    components::DemandPage tillMenu_, portMenu_;
    components::OnDemand<QMenu> PopupMenu1{tillMenu_}, PopupMenu2{portMenu_};
    QAction *mitSnoop = nullptr, *Snapshot1 = nullptr, *mniLocalPrinters = nullptr;
    QPushButton *Button1 = nullptr, *btnFWUpdate = nullptr;
    QLabel *txtType = nullptr, *txtVersion = nullptr, *txtTotMem = nullptr, *txtAvailMem = nullptr,
           *txtPortID = nullptr, *lblOpenDelay = nullptr, *lblCodeFile = nullptr;
    QLineEdit* txtCodeVers = nullptr;
    QCheckBox *chkCodeUp = nullptr, *chkFUpdate = nullptr, *chkReset = nullptr, *chkUnsuspend = nullptr,
              *chkAllTills = nullptr, *chkLoadBarcodes = nullptr;
    QSpinBox* numOpenDelay = nullptr;
    // The category print list: its entries are categoryChecks' (text, ID as
    // Qt::UserRole, check box). Its group is made when a port first shows it,
    // or when any of its controls is first reached (then hidden): most tills'
    // first port has no print list.
    components::DemandPage categoryGroup;
    components::OnDemand<QGroupBox> grpCategory{categoryGroup};
    components::OnDemand<QListView> clbCategory{categoryGroup};
    components::OnDemand<QPushButton> btnSelectAll{categoryGroup};

    // ---- working state
    // The copies, their edits and update kinds.
    TillWorkingSet& WorkingSet() { return ws_; }
    ListStruct* TillCopy() const { return ws_.Tills(); }
    // The location copy, made at the first call (the first swap or delete
    // that changes a location's master till): an OK before that leaves the
    // location store as it is.
    ListStruct* AreaCopy() const;
    uint8_t* CurrentTill() const;
    uint8_t* CurrentPort() const;
    tillstore::TillStruct tillOf(uint8_t* record) const;
    // The live record of a till (null when the live store lacks it).
    uint8_t* LiveTill(uint16_t tillId) const;

    // The Update cell's letter of a row's record.
    QString LegendLetter(uint8_t* copyRecord) const;
    void ShowTillDetails();
    bool ggTillListFlagUpdate(uint32_t key, void* item, int value);
    // Drop of the active row onto another: asks, then swaps.
    void SwapWithActive(uint32_t targetKey);
    void FirmwareCheck();
    void mitSnoopClick();
    void Snapshot1Click();
    void Label1Click();
    bool Save();

    // ---- ports grid and category list (fTillPorts.cpp)
    using Choices = std::vector<components::ComboData>;
    Choices PortIDChoices(uint8_t* port) const;
    Choices PortTypeChoices(uint8_t* port) const;
    Choices BaudChoices(uint8_t* port) const;
    Choices SecondaryPrinterChoices(uint8_t* port) const;
    Choices EftposMasterChoices(uint8_t* port) const;
    QString PortReferenceText(uint32_t reference, bool translateWord) const;
    bool HasEftposPT21() const;
    void LoadCategoryList();
    void LoadCategoryChecks();
    void PortRowChange(uint8_t* port, bool changeMark);
    bool CategoriesChanged() const { return categoriesChanged_; }

    // Questions and errors (tests may answer them): Yes/No questions, the
    // error box of a failed save.
    std::function<bool(const QString& title, const QString& text)> Confirm;
    std::function<void(const QString& text)> ShowSaveError;
    // The Active cell's pictures (serial or modem; Ethernet).
    QImage ActiveSerial, ActiveEthernet;

protected:
    // The firmware check runs once, when the dialog is first shown.
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void makeCategoryGroup();
    // The form's size at the open, the least it keeps in every state.
    QSize openSize() const;
    void wireTillList();
    void wirePorts();
    void wireChecks();
    // An upgrade box: the dialog-wide value with "Apply to all tills", else
    // the current till's update kind.
    void setUpdateWord(QCheckBox* box, bool& wide, int kind);
    void leavingTill(uint8_t* record);
    // The list's part of an edit of a till: its Update column, the row
    // marked changed.
    void showEdited(void* item);
    void refreshAfterFlag();
    bool ask(const QString& title, const QString& text);
    bool sendToTill(uint16_t tillId, const QByteArray& payload);
    void deleteTill(uint8_t* record);
    void categoryClicked(int row);
    void selectAllClicked();
    void portsChanged();

    localdb::LocalData* data_ = nullptr;
    tillstore::RecordStores* stores_ = nullptr;
    TillWorkingSet ws_;
    QByteArray legend_;
    QByteArray printerName_;
    bool categoriesChanged_ = false;
    bool selectAll_ = true;
    bool checked_ = false;
    bool loadingTills_ = false;   // the till list is being loaded at the open
    bool showingTill_ = false;    // the details are being shown for a till
    CheckListModel* categoryChecks_ = nullptr;
    // Where the category print group goes: the ports pane's row, and the
    // control it follows in the focus chain.
    QHBoxLayout* portsRow_ = nullptr;
    QPointer<QWidget> categoryFollows_;
    tillstore::Record<tillstore::TillPortStruct> clearedPort_;
};

} // namespace setup::tills
