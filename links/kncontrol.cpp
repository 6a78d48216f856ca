/*
 * Encodes a command's stored values as payload bytes and checks every access by index. Numbers and
 * sets are stored as given and encoded only when PeekOutput walks the list, so a later change
 * shows in the next call; texts are converted and fitted when set. Two option commands bypass the
 * list and build their payload from their own data.
 */
#include "links/kncontrol.h"

#include <stdexcept>
#include "platform/clock.h"

namespace links {

QByteArray TknmFields::PeekOutput() const {
    QByteArray out = command_;
    for (const Field& f : fields_) {
        switch (f.kind) {
        case FieldKind::Byte: out.append(char(uint8_t(f.value))); break;
        case FieldKind::Word: out += WordBytes(uint16_t(f.value)); break;
        case FieldKind::ByteAsWord: out += WordBytes(uint8_t(f.value)); break;
        // The sum is cut back to a byte, so 255 goes out as 0, whereas the word form below carries
        // 256.
        case FieldKind::BytePlusOne: out.append(char(uint8_t(uint8_t(f.value) + 1))); break;
        case FieldKind::BytePlusOneAsWord: out += WordBytes(uint16_t(uint8_t(f.value) + 1)); break;
        case FieldKind::Long:
        case FieldKind::Money: out += LongBytes(int32_t(f.value)); break;
        case FieldKind::Set: out += SetBytes(f.set); break;
        case FieldKind::Text:
        // A text that was never set adds no bytes, and the fields after it move up.
        case FieldKind::PaddedText: out += f.text; break;
        }
    }
    return out;
}

namespace {
void checkIndex(int index, qsizetype n) {
    if (index < 0 || index >= n) throw std::out_of_range("command field index");
}
} // namespace

void TknmFields::SetValue(int index, int64_t value) {
    checkIndex(index, fields_.size());
    fields_[index].value = value;
}

int64_t TknmFields::GetValue(int index) const {
    checkIndex(index, fields_.size());
    return fields_[index].value;
}

void TknmFields::SetText(int index, const QString& text) {
    checkIndex(index, fields_.size());
    Field& f = fields_[index];
    f.text = f.kind == FieldKind::PaddedText ? PadText(f.width, text) : CutText(f.width, text);
}

QByteArray TknmFields::GetText(int index) const {
    checkIndex(index, fields_.size());
    return fields_[index].text;
}

void TknmFields::SetSet(int index, const TknSet& set) {
    checkIndex(index, fields_.size());
    fields_[index].set = set;
}

TknSet TknmFields::GetSet(int index) const {
    checkIndex(index, fields_.size());
    return fields_[index].set;
}

QByteArray TknmDisplayIdleString::PeekOutput() const {
    QByteArray out = command_ + lines_[0];
    // Nothing in the payload numbers the lines, so a third line without a second would arrive in
    // the second's place; it is held back instead.
    if (!lines_[1].isEmpty()) {
        out += lines_[1];
        if (!lines_[2].isEmpty()) out += lines_[2];
    }
    return out;
}

QByteArray TknmSystemTime::PeekOutput() const {
    // Date and time come from one reading, so they cannot fall on either side of midnight.
    const QDateTime now = platform::clock().now();
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray out = command_;
    out.append(char(t.minute()));
    out.append(char(t.hour()));
    out.append(char(d.day()));
    out.append(char(d.month()));
    // 2024 goes out as 124.
    out.append(char(uint8_t(d.year() - 1900)));
    out.append(char(t.second()));
    return out;
}

} // namespace links
