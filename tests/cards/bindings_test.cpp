// The stored-value account text, the error texts, the stand-in libraries
// through the bindings, and the dotted machine texts.
#include <gtest/gtest.h>
#include <QFile>
#include <thread>

#include "cards/dottedtext.h"
#include "cards/storedvalue.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

using namespace cards;

TEST(StoredValueAccount, IssuePartByOption) {
    struct Case {
        QByteArray card;
        int option;
        QByteArray account;
    };
    const Case cases[] = {
        {";123456789;05xyz", 2, "12345678905"}, {";123456789;05xyz", 1, "1234567895"},
        {";123456789;05xyz", 0, "1234567890"},  {";123456789;ABxyz", 1, "1234567890"},
        {";1234", 1, "12340"},                  {";1234", 2, "1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredValueCore::StoredValueAccountText(c.card, c.option), c.account)
            << c.card.constData() << " option " << c.option;
}

TEST(StoredValueErrors, Texts) {
    struct Case {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {{30000, "no envelope defined"},      {30024, "Crypt key missing from config"},
                          {30027, "Uknown error"},             {30032, "transaction was denied"},
                          {30035, "stop uploading transactions"}, {65535, "Unable to load stiapi32.dll"},
                          {-1005, "Unable to connect to server"}, {1, "Uknown error"},
                          {0, "Uknown error"}};
    for (const Case& c : cases) EXPECT_EQ(StoredValueCore::ErrorText(c.code), QString::fromLatin1(c.text)) << c.code;
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCardLibraryBindings();
        qputenv("STANDIN_LOG", folder.file("calls.txt").toLocal8Bit());
    }
    void TearDown() override {
        platform::unloadLibrary(QStringLiteral("stiapi32.dll"));
        platform::unloadLibrary(QStringLiteral("Cressil.dll"));
        ResetCardLibraryBindings();
        qunsetenv("STANDIN_LOG");
        qunsetenv("STANDIN_RESULT");
    }
    void install(const char* file) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/") + file, folder.file(file)));
    }
    QByteArray calls() const { return folder.read("calls.txt"); }
    testsupport::TempProgramFolder folder;
};

TEST_F(BindingTest, PostAmountCreditsNegativeAndDebitsTheRest) {
    install("libstiapi32.so");
    int32_t out = 5;
    EXPECT_EQ(StoredValueCore::PostAmount(";123456789;05", -500, 0, 3, &out, 2), 0);
    out = 0;
    EXPECT_EQ(StoredValueCore::PostAmount(";123456789;05", 0, 0, 3, &out, 2), 0);
    EXPECT_EQ(calls(), QByteArray("stiapi32:CreditAccount(12345678905,-500,0,3)\n"
                                  "stiapi32:DebitAccount(12345678905,0,0,3,0)\n"));
}

TEST_F(BindingTest, ThreadsBindingAtOnceGetOneAddress) {
    install("libstiapi32.so");
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            int32_t balance = 0;
            if (StoredValueCore::GetBalance(";123456789;05", &balance, 0, 0) == 0) ++ok;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 8);
}

TEST_F(BindingTest, LoyaltyModuleRecordsAndItsMissingPath) {
    EXPECT_FALSE(LoyaltyAccessCore::RequestCCDetails(12345)) << "no module installed";
    EXPECT_FALSE(LoyaltyAccessCore::GetErrorMessage());
    ResetCardLibraryBindings();
    install("libCressil.so");
    const auto details = LoyaltyAccessCore::RequestCCDetails(12345);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->CCNumber, QStringLiteral("4111111111111111"));
    EXPECT_EQ(details->Zip, QStringLiteral("AB-12 3"));
    EXPECT_FALSE(LoyaltyAccessCore::RequestCCDetails(7));
    const auto loyalty = LoyaltyAccessCore::RequestLoyaltyRecord(12345);
    ASSERT_TRUE(loyalty);
    EXPECT_EQ(loyalty->PointsBalance, 250u);
    EXPECT_EQ(loyalty->Name, QStringLiteral("Ann"));
    EXPECT_EQ(LoyaltyAccessCore::GetErrorMessage().value_or(QString()), QStringLiteral("no member"));
}

TEST(DottedTexts, DatesAndPrintableText) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(FormatDottedDateTime(t), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(FormatDottedDate(t), QStringLiteral("05.03.2024"));
    EXPECT_EQ(StripNonPrintable(QByteArray("A\tB\r\nC\xe9")), QByteArray("ABC"));
    EXPECT_EQ(CentsText(-1234), QByteArray("12.34"));
    EXPECT_EQ(SignedCentsText(-5), QByteArray("-0.05"));
}
