// An owner's one owned list read on demand: made when asked for, read only
// for a stored owner, copied and saved with each row pointed at the owner,
// marked new or removed with it, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include "framework/bo/kind.h"
#include "framework/bo/ownedlist.h"
#include "framework/db/schema.h"
#include "framework/db/sqlvalue.h"
#include "tests/framework/bo/bofixture.h"

using namespace framework::bo;
using namespace framework::db;

namespace {

class TCrew;
class TmgrHand;

class THand : public TKindObject<THand> {
public:
    static const TKindDecl<THand>& Kind();
    THand() : TKindObject(nullptr) {}
    TCrew* Crew = nullptr; // not owned
    QString Name;
};

class THandDB : public TKindDB<THand> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
};

class TmgrHand : public TKindManager<THand, THandDB> {
public:
    explicit TmgrHand(TCrew* crew) : TKindManager(nullptr), Crew(crew) {}
    TCrew* Crew;

protected:
    void Added(THand& h) override { h.Crew = Crew; }
};

class TCrew : public TKindObject<TCrew> {
public:
    static const TKindDecl<TCrew>& Kind() {
        static const TKindDecl<TCrew> k{QStringLiteral("tblCrew"), {Column<&TCrew::Name>("Name")}};
        return k;
    }
    TCrew() : TKindObject(nullptr) {}
    ~TCrew() override = default;
    QString Name;
    std::unique_ptr<TmgrHand> Hands;
    TmgrHand& GetHands();

    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
};

const TKindDecl<THand>& THand::Kind() {
    static const TKindDecl<THand> k{QStringLiteral("tblHand"),
                                    {Owner<&THand::Crew>("CrewID", ocKeepOwn), Column<&THand::Name>("Name")}};
    return k;
}

void THandDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrHand*>(OwnerManager()); m && m->Crew)
        lines.Add(QStringLiteral("  CrewID = ?"), {SqlInt(m->Crew->ID)});
}

const TOwnedItems<TmgrHand, TCrew> kHands{[](TCrew& c) { return std::make_unique<TmgrHand>(&c); },
                                          [](THand& h, TCrew& c) { h.Crew = &c; }};

TmgrHand& TCrew::GetHands() { return kHands.Get(*this, Hands); }
void TCrew::CreateSubjects() { kHands.Create(*this, Hands); }
void TCrew::LoadSubjects() { kHands.Load(*this, Hands); }
void TCrew::DestroySubjects() { kHands.Destroy(*this, Hands); }
void TCrew::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TCrew*>(source);
    kHands.Assign(*this, Hands, s ? s->Hands.get() : nullptr);
}
void TCrew::SaveSubjects() { kHands.Save(*this, Hands.get()); }
void TCrew::SetSubjectsNew() { kHands.SetNew(*this, Hands.get()); }
void TCrew::SetSubjectsRemoved() { kHands.SetRemoved(Hands.get()); }

class OwnedListTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TCrew>();
        DeclareKindTable<THand>();
        BoTest::SetUp();
    }
    qint64 hands() { return rowCount(QStringLiteral("tblHand")); }
};

// A crew not stored has no rows to read; its added hands are saved after
// it, each written with the crew's ID.
TEST_P(OwnedListTest, AListIsMadeWhenAskedForAndSavedAfterItsOwner) {
    TCrew crew;
    EXPECT_FALSE(crew.Hands);
    TmgrHand& hands = crew.GetHands();
    EXPECT_EQ(crew.SubjectState, sbActivated);
    EXPECT_EQ(hands.GetCount(), 0);
    for (const char* n : {"ann", "bo"})
        hands.Add()->Name = QLatin1String(n);
    hands.SetChanged();
    crew.Name = QStringLiteral("deck");
    crew.Save();
    ASSERT_NE(crew.ID, 0);
    auto q = global()->Run(QStringLiteral("select count(*) from tblHand where CrewID = ?"), {SqlInt(crew.ID)});
    ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
    EXPECT_EQ(q->Field(0).AsInteger(), 2);

    // Another copy of the stored crew reads them, pointed at itself.
    TCrew again;
    again.ID = crew.ID;
    TmgrHand& read = again.GetHands();
    ASSERT_EQ(read.GetCount(), 2);
    for (int i = 0; i < read.GetCount(); ++i)
        EXPECT_EQ(read.GetItem(i)->Crew, &again) << i;
}

// An assigned crew takes the rows as its own; a crew without a list gives
// none and leaves the copy's alone.
TEST_P(OwnedListTest, AssignCopiesTheRowsAndPointsThemAtTheNewOwner) {
    TCrew crew;
    crew.GetHands().Add()->Name = QStringLiteral("cy");
    TCrew copy;
    copy.AssignSubjects(&crew);
    ASSERT_TRUE(copy.Hands);
    ASSERT_EQ(copy.Hands->GetCount(), 1);
    EXPECT_EQ(copy.Hands->GetItem(0)->Crew, &copy);
    EXPECT_EQ(copy.Hands->GetItem(0)->Name, QStringLiteral("cy"));
    TCrew bare;
    copy.AssignSubjects(&bare);
    EXPECT_EQ(copy.Hands->GetCount(), 1);
    EXPECT_EQ(copy.SubjectState, sbActivated);
}

// Removing the crew removes its rows at its save; marking it new marks
// its rows new; destroying the list leaves none.
TEST_P(OwnedListTest, RowsAreRemovedAndMadeNewWithTheirOwner) {
    TCrew crew;
    crew.GetHands().Add()->Name = QStringLiteral("di");
    crew.GetHands().Add()->Name = QStringLiteral("ed");
    crew.Hands->SetChanged();
    crew.Save();
    ASSERT_EQ(hands(), 2);
    crew.SetSubjectsRemoved();
    crew.SaveSubjects();
    EXPECT_EQ(hands(), 0);

    TCrew other;
    other.GetHands().Add()->Name = QStringLiteral("fay");
    other.SetSubjectsNew();
    EXPECT_EQ(other.SubjectState, sbCreated);
    EXPECT_TRUE(other.Hands->GetItem(0)->IsNew());
    other.DestroySubjects();
    EXPECT_FALSE(other.Hands);
    EXPECT_EQ(other.SubjectState, sbUncreated);
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnedListTest, DB_ENGINES);

} // namespace
