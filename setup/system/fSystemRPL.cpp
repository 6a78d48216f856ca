// The RPL pages of "System Setup" (export, import, site export) and the
// activity-window journal viewer. The pages gather the operator's choices,
// run the exchange with the dialog locked, and keep the last file names in
// the settings store ("System Settings") and the recent lists with the
// dialog's form state.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "services/registry.h"
#include "setup/system/fSystem.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplimport.h"
#include "tillstore/attacheddata.h"
#include "tillstore/datedfiles.h"
#include "tillstore/daterecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/tillrecords.h"

using platform::TranslateText;

namespace setup::system {

using tillstore::StoreKind;

namespace {

// The check boxes of one page, in the order of the section flags.
struct SectionBoxes {
    std::array<QCheckBox*, rpl::SectionCount> box{};
    // Reads the boxes as they stand at the call. Every slot is dereferenced, so the struct has to
    // come from sectionGroup(), which fills them all.
    rpl::RplSections sections() const {
        rpl::RplSections s{};
        for (int i = 0; i < rpl::SectionCount; ++i) s[size_t(i)] = box[size_t(i)]->isChecked();
        return s;
    }
};

// Object-name suffix and caption of each section's box, in flag order.
constexpr struct {
    // Entry i here belongs to flag i of RplSections: moving an entry would tie its caption to
    // another section without any error. The suffix ends the box's object name, so "chkEx" and
    // "Stock" give "chkExStock".
    const char* suffix;
    const char* caption;
} SectionCaptions[rpl::SectionCount] = {{"Keypad", "&Keypad"}, {"Stock", "&Stock"},       {"PLU", "&PLU"},
                                   {"Clerk", "&Clerk"},   {"Member", "&Member"},     {"Tax", "Ta&x"},
                                   {"Category", "Cat&egory"}, {"Area", "&Location"}, {"Till", "&Till"},
                                   {"Prompt", "S&ystem"}};

// The key in the user's settings store that holds the recent lists, one value per edit.
QString formStateKey() { return QString::fromLatin1(components::FormsKey) + QStringLiteral("\\TfrmSystem"); }

// Adds a name to the drop-down list unless it is empty or already there. The match respects case,
// so "a.rpl" and "A.RPL" are two entries.
void joinRecent(QComboBox* edit, const QString& text) {
    if (text.isEmpty()) return;
    if (edit->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) edit->addItem(text);
}

// Sets the visible name and sees to it that the list has it too. An empty text blanks the edit and
// adds nothing.
void setEditText(QComboBox* edit, const QString& text) {
    edit->setEditText(text);
    joinRecent(edit, text);
}

// One page object for four tabs. The tabs share the file-name row and the recent lists, and the
// three exchanges share locked(). Build() creates the controls, FillAtCreation() loads names and
// choices into them, and Close() writes the names back.
class RplPages : public SystemPage {
public:
    explicit RplPages(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {8}; }

    // The tab handed in is not used; the four pages are fetched from the dialog.
    void Build(QWidget*) override {
        buildExport(d_.page(tabRPLExport));
        buildImport(d_.page(tabRPLImport));
        buildSiteExport(d_.page(tabRPLSiteExport));
        buildViewer(d_.page(tabATW));
    }

    // Needs the controls from Build(). The recent lists go in first and keep their stored order;
    // names set afterwards join at the end if they are new.
    void FillAtCreation() override {
        restoreRecent();
        // The viewer starts on the journal named after today's date. viewerReady_ is still false,
        // so setting the name does not read the file yet; Show() does that.
        tillstore::DateRecord today;
        tillstore::GetCurrentDateRecord(today);
        setEditText(txtATWFileName, platform::programFolder() + tillstore::FormatDatedFileName(today, QStringLiteral("atw")));
        const QString section = services::regsection::SystemSettings;
        // In Qt the first item added to an empty box becomes its current text, so restoreRecent()
        // can leave a recent name in an edit. The three exchange edits are blanked before the
        // stored names go in.
        for (QComboBox* e : {txtExFileName, txtImFileName, txtSExFileName}) e->setEditText(QString());
        // The value names cross: "LastSExportFile" keeps the import file and
        // "LastImportFile" the site-export file.
        setEditText(txtExFileName, services::ReadRegString(QStringLiteral("LastExportFile"), section, services::HKEY_LOCAL_MACHINE));
        setEditText(txtImFileName, services::ReadRegString(QStringLiteral("LastSExportFile"), section, services::HKEY_LOCAL_MACHINE));
        setEditText(txtSExFileName, services::ReadRegString(QStringLiteral("LastImportFile"), section, services::HKEY_LOCAL_MACHINE));
        // With nothing stored, each edit falls back to a file in the program folder. If the
        // operator leaves that name, Close() stores it and the next opening finds it as the last
        // file.
        if (txtImFileName->currentText().isEmpty()) setEditText(txtImFileName, platform::programPath(QStringLiteral("Import.RPL")));
        if (txtExFileName->currentText().isEmpty()) setEditText(txtExFileName, platform::programPath(QStringLiteral("Export.RPL")));
        if (txtSExFileName->currentText().isEmpty()) setEditText(txtSExFileName, platform::programPath(QStringLiteral("SExport.RPL")));

        // Each location choice carries its area number as ID. Areas numbered 0 are skipped,
        // because ID 0 belongs to " <None>".
        int32_t cursor;
        const tillstore::ListStruct& areas = s_.live(StoreKind::Area);
        areas.First(cursor);
        while (uint8_t* p = areas.Next(cursor)) {
            const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
            if (a.number() != 0) tillstore::AddComboBoxItem(cbxSExArea, a.name(), a.number());
        }
        tillstore::AddComboBoxItem(cbxSExArea, TranslateText(" <None>"), 0);
        const tillstore::ListStruct& keypads = s_.live(StoreKind::Keypad);
        keypads.First(cursor);
        while (uint8_t* p = keypads.Next(cursor)) {
            // Keypad records are read in place without a record class: the word at offset 0 is the
            // number and the text at offset 3 the name.
            const platform::ByteView k(p, 34);
            if (k.u16(0) != 0) tillstore::AddComboBoxItem(cbxSExKeypad, k.text(3, 20), k.u16(0));
        }
        tillstore::AddComboBoxItem(cbxSExKeypad, TranslateText(" <None>"), 0);
        cbxSExArea->setCurrentIndex(0);
        cbxSExKeypad->setCurrentIndex(0);
        // From here on a change of the journal name opens the file at once.
        viewerReady_ = true;
    }

    // The first showing opens the journal, which spares the dialog's creation the read. Later
    // visits keep what is on view, since openViewer() has set viewerFile_ by then; with an empty
    // name viewerFile_ stays empty and the next visit tries again.
    void Show(const ListItem&) override {
        if (!viewerFile_.isEmpty()) return;
        joinRecent(txtATWFileName, txtATWFileName->currentText());
        openViewer(txtATWFileName->currentText());
    }

    // A value that is already stored is not written again.
    void Close() override {
        // The value names below cross in the same way as in FillAtCreation(). Changing one place
        // without the other would swap the import and site-export names at the next opening.
        const QString section = services::regsection::SystemSettings;
        const auto keep = [&](const char* name, QComboBox* edit) {
            const QString value = edit->currentText();
            if (services::ReadRegString(QString::fromLatin1(name), section, services::HKEY_LOCAL_MACHINE) != value)
                services::WriteRegString(QString::fromLatin1(name), value, section, services::HKEY_LOCAL_MACHINE);
        };
        keep("LastExportFile", txtExFileName);
        keep("LastSExportFile", txtImFileName);
        keep("LastImportFile", txtSExFileName);
        // The recent lists go to the user's own store, while the three last names above are kept
        // for the whole machine.
        saveRecent();
    }

    // The controls are created in Build() and owned by their Qt parents; until then these pointers
    // are null.
    QComboBox *txtExFileName = nullptr, *txtImFileName = nullptr, *txtSExFileName = nullptr, *txtATWFileName = nullptr;
    QComboBox *cbxSExArea = nullptr, *cbxSExKeypad = nullptr;
    QPushButton *btnExAction = nullptr, *chkImAction = nullptr, *btnSExport = nullptr;
    QLabel *lblExResult = nullptr, *lblImResult = nullptr, *lblSExResult = nullptr;
    QPlainTextEdit* mmoATWViewer = nullptr;
    SectionBoxes exportBoxes, importBoxes;

private:
    QComboBox* fileEdit(QWidget* page, QGridLayout* g, int row, const char* name, const char* button,
                        const QString& filter) {
        auto* label = new QLabel(QStringLiteral("&File name"), page);
        auto* edit = new QComboBox(page);
        // The object name is also the value name of the edit's recent list in the user's store, so
        // renaming the control loses the list kept under the old name.
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEditable(true);
        // Pressing Enter on a typed name does not add it to the list; entries come in through
        // joinRecent().
        edit->setInsertPolicy(QComboBox::NoInsert);
        label->setBuddy(edit);
        auto* browse = new QPushButton(QStringLiteral("..."), page);
        browse->setObjectName(QString::fromLatin1(button));
        g->addWidget(label, row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(browse, row, 2);
        QObject::connect(browse, &QPushButton::clicked, page, [this, edit, filter] {
            const QString chosen = choose(edit->currentText(), filter);
            // A cancelled choice comes back empty and leaves the edit as it was.
            if (chosen.isEmpty()) return;
            setEditText(edit, chosen);
        });
        return edit;
    }

    // The boxes belong to the group. The returned struct holds plain pointers to them in flag
    // order, which is what sections() relies on.
    SectionBoxes sectionGroup(QWidget* page, QGridLayout* g, int row, const char* prefix) {
        auto* group = new QGroupBox(QStringLiteral("Include"), page);
        auto* lay = new QGridLayout(group);
        SectionBoxes boxes;
        for (int i = 0; i < rpl::SectionCount; ++i) {
            auto* b = new QCheckBox(QString::fromLatin1(SectionCaptions[i].caption), group);
            b->setObjectName(QString::fromLatin1(prefix) + QString::fromLatin1(SectionCaptions[i].suffix));
            // Two boxes to a row: box 5 goes to row 2, column 1.
            lay->addWidget(b, i / 2, i % 2);
            boxes.box[size_t(i)] = b;
        }
        g->addWidget(group, row, 0, 1, 3);
        return boxes;
    }

    void buildExport(QWidget* page) {
        auto* g = new QGridLayout(page);
        txtExFileName = fileEdit(page, g, 0, "txtExFileName", "ManBackUp", QStringLiteral("RPL files (*.RPL)"));
        exportBoxes = sectionGroup(page, g, 1, "chkEx");
        btnExAction = new QPushButton(QStringLiteral("&Export"), page);
        btnExAction->setObjectName(QStringLiteral("btnExAction"));
        g->addWidget(btnExAction, 2, 2);
        lblExResult = resultLabel(page, g, 3, "lblExResult");
        g->setRowStretch(4, 1);
        QObject::connect(btnExAction, &QPushButton::clicked, page, [this] {
            locked(btnExAction, [this] {
                rpl::RplExportOutcome did;
                // The two zeros stand where the site export passes its location and keypad
                // numbers, and equal its " <None>" choices. The message is built from the outcome
                // in did, not from a return value.
                rpl::ExportRPLFile(txtExFileName->currentText(), exportBoxes.sections(), 0, 0, false, &did);
                tellExport(lblExResult, txtExFileName->currentText(), did);
            });
        });
    }

    void buildImport(QWidget* page) {
        auto* g = new QGridLayout(page);
        txtImFileName = fileEdit(page, g, 0, "txtImFileName", "btnImBrowse", QStringLiteral("RPL files (*.RPL)"));
        importBoxes = sectionGroup(page, g, 1, "chkIm");
        chkImAction = new QPushButton(QStringLiteral("&Import"), page);
        chkImAction->setObjectName(QStringLiteral("chkImAction"));
        g->addWidget(chkImAction, 2, 2);
        lblImResult = resultLabel(page, g, 3, "lblImResult");
        g->setRowStretch(4, 1);
        QObject::connect(chkImAction, &QPushButton::clicked, page, [this] {
            locked(chkImAction, [this] {
                // The dialog's own hold does not stop the run it starts.
                rpl::SetRPLImportsHeld(false);
                // Taken once before the run, so that the import and the message under the button
                // name the same file.
                const QString file = txtImFileName->currentText();
                const bool imported = rpl::ImportRPLFile(&s_.live(StoreKind::Tax), file, importBoxes.sections());
                rpl::SetRPLImportsHeld(true);
                // The refresh follows a failed run as well as a good one. It is still inside
                // locked(), so the pages and the tree stay disabled while they are renewed.
                d_.RefreshAfterImport();
                tell(lblImResult, imported, imported ? TranslateText(QStringLiteral("Imported from %1")).arg(file)
                                                     : TranslateText(QStringLiteral("Not imported: %1 could not be read")).arg(file));
            });
        });
    }

    // The operator picks a location and a keypad here instead of sections; the sections are fixed
    // in the button's handler.
    void buildSiteExport(QWidget* page) {
        auto* g = new QGridLayout(page);
        txtSExFileName = fileEdit(page, g, 0, "txtSExFileName", "txtSExFileNameButton", QStringLiteral("RPL files (*.RPL)"));
        cbxSExArea = new QComboBox(page);
        cbxSExArea->setObjectName(QStringLiteral("cbxSExArea"));
        cbxSExKeypad = new QComboBox(page);
        cbxSExKeypad->setObjectName(QStringLiteral("cbxSExKeypad"));
        auto* la = new QLabel(QStringLiteral("&Location"), page);
        la->setBuddy(cbxSExArea);
        auto* lk = new QLabel(QStringLiteral("&Keypad"), page);
        lk->setBuddy(cbxSExKeypad);
        g->addWidget(la, 1, 0);
        g->addWidget(cbxSExArea, 1, 1);
        g->addWidget(lk, 2, 0);
        g->addWidget(cbxSExKeypad, 2, 1);
        btnSExport = new QPushButton(QStringLiteral("&Export"), page);
        btnSExport->setObjectName(QStringLiteral("btnSExport"));
        g->addWidget(btnSExport, 3, 2);
        lblSExResult = resultLabel(page, g, 4, "lblSExResult");
        g->setRowStretch(5, 1);
        QObject::connect(btnSExport, &QPushButton::clicked, page, [this] {
            locked(btnSExport, [this] {
                // Read in the order of SectionCaptions, this turns on Stock, PLU, Tax, Category
                // and the last flag, captioned "S&ystem", and leaves the other five out.
                const rpl::RplSections sections{false, true, true, false, false, true, true, false, false, true};
                // Gives the ID attached to the selected entry. An entry without attached data
                // counts as 0, the same as " <None>".
                auto number = [](QComboBox* box) {
                    const tillstore::TAttachedData* a = tillstore::AttachedDataOf(box, box->currentIndex());
                    return uint16_t(a ? a->ID : 0);
                };
                rpl::RplExportOutcome did;
                rpl::ExportRPLFile(txtSExFileName->currentText(), sections, number(cbxSExArea), number(cbxSExKeypad), false,
                                   &did);
                tellExport(lblSExResult, txtSExFileName->currentText(), did);
            });
        });
    }

    // The line under a page's button that says what its last run did.
    static QLabel* resultLabel(QWidget* page, QGridLayout* g, int row, const char* name) {
        // Wraps and spans the three columns of the page's grid, so a long message takes more
        // lines.
        auto* l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        g->addWidget(l, row, 0, 1, 3);
        return l;
    }
    static void tell(QLabel* l, bool done, const QString& text) {
        // The empty style sheet takes back the red of an earlier failure.
        l->setStyleSheet(done ? QString() : QStringLiteral("color: #b00000"));
        l->setText(text);
    }
    // Kept is not treated as an error: the text says that nothing was exported, but it stays in
    // the normal colour. Failed alone shows in red.
    static void tellExport(QLabel* l, const QString& file, rpl::RplExportOutcome did) {
        switch (did) {
        case rpl::RplExportOutcome::Written: tell(l, true, TranslateText(QStringLiteral("Exported to %1")).arg(file)); break;
        case rpl::RplExportOutcome::Kept:
            tell(l, true, TranslateText(QStringLiteral("Not exported: %1 was kept as it is")).arg(file));
            break;
        case rpl::RplExportOutcome::Failed:
            tell(l, false, TranslateText(QStringLiteral("Not exported: %1 could not be written")).arg(file));
            break;
        }
    }

    void buildViewer(QWidget* page) {
        auto* g = new QGridLayout(page);
        txtATWFileName = fileEdit(page, g, 0, "txtATWFileName", "OvcAttachedButton2", QStringLiteral("Activity Window (*.ATW)"));
        mmoATWViewer = new QPlainTextEdit(page);
        mmoATWViewer->setObjectName(QStringLiteral("mmoATWViewer"));
        mmoATWViewer->setReadOnly(true);
        g->addWidget(mmoATWViewer, 1, 0, 1, 3);
        // Fires for each typed character as well as for a choice from the list, so a half-typed
        // name shows an empty viewer until it matches an existing file. viewerReady_ holds this
        // back while FillAtCreation() sets the first name.
        QObject::connect(txtATWFileName, &QComboBox::currentTextChanged, page, [this](const QString& text) {
            if (viewerReady_) openViewer(text);
        });
    }

    // A ChooseFile function set on the dialog takes the place of the file dialog; an empty result
    // means that nothing was chosen. The Qt dialog used otherwise accepts existing files, on the
    // export pages too, so a new export name is typed into the edit.
    QString choose(const QString& start, const QString& filter) {
        if (d_.ChooseFile) return d_.ChooseFile(start, filter);
        return QFileDialog::getOpenFileName(&d_, QString(), start, filter);
    }

    // A journal that does not exist shows as an empty viewer.
    void openViewer(const QString& path) {
        // Recorded even when the file does not exist, so that Show() does not try the same name
        // again on each visit.
        viewerFile_ = path;
        const std::optional<QByteArray> content =
            platform::files().exists(path) ? platform::readWholeFile(path) : std::optional<QByteArray>();
        // Latin-1 maps each byte to one character, so no content of the journal can fail to
        // decode.
        mmoATWViewer->setPlainText(content ? QString::fromLatin1(*content) : QString());
    }

    // Runs an exchange with the button, the pages and the tree disabled and
    // the hourglass showing; all come back whatever the run does.
    template <class F>
    void locked(QPushButton* button, F&& run) {
        // The release sits in a destructor because that also runs when run() throws. Qt keeps
        // override cursors on a stack, so the one pushed below needs exactly one restore.
        struct Unlock {
            QPushButton* b;
            TfrmSystem& d;
            ~Unlock() {
                b->setEnabled(true);
                d.Panel5->setEnabled(true);
                d.Panel6->setEnabled(true);
                QApplication::restoreOverrideCursor();
            }
        };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        button->setEnabled(false);
        d_.Panel5->setEnabled(false);
        d_.Panel6->setEnabled(false);
        // This has to be a named object: a temporary would be destroyed at the end of the
        // statement and would release the lock before run() starts.
        Unlock unlock{button, d_};
        run();
    }

    // The edits that keep a recent list. The pointers are null before Build(), so neither
    // restoreRecent() nor saveRecent() may run earlier.
    std::array<QComboBox*, 4> recentEdits() const { return {txtSExFileName, txtImFileName, txtExFileName, txtATWFileName}; }

    void restoreRecent() {
        const platform::SettingsStore& user = platform::SettingsStore::user();
        for (QComboBox* e : recentEdits()) {
            const std::optional<QString> list = user.readString(formStateKey(), e->objectName());
            if (!list) continue;
            // The stored value is one string with a name per line; joinRecent() drops empty and
            // repeated names.
            for (const QString& item : list->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) joinRecent(e, item);
        }
    }

    void saveRecent() {
        platform::SettingsStore& user = platform::SettingsStore::user();
        for (QComboBox* e : recentEdits()) {
            QStringList items;
            for (int i = 0; i < e->count(); ++i) items << e->itemText(i);
            // The newline matches the split in restoreRecent(), and the items keep their order.
            const QString value = items.join(QLatin1Char('\n'));
            // A value that was never stored compares unequal to any text, so even an empty list is
            // written the first time.
            if (user.readString(formStateKey(), e->objectName()) != value)
                user.writeString(formStateKey(), e->objectName(), value);
        }
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    // The journal last opened, whether or not it existed; empty until openViewer() gets a name.
    QString viewerFile_;
    bool viewerReady_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeRplPages(TfrmSystem& d) { return std::make_unique<RplPages>(d); }

} // namespace setup::system
