/*
 * Shows the Keypad Setup dialog and passes what the operator does to a TKeypadEditor, which holds
 * the working copies and the picture. Input goes from the widgets to the editor; the editor
 * answers through its notify callbacks, and the form then redraws or refills its widgets from the
 * editor's state. The flag syncing_ is shared by nearly all handlers: while the form itself writes
 * to its widgets it is set, so that their signals are not taken for edits. The constructor's order
 * counts: editor, widgets, callbacks, then Open and the filling of the lists. Nothing becomes live
 * until commit succeeds.
 */
#include "setup/keypad/fKeypad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/fColorFont.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "setup/keypad/choicelists.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

namespace setup::keypad {

namespace {

// The QPointer turns null by itself when the form is destroyed, so callers of Instance never get a
// dead form.
QPointer<TfrmKeypad>& instance() {
    static QPointer<TfrmKeypad> p;
    return p;
}

QString translated(const char* t) { return platform::TranslateText(QString::fromLatin1(t)); }

// Where each filled list sits: its page (or -1 for the key panel).
struct ListPlace {
    const char* name;
    int page;
};
// Drives buildPages: a name that begins with "cbx" becomes a combo box, any other a list widget. A
// row with a negative page, such as the last one, makes no widget there. The names must match
// those of BuildChoiceLists, by which fillLists finds the widgets.
constexpr ListPlace ListPlaces[] = {
    {"cbxAreaAssign", tbsAreaAssign},     {"cbxCurrExRate", tbsCurrency},       {"cbxUpsizeOffset", tbsUpSize},
    {"ltbFProdPLU", tbsFProduct},         {"ltbBasePLU", tbsModBase},           {"clbCategory", tbsCategory},
    {"cbxFProdCategoryFilter", tbsFProduct}, {"cbxMulitPLUCatFilter", tbsMultiPLU}, {"ltbFMediaNormal", tbsFMedia},
    {"ltbFMediaStock", tbsFMedia},        {"ltbMediaNumNormal", tbsMedia},      {"ltbMediaNumStock", tbsMedia},
    {"ltbMMediaAvailable", tbsMultiMedia}, {"ltbPriority", tbsPriority},        {"ltbModifier", tbsModKey},
    {"cbxDrawer", tbsFClerk},             {"cbxPLMode", tbsPriceLevel},         {"ltbPMMode", tbsPMDis},
    {"ltbNewLevel", tbsPriceLevel},       {"cbxTableOptions", tbsTable},        {"cbxCOptions", tbsCItem},
    {"cbxCatOptions", tbsCategory},       {"cbxMMediaOptions", tbsMultiMedia},  {"cbxPLOptions", tbsPriceLevel},
    {"cbxLoyaltyOptions", tbsLoyalty},    {"ltbRMode", tbsRounding},            {"cbxKPChangeKeypad", tbsKeypadChange},
    {"cbxMenuDefaultFinaliser", -2},
};

struct EntryPlace {
    const char* name;
    const char* caption;
    int page;
};
// One keypad-entry box per page that has one. The same names come back as a key type's entryBox,
// and ShowKeyPage compares the two to decide which box is visible.
constexpr EntryPlace EntryPlaces[] = {
    {"chbABCPDKeypadEntry", "Keypad entry", tbsAccBCPBC},
    {"chbDiscountKeypadEntry", "Keypad entry", tbsDiscount},
    {"chbMediaKeypadEntry", "Keypad entry", tbsMedia},
    {"chbPriorityKeypadEntry", "Disable keypad &entry", tbsPriority},
    {"chbStoredKeypadEntry", "Keypad entry", tbsStored},
    {"chbClockOnKeypadEntry", "Keypad entry", tbsClockOn},
    {"chbAreaAssign", "Disable Keypad Entry", tbsAreaAssign},
    {"chbTableKeypadEntry", "Keypad entry", tbsTable},
    {"chbLoyaltyKeypadEntry", "Keypad entry", tbsLoyalty},
};

void fillCombo(QComboBox* box, const std::vector<ChoiceItem>& items) {
    // Clearing and adding move the current index; unblocked, that would reach the handlers as a
    // choice. The objects attached to the items are freed before clear, while the items can still
    // be reached.
    const QSignalBlocker block(box);
    components::FreeListItemObjects(box);
    box->clear();
    for (const ChoiceItem& i : items) tillstore::AddComboBoxItem(box, i.text, i.id);
}

void fillList(QListWidget* list, const std::vector<ChoiceItem>& items, bool checkable) {
    const QSignalBlocker block(list);
    components::FreeListItemObjects(list);
    list->clear();
    for (const ChoiceItem& i : items) {
        tillstore::AddListBoxItem(list, i.text, i.id);
        if (checkable) {
            // The item just added is the last one. A checkable item needs both the flag and a
            // first state, as Qt draws no box until a state is set.
            QListWidgetItem* item = list->item(list->count() - 1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- picture

KeypadImage::KeypadImage(TfrmKeypad* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("imgKeypad"));
    // Without tracking, moves arrive only while a button is held, which is when the editor can be
    // dragging.
    setMouseTracking(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

// Layouts may ask for a size before there is a picture, so a fixed size stands in when there is no
// editor.
QSize KeypadImage::sizeHint() const { return form_->editor_ ? form_->editor_->picture().size() : QSize(369, 277); }

void KeypadImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // Drawn unscaled from the top left corner. fitPicture has the editor redraw at the widget's
    // size; until then the window colour fills what is left over.
    if (form_->editor_) p.drawImage(QPoint(0, 0), form_->editor_->picture());
}

void KeypadImage::mousePressEvent(QMouseEvent* e) {
    if (!isEnabled()) return;
    // The panel, not the picture, takes the focus, because the event filter handles the arrow keys
    // for the panel.
    form_->pnlKeypad->setFocus();
    form_->editor_->MouseDown(int(e->button()), e->position().toPoint().x(), e->position().toPoint().y());
}

void KeypadImage::mouseMoveEvent(QMouseEvent* e) {
    // The editor's answer chooses the drag cursor; mouseReleaseEvent takes it away again, whatever
    // the drag led to.
    if (form_->editor_->MouseMove(e->position().toPoint().x(), e->position().toPoint().y()))
        setCursor(Qt::DragMoveCursor);
    else
        unsetCursor();
}

void KeypadImage::mouseReleaseEvent(QMouseEvent* e) {
    unsetCursor();
    form_->editor_->MouseUp(int(e->button()), e->position().toPoint().x(), e->position().toPoint().y());
}

// ---------------------------------------------------------------- opening

void OpenKeypadDialog(QWidget* owner) {
    // Any modal window that is open comes to the front and nothing new is opened: a second modal
    // dialog would block the first. This also catches a keypad form opened by this function, since
    // exec makes it modal; the next test finds a form that is shown without being modal.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmKeypad* open = TfrmKeypad::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmKeypad(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    // Returns once the dialog is closed. As it deletes itself on close, the pointer must not be
    // used after this call.
    dialog->exec();
}

TfrmKeypad* TfrmKeypad::Instance() { return instance().data(); }

// Without stores from the caller the program's own instance is used. That may be null too, and the
// constructor then leaves the store pointers of the choice sources empty.
TfrmKeypad::TfrmKeypad(QWidget* owner, tillstore::RecordStores* stores)
    : components::TfrmDialog(owner), stores_(stores ? stores : tillstore::RecordStores::instance()) {
    setObjectName(QStringLiteral("frmKeypad"));
    setWindowTitle(QStringLiteral("Keypad Setup"));
    Tag = 59;
    instance() = this;
    // Made before the widgets: the picture asks the editor for its size, and the handlers
    // connected in buildForm call it without a test.
    editor_ = std::make_unique<TKeypadEditor>(stores_);
    buildForm();

    // Set after buildForm, because the callbacks use its widgets, and before Open, so that what
    // the editor reports while opening reaches the form.
    TKeypadEditor::Notify& n = editor_->notify;
    n.keypadsChanged = [this] { syncKeypads(); };
    n.layoutChanged = [this] { layoutChanged(); };
    n.pictureChanged = [this] { imgKeypad->update(); };
    n.showKey = [this](bool selected) { ShowKey(selected); };
    n.caption = [this](const QString& c) { setWindowTitle(c); };
    n.popupKeyMenu = [this](int x, int y) {
        // The entries are enabled for the current key before the menu opens. The position comes in
        // picture coordinates and has to be turned into screen coordinates.
        ppmColorPopup();
        ppmColor->popup(imgKeypad->mapToGlobal(QPoint(x, y)));
    };
    n.touchLevelKey = [this](int) {
        lblNoneDesc->setEnabled(true);
        edtDescription->setEnabled(true);
        lblNoneDesc->show();
        edtDescription->show();
        if (auto key = editor_->currentKey()) {
            // Showing the key's label must not come back through textChanged as an edit of that
            // label.
            const QSignalBlocker b(edtDescription);
            edtDescription->setText(key->printLabel());
        }
        pgcKeyType->setCurrentIndex(tbsNone);
        edtDescription->setFocus();
    };
    editor_->seams.confirmTableIndexing = [this](int form) { return ConfirmTableIndexing(form); };
    n.recordingChanged = [this] { ShowRecordedList(); };
    n.menuDesignChanged = [this] {
        FillCategoryTree();
        RefreshMenuTree(editor_->menuDesign().root());
    };
    editor_->menuDesign().message = [this](const QString& t, const QString& c) { message(t, c); };
    editor_->menuDesign().confirm = [this](const QString& t, const QString& c) {
        // A set Confirm callable replaces the message box, and its answer is taken as it is. In
        // the box OK alone means yes; closing it counts as a refusal.
        return Confirm ? Confirm(t, c)
                       : QMessageBox::warning(this, c, t, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };

    // Only the models of the site's tills can be added.
    for (uint8_t layout : editor_->OfferedLayouts()) {
        // buildForm creates these entries hidden. A layout without a case here is passed over and
        // cannot be added from the menu.
        switch (layout) {
        case 1: psmKPTill->setVisible(true); break;
        case 3: psmKPRoziz645->setVisible(true); break;
        case 5: psmKPRoziz445->setVisible(true); break;
        case 7: psmKPTouch->setVisible(true); break;
        case 10: psmKPLoyalty->setVisible(true); break;
        case 9: RovaneMenu1->setVisible(true); break;
        case 21: psmVSTill->setVisible(true); break;
        default: break;
        }
    }

    ChoiceSources sources;
    if (stores_) {
        sources.areas = &stores_->store(tillstore::StoreKind::Area);
        sources.exchangeRates = &stores_->store(tillstore::StoreKind::ExchangeRate);
        sources.upsizes = &stores_->store(tillstore::StoreKind::Upsize);
        sources.plus = &stores_->store(tillstore::StoreKind::PLU);
        sources.categories = &stores_->store(tillstore::StoreKind::Category);
        sources.media = &stores_->store(tillstore::StoreKind::Media);
        sources.discountTypes = &stores_->store(tillstore::StoreKind::DiscountType);
    }
    sources.settings = &tillstore::SystemSettings();
    sources.exceptionTypes = ReadExceptionTypes();
    sources.translate = [](const QString& t) { return platform::TranslateText(t); };
    // The choice lists are read back from the editor, so Open has to come before fillLists, and
    // syncKeypads last, when there are keypads and lists to show.
    editor_->Open(sources);
    fillLists();
    syncKeypads();

    // Drops every connection of the button's click to this form, so that OK goes through commit
    // alone. An accept straight from the click would close the dialog even when saving failed.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] { commit(); });
    Loaded();
}

TfrmKeypad::~TfrmKeypad() {
    // Cleared here because the QPointer would turn null only later, in the QObject destructor. The
    // test keeps a second form's entry from being wiped.
    if (instance() == this) instance() = nullptr;
    syncing_ = true;   // freeing the lists' items below must not reach the editor
    // The editor's copies go with it; the live stores stay as they were
    // unless OK made the copies live.
}

void TfrmKeypad::commit() {
    // A failed save leaves the dialog open with the edits still in it. The exact reason goes to
    // the activity list, while the operator sees the general text.
    if (!editor_->Commit()) {
        services::PostActivityLine(QStringLiteral("Keypad Setup not saved: ") + editor_->failure(), platform::Listed);
        message(platform::TranslateText(QString::fromLatin1(components::SaveFailedText)), translated("Error"));
        return;
    }
    accept();
}

void TfrmKeypad::message(const QString& text, const QString& caption) {
    // A set ShowMessage callable takes the text in place of a message box, which would block until
    // it is answered.
    if (ShowMessage) ShowMessage(text, caption);
    else QMessageBox::warning(this, caption, text);
}

// ---------------------------------------------------------------- the form

void TfrmKeypad::buildForm() {
    auto* outer = new QHBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    outer->addLayout(left, 1);

    tbcKeypad = new QTabBar(body());
    tbcKeypad->setObjectName(QStringLiteral("tbcKeypad"));
    tbcKeypad->setExpanding(false);
    // Tabs of 75 pixels, wider where a keypad's name needs it: a name is
    // never cut.
    tbcKeypad->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 69px; height: 18px; padding: 0px 3px; }"
                                            "QTabBar::tab:selected { background: navy; color: white; }"));
    tbcKeypad->installEventFilter(this);
    left->addWidget(tbcKeypad);
    connect(tbcKeypad, &QTabBar::currentChanged, this, &TfrmKeypad::tbcKeypadChange);

    pnlKeypad = new QWidget(body());
    pnlKeypad->setObjectName(QStringLiteral("pnlKeypad"));
    pnlKeypad->setFocusPolicy(Qt::StrongFocus);
    pnlKeypad->installEventFilter(this);
    auto* kl = new QVBoxLayout(pnlKeypad);
    kl->setContentsMargins(0, 0, 0, 0);
    imgKeypad = new KeypadImage(this, pnlKeypad);
    // Stays disabled until there is a keypad; syncKeypads and AddKeypad enable it. mousePressEvent
    // tests the same state before it uses the editor.
    imgKeypad->setEnabled(false);
    // The picture follows its own size too: the tab row showing or a panel
    // beside it growing moves it without the form changing size.
    imgKeypad->installEventFilter(this);
    kl->addWidget(imgKeypad, 1);
    left->addWidget(pnlKeypad, 1);

    pnlMenuDesign = new QWidget(body());
    pnlMenuDesign->setObjectName(QStringLiteral("pnlMenuDesign"));
    pnlMenuDesign->hide();
    left->addWidget(pnlMenuDesign, 1);
    buildMenuDesign();

    pnlKeyDetails = new QWidget(body());
    pnlKeyDetails->setObjectName(QStringLiteral("pnlKeyDetails"));
    pnlKeyDetails->setFixedWidth(280);
    outer->addWidget(pnlKeyDetails);
    auto* d = new QVBoxLayout(pnlKeyDetails);

    auto* row = new QHBoxLayout;
    cbxKeyPad = new QComboBox(pnlKeyDetails);
    cbxKeyPad->setObjectName(QStringLiteral("cbxKeyPad"));
    cbxKeyPad->setEditable(true);
    // Typed text renames the current keypad, so Enter must not add it as a new entry.
    cbxKeyPad->setInsertPolicy(QComboBox::NoInsert);
    cbxKeyPad->lineEdit()->setMaxLength(20);
    cbxKeyPad->setEnabled(false);
    // activated comes from a choice by the user and not from setCurrentIndex. In the same way
    // textEdited below comes from typing and not from setText, so cbxKeyPadChange can write to the
    // field without calling itself.
    connect(cbxKeyPad, &QComboBox::activated, this, [this](int) { cbxKeyPadClick(); });
    connect(cbxKeyPad->lineEdit(), &QLineEdit::textEdited, this, &TfrmKeypad::cbxKeyPadChange);
    row->addWidget(cbxKeyPad, 1);
    btnKeypadOptions = new QPushButton(QStringLiteral("..."), pnlKeyDetails);
    btnKeypadOptions->setObjectName(QStringLiteral("btnKeypadOptions"));
    btnKeypadOptions->setFixedWidth(28);
    row->addWidget(btnKeypadOptions);
    d->addLayout(row);

    // Creates the box, stores it in the member passed by reference and adds it to the layout. The
    // object name matters, as other parts of the form find widgets by it.
    auto check = [&](QCheckBox*& box, const char* name, const char* caption, QWidget* parent, QLayout* into) {
        box = new QCheckBox(QString::fromLatin1(caption), parent);
        box->setObjectName(QString::fromLatin1(name));
        into->addWidget(box);
    };
    check(chbSticky, "chbSticky", "Sticky &Q", pnlKeyDetails, d);
    check(chbBlankLockedKeys, "chbBlankLockedKeys", "Blank locked keys", pnlKeyDetails, d);
    check(chbLargeMenus, "chbLargeMenus", "Large Menus", pnlKeyDetails, d);
    check(chbMenuRecordVoids, "chbMenuRecordVoids", "Record Voids", pnlKeyDetails, d);
    chbBlankLockedKeys->hide();
    chbLargeMenus->hide();
    chbMenuRecordVoids->hide();

    lblKeyType = new QLabel(QStringLiteral("Key type"), pnlKeyDetails);
    lblKeyType->setObjectName(QStringLiteral("lblKeyType"));
    d->addWidget(lblKeyType);
    ltbKeyType = new QListWidget(pnlKeyDetails);
    ltbKeyType->setObjectName(QStringLiteral("ltbKeyType"));
    ltbKeyType->setEnabled(false);
    lblKeyType->setEnabled(false);
    d->addWidget(ltbKeyType, 1);
    // The current row applies however it was reached (arrow keys, typing,
    // a click); the list's own settings of its row are made with its signals
    // blocked. A click on the row already current applies it again.
    connect(ltbKeyType, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!syncing_ && row >= 0) ltbKeyTypeClick();
    });
    ltbKeyType->viewport()->installEventFilter(this);
    connect(ltbKeyType, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The event filter noted which row was current before the press. If the click moved to
        // another row, currentRowChanged has applied it already and the items differ; if they are
        // equal, this signal is the only one that comes.
        if (item && item == typeAtPress_) ltbKeyTypeClick();
    });
    connect(ltbKeyType, &QListWidget::itemDoubleClicked, this, [this] { ltbKeyTypeDblClick(); });

    lblNoneDesc = new QLabel(QStringLiteral("Description"), pnlKeyDetails);
    lblNoneDesc->setObjectName(QStringLiteral("lblNoneDesc"));
    d->addWidget(lblNoneDesc);
    edtDescription = new QLineEdit(pnlKeyDetails);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(40);
    d->addWidget(edtDescription);
    lblNoneDesc->hide();
    edtDescription->hide();
    connect(edtDescription, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (syncing_) return;
        // The second argument tells the editor whether the change was made in the field itself or
        // came from elsewhere while the focus was on another widget.
        editor_->SetDescription(t, focusWidget() == edtDescription);
        // On a menu keypad a key item's node is captioned with its key.
        if (editor_->menuKeypad())
            if (QTreeWidgetItem* it = itemOf(editor_->selectedMenuNode())) {
                MenuNode* n = editor_->selectedMenuNode();
                const int32_t kind = editor_->menuDesign().item(n).kind;
                // Nodes of other kinds keep the caption they have. The cut at 40 characters
                // matches the length limit of the field.
                if (kind == KeyItem || kind == DefaultFinaliser) it->setText(0, t.left(40));
            }
    });

    pgcKeyType = new QStackedWidget(pnlKeyDetails);
    pgcKeyType->setObjectName(QStringLiteral("pgcKeyType"));
    d->addWidget(pgcKeyType, 1);
    buildPages();

    lblSecurity = new QLabel(QStringLiteral("Key group"), pnlKeyDetails);
    lblSecurity->setObjectName(QStringLiteral("lblSecurity"));
    d->addWidget(lblSecurity);
    cbxKeyGroup = new QComboBox(pnlKeyDetails);
    cbxKeyGroup->setObjectName(QStringLiteral("cbxKeyGroup"));
    d->addWidget(cbxKeyGroup);
    lblSecurity->setEnabled(false);
    cbxKeyGroup->setEnabled(false);
    connect(cbxKeyGroup, &QComboBox::activated, this, &TfrmKeypad::cbxKeyGroupClick);

    pnlPassword = new QWidget(pnlKeyDetails);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    auto* pw = new QHBoxLayout(pnlPassword);
    pw->setContentsMargins(0, 0, 0, 0);
    check(chbProtected, "chbProtected", "Password", pnlPassword, pw);
    lblPassword = new QLabel(QStringLiteral("Password"), pnlPassword);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    pw->addWidget(lblPassword);
    edtPassword = new QLineEdit(pnlPassword);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    pw->addWidget(edtPassword);
    d->addWidget(pnlPassword);
    pnlPassword->setEnabled(false);
    chbProtected->setEnabled(false);
    // Password protection of the current key.
    connect(chbProtected, &QCheckBox::toggled, this, [this](bool on) {
        const auto k = editor_->currentKey();
        // ShowKey ticks this box when it loads a key. Without the test on syncing_ that would
        // write the flag back and mark the keypad as changed.
        if (syncing_ || !k) return;
        k->setPasswordSet(on ? 1 : 0);
        pnlPassword->setEnabled(true);
        lblPassword->setEnabled(on);
        edtPassword->setEnabled(on);
        // Ticking leads straight on to the password. On unticking, the field has just been
        // disabled, so the focus goes to the type list.
        if (on) edtPassword->setFocus();
        else ltbKeyType->setFocus();
        editor_->MarkChanged();
    });
    connect(edtPassword, &QLineEdit::textChanged, this, [this](const QString& t) {
        const auto k = editor_->currentKey();
        if (syncing_ || !k) return;
        // The field has no length limit of its own, so the cut to 40 characters is made here.
        k->setPassword(t.left(40));
        keyEdited(edtPassword);
    });


    // ---- keypad popup
    ppmKeypad = new QMenu(this);
    ppmKeypad->setObjectName(QStringLiteral("ppmKeypad"));
    pmiPKeypadAdd = ppmKeypad->addMenu(translated("Add"));
    pmiPKeypadAdd->setObjectName(QStringLiteral("pmiPKeypadAdd"));
    auto addItem = [&](QAction*& a, const char* name, const char* caption, uint8_t layout) {
        a = pmiPKeypadAdd->addAction(translated(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(false);
        // The layout number is captured by value, so each entry adds its own kind of keypad.
        connect(a, &QAction::triggered, this, [this, layout] { AddKeypad(layout); });
    };
    addItem(psmKPTill, "psmKPTill", "Till", 1);
    addItem(psmKPRoziz645, "psmKPRoziz645", "Roziz 645", 3);
    addItem(psmKPRoziz445, "psmKPRoziz445", "Roziz 445", 5);
    addItem(psmKPTouch, "psmKPTouch", "Touch", 7);
    addItem(psmKPLoyalty, "psmKPLoyalty", "Loyalty", 10);
    addItem(RovaneMenu1, "RovaneMenu1", "Rovane Menu", 9);
    addItem(psmVSTill, "psmVSTill", "Concession Till", 21);
    pmiPKeyadDelete = ppmKeypad->addAction(translated("Delete"));
    pmiPKeyadDelete->setObjectName(QStringLiteral("pmiPKeyadDelete"));
    connect(pmiPKeyadDelete, &QAction::triggered, this, &TfrmKeypad::pmiPKeyadDeleteClick);
    pmiPKeypadCopy = ppmKeypad->addAction(translated("Copy"));
    pmiPKeypadCopy->setObjectName(QStringLiteral("pmiPKeypadCopy"));
    connect(pmiPKeypadCopy, &QAction::triggered, this, &TfrmKeypad::pmiPKeypadCopyClick);
    // The printed layout connects itself to this entry.
    Print1 = ppmKeypad->addAction(translated("Print"));
    Print1->setObjectName(QStringLiteral("Print1"));
    connect(Print1, &QAction::triggered, this, &TfrmKeypad::Print1Click);
    connect(btnKeypadOptions, &QPushButton::clicked, this,
            [this] { ppmKeypad->popup(btnKeypadOptions->mapToGlobal(QPoint(0, 0))); });

    // ---- key popup
    ppmColor = new QMenu(this);
    ppmColor->setObjectName(QStringLiteral("ppmColor"));
    Color1 = ppmColor->addAction(translated("Color Select"));
    Color1->setObjectName(QStringLiteral("Color1"));
    connect(Color1, &QAction::triggered, this, &TfrmKeypad::DisplayColorDialog);
    Size1 = ppmColor->addMenu(translated("Key Size"));
    Size1->setObjectName(QStringLiteral("Size1"));
    auto sizeItem = [&](QAction*& a, const char* name, const char* caption, void (TKeypadEditor::*op)()) {
        a = Size1->addAction(translated(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The operation is a pointer to a member function, called on the editor when the entry is
        // chosen, so one helper serves all four sizes.
        connect(a, &QAction::triggered, this, [this, op] { (editor_.get()->*op)(); });
    };
    sizeItem(N2xWidth1, "N2xWidth1", "2x Width", &TKeypadEditor::Widen);
    sizeItem(N2xHeight1, "N2xHeight1", "2x Height", &TKeypadEditor::Heighten);
    sizeItem(N2xWidthheight1, "N2xWidthheight1", "2x Width && Height", &TKeypadEditor::WidenAndHeighten);
    sizeItem(Single1, "Single1", "Single", &TKeypadEditor::MakeSingle);
    // Brings the entries up to date however the menu is opened, not just through the editor's
    // callback.
    connect(ppmColor, &QMenu::aboutToShow, this, &TfrmKeypad::ppmColorPopup);

    // ---- keypad options
    auto option = [this](QCheckBox* box, KeypadOption o) {
        connect(box, &QCheckBox::toggled, this, [this, box, o](bool on) {
            // Ticks made by showOptions come with syncing_ set and are dropped here. The last
            // argument tells the editor whether the operator was in this box.
            if (!syncing_) editor_->SetOption(o, on, box->hasFocus() || focusWidget() == box);
        });
    };
    option(chbSticky, KeypadOption::Sticky);
    option(chbLargeMenus, KeypadOption::LargeMenus);
    // RecordVoids has three boxes, this one and those of the Clear and Delete pages. They stand
    // for one option, and showOptions sets all three from it.
    option(chbMenuRecordVoids, KeypadOption::RecordVoids);
    option(chbBlankLockedKeys, KeypadOption::BlankLockedKeys);
    option(chbClearRecordVoids, KeypadOption::RecordVoids);
    option(chbDeleteRecordVoids, KeypadOption::RecordVoids);
    option(chbRecordCancel, KeypadOption::RecordCancelled);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Twice a second is how often a drag is checked for resting over a level key or a keypad tab;
    // Timer1Timer does nothing while no button is held.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmKeypad::Timer1Timer);
    Timer1->start();
}

void TfrmKeypad::buildPages() {
    std::vector<QVBoxLayout*> layouts;
    // Pages are added in index order, so a tbs constant is at once the page's place in the stack,
    // in layouts and in the two tables.
    for (int i = 0; i < KeyPageCount; ++i) {
        auto* page = new QWidget(pgcKeyType);
        page->setObjectName(QString::fromLatin1(KeyPageName(i)));
        layouts.push_back(new QVBoxLayout(page));
        pgcKeyType->addWidget(page);
    }
    for (const ListPlace& l : ListPlaces) {
        if (l.page < 0) continue;
        QWidget* page = pgcKeyType->widget(l.page);
        const QString name = QString::fromLatin1(l.name);
        // The casts give both branches of the choice the same type. The prefix of the name is the
        // one thing that decides the kind of widget.
        QWidget* w = name.startsWith(QLatin1String("cbx")) ? static_cast<QWidget*>(new QComboBox(page))
                                                            : static_cast<QWidget*>(new QListWidget(page));
        w->setObjectName(name);
        layouts[size_t(l.page)]->addWidget(w);
    }
    // Kept as a member because syncKeypads refills it each time the set of keypads changes.
    cbxKPChangeKeypad = pgcKeyType->widget(tbsKeypadChange)->findChild<QComboBox*>(QStringLiteral("cbxKPChangeKeypad"));
    for (const EntryPlace& e : EntryPlaces) {
        auto* box = new QCheckBox(QString::fromLatin1(e.caption), pgcKeyType->widget(e.page));
        box->setObjectName(QString::fromLatin1(e.name));
        layouts[size_t(e.page)]->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (syncing_) return;
            editor_->SetKeypadEntry(on, box->hasFocus() || focusWidget() == box);
        });
    }
    auto pageCheck = [&](QCheckBox*& box, const char* name, const char* caption, int page) {
        box = new QCheckBox(QString::fromLatin1(caption), pgcKeyType->widget(page));
        box->setObjectName(QString::fromLatin1(name));
        layouts[size_t(page)]->addWidget(box);
    };
    pageCheck(chbClearRecordVoids, "chbClearRecordVoids", "&Record voids", tbsClear);
    pageCheck(chbDeleteRecordVoids, "chbDeleteRecordVoids", "&Record voids", tbsDelete);
    pageCheck(chbRecordCancel, "chbRecordCancel", "&Record cancelled sales", tbsCanSale);
    // The media pages: one list of normal and one of stock media, the
    // ticked button's list shown.
    for (auto [page, normal, stock, label, normalList, stockList] :
         {std::tuple{tbsMedia, "rdbMediaNumNormal", "rdbMediaNumStock", "lblMediaNum", "ltbMediaNumNormal", "ltbMediaNumStock"},
          std::tuple{tbsFMedia, "rdbFMediaNormal", "rdbFMediaStock", "lblMedia", "ltbFMediaNormal", "ltbFMediaStock"}}) {
        QWidget* w = pgcKeyType->widget(page);
        auto* n = new QRadioButton(QStringLiteral("&Normal"), w);
        n->setObjectName(QString::fromLatin1(normal));
        auto* st = new QRadioButton(QStringLiteral("&Stock"), w);
        st->setObjectName(QString::fromLatin1(stock));
        auto* l = new QLabel(QStringLiteral("&Media"), w);
        l->setObjectName(QString::fromLatin1(label));
        l->hide();
        // Each insert goes to the top, so the reverse order here puts Normal first, then Stock,
        // then the label, all above the lists added earlier.
        layouts[size_t(page)]->insertWidget(0, l);
        layouts[size_t(page)]->insertWidget(0, st);
        layouts[size_t(page)]->insertWidget(0, n);
        auto* a = w->findChild<QListWidget*>(QString::fromLatin1(normalList));
        auto* b = w->findChild<QListWidget*>(QString::fromLatin1(stockList));
        // A switch between the buttons toggles both, so this runs twice. Each run starts by hiding
        // both lists and then reads the buttons, so the order of the two signals does not matter.
        // With neither ticked, no list shows.
        auto show = [n, st, l, a, b] {
            for (QListWidget* list : {a, b}) {
                list->hide();
                // The hidden list gives up its focus policy as well; the shown one gets it back
                // below.
                list->setFocusPolicy(Qt::NoFocus);
            }
            QListWidget* ticked = n->isChecked() ? a : st->isChecked() ? b : nullptr;
            if (!ticked) return;
            ticked->show();
            ticked->setFocusPolicy(Qt::StrongFocus);
            l->show();
        };
        connect(n, &QRadioButton::toggled, this, show);
        connect(st, &QRadioButton::toggled, this, show);
        a->hide();
        b->hide();
    }
    buildDataEditors(layouts);
    // Comes after all widgets are in, so that the free space gathers below them and the page's
    // contents stay at the top.
    for (QVBoxLayout* l : layouts) l->addStretch(1);
    pgcKeyType->setCurrentIndex(tbsNone);
    pgcKeyType->setEnabled(false);
}

void TfrmKeypad::fillLists() {
    for (const auto& [name, list] : editor_->choiceLists()) {
        if (name == QLatin1String("cbxKeyGroup")) {
            fillCombo(cbxKeyGroup, list.items);
            continue;
        }
        // A combo box of that name is looked for first, then a list widget; a list whose name fits
        // neither is passed over. Among the list widgets clbCategory alone gets tick boxes.
        if (auto* box = findChild<QComboBox*>(name)) fillCombo(box, list.items);
        else if (auto* l = findChild<QListWidget*>(name)) fillList(l, list.items, name == QLatin1String("clbCategory"));
    }
}

QCheckBox* TfrmKeypad::EntryBox(const char* name) const {
    // A key type without an entry box passes a null name and gets a null pointer back, so callers
    // test the result and not the name.
    return name ? pgcKeyType->findChild<QCheckBox*>(QString::fromLatin1(name)) : nullptr;
}

// ---------------------------------------------------------------- keypads

void TfrmKeypad::syncKeypads() {
    // Rebuilds everything that names keypads: the combo, the tabs and the list of the
    // change-keypad page. The handlers of both selectors stay quiet meanwhile, or emptying and
    // refilling them would choose keypads one after another.
    syncing_ = true;
    const auto& list = editor_->keypadList();
    {
        const QSignalBlocker a(cbxKeyPad), b(tbcKeypad);
        components::FreeListItemObjects(cbxKeyPad);
        cbxKeyPad->clear();
        // Combo and tabs are filled from the same list in the same order, so one index is good for
        // both, and the handlers hand it to ChooseKeypad as it is.
        for (const KeypadListItem& k : list) tillstore::AddComboBoxItem(cbxKeyPad, k.name, k.number);
        while (tbcKeypad->count() > 0) tbcKeypad->removeTab(tbcKeypad->count() - 1);
        for (const KeypadListItem& k : list) tbcKeypad->addTab(k.name);
        cbxKeyPad->setCurrentIndex(editor_->selectedKeypad());
        tbcKeypad->setCurrentIndex(editor_->selectedKeypad());
    }
    // A tab bar not yet shown does not tell its layout that its tabs
    // changed: the layout would keep the height it had with no tab.
    tbcKeypad->updateGeometry();
    if (cbxKPChangeKeypad) {
        auto it = editor_->choiceLists().find(QStringLiteral("cbxKPChangeKeypad"));
        // The target keypads of a change-keypad key are the same keypads, so additions, copies and
        // deletions have to show here too.
        if (it != editor_->choiceLists().end()) fillCombo(cbxKPChangeKeypad, it->second.items);
    }
    const bool any = !editor_->noKeypads();
    cbxKeyPad->setEnabled(any);
    imgKeypad->setEnabled(any);
    showOptions();
    // The key types depend on the layout type alone. Moving between keypads of one type keeps the
    // list, and with it its current row and scroll position.
    if (listLayout_ != editor_->layoutType()) FillKeyTypeList();
    Print1->setEnabled(PrintableLayout(editor_->layoutType()));
    // Ends with the flag off instead of putting its earlier value back, as the other showing
    // methods do. A caller that works under syncing_ has to set it again after this.
    syncing_ = false;
}

void TfrmKeypad::showOptions() {
    const bool menu = editor_->layoutType() == tillstore::KeypadStruct::HandheldLayout;
    // The earlier value is kept and restored because this also runs inside syncKeypads, which
    // still needs the flag on afterwards.
    const bool was = syncing_;
    syncing_ = true;
    // The handheld layout is edited as a menu tree, the others as a picture, so exactly one of the
    // two panels is visible. The options that belong to one side are switched with it.
    pnlMenuDesign->setVisible(menu);
    pnlKeypad->setVisible(!menu);
    chbMenuRecordVoids->setVisible(menu);
    chbLargeMenus->setVisible(menu);
    chbSticky->setVisible(!menu);
    chbBlankLockedKeys->setVisible(!menu && editor_->layoutType() == 7);
    chbSticky->setChecked(editor_->Option(KeypadOption::Sticky));
    chbLargeMenus->setChecked(editor_->Option(KeypadOption::LargeMenus));
    chbMenuRecordVoids->setChecked(editor_->Option(KeypadOption::RecordVoids));
    chbClearRecordVoids->setChecked(editor_->Option(KeypadOption::RecordVoids));
    chbDeleteRecordVoids->setChecked(editor_->Option(KeypadOption::RecordVoids));
    chbRecordCancel->setChecked(editor_->Option(KeypadOption::RecordCancelled));
    chbBlankLockedKeys->setChecked(editor_->Option(KeypadOption::BlankLockedKeys));
    syncing_ = was;
}

void TfrmKeypad::layoutChanged() {
    const FamilySpec s = SpecOfLayout(editor_->layoutType());
    const QSize picture(s.defaultWidth, s.defaultHeight);
    // A floor for the layout: the form cannot shrink below the default picture of this family.
    imgKeypad->setMinimumSize(picture);
    // The menu design's size is where it starts, not a floor: it takes what
    // the key property panel leaves, so that the dialog lays out whole at its
    // default size.
    pnlMenuDesign->setMinimumSize(0, 0);
    // Never narrower than its controls: a panel squeezed below its own
    // minimum would be drawn over its neighbour.
    int least = s.minFormWidth;
    if (layout()) {
        // Drops the cached sizes, so that the minimum asked for next already counts the new floor
        // of the picture.
        layout()->invalidate();
        least = std::max(least, layout()->totalMinimumSize().width());
    }
    setMinimumSize(least, MinFormHeight);
    // The form grows when it has to and is never made smaller. At 700 wide with a least width of
    // 760 it becomes 760; at 900 it stays as it is.
    if (width() < least || height() < MinFormHeight) resize(std::max(width(), least), std::max(height(), MinFormHeight));
    Print1->setEnabled(PrintableLayout(editor_->layoutType()));
    // The new family's picture is drawn at its default size: it is fitted to
    // the panel as soon as the layout has placed it, as a resize fits it.
    QTimer::singleShot(0, this, [this] { fitPicture(); });
}

void TfrmKeypad::resizeEvent(QResizeEvent* e) {
    components::TfrmDialog::resizeEvent(e);
    // Put off to the next turn of the event loop, when the children have their new sizes. With the
    // form as context, the call is dropped if the form is gone by then.
    QTimer::singleShot(0, this, [this] { fitPicture(); });
}

void TfrmKeypad::fitPicture() {
    // The picture follows its panel once the form is at least its minimum.
    if (!editor_ || !imgKeypad->isVisible()) return;
    // In between, the form can be smaller than its minimum while a layout change is under way; a
    // picture drawn for that size would be thrown away at once.
    if (width() < minimumWidth() || height() < MinFormHeight) return;
    // Carries out any pending layout now, so that the size read next is the final one.
    if (layout()) layout()->activate();
    const QSize want = imgKeypad->size();
    // Redraws on a real change alone. Several events can each ask for a fit after one resize, and
    // those that come later find the sizes equal and do nothing.
    if (want != editor_->picture().size() && want.width() > 0 && want.height() > 0)
        editor_->Resize(want.width(), want.height());
}

void TfrmKeypad::cbxKeyPadClick() {
    if (syncing_) return;
    editor_->ChooseKeypad(cbxKeyPad->currentIndex());
    // When the choice leaves no keypad, the focus goes to the options button, whose menu is where
    // a keypad can be added.
    if (!editor_->noKeypads()) cbxKeyPad->setFocus();
    else btnKeypadOptions->setFocus();
}

void TfrmKeypad::tbcKeypadChange(int index) {
    // The tab bar reports -1 when its last tab is removed, which is not a choice.
    if (syncing_ || index < 0) return;
    tbcKeypad->setFocus();
    editor_->ChooseKeypad(index);
}

void TfrmKeypad::cbxKeyPadChange(const QString& text) {
    // Taken before the rename, since setText below moves the caret to the end. Without this,
    // typing in the middle of a name would jump after each letter.
    const int caret = cbxKeyPad->lineEdit()->cursorPosition();
    editor_->RenameKeypad(text);
    cbxKeyPad->lineEdit()->setText(text.left(20));
    // The caret never goes past the text. A cut to 20 characters needs no extra care, as the line
    // edit keeps the position within what it holds.
    cbxKeyPad->lineEdit()->setCursorPosition(std::min<int>(caret, int(text.size())));
}

void TfrmKeypad::AddKeypad(uint8_t layoutType) {
    if (!editor_->AddKeypad(layoutType)) {
        message(platform::TranslateText(QStringLiteral("No more keypads can be added: the keypad store is full.")),
                translated("Warning"));
        return;
    }
    // The new keypad can be of another layout type, with another set of key types, and it may be
    // the first one, so the controls are enabled as well.
    FillKeyTypeList();
    cbxKeyPad->setEnabled(true);
    imgKeypad->setEnabled(true);
}

void TfrmKeypad::pmiPKeypadCopyClick() {
    if (!editor_->CopyKeypad()) {
        // A copy also fails when there is no keypad to copy. That case stays silent, as the
        // message about a full store would not fit it.
        if (!editor_->noKeypads())
            message(platform::TranslateText(QStringLiteral("No more keypads can be added: the keypad store is full.")),
                    translated("Warning"));
    }
}

void TfrmKeypad::pmiPKeyadDeleteClick() {
    // The question every delete of the setup dialogs asks.
    const bool yes = Confirm ? Confirm(components::DeleteQuestion(), translated("Warning")) : components::AskToDelete(this);
    if (!yes) return;
    editor_->DeleteKeypad();
}

// ---------------------------------------------------------------- key types

void TfrmKeypad::FillKeyTypeList() {
    // Noted so that syncKeypads can tell later whether the list still fits the layout type.
    listLayout_ = editor_->layoutType();
    std::vector<ChoiceItem> items = editor_->KeyTypeList();
    if (editor_->layoutType() == 10) {
        // The loyalty list keeps its own " <None>".
    }
    fillList(ltbKeyType, items, false);
}

// Shows one page with the label, entry box and group of the current key. It is called from methods
// that have set syncing_ themselves, so it restores the earlier value at its end.
void TfrmKeypad::ShowKeyPage(int page, const QString& description, const char* entryBox) {
    const bool was = syncing_;
    syncing_ = true;
    pgcKeyType->setCurrentIndex(page);
    edtDescription->setText(description);
    // A page's entry box shows only for the types that name it: the page of
    // PLU and account keys also serves No sale, Subtotal and the like, whose
    // keys take no keypad entry.
    for (const EntryPlace& place : EntryPlaces)
        if (place.page == page)
            if (QCheckBox* box = EntryBox(place.name)) box->setVisible(entryBox && qstrcmp(entryBox, place.name) == 0);
    if (QCheckBox* box = EntryBox(entryBox)) {
        const auto key = editor_->currentKey();
        // Ticked while bit 0x80 of the security byte is clear: 0x03 ticks the box, 0x83 does not.
        box->setChecked(key && !(key->security() & 0x80));
    }
    if (const auto key = editor_->currentKey()) cbxKeyGroup->setCurrentIndex(KeyGroupItem(key->security()));
    syncing_ = was;
}

// Fills the property panel from the current key's type and data. ltbKeyTypeClick calls it after a
// type was refused as well as after one was taken, so the panel ends up showing what the key
// really holds.
void TfrmKeypad::ShowKeyData() {
    const auto key = editor_->currentKey();
    if (!key) return;
    const bool was = syncing_;
    syncing_ = true;
    const uint16_t type = key->keyType();
    const KeyTypeEntry* entry = FindKeyType(type);
    auto selectType = [&](int id) {
        // Setting the row emits currentRowChanged, which would apply the type to the key again.
        const QSignalBlocker b(ltbKeyType);
        ltbKeyType->setCurrentRow(tillstore::ListBoxIndexOfID(ltbKeyType, id));
    };
    pgcKeyType->setEnabled(true);
    if (type == 0 || !entry) {
        // A type the catalogue does not know shows as "None"; its data stay.
        selectType(0);
        // An unknown type keeps its description field, since the key may carry a label. For type 0
        // the label and field are hidden and the page is emptied.
        lblNoneDesc->setVisible(type != 0);
        edtDescription->setVisible(type != 0);
        if (type == 0) ShowKeyPage(tbsNone, QString(), nullptr);
        else cbxKeyGroup->setCurrentIndex(KeyGroupItem(key->security()));
    } else {
        selectType(type);
        lblNoneDesc->show();
        edtDescription->show();
        ShowKeyPage(entry->page, key->printLabel(), entry->entryBox);
        // Types 4 and 25 hold the number of a medium in their key data. The page has to be in
        // front before the medium is looked up and its list shown.
        if (type == 4 || type == 25) ShowMedium(type == 4, key->keyData());
        ShowPageData();
    }
    syncing_ = was;
}

void TfrmKeypad::ShowMedium(bool mediaPage, uint16_t medium) {
    QWidget* page = pgcKeyType->widget(mediaPage ? tbsMedia : tbsFMedia);
    auto* normal = page->findChild<QListWidget*>(mediaPage ? QStringLiteral("ltbMediaNumNormal") : QStringLiteral("ltbFMediaNormal"));
    auto* stock = page->findChild<QListWidget*>(mediaPage ? QStringLiteral("ltbMediaNumStock") : QStringLiteral("ltbFMediaStock"));
    auto* rNormal = page->findChild<QRadioButton*>(mediaPage ? QStringLiteral("rdbMediaNumNormal") : QStringLiteral("rdbFMediaNormal"));
    auto* rStock = page->findChild<QRadioButton*>(mediaPage ? QStringLiteral("rdbMediaNumStock") : QStringLiteral("rdbFMediaStock"));
    // The first item with the ID, else the last "none" item; no fallback to
    // the first item.
    auto find = [&](QListWidget* list) {
        // Remembers the row of the latest item with ID 0 and uses it when no item matches. An item
        // without attached data counts as ID 0.
        int none = -1;
        for (int i = 0; i < list->count(); ++i) {
            const tillstore::TAttachedData* d = tillstore::AttachedDataOf(list, i);
            const int id = d ? d->ID : 0;
            if (id == medium) return i;
            if (id == 0) none = i;
        }
        return none;
    };
    int at = find(normal);
    QListWidget* list = normal;
    QRadioButton* tick = rNormal;
    // The stock list is tried when the normal one gives no row at all. Medium 65030 is not in the
    // normal range, so with normal media present it is found here and the Stock button gets
    // ticked.
    if (at < 0) {
        at = find(stock);
        list = stock;
        tick = rStock;
    }
    // Found in neither list: rows and buttons stay as they were, with no medium picked in its
    // place.
    if (at < 0) return;
    list->setCurrentRow(at);
    // Ticking the button is what makes the list visible, through the handler connected in
    // buildPages.
    tick->setChecked(true);
}

// The editor calls this when a key becomes selected or the selection goes away. The first case
// enables the panel and loads the key; the second shows "None" and disables the panel.
void TfrmKeypad::ShowKey(bool selected) {
    const bool was = syncing_;
    syncing_ = true;
    if (selected) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblSecurity, cbxKeyGroup, ltbKeyType, lblKeyType, pnlPassword,
                                                          lblPassword, chbProtected, edtDescription, lblNoneDesc})
            w->setEnabled(true);
        // Without a key the list must not take the focus by Tab or click, so its policy follows
        // the selection.
        ltbKeyType->setFocusPolicy(Qt::StrongFocus);
        if (const auto key = editor_->currentKey()) {
            chbProtected->setChecked(key->passwordSet() != 0);
            edtPassword->setText(key->password());
            // The field can be edited only while the key's password flag is set, the same rule the
            // Password box keeps when it is toggled.
            edtPassword->setEnabled(key->passwordSet() != 0);
        }
        lblNoneDesc->show();
        edtDescription->show();
        ShowKeyData();
    } else {
        {
            const QSignalBlocker b(ltbKeyType);
            ltbKeyType->setCurrentRow(tillstore::ListBoxIndexOfID(ltbKeyType, 0));
        }
        pgcKeyType->setCurrentIndex(tbsNone);
        lblNoneDesc->hide();
        edtDescription->hide();
        for (QWidget* w : std::initializer_list<QWidget*>{edtDescription, chbProtected, lblSecurity, cbxKeyGroup, ltbKeyType,
                                                          lblKeyType, pgcKeyType, pnlPassword, lblPassword})
            w->setEnabled(false);
        ltbKeyType->setFocusPolicy(Qt::NoFocus);
        // Emptied so that the password of the key shown before does not stay in the form. syncing_
        // keeps this from being written to a key.
        edtPassword->clear();
        edtPassword->setEnabled(false);
    }
    syncing_ = was;
}

void TfrmKeypad::ltbKeyTypeClick() {
    // A set listOnly_ uses up one call: the row goes back to the key's own type and nothing is
    // applied. The flag is cleared first, because setting the row can call this method again
    // through currentRowChanged.
    if (listOnly_) {
        listOnly_ = false;
        if (const auto key = editor_->currentKey())
            ltbKeyType->setCurrentRow(tillstore::ListBoxIndexOfID(ltbKeyType, key->keyType()));
        return;
    }
    // The current row: a press makes it current before it selects it.
    QListWidgetItem* item = ltbKeyType->currentItem();
    if (const QList<QListWidgetItem*> chosen = ltbKeyType->selectedItems(); !item && !chosen.isEmpty()) item = chosen.back();
    if (!item) return;
    const int row = ltbKeyType->row(item);
    const tillstore::TAttachedData* data = tillstore::AttachedDataOf(ltbKeyType, row);
    // A row without attached data counts as type 0.
    const uint16_t code = data ? uint16_t(data->ID) : 0;
    const bool focused = ltbKeyType->hasFocus() || focusWidget() == ltbKeyType;
    // The editor can refuse a type. The list already stands on the refused row then, so the panel
    // is loaded again from the key, and a pending focus move is dropped.
    if (!editor_->ChooseKeyType(code, focused)) {
        ShowKeyData();
        focusFlag_ = false;
        return;
    }
    // The first row clears the remembered type instead of remembering its code.
    editor_->setLastChosenType(row == 0 ? std::nullopt : std::optional<uint16_t>(code));
    ShowKeyData();
    if (code == 2) {
        // A new character key starts at "0" in its field; the key itself
        // keeps data 0 until the operator types a character.
        const bool was = syncing_;
        syncing_ = true;
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("edtChar"))) e->setText(QStringLiteral("0"));
        syncing_ = was;
    }
    // Only after a double click does the focus move on to the page of the type. A single click or
    // the arrow keys leave it in the list, so that the operator can go on choosing.
    if (focusFlag_) pgcKeyType->currentWidget()->setFocus();
    focusFlag_ = false;
}

void TfrmKeypad::ltbKeyTypeDblClick() {
    // Set before the type is applied, as ltbKeyTypeClick reads the flag at its end and clears it
    // on both ways out.
    focusFlag_ = true;
    ltbKeyTypeClick();
}

void TfrmKeypad::cbxKeyGroupClick(int index) {
    if (syncing_) return;
    // The index itself is the group: the items of this list share ID 0, so an ID would not tell
    // them apart.
    editor_->SetKeyGroup(index);
}

// ---------------------------------------------------------------- key popup

void TfrmKeypad::ppmColorPopup() {
    // Which sizes fit is worked out by the editor; the form just copies the answer into the menu
    // entries.
    const SizeMenuState s = editor_->PopupState();
    Size1->setEnabled(s.size);
    N2xWidth1->setEnabled(s.width2);
    N2xHeight1->setEnabled(s.height2);
    N2xWidthheight1->setEnabled(s.both2);
    Single1->setEnabled(s.single);
}

void TfrmKeypad::DisplayColorDialog() {
    const auto key = editor_->currentKey();
    if (!key) return;
    try {
        components::TfrmColorFont dialog(this);
        // The dialog gets the key itself together with its keypad and the editor's copy of the
        // till data, so it works on the editor's data and not on the live stores.
        dialog.Initialize(*key, editor_->keypad(), &editor_->tillCopy());
        dialog.exec();
    } catch (const std::exception& e) {
        message(QString::fromLocal8Bit(e.what()), QStringLiteral("Error - DisplayColorDialog()."));
    }
    // Reached however the dialog ended, by an exception too, so the picture is brought up to date
    // even after a partial change.
    editor_->KeyLookChanged();
}

// ---------------------------------------------------------------- timer and keys

void TfrmKeypad::Timer1Timer() {
    // Hovering counts only during a drag that began on a valid cell. The timer is needed because a
    // pointer at rest sends no move events.
    if (!editor_->mouseDown() || !editor_->currentCell().valid()) return;
    const QPoint global = QCursor::pos();
    // The level keys are checked in picture coordinates; the tab check converts the same screen
    // position for itself.
    const QPoint local = imgKeypad->mapFromGlobal(global);
    editor_->CheckLevelKeyHover(local.x(), local.y());
    CheckTabHover(global);
}

bool TfrmKeypad::CheckTabHover(const QPoint& global) {
    if (!editor_->mouseDown() || tbcKeypad->count() == 0) return false;
    const QPoint p = tbcKeypad->mapFromGlobal(global);
    // Has to match the tab height in the style sheet set in buildForm.
    constexpr int tabHeight = 18;
    if (p.y() <= 0 || p.y() > tabHeight) return false;
    const int selected = tbcKeypad->currentIndex();
    int index;
    if (selected > 0 && 0 < p.x() && p.x() <= 10) {
        // The left edge while a later keypad is chosen: the tab before the
        // first one shown.
        const int first = tbcKeypad->tabAt(QPoint(11, p.y()));
        // Looks just past the edge strip for the first visible tab. If that is tab 4, the drag
        // goes to 3. If no tab is there, tabAt gives -1 and the result is held at 0.
        index = std::max(0, first - 1);
    } else {
        index = tbcKeypad->tabAt(p);
        if (index < 0) return false;
    }
    // The index is kept within the existing tabs before the dragged key is taken to that keypad.
    editor_->DragToKeypad(std::clamp(index, 0, tbcKeypad->count() - 1));
    return true;
}

bool TfrmKeypad::eventFilter(QObject* watched, QEvent* e) {
    // The filter sees the press before the list does, so this is still the row from before the
    // click. The null test covers events of the tab bar and panel, which are filtered before the
    // list exists.
    if (ltbKeyType && watched == ltbKeyType->viewport() && e->type() == QEvent::MouseButtonPress)
        typeAtPress_ = ltbKeyType->currentItem();
    if (watched == imgKeypad && e->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { fitPicture(); });
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == pnlKeypad) {
            switch (k->key()) {
            // Returning true uses up the arrow key. Passed on, it would also move the focus
            // between widgets.
            case Qt::Key_Right: editor_->MoveSelection(Move::Right); return true;
            case Qt::Key_Left: editor_->MoveSelection(Move::Left); return true;
            case Qt::Key_Up: editor_->MoveSelection(Move::Up); return true;
            case Qt::Key_Down: editor_->MoveSelection(Move::Down); return true;
            default: break;
            }
        } else if (watched == tbcKeypad && k->key() == Qt::Key_Tab) {
            // Tab on the keypad tabs moves the key selection one step right and gives the focus
            // back to the tabs. The key press is not used up here but goes on to the base filter
            // below.
            pnlKeypad->setFocus();
            editor_->MoveSelection(Move::Right);
            tbcKeypad->setFocus();
        }
    }
    return components::TfrmDialog::eventFilter(watched, e);
}

void TfrmKeypad::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Q and Ctrl+F2 both jump, wherever in the form the focus is, as long as the focused
    // widget does not take the key itself. Other keys keep the dialog's usual handling.
    if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_Q || e->key() == Qt::Key_F2)) {
        editor_->Jump();
        return;
    }
    components::TfrmDialog::keyPressEvent(e);
}

} // namespace setup::keypad
