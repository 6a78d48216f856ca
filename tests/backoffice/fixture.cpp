#include "tests/backoffice/fixture.h"

#include <QFile>

#include "backoffice/builders.h"
#include "backoffice/tillrecords.h"
#include "objects/events/eventinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/tillkinds.h"
#include "platform/activity.h"
#include "platform/libraries.h"
#include "tillstore/liststruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "updates/activityerror.h"
#include "updates/sqldataaccesscore.h"
#include "updates/updateframe.h"

namespace backofficetest {

void JobTest::SetUp() {
    objects::rows::InstallTillKinds();
    objects::rows::InstallStockKinds();
    backoffice::DeclareBackOfficeRows();
    backoffice::DeclareBuilderRows();
    // Events whole: the member worker loads a till's active event.
    objects::InstallEventObjects();
    StockTest::SetUp();
    if (HasFatalFailure()) return;
    tillstore::SetBaseName(QStringLiteral("Corvix"));
    tillstore::SystemSettings().SetDefaults();
    tillstore::SystemSettings().setSqlMode(1);
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    updates::SQLDataAccessCore::ResetForTests();
    qputenv("STANDIN_LOG", QFile::encodeName(folder_->file(QStringLiteral("calls.log"))));
    // The binder opens "Quenby.dll" as libQuenby.so of the program folder.
    QFile::copy(QStringLiteral(QUENBY_STANDIN), folder_->file(QStringLiteral("libQuenby.so")));
    updates::SetDataAccessLibraryPath(folder_->path() + QStringLiteral("Quenby.dll"));
    updates::InstallEngineSwitches({[this] { return noTillResets; }, [this] { return noRamUpdates; }, [] { return false; }});
    backoffice::InstallUpdateJobServices({{}, {}, {}, {}, {}, [this] { ++updateRequests; }});
    platform::takeUnsunkActivity();
}

void JobTest::TearDown() {
    backoffice::InstallUpdateJobServices({});
    updates::InstallEngineSwitches({});
    updates::SQLDataAccessCore::ResetForTests();
    platform::unloadLibraries();
    qunsetenv("STANDIN_LOG");
    tillstore::RecordStores::install(nullptr);
    tillstore::SystemSettings().SetDefaults();
    StockTest::TearDown();
}

void JobTest::addLocation(int logicalId, const QString& description) {
    Exec(QStringLiteral("insert into tblLocation (ID, LogicalID, Description) values (%1, %2, '%3')")
             .arg(300 + logicalId).arg(logicalId).arg(description));
}

void JobTest::addTill(int logicalId, int terminalType, int location, int memoryTotal, int memoryAvailable,
                      const QString& description) {
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, TerminalTypeID, Version, MemoryTotal, "
                        "MemoryAvailable, Snoopy, RAMFile, RAMVersion, KeypadID) values (%1, %2, '%3', %4, %5, '600', %6, %7, "
                        "'N', '', 0, 0)")
             .arg(100 + logicalId).arg(logicalId).arg(description).arg(location ? 300 + location : 0).arg(terminalType)
             .arg(memoryTotal).arg(memoryAvailable));
}

void JobTest::storeTill(int logicalId) {
    tillstore::Record<tillstore::TillStruct> till;
    till.SetDefaults();
    till.setTillId(uint16_t(logicalId));
    tillstore::RecordStores::instance()->tills().AddRecord(till.data(), till.data(), true);
}

void JobTest::run(int32_t type, const QString& idList, uint16_t till, uint16_t terminalType, int32_t version,
                  int priority, int32_t updateId, const QString& priceLevels) {
    updates::SQLTillUpdateRequest r;
    r.updateId = updateId;
    r.tillId = till;
    r.tillVersion = version;
    r.terminalType = terminalType;
    r.updateType = type;
    r.priority = uint8_t(priority);
    r.idList = idList;
    r.priceLevelList = priceLevels;
    r.endpoint.TillID = till;
    r.endpoint.Port = 0;
    r.endpoint.Online = 1;
    updates::TillUpdateThreadSlot slot;
    ASSERT_TRUE(slot.TryTake());
    backoffice::TThreadSQLTillUpdate job(slot, r);
    job.Execute();
    EXPECT_FALSE(slot.busy());
}

QStringList JobTest::takeCalls() {
    const QString path = folder_->file(QStringLiteral("calls.log"));
    QFile f(path);
    QStringList out;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith("Quenby:unload")) out << QString::fromLatin1(line.mid(7));
        f.close();
        f.remove();
    }
    return out;
}

QList<QByteArray> JobTest::payloads() const {
    QList<QByteArray> out;
    for (const auto& m : queue.messages) out << m.payload;
    return out;
}

} // namespace backofficetest
