/*
 * Edits the tills' member and account settings in one modal dialog. The constructor builds the
 * widgets, fills them from the settings block and then connects the mode box and OK; nothing is
 * stored until cmbOKClick reads the widgets back. Combo box entries carry the stored number as
 * attached data, so they are matched by ID and not by list position. OK works in a fixed order:
 * change the block in memory, rebuild the room link if one of its settings changed, save, then
 * flag the till updates through SQL or the record stores. A number that does not parse or is out
 * of range leaves the old value and does not keep the dialog open.
 */
#include "comms/setup/fOLoyalty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "comms/setup/commsrules.h"
#include "platform/translate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"
#include "services/modulebinder.h"
#include "updates/sqldataaccesscore.h"

namespace comms::setup {

using platform::TranslateText;

namespace {
// QPointer turns null by itself when the dialog is destroyed, whichever way that happens, so
// OpenMemberSettingsDialog does not raise a dialog that is gone.
QPointer<TfrmOLoyalty>& instance() {
    static QPointer<TfrmOLoyalty> p;
    return p;
}
// Answers 0 when the current entry has no data, but 0 is also a real ID: 1200 baud and the first
// line format use it. Where the two must be told apart, the caller tests currentIndex() first, as
// cmbOKClick does for baud rate and port.
int32_t idOf(const QComboBox* box) {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}
// Shared by both pages: %1 becomes "L" or "A", %2 "loyalty" or "account". The places are filled
// before TranslateText is called, so the translation is looked up by the finished text, and a
// change of wording here changes both lookups.
const char* const kInstructions =
    "Instructions:\nThe data is requested by starting the outside program with two parameters, the input file and "
    "the output file, named by \"%1\", the till's device id, \".in\" and \".out\". The program must shut down when "
    "it has finished. The input file holds one line with the %2 number; the output file holds one line in the "
    "answer layout.";
} // namespace

std::function<void()>& RoomInterfaceRebuild() {
    // Empty until InstallIntoProgram assigns it. Callers test it first, because calling an empty
    // std::function throws.
    static std::function<void()> rebuild;
    return rebuild;
}

TfrmOLoyalty* TfrmOLoyalty::Instance() { return instance().data(); }

TfrmOLoyalty::TfrmOLoyalty(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmOLoyalty"));
    setWindowTitle(QStringLiteral("Member Data"));
    instance() = this;
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();

    auto* lay = new QVBoxLayout(body());
    pgeLoyalty = new QTabWidget(body());
    pgeLoyalty->setObjectName(QStringLiteral("pgeLoyalty"));
    lay->addWidget(pgeLoyalty);

    // The edit and button pointers come in by reference, so one lambda builds the row for either
    // page and fills the dialog's own members.
    auto programRow = [this](QWidget* page, QLineEdit*& edit, QToolButton*& button, const char* e, const char* b) {
        auto* w = new QWidget(page);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(w);
        edit->setObjectName(QLatin1String(e));
        edit->setReadOnly(true);
        button = new QToolButton(w);
        button->setObjectName(QLatin1String(b));
        button->setText(QStringLiteral("..."));
        button->setToolTip(TranslateText(QStringLiteral("Select code file")));
        l->addWidget(edit, 1);
        l->addWidget(button);
        // The click handler runs long after this call and so keeps its own copy of the pointer. It
        // reads ChooseProgram at click time, which lets the picker be assigned further down and
        // replaced later.
        QLineEdit* target = edit;
        connect(button, &QToolButton::clicked, this, [this, target] {
            const QString file = ChooseProgram ? ChooseProgram(target->text()) : QString();
            // An empty answer means the picker was cancelled and keeps the path shown. A longer
            // path is cut to its first 259 characters.
            if (!file.isEmpty()) target->setText(file.left(259));
        });
        return w;
    };

    // "Loyalty".
    auto* loyalty = new QWidget();
    loyalty->setObjectName(QStringLiteral("tabLoyalty"));
    pgeLoyalty->addTab(loyalty, QStringLiteral("Loyalty"));
    auto* ll = new QVBoxLayout(loyalty);
    chkLoyaltyEnabled = new QCheckBox(QStringLiteral("&Use third party loyalty engine"), loyalty);
    chkLoyaltyEnabled->setObjectName(QStringLiteral("chkLoyaltyEnabled"));
    ll->addWidget(chkLoyaltyEnabled);
    auto* lf = new QFormLayout();
    cbxMode = new QComboBox(loyalty);
    cbxMode->setObjectName(QStringLiteral("cbxMode"));
    lf->addRow(QStringLiteral("Mode"), cbxMode);
    ll->addLayout(lf);
    // The order in which pages are added matters: showModePage expects the program page at 0 and
    // the room interface page at 1.
    pgeMode = new QStackedWidget(loyalty);
    pgeMode->setObjectName(QStringLiteral("pgeMode"));
    ll->addWidget(pgeMode);
    auto* exe = new QWidget();
    auto* ef = new QFormLayout(exe);
    ef->addRow(QStringLiteral("&Approval S/W"),
               programRow(exe, txtLoyaltyProgram, btnLoyaltyProgram, "txtLoyaltyProgram", "btnLoyaltyProgram"));
    cbxLineFormat = new QComboBox(exe);
    cbxLineFormat->setObjectName(QStringLiteral("cbxLineFormat"));
    ef->addRow(QStringLiteral("Line format"), cbxLineFormat);
    chkLoyaltyAdjust = new QCheckBox(QStringLiteral("&Send account balance adjustments"), exe);
    chkLoyaltyAdjust->setObjectName(QStringLiteral("chkLoyaltyAdjust"));
    ef->addRow(chkLoyaltyAdjust);
    auto* info = new QLabel(TranslateText(QString::fromLatin1(kInstructions).arg(QStringLiteral("L"), QStringLiteral("loyalty"))) +
                                TranslateText(QStringLiteral(
                                    " The redemption ratio is the same as the one entered in the system dialog "
                                    "(1000/RR points per currency unit).")),
                            exe);
    components::SetCaptionAsShown(info, info->text());
    info->setWordWrap(true);
    ef->addRow(info);
    pgeMode->addWidget(exe);
    auto* port = new QWidget();
    auto* pf = new QFormLayout(port);
    cbxComPort = new QComboBox(port);
    cbxComPort->setObjectName(QStringLiteral("cbxComPort"));
    pf->addRow(QStringLiteral("Com port"), cbxComPort);
    cbxBaud = new QComboBox(port);
    cbxBaud->setObjectName(QStringLiteral("cbxBaud"));
    pf->addRow(QStringLiteral("Baud"), cbxBaud);
    txtMaxRoom = new QLineEdit(port);
    txtMaxRoom->setObjectName(QStringLiteral("txtMaxRoom"));
    // Nine digits end at 999999999, the upper bound cmbOKClick accepts, which still fits an
    // int32_t.
    txtMaxRoom->setMaxLength(9);
    pf->addRow(QStringLiteral("Max Room #"), txtMaxRoom);
    pgeMode->addWidget(port);

    // "Account".
    auto* account = new QWidget();
    account->setObjectName(QStringLiteral("tabAccount"));
    pgeLoyalty->addTab(account, QStringLiteral("Account"));
    auto* af = new QFormLayout(account);
    chkAccountEnabled = new QCheckBox(QStringLiteral("&Use third party account engine"), account);
    chkAccountEnabled->setObjectName(QStringLiteral("chkAccountEnabled"));
    af->addRow(chkAccountEnabled);
    af->addRow(QStringLiteral("&Approval S/W"),
               programRow(account, txtAccountProgram, btnAccountProgram, "txtAccountProgram", "btnAccountProgram"));
    chkAccountAdjust = new QCheckBox(QStringLiteral("&Send account balance adjustments"), account);
    chkAccountAdjust->setObjectName(QStringLiteral("chkAccountAdjust"));
    af->addRow(chkAccountAdjust);
    auto* ainfo = new QLabel(TranslateText(QString::fromLatin1(kInstructions).arg(QStringLiteral("A"), QStringLiteral("account"))),
                             account);
    components::SetCaptionAsShown(ainfo, ainfo->text());
    ainfo->setWordWrap(true);
    af->addRow(ainfo);

    // The settings both pages share.
    auto* common = new QFormLayout();
    txtTimeout = new QLineEdit(body());
    txtTimeout->setObjectName(QStringLiteral("txtTimeout"));
    txtTimeout->setMaxLength(3);
    common->addRow(QStringLiteral("&Timeout (secs)"), txtTimeout);
    auto* data = new QGroupBox(QStringLiteral("Data"), body());
    auto* dl = new QHBoxLayout(data);
    rbAtTill = new QRadioButton(QStringLiteral("stored at till"), data);
    rbAtTill->setObjectName(QStringLiteral("rbAtTill"));
    rbFromHost = new QRadioButton(QStringLiteral("retrieved from host"), data);
    rbFromHost->setObjectName(QStringLiteral("rbFromHost"));
    dl->addWidget(rbAtTill);
    dl->addWidget(rbFromHost);
    common->addRow(data);
    lay->addLayout(common);

    // Showing, in its order.
    pgeLoyalty->setCurrentIndex(0);
    // The list order is not the order of the stored numbers: a stored 1 selects the third entry
    // and a stored 2 the second. Entries can be moved, but a number must stay with its layout.
    const std::pair<const char*, int> formats[] = {
        {"Loyalty: Member ID, Member Name, Member level, Points, Redemption ratio", 0},
        {"Account: Member ID, Member Name, Balance, Limit", 2},
        {"Member: Member ID, Member Name, Member level, Points, Redemption ratio, Balance, Limit", 1},
        {"Member: Member ID, Member Name, Member level, Points, Redemption ratio, Balance, Limit, Promo PLU, Promo "
         "quantity, Promo value",
         3},
    };
    for (const auto& [text, layout] : formats) tillstore::AddComboBoxItem(cbxLineFormat, TranslateText(QLatin1String(text)), layout);
    cbxLineFormat->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxLineFormat, s.loyaltyDialogChoice()));
    tillstore::AddComboBoxItem(cbxMode, TranslateText(QStringLiteral("Exe file")), 1);
    tillstore::AddComboBoxItem(cbxMode, TranslateText(QStringLiteral("Room charge interface")), 2);
    // memberLink1On holds both the switch and the mode: 0 is off, 1 the program, 2 the room
    // interface. A stored 0 shows "Exe file" here with the check box off.
    cbxMode->setCurrentIndex(s.memberLink1On() == 2 ? 1 : 0);
    // The stored indexes have a gap: 115200 is the sixth entry but has index 7, so the selection
    // below searches by ID.
    const std::pair<const char*, int> bauds[] = {{"1200", 0}, {"2400", 1}, {"4800", 2}, {"9600", 3}, {"19200", 4}, {"115200", 7}};
    for (const auto& [text, index] : bauds) tillstore::AddComboBoxItem(cbxBaud, QLatin1String(text), index);
    // The machine's serial ports, COM1 to COM12 only: each is offered with
    // its own number.
    for (const QString& name : MachineSerialPorts())
        if (const std::optional<int> slot = SlotOfComName(name))
            tillstore::AddComboBoxItem(cbxComPort, name.toUpper(), *slot + 1);
    showModePage();
    txtLoyaltyProgram->setText(s.memberLink1Path().isEmpty() ? TranslateText(QStringLiteral("None")) : s.memberLink1Path());
    txtAccountProgram->setText(s.memberLink0Path().isEmpty() ? TranslateText(QStringLiteral("None")) : s.memberLink0Path());
    // Qt selects the first entry when an empty box is filled. Going back to -1 leaves the box
    // blank when the stored port is not on this machine; otherwise OK would store the first port
    // although nobody chose it.
    cbxComPort->setCurrentIndex(-1);
    for (int i = 0; i < cbxComPort->count(); ++i)
        if (tillstore::AttachedDataOf(cbxComPort, i)->ID == s.roomInterfacePort()) cbxComPort->setCurrentIndex(i);
    cbxBaud->setCurrentIndex(-1);
    for (int i = 0; i < cbxBaud->count(); ++i)
        if (tillstore::AttachedDataOf(cbxBaud, i)->ID == s.roomInterfaceBaudIndex()) cbxBaud->setCurrentIndex(i);
    txtMaxRoom->setText(QString::number(uint32_t(s.roomInterfaceAmountLimit())));
    txtTimeout->setText(QString::number(s.cardApprovalDelay()));
    (s.memberData() ? rbFromHost : rbAtTill)->setChecked(true);
    chkLoyaltyEnabled->setChecked(s.memberLink1On() != 0);
    chkAccountEnabled->setChecked(s.memberLink0On() != 0);
    chkLoyaltyAdjust->setChecked(s.memberLink1SendAdjustments() != 0);
    chkAccountAdjust->setChecked(s.memberLink0SendAdjustments() != 0);

    // Connected after the boxes are filled, so filling them does not switch pages; that is why
    // showModePage was called directly above.
    connect(cbxMode, &QComboBox::currentIndexChanged, this, &TfrmOLoyalty::showModePage);
    ChooseProgram = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Select code file")), start,
                                            QStringLiteral("Verification S/W (*.exe)"));
    };
    // Earlier connections from OK to this dialog are dropped, so a click does not close it by
    // another route before cmbOKClick has stored the fields.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmOLoyalty::cmbOKClick);
    Loaded();
}

TfrmOLoyalty::~TfrmOLoyalty() {
    // The dialog clears the entry only if it is still the registered one.
    if (instance() == this) instance() = nullptr;
}

// Mode 2 shows the room interface page; another ID, or the 0 of an empty choice, shows the program
// page.
void TfrmOLoyalty::showModePage() { pgeMode->setCurrentIndex(idOf(cbxMode) == 2 ? 1 : 0); }

void TfrmOLoyalty::cmbOKClick() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    // The flags are collected while the block changes and raised after it is saved, so a till is
    // not told to update before the new settings are written.
    bool systemChange = false, areaChange = false, membersChange = false;
    // 1. A time-out that does not read leaves the stored one.
    bool ok = false;
    const int timeout = txtTimeout->text().trimmed().toInt(&ok);
    // Blank text or "abc" fails to parse and the stored time-out stays. With 30 stored, entering
    // 30 changes nothing and flags nothing, while 45 is stored and raises the system update.
    if (ok && timeout >= 0 && timeout <= 999 && timeout != s.cardApprovalDelay()) {
        s.setCardApprovalDelay(timeout);
        systemChange = true;
    }
    // 2.
    s.setLoyaltyDialogChoice(uint8_t(idOf(cbxLineFormat)));
    // 3.
    const uint8_t data = rbFromHost->isChecked() ? 1 : 0;
    // 1 is host, 0 is till. Going from 1 to 0 flags the area and all members; going from 0 to 1
    // flags the area alone.
    if (data != s.memberData()) {
        s.setMemberData(data);
        areaChange = true;
        if (data == 0) membersChange = true;
    }
    // 4-6.
    s.setMemberLink1On(chkLoyaltyEnabled->isChecked() ? uint8_t(idOf(cbxMode)) : 0);
    s.setMemberLink0On(chkAccountEnabled->isChecked() ? 1 : 0);
    s.setMemberLink0SendAdjustments(chkAccountAdjust->isChecked() ? 1 : 0);
    s.setMemberLink1SendAdjustments(chkLoyaltyAdjust->isChecked() ? 1 : 0);
    // Reverses the constructor, which shows "None" for an empty path. Without this the word itself
    // would be stored as a program path.
    const QString none = TranslateText(QStringLiteral("None"));
    auto path = [&none](const QLineEdit* e) { return e->text() == none ? QString() : e->text(); };
    s.setMemberLink1Path(path(txtLoyaltyProgram));
    s.setMemberLink0Path(path(txtAccountProgram));
    // 7. The room interface, rebuilt when its settings changed.
    bool room = false;
    // A blank box gives ID 0, which is 1200 baud, so the index test keeps an unknown stored rate
    // from being overwritten. With 3 stored (9600), choosing 115200 stores 7 and asks for a
    // rebuild.
    if (cbxBaud->currentIndex() >= 0 && uint8_t(idOf(cbxBaud)) != s.roomInterfaceBaudIndex()) {
        s.setRoomInterfaceBaudIndex(uint8_t(idOf(cbxBaud)));
        room = true;
    }
    // This overwrites ok from the time-out. A blank field gives 0 with ok false, so the limit is
    // not set to 0 by accident. Fractions are dropped: "250.9" is stored as 250.
    const double maxRoom = txtMaxRoom->text().trimmed().toDouble(&ok);
    if (ok && maxRoom >= 0 && maxRoom <= 999999999 && int32_t(maxRoom) != s.roomInterfaceAmountLimit()) {
        s.setRoomInterfaceAmountLimit(int32_t(maxRoom));
        room = true;
    }
    if (cbxComPort->currentIndex() >= 0 && uint8_t(idOf(cbxComPort)) != s.roomInterfacePort()) {
        s.setRoomInterfacePort(uint8_t(idOf(cbxComPort)));
        room = true;
    }
    // Runs once however many of the three settings changed, and after all of them are in the
    // block, since the new link takes its port and baud rate from there.
    if (room && RoomInterfaceRebuild()) RoomInterfaceRebuild()();
    // 8.
    tillstore::SaveSystemSettings(s);
    // 9.
    if (s.sqlMode() != 0) {
        // The rows go to the module on the data-access worker.
        services::CallDataAccess([areaChange, systemChange, membersChange] {
            // The three flags are captured by value, so the worker needs nothing from the dialog,
            // which may close meanwhile. Area, system and member changes go out as 5, 7 and 11.
            if (areaChange) updates::SQLDataAccessCore::SetTillUpdate(0, 5, QString());
            if (systemChange) updates::SQLDataAccessCore::SetTillUpdate(0, 7, QString());
            if (membersChange) updates::SQLDataAccessCore::SetTillUpdate(0, 11, QString());
        });
    } else if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
        // The same three changes, flagged on the tills held in the record stores. Without such
        // stores nothing is flagged, though the settings are already saved.
        if (areaChange) tillstore::SetTerminalsAreaFlag(0, stores->tills());
        if (systemChange) tillstore::SetTerminals_SystemFlag(stores->tills());
        if (membersChange) tillstore::SetTerminalsAllMembersFlag(stores->tills());
    }
    accept();
}

// A second call while the dialog is open brings it to the front and returns at once; the first
// call returns when the dialog closes.
void OpenMemberSettingsDialog(QWidget* owner) {
    if (TfrmOLoyalty* open = TfrmOLoyalty::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmOLoyalty(owner);
    // exec() blocks until the dialog closes and, with this attribute, deletes it before returning,
    // so the pointer must not be used after that call.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace comms::setup
