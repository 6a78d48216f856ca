/*
 * Lists the table messages kept in the till message queue, one row per till and profile, and
 * queues the chosen ones again to their own till or another. The two free functions do the
 * database and queue work without the dialog; the dialog feeds them its filter values and shows
 * their results. Loaded rows live in restoreList_, while the tree's nodes and the wrapper only
 * point into it, so clearing, refilling and setting up the tree have to follow one another in that
 * order.
 */
#include "backoffice/ftablerestore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "components/treelistwrapper.h"
#include "framework/common/prompter.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"
#include "platform/datetime.h"
#include "services/dialogregistry.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/tilltexts.h"

namespace backoffice {

using objects::venue::TmgrTillMessageQueue;

namespace {

// Queue rows of one till and profile (0: any), in OrderID order.
std::unique_ptr<TmgrTillMessageQueue> queueRows(int32_t till, int32_t profile, int32_t order) {
    auto m = std::make_unique<TmgrTillMessageQueue>();
    m->LoadFromReferenceFlag = false;
    m->Filter.Clear();
    m->Filter.TillLogicalID = till;
    m->Filter.ProfileID = profile;
    m->Filter.OrderID = order;
    m->Load();
    return m;
}

TfrmTableRestore* instance = nullptr;

int32_t selectedID(const QComboBox* box) {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    // No selection gives 0, the same value that means any till in a filter and the original till
    // as a destination.
    return d ? d->ID : 0;
}

class RestoreRows : public components::TreeObjectList {
public:
    // Keeps a reference to the dialog's vector, not a copy, so that vector must outlive this
    // adapter.
    explicit RestoreRows(std::vector<std::unique_ptr<RestoreData>>& rows) : rows_(rows) {}
    int count() const override { return int(rows_.size()); }
    void* at(int index) const override { return rows_[size_t(index)].get(); }

private:
    std::vector<std::unique_ptr<RestoreData>>& rows_;
};

} // namespace

std::vector<RestoreData> LoadRestoreProfiles(int32_t till, int32_t profile) {
    std::vector<RestoreData> out;
    try {
        // The row with OrderID 1 stands for its whole profile, so asking for these alone yields
        // one list entry per till and profile. Its message date becomes the entry's time.
        std::unique_ptr<TmgrTillMessageQueue> firsts = queueRows(till, profile, 1);
        for (int i = 0; i < firsts->GetCount(); ++i) {
            const objects::venue::TTillMessageQueue* r = firsts->GetItem(i);
            out.push_back({r->TillLogicalID, r->ProfileID, 0, r->MessageDate});
        }
        for (RestoreData& d : out) {
            std::unique_ptr<TmgrTillMessageQueue> rows = queueRows(d.TillID, d.ProfileID, 0);
            // Adds up the entries over all messages of the profile: five bytes are taken off and
            // the rest is divided by eight, dropping any remainder. A message of 29 bytes counts
            // (29 - 5) / 8 = 3, one of 28 counts 2, and one of five or fewer counts 0.
            for (int i = 0; i < rows->GetCount(); ++i)
                d.ItemCount += std::max<int>(0, (int(rows->GetItem(i)->MessageString.size()) - 5) / 8);
        }
    } catch (...) {
        // The list shows what was read before the failure.
    }
    return out;
}

RestoreResult RestoreTableProfile(int32_t till, int32_t profile, int32_t destination) {
    // Zero would match any till or profile in queueRows and send far more than one profile, so it
    // is turned away before the query. The loading below is not guarded here: a database error
    // passes to the caller.
    if (profile == 0 || till == 0) return RestoreResult::Nothing;
    std::unique_ptr<TmgrTillMessageQueue> rows = queueRows(till, profile, 0);
    const int32_t to = destination != 0 ? destination : till;
    tillstore::SRMStruct endpoint;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    // The endpoint is looked up once, before the first message, and used for all of them. An
    // offline destination therefore receives nothing at all.
    if (!online || !online->FindTill(uint16_t(to), endpoint)) return RestoreResult::DestinationOffline;
    for (int i = 0; i < rows->GetCount(); ++i) {
        const QByteArray& m = rows->GetItem(i)->MessageString;
        if (!tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, uint16_t(to), int(m.size()),
                                         reinterpret_cast<const uint8_t*>(m.constData()), &endpoint, 1, 1))
            return RestoreResult::QueueRefused;
    }
    return RestoreResult::Sent;
}

TfrmTableRestore::TfrmTableRestore(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmTableRestore"));
    setWindowTitle(QStringLiteral("Table Restore"));
    auto* layout = new QVBoxLayout(body());
    auto* filters = new QGroupBox(QStringLiteral("Filters"), body());
    filters->setObjectName(QStringLiteral("pnlFilters"));
    auto* row = new QHBoxLayout(filters);
    row->addWidget(new QLabel(QStringLiteral("Till"), filters));
    cbxTill = new QComboBox(filters);
    cbxTill->setObjectName(QStringLiteral("cbxTill"));
    row->addWidget(cbxTill, 1);
    row->addWidget(new QLabel(QStringLiteral("Profile"), filters));
    numProfile = new QSpinBox(filters);
    numProfile->setObjectName(QStringLiteral("numProfile"));
    numProfile->setRange(0, 100);
    row->addWidget(numProfile);
    btnBootLoad = new QPushButton(QStringLiteral("Load"), filters);
    btnBootLoad->setObjectName(QStringLiteral("btnBootLoad"));
    row->addWidget(btnBootLoad);
    layout->addWidget(filters);

    ggRestore = new components::TdxTreeList(body());
    ggRestore->setObjectName(QStringLiteral("ggRestore"));
    // Several profiles can be picked together; btnRestoreClick walks over the selected ones.
    ggRestore->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ggRestore->setColumns({{QStringLiteral("ggRestore_Time"), components::TreeColumnClass::Date, QStringLiteral("Time"), 160},
                           {QStringLiteral("ggRestore_Profile"), components::TreeColumnClass::Currency,
                            QStringLiteral("Profile ID"), 90},
                           {QStringLiteral("ggRestore_Items"), components::TreeColumnClass::Currency,
                            QStringLiteral("Items"), 80}});
    // Its widths and order are the operator's, kept under its name; each
    // load sorts it by profile.
    ggRestore->KeepLayout(ggRestore->objectName());
    layout->addWidget(ggRestore, 1);

    auto* send = new QHBoxLayout();
    send->addWidget(new QLabel(QStringLiteral("Send to"), body()));
    cbxSendToTill = new QComboBox(body());
    cbxSendToTill->setObjectName(QStringLiteral("cbxSendToTill"));
    send->addWidget(cbxSendToTill, 1);
    btnRestore = new QPushButton(QStringLiteral("Restore"), body());
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    send->addWidget(btnRestore);
    layout->addLayout(send);
    // The dialog has nothing to accept or apply, as its work is done by Load and Restore, so only
    // the cancel button stays, as Close.
    cmbOK->hide();
    cmbApply->hide();
    cmbCancel->setText(QStringLiteral("Close"));

    // Every till but number 3 (till 2, the suites' till, is listed too).
    objects::venue::TmgrTill tills;
    tills.LoadFromReferenceFlag = false;
    tills.IncludeOnlineStatus();
    tills.Filter.Clear();
    tills.Filter.LogicalID2 = framework::bo::bfUnfiltered;
    try {
        tills.Load();
    } catch (...) {
        // No tills listed: the operator sees empty boxes.
    }
    // Added ahead of the tills and outside their loop, so it is there even when loading them
    // failed. Its ID 0 is what RestoreTableProfile takes as "send to the till the messages came
    // from".
    tillstore::AddComboBoxItem(cbxSendToTill, QStringLiteral(" <Original Till>"), 0);
    for (int i = 0; i < tills.GetCount(); ++i) {
        const objects::venue::TTill* t = tills.GetItem(i);
        if (t->ID == 0) continue;
        const QString text = QStringLiteral("%1 (%2)").arg(t->Description).arg(t->LogicalID);
        // The logical number is stored with the text, because the queue filter and the online
        // lookup work with it and not with the database ID.
        tillstore::AddComboBoxItem(cbxTill, text, t->LogicalID);
        tillstore::AddComboBoxItem(cbxSendToTill, text, t->LogicalID);
    }
    // Restoring to the original till is the starting choice; another destination has to be picked
    // on purpose.
    cbxSendToTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxSendToTill, 0));
    cbxTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTill, 0));

    connect(btnBootLoad, &QPushButton::clicked, this, [this] { btnBootLoadClick(); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(); });
    instance = this;
    Loaded();
}

TfrmTableRestore::~TfrmTableRestore() {
    // Compared first, so that a dialog going away clears only its own entry.
    if (instance == this) instance = nullptr;
    // The wrapper goes first because its row adapter refers to the vector deleted on the next
    // line.
    wrapper_.reset();
    delete restoreList_;
}

TfrmTableRestore* TfrmTableRestore::Instance() { return instance; }

void TfrmTableRestore::btnBootLoadClick() {
    if (cbxTill->currentIndex() < 0) return;
    // Emptied rather than replaced, since the adapter from the previous load refers to this very
    // vector. Tree nodes still point at the freed rows until Setup has run again, so nothing may
    // read them in between.
    if (restoreList_) restoreList_->clear();
    LoadProfiles();
}

void TfrmTableRestore::LoadProfiles() {
    if (!restoreList_) restoreList_ = new std::vector<std::unique_ptr<RestoreData>>();
    // Each entry gets its own heap object, so the addresses the nodes hold stay valid while the
    // vector grows.
    for (const RestoreData& d : LoadRestoreProfiles(selectedID(cbxTill), numProfile->value()))
        restoreList_->push_back(std::make_unique<RestoreData>(d));
    if (!wrapper_) wrapper_ = std::make_unique<components::TreeListWrapper>();
    wrapper_->Setup(
        [](components::TdxTreeListNode* node, components::TdxTreeList*) {
            // The node's Data is the pointer that RestoreRows::at returned, hence the cast to
            // RestoreData.
            const auto* d = static_cast<const RestoreData*>(node->Data);
            node->setText(0, platform::fromDateTimeValue(d->Time).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            node->setText(1, QString::number(d->ProfileID));
            node->setText(2, QString::number(d->ItemCount));
        },
        std::make_unique<RestoreRows>(*restoreList_), ggRestore, nullptr, nullptr);
    ggRestore->SortByColumn(1, components::csDown);
}

const RestoreData* TfrmTableRestore::rowAt(int index) const {
    // Takes a position in the tree as now sorted, not an index into restoreList_; the row is found
    // through the node's own pointer.
    if (index < 0 || index >= ggRestore->topLevelItemCount()) return nullptr;
    return static_cast<const RestoreData*>(ggRestore->node(index)->Data);
}

void TfrmTableRestore::btnRestoreClick() {
    // Asked once for the whole selection, before any message is queued.
    if (!framework::prompter().confirm(RestoreWarning, framework::ConfirmButtons::YesNo)) return;
    // Read once, so all selected profiles go to the same choice; with 0 each goes back to its own
    // till.
    const int32_t destination = selectedID(cbxSendToTill);
    for (int i = 0; i < ggRestore->topLevelItemCount(); ++i) {
        if (!ggRestore->topLevelItem(i)->isSelected()) continue;
        const RestoreData* d = rowAt(i);
        if (!d) continue;
        // Inside the loop, so an error costs one profile only. The same holds for the two refusals
        // below, which show their message and let the loop go on.
        try {
            const RestoreResult r = RestoreTableProfile(d->TillID, d->ProfileID, destination);
            if (r == RestoreResult::DestinationOffline)
                framework::prompter().show(framework::BoxKind::Plain, QStringLiteral("Error: Destination till is offline"),
                                           0);
            else if (r == RestoreResult::QueueRefused)
                framework::prompter().show(framework::BoxKind::Error,
                                           QStringLiteral("Error: Profile %1 of till %2 could not be queued")
                                               .arg(d->ProfileID)
                                               .arg(d->TillID),
                                           0);
        } catch (...) {
            // That profile ends here; the next selected one is restored.
        }
    }
}

void RegisterTableRestoreDialog() {
    services::RegisterDialog(services::DialogId::TableRestore, [](QWidget* owner) {
        // One dialog at a time: a second request brings the open one to the front. The new one is
        // a local that exec keeps alive until it closes, and its destructor then clears instance,
        // so the next request builds a fresh one.
        if (instance) {
            instance->raise();
            return;
        }
        TfrmTableRestore dialog(owner);
        dialog.exec();
    });
}

} // namespace backoffice
