/*
 * Follows one volunteer type through saving, reading back and removal, each step working on the
 * row the step before left. Removal marks the row instead of deleting it, so lists skip the type
 * while a name check still finds it. A second type without notes covers the empty case.
 */
#include "objects/suites/volunteertype.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class VolunteerTypeTest : public SuiteTest {};

TEST_P(VolunteerTypeTest, ARemovedTypeIsMarkedDeletedAndStillHoldsItsName) {
    TVolunteerType t;
    t.LoadFromReferenceFlag = false;
    t.Code = QStringLiteral("Y");
    t.Description = QStringLiteral("Youth club");
    t.Contacts[2].Email = QStringLiteral("c3@example.org");
    t.Notes = QStringList{QStringLiteral("one"), QStringLiteral("it's two"), QStringLiteral("three")};
    t.Save();
    ASSERT_TRUE(t.DB->IsLoaded());
    // Each note is closed by the marker, the last one too, so three notes give three markers and
    // no notes give an empty text.
    EXPECT_EQ(Text(QStringLiteral("select Notes from tblVolunteerType where ID = %1").arg(t.ID)),
              QStringLiteral("one<C!R>it's two<C!R>three<C!R>"));
    TVolunteerType back;
    back.LoadFromReferenceFlag = false;
    back.ID = t.ID;
    back.LoadFromDB();
    EXPECT_EQ(back.Notes, t.Notes);
    EXPECT_EQ(back.Contacts[2].Email, QStringLiteral("c3@example.org"));

    back.SetRemoved();
    back.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblVolunteerType where ID = %1").arg(t.ID)), QStringLiteral("Y"));
    // The row is still in the table, so both ways of loading have to leave it out.
    for (bool fromReference : {false, true}) {
        TmgrVolunteerType list;
        list.LoadFromReferenceFlag = fromReference;
        list.Load();
        EXPECT_EQ(list.GetCount(), 0) << fromReference;
    }
    EXPECT_TRUE(VolunteerTypeNameExists(0, QStringLiteral("Youth club")));
    // Given its own ID, a type does not clash with itself; 0 excludes no row.
    EXPECT_FALSE(VolunteerTypeNameExists(t.ID, QStringLiteral("Youth club")));

    TVolunteerType empty;
    empty.LoadFromReferenceFlag = false;
    empty.Code = QStringLiteral("E");
    empty.Save();
    EXPECT_EQ(Text(QStringLiteral("select Notes from tblVolunteerType where ID = %1").arg(empty.ID)), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, VolunteerTypeTest, DB_ENGINES);

} // namespace
} // namespace suitetest
