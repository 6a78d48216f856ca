#pragma once
// TfrmTableManager: the "Table Manager" window over the local table of
// restaurant tables ("Tables") that tills keep open on the server. The upper
// grid lists each table with its lock state and owning till; the lower grid
// shows the items booked on the table of the upper grid's current row, read
// again whenever a cell of the upper grid is clicked or a key is released in
// it. The window reads both tables and writes neither.
//
// The tables are used as the installation provides them: a table that is
// missing leaves its grid empty, without a message. One window at a time;
// closing it frees it, so every opening reads the tables afresh. Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <QDialog>

class QPushButton;
class QSplitter;
class QTableWidget;

namespace platform {
class LocalDatabase;
class LocalQuery;
class LocalTable;
} // namespace platform

namespace components {

class TfrmTableManager : public QDialog {
    Q_OBJECT
public:
    // tableChanged is what "Unlock Table" hands the current table number to.
    TfrmTableManager(platform::LocalDatabase& db, std::function<void(uint16_t table)> tableChanged,
                     QWidget* owner = nullptr);
    ~TfrmTableManager() override;
    // The open window; null when none.
    static TfrmTableManager* instance();

    QTableWidget* DBGrid1 = nullptr;   // TableID, Locked, TillID
    QSplitter* Splitter1 = nullptr;
    QTableWidget* DBGrid2 = nullptr;   // PLU, Quantity, Price of the current table
    QPushButton* cmbApply = nullptr;   // "Unlock Table"
    QPushButton* cmbOK = nullptr;
    QPushButton* cmbCancel = nullptr;  // disabled

    void DBGrid1CellClick();
    void DBGrid1KeyUp();
    void cmbApplyClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void loadTables();
    // Runs the items query for the current table into the lower grid.
    void ShowTableItems(bool prepare);
    int32_t currentTableId() const;
    // A handler's error, shown the way the program shows what nothing caught.
    void report(const std::exception& e);

    std::unique_ptr<platform::LocalTable> Table1;
    std::unique_ptr<platform::LocalQuery> qryRetrieveTableItems;
    std::function<void(uint16_t)> tableChanged_;
};

} // namespace components
