#include "components/fTillTest.h"

#include <cstring>
#include <deque>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "components/dialogbuttons.h"
#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/translate.h"
#include "tillstore/activetills.h"
#include "tillstore/filehelpers.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace components {

using platform::TranslateText;
using tillstore::SRMStruct;

namespace {
std::unique_ptr<TTestData> g_data;
TfrmTillTest* g_tillTest = nullptr;
std::array<bool, SRMStruct::PortSlotCount> g_portSelected = [] {
    std::array<bool, SRMStruct::PortSlotCount> a;
    a.fill(true);
    return a;
}();
std::deque<bool> g_connectionSelected;   // not a vector: its flags are handed out by reference

// Position = finished, maximum = queued. With nothing queued the bar stands
// empty: a bar whose maximum is 0 would show the busy stripe of a run.
void showProgress(QProgressBar* bar, int finished, int queued) {
    bar->setMaximum(std::max(queued, 1));
    bar->setValue(std::min(finished, queued));
}

enum Column { colID, colName, colArea, colPort, colPassed, colAverage, colAnswered };
constexpr int ConnectionFlag = 0x1000;   // a clbPorts line of a server connection

tillstore::TillStruct tillRecord(uint16_t tillId) {
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, tillId);
    return tillstore::TillStruct(rec ? platform::ByteView(rec, tillstore::TillStruct::Size) : platform::ByteView());
}

QStringList connections() {
    const auto& fn = TillTestLinks().serverConnections;
    return fn ? fn() : QStringList();
}
} // namespace

// ---- statistics ----------------------------------------------------------------

TestData::TestData(uint16_t tillId) { platform::ByteView(bytes_.data(), Size).setU16(0, tillId); }
uint16_t TestData::tillId() const { return platform::ByteView(const_cast<uint8_t*>(bytes_.data()), Size).u16(0); }
int32_t TestData::answered() const { return platform::ByteView(const_cast<uint8_t*>(bytes_.data()), Size).i32(4); }
int32_t TestData::failed() const { return platform::ByteView(const_cast<uint8_t*>(bytes_.data()), Size).i32(8); }
int32_t TestData::totalReplyMs() const { return platform::ByteView(const_cast<uint8_t*>(bytes_.data()), Size).i32(12); }
void TestData::Clear() {
    platform::ByteView v(bytes_.data(), Size);
    v.setI32(4, 0);
    v.setI32(8, 0);
    v.setI32(12, 0);
}
void TestData::CountSent(uint32_t replyMs) {
    platform::ByteView v(bytes_.data(), Size);
    v.setI32(4, answered() + 1);
    v.setI32(12, int32_t(uint32_t(totalReplyMs()) + replyMs));
}
void TestData::CountError() { platform::ByteView(bytes_.data(), Size).setI32(8, failed() + 1); }

TTestData* TillTestData() { return g_data.get(); }
void CreateTillTestData() {
    if (!g_data) g_data = std::make_unique<TTestData>();
}
void FreeTillTestData() { g_data.reset(); }

TillTestLinkServices& TillTestLinks() {
    static TillTestLinkServices services;
    return services;
}
[[maybe_unused]] const bool tillTestLinksListed = (TillTestLinks(), true);

bool& TestPortSelected(int slot) { return g_portSelected[size_t(std::clamp(slot, 0, SRMStruct::PortSlotCount - 1))]; }
bool& TestConnectionSelected(int position) {
    if (position >= int(g_connectionSelected.size())) g_connectionSelected.resize(size_t(position) + 1, true);
    return g_connectionSelected[size_t(position)];
}

TestData* TTestData::record(uint16_t tillId) {
    for (auto& r : records_)
        if (r->tillId() == tillId) return r.get();
    return nullptr;
}

std::optional<TestData> TTestData::find(uint16_t tillId) const {
    std::lock_guard lk(lock_);
    for (const auto& r : records_)
        if (r->tillId() == tillId) return *r;
    return std::nullopt;
}

void TTestData::Reset() {
    finished_ = queued_ = 0;
    std::lock_guard lk(lock_);
    for (auto& r : records_) r->Clear();
    if (g_tillTest) {
        LoadGrid(*g_tillTest->ggTillTest);
        g_tillTest->ggTillTest->SetRows();
    }
    refreshProgress();
}

void TTestData::LoadGrid(TOvcCustomTable1& grid) {
    grid.ClearList();
    std::lock_guard lk(lock_);
    for (auto& r : records_)
        if (r->tillId() != 0) grid.AddTList(r->tillId(), r->data());
}

void TTestData::refreshProgress() {
    if (!g_tillTest) return;
    showProgress(g_tillTest->pbTest, finished_, queued_);
}

void TTestData::NoteQueued() {
    ++queued_;
    refreshProgress();
}

void TTestData::NoteFinished() {
    ++finished_;
    refreshProgress();
}

void TTestData::AddSent(uint16_t tillId, uint32_t replyMs) {
    NoteFinished();
    std::lock_guard lk(lock_);
    if (TestData* r = record(tillId)) {
        r->CountSent(replyMs);
        if (g_tillTest)
            for (int c : {colPassed, colAnswered, colAverage}) g_tillTest->ggTillTest->Refresh_Col(uint32_t(c));
        return;
    }
    records_.push_back(std::make_unique<TestData>(tillId));
    records_.back()->CountSent(replyMs);
    if (g_tillTest) g_tillTest->ggTillTest->AddToList(tillId, records_.back()->data());
}

void TTestData::AddError(uint16_t tillId) {
    NoteFinished();
    std::lock_guard lk(lock_);
    if (TestData* r = record(tillId)) {
        r->CountError();
        if (g_tillTest) g_tillTest->ggTillTest->Refresh_Col(colPassed);
        return;
    }
    records_.push_back(std::make_unique<TestData>(tillId));
    records_.back()->CountError();
    if (g_tillTest) g_tillTest->ggTillTest->AddToList(tillId, records_.back()->data());
}

// ---- the window --------------------------------------------------------------------

TfrmTillTest* TfrmTillTest::instance() { return g_tillTest; }

TfrmTillTest::TfrmTillTest(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TfrmTillTest"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(TranslateText(QStringLiteral("Till Test")));
    auto* lay = new QVBoxLayout(this);
    pbTest = new QProgressBar(this);
    pbTest->setObjectName(QStringLiteral("pbTest"));
    showProgress(pbTest, 0, 0);
    lay->addWidget(pbTest);
    ggTillTest = new TOvcCustomTable1(this);
    ggTillTest->setObjectName(QStringLiteral("ggTillTest"));
    ggTillTest->SupressSort = false;
    lay->addWidget(ggTillTest, 1);

    pnlConfig = new QWidget(this);
    pnlConfig->setObjectName(QStringLiteral("pnlConfig"));
    auto* cl = new QHBoxLayout(pnlConfig);
    clbPorts = new QListWidget(pnlConfig);
    clbPorts->setObjectName(QStringLiteral("clbPorts"));
    cl->addWidget(clbPorts);
    auto* sizes = new QVBoxLayout;
    numSize = new QSpinBox(pnlConfig);
    numSize->setObjectName(QStringLiteral("numSize"));
    numSize->setRange(0, 256);
    numIncrement = new QSpinBox(pnlConfig);
    numIncrement->setObjectName(QStringLiteral("numIncrement"));
    numIncrement->setRange(0, 256);
    sizes->addWidget(new QLabel(TranslateText(QStringLiteral("Initial message size")), pnlConfig));
    sizes->addWidget(numSize);
    // The '&' marks the label's key (Alt+S), which moves to its field.
    auto* incrementLabel = new QLabel(TranslateText(QStringLiteral("&Size increments")), pnlConfig);
    incrementLabel->setBuddy(numIncrement);
    sizes->addWidget(incrementLabel);
    sizes->addWidget(numIncrement);
    cl->addLayout(sizes);
    lay->addWidget(pnlConfig);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* text) { return AddDialogButton(buttons, this, name, text); };
    cmbOK = button("cmbOK", "OK");
    cmbOK->setDefault(true);
    cmbCancel = button("cmbCancel", "&Test");
    cmbCancelTest = button("cmbCancelTest", "&Cancel Test");
    cmbApply = button("cmbApply", "Con&figuration");
    lay->addLayout(buttons);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmTillTest::cmbOKClick);
    connect(cmbCancel, &QPushButton::clicked, this, &TfrmTillTest::cmbCancelClick);
    connect(cmbCancelTest, &QPushButton::clicked, this, &TfrmTillTest::cmbCancelTestClick);
    connect(cmbApply, &QPushButton::clicked, this, &TfrmTillTest::cmbApplyClick);
    connect(clbPorts, &QListWidget::itemChanged, this, [this] { clbPortsClickCheck(); });

    ggTillTest->OnDefineColumns = [this](TOvcCustomTable1* g) { ggTillTestDefineColumns(g); };
    ggTillTest->OnLoadData = [](TOvcCustomTable1* g) {
        if (TTestData* d = TillTestData()) d->LoadGrid(*g);
    };
    g_tillTest = this;
    // Closed, the window is freed and the statistics stop refreshing it.
    connect(this, &QDialog::finished, this, [this] {
        if (g_tillTest == this) g_tillTest = nullptr;
    });
    FormCreate();
}

TfrmTillTest::~TfrmTillTest() {
    // The statistics stop refreshing this window before its grid goes.
    if (g_tillTest == this) g_tillTest = nullptr;
}

void TfrmTillTest::FormCreate() {
    ggTillTest->Loaded();
    if (TTestData* d = TillTestData()) {
        showProgress(pbTest, d->finished(), d->queued());
    }
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    numSize->setValue(s.tillTestMessageSize());
    numIncrement->setValue(s.tillTestSizeIncrement());
    const QSignalBlocker quiet(clbPorts);
    const auto line = [&](const QString& text, int tag, bool checked) {
        auto* it = new QListWidgetItem(text, clbPorts);
        it->setData(Qt::UserRole, tag);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    };
    for (int slot = 0; slot < SRMStruct::PortSlotCount; ++slot) {
        const std::optional<TillTestPort> port =
            TillTestLinks().portOfSlot ? TillTestLinks().portOfSlot(slot) : std::nullopt;
        if (!port) continue;
        if (!port->ethernet) {
            line(QStringLiteral("Com %1").arg(port->comPort), slot, TestPortSelected(slot));
        } else {
            const QStringList peers = connections();
            for (int i = 0; i < peers.size(); ++i) line(peers[i], ConnectionFlag | i, TestConnectionSelected(i));
        }
    }
}

void TfrmTillTest::clbPortsClickCheck() {
    QListWidgetItem* it = clbPorts->currentItem();
    if (!it) return;
    const int tag = it->data(Qt::UserRole).toInt();
    const bool on = it->checkState() == Qt::Checked;
    if (tag & ConnectionFlag) TestConnectionSelected(tag & ~ConnectionFlag) = on;
    else TestPortSelected(tag) = on;
}

void TfrmTillTest::valueOf(int column, uint32_t tillId, uint8_t** field) {
    text_.fill(0);
    const auto putText = [&](const QString& t) {
        const QByteArray b = platform::toCp1252(t).left(int(text_.size()) - 1);
        std::memcpy(text_.data(), b.constData(), size_t(b.size()));
        *field = text_.data();
    };
    const tillstore::TillStruct till = tillRecord(uint16_t(tillId));
    const std::optional<TestData> counts = TillTestData() ? TillTestData()->find(uint16_t(tillId)) : std::nullopt;
    switch (column) {
    case colName: putText(till.data() ? till.name() : QString()); break;
    case colArea: {
        QString name;
        if (till.data())
            if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
                if (uint8_t* area = stores->store(tillstore::StoreKind::Area).FindRecord(uint32_t(till.areaNumber())))
                    name = tillstore::AreaStruct(platform::ByteView(area, tillstore::AreaStruct::Size)).name();
        putText(name);
        break;
    }
    case colPort: {
        QString text;
        SRMStruct ep;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        if (online && online->FindTill(uint16_t(tillId), ep)) {
            const std::optional<TillTestPort> port =
                TillTestLinks().portOfSlot ? TillTestLinks().portOfSlot(ep.Port) : std::nullopt;
            if (port && port->ethernet) text = ep.Socket.Address + QStringLiteral(":") + QString::number(ep.Socket.Slot);
            else if (port) text = QString::number(port->comPort);
        }
        putText(text);
        break;
    }
    case colPassed: {
        const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        const int inc = s.tillTestSizeIncrement();
        // An increment of 0 makes no run: nothing can pass.
        const int needed = inc > 0 ? (255 - s.tillTestMessageSize()) / inc + 1 : INT32_MAX;
        passed_ = counts && counts->answered() >= needed ? 1 : 0;
        *field = &passed_;
        break;
    }
    case colAverage:
        average_ = counts && counts->answered() > 0 ? double(counts->totalReplyMs() / counts->answered()) : 0.0;
        *field = reinterpret_cast<uint8_t*>(&average_);
        break;
    default: break;
    }
}

void TfrmTillTest::ggTillTestDefineColumns(TOvcCustomTable1* g) {
    const auto value = [this](int column) {
        return [this, column](TGridData&, uint32_t id, uint8_t** field, void*, int) { valueOf(column, id, field); };
    };
    const auto same = [](TGridData&, uint32_t, uint8_t**, void*, int) {};   // the record's own field, read-only
    g->AddCellComponent(TranslateText(QStringLiteral("ID")), wpPrimary, 0, 40);
    g->AddCellComponent(TranslateText(QStringLiteral("Name")), wpString, 0, 0, {}, value(colName));
    g->AddCellComponent(TranslateText(QStringLiteral("Area")), wpString, 0, 0, {}, value(colArea));
    g->AddCellComponent(TranslateText(QStringLiteral("Port ID")), wpString, 0, 50, {}, value(colPort));
    g->AddCellComponent(TranslateText(QStringLiteral("Passed")), wpCheckbox, 0, 50, {}, value(colPassed));
    g->AddCellComponent(TranslateText(QStringLiteral("Average response time")), wpDouble, 0, 0, {}, value(colAverage));
    g->AddCellComponent(TranslateText(QStringLiteral("Successful messages")), wpNumerical, 4, 0, {}, same);
}

void TfrmTillTest::ReadConfig() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    if (numSize->hasAcceptableInput() && numSize->value() != s.tillTestMessageSize())
        s.setTillTestMessageSize(numSize->value());
    if (numIncrement->hasAcceptableInput() && numIncrement->value() != s.tillTestSizeIncrement())
        s.setTillTestSizeIncrement(numIncrement->value());
}

std::vector<SRMStruct> TfrmTillTest::selectedTills() const {
    std::vector<SRMStruct> chosen;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    if (!online) return chosen;
    const QStringList peers = connections();
    SRMStruct ep;
    for (int i = 0; online->GetNext(i, ep);) {
        const std::optional<TillTestPort> port =
            TillTestLinks().portOfSlot && ep.portInRange() ? TillTestLinks().portOfSlot(ep.Port) : std::nullopt;
        if (port && port->ethernet) {
            const qsizetype at = ep.Socket.Slot <= 9 ? peers.indexOf(ep.Socket.Address) : -1;
            if (at >= 0 && !TestConnectionSelected(int(at))) continue;
        } else if (!TestPortSelected(ep.Port)) {
            continue;
        }
        const tillstore::TillStruct till = tillRecord(ep.TillID);
        if (!till.data() || till.codeVersion() < TillTestMinimumVersion) continue;
        chosen.push_back(ep);
    }
    return chosen;
}

void TfrmTillTest::cmbCancelClick() {
    ReadConfig();
    cmbCancelTestClick();
    TTestData* data = TillTestData();
    if (!data) return;
    data->Reset();
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const int first = s.tillTestMessageSize(), step = s.tillTestSizeIncrement();
    if (step <= 0) return;   // a run that would never end is not started
    for (const SRMStruct& ep : selectedTills()) {
        if (first > 255) continue;
        const tillstore::TillStruct till = tillRecord(ep.TillID);
        int counter = 0;
        for (int size = first; size <= 255; size += step) {
            uint8_t message[256] = {TestMessageType};
            platform::ByteView(message, sizeof message).setU32(1, platform::tickCount());
            data->NoteQueued();
            tillstore::QueueCountedTillMessage(TillTestKind, &counter, 0, ep.TillID, &ep, size, message,
                                               till.deviceType(), 0);
        }
    }
}

void TfrmTillTest::cmbCancelTestClick() {
    TTestData* data = TillTestData();
    if (data) data->Reset();
    for (const SRMStruct& ep : selectedTills())
        if (TillTestLinks().dropQueued) TillTestLinks().dropQueued(ep.Port, ep.TillID, TillTestKind, ep);
    if (data) data->Reset();
}

void TfrmTillTest::cmbApplyClick() { pnlConfig->setVisible(pnlConfig->isHidden()); }

void TfrmTillTest::cmbOKClick() {
    ReadConfig();
    int fd = tillstore::OpenSystemFile(O_RDWR, tillstore::ShareMode::Exclusive);
    if (fd >= 0) {
        tillstore::WriteSystemSettings(tillstore::SystemSettings(), fd);
        platform::files().close(fd);
    }
    accept();
}

} // namespace components
