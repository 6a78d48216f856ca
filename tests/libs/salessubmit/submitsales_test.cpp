// SubmitSQLSale through the built sales-submission library, as the program
// loads it, against a local HTTP server: the whole quantity of the
// service's KLSSaleItem, and a quantity the service's Integer cannot carry
// refused before anything is sent.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "platform/settings.h"
#include "tests/support/httpstub.h"

namespace {

const QString LoyaltyKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\LoyaltyService");
const QByteArray Ns = "http://loyalty.example/service";

using SubmitFn = int32_t (*)(const KelvoSaleRecord*, const char*, const char*, const char*, int32_t);

class SubmitSales : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.isValid());
        qputenv("CORVIX_SETTINGS", settings.path().toLocal8Bit());
        platform::SettingsStore::reset();
        auto& m = platform::SettingsStore::machine();
        m.writeString(LoyaltyKey, "LoyaltyServiceNamespace", QString::fromLatin1(Ns));
        m.writeString(LoyaltyKey, "LoyaltyServiceURL", server.url(QStringLiteral("/KelvoWebService1/LoyaltyService.asmx")));
        m.writeInteger(LoyaltyKey, "LoyaltyServiceTimeout", 3000);
        server.answer(200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SubmitSaleResponse xmlns=\"" +
                               Ns + "\"/></soap:Body></soap:Envelope>");
        library.setFileName(QStringLiteral(HALCOT_SUBMIT_LIBRARY));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        submit = reinterpret_cast<SubmitFn>(library.resolve("SubmitSQLSale"));
        ASSERT_NE(submit, nullptr);
    }
    // A sale of one line of the quantity, 8.75 in all, paid by media 1.
    int32_t send(double qty) {
        KLSSaleItemRecord item{100, qty, 875, "Lager", 0, 2, 0};
        KLSTenderRecord tender{1, 875, nullptr, 0, 0};
        KelvoSaleRecord sale{};
        sale.Size = sizeof sale;
        sale.ID = 21;
        sale.TerminalID = 7;
        sale.RevenueCenterID = 1;
        sale.Day = 5, sale.Month = 3, sale.Year = 2026;
        sale.SaleItems = &item;
        sale.SaleItemCount = 1;
        sale.Tenders = &tender;
        sale.TenderCount = 1;
        return submit(&sale, "", "", "", 17);
    }
    // The KLSSaleItem element of the last request.
    QString lastItem() const {
        const QList<QByteArray> r = server.requests();
        if (r.isEmpty()) return {};
        static const QRegularExpression item(QStringLiteral("<KLSSaleItem [^>]*/>"));
        return item.match(QString::fromUtf8(r.back())).captured(0);
    }

    QTemporaryDir settings;
    testsupport::HttpStub server;
    QLibrary library;
    SubmitFn submit = nullptr;
};

TEST_F(SubmitSales, TheServiceGetsTheQuantitysWholePartAndTheFullLineTotal) {
    const struct {
        double qty;
        const char* sent;
    } cases[] = {{1.75, "1"},
                 {-1.75, "-1"},
                 {0.4, "0"},
                 {2147483647.9, "2147483647"},
                 {-2147483648.5, "-2147483648"}};
    for (const auto& c : cases) {
        const qsizetype before = server.requests().size();
        EXPECT_EQ(send(c.qty), 0) << c.qty;
        ASSERT_EQ(server.requests().size(), before + 1) << c.qty;
        EXPECT_EQ(lastItem(), QStringLiteral("<KLSSaleItem ID=\"100\" Qty=\"%1\" LineTotal=\"8.75\" StringData=\"Lager\" "
                                             "Misc1=\"0\" Misc2=\"2\" Misc3=\"0\"/>")
                                  .arg(QLatin1String(c.sent)))
            << c.qty;
    }
}

// Beyond the Integer's range, or no number at all: result 2, nothing sent.
TEST_F(SubmitSales, AQuantityTheServicesIntegerCannotCarryIsRefusedUnsent) {
    const double cases[] = {2147483648.0,
                            -2147483649.0,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double qty : cases) EXPECT_EQ(send(qty), 2) << qty;
    EXPECT_TRUE(server.requests().isEmpty());
    // The library is left as it was: the next good sale goes.
    EXPECT_EQ(send(3), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
