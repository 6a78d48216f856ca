#pragma once
// The parts of "System Setup" that the dialog frame and its pages share:
// the node record of the setup tree, the page indexes, the change flags, the
// working data (SystemSetupState) and the page interface (SystemPage).
//
// How a page takes part:
//  - the frame makes every page once, when the dialog is created (the list
//    in systempages.cpp), hands it its tab of the page stack and calls
//    Build, then FillAtCreation;
//  - each time a tree node becomes active the frame calls Show on every
//    page whose Kinds() hold the node's Kind; a page makes its working copy
//    and fills its grid on the first Show only, so it keeps its edits when
//    the operator comes back;
//  - OK calls Save on every page once per SaveStep, in the fixed order of
//    the steps; a page acts only in the steps it owns and only on copies it
//    has made (pages never shown add nothing to the save);
//  - after an RPL import run from the dialog, AfterImport: the page drops
//    its working copy and empties its grid, to be filled afresh when it is
//    next shown;
//  - Close when the dialog closes, whatever the way.
//
// The save collects every file, table and store change into one
// components::DialogCommit: nothing becomes live unless every write went
// through; a failure is reported and the dialog stays open with its edits.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QByteArray>
#include <QMetaType>
#include <QString>

#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/workrecords.h"

class QTreeWidgetItem;
class QWidget;

namespace components {
class DialogCommit;
}
namespace localdb {
class LocalData;
}
namespace tillstore {
class ListStruct;
}

namespace setup::system {

class TfrmSystem;

// The data record of every node of the setup tree.
struct ListItem {
    uint16_t Page = 0;
    uint16_t Kind = 0;
    uint16_t Number = 0;
    uint16_t Scope = 0;   // drawer and kitchen-monitor subtrees: 1 all, 2 location, 3 till
};

// The pages of the page stack.
enum SystemPageIndex : int {
    tabDefault = 0, tabPorts, tabExtraMessages, tabRPLExport, tabRPLImport, tabRPLSiteExport, tabATW, tabPLV,
    tabTax, tabCovers, tabTradingTimes, tabMedia, tabLanguage, tabSeat, tabUDM, tabLC, tabMT, tabModem,
    tabRounding, tabCT, tabPP, tabDrawer, tabDiscount, tabTF, tabAJL, tabExRate, tabMaxTable, tabGraphics,
    tabFTP, tabUpSize, tabMaxTender, tabMaintanence, tabKMCMode, tabDrinkAgeLimit,
    SystemPageCount
};
// The object names of the pages, by index.
const char* SystemPageName(int index);
// Pages that start disabled and are translated on their first showing.
bool SystemPageDesignedDisabled(int index);

// The eight change flags the pages set and the save reads.
struct ChangeFlags {
    bool settings = false;
    bool tillSettings = false;
    bool priceLevelNames = false;
    bool media = false;
    bool graphics = false;
    bool prompts = false;
    bool tax = false;
    bool drinkLimits = false;
};

// The save's steps, in the order OK runs them.
enum class SaveStep : int {
    CommitGrids,        // pending cell edits of every grid
    PriceLevelTable,    // tblPLV rows (edition 3, names changed)
    MediaTable,         // tblMedia (edition 3, tax or media changed)
    TillFlags,          // updates flagged from the change flags
    SwapLoyalty, SwapFonts, SwapGraphics, SwapAJL, SwapRules, SwapUpsizes, SwapDataNames, SwapTax, SwapMedia,
    SwapExchangeRates,
    Messages,           // ExceptionTypes rows
    Seats,
    MemberTypes,        // tblMemberType rows, then the store
    SwapPromos, SwapClerkTypes, SwapDiscountTypes,
    TillText,           // inter.tmp becomes the till text file
    LoyaltyValues,      // the two points values into the settings copy
    Rounding,
    NodeValues,         // the setup tree's value nodes
    Settings,           // the settings copy replaces the live block
    TillSettings,       // till update for every till when till settings changed
    SettingsFile,
    TradingTimes,
    TillCommit,
    Count
};

// The working data of one opening of the dialog.
class SystemSetupState {
public:
    // Takes the settings block, the trading-date record and the till store
    // as they are now; null stores or database: the process-wide ones.
    SystemSetupState(tillstore::RecordStores* stores, localdb::LocalData* data);
    ~SystemSetupState();

    tillstore::RecordStores* stores() const { return stores_; }
    localdb::LocalData* data() const { return data_; }
    tillstore::ListStruct& live(tillstore::StoreKind kind) const { return stores_->store(kind); }

    tillstore::SystemSettingsStruct settings;       // the settings copy
    tillstore::Record<tillstore::TradingDateStruct> tradingDate;
    ChangeFlags flags;
    int editionLevel = 0;
    bool sqlMode() const { return settings.sqlMode() != 0; }

    // The till store copy (update flags cleared when it was made).
    tillstore::ListStruct& tills() const { return *tills_; }
    // A store's working copy, made from the live store on first use.
    tillstore::ListStruct& copy(tillstore::StoreKind kind);
    bool hasCopy(tillstore::StoreKind kind) const { return copies_[size_t(kind)] != nullptr; }
    // Drops a copy (an import changed its live store).
    void dropCopy(tillstore::StoreKind kind);
    std::unique_ptr<tillstore::ListStruct>& copySlot(tillstore::StoreKind kind) { return copies_[size_t(kind)]; }
    std::unique_ptr<tillstore::ListStruct>& tillSlot() { return tills_; }
    // After an import: a fresh till copy from the live store that keeps the
    // updates the dialog has flagged so far.
    void RenewTillCopy();
    // The live settings block again (an import changed it).
    void RenewSettings();

    // The live trading-date record (the program's; a scratch one without).
    tillstore::TradingDateStruct liveTradingDate() const;

private:
    tillstore::RecordStores* stores_;
    localdb::LocalData* data_;
    std::unique_ptr<tillstore::ListStruct> tills_;
    std::array<std::unique_ptr<tillstore::ListStruct>, tillstore::FileBackedStoreCount> copies_;
    std::array<uint8_t, tillstore::TradingDateStruct::Size> scratchTradingDate_{};
};

// What a page adds to the save.
struct SystemSave {
    SystemSetupState& state;
    components::DialogCommit& commit;
    // Run once every write went through and the copies are live (caches,
    // the removal of working files).
    std::vector<std::function<void()>> afterCommit;
    // The copy becomes the live store and its file is written whole.
    void makeLive(tillstore::StoreKind kind);
};

class SystemPage {
public:
    virtual ~SystemPage() = default;
    // The node kinds whose activation shows this page.
    virtual std::vector<uint16_t> Kinds() const { return {}; }
    // The page's controls, built into its tab of the page stack (null for a
    // page without a tab of its own).
    virtual void Build(QWidget* tab) {}
    // The controls filled when the dialog is created.
    virtual void FillAtCreation() {}
    virtual void Show(const ListItem& node) {}
    // A check or radio node of the tree was ticked or unticked by the
    // operator.
    virtual void NodeClicked(QTreeWidgetItem* node) {}
    virtual void Save(SaveStep step, SystemSave& save) {}
    virtual void AfterImport() {}
    virtual void Close() {}
};

using SystemPageFactory = std::function<std::unique_ptr<SystemPage>(TfrmSystem& dialog)>;
// The pages of the dialog with the tab each one builds into (-1: none).
struct SystemPageEntry {
    int tab;
    SystemPageFactory make;
};
const std::vector<SystemPageEntry>& SystemPages();

} // namespace setup::system

Q_DECLARE_METATYPE(setup::system::ListItem)
