#pragma once
// TfrmComboWizard, "Combo Wizard": the product setup dialog's way to create a
// whole family of combo products in one pass. The operator enters combo
// items sold in sizes, one or two option groups with their own sizes, a
// starting PLU number and a PLU offset; the wizard numbers and names every
// PLU, category, combo rule and upsize the family needs, shows them for
// review (names and numbers that already exist in red) and on Finish writes
// them into the five working stores the product dialog hands it. Nothing
// reaches a file before the product dialog's own OK.
//
// Finish refuses, before writing anything, a family whose new categories
// would be numbered 253 or above; at most 49 sizes can be created in one run.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QColor>
#include <QString>

#include "components/fDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace components {
class TOvcCustomTable1;
class TdxTreeList;
class TreeListWrapper;
}
namespace tillstore {
class ListStruct;
class CategoryStruct;
}

namespace setup::tills {

// One row of an item grid: a combo item, an option item or a size. The grids
// bind its fields by offset, so it stays a plain record.
struct ComboWData {
    static constexpr int MaxSizes = 49;  // SizePrices has rows 1 to 49
    int32_t Number = 0;                  // 0 once deleted
    uint8_t Deleted = 0;
    char Name[40] = {};
    double Prices[10] = {};
    double SizePrices[50][10] = {};
    char Prefix[40] = {};
    // 0 combo item, 1 option 1 item or size, 2 option 2 item.
    void SetDefaultNames(int kind);
    QString name() const;
    QString prefix() const;
    void setName(const QString& text);
};

// One row of the summary.
struct CWData {
    int32_t Number = 0;
    QString Name, Category;
    std::array<double, 10> Prices{};
    QString Category1, Category2, Category3;
    int32_t Offset1 = 0, Offset2 = 0, Offset3 = 0;
    // The looked-up cells: checked, and the colour the cell is drawn in.
    struct CellCheck {
        bool checked = false;
        QColor colour;
    };
    std::array<CellCheck, 4> States{};
    uint8_t OptionInCombo = 0;
};

class TfrmComboWizard : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmComboWizard(QWidget* owner = nullptr);
    ~TfrmComboWizard() override;
    static TfrmComboWizard* Instance();

    void SetLists(tillstore::ListStruct* plus, tillstore::ListStruct* categories, tillstore::ListStruct* tills,
                  tillstore::ListStruct* rules, tillstore::ListStruct* upsizes);

    QTabWidget* pgeComboWizard = nullptr;
    QWidget *tabPrimary = nullptr, *tabOption1 = nullptr, *tabOption2 = nullptr, *tabPLUOptions = nullptr,
            *tabSummary = nullptr;
    QLineEdit *txtItemCategory = nullptr, *txtComboCategory = nullptr, *txtOption1Category = nullptr,
              *txtOption2Category = nullptr;
    components::TOvcCustomTable1 *ggPLU = nullptr, *ggPLUSize = nullptr, *ggOption1 = nullptr,
                                 *ggOption1Size = nullptr, *ggOption2 = nullptr, *ggOption2Size = nullptr;
    QSpinBox *edtStartPLU = nullptr, *edtPLUOffset = nullptr;
    QLabel* lblOffsetLimit = nullptr;
    components::TdxTreeList *ggCW = nullptr, *ggCWRules = nullptr, *ggCWUpsize = nullptr;
    QPushButton *btnBack = nullptr, *btnNext = nullptr, *btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    bool CheckPage();
    void btnNextClick();
    void btnBackClick();
    void pgeComboWizardChange();

    const std::vector<std::unique_ptr<CWData>>& PLUList() const { return pluList_; }
    const std::vector<std::unique_ptr<CWData>>& RuleList() const { return ruleList_; }
    const std::vector<std::unique_ptr<CWData>>& UpsizeList() const { return upsizeList_; }
    bool FoundExisting() const { return foundExisting_; }
    QString StatusText() const;
    bool StatusIsRed() const;

    // The question before overwriting and the refusal of Finish; a test
    // may answer them.
    std::function<bool(const QString& question)> Confirm;
    std::function<void(const QString& text)> ShowMessage;

private:
    void buildForm();
    void wireItems(components::TOvcCustomTable1* grid, std::vector<std::unique_ptr<ComboWData>>& list, int kind,
                   components::TOvcCustomTable1* sizes);
    void wireSizes(components::TOvcCustomTable1* grid, std::vector<std::unique_ptr<ComboWData>>* list,
                   components::TOvcCustomTable1* owner);
    void copySizes(components::TOvcCustomTable1* target, std::vector<std::unique_ptr<ComboWData>>& list);
    void buildSummary();
    void markExisting();
    bool finish();
    void status(const QString& text);

    tillstore::ListStruct *plus_ = nullptr, *categories_ = nullptr, *tills_ = nullptr, *rules_ = nullptr,
                          *upsizes_ = nullptr;
    std::vector<std::unique_ptr<ComboWData>> itemList_, option1List_, option2List_, sizeList_, option1SizeList_,
        option2SizeList_;
    std::vector<std::unique_ptr<CWData>> pluList_, ruleList_, upsizeList_;
    std::unique_ptr<components::TreeListWrapper> pluWrapper_, ruleWrapper_, upsizeWrapper_;
    bool foundExisting_ = false;
    bool statusRed_ = false;
};

// Walks the store for a record of that name (bytes 4 to 35, the rule and
// upsize layout): a record of that name is copied over the given one; else
// the given record takes the first free number and, below 253, is stored.
void EnterNamedRecord(uint8_t* record, size_t size, tillstore::ListStruct& store);
// The category of that description, or a new one numbered in the first gap
// (stored only below 253). Answers the number.
uint16_t EnterComboCategory(const QString& description, tillstore::ListStruct& categories, bool optionInCombo = false);

// Installs the wizard as the product dialog's "Combo wizard".
void InstallComboWizard();

} // namespace setup::tills
