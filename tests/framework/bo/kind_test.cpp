// Kinds declared by their columns: the statements, the bound values and
// their rules, the read of rows by place in any column order, Assign and
// Clear, the table the set-up step makes, the manager's copy out of its
// reference, on SQLite and PostgreSQL.
#include <algorithm>
#include <array>
#include <tuple>

#include <gtest/gtest.h>

#include <limits>

#include "framework/bo/kind.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "framework/db/sqlvalue.h"
#include "tests/framework/bo/bofixture.h"

using namespace framework::bo;
using namespace framework::db;

namespace {

const QString kDeclaredTable = QStringLiteral("tblDeclared");

// The order counts: the ordinals 0 to 2 are stored as numbers by TDeclared, and TRequested uses
// them as positions in its string of letters.
enum TShade : uint8_t { shNone, shLight, shDark };

// Named ahead of its definition so that the alias for its database companion can be formed before
// the class is complete.
class TDeclared;
using TDeclaredDB = TKindDB<TDeclared>;

// Has a member for each sort of column the declaration knows, and two that test its edges: Busy is
// read from an expression and never written, and Touched has no column, so Assign and Clear reach
// it only through the two overrides.
class TDeclared : public TKindObject<TDeclared> {
public:
    static const TKindDecl<TDeclared>& Kind();
    TDeclared() : TKindObject(nullptr) {}
    qint32 LogicalID = 0;
    QString Name;
    double Amount = 0;
    double When = 0;
    bool Active = false;
    qint64 Big = 0;
    QString Password;
    TShade Shade = shNone;
    botest::TSample Sample;
    QString Note;
    bool Busy = false; // computed
    int Touched = 0;   // not a column

protected:
    void AssignRest(const TDeclared& s) override { Touched = s.Touched; }
    void ClearRest() override { Touched = 0; }
};

const TKindDecl<TDeclared>& TDeclared::Kind() {
    using D = TDeclared;
    // Built on the first call and shared by all objects. The column order here is the order of the
    // field list and of the bound values. Code stands in the second part because only the table
    // has it; LogicalID is the unique column. With deletedByCode an audit delete writes 'DELETED'
    // into Code.
    static const TKindDecl<D> k{kDeclaredTable,
                                {Column<&D::LogicalID>("LogicalID"), Column<&D::Name>("Name", 40, crTrimBlanks),
                                 Column<&D::Amount>("Amount", 0, crHundredths),
                                 Column<&D::When>("WhenDone", 0, crPlain, TColumnKind::DateTime),
                                 Column<&D::Active>("Active"), Column<&D::Big>("Big"),
                                 Column<&D::Password>("Password", 50, crSecret), Choice<&D::Shade, 2>("ShadeID"),
                                 Reference<&D::Sample>("SampleID"), Column<&D::Note>("Note", 80),
                                 Computed<&D::Busy>("Busy", "case when LogicalID > 5 then 'Y' else 'N' end as Busy")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 20}}, QStringLiteral("LogicalID")},
                                {.deletedByCode = true}};
    return k;
}

// AtLeast decides which objects Matches lets in, and added counts the rows that really joined the
// list; with the default of 0 all rows made by fill pass.
class TmgrDeclared : public TKindManager<TDeclared> {
public:
    TmgrDeclared() : TKindManager(nullptr) {}
    qint32 AtLeast = 0;
    int added = 0;

protected:
    // Each row reads the computed columns when its list does.
    void Added(TDeclared& d) override {
        ++added;
        d.KindDB().WithComputed = KindDB().WithComputed;
    }
    bool Matches(const TDeclared& d) const override { return d.LogicalID >= AtLeast; }
};

// The same kind whose selects name the columns backwards, in lower case.
class TBackwardDeclaredDB : public TDeclaredDB {
public:
    using TDeclaredDB::TDeclaredDB;
    void SetFieldStrings(TSQLStrings& lines) override {
        TDeclaredDB::SetFieldStrings(lines);
        // Only the select may be turned round. For an insert or update the names must stay in the
        // order of the bound values, or values would land in the wrong columns.
        if (!selecting_)
            return;
        QStringList reversed;
        for (const QString& l : lines.Lines)
            reversed.prepend(l.toLower());
        // The lower case reaches the computed expression too, so it yields 'y' or 'n'. The rows
        // read this way have a LogicalID of at most 3 and so get 'n'.
        lines.Lines = reversed;
    }
};

// The values are chosen so that each rule shows. For i = 3: blanks around the name, 4.006 to be
// rounded, a number too large for 32 bits, the flag set because 3 is odd, and shade 3 % 3 = 0.
void fill(TDeclared& d, int i) {
    d.LogicalID = i;
    d.Name = QStringLiteral("  Name %1 ").arg(i);
    d.Amount = 1.006 + i;
    d.When = 45000.25 + i;
    d.Active = i % 2 == 1;
    d.Big = 5000000000LL + i;
    d.Password = QStringLiteral("pw%1").arg(i);
    d.Shade = TShade(i % 3);
    d.Sample.ID = 70 + i;
    d.Note = QStringLiteral("note %1").arg(i);
}

// What fill's values look like after a trip through the table: the name has lost its outer blanks
// and the amount is rounded, so 1.006 + i comes back as 1.01 + i. The other members must match
// what fill set.
void expectStored(const TDeclared& d, int i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.LogicalID, i);
    EXPECT_EQ(d.Name, QStringLiteral("Name %1").arg(i));
    EXPECT_NEAR(d.Amount, 1.01 + i, 1e-9);
    EXPECT_NEAR(d.When, 45000.25 + i, 1e-6);
    EXPECT_EQ(d.Active, i % 2 == 1);
    EXPECT_EQ(d.Big, 5000000000LL + i);
    EXPECT_EQ(d.Password, QStringLiteral("pw%1").arg(i));
    EXPECT_EQ(d.Shade, TShade(i % 3));
    EXPECT_EQ(d.Sample.ID, 70 + i);
    EXPECT_EQ(d.Note, QStringLiteral("note %1").arg(i));
}

TEST(KindDeclarationTest, StatementsAndValuesFollowTheDeclaredOrderAndRules) {
    TDeclared d;
    fill(d, 3);
    TSQLStrings fields, values;
    d.DB->SetFieldStrings(fields);
    d.DB->SetObjectStrings(values);
    // The computed column is neither written nor listed outside a select.
    EXPECT_EQ(fields.Lines, (QStringList{"LogicalID", "Name", "Amount", "WhenDone", "Active", "Big", "Password", "ShadeID",
                                         "SampleID", "Note"}));
    // Eleven columns are declared and ten are written, since Busy has no value to bind.
    ASSERT_EQ(values.Values.size(), 10u);
    // Entry 3, the date, is left out here because its text is not compared; only its form is
    // checked below. Shade is '0' without quotes as 3 % 3 gives shNone, and the reference is
    // written as its ID, 73.
    const std::vector<std::pair<int, QString>> written = {
        {0, "3"},           {1, "'Name 3'"}, {2, "4.01"}, {4, "'Y'"}, {5, "5000000003"},
        {6, "'pw3'"},       {7, "0"},        {8, "73"},   {9, "'note 3'"},
    };
    for (const auto& [i, text] : written)
        EXPECT_EQ(RenderValue(values.Values[size_t(i)]), text) << i;
    EXPECT_EQ(values.Values[3].form, TArgForm::DateTime);
    EXPECT_EQ(values.Values[2].form, TArgForm::TwoPlaceFloat);

    // The secret column's value is masked where statements are shown.
    TSQLStrings insert;
    d.DB->GetCreateSQL(insert);
    EXPECT_EQ(TDeclared::Kind().Secrets(), QStringList{"Password"});
    // LiteralText writes the bound values into the statement, the password among them. MaskSecrets
    // is handed nothing but that text and has to take the password out.
    const QString shown = MaskSecrets(insert.LiteralText());
    EXPECT_FALSE(shown.contains(QStringLiteral("pw3"))) << shown.toStdString();
}

// A kind whose deleted rows keep their row with a flag set.
class TFlagged : public TKindObject<TFlagged> {
public:
    static const TKindDecl<TFlagged>& Kind() {
        // The empty braces mean that there are no columns beyond the declared ones; deletedFlag
        // names the flag column that an audit delete sets to 'Y'.
        static const TKindDecl<TFlagged> k{QStringLiteral("tblFlagged"),
                                           {Column<&TFlagged::Gone>("IsGone")},
                                           {},
                                           {.deletedFlag = "IsGone"}};
        return k;
    }
    TFlagged() : TKindObject(nullptr) {}
    bool Gone = false;
};

// An audit delete is an update of the row, not a delete. Setting the ID is enough, because the
// statement uses no other member of the object.
TEST(KindDeclarationTest, AuditDeletesMarkTheRowAsTheDeclarationSays) {
    TDeclared byCode;
    byCode.ID = 12;
    TFlagged byFlag;
    byFlag.ID = 13;
    const std::vector<std::pair<TBASEObject*, QStringList>> cases = {
        {&byCode, {"update tblDeclared set ", " Code = 'DELETED' ", "WHERE ", "  ID = 12"}},
        {&byFlag, {"update tblFlagged set ", " IsGone = 'Y' ", "WHERE ", "  ID = 13"}},
    };
    for (const auto& [object, expected] : cases) {
        TSQLStrings audit;
        object->DB->GetAuditDeleteSQL(audit);
        EXPECT_EQ(audit.Literal(), expected);
    }
}

TEST(KindDeclarationTest, TableAndRowColumnsComeFromTheDeclaration) {
    const TTableDecl t = TDeclared::Kind().Table();
    EXPECT_EQ(t.name, kDeclaredTable);
    // The unique column comes from the declaration's second part, along with Code.
    EXPECT_EQ(t.uniqueColumn, QStringLiteral("LogicalID"));
    // The declared columns, then those only the table has.
    ASSERT_EQ(t.columns.size(), 11u);
    EXPECT_EQ(t.columns[10].name, QStringLiteral("Code"));
    const std::vector<std::tuple<int, const char*, TColumnKind, int>> cases = {
        {0, "LogicalID", TColumnKind::Integer, 0}, {1, "Name", TColumnKind::Text, 40},
        {2, "Amount", TColumnKind::Float, 0},      {3, "WhenDone", TColumnKind::DateTime, 0},
        {4, "Active", TColumnKind::Flag, 0},       {5, "Big", TColumnKind::BigInt, 0},
        {6, "Password", TColumnKind::Text, 50},    {8, "SampleID", TColumnKind::Integer, 0},
        {9, "Note", TColumnKind::Text, 80},
    };
    for (const auto& [i, name, kind, width] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(t.columns[size_t(i)].name, QLatin1String(name));
        EXPECT_EQ(t.columns[size_t(i)].kind, kind);
        EXPECT_EQ(t.columns[size_t(i)].width, width);
    }
    // The result follows the order asked for, Big and then Name, not the order of the declaration.
    const auto some = TDeclared::Kind().Columns({"Big", "Name"});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0].kind, TColumnKind::BigInt);
    EXPECT_EQ(some[1].width, 40);
    // A name that the declaration doesn't have is an error in the calling code, so the whole
    // request throws and no shorter list is returned.
    EXPECT_THROW(TDeclared::Kind().Columns({"Name", "Nowhere"}), std::logic_error);
}

// Two declarations of one table merge: a text takes the wider width, any
// length (0) being the widest; other kinds keep the first declaration's.
TEST(KindDeclarationTest, MergedTablesTakeTheWiderTextWithAnyLengthWidest) {
    // Width 0 means any length, so it beats 255 from either side, and a plain maximum would give
    // the wrong answer. The last case is a flag, which keeps the first declaration's 1 although
    // the second says 0.
    const struct {
        TColumnKind kind;
        int first, second, merged;
    } cases[] = {
        {TColumnKind::Text, 20, 40, 40},  {TColumnKind::Text, 40, 20, 40}, {TColumnKind::Text, 0, 255, 0},
        {TColumnKind::Text, 255, 0, 0},   {TColumnKind::Text, 50, 50, 50}, {TColumnKind::Flag, 1, 0, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Declared tables stay known for the rest of the run, so each case needs a table of its
        // own; with one name the widths of earlier cases would be merged in.
        const QString table = QStringLiteral("tblMergedWidth%1").arg(++n);
        SCOPED_TRACE(table.toStdString());
        DeclareMergedTable({table, {{QStringLiteral("Kept"), TColumnKind::Integer}, {QStringLiteral("Text"), c.kind, c.first}}, {}});
        // The second declaration spells the column in capitals. It must still meet the first one,
        // which keeps its spelling, and only Added is new: three columns in all.
        DeclareMergedTable({table, {{QStringLiteral("TEXT"), c.kind, c.second}, {QStringLiteral("Added"), TColumnKind::Float}}, {}});
        const std::optional<TTableDecl> t = DeclaredTable(table);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->columns.size(), 3u);
        EXPECT_EQ(t->columns[1].name, QStringLiteral("Text"));
        EXPECT_EQ(t->columns[1].width, c.merged);
        EXPECT_EQ(t->columns[2].name, QStringLiteral("Added"));
    }
}

// A folder that reads another kind's columns borrows them: the owner's
// declaration decides each column whichever comes first, a borrowed column
// never widens an owned one, and one nobody owns is still declared.
TEST(KindDeclarationTest, BorrowedColumnsGiveWayToTheOwnersDeclarationInEitherOrder) {
    const TColumnDecl owned{QStringLiteral("Description"), TColumnKind::Text, 40};
    // Wider than the owner's and in different case. An ordinary merge would take 100, so finding
    // 40 in the end shows that borrowing follows another rule.
    const TColumnDecl borrowed{QStringLiteral("DESCRIPTION"), TColumnKind::Text, 100};
    const TColumnDecl ownedState{QStringLiteral("State"), TColumnKind::Integer};
    const TColumnDecl borrowedState{QStringLiteral("State"), TColumnKind::Text, 20};
    const TColumnDecl onlyBorrowed{QStringLiteral("Extra"), TColumnKind::Flag, 1};
    for (const bool ownerFirst : {true, false}) {
        // Each order gets its own table, since a declaration made in the first round would
        // otherwise still stand in the second.
        const QString table = ownerFirst ? QStringLiteral("tblBorrowedAfter") : QStringLiteral("tblBorrowedBefore");
        SCOPED_TRACE(table.toStdString());
        const auto owner = [&] { DeclareMergedTable({table, {owned, ownedState}, {}}); };
        const auto reader = [&] { DeclareBorrowedColumns({table, {borrowed, borrowedState, onlyBorrowed}, {}}); };
        if (ownerFirst) {
            owner();
            reader();
        } else {
            reader();
            owner();
        }
        reader(); // a folder installed again changes nothing
        const std::optional<TTableDecl> t = DeclaredTable(table);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->columns.size(), 3u);
        for (const TColumnDecl& want : {owned, ownedState, onlyBorrowed}) {
            // Looked up by name without regard to case, because the position and the spelling may
            // depend on who declared the column first.
            const auto it = std::find_if(t->columns.begin(), t->columns.end(), [&](const TColumnDecl& c) {
                return c.name.compare(want.name, Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(it, t->columns.end()) << want.name.toStdString();
            EXPECT_EQ(it->kind, want.kind) << want.name.toStdString();
            // Expected in both orders: Description stays at 40, State is the owner's integer and
            // not the borrowed text, and Extra is there because no owner declares it.
            EXPECT_EQ(it->width, want.width) << want.name.toStdString();
        }
    }
    // An owner's second declaration still widens its own column.
    DeclareMergedTable({QStringLiteral("tblBorrowedAfter"), {{QStringLiteral("Description"), TColumnKind::Text, 60}}, {}});
    EXPECT_EQ(DeclaredTable(QStringLiteral("tblBorrowedAfter"))->columns[0].width, 60);
}

TEST(KindDeclarationTest, AssignCopiesAndClearResetsColumnsAndTheRest) {
    TDeclared a;
    fill(a, 4);
    a.Touched = 9;
    a.Busy = true;
    a.Sample.Name = QStringLiteral("owned");
    TDeclared b;
    b.Assign(&a);
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Big, a.Big);
    EXPECT_EQ(b.Shade, a.Shade);
    EXPECT_EQ(b.Sample.ID, 74);
    // The reference has only an ID column, yet Assign copies the whole referenced object, its name
    // included; Clear empties it whole as well.
    EXPECT_EQ(b.Sample.Name, QStringLiteral("owned"));
    EXPECT_TRUE(b.Busy);
    // Touched has no column, so this value can only have come through AssignRest.
    EXPECT_EQ(b.Touched, 9);
    b.Clear();
    EXPECT_EQ(b.LogicalID, 0);
    EXPECT_TRUE(b.Name.isEmpty());
    EXPECT_EQ(b.Amount, 0);
    EXPECT_EQ(b.Shade, shNone);
    EXPECT_EQ(b.Sample.ID, 0);
    EXPECT_TRUE(b.Sample.Name.isEmpty());
    EXPECT_FALSE(b.Busy);
    EXPECT_EQ(b.Touched, 0);
}

// A kind holding lines of text of any length, the line mark between them.
class TLined : public TKindObject<TLined> {
public:
    static const TKindDecl<TLined>& Kind() {
        // kAnyWidth appears in the table as width 0; Title names no width and gets the default of
        // 50.
        static const TKindDecl<TLined> k{QStringLiteral("tblLined"),
                                         {JoinedLines<&TLined::Lines>("Lines", kAnyWidth), Column<&TLined::Title>("Title")}};
        return k;
    }
    TLined() : TKindObject(nullptr) {}
    QStringList Lines;
    QString Title;
};

TEST(KindDeclarationTest, JoinedLinesAreOneTextOfAnyLengthWithTheLineMarkBetween) {
    const TTableDecl t = TLined::Kind().Table();
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[0].kind, TColumnKind::Text);
    EXPECT_EQ(t.columns[0].width, 0);
    EXPECT_EQ(t.columns[1].width, 50);
    // The mark stands between lines only: no lines give an empty text, one line has no mark, and
    // three lines have two marks, which meet where the middle line is empty.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, "''"},
        {{"one"}, "'one'"},
        {{"one", "", "three"}, "'one<C!R><C!R>three'"},
    };
    for (const auto& [lines, written] : cases) {
        TLined l;
        l.Lines = lines;
        TSQLStrings values;
        l.DB->SetObjectStrings(values);
        ASSERT_EQ(values.Values.size(), 2u);
        EXPECT_EQ(RenderValue(values.Values[0]), written);
    }
}

class KindDBTest : public botest::BoTest {
protected:
    // The tables must be declared before the base set-up, which makes the schema; a table declared
    // afterwards would not exist in the test's database.
    void SetUp() override {
        DeclareKindTable<TDeclared>();
        DeclareKindTable<TLined>();
        BoTest::SetUp();
    }
};

TEST_P(KindDBTest, RowsRoundTripAndListsReadTheirColumnsInAnyOrder) {
    std::vector<qint32> ids;
    for (int i = 1; i <= 3; ++i) {
        TDeclared d;
        fill(d, i);
        d.Save();
        ASSERT_TRUE(d.DB->IsLoaded()) << i;
        ids.push_back(d.ID);
    }
    TDeclared one;
    one.ID = ids[1];
    one.Load();
    ASSERT_TRUE(one.DB->IsLoaded());
    expectStored(one, 2);

    // The order is switched in both directions and also repeated. A place remembered from one
    // result and used for another with a different column order would put values into the wrong
    // members.
    for (bool backward : {false, true, true, false}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        TmgrDeclared list;
        if (backward)
            list.DB = std::make_unique<TBackwardDeclaredDB>(&list);
        // Set on the list; Added hands it on to each row, so that the rows read Busy from the same
        // select.
        list.KindDB().WithComputed = true;
        list.Load();
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.added, 3);
        for (int k = 0; k < 3; ++k) {
            const TDeclared& d = *list.GetItem(k);
            expectStored(d, k + 1);
            // The expression gives 'N' for these rows, since none has a LogicalID above 5.
            EXPECT_FALSE(d.Busy);
            EXPECT_TRUE(d.DB->IsLoaded());
        }
    }

    // A result without a declared column is refused, as FieldByName refuses it.
    auto narrow = global()->Run(QStringLiteral("select ID, LogicalID from tblDeclared order by ID"));
    ASSERT_TRUE(narrow && narrow->IsSuccessful() && !narrow->GetEOF());
    TDeclared c;
    // The row has only ID and LogicalID. Name and the others are declared without a rule for being
    // absent, so reading throws and doesn't leave defaults that look like data.
    EXPECT_THROW(c.DB->LoadObject(*narrow), std::runtime_error);

    // A stored choice outside the enumeration leaves the member as it was.
    ASSERT_TRUE(global()->Run(QStringLiteral("update tblDeclared set ShadeID = 7 where ID = ?"), {SqlInt(ids[1])})
                    ->IsSuccessful());
    TDeclared odd;
    // Set to a value other than the default, so that the check tells a member left alone from one
    // reset to shNone. The stored 7 lies above 2, the highest value the declaration names.
    odd.Shade = shDark;
    odd.ID = ids[1];
    odd.Load();
    EXPECT_EQ(odd.Shade, shDark);
}

// A list whose rows take a mark from it before they are read.
class TMarkingDeclaredDB : public TDeclaredDB {
public:
    using TDeclaredDB::TDeclaredDB;
    // Counts the rows; each row takes the next number, starting from 1.
    int Mark = 0;

protected:
    // Runs between the making of a row and its read, which the zero LogicalID proves. The mark
    // goes into Touched because that has no column, so the read that follows can't overwrite it.
    void ListRowAdded(TDeclared& row) override {
        EXPECT_EQ(row.LogicalID, 0) << "readied before it is read";
        row.Touched = ++Mark;
    }
};

TEST_P(KindDBTest, ListRowsAreReadiedByTheirListBeforeTheyAreRead) {
    for (int i = 1; i <= 3; ++i) {
        TDeclared d;
        fill(d, i);
        d.Save();
    }
    TmgrDeclared list;
    // The list's companion has to be replaced before Load, since Load is what calls ListRowAdded.
    list.DB = std::make_unique<TMarkingDeclaredDB>(&list);
    list.Load();
    ASSERT_EQ(list.GetCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(list.GetItem(k)->Touched, k + 1);
        expectStored(*list.GetItem(k), k + 1);
    }
}

TEST_P(KindDBTest, ComputedColumnIsReadOnlyWhenAskedFor) {
    // One value on each side of the expression's limit of 5: 2 gives 'N' and 8 gives 'Y'.
    for (int i : {2, 8}) {
        TDeclared d;
        fill(d, i);
        d.Save();
    }
    TmgrDeclared plain;
    plain.Load();
    ASSERT_EQ(plain.GetCount(), 2);
    // This is the row with 8. Its expression would be true, so false here means that the column
    // was not read.
    EXPECT_FALSE(plain.GetItem(1)->Busy);
    TmgrDeclared asked;
    asked.KindDB().WithComputed = true;
    asked.Load();
    ASSERT_EQ(asked.GetCount(), 2);
    EXPECT_FALSE(asked.GetItem(0)->Busy);
    EXPECT_TRUE(asked.GetItem(1)->Busy);
}

// A column only the table has (Code, written by another part): a row kind
// reading the table finds it in the declaration as the set-up step makes
// it, and the kind's own saves leave what its writer stored.
TEST_P(KindDBTest, ColumnOnlyTheTableHasIsFoundForRowKindsAndLeftToItsWriter) {
    // Code is no member of the object, but it is part of the table's declaration, so a caller that
    // reads rows can ask for it together with ordinary columns.
    const auto view = TDeclared::Kind().Columns({"Code", "LogicalID"});
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0].name, QStringLiteral("Code"));
    EXPECT_EQ(view[0].kind, TColumnKind::Text);
    EXPECT_EQ(view[0].width, 20);
    EXPECT_EQ(view[1].kind, TColumnKind::Integer);

    TDeclared d;
    fill(d, 4);
    d.Save();
    ASSERT_NE(d.ID, 0);
    // Fills all 20 characters, so a table column made narrower than declared would refuse or
    // shorten it.
    const QString full = QStringLiteral("twenty characters ok"); // the declared width
    ASSERT_TRUE(global()
                    ->Run(QStringLiteral("update tblDeclared set Code = ? where ID = ?"), {SqlText(full), SqlInt(d.ID)})
                    ->IsSuccessful());
    d.Name = QStringLiteral("Renamed");
    // Assigning a plain member doesn't tell the object anything, so it has to be marked as changed
    // for the save to write an update.
    d.SetChanged();
    d.Save();
    ASSERT_FALSE(d.DB->IsSaveErr());
    auto stored = global()->Run(QStringLiteral("select Name, Code from tblDeclared where ID = ?"), {SqlInt(d.ID)});
    ASSERT_TRUE(stored && stored->IsSuccessful() && !stored->GetEOF());
    EXPECT_EQ(stored->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored->FieldByName(QStringLiteral("Code")).AsString(), full);
}

// LoadFromReferenceObject is offered all four objects and keeps those that Matches accepts: with
// AtLeast = 3 these are 3 and 4, and Added runs for them alone.
TEST_P(KindDBTest, ManagerCopiesOutOfItsReferenceWhatItsMatchLetsThrough) {
    TmgrDeclared reference;
    for (int i = 1; i <= 4; ++i) {
        TDeclared d;
        fill(d, i);
        reference.Add()->Assign(&d);
    }
    TmgrDeclared copy;
    copy.AtLeast = 3;
    {
        // Held for the whole loop, so that the reference's list isn't changed by another thread
        // while it is walked; the end of the block lets it go.
        auto g = reference.LockList();
        for (const auto& o : reference.GetList())
            copy.LoadFromReferenceObject(o.get());
    }
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetItem(0)->LogicalID, 3);
    // The blanks are still there: the trimming rule works when a value is written to the database,
    // not when one object is copied into another.
    EXPECT_EQ(copy.GetItem(1)->Name, QStringLiteral("  Name 4 "));
    EXPECT_EQ(copy.added, 2);
}

TEST_P(KindDBTest, JoinedLinesRoundTripAndAnEmptyTextReadsAsNoLines) {
    const QString longLine(600, QLatin1Char('x'));
    // The 600 characters go well past the default width of 50. The empty list is the other edge:
    // an empty text must be read as no lines, not as one empty line.
    const std::vector<QStringList> cases = {{}, {"one"}, {"one", "", "three"}, {longLine, "end"}};
    for (const QStringList& lines : cases) {
        TLined l;
        l.Lines = lines;
        l.Save();
        ASSERT_TRUE(l.DB->IsLoaded());
        TLined back;
        back.ID = l.ID;
        back.Load();
        ASSERT_TRUE(back.DB->IsLoaded());
        EXPECT_EQ(back.Lines, lines);
        EXPECT_EQ(back.Lines.size(), lines.size());
    }
}

// Each TEST_P of the suite runs once for every engine that DB_ENGINES lists.
INSTANTIATE_TEST_SUITE_P(Engines, KindDBTest, DB_ENGINES);

// A kind with a two-dimensional array of columns between plain ones, a
// flag set only by "Y", a column Assign and Clear keep, lines kept as one
// text and a column written only.
const char* const kPhoneColumns[2][3] = {{"Phone1Home", "Phone1Work", "Phone1Cell"},
                                         {"Phone2Home", "Phone2Work", "Phone2Cell"}};

class TGrid : public TKindObject<TGrid> {
public:
    static const TKindDecl<TGrid>& Kind() {
        using G = TGrid;
        // Joined puts the groups one after the other, so the six phone columns stand between Name
        // and Strict. Written is bound from the name with a prefix; its reader is null, and its
        // functions for Assign and Clear do nothing because there is no member behind it.
        static const TKindDecl<G> k{QStringLiteral("tblGrid"),
                                    Joined<G>({{Column<&G::Name>("Name", 30)},
                                               ArrayColumns<&G::Phone>(kPhoneColumns, 40),
                                               {Column<&G::Strict>("Strict", 1, crExactlyY, TColumnKind::Text),
                                                Column<&G::Gone>("IsGone", 0, crKept), Lines<&G::Notes>("Notes", 200),
                                                Custom<G>(
                                                    "Written", TColumnKind::Text, 20,
                                                    [](const G& g) { return SqlText(QStringLiteral("w:") + g.Name); },
                                                    nullptr, [](G&, const G&) {}, [](G&) {})}})};
        return k;
    }
    TGrid() : TKindObject(nullptr) {}
    QString Name;
    QString Phone[2][3];
    bool Strict = false;
    bool Gone = false;
    QStringList Notes;
};

class KindArrayTest : public botest::BoTest {
protected:
    // As with the other fixtures, the kind's table must be declared before the base set-up makes
    // the schema.
    void SetUp() override {
        DeclareKindTable<TGrid>();
        BoTest::SetUp();
    }
};

// Cell r, c holds "r-c"; the strict flag set; three lines, the middle empty.
void fillGrid(TGrid& g) {
    g.Name = QStringLiteral("grid");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.Phone[r][c] = QStringLiteral("%1-%2").arg(r).arg(c);
    g.Strict = true;
    g.Notes = {QStringLiteral("one"), QString(), QStringLiteral("three")};
}

TEST(KindDeclarationTest, ArrayColumnsStandRowByRowBetweenTheOthers) {
    TGrid g;
    fillGrid(g);
    TSQLStrings fields, values;
    g.DB->SetFieldStrings(fields);
    g.DB->SetObjectStrings(values);
    EXPECT_EQ(fields.Lines, (QStringList{"Name", "Phone1Home", "Phone1Work", "Phone1Cell", "Phone2Home", "Phone2Work",
                                         "Phone2Cell", "Strict", "IsGone", "Notes", "Written"}));
    ASSERT_EQ(values.Values.size(), 11u);
    // Name is at 0 and cell r, c at 1 + 3r + c: index 2 is cell 0, 1 and index 4 is cell 1, 0.
    EXPECT_EQ(RenderValue(values.Values[2]), QStringLiteral("'0-1'"));
    EXPECT_EQ(RenderValue(values.Values[4]), QStringLiteral("'1-0'"));
    EXPECT_EQ(RenderValue(values.Values[7]), QStringLiteral("'Y'"));

    // Lines puts the mark after every line, the last one too, whereas JoinedLines puts it only
    // between them.
    EXPECT_EQ(RenderValue(values.Values[9]), QStringLiteral("'one<C!R><C!R>three<C!R>'"));
    EXPECT_EQ(RenderValue(values.Values[10]), QStringLiteral("'w:grid'"));
    const TTableDecl t = TGrid::Kind().Table();
    ASSERT_EQ(t.columns.size(), 11u);
    EXPECT_EQ(t.columns[6].name, QStringLiteral("Phone2Cell"));
    EXPECT_EQ(t.columns[6].width, 40);
    // The member is a bool, but the declaration overrides the kind, so the column is a text of one
    // character and not a flag.
    EXPECT_EQ(t.columns[7].kind, TColumnKind::Text);
    EXPECT_EQ(t.columns[7].width, 1);

    // The kept column stays through Assign and Clear; the cells do not.
    TGrid h;
    // The two objects differ in this member, so an Assign that copied it would be seen; the same
    // value must then survive Clear.
    h.Gone = true;
    g.Gone = false;
    h.Assign(&g);
    EXPECT_EQ(h.Phone[1][2], QStringLiteral("1-2"));
    EXPECT_TRUE(h.Gone);
    h.Clear();
    EXPECT_TRUE(h.Phone[1][2].isEmpty());
    EXPECT_FALSE(h.Strict);
    EXPECT_TRUE(h.Gone);
}

TEST_P(KindArrayTest, ArrayCellsRoundTripAndOnlyAnExactYSetsTheStrictFlag) {
    TGrid g;
    fillGrid(g);
    g.Gone = true;
    g.Save();
    ASSERT_NE(g.ID, 0);
    TGrid back;
    back.ID = g.ID;
    back.Load();
    ASSERT_TRUE(back.DB->IsLoaded());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.Phone[r][c], QStringLiteral("%1-%2").arg(r).arg(c)) << r << c;
    EXPECT_TRUE(back.Strict);
    EXPECT_TRUE(back.Gone);
    // The empty line inside stays; none is added after the last.
    EXPECT_EQ(back.Notes, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three")}));

    // The written-only column is stored, and a result without it still reads.
    auto written = global()->Run(QStringLiteral("select Written from tblGrid where ID = ?"), {SqlInt(g.ID)});
    ASSERT_TRUE(written && written->IsSuccessful() && !written->GetEOF());
    EXPECT_EQ(written->FieldByName(QStringLiteral("Written")).AsString(), QStringLiteral("w:grid"));
    QStringList read;
    // Builds a select of the declared columns without Written. As that column has no reader, its
    // absence is no error, unlike that of an ordinary column.
    for (const char* n : TGrid::Kind().Names())
        if (QLatin1String(n) != QLatin1String("Written"))
            read << QLatin1String(n);
    auto narrow = global()->Run(QStringLiteral("select ") + read.join(QStringLiteral(", ")) +
                                    QStringLiteral(" from tblGrid where ID = ?"),
                                {SqlInt(g.ID)});
    ASSERT_TRUE(narrow && narrow->IsSuccessful() && !narrow->GetEOF());
    TGrid fromNarrow;
    fromNarrow.DB->LoadObject(*narrow);
    EXPECT_EQ(fromNarrow.Phone[0][1], QStringLiteral("0-1"));

    // Values that a more lenient reading could take for yes, and a plain no. Under the strict rule
    // all four read as false, the lower-case y among them.
    for (const char* stored : {"y", "T", "1", "N"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(global()
                        ->Run(QStringLiteral("update tblGrid set Strict = ? where ID = ?"),
                              {SqlText(QLatin1String(stored)), SqlInt(g.ID)})
                        ->IsSuccessful());
        TGrid again;
        again.ID = g.ID;
        again.Load();
        ASSERT_TRUE(again.DB->IsLoaded());
        EXPECT_FALSE(again.Strict);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KindArrayTest, DB_ENGINES);

// A kind whose floats are written as 0 when they are no number (one
// rounded to hundredths, one written as it is), with a column between them
// that another part writes.
class TMeasured : public TKindObject<TMeasured> {
public:
    static const TKindDecl<TMeasured>& Kind() {
        using M = TMeasured;
        // Rules are combined with |: Rounded is first kept to real numbers and rounded to
        // hundredths, while Exact is only kept to real numbers. Counted is in the table and the
        // selects but is not written.
        static const TKindDecl<M> k{QStringLiteral("tblMeasured"),
                                    {Column<&M::Rounded>("Rounded", 0, crHundredths | crFinite),
                                     Column<&M::Counted>("Counted", 0, crReadOnly),
                                     Column<&M::Exact>("Exact", 0, crFinite)}};
        return k;
    }
    TMeasured() : TKindObject(nullptr) {}
    double Rounded = 0;
    double Counted = 0;
    double Exact = 0;
};

class KindFiniteTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TMeasured>();
        BoTest::SetUp();
    }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What each float is written and read back as, on both engines.
TEST_P(KindFiniteTest, FloatsThatAreNoNumberAreWrittenAsZero) {
    struct TCase {
        // The value given to both members, then what Rounded and Exact are read back as;
        // roundedText is what Rounded is bound as.
        double value, rounded, exact;
        QString roundedText;
    };
    // 1.006 goes up to 1.01 and -2.344 goes to -2.34, while Exact keeps all its decimals. The
    // three values that are no finite number all become 0, written as "0.00" in the two-place
    // form.
    const std::vector<TCase> cases = {{1.006, 1.01, 1.006, "1.01"}, {-2.344, -2.34, -2.344, "-2.34"},
                                      {kNaN, 0, 0, "0.00"},         {kInf, 0, 0, "0.00"},
                                      {-kInf, 0, 0, "0.00"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.value);
        TMeasured m;
        m.Rounded = m.Exact = c.value;
        TSQLStrings values;
        m.DB->SetObjectStrings(values);
        // Two values for three members, as Counted is not written; index 1 is therefore Exact.
        ASSERT_EQ(values.Values.size(), 2u);
        EXPECT_EQ(values.Values[0].form, TArgForm::TwoPlaceFloat);
        EXPECT_EQ(RenderValue(values.Values[0]), c.roundedText);
        EXPECT_EQ(values.Values[1].value.toDouble(), c.exact);
        m.Save();
        ASSERT_NE(m.ID, 0);
        TMeasured back;
        back.ID = m.ID;
        back.Load();
        ASSERT_TRUE(back.DB->IsLoaded());
        EXPECT_NEAR(back.Rounded, c.rounded, 1e-9);
        EXPECT_NEAR(back.Exact, c.exact, 1e-9);
    }
}

// The read-only column is in the table and the select, never in an insert
// or update: a save leaves what another statement stored.
TEST_P(KindFiniteTest, ReadOnlyColumnIsSelectedButNeverWritten) {
    const TTableDecl t = TMeasured::Kind().Table();
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[1].name, QStringLiteral("Counted"));
    TMeasured m;
    m.Rounded = 1;
    // A value in the object that must not reach the table; the field list below leaves the column
    // out.
    m.Counted = 7;
    m.Exact = 2;
    TSQLStrings fields;
    m.DB->SetFieldStrings(fields);
    EXPECT_EQ(fields.Lines, (QStringList{"Rounded", "Exact"}));
    TSQLStrings select;
    m.DB->GetSelectSQL(select);
    EXPECT_TRUE(select.Text().contains(QStringLiteral("Counted"))) << select.Text().toStdString();
    m.Save();
    ASSERT_NE(m.ID, 0);
    // Plays the other writer, the only one that gives this column a value.
    ASSERT_TRUE(global()->Run(QStringLiteral("update tblMeasured set Counted = 5 where ID = ?"), {SqlInt(m.ID)})->IsSuccessful());
    TMeasured back;
    back.ID = m.ID;
    back.Load();
    ASSERT_TRUE(back.DB->IsLoaded());
    EXPECT_EQ(back.Counted, 5);
    EXPECT_EQ(back.Exact, 2);
    // The object now differs from the row in both columns. Exact ending as 3 proves that the
    // update ran, so Counted still being 5 means that the update left it alone.
    back.Counted = 9;
    back.Exact = 3;
    back.SetChanged();
    back.Save();
    auto q = global()->Run(QStringLiteral("select Counted, Exact from tblMeasured where ID = ?"), {SqlInt(m.ID)});
    ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Counted")).AsFloat(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Exact")).AsFloat(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, KindFiniteTest, DB_ENGINES);

// A kind whose balance is written only when the object asks for it and
// whose shade is kept as a letter.
class TRequested : public TKindObject<TRequested> {
public:
    static const TKindDecl<TRequested>& Kind() {
        using R = TRequested;
        // A lambda makes the declaration because the condition has to be set on the finished
        // column before the column goes into the list.
        static const TKindDecl<R> k = [] {
            auto balance = Column<&R::Balance>("Balance");
            // Asked with the object being saved, so two objects of the kind can make different
            // choices at the same time.
            balance.writtenIf = [](const R& r) { return r.WriteBalance; };
            return TKindDecl<R>{QStringLiteral("tblRequested"),
                                {Column<&R::Name>("Name"), balance,
                                 Coded<&R::Shade, &R::ShadeCode, &R::SetShadeCode>("Shade", 1)}};
        }();
        return k;
    }
    TRequested() : TKindObject(nullptr) {}
    QString Name;
    double Balance = 0;
    bool WriteBalance = false; // not a column
    TShade Shade = shNone;
    // The enum value is the position in the string: 0 is N, 1 is L and 2 is D. A new shade needs
    // its letter at the matching place here and in SetShadeCode.
    QString ShadeCode() const { return QString(QLatin1Char("NLD"[Shade])); }
    // An unknown letter reads as no shade.
    void SetShadeCode(const QString& code) {
        const qsizetype at = QStringLiteral("NLD").indexOf(code);
        // The length is checked as well as the position, because indexOf also finds longer pieces:
        // "LD" is found at 1 and would otherwise read as shLight. "X" gives -1 and so becomes
        // shNone.
        Shade = code.size() == 1 && at >= 0 ? TShade(at) : shNone;
    }
};

class KindRequestedTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TRequested>();
        BoTest::SetUp();
    }
};

TEST(KindDeclarationTest, ColumnWrittenOnRequestIsSelectedAlwaysAndWrittenWhenAsked) {
    TRequested r;
    r.Name = QStringLiteral("n");
    r.Balance = 4;
    for (bool write : {false, true}) {
        SCOPED_TRACE(write);
        r.WriteBalance = write;
        TSQLStrings fields, values;
        r.DB->SetFieldStrings(fields);
        r.DB->SetObjectStrings(values);
        EXPECT_EQ(fields.Lines, write ? (QStringList{"Name", "Balance", "Shade"}) : (QStringList{"Name", "Shade"}));
        ASSERT_EQ(values.Values.size(), write ? 3u : 2u);
        // The placeholders and the values must stay equal in number, with the balance and without
        // it.
        EXPECT_EQ(values.Lines.size(), values.Values.size());
        if (write) {
            EXPECT_EQ(RenderValue(values.Values[1]), RenderValue(SqlFloat(4)));
        }
        // Another object making the same choice gets the same lists, not
        // copies, so its statements are known by their lists' storage.
        TRequested other;
        other.WriteBalance = write;
        TSQLStrings otherFields, otherValues;
        other.DB->SetFieldStrings(otherFields);
        other.DB->SetObjectStrings(otherValues);
        // QStringList shares its storage between copies, so equal addresses mean the very same
        // list; two lists built separately would be equal in content but not here.
        EXPECT_EQ(otherFields.Lines.constData(), fields.Lines.constData());
        EXPECT_EQ(otherValues.Lines.constData(), values.Lines.constData());
        TRequested differs;
        differs.WriteBalance = !write;
        TSQLStrings differentFields;
        differs.DB->SetFieldStrings(differentFields);
        // Both lists are alive at this point, so different storage also means that the two choices
        // really have a list each.
        EXPECT_NE(differentFields.Lines.constData(), fields.Lines.constData());
    }
    TSQLStrings select;
    r.DB->GetSelectSQL(select);
    const std::string text = select.Lines.join(QLatin1Char(' ')).toStdString();
    // WriteBalance is true at this point, but the select doesn't depend on it: the column is read
    // whatever the object asks to write.
    EXPECT_NE(text.find("Balance"), std::string::npos) << text;
    const TTableDecl t = TRequested::Kind().Table();
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[2].kind, TColumnKind::Text);
    EXPECT_EQ(t.columns[2].width, 1);
}

TEST_P(KindRequestedTest, SavesThatDoNotAskKeepTheStoredValue) {
    TRequested r;
    r.Name = QStringLiteral("first");
    r.Balance = 3;
    r.Save();
    ASSERT_NE(r.ID, 0);
    // Each entry gives whether to write, the balance set and the balance then stored. 7.5 is
    // written; 9.0 is not asked for, so 7.5 stays; 0.0 is asked for and does replace it, so zero
    // is not mistaken for nothing to write.
    const std::tuple<bool, double, double> saves[] = {{true, 7.5, 7.5}, {false, 9.0, 7.5}, {true, 0.0, 0.0}};
    for (const auto& [write, balance, stored] : saves) {
        SCOPED_TRACE(balance);
        r.Balance = balance;
        r.WriteBalance = write;
        r.SetChanged();
        r.Save();
        ASSERT_FALSE(r.DB->IsSaveErr());
        TRequested again;
        again.ID = r.ID;
        again.Load();
        ASSERT_TRUE(again.DB->IsLoaded());
        EXPECT_EQ(again.Balance, stored);
    }
}

TEST_P(KindRequestedTest, CodedColumnIsStoredAsItsLetterAndAnUnknownLetterReadsAsNone) {
    TRequested r;
    r.Shade = shDark;
    r.Save();
    ASSERT_NE(r.ID, 0);
    auto stored = global()->Run(QStringLiteral("select Shade from tblRequested where ID = ?"), {SqlInt(r.ID)});
    ASSERT_TRUE(stored && stored->IsSuccessful() && !stored->GetEOF());
    EXPECT_EQ(stored->FieldByName(QStringLiteral("Shade")).AsString(), QStringLiteral("D"));
    // The letters are put into the row directly, since a save could only write N, L or D. An
    // unknown letter and an empty text both come back as shNone.
    const std::pair<const char*, TShade> codes[] = {{"L", shLight}, {"D", shDark}, {"X", shNone}, {"", shNone}};
    for (const auto& [letter, read] : codes) {
        SCOPED_TRACE(letter);
        ASSERT_TRUE(global()
                        ->Run(QStringLiteral("update tblRequested set Shade = ? where ID = ?"),
                              {SqlText(QLatin1String(letter)), SqlInt(r.ID)})
                        ->IsSuccessful());
        TRequested back;
        back.ID = r.ID;
        back.Load();
        ASSERT_TRUE(back.DB->IsLoaded());
        EXPECT_EQ(back.Shade, read);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KindRequestedTest, DB_ENGINES);


// A kind whose columns come out of arrays: two arrays of one length read
// row by row, an array of structs, single elements, and a float rounded to
// four decimals.
struct TDesk {
    QString Room, Extension;
};
// One row for each element and one name for each array: row i names the columns of ContactName[i]
// and ContactPhone[i]. The rows must match the arrays' length and the order of the members in the
// declaration.
const char* const kContactNames[2][2] = {{"ContactName", "ContactPhone"}, {"ContactName2", "ContactPhone2"}};
const char* const kDeskNames[3][2] = {{"Desk1Room", "Desk1Ext"}, {"Desk2Room", "Desk2Ext"}, {"Desk3Room", "Desk3Ext"}};

class TRoster : public TKindObject<TRoster> {
public:
    static const TKindDecl<TRoster>& Kind() {
        using R = TRoster;
        // ElementRows walks two arrays side by side, FieldRows walks one array of structs, and
        // Element picks single places. Level[1] is given no column, so it is neither stored nor
        // assigned nor cleared. The number given to Rounded is the count of decimals.
        static const TKindDecl<R> k{QStringLiteral("tblRoster"),
                                    Joined<R>({ElementRows<&R::ContactName, &R::ContactPhone>(kContactNames, 30),
                                               FieldRows<&R::Desks, &TDesk::Room, &TDesk::Extension>(kDeskNames),
                                               {Element<&R::Level, 0>("FirstLevelID"), Element<&R::Level, 2>("ThirdLevelID"),
                                                Rounded<&R::Rate, 4>("Rate"), Rounded<&R::Total, 2>("Total")}})};
        return k;
    }
    TRoster() : TKindObject(nullptr) {}
    std::array<QString, 2> ContactName, ContactPhone;
    std::array<TDesk, 3> Desks;
    qint32 Level[3] = {};
    double Rate = 0, Total = 0;
};

// Gives Level[1] a value although it has no column, and gives Rate and Total more decimals than
// their columns keep, so that the tests can see both rules at work.
void fillRoster(TRoster& r) {
    for (size_t i = 0; i < 2; ++i) {
        r.ContactName[i] = QStringLiteral("name %1").arg(i);
        r.ContactPhone[i] = QStringLiteral("phone %1").arg(i);
    }
    for (size_t i = 0; i < 3; ++i)
        r.Desks[i] = {QStringLiteral("room %1").arg(i), QStringLiteral("x%1").arg(i)};
    r.Level[0] = 7;
    r.Level[1] = 8;
    r.Level[2] = 9;
    r.Rate = 1.234567;
    r.Total = 2.006;
}

TEST(KindDeclarationTest, ElementColumnsStandRowByRowAndRoundedFloatsKeepTheirPlaces) {
    TRoster r;
    fillRoster(r);
    TSQLStrings fields, values;
    r.DB->SetFieldStrings(fields);
    r.DB->SetObjectStrings(values);
    EXPECT_EQ(fields.Lines, (QStringList{"ContactName", "ContactPhone", "ContactName2", "ContactPhone2", "Desk1Room",
                                         "Desk1Ext", "Desk2Room", "Desk2Ext", "Desk3Room", "Desk3Ext", "FirstLevelID",
                                         "ThirdLevelID", "Rate", "Total"}));
    // Four contact columns, six desk columns, two levels and two rounded floats.
    ASSERT_EQ(values.Values.size(), 14u);
    // Elements come out row by row: the name and phone of element 0 and then those of element 1,
    // not all names first. Index 9 is the extension of the last desk, and 10 and 11 are Level[0]
    // and Level[2].
    const std::vector<std::pair<int, QString>> written = {
        {0, "'name 0'"}, {1, "'phone 0'"}, {2, "'name 1'"}, {3, "'phone 1'"}, {4, "'room 0'"}, {5, "'x0'"},
        {9, "'x2'"},     {10, "7"},        {11, "9"},
    };
    for (const auto& [i, text] : written)
        EXPECT_EQ(RenderValue(values.Values[size_t(i)]), text) << i;
    // Four decimals have no form of their own, so the value is rounded to 1.2346 first and bound
    // as a general float; two decimals use the two-place form.
    EXPECT_EQ(values.Values[12].form, TArgForm::GeneralFloat);
    EXPECT_DOUBLE_EQ(values.Values[12].value.toDouble(), 1.2346);
    EXPECT_EQ(values.Values[13].form, TArgForm::TwoPlaceFloat);
    const TTableDecl t = TRoster::Kind().Table();
    ASSERT_EQ(t.columns.size(), 14u);
    // Contacts were declared with a width of 30; the desks name none and get 50.
    EXPECT_EQ(t.columns[3].width, 30);
    EXPECT_EQ(t.columns[4].width, 50);
    EXPECT_EQ(t.columns[10].kind, TColumnKind::Integer);
    EXPECT_EQ(t.columns[12].kind, TColumnKind::Float);

    // Assign and Clear reach every declared element; an undeclared one stays.
    TRoster copy;
    copy.Assign(&r);
    EXPECT_EQ(copy.ContactPhone[1], QStringLiteral("phone 1"));
    EXPECT_EQ(copy.Desks[2].Room, QStringLiteral("room 2"));
    EXPECT_EQ(copy.Level[2], 9);
    // The source holds 8 in this place, but without a column Assign passes over it and the copy
    // keeps its 0. The 5 set next survives Clear for the same reason.
    EXPECT_EQ(copy.Level[1], 0);
    copy.Level[1] = 5;
    copy.Clear();
    EXPECT_TRUE(copy.ContactName[0].isEmpty());
    EXPECT_TRUE(copy.Desks[1].Extension.isEmpty());
    EXPECT_EQ(copy.Level[0], 0);
    EXPECT_EQ(copy.Level[1], 5);
}

class KindElementTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TRoster>();
        BoTest::SetUp();
    }
};

// The row of a saved object, read back into a new one.
template <class T>
void readBack(const T& saved, T& back) {
    // A failed ASSERT leaves only this function, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE; without that they would go on to compare an object that was
    // not loaded.
    ASSERT_NE(saved.ID, 0);
    back.ID = saved.ID;
    back.Load();
    ASSERT_TRUE(back.DB->IsLoaded());
}

TEST_P(KindElementTest, ElementsRoundTrip) {
    TRoster r;
    fillRoster(r);
    r.Save();
    TRoster back;
    ASSERT_NO_FATAL_FAILURE(readBack(r, back));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.ContactName[i], r.ContactName[i]) << i;
        EXPECT_EQ(back.ContactPhone[i], r.ContactPhone[i]) << i;
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Desks[i].Room, r.Desks[i].Room) << i;
        EXPECT_EQ(back.Desks[i].Extension, r.Desks[i].Extension) << i;
    }
    EXPECT_EQ(back.Level[0], 7);
    // The saved object had 8 here, but nothing stored it, so the new object still has its initial
    // 0.
    EXPECT_EQ(back.Level[1], 0);
    EXPECT_EQ(back.Level[2], 9);
    EXPECT_NEAR(back.Rate, 1.2346, 1e-9);
    EXPECT_NEAR(back.Total, 2.01, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Engines, KindElementTest, DB_ENGINES);

} // namespace

namespace {

// A kind holding an array of referenced objects, each kept as its ID.
const char* const kLegNames[3] = {"Leg1ID", "Leg2ID", "Leg3ID"};

class TConvoy : public TKindObject<TConvoy> {
public:
    static const TKindDecl<TConvoy>& Kind() {
        using V = TConvoy;
        // Each element of Legs becomes one integer column that holds the element's ID. The names
        // come from kLegNames by position, so that array needs one entry for each leg.
        static const TKindDecl<V> k{QStringLiteral("tblConvoy"),
                                    Joined<V>({{Column<&V::Name>("Name")}, ElementReferences<&V::Legs>(kLegNames),
                                               {Reference<&V::Lead>("LeadID")}})};
        return k;
    }
    TConvoy() : TKindObject(nullptr) {}
    QString Name;
    std::array<botest::TSample, 3> Legs;
    botest::TSample Lead;
};

TEST(KindDeclarationTest, ElementReferencesAreOneIDColumnEachAssignedAndClearedWhole) {
    TConvoy v;
    v.Name = QStringLiteral("north");
    for (size_t i = 0; i < 3; ++i) {
        v.Legs[i].ID = 40 + qint32(i);
        v.Legs[i].Name = QStringLiteral("leg %1").arg(i);
    }
    TSQLStrings fields, values;
    v.DB->SetFieldStrings(fields);
    v.DB->SetObjectStrings(values);
    EXPECT_EQ(fields.Lines, (QStringList{"Name", "Leg1ID", "Leg2ID", "Leg3ID", "LeadID"}));
    ASSERT_EQ(values.Values.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(RenderValue(values.Values[i + 1]), QString::number(40 + i)) << i;
    const TTableDecl t = TConvoy::Kind().Table();
    ASSERT_EQ(t.columns.size(), 5u);
    EXPECT_EQ(t.columns[2].name, QStringLiteral("Leg2ID"));
    EXPECT_EQ(t.columns[2].kind, TColumnKind::Integer);

    TConvoy copy;
    copy.Assign(&v);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.Legs[i].ID, 40 + qint32(i)) << i;
        // The names aren't stored by this kind, but Assign copies the referenced objects whole.
        EXPECT_EQ(copy.Legs[i].Name, QStringLiteral("leg %1").arg(i)) << i;
    }
    copy.Clear();
    for (const auto& leg : copy.Legs) {
        EXPECT_EQ(leg.ID, 0);
        EXPECT_TRUE(leg.Name.isEmpty());
    }
}

class KindReferenceTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TConvoy>();
        BoTest::SetUp();
    }
};

// A row read clears each element before its ID is set, so nothing of an
// earlier object stays; an element stored as 0 reads as none.
TEST_P(KindReferenceTest, ElementReferencesRoundTripClearingEachElement) {
    TConvoy v;
    v.Name = QStringLiteral("south");
    // Legs[1] is left without an ID, so its column is stored as 0.
    v.Legs[0].ID = 11;
    v.Legs[2].ID = 13;
    v.Lead.ID = 9;
    v.Save();
    TConvoy back;
    // Fills the target with leftovers of another object. If the read set only the IDs, the name
    // "stale" would remain beside a new ID and describe the wrong object.
    for (auto& leg : back.Legs) {
        leg.ID = 99;
        leg.Name = QStringLiteral("stale");
    }
    ASSERT_NO_FATAL_FAILURE(readBack(v, back));
    const std::array<qint32, 3> ids = {11, 0, 13};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.Legs[i].ID, ids[i]) << i;
        // Empty even where an ID was read, since the row holds the ID and nothing else about the
        // referenced object.
        EXPECT_TRUE(back.Legs[i].Name.isEmpty()) << i;
    }
    EXPECT_EQ(back.Lead.ID, 9);
    EXPECT_EQ(back.Name, QStringLiteral("south"));
}

INSTANTIATE_TEST_SUITE_P(Engines, KindReferenceTest, DB_ENGINES);

// A kind whose figures stand in a quantity member, some of them worked out
// from the quantity or from the object and written only.
struct TCrate {
    double Amount = 0, Price = 0;
    double InDozens() const { return Amount / 12; }
};

class TShipment : public TKindObject<TShipment> {
public:
    static const TKindDecl<TShipment>& Kind() {
        using S = TShipment;
        // FieldFigure writes and reads a field of the quantity member. Converted and Worked bind
        // the result of a method, on the member and on the object, and are not read back. The
        // number in each is the count of decimals kept.
        static const TKindDecl<S> k{QStringLiteral("tblShipment"),
                                    {FieldFigure<&S::Crates, &TCrate::Amount, 4>("CrateQty"),
                                     FieldFigure<&S::Crates, &TCrate::Price, 2>("CratePrice"),
                                     Converted<&S::Crates, &TCrate::InDozens, 3>("DozenQty"),
                                     Worked<&S::Total, 2>("TotalPrice"), Column<&S::Note>("Note")}};
        return k;
    }
    TShipment() : TKindObject(nullptr) {}
    TCrate Crates;
    QString Note;
    // Works with the members as they are, not with the rounded figures that are stored beside it.
    double Total() const { return Crates.Amount * Crates.Price; }

protected:
    // Needed because the figure columns don't copy the member. Nothing clears it either, as
    // ClearRest is not overridden.
    void AssignRest(const TShipment& s) override { Crates = s.Crates; }
};

TEST(KindDeclarationTest, FiguresOfAMemberAndWorkedFiguresAreWrittenRounded) {
    TShipment s;
    s.Crates = {10.123456, 2.005};
    s.Note = QStringLiteral("dock");
    TSQLStrings fields, values;
    s.DB->SetFieldStrings(fields);
    s.DB->SetObjectStrings(values);
    EXPECT_EQ(fields.Lines, (QStringList{"CrateQty", "CratePrice", "DozenQty", "TotalPrice", "Note"}));
    ASSERT_EQ(values.Values.size(), 5u);
    const struct {
        size_t at;
        TArgForm form;
        // Traced from 10.123456 crates at 2.005: the amount to four decimals is 10.1235, the price
        // becomes 2.01, the dozens are 0.84362, written as 0.844, and the total is 20.2975,
        // written as 20.3. The price must go up although the nearest double lies just under 2.005.
        double value;
    } written[] = {{0, TArgForm::GeneralFloat, 10.1235},
                   {1, TArgForm::TwoPlaceFloat, 2.01},
                   {2, TArgForm::GeneralFloat, 0.844},
                   {3, TArgForm::TwoPlaceFloat, 20.3}};
    for (const auto& w : written) {
        EXPECT_EQ(values.Values[w.at].form, w.form) << w.at;
        EXPECT_DOUBLE_EQ(values.Values[w.at].value.toDouble(), w.value) << w.at;
    }
    const TTableDecl t = TShipment::Kind().Table();
    ASSERT_EQ(t.columns.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(t.columns[i].kind, TColumnKind::Float) << i;

    // The member is the kind's to assign and clear: the figures' columns
    // neither copy nor reset it.
    TShipment copy;
    copy.Crates = {1, 1};
    copy.Assign(&s);
    // The amount arrives with all its decimals: AssignRest copies the member itself, and rounding
    // is done only for the statement.
    EXPECT_DOUBLE_EQ(copy.Crates.Amount, 10.123456);
    copy.Clear();
    // Clear empties the note, which has an ordinary column, but leaves the crates as they were.
    EXPECT_DOUBLE_EQ(copy.Crates.Price, 2.005);
    EXPECT_TRUE(copy.Note.isEmpty());
}

class KindFigureTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TShipment>();
        BoTest::SetUp();
    }
};

// The member's figures read back as stored; the worked ones are not read.
TEST_P(KindFigureTest, FieldFiguresRoundTripAndWorkedFiguresAreNotReadBack) {
    TShipment s;
    // Both figures have more decimals than are kept: 24.00004 is stored as 24.0 and 3.333 as 3.33.
    s.Crates = {24.00004, 3.333};
    s.Save();
    TShipment back;
    ASSERT_NO_FATAL_FAILURE(readBack(s, back));
    EXPECT_NEAR(back.Crates.Amount, 24.0, 1e-9);
    EXPECT_NEAR(back.Crates.Price, 3.33, 1e-9);
    auto q = global()->Run(QStringLiteral("select DozenQty, TotalPrice from tblShipment where ID = ?"), {SqlInt(s.ID)});
    ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
    EXPECT_NEAR(q->FieldByName(QStringLiteral("DozenQty")).AsFloat(), 2.0, 1e-9);
    // The total comes from the unrounded members: 24.00004 * 3.333 is 79.9921, stored as 79.99.
    // The stored figures would have given 24 * 3.33 = 79.92.
    EXPECT_NEAR(q->FieldByName(QStringLiteral("TotalPrice")).AsFloat(), 79.99, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Engines, KindFigureTest, DB_ENGINES);

} // namespace

namespace {

// A kind with a column the insert writes and the update leaves to another
// part, between two ordinary ones.
class TTallied : public TKindObject<TTallied> {
public:
    static const TKindDecl<TTallied>& Kind() {
        using T = TTallied;
        // Discount stands in the middle on purpose: when the update leaves it out, Closing must
        // still be paired with its own value and not with that of Discount.
        static const TKindDecl<T> k{QStringLiteral("tblTallied"),
                                    {Column<&T::Opening>("Opening"), Column<&T::Discount>("Discount", 0, crInsertedOnly),
                                     Column<&T::Closing>("Closing")}};
        return k;
    }
    TTallied() : TKindObject(nullptr) {}
    double Opening = 0, Discount = 0, Closing = 0;
};

class KindInsertedOnlyTest : public botest::BoTest {
protected:
    void SetUp() override {
        DeclareKindTable<TTallied>();
        BoTest::SetUp();
    }
};

// The insert writes the column with the others; an update names neither it
// nor its value, so what another statement stored stays; the select reads it.
TEST_P(KindInsertedOnlyTest, InsertWritesTheColumnAndTheUpdateLeavesIt) {
    TTallied t;
    t.Opening = 1;
    t.Discount = 2;
    t.Closing = 3;
    TSQLStrings fields, values;
    t.DB->SetFieldStrings(fields);
    t.DB->SetObjectStrings(values);
    EXPECT_EQ(fields.Lines, (QStringList{"Opening", "Discount", "Closing"}));
    EXPECT_EQ(values.Values.size(), 3u);
    t.Save();
    ASSERT_NE(t.ID, 0);
    TSQLStrings update;
    t.DB->GetUpdateSQL(update);
    EXPECT_FALSE(update.Text().contains(QStringLiteral("Discount"))) << update.Text().toStdString();
    EXPECT_TRUE(update.Text().contains(QStringLiteral("Closing"))) << update.Text().toStdString();
    // Another statement changes the column after the insert; from here on 7 is the value that has
    // to survive.
    ASSERT_TRUE(global()->Run(QStringLiteral("update tblTallied set Discount = 7 where ID = ?"), {SqlInt(t.ID)})->IsSuccessful());
    TTallied back;
    ASSERT_NO_FATAL_FAILURE(readBack(t, back));
    EXPECT_EQ(back.Discount, 7);
    // Differs from the row, but an update doesn't write this column. Closing going to 4 proves
    // that the update was carried out.
    back.Discount = 9;
    back.Closing = 4;
    back.SetChanged();
    back.Save();
    auto q = global()->Run(QStringLiteral("select Discount, Closing from tblTallied where ID = ?"), {SqlInt(t.ID)});
    ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Discount")).AsFloat(), 7);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Closing")).AsFloat(), 4);
    // After the update the insert's lists are whole again.
    t.DB->SetFieldStrings(fields);
    // This object built an update statement earlier, which leaves Discount out for that statement
    // only. The lists already held three lines, so three also shows that they are replaced and not
    // added to.
    EXPECT_EQ(fields.Lines.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, KindInsertedOnlyTest, DB_ENGINES);

// A kind with a column written on request and one the update leaves.
class TAskedTallied : public TKindObject<TAskedTallied> {
public:
    static const TKindDecl<TAskedTallied>& Kind() {
        using T = TAskedTallied;
        // The condition is set on the column before the declaration is built from it, so the same
        // column object carries both its name and its rule.
        static const TKindDecl<T> k = [] {
            auto opening = Column<&T::Opening>("Opening");
            opening.writtenIf = [](const T& t) { return t.WriteOpening; };
            return TKindDecl<T>{QStringLiteral("tblAskedTallied"),
                                {opening, Column<&T::Discount>("Discount", 0, crInsertedOnly), Column<&T::Closing>("Closing")}};
        }();
        return k;
    }
    TAskedTallied() : TKindObject(nullptr) {}
    double Opening = 0, Discount = 0, Closing = 0;
    bool WriteOpening = false;
};

// Each choice of the asked column has its insert's and its update's lists,
// shared by every object making it; the update leaves the inserted-only
// column out of both choices.
TEST(KindDeclarationTest, ColumnsOnRequestAndInsertedOnlyColumnsMakeTheirListsTogether) {
    const struct {
        bool write, updating;
        QStringList columns;
    } cases[] = {
        {false, false, {"Discount", "Closing"}},
        {true, false, {"Opening", "Discount", "Closing"}},
        {false, true, {"Closing"}},
        {true, true, {"Opening", "Closing"}},
    };
    const TKindDecl<TAskedTallied>& kind = TAskedTallied::Kind();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "write " << c.write << ", update " << c.updating);
        TAskedTallied one, two;
        one.WriteOpening = two.WriteOpening = c.write;
        TSQLStrings fields, values, otherFields, otherValues;
        // The last argument tells an update from an insert. Names and values must be asked for
        // with the same choice, or they no longer match in number.
        kind.FieldStrings(fields, false, false, &one, c.updating);
        kind.ObjectStrings(values, one, c.updating);
        kind.FieldStrings(otherFields, false, false, &two, c.updating);
        kind.ObjectStrings(otherValues, two, c.updating);
        EXPECT_EQ(fields.Lines, c.columns);
        EXPECT_EQ(values.Lines.size(), c.columns.size());
        EXPECT_EQ(values.Values.size(), size_t(c.columns.size()));
        // Two objects with the same choice must get one shared list, for the names and for the
        // placeholders.
        EXPECT_EQ(otherFields.Lines.constData(), fields.Lines.constData());
        EXPECT_EQ(otherValues.Lines.constData(), values.Lines.constData());
    }
}

// A kind with a group of columns a setting leaves out of the statements, a
// cost written only while its companion's flag is set, a total worked out
// before each bind, and columns a result may lack.
bool gRatesInColumns = true;
// The declaration is built once but keeps this function and not its result, so a change of the
// setting takes effect on the next statement.
bool ratesInColumns() { return gRatesInColumns; }

class TSwitched;
class TSwitchedDB : public TKindDB<TSwitched> {
public:
    using TKindDB::TKindDB;
    // Armed by a select, spent by the next insert or update.
    bool WriteCost = true;
    int bound = 0;
    void GetSelectSQL(TSQLStrings& lines) override {
        // Armed before the select is built, so any select made through this companion lets the
        // next write include the cost.
        WriteCost = true;
        TKindDB::GetSelectSQL(lines);
    }
    void GetCreateSQL(TSQLStrings& lines) override {
        TKindDB::GetCreateSQL(lines);
        // Cleared only after the base class has built the statement. The other way round, the
        // insert would already leave the cost out.
        WriteCost = false;
    }
    void GetUpdateSQL(TSQLStrings& lines) override {
        TKindDB::GetUpdateSQL(lines);
        // The same order as for the insert: this update still contains the cost if the flag was
        // set, and the next one doesn't.
        WriteCost = false;
    }

protected:
    // Only declared here, as the body uses members of TSwitched, which is not complete until
    // further down.
    void BeforeBind(TSwitched& s) override;
};

const char* const kRateNames[2] = {"Rate1", "Rate2"};

class TSwitched : public TKindObject<TSwitched, TSwitchedDB> {
public:
    static const TKindDecl<TSwitched>& Kind() {
        using S = TSwitched;
        // Cost follows the companion's flag and the two rates follow the setting. The rules for
        // absent columns differ: a result without a rate clears that member, one without OnHand
        // leaves it alone, and the other columns must be there.
        static const TKindDecl<S> k{
            QStringLiteral("tblSwitched"),
            Joined<S>({{Column<&S::Name>("Name"), WrittenWhile<&TSwitchedDB::WriteCost>(Column<&S::Cost>("Cost")),
                        Column<&S::Total>("Total")},
                       IncludedIf<S>(&ratesInColumns,
                                     {Element<&S::Rates, 0>(kRateNames[0], 0, crClearedWhenAbsent),
                                      Element<&S::Rates, 1>(kRateNames[1], 0, crClearedWhenAbsent)}),
                       {Column<&S::OnHand>("OnHand", 0, crReadOnly | crOptional), Column<&S::Note>("Note")}})};
        return k;
    }
    TSwitched() : TKindObject(nullptr) {}
    QString Name, Note;
    double Cost = 0, Quantity = 0, Price = 0, Total = 0, OnHand = 0;
    std::array<double, 2> Rates{};
};

void TSwitchedDB::BeforeBind(TSwitched& s) {
    // Counted so that a test can tell whether the values were taken through the companion. The
    // total is stored in the object itself, so it stays changed after the statement is built.
    ++bound;
    s.Total = s.Quantity * s.Price;
}

// The statements' lists for each setting and flag: the group and the cost
// come and go, the read-only column is selected only, and objects making
// the same choice share the lists.
TEST(KindDeclarationTest, GroupsBySettingAndFlaggedColumnsChooseTheStatementsLists) {
    const struct {
        bool rates, cost;
        QStringList select, written;
    } cases[] = {
        {true, true, {"Name", "Cost", "Total", "Rate1", "Rate2", "OnHand", "Note"}, {"Name", "Cost", "Total", "Rate1", "Rate2", "Note"}},
        {true, false, {"Name", "Cost", "Total", "Rate1", "Rate2", "OnHand", "Note"}, {"Name", "Total", "Rate1", "Rate2", "Note"}},
        {false, true, {"Name", "Cost", "Total", "OnHand", "Note"}, {"Name", "Cost", "Total", "Note"}},
        {false, false, {"Name", "Cost", "Total", "OnHand", "Note"}, {"Name", "Total", "Note"}},
    };
    const TKindDecl<TSwitched>& kind = TSwitched::Kind();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rates " << c.rates << ", cost " << c.cost);
        gRatesInColumns = c.rates;
        TSwitched one, two;
        // The flag is set by hand, because the calls on the declaration below don't pass through
        // the companion and so neither arm nor spend it.
        one.KindDB().WriteCost = two.KindDB().WriteCost = c.cost;
        one.Quantity = 3;
        one.Price = 2.5;
        for (bool updating : {false, true}) {
            TSQLStrings select, fields, values, otherFields, otherValues;
            kind.FieldStrings(select, true, false, &one);
            kind.FieldStrings(fields, false, false, &one, updating);
            kind.ObjectStrings(values, one, updating);
            kind.FieldStrings(otherFields, false, false, &two, updating);
            kind.ObjectStrings(otherValues, two, updating);
            // The flag bears on writing only, so the select names Cost in all four cases; the
            // setting for the rates changes both lists.
            EXPECT_EQ(select.Lines, c.select);
            EXPECT_EQ(fields.Lines, c.written);
            EXPECT_EQ(values.Values.size(), size_t(c.written.size()));
            EXPECT_EQ(otherFields.Lines.constData(), fields.Lines.constData());
            EXPECT_EQ(otherValues.Lines.constData(), values.Lines.constData());
        }
        // The companion readies the object before its values are taken.
        TSQLStrings values;
        one.Total = 0;
        one.DB->SetObjectStrings(values);
        EXPECT_EQ(one.Total, 7.5);
        // Exactly one: the earlier calls went straight to the declaration, which does not ready
        // the object. Only SetObjectStrings on the companion does, and it turns the zeroed total
        // into 3 * 2.5 = 7.5.
        EXPECT_EQ(one.KindDB().bound, 1);
        // The total moves from index 2 to 1 when the cost before it is left out.
        EXPECT_EQ(RenderValue(values.Values[c.cost ? 2 : 1]), RenderValue(SqlFloat(7.5)));
    }
    // The table holds every stored column whatever the setting.
    EXPECT_EQ(kind.Table().columns.size(), 7u);
    // The setting is global to the test program, so it is put back for the tests that run after
    // this one.
    gRatesInColumns = true;
}

class KindSwitchedTest : public botest::BoTest {
protected:
    void SetUp() override {
        gRatesInColumns = true;
        DeclareKindTable<TSwitched>();
        BoTest::SetUp();
    }
    void TearDown() override {
        // Done here as well, since a test that stops at a failed ASSERT never reaches its own last
        // lines.
        gRatesInColumns = true;
        BoTest::TearDown();
    }
    double stored(const TSwitched& s, const char* column) {
        auto q = global()->Run(QStringLiteral("select %1 from tblSwitched where ID = ?").arg(QLatin1String(column)),
                               {SqlInt(s.ID)});
        // An ASSERT can't be used in a function that returns a value, so the failure is noted here
        // and -1 is returned, a value these tests don't store.
        EXPECT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
        return q && q->IsSuccessful() && !q->GetEOF() ? q->Field(0).AsFloat() : -1;
    }
};

// The cost is written by the first insert and by the first write after a
// select only; the rates stay as stored while the setting leaves them out,
// and a read then leaves the object's own.
TEST_P(KindSwitchedTest, FlaggedAndGroupedColumnsAreWrittenAndReadOnlyWhenIncluded) {
    TSwitched s;
    s.Name = QStringLiteral("a");
    s.Cost = 4;
    s.Quantity = 2;
    s.Price = 3;
    s.Rates = {1.5, 2.5};
    // The flag starts out true, so the first insert writes the cost without any select before it,
    // and the insert then spends it. The total is worked out on the way as 2 * 3.
    s.Save();
    ASSERT_NE(s.ID, 0);
    EXPECT_EQ(stored(s, "Cost"), 4);
    EXPECT_EQ(stored(s, "Total"), 6);
    EXPECT_FALSE(s.KindDB().WriteCost);
    // Each row builds on the one before. Cost goes 4, 4, 6, 6, 10, changing only where a reload
    // came first. Rate1 is written each time until the last row, where the object has 9 but the
    // column is left out and 8 stays.
    const struct {
        bool reload, rates;
        double cost, storedCost, rate, storedRate;
    } saves[] = {
        {false, true, 5, 4, 7, 7},  // no select since the insert
        {true, true, 6, 6, 8, 8},   // a select arms the next write
        {false, true, 9, 6, 8, 8},  // and that write spends it
        {true, false, 10, 10, 9, 8}, // the rates left out
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.cost);
        gRatesInColumns = c.rates;
        if (c.reload) {
            const auto keep = s.Rates;
            s.Reload();
            ASSERT_TRUE(s.DB->IsLoaded());
            s.Rates = keep;
        }
        s.Cost = c.cost;
        s.Rates[0] = c.rate;
        s.SetChanged();
        s.Save();
        ASSERT_FALSE(s.DB->IsSaveErr());
        EXPECT_EQ(stored(s, "Cost"), c.storedCost);
        EXPECT_EQ(stored(s, "Rate1"), c.storedRate);
    }
    // Read while the setting leaves the rates out: the object keeps its own.
    TSwitched back;
    back.ID = s.ID;
    back.Rates = {11, 12};
    back.Load();
    ASSERT_TRUE(back.DB->IsLoaded());
    // The rates are marked to be cleared when a result lacks them, but here they were left out by
    // the setting and not expected in the first place, so the object keeps 11 and 12.
    EXPECT_EQ(back.Rates[0], 11);
    EXPECT_EQ(back.Rates[1], 12);
    EXPECT_EQ(back.Cost, 10);
    gRatesInColumns = true;
    back.Reload();
    // With the setting on again, the same object reads what the table kept: 8 from the third save
    // and 2.5 from the insert.
    EXPECT_EQ(back.Rates[0], 8);
    EXPECT_EQ(back.Rates[1], 2.5);
}

// Results of other selects that lack some columns: an optional column
// keeps the member's value, one cleared when absent clears it, any other
// column missing is refused as FieldByName refuses it; a list of rows
// finds the places once and reads each row by them.
TEST_P(KindSwitchedTest, ColumnsAResultMayLackLeaveTheirMembersOrClearThem) {
    std::vector<qint32> ids;
    for (int i = 1; i <= 2; ++i) {
        TSwitched s;
        s.Name = QStringLiteral("n%1").arg(i);
        s.Rates = {double(i), 10.0 + i};
        s.Save();
        ASSERT_NE(s.ID, 0);
        ids.push_back(s.ID);
        // OnHand is read-only for the kind, so the save can't store it; a separate statement gives
        // the two rows 100 and 200.
        ASSERT_TRUE(global()
                        ->Run(QStringLiteral("update tblSwitched set OnHand = ? where ID = ?"), {SqlFloat(100.0 * i), SqlInt(s.ID)})
                        ->IsSuccessful());
    }
    // In the expected values -1 means that the member keeps what it had and 0 means that it is
    // cleared. The third select also reverses the order. The fourth lacks Note, which has no rule
    // for being absent, and is refused.
    const struct {
        const char* columns;
        bool refused;
        double onHand, rate2;
    } reads[] = {
        {"ID, Name, Cost, Total, Rate1, Rate2, OnHand, Note", false, 100, 11},
        {"ID, Name, Cost, Total, Rate1, Note", false, -1, 0},
        {"Note, Rate1, Total, Cost, Name, ID", false, -1, 0},
        {"ID, Name, Cost, Total, Rate1, OnHand, Rate2", true, 0, 0},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.columns);
        auto q = global()->Run(QStringLiteral("select %1 from tblSwitched order by ID").arg(QLatin1String(r.columns)));
        ASSERT_TRUE(q && q->IsSuccessful() && !q->GetEOF());
        // Next stands in the loop's header, so the refused case, which leaves the body early with
        // continue, still moves on to the second row.
        for (int row = 1; row <= 2; ++row, q->Next()) {
            TSwitched s;
            // Neither a default nor a stored value, so a member left alone can be told from one
            // that was cleared to 0 and from one that was read.
            s.OnHand = -1;
            s.Rates = {-1, -1};
            if (r.refused) {
                EXPECT_THROW(s.DB->LoadObject(*q), std::runtime_error);
                continue;
            }
            s.DB->LoadObject(*q);
            EXPECT_EQ(s.ID, ids[size_t(row - 1)]);
            EXPECT_EQ(s.Name, QStringLiteral("n%1").arg(row));
            EXPECT_EQ(s.Rates[0], row);
            // For the full select this is 100 for the first row and 200 for the second.
            EXPECT_EQ(s.OnHand, r.onHand < 0 ? -1 : r.onHand * row);
            // Rate2 was saved as 10 + i, so the rows give 11 and 12; the 11 in the table of cases
            // only says that the column is there.
            EXPECT_EQ(s.Rates[1], r.rate2 == 0 ? 0 : 10.0 + row);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KindSwitchedTest, DB_ENGINES);

} // namespace
