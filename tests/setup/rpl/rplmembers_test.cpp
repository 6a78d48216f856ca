// The member lines over the customer store and the member index: account and
// loyalty parts of one record, balance overrides, part deletions, the export
// byte for byte, a round trip and bad lines.
#include "tests/setup/rpl/rplfixture.h"

#include "setup/rpl/rplexport.h"
#include "tillstore/hashstruct.h"
#include "tillstore/staffrecords.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::CustomerStruct;

namespace {

// Lines go in through runFile, and the checks read the customer store and the member index of the
// one RecordStores instance. What one runFile stores is still there for the next, so the steps
// inside a test build on each other.
class RplMemberTest : public RplRunTest {
protected:
    tillstore::ListStruct& customers() { return tillstore::RecordStores::instance()->customers(); }
    tillstore::HashStruct& index() { return tillstore::RecordStores::instance()->memberIndex(); }
    // The customer of a member number, through the index.
    const uint8_t* member(uint32_t id) {
        // Lookup gives a record number, with 0 for a member that is not indexed; 0 becomes null
        // here. A non-null result therefore shows that both the index entry and the record exist.
        const uint16_t n = index().Lookup(id);
        return n ? customers().FindRecord(n) : nullptr;
    }
    // ByteView takes a pointer to writable bytes, hence the cast. Pass no null from member(): the
    // view is built without a check.
    CustomerStruct view(const uint8_t* r) {
        return CustomerStruct(platform::ByteView(const_cast<uint8_t*>(r), CustomerStruct::Size));
    }
    std::string exported() {
        // The value-initialised sections are all off, so the export holds just the section
        // switched on next. Each piece of the split still ends in the carriage return of its line;
        // chopped(1) drops it, which lets the expected texts use a plain newline.
        RplSections s{};
        s[SectionMember] = true;
        QByteArray out;
        for (const QByteArray& l : BuildRPLExport(s).split('\n'))
            if (l.startsWith("eA") || l.startsWith("eM")) out += l.chopped(1) + '\n';
        return out.toStdString();
    }
    QByteArray recordBytes() {
        QByteArray out;
        int32_t cursor;
        // Records are joined in the order of the store's cursor, so comparing two results checks
        // the order of the records as well as their bytes.
        customers().First(cursor);
        while (uint8_t* r = customers().Next(cursor)) out += QByteArray(reinterpret_cast<char*>(r), CustomerStruct::Size);
        return out;
    }
    static qsizetype firstDifference(const QByteArray& a, const QByteArray& b) {
        // Runs to the longer length, so a missing tail counts as a difference: "abc" against
        // "abcd" gives 3. The result is -1 only when both are equal.
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i]) return i;
        return -1;
    }
    void clearFlags() {
        // Clears the update word and the first pending entry, so that a flag seen afterwards comes
        // from the next run.
        for (uint16_t id : {11, 12, 13}) {
            till(id).setUpdate(tillstore::ukMembers, 0);
            till(id).setPending(tillstore::TillStruct::PendingMembers, 0, 0);
        }
    }
};

} // namespace

TEST_F(RplMemberTest, AccountAndLoyaltyLinesShareOneRecordAndExportByteForByte) {
    runFile("eA, 1001, \"Smith\", 12.50, 100.00\n");
    ASSERT_NE(member(1001), nullptr);
    EXPECT_EQ(view(member(1001)).accountHolder(), 1);
    EXPECT_EQ(view(member(1001)).loyaltyMember(), 0);
    // Amounts are held in hundredths: 12.50 is stored as 1250, and the limit 100.00 as 10000.
    EXPECT_EQ(view(member(1001)).accountBalance(), 1250);
    EXPECT_TRUE(journalled().filter(QStringLiteral("balance override")).isEmpty()) << "a new account";
    EXPECT_EQ(till(11).update(tillstore::ukMembers), 1);
    EXPECT_EQ(till(11).pending(tillstore::TillStruct::PendingMembers, 0), 1001);

    // The account line gives no limit, so 10000 must survive. In the loyalty line the field before
    // the address is left empty, and \2C stands for a comma that belongs to the text.
    runFile("eA, 1001, \"\", 13.00\neM, 1001, \"\", 4, 12.5, , \"1 Rd\\2C Town\"\n");
    const CustomerStruct c = view(member(1001));
    EXPECT_EQ(c.name(), QStringLiteral("Smith")) << "an empty name keeps the name";
    EXPECT_EQ(c.accountBalance(), 1300);
    EXPECT_EQ(c.accountLimit(), 10000);
    EXPECT_EQ(c.loyaltyMember(), 1);
    EXPECT_EQ(c.memberType(), 4);
    EXPECT_DOUBLE_EQ(c.pointsBalance(), 12.5);
    EXPECT_EQ(c.address(), QStringLiteral("1 Rd, Town"));
    EXPECT_TRUE(journalled().contains(QStringLiteral("Acc balance override, #1001, prev 1250, new 1300")));
    EXPECT_EQ(customers().FindRecord(2), nullptr) << "the loyalty part went into the same record";

    // No line has set the phone numbers, so the expected tail takes them from the record.
    const QString home = c.homePhone(), other = c.otherPhone();
    const std::string tail = ", \"1 Rd\\2C Town\", \"" + home.toStdString() + "\", \"" + other.toStdString() + "\"\n";
    // The number is right-aligned in eight columns, money has two decimals and points have six.
    // Both lines end in the same tail because they are read from one record.
    EXPECT_EQ(exported(), "eA,    1001, \"Smith\", 13.00, 100.00, 255" + tail +
                              "eM,    1001, \"Smith\", 4, 12.500000, 0.000" + tail)
        << "the not-used fields carry the stored values";
}

TEST_F(RplMemberTest, DeleteLinesTakeAwayOnePartAndARecordWithNeitherGoes) {
    // Member 1 has both parts, member 2 just an account and member 3 just the loyalty part.
    runFile("eA, 1, \"Both\", 1\neM, 1, \"\", 1, 5\neA, 2, \"Acc\", 2\neM, 3, \"Loy\", 1, 7\n");
    struct Step {
        QByteArray line;
        bool one, two, three;  // which members are left
    };
    // The steps are cumulative. After dA, 1 member 1 lives on through its loyalty part, so dMA, -1
    // takes away member 2 alone; dM, 1 then removes the last part of member 1. An eML line without
    // further fields leaves member 3 in place.
    const Step steps[] = {
        {"dA, 99\n", true, true, true},
        {"dA, 1\n", true, true, true},
        {"dMA, -1\n", true, false, true},
        {"dM, 1\n", false, false, true},
        {"eML, 3\n", false, false, true},
        {"dML, 3\n", false, false, false},
    };
    for (const Step& s : steps) {
        runFile(s.line);
        EXPECT_EQ(member(1) != nullptr, s.one) << s.line.constData();
        EXPECT_EQ(member(2) != nullptr, s.two) << s.line.constData();
        EXPECT_EQ(member(3) != nullptr, s.three) << s.line.constData();
    }
    runFile("eA, 1, \"Both\", 1\neM, 1, \"\", 1, 5\ndA, 1\n");
    EXPECT_EQ(view(member(1)).accountHolder(), 0);
    EXPECT_EQ(view(member(1)).loyaltyMember(), 1) << "the loyalty part stays";
    runFile("eA, 20, \"Q\"\n");
    // Member 20 was flagged when it was created. With the flags cleared, the 1 found on till 11
    // can come only from the deletion.
    clearFlags();
    runFile("dMA, 20\n");
    EXPECT_EQ(member(20), nullptr);
    EXPECT_EQ(till(11).update(tillstore::ukMembers), 1) << "a part deletion reaches the tills";
    runFile("eA, 4, \"X\"\ndM, -1\n");
    // Looks at the record itself as well: an emptied index alone would already make member(4)
    // null.
    EXPECT_EQ(customers().FindRecord(1), nullptr);
    EXPECT_EQ(member(4), nullptr) << "a delete-all of either kind takes both parts";
}

TEST_F(RplMemberTest, ExportedMembersReadBackIntoAnEmptyStore) {
    // The values are the ones a text format loses easily: escaped comma, quotes, line break and
    // backslash, a byte above 127, a leading zero in a phone number, negative amounts and the
    // largest member number, 999999999.
    runFile("eA, 5, \"O'Neil\\2C \\22Jo\\22\", -12.34, 500, , \"Flat 1\\0D\\0A\\5C Caf\xE9\", \"0123\", \"+44 7\"\n"
            "eM, 5, \"\", 3, 1.125\n"
            "eM, 999999999, \"Max\", 1000, 0\n"
            "eA, 77, \"Acc\", 0.01, -0.5\n");
    const QByteArray before = recordBytes();
    // Four lines give three records, since both lines for member 5 fill the same one.
    ASSERT_EQ(before.size(), 3 * qsizetype(CustomerStruct::Size));
    EXPECT_EQ(view(member(5)).name(), QStringLiteral("O'Neil, \"Jo\""));
    const std::string file = exported();
    // The store must be empty here, or the import would edit existing records instead of creating
    // them.
    runFile("dA, -1\n");
    EXPECT_TRUE(recordBytes().isEmpty());
    runFile(QByteArray::fromStdString(file));
    EXPECT_EQ(firstDifference(recordBytes(), before), -1);

    clearFlags();
    // With the setting at 1 the unchanged members leave the cleared word at 0. The same file is
    // then read with the setting at 0, and because the word was still 0, the later 1 belongs to
    // that last run.
    tillstore::SystemSettings().setTillSideMemberPoints(1);
    runFile(QByteArray::fromStdString(file));
    EXPECT_EQ(till(11).update(tillstore::ukMembers), 0) << "unchanged members are skipped";
    tillstore::SystemSettings().setTillSideMemberPoints(0);
    runFile(QByteArray::fromStdString(file));
    EXPECT_EQ(till(11).update(tillstore::ukMembers), 1) << "and sent again otherwise";
    EXPECT_EQ(firstDifference(recordBytes(), before), -1);
}

TEST_F(RplMemberTest, BadMemberLinesNameTheirLineAndStoreNothing) {
    runFile("eA, 8, \"Keep\", 1\n");
    const QByteArray kept = recordBytes();
    struct Case {
        QByteArray line;
        QString message;
    };
    // Numbers outside 1 to 999999999 are refused. In the last two cases the bad field comes last,
    // after good ones, so a line applied field by field would show up as a changed record 8 or a
    // new member 9.
    const Case cases[] = {
        {"eA, 0, \"X\"\n", QStringLiteral("Invalid Member ID: #1")},
        {"eM, 1000000000, \"X\"\n", QStringLiteral("Invalid Member ID: #1")},
        {"eA, -1, \"X\"\n", QStringLiteral("Invalid Member ID: #1")},
        {"dMA, 0\n", QStringLiteral("Invalid Member ID: #1")},
        {"eA, x\n", QStringLiteral("Invalid Line Format: #1")},
        {"eA, 9, Nine\n", QStringLiteral("Invalid Line Format: #1")},
        {"eA, 9, \"Nine\", 1, 2, 0, \"A\", \"B\", C\n", QStringLiteral("Invalid Line Format: #1")},
        {"eM, 8, \"Keep\", 1, 2, 0, \"A\", B\n", QStringLiteral("Invalid Line Format: #1")},
    };
    for (const Case& k : cases) {
        // The cases share their message texts, so one left from an earlier case would satisfy the
        // check.
        lines.clear();
        runFile(k.line);
        EXPECT_TRUE(journalled().contains(k.message)) << k.line.constData() << journalled().join('\n').toStdString();
        EXPECT_EQ(recordBytes(), kept) << k.line.constData();
        EXPECT_EQ(index().Lookup(9), 0) << k.line.constData();
    }
    runFile("eA, 9, \"Nine\"\n");
    EXPECT_NE(member(9), nullptr) << "a correct line after a malformed one creates the member";
    EXPECT_EQ(recordBytes().left(CustomerStruct::Size), kept);
}

TEST_F(RplMemberTest, AFullStoreRefusesNewMembersButKeepsEditingAndDeleting) {
    runFile("eA, 8, \"Keep\", 1\n");
    tillstore::Record<CustomerStruct> filler;
    // Record 1 belongs to member 8; the fillers take 2 to 19999, put straight into the store
    // instead of through member lines.
    for (uint16_t n = 2; n < 20000; ++n) {
        filler.Clear();
        filler.setNumber(n);
        customers().PutRecord(n, filler.data(), 0, CustomerStruct::Size);
    }
    lines.clear();
    // The refused first line must not end the run: the second still edits member 8, whose balance
    // becomes 200.
    runFile("eA, 9, \"New\"\neA, 8, \"\", 2\n");
    EXPECT_TRUE(journalled().contains(QStringLiteral("Member Buffer Exceeded #1")));
    EXPECT_EQ(member(9), nullptr);
    EXPECT_EQ(view(member(8)).accountBalance(), 200);
    // The order matters: the deletion frees the record that the next line of the same run needs.
    runFile("dA, 8\neA, 9, \"New\"\n");
    EXPECT_EQ(member(8), nullptr);
    EXPECT_NE(member(9), nullptr) << "the freed record is used";
}
