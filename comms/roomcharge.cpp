#include "comms/roomcharge.h"

#include <cstdio>
#include <cstdlib>
#include <QFile>
#include <QTimer>

#include "dispatch/localport.h"
#include "dispatch/memberentries.h"
#include "platform/activity.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "platform/serialport.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "updates/senders.h"

namespace comms {

namespace room {

uint8_t CheckByte(const QByteArray& frame) {
    uint8_t x = 0;
    for (int i = 1; i + 1 < frame.size(); ++i) x ^= uint8_t(frame[i]);
    return x;
}

namespace {
// The text in exactly `width` characters: cut to its first ones, or padded.
QByteArray field(const char* format, unsigned long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    QByteArray t(buffer);
    return t.left(width).leftJustified(width, ' ');
}
QByteArray textField(unsigned long value, int width) {
    return QByteArray::number(qulonglong(value)).left(width).leftJustified(width, ' ');
}
} // namespace

QByteArray InquiryFrame(int sequence, uint32_t account, uint32_t maxRoom) {
    QByteArray f;
    f += char(STX);
    f += field("%03lu", unsigned(sequence), 3);
    f += '0';
    f += account < maxRoom ? '0' : '1';
    f += textField(account, 6);
    f += field("%06lu", account, 6);
    f += char(ETX);
    f += '\0';
    f[f.size() - 1] = char(CheckByte(f));
    return f;
}

QByteArray PostingFrame(int sequence, uint32_t account, uint32_t maxRoom, uint16_t tillId, int32_t amount) {
    const unsigned long a = (unsigned long)std::llabs(int64_t(amount));
    QByteArray f;
    f += char(STX);
    f += field("%03lu", unsigned(sequence), 3);
    f += '1';
    f += uint64_t(account) < uint64_t(maxRoom) * 10 ? '0' : '1';
    f += textField(account / 10, 6);
    f += field("%06lu", account, 6);
    f += char('1' + account % 10);
    f += field("%04lu", tillId, 4);
    f += "001";
    f += "001";
    f += "000001";
    f += field("%010lu", a, 10);
    for (int i = 0; i < 9; ++i) f += "0000000000";
    f += field("%010lu", a, 10);
    f += char(ETX);
    f += '\0';
    f[f.size() - 1] = char(CheckByte(f));
    return f;
}

const char* ErrorText(int code) {
    switch (code) {
    case 1: return "Invalid message type received";
    case 2: return "Invalid room number received";
    case 3: return "Invalid account number received";
    case 4: return "Vacant room number received";
    case 5: return "Invalid tendering key received";
    case 6: return "Invalid register number received";
    case 7: return "Invalid guest number received";
    case 8: return "Invalid register/serving period combination received";
    case 9: return "Invalid message format received";
    default: return "Unknown error";
    }
}

int BaudOfIndex(int index) {
    switch (index) {
    case 0: return 1200;
    case 1: return 2400;
    case 2: return 4800;
    case 4: return 19200;
    case 7: return 115200;
    default: return 9600;
    }
}

} // namespace room

using namespace room;

void zOutMessage::CheckByte() {
    if (!Frame.isEmpty()) Frame[Frame.size() - 1] = char(room::CheckByte(Frame));
}

int zInMessage::ExpectedLength() const {
    if (Count < 5) return 0;
    switch (Buffer[4]) {
    case '2': {
        if (Count < 13) return 0;
        const int r = Buffer[12] >= '0' && Buffer[12] <= '9' ? Buffer[12] - '0' : 1;
        return 47 * r + 15;
    }
    case '3':
    case '4': return 8;
    default: return 5;
    }
}

uint8_t zInMessage::CheckByte() const {
    uint8_t x = 0;
    for (int i = 1; i + 1 < Count; ++i) x ^= Buffer[i];
    return x;
}

zInMessage::Result zInMessage::Append(const QByteArray& chunk) {
    if (chunk.isEmpty()) return Empty;
    if (Count + chunk.size() > InCapacity) return Bad;   // never past the buffer
    memcpy(Buffer + Count, chunk.constData(), size_t(chunk.size()));
    Count += int(chunk.size());
    const int expected = ExpectedLength();
    if (expected == 0 || Count < expected) return Incomplete;
    if (Count == expected && Buffer[Count - 1] == CheckByte()) return Complete;
    return Bad;
}

// ---- the link

MessageStateMachine::MessageStateMachine(QObject* owner, int comPort, int baudIndex, uint32_t maxRoom)
    : QObject(owner), maxRoom_(maxRoom) {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(ResendMs);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MessageStateMachine::OnResendTimer);
    Log(QStringLiteral("Created timer"));
    port_ = new platform::SerialPort(this);
    port_->setComNumber(comPort);
    port_->setBaudRate(BaudOfIndex(baudIndex));
    port_->setHwFlowOptions(0);
    connect(port_, &platform::SerialPort::dataAvailable, this, [this](int) { OnBytesIn(); });
    if (!port_->open()) Log(QStringLiteral("Exception: ") + port_->errorText());
    Log(QStringLiteral("Created port, ") + QString::number(comPort));
    Log(QStringLiteral("Created object"));
    retry_ = new QTimer(this);
    retry_->setInterval(PostingRetryMs);
    connect(retry_, &QTimer::timeout, this, &MessageStateMachine::retryKept);
    loadKept();
    for (Kept& k : kept_) queueKept(k);
    retry_->start();
}

MessageStateMachine::~MessageStateMachine() {
    timer_->stop();
    port_->close();
}

bool MessageStateMachine::portOpen() const { return port_->isOpen(); }

void MessageStateMachine::Log(const QString& text) {
    platform::postActivity(QStringLiteral("Room Interface: ") + text, platform::JournalOnly);
}

int MessageStateMachine::nextSequence() {
    ++counter_;
    return counter_ % 999;
}

void MessageStateMachine::enqueue(std::unique_ptr<zOutMessage> m) {
    queue_.push_back(std::move(m));
    SendNext();
}

void MessageStateMachine::QueueMessage(const QByteArray& till, const tillstore::SRMStruct& endpoint, uint8_t kind,
                                       uint32_t account) {
    auto m = std::make_unique<zOutMessage>();
    m->Length = InquiryLength;
    m->Till = till;
    m->Endpoint = endpoint;
    m->Kind = kind;
    m->Frame = InquiryFrame(nextSequence(), account, maxRoom_);
    enqueue(std::move(m));
}

void MessageStateMachine::QueuePosting(const QByteArray& till, const tillstore::SRMStruct& endpoint, int32_t amount,
                                       uint32_t account) {
    const uint16_t tillId = till.size() >= 2 ? uint16_t(uint8_t(till[0]) | uint8_t(till[1]) << 8) : 0;
    kept_.push_back({nextId_++, tillId, account, amount, false});
    saveKept();
    queueKept(kept_.back());
}

void MessageStateMachine::queueKept(Kept& k) {
    k.queued = true;
    auto m = std::make_unique<zOutMessage>();
    m->Length = PostingLength;
    m->Till = QByteArray(int(tillstore::TillStruct::Size), '\0');
    m->Till[0] = char(k.tillId & 0xFF);
    m->Till[1] = char(k.tillId >> 8);
    m->PostingId = k.id;
    m->Frame = PostingFrame(nextSequence(), k.account, maxRoom_, k.tillId, k.amount);
    enqueue(std::move(m));
}

void MessageStateMachine::retryKept() {
    for (Kept& k : kept_)
        if (!k.queued) queueKept(k);
}

void MessageStateMachine::TakeNext() {
    current_ = std::move(queue_.front());
    queue_.pop_front();
}

void MessageStateMachine::SendNext() {
    if (current_ || queue_.empty()) return;
    TakeNext();
    retries_ = 0;
    current_->CheckByte();
    Transmit();
}

void MessageStateMachine::Transmit() {
    if (!current_) return;
    if (port_->isOpen()) {
        port_->write(current_->Frame);
        QString line = QStringLiteral("Sent Msg: ");
        for (char c : current_->Frame) line += QString::number(int(int8_t(c))) + '|';
        Log(line);
        port_->drainOutput();
    }
    timer_->start();
    state_ = AwaitAck;
}

void MessageStateMachine::OnResendTimer() {
    timer_->stop();
    if (retries_ < 2) {
        ++retries_;
        Transmit();
        return;
    }
    if (current_) {
        Log(QStringLiteral("Error waiting for Hi Ack from Msg Type") + QChar(current_->Frame.at(4)));
        if (current_->PostingId != 0) {
            for (Kept& k : kept_)
                if (k.id == current_->PostingId) {
                    k.queued = false;
                    platform::postActivity(
                        QStringLiteral("Room Interface: posting of %1 for account %2 from till %3 not acknowledged; "
                                       "kept and sent again")
                            .arg(QString::number(double(k.amount) / 100.0, 'f', 2))
                            .arg(k.account)
                            .arg(k.tillId),
                        platform::Listed);
                }
        }
        current_.reset();
    }
    SendNext();
}

void MessageStateMachine::SetState(uint8_t s) {
    if (state_ == AwaitAck && s == Receiving) {
        resume_ = AwaitAck;
        state_ = s;
    } else if (s == Idle && resume_ == AwaitAck) {
        state_ = AwaitAck;
        resume_ = Idle;
    } else if (s == Idle && resume_ == Idle) {
        current_.reset();
        state_ = Idle;
    } else {
        state_ = s;
    }
}

void MessageStateMachine::OnBytesIn() {
    timer_->stop();
    const QByteArray chunk = port_->readAll();
    QString line = QStringLiteral("Bytes in: ");
    for (char c : chunk) line += QString::number(int(int8_t(c))) + '|';
    Log(line);
    switch (state_) {
    case Idle: HandleIdle(chunk); break;
    case Receiving: HandleFrame(chunk); break;
    case AwaitAck: HandleAwaitAck(chunk); break;
    }
    if (state_ == AwaitAck || resume_ == AwaitAck) timer_->start();
}

void MessageStateMachine::HandleIdle(const QByteArray& chunk) {
    if (!chunk.isEmpty() && uint8_t(chunk[0]) == STX) {
        in_.Clear();
        HandleFrame(chunk);
    } else {
        port_->flushInput();
        SetState(Idle);
    }
}

void MessageStateMachine::HandleAwaitAck(const QByteArray& chunk) {
    if (chunk.isEmpty()) return;
    const uint8_t first = uint8_t(chunk[0]);
    if (first == ACK) {
        if (!current_) return;   // nothing outstanding: nothing changes
        lastTill_ = current_->Till;
        lastEndpoint_ = current_->Endpoint;
        lastKind_ = current_->Kind;
        if (current_->PostingId != 0) {
            const uint64_t id = current_->PostingId;
            std::erase_if(kept_, [id](const Kept& k) { return k.id == id; });
            saveKept();
        }
        SetState(Idle);
        SendNext();
        if (chunk.size() > 1) HandleIdle(chunk.mid(1));
    } else if (first == NAK) {
        OnResendTimer();
    }
}

void MessageStateMachine::sendControl(uint8_t byte) {
    if (!port_->isOpen()) return;
    port_->write(QByteArray(1, char(byte)));
    port_->drainOutput();
}

void MessageStateMachine::HandleFrame(const QByteArray& chunk) {
    switch (in_.Append(chunk)) {
    case zInMessage::Empty: return;
    case zInMessage::Incomplete: SetState(Receiving); return;
    case zInMessage::Bad:
        SetState(Idle);
        port_->flushInput();
        Log(QStringLiteral("Bad frame refused (%1 bytes)").arg(in_.Count));
        in_.Clear();
        sendControl(NAK);
        OnResendTimer();
        return;
    case zInMessage::Complete: {
        sendControl(ACK);
        const QByteArray frame = in_.frame();
        in_.Clear();
        if (frame[4] == '2') {
            if (OnReply) GuestList(frame);
        } else if (frame[4] == '4') {
            ErrorReport(frame);
        }
        SetState(Idle);
        return;
    }
    }
}

void MessageStateMachine::GuestList(const QByteArray& frame) {
    QByteArray a = dispatch::memberentry::Header(dispatch::memberentry::PriceLevelKind);
    QByteArray b = dispatch::memberentry::Header(dispatch::memberentry::PlainKind);
    a.resize(dispatch::memberentry::HeaderSize + 10 * dispatch::memberentry::EntrySize);
    b.resize(a.size());
    int countA = 0, countB = 0;
    const int r = frame[12] >= '0' && frame[12] <= '9' ? frame[12] - '0' : 0;
    const bool roomReply = frame[5] == '0';
    std::vector<uint8_t> areaBytes(tillstore::AreaStruct::Size, 0);
    const tillstore::AreaStruct area(platform::ByteView(areaBytes.data(), areaBytes.size()));
    QByteArray tillBytes = lastTill_;
    if (tillBytes.size() < int(tillstore::TillStruct::Size)) tillBytes.resize(int(tillstore::TillStruct::Size), '\0');
    const tillstore::TillStruct till(platform::ByteView(reinterpret_cast<uint8_t*>(tillBytes.data()), tillBytes.size()));
    for (int i = 0; i < r; ++i) {
        const QByteArray rec = frame.mid(13 + 47 * i, 47);
        uint32_t key = 0;
        bool ok = false;
        if (roomReply) {
            const qulonglong roomNumber = frame.mid(6, 6).trimmed().toULongLong(&ok);
            key = ok ? uint32_t(roomNumber * 10 + uint32_t(i)) : 0;
        } else {
            QByteArray f = rec.mid(25, 6);
            int at = 0;
            while (at < f.size() && f[at] == ' ') ++at;
            const qulonglong n = f.mid(at).toULongLong(&ok);
            key = ok && !f.mid(at).contains(' ') ? uint32_t(n) : 0;
        }
        if (key == 0) continue;
        std::vector<uint8_t> c(tillstore::CustomerStruct::Size, 0);
        const tillstore::CustomerStruct customer(platform::ByteView(c.data(), c.size()));
        customer.setNumber(1);
        customer.setName(QString::fromLatin1(rec.left(16)));
        customer.setMemberID(key);
        customer.setMemberType(0);
        bool amountOk = false;
        const int32_t amount = int32_t(rec.mid(37, 10).trimmed().toLong(&amountOk));
        customer.setAccountLimit(amountOk ? -amount : 0);
        updates::AddMemberEntryWithPriceLevel(reinterpret_cast<uint8_t*>(a.data()) + 3, customer, false, countA, till,
                                              tillstore::PriceLevelSet{}, area, true);
        updates::AddMemberEntry(reinterpret_cast<uint8_t*>(b.data()) + 3, customer, countB, till);
    }
    a.resize(dispatch::memberentry::HeaderSize + countA * dispatch::memberentry::EntrySize);
    b.resize(dispatch::memberentry::HeaderSize + countB * dispatch::memberentry::EntrySize);
    auto reply = [this](const QByteArray& m, int n) {
        if (n > 0) OnReply(lastTill_, lastEndpoint_, m, n);
    };
    if (lastKind_ != 0) {
        reply(a, countA);
        reply(b, countB);
    } else {
        reply(b, countB);
        reply(a, countA);
    }
}

void MessageStateMachine::ErrorReport(const QByteArray& frame) {
    Log(QStringLiteral("Error Condition:"));
    Log(QStringLiteral("  SeqNum: ") + QString::fromLatin1(frame.mid(1, 3)));
    const int code = frame[6] >= '0' && frame[6] <= '9' ? frame[6] - '0' : -1;
    const QString line = QStringLiteral("   Error: ") + QString::fromLatin1(ErrorText(code));
    if (lastTill_.size() >= int(tillstore::TillStruct::Size)) {
        QByteArray copy = lastTill_;
        const tillstore::TillStruct till(platform::ByteView(reinterpret_cast<uint8_t*>(copy.data()), copy.size()));
        dispatch::SendLocalPortLine(nullptr, till.tillId(), lastEndpoint_, line, till.deviceType(), 1);
    }
    Log(line);
    Log(QStringLiteral("  Funct: ") + QChar(frame[5]));
}

// ---- the posting queue file: "<id> <till> <account> <amount>" a line

QString MessageStateMachine::PostingsPath() { return platform::programPath(QStringLiteral("RoomPostings.dat")); }

void MessageStateMachine::loadKept() {
    const QString path = PostingsPath();
    if (!platform::files().exists(path)) return;
    const std::optional<QByteArray> bytes = platform::readWholeFile(path);
    if (!bytes) {
        Log(QStringLiteral("The posting queue ") + path + QStringLiteral(" cannot be read; it is left as it is"));
        return;
    }
    for (const QByteArray& line : bytes->split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() != 4) continue;
        bool ok[4];
        const Kept k{f[0].toULongLong(&ok[0]), uint16_t(f[1].toUInt(&ok[1])), f[2].toUInt(&ok[2]), f[3].toInt(&ok[3]),
                     false};
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
            Log(QStringLiteral("A damaged line of the posting queue was skipped: ") + QString::fromLatin1(line));
            continue;
        }
        kept_.push_back(k);
        nextId_ = std::max(nextId_, k.id + 1);
    }
}

void MessageStateMachine::saveKept() {
    QByteArray out;
    for (const Kept& k : kept_)
        out += QByteArray::number(qulonglong(k.id)) + ' ' + QByteArray::number(k.tillId) + ' ' +
               QByteArray::number(k.account) + ' ' + QByteArray::number(k.amount) + '\n';
    if (!platform::replaceFileAtomic(PostingsPath(), out))
        platform::postActivity(QStringLiteral("Room Interface: the posting queue cannot be written: ") + PostingsPath(),
                               platform::Listed);
}

// ---- the program's link

namespace {
std::unique_ptr<MessageStateMachine>& programLink() {
    static std::unique_ptr<MessageStateMachine> link;
    return link;
}
} // namespace

MessageStateMachine* ProgramRoomLink() { return programLink().get(); }

MessageStateMachine* CreateProgramRoomLink() {
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    programLink() = std::make_unique<MessageStateMachine>(nullptr, s.roomInterfacePort(), s.roomInterfaceBaudIndex(),
                                                          uint32_t(s.roomInterfaceAmountLimit()));
    programLink()->OnReply = [](const QByteArray& tillBytes, const tillstore::SRMStruct& endpoint,
                                const QByteArray& message, int count) {
        QByteArray copy = tillBytes;
        const tillstore::TillStruct till(platform::ByteView(reinterpret_cast<uint8_t*>(copy.data()), copy.size()));
        dispatch::SendMemberEntryMessages(till, endpoint, message, count);
    };
    return programLink().get();
}

void DestroyProgramRoomLink() { programLink().reset(); }

} // namespace comms
