#pragma once
// TfrmArea, "Locations": the operator's editor of locations (areas) and of
// what the tills of a location take from its record: member look-up and
// data input, clerk and tip modes, family, customer display, cash warning,
// the receipt texts and printer codes, active and default price levels,
// member-type pricing, the price-level and keypad change schedules, the
// categories, member and clerk types a location's tills load, and the
// location's stock on hand and stock movements.
//
// Settings are edited in working copies (till, area, price-level schedule,
// keypad schedule; LocationWorkingSet holds them, the edits' update kinds
// and OK's commit, and the form binds its widgets to it); every edit a till
// must learn about raises pending-update flags in the till copy through
// ggAreaListFlagUpdate. OK writes tblLocation, the record files and makes
// the copies live, all or nothing; Cancel drops them. The two stock pages
// are the exception: they write tblQOH and tblTransfer at once, each write
// in its own transaction, and Cancel keeps what they wrote.
//
// Source by page: fArea.cpp (frame, location list, OK), fAreaSettings.cpp
// (showing, editing and leaving a location), fAreaTexts.cpp (receipt texts, tokens, printer codes), fAreaPrices.cpp
// (price levels and schedules), fAreaStock.cpp (stock pages).
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QPointer>

#include "components/fDialog.h"
#include "components/ondemand.h"
#include "setup/tills/fTransfer.h"
#include "setup/tills/locationworkingset.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class QSplitter;
namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
class RecordStores;
}

namespace setup::tills {

using tillstore::ListStruct;

class MasterTillChoices;

// One row of the QOH page.
struct QOHStruct {
    int32_t ID = 0;
    QString Name = QStringLiteral(" ");
    double Cost = 0;
    QString UnitLabel = QStringLiteral(" ");
    int32_t TransferUnits = 1;
    QString TransferLabel = QStringLiteral(" ");
    int32_t QOH = 0;
};

// A highlight sequence as the tills take it: text and escape codes, each
// code one of the printer codes the menus offer. False for a backslash not
// followed by two upper-case hex digits or a code outside that set.
bool IsValidEscapeText(const QString& text);

class TfrmArea : public components::TfrmDialog {
    Q_OBJECT
public:
    // The local database defaults to the program's.
    explicit TfrmArea(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmArea() override;

    static TfrmArea* Instance();

    // ---- controls
    // Every page but Setup is built when first shown or when a control of
    // its own is first asked for.
    components::DemandPage displayPage, pricesPage, printerPage, memberPage, dataPage, keypadPage, qohPage,
        transfersPage;
    components::TOvcCustomTable1* ggAreaList = nullptr;
    QTabWidget* pgeAreas = nullptr;
    QWidget *tabSetup = nullptr, *tabDisplay = nullptr, *tabPrices = nullptr, *tabPrinter = nullptr,
            *tabMember = nullptr, *tabData = nullptr, *tabKeypad = nullptr, *tabQOH = nullptr, *tabTransfers = nullptr;
    // Setup
    QComboBox *cbxMemLookUp = nullptr, *cbxDataInMode = nullptr, *cbxMasterTill = nullptr, *cbxTips = nullptr,
              *cbxFamily = nullptr, *cbxPP = nullptr, *cbxSeatConfig = nullptr, *cbxDrinkMode = nullptr;
    QLineEdit* txtDataMask = nullptr;
    QGroupBox* grpClerkMode = nullptr;
    QRadioButton* clerkModes[4] = {};
    QGroupBox* gpbAlco = nullptr;
    QSpinBox *numDrinkDefault = nullptr, *numSaleLimit = nullptr, *numDrinkRate = nullptr;
    QLabel* lblTips = nullptr;
    // Display
    components::OnDemand<QGroupBox> grpCustDisplay{displayPage}, grpIdleMessage{displayPage};
    QRadioButton* displayModes[3] = {};   // (null until the page is built)
    components::OnDemand<QCheckBox> chkScrollable{displayPage}, chkItemOverride{displayPage},
        chkRunningSub{displayPage};
    components::OnDemand<QSpinBox> numScroll{displayPage}, numDelay{displayPage};
    components::OnDemand<QComboBox> cbxCashWarn{displayPage};
    components::OnDemand<QPlainTextEdit> memIdleString{displayPage};
    components::OnDemand<QPushButton> Menu{displayPage};
    // Prices
    components::OnDemand<QListWidget> clbActivePL{pricesPage};
    components::OnDemand<QComboBox> cbxDefaultPL{pricesPage};
    components::OnDemand<QCheckBox> chkLevelSelection{pricesPage};
    components::OnDemand<components::TOvcCustomTable1> ggPLC{pricesPage};
    // Printer
    components::OnDemand<QPlainTextEdit> memRHeader{printerPage}, memRJTrailer{printerPage};
    components::OnDemand<QPushButton> Button1{printerPage}, Button2{printerPage};
    components::OnDemand<QLineEdit> txtHiInstruc{printerPage}, txtHiNorm{printerPage};
    components::OnDemand<QCheckBox> chkGrpHeaders{printerPage}, chkPrintPLU{printerPage};
    components::OnDemand<QMenu> pmuIdleString{displayPage};
    components::OnDemand<QMenu> pmuPrinter{printerPage}, pmuJournal{printerPage}, pmuHighlights{printerPage};
    // Member (its price level choices are the prices page's: building it
    // builds that page first)
    components::OnDemand<QCheckBox> chkSystemOffline{memberPage}, chkLoyaltyEnable{memberPage},
        chkLoyaltyAdjustments{memberPage}, chkAccountEnable{memberPage}, chkAccountAdjustments{memberPage};
    components::OnDemand<QGroupBox> grpMemberOffline{memberPage};
    QRadioButton* memberOffline[2] = {};   // (null until the page is built)
    components::OnDemand<QComboBox> chkLoyaltyLineFormat{memberPage}, cbxMemPlvDefault{memberPage};
    components::OnDemand<QLineEdit> txtLoyaltyApprovalSW{memberPage}, txtAccountApprovalSW{memberPage};
    components::OnDemand<QPushButton> btnLoyaltyBSW{memberPage}, btnAccountBSW{memberPage};
    components::OnDemand<components::TOvcCustomTable1> ggMTList{memberPage};
    components::OnDemand<QWidget> Panel18{memberPage};
    // Data
    components::OnDemand<QWidget> Panel9{dataPage};
    components::OnDemand<QListWidget> clbCategories{dataPage}, clbMT{dataPage}, clbCT{dataPage};
    components::OnDemand<QCheckBox> chkAccounts{dataPage};
    // Keypad
    components::OnDemand<components::TOvcCustomTable1> ggKPC{keypadPage};
    // QOH
    components::OnDemand<components::TOvcCustomTable1> ggQOH{qohPage};
    components::OnDemand<QComboBox> cbxCategory{qohPage}, cbxUnits{qohPage};
    components::OnDemand<QCheckBox> chkFamilyOnly{qohPage};
    // Stock movements
    components::OnDemand<components::TOvcCustomTable1> ggTransfers{transfersPage};
    components::OnDemand<QDateEdit> dedTransferDate{transfersPage};
    components::OnDemand<QCheckBox> chkTPending{transfersPage}, chkTComplete{transfersPage},
        chkStocktakes{transfersPage};
    components::OnDemand<QComboBox> cbxTransferLocation{transfersPage}, cbxTransferClerk{transfersPage};
    components::OnDemand<QAction> mniTransPending{transfersPage}, mniTransComplete{transfersPage};

    // ---- working state
    // The till copy, made at the first call (the first edit that flags a
    // till): a dialog closed by OK before that leaves the till store as it
    // is.
    ListStruct* TillCopy() const { return ws_.Tills(); }
    ListStruct* AreaCopy() const { return ws_.Areas(); }
    ListStruct* PriceLevelScheduleCopy() const { return ws_.PriceLevelSchedules(); }
    ListStruct* KeypadScheduleCopy() const { return ws_.KeypadSchedules(); }
    // The copies, their edits and update kinds.
    LocationWorkingSet& WorkingSet() { return ws_; }
    const std::vector<std::unique_ptr<QOHStruct>>& QOHRows() const { return qohRows_; }
    const std::vector<std::unique_ptr<TransferStruct>>& TransferRows() const { return transferRows_; }

    uint8_t* CurrentArea() const;
    void ShowArea(uint8_t* record);
    bool ggAreaListFlagUpdate(uint32_t key, void* item, int value);

    // Stock pages.
    void pgeAreasChange();
    void LoadQOH();
    void LoadTransfers();
    void EnsureLocationQOHRows(int32_t location);
    void ggTransfersAdd();
    void ggTransfersDefault();
    void ggTransfersDelete(TransferStruct* transfer);

    // Message boxes (title, text); a test may answer them.
    std::function<void(const QString& title, const QString& text)> ShowMessage;
    // Runs the transfer dialog modally; a test may drive it instead.
    std::function<int(TfrmTransfer& dialog)> RunTransfer;

    // OK's save; false when it failed (reported, the dialog still open).
    bool Save();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    void buildSetupPage();
    // The master till list, filled once and given to its box before the
    // box makes its drop-down (which then takes it once).
    void makeMasterTillList();
    void buildDisplayPage();
    void buildPricesPage();
    void buildPrinterPage();
    void buildMemberPage();
    void buildDataPage();
    void buildKeypadPage();
    void buildQOHPage();
    void buildTransfersPage();
    void wireAreaList();
    void wireSettings();
    void wireTexts(bool printer);
    void wirePrinter();
    void showPrinter(uint8_t* record);
    void wireNumber(QSpinBox* s, size_t offset, bool word);
    void wireBox(QCheckBox* b, size_t offset, int onFlag, int offFlag);
    void wireDisplay();
    void showDisplay(uint8_t* record);
    void fillDataLists();
    void wireData();
    void showData(uint8_t* record);
    void fillPriceLevelItems();
    void wirePLCGrid();
    void fillPLCRows();
    void wireMember();
    void wireBrowse(QPushButton* button, QLineEdit* text, size_t offset);
    void showMember(uint8_t* record);
    void fillMemberLevels();
    void fillMemberTypeRows();
    void wirePrices();
    void wireQOH();
    void wireTransfers();
    void fillFixedLists();
    void leaveArea(uint8_t* record);
    void flag(int value);
    void message(const QString& title, const QString& text);
    bool changePrimary(uint32_t oldKey, uint32_t newKey);
    void copyArea();
    void setByteField(size_t offset, int value, int flagValue);
    void checkListClicked(QListWidget* list, size_t set, int setFlag, QListWidgetItem* item);
    QMenu* tokenMenu(const char* name, bool idle, bool trailer, bool printer, QWidget* target);
    void insertToken(QWidget* target, const QString& text);
    void rewrap(QPlainTextEdit* memo);
    void storeHighlight(QLineEdit* edit, size_t offset);
    // Price levels.
    void clbActivePLClickCheck(bool byOperator);
    void rebuildDefaultLists();
    void addDiscountLevelItems(QComboBox* box, int level);
    void showPriceLevels(uint8_t* record);
    void fillScheduleRows();
    void fillKeypadRows();
    void wireKeypad();
    std::pair<uint32_t, void*> addScheduleEntry(ListStruct* store, bool keypad);
    // Stock.
    void fillStockFilters(bool qoh);
    int runTransferDialog(TransferStruct& t);

    localdb::LocalData* data_ = nullptr;
    tillstore::RecordStores* stores_ = nullptr;
    LocationWorkingSet ws_;
    uint8_t plWarning_ = 0;
    bool loading_ = false;
    // Until the location list has first loaded; the pages' state it asked
    // for meanwhile.
    bool opening_ = true, pagesOn_ = true;
    QByteArray cellText_;
    std::vector<std::unique_ptr<QOHStruct>> qohRows_;
    std::vector<std::unique_ptr<TransferStruct>> transferRows_;
    // The stock pages' choices and the page control's width, kept between
    // openings in the form's state (section "TfrmArea"): read at the open,
    // given to each stock page when it is built and its lists first filled,
    // written back at the close for the pages that were built.
    struct StockState {
        std::optional<int32_t> category, units, clerk, location, pageWidth;
        std::optional<bool> familyOnly, defaultPending;
    };
    StockState stockState_;
    bool qohFiltersRestored_ = false, transferFiltersRestored_ = false, pageWidthRestored_ = false;
    QSplitter* split_ = nullptr;
    QString stockStateKey() const;
    void readStockState();
    void writeStockState() const;
    bool pendingNew_ = false;
    // The master till list: the same for every location (this dialog
    // changes no till's name or kind), made at the first location shown.
    MasterTillChoices* masterTills_ = nullptr;
};

} // namespace setup::tills
