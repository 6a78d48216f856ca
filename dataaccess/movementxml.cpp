// The MOVEMENT reader.
#include "dataaccess/movementxml.h"

#include <cmath>
#include <QRegularExpression>

#include "dataaccess/xmlscan.h"

namespace dataaccess {

namespace {

// Walks the text tag by tag; the first mismatch is kept as the reason.
class Cursor {
public:
    explicit Cursor(const QString& t) : text_(t) {}
    bool failed() const { return !why_.isEmpty(); }
    const QString& why() const { return why_; }
    bool atEnd() const { return pos_ == text_.size(); }
    bool fail(const QString& why) {
        if (why_.isEmpty()) why_ = why + QStringLiteral(" at character %1").arg(pos_);
        return false;
    }
    bool peek(const QString& tag) const { return !failed() && QStringView(text_).mid(pos_).startsWith(tag); }
    bool expect(const QString& tag) {
        if (failed()) return false;
        if (!peek(tag)) return fail(QStringLiteral("expected ") + tag);
        pos_ += tag.size();
        return true;
    }
    // The name of the element that opens here ("" when none).
    QString nextName() const {
        if (failed() || pos_ >= text_.size() || text_[pos_] != QLatin1Char('<')) return {};
        const qsizetype end = text_.indexOf(QLatin1Char('>'), pos_);
        if (end < 0) return {};
        return text_.mid(pos_ + 1, end - pos_ - 1);
    }
    // <NAME>value</NAME>: the value, which holds no markup.
    QString element(const QString& name) {
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        if (!expect(open)) return {};
        const qsizetype end = text_.indexOf(QLatin1Char('<'), pos_);
        if (end < 0) {
            fail(QStringLiteral("no end of ") + name);
            return {};
        }
        const QString v = text_.mid(pos_, end - pos_);
        pos_ = end;
        expect(close);
        return v;
    }
    int64_t integer(const QString& name, int64_t low, int64_t high) {
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]{1,19}$"));
        const QString v = element(name);
        if (failed()) return 0;
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!whole.match(v).hasMatch() || !ok || n < low || n > high) {
            fail(name + QStringLiteral(" is not a whole number in range: \"") + v.left(40) + QLatin1Char('"'));
            return 0;
        }
        return n;
    }
    double real(const QString& name) {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,20}(\\.[0-9]{1,20})?([eE][-+]?[0-9]{1,3})?$"));
        const QString v = element(name);
        if (failed()) return 0;
        bool ok = false;
        const double d = v.toLatin1().toDouble(&ok);  // the C locale whatever the system's
        if (!number.match(v).hasMatch() || !ok || !std::isfinite(d)) {
            fail(name + QStringLiteral(" is not a number: \"") + v.left(40) + QLatin1Char('"'));
            return 0;
        }
        return d;
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
    QString why_;
};

constexpr int64_t kU16 = 65535;
constexpr int64_t kI32Min = INT32_MIN, kI32Max = INT32_MAX;

bool movementType(int64_t t) { return (t >= 8 && t <= 15) || t == 18 || t == 21; }

} // namespace

std::optional<TMovementDocument> ReadMovementDocument(const QString& text, QString& why) {
    if (text.size() > xml::kMaxDatapacket) {
        why = QStringLiteral("the document is longer than %1 characters").arg(xml::kMaxDatapacket);
        return std::nullopt;
    }
    TMovementDocument d;
    Cursor c(text);
    c.expect(QStringLiteral("<MOVEMENT>"));
    c.expect(QStringLiteral("<HEADER>"));
    d.type = int32_t(c.integer(QStringLiteral("TYPE"), 0, kI32Max));
    if (!c.failed() && !movementType(d.type)) c.fail(QStringLiteral("TYPE %1 is no movement").arg(d.type));
    // The header's variant is told by what follows TYPE.
    const bool handheld = c.nextName() == QStringLiteral("DATAINPUTTYPE");
    if (handheld) {
        d.dataInputType = c.element(QStringLiteral("DATAINPUTTYPE"));
        if (!c.failed() && d.dataInputType != QStringLiteral("B")) c.fail(QStringLiteral("DATAINPUTTYPE is not B"));
        if (d.type == 21) d.orderID = int32_t(c.integer(QStringLiteral("ORDERID"), kI32Min, kI32Max));
        else if (d.type != 8 && d.type != 9) c.fail(QStringLiteral("TYPE %1 has no handheld header").arg(d.type));
    } else if (!c.failed() && d.type == 21) {
        c.fail(QStringLiteral("an order has a handheld header"));
    }
    d.saleNumber = int32_t(c.integer(QStringLiteral("SALENUMBER"), 0, kU16));
    d.tillID = int32_t(c.integer(QStringLiteral("TILLID"), 0, kU16));
    d.locationID = int32_t(c.integer(QStringLiteral("LOCATIONID"), 0, kU16));
    if (handheld && d.type == 9) d.fromLocationID = int32_t(c.integer(QStringLiteral("FROMLOCATIONID"), 0, kU16));
    d.dateTime = c.real(QStringLiteral("DATETIME"));
    d.overwrite = c.integer(QStringLiteral("OVERWRITE"), 0, 1) != 0;
    d.clerkID = int32_t(c.integer(QStringLiteral("CLERKID"), 0, kU16));
    d.memberID = int32_t(c.integer(QStringLiteral("MEMBERID"), 0, kU16));
    c.expect(QStringLiteral("</HEADER>"));
    c.expect(QStringLiteral("<STOCKITEMS>"));
    while (!c.failed() && c.peek(QStringLiteral("<STOCK>"))) {
        c.expect(QStringLiteral("<STOCK>"));
        TMovementDocument::Stock s;
        if (c.nextName() == QStringLiteral("STOCKID")) {
            s.stockLine = true;
            s.id = int32_t(c.integer(QStringLiteral("STOCKID"), kI32Min, kI32Max));
            s.quantity = c.real(QStringLiteral("QTY"));
        } else {
            s.id = int32_t(c.integer(QStringLiteral("PLU"), 0, kU16));
            s.priceLevel = int32_t(c.integer(QStringLiteral("PLID"), kI32Min, kI32Max));
            s.totalPrice = c.real(QStringLiteral("TOTPRICE"));
            s.quantity = c.real(QStringLiteral("QTY"));
        }
        s.clerkID = int32_t(c.integer(QStringLiteral("CLERKID"), 0, kU16));
        c.expect(QStringLiteral("</STOCK>"));
        d.stock.push_back(s);
    }
    c.expect(QStringLiteral("</STOCKITEMS>"));
    c.expect(QStringLiteral("<MEDIAITEMS>"));
    while (!c.failed() && c.peek(QStringLiteral("<MEDIA>"))) {
        c.expect(QStringLiteral("<MEDIA>"));
        TMovementDocument::Media m;
        m.media = int32_t(c.integer(QStringLiteral("LOGID"), 0, kU16));
        m.amount = c.integer(QStringLiteral("AMOUNT"), kI32Min, kI32Max);
        c.expect(QStringLiteral("</MEDIA>"));
        d.media.push_back(m);
    }
    c.expect(QStringLiteral("</MEDIAITEMS>"));
    c.expect(QStringLiteral("</MOVEMENT>"));
    if (!c.failed() && !c.atEnd()) c.fail(QStringLiteral("text after </MOVEMENT>"));
    if (c.failed()) {
        why = c.why();
        return std::nullopt;
    }
    return d;
}

} // namespace dataaccess
