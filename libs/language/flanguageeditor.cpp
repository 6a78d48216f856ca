/*
 * Runs the editor window for default and translated strings, with two small forms that feed it new
 * strings and new languages. Rows go from the language database into all_, are filtered and sorted
 * into visible_, and are drawn as grid items that point back into visible_ by index. String edits
 * wait in pending_ until OK sends them to SetLanguageString or Cancel drops them, while a new
 * language is inserted at once and deleted again on Cancel. CurrentLanguageID steers loading: 0
 * means no known language, and -1 makes the next PopulateGrid load the rows again.
 */
#include "libs/language/flanguageeditor.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/language/languagedb.h"
#include "libs/language/languagelookup.h"

#include "corvixversion.h"
#include "platform/cp1252.h"

namespace language {

namespace {

// The one editor window, made on the first DialogInvokeHandleClerk and then reused. It is null
// before that and after FreeLanguageEditor.
TLanguageEditorDialog* editor = nullptr;

// An "&" of a stored text that is an accelerator's; a text's own "&" shows.
int ampersandPos(const QString& s) { return int(AcceleratorPosition(s)) + 1; }

QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton* button(const char* name, const char* text, const char* hint, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QLatin1String(name));
    if (hint) b->setToolTip(QString::fromLatin1(hint));
    return b;
}

// Lines up the middle of the widget with the middle of the free screen area. On a free area of
// 1920 by 1080 at 0,0 a window of 702 by 471 moves to 959 - 350 = 609 and 539 - 235 = 304. Without
// a primary screen the widget stays where it is.
void centre(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) w->move(s->availableGeometry().center() - w->rect().center());
}

// Texts handed to the exports: empty as null.
QByteArray exportText(const QString& s) { return platform::toCp1252(s); }
// The pointer leads into the array given, so the caller must keep that array in a variable until
// the export has returned. SaveChanges and TestGetString hold theirs in locals for this reason.
const char* orNull(const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); }

} // namespace

// ------------------------------------------------------------------ editor

TLanguageEditorDialog::TLanguageEditorDialog() {
    setObjectName(QStringLiteral("LanguageEditorDialog"));
    resize(702, 471);
    setWindowTitle(QStringLiteral("Language Editor (v%1.0)").arg(QStringLiteral(CORVIX_VERSION_TEXT)));

    auto* outer = new QVBoxLayout(this);
    pagLanguageEditor = new QTabWidget(this);
    pagLanguageEditor->setObjectName(QStringLiteral("pagLanguageEditor"));
    outer->addWidget(pagLanguageEditor);

    auto* tabStringEditor = new QWidget;
    tabStringEditor->setObjectName(QStringLiteral("tabStringEditor"));
    auto* page = new QVBoxLayout(tabStringEditor);
    auto* grpGet = new QGroupBox(QStringLiteral("Filters"), tabStringEditor);
    grpGet->setObjectName(QStringLiteral("grpGet"));
    QFont bold = grpGet->font();
    bold.setBold(true);
    grpGet->setFont(bold);
    grpGet->setFixedHeight(65);
    auto* filters = new QHBoxLayout(grpGet);
    filters->addWidget(label("lblGetLanguage", "Language:", grpGet));
    cmbGetLanguage = new QComboBox(grpGet);
    cmbGetLanguage->setObjectName(QStringLiteral("cmbGetLanguage"));
    cmbGetLanguage->setEditable(true);
    // Enter in the box must not add the typed text to the list; names get there through
    // FillLanguageList and AddLanguage, which go by the database.
    cmbGetLanguage->setInsertPolicy(QComboBox::NoInsert);
    cmbGetLanguage->setToolTip(QStringLiteral("Select a language to display."));
    filters->addWidget(cmbGetLanguage);
    filters->addWidget(label("lblGetString", "String:", grpGet));
    edtGetString = new QLineEdit(grpGet);
    edtGetString->setObjectName(QStringLiteral("edtGetString"));
    edtGetString->setToolTip(QStringLiteral(
        "Filter the strings below by entering part of a string.  The filtering is case sensitive."));
    filters->addWidget(edtGetString);
    page->addWidget(grpGet);

    griResults = new QTreeWidget(tabStringEditor);
    griResults->setObjectName(QStringLiteral("griResults"));
    griResults->setRootIsDecorated(false);
    griResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    griResults->setEditTriggers(QAbstractItemView::AllEditTriggers);
    griResults->setToolTip(QStringLiteral(
        "This displays the default English strings and the translated strings in the selected language.  The "
        "translated strings may be edited by selecting the desired string."));
    griResults->setHeaderLabels({QStringLiteral("Default String"), QStringLiteral("Translated String"),
                                 QStringLiteral("ID"), QStringLiteral("LanguageID"), QStringLiteral("DefaultPos"),
                                 QStringLiteral("TranslatedPos")});
    griResults->setColumnWidth(0, 300);
    griResults->setColumnWidth(1, 328);
    // The ID, the language and the two accelerator positions travel with each item but are not
    // shown.
    for (int c = 2; c < 6; ++c) griResults->setColumnHidden(c, true);
    page->addWidget(griResults);

    auto* adds = new QHBoxLayout;
    btnAddString = button("btnAddString", "Add &Default String...", "Add a new string to the list.", tabStringEditor);
    // Stays off until PopulateGrid sees a language name in the box.
    btnAddString->setEnabled(false);
    btnAddLanguage = button("btnAddLanguage", "Add &Language...", nullptr, tabStringEditor);
    adds->addWidget(btnAddString);
    adds->addWidget(btnAddLanguage);
    adds->addStretch();
    page->addLayout(adds);
    pagLanguageEditor->addTab(tabStringEditor, QStringLiteral("Language Editor"));

    auto* tabTimeTesting = new QWidget;
    tabTimeTesting->setObjectName(QStringLiteral("tabTimeTesting"));
    auto* timing = new QVBoxLayout(tabTimeTesting);
    auto field = [&](const char* labelName, const char* text, const char* editName) {
        timing->addWidget(label(labelName, text, tabTimeTesting));
        auto* e = new QLineEdit(tabTimeTesting);
        e->setObjectName(QLatin1String(editName));
        e->setReadOnly(true);
        timing->addWidget(e);
        return e;
    };
    edtTotalRecords = field("lblTotalRecords", "Number of records retrieved:", "edtTotalRecords");
    edtTotalTime = field("lblTotalTime", "Time taken for retrieval (ms):", "edtTotalTime");
    edtAverageTime = field("lblAverageTime", "Average time taken per record (ms):", "edtAverageTime");
    auto* btnTimeTesting =
        button("btnTimeTesting", "Retrieve all strings currently displayed in the list", nullptr, tabTimeTesting);
    timing->addWidget(btnTimeTesting);
    staTiming = new QStatusBar(tabTimeTesting);
    staTiming->setObjectName(QStringLiteral("staTiming"));
    timing->addWidget(staTiming);
    pagLanguageEditor->addTab(tabTimeTesting, QStringLiteral("Timing"));
    // The timing tab is built and connected in full but kept hidden. The index 1 relies on the
    // order of the two addTab calls.
    pagLanguageEditor->setTabVisible(1, false);
    pagLanguageEditor->setCurrentIndex(0);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOK = button("btnOK", "&OK", "Commit the changes that have been made and exit the dialog.", this);
    btnCancel = button("btnCancel", "&Cancel", "Cancel all changes that have been made and exit the dialog.", this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    outer->addLayout(bottom);

    // The slots are connected once the widgets exist, so nothing done while building the window
    // runs them. The box is editable, so its text changes with each key typed and PopulateGrid
    // runs each time.
    connect(cmbGetLanguage, &QComboBox::currentTextChanged, this, [this] { PopulateGrid(); });
    connect(edtGetString, &QLineEdit::textChanged, this, [this] { FilterGrid(); });
    connect(griResults, &QTreeWidget::itemChanged, this, &TLanguageEditorDialog::cellChanged);
    connect(btnAddString, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(btnAddLanguage, &QPushButton::clicked, this, [this] { AddLanguageRecord(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { SaveChanges(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelChanges(); });
    // The old figures go when the button is pressed, before the click starts a new run.
    connect(btnTimeTesting, &QPushButton::pressed, this, [this] {
        edtTotalRecords->clear();
        edtTotalTime->clear();
        edtAverageTime->clear();
    });
    connect(btnTimeTesting, &QPushButton::clicked, this, [this] { TestGetString(); });

    // Each direct use of the database in this dialog is made under ModuleLock, and this one
    // follows the same rule.
    std::lock_guard lk(ModuleLock());
    OpenLanguageDatabase();
    centre(this);
}

TLanguageEditorDialog::~TLanguageEditorDialog() {
    // The two forms are created without a parent, so Qt does not delete them along with this
    // window. They also keep a reference to it and must not outlive it. Either pointer may be null
    // if its form was not opened.
    delete addString_;
    delete addLanguage_;
}

// Brings the reused window back to a fresh state before each showing. The order matters: the rows
// and pending texts are emptied first, then FillLanguageList settles the name in the box, and
// PopulateGrid loads the rows for that name.
void TLanguageEditorDialog::PrepareDialog() {
    pagLanguageEditor->setCurrentIndex(0);
    {
        // Clearing the filter would otherwise run FilterGrid on the rows of the last showing.
        const QSignalBlocker b(edtGetString);
        edtGetString->clear();
    }
    all_.clear();
    visible_.clear();
    pending_.clear();
    showVisible();
    edtTotalRecords->clear();
    edtTotalTime->clear();
    edtAverageTime->clear();
    // An edit leaves -1 behind, which names no language. Falling back to ID 1 gives
    // FillLanguageList a language to look for.
    if (CurrentLanguageID == -1) CurrentLanguageID = 1;
    FillLanguageList();
    PopulateGrid();
}

// Refills the language box from the database and picks the language whose ID is in
// CurrentLanguageID. If no row has that ID, the text that stood in the box is put back.
void TLanguageEditorDialog::FillLanguageList() {
    std::lock_guard lk(ModuleLock());
    DBStruct& db = OpenLanguageDatabase();
    QStringList names;
    QString chosen;
    bool choose = false;
    db.select(QStringLiteral("SELECT ID, Name FROM LanguagesTable"), {}, [&](platform::LocalQuery& q) {
        const QString name = TrimText(q.field(1).toString());
        names << name;
        if (CurrentLanguageID != -1 && q.field(0).toInt() == CurrentLanguageID) {
            chosen = name;
            choose = true;
            // With the name found, the ID is reset so that PopulateGrid sees a difference and
            // loads the rows. With CurrentLanguageID at 3, the name of language 3 is chosen, the
            // field becomes -1, and PopulateGrid then finds 3 again and reloads.
            CurrentLanguageID = -1;
        }
    });
    names.sort(Qt::CaseInsensitive);
    // Emptying and refilling the box changes its text several times. Unblocked, that would run
    // PopulateGrid in the middle of the rebuild, with the lock held.
    const QSignalBlocker b(cmbGetLanguage);
    // Must be read before clear(), which also empties the edit line.
    const QString before = cmbGetLanguage->currentText();
    cmbGetLanguage->clear();
    cmbGetLanguage->addItems(names);
    cmbGetLanguage->setCurrentIndex(-1);
    cmbGetLanguage->setEditText(choose ? chosen : before);
}

// Resolves the name in the box to a language ID and loads that language's rows if the ID differs
// from CurrentLanguageID; the filter is applied in either case. While a name is being typed, a
// part that matches no language gives 0 and an empty grid, and the full name then triggers a load.
void TLanguageEditorDialog::PopulateGrid() {
    std::lock_guard lk(ModuleLock());
    const QString name = TrimText(cmbGetLanguage->currentText());
    btnAddString->setEnabled(!name.isEmpty());
    bool reload = false;
    DBStruct& db = OpenLanguageDatabase();
    if (!name.isEmpty()) {
        int id = 0;
        db.select(QStringLiteral("SELECT ID FROM LanguagesTable WHERE Name = :name"), {{QStringLiteral("name"), name}},
                  [&](platform::LocalQuery& q) {
                      // If several rows share the name, the first one returned counts.
                      if (id == 0) id = q.field(0).toInt();
                  });
        if (id == 0) {
            CurrentLanguageID = 0;
        } else if (id != CurrentLanguageID) {
            CurrentLanguageID = id;
            reload = true;
        }
    } else {
        CurrentLanguageID = 0;
    }
    if (reload) {
        all_.clear();
        // The outer join keeps default strings that have no translation in this language; their
        // translated text comes back empty.
        db.select(QStringLiteral("SELECT DS.ID, DS.String, LS.String FROM DefaultStringsTable DS "
                                 "LEFT OUTER JOIN LanguageStringsTable LS ON LS.ID = DS.ID AND LS.LanguageID = :language "
                                 "ORDER BY DS.ID"),
                  {{QStringLiteral("language"), CurrentLanguageID}}, [&](platform::LocalQuery& q) {
                      Row r;
                      r.ID = q.field(0).toInt();
                      r.DefaultString = q.field(1).toString();
                      r.TranslatedString = q.field(2).toString();
                      // An untranslated string shows its default text as a starting point. This
                      // happens before the pending texts are laid over, so a pending default does
                      // not change the translation shown.
                      if (r.TranslatedString.isEmpty()) r.TranslatedString = r.DefaultString;
                      r.LanguageID = CurrentLanguageID;
                      // The newest pending texts of this string lie over the loaded ones.
                      bool tookDefault = false, tookTranslation = false;
                      // Walks from the newest entry back, so the first match for each column wins.
                      // If string 12 was translated as "Beleg" and then as "Bon", the row shows
                      // "Bon". The walk stops once both columns are settled.
                      for (auto p = pending_.crbegin(); p != pending_.crend() && !(tookDefault && tookTranslation);
                           ++p) {
                          if (p->TempID != r.ID) continue;
                          // Language 0 in a pending entry marks a change to the default string
                          // itself, whatever language is being shown.
                          if (p->TempLanguageID == 0 && !tookDefault) {
                              r.DefaultString = p->TempString;
                              tookDefault = true;
                          } else if (p->TempLanguageID == r.LanguageID && !tookTranslation) {
                              r.TranslatedString = p->TempString;
                              tookTranslation = true;
                          }
                      }
                      r.DefaultPos = ampersandPos(r.DefaultString);
                      r.TranslatedPos = ampersandPos(r.TranslatedString);
                      all_ << r;
                  });
        // Pending new strings: numbers no loaded row holds, in the order they
        // were added.
        const auto loaded = all_.size();
        // Only the first "loaded" rows came from the database; rows appended here follow them.
        // With 40 as the highest stored number, a new string 41 and its translation are two
        // pending entries, but the second finds the row made by the first, so they share one row.
        for (const Pending& p : pending_) {
            auto holds = [&](const Row& r) { return r.ID == p.TempID; };
            if (std::any_of(all_.begin(), all_.begin() + loaded, holds)) continue;
            auto row = std::find_if(all_.begin() + loaded, all_.end(), holds);
            if (row == all_.end()) {
                all_ << Row{};
                // Appending can move the list's storage, so the iterator is taken afresh after it.
                row = all_.end() - 1;
            }
            if (p.TempLanguageID == 0) row->DefaultString = p.TempString;
            if (p.TempLanguageID == CurrentLanguageID) row->TranslatedString = p.TempString;
            row->ID = p.TempID;
            row->LanguageID = CurrentLanguageID;
            row->DefaultPos = ampersandPos(row->DefaultString);
            row->TranslatedPos = ampersandPos(row->TranslatedString);
        }
        // The accelerator marks are cut out last, because the positions had to be measured on
        // texts that still held them. Positions count from 1 and 0 means none: "Save &As" has
        // position 6, so the character at index 5 goes and "Save As" is shown.
        for (Row& r : all_) {
            if (r.DefaultPos > 0 && r.DefaultPos <= r.DefaultString.size()) r.DefaultString.remove(r.DefaultPos - 1, 1);
            if (r.TranslatedPos > 0 && r.TranslatedPos <= r.TranslatedString.size())
                r.TranslatedString.remove(r.TranslatedPos - 1, 1);
        }
    }
    FilterGrid();
}

// Rebuilds visible_ from all_ without touching the database. Both sides are put in upper case, so
// case does not matter, and a match in either column keeps the row. An empty filter keeps them
// all.
void TLanguageEditorDialog::FilterGrid() {
    visible_.clear();
    if (CurrentLanguageID != 0) {
        const QString filter = TrimText(edtGetString->text()).toUpper();
        for (const Row& r : all_)
            if (filter.isEmpty() || r.DefaultString.toUpper().contains(filter) ||
                r.TranslatedString.toUpper().contains(filter))
                visible_ << r;
        // Rows with equal default texts keep their order from all_, where loaded rows stand by ID.
        std::stable_sort(visible_.begin(), visible_.end(), [](const Row& a, const Row& b) {
            return a.DefaultString.compare(b.DefaultString, Qt::CaseInsensitive) < 0;
        });
    }
    showVisible();
}

void TLanguageEditorDialog::showVisible() {
    // Without the blocker, changes to the items here could reach cellChanged as if the user had
    // typed them.
    const QSignalBlocker b(griResults);
    griResults->clear();
    for (int i = 0; i < visible_.size(); ++i) {
        const Row& r = visible_[i];
        auto* item = new QTreeWidgetItem({r.DefaultString, r.TranslatedString, QString::number(r.ID),
                                          QString::number(r.LanguageID), QString::number(r.DefaultPos),
                                          QString::number(r.TranslatedPos)});
        // The index into visible_ is how cellChanged finds the row again, so visible_ must not be
        // reordered without drawing the grid anew.
        item->setData(0, Qt::UserRole, i);
        // The flag covers the whole item, not one column, so the default column can be typed in as
        // well; cellChanged puts its text back.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        griResults->addTopLevelItem(item);
    }
}

// Takes a finished cell edit. A new translation goes into visible_ and on to NodeEdited, while
// text typed over a default string is replaced by the stored one.
void TLanguageEditorDialog::cellChanged(QTreeWidgetItem* item, int column) {
    const int row = item->data(0, Qt::UserRole).toInt();
    if (row < 0 || row >= visible_.size()) return;
    if (column == 1) {
        visible_[row].TranslatedString = item->text(1);
        TranslatedChanged = true;
    } else if (column == 0) {
        // The default column shows the loaded text only.
        const QSignalBlocker b(griResults);
        item->setText(0, visible_[row].DefaultString);
        return;
    } else {
        return;
    }
    NodeEdited(row);
}

// Turns the row's change into a pending entry; the two flags say which column changed, and the
// default one takes precedence. A row whose default string is blank is refused with a message and
// queues nothing. The flags are cleared on every path, so one edit cannot be counted again with
// the next.
void TLanguageEditorDialog::NodeEdited(int visibleRow) {
    if ((DefaultChanged || TranslatedChanged) && visibleRow >= 0 && visibleRow < visible_.size()) {
        const Row& r = visible_[visibleRow];
        if (TrimText(r.DefaultString).isEmpty()) {
            showError(QStringLiteral("A default string must be entered"));
        } else {
            if (DefaultChanged)
                pending_ << Pending{r.ID, r.DefaultString, 0, QString()};
            else
                pending_ << Pending{r.ID, r.TranslatedString, r.LanguageID, cmbGetLanguage->currentText()};
            // The rows in all_ do not hold this edit yet. With -1 here the next PopulateGrid loads
            // them again and lays the pending text over them.
            CurrentLanguageID = -1;
        }
    }
    DefaultChanged = false;
    TranslatedChanged = false;
}

// Replays the pending entries from oldest to newest, so of two edits to one text the later is sent
// last. An entry for a default string carries no language name and passes null for it.
void TLanguageEditorDialog::SaveChanges() {
    for (const Pending& p : pending_) {
        const QByteArray text = exportText(p.TempString);
        const QByteArray lang = exportText(p.TempLanguage);
        SetLanguageString(nullptr, p.TempID, orNull(text), orNull(lang));
    }
    // Forgetting the names keeps the new languages in the database, since a later Cancel deletes
    // what is still listed here.
    AddedLanguages.clear();
    pending_.clear();
    hide();
}

// Pending strings were not written, so dropping the list is enough for them. Languages were
// inserted when they were added and have to be deleted by name.
void TLanguageEditorDialog::CancelChanges() {
    {
        std::lock_guard lk(ModuleLock());
        DBStruct& db = OpenLanguageDatabase();
        for (const QString& name : AddedLanguages)
            db.database().exec(QStringLiteral("DELETE FROM LanguagesTable WHERE Name = ?"), {name});
    }
    AddedLanguages.clear();
    pending_.clear();
    hide();
}

void TLanguageEditorDialog::AddRecord() {
    // Made on first use and kept, so later calls show the same form again.
    if (!addString_) addString_ = new TAddStringDialog(*this);
    addString_->show();
    addString_->raise();
}

void TLanguageEditorDialog::AddLanguageRecord() {
    if (!addLanguage_) addLanguage_ = new TAddLanguageDialog(*this);
    addLanguage_->show();
    addLanguage_->raise();
}

int TLanguageEditorDialog::nextNewStringID() {
    // After every stored number and every new string still pending, so a new
    // string never takes the number of an existing one.
    std::lock_guard lk(ModuleLock());
    int highest = OpenLanguageDatabase().maximumID(QLatin1String(DefaultStringsTable));
    for (const Pending& p : pending_) highest = std::max(highest, p.TempID);
    // With 40 as the highest stored number and 41 already pending, the next new string gets 42.
    return highest + 1;
}

// Adds the row at the end of the grid and queues it through NodeEdited, just like an edit. The row
// must be in visible_ first, because NodeEdited reads it from there by index. DefaultChanged is
// set by hand, as no cell edit sets it.
void TLanguageEditorDialog::AddDefaultString(const QString& text) {
    Row r;
    r.DefaultString = text;
    r.ID = nextNewStringID();
    r.LanguageID = CurrentLanguageID;
    visible_ << r;
    showVisible();
    DefaultChanged = true;
    NodeEdited(int(visible_.size()) - 1);
}

// Inserts the language if its name is new. The result is false only when the name is refused for
// its length: 16 characters pass and 17 do not. A name that already exists also gives true, so the
// form asking for it can close.
bool TLanguageEditorDialog::AddLanguage(const QString& name, bool limitLength) {
    if (limitLength && name.size() > 16) {
        showError(QStringLiteral("The language name must be less than 17 characters long."));
        return false;
    }
    std::lock_guard lk(ModuleLock());
    DBStruct& db = OpenLanguageDatabase();
    int id = 0;
    db.select(QStringLiteral("SELECT ID FROM LanguagesTable WHERE Name = :name"), {{QStringLiteral("name"), name}},
              [&](platform::LocalQuery& q) {
                  if (id == 0) id = q.field(0).toInt();
              });
    if (id == 0) {
        db.database().exec(QStringLiteral("INSERT INTO LanguagesTable (ID, Name) VALUES (?, ?)"),
                           {db.maximumID(QLatin1String(LanguagesTable)) + 1, name});
        AddedLanguages << name;
        // The first item added to an empty box becomes its current one and replaces the text. The
        // old text is put back, and the blocker keeps PopulateGrid from running on the way.
        const QSignalBlocker b(cmbGetLanguage);
        const QString text = cmbGetLanguage->currentText();
        cmbGetLanguage->addItem(name);
        cmbGetLanguage->setEditText(text);
    } else {
        CurrentLanguageID = id;
    }
    return true;
}

// Adds the language typed in the box itself, without the length limit. PopulateGrid comes second
// so that it finds the row just inserted.
void TLanguageEditorDialog::NewLanguage() {
    AddLanguage(TrimText(cmbGetLanguage->currentText()), false);
    PopulateGrid();
}

// Looks up every row now in the grid and discards the texts; only the count and time kept by the
// look-up module matter. The counters must be reset first, or earlier look-ups would be included.
void TLanguageEditorDialog::TestGetString() {
    staTiming->showMessage(QStringLiteral("Calculating the time for retrieval..."));
    ResetCounters();
    const QByteArray lang = exportText(cmbGetLanguage->currentText());
    for (const Row& r : visible_) {
        const QByteArray text = exportText(r.DefaultString);
        GetLanguageString(nullptr, orNull(text), orNull(lang));
    }
    const int count = GetCounter();
    const double time = GetTimer();
    edtTotalRecords->setText(QString::number(count));
    edtTotalTime->setText(QString::number(time, 'g', 15));
    // Zero look-ups give "0" instead of a division by zero. Otherwise 50 look-ups in 12.5 ms show
    // 0.25.
    edtAverageTime->setText(visible_.isEmpty() || count == 0 ? QStringLiteral("0")
                                                              : QString::number(time / count, 'g', 15));
    staTiming->clearMessage();
}

void TLanguageEditorDialog::showError(const QString& text) {
    // Shown without a nested event loop: the box closes itself with OK.
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("LanguageEditorError"));
    // Nothing here keeps a pointer to the box, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// --------------------------------------------------------- companion forms

TAddStringDialog::TAddStringDialog(TLanguageEditorDialog& editor) : QWidget(nullptr, Qt::Dialog), editor_(editor) {
    setObjectName(QStringLiteral("AddStringDialog"));
    setWindowTitle(QStringLiteral("Add New Default String"));
    resize(332, 89);
    auto* l = new QVBoxLayout(this);
    auto* lbl = label("lblString", "String:", this);
    lbl->setToolTip(QStringLiteral("Add a new default English string to the database."));
    l->addWidget(lbl);
    edtString = new QLineEdit(this);
    edtString->setObjectName(QStringLiteral("edtString"));
    edtString->setToolTip(QStringLiteral("English string to the database."));
    l->addWidget(edtString);
    auto* row = new QHBoxLayout;
    auto* cancel = button("btnCancel", "Cancel", "Close the window and don't save the string to the database.", this);
    auto* ok = button("btnOK", "OK", "Add the string to the database if it doesn't already exist.", this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    l->addLayout(row);
    // Tab goes from the text to Cancel and then to OK, the reverse of the order in which the
    // buttons stand.
    setTabOrder(edtString, cancel);
    setTabOrder(cancel, ok);
    connect(ok, &QPushButton::clicked, this, [this] { OKString(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelString(); });
    centre(this);
}

// A blank text adds nothing, but the form still closes. The line is cleared because the same form
// is shown again next time.
void TAddStringDialog::OKString() {
    const QString text = TrimText(edtString->text());
    if (!text.isEmpty()) editor_.AddDefaultString(text);
    edtString->clear();
    hide();
}

void TAddStringDialog::CancelString() {
    edtString->clear();
    hide();
}

TAddLanguageDialog::TAddLanguageDialog(TLanguageEditorDialog& editor)
    : QWidget(nullptr, Qt::Dialog), editor_(editor) {
    setObjectName(QStringLiteral("AddLanguageDialog"));
    setWindowTitle(QStringLiteral("Add New Language"));
    resize(340, 123);
    move(30, 724);
    auto* l = new QVBoxLayout(this);
    auto* lbl = label("lblLanguage", "Language:", this);
    lbl->setToolTip(QStringLiteral("Add a new language to the database."));
    l->addWidget(lbl);
    edtLanguage = new QLineEdit(this);
    edtLanguage->setObjectName(QStringLiteral("edtLanguage"));
    edtLanguage->setToolTip(QStringLiteral("Add a new language to the database."));
    l->addWidget(edtLanguage);
    auto* row = new QHBoxLayout;
    auto* ok = button("btnOK", "OK", "Add the language to the database if it doesn't already exist.", this);
    auto* cancel =
        button("btnCancel", "Cancel", "Close the window and don't save the language to the database.", this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    l->addLayout(row);
    setTabOrder(edtLanguage, ok);
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OKLanguage(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelLanguage(); });
}

void TAddLanguageDialog::OKLanguage() {
    // If the name is refused, the form stays open with its text, so it can be shortened and tried
    // again.
    if (!editor_.AddLanguage(TrimText(edtLanguage->text()))) return;
    edtLanguage->clear();
    hide();
}

void TAddLanguageDialog::CancelLanguage() {
    edtLanguage->clear();
    hide();
}

// ------------------------------------------------------------ module entry

void DialogInvokeHandleClerk(uintptr_t, int32_t) {
    // Widgets need a running application object, so without one the call does nothing. Neither
    // argument is used.
    if (!QApplication::instance()) return;
    if (!editor) editor = new TLanguageEditorDialog;
    editor->PrepareDialog();
    editor->show();
    editor->raise();
    editor->activateWindow();
}

// Gives null until the window has been opened, so callers must check.
TLanguageEditorDialog* LanguageEditor() { return editor; }

void FreeLanguageEditor() {
    // Widgets cannot outlive the application; at process end the system
    // takes what is left.
    if (editor && QApplication::instance()) delete editor;
    // Cleared even when nothing was deleted, so that the next call to open the window builds a new
    // one.
    editor = nullptr;
}

} // namespace language
