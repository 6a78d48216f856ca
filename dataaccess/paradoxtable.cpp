/*
 * Reads Paradox tables through pxlib, one open table per object and one record at a time. Open
 * checks the file and lays out the columns, Column turns a name into an index, and Read fills the
 * record buffer from which Integer, Float, Text and DateTime convert, so they answer for the
 * record read last. The first error is kept until the next Open, and while it stands Read answers
 * false.
 */
#include "dataaccess/paradoxtable.h"

#include <cmath>
#include <mutex>
// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}
#include <QFileInfo>

namespace dataaccess {

namespace {

// pxlib reports its errors through this callback; data is the table object that Open passed to
// PX_new3.
void pxError(pxdoc_t* doc, int, const char* message, void* data) {
    (void)doc;
    if (data)
        static_cast<TParadoxTable*>(data)->Fail(QString::fromLatin1(message));
}

// Paradox counts days from 1 January of year 1 (its day 1); a date-time
// value counts from 30 December 1899, day 693594 of that count.
constexpr double kParadoxDayOf1899 = 693594.0;

// Starts pxlib once per process, even when tables are opened on several threads.
void bootOnce() {
    static std::once_flag once;
    std::call_once(once, [] { PX_boot(); });
}

} // namespace

TParadoxTable::TParadoxTable() = default;

TParadoxTable::~TParadoxTable() { Close(); }

// Keeps the first message, so the specific one from pxlib is not replaced by the general one the
// caller adds afterwards.
void TParadoxTable::Fail(const QString& message) {
    if (error_.isEmpty())
        error_ = message;
}

// May be called repeatedly. The error is left alone, so it can still be read after a failed Open
// has closed the table.
void TParadoxTable::Close() {
    if (doc_) {
        PX_close(doc_);
        PX_delete(doc_);
        doc_ = nullptr;
    }
    columns_.clear();
    records_ = 0;
}

bool TParadoxTable::Open(const QString& path) {
    Close();
    error_.clear();
    bootOnce();
    const QFileInfo info(path);
    if (!info.isFile()) {
        error_ = QStringLiteral("no table ") + path;
        return false;
    }
    doc_ = PX_new3(pxError, nullptr, nullptr, nullptr, this);
    if (!doc_) {
        error_ = QStringLiteral("pxlib could not start");
        return false;
    }
    if (PX_open_file(doc_, QFile::encodeName(path).constData()) < 0 || !doc_->px_head) {
        Fail(QStringLiteral("not a Paradox table"));
        Close();
        return false;
    }
    const pxhead_t* h = doc_->px_head;
    // pxlib reads past the end of a file cut short as if the blocks were
    // there; the header's own size is the test.
    const qint64 blockBytes = qint64(h->px_maxtablesize) * 1024;
    // With a header of 2048 bytes and 3 blocks of 4 KB, the file must have at least 2048 + 12288 =
    // 14336 bytes.
    const qint64 expected = qint64(h->px_headersize) + qint64(h->px_fileblocks) * blockBytes;
    if (h->px_recordsize <= 0 || h->px_numfields <= 0 || blockBytes <= 0 || info.size() < expected) {
        Fail(QStringLiteral("the table is cut short (%1 of %2 bytes)").arg(info.size()).arg(expected));
        Close();
        return false;
    }
    records_ = PX_get_num_records(doc_);
    // Fields lie one after another in the record, so each offset is the sum of the lengths before
    // it: lengths 4, 8 and 20 start at 0, 4 and 12.
    int offset = 0;
    for (int i = 0; i < h->px_numfields; ++i) {
        const pxfield_t* f = PX_get_field(doc_, i);
        if (!f)
            break;
        columns_.push_back({QByteArray(f->px_fname ? f->px_fname : ""), int(f->px_ftype), offset, f->px_flen});
        offset += f->px_flen;
    }
    // Keeps the field readers within the record buffer, which is sized to px_recordsize.
    if (offset > h->px_recordsize || int(columns_.size()) != h->px_numfields) {
        Fail(QStringLiteral("the table's columns do not fit its records"));
        Close();
        return false;
    }
    record_.resize(h->px_recordsize);
    // pxlib may have reported an error through the callback although its calls went through; such
    // a table is refused as well.
    if (!error_.isEmpty()) {
        Close();
        return false;
    }
    return true;
}

// Ignores case. An unknown name gives -1, which the readers below answer with 0 or an empty text.
int TParadoxTable::Column(const char* name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (qstricmp(columns_[i].name.constData(), name) == 0)
            return int(i);
    return -1;
}

// Records count from 0.
bool TParadoxTable::Read(int n) {
    if (!doc_ || n < 0 || n >= records_) {
        Fail(QStringLiteral("record %1 is not in the table").arg(n));
        return false;
    }
    if (!PX_get_record(doc_, n, record_.data())) {
        Fail(QStringLiteral("record %1 does not read").arg(n));
        return false;
    }
    return error_.isEmpty();
}

// Blank fields and types not listed here give 0.
qint64 TParadoxTable::Integer(int column) const {
    if (column < 0 || column >= int(columns_.size()))
        return 0;
    const TColumn& c = columns_[size_t(column)];
    char* data = const_cast<char*>(record_.constData()) + c.offset;
    switch (c.type) {
    case pxfShort: {
        short v = 0;
        return PX_get_data_short(doc_, data, c.length, &v) > 0 ? v : 0;
    }
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime: {
        long v = 0;
        return PX_get_data_long(doc_, data, c.length, &v) > 0 ? v : 0;
    }
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        // Numbers stored as doubles are rounded to the nearest integer, halves away from zero: 2.5
        // gives 3. Float handles these types itself and does not call back here.
        return qint64(std::llround(Float(column)));
    case pxfAlpha:
        return Text(column).trimmed().toLongLong();
    default:
        return 0;
    }
}

double TParadoxTable::Float(int column) const {
    if (column < 0 || column >= int(columns_.size()))
        return 0;
    const TColumn& c = columns_[size_t(column)];
    char* data = const_cast<char*>(record_.constData()) + c.offset;
    switch (c.type) {
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: {
        double v = 0;
        // A blank, NaN or infinite value becomes 0, so callers can calculate with the result.
        return PX_get_data_double(doc_, data, c.length, &v) > 0 && std::isfinite(v) ? v : 0;
    }
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
        return double(Integer(column));
    case pxfAlpha: {
        bool ok = false;
        const double v = Text(column).trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0;
    }
    default:
        return 0;
    }
}

QString TParadoxTable::Text(int column) const {
    if (column < 0 || column >= int(columns_.size()))
        return {};
    const TColumn& c = columns_[size_t(column)];
    if (c.type != pxfAlpha) {
        // Fifteen digits show whole numbers without a decimal part, so a sale number stored as
        // 10452 reads as "10452".
        if (c.type == pxfNumber || c.type == pxfCurrency)
            return QString::number(Float(column), 'g', 15);
        return QString::number(Integer(column));
    }
    // The field is fixed width and ends at its first zero byte.
    const char* data = record_.constData() + c.offset;
    int n = 0;
    while (n < c.length && data[n] != '\0')
        ++n;
    return QString::fromLatin1(data, n);
}

// Gives days since 30 December 1899, with the time of day as the fraction.
double TParadoxTable::DateTime(int column) const {
    if (column < 0 || column >= int(columns_.size()))
        return 0;
    const TColumn& c = columns_[size_t(column)];
    switch (c.type) {
    case pxfTimestamp: {
        const double ms = Float(column);
        // A timestamp is in milliseconds on the Paradox day count: 1 January 1900 is day 693596
        // and gives 2. Zero stands for a blank field and must not be shifted to a date far in the
        // past.
        return ms == 0 ? 0 : ms / 86400000.0 - kParadoxDayOf1899;
    }
    case pxfDate: {
        const qint64 days = Integer(column);
        return days == 0 ? 0 : double(days) - kParadoxDayOf1899;
    }
    case pxfTime:
        // Milliseconds since midnight become a fraction of a day: 43200000 gives 0.5, which is
        // noon.
        return double(Integer(column)) / 86400000.0;
    default:
        return Float(column);
    }
}

} // namespace dataaccess
