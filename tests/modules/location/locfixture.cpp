/*
 * Prepares and takes down the back office a location test runs on, and seeds it through the
 * business objects, so that a stored row's ID comes back from its own object. SetUp installs the
 * venue kinds and declares the tables before the schema is built, then picks application type 1,
 * which a derived fixture can change afterwards. TearDown undoes this in reverse: kinds, prompter,
 * base.
 */
#include "tests/modules/location/locfixture.h"

#include "framework/db/schema.h"
#include "modules/location/moduleinterface.h"
#include "objects/venue/venuekind.h"

namespace loctest {

void LocationTest::SetUp() {
    BoTest::SetUp();
    // A fatal failure ends only the base SetUp, not this one; without the check the schema would
    // be built on a half-prepared fixture.
    if (HasFatalFailure())
        return;
    scoped = std::make_unique<framework::ScopedPrompter>(&prompter);
    objects::InstallVenueKinds();
    DeclareLocationTables();
    const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    SetApplicationType(1);
}

void LocationTest::TearDown() {
    objects::RemoveVenueKinds();
    scoped.reset();
    BoTest::TearDown();
}

qint32 LocationTest::location(qint32 logicalID, const QString& description, qint32 copiedLogicalID, bool deleted,
                              double lastSale) {
    TLocation l;
    l.Set(QStringLiteral("LogicalID"), logicalID);
    l.Set(QStringLiteral("Description"), description);
    l.Set(QStringLiteral("CopiedLogicalID"), copiedLogicalID);
    l.SetFlag(QStringLiteral("IsDeleted"), deleted);
    l.Set(QStringLiteral("LastSaleDate"), lastSale);
    l.Store();
    return l.ID;
}

qint32 LocationTest::locationType(qint32 logicalID, const QString& description, qint32 fromLocation) {
    TLocationType t;
    t.Set(QStringLiteral("LogicalID"), logicalID);
    t.Set(QStringLiteral("Description"), description);
    t.Set(QStringLiteral("TransferFromLocationID"), fromLocation);
    t.Store();
    return t.ID;
}

// Both tables get the same pair and flag, so a query from either side finds the link.
void LocationTest::link(qint32 locationID, qint32 typeID, bool defaultAdded) {
    TLocationLocationType l;
    l.Set(QStringLiteral("LocationID"), locationID);
    l.Set(QStringLiteral("LocationTypeID"), typeID);
    l.SetFlag(QStringLiteral("DefaultAdded"), defaultAdded);
    l.Store();
    TLocationTypeLocation m;
    m.Set(QStringLiteral("LocationTypeID"), typeID);
    m.Set(QStringLiteral("LocationID"), locationID);
    m.SetFlag(QStringLiteral("DefaultAdded"), defaultAdded);
    m.Store();
}

} // namespace loctest
