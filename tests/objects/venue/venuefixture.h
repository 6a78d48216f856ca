#pragma once
// The venue kinds on a fresh back office of either engine: their tables
// made by the set-up step, their global references fresh for each test.

#include "tests/framework/bo/bofixture.h"

namespace venuetest {

class VenueTest : public botest::BoTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a statement on the test's own connection (set-up rows, checks).
    void Exec(const QString& sql) { Raw(sql); }
    QString Text(const QString& sql) { return Raw(sql).toString(); }
    qint64 Number(const QString& sql) { return Raw(sql).toLongLong(); }
};

} // namespace venuetest
