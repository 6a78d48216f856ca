/*
 * Wraps each stock test in a new install of the stock objects, and gives it helpers that seed
 * tills, store an item through its own Save and read the queued till updates back by SQL.
 */
#include "tests/objects/stock/stockfixture.h"

#include "objects/stock/stockinstall.h"

namespace stocktest {

void StockTest::SetUp() {
    // Clears what an earlier install may have left. The install comes before the venue set-up,
    // whose set-up step makes the tables.
    objects::RemoveStockObjects();
    objects::InstallStockObjects();
    VenueTest::SetUp();
}

void StockTest::TearDown() {
    VenueTest::TearDown();
    objects::RemoveStockObjects();
}

void StockTest::addTills(std::initializer_list<int> ids) {
    for (int id : ids)
        Exec(QStringLiteral("insert into tblTill (ID, Description) values (%1, 'Till %1')").arg(id));
}

QStringList StockTest::queued(int tillID) {
    QStringList out;
    const qint64 n = Number(QStringLiteral("select count(*) from tblTillUpdate where TillID = %1").arg(tillID));
    // Text gives one value, so each row takes its own query, with offsets 0 to n - 1 in ID order.
    for (qint64 k = 0; k < n; ++k)
        out << Text(QStringLiteral("select UpdateTypeID || ':' || Data from tblTillUpdate where TillID = %1 "
                                   "order by ID limit 1 offset %2").arg(tillID).arg(k));
    return out;
}

std::unique_ptr<objects::TStock> StockTest::storeItem(const QString& code, qint32 plu, qint32 category) {
    auto s = std::make_unique<objects::TStock>();
    s->Code = code;
    s->Description = QStringLiteral("Item ") + code;
    s->PLU = plu;
    s->CategoryID = category;
    s->Save();
    EXPECT_TRUE(s->DB->IsLoaded()) << code.toStdString();
    return s;
}

} // namespace stocktest
