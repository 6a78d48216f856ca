/*
 * Cuts a byte stream into records with a state machine that survives between calls. feed() takes a
 * kind byte, then a length field for the kinds that have one, then the payload, and returns at a
 * whole record, so an owner calls it again with the same pos until it answers NeedMore or
 * FramingError. needed() and record() read that same state, and a finished record stays in place
 * until the next feed() clears it.
 */
#include "links/ethernetframe.h"

#include <algorithm>
#include <cstring>

namespace links {

void EthernetFrameBuffer::reset() {
    headerBytes_ = 0;
    expected_ = 0;
    received_ = 0;
    sized_ = false;
    complete_ = false;
}

int EthernetFrameBuffer::needed() const {
    if (headerBytes_ == 0 || complete_) return 1;
    // With two length bytes and only the kind read so far, 1 + 2 - 1 = 2 bytes are missing.
    if (!sized_) return 1 + links::InLengthBytes(dialect_) - headerBytes_;
    return expected_ - received_;
}

QByteArray EthernetFrameBuffer::record() const {
    if (!complete_) return {};
    return QByteArray(reinterpret_cast<const char*>(data_.data()), headerBytes_ + expected_);
}

EthernetFrameBuffer::Step EthernetFrameBuffer::feed(const uint8_t* data, size_t size, size_t& pos) {
    if (complete_) reset();
    while (pos < size) {
        if (headerBytes_ == 0) {
            data_[0] = data[pos++];
            headerBytes_ = 1;
            if (!links::InHasLengthField(dialect_, data_[0])) {
                expected_ = links::InPayloadSize(dialect_, data_[0], linkVersion_);
                sized_ = true;
            }
        }
        if (!sized_) {
            // The length field of a message, one byte at a time: a field cut
            // between two reads keeps what it has and waits for the rest.
            const int lengthBytes = links::InLengthBytes(dialect_);
            while (headerBytes_ < 1 + lengthBytes && pos < size) data_[size_t(headerBytes_++)] = data[pos++];
            if (headerBytes_ < 1 + lengthBytes) return Step::NeedMore;
            const int field = lengthBytes == 1 ? data_[1] : (data_[1] | (data_[2] << 8));
            const int payload = links::InCountedPayload(dialect_, data_[0], field);
            if (payload < 0) {
                framingLength_ = data_[0] == links::inrecord::Message ? field + links::InMessageFixedPart(dialect_)
                                                                       : field * 4;
                // The header is copied before reset(), which zeroes headerBytes_ and would leave
                // nothing to copy.
                framingHeader_ = QByteArray(reinterpret_cast<const char*>(data_.data()), headerBytes_);
                reset();
                return Step::FramingError;
            }
            expected_ = payload;
            sized_ = true;
        }
        // A payload of 0 bytes takes nothing here and completes in the same pass; bytes beyond the
        // record stay unread for the next call.
        const size_t take = std::min(size_t(expected_ - received_), size - pos);
        std::memcpy(data_.data() + headerBytes_ + received_, data + pos, take);
        pos += take;
        received_ += int(take);
        if (received_ == expected_) {
            complete_ = true;
            return Step::Record;
        }
    }
    return Step::NeedMore;
}

} // namespace links
