#include <gtest/gtest.h>
#include <functional>
#include "links/kncontrol.h"
#include "links/knmessage.h"
#include "platform/clock.h"
#include "tests/support/hex.h"
#include "tests/support/fixedclock.h"

using namespace links;

namespace {

using testsupport::hex;

struct Golden {
    const char* name;
    std::function<std::unique_ptr<TknMessage>()> make;
    QByteArray bytes;
};

template <class M>
std::function<std::unique_ptr<TknMessage>()> fresh() {
    return [] { return std::make_unique<M>(); };
}

template <class M, class F>
std::function<std::unique_ptr<TknMessage>()> with(F f) {
    return [f] {
        auto m = std::make_unique<M>();
        f(*m);
        return std::unique_ptr<TknMessage>(std::move(m));
    };
}

QByteArray zeros(int n) { return QByteArray(n, '\0'); }

using testsupport::FixedClock;

} // namespace

TEST(KnMessage, GoldenPayloads) {
    const std::vector<Golden> table = {
        {"P with level default", with<TknmSetPluPrice>([](TknmSetPluPrice& m) {
             auto p = std::make_shared<TPrice>();
             p->PluNumber = 300;
             p->SetPrice(2.50);
             m.Add(p);
         }), hex("50 31 2C FA 00 00 00")},
        {"member entry mode fresh", fresh<TknmMemberEntryMode>(), hex("70 11 01")},
        {"member entry mode 4", with<TknmMemberEntryMode>([](auto& m) { m.SetMode(4); }), hex("70 11 05")},
        {"redirect port fresh", fresh<TknmRedirectPort>(), hex("5D 01 00 00 00 02 00")},
        {"redirect port 255", with<TknmRedirectPort>([](auto& m) { m.SetValue(2, 255); }), hex("5D 01 00 00 00 00 01")},
        {"port parameters fresh", fresh<TknmPortParameters>(), hex("59 01 00 80 25 00 00 00 00 00 00") + zeros(32)},
        {"member balance", with<TknmUpdateMemberBalance>([](auto& m) { m.SetID(7); m.SetBalanceCents(1234); }),
         hex("65 07 00 00 00 D2 04 00 00")},
        {"account balance", with<TknmUpdateAccountBalance>([](auto& m) { m.SetID(7); m.SetBalance(12.34); }),
         hex("65 07 00 00 00 D2 04 00 00")},
        {"highlight on cut to 16", with<TknmHighlightOn>([](auto& m) { m.SetTheString("ABCDEFGHIJKLMNOPQRST"); }),
         hex("70 27") + "ABCDEFGHIJKLMNOP"},
        {"highlight off short", with<TknmHighlightOff>([](auto& m) { m.SetTheString("ab"); }), hex("70 28") + "ab"},
        {"reset code", fresh<TknmResetCode>(), hex("21 A5 A5 A5 A5")},
        {"go code", fresh<TknmGoCode>(), hex("40 A5 A5 A5 A5")},
        {"remove sale", fresh<TknmRemoveSale>(), hex("41 00 00 00 00")},
        {"request sale total", fresh<TknmRequestSaleTotal>(), hex("42")},
        {"clerk log on", with<TknmClerkLogOnOff>([](auto& m) { m.SetClerk(0x1234); m.SetValue(0, 1); }),
         hex("43 01 34 12 00")},
        {"local port", with<TknmLocalPort>([](auto& m) { m.SetPort(2); m.SetData("hi"); }), hex("44 02") + "hi"},
        {"set mode", with<TknmSetMode>([](auto& m) { m.SetMode(3); }), hex("49 03 00 00")},
        {"get mode", fresh<TknmGetMode>(), hex("4A")},
        {"price level", with<TknmSetPriceLevel>([](auto& m) { m.SetPriceLevel(5); }), hex("4C 05")},
        {"open drawer", fresh<TknmOpenDrawer>(), hex("4F")},
        {"accept message", fresh<TknmAcceptMessage>(), hex("51")},
        {"get information", fresh<TknmGetInformation>(), hex("52")},
        {"enable keypad", fresh<TknmEnableKeypad>(), hex("56")},
        {"disable keypad", fresh<TknmDisableKeypad>(), hex("57")},
        {"finalise sale fresh", fresh<TknmFinaliseSale>(), hex("58 01 00 00 00 00 00")},
        {"finalise sale named", with<TknmFinaliseSale>([](auto& m) { m.SetName("Bob"); m.SetAmount(-0.019); }),
         hex("58 01 00") + "Bob             " + hex("FF FF FF FF")},
        {"get current sale", fresh<TknmGetCurrentSale>(), hex("67")},
        {"sales exist", fresh<TknmSalesExist>(), hex("68")},
        {"fractional entry", fresh<TknmSetFractionalEntry>(), hex("6B") + zeros(32)},
        {"auto add", with<TknmAutoAdd>([](auto& m) { TknSet s; s.set(0); s.set(9); s.set(255); m.SetFlags(s); }),
         hex("6B 01 02") + zeros(29) + hex("80 02")},
        {"category to plu", fresh<TknmCategoryToPlu>(), hex("6B") + zeros(32) + hex("00")},
        {"category to categories", fresh<TknmCategoryToCategories>(), hex("6B") + zeros(32) + hex("01")},
        {"reset plu data", fresh<TknmResetPluData>(), hex("7A A5 A5 04")},
        {"receipt header", with<TknmReceiptHeader>([](auto& m) { m.SetHeader("Hello"); }), hex("70 00") + "Hello"},
        {"receipt trailer", with<TknmReceiptTrailer>([](auto& m) { m.SetTrailer("Bye"); }), hex("70 01") + "Bye"},
        {"idle time", fresh<TknmDisplayIdleTime>(), hex("70 03 02 0A 01")},
        {"idle time flag off", with<TknmDisplayIdleTime>([](auto& m) { m.SetFlag(false); }), hex("70 03 02 0A 00")},
        {"data input mask", with<TknmDataInputMask>([](auto& m) { m.SetMask("##"); }),
         hex("70 13") + "##" + QByteArray(38, ' ')},
        {"automatic send sales", fresh<TknmAutomaticSendSales>(), hex("70 19 01 00")},
        {"master dextrel", with<TknmSetMasterDextrel>([](auto& m) { m.SetValue(0, 0x0102); }), hex("70 20 02 01")},
        {"set name", with<TknmSetName>([](auto& m) { m.SetName("Bar 1"); }), hex("70 22") + "Bar 1           "},
        {"set name unset", fresh<TknmSetName>(), hex("70 22")},
        // One-byte options with their defaults.
        {"receipt mode", fresh<TknmReceiptMode>(), hex("70 04 00")},
        {"customer display mode", fresh<TknmCustomerDisplayMode>(), hex("70 05 00")},
        {"message accept time", fresh<TknmMessageAcceptTime>(), hex("70 07 03")},
        {"record sale time", fresh<TknmRecordSaleTime>(), hex("70 08 00")},
        {"sale time resend", fresh<TknmSaleTimeResend>(), hex("70 09 0A")},
        {"zero items ok", fresh<TknmZeroItemsOk>(), hex("70 0A 00")},
        {"dollar entry", fresh<TknmDollarEntry>(), hex("70 0B 00")},
        {"plu on receipts", fresh<TknmPluOnReceipts>(), hex("70 0C 00")},
        {"rounding", fresh<TknmRounding>(), hex("70 0D 00")},
        {"notify remove sale", fresh<TknmNotifyRemoveSale>(), hex("70 0E 00")},
        {"clerk mode", fresh<TknmClerkMode>(), hex("70 0F 00")},
        {"default fast clerk media", fresh<TknmDefaultFastClerkMedia>(), hex("70 10 FF")},
        {"data input default", fresh<TknmDataInputDefault>(), hex("70 12 00")},
        {"magnetic card reader", fresh<TknmMagneticCardReader>(), hex("70 16 00")},
        {"journal mode", fresh<TknmJournalMode>(), hex("70 18 00")},
        {"subtotal on display", fresh<TknmSubtotalOnDisplay>(), hex("70 1A 00")},
        {"hourly reports", fresh<TknmHourlyReports>(), hex("70 1B 00")},
        {"record price level changes", fresh<TknmRecordPriceLevelChanges>(), hex("70 1C 01")},
        {"default member price key", fresh<TknmDefaultMemberPriceKey>(), hex("70 1E FF")},
        {"barcode error mode", fresh<TknmBarcodeErrorMode>(), hex("70 1F 01")},
        {"sales lock", fresh<TknmSetSalesLock>(), hex("70 21 00")},
        {"set auto add", fresh<TknmSetAutoAdd>(), hex("70 23 00")},
        {"print header line feeds", fresh<TknmPrintHeaderLineFeeds>(), hex("70 2A 00")},
        {"reset offline reports", fresh<TknmResetOfflineReports>(), hex("70 62 00")},
        {"dextrel area", with<TknmSetDextrelArea>([](auto& m) { m.SetByte(7); }), hex("70 63 07")},
        // List commands.
        {"key type", with<TknmSetKeyType>([](auto& m) {
             auto k = std::make_shared<TKey>();
             k->KeyNumber = 3;
             k->SetKeyType(75);
             k->KeyValue = 0x0201;
             m.Add(k);
         }), hex("4B 03 4B 01 02")},
        {"key description unset", with<TknmSetKeyDescription>([](auto& m) {
             auto k = std::make_shared<TKey>();
             k->KeyNumber = 1;
             m.Add(k);
         }), hex("4D 01") + QByteArray(16, ' ')},
        {"plu description unset", with<TknmSetPluDescription>([](auto& m) {
             auto p = std::make_shared<TPlu>();
             p->PluNumber = 0x0105;
             m.Add(p);
         }), hex("4E 05")},
        {"barcode", with<TknmSetPluBarcode>([](auto& m) {
             auto b = std::make_shared<TBarcode>();
             b->PluNumber = 2;
             b->SetBarcode("123");
             m.Add(b);
         }), hex("5F 00 02") + "123           "},
        {"non plu member", with<TknmSetNonPlu>([](auto& m) {
             auto mb = std::make_shared<TMember>();
             mb->SetID(5);
             mb->SetName("Ann");
             mb->SetPriceKey(3);
             m.Kind = 3;
             m.Add(mb);
         }), hex("61 03 05 00 00 00") + "Ann             " + hex("03 00 00 00 00 00 00 00")},
        {"plu category", with<TknmSetPluCategory>([](auto& m) {
             auto p = std::make_shared<TPlu>();
             p->PluNumber = 300;
             m.Category = 9;
             m.Add(p);
         }), hex("64 09 2C 01")},
        {"plu modifiable", with<TknmSetPluModifiable>([](auto& m) {
             auto p = std::make_shared<TPlu>();
             p->PluNumber = 300;
             m.Add(p);
         }), hex("66 01 2C 01")},
        {"tax", with<TknmSetTax>([](auto& m) {
             auto t = std::make_shared<TTax>();
             t->TaxNumber = 1;
             t->SetRate(12.5);
             t->SetThreshold(1.0);
             t->SetName("GST");
             t->TaxFlags.set(1);
             m.Add(t);
         }), hex("6A 01 E2 04 64 00 00 00") + "GST             " + hex("02") + zeros(31)},
        {"sale items", with<TknmAddSaleItems>([](auto& m) {
             auto s = std::make_shared<TSaleItem>();
             s->PluNumber = 300;
             s->Quantity = 2;
             s->SetUnitPrice(-1.5);
             m.Add(s);
         }), hex("73 2C 01 02 00 6A FF FF FF")},
        {"category link", with<TknmCategoryLinkPlu>([](auto& m) {
             auto p = std::make_shared<TPlu>();
             p->PluNumber = 1;
             m.Add(p);
         }), hex("75 01 01 00")},
        {"system string", with<TknmSetSystemString>([](auto& m) {
             auto s = std::make_shared<TSystemString>();
             s->StringNumber = 4;
             s->SetTheString("Hi");
             m.Add(s);
         }), hex("77 04") + "Hi              "},
        {"keypress", with<TknmGenerateKeypress>([](auto& m) { m.Add(0x10); m.Add(0x20); }), hex("69 10 20")},
    };
    for (const Golden& g : table) {
        auto m = g.make();
        EXPECT_EQ(m->PeekOutput().toHex(' '), g.bytes.toHex(' ')) << g.name;
        EXPECT_TRUE(m->GetValid()) << g.name;
        EXPECT_FALSE(m->ExpectReply) << g.name;
    }
}

TEST(KnMessage, SystemTimeFromTheServerClock) {
    FixedClock c(QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)));
    platform::ScopedClock scoped(&c);
    TknmSystemTime m;
    EXPECT_EQ(m.GetOutput(), hex("70 06 05 0E 03 03 7E 09"));
    EXPECT_TRUE(m.Sent);
}

TEST(KnMessage, IdleLinesFollowEachOther) {
    TknmDisplayIdleString m;
    EXPECT_FALSE(m.GetValid());
    m.SetIdleMessage(1, "one");
    m.SetIdleMessage(3, "three");
    m.SetIdleMessage(4, "ignored");
    EXPECT_EQ(m.PeekOutput().size(), 34);
    EXPECT_TRUE(m.GetIdleMessage(4).isEmpty());
    m.SetIdleMessage(2, "two");
    EXPECT_EQ(m.PeekOutput().size(), 98);
    EXPECT_EQ(m.PeekOutput().mid(66), PadText(32, QStringLiteral("three")));
}

TEST(KnMessage, FieldEncodings) {
    EXPECT_EQ(PadText(5, QStringLiteral("ABC")), QByteArray("ABC  "));
    EXPECT_EQ(PadText(16, QStringLiteral("ABCDEFGHIJKLMNOPQRST")), QByteArray("ABCDEFGHIJKLMNOP"));
    struct { double amount; int32_t cents; } money[] = {
        {12.349, 1234}, {-0.019, -1}, {1.999, 199}, {-2.505, -250}, {0.29, 29}, {2.50, 250}, {0, 0}};
    for (auto c : money) EXPECT_EQ(MoneyCents(c.amount), c.cents) << c.amount;
    TPrice p;
    p.SetPrice(1.999);
    EXPECT_EQ(p.Price, 199);
    TAccount a;
    a.SetBalance(-2.505);
    EXPECT_EQ(a.Number2, -250);
    EXPECT_EQ(WordBytes(0x1234), hex("34 12"));
    EXPECT_EQ(LongBytes(-2), hex("FE FF FF FF"));
    TknSet s;
    s.set(0);
    s.set(9);
    s.set(255);
    const QByteArray b = SetBytes(s);
    ASSERT_EQ(b.size(), 32);
    EXPECT_EQ(uint8_t(b[0]), 0x01);
    EXPECT_EQ(uint8_t(b[1]), 0x02);
    EXPECT_EQ(uint8_t(b[31]), 0x80);
}

TEST(KnMessage, DebugText) {
    TknmGeneric m;
    const uint8_t bytes[] = {0x41, 0x05, 0x00};
    m.MessageRaw(3, bytes);
    EXPECT_EQ(m.GetdOutput(), QStringLiteral("[65] [5] [0] "));
    EXPECT_TRUE(TknmGeneric().GetdOutput().isEmpty());
}

TEST(KnMessage, RawMessagesAndTheHighBit) {
    TknmGeneric empty;
    empty.MessageRaw(0, nullptr);
    EXPECT_TRUE(empty.PeekOutput().isEmpty());
    EXPECT_FALSE(empty.GetValid());

    struct { uint8_t first; uint8_t sent; bool expect; } cases[] = {
        {0x00, 0x00, true}, {0x52, 0x52, true}, {0x80, 0x80, true}, {0x81, 0x01, false}, {0xFF, 0x7F, false},
        {0x8A, 0x0A, false}};
    for (auto c : cases) {
        TknmGeneric m;
        const uint8_t bytes[] = {c.first, 0x99};
        m.MessageRaw(2, bytes);
        EXPECT_EQ(uint8_t(m.PeekOutput()[0]), c.sent) << int(c.first);
        EXPECT_EQ(uint8_t(m.PeekOutput()[1]), 0x99);
        EXPECT_EQ(m.ExpectReply, c.expect) << int(c.first);
        EXPECT_EQ(m.OriginalType(), c.first);
    }
    TknmGeneric twice;
    twice.MessageRaw(QByteArray("abc"));
    twice.MessageRaw(QByteArray("Z"));
    EXPECT_EQ(twice.PeekOutput(), QByteArray("Z"));
}

TEST(KnMessage, KeyTypesAndIdRanges) {
    int valid = 0;
    for (int t = 0; t < 256; ++t) valid += IsValidKeyType(t) ? 1 : 0;
    EXPECT_EQ(valid, 54);
    TKey k;
    k.SetKeyType(21);
    EXPECT_EQ(k.KeyType, 0);
    k.SetKeyType(75);
    EXPECT_EQ(k.KeyType, 75);

    TAccount a;
    a.SetID(5);
    a.SetID(0);
    a.SetID(1000000000);
    EXPECT_EQ(a.ID, 5);
    a.SetID(999999999);
    EXPECT_EQ(a.ID, 999999999);
    TClerk c;
    c.SetID(50000);
    EXPECT_EQ(c.ID, 0);
    c.SetID(49999);
    EXPECT_EQ(c.ID, 49999);
    TMember m;
    m.SetPriceKey(200);
    EXPECT_EQ(m.GetPriceKey(), 200);
    EXPECT_EQ(m.Kind, 3);
    EXPECT_EQ(a.Kind, 1);
    EXPECT_EQ(c.Kind, 2);
}

TEST(KnMessage, ListLimitsKeepPayloadsWithin256Bytes) {
    TknmSetKeyType types;
    auto key = std::make_shared<TKey>();
    for (int i = 0; i < 63; ++i) EXPECT_TRUE(types.Add(key));
    EXPECT_FALSE(types.Add(key));
    EXPECT_EQ(types.PeekOutput().size(), 253);

    TknmSetKeyDescription desc;
    int left = -1;
    for (int i = 0; i < 15; ++i) left = desc.Add(key);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(desc.Add(key), 0);
    EXPECT_EQ(desc.PeekOutput().size(), 256);

    // Longest payload of each list command, every text set.
    auto plu = std::make_shared<TPlu>();
    plu->SetDescription("x");
    auto price = std::make_shared<TPrice>();
    auto bc = std::make_shared<TBarcode>();
    bc->SetBarcode("1");
    auto acc = std::make_shared<TAccount>();
    acc->SetName("n");
    auto tax = std::make_shared<TTax>();
    tax->SetName("t");
    auto sale = std::make_shared<TSaleItem>();
    auto str = std::make_shared<TSystemString>();
    str->SetTheString("s");
    auto fill = [](auto& m, auto item) {
        while (m.Add(item) > 0) {}
        return m.PeekOutput().size();
    };
    TknmSetPluDescription n;
    EXPECT_EQ(fill(n, plu), 239);
    TknmSetPluPrice p;
    EXPECT_EQ(fill(p, price), 212);
    TknmSetPluBarcode u;
    EXPECT_EQ(fill(u, bc), 227);
    TknmSetNonPlu a;
    EXPECT_EQ(fill(a, std::shared_ptr<TNonPlu>(acc)), 254);
    TknmSetPluCategory d;
    EXPECT_EQ(fill(d, plu), 254);
    TknmSetPluModifiable f;
    EXPECT_EQ(fill(f, plu), 254);
    TknmSetTax j;
    EXPECT_EQ(fill(j, tax), 221);
    TknmAddSaleItems s;
    EXPECT_EQ(fill(s, sale), 249);
    TknmCategoryLinkPlu l;
    EXPECT_EQ(fill(l, plu), 254);
    TknmSetSystemString w;
    EXPECT_EQ(fill(w, str), 239);
    TknmGenerateKeypress i;
    while (i.Add(1) > 0) {}
    EXPECT_EQ(i.Add(2), 0);
    EXPECT_EQ(i.PeekOutput().size(), 9);
}

TEST(KnMessage, InvalidMessages) {
    std::vector<std::pair<const char*, std::unique_ptr<TknMessage>>> invalid;
    invalid.emplace_back("K", std::make_unique<TknmSetKeyType>());
    invalid.emplace_back("M", std::make_unique<TknmSetKeyDescription>());
    invalid.emplace_back("N", std::make_unique<TknmSetPluDescription>());
    invalid.emplace_back("P", std::make_unique<TknmSetPluPrice>());
    invalid.emplace_back("_", std::make_unique<TknmSetPluBarcode>());
    invalid.emplace_back("a", std::make_unique<TknmSetNonPlu>());
    invalid.emplace_back("d", std::make_unique<TknmSetPluCategory>());
    invalid.emplace_back("f", std::make_unique<TknmSetPluModifiable>());
    invalid.emplace_back("j", std::make_unique<TknmSetTax>());
    invalid.emplace_back("s", std::make_unique<TknmAddSaleItems>());
    invalid.emplace_back("u", std::make_unique<TknmCategoryLinkPlu>());
    invalid.emplace_back("w", std::make_unique<TknmSetSystemString>());
    invalid.emplace_back("i", std::make_unique<TknmGenerateKeypress>());
    invalid.emplace_back("mask unset", std::make_unique<TknmDataInputMask>());
    invalid.emplace_back("clerk 0", std::make_unique<TknmClerkLogOnOff>());
    invalid.emplace_back("local port empty", std::make_unique<TknmLocalPort>());
    invalid.emplace_back("plain balance", std::make_unique<TknmUpdateBalance>());
    invalid.emplace_back("member ID 0", std::make_unique<TknmUpdateMemberBalance>());
    invalid.emplace_back("idle unset", std::make_unique<TknmDisplayIdleString>());
    invalid.emplace_back("load code empty", std::make_unique<TknmLoadCode>());
    auto nonPlu = std::make_unique<TknmSetNonPlu>();
    nonPlu->Add(std::make_shared<TClerk>());   // kind still 0
    invalid.emplace_back("non plu kind 0", std::move(nonPlu));
    auto code = std::make_unique<TknmLoadCode>();
    code->Block = QByteArray(255, 'x');
    code->ExpectedLength = 200;
    invalid.emplace_back("load code 255 vs 200", std::move(code));
    auto port0 = std::make_unique<TknmLocalPort>();
    port0->SetData("x");
    invalid.emplace_back("local port 0", std::move(port0));
    auto plainBalance = std::make_unique<TknmUpdateBalance>();
    plainBalance->SetID(7);
    invalid.emplace_back("plain balance with ID", std::move(plainBalance));
    for (auto& [name, m] : invalid) EXPECT_FALSE(m->GetValid()) << name;

    TknmLoadCode ok;
    ok.Block = QByteArray(200, 'x');
    ok.ExpectedLength = 200;
    EXPECT_TRUE(ok.GetValid());
    EXPECT_EQ(ok.PeekOutput().size(), 201);
    EXPECT_EQ(ok.PeekOutput()[0], '#');
}

TEST(KnMessage, TextSettersKeepTheirLimits) {
    TknmLocalPort lp;
    lp.SetPort(1);
    lp.SetData(QString(300, 'a'));
    EXPECT_EQ(lp.PeekOutput().size(), 256);
    TknmReceiptHeader h;
    h.SetHeader(QString(300, 'h'));
    EXPECT_EQ(h.PeekOutput().size(), 256);
    TknmFinaliseSale f;
    f.SetName("A name longer than sixteen");
    EXPECT_EQ(f.PeekOutput().size(), 23);
}
