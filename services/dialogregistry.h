#pragma once
// The main window's menu commands that open a dialog of a later subsystem
// (credit cards, cash-up, till manager ...) go through OpenDialog. Each
// dialog registers the way it is opened when its code is linked in; a
// command whose dialog is not registered is disabled in the menus rather than
// answered with a stand-in.
//
// Main thread only.

#include <functional>

class QWidget;

namespace services {

enum class DialogId : int {
    ToolbarConfig = 1,   // TfrmToolbarConfig
    CashUp,              // TfrmCashUp (file mode); SQL mode starts the suite's cash-up program
    Communications,      // "Communications"
    Credit,              // TfrmCredit
    Loyalty,             // TfrmOLoyalty
    LanguageSetup,       // "Language setup"
    PluNotes,            // the PLU notes module dialog
    TillTraffic,         // TfrmTraffic
    TableManager,        // TfrmTableManager
    TableRestore,        // "Table Restore"
    TillTest,            // TfrmTillTest (opened only when none exists)
    TillManager,         // TfrmUpdate
    About,               // TfrmAbout (not modal)
    Help,                // the help file's main topic
    RequestExchangeSales,
    ForceDeviceOnline,
    // The set-up dialogs of the launch commands 1 to 7 (also the menus' and
    // tool buttons' way in); each opener brings its single instance to the
    // front when it exists, else creates it and shows it modally.
    Keypads,
    Tills,
    Locations,
    Products,
    Clerks,
    Members,
    SystemSetup,
    Count
};

// Opens the dialog, owned by the given window. Any previous registration of
// the same dialog is replaced; an empty function removes it.
using DialogOpener = std::function<void(QWidget* owner)>;
void RegisterDialog(DialogId id, DialogOpener opener);
bool IsDialogRegistered(DialogId id);
// Opens a registered dialog; false (and nothing shown) when none is.
bool OpenDialog(DialogId id, QWidget* owner);
// Called whenever a registration changes, so menus can enable their items.
void setDialogRegistryListener(std::function<void()> listener);

} // namespace services
