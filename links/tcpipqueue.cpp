/*
 * Holds outgoing records in three separately locked lists and judges a record by its own length
 * field only when it is popped, so Push accepts malformed ones. The base class does the list
 * handling and the two subclasses supply the size rule and the line posted for a rejected record.
 * A shared atomic count lets Pop answer an empty queue without taking a lock.
 */
#include "links/tcpipqueue.h"

#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/translate.h"
#include "links/ethernetrecord.h"

namespace links {

namespace {

// Low byte first: bytes 0x2C 0x01 give 300. The casts stop bytes from 0x80 up being sign-extended;
// callers check the length beforehand.
uint16_t u16At(const QByteArray& r, int off) {
    return uint16_t(uint8_t(r[off]) | (uint8_t(r[off + 1]) << 8));
}

// A line, not a box: the senders run where nothing may wait for an operator.
void postDropped(const QString& text, const QString& detail) {
    platform::postActivity(platform::TranslateText(text) + detail, platform::Listed);
}

} // namespace

bool TCPIPQueueBase::Push(QByteArray record, int priority) {
    List& l = lists_[priority >= 2 ? High : priority == 1 ? Normal : Low];
    std::lock_guard lk(l.mu);
    l.records.push_back(std::move(record));
    // Counted before the lock is released, so no Pop can take the record and subtract it first.
    held_.fetch_add(1, std::memory_order_release);
    return true;
}

int TCPIPQueueBase::Pop(QByteArray& record) {
    if (Empty()) return 0;
    for (List& l : lists_) {
        for (;;) {
            QByteArray r;
            {
                std::lock_guard lk(l.mu);
                if (l.records.empty()) break;
                r = std::move(l.records.front());
                l.records.pop_front();
                held_.fetch_sub(1, std::memory_order_relaxed);
            }
            // The record has already left the list and the lock is released, so a rejected one is
            // gone for good and posting its line holds up no producer.
            const int size = sizeOf(r);
            if (size <= 0) {
                dropped(r);
                continue;
            }
            r.truncate(size);
            record = std::move(r);
            return size;
        }
    }
    return 0;
}

int TCPIPQueueBase::Count() const { return held_.load(std::memory_order_acquire); }

int TCPIPQueueBase::RemoveIf(const std::function<bool(const QByteArray&)>& pred) {
    int removed = 0;
    for (List& l : lists_) {
        std::lock_guard lk(l.mu);
        for (auto it = l.records.begin(); it != l.records.end();) {
            // Runs under the level's lock, which is not recursive: the predicate must not push to
            // or pop from this queue.
            if (pred(*it)) {
                it = l.records.erase(it);
                held_.fetch_sub(1, std::memory_order_relaxed);
                ++removed;
            } else {
                ++it;
            }
        }
    }
    return removed;
}

int TTCPIPQueueOld::RecordSize(const QByteArray& record) {
    if (record.size() < oldrecord::Payload) return 0;
    const int size = u16At(record, oldrecord::Length) + oldrecord::Payload;
    // With a length field of 5 the size is 23: a 30-byte record answers 23, a 20-byte one 0.
    return size <= record.size() ? size : 0;
}

void TTCPIPQueueOld::dropped(const QByteArray& record) const {
    postDropped(QStringLiteral("Invalid TCP Message Popped, Size "), QString::number(record.size()));
}

int TTCPIPQueueNew::RecordSize(const QByteArray& record) {
    if (record.isEmpty()) return 0;
    switch (uint8_t(record[newrecord::Kind])) {
    case kTillMessageRecord: {
        if (record.size() < newrecord::Payload) return 0;
        const int size = u16At(record, newrecord::Length) + newrecord::Payload;
        return size <= record.size() ? size : 0;
    }
    case kDequeueNoticeRecord:
        return record.size() >= newrecord::NoticeSize ? newrecord::NoticeSize : 0;
    default:
        return 0;
    }
}

void TTCPIPQueueNew::dropped(const QByteArray& record) const {
    // -1 marks an empty record, which has no kind byte to read.
    const int kind = record.isEmpty() ? -1 : uint8_t(record[newrecord::Kind]);
    postDropped(QStringLiteral("Invalid WTCP Message Popped, Type "), QString::number(kind));
}

} // namespace links
