/*
 * Builds the report dialog, a tree of reports beside the filters the chosen one needs, and passes
 * a preview or print request to GenerateReport. The constructor creates and connects the widgets;
 * Prepare then opens the local database and fills the tree and the date presets. Selecting a node
 * stores ReportNumber and runs SetupFilters, which hides every filter, loads the pick lists and
 * shows the controls for that report. Choices are known by the ID attached to an entry rather than
 * by its position, so the ID numbering here and the handlers that test it must agree. Window
 * geometry is read at construction and written on close.
 */
#include "libs/reportmodule/freportmain.h"

#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <vector>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/fselector.h"
#include "libs/reportmodule/reportlanguage.h"
#include "libs/reportmodule/reportmodule.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/settings.h"

namespace reportmodule {

namespace {

// saveState writes and restoreState reads under this one key; changing it makes the dialog forget
// the geometry stored so far.
const QString kFormKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\TfrmReportMain");
// Counts the dialogs made in this process, so that each gets a database connection name of its
// own.
int formCounter = 0;

// The number is kept as a dynamic property. On labels and buttons it is a language string id, read
// by TranslateCaptions; OpenSelector uses the same property name on a list for the selection
// limit.
void setTag(QObject* o, int tag) { o->setProperty("Tag", tag); }

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Date and time pickers are the same widget with a different display format, so each holds a full
// date-time and shows only half of it. The lowest value is day zero of the TDateTime count that
// ApplyDateRange works in.
QDateTimeEdit* picker(QWidget* parent, const QString& name, bool date) {
    auto* p = new QDateTimeEdit(parent);
    p->setObjectName(name);
    p->setMinimumDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    p->setDisplayFormat(date ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("HH:mm:ss"));
    p->setCalendarPopup(false);
    return p;
}

// Dates are compared by day, times by time of day, as the pickers show them.
QDate dateOf(const QDateTimeEdit* p) { return p->dateTime().date(); }
// Reads only the half a time picker shows; the date it also carries is left out of the comparison.
QTime timeOf(const QDateTimeEdit* p) { return p->dateTime().time(); }

// One row of the report tree. The number is what ends up in ReportNumber and what SetupFilters
// switches on.
struct ReportNode {
    int number;
    const char* caption;
    int languageId;  // 0: the caption as it stands
    // True for a report that is listed only when ReportListMode is 1.
    bool extended;
};

// The order of the rows does not matter, because FillReportTree sorts by caption. A number added
// here also needs a case in SetupFilters; without one, choosing the report shows a message and
// leaves Preview and Print disabled.
const ReportNode kReportTree[] = {
    {6, "Media, Clerk & Group Summary", 864, false}, {2, "PLU Sales by Price Level", 790, false},
    {1, "Price List", 782, false},                   {7, "Clerk Clock On", 0, false},
    {13, "Cash Up", 879, false},                     {3, "Average Hourly Sales", 834, true},
    {4, "PLU Hourly Sales", 796, true},              {5, "Average Sales per Day", 821, true},
    {9, "PLU Family Sales by Clerk", 880, true},     {10, "Location Sales Comparison", 881, true},
    {11, "Audit Summary/Detailed", 882, true},       {12, "Exception Sales", 883, true},
    {14, "Top Selling Products", 884, true},         {15, "Slow Moving Products", 885, true},
    {16, "Average Sales per Customer", 886, true},   {17, "Till Media", 985, true},
    {18, "Weekly Sales Quantity Summary", 888, true}, {20, "Weekly Usage Quantity Summary", 939, true},
    {21, "PLU List with GM", 987, true},             {22, "PLU Sales with Gross Margins", 942, true},
    {23, "Recipe Listing", 945, true},               {29, "Account Balance", 989, true},
    {24, "Account Audit", 991, true},                {25, "Member Account Summary", 954, true},
    {26, "Member Points Detailed", 962, true},       {27, "Account Itemised Statement", 967, true},
    {28, "Media by Till", 887, true},
};

} // namespace

// Makes the widgets first, connects them next, and only then runs FormCreate and restoreState,
// which need the finished layout. No report is listed until Prepare has run.
TfrmReportMain::TfrmReportMain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReportMain"));
    // Qt keeps database connections by name, and adding a second one under a used name replaces
    // the first. The counter keeps two dialogs apart.
    connection_ = QStringLiteral("PTRdtbOrvane%1").arg(++formCounter);
    resize(545, 414);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    outer->addWidget(Splitter1, 1);

    pnlReports = panel(Splitter1, "pnlReports");
    auto* left = new QVBoxLayout(pnlReports);
    left->setContentsMargins(2, 2, 2, 2);
    lblReports = label(pnlReports, "lblReports", QStringLiteral(" Reports"));
    setTag(lblReports, 837);
    left->addWidget(lblReports);
    trvReports = new QTreeWidget(pnlReports);
    trvReports->setObjectName(QStringLiteral("trvReports"));
    trvReports->setHeaderHidden(true);
    trvReports->setIndentation(19);
    trvReports->setRootIsDecorated(false);
    trvReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(trvReports, 1);

    pnlFilters = panel(Splitter1, "pnlFilters");
    auto* right = new QVBoxLayout(pnlFilters);
    right->setContentsMargins(4, 4, 4, 4);
    right->setSpacing(3);
    // Each panel stacks a title row, a combo box and an edit box. The combo and the edit take
    // turns in the same place: SetupEditBox shows the edit, SetupChoiceCombo brings the combo
    // back. Arrays count from 0, object names from 1.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        pnlCombo[i] = new QFrame(pnlFilters);
        pnlCombo[i]->setObjectName(QStringLiteral("pnlCombo") + n);
        auto* box = new QVBoxLayout(pnlCombo[i]);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(1);
        auto* title = new QHBoxLayout;
        lblComboSelection[i] = new QLabel(pnlCombo[i]);
        lblComboSelection[i]->setObjectName(QStringLiteral("lblComboSelection") + n);
        chbComboSelection[i] = new QCheckBox(pnlCombo[i]);
        chbComboSelection[i]->setObjectName(QStringLiteral("chbComboSelection") + n);
        title->addWidget(lblComboSelection[i], 1);
        title->addWidget(chbComboSelection[i]);
        box->addLayout(title);
        cbxComboSelection[i] = new QComboBox(pnlCombo[i]);
        cbxComboSelection[i]->setObjectName(QStringLiteral("cbxComboSelection") + n);
        box->addWidget(cbxComboSelection[i]);
        edtEditSelection[i] = new QLineEdit(pnlCombo[i]);
        edtEditSelection[i]->setObjectName(QStringLiteral("edtEditSelection") + n);
        // Hidden on its own account, so that showing the panel later does not bring the edit box
        // up with it.
        edtEditSelection[i]->hide();
        box->addWidget(edtEditSelection[i]);
        pnlCombo[i]->hide();
        right->addWidget(pnlCombo[i]);
    }
    for (int i = 0; i < 3; ++i) {
        fmeListSelector[i] = new TTfmeListSelector(pnlFilters);
        fmeListSelector[i]->setObjectName(QStringLiteral("fmeListSelector%1").arg(i + 1));
        fmeListSelector[i]->hide();
        right->addWidget(fmeListSelector[i]);
    }
    pnlDateRange = panel(pnlFilters, "pnlDateRange");
    pnlDateRange->setFrameShape(QFrame::Panel);
    pnlDateRange->setFrameShadow(QFrame::Sunken);
    auto* range = new QVBoxLayout(pnlDateRange);
    range->setContentsMargins(4, 4, 4, 4);
    pnlDateRangePeriod = panel(pnlDateRange, "pnlDateRangePeriod");
    auto* period = new QHBoxLayout(pnlDateRangePeriod);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(label(pnlDateRangePeriod, "lblDateRange", QStringLiteral("Date Range:")));
    cbxDateRange = new QComboBox(pnlDateRangePeriod);
    cbxDateRange->setObjectName(QStringLiteral("cbxDateRange"));
    period->addWidget(cbxDateRange, 1);
    range->addWidget(pnlDateRangePeriod);
    // Index 0 is the start of the period and index 1 its end; the date handlers and SetDateGroup
    // rely on this order.
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        pnlDateTimeSelection[i] = new QFrame(pnlDateRange);
        pnlDateTimeSelection[i]->setObjectName(QStringLiteral("pnlDateTimeSelection") + n);
        auto* g = new QGridLayout(pnlDateTimeSelection[i]);
        g->setContentsMargins(0, 2, 0, 2);
        lblDateTimeSelection[i] = new QLabel(pnlDateTimeSelection[i]);
        lblDateTimeSelection[i]->setObjectName(QStringLiteral("lblDateTimeSelection") + n);
        g->addWidget(lblDateTimeSelection[i], 0, 0, 1, 4);
        lblDTSDate[i] = new QLabel(QStringLiteral("Date:"), pnlDateTimeSelection[i]);
        lblDTSDate[i]->setObjectName(QStringLiteral("lblDTSDate") + n);
        dtpDTSDate[i] = picker(pnlDateTimeSelection[i], QStringLiteral("dtpDTSDate") + n, true);
        lblDTSTime[i] = new QLabel(QStringLiteral("Time:"), pnlDateTimeSelection[i]);
        lblDTSTime[i]->setObjectName(QStringLiteral("lblDTSTime") + n);
        dtpDTSTime[i] = picker(pnlDateTimeSelection[i], QStringLiteral("dtpDTSTime") + n, false);
        g->addWidget(lblDTSDate[i], 1, 0);
        g->addWidget(dtpDTSDate[i], 1, 1);
        g->addWidget(lblDTSTime[i], 1, 2);
        g->addWidget(dtpDTSTime[i], 1, 3);
        range->addWidget(pnlDateTimeSelection[i]);
    }
    right->addWidget(pnlDateRange);
    right->addStretch(1);
    auto* run = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Preview"), pnlFilters);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    setTag(btnPreview, 838);
    btnPrint = new QPushButton(QStringLiteral("Print"), pnlFilters);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    setTag(btnPrint, 839);
    // Both stay disabled until SetupFilters has completed for a chosen report, since until then
    // there is no report to run.
    btnPreview->setEnabled(false);
    btnPrint->setEnabled(false);
    run->addStretch(1);
    run->addWidget(btnPreview);
    run->addWidget(btnPrint);
    right->addLayout(run);
    // A splitter takes in child widgets as they are created; adding them again here settles the
    // order, with the reports on the left and the filters on the right.
    Splitter1->addWidget(pnlReports);
    Splitter1->addWidget(pnlFilters);
    // The two widths add up to the dialog's starting width of 545: 254 for the reports and 291 for
    // the filters.
    Splitter1->setSizes({545 - 291, 291});
    // Extra width goes to the report tree when the dialog is widened, so the filters keep their
    // size.
    Splitter1->setStretchFactor(0, 1);

    pnlBottom = panel(this, "pnlBottom");
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(4, 2, 4, 4);
    lblMessages = label(pnlBottom, "lblMessages", QString());
    lblMessages->hide();
    bottom->addWidget(lblMessages, 1);
    bottom->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Close"), pnlBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    setTag(btnClose, 840);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // or a picker would then press one of them. Turning it off on all three keeps Enter from
    // starting a report or closing the window.
    btnClose->setAutoDefault(false);
    btnPreview->setAutoDefault(false);
    btnPrint->setAutoDefault(false);
    bottom->addWidget(btnClose);
    outer->addWidget(pnlBottom);

    // A report is chosen by selecting its node; the view making its first
    // node current when it takes the focus chooses nothing.
    connect(trvReports, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when a selection is removed; an empty one is passed over and the
        // current filters stay.
        const QList<QTreeWidgetItem*> chosen = trvReports->selectedItems();
        if (!chosen.isEmpty()) trvReportsChange(chosen.first());
    });
    connect(btnPreview, &QPushButton::clicked, this, &TfrmReportMain::btnPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReportMain::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmReportMain::btnCloseClick);
    for (int i = 0; i < 3; ++i) {
        // The handlers count the combos from 1, as the object names do, hence i + 1. The toggled
        // signal also fires when code changes the box, but not when the box already has that
        // state.
        connect(chbComboSelection[i], &QCheckBox::toggled, this, [this, i] { chbComboSelectionClick(i + 1); });
        connect(fmeListSelector[i]->chbAll, &QCheckBox::toggled, this,
                [this, i] { fmeListSelector1chbAllClick(fmeListSelector[i]->chbAll); });
    }
    // The activated signal comes only from the user's choice, not from setCurrentIndex. Code that
    // selects an entry must therefore call the handler itself, as SetupFilters and selectPreset
    // do.
    connect(cbxComboSelection[0], &QComboBox::activated, this, [this] { cbxComboSelection1Change(); });
    connect(cbxComboSelection[2], &QComboBox::activated, this, [this] { cbxComboSelection3Change(); });
    connect(cbxDateRange, &QComboBox::activated, this, [this] { cbxDateRangeChange(); });
    // This signal also fires when code sets a value, so settingPickers_ holds the handlers back.
    // Without it, filling the four pickers in turn would compare a new start with an old end and
    // switch the preset to 9 halfway.
    connect(dtpDTSDate[0], &QDateTimeEdit::dateTimeChanged, this, [this] { if (!settingPickers_) dtpDTSDate1Change(); });
    connect(dtpDTSDate[1], &QDateTimeEdit::dateTimeChanged, this, [this] { if (!settingPickers_) dtpDTSDate2Change(); });
    connect(dtpDTSTime[0], &QDateTimeEdit::dateTimeChanged, this, [this] { if (!settingPickers_) dtpDTSTimeChange(); });
    connect(dtpDTSTime[1], &QDateTimeEdit::dateTimeChanged, this, [this] { if (!settingPickers_) dtpDTSTimeChange(); });

    FormCreate();
    restoreState();
}

TfrmReportMain::~TfrmReportMain() { FormDestroy(); }

// The engine lives in a shared pointer outside the dialog, and one that already exists is kept. A
// failure is shown to the user and the dialog still opens.
void TfrmReportMain::FormCreate() {
    try {
        if (!ReportEngine) ReportEngine = std::make_unique<engine::ReportEngine>();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// Releases the engine first and the database connection after it. The connection exists only if
// Prepare has run, which isValid tells.
void TfrmReportMain::FormDestroy() {
    try {
        ReportEngine.reset();
    } catch (const std::exception& e) {
        ShowException(e);
    }
    if (db_.isValid()) {
        db_.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member
        // is emptied before removeDatabase.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// Each stored value is optional and is used only when present. The size comes before the position,
// because centring uses the dialog's current rectangle, and the splitter comes after both, because
// its sizes depend on the final width.
void TfrmReportMain::restoreState() {
    const platform::SettingsStore& s = platform::SettingsStore::user();
    const auto w = s.readInteger(kFormKey, QStringLiteral("Width"));
    const auto h = s.readInteger(kFormKey, QStringLiteral("Height"));
    const auto x = s.readInteger(kFormKey, QStringLiteral("Left"));
    const auto y = s.readInteger(kFormKey, QStringLiteral("Top"));
    // Both sides must be stored and exceed 100, so a damaged or tiny size cannot leave a window
    // too small to use.
    if (w && h && *w > 100 && *h > 100) resize(*w, *h);
    if (x && y) {
        // Without a stored position the dialog is centred in the usable area of the primary
        // screen.
        move(*x, *y);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // The filters get their stored width and the reports the rest, but at least 50. With a dialog
    // 545 wide and 291 stored, the reports get 254.
    if (const auto filters = s.readInteger(kFormKey, QStringLiteral("pnlFilters.Width")); filters && *filters > 50)
        Splitter1->setSizes({std::max(50, width() - *filters), *filters});
    // The value 2 is what saveState writes for a maximized window. The state is set last, on top
    // of the normal geometry, so that leaving it returns to the restored size.
    if (const auto state = s.readInteger(kFormKey, QStringLiteral("WindowState")); state && *state == 2)
        setWindowState(Qt::WindowMaximized);
}

// Writes the values restoreState reads, under the same names.
void TfrmReportMain::saveState() {
    platform::SettingsStore& s = platform::SettingsStore::user();
    const bool maximized = isMaximized();
    s.writeInteger(kFormKey, QStringLiteral("WindowState"), maximized ? 2 : 0);
    // A maximized window reports the geometry of the full screen. Leaving the earlier values alone
    // keeps the normal size and place for the next time.
    if (!maximized) {
        s.writeInteger(kFormKey, QStringLiteral("Left"), x());
        s.writeInteger(kFormKey, QStringLiteral("Top"), y());
        s.writeInteger(kFormKey, QStringLiteral("Width"), width());
        s.writeInteger(kFormKey, QStringLiteral("Height"), height());
    }
    s.writeInteger(kFormKey, QStringLiteral("pnlFilters.Width"), pnlFilters->width());
}

// The state is stored before the base class handles the close, while the window still has its
// geometry.
void TfrmReportMain::closeEvent(QCloseEvent* e) {
    saveState();
    QDialog::closeEvent(e);
}

QString TfrmReportMain::text(int id, const char* defaultText) {
    return GetLanguageString(id, QString::fromUtf8(defaultText));
}

// ------------------------------------------------------------------ prepare

void TfrmReportMain::Prepare() {
    // Can be called again: the connection is added only once, while the tree, the captions and the
    // date presets are set up anew each time.
    setWindowTitle(QStringLiteral("Reports ") + QStringLiteral("v0.2.17"));
    const QString file = AliasDatabaseFile(ActiveAlias());
    if (!db_.isValid()) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // SQLite waits up to 5000 milliseconds for a lock held by another connection before a
        // statement fails. The option is read when the database opens, so it must be set before
        // that.
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // The program makes its local database; a missing one is never made
    // here (the reads then fail as any failed read does).
    if (QFile::exists(file)) {
        // Opening a path that does not exist would make SQLite create an empty database there,
        // which is why the file is looked for first.
        db_.setDatabaseName(file);
        if (!db_.open()) {
            // Failures here go to the journal and do not stop the dialog. The user meets them when
            // a report is chosen, as LoadLists then shows a message for each list it cannot read.
            JournalLine(QStringLiteral("The local database %1 cannot be opened: %2").arg(file, db_.lastError().text()));
        } else {
            QString error;
            if (!EnsureReportLanguageTable(db_, &error))
                JournalLine(QStringLiteral("tblReportLanguage cannot be made: %1").arg(error));
        }
    } else {
        JournalLine(QStringLiteral("The local database %1 cannot be found").arg(file));
    }
    ProgramFolder = platform::programFolder();
    FillReportTree();
    TranslateCaptions();
    // Returns the dialog to the state with no report chosen: buttons disabled and filters hidden.
    btnPreview->setEnabled(false);
    btnPrint->setEnabled(false);
    FillDatePresets();
    ShowFilters(false);
}

QPixmap TfrmReportMain::ReportTreeImage(int index) {
    // Drawn once: a page for a report, a folder for a group, a blank page
    // for an entry without one; the chosen form of each is the same shape
    // filled.
    static const std::vector<QPixmap> images = [] {
        // Six images in pairs: index / 2 gives the kind (0 report, 1 group, 2 blank page) and an
        // odd index the chosen form. Index 3, for instance, is 3 / 2 = 1 and 3 % 2 = 1, a filled
        // folder. AddReportNode counts on this order.
        std::vector<QPixmap> list;
        for (int i = 0; i < 6; ++i) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter painter(&p);
            painter.setPen(QColor(60, 60, 60));
            const bool chosen = i % 2 == 1;
            const QColor fill = chosen ? QColor(255, 214, 90) : Qt::white;
            if (i / 2 == 1) {   // a group: a folder
                painter.setBrush(fill);
                painter.drawRect(1, 5, 13, 9);
                painter.drawRect(1, 3, 5, 2);
            } else {            // a page, lined when it holds a report
                painter.setBrush(fill);
                painter.drawRect(3, 1, 10, 14);
                if (i / 2 == 0)
                    for (int y = 4; y <= 11; y += 3) painter.drawLine(5, y, 11, y);
            }
            list.push_back(p);
        }
        return list;
    }();
    // An index outside 0 to 5 gives an empty pixmap instead of reading past the list.
    return index >= 0 && index < int(images.size()) ? images[size_t(index)] : QPixmap();
}

// The tree owns the new node. Its report number goes into the user role, where trvReportsChange
// reads it back; 0 stands for an entry without a report and -1 for a group.
void TfrmReportMain::AddReportNode(int reportNumber, const QString& caption) {
    auto* node = new QTreeWidgetItem(trvReports, QStringList{caption});
    node->setData(0, Qt::UserRole, reportNumber);
    // Picks the unselected image of the pair, and the one after it is the selected form. Report 6
    // gets images 0 and 1, a group 2 and 3, an entry without a report 4 and 5.
    const int image = reportNumber == 0 ? 4 : reportNumber == -1 ? 2 : 0;
    node->setData(0, ReportNodeImageRole, image);
    node->setData(0, ReportNodeSelectedImageRole, image + 1);
    QIcon icon(ReportTreeImage(image));
    icon.addPixmap(ReportTreeImage(image + 1), QIcon::Selected);
    node->setIcon(0, icon);
}

// Clearing deletes the old nodes, so a repeated call does not double the list.
void TfrmReportMain::FillReportTree() {
    trvReports->clear();
    for (const ReportNode& n : kReportTree) {
        if (n.extended && ReportListMode != 1) continue;
        const QString caption = n.languageId ? text(n.languageId, n.caption) : QString::fromUtf8(n.caption);
        AddReportNode(n.number, caption);
    }
    // Sorted by the caption as shown, so the order follows the language in use.
    trvReports->sortItems(0, Qt::AscendingOrder);
}

void TfrmReportMain::TranslateCaptions() {
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        const int tag = w->property("Tag").toInt();
        // A widget without the property gives 0 and is passed over, as its text has no language
        // string.
        if (tag <= 0) continue;
        try {
            // The exact class is compared, so a widget of a class derived from QLabel or
            // QPushButton keeps its text.
            if (w->metaObject() == &QLabel::staticMetaObject)
                static_cast<QLabel*>(w)->setText(GetLanguageString(tag, QString()));
            else if (w->metaObject() == &QPushButton::staticMetaObject)
                static_cast<QPushButton*>(w)->setText(GetLanguageString(tag, QString()));
        } catch (...) {
            // A text the language library cannot give keeps the control's own.
        }
    }
}

// SetupFilters calls this with false so that nothing of the previous report stays on screen, and
// each case then shows what it needs. The check boxes are hidden as well, so a combo has one only
// when SetupListCombo asks for it.
void TfrmReportMain::ShowFilters(bool visible) {
    for (int i = 0; i < 3; ++i) pnlCombo[i]->setVisible(visible);
    pnlDateRange->setVisible(visible);
    pnlDateTimeSelection[0]->setVisible(visible);
    pnlDateTimeSelection[1]->setVisible(visible);
    for (int i = 0; i < 3; ++i) chbComboSelection[i]->setVisible(visible);
    for (int i = 0; i < 3; ++i) fmeListSelector[i]->setVisible(visible);
}

// ------------------------------------------------------------------ filters

void TfrmReportMain::LoadLists(bool locations, bool categories, bool clerks, bool stockFamilies, bool priceLevels,
                               bool groups, bool members, bool memberTypes, bool tills) {
    // The position in this array is the PickList value, so the order of the arguments must match
    // that enumeration. They are all of type bool, and the compiler will not notice two that are
    // swapped.
    const bool flags[PickListCount] = {locations, categories, clerks, stockFamilies, priceLevels,
                                       groups, members, memberTypes, tills};
    for (int i = 0; i < PickListCount; ++i) {
        if (!flags[i]) continue;
        const PickListSource& src = SourceOf(PickList(i));
        const QString table = QString::fromLatin1(src.table);
        // The try block sits inside the loop, so a list that fails is reported by table name and
        // the remaining lists are still loaded.
        try {
            if (!db_.isOpen()) throw std::runtime_error("The local database is not open.");
            if (src.indirect)
                LoadDBTableItemsIndirect(db_, table, QString::fromLatin1(src.idField), QString::fromLatin1(src.extraField),
                                         counts[i], ListArray(PickList(i)), QString::fromLatin1(src.nameField));
            else
                LoadDBTableItems(db_, table, QString::fromLatin1(src.idField), QString::fromLatin1(src.extraField),
                                 counts[i], ListArray(PickList(i)), QString::fromLatin1(src.nameField));
        } catch (const std::exception& e) {
            ShowMessage(QString::fromUtf8(e.what()),
                        (src.indirect ? QStringLiteral("EXCEPTION - LoadDBTableItemsIndirect() - ")
                                      : QStringLiteral("EXCEPTION - LoadDBTableItems() - ")) + table);
        }
    }
}

// Reads no more entries than both the count and the list hold: with a count of 5 and 3 items, 3
// are read. Entries whose ID is 0 or less are left out.
void TfrmReportMain::FillComboFromList(QComboBox* combo, const std::vector<ReportListItem>& list, int count) {
    combo->clear();
    std::vector<std::pair<QString, int32_t>> entries;
    // A negative count would turn into a huge size when cast, so it is raised to 0 first.
    entries.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < std::min(count, int(list.size())); ++i)
        if (list[size_t(i)].ID > 0) entries.emplace_back(list[size_t(i)].Name, list[size_t(i)].ID);
    FillSorted(combo, std::move(entries));
}

// Turns one filter panel into a list choice. With withAll the check box starts ticked, which means
// no single entry is asked for, and the combo is disabled until the user clears it.
void TfrmReportMain::SetupListCombo(QLabel* label, QComboBox* combo, bool withAll, QCheckBox* allBox,
                                    const QString& caption, int count, const std::vector<ReportListItem>& list) {
    combo->setVisible(true);
    label->setText(caption);
    FillComboFromList(combo, list, count);
    if (withAll) {
        allBox->setVisible(true);
        allBox->setChecked(true);
        // setChecked sends no signal when the box is already ticked, so the combo is disabled by
        // hand. Going from report 3 to report 1 and back shows why: report 1 enables the first
        // combo while its hidden box stays ticked.
        chbComboSelectionClick(allBox == chbComboSelection[0] ? 1 : allBox == chbComboSelection[1] ? 2 : 3);
        allBox->setText(text(847, "<ALL>"));
    }
    // An empty list leaves no entry current, which ChoiceID reports as "0".
    combo->setCurrentIndex(combo->count() ? 0 : -1);
    combo->parentWidget()->setVisible(true);
}

// The edit box is emptied here, so a starting value has to be set after this call, as report 12
// does.
void TfrmReportMain::SetupEditBox(QLabel* label, QComboBox* combo, const QString& caption, QLineEdit* edit) {
    label->setText(caption);
    combo->hide();
    edit->setVisible(true);
    edit->clear();
    edit->parentWidget()->setVisible(true);
}

// Fills a combo from texts that each end with ';' and numbers them from 1 in that order. Those
// numbers are the IDs the change handlers test, so a new choice belongs at the end, and a text
// must not contain ';' itself.
void TfrmReportMain::SetupChoiceCombo(QComboBox* combo, QLineEdit* edit, int itemIndex, const QString& choices,
                                      const QString& caption, QLabel* label) {
    combo->clear();
    edit->hide();
    combo->setVisible(true);
    // An earlier report may have left this combo disabled through its ALL box.
    combo->setEnabled(true);
    label->setText(caption);
    const QStringList parts = choices.split(QLatin1Char(';'));
    int id = 0;
    for (const QString& p : parts) {
        // Splitting "A;B;" gives "A", "B" and an empty last part. The loop stops at id 2, before
        // the empty part, with IDs 1 and 2 added; no more than 100 entries are taken.
        if (id == int(parts.size()) - 1 || id >= 100) break;  // the text ends with ';'
        AddComboItem(combo, p, ++id, 0, 0);
    }
    // A starting index beyond the last entry falls back to the last one.
    if (combo->count()) combo->setCurrentIndex(std::min(itemIndex, combo->count() - 1));
    combo->parentWidget()->setVisible(true);
}

// Sets up one half of the period and shows the panels around it. A disabled picker stays visible
// with its label greyed.
void TfrmReportMain::SetDateGroup(QLabel* title, QDateTimeEdit* datePicker, const QString& caption, bool timeEnabled,
                                  QDateTimeEdit* timePicker, bool dateEnabled) {
    title->setText(caption);
    // The labels are found through the date picker: the first picker means the start, another one
    // the end.
    const int n = datePicker == dtpDTSDate[0] ? 0 : 1;
    datePicker->setEnabled(dateEnabled);
    lblDTSDate[n]->setEnabled(dateEnabled);
    timePicker->setEnabled(timeEnabled);
    lblDTSTime[n]->setEnabled(timeEnabled);
    if (title->parentWidget()) {
        // The preset row is shown on each call, so a report without presets has to hide it
        // afterwards.
        pnlDateRangePeriod->setVisible(true);
        pnlDateRange->setVisible(true);
        title->parentWidget()->setVisible(true);
    }
}

// Each case loads its lists before it sets up controls, because SetupListCombo copies the entries
// at once. The report's number must already be in ReportNumber, since the change handlers called
// from here look at it too.
void TfrmReportMain::SetupFilters() {
    btnPreview->setEnabled(false);
    btnPrint->setEnabled(false);
    ShowFilters(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out, including the early return for an
    // unknown report and an exception.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;

    auto& loc = ListArray(PickList::Locations);
    auto& cat = ListArray(PickList::Categories);
    auto& clk = ListArray(PickList::Clerks);
    auto& fam = ListArray(PickList::StockFamilies);
    auto& plv = ListArray(PickList::PriceLevels);
    auto& mem = ListArray(PickList::Members);
    auto& mty = ListArray(PickList::MemberTypes);
    // Selectors get the address of a count rather than its value, as OpenSelector reads the number
    // through countField when the user opens the list.
    int* const cLoc = &counts[int(PickList::Locations)];
    int* const cCat = &counts[int(PickList::Categories)];
    int* const cClk = &counts[int(PickList::Clerks)];
    int* const cFam = &counts[int(PickList::StockFamilies)];
    int* const cPlv = &counts[int(PickList::PriceLevels)];
    int* const cMem = &counts[int(PickList::Members)];
    int* const cMty = &counts[int(PickList::MemberTypes)];
    // Selectors, like the combos below, are numbered from 1 in these helpers.
    auto sel = [this](int n, std::vector<ReportListItem>& list, const QString& caption, int* count) {
        SetupListSelector(fmeListSelector[n - 1], &list, caption, count);
    };
    auto choice = [this](int n, int itemIndex, const QString& choices, const QString& caption) {
        SetupChoiceCombo(cbxComboSelection[n - 1], edtEditSelection[n - 1], itemIndex, choices, caption,
                         lblComboSelection[n - 1]);
    };
    auto period = [this] {
        SetDateGroup(lblDateTimeSelection[0], dtpDTSDate[0], text(853, "Start Date"), true, dtpDTSTime[0], true);
        SetDateGroup(lblDateTimeSelection[1], dtpDTSDate[1], text(854, "End Date"), true, dtpDTSTime[1], true);
    };
    // For reports that take one date: the time is disabled and the end group stays hidden, as
    // ShowFilters left it. The preset row is hidden after SetDateGroup because that call shows it.
    auto singleDate = [this](const QString& caption) {
        SetDateGroup(lblDateTimeSelection[0], dtpDTSDate[0], caption, false, dtpDTSTime[0], true);
        pnlDateRangePeriod->hide();
    };
    // Puts ';' after each text, the last one included, which SetupChoiceCombo depends on. Two
    // texts become "Data Report;Chart Report;".
    auto join = [](std::initializer_list<QString> items) {
        QString s;
        for (const QString& i : items) s += i + QLatin1Char(';');
        return s;
    };
    const QString detailed = join({text(927, "Detailed Report"), text(928, "Summary Report")});
    const QString dataChart = join({text(929, "Data Report"), text(930, "Chart Report")});
    // Uses two neighbouring selectors. There are three in all, so first can be 1 or 2.
    auto memberSelectors = [&](int first) {
        sel(first, mty, text(961, "Member Type"), cMty);
        sel(first + 1, mem, text(904, "Member"), cMem);
    };

    switch (ReportNumber) {
    case 1:
        LoadLists(false, true, false, false, true, false, false, false, false);
        // The order gives Category the ID 3, which cbxComboSelection1Change tests for. The
        // categories are loaded above because that choice opens a second combo with them.
        choice(1, 0, join({text(925, "PLU Number"), text(843, "Description"), text(844, "Category")}), text(841, "Sort By"));
        sel(3, plv, text(787, "Price Level"), cPlv);
        SelectionLimit = 5;
        // Selecting an entry from code sends no activated signal, so the handler is called to
        // bring the second panel in line with the first choice.
        cbxComboSelection1Change();
        break;
    case 2:
        LoadLists(true, false, false, false, true, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        sel(2, plv, text(787, "Price Level"), cPlv);
        period();
        break;
    case 3:
        LoadLists(true, false, false, false, false, false, false, false, false);
        SetupListCombo(lblComboSelection[0], cbxComboSelection[0], true, chbComboSelection[0], text(846, "Location"),
                       *cLoc, loc);
        period();
        // Added after SetupListCombo, which clears the combo. It could not come through the list
        // either, since FillComboFromList drops IDs that are not positive.
        AddComboItem(cbxComboSelection[0], text(860, "<ALL Consolidated>"), -999, 0, 0);
        break;
    case 4:
        LoadLists(false, true, false, false, false, false, false, false, false);
        sel(1, cat, text(844, "Category"), cCat);
        period();
        break;
    case 5:
        period();
        break;
    case 6:
        LoadLists(true, false, true, false, false, false, false, false, true);
        sel(1, loc, text(846, "Location"), cLoc);
        sel(2, clk, text(867, "Clerk"), cClk);
        period();
        break;
    case 7:
        LoadLists(false, false, true, false, false, false, false, false, false);
        sel(1, clk, text(867, "Clerk"), cClk);
        period();
        break;
    case 8:
        LoadLists(false, false, true, false, false, false, false, false, false);
        SetupListCombo(lblComboSelection[0], cbxComboSelection[0], true, chbComboSelection[0], text(867, "Clerk"),
                       *cClk, clk);
        choice(2, 1, detailed, text(926, "Report Type"));
        period();
        break;
    case 9:
        LoadLists(false, false, true, true, false, false, false, false, false);
        sel(1, clk, text(867, "Clerk"), cClk);
        sel(2, fam, text(898, "Family"), cFam);
        choice(3, 0, detailed, text(926, "Report Type"));
        period();
        break;
    case 10:
    case 16:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        // The starting index 1 selects the second text, so these two reports open on the chart
        // form, ID 2.
        choice(2, 1, dataChart, text(926, "Report Type"));
        period();
        break;
    case 11:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        choice(2, 0, detailed, text(926, "Report Type"));
        period();
        break;
    case 12:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        // The IDs run from 1 to 6 in this order: 1 to 3 compare the quantity and 4 to 6 the sale
        // value, each as equal, greater, less.
        choice(2, 0,
               join({text(931, "Item Quantity Equal to"), text(932, "Item Quantity Greater than"),
                     text(933, "Item Quantity Less than"), text(934, "Sale Value Equal to"),
                     text(935, "Sale Value Greater than"), text(936, "Sale Value Less than")}),
               QStringLiteral("Filter by"));
        // The third panel shows its edit box instead of its combo, so the user can type the value
        // to compare with.
        SetupEditBox(lblComboSelection[2], cbxComboSelection[2], QStringLiteral("Enter value"), edtEditSelection[2]);
        edtEditSelection[2]->setText(QStringLiteral("0"));
        period();
        break;
    case 13:
        LoadLists(false, false, true, false, false, false, false, false, false);
        sel(1, clk, text(867, "Clerk"), cClk);
        period();
        break;
    case 14:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        choice(2, 0, join({text(920, "Sale Value"), text(791, "Quantity"), text(986, "Gross Margin")}),
               text(841, "Sort By"));
        period();
        break;
    case 15:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        singleDate(text(981, "Last Sold Before"));
        break;
    case 17:
    case 28:
        LoadLists(true, false, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        period();
        break;
    case 18:
    case 20:
        LoadLists(false, false, false, true, false, false, false, false, false);
        sel(1, fam, text(898, "Family"), cFam);
        singleDate(text(853, "Start Date"));
        break;
    case 19:
        LoadLists(false, false, true, true, false, false, false, false, false);
        // The first combo decides what the second one lists: ID 1 gives clerks, ID 2 families. The
        // handler below fills it for the starting choice, so both lists must be loaded by then.
        choice(1, 0, join({text(867, "Clerk"), text(898, "Family")}), text(841, ""));
        cbxComboSelection1Change();
        choice(3, 0, detailed, text(926, "Report Type"));
        period();
        break;
    case 21:
        LoadLists(false, true, false, false, true, false, false, false, false);
        sel(1, cat, text(844, "Category"), cCat);
        choice(3, 0, join({text(925, "PLU Number"), text(843, "Description")}), text(841, "Sort By"));
        sel(2, plv, text(787, "Price Level"), cPlv);
        SelectionLimit = 5;
        break;
    case 22:
        LoadLists(true, true, false, false, false, false, false, false, false);
        sel(1, loc, text(846, "Location"), cLoc);
        sel(2, cat, text(844, "Category"), cCat);
        period();
        break;
    case 23:
        LoadLists(false, true, false, false, false, true, false, false, false);
        sel(1, cat, text(844, "Category"), cCat);
        break;
    case 24:
    case 25:
        LoadLists(false, false, false, false, false, false, true, true, false);
        memberSelectors(1);
        break;
    case 26:
        LoadLists(true, false, false, false, false, false, true, true, false);
        sel(1, loc, text(846, "Location"), cLoc);
        memberSelectors(2);
        period();
        break;
    case 27:
        LoadLists(false, false, false, false, false, false, true, true, false);
        memberSelectors(1);
        // ID 1 is the date range, the choice selected at the start, which fits the period shown
        // below. The second choice makes cbxComboSelection3Change hide the dates.
        choice(3, 0, join({text(982, "Date Range"), text(983, "Last Zero Balance")}), text(926, "Report Type"));
        period();
        break;
    case 29:
        LoadLists(false, false, false, false, false, false, true, true, false);
        memberSelectors(1);
        choice(3, 0, join({text(994, "Yes"), text(995, "No")}), text(993, "Show Zeros"));
        break;
    default:
        // Returning here leaves Preview and Print disabled, so a number without filters cannot be
        // run.
        ShowMessage(QStringLiteral("Invalid option in Switch."), QStringLiteral("GenerateReport()"));
        return;
    }
    // Reached only when a case has set up its filters to the end; an exception on the way leaves
    // both buttons disabled.
    btnPreview->setEnabled(true);
    btnPrint->setEnabled(true);
}

// Gives the ID of the current entry as text, with combos counted from 1. No current entry gives
// "0", an ID that no entry added here carries.
QString TfrmReportMain::ChoiceID(int combo) const {
    QComboBox* c = cbxComboSelection[combo - 1];
    if (c->currentIndex() < 0) return QStringLiteral("0");
    return QString::number(AttachedData(c->currentData()).ID);
}

// ------------------------------------------------------------------ dates

void TfrmReportMain::FillDatePresets() {
    cbxDateRange->clear();
    // The IDs 1 to 8 are the cases of ApplyDateRange, and 9 marks a period set by hand.
    static const std::pair<const char*, int> presets[] = {
        {"Today", 1},      {"Yesterday", 2},  {"This Week", 3}, {"Last Week", 4},      {"This Month", 5},
        {"Last Month", 6}, {"This Year", 7}, {"Last Year", 8}, {" <Select Date>", 9}};
    for (const auto& [name, id] : presets) AddComboItem(cbxDateRange, QString::fromLatin1(name), id, 0, 0);
    // Fills the pickers with today's period first, then shows the entry for a hand-picked period
    // without running its handler, so today's values stay in place.
    selectPreset(1, true);
    selectPreset(9, false);
}

// Looks the entry up by ID, so its place in the combo does not matter. setCurrentIndex does not
// send activated, hence the flag for running the handler.
void TfrmReportMain::selectPreset(int id, bool runHandler) {
    for (int i = 0; i < cbxDateRange->count(); ++i)
        if (AttachedData(cbxDateRange->itemData(i)).ID == id) {
            cbxDateRange->setCurrentIndex(i);
            break;
        }
    if (runHandler) cbxDateRangeChange();
}

void TfrmReportMain::cbxDateRangeChange() {
    ApplyDateRange(AttachedData(cbxDateRange->currentData()).ID);
}

// Works out a period as day numbers, with the time of day as a fraction, and puts it in the
// pickers. Both ends carry the trade-day start: with a start of 06:00, t is 0.25 and "Today" runs
// from 06:00 today to 06:00 tomorrow.
void TfrmReportMain::ApplyDateRange(int preset) {
    using platform::TDateTime;
    // The time of day of the trade-day start, as the single-precision
    // fraction it was always held in, and the first weekday of the week.
    const float t = float(std::fabs(TradeDayStart - std::trunc(TradeDayStart)));
    // The whole part of TradeDayStart is used as well: the weekday of its date is the day on which
    // weeks begin.
    const int w = platform::dayOfWeekSundayFirst(platform::fromDateValue(TradeDayStart));
    const QDate todayDate = platform::clock().now().date();
    const TDateTime today = platform::toDateValue(todayDate);
    const int y = todayDate.year(), m = todayDate.month();
    // Days back to the week's first day: never negative, so "This Week"
    // never begins after today.
    const int back = ((platform::dayOfWeekSundayFirst(todayDate) - w) % 7 + 7) % 7;
    // Day number of the first of a month, at midnight; t is added where it is used.
    auto firstOf = [](int year, int month) { return platform::toDateValue(QDate(year, month, 1)); };
    TDateTime S = 0, E = 0;
    switch (preset) {
    case 1: S = today + t; E = S + 1; break;
    case 2: E = today + t; S = E - 1; break;
    // If weeks begin on Monday and today is Sunday, the weekday difference is -1, which becomes 6
    // days back. The week then ends seven days after its start, at the same time of day.
    case 3: S = today + t - back; E = S + 7; break;
    case 4: E = today + t - back; S = E - 7; break;
    // The length of the month is added to its first day, so the end is the first of the next
    // month: 1 February plus 28 days is 1 March.
    case 5: S = firstOf(y, m) + t; E = S + platform::daysInMonth(y, m); break;
    // In January the previous month is December of the year before; month 0 would be no valid
    // date.
    case 6: S = (m == 1 ? firstOf(y - 1, 12) : firstOf(y, m - 1)) + t; E = firstOf(y, m) + t; break;
    case 7: S = firstOf(y, 1) + t; E = firstOf(y + 1, 1) + t; break;
    case 8: S = firstOf(y - 1, 1) + t; E = firstOf(y, 1) + t; break;
    default: break;
    }
    const QDateTime start = platform::fromDateTimeValue(S);
    const QDateTime end = platform::fromDateTimeValue(E);
    // The date and the time picker of a group both get the full date-time, though each shows only
    // its own part.
    setPicker(dtpDTSDate[0], start);
    setPicker(dtpDTSTime[0], start);
    setPicker(dtpDTSDate[1], end);
    setPicker(dtpDTSTime[1], end);
}

// Code that changes a picker should go through here, so that the change handlers do not take it
// for an edit by the user. The signal is sent inside setDateTime, so the flag is needed only
// around that call.
void TfrmReportMain::setPicker(QDateTimeEdit* picker, const QDateTime& value) {
    settingPickers_ = true;
    picker->setDateTime(value);
    settingPickers_ = false;
}

// Replaces the day and keeps the time the picker already carries.
void TfrmReportMain::setPickerDate(QDateTimeEdit* picker, const QDate& date) {
    setPicker(picker, QDateTime(date, picker->dateTime().time()));
}

void TfrmReportMain::setPickerTime(QDateTimeEdit* picker, const QTime& time) {
    setPicker(picker, QDateTime(picker->dateTime().date(), time));
}

// A start moved past the end takes the end along. With the end at 5 March 06:00, a start changed
// to 8 March at 07:00 moves the end to 8 March and then to 07:00.
void TfrmReportMain::dtpDTSDate1Change() {
    if (dateOf(dtpDTSDate[0]) > dateOf(dtpDTSDate[1])) {
        setPickerDate(dtpDTSDate[1], dateOf(dtpDTSDate[0]));
        if (timeOf(dtpDTSTime[0]) > timeOf(dtpDTSTime[1])) setPickerTime(dtpDTSTime[1], timeOf(dtpDTSTime[0]));
    }
    // After an edit by hand the preset no longer describes the period. The handler is not run,
    // because it would overwrite the pickers the user has just set.
    selectPreset(9, false);
}

// An end moved before the start is brought back to the start's day, and the start itself stays:
// with a start on 10 March, an end of 8 March becomes 10 March again.
void TfrmReportMain::dtpDTSDate2Change() {
    if (dtpDTSDate[1]->dateTime() < dtpDTSDate[0]->dateTime()) {
        setPickerDate(dtpDTSDate[1], dateOf(dtpDTSDate[0]));
        if (timeOf(dtpDTSTime[1]) < timeOf(dtpDTSTime[0])) setPickerTime(dtpDTSTime[1], timeOf(dtpDTSTime[0]));
    }
    selectPreset(9, false);
}

// Serves both time pickers. Times are compared only when start and end fall on the same day;
// there, a start of 09:00 with an end of 08:00 moves the end to 09:00. Over different days an
// earlier end time is valid.
void TfrmReportMain::dtpDTSTimeChange() {
    if (dateOf(dtpDTSDate[0]) == dateOf(dtpDTSDate[1]) && timeOf(dtpDTSTime[1]) < timeOf(dtpDTSTime[0]))
        setPickerTime(dtpDTSTime[1], timeOf(dtpDTSTime[0]));
    selectPreset(9, false);
}

// ------------------------------------------------------------------ events

void TfrmReportMain::trvReportsChange(QTreeWidgetItem* node) {
    if (!node) return;
    const int number = node->data(0, Qt::UserRole).toInt();
    // Groups and entries without a report run nothing, so the filters of the last chosen report
    // stay as they are.
    if (number == 0 || number == -1) return;
    // Must be set before SetupFilters, which switches on it and calls handlers that do the same.
    ReportNumber = number;
    SetupFilters();
}

// Mode 0 is the preview and mode 1 the print. Exceptions are caught in the handler because Qt does
// not support them passing out through its event loop.
void TfrmReportMain::btnPreviewClick() {
    try {
        GenerateReport(0);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TfrmReportMain::btnPrintClick() {
    try {
        GenerateReport(1);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// Goes through closeEvent, so the window state is stored on this way out too.
void TfrmReportMain::btnCloseClick() { close(); }

// The combo can be used only while its ALL box is clear.
void TfrmReportMain::chbComboSelectionClick(int n) {
    cbxComboSelection[n - 1]->setEnabled(!chbComboSelection[n - 1]->isChecked());
}

// Adapts the second panel to the choice in the first combo. It runs on the user's choice and also
// from SetupFilters, after the first combo has been filled.
void TfrmReportMain::cbxComboSelection1Change() {
    const int id = AttachedData(cbxComboSelection[0]->currentData()).ID;
    switch (ReportNumber) {
    case 1:
        // Hidden first and shown again by SetupListCombo only for the sort by category, ID 3.
        // Picking that sort again refills the list and goes back to ALL.
        pnlCombo[1]->hide();
        if (id == 3)
            SetupListCombo(lblComboSelection[1], cbxComboSelection[1], true, chbComboSelection[1],
                           text(844, "Category"), counts[int(PickList::Categories)], ListArray(PickList::Categories));
        break;
    case 3:
        pnlCombo[1]->setVisible(id == 2);
        break;
    case 19:
        if (id == 1)
            SetupListCombo(lblComboSelection[1], cbxComboSelection[1], true, chbComboSelection[1], text(867, "Clerk"),
                           counts[int(PickList::Clerks)], ListArray(PickList::Clerks));
        else
            SetupListCombo(lblComboSelection[1], cbxComboSelection[1], true, chbComboSelection[1], text(898, "Family"),
                           counts[int(PickList::StockFamilies)], ListArray(PickList::StockFamilies));
        break;
    default: break;
    }
}

// Only report 27 has a third combo that affects other filters: its dates count for ID 1, the date
// range, and are hidden for the other choice.
void TfrmReportMain::cbxComboSelection3Change() {
    if (ReportNumber != 27) return;
    const bool range = AttachedData(cbxComboSelection[2]->currentData()).ID == 1;
    pnlDateRange->setVisible(range);
    pnlDateTimeSelection[0]->setVisible(range);
    pnlDateTimeSelection[1]->setVisible(range);
}

// Runs when the box is ticked or cleared, by the user or by code. The hint is set to All first,
// and OpenSelector replaces it if a selection is made.
void TfrmReportMain::fmeListSelector1chbAllClick(QCheckBox* box) {
    // The frame is found two levels above the box, so a change in the selector's widget nesting
    // has to be matched here. A parent of another class ends the call.
    auto* frame = qobject_cast<TTfmeListSelector*>(box->parentWidget()->parentWidget());
    if (!frame) return;
    frame->setToolTip(frame->caption() + QStringLiteral(" Selected: All"));
    if (!box->isChecked()) OpenSelector(frame);
}

// Lets the user pick entries in a modal dialog beside the mouse and copies them into the frame. If
// nothing is taken over, the frame goes back to All.
void TfrmReportMain::OpenSelector(TTfmeListSelector* frame) {
    const QPoint mouse = QCursor::pos();
    auto* dialog = new TfrmSelector(this);
    // Set only while the dialog is open, and cleared after it has been deleted.
    frmSelector = dialog;
    dialog->move(mouse.x() + 5, mouse.y());
    dialog->setWindowTitle(frame->caption());
    QListWidget* available = dialog->ltbAvailable;
    // Compares addresses to see whether this frame shows the price levels, and passes the answer
    // on to FillListBoxFromList for report 21.
    const bool report21Levels = ReportNumber == 21 && frame->sourceList == &ListArray(PickList::PriceLevels);
    if (frame->sourceList && frame->countField)
        FillListBoxFromList(available, *frame->sourceList, *frame->countField, report21Levels);
    // A positive limit travels to the list in its Tag property; otherwise the property is left
    // alone.
    if (SelectionLimit > 0) available->setProperty("Tag", SelectionLimit);
    dialog->exec();
    // Emptied after the dialog closes, whatever the outcome, so an earlier selection does not mix
    // with the new one.
    frame->ltbSelected->clear();
    if (dialog->Accepted) {
        QString hint = frame->caption() + QStringLiteral(" Selected:") + QLatin1Char('\n');
        for (int i = 0; i < available->count(); ++i) {
            QListWidgetItem* item = available->item(i);
            if (!item->isSelected()) continue;
            // The dialog's list owns its items and deletes them with itself, so the frame gets
            // copies with the text and the attached data.
            auto* copy = new QListWidgetItem(item->text());
            copy->setData(Qt::UserRole, item->data(Qt::UserRole));
            frame->ltbSelected->addItem(copy);
            hint += item->text() + QLatin1Char('\n');
        }
        frame->setToolTip(hint);
    } else {
        frame->setToolTip(frame->caption() + QStringLiteral(" Selected: All"));
        // Ticking the box sends toggled and runs fmeListSelector1chbAllClick again. The box is
        // checked by then, so the dialog does not open a second time.
        frame->chbAll->setChecked(true);
    }
    // Deleted only after the selected items have been read, since the list belongs to the dialog.
    delete dialog;
    frmSelector = nullptr;
}

} // namespace reportmodule
