#pragma once
// The loyalty web service's SOAP client: the service's types, the 29
// operations of LoyaltyServiceSoap and GetLoyaltyServiceSoap, which gives a
// ready proxy.
//
// Wire form: SOAP 1.1, document/literal, UTF-8. Each call POSTs
// <soap:Envelope><soap:Body><Operation xmlns="namespace">parameters
// </Operation></soap:Body></soap:Envelope> with SOAPAction
// "namespace/Operation"; the answer's <OperationResponse> holds
// <OperationResult>. Parameter and field names are the element and
// attribute names on the wire, case kept; KLSTax's Type_ travels as "Type"
// and RequestReport's first parameter as "type". Fields marked attribute in
// the types below are attributes of their element.
//
// Failures never throw: a transport error, an HTTP status other than 200, a
// SOAP fault, an answer that is not this service's (wrong namespace, a DTD,
// more than MaxAnswerBytes, an unreadable envelope) or no answer within the
// time-out each give a result with ok false and the reason.
//
// Settings (machine settings, key LoyaltyServiceKey): LoyaltyServiceNamespace,
// LoyaltyServiceURL (the endpoint when a caller names none; its path is
// "/KelvoWebService1/LoyaltyService.asmx"), LoyaltyServiceTimeout (ms).
// LoyaltyServiceWSDL is the URL followed by "?WSDL".
//
// Threads: a proxy belongs to the thread that uses it; a call blocks that
// thread until the answer or the time-out (the request itself runs on a
// worker thread with its own network manager, so no event loop of the
// caller's is entered).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace sales::loyalty {

inline const QString LoyaltyServiceKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\LoyaltyService");
inline const QString LoyaltyServicePath = QStringLiteral("/KelvoWebService1/LoyaltyService.asmx");
constexpr int DefaultTimeoutMs = 30000;
constexpr qint64 MaxAnswerBytes = 10 * 1024 * 1024;

struct LoyaltyServiceSettings {
    QString ns = QStringLiteral("http://tempuri.org");
    QString url = QStringLiteral("http://localhost") + LoyaltyServicePath;
    int timeoutMs = DefaultTimeoutMs;
    QString wsdl() const { return url + QStringLiteral("?WSDL"); }
};
// The machine settings, each defaulted when absent.
LoyaltyServiceSettings LoyaltyServiceNamespaceSettings();

enum class Form { Element, Attribute };

enum class TaxType { PriceInclusive, PriceExclusive };
enum class KLSOperation { KLSReset, KLSUpdate, KLSDelete };
enum class KLSReportType { XmlMemberReport, HtmlMemberReport };

#define LOYALTY_FIELD(name) v(#name, name, Form::Element)
#define LOYALTY_ATTR(name) v(#name, name, Form::Attribute)

struct Version {
    uint32_t MajorVersion = 0, MinorVersion = 0, Build = 0, Revision = 0;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(MajorVersion); LOYALTY_FIELD(MinorVersion); LOYALTY_FIELD(Build); LOYALTY_FIELD(Revision);
    }
};
struct KLSSaleItem {
    uint32_t ID = 0; int32_t Qty = 0; double LineTotal = 0; QString StringData; uint32_t Misc1 = 0, Misc2 = 0; double Misc3 = 0;
    template <class V> void fields(V& v) {
        LOYALTY_ATTR(ID); LOYALTY_ATTR(Qty); LOYALTY_ATTR(LineTotal); LOYALTY_ATTR(StringData);
        LOYALTY_ATTR(Misc1); LOYALTY_ATTR(Misc2); LOYALTY_ATTR(Misc3);
    }
};
struct KLSSaleItemFractional {
    uint32_t ID = 0; double Qty = 0; double LineTotal = 0; QString StringData; uint32_t Misc1 = 0, Misc2 = 0; double Misc3 = 0;
    template <class V> void fields(V& v) {
        LOYALTY_ATTR(ID); LOYALTY_ATTR(Qty); LOYALTY_ATTR(LineTotal); LOYALTY_ATTR(StringData);
        LOYALTY_ATTR(Misc1); LOYALTY_ATTR(Misc2); LOYALTY_ATTR(Misc3);
    }
};
struct KLSTaxLine {
    uint32_t ID = 0; double Amount = 0;
    template <class V> void fields(V& v) { LOYALTY_ATTR(ID); LOYALTY_ATTR(Amount); }
};
struct KLSTender {
    uint32_t ID = 0; double Amount = 0; QString CardNumber; uint32_t Misc1 = 0; double Misc2 = 0;
    template <class V> void fields(V& v) {
        LOYALTY_ATTR(ID); LOYALTY_ATTR(Amount); LOYALTY_ATTR(CardNumber); LOYALTY_ATTR(Misc1); LOYALTY_ATTR(Misc2);
    }
};
template <class Item>
struct KLSSaleOf {
    uint16_t Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0, Second = 0;
    std::vector<Item> SaleItems;
    std::vector<KLSTaxLine> TaxItems;
    std::vector<KLSTender> Tenders;
    uint32_t ID = 0, LoyaltyID = 0, TerminalID = 0, RevenueCenterID = 0;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(Day); LOYALTY_FIELD(Month); LOYALTY_FIELD(Year); LOYALTY_FIELD(Hour); LOYALTY_FIELD(Minute);
        LOYALTY_FIELD(Second); LOYALTY_FIELD(SaleItems); LOYALTY_FIELD(TaxItems); LOYALTY_FIELD(Tenders);
        LOYALTY_ATTR(ID); LOYALTY_ATTR(LoyaltyID); LOYALTY_ATTR(TerminalID); LOYALTY_ATTR(RevenueCenterID);
    }
};
// A sale with whole quantities, and one with fractional ones. A sale owns
// its lines.
using KLSSale = KLSSaleOf<KLSSaleItem>;
using KLSSaleFractional = KLSSaleOf<KLSSaleItemFractional>;

struct KLSLoyalty {
    uint32_t ID = 0; QString Name; uint32_t PointsBalance = 0; double DollarBalance = 0, DollarLimit = 0, ConversionRatio = 0;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(ID); LOYALTY_FIELD(Name); LOYALTY_FIELD(PointsBalance); LOYALTY_FIELD(DollarBalance);
        LOYALTY_FIELD(DollarLimit); LOYALTY_FIELD(ConversionRatio);
    }
};
struct KLSMember {
    uint32_t ID = 0;
    QString MemberType, Salutation, FirstName, MiddleName, LastName, AddressLine1, AddressLine2, City, State, Zip, Country;
    bool MailAddressAsHome = false;
    QString MailAddressLine1, MailAddressLine2, MailCity, MailState, MailZip, MailCountry, PhoneNumber1, PhoneNumber2,
        Email, Sex;
    bool IsIndividual = false;
    QString OtherName, WorkCompany, WorkPosition, WorkPhone, WorkFax, WorkEmail, Notes;
    QDateTime DateOfBirth;
    QString Password;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(ID); LOYALTY_FIELD(MemberType); LOYALTY_FIELD(Salutation); LOYALTY_FIELD(FirstName);
        LOYALTY_FIELD(MiddleName); LOYALTY_FIELD(LastName); LOYALTY_FIELD(AddressLine1); LOYALTY_FIELD(AddressLine2);
        LOYALTY_FIELD(City); LOYALTY_FIELD(State); LOYALTY_FIELD(Zip); LOYALTY_FIELD(Country);
        LOYALTY_FIELD(MailAddressAsHome); LOYALTY_FIELD(MailAddressLine1); LOYALTY_FIELD(MailAddressLine2);
        LOYALTY_FIELD(MailCity); LOYALTY_FIELD(MailState); LOYALTY_FIELD(MailZip); LOYALTY_FIELD(MailCountry);
        LOYALTY_FIELD(PhoneNumber1); LOYALTY_FIELD(PhoneNumber2); LOYALTY_FIELD(Email); LOYALTY_FIELD(Sex);
        LOYALTY_FIELD(IsIndividual); LOYALTY_FIELD(OtherName); LOYALTY_FIELD(WorkCompany); LOYALTY_FIELD(WorkPosition);
        LOYALTY_FIELD(WorkPhone); LOYALTY_FIELD(WorkFax); LOYALTY_FIELD(WorkEmail); LOYALTY_FIELD(Notes);
        LOYALTY_FIELD(DateOfBirth); LOYALTY_FIELD(Password);
    }
};
struct KLSTag {
    QString Description, Code, Username, Password, AddressLine1, AddressLine2, City, State, Zip, Country;
    bool MailAddressAsHome = false;
    QString MailAddressLine1, MailAddressLine2, MailCity, MailState, MailZip, MailCountry, PhoneNumber1, PhoneNumber2,
        Email, WorkCompany, WorkPosition, WorkPhone, WorkFax, WorkEmail, Notes;
    uint32_t IssueNumber = 0;
    bool PrimaryTag = false;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(Description); LOYALTY_FIELD(Code); LOYALTY_FIELD(Username); LOYALTY_FIELD(Password);
        LOYALTY_FIELD(AddressLine1); LOYALTY_FIELD(AddressLine2); LOYALTY_FIELD(City); LOYALTY_FIELD(State);
        LOYALTY_FIELD(Zip); LOYALTY_FIELD(Country); LOYALTY_FIELD(MailAddressAsHome); LOYALTY_FIELD(MailAddressLine1);
        LOYALTY_FIELD(MailAddressLine2); LOYALTY_FIELD(MailCity); LOYALTY_FIELD(MailState); LOYALTY_FIELD(MailZip);
        LOYALTY_FIELD(MailCountry); LOYALTY_FIELD(PhoneNumber1); LOYALTY_FIELD(PhoneNumber2); LOYALTY_FIELD(Email);
        LOYALTY_FIELD(WorkCompany); LOYALTY_FIELD(WorkPosition); LOYALTY_FIELD(WorkPhone); LOYALTY_FIELD(WorkFax);
        LOYALTY_FIELD(WorkEmail); LOYALTY_FIELD(Notes); LOYALTY_FIELD(IssueNumber); LOYALTY_FIELD(PrimaryTag);
    }
};
struct KLSCCDetails {
    QString CCNumber, CCExpiry, FirstName, LastName, Zip, BillingAddress, City, State, PhoneNumber;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(CCNumber); LOYALTY_FIELD(CCExpiry); LOYALTY_FIELD(FirstName); LOYALTY_FIELD(LastName);
        LOYALTY_FIELD(Zip); LOYALTY_FIELD(BillingAddress); LOYALTY_FIELD(City); LOYALTY_FIELD(State);
        LOYALTY_FIELD(PhoneNumber);
    }
};
struct CreditTransactionResult {
    uint16_t RefID = 0, Result = 0;
    QString ErrorMessage, CardNum, ExpiryString, AuthNum, SigMessage;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(RefID); LOYALTY_FIELD(Result); LOYALTY_FIELD(ErrorMessage); LOYALTY_FIELD(CardNum);
        LOYALTY_FIELD(ExpiryString); LOYALTY_FIELD(AuthNum); LOYALTY_FIELD(SigMessage);
    }
};
struct KLSTax {
    uint32_t ID = 0; QString Description; TaxType Type_ = TaxType::PriceInclusive;
    template <class V> void fields(V& v) { LOYALTY_FIELD(ID); LOYALTY_FIELD(Description); v("Type", Type_, Form::Element); }
};
struct KLSDescribed {
    uint32_t ID = 0; QString Description;
    template <class V> void fields(V& v) { LOYALTY_FIELD(ID); LOYALTY_FIELD(Description); }
};
struct KLSMedia : KLSDescribed {};
struct KLSStockFamily : KLSDescribed {};
struct KLSRevenueCenter : KLSDescribed {};
struct KLSStock {
    uint32_t ID = 0; QString Description, Option1, Option2;
    template <class V> void fields(V& v) {
        LOYALTY_FIELD(ID); LOYALTY_FIELD(Description); LOYALTY_FIELD(Option1); LOYALTY_FIELD(Option2);
    }
};

#undef LOYALTY_FIELD
#undef LOYALTY_ATTR

// The outcome of one operation.
template <class T>
struct SoapResult {
    bool ok = false;
    T value{};
    QString error;
};
struct Nothing {};

// The request and answer of the last call, for whoever must see them.
struct SoapExchange {
    QByteArray action;
    QByteArray request;
    int httpStatus = 0;
    QByteArray answer;
};

class LoyaltyServiceSoap {
public:
    LoyaltyServiceSoap(const LoyaltyServiceSettings& settings, const QString& address, bool useWsdl);
    const QString& Address() const { return address_; }
    bool UsesWsdl() const { return wsdl_; }
    // With WSDL the endpoint is the WSDL's address of service
    // "LoyaltyService", port "LoyaltyServiceSoap", read at the first call.
    QString Service() const { return wsdl_ ? QStringLiteral("LoyaltyService") : QString(); }
    QString Port() const { return wsdl_ ? QStringLiteral("LoyaltyServiceSoap") : QString(); }
    const SoapExchange& LastExchange() const { return last_; }

    SoapResult<std::vector<Version>> GetVersion();
    SoapResult<bool> ForgotPassword(uint32_t MemberId, uint32_t IssueNumber, const QString& EmailAddress);
    SoapResult<bool> RequestAccountHolderCard(uint32_t MemberID, const QString& Password, const QString& CardDescription);
    SoapResult<uint32_t> RequestSupplementalCard(uint32_t MemberID, const QString& Password,
                                                 const QString& CardDescription, const QString& Email,
                                                 const QString& AddressLine1, const QString& AddressLine2,
                                                 const QString& City, const QString& State, const QString& Zip);
    SoapResult<Nothing> RequestSupplementalCardBasic(uint32_t MemberID, const QString& Password,
                                                     const QString& CardDescription, const QString& CardPassword,
                                                     const QString& Email);
    SoapResult<bool> CanRequestCard(uint32_t MemberID, const QString& Password);
    SoapResult<QString> RequestLoyaltyXMLCardsRecord(uint32_t MemberID, const QString& Password);
    SoapResult<QString> RequestLoyaltyXmlRecord(uint32_t MemberID, uint32_t IssueNumber, const QString& Password);
    SoapResult<KLSLoyalty> RequestLoyaltyRecord(uint32_t ID);
    SoapResult<QString> SaveLoyaltyXmlRecord(uint32_t MemberID, uint32_t IssueNumber, const QString& Password,
                                             const QString& Data);
    SoapResult<KLSLoyalty> RequestLoyaltyRecordAndLock(uint32_t ID, uint32_t TillID, uint32_t SaleID);
    SoapResult<KLSLoyalty> RequestLoyaltyLock(uint32_t ID, uint32_t TillID, uint32_t SaleID, double RedeemAmount,
                                              double ChargeAmount);
    SoapResult<Nothing> SubmitSaleFractional(const KLSSaleFractional& sale);
    SoapResult<Nothing> SubmitSale(const KLSSale& sale);
    SoapResult<std::vector<uint32_t>> SubmitMultipleSalesFractional(const std::vector<KLSSaleFractional>& sales);
    SoapResult<std::vector<uint32_t>> SubmitMultipleSales(const std::vector<KLSSale>& sales);
    SoapResult<Nothing> SubmitRevenueCenters(KLSOperation operation, const std::vector<KLSRevenueCenter>& revenueCenters);
    SoapResult<Nothing> SubmitStockFamily(KLSOperation operation, const KLSStockFamily& stockFamily,
                                          const std::vector<KLSStock>& stock);
    SoapResult<Nothing> SubmitStock(KLSOperation operation, const std::vector<KLSStock>& stock);
    SoapResult<Nothing> SubmitTax(KLSOperation operation, const std::vector<KLSTax>& tax);
    SoapResult<Nothing> SubmitMedia(KLSOperation operation, const std::vector<KLSMedia>& media);
    SoapResult<QString> RequestXmlSummaryReport(const QString& Parameters, uint32_t MemberID, uint32_t IssueNumber,
                                                const QString& Password);
    SoapResult<QString> RequestXmlDetailReport(const QString& Parameters, uint32_t MemberID, uint32_t IssueNumber,
                                               const QString& Password);
    SoapResult<QString> RequestReport(KLSReportType type_, const QString& Password, bool MemberLogin, const QString& Data);
    SoapResult<CreditTransactionResult> SubmitCCTransaction(uint32_t VerificationType, uint32_t TillID, uint32_t SaleID,
                                                            const QString& Text, uint32_t ClerkID, uint32_t SaleTotal,
                                                            uint32_t Tendered, uint32_t TaxTotal, uint32_t LoyaltyID);
    SoapResult<Nothing> SubmitMember(KLSOperation Operation, const QString& Reason, const KLSMember& Member);
    SoapResult<Nothing> SubmitTag(KLSOperation op, const KLSTag& Tag, uint32_t MemberID);
    SoapResult<Nothing> MemberTagCount(uint32_t MemberID, uint32_t TagCount);
    SoapResult<KLSCCDetails> RequestCCDetails(uint32_t LoyaltyID);

    // The parts a call is made of, public for the tests of the wire form.
    class Body;
    QByteArray Envelope(const QString& operation, const Body& parameters) const;
    // The answer's <operation>Result element as a small tree, or the reason.
    struct Node {
        QString name;
        std::vector<std::pair<QString, QString>> attributes;
        QString text;
        std::vector<Node> children;
        const Node* child(const QString& n) const;
        std::optional<QString> attribute(const QString& n) const;
    };
    static std::optional<Node> ReadAnswer(const QByteArray& answer, const QString& ns, const QString& operation,
                                          QString& why);

private:
    // POSTs the envelope; the result node (absent for operations without
    // one) or the reason.
    bool call(const QString& operation, const Body& parameters, std::optional<Node>& result, QString& why);
    bool resolveEndpoint(QString& why);

    LoyaltyServiceSettings settings_;
    QString address_, endpoint_;
    bool wsdl_ = false;
    SoapExchange last_;
};

// A proxy on `address`; an empty address takes LoyaltyServiceWSDL with
// WSDL, else LoyaltyServiceURL, from the machine settings.
std::unique_ptr<LoyaltyServiceSoap> GetLoyaltyServiceSoap(bool useWsdl, const QString& address);

// The names the types and arrays are registered under, in registration
// order, and the operations in interface order.
const std::vector<QString>& RegisteredTypeNames();
const std::vector<QString>& OperationNames();

} // namespace sales::loyalty
