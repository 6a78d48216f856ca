#pragma once
// Suite orders on a fresh back office of either engine: the customer,
// order and invoice kinds over the suite fixture, and a small venue to
// order in: media of the posting, the posting till (logical 3), a location
// with its suite family and suite, a customer, an event, tax levels and
// priced stock.

#include "objects/suites/customer.h"
#include "objects/suites/suiteorder.h"
#include "tests/objects/suites/suitefixture.h"

namespace suitetest {

class OrderTest : public SuiteTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A numbered system option (tblSystemOption), seen at once.
    void option(int id, const QString& value);
    void textOption(const QString& code, const QString& value);
    // Tax style and level n (IDs n) at that rate.
    void taxLevel(int n, double rate, bool included, int styleID, bool active = true);
    // A stored customer.
    std::unique_ptr<objects::suites::TCustomer> customer(int logicalID, const QString& name, bool taxed = true);
    // An event row (progress state 1 open, 0 pending).
    void addEvent(int id, const QString& description, int progress = 1, int locationID = 0);
    // A stored item of that price (price level 1 and 2).
    std::unique_ptr<objects::TStock> priced(const QString& code, int plu, double price, int category = 3);
    // A new event-day order of the fixture's customer, suite and event.
    std::unique_ptr<objects::suites::TSuiteOrder> order(objects::suites::TEnumSuiteOrderType type = objects::suites::soEventDayOrder);
    objects::suites::TSuiteOrderItem* line(objects::suites::TSuiteOrder& o, const objects::TStock& stock, double amount, double price);

    std::unique_ptr<objects::suites::TCustomer> customer_;
    static constexpr int kSuite = 1, kFamily = 1, kLocation = 5, kEvent = 7, kTill = 30, kClerk = 4;
};

} // namespace suitetest
