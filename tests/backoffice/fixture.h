#pragma once
// A back office of either engine with the tables the SQL update jobs read,
// the record stores of a fresh program folder, a recording till queue and
// the data-access library's stand-in, whose log holds the module calls a
// job makes (queued rows, closes, till information).

#include <QStringList>

#include "platform/activity.h"

#include "backoffice/sqlupdatethread.h"
#include "tests/objects/stock/stockfixture.h"
#include "tests/tillstore/tillfakes.h"

namespace backofficetest {

class JobTest : public stocktest::StockTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A till row (its ID is 100 + logical ID) at a location row (ID 300 +
    // its logical ID, none for 0).
    void addTill(int logicalId, int terminalType, int location = 1, int memoryTotal = 0, int memoryAvailable = 0,
                 const QString& description = QStringLiteral("Front Bar"));
    void addLocation(int logicalId, const QString& description = QStringLiteral("Bar"));
    // The till's record in the program's till store.
    void storeTill(int logicalId);
    // Runs one job for the till on this (the main) thread.
    void run(int32_t type, const QString& idList = QString(), uint16_t till = 7, uint16_t terminalType = 1,
             int32_t version = 600, int priority = 0, int32_t updateId = 55, const QString& priceLevels = QString());
    // The module calls since the last take ("SetTillUpdate2(7,6,,0)" ...).
    QStringList takeCalls();
    QStringList takeLines() { return platform::takeUnsunkActivity(); }
    QList<QByteArray> payloads() const;

    tillfakes::RecordingQueue queue;
    bool noTillResets = false, noRamUpdates = false;
    int updateRequests = 0;
};

} // namespace backofficetest
