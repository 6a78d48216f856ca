/*
 * Common ground for the suite tests: it installs the object kinds they need around the stock
 * fixture and offers short ways to make test data. Media, clerks, locations, tills and ports are
 * written directly as rows with IDs chosen by the test, while stock items are saved through their
 * own class. Sales are only built in memory: sale makes one, line and pay add to it, and saving is
 * left to the test. receiptRows reads back the update rows a till has been given.
 */
#include "tests/objects/suites/suitefixture.h"

#include "objects/events/eventkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/tillupdate.h"

using namespace objects::suites;

namespace suitetest {

void SuiteTest::SetUp() {
    objects::rows::InstallEventKinds();
    // Removing before installing means that the kinds are installed afresh for each test, whatever
    // an earlier one left registered.
    RemoveSuiteKinds();
    InstallSuiteKinds();
    StockTest::SetUp();
}

void SuiteTest::TearDown() {
    StockTest::TearDown();
    RemoveSuiteKinds();
}

void SuiteTest::addMedia(int id, int logicalID, const QString& description, int cashType) {
    // The texts go into the statement as they are, so a description must not contain a single
    // quote. The same holds for the other add helpers.
    Exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (%1, %2, '%3', %4, 'N')")
             .arg(id)
             .arg(logicalID)
             .arg(description)
             .arg(cashType));
}

void SuiteTest::addClerk(int id, int logicalID, const QString& first, const QString& last) {
    Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FirstName, LastName) values (%1, %2, '%3', '%4')")
             .arg(id)
             .arg(logicalID)
             .arg(first, last));
}

void SuiteTest::addLocation(int id, const QString& description, const QString& header, const QString& trailer) {
    // The three texts are filled in by one arg call, which does not look again at what it has
    // inserted. A header or trailer may therefore contain something like %3 and keep it.
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description, HeaderText, TrailerText) values (%1, %1, '%2', '%3', '%4')")
             .arg(id)
             .arg(description, header, trailer));
}

void SuiteTest::addTill(int id, int logicalID, int locationID, int terminalType) {
    // Adds the terminal type only when it is not there yet, so several tills can share one.
    if (Number(QStringLiteral("select count(*) from tblTerminalType where ID = %1").arg(terminalType)) == 0)
        Exec(QStringLiteral("insert into tblTerminalType (ID, Description) values (%1, 'Type %1')").arg(terminalType));
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, TerminalTypeID) values (%1, %2, 'Till %2', %3, %4)")
             .arg(id)
             .arg(logicalID)
             .arg(locationID)
             .arg(terminalType));
}

void SuiteTest::addPort(int id, int tillID, int position, int number, qint32 portTypeID, std::initializer_list<int> categories) {
    Exec(QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (%1, %2, %3, %4, %5)")
             .arg(id)
             .arg(tillID)
             .arg(position)
             .arg(number)
             .arg(portTypeID));
    // Counts on through the whole run and is not reset for a new port. If the first two calls add
    // ports 3 and 4 with two categories each, the links get IDs 301 and 302, then 403 and 404.
    // Ports keep to their own hundred, so IDs stay distinct for up to 100 categories a port.
    static int link = 0;
    for (int c : categories)
        Exec(QStringLiteral("insert into tblTillPortCategory (ID, TillPortID, CategoryID) values (%1, %2, %3)")
                 .arg(id * 100 + (++link % 100))
                 .arg(id)
                 .arg(c));
}

std::unique_ptr<objects::TStock> SuiteTest::item(const QString& code, int plu, int category, const QString& shortName,
                                                 const QString& sellingUnit, double transferQty) {
    auto s = std::make_unique<objects::TStock>();
    s->Code = code;
    s->Description = QStringLiteral("Item ") + code;
    s->ShortDescription = shortName;
    s->PLU = plu;
    s->CategoryID = category;
    s->SellingUnitType.SetAsChar(sellingUnit);
    s->TransferUnitBaseQty = transferQty;
    s->Save();
    // Does not stop the test: the item is returned even if it could not be saved, and the failure
    // names its code.
    EXPECT_TRUE(s->DB->IsLoaded()) << code.toStdString();
    return s;
}

std::unique_ptr<TSale> SuiteTest::sale(const QString& number, int tillID, int locationID) {
    auto s = std::make_unique<TSale>();
    s->CreateSubjects();
    s->SaleNumber = number;
    s->SaleDate = 46000.5;
    s->Till.ID = tillID;
    s->Location.ID = locationID;
    return s;
}

// Amount and price are both per base unit, not per selling or transfer unit. The list is marked as
// changed after the line has been filled in.
TSaleItem* SuiteTest::line(TSale& s, const objects::TStock& stock, double baseAmount, double pricePerBase, const QString& text) {
    TSaleItem* i = s.Items->Add();
    i->Quantity.Stock->Assign(&stock);
    i->Quantity.Amount = baseAmount;
    i->Quantity.AltPrice = pricePerBase;
    i->StringData = text;
    s.Items->SetChanged();
    return i;
}

TSaleTransaction* SuiteTest::pay(TSale& s, int mediaID, double amount) {
    TSaleTransaction* t = s.Transactions->Add();
    t->Media.ID = mediaID;
    t->Amount = amount;
    s.Transactions->SetChanged();
    return t;
}

QStringList SuiteTest::receiptRows(int tillID) {
    objects::venue::TmgrTillUpdate rows;
    // Makes the manager load the table itself instead of going by the reference flag, so that rows
    // written by the code under test are found.
    rows.LoadFromReferenceFlag = false;
    rows.Load();
    std::vector<std::pair<qint32, QString>> found;
    // Holds the list locked until the function returns, which covers the walk over it.
    auto g = rows.LockList();
    for (const auto& o : rows.GetList()) {
        auto* u = static_cast<objects::venue::TTillUpdate*>(o.get());
        if (u->Till.ID == tillID && u->UpdateTypeID == 26) {
            EXPECT_EQ(u->Priority, 150);
            EXPECT_FALSE(u->Updating);
            // Splits the first character from the rest to make expected values readable: A5,6
            // becomes A|5,6. The row ID is kept beside the text for sorting, so the result does
            // not depend on the order of loading.
            found.emplace_back(u->ID, u->IDListText().left(1) + QLatin1Char('|') + u->IDListText().mid(1));
        }
    }
    std::sort(found.begin(), found.end());
    QStringList out;
    for (auto& f : found)
        out << f.second;
    return out;
}

} // namespace suitetest
