#pragma once
// TfrmCashUp, "Cash Up": the operator's end-of-shift dialog in file mode.
// Three pages: "Tip assignment" (the cash tips of a day and every open card
// tip, kept in tblTips; "Commit CC Tips" sends each open tip with an amount
// to the card approval as a 0xF009 completion), "Takings" (tblTakings of a
// day per clerk and location) and "Sales lookup" (the posted sales of a day,
// filtered, with "Re-Print" to the printers of the sale's till).
//
// Every statement binds its values; the day bounds are date-times. Database
// errors of the dialog's own statements are journalled and the grids are
// rebuilt with what was read.
//
// Card tips: at most five completions of this dialog run at a time, one
// started every 100 ms by a timer (the main thread never waits). The five
// request slots live in an object the running requests share, so a request
// that ends after the dialog closed writes into live memory; an approval
// reaches the dialog (RemoveTip) only while it exists. A tip whose request
// runs can no longer be edited, so an approved amount is never overwritten.
//
// Main thread only.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include "components/fDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace components {
class TOvcCustomTable1;
}
namespace localdb {
class LocalData;
}
namespace platform {
class LocalQuery;
}
namespace tillstore {
class TillStruct;
struct SRMStruct;
}
namespace cards {
struct Thread_Struct;
}

namespace reports::cashup {

// The mark of a tip without an amount.
constexpr int32_t NoTipAmount = -100000100;
constexpr int CardRequestSlots = 5;

struct TipsStruct {
    int32_t ID = 0;        // 0: deleted in the grid
    int16_t changed = 0;
    QDateTime DateTime;
    int32_t Authorisation = 0;
    int32_t ClerkID = 0;
    int32_t RefID = 0;
    int32_t TillID = 0;
    int32_t TipType = 0;   // 0 card tip, else cash tip
    int32_t TableID = 0;
    int32_t SaleTotal = 0;
    int32_t TaxTotal = 0;
    int32_t PriorAuthAmount = 0;
    QString CardNumber;
    QString ExpiryString;
    int32_t TipAmount = 0;
    bool RequestStarted = false;  // Commit CC Tips sent it
    int32_t DeletedID = 0;
};

struct TakingsStruct {
    int32_t ID = 0;
    int16_t changed = 0;
    QDateTime DateTime;
    int32_t TillID = 0;
    int32_t LocationID = 0;
    int32_t ClerkID = 0;
    double Takings = 0;   // currency units
    int32_t DeletedID = 0;
};

struct SaleHeaderStruct {
    int32_t ID = 0;
    int32_t SaleID = 0;
    int32_t TillID = 0;
    int32_t LocationID = 0;
    int32_t ClerkID = 0;
    int32_t time = 0;     // seconds since midnight
};

struct SaleItemStruct {
    int32_t PLU = 0;
    uint8_t modifier = 0;
    double Quantity = 0;
    double LinePrice = 0;  // currency units
    int32_t PriceLevel = 0;
    char StringPLU[17] = {};
};

// A tip's amount from the text typed into its cell: the text reduced to a
// number, times 100 held in single precision and cut toward zero;
// NoTipAmount when it is no number.
int32_t TipAmountFromText(const QString& text);

// The five request slots, shared with the running requests: a request's
// slot is non-zero while it runs and set back to 0 by the request as it
// ends. Closed once the dialog has gone.
struct CardSlots {
    std::array<std::atomic<int32_t>, CardRequestSlots> slot{};
    std::atomic<bool> closed{false};
};

// Starts one card request; the program's card workers unless a test puts
// its own in. False when it could not be started.
using CardRequestStarter = std::function<bool(const cards::Thread_Struct& record)>;
void SetCardRequestStarter(CardRequestStarter starter);

// The printer callback of ReprintSale: the sale till, the printing till,
// the port number there, the option set (32 bytes) to apply, the device type,
// the printing till's endpoint.
using PrinterCallback = std::function<void(const tillstore::TillStruct& saleTill, const tillstore::TillStruct& printTill,
                                           int port, const QByteArray& options, int deviceType,
                                           const tillstore::SRMStruct& endpoint)>;
// What a reprint found: the till's record, its receipt and journal printer
// ports (its own and those routed to other tills), and how many of them
// were reached (their till online).
struct ReprintReach {
    bool tillKnown = false;
    int printers = 0;
    int sent = 0;
};
// Calls the callback for every online receipt or journal printer of the
// till: its own ports first, then the ports routed to other tills.
ReprintReach ReprintSale(uint16_t tillId, const PrinterCallback& printer);

class TfrmCashUp : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmCashUp(QWidget* owner = nullptr, localdb::LocalData* data = nullptr);
    ~TfrmCashUp() override;
    // frmCashUp: the dialog while it exists.
    static TfrmCashUp* Instance();

    QTabWidget* pgeCashUp = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *tabSales = nullptr;
    // tips
    QDateEdit* dedLoadedDate = nullptr;
    components::TOvcCustomTable1* ggTips = nullptr;
    QPushButton* Button3 = nullptr;  // "Commit CC Tips"
    // takings
    QDateEdit* dedTakingsDate = nullptr;
    components::TOvcCustomTable1* ggTakings = nullptr;
    // sales lookup
    QDateEdit* dedSaleDate = nullptr;
    QComboBox *cbxSaleTill = nullptr, *cbxSaleLocation = nullptr, *cbxSaleClerk = nullptr, *cbxSaleSeatPLU = nullptr;
    QLineEdit *numSaleID = nullptr, *edtSeat = nullptr;
    QPushButton *Button1 = nullptr, *btnPrint = nullptr;
    // What the last Re-Print did, or why it printed nothing.
    QLabel* lblPrintResult = nullptr;
    components::TOvcCustomTable1 *ggSaleHeader = nullptr, *ggSaleItems = nullptr;

    const std::vector<std::unique_ptr<TipsStruct>>& Tips() const { return tips_; }
    const std::vector<std::unique_ptr<TakingsStruct>>& Takings() const { return takings_; }

    void LoadTips();
    void SaveTips();
    void RemoveTip(int32_t tipId);
    void LoadTakings();
    void SaveTakings();
    void LoadSaleHeaders();
    void LoadSaleItems();
    void ClearSaleHeaders();
    void ClearSaleItems();
    // The height of the sale items panel, kept for the next opening.
    void SaveSalePanelHeight();

    void dedLoadedDateChange();
    void dedTakingsDateChange();
    void dedSaleDateChange();
    void pgeCashUpChange();
    void Button3Click();
    void btnPrintClick();
    // Builds and sends the re-print of the current sale for one printer.
    void PrintSaleReprint(const tillstore::TillStruct& saleTill, const tillstore::TillStruct& printTill, int port,
                          const QByteArray& options, int deviceType, const tillstore::SRMStruct& endpoint);
    // Whether Commit CC Tips is still handing out requests.
    bool Committing() const;
    // The slots the dialog's requests share (for inspection).
    const std::shared_ptr<CardSlots>& Slots() const { return slots_; }

    // Delete mode of the two grids (the left Shift key held while the
    // dialog opens); a test may set it before the grids are loaded.
    static std::function<bool()>& DeleteModeProbe();
    // The question before Commit CC Tips; a test may answer it.
    std::function<bool(const QString& question)> Confirm;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    void buildTips();
    void buildTakings();
    void buildSales();
    void wireTips();
    void wireTakings();
    void wireSales();
    void formClose();
    void commitStep();
    bool startTip(TipsStruct& tip, int slot);
    void addClerkChoices(components::TOvcCustomTable1* grid, int column, const QString& none);
    void addClerkChoices(QComboBox* box);
    void runStatement(const QStringList& lines, const QVariantMap& values, const char* what);
    QDateTime chosenDay(const QDateEdit* edit) const;

    localdb::LocalData* data_ = nullptr;
    std::vector<std::unique_ptr<TipsStruct>> tips_;
    std::vector<std::unique_ptr<TakingsStruct>> takings_;
    std::vector<std::unique_ptr<SaleHeaderStruct>> headers_;
    std::vector<std::unique_ptr<SaleItemStruct>> items_;
    std::shared_ptr<CardSlots> slots_;
    QTimer* commitTimer_ = nullptr;
    size_t commitIndex_ = 0;
    bool cursorShown_ = false;
    bool deleteMode_ = false;
    bool closed_ = false;
    QByteArray cellText_;
    QString pluText_;
};

// The main window's "Cash Up" command.
void OpenCashUpDialog(QWidget* owner);

} // namespace reports::cashup
