// The export run and the category and product lines: the file frame, the
// lines byte for byte, round trips (export, empty stores, import gives the
// same record bytes) and bad lines.
#include "tests/setup/rpl/rplfixture.h"

#include <QDateTime>
#include <QFile>
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "tests/support/waitfor.h"
#include "tillstore/prodrecords.h"
#include "tillstore/updateflags.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::StoreKind;

namespace {

RplSections only(std::initializer_list<RplSection> on) {
    RplSections s{};
    for (RplSection x : on) s[size_t(x)] = true;
    return s;
}

const QByteArray Stars = ';' + QByteArray(77, '*');

QByteArray importLinesBlock() {
    return "\r\n" + Stars + "\r\n;  Update Type: Import Lines\r\n;  Format: " +
           "\r\n;    Update Flag= eU, State (\"OFF\", \"ON\")"
           "\r\n;    Flag a Force Update to all Tills= eF"
           "\r\n;    Port Message= eV, Till ID, Port #(1= Customer Display, 2-4 = Port 1-3, 7 = Buzzer (the string "
           "length dictates the beep length)), String (upto 762 characters)"
           "\r\n;    Note: Till ID of 0 = All online tills. Port# of 0 = All local receipt printers."
           "\r\n;    Key Press= eKP, Till ID, Key #"
           "\r\n;    Shutdown Corvix= eQ"
           "\r\n;    Open dialog= #dialog, \"Dialog Name\" (\"PLU\", \"System\", \"Location\", \"Till\", \"Keypad\", "
           "\"Clerks\", \"Members\")"
           "\r\n;    Export an RPL file= #ExportRPL, \"Filename to Export to\""
           "\r\n;    Note: The file name is not to contain any path data. i.e the file will always be vcreated in the "
           "Corvix directory."
           "\r\n;    Flag a reset report totals update to all tills= #ResetTotals\r\n" +
           Stars + "\r\n";
}

// The data lines of a section: the lines after its closing asterisk line,
// up to the next block.
QList<QByteArray> dataLines(const QByteArray& file, const QByteArray& updateType) {
    const qsizetype at = file.indexOf(";  Update Type: " + updateType + "\r\n");
    if (at < 0) return {};
    const qsizetype close = file.indexOf(Stars, file.indexOf("\r\n", at));
    const qsizetype from = close + Stars.size() + 2;
    qsizetype to = file.indexOf("\r\n" + Stars, from);
    QList<QByteArray> out = file.mid(from, to - from).split('\n');
    for (QByteArray& l : out) l.chop(l.endsWith('\r') ? 1 : 0);
    return out;
}

QByteArray recordBytes(const tillstore::ListStruct& s) {
    QByteArray out;
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* r = s.Next(cursor)) {
        const uint32_t n = platform::ByteView(r, 2).u16(0);
        if (n) out += QByteArray(reinterpret_cast<const char*>(r), qsizetype(s.RecordSize(n)));
    }
    return out;
}

} // namespace

TEST_F(RplRunTest, ExportWithNoSectionHoldsOnlyTheImportLinesBlock) {
    const QByteArray file = BuildRPLExport(RplSections{});
    EXPECT_EQ(file, importLinesBlock());
}

TEST_F(RplRunTest, ExportWritesTheSectionsInTheirOrderEachOpenedByItsBlock) {
    const QByteArray file = BuildRPLExport(AllRplSections);
    EXPECT_TRUE(file.startsWith("\r\n" + Stars + "\r\n;  Update Type: Interface files\r\n;  Format: \r\n"));
    EXPECT_TRUE(file.endsWith(importLinesBlock()));
    qsizetype last = -1;
    for (const char* name : {"Interface files", "Category", "Product", "Import Lines"}) {
        const qsizetype at = file.indexOf(QByteArray(";  Update Type: ") + name + "\r\n");
        EXPECT_GT(at, last) << name;
        last = at;
    }
    const QByteArray site = BuildRPLExport(only({SectionPLU}));
    EXPECT_FALSE(site.contains("Update Type: Category"));
    EXPECT_TRUE(site.contains("Update Type: Product"));
}

TEST_F(RplRunTest, InterfaceSectionLinesReadBack) {
    tillstore::SystemSettings().setRoundingMode(2);
    tillstore::SystemSettings().setRoundingAmount(5);
    tillstore::SystemSettings().setYearFirstFileNames(1);
    tradingDate_[2] = 30;  // minute
    tradingDate_[4] = 6;   // hour
    runFile("eAJ, 3, \"csv\"\n");
    const QList<QByteArray> lines = dataLines(BuildRPLExport(only({SectionStock})), "Interface files");
    EXPECT_EQ(lines, (QList<QByteArray>{"eTR, 06,30", "", "eAJ,3, \"csv\"", "", "eRD, 2,5", "", "eFF, 1", ""}));
}

TEST_F(RplRunTest, CategoryLinesStoreTheirFieldsAndExportByteForByte) {
    runFile("eY, \"ON\"\n"
            "eJ, 1, \"Drinks\"\neJ, 3, \"Food\"\n"
            "eG, 5, \"Mains\", \"Small\", \"Medium\", \"Large\", 3, L\"Sides\", L20000, f, , a, , \"Food\"\n"
            "eGC, 7, \"Kids\", , L120, , i, , n, \"\"\n");
    tillstore::ListStruct& cats = store(StoreKind::Category);
    const tillstore::CategoryStruct mains(platform::ByteView(cats.FindRecord(5), cats.RecordSize(5)));
    EXPECT_EQ(mains.modifierCount(), 3);
    EXPECT_EQ(mains.defaultModifier(), 3) << "written as stored";
    EXPECT_EQ(mains.modifier(2), QStringLiteral("Large"));
    EXPECT_EQ(mains.secondLink(), 0);
    EXPECT_EQ(mains.fractional(), 1);
    EXPECT_EQ(mains.autoAdd(), 1);
    EXPECT_EQ(mains.groupNumber(), 3);
    const tillstore::CategoryStruct kids(platform::ByteView(cats.FindRecord(7), 44));
    EXPECT_EQ(kids.firstLink(), 120);
    EXPECT_EQ(kids.secondLink(), 0);
    EXPECT_EQ(kids.instruction(), 1);
    EXPECT_EQ(kids.nonSale(), 1);
    const uint16_t sides = uint16_t(mains.firstLink() - 20000);
    ASSERT_NE(cats.FindRecord(sides), nullptr) << "a linked category is made by name";
    EXPECT_EQ(till(11).update(tillstore::ukCategories), 1);

    const QList<QByteArray> lines = dataLines(BuildRPLExport(only({SectionCategory})), "Category");
    const QList<QByteArray> expected{
        "eX, \"OFF\"", "eY, \"ON\"", "", "eJ, 1, \"Drinks\"", "eJ, 2, \"Food\"", "",
        // made by name with the category defaults; written again, without
        // links, before the category that links to it
        "eG,     1, \"Sides\", l20000, l20000, , , a, , \"\"", "eG,     1, \"Sides\", , , , , a, , \"\"",
        "eG,     5, \"Mains\", \"Small\", \"Medium\", \"Large\", 3, l\"Sides\", l20000, f, , a, , \"Food\"",
        "eG,     7, \"Kids\", l120, l20000, , i, , n, \"\"", "", "", ""};
    EXPECT_EQ(lines, expected);
}

TEST_F(RplRunTest, CategoryLinesRefuseWhatTheStoreCannotHoldAndNameTheLine) {
    runFile("eJ, 16, \"Big\"\neJ, 1, \"A\"\neJ, 2, \"A\"\neG, 254, \"Top\"\neG, 0, \"Zero\"\neG, 9, \"Ok\"\n");
    const QStringList j = journalled();
    EXPECT_TRUE(j.contains(QStringLiteral("Invalid Group ID: #1")));
    EXPECT_TRUE(j.contains(QStringLiteral("Duplicate Group Name: #3")));
    EXPECT_TRUE(j.contains(QStringLiteral("Invalid Category ID: #4")));
    EXPECT_TRUE(j.contains(QStringLiteral("Invalid Line Format: #5")));
    EXPECT_NE(store(StoreKind::Category).FindRecord(9), nullptr) << "the run goes on";
}

TEST_F(RplRunTest, ProductLinesStorePricesBarcodesCategoryAndFlag) {
    struct Case {
        const char* line;
        int32_t price1, price2;
        const char* barcode;
        bool inCategory;
        uint8_t flag;
    } cases[] = {
        {"eP, 10, \"Coke\", 4.5, open, string, , , , , , , , \"93;94\", \"Drinks\", 1\n", 450, 100000100, "93;94", true, 1},
        {"eP, 10, , -1.5\n", -150, 100000100, "93;94", true, 1},  // a short line keeps the rest
        {"eP, 10, , 1.234, , , , , , , , , , \"\", \"\", 0\n", 123, 100000100, "", false, 0},
    };
    tillstore::ListStruct& plus = store(StoreKind::PLU);
    for (const Case& k : cases) {
        runFile(k.line);
        const tillstore::ProdStruct p(platform::ByteView(plus.FindRecord(10), tillstore::ProdStruct::Size));
        EXPECT_EQ(p.PLV(1), k.price1) << k.line;
        EXPECT_EQ(p.PLV(2), k.price2) << k.line;
        EXPECT_EQ(p.PLV(3), -100000100) << k.line;
        EXPECT_EQ(p.Barcode(), QString::fromLatin1(k.barcode)) << k.line;
        EXPECT_EQ(p.CategoryID() != 0, k.inCategory) << k.line;
        EXPECT_EQ(p.baseModifier(), k.flag) << k.line;
        EXPECT_EQ(p.description(), QStringLiteral("Coke")) << "an empty unquoted name keeps it";
    }
    EXPECT_EQ(till(12).update(tillstore::ukPLUs), 1);
    runFile("eP, 20000, \"X\"\neP, 0, \"X\"\neP, 11, \"Bad\", Open\neP, 12, \"Good\"\n");
    EXPECT_EQ(journalled().filter(QStringLiteral("#")),
              (QStringList{QStringLiteral("Invalid PLU ID: #1"), QStringLiteral("Invalid PLU ID: #2"),
                           QStringLiteral("Invalid Line Format: #3")}));
    EXPECT_EQ(plus.FindRecord(11), nullptr);
    EXPECT_NE(plus.FindRecord(12), nullptr);
    runFile("dP, -1\n");
    EXPECT_EQ(plus.FindRecord(10), nullptr);
}

TEST_F(RplRunTest, ProductLineKeepsTheVariablePart) {
    tillstore::ListStruct& plus = store(StoreKind::PLU);
    tillstore::Record<tillstore::ProdStruct> p(tillstore::ProdStruct::Size + 8);
    p.Clear();
    p.setNumber(30);
    p.setElementCount(2);
    p.bytes().setU32(tillstore::ProdStruct::Size, 0xAABBCCDD);
    plus.PutRecord(30, p.data(), 0, uint32_t(p.size()), true);
    runFile("eP, 30, \"Named\", 2\n");
    ASSERT_EQ(plus.RecordSize(30), tillstore::ProdStruct::Size + 8);
    const platform::ByteView v(plus.FindRecord(30), tillstore::ProdStruct::Size + 8);
    EXPECT_EQ(v.u16(60), 2);
    EXPECT_EQ(v.u32(tillstore::ProdStruct::Size), 0xAABBCCDDu);
    EXPECT_EQ(v.i32(64), 200);
}

TEST_F(RplRunTest, ProductExportLineByteForByte) {
    runFile("eP, 7, \"Fish\\2C \\22Chips\\22 \xE9\", 12.5, open, string, , , , , , , -3, \"1;2\", \"Food\", 1\n");
    const QList<QByteArray> lines = dataLines(BuildRPLExport(only({SectionPLU})), "Product");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "eP,    7, \"Fish\\2C \\22Chips\\22 \xE9\", 12.50, \"open\", \"string\", 1000000.00, 1000000.00, "
                        "1000000.00, 1000000.00, 1000000.00, 1000000.00, -3.00, \"1;2\", \"Food\", 1");
    EXPECT_EQ(lines[1], "");
}

TEST_F(RplRunTest, CategoryAndProductSectionsRoundTripToTheSameRecordBytes) {
    runFile("eX, \"ON\"\neJ, 1, \"Hot\\2C \\22food\\22\"\n"
            "eG, 6, \"Sides\", LC4, , f, , a, , \"\"\n"
            "eG, 4, \"Mains\", \"Small\", \"Big\", 1, L\"none\", L\"Sides\", , i, , n, \"Hot\\2C \\22food\\22\"\n"
            "eP, 1, \"Tea \xFC\", 2.2, , , , , , , , , 9, \"111;222\", \"Mains\", 0\n"
            "eP, 2, \"Cake\", open, string, 1, 2, 3, 4, 5, 6, 7, 8, \"\", \"Sides\", 1\n"
            "eP, 3, \"Loose\", 1\n");
    const RplSections sections = only({SectionCategory, SectionPLU});
    EXPECT_EQ(journalled().filter(QStringLiteral("#")).join(QLatin1Char('|')).toStdString(), "");
    const QByteArray exported = BuildRPLExport(sections);
    const QByteArray cats = recordBytes(store(StoreKind::Category));
    const QByteArray groups = recordBytes(store(StoreKind::Group));
    const QByteArray plus = recordBytes(store(StoreKind::PLU));
    for (StoreKind k : {StoreKind::Category, StoreKind::Group, StoreKind::PLU}) store(k).FreeRecords();
    tillstore::SystemSettings().setGroupAutoInsert(0);
    runFile(exported);
    EXPECT_EQ(journalled().filter(QStringLiteral("#")).join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(recordBytes(store(StoreKind::Category)).toHex(' ').toStdString(), cats.toHex(' ').toStdString());
    EXPECT_EQ(recordBytes(store(StoreKind::Group)), groups);
    EXPECT_EQ(recordBytes(store(StoreKind::PLU)), plus);
    EXPECT_EQ(tillstore::SystemSettings().groupAutoInsert(), 1);
    EXPECT_EQ(BuildRPLExport(sections), exported);
}

TEST_F(RplRunTest, ExportCommandWritesIntoTheProgramFolderOnly) {
    RplServices().exportRPLFile = [](const QString& name, const RplSections& s) {
        return ExportRPLIntoProgramFolder(name, s);
    };
    // An earlier export is replaced.
    home.write(QStringLiteral("x.rpl"), "\r\n" + Stars + "\r\nold");
    runFile("eP, 5, \"Five\"\n#ExportRPL \"x.rpl\"\n#ExportRPL \"../y.rpl\"\n");
    RplServices().exportRPLFile = nullptr;
    const QByteArray x = home.read(QStringLiteral("x.rpl"));
    EXPECT_TRUE(x.startsWith("\r\n" + Stars));
    EXPECT_TRUE(x.contains("\r\neP,    5, \"Five\""));
    EXPECT_TRUE(x.endsWith(importLinesBlock()));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("../y.rpl")));
    EXPECT_EQ(journalled().filter(QStringLiteral("Export file refused")).size(), 1);
}

TEST_F(RplRunTest, ExportAsksBeforeOverwritingAndNoLeavesTheFile) {
    home.write(QStringLiteral("z.rpl"), "keep");
    int asked = 0;
    SetRPLOverwriteQuestion([&](const QString& text, const QString& caption) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("File Exists, Do you wish to overwrite"));
        EXPECT_EQ(caption, QStringLiteral("Error"));
        return 1;
    });
    EXPECT_TRUE(ExportRPLFile(home.file(QStringLiteral("z.rpl")), AllRplSections, 0, 0, false));
    EXPECT_EQ(home.read(QStringLiteral("z.rpl")), "keep");
    SetRPLOverwriteQuestion([&](const QString&, const QString&) { return ++asked, 0; });
    EXPECT_TRUE(ExportRPLFile(home.file(QStringLiteral("z.rpl")), RplSections{}, 0, 0, false));
    SetRPLOverwriteQuestion(nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(home.read(QStringLiteral("z.rpl")), importLinesBlock());
}

// The main window's export while the drop file is imported in slices: the
// import holds the till text file, and the export reads the prompts through
// it, the one the file changed already among them.
TEST_F(RplRunTest, AnExportBetweenTheSlicesOfAnImportWritesThePromptLines) {
    QByteArray content = "eN, 3, \"Sub Total\"\n";
    for (int i = 0; i < 3000; ++i) content += "eRD, 1, 9\n";
    const QString path = rpl(content);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    f.close();
    SetRPLSliceMilliseconds(0);
    RunProgramRPLFile();
    ASSERT_TRUE(RPLImportRunning());
    ASSERT_GE(RPLImportTillTextFile(), 0);
    EXPECT_TRUE(ExportRPLIntoProgramFolder(QStringLiteral("FERROW.rpl"), AllRplSections));
    ASSERT_TRUE(testsupport::waitFor([&] { return !RPLImportRunning(); }));
    SetRPLSliceMilliseconds(20);
    const QByteArray out = home.read(QStringLiteral("FERROW.rpl"));
    EXPECT_TRUE(out.contains("\r\neN,    3, \"Sub Total\"")) << out.right(2000).constData();
    EXPECT_TRUE(out.contains("\r\neN,    0, \""));
    EXPECT_EQ(RPLImportTillTextFile(), -1);
}
