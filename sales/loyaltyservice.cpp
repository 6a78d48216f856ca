/*
 * Calls a SOAP 1.1 web service over HTTP, one blocking request per call. An operation collects its
 * named parameters in a Body as a tree of Nodes; call() finds the endpoint, has Envelope() write
 * the tree as XML, sends it through exchange() and gives the reply to ReadAnswer(), and finish()
 * turns the Node that comes back into a typed SoapResult. Structs describe themselves through
 * fields(), and that one description serves both writing and reading. The object remembers the
 * endpoint once found and the latest exchange in last_, with no lock around either, so calls on
 * one object must not overlap. Failures come back as text in the result.
 */
#include "sales/loyaltyservice.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/settings.h"

namespace sales::loyalty {

namespace {

// Compared with the namespace URI of the elements read, not with their prefix, so a server may
// choose its prefixes freely. An envelope in another namespace, such as that of SOAP 1.2, is
// refused.
const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString WsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
// Levels of elements accepted below the response element. readChildren() recurses once per level,
// so this also bounds the stack an answer can use.
constexpr int MaxDepth = 32;

using Node = LoyaltyServiceSoap::Node;

// Element name for the items of a list being written. The primary template has no body, so writing
// a vector whose item type is not registered below fails to compile instead of sending a wrong
// name. Reading does not need it.
template <class T> struct TypeName;
// The struct's C++ name becomes the XML element name through #T, so renaming a struct changes what
// is sent.
#define LOYALTY_TYPE_NAME(T) template <> struct TypeName<T> { static QString get() { return QStringLiteral(#T); } };
LOYALTY_TYPE_NAME(Version)
LOYALTY_TYPE_NAME(KLSSaleItem)
LOYALTY_TYPE_NAME(KLSSaleItemFractional)
LOYALTY_TYPE_NAME(KLSTaxLine)
LOYALTY_TYPE_NAME(KLSTender)
LOYALTY_TYPE_NAME(KLSSale)
LOYALTY_TYPE_NAME(KLSSaleFractional)
LOYALTY_TYPE_NAME(KLSTax)
LOYALTY_TYPE_NAME(KLSMedia)
LOYALTY_TYPE_NAME(KLSStock)
LOYALTY_TYPE_NAME(KLSRevenueCenter)
#undef LOYALTY_TYPE_NAME

const char* enumName(TaxType t) { return t == TaxType::PriceInclusive ? "PriceInclusive" : "PriceExclusive"; }
// The last name is the fallback: a value that is neither KLSReset nor KLSUpdate is written as
// KLSDelete.
const char* enumName(KLSOperation o) {
    return o == KLSOperation::KLSReset ? "KLSReset" : o == KLSOperation::KLSUpdate ? "KLSUpdate" : "KLSDelete";
}
const char* enumName(KLSReportType r) { return r == KLSReportType::XmlMemberReport ? "XmlMemberReport" : "HtmlMemberReport"; }

// Picks the list branch at compile time in ToNode, FromNode and finish(), so the scalar branch is
// never instantiated for a vector, for which text() and parse() have no overload.
template <class T> constexpr bool isVector = false;
template <class T> constexpr bool isVector<std::vector<T>> = true;

// The text() overloads give the wire form of a scalar and the parse() overloads read it back. A
// new scalar field type needs the overload for the direction it travels in.
QString text(uint16_t v) { return QString::number(v); }
QString text(uint32_t v) { return QString::number(v); }
QString text(int32_t v) { return QString::number(v); }
// The shortest digits that read back as the same double, so 0.1 goes out as 0.1 and not with a
// tail of rounding digits. QString::number ignores the locale, so the decimal sign stays a point.
QString text(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(const QString& v) { return v; }
// An invalid date would give an empty string, which is no XML date and time, so the first day of
// year 1 stands for "no date".
QString text(const QDateTime& v) { return v.isValid() ? v.toString(Qt::ISODate) : QStringLiteral("0001-01-01T00:00:00"); }
QString text(TaxType v) { return QLatin1String(enumName(v)); }
QString text(KLSOperation v) { return QLatin1String(enumName(v)); }
QString text(KLSReportType v) { return QLatin1String(enumName(v)); }

// The numeric overloads do not report a failure: text that is not a number, an empty one included,
// reads as 0.
void parse(const QString& s, uint16_t& v) { v = uint16_t(s.toUInt()); }
void parse(const QString& s, uint32_t& v) { v = s.toUInt(); }
[[maybe_unused]] void parse(const QString& s, int32_t& v) { v = s.toInt(); }
void parse(const QString& s, double& v) { v = s.toDouble(); }
// XML Schema allows both spellings of true. Other text, such as "True" or an empty string, reads
// as false.
void parse(const QString& s, bool& v) { v = s == QStringLiteral("true") || s == QStringLiteral("1"); }
void parse(const QString& s, QString& v) { v = s; }
[[maybe_unused]] void parse(const QString& s, QDateTime& v) { v = QDateTime::fromString(s, Qt::ISODate); }
// Text other than "PriceExclusive", an empty one included, reads as PriceInclusive.
[[maybe_unused]] void parse(const QString& s, TaxType& v) {
    v = s == QStringLiteral("PriceExclusive") ? TaxType::PriceExclusive : TaxType::PriceInclusive;
}

// Declared ahead because ToNode and toNode() call each other: a list field holds structs, whose
// own fields may again be lists.
template <class T> Node toNode(const QString& name, T& value);

// Writes the fields of a described type into a node.
struct ToNode {
    // The node being filled. It is held by reference, so the visitor must not outlive it.
    Node& node;
    template <class F>
    void operator()(const char* name, F& field, Form form) {
        const QString n = QLatin1String(name);
        // A list becomes one wrapper element named after the field, with an item element per
        // entry: a vector of two KLSTender in a field "x" gives x holding two KLSTender elements.
        // An empty vector still writes its empty wrapper.
        if constexpr (isVector<F>) {
            Node list{n, {}, {}, {}};
            for (auto& item : field) list.children.push_back(toNode(TypeName<typename F::value_type>::get(), item));
            node.children.push_back(std::move(list));
        } else if (form == Form::Attribute) {
            // Attributes go on the struct's own element, other scalars into a child element below
            // it. A struct held directly as a field would not compile, since text() takes only
            // scalars.
            node.attributes.push_back({n, text(field)});
        } else {
            node.children.push_back(Node{n, {}, text(field), {}});
        }
    }
};
// Describes a struct through its fields() and writes anything else as plain text. QString and
// QDateTime are classes too but have no fields(), hence the exclusions; enums are no classes and
// go to text(). The value is taken by non-const reference because the one fields() also serves
// reading, which assigns to the members.
template <class T>
Node toNode(const QString& name, T& value) {
    Node node{name, {}, {}, {}};
    if constexpr (std::is_class_v<T> && !std::is_same_v<T, QString> && !std::is_same_v<T, QDateTime>) {
        ToNode w{node};
        value.fields(w);
    } else {
        node.text = text(value);
    }
    return node;
}

template <class T> void fromNode(const Node& node, T& value);
// The reading counterpart of ToNode. Fields are looked up by name, so their order in the answer
// does not matter, and a field the answer leaves out keeps the value it already had.
struct FromNode {
    const Node& node;
    template <class F>
    void operator()(const char* name, F& field, Form form) {
        const QString n = QLatin1String(name);
        if constexpr (isVector<F>) {
            // Children are taken in order whatever their element name, and appended: the vector is
            // not cleared first, so the target should be freshly made.
            if (const Node* list = node.child(n))
                for (const Node& c : list->children) {
                    // A new value-initialised item for each child, so that a field missing from
                    // one entry does not inherit the value of the entry before.
                    typename F::value_type item{};
                    fromNode(c, item);
                    field.push_back(item);
                }
        } else if (form == Form::Attribute) {
            if (auto a = node.attribute(n)) parse(*a, field);
        } else if (const Node* c = node.child(n)) {
            parse(c->text, field);
        }
    }
};
template <class T>
void fromNode(const Node& node, T& value) {
    if constexpr (std::is_class_v<T> && !std::is_same_v<T, QString> && !std::is_same_v<T, QDateTime>) {
        FromNode r{node};
        value.fields(r);
    } else {
        parse(node.text, value);
    }
}

// Writes a node and, recursively, its children. Attributes must come first, because the writer
// closes the start tag at the first text or child. Names carry no prefix and so fall under the
// default namespace set by Envelope(). An empty text still leaves an empty element, so an empty
// parameter is sent, not omitted.
void writeNode(QXmlStreamWriter& w, const Node& n) {
    w.writeStartElement(n.name);
    for (const auto& [k, v] : n.attributes) w.writeAttribute(k, v);
    if (!n.text.isEmpty()) w.writeCharacters(n.text);
    for (const Node& c : n.children) writeNode(w, c);
    w.writeEndElement();
}

// One HTTP exchange on a worker thread of its own, waited for here.
struct HttpOutcome {
    // Stays 0 when no HTTP response arrived, for instance when the connection was refused.
    int status = 0;
    QByteArray body;
    QString error;
    // Set when exchange() itself broke off the request. In that case error stays empty, so callers
    // must test these flags first.
    bool timedOut = false, tooLong = false;
};
// Sends a POST when post is given, otherwise a GET, which ignores action. The caller's thread
// blocks until the worker ends and runs no events meanwhile, so nothing can re-enter the caller.
// The lambda captures the arguments and out by reference, which holds only because wait() returns
// after the worker has finished with them.
HttpOutcome exchange(const QUrl& url, const QByteArray& action, const QByteArray* post, int timeoutMs) {
    HttpOutcome out;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Made inside the worker, since a QObject belongs to the thread that creates it and its
        // signals need that thread's event loop.
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        // A redirect is not followed: its 3xx status is returned, and the callers accept only 200.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = nullptr;
        if (post) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
            // SOAP 1.1 wants the action as a quoted string, so the quotes are added here and
            // last_.action holds it bare.
            request.setRawHeader("SOAPAction", '"' + action + '"');
            reply = manager.post(request, *post);
        } else {
            reply = manager.get(request);
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        // Limits the whole exchange, not the pause between two packets. abort() makes the reply
        // emit finished, which ends the loop; the flag is set before it so that the later code
        // sees the abort as a timeout.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            out.timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            out.body += reply->readAll();
            // Checked as the data arrives, so an endless answer is cut off early instead of being
            // collected until the timeout.
            if (out.body.size() > MaxAnswerBytes) {
                out.tooLong = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        // If the reply had already finished, its quit would have come before exec() and the loop
        // would then run until the timer fired.
        if (!reply->isFinished()) loop.exec();
        // Fetches what arrived after the last readyRead. This can take the body over the limit,
        // which is why the size is tested once more after the thread has ended.
        if (!out.tooLong) out.body += reply->readAll();
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An abort of our own also shows up as a network error; it is left out here because the
        // flags already tell the reason. An HTTP status such as 500 sets error too.
        if (reply->error() != QNetworkReply::NoError && !out.timedOut && !out.tooLong) out.error = reply->errorString();
        delete reply;
    }));
    worker->start();
    worker->wait();
    if (out.body.size() > MaxAnswerBytes) out.tooLong = true;
    return out;
}

// The children of the element the reader stands on, into the node.
bool readChildren(QXmlStreamReader& r, Node& node, int depth, QString& why) {
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        // An answer with a document type or an unresolved entity is refused outright; none is
        // needed in SOAP.
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            why = QStringLiteral("the answer declares a DTD or entities");
            return false;
        }
        if (t == QXmlStreamReader::StartElement) {
            // ReadAnswer() starts with depth 0 for the response element, so its children are level
            // 1 and an element at level 33 is refused.
            if (depth >= MaxDepth) {
                why = QStringLiteral("the answer nests too deep");
                return false;
            }
            // Only local names are kept; the namespaces of these inner elements are not checked.
            Node c{r.name().toString(), {}, {}, {}};
            for (const QXmlStreamAttribute& a : r.attributes()) c.attributes.push_back({a.name().toString(), a.value().toString()});
            if (!readChildren(r, c, depth + 1, why)) return false;
            node.children.push_back(std::move(c));
        } else if (t == QXmlStreamReader::Characters) {
            // Appended because text may come in several pieces, for example around a comment or a
            // child element. For an element with children this includes the white space between
            // them.
            node.text += r.text();
        } else if (t == QXmlStreamReader::EndElement) {
            return true;
        }
    }
    if (r.hasError()) why = QStringLiteral("the answer is not XML: ") + r.errorString();
    else why = QStringLiteral("the answer ends early");
    return false;
}

} // namespace

// The first child of that exact name, or null. The pointer leads into children and is invalid once
// that vector changes or the node is destroyed.
const Node* LoyaltyServiceSoap::Node::child(const QString& n) const {
    for (const Node& c : children)
        if (c.name == n) return &c;
    return nullptr;
}
std::optional<QString> LoyaltyServiceSoap::Node::attribute(const QString& n) const {
    for (const auto& [k, v] : attributes)
        if (k == n) return v;
    return std::nullopt;
}

// The parameters of one operation, in the order they were added, which is also the order
// Envelope() writes them in. Both adders return the Body so that calls can be chained.
class LoyaltyServiceSoap::Body {
public:
    template <class T>
    Body& operator()(const char* name, const T& value) {
        // toNode() wants a non-const reference, so a copy is passed and the caller's value stays
        // const.
        T copy = value;
        nodes.push_back(toNode(QLatin1String(name), copy));
        return *this;
    }
    // Lists need a call of their own: a vector has no fields(), so the operator above would not
    // compile for one. The items are copied for the same reason as there.
    template <class T>
    Body& array(const char* name, const std::vector<T>& items) {
        Node list{QLatin1String(name), {}, {}, {}};
        for (T item : items) list.children.push_back(toNode(TypeName<T>::get(), item));
        nodes.push_back(std::move(list));
        return *this;
    }
    std::vector<Node> nodes;
};

// Starts from the defaults of LoyaltyServiceSettings and replaces only what the machine settings
// hold usefully: an empty text or a timeout of 0 or less leaves the default in place.
LoyaltyServiceSettings LoyaltyServiceNamespaceSettings() {
    LoyaltyServiceSettings s;
    const auto& m = platform::SettingsStore::machine();
    if (auto v = m.readString(LoyaltyServiceKey, QStringLiteral("LoyaltyServiceNamespace")); v && !v->isEmpty()) s.ns = *v;
    if (auto v = m.readString(LoyaltyServiceKey, QStringLiteral("LoyaltyServiceURL")); v && !v->isEmpty()) s.url = *v;
    if (auto v = m.readInteger(LoyaltyServiceKey, QStringLiteral("LoyaltyServiceTimeout")); v && *v > 0) s.timeoutMs = *v;
    return s;
}

LoyaltyServiceSoap::LoyaltyServiceSoap(const LoyaltyServiceSettings& settings, const QString& address, bool useWsdl)
    : settings_(settings), address_(address), wsdl_(useWsdl) {
    // Without WSDL the address is the endpoint itself. With it, endpoint_ stays empty and
    // resolveEndpoint() fills it at the first call, so constructing the object causes no network
    // traffic.
    if (!wsdl_) endpoint_ = address_;
}

// An address given by the caller wins over the settings. It must suit useWsdl: the WSDL document
// when true, the service itself when false.
std::unique_ptr<LoyaltyServiceSoap> GetLoyaltyServiceSoap(bool useWsdl, const QString& address) {
    const LoyaltyServiceSettings s = LoyaltyServiceNamespaceSettings();
    const QString a = !address.isEmpty() ? address : useWsdl ? s.wsdl() : s.url;
    return std::make_unique<LoyaltyServiceSoap>(s, a, useWsdl);
}

// Builds Envelope, Body and the operation element around the parameters.
QByteArray LoyaltyServiceSoap::Envelope(const QString& operation, const Body& parameters) const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Called before the start element, so the declaration lands on Envelope.
    w.writeNamespace(SoapEnvelopeNs, QStringLiteral("soap"));
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Body"));
    w.writeStartElement(operation);
    // Called after the start element, so the default namespace is declared on the operation
    // element and covers the parameters inside it, while the envelope keeps its own.
    w.writeDefaultNamespace(settings_.ns);
    for (const Node& n : parameters.nodes) writeNode(w, n);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Finds the operation's Result element in a SOAP answer. Nothing with why set means the answer was
// too long, malformed, a fault or meant for another operation. Reading stops at the first element
// in the SOAP body, so what follows it is not examined.
std::optional<Node> LoyaltyServiceSoap::ReadAnswer(const QByteArray& answer, const QString& ns, const QString& operation,
                                                   QString& why) {
    if (answer.size() > MaxAnswerBytes) {
        why = QStringLiteral("the answer is longer than %1 bytes").arg(MaxAnswerBytes);
        return std::nullopt;
    }
    QXmlStreamReader r(answer);
    Node root{QStringLiteral("#document"), {}, {}, {}};
    // The envelope, read whole under the limits; namespaces checked below.
    QString envelopeNs, bodyNs, responseNs, responseName;
    bool inBody = false;
    int depth = 0;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            why = QStringLiteral("the answer declares a DTD or entities");
            return std::nullopt;
        }
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                if (r.name() != QStringLiteral("Envelope") || r.namespaceUri() != SoapEnvelopeNs) {
                    why = QStringLiteral("the answer is no SOAP envelope");
                    return std::nullopt;
                }
            } else if (depth == 2) {
                // Anything beside the SOAP body, such as a Header, is skipped. The skip consumes
                // the end tag too, so depth is lowered here instead of in the EndElement branch.
                if (r.name() == QStringLiteral("Body") && r.namespaceUri() == SoapEnvelopeNs) inBody = true;
                else r.skipCurrentElement(), --depth;
            } else if (depth == 3 && inBody) {
                Node c{r.name().toString(), {}, {}, {}};
                const QString elementNs = r.namespaceUri().toString();
                if (!readChildren(r, c, 0, why)) return std::nullopt;
                --depth;
                // call() recognises a fault by the opening words of this message, so the two texts
                // must change together.
                if (c.name == QStringLiteral("Fault") && elementNs == SoapEnvelopeNs) {
                    const Node* s = c.child(QStringLiteral("faultstring"));
                    const Node* code = c.child(QStringLiteral("faultcode"));
                    why = QStringLiteral("SOAP fault %1: %2")
                              .arg(code ? code->text.trimmed() : QString(), s ? s->text.trimmed() : QString());
                    return std::nullopt;
                }
                // For GetVersion the element must be GetVersionResponse in the configured
                // namespace, which guards against a reply from another service.
                if (c.name != operation + QStringLiteral("Response") || elementNs != ns) {
                    why = QStringLiteral("the answer is not %1Response of %2").arg(operation, ns);
                    return std::nullopt;
                }
                const Node* result = c.child(operation + QStringLiteral("Result"));
                // An operation without a return value sends no Result element; the empty Node
                // still counts as success. For an operation that does return something, finish()
                // then delivers default values with ok set.
                return result ? *result : Node{};
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    why = r.hasError() ? QStringLiteral("the answer is not XML: ") + r.errorString()
                       : QStringLiteral("the answer has no SOAP body");
    return std::nullopt;
}

// Reads the service address from the WSDL once and keeps it in endpoint_ for later calls. After a
// failure endpoint_ stays empty, so the next call fetches the WSDL again. The fetch has the full
// timeout to itself, so a first call can take up to twice timeoutMs.
bool LoyaltyServiceSoap::resolveEndpoint(QString& why) {
    if (!endpoint_.isEmpty()) return true;
    const HttpOutcome h = exchange(QUrl(address_), {}, nullptr, settings_.timeoutMs);
    if (h.timedOut || h.tooLong || !h.error.isEmpty() || h.status != 200) {
        why = QStringLiteral("the WSDL at %1 could not be read: %2")
                  .arg(address_, h.timedOut ? QStringLiteral("no answer in time")
                                 : h.tooLong ? QStringLiteral("too long")
                                 : !h.error.isEmpty() ? h.error
                                              : QStringLiteral("HTTP %1").arg(h.status));
        return false;
    }
    QXmlStreamReader r(h.body);
    bool inService = false, inPort = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) break;
        if (t == QXmlStreamReader::StartElement) {
            const auto name = r.attributes().value(QStringLiteral("name"));
            // The address counts only inside the port named Port() of the service named Service(),
            // since a WSDL may list several ports, for instance one per protocol. The flags are
            // set anew at each service or port element.
            if (r.namespaceUri() == WsdlNs && r.name() == QStringLiteral("service")) inService = name == Service();
            else if (inService && r.namespaceUri() == WsdlNs && r.name() == QStringLiteral("port")) inPort = name == Port();
            else if (inPort && r.namespaceUri() == WsdlSoapNs && r.name() == QStringLiteral("address")) {
                endpoint_ = r.attributes().value(QStringLiteral("location")).toString();
                return !endpoint_.isEmpty();
            }
        }
    }
    why = QStringLiteral("the WSDL at %1 names no address of %2/%3").arg(address_, Service(), Port());
    return false;
}

// Runs one operation from request to result Node. True means that HTTP status 200 came with a
// readable response; otherwise why holds a message and result is empty or untouched.
bool LoyaltyServiceSoap::call(const QString& operation, const Body& parameters, std::optional<Node>& result, QString& why) {
    if (!resolveEndpoint(why)) return false;
    // Cleared only once the endpoint is known, so a failed WSDL lookup leaves the previous
    // exchange in last_.
    last_ = SoapExchange{};
    last_.action = (settings_.ns + QLatin1Char('/') + operation).toUtf8();
    last_.request = Envelope(operation, parameters);
    const HttpOutcome h = exchange(QUrl(endpoint_), last_.action, &last_.request, settings_.timeoutMs);
    last_.httpStatus = h.status;
    last_.answer = h.body;
    // Both flags are tested before the body is parsed, since it is then cut off and would only be
    // reported as broken XML.
    if (h.timedOut) {
        why = QStringLiteral("%1: no answer within %2 ms").arg(operation).arg(settings_.timeoutMs);
        return false;
    }
    if (h.tooLong) {
        why = QStringLiteral("%1: the answer is longer than %2 bytes").arg(operation).arg(MaxAnswerBytes);
        return false;
    }
    // A fault comes with status 500: its text says more than the status.
    QString readWhy;
    result = ReadAnswer(h.body, settings_.ns, operation, readWhy);
    // Prefers the fault text, then the network error. A refused connection has status 0 and an
    // empty body, so it reads "GetVersion: HTTP 0, " followed by the network error.
    if (h.status != 200) {
        why = QStringLiteral("%1: HTTP %2").arg(operation).arg(h.status) +
              (readWhy.startsWith(QStringLiteral("SOAP fault")) ? QStringLiteral(", ") + readWhy
               : !h.error.isEmpty()                            ? QStringLiteral(", ") + h.error
                                                               : QString());
        // Even a well-formed response does not count under another status.
        result.reset();
        return false;
    }
    if (!result) {
        why = operation + QStringLiteral(": ") + readWhy;
        return false;
    }
    return true;
}

namespace {
// Turns the outcome of call() into the typed result. On failure value keeps its default and error
// holds the message; on success error is empty. A vector takes one item from each child of the
// result, a Nothing reads nothing.
template <class T>
SoapResult<T> finish(bool ok, const std::optional<Node>& result, const QString& why) {
    SoapResult<T> r;
    r.ok = ok;
    r.error = why;
    if (ok && result) {
        if constexpr (isVector<T>) {
            for (const Node& c : result->children) {
                typename T::value_type item{};
                fromNode(c, item);
                r.value.push_back(item);
            }
        } else if constexpr (!std::is_same_v<T, Nothing>) {
            fromNode(*result, r.value);
        }
    }
    return r;
}
} // namespace

// Body of an operation: fill b, call, convert, return. The body argument is an expression on b, or
// (void)0 when there are no parameters. T must not contain a comma outside parentheses, as the
// preprocessor would split it into two arguments.
#define LOYALTY_CALL(T, op, body)                                     \
    do {                                                              \
        Body b;                                                       \
        body;                                                         \
        std::optional<Node> result;                                   \
        QString why;                                                  \
        const bool ok = call(QStringLiteral(op), b, result, why);     \
        return finish<T>(ok, result, why);                            \
    } while (0)

SoapResult<std::vector<Version>> LoyaltyServiceSoap::GetVersion() { LOYALTY_CALL(std::vector<Version>, "GetVersion", (void)0); }
// The quoted names are what is sent, and XML names are case-sensitive: this operation writes
// MemberId where others write MemberID, so they must not be unified casually.
SoapResult<bool> LoyaltyServiceSoap::ForgotPassword(uint32_t MemberId, uint32_t IssueNumber, const QString& EmailAddress) {
    LOYALTY_CALL(bool, "ForgotPassword", b("MemberId", MemberId)("IssueNumber", IssueNumber)("EmailAddress", EmailAddress));
}
SoapResult<bool> LoyaltyServiceSoap::RequestAccountHolderCard(uint32_t MemberID, const QString& Password,
                                                              const QString& CardDescription) {
    LOYALTY_CALL(bool, "RequestAccountHolderCard",
                 b("MemberID", MemberID)("Password", Password)("CardDescription", CardDescription));
}
SoapResult<uint32_t> LoyaltyServiceSoap::RequestSupplementalCard(uint32_t MemberID, const QString& Password,
                                                                 const QString& CardDescription, const QString& Email,
                                                                 const QString& AddressLine1, const QString& AddressLine2,
                                                                 const QString& City, const QString& State,
                                                                 const QString& Zip) {
    LOYALTY_CALL(uint32_t, "RequestSupplementalCard",
                 b("MemberID", MemberID)("Password", Password)("CardDescription", CardDescription)("Email", Email)(
                     "AddressLine1", AddressLine1)("AddressLine2", AddressLine2)("City", City)("State", State)("Zip", Zip));
}
SoapResult<Nothing> LoyaltyServiceSoap::RequestSupplementalCardBasic(uint32_t MemberID, const QString& Password,
                                                                     const QString& CardDescription,
                                                                     const QString& CardPassword, const QString& Email) {
    LOYALTY_CALL(Nothing, "RequestSupplementalCardBasic",
                 b("MemberID", MemberID)("Password", Password)("CardDescription", CardDescription)(
                     "CardPassword", CardPassword)("Email", Email));
}
SoapResult<bool> LoyaltyServiceSoap::CanRequestCard(uint32_t MemberID, const QString& Password) {
    LOYALTY_CALL(bool, "CanRequestCard", b("MemberID", MemberID)("Password", Password));
}
// Only the result element's own text is returned, as one string; XML carried in it is not parsed
// here.
SoapResult<QString> LoyaltyServiceSoap::RequestLoyaltyXMLCardsRecord(uint32_t MemberID, const QString& Password) {
    LOYALTY_CALL(QString, "RequestLoyaltyXMLCardsRecord", b("MemberID", MemberID)("Password", Password));
}
SoapResult<QString> LoyaltyServiceSoap::RequestLoyaltyXmlRecord(uint32_t MemberID, uint32_t IssueNumber,
                                                                const QString& Password) {
    LOYALTY_CALL(QString, "RequestLoyaltyXmlRecord",
                 b("MemberID", MemberID)("IssueNumber", IssueNumber)("Password", Password));
}
SoapResult<KLSLoyalty> LoyaltyServiceSoap::RequestLoyaltyRecord(uint32_t ID) {
    LOYALTY_CALL(KLSLoyalty, "RequestLoyaltyRecord", b("ID", ID));
}
SoapResult<QString> LoyaltyServiceSoap::SaveLoyaltyXmlRecord(uint32_t MemberID, uint32_t IssueNumber,
                                                             const QString& Password, const QString& Data) {
    LOYALTY_CALL(QString, "SaveLoyaltyXmlRecord",
                 b("MemberID", MemberID)("IssueNumber", IssueNumber)("Password", Password)("Data", Data));
}
SoapResult<KLSLoyalty> LoyaltyServiceSoap::RequestLoyaltyRecordAndLock(uint32_t ID, uint32_t TillID, uint32_t SaleID) {
    LOYALTY_CALL(KLSLoyalty, "RequestLoyaltyRecordAndLock", b("ID", ID)("TillID", TillID)("SaleID", SaleID));
}
SoapResult<KLSLoyalty> LoyaltyServiceSoap::RequestLoyaltyLock(uint32_t ID, uint32_t TillID, uint32_t SaleID,
                                                              double RedeemAmount, double ChargeAmount) {
    LOYALTY_CALL(KLSLoyalty, "RequestLoyaltyLock",
                 b("ID", ID)("TillID", TillID)("SaleID", SaleID)("RedeemAmount", RedeemAmount)("ChargeAmount", ChargeAmount));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitSaleFractional(const KLSSaleFractional& sale) {
    LOYALTY_CALL(Nothing, "SubmitSaleFractional", b("sale", sale));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitSale(const KLSSale& sale) { LOYALTY_CALL(Nothing, "SubmitSale", b("sale", sale)); }
// The answer is read as a list of numbers: children with the texts 17 and 18 give {17, 18}.
SoapResult<std::vector<uint32_t>> LoyaltyServiceSoap::SubmitMultipleSalesFractional(const std::vector<KLSSaleFractional>& sales) {
    LOYALTY_CALL(std::vector<uint32_t>, "SubmitMultipleSalesFractional", b.array("sales", sales));
}
SoapResult<std::vector<uint32_t>> LoyaltyServiceSoap::SubmitMultipleSales(const std::vector<KLSSale>& sales) {
    LOYALTY_CALL(std::vector<uint32_t>, "SubmitMultipleSales", b.array("sales", sales));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitRevenueCenters(KLSOperation operation,
                                                             const std::vector<KLSRevenueCenter>& revenueCenters) {
    LOYALTY_CALL(Nothing, "SubmitRevenueCenters", b("operation", operation).array("revenueCenters", revenueCenters));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitStockFamily(KLSOperation operation, const KLSStockFamily& stockFamily,
                                                          const std::vector<KLSStock>& stock) {
    LOYALTY_CALL(Nothing, "SubmitStockFamily",
                 b("operation", operation)("stockFamily", stockFamily).array("stock", stock));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitStock(KLSOperation operation, const std::vector<KLSStock>& stock) {
    LOYALTY_CALL(Nothing, "SubmitStock", b("operation", operation).array("stock", stock));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitTax(KLSOperation operation, const std::vector<KLSTax>& tax) {
    LOYALTY_CALL(Nothing, "SubmitTax", b("operation", operation).array("tax", tax));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitMedia(KLSOperation operation, const std::vector<KLSMedia>& media) {
    LOYALTY_CALL(Nothing, "SubmitMedia", b("operation", operation).array("media", media));
}
SoapResult<QString> LoyaltyServiceSoap::RequestXmlSummaryReport(const QString& Parameters, uint32_t MemberID,
                                                                uint32_t IssueNumber, const QString& Password) {
    LOYALTY_CALL(QString, "RequestXmlSummaryReport",
                 b("Parameters", Parameters)("MemberID", MemberID)("IssueNumber", IssueNumber)("Password", Password));
}
SoapResult<QString> LoyaltyServiceSoap::RequestXmlDetailReport(const QString& Parameters, uint32_t MemberID,
                                                               uint32_t IssueNumber, const QString& Password) {
    LOYALTY_CALL(QString, "RequestXmlDetailReport",
                 b("Parameters", Parameters)("MemberID", MemberID)("IssueNumber", IssueNumber)("Password", Password));
}
// The parameter is type_ in C++ but goes out as "type".
SoapResult<QString> LoyaltyServiceSoap::RequestReport(KLSReportType type_, const QString& Password, bool MemberLogin,
                                                      const QString& Data) {
    LOYALTY_CALL(QString, "RequestReport",
                 b("type", type_)("Password", Password)("MemberLogin", MemberLogin)("Data", Data));
}
// The totals go out as whole numbers, unlike the double amounts of RequestLoyaltyLock().
SoapResult<CreditTransactionResult> LoyaltyServiceSoap::SubmitCCTransaction(uint32_t VerificationType, uint32_t TillID,
                                                                            uint32_t SaleID, const QString& Text,
                                                                            uint32_t ClerkID, uint32_t SaleTotal,
                                                                            uint32_t Tendered, uint32_t TaxTotal,
                                                                            uint32_t LoyaltyID) {
    LOYALTY_CALL(CreditTransactionResult, "SubmitCCTransaction",
                 b("VerificationType", VerificationType)("TillID", TillID)("SaleID", SaleID)("Text", Text)(
                     "ClerkID", ClerkID)("SaleTotal", SaleTotal)("Tendered", Tendered)("TaxTotal", TaxTotal)(
                     "LoyaltyID", LoyaltyID));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitMember(KLSOperation Operation, const QString& Reason, const KLSMember& Member) {
    LOYALTY_CALL(Nothing, "SubmitMember", b("Operation", Operation)("Reason", Reason)("Member", Member));
}
SoapResult<Nothing> LoyaltyServiceSoap::SubmitTag(KLSOperation op, const KLSTag& Tag, uint32_t MemberID) {
    LOYALTY_CALL(Nothing, "SubmitTag", b("op", op)("Tag", Tag)("MemberID", MemberID));
}
SoapResult<Nothing> LoyaltyServiceSoap::MemberTagCount(uint32_t MemberID, uint32_t TagCount) {
    LOYALTY_CALL(Nothing, "MemberTagCount", b("MemberID", MemberID)("TagCount", TagCount));
}
SoapResult<KLSCCDetails> LoyaltyServiceSoap::RequestCCDetails(uint32_t LoyaltyID) {
    LOYALTY_CALL(KLSCCDetails, "RequestCCDetails", b("LoyaltyID", LoyaltyID));
}
#undef LOYALTY_CALL

// Built once at the first call and kept for the life of the program, so the reference stays valid.
// The list is kept by hand and is not derived from the TypeName registrations, which cover only
// list items; a new type has to be added here separately.
const std::vector<QString>& RegisteredTypeNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> v;
        for (const char* n :
             {"KLSOperation", "TaxType", "KLSReportType", "Version", "ArrayOfVersion", "KLSLoyalty",
              "KLSSaleItemFractional", "ArrayOfKLSSaleItemFractional", "KLSTaxLine", "ArrayOfKLSTaxLine", "KLSTender",
              "ArrayOfKLSTender", "KLSSaleFractional", "KLSSaleItem", "ArrayOfKLSSaleItem", "KLSSale",
              "ArrayOfKLSSaleFractional", "ArrayOfUnsignedInt", "ArrayOfKLSSale", "KLSRevenueCenter",
              "ArrayOfKLSRevenueCenter", "KLSStockFamily", "KLSStock", "ArrayOfKLSStock", "KLSTax", "ArrayOfKLSTax",
              "KLSMedia", "ArrayOfKLSMedia", "CreditTransactionResult", "KLSMember", "KLSTag", "KLSCCDetails"})
            v.push_back(QLatin1String(n));
        return v;
    }();
    return names;
}

// Holds the operation names passed to LOYALTY_CALL above. Nothing ties the two together at compile
// time, so a new or renamed operation must be entered in both places.
const std::vector<QString>& OperationNames() {
    static const std::vector<QString> names = [] {
        std::vector<QString> v;
        for (const char* n :
             {"GetVersion", "ForgotPassword", "RequestAccountHolderCard", "RequestSupplementalCard",
              "RequestSupplementalCardBasic", "CanRequestCard", "RequestLoyaltyXMLCardsRecord", "RequestLoyaltyXmlRecord",
              "RequestLoyaltyRecord", "SaveLoyaltyXmlRecord", "RequestLoyaltyRecordAndLock", "RequestLoyaltyLock",
              "SubmitSaleFractional", "SubmitSale", "SubmitMultipleSalesFractional", "SubmitMultipleSales",
              "SubmitRevenueCenters", "SubmitStockFamily", "SubmitStock", "SubmitTax", "SubmitMedia",
              "RequestXmlSummaryReport", "RequestXmlDetailReport", "RequestReport", "SubmitCCTransaction",
              "SubmitMember", "SubmitTag", "MemberTagCount", "RequestCCDetails"})
            v.push_back(QLatin1String(n));
        return v;
    }();
    return names;
}

} // namespace sales::loyalty
