// The interchange records and the datapacket scanner, byte for byte: text
// fields cut and filled, clear values, the time and list fields, and the
// scanning rules the tills' packets rely on.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <QLocale>

#include "dataaccess/iorecords.h"
#include "dataaccess/xmlscan.h"

namespace {

using namespace dataaccess::io;
namespace xml = dataaccess::xml;

// Owns one record buffer from Create to Destroy, so a view taken from it must not outlive it.
// Creating one already gives the fields their clear values, which the tests below rely on.
struct Record {
    explicit Record(std::span<const TIOField> fields, int size) : size(size), bytes(Create(fields, size, true)) {}
    ~Record() { Destroy(bytes); }
    TIOView view() { return TIOView(bytes, size); }
    int size;
    uint8_t* bytes;
};

// FullName starts at byte 5 and is 256 bytes wide, so it ends at byte 260. The 300 letters fill it
// completely, with no terminating zero, and the integer read afterwards shows that the rest was
// dropped.
TEST(Records, TextFieldsAreCutToTheirWidthAndZeroFilled) {
    Record r(TIOClerk::Fields, TIOClerk::Size);
    const QString long300(300, QLatin1Char('a'));
    r.view().SetText(TIOClerk::FullName, long300);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(r.bytes[5 + i], 'a') << i;
    EXPECT_EQ(r.view().Int(TIOClerk::ClerkTypeID), 0) << "nothing written past the field";
    EXPECT_EQ(r.view().Text(TIOClerk::FullName), long300.left(256)) << "read to the field's end, no zero needed";

    // With 255 letters the last one is at byte 259, and byte 260 turns from the earlier 'a' to
    // zero: a shorter text leaves no tail of the longer one.
    r.view().SetText(TIOClerk::FullName, QString(255, QLatin1Char('b')));
    EXPECT_EQ(r.bytes[5 + 254], 'b');
    EXPECT_EQ(r.bytes[5 + 255], 0);
    r.view().SetText(TIOClerk::FullName, QString());
    EXPECT_TRUE(std::all_of(r.bytes + 5, r.bytes + 261, [](uint8_t b) { return b == 0; }));

    // A one-character field takes two bytes, the character and a zero. The expected array needs
    // its explicit length, because QByteArray would otherwise stop at the zero in the literal.
    EXPECT_EQ(StringAsChar1(QString()), QByteArray(2, '\0'));
    EXPECT_EQ(StringAsChar1(QStringLiteral("PQ")), QByteArray("P\0", 2));
    const uint8_t zeros[2] = {0, 0};
    EXPECT_EQ(CharAsString(zeros, 1), QString());
}

TEST(Records, NumbersAreLittleEndianAtTheirOffsets) {
    Record r(TIOTill::Fields, TIOTill::Size);
    // The low byte 04 goes to the field's first byte, 264, and the high byte 01 to its last, 267.
    r.view().SetInt(TIOTill::LocationID, 0x01020304);
    EXPECT_EQ(r.bytes[264], 4);
    EXPECT_EQ(r.bytes[267], 1);
    Record t(TIOTag::Fields, TIOTag::Size);
    t.view().SetDouble(TIOTag::Balance, -2.25);
    double d;
    std::memcpy(&d, t.bytes + 288, 8);
    EXPECT_EQ(d, -2.25);
    // A field of one record used on a smaller one is refused, not written.
    Record small(TIOStub2::Fields, TIOStub2::Size);
    EXPECT_THROW(small.view().SetInt(TIOTill::LocationID, 1), std::logic_error);
}

TEST(Records, CreateClearsEveryFieldWithItsClearValue) {
    Record type(TIOClerkType::Fields, TIOClerkType::Size);
    EXPECT_EQ(TIOClerkType::Size, 268);
    EXPECT_TRUE(std::all_of(type.bytes, type.bytes + 268, [](uint8_t b) { return b == 0; }));

    Record location(TIOLocation::Fields, TIOLocation::Size);
    // The 0xEE pattern tells a byte Clear wrote from one it skipped; on a fresh record both might
    // be zero.
    std::memset(location.bytes, 0xEE, size_t(TIOLocation::Size));
    Clear(TIOLocation::Fields, location.bytes);
    EXPECT_EQ(location.view().Byte(TIOLocation::HasWorksheet), 1);
    EXPECT_EQ(location.view().Byte(TIOLocation::PrintStandsheet), 1);
    EXPECT_EQ(location.view().Int(TIOLocation::SeatAssignmentID), 0);
    EXPECT_EQ(location.view().Byte(TIOLocation::CompulsoryPriceLevels), 0);
    EXPECT_EQ(location.bytes[264], 0xEE) << "a reserved byte Clear does not set is left";
    EXPECT_EQ(location.bytes[10086], 0xEE) << "a gap is left";
    EXPECT_EQ(location.bytes[10088], 0) << "the reserved integers Clear sets";

    Record mail(TIOEmailReport::Fields, TIOEmailReport::Size);
    // A clear value need not be zero: these two bytes start as a space.
    EXPECT_EQ(mail.view().Byte(TIOEmailReport::EmailTrigger), ' ');
    EXPECT_EQ(mail.view().Byte(TIOEmailReport::ScheduleType), ' ');

    Record tag(TIOTag::Fields, TIOTag::Size);
    std::memset(tag.bytes, 0xEE, size_t(TIOTag::Size));
    Clear(TIOTag::Fields, tag.bytes);
    EXPECT_EQ(tag.view().Double(TIOTag::EndDate), 0);
    EXPECT_EQ(tag.view().Int(TIOTag::HistoryClerkID), 0);
    EXPECT_EQ(tag.bytes[4], 0) << "the tag's reserved byte is cleared";
}

TEST(Records, TheSaleReceiptCarriesASixtyFourBitHandle) {
    EXPECT_EQ(TIOSaleReceipt::Size, 24);
    EXPECT_EQ(TIOSaleReceipt::Lines.offset, 16);
    Record r(TIOSaleReceipt::Fields, TIOSaleReceipt::Size);
    QStringList lines;
    r.view().SetHandle(TIOSaleReceipt::Lines, reinterpret_cast<uint64_t>(&lines));
    EXPECT_EQ(reinterpret_cast<QStringList*>(r.view().Handle(TIOSaleReceipt::Lines)), &lines);
}

TEST(Records, TimesListsAndNumbersAsTheRecordsCarryThem) {
    EXPECT_EQ(TimeAsSeconds(8.5 / 24), 30600);
    EXPECT_EQ(TimeAsSeconds((86399.6) / 86400.0), 86400);
    EXPECT_DOUBLE_EQ(SecondsAsTime(43200), 0.5);
    // A 0 is added to the end of the list given, so an empty one becomes "0".
    EXPECT_EQ(TaxLevelCategoryField(QString()), QStringLiteral("0"));
    EXPECT_EQ(TaxLevelCategoryField(QStringLiteral("3,5")), QStringLiteral("3,5,0"));
    EXPECT_EQ(PasswordAsNumber(QStringLiteral("12ab")), 0);
    EXPECT_EQ(PasswordAsNumber(QStringLiteral("42")), 42);
    EXPECT_EQ(QString::number(PasswordAsNumber(QStringLiteral("42"))), QStringLiteral("42"));
}

TEST(Scanner, AttributesMatchByteForByte) {
    const QString sale = QStringLiteral("SaleID=\"17\" TillID=\"3\" Note=\"a &amp; b\" SaleID=\"99\" Qty=\"x\"");
    EXPECT_EQ(xml::FieldValueAsInt(QStringLiteral("SaleID"), sale), 17) << "the first of repeated attributes";
    EXPECT_EQ(xml::FieldValue(QStringLiteral("Sale"), sale), QString()) << "a prefix does not match";
    EXPECT_EQ(xml::FieldValue(QStringLiteral("Note"), sale), QStringLiteral("a &amp; b")) << "nothing unescaped";
    EXPECT_EQ(xml::FieldValueAsInt(QStringLiteral("Qty"), sale), 0);
    EXPECT_EQ(xml::FieldValueAsInt(QStringLiteral("Missing"), sale), 0);
    EXPECT_EQ(xml::TextAsInt(QStringLiteral("12.5")), 0) << "an integer with a fraction is not one";
    // Eleven digits do not fit a 32-bit int, so the value reads as 0 and is not cut or wrapped.
    EXPECT_EQ(xml::TextAsInt(QStringLiteral("99999999999")), 0);
    // The default locale belongs to the whole process, so it is set back at the end; the checks
    // between are EXPECT, which lets the test go on to that line after a failure.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(xml::TextAsFloat(QStringLiteral("1.5")), 1.5) << "tills write \".\" whatever the locale";
    EXPECT_EQ(xml::TextAsFloat(QStringLiteral("1,5")), 0);
    EXPECT_EQ(xml::TextAsFloat(QStringLiteral("nan")), 0);
    QLocale::setDefault(QLocale::c());
}

// A flag is a word between blanks or the ends of the text. The first case is one long word and so
// holds neither flag, and an x in front of DETAILED's tag makes a different word.
TEST(Scanner, FlagsCountAsWholeWords) {
    struct Case {
        const char* text;
        bool noReceipt, detailed;
    } cases[] = {{"<NORECEIPT/><DETAILED/>", false, false},
                 {"<NORECEIPT/> <DETAILED/>", true, true},
                 {" <DETAILED/> ", false, true},
                 {"x<DETAILED/>", false, false},
                 {"", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(xml::HasFlag(QStringLiteral("<NORECEIPT/>"), QLatin1String(c.text)), c.noReceipt) << c.text;
        EXPECT_EQ(xml::HasFlag(QStringLiteral("<DETAILED/>"), QLatin1String(c.text)), c.detailed) << c.text;
    }
}

TEST(Scanner, ExtractTakesTheFirstOrEveryCopyAndReportsACutElement) {
    const QString two = QStringLiteral("<A x=\"1\"/><A x=\"1\"/>");
    QString first = two, all = two;
    bool cut = false;
    // Both calls return the inside of one element. The first leaves the second copy in the text,
    // while ExtractAll removes both identical copies, so its text ends up empty.
    EXPECT_EQ(xml::ExtractFirst(QStringLiteral("<A"), QStringLiteral("/>"), first, cut), QStringLiteral(" x=\"1\""));
    EXPECT_EQ(first, QStringLiteral("<A x=\"1\"/>"));
    EXPECT_EQ(xml::ExtractAll(QStringLiteral("<A"), QStringLiteral("/>"), all, cut), QStringLiteral(" x=\"1\""));
    EXPECT_EQ(all, QString());
    EXPECT_FALSE(cut);
    QString broken = QStringLiteral("<A x=\"1\"");
    EXPECT_EQ(xml::ExtractFirst(QStringLiteral("<A"), QStringLiteral("/>"), broken, cut), QString());
    EXPECT_TRUE(cut) << "an element without its end is reported";
    EXPECT_EQ(broken, QStringLiteral("<A x=\"1\"")) << "and left as it was";
    // A start mark without its end mark counts as cut; a text without the start mark just has no
    // such element.
    EXPECT_TRUE(xml::BetweenScan(QStringLiteral("<S>"), QStringLiteral("</S>"), QStringLiteral("<S>abc")).cut);
    EXPECT_FALSE(xml::BetweenScan(QStringLiteral("<S>"), QStringLiteral("</S>"), QStringLiteral("abc")).cut);
}

} // namespace
