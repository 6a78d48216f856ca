#include "setup/tills/fMember.h"
#include "setup/tills/fMemberWizard.h"
#include "setup/tills/formlabel.h"

#include <algorithm>
#include <cmath>
#include <vector>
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
#include "localdb/writers.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "tillstore/attacheddata.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::CustomerStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

QPointer<TfrmMember>& instance() {
    static QPointer<TfrmMember> p;
    return p;
}
CustomerStruct cust(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }
platform::ByteView raw(uint8_t* p) { return platform::ByteView(p, CustomerStruct::Size); }
constexpr size_t kPrevious = 4, kResend = 204;

} // namespace

TfrmMember* TfrmMember::Instance() { return instance().data(); }

ListStruct* TfrmMember::TillCopy() const {
    if (!tills_)
        if (tillstore::RecordStores* st = tillstore::RecordStores::instance())
            tills_ = components::WorkingTillCopy(st->tills());
    return tills_.get();
}

TfrmMember::TfrmMember(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()) {
    setObjectName(QStringLiteral("frmMember"));
    setWindowTitle(QStringLiteral("Member Setup"));
    Tag = 216;
    instance() = this;
    numberText_ = QByteArray(16, '\0');
    // The member copy is made while the form is built (nothing before the
    // list's load changes the live customer store). (The till copy is made
    // by the first edit that flags a till.)
    if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) membersAhead_.start(st->customers());
    buildForm();
    wireGrid();
    tblMember->Loaded();
    opening_ = false;
    if (!pagesOn_) pgeMemType->setEnabled(false);
    btnWizard->show();
    connect(btnWizard, &QPushButton::clicked, this, [this] { btnWizardClick(); });
    pgeMemType->setCurrentWidget(tabLoy);
    AddDemandPage(detailsPage, pgeMemType, TabSheet1, [this] { buildDetailsPage(); });
    ShowMemberDetails(current());
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    resize(720, 480);
    Loaded();
}

TfrmMember::~TfrmMember() {
    if (instance() == this) instance() = nullptr;
    if (tblMember) tblMember->ClearList();
}

void TfrmMember::btnWizardClick() {
    tblMember->CommitChanges();
    if (!members_) return;
    std::vector<uint8_t*> before;
    {
        int32_t cursor;
        members_->First(cursor);
        while (uint8_t* p = members_->Next(cursor))
            if (cust(p).number() != 0) before.push_back(p);
    }
    TfrmMemberWizard wizard(this);
    wizard.SetMemberList(members_.get());
    const int result = RunWizard ? RunWizard(wizard) : wizard.exec();
    if (result != QDialog::Accepted) return;
    // The reload clears the changed flags: the edits before the wizard and
    // the wizard's new members keep theirs, and the tills learn of the new.
    std::vector<uint8_t*> edited, added;
    int32_t cursor;
    members_->First(cursor);
    while (uint8_t* p = members_->Next(cursor)) {
        if (cust(p).number() == 0 || !cust(p).changed()) continue;
        (std::find(before.begin(), before.end(), p) == before.end() ? added : edited).push_back(p);
    }
    tblMember->ClearList();
    tblMember->LoadData();
    for (uint8_t* p : edited) cust(p).setChanged(1);
    for (uint8_t* p : added) tblMemberFlagUpdate(cust(p).number(), p, 0);
    tblMember->SetRows();
    ShowMemberDetails(current());
}

uint8_t* TfrmMember::current() const { return static_cast<uint8_t*>(tblMember->GetCurrentItem()); }

void TfrmMember::refuse(const QString& text) {
    if (ShowWarning) ShowWarning(text);
    else QMessageBox::warning(this, TranslateText("Error"), text);
}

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
    connect(chkMemLoy, &QCheckBox::clicked, this, [this] { activeClick(chkMemLoy, true); });
    connect(chkMemAcc, &QCheckBox::clicked, this, [this] { activeClick(chkMemAcc, false); });
    connect(cbxMemberType, qOverload<int>(&QComboBox::activated), this, [this](int at) {
        uint8_t* p = current();
        const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxMemberType, at);
        if (!p || !d || d->ID == cust(p).memberType()) return;
        cust(p).setMemberType(uint16_t(d->ID));
        cust(p).setChanged(1);
        tblMember->FlagActiveUpdate(0, false);
    });
}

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
    connect(address, &QPlainTextEdit::textChanged, this, [this] { textEdited(0); });
    connect(home, &QLineEdit::textEdited, this, [this] { textEdited(1); });
    connect(other, &QLineEdit::textEdited, this, [this] { textEdited(2); });
    ShowMemberDetails(current());
}

void TfrmMember::wireGrid() {
    TOvcCustomTable1* g = tblMember;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
            members_ = membersAhead_.take(st->customers());
            const ListStruct& types = st->store(tillstore::StoreKind::MemberType);
            int32_t cursor;
            types.First(cursor);
            while (uint8_t* p = types.Next(cursor)) {
                const tillstore::MemberTypeStruct t(platform::ByteView(p, tillstore::MemberTypeStruct::Size));
                if (t.number() != 0) tillstore::AddComboBoxItem(cbxMemberType, t.name(), t.number());
            }
        }
        tillstore::AddComboBoxItem(cbxMemberType, QStringLiteral(" <None>"), 0);
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                               [this](uint32_t oldKey, uint32_t newKey, int& resetV) -> int {
                                   resetV = 0;
                                   // Record numbers start at 1.
                                   if (!members_ || newKey == 0 || newKey >= members_->Capacity()) return 0;
                                   if (uint8_t* at = members_->FindRecord(newKey); at && cust(at).number() != 0)
                                       return 0;
                                   uint8_t* p = members_->FindRecord(oldKey);
                                   if (!p) return 0;
                                   if (raw(p).u16(kPrevious) == 0) raw(p).setU16(kPrevious, uint16_t(oldKey));
                                   if (!members_->SwapRecords(oldKey, newKey)) return 0;
                                   tillstore::Record<CustomerStruct> placeholder;
                                   placeholder.Clear();
                                   placeholder.setNumber(0);
                                   placeholder.setChanged(1);
                                   members_->PutRecord(oldKey, placeholder.data(), 0, CustomerStruct::Size);
                                   return 1;
                               });
        grid->AddCellComponent(TranslateText("Name"), components::wpString, 6, 120, {}, {}, {}, {}, {}, true, {}, 17);
        grid->AddCellComponent(
            TranslateText("Member Number"), components::wpNumString, 0, 100, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                numberText_.fill('\0');
                if (item && cust(static_cast<uint8_t*>(item)).indexed())
                    platform::ByteView(numberText_).setText(0, 16, QString::number(cust(static_cast<uint8_t*>(item)).MemberID()));
                *field = reinterpret_cast<uint8_t*>(numberText_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 16);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        if (!members_) return;
        // The totals are taken in the same walk (RecalcTotals' sums).
        double points = 0;
        int64_t balance = 0;
        int32_t cursor;
        members_->First(cursor);
        while (uint8_t* p = members_->Next(cursor)) {
            const CustomerStruct c = cust(p);
            if (c.number() == 0) continue;
            c.setChanged(0);
            raw(p).setI32(kResend, 0);
            grid->AddTList(c.number(), p);
            if (c.MemberID() == 0) continue;
            if (c.loyaltyMember()) points += c.pointsBalance();
            if (c.accountHolder()) balance += c.accountBalance();
        }
        showTotals(points, balance);
    };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        if (!members_) return;
        tillstore::Record<CustomerStruct> r;
        r.InitNew(*members_);
        if (r.number() == 0 || r.number() >= members_->Capacity() ||
            (members_->FindRecord(r.number()) && cust(members_->FindRecord(r.number())).number() != 0)) {
            refuse(TranslateText("No more members can be added"));
            return;
        }
        r.setChanged(1);
        if (!members_->PutRecord(r.number(), r.data(), 0, CustomerStruct::Size)) return;
        id = r.number();
        item = members_->FindRecord(id);
    };
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        cust(static_cast<uint8_t*>(item)).setNumber(0);
        cust(static_cast<uint8_t*>(item)).setChanged(1);
    };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) { return tblMemberFlagUpdate(key, item, value); };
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

void TfrmMember::RecalcTotals() {
    double points = 0;
    int64_t balance = 0;
    if (members_) {
        int32_t cursor;
        members_->First(cursor);
        while (uint8_t* p = members_->Next(cursor)) {
            const CustomerStruct c = cust(p);
            if (c.number() == 0 || c.MemberID() == 0) continue;
            if (c.loyaltyMember()) points += c.pointsBalance();
            if (c.accountHolder()) balance += c.accountBalance();
        }
    }
    showTotals(points, balance);
}

void TfrmMember::showTotals(double points, int64_t balance) {
    const int r = tillstore::SystemSettings().view().u16(2084);
    numLoyaltyPoints->setText(QString::number(points, 'f', 2));
    numLoyaltyWorth->setText(QString::number(r ? points * r / 1000.0 : points / 1000.0, 'f', 2));
    numAccountWorth->setText(QString::number(double(balance) / 100.0, 'f', 2));
}

void TfrmMember::ShowMemberDetails(uint8_t* record) {
    tillstore::Record<CustomerStruct> none;
    none.Clear();
    const CustomerStruct c = record ? cust(record) : CustomerStruct(none.view());
    // (A Details page not built yet shows the member current when it is.)
    if (detailsPage.built() && memAddress.get()) {
        const QSignalBlocker b1(memAddress.get()), b2(txtPhoneH.get()), b3(txtPhoneO.get());
        memAddress->setPlainText(c.address());
        txtPhoneH->setText(c.homePhone());
        txtPhoneO->setText(c.otherPhone());
    }
    txtAccBal->setText(QString::number(c.accountBalance() / 100.0, 'f', 2));
    txtAccLimit->setText(QString::number(-c.accountLimit() / 100.0, 'f', 2));
    chkMemLoy->setChecked(c.loyaltyMember() != 0);
    chkMemAcc->setChecked(c.accountHolder() != 0);
    txtLoyNo->setText(QString::number(c.MemberID()));
    txtLoyPoints->setText(QString::number(c.pointsBalance(), 'f', 2));
    cbxMemberType->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxMemberType, c.memberType()));
}

void TfrmMember::textEdited(int field) {
    uint8_t* p = current();
    if (!p) return;
    const CustomerStruct c = cust(p);
    if (field == 0 && memAddress->hasFocus() && memAddress->toPlainText().left(100) != c.address()) {
        c.setAddress(memAddress->toPlainText().left(100));
        c.setChanged(1);
    } else if (field == 1 && txtPhoneH->text().left(20) != c.homePhone()) {
        c.setHomePhone(txtPhoneH->text().left(20));
        c.setChanged(1);
    } else if (field == 2 && txtPhoneO->text().left(20) != c.otherPhone()) {
        c.setOtherPhone(txtPhoneO->text().left(20));
        c.setChanged(1);
    }
}

void TfrmMember::activeClick(QCheckBox* box, bool loyalty) {
    tblMember->CommitChanges();
    uint8_t* p = current();
    if (!p) return;
    const CustomerStruct c = cust(p);
    const bool was = loyalty ? c.loyaltyMember() != 0 : c.accountHolder() != 0;
    if (was == box->isChecked()) return;
    if (loyalty) c.setLoyaltyMember(box->isChecked() ? 1 : 0);
    else c.setAccountHolder(box->isChecked() ? 1 : 0);
    c.setChanged(1);
    if (!box->isChecked()) raw(p).setI32(kResend, 1);
    if (c.MemberID() != 0) tblMember->FlagActiveUpdate(raw(p).i32(kResend), true);
    tblMember->Refresh_Row(uint32_t(std::max(tblMember->ActiveRow() - 1, 0)));
}

QString TfrmMember::IDValid(int64_t number, uint8_t* record) const {
    if (number < 0 || number > 999999999) return TranslateText("Invalid ID (Range:1 - 999999999)");
    if (!record || number == 0 || uint32_t(number) == cust(record).MemberID()) return {};
    int32_t cursor;
    members_->First(cursor);
    while (uint8_t* p = members_->Next(cursor))
        if (p != record && cust(p).number() != 0 && cust(p).MemberID() == uint32_t(number))
            return TranslateText("ID already exists");
    return {};
}

void TfrmMember::txtLoyNoExit() {
    tblMember->CommitChanges();
    uint8_t* p = current();
    if (!p) return;
    bool ok = false;
    const double typed = QLocale::c().toDouble(txtLoyNo->text().trimmed(), &ok);
    const QString refusal =
        !ok ? TranslateText("Invalid ID (Range:1 - 999999999)") : IDValid(int64_t(std::trunc(typed)), p);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        txtLoyNo->setText(QString::number(cust(p).MemberID()));
        txtLoyNo->setFocus();
        return;
    }
    const uint32_t number = uint32_t(std::trunc(typed));
    const CustomerStruct c = cust(p);
    if (number == c.MemberID()) return;
    raw(p).setI32(kResend, raw(p).i32(kResend) | int32_t(c.MemberID()));
    c.setMemberID(number);
    if (c.indexed()) tblMember->FlagActiveUpdate(raw(p).i32(kResend), true);
    c.setChanged(1);
    tblMember->Refresh_Row(uint32_t(std::max(tblMember->ActiveRow() - 1, 0)));
}

void TfrmMember::txtAccLimitExit() {
    uint8_t* p = current();
    if (!p) return;
    bool ok = false;
    const double v = QLocale::c().toDouble(txtAccLimit->text().trimmed(), &ok);
    if (!ok) {
        txtAccLimit->setText(QString::number(-cust(p).accountLimit() / 100.0, 'f', 2));
        return;
    }
    const int32_t limit = int32_t(std::trunc(v * -100.0));
    if (limit == cust(p).accountLimit()) return;
    cust(p).setAccountLimit(limit);
    cust(p).setChanged(1);
    tblMember->FlagActiveUpdate(0, false);
}

bool TfrmMember::tblMemberFlagUpdate(uint32_t, void* item, int value) {
    if (!item) return true;
    const CustomerStruct c = cust(static_cast<uint8_t*>(item));
    c.setChanged(1);
    if (!c.indexed() && value == 0) return true;
    ListStruct* tills = TillCopy();
    if (!tills) return true;
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    int32_t cursor;
    tills->First(cursor);
    while (uint8_t* tp = tills->Next(cursor)) {
        const TillStruct t(platform::ByteView(tp, TillStruct::Size));
        if (t.tillId() == 0) break;
        for (bool on : {c.loyaltyMember() != 0, c.accountHolder() != 0})
            if (on) {
                t.setUpdate(tillstore::ukMembers, 1);
                tillstore::AddToMemberPendingList(t, c.MemberID());
            }
        if (value == 0) continue;
        uint8_t setting = tillstore::SystemSettings().view().u8(3848);
        if (st)
            if (uint8_t* a = st->store(tillstore::StoreKind::Area).FindRecord(uint32_t(t.areaNumber()));
                a && platform::ByteView(a, 2).u16(0) != 0 && a[2178] == 0)
                setting = a[2179];
        if (setting != 0) continue;   // member data comes from the host
        tillstore::SetFullReloadFlags(t);
    }
    return true;
}

void TfrmMember::commitMemberStore(ListStruct& target) {
    for (int pass = 0; pass < 2; ++pass) {
        int32_t cursor;
        members_->First(cursor);
        while (uint8_t* p = members_->Next(cursor)) {
            const CustomerStruct c = cust(p);
            if (!c.changed()) continue;
            const uint16_t previous = raw(p).u16(kPrevious);
            if ((pass == 0) != (previous != 0)) continue;
            const uint32_t slot = uint32_t(cursor);
            QByteArray rec(reinterpret_cast<const char*>(p), CustomerStruct::Size);
            const platform::ByteView r(rec);
            const uint32_t counterpart = previous ? previous : slot;
            if (previous == 65535) {
                r.setI32(296, 0);
                r.setI32(300, 0);
            } else {
                uint8_t* live = target.FindRecord(counterpart);
                const bool same = live && cust(live).number() != 0 &&
                                  ((cust(live).number() == counterpart && raw(live).u16(kPrevious) == 0) ||
                                   raw(live).u16(kPrevious) == counterpart);
                if (same) {
                    // The tills' points and balance, as they are now.
                    r.setF64(288, cust(live).pointsBalance());
                    r.setI32(200, cust(live).accountBalance());
                    for (size_t at : {size_t(204), size_t(224), size_t(264), size_t(296), size_t(300)}) r.setI32(at, 0);
                } else {
                    r.setI32(296, 0);
                    r.setI32(300, 0);
                }
            }
            r.setU16(kPrevious, 0);
            if (r.u16(0) != 0) r.setU16(0, uint16_t(slot));
            target.PutRecord(slot, rec.constData(), 0, CustomerStruct::Size);
        }
    }
}

bool TfrmMember::Save() {
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st || !members_) return false;
    cmbOK->setFocus();
    txtLoyNoExit();
    txtAccLimitExit();
    tblMember->CommitChanges();
    committed_ = components::WorkingCopy(st->customers());
    commitMemberStore(*committed_);
    platform::LocalQuery* q = data_ ? &data_->qryGeneral : nullptr;
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    if (q)
        commit.writeTables([this, q] {
            int32_t cursor;
            members_->First(cursor);
            while (uint8_t* p = members_->Next(cursor)) {
                if (!cust(p).changed()) continue;
                uint8_t* rec = committed_->FindRecord(uint32_t(cursor));
                if (!rec) continue;
                if (!localdb::SaveCustomerToDB(*q, platform::ByteView(rec, CustomerStruct::Size), cursor)) return false;
            }
            return true;
        });
    // (No till copy: no edit flagged a till, and the till store stays.)
    if (tills_) commit.makeTillsLive(st->slot(tillstore::StoreKind::Till), tills_);
    commit.makeLive(st->slot(tillstore::StoreKind::Customer), committed_);
    if (!commit.Run()) {
        services::PostActivityLine(QStringLiteral("Member Setup not saved: ") + commit.failure(), platform::Listed);
        const QString text = QString::fromLatin1(components::SaveFailedText);
        if (ShowSaveError) ShowSaveError(text);
        else QMessageBox::warning(this, QStringLiteral("Error"), text);
        return false;
    }
    st->memberIndex().Clear();
    tillstore::FillMemberIndex(st->memberIndex(), st->customers());
    return true;
}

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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

} // namespace setup::tills
