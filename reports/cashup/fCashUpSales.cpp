// The "Sales lookup" page of the cash-up: the day's posted sales by till,
// location, clerk, sale number and seat, their items, and the re-print.
#include <cmath>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "dispatch/localport.h"
#include "localdb/localdata.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "reports/cashup/fCashUp.h"
#include "services/activityqueue.h"
#include "platform/translate.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace reports::cashup {

using components::TOvcCustomTable1;
using tillstore::TillStruct;
using platform::TranslateText;

namespace {

// The two port device types a re-print can go to. ReprintSale passes over ports of other types,
// and PrintSaleReprint picks its layout partly by which of the two it is given.
constexpr int ReceiptPrinter = 1, JournalPrinter = 9;
// Longest piece of text, in characters, handed over in one send: a text of 600 characters goes out
// as 254, 254 and 92.
constexpr int PieceLength = 254;
// Before a payment with this media number the re-print puts a blank line where other media get a
// subtotal line.
constexpr int32_t NoSubtotalMedia = 9996;
// Shared by the read in buildSales and the write in SaveSalePanelHeight; both must use the same
// key or the saved height is not found again.
const QString ComponentStateKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\TfrmCashUp");

void journal(const QString& text) { services::PostActivityLine(text, platform::JournalOnly); }
// Callers test the pointer for null first, because the view is laid over TillStruct::Size bytes
// without a check here.
TillStruct tillAt(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }
// Copies the port's 32 option bytes, a set of 256 flags, so the result stays valid without the
// record. The flags are read with bit().
QByteArray optionsOf(const tillstore::TillPortStruct& port) {
    const platform::ByteView v = port.bytes().sub(tillstore::TillPortStruct::OptionSet, 32);
    return QByteArray(reinterpret_cast<const char*>(v.data()), 32);
}
// Flags are counted from the highest bit of each byte: flag 0 is 0x80 of byte 0, and flag 253 is
// 0x04 of byte 31 (253 / 8 = 31, remainder 5). A set shorter than 32 bytes, an empty one included,
// has no flag set, so n must stay below 256 but the array may be empty.
bool bit(const QByteArray& options, unsigned n) {
    if (options.size() < 32) return false;
    return (uint8_t(options[int(n / 8)]) & (0x80u >> (n % 8))) != 0;
}
// Gives the ID attached to the selected entry, or 0 when nothing is selected or the entry has no
// data. LoadSaleHeaders therefore reads 0 as "no filter" for till, location and seat PLU.
int32_t comboValue(const QComboBox* box) {
    if (box->currentIndex() < 0) return 0;
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? int32_t(d->ID) : 0;
}
// The format needs three %s fields. The first gets an empty string and so makes the indent:
// "%7s%-16s%9s" gives 7 blanks, the name padded to 16 and the amount right-aligned in 9, 32
// columns in all. A longer name is not cut but pushes the amount to the right.
QString column(const char* fmt, const QString& a, const QString& b) {
    return QString::asprintf(fmt, "", a.toLatin1().constData(), b.toLatin1().constData());
}

void addTillChoices(TOvcCustomTable1* grid, int col) {
    grid->AddOnToCellComponent(col, 0, QStringLiteral("None"));
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st) return;
    int32_t cursor;
    st->tills().First(cursor);
    while (uint8_t* p = st->tills().Next(cursor)) {
        // A till ID of 0 ends the walk here, whereas the area list below steps over a zero number
        // and goes on.
        if (tillAt(p).tillId() == 0) break;
        grid->AddOnToCellComponent(col, tillAt(p).tillId(), tillAt(p).name());
    }
}

void addAreaChoices(TOvcCustomTable1* grid, int col) {
    grid->AddOnToCellComponent(col, 0, QStringLiteral("None"));
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st) return;
    const tillstore::ListStruct& areas = st->store(tillstore::StoreKind::Area);
    int32_t cursor;
    areas.First(cursor);
    while (uint8_t* p = areas.Next(cursor)) {
        const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
        if (a.number() != 0) grid->AddOnToCellComponent(col, a.number(), a.name());
    }
}

} // namespace

// Builds the widgets only; the grids get their columns and handlers in wireSales. The till,
// location and clerk boxes start out empty, and dedSaleDateChange loads nothing until each of them
// has a selection.
void TfrmCashUp::buildSales() {
    tabSales = new QWidget;
    tabSales->setObjectName(QStringLiteral("tabSales"));
    pgeCashUp->addTab(tabSales, QStringLiteral("Sales lookup"));
    auto* lay = new QVBoxLayout(tabSales);
    auto* filters = new QHBoxLayout;
    dedSaleDate = new QDateEdit(tabSales);
    dedSaleDate->setObjectName(QStringLiteral("dedSaleDate"));
    dedSaleDate->setCalendarPopup(true);
    dedSaleDate->setMinimumDate(QDate(1899, 12, 30));
    // Qt shows the special text while the date equals the minimum, so 30 December 1899 appears as
    // a blank field and stands for "no date". The text is a space because an empty string would
    // switch this display off.
    dedSaleDate->setSpecialValueText(QStringLiteral(" "));
    dedSaleDate->setDate(QDate(1899, 12, 30));
    auto box = [&](const char* name) {
        auto* b = new QComboBox(tabSales);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cbxSaleTill = box("cbxSaleTill");
    cbxSaleLocation = box("cbxSaleLocation");
    cbxSaleClerk = box("cbxSaleClerk");
    // A sale number of 0 means that sales are not filtered by number.
    numSaleID = new QLineEdit(QStringLiteral("0"), tabSales);
    numSaleID->setObjectName(QStringLiteral("numSaleID"));
    edtSeat = new QLineEdit(tabSales);
    edtSeat->setObjectName(QStringLiteral("edtSeat"));
    Button1 = new QPushButton(QStringLiteral("Load"), tabSales);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnPrint = new QPushButton(QStringLiteral("Re-Print"), tabSales);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Stays off until the header grid reports itself enabled through OnEnable, set in wireSales.
    btnPrint->setEnabled(false);
    for (auto [label, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Date", dedSaleDate}, {"Till", cbxSaleTill}, {"Location", cbxSaleLocation}, {"Clerk", cbxSaleClerk},
             {"Sale", numSaleID}, {"Seat", edtSeat}}) {
        filters->addWidget(new QLabel(QLatin1String(label), tabSales));
        filters->addWidget(w);
    }
    filters->addWidget(Button1);
    filters->addWidget(btnPrint);
    lay->addLayout(filters);
    lblPrintResult = new QLabel(tabSales);
    lblPrintResult->setObjectName(QStringLiteral("lblPrintResult"));
    lay->addWidget(lblPrintResult);
    auto* settings = new QGroupBox(QStringLiteral("Settings"), tabSales);
    auto* sl = new QHBoxLayout(settings);
    sl->addWidget(new QLabel(QStringLiteral("Seat PLU"), settings));
    cbxSaleSeatPLU = new QComboBox(settings);
    cbxSaleSeatPLU->setObjectName(QStringLiteral("cbxSaleSeatPLU"));
    sl->addWidget(cbxSaleSeatPLU, 1);
    lay->addWidget(settings);
    auto* split = new QSplitter(Qt::Vertical, tabSales);
    split->setObjectName(QStringLiteral("pnlSaleSplit"));
    ggSaleHeader = new TOvcCustomTable1(split);
    ggSaleHeader->setObjectName(QStringLiteral("ggSaleHeader"));
    ggSaleItems = new TOvcCustomTable1(split);
    ggSaleItems->setObjectName(QStringLiteral("ggSaleItems"));
    // The order counts: headers are pane 0 and items pane 1, and both the restored sizes below and
    // SaveSalePanelHeight rely on it. A saved height of 150 gives panes of 250 and 150; one of 380
    // gives 50 and 380, as the upper pane is never asked to be less than 50.
    split->addWidget(ggSaleHeader);
    split->addWidget(ggSaleItems);
    lay->addWidget(split, 1);
    // The items panel keeps its height per user between openings.
    if (const auto h = platform::SettingsStore::user().readInteger(ComponentStateKey, QStringLiteral("SaleItemsHeight"));
        h && *h > 0)
        split->setSizes({std::max(400 - *h, 50), *h});

    connect(Button1, &QPushButton::clicked, this, [this] { dedSaleDateChange(); });
    // Changing the seat PLU reloads at once, while changes to the other filters wait for the Load
    // button.
    connect(cbxSaleSeatPLU, &QComboBox::currentIndexChanged, this, [this] { dedSaleDateChange(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
}

void TfrmCashUp::wireSales() {
    const auto readOnly = [](uint32_t, void*) { return true; };
    ggSaleHeader->OnDefineColumns = [readOnly](TOvcCustomTable1* grid) {
        // This record exists only so that the field offsets can be measured. The grid later finds
        // each cell's value at that offset in the row's own SaleHeaderStruct.
        SaleHeaderStruct p;
        auto at = [&](const void* f) { return uint32_t(components::FieldOffset(&p, f)); };
        grid->AddCellComponent(QStringLiteral("Time"), components::wpTime, at(&p.time), 50, {}, {}, {}, {}, {}, true,
                               readOnly);
        grid->AddCellComponent(QStringLiteral("Sale ID"), components::wpLong, at(&p.SaleID), 50, {}, {}, {}, {}, {},
                               true, readOnly);
        // AddCellComponent returns the new column's index, which the helper needs to attach the
        // choices that turn the stored till ID into a name.
        addTillChoices(grid, grid->AddCellComponent(QStringLiteral("Till"), components::wpIntCombobox, at(&p.TillID),
                                                    100, {}, {}, {}, {}, {}, true, readOnly));
        addAreaChoices(grid, grid->AddCellComponent(QStringLiteral("Location"), components::wpIntCombobox,
                                                    at(&p.LocationID), 100, {}, {}, {}, {}, {}, true, readOnly));
    };
    // The clerk column needs the dialog's clerk reading.
    auto headerColumns = ggSaleHeader->OnDefineColumns;
    // The earlier handler was copied first and is called from inside its replacement. Calling
    // OnDefineColumns by name here would make the handler call itself without end. The clerk
    // column comes last as a result.
    ggSaleHeader->OnDefineColumns = [this, headerColumns, readOnly](TOvcCustomTable1* grid) {
        headerColumns(grid);
        SaleHeaderStruct p;
        const int clerk =
            grid->AddCellComponent(QStringLiteral("Clerk"), components::wpIntCombobox,
                                   uint32_t(components::FieldOffset(&p, &p.ClerkID)), 105, {}, {}, {}, {}, {}, true, readOnly);
        addClerkChoices(grid, clerk, QStringLiteral("None"));
    };
    // Clearing comes before loading because ClearSaleItems saves the column widths while the old
    // rows are still there; LoadSaleItems empties the list without saving them.
    ggSaleHeader->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) {
        ClearSaleItems();
        LoadSaleItems();
    };
    ggSaleHeader->OnEnable = [this](TOvcCustomTable1*) { btnPrint->setEnabled(true); };
    ggSaleHeader->OnDisable = [this](TOvcCustomTable1*) { btnPrint->setEnabled(false); };

    ggSaleItems->OnDefineColumns = [this, readOnly](TOvcCustomTable1* grid) {
        SaleItemStruct p;
        auto at = [&](const void* f) { return uint32_t(components::FieldOffset(&p, f)); };
        grid->AddCellComponent(
            QStringLiteral("PLU"), components::wpString, 0, 100, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                // The grid receives a pointer to the text, so the text must outlive this call.
                // That is why it is kept in members and not in locals. One buffer serves all rows,
                // and each cell drawn overwrites the one before. "Unknown" remains when the PLU
                // has no record or the record's number is 0.
                pluText_ = QStringLiteral("Unknown");
                tillstore::RecordStores* st = tillstore::RecordStores::instance();
                if (item && st) {
                    const auto* i = static_cast<const SaleItemStruct*>(item);
                    uint8_t* r = st->store(tillstore::StoreKind::PLU).FindRecord(uint32_t(i->PLU));
                    if (r) {
                        const tillstore::ProdStruct prod(platform::ByteView(r, tillstore::ProdStruct::Size));
                        if (prod.number() != 0) pluText_ = prod.description();
                    }
                }
                // The buffer is zeroed and the text cut to one character less than its size, so a
                // terminating zero is left however long the description is.
                cellText_.fill('\0');
                const QByteArray t = pluText_.toLatin1().left(cellText_.size() - 1);
                std::copy(t.begin(), t.end(), cellText_.begin());
                *field = reinterpret_cast<uint8_t*>(cellText_.data());
            });
        grid->AddCellComponent(QStringLiteral("Quantity"), components::wpDouble, at(&p.Quantity), 60, {}, {}, {}, {},
                               {}, true, readOnly);
        grid->AddCellComponent(QStringLiteral("Line Price"), components::wpDoubleCurrency, at(&p.LinePrice), 80, {}, {},
                               {}, {}, {}, true, readOnly);
        const int plv = grid->AddCellComponent(QStringLiteral("PLV"), components::wpIntCombobox, at(&p.PriceLevel), 80,
                                               {}, {}, {}, {}, {}, true, readOnly);
        const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
        // The stored level is matched to these choices by number, so the IDs added here must be
        // the level numbers themselves: 0, 1 to 10, 49 and 50.
        grid->AddOnToCellComponent(plv, 0, QStringLiteral("Unknown"));
        for (int level = 1; level <= 10; ++level) grid->AddOnToCellComponent(plv, uint32_t(level), s.priceLevelName(level));
        grid->AddOnToCellComponent(plv, 49, s.priceLevelName(49));
        grid->AddOnToCellComponent(plv, 50, s.priceLevelName(50));
        grid->AddCellComponent(QStringLiteral("String Data"), components::wpString, at(&p.StringPLU), 105, {}, {}, {},
                               {}, {}, true, readOnly);
    };
}

// Finds the splitter by the object name set in buildSales, so the two names must match. If there
// is no second pane the value written is 0, which buildSales ignores when it reads the height
// back.
void TfrmCashUp::SaveSalePanelHeight() {
    if (const auto* split = findChild<QSplitter*>(QStringLiteral("pnlSaleSplit")))
        platform::SettingsStore::user().writeInteger(ComponentStateKey, QStringLiteral("SaleItemsHeight"),
                                                     split->sizes().value(1));
}

// Entry point for each reload. The seat PLU box can signal a change before the other lists have a
// selection, and then nothing is cleared or loaded.
void TfrmCashUp::dedSaleDateChange() {
    if (cbxSaleTill->currentIndex() < 0 || cbxSaleClerk->currentIndex() < 0 || cbxSaleLocation->currentIndex() < 0)
        return;
    ClearSaleHeaders();
    LoadSaleHeaders();
}

// Empties both grids, since the items shown belong to a header that is about to go. Column widths
// are saved only while there are rows.
void TfrmCashUp::ClearSaleHeaders() {
    if (!ggSaleHeader->RowList.empty()) ggSaleHeader->SaveColumnWidths();
    // The rows hold bare pointers to the records owned by headers_, so the grid lets go of them
    // before the records are destroyed. The items grid and items_ follow the same order.
    ggSaleHeader->ClearList();
    headers_.clear();
    ClearSaleItems();
    ggSaleHeader->SetRows();
}

void TfrmCashUp::ClearSaleItems() {
    if (!ggSaleItems->RowList.empty()) ggSaleItems->SaveColumnWidths();
    ggSaleItems->ClearList();
    items_.clear();
    ggSaleItems->SetRows();
}

// Turns the filter fields into one query with bound values and keeps one record per sale. Without
// a valid day or a database no query runs and the grid is left empty.
void TfrmCashUp::LoadSaleHeaders() {
    ggSaleHeader->ClearList();
    headers_.clear();
    bool ok = false;
    const double typed = QLocale::c().toDouble(numSaleID->text().trimmed(), &ok);
    // Fractions are cut off, so 12.7 looks for sale 12. Text that is not a number, or a value of
    // 2e9 and beyond in either direction, becomes 0 and leaves the filter out; the limit keeps the
    // number within 32 bits.
    const int64_t sale = ok && std::isfinite(typed) && std::fabs(typed) < 2e9 ? int64_t(std::trunc(typed)) : 0;
    const int32_t seatPlu = comboValue(cbxSaleSeatPLU);
    const int32_t till = comboValue(cbxSaleTill), clerk = comboValue(cbxSaleClerk),
                  location = comboValue(cbxSaleLocation);
    const QDateTime day = chosenDay(dedSaleDate);
    if (day.isValid() && data_) {
        QStringList lines{"select ID, ClerkID, SaleID, TillID, LocationID, DateTime from tblSaleHeader"};
        // The range includes its start and excludes its end, so a sale stamped exactly one day
        // after :from falls to the following day and is not listed twice.
        QString where = QStringLiteral("where DateTime >= :from and DateTime < :to");
        QVariantMap values{{"from", day}, {"to", day.addDays(1)}};
        if (till != 0) {
            where += QStringLiteral(" and TillID = :till");
            values["till"] = till;
        }
        // Unlike the other filters, 0 is a clerk to search for here; only a negative ID leaves the
        // condition out.
        if (clerk >= 0) {
            where += QStringLiteral(" and ClerkID = :clerk");
            values["clerk"] = clerk;
        }
        if (location != 0) {
            where += QStringLiteral(" and LocationID = :location");
            values["location"] = location;
        }
        if (sale != 0) {
            where += QStringLiteral(" and SaleID = :sale");
            values["sale"] = qlonglong(sale);
        }
        const QString seat = edtSeat->text();
        // Both the seat PLU and a seat text are needed. The subquery then keeps a sale if at least
        // one of its items has that PLU and contains the text.
        if (seatPlu != 0 && !seat.isEmpty()) {
            // The seat text is matched as it is: its wildcards are escaped.
            QString pattern = seat;
            // The backslash must be doubled first, or the backslashes added for % and _ would be
            // doubled as well. A seat of 5_ becomes 5\_ and is searched for as %5\_%, which finds
            // a real underscore and not just any character.
            pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            where += QStringLiteral(
                " and exists (select 1 from tblSaleItems i where i.SaleID = tblSaleHeader.ID and i.PLU = :seatplu"
                " and i.StringPLU like :seat escape '\\')");
            values["seatplu"] = seatPlu;
            values["seat"] = QStringLiteral("%") + pattern + QStringLiteral("%");
        }
        lines << where << QStringLiteral("order by DateTime, ID");
        try {
            components::ForEachBoundRow(data_->qryGeneral, lines, values, [&](platform::LocalQuery& q) {
                auto h = std::make_unique<SaleHeaderStruct>();
                // The field numbers follow the column order of the select above, so a change to
                // one needs the same change to the other. ID is the table's key, which items and
                // media refer to; SaleID is the number the user can search for.
                h->ID = q.field(0).toInt();
                h->ClerkID = q.field(1).toInt();
                h->SaleID = q.field(2).toInt();
                h->TillID = q.field(3).toInt();
                h->LocationID = q.field(4).toInt();
                const QTime t = q.field(5).toDateTime().time();
                // Seconds since midnight, with the date dropped: 14:05:30 becomes 50400 + 300 + 30
                // = 50730.
                h->time = t.hour() * 3600 + t.minute() * 60 + t.second();
                // The grid gets the address before ownership moves into headers_. Moving a
                // unique_ptr leaves the record where it is, so the address stays good as the
                // vector grows.
                ggSaleHeader->AddTList(uint32_t(h->ID), h.get());
                headers_.push_back(std::move(h));
            });
        } catch (const std::exception& e) {
            // A failed read is only noted in the journal. Sales added before the failure stay in
            // the list and are shown by SetRows below.
            journal(QStringLiteral("Cash up: sales not read: ") + QString::fromUtf8(e.what()));
        }
    }
    ggSaleHeader->SetRows();
}

// Reads the items of the current header row. PrintSaleReprint later prints from this same grid
// list, so what is loaded here is also what gets re-printed.
void TfrmCashUp::LoadSaleItems() {
    ggSaleItems->ClearList();
    items_.clear();
    const auto* h = static_cast<const SaleHeaderStruct*>(ggSaleHeader->GetCurrentItem());
    if (h && data_) {
        try {
            // Rows are numbered 1, 2, 3 and so on, because the same PLU can occur more than once
            // in a sale and would not make a unique key.
            uint32_t key = 0;
            components::ForEachBoundRow(
                data_->qryGeneral,
                {"select PLU, Quantity, LinePrice, PriceLevel, StringPLU from tblSaleItems", "where SaleID = :id",
                 "order by ID"},
                {{"id", h->ID}}, [&](platform::LocalQuery& q) {
                    auto i = std::make_unique<SaleItemStruct>();
                    const int64_t plu = q.field(0).toLongLong();
                    // The stored number carries a modifier in multiples of 20000: 20150 becomes
                    // PLU 150 with modifier 1, and a plain 150 stays 150 with modifier 0.
                    i->PLU = int32_t(plu % 20000);
                    i->modifier = plu >= 20001 ? 1 : 0;
                    i->Quantity = q.field(1).toDouble();
                    // Stored amounts are whole hundredths: 1250 becomes 12.50.
                    i->LinePrice = q.field(2).toLongLong() * 0.01;
                    i->PriceLevel = q.field(3).toInt();
                    // Cut to 16 characters to bound the copy into StringPLU.
                    const QByteArray s = q.field(4).toString().toLatin1().left(16);
                    std::copy(s.begin(), s.end(), i->StringPLU);
                    ggSaleItems->AddTList(++key, i.get());
                    items_.push_back(std::move(i));
                });
        } catch (const std::exception& e) {
            journal(QStringLiteral("Cash up: sale items not read: ") + QString::fromUtf8(e.what()));
        }
    }
    ggSaleItems->SetRows();
}

// Calls the printer callback for each receipt or journal port of the sale's till whose printing
// till is online: first the till's own ports 1 to 3, then the ports above 3, which lead to
// printers on other tills. The result tells btnPrintClick how far it got.
ReprintReach ReprintSale(uint16_t tillId, const PrinterCallback& printer) {
    ReprintReach reach;
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st || tillId == 0) return reach;
    uint8_t* p = nullptr;
    tillstore::FindTillRecord(p, tillId, st->tills());
    if (!p || tillAt(p).tillId() == 0) return reach;
    reach.tillKnown = true;
    const TillStruct sale = tillAt(p);
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    tillstore::SRMStruct ep;
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct port = sale.port(k);
        const int type = port.deviceKind();
        if (port.port() < 1 || port.port() > 3 || (type != ReceiptPrinter && type != JournalPrinter)) continue;
        // Counted before the online check, so that the user can be told how many printers exist
        // even when none was reached.
        ++reach.printers;
        if (!online || !online->FindTill(sale.tillId(), ep)) continue;
        printer(sale, sale, port.port(), optionsOf(port), type, ep);
        ++reach.sent;
    }
    for (int k = 0; k < TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct port = sale.port(k);
        if (port.port() <= 3) continue;
        // For a port above 3 the device kind is a packed route: the till in the low 16 bits, the
        // type in the next 8 and the port on that till in the top 8. 0x02090007 means till 7, type
        // 9, port 2. It is unsigned so that the top byte shifts down without a sign.
        const uint32_t routed = uint32_t(port.deviceKind());
        const uint16_t other = uint16_t(routed & 0xFFFF);
        const int type = int((routed >> 16) & 0xFF), there = int(routed >> 24);
        if (type != ReceiptPrinter && type != JournalPrinter) continue;
        ++reach.printers;
        uint8_t* o = nullptr;
        tillstore::FindTillRecord(o, other, st->tills());
        if (!o || tillAt(o).tillId() == 0) continue;
        tillstore::SRMStruct oep;
        if (!online || !online->FindTill(other, oep)) continue;
        // The options still come from the sale's own till, although another till prints;
        // PrintSaleReprint may exchange them for those of the printing till's port.
        printer(sale, tillAt(o), there, optionsOf(port), type, oep);
        ++reach.sent;
    }
    return reach;
}

// Prints the current sale and tells the user the outcome. The tests run from the earliest obstacle
// to the latest, so the message names the first thing that stopped the print.
void TfrmCashUp::btnPrintClick() {
    const auto* h = static_cast<const SaleHeaderStruct*>(ggSaleHeader->GetCurrentItem());
    if (!h) return;
    const ReprintReach reach =
        ReprintSale(uint16_t(h->TillID), [this](const TillStruct& s, const TillStruct& t, int port, const QByteArray& o,
                                                int type, const tillstore::SRMStruct& ep) {
            PrintSaleReprint(s, t, port, o, type, ep);
        });
    const QString till = QString::number(h->TillID);
    QString text;
    if (!reach.tillKnown)
        text = TranslateText(QStringLiteral("Not printed: till %1 is not set up")).arg(till);
    else if (reach.printers == 0)
        text = TranslateText(QStringLiteral("Not printed: till %1 has no receipt or journal printer port")).arg(till);
    else if (reach.sent == 0)
        text = TranslateText(QStringLiteral("Not printed: the till of the printer is not online"));
    else
        text = TranslateText(QStringLiteral("Sent to %1 of %2 printers")).arg(reach.sent).arg(reach.printers);
    lblPrintResult->setStyleSheet(reach.sent > 0 ? QString() : QStringLiteral("color: #b00000"));
    lblPrintResult->setText(text);
}

// Builds the text from the items already in the grid and the payments read from the database, puts
// a heading above it and sends it in pieces.
void TfrmCashUp::PrintSaleReprint(const TillStruct& saleTill, const TillStruct& printTill, int port,
                                  const QByteArray& given, int deviceType, const tillstore::SRMStruct& endpoint) {
    if (port == 0) return;
    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st) return;
    QByteArray options;
    for (int k = 0; k < TillStruct::PortCount; ++k)
        if (printTill.port(k).port() == port) {
            // Flag 253 of the given options says to use those of the printing till's port instead.
            // If that till has no such port the options stay empty: products of any category are
            // then printed, but modifier items are not.
            options = bit(given, 253) ? optionsOf(printTill.port(k)) : given;
            break;
        }
    const bool haveOptions = !options.isEmpty();
    // Flag 0 works as "everything": it admits modifier items, forces the receipt layout and
    // overrides the category test further down. Flags 254 and 255 each grant only one of the first
    // two.
    const bool allItems = haveOptions && (bit(options, 0) || bit(options, 254));
    const bool receipt = deviceType == ReceiptPrinter || (haveOptions && (bit(options, 0) || bit(options, 255)));
    const bool locationHeader = deviceType == ReceiptPrinter;

    double total = 0;
    QString body;
    const tillstore::ListStruct& plus = st->store(tillstore::StoreKind::PLU);
    for (const components::GridRow* row : ggSaleItems->RowList) {
        const auto* item = reinterpret_cast<const SaleItemStruct*>(row->Item);
        if (!item) continue;
        // Added before the tests below, so the subtotal covers the whole sale even when some items
        // are not printed on this printer.
        total += item->LinePrice;
        if (item->modifier && !allItems) continue;
        uint8_t* r = plus.FindRecord(uint32_t(item->PLU));
        if (!r) continue;
        const tillstore::ProdStruct prod(platform::ByteView(r, tillstore::ProdStruct::Size));
        if (prod.number() == 0) continue;
        // The low byte of the category number is used as the flag number: category 12 is printed
        // if bit 0x08 of byte 1 is set.
        if (haveOptions && !bit(options, prod.CategoryID() & 0xFF) && !bit(options, 0)) continue;
        if (receipt)
            body += column("%7s%-16s%9s\r\n", prod.description(), tillstore::FormatCurrency(item->LinePrice));
        else
            body += QString::asprintf("%3s", QString::number(item->Quantity, 'g', 5).toLatin1().constData()) +
                    QLatin1Char(' ') + prod.description() + QStringLiteral("\r\n");
    }
    const auto* header = static_cast<const SaleHeaderStruct*>(ggSaleHeader->GetCurrentItem());
    if (receipt && header && data_) {
        try {
            components::ForEachBoundRow(
                data_->qryGeneral, {"select MediaID, Amount from tblSaleMedia", "where SaleID = :id", "order by ID"},
                {{"id", header->ID}}, [&](platform::LocalQuery& q) {
                    const int32_t media = q.field(0).toInt();
                    if (media == NoSubtotalMedia)
                        body += QStringLiteral("\r\n");
                    else
                        body += QStringLiteral("\r\n") +
                                column("%7s%-16s%9s\r\n", QStringLiteral("Subtotal"), tillstore::FormatCurrency(total));
                    QString name;
                    tillstore::MediaName(name, media, st->media(), false, st->store(tillstore::StoreKind::Tax));
                    const int64_t amount = -q.field(1).toLongLong();
                    // The amount was negated on reading, so a payment lowers what is still due.
                    // With a total of 80.00 and a stored 5000, the print shows a subtotal of 80.00
                    // and the payment as 50.00, and the next subtotal is 30.00. Media 65496 to
                    // 65503 are printed but leave the total alone.
                    if (media < 65496 || media > 65503) total += double(amount) / 100.0;
                    body += column("%7s%-16s%9s\r\n", name, tillstore::FormatCurrency(std::fabs(double(amount) / 100.0)));
                });
        } catch (const std::exception& e) {
            journal(QStringLiteral("Cash up: sale media not read: ") + QString::fromUtf8(e.what()));
        }
    }
    // Tested before the location's trailer is added, so a printer with nothing to show gets no
    // slip made up of heading and trailer alone.
    if (body.isEmpty()) return;
    const QDateTime now = platform::clock().now();
    QString heading = QString(40, QLatin1Char('-')) + QStringLiteral("\r\n") +
                      QStringLiteral("SOFTWARE REPRINT").leftJustified(40, QLatin1Char(' ')) +
                      QStringLiteral("\r\n\r\nFrom: ") + saleTill.name() + QStringLiteral("\r\nTo: ") + printTill.name() +
                      QStringLiteral("\r\nGenerated: ") + QLocale().toString(now.date(), QLocale::ShortFormat) +
                      QLatin1Char(' ') + QLocale().toString(now.time(), QLocale::LongFormat) + QStringLiteral("\r\n") +
                      QString(40, QLatin1Char('-')) + QStringLiteral("\r\n");
    // The location is that of the till that made the sale, not of the one that prints. Its header
    // goes to receipt printers only, its trailer to both types.
    if (uint8_t* a = st->store(tillstore::StoreKind::Area).FindRecord(uint32_t(saleTill.areaNumber()))) {
        const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
        if (area.number() != 0) {
            if (locationHeader) heading += area.receiptHeader() + QStringLiteral("\r\n");
            body += area.receiptTrailer() + QStringLiteral("\r\n");
        }
    }
    const QString text = heading + body;
    // Pieces are cut by length alone, without regard to line ends, so they must arrive in order to
    // join up again. The port is passed one higher than its number in the till record.
    for (int at = 0; at < text.size(); at += PieceLength)
        dispatch::SendLocalPortText(nullptr, printTill.tillId(), endpoint, text.mid(at, PieceLength), uint8_t(port + 1),
                                    printTill.deviceType(), 1);
}

} // namespace reports::cashup
