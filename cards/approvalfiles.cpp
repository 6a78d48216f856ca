/*
 * Turns a card request block into the text of a request file and reads the text of an answer file
 * back into fields. UsesV10 tells which format applies; TaggedRequest and V10Request both take
 * their amount from DeriveRequestValues, so the sign and tip rules sit in one place. On the way
 * back AnswerLines cuts the content and one of the two parsers fills an ApprovalAnswer. The
 * functions keep no state between calls, and only ExchangeFolder and KeepStaleAnswers touch the
 * disk.
 */
#include "cards/approvalfiles.h"

#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cards/dottedtext.h"

namespace cards {

namespace {
const QByteArray CrLf("\r\n");

QByteArray num(uint64_t v) { return QByteArray::number(qulonglong(v)); }
QByteArray snum(int64_t v) { return QByteArray::number(qlonglong(v)); }

// The number formed by the decimal digits among positions from..to of the
// text, in order; 0 when there are none.
uint32_t digitsNumber(const QByteArray& text, int from, int to) {
    // Other characters are skipped, not treated as an end: "12a34" over 0 to 4 gives 1234. The
    // mask keeps the value modulo 2^32, so each step fits 64 bits.
    uint64_t v = 0;
    for (int i = from; i <= to && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') v = (v * 10 + uint64_t(text[i] - '0')) & 0xFFFFFFFFu;
    return uint32_t(v);
}

// A text read as a decimal integer the way the request file needs it: 0
// when it does not start with one.
uint32_t decimalOf(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    uint64_t v = 0;
    int i = 0;
    // Stops at the first character that is not a digit: "0012x" gives 12, "-5" gives 0. Larger
    // numbers wrap modulo 2^32.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = (v * 10 + uint64_t(t[i] - '0')) & 0xFFFFFFFFu;
    return i > 0 ? uint32_t(v) : 0;
}

// Pads on the left with spaces and never cuts: "123" at width 4 becomes " 123", an empty text
// becomes four spaces, and a longer one passes whole.
QByteArray rightAligned(const QByteArray& text, int width) {
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}

// The IDs whose reference goes out as 16 bits in the tagged lines. The range test relies on the
// msg values between TableData and PreAuthNumber being consecutive.
bool tableKind16(uint16_t id) {
    return (id >= msg::TableData && id <= msg::PreAuthNumber) || id == msg::TableAuthorised;
}

// Empty for a blank value. The cast to uint8_t matters because isspace is undefined for negative
// char values, which bytes above 127 can be.
QByteArray firstWord(const QByteArray& value) {
    const QByteArray t = value.trimmed();
    int n = 0;
    while (n < t.size() && !std::isspace(uint8_t(t[n]))) ++n;
    return t.left(n);
}

// Leading signed decimal of a value; nullopt when it does not start with one.
std::optional<int64_t> leadingNumber(const QByteArray& value) {
    const QByteArray t = value.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    const int start = i;
    int64_t v = 0;
    // Once the value has reached 2^40 further digits are ignored, so an overlong number keeps its
    // leading digits and cannot overflow.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        if (v < (int64_t(1) << 40)) v = v * 10 + (t[i] - '0');
    // Tells "no digits" from a real 0: "+" or "abc" gives nullopt, "-12abc" gives -12.
    if (i == start) return std::nullopt;
    return negative ? -v : v;
}
} // namespace

QString ExchangeFolder(const QString& setting) {
    // Takes whichever separator comes last, so mixed paths work: "cards\req.in" gives "cards/" if
    // that folder exists.
    const int cut = int(std::max(setting.lastIndexOf('/'), setting.lastIndexOf('\\')));
    if (cut < 0) return {};
    QString folder = setting.left(cut + 1);
    folder.replace('\\', '/');
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString WithTrailingSeparator(const QString& folder) {
    // An empty folder stays empty, since adding "/" would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith('/') || folder.endsWith('\\')) return folder;
    return folder + '/';
}

QString InputFolderName(uint16_t till, uint32_t cardRef, const char* extension) {
    // Only the last three digits of each number survive: till 12 with reference 1234 and ".inp"
    // gives "Q012234.inp". Tills 1 and 1001 therefore share names.
    return QString::asprintf("Q%03u%03u", unsigned(till % 1000), unsigned(cardRef % 1000)) +
           QString::fromLatin1(extension);
}

int KeepStaleAnswers(const QString& folder, uint16_t till) {
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The three question marks stand for the three reference digits, so every reference of this
    // till matches.
    const QString pattern = QString::asprintf("Q%03u???.out", unsigned(till % 1000));
    int kept = 0;
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString from = dir.filePath(name);
        const QString to = dir.filePath(name.left(name.size() - 4) + QStringLiteral(".pld"));
        // QFile::rename does not overwrite, so an older .pld of the same name has to go first. A
        // file that cannot be renamed stays where it is and is not counted.
        QFile::remove(to);
        if (QFile::rename(from, to)) {
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
            ++kept;
        }
    }
    return kept;
}

RequestValues DeriveRequestValues(const Thread_Struct& r, const RequestBlock& b, bool tagged) {
    RequestValues v;
    const uint16_t id = v.MessageId = b.messageId();
    const QByteArray auth = b.text(table::Authorisation, AuthorisationWidth);
    if (IsSaleForm(id)) {
        v.Amount = b.i32(sale::Total);
        // A completion refers to an earlier sale, so its reference comes from the block's text;
        // other sale forms use the thread's own card reference.
        if (id == msg::SaleCompletion)
            v.Reference = decimalOf(b.text(sale::EarlierReference, RequestBlock::Size));
        else
            v.Reference = r.CardRefNumber;
        // Widened before abs, because the absolute value of the smallest 32-bit integer does not
        // fit 32 bits.
        v.TaxAmount = std::abs(int64_t(b.i32(sale::Tax)));
        return v;
    }
    const int64_t tendered = b.i32(table::Tendered), prior = b.i32(table::PriorAmount);
    // For a tip completion Tendered holds the tip alone: a tip of 500 on a prior amount of 2000
    // gives 2500.
    v.Amount = id == msg::TipCompletion ? tendered + prior : tendered;
    v.Reference = b.u16(table::CardRef);
    if (id == msg::TipCompletion) {
        v.Reference = digitsNumber(auth, 11, 15);
    } else if (id == msg::TableAuthorised && tagged) {
        // Positions without a nonzero number leave the block's card reference in place.
        if (const uint32_t n = digitsNumber(auth, 11, 15)) v.Reference = n;
    }
    const int64_t total = b.i32(table::Total), tax = b.i32(table::Tax);
    const int64_t base = id == msg::TipCompletion ? prior : tendered;
    // The tax share of this payment: tax 100 on a total of 1000 with 500 tendered gives 50,
    // fractions cut off. The product is formed in 64 bits. A zero total would divide by zero, so
    // the whole tax is taken instead.
    v.TaxAmount = std::abs(total == 0 ? tax : tax * base / total);
    return v;
}

bool UsesV10(uint8_t softwareType, uint16_t id) {
    // The two completions stay tagged even for type 1, matching V10Request, which returns nullopt
    // for them.
    return softwareType == 1 && id != msg::SaleCompletion && id != msg::TipCompletion;
}

std::optional<QByteArray> TaggedRequest(const Thread_Struct& r, const RequestBlock& b, const QString& programFolder,
                                        const QString& batchFolder, const QString& zip) {
    const uint16_t id = b.messageId();
    const bool saleForm = IsSaleForm(id);
    const bool known = saleForm || (id >= msg::TableData && id <= msg::TipCompletion) || id == msg::TableAuthorised;
    if (!known) return std::nullopt;
    const RequestValues v = DeriveRequestValues(r, b, true);
    const QByteArray auth = b.text(table::Authorisation, AuthorisationWidth);
    const uint16_t clerk = b.u16(saleForm ? sale::Clerk : table::Clerk);
    const bool tip = id == msg::TipCompletion, completion = id == msg::SaleCompletion;
    QByteArray out;
    // Appends one "code,value" line to out, so the order of the calls below is the order in the
    // file.
    auto line = [&](int code, const QByteArray& value) { out += num(unsigned(code)) + ',' + value + CrLf; };

    // 1: the transaction code.
    QByteArray code;
    // Completions are decided before the sign is looked at, so a negative amount does not change
    // their code.
    if (completion || tip)
        code = "07";
    else if (v.Amount < 0)
        code = (id == msg::SaleRefundData || id == msg::SaleRefundNumber) ? "01" : "09";
    else
        code = (id == msg::SaleData || id == msg::SaleNumber || id == msg::TableData || id == msg::TableNumber)
                   ? "02"
                   : "01";
    QByteArray card;
    switch (id) {
    case msg::SaleData:
    case msg::SaleRefundData: card = b.text(sale::CardData, CardDataWidth); break;
    case msg::TableData:
    case msg::PreAuthData: card = b.text(table::CardData, CardDataWidth); break;
    case msg::SaleNumber:
    case msg::SaleRefundNumber: card = b.text(sale::CardNumber, CardDataWidth); break;
    // Padded to 16 characters, so a 15-digit number goes out with one leading space.
    case msg::SaleCompletion: card = rightAligned(b.text(sale::CardNumber, CardNumberWidth), 16); break;
    case msg::TipCompletion: card = rightAligned(b.text(table::CardNumber, CardNumberWidth), 16); break;
    default: card = b.text(table::CardNumber, CardNumberWidth);
    }
    const QByteArray expiry = rightAligned(b.text(saleForm ? sale::Expiry : table::Expiry, ExpiryWidth), 4);
    const bool expiryFirst = !saleForm && (id == msg::TableNumber || id == msg::PreAuthNumber ||
                                           id == msg::TableAuthorised || tip);
    const bool hasExpiry = expiryFirst || id == msg::SaleNumber || id == msg::SaleRefundNumber || completion;
    const QByteArray reference = tableKind16(id) ? num(uint16_t(v.Reference)) : num(v.Reference);

    line(1, code);
    line(2, CentsText(v.Amount));
    if (expiryFirst) line(4, expiry);
    line(3, card);
    if (hasExpiry && !expiryFirst) line(4, expiry);
    if (completion) line(6, num(decimalOf(b.text(sale::Authorisation, 6))));
    if (tip) line(6, num(digitsNumber(auth, 0, 5)));
    line(7, reference);
    if (v.TaxAmount != 0) line(70, reference);
    line(71, v.TaxAmount != 0 ? QByteArray("1") : QByteArray());
    line(72, v.TaxAmount != 0 ? CentsText(v.TaxAmount) : QByteArray());
    line(105, programFolder.toLocal8Bit());
    line(106, batchFolder.toLocal8Bit());
    line(109, num(tip ? digitsNumber(auth, 6, 10) : r.TillNumber));
    line(110, num(clerk));
    line(115, "010");
    if (!saleForm) {
        const int64_t base = tip ? std::abs(int64_t(b.i32(table::PriorAmount))) : std::abs(v.Amount);
        line(200, "01");
        line(201, tip ? SignedCentsText(b.i32(table::Tendered)) : QByteArray("0.00"));
        line(202, "0.00");
        line(203, num(clerk));
        line(204, "0");
        line(205, num(uint16_t(v.Reference)));
        line(207, SignedCentsText(base - v.TaxAmount));
        line(208, "0.00");
        line(209, num(b.u16(table::Table) % 1000));
        line(210, "TIP");
        line(213, "FOOD");
        line(214, "BEVERAGE");
        line(215, "TIP");
        line(216, "1");
    }
    line(401, num(v.Reference).left(6));
    line(406, r.ItemText.toUpper());
    line(412, num(v.Reference % 10000).left(4));
    if ((id == msg::TableNumber || id == msg::PreAuthNumber || id == msg::TableAuthorised) && !zip.isEmpty()) {
        QByteArray z;
        // Spaces and punctuation are dropped before the cut to nine characters, so "12345-6789"
        // goes out as "123456789".
        for (char c : StripNonPrintable(zip.toLatin1()))
            if (std::isalnum(uint8_t(c))) z.append(c);
        line(700, z.left(9));
    }
    return out;
}

std::optional<QByteArray> V10Request(const Thread_Struct& r, const RequestBlock& b) {
    const uint16_t id = b.messageId();
    const bool saleForm = IsSaleForm(id);
    const bool known = id == msg::SaleData || id == msg::SaleNumber || id == msg::SaleRefundData ||
                       id == msg::SaleRefundNumber || (id >= msg::TableData && id <= msg::PreAuthNumber) ||
                       id == msg::TableAuthorised;
    if (!known) return std::nullopt;
    const RequestValues v = DeriveRequestValues(r, b, false);
    auto slashed = [](const QByteArray& four) {
        // Filling with NUL bytes and cutting to four keeps the result at five bytes: "1225" gives
        // "12/25", and an empty expiry gives NULs around the slash.
        const QByteArray f = four.leftJustified(4, '\0', true);
        return f.left(2) + '/' + f.mid(2, 2);
    };
    QByteArray card, expiry;
    if (id == msg::SaleNumber || id == msg::SaleRefundNumber) {
        card = b.text(sale::CardNumber, CardDataWidth);
        expiry = slashed(b.text(sale::Expiry, ExpiryWidth));
    } else if (id == msg::TableNumber || id == msg::PreAuthNumber || id == msg::TableAuthorised) {
        card = b.text(table::CardNumber, CardNumberWidth);
        expiry = slashed(b.text(table::Expiry, ExpiryWidth));
    } else {
        const QByteArray data = b.text(saleForm ? sale::CardData : table::CardData, CardDataWidth);
        const int eq = int(data.indexOf('='));
        // Card data of the form ";number=expiry" is split at the equals sign: ";4000=2512" gives
        // "4000" and "25/12". Anything else goes unsplit into both the card and the expiry line.
        if (data.startsWith(';') && eq >= 0) {
            card = data.mid(1, eq - 1);
            expiry = slashed(data.mid(eq + 1, 4));
        } else {
            card = expiry = data;
        }
    }
    QByteArray out;
    // Position is the only key in this format, so all ten lines are written even when a value is
    // empty. The sign has its own line: -1250 cents gives "1" and then "1250".
    for (const QByteArray& l :
         {QByteArray("V1.0"), num(b.u16(saleForm ? sale::SaleId : table::CardRef)),
          num(b.u16(saleForm ? sale::Clerk : table::Clerk)), QByteArray("0"), QByteArray(v.Amount < 0 ? "1" : "0"),
          snum(std::abs(v.Amount)), QByteArray("0"), card, expiry, num(r.MerchantIndex)})
        out += l + CrLf;
    return out;
}

QList<QByteArray> AnswerLines(const QByteArray& content) {
    QList<QByteArray> lines;
    int at = 0;
    while (at < content.size()) {
        // The program reads 99 bytes at most per line.
        const int nl = int(content.indexOf('\n', at));
        // The 99 bytes include the line feed. A line of 120 characters becomes pieces of 99 and
        // 21, which moves every later line down one index for the positional parser. Each pass
        // advances at least one byte, so the loop ends.
        const int end = nl >= 0 && nl - at < 99 ? nl + 1 : std::min<int>(at + 99, int(content.size()));
        QByteArray piece = content.mid(at, end - at);
        if (piece.endsWith('\n')) piece.chop(1);
        if (piece.endsWith('\r')) piece.chop(1);
        lines.append(piece);
        at = end;
    }
    return lines;
}

int TaggedLineCode(const QByteArray& line) {
    // Six digits at most, so code cannot overflow. The comma must follow at once: "1003,0" gives
    // 1003, while a seventh digit or a leading space gives -1.
    int i = 0, code = 0;
    while (i < line.size() && i < 6 && line[i] >= '0' && line[i] <= '9') code = code * 10 + (line[i++] - '0');
    if (i == 0 || i >= line.size() || line[i] != ',') return -1;
    return code;
}

ApprovalAnswer ParseTaggedAnswer(const QList<QByteArray>& lines) {
    ApprovalAnswer a;
    bool unreadableResult = false;
    for (const QByteArray& line : lines) {
        const int code = TaggedLineCode(line);
        if (code < 0) continue;
        const QByteArray value = line.mid(line.indexOf(',') + 1).left(80);
        const auto n = leadingNumber(value);
        switch (code) {
        case 1: a.PrintFlag = uint16_t(n.value_or(0)); break;
        case 3: a.CardNumber = firstWord(value).left(100); break;
        case 4: a.Expiry = firstWord(value).left(16); break;
        case 6: a.ApprovalNumber = uint32_t(n.value_or(0)); break;
        case 7: a.ReturnedReference = uint32_t(n.value_or(0)); break;
        case 109: a.ReturnedTill = uint32_t(n.value_or(0)); break;
        case 1001: a.CardType = firstWord(value).left(16); break;
        case 1003:
            // Set anew by every 1003 line, so the last one decides, for the flag as well as for
            // the code.
            unreadableResult = !n;
            a.ResultCode = n ? int32_t(*n) : -1;
            break;
        case 1004: a.ErrorText = value.left(31); break;
        case 1010: a.ResponseText = value.left(31); break;
        // Skips the assignment below, so lines with unlisted codes do not make the answer Known.
        default: continue;
        }
        a.Known = true;
    }
    // Without this an empty file, or one with no listed code, would leave ResultCode at its
    // default 0.
    if (!a.Known || unreadableResult) a.ResultCode = -1;
    return a;
}

ApprovalAnswer ParsePositionalAnswer(const QList<QByteArray>& lines) {
    ApprovalAnswer a;
    // The result stands on the third line; a shorter answer gets -1 and stays not Known.
    if (lines.size() < 3) {
        a.ResultCode = -1;
        return a;
    }
    a.Known = true;
    if (const auto n = leadingNumber(lines[2])) {
        a.ResultCode = int32_t(*n);
    } else {
        // Text in place of the number is kept as the error text, and -3 tells this case from the
        // -1 of a short answer.
        a.ResultCode = -3;
        a.ErrorText = lines[2].left(100);
    }
    // Appended, so that text taken from the third line stays in front.
    if (lines.size() > 3) a.ErrorText += lines[3].left(80);
    // Each field has its own length check, so a short answer fills what it has and leaves the rest
    // at the defaults. Indexes count from 0: this is the eleventh line.
    if (lines.size() > 10) a.CardNumber = firstWord(lines[10]).left(100);
    if (lines.size() > 11) a.Expiry = firstWord(lines[11]).left(16);
    if (lines.size() > 15) a.ApprovalNumber = uint32_t(leadingNumber(lines[15]).value_or(0));
    return a;
}

} // namespace cards
