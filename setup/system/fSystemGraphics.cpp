// "Graphics": the keypad pictures of the touch tills, on a working copy of
// the graphic store. Each has a name, a picture file (at most 65792 bytes)
// and a size (as stored, or in the key sizes, cached at OK). A changed
// description marks the graphic changed in the tills' graphic lists; a new
// picture file makes the tills forget it, so they fetch it again.
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "setup/system/fSystem.h"
#include "setup/system/graphicnames.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::GraphicStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

constexpr qint64 LargestPicture = 65792;

// Gives access to the record in place, so setters change the working copy directly. For a null
// pointer the view is empty, which is why the handlers test the item first.
GraphicStruct graphicOf(void* p) {
    return GraphicStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? GraphicStruct::Size : 0));
}

// Lists the graphics in a grid and edits the picture file of the selected one beside it. Browsing
// or typing ends in edtVGFileChange, which stores the name, sets the change marks and reloads the
// preview through LoadVGData. In the changed field, 1 marks an edited record and 2 a new picture
// file, and they can stand together as 3. Rows and current_ point into the working copy, so they
// are dropped whenever that copy is replaced.
class GraphicPage : public SystemPage {
public:
    explicit GraphicPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {68}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggVG = new TOvcCustomTable1(tab);
        ggVG->setObjectName(QStringLiteral("ggVG"));
        lay->addWidget(ggVG, 1);
        pnlVG = new QWidget(tab);
        pnlVG->setObjectName(QStringLiteral("pnlVG"));
        auto* right = new QVBoxLayout(pnlVG);
        auto* fileRow = new QHBoxLayout;
        edtVGFile = new QComboBox(pnlVG);
        edtVGFile->setObjectName(QStringLiteral("edtVGFile"));
        edtVGFile->setEditable(true);
        // Typed text is not added to the drop-down by Qt; remember does that, once per name.
        edtVGFile->setInsertPolicy(QComboBox::NoInsert);
        btnVGFile = new QPushButton(QStringLiteral("..."), pnlVG);
        btnVGFile->setObjectName(QStringLiteral("btnVGFile"));
        fileRow->addWidget(edtVGFile, 1);
        fileRow->addWidget(btnVGFile);
        right->addLayout(fileRow);
        VGimgChar = new QLabel(pnlVG);
        VGimgChar->setObjectName(QStringLiteral("VGimgChar"));
        VGimgChar->setMinimumSize(100, 100);
        right->addWidget(VGimgChar, 1);
        lay->addWidget(pnlVG, 1);

        TOvcCustomTable1* g = ggVG;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) { return ggVGChangePrimary(o, n); });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 100, {}, {}, {}, {}, {}, true, {}, 17);
            // The call returns the column, to which the two choices are then attached with the
            // byte values 0 and 1.
            const int size = grid->AddCellComponent(Tr("Size"), components::wpByteCombobox, 281, 100);
            grid->AddOnToCellComponent(size, 0, Tr("Original size"));
            grid->AddOnToCellComponent(size, 1, Tr("Button size"));
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& graphics = s_.copy(StoreKind::Graphic);
            tillstore::Record<GraphicStruct> r;
            r.InitNew(graphics);
            if (r.number() == 0 || r.number() >= graphics.Capacity()) return;
            // Marked before the record is written to its slot, so the stored one carries the mark
            // from the start.
            r.setChanged(1);
            graphics.PutRecord(r.number(), r.data(), 0, GraphicStruct::Size);
            id = r.number();
            item = graphics.FindRecord(id);
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            // The slot is kept with number 0 and a change mark; Show passes over it.
            graphicOf(item).setNumber(0);
            graphicOf(item).setChanged(1);
            // Otherwise typing in the file box would still write into the deleted record.
            if (item == current_) current_ = nullptr;
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            // Adds 1 rather than assigning it, so a 2 already set for a new picture file survives.
            if (item) graphicOf(item).setChanged(graphicOf(item).changed() | 1);
            s_.flags.graphics = true;
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
            current_ = item;
            if (item) LoadVGData(item);
        };
        g->OnDisable = [this](TOvcCustomTable1*) { EnableGraphicFile(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { EnableGraphicFile(true); };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
        QObject::connect(edtVGFile, &QComboBox::editTextChanged, edtVGFile,
                         [this](const QString& text) { edtVGFileChange(text); });
        QObject::connect(btnVGFile, &QPushButton::clicked, btnVGFile, [this] { btnVGFileClick(); });
    }

    void Show(const ListItem&) override {
        ListStruct& graphics = s_.copy(StoreKind::Graphic);
        // Leaving here when rows exist also keeps the change marks of earlier edits, which the
        // loop below would reset.
        if (!ggVG->RowList.empty()) return;
        ggVG->ClearList();
        for (uint32_t n = 1; n < graphics.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!graphics.GetRecordPointer(n, p) || !p || graphicOf(p).number() == 0) continue;
            // Marks start from 0 when the list is filled, so those found later come from edits
            // made since then.
            graphicOf(p).setChanged(0);
            ggVG->AddTList(graphicOf(p).number(), p);
        }
        ggVG->SetRows();
    }

    // The frame's graphic step saves the copy.
    void Save(SaveStep step, SystemSave&) override {
        if (step == SaveStep::CommitGrids) ggVG->CommitChanges();
    }

    void AfterImport() override {
        // The pointer leads into the replaced copy, so it goes before the grid is emptied and can
        // report row changes.
        current_ = nullptr;
        ggVG->ClearList();
        ggVG->SetRows();
    }
    void Close() override {
        current_ = nullptr;
        ggVG->ClearList();
    }

    // The picture file the operator chose (the browse button's answer).
    bool ChoosePicture(const QString& path) {
        QFileInfo info(path);
        if (!info.isFile()) return false;
        if (info.size() > LargestPicture) {
            d_.Warn(Tr("Unable to select files > 64Kb"), Tr("Error"));
            return false;
        }
        if (current_) {
            // The graphic's own number is passed along so that its present file does not count as
            // a clash; a result of 0 means no other graphic has the name.
            if (uint16_t other = GraphicWithSameFileName(s_.copy(StoreKind::Graphic), graphicOf(current_).number(), path)) {
                d_.Warn(Tr("Graphic %1 already has a picture of this file name.").arg(other), Tr("Error"));
                return false;
            }
        }
        remember(path);
        // Changing the text fires edtVGFileChange, which is what stores the path in the selected
        // record.
        edtVGFile->setEditText(path);
        return true;
    }

    TOvcCustomTable1* ggVG = nullptr;
    QWidget* pnlVG = nullptr;
    QComboBox* edtVGFile = nullptr;
    QPushButton* btnVGFile = nullptr;
    QLabel* VGimgChar = nullptr;

private:
    void LoadVGData(void* item) {
        const QString file = graphicOf(item).text();
        // Setting the text below would otherwise come back through edtVGFileChange, which itself
        // ends by calling this method.
        loading_ = true;
        remember(file);
        edtVGFile->setEditText(file);
        loading_ = false;
        // Cleared first, so a graphic without a file, or with one that cannot be loaded, shows an
        // empty preview and not the previous picture.
        VGimgChar->clear();
        QPixmap picture;
        if (!file.isEmpty() && picture.load(file)) VGimgChar->setPixmap(picture);
    }

    void remember(const QString& file) {
        if (!file.isEmpty() && edtVGFile->findText(file) < 0) edtVGFile->addItem(file);
    }

    // Runs on each change of the text, typed or set, and does nothing during loading or without a
    // selected record.
    void edtVGFileChange(const QString& text) {
        if (loading_ || !current_) return;
        if (text != graphicOf(current_).text()) {
            // The 2 goes in first so that the 1 is added to it: 2 | 1 = 3, edited and with a new
            // picture. Assigning 1 afterwards would lose the sign that the file is new.
            graphicOf(current_).setChanged(2);
            ggVG->FlagActiveUpdate(1, true);
            graphicOf(current_).setChanged(graphicOf(current_).changed() | 1);
            s_.flags.graphics = true;
            // Names are cut to 259 characters; the reload below then shows the name as stored.
            graphicOf(current_).setText(text.left(259));
        }
        LoadVGData(current_);
    }

    void btnVGFileClick() {
        // ChooseFile is an optional callback of the dialog. Without one, or with an empty answer,
        // the graphic keeps its file.
        const QString chosen = d_.ChooseFile
                                   ? d_.ChooseFile(edtVGFile->currentText(),
                                                   QStringLiteral("GIF file (*.gif);;Pictures (*.gif *.png *.jpg *.bmp)"))
                                   : QString();
        if (!chosen.isEmpty()) ChoosePicture(chosen);
    }

    // Moves a graphic to a free number and returns 1; a number in use, one outside the store or a
    // failed swap returns 0 before anything is cleared. Moving 3 to 7 swaps the two slots and then
    // blanks slot 3.
    int ggVGChangePrimary(uint32_t oldId, uint32_t newId) {
        ListStruct& graphics = s_.copy(StoreKind::Graphic);
        if (newId != 0) {
            uint8_t* p = graphics.FindRecord(newId);
            if (p && graphicOf(p).number() != 0) return 0;
        }
        if (oldId >= graphics.Capacity() || newId >= graphics.Capacity()) return 0;
        if (!graphics.SwapRecords(oldId, newId)) return 0;
        tillstore::Record<GraphicStruct> blank;
        blank.Clear();
        blank.setNumber(0);
        // The vacated slot gets number 0 with a change mark, the same state a delete leaves, and
        // not just zeros.
        blank.setChanged(1);
        graphics.PutRecord(oldId, blank.data(), 0, GraphicStruct::Size);
        return 1;
    }

    void EnableGraphicFile(bool on) {
        pnlVG->setEnabled(on);
        // The box is switched by itself as well as through its panel, so it has to be enabled
        // again here too.
        edtVGFile->setEnabled(on);
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    // The selected row's record inside the working copy, or null; the page does not own it.
    void* current_ = nullptr;
    // True while LoadVGData fills the file box, so that loading is not taken for an edit.
    bool loading_ = false;
};

} // namespace

// The page keeps references to the dialog and its state, so the dialog must live longer than the
// page.
std::unique_ptr<SystemPage> MakeGraphicPage(TfrmSystem& d) { return std::make_unique<GraphicPage>(d); }

} // namespace setup::system
