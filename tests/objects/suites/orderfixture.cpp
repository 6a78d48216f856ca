/*
 * Fills a small venue for order tests and gives them helpers to add to it. Media, tax levels,
 * events and options go in as plain SQL rows, while customers and stock are saved through their
 * own classes. SetUp installs the object kinds before the base fixture starts and stores the
 * customer last; TearDown runs the other way round. A test then calls priced(), order() and
 * line(), and saves the order itself, as order() and line() store nothing.
 */
#include "tests/objects/suites/orderfixture.h"

#include "objects/events/eventinstall.h"
#include "objects/suites/customerinstall.h"
#include "objects/venue/systemoption.h"

using namespace objects::suites;

namespace suitetest {

void OrderTest::SetUp() {
    RemoveCustomerAndOrderKinds();
    InstallCustomerAndOrderKinds();
    // As in the program: an order's event loads as the event it is.
    objects::InstallEventObjects();
    SuiteTest::SetUp();
    // Each entry is row ID, logical number and text. Tests look postings up by the logical number,
    // so 9997 finds the account medium in row 3.
    for (auto [id, logical, text] : std::initializer_list<std::tuple<int, int, const char*>>{
             {1, 1, "Cash"}, {2, 3, "Card"}, {3, 9997, "Account"}, {4, 65496, "Tax Inc"}, {5, 65488, "Tax Exc"},
             {6, 65523, "Tip Out"}, {7, 65503, "Tip In"}, {8, 9992, "Invoice"}, {9, 65526, "Escrow"}})
        addMedia(id, logical, QString::fromLatin1(text), 0);
    addLocation(kLocation, QStringLiteral("Suites"));
    addTill(kTill, 3, kLocation);
    addClerk(kClerk, 44, QStringLiteral("Sam"), QStringLiteral("Server"));
    Exec(QStringLiteral("insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (%1, 'Level 2', 0, %2)")
             .arg(kFamily)
             .arg(kLocation));
    Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
                        "CaptainClerkID, CustomerOwnedStock) values (%1, 1, 'S1', 'Suite One', %2, 0, 0, 0, 'N')")
             .arg(kSuite)
             .arg(kFamily));
    // Not started: the orders take the tax levels' rules.
    addEvent(kEvent, QStringLiteral("Final"), 0, kLocation);
    customer_ = customer(12, QStringLiteral("Acme"));
}

void OrderTest::TearDown() {
    customer_.reset();
    SetDocketPrinter(nullptr);
    SuiteTest::TearDown();
    RemoveCustomerAndOrderKinds();
}

// Deleting first leaves one row per option, so a test may set an option again. The reload mark
// makes options already in memory be read anew.
void OrderTest::option(int id, const QString& value) {
    Exec(QStringLiteral("delete from tblSystemOption where ID = %1").arg(id));
    Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, '%2', 'Option %1')").arg(id).arg(value));
    if (objects::SystemOptionRef)
        objects::SystemOptionRef->MarkForReload();
}

// The row ID is one above the highest, or 1 in an empty table. Nothing is deleted first, so a code
// set twice has two rows.
void OrderTest::textOption(const QString& code, const QString& value) {
    // Text options are found by their Description.
    Exec(QStringLiteral("insert into tblSystemOptionText (ID, Description, Value) values (%1, '%2', '%3')")
             .arg(Number(QStringLiteral("select COALESCE(max(ID), 0) + 1 from tblSystemOptionText")))
             .arg(code, value));
}

// Levels may share a style: its row is made once, and a later call with the same styleID keeps the
// first call's included setting.
void OrderTest::taxLevel(int n, double rate, bool included, int styleID, bool active) {
    if (Number(QStringLiteral("select count(*) from tblTaxStyle where ID = %1").arg(styleID)) == 0)
        Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (%1, 'Style %1', '%2')")
                 .arg(styleID)
                 .arg(included ? QStringLiteral("Y") : QStringLiteral("N")));
    Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, IsGross) "
                        "values (%1, %1, 'Tax %1', %2, %3, 0, 'Y', '%4', 'N')")
             .arg(n)
             .arg(styleID)
             .arg(rate)
             .arg(active ? QStringLiteral("Y") : QStringLiteral("N")));
}

// The code is the first three letters in capitals, Acme giving ACM. A save that did not take fails
// the test here, though the customer is still returned.
std::unique_ptr<TCustomer> OrderTest::customer(int logicalID, const QString& name, bool taxed) {
    auto c = std::make_unique<TCustomer>();
    c->LogicalID = logicalID;
    c->Name = name;
    c->Code = name.left(3).toUpper();
    c->TaxStatus = taxed ? ctTaxed : ctNotTaxed;
    c->Save();
    EXPECT_TRUE(c->DB->IsLoaded());
    return c;
}

// The location link takes the event's ID as its own row ID, so an event gets one location this
// way; 0 makes no link.
void OrderTest::addEvent(int id, const QString& description, int progress, int locationID) {
    Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (%1, %1, '%2', %3)")
             .arg(id)
             .arg(description)
             .arg(progress));
    if (locationID)
        Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (%1, %1, %2)").arg(id).arg(locationID));
}

// Both levels get the same price, so expected totals do not depend on which of the two is charged.
std::unique_ptr<objects::TStock> OrderTest::priced(const QString& code, int plu, double price, int category) {
    auto s = item(code, plu, category, code);
    s->SetPriceByPriceLevelID(1, price);
    s->SetPriceByPriceLevelID(2, price);
    s->Saleable = true;
    s->SetChanged();
    s->Save();
    return s;
}

std::unique_ptr<TSuiteOrder> OrderTest::order(TEnumSuiteOrderType type) {
    auto o = std::make_unique<TSuiteOrder>();
    o->LoadFromReferenceFlag = false;
    // Activated before the order is handed out, since line() reaches through Items.
    o->ActivateSubjects(true, false);
    o->OrderType = type;
    o->Customer.Assign(customer_.get());
    o->Suite.ID = kSuite;
    o->Suite.Load();
    o->Event.ID = kEvent;
    o->Event.Load();
    o->Clerk.ID = kClerk;
    o->Clerk.Load();
    o->ActualDate = 46000.5;
    o->DateCreated = 46000.4;
    return o;
}

// The line stays in the order's list; the pointer lets a test adjust it further. Line and list are
// both marked as changed, so that saving the order takes them in.
TSuiteOrderItem* OrderTest::line(TSuiteOrder& o, const objects::TStock& stock, double amount, double price) {
    TSuiteOrderItem* i = o.Items->Add();
    i->Stock().Assign(&stock);
    i->Quantity.Amount = amount;
    i->Quantity.AltPrice = price;
    i->SetChanged();
    o.Items->SetChanged();
    return i;
}

} // namespace suitetest
