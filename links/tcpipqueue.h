#pragma once
// The send queues of an Ethernet connection: one per device slot, three
// priority levels (high: 2 and above, normal: 1, low: 0 and below), first in
// first out within a level. Producers push from any thread; the connection's
// sender pops one record at a time, highest level first.
//
// Each level has its own lock and no two are ever held together, so Pop can
// deadlock with nothing; Count is therefore not a snapshot across levels.
//
// TTCPIPQueueOld serves the thread-per-connection server, TTCPIPQueueNew the
// event-driven till and ECM servers (record layouts in ethernetrecord.h).

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <QByteArray>

namespace links {

// The RAM-code download state of the device behind one queue slot; made
// zeroed with its queue and destroyed with it. The queue itself never reads
// or writes it.
class PendingRAM {
public:
    virtual ~PendingRAM() = default;
    uint32_t Value1 = 0;
    uint32_t Value2 = 0;
    uint8_t Flag = 0;
    int16_t Count = 0;
};

class TCPIPQueueBase {
public:
    enum Level { High = 0, Normal = 1, Low = 2 };

    virtual ~TCPIPQueueBase() = default;

    // The device's RAM-code download state; the code that downloads takes
    // care of its own locking.
    PendingRAM& Pending() { return pending_; }
    const PendingRAM& Pending() const { return pending_; }

    // Always true: the record is queued.
    bool Push(QByteArray record, int priority);
    // Takes the first record of the highest non-empty level into `record`
    // (cut to its size) and answers its size; 0 with `record` untouched when
    // every level is empty.
    int Pop(QByteArray& record);
    // The records queued at all levels, and whether there are none; without
    // a lock: a record pushed or popped at the same moment may or may not be
    // counted yet.
    int Count() const;
    bool Empty() const { return Count() == 0; }
    // Removes, level by level under that level's lock, every record the
    // predicate accepts (the dequeue of one till's or one kind's messages).
    // Answers how many were removed.
    int RemoveIf(const std::function<bool(const QByteArray&)>& pred);

protected:
    // The size a record says it has; 0 when it is not a record that may be
    // sent (dropped on Pop).
    virtual int sizeOf(const QByteArray& record) const = 0;
    virtual void dropped(const QByteArray& record) const = 0;

private:
    struct List {
        mutable std::mutex mu;
        std::deque<QByteArray> records;
    };
    List lists_[3];
    // Records at all levels, changed under the level's lock with its list.
    std::atomic<int> held_{0};
    PendingRAM pending_;
};

class TTCPIPQueueOld : public TCPIPQueueBase {
public:
    // Payload length at 16 plus 18.
    static int RecordSize(const QByteArray& record);

protected:
    int sizeOf(const QByteArray& record) const override { return RecordSize(record); }
    void dropped(const QByteArray& record) const override;
};

class TTCPIPQueueNew : public TCPIPQueueBase {
public:
    // Kind 9: payload length at 18 plus 20; kind 13: 17; 0 for any other
    // kind or a record shorter than it says.
    static int RecordSize(const QByteArray& record);

protected:
    int sizeOf(const QByteArray& record) const override { return RecordSize(record); }
    void dropped(const QByteArray& record) const override;
};

} // namespace links
