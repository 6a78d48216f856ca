#pragma once
// The stock objects on a fresh back office of either engine: the venue
// kinds and the stock objects installed, their tables made by the set-up
// step, and tills to receive the till updates a save queues.

#include "objects/stock/stock.h"
#include "tests/objects/venue/venuefixture.h"

namespace stocktest {

class StockTest : public venuetest::VenueTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void addTills(std::initializer_list<int> ids);
    // "kind:data" of every queued till update of one till, in order.
    QStringList queued(int tillID);
    // A stored supplied item.
    std::unique_ptr<objects::TStock> storeItem(const QString& code, qint32 plu, qint32 category = 0);
};

} // namespace stocktest
