#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/clock.h"
#include "tests/tillstore/storefixtures.h"
#include "tests/tillstore/tillfakes.h"
#include "tillstore/receipttext.h"

using namespace tillstore;

namespace {

std::unique_ptr<ListStruct> areaWithTrailer(const QByteArray& trailer) {
    auto areas = tillfakes::memoryStore(StoreKind::Area);
    Record<AreaStruct> a;
    a.setNumber(2);
    memcpy(a.data() + 401, trailer.constData(), size_t(trailer.size()));
    areas->PutRecord(2, a.data());
    return areas;
}

QString expand(const QByteArray& trailer, unsigned till = 12) {
    auto areas = areaWithTrailer(trailer);
    return ExpandReceiptTrailer(2, till, areas.get());
}

} // namespace

TEST(TranslateReceiptTokens, TokensBecomeTillCodes) {
    QByteArray t("Served by <Clerk_Name> today");
    EXPECT_EQ(TranslateReceiptTokens(t, 255), QByteArray("Served by ~C today"));
    QByteArray jobs("<Print Job999>|<Print Job99>|<Print Job9999>|<Rct_#>|<Term_ID>");
    EXPECT_EQ(TranslateReceiptTokens(jobs, 255), QByteArray("~N3|~N2|~N|~2|~3"));
    QByteArray cut("<Clerk_Name>");
    EXPECT_EQ(TranslateReceiptTokens(cut, 5), QByteArray("<Cler"));
}

TEST(TranslateReceiptTokens, EncodedValues) {
    QByteArray t("A~$1.5B");
    EXPECT_EQ(TranslateReceiptTokens(t, 255), QByteArray("A~$\x0C\x7B" "B"));
    QByteArray none("~$x");
    EXPECT_EQ(TranslateReceiptTokens(none, 255), QByteArray("~$\x30\x75x"));
    QByteArray two("~$ 25~$1234");
    EXPECT_EQ(TranslateReceiptTokens(two, 255), QByteArray("~$\xE4\x57~$\xD2\x04"));  // 22500, 1234
    EXPECT_EQ(EncodeFourDigitValue(123.4), 11234);
    // Digits past the fourth are cut: a rounding carry would read 0.000.
    EXPECT_EQ(EncodeFourDigitValue(9.99999), 39999);
    EXPECT_EQ(EncodeFourDigitValue(999.99), 19999);
    EXPECT_EQ(EncodeFourDigitValue(-1.5), 31500);
}

TEST(ExpandReceiptTrailer, CodesTable) {
    storefixtures::FixedClock clock(QDateTime(QDate(2026, 12, 5), QTime(15, 7, 9)));
    platform::ScopedClock scoped(&clock);
    EXPECT_EQ(expand("Tel 123~Rmore text"), QStringLiteral("Tel 123"));
    EXPECT_EQ(expand("~Eskip this\r\nNext"), QStringLiteral("Next"));
    EXPECT_EQ(expand("A\n~Kgone\nB"), QStringLiteral("A\nB"));
    EXPECT_EQ(expand("Till ~3"), QStringLiteral("Till 12"));
    EXPECT_EQ(expand("Till <Term_Name> rct ~2."), QStringLiteral("Till 12 rct ."));
    EXPECT_EQ(expand("~4|~5|~6|~7"), QStringLiteral("05-Dec-2026|03:07 pm|03:07:09 pm|15:07"));
    EXPECT_EQ(expand("end~"), QStringLiteral("end"));
    auto areas = areaWithTrailer("x");
    EXPECT_TRUE(ExpandReceiptTrailer(3, 1, areas.get()).isEmpty());
    EXPECT_TRUE(ExpandReceiptTrailer(0, 1, areas.get()).isEmpty());
}

TEST(TemplateEditing, InsertAtCaretAndWrap) {
    QLineEdit edit;
    edit.setText(QStringLiteral("abcde"));
    edit.setCursorPosition(3);
    InsertTextAtCaret(&edit, QStringLiteral("XY"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcXYde"));
    EXPECT_EQ(edit.cursorPosition(), 5);

    QPlainTextEdit memo;
    memo.setPlainText(QString(25, QLatin1Char('m')));
    WrapMemoLines(&memo, 10, 100);
    EXPECT_EQ(memo.toPlainText().split(QLatin1Char('\n')),
              (QStringList{QString(10, 'm'), QString(10, 'm'), QString(5, 'm')}));
    EXPECT_NE(memo.palette().color(QPalette::Base), QColor(Qt::red));
    WrapMemoLines(&memo, 10, 20);
    EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(Qt::red));

    QPlainTextEdit memo2;
    memo2.setPlainText(QStringLiteral("ab"));
    QTextCursor c = memo2.textCursor();
    c.setPosition(1);
    memo2.setTextCursor(c);
    InsertTextAtCaret(&memo2, QStringLiteral("Z"));
    EXPECT_EQ(memo2.toPlainText(), QStringLiteral("aZb"));
    EXPECT_EQ(memo2.textCursor().position(), 2);
}

TEST(Escapes, NonPrintableAndNul) {
    QByteArray t("a,b");
    EscapeNonPrintable(t, 100, 0);
    EXPECT_EQ(t, QByteArray("a\\2Cb"));
    QByteArray e("\xE9");
    EscapeNonPrintable(e, 100, 0);
    EXPECT_EQ(e, QByteArray("\\E9"));
    QByteArray cut("a,b");
    EscapeNonPrintable(cut, 3, 0);
    EXPECT_EQ(cut, QByteArray("a\\2"));
    QByteArray part("\x01\x01");
    EscapeNonPrintable(part, 100, 1);
    EXPECT_EQ(part, QByteArray("\\01\x01"));

    QByteArray n("a\0b\0", 4);
    EXPECT_EQ(EscapeNulBytes(n, 100, 3), 5);
    EXPECT_EQ(n, QByteArray("a\\00b"));
    QByteArray n2("\0\0", 2);
    EXPECT_EQ(EscapeNulBytes(n2, 4, 2), 4);
    EXPECT_EQ(n2, QByteArray("\\00\\"));
}

TEST(Escapes, HexLineBreaksAndCarriage) {
    QByteArray t("A\\41\\00B");
    UnescapeHexText(t);
    EXPECT_EQ(t, QByteArray("AA\\00B"));
    for (const char* s : {"\\x41", "\\\\41", "\\X41", "\\\\x41"}) {
        QByteArray x(s);
        UnescapeHexText(x);
        EXPECT_EQ(x, QByteArray("A")) << s;
    }
    QByteArray zero("\\x00");
    UnescapeHexText(zero);
    EXPECT_EQ(zero, QByteArray("\x01"));
    QByteArray bad("C:\\Temp\\5");
    UnescapeHexText(bad);
    EXPECT_EQ(bad, QByteArray("C:Temp5"));
    QByteArray lower("\\e9\\5C41");
    UnescapeHexText(lower);
    EXPECT_EQ(lower, QByteArray("\xE9\\41"));  // a decoded backslash is not read again

    QByteArray lb("a\\0Db\\0a");
    UnescapeLineBreaks(lb);
    EXPECT_EQ(lb, QByteArray("a\rb\n"));
    QByteArray cr("x\\ry\\r");
    FilterCarriageFromString(cr);
    EXPECT_EQ(cr, QByteArray("x\r\ny\r\n"));
}
