#pragma once
// The suite-catering and sale kinds on a fresh back office of either
// engine, over the venue, stock and event kinds; helpers that put the rows
// a sale names in place (media, clerks, tills with ports, locations, stock).

#include "objects/suites/sale.h"
#include "tests/objects/stock/stockfixture.h"

namespace suitetest {

class SuiteTest : public stocktest::StockTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A media row: ID, logical number, description, cash type.
    void addMedia(int id, int logicalID, const QString& description, int cashType);
    void addClerk(int id, int logicalID, const QString& first, const QString& last);
    void addLocation(int id, const QString& description, const QString& header = QStringLiteral("HEADER"),
                     const QString& trailer = QStringLiteral("TRAILER"));
    void addTill(int id, int logicalID, int locationID, int terminalType = 1);
    // A port of a till; categories are stock category IDs linked to it.
    void addPort(int id, int tillID, int position, int number, qint32 portTypeID, std::initializer_list<int> categories = {});
    // A stored stock item with its short description and category.
    std::unique_ptr<objects::TStock> item(const QString& code, int plu, int category, const QString& shortName,
                                          const QString& sellingUnit = QStringLiteral("B"), double transferQty = 1);
    // A new sale with its subjects, till and location by ID.
    std::unique_ptr<objects::suites::TSale> sale(const QString& number, int tillID = 0, int locationID = 0);
    objects::suites::TSaleItem* line(objects::suites::TSale& s, const objects::TStock& stock, double baseAmount,
                                     double pricePerBase, const QString& text = QString());
    objects::suites::TSaleTransaction* pay(objects::suites::TSale& s, int mediaID, double amount);
    // The receipt rows of a till: "printer|text" decoded from IDList, in ID order.
    QStringList receiptRows(int tillID);
};

} // namespace suitetest
