/*
 * Runs an editable grid over records the dialog supplies: a GridRow holds a key, a pointer to a
 * record and the cells read from it on first need. Loaded builds the panels, takes columns and
 * rows from the dialog's handlers and ends in SetRows, which filters, sorts and restores saved
 * state. The view works through GridModel, which reads by CellData and stores by EditCell. Edits
 * mark the row Changed, and CommitChanges writes marked rows back. RowList holds the rows shown,
 * AllRowList the rows loaded. Active row numbers count from 1; list, Refresh and model indices
 * count from 0.
 */
#include "components/recordgrid.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include "components/captions.h"
#include "components/filterbar.h"
#include "components/recordgridview.h"
#include "platform/bytes.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "platform/settingsgroup.h"
#include "platform/translate.h"

namespace components {

namespace {

constexpr const char* GridsKey = "Software\\Kelvo POS\\Corvix\\Grids";
// Room on either side of a heading's text. createCellComponent adds it to the width and headerData
// takes it off again before cutting the text, so the two must use the same value.
constexpr int HeadingMargin = 4;
constexpr int SortArrowWidth = 10;

// Pixel width of a column defined without one. It is asked with the type as the dialog gave it,
// before folding, so wpInvisible finds its 40 here although the column is by then kept as a
// wpDouble.
int defaultWidth(MyCell_Type t) {
    switch (t) {
    case wpPassword:
    case wpNumString:
    case wpString:
    case wpStringCurrency:
    case wpCombobox:
    case wpWordCombobox:
    case wpByteCombobox:
    case wpIntCombobox:
    case wpStringCombobox: return 100;
    case wpLockedCol:
    case wpNone: return 20;
    case wpDouble:
    case wpExDouble:
    case wpDoublePerc:
    case wpInvisible: return 40;
    case wpDoubleCombobox:
    case wpCurrCombobox: return 70;
    case wpDate: return 60;
    case wpTime: return 50;
    default: return 25;
    }
}

// Single-byte texts as an operator reads them: ASCII letters folded, a run
// of digits by its value.
int compareText(const QByteArray& a, const QByteArray& b) {
    // Only a to z are folded, 'b' (98) to 'B' (66) for instance; accented letters compare by their
    // bytes as they are.
    return CompareAsRead(a, b, [](char c) { return uint8_t((c >= 'a' && c <= 'z') ? char(c - 32) : c); });
}

// Spaces around the number are ignored. A text that is not a whole number, the empty one included,
// counts as 0 and so sorts among the zeros.
int32_t numStringValue(const QByteArray& t) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int32_t amountOf(MyCell_Type t, const GridCell& c) {
    int32_t v = 0;
    const QString s = platform::fromCp1252(c.text);
    if (t == wpCurrCombobox) return TextToHundredths(s, 0);
    // A plain amount that does not read sorts as 0.
    return PlainHundredths(s, v) ? v : 0;
}

// Runs the handler with the hourglass cursor, restoring it however it ends.
struct WaitCursor {
    // Qt stacks override cursors, so the pairing of constructor and destructor keeps nested waits
    // balanced, also when the handler leaves by an exception.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- look ------------------------------------------------------------------------

GridColours DefaultGridColours(const QPalette& p) {
    // Turns the roles of a Qt palette into the looks of the grid's cell states.
    // SetActiveRowHighlight calls it afresh each time, which is how the look of the focused cell
    // comes back after it was blanked.
    GridColours c;
    const QColor window = p.color(QPalette::Base), windowText = p.color(QPalette::Text);
    const QColor highlight = p.color(QPalette::Highlight), highlightText = p.color(QPalette::HighlightedText);
    const QColor face = p.color(QPalette::Button), shadow = p.color(QPalette::Dark), light = p.color(QPalette::Light);
    c.activeUnfocused = p.color(QPalette::Disabled, QPalette::Text);   // the grey text colour
    c.activeUnfocusedText = windowText;
    c.activeFocused = highlight;
    c.activeFocusedText = highlightText;
    c.editing = window;
    c.editingText = windowText;
    c.locked = face;
    c.lockedText = windowText;
    c.selected = highlight;
    c.selectedText = highlightText;
    c.background = window;
    c.backgroundText = windowText;
    c.activeFocusedPen = {GridEffect::Both, Qt::DotLine, highlightText, light};
    c.activeUnfocusedPen = {GridEffect::None, Qt::NoPen, {}, {}};
    c.lockedPen = {GridEffect::ThreeD, Qt::SolidLine, shadow, light};
    c.normalPen = {GridEffect::None, Qt::NoPen, shadow, light};
    return c;
}

// The glyphs stand side by side, 13 pixels wide with a gap of one: glyph 0 starts at x 0, glyph 1
// at 14 and glyph 2 at 28. The last ends at 40, which makes the image 41 wide.
QRect NewCheckGlyphRect(int glyph) { return QRect(14 * glyph, 0, 13, 13); }

// Draws three check boxes once and keeps them for the program's life: 0 is empty, 1 has a black
// tick on white, 2 a grey tick on silver. The image is indexed, so setPixel is given places in the
// colour table, not colours.
const QImage& NewCheckGlyphs() {
    static const QImage glyphs = [] {
        // The sixteen colours of the system palette.
        static constexpr QRgb sixteen[16] = {
            qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
        enum : uint8_t { Black = 0, Silver = 7, Grey = 8, White = 15 };
        QImage img(41, 13, QImage::Format_Indexed8);
        img.setColorTable(QList<QRgb>(std::begin(sixteen), std::end(sixteen)));
        img.fill(Silver);
        // A tick of three pixels' thickness, from the left middle down and up
        // to the top right of the 9 x 9 inside.
        static constexpr int tick[7][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}};
        for (int g = 0; g < 3; ++g) {
            const int x0 = 14 * g;
            // The corners depend on the order of these writes. The pass for i = 0 puts white at
            // the top right and bottom left, and the pass for i = 12 puts grey over both, so the
            // bottom right corner alone stays white.
            for (int i = 0; i < 13; ++i) {
                img.setPixel(x0 + i, 0, Grey);   // sunken frame: outer grey and white
                img.setPixel(x0, i, Grey);
                img.setPixel(x0 + i, 12, White);
                img.setPixel(x0 + 12, i, White);
            }
            for (int i = 1; i < 12; ++i) {
                img.setPixel(x0 + i, 1, Black);   // inner black and silver
                img.setPixel(x0 + 1, i, Black);
                img.setPixel(x0 + i, 11, Silver);
                img.setPixel(x0 + 11, i, Silver);
            }
            const uint8_t inside = g == 2 ? Silver : White;
            for (int y = 2; y < 11; ++y)
                for (int x = 2; x < 11; ++x) img.setPixel(x0 + x, y, inside);
            if (g == 0) continue;
            const uint8_t mark = g == 2 ? Grey : Black;
            // Each point of the tick is drawn three pixels tall, from one above it to one below:
            // the point {2, 6} gives x 5 and y 7 to 9 within the glyph.
            for (const auto& t : tick)
                for (int d = 0; d < 3; ++d) img.setPixel(x0 + 3 + t[0], 2 + t[1] + d - 1, mark);
        }
        return img;
    }();
    return glyphs;
}

// Fills each line with as many words as fit. A word wider than the width is not split: it gets a
// line of its own, since an empty line takes its first word unmeasured. Runs of spaces shrink to
// one.
QString WrapHintText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

// ---- construction and set-up ---------------------------------------------------

TOvcCustomTable1::TOvcCustomTable1(QWidget* parent) : QWidget(parent) {
    // Makes just the table and its connections. The filter panel, buttons, menu and columns wait
    // for Loaded, because they depend on handlers and labels the dialog sets after construction.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* view = new GridView(this);
    view_ = view;
    view_->setObjectName(QStringLiteral("table"));
    // The view is given the model once the columns are defined (Loaded):
    // given it now, with no column, the table and its headers lay out an
    // empty table three times over, and again when the columns come.
    model_ = new GridModel(this);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->verticalHeader()->setDefaultSectionSize(20);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->horizontalHeader()->setMouseTracking(true);
    // A Qt scroll area gets its mouse events through its viewport, so the filters go on the
    // viewports of header and table and not on the widgets themselves.
    view_->horizontalHeader()->viewport()->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    lay->addWidget(view_);
    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, this, &TOvcCustomTable1::showHeadHint);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TOvcCustomTable1::HeadingClick);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        // A hidden column reports no width: it keeps the one it shows with.
        if (size_t(c) < ColumnList.size() && w > 0) ColumnList[size_t(c)]->Width = w;
        layoutFilterStrip();
    });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        MyStopEditingState(true);   // before the table scrolls
        layoutFilterStrip();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A drop-down's open list is a window of its own, yet inside the grid.
        const auto inside = [this](QWidget* w) {
            for (; w; w = w->parentWidget())
                if (w == this) return true;
            return false;
        };
        // Only a move from inside the grid to outside it counts. When the application loses the
        // focus, now is null, and that counts as leaving as well: the open edit is kept and
        // OnLoseFocus is told.
        if (!loaded_ || !old || !inside(old) || inside(now)) return;
        MyStopEditingState(true);
        if (OnLoseFocus) OnLoseFocus(this);
    });
}

void TOvcCustomTable1::attachModel() {
    // Loaded and setActiveSilently both call this, so a second call has to do nothing; otherwise
    // currentChanged would be connected twice. The connection follows setModel because that is
    // where the view gets the selection model for this model.
    if (view_->model() == model_) return;
    view_->setModel(model_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) {
                // setActiveSilently raises silentMove_ while it moves the selection itself;
                // without the test, its move would come back in here as one made by the user. The
                // model counts rows from 0 and the grid from 1, hence the + 1.
                if (silentMove_ || !cur.isValid()) return;
                MoveActiveCell(cur.row() + 1, cur.column());
            });
}

TOvcCustomTable1::~TOvcCustomTable1() {
    // Deleting the children moves the focus, and the focusChanged handler would then run on a grid
    // half taken down.
    disconnect(qApp, nullptr, this, nullptr);
    // A child that loses the focus while it is deleted below still reaches
    // the event filter, after the view it compares with may be gone.
    closing_ = true;
    // Only a grid that finished loading saves its state. One destroyed earlier would write its
    // starting values over what the user left.
    if (loaded_) {
        SaveActiveRow();
        SaveColumnWidths();
    }
    OnActiveRowChange = nullptr;
    OnLeavingRowChange = nullptr;
    ClearList();
    // The view, the panels and the filter controls go now, while the columns
    // they ask about still exist.
    loaded_ = false;
    silentMove_ = true;
    // The list is copied first, since a deleted child takes itself out of children() while the
    // loop runs.
    const QObjectList kids = children();
    for (QObject* k : kids) delete k;
}

// To be called once, after the dialog has set its handlers and labels: which buttons and menu
// items exist is decided here by the handlers assigned at this moment. Columns come before the
// model is attached, the model before the widths, and the rows before SetRows, which needs both
// rows and columns to sort, filter and restore.
void TOvcCustomTable1::Loaded() {
    // The grid's saved state (filters, active row, column widths) in one
    // look at the settings file.
    platform::SettingsReadGroup reads(platform::SettingsRoot::User);
    SetActiveRowHighlight(true);
    SortColumn = -1;
    // Row 0 stands for the heading, so data rows run from 1 and RowLimit is one past the last of
    // them. An empty grid has 2, which leaves one blank row below the heading.
    LockedRows = 1;
    RowLimit = 2;
    // The drag column, when there is one, is column 0, so the data columns then start at 1. Much
    // of the code below tells data cells by col >= LockedCols.
    LockedCols = LockedCol ? 1 : 0;
    colours_ = DefaultGridColours(QApplication::palette());
    view_->setShowGrid(false);
    view_->setItemDelegate(new GridDelegate(this, static_cast<GridView*>(view_)));
    activeRow_ = LockedRows;
    InitData();

    auto* lay = static_cast<QVBoxLayout*>(layout());
    const FilterBar bar = MakeFilterBar(this, FilterLabel);
    FilterPanel = bar.panel;
    FilterCaption = bar.caption;
    FilterStrip = bar.strip;
    lay->insertWidget(0, FilterPanel);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setFixedHeight(20);
    auto* bl = new QHBoxLayout(ButtonPanel);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    bl->addStretch(1);
    ButtonPanel->hide();
    lay->addWidget(ButtonPanel);

    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    int tab = 0;
    QWidget* lastButton = nullptr;
    // Makes the menu item and the button of one operation, both running the same method. Without a
    // handler neither is made, which is why later code tests these pointers before using them.
    auto offer = [&](bool assigned, QAction*& item, QPushButton*& button, const QString& caption, const char* name,
                     void (TOvcCustomTable1::*run)()) {
        if (!assigned) return;
        item = GridMenu->addAction(platform::TranslateText(caption));
        item->setObjectName(QString::fromLatin1("mnu") + QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, run] { (this->*run)(); });
        ButtonPanel->show();
        button = new QPushButton(ButtonPanel);
        SetCaption(button, caption);
        button->setObjectName(QString::fromLatin1("btn") + QString::fromLatin1(name));
        button->setFocusPolicy(Qt::StrongFocus);
        bl->insertWidget(1, button);   // each new button to the left of the earlier ones
        // Item 0 of the layout is the stretch. With all four operations offered, the buttons read
        // Default2, Default, Delete, Add from the left, while Tab visits them in the order they
        // were made, Add first.
        if (lastButton) setTabOrder(lastButton, button);
        lastButton = button;
        ++tab;
        connect(button, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
    };
    offer(bool(OnAdd), mnuAdd, btnAdd, AddLabel, "Add", &TOvcCustomTable1::Add);
    offer(bool(OnDelete), mnuDelete, btnDelete, DeleteLabel, "Delete", &TOvcCustomTable1::Delete);
    offer(bool(OnDefault), mnuDefault, btnDefault, DefaultLabel, "Default", &TOvcCustomTable1::Default);
    offer(bool(OnDefault2), mnuDefault2, btnDefault2, Default2Label, "Default2", &TOvcCustomTable1::Default2);
    mnuFilters = GridMenu->addAction(platform::TranslateText(FilterLabel));
    mnuFilters->setObjectName(QStringLiteral("mnuFilters"));
    mnuFilters->setCheckable(true);
    connect(mnuFilters, &QAction::triggered, this, [this] { ToggleFilters(); });
    updateButtons();

    DefineColumns();
    attachModel();
    Init();
    LoadData();
    SetRows();
    // Set last. Until now filterChanged, resizeEvent and the focus handler do nothing, so the
    // changes made while loading set off no commits, resizes or reports.
    loaded_ = true;
}

void TOvcCustomTable1::InitData() {
    if (OnInitData) OnInitData(this);
}

void TOvcCustomTable1::LoadData() {
    if (OnLoadData) OnLoadData(this);
}

void TOvcCustomTable1::DefineColumns() {
    // Added before the dialog's own columns so that it becomes column 0, where dragRows looks for
    // the handle.
    if (LockedCol) AddCellComponent(platform::TranslateText(QStringLiteral("Drag to change order")), wpLockedCol, 0);
    if (OnDefineColumns) OnDefineColumns(this);
    // The filler always has its place: the dialog's columns stop one short.
    columnsRefused_ = columnsRefused_ || ColumnList.size() > size_t(MaxGridColumns - 1);
    // An empty last column that GenericResize stretches over the room the others leave. Tests
    // written as col + 1 >= ColCount() keep it out of editing and sorting.
    auto filler = std::make_unique<TGridData>();
    filler->Type = wpNone;
    ColumnList.push_back(std::move(filler));
    for (GridRow* r : AllRowList)
        if (!r->Cells.empty()) r->Cells.resize(ColumnList.size());
}

int TOvcCustomTable1::AddCellComponent(const QString& heading, MyCell_Type type, uint32_t offset, int width,
                                       TGridData::UpdateCombo onUpdateCombo, TGridData::UpdateString onUpdateString,
                                       TGridData::SaveString onSaveString, TGridData::ChangeCombo onChangeCombo,
                                       TGridData::ChangePrimary onChangePrimary, bool flagUpdate,
                                       TGridData::SetRowAccess onSetRowAccess, int stringLength, bool sorting,
                                       TGridData::ChangeEdit onChangeEdit, TOvcTblAdjust justify, int minValue,
                                       int maxValue) {
    // One place is kept for the filler. With a limit of n, up to n - 1 columns are taken here, the
    // drag column included, and DefineColumns adds the last.
    if (ColumnList.size() >= size_t(MaxGridColumns - 1)) {
        columnsRefused_ = true;
        qWarning("record grid %s: more than %d columns refused", qPrintable(objectName()), MaxGridColumns);
        return -1;
    }
    auto col = std::make_unique<TGridData>();
    col->Heading = heading;
    col->Type = type;
    col->Offset = offset;
    col->Width = width;
    col->OnUpdateCombo = std::move(onUpdateCombo);
    col->OnUpdateString = std::move(onUpdateString);
    col->OnSaveString = std::move(onSaveString);
    col->OnChangeCombo = std::move(onChangeCombo);
    col->OnChangePrimary = std::move(onChangePrimary);
    col->FlagUpdate = flagUpdate;
    col->OnSetRowAccess = std::move(onSetRowAccess);
    col->StringLength = stringLength;
    col->Sorting = sorting;
    col->OnChangeEdit = std::move(onChangeEdit);
    col->Justify = justify;
    col->MinValue = minValue;
    col->MaxValue = maxValue;
    ColumnList.push_back(std::move(col));
    // Rows read before this column get its cell, read when first needed.
    for (GridRow* r : AllRowList)
        if (!r->Cells.empty()) r->Cells.resize(ColumnList.size());
    // The index is what AddOnToCellComponent expects as its column; a refused column gives -1,
    // which that method passes over.
    return int(ColumnList.size()) - 1;
}

void TOvcCustomTable1::AddOnToCellComponent(int column, uint32_t value, const QString& text) {
    if (column < 0 || size_t(column) >= ColumnList.size()) return;
    auto& col = *ColumnList[size_t(column)];
    // Choices have to be in before Init runs: createCellComponent copies them into the column's
    // list once, and the cells show and look up that copy.
    if (!col.Data) col.Data = std::make_unique<std::vector<ComboData>>();
    col.Data->push_back(ComboData{int32_t(value), text});
}

void TOvcCustomTable1::createCellComponent(int index, TGridData& col) {
    // Type is folded below to one of the basic kinds, so that reading, sorting and editing have
    // fewer cases. The type as the dialog gave it stays in DefinedType, because defaultWidth still
    // needs it.
    col.DefinedType = col.Type;
    switch (col.Type) {
    case wpInvisible:
        col.Type = wpDouble;
        col.Hidden = true;
        break;
    case wpDoubleCurrency:
    case wpDoubleExCurrency: col.Type = wpDouble; break;
    case wpCurrency: col.Type = wpNumerical; break;
    case wpPrimary: col.PrimaryKey = true; break;
    default: break;
    }
    if (IsAnyCombo(col.Type)) {
        // Amount choices are marked sorted whatever the column asks; for other choices its Sorting
        // flag decides.
        col.Combo.sorted = IsAmountCombo(col.Type) || col.Sorting;
        col.Combo.clear();
        if (col.Data)
            for (const ComboData& o : *col.Data) AddComboItem(col.Combo, o.Text, o.Value, 0, 0);
    }
    // One delegate per family of kinds serves every column of that family:
    // the delegates keep nothing of a column (they ask the grid), and the
    // view ties itself to each delegate once, not once per column.
    auto* gv = static_cast<GridView*>(view_);
    enum { Text, Numeric, DateTime, Combo, Check, None };
    int family = None;
    switch (col.Type) {
    case wpPassword:
    case wpNumString:
    case wpString:
    case wpStringCurrency: family = Text; break;
    case wpDouble:
    case wpExDouble:
    case wpDoublePerc:
    case wpPrimary:
    case wpNumerical:
    case wpLong:
    case wpDWORD:
    case wpByte: family = Numeric; break;
    case wpDate:
    case wpTime: family = DateTime; break;
    default:
        if (IsAnyCombo(col.Type)) family = Combo;
        else if (IsCheckKind(col.Type)) family = Check;
        break;
    }
    QAbstractItemDelegate* d = nullptr;
    if (family != None) {
        // A reference, so the delegate made for the first column of a family is stored in
        // kindDelegates_ and found there by the next column of that family.
        QAbstractItemDelegate*& shared = kindDelegates_[size_t(family)];
        if (!shared) {
            switch (family) {
            case Text: shared = new TextCellDelegate(this, gv); break;
            case Numeric: shared = new NumericCellDelegate(this, gv); break;
            case DateTime: shared = new DateTimeCellDelegate(this, gv); break;
            case Combo: shared = new ComboCellDelegate(this, gv); break;
            default: shared = new CheckCellDelegate(this, gv); break;
            }
        }
        d = shared;
    }
    // A column without a family keeps the GridDelegate that Loaded gave the whole view.
    if (d) view_->setItemDelegateForColumn(index, d);
    // The rules that follow can raise this width but not lower it, so a wide setting of the
    // dialog's survives them and the order of the rules does not matter.
    int width = col.Width > 0 ? col.Width : defaultWidth(col.DefinedType);
    // A column starts at least as wide as its heading shown whole (as it is
    // drawn: lower-cased, with room for the sort arrow where it can sort); a
    // width the operator left is restored over it later.
    if (index >= LockedCols && col.Type != wpLockedCol && col.Type != wpNone && !col.Heading.isEmpty() &&
        col.Heading.toLower() != QStringLiteral("id")) {
        // A heading 60 pixels wide asks for 60 + 2 x 4 + 10 + 2 = 80 pixels, or 70 where sorting
        // is switched off and no arrow can appear.
        const QFontMetrics fm(view_->horizontalHeader()->font());
        width = std::max(width, fm.horizontalAdvance(col.Heading.toLower()) + 2 * HeadingMargin +
                                    (SupressSort ? 0 : SortArrowWidth) + 2);
    }
    // A time or a date shows whole: its column is at least as wide as the
    // widest it can be, as drawn in the grid's font.
    if (col.Type == wpTime || col.Type == wpDate) {
        const QFontMetrics fm(view_->font());
        // In a proportional font the digits may differ in width, so the widest one stands for each
        // place: six digits and two colons for a time, eight digits and two slashes for a date.
        int digit = 0;
        for (char d = '0'; d <= '9'; ++d) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(d)));
        const int widest = col.Type == wpTime ? 6 * digit + 2 * fm.horizontalAdvance(QLatin1Char(':'))
                                              : 8 * digit + 2 * fm.horizontalAdvance(QLatin1Char('/'));
        const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
        width = std::max(width, widest + 2 * margin + 2);
    }
    // A drop-down of fixed choices shows its widest choice whole, in the
    // cell and in its editor beside the arrow (choices a row builds for
    // itself are not known here).
    if (IsAnyCombo(col.Type) && col.Combo.count() > 0) {
        const QFontMetrics fm(view_->font());
        int widest = 0;
        for (const auto& it : col.Combo.items()) widest = std::max(widest, fm.horizontalAdvance(it.text));
        QStyleOptionComboBox box;
        box.initFrom(view_);
        // The style may ask different room for a box that can be typed in, and amounts can be
        // typed while the other choices cannot.
        box.editable = IsAmountCombo(col.Type);
        // (The editor fills the cell but its grid line.)
        const QSize editor = view_->style()->sizeFromContents(QStyle::CT_ComboBox, &box,
                                                              QSize(widest, fm.height()), view_);
        width = std::max(width, editor.width() + 1);
    }
    view_->setColumnWidth(index, width);
    // Read back before the column is hidden: a hidden column reports 0, and Width has to keep the
    // width it would show with.
    col.Width = view_->columnWidth(index);
    view_->setColumnHidden(index, col.Hidden);
}

void TOvcCustomTable1::Init() {
    // The view must know the columns before their widths are set, as a header passes over a width
    // for a section it does not have.
    model_->reset();
    filterControls_.assign(ColumnList.size(), nullptr);
    filterPanels_.assign(ColumnList.size(), nullptr);
    filtersMade_ = false;
    for (size_t i = 0; i < ColumnList.size(); ++i) {
        TGridData& col = *ColumnList[i];
        createCellComponent(int(i), col);
        // A column that gets its text from OnUpdateString needs OnSaveString to be edited and is
        // read-only without it, as is a primary key without OnChangePrimary. Any other column
        // takes over the grid's access when that is otxDefault or otxReadOnly, and else keeps its
        // own.
        if (col.OnUpdateString && col.OnSaveString) col.CellAccess = otxDefault;
        else if (col.OnUpdateString) col.CellAccess = otxReadOnly;
        else if (col.Type == wpPrimary && !col.OnChangePrimary) col.CellAccess = otxReadOnly;
        else if (Access == otxDefault || Access == otxReadOnly) col.CellAccess = Access;
    }
    setAccessFromRows();
    SetRegFilterSetting();
    // SetRegFilterSetting has just put back the saved check mark. A strip the user left open is
    // made now, before the rows come, so that SetRows finds it showing and applies its filters.
    if (mnuFilters && mnuFilters->isChecked()) {
        makeFilterControls();
        FilterPanel->show();
    }
}

void TOvcCustomTable1::setAccessFromRows() {
    const bool rows = !RowList.empty();
    // Without rows the access turns otxInvisible, which GridModel::flags takes as not editable and
    // MouseRelease as a reason to offer only what needs no row. With five rows RowLimit becomes 6,
    // with none 2.
    Access = rows ? otxNormal : otxInvisible;
    SetActiveRowHighlight(rows);
    RowLimit = rows ? int(RowList.size()) + LockedRows : LockedRows + 1;
}

// ---- filter strip -------------------------------------------------------------------

// The strip's controls are made when the strip is first shown or a control
// is asked for: a hidden strip costs a dialog's open nothing.
void TOvcCustomTable1::makeFilterControls() {
    if (filtersMade_) return;
    filtersMade_ = true;
    for (size_t i = 0; i < ColumnList.size() && i < filterControls_.size(); ++i) createFilterControl(int(i), *ColumnList[i]);
    layoutFilterStrip();
}

// The control follows the folded type: an edit for texts and whole numbers, a three-state box for
// checks and bitmaps, a combo box for choices. Remaining kinds, such as doubles, dates and times,
// get a disabled edit as a placeholder, and the drag column and the filler an empty panel. For
// these last groups filterControls_ stays null, so filtering passes them over.
void TOvcCustomTable1::createFilterControl(int index, TGridData& col) {
    auto* panel = new QWidget(FilterStrip);
    panel->setObjectName(QStringLiteral("FilterCell%1").arg(index));
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    col.Filter = panel;
    filterPanels_[size_t(index)] = panel;
    const MyCell_Type t = col.Type;
    // The name is also the start of the value names under which the filter is saved, so a filter
    // is kept by the place of its column and not by its heading.
    const QString name = QStringLiteral("ggCol%1").arg(index);
    QWidget* control = nullptr;
    if (t == wpPassword || IsTextKind(t) || t == wpPrimary || t == wpNumerical || t == wpLong || t == wpByte ||
        t == wpDWORD) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        connect(e, &QLineEdit::textChanged, this, [this] { filterChanged(); });
        control = e;
    } else if (t == wpBitmap || IsCheckKind(t)) {
        auto* b = new QCheckBox(panel);
        b->setObjectName(name);
        b->setTristate(true);
        // The middle state means no filter, so a new box lets every row through.
        b->setCheckState(Qt::PartiallyChecked);
        // clicked is not sent by setCheckState, so a state put back from the settings does not
        // count as a change by the user.
        connect(b, &QCheckBox::clicked, this, [this] { filterChanged(); });
        control = b;
    } else if (IsAnyCombo(t)) {
        auto* c = new QComboBox(panel);
        c->setObjectName(name);
        c->setEditable(true);
        // The column's texts go into the drop-down when the control is first
        // shown or asked for: a column of twenty thousand choices would
        // otherwise cost every dialog's open, filters shown or not.
        c->setEditText(QString());
        if (col.Data && !col.Data->empty()) pendingFilterLists_.push_back(c);
        else {
            c->addItem(QString());
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
        connect(c, &QComboBox::currentTextChanged, this, [this] { filterChanged(); });
        control = c;
    } else if (t != wpLockedCol && t != wpNone) {
        auto* e = new QLineEdit(panel);   // no filter for this kind
        e->setEnabled(false);
        pl->addWidget(e);
    }
    if (!control) return;
    pl->addWidget(control);
    pl->addStretch(1);
    filterControls_[size_t(index)] = control;
    control->installEventFilter(this);
    // Putting the saved filter back must send no change signal: filterChanged would commit and
    // filter again in the middle of building the strip.
    const QSignalBlocker quiet(control);
    LoadFilterElementData(control);
}

QWidget* TOvcCustomTable1::FilterControl(int column) const {
    // A negative column becomes a huge size_t and gives null here too. The casts below are there
    // because a look-up can make the strip and fill a list on first use.
    if (size_t(column) >= filterControls_.size()) return nullptr;
    const_cast<TOvcCustomTable1*>(this)->makeFilterControls();
    QWidget* c = filterControls_[size_t(column)];
    const_cast<TOvcCustomTable1*>(this)->fillFilterList(c);
    return c;
}

void TOvcCustomTable1::fillFilterList(QWidget* control) {
    auto* c = qobject_cast<QComboBox*>(control);
    // eventFilter calls this for whatever object it is watching, so anything but a combo box still
    // waiting for its list returns at once. Leaving the waiting list first means a box is filled
    // one time.
    const auto at = std::find(pendingFilterLists_.begin(), pendingFilterLists_.end(), c);
    if (!c || at == pendingFilterLists_.end()) return;
    pendingFilterLists_.erase(at);
    int column = -1;
    for (size_t i = 0; i < filterControls_.size(); ++i)
        if (filterControls_[i] == c) column = int(i);
    QStringList texts;
    if (column >= 0 && size_t(column) < ColumnList.size() && ColumnList[size_t(column)]->Data) {
        const TGridData& col = *ColumnList[size_t(column)];
        texts.reserve(qsizetype(col.Data->size()));
        for (const ComboData& o : *col.Data) texts << o.Text;
        if (col.Sorting)
            std::stable_sort(texts.begin(), texts.end(),
                             [](const QString& a, const QString& b) { return CompareShownTexts(a, b) < 0; });
    }
    // The typed (or restored) filter text stays as it was, and the fill
    // itself is no filter change.
    const QSignalBlocker quiet(c);
    const QString typed = c->currentText();
    c->addItems(texts);
    // The empty text at the end is a choice of its own: picking it clears the filter.
    c->addItem(QString());
    c->setCurrentIndex(-1);
    c->setEditText(typed);
}

void TOvcCustomTable1::layoutFilterStrip() {
    // Header signals reach this method from the constructor on, before Loaded has made the strip.
    if (!FilterStrip) return;
    // The strip starts 2 pixels wide; each panel sits at the strip's width
    // before it grew, plus 1, and the strip follows the table's scrolling.
    int x = 2;
    for (size_t i = 0; i < filterPanels_.size(); ++i) {
        QWidget* p = filterPanels_[i];
        if (!p) continue;
        const int w = view_->isColumnHidden(int(i)) ? 0 : view_->columnWidth(int(i));
        // Neighbouring panels overlap by two pixels. With columns of 20 and 100, the first panel
        // starts at 1 and is 22 wide, the second starts at 21 and is 102 wide, and the strip ends
        // up 122 wide. A hidden column adds nothing to x.
        p->setGeometry(x + 1 - 2, 0, w + 2, 22);
        x += w;
    }
    FilterStrip->resize(x, 22);
    FilterStrip->move(-view_->horizontalScrollBar()->value(), 0);
}

void TOvcCustomTable1::filterChanged() {
    if (!loaded_) return;
    CommitChanges();   // edits reach the records before rows disappear
    RefreshHidden();
}

bool TOvcCustomTable1::eventFilter(QObject* o, QEvent* e) {
    if (closing_) return false;
    // The cast is made before the event's kind is known. Both methods check the type before they
    // touch the pointer, and that order has to stay. A true result keeps the event from the table.
    if (o == view_->viewport() && dragRows(static_cast<QMouseEvent*>(e), e->type())) return true;
    if (o == view_->viewport() && dropOnRow(static_cast<QMouseEvent*>(e), e->type())) return true;
    // A filter is saved when its control loses the focus, not at every key.
    if (e->type() == QEvent::FocusOut) {
        for (QWidget* c : filterControls_)
            if (c == o) SaveFilterElementData(c);
    }
    if ((e->type() == QEvent::Show || e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress) &&
        !pendingFilterLists_.empty())
        fillFilterList(qobject_cast<QWidget*>(o));
    if (o == view_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex at = view_->indexAt(me->position().toPoint());
        // The column is found from x alone, so a click in the empty space below the rows still
        // names one. Its row is then one past the last: 6 in a grid of five rows.
        const int col = view_->columnAt(int(me->position().x()));
        const bool below = !at.isValid();
        MouseRelease(below ? int(RowList.size()) + 1 : at.row() + 1, col, me->button() == Qt::RightButton, below,
                     me->globalPosition().toPoint());
    }
    if (o == view_->horizontalHeader()->viewport()) {
        auto* header = view_->horizontalHeader();
        if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int c = header->logicalIndexAt(me->position().toPoint());
            if (c >= 0 && size_t(c) < ColumnList.size() && !ColumnList[size_t(c)]->Heading.isEmpty()) {
                const QPoint at = me->globalPosition().toPoint();
                hintPoint_ = at;
                // The wait starts again only on reaching another heading. Movement within one
                // heading just updates the point at which the hint will appear.
                if (c != HintColumn) {
                    HintColumn = c;
                    QToolTip::hideText();
                    hintTimer_.start(1000);   // shown after the mouse rests a second
                }
            } else {
                hintTimer_.stop();
                QToolTip::hideText();
                HintColumn = -1;
            }
        } else if (e->type() == QEvent::Leave) {
            hintTimer_.stop();
            QToolTip::hideText();
            HintColumn = -1;
        } else if (e->type() == QEvent::ToolTip) {
            return true;   // the heading hint keeps its own timing
        }
    }
    return QWidget::eventFilter(o, e);
}

void TOvcCustomTable1::showHeadHint() {
    if (HintColumn < 0 || size_t(HintColumn) >= ColumnList.size()) return;
    // Shown 20 pixels below the point for two seconds.
    const QString text = WrapHintText(ColumnList[size_t(HintColumn)]->Heading, QFontMetrics(QToolTip::font()),
                                      HeadHintWidth);
    QToolTip::showText(hintPoint_ + QPoint(0, 20), text, view_->horizontalHeader(), {}, 2000);
}

// ---- rows -----------------------------------------------------------------------------

uint8_t* TOvcCustomTable1::fieldAddress(TGridData& col, GridRow& row) {
    // The field lies Offset bytes into the record. OnUpdateString may then point field elsewhere,
    // and it is asked even for a row without a record, where field starts as null. Callers have to
    // expect null in return.
    uint8_t* field = row.Item ? row.Item + col.Offset : nullptr;
    if (col.OnUpdateString) col.OnUpdateString(col, row.Key, &field, row.Item, col.Loading);
    return field;
}

// Fills the column's one list, which all its rows share. Loading says what the list is for: 0 asks
// for the choices of the row being edited; anything else becomes 2 and asks for the column's whole
// list. The 2 also records that the whole list is on hand, and readers build it again only when
// Loading is below 2.
void TOvcCustomTable1::RebuildComboList(TGridData& col, GridRow& row, int) {
    if (col.Loading != 0) col.Loading = 2;
    col.Combo.clear();
    col.OnUpdateCombo(col.Combo, row.Key, row.Item, col.Loading);
}

void TOvcCustomTable1::readRowCell(GridRow& row, int c, bool create) {
    TGridData& col = *ColumnList[size_t(c)];
    if ((IsListCombo(col.Type) || col.Type == wpStringCombobox) && col.OnUpdateCombo && col.Loading < 2)
        RebuildComboList(col, row, col.Loading);
    uint8_t* field = fieldAddress(col, row);
    // When refreshing (create is false), a column that gives no field leaves its cell as it was.
    // Pictures are the exception and go on to ReadCell with the null.
    if (!create && !field && col.Type != wpBitmap && col.Type != wpIcon) return;
    if (row.Cells.size() <= size_t(c)) {
        row.Cells.resize(ColumnList.size());
        // Tells RefreshCol that some row has cells, so that it has to look through the rows.
        cellsMade_ = true;
    }
    ReadCell(col, row.Cells[size_t(c)], field, create);
}

bool TOvcCustomTable1::listedColumn(const TGridData& col) {
    return (IsListCombo(col.Type) || col.Type == wpStringCombobox) && bool(col.OnUpdateCombo);
}

// listReady is true when CellData has just built the list itself. That, or a Loading of 2, saves a
// second build; otherwise Loading is set to 1 to ask for the whole list.
void TOvcCustomTable1::readFirstTime(GridRow& row, int c, GridCell& into, bool listReady) {
    TGridData& col = *ColumnList[size_t(c)];
    // A row read late is read as at load: against the column's whole list
    // (a list built for the row being edited would pick the wrong default).
    if (listedColumn(col) && !listReady && col.Loading < 2) {
        col.Loading = 1;
        RebuildComboList(col, row, 1);
    }
    ReadCell(col, into, fieldAddress(col, row), true);
}

// Gives a cell, reading it from the record at first need. The room is made for the whole row but
// each cell is read alone: painting one column of a row of twelve makes twelve cells and marks one
// as present. The reference holds until the row's cells are resized or the row is freed.
GridCell& TOvcCustomTable1::cellOf(GridRow& row, int c, bool listReady) {
    if (row.Cells.size() < ColumnList.size()) {
        row.Cells.resize(ColumnList.size());
        cellsMade_ = true;
    }
    GridCell& cell = row.Cells[size_t(c)];
    const MyCell_Type t = ColumnList[size_t(c)]->Type;
    if (!cell.present && t != wpLockedCol && t != wpNone) readFirstTime(row, c, cell, listReady);
    return cell;
}

const GridCell& TOvcCustomTable1::Cell(GridRow& row, int column) {
    return cellOf(row, column);
}

int TOvcCustomTable1::AddTList(uint32_t key, void* item) {
    // The row's cells are read from its record when they are first needed
    // (painted, edited, sorted on, filtered or committed), so a grid of
    // twenty thousand rows reads only the rows it shows.
    loadAscending_ = -1;
    GridRow* row = newRow();
    row->Key = key;
    // Only the pointer is kept, so the record has to live as long as its row.
    row->Item = static_cast<uint8_t*>(item);
    AllRowList.push_back(row);
    RowList.push_back(row);
    return int(RowList.size()) - 1;
}

void TOvcCustomTable1::AddTLists(const RowEntry* rows, size_t count, int ascendingColumn) {
    // ascendingColumn is the caller's word that the rows come in strictly ascending order of that
    // column. It is taken only when the grid was empty before, since rows already there could
    // break the order. QSortData uses it to skip reading the column.
    const bool first = AllRowList.empty() && RowList.empty();
    loadAscending_ = -1;
    if (count == 0) return;
    // One block of exactly these rows; later single rows start a block of
    // their own (spare rows are kept for them).
    auto block = std::make_unique<GridRow[]>(count);
    GridRow* made = block.get();
    rowBlocks_.push_back(std::move(block));
    lastBlockSize_ = lastBlockUsed_ = count;
    // Each list grows once, by rows written once (no zeroed room first).
    const size_t allAt = AllRowList.size();
    AllRowList.reserve(allAt + count);
    RowList.reserve(RowList.size() + count);
    for (size_t i = 0; i < count; ++i) {
        GridRow* row = made + i;
        row->Key = rows[i].key;
        row->Item = static_cast<uint8_t*>(rows[i].item);
        AllRowList.push_back(row);
    }
    // The new rows are copied from where they begin in AllRowList. The two lists may already
    // differ in length, because a filter shortens only RowList.
    RowList.insert(RowList.end(), AllRowList.begin() + ptrdiff_t(allAt), AllRowList.end());
    if (first) loadAscending_ = ascendingColumn;
}

GridRow* TOvcCustomTable1::newRow() {
    // Rows sit in blocks that do not move, so both lists can hold plain pointers to them. Rows
    // given back by freeRow are used again before a block is opened or extended.
    if (!spareRows_.empty()) {
        GridRow* row = spareRows_.back();
        spareRows_.pop_back();
        return row;
    }
    if (rowBlocks_.empty() || lastBlockUsed_ == lastBlockSize_) {
        // Blocks grow with the grid: a few rows cost a small block.
        lastBlockSize_ = rowBlocks_.empty() ? 16 : std::min<size_t>(lastBlockSize_ * 2, 4096);
        // Added one at a time, rows open blocks of 16, 32, 64 and so on up to 4096. The size goes
        // by the last block, so after a bulk load of five rows the next block holds ten.
        rowBlocks_.push_back(std::make_unique<GridRow[]>(lastBlockSize_));
        lastBlockUsed_ = 0;
    }
    return &rowBlocks_.back()[lastBlockUsed_++];
}

// Empties the row and keeps its memory for newRow. It has to be out of both lists by then, since a
// pointer left in one would later show whatever record the row is used for next.
void TOvcCustomTable1::freeRow(GridRow* row) {
    *row = GridRow{};
    spareRows_.push_back(row);
}

void TOvcCustomTable1::ClearList() {
    // The editor goes before the rows do and its value is dropped, as the row it belongs to is
    // about to be freed.
    MyStopEditingState(false);
    loadAscending_ = -1;
    AllRowList.clear();
    RowList.clear();
    // No row is listed any more: every block goes (rows the filter had left
    // out of the lists included).
    spareRows_.clear();
    rowBlocks_.clear();
    lastBlockSize_ = lastBlockUsed_ = 0;
    cellsMade_ = false;
    // The rows to come may have other choices, so the next read of a listed column has to build
    // its whole list again.
    for (auto& col : ColumnList) col->Loading = 1;
    model_->reset();
}

void TOvcCustomTable1::DeleteTList(int index) {
    // The index is a place in AllRowList, which can differ from the place on screen once rows are
    // sorted or filtered. DeleteFromList takes the place in RowList.
    if (index < 0 || size_t(index) >= AllRowList.size()) return;
    loadAscending_ = -1;
    GridRow* r = AllRowList[size_t(index)];
    AllRowList.erase(AllRowList.begin() + index);
    RowList.erase(std::remove(RowList.begin(), RowList.end(), r), RowList.end());
    freeRow(r);
    model_->reset();
}

void* TOvcCustomTable1::GetItemAt(int row) const {
    if (row < 1 || size_t(row) > RowList.size()) return nullptr;
    const GridRow* r = RowList[size_t(row - 1)];
    // A row with key 0 counts as having no record, here as in IsEditableDataCell and CellData.
    return r->Key == 0 ? nullptr : r->Item;
}

void* TOvcCustomTable1::GetCurrentItem() const { return GetItemAt(activeRow_); }

void TOvcCustomTable1::RefreshCell(uint32_t row, uint32_t column) {
    // The arguments are unsigned, so a negative number passed by a caller turns into a huge one
    // and is refused here.
    if (row >= RowList.size() || column >= ColumnList.size()) return;
    if (auto* gv = static_cast<GridView*>(view_); gv->openEditor()) gv->openEditor()->update();
    refreshReadCell(*RowList[row], column);
}

void TOvcCustomTable1::refreshReadCell(GridRow& r, uint32_t column) {
    TGridData& col = *ColumnList[column];
    // A cell not read yet is read from its record when it is needed.
    if (r.Cells.size() <= column || !r.Cells[column].present) return;
    if (col.Type == wpLockedCol || col.Type == wpNone) {
        r.Cells[column] = GridCell();
        return;
    }
    // A listed cell is read again as a late row is, against the column's
    // whole list: the list on hand may be the one built for another row's
    // editor, which would not hold the value now stored.
    if (listedColumn(col)) {
        r.Cells[column].present = false;
        return;
    }
    // With create false, a cell whose column gives no field keeps the value it has.
    readRowCell(r, int(column), false);
}

void TOvcCustomTable1::RefreshRow(uint32_t row) {
    for (size_t c = 0; c < ColumnList.size(); ++c) RefreshCell(row, uint32_t(c));
}

void TOvcCustomTable1::RefreshCol(uint32_t column) {
    if (column >= ColumnList.size() || RowList.empty()) return;
    // The open editor is asked to repaint once for the whole column (Qt
    // folds its repaints into one anyway), and a row whose cell has not
    // been read yet is passed over without a call: it is read from its
    // record when first needed. A column of twenty thousand rows read at
    // open then costs a look at each row, not a refresh of each.
    if (auto* gv = static_cast<GridView*>(view_); gv->openEditor()) gv->openEditor()->update();
    TGridData& col = *ColumnList[column];
    // A listed column's cells are all read again when next needed, against
    // its whole list as it is then: the list is built again at the first of
    // those reads (its items may have changed since it was built, and a
    // column refreshed before any of its cells was read has none yet).
    const int after = listedColumn(col) ? 0 : 2;
    // No row has a cell read yet (a grid just loaded): nothing to look at.
    if (!cellsMade_) {
        col.Loading = after;
        return;
    }
    // fieldAddress passes Loading on to OnUpdateString. For the cells read again here, its handler
    // therefore sees 0 for the first row and 2 for the rows after it.
    for (size_t r = 0; r < RowList.size(); ++r) {
        if (r == 0) col.Loading = 0;
        GridRow& row = *RowList[r];
        if (row.Cells.size() > column && row.Cells[column].present) refreshReadCell(row, column);
        if (r == 0) col.Loading = after;
    }
}

void TOvcCustomTable1::RefreshAll() {
    for (size_t r = 0; r < RowList.size(); ++r) RefreshRow(uint32_t(r));
}

// The forms with an underscore read the cells again and tell the model, so that the view repaints
// them. The plain forms just read again, which suits a caller that tells the model itself later.
void TOvcCustomTable1::Refresh_Cell(uint32_t row, uint32_t column) {
    RefreshCell(row, column);
    model_->changed(int(row), int(column));
}

void TOvcCustomTable1::Refresh_Row(uint32_t row) {
    RefreshRow(row);
    model_->changed(int(row), -1);
}

void TOvcCustomTable1::Refresh_Col(uint32_t column) {
    RefreshCol(column);
    model_->changed(-1, int(column));
}

void TOvcCustomTable1::Refresh_All() {
    RefreshAll();
    model_->changed(-1, -1);
}

bool TOvcCustomTable1::FlagUpdate(bool& changed, uint32_t key, void* item, int value, bool force) {
    // The answer of OnFlagUpdate becomes the row's Changed mark; without a handler the row is
    // simply marked. Value 0 stands for an ordinary edit and is not reported again for a row
    // already marked, unless forced. Other values, such as the 1 that Delete passes, are reported
    // for a marked row too.
    if (!force && changed && value == 0) return true;
    changed = OnFlagUpdate ? OnFlagUpdate(key, item, value) : true;
    return true;
}

bool TOvcCustomTable1::IsEditableDataCell(int row, int col) const {
    // Tells whether the place holds data of a record: not a locked column, not the filler, not a
    // row with key 0. It says nothing about access rights; GridModel::flags adds those.
    if (col < LockedCols || col + 1 >= ColCount()) return false;
    if (row < 1 || size_t(row) > RowList.size()) return false;
    const GridRow* r = RowList[size_t(row - 1)];
    if (!r || r->Key == 0) return false;
    const MyCell_Type t = ColumnList[size_t(col)]->Type;
    return t != wpLockedCol && t != wpNone;
}

bool TOvcCustomTable1::FlagActiveUpdate(int value, bool force) {
    if (!IsEditableDataCell(activeRow_, activeCol_)) return false;
    GridRow& r = *RowList[size_t(activeRow_ - 1)];
    return FlagUpdate(r.Changed, r.Key, r.Item, value, force);
}

void TOvcCustomTable1::InternalCommit() {
    loadAscending_ = -1;   // the fields may change
    for (GridRow* r : RowList) {
        if (!r->Changed) continue;
        // The row's cells are all read before one is written. A save handler or a write can change
        // bytes that a cell not yet read would otherwise pick up.
        for (size_t c = 0; c < ColumnList.size(); ++c) cellOf(*r, int(c));
        for (size_t c = 0; c < ColumnList.size(); ++c) {
            const TGridData& col = *ColumnList[c];
            if (col.OnSaveString) {
                col.OnSaveString(this, r->Key, r->Cells[c], r->Item);
                continue;
            }
            // A column that reads through OnUpdateString and has offset 0 names no field of its
            // own. Writing it would put its value over the first bytes of the record.
            if (!r->Item || (col.OnUpdateString && col.Offset == 0)) continue;
            WriteCell(col, r->Cells[c], r->Item + col.Offset);
        }
    }
}

void TOvcCustomTable1::CommitChanges() {
    // The open editor's value has to reach its cell first. OnLeavingRowChange then gets its say,
    // and may hand the row another record, before the cells are written.
    MyStopEditingState(true);
    LeavingRowChange(activeRow_);
    InternalCommit();
}

// ---- row operations -----------------------------------------------------------------

void TOvcCustomTable1::Add() {
    uint32_t id = 0;
    void* adata = nullptr;
    if (OnAdd) OnAdd(this, id, adata);
    AddToList(id, adata);
}

void TOvcCustomTable1::AddToList(uint32_t key, void* item) {
    AddItem(key, item);
    // After an add the new row is the active one, so this marks it as changed.
    FlagActiveUpdate(0, false);
}

void TOvcCustomTable1::AddItem(uint32_t& key, void*& item) {
    // Add starts with key 0 and a null record, so a handler that fills in neither, because the
    // user gave up for instance, adds no row.
    if (key == 0 || !item) return;
    // Loading 0 says the load is over. LeavingRowChange reports nothing while the first column
    // still has another value.
    for (auto& col : ColumnList) col->Loading = 0;
    const int p = AddTList(key, item);
    RowLimit = int(RowList.size()) + LockedRows;
    // p counts from 0 and grid rows from 1: a row added at index 4 becomes active row 5.
    setActiveSilently(p + 1, activeCol_);
    TopRow = p + 1;
    if (!RowList.empty() && Access != otxNormal) {
        Access = otxNormal;
        SetActiveRowHighlight(true);
    }
    ActiveRowChange(activeRow_);
    MyStopEditingState(false);
    repaint();
}

QString DeleteQuestion() { return platform::TranslateText(QStringLiteral("Delete this item?")); }

bool AskToDelete(QWidget* over) {
    return QMessageBox::warning(over, platform::TranslateText(QStringLiteral("Warning")), DeleteQuestion(),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TOvcCustomTable1::Delete() {
    if (activeRow_ == 0) return;
    const int pos = activeRow_ - LockedRows;
    if (pos < 0 || size_t(pos) >= RowList.size() || !OnDelete) return;
    // ConfirmDelete, when set, takes the place of the message box and gets the same question.
    const bool yes = ConfirmDelete ? ConfirmDelete(DeleteQuestion()) : AskToDelete(this);
    if (!yes) return;
    GridRow& r = *RowList[size_t(pos)];
    FlagUpdate(r.Changed, r.Key, r.Item, 1, false);
    OnDelete(this, r.Key, r.Item);
    // OnDelete has run while the row and its record were still listed. This call empties the row,
    // so r must not be used after it.
    DeleteFromList(pos);
    ActiveRowChange(activeRow_);
}

void TOvcCustomTable1::DeleteIndexFromList(int position) {
    // Takes a row out by its place in RowList without asking the user, whichever row is active.
    if (position < 0 || size_t(position) >= RowList.size()) return;
    GridRow& r = *RowList[size_t(position)];
    FlagUpdate(r.Changed, r.Key, r.Item, 1, false);
    if (OnDelete) OnDelete(this, r.Key, r.Item);
    DeleteFromList(position);
    ActiveRowChange(position);
}

void TOvcCustomTable1::afterRowCountChange(bool) {
    // The table always keeps one row below its heading.
    RowLimit = std::max(int(RowList.size()) + LockedRows, LockedRows + 1);
    // With the last row gone the grid stops taking edits, and switching the highlight off also
    // disables the Delete button through updateButtons.
    if (RowList.empty()) {
        Access = otxInvisible;
        SetActiveRowHighlight(false);
    }
    MyStopEditingState(false);
    repaint();
}

void TOvcCustomTable1::DeleteFromList(int position) {
    if (position < 0 || size_t(position) >= RowList.size()) return;
    MyStopEditingState(false);   // the row's editor goes first
    loadAscending_ = -1;
    GridRow* r = RowList[size_t(position)];
    RowList.erase(RowList.begin() + position);
    // The row is looked for by its pointer, because sorting and filtering make its place here
    // differ from position.
    AllRowList.erase(std::remove(AllRowList.begin(), AllRowList.end(), r), AllRowList.end());
    freeRow(r);
    afterRowCountChange(true);
}

void TOvcCustomTable1::DeleteDataItem(void* item) {
    MyStopEditingState(false);
    loadAscending_ = -1;
    // Here item is only compared, not read. Both lists are searched, since a record whose row is
    // filtered out is found in AllRowList alone. OnDelete is not called.
    auto shown = std::find_if(RowList.begin(), RowList.end(), [item](GridRow* r) { return r->Item == item; });
    if (shown != RowList.end()) RowList.erase(shown);
    auto all = std::find_if(AllRowList.begin(), AllRowList.end(), [item](GridRow* r) { return r->Item == item; });
    if (all != AllRowList.end()) {
        GridRow* r = *all;
        AllRowList.erase(all);
        // Taken out by the row's own pointer as well, so that nothing in RowList refers to it when
        // freeRow offers it for reuse.
        RowList.erase(std::remove(RowList.begin(), RowList.end(), r), RowList.end());
        freeRow(r);
    }
    afterRowCountChange(true);
}

void TOvcCustomTable1::Default() { runDefault(ActiveDefault, OnDefault); }

void TOvcCustomTable1::Default2() { runDefault(ActiveDefault2, OnDefault2); }

void TOvcCustomTable1::runDefault(bool wholeGrid, const RowEvent& handler) {
    if (activeRow_ == 0) return;
    GridRow* r = nullptr;
    // A default for the whole grid needs no active record and gets key 0 and a null record. One
    // for a row gets that row's key and record, and the row is flagged as changed afterwards.
    if (!wholeGrid) {
        const int pos = activeRow_ - LockedRows;
        if (pos < 0 || size_t(pos) >= RowList.size()) return;
        r = RowList[size_t(pos)];
    }
    if (!handler) return;
    if (r) {
        handler(this, r->Key, r->Item);
        FlagUpdate(r->Changed, r->Key, r->Item, 0, false);
    } else {
        handler(this, 0, nullptr);
    }
    MyStopEditingState(false);
    // The handler works on the record, not on the cells, so the active row's cells are read again
    // to show what it did.
    Refresh_Row(uint32_t(activeRow_ - LockedRows));
}

void TOvcCustomTable1::ActiveRowChange(int row) {
    uint32_t id = 0;
    void* adata = nullptr;
    // A row number outside the list is still reported, with key 0 and no record. That is how the
    // dialog learns that no record is active, after the last row was deleted for instance.
    if (row >= 1 && size_t(row) <= RowList.size()) {
        id = RowList[size_t(row - 1)]->Key;
        adata = id ? RowList[size_t(row - 1)]->Item : nullptr;
    }
    if (!OnActiveRowChange) return;
    WaitCursor busy;
    OnActiveRowChange(this, id, adata);
}

void TOvcCustomTable1::LeavingRowChange(int row) {
    if (row < 1 || size_t(row) > RowList.size() || !OnLeavingRowChange || ColumnList.empty()) return;
    GridRow& r = *RowList[size_t(row - 1)];
    if (r.Key == 0 || ColumnList[0]->Loading != 0) return;
    // The handler works on a copy of the pointer, which goes back into the row after the call. It
    // can so give the row another record.
    void* item = r.Item;
    OnLeavingRowChange(this, r.Key, item);
    r.Item = static_cast<uint8_t*>(item);
}

void TOvcCustomTable1::MyStopEditingState(bool keep) { static_cast<GridView*>(view_)->endEdit(keep); }

void TOvcCustomTable1::SetRows() {
    platform::SettingsReadGroup reads(platform::SettingsRoot::User);
    // Keeps MoveActiveCell from reporting row changes while rows and widths are being settled; the
    // active row is reported once more at the end.
    SuppressRowEvents = true;
    SortColumn = -1;
    // What RowList holds now becomes the full set that later filter changes start from, so it must
    // be the unfiltered load at this point.
    AllRowList = RowList;
    RemoveFilteredItems();
    if (!RowList.empty()) {
        Access = otxNormal;
        SetActiveRowHighlight(true);
        RowLimit = int(RowList.size()) + LockedRows;
        // Sorts by the first primary key column, or by column 0 if there is none. sortBy refuses a
        // locked column 0, and then the rows stay as loaded and the model is just reset.
        int first = 0;
        for (size_t c = 0; c < ColumnList.size(); ++c)
            if (ColumnList[c]->Type == wpPrimary) {
                first = int(c);
                break;
            }
        // The table is told of the rows once, in their sorted order (each
        // telling lays out every row again).
        if (sortBy(first)) ActiveRowChange(activeRow_);
        else model_->reset();
        loadAscending_ = -1;
        // Has to follow the sort: it turns the saved key into a row number, and sorting would give
        // that number to another record.
        SetActiveRow();
    } else {
        Access = otxInvisible;
        SetActiveRowHighlight(false);
        RowLimit = LockedRows + 1;
        model_->reset();
    }
    SetColumnWidths();
    setActiveSilently(activeRow_, LockedCols);
    MyStopEditingState(false);
    SuppressRowEvents = false;
    ActiveRowChange(activeRow_);
    view_->horizontalScrollBar()->setValue(0);
    TopRow = activeRow_;
    if (activeRow_ >= 1 && size_t(activeRow_) <= RowList.size()) view_->scrollTo(model_->index(activeRow_ - 1, 0));
    for (auto& col : ColumnList) col->Loading = 0;
    repaint();
}

void TOvcCustomTable1::SetActiveRowHighlight(bool on) {
    highlight_ = on;
    // Off, the focused active cell looks like any other, with no frame.
    const GridColours look = DefaultGridColours(QApplication::palette());
    colours_.activeFocused = on ? look.activeFocused : colours_.background;
    colours_.activeFocusedText = on ? look.activeFocusedText : colours_.backgroundText;
    colours_.activeFocusedPen = on ? look.activeFocusedPen : GridPen{};
    view_->viewport()->update();
    // The handlers are told at every call, also when the highlight was already in the asked state.
    if (on && OnEnable) OnEnable(this);
    if (!on && OnDisable) OnDisable(this);
    updateButtons();
}

void TOvcCustomTable1::updateButtons() {
    if (btnDelete) btnDelete->setEnabled(highlight_);
    // A default that works on the whole grid stays available without rows; one for the active row
    // follows the highlight as Delete does.
    if (btnDefault && !ActiveDefault) btnDefault->setEnabled(highlight_);
    if (btnDefault2 && !ActiveDefault2) btnDefault2->setEnabled(highlight_);
}

void TOvcCustomTable1::repaint(int row, int col) {
    // No arguments, that is both negative, means a full reset; a single negative one stands for
    // all rows or all columns in GridModel::changed.
    if (row < 0 && col < 0) model_->reset();
    else model_->changed(row, col);
}

// ---- moving between rows ---------------------------------------------------------------

void TOvcCustomTable1::setActiveSilently(int row, int col) {
    // The numbers are kept even if no such row exists, as with row 1 of an empty grid; just the
    // view's selection is then left alone.
    activeRow_ = row;
    activeCol_ = col;
    if (row < 1 || size_t(row) > RowList.size()) return;
    attachModel();   // rows moved to before the grid is loaded
    silentMove_ = true;
    view_->selectionModel()->setCurrentIndex(model_->index(row - 1, std::max(0, col)),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    silentMove_ = false;
}

void TOvcCustomTable1::MoveActiveCell(int row, int col) {
    // The announcement before the move, then the report after it.
    if (row != activeRow_) {
        // Told while activeRow_ still names the row being left, so that the handler gets that
        // row's record.
        if (!SuppressRowEvents) LeavingRowChange(activeRow_);
        RowMoving = true;
    } else {
        RowMoving = false;
    }
    setActiveSilently(row, col);
    afterMove(row, col);
}

void TOvcCustomTable1::afterMove(int row, int col) {
    if (RowMoving) {
        if (!SuppressRowEvents) ActiveRowChange(row);
        RowMoving = false;
    }
    if (IsEditableDataCell(row, col)) {
        TGridData& c = *ColumnList[size_t(col)];
        const GridRow& r = *RowList[size_t(row - 1)];
        // The access belongs to the column, not to the cell, so the handler is asked again at each
        // move and its answer counts for the row now active. True means read-only.
        if (c.OnSetRowAccess) c.CellAccess = c.OnSetRowAccess(r.Key, r.Item) ? otxReadOnly : otxNormal;
    }
    if (OnMyActiveCellChanged) OnMyActiveCellChanged(this, row, col);
}

// ---- cell data and editing ----------------------------------------------------------------

const GridCell* TOvcCustomTable1::CellData(int row, int col, bool forEdit) {
    if (col < LockedCols || col + 1 >= ColCount() || row < 1 || size_t(row) > RowList.size()) return nullptr;
    GridRow& r = *RowList[size_t(row - 1)];
    if (r.Key == 0) return nullptr;
    TGridData& c = *ColumnList[size_t(col)];
    const bool listed = listedColumn(c);
    if (listed) {
        // Loading 0 builds the choices of this row for its editor. A paint needs the whole list:
        // after an edit it turns 0 into 1, RebuildComboList leaves 2, and the paints that follow
        // build nothing until the next edit.
        if (forEdit) c.Loading = 0;
        else if (c.Loading == 0) c.Loading = 1;
        if (c.Loading < 2) RebuildComboList(c, r, c.Loading);
    }
    GridCell& cell = cellOf(r, col, listed);
    if (listed) {
        if (r.Item) {
            uint8_t* field = r.Item + c.Offset;
            if (IsListCombo(c.Type)) {
                // Showing a listed cell can write to its record. The stored code is looked up in
                // the list, and the code of the entry found is put back in both cell and field, so
                // that record, code and shown text agree.
                cell.index = TCComboFindDataDef(c.Combo, uint32_t(cell.value));
                cell.value = TCComboGetDataDef(c.Combo, uint32_t(cell.index));
                WriteComboCode(c.Type, field, cell.value);
                cell.desc = TCComboGetDesc(c.Combo, uint32_t(cell.index));
            } else {
                cell.value = TCComboGetStringData(c.Combo, cell.desc);
                cell.index = TCComboFindDataDef(c.Combo, uint32_t(cell.value));
                // StringLength counts the bytes of the field, and the text may take one less: 19
                // in a field of 20.
                platform::ByteView(field, size_t(c.StringLength)).setRawText(0, size_t(c.StringLength - 1),
                                                                           platform::toCp1252(cell.desc));
            }
        }
    }
    return &cell;
}

bool TOvcCustomTable1::EditCell(int row, int col, const QVariant& value) {
    if (!IsEditableDataCell(row, col)) return false;
    // The field's value may change, so the load's word on the column's order no longer holds.
    loadAscending_ = -1;
    GridRow& r = *RowList[size_t(row - 1)];
    TGridData& c = *ColumnList[size_t(col)];
    GridCell& cell = cellOf(r, col);
    const NumericSettings ns = NumericSettingsOf(c);
    switch (c.Type) {
    case wpPrimary: {
        bool ok = false;
        const uint32_t v = value.toString().trimmed().toUInt(&ok);
        if (!ok || v > 0xFFFF) return false;   // the key field holds 16 bits
        // The key goes into the record at once, so this kind does not go through cellChanged
        // below.
        return primaryExit(r, col, v);
    }
    // A text longer than its field is refused whole, never cut short.
    case wpPassword:
        if (!fitText(value.toString(), std::min(PasswordBufferLength, c.StringLength - 1), cell.buffer)) return false;
        break;
    case wpNumString:
    case wpString:
        if (!fitText(value.toString(), c.StringLength - 1, cell.text)) return false;
        break;
    case wpStringCurrency: {
        // An amount that does not read stays as it was.
        int32_t amount = 0;
        if (!ParseHundredths(value.toString(), amount)) return false;
        // The formatted amount is what gets stored, so it is that text and not the typed one that
        // has to fit the field.
        if (!fitText(FormatHundredthsCurrency(amount), c.StringLength - 1, cell.text)) return false;
        break;
    }
    case wpDouble:
    case wpExDouble:
    case wpDoublePerc: {
        bool ok = false;
        // The C locale reads a point as the decimal sign whatever the regional settings, matching
        // the way displayText and data write the number.
        const double v = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok || v < ns.min || v > ns.max) return false;
        cell.d = v;
        break;
    }
    case wpNumerical:
    case wpLong:
    case wpByte:
    case wpDWORD: {
        bool ok = false;
        // Read as 64 bits so that large DWORD values get through the range test. 4000000000 is
        // then kept as -294967296 in the signed cell, and shown as unsigned again.
        const qlonglong v = value.toString().trimmed().toLongLong(&ok);
        if (!ok || double(v) < ns.min || double(v) > ns.max) return false;
        cell.i = int32_t(uint32_t(v));
        break;
    }
    case wpCheckbox:
    case wpCheckboxNum:
    case wpCheckboxWORD: {
        const bool on = value.toInt() != 0;
        // The state is the low byte alone, and the bytes above it keep what was read: 0x1201
        // unticked becomes 0x1200.
        cell.i = int32_t((uint32_t(cell.i) & ~0xFFu) | (on ? 1u : 0u));
        break;
    }
    // A date or time that does not read is refused; it never stands for day 0 or midnight.
    case wpDate: {
        const QDate day = value.toDate();
        if (!day.isValid()) return false;
        cell.i = platform::toGridDay(day);
        break;
    }
    case wpTime: {
        const QTime time = value.toTime();
        if (!time.isValid()) return false;
        // Times are held as seconds since midnight: 01:02:03 becomes 3723.
        cell.i = QTime(0, 0).secsTo(time);
        break;
    }
    case wpDoubleCombobox:
    case wpCurrCombobox:
        // An int is the place of a picked choice; any other value is taken as a typed amount.
        if (value.typeId() == QMetaType::Int) {
            const int at = value.toInt();
            if (at < 0 || at >= c.Combo.count()) return false;
            cell.index = at;
            cell.text = platform::toCp1252(c.Combo.items()[size_t(at)].text).left(AmountTextLength - 1);
        } else if (!amountExit(r, col, value.toString())) {
            return false;
        }
        break;
    default:
        if (IsListCombo(c.Type) || c.Type == wpStringCombobox) {
            const int at = value.toInt();
            // The choice is a place in the list this row offers; one past it
            // is refused here, before the list's default could stand for it.
            if (IsListCombo(c.Type) && c.OnUpdateCombo && r.Item) {
                c.Loading = 0;
                RebuildComboList(c, r, 0);
            }
            // -1 stands for no choice and is let through.
            if (at < -1 || at >= c.Combo.count()) return false;
            cellChanged(r, col, at);
            return true;
        }
        return false;
    }
    cellChanged(r, col, value);
    return true;
}

bool TOvcCustomTable1::fitText(const QString& text, int room, QByteArray& out) {
    // A column defined without a length gives -1 here. It counts as 0, so that just an empty text
    // fits.
    room = std::max(0, room);
    // Measured after the conversion to the single-byte code page, so bytes and characters are the
    // same number in the message.
    const QByteArray bytes = platform::toCp1252(text);
    if (bytes.size() <= room) {
        out = bytes;
        return true;
    }
    const QString why =
        platform::TranslateText(QStringLiteral("The entry is too long for this field: at most %1 characters")).arg(room);
    // ShowRefusal, when set, replaces the message box. The box is opened without waiting, so the
    // refusal returns to the view at once.
    if (ShowRefusal) {
        ShowRefusal(why);
    } else {
        auto* box = new QMessageBox(QMessageBox::Warning, QString(), why, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return false;
}

bool TOvcCustomTable1::amountExit(GridRow& r, int col, const QString& typed) {
    // A typed amount is tidied to its formatted value; one that does not read
    // as an amount is refused and the cell keeps what it had.
    TGridData& c = *ColumnList[size_t(col)];
    GridCell& cell = cellOf(r, col);
    int32_t v = 0;
    const bool ok = c.Type == wpCurrCombobox ? ParseHundredths(typed, v) : PlainHundredths(typed, v);
    if (!ok) return false;
    // No place in the list: displayText then shows the cell's own text and not a choice.
    cell.index = -1;
    cell.text = platform::toCp1252(c.Type == wpCurrCombobox ? FormatHundredthsCurrency(v) : FormatHundredthsG(v))
                    .left(AmountTextLength - 1);
    return true;
}

// Carries a cell's new value further: choices into the record, then the dialog's handlers, then
// the row's mark and the view. choice is a place in the list for the choice kinds with a list; the
// other kinds have their value in the cell already.
void TOvcCustomTable1::cellChanged(GridRow& r, int col, const QVariant& choice) {
    TGridData& c = *ColumnList[size_t(col)];
    GridCell& cell = cellOf(r, col);
    bool update = c.FlagUpdate;
    if (IsListCombo(c.Type)) {
        if (c.OnUpdateCombo) {
            if (!r.Item) return;
            cell.index = choice.toInt();
            // The place was picked from the list of this row. Looked up in the column's whole
            // list, the same number could mean another choice.
            c.Loading = 0;
            RebuildComboList(c, r, 0);   // the list of this row
            cell.value = TCComboGetDataDef(c.Combo, uint32_t(cell.index));
            WriteComboCode(c.Type, r.Item + c.Offset, cell.value);
            cell.desc = TCComboGetDesc(c.Combo, uint32_t(cell.index));
        }
        cell.index = choice.toInt();
        if (c.OnChangeCombo) {
            // The view is told and the code is in the record before the handler runs, so the
            // handler finds the new choice in both.
            model_->changed(row(r), col);
            if (r.Item) WriteComboCode(c.Type, r.Item + c.Offset, TCComboGetDataDef(c.Combo, uint32_t(cell.index)));
            c.OnChangeCombo(this, r.Key, r.Item, update);
        }
    } else if (c.Type == wpStringCombobox) {
        if (c.OnUpdateCombo) {
            if (!r.Item) return;
            cell.index = choice.toInt();
            c.Loading = 0;
            RebuildComboList(c, r, 0);   // the list of this row
            cell.value = TCComboGetStringData(c.Combo, cell.desc);
            platform::ByteView(r.Item + c.Offset, size_t(c.StringLength))
                .setRawText(0, size_t(c.StringLength - 1), platform::toCp1252(cell.desc));
        }
        cell.index = choice.toInt();
        cell.desc = TCComboGetDesc(c.Combo, uint32_t(cell.index));
        if (c.OnChangeCombo) {
            model_->changed(row(r), col);
            c.OnChangeCombo(this, r.Key, r.Item, update);
        }
    }
    if (c.OnChangeEdit) {
        InternalCommit();
        c.OnChangeEdit(this, r.Key, r.Item, uint32_t(activeRow_), uint32_t(activeCol_));
    }
    if (update) FlagUpdate(r.Changed, r.Key, r.Item, 0, false);
    // Set whatever OnFlagUpdate answered, so that the next commit writes this row.
    r.Changed = true;
    model_->changed(row(r), col);
}

// The row's place in RowList, from 0. For a row not shown it is -1, which GridModel::changed takes
// as all rows, so the whole column is repainted.
int TOvcCustomTable1::row(const GridRow& r) const {
    for (size_t i = 0; i < RowList.size(); ++i)
        if (RowList[i] == &r) return int(i);
    return -1;
}

bool TOvcCustomTable1::primaryExit(GridRow& r, int col, uint32_t newKey) {
    if (!r.Item) return false;
    TGridData& c = *ColumnList[size_t(col)];
    int resetV = 1;
    platform::ByteView key(r.Item + c.Offset, 2);
    // Typing the same key again is accepted and changes nothing; the handler is not asked.
    if (newKey == key.u16(0)) return true;
    // A result of 0 refuses the new key, and row and record keep the old one. resetV goes along to
    // the handler and is then the value passed to FlagUpdate.
    if (c.OnChangePrimary && c.OnChangePrimary(r.Key, newKey, resetV) == 0) return false;
    r.Key = newKey;
    // Cleared first, because FlagUpdate passes over a marked row when the value is 0, and the new
    // key would then go unreported.
    r.Changed = false;
    FlagUpdate(r.Changed, r.Key, r.Item, resetV, false);
    key.setU16(0, uint16_t(newKey));
    cellOf(r, col).i = int32_t(newKey & 0xFFFF);
    model_->changed(row(r), col);
    return true;
}

// ---- context menu and rows dragged ---------------------------------------------------------

void TOvcCustomTable1::MouseRelease(int row, int col, bool rightButton, bool belowRows, const QPoint& at) {
    if (row < LockedRows || col < LockedCols || col < 0 || col >= ColCount()) return;
    // Where there is no row to work on, the menu offers Add and the defaults for the whole grid.
    // If none of these exists it does not open, and the active row stays where it is.
    if (belowRows || Access == otxInvisible || Access == otxReadOnly) {
        if (mnuDefault) mnuDefault->setVisible(ActiveDefault);
        if (mnuDefault2) mnuDefault2->setVisible(ActiveDefault2);
        if (mnuDelete) mnuDelete->setVisible(false);
        if (rightButton && GridMenu && Access != otxReadOnly &&
            (mnuAdd || (mnuDefault && ActiveDefault) || (mnuDefault2 && ActiveDefault2)))
            GridMenu->popup(at);
        return;
    }
    MoveActiveCell(row, col);
    // An earlier click below the rows may have hidden these.
    for (QAction* a : {mnuDefault, mnuDefault2, mnuDelete})
        if (a) a->setVisible(true);
    if (rightButton && GridMenu) GridMenu->popup(at);
}

bool TOvcCustomTable1::dragRows(QMouseEvent* me, QEvent::Type type) {
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const QModelIndex at = view_->indexAt(me->position().toPoint());
    // 0 means no row under the mouse, which works as a mark because rows count from 1.
    const int over = at.isValid() ? at.row() + 1 : 0;
    switch (type) {
    case QEvent::MouseButtonPress:
        // The handle is the drag column, the first one.
        dragRow_ = LockedCol && me->button() == Qt::LeftButton && over > 0 && at.column() == 0 ? over : 0;
        dragging_ = false;
        return false;
    case QEvent::MouseMove:
        if (dragRow_ == 0 || !(me->buttons() & Qt::LeftButton)) return false;
        // The drag begins when the mouse leaves the pressed row, for another row or for the space
        // outside the rows. Until then the moves go on to the table, so a plain click on the
        // handle still selects.
        if (over != dragRow_ && !dragging_) {
            dragging_ = true;
            view_->viewport()->setCursor(Qt::SizeVerCursor);
        }
        return dragging_;
    default: {
        const int from = dragRow_;
        const bool dropped = dragging_;
        dragRow_ = 0;
        dragging_ = false;
        if (!dropped) return false;
        view_->viewport()->unsetCursor();
        // A drop on the same row or outside the rows exchanges nothing, but its release is kept
        // from the table like any other drop.
        if (over > 0 && over != from) RowsExchanged(from, over);
        return true;
    }
    }
}

bool TOvcCustomTable1::dropOnRow(QMouseEvent* me, QEvent::Type type) {
    if (!OnDragDrop) return false;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const QPoint at = me->position().toPoint();
    const QModelIndex index = view_->indexAt(at);
    const int over = index.isValid() ? index.row() + 1 : 0;
    // Forgets the row held. The cursor is put back only if the drag had changed it.
    auto endDrag = [this] {
        dropFrom_ = 0;
        if (dropping_) view_->viewport()->unsetCursor();
        dropping_ = false;
    };
    switch (type) {
    case QEvent::MouseButtonPress:
        // A drag whose release did not arrive here ends with the next press.
        endDrag();
        // A left press on a data cell (not a locked row or column) picks the
        // row up; the table makes it the active row as for any press.
        if (me->button() == Qt::LeftButton && IsEditableDataCell(over, index.column())) {
            dropFrom_ = over;
            dropPress_ = at;
        }
        return false;
    case QEvent::MouseMove:
        if (dropFrom_ == 0) return false;
        // A move without the left button down means the button went up elsewhere, so the row is
        // let go.
        if (!(me->buttons() & Qt::LeftButton)) {
            endDrag();
            return false;
        }
        // Small movements during a click do not start a drag: a mouse that went 3 across and 2
        // down has covered 5 of the DragThreshold pixels needed.
        if (!dropping_ && (at - dropPress_).manhattanLength() >= DragThreshold) dropping_ = true;
        if (dropping_)
            view_->viewport()->setCursor(over > 0 && over != activeRow_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return true;   // the table neither selects nor scrolls while a row is held
    default: {
        // Read before endDrag clears the two fields it depends on.
        const bool dropped = dropping_ && dropFrom_ != 0;
        endDrag();
        if (!dropped) return false;
        // Taken only on a row other than the active (dragged) one.
        if (over > 0 && over != activeRow_ && activeRow_ >= 1 && size_t(activeRow_) <= RowList.size())
            OnDragDrop(this, activeRow_, over);
        return true;
    }
    }
}

void TOvcCustomTable1::RowsExchanged(int r1, int r2) {
    if (r1 < 1 || r2 < 1 || size_t(r1) > RowList.size() || size_t(r2) > RowList.size()) return;
    std::swap(RowList[size_t(r1 - 1)], RowList[size_t(r2 - 1)]);
    // The exchange breaks whatever order the load had vouched for.
    loadAscending_ = -1;
    GridRow& moved = *RowList[size_t(r1 - 1)];
    FlagUpdate(moved.Changed, moved.Key, moved.Item, 0, false);
    repaint();
}

// ---- widths and resizing --------------------------------------------------------------------------

int TOvcCustomTable1::ColWidth(int column) const { return view_->columnWidth(column); }

int TOvcCustomTable1::WholeWidth(const std::vector<int>& without) const {
    // The width at which every column shows without scrolling sideways: frame, vertical scroll
    // bar, row header when shown, the least width of the last column, and the kept widths of the
    // others. These come from ColumnList, so a hidden column counts too unless it is named in
    // without.
    int width = 2 * view_->frameWidth() + view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_) +
                (view_->verticalHeader()->isHidden() ? 0 : view_->verticalHeader()->sizeHint().width());
    // (The last column fills what the others leave: room for it, at the
    // least a column can be.)
    width += view_->horizontalHeader()->minimumSectionSize() + 3;
    for (int c = 0; c + 1 < ColCount(); ++c)
        if (std::find(without.begin(), without.end(), c) == without.end()) width += ColumnList[size_t(c)]->Width;
    return width;
}

void TOvcCustomTable1::SetColWidth(int column, int width) {
    view_->setColumnWidth(column, width);
    // The sectionResized handler passes over a width of 0, so the width is also stored here.
    if (size_t(column) < ColumnList.size()) ColumnList[size_t(column)]->Width = width;
    layoutFilterStrip();
}

void TOvcCustomTable1::GenericResize(bool grow) {
    if (ColumnList.empty()) return;
    const int last = ColCount() - 1;
    // The header gives the position as scrolled, so adding the scroll bar's value turns it into
    // the distance from the first column.
    const int left = view_->horizontalHeader()->sectionViewportPosition(last) + view_->horizontalScrollBar()->value();
    const int client = view_->viewport()->width();
    if (left > 0 && client - left - 3 >= 0) {
        // With the last column starting at 300 in a view 500 wide, its width goes to 202 and then
        // to 198. The detour makes the header resize it even if it was 198 before. With fewer than
        // 3 pixels left it gets 0.
        if (grow) SetColWidth(last, client - left + 2);
        SetColWidth(last, client - left - 2);
    } else {
        SetColWidth(last, 0);
    }
}

void TOvcCustomTable1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resizes also arrive while the dialog is being laid out, before there are columns to fit.
    if (loaded_) GenericResize(false);
}

void TOvcCustomTable1::focusOutEvent(QFocusEvent* e) { QWidget::focusOutEvent(e); }

// ---- sorting ----------------------------------------------------------------------------------------

void TOvcCustomTable1::HeadingClick(int c) {
    // The active row number stays the same over a sort while another record may now stand there,
    // so the dialog is told again. A refused sort tells nothing.
    if (sortBy(c)) ActiveRowChange(activeRow_);
}

bool TOvcCustomTable1::sortBy(int c) {
    if (SupressSort || c < LockedCols || c + 1 >= ColCount() || RowList.empty()) return false;
    const MyCell_Type t = ColumnList[size_t(c)]->Type;
    if (t == wpLockedCol || t == wpNone) return false;
    // The record is reported as left, and the editor closed, before the rows move and activeRow_
    // comes to name another one.
    LeavingRowChange(activeRow_);
    MyStopEditingState(false);
    QSortData(c);
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->horizontalHeader()->setSortIndicator(
        c, ColumnList[size_t(c)]->SortDown ? Qt::DescendingOrder : Qt::AscendingOrder);
    repaint();
    return true;
}

void TOvcCustomTable1::QSortData(int c) {
    TGridData& col = *ColumnList[size_t(c)];
    // The first sort by a column is ascending and the next one by the same column turns it round.
    // Going to another column and back starts ascending again.
    col.SortDown = c == SortColumn ? !col.SortDown : false;
    SortColumn = c;
    // The load's word is good for one sort; whatever this call does, it is used up.
    const bool vouched = c == loadAscending_;
    loadAscending_ = -1;
    // Whole-number kinds compare by their 32-bit value alone (as
    // compareCells does: signed, a DWORD unsigned), so each row keeps just
    // that value; other kinds compare whole cells.
    bool whole = false;
    switch (col.Type) {
    case wpPrimary:
    case wpNumerical:
    case wpCurrency:
    case wpDate:
    case wpTime:
    case wpLong:
    case wpByte:
    case wpDWORD: whole = true; break;
    default: break;
    }
    // The sort column's value of every row: the row's cell when it has been
    // read, else the field read aside, so that sorting makes no row's cells
    // (and a whole-number column of twenty thousand rows no cells at all).
    struct Entry {
        GridRow* row;
        const GridCell* cell;
        int64_t value;
    };
    // A DWORD compares unsigned.
    const auto valueOf = [&col](int32_t i) { return col.Type == wpDWORD ? int64_t(uint32_t(i)) : int64_t(i); };
    std::vector<Entry> e;
    std::vector<GridCell> aside;
    // Rows the load found in strict ascending order of the column are the
    // ascending sort's result as they stand (as the values below would show).
    if (whole && vouched && !col.SortDown) return;
    if (whole) {
        // The values alone first: rows already in strict order of the column
        // (keys loaded in key order, a day's clock rows in time order) are
        // the sort's result as they stand, since each differs from the next
        // and no other order is sorted, so most loads end here.
        std::vector<int64_t> values(RowList.size());
        // The records lie far apart (a field in each of twenty thousand):
        // each field is asked for a few rows ahead of its read, so that the
        // reads do not wait for memory one after another.
        constexpr size_t Ahead = 16;
        const bool direct = !col.OnUpdateString;
        for (size_t i = 0; i < RowList.size(); ++i) {
            if (direct && i + Ahead < RowList.size() && RowList[i + Ahead]->Item)
                __builtin_prefetch(RowList[i + Ahead]->Item + col.Offset);
            GridRow* r = RowList[i];
            if (size_t(c) < r->Cells.size() && r->Cells[size_t(c)].present) {
                values[i] = valueOf(r->Cells[size_t(c)].i);
            } else {
                // Read straight from the field, as the cell would read it,
                // without making a cell; no field reads as 0, as a new cell
                // holds.
                uint8_t* field = direct ? (r->Item ? r->Item + col.Offset : nullptr) : fieldAddress(col, *r);
                values[i] = field ? valueOf(ReadWholeField(col.Type, field)) : 0;
            }
        }
        // The test is strict, so 3, 5, 5 goes through the sort. The quick sort below does not keep
        // equal rows in their order, and leaving them as they stand could give another result than
        // sorting does.
        bool ordered = true;
        for (size_t i = 1; i < values.size() && ordered; ++i)
            ordered = col.SortDown ? values[i - 1] > values[i] : values[i] > values[i - 1];
        if (ordered) return;
        e.resize(RowList.size());
        for (size_t i = 0; i < RowList.size(); ++i) e[i] = Entry{RowList[i], nullptr, values[i]};
    } else {
        e.resize(RowList.size());
        // Room for all rows at once. The entries point into this vector, and growing it would move
        // the cells away from under those pointers.
        aside.reserve(RowList.size());
        for (size_t i = 0; i < RowList.size(); ++i) {
            GridRow* r = RowList[i];
            e[i] = Entry{r, nullptr, 0};
            if (size_t(c) < r->Cells.size() && r->Cells[size_t(c)].present) {
                e[i].cell = &r->Cells[size_t(c)];
            } else {
                aside.emplace_back();
                readFirstTime(*r, c, aside.back(), false);
                e[i].cell = &aside.back();
            }
        }
    }
    // True when a belongs behind b; equal entries give false both ways. compareCells minds the
    // direction itself, so just the whole numbers need it here.
    auto after = [&](const Entry& a, const Entry& b) {
        if (whole) return col.SortDown ? b.value > a.value : a.value > b.value;
        return compareCells(col, *a.cell, *b.cell);
    };
    // Sorts a short stretch by moving larger entries one place up until the taken one fits.
    auto insertSort = [&](int lo, int hi) {
        for (int k = lo + 1; k <= hi; ++k) {
            Entry taken = e[size_t(k)];
            int j = k - 1;
            while (j >= lo && after(e[size_t(j)], taken)) {
                e[size_t(j + 1)] = e[size_t(j)];
                --j;
            }
            e[size_t(j + 1)] = taken;
        }
    };
    // The middle entry is the pivot, which keeps columns already in order, or in reverse, from
    // splitting badly. The first entry fills its place, leaving lo free. For 4 2 5 1 3 the pivot
    // is 5: the row becomes 4 2 4 1 3, i and j meet at place 4, the 3 goes to the front and the 5
    // to the end, giving 3 2 4 1 5 and the result 4.
    auto partition = [&](int lo, int hi) {
        const int m = lo + (hi - lo) / 2;
        Entry pivot = e[size_t(m)];
        e[size_t(m)] = e[size_t(lo)];
        int i = lo + 1, j = hi;
        for (;;) {
            while (i < j && after(pivot, e[size_t(i)])) ++i;
            while (j >= i && after(e[size_t(j)], pivot)) --j;
            if (i >= j) break;
            std::swap(e[size_t(i)], e[size_t(j)]);
            --j;
            ++i;
        }
        e[size_t(lo)] = e[size_t(j)];
        e[size_t(j)] = pivot;
        return j;
    };
    std::function<void(int, int)> quickSort = [&](int lo, int hi) {
        while (lo < hi) {
            // Stretches of up to 13 entries go to the insertion sort, which costs less there than
            // further splitting.
            if (hi - lo <= 12) {
                insertSort(lo, hi);
                return;
            }
            const int p = partition(lo, hi);
            // Recursing into the smaller part and looping over the larger keeps the recursion
            // shallow. Of entries 0 to 99 split at 80, the 19 on the right go to the recursive
            // call and the 80 on the left stay in this loop.
            if (hi - p < p - lo) {
                quickSort(p + 1, hi);
                hi = p - 1;
            } else {
                quickSort(lo, p - 1);
                lo = p + 1;
            }
        }
    };
    quickSort(0, int(e.size()) - 1);
    // Only the pointers in RowList change places; the rows, their cells and AllRowList stay put.
    for (size_t i = 0; i < e.size(); ++i) RowList[i] = e[i].row;
}

bool TOvcCustomTable1::CompareGridItems(int c, const GridRow* a, const GridRow* b) const {
    // A comparison changes nothing the caller can see, but it may have to read a cell first, hence
    // the casts.
    auto* self = const_cast<TOvcCustomTable1*>(this);
    return compareCells(*ColumnList[size_t(c)], self->cellOf(*const_cast<GridRow*>(a), c),
                        self->cellOf(*const_cast<GridRow*>(b), c));
}

bool TOvcCustomTable1::compareCells(const TGridData& col, const GridCell& a, const GridCell& b) {
    // For a descending sort the two trade places, so the cases below need to know just the
    // ascending order. True means that a belongs behind b.
    const GridCell& x = col.SortDown ? b : a;
    const GridCell& y = col.SortDown ? a : b;
    switch (col.Type) {
    case wpPassword: {
        // The texts follow their editor buffers first.
        const_cast<GridCell&>(x).text = x.buffer;
        const_cast<GridCell&>(y).text = y.buffer;
        return compareText(x.text, y.text) > 0;
    }
    case wpString:
    case wpStringCurrency: return compareText(x.text, y.text) > 0;
    case wpNumString: return numStringValue(x.text) > numStringValue(y.text);
    case wpDouble:
    case wpExDouble:
    case wpDoubleCurrency:
    case wpDoubleExCurrency:
    case wpDoublePerc: return x.d > y.d;
    case wpPrimary:
    case wpNumerical:
    case wpCurrency:
    case wpDate:
    case wpTime:
    case wpLong:
    case wpByte: return x.i > y.i;
    // 0xFFFFFFFF is held as -1 in the cell and has to sort as the largest value, not below 0.
    case wpDWORD: return uint32_t(x.i) > uint32_t(y.i);
    case wpBitmap:
    // Pictures have no order of their own; comparing addresses just brings rows with the same
    // picture together.
    case wpIcon: return uintptr_t(x.ptr) > uintptr_t(y.ptr);
    case wpCheckbox:
    case wpCheckboxNum:
    // Only the low byte holds the state, as in EditCell.
    case wpCheckboxWORD: return uint8_t(x.i) > uint8_t(y.i);
    case wpDoubleCombobox:
    case wpCurrCombobox: return x.index > y.index || amountOf(col.Type, x) > amountOf(col.Type, y);
    case wpWordCombobox:
    case wpByteCombobox:
    case wpIntCombobox:
    case wpStringCombobox:
        return CompareShownTexts(x.desc, y.desc) > 0;
    default: return false;
    }
}

// ---- filtering --------------------------------------------------------------------------------

void TOvcCustomTable1::RemoveFilteredItems() {
    // A hidden panel means no filters, whatever its controls hold. RowList must hold all rows on
    // entry, since rows are taken out here and none is put back.
    if (!FilterPanel || FilterPanel->isHidden()) return;
    bool removed = false;
    for (size_t c = 0; c < ColumnList.size(); ++c) {
        QWidget* control = FilterControl(int(c));
        if (!control) continue;
        const TGridData& col = *ColumnList[c];
        std::function<bool(GridRow&)> keep;
        if (auto* e = qobject_cast<QLineEdit*>(control)) {
            // Both texts are put in capitals and the filter may stand anywhere in the cell: "an"
            // keeps "Banana".
            const QString f = e->text().toUpper();
            if (f.isEmpty() || col.Type == wpPassword) continue;   // a password is never matched
            keep = [&, f](GridRow& r) {
                const GridCell& cell = cellOf(r, int(c));
                const QString text = IsTextKind(col.Type) ? platform::fromCp1252(cell.text)
                                     : col.Type == wpDWORD ? QString::number(cell.i)
                                                           : QString::number(cell.i);
                return text.toUpper().contains(f);
            };
        } else if (auto* b = qobject_cast<QCheckBox*>(control)) {
            if (b->checkState() == Qt::PartiallyChecked) continue;
            const bool on = b->checkState() == Qt::Checked;
            keep = [&, on](GridRow& r) {
                const GridCell& cell = cellOf(r, int(c));
                if (col.Type == wpBitmap) return (cell.ptr != nullptr) == on;
                return uint8_t(cell.i) == (on ? 1 : 0);
            };
        } else if (auto* cb = qobject_cast<QComboBox*>(control)) {
            const QString f = cb->currentText().toUpper();
            if (f.isEmpty()) continue;
            keep = [&, f](GridRow& r) {
                // Reads the cell at need, so a filter on a column makes that column's cells for
                // the rows it tests.
                const GridCell& cell = cellOf(r, int(c));
                const QString text = IsAmountCombo(col.Type) ? platform::fromCp1252(cell.text)
                                     : IsListCombo(col.Type)  ? TCComboGetDesc(col.Combo, uint32_t(cell.index))
                                                              : cell.desc;
                return text.toUpper().contains(f);
            };
        }
        if (!keep) continue;
        // Runs from the end so that an erased row does not shift those still to be tested. Each
        // column tests what the columns before it left, so a row has to pass all the filters.
        for (int i = int(RowList.size()) - 1; i >= 0; --i) {
            if (keep(*RowList[size_t(i)])) continue;
            RowList.erase(RowList.begin() + i);
            removed = true;
        }
    }
    // "(Active)" appears when a row was really taken out, not as soon as a filter has a text.
    SetCaption(FilterCaption, removed ? FilterLabel + QStringLiteral(" (Active)") : FilterLabel);
    ShowFilterActive(FilterPanel, removed);
}

void TOvcCustomTable1::RefreshHidden() {
    // Starts from all rows again, so that a filter made looser brings rows back.
    RowList = AllRowList;
    RemoveFilteredItems();
    setAccessFromRows();
    MyStopEditingState(false);
    // The view has to hear of the new rows before one of them is made current in the next step.
    model_->reset();
    setActiveSilently(LockedRows, activeCol_);
    ActiveRowChange(activeRow_);
}

void TOvcCustomTable1::ToggleFilters() {
    // The panel's visibility is what counts; the check mark and the saved setting follow it.
    // Filtering again is needed both ways, since hiding the panel brings all the rows back.
    if (FilterPanel->isHidden()) makeFilterControls();
    FilterPanel->setVisible(FilterPanel->isHidden());
    mnuFilters->setChecked(!FilterPanel->isHidden());
    RegFilterSetting();
    RefreshHidden();
}

// ---- saved state --------------------------------------------------------------------------------

QString TOvcCustomTable1::gridsKey() const { return QString::fromLatin1(GridsKey); }
// A grid without a StateName is saved under its object name, so two grids of the same name share
// their state.
QString TOvcCustomTable1::stateName() const { return StateName.isEmpty() ? objectName() : StateName; }
// A grid's state lies in three places below the Grids key: a value with the grid's name for the
// active row, a subkey of that name for the filters, and a subkey with ColumnWidth added for the
// widths.
QString TOvcCustomTable1::filterKey() const { return gridsKey() + QLatin1Char('\\') + stateName(); }
QString TOvcCustomTable1::widthKey() const { return gridsKey() + QLatin1Char('\\') + stateName() + QStringLiteral("ColumnWidth"); }

void TOvcCustomTable1::SaveActiveRow() {
    if (activeRow_ < 1 || size_t(activeRow_) > RowList.size()) return;
    // The record's key is saved and not the row number, so the row is found again even if the
    // order or the number of rows has changed.
    const uint32_t key = RowList[size_t(activeRow_ - 1)]->Key;
    if (key == 0) return;
    platform::SettingsStore::user().writeInteger(gridsKey(), stateName(), int32_t(key));
}

// 0 is no record's key here, so SetActiveRow then looks for nothing.
void TOvcCustomTable1::ZeroActiveRow() { platform::SettingsStore::user().writeInteger(gridsKey(), stateName(), 0); }

void TOvcCustomTable1::SetActiveRow() {
    if (ResetRow) {
        activeRow_ = LockedRows;
        return;
    }
    auto& store = platform::SettingsStore::user();
    if (!store.keyExists(gridsKey())) return;
    const int32_t key = store.readInteger(gridsKey(), stateName()).value_or(0);
    if (key == 0) return;
    // Stays on the first row when the saved record is no longer among the rows shown.
    activeRow_ = LockedRows;
    for (size_t i = 0; i < RowList.size(); ++i)
        if (RowList[i]->Key == uint32_t(key)) {
            activeRow_ = LockedRows + int(i);
            break;
        }
}

void TOvcCustomTable1::SaveColumnWidths() {
    auto& store = platform::SettingsStore::user();
    // A hidden column reports and saves 0, which SetColumnWidths takes as no saved width. The
    // first write that fails ends the saving.
    for (int c = 0; c < ColCount(); ++c)
        if (!store.writeInteger(widthKey(), QString::number(c), ColWidth(c))) return;
}

void TOvcCustomTable1::SetColumnWidths() {
    if (ResetColWidth) return;
    auto& store = platform::SettingsStore::user();
    // Nothing below writes the settings: the key is spelt and looked for once.
    const QString key = widthKey();
    if (store.keyExists(key)) {
        for (int c = 0; c < ColCount(); ++c) {
            // A width missing for a column added since keeps its defined width.
            const int32_t w = store.readInteger(key, QString::number(c)).value_or(0);
            // The filler's saved width is passed over, as GenericResize sets it from the room
            // left.
            if (w != 0 && ColumnList[size_t(c)]->Type != wpNone) SetColWidth(c, w);
        }
    }
    GenericResize(true);
}

void TOvcCustomTable1::SetRegFilterSetting() {
    auto& store = platform::SettingsStore::user();
    if (!store.keyExists(filterKey())) return;
    // setChecked does not send triggered, so ToggleFilters does not run; Init looks at the mark
    // and shows the panel.
    if (auto v = store.readInteger(filterKey(), QStringLiteral("Filters")); v && mnuFilters) mnuFilters->setChecked(*v != 0);
}

void TOvcCustomTable1::RegFilterSetting() {
    platform::SettingsStore::user().writeInteger(filterKey(), QStringLiteral("Filters"),
                                                 mnuFilters && mnuFilters->isChecked() ? 1 : 0);
}

void TOvcCustomTable1::LoadFilterElementData(QWidget* control) {
    auto& store = platform::SettingsStore::user();
    if (!control || !store.keyExists(filterKey())) return;
    const QString n = control->objectName();
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        if (auto v = store.readString(filterKey(), n + QStringLiteral("FilterText"))) e->setText(*v);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (auto v = store.readString(filterKey(), n + QStringLiteral("FilterCombo"))) c->setEditText(*v);
    } else if (auto* b = qobject_cast<QCheckBox*>(control)) {
        if (auto v = store.readInteger(filterKey(), n + QStringLiteral("FilterCheck")))
            b->setCheckState(*v == 0 ? Qt::Unchecked : *v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
}

void TOvcCustomTable1::SaveFilterElementData(QWidget* control) {
    if (!control) return;
    // The strip's open state is saved along with the filter, which also makes the key that
    // LoadFilterElementData tests for.
    RegFilterSetting();
    auto& store = platform::SettingsStore::user();
    const QString n = control->objectName();
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        store.writeString(filterKey(), n + QStringLiteral("FilterText"), e->text());
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        store.writeString(filterKey(), n + QStringLiteral("FilterCombo"), c->currentText());
    } else if (auto* b = qobject_cast<QCheckBox*>(control)) {
        // The numbers stored are the grid's own: 0 unchecked, 1 checked, 2 no filter. Qt numbers
        // the last two the other way round, so its values must not be written directly.
        const int state = b->checkState() == Qt::Unchecked ? 0 : b->checkState() == Qt::Checked ? 1 : 2;
        store.writeInteger(filterKey(), n + QStringLiteral("FilterCheck"), state);
    }
}

// ---- the model ------------------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(grid_->RowList.size()); }

// Cells have no children in a table, so a valid parent has no columns.
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->ColCount(); }

void GridModel::changed(int row, int col) {
    // A negative row or column stands for all of them: changed(-1, 3) in a grid of ten rows covers
    // rows 0 to 9 of column 3. In an empty grid the end falls before the start and nothing is
    // sent.
    const int r0 = row < 0 ? 0 : row, r1 = row < 0 ? rowCount() - 1 : row;
    const int c0 = col < 0 ? 0 : col, c1 = col < 0 ? columnCount() - 1 : col;
    if (r1 < r0 || c1 < c0) return;
    emit dataChanged(index(r0, c0), index(r1, c1));
}

QString GridModel::displayText(int row, int col) const {
    const TGridData& c = *grid_->ColumnList[size_t(col)];
    // The drag column shows the row's number, counted from 1, and has no cell behind it.
    if (c.Type == wpLockedCol) return QString::number(row + 1);
    const GridCell* cell = grid_->CellData(row + 1, col, false);
    if (!cell || !cell->present) return {};
    const NumericSettings ns = NumericSettingsOf(c);
    switch (c.Type) {
    // One star for each character, so the length shows but the text does not.
    case wpPassword: return QString(cell->buffer.size(), QLatin1Char('*'));
    case wpNumString:
    case wpString:
    case wpStringCurrency: return platform::fromCp1252(cell->text);
    case wpDouble:
    case wpExDouble:
    case wpDoublePerc:
        return (ns.currency ? QStringLiteral("$") : QString()) + QString::number(cell->d, 'f', ns.decimals);
    case wpNumerical:
        if (ns.currency) return QStringLiteral("$") + QString::number(cell->i) + QStringLiteral(".00");
        return QString::number(cell->i);
    case wpPrimary:
    case wpLong:
    case wpByte: return QString::number(cell->i);
    case wpDWORD: return QString::number(uint32_t(cell->i));
    case wpDate: return platform::fromGridDay(cell->i).toString(QStringLiteral("dd/MM/yyyy"));
    case wpTime: return QTime(0, 0).addSecs(cell->i).toString(QStringLiteral("HH:mm:ss"));
    case wpDoubleCombobox:
    case wpCurrCombobox:
        // An amount that is one of the column's choices ("Disabled", "Open")
        // shows as that choice, as its editor does.
        if (cell->index >= 0 && cell->index < c.Combo.count()) return c.Combo.items()[size_t(cell->index)].text;
        return platform::fromCp1252(cell->text);
    case wpCombobox:
    case wpWordCombobox:
    case wpByteCombobox:
    case wpIntCombobox: return TCComboGetDesc(c.Combo, uint32_t(cell->index));
    case wpStringCombobox: return cell->desc;
    default: return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TGridData& c = *grid_->ColumnList[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: return displayText(index.row(), index.column());
    case Qt::EditRole: {
        // Asking with forEdit set makes CellData build the choices of this very row, so a listed
        // column's editor finds the right list on hand.
        const GridCell* cell = grid_->CellData(index.row() + 1, index.column(), true);
        if (!cell) return {};
        switch (c.Type) {
        // The editor gets the real password; the stars come from displayText alone.
        case wpPassword: return platform::fromCp1252(cell->buffer);
        case wpDouble:
        case wpExDouble:
        case wpDoublePerc: return QString::number(cell->d, 'f', NumericSettingsOf(c).decimals);
        case wpDWORD: return QString::number(uint32_t(cell->i));
        case wpPrimary:
        case wpNumerical:
        case wpLong:
        case wpByte: return QString::number(cell->i);
        case wpDate: return platform::fromGridDay(cell->i);
        case wpTime: return QTime(0, 0).addSecs(cell->i);
        default: return displayText(index.row(), index.column());
        }
    }
    case Qt::DecorationRole:
        if ((c.Type == wpBitmap || c.Type == wpIcon) && c.OnPicture) {
            const GridCell* cell = grid_->CellData(index.row() + 1, index.column(), false);
            // The cell holds just a pointer, and the column's OnPicture turns it into something
            // the view can draw.
            if (cell && cell->ptr) return c.OnPicture(cell->ptr);
        }
        return {};
    case Qt::CheckStateRole:
        if (IsCheckKind(c.Type)) {
            const GridCell* cell = grid_->CellData(index.row() + 1, index.column(), false);
            // Bits above the low byte do not count: 0x1200 shows as unticked.
            if (cell) return (cell->i & 0xFF) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::TextAlignmentRole: {
        switch (c.Justify) {
        case otaCenter:
        case otaTopCenter:
        case otaBottomCenter: return int(Qt::AlignCenter);
        case otaCenterRight:
        case otaTopRight:
        case otaBottomRight: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    default: return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    if (role == Qt::CheckStateRole)
        return grid_->EditCell(index.row() + 1, index.column(), value.toInt() == Qt::Checked ? 1 : 0);
    if (role != Qt::EditRole) return false;
    return grid_->EditCell(index.row() + 1, index.column(), value);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TGridData& c = *grid_->ColumnList[size_t(index.column())];
    // The cell must hold data, and both its column and the grid must allow editing. The column's
    // access may be the answer afterMove got for the active row.
    const bool editable = grid_->IsEditableDataCell(index.row() + 1, index.column()) && c.CellAccess != otxReadOnly &&
                          grid_->Access != otxReadOnly && grid_->Access != otxInvisible && c.Type != wpBitmap &&
                          c.Type != wpIcon;
    if (!editable) return f;
    // No editor opens over a check box; its state is changed in place.
    if (IsCheckKind(c.Type)) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

namespace {

// A heading cut with "..." to the room its column leaves it. Headings are
// asked for many times per load and paint (the header's size, each paint),
// so each cut is measured once per text, font and room. Main thread only.
struct CutKey {
    QString full;
    int room;
    int font;
    bool operator==(const CutKey& o) const { return room == o.room && font == o.font && full == o.full; }
};
// QHash finds this function by its name. It has to use the same fields as the comparison above, as
// equal keys must give equal hashes.
size_t qHash(const CutKey& k, size_t seed = 0) { return qHashMulti(seed, k.full, k.room, k.font); }

QString cutHeading(const QString& full, const QFont& font, int room) {
    static QHash<CutKey, QString> cuts;
    CutKey key{full, room, GridFontId(font)};
    if (const auto it = cuts.constFind(key); it != cuts.cend()) return *it;
    const QFontMetrics fm(font);
    QString text = full;
    int measured = fm.horizontalAdvance(text);
    // The full text is measured without dots, so a heading that fits is left whole. With letters
    // and dots of equal width and room for five, "customer" ends as "cu...".
    while (measured > room) {
        text.chop(1);
        // A room too small for one letter and the dots leaves the dots alone.
        if (text.isEmpty()) break;
        measured = fm.horizontalAdvance(text + QStringLiteral("..."));
    }
    if (text != full) text += QStringLiteral("...");
    // Dragging a column's edge asks for a new room at nearly every pixel, so the store is emptied
    // when it reaches 4096 cuts; headings still in use are then measured again.
    if (cuts.size() >= 4096) cuts.clear();
    cuts.insert(std::move(key), text);
    return text;
}

} // namespace

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= grid_->ColCount()) return {};
    const TGridData& c = *grid_->ColumnList[size_t(section)];
    if (role == Qt::DisplayRole) {
        if (section < grid_->LockedCols) return {};
        // Lower-cased, "id" drawn empty, cut to the cell with "...".
        QString full = c.Heading.toLower();
        if (full == QStringLiteral("id")) return QString();
        // Only the sort column gives up room for the arrow. A column of 100 pixels leaves its
        // heading 100 - 2 x 4 = 92, and 82 while the grid is sorted by it.
        const int arrow = section == grid_->SortColumn ? SortArrowWidth : 0;
        return cutHeading(full, grid_->view()->horizontalHeader()->font(),
                          grid_->ColWidth(section) - 2 * HeadingMargin - arrow);
    }
    // The heading as the dialog wrote it, neither lower-cased nor cut.
    if (role == Qt::ToolTipRole) return c.Heading;
    return {};
}

} // namespace components
