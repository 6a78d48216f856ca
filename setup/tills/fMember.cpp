/*
 * Lets an operator edit member records in a working copy, ws_, that reaches the live stores
 * through the commit in Save. A grid lists the members, and its active row decides which record
 * the Details and Data pages show and write to. Field handlers change that record directly through
 * MemberWorkingSet, then have the grid flag the change. The grid gets its data and its reactions
 * through the hooks set in wireGrid, so these must be in place before its first load. The wizard
 * adds members to the same working copy, after which the list is reloaded with its change flags
 * put back.
 */
#include "setup/tills/fMember.h"
#include "setup/tills/fMemberWizard.h"
#include "setup/tills/formlabel.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <QScopedValueRollback>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::CustomerStruct;
using tillstore::ListStruct;

namespace {

// A guarded pointer, so it reads as null once the dialog is destroyed, however that happens.
QPointer<TfrmMember>& instanceMember() {
    static QPointer<TfrmMember> p;
    return p;
}
// Lays the record layout over the bytes at p without copying them: a setter called on the result,
// such as setChanged, changes the stored record. p must not be null, and the result is usable only
// as long as the record stays where it is.
CustomerStruct custMember(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }

} // namespace

TfrmMember* TfrmMember::Instance() { return instanceMember().data(); }

// Without data the program's own local data is used. That can be null too, so Save checks data_
// before taking its address.
TfrmMember::TfrmMember(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()),
      ws_(tillstore::RecordStores::instance()) {
    setObjectName(QStringLiteral("frmMember"));
    setWindowTitle(QStringLiteral("Member Setup"));
    Tag = 216;
    instanceMember() = this;
    // The Member Number column hands out a pointer into this buffer, so it gets its full 16 bytes
    // once, here, and is later only refilled, not resized.
    numberText_ = QByteArray(16, '\0');
    // The member copy is made while the form is built (ws_; nothing before
    // the list's load changes the live customer store). (The till copy is
    // made by the first edit that flags a till.)
    buildForm();
    // Hooks first, then Loaded, then the end of opening_: the load calls the hooks, and they rely
    // on opening_ to tell the first load from later changes.
    wireGrid();
    tblMember->Loaded();
    opening_ = false;
    // Only the off state has to be applied, because a new tab widget is enabled already.
    if (!pagesOn_) pgeMemType->setEnabled(false);
    btnWizard->show();
    connect(btnWizard, &QPushButton::clicked, this, [this] { btnWizardClick(); });
    // Enter in a field runs the wizard; OK is pressed only by its own click.
    cmbOK->setDefault(false);
    btnWizard->setDefault(true);
    // The first tab added to a tab widget becomes the current one, which here is Details.
    // Switching to tabLoy first means Details is not in front when its build on demand is
    // registered.
    pgeMemType->setCurrentWidget(tabLoy);
    AddDemandPage(detailsPage, pgeMemType, TabSheet1, [this] { buildDetailsPage(); });
    ShowMemberDetails(current());
    // Takes away the connections this dialog already has on OK, so that the dialog is accepted
    // only when Save succeeds. It must come before the connect below, which it would otherwise
    // remove as well.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    resize(720, 480);
    Loaded();
}

// The instance pointer is cleared only if it still names this dialog, as a later one may have
// replaced it. The grid rows point at records of ws_, and ws_ is destroyed before QWidget deletes
// the child grid, so the rows are dropped while the records still exist.
TfrmMember::~TfrmMember() {
    if (instanceMember() == this) instanceMember() = nullptr;
    if (tblMember) tblMember->ClearList();
}

// Runs the wizard on the working copy, then reloads the grid. New members are told from old ones
// by record address: whatever is in use afterwards but was not in use before counts as added. The
// pending cell edit is committed first so that it is part of the state the wizard starts from.
void TfrmMember::btnWizardClick() {
    tblMember->CommitChanges();
    ListStruct* members = ws_.Members();
    if (!members) return;
    // Records numbered 0 are left out. If the wizard fills such a slot, its address is missing
    // here and the member is rightly taken as new.
    std::vector<uint8_t*> before;
    {
        int32_t cursor;
        members->First(cursor);
        while (uint8_t* p = members->Next(cursor))
            if (custMember(p).number() != 0) before.push_back(p);
    }
    TfrmMemberWizard wizard(this);
    wizard.SetMemberList(members);
    const int result = RunWizard ? RunWizard(wizard) : wizard.exec();
    // A cancelled wizard returns before the reload, so the list and its flags stay as they were.
    if (result != QDialog::Accepted) return;
    // The reload clears the changed flags: the edits before the wizard and
    // the wizard's new members keep theirs, and the tills learn of the new.
    std::vector<uint8_t*> edited, added;
    // This walk has to precede LoadData, since the changed flags it collects do not survive the
    // reload.
    int32_t cursor;
    members->First(cursor);
    while (uint8_t* p = members->Next(cursor)) {
        if (custMember(p).number() == 0 || !custMember(p).changed()) continue;
        (std::find(before.begin(), before.end(), p) == before.end() ? added : edited).push_back(p);
    }
    tblMember->ClearList();
    tblMember->LoadData();
    // Older edits get just their flag back, while new members take the same route as an edit in
    // the grid, which also works out the tills concerned.
    for (uint8_t* p : edited) custMember(p).setChanged(1);
    for (uint8_t* p : added) tblMemberFlagUpdate(custMember(p).number(), p, 0);
    tblMember->SetRows();
    ShowMemberDetails(current());
}

// The record behind the grid's active row, or null when there is none. It points into the working
// copy, so what the pages write through it is already part of what Save commits.
uint8_t* TfrmMember::current() const { return static_cast<uint8_t*>(tblMember->GetCurrentItem()); }

// Follows up a change already made to the active record: tills are flagged only if the change asks
// for it, and the row is redrawn in either case. An unchanged value does nothing.
void TfrmMember::edited(const MemberWorkingSet::Change& change) {
    if (!change.changed) return;
    if (change.flagTills) tblMember->FlagActiveUpdate(change.scope, true);
    // Rows are refreshed by an index one below ActiveRow: active row 3 refreshes 2. The lower
    // bound matters because the argument is unsigned, and -1 would turn into 4294967295.
    tblMember->Refresh_Row(uint32_t(std::max(tblMember->ActiveRow() - 1, 0)));
}

// A ShowWarning callback, when set, replaces the message box, so a refusal can be handled without
// a modal window.
void TfrmMember::refuse(const QString& text) {
    if (ShowWarning) ShowWarning(text);
    else QMessageBox::warning(this, TranslateText("Error"), text);
}

// Creates the widgets and their connections but shows no member. It has to run before wireGrid,
// whose hooks use tblMember, cbxMemberType and pgeMemType.
void TfrmMember::buildForm() {
    auto* lay = new QHBoxLayout(body());
    auto* split = new QSplitter(body());
    lay->addWidget(split);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    tblMember = new TOvcCustomTable1(left);
    tblMember->setObjectName(QStringLiteral("tblMember"));
    ll->addWidget(tblMember, 1);
    auto* loy = new QGroupBox(QStringLiteral("Loyalty"), left);
    auto* lf = new QFormLayout(loy);
    numLoyaltyPoints = new FormLabel(loy);
    numLoyaltyPoints->setObjectName(QStringLiteral("numLoyaltyPoints"));
    numLoyaltyWorth = new FormLabel(loy);
    numLoyaltyWorth->setObjectName(QStringLiteral("numLoyaltyWorth"));
    AddFormRow(lf, QStringLiteral("Total points"), numLoyaltyPoints);
    AddFormRow(lf, QStringLiteral("Redemption value"), numLoyaltyWorth);
    auto* acc = new QGroupBox(QStringLiteral("Account"), left);
    auto* af = new QFormLayout(acc);
    numAccountWorth = new FormLabel(acc);
    numAccountWorth->setObjectName(QStringLiteral("numAccountWorth"));
    AddFormRow(af, QStringLiteral("Total balance"), numAccountWorth);
    ll->addWidget(loy);
    ll->addWidget(acc);
    split->addWidget(left);

    pgeMemType = new QTabWidget(split);
    pgeMemType->setObjectName(QStringLiteral("pgeMemType"));
    split->addWidget(pgeMemType);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    pgeMemType->addTab(TabSheet1, QStringLiteral("&Details"));
    // (Its controls are made by buildDetailsPage when first needed.)

    tabLoy = new QWidget;
    tabLoy->setObjectName(QStringLiteral("tabLoy"));
    tabLoy->setToolTip(QStringLiteral("Loyalty details"));
    pgeMemType->addTab(tabLoy, QStringLiteral("D&ata"));
    auto* tl = new QVBoxLayout(tabLoy);
    auto* top = new QFormLayout;
    txtLoyNo = new QLineEdit(tabLoy);
    txtLoyNo->setObjectName(QStringLiteral("txtLoyNo"));
    cbxMemberType = new QComboBox(tabLoy);
    cbxMemberType->setObjectName(QStringLiteral("cbxMemberType"));
    AddFormRow(top, QStringLiteral("&No"), txtLoyNo);
    AddFormRow(top, QStringLiteral("&Type"), cbxMemberType);
    tl->addLayout(top);
    auto* gl = new QGroupBox(QStringLiteral("Loyalty"), tabLoy);
    auto* glf = new QFormLayout(gl);
    txtLoyPoints = new QLineEdit(gl);
    txtLoyPoints->setObjectName(QStringLiteral("txtLoyPoints"));
    txtLoyPoints->setReadOnly(true);
    chkMemLoy = new QCheckBox(QStringLiteral("A&ctive"), gl);
    chkMemLoy->setObjectName(QStringLiteral("chkMemLoy"));
    AddFormRow(glf, QStringLiteral("&Points"), txtLoyPoints);
    glf->addRow(chkMemLoy);
    auto* ga = new QGroupBox(QStringLiteral("Account"), tabLoy);
    auto* gaf = new QFormLayout(ga);
    txtAccBal = new QLineEdit(ga);
    txtAccBal->setObjectName(QStringLiteral("txtAccBal"));
    txtAccBal->setReadOnly(true);
    txtAccLimit = new QLineEdit(ga);
    txtAccLimit->setObjectName(QStringLiteral("txtAccLimit"));
    chkMemAcc = new QCheckBox(QStringLiteral("A&ctive"), ga);
    chkMemAcc->setObjectName(QStringLiteral("chkMemAcc"));
    AddFormRow(gaf, QStringLiteral("&Balance"), txtAccBal);
    AddFormRow(gaf, QStringLiteral("Limi&t"), txtAccLimit);
    gaf->addRow(chkMemAcc);
    tl->addWidget(gl);
    tl->addWidget(ga);
    tl->addStretch(1);

    btnWizard = new QPushButton(QStringLiteral("Wizard"), pnlBottom);
    btnWizard->setObjectName(QStringLiteral("btnWizard"));
    btnWizard->setGeometry(8, 11, 90, 25);

    connect(txtLoyNo, &QLineEdit::editingFinished, this, &TfrmMember::txtLoyNoExit);
    connect(txtAccLimit, &QLineEdit::editingFinished, this, &TfrmMember::txtAccLimitExit);
    // Stored however the box was changed (a click, a key, an accessibility
    // action); what showing a member sets is the member's.
    connect(chkMemLoy, &QCheckBox::toggled, this, [this] {
        // setChecked emits toggled as well, so without this test merely moving to another row
        // would write the shown state back as an edit.
        if (!showingMember_) activeClick(chkMemLoy, true);
    });
    connect(chkMemAcc, &QCheckBox::toggled, this, [this] {
        if (!showingMember_) activeClick(chkMemAcc, false);
    });
    // The activated signal comes only from a choice by the operator, not from setCurrentIndex, so
    // this handler needs no showingMember_ test. The record stores the ID attached to the entry,
    // not its position; <None> carries 0.
    connect(cbxMemberType, qOverload<int>(&QComboBox::activated), this, [this](int at) {
        const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxMemberType, at);
        if (d && MemberWorkingSet::SetMemberType(current(), uint16_t(d->ID))) tblMember->FlagActiveUpdate(0, false);
    });
}

// Fills the empty Details tab when it is first needed. The member pointers are set before the
// signals are connected, because textEdited reads the fields through them.
void TfrmMember::buildDetailsPage() {
    auto* df = new QFormLayout(TabSheet1);
    auto* address = new QPlainTextEdit(TabSheet1);
    address->setObjectName(QStringLiteral("memAddress"));
    auto* home = new QLineEdit(TabSheet1);
    home->setObjectName(QStringLiteral("txtPhoneH"));
    auto* other = new QLineEdit(TabSheet1);
    other->setObjectName(QStringLiteral("txtPhoneO"));
    memAddress = address;
    txtPhoneH = home;
    txtPhoneO = other;
    df->addRow(QStringLiteral("A&ddress"), address);
    df->addRow(QStringLiteral("&Home:"), home);
    df->addRow(QStringLiteral("&Other:"), other);
    // The plain text edit has no signal for typing alone: textChanged also fires when the program
    // sets the text. The two line edits use their textEdited signal, which only typing causes.
    connect(address, &QPlainTextEdit::textChanged, this, [this] { textEdited(0); });
    connect(home, &QLineEdit::textEdited, this, [this] { textEdited(1); });
    connect(other, &QLineEdit::textEdited, this, [this] { textEdited(2); });
    // Until now ShowMemberDetails has passed over these fields, so the active member has to be
    // shown again once they exist.
    ShowMemberDetails(current());
}

// Gives the grid its behaviour. Each row carries a member number as key and a pointer to the
// working record as item, and the hooks work on that record directly.
void TfrmMember::wireGrid() {
    TOvcCustomTable1* g = tblMember;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
            // Makes the working copy that OnLoadData and the other hooks read through
            // ws_.Members(); without record stores this is skipped and the type box offers only
            // <None>.
            ws_.TakeMembers();
            const ListStruct& types = st->store(tillstore::StoreKind::MemberType);
            int32_t cursor;
            types.First(cursor);
            while (uint8_t* p = types.Next(cursor)) {
                const tillstore::MemberTypeStruct t(platform::ByteView(p, tillstore::MemberTypeStruct::Size));
                // Type number 0 is passed over because 0 is the ID of the <None> entry added
                // below.
                if (t.number() != 0) tillstore::AddComboBoxItem(cbxMemberType, t.name(), t.number());
            }
        }
        tillstore::AddComboBoxItem(cbxMemberType, QStringLiteral(" <None>"), 0);
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        // A changed ID is handled by the working set instead of being typed straight into the
        // record: the callback answers 1 when the member was renumbered and 0 when it was not.
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                               [this](uint32_t oldKey, uint32_t newKey, int& resetV) -> int {
                                   resetV = 0;
                                   return ws_.RenumberMember(oldKey, newKey) ? 1 : 0;
                               });
        grid->AddCellComponent(TranslateText("Name"), components::wpString, 6, 120, {}, {}, {}, {}, {}, true, {}, 17);
        grid->AddCellComponent(
            TranslateText("Member Number"), components::wpNumString, 0, 100, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                // All rows share this one buffer, so the text lasts only until the next cell is
                // asked for. It is wiped first, which leaves the cell blank for an empty row or a
                // member that is not indexed().
                numberText_.fill('\0');
                if (item && custMember(static_cast<uint8_t*>(item)).indexed())
                    platform::ByteView(numberText_).setText(0, 16, QString::number(custMember(static_cast<uint8_t*>(item)).MemberID()));
                *field = reinterpret_cast<uint8_t*>(numberText_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 16);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        ListStruct* members = ws_.Members();
        if (!members) return;
        // The totals are taken in the same walk (the working set's sums).
        MemberWorkingSet::Totals totals;
        int32_t cursor;
        members->First(cursor);
        while (uint8_t* p = members->Next(cursor)) {
            const CustomerStruct c = custMember(p);
            // Number 0 marks a record not in use, so it gets no row.
            if (c.number() == 0) continue;
            MemberWorkingSet::MarkListed(p);
            grid->AddTList(c.number(), p);
            // A member whose MemberID is 0 is listed but adds nothing to the totals. Points count
            // only for loyalty members and balances only for account holders, so one member may
            // count in both, one or neither.
            if (c.MemberID() == 0) continue;
            if (c.loyaltyMember()) totals.points += c.pointsBalance();
            if (c.accountHolder()) totals.balance += c.accountBalance();
        }
        showTotals(totals.points, totals.balance);
    };
    // Key 0 with a null item is the answer when nothing was added, either because there is no
    // working copy or because AddMember found no number. Both are preset so that each early return
    // gives it.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        if (!ws_.Members()) return;
        id = ws_.AddMember();
        if (id == 0) {
            refuse(TranslateText("No more members can be added"));
            return;
        }
        item = ws_.Members()->FindRecord(id);
    };
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) { MemberWorkingSet::DeleteMember(static_cast<uint8_t*>(item)); };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) { return tblMemberFlagUpdate(key, item, value); };
    // The item can be null, in which case ShowMemberDetails empties the fields.
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { ShowMemberDetails(static_cast<uint8_t*>(item)); };
    // (While the list first loads, the pages take only the state it ends
    // with: the load turns them off before its rows are in and on after.)
    g->OnDisable = [this](TOvcCustomTable1*) {
        if (opening_) pagesOn_ = false;
        else pgeMemType->setEnabled(false);
    };
    g->OnEnable = [this](TOvcCustomTable1*) {
        if (opening_) pagesOn_ = true;
        else pgeMemType->setEnabled(true);
    };
}

// Sums the working copy afresh, without reloading the grid.
void TfrmMember::RecalcTotals() {
    const MemberWorkingSet::Totals totals = ws_.Sum();
    showTotals(totals.points, totals.balance);
}

// Worth is points times the setting, divided by 1000: 2500 points at 10 show 25.00. A setting of 0
// counts as 1, so the same points show 2.50. The balance is held in hundredths, so 12345 shows as
// 123.45.
void TfrmMember::showTotals(double points, int64_t balance) {
    const int r = tillstore::SystemSettings().view().u16(2084);
    numLoyaltyPoints->setText(QString::number(points, 'f', 2));
    numLoyaltyWorth->setText(QString::number(r ? points * r / 1000.0 : points / 1000.0, 'f', 2));
    numAccountWorth->setText(QString::number(double(balance) / 100.0, 'f', 2));
}

// Fills the pages from a record, or from a cleared one when record is null. The rollback keeps
// showingMember_ set until the method ends, however it ends, and then restores the earlier value.
// The cleared record is declared outside the choice because c only looks at its bytes and needs
// them to stay alive.
void TfrmMember::ShowMemberDetails(uint8_t* record) {
    const QScopedValueRollback<bool> showing(showingMember_, true);
    tillstore::Record<CustomerStruct> none;
    none.Clear();
    const CustomerStruct c = record ? custMember(record) : CustomerStruct(none.view());
    // (A Details page not built yet shows the member current when it is.)
    if (detailsPage.built() && memAddress.get()) {
        // Setting the address emits textChanged, which would otherwise run textEdited for a text
        // nobody typed.
        const QSignalBlocker b1(memAddress.get()), b2(txtPhoneH.get()), b3(txtPhoneO.get());
        memAddress->setPlainText(c.address());
        txtPhoneH->setText(c.homePhone());
        txtPhoneO->setText(c.otherPhone());
    }
    txtAccBal->setText(QString::number(c.accountBalance() / 100.0, 'f', 2));
    // The limit is stored as a negative number of hundredths and shown positive: -5000 appears as
    // 50.00. txtAccLimitExit turns the sign back.
    txtAccLimit->setText(QString::number(-c.accountLimit() / 100.0, 'f', 2));
    chkMemLoy->setChecked(c.loyaltyMember() != 0);
    chkMemAcc->setChecked(c.accountHolder() != 0);
    txtLoyNo->setText(QString::number(c.MemberID()));
    txtLoyPoints->setText(QString::number(c.pointsBalance(), 'f', 2));
    cbxMemberType->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxMemberType, c.memberType()));
}

// Stores a Details field at each keystroke instead of on leaving it; field is 0 for the address, 1
// for the home phone and 2 for the other phone.
void TfrmMember::textEdited(int field) {
    uint8_t* p = current();
    if (!p) return;
    using Detail = MemberWorkingSet::Detail;
    // The address is taken only while its box has the focus, because textChanged does not tell
    // typing from a change made by the program.
    if (field == 0 && memAddress->hasFocus()) MemberWorkingSet::SetDetail(p, Detail::Address, memAddress->toPlainText());
    else if (field == 1) MemberWorkingSet::SetDetail(p, Detail::HomePhone, txtPhoneH->text());
    else if (field == 2) MemberWorkingSet::SetDetail(p, Detail::OtherPhone, txtPhoneO->text());
}

void TfrmMember::activeClick(QCheckBox* box, bool loyalty) {
    // A cell still being edited is written to the record first, so the change below is made on top
    // of it.
    tblMember->CommitChanges();
    edited(MemberWorkingSet::SetActive(current(), loyalty, box->isChecked()));
}

// Despite the name this answers a text: empty when the number is accepted, otherwise the reason to
// show.
QString TfrmMember::IDValid(int64_t number, uint8_t* record) const { return ws_.CheckMemberNumber(number, record); }

// Takes the typed member number when the field is left and again from Save. Text that is no number
// is refused in the same way as a number that fails the check.
void TfrmMember::txtLoyNoExit() {
    tblMember->CommitChanges();
    uint8_t* p = current();
    if (!p) return;
    bool ok = false;
    const double typed = QLocale::c().toDouble(txtLoyNo->text().trimmed(), &ok);
    // The entry is cut to a whole number, so 12.9 becomes 12. The check gets it in 64 bits,
    // because 4294967301 narrowed to 32 bits first would look like 5.
    const QString refusal =
        !ok ? TranslateText("Invalid ID (Range:1 - 999999999)") : IDValid(int64_t(std::trunc(typed)), p);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        // A refused entry is replaced by the number still in the record, so the field does not go
        // on showing a value that was not stored.
        txtLoyNo->setText(QString::number(custMember(p).MemberID()));
        txtLoyNo->setFocus();
        return;
    }
    edited(MemberWorkingSet::SetMemberNumber(p, uint32_t(std::trunc(typed))));
}

void TfrmMember::txtAccLimitExit() {
    uint8_t* p = current();
    if (!p) return;
    bool ok = false;
    const double v = QLocale::c().toDouble(txtAccLimit->text().trimmed(), &ok);
    // An entry that is not a number is not reported; the stored limit is simply shown again.
    if (!ok) {
        txtAccLimit->setText(QString::number(-custMember(p).accountLimit() / 100.0, 'f', 2));
        return;
    }
    if (MemberWorkingSet::SetAccountLimit(p, int32_t(std::trunc(v * -100.0)))) tblMember->FlagActiveUpdate(0, false);
}

// The key is ignored, since the item already points at the record. The grid's flag hook and
// btnWizardClick both come through here, so edited and newly added members are treated alike.
bool TfrmMember::tblMemberFlagUpdate(uint32_t, void* item, int value) {
    ws_.MemberEdited(static_cast<uint8_t*>(item), value);
    return true;
}

// Brings every pending entry into the working copy, then commits it as a whole. False means
// nothing was accepted and keeps the dialog open, as the OK handler closes it only on true.
bool TfrmMember::Save() {
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st || !ws_.Members()) return false;
    cmbOK->setFocus();
    // The exit handlers are called directly so that typed text reaches the record even if moving
    // the focus to OK did not trigger them. Both must run before the commit is put together.
    txtLoyNoExit();
    txtAccLimitExit();
    tblMember->CommitChanges();
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    ws_.Commit(commit, data_ ? &data_->qryGeneral : nullptr);
    if (!commit.Run()) {
        services::PostActivityLine(QStringLiteral("Member Setup not saved: ") + commit.failure(), platform::Listed);
        const QString text = QString::fromLatin1(components::SaveFailedText);
        if (ShowSaveError) ShowSaveError(text);
        else QMessageBox::warning(this, QStringLiteral("Error"), text);
        return false;
    }
    // The index is rebuilt only after a successful commit; a failed one returns above and leaves
    // it alone.
    ws_.RebuildMemberIndex();
    return true;
}

// Opens at most one dialog: a modal window already up is brought forward, whatever it is, and
// failing that an open member dialog. Only when there is neither is a new one made.
void OpenMemberDialog(QWidget* owner) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmMember* open = TfrmMember::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmMember(owner);
    // With this attribute the dialog is deleted by the time exec returns, so the pointer must not
    // be used after that call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

} // namespace setup::tills
