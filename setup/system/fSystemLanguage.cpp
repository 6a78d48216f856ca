// "Language setup": the till side's default language (a name in the
// settings copy) and the till prompts. The prompts are edited in a working
// copy of the till text file, "inter.tmp" in the program folder, written
// cell by cell; OK puts its content in place of the till text file,
// atomically and with the rest of the save, and only then removes the
// working file, so that one of the two always holds the texts.
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "services/languagebinding.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "setup/rpl/tilltextfile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/prompttexts.h"

namespace setup::system {

using components::TOvcCustomTable1;

namespace {

// Show opens no copy while a file of this name exists, so Close and the callback set up in Save
// both delete it once its handle is closed.
const QString WorkingFile = QStringLiteral("inter.tmp");
// Grid keys are the entry index plus one, because key 0 means no entry here; entry 85 therefore
// has key 86. The hidden entry stays in the file, and Save carries it over with the rest.
constexpr uint32_t HiddenKey = 86;   // entry 85 has no description

// The rows carry keys and no texts: the Definition cells are read from the working copy when the
// grid asks for them and are written back one entry at a time. handle_ is -1 while no copy is
// open, and rows are added only while one is.
class LanguagePage : public SystemPage {
public:
    explicit LanguagePage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {39}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        auto* form = new QFormLayout;
        cboLanguage = new QComboBox(tab);
        cboLanguage->setObjectName(QStringLiteral("cboLanguage"));
        auto* label = new QLabel(QStringLiteral("&Default Language"), tab);
        label->setBuddy(cboLanguage);
        form->addRow(label, cboLanguage);
        lay->addLayout(form);
        ggPromptList = new TOvcCustomTable1(tab);
        ggPromptList->setObjectName(QStringLiteral("ggPromptList"));
        lay->addWidget(ggPromptList);
        TOvcCustomTable1* g = ggPromptList;
        g->ActiveDefault = true;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(
                Tr("Till prompts"), components::wpString, 0, 200, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    QString text;
                    if (key != 0) tillstore::PromptDescription(int(key) - 1, text);
                    // Both columns hand out a pointer into the one scratch buffer, so a cell's
                    // text lasts only until the next cell is asked for.
                    setScratch(text.toLatin1());
                    *field = reinterpret_cast<uint8_t*>(scratch_.data());
                },
                [](TOvcCustomTable1*, uint32_t, const components::GridCell&, void*) {}, {}, {}, true,
                [](uint32_t, void*) { return true; }, 64);
            grid->AddCellComponent(
                Tr("Definition"), components::wpString, 0, 230, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    setScratch(key != 0 ? rpl::ReadTillTextEntry(handle_, int(key) - 1) : QByteArray());
                    *field = reinterpret_cast<uint8_t*>(scratch_.data());
                },
                [this](TOvcCustomTable1* grid, uint32_t key, const components::GridCell& cell, void*) {
                    savePrompt(grid, key, cell.text);
                },
                {}, {}, true, {}, 17, false,
                // Each edit goes into the working copy at once.
                [this](TOvcCustomTable1* grid, uint32_t key, void*, uint32_t, uint32_t) {
                    if (auto* row = RowOfKey(grid, key)) savePrompt(grid, key, row->Cells[1].text);
                });
        };
        g->OnDefault = [this](TOvcCustomTable1* grid, uint32_t key, void*) {
            if (key == 0 || handle_ < 0) return;
            rpl::WriteTillTextEntry(handle_, int(key) - 1, tillstore::GetDefaultPromptText(int(key) - 1).toLatin1());
            grid->FlagActiveUpdate(1, false);
            // The Definition cells show what the file holds, so they have to be read again after
            // the write.
            grid->RefreshAll();
        };
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            s_.flags.prompts = true;
            return true;
        };
        g->Loaded();
        QObject::connect(cboLanguage, &QComboBox::activated, cboLanguage, [this](int) { languageChanged(); });
    }

    void FillAtCreation() override {
        tillstore::AddComboBoxItem(cboLanguage, services::FirstLanguageName(), 0);
        int n = 1;
        while (std::optional<QString> next = services::NextLanguageName()) {
            tillstore::AddComboBoxItem(cboLanguage, *next, n++);
            if (n > 1000) break;
        }
        const QString stored = s_.settings.languageName();
        const int at = cboLanguage->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A stored name that is not in the list, or differs in case, shows the first language. The
        // settings keep the stored name, because activated comes from a choice by the user and not
        // from setCurrentIndex.
        cboLanguage->setCurrentIndex(at >= 0 ? at : 0);
    }

    void Show(const ListItem&) override {
        if (handle_ < 0 && !tillstore::ProgramFileExists(WorkingFile)) openWorkingCopy();
        if (!ggPromptList->RowList.empty() || handle_ < 0) return;
        ggPromptList->ClearList();
        const qint64 size = platform::files().size(handle_);
        // One row for each whole entry: with three and a half entries in the file, keys 1 to 3
        // pass the test and key 4 does not.
        for (uint32_t key = 1; qint64(key) * rpl::TillTextEntrySize <= size; ++key)
            if (key != HiddenKey) ggPromptList->AddTList(key, nullptr);
        ggPromptList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        // The TillText step below takes the file's bytes as they are, so a pending cell has to be
        // committed in a step before it.
        if (step == SaveStep::CommitGrids) ggPromptList->CommitChanges();
        if (step != SaveStep::TillText || handle_ < 0) return;
        // The working copy's bytes, read through its own handle.
        const qint64 size = platform::files().size(handle_);
        QByteArray content(int(std::max<qint64>(size, 0)), '\0');
        if (size > 0 && !platform::readExactAt(handle_, content.data(), size, 0)) {
            // Unreadable: the save fails here, and both files stay as they are.
            save.commit.writeTables([] { return false; });
            return;
        }
        save.commit.replaceFile(platform::programPath(rpl::TillTextFileName()), content);
        // The callback works on the member through this pointer, so the page has to live until it
        // has run. Setting the handle to -1 makes a later Close leave the file alone and lets Show
        // open a fresh copy.
        int* handle = &handle_;
        save.afterCommit.push_back([handle] {
            platform::files().close(*handle);
            *handle = -1;
            tillstore::DeleteProgramFile(WorkingFile);
        });
    }

    // Closing without a save drops the working file: the till text file
    // was never touched.
    void Close() override {
        // The rows go first, since their cells are read through the handle that is closed below.
        ggPromptList->ClearList();
        if (handle_ < 0) return;
        platform::files().close(handle_);
        handle_ = -1;
        tillstore::DeleteProgramFile(WorkingFile);
    }

    QComboBox* cboLanguage = nullptr;
    TOvcCustomTable1* ggPromptList = nullptr;

private:
    void setScratch(const QByteArray& text) {
        // Refilling all 64 bytes clears what a longer text left behind, and the cut at 63 leaves
        // the last byte zero as the end of the string.
        scratch_.fill('\0', 64);
        platform::ByteView(scratch_).setRawText(0, 63, text.left(63));
    }

    void openWorkingCopy() {
        // O_CREAT makes an empty till text file when there is none; the copy is then empty too and
        // the grid gets no rows.
        int source = tillstore::OpenProgramFile(rpl::TillTextFileName(), O_RDWR | O_CREAT, platform::ShareMode::Exclusive);
        handle_ = tillstore::OpenProgramFile(WorkingFile, O_RDWR | O_CREAT | O_TRUNC, platform::ShareMode::Exclusive);
        if (source < 0 || handle_ < 0 || !tillstore::CopyHandleContents(source, handle_)) {
            if (source >= 0) platform::files().close(source);
            if (handle_ >= 0) platform::files().close(handle_);
            handle_ = -1;
            d_.Warn(Tr("Error opening or creating System file"), Tr("Error"));
            return;
        }
        platform::files().close(source);
    }

    void savePrompt(TOvcCustomTable1* grid, uint32_t key, const QByteArray& text) {
        if (key == 0 || handle_ < 0) return;
        // The comparison has to come before the write, since afterwards the file holds the new
        // text. An unchanged text is written again but not flagged.
        if (rpl::ReadTillTextEntry(handle_, int(key) - 1) != text) grid->FlagActiveUpdate(1, false);
        rpl::WriteTillTextEntry(handle_, int(key) - 1, text);
    }

    void languageChanged() {
        if (cboLanguage->currentIndex() >= 0) {
            // The name is cut before the comparison, so a longer name that is picked again is
            // compared in the form it was stored in and is not set twice.
            const QString name = cboLanguage->currentText().left(20);
            if (name != s_.settings.languageName()) s_.settings.setLanguageName(name);
        }
        ggPromptList->RefreshAll();
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    int handle_ = -1;
    QByteArray scratch_;
};

} // namespace

std::unique_ptr<SystemPage> MakeLanguagePage(TfrmSystem& d) { return std::make_unique<LanguagePage>(d); }

} // namespace setup::system
