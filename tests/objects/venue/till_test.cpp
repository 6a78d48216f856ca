#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/till.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/tillversion.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

TEST(TillVersion, ShownWithSuffixLetterOrBuildNumber) {
    const struct { uint32_t version; const char* shown; } cases[] = {
        {1234, "12.34"},
        {(97u << 16) | 1234, "12.34a"},
        {(20305u << 16) | 1234, "2.03.05(12.34)"},
        {5, ".05"},
        {0, ".00"},
        {(10000u << 16) | 100, "1.00.00(1.00)"},
        // Every bit set: build 65535 and version 655.35.
        {0xFFFFFFFFu, "6.55.35(655.35)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TillVersionDisplayString(int32_t(c.version)), QString::fromLatin1(c.shown)) << c.version;
    const TTillVersion v{1234, 20305};
    EXPECT_EQ(DecodeTillVersion(EncodeTillVersion(v)).high, 20305);
}

TEST(PortTypeID, RemoteTillFormPacksTillKindAndPort) {
    const int32_t id = EncodeRemotePortType({7, 9, 2});
    EXPECT_EQ(uint32_t(id), 0x02090007u);
    const TRemotePortType back = DecodeRemotePortType(id);
    EXPECT_EQ(back.tillLogicalID, 7);
    EXPECT_EQ(back.kind, 9);
    EXPECT_EQ(back.portNumber, 2);
    EXPECT_EQ(DecodeRemotePortType(int32_t(0xFF000000u)).portNumber, 255);
    EXPECT_EQ(uint32_t(WithPortTypeTillNumber(id, 12)), 0x0209000Cu);
    EXPECT_FALSE(IsRemoteTillPort(4, kFivePortTerminalType));
    EXPECT_TRUE(IsRemoteTillPort(4, 1));
    EXPECT_TRUE(IsRemoteTillPort(5, kFivePortTerminalType));
}

class TillTest : public VenueTest {
protected:
    // Rows of the queue: kind, payload, priority, till, in queue order.
    struct Row {
        qint32 till, kind, priority;
        QByteArray payload;
    };
    std::vector<Row> queue() {
        TmgrTillUpdate rows;
        rows.LoadFromReferenceFlag = false;
        rows.Load();
        std::vector<Row> out;
        auto g = rows.LockList();
        for (const auto& o : rows.GetList()) {
            auto* u = static_cast<TTillUpdate*>(o.get());
            out.push_back({u->Till.ID, u->UpdateTypeID, u->Priority, u->IDList});
        }
        return out;
    }
    std::unique_ptr<TTill> storeTill(int logicalID, int terminalType = 1, int locationID = 0) {
        auto t = std::make_unique<TTill>();
        t->LogicalID = logicalID;
        t->Description = QStringLiteral("Till %1").arg(logicalID);
        t->TerminalType.ID = terminalType;
        t->Location.ID = locationID;
        t->Save();
        EXPECT_TRUE(t->DB->IsLoaded());
        return t;
    }
    void addPort(TTill& t, int number, int portType) {
        t.ActivateSubjects(true, false);
        TTillPort* p = t.Ports->Add();
        p->PortNumber = number;
        p->PortType.ID = portType;
        p->ListPosition = t.Ports->GetCount();
    }
};

TEST_P(TillTest, TillRecordWithPortsAndCredentialsReadsBackAsStored) {
    TTill t;
    t.LogicalID = 12;
    t.Description = QStringLiteral("  Front bar's  ");
    t.Version = int32_t(0xFFFFFFFFu);
    t.SetJournalModeAsInteger(2);
    t.SetSleepModeAsInteger(2); // out of range: kept
    t.DB_Password = QStringLiteral("db'pass");
    t.FTP_Password = QStringLiteral("ftp pass");
    t.RAMFile = QStringLiteral("ram.bin");
    addPort(t, 1, 9);
    addPort(t, 5, EncodeRemotePortType({3, 1, 255}));
    t.Save();
    ASSERT_GT(t.ID, 0);

    TTill back;
    back.LoadFromReferenceFlag = false;
    back.LogicalID = 12;
    back.MatchByKey = true;
    back.Load();
    back.ActivateSubjects(true, true);
    EXPECT_EQ(back.ID, t.ID);
    EXPECT_EQ(back.Description, QStringLiteral("Front bar's"));
    EXPECT_EQ(back.DisplayString(), QStringLiteral("Front bar's"));
    EXPECT_EQ(uint32_t(back.Version), 0xFFFFFFFFu);
    EXPECT_EQ(back.JournalMode, jmAuto);
    EXPECT_EQ(back.SleepMode, smOff);
    EXPECT_EQ(back.DB_Password, QStringLiteral("db'pass"));
    EXPECT_EQ(back.FTP_Password, QStringLiteral("ftp pass"));
    ASSERT_EQ(back.Ports->GetCount(), 2);
    EXPECT_EQ(back.Ports->GetItem(1)->PortNumber, 5);
    EXPECT_EQ(DecodeRemotePortType(back.Ports->GetItem(1)->PortType.ID).portNumber, 255);
    EXPECT_EQ(back.Ports->GetItem(1)->TillID, t.ID);
}

TEST_P(TillTest, KeypadIsLoadedWhenAskedAndItsIDSurvivesListsCopiesAndSaves) {
    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (61, 1, 'Bar pad', 1)"));
    Exec(QStringLiteral("insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (62, 2, 'Door pad', 1)"));
    auto stored = storeTill(21);
    TKeypad chosen;
    chosen.ID = 61;
    stored->SetKeypad(chosen);
    stored->SetChanged();
    stored->Save();

    TmgrTill list;
    list.LoadFromReferenceFlag = false;
    list.Load();
    ASSERT_EQ(list.GetCount(), 1);
    TTill* listed = list.GetItem(0);
    EXPECT_EQ(listed->KeypadID(), 61);

    // A copy of a till whose keypad was never asked for keeps the ID, and
    // its keypad loads from it.
    TTill copy;
    copy.Assign(listed);
    EXPECT_EQ(copy.KeypadID(), 61);
    EXPECT_EQ(copy.GetKeypad().Description, QStringLiteral("Bar pad"));

    // The keypad asked for is the one saved; a copy takes the loaded keypad,
    // and copying a till without one over it leaves only that till's ID.
    TKeypad& pad = listed->GetKeypad();
    EXPECT_EQ(pad.Description, QStringLiteral("Bar pad"));
    pad.ID = 62;
    listed->SetChanged();
    listed->Save();
    EXPECT_EQ(Number(QStringLiteral("select KeypadID from tblTill where ID = %1").arg(listed->ID)), 62);
    TTill other;
    other.Assign(listed);
    EXPECT_EQ(other.GetKeypad().ID, 62);
    TTill bare;
    bare.ID = listed->ID;
    other.Assign(&bare);
    EXPECT_EQ(other.KeypadID(), 0);
    EXPECT_TRUE(other.GetKeypad().Description.isEmpty());

    // Clearing the till keeps a keypad already handed out, cleared.
    listed->Clear();
    EXPECT_EQ(listed->KeypadID(), 0);
    EXPECT_EQ(&listed->GetKeypad(), &pad);
    EXPECT_EQ(pad.ID, 0);
}

// A till load reads the same columns of every row by their places in the
// result. Rows of results whose columns come in other orders and spellings,
// read in turns on one thread, each give their own row's values, and a
// result without a column the till reads is refused as before.
TEST_P(TillTest, RowsOfResultsInOtherColumnOrdersEachReadTheirOwnColumns) {
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, RAMFile) "
                            "values (%1, %2, 'Till %1', %3, %4, %5, 'ram%1.bin')")
                 .arg(i)
                 .arg(10 + i)
                 .arg(20 + i)
                 .arg(30 + i)
                 .arg(40 + i));
    TTill probe;
    framework::bo::TSQLStrings columns;
    probe.DB->SetFieldStrings(columns);
    QStringList backward;
    for (auto it = columns.Lines.rbegin(); it != columns.Lines.rend(); ++it)
        backward << it->toLower();
    auto* director = framework::db::ApplicationDatasource()->Global();
    const QString forward = QStringLiteral("select ID, ") + columns.Lines.join(QStringLiteral(", ")) +
                            QStringLiteral(" from tblTill where ID = ?");
    const QString reversed = QStringLiteral("select ") + backward.join(QStringLiteral(", ")) +
                             QStringLiteral(", id from tblTill where ID = ?");
    const auto expectTill = [](const TTill& t, int i) {
        EXPECT_EQ(t.ID, i);
        EXPECT_EQ(t.LogicalID, 10 + i);
        EXPECT_EQ(t.Description, QStringLiteral("Till %1").arg(i));
        EXPECT_EQ(t.Location.ID, 20 + i);
        EXPECT_EQ(t.KeypadID(), 30 + i);
        EXPECT_EQ(t.Version, 40 + i);
        EXPECT_EQ(t.RAMFile, QStringLiteral("ram%1.bin").arg(i));
        EXPECT_TRUE(t.DB->IsLoaded());
    };
    for (int i : {1, 3, 2, 2, 1}) {
        for (const QString& sql : {forward, reversed}) {
            SCOPED_TRACE(sql.toStdString() + " " + std::to_string(i));
            auto q = director->Run(sql, {framework::db::SqlInt(i)});
            ASSERT_TRUE(q && q->IsSuccessful());
            ASSERT_FALSE(q->GetEOF());
            TTill t;
            t.DB->LoadObject(*q);
            expectTill(t, i);
        }
    }

    auto narrow = director->Run(QStringLiteral("select ID, LogicalID from tblTill order by ID"));
    ASSERT_TRUE(narrow && narrow->IsSuccessful());
    TTill c;
    EXPECT_THROW(c.DB->LoadObject(*narrow), std::runtime_error);

    // The list reads them as the single loads do.
    TmgrTill list;
    list.LoadFromReferenceFlag = false;
    list.Load();
    ASSERT_EQ(list.GetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectTill(*list.GetItem(k), k + 1);
    }
}

// A till list whose select names the columns backwards, in lower case.
using TBackwardTillDB = TBackwardColumnsDB<TTillDB>;

// A list's load takes each row after the first for a row of the same result
// without comparing its column names again. Lists whose statements name the
// columns in other orders, loaded one after another (their results taking
// one another's place) and between single loads, each read their own
// columns.
TEST_P(TillTest, ListsOfStatementsInOtherColumnOrdersEachReadTheirOwnColumns) {
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, RAMFile, "
                            "DoorDelay) values (%1, %2, 'Till %1', %3, %4, %5, 'ram%1.bin', %6)")
                 .arg(i)
                 .arg(10 + i)
                 .arg(20 + i)
                 .arg(30 + i)
                 .arg(40 + i)
                 .arg(50 + i));
    auto* director = framework::db::ApplicationDatasource()->Global();
    int round = 0;
    for (bool backward : {false, true, true, false, true, false, false, true}) {
        SCOPED_TRACE(std::string(backward ? "backward " : "forward ") + std::to_string(round));
        TmgrTill list;
        list.LoadFromReferenceFlag = false;
        if (backward)
            list.DB = std::make_unique<TBackwardTillDB>(&list);
        list.Load();
        ASSERT_EQ(list.GetCount(), 3);
        for (int k = 0; k < 3; ++k) {
            const TTill& t = *list.GetItem(k);
            const int i = k + 1;
            EXPECT_EQ(t.ID, i);
            EXPECT_EQ(t.LogicalID, 10 + i);
            EXPECT_EQ(t.Description, QStringLiteral("Till %1").arg(i));
            EXPECT_EQ(t.Location.ID, 20 + i);
            EXPECT_EQ(t.KeypadID(), 30 + i);
            EXPECT_EQ(t.Version, 40 + i);
            EXPECT_EQ(t.RAMFile, QStringLiteral("ram%1.bin").arg(i));
            EXPECT_EQ(t.DoorDelay, 50 + i);
            EXPECT_TRUE(t.DB->IsLoaded());
        }
        if (++round != 4)
            continue;
        // A single load of a narrower result in between.
        auto q = director->Run(QStringLiteral("select DoorDelay, ID, LogicalID, Version, LocationID, Description, "
                                              "KeypadID, RAMFile from tblTill where ID = 2"));
        ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
        TTill one;
        EXPECT_THROW(one.DB->LoadObject(*q), std::runtime_error);
    }
}

TEST_P(TillTest, StatementsAsLogsShowThemHideTheTillsPasswords) {
    auto t = storeTill(5);
    t->DB_Password = QStringLiteral("db-s3cret");
    t->FTP_Password = QStringLiteral("ftp-s3cret");
    for (bool insert : {true, false}) {
        TSQLStrings lines;
        if (insert)
            t->DB->GetCreateSQL(lines);
        else
            t->DB->GetUpdateSQL(lines);
        const QString shown = framework::db::MaskSecrets(framework::db::RenderStatement(lines.Text(), lines.Values));
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Till 5"))) << shown.toStdString();
    }
    EXPECT_EQ(t->DisplayString(), QStringLiteral("Till 5"));
}

TEST_P(TillTest, UpdateFlagsQueueTheirKindsAndAreAlwaysCleared) {
    auto a = storeTill(1);
    auto b = storeTill(2);
    a->SendRAMUpdate = true;
    a->SendKeypadUpdate = true;
    a->SetChanged();
    a->Save();
    EXPECT_FALSE(a->SendRAMUpdate);
    EXPECT_FALSE(a->SendKeypadUpdate);
    auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, tuRAMCode);
    EXPECT_EQ(rows[0].till, a->ID);

    Exec(QStringLiteral("delete from tblTillUpdate"));
    a->Snoopy = true;
    a->SendSnoopUpdate = true;
    a->SendTillUpdate = true;
    a->SetChanged();
    a->Save();
    rows = queue();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, tuSnoop);
    EXPECT_EQ(rows[0].payload, QByteArray("1"));
    EXPECT_EQ(rows[0].priority, kSnoopPriority);
    EXPECT_EQ(rows[1].kind, tuTillRecord);

    Exec(QStringLiteral("delete from tblTillUpdate"));
    a->RAMFile = QStringLiteral("new'ram.bin");
    a->SendRAMFileChange = true;
    a->SendToAllTills = true;
    a->SendFullUpdate = true;
    a->SetChanged();
    a->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTill where RAMFile = 'new''ram.bin'")), 2);
    rows = queue();
    ASSERT_EQ(rows.size(), 2u); // kind 18 for both tills
    EXPECT_EQ(rows[0].kind, tuFlagFullUpdates);
    EXPECT_EQ(rows[1].kind, tuFlagFullUpdates);
    EXPECT_FALSE(a->SendToAllTills || a->SendRAMFileChange || a->SendFullUpdate);

    // A till never stored queues nothing and still forgets its requests.
    TTill fresh;
    fresh.SendKeypadUpdate = true;
    fresh.ClearUpdateRequests();
    EXPECT_FALSE(fresh.SendKeypadUpdate);
}

TEST_P(TillTest, GeneratedNumberIsTheLowestFreeAndNeverZeroWhenAllAreTaken) {
    auto t = storeTill(100);
    TTill next;
    EXPECT_TRUE(next.GenerateLogicalID());
    EXPECT_EQ(next.LogicalID, 101);
    Exec(QStringLiteral("insert into tblTill (ID, LogicalID) with recursive n(i) as (select 101 union all select i + 1 "
                        "from n where i < 1000) select i + 5000, i from n"));
    next.LogicalID = 77;
    EXPECT_FALSE(next.GenerateLogicalID());
    EXPECT_EQ(next.LogicalID, 77);
}

TEST_P(TillTest, FilterFormsAndLookUps) {
    auto t1 = storeTill(1);
    auto t2 = storeTill(2);
    auto t3 = storeTill(3, 7);
    auto t9 = storeTill(9, 7);
    TillRef->MarkForReload();
    for (bool fromReference : {true, false}) {
        TmgrTill all;
        all.LoadFromReferenceFlag = fromReference;
        all.Load();
        EXPECT_EQ(all.GetCount(), 4) << fromReference; // a new filter restricts nothing
        TmgrTill cleared;
        cleared.LoadFromReferenceFlag = fromReference;
        cleared.Filter.Clear();
        cleared.Filter.TerminalTypeID = 7;
        cleared.Load();
        ASSERT_EQ(cleared.GetCount(), 1) << fromReference; // 3 left out by the cleared filter
        EXPECT_EQ(cleared.GetItem(0)->LogicalID, 9);
        TmgrTill listed;
        listed.LoadFromReferenceFlag = fromReference;
        listed.Filter.LogicalIDList = QStringLiteral("9,x,-1,1");
        listed.Load();
        EXPECT_EQ(listed.GetCount(), 2) << fromReference;
    }
    // The version criterion is a database one only.
    TmgrTill versions;
    versions.Filter.UseMinimumVersion = true;
    versions.Filter.MinimumVersion = 1;
    versions.Load();
    EXPECT_EQ(versions.GetCount(), 4);
    versions.LoadFromReferenceFlag = false;
    versions.Reload();
    EXPECT_EQ(versions.GetCount(), 0);

    EXPECT_EQ(TillIDListFromLogicalIDList(QStringLiteral("3,99,1")), QStringLiteral("%1,%2").arg(t3->ID).arg(t1->ID));
    EXPECT_TRUE(TillLogicalIDExists(0, 9));
    EXPECT_FALSE(TillLogicalIDExists(t9->ID, 9));
    EXPECT_EQ(TillDescriptionByLogicalID(2), QStringLiteral("Till 2"));
}

TEST_P(TillTest, SwappingPortTypesRepointsTheRemotePortsAndAnswersWhetherBWasNamed) {
    auto a = storeTill(4);
    auto b = storeTill(6);
    auto host = storeTill(8);
    addPort(*host, 5, EncodeRemotePortType({4, 1, 2}));
    host->SetChanged();
    host->Save();
    TillPortRef->MarkForReload();
    EXPECT_FALSE(SwapTillPortType(*a, *b));
    TmgrTillPort ports;
    ports.Filter.Till = host.get();
    ports.Load();
    ASSERT_EQ(ports.GetCount(), 1);
    EXPECT_EQ(uint32_t(ports.GetItem(0)->PortType.ID), uint32_t(EncodeRemotePortType({6, 1, 2})));
}

TEST_P(TillTest, SavingAPortQueuesATillRecordForTheTillsNamingItsTill) {
    auto printerTill = storeTill(4);
    auto host = storeTill(8);
    addPort(*host, 5, EncodeRemotePortType({4, 1, 2}));
    host->SetChanged();
    host->Save();
    Exec(QStringLiteral("delete from tblTillUpdate"));
    TillPortRef->MarkForReload();
    addPort(*printerTill, 1, 1);
    printerTill->SetChanged();
    printerTill->Save();
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, tuTillRecord);
    EXPECT_EQ(rows[0].till, host->ID);
}

TEST_P(TillTest, ReceiptIsCutIntoPrinterRowsThatNeverSplitAnEscape) {
    auto t = storeTill(1);
    const QString text = QString(2500, QLatin1Char('a'));
    TillUpdateSendReceipt(*t, text, false, false, 2);
    auto rows = queue();
    ASSERT_EQ(rows.size(), 3u);
    const int sizes[] = {1023, 1023, 454};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].kind, tuPrinterText);
        EXPECT_EQ(rows[i].priority, kReceiptPriority);
        EXPECT_EQ(rows[i].payload, QByteArray("2") + QByteArray(sizes[i], 'a'));
    }
    // Later pieces of digits only go to the text column as any such row
    // does, every piece unflagged, with its creation time, and read back whole.
    Exec(QStringLiteral("delete from tblTillUpdate"));
    TillUpdateSendReceipt(*t, QString(1023, QLatin1Char('a')) + QString(1023, QLatin1Char('7')) + QStringLiteral("42"),
                          false, false, 2);
    rows = queue();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].payload, QByteArray("2") + QByteArray(1023, 'a'));
    EXPECT_EQ(rows[1].payload, QByteArray("2") + QByteArray(1023, '7'));
    EXPECT_EQ(rows[2].payload, QByteArray("242"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where Data = '242' and TillID = %1").arg(t->ID)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where Updating = 'N' and Created is not null "
                                    "and UpdateTypeID = %1")
                         .arg(tuPrinterText)),
              3);

    // Cuts, checked on the built rows.
    const auto cuts = [&](const QString& s) {
        std::vector<qsizetype> out;
        for (auto& r : ReceiptRows(*t, s, 3))
            out.push_back(r->IDList.size() - 1);
        return out;
    };
    QString at1023 = QString(1022, QLatin1Char('b')) + QStringLiteral("\\1B") + QString(10, QLatin1Char('c'));
    EXPECT_EQ(cuts(at1023), (std::vector<qsizetype>{1022, 13}));
    EXPECT_EQ(ReceiptRows(*t, at1023, 3)[1]->IDList.left(2), QByteArray("3\\"));
    QString at1022 = QString(1021, QLatin1Char('b')) + QStringLiteral("\\1B") + QString(10, QLatin1Char('c'));
    EXPECT_EQ(cuts(at1022), (std::vector<qsizetype>{1021, 13}));
    EXPECT_TRUE(cuts(QString()).empty());
    EXPECT_TRUE(cuts(QString(1023, QLatin1Char('d'))) == (std::vector<qsizetype>{1023}));
    // A lone backslash at the end and a 1 MB text.
    EXPECT_EQ(cuts(QStringLiteral("abc\\")), (std::vector<qsizetype>{4}));
    EXPECT_EQ(ReceiptRows(*t, QString(1 << 20, QLatin1Char('e')), 1).size(), size_t((1 << 20) / 1023 + 1));

    // A printer the till cannot name queues nothing and says so.
    EXPECT_TRUE(ReceiptRows(*t, QStringLiteral("x"), 12).empty());
    EXPECT_TRUE(ReceiptRows(*t, QStringLiteral("x"), -1).empty());
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("printer 12 is not 0 to 9")));
}

TEST_P(TillTest, PortSearchFindsLocalAndRemotePrintersAndSkipsMissingTills) {
    auto remote = storeTill(7);
    auto seven = storeTill(1, kFivePortTerminalType);
    addPort(*seven, 4, 9);                                 // local on terminal type 7
    addPort(*seven, 5, EncodeRemotePortType({7, 1, 3}));  // remote: till 7's printer 3
    addPort(*seven, 6, EncodeRemotePortType({55, 9, 1})); // remote: no till 55
    seven->SetChanged();
    seven->Save();
    auto other = storeTill(2, 1);
    addPort(*other, 4, EncodeRemotePortType({7, 9, 4})); // port 4 is remote here
    other->SetChanged();
    other->Save();
    TillRef->MarkForReload();
    Exec(QStringLiteral("delete from tblTillUpdate"));

    TillUpdateSendReceipt(*seven, QStringLiteral("hi"), true, false, 0);
    auto rows = queue();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].till, seven->ID);
    EXPECT_EQ(rows[0].payload, QByteArray("4hi"));
    EXPECT_EQ(rows[1].till, remote->ID);
    EXPECT_EQ(rows[1].payload, QByteArray("3hi"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 0")), 0);
    EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QStringLiteral("no till 55")));

    Exec(QStringLiteral("delete from tblTillUpdate"));
    TillUpdateSendReceipt(*seven, QStringLiteral("hi"), true, true, 0);
    EXPECT_EQ(queue().size(), 1u);

    Exec(QStringLiteral("delete from tblTillUpdate"));
    TillUpdateSendReceipt(*other, QStringLiteral("yo"), true, false, 0);
    rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].till, remote->ID);
    EXPECT_EQ(rows[0].payload, QByteArray("4yo"));
}

TEST_P(TillTest, DecodedPrinterCodesSurviveTheQueueByteForByte) {
    auto t = storeTill(1);
    QString all;
    for (int c = 0; c < 256; ++c)
        all += QLatin1Char('\\') + QString::number(c, 16).rightJustified(2, QLatin1Char('0'));
    const QString decoded = GetPrinterExcapeCharacterText(all);
    ASSERT_EQ(decoded.size(), 258);
    TillUpdateSendReceipt(*t, decoded, false, false, 1);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    QByteArray expected("1");
    for (int c = 0; c < 256; ++c)
        expected += char(c);
    expected += "\r\n";
    EXPECT_EQ(rows[0].payload, expected);
}

TEST(PrinterEscapes, HexPairsBecomeCharactersAndLinesEndInCrLf) {
    const auto bytes = [](const QString& s) { return s.toLatin1(); };
    EXPECT_EQ(bytes(GetPrinterExcapeCharacterText(QStringLiteral("\\1B\\21\\10"))), QByteArray("\x1B\x21\x10\r\n"));
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("\\41")), QStringLiteral("A\r\n"));
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("\\ZZ")), QStringLiteral("\\ZZ\r\n"));
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("\\G1")), QStringLiteral("\\G1\r\n"));
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("a\\")), QStringLiteral("a\\\r\n"));
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("a\\4\rb\nc\r\n")), QStringLiteral("a\\4\r\nb\r\nc\r\n"));
    // An escape does not reach across a line break.
    EXPECT_EQ(GetPrinterExcapeCharacterText(QStringLiteral("\\4\n1")), QStringLiteral("\\4\r\n1\r\n"));
}

TEST_P(TillTest, QueueReadsPriorityFirstAndFiltersAlikeInBothForms) {
    auto t = storeTill(1);
    auto* ds = framework::db::ApplicationDatasource();
    ds->StoredProc_sp_tblTillUpdate_AddTill(t->ID, 5, QStringLiteral("1,2"));
    ds->StoredProc_sp_tblTillUpdate_AddTill_Priority(t->ID, 6, QString(), 100);
    ds->StoredProc_sp_tblTillUpdate_AddTill_Priority(t->ID, 7, QString(), 150);
    Exec(QStringLiteral("update tblTillUpdate set Updating = 'Y' where UpdateTypeID = 7"));
    ds->StoredProc_sp_tblTillUpdate_AddTill_Priority(t->ID, 8, QString(), 120);
    TillUpdateRef->MarkForReload();
    for (bool fromReference : {false, true}) {
        TmgrTillUpdate m;
        m.LoadFromReferenceFlag = fromReference;
        m.Filter.Updating = bfFilterNo;
        m.Filter.MinimumPriority = 100;
        m.Load();
        m.SortByPriorityDesc();
        ASSERT_EQ(m.GetCount(), 2) << fromReference;
        EXPECT_EQ(m.GetItem(0)->UpdateTypeID, 8);
        EXPECT_EQ(m.GetItem(1)->UpdateTypeID, 6);
    }
    TmgrTillUpdate top;
    top.LoadFromReferenceFlag = false;
    top.Filter.TopCount = 1;
    top.Load();
    ASSERT_EQ(top.GetCount(), 1);
    EXPECT_EQ(top.GetItem(0)->UpdateTypeID, 7);
    EXPECT_EQ(queue().back().payload, QByteArray("1,2"));
    EXPECT_EQ(queue().back().kind, 5);
}

INSTANTIATE_TEST_SUITE_P(Engines, TillTest, DB_ENGINES);

} // namespace
} // namespace venuetest
