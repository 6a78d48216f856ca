/*
 * Lays out the tabbed module dialog and drives it from a director. The dialog hands keys,
 * activation and closing to three std::function hooks, which the director fills along with its
 * button and context menu connections. Where the layout is saved, InitializeFormState comes first,
 * because it stores the form and creates the two state directors; ActivateFormState then loads the
 * layout, one of the Direct methods filters and shows, and FinalizeFormState saves. The form and
 * its busy bar are held through QPointer, so they read as null once destroyed.
 */
#include "modules/framework/modulervw.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/app/languagedll.h"
#include "framework/bo/bobject.h"
#include "framework/bo/boservices.h"
#include "framework/common/common.h"
#include "framework/db/zavaruviager.h"

namespace modules::framework {

namespace {
QFrame* panel(QWidget* owner, const char* name) {
    auto* f = new QFrame(owner);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}
// Auto-default is switched off because a push button in a QDialog has it on, and Enter pressed
// elsewhere in the dialog could then click one. The layout belongs to host, so hiding the panel
// hides its button too.
QPushButton* footerButton(QFrame* host, const char* name, const QString& text) {
    auto* b = new QPushButton(text, host);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    auto* l = new QHBoxLayout(host);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(b);
    return b;
}
} // namespace

TfrmBASEPageControlDialog::TfrmBASEPageControlDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmBASEPageControlDialog"));
    setWindowTitle(QStringLiteral("frmBASEPageControlDialog"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    pnlHeader = panel(this, "pnlHeader");
    pnlMain = panel(this, "pnlMain");
    pgcPseudoForms = new QTabWidget(pnlMain);
    pgcPseudoForms->setObjectName(QStringLiteral("pgcPseudoForms"));
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(5, 5, 5, 5);
    main->addWidget(pgcPseudoForms);
    pnlFooter = panel(this, "pnlFooter");
    pnlFooterMarginRight = panel(pnlFooter, "pnlFooterMarginRight");
    pnlFooterButtons = panel(pnlFooter, "pnlFooterButtons");
    fcStatusBar1 = new QStatusBar(pnlFooterButtons);
    fcStatusBar1->setObjectName(QStringLiteral("fcStatusBar1"));
    fcStatusBar1->setSizeGripEnabled(false);
    Panel0 = new QLabel(fcStatusBar1);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    Panel1 = panel(fcStatusBar1, "Panel1");
    Panel1->setFixedWidth(95);
    // A layout made with a widget as parent installs itself there, so layout() answers on the next
    // line. InitializeFormStateSimple later puts the busy bar into it.
    new QHBoxLayout(Panel1);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);
    Panel2 = panel(fcStatusBar1, "Panel2");
    Panel2->setFixedWidth(50);
    fcStatusBar1->addWidget(Panel0, 1);
    fcStatusBar1->addPermanentWidget(Panel1);
    fcStatusBar1->addPermanentWidget(Panel2);
    pnlFooterButtonOk = panel(pnlFooterButtons, "pnlFooterButtonOk");
    pnlFooterButtonCancel = panel(pnlFooterButtons, "pnlFooterButtonCancel");
    pnlFooterButtonApply = panel(pnlFooterButtons, "pnlFooterButtonApply");
    pnlFooterButtonHelp = panel(pnlFooterButtons, "pnlFooterButtonHelp");
    btnOk = footerButton(pnlFooterButtonOk, "btnOk", QStringLiteral("&OK"));
    btnCancel = footerButton(pnlFooterButtonCancel, "btnCancel", QStringLiteral("&Cancel"));
    btnApply = footerButton(pnlFooterButtonApply, "btnApply", QStringLiteral("&Apply"));
    btnHelp = footerButton(pnlFooterButtonHelp, "btnHelp", QStringLiteral("&Help"));
    auto* buttons = new QHBoxLayout(pnlFooterButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(fcStatusBar1, 1);
    for (QFrame* p : {pnlFooterButtonOk, pnlFooterButtonCancel, pnlFooterButtonApply, pnlFooterButtonHelp})
        buttons->addWidget(p);
    auto* footer = new QHBoxLayout(pnlFooter);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(pnlFooterButtons, 1);
    footer->addWidget(pnlFooterMarginRight);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(mnuMain);
    l->addWidget(pnlHeader);
    l->addWidget(pnlMain, 1);
    l->addWidget(pnlFooter);
}

// A hook that answers true consumes the key, and QDialog then does not see it, Escape and Enter
// included. FormKeyDown answers false, so those keep their usual dialog meaning.
void TfrmBASEPageControlDialog::keyPressEvent(QKeyEvent* e) {
    if (OnKeyDown && OnKeyDown(e->key(), e->modifiers())) return;
    QDialog::keyPressEvent(e);
}

void TfrmBASEPageControlDialog::closeEvent(QCloseEvent* e) {
    QDialog::closeEvent(e);
    if (OnClose) OnClose();
}

bool TfrmBASEPageControlDialog::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && OnActivate) OnActivate();
    return QDialog::event(e);
}

// ---- TReviewDialogDirector ----------------------------------------------------

void TReviewDialogDirector::SaveAndRemain() {
    // Saving comes first so that the reload can read what was just written and the refresh show
    // it. An exception from SaveData skips both.
    TCursorScope cursor;
    SaveData();
    ReloadData();
    RefreshData();
}

void TReviewDialogDirector::SaveAndExit() {
    TCursorScope cursor;
    SaveData();
}

// Like the four handlers after it, this ignores the sender and calls a virtual method that is
// empty in the base, so a command that a module does not override does nothing.
void TReviewDialogDirector::OnSelectFilter(QObject*) {
    TCursorScope cursor;
    ExecuteFilter();
}
void TReviewDialogDirector::OnSelectRefresh(QObject*) {
    TCursorScope cursor;
    ExecuteRefresh();
}
void TReviewDialogDirector::OnSelectAdd(QObject*) {
    TCursorScope cursor;
    ExecuteAddItem();
}
void TReviewDialogDirector::OnSelectModify(QObject*) {
    TCursorScope cursor;
    ExecuteModifyItem();
}
void TReviewDialogDirector::OnSelectDelete(QObject*) {
    TCursorScope cursor;
    ExecuteDeleteItem();
}

// ---- TddBASEModuleRvw ---------------------------------------------------------

TddBASEModuleRvw::TddBASEModuleRvw() = default;

// The busy bar is a child of the form: if the form has gone already, the QPointer is null and the
// delete does nothing; otherwise the bar is taken out of the living form here.
TddBASEModuleRvw::~TddBASEModuleRvw() {
    PopupDirector.reset();
    delete WaitingProgress.data();
}

QString TddBASEModuleRvw::ApplicationVersionText() {
    return ::framework::db::TdsdZavarUviager::ApplicationVersionString();
}

// The lambdas set here capture this, so the director has to stay alive as long as the form can
// send events. With form as their context, Qt drops the connections when the form is destroyed. A
// null form is stored and nothing else happens.
void TddBASEModuleRvw::InitializeFormStateSimple(TfrmBASEPageControlDialog* form) {
    Form = form;
    ::framework::bo::TDialogDirector::Form = form;
    if (!form) return;
    if (!WaitingProgress) {
        WaitingProgress = new Tam2WaitingProgress(form->Panel1);
        form->Panel1->layout()->addWidget(WaitingProgress);
        WaitingProgress->hide();
    }
    form->OnActivate = [this] { OnFormActivate(); };
    QObject::connect(form->btnHelp, &QPushButton::clicked, form, [this] { ExecuteHelpFile(); });
    PopupDirector = std::make_unique<TPopupMenuDirector>(form->pgcPseudoForms);
    // The tab menu is rebuilt before it pops up.
    QObject::disconnect(form->pgcPseudoForms, &QWidget::customContextMenuRequested, nullptr, nullptr);
    // The disconnect above leaves this as the signal's sole handler. It rebuilds the items so that
    // their checks match the tabs shown now; the position arrives in tab widget coordinates, while
    // popup wants screen coordinates.
    QObject::connect(form->pgcPseudoForms, &QWidget::customContextMenuRequested, form, [this](const QPoint& p) {
        OnContextPopup();
        if (Form) PopupDirector->GetPopup()->popup(Form->pgcPseudoForms->mapToGlobal(p));
    });
    QObject::connect(form->btnOk, &QPushButton::clicked, form, [this] { OnSelectButtonOK(); });
    form->pnlFooterButtonCancel->hide();
    form->pnlFooterButtonApply->hide();
    form->setWindowTitle(::framework::GetLanguageStringDLL(form->windowTitle()) + QStringLiteral("  ") +
                         ApplicationVersionText());
    // The key preview: Delete, F1 and F5 act; the debug summary has no key.
    form->OnKeyDown = [this](int key, Qt::KeyboardModifiers) { return FormKeyDown(key); };
}

void TddBASEModuleRvw::InitializeFormState(TfrmBASEPageControlDialog* form, const QString& key) {
    InitializeFormStateSimple(form);
    FormState = std::make_unique<TOrpheusFormStateDirector>(form);
    FormState->InitializeRegistry(key);
    ComponentState = std::make_unique<TOrpheusComponentStateDirector>(form);
    ComponentState->InitializeRegistry(key);
    InitializeFormCaptions();
}

void TddBASEModuleRvw::ActivateFormState() {
    if (!FormState) throw ::framework::Exception(QStringLiteral("Activating a Nil FormState"));
    FormState->Load();
    // A layout saved while minimised could bring the dialog back minimised; clearing that one flag
    // leaves others, such as maximised, as loaded.
    if (Form && Form->windowState() & Qt::WindowMinimized)
        Form->setWindowState(Form->windowState() & ~Qt::WindowMinimized);
    if (ComponentState) ComponentState->Load();
}

// Each director is dropped after saving, so a second call saves nothing again. The destructor of
// this class does not call it.
void TddBASEModuleRvw::FinalizeFormState() {
    ::framework::bo::LogLine(QStringLiteral("TddBASEModuleRvw"), QStringLiteral("FinalizeFormState BEGIN"));
    if (FormState) {
        FormState->Save();
        FormState.reset();
    }
    if (ComponentState) {
        ComponentState->Save();
        ComponentState.reset();
    }
    ::framework::bo::LogLine(QStringLiteral("TddBASEModuleRvw"), QStringLiteral("FinalizeFormState END"));
}

// Tab texts and buttons are translated at once, while the contents of the pages wait for
// OnTabChange. Resetting the flags makes each page count as untranslated again.
void TddBASEModuleRvw::InitializeFormCaptions() {
    if (!Form) return;
    QTabWidget* pc = Form->pgcPseudoForms;
    TabTranslated.assign(size_t(pc->count()), false);
    for (int i = 0; i < pc->count(); ++i) pc->setTabText(i, ::framework::GetLanguageStringDLL(pc->tabText(i)));
    for (QPushButton* b : {Form->btnCancel, Form->btnApply, Form->btnOk, Form->btnHelp})
        b->setText(::framework::GetLanguageStringDLL(b->text()));
    Form->setWindowTitle(::framework::GetLanguageStringDLL(Form->windowTitle()));
}

void TddBASEModuleRvw::TranslatePage(QWidget* page) { ::framework::AssignObjectProperties(page); }

void TddBASEModuleRvw::OnTabChange(QObject*) {
    if (!Form) return;
    QTabWidget* pc = Form->pgcPseudoForms;
    const int i = pc->currentIndex();
    if (i < 0) return;
    // Tabs may have been added since the flags were set: with 3 flags and 5 tabs the vector grows
    // to 5, the old flags stay and the two new ones are false. Flags go by tab index, not by page.
    if (TabTranslated.size() < size_t(pc->count())) TabTranslated.resize(size_t(pc->count()), false);
    if (TabTranslated[size_t(i)]) return;
    TranslatePage(pc->widget(i));
    // Set after the translation, so a page whose translation threw is tried again next time.
    TabTranslated[size_t(i)] = true;
}

// The filter runs before the form is shown; if it throws, the error is reported, the form is not
// shown and the answer is false.
bool TddBASEModuleRvw::DirectModeless() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ExecuteFilter();
        // Set by this way of showing alone: DirectFakeModal and DirectModal see the end through
        // WaitUntilHidden and exec().
        Form->OnClose = [this] { OnFormClose(); };
        Form->show();
        return true;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// mrOK says that the dialog was shown and has been hidden again, not which button or key ended it.
int TddBASEModuleRvw::DirectFakeModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ExecuteFilter();
        Form->show();
        Form->raise();
        WaitUntilHidden(Form);
        return ::framework::bo::mrOK;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

int TddBASEModuleRvw::DirectModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ExecuteFilter();
        return Form->exec() == QDialog::Accepted ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

bool TddBASEModuleRvw::CloseModeless() {
    // Pending events run from the main loop; nothing is pumped here.
    ReadyToClose = true;
    return true;
}

// Exceptions end here, so a failing status display cannot abort the work it reports on.
void TddBASEModuleRvw::SetStatusBar(const QString& text, bool busy) {
    try {
        if (!Form) return;
        Form->Panel0->setText(text);
        if (WaitingProgress) {
            if (busy) {
                WaitingProgress->show();
                WaitingProgress->Start();
            } else {
                WaitingProgress->Stop();
                WaitingProgress->hide();
            }
        }
        Form->fcStatusBar1->setVisible(true);
    } catch (const std::exception&) {
    }
}

// The page property Tag steers the menu: 99 keeps the page out, 77 lists it greyed, and a page
// without the property reads as 0 and gets an ordinary item.
void TddBASEModuleRvw::CreatePopupItems() {
    if (!Form || !PopupDirector) return;
    PopupDirector->Clear();
    QTabWidget* pc = Form->pgcPseudoForms;
    for (int n = 0; n < pc->count(); ++n) {
        QWidget* page = pc->widget(n);
        const int tag = page->property("Tag").toInt();
        if (tag == 99) continue;
        // The name carries the tab index, since skipped pages make menu positions differ from it.
        // With three tabs and the middle one tagged 99, the items are i0 and i2.
        const QString name = QStringLiteral("i") + QString::number(n);
        PopupDirector->AddItem(name, pc->tabText(n), [this](QObject* s) { OnSelectPopupItem(s); });
        PopupDirector->SetItemCheck(name, pc->isTabVisible(n));
        if (tag == 77) PopupDirector->SetItemEnabled(name, false);
    }
}

void TddBASEModuleRvw::OnContextPopup() { CreatePopupItems(); }

void TddBASEModuleRvw::OnSelectPopupItem(QObject* sender) {
    auto* item = qobject_cast<QAction*>(sender);
    if (!item || !Form) return;
    QTabWidget* pc = Form->pgcPseudoForms;
    int visible = 0;
    for (int i = 0; i < pc->count(); ++i)
        if (pc->isTabVisible(i)) ++visible;
    bool ok = false;
    // Drops the leading i and reads the tab index back, so i2 gives 2. The range is checked
    // because the tabs may have changed since the menu was built.
    const int page = item->objectName().mid(1).toInt(&ok);
    if (!ok || page < 0 || page >= pc->count()) return;
    // Refuses only to hide the last visible tab: with one tab visible, choosing that tab fails,
    // while choosing a hidden one goes on and shows it.
    if (visible < 2 && pc->isTabVisible(page)) {
        ::framework::bo::ShowError(QStringLiteral("At least one tab must be visible"));
        return;
    }
    pc->setTabVisible(page, !pc->isTabVisible(page));
}

bool TddBASEModuleRvw::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Delete:
        OnTabDelete();
        break;
    case Qt::Key_F1:
        ExecuteHelpFile();
        break;
    case Qt::Key_F5:
        // OnTabChange in this class acts only on a page not yet translated; an override decides
        // what else F5 does.
        OnTabChange(Form ? Form->pgcPseudoForms : nullptr);
        break;
    default:
        break;
    }
    return false; // the key is passed on unchanged
}

bool TddBASEModuleRvw::OnFormKeyDown(int key, Qt::KeyboardModifiers m) {
    if ((m & Qt::ShiftModifier) && (m & Qt::ControlModifier) && key == Qt::Key_D) {
        ExecuteDebug();
        return true;
    }
    return false;
}

void TddBASEModuleRvw::ExecuteDebug() {
    ::framework::Common().GUI.MemoDialog(
        {QStringLiteral("DEBUGGING INFORMATION"), QStringLiteral("---------------------"),
         QStringLiteral("ObjectCount_TBASEQuery = 0"),
         QStringLiteral("ObjectCount_TABSTRACTObject = ") + QString::number(::framework::bo::ObjectCount_TABSTRACTObject())},
        true);
}

void TddBASEModuleRvw::OnFormActivate() {
    if (Form) Form->raise();
}

} // namespace modules::framework
