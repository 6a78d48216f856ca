// The MOVEMENT reader.
#include "dataaccess/movementxml.h"

#include <cmath>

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
    QString element(const QString& name) { return value(name).toString(); }
    int64_t integer(const QString& name, int64_t low, int64_t high) {
        const QStringView v = value(name);
        if (failed()) return 0;
        bool ok = false;
        int64_t n = 0;
        if (!shortWhole(v, n)) n = v.toLongLong(&ok);
        else ok = true;
        if (!ok || !wholeForm(v) || n < low || n > high) {
            fail(name + QStringLiteral(" is not a whole number in range: \"") + v.left(40).toString() + QLatin1Char('"'));
            return 0;
        }
        return n;
    }
    double real(const QString& name) {
        const QStringView v = value(name);
        if (failed()) return 0;
        bool ok = false;
        double d = 0;
        if (shortDecimal(v, d)) ok = true;
        else d = v.toLatin1().toDouble(&ok);  // the C locale whatever the system's
        if (!ok || !numberForm(v) || !std::isfinite(d)) {
            fail(name + QStringLiteral(" is not a number: \"") + v.left(40).toString() + QLatin1Char('"'));
            return 0;
        }
        return d;
    }

private:
    // <NAME> (or </NAME>) at the cursor, stepped over; the tag is spelt out
    // only for the reason of a mismatch.
    bool tag(const QString& name, bool closing) {
        if (failed()) return false;
        const QStringView rest = QStringView(text_).mid(pos_);
        const qsizetype opener = closing ? 2 : 1;
        if (rest.size() >= opener + name.size() + 1 && rest[0] == u'<' && (!closing || rest[1] == u'/') &&
            rest.mid(opener, name.size()) == name && rest[opener + name.size()] == u'>') {
            pos_ += opener + name.size() + 1;
            return true;
        }
        return fail(QStringLiteral("expected ") + (closing ? QStringLiteral("</") : QStringLiteral("<")) + name + QLatin1Char('>'));
    }
    QStringView value(const QString& name) {
        if (!tag(name, false)) return {};
        const qsizetype end = text_.indexOf(QLatin1Char('<'), pos_);
        if (end < 0) {
            fail(QStringLiteral("no end of ") + name);
            return {};
        }
        const QStringView v = QStringView(text_).mid(pos_, end - pos_);
        pos_ = end;
        tag(name, true);
        return v;
    }
    // The forms of ^-?[0-9]{1,19}$ and of
    // ^-?[0-9]{1,20}(\.[0-9]{1,20})?([eE][-+]?[0-9]{1,3})?$, checked by
    // hand: a pattern match a number is the larger part of reading a long
    // document. As the patterns' $, a value may end in one line feed.
    static bool digit(QChar c) { return c >= u'0' && c <= u'9'; }
    // The digits from i, at least one and at most `most`; i moves past them.
    static bool digits(QStringView v, qsizetype& i, qsizetype most) {
        const qsizetype from = i;
        while (i < v.size() && digit(v[i])) ++i;
        return i > from && i - from <= most;
    }
    static QStringView body(QStringView v) { return v.endsWith(u'\n') ? v.chopped(1) : v; }
    static bool wholeForm(QStringView v) {
        v = body(v);
        qsizetype i = !v.isEmpty() && v[0] == u'-' ? 1 : 0;
        return digits(v, i, 19) && i == v.size();
    }
    static bool numberForm(QStringView v) {
        v = body(v);
        qsizetype i = !v.isEmpty() && v[0] == u'-' ? 1 : 0;
        if (!digits(v, i, 20)) return false;
        if (i < v.size() && v[i] == u'.' && !digits(v, ++i, 20)) return false;
        if (i < v.size() && (v[i] == u'e' || v[i] == u'E')) {
            ++i;
            if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) ++i;
            if (!digits(v, i, 3)) return false;
        }
        return i == v.size();
    }

    // A whole number of at most 18 digits (which no 64-bit value overflows),
    // read digit by digit: what toLongLong reads from it.
    static bool shortWhole(QStringView v, int64_t& n) {
        v = body(v);
        qsizetype i = !v.isEmpty() && v[0] == u'-' ? 1 : 0;
        const qsizetype from = i;
        int64_t m = 0;
        for (; i < v.size() && digit(v[i]) && i - from < 18; ++i) m = m * 10 + (v[i].unicode() - u'0');
        if (i != v.size() || i == from) return false;
        n = from ? -m : m;
        return true;
    }
    // A number without exponent of at most 15 digits in all, read as its
    // digits (below 2^53, so exact) over a power of ten up to 10^15 (exact):
    // the one division rounds once, to the double nearest the decimal,
    // which is what the general reading answers for it.
    static bool shortDecimal(QStringView v, double& d) {
        static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = body(v);
        qsizetype i = !v.isEmpty() && v[0] == u'-' ? 1 : 0;
        const bool negative = i == 1;
        int64_t m = 0;
        int count = 0, places = 0;
        for (; i < v.size() && digit(v[i]) && count < 15; ++i, ++count) m = m * 10 + (v[i].unicode() - u'0');
        if (count == 0) return false;
        if (i < v.size() && v[i] == u'.') {
            ++i;
            for (; i < v.size() && digit(v[i]) && count < 15; ++i, ++count, ++places) m = m * 10 + (v[i].unicode() - u'0');
            if (places == 0) return false;
        }
        if (i != v.size()) return false;
        const double q = double(m) / kTens[places];
        d = negative ? -q : q;
        return true;
    }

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
