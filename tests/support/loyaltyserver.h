/*
 * Runs a small HTTP server in the thread's own event loop and judges each request against the
 * contract. Bytes gather per connection until a request is whole; take() then has check() and
 * checkBody() fill a Sale or name the first thing wrong, records the outcome and builds the reply.
 * The reply goes out at once or, while held, joins a list that a timer in the same thread empties.
 * The test's thread only sets answers and reads results, through members guarded by the mutex or
 * atomic, and leaves the sockets to the server's thread.
 */
#pragma once
// A stand-in of the loyalty web service's SubmitSale on loopback, on a thread
// of its own. It takes only what the service's contract allows and refuses
// the rest with HTTP 500 and a SOAP fault naming why (kept in violations()):
//   - POST to /KelvoWebService1/LoyaltyService.asmx, Content-Type
//     "text/xml; charset=utf-8", SOAPAction "<namespace>/SubmitSale" in
//     double quotes, a body as long as its Content-Length;
//   - a SOAP 1.1 envelope without DTD, its Body holding one SubmitSale of the
//     namespace whose one child is "sale", all in that namespace;
//   - the sale's ID, LoyaltyID, TerminalID and RevenueCenterID attributes
//     (unsigned numbers), its Day, Month, Year, Hour, Minute and Second child
//     elements (unsigned 16-bit) then SaleItems, TaxItems and Tenders, whose
//     KLSSaleItem, KLSTaxLine and KLSTender entries carry only attributes and
//     no text (Qty a whole number).
// A valid sale is kept (sales()) and answered as set for its ID: accepted
// (SubmitSaleResponse), a fault, HTTP 500 without a body, or nothing at all.
// While held, answers wait until release(). Header-only.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace testsupport {

class LoyaltyServerStandIn : public QThread {
public:
    enum class Answer { Accept, Fault, Http500, Silent };
    using Attributes = std::map<QString, QString>;
    // Filled while the body is being checked, so a refused request leaves it half full; only a
    // valid one is kept. Attribute values stay as the text received.
    struct Sale {
        Attributes attributes;          // ID, LoyaltyID, TerminalID, RevenueCenterID
        std::map<QString, int> parts;   // Day … Second
        std::vector<Attributes> items, taxes, tenders;
    };
    static constexpr const char* Path = "/KelvoWebService1/LoyaltyService.asmx";

    // Returns only once run() has set the port, so url() can be used straight away.
    explicit LoyaltyServerStandIn(QString ns) : ns_(std::move(ns)) {
        start();
        while (!ready_) QThread::msleep(1);
    }
    // Ends the event loop and joins the thread before the members it uses go away. Answers still
    // held are dropped unsent.
    ~LoyaltyServerStandIn() override {
        quit();
        wait();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(Path)); }
    // The ID is matched as text: 7 is found for ID="7" but not for ID="007". The setting stays for
    // later requests with that ID, and an ID without one is accepted. Set it before the sale is
    // sent, as the answer is chosen on arrival.
    void answerSale(uint32_t saleId, Answer a) {
        std::lock_guard l(m_);
        answers_[QString::number(saleId)] = a;
    }
    void hold() {
        std::lock_guard l(m_);
        held_ = true;
    }
    // Sends nothing itself, since the sockets belong to the server's thread; the timer there picks
    // the held answers up at its next tick, some 10 ms later at most when the thread is idle.
    void release() {
        std::lock_guard l(m_);
        held_ = false;
    }
    std::vector<Sale> sales() const {
        std::lock_guard l(m_);
        return sales_;
    }
    QStringList violations() const {
        std::lock_guard l(m_);
        return violations_;
    }
    // Counts whole requests, refused ones too, and before they are checked, so sales() or
    // violations() may lack the newest for a moment.
    int requests() const { return requests_; }

protected:
    // The server, its sockets, the buffers and the timer are all made here and used only in this
    // thread, so the buffers need no lock.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QHash<QTcpSocket*, QByteArray> pending;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, &pending] {
                    // A request may come in several pieces; each connection has its own buffer.
                    QByteArray& in = pending[s];
                    in += s->readAll();
                    const qsizetype end = in.indexOf("\r\n\r\n");
                    if (end < 0) return;
                    // Stays -1 without the header. The request is then taken as soon as its head
                    // is in, with an empty body, and check() refuses it.
                    qsizetype length = -1;
                    for (const QByteArray& line : in.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a
                    // length of 50, the request is whole at 154 bytes.
                    if (length >= 0 && in.size() < end + 4 + length) return;
                    const QByteArray head = in.left(end);
                    const QByteArray body = length >= 0 ? in.mid(end + 4, length) : QByteArray();
                    // `in` refers to the entry removed here, so head and body are copied first and
                    // `in` must not be used below.
                    pending.remove(s);
                    ++requests_;
                    take(s, head, body, length);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Held answers go out once released.
        QTimer releaser;
        QObject::connect(&releaser, &QTimer::timeout, &releaser, [this] {
            std::vector<std::function<void()>> out;
            {
                std::lock_guard l(m_);
                if (held_) return;
                // Taken out under the lock but run after it, so the test's thread does not wait
                // while answers are written.
                out.swap(waiting_);
            }
            for (auto& f : out) f();
        });
        releaser.start(10);
        // Set last, when port and timer are ready. A client that connects before exec() runs waits
        // in the listen queue.
        ready_ = true;
        exec();
    }

private:
    static void send(QTcpSocket* s, int status, const QByteArray& body) {
        s->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Internal Server Error") +
                 "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        // Closes once the written bytes are out, so a connection serves one request.
        s->disconnectFromHost();
    }
    static QByteArray envelope(const QByteArray& inner) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
               inner + "</soap:Body></soap:Envelope>";
    }
    // The reason may quote what the client sent, so it is escaped to keep the fault well-formed
    // XML.
    static QByteArray fault(const QString& why) {
        return envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + why.toHtmlEscaped().toUtf8() +
                        "</faultstring></soap:Fault>");
    }

    void take(QTcpSocket* s, const QByteArray& head, const QByteArray& body, qsizetype length) {
        Sale sale;
        const QString why = check(head, body, length, sale);
        Answer a = Answer::Accept;
        {
            std::lock_guard l(m_);
            if (!why.isEmpty()) violations_ << why;
            else sales_.push_back(sale);
            // A refused request may find an answer here too, but the reply looks at `why` first.
            // The lookup can add an empty ID to this local sale, not to the kept copy.
            if (const auto f = answers_.find(sale.attributes[QStringLiteral("ID")]); f != answers_.end()) a = f->second;
        }
        const QByteArray accepted = envelope("<SubmitSaleResponse xmlns=\"" + ns_.toUtf8() + "\" />");
        // The client may hang up while its answer is held; the socket is then deleted and this
        // pointer turns null.
        QPointer<QTcpSocket> socket(s);
        std::function<void()> reply = [socket, why, a, accepted] {
            if (!socket) return;
            if (!why.isEmpty()) return send(socket, 500, fault(why));
            switch (a) {
            case Answer::Accept: return send(socket, 200, accepted);
            case Answer::Fault: return send(socket, 500, fault(QStringLiteral("Server was unable to process request.")));
            case Answer::Http500: return send(socket, 500, {});
            // The connection stays open without a byte, until the client gives up.
            case Answer::Silent: return;
            }
        };
        // The mutex is not recursive, so the block above must have let it go. reply() may run
        // under it because send() takes no lock. A request that comes between release() and the
        // next tick is answered ahead of the held ones.
        std::lock_guard l(m_);
        if (held_) waiting_.push_back(std::move(reply));
        else reply();
    }

    // Answers the first thing wrong, or an empty string when all is in order. The lines keep their
    // '\r' after the split, hence the trimming; value() gives an empty item for a missing word,
    // which then fails its comparison.
    QString check(const QByteArray& head, const QByteArray& body, qsizetype length, Sale& sale) const {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        if (request.value(0) != "POST") return QStringLiteral("method %1").arg(QString::fromLatin1(request.value(0)));
        if (request.value(1) != Path) return QStringLiteral("path %1").arg(QString::fromLatin1(request.value(1)));
        if (length < 0) return QStringLiteral("no Content-Length");
        QByteArray contentType, action;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type") contentType = value;
            if (name == "soapaction") action = value;
        }
        if (contentType.toLower() != "text/xml; charset=utf-8")
            return QStringLiteral("content type %1").arg(QString::fromLatin1(contentType));
        // Compared exactly, case included, unlike the content type. For a namespace "urn:x" the
        // header must be "urn:x/SubmitSale" with its quotes.
        if (action != '"' + ns_.toUtf8() + "/SubmitSale\"") return QStringLiteral("SOAPAction %1").arg(QString::fromLatin1(action));
        return checkBody(body, sale);
    }

    QString checkBody(const QByteArray& body, Sale& sale) const {
        static const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        QXmlStreamReader r(body);
        // Moves to the next token that matters: a start tag answers its name, an end tag an empty
        // string. The "#" answers cannot be element names, so they fail whichever test the caller
        // makes. Malformed XML ends the loop and answers "#end". White space, comments and the XML
        // declaration are passed over.
        auto next = [&r]() -> QString {
            while (!r.atEnd()) {
                const auto t = r.readNext();
                if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return QStringLiteral("#dtd");
                if (t == QXmlStreamReader::StartElement) return r.name().toString();
                if (t == QXmlStreamReader::EndElement) return QString();
                if (t == QXmlStreamReader::Characters && !r.isWhitespace()) return QStringLiteral("#text");
            }
            return QStringLiteral("#end");
        };
        auto unsignedNumber = [](const QString& v, qulonglong max) {
            bool ok = false;
            const qulonglong n = v.toULongLong(&ok);
            // toULongLong takes a leading plus sign, so that is refused separately; empty text
            // fails the conversion.
            return ok && !v.startsWith(QLatin1Char('+')) && n <= max;
        };
        if (next() != QStringLiteral("Envelope") || r.namespaceUri() != soap) return QStringLiteral("no SOAP 1.1 envelope");
        if (next() != QStringLiteral("Body") || r.namespaceUri() != soap) return QStringLiteral("no SOAP body");
        if (next() != QStringLiteral("SubmitSale") || r.namespaceUri() != ns_) return QStringLiteral("no SubmitSale of the namespace");
        if (next() != QStringLiteral("sale") || r.namespaceUri() != ns_) return QStringLiteral("no sale parameter");
        const QStringList saleAttributes = {QStringLiteral("ID"), QStringLiteral("LoyaltyID"), QStringLiteral("TerminalID"),
                                            QStringLiteral("RevenueCenterID")};
        for (const QXmlStreamAttribute& a : r.attributes()) {
            if (!saleAttributes.contains(a.name().toString()) || !a.namespaceUri().isEmpty())
                return QStringLiteral("sale attribute %1").arg(a.name().toString());
            if (!unsignedNumber(a.value().toString(), 0xFFFFFFFFull))
                return QStringLiteral("sale %1 %2").arg(a.name().toString(), a.value().toString());
            sale.attributes[a.name().toString()] = a.value().toString();
        }
        // Only the four known names get this far, so four entries mean that none is missing.
        if (sale.attributes.size() != 4) return QStringLiteral("sale attributes missing");
        for (const char* part : {"Day", "Month", "Year", "Hour", "Minute", "Second"}) {
            if (next() != QLatin1String(part) || r.namespaceUri() != ns_ || !r.attributes().isEmpty())
                return QStringLiteral("no %1 element in its place").arg(QLatin1String(part));
            // Reads past the element's end tag, so the next call of next() meets the following
            // sibling.
            const QString text = r.readElementText();
            // Only the 16-bit range is tested, not the calendar: a Month of 13 passes, 65536 does
            // not.
            if (!unsignedNumber(text, 0xFFFF)) return QStringLiteral("%1 %2").arg(QLatin1String(part), text);
            sale.parts[QLatin1String(part)] = text.toInt();
        }
        struct List {
            const char* array;
            const char* entry;
            QStringList names;
            std::vector<Attributes>* into;
        };
        // The order of the rows is the order the lists must have in the sale.
        const List lists[] = {
            {"SaleItems", "KLSSaleItem",
             {"ID", "Qty", "LineTotal", "StringData", "Misc1", "Misc2", "Misc3"}, &sale.items},
            {"TaxItems", "KLSTaxLine", {"ID", "Amount"}, &sale.taxes},
            {"Tenders", "KLSTender", {"ID", "Amount", "CardNumber", "Misc1", "Misc2"}, &sale.tenders}};
        for (const List& l : lists) {
            if (next() != QLatin1String(l.array) || r.namespaceUri() != ns_)
                return QStringLiteral("no %1 in its place").arg(QLatin1String(l.array));
            // The empty string is the list's own end tag, so a list without entries is valid.
            for (QString e = next(); !e.isEmpty(); e = next()) {
                if (e != QLatin1String(l.entry) || r.namespaceUri() != ns_)
                    return QStringLiteral("%1 holds %2").arg(QLatin1String(l.array), e);
                Attributes a;
                for (const QXmlStreamAttribute& x : r.attributes()) {
                    if (!l.names.contains(x.name().toString())) return QStringLiteral("%1 attribute %2").arg(e, x.name().toString());
                    a[x.name().toString()] = x.value().toString();
                }
                // Unknown names were refused above, so equal counts mean a full set: a KLSTaxLine
                // with only its ID has one of two. Apart from Qty, the values are not checked.
                if (a.size() != size_t(l.names.size())) return QStringLiteral("%1 attributes missing").arg(e);
                if (const auto q = a.find(QStringLiteral("Qty")); q != a.end()) {
                    // One minus sign is taken off before the test: "-3" passes, "1.5" and "--3" do
                    // not.
                    const QString digits = q->second.startsWith(QLatin1Char('-')) ? q->second.mid(1) : q->second;
                    if (!unsignedNumber(digits, 0x80000000ull)) return QStringLiteral("Qty %1 is no whole number").arg(q->second);
                }
                if (!next().isEmpty()) return QStringLiteral("%1 has content").arg(e);
                l.into->push_back(a);
            }
        }
        if (!next().isEmpty()) return QStringLiteral("sale has more");
        // The end tags of SubmitSale, Body and Envelope, in that order.
        if (!next().isEmpty() || !next().isEmpty() || !next().isEmpty()) return QStringLiteral("envelope has more");
        if (r.hasError()) return QStringLiteral("not XML: ") + r.errorString();
        return {};
    }

    const QString ns_;
    // Guards the answers, the held flag, the waiting replies, the sales and the violations.
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_;
    std::atomic<bool> ready_{false};
    std::atomic<quint16> port_{0};
    std::atomic<int> requests_{0};
    std::map<QString, Answer> answers_;
    bool held_ = false;
    // Replies in order of arrival, to be run only in the server's thread.
    std::vector<std::function<void()>> waiting_;
    std::vector<Sale> sales_;
    QStringList violations_;
};

} // namespace testsupport
