#pragma once
// TfrmUpdate, the "Till manager": every till with its online state, the
// data-update marks per till, the global update switches and the tills whose
// code version differs from the one they should run. Nothing is sent while
// the operator works: the marks live in the rows until "OK" or "Apply" runs
// ApplyChanges, which in file mode sets the pending-update flags of the till
// records (the update round then sends them) and drops queued messages on the
// till's port.
//
// At most one window exists; Instance() finds it. While it is open the
// online-till list's news (the program's refreshTillLists hook) calls
// RefreshOnlineStates.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <QDateTime>
#include <QString>

#include "components/fDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidgetItem;

namespace components {
class PaneSize;
class RecentEntriesEdit;
class TdxTreeList;
class TreeListWrapper;
}

namespace tillstore {
class TillStruct;
}

namespace updates {

// A row of one of the window's lists; each list uses some of the fields.
struct UpdateData {
    uint32_t ID = 0;
    uint16_t TerminalType = 0;
    uint32_t OnlineState = 0;   // 0 offline, 1 online here, 2 online elsewhere
    uint32_t UpdateFlags = 0;   // bits of the update boxes (UpdateBit)
    uint32_t LastSaleID = 0, ResetType = 0, LastClerkID = 0;   // cold-boot rows
    QString UpdateMark, VersionText, Name, Location, ResetMark, UpgradeMark, RAMFileText, RAMVersionText, ClerkText;
    bool HasTillRecord = false;   // cold-boot rows: the till has a record
    QDateTime BootTime;
};

// One group of the "Code upgrades" page: the rows of one till model, the
// marks' boxes and the code file edit, which remembers the files chosen.
struct CodeModelGroup {
    QWidget* group = nullptr;
    components::TdxTreeList* list = nullptr;
    QCheckBox* reset = nullptr;     // first model only
    QCheckBox* upgrade = nullptr;
    components::RecentEntriesEdit* file = nullptr;   // path + " {" + version + "}"
    int imageKind = 1;
    std::vector<std::unique_ptr<UpdateData>> rows;
    std::unique_ptr<components::TreeListWrapper> wrapper;
    CodeModelGroup();
    ~CodeModelGroup();
};

// The bits of UpdateFlags, one per update box.
enum UpdateBit : int {
    ubFull = 0, ubPending, ubPriority, ubSendInfo, ubPrompt, ubTime, ubTill, ubLocation, ubKeypad, ubStock,
    ubCategory, ubClerk, ubSystem, ubTax, ubMember, ubCalibration, ubDequeue, UpdateBitCount
};

// The text before the first " {", or the whole text.
QString TextBeforeBrace(const QString& text);
// Device kinds 12, 13 and 14: the second till model.
bool IsSorrelTerminalType(int terminalType);

class TfrmUpdate : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmUpdate(QWidget* owner = nullptr);
    ~TfrmUpdate() override;
    static TfrmUpdate* Instance();

    QTabWidget* pgeManager = nullptr;
    // "Data updates": the till list's group above the "System" group
    // GroupBox4, and beside the list Panel19 with the update boxes (Panel9).
    // Their sizes, and the second model's group height on "Code upgrades",
    // are kept per user between openings; the lists take what is left.
    QSplitter* splData = nullptr;
    QSplitter* splManager = nullptr;
    QWidget* GroupBox4 = nullptr;
    QWidget* Panel19 = nullptr;
    components::TdxTreeList* ggTill = nullptr;
    QWidget* Panel9 = nullptr;
    QCheckBox* UpdateBox(int bit) const;
    QLineEdit* txtUpdate = nullptr;
    QCheckBox* chkEnableUpdates = nullptr;
    QCheckBox* chk_SU_Keypad = nullptr;
    QCheckBox* chk_SU_PLU = nullptr;
    QCheckBox* chk_SU_Member = nullptr;
    QCheckBox* chk_SU_Other = nullptr;
    QCheckBox* chkPLUResets = nullptr;
    QCheckBox* chkSales = nullptr;
    QComboBox* cbxExclusiveUpdate = nullptr;
    // "Code upgrades": the first model (Dextrel, .com) and the second (Sorrel, .bin)
    QCheckBox* chkRAMCodeUpgrades = nullptr;
    QSplitter* splCode = nullptr;
    CodeModelGroup dextrel, sorrel;
    // Sets a group's file edit to the file text of an image of its kind;
    // false (with the model's error) when the file is no such image.
    bool ChooseCodeFile(CodeModelGroup& g, const QString& path);
    // "Cold boot log"
    components::TdxTreeList* ggBoot = nullptr;
    QDateEdit* dedBootDate = nullptr;
    QComboBox* cbxBootTill = nullptr;
    QComboBox* cbxBootClerk = nullptr;
    QPushButton* btnBootLoad = nullptr;
    const std::vector<std::unique_ptr<UpdateData>>& BootRows() const { return boot_; }
    void btnBootLoadClick();
    // "Code mismatch"
    components::TdxTreeList* ggFirmwareMismatch = nullptr;
    QPushButton* btnUpgrade = nullptr;

    const std::vector<std::unique_ptr<UpdateData>>& TillRows() const { return tills_; }
    const std::vector<std::unique_ptr<UpdateData>>& MismatchRows() const { return mismatch_; }

    // A till recorded while the window is open.
    void AddTill(const tillstore::TillStruct* till);
    // The rows' states from the online-till list, repainted. In SQL mode the
    // tills online at other servers follow once the back office's list has
    // been read (on the data-access worker); until then the last list read
    // stands.
    void RefreshOnlineStates();
    void ApplyChanges();
    // The "Updates" cell text of a flag word.
    QString UpdatesText(uint32_t flags) const;
    // Marks the selected mismatch rows (after the firmware question).
    void btnUpgradeClick();

    // The row a node of one of the window's lists shows (null for none).
    static UpdateData* RowOf(const QTreeWidgetItem* node);

    // The popup menus' row choices: every row, or those with that online
    // state ("offline" counts state 0 in the till list and any state but 1
    // in the model lists).
    enum class RowChoice { All, Online, Offline };
    static void SelectRows(components::TdxTreeList* list, RowChoice choice, bool select, bool offlineIsNotOne);

private:
    void buildDataPage(QWidget* page);
    void addSelectMenu(components::TdxTreeList* list, const char* menuName, bool offlineIsNotOne);
    void setUpLists();
    static std::vector<UpdateData*> selectedRows(const components::TdxTreeList* list);
    void restoreSelections();
    void saveSelections();
    void buildMismatchPage(QWidget* page);
    void buildCodePage(QWidget* page);
    void buildModelGroup(CodeModelGroup& g, const QString& title, bool withReset, int kind);
    void markModelRows(CodeModelGroup& g, bool reset, bool on);
    void reflectModelSelection(CodeModelGroup& g);
    void populateModel(QTreeWidgetItem* item, const UpdateData& row, bool withReset) const;
    void repaintModel(CodeModelGroup& g);
    void applyCodeMarks();
    void buildBootPage(QWidget* page);
    void pgeManagerChange();
    void LoadBootLog();
    void ggTillDblClick(components::TdxTreeList* list);
    void addModelRow(const UpdateData& row, bool addTill);
    void loadFileModeRows();
    void loadBackOfficeRows();
    // The data-update requests of the marked rows; true when one was made.
    bool applyBackOfficeRequests();
    void chk_FullClick(QCheckBox* clicked);
    void EnableUpdateBoxes();
    void reflectSelection();
    void populateTill(QTreeWidgetItem* item, const UpdateData& row) const;
    void populateMismatch(QTreeWidgetItem* item, const UpdateData& row) const;
    void repaintTills();
    void repaintMismatch();
    void showOnlineStates();
    void applyFileModeFlags();
    void cmbApplyClick();
    bool confirmCodeUpgrade(bool rom = false);
    void restoreFormSizes();
    void saveFormSizes() const;

    QCheckBox* boxes_[UpdateBitCount] = {};
    bool reflecting_ = false;
    std::vector<std::unique_ptr<UpdateData>> tills_;
    std::vector<std::unique_ptr<UpdateData>> mismatch_;
    // The tills online at other servers, sorted, as last read.
    std::vector<int32_t> elsewhere_;
    std::vector<std::unique_ptr<UpdateData>> boot_;
    bool bootDateSet_ = false;
    // One per list; the cold-boot list's is made on its first load.
    std::unique_ptr<components::TreeListWrapper> tillWrapper_, mismatchWrapper_, bootWrapper_;
    // Owned by their splitters.
    components::PaneSize *systemHeight_ = nullptr, *boxesWidth_ = nullptr, *sorrelHeight_ = nullptr;
};

// The back office's view of a till after the till-modify module changed
// it: its description and its location's (" <None>" without one). The
// business objects install it; without it a changed till is not re-read.
// A till of the back office as the till manager shows it in SQL mode.
struct TillManagerTill {
    int32_t logicalId = 0;
    uint16_t terminalType = 0;    // the ID of its terminal type
    bool listedOnline = false;    // the back office has it online (at any server)
    QString name, location;       // location empty: none or not found
    uint32_t version = 0, ramVersion = 0;
    QString ramFile{};            // the code image it is to run
};

class TillManagerBackOffice {
public:
    virtual ~TillManagerBackOffice() = default;
    virtual std::optional<std::pair<QString, QString>> TillByLogicalID(int32_t logicalId) = 0;
    // The back office's tills in list order (LogicalID 3 left out); none
    // when the list does not load.
    virtual std::vector<TillManagerTill> Tills() { return {}; }
};
void InstallTillManagerBackOffice(TillManagerBackOffice* backOffice);

// The till-modify module's settings dialog for a till (SQL mode); bound on
// the first call of a run, not again after a miss.
void InvokeTillModifyDialog(QWidget* window, int32_t tillLogicalId);

// The main window's "Till Manager" command: the window, shown modally.
void OpenTillManager(QWidget* owner);

} // namespace updates
