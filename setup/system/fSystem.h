#pragma once
// TfrmSystem, "System Setup": the setup tree on the left, one page per
// setup area on the right (a page stack with no tabs), working copies of
// everything it edits, and OK committing them in one fixed order.
//
// The tree's value nodes switch settings of the settings copy; its other
// nodes show pages (systempage.h says how a page takes part). Nothing
// reaches the live stores, the settings file or the tills before OK, apart
// from what pages do at once (RPL export and import). While the dialog is
// open the program's RPL imports (drop file, FTP) wait.
//
// OK: every step of the save goes into one all-or-nothing commit; when a
// write fails the error is shown and the dialog stays open with its edits.
// Cancel and closing drop the copies.
//
// One instance at a time (Instance()), shown modally. Main thread only.

#include <functional>
#include <memory>
#include <vector>
#include <QString>

#include "components/fDialog.h"
#include "setup/system/systempage.h"

class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace setup::system {

// The main window's way in (launch command 7, menu and tool button): brings
// an open modal window or the open dialog to the front, else shows a new
// dialog modally.
void OpenSystemDialog(QWidget* owner);

// Node styles of the setup tree.
enum class NodeStyle { Plain, Check, Radio };

class TfrmSystem : public components::TfrmDialog {
    Q_OBJECT
public:
    // Null stores or database: the program's.
    explicit TfrmSystem(QWidget* owner = nullptr, tillstore::RecordStores* stores = nullptr,
                        localdb::LocalData* data = nullptr);
    ~TfrmSystem() override;

    static TfrmSystem* Instance();

    SystemSetupState& state() { return *state_; }
    QTreeWidget* otlSystem = nullptr;
    QTabWidget* pgeSystem = nullptr;
    QWidget* Panel5 = nullptr;   // the pages
    QWidget* Panel6 = nullptr;   // the tree
    QLabel* lblHeading = nullptr;
    QWidget* page(int index) const;

    // ---- the tree
    static ListItem ItemOf(const QTreeWidgetItem* node);
    static NodeStyle StyleOf(const QTreeWidgetItem* node);
    static bool IsChecked(const QTreeWidgetItem* node);
    // Sets a node's check state without counting as the operator's click.
    void SetChecked(QTreeWidgetItem* node, bool on);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, ListItem item, NodeStyle style,
                             bool checked = false);
    // The first node of that kind (null when none).
    QTreeWidgetItem* FindNode(uint16_t kind) const;
    // Makes the node the current one, as a click on it does.
    void SelectNode(QTreeWidgetItem* node);
    // A click on a check or radio node's box, as the operator gives it.
    void ClickNode(QTreeWidgetItem* node);
    // The active node's item (a blank one when none).
    ListItem ActiveItem() const;

    // The save (OK): true when everything was committed.
    bool Save();

    // Message boxes (tests may answer them): the two warnings of the tree,
    // a failed save, and the pages' errors.
    std::function<void(const QString& text, const QString& title)> ShowWarning;
    void Warn(const QString& text, const QString& title);
    // The open-file choice of the browse buttons (start path, filter);
    // unset, a file dialog asks.
    std::function<QString(const QString& start, const QString& filter)> ChooseFile;
    // The folder choice of the backup page's browse button (start folder);
    // empty when the operator cancels. Unset, a folder dialog asks.
    std::function<QString(const QString& start)> ChooseFolder;

    // After an RPL import run from the dialog: every page drops its copy.
    void RefreshAfterImport();
    // The pages in the order they were made.
    const std::vector<std::unique_ptr<SystemPage>>& pages() const { return pages_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void buildForm();
    void activate(QTreeWidgetItem* node);
    void nodeChanged(QTreeWidgetItem* node);
    void finish();

    std::unique_ptr<SystemSetupState> state_;
    std::vector<std::unique_ptr<SystemPage>> pages_;
    std::vector<bool> translated_;
    bool filling_ = false;
    bool finished_ = false;
};

} // namespace setup::system
