#pragma once
// The till test: runs of test messages of growing size to every online till
// on the ports the operator ticked, counted per till as they are answered or
// fail, and the window "Till Test" (TfrmTillTest) that starts and cancels a
// run, edits the sizes and ports, and shows the progress and one grid row
// per till tested.
//
// TTestData is the process-wide statistics object: the main window creates
// it when communications start and frees it when it goes; the dispatch feeds
// it the results of messages of kind tag 21. Closing the window leaves a run
// going; a window opened later shows its counts.
//
// The window reaches the port objects only through TillTestLinks(), which the
// links' install fills. Main thread only (the record list has
// its own lock as well, taken for every access).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <QDialog>
#include <QStringList>
#include "platform/hooks.h"
#include "tillstore/srmstruct.h"

class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;

namespace components {

class TOvcCustomTable1;

constexpr int TillTestKind = 21;
constexpr uint8_t TestMessageType = 10;
constexpr uint16_t TillTestMinimumVersion = 580;

// One till's counts; also the row record of the grid: till ID (u16) at 0,
// answered (i32) at 4, failed (i32) at 8, total reply time in ms (i32) at 12.
class TestData {
public:
    static constexpr size_t Size = 16;
    explicit TestData(uint16_t tillId);
    uint16_t tillId() const;
    int32_t answered() const;
    int32_t failed() const;
    int32_t totalReplyMs() const;
    void Clear();
    void CountSent(uint32_t replyMs);
    void CountError();
    uint8_t* data() { return bytes_.data(); }

private:
    std::array<uint8_t, Size> bytes_{};
};

class TTestData {
public:
    void Reset();
    void LoadGrid(TOvcCustomTable1& grid);
    void NoteQueued();
    void NoteFinished();
    void AddSent(uint16_t tillId, uint32_t replyMs);
    void AddError(uint16_t tillId);
    int finished() const { return finished_; }
    int queued() const { return queued_; }
    // A copy of the till's counts (none when it was never tested).
    std::optional<TestData> find(uint16_t tillId) const;

private:
    TestData* record(uint16_t tillId);
    void refreshProgress();
    mutable std::recursive_mutex lock_;
    std::vector<std::unique_ptr<TestData>> records_;
    int finished_ = 0;
    int queued_ = 0;
};

// The program's one statistics object; null outside communications.
TTestData* TillTestData();
void CreateTillTestData();
void FreeTillTestData();

// What the window needs of the port objects.
struct TillTestPort {
    bool ethernet = false;   // the Ethernet slot (else a serial or modem port)
    int comPort = 0;
};
struct TillTestLinkServices {
    // The port object in a slot of the port slot table; none when empty.
    platform::Hook<std::optional<TillTestPort>(int slot)> portOfSlot{"components.tillTestPortOfSlot"};
    // Drops the till's messages of one kind tag still queued on that slot.
    platform::Hook<void(int slot, uint16_t tillId, uint8_t kind, const tillstore::SRMStruct& endpoint)> dropQueued{
        "components.tillTestDropQueued"};
    // Peer addresses of the port 8888 server's connections, in its order.
    // This build has no such server: unset, there are none.
    std::function<QStringList()> serverConnections;
};
TillTestLinkServices& TillTestLinks();

class TfrmTillTest : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTillTest(QWidget* owner = nullptr);
    ~TfrmTillTest() override;
    // The open window; null when none.
    static TfrmTillTest* instance();

    QProgressBar* pbTest = nullptr;
    TOvcCustomTable1* ggTillTest = nullptr;
    QPushButton* cmbOK = nullptr;
    QPushButton* cmbCancel = nullptr;      // "&Test"
    QPushButton* cmbCancelTest = nullptr;  // "&Cancel Test"
    QPushButton* cmbApply = nullptr;       // "Con&figuration"
    QWidget* pnlConfig = nullptr;
    QListWidget* clbPorts = nullptr;
    QSpinBox* numSize = nullptr;
    QSpinBox* numIncrement = nullptr;

    void cmbCancelClick();       // Test
    void cmbCancelTestClick();   // Cancel Test
    void cmbApplyClick();
    void cmbOKClick();

private:
    void FormCreate();
    void ggTillTestDefineColumns(TOvcCustomTable1* grid);
    void ReadConfig();
    void clbPortsClickCheck();
    // The online tills a run or a cancel takes, with their endpoints.
    std::vector<tillstore::SRMStruct> selectedTills() const;
    void valueOf(int column, uint32_t tillId, uint8_t** field);

    std::array<uint8_t, 64> text_{};   // the value a callback hands the grid
    double average_ = 0;
    uint8_t passed_ = 0;
};

// Port selection, one flag per port slot and per position of the port 8888
// server's connections; all set at start, kept in memory only.
bool& TestPortSelected(int slot);
bool& TestConnectionSelected(int position);

} // namespace components
