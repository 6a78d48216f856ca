// TSuiteOrder itself: its row, numbers, subjects, pricing, totals,
// payments, the completion posting and the save that holds them together;
// its list and filter.
#include <chrono>
#include <set>
#include <thread>

#include <QDate>

#include "framework/common/commonconvert.h"
#include "framework/db/dialect.h"
#include "framework/db/procedures.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/quantityfamily.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/customerinvoice.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/venue/fieldname.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;
using namespace objects::suites::detail;

namespace objects::suites {

namespace {
// Option numbers by order type (advance day, event day, the two restocks,
// banquet, other).
int optionByType(int type, int ado, int edo, int restock, int banquet, int other) {
    // soOther and any value without a case of its own take the last number, and both restock types
    // share one. With the numbers 65 to 69 a banquet order reads option 68 and a restock of either
    // kind reads 67.
    switch (type) {
    case soAdvanceDayOrder: return ado;
    case soEventDayOrder: return edo;
    case soRestockCounts:
    case soRestockLevels: return restock;
    case soBanquet: return banquet;
    default: return other;
    }
}
// Gives the customer's own grouping of order types, which is the key to the price level and
// service charge kept per customer. Both restock types share one entry here, as they share one
// option number in optionByType, so the two mappings must stay in step.
TCustomerOrderKind kindOf(int type) {
    switch (type) {
    case soAdvanceDayOrder: return okADO;
    case soEventDayOrder: return okEDO;
    case soRestockCounts:
    case soRestockLevels: return okRestock;
    case soBanquet: return okBanquet;
    default: return okOther;
    }
}
QString incremented(const QString& number) { return framework::TCommonConvert().AlphaNumericIncrement(number); }
} // namespace

// ---- unit functions ------------------------------------------------------------------------

namespace {
// The number reads of an order run through the order's own connection, the
// one its save holds the order table's lock on; the unit functions below
// run them through a plain order's.
bool orderNumberExists(TBASEObjectDB& db, qint32 id, const QString& number) {
    // The order's own ID is left out, so a saved order does not clash with itself. ID 0 leaves out
    // no saved row, which makes the test "is this number used by anyone".
    TSQLStrings lines;
    lines.Add(QStringLiteral("(OrderNumber = ?)"), {SqlText(number)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return db.DataInstancesWhereSQL(lines) > 0;
}
QString lastOrderNumber(TBASEObjectDB& db) {
    // Picks the order created last, and the highest ID among those created at the same moment.
    // That is the newest order and not the highest number, so the number after it may already be
    // in use and callers have to test it. An empty table gives an empty string.
    const QVariant v = venue::QueryScalar(db, QStringLiteral("select OrderNumber from tblSuiteOrder where ID in ("
                                                             "select max(ID) from tblSuiteOrder where DateCreated in ("
                                                             "select max(DateCreated) from tblSuiteOrder ) )"));
    return v.isValid() ? v.toString() : QString();
}
qint32 nextTableNumber(TBASEObjectDB& db) {
    const QVariant v = venue::QueryScalar(db, QStringLiteral("select max(TableNumber) from tblSuiteOrder"));
    // max() over an empty table is null, which counts as 0, so the first table number handed out
    // is 1.
    const qint64 max = v.isValid() && !v.isNull() ? v.toLongLong() : 0;
    // The highest number a table can take: it is never wrapped to a small one.
    if (max >= std::numeric_limits<qint32>::max())
        throw framework::Exception(QStringLiteral("No table number is left above ") + QString::number(max) + QLatin1Char('.'));
    return qint32(max) + 1;
}
} // namespace

bool SuiteOrderNumberExists(qint32 id, const QString& number) {
    TSuiteOrder probe;
    return orderNumberExists(*probe.DB, id, number);
}

QString SuiteOrderLastOrderNumber() {
    TSuiteOrder probe;
    return lastOrderNumber(*probe.DB);
}

qint32 GetNextTableNumber(const TBASEObject*) {
    TSuiteOrder probe;
    return nextTableNumber(*probe.DB);
}

// ---- TSuiteOrder ---------------------------------------------------------------------------

TSuiteOrder::TSuiteOrder() : TKindObject(SuiteOrderRef) { Clear(); }

// The lines and payments go first, while the order that their filters and Order pointers refer to
// is still whole.
TSuiteOrder::~TSuiteOrder() { DestroySubjects(); }

// Starts from the newest order's number, or from "0" when there are no orders, and steps on until
// no saved order has the number. The result is a proposal: nothing is reserved in the database, so
// numberProposed_ tells takeNumbers to test it again when the order is first saved.
void TSuiteOrder::GenerateUniqueOrderNumber() {
    QString number = lastOrderNumber(*DB);
    if (number.isEmpty())
        number = QStringLiteral("0");
    number = incremented(number);
    while (orderNumberExists(*DB, 0, number))
        number = incremented(number);
    OrderNumber = number;
    numberProposed_ = true;
}

void TSuiteOrder::DetermineOrderNumberPrefixByOrderType() {
    OrderNumberPrefix = SystemOptionValueByID(optionByType(OrderType, 65, 66, 67, 68, 69));
}

// Proposes the highest table number in use plus one. Another order can propose the same number
// before either is saved, so tableProposed_ makes takeNumbers work it out again at the save.
qint32 TSuiteOrder::GenerateUniqueTableNumber() {
    TableNumber = nextTableNumber(*DB);
    tableProposed_ = true;
    return TableNumber;
}

// Settles the proposed numbers of a new order; Save calls it inside the write transaction. Numbers
// that were not proposed by the two Generate methods are left as the caller set them. If two
// orders both propose 101, the second to get the lock finds 101 saved and moves on to the next
// free number.
void TSuiteOrder::takeNumbers() {
    if (!numberProposed_ && !tableProposed_)
        return;
    // Every taker of a number waits here for the others' transactions.
    if (TQtDatabaseDirector* d = venue::QtDirectorOf(*DB)) {
        // The lock has to come before the tests below, or another order could take the number
        // between the test and the insert. A dialect that gives no lock statement gets none run
        // here.
        const QString lock = d->Dialect().LockTable(kSuiteOrderTable);
        if (!lock.isEmpty())
            run(*DB, lock);
    }
    // A proposed order number is kept while it is still free, so the user normally keeps the
    // number shown. The table number is worked out again without a test, since the highest number
    // may have moved on.
    if (numberProposed_ && orderNumberExists(*DB, ID, OrderNumber))
        GenerateUniqueOrderNumber();
    if (tableProposed_)
        GenerateUniqueTableNumber();
}

// Adds up the UTF-16 codes of the order number's characters and keeps the remainder by 65535. "A1"
// gives 65 + 49 = 114. Numbers with the same characters in another order give the same result
// ("12" and "21" both give 99), so the value does not identify an order by itself. An empty number
// gives 0.
qint32 TSuiteOrder::GetSaleID() const {
    qint64 sum = 0;
    for (QChar c : GetOrderNumber())
        sum += c.unicode();
    return qint32(sum % 65535);
}

// An entry that is not a whole number counts as -1, so it cannot match an order without an event,
// whose ID is 0. With event 12 the list "7, 12" matches, as spaces around an entry are trimmed; an
// empty list gives one empty entry and no match.
bool TSuiteOrder::EventIDExistsInIDList(const QString& text) const {
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = item.trimmed().toLongLong(&ok);
        if ((ok ? n : -1) == Event.ID)
            return true;
    }
    return false;
}

// Takes the captain from the suite by ID and reads the clerk afresh. A suite without a captain
// leaves the order's captain cleared. The order is marked changed in both cases.
void TSuiteOrder::ReconcileCaptainClerkBySuite() {
    CaptainClerk.Clear();
    CaptainClerk.ID = Suite.GetCaptainClerk().ID;
    if (CaptainClerk.ID)
        CaptainClerk.Load();
    SetChanged();
}

// Keeps the family read last and reads again only when the suite's family ID differs. The
// reference returned stays good until a call made after the suite has moved to another family,
// since the kept object is replaced then.
TSuiteFamily& TSuiteOrder::GetSuiteFamily() {
    const qint32 id = Suite.SuiteFamily.ID;
    if (!family_ || family_->ID != id) {
        family_ = std::make_unique<TSuiteFamily>();
        family_->ID = id;
        if (id)
            family_->Load();
        // A family whose row is gone gets its ID back. Without it the ID test above would fail on
        // the next call and read the database again each time.
        if (family_->ID == 0)
            family_->ID = id;
    }
    return *family_;
}

// Makes the invoice on the first call and hands out the same object after that; the order owns it.
// While it exists, its ID and not CustomerInvoiceID is what the order's row is written with (see
// the invoice column in Kind).
TCustomerInvoice* TSuiteOrder::CreateCustomerInvoice() {
    if (!invoice_) {
        invoice_ = std::make_unique<TCustomerInvoice>();
        invoice_->ID = CustomerInvoiceID;
        invoice_->LoadFromReferenceFlag = false;
        if (CustomerInvoiceID)
            invoice_->Load();
    }
    return invoice_.get();
}

// Pointers handed out by CreateCustomerInvoice end here. The next save writes the
// CustomerInvoiceID field again.
void TSuiteOrder::FreeCustomerInvoice() { invoice_.reset(); }

// Puts stock on the order, one live line per stock. The two replace flags matter only for a line
// that already exists: with 3 on the line and an amount of 2, replaceAmount gives 2 and otherwise
// the line grows to 5. Without replacePrice an existing line keeps its price.
TSuiteOrderItem* TSuiteOrder::PostOrderItem(const TStock& stock, bool replaceAmount, bool replacePrice, double price, double amount) {
    ActivateSubjects(true, false);
    TSuiteOrderItem* item = Items->ObjectByStock(&stock);
    // A line marked removed is not brought back; the stock gets a new line with the given amount
    // and price, so nothing of the removed line's amount is added in.
    if (!item || item->IsRemoved()) {
        item = Items->Add();
        item->Order = this;
        item->Stock().Assign(&stock);
        item->Quantity.Amount = amount;
        item->Quantity.AltPrice = price;
    } else {
        item->Quantity.Amount = replaceAmount ? amount : item->Quantity.Amount + amount;
        if (replacePrice)
            item->Quantity.AltPrice = price;
    }
    item->SetChanged();
    return item;
}

// Marks the order's lines removed whatever family their stock belongs to. The lines stay in the
// list, which is why other methods test IsRemoved before using a line.
void TSuiteOrder::RemoveAllStockFamilyItems() {
    ActivateSubjects(true, false);
    for (TSuiteOrderItem* i : Items->All())
        i->SetRemoved();
}

// Sets the amounts of the existing lines to what the suite needs to be restocked; it adds no lines
// for stock that is missing from the order. The suite's stock rows are read once, from the order's
// own database, and then looked up per line.
void TSuiteOrder::GenerateItemValuesToMinimumLevels() {
    ActivateSubjects(true, false);
    TmgrSuiteStock stock;
    stock.LoadFromReferenceFlag = false;
    stock.DB->DirectorCode = DB->DirectorCode;
    stock.Filter.Suite = &Suite;
    stock.Load();
    for (TSuiteOrderItem* i : Items->All()) {
        TSuiteStock* row = stock.ObjectByStock(&i->Stock());
        // Stock that the suite has no row for is set to 0; the amount the line had before is not
        // kept.
        i->Quantity.Amount = row ? row->CalculatedRestockQuantity() : 0;
        i->SetChanged();
    }
    Items->SetChanged();
    SetChanged();
}

// Clears the IDs and leaves the rows' persistent state alone; SetSubjectsNew is the method that
// changes the state.
void TSuiteOrder::SetSubjectsZeroID() {
    ActivateSubjects(true, false);
    for (TSuiteOrderItem* i : Items->All())
        i->ID = 0;
    for (TSuiteOrderTransaction* t : Transactions->All())
        t->ID = 0;
}

// Items and Transactions are tested because they do not exist until CreateSubjects has run. An
// invoice already made is emptied but kept, so pointers from CreateCustomerInvoice remain usable.
// The proposal flags fall too, otherwise the next save would replace a number set by hand.
void TSuiteOrder::ClearOther() {
    OrderNumber.clear();
    OrderType = soAdvanceDayOrder;
    RequestType = rtNone;
    CustomerTaxStatus = ctTaxed;
    DateCreated = 0;
    OrderState = ssPending;
    CustomerInvoiceID = 0;
    if (invoice_)
        invoice_->Clear();
    ServiceCharge.Clear();
    SuiteDiscount.Clear();
    ServiceChargeAmount = SuiteDiscountAmount = ServiceTip = DynamicServiceTip = 0;
    ActiveTaxLevel.fill(false);
    SummaryPrinted = InternalOrder = Adjusted = IsRefund = false;
    MasterLocationID = 0;
    Comments.clear();
    if (Items)
        Items->Clear();
    if (Transactions)
        Transactions->Clear();
    ActualDate = 0;
    Sale.Clear();
    ServiceChargeTaxInclusive = ServiceChargeTaxExclusive = 0;
    TableNumber = 0;
    SaveOrderState = AdjustOnComplete = true;
    numberProposed_ = tableProposed_ = false;
}

// ---- pricing ----------------------------------------------------------------------------------

qint32 TSuiteOrder::DeterminePriceLevelIDByOrderType() const { return qint32(optionInt(optionByType(OrderType, 77, 78, 79, 80, 81))); }

// Leaves the level cleared when the option is empty, not a number or not above 0, since optionInt
// reads such text as 0. When the level's row cannot be read its ID is put back, so callers still
// see which level was meant.
void TSuiteOrder::DeterminePriceLevelByOrderType(TPriceLevel& level) {
    level.SetNew();
    level.Clear();
    if (const qint32 id = DeterminePriceLevelIDByOrderType(); id > 0) {
        level.ID = id;
        level.Load();
        if (level.ID == 0)
            level.ID = id;
    }
}

// The customer's own level for this group of order types. An ID of 0 or below means that the
// customer has none and leaves the level cleared for the fallback in
// DeterminePriceLevelByCustomerAndOrderType.
void TSuiteOrder::DeterminePriceLevelByCustomer(TPriceLevel& level) {
    level.SetNew();
    level.Clear();
    if (const qint32 id = Customer.PriceLevelID[kindOf(OrderType)]; id > 0) {
        level.ID = id;
        level.Load();
        if (level.ID == 0)
            level.ID = id;
    }
}

void TSuiteOrder::DeterminePriceLevelByCustomerAndOrderType(TPriceLevel& level) {
    DeterminePriceLevelByCustomer(level);
    // The test is on the ID alone. A customer level whose row is gone still carries its ID, so it
    // counts as found and the order type's level is not used in its place.
    if (level.ID <= 0)
        DeterminePriceLevelByOrderType(level);
}

// Prices the lines from one level, limited to the department named by option 74. Removed lines and
// lines with CanGeneratePrice off are passed over completely; the others are marked changed even
// when their price was left alone.
void TSuiteOrder::GeneratePriceLevelPrices(const TPriceLevel& level) {
    const qint64 department = optionInt(74);
    ActivateSubjects(true, false);
    for (TSuiteOrderItem* i : Items->All()) {
        if (i->IsRemoved() || !i->CanGeneratePrice)
            continue;
        // Department 0 takes in every line. Otherwise the line's stock leads to its category, the
        // category to its group and the group to its department, and a gap anywhere on that path
        // leaves the line's price as it is.
        bool inDepartment = department == 0;
        if (!inDepartment)
            if (TStockCategory* c = CategoryByID(i->Stock().CategoryID))
                if (GroupRef)
                    if (auto* g = GroupRef->ByID(c->GroupID))
                        inDepartment = g->DepartmentID == department;
        // A line with a generic category keeps its price whatever its department.
        if (i->GenericCategoryID == 0 && inDepartment)
            i->ReconcileUnitPriceByPriceLevel(&level);
        i->SetChanged();
    }
    Items->SetChanged();
}

// With no option set for the order type the charge is left as it stands, not cleared. A caller who
// wants "no charge" in that case has to clear it first, as ReconcileServiceChargeByCustomer does.
void TSuiteOrder::ReconcileServiceChargeByOrderType() {
    if (const qint64 id = optionInt(optionByType(OrderType, 86, 87, 88, 89, 90)); id > 0) {
        ServiceCharge.Clear();
        ServiceCharge.ID = qint32(id);
        ServiceCharge.Load();
    }
}

// Empties the charge before looking at the customer, so a customer without one does not leave the
// previous charge on the order.
void TSuiteOrder::ReconcileServiceChargeByCustomer() {
    ServiceCharge.SetNew();
    ServiceCharge.Clear();
    auto c = Customer.GetServiceCharge(kindOf(OrderType));
    if (c->ID > 0)
        ServiceCharge.Assign(c.get());
}

void TSuiteOrder::ReconcileServiceChargeByCustomerAndOrderType() {
    ReconcileServiceChargeByCustomer();
    // Unlike the price level's fallback, this one asks whether the charge counts as loaded, not
    // whether it has an ID.
    if (!ServiceCharge.DB->IsLoaded())
        ReconcileServiceChargeByOrderType();
}

// A percentage is passed to the lines as a share and their parts added up: 18 becomes 0.18. A
// fixed charge counts once for the whole order, however many lines there are. No charge, ID 0 or
// another charge type gives 0.
double TSuiteOrder::GenerateServiceChargeAmount(const TServiceCharge* charge, bool unprintedOnly) {
    double amount = 0;
    if (charge && charge->ID != 0) {
        if (charge->ChargeType == ctPercent) {
            ActivateSubjects(true, false);
            for (TSuiteOrderItem* i : Items->All())
                amount += i->ServiceChargeAmount(unprintedOnly, charge->PercentValue / 100.0);
        } else if (charge->ChargeType == ctFixed) {
            amount = charge->FixedValue;
        }
    }
    // A figure for the unprinted lines alone is a partial one, so it is returned without touching
    // the order's stored amount. GenerateSuiteDiscountAmount keeps the same rule.
    if (!unprintedOnly)
        ServiceChargeAmount = amount;
    return amount;
}

// Copies the customer's discount into the order; the amount is not worked out here and needs
// GenerateSuiteDiscountAmount afterwards.
void TSuiteOrder::ReconcileSuiteDiscountByCustomer() {
    auto d = Customer.GetSuiteDiscount();
    SuiteDiscount.Clear();
    SuiteDiscount.Assign(d.get());
}

double TSuiteOrder::GenerateSuiteDiscountAmount(TSuiteDiscount* discount, bool unprintedOnly) {
    double amount = 0;
    if (discount) {
        const double p = CalculatedDiscountableItemsPrice(discount, unprintedOnly);
        if (discount->ChargeType == ctPercent)
            amount = discount->PercentValue / 100.0 * p;
        else if (discount->ChargeType == ctFixed)
            amount = std::min(discount->FixedValue, p);
    }
    if (!unprintedOnly)
        SuiteDiscountAmount = amount;
    return amount;
}

// Spreads the stored SuiteDiscountAmount over the live lines by price, so that amount must be up
// to date first. With items at 200 and a discount of 20 the share is 1 - 180 / 200 = 0.1, and a
// line of 50 carries 5. The line amounts are not rounded here.
void TSuiteOrder::ApplyDiscountToItems() {
    // This call also activates the subjects, so it has to stay ahead of the loop that uses Items.
    const double p = CalculatedItemsPrice(false);
    // A price of 0 gives a share of 0 and avoids dividing by it.
    const double share = p != 0 && SuiteDiscountAmount != 0 ? 1 - (p - SuiteDiscountAmount) / p : 0;
    for (TSuiteOrderItem* i : Items->All()) {
        if (i->IsRemoved())
            continue;
        i->DiscountAmount = p > 0 ? share * i->CalculatedTotalPrice(false) : 0;
        i->SetChanged();
    }
}

// An order that is not complete follows the customer's present tax status, while a complete one
// keeps the status it was closed with. A customer who is not taxed has the four levels turned off
// and the tax levels are not looked at.
void TSuiteOrder::ReconcileActiveTaxLevelsFromConfig() {
    if (OrderState != ssComplete)
        CustomerTaxStatus = Customer.TaxStatus;
    if (CustomerTaxStatus == ctNotTaxed) {
        ActiveTaxLevel.fill(false);
        return;
    }
    TTaxScope scope(*this);
    for (int n = 1; n <= 4; ++n) {
        venue::TTaxLevel* level = TaxLevel(n);
        // Levels are numbered 1 to 4 and the array 0 to 3. A level that does not exist counts as
        // inactive.
        ActiveTaxLevel[size_t(n - 1)] = level && level->Active;
    }
}

void TSuiteOrder::ReconcileTax(bool flag) {
    TTaxScope scope(*this);
    ActivateSubjects(true, false);
    Items->ReconcileTax(flag);
    SetChanged();
}

namespace {
// The order's service charge as it stands, put back when the scope ends:
// a reconcile changes it only for the figures worked out meanwhile.
class TServiceChargeKept {
public:
    // Holds a reference to the order's charge, so it must end before the order does; as a local
    // variable it also puts the charge back on an early return or an exception.
    explicit TServiceChargeKept(TServiceCharge& charge) : charge_(charge) { kept_.Assign(&charge); }
    ~TServiceChargeKept() { charge_.Assign(&kept_); }
    // A copy would put the charge back a second time when it ended, possibly over a later change.
    TServiceChargeKept(const TServiceChargeKept&) = delete;
    TServiceChargeKept& operator=(const TServiceChargeKept&) = delete;

private:
    TServiceCharge& charge_;
    TServiceCharge kept_;
};
} // namespace

// Works out the tax on the service charge per level. Level n puts tax included in prices at 2n - 2
// and tax added on top at 2n - 1, so level 2 uses places 2 and 3. With no loaded charge, or a
// customer who is not taxed, it returns false and the eight figures are 0.
bool TSuiteOrder::CalculatedServiceChargeTaxBrokenOut(bool reconcile, std::array<double, 8>& out, bool flag) {
    out.fill(0);
    const TServiceChargeKept kept(ServiceCharge);
    if (reconcile)
        ReconcileServiceChargeByCustomerAndOrderType();
    if (!ServiceCharge.DB->IsLoaded() || CustomerTaxStatus == ctNotTaxed)
        return false;
    TTaxScope scope(*this);
    ActivateSubjects(true, false);
    // Read after the reconcile above, because the flags belong to the charge that is taxed and not
    // to the one put back at the end.
    const bool apply[] = {ServiceCharge.ApplyTaxLevel1, ServiceCharge.ApplyTaxLevel2, ServiceCharge.ApplyTaxLevel3,
                          ServiceCharge.ApplyTaxLevel4};
    // Tax is cut to cents per line and level and then added. Three lines whose tax is 0.8638 give
    // 3 x 0.86 = 2.58, where cutting the sum once would give 2.59, so moving the cut out of the
    // loop would change the totals.
    for (TSuiteOrderItem* i : Items->All()) {
        double x = 0;
        if (ServiceCharge.ChargeType == ctPercent)
            x = i->ServiceChargeAmount(flag, ServiceCharge.PercentValue / 100.0);
        else if (ServiceCharge.ChargeType == ctFixed)
            x = ServiceCharge.FixedValue; // counted once per line, as the charge always has been
        for (int n = 1; n <= 4; ++n) {
            if (!apply[n - 1])
                continue;
            venue::TTaxLevel* level = TaxLevel(n);
            if (!level)
                continue;
            const double r = level->Rate;
            // Three ways to tax the charge part x at rate r. For x = 12.34 and r = 7, tax on top
            // is 12.34 x 7 / 100, cut to 0.86. Tax style 3 uses the same sum but counts it as
            // included. Other included styles take the tax out of the price: 12.34 x 7 / 107, cut
            // to 0.80.
            if (!level->TaxStyle.IncludedInItemPrice)
                out[size_t(2 * n - 1)] += downCents(x * r / 100.0);
            else if (level->TaxStyle.ID == 3)
                out[size_t(2 * n - 2)] += downCents(x * r / 100.0);
            else
                out[size_t(2 * n - 2)] += downCents(x * r / (100.0 + r));
        }
    }
    return true;
}

// Stores the two tax sums on the order while the charge itself is put back on return. Without a
// loaded charge it returns before the sums are reset, so they stay as they were. For a customer
// who is not taxed the broken-out figures are 0, and both sums become 0.
void TSuiteOrder::ReconcileServiceChargeTax(bool reconcile, bool flag) {
    const TServiceChargeKept kept(ServiceCharge);
    if (reconcile)
        ReconcileServiceChargeByCustomerAndOrderType();
    if (!ServiceCharge.DB->IsLoaded())
        return;
    ServiceChargeTaxInclusive = ServiceChargeTaxExclusive = 0;
    std::array<double, 8> out{};
    // The charge has been reconciled above if that was asked for, so the inner call is told not to
    // do it again.
    CalculatedServiceChargeTaxBrokenOut(false, out, flag);
    // Even places hold the included taxes of levels 1 to 4, odd places the added ones.
    ServiceChargeTaxInclusive = out[0] + out[2] + out[4] + out[6];
    ServiceChargeTaxExclusive = out[1] + out[3] + out[5] + out[7];
}

// The discount is shared out first, so the lines already hold their DiscountAmount when Items
// works out their tax. The service charge is taxed as it stands, without going back to the
// customer's.
void TSuiteOrder::ReconcileItems() {
    ApplyDiscountToItems();
    ReconcileServiceChargeTax(false, false);
    TTaxScope scope(*this);
    Items->ReconcileTax(false);
}

namespace {
// Puts the order's charge, discount and their amounts back when it ends.
struct TChargeKeeper {
    TSuiteOrder& o;
    TServiceCharge charge;
    TSuiteDiscount discount;
    double chargeAmount, discountAmount, taxInc, taxExc;
    // Assign copies the charge and discount as they are at this point, so the keeper has to be
    // made before the first reconcile.
    explicit TChargeKeeper(TSuiteOrder& order)
        : o(order), chargeAmount(order.ServiceChargeAmount), discountAmount(order.SuiteDiscountAmount),
          taxInc(order.ServiceChargeTaxInclusive), taxExc(order.ServiceChargeTaxExclusive) {
        charge.Assign(&order.ServiceCharge);
        discount.Assign(&order.SuiteDiscount);
    }
    // Runs after the caller's return value has been worked out. The getters below can therefore
    // return a field just recalculated, while the order itself gets its former value back.
    ~TChargeKeeper() {
        o.ServiceCharge.Assign(&charge);
        o.SuiteDiscount.Assign(&discount);
        o.ServiceChargeAmount = chargeAmount;
        o.SuiteDiscountAmount = discountAmount;
        o.ServiceChargeTaxInclusive = taxInc;
        o.ServiceChargeTaxExclusive = taxExc;
    }
};
} // namespace

// Tells what the charge would be by the customer's and order type's present settings, leaving the
// order as it was. GenerateServiceChargeAmount may store its result in the order; the keeper
// undoes that.
double TSuiteOrder::GetServiceCharge(bool flag) {
    TChargeKeeper keep(*this);
    ReconcileServiceChargeByCustomerAndOrderType();
    return GenerateServiceChargeAmount(&ServiceCharge, flag);
}

double TSuiteOrder::GetServiceChargeTaxInclusive(bool flag) {
    TChargeKeeper keep(*this);
    ReconcileServiceChargeByCustomerAndOrderType();
    // The charge was reconciled on the line above and must not be looked up again, hence the
    // false; the flag then chooses which lines count.
    ReconcileServiceChargeTax(false, flag);
    return ServiceChargeTaxInclusive;
}

double TSuiteOrder::GetServiceChargeTaxExclusive(bool flag) {
    TChargeKeeper keep(*this);
    ReconcileServiceChargeByCustomerAndOrderType();
    ReconcileServiceChargeTax(false, flag);
    return ServiceChargeTaxExclusive;
}

// The discount's counterpart of GetServiceCharge: it is taken from the customer, worked out, and
// the order's own discount and amount are put back.
double TSuiteOrder::GetSuiteDiscountAmount(bool flag) {
    TChargeKeeper keep(*this);
    ReconcileSuiteDiscountByCustomer();
    return GenerateSuiteDiscountAmount(&SuiteDiscount, flag);
}

// ---- totals ---------------------------------------------------------------------------------------

double TSuiteOrder::CalculatedItemsPrice(bool flag) {
    // Items and Transactions are null until the subjects have been created, so the totals that
    // read them directly activate the subjects first.
    ActivateSubjects(true, false);
    return Items->CalculatedTotalPrice(flag);
}
double TSuiteOrder::CalculatedDiscountableItemsPrice(TSuiteDiscount* discount, bool flag) {
    ActivateSubjects(true, false);
    return Items->CalculatedDiscountableItemsPrice(discount, flag);
}
// The flag narrows the lines' tax only. The service charge's tax is the stored figure, so it is as
// current as the last ReconcileServiceChargeTax.
double TSuiteOrder::CalculatedTaxInclusive(bool flag) {
    ActivateSubjects(true, false);
    return Items->CalculatedTotalTaxInclusive(flag) + ServiceChargeTaxInclusive;
}
double TSuiteOrder::CalculatedTaxExclusive(bool flag) {
    ActivateSubjects(true, false);
    return Items->CalculatedTotalTaxExclusive(flag) + ServiceChargeTaxExclusive;
}
bool TSuiteOrder::CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag) {
    TTaxScope scope(*this);
    ActivateSubjects(true, false);
    Items->CalculatedTaxBrokenOut(out, flag);
    return true;
}
// Every part is rounded to cents before the sum, so the total agrees with the parts as shown.
// Items 100, added tax 7, charge 18 and tip 5 less a discount of 10 give 120. Tax included in
// prices is not added, as the items' price already holds it. The flag affects the items and their
// added tax; charge, tip and discount count in full.
double TSuiteOrder::CalculatedTotalPrice(bool flag) {
    return round2(round2(CalculatedItemsPrice(flag)) + round2(CalculatedTaxExclusive(flag)) + round2(ServiceChargeAmount) +
                  round2(ServiceTip) - round2(SuiteDiscountAmount));
}
// The same sum without the tip, 115 in that example. Save adds this figure to the customer's
// balance, and PostDynamicTransaction limits a payment by it.
double TSuiteOrder::CalculatedTotalPriceMinusTip() {
    return round2(round2(CalculatedItemsPrice(false)) + round2(CalculatedTaxExclusive(false)) + round2(ServiceChargeAmount) -
                  round2(SuiteDiscountAmount));
}
double TSuiteOrder::CalculatedNonDynamicTransactionsTotalAmount() {
    ActivateSubjects(true, false);
    return round2(Transactions->CalculatedNonDynamicTotalAmount());
}
double TSuiteOrder::CalculatedNonAdjustedTransactionsTotalAmount() {
    ActivateSubjects(true, false);
    return round2(Transactions->CalculatedNonAdjustedTotalAmount());
}
double TSuiteOrder::CalculatedDynamicTransactionsTotalAmount() {
    ActivateSubjects(true, false);
    return Transactions->CalculatedDynamicTotalAmount();
}
double TSuiteOrder::CalculatedCredits() {
    ActivateSubjects(true, false);
    return Transactions->CalculatedDynamicTotalCreditAmount();
}
double TSuiteOrder::CalculatedTotalTransactions() {
    return CalculatedNonDynamicTransactionsTotalAmount() + CalculatedDynamicTransactionsTotalAmount();
}
// The tip is part of the total price and is added to the payments as well, so it cancels out. A
// total of 120 with a tip of 5 and payments of 115 leaves 0. A result below 0 means that more was
// paid than owed, which PostCredits spreads over other orders.
double TSuiteOrder::CalculatedTotalBalance() {
    return round2(CalculatedTotalPrice(false) - (CalculatedTotalTransactions() + ServiceTip));
}
double TSuiteOrder::CalculatedSubTotal() {
    ActivateSubjects(true, false);
    return CalculatedTotalPriceMinusTip() - Transactions->CalculatedNonDynamicTotalAmount() -
           Transactions->CalculatedDynamicTotalAmount() - Transactions->CalculatedDynamicTotalCreditAmount();
}
// Leaves the dynamic payments out, unlike CalculatedSubTotal, so it shows what stands before they
// are counted.
double TSuiteOrder::CalculatedSubTotalNonDynamic() {
    ActivateSubjects(true, false);
    return round2(CalculatedTotalPriceMinusTip() - Transactions->CalculatedNonDynamicTotalAmount() -
                  Transactions->CalculatedDynamicTotalCreditAmount());
}
int TSuiteOrder::CountDynamicTransactions() {
    ActivateSubjects(true, false);
    return Transactions->CountDynamicTransactions();
}

// ---- payments -------------------------------------------------------------------------------------

TSuiteOrderTransaction* TSuiteOrder::PostOrderTransaction(TPaymentType type, double amount) {
    ActivateSubjects(true, false);
    TSuiteOrderTransaction* t = Transactions->Add();
    t->Order = this;
    t->PaymentType = type;
    t->Amount = amount;
    t->SetChanged();
    return t;
}

// Puts a payment on the order's single dynamic payment, or on its separate dynamic credit, and
// returns the part it did not take. With 115 owed without tip and 40 in fixed payments, an amount
// of 100 under limitToOutstanding takes 75 and returns 25. Without the limit the full amount is
// taken and 0 returned.
double TSuiteOrder::PostDynamicTransaction(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                           const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                           bool limitToOutstanding, double tip) {
    ActivateSubjects(true, false);
    double taken = amount;
    // The dynamic payment already on the order is not subtracted here, so the limit covers what
    // the dynamic payment as a whole may come to.
    if (limitToOutstanding)
        taken = std::min(amount, CalculatedTotalPriceMinusTip() - CalculatedNonDynamicTransactionsTotalAmount());
    TSuiteOrderTransaction* t = Transactions->ObjectByDynamicPayment();
    if (type == ptCredit) {
        // A credit is a dynamic payment of its own.
        t = nullptr;
        for (TSuiteOrderTransaction* c : Transactions->All())
            if (c->Dynamic && c->PaymentType == ptCredit)
                t = c;
    }
    if (!t) {
        t = Transactions->Add();
        t->Order = this;
        t->Dynamic = true;
    } else if (t->IsRemoved()) {
        // A dynamic payment dropped earlier is used again, so the order does not gather a second
        // one. dropPayments has set its amount to 0, so adding to it starts from nothing.
        t->SetUnRemoved();
    }
    // These marks are read elsewhere: InvoicePayment lets ClearInvoiceTransactions find the
    // payment, and Adjusted keeps it out of CountNonAdjustedTransactions, which would make the
    // list's posting pass over this order.
    t->InvoicePayment = true;
    t->Adjusted = true;
    if (setDetails) {
        t->PaymentType = type;
        t->PaymentCCType = cardType;
        t->PaymentCCName = cardName;
        t->PaymentCCNumber = cardNumber;
        t->PaymentCCExpiry = cardExpiry;
        t->DateCreated = nowValue();
    }
    // Replace applies to the amount alone; the tip is added to what the payment holds in both
    // cases.
    t->Amount = replace ? taken : t->Amount + taken;
    t->TipAmount += tip;
    t->SetChanged();
    Transactions->SetChanged();
    SetChanged();
    return amount - taken;
}

namespace {
// The order's payments the test picks, their amounts zeroed and removed.
template <class P>
void dropPayments(TSuiteOrder& o, P picked) {
    // The amount is set to 0 as well as the mark, so a payment that PostDynamicTransaction later
    // brings back does not still hold its former sum.
    o.ActivateSubjects(true, false);
    for (TSuiteOrderTransaction* t : o.Transactions->All())
        if (picked(*t)) {
            t->Amount = 0;
            t->SetRemoved();
        }
}
} // namespace

// Credits are left in place, since they are posted and kept apart from the other dynamic payments.
void TSuiteOrder::ClearDynamicTransactions() {
    dropPayments(*this, [](const TSuiteOrderTransaction& t) { return t.Dynamic && t.PaymentType != ptCredit; });
    Transactions->SetChanged();
    SetChanged();
}

// Goes by the invoice mark, so credits and payments already made static are dropped too if they
// carry it.
void TSuiteOrder::ClearInvoiceTransactions() {
    dropPayments(*this, [](const TSuiteOrderTransaction& t) { return t.InvoicePayment; });
}

void TSuiteOrder::SetDynamicTransactionsStatic(bool adjustedOnly, const QString& receipt) {
    ActivateSubjects(true, false);
    Transactions->SetDynamicTransactionsStatic(adjustedOnly, receipt);
    SetChanged();
}

void TSuiteOrder::UpdateDynamicTransactions(TPaymentType type, const QString& cardType, const QString& cardName,
                                            const QString& cardNumber, double cardExpiry, const QString& comments,
                                            const QString& expiryText, const QString& authorisation, qint32 tagID) {
    ActivateSubjects(true, false);
    Transactions->UpdateDynamicTransactions(type, cardType, cardName, cardNumber, cardExpiry, comments, expiryText, authorisation, tagID);
    SetChanged();
}

// Moves the pending tip into the tip that is saved; DynamicServiceTip has no column of its own. It
// is set to 0 afterwards, so a second call adds nothing.
void TSuiteOrder::SetDynamicServiceTipStatic() {
    ServiceTip += DynamicServiceTip;
    DynamicServiceTip = 0;
}

bool TSuiteOrder::HasNonAdjustedTransactions() { return CountNonAdjustedTransactions() > 0; }

// Counts payments that are neither adjusted nor authorised before. More than 0 makes
// TmgrSuiteOrder::PostDynamicTransactions leave the order out.
int TSuiteOrder::CountNonAdjustedTransactions() {
    ActivateSubjects(true, false);
    int n = 0;
    for (TSuiteOrderTransaction* t : Transactions->All())
        n += !t->Adjusted && !t->PriorAuthed;
    return n;
}

// When several payments qualify the last in list order is returned; null when there are none.
TSuiteOrderTransaction* TSuiteOrder::GetUnAdjustedUnAuthedTransaction() {
    ActivateSubjects(true, false);
    TSuiteOrderTransaction* last = nullptr;
    for (TSuiteOrderTransaction* t : Transactions->All())
        if (!t->Adjusted && !t->PriorAuthed)
            last = t;
    return last;
}

TSuiteOrderTransaction* TSuiteOrder::GetLastCCTransaction() {
    ActivateSubjects(true, false);
    TSuiteOrderTransaction* last = nullptr;
    for (TSuiteOrderTransaction* t : Transactions->All())
        if (t->PaymentType == ptCreditCard)
            last = t;
    return last;
}

// The last card payment on the order wins, and the customer's default card is the fallback when
// that leaves no number. The result tells that a card payment or card was found: it can be true
// with an empty number, so callers should look at the number too.
bool TSuiteOrder::GetAssignedCreditCard(QString& number, double& expiry) {
    number.clear();
    expiry = 0;
    bool found = false;
    ActivateSubjects(true, false);
    for (TSuiteOrderTransaction* t : Transactions->All())
        if (t->PaymentType == ptCreditCard) {
            number = t->PaymentCCNumber;
            expiry = t->PaymentCCExpiry;
            found = true;
        }
    if (number.isEmpty()) {
        Customer.ActivateSubjects(true, false);
        if (TCustomerCreditCard* card = Customer.DefaultCreditCard) {
            number = card->CardNumber;
            expiry = card->CardExpiryDate;
            found = true;
        }
    }
    return found;
}

// Adds a blank line, a heading with today's date, and the text between two rows of 40 stars to the
// comments. Blank text adds nothing and leaves the order unchanged.
void TSuiteOrder::AddResultReceipt(const QString& text) {
    if (text.trimmed().isEmpty())
        return;
    const QString stars(40, QLatin1Char('*'));
    Comments << QString() << QStringLiteral("Credit card payment on ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
             << stars << text << stars;
    SetChanged();
}

// ---- completion posting ------------------------------------------------------------------------

bool TSuiteOrder::suiteStockAdjust(TSuiteOrderItem& item, double quantity) {
    if (Suite.ID <= 0 || item.Stock().ID <= 0)
        throw framework::Exception(QStringLiteral("Could not adjust Suite Stock Quantity."));
    TmgrSuiteStock rows;
    rows.LoadFromReferenceFlag = false;
    rows.DB->DirectorCode = DB->DirectorCode;
    rows.Filter.Suite = &Suite;
    rows.Filter.Stock = &item.Stock();
    rows.Load();
    // The list is empty when the suite has never held this stock. The row belongs to this local
    // list, so it must be saved before the method returns.
    TSuiteStock* row = rows.GetItem(0);
    if (!row) {
        row = rows.Add();
        row->Suite.ID = Suite.ID;
        row->Stock.Stock.Assign(&item.Stock());
        row->Active = true;
    }
    row->Quantity = quantity;
    row->SetChanged();
    row->Save();
    if (row->DB->IsSaveErr())
        throw framework::Exception(QStringLiteral("Could not adjust Suite Stock Quantity."));
    return true;
}

// Posts a completed order to stock and sales. Save calls it once per order, inside its transaction
// and after the order itself was written, because the sale's number is taken from the order's ID.
// Problems are raised, which undoes the order's own write as well.
void TSuiteOrder::PerformAdjustments() {
    TTaxScope scope(*this);
    TSuiteFamily& family = GetSuiteFamily();
    MasterLocationID = family.Location.ID;
    ActivateSubjects(true, false);
    const std::vector<TSuiteOrderItem*> lines = Items->Selected(false);
    if (IsRestock()) {
        for (TSuiteOrderItem* i : lines) {
            // Set before the line total is asked for, so that the movement is counted in base
            // units; the same is done for the sale's lines below.
            i->VirtualUnitType.Value = suBase;
            // A refund's movement runs the other way to a restock's: its
            // line total (count less on hand) already carries that sign.
            const double quantity = i->CalculatedLineTotal(false);
            // The suite first gets the counted amount as its stock. The movement holds the line
            // total instead, and a total of 0 writes none.
            suiteStockAdjust(*i, i->Quantity.Amount);
            if (quantity != 0)
                run(*DB,
                    QStringLiteral("insert into tblLocationStockMovement (LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, "
                                   "Quantity, MediaID, PriceLevelID, TotalPrice, MemberID, AccountID, SaleNumber, EventID) "
                                   "values (?, ?, ?, 0, ?, ?, ?, 0, 0, 0, 0, 0, 0, ?)"),
                    {SqlInt(MasterLocationID), SqlInt(i->Stock().ID), SqlInt(Clerk.ID), SqlDate(nowValue()),
                     SqlInt(IsRefund ? 19 : 20), SqlFloat(quantity), SqlInt(Event.ID)});
        }
    }
    // Refunds and internal orders write no sale. A restock among them has its stock and movements
    // posted by now, and the suite stays at the counted amount.
    if (IsRefund || InternalOrder)
        return;
    // Starts from an empty sale, so nothing from an earlier one is carried over. The till is found
    // by its logical number 3, and the sale carries the order's ActualDate, not the time of
    // posting.
    Sale.Clear();
    Sale.DB->DirectorCode = DB->DirectorCode;
    Sale.SaleNumber = QString::number(ID);
    Sale.Till.LogicalID = 3;
    Sale.Till.MatchByKey = true;
    Sale.Till.LoadFromDB();
    Sale.Event.ID = Event.ID;
    Sale.Location.ID = MasterLocationID;
    Sale.SaleDate = ActualDate;
    Sale.Clerk.ID = Clerk.ID;
    TPriceLevel level;
    DeterminePriceLevelByCustomerAndOrderType(level);
    // A customer who is not taxed puts price level 50 on the sale's lines in place of the level
    // worked out above.
    const qint32 levelID = CustomerTaxStatus == ctNotTaxed ? 50 : level.ID;
    Sale.CreateSubjects();
    for (TSuiteOrderItem* i : lines) {
        TSaleItem* s = Sale.Items->Add();
        s->Adjusted = QStringLiteral("N");
        s->Quantity.Assign(i->Quantity);
        i->VirtualUnitType.Value = suBase;
        s->Quantity.Amount = i->CalculatedLineTotal(false);
        s->PriceLevelID = levelID;
        s->Clerk.ID = Clerk.ID;
        // The price per unit after discount: a line total of 36 for an amount of 4 gives 9. With
        // an amount of 0 there is nothing to divide by, and the line keeps the price copied with
        // its quantity.
        if (i->Quantity.Amount > 0)
            s->Quantity.AltPrice = i->CalculatedTotalPriceIncDiscount(false) / i->Quantity.Amount;
        // A restock that reaches the sale leaves the suite at the line's BaseUnitPAR, replacing
        // the counted amount set in the first loop.
        if (IsRestock())
            suiteStockAdjust(*i, i->BaseUnitPAR);
        s->SetChanged();
    }
    // The service charge is sold as one unit of the stock item named by option 110, with the
    // order's stored charge taxes. Option 0 or a charge of 0 adds no such line.
    if (const qint64 chargeStock = optionInt(110); chargeStock != 0 && ServiceChargeAmount > 0) {
        TSaleItem* s = Sale.Items->Add();
        s->Quantity.Stock->ID = qint32(chargeStock);
        s->Quantity.Stock->Load();
        s->Quantity.Amount = 1;
        s->Quantity.AltPrice = ServiceChargeAmount;
        s->TaxInclusive = ServiceChargeTaxInclusive;
        s->TaxExclusive = ServiceChargeTaxExclusive;
        s->PriceLevelID = levelID;
        s->Adjusted = QStringLiteral("N");
        s->Clerk.ID = Clerk.ID;
        s->SetChanged();
    }
    // The full total goes in as one payment, and each tax as a negative amount under its own
    // number. A tax of 0 writes no entry.
    auto pay = [&](qint32 media, double amount) { Sale.Transactions->AddPayment(media, amount); };
    pay(9997, CalculatedTotalPrice(false));
    if (const double inc = CalculatedTaxInclusive(false); inc != 0)
        pay(65496, -inc);
    if (const double exc = CalculatedTaxExclusive(false); exc != 0)
        pay(65488, -exc);
    // Marked new with ID 0 so that the save inserts a row. An ID still at 0 afterwards shows that
    // no row was made, which is treated as a failure like a reported error.
    Sale.SetNew();
    Sale.DB->SetNew();
    Sale.ID = 0;
    Sale.Items->SetChanged();
    Sale.Transactions->SetChanged();
    Sale.Save();
    if (Sale.ID == 0 || Sale.DB->IsSaveErr())
        throw framework::Exception(QStringLiteral("The order's sale could not be written."));
    // Marks the payments so that the second save in TSuiteOrder::Save writes them again, now that
    // the sale has an ID.
    for (TSuiteOrderTransaction* t : Transactions->All())
        t->SetChanged();
    Transactions->SetChanged();
}

// ---- save -----------------------------------------------------------------------------------------

void TSuiteOrder::Save() {
    // Prints first, then writes the order, its lines, payments and completion posting in one
    // transaction, and puts the object back if that fails. The printing stands outside the
    // transaction and cannot be rolled back.
    if (!DB)
        return;
    const bool printable = OrderType == soEventDayOrder || OrderType == soBanquet || OrderType == soOther;
    bool voidsPrinted = false;
    // An order that moved to another suite or customer has its former receipts dealt with first,
    // and the normal printing below is told so.
    if (PrintOnSave && PreviousOrder && printable &&
        (PreviousOrder->Suite.ID != Suite.ID || PreviousOrder->Customer.ID != Customer.ID)) {
        PerformReceiptPrinting(true, false);
        voidsPrinted = true;
    }
    if (PrintOnSave && printable)
        PerformReceiptPrinting(false, voidsPrinted);
    // Cleared before the write, so saving again after a failure does not print a second time.
    PrintOnSave = false;

    TTaxScope scope(*this);
    // What a rolled-back save must put back.
    const qint32 id = ID;
    const bool adjusted = Adjusted;
    const double balance = Customer.Balance;
    const qint32 masterLocation = MasterLocationID;
    const QString number = OrderNumber;
    const qint32 table = TableNumber;
    // The snapshots point at the rows themselves, so those rows must live until Save returns.
    // Payments need more fields than lines because making them static changes their marks.
    struct TPaymentState {
        TSuiteOrderTransaction* t;
        qint32 id;
        bool dynamic, adjusted, added;
        TPersistentState state;
    };
    struct TRowState {
        TBASEObject* o;
        qint32 id;
        TPersistentState state;
    };
    std::vector<TPaymentState> payments;
    std::vector<TRowState> lines;
    // Subjects that were not made are not loaded just for the snapshot; the save has nothing of
    // theirs to write.
    if (subjectsExist()) {
        for (TSuiteOrderTransaction* t : Transactions->All())
            payments.push_back({t, t->ID, t->Dynamic, t->Adjusted, t->AddedToSale, t->DB->State});
        for (TSuiteOrderItem* i : Items->All())
            lines.push_back({i, i->ID, i->DB->State});
    }
    const QStringList comments = Comments;
    QString error;
    // One attempt at the whole write, which may run several times. Exceptions are turned into the
    // error text and a false result here, so the transaction's owner sees a plain failure and can
    // roll back.
    const auto body = [&] {
        try {
            // Only a new order settles its numbers. It happens inside the transaction, so the
            // table lock lasts until the insert is committed.
            if (ID == 0)
                takeNumbers();
            TBASEObject::Save();
            // The order's own error flag does not speak for its rows, so lines and payments are
            // looked through as well.
            if (DB->IsSaveErr() || (subjectsExist() && (failedRows(Items.get()) || failedRows(Transactions.get()))))
                return false;
            // Adjusted is the guard against posting twice: once it is saved, later saves of a
            // complete order skip this block.
            if (OrderState == ssComplete && !Adjusted && AdjustOnComplete) {
                PerformAdjustments();
                Adjusted = true;
                // The order was just written, and the posting has since changed its sale, location
                // and Adjusted mark. It is marked changed so that the second save writes them.
                SetChanged();
                DB->SetChanged();
                // What the customer owes grows by the order's total without its
                // tip; its payments take their share off as they are settled.
                const double owed = CalculatedTotalPriceMinusTip();
                // The database adds to its own figure, so a balance altered by others since the
                // customer was loaded is not overwritten. A balance of 200 and 115 owed give 315,
                // and a null balance counts as 0.
                if (Customer.ID != 0)
                    run(*DB, QStringLiteral("update tblCustomer set Balance = COALESCE(Balance, 0) + ? where ID = ?"),
                        {SqlFloat(owed), SqlInt(Customer.ID)});
                Customer.Balance += owed;
                TBASEObject::Save();
                if (DB->IsSaveErr() || (subjectsExist() && (failedRows(Items.get()) || failedRows(Transactions.get()))))
                    return false;
            }
            // Dynamic payments become static in the same transaction as the order. If it fails,
            // the snapshot makes them dynamic again.
            if (subjectsExist() && Transactions->CountDynamicTransactions() > 0) {
                SetDynamicTransactionsStatic(true, QString());
                Transactions->Save();
                if (failedRows(Transactions.get()))
                    return false;
            }
            return true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    };
    // Undoes in memory what the database rolled back. It runs before a new attempt and once more
    // after the last failure, so it must give the same result however often it runs.
    const auto restore = [&] {
        ID = id;
        Adjusted = adjusted;
        Customer.Balance = balance;
        MasterLocationID = masterLocation;
        OrderNumber = number;
        TableNumber = table;
        Comments = comments;
        // The sale is dropped only if the order was not yet adjusted when the save began, since
        // the sale then came from the failed attempt. An order adjusted earlier keeps the sale it
        // already had.
        if (Sale.ID != 0 && !adjusted)
            Sale.Clear();
        for (const TPaymentState& p : payments) {
            p.t->ID = p.id;
            p.t->Dynamic = p.dynamic;
            p.t->Adjusted = p.adjusted;
            p.t->AddedToSale = p.added;
            // A row that was loaded and unchanged comes back as changed, so that the next attempt
            // writes it. Other states return as they were, which keeps new rows inserts and
            // removed rows removals.
            p.t->DB->State = p.state == psLoaded ? psChanged : p.state;
        }
        for (const TRowState& r : lines) {
            r.o->ID = r.id;
            r.o->DB->State = r.state == psLoaded ? psChanged : r.state;
        }
        DB->State = id == 0 ? psNew : psChanged;
        if (Items)
            Items->SetChanged();
        if (Transactions)
            Transactions->SetChanged();
    };
    const bool ok = InWriteTransaction(*DB, body, restore, error);
    if (ok) {
        // The numbers are now saved and fixed. After a failure the flags stay up, so the next save
        // tests the proposals again.
        numberProposed_ = tableProposed_ = false;
        return;
    }
    restore();
    // A saved order is left in the save-error state for the caller to see. A new one stays psNew
    // as restore set it, so that saving it again inserts it.
    if (id != 0)
        DB->State = psSaveErr;
    // Without a text nothing is raised, so callers cannot take a return without an exception as
    // proof that the order was written.
    if (!error.isEmpty())
        throw framework::Exception(error);
}

// ---- copying and subjects --------------------------------------------------------------------------

void TSuiteOrder::AssignRest(const TSuiteOrder& s) {
    // Copies what has no column. The invoice object follows the source only if this order has made
    // one; when the source has none, it is read again by this order's CustomerInvoiceID.
    if (invoice_) {
        if (s.invoice_)
            invoice_->Assign(s.invoice_.get());
        else {
            invoice_->ID = CustomerInvoiceID;
            invoice_->Load();
        }
    }
    DynamicServiceTip = s.DynamicServiceTip;
    SaveOrderState = s.SaveOrderState;
    AdjustOnComplete = s.AdjustOnComplete;
}

// Resets what has no column, the lines and payments included. The proposal flags fall so that a
// proposal made before the clear is not acted on at the next save.
void TSuiteOrder::ClearRest() {
    DynamicServiceTip = 0;
    PrintOnSave = false;
    PreviousOrder.reset();
    SaveOrderState = AdjustOnComplete = true;
    numberProposed_ = tableProposed_ = false;
    if (Items)
        Items->Clear();
    if (Transactions)
        Transactions->Clear();
}

QString TSuiteOrder::DisplayString() const {
    return OrderNumber.isEmpty() ? Customer.Name : OrderNumber + QStringLiteral(" - ") + Customer.Name;
}

// May be called repeatedly: the two lists are made once, together, while their filters and
// database code are set on each call. Because they are made as a pair, other methods test Items
// alone.
void TSuiteOrder::CreateSubjects() {
    if (!Items) {
        Items = std::make_unique<TmgrSuiteOrderItem>();
        Transactions = std::make_unique<TmgrSuiteOrderTransaction>();
    }
    Items->Filter.SuiteOrder = this;
    Transactions->Filter.SuiteOrder = this;
    Items->DB->DirectorCode = DB->DirectorCode;
    Transactions->DB->DirectorCode = DB->DirectorCode;
    TBASEObject::CreateSubjects();
}

void TSuiteOrder::DestroySubjects() {
    Items.reset();
    Transactions.reset();
    TBASEObject::DestroySubjects();
}

// The copied rows are pointed at this order; otherwise they could still refer to the source, which
// may end before them.
void TSuiteOrder::AssignSubjects(const TBASEObject* source) {
    CreateSubjects();
    if (auto* s = dynamic_cast<const TSuiteOrder*>(source)) {
        if (s->Items)
            Items->Assign(s->Items.get());
        if (s->Transactions)
            Transactions->Assign(s->Transactions.get());
        for (TSuiteOrderItem* i : Items->All())
            i->Order = this;
        for (TSuiteOrderTransaction* t : Transactions->All())
            t->Order = this;
    }
    TBASEObject::AssignSubjects(source);
}

void TSuiteOrder::LoadSubjects() {
    if (!Items)
        CreateSubjects();
    // A new order has no rows to read, so lines already added in memory are not replaced. The
    // database codes are set again in case the order's changed after its lists were made.
    if (ID != 0) {
        Items->DB->DirectorCode = DB->DirectorCode;
        Transactions->DB->DirectorCode = DB->DirectorCode;
        Items->Reload();
        Transactions->Reload();
    }
    TBASEObject::LoadSubjects();
}

// Lists that were never made have nothing to write, and their stored rows stay untouched. Order is
// set first, so the rows are written as belonging to this order.
void TSuiteOrder::SaveSubjects() {
    if (!Items)
        return;
    for (TSuiteOrderItem* i : Items->All())
        i->Order = this;
    for (TSuiteOrderTransaction* t : Transactions->All())
        t->Order = this;
    Items->Save();
    Transactions->Save();
}

// Marks the lines and payments as new together with the order, so that they are not taken for rows
// already stored.
void TSuiteOrder::SetSubjectsNew() {
    if (Items) {
        Items->SetAllNew();
        Transactions->SetAllNew();
    }
    TBASEObject::SetSubjectsNew();
}

void TSuiteOrder::SetSubjectsRemoved() {
    if (Items) {
        Items->SetAllRemoved();
        Transactions->SetAllRemoved();
    }
}

// ---- TSuiteOrderDB --------------------------------------------------------------------------------

namespace {
// A code column: written as the code Get gives, read back through Set,
// cleared to Empty.
template <auto M, auto Get, auto Set, auto Empty>
TKindColumn<TSuiteOrder> orderCode(const char* name, TColumnKind kind = TColumnKind::Text, int width = 1) {
    using O = TSuiteOrder;
    // The accessors are chosen at compile time by what the converters take and return: a Get
    // returning QString makes a text column, any other an integer one, and Set is handed text if
    // it accepts a QString. OrderType thus goes through its letter and CustomerTaxStatus through
    // its number.
    auto c = Column<M, O>(name, width, crPlain, kind);
    if constexpr (std::is_same_v<decltype(Get(std::declval<int>())), QString>)
        c.value = [](const O& o) { return SqlText(Get(int(o.*M))); };
    else
        c.value = [](const O& o) { return SqlInt(Get(o.*M)); };
    if constexpr (std::is_invocable_v<decltype(Set), QString>)
        c.read = [](O& o, const TFieldValue& f) { o.*M = Set(f.AsString()); };
    else
        c.read = [](O& o, const TFieldValue& f) { o.*M = Set(f.AsInteger()); };
    c.clear = [](O& o) { o.*M = Empty; };
    return c;
}
} // namespace

// The customer, event, suite, clerks, service charge, discount and sale are
// held by their IDs and loaded once the rows are in (a single row's once
// its statement is done). Type, request type and state are stored as their
// letters, the tax status as its number, amounts with two decimals, the
// tax-level and other flags set only by "Y", the comments as one text with
// CR LF after each line. The state is always read and written only when
// the order says so (SaveOrderState); the prefix is assigned but kept by a
// clear; a customer invoice made for the order gives its ID.
const TKindDecl<TSuiteOrder>& TSuiteOrder::Kind() {
    using O = TSuiteOrder;
    using K = TColumnKind;
    // Built on first use and shared afterwards; the language makes that first construction happen
    // once even if threads meet here.
    static const TKindDecl<O> k = [] {
        auto prefix = Column<&O::OrderNumberPrefix>("OrderNumberPrefix", 100);
        prefix.clear = [](O&) {};
        auto state = orderCode<&O::OrderState, ReturnSuiteOrderStateAsChar, ReturnCharAsSuiteOrderState, ssPending>("OrderState");
        state.writtenIf = [](const O& o) { return o.SaveOrderState; };
        auto invoice = Column<&O::CustomerInvoiceID>("CustomerInvoiceID");
        invoice.value = [](const O& o) { return SqlInt(o.invoice_ ? o.invoice_->ID : o.CustomerInvoiceID); };
        return TKindDecl<O>{
            kSuiteOrderTable,
            {prefix, Column<&O::OrderNumber>("OrderNumber", 100),
             orderCode<&O::OrderType, ReturnSuiteOrderTypeAsChar, ReturnCharAsSuiteOrderType, soEventDayOrder>("OrderType"),
             orderCode<&O::RequestType, ReturnSuiteOrderRequestTypeAsChar, ReturnCharAsSuiteOrderRequestType, rtNone>("RequestType"),
             Reference<&O::Customer>("CustomerID", crPlain),
             orderCode<&O::CustomerTaxStatus, ReturnCustomerTaxStatusAsInteger, ReturnIntegerAsCustomerTaxStatus, ctTaxed>(
                 "CustomerTaxStatus", K::Integer, 0),
             Reference<&O::Event>("EventID", crPlain), Reference<&O::Suite>("SuiteID", crPlain),
             Reference<&O::Clerk>("ClerkID", crPlain), Reference<&O::CaptainClerk>("CaptainClerkID", crPlain),
             Column<&O::DateCreated>("DateCreated", 0, crPlain, K::DateTime), state, invoice,
             Reference<&O::ServiceCharge>("ServiceChargeID", crPlain), Rounded<&O::ServiceChargeAmount, 2>("ServiceChargeAmount"),
             Rounded<&O::ServiceTip, 2>("ServiceTip"), Reference<&O::SuiteDiscount>("SuiteDiscountID", crPlain),
             Rounded<&O::SuiteDiscountAmount, 2>("SuiteDiscountAmount"),
             Element<&O::ActiveTaxLevel, 0>("ActiveTaxLevel1", 1, crExactlyY, K::Text),
             Element<&O::ActiveTaxLevel, 1>("ActiveTaxLevel2", 1, crExactlyY, K::Text),
             Element<&O::ActiveTaxLevel, 2>("ActiveTaxLevel3", 1, crExactlyY, K::Text),
             Element<&O::ActiveTaxLevel, 3>("ActiveTaxLevel4", 1, crExactlyY, K::Text),
             Column<&O::SummaryPrinted>("SummaryPrinted", 1, crExactlyY, K::Text),
             Custom<O>(
                 "Comments", K::Text, 4000,
                 [](const O& o) {
                     QString comments;
                     for (const QString& l : o.Comments)
                         comments += l + QStringLiteral("\r\n");
                     return SqlText(comments);
                 },
                 [](O& o, const TFieldValue& f) {
                     // The written text ends with CR LF, so splitting "a CRLF b CRLF" gives "a",
                     // "b" and an empty entry, and that last one is dropped. Just one is dropped,
                     // so a blank line at the end of the comments survives. Empty text gives an
                     // empty list.
                     o.Comments = f.AsString().split(QStringLiteral("\r\n"));
                     if (!o.Comments.isEmpty() && o.Comments.last().isEmpty())
                         o.Comments.removeLast();
                 },
                 [](O& to, const O& from) { to.Comments = from.Comments; }, [](O& o) { o.Comments.clear(); }),
             Column<&O::InternalOrder>("InternalOrder", 1, crExactlyY, K::Text),
             Column<&O::Adjusted>("Adjusted", 1, crExactlyY, K::Text), Column<&O::MasterLocationID>("MasterLocationID"),
             Column<&O::ActualDate>("ActualDate", 0, crPlain, K::DateTime),
             Column<&O::IsRefund>("IsRefund", 1, crExactlyY, K::Text), Reference<&O::Sale>("SaleID", crPlain),
             Rounded<&O::ServiceChargeTaxInclusive, 2>("ServiceChargeTaxInclusive"),
             Rounded<&O::ServiceChargeTaxExclusive, 2>("ServiceChargeTaxExclusive"), Column<&O::TableNumber>("TableNumber")},
            {{},
             {},
             {},
             {{QStringLiteral("OrderNumber")},
              {QStringLiteral("TableNumber")},
              {QStringLiteral("DateCreated")},
              {QStringLiteral("EventID")},
              {QStringLiteral("CustomerID")}}}};
    }();
    return k;
}

void TSuiteOrderDB::SetObjectStrings(TSQLStrings& lines) {
    // The statement is built by the base first; the five money columns are then passed to
    // CheckAmount with the same statement lines.
    TKindDB::SetObjectStrings(lines);
    auto* o = static_cast<TSuiteOrder*>(OwnerObject());
    for (double v : {o->ServiceChargeAmount, o->ServiceTip, o->SuiteDiscountAmount, o->ServiceChargeTaxInclusive,
                     o->ServiceChargeTaxExclusive})
        CheckAmount(lines, v, QStringLiteral("A suite order's amount"));
}

void TSuiteOrderDB::GetOrderSQL(TSQLStrings& lines) {
    // The order by ID gives the limit a meaning: a limit of 50 returns the 50 matching orders with
    // the lowest IDs. A single order has no list as its owner and gets no limit.
    lines.Add(QStringLiteral("ORDER BY ID"));
    if (auto* m = dynamic_cast<TmgrSuiteOrder*>(OwnerManager()); m && m->Filter.DBQueryLimit > 0)
        lines.Add(QStringLiteral("LIMIT ") + QString::number(m->Filter.DBQueryLimit));
}

namespace {
// Reads the records that the row holds only by ID, from the order's own database. IDs of 0 are
// passed over, and a record whose row is gone keeps its ID, so saving the order again does not
// blank the reference.
void loadHeldRecords(TSuiteOrder& o) {
    const QString code = o.DB->DirectorCode;
    loadHeld(o.Customer, code);
    loadHeld(o.Event, code);
    loadHeld(o.Suite, code);
    loadHeld(o.Clerk, code);
    loadHeld(o.CaptainClerk, code);
    loadHeld(o.ServiceCharge, code);
    loadHeld(o.SuiteDiscount, code);
    if (o.Sale.ID) {
        const qint32 id = o.Sale.ID;
        o.Sale.DB->DirectorCode = code;
        o.Sale.LoadFromReferenceFlag = false;
        // The sale is read straight from the database, with the reference flag turned off first,
        // unlike the records above that go through loadHeld.
        o.Sale.LoadFromDB();
        if (o.Sale.ID == 0)
            o.Sale.ID = id;
    }
}
} // namespace

void TSuiteOrder::Load() {
    TBASEObject::Load();
    // A single row's held records are read once its statement is done.
    if (ID != 0 && Customer.ID != 0 && !Customer.DB->IsLoaded())
        loadHeldRecords(*this);
    else if (ID != 0 && Event.ID != 0 && !Event.DB->IsLoaded())
        loadHeldRecords(*this);
}

void TSuiteOrderDB::ObjectsLoaded() {
    for (TSuiteOrder* o : rowsOf<TSuiteOrder>(OwnerManager()))
        loadHeldRecords(*o);
}

// Turns the list's filter into SQL conditions; parts that are not set add none. Match tests orders
// in memory, so a change to one usually needs the same change in the other.
void TSuiteOrderDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteOrder*>(OwnerManager());
    if (!m)
        return;
    const TfltSuiteOrder& f = m->Filter;
    if (f.CustomerInvoice)
        lines.Add(QStringLiteral("  ( CustomerInvoiceID = ? )"), {SqlInt(f.CustomerInvoice->ID)});
    if (f.Customer)
        lines.Add(QStringLiteral("  ( CustomerID = ? )"), {SqlInt(f.Customer->ID)});
    // Orders without an event, stored as 0, belong to every event's list. Match lets them through
    // in the same way.
    if (f.Event)
        lines.Add(QStringLiteral("  ( EventID in ( ?, 0 ) )"), {SqlInt(f.Event->ID)});
    if (f.Suite)
        lines.Add(QStringLiteral("  ( SuiteID = ? )"), {SqlInt(f.Suite->ID)});
    if (f.Clerk)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(f.Clerk->ID)});
    // Orders without a captain are shown to each captain, whether the column is null or 0.
    if (f.Captain)
        lines.Add(QStringLiteral("  ( CaptainClerkID = ? or CaptainClerkID is null or CaptainClerkID = 0 )"), {SqlInt(f.Captain->ID)});
    if (f.StockFamily)
        lines.Add(QStringLiteral("  ( ID in ( select SuiteOrderID from tblSuiteOrderItem where StockID in ( "
                                 "select StockID from tblStockFamilyItem where FamilyID = ? ) ) )"),
                  {SqlInt(f.StockFamily->ID)});
    // Dates up to 1 count as not set. The end date itself is excluded, so a range of whole days
    // must give the day after the last one wanted.
    AddDateAfterCondition(lines, QStringLiteral("ActualDate"), f.DateFrom > 1 ? f.DateFrom : 0);
    if (f.DateTo > 1)
        lines.Add(QStringLiteral("  ( ActualDate < ? )"), {SqlDate(f.DateTo)});
    auto addIn = [&](const QString& column, const QString& list) {
        if (!list.isEmpty())
            lines.Add(QStringLiteral("  ( ") + column + QStringLiteral(" in ( ") + list + QStringLiteral(" ) )"));
    };
    // The in-lists hold only the codes' own quoted letters.
    addIn(QStringLiteral("OrderType"), f.OrderTypes.GetAsString());
    addIn(QStringLiteral("OrderState"), f.OrderStates.GetAsString());
    addIn(QStringLiteral("RequestType"), f.RequestTypes.GetAsString());
    AddBooleanCondition(lines, QStringLiteral("InternalOrder"), f.InternalOrder);
    if (f.InvoicedCustomer == bfFilterYes)
        lines.Add(QStringLiteral("  ( CustomerID in ( select ID from tblCustomer where PaymentTypeID = 3 ) )"));
    else if (f.InvoicedCustomer == bfFilterNo)
        lines.Add(QStringLiteral("  ( CustomerID in ( select ID from tblCustomer where PaymentTypeID <> 3 ) )"));
    AddSubstringCondition(lines, QStringLiteral("OrderNumber"), f.OrderNumberText);
    // Just the entries that parse as numbers are written back into the statement, so none of the
    // filter's own text gets into the SQL. "7, x, 12" becomes 7,12. If no number is left, -1 is
    // used so that the list comes back empty instead of unfiltered.
    if (!f.EventList.trimmed().isEmpty()) {
        QStringList ids;
        for (const QString& item : f.EventList.split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 n = item.trimmed().toLongLong(&ok);
            if (ok)
                ids << QString::number(n);
        }
        AddIDListCondition(lines, QStringLiteral("EventID"), ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(',')));
    }
    if (f.TableNumber != 0)
        lines.Add(QStringLiteral("  ( TableNumber = ? )"), {SqlInt(f.TableNumber)});
    // A null table number counts as none, the same as 0.
    if (f.TableNumberExists == bfFilterYes)
        lines.Add(QStringLiteral("  ( COALESCE(TableNumber, 0) <> 0 )"));
    else if (f.TableNumberExists == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(TableNumber, 0) = 0 )"));
}

// ---- the filter -----------------------------------------------------------------------------------

void TfltSuiteOrder::Clear() {
    // The filter does not own the records it points to, so they are let go and not deleted.
    // Whoever sets one must keep it alive while the filter is used.
    CustomerInvoice = Customer = Event = Suite = Clerk = Captain = nullptr;
    StockFamily = nullptr;
    DateFrom = DateTo = 0;
    PLU.clear();
    OrderTypes.Clear();
    OrderStates.Clear();
    RequestTypes.Clear();
    InternalOrder = InvoicedCustomer = TableNumberExists = bfUnfiltered;
    OrderNumberText.clear();
    EventList.clear();
    TableNumber = 0;
    DBQueryLimit = 0;
}

// Tests one order in memory. The order is not const, because the tests on stock family and PLU
// activate its lines.
bool TfltSuiteOrder::Match(TSuiteOrder& o) const {
    auto same = [](const TBASEObject* f, qint32 id) { return !f || f->ID == id; };
    if (CustomerInvoice && CustomerInvoice->ID != o.CustomerInvoiceID)
        return false;
    if (!same(Customer, o.Customer.ID))
        return false;
    // An order without an event passes whichever event is asked for.
    if (Event && Event->ID != o.Event.ID && o.Event.ID != 0)
        return false;
    if (!same(Suite, o.Suite.ID) || !same(Clerk, o.Clerk.ID))
        return false;
    // One line with stock from the family is enough; an order without lines fails.
    if (StockFamily) {
        const QList<qint32> members = const_cast<TStockFamily*>(StockFamily)->MemberStockIDs();
        o.ActivateSubjects(true, false);
        bool any = false;
        for (TSuiteOrderItem* i : o.Items->All())
            any = any || members.contains(i->Stock().ID);
        if (!any)
            return false;
    }
    // The range includes its start and excludes its end: an order dated exactly DateTo is left
    // out.
    if (DateFrom >= 1 && o.ActualDate < DateFrom)
        return false;
    if (DateTo >= 1 && o.ActualDate >= DateTo)
        return false;
    if (!OrderNumberText.isEmpty() && !o.GetOrderNumber().contains(OrderNumberText, Qt::CaseInsensitive))
        return false;
    if (!OrderTypes.IsEmpty() && !OrderTypes.Has(o.OrderType))
        return false;
    if (!OrderStates.IsEmpty() && !OrderStates.Has(o.OrderState))
        return false;
    if (!MatchBoolean(InternalOrder, o.InternalOrder))
        return false;
    // As with the event, an order that has no captain passes.
    if (Captain && Captain->ID != o.CaptainClerk.ID && o.CaptainClerk.ID != 0)
        return false;
    if (!MatchBoolean(InvoicedCustomer, o.Customer.PaymentType == ptInvoice))
        return false;
    if (!PLU.isEmpty()) {
        o.ActivateSubjects(true, false);
        if (!o.Items->ObjectByPLU(PLU))
            return false;
    }
    if (!EventList.isEmpty() && !o.EventIDExistsInIDList(EventList))
        return false;
    if (TableNumber != 0 && o.TableNumber != TableNumber)
        return false;
    if (!RequestTypes.IsEmpty() && !RequestTypes.Has(o.RequestType))
        return false;
    return MatchBoolean(TableNumberExists, o.TableNumber != 0);
}

// ---- the list -----------------------------------------------------------------------------------

TmgrSuiteOrder::TmgrSuiteOrder() : TKindManager(SuiteOrderRef) {}

void TmgrSuiteOrder::LoadFromReferenceObject(const TBASEObject* object) {
    auto* o = dynamic_cast<const TSuiteOrder*>(object);
    if (!o)
        return;
    // A test of lines loads the candidate's lines: it runs on a copy.
    TSuiteOrder probe;
    // The list gets a copy of the original and not of the probe, whose lines may have been loaded
    // for the test.
    probe.Assign(o);
    if (Filter.Match(probe))
        Add()->Assign(o);
}

std::vector<TSuiteOrder*> TmgrSuiteOrder::All() const { return rowsOf<TSuiteOrder>(this); }

// Loads the list by its current filter first, so an order outside the filter is not found. The
// comparison is exact, and null means no match.
TSuiteOrder* TmgrSuiteOrder::ObjectByOrderNumber(const QString& text) {
    Load();
    for (TSuiteOrder* o : All())
        if (o->GetOrderNumber() == text)
            return o;
    return nullptr;
}

// Counts the orders already in the list and loads nothing. Event-day and restock orders are left
// out, and without an event the result is 0.
int TmgrSuiteOrder::CountEventOrdersPrintable(const TBASEObject* event) const {
    int n = 0;
    for (TSuiteOrder* o : All())
        if (event && o->Event.ID == event->ID && o->OrderState == ssPending &&
            (o->OrderType == soAdvanceDayOrder || o->OrderType == soBanquet || o->OrderType == soOther))
            ++n;
    return n;
}

// Marks pending orders of one type as printed in memory; the caller has to save the list for it to
// last.
void TmgrSuiteOrder::SetEventOrdersPrinted(const TBASEObject* event, TEnumSuiteOrderType type) {
    for (TSuiteOrder* o : All())
        if (event && o->Event.ID == event->ID && o->OrderState == ssPending && o->OrderType == type) {
            o->SummaryPrinted = true;
            o->SetChanged();
        }
    SetChanged();
}

// Each order is saved by itself, which runs its completion posting. An exception from one save
// ends the loop, and orders completed before it stay complete unless the caller holds a
// transaction around the call.
int TmgrSuiteOrder::SetEventAdvanceDayOrdersComplete(const TBASEObject* event) {
    int n = 0;
    for (TSuiteOrder* o : All())
        if (event && o->Event.ID == event->ID && o->OrderState == ssPending && o->OrderType == soAdvanceDayOrder) {
            o->OrderState = ssComplete;
            o->SetChanged();
            o->Save();
            ++n;
        }
    return n;
}

int TmgrSuiteOrder::SetEventEventDayOrdersComplete(const TBASEObject* event) {
    int n = 0;
    for (TSuiteOrder* o : All())
        if (event && o->Event.ID == event->ID && o->OrderState == ssPending && o->OrderType == soEventDayOrder) {
            o->OrderState = ssComplete;
            // Event-day orders print when saved with this flag up, so it is lowered to complete
            // them without receipts. Advance-day orders are not printed by Save and need no such
            // step.
            o->PrintOnSave = false;
            o->SetChanged();
            o->Save();
            ++n;
        }
    return n;
}

// Names an event once, at the place of its first order. Orders without an event share ID 0 and so
// give one entry between them.
QString TmgrSuiteOrder::EventDecriptions() const {
    QStringList names;
    std::set<qint32> seen;
    for (TSuiteOrder* o : All())
        if (seen.insert(o->Event.ID).second)
            names << o->Event.DisplayString();
    return names.join(QStringLiteral(", "));
}

// Later keys decide only between orders equal in the earlier ones: event, customer and suite by
// their shown text without regard to case, then the date, earliest first.
void TmgrSuiteOrder::SortByEventCustomerSuite() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        auto* x = static_cast<const TSuiteOrder*>(a);
        auto* y = static_cast<const TSuiteOrder*>(b);
        if (int c = x->Event.DisplayString().compare(y->Event.DisplayString(), Qt::CaseInsensitive))
            return c;
        if (int c = x->Customer.DisplayString().compare(y->Customer.DisplayString(), Qt::CaseInsensitive))
            return c;
        if (int c = x->Suite.DisplayString().compare(y->Suite.DisplayString(), Qt::CaseInsensitive))
            return c;
        return x->ActualDate < y->ActualDate ? -1 : x->ActualDate > y->ActualDate ? 1 : 0;
    });
}

// Spreads one payment over the orders in list order, filling each up to what it still owes. With
// 60 and 70 owed, 100 gives 60 to the first and 40 to the second. The result is what could not be
// placed.
double TmgrSuiteOrder::PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                               const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                               bool keepRemainder, qint32 excludedID) {
    double remaining = amount;
    const std::vector<TSuiteOrder*> orders = All();
    size_t pos = 0;
    TSuiteOrder* last = nullptr;
    while (remaining > 0 && pos < orders.size()) {
        // pos moves on even for orders that are passed over, so after the loop it marks the first
        // order not looked at.
        TSuiteOrder* o = orders[pos++];
        // Excluded ID 0 excludes nothing: new orders have no ID yet.
        if (o->IsRemoved() || !o->GUI->IsVisible() || (excludedID != 0 && o->ID == excludedID) || o->HasNonAdjustedTransactions())
            continue;
        remaining = o->PostDynamicTransaction(setDetails, type, cardType, cardName, cardNumber, cardExpiry, remaining, replace, true, 0);
        last = o;
    }
    // When the money runs out early, the orders after that point may still hold shares of an
    // earlier posting. Replacing clears them, so the payments add up to the new amount.
    if (replace)
        for (size_t i = pos; i < orders.size(); ++i)
            if (excludedID == 0 || orders[i]->ID != excludedID)
                orders[i]->ClearDynamicTransactions();
    // What is left over goes to the last order paid, as both amount and tip. Posting 150 on orders
    // owing 60 and 70 leaves 20, so the second ends with 90, of which 20 is tip. If no order took
    // a payment, the remainder is returned.
    if (!keepRemainder && remaining > 0 && last) {
        last->PostDynamicTransaction(setDetails, type, cardType, cardName, cardNumber, cardExpiry, remaining, false, false, remaining);
        remaining = 0;
    }
    SetChanged();
    return remaining;
}

// Moves overpayments to other orders. An order at -30, where the others can take 20, gives them 20
// as credit and gets a credit of -20 itself, and 20 is added to the result.
double TmgrSuiteOrder::PostCredits() {
    double moved = 0;
    for (TSuiteOrder* o : All()) {
        const double balance = o->CalculatedTotalBalance();
        if (balance >= 0)
            continue;
        const double credit = -balance;
        // The remainder is kept and not turned into a tip, so the difference is exactly what the
        // others took. The order's own ID is excluded so that it does not pay itself.
        const double used = credit - PostDynamicTransactions(true, ptCredit, {}, {}, {}, 0, credit, true, true, o->ID);
        if (used > 0) {
            o->PostDynamicTransaction(true, ptCredit, {}, {}, {}, 0, -used, true, false, 0);
            moved += used;
        }
    }
    return moved;
}

bool TmgrSuiteOrder::HasCredits() {
    for (TSuiteOrder* o : All())
        if (o->CalculatedTotalBalance() < 0)
            return true;
    return false;
}

void TmgrSuiteOrder::ClearDynamicTransactions() {
    for (TSuiteOrder* o : All())
        o->ClearDynamicTransactions();
    SetChanged();
}

void TmgrSuiteOrder::SetDynamicTransactionsStatic(bool adjustedOnly, const QString& text) {
    for (TSuiteOrder* o : All())
        o->SetDynamicTransactionsStatic(adjustedOnly, text);
    SetChanged();
}

// The whole tip goes on the first order that is visible and not removed, replacing a pending tip
// there. False means that no order could take it.
bool TmgrSuiteOrder::PostDynamicServiceTip(double tip) {
    for (TSuiteOrder* o : All())
        if (!o->IsRemoved() && o->GUI->IsVisible()) {
            o->DynamicServiceTip = tip;
            o->SetChanged();
            SetChanged();
            return true;
        }
    return false;
}

// Orders without a pending tip add 0, so the call can cover the whole list and be repeated.
void TmgrSuiteOrder::SetDynamicServiceTipStatic() {
    for (TSuiteOrder* o : All())
        o->SetDynamicServiceTipStatic();
    SetChanged();
}

double TmgrSuiteOrder::CalculatedDynamicTransactionsTotalAmount() {
    double sum = 0;
    for (TSuiteOrder* o : All())
        if (!o->IsRemoved())
            sum += o->CalculatedDynamicTransactionsTotalAmount();
    return sum;
}

double TmgrSuiteOrder::CalculatedDynamicTipsTotalAmount() const {
    double sum = 0;
    for (TSuiteOrder* o : All())
        sum += o->DynamicServiceTip;
    return sum;
}

double TmgrSuiteOrder::CalculatedTotalPrice() {
    double sum = 0;
    for (TSuiteOrder* o : All())
        sum += o->CalculatedTotalPrice(false);
    return sum;
}

double TmgrSuiteOrder::CalculatedTotalBalance() {
    double sum = 0;
    for (TSuiteOrder* o : All())
        sum += o->CalculatedTotalBalance();
    return sum;
}

// ---- tables --------------------------------------------------------------------------------------

void InstallSuiteOrderKinds() {
    // Has to run before orders are made, since TSuiteOrder and its list take SuiteOrderRef in
    // their constructors. The reference is made last, after the tables are declared.
    DeclareOwnTable(TSuiteOrder::Kind().Table());
    DeclareOwnTable(TSuiteOrderItem::Kind().Table());
    DeclareOwnTable(TSuiteOrderTransaction::Kind().Table());
    // Orders add a quantity family's members as lines.
    DeclareOwnTable(TStockQuantityFamilyItem::Kind().Table());
    // The completion posting writes stock movements.
    rows::DeclareRowTable(rows::LocationStockMovementSpec());
    MakeReference<TmgrSuiteOrder>(SuiteOrderRef);
}

void RemoveSuiteOrderKinds() {
    // Set to null after the delete, so that a second call does no harm and the kinds can be
    // installed again.
    delete SuiteOrderRef;
    SuiteOrderRef = nullptr;
}

} // namespace objects::suites
