#pragma once
// The frame every till update travels in: how many fixed-size entries fit in
// one message to a till, how a message is queued (file mode straight onto the
// till queue, SQL mode through the update thread that runs the update), the
// tags that come back in the send result, and how a series is closed.
//
// A series is one update kind for one till. Its data messages are counted:
// tag1 runs 1, 2, 3 ... Its last message is the one byte 'J' with tag1 0, so
// a send result with tag1 0 always means the whole series reached the link.
// A series whose 'J' cannot be queued has failed: the caller reports false,
// so the till's pending counter never waits for a result that cannot come.
//
// Every message is built in its own zero-filled buffer (UpdateMessage): no
// byte of an earlier message can reach a till.
//
// Threads: file-mode senders run on the main thread. With an UpdateThread the
// senders run on that worker and each message crosses to the main thread
// through the thread's own sends, so the till queues are touched only there.
// The links' port slot table is read on the sender's thread (its reads are
// atomic).

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "platform/bytes.h"
#include "tillstore/srmstruct.h"

namespace updates {

using tillstore::SRMStruct;

// Kind tags of messages that belong to no update, and the tags that mark
// the reset-code message of a code upgrade.
constexpr int OneOffKind = 18;
constexpr int CodeUpgradeTag1 = 10000;
constexpr uint8_t SeriesEnd = 'J';
constexpr uint8_t TillSetting = 112;  // 'p': a till setting, sub-code behind it
constexpr int MessageCapacity = 256;
enum Priority : int { LowPriority = 0, NormalPriority = 1 };

// The sends of the SQL-mode update thread that carries out one back-office
// update; each hands its message to the till queue on the main thread and
// answers the queue's result. The thread's own priority applies where none
// is given. Filled by the SQL-mode update thread.
class UpdateThread {
public:
    virtual ~UpdateThread() = default;
    virtual bool SendCounted(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                             const uint8_t* data) = 0;
    virtual bool Send(int kind, int tag1, const SRMStruct* endpoint, const uint8_t* data, int length, uint16_t tillId,
                      int tag2) = 0;
    virtual bool SendWithPriority(int kind, int tag1, int priority, const SRMStruct* endpoint, const uint8_t* data,
                                  int length, uint16_t tillId, int tag2) = 0;
};

// What the senders need to know of the links' port slot an endpoint names:
// whether it holds a port object, whether that is the one slot of every TCP
// connection, and for a serial or modem port its com port number (1 to 12),
// whose port record in the settings block gives the line's kind and maximum
// message length. An empty slot, or none, holds nothing.
struct PortSlotLine {
    bool present = false;
    bool ethernet = false;
    int comPort = 0;
};
PortSlotLine PortSlotOf(const SRMStruct* endpoint);
// Drop the till's queued messages (of one kind tag) on the endpoint's port.
void DequeueTill(uint16_t tillId, const SRMStruct* endpoint);
void DequeueTillKind(uint16_t tillId, int kind, const SRMStruct* endpoint);
// The port record kind of the endpoint's serial or modem line (1 direct, 2
// modem, 5 RF); 0 for the TCP slot, an empty slot or no endpoint.
int SerialLineKind(const SRMStruct* endpoint);

// Entries of entrySize bytes that fit behind a header in one message to the
// till: 256 less the header, or on a serial or modem line whose configured
// maximum is longer than the header, that maximum (a stored value above 256
// counts as 256) less the header. An entry size of 0 gives the free bytes.
uint16_t MaxRecordsPerMessage(uint16_t headerLength, uint16_t entrySize, const SRMStruct* endpoint);

// A message under construction: 256 zero bytes, type byte (and sub-code)
// written, length counted by the builder.
class UpdateMessage {
public:
    explicit UpdateMessage(uint8_t type);
    UpdateMessage(uint8_t type, uint8_t subCode);
    platform::ByteView v() { return platform::ByteView(bytes_); }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes_.data()); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes_.constData()); }
    int length() const { return length_; }
    void setLength(int n) { length_ = n; }
    QByteArray bytes() const { return bytes_.left(length_); }

private:
    QByteArray bytes_;
    int length_;
};

// The type and sub-code bytes of a message header.
QByteArray MessageHeader(uint8_t type, uint8_t subCode);

// A 'p' setting message: 112, sub-code, then the value bytes.
UpdateMessage TillSettingByte(uint8_t subCode, uint8_t value);
UpdateMessage TillSettingWord(uint8_t subCode, uint16_t value);

// One uncounted message: with a thread through its plain send (its own
// priority) or, when withPriority, its send with that priority; without
// through the till queue with the given priority.
bool QueueUncounted(UpdateThread* thread, int kind, int tag1, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                    const uint8_t* data, int length, int priority, int deviceType, bool withPriority = false);

// One series: its counter starts at 0. Data messages go counted at low
// priority; Close queues the 'J'.
class UpdateSeries {
public:
    UpdateSeries(UpdateThread* thread, int kind, int tag2, uint16_t tillId, const SRMStruct* endpoint,
                 int deviceType);
    bool Send(const uint8_t* data, int length);
    bool Send(const UpdateMessage& m) { return Send(m.data(), m.length()); }
    bool Close();
    int counter() const { return counter_; }
    // A series that goes on from another's count.
    void setCounter(int c) { counter_ = c; }
    // Messages the series queued so far ('J' included).
    int sent() const { return sent_; }
    UpdateThread* thread() const { return thread_; }
    const SRMStruct* endpoint() const { return endpoint_; }
    uint16_t tillId() const { return tillId_; }
    int deviceType() const { return deviceType_; }
    int kind() const { return kind_; }

private:
    UpdateThread* thread_;
    int kind_, tag2_;
    uint16_t tillId_;
    const SRMStruct* endpoint_;
    int deviceType_;
    int counter_ = 0;
    int sent_ = 0;
};

// Entries of one size gathered into messages of one header: a message goes
// out each time it holds `perMessage` entries; Flush sends the rest.
class EntryBatch {
public:
    EntryBatch(UpdateSeries& series, QByteArray header, int entrySize);
    // The next entry's bytes (zero-filled), to be written by the caller.
    platform::ByteView Next();
    // Sends when the message is full; false when that send failed.
    bool Commit();
    bool Flush();
    int pending() const { return count_; }
    int perMessage() const { return max_; }
    void setSubCode(uint8_t sub) { header_[1] = char(sub); }

private:
    bool sendNow();
    UpdateSeries& series_;
    QByteArray header_;
    int entrySize_;
    int max_;
    UpdateMessage message_;
    int count_ = 0;
};

// '!', two zero bytes, 0xA5, 0xA5: tag1 10000 at normal priority.
QByteArray ResetCodeMessage();
bool SendResetCode(UpdateThread* thread, int kind, int tag2, uint16_t tillId, int deviceType,
                   const SRMStruct* endpoint);
// 'p', 25, 1, 0: kind 18, tags 0, low priority.
bool SendTillSetting25(UpdateThread* thread, uint16_t tillId, int deviceType, const SRMStruct* endpoint);
// The text blank-padded or cut to 32 characters to the till's local port.
void SendTillPrinterLine(UpdateThread* thread, uint16_t tillId, const SRMStruct& endpoint, int deviceType,
                         const QString& text);

// Switches of the main window the senders obey; the program entry installs
// them, each defaults to off.
struct EngineSwitches {
    std::function<bool()> noTillResets;
    std::function<bool()> noRamUpdates;
    std::function<bool()> detail;
};
void InstallEngineSwitches(const EngineSwitches& switches);
bool NoTillResets();
bool NoRamUpdates();
// A detail line of the update engine: journalled, shown only while the
// window's detail logging is on.
void PostDetailLine(const QString& text);
// An ordinary line: shown and journalled.
void PostUpdateLine(const QString& text);

} // namespace updates
