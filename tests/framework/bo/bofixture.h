#pragma once
// A back office for the business-object tests on both engines: the
// application manager with a recording error handler and an internal log,
// the "GLOBAL" connection built from settings aimed at the test's database,
// the schema made by the set-up step (the framework's tables and tblSample),
// and the sample kind's global reference.

#include <memory>
#include <mutex>
#include <QStringList>

#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "tests/framework/bo/samplekind.h"
#include "tests/framework/db/dbfixture.h"

namespace botest {

class RecordingHandler : public framework::TErrorHandler {
public:
    void Show(const QString& text, int seconds = 0) override;
    void ShowInformation(const QString& text, int seconds = 0) override;
    QStringList boxes, information;
    std::mutex mu; // workers of a test may show boxes at the same time
};

class BoTest : public dbtest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    framework::db::TQtDatabaseDirector* global() const;
    RecordingHandler& handler() const;
    QStringList logLines() const;
    // A stored sample row, inserted through Save.
    std::unique_ptr<TSample> store(qint32 logicalID, const QString& name, double date = 45000.5, bool active = true);
    qint64 rowCount(const QString& table = kSampleTable);
};

} // namespace botest
