#include "comms/setup/fCredit.h"

#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cards/terminalconfig.h"
#include "objects/stock/stock.h"
#include "objects/venue/systemoption.h"
#include "platform/programfolder.h"
#include "platform/translate.h"
#include "services/registry.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"
#include "services/modulebinder.h"
#include "updates/sqldataaccesscore.h"

namespace comms::setup {

using platform::TranslateText;

namespace {
QPointer<TfrmCredit>& instance() {
    static QPointer<TfrmCredit> p;
    return p;
}
const QString kSys = services::regsection::SystemSettings;

int32_t idOf(const QComboBox* box) {
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// A whole number from an entry within its range; none when it is no number.
std::optional<int64_t> entryValue(const QLineEdit* e, int64_t min, int64_t max) {
    bool ok = false;
    const qlonglong v = e->text().trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max) return std::nullopt;
    return v;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setText(TranslateText(QStringLiteral("None")));
    return e;
}

QToolButton* pickButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(TranslateText(QStringLiteral("Select code file")));
    return b;
}

QWidget* withButton(QWidget* parent, QWidget* edit, QWidget* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

QString folderWithSeparator(const QString& path) {
    QString f = QFileInfo(path).absolutePath();
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}
} // namespace

TfrmCredit* TfrmCredit::Instance() { return instance().data(); }

TfrmCredit::ItemSource& TfrmCredit::SqlItemSource() {
    static ItemSource source;
    return source;
}

TfrmCredit::TfrmCredit(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmCredit"));
    setWindowTitle(QStringLiteral("Credit setup"));
    Tag = 310;
    instance() = this;
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const bool sql = s.sqlMode() != 0;

    // 1. SQL mode: the back office's options and the machine values.
    if (sql)
        tillstore::ApplyBackOfficeCardSettings(s, [](int option) -> std::optional<QString> {
            const QString v = objects::SystemOptionValueByID(option);
            if (v.isEmpty()) return std::nullopt;
            return option == 118 ? v.left(40) : v;
        });

    auto* lay = new QVBoxLayout(body());
    pgeCredit = new QTabWidget(body());
    pgeCredit->setObjectName(QStringLiteral("pgeCredit"));
    pgeCredit->tabBar()->hide();
    lay->addWidget(pgeCredit);
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("ttsSettings"));
    pgeCredit->addTab(page, QStringLiteral("&Settings"));
    auto* form = new QFormLayout(page);
    auto combo = [page](const char* name) {
        auto* c = new QComboBox(page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    cbxCard = combo("cbxCard");
    cbxAuth = combo("cbxAuth");
    cbxExpiry = combo("cbxExpiry");
    cbxTips = combo("cbxTips");
    form->addRow(QStringLiteral("&Card #"), cbxCard);
    form->addRow(QStringLiteral("A&uth #"), cbxAuth);
    form->addRow(QStringLiteral("&Expiry #"), cbxExpiry);
    form->addRow(QStringLiteral("Tips #"), cbxTips);
    txtADelay = new QLineEdit(page);
    txtADelay->setObjectName(QStringLiteral("txtADelay"));
    txtADelay->setMaxLength(3);
    form->addRow(QStringLiteral("App&roval delay"), txtADelay);
    smpMask = new QLineEdit(page);
    smpMask->setObjectName(QStringLiteral("smpMask"));
    smpMask->setMaxLength(16);
    form->addRow(QStringLiteral("Card &mask"), smpMask);

    auto* group = new QGroupBox(QStringLiteral("Verrification S/W"), page);
    auto* gl = new QFormLayout(group);
    cbxCreditSW = new QComboBox(group);
    cbxCreditSW->setObjectName(QStringLiteral("cbxCreditSW"));
    gl->addRow(QStringLiteral("S/W"), cbxCreditSW);
    pgCreditType = new QStackedWidget(group);
    pgCreditType->setObjectName(QStringLiteral("pgCreditType"));
    gl->addRow(pgCreditType);
    form->addRow(group);

    auto* protobase = new QWidget();
    auto* pl = new QFormLayout(protobase);
    txtCodeVers = readOnlyEdit(protobase, "txtCodeVers");
    btnFWUpdate = pickButton(protobase, "btnFWUpdate");
    pl->addRow(QStringLiteral("&Protobase"), withButton(protobase, txtCodeVers, btnFWUpdate));
    txtBatch = readOnlyEdit(protobase, "txtBatch");
    btnBatch = pickButton(protobase, "btnBatch");
    pl->addRow(QStringLiteral("Protobase &batch"), withButton(protobase, txtBatch, btnBatch));
    nedItemCode = new QLineEdit(protobase);
    nedItemCode->setObjectName(QStringLiteral("nedItemCode"));
    nedItemCode->setMaxLength(4);
    pl->addRow(QStringLiteral("Item Code"), nedItemCode);
    txtItemText = new QLineEdit(protobase);
    txtItemText->setObjectName(QStringLiteral("txtItemText"));
    txtItemText->setMaxLength(40);
    pl->addRow(QStringLiteral("Item Text"), txtItemText);
    Button1 = new QPushButton(QStringLiteral("Configure C&FG"), protobase);
    Button1->setObjectName(QStringLiteral("Button1"));
    pl->addRow(Button1);
    pgCreditType->addWidget(protobase);

    auto* folderSw = new QWidget();
    auto* fl = new QFormLayout(folderSw);
    numMerchant = new QLineEdit(folderSw);
    numMerchant->setObjectName(QStringLiteral("numMerchant"));
    numMerchant->setMaxLength(10);
    fl->addRow(QStringLiteral("Merc&hant index"), numMerchant);
    txtTPInput = readOnlyEdit(folderSw, "txtTPInput");
    Button2 = pickButton(folderSw, "Button2");
    fl->addRow(QStringLiteral("&Input directory"), withButton(folderSw, txtTPInput, Button2));
    pgCreditType->addWidget(folderSw);

    // 2, 3. The four item lists, sorted by text, " <None>" (item 0) first:
    // in SQL mode the back office's saleable items of the stock types
    // Supplied and Other, otherwise every product with a number.
    std::vector<std::pair<QString, int32_t>> items;
    if (sql) {
        items = SqlItemSource() ? SqlItemSource()() : objects::SaleableStockPLUs(true);
    } else if (tillstore::RecordStores* stores = tillstore::RecordStores::instance()) {
        const tillstore::ListStruct& plus = stores->store(tillstore::StoreKind::PLU);
        int32_t cursor = 0;
        plus.First(cursor);
        while (uint8_t* r = plus.Next(cursor)) {
            const tillstore::ProdStruct p(platform::ByteView(r, tillstore::ProdStruct::Size));
            if (p.number() != 0) items.emplace_back(p.description(), int32_t(p.number()));
        }
    }
    items.emplace_back(TranslateText(QStringLiteral(" <None>")), 0);
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0; });
    for (QComboBox* box : {cbxCard, cbxAuth, cbxExpiry, cbxTips})
        for (const auto& [text, id] : items) tillstore::AddComboBoxItem(box, text, id);

    // 4, 5.
    inputFolder_ = s.cardPaymentFile();
    programFile_ = s.cardRequestFile();
    if (!inputFolder_.isEmpty()) txtTPInput->setText(inputFolder_);
    if (!programFile_.isEmpty()) txtCodeVers->setText(programFile_);
    if (!s.cardBatchPath().isEmpty()) txtBatch->setText(s.cardBatchPath());
    cbxCard->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxCard, s.cardTypeChoice()));
    cbxAuth->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxAuth, s.cardAuthorisationChoice()));
    cbxExpiry->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxExpiry, s.cardExpiryChoice()));
    cbxTips->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTips, s.cardTipsChoice()));

    // 6. Both software types are offered, so OK keeps the one in force.
    tillstore::AddComboBoxItem(cbxCreditSW, TranslateText(QStringLiteral("Protobase")), 0);
    tillstore::AddComboBoxItem(cbxCreditSW, TranslateText(QStringLiteral("Input folder")), 1);
    cbxCreditSW->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxCreditSW, s.cardSoftwareChoice()));
    cbxCreditSWChange();

    // 7.
    numMerchant->setText(QString::number(uint32_t(s.cardMerchantNumber())));
    txtADelay->setText(QString::number(s.cardApprovalDelay()));
    nedItemCode->setText(QString::number(s.cardItemCode()));
    txtItemText->setText(s.cardItemText());
    smpMask->setText(s.cardNumberMask());

    ChooseProgramFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Select")), start,
                                            QStringLiteral("Credit Card Verification (*.exe);;All Files (*)"));
    };
    ChooseBatchFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, TranslateText(QStringLiteral("Batch Directory")), start);
    };
    ChooseInputFolder = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, TranslateText(QStringLiteral("Select")), start);
    };
    connect(cbxCreditSW, &QComboBox::currentIndexChanged, this, &TfrmCredit::cbxCreditSWChange);
    connect(btnFWUpdate, &QToolButton::clicked, this, &TfrmCredit::btnFWUpdateClick);
    connect(btnBatch, &QToolButton::clicked, this, &TfrmCredit::btnPBBatchClick);
    connect(Button2, &QToolButton::clicked, this, &TfrmCredit::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmCredit::Button1Click);
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, &TfrmCredit::cmbOKClick);
    Loaded();
}

TfrmCredit::~TfrmCredit() {
    if (instance() == this) instance() = nullptr;
}

void TfrmCredit::cbxCreditSWChange() { pgCreditType->setCurrentIndex(std::clamp(idOf(cbxCreditSW), 0, 1)); }

void TfrmCredit::btnFWUpdateClick() {
    const QString file = ChooseProgramFile ? ChooseProgramFile(programFile_) : QString();
    if (file.isEmpty()) return;
    programFile_ = file.left(259);
    txtCodeVers->setText(programFile_);
}

void TfrmCredit::btnPBBatchClick() {
    const QString folder = ChooseBatchFolder ? ChooseBatchFolder(programFile_) : QString();
    if (!folder.isEmpty()) txtBatch->setText(folder);
}

void TfrmCredit::Button2Click() {
    const QString file = ChooseInputFolder ? ChooseInputFolder(inputFolder_) : QString();
    if (file.isEmpty()) return;
    inputFolder_ = file.left(259);
    txtTPInput->setText(inputFolder_);
}

void TfrmCredit::Button1Click() {
    // The approval program's folder gets the configuration; the templates are
    // installed with this program.
    QString templates = platform::programFolder();
    if (!templates.endsWith(QLatin1Char('/'))) templates += QLatin1Char('/');
    cards::BuildTerminalConfig(folderWithSeparator(programFile_), templates);
}

void TfrmCredit::cmbOKClick() {
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    const bool sql = s.sqlMode() != 0;
    bool itemChange = false, systemChange = false;

    // 1. The four items, in this order.
    struct Item {
        QComboBox* box;
        int32_t (tillstore::SystemSettingsStruct::*get)() const;
        void (tillstore::SystemSettingsStruct::*set)(int32_t);
        int option;
    };
    const Item list[] = {
        {cbxCard, &tillstore::SystemSettingsStruct::cardTypeChoice, &tillstore::SystemSettingsStruct::setCardTypeChoice, 146},
        {cbxAuth, &tillstore::SystemSettingsStruct::cardAuthorisationChoice,
         &tillstore::SystemSettingsStruct::setCardAuthorisationChoice, 147},
        {cbxExpiry, &tillstore::SystemSettingsStruct::cardExpiryChoice, &tillstore::SystemSettingsStruct::setCardExpiryChoice,
         148},
        {cbxTips, &tillstore::SystemSettingsStruct::cardTipsChoice, &tillstore::SystemSettingsStruct::setCardTipsChoice, 119},
    };
    for (const Item& i : list) {
        const int32_t number = idOf(i.box) & 0xFFFF;
        if (number == (s.*i.get)()) continue;
        (s.*i.set)(number);
        if (sql) objects::SetSystemOptionValueByID(i.option, QString::number(number));
        itemChange = true;
    }
    // 2.
    const uint8_t software = uint8_t(idOf(cbxCreditSW));
    if (software != s.cardSoftwareChoice()) {
        s.setCardSoftwareChoice(software);
        systemChange = true;
    }
    // 3.
    if (const auto v = entryValue(numMerchant, 0, 2147483647); v && int32_t(*v) != s.cardMerchantNumber())
        s.setCardMerchantNumber(int32_t(*v));
    // 4.
    if (const auto v = entryValue(txtADelay, 10, 180); v && int32_t(*v) != s.cardApprovalDelay()) {
        s.setCardApprovalDelay(int32_t(*v));
        if (sql) objects::SetSystemOptionValueByID(172, QString::number(*v));
        systemChange = true;
    }
    // 5.
    if (const auto v = entryValue(nedItemCode, 1, 180); v && int32_t(*v) != s.cardItemCode())
        s.setCardItemCode(int32_t(*v));
    // 6.
    if (smpMask->text() != s.cardNumberMask()) {
        s.setCardNumberMask(smpMask->text().left(16));
        objects::SetSystemOptionValueByID(118, s.cardNumberMask());
    }
    // 7.
    if (txtItemText->text() != s.cardItemText()) s.setCardItemText(txtItemText->text().left(40));
    // The chosen program file and input folder, held until now.
    if (programFile_ != s.cardRequestFile()) {
        s.setCardRequestFile(programFile_);
        if (sql) services::WriteRegString(QStringLiteral("CC_CreditFile"), programFile_, kSys, services::HKEY_LOCAL_MACHINE);
    }
    if (inputFolder_ != s.cardPaymentFile()) s.setCardPaymentFile(inputFolder_);
    // 8.
    const QString none = TranslateText(QStringLiteral("None"));
    const QString batch = txtBatch->text() == none && s.cardBatchPath().isEmpty() ? QString() : txtBatch->text().left(259);
    s.setCardBatchPath(batch);
    if (sql) services::WriteRegString(QStringLiteral("CC_CreditBatch"), batch, kSys, services::HKEY_LOCAL_MACHINE);
    // 9. On every OK.
    tillstore::SaveSystemSettings(s);
    // 10-12.
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    if (sql) {
        // The rows go to the module on the data-access worker.
        services::CallDataAccess([itemChange, systemChange] {
            if (itemChange || systemChange) updates::SQLDataAccessCore::SetTillUpdate2(1, 27, QString(), true);
            if (systemChange) updates::SQLDataAccessCore::SetTillUpdate(0, 7, QString());
            if (itemChange) updates::SQLDataAccessCore::SetTillUpdate(0, 5, QString());
        });
    } else if (stores) {
        if (systemChange) tillstore::SetTerminals_SystemFlag(stores->tills());
        if (itemChange) tillstore::SetTerminalsAreaFlag(0, stores->tills());
    }
    accept();
}

void TfrmCredit::RemoveAllTransactions() { emit TransactionsRemoved(); }

void OpenCreditDialog(QWidget* owner) {
    if (TfrmCredit* open = TfrmCredit::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmCredit(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace comms::setup
