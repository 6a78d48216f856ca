// The clerk line over a local Clerks table: fields stored, the till flag of a
// change, the export byte for byte, a round trip and bad lines.
#include "tests/setup/rpl/rplfixture.h"

#include <QDateTime>

#include "localdb/tabledefs.h"
#include "platform/localtables.h"
#include "setup/rpl/rplexport.h"
#include "tillstore/clerkclock.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;

namespace {

// The braces switch every section off first, so the export holds no other section than the clerks.
RplSections clerksOnly() {
    RplSections s{};
    s[SectionClerk] = true;
    return s;
}

class RplClerkTest : public RplRunTest {
protected:
    // The database goes into the fixture's home folder, which exists by now because the base class
    // is constructed first. The table must be created before the first line is run against it.
    RplClerkTest() : db(QStringLiteral("clerks"), home.path()) {
        platform::LocalTable t(db, QStringLiteral("Clerks"));
        t.fieldDefs = localdb::NewTableFields(*localdb::FindTableDefinition(QStringLiteral("Clerks")));
        t.createTable();
        tillstore::SetClerkDatabase(&db);
    }
    // Takes the pointer back while db still exists; members are destroyed only after this body has
    // run.
    ~RplClerkTest() override { tillstore::SetClerkDatabase(nullptr); }

    // The columns a C line carries, one text per row in ID order.
    QStringList rows() {
        QStringList out;
        platform::LocalQuery q(db);
        q.add(QStringLiteral("select ID, Name, Address, PhoneH, PhoneW, Type, Password from Clerks order by ID"));
        q.Open();
        while (!q.eof()) {
            QStringList r;
            for (int i = 0; i < 7; ++i) r << q.field(i).toString();
            out << r.join(QLatin1Char('|'));
            q.Next();
        }
        q.Close();
        return out;
    }
    // Latin-1 for readable failures; the bytes are compared one to one.
    std::string exported() {
        // Keeps the clerk lines alone. split removes the '\n' and chopped(1) one more character
        // before it, so the expected texts in the tests end in a plain '\n'.
        const QByteArray file = BuildRPLExport(clerksOnly());
        QByteArray out;
        for (const QByteArray& l : file.split('\n'))
            if (l.startsWith("eC")) out += l.chopped(1) + '\n';
        return out.toStdString();
    }
    void clearFlags() {
        // Resets the tills, so that a flag seen after the next run can only come from that run.
        for (uint16_t id : {11, 12, 13}) {
            till(id).setUpdate(tillstore::ukClerks, 0);
            till(id).setPending(tillstore::TillStruct::PendingClerks, 0, 0);
        }
    }

    platform::LocalDatabase db;
};

} // namespace

TEST_F(RplClerkTest, ClerkLineStoresItsFieldsFlagsTheTillsAndExportsByteForByte) {
    // The blanks around the name are dropped on import: the stored name is "Anna".
    runFile("eC, 7, \"  Anna  \", \"1 High St\", \"5550101\", \"5550102\", 3, 1234\n");
    EXPECT_EQ(rows(), QStringList{QStringLiteral("7|Anna|1 High St|5550101|5550102|3|1234")});
    EXPECT_EQ(till(11).update(tillstore::ukClerks), 1);
    // The first pending slot names the changed clerk, here ID 7.
    EXPECT_EQ(till(12).pending(tillstore::TillStruct::PendingClerks, 0), 7);
    {
        platform::LocalQuery q(db);
        q.add(QStringLiteral("select Mode from Clerks where ID = 7"));
        q.Open();
        EXPECT_EQ(q.field(0).toInt(), -1) << "a new clerk starts from the clerk defaults";
        q.Close();
    }
    // The date of birth is exported and never imported.
    db.exec(QStringLiteral("update Clerks set DOB = ? where ID = 7"),
            {platform::timestampText(QDateTime(QDate(1980, 2, 29), QTime(0, 0)))});
    // The date of birth ends the line as day, month and year without leading zeros: 29, 2, 1980.
    const std::string expected = "eC,    7, \"Anna\", \"1 High St\", \"5550101\", \"5550102\", 3, 1234, 29, 2, 1980\n";
    EXPECT_EQ(exported(), expected);

    clearFlags();
    // Empty fields keep what is stored. 10000000 is one above 9999999, which the round trip below
    // accepts, and the date at the end is not taken over. The row therefore stays as it was and
    // the export is unchanged.
    runFile("eC, 7, \"Anna\", , , , , 10000000, 1, 1, 2001\n");
    EXPECT_EQ(rows(), QStringList{QStringLiteral("7|Anna|1 High St|5550101|5550102|3|1234")})
        << "a password over the maximum leaves the stored one";
    EXPECT_EQ(till(11).update(tillstore::ukClerks), 0) << "a line that changes nothing flags no till";
    EXPECT_EQ(exported(), expected);
}

TEST_F(RplClerkTest, ExportedClerksReadBackIntoAnEmptyTable) {
    // Characters that would break a line are written as a backslash and two hex digits: \2C is a
    // comma, \0D\0A a line break, \22 a quote and \5C the backslash itself. The bytes \xE9 are
    // Latin-1 for an accented e and stand unescaped.
    runFile("eC, 1, \"Bob\\2C Jr\", \"Flat 2\\0D\\0A\\22Rose\\22 Court\", \"a\\5Cb\", \"\", 20000, 9999999\n"
            "eC, 60000, \"Z\xE9lie\", \"Caf\xE9 \\2C Bar\", \"+44\", \"0\", 0, 0\n"
            "eC, 12, \"\", \"\", \"\", \"\", 5, 77\n");
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);
    EXPECT_TRUE(before[0].startsWith(QStringLiteral("1|Bob, Jr|Flat 2\r\n\"Rose\" Court|a\\b||20000|9999999")));
    // The rows come in ID order and not in file order, so clerk 12 stands before clerk 60000.
    EXPECT_EQ(before[1], QStringLiteral("12|||||5|77"));
    EXPECT_EQ(before[2], QStringLiteral("60000|Z\u00e9lie|Caf\u00e9 , Bar|+44|0|0|0"));
    const QByteArray file = BuildRPLExport(clerksOnly());
    // ID -1 deletes all clerks. The table has to be empty here, or rows left over could hide a
    // line that was not read back.
    runFile("dC, -1\n");
    EXPECT_TRUE(rows().isEmpty());
    runFile(file);
    EXPECT_EQ(rows(), before);
}

TEST_F(RplClerkTest, BadClerkLinesNameTheirLineAndStoreNothing) {
    // One good clerk is stored first, so each bad line can be shown to leave existing data alone
    // as well as to add nothing.
    runFile("eC, 3, \"Keep\", \"A\", \"B\", \"C\", 1, 2\n");
    struct Case {
        QByteArray line;
        QString message;
    };
    // IDs 0, -1 and 60001 are numbers outside the range, whose top 60000 is accepted above. An ID
    // that is no number, or a text without quotes, is a format error instead. Each run has a
    // single line, hence #1.
    const Case cases[] = {
        {"eC, 0, \"X\"\n", QStringLiteral("Invalid Clerk ID: #1")},
        {"eC, 60001, \"X\"\n", QStringLiteral("Invalid Clerk ID: #1")},
        {"eC, -1, \"X\"\n", QStringLiteral("Invalid Clerk ID: #1")},
        {"eC, x\n", QStringLiteral("Invalid Line Format: #1")},
        {"eC, 9, Nine\n", QStringLiteral("Invalid Line Format: #1")},
        {"eC, 9, \"Nine\", \"A\", B\n", QStringLiteral("Invalid Line Format: #1")},
    };
    for (const Case& k : cases) {
        // Drops the messages of the case before, so a match can only come from this line.
        lines.clear();
        runFile(k.line);
        EXPECT_TRUE(journalled().contains(k.message)) << k.line.constData() << journalled().join('\n').toStdString();
        EXPECT_EQ(rows(), QStringList{QStringLiteral("3|Keep|A|B|C|1|2")}) << k.line.constData();
    }
    // Clerk 4 does not exist; deleting it must not keep the next line from deleting clerk 3.
    runFile("dC, 4\ndC, 3\n");
    EXPECT_TRUE(rows().isEmpty());
}
