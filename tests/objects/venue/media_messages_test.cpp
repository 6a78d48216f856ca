/*
 * Checks how venue objects such as media, prompts, queued messages and exchange rates are
 * numbered, stored, filtered and deleted. The first test needs no fixture; the others run on a
 * database fixture, write rows through the objects or by raw SQL, then read them back. Several
 * loads run twice, with LoadFromReferenceFlag off and on, and must give the same result from the
 * reference list as from a direct load. Rows inserted by raw SQL bypass the objects, so tests that
 * go on to use a reference list mark it for reload first.
 */
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/venue/backofficesource.h"
#include "objects/venue/exchangerate.h"
#include "objects/venue/media.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/tillmessages.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

TEST(MediaNumbers, CashTypesAndNumberClasses) {
    // Text outside the known types, whether an unknown digit or a letter, falls back to mcNone
    // instead of failing.
    EXPECT_EQ(MediaCashTypeFromText(QStringLiteral("4")), mcChange);
    EXPECT_EQ(MediaCashTypeFromText(QStringLiteral("9")), mcNone);
    EXPECT_EQ(MediaCashTypeFromText(QStringLiteral("X")), mcNone);
    EXPECT_EQ(MediaCashTypeFromInteger(5), mcNonProcessed);
    TMedia m;
    // The numbers sit on both sides of the range edges: 2 and 3, 50000 and 50001, 65495 and 65496,
    // 65503 and 65504. The two answers are independent: 65496 is a system number left out of the
    // total, while 39318 is neither a system number nor in the total.
    const struct { qint32 n; bool system, inTotal; } cases[] = {
        {0, true, true},      {2, false, true},      {3, true, true},       {50000, false, true}, {50001, true, true},
        {61453, false, true}, {39318, false, false}, {65495, true, true},   {65496, true, false}, {65503, true, false},
        {65504, true, true},  {65535, true, false},
    };
    for (const auto& c : cases) {
        m.LogicalID = c.n;
        EXPECT_EQ(m.LogicalSystemRange(), c.system) << c.n;
        EXPECT_EQ(m.IncludedInTotalPrice(), c.inTotal) << c.n;
    }
    EXPECT_EQ(TCashMedia().Ordering, 1);
    TTillPriorityMessageAction none;
    EXPECT_EQ(none.DisplayString(), QStringLiteral("No Action"));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class MediaMessagesTest : public VenueTest {};

TEST_P(MediaMessagesTest, MediaLoadTheirCashTypeAndDeleteSoftly) {
    // The first arg() fills every %1, so n = 2 yields ID 2, LogicalID 2 and description M2; the
    // second fills %2. Raw SQL lets the unknown types 9 and X reach the table.
    for (auto [n, type] : {std::pair{1, "4"}, {2, "9"}, {3, "X"}})
        Exec(QStringLiteral("insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (%1, %1, "
                            "'M%1', '%2', 'N')")
                 .arg(n)
                 .arg(QLatin1String(type)));
    MediaRef->MarkForReload();
    for (bool fromReference : {false, true}) {
        TmgrMedia m;
        m.LoadFromReferenceFlag = fromReference;
        // The two filters combine: the ID list admits rows 1 and 2, then the exclusion drops 2,
        // leaving only medium 1 with type 4.
        m.Filter.IDList = QStringLiteral("1,2");
        m.Filter.LogicalIDNotInList = QStringLiteral("2");
        m.Load();
        ASSERT_EQ(m.GetCount(), 1) << fromReference;
        EXPECT_EQ(m.GetItem(0)->CashType, mcChange);
    }
    ASSERT_NE(MediaChange(), nullptr);
    EXPECT_EQ(MediaChange()->LogicalID, 1);
    EXPECT_EQ(MediaRef->ObjectByLogicalID(2)->CashType, mcNone);
    EXPECT_EQ(MediaRef->ObjectByLogicalID(3)->CashType, mcNone);

    TMedia one;
    one.LoadFromReferenceFlag = false;
    one.ID = 1;
    one.Load();
    ASSERT_TRUE(one.DB->IsLoaded());
    // Removing a medium keeps its row and sets IsDeleted to Y. A later load by the same ID then
    // behaves as if the row did not exist.
    one.SetRemoved();
    one.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblMedia where ID = 1")), QStringLiteral("Y"));
    TMedia gone;
    gone.LoadFromReferenceFlag = false;
    gone.ID = 1;
    gone.Load();
    EXPECT_FALSE(gone.DB->IsLoaded());

    TMedia fresh;
    fresh.Description = QStringLiteral("Voucher");
    fresh.SetCashTypeAsInteger(3);
    ASSERT_TRUE(fresh.GenerateLogicalID());
    // Numbers 1 to 3 are taken, and 1 is not handed out again even though its row is now marked
    // deleted.
    EXPECT_EQ(fresh.LogicalID, 4);
    fresh.Save();
    EXPECT_EQ(Text(QStringLiteral("select CashTypeID from tblMedia where LogicalID = 4")), QStringLiteral("3"));

    TCashMedia coin;
    coin.Description = QStringLiteral("50c");
    coin.Denomination = true;
    coin.DenominationAmount = 0.257;
    // This is the row ID the voucher is expected to get after the inserted IDs 1 to 3; the
    // description check at the end depends on it.
    coin.Media.ID = 4;
    ASSERT_TRUE(coin.GenerateLogicalID());
    // With no cash media stored yet, numbering starts at 19000, apart from the media numbers.
    EXPECT_EQ(coin.LogicalID, 19000);
    coin.Save();
    TmgrCashMedia coins;
    coins.LoadFromReferenceFlag = false;
    coins.Filter.Denomination = bfFilterYes;
    coins.Load();
    ASSERT_EQ(coins.GetCount(), 1);
    EXPECT_EQ(coins.GetItem(0)->Ordering, 1);
    // The amount is kept to two decimals, so 0.257 comes back as 0.26. The tolerance is far too
    // small to accept the unrounded value.
    EXPECT_NEAR(coins.GetItem(0)->DenominationAmount, 0.26, 1e-9);
    EXPECT_EQ(coins.GetItem(0)->GetMedia().Description, QStringLiteral("Voucher"));
}

TEST_P(MediaMessagesTest, PromptListsPickTheirNumbersInBothForms) {
    for (int n : {3, 5, 7}) {
        TTillPrompt p;
        p.LogicalID = n;
        p.Description = QStringLiteral("Prompt %1").arg(n);
        p.Definition = QStringLiteral("Text %1").arg(n);
        p.Save();
    }
    // Entries that are not numbers are skipped. A list holding nothing usable, such as "x",
    // matches no prompt, while an empty list means no filter and returns all three. The entry -3
    // must not match prompt 3.
    const struct { const char* list; std::vector<int> numbers; } cases[] = {
        {"3,x,7", {3, 7}}, {"x", {}}, {"", {3, 5, 7}}, {"-3,5", {5}}};
    for (const auto& c : cases)
        for (bool fromReference : {false, true}) {
            TmgrTillPrompt m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.LogicalIDList = QString::fromLatin1(c.list);
            m.Load();
            std::vector<int> got;
            // Holds the list lock while the raw list is walked; g has to stay alive until the loop
            // ends.
            auto g = m.LockList();
            for (const auto& o : m.GetList())
                got.push_back(static_cast<TTillPrompt*>(o.get())->LogicalID);
            // Load order is not under test, so sorting leaves only membership to compare.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.numbers) << c.list << " " << fromReference;
        }
}

TEST_P(MediaMessagesTest, QueueBlocksKeepEveryByteAndFilterAlikeInBothForms) {
    // Covers every byte value, including zero and the quote characters, which would be damaged if
    // the block were handled as text.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    const QByteArray big(1 << 20, char(0xFF));
    // Only the first two rows match both till 5 and profile 2. The third differs in profile and
    // the fourth in till, so ignoring either filter would change the count.
    const struct { int till, profile, order; QByteArray block; } rows[] = {
        {5, 2, 2, bytes}, {5, 2, 1, QByteArray()}, {5, 3, 1, big}, {6, 2, 1, QByteArray("x")}};
    for (const auto& r : rows) {
        TTillMessageQueue q;
        q.TillLogicalID = r.till;
        q.ProfileID = r.profile;
        q.OrderID = r.order;
        q.MessageString = r.block;
        q.MessageDate = 46000;
        q.Save();
        ASSERT_TRUE(q.DB->IsLoaded());
    }
    for (bool fromReference : {false, true}) {
        TmgrTillMessageQueue m;
        m.LoadFromReferenceFlag = fromReference;
        m.Filter.TillLogicalID = 5;
        m.Filter.ProfileID = 2;
        m.Load();
        ASSERT_EQ(m.GetCount(), 2) << fromReference;
        std::vector<TTillMessageQueue*> got{m.GetItem(0), m.GetItem(1)};
        // Sorting by OrderID puts the empty block first, although it was saved second, and makes
        // the index checks below independent of load order.
        std::sort(got.begin(), got.end(), [](auto* a, auto* b) { return a->OrderID < b->OrderID; });
        EXPECT_TRUE(got[0]->MessageString.isEmpty());
        EXPECT_EQ(got[1]->MessageString, bytes);
    }
    TmgrTillMessageQueue profile3;
    profile3.LoadFromReferenceFlag = false;
    profile3.Filter.ProfileID = 3;
    profile3.Load();
    ASSERT_EQ(profile3.GetCount(), 1);
    EXPECT_EQ(profile3.GetItem(0)->MessageString, big);

    // Removing a row deletes it; no bytes update follows.
    profile3.GetItem(0)->SetRemoved();
    profile3.GetItem(0)->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillMessageQueue where ProfileID = 3")), 0);
}

TEST_P(MediaMessagesTest, RemovedQueueRowIsDeletedWithoutWritingItsBytes) {
    TTillMessageQueue kept, gone;
    for (TTillMessageQueue* q : {&kept, &gone}) {
        q->TillLogicalID = 5;
        q->ProfileID = 2;
        q->OrderID = q == &kept ? 1 : 2;
        // The explicit length is needed because the data begins with a zero byte; without it the
        // array would end there and be empty.
        q->MessageString = QByteArray("\x00\xFF block", 8);
        q->Save();
        ASSERT_TRUE(q->DB->IsLoaded());
    }
    // Created after both saves, so that their inserts, which do carry MessageString, stay out of
    // the captured lines.
    StatementLog log;
    gone.SetRemoved();
    gone.Save();
    EXPECT_FALSE(gone.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillMessageQueue where ID = %1").arg(gone.ID)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillMessageQueue where ID = %1").arg(kept.ID)), 1);

    // The two count queries above also name this table, but they contain none of the words
    // searched for, so they do not disturb the checks. What remains must be exactly one delete, no
    // update and no mention of the bytes column.
    const QStringList lines = log.Lines().filter(QStringLiteral("tblTillMessageQueue"), Qt::CaseInsensitive);
    EXPECT_EQ(lines.filter(QStringLiteral("delete"), Qt::CaseInsensitive).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("update"), Qt::CaseInsensitive).isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("MessageString"), Qt::CaseInsensitive).isEmpty());
}

TEST_P(MediaMessagesTest, PriorityMessagesFindTheirActionAndTill) {
    Exec(QStringLiteral("insert into tblTillPriorityMessageAction (ID, Description, NeedTill) values (4, 'Print', 'Y')"));
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (21, 3, 'Bar')"));
    TTillPriorityMessage m;
    m.LogicalID = 9;
    m.Description = QStringLiteral("Help");
    m.Action.ID = 4;
    m.Till.ID = 21;
    // The quotes check that text containing the SQL string delimiter survives a save and a reload.
    m.Message = QStringLiteral("Call 'the' manager");
    m.Save();
    // Left without an action, so that its lookup below has to yield the default "No Action"
    // object.
    TTillPriorityMessage none;
    none.LogicalID = 10;
    none.Save();
    TillPriorityMessageRef->MarkForReload();
    TTillPriorityMessage* found = TillPriorityMessageRef->ObjectByLogicalID(9);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetAction().Description, QStringLiteral("Print"));
    EXPECT_TRUE(found->GetAction().NeedTill);
    EXPECT_EQ(found->GetTill().LogicalID, 3);
    EXPECT_EQ(found->Message, QStringLiteral("Call 'the' manager"));
    EXPECT_EQ(TillPriorityMessageRef->ObjectByLogicalID(10)->GetAction().DisplayString(), QStringLiteral("No Action"));
    // The first argument is a row ID to leave out of the search. With 0 nothing is left out and
    // number 9 is found; with the message's own ID it does not clash with itself.
    EXPECT_TRUE(TillPriorityMessageLogicalIDExists(0, 9));
    EXPECT_FALSE(TillPriorityMessageLogicalIDExists(m.ID, 9));

    TUserDefinedMessage u;
    // The whole text must be a number: "12a" gives 0, not the leading 12.
    u.SetLogicalIDAsString(QStringLiteral("12a"));
    EXPECT_EQ(u.LogicalID, 0);
    u.SetLogicalIDAsString(QStringLiteral("12"));
    u.Description = QStringLiteral("Happy hour");
    u.Save();
    EXPECT_EQ(UserDefinedMessageRef->ObjectByCode(QString())->Description, QStringLiteral("Happy hour"));
}

TEST_P(MediaMessagesTest, ExchangeRatesStartAt50000AndTellEveryTillWhenAsked) {
    for (int n : {1, 2})
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description) values (%1, %1, 'T')").arg(n));
    TillRef->MarkForReload();
    TExchangeRate r;
    ASSERT_TRUE(r.GenerateLogicalID());
    // The displayed number counts from 1 while the stored one starts at 50000, so text "1" and
    // 50000 convert into each other, and the next rate, 50001, shows as "2".
    EXPECT_EQ(r.LogicalID, 50000);
    EXPECT_EQ(r.GetLogicalIDAsString(), QStringLiteral("1"));
    r.SetLogicalIDAsString(QStringLiteral("1"));
    EXPECT_EQ(r.LogicalID, 50000);
    r.Description = QStringLiteral("USD");
    r.Rate = 0.6543219876;
    r.Save();
    // A save without SendExchangeRateUpdate stores the rate but queues nothing for the tills.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate")), 0);
    r.Rate = 0.7;
    // With the flag set, the save adds one update row per till: two tills give two rows with two
    // distinct TillID values. The save also clears the flag, so a later save does not notify the
    // tills again unless asked.
    r.SendExchangeRateUpdate = true;
    r.SetChanged();
    r.Save();
    EXPECT_FALSE(r.SendExchangeRateUpdate);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 6")), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct TillID) from tblTillUpdate")), 2);
    TExchangeRate second;
    ASSERT_TRUE(second.GenerateLogicalID());
    EXPECT_EQ(second.GetLogicalIDAsString(), QStringLiteral("2"));
}

TEST_P(MediaMessagesTest, LoadersFindTillPortsLocationAndPromptsAsStored) {
    TLocation l;
    l.LogicalID = 4;
    l.Description = QStringLiteral("Terrace");
    l.HeaderText = QStringLiteral("Terrace bar");
    l.Save();
    TTill t;
    t.LogicalID = 7;
    t.Description = QStringLiteral("Terrace 1");
    t.Location.ID = l.ID;
    t.DB_Password = QStringLiteral("pw");
    t.ActivateSubjects(true, false);
    TTillPort* p = t.Ports->Add();
    p->PortNumber = 2;
    // The same encoding is used for the check after loading, so the test does not depend on how
    // the three parts are packed.
    p->PortType.ID = EncodeRemotePortType({9, 1, 1});
    t.Save();
    // Saved with 12 before 3 on purpose: TillPrompts must return them ordered by number, not by
    // insertion.
    for (auto [n, text] : {std::pair{12, "Total"}, {3, "Cash"}}) {
        TTillPrompt pr;
        pr.LogicalID = n;
        pr.Definition = QLatin1String(text);
        pr.Save();
    }
    TVenueBackOfficeSource& source = VenueBackOfficeSource();
    auto till = source.TillByLogicalID(7);
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(till->ID, t.ID);
    EXPECT_EQ(till->DB_Password, QStringLiteral("pw"));
    ASSERT_EQ(till->Ports->GetCount(), 1);
    EXPECT_EQ(till->Ports->GetItem(0)->PortType.ID, EncodeRemotePortType({9, 1, 1}));
    // Lookups that find nothing return null instead of an empty object. LogicalID 7 and the row ID
    // are separate keys, each with its own lookup.
    EXPECT_EQ(source.TillByLogicalID(8), nullptr);
    EXPECT_EQ(source.TillByID(t.ID)->LogicalID, 7);
    // Takes two steps: till number 7 leads to the till, whose Location.ID leads to the saved
    // location.
    auto location = source.LocationOfTill(7);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->HeaderText, QStringLiteral("Terrace bar"));
    EXPECT_EQ(source.LocationByID(l.ID + 100), nullptr);
    const auto prompts = source.TillPrompts(nullptr);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], (std::pair<int, QByteArray>{3, "Cash"}));
    EXPECT_EQ(prompts[1], (std::pair<int, QByteArray>{12, "Total"}));
}

// Runs every TEST_P above once for each engine in DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, MediaMessagesTest, DB_ENGINES);

} // namespace
} // namespace venuetest
