#include "components/fTableManager.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include "components/dialogbuttons.h"
#include "platform/localtables.h"
#include "platform/translate.h"

namespace components {

using platform::TranslateText;

namespace {
TfrmTableManager* g_window = nullptr;

// Paradox table "Tables.DB" is the local table "Tables".
const QString TablesTable = QStringLiteral("Tables");

QTableWidget* readOnlyGrid(const char* name, QWidget* parent) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setShowGrid(true);
    g->setTabKeyNavigation(true);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->verticalHeader()->setVisible(true);   // the row indicator
    return g;
}

QString shown(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
} // namespace

TfrmTableManager* TfrmTableManager::instance() { return g_window; }

TfrmTableManager::TfrmTableManager(platform::LocalDatabase& db, std::function<void(uint16_t)> tableChanged,
                                   QWidget* owner)
    : QDialog(owner), tableChanged_(std::move(tableChanged)) {
    g_window = this;
    setObjectName(QStringLiteral("TfrmTableManager"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(TranslateText(QStringLiteral("Table Manager")));

    Table1 = std::make_unique<platform::LocalTable>(db, TablesTable);
    qryRetrieveTableItems = std::make_unique<platform::LocalQuery>(db);
    qryRetrieveTableItems->add(QStringLiteral("SELECT TableItems.PLU, TableItems.Quantity, TableItems.Price"));
    qryRetrieveTableItems->add(QStringLiteral("FROM TableItems"));
    qryRetrieveTableItems->add(QStringLiteral("WHERE ((TableItems.TableID)=:TableRequest);"));

    auto* lay = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGrid1 = readOnlyGrid("DBGrid1", Splitter1);
    DBGrid1->setColumnCount(3);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("TableID"), QStringLiteral("Locked"), QStringLiteral("TillID")});
    DBGrid1->setColumnWidth(0, 74);
    DBGrid1->setColumnWidth(1, 70);
    DBGrid1->setColumnWidth(2, 75);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->installEventFilter(this);
    DBGrid2 = readOnlyGrid("DBGrid2", Splitter1);
    DBGrid2->setColumnCount(3);
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("PLU"), QStringLiteral("Quantity"), QStringLiteral("Price")});
    Splitter1->addWidget(DBGrid1);
    Splitter1->addWidget(DBGrid2);
    lay->addWidget(Splitter1, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* text) { return AddDialogButton(buttons, this, name, text); };
    buttons->addStretch(1);
    cmbApply = button("cmbApply", "Unlock Table");
    cmbOK = button("cmbOK", "OK");
    cmbOK->setDefault(true);
    cmbCancel = button("cmbCancel", "Cancel");
    cmbCancel->setEnabled(false);
    lay->addLayout(buttons);

    connect(DBGrid1, &QTableWidget::cellClicked, this, [this] { DBGrid1CellClick(); });
    connect(cmbApply, &QPushButton::clicked, this, [this] { cmbApplyClick(); });
    connect(cmbOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 380);
    FormCreate();
}

TfrmTableManager::~TfrmTableManager() {
    if (g_window == this) g_window = nullptr;
}

void TfrmTableManager::FormCreate() {
    // Whatever cannot be opened stays empty; the window opens all the same.
    try {
        loadTables();
        ShowTableItems(true);
    } catch (const std::exception&) {
    }
}

void TfrmTableManager::loadTables() {
    Table1->open();
    DBGrid1->setRowCount(Table1->recordCount());
    int row = 0;
    for (Table1->first(); !Table1->eof(); Table1->next(), ++row) {
        int col = 0;
        for (const char* name : {"TableID", "Locked", "TillID"}) {
            auto* cell = new QTableWidgetItem(shown(Table1->field(QLatin1String(name))));
            DBGrid1->setItem(row, col++, cell);
        }
        DBGrid1->item(row, 0)->setData(Qt::UserRole, Table1->field(QStringLiteral("TableID")));
    }
    if (DBGrid1->rowCount() > 0) DBGrid1->setCurrentCell(0, 0);
}

int32_t TfrmTableManager::currentTableId() const {
    // An empty table has no current row: its table number reads as 0.
    const int row = DBGrid1->currentRow();
    if (row < 0 || !DBGrid1->item(row, 0)) return 0;
    return DBGrid1->item(row, 0)->data(Qt::UserRole).toInt();
}

void TfrmTableManager::ShowTableItems(bool prepare) {
    platform::LocalQuery& q = *qryRetrieveTableItems;
    q.Close();
    q.bind(QStringLiteral("TableRequest"), currentTableId());
    if (prepare && !q.prepared()) q.Prepare();
    DBGrid2->setRowCount(0);
    q.Open();
    for (int row = 0; !q.eof(); q.Next(), ++row) {
        DBGrid2->insertRow(row);
        for (int col = 0; col < 3; ++col) DBGrid2->setItem(row, col, new QTableWidgetItem(shown(q.field(col))));
    }
}

void TfrmTableManager::DBGrid1CellClick() {
    try {
        ShowTableItems(false);
    } catch (const std::exception& e) {
        report(e);
    }
}

void TfrmTableManager::DBGrid1KeyUp() {
    try {
        ShowTableItems(true);
    } catch (const std::exception& e) {
        report(e);
    }
}

void TfrmTableManager::cmbApplyClick() {
    if (tableChanged_) tableChanged_(uint16_t(currentTableId()));
}

bool TfrmTableManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyRelease) DBGrid1KeyUp();
    return QDialog::eventFilter(watched, event);
}

void TfrmTableManager::report(const std::exception& e) {
    auto* box = new QMessageBox(QMessageBox::Critical, QApplication::applicationName(), QString::fromUtf8(e.what()),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace components
