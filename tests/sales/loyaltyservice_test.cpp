// The loyalty web service's client against a local HTTP server: the wire
// form of SubmitSale and the names the service's contract gives, and the
// answers that are errors (faults, HTTP 500, silence, oversized, foreign
// or entity-laden envelopes).
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include "sales/loyaltyservice.h"
#include "tests/support/httpstub.h"

namespace {

using namespace sales::loyalty;

// Used both in the client's settings and in the stub's answers. They must match, since an answer
// in another namespace is an error.
const QString Ns = QStringLiteral("http://kelvo.example/loyalty");

QByteArray envelope(const QByteArray& body, const QByteArray& ns = Ns.toUtf8()) {
    Q_UNUSED(ns);
    // This wrapper names only the SOAP namespace; the service's own namespace is set on the
    // element inside the body.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}
// Builds the answer to one operation: "SubmitTax" gives a SubmitTaxResponse element in the
// service's namespace. An empty result is what an operation without a return value answers.
QByteArray response(const char* op, const QByteArray& result = {}, const QByteArray& ns = Ns.toUtf8()) {
    return envelope("<" + QByteArray(op) + "Response xmlns=\"" + ns + "\">" + result + "</" + QByteArray(op) + "Response>");
}

// Each test gets a stub server of its own, so the request counts start at zero.
class LoyaltyClient : public ::testing::Test {
protected:
    // The client's own time-out: a shorter one could run out on a loaded
    // machine before the stub's answer came.
    LoyaltyServiceSoap client(int timeoutMs = LoyaltyServiceSettings().timeoutMs) {
        // Only the namespace and the time-out are set; the other settings keep their defaults. The
        // last argument is false because the address is the service itself and not its WSDL.
        LoyaltyServiceSettings s;
        s.ns = Ns;
        s.timeoutMs = timeoutMs;
        return LoyaltyServiceSoap(s, server.url(LoyaltyServicePath), false);
    }
    // The values differ from one another where it matters, so that swapped fields show on the
    // wire. The lines are filled by position: {100, 1, 10.0, ...} becomes ID 100, Qty 1 and
    // LineTotal 10.
    static KLSSale sale() {
        KLSSale s;
        s.Day = 5; s.Month = 3; s.Year = 2026; s.Hour = 14; s.Minute = 30; s.Second = 15;
        s.ID = 21; s.LoyaltyID = 12345; s.TerminalID = 7; s.RevenueCenterID = 1;
        // The name holds an ampersand and angle brackets to show that text is escaped in
        // attributes.
        s.SaleItems.push_back({100, 1, 10.0, QStringLiteral("Lager & <Co>"), 0, 2, 0});
        s.TaxItems.push_back({65490, 0.9});
        s.Tenders.push_back({1, 12.5, QStringLiteral("1234"), 0, 0});
        return s;
    }
    testsupport::HttpStub server;
};

TEST_F(LoyaltyClient, SubmitSaleTravelsDocumentLiteralWithItsAttributes) {
    // The answer has to be set before the call, because SubmitSale returns only with its result.
    server.answer(200, response("SubmitSale"));
    LoyaltyServiceSoap c = client();
    const SoapResult<Nothing> r = c.SubmitSale(sale());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // An ASSERT, since the next line reads the first request.
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray req = server.requests()[0];
    EXPECT_TRUE(req.startsWith("POST /KelvoWebService1/LoyaltyService.asmx HTTP/1.1\r\n")) << req.left(80).constData();
    // The action is the namespace, a slash and the operation's name, in quotes.
    EXPECT_TRUE(req.contains("SOAPAction: \"http://kelvo.example/loyalty/SubmitSale\"\r\n"));
    // Compared in lower case because HTTP header names may be written in either case.
    EXPECT_TRUE(req.toLower().contains("content-type: text/xml; charset=utf-8"));
    // The four characters skipped are the blank line that ends the headers.
    const QByteArray body = req.mid(req.indexOf("\r\n\r\n") + 4);
    // What LastExchange keeps is what was sent, so the next test can check requests through it.
    EXPECT_EQ(body, c.LastExchange().request);
    // Matched as one string, so the order of elements and attributes counts as well as their
    // values. Numbers go out in their short form: 10.0 as 10 and 12.5 as 12.5.
    EXPECT_TRUE(body.contains("<soap:Body><SubmitSale xmlns=\"http://kelvo.example/loyalty\">"
                              "<sale ID=\"21\" LoyaltyID=\"12345\" TerminalID=\"7\" RevenueCenterID=\"1\">"
                              "<Day>5</Day><Month>3</Month><Year>2026</Year><Hour>14</Hour><Minute>30</Minute><Second>15</Second>"
                              "<SaleItems><KLSSaleItem ID=\"100\" Qty=\"1\" LineTotal=\"10\" StringData=\"Lager &amp; &lt;Co&gt;\" "
                              "Misc1=\"0\" Misc2=\"2\" Misc3=\"0\"/></SaleItems>"
                              "<TaxItems><KLSTaxLine ID=\"65490\" Amount=\"0.9\"/></TaxItems>"
                              "<Tenders><KLSTender ID=\"1\" Amount=\"12.5\" CardNumber=\"1234\" Misc1=\"0\" Misc2=\"0\"/></Tenders>"
                              "</sale></SubmitSale></soap:Body>"))
        << body.constData();
}

TEST_F(LoyaltyClient, ContractNamesOnTheWireAndResultsRead) {
    // One client makes all the calls below. Each answer set on the stub takes the place of the one
    // before, and LastExchange shows the latest call.
    LoyaltyServiceSoap c = client();
    server.answer(200, response("SubmitTax"));
    KLSTax tax;
    tax.ID = 3;
    tax.Description = QStringLiteral("GST");
    // The member Type_ travels as the element Type, without the underscore.
    tax.Type_ = TaxType::PriceExclusive;
    ASSERT_TRUE(c.SubmitTax(KLSOperation::KLSUpdate, {tax}).ok);
    EXPECT_TRUE(c.LastExchange().request.contains("<operation>KLSUpdate</operation><tax><KLSTax><ID>3</ID>"
                                                  "<Description>GST</Description><Type>PriceExclusive</Type></KLSTax></tax>"));
    // The report is itself markup, so it comes escaped inside the result element and must be
    // unescaped once, to <r/>.
    server.answer(200, response("RequestReport", "<RequestReportResult>&lt;r/&gt;</RequestReportResult>"));
    const SoapResult<QString> report = c.RequestReport(KLSReportType::HtmlMemberReport, QStringLiteral("pw"), true, QString());
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.value, QStringLiteral("<r/>"));
    // The null string given as the last argument still goes out, as an empty Data element.
    EXPECT_TRUE(c.LastExchange().request.contains("<RequestReport xmlns=\"http://kelvo.example/loyalty\"><type>HtmlMemberReport</type>"
                                                  "<Password>pw</Password><MemberLogin>true</MemberLogin><Data/>"));
    server.answer(200, response("ForgotPassword", "<ForgotPasswordResult>true</ForgotPasswordResult>"));
    const SoapResult<bool> forgot = c.ForgotPassword(9, 1, QStringLiteral("a@b.c"));
    EXPECT_TRUE(forgot.ok && forgot.value);
    EXPECT_TRUE(c.LastExchange().request.contains("<MemberId>9</MemberId>"));
    server.answer(200, response("RequestLoyaltyRecord",
                                "<RequestLoyaltyRecordResult><ID>12345</ID><Name>Sam</Name><PointsBalance>40</PointsBalance>"
                                "<DollarBalance>12.5</DollarBalance></RequestLoyaltyRecordResult>"));
    const SoapResult<KLSLoyalty> l = c.RequestLoyaltyRecord(12345);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(std::make_tuple(l.value.ID, l.value.Name, l.value.PointsBalance, l.value.DollarBalance),
              std::make_tuple(12345u, QStringLiteral("Sam"), 40u, 12.5));
    server.answer(200, response("SubmitMultipleSales",
                                "<SubmitMultipleSalesResult><unsignedInt>21</unsignedInt><unsignedInt>22</unsignedInt>"
                                "</SubmitMultipleSalesResult>"));
    // The answer is a list of unsignedInt elements, read in the order in which they stand.
    const SoapResult<std::vector<uint32_t>> ids = c.SubmitMultipleSales({sale(), sale()});
    ASSERT_TRUE(ids.ok);
    EXPECT_EQ(ids.value, (std::vector<uint32_t>{21, 22}));
    // Inside a list each sale is an element named KLSSale, while SubmitSale sends its single one
    // as sale.
    EXPECT_TRUE(c.LastExchange().request.contains("<sales><KLSSale ID=\"21\""));
    // Changes whenever an operation is added or removed.
    EXPECT_EQ(OperationNames().size(), 29u);
    // The order of the type names is part of what is checked, with KLSOperation first.
    EXPECT_EQ(RegisteredTypeNames().front(), QStringLiteral("KLSOperation"));
}

TEST_F(LoyaltyClient, AnswersThatAreErrors) {
    // The last field is a piece of the expected error text, not the whole of it.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        const char* says;
    };
    // The same fault is sent with status 200 and with 500: the first must still be an error, and
    // the second must report both the status and the fault's text.
    const QByteArray fault = envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Sale refused</faultstring></soap:Fault>");
    // The two cases that say "not SubmitSaleResponse" are well-formed envelopes whose body element
    // has the wrong namespace or the wrong name, so both parts of the name must be compared. The
    // oversized answer carries 11534336 bytes of result.
    const std::vector<Case> cases = {
        {"a fault", 200, fault, "Sale refused"},
        {"HTTP 500 with a fault", 500, fault, "HTTP 500, SOAP fault soap:Server: Sale refused"},
        {"HTTP 500", 500, "oops", "HTTP 500"},
        {"another namespace", 200, response("SubmitSale", {}, "http://other.example/"), "not SubmitSaleResponse"},
        {"another operation", 200, response("SubmitTax"), "not SubmitSaleResponse"},
        {"no envelope", 200, "<Envelope/>", "no SOAP envelope"},
        {"an entity", 200,
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" +
             response("SubmitSale", "<SubmitSaleResult>&b;</SubmitSaleResult>").mid(21),
         "DTD"},
        {"not XML", 200, "<soap:Envelope", "SubmitSale"},
        {"oversized", 200, response("SubmitSale", QByteArray(11 * 1024 * 1024, 'x')), "longer than"},
    };
    // Answers that come: time enough for 11 MB on a busy machine.
    LoyaltyServiceSettings roomy;
    roomy.ns = Ns;
    roomy.timeoutMs = 30000;
    // One client takes all the answers in turn, so each call after the first follows one that
    // ended in an error.
    LoyaltyServiceSoap answered(roomy, server.url(LoyaltyServicePath), false);
    for (const Case& k : cases) {
        server.answer(k.status, k.body);
        const SoapResult<Nothing> r = answered.SubmitSale(sale());
        // EXPECT and not ASSERT, so that one failing case does not hide the rest.
        EXPECT_FALSE(r.ok) << k.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(k.says))) << k.name << ": " << r.error.toStdString();
    }
    // A server that never answers: an error once the client's own time-out
    // has run, and no sooner.
    // Nothing ever answers, so a short time-out cannot run out too early.
    server.silent();
    LoyaltyServiceSoap c = client(1500);
    QElapsedTimer t;
    t.start();
    const SoapResult<Nothing> r = c.SubmitSale(sale());
    EXPECT_FALSE(r.ok);
    // The message gives the time-out that was set, not a fixed text.
    EXPECT_TRUE(r.error.contains(QStringLiteral("no answer within 1500 ms"))) << r.error.toStdString();
    // The limit works out at 1425 ms, five percent under the time-out, so that a timer firing
    // slightly early does not fail the test.
    EXPECT_GE(t.elapsed(), 1500 * 95 / 100);
}

TEST_F(LoyaltyClient, ProxyByAddressOrByWsdl) {
    // An empty address selects a built-in one. The flag decides whether it is the service's own
    // address or that address with ?WSDL added.
    const std::unique_ptr<LoyaltyServiceSoap> plain = GetLoyaltyServiceSoap(false, QString());
    EXPECT_TRUE(plain->Address().endsWith(LoyaltyServicePath));
    EXPECT_FALSE(plain->UsesWsdl());
    const std::unique_ptr<LoyaltyServiceSoap> wsdl = GetLoyaltyServiceSoap(true, QString());
    EXPECT_TRUE(wsdl->Address().endsWith(LoyaltyServicePath + QStringLiteral("?WSDL")));
    EXPECT_EQ(wsdl->Service(), QStringLiteral("LoyaltyService"));
    EXPECT_EQ(wsdl->Port(), QStringLiteral("LoyaltyServiceSoap"));

    // By WSDL: the port's address is read first, then the call goes there.
    testsupport::HttpStub service;
    // Two stubs tell the steps apart: server hands out the WSDL and service takes the sale.
    service.answer(200, response("SubmitSale"));
    // The address in the port element comes from the second stub at run time, so that stub has to
    // exist before this answer is built.
    server.answer(200, "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                       "<service name=\"LoyaltyService\"><port name=\"LoyaltyServiceSoap\"><soap:address location=\"" +
                           service.url(LoyaltyServicePath).toUtf8() + "\"/></port></service></definitions>");
    LoyaltyServiceSettings s;
    s.ns = Ns;
    // True tells the client that the address given is that of the WSDL.
    LoyaltyServiceSoap byWsdl(s, server.url(LoyaltyServicePath + QStringLiteral("?WSDL")), true);
    ASSERT_TRUE(byWsdl.SubmitSale(sale()).ok);
    // A single request here means that the sale was not also posted to the address the WSDL came
    // from.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].startsWith("GET /KelvoWebService1/LoyaltyService.asmx?WSDL "));
    EXPECT_EQ(service.requests().size(), 1);
}

// An https address is spoken over TLS: a certificate the machine does not
// trust is an error result with nothing sent; once trusted, the sale goes.
TEST(LoyaltyClientTls, AnHttpsAddressIsSpokenOverTlsWithTheCertificateChecked) {
    QTemporaryDir dir;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem"))});
    // Also false when the openssl program cannot be started, so this test needs it on the machine.
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
    ASSERT_EQ(certs.size(), 1);
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The algorithm must agree with the rsa:2048 key requested above.
    const QSslKey key(&keyFile, QSsl::Rsa);
    ASSERT_FALSE(key.isNull());
    // A copy: the default configuration that the client uses is not changed by these settings.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certs[0]);
    tls.setPrivateKey(key);
    // On the server's side this means that no certificate is asked of the client.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    testsupport::HttpStub server(tls);
    server.answer(200, response("SubmitSale"));

    LoyaltyServiceSettings s;
    s.ns = Ns;
    s.timeoutMs = 5000;
    LoyaltyServiceSoap c(s, server.url(LoyaltyServicePath), false);
    // Makes sure that the stub really offers TLS; over plain http the checks below would prove
    // nothing.
    ASSERT_TRUE(c.Address().startsWith(QStringLiteral("https://")));
    KLSSale sale;
    sale.ID = 21;
    const SoapResult<Nothing> untrusted = c.SubmitSale(sale);
    EXPECT_FALSE(untrusted.ok);
    // The wording comes from the TLS library and may vary, so either word is accepted.
    EXPECT_TRUE(untrusted.error.contains(QStringLiteral("SSL"), Qt::CaseInsensitive) ||
                untrusted.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << untrusted.error.toStdString();
    // The handshake fails before any HTTP is written, so the stub must have no request at all.
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing sent to a server that is not trusted";

    // The default configuration is shared by the whole process, so it is saved here to be put
    // back.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certs[0]);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // The client was built before the certificate was added, so this succeeds only if the trusted
    // certificates are looked up for the call and not fixed at construction.
    const SoapResult<Nothing> trusted = c.SubmitSale(sale);
    // Put back before the checks, so that a failed one cannot leave the certificate trusted for
    // later tests.
    QSslConfiguration::setDefaultConfiguration(before);
    EXPECT_TRUE(trusted.ok) << trusted.error.toStdString();
    // One request in total: the trusted sale, with nothing from the refused attempt.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].startsWith("POST /KelvoWebService1/LoyaltyService.asmx HTTP/1.1\r\n"));
    EXPECT_TRUE(server.requests()[0].contains("<sale ID=\"21\""));
}

} // namespace
