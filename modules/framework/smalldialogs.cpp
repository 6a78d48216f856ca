/*
 * Builds four small Qt widgets and the directors that drive them: a bouncing busy bar, an error
 * list, a delete confirmation and a log viewer. The dialog classes create and lay out controls and
 * wire the buttons that simply close them; the directors fill the controls and handle the actions
 * that touch data. Each director owns its form, so controls reached through the form are valid
 * only while the director holds it. Text and objects flow from the director's lists into the form,
 * and the result comes back as a dialog code or as a mark on the objects.
 */
#include "modules/framework/smalldialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/bo/bobject.h"

namespace modules::framework {

namespace {
QPushButton* button(QWidget* owner, const char* name, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ---- the busy bar -------------------------------------------------------------

Tam2WaitingProgress::Tam2WaitingProgress(QWidget* owner) : QProgressBar(owner) {
    setObjectName(QStringLiteral("WaitingProgress"));
    setRange(0, 10);
    setValue(0);
    setTextVisible(false);
    Timer = new QTimer(this);
    // Ten steps of 50 ms take the bar across in half a second, so a full swing there and back
    // lasts one second.
    Timer->setInterval(50);
    connect(Timer, &QTimer::timeout, this, &Tam2WaitingProgress::OnTimer);
}

// Does not reset the value: a second call while the bar runs restarts the current interval and the
// bar goes on from where it stands.
void Tam2WaitingProgress::Start() {
    Timer->start();
    show();
    update();
}

void Tam2WaitingProgress::Stop() {
    Timer->stop();
    hide();
    setValue(minimum());
    // Restored along with the value so that the next Start begins with an upward run from the
    // minimum.
    Ascending = true;
    update();
}

// Runs from the event loop: no pumping of its own.
void Tam2WaitingProgress::OnTimer() {
    // The direction is settled before the step, which keeps the value within 0 to 10: at 10 the
    // flag drops and the next value is 9, at 0 it rises and the next is 1. Between the ends the
    // flag keeps its last state.
    if (value() >= maximum()) Ascending = false;
    else if (value() <= 0) Ascending = true;
    setValue(value() + (Ascending ? 1 : -1));
    update();
}

// ---- the error list -----------------------------------------------------------

TfrmErrorListBox::TfrmErrorListBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmErrorListBox"));
    setWindowTitle(QStringLiteral("Error"));
    mmoError = new QPlainTextEdit(this);
    mmoError->setObjectName(QStringLiteral("mmoError"));
    mmoError->setReadOnly(true);
    mmoError->setFrameShape(QFrame::NoFrame);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // Entries appear in text order, not in the order AddString was called.
    lstItems->setSortingEnabled(true);
    btnOK = button(this, "btnOK", QStringLiteral("OK"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(mmoError);
    l->addWidget(lstItems, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    l->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TddErrorListBox::TddErrorListBox() {
    CreateForm(ErrorForm);
    InitializeForm(ErrorForm);
}

TddErrorListBox::~TddErrorListBox() { delete ErrorForm; }

void TddErrorListBox::AddString(const QString& text) { ErrorForm->lstItems->addItem(text); }
int TddErrorListBox::Count() const { return ErrorForm->lstItems->count(); }
// Appends a paragraph, so repeated calls build up a message of several lines and earlier text
// stays.
void TddErrorListBox::SetErrorMessage(const QString& text) { ErrorForm->mmoError->appendPlainText(text); }

// ---- the delete confirmation --------------------------------------------------

TfrmDeleteObjectDevEx::TfrmDeleteObjectDevEx(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmDeleteObjectDevEx"));
    setWindowTitle(QStringLiteral("Delete Objects"));
    grpMain = new QGroupBox(this);
    grpMain->setObjectName(QStringLiteral("grpMain"));
    lblDisclaimer = new QLabel(QStringLiteral("The following objects will be deleted."), grpMain);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    dxReview = new TdxTreeList(grpMain);
    btnDeleteAll = button(grpMain, "btnDeleteAll", QStringLiteral("Delete All"));
    btnCancel = button(grpMain, "btnCancel", QStringLiteral("Cancel"));
    auto* g = new QVBoxLayout(grpMain);
    g->addWidget(lblDisclaimer);
    g->addWidget(dxReview, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnDeleteAll);
    b->addWidget(btnCancel);
    g->addLayout(b);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grpMain);
    // Only Cancel is wired here; the director connects Delete All because it must mark the objects
    // before the dialog closes.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TddDeleteObjectDevEx::TddDeleteObjectDevEx() {
    CreateForm(DeleteForm);
    InitializeForm(DeleteForm);
    ListDirector = std::make_unique<TDevExTreeListDirector>(DeleteForm->dxReview);
    // The form is the context object, so the connection ends with it. OnDeleteAll runs before
    // accept, so the objects are already marked when the dialog reports acceptance.
    QObject::connect(DeleteForm->btnDeleteAll, &QPushButton::clicked, DeleteForm, [this] {
        OnDeleteAll();
        DeleteForm->accept();
    });
    SetupReportView();
}

TddDeleteObjectDevEx::~TddDeleteObjectDevEx() {
    // The list director works on dxReview, a child of the form, so it goes first while that
    // control still exists.
    ListDirector.reset();
    delete DeleteForm;
}

void TddDeleteObjectDevEx::SetupReportView() {
    ListDirector->ClearFields();
    ListDirector->AddField(QStringLiteral("colDescription"), QStringLiteral("Description"), 200, false);
}

// Rebuilds the list from Objects, so call it again after Objects changes. AddRow comes first in
// each pass because the value and the data go to the row just added. Entries must not be null,
// since each is dereferenced.
void TddDeleteObjectDevEx::InitializeObjectList() {
    ListDirector->ClearRows();
    for (auto* o : Objects) {
        ListDirector->AddRow();
        ListDirector->AddRowValue(QStringLiteral("colDescription"), o->DisplayString());
        ListDirector->SetRowData(o);
    }
}

void TddDeleteObjectDevEx::OnDeleteAll() {
    // Only marks the objects through SetRemoved; they stay in Objects and are not freed here.
    for (auto* o : Objects) o->SetRemoved();
}

// ---- the log viewer -----------------------------------------------------------

TfrmLog::TfrmLog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Application Log"));
    lvLog = new QTreeWidget(this);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setRootIsDecorated(false);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setHeaderLabels({QString(), QStringLiteral("Message")});
    lvLog->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    memDetail = new QPlainTextEdit(this);
    memDetail->setObjectName(QStringLiteral("memDetail"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lvLog);
    split->addWidget(memDetail);
    btnOk = button(this, "btnOk", QStringLiteral("&OK"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    // Hidden, so the layout gives it no space; Escape or closing the window still rejects the
    // dialog.
    btnCancel->setVisible(false);
    btnCancel->setEnabled(false);
    btnHelp = button(this, "btnHelp", QStringLiteral("Help"));
    btnCopy = button(this, "btnCopy", QStringLiteral("&Copy"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(split, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(btnCopy);
    b->addStretch();
    b->addWidget(btnOk);
    b->addWidget(btnCancel);
    b->addWidget(btnHelp);
    l->addLayout(b);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TddLog::TddLog() : TDialogDirector(static_cast<QObject*>(nullptr)) {}
TddLog::~TddLog() { Finalize(); }

void TddLog::Initialize() {
    LogForm = std::make_unique<TfrmLog>();
    // Using the form as context drops these connections when the form is destroyed, so running
    // Initialize again leaves no handlers on the old one.
    QObject::connect(LogForm->btnCopy, &QPushButton::clicked, LogForm.get(), [this] { OnSelectCopy(); });
    QObject::connect(LogForm->lvLog, &QTreeWidget::itemDoubleClicked, LogForm.get(), [this] { OnSelectCopy(); });
    QObject::connect(LogForm->lvLog, &QTreeWidget::itemClicked, LogForm.get(), [this] { OnSelectListItem(); });
}

int TddLog::Direct() {
    // The form is built on first use and kept for later calls, while the list is refilled each
    // time to pick up the current Lines.
    if (!LogForm) Initialize();
    RefreshList();
    return LogForm->exec() == QDialog::Accepted ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
}

void TddLog::RefreshList() {
    LogForm->lvLog->clear();
    // The tree passed as parent takes ownership of the item, and the clear above deletes the
    // earlier ones. Column 0 stays blank and the message goes in column 1, which both handlers
    // below read.
    for (const QString& line : Lines) new QTreeWidgetItem(LogForm->lvLog, {QString(), line});
}

void TddLog::OnSelectCopy() {
    // With no current item, as in an empty log, the clipboard keeps its content.
    if (QTreeWidgetItem* i = LogForm->lvLog->currentItem()) QApplication::clipboard()->setText(i->text(1));
}

void TddLog::OnSelectListItem() {
    if (QTreeWidgetItem* i = LogForm->lvLog->currentItem()) LogForm->memDetail->setPlainText(i->text(1));
}

} // namespace modules::framework
