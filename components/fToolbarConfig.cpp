#include "components/fToolbarConfig.h"
#include "components/toolpictures.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/toolbuttons.h"
#include "platform/programfolder.h"
#include "platform/translate.h"

namespace components {

namespace {

TfrmToolbarConfig* g_toolbarConfig = nullptr;

QString tr_(const char* text) { return platform::TranslateText(QString::fromLatin1(text)); }

QString withoutFirstAmpersand(QString name) {
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp >= 0) name.remove(amp, 1);
    return name;
}

BTS* recordOf(const QListWidgetItem* item) {
    return item ? static_cast<BTS*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

QFileDialog* makeFileDialog(QWidget* parent, const char* name, const char* title, const QStringList& filters,
                            const char* suffix) {
    auto* d = new QFileDialog(parent, tr_(title));
    d->setObjectName(QLatin1String(name));
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setNameFilters(filters);
    d->setDefaultSuffix(QLatin1String(suffix));
    return d;
}

} // namespace

TfrmToolbarConfig* TfrmToolbarConfig::instance() { return g_toolbarConfig; }

TfrmToolbarConfig::TfrmToolbarConfig(ToolButtonHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    g_toolbarConfig = this;
    setObjectName(QStringLiteral("frmToolbarConfig"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr_("Toolbar Configuration"));
    applicationType_ = ApplicationType(host.sqlMode(), host.corporateFlag());

    lblDefault = new QLabel(tr_("Toolbar buttons."), this);
    lblDefault->setObjectName(QStringLiteral("lblDefault"));
    clbButtons = new QListWidget(this);
    clbButtons->setObjectName(QStringLiteral("clbButtons"));
    clbButtons->setSelectionMode(QAbstractItemView::SingleSelection);
    clbButtons->viewport()->installEventFilter(this);
    spbButtonUp = new QToolButton(this);
    spbButtonUp->setObjectName(QStringLiteral("spbButtonUp"));
    spbButtonUp->setArrowType(Qt::UpArrow);
    spbButtonUp->setEnabled(false);
    spbButtonDown = new QToolButton(this);
    spbButtonDown->setObjectName(QStringLiteral("spbButtonDown"));
    spbButtonDown->setArrowType(Qt::DownArrow);
    spbButtonDown->setEnabled(false);
    btnAdd = new QPushButton(tr_("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setAutoDefault(false);
    btnDelete = new QPushButton(tr_("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setAutoDefault(false);

    lblExecutable = new QLabel(tr_("Button details."), this);
    lblExecutable->setObjectName(QStringLiteral("lblExecutable"));
    chkType = new QGroupBox(tr_("Type"), this);
    chkType->setObjectName(QStringLiteral("chkType"));
    typeButtons = new QButtonGroup(chkType);
    auto* typeRow = new QHBoxLayout(chkType);
    const char* kinds[] = {"Default", "DLL", "EXE"};
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(tr_(kinds[i]), chkType);
        rb->setObjectName(QStringLiteral("chkType%1").arg(i));
        typeButtons->addButton(rb, i);
        typeRow->addWidget(rb);
    }
    // The kind changes only by browsing for a file.
    chkType->setEnabled(false);

    auto* lblCaption = new QLabel(tr_("Button caption"), this);
    edtButtonCaption = new QLineEdit(this);
    edtButtonCaption->setObjectName(QStringLiteral("edtButtonCaption"));

    pnlFilename = new QGroupBox(tr_("Filename"), this);
    pnlFilename->setObjectName(QStringLiteral("pnlFilename"));
    edtExePath = new QLineEdit(pnlFilename);
    edtExePath->setObjectName(QStringLiteral("edtExePath"));
    edtExePath->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("..."), pnlFilename);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout(pnlFilename);
    fileRow->addWidget(edtExePath, 1);
    fileRow->addWidget(btnBrowse);

    pnlFunction = new QGroupBox(tr_("Function name"), this);
    pnlFunction->setObjectName(QStringLiteral("pnlFunction"));
    edtFunction = new QLineEdit(pnlFunction);
    edtFunction->setObjectName(QStringLiteral("edtFunction"));
    (new QHBoxLayout(pnlFunction))->addWidget(edtFunction);

    pnlIcon = new QGroupBox(tr_("Button icon"), this);
    pnlIcon->setObjectName(QStringLiteral("pnlIcon"));
    spbIcon = new QToolButton(pnlIcon);
    spbIcon->setObjectName(QStringLiteral("spbIcon"));
    spbIcon->setFixedSize(50, 50);
    spbIcon->setIconSize(QSize(32, 32));
    auto* note = new QLabel(tr_("(Select a Bitmap ") + QLatin1Char('\n') + tr_("image which must ") +
                                QLatin1Char('\n') + tr_("be no larger than ") + QLatin1Char('\n') + tr_("32 * 32)"),
                            pnlIcon);
    auto* iconRow = new QHBoxLayout(pnlIcon);
    iconRow->addWidget(spbIcon);
    iconRow->addWidget(note, 1);

    btnOK = new QPushButton(tr_("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr_("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnReset = new QPushButton(tr_("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setAutoDefault(false);

    dlgAppExe = makeFileDialog(this, "dlgAppExe", "Select a DLL or an EXE program.",
                               {tr_("Executable File") + QStringLiteral(" (*.exe)"),
                                tr_("DLL File") + QStringLiteral(" (*.dll)")},
                               "exe");
    pdgIcon = makeFileDialog(this, "pdgIcon", "Select image for button.", {tr_("Bitmaps (*.bmp)")}, "bmp");

    // Layout: the list with its buttons on the left, the details on the right.
    auto* moveColumn = new QVBoxLayout;
    moveColumn->addStretch(1);
    moveColumn->addWidget(spbButtonUp);
    moveColumn->addWidget(spbButtonDown);
    moveColumn->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(clbButtons, 1);
    listRow->addLayout(moveColumn);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(btnAdd);
    addRow->addWidget(btnDelete);
    addRow->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(lblDefault);
    left->addLayout(listRow, 1);
    left->addLayout(addRow);

    auto* right = new QVBoxLayout;
    right->addWidget(lblExecutable);
    right->addWidget(chkType);
    right->addWidget(lblCaption);
    right->addWidget(edtButtonCaption);
    right->addWidget(pnlFilename);
    right->addWidget(pnlFunction);
    right->addWidget(pnlIcon);
    right->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);

    connect(clbButtons, &QListWidget::currentRowChanged, this, [this] { clbButtonsClick(); });
    connect(clbButtons, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { StoreDisplayedCheck(item); });
    connect(spbButtonUp, &QToolButton::clicked, this, &TfrmToolbarConfig::spbButtonUpClick);
    connect(spbButtonDown, &QToolButton::clicked, this, &TfrmToolbarConfig::spbButtonDownClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmToolbarConfig::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmToolbarConfig::btnDeleteClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmToolbarConfig::btnBrowseClick);
    connect(spbIcon, &QToolButton::clicked, this, &TfrmToolbarConfig::spbIconClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmToolbarConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReset, &QPushButton::clicked, this, &TfrmToolbarConfig::btnResetClick);
    connect(dlgAppExe, &QFileDialog::fileSelected, this, &TfrmToolbarConfig::appFileChosen);
    connect(pdgIcon, &QFileDialog::fileSelected, this, &TfrmToolbarConfig::pictureChosen);

    // Only the operator's typing changes a record; the dialog's own filling
    // of the edits does not.
    connect(edtButtonCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        QListWidgetItem* item = clbButtons->currentItem();
        BTS* record = recordOf(item);
        if (!record) return;
        if (text != record->Name) {
            record->Name = text;
            record->Changed = true;
        }
        filling_ = true;
        item->setText(text);
        filling_ = false;
    });
    connect(edtFunction, &QLineEdit::textEdited, this, [this](const QString& text) {
        BTS* record = recordOf(clbButtons->currentItem());
        if (record && text != record->FunctionName) {
            record->FunctionName = text;
            record->Changed = true;
        }
    });

    LoadButtonList();
}

TfrmToolbarConfig::~TfrmToolbarConfig() {
    if (g_toolbarConfig == this) g_toolbarConfig = nullptr;
}

BTS* TfrmToolbarConfig::recordAt(int line) const {
    return line >= 0 && line < clbButtons->count() ? recordOf(clbButtons->item(line)) : nullptr;
}

int TfrmToolbarConfig::shownType() const { return typeButtons->checkedId(); }

void TfrmToolbarConfig::setShownType(int type) {
    if (QAbstractButton* b = typeButtons->button(type)) b->setChecked(true);
    else {
        // A kind outside the three shows no choice.
        typeButtons->setExclusive(false);
        for (QAbstractButton* b2 : typeButtons->buttons()) b2->setChecked(false);
        typeButtons->setExclusive(true);
    }
}

void TfrmToolbarConfig::showError(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TfrmToolbarConfig::addLine(BTS* record) {
    auto* item = new QListWidgetItem(record->Name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, QVariant::fromValue<void*>(record));
    item->setCheckState(record->Displayed ? Qt::Checked : Qt::Unchecked);
    clbButtons->addItem(item);
}

void TfrmToolbarConfig::LoadButtonList() {
    filling_ = true;
    clbButtons->clear();
    try {
        std::vector<BTS> rows = host_.toolButtonTable().rowsOfApplicationType(applicationType_);
        for (BTS& row : rows) {
            // Reports (108) and the set-up entry 110 are the main window's own.
            if (row.ID == 108 || row.ID == 110) continue;
            auto record = std::make_unique<BTS>(row);
            record->Name = withoutFirstAmpersand(record->Name);
            BTS* raw = record.get();
            buttons_.push_back(std::move(record));
            addLine(raw);
            const int line = clbButtons->count() - 1;
            if (raw->Posi != line) {
                raw->Posi = line;
                raw->Changed = true;
            }
        }
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    filling_ = false;
    if (clbButtons->count() > 0) clbButtons->setCurrentRow(0);
    clbButtonsClick();
}

void TfrmToolbarConfig::clbButtonsClick() {
    const int sel = clbButtons->currentRow();
    const int count = clbButtons->count();
    spbButtonUp->setEnabled(sel >= 1);
    spbButtonDown->setEnabled(sel >= 0 && sel + 1 < count);
    btnDelete->setEnabled(count >= 1);

    BTS scratch(applicationType_);
    BTS* record = recordAt(sel);
    if (!record) record = &scratch;

    filling_ = true;
    setShownType(record->Type);
    ShowButtonKind(*record);
    edtButtonCaption->setText(record->Name);
    edtExePath->setText(record->Path);
    edtFunction->setText(record->FunctionName);
    showPicture(record->IconPath);
    filling_ = false;
}

void TfrmToolbarConfig::showPicture(const QString& iconPath) {
    QString file;
    if (!iconPath.isEmpty()) {
        file = LocalPath(iconPath);
        if (!QFileInfo(file).isFile()) file = QDir::cleanPath(platform::programFolder() + file);
        if (!QFileInfo(file).isFile()) file.clear();
    }
    if (file.isEmpty()) {
        // A default button's picture is drawn when its file is not installed.
        spbIcon->setIcon(ToolButtonPicture(iconPath));
        pdgIcon->selectFile(QString());
        picturePath_.clear();
        return;
    }
    spbIcon->setIcon(ToolButtonPicture(file));
    pdgIcon->selectFile(file);
    picturePath_ = file;
}

void TfrmToolbarConfig::ShowButtonKind(BTS& record) {
    switch (record.Type) {
    case ToolTypeDLL:
        pnlFilename->setVisible(true);
        pnlFunction->setVisible(true);
        break;
    case ToolTypeEXE:
        pnlFilename->setVisible(true);
        pnlFunction->setVisible(false);
        break;
    default:
        pnlFilename->setVisible(false);
        pnlFunction->setVisible(false);
        if (!record.Path.isEmpty()) {
            record.Path.clear();
            record.Changed = true;
        }
        if (!record.FunctionName.isEmpty()) {
            record.FunctionName.clear();
            record.Changed = true;
        }
        break;
    }
    pnlIcon->setVisible(true);
}

void TfrmToolbarConfig::StoreDisplayedCheck(QListWidgetItem* item) {
    if (filling_) return;
    BTS* record = recordOf(item);
    if (!record) return;
    const bool checked = item->checkState() == Qt::Checked;
    if (checked != record->Displayed) {
        record->Displayed = checked;
        record->Changed = true;
    }
}

void TfrmToolbarConfig::btnBrowseClick() { dlgAppExe->open(); }

void TfrmToolbarConfig::appFileChosen(const QString& file) {
    const QString suffix = QFileInfo(file).suffix();
    // Case-sensitive, as the kinds were always matched.
    if (suffix == QLatin1String("exe")) setShownType(ToolTypeEXE);
    else if (suffix == QLatin1String("dll")) setShownType(ToolTypeDLL);
    const QString shown = MakeProgramRelative(file);
    edtExePath->setText(shown);

    BTS* record = recordOf(clbButtons->currentItem());
    if (!record) return;
    const int type = shownType();
    if (type >= 0 && type != record->Type) {
        record->Type = type;
        record->Changed = true;
    }
    ShowButtonKind(*record);
    if (shown != record->Path) {
        record->Path = shown;
        record->Changed = true;
    }
}

QString TfrmToolbarConfig::MakeProgramRelative(const QString& path) {
    const QString folder = platform::programFolder();
    if (!folder.isEmpty() && path.size() >= folder.size() &&
        QStringView(path).left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0)
        return path.mid(folder.size());
    return path;
}

void TfrmToolbarConfig::spbIconClick() {
    if (!recordOf(clbButtons->currentItem())) return;
    pdgIcon->open();
}

void TfrmToolbarConfig::pictureChosen(const QString& file) {
    BTS* record = recordOf(clbButtons->currentItem());
    if (!record) return;
    picturePath_ = file;
    spbIcon->setIcon(ToolButtonPicture(file));
    if (file != record->IconPath) {
        record->IconPath = file;
        record->Changed = true;
    }
}

void TfrmToolbarConfig::btnAddClick() {
    auto record = std::make_unique<BTS>(applicationType_);
    record->Changed = true;
    BTS* raw = record.get();
    buttons_.push_back(std::move(record));
    filling_ = true;
    addLine(raw);
    filling_ = false;
    const int line = clbButtons->count() - 1;
    raw->Posi = line;
    clbButtons->setCurrentRow(line);
    clbButtons->setFocus();
    clbButtonsClick();
    btnBrowse->setFocus();
    btnBrowseClick();
}

void TfrmToolbarConfig::btnDeleteClick() {
    const int sel = clbButtons->currentRow();
    BTS* record = recordAt(sel);
    if (!record) return;
    record->Changed = true;
    record->Deleted = true;
    delete clbButtons->takeItem(sel);
    if (clbButtons->count() > 0) clbButtons->setCurrentRow(sel > 0 ? sel - 1 : 0);
    clbButtonsClick();
    for (int i = 0; i < clbButtons->count(); ++i) {
        BTS* r = recordAt(i);
        if (r && r->Posi != i) {
            r->Posi = i;
            r->Changed = true;
        }
    }
}

void TfrmToolbarConfig::spbButtonUpClick() {
    const int sel = clbButtons->currentRow();
    if (sel >= 1) SwapButtons(sel, sel - 1);
}

void TfrmToolbarConfig::spbButtonDownClick() {
    const int sel = clbButtons->currentRow();
    if (sel >= 0 && sel + 1 < clbButtons->count()) SwapButtons(sel, sel + 1);
}

void TfrmToolbarConfig::SwapButtons(int from, int to) {
    BTS* first = recordAt(from);
    BTS* second = recordAt(to);
    if (from < 0 || to < 0 || !first || !second) return;
    QListWidgetItem* a = clbButtons->item(from);
    QListWidgetItem* b = clbButtons->item(to);
    filling_ = true;
    const QString text = a->text();
    const Qt::CheckState check = a->checkState();
    a->setText(b->text());
    a->setCheckState(b->checkState());
    a->setData(Qt::UserRole, QVariant::fromValue<void*>(second));
    b->setText(text);
    b->setCheckState(check);
    b->setData(Qt::UserRole, QVariant::fromValue<void*>(first));
    filling_ = false;
    first->Posi = to;
    second->Posi = from;
    first->Changed = true;
    second->Changed = true;
    clbButtonsClick();
}

bool TfrmToolbarConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched != clbButtons->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            pressPos_ = me->position().toPoint();
            dragStart_ = clbButtons->indexAt(pressPos_).row();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (pressed_ && !dragging_ && (me->buttons() & Qt::LeftButton) &&
            (me->position().toPoint() - pressPos_).manhattanLength() >= 5)
            dragging_ = true;
        // While dragging the selection stays on the line where the drag began.
        if (dragging_) return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) break;
        const bool wasDragging = dragging_;
        pressed_ = dragging_ = false;
        if (wasDragging) {
            // Only a drop on another line of the list itself is taken.
            const int target = clbButtons->indexAt(me->position().toPoint()).row();
            if (target >= 0 && target != dragStart_) SwapButtons(dragStart_, target);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmToolbarConfig::SaveChangedButtons() {
    for (const auto& record : buttons_)
        if (record->Changed) host_.toolButtonTable().saveButton(*record);
}

void TfrmToolbarConfig::btnOKClick() {
    try {
        SaveChangedButtons();
        LoadUserToolButtons(host_, host_.mainMenu(), host_.trayPopupMenu());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

void TfrmToolbarConfig::btnResetClick() {
    try {
        host_.toolButtonTable().clearButtons();
        host_.addDefaultToolButtons(host_.kitchenMonitorPresent());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // Unsaved edits go; the bar shows the defaults from its next rebuild.
    accept();
}

} // namespace components
