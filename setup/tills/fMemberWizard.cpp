/*
 * Builds the member wizard form and, at OK, fills the customer store handed to SetMemberList with
 * one record for each free member ID of the entered range. Leaving an ID edit only warns through
 * CheckMemberID; Generate reads both edits again and decides by itself whether the range is
 * accepted. It then gathers the member IDs in use, sets up one record with the shared settings and
 * puts a copy into free slot after free slot. Nothing here touches a table or file, so the caller
 * decides what becomes of the filled store, and Created() tells how many records the last run
 * added.
 */
#include "setup/tills/fMemberWizard.h"

#include <cmath>
#include <unordered_set>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"

using platform::TranslateText;

namespace setup::tills {

using tillstore::CustomerStruct;

namespace {

QPointer<TfrmMemberWizard>& instanceMemberWizard() {
    static QPointer<TfrmMemberWizard> p;
    return p;
}
CustomerStruct custMemberWizard(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }

// A whole number typed into an ID edit, cut toward zero; an empty or
// unreadable edit is 0 (no bound given).
int64_t idOf(const QLineEdit* e) {
    // Read in the C locale, so the decimal point is a point whatever the machine's regional
    // settings. "12.7" gives 12 and "-5" gives -5, which the range checks refuse later. The 1e15
    // bound keeps the cast to int64_t defined; anything larger counts as 0, like an empty edit.
    bool ok = false;
    const double v = QLocale::c().toDouble(e->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e15) return 0;
    return int64_t(std::trunc(v));
}

} // namespace

TfrmMemberWizard* TfrmMemberWizard::Instance() { return instanceMemberWizard().data(); }

TfrmMemberWizard::TfrmMemberWizard(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmMemberWizard"));
    setWindowTitle(QStringLiteral("Member Wizard"));
    instanceMemberWizard() = this;
    auto* lay = new QVBoxLayout(body());
    Label9 = new QLabel(QStringLiteral("Member Wizard"), body());
    Label9->setObjectName(QStringLiteral("Label9"));
    QFont big = Label9->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    Label9->setFont(big);
    lay->addWidget(Label9);

    auto* form = new QFormLayout;
    auto* range = new QHBoxLayout;
    txtLoyNo = new QLineEdit(QStringLiteral("0"), body());
    txtLoyNo->setObjectName(QStringLiteral("txtLoyNo"));
    txtLoyNo2 = new QLineEdit(QStringLiteral("0"), body());
    txtLoyNo2->setObjectName(QStringLiteral("txtLoyNo2"));
    for (QLineEdit* e : {txtLoyNo, txtLoyNo2}) e->setAlignment(Qt::AlignRight);
    auto* arrow = new QLabel(QStringLiteral("->"), body());
    arrow->setObjectName(QStringLiteral("Label2"));
    range->addWidget(txtLoyNo);
    range->addWidget(arrow);
    range->addWidget(txtLoyNo2);
    auto* rangeLabel = new QLabel(QStringLiteral("ID Range"), body());
    rangeLabel->setObjectName(QStringLiteral("Label1"));
    form->addRow(rangeLabel, range);

    cbxMemberType = new QComboBox(body());
    cbxMemberType->setObjectName(QStringLiteral("cbxMemberType"));
    cbxMemberType->setMaxVisibleItems(15);
    form->addRow(QStringLiteral("&Type"), cbxMemberType);
    edtName = new QLineEdit(body());
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(16);
    form->addRow(QStringLiteral("&Name"), edtName);
    chkMemLoy = new QCheckBox(QStringLiteral("A&ctive Loyalty"), body());
    chkMemLoy->setObjectName(QStringLiteral("chkMemLoy"));
    chkMemLoy->setChecked(true);
    chkMemAcc = new QCheckBox(QStringLiteral("Acti&ve Account"), body());
    chkMemAcc->setObjectName(QStringLiteral("chkMemAcc"));
    chkMemAcc->setChecked(true);
    form->addRow(QString(), chkMemLoy);
    form->addRow(QString(), chkMemAcc);
    txtAccLimit = new QLineEdit(QStringLiteral("0.00"), body());
    txtAccLimit->setObjectName(QStringLiteral("txtAccLimit"));
    auto* limitLabel = new QLabel(QStringLiteral("Limi&t"), body());
    limitLabel->setObjectName(QStringLiteral("lblAccLimit"));
    form->addRow(limitLabel, txtAccLimit);
    lay->addLayout(form);

    // FormCreate: the default name and the member types, " <None>" chosen.
    edtName->setText(TranslateText("Customer"));
    // Without record stores the box offers only " <None>". Type number 0 is passed over because 0
    // is the ID that " <None>" carries and that a customer without a type stores.
    if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
        const tillstore::ListStruct& types = st->store(tillstore::StoreKind::MemberType);
        int32_t cursor;
        types.First(cursor);
        while (uint8_t* p = types.Next(cursor)) {
            const tillstore::MemberTypeStruct t(platform::ByteView(p, tillstore::MemberTypeStruct::Size));
            if (t.number() != 0) tillstore::AddComboBoxItem(cbxMemberType, t.name(), t.number());
        }
    }
    tillstore::AddComboBoxItem(cbxMemberType, QStringLiteral(" <None>"), 0);
    cbxMemberType->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxMemberType, 0));

    // The result is dropped on purpose of the flow: a warning here does not hold the focus or
    // block OK. An ID already in use is reported at the edit, yet Generate still runs the range
    // and just passes that ID over.
    connect(txtLoyNo, &QLineEdit::editingFinished, this, [this] { CheckMemberID(idOf(txtLoyNo)); });
    connect(txtLoyNo2, &QLineEdit::editingFinished, this, [this] { CheckMemberID(idOf(txtLoyNo2)); });
    cmbApply->hide();
    // Takes away the connections from OK to this dialog made before, so that a refused range
    // cannot close it. It has to stand before the connect below, which it would otherwise remove
    // as well.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Generate()) accept();
    });
    Loaded();
}

TfrmMemberWizard::~TfrmMemberWizard() {
    // Only the registered dialog clears the entry; if a newer one has registered since, Instance()
    // goes on returning that one.
    if (instanceMemberWizard() == this) instanceMemberWizard() = nullptr;
}

void TfrmMemberWizard::warn(const QString& text) {
    if (ShowWarning) ShowWarning(text);
    else QMessageBox::warning(this, TranslateText("Error"), text);
}

bool TfrmMemberWizard::CheckMemberID(int64_t memberId) {
    // An empty edit gives no bound: nothing to check yet.
    if (memberId == 0) return true;
    if (memberId < 1 || memberId > MemberWizardMaxID) {
        warn(TranslateText("Invalid ID (Range:1 - 999999999)"));
        return false;
    }
    // Compares with each record that has a number, walking the whole store. Without a store only
    // the range is checked.
    if (customers_) {
        int32_t cursor;
        customers_->First(cursor);
        while (uint8_t* p = customers_->Next(cursor))
            if (custMemberWizard(p).number() != 0 && custMemberWizard(p).MemberID() == uint32_t(memberId)) {
                warn(TranslateText("Member ID already exists"));
                return false;
            }
    }
    return true;
}

bool TfrmMemberWizard::Generate() {
    // Reset before any check, so that Created() is 0 after a refused range and not the count of an
    // earlier run.
    created_ = 0;
    // With 500 and an empty second edit the range is 500 to 500, and the same with the edits the
    // other way round. A second ID below the first is raised to it, so 500 and 300 also give 500
    // to 500. Two empty edits stay 0 and are refused below.
    int64_t first = idOf(txtLoyNo), last = idOf(txtLoyNo2);
    // A single given ID makes a range of one.
    if (first != 0 && last < first) last = first;
    if (last != 0 && first == 0) first = last;
    if (first < 1 || last < 1 || first > MemberWizardMaxID || last > MemberWizardMaxID) {
        warn(TranslateText("Invalid ID (Range:1 - 999999999)"));
        return false;
    }
    // The difference is one less than the count: 1 to 20001 differs by 20000 and passes, 1 to
    // 20002 is refused.
    if (last - first > int64_t(MemberWizardMaxRange)) {
        warn(TranslateText("A range holds at most 20001 member IDs"));
        return false;
    }
    if (!customers_) return true;

    // Every customer with a record number counts, whatever its flags: a
    // member ID is never given twice.
    std::unordered_set<uint32_t> taken;
    {
        int32_t cursor;
        customers_->First(cursor);
        while (uint8_t* p = customers_->Next(cursor))
            if (custMemberWizard(p).number() != 0) taken.insert(custMemberWizard(p).MemberID());
    }

    // One record serves the whole run. Everything set before the loop is common to all new
    // customers; the loop overwrites only number, changed flag, name and member ID.
    tillstore::Record<CustomerStruct> r;
    r.Clear();
    r.setLoyaltyMember(chkMemLoy->isChecked() ? 1 : 0);
    r.setAccountHolder(chkMemAcc->isChecked() ? 1 : 0);
    const tillstore::TAttachedData* type =
        cbxMemberType->currentIndex() >= 0 ? tillstore::AttachedDataOf(cbxMemberType, cbxMemberType->currentIndex())
                                           : nullptr;
    r.setMemberType(type ? uint16_t(type->ID & 0xFFFF) : 0);
    bool ok = false;
    const double limit = QLocale::c().toDouble(txtAccLimit->text().trimmed(), &ok);
    // The limit is stored negative and in hundredths: 50.00 becomes -5000. Below 2e7 the product
    // stays under 2,000,000,000 and fits an int32_t; a larger or unreadable entry stores 0.
    r.setAccountLimit(ok && std::isfinite(limit) && std::fabs(limit) < 2e7 ? int32_t(std::trunc(limit * -100.0)) : 0);

    // Free record numbers in slot order: a slot without a record, or one a
    // deletion left empty and unchanged.
    uint32_t slot = 1;
    // Gives the next free record number, or 0 when none is left or the store fails to answer. The
    // slot variable lives outside and moves past each number given, so one run never gives a
    // number twice and does not search from the start for every ID.
    auto nextFree = [&]() -> uint32_t {
        for (; slot < customers_->Capacity(); ++slot) {
            uint8_t* p = nullptr;
            if (!customers_->GetRecordPointer(slot, p)) return 0;
            if (!p || (custMemberWizard(p).number() == 0 && custMemberWizard(p).changed() == 0)) return slot++;
        }
        return 0;
    };
    const QString name = edtName->text();
    for (int64_t id = first; id <= last; ++id) {
        // Tested before a slot is asked for, so a member ID already in use costs no record number.
        if (taken.count(uint32_t(id))) continue;
        const uint32_t number = nextFree();
        if (number == 0) break;  // the store is full
        r.setNumber(uint16_t(number));
        r.setChanged(1);
        // The number added is the record number, not the member ID: "Customer" in record 12
        // becomes "Customer 12". The whole text is cut to 16 characters, so a long name loses part
        // or all of its number.
        r.setName((name + QLatin1Char(' ') + QString::number(number)).left(16));
        r.setMemberID(uint32_t(id));
        // A failed write ends the run like a full store does: the customers made so far stay, the
        // dialog closes with OK and Created() holds the smaller count.
        if (!customers_->PutRecord(number, r.data(), 0, CustomerStruct::Size)) break;
        ++created_;
    }
    return true;
}

} // namespace setup::tills
