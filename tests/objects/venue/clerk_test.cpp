/*
 * Exercises clerk types, clerks, their access areas and the log-on dialog against a real database,
 * once for each engine the suite is instantiated with. The fixture stores types and clerks through
 * the business objects, while raw SQL sets up tills, levels and areas and reads back what a save
 * wrote. Messages are caught in two places: the dialog's go to the recording prompter, those of
 * the rights check to the fixture's handler. Rows inserted or updated by SQL bypass the in-memory
 * reference lists, so such a list must be marked for reload before code that reads it is asked
 * again.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "framework/common/prompter.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/clerk.h"
#include "objects/venue/fLogon.h"
#include "platform/settings.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

// Records every box instead of showing it.
class RecordingPrompter : public framework::Prompter {
public:
    // Only the text is kept, in the order shown, so a test can compare the whole list with what it
    // expects; the kind of box and the number are dropped.
    void show(framework::BoxKind, const QString& text, int) override { shown << text; }
    // Answers no at once, so a question can neither block the test nor let an action go ahead.
    bool confirm(const QString&, framework::ConfirmButtons) override { return false; }
    QStringList shown;
};

// Puts a recording prompter in place for the length of one test and offers helpers that store
// types and clerks. The helpers save for real, so the IDs they hand out are those of existing
// rows.
class ClerkTest : public VenueTest {
protected:
    void SetUp() override {
        VenueTest::SetUp();
        prompts = std::make_unique<framework::ScopedPrompter>(&prompter);
    }
    void TearDown() override {
        // The override goes before the base class tears down, the reverse of the order in SetUp,
        // so the prompter it points to outlives it.
        prompts.reset();
        VenueTest::TearDown();
    }
    // A clerk type with the access areas, stored.
    qint32 clerkType(qint32 logicalID, const QList<qint32>& areas) {
        // An area is inserted only when its row is missing, so two types in one test can share an
        // area without a duplicate ID.
        for (qint32 a : areas)
            if (Number(QStringLiteral("select count(*) from tblAccessArea where ID = %1").arg(a)) == 0)
                Exec(QStringLiteral("insert into tblAccessArea (ID, Description) values (%1, 'Area %1')").arg(a));
        // The areas above were inserted by SQL, which the reference list does not notice by
        // itself.
        AccessAreaRef->MarkForReload();
        TClerkType t;
        t.LogicalID = logicalID;
        t.Description = QStringLiteral("Type %1").arg(logicalID);
        t.CreditLimit = 40;
        t.Allowance = 15;
        // The list of area links is switched on before it is filled below.
        t.ActivateSubjects(true, false);
        for (qint32 a : areas) {
            auto* l = t.AccessAreas->Add();
            l->AccessArea.ID = a;
            l->Selected = true;
        }
        // The links were edited in place, so the list is marked as changed before the type is
        // saved.
        t.AccessAreas->SetChanged();
        t.Save();
        EXPECT_TRUE(t.DB->IsLoaded());
        return t.ID;
    }
    // Stores a clerk and hands the caller the object that was saved. A typeID of 0 gives a clerk
    // without a type, and an empty name becomes "Clerk" and the number, which the name check
    // further down relies on.
    std::unique_ptr<TClerk> clerk(qint32 logicalID, qint32 typeID, const QString& password = QStringLiteral("1234"),
                                  const QString& name = {}) {
        auto c = std::make_unique<TClerk>();
        c->LogicalID = logicalID;
        c->FullName = name.isEmpty() ? QStringLiteral("Clerk %1").arg(logicalID) : name;
        c->ClerkType.ID = typeID;
        c->Password = password;
        c->Save();
        EXPECT_TRUE(c->DB->IsLoaded());
        return c;
    }
    // Reads the queue in ID order, that is in the order the rows were added, so that comparing the
    // result also checks the sequence. A query that gives no result object yields an empty list.
    std::vector<std::tuple<qint64, qint64, QString>> queued() {
        std::vector<std::tuple<qint64, qint64, QString>> out;
        auto q = framework::db::ApplicationDatasource()->Global()->Run(
            QStringLiteral("select TillID, UpdateTypeID, Data from tblTillUpdate order by ID"));
        for (; q && !q->GetEOF(); q->Next())
            out.emplace_back(q->Field(0).AsInteger(), q->Field(1).AsInteger(), q->Field(2).AsString());
        return out;
    }
    RecordingPrompter prompter;
    std::unique_ptr<framework::ScopedPrompter> prompts;
};

TEST_P(ClerkTest, SavesTellEveryTillTheOldNumberThenTheNewAndARemovedClerkStaysDeleted) {
    for (int n : {1, 2, 3})
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (%1, %1, 'Till %1')").arg(n));
    auto c = clerk(5, 0);
    EXPECT_TRUE(queued().empty()) << "a plain save queues nothing";

    c->LogicalID = 7;
    c->SendTillUpdate = true;
    c->SetChanged();
    c->Save();
    // Three tills and two messages make six rows: 1012 with the old number 5 for tills 1, 2 and 3,
    // and after those 12 with the new number 7 for the same tills.
    std::vector<std::tuple<qint64, qint64, QString>> expected;
    for (qint64 t : {1, 2, 3})
        expected.emplace_back(t, 1012, QStringLiteral("5"));
    for (qint64 t : {1, 2, 3})
        expected.emplace_back(t, 12, QStringLiteral("7"));
    EXPECT_EQ(queued(), expected);
    // The request is used up by the save, and the remembered number moves on to 7, so the next
    // change would announce 7 as the old one.
    EXPECT_FALSE(c->SendTillUpdate);
    EXPECT_EQ(c->LoadedLogicalID, 7);

    Exec(QStringLiteral("delete from tblTillUpdate"));
    TClerk fresh;
    fresh.LogicalID = 9;
    fresh.FullName = QStringLiteral("New");
    fresh.SendTillUpdate = true;
    fresh.Save();
    // A clerk that was never stored has no earlier number, so its first three rows carry 0 as the
    // old one and the last three carry 9.
    ASSERT_EQ(queued().size(), 6u);
    EXPECT_EQ(queued().front(), std::make_tuple(qint64(1), qint64(1012), QStringLiteral("0")));
    EXPECT_EQ(queued().back(), std::make_tuple(qint64(3), qint64(12), QStringLiteral("9")));

    Exec(QStringLiteral("delete from tblTillUpdate"));
    TClerk loaded;
    loaded.LoadFromReferenceFlag = false;
    loaded.ID = c->ID;
    loaded.Load();
    loaded.LogicalID = 8; // the tills know it as 7
    loaded.SetRemoved();
    loaded.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblClerk where ID = %1").arg(c->ID)), QStringLiteral("Y"));
    // A removal sends just the three rows for the old number. They carry 7, the number as loaded,
    // and not the 8 set in memory before the save.
    expected.clear();
    for (qint64 t : {1, 2, 3})
        expected.emplace_back(t, 1012, QStringLiteral("7"));
    EXPECT_EQ(queued(), expected);
    TmgrClerk all;
    EXPECT_EQ(all.ObjectByLogicalID(7), nullptr) << "lists leave deleted clerks out";
    EXPECT_NE(all.ObjectByLogicalID(9), nullptr);
}

// Rights are looked up through the stored row of the clerk's ID. That gives three outcomes: no
// stored row passes, a stored clerk without a type is refused, and a typed clerk gets exactly the
// areas linked to its type.
TEST_P(ClerkTest, AccessIsAskedByTheClerksIDAndAClerkWithoutATypeHasNone) {
    const qint32 manager = clerkType(1, {2, 14});
    auto boss = clerk(3, manager);
    auto untyped = clerk(4, 0);
    auto zero = clerk(0, 0); // number 0 is no wildcard
    TClerk unsaved;
    for (qint32 area : {2, 14, 99})
        EXPECT_TRUE(CheckAccess(unsaved, area)) << "a clerk never stored passes " << area;
    EXPECT_TRUE(CheckAccess(*boss, 2));
    EXPECT_TRUE(CheckAccess(*boss, 14));
    EXPECT_FALSE(CheckAccess(*boss, 3));
    EXPECT_FALSE(CheckAccess(*untyped, 2));
    EXPECT_FALSE(CheckAccess(*zero, 2));
    // The type stored for the clerk counts, not the one in memory.
    TClerk changed;
    // The copy carries the stored clerk's ID but gets the manager type in memory only, so the
    // answer must still be no.
    changed.Assign(untyped.get());
    changed.ClerkType.ID = manager;
    EXPECT_FALSE(CheckAccess(changed, 2));

    // Number checks: deleted rows (Y) do not count, NULL counts as not deleted.
    Exec(QStringLiteral("update tblClerk set IsDeleted = NULL where ID = %1").arg(untyped->ID));
    ClerkRef->MarkForReload();
    // The first argument is an ID to leave out of the search. With 0 the clerk's own row is found;
    // with its own ID the number counts as free, which is what an edit of that clerk needs.
    EXPECT_TRUE(ClerkLogicalIDExists(0, 4));
    EXPECT_FALSE(ClerkLogicalIDExists(untyped->ID, 4));
    Exec(QStringLiteral("update tblClerk set IsDeleted = 'Y' where ID = %1").arg(untyped->ID));
    ClerkRef->MarkForReload();
    EXPECT_FALSE(ClerkLogicalIDExists(0, 4));
    EXPECT_TRUE(ClerkNameExists(0, QStringLiteral("Clerk 4"))) << "the name check counts deleted clerks";

    // The filter's two forms agree on the area switches.
    for (bool fromTable : {false, true}) {
        // Each pass asks the reference list or the table the same question, so a difference
        // between the two ways of filtering shows up as a wrong count.
        TmgrClerk withArea;
        withArea.LoadFromReferenceFlag = !fromTable;
        withArea.Filter.AccessArea14 = bfFilterYes;
        withArea.Load();
        ASSERT_EQ(withArea.GetCount(), 1) << fromTable;
        EXPECT_EQ(withArea.GetItem(0)->LogicalID, 3);
        TmgrClerk without;
        without.LoadFromReferenceFlag = !fromTable;
        without.Filter.AccessArea2 = bfFilterNo;
        without.Load();
        EXPECT_EQ(without.GetCount(), 1) << fromTable << " (clerk 0 only; 4 is deleted)";
    }
}

// Number n stands for bit n - 1. Levels 3 and 1 give 4 + 1 = 5, and areas 2 and 4 give 2 + 8 = 10.
TEST_P(ClerkTest, MasksAddEachLinksBitAndLeaveOutNumbersWithoutOne) {
    for (auto [id, level] : std::vector<std::pair<int, int>>{{11, 3}, {12, 1}, {13, 33}})
        Exec(QStringLiteral("insert into tblAccessLevel (ID, LogicalID, Description) values (%1, %2, 'L%2')").arg(id).arg(level));
    Exec(QStringLiteral("insert into tblAccessArea (ID, Description) values (2, 'A2'), (4, 'A4')"));
    TClerkType t;
    t.LogicalID = 1;
    t.Description = QStringLiteral("Bar");
    t.Save();
    // The links name row IDs 11 and 12, whereas the mask is built from the level numbers 3 and 1
    // behind them.
    Exec(QStringLiteral("insert into tblClerkTypeAccessLevel (ClerkTypeID, AccessLevelID) values (%1, 11), (%1, 12)").arg(t.ID));
    Exec(QStringLiteral("insert into tblClerkTypeAccessArea (ClerkTypeID, AccessAreaID) values (%1, 2), (%1, 4)").arg(t.ID));
    TClerkType back;
    back.LoadFromReferenceFlag = false;
    back.ID = t.ID;
    back.Load();
    EXPECT_EQ(back.AccessLevelsAsInteger(), 5);
    EXPECT_EQ(back.AccessAreasAsInteger(), 10);
    EXPECT_EQ(back.AccessLevelsAsString(), QStringLiteral("3, 1")) << "list order, not sorted";
    EXPECT_EQ(back.AccessAreasAsString(), QStringLiteral("2, 4"));

    // A level numbered 33 has no bit; switched off, a stored link goes.
    auto* l33 = back.AccessLevels->Add();
    l33->AccessLevel.ID = 13;
    // Loading fills in the level's number, 33, from row 13; the mask and the log line go by that
    // number.
    l33->AccessLevel.Load();
    l33->Selected = true;
    EXPECT_EQ(back.AccessLevelsAsInteger(), 5);
    EXPECT_FALSE(logLines().filter(QStringLiteral("33 has no bit")).isEmpty()) << logLines().join(QLatin1Char('\n')).toStdString();
    // Number 32 takes the top bit of the 32-bit value and 1 the lowest, so the result is negative
    // as a qint32. It is the largest number that still has a bit.
    EXPECT_EQ(LinkNumbersAsMask({32, 1}, QStringLiteral("Level")), qint32(0x80000001u));
    back.AccessAreas->ObjectByAccessAreaID(4)->Selected = false;
    back.AccessAreas->SetChanged();
    back.AccessLevels->SetChanged();
    back.Save();
    // One of the two area links is left after the other was switched off. The link to level 33 is
    // stored all the same: having no bit affects the mask, not the row.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkTypeAccessArea where ClerkTypeID = %1").arg(t.ID)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblClerkTypeAccessLevel where ClerkTypeID = %1 and "
                                    "AccessLevelID = 13").arg(t.ID)), 1);
}

// Surrounding blanks and leading zeros do not matter, but anything else that is not a digit, or
// more than 11 digits, gives no number. No number differs from zero: "0" reads as 0, an empty text
// as nothing.
TEST(ClerkPassword, StoredPasswordsReadAsTheTillsReadThem) {
    const std::vector<std::pair<const char*, std::optional<qint64>>> cases{
        {"0123", 123}, {" 42 ", 42}, {"0", 0}, {"", std::nullopt}, {" ", std::nullopt}, {"12a", std::nullopt},
        {"-1", std::nullopt}, {"12345678901", 12345678901LL}, {"123456789012", std::nullopt},
        {"12345678901234567890", std::nullopt}, {"1 2", std::nullopt}};
    for (const auto& [stored, number] : cases)
        EXPECT_EQ(PasswordNumber(QString::fromLatin1(stored)), number) << stored;
}

// Clerks 22 to 24 hold stored texts that read as no number, so no entry can match them: not an
// empty one for the blank, nor the leading digits 12 for "12a".
TEST_P(ClerkTest, LogonDialogFindsTheClerkAndComparesThePasswordByValue) {
    clerk(21, 0, QStringLiteral("0123"), QStringLiteral("Ann Lee"));
    clerk(22, 0, QStringLiteral(" "));
    clerk(23, 0, QStringLiteral("12a"));
    clerk(24, 0, QStringLiteral("12345678901234567890"));
    // The dialog keeps its state under this key, which is the test's own and is removed at the
    // end, so one run does not start with the name or switch left by another.
    const QString key = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\TfrmLogonTest");
    struct Case {
        const char* id;
        const char* password;
        bool ok;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{{"21", "123", true, nullptr},
                                           {"21", "0123", true, nullptr},
                                           {"21", "124", false, "Incorrect password"},
                                           {"99", "123", false, "Incorrect Clerk"},
                                           {"", "123", false, "Incorrect Clerk"},
                                           {"22", "", false, "Incorrect password"},
                                           {"23", "12", false, "Incorrect password"},
                                           {"24", "1234567890", false, "Incorrect password"}}) {
        prompter.shown.clear();
        // A new form for each case keeps entries and the log-on result from carrying over. It is
        // shown without a nested event loop, so the test can type, click and then look at it.
        TfrmLogon form;
        form.InitializeRegistryPath(key);
        form.show();
        QTest::keyClicks(form.nedID, QString::fromLatin1(c.id));
        QTest::keyClicks(form.nedPassword, QString::fromLatin1(c.password));
        QTest::mouseClick(form.btnLogon, Qt::LeftButton);
        EXPECT_EQ(form.LoggedOn, c.ok) << c.id << "/" << c.password;
        EXPECT_EQ(form.isVisible(), !c.ok) << "a failed attempt leaves the form open";
        if (c.message)
            EXPECT_EQ(prompter.shown, QStringList{QString::fromLatin1(c.message)}) << c.id << "/" << c.password;
        else
            EXPECT_EQ(form.Clerk->LogicalID, 21);
    }
    // Entries take digits only, 11 at most; the password is masked.
    {
    TfrmLogon form;
    form.InitializeRegistryPath(key);
    form.show();
    // The minus sign and the letter are dropped, which leaves fourteen digits, 12345678901234, of
    // which the first eleven are kept.
    QTest::keyClicks(form.nedID, QStringLiteral("-1a2345678901234"));
    EXPECT_EQ(form.nedID->text(), QStringLiteral("12345678901"));
    EXPECT_EQ(form.nedPassword->echoMode(), QLineEdit::Password);

    // By name: the switch and the name come back with the next form.
    form.chkName->setChecked(true);
    EXPECT_TRUE(form.txtName->isVisibleTo(&form));
    EXPECT_FALSE(form.nedID->isVisibleTo(&form));
    form.txtName->setText(QStringLiteral("Ann Lee"));
    form.nedPassword->setText(QStringLiteral("123"));
    form.btnLogonClick();
    EXPECT_TRUE(form.LoggedOn);
    form.close();
    }
    {
        TfrmLogon again;
        again.InitializeRegistryPath(key);
        // Emptying the box after the path is set and before the form is shown proves that showing
        // the form brings the name back.
        again.txtName->clear();
        again.show();
        EXPECT_TRUE(again.chkName->isChecked());
        EXPECT_EQ(again.txtName->text(), QStringLiteral("Ann Lee"));
        again.btnShutdownClick();
        EXPECT_FALSE(again.LoggedOn);
    }
    platform::SettingsStore::user().removeKey(key);
}

// Clerks 31 and 32 share a type without area 7, and 33 has a type with it, so the outcome depends
// on who logs on and not on the waiter passed in.
TEST_P(ClerkTest, RightsWithoutANameAskNothingAndALogonWithoutTheRightSaysBoth) {
    const qint32 plain = clerkType(1, {});
    const qint32 manager = clerkType(2, {7});
    auto waiter = clerk(31, plain, QStringLiteral("1"));
    clerk(32, plain, QStringLiteral("2"));
    clerk(33, manager, QStringLiteral("3"));

    // An empty name makes this a silent question: the answer is no, with no message and no chance
    // to log on as someone else.
    EXPECT_FALSE(ClerkHasRights(QString(), 7, *waiter, nullptr));
    EXPECT_TRUE(handler().boxes.isEmpty());
    EXPECT_TRUE(prompter.shown.isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TfrmLogon*>(w) && w->isVisible()) << "no log-on dialog";

    // The dialog logs on a clerk; the answer is that clerk's access.
    auto logOnAs = [](const char* number, const char* password) {
        // The rights check waits inside the dialog, so the entries have to be queued before the
        // call. The timer fires once the dialog's event loop runs, finds the visible form among
        // the top-level windows and fills it in.
        QTimer::singleShot(0, [=] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<TfrmLogon*>(w); f && f->isVisible()) {
                    EXPECT_EQ(f->btnShutdown->text(), QStringLiteral("Close"));
                    f->nedID->setText(QString::fromLatin1(number));
                    f->nedPassword->setText(QString::fromLatin1(password));
                    f->btnLogonClick();
                    if (f->isVisible())
                        f->reject(); // never leave the test waiting
                }
        });
    };
    // Clerk 32 logs on correctly but lacks area 7 as well, so two messages appear: the first about
    // the waiter, the second about the clerk who logged on.
    logOnAs("32", "2");
    EXPECT_FALSE(ClerkHasRights(QStringLiteral("Stock"), 7, *waiter, nullptr));
    EXPECT_EQ(handler().boxes, (QStringList{QStringLiteral("You do not have access rights to Stock"),
                                           QStringLiteral("You have not been provided access to Stock")}));
    handler().boxes.clear();
    logOnAs("33", "3");
    EXPECT_TRUE(ClerkHasRights(QStringLiteral("Stock"), 7, *waiter, nullptr));
    EXPECT_EQ(handler().boxes, QStringList{QStringLiteral("You do not have access rights to Stock")});
    EXPECT_EQ(waiter->LogicalID, 31) << "the caller's clerk is never changed";
}

// Runs the TEST_P cases once per engine. The password reading above needs no database and is a
// plain TEST, so it runs once.
INSTANTIATE_TEST_SUITE_P(Engines, ClerkTest, DB_ENGINES);

} // namespace
} // namespace venuetest
