/*
 * Builds a dialog whose grid rows point straight at words inside the live till record, so no
 * separate list of values is loaded or stored. The constructor sets the grid's callbacks before it
 * calls Loaded: the init callback fills the names and finds the record, and the load callback adds
 * rows from the pointer found there. The OK handler looks the record up again before it commits.
 * Both buttons and the destructor clear the rows, because these hold raw pointers into the store.
 */
#include "setup/tills/fTillFlags.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "setup/tills/fTills.h"
#include "tillstore/tilllookup.h"

namespace setup::tills {

namespace {
// The QPointer turns null by itself when the dialog is destroyed, so Instance may return null but
// not a dangling pointer.
QPointer<TfrmTillFlags>& instanceTillFlags() {
    static QPointer<TfrmTillFlags> p;
    return p;
}
const char* const kNames[36] = {
    "Till prompt", "Ram code", "Tax", "Button", "Levy", "Area", "Keypad", "System", "Till", "PLU", "Category",
    "Members", "Clerk", "Price level change", "Reset RAM", "Reset till sales totals", "", "", "", "", "",
    "Reset PLU's", "Suspended Till prompt", "Suspended Ram code", "Suspended Tax", "Suspended Button",
    "Suspended Levy", "Suspended Area", "Suspended Keypad", "Suspended System", "Suspended Till", "Suspended PLU",
    "Suspended Category", "Suspended Members", "Suspended Clerk", "Suspended Price level change"};
} // namespace

TfrmTillFlags* TfrmTillFlags::Instance() { return instanceTillFlags().data(); }

// A key is both the position in kNames plus one and the number that sets the word's offset in the
// record, so renumbering a key changes which word its row edits.
const std::vector<uint32_t>& TfrmTillFlags::RowKeys() {
    static const std::vector<uint32_t> keys = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22, 24};
    return keys;
}

// Before the init callback has filled names_, each key gives an empty string. Key 22 reads
// names_[21], "Reset PLU's".
QString TfrmTillFlags::GetFlagName(uint32_t key) const {
    if (key < 1 || key > uint32_t(names_.size())) return {};
    return names_[int(key - 1)];
}

TfrmTillFlags::TfrmTillFlags(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmTillFlags"));
    setWindowTitle(QStringLiteral("Till flags"));
    instanceTillFlags() = this;
    nameBuffer_ = QByteArray(40, '\0');
    auto* lay = new QVBoxLayout(body());
    ggFlagsList = new components::TOvcCustomTable1(body());
    ggFlagsList->setObjectName(QStringLiteral("ggFlagsList"));
    ggFlagsList->SupressSort = true;
    lay->addWidget(ggFlagsList, 1);
    grpRAMState = new QGroupBox(QStringLiteral("RAM state"), body());
    grpRAMState->setObjectName(QStringLiteral("grpRAMState"));
    auto* g = new QGridLayout(grpRAMState);
    g->addWidget(new QLabel(QStringLiteral("Till ID:"), grpRAMState), 0, 0);
    lblTillID = new QLabel(grpRAMState);
    lblTillID->setObjectName(QStringLiteral("lblTillID"));
    g->addWidget(lblTillID, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Stage:"), grpRAMState), 1, 0);
    lblStage = new QLabel(grpRAMState);
    lblStage->setObjectName(QStringLiteral("lblStage"));
    g->addWidget(lblStage, 1, 1);
    chkRAMEnabled = new QCheckBox(QStringLiteral("Enabled"), grpRAMState);
    chkRAMEnabled->setObjectName(QStringLiteral("chkRAMEnabled"));
    g->addWidget(chkRAMEnabled, 2, 0, 1, 2);
    lay->addWidget(grpRAMState);

    ggFlagsList->OnDefineColumns = [this](components::TOvcCustomTable1* grid) {
        grid->AddCellComponent(QStringLiteral("Values"), components::wpNumerical, 0, 30);
        grid->AddCellComponent(
            QStringLiteral("Flags"), components::wpString, 0, 150, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                nameBuffer_.fill('\0');
                // At most 39 characters go into the 40 bytes just cleared, which leaves a closing
                // zero. All rows share this one buffer, so the pointer handed out shows a row's
                // name only until the next row asks.
                platform::ByteView(nameBuffer_).setText(0, 40, GetFlagName(key).left(39));
                *field = reinterpret_cast<uint8_t*>(nameBuffer_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 40);
    };
    ggFlagsList->OnInitData = [this](components::TOvcCustomTable1*) {
        for (const char* n : kNames) names_ << QString::fromLatin1(n);
        TfrmTills* setup = TfrmTills::Instance();
        uint8_t* row = setup ? setup->CurrentTill() : nullptr;
        if (row) {
            // The copy keeps the till's id for cmbOKClick to search by; the rows themselves use
            // live_.
            std::memcpy(copy_.data(), row, tillstore::TillStruct::Size);
            tillstore::FindTillRecord(live_, copy_.tillId());
            if (live_)
                setWindowTitle(windowTitle() + QStringLiteral(" - ") +
                               tillstore::TillStruct(platform::ByteView(live_, tillstore::TillStruct::Size)).name());
        }
        grpRAMState->setEnabled(false);
    };
    ggFlagsList->OnLoadData = [this](components::TOvcCustomTable1* grid) {
        // The words start at byte 20 and take four bytes each: key 1 is at 20, key 24 at 20 + 4 *
        // 23 = 112.
        if (!live_) return;
        // Each row edits the low half of its word in place (little-endian).
        for (uint32_t key : RowKeys()) grid->AddTList(key, live_ + 20 + 4 * (key - 1));
    };
    ggFlagsList->OnFlagUpdate = [](uint32_t, void*, int) { return true; };
    // Drops whatever connections the button already has to this dialog, so that a click runs the
    // handler below and nothing else here.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmTillFlags::cmbOKClick);
    disconnect(cmbCancel, &QPushButton::clicked, this, nullptr);
    connect(cmbCancel, &QPushButton::clicked, this, [this] {
        // Nothing of the grid's edits reaches the live record.
        ggFlagsList->ClearList();
        reject();
    });
    resize(260, 480);
    ggFlagsList->Loaded();
    Loaded();
}

TfrmTillFlags::~TfrmTillFlags() {
    // A newer dialog may have registered itself since, and its entry must stay.
    if (instanceTillFlags() == this) instanceTillFlags() = nullptr;
    if (ggFlagsList) ggFlagsList->ClearList();
}

void TfrmTillFlags::cmbOKClick() {
    // The live record may have moved while the dialog was open (a commit
    // swaps stores): find it again and write only if it is still there.
    uint8_t* now = nullptr;
    if (live_) tillstore::FindTillRecord(now, copy_.tillId());
    if (now == live_) ggFlagsList->CommitChanges();
    ggFlagsList->ClearList();
    accept();
}

} // namespace setup::tills
